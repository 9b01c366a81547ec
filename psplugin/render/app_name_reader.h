#pragma once
// The reader of the application-name hand-off: the name the user-interface
// plug-in left for the job, passed with the printer, job and pages-per-sheet
// data to the job-information module, whose PJL lines go into the job.

#include "platform/base/types.h"
#include "psplugin/render/job_header.h"
#include "psplugin/render/job_info.h"

// The name left for the job in the mapping (the Local names, else those of
// the thread token's session), or, when neither mutex exists, the one
// message the relay writes into the job's pipe; empty when none comes. The
// wait for the mutex is bounded, the pipe waits 10 s for a client of this
// user and 2 s for its message, an object of another user is refused, and
// at most 60 characters are taken whatever arrives.
std::u16string ReadHandedOffName(HANDLE printer, DWORD job_id);

// Writes the job-information module's lines for the job; nothing when the
// module, its entry or its text is missing. Always 1.
BOOL ReadApplicationName(PsOutput& out, HANDLE printer, const PsJobInfoRecord& record, int nup_index);

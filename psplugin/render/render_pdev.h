#pragma once
// The rendering plug-in's PDEV: the driver's own graphics functions behind
// the 27 hooks, the job state of the documents rendered on it, and the
// work of the driver's injection points and of its output.

#include <string>

#include "platform/oemplugin/oem_ps.h"
#include "psplugin/common/driver_files.h"
#include "psplugin/render/card_stream.h"
#include "psplugin/render/job_info.h"

inline constexpr ULONG kPsHookCount = 27;

// The hooks, in the order the driver is given them.
extern DRVFN PsDdiHookTable[kPsHookCount];

// One job state per PDEV: documents rendered at the same time in one
// process share no job id, name or card session.
struct PsRenderJobState {
  bool collect = true;       // the next document start collects job information
  bool cardFailed = false;   // the IC-card stream of the job has failed
  bool cancelled = false;    // the job was cancelled (it is cancelled once)
  DWORD jobId = 0;           // of the last document start
  // Decided once a job, at the stream's start (or at the first block that
  // comes before it): every block of the job goes the same way, and no
  // block pays for the driver files and the card-reader module again.
  std::string jobType;
  bool jobTypeKnown = false;
  PsDriverIniFiles files;
  PsJobInfoRecord info;
  PsCardJob card;            // the IC-card stream of a "Secure_Chip" job
};

struct PsRenderPdev {
  PFN driverFns[kPsHookCount] = {};  // in the order of PsDdiHookTable; null where the driver has none
  PsRenderJobState job;
};

// The PDEV for the driver's device object: the driver's functions of the
// hooked indexes, and the fit-to-paper page geometry. Null when memory
// runs out.
PsRenderPdev* CreatePsOemPdev(PDEVOBJ pdevobj, GDIINFO* gdi_info, const DRVENABLEDATA* driver_data);
void DeletePsOemPdev(PsRenderPdev* pdev);

// The plug-in's PostScript and PJL at one injection point, written through
// the driver's callback interface. False when a text that counts was not
// taken.
bool InjectPostScript(PDEVOBJ pdevobj, DWORD point, IPrintOemDriverPS* driver, HMODULE module);

// One block of the driver's output on its way to the spooler.
HRESULT PsRenderWritePrinter(PDEVOBJ pdevobj, PVOID buffer, DWORD size, PDWORD written, IPrintOemDriverPS* driver);

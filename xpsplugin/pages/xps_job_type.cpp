/*
 * Runs the shared job type dialog on the plug-in's private DEVMODE part, with an offset table
 * telling it where the stored-job fields lie.
 */
#include <cstddef>

#include "driver/common/dialogs/job_type.h"
#include "driver/core/language.h"
#include "xpsplugin/pages/xps_page_common.h"
#include "xpsplugin/pages/xps_pages.h"

// The plug-in's stored-job fields, as offsets into its private DEVMODE part.
const JobTypeOffsets kXpsJobTypeOffsets{offsetof(OemDevmodePart, jobPin), offsetof(OemDevmodePart, jobName),
                                        sizeof(OemDevmodePart::jobName) / 2, offsetof(OemDevmodePart, jobTypeOption)};
// The table's name length is therefore 40 / 2 = 20 two-byte units.
static_assert(sizeof(OemDevmodePart::jobName) == 40);

bool XpsRunJobTypeDialog(HWND owner, XpsSheetState* s) {
  if (!s || !s->psParam || !s->psParam->pOEMDM || !s->dialogModule) return false;
  // The request can live on the stack because the dialog is modal.
  JobTypeRequest r{reinterpret_cast<BYTE*>(XpsPart(s)), &kXpsJobTypeOffsets, s->stringModule,
                   reinterpret_cast<WPARAM>(s->dialogFont)};
  return ResDialogBox(s->dialogModule, 1100, owner, JobTypeDlgProc, reinterpret_cast<LPARAM>(&r)) == IDOK;
}

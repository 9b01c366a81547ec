#include "driver/pcl/gdi/vector_cells.h"

#include "driver/pcl/gdi/binding.h"
#include "driver/pcl/gdi/spool.h"

BOOL PlaceVectorCell(PclPdev* p, BOOL noOutput) {
  (void)noOutput;
  p->cellOriginX = p->marginX;
  p->cellOriginY = p->marginY;
  ComputePageShift(p, FALSE);
  return FALSE;
}

BOOL DrawCellBorders(PclPdev* p) {
  SwitchToPcl(p);
  p->lastFinal = TRUE;
  DWORD written;
  return PclWriteSpool(p, "\f", 1, &written);
}

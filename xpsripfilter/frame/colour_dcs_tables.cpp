#include "xpsripfilter/frame/colour_dcs_tables.h"

#include "xpsripfilter/frame/colortable.h"

namespace zepxps {

int CMS_GetDcsGammaTables(const DcsTableRequest& request, const BYTE* density_data, BYTE* curves,
                          HMODULE table_module) {
  if (!CMS_LoadTableModule(table_module)) return 5;
  if (!curves) return 3;
  // The density calibration of the colour library is not compiled into the
  // filter yet; it answers as it does when its calibration object cannot be
  // made: identity curves, which print the densities of the tables as they are.
  for (size_t i = 0; i < kDcsCurveBytes; ++i) curves[i] = static_cast<BYTE>(i & 0xFF);
  (void)request;
  (void)density_data;
  return -1;
}

}  // namespace zepxps

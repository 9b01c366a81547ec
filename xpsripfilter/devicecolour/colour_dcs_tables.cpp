#include "xpsripfilter/devicecolour/colour_dcs_tables.h"

#include <cstring>

#include "colour/cmm/cms_dcs_calibration.h"
#include "xpsripfilter/devicecolour/colortable.h"

namespace zepxps {

namespace {

// The calibration's tables from the filter's own table directory: the DCS
// filter, PCA CU, DCS convert, DCS gradation and DCS target families, indexed
// (bits = depth class, medium = colour class, quality = resolution class,
// kind) exactly as the colour table module indexes its own.
class FilterDcsTables : public CMS_DcsTables {
 public:
  const uint8_t* FilterConf() override {
    const ::CMS_TableManager* m = ::CMS_TableManager::Instance();
    return m ? m->DcsFilter(0) : nullptr;
  }
  bool GetConfiguration(int colorClass, int resClass, int kind, int depthClass, Configuration* out) override {
    const ::CMS_TableManager* m = ::CMS_TableManager::Instance();
    if (!m) return false;
    out->datarf = m->PcaCu(depthClass, colorClass, resClass, kind);
    out->convert = m->DcsConvert(depthClass, colorClass, resClass, kind);
    out->gradation = m->DcsGradation(depthClass, colorClass, resClass, kind);
    out->target = m->DcsTarget(depthClass, colorClass, resClass, kind);
    return out->datarf && out->convert && out->gradation && out->target;
  }
  // The mono gamma table is not kept by the filter's directory.
  const uint8_t* GammaTable(int, int, int, int) override { return nullptr; }
};

}  // namespace

int CMS_GetDcsGammaTables(const DcsTableRequest& request, const BYTE* density_data, BYTE* curves,
                          HMODULE table_module) {
  if (!CMS_LoadTableModule(table_module)) return 5;
  // The filters' build of the calibration answers 4 for a missing output.
  if (!curves) return 4;
  DCS_GammaRequest r{};
  r.xResolution = static_cast<int16_t>(request.x_resolution);
  r.yResolution = static_cast<int16_t>(request.y_resolution);
  r.colorClass = static_cast<uint8_t>(request.word_a);
  r.tableKind = request.word_b;
  r.depthClass = request.level;
  r.curveSource = 1;  // the densities the printer measured
  // The measured-density block holds text but need not be terminated.
  char text[kDensityDataSize + 1];
  if (density_data) {
    std::memcpy(text, density_data, kDensityDataSize);
    text[kDensityDataSize] = 0;
  }
  FilterDcsTables tables;
  return DCS_GetGammaResourceFrom(&tables, &r, density_data ? text : nullptr, curves);
}

}  // namespace zepxps

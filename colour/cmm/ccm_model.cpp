#include "colour/cmm/ccm_model.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "colour/cmm/cms_colour_maths.h"

namespace {

CMS_CCM* g_model = nullptr;

constexpr float kMappingWhiteX = 0.3127f, kMappingWhiteY = 0.3290f;

void LoadLEFloats(const uint8_t* p, float* out, int n) {
  for (int i = 0; i < n; ++i) out[i] = CMS_CCM_LoadLEFloat(p + 4 * i);
}

}  // namespace

CMS_CCM* CMS_GetCCMInstance() {
  if (!g_model) g_model = new (std::nothrow) CMS_CCM;
  return g_model;
}

CMS_CCM::CMS_CCM() = default;

CMS_CCM::~CMS_CCM() {
  if (g_model == this) g_model = nullptr;
}

bool CMS_CCM::Configure(const CMS_CCMAdjustRecord* record, int k, int mode, int res, int tKind, int flag, int black,
                        int depth) {
  SetKind(k);
  for (CMS_CCM_AdaptIll* space : std::initializer_list<CMS_CCM_AdaptIll*>{&rgbDef, &view, &spaceA, &spaceB})
    space->SetParam(&params);
  SelectCCMLUT(mode, res, tKind, flag, black, depth);
  LoadOtherTable();

  // Without the table module, an accessor or a table the model has nothing
  // to convert with.
  if (!lutTable || !paramTable || !otherTable) return true;
  CMS_CCMAdjustRecord fromTable, delta, working;
  CMS_CCM_LoadAdjustRecord(paramTable, false, &fromTable);
  CMS_CCM_LoadAdjustRecord(lutTable + ccm_lut::kDeltaRecord, false, &delta);
  CMS_CCM_MergeRecords(fromTable, record, working);
  if (CMS_CCM_ApplyDeltaRecord(working, delta)) return true;
  params.record = working;

  neutralMode = int32_t(CMS_CCM_LoadLE32(lutTable + ccm_lut::kNeutralMode));
  float forward[9], inverse[9];
  LoadLEFloats(otherTable + ccm_other::kConeForward, forward, 9);
  LoadLEFloats(otherTable + ccm_other::kConeInverse, inverse, 9);
  CMS_CCM_SetConeMatrices(forward, inverse);
  rgbDef.SetUp(params);
  view.SetWhiteXY(params.record.viewWhite[0], params.record.viewWhite[1]);
  spaceA.SetWhiteXY(kMappingWhiteX, kMappingWhiteY);
  spaceB.SetWhiteXY(kMappingWhiteX, kMappingWhiteY);
  // Seam: the printer model, the gamut definitions and the gamut mapping are
  // wired here once they exist; until then the model cannot convert.
  return true;
}

void CMS_CCM::GetRGBDefinition(float matrix[9], const float** gamma, const float** gain, const float** white,
                               bool adapted) const {
  rgbDef.GetDefinition(adapted ? &spaceA : nullptr, matrix, gamma, gain, white);
}

void CMS_CCM::ConvertRGB(const uint8_t rgb[3], uint8_t out[4]) {
  const float v[3] = {rgb[0] / 255.0f, rgb[1] / 255.0f, rgb[2] / 255.0f};
  float c[3];
  rgbDef.ToXYZ(v, c);
  rgbDef.AdaptCone(c, spaceA);
  spaceA.Forward(c, 1);
  ToDevice(c, 0, out);
}

void CMS_CCM::ConvertLab(const float lab[3], uint8_t out[4]) {
  float xyz[3], ipt[3];
  CMS_LabToXYZ(lab, xyz, rgbDef.white);
  rgbDef.AdaptCone(xyz, rgbDef.ucs);
  CMS_XYZToIPT(xyz, ipt);
  spaceA.ClampIPT(ipt, 1);
  ToDevice(ipt, 0, out);
}

void CMS_CCM::ToDevice(float ipt[3], int /*status*/, uint8_t out[4]) {
  spaceB.Inverse(ipt, 1);
  // Seam: the printer model's Lab, table and special colours.
  for (int k = 0; k < 4; ++k) out[k] = 0;
}

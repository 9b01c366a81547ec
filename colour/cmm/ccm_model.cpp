/*
 * Converts RGB bytes or Lab values to four device bytes for the printer. Configure must succeed
 * first: it wires the colour spaces, gamuts and mappings together, merges the adjustment records
 * and builds both gamuts. A colour then goes to IPT, through MapGamut, and in ToDevice on to XYZ,
 * Lab and the printer's lookup, accompanied by a status that the last step uses for special cases.
 * One model is shared process-wide, while MakeCopy builds separate ones.
 */
#include "colour/cmm/ccm_model.h"

#include <algorithm>
#include <initializer_list>
#include <new>

#include "colour/cmm/cms_colour_maths.h"

namespace {

CMS_CCM* g_model = nullptr;

// The D65 white point in CIE xy. Both mapping spaces use it, so the source and printer gamuts are
// compared under one white.
constexpr float kMappingWhiteX = 0.3127f, kMappingWhiteY = 0.3290f;
// Primaries in the order red, yellow, green, cyan, blue, magenta.
constexpr int kYellow = 1, kCyan = 3, kMagenta = 5;

void LoadLEFloats(const uint8_t* p, float* out, int n) {
  for (int i = 0; i < n; ++i) out[i] = CMS_CCM_LoadLEFloat(p + 4 * i);
}

}  // namespace

CMS_CCM* CMS_GetCCMInstance() {
  if (!g_model) g_model = new (std::nothrow) CMS_CCM;
  return g_model;
}

// The printer models interpolate their Lab grid trilinearly.
CMS_CCM::CMS_CCM() : CMS_CCM(CMS_CCM_GetGmtMapBmmParam()) {}

CMS_CCM::CMS_CCM(CMS_CCM_GmtMapBmmParam* parameters)
    : printers(new (std::nothrow) CMS_CCM_PrintProfMg(true)), bmmParam(parameters) {}

// Replays the stored Configure arguments instead of copying members, because members hold pointers
// to others in the same model. The copy gets its own mapping parameters, since Configure fills
// them in. Answers null when there is no stored configuration or the copy cannot be set up.
std::unique_ptr<CMS_CCM> CMS_CCM::MakeCopy() const {
  if (!configuration_) return nullptr;
  std::unique_ptr<CMS_CCM> copy(new (std::nothrow) CMS_CCM(new (std::nothrow) CMS_CCM_GmtMapBmmParam));
  const Configuration& c = *configuration_;
  if (!copy || copy->Configure(c.hasRecord ? &c.record : nullptr, c.kind, c.tableMode, c.resolutionClass,
                               c.tableKind, c.blackFlag, c.blackMode, c.depthClass))
    return nullptr;
  return copy;
}

// Lets CMS_GetCCMInstance create a new model after the shared one is deleted; deleting a copy
// leaves the shared pointer alone.
CMS_CCM::~CMS_CCM() {
  if (g_model == this) g_model = nullptr;
}

bool CMS_CCM::Configure(const CMS_CCMAdjustRecord* record, int k, int mode, int res, int tKind, int flag, int black,
                        int depth) {
  // Dropped first, so that after a failed call MakeCopy cannot replay the earlier settings.
  configuration_.reset();
  if (!printers || !bmmParam) return true;
  SetKind(k);
  for (CMS_CCM_AdaptIll* s :
       std::initializer_list<CMS_CCM_AdaptIll*>{&rgbDef, &printers->cmy, &printers->cmyk, &view, &spaceA, &spaceB})
    s->SetParam(&params);
  printer = black == 3 ? static_cast<CMS_CCM_PrintProf*>(&printers->cmy) : &printers->cmyk;
  rgbGamut.SetSources(&rgbDef, &spaceA);
  printGamut.SetSources(printer, &view, &spaceB);
  clipConstHue.SetGamuts(&rgbGamut, &printGamut);
  bmm.SetGamuts(&rgbGamut, &printGamut);
  bmm.param = bmmParam.get();
  rgbSlice.gamut = &rgbGamut;
  rgbSlice.maxPoints = rgbGamut.levels;
  llScale.SetGamuts(&printGamut, &rgbGamut);
  SelectCCMLUT(mode, res, tKind, flag, black, depth);
  LoadOtherTable();

  // Without the table module, an accessor or a table the model has nothing
  // to convert with.
  if (!lutTable || !paramTable || !otherTable) return true;
  CMS_CCMAdjustRecord fromTable, delta, working;
  CMS_CCM_LoadAdjustRecord(paramTable, false, &fromTable);
  CMS_CCM_LoadAdjustRecord(lutTable + ccm_lut::kDeltaRecord, false, &delta);
  // The caller's record may be null. The deltas are applied to the merged result, so they also act
  // on values the caller supplied.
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
  if (printer->SetUp(lutTable, otherTable)) return true;
  spaceA.SetWhiteXY(kMappingWhiteX, kMappingWhiteY);
  spaceB.SetWhiteXY(kMappingWhiteX, kMappingWhiteY);
  if (rgbGamut.Build() < 0 || printGamut.Build(lutTable) < 0) return true;
  if (bmm.SetUp(params, neutralMode) || llScale.SetUp()) return true;
  mapping = &bmm;
  // Stored only once the steps above have succeeded. If this allocation fails, Configure still
  // reports success and MakeCopy answers null.
  configuration_.reset(new (std::nothrow) Configuration{record ? *record : CMS_CCMAdjustRecord{}, record != nullptr,
                                                        k, mode, res, tKind, flag, black, depth});
  return false;
}

void CMS_CCM::GetRGBDefinition(float matrix[9], const float** gamma, const float** gain, const float** white,
                               bool adapted) const {
  rgbDef.GetDefinition(adapted ? &spaceA : nullptr, matrix, gamma, gain, white);
}

int CMS_CCM::MapGamut(float ipt[3]) { return mapping ? mapping->Map(ipt, 1) : kCCMStatusOrdinary; }

void CMS_CCM::ConvertRGB(const uint8_t rgb[3], uint8_t out[4]) {
  const float v[3] = {rgb[0] / 255.0f, rgb[1] / 255.0f, rgb[2] / 255.0f};
  float c[3];
  rgbDef.ToXYZ(v, c);
  rgbDef.AdaptCone(c, spaceA);
  spaceA.Forward(c, 1);
  int status = MapGamut(c);
  if (status == kCCMStatusOrdinary) {
    // An input secondary at full level keeps its two inks pure when the
    // printer's primary of that hue is held without cusp biases.
    auto held = [&](int i) {
      return bmmParam->srcCuspBias[i] == 0.0f && bmmParam->dstCuspBias[i] == 0.0f && bmmParam->hold[i] == 8;
    };
    // Full level can be tested exactly, because 255 / 255.0f is 1.0f and 254 / 255.0f is below it.
    // An input of 255, 255, 0 takes the first branch and asks whether yellow is held.
    if (v[0] == 1.0f && v[1] == 1.0f)
      status = held(kYellow) ? kCCMStatusYellowSide : kCCMStatusOrdinary;
    else if (v[1] == 1.0f && v[2] == 1.0f)
      status = held(kCyan) ? kCCMStatusCyanSide : kCCMStatusOrdinary;
    else if (v[0] == 1.0f && v[2] == 1.0f)
      status = held(kMagenta) ? kCCMStatusMagentaSide : kCCMStatusOrdinary;
  }
  ToDevice(c, status, out);
}

void CMS_CCM::ConvertLab(const float lab[3], uint8_t out[4]) {
  float xyz[3], ipt[3];
  CMS_LabToXYZ(lab, xyz, rgbDef.white);
  rgbDef.AdaptCone(xyz, rgbDef.ucs);
  CMS_XYZToIPT(xyz, ipt);
  spaceA.ClampIPT(ipt, 1);
  // The colour is first brought inside the RGB gamut at its hue.
  rgbSlice.MapIntoSlice(ipt, false);
  int status = MapGamut(ipt);
  // Only black, white and grey keep their status; a Lab colour does not get the pure-ink treatment
  // that ConvertRGB requests for full secondaries.
  if (status != kCCMStatusBlack && status != kCCMStatusWhite && status != kCCMStatusGrey) status = 0;
  ToDevice(ipt, status, out);
}

void CMS_CCM::ToDevice(float ipt[3], int status, uint8_t out[4]) {
  // The same buffer under another name, so the caller's IPT values are overwritten.
  float* xyz = ipt;
  spaceB.Inverse(xyz, 1);
  view.ScaleXYZ(xyz, *printer);
  float lab[3], dev[4];
  printer->ToLab(xyz, lab);
  printer->Lookup(lab, dev);
  printer->ApplySpecial(dev, status, neutralMode);
  // Clamping before the 0.5 is added keeps the cast in range: 300 becomes 255.5 and is stored as
  // 255, while 12.6 is stored as 13. Negative and NaN values fail the comparison and give 0.
  for (int k = 0; k < 4; ++k) out[k] = uint8_t(dev[k] > 0.0f ? std::min(dev[k], 255.0f) + 0.5f : 0.5f);
}

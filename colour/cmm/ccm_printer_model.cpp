/*
 * Takes a colour from XYZ to printer device values in three steps: Lab relative to the printer
 * white, interpolation in the Lab grid, then replacement of the values for special status codes.
 * SetUp must succeed before the lookup gives anything but zeros. The three-colour and four-colour
 * models borrow one table owned by their manager, so binding it through either model changes what
 * both look up.
 */
#include "colour/cmm/ccm_printer_model.h"

#include "colour/cmm/cms_colour_maths.h"

// Returns true on failure. The manager must have assigned lut beforehand. The white and black
// device pointers point into labGrid rather than copying from it, so that buffer has to outlive
// the model's use.
bool CMS_CCM_PrintProf::SetUp(const uint8_t* labGrid, const uint8_t* constants) {
  if (!labGrid || !constants || !lut) return true;
  whiteDevice = labGrid + kCCMLUT_WhiteDevice;
  blackDevice = labGrid + kCCMLUT_BlackDevice;
  for (int i = 0; i < 3; ++i) white[i] = CMS_CCM_LoadLEFloat(constants + kOTHERTBL_PrinterWhite + 4 * i);
  UpdateCones();
  const uint32_t dims[3] = {kCCMLUT_GridPoints, kCCMLUT_GridPoints, kCCMLUT_GridPoints};
  if (lut->Bind(labGrid + kCCMLUT_Nodes, 3, 4, dims)) return true;
  const uint32_t axes[3] = {kCCMLUT_LBreakpoints, kCCMLUT_ABreakpoints, kCCMLUT_BBreakpoints};
  for (uint32_t axis = 0; axis < 3; ++axis) {
    float values[kCCMLUT_GridPoints];
    for (uint32_t k = 0; k < kCCMLUT_GridPoints; ++k) values[k] = CMS_CCM_LoadLEFloat(labGrid + axes[axis] + 4 * k);
    if (lut->SetBreakpoints(values, axis)) return true;
  }
  return false;
}

void CMS_CCM_PrintProf::ToLab(const float xyz[3], float lab[3]) const { CMS_XYZToLab(xyz, lab, white); }

void CMS_CCM_PrintProf::Lookup(const float lab[3], float dev[4]) const {
  if (!lut || !lut->Bound()) {
    dev[0] = dev[1] = dev[2] = dev[3] = 0.0f;
    return;
  }
  lut->EvaluateClamped(lab, dev);
}

namespace {

// Device values of the pure hue primaries red, yellow, green, cyan, blue,
// magenta as C, M, Y.
constexpr float kPrimaryInks[6][3] = {{0, 255, 255}, {0, 0, 255}, {255, 0, 255},
                                      {255, 0, 0},   {255, 255, 0}, {0, 255, 0}};

// Codes 20, 22 and 24 leave the interpolated values alone in both models, unlike the odd codes 21,
// 23 and 25, which strip inks.
bool KeepsLookup(int status) { return status == kCCMStatusOrdinary || status == 20 || status == 22 || status == 24; }

// C, M, Y of the primaries, the input secondaries and unknown statuses (white).
void ApplyInks(float dev[4], int status) {
  // The offset from the first primary indexes the ink table: status 12 is index 2, green, giving
  // 255, 0, 255.
  if (status >= kCCMStatusPrimary && status < kCCMStatusPrimary + 6) {
    for (int k = 0; k < 3; ++k) dev[k] = kPrimaryInks[status - kCCMStatusPrimary][k];
  } else if (status == kCCMStatusYellowSide) {
    // The side statuses keep the one looked-up ink they are named for and clear the other two; no
    // ink is raised.
    dev[0] = dev[1] = 0.0f;
  } else if (status == kCCMStatusCyanSide) {
    dev[1] = dev[2] = 0.0f;
  } else if (status == kCCMStatusMagentaSide) {
    dev[0] = dev[2] = 0.0f;
  } else {
    dev[0] = dev[1] = dev[2] = 0.0f;
  }
}

}  // namespace

// Writes only the first three values. Grey is evened out only in neutral mode 1, where 90, 100,
// 110 become 100 each; in other modes the lookup stands.
void CMS_CCM_PrintProfCMY::ApplySpecial(float dev[4], int status, int neutralMode) const {
  if (KeepsLookup(status)) return;
  switch (status) {
    case kCCMStatusWhite:
      dev[0] = dev[1] = dev[2] = 0.0f;
      break;
    case kCCMStatusBlack:
      dev[0] = dev[1] = dev[2] = 255.0f;
      break;
    case kCCMStatusGrey:
      if (neutralMode == 1) dev[0] = dev[1] = dev[2] = (dev[0] + dev[1] + dev[2]) / 3.0f;
      break;
    default:
      ApplyInks(dev, status);
      break;
  }
}

// Without a table (never set up) paper white and full black keep the
// looked-up values.
void CMS_CCM_PrintProfCMYK::ApplySpecial(float dev[4], int status, int neutralMode) const {
  if (KeepsLookup(status)) return;
  switch (status) {
    case kCCMStatusWhite:
      if (whiteDevice)
        for (int k = 0; k < 4; ++k) dev[k] = whiteDevice[k];
      break;
    case kCCMStatusBlack:
      if (blackDevice)
        for (int k = 0; k < 4; ++k) dev[k] = blackDevice[k];
      break;
    case kCCMStatusGrey:
      // Neutral mode 1 prints grey with the looked-up black alone.
      if (neutralMode == 1) dev[0] = dev[1] = dev[2] = 0.0f;
      break;
    default:
      ApplyInks(dev, status);
      // ApplyInks leaves the fourth value untouched, so the looked-up black must be cleared here
      // or it would darken the pure inks.
      dev[3] = 0.0f;
      break;
  }
}

CMS_CCM_PrintProfMg::CMS_CCM_PrintProfMg(bool cube) {
  if (cube)
    table = std::make_unique<CMS_CCM_LUT_3D_OPT_Cube>();
  else
    table = std::make_unique<CMS_CCM_LUT_3D_OPT_Tetra>();
  const uint32_t maxDims[3] = {kCCMLUT_GridPoints, kCCMLUT_GridPoints, kCCMLUT_GridPoints};
  table->Init(3, 4, maxDims);
  cmy.lut = table.get();
  cmyk.lut = table.get();
}

// The table belongs to the manager; the models only borrow it, so their pointers are cleared
// before it is released.
CMS_CCM_PrintProfMg::~CMS_CCM_PrintProfMg() {
  cmy.lut = nullptr;
  cmyk.lut = nullptr;
}

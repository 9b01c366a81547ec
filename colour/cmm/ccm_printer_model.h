#pragma once
// The printer models: CIE XYZ relative to the printer white -> CIELAB -> the
// device values of the colour table module's Lab grid, then the overrides for
// the special colours recognised by the earlier stages. Three-colour (CMY)
// and four-colour (CMYK) models share one lookup table in their manager.

#include <cstdint>
#include <memory>

#include "colour/cmm/ccm_adaptation.h"
#include "colour/cmm/ccm_lookup_tables.h"

// Lab-grid table layout (byte offsets, little-endian).
constexpr uint32_t kCCMLUT_LBreakpoints = 232;
constexpr uint32_t kCCMLUT_ABreakpoints = 328;
constexpr uint32_t kCCMLUT_BBreakpoints = 424;
constexpr uint32_t kCCMLUT_Nodes = 520;
constexpr uint32_t kCCMLUT_WhiteDevice = 55817;
constexpr uint32_t kCCMLUT_BlackDevice = 55821;
constexpr uint32_t kCCMLUT_GridPoints = 24;
// Table of constants: the printer white X, Y, Z.
constexpr uint32_t kOTHERTBL_PrinterWhite = 256;

// Status codes of the colour path that select the special colours.
enum CMS_CCM_Status : int {
  kCCMStatusBlack = -1,
  kCCMStatusOrdinary = 0,
  kCCMStatusWhite = 1,
  kCCMStatusGrey = 2,
  kCCMStatusPrimary = 10,  // 10..15: red, yellow, green, cyan, blue, magenta
  kCCMStatusYellowSide = 21,
  kCCMStatusCyanSide = 23,
  kCCMStatusMagentaSide = 25,
};

class CMS_CCM_PrintProf : public CMS_CCM_AdaptParam {
 public:
  // Points the model at a Lab-grid table and the table of constants; true
  // (failure, the lookup table left unbound) when either is missing.
  virtual bool SetUp(const uint8_t* labGrid, const uint8_t* constants);
  // Overwrites the device values of the special colours.
  virtual void ApplySpecial(float dev[4], int status, int neutralMode) const = 0;

  void ToLab(const float xyz[3], float lab[3]) const;
  // Four device values in 0..255, not rounded; zeros from an unbound table.
  void Lookup(const float lab[3], float dev[4]) const;

  const uint8_t* whiteDevice = nullptr;
  const uint8_t* blackDevice = nullptr;
  CMS_CCM_LUT_OPT_ItpDBL* lut = nullptr;
};

class CMS_CCM_PrintProfCMY : public CMS_CCM_PrintProf {
 public:
  void ApplySpecial(float dev[4], int status, int neutralMode) const override;
};

class CMS_CCM_PrintProfCMYK : public CMS_CCM_PrintProf {
 public:
  void ApplySpecial(float dev[4], int status, int neutralMode) const override;
};

// Owns the lookup table (trilinear with the cube flag, else tetrahedral) of
// 3 inputs, 4 outputs and 24 points per axis that both models use.
class CMS_CCM_PrintProfMg {
 public:
  explicit CMS_CCM_PrintProfMg(bool cube);
  ~CMS_CCM_PrintProfMg();
  CMS_CCM_PrintProfMg(const CMS_CCM_PrintProfMg&) = delete;
  CMS_CCM_PrintProfMg& operator=(const CMS_CCM_PrintProfMg&) = delete;

  std::unique_ptr<CMS_CCM_LUT_OPT_ItpDBL> table;
  CMS_CCM_PrintProfCMY cmy;
  CMS_CCM_PrintProfCMYK cmyk;
};

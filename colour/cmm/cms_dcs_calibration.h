#pragma once
// Density calibration: the printer's measured patch densities become four
// tone curves (one per toner channel) that make the printed densities follow
// the target densities of the colour tables. The tables come from the colour
// table module, or, for a host that keeps its own table directory, from any
// CMS_DcsTables.

#include <cstddef>
#include <cstdint>

#include "colour/cmm/cms_dcs_density_model.h"
#include "colour/cmm/cms_dcs_gamma.h"

// The request of DCS_GetGammaResource2 (bytes 0-71) and of its extended form
// (bytes 0-79).
struct DCS_GammaRequest {
  int16_t xResolution;
  int16_t yResolution;
  uint8_t colorClass;  // 1, 2, 3 select their tables, anything else 0
  uint8_t unused5[3];
  uint32_t tableKind;  // 0 and 2 kept, 3 no calibration, anything else 1
  uint32_t solidFix;
  uint32_t curveSource;  // 0: the stored response; else the measured one
  int32_t adjust[4][3];
  uint32_t depthClass;
  uint32_t scaleSolid;  // extended form only
  uint32_t scaleIndex;  // extended form only: 1..100, else no scale
};
static_assert(sizeof(DCS_GammaRequest) == 80);
static_assert(offsetof(DCS_GammaRequest, colorClass) == 4);
static_assert(offsetof(DCS_GammaRequest, tableKind) == 8);
static_assert(offsetof(DCS_GammaRequest, solidFix) == 12);
static_assert(offsetof(DCS_GammaRequest, curveSource) == 16);
static_assert(offsetof(DCS_GammaRequest, adjust) == 20);
static_assert(offsetof(DCS_GammaRequest, depthClass) == 68);
static_assert(offsetof(DCS_GammaRequest, scaleSolid) == 72);
static_assert(offsetof(DCS_GammaRequest, scaleIndex) == 76);

struct DCS_MonoGammaRequest {
  int16_t xResolution;
  int16_t yResolution;
  uint8_t colorClass;
  uint8_t unused5[3];
  int32_t depthClass;
  uint32_t scaleSolid;
  uint32_t scaleIndex;
};
static_assert(sizeof(DCS_MonoGammaRequest) == 20);
static_assert(offsetof(DCS_MonoGammaRequest, depthClass) == 8);
static_assert(offsetof(DCS_MonoGammaRequest, scaleIndex) == 16);

// Where the calibration reads its tables. Pointers stay valid for the
// object's lifetime.
class CMS_DcsTables {
 public:
  virtual ~CMS_DcsTables() = default;
  struct Configuration {
    const uint8_t* datarf;    // DATARF_C, 77888 bytes
    const uint8_t* convert;   // CONVERT, 14512 bytes
    const uint8_t* gradation; // GRADATDENSITY, 64 bytes
    const uint8_t* target;    // TARGETDENSITY, 80 bytes
  };
  // Filter configuration record 0 (at least 572 bytes), or null.
  virtual const uint8_t* FilterConf() = 0;
  // The tables of one configuration (classes already reduced); false when
  // any is missing.
  virtual bool GetConfiguration(int colorClass, int resClass, int kind, int depthClass, Configuration* out) = 0;
  // The first 256 bytes are the configuration's mono gamma table; or null.
  virtual const uint8_t* GammaTable(int colorClass, int resClass, int kind, int depthClass) = 0;
};

// The resolution class of a resolution pair.
int DCS_ResolutionClass(int16_t x, int16_t y);

// The density text: 28 densities (clamped to 0..2.55) and 4 basis-set
// selectors; false when it holds fewer than 32 numbers.
bool DCS_ParseDensityText(const char* text, double densities[4][7], int32_t selectors[4]);

// The calibration object; one at a time in the process.
class CMS_DCSCU {
 public:
  // The existing object, else a new one over the colour table module (or
  // over `tables` when given; the object then does not own them); null
  // without memory.
  static CMS_DCSCU* Instance(CMS_DcsTables* tables = nullptr);
  virtual ~CMS_DCSCU();
  CMS_DCSCU(const CMS_DCSCU&) = delete;
  CMS_DCSCU& operator=(const CMS_DCSCU&) = delete;

  // 0 when filter configuration 0 gave the initial densities, else 1.
  int LoadFilterConf();
  // Reads the configuration's tables, runs the density model and sets up
  // the curves; 0 on success, 1 when a table is missing.
  int LoadDensityTables(int colorClass, int resClass, int kind, uint32_t curveSource, uint32_t solidFix,
                        int depthClass);
  DCS_Gamma& Gamma() { return gamma_; }
  DcsDensityModel& Model() { return model_; }
  CMS_DcsTables& Tables() { return *tables_; }
  void WriteCurves(uint8_t* out);
  // 1 when one of the four curves is null, else 0.
  int WriteCurves(uint8_t* c0, uint8_t* c1, uint8_t* c2, uint8_t* c3);

  double initial[4][7] = {};

 private:
  explicit CMS_DCSCU(CMS_DcsTables* tables, bool owned);
  CMS_DcsTables* tables_;
  bool ownsTables_;
  DcsDensityModel model_;
  DCS_Gamma gamma_;
};

// The calibration over a table source (null: the colour table module).
int32_t DCS_GetGammaResourceFrom(CMS_DcsTables* tables, const DCS_GammaRequest* request, const char* densityText,
                                 uint8_t* out);
int32_t DCS_GetGammaResource2(const DCS_GammaRequest* request, const char* densityText, uint8_t* out);
int32_t DCS_GetGammaResource2Ex(const DCS_GammaRequest* request, const char* densityText, uint8_t* out);
int32_t DCS_GetGammaResource2ExMono(const DCS_MonoGammaRequest* request, uint8_t* out);
// Scales curves 0..lastCurve (256 bytes each, back to back) by density scale
// s (1..100) and, unless scaleSolid is 1, sets entry 255 of the last to 255.
int32_t DCS_ApplyDensityScale(uint8_t* curves, int lastCurve, uint32_t s, uint32_t scaleSolid);

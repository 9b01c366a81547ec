/*
 * Turns a request and a comma-separated density text into four 256-byte tone curves. An export
 * creates the process-wide calibration object for one call, gives the parsed densities to the
 * density model, loads the tables for the reduced classes, runs the model and passes its fit to
 * the gamma part, which writes the curves. Measurements must be set before LoadDensityTables,
 * since that call runs the model. The mono export skips the model and copies a stored table. When
 * an export fails but has an output buffer, it leaves identity curves there.
 */
#include "colour/cmm/cms_dcs_calibration.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "colour/cmm/cms_tables_module.h"

namespace {

// The tables through the colour table module, every read between getinst
// and delinst. The filter configuration is bracketed too: a directory left
// behind would be lost when the module is freed with the calibration object
// (the tables stay readable after delinst).
class ModuleTables : public CMS_DcsTables {
 public:
  const uint8_t* FilterConf() override {
    CMS_TableManager* instance = module_.GetInstance();
    const uint8_t* record = instance ? module_.FilterConf(instance, 0) : nullptr;
    module_.DeleteInstance(instance);
    return record;
  }
  bool GetConfiguration(int colorClass, int resClass, int kind, int depthClass, Configuration* out) override {
    CMS_TableManager* instance = module_.GetInstance();
    if (!instance) return false;
    const auto get = [&](const char* accessor) {
      return module_.ConfigurationTable(accessor, instance, colorClass, resClass, kind, depthClass);
    };
    out->datarf = get("stGetDATARF_C");
    out->gradation = get("stGetGRADATDENSITY");
    out->target = get("stGetTARGETDENSITY");
    out->convert = get("stGetCONVERT");
    module_.DeleteInstance(instance);
    // Checked only after the release, so a missing table still gives the instance back.
    return out->datarf && out->gradation && out->target && out->convert;
  }
  const uint8_t* GammaTable(int colorClass, int resClass, int kind, int depthClass) override {
    CMS_TableManager* instance = module_.GetInstance();
    if (!instance) return nullptr;
    const uint8_t* table = module_.ConfigurationTable("stGetGAMMATBL", instance, colorClass, resClass, kind, depthClass);
    module_.DeleteInstance(instance);
    return table;
  }

 private:
  CMS_TablesModule module_;
};

CMS_DCSCU* g_calibration = nullptr;

int ClassOf(uint32_t x) { return x >= 1 && x <= 3 ? int(x) : 0; }
int KindOf(uint32_t c) { return c == 0 ? 0 : c == 2 ? 2 : 1; }

void WriteIdentity(uint8_t* out, int curves) {
  for (int c = 0; c < curves; ++c)
    for (int i = 0; i < 256; ++i) out[256 * c + i] = uint8_t(i);
}

// Builds the value byte by byte, so the result depends on neither the host's byte order nor the
// alignment of p.
float LE32f(const uint8_t* p) {
  const uint32_t v = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
  float f;
  std::memcpy(&f, &v, 4);
  return f;
}

// The calibration object for the length of one call.
struct CalibrationScope {
  explicit CalibrationScope(CMS_DcsTables* tables) : object(CMS_DCSCU::Instance(tables)) {}
  // The destructor of the object clears g_calibration, so the next export starts with a new object
  // and its own table source.
  ~CalibrationScope() { delete object; }
  CMS_DCSCU* object;
};

// Slope of the density scale s = 1..100, in units of 1/32768.
constexpr uint16_t kDensityScale[101] = {
    0,     32571, 32371, 32168, 31962, 31755, 31544, 31331, 31115, 30896, 30675, 30452, 30225, 29996, 29765,
    29530, 29293, 29054, 28812, 28567, 28319, 28069, 27817, 27561, 27303, 27043, 26780, 26514, 26245, 25974,
    25700, 25424, 25145, 24863, 24579, 24292, 24003, 23711, 23416, 23118, 22818, 22516, 22210, 21902, 21592,
    21279, 20963, 20644, 20323, 19999, 19673, 19344, 19012, 18678, 18341, 18002, 17660, 17315, 16967, 16617,
    16265, 15909, 15551, 15191, 14828, 14462, 14093, 13722, 13349, 12972, 12593, 12212, 11827, 11440, 11051,
    10659, 10264, 9867,  9467,  9064,  8659,  8251,  7840,  7427,  7011,  6593,  6172,  5748,  5321,  4892,
    4461,  4027,  3590,  3150,  2708,  2263,  1816,  1366,  913,   458,   0};

}  // namespace

int DCS_ResolutionClass(int16_t x, int16_t y) {
  // Packs both values into one switch key. The casts through uint16_t keep a negative y from
  // spreading into the bits of x. Order counts: 600 by 2400 is class 2, while 2400 by 600 falls to
  // the default, 1.
  const uint32_t key = (uint32_t(uint16_t(x)) << 16) | uint16_t(y);
  switch (key) {
    case (300u << 16) | 300u:
    case (600u << 16) | 2400u:
    case (1200u << 16) | 2400u:
      return 2;
    case (600u << 16) | 1200u:
    case (1200u << 16) | 1200u:
      return 0;
    case (1200u << 16) | 600u:
      return 3;
    default:
      return 1;
  }
}

// Empty fields are skipped rather than read as 0, so "1,,2" holds two numbers. Reading stops at
// the 32nd number and ignores the rest. The output arrays are written only once all 32 are there.
bool DCS_ParseDensityText(const char* text, double densities[4][7], int32_t selectors[4]) {
  double numbers[32];
  int count = 0;
  const char* p = text;
  while (count < 32) {
    const char* comma = std::strchr(p, ',');
    const size_t length = comma ? size_t(comma - p) : std::strlen(p);
    if (length > 0) {
      // Like the run-time's conversion: leading blanks allowed, anything
      // unreadable (and what is no finite number) counts as 0.
      const std::string field(p, length);
      const double v = std::strtod(field.c_str(), nullptr);
      numbers[count++] = std::isfinite(v) ? v : 0.0;
    }
    if (!comma) break;
    p = comma + 1;
  }
  if (count < 32) return false;
  // Seven densities per channel, channel after channel: number 9 lands in densities[1][2].
  for (int i = 0; i < 28; ++i) densities[i / 7][i % 7] = std::fmin(std::fmax(numbers[i], 0.0), 2.55);
  // Adding 0.5 before the truncation rounds to nearest, so 3.6 becomes 4; the limits keep the
  // conversion to int32_t in range.
  for (int c = 0; c < 4; ++c) selectors[c] = int32_t(std::fmin(std::fmax(numbers[28 + c] + 0.5, 0.0), 99999.0));
  return true;
}

// --- CMS_DCSCU ----------------------------------------------------------------------

CMS_DCSCU::CMS_DCSCU(CMS_DcsTables* tables, bool owned) : tables_(tables), ownsTables_(owned) {}

// When an object already exists the tables argument is ignored. Only a ModuleTables created here
// is owned, so a caller's tables are never deleted, not even when the allocation fails.
CMS_DCSCU* CMS_DCSCU::Instance(CMS_DcsTables* tables) {
  if (g_calibration) return g_calibration;
  const bool owned = tables == nullptr;
  if (owned) {
    tables = new (std::nothrow) ModuleTables;
    if (!tables) return nullptr;
  }
  g_calibration = new (std::nothrow) CMS_DCSCU(tables, owned);
  if (!g_calibration) {
    if (owned) delete tables;
    return nullptr;
  }
  // The status is dropped on purpose of construction: without a filter record the initial
  // densities simply stay 0.
  g_calibration->LoadFilterConf();
  return g_calibration;
}

CMS_DCSCU::~CMS_DCSCU() {
  if (g_calibration == this) g_calibration = nullptr;
  if (ownsTables_) delete tables_;
}

int CMS_DCSCU::LoadFilterConf() {
  const uint8_t* record = tables_->FilterConf();
  if (!record) return 1;
  // Reads 28 floats from index 115, bytes 460 to 571, which is why a record needs at least 572
  // bytes.
  for (int i = 0; i < 28; ++i) initial[i / 7][i % 7] = LE32f(record + 4 * (115 + i));
  return 0;
}

int CMS_DCSCU::LoadDensityTables(int colorClass, int resClass, int kind, uint32_t curveSource, uint32_t solidFix,
                                 int depthClass) {
  CMS_DcsTables::Configuration t{};
  if (!tables_->GetConfiguration(colorClass, resClass, kind, depthClass, &t)) return 1;
  // Must come before Setup, which takes the fitted densities this run produces.
  model_.Run(t.datarf, t.convert);
  gamma_.Setup(t.target, t.gradation, model_.Fitted());
  gamma_.SetCurveSource(curveSource);
  gamma_.SetSolidFix(solidFix);
  return 0;
}

void CMS_DCSCU::WriteCurves(uint8_t* out) {
  uint8_t* const curves[4] = {out, out + 256, out + 512, out + 768};
  gamma_.GetCurves(curves);
}

int CMS_DCSCU::WriteCurves(uint8_t* c0, uint8_t* c1, uint8_t* c2, uint8_t* c3) {
  if (!c0 || !c1 || !c2 || !c3) return 1;
  uint8_t* const curves[4] = {c0, c1, c2, c3};
  gamma_.GetCurves(curves);
  return 0;
}

// --- exports ---------------------------------------------------------------------------

int32_t DCS_GetGammaResourceFrom(CMS_DcsTables* tables, const DCS_GammaRequest* request, const char* densityText,
                                 uint8_t* out) {
  // Comes first because the later failure paths all write identity curves to out.
  if (!out) return 3;
  CalibrationScope scope(tables);
  CMS_DCSCU* dcs = scope.object;
  if (!dcs) {
    WriteIdentity(out, 4);
    return -1;
  }
  if (!request || !densityText) {
    WriteIdentity(out, 4);
    return 3;
  }
  // Kind 3 succeeds with identity curves before the text is parsed, so the text may then be
  // unreadable, though not null.
  if (request->tableKind == 3) {
    WriteIdentity(out, 4);
    return 0;
  }
  double densities[4][7];
  int32_t selectors[4];
  if (!DCS_ParseDensityText(densityText, densities, selectors)) {
    WriteIdentity(out, 4);
    return -1;
  }
  // Replaces the densities that Instance loaded from the filter record with those of the request.
  std::memcpy(dcs->initial, densities, sizeof densities);
  dcs->Model().SetMeasurements(densities, selectors);
  const int resClass = DCS_ResolutionClass(request->xResolution, request->yResolution);
  if (dcs->LoadDensityTables(ClassOf(request->colorClass), resClass, KindOf(request->tableKind), request->curveSource,
                             request->solidFix, ClassOf(request->depthClass)) != 0) {
    WriteIdentity(out, 4);
    return -1;
  }
  const int32_t* const steps[4] = {request->adjust[0], request->adjust[1], request->adjust[2], request->adjust[3]};
  dcs->Gamma().SetAdjustments(3, steps);
  dcs->WriteCurves(out);
  return 0;
}

int32_t DCS_GetGammaResource2(const DCS_GammaRequest* request, const char* densityText, uint8_t* out) {
  return DCS_GetGammaResourceFrom(nullptr, request, densityText, out);
}

int32_t DCS_GetGammaResource2Ex(const DCS_GammaRequest* request, const char* densityText, uint8_t* out) {
  const int32_t status = DCS_GetGammaResource2(request, densityText, out);
  // Leaving here also covers a null request, which answers 3 and must not be dereferenced below.
  // Kind 3 answers 0, so its identity curves are still scaled.
  if (status != 0) return status;
  return DCS_ApplyDensityScale(out, 3, request->scaleIndex, request->scaleSolid);
}

int32_t DCS_GetGammaResource2ExMono(const DCS_MonoGammaRequest* request, uint8_t* out) {
  if (!out) return 3;
  CalibrationScope scope(nullptr);
  if (!scope.object) {
    WriteIdentity(out, 1);
    return -1;
  }
  if (!request) {
    WriteIdentity(out, 1);
    return 3;
  }
  const int resClass = DCS_ResolutionClass(request->xResolution, request->yResolution);
  // Mono tables are looked up with kind fixed at 1, as this request has no kind field.
  const uint8_t* gamma = scope.object->Tables().GammaTable(ClassOf(request->colorClass), resClass, 1,
                                                           ClassOf(uint32_t(request->depthClass)));
  if (!gamma) {
    WriteIdentity(out, 1);
    return -1;
  }
  // The scaling works in place, so the stored table is copied first.
  std::memcpy(out, gamma, 256);
  return DCS_ApplyDensityScale(out, 0, request->scaleIndex, request->scaleSolid);
}

int32_t DCS_ApplyDensityScale(uint8_t* curves, int lastCurve, uint32_t s, uint32_t scaleSolid) {
  if (s >= 1 && s <= 100) {
    uint8_t ramp[256], source[256];
    for (uint32_t i = 0; i < 256; ++i) {
      // Fixed-point product rounded by adding half of 32768. With s = 50 the slope is 19673, so
      // entry 200 maps to (16384 + 3934600) >> 15 = 120 and takes the old value of entry 120. With
      // s = 100 the slope is 0 and each entry takes entry 0.
      const uint32_t r = (16384u + i * kDensityScale[s]) >> 15;
      ramp[i] = uint8_t(r > 255 ? 255 : r);
    }
    for (int c = 0; c <= lastCurve; ++c) {
      uint8_t* curve = curves + 256 * c;
      // The copy is needed because the ramp points to lower entries, which the loop has already
      // overwritten.
      std::memcpy(source, curve, 256);
      for (int i = 0; i < 256; ++i) curve[i] = source[ramp[i]];
    }
  }
  // Runs even when s is out of range and nothing was scaled. For four curves it sets byte 1023 and
  // leaves the top entries of the other three as they are.
  if (scaleSolid != 1) curves[256 * lastCurve + 255] = 255;
  return 0;
}

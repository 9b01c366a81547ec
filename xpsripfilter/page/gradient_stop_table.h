#pragma once
// The stops of one gradient and their 257-entry lookup. A gradient never
// interpolates per pixel: the stops are resampled once at t = i / 256 in the
// brush's interpolation space, the results are registered with the page part
// manager, and the page's one colour batch turns them into device words.
//
// Colour kinds tag the colour words here: 0 device word (bound to a manager:
// a registered colour index whose GetColor is the device word), 1 sRGB
// PackedColor (blue bits 24-31, green 16-23, red 8-15, low byte alpha or
// 0xFF), 2 linear-light (scRGB) word in the same layout.

#include <vector>

#include "platform/base/types.h"

namespace wdkw {
class XPSDrvPPM;
}

namespace zeprip {

enum GradientColorKind : int { kGradientDevice = 0, kGradientSrgb = 1, kGradientScRgb = 2 };
enum GradientSpread : int { kGradientPad = 0, kGradientReflect = 1, kGradientRepeat = 2 };
// What a build resamples: device colours, mono ink, or alpha only.
enum GradientTableMode : int { kTableColor = 0, kTableMono = 1, kTableAlpha = 4, kTableNeverBuilt = 5 };

inline constexpr int kGradientEntries = 257;
// Offsets that read the clamps.
inline constexpr double kGradientLowClamp = -1.0;
inline constexpr double kGradientHighClamp = 2.0;

// The offset a gradient parameter reads under a spread method: t itself in
// 0..1, wrapped by floor (so any finite t stays bounded) for reflect and
// repeat, or a clamp offset for pad. NaN and +infinity read the high clamp,
// -infinity the low one. An unknown spread method gives NaN.
double GradientSpreadOffset(int spread, double t);
// The entry an offset reads: 0..256 for 0 <= x <= 1, -1 below (low clamp),
// kGradientEntries above or for NaN (high clamp).
int GradientEntryIndex(double x);

// Conversions between the colour kinds; the base class computes them.
class RIP_GradientColorHandler {
 public:
  virtual ~RIP_GradientColorHandler() = default;
  virtual UINT SrgbToDevice(UINT word);
  virtual UINT SrgbToGray(UINT word);
  virtual UINT SrgbToScRgb(UINT word);
  virtual UINT ScRgbToSrgb(UINT word);
  virtual UINT ScRgbToDevice(UINT word);
  virtual UINT ScRgbToGray(UINT word);
  virtual UINT DeviceToSrgb(UINT word);
  virtual UINT DeviceToScRgb(UINT word);
};

// The page's handler: device colours become colour indexes registered with
// the manager, so that they convert in the page's batch.
class RIP_GradientColorHandlerDrv final : public RIP_GradientColorHandler {
 public:
  explicit RIP_GradientColorHandlerDrv(wdkw::XPSDrvPPM* manager) : manager_(manager) {}
  UINT SrgbToDevice(UINT word) override;
  UINT SrgbToGray(UINT word) override;
  UINT ScRgbToDevice(UINT word) override;
  UINT ScRgbToGray(UINT word) override;
  UINT DeviceToSrgb(UINT word) override;
  UINT DeviceToScRgb(UINT word) override;

 private:
  wdkw::XPSDrvPPM* manager_;  // not owned; null computes as the base
};

// A colour word with its alpha and kind.
struct GradientColor {
  BYTE alpha = 0;
  UINT color = 0;
  int kind = kGradientDevice;
};

struct GradientStopEntry {
  BYTE alpha = 0;
  int color = 0;  // colour index registered in the table's interpolation kind
  int kind = 0;
  double offset = 0.0;
};

GradientColor ToKind(const GradientColor& c, int kind, RIP_GradientColorHandler* handler);
// Every byte of the two colours (taken to `kind`) and the alphas mixed at x,
// rounded half up.
GradientColor InterpolateStops(const GradientColor& a, const GradientColor& b, double x, int kind,
                               RIP_GradientColorHandler* handler);

class GradientStopTable {
 public:
  using Stop = GradientStopEntry;

  GradientStopTable() = default;
  // Unregisters the table from its manager.
  ~GradientStopTable();
  GradientStopTable(const GradientStopTable&) = delete;
  GradientStopTable& operator=(const GradientStopTable&) = delete;

  // Kept in offset order; stops of one offset in the order they came. False
  // when memory is short; a stop without an offset (NaN) is left out.
  bool AddStop(const GradientStopEntry& stop);
  // Binds the table to the page: registered for the page's gradient mode,
  // with the manager's colour handler.
  void Attach(wdkw::XPSDrvPPM* manager);
  // Clears the lookup when the brush's spread or interpolation changed.
  void Sync(int spread, int interpolation);
  // A copy with every field, in the source's place in the manager's object
  // list; null when memory is short.
  GradientStopTable* Copy() const;
  // Resamples the stops (at least two) unless the table is built.
  void Build(int mode);

  UINT LookupColor(double x, BYTE* alpha);
  BYTE LookupMono(double x, BYTE* alpha);
  BYTE LookupAlpha(double x);

  bool Built() const { return built_; }
  bool HasAlpha() const { return hasAlpha_; }
  int Mode() const { return mode_; }
  int SpreadMethod() const { return spread_; }
  int InterpolationMode() const { return interpolation_; }
  const std::vector<GradientStopEntry>& Stops() const { return stops_; }
  // Entry i: colour (index or device word) and alpha of offset i / 256.
  int Entry(int i) const { return entries_[i]; }
  BYTE EntryAlpha(int i) const { return alphas_[i]; }
  const GradientColor& LowClamp() const { return low_; }
  const GradientColor& HighClamp() const { return high_; }
  wdkw::XPSDrvPPM* Manager() const { return manager_; }
  RIP_GradientColorHandler* Handler() const { return handler_; }

 private:
  // The interpolation kind of the recorded interpolation mode.
  int Kind() const;
  // A kind-0 value as a device word.
  UINT Device(UINT color) const;
  void Ensure(int mode);
  // Device words of the entries and clamps, read once per build.
  void Resolve();
  void FillTable(int mode, RIP_GradientColorHandler* handler);

  bool built_ = false;
  bool hasAlpha_ = false;
  int mode_ = kTableNeverBuilt;
  int entries_[kGradientEntries] = {};
  BYTE alphas_[kGradientEntries] = {};
  GradientColor low_, high_;
  RIP_GradientColorHandler* handler_ = nullptr;  // not owned
  int spread_ = kGradientPad;
  int interpolation_ = 0;
  std::vector<GradientStopEntry> stops_;
  wdkw::XPSDrvPPM* manager_ = nullptr;  // not owned

  // Entries and clamps resolved to device words (low clamp, entries, high
  // clamp), valid while `resolved_` is set.
  bool resolved_ = false;
  UINT words_[kGradientEntries + 2] = {};
};

}  // namespace zeprip

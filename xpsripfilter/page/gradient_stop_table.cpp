/*
 * Turns a gradient's stops into colours and alphas sampled every 1/256 from 0 to 1, with a clamp
 * value for either side, and looks them up. AddStop and Sync mark the table stale; the next lookup
 * passes through Ensure, which rebuilds it with FillTable and, for colours, has Resolve turn the
 * entries into final words. Colours are mixed in sRGB or scRGB and then converted by a colour
 * handler. With a manager attached, stop colours and entries are values to be looked up in it, not
 * words. Lookups write to the table, so threads cannot share one without a lock.
 */
#include "xpsripfilter/page/gradient_stop_table.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <vector>

#include "xpsripfilter/page/page_part_manager.h"

namespace zeprip {
namespace {

BYTE Channel(UINT word, int shift) { return static_cast<BYTE>(word >> shift); }

// One sRGB channel byte to linear light in 0..255, through the 13-bit scale
// the page's colour table uses for 1.0.
UINT SrgbChannelToLinear(UINT v) {
  // 128 gives 1768 of 8192, which scales to 55. Zero takes the power branch, gives 6 and scales
  // down to 0.
  const UINT light = v >= 1 && v <= 9 ? static_cast<UINT>(v * 2.4865)
                                      : static_cast<UINT>(std::pow((v + 14.025) / 269.025, 2.4) * 8192);
  return light * 255 / 8192;
}

// A stop during a build: its offset and its colour in the interpolation
// kind. Stops made at 0 or 1 by interpolation already hold their colour.
struct BuildStop {
  double offset;
  BYTE alpha;
  int color;  // the source entry's colour (index or word)
  bool made;
  GradientColor value;
};

}  // namespace

// Maps a position on the gradient's axis to 0..1 or to one of the two clamp marks. Infinities are
// dealt with first under every spread, since subtracting their floor would give NaN.
double GradientSpreadOffset(int spread, double t) {
  if (std::isnan(t) || t == std::numeric_limits<double>::infinity()) return kGradientHighClamp;
  if (t == -std::numeric_limits<double>::infinity()) return kGradientLowClamp;
  switch (spread) {
    case kGradientPad: return t > 1.0 ? kGradientHighClamp : t < 0.0 ? kGradientLowClamp : t;
    case kGradientReflect: {
      // t mod 2 by floor, folded back over 1: no integer conversion, so any
      // finite t stays in range.
      const double m = t - 2.0 * std::floor(t * 0.5);
      // 1.25 folds to 0.75; -0.25 becomes 1.75 by the floor and folds to 0.25.
      return m <= 1.0 ? m : 2.0 - m;
    }
    // -0.25 gives 0.75, and 1.0 starts the next round at 0.
    case kGradientRepeat: return t - std::floor(t);
    default: return kGradientHighClamp;
  }
}

// 0.5 gives 128, and 256 is reached by exactly 1.0. Positions outside give -1 or kGradientEntries;
// NaN fails each comparison and counts as beyond the end.
int GradientEntryIndex(double x) {
  if (x >= 0.0 && x <= 1.0) return static_cast<int>(std::floor(x * 256.0));
  return x < 0.0 ? -1 : kGradientEntries;
}

// ---- colour handler ----

UINT RIP_GradientColorHandler::SrgbToDevice(UINT word) {
  // An sRGB word holds red in bits 8 to 15, green above it and blue on top; the low byte is not
  // read here.
  const double r = Channel(word, 8) / 255.0, g = Channel(word, 16) / 255.0, b = Channel(word, 24) / 255.0;
  const double k = std::min({1 - r, 1 - g, 1 - b});
  double c = 1.0, m = 1.0, y = 1.0;
  // Black has k = 1 and would divide by zero, so it keeps full c, m and y and comes out as
  // 0xFFFFFFFF. Pure red gives k = 0, c = 0 and full m and y: 0x00FFFF00.
  if (k != 1.0) {
    c = (1 - r - k) / (1 - k);
    m = (1 - g - k) / (1 - k);
    y = (1 - b - k) / (1 - k);
  }
  auto ink = [](double v) { return static_cast<UINT>(v * 255) & 0xFF; };
  return ink(k) << 24 | ink(y) << 16 | ink(m) << 8 | ink(c);
}

UINT RIP_GradientColorHandler::SrgbToGray(UINT word) { return static_cast<UINT>(wdkw::ColorToGray(word)) & 0xFF; }

UINT RIP_GradientColorHandler::SrgbToScRgb(UINT word) {
  UINT out = 0xFF;
  for (int shift : {24, 16, 8}) out |= SrgbChannelToLinear(Channel(word, shift)) << shift;
  return out;
}

UINT RIP_GradientColorHandler::ScRgbToSrgb(UINT word) { return wdkw::ScRgbToSrgbColor(word); }

UINT RIP_GradientColorHandler::ScRgbToDevice(UINT word) {
  // The qualified names fix both steps to the base conversions, even when the object is of a
  // derived class.
  return RIP_GradientColorHandler::SrgbToDevice(RIP_GradientColorHandler::ScRgbToSrgb(word));
}

UINT RIP_GradientColorHandler::ScRgbToGray(UINT word) {
  return RIP_GradientColorHandler::SrgbToGray(RIP_GradientColorHandler::ScRgbToSrgb(word));
}

UINT RIP_GradientColorHandler::DeviceToSrgb(UINT word) {
  const double k = Channel(word, 24) / 255.0;
  UINT out = 0xFF;
  for (int shift : {0, 8, 16}) {
    // Black is added to each ink before inverting: full k gives v = 1 and a channel of 0 whatever
    // the ink. Full cyan alone gives 0xFFFF00FF, with red at 0.
    const double v = Channel(word, shift) / 255.0 * (1 - k) + k;
    out |= (v > 1 ? 0u : static_cast<UINT>(255 - 255 * v) & 0xFF) << (shift + 8);
  }
  return out;
}

UINT RIP_GradientColorHandler::DeviceToScRgb(UINT word) {
  return RIP_GradientColorHandler::SrgbToScRgb(RIP_GradientColorHandler::DeviceToSrgb(word));
}

// With a manager the result is what RegisterColor returned, not a packed colour.
// GradientStopTable::Device later turns it into a word through GetColor.
UINT RIP_GradientColorHandlerDrv::SrgbToDevice(UINT word) {
  return manager_ ? static_cast<UINT>(manager_->RegisterColor(word, 0)) : RIP_GradientColorHandler::SrgbToDevice(word);
}

UINT RIP_GradientColorHandlerDrv::SrgbToGray(UINT word) {
  return manager_ ? static_cast<UINT>(manager_->ColorToGray(word)) & 0xFF : RIP_GradientColorHandler::SrgbToGray(word);
}

UINT RIP_GradientColorHandlerDrv::ScRgbToDevice(UINT word) {
  return manager_ ? static_cast<UINT>(manager_->RegisterScRgbColor(word, 0))
                  : RIP_GradientColorHandler::ScRgbToDevice(word);
}

UINT RIP_GradientColorHandlerDrv::ScRgbToGray(UINT word) {
  return manager_ ? static_cast<UINT>(manager_->ScRgbColorToGray(word)) & 0xFF
                  : RIP_GradientColorHandler::ScRgbToGray(word);
}

// With a manager a device value is no packed word, so the base formula cannot be applied to it,
// and the result is 0.
UINT RIP_GradientColorHandlerDrv::DeviceToSrgb(UINT word) {
  return manager_ ? 0u : RIP_GradientColorHandler::DeviceToSrgb(word);
}

UINT RIP_GradientColorHandlerDrv::DeviceToScRgb(UINT word) {
  return manager_ ? 0u : RIP_GradientColorHandler::DeviceToScRgb(word);
}

// Converts the colour and carries the alpha over unchanged. A colour already of the wanted kind
// comes back as it is, without a call to the handler.
GradientColor ToKind(const GradientColor& c, int kind, RIP_GradientColorHandler* h) {
  if (c.kind == kind) return c;
  GradientColor out{c.alpha, 0, kind};
  // Target times 3 plus source gives each pair of kinds its own case number. A pair not listed
  // keeps colour 0.
  switch (kind * 3 + c.kind) {
    case kGradientDevice * 3 + kGradientSrgb: out.color = h->SrgbToDevice(c.color); break;
    case kGradientDevice * 3 + kGradientScRgb: out.color = h->ScRgbToDevice(c.color); break;
    case kGradientSrgb * 3 + kGradientDevice: out.color = h->DeviceToSrgb(c.color); break;
    case kGradientSrgb * 3 + kGradientScRgb: out.color = h->ScRgbToSrgb(c.color); break;
    case kGradientScRgb * 3 + kGradientDevice: out.color = h->DeviceToScRgb(c.color); break;
    case kGradientScRgb * 3 + kGradientSrgb: out.color = h->SrgbToScRgb(c.color); break;
    default: break;
  }
  return out;
}

GradientColor InterpolateStops(const GradientColor& a, const GradientColor& b, double x, int kind,
                               RIP_GradientColorHandler* h) {
  const GradientColor c = ToKind(a, kind, h), d = ToKind(b, kind, h);
  // Adding 0.5 rounds to nearest: a quarter of the way from 0 to 255 is 63.75 and gives 64. x must
  // lie in 0..1, or the mask would wrap the result.
  auto mix = [x](UINT p, UINT q) { return static_cast<UINT>(p * (1 - x) + q * x + 0.5) & 0xFF; };
  GradientColor out{static_cast<BYTE>(mix(a.alpha, b.alpha)), 0, kind};
  for (int shift : {0, 8, 16, 24}) out.color |= mix(Channel(c.color, shift), Channel(d.color, shift)) << shift;
  return out;
}

// ---- stop table ----

GradientStopTable::~GradientStopTable() {
  // Undoes the AddObject of Attach, so the manager must still exist when the table goes.
  if (manager_) manager_->RemoveObject(this);
}

bool GradientStopTable::AddStop(const GradientStopEntry& stop) {
  if (std::isnan(stop.offset)) return true;  // has no place among the others
  // upper_bound puts a stop after those of equal offset, so equal offsets keep the order they were
  // added in. FillTable relies on it to tell the outer stop from the inner one at a hard step.
  const auto at = std::upper_bound(stops_.begin(), stops_.end(), stop.offset,
                                   [](double v, const GradientStopEntry& e) { return v < e.offset; });
  try {
    stops_.insert(at, stop);
  } catch (const std::bad_alloc&) {
    return false;
  }
  built_ = false;
  if (stop.alpha != 255) hasAlpha_ = true;
  return true;
}

void GradientStopTable::Attach(wdkw::XPSDrvPPM* manager) {
  if (!manager) return;
  manager_ = manager;
  manager->AddObject(this);
  handler_ = manager->GetGradientColorHandler();
}

void GradientStopTable::Sync(int spread, int interpolation) {
  // Both settings shape the table: the spread picks the clamp colours, the interpolation the space
  // colours are mixed in.
  if (spread != spread_ || interpolation != interpolation_) built_ = false;
  spread_ = spread;
  interpolation_ = interpolation;
}

// The caller owns the copy; null means that memory ran out. Entries and words travel with their
// built_ and resolved_ flags, so a built table is not built again.
GradientStopTable* GradientStopTable::Copy() const {
  GradientStopTable* copy = new (std::nothrow) GradientStopTable;
  if (!copy) return nullptr;
  try {
    // Copying the stops is the one step here that can throw, so it comes before the rest, and a
    // failure has just the copy to delete.
    copy->stops_ = stops_;
  } catch (const std::bad_alloc&) {
    delete copy;
    return nullptr;
  }
  copy->built_ = built_;
  copy->hasAlpha_ = hasAlpha_;
  copy->mode_ = mode_;
  std::copy(std::begin(entries_), std::end(entries_), copy->entries_);
  std::copy(std::begin(alphas_), std::end(alphas_), copy->alphas_);
  copy->low_ = low_;
  copy->high_ = high_;
  copy->handler_ = handler_;
  copy->spread_ = spread_;
  copy->interpolation_ = interpolation_;
  copy->resolved_ = resolved_;
  std::copy(std::begin(words_), std::end(words_), copy->words_);
  copy->manager_ = manager_;
  if (manager_) manager_->ReplaceObject(const_cast<GradientStopTable*>(this), copy);
  return copy;
}

// Device interpolation (mode 2) has no colours to interpolate from: the stops
// are registered as sRGB for it, so it is taken in sRGB.
int GradientStopTable::Kind() const { return interpolation_ == 1 ? kGradientScRgb : kGradientSrgb; }

// Without a manager the colour is already a word and passes through.
UINT GradientStopTable::Device(UINT color) const {
  return manager_ ? manager_->GetColor(static_cast<int>(color)) : color;
}

void GradientStopTable::Build(int mode) {
  // A table of fewer than two stops is never marked as built, so this returns early again at each
  // lookup.
  if (built_ || stops_.size() < 2) return;
  RIP_GradientColorHandler base;
  RIP_GradientColorHandler* handler = handler_ ? handler_ : &base;
  try {
    FillTable(mode, handler);
  } catch (const std::bad_alloc&) {
    return;  // left unbuilt: the lookups read the zeroed entries
  }
  built_ = true;
  mode_ = mode;
  // The words still come from the previous build.
  resolved_ = false;
}

// Copies the stops, makes sure there is one at 0 and one at 1, samples every entry between its
// neighbours, converts the samples to device values and last sets the end entries and clamps. It
// works on a copy, so the added stops never reach stops_.
void GradientStopTable::FillTable(int mode, RIP_GradientColorHandler* handler) {
  const int kind = Kind();
  const bool alphaOnly = mode == kTableAlpha;
  std::vector<BuildStop> s;
  s.reserve(stops_.size() + 2);
  for (const GradientStopEntry& e : stops_) s.push_back({e.offset, e.alpha, e.color, false, {}});
  // Colours of the stops in the interpolation kind (what their registration
  // converts to).
  if (!alphaOnly)
    for (BuildStop& b : s) b.value = {b.alpha, Device(static_cast<UINT>(b.color)), kind};

  auto lower = [&](double x) { return std::lower_bound(s.begin(), s.end(), x, [](const BuildStop& b, double v) { return b.offset < v; }); };
  auto upper = [&](double x) { return std::upper_bound(s.begin(), s.end(), x, [](double v, const BuildStop& b) { return v < b.offset; }); };
  // Entries of an alpha-only build truncate their alpha; stops made at the
  // ends round it as every colour interpolation does.
  auto mixAt = [&](const BuildStop& l, const BuildStop& u, double x, bool entry) {
    // Equal offsets mean that x lies exactly on a stop. A single stop is then mixed with itself,
    // while a hard step gives the middle of its first and last stop: alphas 0 and 200 at 0.5 make
    // entry 128 an alpha of 100.
    double r = u.offset == l.offset ? 0.5 : (x - l.offset) / (u.offset - l.offset);
    if (!(r >= 0.0)) r = 0.0;  // infinite offsets
    if (r > 1.0) r = 1.0;
    BuildStop made{x, 0, 0, true, {}};
    if (alphaOnly) {
      made.alpha = static_cast<BYTE>((1 - r) * l.alpha + r * u.alpha + (entry ? 0.0 : 0.5));
    } else {
      made.value = InterpolateStops(l.value, u.value, r, kind, handler);
      made.alpha = made.value.alpha;
    }
    return made;
  };

  // A stop at 0, then one at 1, so that every entry lies between two stops.
  // Where 0 is interpolated from a stop beyond 1, that same lower stop serves
  // for 1: the stop made at 0 is never interpolated from.
  int rememberedLower = -1;
  {
    auto lb = lower(0.0), ub = upper(0.0);
    // Equal bounds mean that no stop lies exactly at 0. If all stops lie to one side, the nearest
    // one is extended to 0.
    if (lb == ub) {
      BuildStop made;
      if (lb == s.begin()) {
        made = s.front();
      } else if (lb == s.end()) {
        made = s.back();
      } else {
        made = mixAt(*(lb - 1), *lb, 0.0, false);
        if (lb->offset > 1.0) rememberedLower = static_cast<int>(lb - 1 - s.begin());
      }
      made.offset = 0.0;
      // The insertion invalidates lb and ub, so the position is taken from its result; the block
      // for 1 searches afresh.
      const auto at = s.insert(lb, made);
      if (rememberedLower >= static_cast<int>(at - s.begin())) ++rememberedLower;
    }
  }
  {
    auto lb = lower(1.0), ub = upper(1.0);
    if (lb == ub) {
      BuildStop made;
      if (lb == s.begin()) {
        made = s.front();
      } else if (lb == s.end()) {
        made = s.back();
      } else {
        // With alpha 0 at -0.5 and 200 at 1.5, the stop at 0 gets 50 and the one at 1 gets 150,
        // both straight from the two real stops and so rounded once.
        const BuildStop& l = rememberedLower >= 0 ? s[static_cast<size_t>(rememberedLower)] : *(lb - 1);
        made = mixAt(l, *lb, 1.0, false);
      }
      made.offset = 1.0;
      s.insert(lb, made);
    }
  }

  for (int i = 0; i < kGradientEntries; ++i) {
    // i / 256 is exact in a double, so a stop at 0.5 matches entry 128 exactly.
    const double x = i * (1.0 / 256);
    auto lb = lower(x), ub = upper(x);
    // With stops at 0 and 1 in place, an x without a stop of its own has one on either side, so
    // neither lb - 1 nor lb leaves the vector.
    const BuildStop& lo = lb != ub ? *lb : *(lb - 1);
    const BuildStop& hi = lb != ub ? *(ub - 1) : *lb;
    const BuildStop e = mixAt(lo, hi, x, true);
    alphas_[i] = e.alpha;
    // Holds a colour of the interpolation kind until the pass below converts it to a device value.
    // An alpha-only build computes no colours.
    entries_[i] = static_cast<int>(e.value.color);
  }
  if (!alphaOnly)
    for (int& entry : entries_)
      entry = static_cast<int>(ToKind({0, static_cast<UINT>(entry), kind}, kGradientDevice, handler).color);

  // Several stops at one end: the entry takes the inner one, the clamp the
  // outer one under pad (a hard step at the end) and the inner one otherwise.
  auto clamp = [&](const BuildStop& b) {
    GradientColor c{b.alpha, 0, kGradientDevice};
    if (!alphaOnly) c = ToKind(b.value, kGradientDevice, handler);
    c.alpha = b.alpha;
    return c;
  };
  const bool pad = spread_ == kGradientPad;
  {
    // With red and then blue both at 0, entry 0 is blue. Under pad, positions below 0 show red;
    // under the other spreads they show blue.
    auto first = lower(0.0), last = upper(0.0) - 1;
    if (first != last) {
      alphas_[0] = last->alpha;
      if (!alphaOnly) entries_[0] = static_cast<int>(ToKind(last->value, kGradientDevice, handler).color);
    }
    low_ = clamp(pad ? *first : *last);
  }
  {
    // The mirror image: at 1 the inner stop is the first one, and the outer is the last.
    auto first = lower(1.0), last = upper(1.0) - 1;
    if (first != last) {
      alphas_[256] = first->alpha;
      if (!alphaOnly) entries_[256] = static_cast<int>(ToKind(first->value, kGradientDevice, handler).color);
    }
    high_ = clamp(pad ? *last : *first);
  }
}

void GradientStopTable::Ensure(int mode) {
  // A change of mode rebuilds the table as well, because an alpha-only build leaves no colours for
  // the other lookups.
  if (!built_ || mode_ != mode) {
    // A table cleared by a new stop or a changed spread is rebuilt too, so
    // that no lookup reads entries of other settings.
    built_ = false;
    Build(mode);
    mode_ = mode;
  }
  // Alpha lookups read no words, so the colour lookups alone pay for resolving them.
  if (mode != kTableAlpha && !resolved_) Resolve();
}

void GradientStopTable::Resolve() {
  // The low clamp comes first, then the entries, then the high clamp, so that an index from -1 to
  // kGradientEntries plus 1 finds its word without a branch.
  words_[0] = Device(low_.color);
  for (int i = 0; i < kGradientEntries; ++i) words_[i + 1] = Device(static_cast<UINT>(entries_[i]));
  words_[kGradientEntries + 1] = Device(high_.color);
  resolved_ = true;
}

UINT GradientStopTable::LookupColor(double x, BYTE* alpha) {
  // Must come before any read, since the table may be stale or built for another mode.
  Ensure(kTableColor);
  const int i = GradientEntryIndex(x);
  *alpha = i < 0 ? low_.alpha : i >= kGradientEntries ? high_.alpha : alphas_[i];
  return words_[i + 1];
}

BYTE GradientStopTable::LookupMono(double x, BYTE* alpha) {
  Ensure(kTableMono);
  const int i = GradientEntryIndex(x);
  *alpha = i < 0 ? low_.alpha : i >= kGradientEntries ? high_.alpha : alphas_[i];
  // Mono output is the top byte of the word, which is k in the packing of the base SrgbToDevice.
  return static_cast<BYTE>(words_[i + 1] >> 24);
}

// Needs no colour handler and no words; the two clamps bring their own alpha for positions outside
// 0..1.
BYTE GradientStopTable::LookupAlpha(double x) {
  Ensure(kTableAlpha);
  const int i = GradientEntryIndex(x);
  return i < 0 ? low_.alpha : i >= kGradientEntries ? high_.alpha : alphas_[i];
}

}  // namespace zeprip

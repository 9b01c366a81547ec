/*
 * Resamples a sorted list of gradient stops into 257 entries and answers lookups from them by
 * truncating t * 256. SetStops hands over the stops and Sync the spread and interpolation
 * settings; a lookup then asks Ensure for its own output form, which runs BuildForm when another
 * form was built last. BuildForm first finds the colours at t = 0 and t = 1, fills the entries
 * between them, and last settles the colours used outside that range. Colour conversions are
 * passed to the page gradients' handler with the bytes of each word reversed on the way in and,
 * for word results, on the way out.
 */
#include "xpsripfilter/pdl/emb_gradient_table.h"

#include <algorithm>
#include <cmath>

#include "xpsripfilter/page/gradient_stop_table.h"

namespace zeprip_emb {

namespace {

// The cast keeps the low 8 bits after the shift: Byte(0x11223344, 8) is 0x33.
BYTE Byte(UINT word, int shift) { return static_cast<BYTE>(word >> shift); }

const RIP_GradientColorHandler& SharedHandler()
{
  // Built on first use and shared by the tables whose handler pointer is null.
  static const RIP_GradientColorHandler handler;
  return handler;
}

// The page gradients' handler computes the same conversions on words whose
// bytes lie in the reverse order of this family's.
zeprip::RIP_GradientColorHandler& PageHandler()
{
  static zeprip::RIP_GradientColorHandler handler;
  return handler;
}

// Its own inverse (0x11223344 becomes 0x44332211 and back), so one function serves both for
// arguments and for results.
UINT Reversed(UINT w) { return __builtin_bswap32(w); }

}  // namespace

UINT RIP_GradientColorHandler::SrgbToDevice(UINT srgb) const
{
  return Reversed(PageHandler().SrgbToDevice(Reversed(srgb)));
}

BYTE RIP_GradientColorHandler::SrgbToGray(UINT srgb) const
{
  // The gray result is a single value with no byte order, so only the argument is reversed.
  return static_cast<BYTE>(PageHandler().SrgbToGray(Reversed(srgb)));
}

UINT RIP_GradientColorHandler::SrgbToScRgb(UINT srgb) const
{
  return Reversed(PageHandler().SrgbToScRgb(Reversed(srgb)));
}

UINT RIP_GradientColorHandler::ScRgbToSrgb(UINT scrgb) const
{
  return Reversed(PageHandler().ScRgbToSrgb(Reversed(scrgb)));
}

// Goes through sRGB by way of two virtual calls, so a derived handler that overrides either step
// changes this conversion as well.
UINT RIP_GradientColorHandler::ScRgbToDevice(UINT scrgb) const { return SrgbToDevice(ScRgbToSrgb(scrgb)); }

BYTE RIP_GradientColorHandler::ScRgbToGray(UINT scrgb) const { return SrgbToGray(ScRgbToSrgb(scrgb)); }

UINT RIP_GradientColorHandler::DeviceToSrgb(UINT device) const
{
  return Reversed(PageHandler().DeviceToSrgb(Reversed(device)));
}

UINT RIP_GradientColorHandler::DeviceToScRgb(UINT device) const { return SrgbToScRgb(DeviceToSrgb(device)); }

GradientColorValue ToKind(const GradientColorValue& v, INT kind, const RIP_GradientColorHandler& h)
{
  // A colour already in the wanted kind comes back untouched, which spares it the rounding of a
  // conversion.
  if (v.kind == kind) return v;
  // A pair of kinds that none of the tests below matches keeps the word 0, while alpha is still
  // carried over.
  UINT word = 0;
  if (kind == kEmbDevice && v.kind == kEmbSrgb) word = h.SrgbToDevice(v.word);
  if (kind == kEmbDevice && v.kind == kEmbScRgb) word = h.ScRgbToDevice(v.word);
  if (kind == kEmbSrgb && v.kind == kEmbDevice) word = h.DeviceToSrgb(v.word);
  if (kind == kEmbSrgb && v.kind == kEmbScRgb) word = h.ScRgbToSrgb(v.word);
  if (kind == kEmbScRgb && v.kind == kEmbDevice) word = h.DeviceToScRgb(v.word);
  if (kind == kEmbScRgb && v.kind == kEmbSrgb) word = h.SrgbToScRgb(v.word);
  return {v.alpha, word, kind};
}

UINT GradientStopColorWord(const GradientColorValue& v, const RIP_GradientColorHandler& h)
{
  return ToKind(v, kEmbDevice, h).word;
}

BYTE GradientStopMonoValue(const GradientColorValue& v, const RIP_GradientColorHandler& h)
{
  switch (v.kind) {
    case kEmbDevice:
      // The low byte of a device word is K, and it is taken as the ink directly; C, M and Y do not
      // contribute.
      return Byte(v.word, 0);
    case kEmbSrgb:
      return h.SrgbToGray(v.word);
    case kEmbScRgb:
      return h.ScRgbToGray(v.word);
    default:
      return 0;
  }
}

GradientColorValue InterpolateGradientColor(const GradientColorValue& lower, const GradientColorValue& upper, INT kind,
                                            bool mono, INT keepKind, double f, const RIP_GradientColorHandler& h)
{
  // Both ends have to be in the mixing kind first, because the bytes are blended position by
  // position.
  const GradientColorValue a = ToKind(lower, kind, h), b = ToKind(upper, kind, h);
  // f = 0 gives the lower colour and f = 1 the upper. The cast truncates: 0 and 255 at f = 0.5
  // give 127.
  const auto mix = [f](BYTE x, BYTE y) { return static_cast<BYTE>(x * (1.0 - f) + y * f); };
  UINT word = 0;
  for (int shift = 0; shift < 32; shift += 8) word |= static_cast<UINT>(mix(Byte(a.word, shift), Byte(b.word, shift))) << shift;
  const GradientColorValue mixed = {mix(a.alpha, b.alpha), word, kind};
  // A colour kept in the mixing kind can be mixed again later without a conversion in between;
  // BuildForm relies on this for the colours at 0 and 1.
  if (kind == keepKind && !mono) return mixed;
  UINT out = 0;
  if (keepKind == 0) out = mono ? GradientStopMonoValue(mixed, h) : GradientStopColorWord(mixed, h);
  return {mixed.alpha, out, kEmbDevice};
}

INT InterpolationKind(UINT mode)
{
  switch (mode) {
    case 0:
      return kEmbSrgb;
    case 1:
      return kEmbScRgb;
    case 2:
      return kEmbDevice;
    default:
      // An unknown mode ends up as the word 0 in the mixed entries, while their alpha is still
      // interpolated.
      return kEmbNoKind;
  }
}

bool EmbGradientStopTable::SetStops(size_t count, EmbGradientStop* array)
{
  // A refusal comes before the sort, so the caller's array is still in its own order. Refusing a
  // second array keeps the first from being leaked.
  if (array == nullptr || count < 2 || stops != nullptr) return false;
  // The scans of the build assume ascending offsets.
  std::stable_sort(array, array + count,
                   [](const EmbGradientStop& a, const EmbGradientStop& b) { return a.offset < b.offset; });
  stops = array;
  stopCount = count;
  built = 0;
  hasAlpha = std::any_of(array, array + count, [](const EmbGradientStop& s) { return s.alpha != 0xFF; }) ? 1 : 0;
  return true;
}

void EmbGradientStopTable::Sync(UINT spread, UINT interpolation)
{
  if (spread != spreadMethod || interpolation != interpolationMode) built = 0;
  spreadMethod = spread;
  interpolationMode = interpolation;
}

// The three forms share one set of arrays, so lookups that alternate between forms rebuild all 257
// entries at each switch.
void EmbGradientStopTable::Ensure(INT form)
{
  if (builtForm != form) BuildForm(form);
}

void EmbGradientStopTable::LookupIndex(int index, UINT* word, BYTE* alpha)
{
  Ensure(kEmbFormColor);
  // Out-of-range indexes take the nearest end entry (-5 reads 0, 300 reads 256), never the before
  // or after colour.
  index = std::clamp(index, 0, 256);
  *word = entries[index];
  *alpha = alphas[index];
}

void EmbGradientStopTable::LookupColor(double t, UINT* word, BYTE* alpha)
{
  Ensure(kEmbFormColor);
  // 0.5 reads entry 128, 0.999 entry 255, and only t = 1 reaches entry 256. A NaN fails this test
  // and the one for t < 0, so it takes the after colour.
  if (t >= 0.0 && t <= 1.0) {
    LookupIndex(static_cast<int>(t * 256), word, alpha);
  } else {
    const GradientColorValue& v = t < 0.0 ? before : after;
    *word = v.word;
    *alpha = v.alpha;
  }
}

void EmbGradientStopTable::LookupMono(double t, BYTE* ink, BYTE* alpha)
{
  Ensure(kEmbFormMono);
  if (t >= 0.0 && t <= 1.0) {
    const int i = static_cast<int>(t * 256);
    *ink = static_cast<BYTE>(entries[i]);
    *alpha = alphas[i];
  } else {
    const GradientColorValue& v = t < 0.0 ? before : after;
    *ink = static_cast<BYTE>(v.word);
    *alpha = v.alpha;
  }
}

BYTE EmbGradientStopTable::LookupAlpha(double t)
{
  Ensure(kEmbFormAlpha);
  if (t >= 0.0 && t <= 1.0) return alphas[static_cast<int>(t * 256)];
  return t < 0.0 ? before.alpha : after.alpha;
}

void EmbGradientStopTable::BuildForm(INT form)
{
  builtForm = form;
  if (stops == nullptr || stopCount < 2) return;
  const RIP_GradientColorHandler& h = handler != nullptr ? *handler : SharedHandler();
  const long long n = static_cast<long long>(stopCount);
  const bool mono = form == kEmbFormMono;
  const INT k = InterpolationKind(interpolationMode);
  const auto value = [&](long long i) { return GradientColorValue{stops[i].alpha, stops[i].word, stops[i].kind}; };
  const auto offset = [&](long long i) { return stops[i].offset; };
  // -1 none, n past the end.
  const auto lowerStop = [&](double t) -> long long {
    // Finds the first stop exactly at t, or else the last one below it. With offsets 0, 0.5, 0.5,
    // 1 the result is 1 for t = 0.5 and 0 for t = 0.25.
    for (long long i = 0; i < n; ++i) {
      if (offset(i) == t) return i;
      if (offset(i) > t) return i - 1;
    }
    return n;
  };
  const auto upperStop = [&](double t) -> long long {
    // The mirror of lowerStop: the last stop exactly at t, or else the first one above it, n past
    // the end and -1 before the first stop. With the same offsets t = 0.5 gives 2, so the two
    // scans span a group of equal offsets.
    for (long long i = n - 1; i >= 0; --i) {
      if (offset(i) == t) return i;
      if (offset(i) < t) return i + 1;
    }
    return -1;
  };
  // Equal offsets would divide by zero. When both ends are the same stop, 0.5 mixes it with itself
  // and changes nothing.
  const auto fraction = [](double t, double lo, double hi) { return lo == hi ? 0.5 : (t - lo) / (hi - lo); };
  // In the output form: the device word, the ink, or (alpha form) no word.
  const auto output = [&](const GradientColorValue& v) -> GradientColorValue {
    if (form == kEmbFormAlpha) return {v.alpha, 0, kEmbDevice};
    return {v.alpha, mono ? GradientStopMonoValue(v, h) : GradientStopColorWord(v, h), kEmbDevice};
  };

  GradientColorValue at0, at1;
  {
    // The colour at t = 0: the first stop exactly there, the first stop when all lie above 0, a
    // mix when two stops straddle 0, and the last stop when all lie below.
    long long exact = -1;
    for (long long i = 0; i < n && exact < 0; ++i) {
      if (offset(i) == 0.0) exact = i;
    }
    const long long l = lowerStop(0.0), u = upperStop(0.0);
    if (exact >= 0) {
      at0 = value(exact);
    } else if (l < 0) {
      at0 = value(0);
    } else if (u >= 0 && u < n) {
      at0 = InterpolateGradientColor(value(l), value(u), k, mono, k, fraction(0.0, offset(l), offset(u)), h);
    } else {
      at0 = value(n - 1);
    }
  }
  {
    // As for 0, but scanned from the end, so that among several stops at 1 the last one wins.
    long long exact = -1;
    for (long long i = n - 1; i >= 0 && exact < 0; --i) {
      if (offset(i) == 1.0) exact = i;
    }
    const long long l = lowerStop(1.0), u = upperStop(1.0);
    if (exact >= 0) {
      at1 = value(exact);
    } else if (u >= n) {
      at1 = value(n - 1);
    } else if (l >= 0) {
      at1 = InterpolateGradientColor(value(l), value(u), k, mono, k, fraction(1.0, offset(l), offset(u)), h);
    } else {
      at1 = value(0);
    }
  }

  for (int i = 0; i <= 256; ++i) {
    const double t = i / 256.0;
    const long long l = lowerStop(t), u = upperStop(t);
    GradientColorValue entry;
    if (l < 0) {
      entry = output(at0);
    } else if (l >= n || u < 0 || u >= n) {
      // Past the last stop (or, with offsets that are not numbers, no stop
      // brackets t): the colour at 1.
      entry = output(at1);
    } else {
      GradientColorValue lo = value(l), hi = value(u);
      double lo0 = offset(l), hi1 = offset(u);
      // A segment reaching outside 0 to 1 is cut at the boundary and its end colour replaced to
      // match. For stops at -0.5 and 0.5, t = 0.25 becomes half-way from the colour at 0 to the
      // upper stop, which is three quarters along the whole segment.
      if (lo0 < 0.0) lo = at0, lo0 = 0.0;
      if (hi1 > 1.0) hi = at1, hi1 = 1.0;
      entry = InterpolateGradientColor(lo, hi, k, mono, 0, fraction(t, lo0, hi1), h);
      if (form == kEmbFormAlpha) entry.word = 0;
    }
    entries[i] = entry.word;
    alphas[i] = entry.alpha;
  }

  const long long first0 = lowerStop(0.0), last0 = upperStop(0.0);
  // With several stops at 0 the loop has left a half-and-half blend of the first and last in entry
  // 0. The inside of the gradient starts with the last of them, so that one replaces the blend.
  // Pad continues outward with the first: for red and blue at 0, entry 0 is blue and the before
  // colour red, or blue for the other spreads.
  if (first0 >= 0 && first0 < n && last0 >= 0 && last0 < n && offset(first0) == 0.0 && offset(last0) == 0.0 &&
      first0 != last0) {
    const GradientColorValue last = output(value(last0));
    if (form != kEmbFormAlpha) entries[0] = last.word;
    alphas[0] = last.alpha;
    before = output(value(spreadMethod == kEmbPad ? first0 : last0));
  } else {
    before = output(at0);
  }
  const long long first1 = lowerStop(1.0), last1 = upperStop(1.0);
  // The same at the far end with the roles swapped: entry 256 takes the first stop at 1, and pad
  // continues outward with the last.
  if (first1 >= 0 && first1 < n && last1 >= 0 && last1 < n && offset(first1) == 1.0 && offset(last1) == 1.0 &&
      first1 != last1) {
    const GradientColorValue first = output(value(first1));
    if (form != kEmbFormAlpha) entries[256] = first.word;
    alphas[256] = first.alpha;
    after = output(value(spreadMethod == kEmbPad ? last1 : first1));
  } else {
    after = output(at1);
  }
  built = 1;
}

}  // namespace zeprip_emb

/*
 * Maps colours from a source gamut into a printer gamut in IPT, one hue slice at a time. Setup
 * decodes the byte settings of an adjustment record into a shared parameter object, so it must run
 * after the gamuts are set and before colours are mapped. The main mapping tones lightness and
 * chroma, shifts the hue, casts a ray from a focal point on the grey axis to the source boundary,
 * and carries that boundary position over to the printer slice. Mapping leaves its intermediate
 * values in members that later steps read, so the order of the steps matters. Two simpler mappings
 * clip at constant hue or scale lightness linearly.
 */
#include "colour/cmm/ccm_gamut_mapping.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "colour/cmm/cms_colour_maths.h"

namespace {

constexpr float kEps = 0.0001f;
constexpr double kPi = 3.14159265358979323846;

CMS_CCM_GmtMapBmmParam* g_bmmParam = nullptr;

// Setting bytes to factors: v for the signed biases and exponents, w for the
// unsigned knots and blend exponents.
float V(int8_t b) { return b >= 101 ? 1.0f : b < -100 ? -1.0f : float(b) / 100.0f; }
// 50 gives 0.25; 200 and everything above it give 1.
float W(uint8_t b) { return b < 200 ? float(b) / 200.0f : 1.0f; }

float Chroma(float P, float T) { return float(std::sqrt(double(P) * P + double(T) * T)); }
float HueOf(float P, float T) {
  const float h = CMS_HueAngle(P, T);
  return h < 0.0f ? 0.0f : h;
}

// fmod keeps the sign, so -0.25 becomes 1.75. A tiny negative hue can round up to exactly 2 after
// the addition, and the last line turns that into 0.
float WrapHue(float h) {
  h = std::fmod(h, 2.0f);
  if (h < 0.0f) h += 2.0f;
  return h >= 2.0f ? 0.0f : h;
}

// Value i fades into its successor as d goes from 0 to 1; the last of the six wraps round to the
// first.
float Blend(const float v[6], int i, float d) { return (1.0f - d) * v[i] + d * v[(i + 1) % 6]; }

// Exponent from a factor in -1..1: 1 / (1 - v) below 0, else 1 + v.
float Exponent(float v) { return v < 0.0f ? 1.0f / (1.0f - v) : 1.0f + v; }

// pow(x, 1) is x exactly, and the mapping's exponents are often 1.
double Pow(double base, double e) {
  // Rounding can push a base such as 1 - b just below 0, where a fractional exponent would give
  // NaN.
  if (base < 0.0) base = 0.0;
  return e == 1.0 && base == base ? base : std::pow(base, e);
}

}  // namespace

CMS_CCM_GmtMapBmmParam::CMS_CCM_GmtMapBmmParam() : CMS_CCM_GmtMapHueParam{}, CMS_CCM_GmtMapBmmSegParam{} {
  Resize(6);
}

// Clearing the shared pointer lets the next request create a new object instead of returning a
// dangling one.
CMS_CCM_GmtMapBmmParam::~CMS_CCM_GmtMapBmmParam() {
  if (g_bmmParam == this) g_bmmParam = nullptr;
}

// Created on first use and shared by later callers; null when the allocation fails.
CMS_CCM_GmtMapBmmParam* CMS_CCM_GetGmtMapBmmParam() {
  if (!g_bmmParam) g_bmmParam = new (std::nothrow) CMS_CCM_GmtMapBmmParam;
  return g_bmmParam;
}

float CMS_CCM_ToneCurve(float x, float x1, float x2, float y1, float y2) {
  auto piece = [x](float xa, float ya, float xb, float yb) {
    // A piece of almost no width would divide by nearly zero, so its mean height times x is used;
    // with x1 = 0 this still sends x = 0 to 0.
    if (std::fabs(xb - xa) <= kEps) return (ya + yb) * x * 0.5f;
    return ya + (yb - ya) * (x - xa) / (xb - xa);
  };
  float f;
  if (x <= x1)
    f = piece(0.0f, 0.0f, x1, y1);
  else if (x <= x2)
    f = piece(x1, y1, x2, y2);
  else
    f = piece(x2, y2, 1.0f, 1.0f);
  // Both ends snap to exact values, which also limits the result to 0..1 when x lies outside that
  // range.
  if (1.0f - f < kEps) return 1.0f;
  if (f < kEps) return 0.0f;
  return f;
}

void CMS_CCM_GamutMapping::SetGamuts(const CMS_CCM_GamutDef* source, const CMS_CCM_GamutDef* destination) {
  src = source;
  dst = destination;
}

// The slices keep plain pointers to the gamuts, which must outlive their use here. The point limit
// is capped because a slice stores its points in a fixed array.
void CMS_CCM_GamutMapping_Hue::SetGamuts(const CMS_CCM_GamutDef* source, const CMS_CCM_GamutDef* destination) {
  CMS_CCM_GamutMapping::SetGamuts(source, destination);
  srcSlice.gamut = source;
  dstSlice.gamut = destination;
  if (source) srcSlice.maxPoints = std::min(source->levels, int(CMS_CCM_HueGamut::kMaxPoints));
  if (destination) dstSlice.maxPoints = std::min(destination->levels, int(CMS_CCM_HueGamut::kMaxPoints));
}

float CMS_CCM_GamutMapping_Hue::Threshold(float I) const {
  float t;
  if (I < kEps)
    t = thresholdDark;
  else if (I > 100.0f - kEps)
    t = thresholdLight;
  else
    t = thresholdDark + (thresholdLight - thresholdDark) * I / 100.0f;
  // The floor keeps the threshold above zero, so a colour with no chroma at all still counts as
  // grey in MapChromatic.
  return t < 0.001f ? 0.001f : t;
}

// The threshold and the slice flag are reset before MapChromatic, which may return early. The flag
// tells whether dstSlice already holds the slice of the mapped hue.
int CMS_CCM_GamutMapping_Hue::Map(float ipt[3], int greyFlag) {
  threshold = Threshold(ipt[0]);
  sliceBuilt = false;
  status = MapChromatic(ipt);
  if (greyFlag == 1) {
    // BuildSlice answers true on failure, hence the negation. This covers greys, early returns and
    // mappings that do not set the flag.
    if (!sliceBuilt) sliceBuilt = !dstSlice.BuildSlice(HueOf(ipt[1], ipt[2]));
    ApplyGreyOffset(ipt);
  }
  return status;
}

// Adds the bend of the grey curve, meaning its distance from the straight line between its white
// and black ends. The full bend goes to neutral colours and fades to nothing at the gamut
// boundary.
void CMS_CCM_GamutMapping_Hue::ApplyGreyOffset(float ipt[3]) {
  if (!greyDef || greyDef->greyCount < 2) return;
  const std::vector<CMS_CCM_GamutPoint>& g = greyDef->greyItems;
  const int n = greyDef->greyCount;
  const float I = ipt[0];
  // Items run from light to dark, so the last holds the lowest lightness; colours beyond either
  // end get no offset.
  if (I < g[n - 1].I || I > g[0].I) return;
  int k = -1;
  for (int j = 0; j + 1 < n; ++j)
    if (g[j + 1].I <= I && I <= g[j].I) {
      k = j;
      break;
    }
  if (k < 0) return;
  const float span = g[k].I - g[k + 1].I;
  // c is the share of the lighter item: between items at 60 and 40, lightness 45 gives 0.25. hAxis
  // is the same share along the whole axis, so the offset vanishes at both ends.
  const float c = span <= kEps ? 1.0f : (I - g[k + 1].I) / span;
  const float axis = g[0].I - g[n - 1].I;
  const float hAxis = axis <= kEps ? 1.0f : (I - g[n - 1].I) / axis;
  const float offP =
      (1.0f - c) * g[k + 1].P + c * g[k].P - ((1.0f - hAxis) * g[n - 1].P + hAxis * g[0].P);
  const float offT =
      (1.0f - c) * g[k + 1].T + c * g[k].T - ((1.0f - hAxis) * g[n - 1].T + hAxis * g[0].T);
  float d = 0.0f;
  // An exact grey keeps d = 0 and needs no slice. Other colours need their relative chroma, and a
  // negative answer means the lightness is outside the slice, so the colour stays as it is.
  if (ipt[1] != 0.0f || ipt[2] != 0.0f) {
    if (!sliceBuilt || !dstSlice.gamut) return;
    d = dstSlice.RelativeChroma(ipt);
    if (d > 1.0f) d = 1.0f;
    if (d < 0.0f) return;
  }
  ipt[1] += (1.0f - d) * offP;
  ipt[2] += (1.0f - d) * offT;
}

// Answers true on failure. The gamuts must be set first, and record_ must be assigned before the
// three steps that read it.
bool CMS_CCM_GamutMapping_Bmm::SetUp(const CMS_CCM_CCMParam& holder, int neutralMode) {
  if (!param || !src || !dst) return true;
  record_ = &holder.record;
  SetUpGrey();
  SetUpHues();
  SetUpSegments();
  // Mode 1 takes the printer's own grey axis and the thresholds of the record; other modes take
  // the adjusted grey items and the default thresholds.
  if (neutralMode == 1) {
    greyDef = dst;
    thresholdDark = param->greyThresholdDark;
    thresholdLight = param->greyThresholdLight;
  } else {
    greyDef = param;
    thresholdDark = defaultDark;
    thresholdLight = defaultLight;
  }
  return false;
}

// Here dI holds a relative position, 1 at white and 0 at black, and dP and dT hold offsets, not
// differences to the next point. dstSlice serves as scratch space and is overwritten.
void CMS_CCM_GamutMapping_Bmm::SetUpGrey() {
  const CMS_CCMAdjustRecord& r = *record_;
  CMS_CCM_GmtMapBmmParam& p = *param;
  p.greyThresholdDark = r.greyThreshold[0] / 10.0f;
  p.greyThresholdLight = r.greyThreshold[1] / 10.0f;
  if (p.greyCount != 6) p.Resize(6);
  std::vector<CMS_CCM_GamutPoint>& g = p.greyItems;
  for (CMS_CCM_GamutPoint& item : g) item = CMS_CCM_GamutPoint{};
  g[0].dI = 1.0f;
  g[5].dI = 0.0f;
  auto offset = [](int8_t b) { return b >= 101 ? 10.0f : b < -100 ? -10.0f : float(b) / 10.0f; };
  for (int q = 0; q < 4; ++q) {
    // Settings run from dark to light and items from light to dark: setting 0 goes to item 4,
    // setting 3 to item 1.
    CMS_CCM_GamutPoint& item = g[4 - q];
    const float position = W(r.greyPosition[q]);
    // A position at either end coincides with white or black and takes over that end's zero
    // offset.
    if (position >= 1.0f) {
      item.dI = g[0].dI, item.dP = g[0].dP, item.dT = g[0].dT;
    } else if (position <= 0.0f) {
      item.dI = g[5].dI, item.dP = g[5].dP, item.dT = g[5].dT;
    } else {
      item.dI = position;
      item.dP = offset(r.greyOffsetP[q]);
      item.dT = offset(r.greyOffsetT[q]);
    }
  }
  // Positions never rise toward black.
  for (int k = 4; k >= 0; --k)
    if (g[k].dI < g[k + 1].dI) g[k].dI = g[k + 1].dI, g[k].dP = g[k + 1].dP, g[k].dT = g[k + 1].dT;
  const float wI = dst->White()[0], bI = dst->Black()[0];
  for (CMS_CCM_GamutPoint& item : g) {
    // Position 0.5 between black 10 and white 90 gives lightness 50.
    item.I = bI + item.dI * (wI - bI);
    item.P = item.dP;
    item.T = item.dT;
    item.c = Chroma(item.P, item.T);
    if (item.c > 0.0f) {
      item.h = HueOf(item.P, item.T);
      // The offset may not leave the printer gamut: a chroma of 8 with a limit of 6 scales P and T
      // by 0.75. Without a slice at this hue the limit stays 0 and the offset is dropped.
      float limit = 0.0f;
      if (!dstSlice.BuildSlice(item.h)) limit = dstSlice.MaxChromaAt(50.0f, item.I);
      if (limit < item.c) {
        const float s = limit / item.c;
        item.P *= s;
        item.T *= s;
        item.c = limit;
      }
    } else {
      item.h = item.c = 0.0f;
    }
  }
}

void CMS_CCM_GamutMapping_Bmm::SetUpHues() {
  const CMS_CCMAdjustRecord& r = *record_;
  CMS_CCM_GmtMapBmmParam& p = *param;
  for (int i = 0; i < 6; ++i) {
    const int8_t s = r.hueShift[i];
    // Degrees become half-turns, so 45 gives 0.25, and the ends are held at 100 degrees. The value
    // 8 is no shift but a marker for the setting 101, recognised below by being above 6.
    p.hueShift[i] = s <= -100 ? -0.55556f : s == 101 ? 8.0f : s >= 102 ? 0.55556f : float(s) / 180.0f;
    const int8_t e = r.segExponent[i];
    // Opposite settings give reciprocal exponents: 50 gives 1.5 and -50 gives 1 / 1.5, within
    // 0.5..2.
    p.segExponent[i] = e <= -100 ? 0.5f : e >= 100 ? 2.0f : e < 0 ? 1.0f / (1.0f - 0.01f * e) : 1.0f + 0.01f * e;
    p.srcStart[i] = src->PrimaryHue(i, 0);
  }
  // Unwraps the hues so that they never fall: after 1.9, a start of 0.2 becomes 2.2. The
  // comparisons and spacing below rely on this.
  for (int i = 0; i < 5; ++i)
    p.srcStart[i + 1] += 2.0f * std::ceil((p.srcStart[i] - p.srcStart[i + 1]) / 2.0f);
  for (int i = 0; i < 6; ++i) {
    if (p.hueShift[i] > 6.0f) {
      p.hold[i] = 8;
      // The printer's primary, taken in the turn of the unwrapped source hue.
      float h = dst->PrimaryHue(i, 0);
      while (h - p.srcStart[i] > 1.0f) h -= 2.0f;
      while (h - p.srcStart[i] <= -1.0f) h += 2.0f;
      p.dstStart[i] = h;
    } else {
      // A hold of 8 marks a primary aimed at the printer's own, 4 an unshifted one and 0 a shifted
      // one; MapHue reports a primary status for 8.
      p.hold[i] = p.hueShift[i] == 0.0f ? 4 : 0;
      p.dstStart[i] = p.srcStart[i] + p.hueShift[i];
    }
  }
  p.srcStart[6] = p.srcStart[0] + 2.0f;
  p.dstStart[6] = p.dstStart[0] + 2.0f;
  // Shifted primaries must keep their order and stay 0.03 apart. The margins leave 0.03 for each
  // primary still to come and for the return to primary 0: primary 1 may reach at most 1.85 past
  // it. A primary moved here loses its hold, as it no longer sits on its target.
  const float margin[6] = {0.0f, 0.15f, 0.12f, 0.09f, 0.06f, 0.03f};
  for (int k = 1; k <= 5; ++k) {
    if (p.dstStart[k] < p.dstStart[k - 1] + 0.03f) {
      p.dstStart[k] = p.dstStart[k - 1] + 0.03f;
      p.hold[k] = 0;
    } else if (p.dstStart[k] > p.dstStart[0] + 2.0f - margin[k]) {
      p.dstStart[k] = p.dstStart[0] + 2.0f - margin[k];
      p.hold[k] = 0;
    }
  }
  for (int i = 0; i < 6; ++i) {
    p.srcStart[i] = WrapHue(p.srcStart[i]);
    p.dstStart[i] = WrapHue(p.dstStart[i]);
  }
  p.srcStart[6] = p.srcStart[0];
  p.dstStart[6] = p.dstStart[0];
  for (int i = 0; i < 6; ++i) {
    float ws = p.srcStart[i + 1] - p.srcStart[i];
    // A segment across the end of the hue range gets its turn back: from 1.8 to 0.1 is -1.7, so
    // the width is 0.3.
    p.srcWidth[i] = ws < 0.0f ? ws + 2.0f : ws;
    p.dstWidth[i] = WrapHue(p.dstStart[i + 1] - p.dstStart[i]);
  }
  p.srcWidth[6] = p.srcWidth[0];
  p.dstWidth[6] = p.dstWidth[0];
}

void CMS_CCM_GamutMapping_Bmm::SetUpSegments() {
  const CMS_CCMAdjustRecord& r = *record_;
  CMS_CCM_GmtMapBmmParam& p = *param;
  for (int i = 0; i < 6; ++i) {
    p.srcCuspBias[i] = V(r.srcCuspBias[i]);
    p.dstCuspBias[i] = V(r.dstCuspBias[i]);
    p.srcExpLight[i] = V(r.srcExpLight[i]);
    p.srcExpDark[i] = V(r.srcExpDark[i]);
    p.dstExpLight[i] = V(r.dstExpLight[i]);
    p.dstExpDark[i] = V(r.dstExpDark[i]);
    // Settings count in half units of lightness, so 120 means 60.
    p.anchorLightness[i] = r.anchorLightness[i] < 200 ? r.anchorLightness[i] * 0.5f : 100.0f;
    p.anchorWeight[i] = r.anchorWeight[i] / 200.0f;
    p.chromaKnotX1[i] = W(r.chromaKnotX1[i]);
    p.chromaKnotX2[i] = W(r.chromaKnotX2[i]);
    p.chromaKnotY1[i] = W(r.chromaKnotY1[i]);
    p.chromaKnotY2[i] = W(r.chromaKnotY2[i]);
    p.chromaBlendExp[i] = W(r.chromaBlendExp[i]);
    p.lightBlendExp[i] = W(r.lightBlendExp[i]);
  }
  for (int k = 0; k < 4; ++k) p.lightKnot[k] = W(r.lightKnot[k]);
  const float wI = src->White()[0], bI = src->Black()[0];
  // The focal point is later kept within the middle 60 percent of the source lightness range, away
  // from white and black.
  p.focalLow = bI + 0.2f * (wI - bI);
  p.focalHigh = bI + 0.8f * (wI - bI);
}

float CMS_CCM_GamutMapping_Bmm::LightnessTone(float I) const {
  return 100.0f * CMS_CCM_ToneCurve(I / 100.0f, knotX1, knotX2, knotY1, knotY2);
}

// Undoes LightnessTone by swapping its knots, exact where the curve rises; a flat piece has no
// unique inverse.
float CMS_CCM_GamutMapping_Bmm::InverseLightnessTone(float I) const {
  return 100.0f * CMS_CCM_ToneCurve(I / 100.0f, knotY1, knotY2, knotX1, knotX2);
}

// Without any boundary chroma at the lightness the chroma is left as it is.
float CMS_CCM_GamutMapping_Bmm::ChromaTone(float C, float Cmax) const {
  // Written as a negation so that a NaN boundary chroma also leaves C unchanged.
  if (!(Cmax > 0.0f)) return C;
  return Cmax * CMS_CCM_ToneCurve(C / Cmax, chromaKnotX1, chromaKnotX2, chromaKnotY1, chromaKnotY2);
}

// Answers a difference to add, not the mapped lightness: from a 0..100 source to a 10..90 printer,
// 100 gives -10 and 50 gives 0. A source without range sends everything to printer black.
float CMS_CCM_GamutMapping_Bmm::RangeShift(float I) const {
  const float sW = src->White()[0], sB = src->Black()[0];
  const float dW = dst->White()[0], dB = dst->Black()[0];
  if (sW == sB) return dB - I;
  return (dW - dB) * (I - sB) / (sW - sB) + dB - I;
}

// Besides answering the mapped hue, this blends the per-primary settings into the members that
// ChromaTone, ArcMap and the rest of MapChromatic read, so it must run before them.
float CMS_CCM_GamutMapping_Bmm::MapHue(float h, int* statusCandidate) {
  const CMS_CCM_GmtMapBmmParam& p = *param;
  *statusCandidate = 0;
  int seg = -1;
  for (int i = 0; i < 6 && seg < 0; ++i) {
    const float a = p.srcStart[i], b = p.srcStart[i + 1];
    // The second case covers the segment that runs past 2 back to 0. On a shared start the first
    // matching segment wins.
    const bool inside = b > a ? (a <= h && h <= b) : ((h >= a && h <= 2.0f) || (h >= 0.0f && h <= b));
    if (inside) seg = i;
  }
  // Hue starts that do not go once round: the hue stays, primary 0 rules.
  float d = 0.0f;
  float mapped = h;
  const int i = seg < 0 ? 0 : seg;
  const int next = (i + 1) % 6;
  if (seg >= 0) {
    float b = h - p.srcStart[i];
    if (b < 0.0f) b += 2.0f;
    b = p.srcWidth[i] > 0.0f ? b / p.srcWidth[i] : 0.0f;
    // The exponent is measured from the odd primary of the segment, its start or its end, so
    // values above 1 pull hues toward yellow, cyan and magenta from both sides. At b = 0.5 and
    // exponent 2, d is 0.25 in odd and 0.75 in even segments.
    d = i % 2 == 1 ? float(Pow(b, p.segExponent[i])) : float(1.0 - Pow(1.0 - b, p.segExponent[i]));
  }
  srcCuspBias = Blend(p.srcCuspBias, i, d);
  dstCuspBias = Blend(p.dstCuspBias, i, d);
  anchorLightness = Blend(p.anchorLightness, i, d);
  anchorWeight = Blend(p.anchorWeight, i, d);
  chromaKnotX1 = Blend(p.chromaKnotX1, i, d);
  // Separate blending can put the second knot below the first, which the tone curve cannot take.
  chromaKnotX2 = std::max(chromaKnotX1, Blend(p.chromaKnotX2, i, d));
  chromaKnotY1 = Blend(p.chromaKnotY1, i, d);
  chromaKnotY2 = std::max(chromaKnotY1, Blend(p.chromaKnotY2, i, d));
  chromaBlendExp = 8.0f * Blend(p.chromaBlendExp, i, d);
  lightBlendExp = 8.0f * Blend(p.lightBlendExp, i, d);
  expA = Exponent(Blend(p.srcExpLight, i, d));
  expB = Exponent(Blend(p.srcExpDark, i, d));
  expC = Exponent(Blend(p.dstExpLight, i, d));
  expD = Exponent(Blend(p.dstExpDark, i, d));
  if (seg < 0) return mapped;
  // Hues this close to a primary snap onto it, so that it lands exactly on its target and can be
  // reported.
  if (d < 0.00111f) {
    d = 0.0f;
    if (p.hold[i] == 8) *statusCandidate = kCCMStatusPrimary + i;
  } else if (d > 0.99889f) {
    d = 1.0f;
    if (p.hold[next] == 8) *statusCandidate = kCCMStatusPrimary + next;
  }
  mapped = p.dstStart[i] + d * p.dstWidth[i];
  if (mapped > 2.0f) mapped -= 2.0f;
  return mapped;
}

// Works in two stages: the source position goes to a common scale with the source cusp at
// kArcMiddle, then to the printer slice with kArcMiddle at the printer cusp. With s = 0.4 and t =
// 0.6, x = 0.4 comes out as 0.6.
float CMS_CCM_GamutMapping_Bmm::ArcMap(float x) const {
  const double a = kArcMiddle;
  const double s = srcCuspAdj, t = dstCuspAdj;
  double e;
  if (s > x)
    e = a * Pow(x / s, expA);
  else
    e = a + (kArcEnd - a) * (1.0 - Pow(1.0 - (s < kArcEnd ? (x - s) / (kArcEnd - s) : 1.0), expB));
  if (e < a) return float(Pow((e - kArcStart) / (a - kArcStart), expC) * t);
  return float((1.0 - Pow(1.0 - (e - a) / (kArcEnd - a), expD)) * (1.0 - t) + t);
}

// Finds where the ray from the focal point (0, F) through (C, L) leaves the source gamut. The ray
// lives in toned lightness and the slice in untoned, so the ray is bent through the inverse tone
// and only the hit is toned. arcLength runs from the white point along the untoned boundary.
CMS_CCM_CI CMS_CCM_GamutMapping_Bmm::FocalCrossing(float C, float L, float* arcLength) {
  const float F = focalLightness;
  const float s = (L - F) / (C == 0.0f ? 0.0001f : C);
  // Distances along C where the ray reaches mapped lightness 0, the two
  // knots and 100; index 4 is the focal point itself.
  float Vv[5], S[5];
  if (std::fabs(s) > kEps) {
    // With F = 50, slope 0.5 and knotY2 = 0.8, the second knot level is reached at C = 60.
    // Negative distances lie behind the focal point.
    Vv[0] = -F / s;
    Vv[1] = (100.0f * knotY1 - F) / s;
    Vv[2] = (100.0f * knotY2 - F) / s;
    Vv[3] = (100.0f - F) / s;
  } else {
    // A level ray meets none of the levels, so one far vertex stands in; with c0 = 50 the line
    // drops just 0.05 over a chroma of 100.
    Vv[0] = 100000.0f;
    Vv[1] = Vv[2] = Vv[3] = -1.0f;
  }
  Vv[4] = 0.0f;
  const float c0 = InverseLightnessTone(F);
  S[0] = 0.0f, S[1] = 100.0f * knotX1, S[2] = 100.0f * knotX2, S[3] = 100.0f, S[4] = c0;

  // The ray in source lightness: a polyline from the focal point through
  // the knot levels in order of distance; equal distances count once.
  int order[5] = {0, 1, 2, 3, 4};
  std::stable_sort(order, order + 5, [&](int x, int y) {
    // Negative distances sort last, so the loop below can stop at the first one.
    const bool nx = Vv[x] < 0.0f, ny = Vv[y] < 0.0f;
    return nx != ny ? ny : Vv[x] < Vv[y];
  });
  CMS_CCM_CI poly[5];
  int m = 0;
  poly[0] = {0.0f, c0};
  float last = 0.0f;
  for (int k = 0; k < 5; ++k) {
    const float v = Vv[order[k]];
    if (v < 0.0f) break;
    if (v <= last) continue;
    poly[++m] = {v, S[order[k]]};
    last = v;
  }
  if (m == 0) {
    poly[1] = {100.0f, c0 + 100.0f * s};
    m = 1;
  }

  const CMS_CCM_HueGamut& sl = srcSlice;
  const int count = sl.pointCount;
  const bool rising = s >= 0.0f;
  CMS_CCM_CI hit = {0.0f, 0.0f};
  int edge = -1;
  // Pieces are tried from the outside in, so a crossing on an outer piece takes precedence over
  // one nearer the axis.
  for (int j = m; j >= 1 && edge < 0; --j) {
    const CMS_CCM_CI in = poly[j - 1], out = poly[j];
    int e = rising ? 0 : count - 2;
    while (e >= 0 && e < count - 1) {
      CMS_CCM_CI x;
      const int k = rising ? sl.CrossForward(&x, in.C, in.I, out.C, out.I, e, count)
                           : sl.CrossBackward(&x, in.C, in.I, out.C, out.I, e, count);
      if (k < 0) break;
      // The slice intersects whole lines, so a hit must also lie within the piece; the outermost
      // piece has no outer limit because the ray goes on.
      if (x.C >= in.C && (j == m || x.C <= out.C)) {
        hit = x;
        edge = k;
        break;
      }
      // A hit outside the piece is passed over and the search resumes at the next edge.
      e = rising ? k + 1 : k - 1;
    }
  }
  if (edge < 0) {
    // No boundary on the ray: the cusp stands in for the crossing.
    float cuspLength, total;
    const int cusp = sl.Cusp(&cuspLength, &total);
    *arcLength = cuspLength;
    if (cusp < 0) return {0.0f, LightnessTone(L)};
    return {sl.points[cusp].C, LightnessTone(sl.points[cusp].I)};
  }
  double length = 0.0;
  for (int k = 0; k < edge; ++k) length += sl.EdgeLength(k);
  length += std::hypot(double(hit.I) - sl.points[edge].I, double(hit.C) - sl.points[edge].C);
  *arcLength = float(length);
  return {hit.C, LightnessTone(hit.I)};
}

int CMS_CCM_GamutMapping_Bmm::MapGrey(float ipt[3]) {
  const float toned = LightnessTone(ipt[0]);
  const float I = toned + RangeShift(toned);
  ipt[0] = I;
  ipt[1] = ipt[2] = 0.0f;
  if (std::fabs(I - dst->Black()[0]) < kEps) return kCCMStatusBlack;
  if (std::fabs(I - dst->White()[0]) < kEps) return kCCMStatusWhite;
  return kCCMStatusGrey;
}

int CMS_CCM_GamutMapping_Bmm::MapChromatic(float ipt[3]) {
  if (!param || !src || !dst) return kCCMStatusOrdinary;
  const CMS_CCM_GmtMapBmmParam& p = *param;
  const float I0 = ipt[0];
  float C = Chroma(ipt[1], ipt[2]);
  const float h = HueOf(ipt[1], ipt[2]);
  // The lightness knots must be set before the grey branch, since MapGrey already tones with them.
  knotX1 = p.lightKnot[0];
  knotX2 = std::max(knotX1, p.lightKnot[1]);
  knotY1 = p.lightKnot[2];
  knotY2 = std::max(knotY1, p.lightKnot[3]);
  if (threshold >= C) return MapGrey(ipt);
  if (srcSlice.BuildSlice(h)) return kCCMStatusOrdinary;

  int candidate;
  const float hm = MapHue(h, &candidate);
  const float cosH = float(std::cos(kPi * hm)), sinH = float(std::sin(kPi * hm));
  srcSlice.ClipPoint(&C, ipt);
  // Of the clipped result just the chroma is kept: lightness returns to the input's, and P and T
  // are rebuilt at the mapped hue.
  ipt[0] = I0;
  ipt[1] = C * cosH;
  ipt[2] = C * sinH;

  const float Cmax = srcSlice.MaxChromaAt(C, I0);
  mappedChroma = ChromaTone(C, Cmax);
  mappedLightness = LightnessTone(I0);

  float cuspLength;
  srcSlice.Cusp(&cuspLength, &srcLength);
  srcCuspPos = srcLength > 0.0f ? cuspLength / srcLength : 0.0f;
  // The bias slides the cusp position toward 0 when positive and toward 1 when negative: position
  // 0.4 becomes 0.2 at bias 0.5 and 0.7 at bias -0.5.
  srcCuspAdj = srcCuspBias >= 0.0f ? (1.0f - srcCuspBias) * srcCuspPos : (srcCuspBias + 1.0f) * srcCuspPos - srcCuspBias;
  const float anchor = LightnessTone(anchorLightness);
  focalLightness = (1.0f - anchorWeight) * mappedLightness + anchorWeight * anchor;
  focalLightness = std::min(std::max(focalLightness, p.focalLow), p.focalHigh);
  float arc;
  srcCrossing = FocalCrossing(mappedChroma, mappedLightness, &arc);
  srcArcPos = srcLength > 0.0f ? arc / srcLength : 0.0f;
  // Position between focal point and boundary, 0 to 1. When the ray runs up or down the grey axis,
  // chroma cannot measure it and lightness does.
  if (srcCrossing.C != 0.0f)
    relChroma = mappedChroma / srcCrossing.C;
  else if (srcCrossing.I - focalLightness != 0.0f)
    relChroma = (mappedLightness - focalLightness) / (srcCrossing.I - focalLightness);
  else
    relChroma = 0.0f;
  relChroma = std::min(std::max(relChroma, 0.0f), 1.0f);

  // On failure the colour keeps its input lightness and clipped chroma, already turned to the
  // mapped hue.
  if (dstSlice.BuildSlice(hm)) return kCCMStatusOrdinary;
  focalShifted = focalLightness + RangeShift(focalLightness);
  dstSlice.Cusp(&cuspLength, &dstLength);
  dstCuspPos = dstLength > 0.0f ? cuspLength / dstLength : 0.0f;
  dstCuspAdj = dstCuspBias >= 0.0f ? (1.0f - dstCuspBias) * dstCuspPos : (dstCuspBias + 1.0f) * dstCuspPos - dstCuspBias;
  dstArcPos = ArcMap(srcArcPos);
  dstPoint = dstSlice.PointAtArcLength(dstLength * dstArcPos);

  // Relative chroma weights the displacement: at 1 the colour follows the boundary crossing onto
  // dstPoint, at 0 it moves just with the focal point.
  float C1 = mappedChroma + relChroma * (dstPoint.C - srcCrossing.C);
  float I1 = mappedLightness + (1.0f - relChroma) * (focalShifted - focalLightness) +
             relChroma * (dstPoint.I - srcCrossing.I);
  const float Ir = mappedLightness + RangeShift(mappedLightness);
  // An exponent of 0 switches this blend off and keeps C1. Otherwise weak colours stay nearer the
  // toned chroma: relative chroma 0.5 with exponent 2 gives the boundary result a weight of 0.25.
  if (chromaBlendExp != 0.0f) {
    const float k = float(Pow(relChroma, chromaBlendExp));
    C1 = (1.0f - k) * mappedChroma + k * C1;
  }
  if (lightBlendExp != 0.0f) {
    const float k = float(Pow(relChroma, lightBlendExp));
    I1 = (1.0f - k) * Ir + k * I1;
  }
  dstSlice.ClipTowardPivot(&C1, &I1);
  ipt[0] = I1;
  ipt[1] = C1 * cosH;
  ipt[2] = C1 * sinH;
  // dstSlice now holds the mapped hue, so Map can apply the grey offset without rebuilding it.
  sliceBuilt = true;
  // A primary is reported only for a colour on the boundary at the cusp of both slices; elsewhere
  // its hue alone is not enough.
  if (std::fabs(srcCuspPos - srcArcPos) <= kEps && std::fabs(dstCuspPos - dstArcPos) <= kEps &&
      relChroma >= 0.9999f)
    return candidate;
  return kCCMStatusOrdinary;
}

int CMS_CCM_GamutMapping_ClippingConstHue::MapChromatic(float ipt[3]) {
  dstSlice.MapIntoSlice(ipt, false);
  return kCCMStatusOrdinary;
}

// Keeps pointers to both black points, so the gamuts must outlive the mapping. A source without
// lightness range gets ratio 1, which leaves a plain shift of black.
bool CMS_CCM_GamutMapping_LLScale::SetUp() {
  if (!src || !dst) return true;
  fromBlack = src->Black();
  toBlack = dst->Black();
  const float from = src->White()[0] - src->Black()[0];
  ratio = from != 0.0f ? (dst->White()[0] - dst->Black()[0]) / from : 1.0f;
  return false;
}

// Bypasses the thresholds, slices and grey offset of the hue mappings; the grey flag is ignored.
int CMS_CCM_GamutMapping_LLScale::Map(float ipt[3], int) { return MapChromatic(ipt); }

int CMS_CCM_GamutMapping_LLScale::MapChromatic(float ipt[3]) {
  // From 0..100 to 10..90 the ratio is 0.8, so 100 becomes 90. P and T stay unchanged.
  if (fromBlack && toBlack) ipt[0] = (ipt[0] - fromBlack[0]) * ratio + toBlack[0];
  return kCCMStatusOrdinary;
}

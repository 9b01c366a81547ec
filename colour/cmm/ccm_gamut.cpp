/*
 * Describes a device's gamut as rings of IPT points stacked from white to black, and cuts it at
 * one hue into an outline of chroma against lightness. After SetSources, a Build method converts
 * the two raw ends, fixes the grey axis, samples the surface with that axis removed and lets
 * FillRings derive hues and segment deltas. BuildSlice then intersects the rings with a plane
 * through the axis, and the crossing, arc-length and clipping methods work on the points it
 * leaves. Those methods therefore depend on the last slice built; MapIntoSlice builds its own
 * first.
 */
#include "colour/cmm/ccm_gamut.h"

#include <cmath>
#include <cstring>

#include "colour/cmm/cms_colour_maths.h"

namespace {

constexpr float kEps = 0.0001f;
constexpr double kPi = 3.14159265358979323846;

// Hues run over 0..2 in half turns, so 0.5 is a quarter turn; MapIntoSlice multiplies by pi to get
// radians.
float Hue(float P, float T) { return CMS_HueAngle(P, T); }
float Chroma(float P, float T) { return float(std::sqrt(double(P) * P + double(T) * T)); }

// Difference of two hues wrapped into (-1, 1].
float RelativeHue(float h, float ref) {
  // fmod is exact and returns its argument when that lies within (-2, 2),
  // as the difference of two hues in 0..2 does: it is called only beyond.
  const float x = h - ref;
  float d = std::fabs(x) < 2.0f ? x : std::fmod(x, 2.0f);
  // Takes the short way round: hue 0.1 against 1.9 differs by -1.8, which becomes 0.2.
  if (d > 1.0f) d -= 2.0f;
  if (d <= -1.0f) d += 2.0f;
  return d;
}

}  // namespace

CMS_CCM_GamutGryDef::CMS_CCM_GamutGryDef() { Resize(6); }

// A count of zero or less leaves the list empty. greyCount is read back from the list so that
// loops over it stay within bounds.
void CMS_CCM_GamutGryDef::Resize(int n) {
  greyItems.assign(n > 0 ? n : 0, CMS_CCM_GamutPoint{});
  greyCount = int(greyItems.size());
}

CMS_CCM_GamutBorderDef::CMS_CCM_GamutBorderDef() {
  for (int r = 0; r < kLevels; ++r) {
    ringSides[r] = ringSizes[r] / 6;
    // One extra element repeats the first point, so code on segment k can read k + 1 without
    // wrapping.
    rings[r].assign(ringSizes[r] + 1, CMS_CCM_GamutPoint{});
    NoteRingOrder(r);
  }
}

// Finds the index of the lowest hue if the hues fall at most once on the way round; otherwise -1
// makes SegmentAtHue scan. Hues 1.8, 0.1, 0.7, 1.2 fall once and give index 1. It must run again
// whenever a ring's hues change, or the search would follow an outdated order.
void CMS_CCM_GamutBorderDef::NoteRingOrder(int r) {
  ringLowest_[r] = -1;
  const std::vector<CMS_CCM_GamutPoint>& ring = rings[r];
  const int n = ringSizes[r];
  if (n < 1 || int(ring.size()) < n + 1) return;
  int descents = 0, lowest = 0;
  for (int k = 0; k < n; ++k) {
    const float a = ring[k].h, b = ring[(k + 1) % n].h;
    if (!(a >= 0.0f && a <= 2.0f)) return;  // also NaN
    if (b < a) ++descents, lowest = (k + 1) % n;
  }
  if (descents <= 1) ringLowest_[r] = lowest;
}

// Along a ring whose hues rise once round, the points before h (relative
// hue below 0) form one arc, so at most one segment leaves that arc: the
// one that ends at the first hue not below h in rising order. A search finds
// it; when that segment does not qualify (no such segment, or it closes the
// ring's wrap) the scan decides as for any other ring.
int CMS_CCM_GamutBorderDef::SegmentAtHue(int r, float h) const {
  const std::vector<CMS_CCM_GamutPoint>& ring = rings[r];
  const int n = ringSizes[r];
  if (n < 1) return 0;
  if (const int low = ringLowest_[r]; low >= 0) {
    int lo = 0, hi = n;  // first rising position whose hue is not below h
    while (lo < hi) {
      const int mid = (lo + hi) / 2;
      const int at = low + mid < n ? low + mid : low + mid - n;
      if (ring[at].h < h)
        lo = mid + 1;
      else
        hi = mid;
    }
    // With hues 1.8, 0.1, 0.7, 1.2, low = 1 and h = 1.0, the search stops at rising position 2
    // (hue 1.2), so k = 1 + 2 - 1 = 2, the segment from 0.7 to 1.2. Position 0 steps back to the
    // segment before the lowest point, which may wrap to n - 1.
    int k = low + lo - 1;  // the segment that ends there
    if (k < 0) k += n;
    if (k >= n) k -= n;
    if (RelativeHue(ring[k].h, h) < 0.0f && RelativeHue(ring[k + 1].h, h) >= 0.0f) return k;
  }
  float here = RelativeHue(ring[0].h, h);
  for (int k = 0; k < n; ++k) {
    const float next = RelativeHue(ring[k + 1].h, h);  // the next step's `here`
    if (here < 0.0f && next >= 0.0f) return k;
    here = next;
  }
  return 0;
}

// Intersects the infinite lines through points 1-2 and 3-4, so the result may lie beyond either
// pair. A line without length or two parallel lines give false and (0, 0).
bool CMS_CCM_IntersectLines(float a1, float b1, float a2, float b2, float a3, float b3, float a4, float b4,
                            float out[2]) {
  // Differences below kEps count as zero, which sends nearly upright or level lines to the
  // branches that take one coordinate directly.
  auto snap = [](double v) { return std::fabs(v) < kEps ? 0.0 : v; };
  const double d1a = snap(double(a2) - a1), d1b = snap(double(b2) - b1);
  const double d2a = snap(double(a4) - a3), d2b = snap(double(b4) - b3);
  out[0] = out[1] = 0.0f;
  if ((d1a == 0.0 && d1b == 0.0) || (d2a == 0.0 && d2b == 0.0)) return false;
  const double den = d1a * d2b - d1b * d2a;
  if (den == 0.0) return false;
  double x, y;
  if (d1a == 0.0) {  // the first line is vertical
    x = a1;
    y = d2b == 0.0 ? b3 : b3 + (x - a3) * d2b / d2a;
  } else if (d2a == 0.0) {
    x = a3;
    y = d1b == 0.0 ? b1 : b1 + (x - a1) * d1b / d1a;
  } else if (d1b == 0.0) {  // the first line is horizontal
    y = b1;
    x = a3 + (y - b3) * d2a / d2b;
  } else if (d2b == 0.0) {
    y = b3;
    x = a1 + (y - b1) * d1a / d1b;
  } else {
    // For (0,0)-(2,2) and (0,2)-(2,0), den is -8 and t is -4 / -8 = 0.5, giving (1, 1).
    const double t = ((double(a3) - a1) * d2b - (double(b3) - b1) * d2a) / den;
    x = a1 + t * d1a;
    y = b1 + t * d1b;
  }
  out[0] = float(x);
  out[1] = float(y);
  return true;
}

// A segment whose two ends have the same hue holds only that hue; one whose
// end hue is lower crosses hue 0.
int CMS_CCM_GamutBorderDef::BoundaryAtHue(float h, float out[3]) const {
  // Written as a negated range test so that NaN is rejected too.
  if (!(h >= 0.0f && h <= 2.0f)) return -1;
  const std::vector<CMS_CCM_GamutPoint>& ring = rings[midRing];
  for (int i = 0; i < ringSizes[midRing]; ++i) {
    const CMS_CCM_GamutPoint& a = ring[i];
    const CMS_CCM_GamutPoint& b = ring[i + 1];
    bool inside;
    if (b.h > a.h)
      inside = a.h <= h && h <= b.h;
    else if (b.h < a.h)
      inside = (a.h <= h && h <= 2.0f) || (0.0f <= h && h <= b.h);
    else
      inside = h == a.h;
    if (!inside) continue;
    float dir[2];
    // The chroma of 20 only gives the ray from the origin a direction.
    CMS_HueChromaToAB(h, 20.0f, &dir[0], &dir[1]);
    float pt[2];
    CMS_CCM_IntersectLines(a.P, a.T, b.P, b.T, 0.0f, 0.0f, dir[0], dir[1], pt);
    const double dist = std::hypot(double(pt[0]) - a.P, double(pt[1]) - a.T);
    // Interpolates lightness by distance in the P/T plane: I = 50, dI = 10, len = 20 and dist = 5
    // give 52.5. len is filled by FillRings for the middle ring, the one used here.
    out[0] = a.len != 0.0f ? float(a.I + a.dI * dist / a.len) : a.I;
    out[1] = pt[0];
    out[2] = pt[1];
    return i;
  }
  return -1;
}

float CMS_CCM_GamutBorderDef::PrimaryHue(int k, int j) const {
  const int at = k * ringSides[midRing] + j;
  // The index equal to the ring size is allowed, as it is the closing copy of the first point.
  if (at < 0 || at > ringSizes[midRing]) return 0.0f;
  return rings[midRing][at].h;
}

CMS_CCM_GamutDef::CMS_CCM_GamutDef() : samples(3 * kSamples, 0.0f) {}

// Needs both raw ends, and must come before samples are converted with neutralise = 1, since those
// subtract the axis set here. Ends at 90 and 10 give a lightnessRange of 0.8.
void CMS_CCM_GamutDef::SetAxis() {
  space->SetGreyAxis(rawWhite, rawBlack, white, black);
  lightnessRange = (rawWhite[0] - rawBlack[0]) / 100.0f;
}

void CMS_CCM_GamutDef::FillRings() {
  auto pole = [](std::vector<CMS_CCM_GamutPoint>& ring, const float ipt[3]) {
    CMS_CCM_GamutPoint p{};
    p.I = ipt[0], p.P = ipt[1], p.T = ipt[2];
    ring.assign(2, p);
  };
  pole(rings[0], white);
  pole(rings[levels - 1], black);
  const float* s = samples.data();
  // Consumes the flat sample array in order, so samples must be written ring by ring from white to
  // black with the counts in ringSizes.
  for (int r = 1; r < levels - 1; ++r) {
    std::vector<CMS_CCM_GamutPoint>& ring = rings[r];
    const int n = ringSizes[r];
    ring.assign(n + 1, CMS_CCM_GamutPoint{});
    for (int k = 0; k < n; ++k, s += 3) {
      ring[k].I = s[0], ring[k].P = s[1], ring[k].T = s[2];
      ring[k].h = Hue(s[1], s[2]);
    }
    // The closing point needs its position now, because the delta of the last segment reads it;
    // the full copy follows below.
    ring[n].I = ring[0].I, ring[n].P = ring[0].P, ring[n].T = ring[0].T;
    for (int k = 0; k < n; ++k) {
      ring[k].dI = ring[k + 1].I - ring[k].I;
      ring[k].dP = ring[k + 1].P - ring[k].P;
      ring[k].dT = ring[k + 1].T - ring[k].T;
    }
    if (r == midRing) {
      for (int k = 0; k <= n; ++k) {
        ring[k].len = Chroma(ring[k].dP, ring[k].dT);
        ring[k].c = Chroma(ring[k].P, ring[k].T);
      }
      ring[n].h = Hue(ring[n].P, ring[n].T);
    }
    // Copies hue, deltas and length as well, after they are final, so that a reader of ring[k + 1]
    // at the last segment sees the first point's hue.
    ring[n] = ring[0];
  }
  // Has to follow the loop above, which changes the hues that the order is judged by.
  for (int r = 0; r < levels && r < kLevels; ++r) NoteRingOrder(r);
}

void CMS_CCM_RGBGamutDef::SetSources(const CMS_CCM_RGBGammaDefParam* rgb, CMS_CCM_GamutMappingColSpace* s) {
  rgbDef = rgb;
  space = s;
}

void CMS_CCM_RGBGamutDef::ToIPT(float r, float g, float b, int neutralise, float ipt[3]) const {
  const float rgb[3] = {r, g, b};
  // The values go straight through the matrix without the tone curve that ToXYZ applies, so they
  // are taken as linear.
  CMS_MulMatF(rgbDef->rgbToXyz, rgb, ipt);
  rgbDef->AdaptCone(ipt, *space);
  space->Forward(ipt, neutralise);
}

int CMS_CCM_RGBGamutDef::Build() {
  if (!rgbDef || !space) return -1;
  // The raw ends are converted without neutralising because the axis they define does not exist
  // yet.
  ToIPT(1, 1, 1, 0, rawWhite);
  ToIPT(0, 0, 0, 0, rawBlack);
  SetAxis();
  for (int i = 0; i < greyCount; ++i) {
    const float v = greyCount > 1 ? float(i) / float(greyCount - 1) : 0.0f;
    float ipt[3];
    ToIPT(v, v, v, 1, ipt);
    greyItems[i] = CMS_CCM_GamutPoint{};
    greyItems[i].I = ipt[0], greyItems[i].P = ipt[1], greyItems[i].T = ipt[2];
  }
  float* out = samples.data();
  auto add = [&](float r, float g, float b) {
    ToIPT(r, g, b, 1, out);
    out += 3;
  };
  // Light rings: the faces of the cube that meet at white, walked red,
  // yellow, green, cyan, blue, magenta at a distance t from white.
  for (int i = 4; i >= 0; --i) {
    // One channel stays at 1, one at t, and the third moves between them, giving 6 * (5 - i)
    // points: 6 at i = 4 and 30 at i = 0. At i = 4 the ring starts (1, 0.8, 0.8), (1, 1, 0.8),
    // (0.8, 1, 0.8).
    const float t = float(i) / 5.0f;
    for (int k = i; k <= 4; ++k) add(1, float(k) / 5.0f, t);
    for (int k = 5; k >= i + 1; --k) add(float(k) / 5.0f, 1, t);
    for (int k = i; k <= 4; ++k) add(t, 1, float(k) / 5.0f);
    for (int k = 5; k >= i + 1; --k) add(t, float(k) / 5.0f, 1);
    for (int k = i; k <= 4; ++k) add(float(k) / 5.0f, t, 1);
    for (int k = 5; k >= i + 1; --k) add(1, t, float(k) / 5.0f);
  }
  // Dark rings: the faces that meet at black, on levels that crowd toward it.
  const float D[6] = {0.0f / 255, 2.0f / 255, 5.0f / 255, 15.0f / 255, 80.0f / 255, 255.0f / 255};
  // Each ring has 6 * n points, from 24 down to 6. With the 90 light ones that makes 150, and each
  // ring starts on the red side like those above.
  for (int n = 4; n >= 1; --n) {
    const float c = D[n];
    for (int j = 0; j < n; ++j) add(c, D[j], 0);
    for (int j = n; j >= 1; --j) add(D[j], c, 0);
    for (int j = 0; j < n; ++j) add(0, c, D[j]);
    for (int j = n; j >= 1; --j) add(0, D[j], c);
    for (int j = 0; j < n; ++j) add(D[j], 0, c);
    for (int j = n; j >= 1; --j) add(c, 0, D[j]);
  }
  FillRings();
  return levels - 1;
}

void CMS_CCM_PrintGamutDef::SetSources(const CMS_CCM_PrintProf* printerModel, const CMS_CCM_ViewAdaptParam* viewing,
                                       CMS_CCM_GamutMappingColSpace* s) {
  printer = printerModel;
  view = viewing;
  space = s;
}

void CMS_CCM_PrintGamutDef::ToIPT(const uint8_t* p, int neutralise, float ipt[3]) const {
  // A sample is three 4-byte floats, hence the stride of 12 bytes per sample in Build.
  for (int i = 0; i < 3; ++i) ipt[i] = CMS_CCM_LoadLEFloat(p + 4 * i);
  printer->ScaleXYZ(ipt, *view);
  view->AdaptCone(ipt, *space);
  space->Forward(ipt, neutralise);
}

int CMS_CCM_PrintGamutDef::Build(const uint8_t* table) {
  if (!table || !printer || !view || !space || greyCount < 2) return -1;
  // Points into the caller's table without copying, so the table must last as long as this pointer
  // is used.
  tableSamples = table + kCCMLUT_GamutSamples;
  // The table lists its greys from white to black, the reverse of the order in which the RGB Build
  // fills greyItems. At least two are needed to supply both ends.
  ToIPT(tableSamples, 0, rawWhite);
  ToIPT(tableSamples + 12 * (greyCount - 1), 0, rawBlack);
  SetAxis();
  for (int i = 0; i < greyCount; ++i) {
    float ipt[3];
    ToIPT(tableSamples + 12 * i, 1, ipt);
    greyItems[i] = CMS_CCM_GamutPoint{};
    greyItems[i].I = ipt[0], greyItems[i].P = ipt[1], greyItems[i].T = ipt[2];
  }
  // Only the 150 ring samples are read: the table may end after them.
  const uint8_t* boundary = tableSamples + 12 * greyCount;
  // The two samples left out are the poles, which FillRings takes from the axis ends.
  for (int k = 0; k < kSamples - 2; ++k) ToIPT(boundary + 12 * k, 1, &samples[3 * k]);
  FillRings();
  return levels - 1;
}

CMS_CCM_HueGamut::CMS_CCM_HueGamut() {
  for (int i = 0; i < kMaxPoints; ++i) levelList[i] = i;
}

// Returns true when no slice could be made and false on success. The failing returns come before
// points, pointCount or plane are changed, so the previous slice then remains in place.
bool CMS_CCM_HueGamut::BuildSlice(float h, const int* list, int n) {
  if (!gamut) return true;
  const float* w = gamut->White();
  const float* b = gamut->Black();
  float mid[3];
  if (gamut->BoundaryAtHue(h, mid) < 0) return true;
  int limit;
  if (list) {
    if (n < 1) return true;
    limit = n < maxPoints - 2 ? n + 2 : maxPoints;
  } else {
    list = levelList;
    n = maxPoints;
    limit = maxPoints;
  }
  if (limit > gamut->levels) limit = gamut->levels;
  if (limit > n) limit = n;  // never read past the list

  // The plane through the grey axis and the boundary point at h.
  if (w[1] == 0.0f && w[2] == 0.0f && b[1] == 0.0f && b[2] == 0.0f) {
    if (mid[1] == b[1]) {
      plane[0] = 0, plane[1] = -1, plane[2] = 0, plane[3] = mid[1];
    } else if (mid[2] != b[2]) {
      // For an axis lying on P = T = 0 the plane depends on P and T alone: s is the slope T / P of
      // the boundary point, and the plane is s * P - T + D = 0. The other two branches cover the
      // cases where P or T does not differ from the axis.
      const float s = (mid[2] - w[2]) / (mid[1] - w[1]);
      plane[0] = 0, plane[1] = s, plane[2] = -1, plane[3] = mid[2] - s * mid[1];
    } else {
      plane[0] = 0, plane[1] = 0, plane[2] = -1, plane[3] = mid[2];
    }
  } else {
    const double u[3] = {double(w[0]) - b[0], double(w[1]) - b[1], double(w[2]) - b[2]};
    const double v[3] = {double(mid[0]) - b[0], double(mid[1]) - b[1], double(mid[2]) - b[2]};
    const double nrm[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    if (nrm[0] == 0.0) return true;
    plane[0] = 1;
    plane[1] = float(nrm[1] / nrm[0]);
    plane[2] = float(nrm[2] / nrm[0]);
    plane[3] = -(b[0] + plane[1] * b[1] + plane[2] * b[2]);
  }
  const float A = plane[0], B = plane[1], C = plane[2], D = plane[3];

  int count = 1;
  points[0] = {w[0], 0.0f, 0.0f, 0.0f};
  // Entry 0 of the list is skipped because the white end has just been stored.
  for (int e = 1; e < limit; ++e) {
    const int r = list[e];
    if (r < 0 || r >= gamut->levels) break;
    if (r == gamut->levels - 1) break;
    const std::vector<CMS_CCM_GamutPoint>& ring = gamut->rings[r];
    const int size = gamut->ringSizes[r];
    // Start at the segment where the hue relative to h turns non-negative.
    const int start = gamut->SegmentAtHue(r, h);
    for (int step = 0; step < size; ++step) {
      const CMS_CCM_GamutPoint& p = ring[(start + step) % size];
      // The change of the plane equation along the segment. If its value at the start is -2 and l
      // is 8, the crossing is at t = 0.25. Near zero the segment runs parallel to the plane and is
      // passed over.
      const float l = A * p.dI + B * p.dP + C * p.dT;
      if (std::fabs(l) < kEps) continue;
      const float t = -(A * p.I + B * p.P + C * p.T + D) / l;
      if (!(t > -kEps && t < 1.0f + kEps)) continue;
      const float cP = p.P + t * p.dP, cT = p.T + t * p.dT;
      // The plane cuts a ring on both sides of the axis; a positive dot product with the boundary
      // point keeps the side at hue h.
      if (!(mid[1] * cP + mid[2] * cT > 0.0f)) continue;
      // Keeps one slot free for the black end.
      if (count >= kMaxPoints - 1) break;
      points[count++] = {p.I + t * p.dI, cP, cT, Chroma(cP, cT)};
      break;
    }
  }
  points[count++] = {b[0], 0.0f, 0.0f, 0.0f};
  pointCount = count;
  // The stored edge lengths belong to the previous outline, so they must be dropped here.
  haveLengths_ = false;
  return false;
}

// The first call after BuildSlice computes the lengths of all edges, and later calls read the
// stored ones. k must be below pointCount - 1; the closing edge from black to white has no entry.
double CMS_CCM_HueGamut::EdgeLength(int k) const {
  if (!haveLengths_) {
    for (int j = 0; j + 1 < pointCount; ++j)
      lengths_[j] = std::hypot(double(points[j + 1].I) - points[j].I, double(points[j + 1].C) - points[j].C);
    haveLengths_ = true;
  }
  return lengths_[k];
}

// Intersects edge k with the infinite line through the two given points; t is limited along the
// edge but not along that line. On -1 *out is untouched.
int CMS_CCM_HueGamut::Cross(CMS_CCM_CI* out, float C0, float I0, float C1, float I1, int k) const {
  const CMS_CCM_CI a = At(k), b = At(k + 1);
  const float den = (b.C - a.C) * (I1 - I0) - (b.I - a.I) * (C1 - C0);
  if (den == 0.0f) return -1;
  float t = ((C0 - a.C) * (I1 - I0) - (I0 - a.I) * (C1 - C0)) / den;
  if (!(t >= 0.0f && t < 1.0f + kEps)) return -1;
  // Snapping t near either end makes a crossing close to a vertex land on it.
  if (t < kEps) t = 0.0f;
  if (t > 1.0f - kEps) t = 1.0f;
  out->C = a.C + t * (b.C - a.C);
  out->I = a.I + t * (b.I - a.I);
  return k;
}

int CMS_CCM_HueGamut::CrossForward(CMS_CCM_CI* out, float C0, float I0, float C1, float I1, int e,
                                   int count) const {
  if (e < 0 || e >= count - 1) return -1;
  for (int k = e; k < count - 1; ++k)
    if (Cross(out, C0, I0, C1, I1, k) >= 0) return k;
  return -1;
}

int CMS_CCM_HueGamut::CrossBackward(CMS_CCM_CI* out, float C0, float I0, float C1, float I1, int e,
                                    int count) const {
  if (e < 0 || e >= count - 1) return -1;
  for (int k = e; k >= 0; --k)
    if (Cross(out, C0, I0, C1, I1, k) >= 0) return k;
  return -1;
}

// Gives the colour's chroma as a fraction of the boundary's at the same lightness, so more than 1
// lies outside. A boundary at P = 6, T = 8 and a colour at 3, 4 give sqrt(25 / 100) = 0.5.
// Lightness at or below black, or above white, gives -1.
float CMS_CCM_HueGamut::RelativeChroma(const float ipt[3]) const {
  const float I = ipt[0];
  if (I <= gamut->Black()[0] || I > gamut->White()[0]) return -1.0f;
  float bP = points[pointCount - 1].P, bT = points[pointCount - 1].T;
  for (int k = 0; k + 1 < pointCount; ++k) {
    const Point& a = points[k];
    const Point& b = points[k + 1];
    if (b.I <= I && I <= a.I) {
      // On a nearly level edge the division would be unstable, so its second point is taken.
      const float t = std::fabs(a.I - b.I) <= kEps ? 1.0f : (a.I - I) / (a.I - b.I);
      bP = a.P + t * (b.P - a.P);
      bT = a.T + t * (b.T - a.T);
      break;
    }
  }
  const float B = bP * bP + bT * bT;
  // The boundary lies on the axis here, so there is nothing to divide by.
  if (std::fabs(B) < 1e-7f) return 1.0f;
  return float(std::sqrt(double(ipt[1] * ipt[1] + ipt[2] * ipt[2]) / B));
}

float CMS_CCM_HueGamut::MaxChromaAt(float C, float I) const {
  float best = -1.0f;
  CMS_CCM_CI x;
  // The outline may cross one lightness several times, so the search resumes after each hit and
  // keeps the largest chroma.
  for (int e = 0; (e = CrossForward(&x, C, I, -1.0f, I, e, pointCount)) >= 0; ++e)
    if (x.C > best && x.C >= 0.0f) best = x.C;
  return best < 0.0f ? 0.0f : best;
}

int CMS_CCM_HueGamut::Cusp(float* cuspLength, float* totalLength) const {
  *cuspLength = *totalLength = 0.0f;
  if (pointCount < 2) return -1;
  int cusp = 0;
  double length = 0.0, atCusp = 0.0;
  for (int k = 1; k < pointCount; ++k) {
    length += EdgeLength(k - 1);
    // Strictly greater, so the first of several equal chromas is the cusp. Lengths are measured
    // along the outline from white.
    if (points[k].C > points[cusp].C) {
      cusp = k;
      atCusp = length;
    }
  }
  *cuspLength = float(atCusp);
  *totalLength = float(length);
  return cusp;
}

CMS_CCM_CI CMS_CCM_HueGamut::PointAtArcLength(float s) const {
  double before = 0.0;
  for (int k = 0; k + 1 < pointCount; ++k) {
    const CMS_CCM_CI a = At(k), b = At(k + 1);
    const double len = EdgeLength(k);
    // The margin of 0.001 lets a length equal to the total, but rounded slightly above it, still
    // fall on the last edge. With edges of 10 and 20, s = 15 lands on the second at f = 0.25.
    if (before + len > double(s) - 0.001) {
      const double f = len > 0.0 ? (double(s) - before) / len : 0.0;
      return {float(a.C + f * (b.C - a.C)), float(a.I + f * (b.I - a.I))};
    }
    before += len;
  }
  return At(pointCount > 0 ? pointCount - 1 : 0);
}

// Returns 0 or 1 when the nearest point is the first or second end, 2 when it lies between them,
// and -1 for an edge without length, leaving the outputs unset. For an edge (0,0)-(10,0) and p =
// (4,3), t is 40 / 100 = 0.4 and *dist2 is 25 - 16 = 9.
int CMS_CCM_HueGamut::NearestOnEdge(CMS_CCM_CI p, CMS_CCM_CI j0, CMS_CCM_CI j1, double* dist2, double* t,
                                    CMS_CCM_CI* near) {
  const double ec = double(j1.C) - j0.C, ei = double(j1.I) - j0.I;
  const double len2 = ec * ec + ei * ei;
  if (len2 == 0.0) return -1;
  const double pc = double(p.C) - j0.C, pi = double(p.I) - j0.I;
  const double dot = pc * ec + pi * ei;
  if (dot <= 0.0) {
    *dist2 = pc * pc + pi * pi;
    *t = 0.0;
    *near = j0;
    return 0;
  }
  if (dot >= len2) {
    const double qc = double(p.C) - j1.C, qi = double(p.I) - j1.I;
    *dist2 = qc * qc + qi * qi;
    *t = 1.0;
    *near = j1;
    return 1;
  }
  *t = dot / len2;
  *dist2 = pc * pc + pi * pi - *t * dot;
  if (*dist2 < 0.0) *dist2 = 0.0;  // cancellation for a point on the edge
  *near = {float(j0.C + *t * ec), float(j0.I + *t * ei)};
  return 2;
}

// The vertical line through the point meets the boundary; an edge counts on
// the half-open span s.C <= p.C < e.C (or the reverse) so that a crossing at
// a vertex counts once.
int CMS_CCM_HueGamut::EdgeSide(CMS_CCM_CI p, CMS_CCM_CI s, CMS_CCM_CI e) {
  // Result codes: 3 is an edge without length, 2 a point on the edge, 0 an edge not above or below
  // the point, and 1 or -1 its side, which depends on the edge's direction.
  if (s.C == e.C && s.I == e.I) return 3;
  if ((p.C == s.C && p.I == s.I) || (p.C == e.C && p.I == e.I)) return 2;
  const bool spans = (s.C <= p.C && p.C < e.C) || (e.C <= p.C && p.C < s.C);
  if (!spans) return 0;
  const double d = double(p.C) - s.C, c = double(p.I) - s.I;
  const double lhs = d * (double(e.I) - s.I), rhs = c * (double(e.C) - s.C);
  return lhs > rhs ? 1 : lhs < rhs ? -1 : 2;
}

// Returns 1 outside, 0 inside or on the outline, and -1 with fewer than three usable edges. The
// outline (0,100), (50,50), (0,0) gives sides 1 and 1 for (10,50), which is inside, and -1 and 1
// for (10,95), which cancel.
int CMS_CCM_HueGamut::IsOutside(float C, float I) const {
  const CMS_CCM_CI p = {C, I};
  int usable = 0;
  unsigned total = 0;
  for (int k = 0; k < pointCount; ++k) {
    const CMS_CCM_CI s = At(k), e = At(k + 1 < pointCount ? k + 1 : 0);
    // A vertical edge through the point (the grey axis for a grey colour).
    if (s.C == C && e.C == C && s.I != e.I && ((s.I <= I && I <= e.I) || (e.I <= I && I <= s.I))) return 0;
    const int side = EdgeSide(p, s, e);
    if (side == 3) continue;
    ++usable;
    if (side == 2) return 0;
    // The sum is kept to one byte: -1 becomes 0xFF, and adding 1 brings it back to 0.
    total = (total + unsigned(side)) & 0xFF;
  }
  if (usable < 3) return -1;
  return total == 0 ? 1 : 0;
}

int CMS_CCM_HueGamut::ClipNearest(float* C, float* I) const {
  const int outside = IsOutside(*C, *I);
  // A colour inside, or an outline too small to judge, is left unchanged and the code from
  // IsOutside is passed on.
  if (outside != 1) return outside;
  const CMS_CCM_CI p = {*C, *I};
  bool found = false;
  double best = 0.0;
  CMS_CCM_CI bestPoint = p;
  for (int k = 0; k < pointCount; ++k) {
    double d2, t;
    CMS_CCM_CI near;
    if (NearestOnEdge(p, At(k), At(k + 1 < pointCount ? k + 1 : 0), &d2, &t, &near) < 0) continue;
    if (!found || d2 < best) {
      found = true;
      best = d2;
      bestPoint = near;
    }
  }
  *C = bestPoint.C;
  *I = bestPoint.I;
  return 1;
}

// Moves the colour along the line to a pivot on the grey axis and returns the factor by which its
// chroma shrank. -2 means a nearly grey colour whose lightness alone was limited; -1 means nothing
// changed.
float CMS_CCM_HueGamut::ClipTowardPivot(float* C, float* I) const {
  const float wI = gamut->White()[0], bI = gamut->Black()[0];
  if (*C < kEps) {
    if (*I < bI) *I = bI;
    if (*I > wI) *I = wI;
    return -2.0f;
  }
  // Without a crossing of the pivot ring the middle of the range serves.
  float L = pivotRing < pointCount - 1 ? points[pivotRing].I : 0.5f * (wI + bI);
  // The pivot stays between 20 and 80 percent of the range: black 10 and white 90 limit it to
  // 26..74.
  const float lo = bI + 0.2f * (wI - bI), hi = bI + 0.8f * (wI - bI);
  if (L < lo) L = lo;
  if (L > hi) L = hi;
  CMS_CCM_CI x;
  // The line is not bounded at the colour, so a crossing at higher chroma can turn up; rejecting
  // it keeps a colour within the gamut from being pushed outward.
  if (CrossForward(&x, *C, *I, 0.0f, L, 0, pointCount) >= 0 && x.C <= *C + kEps) {
    const float ratio = x.C / *C;
    *C = x.C;
    *I = x.I;
    return ratio;
  }
  return -1.0f;
}

void CMS_CCM_HueGamut::MapIntoSlice(float ipt[3], bool towardPivot) {
  float C = Chroma(ipt[1], ipt[2]);
  const float h = C == 0.0f ? 0.0f : Hue(ipt[1], ipt[2]);
  if (BuildSlice(h)) return;
  float I = ipt[0];
  if (towardPivot) {
    const float r = ClipTowardPivot(&C, &I);
    if (r >= 0.0f) {
      // Scaling P and T by the same factor keeps the hue.
      ipt[1] *= r;
      ipt[2] *= r;
    }
    if (r >= 0.0f || r == -2.0f) ipt[0] = I;
    return;
  }
  ClipNearest(&C, &I);
  ipt[0] = I;
  // Rebuilds P and T from the clipped chroma at the original hue; the clip itself works on chroma
  // and lightness alone.
  ipt[1] = float(C * std::cos(kPi * h));
  ipt[2] = float(C * std::sin(kPi * h));
}

// Uses the slice already built and updates *C and the lightness in ipt[0]; P and T stay as they
// were, for the caller to bring into line with *C.
void CMS_CCM_HueGamut::ClipPoint(float* C, float ipt[3]) const { ClipNearest(C, &ipt[0]); }

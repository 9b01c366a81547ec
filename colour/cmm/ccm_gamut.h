#pragma once
// Gamut boundaries in the IPT working space (I 0..100, chroma C = |P, T|, hue
// h in half-turns): the source RGB gamut and the printer gamut, each sampled
// into a grey axis and eleven rings of boundary points from white to black,
// and the hue slice, the polygon in the (C, I) plane where a gamut meets the
// half-plane of one hue, with the geometric queries gamut mapping runs on it.

#include <cstdint>
#include <vector>

#include "colour/cmm/ccm_adaptation.h"
#include "colour/cmm/ccm_printer_model.h"

// One boundary sample; grey items use the same record.
struct CMS_CCM_GamutPoint {
  float I, P, T;
  float dI, dP, dT;  // to the next point of the same ring
  float h;
  float len;  // |dP, dT|, middle ring only
  float c;    // |P, T|, middle ring only
};

// Lab-grid table: XYZ samples of the printer gamut (grey axis from white to
// black, then the boundary rings).
constexpr uint32_t kCCMLUT_GamutSamples = 55852;

class CMS_CCM_GamutGryDef {
 public:
  CMS_CCM_GamutGryDef();
  virtual ~CMS_CCM_GamutGryDef() = default;
  virtual void Resize(int n);

  std::vector<CMS_CCM_GamutPoint> greyItems;
  int greyCount = 0;
};

class CMS_CCM_GamutBorderDef {
 public:
  static constexpr int kLevels = 11;
  static constexpr int kSamples = 152;  // every ring but the two poles

  CMS_CCM_GamutBorderDef();
  virtual ~CMS_CCM_GamutBorderDef() = default;
  virtual const float* White() const { return white; }
  virtual const float* Black() const { return black; }
  // The boundary point of the middle ring at hue h (IPT); answers the index
  // of the ring segment that holds it, or -1.
  virtual int BoundaryAtHue(float h, float out[3]) const;
  // Hue of point k * ringSides + j of the middle ring (k = 0..5: red, yellow,
  // green, cyan, blue, magenta).
  virtual float PrimaryHue(int k, int j) const;
  // The first segment k of ring r whose start lies before hue h and whose
  // end does not (relative hues), or 0 for none: where a hue slice meets the
  // ring.
  int SegmentAtHue(int r, float h) const;

  float white[3] = {0, 0, 0};
  float black[3] = {0, 0, 0};
  int levels = kLevels;
  int ringSizes[kLevels] = {1, 6, 12, 18, 24, 30, 24, 18, 12, 6, 1};
  int midRing = 5;
  int ringSides[kLevels];
  // Each ring closed by a copy of its first point.
  std::vector<CMS_CCM_GamutPoint> rings[kLevels];

 protected:
  // Notes where the hues of ring r start when they rise once round.
  void NoteRingOrder(int r);

 private:
  // Index of the lowest hue of a ring whose hues (all within 0..2) rise once
  // round, else -1: SegmentAtHue then searches instead of scanning.
  int ringLowest_[kLevels];
};

// Intersection of the line through (a1, b1), (a2, b2) with the line through
// (a3, b3), (a4, b4); false and (0, 0) for a degenerate or parallel pair.
bool CMS_CCM_IntersectLines(float a1, float b1, float a2, float b2, float a3, float b3, float a4, float b4,
                            float out[2]);

class CMS_CCM_GamutDef : public CMS_CCM_GamutGryDef, public CMS_CCM_GamutBorderDef {
 public:
  CMS_CCM_GamutDef();

  CMS_CCM_GamutMappingColSpace* space = nullptr;
  float rawWhite[3] = {0, 0, 0};
  float rawBlack[3] = {0, 0, 0};
  float lightnessRange = 0;
  std::vector<float> samples;  // kSamples IPT triples, the first 150 used

 protected:
  // Sets the grey axis of the space from rawWhite and rawBlack.
  void SetAxis();
  // Rings 1 to 9 from the samples, the poles from white and black.
  void FillRings();
};

class CMS_CCM_RGBGamutDef : public CMS_CCM_GamutDef {
 public:
  virtual void SetSources(const CMS_CCM_RGBGammaDefParam* rgb, CMS_CCM_GamutMappingColSpace* mappingSpace);
  // Answers levels - 1, or -1 without its sources.
  virtual int Build();

  const CMS_CCM_RGBGammaDefParam* rgbDef = nullptr;

 private:
  void ToIPT(float r, float g, float b, int neutralise, float ipt[3]) const;
};

class CMS_CCM_PrintGamutDef : public CMS_CCM_GamutDef {
 public:
  virtual void SetSources(const CMS_CCM_PrintProf* printerModel, const CMS_CCM_ViewAdaptParam* viewing,
                          CMS_CCM_GamutMappingColSpace* mappingSpace);
  // From the gamut samples of a Lab-grid table; answers levels - 1, or -1
  // without a table or the sources.
  virtual int Build(const uint8_t* table);

  const uint8_t* tableSamples = nullptr;
  const CMS_CCM_ViewAdaptParam* view = nullptr;
  const CMS_CCM_PrintProf* printer = nullptr;

 private:
  void ToIPT(const uint8_t* xyz, int neutralise, float ipt[3]) const;
};

// A point of a hue slice in the (C, I) plane.
struct CMS_CCM_CI {
  float C, I;
};

// The slice of a gamut at one hue: point 0 the white point, the last the
// black point, the ring crossings between them from light to dark; edge k
// joins points k and k + 1, the closing edge runs up the grey axis.
class CMS_CCM_HueGamut {
 public:
  static constexpr int kMaxPoints = CMS_CCM_GamutBorderDef::kLevels;

  CMS_CCM_HueGamut();
  virtual ~CMS_CCM_HueGamut() = default;

  // True (failure, the previous slice stays) when the gamut has no boundary
  // at h. Without a list every ring is used.
  bool BuildSlice(float h, const int* list = nullptr, int n = 0);
  // Crossing of the line through (C0, I0), (C1, I1) with the edges e, e + 1,
  // ... (backward: e, e - 1, ..., 0); the edge index or -1.
  int CrossForward(CMS_CCM_CI* out, float C0, float I0, float C1, float I1, int e, int count) const;
  int CrossBackward(CMS_CCM_CI* out, float C0, float I0, float C1, float I1, int e, int count) const;
  // Chroma relative to the boundary at the colour's lightness; -1 outside
  // the gamut's lightness range.
  float RelativeChroma(const float ipt[3]) const;
  float MaxChromaAt(float C, float I) const;
  // Index of the point of greatest chroma, the arc length from the white
  // point to it and the total length; -1 for fewer than two points.
  int Cusp(float* cuspLength, float* totalLength) const;
  CMS_CCM_CI PointAtArcLength(float s) const;
  // Length of edge k (0 <= k < pointCount - 1), measured once per slice.
  double EdgeLength(int k) const;
  // 0 nearest at j0, 1 at j1, 2 at the perpendicular foot; -1 for j0 = j1.
  static int NearestOnEdge(CMS_CCM_CI p, CMS_CCM_CI j0, CMS_CCM_CI j1, double* dist2, double* t, CMS_CCM_CI* near);
  // 1 outside, 0 inside or on the boundary, -1 for fewer than three edges.
  int IsOutside(float C, float I) const;
  // Moves an outside point to the nearest boundary point: answers 1, else
  // the IsOutside answer.
  int ClipNearest(float* C, float* I) const;
  // Moves an outside point along the line to the pivot on the grey axis onto
  // the boundary: answers new C / old C, -1 when it stays, -2 for a grey
  // point (I clamped to the gamut's range).
  float ClipTowardPivot(float* C, float* I) const;
  void MapIntoSlice(float ipt[3], bool towardPivot);
  void ClipPoint(float* C, float ipt[3]) const;

  const CMS_CCM_GamutDef* gamut = nullptr;
  int maxPoints = kMaxPoints;
  int levelList[kMaxPoints];
  int pointCount = 0;
  int pivotRing = 5;
  float plane[4] = {0, 0, 0, 0};  // A I + B P + C T + D = 0
  struct Point {
    float I, P, T, C;
  } points[kMaxPoints] = {};

 private:
  CMS_CCM_CI At(int k) const { return {points[k].C, points[k].I}; }
  // +1 / -1 for an edge that spans the point's C on either side, 0 for none
  // or on the edge, 2 on a vertex, 3 for a degenerate edge.
  static int EdgeSide(CMS_CCM_CI p, CMS_CCM_CI s, CMS_CCM_CI e);
  int Cross(CMS_CCM_CI* out, float C0, float I0, float C1, float I1, int k) const;

  mutable double lengths_[kMaxPoints] = {};
  mutable bool haveLengths_ = false;
};

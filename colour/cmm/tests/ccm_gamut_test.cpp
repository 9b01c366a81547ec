// Gamut definitions of the printer colour model over the real colour
// tables: rings and primaries, boundary lookup by hue, hue slices checked
// against an independent triangle mesh of the rings, and the slice queries.

#include "colour/cmm/ccm_gamut.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "colour/cmm/cms_colour_maths.h"
#include "colour/cmm/tests/ccm_test_gamuts.h"

namespace {

using ccmtest::Mesh;
using ccmtest::ModelChain;
using ccmtest::Vec;

// Rows give two points of one line, then two of the other, and expect the crossing of the infinite
// lines, not of the segments: in "first vertical" the crossing (3, 3) lies past the second pair's
// end (1, 1). Parallel lines, or a first line whose points coincide, return false and write (0,
// 0), which the start value 9 makes visible.
TEST(CcmGamutGeometry, IntersectLines) {
  struct Row {
    const char* name;
    float l[8];
    bool ok;
    float x, y;
  } rows[] = {
      {"general", {0, 0, 2, 2, 0, 2, 2, 0}, true, 1, 1},
      {"first vertical", {3, -1, 3, 5, 0, 0, 1, 1}, true, 3, 3},
      {"second vertical", {0, 0, 1, 1, 3, -1, 3, 5}, true, 3, 3},
      {"first horizontal", {-1, 2, 5, 2, 0, 0, 1, 1}, true, 2, 2},
      {"second horizontal", {0, 0, 1, 2, -1, 2, 5, 2}, true, 1, 2},
      {"nearly vertical counts as vertical", {3, 0, 3.00005f, 5, 0, 1, 1, 1}, true, 3, 1},
      {"parallel", {0, 0, 1, 1, 0, 1, 1, 2}, false, 0, 0},
      {"degenerate first", {1, 1, 1, 1, 0, 0, 1, 0}, false, 0, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    float out[2] = {9, 9};
    EXPECT_EQ(CMS_CCM_IntersectLines(r.l[0], r.l[1], r.l[2], r.l[3], r.l[4], r.l[5], r.l[6], r.l[7], out), r.ok);
    EXPECT_NEAR(out[0], r.x, 1e-5);
    EXPECT_NEAR(out[1], r.y, 1e-5);
  }
}

using CcmGamuts = ModelChain;

TEST_F(CcmGamuts, RingsPolesAndPrimaries) {
  for (const CMS_CCM_GamutDef* g : {static_cast<const CMS_CCM_GamutDef*>(&rgbGamut_),
                                    static_cast<const CMS_CCM_GamutDef*>(&printGamut_)}) {
    EXPECT_EQ(g->White()[1], 0.0f);
    EXPECT_EQ(g->White()[2], 0.0f);
    EXPECT_EQ(g->Black()[1], 0.0f);
    EXPECT_EQ(g->Black()[2], 0.0f);
    EXPECT_GT(g->White()[0], g->Black()[0]);
    EXPECT_FLOAT_EQ(g->lightnessRange, (g->rawWhite[0] - g->rawBlack[0]) / 100.0f);
    for (int r = 0; r < g->levels; ++r) {
      // A ring stores one point more than its size, the last repeating the first, so segment k can
      // read points k and k + 1 without wrapping. The size is asserted because the index
      // ringSizes[r] is read next.
      ASSERT_EQ(int(g->rings[r].size()), g->ringSizes[r] + 1);
      const CMS_CCM_GamutPoint& first = g->rings[r][0];
      const CMS_CCM_GamutPoint& last = g->rings[r][g->ringSizes[r]];
      EXPECT_EQ(std::memcmp(&first, &last, sizeof first), 0) << "ring " << r << " is closed";
    }
    // The middle ring walks the hues once, red first.
    float previous = g->PrimaryHue(0, 0);
    float turned = 0;
    for (int k = 1; k <= 30; ++k) {
      const float h = g->rings[5][k].h;
      float step = h - previous;
      // Hues count half turns, so a full round is 2. A step across the seam comes out negative:
      // from 1.95 to 0.05 it is -1.9, and adding 2 gives the true 0.1. A small step backwards
      // becomes one near 2 and fails the 0.5 limit.
      if (step < 0) step += 2;
      EXPECT_GT(step, 0.0f);
      EXPECT_LT(step, 0.5f);
      turned += step;
      previous = h;
    }
    EXPECT_NEAR(turned, 2.0f, 1e-4);
  }
  EXPECT_NEAR(rgbGamut_.White()[0], 100.0f, 1e-3);
  EXPECT_EQ(rgbGamut_.Black()[0], 0.0f);
  // The source primaries and secondaries sit on the middle ring.
  const float cube[6][3] = {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}, {1, 0, 1}};
  // Rebuilds the expected hue without the gamut: cube corner to XYZ, cone adaptation, then
  // spaceA_'s forward transform, in this order since each step works on the previous result in v.
  // The corners run red, yellow, green, cyan, blue, magenta, which is also the index order of
  // PrimaryHue.
  for (int k = 0; k < 6; ++k) {
    float v[3];
    CMS_MulMatF(rgb_.rgbToXyz, cube[k], v);
    rgb_.AdaptCone(v, spaceA_);
    spaceA_.Forward(v, 1);
    EXPECT_NEAR(rgbGamut_.PrimaryHue(k, 0), CMS_HueAngle(v[1], v[2]), 1e-5) << k;
  }
  // The printer's grey items run from white to black.
  EXPECT_FLOAT_EQ(printGamut_.greyItems[0].I, printGamut_.White()[0]);
  EXPECT_FLOAT_EQ(printGamut_.greyItems[5].I, printGamut_.Black()[0]);
}

TEST_F(CcmGamuts, MeshOfTheRingsIsClosed) {
  EXPECT_TRUE(Mesh(rgbGamut_).Closed());
  EXPECT_TRUE(Mesh(printGamut_).Closed());
  // And it holds the grey axis' middle but not a colour far out.
  const Mesh m(printGamut_);
  const double midI = 0.5 * (printGamut_.White()[0] + printGamut_.Black()[0]);
  EXPECT_TRUE(m.Inside({midI, 0.5, 0.3}));
  EXPECT_FALSE(m.Inside({midI, 200, 0}));
}

TEST_F(CcmGamuts, BoundaryAtHue) {
  const CMS_CCM_GamutPoint* ring = rgbGamut_.rings[5].data();
  // A hue exactly at a ring point is found in the first segment that holds
  // it: the one that ends there (the one that starts there for point 0).
  for (int i : {0, 7, 15, 29}) {
    float out[3];
    // The result is the index of the segment's start point. Point 7 lies on both segment 6 and
    // segment 7, and the first match, 6, is expected; point 0 starts segment 0, which is met
    // before the closing segment that ends there.
    EXPECT_EQ(rgbGamut_.BoundaryAtHue(ring[i].h, out), i == 0 ? 0 : i - 1);
    EXPECT_NEAR(out[0], ring[i].I, 1e-3);
    EXPECT_NEAR(out[1], ring[i].P, 1e-3);
    EXPECT_NEAR(out[2], ring[i].T, 1e-3);
  }
  // Between two points: on the segment, at the asked hue.
  for (float h = 0.01f; h < 2.0f; h += 0.0731f) {
    float out[3];
    const int i = rgbGamut_.BoundaryAtHue(h, out);
    ASSERT_GE(i, 0) << h;
    EXPECT_NEAR(CMS_HueAngle(out[1], out[2]), h, 1e-4);
    const Vec p = {out[0], out[1], out[2]};
    EXPECT_LT(Mesh::SegmentDistance(p, {ring[i].I, ring[i].P, ring[i].T},
                                    {ring[i + 1].I, ring[i + 1].P, ring[i + 1].T}),
              1e-3);
  }
  float out[3];
  EXPECT_EQ(rgbGamut_.BoundaryAtHue(-0.1f, out), -1);
  EXPECT_EQ(rgbGamut_.BoundaryAtHue(2.1f, out), -1);
  // NaN compares false with every number, so a test for h < 0 or h > 2 alone would let it through;
  // it has to end as -1 like the hues out of range.
  EXPECT_EQ(rgbGamut_.BoundaryAtHue(std::nanf(""), out), -1);
}

TEST_F(CcmGamuts, SlicesLieOnTheRingMesh) {
  for (const CMS_CCM_GamutDef* g : {static_cast<const CMS_CCM_GamutDef*>(&rgbGamut_),
                                    static_cast<const CMS_CCM_GamutDef*>(&printGamut_)}) {
    const Mesh mesh(*g);
    CMS_CCM_HueGamut slice;
    slice.gamut = g;
    for (float h = 0.0f; h < 2.0f; h += 0.0625f) {
      SCOPED_TRACE(h);
      ASSERT_FALSE(slice.BuildSlice(h));
      ASSERT_EQ(slice.pointCount, 11);
      EXPECT_EQ(slice.points[0].I, g->White()[0]);
      EXPECT_EQ(slice.points[10].I, g->Black()[0]);
      for (int k = 1; k < 10; ++k) {
        const auto& p = slice.points[k];
        EXPECT_NEAR(CMS_HueAngle(p.P, p.T), h == 0 ? 0.0f : h, 2e-3) << k;
        EXPECT_FLOAT_EQ(p.C, std::hypot(p.P, p.T));
        EXPECT_LT(mesh.Distance({p.I, p.P, p.T}), 1e-3) << k;
      }
    }
  }
}

TEST_F(CcmGamuts, SliceQueries) {
  CMS_CCM_HueGamut slice;
  slice.gamut = &printGamut_;
  const Mesh mesh(printGamut_);
  for (float h : {0.1f, 0.45f, 0.9f, 1.3f, 1.75f}) {
    SCOPED_TRACE(h);
    ASSERT_FALSE(slice.BuildSlice(h));
    const float wI = printGamut_.White()[0], bI = printGamut_.Black()[0];
    // Relative chroma: 0 on the grey axis, 1 on the boundary.
    const float grey[3] = {0.5f * (wI + bI), 0, 0};
    EXPECT_EQ(slice.RelativeChroma(grey), 0.0f);
    for (int k = 1; k < slice.pointCount - 1; ++k) {
      const float on[3] = {slice.points[k].I, slice.points[k].P, slice.points[k].T};
      if (on[0] > bI && on[0] <= wI) { EXPECT_NEAR(slice.RelativeChroma(on), 1.0f, 1e-4) << k; }
    }
    const float above[3] = {wI + 1, 0, 0};
    EXPECT_EQ(slice.RelativeChroma(above), -1.0f);

    float cuspLength, total;
    // Returns the index of the point with the largest chroma, with the arc length from white to it
    // and that of the whole outline down to black. Index 0 would be the white point itself.
    const int cusp = slice.Cusp(&cuspLength, &total);
    ASSERT_GT(cusp, 0);
    for (int k = 0; k < slice.pointCount; ++k) EXPECT_LE(slice.points[k].C, slice.points[cusp].C);
    const CMS_CCM_CI atCusp = slice.PointAtArcLength(cuspLength);
    EXPECT_NEAR(atCusp.C, slice.points[cusp].C, 1e-3);
    EXPECT_NEAR(atCusp.I, slice.points[cusp].I, 1e-3);
    const CMS_CCM_CI beyond = slice.PointAtArcLength(total + 5);
    EXPECT_EQ(beyond.I, bI);
    EXPECT_NEAR(slice.MaxChromaAt(0, slice.points[cusp].I), slice.points[cusp].C, 1e-3);

    // Inside and outside against the mesh; clipped points land on the
    // boundary, inside points stay where they are.
    const double c = std::cos(M_PI * h), s = std::sin(M_PI * h);
    for (float I = bI + 1; I < wI; I += 7.3f)
      for (float C = 0.5f; C < 120; C *= 1.6f) {
        const bool inside = mesh.Inside({I, C * c, C * s});
        const double dist = mesh.Distance({I, C * c, C * s});
        const int outside = slice.IsOutside(C, I);
        // Slice edges are straight lines between rings while the mesh is cut into triangles, so
        // the two outlines can differ a little. Points within 1.5 of the surface are therefore not
        // used to compare inside with outside.
        if (dist > 1.5) { EXPECT_EQ(outside, inside ? 0 : 1) << C << " " << I; }
        float nc = C, ni = I;
        const int clipped = slice.ClipNearest(&nc, &ni);
        EXPECT_EQ(clipped, outside);
        // A clipped point lies on the boundary (to float precision).
        auto onBoundary = [&](float bc, float bi) {
          // A boundary point is one that a second clipping leaves in place. The distance moved is
          // tested and not the return value, since rounding can put a clipped point a hair
          // outside.
          float again = bc, againI = bi;
          slice.ClipNearest(&again, &againI);
          return std::hypot(again - bc, againI - bi) < 1e-3 && mesh.Distance({bi, bc * c, bc * s}) < 1.0;
        };
        if (clipped == 1) {
          EXPECT_TRUE(onBoundary(nc, ni)) << C << " " << I;
          EXPECT_LT(nc, C);
        } else {
          EXPECT_EQ(nc, C);
          EXPECT_EQ(ni, I);
        }
        float pc = C, pi = I;
        // The ratio is the factor applied to chroma on the way to a pivot on the grey axis: with C
        // = 80 and a ratio of 0.75 the point ends at 60. An inside point yields -1 and keeps its
        // chroma. A grey above white has no chroma to scale and yields -2.
        const float ratio = slice.ClipTowardPivot(&pc, &pi);
        if (outside == 0) {
          EXPECT_EQ(ratio, -1.0f);
          EXPECT_EQ(pc, C);
        } else {
          ASSERT_GE(ratio, 0.0f);
          EXPECT_NEAR(pc, C * ratio, 1e-3);
          EXPECT_TRUE(onBoundary(pc, pi)) << C << " " << I;
        }
      }
    float gc = 0, gi = wI + 3;
    EXPECT_EQ(slice.ClipTowardPivot(&gc, &gi), -2.0f);
    EXPECT_EQ(gi, wI);
  }
}

// A slice rebuilt at another hue measures the new slice, not the old one.
TEST_F(CcmGamuts, RebuiltSliceMeasuresItsOwnEdges) {
  for (const CMS_CCM_GamutDef* g : {static_cast<const CMS_CCM_GamutDef*>(&rgbGamut_),
                                    static_cast<const CMS_CCM_GamutDef*>(&printGamut_)}) {
    CMS_CCM_HueGamut reused;
    reused.gamut = g;
    float last = 0.0f;
    for (float h : {0.1f, 0.45f, 0.9f, 1.3f, 1.75f}) {
      SCOPED_TRACE(h);
      CMS_CCM_HueGamut fresh;
      fresh.gamut = g;
      ASSERT_FALSE(reused.BuildSlice(h));
      ASSERT_FALSE(fresh.BuildSlice(h));
      float cusp[2], total[2];
      EXPECT_EQ(reused.Cusp(&cusp[0], &total[0]), fresh.Cusp(&cusp[1], &total[1]));
      EXPECT_EQ(cusp[0], cusp[1]);
      EXPECT_EQ(total[0], total[1]);
      // The hues used here have outlines of different length, so an unchanged total means stale
      // measures; the first pass compares with 0 and so proves a non-empty outline.
      EXPECT_NE(total[0], last);
      last = total[0];
      for (float s : {0.25f, 0.5f, 0.75f}) {
        const CMS_CCM_CI a = reused.PointAtArcLength(s * total[0]), b = fresh.PointAtArcLength(s * total[1]);
        EXPECT_EQ(a.C, b.C);
        EXPECT_EQ(a.I, b.I);
      }
      // A failed build keeps the slice and its measures.
      EXPECT_TRUE(reused.BuildSlice(3.0f));
      float again, againTotal;
      // Hue 3 is outside 0..2, so the build was refused; the lengths of the last good hue must
      // still be the ones returned.
      reused.Cusp(&again, &againTotal);
      EXPECT_EQ(againTotal, total[0]);
    }
  }
}

// Where a slice meets a ring: the first segment whose start lies before the
// hue and whose end does not (relative hues in (-1, 1]), 0 for none. Rings
// whose hues rise once round are searched, others scanned; both must agree
// with the definition.
class RingHues : public CMS_CCM_GamutBorderDef {
 public:
  // Makes ring r from hues alone, with the other coordinates zero. The list must not be empty,
  // since the modulo that repeats the first hue as closing point would divide by zero.
  void Set(int r, const std::vector<float>& hues) {
    ringSizes[r] = int(hues.size());
    rings[r].assign(hues.size() + 1, CMS_CCM_GamutPoint{});
    for (size_t k = 0; k <= hues.size(); ++k) rings[r][k].h = hues[k % hues.size()];
    // Has to come last: it judges the order of the hues just stored, on which SegmentAtHue decides
    // between searching and scanning.
    NoteRingOrder(r);
  }
};

// Hue h lies within the half turn before ref (exactly half a turn counts as
// after).
bool Before(float h, float ref) {
  // std::remainder folds the difference into [-1, 1]: 1.9 against 0.1 gives -0.2 and is before,
  // 0.1 against 1.9 gives 0.2 and is not. The second bound drops exactly -1, the half turn.
  const float r = std::remainder(h - ref, 2.0f);
  return r < 0.0f && r > -1.0f;
}

TEST(CcmGamutGeometry, SegmentAtHueAgreesWithTheScan) {
  const struct {
    const char* name;
    std::vector<float> hues;
  } rings[] = {
      {"rising from 0", {0.0f, 0.3f, 0.7f, 1.0f, 1.4f, 1.9f}},
      {"rising, wrapped", {1.2f, 1.5f, 1.99f, 0.01f, 0.4f, 0.8f, 1.0f}},
      {"ends on 2 and 0", {0.0f, 0.5f, 1.0f, 1.5f, 2.0f}},
      {"plateaus", {0.2f, 0.2f, 0.2f, 0.9f, 0.9f, 1.6f, 1.6f}},
      {"one hue", {0.6f, 0.6f, 0.6f}},
      {"single point", {1.1f}},
      {"two descents", {0.2f, 0.8f, 0.5f, 1.2f, 1.7f, 0.1f}},
      {"a grey point", {0.2f, -1.0f, 0.9f, 1.5f}},
      {"narrow", {0.95f, 1.0f, 1.05f}},
  };
  for (const auto& ring : rings) {
    SCOPED_TRACE(ring.name);
    RingHues def;
    def.Set(3, ring.hues);
    std::vector<float> queries = {0.0f, 1.0f, 2.0f, std::nextafter(2.0f, 0.0f), std::nextafter(0.0f, 1.0f)};
    for (float v : ring.hues) {
      for (float q : {v, v + 1.0f, v - 1.0f, std::nextafter(v, 3.0f), std::nextafter(v, -3.0f)})
        if (q >= 0.0f && q <= 2.0f) queries.push_back(q);
    }
    for (int i = 0; i <= 512; ++i) queries.push_back(float(i) / 256.0f);
    const int n = int(ring.hues.size());
    for (float h : queries) {
      // Stays 0 when no segment matches, as in the ring with one hue. For hue 0.5 in "rising from
      // 0", 0.3 lies before it and 0.7 does not, so the answer is 1.
      int expected = 0;
      for (int k = 0; k < n; ++k)
        if (Before(ring.hues[size_t(k)], h) && !Before(ring.hues[size_t((k + 1) % n)], h)) {
          expected = k;
          break;
        }
      EXPECT_EQ(def.SegmentAtHue(3, h), expected) << "h " << h;
    }
  }
}

TEST_F(CcmGamuts, NearestOnEdge) {
  double d2, t;
  CMS_CCM_CI near;
  // The return code tells where the nearest point lies: -1 for an edge of zero length, 0 for the
  // first end, 1 for the second, 2 for the interior. d2 is the squared distance, so (3, 1) to (2,
  // 0) gives 2.
  EXPECT_EQ(CMS_CCM_HueGamut::NearestOnEdge({1, 1}, {0, 0}, {0, 0}, &d2, &t, &near), -1);
  EXPECT_EQ(CMS_CCM_HueGamut::NearestOnEdge({-1, 0}, {0, 0}, {2, 0}, &d2, &t, &near), 0);
  EXPECT_EQ(d2, 1.0);
  EXPECT_EQ(CMS_CCM_HueGamut::NearestOnEdge({3, 1}, {0, 0}, {2, 0}, &d2, &t, &near), 1);
  EXPECT_EQ(d2, 2.0);
  EXPECT_EQ(CMS_CCM_HueGamut::NearestOnEdge({1.5f, 2}, {0, 0}, {2, 0}, &d2, &t, &near), 2);
  EXPECT_DOUBLE_EQ(d2, 4.0);
  EXPECT_DOUBLE_EQ(t, 0.75);
  EXPECT_EQ(near.C, 1.5f);
  EXPECT_EQ(near.I, 0.0f);
}

TEST_F(CcmGamuts, MapIntoSliceAndMissingSources) {
  CMS_CCM_HueGamut slice;
  slice.gamut = &printGamut_;
  const Mesh mesh(printGamut_);
  const float far[3] = {50, 80, 60};
  for (bool pivot : {false, true}) {
    float v[3] = {far[0], far[1], far[2]};
    // No BuildSlice call comes first: the mapping takes the hue from v and has to build the slice
    // itself. For (50, 80, 60) the chroma is 100 and the hue about 0.205.
    slice.MapIntoSlice(v, pivot);
    EXPECT_NEAR(CMS_HueAngle(v[1], v[2]), CMS_HueAngle(far[1], far[2]), 1e-4);
    EXPECT_LT(mesh.Distance({v[0], v[1], v[2]}), 1.0);
  }
  float grey[3] = {printGamut_.White()[0] + 4, 0, 0};
  slice.MapIntoSlice(grey, true);
  EXPECT_EQ(grey[0], printGamut_.White()[0]);

  CMS_CCM_PrintGamutDef bare;
  EXPECT_EQ(bare.Build(grid_), -1);
  bare.SetSources(printer_, &view_, &spaceB_);
  EXPECT_EQ(bare.Build(nullptr), -1);
  CMS_CCM_RGBGamutDef none;
  EXPECT_EQ(none.Build(), -1);
  CMS_CCM_HueGamut empty;
  EXPECT_TRUE(empty.BuildSlice(0.5f));
}

}  // namespace

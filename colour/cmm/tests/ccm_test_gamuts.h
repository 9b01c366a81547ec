/*
 * Gives each test a freshly wired pair of gamuts and a way to check points against them without
 * the gamut code's own answers. SetUp runs in dependency order: tables, cone matrices, source and
 * viewing white, printer model, mapping spaces, and last the two Build calls that draw on them.
 * The cone matrices and the module path live outside the fixture, so TearDown resets both. Mesh
 * copies a gamut's ring points; Inside gives a meaningful answer only for a mesh that Closed
 * accepts, and Distance adds how far a point lies from the surface, without a sign.
 */
#pragma once
// The colour path of the printer colour model wired by hand for the tests:
// Bradford cones from the colour table module's constants, an sRGB-like
// source definition, the two mapping spaces, the viewing white, the CMY
// printer model and both gamuts built from the module's real tables; and an
// independent triangle mesh of a gamut's rings for inside tests.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "colour/cmm/ccm_adaptation.h"
#include "colour/cmm/ccm_gamut.h"
#include "colour/cmm/ccm_printer_model.h"
#include "colour/cmm/cms_module_state.h"
#include "colour/cmm/cms_tables_module.h"

namespace ccmtest {

inline CMS_CCM_CCMParam SrgbHolder() {
  CMS_CCM_CCMParam h;
  CMS_CCMAdjustRecord& r = h.record;
  r.mark = kCMS_CCMRecordMark;
  const float gg[6] = {2.2f, 1.0f, 2.2f, 1.0f, 2.2f, 1.0f};
  std::memcpy(r.gammaGain, gg, sizeof gg);
  // Four x, y pairs: the sRGB red, green and blue primaries, then the D65 white.
  const float xy[8] = {0.64f, 0.33f, 0.30f, 0.60f, 0.15f, 0.06f, 0.3127f, 0.3290f};
  std::memcpy(r.chromaticity, xy, sizeof xy);
  // The viewing white is D50, unlike the D65 source white, so the chain has a real adaptation to
  // do.
  r.viewWhite[0] = 0.3457f;
  r.viewWhite[1] = 0.3585f;
  return h;
}

class ModelChain : public testing::Test {
 protected:
  void SetUp() override {
    std::strcpy(CMS_TablesDllPath, "ZEHSCMDT.DLL");
    tables_ = std::make_unique<CMS_TablesModule>();
    ASSERT_TRUE(tables_->Loaded());
    inst_ = tables_->GetInstance();
    ASSERT_NE(inst_, nullptr);
    grid_ = tables_->LabGrid(inst_, 0, 0, 1, 1, 3, 0);
    other_ = tables_->OtherTable(inst_);
    ASSERT_TRUE(grid_ && other_);
    float fwd[9], inv[9];
    for (int i = 0; i < 9; ++i) {
      // Nine floats take 36 bytes, so the inverse matrix at 55700 directly follows the forward one
      // at 55664.
      fwd[i] = CMS_CCM_LoadLEFloat(other_ + 55664 + 4 * i);
      inv[i] = CMS_CCM_LoadLEFloat(other_ + 55700 + 4 * i);
    }
    // Installed before any set-up or build below, so that they all run with the same cones.
    CMS_CCM_SetConeMatrices(fwd, inv);
    holder_ = SrgbHolder();
    rgb_.SetUp(holder_);
    view_.SetWhiteXY(holder_.record.viewWhite[0], holder_.record.viewWhite[1]);
    printer_ = &printers_.cmy;
    ASSERT_FALSE(printer_->SetUp(grid_, other_));
    // Both spaces get the same white, which keeps the I, P, T coordinates of the two gamuts
    // comparable.
    spaceA_.SetWhiteXY(0.3127f, 0.3290f);
    spaceB_.SetWhiteXY(0.3127f, 0.3290f);
    rgbGamut_.SetSources(&rgb_, &spaceA_);
    printGamut_.SetSources(printer_, &view_, &spaceB_);
    ASSERT_EQ(rgbGamut_.Build(), 10);
    ASSERT_EQ(printGamut_.Build(grid_), 10);
  }
  void TearDown() override {
    // Identity matrices keep this fixture's cones from leaking into later tests.
    const float id[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    CMS_CCM_SetConeMatrices(id, id);
    if (tables_) tables_->DeleteInstance(inst_);
    tables_.reset();
    CMS_TablesDllPath[0] = 0;
  }

  std::unique_ptr<CMS_TablesModule> tables_;
  CMS_TableManager* inst_ = nullptr;
  const uint8_t* grid_ = nullptr;
  const uint8_t* other_ = nullptr;
  CMS_CCM_CCMParam holder_;
  CMS_CCM_RGBGammaDefParam rgb_;
  CMS_CCM_ViewAdaptParam view_;
  CMS_CCM_PrintProfMg printers_{true};
  // Points into printers_, which owns the model.
  CMS_CCM_PrintProf* printer_ = nullptr;
  CMS_CCM_GamutMappingColSpace spaceA_, spaceB_;
  // The gamuts are handed the addresses of members declared above them; as members are destroyed
  // in reverse order, the gamuts go first.
  CMS_CCM_RGBGamutDef rgbGamut_;
  CMS_CCM_PrintGamutDef printGamut_;
};

using Vec = std::array<double, 3>;

inline Vec Sub(const Vec& a, const Vec& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
inline double Dot(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline Vec CrossV(const Vec& a, const Vec& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// The gamut surface as triangles between neighbouring rings (I, P, T),
// stitched by the rings' own walk so that each ring's start meets the next.
struct Mesh {
  std::vector<Vec> v;
  std::vector<std::array<int, 3>> tri;

  // Points are numbered ring by ring and never merged, so two points with equal coordinates remain
  // separate vertices. Every ring needs at least one point, as indices are taken modulo the ring
  // size.
  explicit Mesh(const CMS_CCM_GamutDef& g) {
    std::vector<std::vector<int>> ids(g.levels);
    for (int r = 0; r < g.levels; ++r)
      for (int k = 0; k < g.ringSizes[r]; ++k) {
        const CMS_CCM_GamutPoint& p = g.rings[r][k];
        ids[r].push_back(int(v.size()));
        v.push_back({p.I, p.P, p.T});
      }
    for (int r = 0; r + 1 < g.levels; ++r) {
      const std::vector<int>& a = ids[r];
      const std::vector<int>& b = ids[r + 1];
      const int n = int(a.size()), m = int(b.size());
      int i = 0, j = 0;
      // Each step uses up one point of one ring, and the modulo closes the loop. Rings of 4 and 8
      // points give 12 triangles; a pole beside a ring of 4 gives a fan of 4.
      while (i < n || j < m) {
        // Advance on the ring whose next point comes first along the walk.
        const bool stepA = j == m || (i < n && double(i + 1) / n <= double(j + 1) / m);
        if (stepA) {
          if (n > 1) tri.push_back({a[i % n], a[(i + 1) % n], b[j % m]});  // a pole has no edges
          ++i;
        } else {
          if (m > 1) tri.push_back({a[i % n], b[(j + 1) % m], b[j % m]});
          ++j;
        }
      }
    }
  }

  // Every undirected edge in exactly two triangles.
  bool Closed() const {
    std::map<std::pair<int, int>, int> count;
    for (const auto& t : tri)
      for (int e = 0; e < 3; ++e) {
        int a = t[e], b = t[(e + 1) % 3];
        if (a == b) return false;
        // Ordering the ends makes both directions of an edge count under one key.
        if (a > b) std::swap(a, b);
        ++count[{a, b}];
      }
    for (const auto& [edge, n] : count)
      if (n != 2) return false;
    return true;
  }

  // Parity of crossings along a fixed odd direction.
  bool Inside(const Vec& p) const {
    // The skewed direction makes it unlikely that the ray meets an edge, where both neighbouring
    // triangles would count. Its length does not matter, since only the sign of the ray parameter
    // is used.
    const Vec dir = {0.1234567, 0.7654321, 0.3456789};
    int crossings = 0;
    for (const auto& t : tri) {
      const Vec& a = v[t[0]];
      const Vec e1 = Sub(v[t[1]], a), e2 = Sub(v[t[2]], a);
      const Vec h = CrossV(dir, e2);
      const double det = Dot(e1, h);
      if (std::fabs(det) < 1e-12) continue;
      const Vec s = Sub(p, a);
      const double u = Dot(s, h) / det;
      if (u < 0 || u > 1) continue;
      const Vec q = CrossV(s, e1);
      const double w = Dot(dir, q) / det;
      if (w < 0 || u + w > 1) continue;
      // Only crossings ahead of the point count; those behind it would spoil the parity.
      if (Dot(e2, q) / det > 0) ++crossings;
    }
    return crossings % 2 == 1;
  }

  double Distance(const Vec& p) const {
    double best = 1e30;
    for (const auto& t : tri) best = std::min(best, TriangleDistance(p, v[t[0]], v[t[1]], v[t[2]]));
    return best;
  }

  static double SegmentDistance(const Vec& p, const Vec& a, const Vec& b) {
    const Vec ab = Sub(b, a);
    const double l2 = Dot(ab, ab);
    // A segment of zero length falls back to the distance to a. The clamp then keeps the nearest
    // point between the ends: a position of 1.5 becomes 1, which is b.
    double t = l2 > 0 ? Dot(Sub(p, a), ab) / l2 : 0;
    t = std::max(0.0, std::min(1.0, t));
    const Vec q = {a[0] + t * ab[0], a[1] + t * ab[1], a[2] + t * ab[2]};
    const Vec d = Sub(p, q);
    return std::sqrt(Dot(d, d));
  }

  static double TriangleDistance(const Vec& p, const Vec& a, const Vec& b, const Vec& c) {
    const Vec n = CrossV(Sub(b, a), Sub(c, a));
    const double nn = Dot(n, n);
    if (nn > 0) {
      // The normal is not unit length, so d is a multiple of n and the distance is |d| times its
      // length. With a = (0,0,0), b = (2,0,0), c = (0,2,0) and p = (0.5,0.5,3), n is (0,0,4), d is
      // 12/16 = 0.75 and the distance 3.
      const double d = Dot(Sub(p, a), n) / nn;
      const Vec q = {p[0] - d * n[0], p[1] - d * n[1], p[2] - d * n[2]};
      const Vec c0 = CrossV(Sub(b, a), Sub(q, a)), c1 = CrossV(Sub(c, b), Sub(q, b)), c2 = CrossV(Sub(a, c), Sub(q, c));
      if (Dot(c0, n) >= 0 && Dot(c1, n) >= 0 && Dot(c2, n) >= 0) return std::fabs(d) * std::sqrt(nn);
    }
    // Reached when the foot of the perpendicular is outside the triangle or the triangle has no
    // area; the nearest point is then on an edge.
    return std::min({SegmentDistance(p, a, b), SegmentDistance(p, b, c), SegmentDistance(p, c, a)});
  }
};

}  // namespace ccmtest

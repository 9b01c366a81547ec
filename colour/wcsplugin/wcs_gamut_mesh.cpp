// The vertices are ordered in rings around the grey axis: white, the rings
// of the three faces that meet at white (smallest channel 0.8 down to 0),
// the rings of the faces that meet at black (largest channel 0.8 down to
// 0.2), black. Each ring starts on its red side and runs through yellow,
// green, cyan, blue and magenta. The squares of the grid split into two
// triangles each, and every triangle pairs an edge of one ring with a point
// of the neighbouring ring; they are listed first with the edges' previous
// rings (white side), then with their following rings.

#include "colour/wcsplugin/wcs_gamut_mesh.h"

namespace zewcs {
namespace {

constexpr int kRings = 11;  // white, 9 rings, black
constexpr int kSteps = 5;   // grid steps per channel

struct Point {
  int c[3];
};

struct RingLayout {
  Point points[kMeshVertexCount];
  int first[kRings + 1];  // index of each ring's first point; first[kRings] = end
};

constexpr int RingOf(const Point& p) {
  int lo = p.c[0], hi = p.c[0];
  for (int i = 1; i < 3; ++i) {
    lo = p.c[i] < lo ? p.c[i] : lo;
    hi = p.c[i] > hi ? p.c[i] : hi;
  }
  return hi == kSteps ? kSteps - lo : 2 * kSteps - hi;
}

constexpr RingLayout LayOutRings() {
  RingLayout layout{};
  int n = 0;
  for (int ring = 0; ring < kRings; ++ring) {
    layout.first[ring] = n;
    int k = ring <= kSteps ? ring : 2 * kSteps - ring;  // steps per hexagon side
    int lo = ring <= kSteps ? kSteps - k : 0;
    int hi = ring <= kSteps ? kSteps : k;
    if (k == 0) {
      layout.points[n++] = Point{{lo, lo, lo}};
      continue;
    }
    // Red side, then each side of the hexagon moves one channel.
    Point p{{hi, lo, lo}};
    constexpr int kMove[6][2] = {{1, +1}, {0, -1}, {2, +1}, {1, -1}, {0, +1}, {2, -1}};
    for (const auto& move : kMove) {
      for (int s = 0; s < k; ++s) {
        layout.points[n++] = p;
        p.c[move[0]] += move[1];
      }
    }
  }
  layout.first[kRings] = n;
  return layout;
}

constexpr RingLayout kLayout = LayOutRings();
static_assert(kLayout.first[kRings] == static_cast<int>(kMeshVertexCount));

constexpr int IndexOf(const Point& p) {
  for (int i = 0; i < static_cast<int>(kMeshVertexCount); ++i) {
    const Point& q = kLayout.points[i];
    if (q.c[0] == p.c[0] && q.c[1] == p.c[1] && q.c[2] == p.c[2]) return i;
  }
  throw "point not on the boundary";
}

constexpr int NextInRing(int index) {
  int ring = RingOf(kLayout.points[index]);
  return index + 1 == kLayout.first[ring + 1] ? kLayout.first[ring] : index + 1;
}

// A triangle of the mesh: edge (p, p') of one ring, q on a neighbouring one.
struct RingTriangle {
  int p, p_next, q;
  bool valid;
};

constexpr RingTriangle Classify(int a, int b, int c) {
  const int v[3] = {a, b, c};
  for (int odd = 0; odd < 3; ++odd) {
    int x = v[(odd + 1) % 3], y = v[(odd + 2) % 3], q = v[odd];
    int rx = RingOf(kLayout.points[x]), ry = RingOf(kLayout.points[y]), rq = RingOf(kLayout.points[q]);
    if (rx != ry || (rq != rx - 1 && rq != rx + 1)) continue;
    if (NextInRing(x) == y) return {x, y, q, true};
    if (NextInRing(y) == x) return {y, x, q, true};
  }
  return {0, 0, 0, false};
}

constexpr GamutMesh BuildMesh() {
  GamutMesh mesh{};
  for (UINT i = 0; i < kMeshVertexCount; ++i)
    for (int c = 0; c < 3; ++c) mesh.vertices[3 * i + c] = static_cast<float>(kLayout.points[i].c[c]) / 5.0f;

  // Every square of every face, split along the diagonal that leaves both
  // halves a ring edge and a neighbour; where both would, the one through
  // the square's low corner.
  RingTriangle found[kMeshTriangleCount]{};
  int count = 0;
  for (int axis = 0; axis < 3; ++axis) {
    for (int side : {0, kSteps}) {
      const int u_axis = (axis + 1) % 3, v_axis = (axis + 2) % 3;
      for (int u = 0; u < kSteps; ++u)
        for (int v = 0; v < kSteps; ++v) {
          int corner[2][2];
          for (int du = 0; du < 2; ++du)
            for (int dv = 0; dv < 2; ++dv) {
              Point p{};
              p.c[axis] = side, p.c[u_axis] = u + du, p.c[v_axis] = v + dv;
              corner[du][dv] = IndexOf(p);
            }
          RingTriangle t1 = Classify(corner[0][0], corner[1][0], corner[1][1]);
          RingTriangle t2 = Classify(corner[0][0], corner[1][1], corner[0][1]);
          if (!t1.valid || !t2.valid) {
            t1 = Classify(corner[0][0], corner[1][0], corner[0][1]);
            t2 = Classify(corner[1][0], corner[1][1], corner[0][1]);
          }
          if (!t1.valid || !t2.valid) throw "square without a ring split";
          found[count++] = t1;
          found[count++] = t2;
        }
    }
  }
  if (count != static_cast<int>(kMeshTriangleCount)) throw "triangle count";

  int out = 0;
  for (int pass = 0; pass < 2; ++pass) {
    for (int ring = 1; ring < kRings - 1; ++ring) {
      for (int p = kLayout.first[ring]; p < kLayout.first[ring + 1]; ++p) {
        int p_next = NextInRing(p);
        int want_ring = pass == 0 ? ring - 1 : ring + 1;
        int hits = 0;
        for (const RingTriangle& t : found) {
          if (t.p != p || t.p_next != p_next || RingOf(kLayout.points[t.q]) != want_ring) continue;
          ++hits;
          const int order[3] = {pass == 0 ? p_next : p, pass == 0 ? p : p_next, t.q};
          for (int k = 0; k < 3; ++k) mesh.triangles[3 * out + k] = static_cast<UINT>(order[k]);
          ++out;
        }
        if (hits != 1) throw "ring edge not covered once";
      }
    }
  }
  if (out != static_cast<int>(kMeshTriangleCount)) throw "triangles listed";
  return mesh;
}

constexpr GamutMesh kMesh = BuildMesh();

}  // namespace

const GamutMesh& BoundaryMesh() { return kMesh; }

}  // namespace zewcs

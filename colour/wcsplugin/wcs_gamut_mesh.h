#pragma once
// The gamut boundary of the RGB printer model: the surface of the device
// cube on the 0.2 grid, the same for every table pair.

#include <array>

#include "platform/base/types.h"

namespace zewcs {

constexpr UINT kMeshVertexCount = 152;
constexpr UINT kMeshTriangleCount = 300;

struct GamutMesh {
  std::array<float, kMeshVertexCount * 3> vertices;  // device values
  std::array<UINT, kMeshTriangleCount * 3> triangles;
};

// Built once, at compile time.
const GamutMesh& BoundaryMesh();

}  // namespace zewcs

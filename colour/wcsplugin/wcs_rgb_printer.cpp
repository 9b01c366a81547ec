/*
 * Converts colours between device RGB and XYZ with a pair of tables that Initialize picks by the
 * number in the plug-in XML. Forward interpolates in the 11-point table; Inverse goes through
 * CIELAB, tries the eight primaries first and then the Lab grid. Initialize has to succeed before
 * colours can be converted, as it sets both tables and runs the primaries through Forward for
 * Inverse to compare with. The table set is held by reference and must outlive the model.
 */
#include "colour/wcsplugin/wcs_rgb_printer.h"

#include <cmath>
#include <cstring>

#include "colour/wcsplugin/wcs_gamut_mesh.h"
#include "colour/wcsplugin/wcs_plugin_xml.h"

namespace zewcs {
namespace {

// Device colours of the primaries, in the order of PrimaryXYZColors.
constexpr FLOAT kPrimaryDevice[8][3] = {
    {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}, {1, 0, 1}, {0, 0, 0}, {1, 1, 1},
};
constexpr int kWhite = 7;
constexpr float kPrimaryTolerance = 0.01f;
constexpr UINT kNeutralSteps = 6;

// Corner offsets of a forward cell, in the order of the weights.
constexpr size_t kForwardCorner[8] = {0, 1, 11, 12, 121, 122, 132, 133};

// Cube root for larger values, a straight line near zero; at the threshold both give about 0.207,
// so the curve has no visible step.
float LabF(float t) { return t > 0.008856f ? std::cbrt(t) : 7.78f * t + 0.13793103f; }

// Below 0 (and NaN) cell 0 and fraction 0, from 1 on cell 9 and fraction 1.
void LocateForward(float c, int* cell, float* fraction) {
  if (!(c > 0)) {
    *cell = 0, *fraction = 0;
  } else if (c >= 1) {
    *cell = kForwardPoints - 2, *fraction = 1;
  } else {
    // For c = 0.37 scaled is 3.7, which gives cell 3 and fraction 0.7.
    float scaled = 10 * c;
    *cell = static_cast<int>(scaled);
    *fraction = scaled - static_cast<float>(*cell);
  }
}

}  // namespace

void XyzToLab(const XYZColorF& xyz, float lab[3]) {
  const float x = xyz.X / 96.42f, y = xyz.Y / 100.0f, z = xyz.Z / 82.49f;
  const float fx = LabF(x), fy = LabF(y), fz = LabF(z);
  // The white itself (96.42, 100, 82.49) gives 100, 0, 0.
  lab[0] = y > 0.008856f ? 116.0f * std::cbrt(y) - 16.0f : 903.29f * y;
  lab[1] = 500.0f * (fx - fy);
  lab[2] = 200.0f * (fy - fz);
}

void ZEP_RGBPrinter::Forward(const FLOAT rgb[3], XYZColorF* xyz) const {
  int cr, cg, cb;
  float fr, fg, fb;
  LocateForward(rgb[0], &cr, &fr);
  LocateForward(rgb[1], &cg, &fg);
  LocateForward(rgb[2], &cb, &fb);
  const float weight[8] = {
      (1 - fr) * (1 - fg) * (1 - fb), (1 - fr) * (1 - fg) * fb, (1 - fr) * fg * (1 - fb), (1 - fr) * fg * fb,
      fr * (1 - fg) * (1 - fb),       fr * (1 - fg) * fb,       fr * fg * (1 - fb),       fr * fg * fb,
  };
  // Three floats per node: device (0.5, 0.5, 0.5) lies in cell 5 on each axis, node 605 + 55 + 5 =
  // 665, so base starts at float 1995.
  const float* base = forward_ + 3 * (121 * cr + 11 * cg + cb);
  float sum[3] = {0, 0, 0};
  for (int k = 0; k < 8; ++k) {
    const float* node = base + 3 * kForwardCorner[k];
    for (int c = 0; c < 3; ++c) sum[c] += weight[k] * node[c];
  }
  *xyz = {sum[0], sum[1], sum[2]};
}

void ZEP_RGBPrinter::Inverse(const XYZColorF& xyz, FLOAT rgb[3]) const {
  float lab[3];
  XyzToLab(xyz, lab);
  // A colour close enough to a primary gets the exact corner values, which interpolating between
  // byte nodes need not reach. The first hit wins; a NaN distance fails every comparison and goes
  // on to the table.
  for (int p = 0; p < 8; ++p) {
    const float dl = lab[0] - primaries_lab_[p][0], da = lab[1] - primaries_lab_[p][1],
                db = lab[2] - primaries_lab_[p][2];
    const float tolerance = p == kWhite ? tables_.white_tolerance : kPrimaryTolerance;
    if (std::sqrt(dl * dl + da * da + db * db) < tolerance) {
      std::memcpy(rgb, kPrimaryDevice[p], sizeof kPrimaryDevice[p]);
      return;
    }
  }
  float sums[3];
  inverse_.Lookup(lab, sums);
  for (int c = 0; c < 3; ++c) {
    // The table counts the opposite way to the device values: a sum of 0 gives 1, 51 gives 0.8 and
    // 255 gives 0.
    float v = (255.0f - sums[c]) / 255.0f;
    rgb[c] = v < 0 ? 0.0f : v > 1 ? 1.0f : v;
  }
}

HRESULT ZEP_RGBPrinter::Initialize(BSTR xml) {
  int value = 0;
  // Returns before any member is changed, so a model set up earlier keeps its tables.
  if (FAILED(ReadPrivateData(xml, &value))) return E_INVALIDARG;
  // Values 1 to 5 choose that pair; 0, negative numbers and anything from 6 up fall back to pair
  // 0.
  const int pair = value >= 1 && value < kTablePairCount ? value : 0;
  const WcsTablePair& tables = tables_.pairs[pair];
  if (!inverse_.Attach(tables.inverse) || !tables.forward) {
    forward_ = nullptr;
    pair_ = -1;
    return E_FAIL;
  }
  forward_ = tables.forward;
  pair_ = pair;
  // Has to follow the assignment of forward_, which Forward reads.
  for (int p = 0; p < 8; ++p) {
    Forward(kPrimaryDevice[p], &primaries_xyz_[p]);
    XyzToLab(primaries_xyz_[p], primaries_lab_[p]);
  }
  return S_OK;
}

HRESULT ZEP_RGBPrinter::GetNumChannels(UINT* count) {
  *count = 3;
  return S_OK;
}

HRESULT ZEP_RGBPrinter::DeviceToColorimetricColors(UINT count, UINT, const FLOAT* device, XYZColorF* xyz) {
  if (!forward_) return E_INVALIDARG;
  // Each colour takes three floats whatever the channel argument says; the cast keeps 3 * i from
  // wrapping in UINT.
  for (UINT i = 0; i < count; ++i) Forward(device + 3 * static_cast<size_t>(i), &xyz[i]);
  return S_OK;
}

HRESULT ZEP_RGBPrinter::ColorimetricToDeviceColors(UINT count, UINT, const XYZColorF* xyz, FLOAT* device) {
  if (!inverse_.attached()) return E_INVALIDARG;
  for (UINT i = 0; i < count; ++i) Inverse(xyz[i], device + 3 * static_cast<size_t>(i));
  return S_OK;
}

HRESULT ZEP_RGBPrinter::ColorimetricToDeviceColorsWithBlack(UINT count, UINT channels, const XYZColorF* xyz,
                                                            const BlackInformation*, FLOAT* device) {
  // The black information is ignored, as an RGB device has no black channel to steer.
  return ColorimetricToDeviceColors(count, channels, xyz, device);
}

HRESULT ZEP_RGBPrinter::GetPrimarySamples(PrimaryXYZColors* primaries) {
  XYZColorF* out[8] = {&primaries->red,  &primaries->yellow,  &primaries->green, &primaries->cyan,
                       &primaries->blue, &primaries->magenta, &primaries->black, &primaries->white};
  for (int p = 0; p < 8; ++p) *out[p] = primaries_xyz_[p];
  return S_OK;
}

HRESULT ZEP_RGBPrinter::GetGamutBoundaryMeshSize(UINT* vertices, UINT* triangles) {
  *vertices = kMeshVertexCount;
  *triangles = kMeshTriangleCount;
  return S_OK;
}

HRESULT ZEP_RGBPrinter::GetGamutBoundaryMesh(UINT, UINT vertex_count, UINT triangle_count, FLOAT* vertices,
                                             GamutShellTriangle* triangles) {
  // The counts must equal those of GetGamutBoundaryMeshSize, because the copies below write 456
  // floats and 300 triangles whatever the caller passed.
  if (vertex_count != kMeshVertexCount || triangle_count != kMeshTriangleCount) return E_INVALIDARG;
  const GamutMesh& mesh = BoundaryMesh();
  std::memcpy(vertices, mesh.vertices.data(), sizeof mesh.vertices);
  for (UINT t = 0; t < kMeshTriangleCount; ++t)
    for (int k = 0; k < 3; ++k) triangles[t].aVertexIndex[k] = mesh.triangles[3 * t + k];
  return S_OK;
}

HRESULT ZEP_RGBPrinter::GetNeutralAxisSize(UINT* count) {
  *count = kNeutralSteps;
  return S_OK;
}

HRESULT ZEP_RGBPrinter::GetNeutralAxis(UINT count, XYZColorF* xyz) {
  if (count != kNeutralSteps || !forward_) return E_INVALIDARG;
  for (UINT i = 0; i < kNeutralSteps; ++i) {
    // Greys 0, 0.2, 0.4, 0.6, 0.8 and 1, from black to white.
    const float grey = static_cast<float>(i) / 5.0f;
    const FLOAT rgb[3] = {grey, grey, grey};
    Forward(rgb, &xyz[i]);
  }
  return S_OK;
}

HRESULT ZEP_RGBPrinter::PrivateMethod() { return S_OK; }

}  // namespace zewcs

#pragma once
// The printer seen as an RGB device with channel values 0..1: device values
// to CIE XYZ (0..100, D50) through an 11-point forward table, XYZ to device
// values through a CIELAB grid table after snapping colours that sit on one
// of the cube's eight corners.

#include "colour/wcsplugin/wcs_lab_grid.h"
#include "colour/wcsplugin/wcs_tables.h"
#include "platform/wcs/device_model.h"

namespace zewcs {

// CIELAB of an XYZ colour against the D50 white (96.42, 100, 82.49), with
// the model's own constants.
void XyzToLab(const XYZColorF& xyz, float lab[3]);

class ZEP_RGBPrinter {
 public:
  explicit ZEP_RGBPrinter(const WcsTableSet& tables) : tables_(tables) {}
  virtual ~ZEP_RGBPrinter() = default;

  virtual HRESULT Initialize(BSTR xml);
  virtual HRESULT GetNumChannels(UINT* count);
  virtual HRESULT DeviceToColorimetricColors(UINT count, UINT channels, const FLOAT* device, XYZColorF* xyz);
  virtual HRESULT ColorimetricToDeviceColors(UINT count, UINT channels, const XYZColorF* xyz, FLOAT* device);
  virtual HRESULT ColorimetricToDeviceColorsWithBlack(UINT count, UINT channels, const XYZColorF* xyz,
                                                      const BlackInformation* black, FLOAT* device);
  virtual HRESULT GetPrimarySamples(PrimaryXYZColors* primaries);
  virtual HRESULT GetGamutBoundaryMeshSize(UINT* vertices, UINT* triangles);
  virtual HRESULT GetGamutBoundaryMesh(UINT channels, UINT vertex_count, UINT triangle_count, FLOAT* vertices,
                                       GamutShellTriangle* triangles);
  virtual HRESULT GetNeutralAxisSize(UINT* count);
  virtual HRESULT GetNeutralAxis(UINT count, XYZColorF* xyz);
  virtual HRESULT PrivateMethod();

  // The pair Initialize selected (0..5), -1 before.
  int selected_pair() const { return pair_; }

 private:
  void Forward(const FLOAT rgb[3], XYZColorF* xyz) const;
  void Inverse(const XYZColorF& xyz, FLOAT rgb[3]) const;

  const WcsTableSet& tables_;
  int pair_ = -1;
  LabGridView inverse_;            // unattached until Initialize
  const float* forward_ = nullptr;  // null until Initialize
  // red, yellow, green, cyan, blue, magenta, black, white
  XYZColorF primaries_xyz_[8] = {};
  float primaries_lab_[8][3] = {};
};

}  // namespace zewcs

#pragma once
// The colour system's device-model plug-in interface: the object a
// device-model profile names by CLSID, which converts between a device's
// own values and colorimetric values, and describes its gamut and neutral
// axis. Method order and signatures are those of the Windows interface, so
// a plug-in module built against this header is called the way the colour
// system calls it. XYZ values are on the 0..100 scale.

#include <cstddef>

#include "platform/base/types.h"
#include "platform/com/bstr.h"
#include "platform/com/unknown.h"

struct XYZColorF {
  FLOAT X;
  FLOAT Y;
  FLOAT Z;
};
static_assert(sizeof(XYZColorF) == 12);

// Passed to the black-preserving conversion; a plug-in may ignore it.
struct BlackInformation {
  BOOL fBlackOnly;
  FLOAT blackWeight;
};
static_assert(sizeof(BlackInformation) == 8);
static_assert(offsetof(BlackInformation, blackWeight) == 4);

// The eight corners of the device's colour cube as the colour system
// expects them.
struct PrimaryXYZColors {
  XYZColorF red;
  XYZColorF yellow;
  XYZColorF green;
  XYZColorF cyan;
  XYZColorF blue;
  XYZColorF magenta;
  XYZColorF black;
  XYZColorF white;
};
static_assert(sizeof(PrimaryXYZColors) == 96);
static_assert(offsetof(PrimaryXYZColors, white) == 84);

// One triangle of the gamut boundary, as indices into the vertex list.
struct GamutShellTriangle {
  UINT aVertexIndex[3];
};
static_assert(sizeof(GamutShellTriangle) == 12);

struct IDeviceModelPlugIn : IUnknown {
  ZE_INTERFACE_IID(0x1CD63475, 0x07C4, 0x46FE, 0xA9, 0x03, 0xD6, 0x55, 0x31, 0x6D, 0x11, 0xFD);
  // bstrXml: the plug-in XML of the device-model profile. cNumModels and
  // iModelPosition place the model in the transform's chain of models.
  virtual HRESULT STDMETHODCALLTYPE Initialize(BSTR bstrXml, UINT cNumModels, UINT iModelPosition) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetNumChannels(UINT* pNumChannels) = 0;
  // pDeviceValues: cColors groups of cChannels values.
  virtual HRESULT STDMETHODCALLTYPE DeviceToColorimetricColors(UINT cColors, UINT cChannels,
                                                              const FLOAT* pDeviceValues,
                                                              XYZColorF* pXYZColors) = 0;
  virtual HRESULT STDMETHODCALLTYPE ColorimetricToDeviceColors(UINT cColors, UINT cChannels,
                                                              const XYZColorF* pXYZColors,
                                                              FLOAT* pDeviceValues) = 0;
  virtual HRESULT STDMETHODCALLTYPE ColorimetricToDeviceColorsWithBlack(UINT cColors, UINT cChannels,
                                                                       const XYZColorF* pXYZColors,
                                                                       const BlackInformation* pBlackInformation,
                                                                       FLOAT* pDeviceValues) = 0;
  // Tells a model about the other device model of the same transform.
  virtual HRESULT STDMETHODCALLTYPE SetTransformDeviceModelInfo(UINT iModelPosition,
                                                               IDeviceModelPlugIn* pIDeviceModelOther) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetPrimarySamples(PrimaryXYZColors* pPrimaryColor) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetGamutBoundaryMeshSize(UINT* pNumVertices, UINT* pNumTriangles) = 0;
  // pVertices: cVertices groups of cChannels device values.
  virtual HRESULT STDMETHODCALLTYPE GetGamutBoundaryMesh(UINT cChannels, UINT cVertices, UINT cTriangles,
                                                        FLOAT* pVertices, GamutShellTriangle* pTriangles) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetNeutralAxisSize(UINT* pcColors) = 0;
  // From the darkest to the lightest neutral.
  virtual HRESULT STDMETHODCALLTYPE GetNeutralAxis(UINT cColors, XYZColorF* pXYZColors) = 0;
};

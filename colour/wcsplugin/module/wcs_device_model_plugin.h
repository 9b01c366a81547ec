#pragma once
// The plug-in's COM object: argument checks and the kept result around the
// RGB printer model. Until Initialize succeeds every checked call fails with
// E_FAIL; a failure of the model is kept and answered by every later checked
// call, while argument errors found here are answered but not kept.

#include "colour/wcsplugin/wcs_private_interface.h"
#include "colour/wcsplugin/wcs_rgb_printer.h"
#include "platform/wcs/device_model.h"

namespace zewcs {

class CDeviceModelPluginSample final : public IDeviceModelPlugIn, public IZepDeviceModelPrivateInterface {
 public:
  // outer: the controlling unknown when aggregated, else null. The object
  // starts with one reference on its inner unknown, returned in *inner.
  static HRESULT Create(IUnknown* outer, const WcsTableSet& tables, IUnknown** inner);

  // IUnknown, delegating to the controlling unknown.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override { return outer_->QueryInterface(riid, ppv); }
  ULONG STDMETHODCALLTYPE AddRef() override { return outer_->AddRef(); }
  ULONG STDMETHODCALLTYPE Release() override { return outer_->Release(); }

  HRESULT STDMETHODCALLTYPE Initialize(BSTR bstrXml, UINT cNumModels, UINT iModelPosition) override;
  HRESULT STDMETHODCALLTYPE GetNumChannels(UINT* pNumChannels) override;
  HRESULT STDMETHODCALLTYPE DeviceToColorimetricColors(UINT cColors, UINT cChannels, const FLOAT* pDeviceValues,
                                                      XYZColorF* pXYZColors) override;
  HRESULT STDMETHODCALLTYPE ColorimetricToDeviceColors(UINT cColors, UINT cChannels, const XYZColorF* pXYZColors,
                                                      FLOAT* pDeviceValues) override;
  HRESULT STDMETHODCALLTYPE ColorimetricToDeviceColorsWithBlack(UINT cColors, UINT cChannels,
                                                               const XYZColorF* pXYZColors,
                                                               const BlackInformation* pBlackInformation,
                                                               FLOAT* pDeviceValues) override;
  HRESULT STDMETHODCALLTYPE SetTransformDeviceModelInfo(UINT iModelPosition,
                                                       IDeviceModelPlugIn* pIDeviceModelOther) override;
  HRESULT STDMETHODCALLTYPE GetPrimarySamples(PrimaryXYZColors* pPrimaryColor) override;
  HRESULT STDMETHODCALLTYPE GetGamutBoundaryMeshSize(UINT* pNumVertices, UINT* pNumTriangles) override;
  HRESULT STDMETHODCALLTYPE GetGamutBoundaryMesh(UINT cChannels, UINT cVertices, UINT cTriangles, FLOAT* pVertices,
                                                GamutShellTriangle* pTriangles) override;
  HRESULT STDMETHODCALLTYPE GetNeutralAxisSize(UINT* pcColors) override;
  HRESULT STDMETHODCALLTYPE GetNeutralAxis(UINT cColors, XYZColorF* pXYZColors) override;

  HRESULT STDMETHODCALLTYPE ZepPrivateMethod() override;

 private:
  // The object's own IUnknown: identity and lifetime.
  class InnerUnknown final : public IUnknown {
   public:
    explicit InnerUnknown(CDeviceModelPluginSample* owner) : owner_(owner) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

   private:
    CDeviceModelPluginSample* owner_;
  };

  CDeviceModelPluginSample(IUnknown* outer, const WcsTableSet& tables);
  ~CDeviceModelPluginSample();

  InnerUnknown inner_{this};
  IUnknown* outer_;
  LONG refs_ = 1;
  HRESULT result_ = E_FAIL;
  ComPtr<IZepDeviceModelPrivateInterface> other_model_;
  ZEP_RGBPrinter model_;
};

// Objects alive and server locks, for DllCanUnloadNow.
LONG ModuleLockCount();
void LockModule();
void UnlockModule();

}  // namespace zewcs

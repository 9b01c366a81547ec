/*
 * Puts a COM shell around model_: colour calls are checked, passed to the model, and their outcome
 * stored in result_, which gates the calls that follow. Initialize has to succeed first, and it is
 * also the way back from a stored failure. Lifetime runs separately through the inner unknown,
 * whose count decides deletion, while the public interfaces count on the controlling unknown. Two
 * instances can be linked through the private interface, so that one model's failure also stops
 * the other.
 */
#include "colour/wcsplugin/module/wcs_device_model_plugin.h"

#include <atomic>
#include <new>

#include "platform/com/interlocked.h"

namespace zewcs {
namespace {
// Counts live plug-in objects together with factory references and server locks; DllCanUnloadNow
// agrees to unload only at zero. It is atomic because these may change on different threads.
std::atomic<LONG> g_module_locks{0};
}

LONG ModuleLockCount() { return g_module_locks.load(); }
void LockModule() { ++g_module_locks; }
void UnlockModule() { --g_module_locks; }

// outer is stored without AddRef: the outer object owns the inner unknown, so a counted pointer
// back would form a cycle and neither would be freed.
CDeviceModelPluginSample::CDeviceModelPluginSample(IUnknown* outer, const WcsTableSet& tables)
    : outer_(outer ? outer : &inner_), model_(tables) {
  LockModule();
}

CDeviceModelPluginSample::~CDeviceModelPluginSample() { UnlockModule(); }

// The reference handed out is the initial refs_ of 1. CreateInstance then queries (2) and releases
// (1), leaving the caller's; if the query fails, the release reaches 0 and deletes the object.
HRESULT CDeviceModelPluginSample::Create(IUnknown* outer, const WcsTableSet& tables, IUnknown** inner) {
  *inner = nullptr;
  // With nothrow, a failed allocation yields null and skips the constructor, so the module count
  // stays unchanged.
  auto* object = new (std::nothrow) CDeviceModelPluginSample(outer, tables);
  if (!object) return E_OUTOFMEMORY;
  *inner = &object->inner_;
  return S_OK;
}

HRESULT CDeviceModelPluginSample::InnerUnknown::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  // IUnknown must be answered with this inner object. Going through owner_ would reach the outer's
  // identity when aggregated.
  if (IsEqualIID(riid, IUnknown::iid)) {
    *ppv = static_cast<IUnknown*>(this);
    AddRef();
    return S_OK;
  }
  if (IsEqualIID(riid, IDeviceModelPlugIn::iid)) {
    *ppv = static_cast<IDeviceModelPlugIn*>(owner_);
  } else if (IsEqualIID(riid, IZepDeviceModelPrivateInterface::iid)) {
    *ppv = static_cast<IZepDeviceModelPrivateInterface*>(owner_);
  } else {
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  // Goes through outer_, so an aggregated interface pointer keeps the whole aggregate alive;
  // standalone, it lands in AddRef below.
  owner_->AddRef();
  return S_OK;
}

ULONG CDeviceModelPluginSample::InnerUnknown::AddRef() {
  return static_cast<ULONG>(InterlockedIncrement(&owner_->refs_));
}

ULONG CDeviceModelPluginSample::InnerUnknown::Release() {
  LONG left = InterlockedDecrement(&owner_->refs_);
  // This object is a member of owner_ and dies with it, so only the local left may be used
  // afterwards.
  if (left == 0) delete owner_;
  return static_cast<ULONG>(left);
}

HRESULT CDeviceModelPluginSample::Initialize(BSTR bstrXml, UINT, UINT) {
  if (!bstrXml) return E_INVALIDARG;
  // Overwrites result_ without looking at it, so a later good profile revives the object.
  result_ = model_.Initialize(bstrXml);
  return result_;
}

HRESULT CDeviceModelPluginSample::GetNumChannels(UINT* pNumChannels) {
  // The stored failure is tested before the pointer: null before Initialize gives E_FAIL here, but
  // E_INVALIDARG in GetPrimarySamples and the mesh and axis getters.
  if (FAILED(result_)) return result_;
  if (!pNumChannels) return E_INVALIDARG;
  result_ = model_.GetNumChannels(pNumChannels);
  return result_;
}

HRESULT CDeviceModelPluginSample::DeviceToColorimetricColors(UINT cColors, UINT cChannels,
                                                             const FLOAT* pDeviceValues, XYZColorF* pXYZColors) {
  if (FAILED(result_)) return result_;
  if (!pDeviceValues || !pXYZColors || cChannels != 3) return E_INVALIDARG;
  result_ = model_.DeviceToColorimetricColors(cColors, cChannels, pDeviceValues, pXYZColors);
  return result_;
}

HRESULT CDeviceModelPluginSample::ColorimetricToDeviceColors(UINT cColors, UINT cChannels,
                                                             const XYZColorF* pXYZColors, FLOAT* pDeviceValues) {
  if (FAILED(result_)) return result_;
  if (!pXYZColors || !pDeviceValues || cChannels != 3) return E_INVALIDARG;
  result_ = model_.ColorimetricToDeviceColors(cColors, cChannels, pXYZColors, pDeviceValues);
  return result_;
}

HRESULT CDeviceModelPluginSample::ColorimetricToDeviceColorsWithBlack(UINT cColors, UINT cChannels,
                                                                      const XYZColorF* pXYZColors,
                                                                      const BlackInformation* pBlackInformation,
                                                                      FLOAT* pDeviceValues) {
  if (FAILED(result_)) return result_;
  if (!pXYZColors || !pBlackInformation || !pDeviceValues || cChannels != 3) return E_INVALIDARG;
  result_ = model_.ColorimetricToDeviceColorsWithBlack(cColors, cChannels, pXYZColors, pBlackInformation,
                                                       pDeviceValues);
  return result_;
}

HRESULT CDeviceModelPluginSample::SetTransformDeviceModelInfo(UINT, IDeviceModelPlugIn* pIDeviceModelOther) {
  if (FAILED(result_)) return result_;
  if (!pIDeviceModelOther) return result_;
  ComPtr<IZepDeviceModelPrivateInterface> other;
  // A model without the private interface is no error: result_ and any earlier partner stay as
  // they were.
  if (SUCCEEDED(pIDeviceModelOther->QueryInterface(IZepDeviceModelPrivateInterface::iid,
                                                   reinterpret_cast<void**>(other.ReleaseAndGetAddressOf())))) {
    other_model_ = std::move(other);
    // The partner's failure becomes this object's own stored result.
    result_ = other_model_->ZepPrivateMethod();
  }
  return result_;
}

HRESULT CDeviceModelPluginSample::GetPrimarySamples(PrimaryXYZColors* pPrimaryColor) {
  if (!pPrimaryColor) return E_INVALIDARG;
  if (SUCCEEDED(result_)) result_ = model_.GetPrimarySamples(pPrimaryColor);
  return result_;
}

HRESULT CDeviceModelPluginSample::GetGamutBoundaryMeshSize(UINT* pNumVertices, UINT* pNumTriangles) {
  if (!pNumVertices || !pNumTriangles) return E_INVALIDARG;
  if (SUCCEEDED(result_)) result_ = model_.GetGamutBoundaryMeshSize(pNumVertices, pNumTriangles);
  return result_;
}

HRESULT CDeviceModelPluginSample::GetGamutBoundaryMesh(UINT cChannels, UINT cVertices, UINT cTriangles,
                                                       FLOAT* pVertices, GamutShellTriangle* pTriangles) {
  // The vertex buffer holds cVertices groups of cChannels values; the mesh
  // is written three values a vertex, so any other count would not fit it.
  if (!pVertices || !pTriangles || cChannels != 3) return E_INVALIDARG;
  if (SUCCEEDED(result_)) result_ = model_.GetGamutBoundaryMesh(cChannels, cVertices, cTriangles, pVertices, pTriangles);
  return result_;
}

HRESULT CDeviceModelPluginSample::GetNeutralAxisSize(UINT* pcColors) {
  if (!pcColors) return E_INVALIDARG;
  if (SUCCEEDED(result_)) result_ = model_.GetNeutralAxisSize(pcColors);
  return result_;
}

HRESULT CDeviceModelPluginSample::GetNeutralAxis(UINT cColors, XYZColorF* pXYZColors) {
  if (!pXYZColors) return E_INVALIDARG;
  if (SUCCEEDED(result_)) result_ = model_.GetNeutralAxis(cColors, pXYZColors);
  return result_;
}

HRESULT CDeviceModelPluginSample::ZepPrivateMethod() {
  HRESULT hr = model_.PrivateMethod();
  // A kept failure (no Initialize yet) stays: the other model's call must
  // not make this one look usable.
  if (SUCCEEDED(result_)) result_ = hr;
  // Returns the model's own answer, not result_: before Initialize the caller may get S_OK while
  // this object still holds E_FAIL.
  return hr;
}

}  // namespace zewcs

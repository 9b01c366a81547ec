#pragma once
// The XPS print core's helper as its plug-ins meet it: the XML objects of
// the core's own library. Every host that plays the core hands this one.

#include "platform/com/com.h"
#include "platform/oemplugin/oem_pt_provider.h"
#include "platform/xml/msxml.h"

class XpsCoreHelper final : public IPrintCoreHelperUni {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (IsEqualIID(riid, IUnknown::iid) || IsEqualIID(riid, IPrintCoreHelper::iid) ||
        IsEqualIID(riid, IPrintCoreHelperUni::iid)) {
      *ppv = static_cast<IPrintCoreHelperUni*>(this);
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  // Owned by the host for the plug-in's whole life.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE CreateInstanceOfMSXMLObject(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID riid,
                                                        void** object) override {
    if (outer) return E_INVALIDARG;
    ZeRegisterXmlClasses();
    return CoCreateInstance(clsid, nullptr, context ? context : CLSCTX_INPROC_SERVER, riid, object);
  }
};

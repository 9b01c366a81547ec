/*
 * Keeps the pipeline's properties in a map of VARIANTs; values are copied on the way in and out,
 * so the bag and its callers each clear their own.
 */
#pragma once
// A property bag holding the values the pipeline gives a filter.

#include <map>
#include <string>

#include "platform/com/variant.h"
#include "xpsripfilter/records/pipeline_interfaces.h"

namespace zepxps::testing {

class FakePropertyBag : public IPrintPipelinePropertyBag {
 public:
  ~FakePropertyBag() {
    for (auto& [name, value] : values_) VariantClear(&value);
  }
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    if (riid == IUnknown::iid || riid == IPrintPipelinePropertyBag::iid) {
      *ppv = this;
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  // The counts are fixed and Release deletes nothing: whoever creates the bag owns it and must
  // keep it alive while a filter uses it.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE AddProperty(const WCHAR* name, const VARIANT* value) override {
    VARIANT& slot = values_[name];
    // A new name starts as a zeroed, empty VARIANT, which may be cleared; for a known name this
    // frees the old value.
    VariantClear(&slot);
    return VariantCopy(&slot, value);
  }
  HRESULT STDMETHODCALLTYPE GetProperty(const WCHAR* name, VARIANT* value) override {
    auto it = values_.find(name);
    if (it == values_.end()) return E_INVALIDARG;
    VariantInit(value);
    return VariantCopy(value, &it->second);
  }
  BOOL STDMETHODCALLTYPE DeleteProperty(const WCHAR* name) override {
    auto it = values_.find(name);
    if (it == values_.end()) return FALSE;
    VariantClear(&it->second);
    values_.erase(it);
    return TRUE;
  }

  void SetPrinter(HANDLE printer, DWORD job_id, const std::u16string& name) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BYREF;
    v.byref = printer;
    AddProperty(XPS_FP_PRINTER_HANDLE, &v);
    v.vt = VT_UI4;
    v.ulVal = job_id;
    AddProperty(XPS_FP_JOB_ID, &v);
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocString(name.c_str());
    AddProperty(XPS_FP_PRINTER_NAME, &v);
    // Only the string is still owned here, and the bag holds its own copy of it.
    VariantClear(&v);
  }

 private:
  std::map<std::u16string, VARIANT> values_;
};

}  // namespace zepxps::testing

/*
 * Loads a plug-in DLL, resolves its entry points and hands out uninitialised device models for
 * tests to drive. A PluginBuild describes one build; LoadedPlugin holds the module for its own
 * lifetime, and Create() goes through Factory() to reach an object. PluginXml() builds the
 * document that InitializeWith() then passes to a model. Objects must be released before their
 * LoadedPlugin is destroyed, because their code lives in that module.
 */
#pragma once
// Loads a build of the plug-in by module name and makes its objects the way
// the colour system does: DllGetClassObject, the class factory, Initialize.

#include <string>

#include <gtest/gtest.h>

#include "colour/wcsplugin/wcs_plugin_xml.h"
#include "platform/com/com.h"
#include "platform/module/module.h"
#include "platform/wcs/device_model.h"

namespace wcs_test {

struct PluginBuild {
  const char* name;
  const char16_t* module;
  CLSID clsid;
  // Compared with a Lab distance of 1.0 in the white test: above 1, the near-white colour must
  // come back as exactly {1, 1, 1}.
  float white_tolerance;
};

inline constexpr PluginBuild kZexl = {
    "ZEXLCP00", u"ZEXLCP00.DLL", {0xDE33EDA3, 0xC39D, 0x4C7A, {0x94, 0xF7, 0x82, 0xB2, 0x0C, 0x1D, 0x10, 0x6A}}, 0.01f};
inline constexpr PluginBuild kZexk = {
    "ZEXKCP00", u"ZEXKCP00.DLL", {0x81C11AD0, 0x7E50, 0x41C7, {0xB2, 0xE6, 0xEA, 0xCE, 0xCE, 0x1A, 0x6E, 0x3B}}, 1.8f};

typedef HRESULT (*DllGetClassObjectFn)(REFCLSID, REFIID, void**);
typedef HRESULT (*DllPlainFn)();

class LoadedPlugin {
 public:
  // If the load fails, both function pointers stay null and ok() is false.
  explicit LoadedPlugin(const PluginBuild& build) : build_(build), module_(LoadLibraryW(build.module)) {
    if (module_) {
      get_class_object_ = ze::ProcAddress<DllGetClassObjectFn>(module_, "DllGetClassObject");
      can_unload_ = ze::ProcAddress<DllPlainFn>(module_, "DllCanUnloadNow");
    }
  }
  // A copy would free the same module handle twice.
  LoadedPlugin(const LoadedPlugin&) = delete;
  LoadedPlugin& operator=(const LoadedPlugin&) = delete;
  ~LoadedPlugin() {
    if (module_) FreeLibrary(module_);
  }

  // Must be true before the calls below, which use the function pointers unchecked.
  bool ok() const { return module_ && get_class_object_ && can_unload_; }
  HMODULE module() const { return module_; }
  HRESULT GetClassObject(REFCLSID clsid, REFIID riid, void** ppv) const { return get_class_object_(clsid, riid, ppv); }
  HRESULT CanUnloadNow() const { return can_unload_(); }

  ComPtr<IClassFactory> Factory() const {
    ComPtr<IClassFactory> factory;
    EXPECT_EQ(GetClassObject(build_.clsid, IClassFactory::iid, reinterpret_cast<void**>(factory.ReleaseAndGetAddressOf())),
              S_OK);
    return factory;
  }

  // A new object, not initialised.
  ComPtr<IDeviceModelPlugIn> Create() const {
    ComPtr<IDeviceModelPlugIn> model;
    ComPtr<IClassFactory> factory = Factory();
    // A failed factory call is already recorded by Factory(), so the caller just gets null.
    if (factory) {
      EXPECT_EQ(factory->CreateInstance(nullptr, IDeviceModelPlugIn::iid,
                                        reinterpret_cast<void**>(model.ReleaseAndGetAddressOf())),
                S_OK);
    }
    return model;
  }

 private:
  PluginBuild build_;
  HMODULE module_;
  DllGetClassObjectFn get_class_object_ = nullptr;
  DllPlainFn can_unload_ = nullptr;
};

// A plug-in XML document; private_data is the PrivateData element's text in
// `ns`, or no element when null.
inline std::u16string PluginXml(const char16_t* private_data, const char16_t* ns = zewcs::kPluginNamespace) {
  std::u16string xml = u"<?xml version=\"1.0\"?>\n<dm:DeviceModel xmlns:dm=\"http://example.com/wcs/dm\">";
  if (private_data)
    xml += std::u16string(u"<p:PrivateData xmlns:p=\"") + ns + u"\">" + private_data + u"</p:PrivateData>";
  xml += u"</dm:DeviceModel>";
  return xml;
}

inline HRESULT InitializeWith(IDeviceModelPlugIn* model, const std::u16string& xml) {
  // The string is freed as soon as Initialize returns, whatever the result.
  BSTR text = SysAllocStringLen(xml.data(), static_cast<UINT>(xml.size()));
  HRESULT hr = model->Initialize(text, 1, 0);
  SysFreeString(text);
  return hr;
}

}  // namespace wcs_test

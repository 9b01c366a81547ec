#pragma once
// The XPS print core as its plug-ins meet it: the layout of its DEVMODE
// (the public part, 16 bytes of its own, the plug-in's part), the default
// DEVMODE it builds from the plug-in's default part, and its helper: the
// XML objects of the core's own library and the core's features with their
// options. Every host that plays the core uses these.
//
// The core's features are read from the public part (the plug-in's pages
// change those fields) and written into the core's own bytes, and into the
// public fields the DEVMODE carries:
// bytes 0-11 the tag, 12-14 the option of Orientation, Duplex and Collate
// (its position + 1; 0 while none was set).

#include <cstring>
#include <string_view>
#include <vector>

#include "platform/com/com.h"
#include "platform/oemplugin/oem_pt_provider.h"
#include "platform/oemplugin/oem_ui.h"
#include "platform/spooler/devmode.h"
#include "platform/xml/msxml.h"

inline constexpr WORD kXpsCorePrivateBytes = 16;
inline constexpr char kXpsCoreTag[12] = "ZE XPS CORE";
inline constexpr size_t kXpsCoreOptionsAt = 12;

namespace xpscore {

struct Feature {
  LPCSTR keyword;
  LPCSTR options[3];
  SHORT values[3];  // of the public field, option by option
  int count;
  DWORD field;      // its dmFields bit
};
inline constexpr Feature kFeatures[] = {
    {"Orientation", {"PORTRAIT", "LANDSCAPE_CC270"}, {1, 2}, 2, DM_ORIENTATION},
    {"Duplex", {"NONE", "VERTICAL", "HORIZONTAL"}, {1, 2, 3}, 3, DM_DUPLEX},
    {"Collate", {"OFF", "ON"}, {0, 1}, 2, DM_COLLATE},
};
inline constexpr DWORD kFeatureCount = sizeof kFeatures / sizeof kFeatures[0];
static_assert(kXpsCoreOptionsAt + kFeatureCount <= kXpsCorePrivateBytes);

inline ze::LeI16& PublicField(DEVMODEW& dm, DWORD feature) {
  return feature == 0 ? dm.dmOrientation : feature == 1 ? dm.dmDuplex : dm.dmCollate;
}

inline int FindFeature(LPCSTR keyword) {
  if (!keyword) return -1;
  for (DWORD i = 0; i < kFeatureCount; ++i)
    if (std::string_view(keyword) == kFeatures[i].keyword) return static_cast<int>(i);
  return -1;
}

inline int FindOption(const Feature& f, LPCSTR keyword) {
  if (!keyword) return -1;
  for (int i = 0; i < f.count; ++i)
    if (std::string_view(keyword) == f.options[i]) return i;
  return -1;
}

// The core's own bytes behind a DEVMODE of `size` bytes; null when the
// DEVMODE is not the core's or they lie beyond it.
inline BYTE* OwnBytes(DEVMODEW* dm, DWORD size) {
  const DWORD at = dm->dmSize.get();
  if (at < sizeof(DEVMODEW) || dm->dmDriverExtra.get() < kXpsCorePrivateBytes ||
      static_cast<size_t>(at) + kXpsCorePrivateBytes > size)
    return nullptr;
  BYTE* own = reinterpret_cast<BYTE*>(dm) + at;
  return std::memcmp(own, kXpsCoreTag, sizeof kXpsCoreTag) == 0 ? own : nullptr;
}

}  // namespace xpscore

class XpsCoreHelper final : public IPrintCoreHelperUni {
 public:
  // The DEVMODE the core is editing (a property sheet's), which GetOption
  // and SetOptions use when handed none.
  void Bind(DEVMODEW* devmode, DWORD size) {
    bound_ = devmode;
    boundSize_ = size;
  }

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

  HRESULT STDMETHODCALLTYPE GetOption(const DEVMODEW* devmode, DWORD cbSize, LPCSTR feature, LPCSTR* option) override {
    if (!option) return E_POINTER;
    *option = nullptr;
    if (!devmode) {
      devmode = bound_;
      cbSize = boundSize_;
    }
    if (!devmode) return E_FAIL;
    if (cbSize < sizeof(DEVMODEW)) return E_INVALIDARG;
    const int f = xpscore::FindFeature(feature);
    if (f < 0) return E_INVALIDARG;
    const xpscore::Feature& row = xpscore::kFeatures[f];
    // A field the DEVMODE does not carry, or a value the core has no
    // option for, reads as the feature's first option.
    *option = row.options[0];
    if (!(devmode->dmFields.get() & row.field)) return S_OK;
    const SHORT value = xpscore::PublicField(const_cast<DEVMODEW&>(*devmode), static_cast<DWORD>(f)).get();
    for (int i = 0; i < row.count; ++i)
      if (row.values[i] == value) *option = row.options[i];
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE SetOptions(DEVMODEW* devmode, DWORD cbSize, BOOL, const PRINT_FEATURE_OPTION* pairs,
                                       DWORD count, DWORD* written, DWORD* result) override {
    if (written) *written = 0;
    if (result) *result = SETOPTIONS_RESULT_NO_CONFLICT;
    if (!devmode) {
      devmode = bound_;
      cbSize = boundSize_;
    }
    if (!devmode) return E_FAIL;
    if (cbSize < sizeof(DEVMODEW) || (count && !pairs)) return E_INVALIDARG;
    // Every pair is checked before any is applied: a bad one changes nothing.
    for (DWORD i = 0; i < count; ++i) {
      const int f = xpscore::FindFeature(pairs[i].pszFeature);
      if (f < 0 || xpscore::FindOption(xpscore::kFeatures[f], pairs[i].pszOption) < 0) return E_INVALIDARG;
    }
    BYTE* own = xpscore::OwnBytes(devmode, cbSize);
    for (DWORD i = 0; i < count; ++i) {
      const int f = xpscore::FindFeature(pairs[i].pszFeature);
      const xpscore::Feature& row = xpscore::kFeatures[f];
      const int o = xpscore::FindOption(row, pairs[i].pszOption);
      // A field the DEVMODE does not carry stays out of it.
      if (devmode->dmFields.get() & row.field) xpscore::PublicField(*devmode, static_cast<DWORD>(f)).set(row.values[o]);
      if (own) own[kXpsCoreOptionsAt + static_cast<size_t>(f)] = static_cast<BYTE>(o + 1);
    }
    if (written) *written = count;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE EnumFeatures(LPCSTR** features, DWORD* count) override {
    static LPCSTR keywords[xpscore::kFeatureCount] = {xpscore::kFeatures[0].keyword, xpscore::kFeatures[1].keyword,
                                                      xpscore::kFeatures[2].keyword};
    if (!features || !count) return E_POINTER;
    *features = keywords;
    *count = xpscore::kFeatureCount;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE CreateInstanceOfMSXMLObject(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID riid,
                                                        void** object) override {
    if (outer) return E_INVALIDARG;
    ZeRegisterXmlClasses();
    return CoCreateInstance(clsid, nullptr, context ? context : CLSCTX_INPROC_SERVER, riid, object);
  }

 private:
  DEVMODEW* bound_ = nullptr;
  DWORD boundSize_ = 0;
};

// The printer's default DEVMODE in the core's layout, named `device`, with
// the plug-in's default part; empty when the plug-in gives no part.
inline std::vector<BYTE> XpsCoreDefaultDevmode(IPrintOemUI2* ui, HANDLE printer, LPCWSTR device) {
  OEMDMPARAM size{};
  size.cbSize = sizeof size;
  if (!ui || FAILED(ui->DevMode(OEMDM_SIZE, &size)) || size.cbBufSize == 0 || size.cbBufSize > 0x8000) return {};
  std::vector<BYTE> dm(sizeof(DEVMODEW) + kXpsCorePrivateBytes + size.cbBufSize, 0);
  auto* pub = reinterpret_cast<DEVMODEW*>(dm.data());
  pub->dmDeviceName.set(device ? device : u"");
  pub->dmSpecVersion.set(DM_SPECVERSION);
  pub->dmSize.set(sizeof(DEVMODEW));
  pub->dmDriverExtra.set(static_cast<WORD>(kXpsCorePrivateBytes + size.cbBufSize));
  std::memcpy(dm.data() + sizeof(DEVMODEW), kXpsCoreTag, sizeof kXpsCoreTag);
  OEMDMPARAM p{};
  p.cbSize = sizeof p;
  p.hPrinter = printer;
  p.pPublicDMOut = pub;
  p.pOEMDMOut = dm.data() + sizeof(DEVMODEW) + kXpsCorePrivateBytes;
  p.cbBufSize = size.cbBufSize;
  if (FAILED(ui->DevMode(OEMDM_DEFAULT, &p))) return {};
  return dm;
}

// The COM entry points of a render filter module. Both filters are built
// from this file: what tells them apart, the page output, comes with the
// flavour's library each links.

#include "platform/module/resource.h"
#include "xpsripfilter/frame/filter_class_object.h"

namespace {

// The colour library compiled into the filter loads its colour table module
// by this name from the filter's folder.
const char kTablesModuleName[] = "ZEHSCMDT.DLL";
const ZeStringResource kStrings[] = {{0, nullptr}};
const ZeDataResource kData[] = {
    {RT_RCDATA_ID, u"IDR_CMDT_DLLNAME", 0, kTablesModuleName, sizeof kTablesModuleName},
};

}  // namespace

ZE_DEFINE_RESOURCES(kStrings, kData);

extern "C" ZE_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
  return zepxps::FilterGetClassObject(clsid, riid, ppv);
}

extern "C" ZE_EXPORT HRESULT DllCanUnloadNow() { return zepxps::FilterCanUnloadNow(); }

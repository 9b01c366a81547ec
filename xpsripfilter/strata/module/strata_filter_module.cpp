// The COM entry points of the Strata render filter module.

#include "xpsripfilter/frame/filter_class_object.h"

extern "C" ZE_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
  return zepxps::FilterGetClassObject(clsid, riid, ppv);
}

extern "C" ZE_EXPORT HRESULT DllCanUnloadNow() { return zepxps::FilterCanUnloadNow(); }

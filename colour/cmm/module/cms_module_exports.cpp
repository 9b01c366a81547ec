// The exports of the colour management module. Each reports failure only by
// a NULL handle or FALSE. The module starts on the first call: a module
// without its table-module name resource refuses every call.

#include "colour/cmm/ccm_transform.h"
#include "colour/cmm/cms_dcs_calibration.h"
#include "colour/cmm/cms_module_state.h"
#include "colour/cmm/cms_profile_handles.h"
#include "colour/cmm/cms_profile_transform.h"
#include "colour/cmm/cms_transform_block.h"
#include "colour/cmm/cms_transform_cache.h"
#include "platform/module/module.h"

namespace {

bool Started() {
  static const BOOL started = CMS_ModuleStart(ZE_THIS_MODULE());
  return started != FALSE;
}

HGLOBAL BuildCCM(const void* params, const void* adjust, uint32_t flags, int32_t primeWhite) {
  return CMS_BuildCCMTransform(static_cast<const CMS_CCMParams*>(params), static_cast<const CMS_CCMAdjust*>(adjust),
                               flags, primeWhite);
}

}  // namespace

extern "C" {

ZE_EXPORT HGLOBAL OpenColorProfile(const CMS_ProfileDescriptor* profile) {
  return Started() ? CMS_OpenProfile(profile) : nullptr;
}

ZE_EXPORT BOOL CloseColorProfile(HGLOBAL profile) {
  if (!Started()) return FALSE;
  return CMS_CloseProfile(profile);
}

ZE_EXPORT HGLOBAL CreateColorTransform(const CMS_LogColorSpace* source, HGLOBAL destination, HGLOBAL target,
                                       DWORD /*flags*/) {
  return Started() ? CMS_CreateColorTransform(source, destination, target) : nullptr;
}

ZE_EXPORT HGLOBAL CreateColorTransform2(const CMS_LogColorSpace* source, HGLOBAL destination, HGLOBAL target,
                                        const int32_t* settings, DWORD /*flags*/) {
  return Started() ? CMS_CreateColorTransform2(source, destination, target, settings) : nullptr;
}

ZE_EXPORT HGLOBAL CreateColorTransformCCM(const CMS_CCMParams* params, const CMS_CCMAdjust* adjust, DWORD flags) {
  return Started() ? CMS_BuildCCMTransform(params, adjust, flags, 0) : nullptr;
}

ZE_EXPORT HGLOBAL CreateColorTransformCCMCache(const CMS_CCMParams* params, const CMS_CCMAdjust* adjust, DWORD flags,
                                               int32_t primeWhite, const char* cachePath) {
  return Started() ? CMS_CreateCachedTransform(params, adjust, flags, primeWhite, cachePath, &BuildCCM) : nullptr;
}

ZE_EXPORT BOOL CopyColorTransformHToM(HGLOBAL transform, void* destination, DWORD* size) {
  return Started() ? CMS_CopyTransformBlock(transform, destination, size) : FALSE;
}

ZE_EXPORT BOOL DeleteColorTransform(HGLOBAL transform) {
  return Started() ? CMS_DeleteTransformBlock(transform) : FALSE;
}

}  // extern "C"

// Density calibration: a status, not a handle (a module that failed to
// start answers as when the calibration object cannot be made). The exports
// carry the library's names, so they live in a namespace of their own; C
// linkage gives them their plain symbol names all the same.
namespace cms_module_exports {
extern "C" {

ZE_EXPORT int32_t DCS_GetGammaResource2(const DCS_GammaRequest* request, const char* densityText, uint8_t* out) {
  Started();  // without its start the table module is absent: identity curves, -1
  return ::DCS_GetGammaResource2(request, densityText, out);
}

ZE_EXPORT int32_t DCS_GetGammaResource2Ex(const DCS_GammaRequest* request, const char* densityText, uint8_t* out) {
  Started();  // without its start the table module is absent: identity curves, -1
  return ::DCS_GetGammaResource2Ex(request, densityText, out);
}

ZE_EXPORT int32_t DCS_GetGammaResource2ExMono(const DCS_MonoGammaRequest* request, uint8_t* out) {
  Started();  // without its start the table module is absent: identity curves, -1
  return ::DCS_GetGammaResource2ExMono(request, out);
}

}  // extern "C"
}  // namespace cms_module_exports

// The exports of the colour management module. Each reports failure only by
// a NULL handle or FALSE. The module starts on the first call: a module
// without its table-module name resource refuses every call.

#include "colour/cmm/cms_module_state.h"
#include "colour/cmm/cms_profile_handles.h"
#include "colour/cmm/cms_profile_transform.h"
#include "colour/cmm/cms_transform_block.h"
#include "platform/module/module.h"

namespace {

bool Started() {
  static const BOOL started = CMS_ModuleStart(ZE_THIS_MODULE());
  return started != FALSE;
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

ZE_EXPORT BOOL CopyColorTransformHToM(HGLOBAL transform, void* destination, DWORD* size) {
  return Started() ? CMS_CopyTransformBlock(transform, destination, size) : FALSE;
}

ZE_EXPORT BOOL DeleteColorTransform(HGLOBAL transform) {
  return Started() ? CMS_DeleteTransformBlock(transform) : FALSE;
}

}  // extern "C"

#include "colour/cmm/cms_tables_module.h"

#include "colour/cmm/cms_module_state.h"
#include "platform/module/module.h"

CMS_TablesModule::CMS_TablesModule() {
  if (CMS_TablesDllPath[0]) module_ = LoadLibraryA(CMS_TablesDllPath);
}

CMS_TablesModule::~CMS_TablesModule() {
  if (module_) FreeLibrary(module_);
}

void* CMS_TablesModule::GetInstance() const {
  using GetInst = void* (*)();
  auto fn = module_ ? reinterpret_cast<GetInst>(GetProcAddress(module_, "getinst")) : nullptr;
  return fn ? fn() : nullptr;
}

void CMS_TablesModule::DeleteInstance(void* instance) const {
  using DelInst = void (*)(void*);
  auto fn = module_ ? reinterpret_cast<DelInst>(GetProcAddress(module_, "delinst")) : nullptr;
  if (fn && instance) fn(instance);
}

const void* CMS_TablesModule::GetTable(const char* accessor, void* instance, int a, int b, int c, int d, int e,
                                       int f) const {
  // Every accessor takes the instance and integer selectors; extra integer
  // arguments are ignored by accessors that take fewer.
  using Accessor = const void* (*)(void*, int, int, int, int, int, int);
  if (!module_ || !instance) return nullptr;
  auto fn = reinterpret_cast<Accessor>(GetProcAddress(module_, accessor));
  return fn ? fn(instance, a, b, c, d, e, f) : nullptr;
}

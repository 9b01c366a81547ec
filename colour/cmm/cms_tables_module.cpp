/*
 * Wraps the exports of a dynamically loaded table library in typed calls. The constructor takes a
 * library reference and the destructor drops it; in between, each call looks its export up by
 * name, checks it and the instance, and passes its arguments on. Table pointers are returned as
 * the library gave them, without a copy, so use them while this object and the instance live.
 */
#include "colour/cmm/cms_tables_module.h"

#include "colour/cmm/cms_module_state.h"
#include "platform/module/module.h"

CMS_TablesModule::CMS_TablesModule() {
  // An empty path skips the load and leaves the module handle null.
  if (CMS_TablesDllPath[0]) module_ = LoadLibraryA(CMS_TablesDllPath);
}

CMS_TablesModule::~CMS_TablesModule() {
  if (module_) FreeLibrary(module_);
}

// Fn must match the export's real signature, since the lookup goes by name alone and the compiler
// cannot check it. The template can stay in this source file because it is private and used only
// by the methods below.
template <typename Fn>
Fn CMS_TablesModule::Find(const char* name) const {
  return ze::ProcAddress<Fn>(module_, name);
}

namespace {
const uint8_t* Bytes(const void* p) { return static_cast<const uint8_t*>(p); }
}  // namespace

CMS_TableManager* CMS_TablesModule::GetInstance() const {
  auto fn = Find<CMDT_GetInstFn>("getinst");
  return fn ? fn() : nullptr;
}

void CMS_TablesModule::DeleteInstance(CMS_TableManager* instance) const {
  auto fn = Find<CMDT_DelInstFn>("delinst");
  if (fn && instance) fn(instance);
}

const uint8_t* CMS_TablesModule::OtherTable(CMS_TableManager* instance) const {
  auto fn = Find<CMDT_GetTableFn>("stGetOTHERTBL");
  return fn && instance ? Bytes(fn(instance)) : nullptr;
}

const uint8_t* CMS_TablesModule::CcmParam(CMS_TableManager* instance, int kind) const {
  auto fn = Find<CMDT_GetTable1Fn>("stGetCCMPARAM");
  return fn && instance ? Bytes(fn(instance, kind)) : nullptr;
}

const uint8_t* CMS_TablesModule::BlackTable(CMS_TableManager* instance, int t) const {
  auto fn = Find<CMDT_GetTable1Fn>("stGetBKTBL");
  return fn && instance ? Bytes(fn(instance, t)) : nullptr;
}

const uint8_t* CMS_TablesModule::FilterConf(CMS_TableManager* instance, int t) const {
  auto fn = Find<CMDT_GetTable1Fn>("stGetFILTERCONF");
  return fn && instance ? Bytes(fn(instance, t)) : nullptr;
}

const uint8_t* CMS_TablesModule::ConfigurationTable(const char* accessor, CMS_TableManager* instance, int mode,
                                                    int res, int kind, int depth) const {
  // The accessor must name an export taking the instance and four ints; another signature would be
  // called with the wrong arguments.
  auto fn = Find<CMDT_GetTable4Fn>(accessor);
  return fn && instance ? Bytes(fn(instance, mode, res, kind, depth)) : nullptr;
}

const uint8_t* CMS_TablesModule::LabGrid(CMS_TableManager* instance, int mode, int res, int kind, int flag,
                                         int black, int depth) const {
  auto fn = Find<CMDT_GetTable6Fn>("stGetCCMLUT");
  return fn && instance ? Bytes(fn(instance, mode, res, kind, flag, black, depth)) : nullptr;
}

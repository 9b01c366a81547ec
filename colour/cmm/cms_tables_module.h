#pragma once
// The colour table module (its path is CMS_TablesDllPath), loaded by its
// path for as long as one object lives. Its exports are looked up by name
// before each use; an absent module or export makes every call answer null.
// Callers bracket their lookups with GetInstance and DeleteInstance.

#include <cstdint>

#include "colour/tables/cmdt_exports.h"
#include "platform/base/types.h"

class CMS_TablesModule {
 public:
  CMS_TablesModule();
  ~CMS_TablesModule();
  CMS_TablesModule(const CMS_TablesModule&) = delete;
  CMS_TablesModule& operator=(const CMS_TablesModule&) = delete;

  bool Loaded() const { return module_ != nullptr; }
  // getinst: the module's process-wide instance, created on first use.
  CMS_TableManager* GetInstance() const;
  // delinst: deletes the instance (null is ignored).
  void DeleteInstance(CMS_TableManager* instance) const;

  const uint8_t* OtherTable(CMS_TableManager* instance) const;
  const uint8_t* CcmParam(CMS_TableManager* instance, int kind) const;
  const uint8_t* BlackTable(CMS_TableManager* instance, int t) const;
  const uint8_t* FilterConf(CMS_TableManager* instance, int t) const;
  // A per-configuration table: accessor is one of "stGetGAMMATBL",
  // "stGetDATARF_C", "stGetCONVERT", "stGetGRADATDENSITY", "stGetTARGETDENSITY".
  const uint8_t* ConfigurationTable(const char* accessor, CMS_TableManager* instance, int mode, int res, int kind,
                                    int depth) const;
  const uint8_t* LabGrid(CMS_TableManager* instance, int mode, int res, int kind, int flag, int black,
                         int depth) const;

 private:
  template <typename Fn>
  Fn Find(const char* name) const;

  HMODULE module_ = nullptr;
};

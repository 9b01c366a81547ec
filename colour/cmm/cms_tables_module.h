#pragma once
// The colour table module (its path is CMS_TablesDllPath), loaded by its
// path for as long as one object lives. Its accessors are looked up by name
// before each use; an absent module or export makes every call answer null.

#include "platform/base/types.h"

class CMS_TablesModule {
 public:
  CMS_TablesModule();
  ~CMS_TablesModule();
  CMS_TablesModule(const CMS_TablesModule&) = delete;
  CMS_TablesModule& operator=(const CMS_TablesModule&) = delete;

  bool Loaded() const { return module_ != nullptr; }
  // getinst: the module's process-wide instance, created on first use.
  void* GetInstance() const;
  // delinst: deletes the instance (null is ignored).
  void DeleteInstance(void* instance) const;
  // An accessor of the stGet family with up to six integer selectors after
  // the instance; null when the module or the export is absent.
  const void* GetTable(const char* accessor, void* instance, int a = 0, int b = 0, int c = 0, int d = 0, int e = 0,
                       int f = 0) const;

 private:
  HMODULE module_ = nullptr;
};

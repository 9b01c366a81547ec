#pragma once
// The black-table maker: fetches the black-generation curve, the per-level
// ink limits and the post-process flags from the colour table module for the
// output post-process. One object at a time in the process.

#include <cstdint>

#include "colour/cmm/cms_tables_module.h"
#include "colour/cmm/cms_transform_block.h"

class CMS_MakeBlackTable {
 public:
  // The process-wide maker: the existing one, else a new one (mode 4, flag 1,
  // value 0, the table module loaded); null without memory.
  static CMS_MakeBlackTable* Instance();

  virtual ~CMS_MakeBlackTable();
  CMS_MakeBlackTable(const CMS_MakeBlackTable&) = delete;
  CMS_MakeBlackTable& operator=(const CMS_MakeBlackTable&) = delete;

  // Fills the record's black-generation table, limit table and flags; 0 on
  // success. A missing module, accessor or table answers 1 and leaves the
  // record untouched.
  int MakeTable(CMS_PostProcessRecord* record);

  int mode = 4;   // 3 selects tables 0 and 1, anything else 2 and 3
  int flag = 1;   // the second table of the pair when not 0
  int value = 0;  // limit column 1, 2 or 3; anything else column 0

 private:
  CMS_MakeBlackTable() = default;
  CMS_TablesModule tables_;
};

// The limit of one level: L when positive, else L plus the table's own
// limit, kept within 510..1020.
uint16_t CMS_BlackLimit(int32_t setting, uint16_t tableLimit);

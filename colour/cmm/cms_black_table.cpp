/*
 * Fills a post-process record with a black-generation curve, 256 limits and a flag word read from
 * the colour table module. MakeTable picks the table from mode and flag, does its reads between
 * GetInstance and DeleteInstance, and passes each limit through CMS_BlackLimit.
 */
#include "colour/cmm/cms_black_table.h"

#include <new>

namespace {

CMS_MakeBlackTable* g_maker = nullptr;

uint16_t LE16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
int32_t LE32s(const uint8_t* p) { return int32_t(CMS_LoadLE32(p)); }

// The limit settings in the table of constants: 32-bit integers at index
// 14505 + 4t + column.
constexpr size_t kLimitSettingsAt = 14505 * 4;

}  // namespace

CMS_MakeBlackTable* CMS_MakeBlackTable::Instance() {
  if (!g_maker) g_maker = new (std::nothrow) CMS_MakeBlackTable;
  return g_maker;
}

CMS_MakeBlackTable::~CMS_MakeBlackTable() {
  if (g_maker == this) g_maker = nullptr;
}

// Setting -100 with a table limit of 1000 gives 900; setting 0 leaves the table's limit, still
// clamped.
uint16_t CMS_BlackLimit(int32_t setting, uint16_t tableLimit) {
  const int64_t limit = setting > 0 ? setting : int64_t(setting) + tableLimit;
  return uint16_t(limit < 510 ? 510 : limit > 1020 ? 1020 : limit);
}

int CMS_MakeBlackTable::MakeTable(CMS_PostProcessRecord* record) {
  if (!record || !record->blackTable || !record->limitTable) return 1;
  CMS_TableManager* instance = tables_.GetInstance();
  if (!instance) return 1;
  const int t = (mode == 3 ? 0 : 2) + (flag != 0 ? 1 : 0);
  const uint8_t* black = tables_.BlackTable(instance, t);
  const uint8_t* other = tables_.OtherTable(instance);
  if (!black || !other) {
    tables_.DeleteInstance(instance);
    return 1;
  }
  const int column = value >= 1 && value <= 3 ? value : 0;
  // Four settings per table: mode 3 with flag 1 gives t = 1, and value 2 then reads integer 14505
  // + 4 + 2 = 14511.
  const int32_t setting = LE32s(other + kLimitSettingsAt + 4 * (4 * t + column));
  for (int i = 0; i < 256; ++i) {
    record->blackTable[i] = LE16(black + 2 * i);
    record->limitTable[i] = CMS_BlackLimit(setting, LE16(black + 512 + 2 * i));
  }
  record->flags = CMS_LoadLE32(black + 1024);
  tables_.DeleteInstance(instance);
  return 0;
}

#include "driver/common/gdi/module_entries.h"

#include <gtest/gtest.h>

namespace {

TEST(ModuleEntries, EnableDriverTakesOnlyAnEngineThatCanUseTheTable) {
  DRVFN table[2] = {};
  struct Case {
    const char* what;
    ULONG engine, size;
    bool withRecord, filled;
  } cases[] = {
      {"the NT4 engine", DDI_DRIVER_VERSION_NT4, sizeof(DRVENABLEDATA), true, true},
      {"a newer engine", DDI_DRIVER_VERSION_NT4 + 0x100, sizeof(DRVENABLEDATA) + 8, true, true},
      {"an older engine", DDI_DRIVER_VERSION_NT4 - 1, sizeof(DRVENABLEDATA), true, false},
      {"a short record", DDI_DRIVER_VERSION_NT4, sizeof(DRVENABLEDATA) - 1, true, false},
      {"no record", DDI_DRIVER_VERSION_NT4, sizeof(DRVENABLEDATA), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DRVENABLEDATA data{0xEEEEu, 0xEEEEu, nullptr};
    EXPECT_EQ(FillDriverEnableData(c.engine, c.size, c.withRecord ? &data : nullptr, 2, table) != FALSE, c.filled);
    EXPECT_EQ(data.iDriverVersion, c.filled ? DDI_DRIVER_VERSION_NT4 : 0xEEEEu);
    EXPECT_EQ(data.c, c.filled ? 2u : 0xEEEEu);
    EXPECT_EQ(data.pdrvfn, c.filled ? table : nullptr);
  }
}

}  // namespace

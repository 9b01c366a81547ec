// Step tables of the pattern creator's direct image copy: for each source
// pixel of one period, how many destination pixels it covers when s source
// pixels are stretched onto n by whole-pixel repetition. The table is used
// cyclically.
#pragma once

#include <vector>

#include "platform/base/types.h"

struct StepTable {
    INT source = 0;
    INT destination = 0;
    std::vector<INT> entries;
};

// The cached table for (s, n), built on a miss; the 100 most recently used
// tables are kept. Null for s < 1 or n < 0, or when the table cannot be
// allocated ("ERROR : memory pool get error\n"). A table stays valid until
// 100 other tables have been asked for.
const StepTable* GetStepTable(INT source, INT destination);
void ClearStepTables();

#pragma once
// The standard and extra source tables the Strata family and the XPS
// plug-in share. Each module keeps its own copy: its string module names
// the rows.

#include <cstddef>

#include "platform/base/little_endian.h"
#include "platform/base/types.h"

// A row of the standard or extra source table (the display name loaded
// from the string module).
struct ModelSourceRow {
  ze::LeI16 id;
  ze::Le16 nameId;
  ze::LeText<30> name;
};
static_assert(sizeof(ModelSourceRow) == 64);

constexpr size_t kModelSourceRows = 32;      // 8 in use
constexpr size_t kModelExtraSourceRows = 9;  // ids 512..520

// A module's standard and extra source tables, started with their ids and
// name string ids (names empty).
struct ModelSourceTables {
  ModelSourceRow sources[kModelSourceRows];
  ModelSourceRow extra[kModelExtraSourceRows];
  ModelSourceTables();
};

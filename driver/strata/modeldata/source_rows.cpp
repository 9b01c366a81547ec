/*
 * Fills the source tables with ids and name string ids when a ModelSourceTables is constructed,
 * leaving the names empty.
 */
#include "driver/strata/modeldata/source_rows.h"

#include <algorithm>
#include <iterator>

namespace {

ModelSourceRow Source(SHORT id, WORD nameId) {
  ModelSourceRow r{};
  r.id.set(id);
  r.nameId.set(nameId);
  return r;
}

}  // namespace

ModelSourceTables::ModelSourceTables() : sources{}, extra{} {
  const ModelSourceRow standard[] = {Source(7, 211),   Source(1, 200),   Source(259, 201), Source(260, 204),
                                     Source(261, 209), Source(262, 210), Source(258, 202), Source(4, 203)};
  std::copy(std::begin(standard), std::end(standard), sources);
  // Ids and name ids rise together: the ninth row, i = 8, gets 520 and 9808.
  for (size_t i = 0; i < kModelExtraSourceRows; ++i)
    extra[i] = Source(static_cast<SHORT>(512 + i), static_cast<WORD>(9800 + i));
}

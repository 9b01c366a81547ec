/*
 * Looks up a paper's string ids from a starting row onward, so a repeated paper id resolves by
 * position.
 */
#include "driver/strata/modeldata/family_tables.h"

void FindBuiltInPaperIds(const BuiltInPaperTable& table, WORD paperId, size_t from, WORD* nameId, WORD* helpId) {
  const BuiltInPaperIds* hit = &table[0];
  for (size_t i = from; i < table.size(); ++i) {
    if (table[i].id == paperId) {
      hit = &table[i];
      break;
    }
  }
  *nameId = hit->nameId;
  *helpId = hit->helpId;
}

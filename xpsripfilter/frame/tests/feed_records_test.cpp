/*
 * Checks LookupRotation with a table of rotation and feed records, built byte by byte, against the
 * rotation expected for a paper, a bin and an edge.
 */
#include "xpsripfilter/frame/feed_records.h"

#include <gtest/gtest.h>

namespace zepxps {
namespace {

// Packs each pair, value first and paper second, into one record, low byte first: value 3 becomes
// 03 00 00 00 at its offset.
std::vector<BYTE> Records(std::initializer_list<std::pair<DWORD, DWORD>> value_paper) {
  std::vector<BYTE> bytes;
  for (auto [value, paper] : value_paper) {
    std::vector<BYTE> rec(kFeedRecordSize, 0xEE);  // form name is not read
    for (int i = 0; i < 4; ++i) {
      rec[kFeedRecordValueOffset + i] = BYTE(value >> (8 * i));
      rec[kFeedRecordPaperOffset + i] = BYTE(paper >> (8 * i));
    }
    bytes.insert(bytes.end(), rec.begin(), rec.end());
  }
  return bytes;
}

TEST(LookupRotation, Table) {
  struct Case {
    const char* name;
    std::vector<BYTE> rotation, feed;
    DWORD paper, bin;
    bool long_edge;
    DWORD want;
  };
  // Of two records for one paper the first counts: {2, 9} before {3, 9} gives 2. A feed record for
  // paper 8 leaves paper 9 with its rotation record's value.
  const Case cases[] = {
      {"no records", {}, {}, 9, 7, false, 0},
      {"rotation only", Records({{1, 8}, {2, 9}, {3, 9}}), {}, 9, 7, true, 2},
      {"front tray selectable, long edge", Records({{2, 9}}), Records({{1, 9}}), 9, 257, true, 1},
      {"other bin, choice 1 not selectable", Records({{2, 9}}), Records({{1, 9}}), 9, 2, true, 2},
      {"other bin, choice 2, long edge 0->3", {}, Records({{2, 9}}), 9, 2, true, 3},
      {"choice 3, short edge 3->0", Records({{3, 9}}), Records({{3, 9}}), 9, 4, false, 0},
      {"choice 3, short edge 1->2", Records({{1, 9}}), Records({{3, 9}}), 9, 1, false, 2},
      {"choice for another paper", Records({{2, 9}}), Records({{3, 8}}), 9, 1, true, 2},
      {"partial record ignored", [] { auto r = Records({{3, 9}}); r.resize(71); return r; }(), {}, 9, 1, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LookupRotation(FeedRecords(c.rotation), FeedRecords(c.feed), c.paper, c.bin, c.long_edge), c.want);
  }
}

}  // namespace
}  // namespace zepxps

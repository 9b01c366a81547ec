/*
 * Checks how job parameters are escaped and which pages of a job count as designated. Both run on
 * plain values: the page rules need just a DEVMODE and a job record, which is handed back in for
 * page after page and carries the position between calls.
 */
#include "driver/pcl/ui/document_events.h"

#include <cstring>
#include <memory>

#include <gtest/gtest.h>

namespace {

TEST(JobParameterText, EscapesAndCuts) {
  // A backslash and a digit stand for each special character: 0 for the backslash itself, 1 for
  // tab, 2 for space, 3 for the equals sign, 4 for the semicolon.
  EXPECT_EQ(EscapeJobParameter(u"a;b=c d"), u"a\\4b\\3c\\2d");
  EXPECT_EQ(EscapeJobParameter(u"C:\\x\ty"), u"C:\\0x\\1y");
  EXPECT_EQ(EscapeJobParameter(std::u16string(100, u'x')).size(), 79u);
  // A pair that would pass the 79th character is left out whole.
  EXPECT_EQ(EscapeJobParameter(std::u16string(78, u'x') + u";"), std::u16string(78, u'x'));
}

TEST(DesignatedPage, Rules) {
  // A custom poster, posterSheets -1, takes rows times columns instead: 1 x 3 designates three
  // pages, and the fourth is plain again.
  struct Case {
    const char* name;
    LONG layout, signature;
    DWORD bookletFlags;
    LONG selector264, posterSheets, posterRows, posterColumns;
    SHORT manual;
    LONG manualPages;
    SHORT source;
    std::vector<bool> pages;  // designated, page by page
  } cases[] = {
      {"booklet 1 sheet, plain", 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, {false, true, false}},
      {"booklet 1 sheet, bit 1", 1, 0, 2, 1, 0, 0, 0, 0, 0, 1, {true, false, false}},
      {"booklet 1 sheet, bit 5", 1, 0, 0x20, 1, 0, 0, 0, 0, 0, 1, {false, false, true}},
      {"booklet selector 0", 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, {false, false, false}},
      {"poster of 4 tiles", 2, 0, 0, 0, 4, 2, 2, 0, 0, 1, {true, true, true, true, false}},
      {"poster custom 3 x 1", 2, 0, 0, 0, -1, 1, 3, 0, 0, 1, {true, true, true, false}},
      {"manual duplex 5 pages, tray 1", 0, 0, 0, 0, 0, 0, 0, 1, 5, 1, {false, false, false, true, false}},
      {"manual duplex, source 4", 0, 0, 0, 0, 0, 0, 0, 1, 5, 4, {false, true, false}},
      {"plain", 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, {true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto dm = std::make_unique<DriverDevmode>();
    // Fields that a case does not name are thereby 0.
    std::memset(static_cast<void*>(dm.get()), 0, sizeof *dm);
    dm->layoutMode.set(c.layout);
    dm->bookletSignature.set(c.signature);
    dm->bookletFlags.set(c.bookletFlags);
    dm->zero264.set(c.selector264);
    dm->posterSheets.set(c.posterSheets);
    dm->posterRows.set(c.posterRows);
    dm->posterColumns.set(c.posterColumns);
    dm->manualDuplex.set(c.manual);
    dm->manualDuplexPages.set(c.manualPages);
    dm->pub.dmDefaultSource.set(c.source);
    DcJobRecord r{};
    // Each case starts a new record at -1.
    r.pageSelector = -1;
    std::vector<bool> got;
    for (size_t i = 0; i < c.pages.size(); ++i) got.push_back(NextPageIsDesignated(r, *dm, 3));
    EXPECT_EQ(got, c.pages);
  }
}

}  // namespace

// The mark of finished raster rows between the drawing thread and a reader:
// rows read once marked are the rows drawn, the mark only rises, and the
// page's end wakes the reader either way. These run under ThreadSanitizer
// too (scripts/test.sh), which checks that the mark orders the rows' writes
// before their reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "xpsripfilter/records/raster_rows.h"

namespace {

using zepxps::RasterRowMark;

TEST(RasterRowMarkTest, ReaderSeesEveryRowAsDrawn) {
  constexpr LONG kRows = 500, kWidth = 64;
  for (const bool ends_drawn : {true, false}) {
    SCOPED_TRACE(ends_drawn ? "drawn" : "failed after row 300");
    std::vector<unsigned char> raster(static_cast<size_t>(kRows * kWidth), 0);
    RasterRowMark mark;
    LONG read = 0;
    bool wrong = false;
    std::thread reader([&] {
      while (read < kRows) {
        const LONG final_rows = mark.WaitFor(read + 1);
        if (final_rows < 0) return;
        for (; read < std::min(final_rows, kRows); ++read)
          for (LONG x = 0; x < kWidth; ++x) wrong |= raster[static_cast<size_t>(read * kWidth + x)] != read % 251 + 1;
      }
    });
    for (LONG y = 0; y < kRows; ++y) {
      if (!ends_drawn && y == 300) break;
      for (LONG x = 0; x < kWidth; ++x) raster[static_cast<size_t>(y * kWidth + x)] = static_cast<unsigned char>(y % 251 + 1);
      // Now and then a lower mark, as a later child reaching higher gives: no effect.
      mark.Raise(y % 7 == 3 ? y / 2 : y + 1);
    }
    mark.End(ends_drawn);
    reader.join();
    EXPECT_FALSE(wrong);
    // A failed page stops the reader wherever it is, the marked rows read or not.
    if (ends_drawn) {
      EXPECT_EQ(read, kRows);
    } else {
      EXPECT_LE(read, 300);
    }
  }
}

TEST(RasterRowMarkTest, FirstEndCounts) {
  RasterRowMark drawn;
  drawn.Raise(10);
  EXPECT_EQ(drawn.WaitFor(5), 10);
  drawn.End(true);
  drawn.End(false);
  drawn.Raise(20);
  EXPECT_EQ(drawn.WaitFor(1 << 30), RasterRowMark::kAllRows);

  RasterRowMark failed;
  failed.Raise(10);
  failed.End(false);
  failed.End(true);
  EXPECT_EQ(failed.WaitFor(5), -1);
}

}  // namespace

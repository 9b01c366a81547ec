// The spool writer over the spooler's WritePrinter, with its faults, and
// the PCL escape, PJL and HP-GL/2 writers.

#include <gtest/gtest.h>

#include "driver/pcl/gdi/tests/gdi_fixture.h"

namespace ze::testing {
namespace {

class SpoolTest : public PdevTest {};

TEST_F(SpoolTest, FullBufferGoesOutInOneWrite) {
  const std::string data(4096, 'x');
  DWORD written = 0;
  ASSERT_TRUE(PclWriteSpool(pdev_, data.data(), 4096, &written));
  EXPECT_EQ(written, 4096u);
  EXPECT_EQ(pdev_->spoolFill, 0u);
  EXPECT_EQ(ze::spooler::WritePrinterCalls(), 1u);
  EXPECT_TRUE(PclWriteSpool(pdev_, data.data(), 0, &written));
  EXPECT_FALSE(PclWriteSpool(pdev_, nullptr, 3, &written));
  // Bytes held, then a long write: the buffer is filled and sent, whole
  // buffers follow in writes of 4096, the rest is held.
  std::string more;
  for (int i = 0; i < 10000; ++i) more += static_cast<char>(i * 13);
  ASSERT_TRUE(PclWriteSpool(pdev_, "abc", 3, &written));
  ASSERT_TRUE(PclWriteSpool(pdev_, more.data(), static_cast<DWORD>(more.size()), &written));
  EXPECT_EQ(written, 10000u);
  EXPECT_EQ(ze::spooler::WritePrinterCalls(), 3u);
  EXPECT_EQ(pdev_->spoolFill, 10003u - 2 * 4096);
  EXPECT_EQ(Job(), data + "abc" + more);
}

// A spooler that takes part of each buffer still gets every byte, in order;
// one that takes nothing or fails marks the write failed.
TEST_F(SpoolTest, ShortWritesAndFailures) {
  std::string data;
  for (int i = 0; i < 10000; ++i) data += static_cast<char>(i * 7);
  ze::spooler::SetWriteFaults({0, false, 1000});
  DWORD written;
  ASSERT_TRUE(PclWriteSpool(pdev_, data.data(), static_cast<DWORD>(data.size()), &written));
  ASSERT_TRUE(PclFlushSpool(pdev_));
  EXPECT_EQ(pdev_->status & kStatusWriteFailed, 0u);
  EXPECT_EQ(Job(), data);

  DOC_INFO_1W doc{const_cast<LPWSTR>(u"again"), nullptr, nullptr};
  jobId_ = StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&doc));
  ze::spooler::SetWriteFaults({2, true, 0});
  ASSERT_TRUE(PclWriteSpool(pdev_, data.data(), 4096, &written));
  EXPECT_FALSE(PclWriteSpool(pdev_, data.data(), 4096, &written));
  EXPECT_NE(pdev_->status & kStatusWriteFailed, 0u);
  EXPECT_EQ(pdev_->spoolFill, 0u);  // the failed buffer's bytes are dropped
  // Later escapes are still tried; they report through the status only.
  EXPECT_TRUE(PclEmitEscape(pdev_, "\x1B&l", 'x', "1", TRUE));
}

TEST_F(SpoolTest, EscapesOfOneGroupShareTheirPrefix) {
  PclEmitEscape(pdev_, "\x1B*b", 'm', "5", FALSE);
  PclEmitEscape(pdev_, "\x1B*b", 'w', "10", TRUE);
  PclEmitEscape(pdev_, "\x1B&f", 'y', "1", FALSE);
  PclEmitEscape(pdev_, "\x1B&f", 'x', "3", TRUE);
  PclEmitEscape(pdev_, "\x1B&f", 'x', "4", TRUE);  // a closed group starts again
  PclEmitEscape(pdev_, "\x1B*r", 'B', nullptr, TRUE);
  EXPECT_EQ(Job(), "\x1B*b5m10W\x1B&f1y3X\x1B&f4X\x1B*rB");
}

TEST_F(SpoolTest, BlockEscapesPjlAndHpgl) {
  BYTE buffer[32] = {};
  AdaptiveBlock block{buffer, sizeof buffer, 0, 0};
  EXPECT_EQ(AppendEscapeToBlock(&block, "\x1B*b", 1, 'C', TRUE), -1);
  EXPECT_EQ(block.count, 0u);
  EXPECT_EQ(AppendEscapeToBlock(&block, "\x1B*b", -12, 'y', TRUE), 7);
  EXPECT_EQ(AppendEscapeToBlock(&block, nullptr, 70000, 'm', FALSE), 5);  // 16-bit: 4464
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), block.count), "\x1B*b-12Y4464m");
  BYTE tiny[4];
  AdaptiveBlock small{tiny, sizeof tiny, 0, 0};
  EXPECT_EQ(AppendEscapeToBlock(&small, "\x1B*b", 100, 'y', TRUE), -1);

  PclWritePjlLine(pdev_, "@PJL SET COPIES=", "\n", "2");
  PclWritePjlLine(pdev_, "@PJL ENTER LANGUAGE=PCL\n", nullptr, nullptr);
  WriteHpgl(pdev_, "SD4,%f,5,%d;", 2560, 1);
  WriteHpgl(pdev_, "LM%d;", 3);
  SwitchToPcl(pdev_);
  EXPECT_EQ(Job(), "@PJL SET COPIES=2\n@PJL ENTER LANGUAGE=PCL\n\x1B%0BSD4,10,5,1;LM3;\x1B%0A");
}

TEST_F(SpoolTest, PrePrintInfo) {
  pdev_->devmode.pub.dmColor.set(2);
  pdev_->devmode.pub.dmDuplex.set(2);
  pdev_->devmode.pub.dmCollate.set(1);
  DmBytes(pdev_)[1060] = 0x10;
  pdev_->devmode.nupColumns.set(2);
  pdev_->devmode.nupRows.set(1);
  SetDmWord(pdev_, 898, 1);
  SetDmWord(pdev_, 2792, 1);
  pdev_->copies = 3;
  pdev_->pjlPaper = 9;
  pdev_->pageCount = 4;
  ASSERT_TRUE(WritePrePrintInfo(pdev_));
  EXPECT_EQ(Job(),
            "@PJL COMMENT PREPRINTINFO : QTY=3\n"
            "@PJL COMMENT PREPRINTINFO : COPIES=1\n"
            "@PJL COMMENT PREPRINTINFO : RENDERMODE=COLOR\n"
            "@PJL COMMENT PREPRINTINFO : PAPERSIZE=9\n"
            "@PJL COMMENT PREPRINTINFO : PRINTPAGES=4\n"
            "@PJL COMMENT PREPRINTINFO : PRINTLAYOUT=NORMAL\n"
            "@PJL COMMENT PREPRINTINFO : DUPLEX=DUPLEX\n"
            "@PJL COMMENT PREPRINTINFO : MULTIPAGE=2\n"
            "@PJL COMMENT PREPRINTINFO : SPREADPAGE=1\n"
            "@PJL COMMENT PREPRINTINFO : OFFICEMODE=ON\n"
            "@PJL COMMENT PREPRINTINFO : TONERSAVEMODE=OFF\n");
}

}  // namespace
}  // namespace ze::testing

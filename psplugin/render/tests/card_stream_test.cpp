#include "psplugin/render/card_stream.h"

#include <gtest/gtest.h>

namespace {

const std::string kUel = "\x1B%-12345X";

TEST(CardHeaderScanner, TheFullPlainHeader) {
  HeaderScanner scanner(0x0002001E);  // 2 hours 30 minutes
  const std::string header = kUel + "@PJL JOB NAME=\"Plan\"\r\n@PJL COMMENT Device Name :ZE Colour PS\r\n" +
                             "@PJL COMMENT Version     :1.6.6.0\r\n" +
                             "@PJL ZEPAUXJOBINFO DATA=\"ComputerName=HOST\"\r\n" +
                             "@PJL ZEPAUXJOBINFO DATA=\"UserName=ann\"\r\n";
  EXPECT_EQ(scanner.Scan(header, true), HeaderScanner::kCollecting);
  // The reception line split across two blocks is read whole.
  EXPECT_EQ(scanner.Scan("@PJL ZEPAUXJOBINFO DATA=\"Recep", true), HeaderScanner::kCollecting);
  EXPECT_EQ(scanner.Scan("tionTime=2026/12/27 15:30\"\r\n@PJL ENTER LANGUAGE=POSTSCRIPT\n", true),
            HeaderScanner::kInformationComplete);
  EXPECT_EQ(scanner.BuildCardJobHeader(true),
            kUel + "@PJL JOB NAME=\"Plan\"\r\n@PJL COMMENT Device Name :ZE Colour PS\r\n"
                   "@PJL COMMENT Version     :1.6.6.0\r\n@PJL ZEPAUXJOBINFO DATA=\"ComputerName=HOST\"\r\n"
                   "@PJL ZEPAUXJOBINFO DATA=\"UserName=ann\"\r\n"
                   "@PJL ZEPAUXJOBINFO DATA=\"ReceptionTime=2026/12/27 15:30\"\r\n"
                   "@PJL ZEPAUXJOBINFO DATA=\"KeepingTime=02:30\"\r\n");
  // Without a card reader the two comments are neither looked for nor sent.
  EXPECT_EQ(scanner.BuildCardJobHeader(false).find("COMMENT"), std::string::npos);
}

TEST(CardHeaderScanner, WhereCollectingEnds) {
  HeaderScanner plain(0);
  EXPECT_EQ(plain.Scan(kUel + "@PJL JOB NAME=\"x\"\r\n", false), HeaderScanner::kCollecting);
  EXPECT_EQ(plain.Scan("@PJL ENTER LANGUAGE=POSTSCRIPT\n", false), HeaderScanner::kHeaderEnded);
  HeaderScanner eps(0);
  EXPECT_EQ(eps.Scan("%!PS-Adobe-3.0 EPSF-3.0\n", false), HeaderScanner::kHeaderEnded);
  // 40000 bytes without a pattern: the header has ended once more than 32767 are in.
  HeaderScanner bulk(0);
  EXPECT_EQ(bulk.Scan(std::string(20000, 'a'), false), HeaderScanner::kCollecting);
  EXPECT_EQ(bulk.Scan(std::string(20000, 'a'), false), HeaderScanner::kHeaderEnded);
  // A line longer than 255 bytes counts as found and empty.
  HeaderScanner longLine(0);
  longLine.Scan("@PJL JOB NAME=\"" + std::string(300, 'n') + "\"\r\n@PJL ENTER LANGUAGE=POSTSCRIPT\n", false);
  EXPECT_EQ(longLine.BuildCardJobHeader(false).substr(0, 11), kUel + "\r\n");
}

}  // namespace

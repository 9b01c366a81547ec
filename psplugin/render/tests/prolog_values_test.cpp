/*
 * Checks the globaldict entries written for the printer's prolog, both as text and as values read
 * back by Ghostscript. The writers append to a StringOutput; a test adds PostScript that prints
 * the entries and compares what comes out, so wrong syntax shows as well as wrong numbers.
 */
#include "psplugin/render/prolog_values.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

class StringOutput : public PsOutput {
 public:
  DWORD Write(const void* data, DWORD size) override {
    bytes.append(static_cast<const char*>(data), size);
    return size;
  }
  std::string bytes;
};

std::string RunGhostscript(const std::string& program) {
  char tmpl[] = "/tmp/ze_ps_prolog_XXXXXX";
  std::string dir = mkdtemp(tmpl);
  std::ofstream(dir + "/job.ps", std::ios::binary) << program;
  std::string out;
  FILE* p = popen(("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=nullpage " + dir + "/job.ps 2>&1").c_str(), "r");
  char buf[512];
  while (p && fread(buf, 1, 1, p) == 1) out.push_back(buf[0]);
  if (p) pclose(p);
  std::filesystem::remove_all(dir);
  return out;
}

TEST(PsPrologValues, FormatHundredths) {
  struct Row {
    int n;
    const char* text;
  } rows[] = {{0, "0.00"}, {5, "0.05"}, {-123, "-1.23"}, {12345, "123.45"}, {-5, "-0.05"}};
  // -5 is the hard one: integer division by 100 gives 0 and loses the sign, so the sign has to be
  // written apart from the digits.
  for (const Row& r : rows) EXPECT_EQ(FormatHundredths(r.n), r.text) << r.n;
}

TEST(PsPrologValues, GlobalValuesAsThePrinterReadsThem) {
  PsOemDevmode dm{};
  dm.nupIndex = 2;
  dm.orientationIndex = 1;
  DEVMODEW pub{};
  pub.dmColor.set(2);
  StringOutput out;
  ASSERT_TRUE(WriteGlobalDictValues(out, dm, pub, true));
  EXPECT_EQ(out.bytes.substr(0, 40), std::string("globaldict /ZE@NupNumber 4 put \r\n\nglobal"));
  EXPECT_NE(out.bytes.find("globaldict /ZE@ICCARD true  put \r\n\n"), std::string::npos);
  EXPECT_EQ(RunGhostscript(out.bytes + "globaldict /ZE@NupNumber get = globaldict /ZE@Orientation get =\n"
                                       "globaldict /ZE@ColorMono get = globaldict /ZE@ICCARD get =\n"),
            "4\n1\n2\ntrue\n");
  // The count does not follow from the index by doubling: 5 gives 16, 6 gives 2 again and 7 gives
  // 1.
  for (auto [index, pages] : {std::pair{0, 1}, {1, 2}, {5, 16}, {6, 2}, {7, 1}}) EXPECT_EQ(GetNupCount(index), pages);
}

TEST(PsPrologValues, PositionAdjustmentOfBothSides) {
  PsOemDevmode dm{};
  // Has to come first, as it sets the neutral values that the lines below change in part; the rest
  // print as 1.0 and 0.0.
  WritePsResetSet(dm);
  dm.positionAdjust.set(1);
  // Index 1 is the front and 2 the back. Scales are in ten-thousandths, and an offset of 10 is 1
  // mm, or 2.83 points. The Y offset and the skew change sign on the way out.
  dm.scaleX[1].set(10050);
  dm.offsetX[1].set(10);
  dm.offsetY[1].set(10);
  dm.skew[1].set(25);
  dm.offsetX[2].set(-10);
  dm.scaleY[2].set(9800);
  DEVMODEW pub{};
  pub.dmDisplayFlags.set(1);
  pub.dmDuplex.set(2);
  StringOutput out;
  WriteDuplexCorrection(out, dm, pub);
  EXPECT_NE(out.bytes.find("globaldict /ZE@_ScaleXFront 1.0050 put \r\n\n"), std::string::npos);
  EXPECT_EQ(RunGhostscript(out.bytes +
                           "[/ZE@_ScaleXFront /ZE@_ScaleYFront /ZE@_OffsetXFront /ZE@_OffsetYFront /ZE@_SkewFront\n"
                           " /ZE@_ScaleXBack /ZE@_ScaleYBack /ZE@_OffsetXBack /ZE@_OffsetYBack /ZE@_SkewBack\n"
                           " /ZE@_Duplex_Correction] { globaldict exch get =only ( ) print } forall\n"),
            "1.005 1.0 2.83 -2.83 -0.25 1.0 0.98 -2.83 0.0 0.0 true ");

  // Off, or more than one page per sheet: nothing.
  pub.dmDisplayFlags.set(4);
  // positionAdjust is still 1, so the 4 pages per sheet alone stop the output.
  StringOutput none;
  WriteDuplexCorrection(none, dm, pub);
  EXPECT_EQ(none.bytes, "");
}

}  // namespace

/*
 * Runs printer events through drvui on the colour sample printer. The options file has to be in
 * the machine root before initialize, whose output must show the matching printer data; upgrade
 * and refresh then run on the same root, and an event drvui does not know ends with status 2.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "tools/drvui/tests/drvui_fixture.h"

namespace {

using ze::testing::DrvuiRun;
using ze::testing::RunResult;

TEST_F(DrvuiRun, EventSetsThePrinterUpWithSafeModes) {
  const std::string windows = dir_ + "/machine/drives/c/Windows";
  std::filesystem::create_directories(windows);
  // PunchType 3 must come out below as PunchUnit 8.
  std::ofstream(windows + "/ZEPOPT.DAT") << "[printer-zebj-c8850]\r\nInstalled=495\r\nPunchType=3\r\n";
  RunResult r = Run("event printer-zebj-c8850 initialize");
  ASSERT_EQ(r.status, 0) << r.out;
  for (const char* line : {"PrinterData 1\n", "FreeMem 8192\n", "DirectRaster 0\n", "DeviceOption 11\n",
                           "SourceOption 4\n", "PunchUnit 8\n", "ZEBJ.INI mode 0644\n"})
    EXPECT_NE(r.out.find(line), std::string::npos) << line << r.out;
  r = Run("event printer-zebj-c8850 upgrade");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("PrinterData 1\n"), std::string::npos) << r.out;
  EXPECT_EQ(Run("event printer-zebj-c8850 refresh").status, 0);
  r = Run("event printer-zebj-c8850 delete");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.out.find("unknown event"), std::string::npos) << r.out;
}

}  // namespace

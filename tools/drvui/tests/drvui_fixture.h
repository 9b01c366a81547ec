#pragma once
// drvui run on copies of the PCL driver's sample printers, in a machine root
// of its own.

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// SourceDir, Slurp and the ticket helpers.
#include "driver/common/printschema/tests/ticket_fixture.h"

namespace ze::testing {

// What a shell command prints on its standard output.
inline std::string CommandOutput(const std::string& cmd) {
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  pclose(p);
  return out;
}

struct RunResult {
  int status = -1;
  std::string out;
};

class DrvuiRun : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/ze_drvui_test_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    const char* bin = std::getenv("ZE_BUILD_BIN");
    ASSERT_NE(bin, nullptr);
    program_ = std::string(bin) + "/drvui";
    std::filesystem::create_directories(dir_ + "/machine/drives/c/ProgramData/Zepdata/Drv/ZEBJ");
    // The printer folders with a copy of the driver package, so that the
    // caches the module writes stay in the test's folder.
    for (const char* sample : {"printer-zebj-c8850", "printer-zebj-m3100"}) {
      const std::string to = dir_ + "/" + sample;
      std::filesystem::create_directories(to + "/driver");
      for (const char* f : {"printer.ini", "data.ini"})
        std::filesystem::copy_file(SourceDir() + "/samples/" + sample + "/" + f, to + "/" + f);
      for (const auto& e : std::filesystem::directory_iterator(SourceDir() + "/samples/zebj-driver"))
        std::filesystem::copy_file(e.path(), to + "/driver/" + e.path().filename().string());
    }
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  RunResult Run(const std::string& args) {
    const std::string log = dir_ + "/out.txt";
    const std::string cmd = "cd '" + dir_ + "' && ZE_MACHINE_ROOT='" + dir_ + "/machine' XDG_DATA_HOME='" + dir_ +
                            "/home' '" + program_ + "' " + args + " > '" + log + "' 2>&1";
    RunResult r;
    const int rc = std::system(cmd.c_str());
    r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    r.out = Slurp(log);
    return r;
  }

  bool Exists(const std::string& name) { return std::filesystem::exists(dir_ + "/" + name); }

  // The files of the test folder, to show that a failing run left none.
  std::vector<std::string> Files() {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir_))
      if (e.is_regular_file() && e.path().filename() != "out.txt") out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }

  std::string dir_, program_;
};

}  // namespace ze::testing

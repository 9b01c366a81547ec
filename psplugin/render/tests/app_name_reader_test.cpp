#include "psplugin/render/app_name_reader.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/base/handles.h"
#include "platform/files/paths.h"
#include "platform/ipc/ipc.h"
#include "platform/spooler/spooler.h"

namespace {

class HandOffReader : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/ze_ps_handoff_XXXXXX";
    root_ = mkdtemp(tmpl);
    ze::files::SetMachineRoot(root_.c_str());
    const std::string dir = root_ + "/printers/a_b";
    std::filesystem::create_directories(dir + "/driver");
    std::ofstream(dir + "/printer.ini") << "[Driver]\nName=ZE Colour PS\n";
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"a_b"), &printer_, nullptr));
  }
  void TearDown() override {
    ClosePrinter(printer_);
    ze::files::SetMachineRoot(nullptr);
    std::filesystem::remove_all(root_);
  }
  std::string root_;
  HANDLE printer_ = nullptr;
};

// Writes a block into the job's mapping the way an application would;
// answers the two handles it keeps.
std::pair<HANDLE, HANDLE> LeaveName(const char16_t* block, size_t bytes, bool die_holding) {
  HANDLE mutex = CreateMutexW(nullptr, TRUE, u"Local\\a_b00000005B");
  HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 122, u"Local\\a_b00000005A");
  void* view = MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 122);
  std::memcpy(view, block, bytes);
  UnmapViewOfFile(view);
  if (die_holding) _exit(0);
  ReleaseMutex(mutex);
  return {mutex, mapping};
}

TEST_F(HandOffReader, TheNameIsCutAtSixtyCharacters) {
  char16_t block[61];
  for (char16_t& c : block) c = u'n';  // no terminator of its own
  auto [mutex, mapping] = LeaveName(block, sizeof block, false);
  EXPECT_EQ(ReadHandedOffName(printer_, 5), std::u16string(60, u'n'));
  EXPECT_EQ(ReadHandedOffName(printer_, 6), u"");  // another job's name is none
  CloseHandle(mapping);
  CloseHandle(mutex);
}

TEST_F(HandOffReader, AnApplicationThatDiedHoldingTheMutexGivesNoName) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) LeaveName(u"Half written", 26, true);
  int status = 0;
  waitpid(child, &status, 0);
  // The objects outlive the dead application only by their names.
  HANDLE mutex = OpenMutexW(MUTEX_ALL_ACCESS, FALSE, u"Local\\a_b00000005B");
  HANDLE mapping = OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, u"Local\\a_b00000005A");
  ASSERT_TRUE(mutex && mapping);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(ReadHandedOffName(printer_, 5), u"");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));  // not the whole wait
  CloseHandle(mapping);
  CloseHandle(mutex);
}

}  // namespace

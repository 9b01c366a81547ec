#include "psplugin/render/app_name_reader.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/base/handles.h"
#include "platform/files/paths.h"
#include "platform/ipc/ipc.h"
#include "platform/files/file_io.h"
#include "platform/spooler/spooler.h"
#include "platform/system/process.h"
#include "platform/sync/clock.h"
#include "platform/sync/sync.h"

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
  CloseHandle(mapping);
  CloseHandle(mutex);
}

// Another job's name is none. Without the writer's announcement no relay
// is coming and the job goes on at once; with it the pipe waits its 10 s
// for a relay that never comes.
TEST_F(HandOffReader, ThePipeIsWaitedForOnlyWhenTheRelayWasAnnounced) {
  ze::sync::TestClock clock;
  ULONGLONG start = GetTickCount64();
  EXPECT_EQ(ReadHandedOffName(printer_, 6), u"");
  EXPECT_EQ(GetTickCount64() - start, 0u);
  HANDLE announced = CreateMutexW(nullptr, FALSE, u"Local\\a_b00000006C");
  ASSERT_TRUE(announced);
  start = GetTickCount64();
  EXPECT_EQ(ReadHandedOffName(printer_, 6), u"");
  EXPECT_GE(GetTickCount64() - start, 10000u);
  EXPECT_LT(GetTickCount64() - start, 13000u);
  CloseHandle(announced);
}

// The spooler's thread (session 0) impersonates the application's user of
// session 1, whose Local names are that session's.
TEST_F(HandOffReader, TheImpersonatedUsersSessionNamesAreTriedAfterTheLocalOnes) {
  ze::system::SetProcessSessionId(0);
  HANDLE mutex = CreateMutexW(nullptr, TRUE, u"Session\\1\\a_b00000005B");
  HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 122, u"Session\\1\\a_b00000005A");
  void* view = MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 122);
  std::memcpy(view, u"Planner", 16);
  UnmapViewOfFile(view);
  ReleaseMutex(mutex);
  HANDLE user = nullptr;
  ASSERT_TRUE(WTSQueryUserToken(1, &user));
  ASSERT_TRUE(ImpersonateLoggedOnUser(user));
  EXPECT_EQ(ReadHandedOffName(printer_, 5), u"Planner");
  RevertToSelf();
  CloseHandle(user);
  CloseHandle(mapping);
  CloseHandle(mutex);
  ze::system::SetProcessSessionId(std::nullopt);
}

// Without a mutex the reader serves the job's pipe; the relay's one
// message is the name, cut at 60 characters.
TEST_F(HandOffReader, WithoutAMutexTheNameComesThroughTheJobsPipe) {
  struct Case {
    std::u16string sent;
    std::u16string read;
  } cases[] = {{u"Planner", u"Planner"}, {std::u16string(200, u'n'), std::u16string(60, u'n')}};
  HANDLE announced = CreateMutexW(nullptr, FALSE, u"Local\\a_b00000009C");
  for (const Case& c : cases) {
    std::thread relay([&] {
      for (int tries = 0; tries < 100; ++tries) {
        HANDLE pipe = CreateFileW(u"\\\\.\\pipe\\a_b\\00000009\\AppInfo", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (pipe != INVALID_HANDLE_VALUE) {
          DWORD written = 0;
          WriteFile(pipe, c.sent.c_str(), static_cast<DWORD>((c.sent.size() + 1) * 2), &written, nullptr);
          CloseHandle(pipe);
          return;
        }
        Sleep(50);
      }
    });
    EXPECT_EQ(ReadHandedOffName(printer_, 9), c.read);
    relay.join();
  }
  CloseHandle(announced);
}

// An application that keeps the job's mutex never lets its job hang: the
// reader gives up after 10 s and the job goes out without the name.
TEST_F(HandOffReader, AMutexHeldOnIsWaitedForTenSecondsOnly) {
  HANDLE mutex = CreateMutexW(nullptr, TRUE, u"Local\\a_b00000007B");
  ASSERT_TRUE(mutex);
  std::u16string name = u"unset";
  const auto start = std::chrono::steady_clock::now();
  std::thread reader([&] { name = ReadHandedOffName(printer_, 7); });
  reader.join();
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(name, u"");
  EXPECT_GE(waited, std::chrono::milliseconds(9900));
  EXPECT_LT(waited, std::chrono::seconds(20));
  ReleaseMutex(mutex);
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

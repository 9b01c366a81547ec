// The status-monitor program: started at a job's first write for the user
// at the console, once per console session, from its registry path, with
// the printer name as one argument; and the thread that starts it.

#include <unistd.h>

#include <chrono>

#include "langmon/status/status_monitor.h"
#include "langmon/status/tests/program_fixture.h"
#include "platform/system/process.h"

using lmtest::Model;

namespace {

const std::string kJob = lmtest::kUelText + "@PJL ENTER LANGUAGE=PCLXL\r\n" + std::string(2000, 'p') + lmtest::kUelText;

// Installs a real status program for a USB printer and reads the starts it logged. The console
// session can be replaced by a test, so TearDown resets it.
class ProgramStartTest : public lmtest::MonitorTest {
 protected:
  void TearDown() override {
    program_.reset();
    MonitorTest::TearDown();
    ze::system::ResetConsoleSession();
  }

  void InstallProgram(const std::vector<std::string>& commands, bool stay = true, const char* registryPath = nullptr) {
    // Drops the earlier program before the new one is constructed; assigning alone would build the
    // new one while the old one still exists.
    program_.reset();
    program_ = std::make_unique<lmtest::StatusProgramInstall>();
    // A null registryPath leaves the path to Install; the cases with an unusable path pass their
    // own text. The folder is asked for only after Install has run.
    MakePrinter(program_->Install(root_, BlockPath("USB001"), MutexPath("USB001"), {commands, stay, "", registryPath}));
    folder_ = program_->Folder();
  }
  std::vector<std::string> Starts() { return program_->Starts(); }
  std::vector<std::string> StartsOnceThere(size_t n) { return program_->StartsOnceThere(n); }
  void StopProgram() { program_->Stop(); }

  std::unique_ptr<lmtest::StatusProgramInstall> program_;
  std::string folder_;
};

TEST_F(ProgramStartTest, TheProgramStartsOnceForTheConsoleUserWithThePrinterNameAsOneArgument) {
  InstallProgram({"text", "WarningModeText", "PerDoc"});
  Load();
  HANDLE port = Open(u"USB001");
  ASSERT_NE(port, nullptr);
  PrintJob(port, kJob);
  // The second job finds the program running, so the log must still show one start.
  PrintJob(port, kJob);
  std::vector<std::string> starts = StartsOnceThere(1);
  ASSERT_EQ(starts.size(), 1u) << "one program for the console session";
  // The printer name has a space in it and must arrive unsplit as a single argument.
  EXPECT_NE(starts[0].find("\"argv\": [\"EXEC2LM\", \"Test Printer\"]"), std::string::npos) << starts[0];
  EXPECT_NE(starts[0].find("\"cwd\": \"" + folder_ + "\""), std::string::npos) << starts[0];
  // Standard input, output and error, and the descriptor that lists them.
  EXPECT_NE(starts[0].find("\"fds\": [0, 1, 2, 3]"), std::string::npos) << "no descriptor is inherited: " << starts[0];
  EXPECT_EQ(Field(StatusProgram("USB001", {"dump"}), "WarningModeText"), "\"PerDoc\"");
  // Only the end of the stream is compared, since status requests may come before the job.
  EXPECT_EQ(printer_->Received().substr(printer_->Received().size() - kJob.size()), kJob);

  // A program that ended is dropped; the next job starts it again.
  StopProgram();
  PrintJob(port, kJob);
  // The log keeps the first start, so a restart makes two entries.
  EXPECT_EQ(StartsOnceThere(2).size(), 2u);
}

TEST_F(ProgramStartTest, NoProgramStartsWithoutAUsableUserOrPath) {
  // Each case spoils one thing: the first two change the session and keep the default path, the
  // last two keep the test's own user and change the path.
  struct Case {
    const char* name;
    std::optional<ze::system::ConsoleSession> session;
    const char* registryPath;
  } cases[] = {
      {"no user at the console", std::nullopt, nullptr},
      {"another user at the console", ze::system::ConsoleSession{1, geteuid() + 1}, nullptr},
      {"a relative program path", ze::system::ConsoleSession{1, geteuid()}, "Zep Status\\zestatus.py"},
      {"a bare program name", ze::system::ConsoleSession{1, geteuid()}, "zestatus.py"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh printer for each case, so that a job received in an earlier case can't satisfy the
    // check.
    printer_ = std::make_unique<ze::fakeprinter::FakePrinter>();
    InstallProgram({"text", "WarningModeText", "PerDoc"}, true, c.registryPath);
    ze::system::SetConsoleSession(c.session);
    Load();
    HANDLE port = Open(u"USB001");
    ASSERT_NE(port, nullptr);
    PrintJob(port, kJob);
    // Read after the whole job has been printed, when a start at the first write would have been
    // asked for.
    EXPECT_TRUE(Starts().empty());
    EXPECT_EQ(printer_->Received().substr(printer_->Received().size() - kJob.size()), kJob) << "the job prints";
    Close(port);
    // Each case loads the monitor anew. The port is closed before the shutdown, and the pointer is
    // cleared so that it doesn't outlive the monitor it came from.
    monitor_->pfnShutdown(monitor_handle_);
    monitor_ = nullptr;
    // The next case installs its program into a clean folder.
    std::filesystem::remove_all(root_ + "/programs");
  }
}

TEST_F(ProgramStartTest, TheWaitForTheWarningModeEndsAtItsLimitOrWhenTheProgramEnds) {
  // The 4900 ms bound separates the cases: a program that stays must hold the write at least that
  // long, one that ends must release it sooner.
  struct Case {
    const char* name;
    bool stay;
    int atLeastMs, belowMs;
  } cases[] = {
      {"a program that never writes the mode", true, 4900, 20000},
      {"a program that ends without it", false, 0, 4900},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    printer_ = std::make_unique<ze::fakeprinter::FakePrinter>();
    // With no commands the program never sets the warning mode, which is what the write waits for.
    InstallProgram({}, c.stay);
    Load();
    HANDLE port = Open(u"USB001");
    ASSERT_NE(port, nullptr);
    ASSERT_TRUE(StartDoc(port, NewJob()));
    // Measured in real time, since the program is a separate process.
    auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(WriteAll(port, kJob));
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(ms, c.atLeastMs);
    EXPECT_LT(ms, c.belowMs);
    ASSERT_TRUE(monitor_->pfnEndDocPort(port));
    // The monitor's limit may pass before a loaded machine has the program
    // logging its start.
    EXPECT_EQ(StartsOnceThere(1).size(), 1u);
    std::ofstream(folder_ + "/stop");
    Close(port);
    monitor_->pfnShutdown(monitor_handle_);
    monitor_ = nullptr;
    std::filesystem::remove_all(root_ + "/programs");
  }
}

// Calls the thread functions directly on a bare port, without opening one through the monitor.
TEST_F(ProgramStartTest, TheStartThreadRunsOnceAndStopsOnlyWhenItRan) {
  HANDLE handle = nullptr;
  CreateStatusMonitor(nullptr, &handle, false);
  StatusLmPort port;
  port.monitor = static_cast<StatusLmMonitor*>(handle);
  StopProgramStartThread(&port);  // never ran: returns at once
  EXPECT_EQ(port.startThread, nullptr);
  EnsureProgramStartThread(&port);
  // Kept to show that the second call leaves the same thread in place.
  HANDLE thread = port.startThread;
  ASSERT_NE(thread, nullptr);
  EXPECT_TRUE(Has(&port, kStartThreadRunning));
  EnsureProgramStartThread(&port);
  EXPECT_EQ(port.startThread, thread) << "a second call starts nothing";
  // Without a block a request starts nothing.
  port.version.dwPlatformId = VER_PLATFORM_WIN32_NT;
  port.version.dwMajorVersion = 10;
  // Here the thread runs and the missing block is the reason for 0; after the stop below, the
  // missing thread is reason enough.
  EXPECT_EQ(RequestStatusMonitorStart(&port), 0u);
  StopProgramStartThread(&port);
  EXPECT_FALSE(Has(&port, kStartThreadRunning));
  EXPECT_EQ(port.startThread, nullptr);
  EXPECT_EQ(RequestStatusMonitorStart(&port), 0u) << "no thread, no start";
  // Comes after the thread has been stopped, because the port still points to this monitor.
  StatusLmShutdown(handle);
}

}  // namespace

// Printers that stop taking data, go away, fall silent; programs that hold
// the block's mutex or leave the block busy. All on the simulated clock.

#include <signal.h>

#include "langmon/status/tests/monitor_fixture.h"

using lmtest::kRequest1;
using lmtest::Model;

namespace {

class ReliabilityTest : public lmtest::MonitorTest {
 protected:
  void SetBusyTimeOut(DWORD ms) {
    HANDLE printer = nullptr;
    std::u16string name = lmtest::kPrinter, value = u"BusyTimeOut";
    ASSERT_TRUE(OpenPrinterW(name.data(), &printer, nullptr));
    ASSERT_EQ(SetPrinterDataW(printer, value.data(), REG_DWORD, reinterpret_cast<LPBYTE>(&ms), 4), ERROR_SUCCESS);
    ClosePrinter(printer);
  }

  size_t DeviceIdRequests() {
    size_t n = 0;
    for (auto& r : printer_->Requests()) n += r.rfind("CONTROL 16000c", 0) == 0;
    return n;
  }

  bool SpoolerStatusWasSet(DWORD status) {
    bool seen = false;
    for (auto& c : spooler_calls_)
      seen |= c.kind == ze::spooler::SpoolerCall::kSetPrinter && c.value == status;
    return seen;
  }
  void TakeSpoolerCalls() {
    auto calls = ze::spooler::TakeSpoolerCalls();
    spooler_calls_.insert(spooler_calls_.end(), calls.begin(), calls.end());
  }
  std::vector<ze::spooler::SpoolerCall> spooler_calls_;
};

}  // namespace

TEST_F(ReliabilityTest, FailingWritesStayHiddenWithinTheWindowThenReachTheSpooler) {
  MakePrinter();
  SetBusyTimeOut(20000);
  Load();
  HANDLE port = Open(u"USB001");
  ASSERT_TRUE(StartDoc(port, NewJob()));
  ASSERT_TRUE(WriteAll(port, "first block;"));
  Script("stall on");
  const DWORD start = GetTickCount();
  int hidden = 0;
  BOOL ok = TRUE;
  DWORD written = 0, error = 0, failed_at = 0;
  while (ok && hidden < 100) {
    ok = Write(port, "second block;", &written);
    if (ok) {
      ++hidden;
      EXPECT_EQ(written, 0u);  // nothing taken: the spooler writes it again
      EXPECT_LT(GetTickCount() - start, 20000u + 5000u + 5000u);
    } else {
      error = GetLastError();
      failed_at = GetTickCount() - start;
    }
  }
  EXPECT_GE(hidden, 2);
  ASSERT_FALSE(ok);
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_TIMEOUT));
  EXPECT_GE(failed_at, 20000u);  // the window from the first failure had passed
  Script("stall off");
  ASSERT_TRUE(WriteAll(port, "second block;"));
  ASSERT_TRUE(monitor_->pfnEndDocPort(port));
  EXPECT_EQ(printer_->Received(), kRequest1 + "first block;second block;");
}

TEST_F(ReliabilityTest, APrinterThatGoesAwayLosesNoReportedByte) {
  MakePrinter();
  SetBusyTimeOut(60000);
  Load();
  HANDLE port = Open(u"USB001");
  ASSERT_TRUE(StartDoc(port, NewJob()));
  std::string a(4000, 'a'), b, c(3000, 'c');
  for (int i = 0; i < 1000; ++i) b += "b" + std::to_string(i) + ";";
  ASSERT_TRUE(WriteAll(port, a));
  Sleep(2000);  // the status thread has read the printer's answer: on line
  // It takes 100 bytes of the next block, then drops the link and refuses
  // new ones until it is back.
  Script("disconnect-at " + std::to_string(printer_->Received().size() + 100));
  const DWORD lost_at = GetTickCount();
  std::string rest = b;
  int hidden = 0;
  for (int call = 0; !rest.empty() && call < 50; ++call) {
    DWORD written = 0;
    ASSERT_TRUE(Write(port, rest, &written)) << "call " << call;
    rest.erase(0, written);
    // A printer last seen on line that stops answering is no stop state:
    // within the window the spooler only sees nothing taken.
    if (written == 0 && ++hidden == 3) Script("reconnect");
  }
  EXPECT_TRUE(rest.empty());
  EXPECT_EQ(hidden, 3);
  EXPECT_LT(GetTickCount() - lost_at, 60000u);
  ASSERT_TRUE(WriteAll(port, c));
  // Every byte reported written is there once, in order.
  EXPECT_TRUE(lmtest::SameStream(printer_->Received(), kRequest1 + a + b + c));

  // Gone for longer than the window: then the error reaches the spooler.
  Sleep(2000);
  Script("disconnect-at " + std::to_string(printer_->Received().size() + 1));
  EXPECT_TRUE(WriteAll(port, "x"));  // the link drops after this byte
  const DWORD start = GetTickCount();
  BOOL ok = TRUE;
  DWORD written = 0;
  for (int call = 0; ok && call < 200; ++call) ok = Write(port, "y", &written);
  ASSERT_FALSE(ok);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DEVICE_NOT_CONNECTED));
  EXPECT_GE(GetTickCount() - start, 60000u);
  EXPECT_TRUE(lmtest::SameStream(printer_->Received(), kRequest1 + a + b + c + "x"));
}

TEST_F(ReliabilityTest, ASilentPrinterIsIdentifiedAgainAndPrintingGoesOn) {
  MakePrinter();
  Load();
  HANDLE port = Open(u"USB001");
  ASSERT_TRUE(StartDoc(port, NewJob()));
  ASSERT_TRUE(WriteAll(port, "before;"));
  Sleep(2000);
  EXPECT_EQ(Field(StatusProgram("USB001", {"dump"}), "StatusCode"), "10001");
  size_t ids_before = DeviceIdRequests();
  TakeSpoolerCalls();
  Script("silent on");
  Sleep(10000);
  std::string silent = StatusProgram("USB001", {"dump"});
  EXPECT_EQ(Field(silent, "StatusCode"), "65538");
  EXPECT_EQ(Field(silent, "Online"), "0");
  EXPECT_GT(DeviceIdRequests(), ids_before);  // it tried to identify the printer again
  TakeSpoolerCalls();
  EXPECT_TRUE(SpoolerStatusWasSet(PRINTER_STATUS_NOT_AVAILABLE));
  ASSERT_TRUE(WriteAll(port, "during;"));  // it still takes data
  Script("silent off");
  Sleep(10000);
  EXPECT_EQ(Field(StatusProgram("USB001", {"dump"}), "StatusCode"), "10001");
  ASSERT_TRUE(WriteAll(port, "after;"));
  ASSERT_TRUE(monitor_->pfnEndDocPort(port));
  EXPECT_EQ(printer_->Received(), kRequest1 + "before;during;after;");
}

TEST_F(ReliabilityTest, AReaderThatDiesHoldingTheMutexIsRecoveredFrom) {
  MakePrinter();
  Load();
  HANDLE port = Open(u"USB001");
  int code = 0;
  StatusProgram("USB001", {"hold-and-die"}, &code);
  EXPECT_EQ(code, 3);
  ASSERT_TRUE(StartDoc(port, NewJob(), u"after the crash.xps"));
  std::string dump = StatusProgram("USB001", {"dump"});
  EXPECT_EQ(Field(dump, "DocumentName"), "\"after the crash.xps\"");
  EXPECT_EQ(Field(dump, "JobFlags"), "1");
}

TEST_F(ReliabilityTest, AMutexHeldOnWaitsBoundedAndTheJobGoesOnWithoutTheBlock) {
  MakePrinter();
  Load();
  HANDLE port = Open(u"USB001");
  // A program that takes the mutex and keeps it until told.
  std::string script = std::string(std::getenv("ZE_SOURCE_DIR") ? std::getenv("ZE_SOURCE_DIR") : ".") +
                       "/langmon/status/tests/status_program.py";
  std::string block = BlockPath("USB001"), mutex = MutexPath("USB001");
  int to_child[2], from_child[2];
  ASSERT_EQ(pipe(to_child), 0);
  ASSERT_EQ(pipe(from_child), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, to_child[0], 0);
  posix_spawn_file_actions_adddup2(&actions, from_child[1], 1);
  posix_spawn_file_actions_addclose(&actions, to_child[1]);
  posix_spawn_file_actions_addclose(&actions, from_child[0]);
  std::vector<std::string> args = {"python3", script, block, mutex, "hold"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawnp(&pid, "python3", &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  close(to_child[0]);
  close(from_child[1]);
  std::string said;
  char ch = 0;
  while (said.size() < 8 && read(from_child[0], &ch, 1) == 1 && ch != '\n') said.push_back(ch);
  ASSERT_EQ(said, "held");

  ASSERT_TRUE(StartDoc(port, NewJob(), u"held.xps"));
  ASSERT_TRUE(WriteAll(port, "data;"));
  ASSERT_TRUE(monitor_->pfnEndDocPort(port));
  EXPECT_EQ(printer_->Received(), kRequest1 + "data;");

  close(to_child[1]);  // lets the program go
  int status = 0;
  waitpid(pid, &status, 0);
  close(from_child[0]);
  // Every access of that job went without the block.
  EXPECT_EQ(Field(StatusProgram("USB001", {"dump"}), "DocumentName"), "\"\"");
}

TEST_F(ReliabilityTest, ABlockLeftBusyRefusesTheJobAfter120Seconds) {
  MakePrinter();
  Load();
  HANDLE port = Open(u"USB001");
  StatusProgram("USB001", {"set", "Busy", "1"});
  ze::spooler::TakePortCalls();
  DWORD start = GetTickCount();
  EXPECT_FALSE(StartDoc(port, NewJob()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BUSY));
  DWORD waited = GetTickCount() - start;
  EXPECT_GE(waited, 120000u);
  EXPECT_LT(waited, 121000u);
  EXPECT_EQ(Field(StatusProgram("USB001", {"dump"}), "JobFlags"), "0");
  for (auto& c : ze::spooler::TakePortCalls()) EXPECT_NE(c.entry, "StartDocPort");
  // Busy cleared meanwhile: the start waits only until then.
  StatusProgram("USB001", {"set", "Busy", "0"});
  EXPECT_TRUE(StartDoc(port, NewJob()));
}

TEST_F(ReliabilityTest, ClosingAPortEndsItsThreadInBoundedWaits) {
  MakePrinter();
  Load();
  HANDLE port = Open(u"USB001");
  ASSERT_TRUE(StartDoc(port, NewJob()));
  ASSERT_TRUE(WriteAll(port, "data;"));
  Script("silent on");
  Sleep(1500);  // the thread is inside its retries now
  DWORD start = GetTickCount();
  ASSERT_TRUE(monitor_->pfnEndDocPort(port));
  EXPECT_TRUE(Close(port));
  EXPECT_LT(GetTickCount() - start, 30000u);
  ze::spooler::TakePortCalls();
  Sleep(10000);
  EXPECT_TRUE(ze::spooler::TakePortCalls().empty());  // nothing runs on for the port
}

TEST_F(ReliabilityTest, TheBlockFollowsThePrinterThroughAJob) {
  MakePrinter();
  Load();
  HANDLE port = Open(u"USB001");
  ASSERT_TRUE(StartDoc(port, NewJob()));
  ASSERT_TRUE(WriteAll(port, "page 1;"));
  Sleep(2000);
  std::string dump = StatusProgram("USB001", {"dump"});
  EXPECT_EQ(Field(dump, "StatusCode"), "10001");
  EXPECT_EQ(Field(dump, "Online"), "1");
  EXPECT_EQ(Field(dump, "DeviceIdText"), "\"MFG:Zepdata;CMD:PJL,PCLXL,PCL;MDL:CORALTYPE C500;CLS:PRINTER;\"");
  EXPECT_EQ(Field(dump, "DocumentName"), "\"report.xps\"");
  EXPECT_EQ(Field(dump, "FirstWriteSeen"), "1");
  EXPECT_EQ(Field(dump, "JobFlags"), "1");

  TakeSpoolerCalls();
  Script("status 10082");  // toner low, told unasked
  Sleep(2000);
  EXPECT_EQ(Field(StatusProgram("USB001", {"dump"}), "StatusCode"), "10082");
  TakeSpoolerCalls();
  EXPECT_TRUE(SpoolerStatusWasSet(PRINTER_STATUS_TONER_LOW));

  Script("online false");
  Script("status 40818 10023 40818 40830");
  Sleep(2000);
  dump = StatusProgram("USB001", {"dump"});
  EXPECT_EQ(Field(dump, "StatusCode"), "40818");
  EXPECT_EQ(Field(dump, "StatusSubCode"), "10023");
  EXPECT_EQ(Field(dump, "Online"), "0");
  EXPECT_EQ(Field(dump, "DetailCodes"), "[40818, 10023, 0, 40818, 40830, 0, 0]");
  EXPECT_EQ(Field(dump, "DetailCodeCount"), "7");
  TakeSpoolerCalls();
  EXPECT_TRUE(SpoolerStatusWasSet(PRINTER_STATUS_NO_TONER));

  Script("online true");
  Sleep(2000);
  Script("status 10001");
  Sleep(2000);
  dump = StatusProgram("USB001", {"dump"});
  EXPECT_EQ(Field(dump, "StatusCode"), "10001");
  // The reply carries no details now: none of the earlier ones stay.
  EXPECT_EQ(Field(dump, "DetailCodes"), "[10001, 0, 0, 0]");
  EXPECT_EQ(Field(dump, "DetailCodeCount"), "4");
  ASSERT_TRUE(WriteAll(port, "page 2;"));
  ze::spooler::TakeSpoolerCalls();
  ASSERT_TRUE(monitor_->pfnEndDocPort(port));
  auto calls = ze::spooler::TakeSpoolerCalls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].kind, ze::spooler::SpoolerCall::kSetPrinter);  // the status set back
  EXPECT_EQ(calls[0].value, 0u);
  EXPECT_EQ(calls[1].command, JOB_CONTROL_SENT_TO_PRINTER);
  EXPECT_EQ(Field(StatusProgram("USB001", {"dump"}), "JobFlags"), "0");
}

TEST_F(ReliabilityTest, AStatusHandedInByTheProgramIsTheStartingStatus) {
  MakePrinter();
  Load();
  HANDLE port = Open(u"USB001");
  StatusProgram("USB001", {"set", "StatusCode", "10082", "set", "Online", "1", "set", "StatusSnapshotValid", "1"});
  ze::spooler::TakeSpoolerCalls();
  ASSERT_TRUE(StartDoc(port, NewJob()));
  ASSERT_TRUE(WriteAll(port, "data;"));
  auto calls = ze::spooler::TakeSpoolerCalls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls[0].kind, ze::spooler::SpoolerCall::kSetPrinter);
  EXPECT_EQ(calls[0].value, PRINTER_STATUS_TONER_LOW);
}

TEST_F(ReliabilityTest, RepliesInPiecesWithoutFormFeedOrFloodingAreReadWithinBounds) {
  struct Case {
    const char* name;
    const char* script;
    const char* status;  // what the block shows after the job-start reply
  } cases[] = {
      {"a reply in pieces of 10 bytes is put together", "split 10", "10001"},
      {"a reply without form feed is taken after its wait", "noff on", "10001"},
      {"a flood without form feeds costs one buffer", "flood on", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    printer_ = std::make_unique<ze::fakeprinter::FakePrinter>();
    MakePrinter();
    Load();
    Script(c.script);
    HANDLE port = Open(u"USB001");
    ASSERT_TRUE(StartDoc(port, NewJob()));
    ASSERT_TRUE(WriteAll(port, "page 1;"));
    Sleep(12000);  // a reply is completed within 10 s
    EXPECT_EQ(Field(StatusProgram("USB001", {"dump"}), "StatusCode"), c.status);
    const DWORD start = GetTickCount();
    ASSERT_TRUE(WriteAll(port, "page 2;"));  // the port is not held up for longer
    EXPECT_LE(GetTickCount() - start, 11000u);
    ASSERT_TRUE(monitor_->pfnEndDocPort(port));
    EXPECT_TRUE(lmtest::SameStream(printer_->Received(), kRequest1 + "page 1;page 2;"));
    Close(port);
    monitor_->pfnShutdown(monitor_handle_);
    monitor_ = nullptr;
  }
}

// A printer that hands its replies out a byte at a time without a form
// feed keeps a poll putting its reply together for 10 s; the job's end waits
// for no more than the poll's next step.
TEST_F(ReliabilityTest, AJobEndsWithoutWaitingOutAReplyThatTrickles) {
  MakePrinter();
  Load();
  Script("split 1");
  Script("noff on");
  HANDLE port = Open(u"USB001");
  ASSERT_TRUE(StartDoc(port, NewJob()));
  ASSERT_TRUE(WriteAll(port, "page 1;"));
  Sleep(1000);  // the poll is reading the job-start reply, a byte each 200 ms
  ASSERT_TRUE(WriteAll(port, "page 2;"));
  DWORD start = GetTickCount();
  ASSERT_TRUE(monitor_->pfnEndDocPort(port));
  EXPECT_LE(GetTickCount() - start, 1000u) << "the job's end waited out the reply";
  EXPECT_TRUE(lmtest::SameStream(printer_->Received(), kRequest1 + "page 1;page 2;"));
}

// The warning check at a job's first write, through the loaded monitor: the
// fake printer reports the status, the test status program started by the
// monitor shows the warning and answers through the block.

#include <atomic>

#include "langmon/status/tests/program_fixture.h"

using lmtest::kRequest1;
using lmtest::kUelText;
using lmtest::Model;

namespace {

const std::string kJob = kUelText + "@PJL ENTER LANGUAGE=PCLXL\r\n" + std::string(3000, 'w') + kUelText;
constexpr ULONGLONG kDayMs = 24ull * 3600 * 1000;
constexpr char16_t kDriverData[] = u"System\\CurrentControlSet\\Control\\Print\\Printers\\Test Printer\\PrinterDriverData";

class WarningTest : public lmtest::MonitorTest {
 protected:
  void TearDown() override {
    program_.reset();
    MonitorTest::TearDown();
  }

  // A printer whose status-monitor program writes `mode` into the block
  // and does `warn` with each warning; the port opened.
  // `answer_ms`: the printer's answer time, when not 0.
  HANDLE Setup(const std::string& mode, const std::string& warn, DWORD answer_ms = 0) {
    program_.reset();
    program_ = std::make_unique<lmtest::StatusProgramInstall>();
    MakePrinter(program_->Install(root_, BlockPath("USB001"), MutexPath("USB001"),
                                  {{"text", "WarningModeText", mode}, true, warn}));
    if (answer_ms) SetPrinterDword(u"WarningAnswerWaitTime", answer_ms);
    Load();
    return Open(u"USB001");
  }

  void SetPrinterDword(const char16_t* name, DWORD value) {
    ASSERT_EQ(ze::registry::SetValue(HKEY_LOCAL_MACHINE, kDriverData, name, REG_DWORD, &value, sizeof value),
              ERROR_SUCCESS);
  }

  // The first write of a new job with the gate held around it: answers
  // whether the write went ahead, and how long it took on the clock.
  struct FirstWrite {
    BOOL ok;
    DWORD error, written;
    ULONGLONG ms;
  };
  FirstWrite StartAndWrite(HANDLE port, const std::function<bool(bool)>& done) {
    FirstWrite r{};
    job_ = NewJob();
    EXPECT_TRUE(StartDoc(port, job_));
    std::atomic<bool> finished{false};
    lmtest::WarningGate gate("USB001", [&](bool raised) { return finished || done(raised); });
    ULONGLONG start = clock_->Now();
    r.ok = Write(port, kJob, &r.written);
    r.error = GetLastError();
    r.ms = clock_->Now() - start;
    finished = true;
    return r;
  }
  // Until the program has handled `n` warnings in all.
  std::function<bool(bool)> Handled(size_t n) {
    return [this, n](bool) { return program_->Warnings().size() >= n; };
  }
  // The whole job, the first write through the gate.
  void Job(HANDLE port, size_t handled_after) {
    FirstWrite w = StartAndWrite(port, Handled(handled_after));
    ASSERT_TRUE(w.ok) << w.error;
    ASSERT_TRUE(WriteAll(port, kJob.substr(w.written)));
    ASSERT_TRUE(monitor_->pfnEndDocPort(port));
  }

  std::string Dump() { return StatusProgram("USB001", {"dump"}); }

  std::unique_ptr<lmtest::StatusProgramInstall> program_;
  DWORD job_ = 0;  // the job StartAndWrite started
};

TEST_F(WarningTest, TheModeDecidesWhichJobsShowTheWarning) {
  struct Step {
    ULONGLONG idleMs;  // after the previous job ended
    bool shown;
  };
  struct Case {
    const char* name;
    std::string mode;  // in the block
    const char16_t* printerMode;  // in the printer's key
    std::vector<Step> steps;
  } cases[] = {
      {"PerDoc: every job", "PerDoc", nullptr, {{0, true}, {0, true}}},
      {"FirstDoc: not within the continuous-job interval", "FirstDoc", nullptr, {{0, true}, {5000, false}, {9000, true}}},
      {"PerDay: once a day", "perday", nullptr, {{0, true}, {0, false}, {kDayMs, true}}},
      {"NoDisplay: never", "NoDisplay", nullptr, {{0, false}}},
      {"an unknown word: never", "Always", nullptr, {{0, false}}},
      // Sixteen characters without their end: the printer's key decides.
      {"PerDoc from the printer's key", std::string(16, 'x'), u"PerDoc", {{0, true}, {0, true}}},
      {"no mode anywhere", std::string(16, 'x'), nullptr, {{0, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    printer_ = std::make_unique<ze::fakeprinter::FakePrinter>();
    Script("status 10082");
    if (c.printerMode) {
      ASSERT_EQ(ze::registry::SetValue(HKEY_LOCAL_MACHINE, u"Software\\Zepdata\\Test Printer", u"Mode", REG_SZ,
                                       c.printerMode,
                                       static_cast<DWORD>((std::u16string(c.printerMode).size() + 1) * 2)),
                ERROR_SUCCESS);
    }
    HANDLE port = Setup(c.mode, "answer 1");
    ASSERT_NE(port, nullptr);
    size_t shown = 0;
    std::string expected;
    for (const Step& s : c.steps) {
      clock_->Advance(s.idleMs);
      shown += s.shown;
      Job(port, shown);
      expected += kRequest1 + kJob;
      EXPECT_EQ(program_->Warnings().size(), shown);
    }
    for (const std::string& w : program_->Warnings()) EXPECT_EQ(w, R"({"codes": [10082], "action": "answer"})");
    EXPECT_TRUE(lmtest::SameStream(printer_->Received(), expected));
    std::string dump = Dump();
    EXPECT_EQ(Field(dump, "WarningRequest"), "0");
    // The program goes first, so that the block goes with the port.
    program_.reset();
    Close(port);
    monitor_->pfnShutdown(monitor_handle_);
    monitor_ = nullptr;
    ze::registry::DeleteKey(HKEY_LOCAL_MACHINE, u"Software\\Zepdata\\Test Printer");
    ze::registry::DeleteKey(HKEY_CURRENT_USER, u"Software\\Zepdata\\USB001");
  }
}

TEST_F(WarningTest, AnAnswerOfTwoCancelsTheJobAtItsFirstWrite) {
  // The detail codes name the warnings to show, in their order.
  Script("status 10082 0 10071 40818 10924");
  HANDLE port = Setup("PerDoc", "answer 2");
  ASSERT_NE(port, nullptr);
  ze::spooler::TakeSpoolerCalls();
  FirstWrite w = StartAndWrite(port, Handled(1));
  EXPECT_FALSE(w.ok);
  EXPECT_EQ(w.error, static_cast<DWORD>(ERROR_IO_DEVICE));
  ASSERT_EQ(program_->Warnings().size(), 1u);
  EXPECT_EQ(program_->Warnings()[0], R"({"codes": [10071, 10924], "action": "answer"})");
  bool cancelled = false;
  for (auto& call : ze::spooler::TakeSpoolerCalls())
    cancelled |= call.kind == ze::spooler::SpoolerCall::kSetJob && call.job_id == job_ &&
                 call.command == JOB_CONTROL_CANCEL;
  EXPECT_TRUE(cancelled);
  EXPECT_EQ(printer_->Received(), kRequest1) << "nothing of the job was written";
  // The spooler offers the data again and again: a cancelled job sends
  // none of it, and no second warning is raised for it.
  for (int again = 0; again < 3; ++again) {
    DWORD written = 99;
    EXPECT_FALSE(Write(port, kJob.substr(again * 100), &written));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_IO_DEVICE));
    EXPECT_EQ(written, 0u);
  }
  EXPECT_EQ(program_->Warnings().size(), 1u);
  ASSERT_TRUE(monitor_->pfnEndDocPort(port));
  EXPECT_EQ(printer_->Received(), kRequest1);
  // The next job is a job of its own again.
  Script("status 10001");
  PrintJob(port, kJob);
  EXPECT_TRUE(lmtest::SameStream(printer_->Received(), kRequest1 + kRequest1 + kJob));
}

TEST_F(WarningTest, AStopStateRefusesTheFirstWriteAtOnceUntilItClears) {
  Script("status 40818");
  Script("online false");
  HANDLE port = Setup("PerDoc", "answer 1");
  ASSERT_NE(port, nullptr);
  FirstWrite w = StartAndWrite(port, Handled(1));
  EXPECT_FALSE(w.ok);
  EXPECT_EQ(w.error, static_cast<DWORD>(ERROR_IO_DEVICE));
  EXPECT_LT(w.ms, 2000u);
  EXPECT_TRUE(program_->Warnings().empty()) << "no warning is raised for a stop";
  Script("online true");
  Script("status 10001");
  ASSERT_TRUE(WriteAll(port, kJob));
  ASSERT_TRUE(monitor_->pfnEndDocPort(port));
  EXPECT_TRUE(lmtest::SameStream(printer_->Received(), kRequest1 + kJob));
}

TEST_F(WarningTest, EveryWaitForTheProgramEndsAtItsLimitAndTheJobPrints) {
  struct Case {
    const char* name;
    std::string warn;
    bool gate;  // hold the clock until the program has handled it
    ULONGLONG atLeastMs, belowMs;
  } cases[] = {
      // The confirmation time (default 20 s) runs out: the request is withdrawn.
      {"a program that never shows it", "", false, 20000, 21000},
      // Shown but never answered: the answer time (set to 30 s here).
      {"a program that never answers", "seen", true, 30000, 31000},
      // Its program has ended: nobody will answer.
      {"a program that ends while showing it", "seen-die", true, 0, 1000},
      {"a program that dies holding the mutex", "seen-die-holding", true, 0, 2000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    printer_ = std::make_unique<ze::fakeprinter::FakePrinter>();
    Script("status 10082");
    HANDLE port = Setup("PerDoc", c.warn, 30000);
    ASSERT_NE(port, nullptr);
    FirstWrite w = StartAndWrite(port, [&](bool) {
      if (!c.gate) return true;
      if (program_->Warnings().empty()) return false;
      if (c.warn.find("die") != std::string::npos) program_->WaitUntilGone();
      return true;
    });
    EXPECT_TRUE(w.ok) << w.error;
    EXPECT_GE(w.ms, c.atLeastMs);
    EXPECT_LT(w.ms, c.belowMs);
    EXPECT_EQ(program_->Warnings().size(), c.gate ? 1u : 0u);
    std::string dump = Dump();
    EXPECT_EQ(Field(dump, "WarningRequest"), "0");
    EXPECT_EQ(Field(dump, "WarningSeen"), "0");
    ASSERT_TRUE(WriteAll(port, kJob.substr(w.written)));
    ASSERT_TRUE(monitor_->pfnEndDocPort(port));
    EXPECT_TRUE(lmtest::SameStream(printer_->Received(), kRequest1 + kJob));
    // The program goes first, so that the block goes with the port.
    program_.reset();
    Close(port);
    monitor_->pfnShutdown(monitor_handle_);
    monitor_ = nullptr;
  }
}

TEST_F(WarningTest, AJobDeletedDuringTheWaitTakesItsDayMarkAlong) {
  Script("status 10082");
  HANDLE port = Setup("PerDay", "seen");
  ASSERT_NE(port, nullptr);
  // The first job of the day shows the warning; it is deleted meanwhile.
  FirstWrite w = StartAndWrite(port, [&](bool raised) {
    if (!raised || program_->Warnings().empty()) return false;
    ze::spooler::SetJobStatus(job_, JOB_STATUS_DELETING);
    return true;
  });
  EXPECT_FALSE(w.ok);
  EXPECT_EQ(w.error, static_cast<DWORD>(ERROR_IO_DEVICE));
  ASSERT_TRUE(monitor_->pfnEndDocPort(port));
  std::string dump = Dump();
  EXPECT_EQ(Field(dump, "WarningRequest"), "0");
  EXPECT_EQ(Field(dump, "WarningSeen"), "0");

  // The next job of that day shows it again (and, never answered, prints
  // after the answer time); the one after does not.
  Job(port, 2);
  EXPECT_EQ(program_->Warnings().size(), 2u);
  Job(port, 2);
  EXPECT_EQ(program_->Warnings().size(), 2u);
  EXPECT_TRUE(lmtest::SameStream(printer_->Received(), kRequest1 + kRequest1 + kJob + kRequest1 + kJob));
}

}  // namespace

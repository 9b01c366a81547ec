// A printer that stops taking data or drops the link, on the simulated
// clock: WritePort gives up after the retry window with what went out
// counted, the spooler's repeats carry on where the stream stands, and
// EndDocPort neither loops for ever nor reports a lost tail as sent.

#include "langmon/jobheader/tests/threads/job_fixture.h"

namespace jhtest {
namespace {

class Reliability : public JobMonitorTest {
 protected:
  // Sends the job as the spooler does; each failed call is counted (with
  // the time it took and its error), and `between` runs before the repeat.
  struct Failure {
    ULONGLONG tookMs;
    DWORD error;
    DWORD written, size;
  };
  std::vector<Failure> Send(HANDLE port, std::string data, size_t block, const std::function<void()>& between) {
    std::vector<Failure> failures;
    while (!data.empty() && failures.size() < 5) {
      std::string piece = data.substr(0, block);
      ULONGLONG start = clock_->Now();
      DWORD w = 0;
      BOOL ok = Write(port, piece, &w);
      EXPECT_LE(w, piece.size());
      data.erase(0, w);
      if (!ok) {
        failures.push_back({clock_->Now() - start, GetLastError(), w, static_cast<DWORD>(piece.size())});
        between();
      }
    }
    EXPECT_TRUE(data.empty());
    return failures;
  }
};

TEST_F(Reliability, DroppedLinkMidBlockLosesAndDoublesNothing) {
  MakePrinter();
  Load();
  HANDLE port = Open(u"USB001");
  const std::string front = kUelText + "@PJL COMMENT COMPRESSION:FLATE LEVEL:1\r\n";
  const std::string body = kEnter + PostScriptBody(600000);
  // The link drops in the middle of a block, well into the body.
  Script("disconnect-at 70001");
  ASSERT_TRUE(StartDoc(port, NewJob()));
  auto failures = Send(port, front + body, 65536, [&] { Script("reconnect"); });
  // The call whose block broke off took its bytes; the next one offered the
  // block's rest to the lost printer for the window and took none of its
  // own; the one after sent the rest and still took none (the stall is
  // reported, the spooler repeats); then the job went on.
  ASSERT_EQ(failures.size(), 2u);
  EXPECT_GE(failures[0].tookMs, kWindowMs);
  EXPECT_EQ(failures[0].error, static_cast<DWORD>(ERROR_DEVICE_NOT_CONNECTED));
  EXPECT_EQ(failures[0].written, 0u);
  EXPECT_LT(failures[1].tookMs, 1000u);
  EXPECT_EQ(failures[1].error, static_cast<DWORD>(ERROR_TIMEOUT));
  EXPECT_EQ(failures[1].written, 0u);
  ASSERT_TRUE(EndDoc(port));
  Decoded d = Decode(printer_->Received(), 65536);
  ASSERT_TRUE(d.ok) << d.error;
  EXPECT_EQ(d.header, kUelText + kFilter);
  EXPECT_TRUE(SameAsBody(body));
}

// A block that cannot be written at all: its slice's bytes count as taken
// and the call ends TRUE; the next call offers the block again and ends
// FALSE without taking anything, as does the one that finally sends it.
TEST_F(Reliability, AStalledBlockIsTakenAndTheStallReportedByTheNextCall) {
  MakePrinter();
  Load();
  HANDLE port = Open(u"USB001");
  const std::string front = kUelText + "@PJL COMMENT COMPRESSION:FLATE BLOCKSIZE:2\r\n";
  const std::string body = kEnter + PostScriptBody(6000);
  const size_t slice = 2048 - 8;
  ASSERT_TRUE(StartDoc(port, NewJob()));
  DWORD w = 0;
  ASSERT_TRUE(Write(port, front + body.substr(0, 1000), &w));
  ASSERT_EQ(w, front.size() + 1000);
  Script("stall on");
  struct Call {
    size_t from, size;
    BOOL ok;
    DWORD error, written;
    bool window;  // took the retry window
  } calls[] = {
      {1000, 3000, TRUE, 0, static_cast<DWORD>(slice - 1000), true},
      {slice, 3000, FALSE, ERROR_TIMEOUT, 0, true},
      {slice, 3000, FALSE, ERROR_TIMEOUT, 0, false},  // the stall is over: the rest goes, the call still fails
      {slice, body.size() - slice, TRUE, 0, static_cast<DWORD>(body.size() - slice), false},
  };
  for (size_t i = 0; i < std::size(calls); ++i) {
    SCOPED_TRACE(i);
    const Call& c = calls[i];
    if (i == 2) Script("stall off");
    ULONGLONG start = clock_->Now();
    BOOL ok = Write(port, body.substr(c.from, c.size), &w);
    DWORD error = GetLastError();
    EXPECT_EQ(ok, c.ok);
    if (!ok) {
      EXPECT_EQ(error, c.error);
    }
    EXPECT_EQ(w, c.written);
    if (c.window) {
      EXPECT_GE(clock_->Now() - start, kWindowMs);
    } else {
      EXPECT_LT(clock_->Now() - start, 1000u);
    }
  }
  ASSERT_TRUE(EndDoc(port));
  Decoded d = Decode(printer_->Received(), 2048);
  ASSERT_TRUE(d.ok) << d.error;
  EXPECT_TRUE(SameAsBody(body));
}

TEST_F(Reliability, StalledPrinterThenDroppedLinkUncompressed) {
  MakePrinter();
  Load();
  HANDLE port = Open(u"USB001");
  const std::string job = kUelText + "@PJL SET A=1\r\n" + kEnter + PostScriptBody(300000);
  ASSERT_TRUE(StartDoc(port, NewJob()));
  ASSERT_TRUE(WriteAll(port, job.substr(0, 100000), 8192));
  Script("stall on");
  int step = 0;
  auto failures = Send(port, job.substr(100000), 8192, [&] {
    if (step++ == 0) {
      Script("disconnect-at 0");  // the stalled printer now goes away
      Script("stall off");
    } else {
      Script("reconnect");
    }
  });
  ASSERT_EQ(failures.size(), 2u);
  EXPECT_GE(failures[0].tookMs, kWindowMs);
  EXPECT_EQ(failures[0].error, static_cast<DWORD>(ERROR_TIMEOUT));
  EXPECT_GE(failures[1].tookMs, kWindowMs);
  ASSERT_TRUE(EndDoc(port));
  EXPECT_TRUE(SameStream(printer_->Received(), job));
}

struct TailCase {
  const char* name;
  enum { kTimeLimit, kDeletedMeanwhile, kUnreadable } what;
  BOOL result;
};
void PrintTo(const TailCase& c, std::ostream* os) { *os << c.name; }

class Tail : public Reliability, public ::testing::WithParamInterface<TailCase> {};

// The printer stops taking data just before EndDocPort: the tail (last
// block, end block, UEL) is offered every 100 ms until it goes, the job is
// deleted, the job can no longer be read, or the setting's limit passes.
TEST_P(Tail, StalledPortAtEndDoc) {
  const TailCase& c = GetParam();
  MakePrinter(false, "CompressedTailTimeOut=DWORD:25000\n");
  Load();
  HANDLE port = Open(u"USB001");
  DWORD job = NewJob();
  ASSERT_TRUE(StartDoc(port, job));
  ASSERT_TRUE(WriteAll(port, "@PJL COMMENT COMPRESSION:FLATE\r\n" + kEnter + PostScriptBody(1000)));
  Script("stall on");
  HANDLE deleter = nullptr;
  if (c.what == TailCase::kUnreadable) ze::spooler::RemoveJob(job);
  static DWORD deleting_job;
  deleting_job = job;
  if (c.what == TailCase::kDeletedMeanwhile) {
    deleter = CreateThread(
        nullptr, 0,
        [](LPVOID) -> DWORD {
          Sleep(15000);
          ze::spooler::SetJobStatus(deleting_job, JOB_STATUS_DELETING);
          return 0;
        },
        nullptr, 0, nullptr);
  }
  ULONGLONG start = clock_->Now();
  BOOL ok = EndDoc(port);
  DWORD error = GetLastError();
  ULONGLONG took = clock_->Now() - start;
  if (deleter) {
    WaitForSingleObject(deleter, INFINITE);
    CloseHandle(deleter);
  }
  EXPECT_EQ(ok, c.result);
  switch (c.what) {
    case TailCase::kTimeLimit:
      EXPECT_EQ(error, static_cast<DWORD>(ERROR_TIMEOUT));
      EXPECT_GE(took, 25000u);
      EXPECT_LE(took, 25000u + kWindowMs + 2000);
      break;
    case TailCase::kDeletedMeanwhile:
      EXPECT_GE(took, 15000u);
      EXPECT_LE(took, 15000u + kWindowMs + 2000);
      break;
    case TailCase::kUnreadable:
      EXPECT_EQ(error, static_cast<DWORD>(ERROR_TIMEOUT));
      EXPECT_LE(took, kWindowMs + 2000);  // one write of the window, then no more
      break;
  }
  // Nothing of the tail reached the printer.
  EXPECT_EQ(printer_->Received(), kFilter);
}

const TailCase kTails[] = {
    {"time_limit", TailCase::kTimeLimit, FALSE},
    {"deleted_meanwhile", TailCase::kDeletedMeanwhile, TRUE},
    {"unreadable_job", TailCase::kUnreadable, FALSE},
};

INSTANTIATE_TEST_SUITE_P(EndDoc, Tail, ::testing::ValuesIn(kTails),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace jhtest

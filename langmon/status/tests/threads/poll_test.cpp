// The status poll of a local port on the simulated clock, read from the
// port calls' ticks: each poll's read waits out the port's read time-out,
// polls follow one another at the interval (checked between cycles), and
// the job's data goes to the port while a poll waits for the printer.

#include "langmon/status/status_monitor.h"
#include "langmon/status/tests/monitor_fixture.h"

using lmtest::kRequest1;

namespace {

class PollTest : public lmtest::MonitorTest {};

constexpr char16_t kDriverKey[] = u"Software\\Zepdata\\CORALTYPE Test Driver";

}  // namespace

TEST_F(PollTest, ReadsWaitTheirTimeOutAtTheIntervalAndTheDataGoesOnMeanwhile) {
  struct Case {
    const char* name;
    DWORD interval;  // "Local Status Read Interval Time"; 0: not set
    ULONGLONG period;  // from one poll's read to the next
  } cases[] = {
      // A read of 500 ms, then cycles 300 ms apart until more than the
      // interval has passed since the poll ended.
      {"the default of 500 ms", 0, 500 + 300 + 300},
      {"299 ms counts as the default", 299, 500 + 300 + 300},
      {"1000 ms", 1000, 500 + 4 * 300},
  };
  MakePrinter();
  Load();
  HANDLE port = Open(u"USB001");
  ASSERT_NE(port, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ze::registry::DeleteKey(HKEY_LOCAL_MACHINE, kDriverKey);
    if (c.interval) {
      ASSERT_EQ(ze::registry::SetValue(HKEY_LOCAL_MACHINE, kDriverKey, u"Local Status Read Interval Time", REG_DWORD,
                                       &c.interval, sizeof c.interval),
                ERROR_SUCCESS);
    }
    ASSERT_TRUE(StartDoc(port, NewJob()));
    // The first write sends the status request; its answer is the first
    // poll's read. Then data every 50 ms for ten seconds.
    // A thread that wakes every 10 ms keeps the clock from leaping to the
    // poll's end whenever the writer yields: a write that waits for the
    // poll shows in its own time.
    static volatile LONG stop;
    stop = 0;
    HANDLE ticker = CreateThread(
        nullptr, 0,
        [](LPVOID) -> DWORD {
          while (!InterlockedCompareExchange(&stop, 0, 0)) Sleep(10);
          return 0;
        },
        nullptr, 0, nullptr);
    std::string sent;
    const ULONGLONG start = clock_->Now();
    ULONGLONG longest = 0;
    ze::spooler::TakePortCalls();
    for (int i = 0; clock_->Now() - start < 10000; ++i) {
      std::string block(4096, static_cast<char>('a' + i % 26));
      ULONGLONG before = clock_->Now();
      ASSERT_TRUE(WriteAll(port, block));
      longest = std::max(longest, clock_->Now() - before);
      sent += block;
      Sleep(50);
    }
    auto calls = ze::spooler::TakePortCalls();
    InterlockedExchange(&stop, 1);
    WaitForSingleObject(ticker, INFINITE);
    CloseHandle(ticker);
    EXPECT_LE(longest, 20u) << "a write waited for a poll";
    ASSERT_TRUE(monitor_->pfnEndDocPort(port));

    std::vector<ze::spooler::PortCall> empty_reads, writes;
    for (auto& call : calls) {
      if (call.entry == "ReadPort" && call.count == 0) empty_reads.push_back(call);
      if (call.entry == "WritePort") writes.push_back(call);
    }
    ASSERT_GE(empty_reads.size(), 5u);
    for (size_t i = 0; i < empty_reads.size(); ++i) {
      EXPECT_EQ(empty_reads[i].size, kReceiveBufferSize);
      EXPECT_EQ(empty_reads[i].end_tick - empty_reads[i].start_tick, 500u) << "the port's read time-out";
      if (i > 0) { EXPECT_EQ(empty_reads[i].start_tick - empty_reads[i - 1].start_tick, c.period) << i; }
    }
    // The writes never waited, and many went while a read waited.
    size_t during_reads = 0;
    for (auto& w : writes) {
      EXPECT_EQ(w.end_tick, w.start_tick);
      for (auto& r : empty_reads) during_reads += w.start_tick > r.start_tick && w.start_tick < r.end_tick;
    }
    EXPECT_GE(during_reads, empty_reads.size()) << "a poll waiting for the printer held up the data";
    EXPECT_TRUE(lmtest::SameStream(printer_->Received(), kRequest1 + sent));
    printer_ = std::make_unique<ze::fakeprinter::FakePrinter>();
    Close(port);
    port = Open(u"USB001");
    ASSERT_NE(port, nullptr);
  }
}

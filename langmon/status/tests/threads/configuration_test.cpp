// The monitor's settings and its registry writes, on a port context built
// here around the real registry functions.

#include <cstring>

#include "langmon/status/status_block.h"
#include "langmon/status/status_codes.h"
#include "langmon/status/status_monitor.h"
#include "langmon/status/tests/monitor_fixture.h"

using lmtest::Model;

namespace {

// MONITORREG whose value writes wait at a gate the test opens.
struct GatedRegistry {
  // SetValue is a bare function pointer with no context argument, so the gate and the counter have
  // to be static.
  static inline HANDLE gate = nullptr;
  static inline LONG volatile entered = 0;
  static LONG WINAPI SetValue(HANDLE key, LPCWSTR name, DWORD type, const BYTE* data, DWORD size, HANDLE spooler) {
    // Counted before the wait, so a test can tell that a write has reached the gate while it is
    // still held there.
    InterlockedIncrement(&entered);
    WaitForSingleObject(gate, INFINITE);
    // Once the gate is open the value goes to the real registry, so Query finds it afterwards.
    return ze::registry::MonitorRegistry()->fpSetValue(key, name, type, data, size, spooler);
  }
};

class ConfigurationTest : public lmtest::MonitorTest {
 protected:
  void SetUp() override {
    MonitorTest::SetUp();
    monitor_object_ = std::make_unique<StatusLmMonitor>();
    InitializeCriticalSection(&monitor_object_->lock);
    init_ = {sizeof(MONITORINIT), reinterpret_cast<HANDLE>(0x5100), nullptr, registry_, TRUE, nullptr};
    // Held by pointer, so a test can replace the registry functions in init_ and the monitor sees
    // the change.
    monitor_object_->init = &init_;
    port_.monitor = monitor_object_.get();
    port_.portName = "USB001";
    port_.widePort = u"USB001";
    port_.widePrinter = lmtest::kPrinter;
    // GetVersionExA fails unless the structure's size is filled in first.
    port_.version.dwOSVersionInfoSize = sizeof port_.version;
    GetVersionExA(&port_.version);
  }
  void TearDown() override {
    // The write thread is stopped first, as it works with the port and its monitor; the monitor's
    // lock goes only after that.
    StopRegistryWriteThread(&port_);
    ClosePrinterForStatus(&port_);
    DeleteCriticalSection(&monitor_object_->lock);
    MonitorTest::TearDown();
  }

  // Asks for the size first and then reads that many bytes. A missing key, a missing value and a
  // value without data all come back empty, and type is left untouched when the key can't be
  // opened.
  std::vector<BYTE> Query(HKEY root, const char16_t* key, const char16_t* name, DWORD* type = nullptr) {
    HKEY k = nullptr;
    if (RegOpenKeyExW(root, key, 0, KEY_READ, &k) != ERROR_SUCCESS) return {};
    DWORD size = 0, t = 0;
    RegQueryValueExW(k, name, nullptr, &t, nullptr, &size);
    std::vector<BYTE> v(size);
    RegQueryValueExW(k, name, nullptr, &t, v.data(), &size);
    RegCloseKey(k);
    if (type) *type = t;
    return v;
  }

  // Declared before port_, so the port, which points to the monitor, is destroyed first.
  std::unique_ptr<StatusLmMonitor> monitor_object_;
  StatusLmPort port_;
};

}  // namespace

TEST_F(ConfigurationTest, CapabilityValuesAndIntervalLimits) {
  MakePrinter(Model{true, 2, 1, 1, "none"});
  ASSERT_TRUE(OpenPrinterForStatus(&port_));
  ASSERT_TRUE(ReadCapabilityFile(&port_, lmtest::kDriver));
  EXPECT_EQ(port_.statusRequest, 2u);
  EXPECT_EQ(port_.adjustDcs, 1u);
  EXPECT_EQ(port_.usbBufferClear, 1u);
  EXPECT_TRUE(port_.statusMonitorPath.empty());  // "NONE" in any case is absent
  // A driver that isn't found also resets what the earlier read had stored, so the port doesn't go
  // on with another driver's settings.
  EXPECT_FALSE(ReadCapabilityFile(&port_, u"Some Other Driver"));
  EXPECT_EQ(port_.statusRequest, 0u);

  // The lower limits are 300 for local and 1000 for network, both inclusive. A value below its
  // limit is replaced by the default, not raised to the limit: 299 becomes 500, while 300 stays
  // 300. A zero is treated the same way, and 60000 passes unchanged.
  struct Case {
    DWORD local, network, localUsed, networkUsed;
  } cases[] = {{299, 999, 500, 5000}, {300, 1000, 300, 1000}, {0, 0, 500, 5000}, {7000, 60000, 7000, 60000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.local);
    std::u16string key = u"Software\\Zepdata\\" + std::u16string(lmtest::kDriver);
    ze::registry::SetValue(HKEY_LOCAL_MACHINE, key, u"Local Status Read Interval Time", REG_DWORD, &c.local, 4);
    ze::registry::SetValue(HKEY_LOCAL_MACHINE, key, u"Network Status Read Interval Time", REG_DWORD, &c.network, 4);
    ReadStatusIntervalValues(&port_);
    EXPECT_EQ(port_.localInterval, c.localUsed);
    EXPECT_EQ(port_.networkInterval, c.networkUsed);
  }
}

TEST_F(ConfigurationTest, TheRegistryThreadWritesOneValueAtATime) {
  MakePrinter();
  // Without a status block the port has no thread: writes fail at once.
  EXPECT_FALSE(WriteRegistryValueOnThread(&port_, HKEY_CURRENT_USER, "Software\\Zepdata\\USB001", 0, KEY_ALL_ACCESS,
                                          u"V", nullptr, 0));
  EXPECT_TRUE(Query(HKEY_CURRENT_USER, u"Software\\Zepdata\\USB001", u"V").empty());

  ASSERT_TRUE(StartRegistryWriteThread(&port_));
  // A request without a value name creates the key alone.
  EXPECT_TRUE(WriteRegistryValueOnThread(&port_, HKEY_CURRENT_USER, "Software\\Zepdata\\LPT1", 0, KEY_ALL_ACCESS, nullptr,
                                         nullptr, 0));
  HKEY k = nullptr;
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Zepdata\\LPT1", 0, KEY_READ, &k), ERROR_SUCCESS);
  RegCloseKey(k);
  // A number handed over as four bytes is stored as four binary bytes.
  const BYTE memory[4] = {0x00, 0x00, 0x04, 0x00};
  ASSERT_TRUE(WritePrinterDriverData(&port_, u"Installed Memory", memory, 4));
  DWORD type = 0;
  EXPECT_EQ(Query(HKEY_LOCAL_MACHINE,
                  u"System\\CurrentControlSet\\Control\\Print\\Printers\\Test Printer\\PrinterDriverData",
                  u"Installed Memory", &type),
            std::vector<BYTE>(memory, memory + 4));
  EXPECT_EQ(type, REG_BINARY);
  // The density value and the time it came.
  ASSERT_TRUE(StoreAdjustDcsValue(&port_, "12, 3.5"));
  // "12, 3.5" has seven characters and seven bytes are stored, so the text goes in without a
  // terminating zero.
  EXPECT_EQ(Query(HKEY_CURRENT_USER, u"Software\\Zepdata\\USB001", u"ZepXferAdjustDCS").size(), 7u);
  EXPECT_EQ(Query(HKEY_CURRENT_USER, u"Software\\Zepdata\\USB001", u"Date").size(), 4u);
}

// The caller waits for its write to the end, however long the registry
// takes; stopping the thread waits for a write in progress too.
TEST_F(ConfigurationTest, ASlowWriteIsWaitedForAndStoppingWaitsForIt) {
  MakePrinter();
  // A copy of the function table with one entry replaced; the other functions stay real. It is a
  // local, so the write thread must be stopped before the test returns, which happens further
  // down.
  MONITORREG gated = *registry_;
  gated.fpSetValue = GatedRegistry::SetValue;
  // Manual reset: once set, the gate stays open for later writes until ResetEvent closes it.
  GatedRegistry::gate = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  GatedRegistry::entered = 0;
  init_.pMonitorReg = &gated;
  ASSERT_TRUE(StartRegistryWriteThread(&port_));
  // The thread function can't capture anything, so the delay travels through a static that both
  // calls share. The first opener is therefore waited for before the second is started.
  auto open_gate_after = [](DWORD ms) {
    static DWORD delay;
    delay = ms;
    return CreateThread(
        nullptr, 0,
        [](LPVOID) -> DWORD {
          Sleep(delay);
          SetEvent(GatedRegistry::gate);
          return 0;
        },
        nullptr, 0, nullptr);
  };
  const BYTE v[1] = {1};
  HANDLE opener = open_gate_after(15000);
  DWORD start = GetTickCount();
  EXPECT_TRUE(WriteRegistryValueOnThread(&port_, HKEY_CURRENT_USER, "Software\\Zepdata\\USB001", 0, KEY_ALL_ACCESS,
                                         u"Slow", v, 1));
  // Exact equality works because the ticks come from the fixture's clock: the call returns at the
  // very moment the gate opens.
  EXPECT_EQ(GetTickCount() - start, 15000u);
  EXPECT_EQ(Query(HKEY_CURRENT_USER, u"Software\\Zepdata\\USB001", u"Slow").size(), 1u);
  WaitForSingleObject(opener, INFINITE);
  CloseHandle(opener);

  // A write in progress when the port closes: the stop waits for it, and
  // the writer hears that it succeeded.
  ResetEvent(GatedRegistry::gate);
  // Static for the same reason as the delay: the writer's thread function has no captures.
  static StatusLmPort* port;
  port = &port_;
  // The write needs a thread of its own, because it blocks at the gate while this thread calls the
  // stop.
  HANDLE writer = CreateThread(
      nullptr, 0,
      [](LPVOID) -> DWORD {
        const BYTE b[1] = {2};
        return WriteRegistryValueOnThread(port, HKEY_CURRENT_USER, "Software\\Zepdata\\USB001", 0, KEY_ALL_ACCESS,
                                          u"During stop", b, 1);
      },
      nullptr, 0, nullptr);
  // The first write left the counter at 1, so 2 means the second one is at the gate. Stopping
  // earlier might find no write in progress. The loop gives up after 1000 rounds of 10 ms, and the
  // assertion then reports it.
  for (int i = 0; i < 1000 && GatedRegistry::entered < 2; ++i) Sleep(10);
  ASSERT_EQ(GatedRegistry::entered, 2);
  opener = open_gate_after(20000);
  start = GetTickCount();
  StopRegistryWriteThread(&port_);
  // The start is read after the opener was created, so part of the 20000 ms may already have
  // passed; hence the margin of 10.
  EXPECT_GE(GetTickCount() - start, 19990u);
  DWORD wrote = 0;
  WaitForSingleObject(writer, INFINITE);
  // The thread returns the result of its write as its exit code, which is only meaningful after
  // the wait above.
  GetExitCodeThread(writer, &wrote);
  EXPECT_EQ(wrote, 1u);
  EXPECT_EQ(Query(HKEY_CURRENT_USER, u"Software\\Zepdata\\USB001", u"During stop").size(), 1u);
  // The thread is gone: a later write fails at once.
  EXPECT_FALSE(WriteRegistryValueOnThread(&port_, HKEY_CURRENT_USER, "Software\\Zepdata\\USB001", 0, KEY_ALL_ACCESS,
                                          u"After", v, 1));
  // The writer was waited for before, but the handle of a finished thread stays signalled, so
  // waiting again returns at once.
  for (HANDLE h : {writer, opener}) {
    WaitForSingleObject(h, INFINITE);
    CloseHandle(h);
  }
  // Closed last, when neither the opener nor a write can still use it.
  CloseHandle(GatedRegistry::gate);
}

TEST_F(ConfigurationTest, TheWarningDayMarkIsVolatileAndNeverMixesUpDates) {
  MakePrinter();
  // The first check of a day answers 1 and stores the mark; the second finds the same day and
  // answers 0.
  EXPECT_EQ(CheckNewWarningDay(&port_), 1u);  // 1 November 2024: a new day
  EXPECT_EQ(CheckNewWarningDay(&port_), 0u);
  // The number is stored low byte first: 0x0134DACD is 20241101.
  EXPECT_EQ(Query(HKEY_CURRENT_USER, u"Software\\Zepdata\\USB001", u"ValueDay"),
            (std::vector<BYTE>{0xCD, 0xDA, 0x34, 0x01}));  // 20241101
  // 11 January: other digits in the same order would make the same number.
  clock_->SetWallClock(1'704'974'400'000LL);  // 2024-01-11, noon UTC
  EXPECT_EQ(CheckNewWarningDay(&port_), 1u);
  // Without the mark the same day counts as new again.
  EXPECT_TRUE(DeleteValueDay(&port_));
  EXPECT_EQ(CheckNewWarningDay(&port_), 1u);
  // The mark is volatile: nothing of it in the lasting registry.
  std::ifstream lasting(root_ + "/registry/HKEY_CURRENT_USER.ini");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(lasting), {}).find("ValueDay"), std::string::npos);
}

namespace {

// A port context over a block of its own, without the port mutex.
class WarningCodesTest : public ConfigurationTest {
 protected:
  void SetUp() override {
    ConfigurationTest::SetUp();
    // The block is a member of this fixture, so the collecting and mode functions can be tested on
    // plain memory.
    port_.block = reinterpret_cast<BYTE*>(&block_);
  }
  void TearDown() override {
    // Taken away before the base class tears down, so that the stop and the close there don't see
    // the borrowed block.
    port_.block = nullptr;
    ConfigurationTest::TearDown();
  }
  RezoviMonSheardInf block_{};
};

}  // namespace

TEST_F(WarningCodesTest, TheDetailListOrTheCurrentCodeGivesTheWarningsToShow) {
  struct Case {
    const char* name;
    std::vector<DWORD> detail;  // the slots in use
    DWORD count;                // DetailCodeCount
    DWORD current;
    std::vector<DWORD> shown;
  } cases[] = {
      {"no list: the current code", {}, 0, 10082, {10082}},
      {"no list, no warning", {}, 0, 10001, {}},
      {"a list of four is no list", {10082, 0, 10071, 0}, 4, 10082, {10082}},
      {"the warnings of the list in order", {10082, 0, 10071, 40818, 10924, 10949, 0, 0}, 8, 10082, {10071, 10924, 10949}},
      {"after a secondary code", {10082, 10023, 0, 10065, 10084, 0, 0}, 7, 10082, {10065, 10084}},
      {"a secondary code without its zero", {10082, 10023, 10065, 10084, 0, 0}, 6, 10082, {}},
      {"a list without warnings: the current code", {10082, 0, 40818, 10023, 0, 0}, 6, 10082, {10082}},
      {"the two closing slots are never read", {10082, 0, 10001, 10071, 10072}, 5, 10001, {}},
      {"a count beyond the slots", {10082, 0, 10071, 0, 0}, 256, 10082, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    block_ = RezoviMonSheardInf{};
    // A stale count has to be overwritten even when nothing is shown; otherwise the loop below
    // would collect seven entries.
    block_.WarningCodeCount.set(7);  // from an earlier check
    for (size_t i = 0; i < c.detail.size(); ++i) block_.DetailCodes[i].set(c.detail[i]);
    block_.DetailCodeCount.set(c.count);
    EXPECT_EQ(CollectWarningCodes(&port_, c.current), c.shown.empty() ? 0u : 1u);
    std::vector<DWORD> got;
    for (DWORD i = 0; i < block_.WarningCodeCount.get(); ++i) got.push_back(block_.WarningCodes[i].get());
    EXPECT_EQ(got, c.shown);
  }
  // A full list: every slot but the last two is read.
  block_ = RezoviMonSheardInf{};
  // The last two slots hold a warning code too, so reading them would raise the count. Two slots
  // at the front and two at the end leave kCodeSlots - 4.
  for (DWORD i = 0; i < kCodeSlots; ++i) block_.DetailCodes[i].set(i < 2 ? (i ? 0 : 10082) : 10081);
  block_.DetailCodeCount.set(kCodeSlots);
  EXPECT_EQ(CollectWarningCodes(&port_, 10082), 1u);
  EXPECT_EQ(block_.WarningCodeCount.get(), kCodeSlots - 4);
}

TEST_F(WarningCodesTest, OnlyTheTwoWarningClassesAreShown) {
  // Many of these codes sit at the edges of ranges, with neighbours in the other list: 10074 is a
  // warning and 10075 is not, 10957 and 10959 are but 10958 between them is not, and 10961 is but
  // 10962 is not.
  const DWORD warnings[] = {10071, 10074, 10076, 10079, 10924, 10927, 10938, 10941, 10950, 10957, 10959, 10961,
                            10965, 10968, 10969, 10972, 10081, 10084, 10060, 10065, 10070, 10080, 10085, 10091,
                            10092, 10948, 10949, 10978, 10979};
  const DWORD others[] = {10075, 10050, 10054, 10928, 10933, 10943, 10947, 11000, 11599, 32000, 32056, 10059,
                          10093, 10964, 10975, 10977, 10982, 10986, 10990, 10998, 16002, 16017, 30010, 30114,
                          30961, 30995, 35031, 40076, 40090, 40963, 40994, 10001, 10023, 40818, 10958, 10962, 65538};
  for (DWORD code : warnings) EXPECT_TRUE(IsWarningCode(code)) << code;
  for (DWORD code : others) EXPECT_FALSE(IsWarningCode(code)) << code;
}

TEST_F(WarningCodesTest, TheModeComesFromTheBlockElseFromThePrintersKey) {
  struct Case {
    std::string text;  // WarningModeText, exactly these bytes
    BOOL read;
    DWORD mode;
  } cases[] = {
      {"PerDay", TRUE, kWarningPerDay},     {"perdoc", TRUE, kWarningPerDoc},       {"FIRSTDOC", TRUE, kWarningFirstDoc},
      {"NoDisplay", TRUE, kWarningNoDisplay}, {"PerDayX", TRUE, kWarningNoDisplay}, {"", FALSE, 9},
      {std::string(15, 'a'), TRUE, kWarningNoDisplay}, {std::string(16, 'a'), FALSE, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The block is zeroed for each case, so the bytes behind the copied text are zero and nothing
    // of a longer earlier text remains.
    block_ = RezoviMonSheardInf{};
    std::memcpy(block_.WarningModeText, c.text.data(), c.text.size());
    port_.warningMode = 9;
    EXPECT_EQ(ReadWarningModeFromBlock(&port_), c.read);
    EXPECT_EQ(port_.warningMode, c.mode);
  }

  // The printer's own key; the machine-wide key above it is never read.
  MakePrinter();
  auto set = [](const char16_t* path, const char16_t* text) {
    std::u16string t = text;
    // The size counts the terminating zero and is in bytes: "PerDoc" takes (6 + 1) * 2 = 14.
    ASSERT_EQ(ze::registry::SetValue(HKEY_LOCAL_MACHINE, path, u"Mode", REG_SZ, t.c_str(),
                                     static_cast<DWORD>((t.size() + 1) * sizeof(char16_t))),
              ERROR_SUCCESS);
  };
  set(u"Software\\Zepdata", u"PerDoc");
  port_.warningMode = 9;
  // Only the key above the printer's holds a mode so far, so the read fails and leaves the 9 in
  // place.
  EXPECT_FALSE(ReadWarningModeFromRegistry(&port_, "Test Printer"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(port_.warningMode, 9u);
  set(u"Software\\Zepdata\\Test Printer", u"firstdoc");
  EXPECT_TRUE(ReadWarningModeFromRegistry(&port_, "Test Printer"));
  EXPECT_EQ(port_.warningMode, kWarningFirstDoc);
}

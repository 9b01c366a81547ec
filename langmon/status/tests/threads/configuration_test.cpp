// The monitor's settings and its registry writes, on a port context built
// here around the real registry functions.

#include "langmon/status/status_monitor.h"
#include "langmon/status/tests/monitor_fixture.h"

using lmtest::Model;

namespace {

// MONITORREG whose value writes wait at a gate the test opens.
struct GatedRegistry {
  static inline HANDLE gate = nullptr;
  static inline LONG volatile entered = 0;
  static LONG WINAPI SetValue(HANDLE key, LPCWSTR name, DWORD type, const BYTE* data, DWORD size, HANDLE spooler) {
    InterlockedIncrement(&entered);
    WaitForSingleObject(gate, INFINITE);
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
    monitor_object_->init = &init_;
    port_.monitor = monitor_object_.get();
    port_.port_name = "USB001";
    port_.wide_port = u"USB001";
    port_.wide_printer = lmtest::kPrinter;
    port_.version.dwOSVersionInfoSize = sizeof port_.version;
    GetVersionExA(&port_.version);
  }
  void TearDown() override {
    StopRegistryWriteThread(&port_);
    ClosePrinterForStatus(&port_);
    DeleteCriticalSection(&monitor_object_->lock);
    MonitorTest::TearDown();
  }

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

  std::unique_ptr<StatusLmMonitor> monitor_object_;
  StatusLmPort port_;
};

}  // namespace

TEST_F(ConfigurationTest, CapabilityValuesAndIntervalLimits) {
  MakePrinter(Model{true, 2, 1, 1, "none"});
  ASSERT_TRUE(OpenPrinterForStatus(&port_));
  ASSERT_TRUE(ReadCapabilityFile(&port_, lmtest::kDriver));
  EXPECT_EQ(port_.status_request, 2u);
  EXPECT_EQ(port_.adjust_dcs, 1u);
  EXPECT_EQ(port_.usb_buffer_clear, 1u);
  EXPECT_TRUE(port_.status_monitor_path.empty());  // "NONE" in any case is absent
  EXPECT_FALSE(ReadCapabilityFile(&port_, u"Some Other Driver"));
  EXPECT_EQ(port_.status_request, 0u);

  struct Case {
    DWORD local, network, local_used, network_used;
  } cases[] = {{299, 999, 500, 5000}, {300, 1000, 300, 1000}, {0, 0, 500, 5000}, {7000, 60000, 7000, 60000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.local);
    std::u16string key = u"Software\\Zepdata\\" + std::u16string(lmtest::kDriver);
    ze::registry::SetValue(HKEY_LOCAL_MACHINE, key, u"Local Status Read Interval Time", REG_DWORD, &c.local, 4);
    ze::registry::SetValue(HKEY_LOCAL_MACHINE, key, u"Network Status Read Interval Time", REG_DWORD, &c.network, 4);
    ReadStatusIntervalValues(&port_);
    EXPECT_EQ(port_.local_interval, c.local_used);
    EXPECT_EQ(port_.network_interval, c.network_used);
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
  EXPECT_EQ(Query(HKEY_CURRENT_USER, u"Software\\Zepdata\\USB001", u"ZepXferAdjustDCS").size(), 7u);
  EXPECT_EQ(Query(HKEY_CURRENT_USER, u"Software\\Zepdata\\USB001", u"Date").size(), 4u);
}

TEST_F(ConfigurationTest, AStuckWriteFailsItsRequestAndStoppingWaitsForIt) {
  MakePrinter();
  MONITORREG gated = *registry_;
  gated.fpSetValue = GatedRegistry::SetValue;
  GatedRegistry::gate = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  GatedRegistry::entered = 0;
  init_.pMonitorReg = &gated;
  ASSERT_TRUE(StartRegistryWriteThread(&port_));
  const BYTE v[1] = {1};
  DWORD start = GetTickCount();
  // The caller waits a bounded time, not for ever.
  EXPECT_FALSE(WriteRegistryValueOnThread(&port_, HKEY_CURRENT_USER, "Software\\Zepdata\\USB001", 0, KEY_ALL_ACCESS,
                                          u"Stuck", v, 1));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
  EXPECT_EQ(GetTickCount() - start, 10000u);
  EXPECT_EQ(GatedRegistry::entered, 1);
  // The slot is still taken: the next write is refused rather than queued.
  EXPECT_FALSE(WriteRegistryValueOnThread(&port_, HKEY_CURRENT_USER, "Software\\Zepdata\\USB001", 0, KEY_ALL_ACCESS,
                                          u"Next", v, 1));
  // Stopping waits until the write in progress has finished.
  HANDLE opener = CreateThread(
      nullptr, 0, [](LPVOID) -> DWORD {
        Sleep(3000);
        SetEvent(GatedRegistry::gate);
        return 0;
      },
      nullptr, 0, nullptr);
  start = GetTickCount();
  StopRegistryWriteThread(&port_);
  EXPECT_EQ(GetTickCount() - start, 3000u);
  EXPECT_EQ(Query(HKEY_CURRENT_USER, u"Software\\Zepdata\\USB001", u"Stuck").size(), 1u);
  WaitForSingleObject(opener, INFINITE);
  CloseHandle(opener);
  CloseHandle(GatedRegistry::gate);
}

TEST_F(ConfigurationTest, TheWarningDayMarkIsVolatileAndNeverMixesUpDates) {
  MakePrinter();
  EXPECT_EQ(CheckNewWarningDay(&port_), 1u);  // 1 November 2024: a new day
  EXPECT_EQ(CheckNewWarningDay(&port_), 0u);
  EXPECT_EQ(Query(HKEY_CURRENT_USER, u"Software\\Zepdata\\USB001", u"ValueDay"),
            (std::vector<BYTE>{0xCD, 0xDA, 0x34, 0x01}));  // 20241101
  // 11 January: other digits in the same order would make the same number.
  clock_->SetWallClock(1'704'974'400'000LL);  // 2024-01-11, noon UTC
  EXPECT_EQ(CheckNewWarningDay(&port_), 1u);
  EXPECT_TRUE(DeleteValueDay(&port_));
  EXPECT_EQ(CheckNewWarningDay(&port_), 1u);
  // The mark is volatile: nothing of it in the lasting registry.
  std::ifstream lasting(root_ + "/registry/HKEY_CURRENT_USER.ini");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(lasting), {}).find("ValueDay"), std::string::npos);
}

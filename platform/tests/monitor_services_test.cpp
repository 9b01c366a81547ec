#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/last_error.h"
#include "platform/files/paths.h"
#include "platform/registry/monitor_registry.h"
#include "platform/registry/registry.h"
#include "platform/spooler/jobs.h"
#include "platform/spooler/spooler.h"

namespace {

class MonitorServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/ze_monreg_test_XXXXXX";
    root_ = mkdtemp(tmpl);
    ze::files::SetMachineRoot(root_.c_str());
  }
  void TearDown() override {
    ze::files::SetMachineRoot(nullptr);
    std::filesystem::remove_all(root_);
  }
  std::string root_;
  PMONITORREG reg_ = ze::registry::MonitorRegistry();
  HANDLE spooler_ = reinterpret_cast<HANDLE>(0x1234);
};

}  // namespace

TEST_F(MonitorServicesTest, KeysOfBothRootsHoldValuesUntilDeleted) {
  for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
    SCOPED_TRACE(root == HKEY_LOCAL_MACHINE ? "HKLM" : "HKCU");
    HANDLE key = nullptr;
    DWORD disposition = 0;
    ASSERT_EQ(reg_->fpCreateKey(root, u"Software\\Zepdata\\USB001", 0, KEY_ALL_ACCESS, nullptr, &key, &disposition,
                                spooler_),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    const BYTE dcs[] = {'1', '2', ',', ' ', '3', '.', '5'};
    EXPECT_EQ(reg_->fpSetValue(key, u"ZepXferAdjustDCS", REG_BINARY, dcs, sizeof dcs, spooler_), ERROR_SUCCESS);
    EXPECT_EQ(reg_->fpCloseKey(key, spooler_), ERROR_SUCCESS);
    EXPECT_EQ(reg_->fpCloseKey(key, spooler_), ERROR_INVALID_HANDLE);

    ASSERT_EQ(reg_->fpOpenKey(root, u"software\\zepdata\\usb001", KEY_READ, &key, spooler_), ERROR_SUCCESS);
    DWORD type = 0, size = 0;
    EXPECT_EQ(reg_->fpQueryValue(key, u"ZepXferAdjustDCS", &type, nullptr, &size, spooler_), ERROR_SUCCESS);
    EXPECT_EQ(size, 7u);
    std::vector<BYTE> got(size);
    EXPECT_EQ(reg_->fpQueryValue(key, u"ZepXferAdjustDCS", &type, got.data(), &size, spooler_), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_BINARY);
    EXPECT_EQ(got, std::vector<BYTE>(dcs, dcs + 7));
    EXPECT_EQ(reg_->fpDeleteValue(key, u"ZepXferAdjustDCS", spooler_), ERROR_SUCCESS);
    EXPECT_EQ(reg_->fpDeleteValue(key, u"ZepXferAdjustDCS", spooler_), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(reg_->fpQueryValue(key, u"ZepXferAdjustDCS", &type, nullptr, &size, spooler_), ERROR_FILE_NOT_FOUND);
    reg_->fpCloseKey(key, spooler_);
  }
  // The two roots do not share keys.
  HANDLE other = nullptr;
  EXPECT_EQ(reg_->fpOpenKey(HKEY_CURRENT_USER, u"Software\\Zepdata\\LPT1", KEY_READ, &other, spooler_),
            ERROR_FILE_NOT_FOUND);
}

TEST_F(MonitorServicesTest, AKeyCreatedWithoutValuesExistsAndIsOpenedAgain) {
  HANDLE key = nullptr;
  DWORD disposition = 0;
  ASSERT_EQ(reg_->fpCreateKey(HKEY_CURRENT_USER, u"Software\\Zepdata", 0, KEY_ALL_ACCESS, nullptr, &key,
                              &disposition, spooler_),
            ERROR_SUCCESS);
  reg_->fpCloseKey(key, spooler_);
  ASSERT_EQ(reg_->fpCreateKey(HKEY_CURRENT_USER, u"Software\\Zepdata", 0, KEY_ALL_ACCESS, nullptr, &key,
                              &disposition, spooler_),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
  reg_->fpCloseKey(key, spooler_);
  EXPECT_EQ(reg_->fpOpenKey(HKEY_CURRENT_USER, u"Software\\Zepdata", KEY_READ, &key, spooler_), ERROR_SUCCESS);
  reg_->fpCloseKey(key, spooler_);
}

TEST_F(MonitorServicesTest, VolatileKeysAndTheirSubkeysLastForThisBootOnly) {
  HANDLE key = nullptr, sub = nullptr;
  ASSERT_EQ(reg_->fpCreateKey(HKEY_CURRENT_USER, u"Software\\Zepdata\\USB001", REG_OPTION_VOLATILE, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr, spooler_),
            ERROR_SUCCESS);
  const DWORD day = 20241101;
  ASSERT_EQ(reg_->fpSetValue(key, u"ValueDay", REG_DWORD, reinterpret_cast<const BYTE*>(&day), 4, spooler_),
            ERROR_SUCCESS);
  ASSERT_EQ(reg_->fpCreateKey(key, u"Below", 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr, spooler_), ERROR_SUCCESS);
  ASSERT_EQ(reg_->fpSetValue(sub, u"V", REG_DWORD, reinterpret_cast<const BYTE*>(&day), 4, spooler_), ERROR_SUCCESS);
  reg_->fpCloseKey(sub, spooler_);
  reg_->fpCloseKey(key, spooler_);

  // Seen through the ordinary registry calls too.
  HKEY open = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Zepdata\\USB001", 0, KEY_READ, &open), ERROR_SUCCESS);
  DWORD got = 0, size = 4, type = 0;
  EXPECT_EQ(RegQueryValueExW(open, u"ValueDay", nullptr, &type, reinterpret_cast<BYTE*>(&got), &size), ERROR_SUCCESS);
  EXPECT_EQ(got, day);
  EXPECT_EQ(type, REG_DWORD);
  RegCloseKey(open);

  // None of it is in the lasting store.
  auto lasting = root_ + "/registry/HKEY_CURRENT_USER.ini";
  EXPECT_FALSE(std::filesystem::exists(lasting));
  // A new boot finds nothing: the stores of other boots are dropped.
  auto volatile_dir = root_ + "/registry/volatile";
  ASSERT_TRUE(std::filesystem::exists(volatile_dir));
  for (const auto& e : std::filesystem::directory_iterator(volatile_dir))
    std::filesystem::rename(e.path(), volatile_dir + "/an-earlier-boot");
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Zepdata\\USB001", 0, KEY_READ, &open), ERROR_FILE_NOT_FOUND);
}

TEST_F(MonitorServicesTest, JobsAndPrinterControlsAreRecorded) {
  std::filesystem::create_directories(root_ + "/printers/P1");
  {
    std::FILE* f = std::fopen((root_ + "/printers/P1/printer.ini").c_str(), "w");
    std::fputs("[Printer]\nPortName=USB001\nTransmissionRetryTimeout=45000\n", f);
    std::fclose(f);
  }
  HANDLE printer = nullptr;
  std::u16string name = u"P1";
  ASSERT_TRUE(OpenPrinterW(name.data(), &printer, nullptr));
  DWORD needed = 0;
  std::vector<BYTE> buffer(512);
  ASSERT_TRUE(GetPrinterW(printer, 5, buffer.data(), 512, &needed));
  EXPECT_EQ(reinterpret_cast<PRINTER_INFO_5W*>(buffer.data())->TransmissionRetryTimeout, 45000u);
  EXPECT_EQ(std::u16string(reinterpret_cast<PRINTER_INFO_5W*>(buffer.data())->pPortName), u"USB001");

  DWORD job = ze::spooler::AddJob(u"P1", u"report.xps");
  ASSERT_TRUE(GetJobW(printer, job, 1, buffer.data(), 512, &needed));
  auto* info = reinterpret_cast<JOB_INFO_1W*>(buffer.data());
  EXPECT_EQ(std::u16string(info->pDocument), u"report.xps");
  EXPECT_EQ(info->Status & JOB_STATUS_DELETING, 0u);
  ze::spooler::SetJobStatus(job, JOB_STATUS_DELETING | JOB_STATUS_PRINTING);
  ASSERT_TRUE(GetJobW(printer, job, 1, buffer.data(), 512, &needed));
  EXPECT_NE(info->Status & JOB_STATUS_DELETING, 0u);
  EXPECT_FALSE(GetJobW(printer, job + 100, 1, buffer.data(), 512, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

  ze::spooler::TakeSpoolerCalls();
  EXPECT_TRUE(SetPrinterW(printer, 0, reinterpret_cast<LPBYTE>(static_cast<ULONG_PTR>(0x20000)),
                          PRINTER_CONTROL_SET_STATUS));
  EXPECT_TRUE(SetJobW(printer, job, 0, nullptr, JOB_CONTROL_SENT_TO_PRINTER));
  auto calls = ze::spooler::TakeSpoolerCalls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].kind, ze::spooler::SpoolerCall::kSetPrinter);
  EXPECT_EQ(calls[0].value, 0x20000u);
  EXPECT_EQ(calls[1].kind, ze::spooler::SpoolerCall::kSetJob);
  EXPECT_EQ(calls[1].command, JOB_CONTROL_SENT_TO_PRINTER);
  EXPECT_EQ(ze::spooler::PrinterStatus(u"p1"), 0x20000u);
  ClosePrinter(printer);
}

TEST_F(MonitorServicesTest, APrintersDataIsItsRegistryKey) {
  std::filesystem::create_directories(root_ + "/printers/P2");
  { std::FILE* f = std::fopen((root_ + "/printers/P2/printer.ini").c_str(), "w"); std::fclose(f); }
  HANDLE printer = nullptr;
  std::u16string name = u"P2";
  ASSERT_TRUE(OpenPrinterW(name.data(), &printer, nullptr));
  const char16_t key[] = u"System\\CurrentControlSet\\Control\\Print\\Printers\\P2\\PrinterDriverData";
  HANDLE k = nullptr;
  // Missing until the printer has data.
  EXPECT_EQ(reg_->fpOpenKey(HKEY_LOCAL_MACHINE, key, KEY_READ, &k, spooler_), ERROR_FILE_NOT_FOUND);
  DWORD busy = 30000;
  std::u16string value = u"BusyTimeOut";
  ASSERT_EQ(SetPrinterDataW(printer, value.data(), REG_DWORD, reinterpret_cast<LPBYTE>(&busy), 4), ERROR_SUCCESS);
  ASSERT_EQ(reg_->fpOpenKey(HKEY_LOCAL_MACHINE, key, KEY_READ, &k, spooler_), ERROR_SUCCESS);
  DWORD got = 0, size = 4, type = 0;
  EXPECT_EQ(reg_->fpQueryValue(k, u"BusyTimeOut", &type, reinterpret_cast<BYTE*>(&got), &size, spooler_), ERROR_SUCCESS);
  EXPECT_EQ(got, 30000u);
  reg_->fpCloseKey(k, spooler_);
  // And the other way round: what a monitor writes there, GetPrinterDataW reads.
  ASSERT_EQ(reg_->fpCreateKey(HKEY_LOCAL_MACHINE, key, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr, spooler_), ERROR_SUCCESS);
  const DWORD memory = 262144;
  ASSERT_EQ(reg_->fpSetValue(k, u"Installed Memory", REG_BINARY, reinterpret_cast<const BYTE*>(&memory), 4, spooler_),
            ERROR_SUCCESS);
  reg_->fpCloseKey(k, spooler_);
  std::u16string installed = u"Installed Memory";
  DWORD needed = 0;
  got = 0;
  EXPECT_EQ(GetPrinterDataW(printer, installed.data(), &type, reinterpret_cast<LPBYTE>(&got), 4, &needed), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_BINARY);
  EXPECT_EQ(got, memory);
  // A printer that does not exist has no key.
  EXPECT_EQ(reg_->fpCreateKey(HKEY_LOCAL_MACHINE, u"System\\CurrentControlSet\\Control\\Print\\Printers\\Nope\\PrinterDriverData",
                              0, KEY_ALL_ACCESS, nullptr, &k, nullptr, spooler_),
            ERROR_FILE_NOT_FOUND);
  ClosePrinter(printer);
}

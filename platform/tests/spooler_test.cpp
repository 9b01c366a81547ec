#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/last_error.h"
#include "platform/files/paths.h"
#include "platform/spooler/spooler.h"
#include "platform/strings/wide.h"

namespace {

class SpoolerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/ze_spooler_test_XXXXXX";
    root_ = mkdtemp(tmpl);
    ze::files::SetMachineRoot(root_.c_str());
    folder_ = root_ + "/printers/Office Colour";
    ASSERT_TRUE(ze::files::MakeFolders(folder_ + "/driver"));
    std::ofstream(folder_ + "/printer.ini")
        << "[Printer]\nPortName=IP_10.0.0.5\nServerName=\\\\print01\n"
           "[Driver]\nName=Colour Page Driver\nDriverPath=ZEXVDRV.DLL\nConfigFile=ZEXVUI.DLL\n"
           "DependentFiles=ZEXV.CAP; ZEXACMDT.DLL ;..\\evil.dll\n";
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"office colour"), &printer_, nullptr));
  }
  void TearDown() override {
    ClosePrinter(printer_);
    ze::files::SetMachineRoot(nullptr);
    std::string cmd = "rm -rf '" + root_ + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }
  std::string root_, folder_;
  HANDLE printer_ = nullptr;
};

}  // namespace

TEST_F(SpoolerTest, PrinterNamesCannotEscapeThePrintersFolder) {
  for (const char16_t* name : {u"..", u"..\\printers\\Office Colour", u"x/../Office Colour", u"", u"Absent"}) {
    HANDLE h = reinterpret_cast<HANDLE>(1);
    EXPECT_FALSE(OpenPrinterW(const_cast<LPWSTR>(name), &h, nullptr)) << ze::Utf16ToUtf8(name);
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
  }
  EXPECT_FALSE(ClosePrinter(reinterpret_cast<HANDLE>(0x12345)));
}

TEST_F(SpoolerTest, PrinterDataRoundTripsWithTypes) {
  DWORD flags = 8;
  const BYTE rotation[72] = {1, 2, 3};
  const char16_t module[] = u"ZEHCSQMU.DLL";
  const char16_t odd[] = u" spaced \"quoted\" ";
  const char16_t multi[] = u"a\0bc\0";
  EXPECT_EQ(SetPrinterDataW(printer_, const_cast<LPWSTR>(u"ZepPrinterData"), REG_DWORD, reinterpret_cast<LPBYTE>(&flags), 4), ERROR_SUCCESS);
  EXPECT_EQ(SetPrinterDataW(printer_, const_cast<LPWSTR>(u"RotationInfo"), REG_BINARY, const_cast<LPBYTE>(rotation), 72), ERROR_SUCCESS);
  EXPECT_EQ(SetPrinterDataW(printer_, const_cast<LPWSTR>(u"CompressModule3"), REG_SZ, reinterpret_cast<LPBYTE>(const_cast<char16_t*>(module)), sizeof module), ERROR_SUCCESS);
  EXPECT_EQ(SetPrinterDataW(printer_, const_cast<LPWSTR>(u"Odd"), REG_SZ, reinterpret_cast<LPBYTE>(const_cast<char16_t*>(odd)), sizeof odd), ERROR_SUCCESS);
  EXPECT_EQ(SetPrinterDataW(printer_, const_cast<LPWSTR>(u"Multi"), REG_MULTI_SZ, reinterpret_cast<LPBYTE>(const_cast<char16_t*>(multi)), sizeof multi), ERROR_SUCCESS);
  // Overwrite keeps one entry.
  flags = 0;
  EXPECT_EQ(SetPrinterDataW(printer_, const_cast<LPWSTR>(u"zepprinterdata"), REG_DWORD, reinterpret_cast<LPBYTE>(&flags), 4), ERROR_SUCCESS);

  struct Case {
    const char16_t* name;
    DWORD type;
    std::vector<BYTE> bytes;
  } cases[] = {
      {u"ZepPrinterData", REG_DWORD, {0, 0, 0, 0}},
      {u"ROTATIONINFO", REG_BINARY, std::vector<BYTE>(rotation, rotation + 72)},
      {u"CompressModule3", REG_SZ, std::vector<BYTE>(reinterpret_cast<const BYTE*>(module), reinterpret_cast<const BYTE*>(module) + sizeof module)},
      {u"Odd", REG_SZ, std::vector<BYTE>(reinterpret_cast<const BYTE*>(odd), reinterpret_cast<const BYTE*>(odd) + sizeof odd)},
      {u"Multi", REG_MULTI_SZ, std::vector<BYTE>(reinterpret_cast<const BYTE*>(multi), reinterpret_cast<const BYTE*>(multi) + sizeof multi)},
  };
  for (const Case& c : cases) {
    DWORD type = 0, needed = 0;
    // Size query first: ERROR_MORE_DATA with the size.
    EXPECT_EQ(GetPrinterDataW(printer_, const_cast<LPWSTR>(c.name), &type, nullptr, 0, &needed), static_cast<DWORD>(ERROR_MORE_DATA));
    EXPECT_EQ(needed, c.bytes.size());
    std::vector<BYTE> got(needed);
    EXPECT_EQ(GetPrinterDataW(printer_, const_cast<LPWSTR>(c.name), &type, got.data(), needed, &needed), ERROR_SUCCESS);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(got, c.bytes) << ze::Utf16ToUtf8(c.name);
  }
  DWORD type, needed;
  BYTE buf[8];
  EXPECT_EQ(GetPrinterDataW(printer_, const_cast<LPWSTR>(u"CacheFile"), &type, buf, 8, &needed), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

  // ANSI: strings in UTF-8 with their terminator.
  char narrow[32];
  EXPECT_EQ(GetPrinterDataA(printer_, const_cast<LPSTR>("CompressModule3"), &type, reinterpret_cast<LPBYTE>(narrow), 32, &needed), ERROR_SUCCESS);
  EXPECT_EQ(needed, 13u);
  EXPECT_STREQ(narrow, "ZEHCSQMU.DLL");

  // Names that could not be stored are refused.
  EXPECT_EQ(SetPrinterDataW(printer_, const_cast<LPWSTR>(u"a=b"), REG_DWORD, reinterpret_cast<LPBYTE>(&flags), 4), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(SetPrinterDataW(printer_, const_cast<LPWSTR>(u"x"), REG_DWORD, reinterpret_cast<LPBYTE>(&flags), 3), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(SpoolerTest, PrinterAndDriverInformation) {
  DWORD needed = 0;
  EXPECT_FALSE(GetPrinterW(printer_, 2, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  std::vector<BYTE> buf(needed);
  ASSERT_TRUE(GetPrinterW(printer_, 2, buf.data(), needed, &needed));
  auto* info = reinterpret_cast<PRINTER_INFO_2W*>(buf.data());
  EXPECT_EQ(std::u16string(info->pPrinterName), u"office colour");
  EXPECT_EQ(std::u16string(info->pDriverName), u"Colour Page Driver");
  EXPECT_EQ(std::u16string(info->pServerName), u"\\\\print01");
  EXPECT_EQ(info->pShareName, nullptr);

  EXPECT_FALSE(GetPrinterDriverW(printer_, nullptr, 3, nullptr, 0, &needed));
  buf.assign(needed, 0);
  ASSERT_TRUE(GetPrinterDriverW(printer_, nullptr, 3, buf.data(), needed, &needed));
  auto* drv = reinterpret_cast<DRIVER_INFO_3W*>(buf.data());
  std::u16string folder = ze::files::ToWindowsPath(folder_ + "/driver") + u"\\";
  EXPECT_EQ(std::u16string(drv->pDriverPath), folder + u"ZEXVDRV.DLL");
  // Dependent files: a double-NUL list; the climbing entry is dropped.
  std::vector<std::u16string> deps;
  for (const WCHAR* p = drv->pDependentFiles; *p; p += std::char_traits<char16_t>::length(p) + 1) deps.push_back(p);
  ASSERT_EQ(deps.size(), 2u);
  EXPECT_EQ(deps[0], folder + u"ZEXV.CAP");
  EXPECT_EQ(deps[1], folder + u"ZEXACMDT.DLL");
  EXPECT_FALSE(GetPrinterW(printer_, 7, buf.data(), needed, &needed));
  EXPECT_EQ(ze::spooler::DriverFolder(printer_), folder_ + "/driver");
}

TEST_F(SpoolerTest, RegisteredFoldersStandForNames) {
  std::string other = root_ + "/elsewhere";
  ASSERT_TRUE(ze::files::MakeFolders(other));
  EXPECT_FALSE(ze::spooler::RegisterPrinterFolder(u"..", other));
  ASSERT_TRUE(ze::spooler::RegisterPrinterFolder(u"Bench Printer", other));
  HANDLE h = nullptr;
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"BENCH PRINTER"), &h, nullptr));
  DWORD v = 5;
  EXPECT_EQ(SetPrinterDataW(h, const_cast<LPWSTR>(u"FallDownThreshold"), REG_DWORD, reinterpret_cast<LPBYTE>(&v), 4), ERROR_SUCCESS);
  std::ifstream f(other + "/data.ini");
  std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "[PrinterDriverData]\nFallDownThreshold=DWORD:5\n");
  EXPECT_TRUE(ClosePrinter(h));
}

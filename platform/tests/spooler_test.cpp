/*
 * Drives the Win32 printing calls against throwaway printer folders under /tmp and checks both
 * what the calls return and what they leave on disk. The machine root is state shared by the tests
 * here: it must point at a temporary folder before a printer is opened, and goes back to nullptr
 * before that folder is deleted. Fixture tests start with an open handle to one printer described
 * by a printer.ini, while the tests of driver folders build their own root with a source folder
 * beside it. Small helpers wrap the size query followed by the real read, and copy results out of
 * the returned buffers for comparison.
 */
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/last_error.h"
#include "platform/files/paths.h"
#include "platform/module/module.h"
#include "platform/registry/registry.h"
#include "platform/spooler/jobs.h"
#include "platform/spooler/spooler.h"
#include "platform/strings/wide.h"
#include "platform/tests/test_files.h"

namespace {

// Each test gets a fresh root, so printer data, devmodes and registrations written to disk by one
// test are not found there by the next.
class SpoolerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the six X characters, so this has to be a writable array
    // and not a pointer to a literal.
    char tmpl[] = "/tmp/ze_spooler_test_XXXXXX";
    root_ = mkdtemp(tmpl);
    // The root must be set before OpenPrinterW, which finds the printer by name below its printers
    // folder.
    ze::files::SetMachineRoot(root_.c_str());
    folder_ = root_ + "/printers/Office Colour";
    ASSERT_TRUE(ze::files::MakeFolders(folder_ + "/driver"));
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the printer is opened. ServerName makes this printer a connection in the enumeration
    // test, and DependentFiles holds stray spaces and a climbing entry for the driver information
    // test.
    std::ofstream(folder_ + "/printer.ini")
        << "[Printer]\nPortName=IP_10.0.0.5\nServerName=\\\\print01\n"
           "[Driver]\nName=Colour Page Driver\nDriverPath=ZEXVDRV.DLL\nConfigFile=ZEXVUI.DLL\n"
           "DependentFiles=ZEXV.CAP; ZEXACMDT.DLL ;..\\evil.dll\n";
    // Opened in lower case though the folder is "Office Colour": lookup ignores case. The spelling
    // used here is the one GetPrinterW later returns and the one that names the per-user devmode
    // file.
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"office colour"), &printer_, nullptr));
  }
  // GoogleTest runs TearDown even when SetUp stops at a failed ASSERT, so printer_ may still be
  // null here.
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

// A name is a single folder name, not a path. The second and third names would resolve to the
// existing printer if separators and ".." were followed, so a refusal shows the name itself is
// checked and not just whether the folder exists.
TEST_F(SpoolerTest, PrinterNamesCannotEscapeThePrintersFolder) {
  for (const char16_t* name : {u"..", u"..\\printers\\Office Colour", u"x/../Office Colour", u"", u"Absent"}) {
    // Starts non-null so that the check below proves a failed open writes null to the handle.
    HANDLE h = reinterpret_cast<HANDLE>(1);
    EXPECT_FALSE(OpenPrinterW(const_cast<LPWSTR>(name), &h, nullptr)) << ze::Utf16ToUtf8(name);
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
  }
  // A handle value that was not handed out by OpenPrinterW is answered with FALSE.
  EXPECT_FALSE(ClosePrinter(reinterpret_cast<HANDLE>(0x12345)));
}

// Writes one value of each kind, overwrites one, then reads them back under names that differ in
// case, so type, length and bytes must all survive storage.
TEST_F(SpoolerTest, PrinterDataRoundTripsWithTypes) {
  DWORD flags = 8;
  // The 69 bytes after the first three are zero, so binary data must be kept by length and not end
  // at a zero byte.
  const BYTE rotation[72] = {1, 2, 3};
  const char16_t module[] = u"ZEHCSQMU.DLL";
  // Outer spaces and embedded quotes are what a text store would lose if it trimmed or unquoted
  // its values.
  const char16_t odd[] = u" spaced \"quoted\" ";
  // With the literal's own terminator this is a, NUL, b, c, NUL, NUL: six units, 12 bytes, ending
  // in the double NUL that closes a REG_MULTI_SZ.
  const char16_t multi[] = u"a\0bc\0";
  EXPECT_EQ(SetPrinterDataW(printer_, const_cast<LPWSTR>(u"ZepPrinterData"), REG_DWORD, reinterpret_cast<LPBYTE>(&flags), 4), ERROR_SUCCESS);
  EXPECT_EQ(SetPrinterDataW(printer_, const_cast<LPWSTR>(u"RotationInfo"), REG_BINARY, const_cast<LPBYTE>(rotation), 72), ERROR_SUCCESS);
  EXPECT_EQ(SetPrinterDataW(printer_, const_cast<LPWSTR>(u"CompressModule3"), REG_SZ, reinterpret_cast<LPBYTE>(const_cast<char16_t*>(module)), sizeof module), ERROR_SUCCESS);
  EXPECT_EQ(SetPrinterDataW(printer_, const_cast<LPWSTR>(u"Odd"), REG_SZ, reinterpret_cast<LPBYTE>(const_cast<char16_t*>(odd)), sizeof odd), ERROR_SUCCESS);
  EXPECT_EQ(SetPrinterDataW(printer_, const_cast<LPWSTR>(u"Multi"), REG_MULTI_SZ, reinterpret_cast<LPBYTE>(const_cast<char16_t*>(multi)), sizeof multi), ERROR_SUCCESS);
  // Overwrite keeps one entry.
  flags = 0;
  // The different case must hit the entry written above. The first case below then expects four
  // zero bytes instead of the original 8.
  EXPECT_EQ(SetPrinterDataW(printer_, const_cast<LPWSTR>(u"zepprinterdata"), REG_DWORD, reinterpret_cast<LPBYTE>(&flags), 4), ERROR_SUCCESS);

  struct Case {
    const char16_t* name;
    DWORD type;
    // Exact bytes expected back, string terminators included, because the sizes passed to
    // SetPrinterDataW with sizeof count them too.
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
    // The size is in bytes: for "ZEHCSQMU.DLL" it is 12 characters plus the terminator, 13 units,
    // so 26.
    EXPECT_EQ(needed, c.bytes.size());
    std::vector<BYTE> got(needed);
    EXPECT_EQ(GetPrinterDataW(printer_, const_cast<LPWSTR>(c.name), &type, got.data(), needed, &needed), ERROR_SUCCESS);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(got, c.bytes) << ze::Utf16ToUtf8(c.name);
  }
  DWORD type, needed;
  BYTE buf[8];
  // A value that was not set is reported as ERROR_FILE_NOT_FOUND, which lets callers tell it apart
  // from a buffer that is too small.
  EXPECT_EQ(GetPrinterDataW(printer_, const_cast<LPWSTR>(u"CacheFile"), &type, buf, 8, &needed), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

  // ANSI: strings in UTF-8 with their terminator.
  char narrow[32];
  EXPECT_EQ(GetPrinterDataA(printer_, const_cast<LPSTR>("CompressModule3"), &type, reinterpret_cast<LPBYTE>(narrow), 32, &needed), ERROR_SUCCESS);
  // Twelve characters and a terminator at one byte each, against 26 bytes for the same value
  // through the wide call.
  EXPECT_EQ(needed, 13u);
  EXPECT_STREQ(narrow, "ZEHCSQMU.DLL");

  // Names that could not be stored are refused.
  EXPECT_EQ(SetPrinterDataW(printer_, const_cast<LPWSTR>(u"a=b"), REG_DWORD, reinterpret_cast<LPBYTE>(&flags), 4), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // A REG_DWORD must be exactly four bytes long; three are refused instead of being padded.
  EXPECT_EQ(SetPrinterDataW(printer_, const_cast<LPWSTR>(u"x"), REG_DWORD, reinterpret_cast<LPBYTE>(&flags), 3), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// Reads the printer.ini written by SetUp back through the level 2 printer structure and the level
// 3 driver structure, each after a size query with no buffer.
TEST_F(SpoolerTest, PrinterAndDriverInformation) {
  DWORD needed = 0;
  EXPECT_FALSE(GetPrinterW(printer_, 2, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  std::vector<BYTE> buf(needed);
  ASSERT_TRUE(GetPrinterW(printer_, 2, buf.data(), needed, &needed));
  auto* info = reinterpret_cast<PRINTER_INFO_2W*>(buf.data());
  // The name comes back as it was passed to OpenPrinterW, not as the folder is spelled on disk.
  EXPECT_EQ(std::u16string(info->pPrinterName), u"office colour");
  EXPECT_EQ(std::u16string(info->pDriverName), u"Colour Page Driver");
  EXPECT_EQ(std::u16string(info->pServerName), u"\\\\print01");
  // printer.ini gives no share name, and the field is then a null pointer and not an empty string.
  EXPECT_EQ(info->pShareName, nullptr);

  EXPECT_FALSE(GetPrinterDriverW(printer_, nullptr, 3, nullptr, 0, &needed));
  // needed now holds the size for the driver structure, so the buffer is resized and info, which
  // pointed into the old contents, must not be used from here on.
  buf.assign(needed, 0);
  ASSERT_TRUE(GetPrinterDriverW(printer_, nullptr, 3, buf.data(), needed, &needed));
  auto* drv = reinterpret_cast<DRIVER_INFO_3W*>(buf.data());
  // File names in printer.ini are returned as full Windows paths inside the printer's driver
  // folder.
  std::u16string folder = ze::files::ToWindowsPath(folder_ + "/driver") + u"\\";
  EXPECT_EQ(std::u16string(drv->pDriverPath), folder + u"ZEXVDRV.DLL");
  // Dependent files: a double-NUL list; the climbing entry is dropped.
  std::vector<std::u16string> deps;
  // Steps over one string and its NUL at a time; an empty string marks the end of the list.
  for (const WCHAR* p = drv->pDependentFiles; *p; p += std::char_traits<char16_t>::length(p) + 1) deps.push_back(p);
  // Three entries are listed in printer.ini and two remain. The spaces around the second one are
  // trimmed before its path is built.
  ASSERT_EQ(deps.size(), 2u);
  EXPECT_EQ(deps[0], folder + u"ZEXV.CAP");
  EXPECT_EQ(deps[1], folder + u"ZEXACMDT.DLL");
  // Level 7 can be passed to SetPrinterW, as the publication test does, but GetPrinterW does not
  // answer it.
  EXPECT_FALSE(GetPrinterW(printer_, 7, buf.data(), needed, &needed));
  EXPECT_EQ(ze::spooler::DriverFolder(printer_), folder_ + "/driver");
}

TEST_F(SpoolerTest, RegisteredFoldersStandForNames) {
  std::string other = root_ + "/elsewhere";
  ASSERT_TRUE(ze::files::MakeFolders(other));
  // Registration applies the same kind of name check as opening: ".." is refused even with a valid
  // folder.
  EXPECT_FALSE(ze::spooler::RegisterPrinterFolder(u"..", other));
  ASSERT_TRUE(ze::spooler::RegisterPrinterFolder(u"Bench Printer", other));
  HANDLE h = nullptr;
  // The registered name is matched without regard to case too, while the folder made in the
  // machine root keeps the registered spelling, "Bench Printer".
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"BENCH PRINTER"), &h, nullptr));
  DWORD v = 5;
  EXPECT_EQ(SetPrinterDataW(h, const_cast<LPWSTR>(u"FallDownThreshold"), REG_DWORD, reinterpret_cast<LPBYTE>(&v), 4), ERROR_SUCCESS);
  // The printer is installed into the machine root, and its data live
  // there; the folder given is never written.
  std::ifstream f(ze::files::MachineRoot() + "/printers/Bench Printer/data.ini");
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  // The whole file is compared, so the section name, the DWORD: prefix and the decimal form are
  // all part of the stored format.
  EXPECT_EQ(text, "[PrinterDriverData]\nFallDownThreshold=DWORD:5\n");
  EXPECT_FALSE(std::filesystem::exists(other + "/data.ini"));
  EXPECT_TRUE(ClosePrinter(h));
}

namespace {

// A DEVMODE of `size` + `extra` bytes whose header says so.
std::vector<BYTE> Devmode(WORD size, WORD extra, BYTE fill) {
  std::vector<BYTE> b(size + extra, fill);
  // In a DEVMODEW, dmSize is at byte 68 and dmDriverExtra at byte 70, both low byte first. An
  // extra of 4204 is 0x106C, stored as 6C 10. The two sizes must add up to at least 72 for these
  // writes to stay inside the vector.
  b[68] = static_cast<BYTE>(size);
  b[69] = static_cast<BYTE>(size >> 8);
  b[70] = static_cast<BYTE>(extra);
  b[71] = static_cast<BYTE>(extra >> 8);
  return b;
}

// Asks for the size, then reads the level. Pointers inside the returned structure may refer to the
// same buffer, so a caller that follows them has to keep the vector alive; returning it does not
// move its heap block.
std::vector<BYTE> Level(HANDLE printer, DWORD level) {
  DWORD needed = 0;
  GetPrinterW(printer, level, nullptr, 0, &needed);
  std::vector<BYTE> buf(needed);
  EXPECT_TRUE(GetPrinterW(printer, level, buf.data(), needed, &needed));
  return buf;
}

// Copies the whole devmode, public part and driver extra, so that two can be compared byte for
// byte. A null pointer gives an empty vector.
std::vector<BYTE> DevmodeOf(const DEVMODEW* d) {
  const BYTE* b = reinterpret_cast<const BYTE*>(d);
  return d ? std::vector<BYTE>(b, b + ze::spooler::DevmodeSize(d)) : std::vector<BYTE>();
}

}  // namespace

// Level 8 carries the printer's global devmode and level 9 the user's own. They are stored apart,
// and level 2 reports the global one.
TEST_F(SpoolerTest, StoredDevmodesGlobalAndPerUser) {
  // Before anything is stored the pointer is null. The temporary buffer lives until the end of
  // this statement, which is long enough for the comparison.
  EXPECT_EQ(reinterpret_cast<PRINTER_INFO_8W*>(Level(printer_, 8).data())->pDevMode, nullptr);
  // Different fills and lengths, 4424 and 320 bytes, make it impossible to mistake one devmode for
  // the other or to miss a lost driver part.
  std::vector<BYTE> global = Devmode(220, 4204, 0x11), user = Devmode(220, 100, 0x22);
  PRINTER_INFO_8W eight{reinterpret_cast<DEVMODEW*>(global.data())};
  PRINTER_INFO_9W nine{reinterpret_cast<DEVMODEW*>(user.data())};
  ASSERT_TRUE(SetPrinterW(printer_, 8, reinterpret_cast<LPBYTE>(&eight), 0));
  ASSERT_TRUE(SetPrinterW(printer_, 9, reinterpret_cast<LPBYTE>(&nine), 0));

  // The three buffers are kept in variables because the pDevMode pointers are followed in the
  // checks below.
  std::vector<BYTE> b8 = Level(printer_, 8), b9 = Level(printer_, 9), b2 = Level(printer_, 2);
  EXPECT_EQ(DevmodeOf(reinterpret_cast<PRINTER_INFO_8W*>(b8.data())->pDevMode), global);
  EXPECT_EQ(DevmodeOf(reinterpret_cast<PRINTER_INFO_9W*>(b9.data())->pDevMode), user);
  EXPECT_EQ(DevmodeOf(reinterpret_cast<PRINTER_INFO_2W*>(b2.data())->pDevMode), global);
  // The devmode sits behind the structure in a byte buffer, so it has to be placed on an 8-byte
  // boundary for callers that read it through a typed pointer.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(reinterpret_cast<PRINTER_INFO_2W*>(b2.data())->pDevMode) % 8, 0u);
  // The global one in the printer's folder, the user's in the user's own.
  std::ifstream f(folder_ + "/devmode.bin", std::ios::binary);
  EXPECT_TRUE(f.good());
  std::ifstream u(root_ + "/drives/c/Users/User/AppData/Local/Printers/office colour.devmode", std::ios::binary);
  // The user's file is named after the printer as it was opened, here in lower case.
  EXPECT_TRUE(u.good());

  // Level 2 with a null DEVMODE keeps it; level 9 with null removes the user's.
  PRINTER_INFO_2W two{};
  ASSERT_TRUE(SetPrinterW(printer_, 2, reinterpret_cast<LPBYTE>(&two), 0));
  nine.pDevMode = nullptr;
  ASSERT_TRUE(SetPrinterW(printer_, 9, reinterpret_cast<LPBYTE>(&nine), 0));
  // After removal level 9 reports null; it does not fall back to the global devmode, which is
  // still stored.
  EXPECT_EQ(reinterpret_cast<PRINTER_INFO_9W*>(Level(printer_, 9).data())->pDevMode, nullptr);
  b2 = Level(printer_, 2);
  EXPECT_EQ(DevmodeOf(reinterpret_cast<PRINTER_INFO_2W*>(b2.data())->pDevMode), global);

  std::vector<BYTE> bad = Devmode(40, 40, 0);  // a public part shorter than its own header
  eight.pDevMode = reinterpret_cast<DEVMODEW*>(bad.data());
  EXPECT_FALSE(SetPrinterW(printer_, 8, reinterpret_cast<LPBYTE>(&eight), 0));
  // Level 6 is refused with ERROR_INVALID_LEVEL, a different outcome from a supported level with a
  // bad devmode.
  EXPECT_FALSE(SetPrinterW(printer_, 6, reinterpret_cast<LPBYTE>(&eight), 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL));
  EXPECT_FALSE(SetPrinterW(printer_, 8, reinterpret_cast<LPBYTE>(&eight), 1));
}

// SetPrinterW at level 7 has no directory to publish to, so the test looks at the recorded calls
// for its effect.
TEST_F(SpoolerTest, DirectoryPublicationIsRecorded) {
  // Discards what was recorded so far; the count below must cover just the calls made here.
  ze::spooler::TakeSpoolerCalls();
  struct Case {
    DWORD action, command;
    BOOL ok;
  } cases[] = {{DSPRINT_UPDATE, 0, TRUE}, {DSPRINT_PUBLISH, 0, TRUE}, {0, 0, FALSE}, {0x40, 0, FALSE},
               {DSPRINT_UPDATE, 1, FALSE}};
  for (const Case& c : cases) {
    PRINTER_INFO_7W seven{nullptr, c.action};
    EXPECT_EQ(SetPrinterW(printer_, 7, reinterpret_cast<LPBYTE>(&seven), c.command), c.ok) << c.action;
  }
  // A null structure is refused as well and adds no record.
  EXPECT_FALSE(SetPrinterW(printer_, 7, nullptr, 0));
  const auto calls = ze::spooler::TakeSpoolerCalls();
  // Six calls were made, and the two that succeeded are recorded, in call order.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].kind, ze::spooler::SpoolerCall::kSetPrinter);
  EXPECT_EQ(calls[0].level, 7u);
  EXPECT_EQ(calls[0].value, DSPRINT_UPDATE);
  EXPECT_EQ(calls[1].value, DSPRINT_PUBLISH);
}

// Registers a printer from a write-protected folder outside the machine root, then checks that a
// usable driver folder was built inside the root. It runs without the fixture because it needs the
// root and the source side by side.
TEST(SpoolerDriverFolder, ARegisteredPrinterGetsAMachineRootDriverFolder) {
  char tmpl[] = "/tmp/ze_spooler_driver_XXXXXX";
  std::string root = mkdtemp(tmpl);
  ze::files::SetMachineRoot((root + "/machine").c_str());
  // A printer defined in a folder of its own that must stay as it is.
  const std::string source = root + "/sample";
  ASSERT_TRUE(ze::files::MakeFolders(source + "/driver"));
  // The three dependent files cover a data file that exists, a module that has to be found
  // elsewhere, and a file that does not exist. The last must not keep the printer from opening.
  std::ofstream(source + "/printer.ini") << "[Driver]\nName=Fixture Model\nConfigFile=ZePfTest.DLL\n"
                                             "DependentFiles=MODEL.DAT;ZePfTest.DLL;Missing.DLL\n";
  std::ofstream(source + "/driver/MODEL.DAT") << "[General]\nx=1\n";
  // With write permission gone, an ordinary user's attempt to change the source fails, so
  // installing has to work by reading alone.
  ASSERT_EQ(std::system(("chmod -R a-w '" + source + "'").c_str()), 0);
  ASSERT_TRUE(ze::spooler::RegisterPrinterFolder(u"Fixture", source));
  HANDLE p = nullptr;
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Fixture"), &p, nullptr));
  const std::string driver = root + "/machine/printers/Fixture/driver";
  EXPECT_EQ(ze::spooler::DriverFolder(p), driver);

  // The data file is copied, the module linked; the config file's path is
  // in that folder and the module loaded from it sees the folder as its own.
  std::ifstream copy(driver + "/MODEL.DAT");
  EXPECT_TRUE(copy.good());
  std::vector<BYTE> buf(4096);
  DWORD needed = 0;
  ASSERT_TRUE(GetPrinterDriverW(p, nullptr, 3, buf.data(), 4096, &needed));
  auto* info = reinterpret_cast<DRIVER_INFO_3W*>(buf.data());
  HMODULE m = LoadLibraryW(info->pConfigFile);
  ASSERT_NE(m, nullptr);
  WCHAR own[1024];
  ASSERT_GT(GetModuleFileNameW(m, own, 1024), 0u);
  // printer.ini says ZePfTest.DLL while the loaded file is ZePfTest.so. The module must report the
  // path of the link in the driver folder, not the file it points to, so that it finds its data
  // files beside itself.
  EXPECT_EQ(std::u16string(own), ze::files::ToWindowsPath(driver + "/ZePfTest.so"));

  // The registry knows the driver's dependent files.
  HKEY key;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE,
                          u"System\\CurrentControlSet\\Control\\Print\\Environments\\Windows x64\\Drivers\\Version-3\\"
                          u"Fixture Model",
                          0, KEY_READ, &key),
            0);
  WCHAR list[256];
  DWORD size = sizeof list, type = 0;
  ASSERT_EQ(RegQueryValueExW(key, u"Dependent Files", nullptr, &type, reinterpret_cast<BYTE*>(list), &size), 0);
  // The length is given because the text holds NULs: 10 units for MODEL.DAT, 13 for ZePfTest.DLL,
  // 12 for Missing.DLL and one closing NUL make 36. size is in bytes, hence the halving.
  // Missing.DLL is listed though no such file was installed.
  EXPECT_EQ(std::u16string(list, size / 2), std::u16string(u"MODEL.DAT\0ZePfTest.DLL\0Missing.DLL\0\0", 36));
  RegCloseKey(key);

  // DocumentPropertiesW reaches the module's no-sheet path.
  EXPECT_EQ(DocumentPropertiesW(nullptr, p, const_cast<LPWSTR>(u"Fixture"), nullptr, nullptr, 0), 300);
  // 220 plus 80 bytes matches the 300 that the size query above returned, so the module has room
  // for its whole devmode.
  std::vector<BYTE> out = Devmode(220, 80, 0);
  EXPECT_EQ(DocumentPropertiesW(nullptr, p, const_cast<LPWSTR>(u"Fixture"), reinterpret_cast<DEVMODEW*>(out.data()),
                                nullptr, DM_OUT_BUFFER),
            1);
  // The buffer was filled with zeros, so a first byte of 1 shows that the module wrote to it.
  EXPECT_EQ(out[0], 1);
  FreeLibrary(m);
  ClosePrinter(p);
  ze::files::SetMachineRoot(nullptr);
  // Files cannot be removed from write-protected folders, so the permission is restored first.
  // chmod -R does not follow the links it meets on the way, which leaves the linked modules alone.
  ASSERT_EQ(std::system(("chmod -R u+w '" + root + "' && rm -rf '" + root + "'").c_str()), 0);
}

// A printer folder given by path is installed into the machine root as a
// spooler adds a printer: its printer data live there, the folder given
// (read only here) is never written, and a change to its data.ini adds the
// printer anew.
TEST(SpoolerDriverFolder, APrinterGivenByPathKeepsItsDataInTheMachineRoot) {
  char tmpl[] = "/tmp/ze_spooler_store_XXXXXX";
  const std::string root = mkdtemp(tmpl);
  ze::files::SetMachineRoot((root + "/machine").c_str());
  const std::string source = root + "/sample";
  ASSERT_TRUE(ze::files::MakeFolders(source + "/driver"));
  std::ofstream(source + "/printer.ini") << "[Driver]\nName=Fixture Model\nConfigFile=ZePfTest.DLL\n";
  // The value 9 is the starting point; the later values 34 and 2 differ from it, so each read
  // shows which store answered.
  std::ofstream(source + "/data.ini") << "[PrinterDriverData]\nDeviceOption=DWORD:9\n";
  ASSERT_EQ(std::system(("chmod -R a-w '" + source + "'").c_str()), 0);
  ASSERT_TRUE(ze::spooler::RegisterPrinterFolder(u"Stored", source));
  HANDLE p = nullptr;
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"stored"), &p, nullptr));
  // Returns 0xDEAD when the value cannot be read, so no test value may equal that. p is captured
  // by reference, and the helper therefore keeps working after the printer is closed and opened
  // again.
  auto dword = [&](const char16_t* name) {
    DWORD v = 0, type = 0, needed = 0;
    return GetPrinterDataW(p, const_cast<LPWSTR>(name), &type, reinterpret_cast<LPBYTE>(&v), 4, &needed) ==
                   ERROR_SUCCESS
               ? v
               : 0xDEADu;
  };
  auto set = [&](const char16_t* name, DWORD v) {
    return SetPrinterDataW(p, const_cast<LPWSTR>(name), REG_DWORD, reinterpret_cast<LPBYTE>(&v), 4);
  };
  EXPECT_EQ(dword(u"DeviceOption"), 9u);  // the folder's data are the first data
  EXPECT_EQ(set(u"DeviceOption", 34), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(set(u"FreeMem", 0x2000), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(dword(u"DeviceOption"), 34u);
  // The registry's view of the printer's data is the same store.
  HKEY key;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"System\\CurrentControlSet\\Control\\Print\\Printers\\Stored\\PrinterDriverData",
                          0, KEY_READ, &key),
            0);
  DWORD v = 0, size = 4, type = 0;
  // FreeMem was set through the spooler handle alone, so finding it under the registry key shows
  // that both calls reach one store.
  EXPECT_EQ(RegQueryValueExW(key, u"FreeMem", nullptr, &type, reinterpret_cast<BYTE*>(&v), &size), 0);
  EXPECT_EQ(v, 0x2000u);
  RegCloseKey(key);
  const std::string installed = root + "/machine/printers/Stored";
  // The source still holds 9 after the printer's value was changed to 34.
  EXPECT_EQ(ze::testing::Slurp(source + "/data.ini"), "[PrinterDriverData]\nDeviceOption=DWORD:9\n");
  EXPECT_NE(ze::testing::Slurp(installed + "/data.ini").find("DeviceOption=DWORD:34"), std::string::npos);
  EXPECT_EQ(ze::testing::Slurp(installed + "/printer.ini"), ze::testing::Slurp(source + "/printer.ini"));
  ClosePrinter(p);

  // Opened again, the printer keeps its installed data; a rewritten
  // data.ini of the folder given replaces them.
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Stored"), &p, nullptr));
  // Opening again must not copy the source over the installed data: that would bring back 9.
  EXPECT_EQ(dword(u"DeviceOption"), 34u);
  ASSERT_EQ(std::system(("chmod u+w '" + source + "' '" + source + "/data.ini'").c_str()), 0);
  std::ofstream(source + "/data.ini", std::ios::trunc) << "[PrinterDriverData]\nDeviceOption=DWORD:2\n";
  // The handle was opened before data.ini was rewritten, so the change is noticed without another
  // open. The new file has the same length as the old one, which means a comparison of sizes would
  // miss it.
  EXPECT_EQ(dword(u"DeviceOption"), 2u);
  // The new data replace the old instead of being merged: FreeMem, set earlier, is gone.
  EXPECT_EQ(dword(u"FreeMem"), 0xDEADu);
  ClosePrinter(p);
  ze::files::SetMachineRoot(nullptr);
  ASSERT_EQ(std::system(("chmod -R u+w '" + root + "' && rm -rf '" + root + "'").c_str()), 0);
}

// An installed printer's module links follow this build: a link left by
// another tree (gone, or to that tree's module of the same name) is made
// anew at the next open and the host told which file was stale; a link to
// a module of another name is a deliberate substitute and stays.
TEST(SpoolerDriverFolder, ModulesLinkedByAnotherBuildAreRelinked) {
  char tmpl[] = "/tmp/ze_spooler_relink_XXXXXX";
  const std::string root = mkdtemp(tmpl);
  ze::files::SetMachineRoot((root + "/machine").c_str());
  // This printer is placed straight into the machine root, as if already installed, so no
  // registration takes part.
  const std::string printer = root + "/machine/printers/Relinked", driver = printer + "/driver";
  ASSERT_TRUE(ze::files::MakeFolders(driver));
  ASSERT_TRUE(ze::files::MakeFolders(root + "/other/bin"));
  std::ofstream(printer + "/printer.ini") << "[Driver]\nName=Fixture Model\nConfigFile=ZePfTest.DLL\n"
                                              "DependentFiles=ZePfTest.DLL;ZeSpoolerAlt.DLL;ZePfTest2.DLL\n";
  // The file this build supplies for the name, and so the target each corrected link must have.
  const std::string own = ze::module::FindModuleFile(u"ZePfTest.DLL");
  ASSERT_FALSE(own.empty());
  const std::string other_build = root + "/other/bin/ZePfTest.so";
  // A real copy, so that this link leads to an existing module and differs from the right one just
  // by its path. A check for dangling links alone would let it pass.
  std::filesystem::copy_file(own, other_build);
  struct Case {
    const char* what;
    std::string target;  // where the old link points
    bool relinked;
  } cases[] = {
      {"a removed tree's module", root + "/removed/bin/ZePfTest.so", true},
      {"another tree's module of the same name", other_build, true},
      {"this build's module", own, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removes the link and not its target. On the first pass there is nothing to remove, which is
    // not an error.
    std::filesystem::remove(driver + "/ZePfTest.so");
    std::filesystem::create_symlink(c.target, driver + "/ZePfTest.so");
    // A substitute under another module's name.
    std::filesystem::remove(driver + "/ZeSpoolerAlt.so");
    // Points at a module called ZePfTest, a name other than the link's own, so it counts as a
    // substitute though it lies in the other tree.
    std::filesystem::create_symlink(other_build, driver + "/ZeSpoolerAlt.so");
    ::testing::internal::CaptureStderr();
    HANDLE p = nullptr;
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Relinked"), &p, nullptr));
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::filesystem::read_symlink(driver + "/ZePfTest.so").string(), own);
    EXPECT_EQ(std::filesystem::read_symlink(driver + "/ZeSpoolerAlt.so").string(), other_build);
    // The message names the link and its former target. A link that was already right must produce
    // no output at all, so opening a printer stays quiet in normal use.
    if (c.relinked)
      EXPECT_EQ(said, "printer Relinked was installed from another build: reinstalled (" + driver +
                          "/ZePfTest.so linked to " + c.target + ")\n");
    else
      EXPECT_EQ(said, "");
    std::vector<BYTE> buf(4096);
    DWORD needed = 0;
    ASSERT_TRUE(GetPrinterDriverW(p, nullptr, 3, buf.data(), 4096, &needed));
    // Loading through the path the driver information gives shows that the link also works, beyond
    // having the right text.
    HMODULE m = LoadLibraryW(reinterpret_cast<DRIVER_INFO_3W*>(buf.data())->pConfigFile);
    EXPECT_NE(m, nullptr);
    if (m) FreeLibrary(m);
    ClosePrinter(p);
  }
  ze::files::SetMachineRoot(nullptr);
  // remove_all deletes links without following them, so this build's own module survives the
  // cleanup.
  std::filesystem::remove_all(root);
}

namespace {

// The printers EnumPrintersW lists for `flags`, by name, with their drivers.
std::vector<std::pair<std::u16string, std::u16string>> Enumerated(DWORD flags) {
  // count starts at 7 so that the zero expected after the failed call is known to have been
  // written. The flags must match at least one printer: with nothing to list the call succeeds,
  // and the checks here would fail.
  DWORD needed = 0, count = 7;
  EXPECT_FALSE(EnumPrintersW(flags, nullptr, 2, nullptr, 0, &needed, &count));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(count, 0u);
  std::vector<BYTE> buf(needed);
  DWORD again = 0;
  // One byte too few must fail like no buffer at all and report the same size again.
  EXPECT_FALSE(EnumPrintersW(flags, nullptr, 2, buf.data(), needed - 1, &again, &count));
  EXPECT_EQ(again, needed);
  EXPECT_TRUE(EnumPrintersW(flags, nullptr, 2, buf.data(), needed, &again, &count));
  std::vector<std::pair<std::u16string, std::u16string>> out;
  const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buf.data());
  for (DWORD i = 0; i < count; ++i) {
    // Every string lies inside the caller's buffer.
    for (LPCWSTR s : {info[i].pPrinterName, info[i].pDriverName}) {
      // The strings follow the array of fixed-size structures, so none may start before the
      // array's end.
      EXPECT_GE(reinterpret_cast<const BYTE*>(s), buf.data() + count * sizeof(PRINTER_INFO_2W));
      EXPECT_LT(reinterpret_cast<const BYTE*>(s), buf.data() + needed);
    }
    // The names are copied because buf is gone once this function returns.
    out.emplace_back(info[i].pPrinterName, info[i].pDriverName);
  }
  return out;
}

}  // namespace

// Local printers and connections (those with a server name) apart or
// together, each with its level-2 strings; a registered printer whose folder
// is gone is not listed; other levels and remote servers are refused.
TEST_F(SpoolerTest, EnumeratesLocalPrintersAndConnections) {
  ASSERT_TRUE(ze::files::MakeFolders(root_ + "/printers/Desk Mono"));
  // No ServerName, so this printer is local, unlike the fixture's. Its driver name comes from
  // DriverName under [Printer], where the fixture's comes from Name under [Driver].
  std::ofstream(root_ + "/printers/Desk Mono/printer.ini") << "[Printer]\nDriverName=Mono Driver\nAttributes=8\n";
  const std::string gone = root_ + "/gone";
  ASSERT_TRUE(ze::files::MakeFolders(gone));
  ASSERT_TRUE(ze::spooler::RegisterPrinterFolder(u"Gone Printer", gone));
  // The folder has to exist when it is registered and be gone when the printers are listed.
  ASSERT_EQ(std::system(("rm -rf '" + gone + "'").c_str()), 0);

  using List = std::vector<std::pair<std::u16string, std::u16string>>;
  const std::pair<std::u16string, std::u16string> desk{u"Desk Mono", u"Mono Driver"},
      office{u"Office Colour", u"Colour Page Driver"};
  EXPECT_EQ(Enumerated(PRINTER_ENUM_LOCAL), List{desk});
  EXPECT_EQ(Enumerated(PRINTER_ENUM_CONNECTIONS), List{office});
  // The parentheses keep the macro from splitting its argument at the comma inside the braces. The
  // expected order is part of the check: Desk Mono comes before Office Colour.
  EXPECT_EQ(Enumerated(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS), (List{desk, office}));

  DWORD needed = 5, count = 5;
  // An empty listing is a success that needs no buffer, and both outputs are set to zero from
  // their starting 5.
  EXPECT_TRUE(EnumPrintersW(0, nullptr, 2, nullptr, 0, &needed, &count));
  EXPECT_EQ(needed, 0u);
  EXPECT_EQ(count, 0u);
  EXPECT_FALSE(EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 1, nullptr, 0, &needed, &count));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL));
  // Naming a server is refused even when it is the one the fixture's printer is connected to.
  EXPECT_FALSE(EnumPrintersW(PRINTER_ENUM_LOCAL, const_cast<LPWSTR>(u"\\\\print01"), 2, nullptr, 0, &needed, &count));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME));
}

/*
 * Checks what setting up a printer leaves behind: printer data values, the module INI, file
 * rights, a colour plug-in's class, installed options and the loader service. The first fixture
 * runs the initialisation directly on a printer information block, and the tests read the results
 * back through the registry, file and printer calls. The second fixture builds on it and drives
 * the service through printer events or with a hand-made block. Tests that change the model's data
 * do so before the step that reads it.
 */
#include "xpsplugin/com/xps_install.h"

#include "platform/com/com.h"
#include "platform/files/folders.h"
#include "platform/files/typed_value.h"
#include "platform/system/file_modes.h"
#include "platform/memory/memory.h"
#include "platform/registry/registry.h"
#include "platform/system/services.h"
#include "driver/core/lookups.h"
#include "xpsplugin/devmode/xps_devmode.h"
#include "xpsplugin/modeldata/xps_capability.h"
#include "xpsplugin/modeldata/tests/xps_fixture.h"
#include "xpsplugin/modeldata/xps_device_options.h"
#include "xpsplugin/modeldata/xps_lookups.h"
#include "xpsplugin/settings/xps_loader_service.h"

namespace {

using ze::testing::kA3Model;

class XpsInstallTest : public ze::testing::XpsTest {
 protected:
  void SetUp() override {
    XpsTest::SetUp();
    for (const char* id : {"xc9600", "xm2400", "xv5500"}) SetForms(id, {{"Letter", 215900, 279400}, {"A4", 210000, 297000}});
  }
  // Reads a printer data value in two calls, the first with size 0 to learn the length. A missing
  // value gives an empty vector and leaves type untouched.
  std::vector<BYTE> Value(HANDLE printer, LPCWSTR name, DWORD* type = nullptr) {
    DWORD t = 0, needed = 0;
    BYTE probe[1];
    if (GetPrinterDataW(printer, const_cast<LPWSTR>(name), &t, probe, 0, &needed) != ERROR_MORE_DATA &&
        needed == 0)
      return {};
    std::vector<BYTE> b(needed);
    GetPrinterDataW(printer, const_cast<LPWSTR>(name), &t, b.data(), needed, &needed);
    if (type) *type = t;
    return b;
  }
  // Initialises the printer as the printer event does; the result.
  BOOL Init(HANDLE printer) {
    HGLOBAL block = AllocPrinterInfo(printer, 2);
    EXPECT_TRUE(block);
    if (!block) return FALSE;
    // The installed options are read whatever this returns; the result handed back is that of the
    // printer data alone, which is true when the data was written.
    const BOOL r = InitXpsPrinterData(printer, static_cast<const PRINTER_INFO_2W*>(block));
    ReadInstalledOptionsFile(printer, static_cast<const PRINTER_INFO_2W*>(block));
    GlobalFree(block);
    return r;
  }
};

TEST_F(XpsInstallTest, PrinterDataIsWrittenOncePerPrinter) {
  HANDLE p = Register("xc9600");
  std::string native;
  ASSERT_TRUE(ze::files::ToNativePath(std::u16string_view(XpsIniPath()), native));
  // With the old INI gone, the one read below must have been made by this initialisation.
  std::filesystem::remove(native);
  ASSERT_TRUE(Init(p));
  DWORD type = 0;
  const std::vector<BYTE> colour = Value(p, u"ColorModule3", &type);
  EXPECT_EQ(type, REG_SZ);
  // The colour module's name depends on the family this test is built with, so both families share
  // the test.
  const std::u16string expected = XpsFamily().family == std::u16string(u"ZEXV") ? u"ZEXQCMSU.DLL" : u"ZEXKCMSU.DLL";
  // Two bytes for each character: the 12 characters of either name make 24 bytes, where a stored
  // NUL would make 26.
  EXPECT_EQ(colour.size(), 2 * expected.size());  // no terminating NUL
  const std::vector<BYTE> folder = Value(p, u"PrivateFolder");  // the data file's item 50
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(folder.data()), folder.size() / 2), u"ZepXps");
  EXPECT_EQ(Value(p, u"ZepPrinterData").size(), 4u);
  EXPECT_EQ(ze::LoadLe<uint32_t>(Value(p, u"ZepPrinterData").data()), XpsGetModelCaps(kA3Model)->flags.get());
  EXPECT_TRUE(Value(p, u"RotationInfo").empty());  // no paper of the model turns
  // The module INI: UTF-16 with its mark, and its entry.
  const std::vector<BYTE> ini = ReadBytes(native);
  ASSERT_GE(ini.size(), 2u);
  // FF FE is the byte order mark of little-endian UTF-16.
  EXPECT_EQ(ini[0], 0xFF);
  EXPECT_EQ(ini[1], 0xFE);
  WCHAR text[64] = {};
  GetPrivateProfileStringW(u"Generic", u"This", u"", text, 64, XpsIniPath());
  EXPECT_EQ(std::u16string(text), u"Printer Driver INI File");
  // A second initialisation writes no printer data.
  DWORD marker = 5;
  // Plants values that the initialisation would not write itself. If the second run wrote again, 5
  // and the single "X" would be gone.
  SetPrinterDataW(p, const_cast<LPWSTR>(u"ZepPrinterData"), REG_DWORD, reinterpret_cast<BYTE*>(&marker), 4);
  SetPrinterDataW(p, const_cast<LPWSTR>(u"ColorModule3"), REG_SZ, reinterpret_cast<BYTE*>(const_cast<char16_t*>(u"X")), 2);
  EXPECT_FALSE(Init(p));
  EXPECT_EQ(ze::LoadLe<uint32_t>(Value(p, u"ZepPrinterData").data()), 5u);
  EXPECT_EQ(Value(p, u"ColorModule3").size(), 2u);
}

// The model's colour device-model plug-in enters its class at the first
// initialisation (this system's version is above 6); the class answers
// after the initialisation has let the module go.
TEST_F(XpsInstallTest, TheModelsColourPluginIsRegisteredAndStaysUsable) {
  constexpr CLSID kDeviceModelClass = {0xDE33EDA3, 0xC39D, 0x4C7A, {0x94, 0xF7, 0x82, 0xB2, 0x0C, 0x1D, 0x10, 0x6A}};
  IClassFactory* factory = nullptr;
  // The class must be unknown at first, or finding it after the initialisation would prove
  // nothing.
  ASSERT_EQ(CoGetClassObject(kDeviceModelClass, CLSCTX_INPROC_SERVER, nullptr, IClassFactory::iid,
                             reinterpret_cast<void**>(&factory)),
            REGDB_E_CLASSNOTREG);
  // Set before Register and Init, since the initialisation takes the plug-in's name from here.
  SetKey("ZEXW.CAP", "XC9600", "WcsPluginDll", "ZEXLCP00.DLL");
  HANDLE p = Register("xc9600");
  ASSERT_TRUE(Init(p));
  ASSERT_EQ(CoGetClassObject(kDeviceModelClass, CLSCTX_INPROC_SERVER, nullptr, IClassFactory::iid,
                             reinterpret_cast<void**>(&factory)),
            S_OK);
  ASSERT_TRUE(factory);
  // These calls run code inside the module, so they show that it is still loaded after the
  // initialisation released its own hold on it.
  EXPECT_EQ(factory->LockServer(TRUE), S_OK);
  EXPECT_EQ(factory->LockServer(FALSE), S_OK);
  factory->Release();
  // The class table is the process's: the module takes its class out again,
  // so that the test finds the table as it left it on a repeated run.
  HGLOBAL block = AllocPrinterInfo(p, 2);
  ASSERT_TRUE(block);
  WCHAR path[260] = {};
  const BOOL found = XpsGetWcsPluginPath(p, static_cast<const PRINTER_INFO_2W*>(block)->pDriverName, path);
  GlobalFree(block);
  ASSERT_TRUE(found);
  HMODULE module = LoadLibraryW(path);
  ASSERT_TRUE(module);
  using Unregister = HRESULT(STDMETHODCALLTYPE*)();
  auto unregister = ze::ProcAddress<Unregister>(module, "DllUnregisterServer");
  ASSERT_TRUE(unregister);
  // The class is taken out while this test still holds the module; FreeLibrary must come after, as
  // the function lies in the module's code.
  EXPECT_EQ(unregister(), S_OK);
  FreeLibrary(module);
}

TEST_F(XpsInstallTest, TheIniAndTheColourFileAreReadByAllWrittenByTheOwner) {
  namespace fs = std::filesystem;
  SetKey("ZEXW.CAP", "XC9600", "CCMInfoFile", "ZEXW9600.CCM");
  const std::string ccm = driver_ + "/ZEXW9600.CCM";
  // The temporary stream closes at the end of the statement, so the file is complete before its
  // rights are narrowed to the owner.
  std::ofstream(ccm) << "colour";
  fs::permissions(ccm, fs::perms::owner_read | fs::perms::owner_write);
  HANDLE p = Register("xc9600");
  ASSERT_TRUE(Init(p));
  std::string ini;
  ASSERT_TRUE(ze::files::ToNativePath(std::u16string_view(XpsIniPath()), ini));
  // Masks off the file type bits, leaving the nine rights bits: 0644 is read and write for the
  // owner, read for the rest.
  auto mode = [](const std::string& f) { return GetFileModeW(ze::files::ToWindowsPath(f).c_str()) & 0777; };
  EXPECT_EQ(mode(ini), 0644u);
  EXPECT_EQ(mode(ccm), 0644u);
  // The INI's rights are put right at every initialisation.
  fs::permissions(ini, fs::perms::owner_read | fs::perms::owner_write);
  // False means that no printer data was written this time, yet the INI goes from 0600 back to
  // 0644: the rights do not depend on a first run.
  EXPECT_FALSE(Init(p));
  EXPECT_EQ(mode(ini), 0644u);
}

TEST_F(XpsInstallTest, RotatingPapersGetARecordEach) {
  // Row 0 of the model's list turns (flag 0x1000).
  SetKey("ZEXW9600.DEF", "PaperTypeFlags", "1", "4096");
  HANDLE p = Register("xc9600");
  ASSERT_TRUE(Init(p));
  const std::vector<BYTE> r = Value(p, u"RotationInfo");
  ASSERT_EQ(r.size() % 72, 0u);
  // Needed beside the check above, since an empty value also divides by 72 without remainder.
  ASSERT_FALSE(r.empty());
  // A record is 72 bytes: 64 bytes first, then two 32-bit numbers at 64 and 68. The second must be
  // the id of a paper in the model's list.
  EXPECT_EQ(ze::LoadLe<int32_t>(&r[64]), 1);
  const XpsModelCaps* caps = XpsGetModelCaps(kA3Model);
  bool found = false;
  for (LONG i = 0; i < caps->papers.count.get(); ++i) found |= XpsGetPaperSizeId(caps, i) == ze::LoadLe<int32_t>(&r[68]);
  EXPECT_TRUE(found);
}

TEST_F(XpsInstallTest, InstalledOptionsFromTheInstallersFile) {
  WCHAR windows[260] = {};
  GetWindowsDirectoryW(windows, 260);
  std::string native;
  ASSERT_TRUE(ze::files::ToNativePath(std::u16string_view(windows), native));
  // The folder must exist before the options file can be written into it; creating one that is
  // already there changes nothing.
  std::filesystem::create_directories(native);
  const std::u16string file = std::u16string(windows) + u"\\ZEPOPT.DAT";
  WritePrivateProfileStringW(u"Fixture xc9600", u"Installed", u"231", file.c_str());  // 0xE7
  HANDLE p = Register("xc9600");
  // The result is not checked, as this test is about the options file, which Init reads in either
  // case.
  Init(p);
  XpsDeviceOptions o{};
  XpsReadDeviceOptions(p, &o, kA3Model);
  // The single number 231 from the file is split into two fields, 0x0B here and 3 for the sources.
  EXPECT_EQ(o.deviceOption, 0x0B);
  EXPECT_EQ(o.sourceOption, 3);
}

// The density-calibration loader service: made once for a shared printer,
// its program's path quoted, the driver listed under its key.
class XpsLoaderServiceTest : public XpsInstallTest {
 protected:
  // Marks the printer as shared by adding a line to its printer.ini; 8 is
  // PRINTER_ATTRIBUTE_SHARED. The file must hold "Datatype=RAW", those 12 characters being what is
  // replaced: were they missing, replace would throw.
  void Share(const std::string& id) {
    const std::string ini = root_ + "/printer-" + id + "/printer.ini";
    std::ifstream in(ini);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    text.replace(text.find("Datatype=RAW"), 12, "Datatype=RAW\nAttributes=8");
    std::ofstream(ini, std::ios::trunc) << text;
  }
  // Returns the registry's error code, so a test can tell a missing key or value from a stored
  // number. The key is closed whether or not the value was found.
  static LONG DriverValue(LPCWSTR key, LPCWSTR driver, DWORD* value) {
    HKEY k = nullptr;
    LONG e = RegOpenKeyExW(HKEY_LOCAL_MACHINE, key, 0, KEY_READ, &k);
    if (e != ERROR_SUCCESS) return e;
    DWORD type = 0, size = sizeof *value;
    e = RegQueryValueExW(k, driver, nullptr, &type, reinterpret_cast<LPBYTE>(value), &size);
    RegCloseKey(k);
    return e;
  }
  // Calls the registration without a printer or an event, with a block that holds only the driver
  // name and the shared flag. This lets a test pass driver names that no printer has.
  static int RegisterFor(LPCWSTR driver) {
    PRINTER_INFO_2W info{};
    info.pDriverName = const_cast<LPWSTR>(driver);
    info.Attributes = PRINTER_ATTRIBUTE_SHARED;
    return RegisterXpsDcsLoaderService(&info);
  }
};

TEST_F(XpsLoaderServiceTest, SharedPrinterRegistersTheServiceOnce) {
  Register("xc9600");
  XpsHandlePrinterEvent(u"Fixture xc9600", PRINTER_EVENT_INITIALIZE);
  // The first event comes from a printer that is not shared, so it must leave no service behind.
  EXPECT_FALSE(ze::system::RecordedService(u"DCSLoader").exists) << "the printer is not shared";
  Share("xc9600");
  XpsHandlePrinterEvent(u"Fixture xc9600", PRINTER_EVENT_INITIALIZE);
  // The third event finds the service already made and running, which is why the start count below
  // stays at 1.
  XpsHandlePrinterEvent(u"Fixture xc9600", PRINTER_EVENT_ATTRIBUTES_CHANGED);
  const ze::system::ServiceRecord r = ze::system::RecordedService(u"DCSLoader");
  ASSERT_TRUE(r.exists);
  EXPECT_EQ(r.displayName, u"DCSLoader");
  // One quoted path: the module's folder and the program.
  ASSERT_GE(r.binaryPath.size(), 2u);
  EXPECT_EQ(r.binaryPath.front(), u'"');
  // The second quote must be the last character, so the whole path is one quoted piece. An
  // unquoted path with a space could be split at the space when the service starts.
  EXPECT_EQ(r.binaryPath.find(u'"', 1), r.binaryPath.size() - 1);
  EXPECT_EQ(r.binaryPath.find(folder_), 1u);
  EXPECT_NE(r.binaryPath.find(u"\\ZEHCLDCS.EXE\""), std::u16string::npos);
  EXPECT_EQ(r.serviceType, SERVICE_WIN32_OWN_PROCESS);
  EXPECT_EQ(r.startType, SERVICE_AUTO_START);
  EXPECT_EQ(r.errorControl, SERVICE_ERROR_NORMAL);
  EXPECT_EQ(r.starts, 1u) << "a running service is not started again";
  DWORD value = 0;
  // The driver is listed as a value under the service's key: its name is the value's name, and the
  // number is 1.
  ASSERT_EQ(DriverValue(u"Software\\Zepdata\\DCSLoader", kA3Model, &value), ERROR_SUCCESS);
  EXPECT_EQ(value, 1u);
}

// The data file's items name the service, its display, its program and key.
TEST_F(XpsLoaderServiceTest, DataFileNamesTheService) {
  SetKey("ZEXW.DAT", "General", "DCSService", "ZepLoader");
  SetKey("ZEXW.DAT", "General", "DCSDisplay", "Zep Loader");
  // The program is named in the model's own section, while the other three items stand in the
  // general one.
  SetKey("ZEXW.DAT", "ZEPHYR XC9600 XPS", "DCSExeFile", "ZEPLOAD.EXE");
  SetKey("ZEXW.DAT", "General", "RegKey_DCS", "Software\\Zepdata\\ZepLoader");
  // Comes after all four changes, so that the module starts with the new entries.
  Attach();
  ASSERT_EQ(RegisterFor(kA3Model), 1);
  const ze::system::ServiceRecord r = ze::system::RecordedService(u"ZepLoader");
  ASSERT_TRUE(r.exists);
  EXPECT_EQ(r.displayName, u"Zep Loader");
  EXPECT_NE(r.binaryPath.find(u"\\ZEPLOAD.EXE\""), std::u16string::npos);
  DWORD value = 0;
  EXPECT_EQ(DriverValue(u"Software\\Zepdata\\ZepLoader", kA3Model, &value), ERROR_SUCCESS);
  // The default name must not turn up as well: the data file's name replaces it.
  EXPECT_FALSE(ze::system::RecordedService(u"DCSLoader").exists);
}

// A service that cannot be made writes no key; a driver value that cannot
// be written takes away the service this call made, but never one that was
// there before.
TEST_F(XpsLoaderServiceTest, FailureLeavesNothingHalfMade) {
  // This name stands in the model's section, where the test above used the general one; the item
  // is read from either place.
  SetKey("ZEXW.DAT", "ZEPHYR XC9600 XPS", "DCSService", "Bad]Name");
  Attach();
  EXPECT_EQ(RegisterFor(kA3Model), 0);
  EXPECT_FALSE(ze::system::RecordedService(u"Bad]Name").exists);
  DWORD value = 0;
  // The key is written after the service, so a service that fails leaves no trace in the registry.
  EXPECT_NE(DriverValue(u"Software\\Zepdata\\DCSLoader", kA3Model, &value), ERROR_SUCCESS);

  // Here the service itself can be made and only the driver's value fails. Both the new service
  // and the key must be gone afterwards, so a later attempt starts from nothing.
  EXPECT_EQ(RegisterFor(u"Odd=Driver"), 0);  // no storable value name
  EXPECT_FALSE(ze::system::RecordedService(u"DCSLoader").exists);
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Zepdata\\DCSLoader", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);

  // Now a valid driver makes the service first. The failing call after it finds that service and
  // must neither remove it nor start it again, so the count stays at 1.
  ASSERT_EQ(RegisterFor(u"ZEPHYR XM2400 XPS"), 1);
  EXPECT_EQ(RegisterFor(u"Odd=Driver"), 0);
  const ze::system::ServiceRecord r = ze::system::RecordedService(u"DCSLoader");
  EXPECT_TRUE(r.exists);
  EXPECT_EQ(r.starts, 1u);
}

}  // namespace

/*
 * Gives a test a temporary machine with a colour and a monochrome printer, and drives the graphics
 * module through the function table it hands out. SetUp's order matters: the machine root is
 * switched before the printers are registered, and both model caches are written before the module
 * is used, which makes no device for a model without a usable cache. Enable and Disable then
 * bracket a device's life. The inline helpers at the end read and edit a DEVMODE as raw bytes by
 * offset.
 */
#pragma once
// A machine root of its own with copies of the Strata sample printer (one
// per model), the user interface asked to write the model caches as the
// spooler would, and ZEHS_UM loaded by name from the printer's driver folder.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/strata/gdi/frame.h"
#include "driver/strata/gdi/pdev.h"
#include "platform/files/paths.h"
#include "platform/files/profile.h"
#include "platform/gdi/engine.h"
#include "platform/module/module.h"
#include "platform/spooler/spooler.h"
#include "platform/strings/locale.h"
#include "platform/strings/wide.h"

namespace ze::testing {

constexpr char16_t kColourModel[] = u"CORALTYPE S7200 STRATA";
constexpr char16_t kMonoModel[] = u"CORALTYPE S1500M STRATA";

// Entry and ProcAddress cast to these types unchecked, so a signature here has to match the
// module's function exactly.
typedef BOOL(WINAPI* PFN_EnableDriver)(ULONG, ULONG, DRVENABLEDATA*);
typedef VOID(WINAPI* PFN_DisableDriver)();
typedef BOOL(WINAPI* PFN_QueryInfo)(DWORD, PVOID, DWORD, PDWORD);
typedef DHPDEV(WINAPI* PFN_EnablePdev)(DEVMODEW*, LPWSTR, ULONG, HSURF*, ULONG, ULONG*, ULONG, DEVINFO*, HDEV, LPWSTR,
                                       HANDLE);
typedef VOID(WINAPI* PFN_CompletePdev)(DHPDEV, HDEV);
typedef VOID(WINAPI* PFN_DisablePdev)(DHPDEV);
typedef BOOL(WINAPI* PFN_ResetPdev)(DHPDEV, DHPDEV);
typedef ULONG(WINAPI* PFN_DrawEscape)(SURFOBJ*, ULONG, void*, RECTL*, ULONG, PVOID);
typedef BOOL(WINAPI* PFN_DeviceDevmode)(DHPDEV, BYTE*);

// What one Enable call returned. A null pdev means the module refused the device, and record() may
// then not be followed. Nothing is released by a destructor: the test calls Disable.
struct Device {
  DHPDEV pdev = nullptr;
  GDIINFO gdi{};
  DEVINFO dev{};
  StrataPdev* record() const { return reinterpret_cast<StrataPdev*>(pdev); }
};

class ZehsUmTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/ze_zehs_um_XXXXXX";
    root_ = mkdtemp(tmpl);
    ze::files::SetMachineRoot((root_ + "/machine").c_str());
    cache_ = root_ + "/machine/drives/c/ProgramData/Zepdata/Drv/ZEHS";
    std::filesystem::create_directories(cache_);
    ze::locale::SetUserDefaultLocale(1033);
    colour_ = Register(u"Strata Colour", "CORALTYPE S7200 STRATA");
    mono_ = Register(u"Strata Mono", "CORALTYPE S1500M STRATA");
    WriteCaches(colour_);
    WriteCaches(mono_);
    Load();
  }
  void TearDown() override {
    // The module goes first, while its printers and files still exist.
    Unload();
    for (HANDLE h : {colour_, mono_}) ClosePrinter(h);
    ze::locale::SetUserDefaultLocale(0);
    ze::files::SetMachineRoot(nullptr);
    std::filesystem::remove_all(root_);
  }
  // A copy of the sample printer for `driverName`.
  HANDLE Register(const std::u16string& name, const std::string& driverName) {
    const std::string folder = root_ + "/" + ze::Utf16ToUtf8(name);
    const char* s = std::getenv("ZE_SOURCE_DIR");
    const std::string sample = std::string(s && *s ? s : ".") + "/samples/printer-strata-gdi";
    std::filesystem::copy(sample, folder, std::filesystem::copy_options::recursive);
    // Read from the sample, not from the copy, which the next line truncates.
    std::ifstream in(sample + "/printer.ini");
    std::ofstream out(folder + "/printer.ini", std::ios::trunc);
    for (std::string line; std::getline(in, line);) {
      // rfind at position 0 is a prefix test, so "DriverName=" does not also match "Name=" on the
      // next line.
      if (line.rfind("DriverName=", 0) == 0) line = "DriverName=" + driverName;
      if (line.rfind("Name=", 0) == 0) line = "Name=" + driverName;
      out << line << "\n";
    }
    // Puts the rewritten text on disk before the folder is registered.
    out.close();
    // EXPECT, not ASSERT: a fatal assertion needs a function returning void.
    EXPECT_TRUE(ze::spooler::RegisterPrinterFolder(name, folder));
    HANDLE h = nullptr;
    EXPECT_TRUE(OpenPrinterW(const_cast<LPWSTR>(name.c_str()), &h, nullptr));
    driverFolder_ = folder + "/driver";
    return h;
  }
  // `which` is 0 for the graphics module, 1 for the user interface module and anything else for
  // the driver's name. The structure's strings lie inside `info`, so the result is converted to a
  // string of its own before the buffer goes.
  std::string DriverFile(HANDLE printer, int which) {
    std::vector<BYTE> info(16384);
    DWORD needed = 0;
    EXPECT_TRUE(GetPrinterDriverW(printer, nullptr, 2, info.data(), 16384, &needed));
    const auto* d = reinterpret_cast<const DRIVER_INFO_2W*>(info.data());
    return ze::Utf16ToUtf8(which == 0 ? d->pDriverPath : which == 1 ? d->pConfigFile : d->pName);
  }
  // The user interface of the printer loads its model (and writes caches).
  void WriteCaches(HANDLE printer) {
    HMODULE ui = LoadLibraryW(ze::Utf8ToUtf16(DriverFile(printer, 1)).c_str());
    ASSERT_NE(ui, nullptr);
    using Build = int(WINAPI*)(LPCWSTR, LPCWSTR, BYTE*, void*);
    auto build = ze::ProcAddress<Build>(ui, "StrataBuildModelDefault");
    std::vector<BYTE> dm(1868);
    ASSERT_EQ(build(ze::Utf8ToUtf16(DriverFile(printer, 2)).c_str(), u"x", dm.data(), nullptr), 1);
    FreeLibrary(ui);
  }
  void Load() {
    // The colour printer's module serves both printers; Enable chooses the model by the handle and
    // device name.
    um_ = LoadLibraryW(ze::Utf8ToUtf16(DriverFile(colour_, 0)).c_str());
    ASSERT_NE(um_, nullptr);
    auto enable = ze::ProcAddress<PFN_EnableDriver>(um_, "DrvEnableDriver");
    ASSERT_TRUE(enable(0x20000, sizeof data_, &data_));
    devmodeOf_ = ze::ProcAddress<PFN_DeviceDevmode>(um_, "StrataDeviceDevmode");
  }
  void Unload() {
    // Makes a second call, or one after a failed load, do nothing. Tests call Unload and then Load
    // to stand for a fresh process.
    if (!um_) return;
    ze::ProcAddress<PFN_DisableDriver>(um_, "DrvDisableDriver")();
    FreeLibrary(um_);
    um_ = nullptr;
  }
  template <typename F>
  F Entry(ULONG index) const {
    // Searched by iFunc because the table is not in index order: function 7 comes second, ahead of
    // function 1. An absent index gives null, which the callers here do not test for.
    for (ULONG i = 0; i < data_.c; ++i)
      if (data_.pdrvfn[i].iFunc == index) return reinterpret_cast<F>(reinterpret_cast<void (*)()>(data_.pdrvfn[i].pfn));
    return nullptr;
  }
  // A null `devmode` asks for the model's default. For the monochrome printer pass both its handle
  // and its device name, as both default to the colour one.
  Device Enable(const void* devmode, HANDLE printer = nullptr, const char16_t* device = u"Strata Colour") {
    Device d;
    d.pdev = Entry<PFN_EnablePdev>(0)(static_cast<DEVMODEW*>(const_cast<void*>(devmode)), nullptr, 0, nullptr,
                                      sizeof d.gdi, reinterpret_cast<ULONG*>(&d.gdi), sizeof d.dev, &d.dev,
                                      reinterpret_cast<HDEV>(0x1000), const_cast<LPWSTR>(device),
                                      printer ? printer : colour_);
    // Completion passes another made-up HDEV than the enable call did, so a record holding 0x2000
    // proves that this step ran.
    if (d.pdev) Entry<PFN_CompletePdev>(1)(d.pdev, reinterpret_cast<HDEV>(0x2000));
    return d;
  }
  void Disable(Device& d) {
    if (d.pdev) Entry<PFN_DisablePdev>(2)(d.pdev);
    // A device already disabled, or refused at Enable, can be passed again without effect.
    d.pdev = nullptr;
  }
  std::vector<BYTE> DevmodeOf(const Device& d) {
    std::vector<BYTE> b(1868);
    // Empty when the module rejects the handle; I16 and I32 check no bounds, so call them only on
    // a filled result.
    if (!devmodeOf_(d.pdev, b.data())) b.clear();
    return b;
  }
  // The default DEVMODE of the device, as a caller would start from.
  std::vector<BYTE> DefaultDevmode() {
    Device d = Enable(nullptr);
    std::vector<BYTE> b = DevmodeOf(d);
    Disable(d);
    return b;
  }
  // A key of a driver file of both printers, by the path the modules read
  // it under.
  void SetKey(const std::string& file, const char* section, const char* key, const char* value) {
    for (HANDLE printer : {colour_, mono_}) {
      std::u16string path = ze::Utf8ToUtf16(DriverFile(printer, 0));
      path = path.substr(0, path.find_last_of(u'\\') + 1) + ze::Utf8ToUtf16(file);
      WritePrivateProfileStringW(ze::Utf8ToUtf16(section).c_str(), ze::Utf8ToUtf16(key).c_str(),
                                 ze::Utf8ToUtf16(value).c_str(), path.c_str());
    }
  }
  std::string root_, cache_, driverFolder_;
  HANDLE colour_ = nullptr, mono_ = nullptr;
  HMODULE um_ = nullptr;
  DRVENABLEDATA data_{};
  PFN_DeviceDevmode devmodeOf_ = nullptr;
};

// Low byte first, then sign-extended: FB FF reads as -5.
inline LONG I16(const std::vector<BYTE>& b, size_t at) { return static_cast<int16_t>(b[at] | (b[at + 1] << 8)); }
inline LONG I32(const std::vector<BYTE>& b, size_t at) {
  // The top byte is widened to unsigned first, since shifting 0x80 or more by 24 would overflow an
  // int.
  return static_cast<int32_t>(b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24));
}
// Keeps the low 16 bits: 30000 (0x7530) is stored as 30 75.
inline void Put16(std::vector<BYTE>& b, size_t at, LONG v) {
  b[at] = static_cast<BYTE>(v);
  b[at + 1] = static_cast<BYTE>(v >> 8);
}
inline void Put32(std::vector<BYTE>& b, size_t at, LONG v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<BYTE>(static_cast<uint32_t>(v) >> (8 * i));
}

}  // namespace ze::testing

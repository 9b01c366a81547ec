/*
 * Starts the graphics module once per test and stops it again afterwards, so a test can call its
 * driver functions the way the engine would. SetUp builds on PrinterTest in a fixed order: model
 * caches first, then the second printer's folder, then the load and DrvEnableDriver, which fills
 * data_. Tests reach the other driver functions through Entry, which searches data_ by index, and
 * EnablePdev uses it to create device instances. Instances must be disabled by the test itself,
 * before TearDown disables the driver and unloads the module.
 */
#pragma once
// ZEBJ_UM loaded as the spooler loads it, with both sample printers: the
// colour model (resident fonts) and the monochrome one (none), and the
// module's entries by engine index.

#include <gtest/gtest.h>

#include <filesystem>

#include "driver/core/tests/printer_fixture.h"
#include "driver/pcl/gdi/frame.h"
#include "platform/files/paths.h"
#include "platform/gdi/engine.h"
#include "platform/module/module.h"
#include "platform/spooler/spooler.h"

namespace ze::testing {

typedef BOOL(WINAPI* PFN_Enable)(ULONG, ULONG, DRVENABLEDATA*);
typedef BOOL(WINAPI* PFN_Query)(DWORD, PVOID, DWORD, PDWORD);
typedef VOID(WINAPI* PFN_Disable)();
typedef DHPDEV(WINAPI* PFN_EnablePdev)(DEVMODEW*, LPWSTR, ULONG, HSURF*, ULONG, ULONG*, ULONG, DEVINFO*, HDEV,
                                       LPWSTR, HANDLE);
typedef VOID(WINAPI* PFN_DisablePdev)(DHPDEV);
typedef BOOL(WINAPI* PFN_ResetPdev)(DHPDEV, DHPDEV);
typedef HSURF(WINAPI* PFN_EnableSurface)(DHPDEV);
typedef VOID(WINAPI* PFN_DisableSurface)(DHPDEV);
typedef ULONG(WINAPI* PFN_Escape)(SURFOBJ*, ULONG, ULONG, PVOID, ULONG, PVOID);
typedef BOOL(WINAPI* PFN_EndDoc)(SURFOBJ*, FLONG);
typedef BOOL(WINAPI* PFN_StartDoc)(SURFOBJ*, LPWSTR, DWORD);
typedef BOOL(WINAPI* PFN_Page)(SURFOBJ*);
typedef BOOL(WINAPI* PFN_Band)(SURFOBJ*, POINTL*);

class ModuleTest : public PrinterTest {
 protected:
  void SetUp() override {
    PrinterTest::SetUp();
    // The user interface writes the model caches the graphics module reads.
    LoadModelData(kColourModel, nullptr, TRUE);
    LoadModelData(kMonoModel, nullptr, TRUE);
    // The monochrome model (no resident fonts) as a second printer.
    const std::string mono = root_ + "/mono";
    // The driver subfolder must exist before the copy loops run, because copy_file does not create
    // directories.
    std::filesystem::create_directories(mono + "/driver");
    for (const char* f : {"printer.ini", "data.ini"})
      std::filesystem::copy_file(SourceDir() + "/samples/printer-zebj-m3100/" + f, mono + "/" + f);
    for (const auto& e : std::filesystem::directory_iterator(driver_))
      std::filesystem::copy_file(e.path(), mono + "/driver/" + e.path().filename().string());
    // Registration has to come before OpenPrinterW, which finds the printer by this name.
    ASSERT_TRUE(ze::spooler::RegisterPrinterFolder(kMonoName, mono));
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kMonoName), &mono_, nullptr));
    // As the spooler loads it: from the printer's driver folder, beside
    // the data files.
    const std::u16string path = ze::files::ToWindowsPath(ze::spooler::DriverFolder(printer_) + "/ZEBJ_UM.DLL");
    module_ = LoadLibraryW(path.c_str());
    ASSERT_NE(module_, nullptr);
    enable_ = ze::ProcAddress<PFN_Enable>(module_, "DrvEnableDriver");
    ASSERT_NE(enable_, nullptr);
    // The same version and size that DriverEntries expects to succeed. data_ has no function table
    // until this call returns, so Entry finds nothing before it.
    ASSERT_TRUE(enable_(0x20000, sizeof data_, &data_));
  }
  void TearDown() override {
    // DrvDisableDriver lives in the module, so it must run before FreeLibrary. Function pointers
    // from Entry are dead after that.
    ze::ProcAddress<PFN_Disable>(module_, "DrvDisableDriver")();
    FreeLibrary(module_);
    ClosePrinter(mono_);
    PrinterTest::TearDown();
  }
  template <typename F>
  F Entry(ULONG index) {
    // A linear search by iFunc, not by position. An index the module does not list gives null,
    // which the caller would then call.
    for (ULONG i = 0; i < data_.c; ++i)
      if (data_.pdrvfn[i].iFunc == index) return reinterpret_cast<F>(reinterpret_cast<void (*)()>(data_.pdrvfn[i].pfn));
    return nullptr;
  }
  DHPDEV EnablePdev(DEVMODEW* dm, GDIINFO* gdi, DEVINFO* dev, HANDLE printer = nullptr) {
    if (!printer) printer = printer_;
    // Non-null dummy handles, so that the null check on patterns[2] below shows that the driver
    // cleared the slot.
    HSURF patterns[3] = {reinterpret_cast<HSURF>(1), reinterpret_cast<HSURF>(2), reinterpret_cast<HSURF>(3)};
    DHPDEV p = Entry<PFN_EnablePdev>(INDEX_DrvEnablePDEV)(dm, nullptr, 3, patterns, sizeof *gdi,
                                                          reinterpret_cast<ULONG*>(gdi), sizeof *dev, dev,
                                                          reinterpret_cast<HDEV>(0x77), const_cast<LPWSTR>(kPrinterName),
                                                          printer);
    // A null instance is passed back without a failure here, so each test decides whether that is
    // an error.
    if (p) {
      EXPECT_EQ(patterns[2], nullptr);
    }
    return p;
  }
  static constexpr char16_t kMonoName[] = u"Office Mono";
  HANDLE mono_ = nullptr;
  HMODULE module_ = nullptr;
  DRVENABLEDATA data_{};
  PFN_Enable enable_ = nullptr;
};

}  // namespace ze::testing

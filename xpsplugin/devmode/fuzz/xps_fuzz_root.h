#pragma once
// The fuzz targets' machine root: the fixture driver folder, the driver
// core attached as the XPS plug-in and the A3 fixture printer registered
// as "Fuzz", made once per process.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "driver/core/module_state.h"
#include "platform/files/paths.h"
#include "platform/module/module.h"
#include "platform/spooler/spooler.h"
#include "xpsplugin/modeldata/xps_model_data.h"
#include "xpsplugin/modeldata/xps_paths.h"

namespace xpsfuzz {

// The fixture folder of this source tree.
inline std::string Fixtures() {
  std::string here = __FILE__;
  here = here.substr(0, here.rfind('/'));  // fuzz
  here = here.substr(0, here.rfind('/'));  // devmode
  return here.substr(0, here.rfind('/')) + "/testdata";
}

struct Root {
  std::string folder;
  std::u16string driverWindows;
  HANDLE printer = nullptr;
  Root() {
    char tmpl[] = "/tmp/ze_xps_fuzz_root_XXXXXX";
    folder = mkdtemp(tmpl);
    ze::files::SetMachineRoot((folder + "/machine").c_str());
    const std::string printerFolder = folder + "/printer";
    std::filesystem::create_directories(printerFolder + "/driver");
    std::filesystem::create_directories(folder + "/machine/drives/c/ProgramData/Zepdata/Drv/" +
                                        std::string(XpsFamily().family, XpsFamily().family + 4));
    for (const auto& e : std::filesystem::directory_iterator(Fixtures() + "/driver"))
      std::filesystem::copy_file(e.path(), printerFolder + "/driver/" + e.path().filename().string());
    std::filesystem::copy_file(Fixtures() + "/printer-xc9600/printer.ini", printerFolder + "/printer.ini");
    driverWindows = ze::files::ToWindowsPath(printerFolder + "/driver");
    DriverModuleAttach(
        nullptr, {XpsFamily().family, XpsFamily().moduleName, XpsFamily().dataFile, ModelDataReader::kUserInterface, driverWindows.c_str()});
    XpsInitIniPath();
    // The data module stays loaded: a module unloaded while the fuzzer
    // runs takes its coverage counters with it.
    LoadLibraryW(u"ZEHSDATA.DLL");
    ze::spooler::RegisterPrinterFolder(u"Fuzz", printerFolder);
    OpenPrinterW(const_cast<LPWSTR>(u"Fuzz"), &printer, nullptr);
  }
  ~Root() { std::filesystem::remove_all(folder); }
};

inline Root& TheRoot() {
  static Root r;
  return r;
}

}  // namespace xpsfuzz

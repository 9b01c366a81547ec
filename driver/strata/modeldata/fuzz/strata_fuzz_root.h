/*
 * Builds a temporary folder tree with three small data files, points the machine root into it and
 * attaches the driver module. The first call of TheStrataRoot does all this, and later calls hand
 * back the same object. Attach can be called again between inputs to drop the model table and
 * attach afresh, while the files on disk stay.
 */
#pragma once
// The private machine root of the Strata fuzz targets, made once: a driver
// folder with a small model whose caches the targets replace, and the core
// attached as the Strata user interface.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "driver/core/module_state.h"
#include "driver/strata/modeldata/strata_model_data.h"
#include "platform/files/paths.h"

namespace ze::fuzzing {

// Must match the section name written to ZEHS.DAT below, because the model is looked up there by
// its section.
constexpr char16_t kStrataModel[] = u"Fuzz Strata";

struct StrataRoot {
  std::string folder, driver, caches;
  std::u16string driverWindows;
  StrataRoot() {
    // mkdtemp writes the final name over the X's, so this has to be a writable array.
    char tmpl[] = "/tmp/ze_strata_fuzz_XXXXXX";
    folder = mkdtemp(tmpl);
    ze::files::SetMachineRoot((folder + "/machine").c_str());
    driver = folder + "/driver";
    caches = folder + "/machine/drives/c/ProgramData/Zepdata/Drv/ZEHS";
    std::filesystem::create_directories(driver);
    std::filesystem::create_directories(caches);
    std::ofstream(driver + "/ZEHS.DAT") << "[Common]\nInitDataFile1=FUZZDATA.DLL\nInitDataFile2=FUZZPAPR.DAT\n"
                                           "[Fuzz Strata]\nDefaultFile=FUZZ.DEF\n";
    std::ofstream(driver + "/FUZZPAPR.DAT") << "[AllPaper]\nAllPaper1=9,\"A4\",0x20,9,2480,3508\n"
                                               "AllPaper_port1=2360,3388,60,60,0,\"\"\n"
                                               "AllPaper_land1=3388,2360,60,60,0,\"\"\n"
                                               "AllPaper2=256,\"Custom %d x %d\",1,0,0,0\n"
                                               "AllPaper_port2=0,0,60,60,0,\"\"\n"
                                               "AllPaper3=69,\"Double\",0,69,2362,1748\n"
                                               "AllPaper_port3=2242,1628,60,60,0,\"\"\n";
    std::ofstream(driver + "/FUZZ.DEF") << "[PRINTERINFO]\nA3Printer=Yes\nDuplex=Yes\nPaperSize=0,1,2\n"
                                           "PaperSize_inch=0,1,2\nPaperSize_mm=0,1,2\n";
    driverWindows = ze::files::ToWindowsPath(driver);
    Attach();
  }
  // Runs at normal exit; after abort() static objects are not destroyed and the folder stays in
  // /tmp.
  ~StrataRoot() { std::filesystem::remove_all(folder); }
  void Attach() {
    // The constructor comes through here too, so the first free and detach run before this root
    // has attached anything.
    FreeStrataModelTable();
    DriverModuleDetach();
    DriverModuleAttach(nullptr, {u"ZEHS", u"ZEHS_UI", u"ZEHS.DAT", ModelDataReader::kUserInterface,
                                 driverWindows.c_str()});
  }
};

inline StrataRoot& TheStrataRoot() {
  static StrataRoot r;
  return r;
}

}  // namespace ze::fuzzing

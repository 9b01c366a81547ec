// libFuzzer target: DEVMODEs come from any application. The input is a
// whole DEVMODE as the core driver holds it (the public part, the core's 16
// bytes, then the private part); the finder looks for the part within the
// input's own size, and the merge (take-over, then every field brought into
// range) runs on it against the A3 fixture model.

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "driver/core/module_state.h"
#include "platform/files/paths.h"
#include "platform/spooler/spooler.h"
#include "xpsplugin/devmode/xps_devmode.h"
#include "xpsplugin/modeldata/xps_model_data.h"
#include "xpsplugin/modeldata/xps_paths.h"

namespace {

constexpr size_t kCore = 16;

// The fixture driver folder beside this source's module.
std::string Fixtures() {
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
    char tmpl[] = "/tmp/ze_xps_devmode_fuzz_XXXXXX";
    folder = mkdtemp(tmpl);
    ze::files::SetMachineRoot((folder + "/machine").c_str());
    const std::string printerFolder = folder + "/printer";
    std::filesystem::create_directories(printerFolder + "/driver");
    std::filesystem::create_directories(folder + "/machine/drives/c/ProgramData/Zepdata/Drv/" +
                                        std::string(kXpsFamily, kXpsFamily + 4));
    for (const auto& e : std::filesystem::directory_iterator(Fixtures() + "/driver"))
      std::filesystem::copy_file(e.path(), printerFolder + "/driver/" + e.path().filename().string());
    std::filesystem::copy_file(Fixtures() + "/printer-xc9600/printer.ini", printerFolder + "/printer.ini");
    std::ofstream(printerFolder + "/forms/forms.ini");
    driverWindows = ze::files::ToWindowsPath(printerFolder + "/driver");
    DriverModuleAttach(
        nullptr, {kXpsFamily, kXpsModuleName, kXpsDataFile, ModelDataReader::kUserInterface, driverWindows.c_str()});
    XpsInitIniPath();
    ze::spooler::RegisterPrinterFolder(u"Fuzz", printerFolder);
    OpenPrinterW(const_cast<LPWSTR>(u"Fuzz"), &printer, nullptr);
  }
  ~Root() { std::filesystem::remove_all(folder); }
};

Root& TheRoot() {
  static Root r;
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Root& root = TheRoot();
  if (!root.printer || size > (1u << 16)) return 0;
  // The finder sees exactly the input's bytes.
  std::vector<BYTE> exact(data, data + size);
  if (size >= sizeof(DEVMODEW)) {
    const std::vector<BYTE> before = exact;
    FindOemDevmodePart(reinterpret_cast<const DEVMODEW*>(exact.data()), exact.size());
    if (exact != before) __builtin_trap();  // the incoming DEVMODE is never written
  }
  // The merge: as the core driver hands it, the part padded to its size.
  std::vector<BYTE> in(sizeof(DEVMODEW) + kCore + kOemDevmodeSize, 0);
  std::memcpy(in.data(), data, std::min(size, in.size()));
  std::vector<BYTE> out(in.size(), 0);
  auto* pub = reinterpret_cast<DEVMODEW*>(out.data());
  pub->dmSize.set(sizeof(DEVMODEW));
  pub->dmDriverExtra.set(static_cast<WORD>(kCore + kOemDevmodeSize));
  OEMDMPARAM p{};
  p.cbSize = sizeof p;
  p.hPrinter = root.printer;
  p.pPublicDMOut = pub;
  p.pOEMDMOut = out.data() + sizeof(DEVMODEW) + kCore;
  p.cbBufSize = kOemDevmodeSize;
  if (!BuildDefaultOemDevmode(&p)) return 0;
  std::memcpy(pub, in.data(), sizeof(DEVMODEW));
  pub->dmSize.set(sizeof(DEVMODEW));
  pub->dmDriverExtra.set(static_cast<WORD>(kCore + kOemDevmodeSize));
  p.pPublicDMIn = reinterpret_cast<DEVMODEW*>(in.data());
  p.pOEMDMIn = in.data() + sizeof(DEVMODEW) + kCore;
  if (ConvertOemDevmode(&p)) ValidateOemDevmode(&p);
  return 0;
}

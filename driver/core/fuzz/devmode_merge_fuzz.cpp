// libFuzzer target: DEVMODEs from outside (applications, stored printer
// settings, the spooler) of any size and content. The first byte chooses
// the model and the road; the rest is the incoming record, handed over in
// a buffer of exactly the size its header claims (the header's sizes are
// cut to the input when they claim more), so that a read past it is seen:
//   bit 0: the colour or the monochrome sample model;
//   bits 1-2: 0 MergeDevmode into the model's default, whose result must
//             keep the merge's invariants; 1 ConvertDevmodeCopy into a
//             default; 2 DrvConvertDevMode of the user-interface module,
//             modes 1 and 2, into buffers of exactly the sizes it is told;
//             3 ConvertDevmodeMerge of a default with the record as its
//             template, into a buffer of the template's size.
// The sample driver's data files are copied into a private temporary
// folder made once.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "driver/core/devmode_builder.h"
#include "driver/core/devmode_merge.h"
#include "driver/core/model_data.h"
#include "driver/core/module_state.h"
#include "driver/core/tests/devmode_invariants.h"
#include "platform/files/paths.h"
#include "platform/module/module.h"
#include "platform/spooler/printer_interface.h"

namespace {

constexpr char16_t kModels[2][24] = {u"CORALTYPE C8850 PCL", u"CORALTYPE M3100 PCL"};

typedef BOOL(WINAPI* ConvertFn)(LPWSTR, DEVMODEW*, DEVMODEW*, LONG*, DWORD);

struct Root {
  std::string folder;
  std::u16string driverWindows;
  ConvertFn convert = nullptr;
  Root() {
    char tmpl[] = "/tmp/ze_devmode_fuzz_XXXXXX";
    folder = mkdtemp(tmpl);
    ze::files::SetMachineRoot((folder + "/machine").c_str());
    const std::string driver = folder + "/driver";
    std::filesystem::create_directories(driver);
    std::filesystem::create_directories(folder + "/machine/drives/c/ProgramData/Zepdata/Drv/ZEBJ");
    const char* source = std::getenv("ZE_SOURCE_DIR");
    const std::string samples = std::string(source && *source ? source : ".") + "/samples/zebj-driver";
    for (const auto& e : std::filesystem::directory_iterator(samples))
      std::filesystem::copy_file(e.path(), driver + "/" + e.path().filename().string());
    driverWindows = ze::files::ToWindowsPath(driver);
    DriverModuleAttach(nullptr, {u"ZEBJ", u"ZEBJ_UI", u"ZEBJ.DAT", ModelDataReader::kUserInterface,
                                 driverWindows.c_str()});
    for (const auto& m : kModels) {
      DataStamp s{};
      LoadModelData(m, &s, FALSE);
    }
    if (HMODULE ui = LoadLibraryW(u"ZEBJ_UI.DLL"))
      convert = ze::ProcAddress<ConvertFn>(ui, "DrvConvertDevMode");
  }
  ~Root() { std::filesystem::remove_all(folder); }
};

Root& TheRoot() {
  static Root r;
  return r;
}

std::unique_ptr<DriverDevmode> Default(int model) {
  auto d = std::make_unique<DriverDevmode>();
  BuildDefaultDevmode(d.get(), GetModelCaps(kModels[model]), u"Fuzz", kModels[model]);
  return d;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Root& root = TheRoot();
  if (size < 1) return 0;
  const int model = data[0] & 1;
  const int road = (data[0] >> 1) & 3;
  ++data;
  --size;
  // The record as its header gives it: at least the header, never more
  // than the input holds.
  constexpr size_t kHeader = offsetof(DEVMODEW, dmFields);
  std::vector<uint8_t> bytes(data, data + size);
  if (bytes.size() < kHeader) bytes.resize(kHeader, 0);
  WORD pub = static_cast<WORD>(bytes[68] | bytes[69] << 8), extra = static_cast<WORD>(bytes[70] | bytes[71] << 8);
  if (pub > bytes.size()) pub = static_cast<WORD>(bytes.size());
  if (pub + extra > bytes.size()) extra = static_cast<WORD>(bytes.size() - pub);
  bytes[68] = pub & 0xFF, bytes[69] = pub >> 8, bytes[70] = extra & 0xFF, bytes[71] = extra >> 8;
  const size_t total = std::max<size_t>(pub + extra, kHeader);
  auto record = std::make_unique<uint8_t[]>(total);
  std::memcpy(record.get(), bytes.data(), total);
  auto* in = reinterpret_cast<DEVMODEW*>(record.get());

  switch (road) {
    case 0: {
      auto d = Default(model);
      ModelCaps caps = *GetModelCaps(kModels[model]);
      if (MergeDevmode(d.get(), in, &caps)) {
        const std::string broken = ze::testing::BrokenMergeInvariant(*d);
        if (!broken.empty()) {
          std::fprintf(stderr, "merge invariant broken: %s\n", broken.c_str());
          std::abort();
        }
      }
      break;
    }
    case 1: {
      auto d = Default(model);
      ConvertDevmodeCopy(in, &d->pub);
      break;
    }
    case 2: {
      if (!root.convert) std::abort();
      // Mode 1 into a default of this driver, told its size; mode 2 into
      // exactly the size it asks for.
      auto d = Default(model);
      LONG needed = kDriverDevmodeSize;
      root.convert(nullptr, in, &d->pub, &needed, CDM_CONVERT);
      needed = 0;
      root.convert(nullptr, in, nullptr, &needed, CDM_CONVERT351);
      if (needed > 0 && needed <= 65536) {
        auto out = std::make_unique<uint8_t[]>(static_cast<size_t>(needed));
        std::memset(out.get(), 0, static_cast<size_t>(needed));
        root.convert(nullptr, in, reinterpret_cast<DEVMODEW*>(out.get()), &needed, CDM_CONVERT351);
      }
      break;
    }
    case 3: {
      auto d = Default(model);
      auto out = std::make_unique<uint8_t[]>(total);
      ConvertDevmodeMerge(d.get(), in, reinterpret_cast<DEVMODEW*>(out.get()), static_cast<DWORD>(total));
      break;
    }
  }
  return 0;
}

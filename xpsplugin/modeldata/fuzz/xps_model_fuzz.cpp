// libFuzzer target: the XPS plug-in's caches and model files are outside
// input. The first byte chooses what the rest becomes: 0 the model cache
// (its size word, stamps and names put right so that the checks behind
// them are reached), 1 the common cache, 2 the model's DefaultFile text.
// What loads then goes through the look-ups, which must stay in bounds.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "driver/core/module_state.h"
#include "platform/files/paths.h"
#include "xpsplugin/modeldata/xps_lookups.h"
#include "xpsplugin/modeldata/xps_model_data.h"

namespace {

// Ends up in three places that must agree: the [Fuzz XPS] section of the data file, the names
// patched into the model cache and the look-ups after loading.
constexpr char16_t kModel[] = u"Fuzz XPS";

// One temporary tree serves the whole process, since TheRoot makes it once. Of the two
// InitDataFile names written here only FUZZPAPR.DAT is created. The destructor runs at normal
// exit, so a run that aborts on a finding leaves its folder behind.
struct Root {
  std::string folder, driver, caches;
  std::u16string driverWindows;
  Root() {
    // mkdtemp replaces the X characters in place, so the template has to be a writable array.
    char tmpl[] = "/tmp/ze_xps_fuzz_XXXXXX";
    folder = mkdtemp(tmpl);
    ze::files::SetMachineRoot((folder + "/machine").c_str());
    driver = folder + "/driver";
    // The iterator pair narrows the first four characters one by one, which works for plain ASCII
    // family names of at least that length.
    caches = folder + "/machine/drives/c/ProgramData/Zepdata/Drv/" + std::string(XpsFamily().family, XpsFamily().family + 4);
    std::filesystem::create_directories(driver);
    std::filesystem::create_directories(caches);
    std::ofstream(driver + "/" + std::string(XpsFamily().dataFile, XpsFamily().dataFile + 8))
        << "[Common]\nInitDataFile1=FUZZDATA.DLL\nInitDataFile2=FUZZPAPR.DAT\n[Fuzz XPS]\nDefaultFile=FUZZ.DEF\n";
    std::ofstream(driver + "/FUZZPAPR.DAT") << "[AllPaper]\nAllPaper1=9,\"A4\",0,9,2480,3508\n"
                                               "AllPaper2=256,\"Custom %d x %d\",1,0,0,0\n"
                                               "AllPaper3=69,\"Double\",0,69,2362,1748\n";
    driverWindows = ze::files::ToWindowsPath(driver);
  }
  ~Root() { std::filesystem::remove_all(folder); }
  // Dropping the table and detaching first gives each input an empty table, so a result does not
  // depend on the inputs run before it.
  void Attach() {
    XpsFreeModelTable();
    DriverModuleDetach();
    DriverModuleAttach(
        nullptr, {XpsFamily().family, XpsFamily().moduleName, XpsFamily().dataFile, ModelDataReader::kUserInterface, driverWindows.c_str()});
  }
};

Root& TheRoot() {
  static Root r;
  return r;
}

// The stream is a temporary and closes at the end of the statement, so the file is complete before
// the loader opens it.
void Write(const std::string& path, const void* data, size_t size) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  Root& root = TheRoot();
  root.Attach();
  // For example a first byte of 5 gives 5 % 3 = 2, the DefaultFile text.
  const int mode = data[0] % 3;
  // A cache left from an earlier input would be loaded in place of this one's, and a finding could
  // not be repeated from its input alone.
  std::filesystem::remove(root.caches + "/FUZZ.cah");
  std::filesystem::remove(root.caches + "/FUZZDATA.cah");
  // Written on every run, because an earlier mode 2 input may have left its own bytes in FUZZ.DEF.
  const std::string model = "[PRINTERINFO]\nA3Printer=Yes\nPaperSize_inch=0,1,2\nPaperSize_mm=0,1,2\n";
  Write(root.driver + "/FUZZ.DEF", model.data(), model.size());
  if (mode == 2) {
    // An input of one byte makes this an empty file, which is a case worth loading too.
    Write(root.driver + "/FUZZ.DEF", data + 1, size - 1);
  } else {
    // The body has the full record size whatever the input's length: a short input leaves zeros at
    // the end, a long one is cut.
    std::vector<BYTE> body(mode ? sizeof(XpsCommonCacheFile) : sizeof(XpsModelCacheFile), 0);
    std::memcpy(body.data(), data + 1, std::min(size - 1, body.size()));
    ze::StoreLe<uint32_t>(body.data(), static_cast<uint32_t>(body.size()));
    if (mode == 1) {
      ze::StoreLe<uint16_t>(body.data() + 4, 0);
      ze::StoreLe<uint16_t>(body.data() + 6, 0);
      Write(root.caches + "/FUZZDATA.cah", body.data(), body.size());
    } else {
      // The entry follows the four-byte size word. It is copied out to set its fields by name and
      // then copied back to the same offset.
      auto entry = std::make_unique<XpsModelEntry>();
      std::memcpy(entry.get(), body.data() + 4, sizeof *entry);
      for (ze::Le16* v : {&entry->verPaperFile, &entry->verCommonFile, &entry->verDefaultFile, &entry->verCustomFile})
        v->set(0);
      entry->caps.modelName.set(kModel);
      entry->defaults.modelName.set(kModel);
      std::memcpy(body.data() + 4, entry.get(), sizeof *entry);
      Write(root.caches + "/FUZZ.cah", body.data(), body.size());
    }
  }
  XpsLoadModelData(kModel, nullptr, FALSE);
  const XpsModelCaps* caps = XpsGetModelCaps(kModel);
  if (!caps) return 0;
  WCHAR name[64];
  // p runs -3, 2, 7 and so on to 67, so it begins below zero; the odd step also flips p & 1 each
  // time. 256 + p covers 253 to 323, on both sides of 256.
  for (LONG p = -3; p < 70; p += 5) {
    WORD pair[2];
    XpsGetPaperDimensions(caps, p, pair);
    XpsGetPaperOrientedSize(caps, p, 2, pair);
    XpsGetPaperFlags(caps, p);
    XpsGetPaperSourceMask(caps, p);
    XpsFormatPaperSizeName(caps, p, name, nullptr, 2100, 2970, p & 1);
    XpsGetPaperSourceId(caps, p);
    XpsGetPaperSourceId(caps, 256 + p);
    XpsGetMediaRow(caps, p);
  }
  for (LONG q : {-5, -4, -3, -2, -1, 0, 300, 600, 1200}) {
    XpsResolveResolution(caps, q);
    XpsGetResolutionFlags(caps, q, -3);
  }
  XpsResolveFitPaperId(caps, 9);
  XpsGetCustomSizeLimits(caps);
  return 0;
}

// libFuzzer target: the driver core's readers of outside data. The first
// byte chooses what the rest is:
//   0: a data-file value for every field parser, grammar and small text
//      routine;
//   1: a model cache file, read by the graphics module's reader; a cache it
//      accepts then goes through the lookups, which must stay in bounds;
//   2: a common cache file, read the same way;
//   3: a model's data file, checked and parsed by the user interface's
//      reader into an entry (and then through the lookups).
// The machine root is a private temporary folder made once.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "driver/core/cap_ini.h"
#include "driver/core/device_options.h"
#include "driver/core/field_parsers.h"
#include "driver/core/lookups.h"
#include "driver/core/model_data.h"
#include "driver/core/module_state.h"
#include "platform/files/paths.h"
#include "platform/module/module.h"
#include "platform/strings/wide.h"

namespace {

constexpr char16_t kModel[] = u"Fuzz Model";

struct Root {
  std::string folder, driver, caches;
  std::u16string driverWindows;
  Root() {
    char tmpl[] = "/tmp/ze_model_fuzz_XXXXXX";
    folder = mkdtemp(tmpl);
    ze::files::SetMachineRoot((folder + "/machine").c_str());
    driver = folder + "/driver";
    caches = folder + "/machine/drives/c/ProgramData/Zepdata/Drv/ZEBJ";
    std::filesystem::create_directories(driver);
    std::filesystem::create_directories(caches);
    // Shared files that read, so that the model's own file is what is checked and parsed.
    std::ofstream(driver + "/ZEBJ.DAT") << "[Common]\nInitDataFile1=FUZZGRAY.DLL\nInitDataFile2=FUZZPAPR.DAT\n"
                                           "InitDataFile3=FUZZSHRD.DAT\n[Fuzz Model]\nDefaultFile=FUZZ.DEF\n";
    std::ofstream(driver + "/FUZZPAPR.DAT") << "[AllPaper]\nAllPaper1=9,\"A4\",0,0x1A,2480,3508\n"
                                               "AllPaper_port1=2360,3388,60,60,4,\"A4\"\n";
    std::ofstream(driver + "/FUZZSHRD.DAT") << "[VERSION]\nVer=1\n";
    driverWindows = ze::files::ToWindowsPath(driver);
  }
  ~Root() { std::filesystem::remove_all(folder); }
  void Attach(ModelDataReader reader) {
    DriverModuleDetach();
    DriverModuleAttach(nullptr, {u"ZEBJ", u"ZEBJ_UI", u"ZEBJ.DAT", reader, driverWindows.c_str()});
  }
};

Root& TheRoot() {
  static Root r;
  return r;
}

void Write(const std::string& path, const uint8_t* data, size_t size) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                  static_cast<std::streamsize>(size));
}

std::vector<WCHAR> Text(const uint8_t* data, size_t size) {
  std::u16string t = ze::Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(data), size));
  return std::vector<WCHAR>(t.c_str(), t.c_str() + t.size() + 1);
}

void Fields(const uint8_t* data, size_t size) {
  std::vector<WCHAR> t = Text(data, size);
  DWORD numbers[64];
  LONG signedNumbers[64];
  std::vector<WCHAR> copy = t;
  ParseNumberList(copy.data(), numbers, 64);
  copy = t;
  ParseSignedNumberList(copy.data(), signedNumbers, 64);
  copy = t;
  for (LPWSTR c = copy.data(); *c;) {
    size_t n = 0;
    ParseQuotedStringField(&c, &n);
    if (*c) ++c;
  }
  copy = t;
  LPWSTR c = copy.data();
  ParseYesNoField(&c);
  ParseSourceMask(t.data());
  IsWellFormedSourceMask(t.data());
  ParseFinisherType(t.data());
  ParseIntrayType(t.data());
  WORD bitmap[64];
  ParsePageRangeBitmap(t.data(), bitmap);
  copy = t;
  NormalizePageRangeText(copy.data(), static_cast<DWORD>(copy.size()));
  DWORD fixed;
  LONG signedFixed;
  WORD shortFixed;
  ParseFixedPointW(t.data(), 2, &fixed);
  ParseSignedFixedPointW(t.data(), 3, &signedFixed);
  ParseFixedPointShortW(t.data(), 1, &shortFixed);
  ParseIntW(t.data());
  CopyUpToChar(t.data(), u',');
  copy = t;
  TrimWhitespaceW(copy.data());
}

// Every lookup over the loaded model, at every index the lists name and
// past them.
void Lookups() {
  const ModelCaps* caps = GetModelCaps(kModel);
  if (!caps) return;
  for (LONG i = -2; i < 70; ++i) {
    WORD size[2];
    GetPaperSizeId(caps, i);
    GetPaperSizeFlags(caps, i);
    GetPaperSourceMask(caps, i);
    GetPaperDimensions(caps, i, size);
    GetPrintableArea(caps, i, 1, size);
    GetPaperSourceId(caps, i);
    GetPaperSourceId(caps, 256 + i);
    GetMediaTypeId(caps, i);
    GetMediaTypeSourceMask(caps, i);
  }
  for (WORD id : {0, 1, 9, 256, 278, 357, 620}) {
    FindPaperSizeIndex(caps, id);
    FindMediaTypeIndex(caps, id);
    FindPaperSourceIndex(caps, id);
    IsLongPaper(caps, id);
    ResolveFitPaperId(caps, id);
  }
  for (SHORT q = -6; q <= 0; ++q) {
    SHORT r = q;
    ResolveResolution(caps, &r);
    GetResolutionFlags(caps, q, 1);
    IsQualityOffered(caps, q);
  }
  GetDefaultResolution(caps);
  GetCustomSizeLimits(caps);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  Root& root = TheRoot();
  const uint8_t mode = data[0] % 4;
  ++data;
  --size;
  switch (mode) {
    case 0: Fields(data, size); break;
    case 1:
      Write(root.caches + "/FUZZ.cah", data, size);
      root.Attach(ModelDataReader::kGraphics);
      LoadModelData(kModel, nullptr, FALSE);
      Lookups();
      break;
    case 2:
      Write(root.caches + "/FUZZGRAY.cah", data, size);
      root.Attach(ModelDataReader::kGraphics);
      LoadModelData(kModel, nullptr, FALSE);
      for (int g = 0; g <= 4; ++g) CommonGrayTable(g);
      break;
    case 3:
      std::filesystem::remove(root.caches + "/FUZZ.cah");
      Write(root.driver + "/FUZZ.DEF", data, size);
      root.Attach(ModelDataReader::kUserInterface);
      LoadModelData(kModel, nullptr, TRUE);
      Lookups();
      break;
  }
  return 0;
}

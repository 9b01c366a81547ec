// The colour download of a document through ZEHS_UI's document events, on a
// copy of the sample printer with the colour management module: the tables
// and curves each kind of job sends, the blocks the module cached, and the
// density question with its cancel.

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "driver/strata/modeldata/strata_devmode.h"
#include "driver/strata/ui/tests/zehs_ui_print_fixture.h"
#include "xpsripfilter/strata/tests/reader/strata_stream_reader.h"
#include "platform/spooler/jobs.h"
#include "platform/ui/message_box.h"
#include "platform/ui/window.h"

namespace {

class ZehsUiColourTest : public StrataPrintTest {
 protected:
  void TearDown() override {
    unsetenv("ZE_STANDIN_DCS_FLAGS");
    StrataPrintTest::TearDown();
  }
  // The DC's own Strata DEVMODE, for a test to change.
  std::vector<BYTE> DefaultDevmode() {
    HDC probe = CreateDCW(nullptr, kName, nullptr, nullptr);
    EXPECT_NE(probe, nullptr);
    std::vector<BYTE> bytes(1868);
    if (probe) std::memcpy(bytes.data(), ze::gdi::PrinterDcDevmode(probe), bytes.size());
    DeleteDC(probe);
    return bytes;
  }
  static StrataDevmode& As(std::vector<BYTE>& b) { return *reinterpret_cast<StrataDevmode*>(b.data()); }

  // The escapes of a one-page document from the colour download's start
  // (11046) up to the size unit (11100).
  std::vector<ze::gdi::DeviceEscape> Download(std::vector<BYTE>& dm, int* pageResult = nullptr) {
    HDC dc = CreateDCW(nullptr, kName, nullptr, reinterpret_cast<const DEVMODEW*>(dm.data()));
    EXPECT_NE(dc, nullptr);
    ze::gdi::TakeDeviceEscapes();
    DOCINFOW doc{sizeof doc, u"colour", nullptr, nullptr, 0};
    EXPECT_GT(StartDocW(dc, &doc), 0);
    const int page = StartPage(dc);
    if (pageResult) *pageResult = page;
    if (page > 0) {
      EXPECT_GT(EndPage(dc), 0);
      EXPECT_GT(EndDoc(dc), 0);
    }
    std::vector<ze::gdi::DeviceEscape> sent = ze::gdi::TakeDeviceEscapes(), part;
    bool in = false;
    for (auto& e : sent) {
      if (e.code == 11046) in = true;
      if (e.code == 11100) in = false;
      if (in) part.push_back(e);
    }
    EXPECT_TRUE(DeleteDC(dc));
    return part;
  }
  static std::vector<int> Codes(const std::vector<ze::gdi::DeviceEscape>& sent) {
    std::vector<int> codes;
    for (const auto& e : sent) codes.push_back(e.code);
    return codes;
  }
  std::string CacheFile(const char* suffix) const {
    return root_ + "/machine/drives/c/Users/User/AppData/Local/Zepdata/Drv/ZEHS/ZEHSCMS" + suffix;
  }
};

int32_t Le32At(const std::vector<BYTE>& b, size_t at) {
  int32_t v = 0;
  std::memcpy(&v, b.data() + at, sizeof v);
  return v;
}

}  // namespace

// Each kind of job: its tables (a second set for a cover on another
// medium, the graphics-black table when asked for), then its curves: four
// 256-byte colour curves per pass, or one monochrome curve.
TEST_F(ZehsUiColourTest, JobKindsSendTheirTablesAndCurves) {
  struct Case {
    const char* name;
    LONG colorMode, cover, coverThick;
    WORD colorFlags;
    int32_t coverFlag;
    std::vector<int> codes;
  };
  const Case cases[] = {
      {"colour", 1, 0, 0, 0, 0, {11046, 11040, 11041, 11044, 11045}},
      {"graphics black", 1, 0, 0, 0x200, 0, {11046, 11040, 11041, 11047, 11044, 11045}},
      {"cover", 1, 1, 7, 0, 1, {11046, 11040, 11041, 11042, 11043, 11044, 11045, 11044, 11044}},
      {"cover on the same medium", 1, 1, 0, 0, 0, {11046, 11040, 11041, 11044, 11045}},
      {"mono cover", 0, 1, 7, 0, 1, {11046, 11040, 11041, 11042, 11043, 11080, 11081, 11080, 11080}},
  };
  for (const Case& c : cases) {
    std::vector<BYTE> dm = DefaultDevmode();
    As(dm).colorMode.set(c.colorMode);
    As(dm).pub.dmColor.set(c.colorMode ? DMCOLOR_COLOR : DMCOLOR_MONOCHROME);
    As(dm).coverPrint.set(c.cover);
    As(dm).mediaType.set(0);
    As(dm).coverPrintThick.set(c.coverThick);
    As(dm).colorFlags.set(c.colorFlags);
    As(dm).userColorSwitch.set(0);
    const std::vector<ze::gdi::DeviceEscape> sent = Download(dm);
    EXPECT_EQ(Codes(sent), c.codes) << c.name;
    for (const auto& e : sent) {
      if (e.code == 11046) {
        ASSERT_EQ(e.input.size(), 4u) << c.name;
        EXPECT_EQ(Le32At(e.input, 0), c.coverFlag) << c.name;
      } else if (e.code == 11044 || e.code == 11045) {
        EXPECT_EQ(e.input.size(), 1024u) << c.name;
      } else if (e.code == 11080 || e.code == 11081) {
        EXPECT_EQ(e.input.size(), 256u) << c.name;
      } else {
        // A transform block: its first word is its size, and the graphics
        // module keeps it.
        ASSERT_GE(e.input.size(), 4u) << c.name << " " << e.code;
        EXPECT_EQ(static_cast<size_t>(Le32At(e.input, 0)), e.input.size()) << c.name << " " << e.code;
        EXPECT_EQ(e.result, 1) << c.name << " " << e.code;
      }
    }
  }
}

// The colour module caches each table in the user's folder under the
// prefix and the table's suffix: the file starts with the parameter block
// as this module filled it, and holds the block that went out.
TEST_F(ZehsUiColourTest, TablesAreCachedWithTheirParameterBlocks) {
  std::vector<BYTE> dm = DefaultDevmode();
  As(dm).colorMode.set(1);
  As(dm).userColorSwitch.set(0);
  As(dm).mediaType.set(7);
  As(dm).pub.dmPrintQuality.set(600);
  const std::vector<ze::gdi::DeviceEscape> sent = Download(dm);
  for (const auto& [code, suffix, kind] : {std::tuple{11040, "0.BIN", 0}, std::tuple{11041, "1.BIN", 1}}) {
    std::ifstream f(CacheFile(suffix), std::ios::binary);
    ASSERT_TRUE(f) << suffix;
    const std::vector<BYTE> file((std::istreambuf_iterator<char>(f)), {});
    ASSERT_GT(file.size(), 312u);
    EXPECT_EQ(Le32At(file, 0), 1) << "colour matching";
    EXPECT_EQ(Le32At(file, 4), 1) << "media type 7";
    EXPECT_EQ(Le32At(file, 16), 1);
    EXPECT_EQ(Le32At(file, 20), kind);
    EXPECT_EQ(Le32At(file, 252), 3);
    EXPECT_EQ(Le32At(file, 260), 0);
    auto it = std::find_if(sent.begin(), sent.end(), [&](const auto& e) { return e.code == code; });
    ASSERT_NE(it, sent.end());
    EXPECT_EQ(it->input.size(), file.size() - 312) << suffix;
  }
}

// Without the colour module nothing of the download goes out, and the
// document prints on.
TEST_F(ZehsUiColourTest, MissingColourModuleSendsNothing) {
  EditDriverFile("ZEHS.DAT", "ColorModuleCommonFile=ZEHSCMSC.DLL", "ColorModuleCommonFile=ZEHSNONE.DLL");
  std::vector<BYTE> dm = DefaultDevmode();
  int page = 0;
  EXPECT_TRUE(Download(dm, &page).empty());
  EXPECT_GT(page, 0);
}

// A sensor that cannot read asks the job's owner: the text by its error
// bits, Retry and Cancel or, for a calibration, OK and Cancel. Retry reads
// again; Cancel aborts the document at its first page and cancels the job.
TEST_F(ZehsUiColourTest, DensityQuestionRetriesOrCancelsTheJob) {
  struct Case {
    const char* flags;
    int answer;
    const char16_t* text;
    UINT buttons;
    bool prints;
  };
  const Case cases[] = {
      {"0x12,0x1", IDRETRY, u"The density sensor could not be reached; the reading is out of range.", 0x5, true},
      {"0x08", IDOK, u"The density sensor needs calibrating.", MB_OKCANCEL, true},
      {"0x08", IDCANCEL, u"The density sensor needs calibrating.", MB_OKCANCEL, false},
  };
  for (const Case& c : cases) {
    std::vector<BYTE> dm = DefaultDevmode();
    As(dm).colorMode.set(1);
    As(dm).ignoreDcs.set(0);
    setenv("ZE_STANDIN_DCS_FLAGS", c.flags, 1);
    ze::ui::TakeMessageBoxes();
    ze::ui::QueueMessageBoxAnswer(c.answer);
    int page = 0;
    const std::vector<ze::gdi::DeviceEscape> sent = Download(dm, &page);
    const std::vector<ze::ui::MessageBoxShown> shown = ze::ui::TakeMessageBoxes();
    ASSERT_EQ(shown.size(), 1u) << c.flags;
    EXPECT_EQ(shown[0].text, c.text);
    EXPECT_EQ(shown[0].caption, u"Driver Settings");
    EXPECT_EQ(shown[0].type & 0xF, c.buttons) << c.flags;
    EXPECT_EQ(shown[0].type & MB_ICONWARNING, MB_ICONWARNING);
    EXPECT_EQ(page > 0, c.prints) << c.flags;
    // The curves go out whatever the answer.
    EXPECT_EQ(std::count_if(sent.begin(), sent.end(), [](const auto& e) { return e.code == 11044; }), 1);
  }
}

namespace {

// The digest the colour module stand-in reports for a transform block: of
// its bytes without the area a copy clears ([592, 2752)), whose addresses
// are cleared as in a cache file.
uint64_t CachedBlockDigest(const std::vector<BYTE>& file) {
  constexpr size_t kHead = 312, kClearedFrom = 592, kClearedTo = 2752;
  uint64_t h = 1469598103934665603ull;
  for (size_t i = kHead; i < file.size(); ++i)
    if (i - kHead < kClearedFrom || i - kHead >= kClearedTo) h = (h ^ file[i]) * 1099511628211ull;
  return h;
}

// A 24-bit bottom-up BMP of w x h pixels in four colours, one a quarter.
void WriteBmp(const std::string& path, int w, int h) {
  const int stride = (w * 3 + 3) / 4 * 4;
  std::vector<BYTE> b(54 + static_cast<size_t>(stride) * h);
  auto put32 = [&](size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); };
  b[0] = 'B', b[1] = 'M';
  put32(2, static_cast<uint32_t>(b.size())), put32(10, 54), put32(14, 40), put32(18, w), put32(22, h);
  b[26] = 1, b[28] = 24;
  static const BYTE kBgr[4][3] = {{0, 0, 255}, {255, 160, 0}, {32, 128, 32}, {40, 40, 40}};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) std::memcpy(&b[54 + y * stride + 3 * x], kBgr[(2 * y >= h) * 2 + (2 * x >= w)], 3);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), b.size());
}

// What gdijob's log shows after "debug colour WHAT ": the digests, in order.
std::vector<uint64_t> Reported(const std::string& log, const std::string& what) {
  std::vector<uint64_t> out;
  std::istringstream in(log);
  const std::string lead = "debug colour " + what + " ";
  for (std::string line; std::getline(in, line);)
    if (line.rfind(lead, 0) == 0) out.push_back(std::stoull(line.substr(line.find_last_of(' ') + 1), nullptr, 16));
  return out;
}

}  // namespace

// Colour, mono and cover jobs of two pages, each with fills and a picture,
// printed by gdijob through this module's document events and the graphics
// module: the colour download of each kind reaches the graphics module,
// the job parses whole, every plane of every page decodes through jbigkit,
// the fills left marks; and the colour module was handed exactly the
// blocks the colour management module built and cached for the job's
// tables (a cover's own tables at once, the body's at the end of the
// cover page), and drew each page's picture with the table of its page
// (here the cover's tables equal the body's: the colour data do not
// depend on the medium).
TEST_F(ZehsUiColourTest, JobsThroughGdijobDecodeThroughJbigkit) {
  const char* bin = std::getenv("ZE_BUILD_BIN");
  ASSERT_TRUE(bin && *bin);
  const std::string script = root_ + "/two-pages.txt";
  WriteBmp(root_ + "/quarters.bmp", 9, 6);
  std::ofstream(script) << "startdoc kinds\npage\nfill 300 300 1500 900 FF0000\nfill 600 1200 2400 2000 00A0FF\n"
                           "picture quarters.bmp 400 2200 1300 2800\nendpage\npage\nfill 200 200 800 3000 208020\n"
                           "picture quarters.bmp 1000 400 1900 1000\nendpage\nenddoc\n";
  struct Case {
    const char* name;
    LONG colorMode, cover, coverThick;
    size_t planes;
    const char* curve;  // the download's kind-specific escape
    std::vector<const char*> handed, drawn;  // cache-file suffixes, in order
  } cases[] = {{"colour", 1, 0, 0, 4, "device 11044 1024 -> 1", {"0.BIN", "1.BIN"}, {"0.BIN"}},
               {"mono", 0, 0, 0, 1, "device 11080 256 -> 1", {"0.BIN", "1.BIN"}, {"0.BIN"}},
               {"cover", 1, 1, 7, 4, "device 11042 ", {"3.BIN", "4.BIN", "0.BIN", "1.BIN"}, {"3.BIN", "0.BIN"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<BYTE> dm = DefaultDevmode();
    As(dm).colorMode.set(c.colorMode);
    As(dm).pub.dmColor.set(c.colorMode ? DMCOLOR_COLOR : DMCOLOR_MONOCHROME);
    As(dm).coverPrint.set(c.cover);
    As(dm).mediaType.set(0);
    As(dm).coverPrintThick.set(c.coverThick);
    const std::string dmFile = root_ + "/" + c.name + ".dm", job = root_ + "/" + c.name + ".str";
    std::ofstream(dmFile, std::ios::binary).write(reinterpret_cast<const char*>(dm.data()), dm.size());
    const std::string print = "ZE_MACHINE_ROOT='" + root_ + "/machine' '" + bin + "/gdijob' --printer '" + folder_ +
                              "' --ui ZEHS_UI --module ZEHS_UM --devmode '" + dmFile + "' '" + script + "' -o '" +
                              job + "' > '" + root_ + "/log.txt' 2>&1";
    ASSERT_EQ(std::system(print.c_str()), 0) << print;
    std::ifstream l(root_ + "/log.txt");
    const std::string log((std::istreambuf_iterator<char>(l)), {});
    EXPECT_NE(log.find("device 11046 4 -> 1"), std::string::npos) << log;
    EXPECT_NE(log.find(c.curve), std::string::npos) << log;
    auto cached = [&](const std::vector<const char*>& suffixes) {
      std::vector<uint64_t> digests;
      for (const char* suffix : suffixes) {
        std::ifstream f(CacheFile(suffix), std::ios::binary);
        EXPECT_TRUE(f) << suffix;
        digests.push_back(CachedBlockDigest(std::vector<BYTE>((std::istreambuf_iterator<char>(f)), {})));
      }
      return digests;
    };
    const std::vector<uint64_t> handed = cached(c.handed);
    ASSERT_NE(handed[0], handed[1]) << "the two kinds of table differ";
    // A conversion is reported when its table differs from the last one's.
    std::vector<uint64_t> drawn = cached(c.drawn);
    drawn.erase(std::unique(drawn.begin(), drawn.end()), drawn.end());
    EXPECT_EQ(Reported(log, "block"), handed) << log;
    EXPECT_EQ(Reported(log, "convert"), drawn) << log;
    std::ifstream j(job, std::ios::binary);
    const strata_test::Bytes bytes((std::istreambuf_iterator<char>(j)), std::istreambuf_iterator<char>());
    const strata_test::ParsedJob parsed = strata_test::ParseJob(bytes);
    ASSERT_TRUE(parsed.error.empty()) << parsed.error;
    ASSERT_EQ(parsed.pages.size(), 2u);
    for (const strata_test::ParsedPage& page : parsed.pages) {
      EXPECT_EQ(page.planes.size(), c.planes);
      bool marked = false;
      for (size_t plane = 0; plane < page.planes.size(); ++plane) {
        std::string error;
        const strata_test::Bytes bits = strata_test::DecodePlane(page, plane, &error);
        EXPECT_FALSE(bits.empty()) << plane << ": " << error;
        marked |= std::any_of(bits.begin(), bits.end(), [](uint8_t b) { return b != 0; });
      }
      EXPECT_TRUE(marked);
    }
  }
}

// The Strata driver through the command-line hosts, on a copy of the sample
// printer in a machine root of its own: what the hosts decode and refuse,
// the faults of damaged model data and missing run-time modules reported
// where they are met, and settings saved on a machine that never ran the
// installer.

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/strata/modeldata/strata_devmode.h"
#include "xpsripfilter/strata/tests/reader/strata_stream_reader.h"

namespace {

struct Outcome {
  int status = -1;
  std::string text;  // standard output and error together
};

class StrataHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bin_ = std::getenv("ZE_BUILD_BIN") ? std::getenv("ZE_BUILD_BIN") : "";
    if (bin_.empty()) GTEST_SKIP() << "ZE_BUILD_BIN is not set";
    char tmpl[] = "/tmp/ze_zehs_host_XXXXXX";
    root_ = mkdtemp(tmpl);
    const char* src = std::getenv("ZE_SOURCE_DIR");
    source_ = src && *src ? src : ".";
    folder_ = root_ + "/printer";
    std::filesystem::copy(source_ + "/samples/printer-strata-gdi", folder_, std::filesystem::copy_options::recursive);
  }
  void TearDown() override {
    if (!root_.empty()) std::filesystem::remove_all(root_);
  }
  // A host run in the fixture's machine root.
  Outcome Run(const std::string& tool, const std::string& args) {
    const std::string log = root_ + "/run.txt";
    const std::string command = "ZE_MACHINE_ROOT='" + root_ + "/machine' '" + bin_ + "/" + tool + "' " + args + " > '" +
                                log + "' 2>&1";
    Outcome o;
    const int raw = std::system(command.c_str());
    o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream f(log);
    o.text.assign(std::istreambuf_iterator<char>(f), {});
    return o;
  }
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = root_ + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  std::vector<BYTE> Read(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<BYTE>(std::istreambuf_iterator<char>(f), {});
  }
  // A text of a file of the printer replaced (the first time it stands there).
  void Edit(const std::string& file, const std::string& from, const std::string& to) {
    const std::string path = folder_ + "/" + file;
    std::ifstream f(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(f)), {});
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  }
  std::vector<BYTE> DefaultDevmode() {
    const std::string out = root_ + "/default.dm";
    const Outcome o = Run("drvui", "defaults '" + folder_ + "' -o '" + out + "'");
    EXPECT_EQ(o.status, 0) << o.text;
    return Read(out);
  }
  static bool Has(const std::string& text, const std::string& line) {
    return text.find("\n" + line + "\n") != std::string::npos;
  }
  std::string bin_, root_, source_, folder_;
};

const char kDcScript[] = "startdoc hosts\npage\nfill 100 100 400 400 FF0000\nenddoc\n";

// `show` and the sheet's print-out decode a Strata DEVMODE by the Strata
// fields: the landscape direction at 808 and the model name at 820, with no
// field of the other family's table.
TEST_F(StrataHostTest, ShowAndTheSheetDecodeTheStrataFields) {
  std::vector<BYTE> dm = DefaultDevmode();
  ASSERT_EQ(dm.size(), kStrataDevmodeSize);
  reinterpret_cast<StrataDevmode*>(dm.data())->landDirect.set(1);
  const std::string file = root_ + "/edited.dm";
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(dm.data()), dm.size());
  const Outcome shown = Run("drvui", "show '" + file + "'");
  const Outcome sheet = Run("drvui", "sheet '" + folder_ + "' --in '" + file + "' --script '" + Write("s.txt", "accept\n") + "'");
  for (const Outcome* o : {&shown, &sheet}) {
    ASSERT_EQ(o->status, 0) << o->text;
    EXPECT_TRUE(Has(o->text, "landDirect 1")) << o->text;
    EXPECT_TRUE(Has(o->text, "modelName \"CORALTYPE S7200 STRATA\"")) << o->text;
    EXPECT_TRUE(Has(o->text, "dmSize 220")) << o->text;
    EXPECT_EQ(o->text.find("zero808"), std::string::npos) << o->text;
    EXPECT_EQ(o->text.find("\\u"), std::string::npos) << "no field runs into another: " << o->text;
  }
}

// Without a printer, `convert` takes the module of the DEVMODE's family,
// and refuses one of neither.
TEST_F(StrataHostTest, ConvertWithoutPrinterFollowsTheDevmode) {
  const std::vector<BYTE> dm = DefaultDevmode();
  ASSERT_EQ(dm.size(), kStrataDevmodeSize);
  const std::string in = root_ + "/default.dm", out = root_ + "/351.dm";
  const Outcome o = Run("drvui", "convert '" + in + "' '" + out + "' --mode 2");
  ASSERT_EQ(o.status, 0) << o.text;
  EXPECT_EQ(Read(out).size(), 188u + kStrataDriverExtra) << o.text;

  std::vector<BYTE> other(220 + 100, 0);
  other[68] = 220, other[70] = 100;  // dmSize, dmDriverExtra
  const std::string odd = root_ + "/odd.dm";
  std::ofstream(odd, std::ios::binary).write(reinterpret_cast<const char*>(other.data()), other.size());
  const Outcome refused = Run("drvui", "convert '" + odd + "' '" + root_ + "/odd-out.dm' --mode 2");
  EXPECT_EQ(refused.status, 2) << refused.text;
  EXPECT_NE(refused.text.find("neither driver family"), std::string::npos) << refused.text;
  EXPECT_FALSE(std::filesystem::exists(root_ + "/odd-out.dm"));
}

// gdijob's Strata settings reach the DEVMODE of the application's DC too;
// a DEVMODE that is not the Strata one is refused rather than edited.
TEST_F(StrataHostTest, GdijobSettingsApplyThroughTheUiRoad) {
  const std::string script = Write("dc.txt", kDcScript), dump = root_ + "/dc.dm", job = root_ + "/dc.job";
  const Outcome ran =
      Run("gdijob", "--printer '" + folder_ + "' --ui ZEHS_UI --nup 4 --dump '" + dump + "' '" + script + "' -o '" + job + "'");
  ASSERT_EQ(ran.status, 0) << ran.text;
  const std::vector<BYTE> dm = Read(dump);
  ASSERT_EQ(dm.size(), kStrataDevmodeSize);
  const auto& s = *reinterpret_cast<const StrataDevmode*>(dm.data());
  EXPECT_EQ(s.multipage.get(), 2);
  EXPECT_EQ(s.pagesPerSheet.get(), 4);

  std::vector<BYTE> pcl(4424, 0);
  pcl[68] = 220, pcl[70] = 0x6C, pcl[71] = 0x10;  // 220 + 4204 bytes
  const std::string other = root_ + "/pcl.dm";
  std::ofstream(other, std::ios::binary).write(reinterpret_cast<const char*>(pcl.data()), pcl.size());
  const Outcome refused = Run("gdijob", "--printer '" + folder_ + "' --ui ZEHS_UI --devmode '" + other + "' --nup 4 '" +
                                            script + "' -o '" + job + "2'");
  EXPECT_EQ(refused.status, 1) << refused.text;
  EXPECT_NE(refused.text.find("Strata DEVMODE only"), std::string::npos) << refused.text;
}

// An overlay file gets the check a picture gets: a BMP cut short is refused
// before its bytes reach the module.
TEST_F(StrataHostTest, OverlayRefusesABmpCutShort) {
  std::string bmp(54, '\0');
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bmp[at + i] = static_cast<char>(v >> (8 * i));
  };
  bmp[0] = 'B', bmp[1] = 'M';
  put32(2, 54 + 64 * 64 * 3), put32(10, 54), put32(14, 40), put32(18, 64), put32(22, 64);
  bmp[26] = 1, bmp[28] = 24;
  bmp += std::string(100, '\x7f');  // far fewer pixels than 64 x 64
  Write("cut.bmp", bmp);
  const std::string script = Write("overlay.txt", "startdoc cut\noverlay cut.bmp 0 0\npage\nfill 0 0 100 100 FF0000\nendpage\nenddoc\n");
  const Outcome o = Run("gdijob", "--printer '" + folder_ + "' --module ZEHS_UM '" + script + "' -o '" + root_ + "/o.job'");
  EXPECT_EQ(o.status, 1) << o.text;
  EXPECT_NE(o.text.find("the pixels run past the file"), std::string::npos) << o.text;
}

// A page's `type ID TEXT` replaces what the edit holds, as in a dialog.
TEST_F(StrataHostTest, PageTypeReplacesTheText) {
  const std::string dm = root_ + "/typed.dm";
  const Outcome two = Run("drvui", "sheet '" + folder_ + "' --script '" + Write("t1.txt", "page 1\ntype 227 7\naccept\n") +
                                       "' -o '" + dm + "'");
  ASSERT_EQ(two.status, 0) << two.text;
  EXPECT_TRUE(Has(two.text, "dmCopies 7")) << two.text;
  const Outcome one = Run("drvui", "sheet '" + folder_ + "' --in '" + dm + "' --script '" +
                                       Write("t2.txt", "page 1\ntype 227 1\naccept\n") + "'");
  ASSERT_EQ(one.status, 0) << one.text;
  EXPECT_TRUE(Has(one.text, "dmCopies 1")) << one.text;
}

// Damaged or missing model data fails every entry that needs the model,
// with a message naming the file, the line and the model.
TEST_F(StrataHostTest, BadModelDataFailsWhereItIsFound) {
  struct Case {
    const char* name;
    std::string file, from, to;  // an edit of the printer's files; empty: ZEHS.DAT removed
    std::string message;
  };
  const Case cases[] = {
      {"missing data file", "", "", "", "ZEHS.DAT: the driver's data file cannot be read (model CORALTYPE S7200 STRATA)"},
      {"garbage data file", "driver/ZEHS.DAT", "[Common]\n", "[Common]\nInitDataFile1\n",
       "ZEHS.DAT line 5: no comment, section or key (model CORALTYPE S7200 STRATA)"},
      {"unknown model", "driver/ZEHS.DAT", "[CORALTYPE S7200 STRATA]", "[CORALTYPE S7300 STRATA]",
       "ZEHS.DAT: the data file names no such model (model CORALTYPE S7200 STRATA)"},
      {"missing DEF", "driver/ZEHS.DAT", "DefaultFile=ZEHS7200.DEF", "DefaultFile=ZEHS7299.DEF",
       "ZEHS.DAT line 20: ZEHS7299.DEF cannot be read (model CORALTYPE S7200 STRATA)"},
      {"garbage DEF", "driver/ZEHS7200.DEF", "[PRINTERINFO]\n", "[PRINTERINFO]\n\x01\x02garbage\n",
       "ZEHS7200.DEF line 7: no comment, section or key (model CORALTYPE S7200 STRATA)"},
      {"garbage paper row", "driver/ZEHSPAPR.DAT", "AllPaper_port4=2430,3180,60,60,3,\"P04\"",
       "AllPaper_port4=2430,31x80,60,60,3,\"P04\"",
       "ZEHSPAPR.DAT line 23: AllPaper_port4 holds a field that is no number or quoted text (model CORALTYPE S7200 "
       "STRATA)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    const std::string script = Write("dc.txt", kDcScript);
    if (c.file.empty()) std::filesystem::remove(folder_ + "/driver/ZEHS.DAT");
    else Edit(c.file, c.from, c.to);
    const Outcome defaults = Run("drvui", "defaults '" + folder_ + "' -o '" + root_ + "/d.dm'");
    const Outcome papers = Run("drvui", "caps '" + folder_ + "' DC_PAPERS");
    const Outcome sheet = Run("drvui", "sheet '" + folder_ + "' --script '" + Write("s.txt", "accept\n") + "'");
    const Outcome dc = Run("gdijob", "--printer '" + folder_ + "' --ui ZEHS_UI '" + script + "' -o '" + root_ + "/j.job'");
    EXPECT_NE(defaults.status, 0) << defaults.text;
    EXPECT_FALSE(std::filesystem::exists(root_ + "/d.dm"));
    EXPECT_TRUE(("\n" + papers.text).find("\n2 -1\n") != std::string::npos) << "DC_PAPERS fails: " << papers.text;
    EXPECT_NE(sheet.status, 0) << sheet.text;
    EXPECT_NE(dc.status, 0) << dc.text;
    for (const Outcome* o : {&defaults, &sheet, &dc})
      EXPECT_NE(o->text.find(c.message), std::string::npos) << o->text;
  }
}

// A run-time module that cannot be loaded fails the document at its start,
// naming the module.
TEST_F(StrataHostTest, MissingRunTimeModuleFailsTheDocument) {
  Edit("data.ini", "CompressModule3=SZ:ZEHSSQMU.DLL", "CompressModule3=SZ:ZEHSNONE.DLL");
  const Outcome o = Run("gdijob", "--printer '" + folder_ + "' --module ZEHS_UM '" + folder_ + "/sample-job.txt' -o '" +
                                      root_ + "/m.job'");
  EXPECT_EQ(o.status, 1) << o.text;
  EXPECT_NE(o.text.find("the compression module \"ZEHSNONE.DLL\" cannot be loaded"), std::string::npos) << o.text;
}

// On a machine without the driver's common data folder the first use makes
// it: a saved setting is there for the next sheet. Where it cannot be made,
// the sheet says the setting was not saved.
TEST_F(StrataHostTest, SavedSettingsSurviveAMachineWithoutTheInstaller) {
  const std::string common = root_ + "/machine/drives/c/ProgramData/Zepdata/Drv/ZEHS";
  ASSERT_FALSE(std::filesystem::exists(common));
  const Outcome saved = Run("drvui", "sheet '" + folder_ + "' --script '" + Write("save.txt", "save MySet\naccept\n") + "'");
  ASSERT_EQ(saved.status, 0) << saved.text;
  EXPECT_EQ(saved.text.find("message box"), std::string::npos) << saved.text;
  const Outcome chosen = Run("drvui", "sheet '" + folder_ + "' --script '" + Write("pick.txt", "setting MySet\naccept\n") + "'");
  EXPECT_EQ(chosen.status, 0) << chosen.text;

  std::filesystem::remove_all(root_ + "/machine");
  std::filesystem::create_directories(common.substr(0, common.rfind('/')));
  std::ofstream(common) << "a file where the folder belongs";
  const Outcome refused = Run("drvui", "sheet '" + folder_ + "' --script '" + Write("save.txt", "save MySet\naccept\n") + "'");
  EXPECT_NE(refused.text.find("The driver setting could not be saved."), std::string::npos) << refused.text;
}


// Patches of flat colour, 4 across and 2 down, 1200 x 1800 page pixels each.
constexpr BYTE kPatches[8][3] = {{255, 0, 0},  {0, 160, 255}, {200, 40, 80},   {40, 90, 150},
                                 {64, 64, 64}, {128, 128, 192}, {32, 160, 64}, {230, 200, 150}};

std::string PatchBmp() {
  constexpr int w = 160, h = 120, stride = w * 3;
  std::string b(54, '\0');
  auto put = [&](size_t at, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
  };
  put(0, 'B' | 'M' << 8, 2), put(2, 54 + stride * h, 4), put(10, 54, 4), put(14, 40, 4), put(18, w, 4);
  put(22, static_cast<uint32_t>(-h), 4), put(26, 1, 2), put(28, 24, 2);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const BYTE* c = kPatches[x / 40 + 4 * (y / 60)];
      b += static_cast<char>(c[2]), b += static_cast<char>(c[1]), b += static_cast<char>(c[0]);
    }
  return b;
}

// The light the paper sends back in each channel in the middle of each
// patch of a decoded job's first page: the share of dots where neither the
// channel's complementary ink nor black prints, as the patch's value.
void ExpectPatchColours(const strata_test::Bytes& job, const char* road) {
  SCOPED_TRACE(road);
  const strata_test::ParsedJob parsed = strata_test::ParseJob(job);
  ASSERT_TRUE(parsed.error.empty()) << parsed.error;
  ASSERT_FALSE(parsed.pages.empty());
  const strata_test::ParsedPage& page = parsed.pages[0];
  ASSERT_EQ(page.planes.size(), 4u);
  std::vector<strata_test::Bytes> planes(4);
  for (size_t i = 0; i < 4; ++i) {
    std::string error;
    planes.at(page.planes[i].PlaneIndex() & 3) = strata_test::DecodePlane(page, i, &error);
    ASSERT_TRUE(error.empty()) << error;
  }
  const strata_test::PlaneHeaderFields& h = page.planes[0];
  ASSERT_GE(h.plane_width, 4700u);
  const size_t rowBytes = (h.plane_width + 7) / 8, lines = h.plane_height > 9000 ? 2 : 1;  // 600 x 1200 doubles lines
  for (const strata_test::Bytes& p : planes) ASSERT_GE(p.size(), rowBytes * 3600 * lines);
  auto dot = [&](int plane, size_t x, size_t y) { return (planes[plane][y * rowBytes + x / 8] >> (7 - x % 8)) & 1; };
  for (int i = 0; i < 8; ++i) {
    const size_t left = (i % 4) * 1200 + 300, top = (i / 4) * 1800 + 450;
    long light[3] = {}, count = 0;
    for (size_t y = top * lines; y < (top + 900) * lines; ++y)
      for (size_t x = left; x < left + 600; ++x, ++count)
        for (int c = 0; c < 3; ++c) light[c] += !(dot(c, x, y) | dot(3, x, y));
    for (int c = 0; c < 3; ++c)
      EXPECT_NEAR(static_cast<double>(light[c]) / count, kPatches[i][c] / 255.0, 0.03)
          << "patch " << i << " channel " << c;
  }
}

// A picture prints the colours it holds, through the GDI driver as through
// the XPS filter's Strata road. The planes are screened independently, so
// black and a colour ink overlap by chance; a conversion that only takes the
// black off the colour inks prints dark colours lighter and greyer than
// asked.
TEST_F(StrataHostTest, PicturesPrintTheColoursTheyHold) {
  Write("patches.bmp", PatchBmp());
  const std::string script = Write("picture.txt", "startdoc patches\npage\npicture patches.bmp 0 0 4800 3600\nenddoc\n");
  const std::string job = root_ + "/picture.job";
  const Outcome o = Run("gdijob", "--printer '" + folder_ + "' --ui ZEHS_UI --colour --quality 600 '" + script + "' -o '" + job + "'");
  ASSERT_EQ(o.status, 0) << o.text;
  ExpectPatchColours(Read(job), "GDI driver");

  // The same picture as an XPS page (768 x 576 of 1/96 inch: 4800 x 3600
  // pixels at 600 dpi), packed by Python's zipfile.
  if (std::system("/usr/bin/python3 -c 'import zipfile' >/dev/null 2>&1") != 0) GTEST_SKIP() << "no python3";
  const std::string bmp = root_ + "/patches.bmp", xps = root_ + "/patches.xps", pack = Write("pack.py", R"(
import struct, sys, zipfile, zlib
b = open(sys.argv[1], 'rb').read()
w, h = 160, 120
rows = b''.join(b'\0' + bytes(c for x in range(w) for c in reversed(b[54 + 3 * (y * w + x):57 + 3 * (y * w + x)]))
                for y in range(h))
def chunk(t, d): return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0)) + \
      chunk(b'IDAT', zlib.compress(rows)) + chunk(b'IEND', b'')
ns = 'http://schemas.microsoft.com/xps/2005/06'
rel = 'http://schemas.openxmlformats.org/package/2006/relationships'
with zipfile.ZipFile(sys.argv[2], 'w') as z:
    z.writestr('[Content_Types].xml', '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
               '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
               '<Default Extension="fdseq" ContentType="application/vnd.ms-package.xps-fixeddocumentsequence+xml"/>'
               '<Default Extension="fdoc" ContentType="application/vnd.ms-package.xps-fixeddocument+xml"/>'
               '<Default Extension="fpage" ContentType="application/vnd.ms-package.xps-fixedpage+xml"/>'
               '<Default Extension="png" ContentType="image/png"/></Types>')
    z.writestr('_rels/.rels', f'<Relationships xmlns="{rel}"><Relationship Id="R0" '
               'Type="http://schemas.microsoft.com/xps/2005/06/fixedrepresentation" Target="/FixedDocSeq.fdseq"/>'
               '</Relationships>')
    z.writestr('FixedDocSeq.fdseq', f'<FixedDocumentSequence xmlns="{ns}"><DocumentReference Source="/Doc/FixedDoc.fdoc"/>'
               '</FixedDocumentSequence>')
    z.writestr('Doc/FixedDoc.fdoc', f'<FixedDocument xmlns="{ns}"><PageContent Source="1.fpage"/></FixedDocument>')
    z.writestr('Doc/1.fpage', f'<FixedPage xmlns="{ns}" Width="816" Height="1056" xml:lang="en-US">'
               '<Path Data="M 0,0 L 768,0 L 768,576 L 0,576 Z"><Path.Fill><ImageBrush ImageSource="/patches.png" '
               'Viewbox="0,0,160,120" ViewboxUnits="Absolute" Viewport="0,0,768,576" ViewportUnits="Absolute"/>'
               '</Path.Fill></Path></FixedPage>')
    z.writestr('Doc/_rels/1.fpage.rels', f'<Relationships xmlns="{rel}"><Relationship Id="I0" '
               'Type="http://schemas.microsoft.com/xps/2005/06/required-resource" Target="/patches.png"/></Relationships>')
    z.writestr('patches.png', png)
)");
  ASSERT_EQ(std::system(("/usr/bin/python3 '" + pack + "' '" + bmp + "' '" + xps + "'").c_str()), 0);
  const Outcome x = Run("xpsrip", "--filter strata '" + xps + "' -o '" + root_ + "/picture.str'");
  ASSERT_EQ(x.status, 0) << x.text;
  ExpectPatchColours(Read(root_ + "/picture.str"), "XPS filter");
}

}  // namespace

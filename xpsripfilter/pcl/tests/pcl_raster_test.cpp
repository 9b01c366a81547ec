/*
 * Checks the PCL page writers against exact bytes and against decoded planes. A Job supplies
 * default settings that each test alters, small helpers run one writer into a fake stream, and ESC
 * is shown as "~" where the text is compared. For whole pages, RunPage renders through a
 * Threshold128 halftone, ParseStream cuts the result into commands, and DecodePlane turns each
 * plane transfer back into rows whose bits can be traced to input pixels. The last test compares
 * output across thread counts, set through an environment variable that ThreadCap restores.
 */
#include "xpsripfilter/pcl/pcl_raster.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/trace/trace.h"
#include "xpsripfilter/records/filter_trace.h"
#include "xpsripfilter/devicecolour/halftone.h"
#include "xpsripfilter/records/tests/fake_write_stream.h"
#include "xpsripfilter/pcl/tests/method131_decoder.h"

namespace zepxps {
namespace {

using Bytes = std::vector<BYTE>;
using testing::FakeWriteStream;
using testing_decoder::Method131Decoder;

std::string Esc(const std::string& s) { return "\x1b" + s; }

// Renders what the writers produce with ESC shown as "~".
std::string Show(std::string s)
{
  for (char& c : s)
    if (c == 0x1b) c = '~';
  return s;
}

// Settings for a one-bit colour page at 600 x 600. The pcl member points at the job and page
// members of this same object, so a copied Job would still refer to the original; the tests pass
// it by reference.
struct Job {
  JobSettings job;
  PageSettings page;
  PclPageJob pcl;
  PageRenderParams params;

  Job()
  {
    page.flags = kPageFlagJobStart;
    page.paper_code = 9;
    page.pjl_source = 1;
    page.pcl_media_name = "Plain";
    page.bits_per_pixel = 1;
    params.x_resolution = 600;
    params.y_resolution = 600;
    pcl.job = &job;
    pcl.page = &page;
    pcl.colorPage = true;
    pcl.jbigActive = true;
  }
};

std::string PageSetup(const Job& j)
{
  FakeWriteStream stream;
  COutputBuffer out(&stream);
  WritePclPageSetup(out, j.pcl, j.params);
  // The bytes are read while the buffer object is still alive, so they have to be pushed to the
  // stream first.
  out.Flush();
  return stream.bytes;
}

TEST(PclPageSetupTest, CommandsInOrder)
{
  Job j;
  j.job.copies = 2;
  j.job.duplex = 1;
  j.page.pjl_source = 4;
  j.job.manual_feed_mpt = 1;
  // Two copies give &l2X, and duplex 1 gives the closing &l1S. Source 4 with manual feed set gives
  // &l2H; the source table further down expects &l4H for the same source without it.
  EXPECT_EQ(Show(PageSetup(j)),
            "~E~*r0F~&u600D~*t600R~&l2X~&l0O~&l2H~&n6WdPlain~&l26A~/l1O~&l6D~&l1E~&l102F~&l1S");
}

// Each case starts from a fresh Job and compares the whole string, so a missing, extra or
// reordered command fails. The first case changes several settings at once and pins their combined
// result: no copies command appears, and duplex 2 ends in &l0S, while the second case with the
// same duplex value ends in &l2S.
TEST(PclPageSetupTest, Variants)
{
  const struct {
    const char* name;
    void (*change)(Job&);
    const char* expected;
  } cases[] = {
      {"grey page, collated, poster, unknown source and paper",
       [](Job& j) {
         j.pcl.colorPage = false;
         j.job.collate = 1;
         j.job.layout_type = kLayoutPoster;
         j.job.duplex = 2;
         j.page.pjl_source = 999;
         j.page.paper_code = 12345;
         j.page.pcl_media_name = "";
       },
       "~E~&b1M~*r0F~&u600D~*t600R~&l0O~&l7H~&n1Wd~&l101A~/l0O~&l6D~&l1E~&l102F~&l0S"},
      {"600 x 1200, long-edge feed, short-edge duplex, front tray without manual feed",
       [](Job& j) {
         j.params.y_resolution = 1200;
         j.job.long_edge_feed_mpt = 1;
         j.job.duplex = 2;
         j.page.pjl_source = 4;
         j.page.paper_code = 13;  // PCL size 100, text basis 59, feeds 1 and 2
       },
       "~E~*r0F~&u1200D~*t1200R~&l1X~&l0O~&l4H~&n6WdPlain~&l100A~/l2O~&l6D~&l1E~&l88F~&l2S"},
      {"no page flags: nothing", [](Job& j) { j.page.flags = 0; }, ""},
  };
  for (const auto& c : cases) {
    Job j;
    c.change(j);
    EXPECT_EQ(Show(PageSetup(j)), c.expected) << c.name;
  }

  const struct {
    WORD source;
    int n;
  } sources[] = {{1, 1}, {4, 4}, {257, 4}, {258, 6}, {259, 5}, {260, 20}, {261, 21}, {262, 22}, {7, 7}};
  for (const auto& s : sources) {
    Job j;
    j.page.pjl_source = s.source;
    // Searching for the command from ESC to the final H keeps one number from matching inside
    // another, such as 2 inside 22.
    EXPECT_NE(PageSetup(j).find(Esc("&l" + std::to_string(s.n) + "H")), std::string::npos) << s.source;
  }
}

TEST(PclPageSetupTest, PaperTable)
{
  EXPECT_EQ(LookupPclPaper(9).pclSize, 26);
  EXPECT_EQ(LookupPclPaper(1).longEdgeFeed, 2);
  EXPECT_EQ(LookupPclPaper(266).textBasis, 105);
  EXPECT_EQ(LookupPclPaper(280).pclSize, 17);
  EXPECT_EQ(LookupPclPaper(256).pclSize, 101);
  // Comparing addresses shows that an unlisted code yields the very entry of code 256, not just
  // equal values.
  EXPECT_EQ(&LookupPclPaper(9999), &LookupPclPaper(256));
}

std::string RasterStart(const Job& j, DWORD duplexSide, LONG width)
{
  FakeWriteStream stream;
  COutputBuffer out(&stream);
  WritePclRasterStart(out, j.pcl, j.params, duplexSide, width);
  out.Flush();
  return Show(stream.bytes);
}

// Each step changes one setting and keeps the earlier ones. A 1200 vertical resolution turns
// *t600R into /t1200R, duplex side 1 inserts &a0G, and two bits per pixel move the compression
// from 131 to 195. Switching jbigActive off at two bits then gives 192.
TEST(PclRasterStartTest, ResolutionDuplexAndCompression)
{
  Job j;
  EXPECT_EQ(RasterStart(j, 0, 4800), "~&u600D~*t600R~*b131M~*r4800S~*r128T~*r32768A");
  j.params.y_resolution = 1200;
  EXPECT_EQ(RasterStart(j, 1, 4800), "~&u600D~/t1200R~&a0G~*b131M~*r4800S~*r128T~*r32768A");
  j.page.bits_per_pixel = 2;
  EXPECT_EQ(RasterStart(j, 0, 4768), "~&u600D~/t1200R~*b195M~*r4768S~*r128T~*r32768A");
  j.pcl.jbigActive = false;
  EXPECT_EQ(RasterStart(j, 0, 4768), "~&u600D~/t1200R~*b192M~*r4768S~*r128T~*r32768A");
}

TEST(PclRasterStartTest, BandBlockIsBigEndian)
{
  BYTE block[20];
  EXPECT_EQ(BuildBandBlock(block, 2u << 24, 0x1234), 20u);
  // The first word counts the header as well as the data: 0x1234 + 20 = 0x1248. The value passed
  // as 2 << 24 appears as the bytes 2, 0, 0, 0, and the data size closes the block.
  const Bytes expected = {0, 0, 0x12, 0x48, 0, 0, 0, 1, 0, 0, 0, 4, 2, 0, 0, 0, 0, 0, 0x12, 0x34};
  EXPECT_EQ(Bytes(block, block + 20), expected);
  EXPECT_EQ(SwapBytes32(0x11223344u), 0x44332211u);
}

// One command of the stream: its text up to the terminator and, for plane
// transfers, the data that follows.
struct PclCommand {
  std::string text;
  Bytes data;
};

// Splits a stream into commands. Payload bytes are skipped by their declared count, so an ESC
// value inside plane data is not taken for a new command. A byte other than ESC where a command
// should start fails the test and ends the parse, returning what was read so far.
std::vector<PclCommand> ParseStream(const std::string& s)
{
  std::vector<PclCommand> commands;
  size_t i = 0;
  while (i < s.size()) {
    EXPECT_EQ(s[i], 0x1b) << "at " << i;
    if (s[i] != 0x1b) break;
    // The search for the closing capital starts after the two prefix characters, except that a
    // capital E right after ESC is a command by itself.
    size_t j = i + 1;
    while (j < s.size() && !(s[j] >= 'A' && s[j] <= 'Z' && j > i + 2) && !(j == i + 1 && s[j] == 'E')) ++j;
    PclCommand c{s.substr(i + 1, j - i), {}};
    i = j + 1;
    if (c.text.rfind("*b", 0) == 0 && (c.text.back() == 'V' || c.text.back() == 'W')) {
      // The count sits between the two-character prefix and the final letter: "*b256V" has six
      // characters, so three are taken from position 2, giving 256.
      const size_t n = std::stoul(c.text.substr(2, c.text.size() - 3));
      c.data.assign(s.begin() + i, s.begin() + i + n);
      i += n;
    }
    commands.push_back(c);
  }
  return commands;
}

// A set whose planes print a pixel from 128 on (8 x 8 matrices).
struct Threshold128 {
  Bytes cells = Bytes(64, 128);
  HalftoneSet source{};
  HalftoneSet* color = nullptr;
  HalftoneSet* mono = nullptr;
  Threshold128(int bits)
  {
    Bytes curves(1024);
    // Four identity ramps of 256 entries, because the cast wraps: entry 300 holds 44.
    for (int i = 0; i < 1024; ++i) curves[i] = static_cast<BYTE>(i);
    if (bits == 1) {
      for (auto& p : source.planes) p = HalftonePlane{0, 0, 0, nullptr, 8, 8, 0, cells.data(), 0, 0, 8, 0};
    } else {
      // Level 3 for a pixel from 128 on, else 0, whatever the cell.
      packed.assign(256, 0);
      for (int v = 128; v < 256; ++v) packed[v] = 0xFF;
      zeroCells.assign(64, 0);
      for (auto& p : source.planes) p = HalftonePlane{2, 4, 256, packed.data(), 8, 8, 0, zeroCells.data(), 0, 0, 8, 0};
    }
    color = HT_CreateHalftoneFromSource(kHalftoneColor, bits, source, curves.data());
    mono = HT_CreateHalftoneFromSource(kHalftoneMono, bits, source, nullptr);
  }
  ~Threshold128()
  {
    HT_FreeHalftone(color);
    HT_FreeHalftone(mono);
  }
  Bytes packed, zeroCells;
};

struct PageRun {
  std::string bytes;
  std::vector<PclCommand> commands;
};

// Renders one page and returns its bytes. There is no Flush here, so the tests depend on
// WritePageRaster having delivered everything by the time it returns. Commands are parsed only for
// coded pages, since a raw band block does not begin with ESC and would stop the parser.
PageRun RunPage(Job& j, const Threshold128& sets, LONG width, LONG height, int bpp, const Bytes& data)
{
  j.pcl.colorHalftone = sets.color;
  j.pcl.monoHalftone = sets.mono;
  RenderedPage page;
  page.data = const_cast<BYTE*>(data.data());
  page.printable_width = width;
  page.printable_height = height;
  page.bytes_per_pixel = bpp;
  FakeWriteStream stream;
  COutputBuffer out(&stream);
  WritePageRaster(out, j.pcl, page, j.params);
  PageRun run{stream.bytes, {}};
  if (j.pcl.jbigActive) run.commands = ParseStream(stream.bytes);
  return run;
}

// Decodes one plane transfer into `rows` rows.
std::vector<Bytes> DecodePlane(const Bytes& code, size_t rowBytes, bool phased, size_t rows = 128)
{
  Method131Decoder decoder(rowBytes, phased);
  std::vector<Bytes> out;
  size_t pos = 0;
  for (size_t r = 0; r < rows; ++r) {
    Bytes row;
    EXPECT_TRUE(decoder.DecodeRow(code, &pos, &row)) << "row " << r;
    out.push_back(row);
  }
  EXPECT_EQ(pos, code.size());
  return out;
}

TEST(PclPageRasterTest, WhitePageWritesAShortTransferPerPlaneAndBand)
{
  Job j;
  Threshold128 sets(1);
  const LONG width = 20, height = 130;
  const Bytes data(static_cast<size_t>(width) * height * 4, 0);
  const PageRun run = RunPage(j, sets, width, height, 4, data);
  // W = 24 pixels, declared and coded as 64: each white row is "07 00".
  std::string expected = Esc("&u600D") + Esc("*t600R") + Esc("*b131M") + Esc("*r64S") + Esc("*r128T") + Esc("*r32768A");
  std::string whitePlane;
  // The explicit length of 2 is needed because the second byte is zero and would end a plain C
  // string. A plane comes to 128 x 2 = 256 bytes, the count in the transfer command.
  for (int r = 0; r < 128; ++r) whitePlane += std::string("\x07\x00", 2);
  // 130 rows make two bands, and the second is coded at its full 128 rows although two belong to
  // the page. Planes 0 to 2 end in V and the last one in W.
  for (int band = 0; band < 2; ++band)
    for (int p = 0; p < 4; ++p) expected += Esc("*b256") + (p == 3 ? "W" : "V") + whitePlane;
  expected += Esc("*rC");
  EXPECT_EQ(run.bytes, expected);
}

TEST(PclPageRasterTest, ColourOneBitPlanesCarryTheDitheredRows)
{
  Job j;
  Threshold128 sets(1);
  const LONG width = 12, height = 130;  // two bands; the second has 2 rows
  Bytes data(static_cast<size_t>(width) * height * 4, 0);
  auto px = [&](LONG x, LONG y) { return data.data() + (static_cast<size_t>(y) * width + x) * 4; };
  px(0, 0)[0] = 200;     // cyan at (0, 0)
  px(11, 1)[1] = 255;    // magenta at the last column of row 1
  px(3, 129)[3] = 128;   // black in the last row, in the second band
  px(5, 129)[2] = 127;   // yellow below the threshold
  const PageRun run = RunPage(j, sets, width, height, 4, data);
  // Six setup commands, two bands of four planes, and the closing *rC.
  ASSERT_EQ(run.commands.size(), 6u + 8u + 1u);
  EXPECT_EQ(run.commands.back().text, "*rC");

  std::vector<std::vector<Bytes>> planes;
  for (size_t i = 6; i < 14; ++i) {
    EXPECT_EQ(run.commands[i].text.back(), (i - 6) % 4 == 3 ? 'W' : 'V');
    planes.push_back(DecodePlane(run.commands[i].data, 8, false));
  }
  // Transfers run band by band, four planes each. Page row 129 is row 1 of band 1, and x = 11 is
  // byte 1, shift 4, as the leftmost pixel is the top bit.
  auto bit = [&](int band, int plane, int row, int x) { return (planes[band * 4 + plane][row][x / 8] >> (7 - x % 8)) & 1; };
  EXPECT_EQ(bit(0, 0, 0, 0), 1);
  EXPECT_EQ(bit(0, 1, 1, 11), 1);
  EXPECT_EQ(bit(1, 3, 1, 3), 1);
  EXPECT_EQ(bit(1, 2, 1, 5), 0);
  // Counting the ones across all planes shows that nothing else was printed: three of the four
  // pixels set above reach 128, and the yellow 127 does not.
  int ones = 0;
  for (const auto& plane : planes)
    for (const Bytes& row : plane)
      for (BYTE b : row) ones += __builtin_popcount(b);
  EXPECT_EQ(ones, 3);
}

// The 4761 pixels are first rounded up to 4768. At one bit the declared width grows to a multiple
// of 64, 4800 pixels or 600 bytes. At two bits it stays 4768, which is 1192 bytes.
TEST(PclPageRasterTest, WidthsOfAOneAndATwoBitPage)
{
  Job j;
  Threshold128 sets1(1);
  const LONG width = 4761, height = 2;
  Bytes data(static_cast<size_t>(width) * height, 0);
  data[4760] = 255;  // the last pixel of row 0
  const PageRun one = RunPage(j, sets1, width, height, 1, data);
  ASSERT_EQ(one.commands.size(), 8u);
  EXPECT_EQ(one.commands[3].text, "*r4800S");
  EXPECT_EQ(one.commands[6].text.back(), 'W');  // mono: plane 3 only
  const auto rows = DecodePlane(one.commands[6].data, 600, false);
  EXPECT_EQ(rows[0][595], 0x80);  // pixel 4760 = byte 595, top bit
  EXPECT_EQ(rows[0][599], 0);

  j.page.bits_per_pixel = 2;
  Threshold128 sets2(2);
  std::vector<std::string> lines;
  // The sink writes to a local vector by reference, so it has to be removed before that vector
  // goes out of scope.
  ze::trace::SetSink([&](const std::string& l) { lines.push_back(l); });
  ::testing::internal::CaptureStdout();
  const PageRun two = RunPage(j, sets2, width, height, 1, data);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  ze::trace::SetSink(nullptr);
  EXPECT_EQ(lines, std::vector<std::string>{"1192byte(4768pixel)"});
  ASSERT_EQ(two.commands.size(), 8u);
  EXPECT_EQ(two.commands[2].text, "*b195M");
  EXPECT_EQ(two.commands[3].text, "*r4768S");
  const auto rows2 = DecodePlane(two.commands[6].data, 1192, true);
  EXPECT_EQ(rows2[0][1190], 0xC0);  // pixel 4760 = byte 1190, top field level 3
  EXPECT_EQ(rows2[1], Bytes(1192, 0));
}

TEST(PclPageRasterTest, ColourTwoBitBandsRoundTrip)
{
  Job j;
  j.page.bits_per_pixel = 2;
  Threshold128 sets(2);
  const LONG width = 40, height = 128;
  Bytes data(static_cast<size_t>(width) * height * 4);
  // i / 160 is the row number, 40 pixels of 4 bytes. Without that term a row would differ from the
  // previous one by 160 * 37 mod 256 = 32, and the pattern would repeat every 8 rows.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<BYTE>((i * 37 + i / 160 * 11) & 0xFF);
  ::testing::internal::CaptureStdout();
  const PageRun run = RunPage(j, sets, width, height, 4, data);
  ::testing::internal::GetCapturedStdout();
  ASSERT_EQ(run.commands.size(), 6u + 4u + 1u);
  for (int p = 0; p < 4; ++p) {
    const auto rows = DecodePlane(run.commands[6 + p].data, 10, true);
    for (LONG y = 0; y < height; ++y)
      for (LONG x = 0; x < width; ++x) {
        // Four pixels share a byte, the leftmost in the top two bits: x = 5 is byte 1, shifted by
        // 4.
        const int level = (rows[y][x / 4] >> (6 - 2 * (x % 4))) & 3;
        ASSERT_EQ(level, data[(static_cast<size_t>(y) * width + x) * 4 + p] >= 128 ? 3 : 0)
            << "plane " << p << " at " << x << "," << y;
      }
  }
}

TEST(PclPageRasterTest, WithoutADocumentSequenceBandsGoOutAsRawBlocks)
{
  Job j;
  j.pcl.jbigActive = false;
  Threshold128 sets(1);
  const LONG width = 16, height = 3;
  Bytes data(static_cast<size_t>(width) * height, 0);
  data[0] = 255;
  const PageRun run = RunPage(j, sets, width, height, 1, data);
  const std::string start = Esc("&u600D") + Esc("*t600R") + Esc("*b131M") + Esc("*r64S") + Esc("*r128T") + Esc("*r32768A");
  ASSERT_EQ(run.bytes.substr(0, start.size()), start);
  const std::string rest = run.bytes.substr(start.size());
  // The raw block uses the width of 16 pixels, not the 64 declared in *r64S, and holds all 128
  // rows although the page has 3. That makes 256 bytes, followed by the four of ESC*rC.
  const DWORD n = 128 * 16 / 8;
  ASSERT_EQ(rest.size(), 20 + n + 4);
  BYTE header[20];
  BuildBandBlock(header, 3u << 24, n);
  EXPECT_EQ(rest.substr(0, 20), std::string(reinterpret_cast<char*>(header), 20));
  EXPECT_EQ(static_cast<BYTE>(rest[20]), 0x80);
  EXPECT_EQ(rest.substr(21, n - 1), std::string(n - 1, '\0'));
  EXPECT_EQ(Show(rest.substr(20 + n)), "~*rC");
}

// The callback carries no context argument, so the numbers are gathered here; the test clears the
// list before it installs the sink.
std::vector<int> g_traces;
void CollectTrace(TraceSource source, int number, DWORD)
{
  if (source == TraceSource::kBandWriter) g_traces.push_back(number);
}

TEST(PclPageRasterTest, RefusedRowsAreTracedAndStayBlank)
{
  Job j;
  Threshold128 sets(1);
  const LONG width = 8, height = 2;
  Bytes data(static_cast<size_t>(width) * height, 255);
  j.pcl.colorHalftone = nullptr;
  g_traces.clear();
  SetFilterTraceSink(CollectTrace);
  RenderedPage page{data.data(), width, height, 1, 600, 600, width, height};
  FakeWriteStream stream;
  COutputBuffer out(&stream);
  PclPageJob pcl = j.pcl;  // no mono set
  WritePageRaster(out, pcl, page, j.params);
  SetFilterTraceSink(nullptr);
  // One trace for each of the two page rows; the 126 padding rows of the band add none.
  EXPECT_EQ(g_traces, (std::vector<int>{17, 17}));
  const auto commands = ParseStream(stream.bytes);
  ASSERT_EQ(commands.size(), 8u);
  EXPECT_EQ(DecodePlane(commands[6].data, 8, false)[0], Bytes(8, 0));
}

TEST(PclPageRasterTest, PagesNarrowerThanEightPixelsAreWidenedWithWhite)
{
  Job j;
  Threshold128 sets(1);
  const LONG width = 3, height = 1;
  Bytes data = {255, 0, 255};
  const PageRun run = RunPage(j, sets, width, height, 1, data);
  ASSERT_EQ(run.commands.size(), 8u);
  // The pixels 255, 0, 255 become the bits 101, and the five added columns stay 0, giving 0xA0.
  EXPECT_EQ(DecodePlane(run.commands[6].data, 8, false)[0][0], 0xA0);
}

// The page output's thread cap for a scope.
class ThreadCap {
 public:
  explicit ThreadCap(const char* value)
  {
    // The old value is copied before setenv, which may invalidate the pointer from getenv. had_
    // keeps a variable that was unset apart from one that was empty, so the destructor can restore
    // either state.
    if (const char* old = std::getenv("ZE_THREADS")) old_ = old, had_ = true;
    setenv("ZE_THREADS", value, 1);
  }
  ~ThreadCap() { had_ ? setenv("ZE_THREADS", old_.c_str(), 1) : unsetenv("ZE_THREADS"); }

 private:
  std::string old_;
  bool had_ = false;
};

// Bands halftoned and coded on several threads give the bytes of one thread:
// pages of many bands, blank and narrow rows among them, at both depths,
// coded and raw.
TEST(PclPageRasterTest, OutputThreadsWriteTheBytesOfOneThread)
{
  // Nine full bands and one of 37 rows.
  const LONG width = 301, height = 128 * 9 + 37;
  Bytes colour(static_cast<size_t>(width) * height * 4);
  // A fixed seed gives the same page on each run. The top byte of the generator is used because
  // its low bits repeat after short periods.
  uint32_t seed = 5;
  for (size_t i = 0; i < colour.size(); ++i) {
    seed = seed * 1664525u + 1013904223u;
    const size_t row = i / (static_cast<size_t>(width) * 4);
    // Rows 3, 44, 85 and so on are blank. Rows 1, 8, 15 and so on keep their first 41 bytes, about
    // ten pixels, and are white after that.
    colour[i] = row % 41 == 3 || (row % 7 == 1 && i % (width * 4) > 40) ? 0 : static_cast<BYTE>(seed >> 24);
  }
  // The first quarter of the colour bytes is read as a grey page of the same size. One colour row
  // spans four grey rows, so blank colour row 3 becomes grey rows 12 to 15.
  const Bytes grey(colour.begin(), colour.begin() + static_cast<long>(colour.size() / 4));
  const struct {
    const char* name;
    int bits;
    bool coded;
    int bpp;
  } cases[] = {{"colour 1 bit", 1, true, 4}, {"colour 2 bits", 2, true, 4}, {"grey 1 bit", 1, true, 1},
               {"raw colour", 1, false, 4}, {"raw grey 2 bits", 2, false, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Job j;
    j.page.bits_per_pixel = c.bits;
    j.pcl.jbigActive = c.coded;
    Threshold128 sets(c.bits);
    const Bytes& data = c.bpp == 4 ? colour : grey;
    std::string one;
    ::testing::internal::CaptureStdout();
    {
      ThreadCap cap("1");
      one = RunPage(j, sets, width, height, c.bpp, data).bytes;
    }
    for (const char* threads : {"3", "16"}) {
      ThreadCap cap(threads);
      // Comparing inside EXPECT_TRUE keeps a mismatch from printing both page streams.
      EXPECT_TRUE(RunPage(j, sets, width, height, c.bpp, data).bytes == one) << threads << " threads";
    }
    ::testing::internal::GetCapturedStdout();
    // Guards against a pass in which each run is equal because nothing was written.
    EXPECT_GT(one.size(), 1000u);
  }
}

}  // namespace
}  // namespace zepxps

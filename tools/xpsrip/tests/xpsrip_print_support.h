// What the xpsrip print tests share: packages of one page, the run of the
// built xpsrip, the decode of its PCL raster into ink planes, mutool's PPM
// drawings, and the printer's colour conversion that turns mutool's RGB into
// the inks the printer was asked for.
#pragma once

#include <sys/wait.h>

#include <array>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <string>
#include <unordered_map>
#include <vector>

#include <gtest/gtest.h>

#include "colour/cmm/cms_module_state.h"
#include "platform/tests/pipeline_fixture.h"
#include "xpsripfilter/devicecolour/colour_conversion_context.h"
#include "xpsripfilter/devicecolour/colour_layer_conversion.h"
#include "xpsripfilter/pcl/tests/method131_decoder.h"

namespace xpsrip_print {

namespace xt = ze::xps::test;
using zepxps::testing_decoder::Method131Decoder;

inline std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The ink planes of one page, one bit a pixel, most significant bit left.
struct InkPlanes {
  long width = 0, height = 0, row_bytes = 0;
  std::vector<std::vector<BYTE>> planes;  // C, M, Y, K; K alone on a grey page
  bool Dot(int plane, long x, long y) const {
    return (planes[plane][size_t(y) * row_bytes + size_t(x >> 3)] >> (7 - (x & 7))) & 1;
  }
};

// The raster of the first page of a PCL job: 1-bit method-131 plane
// transfers, V for C, M, Y and W for K (W alone on a grey page), a band of
// 128 rows each, each band's code starting from a fresh decoder.
inline bool DecodePcl(const std::string& job, InkPlanes* out, std::string* error) {
  if (job.find("\x1b*b131M") == std::string::npos) return *error = "no 1-bit method-131 raster", false;
  std::smatch m;
  const std::regex width("\x1b\\*r([0-9]+)S");
  if (!std::regex_search(job, m, width)) return *error = "no raster width", false;
  out->width = std::stol(m[1]);
  out->row_bytes = out->width / 8;
  size_t at = size_t(m.position(0) + m.length(0));
  const size_t end = job.find("\x1b*rC", at);
  if (end == std::string::npos) return *error = "no end of raster", false;
  out->planes.assign(4, {});
  const std::string transfer = "\x1b*b";
  int plane = 0;
  while ((at = job.find(transfer, at)) < end) {
    size_t p = at + transfer.size();
    size_t count = 0;
    while (p < end && job[p] >= '0' && job[p] <= '9') count = count * 10 + size_t(job[p++] - '0');
    if (p >= end || (job[p] != 'V' && job[p] != 'W')) return *error = "unexpected command", false;
    const bool last = job[p] == 'W';
    ++p;
    if (p + count > end) return *error = "transfer beyond the raster", false;
    const std::vector<BYTE> code(job.begin() + long(p), job.begin() + long(p + count));
    Method131Decoder decoder(size_t(out->row_bytes), false);
    size_t pos = 0;
    std::vector<BYTE> row;
    for (int r = 0; r < 128; ++r) {
      if (!decoder.DecodeRow(code, &pos, &row)) return *error = "bad method-131 code", false;
      out->planes[size_t(plane)].insert(out->planes[size_t(plane)].end(), row.begin(), row.end());
    }
    at = p + count;
    plane = last ? 0 : plane + 1;
    if (plane > 3) return *error = "more than four planes", false;
  }
  // A grey page sends its K plane alone (it lands in the first place).
  if (out->planes[1].empty() && out->planes[2].empty() && out->planes[3].empty()) out->planes.resize(1);
  out->height = long(out->planes[0].size()) / out->row_bytes;
  for (const auto& pl : out->planes)
    if (long(pl.size()) != out->height * out->row_bytes) return *error = "planes of different heights", false;
  return true;
}

// A binary PPM (P6, maxval 255) as mutool writes it.
struct Rgb {
  long width = 0, height = 0;
  std::string pixels;
  const unsigned char* At(long x, long y) const {
    return reinterpret_cast<const unsigned char*>(pixels.data()) + (size_t(y) * size_t(width) + size_t(x)) * 3;
  }
};

inline bool ReadPpm(const std::string& bytes, Rgb* out) {
  size_t p = 0;
  std::string fields[4];
  for (std::string& f : fields) {
    while (p < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[p]))) ++p;
    while (p < bytes.size() && !std::isspace(static_cast<unsigned char>(bytes[p]))) f += bytes[p++];
  }
  if (fields[0] != "P6" || fields[3] != "255" || p >= bytes.size()) return false;
  out->width = std::stol(fields[1]);
  out->height = std::stol(fields[2]);
  out->pixels = bytes.substr(p + 1);
  return out->pixels.size() == size_t(out->width) * size_t(out->height) * 3;
}

// The print tests' job ticket asks for colour matching: every colour of the
// page then goes through the printer's colour model.
inline std::string ColourMatchingTicket() {
  std::string t = Read("samples/sample/Metadata/Job_PT.xml");
  const size_t end = t.rfind("</psf:PrintTicket>");
  if (end == std::string::npos) return t;
  return t.insert(end, "  <psf:Feature name=\"ns0000:JobColorMatching\"><psf:Option name=\"ns0000:sRGB\"/></psf:Feature>\n");
}

// The printer's conversion of R, G, B to C, M, Y, K as the filter made it
// for the page: the maker transform read back from the cache file the filter
// wrote, applied by the filter's colour layer.
class PrinterColours {
 public:
  PrinterColours() = default;
  PrinterColours(const PrinterColours&) = delete;
  PrinterColours& operator=(const PrinterColours&) = delete;
  ~PrinterColours() {
    if (transform_) CMS_FreeTransformBlock(transform_);
  }

  // `root` is the machine root the filter ran in.
  bool Load(const std::string& root, std::string* error) {
    const std::string path = root + "/drives/c/Users/User/AppData/Roaming/ZepData/ZEX_CMS0.BIN";
    const std::string file = Read(path);
    if (file.size() < 312) return *error = "no colour cache file " + path, false;
    CMS_CCMParams params;
    CMS_CCMAdjust adjust;
    std::memcpy(&params, file.data(), sizeof params);
    std::memcpy(&adjust, file.data() + sizeof params, sizeof adjust);
    std::strcpy(CMS_TablesDllPath, "ZEHSCMDT.DLL");
    transform_ = CMS_CreateImageTransform(&params, &adjust, path.c_str());
    if (!transform_) return *error = "the cached transform does not load", false;
    if (Read(path) != file) return *error = "the cache file was rewritten: not the filter's transform", false;
    conversion_ = std::make_unique<ColourLayerConversion>(params_, transform_);
    return true;
  }

  // C, M, Y, K.
  const std::array<int, 4>& Ink(const unsigned char* rgb) {
    const uint32_t key = uint32_t(rgb[0]) | uint32_t(rgb[1]) << 8 | uint32_t(rgb[2]) << 16;
    auto found = inks_.find(key);
    if (found != inks_.end()) return found->second;
    BYTE out[4] = {};
    std::array<int, 4> ink{-1, -1, -1, -1};
    if (conversion_ && conversion_->TransformFloatColors(1, rgb, 1, 1, 3, out)) ink = {out[0], out[1], out[2], out[3]};
    return inks_.emplace(key, ink).first->second;
  }

 private:
  HGLOBAL transform_ = nullptr;
  zepxps::PageColorParams params_{};
  std::unique_ptr<ColourLayerConversion> conversion_;
  std::unordered_map<uint32_t, std::array<int, 4>> inks_;
};

// The top-left pixel of the first fully inked 8 x 8 cell scanning rows.
inline bool FindMark(long width, long height, auto inked, long* x, long* y) {
  for (long j = 0; j + 8 < height; ++j)
    for (long i = 0; i + 8 < width; ++i) {
      if (!inked(i, j)) continue;
      bool full = true;
      for (long b = 0; b < 8 && full; ++b)
        for (long a = 0; a < 8 && full; ++a) full = inked(i + a, j + b);
      if (full) return *x = i, *y = j, true;
    }
  return false;
}

// A translucent paint over its backdrop. The page blends the converted inks
// of the two, so where mutool shows the RGB blend the reference ink is the
// blend of their conversions, not the conversion of the blend.
struct Translucent {
  unsigned char paint[3];
  double alpha;
  unsigned char backdrop[3];
};

// The reference ink of plane `plane` where mutool drew `rgb`: the blend of a
// listed translucent paint whose RGB blend it is (within 2 per channel), else
// the conversion of the colour itself.
inline int ReferenceInk(PrinterColours& printer, const unsigned char* rgb, const std::vector<Translucent>& paints,
                        int plane) {
  for (const Translucent& t : paints) {
    bool match = true;
    for (int k = 0; k < 3 && match; ++k)
      match = std::abs(t.alpha * t.paint[k] + (1 - t.alpha) * t.backdrop[k] - rgb[k]) <= 2;
    if (match)
      return int(t.alpha * printer.Ink(t.paint)[size_t(plane)] + (1 - t.alpha) * printer.Ink(t.backdrop)[size_t(plane)] +
                 0.5);
  }
  return printer.Ink(rgb)[size_t(plane)];
}

// The top-left pixel of the first halftoned block of one plane: the first
// row with a run of dots of that plane and the leftmost dot of the rows
// below it. A tint prints dots in every row and column of its halftone
// cell, so the corner of a tinted square is found exactly.
inline bool FindInkCorner(const InkPlanes& ink, int plane, long* x, long* y) {
  for (long j = 0; j < ink.height; ++j) {
    long dots = 0;
    for (long i = 0; i < ink.width; ++i) dots += ink.Dot(plane, i, j);
    if (dots < 16) continue;
    long left = ink.width;
    for (long b = j; b < std::min(ink.height, j + 64); ++b)
      for (long i = 0; i < left; ++i)
        if (ink.Dot(plane, i, b)) left = i;
    return *x = left, *y = j, true;
  }
  return false;
}

// A scratch folder and the built xpsrip; Package writes the sample's
// package parts with one document of one page.
class XpsripPrintFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/ze_xpsrip_print_XXXXXX";
    dir_ = mkdtemp(tmpl);
    const char* bin = std::getenv("ZE_BUILD_BIN");
    ASSERT_NE(bin, nullptr);
    xpsrip_ = std::string(bin) + "/xpsrip";
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // `ticket` replaces the sample's job ticket when not empty.
  std::string Package(const std::string& page, const std::string& file_name, const std::string& ticket = {}) const {
    xt::PackageBuilder b;
    for (const char* part : {"[Content_Types].xml", "_rels/.rels", "_rels/FixedDocSeq.fdseq.rels"})
      b.Add(part, Read(std::string("samples/sample/") + part));
    b.Add("Metadata/Job_PT.xml", ticket.empty() ? Read("samples/sample/Metadata/Job_PT.xml") : ticket);
    b.Add("FixedDocSeq.fdseq",
          "<FixedDocumentSequence xmlns=\"http://schemas.microsoft.com/xps/2005/06\">"
          "<DocumentReference Source=\"/Documents/1/FixedDoc.fdoc\"/></FixedDocumentSequence>");
    b.Add("Documents/1/FixedDoc.fdoc",
          "<FixedDocument xmlns=\"http://schemas.microsoft.com/xps/2005/06\">"
          "<PageContent Source=\"Pages/1.fpage\"/></FixedDocument>");
    b.Add("Documents/1/Pages/1.fpage", page);
    return b.Write(file_name);
  }

  int Run(const std::string& cmd) const {
    const int rc = std::system((cmd + " > '" + dir_ + "/console.txt' 2>&1").c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  }

  // The first page of `xps` printed by xpsrip on the sample PCL printer and
  // drawn by mutool at 600 dpi, with the offset (dx, dy) of mutool's picture
  // against the printed one, found from the black registration square.
  void PrintAndDraw(const std::string& xps, InkPlanes* ink, Rgb* ref, long* dx, long* dy) {
    const std::string pcl = dir_ + "/page.pcl", ppm = dir_ + "/page.ppm";
    ASSERT_EQ(Run("ZE_MACHINE_ROOT='" + dir_ + "/root' '" + xpsrip_ + "' --printer samples/printer-pcl '" + xps +
                  "' -o '" + pcl + "'"),
              0)
        << Read(dir_ + "/console.txt");
    ASSERT_EQ(Run("mutool draw -A 0 -r 600 -o '" + ppm + "' '" + xps + "' 1"), 0) << Read(dir_ + "/console.txt");
    std::string error;
    ASSERT_TRUE(DecodePcl(Read(pcl), ink, &error)) << error;
    ASSERT_TRUE(ReadPpm(Read(ppm), ref));
    long ix, iy, rx, ry;
    ASSERT_TRUE(FindInkCorner(*ink, 3, &ix, &iy));
    ASSERT_TRUE(FindMark(ref->width, ref->height, [&](long x, long y) { return ref->At(x, y)[0] < 128; }, &rx, &ry));
    *dx = rx - ix;
    *dy = ry - iy;
  }

  std::string dir_, xpsrip_;
};

}  // namespace xpsrip_print

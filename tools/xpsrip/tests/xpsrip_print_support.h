// What the xpsrip print tests share: packages of one page, the run of the
// built xpsrip, the decode of its PCL raster into ink planes and mutool's
// PPM drawings.
#pragma once

#include <sys/wait.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/tests/pipeline_fixture.h"
#include "xpsripfilter/pcl/tests/method131_decoder.h"

namespace xpsrip_print {

namespace xt = ze::xps::test;
using zepxps::testing_decoder::Method131Decoder;

inline std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Four ink planes of one page, one bit a pixel, most significant bit left.
struct InkPlanes {
  long width = 0, height = 0, row_bytes = 0;
  std::vector<std::vector<BYTE>> planes;  // C, M, Y, K
  bool Dot(int plane, long x, long y) const {
    return (planes[plane][size_t(y) * row_bytes + size_t(x >> 3)] >> (7 - (x & 7))) & 1;
  }
};

// The raster of the first page of a PCL job: 1-bit method-131 plane
// transfers, V for C, M, Y and W for K, a band of 128 rows each, each band's
// code starting from a fresh decoder.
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

  std::string Package(const std::string& page, const std::string& file_name) const {
    xt::PackageBuilder b;
    for (const char* part : {"[Content_Types].xml", "_rels/.rels", "_rels/FixedDocSeq.fdseq.rels", "Metadata/Job_PT.xml"})
      b.Add(part, Read(std::string("samples/sample/") + part));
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

  std::string dir_, xpsrip_;
};

}  // namespace xpsrip_print

// The mixed pages of testdata/pages (gradients before and after solid fills,
// strokes, dashes, text and images; visual and image brushes; context
// colours; canvases with opacity, masks and clips; letters and slides)
// printed by xpsrip through both filters on the sample printers, decoded
// with the tests' own readers and held against mutool's drawing of the same
// page at 75 dpi.
//
// Each 75-dpi pixel of mutool's picture stands for an 8 x 8 cell of device
// pixels of the print, whose ink coverage it is compared with; the printable
// area starts 1/6 inch in from the paper's edges and ends as far from the
// others. The sample printers have no device profiles, so colours reach ink
// through the plain complementary fallback (C = 1 - R, M = 1 - G, Y = 1 - B,
// no black); grey pages print their grey ink alone. A page passes when every
// channel's mean absolute difference is below 0.03 and fewer than 3% of its
// cells are off by more than 0.25 in a channel. Pages with context colours
// are held against a drawing of their twin whose context colours are the
// sRGB colours Little CMS makes of them.
//
// ZE_CORPUS_KEEP=DIR keeps every job and writes, per page and filter, the
// printed picture, the reference and their difference as PPM files.

#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tools/xpsrip/tests/xpsrip_print_support.h"
#include "xpsripfilter/strata/tests/reader/strata_stream_reader.h"

namespace {

using namespace xpsrip_print;

constexpr long kResolution = 600;
constexpr long kScale = kResolution / 75;
constexpr long kMargin = kResolution * 50 / 300;  // the printable area's offset on the paper
constexpr double kMeanLimit = 0.03;
constexpr double kCellLimit = 0.25;
constexpr double kCellShare = 0.03;

// A printed page: its ink planes at device resolution from the printable
// area's origin, one bit a pixel, and the printable area's size (the planes
// may be wider and longer).
struct Print {
  long width = 0, height = 0, row_bytes = 0;
  long printable_width = 0, printable_height = 0;
  std::vector<std::vector<uint8_t>> planes;  // C, M, Y, K, or K alone
  bool Dot(size_t plane, long x, long y) const {
    return (planes[plane][size_t(y) * size_t(row_bytes) + size_t(x >> 3)] >> (7 - (x & 7))) & 1;
  }
};

// The printable area of the job's paper (its PJL names it).
bool Printable(const std::string& job, Print* out, std::string* error) {
  struct Paper {
    const char* name;
    double width_mm, height_mm;
  };
  static const Paper kPapers[] = {{"A4", 210, 297}, {"LETTER", 215.9, 279.4}};
  for (const Paper& p : kPapers)
    if (job.find(std::string("@PJL SET PAPER=") + p.name + "\n") != std::string::npos) {
      out->printable_width = long(kResolution * p.width_mm / 25.4) - 2 * kMargin;
      out->printable_height = long(kResolution * p.height_mm / 25.4) - 2 * kMargin;
      return true;
    }
  return *error = "the job names no known paper", false;
}

bool FromPcl(const std::string& job, Print* out, std::string* error) {
  InkPlanes ink;
  if (!DecodePcl(job, &ink, error)) return false;
  if (job.find("\x1b*t600R") == std::string::npos) return *error = "not a 600-dpi job", false;
  out->width = ink.width, out->height = ink.height, out->row_bytes = ink.row_bytes;
  for (auto& p : ink.planes) out->planes.emplace_back(p.begin(), p.end());
  return Printable(job, out, error);
}

bool FromStrata(const std::string& job, Print* out, std::string* error) {
  const strata_test::ParsedJob parsed = strata_test::ParseJob(strata_test::Bytes(job.begin(), job.end()));
  if (!parsed.error.empty()) return *error = parsed.error, false;
  if (parsed.pages.size() != 1) return *error = "not one page", false;
  const strata_test::ParsedPage& page = parsed.pages[0];
  if (page.planes.size() != 1 && page.planes.size() != 4) return *error = "neither one plane nor four", false;
  for (size_t k = 0; k < page.planes.size(); ++k) {
    const auto& h = page.planes[k];
    if (k == 0) {
      out->width = long(h.plane_width), out->height = long(h.plane_height), out->row_bytes = long(h.plane_width / 8);
    } else if (long(h.plane_width) != out->width || long(h.plane_height) != out->height) {
      return *error = "planes of different sizes", false;
    }
    std::string why;
    strata_test::Bytes plane = strata_test::DecodePlane(page, k, &why);
    if (plane.size() != size_t(out->row_bytes) * size_t(out->height))
      return *error = "plane " + std::to_string(k) + " does not decode: " + why, false;
    out->planes.push_back(std::move(plane));
  }
  return Printable(job, out, error);
}

struct Figures {
  bool ok = false;
  std::string error;  // why there are no figures
  bool grey = false;
  double mean[4] = {};
  double cells = 0;  // share of the cells off by more than the limit
  long compared = 0;  // 75-dpi pixels compared
};

// The print at 75 dpi against mutool's picture; `keep` (when not empty)
// receives the two pictures and their difference.
Figures Compare(const Print& print, const Rgb& ref, const std::string& keep) {
  Figures f;
  f.grey = print.planes.size() == 1;
  const size_t channels = print.planes.size();
  // 75-dpi pixels whose device pixels all lie in the printable area.
  const long i0 = (kMargin + kScale - 1) / kScale, j0 = i0;
  const long i1 = std::min(ref.width, (kMargin + std::min(print.width, print.printable_width)) / kScale);
  const long j1 = std::min(ref.height, (kMargin + std::min(print.height, print.printable_height)) / kScale);
  if (i1 - i0 < 8 || j1 - j0 < 8) {
    f.error = "no area to compare";
    return f;
  }
  const long w = i1 - i0, h = j1 - j0;
  // Printed coverage and reference ink, channel by channel.
  std::vector<std::vector<float>> printed(channels, std::vector<float>(size_t(w * h))), wanted = printed;
  for (long j = 0; j < h; ++j) {
    for (long i = 0; i < w; ++i) {
      const long x = (i0 + i) * kScale - kMargin, y = (j0 + j) * kScale - kMargin;
      const unsigned char* c = ref.At(i0 + i, j0 + j);
      for (size_t k = 0; k < channels; ++k) {
        int dots = 0;
        for (long b = 0; b < kScale; ++b)
          for (long a = 0; a < kScale; ++a) dots += print.Dot(k, x + a, y + b);
        printed[k][size_t(j * w + i)] = float(dots) / float(kScale * kScale);
        double ink;
        if (f.grey)
          ink = (255.0 - (0.298912 * c[0] + 0.586611 * c[1] + 0.114478 * c[2])) / 255.0;
        else
          ink = k < 3 ? 1.0 - c[k] / 255.0 : 0.0;
        wanted[k][size_t(j * w + i)] = float(ink);
      }
    }
  }
  for (size_t k = 0; k < channels; ++k) {
    double sum = 0;
    for (long n = 0; n < w * h; ++n) sum += std::fabs(printed[k][size_t(n)] - wanted[k][size_t(n)]);
    f.mean[k] = sum / double(w * h);
  }
  long off = 0;
  for (long n = 0; n < w * h; ++n) {
    bool bad = false;
    for (size_t k = 0; k < channels; ++k) bad |= std::fabs(printed[k][size_t(n)] - wanted[k][size_t(n)]) > kCellLimit;
    off += bad;
  }
  f.cells = double(off) / double(w * h);
  f.compared = w * h;
  f.ok = true;
  if (!keep.empty()) {
    // As RGB: the print's complement (with its black), the reference, and
    // the difference around mid-grey.
    auto write = [&](const std::string& name, auto value) {
      std::ofstream out(keep + name, std::ios::binary);
      out << "P6\n" << w << " " << h << "\n255\n";
      for (long n = 0; n < w * h; ++n)
        for (size_t k = 0; k < 3; ++k) out.put(char(std::clamp(int(value(n, k) * 255 + 0.5), 0, 255)));
    };
    auto shown = [&](const std::vector<std::vector<float>>& p, long n, size_t k) {
      const double black = p[channels - 1][size_t(n)];
      return f.grey ? 1.0 - black : (1.0 - p[k][size_t(n)]) * (1.0 - black);
    };
    write(".print.ppm", [&](long n, size_t k) { return shown(printed, n, k); });
    write(".ref.ppm", [&](long n, size_t k) { return shown(wanted, n, k); });
    write(".diff.ppm", [&](long n, size_t k) { return 0.5 + (shown(printed, n, k) - shown(wanted, n, k)) / 2; });
  }
  return f;
}

int Run(const std::string& cmd, const std::string& console) {
  const int rc = std::system((cmd + " > '" + console + "' 2>&1").c_str());
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

struct PageJob {
  std::string name;
  bool twin = false;
  Figures pcl, strata;
};

// Generates the pages, prints each through both filters and compares them,
// once for the whole program; pages run in parallel.
class Corpus {
 public:
  static Corpus& Get() {
    static Corpus c;
    return c;
  }
  std::string skip, error;
  std::vector<PageJob> pages;

 private:
  Corpus() {
    if (std::system("command -v mutool > /dev/null 2>&1") != 0) {
      skip = "mutool (mupdf-tools) is not installed";
      return;
    }
    const char* bin = std::getenv("ZE_BUILD_BIN");
    if (!bin) {
      error = "ZE_BUILD_BIN is not set";
      return;
    }
    const char* keep = std::getenv("ZE_CORPUS_KEEP");
    char tmpl[] = "/tmp/ze_corpus_XXXXXX";
    dir_ = keep && *keep ? std::string(keep) : std::string(mkdtemp(tmpl));
    keep_ = keep && *keep;
    std::filesystem::create_directories(dir_);
    const std::string console = dir_ + "/generate.txt";
    if (Run("/usr/bin/python3 testdata/pages/make_pages.py '" + dir_ + "'", console) != 0) {
      error = "the pages were not made: " + Read(console);
      return;
    }
    std::ifstream list(dir_ + "/pages.txt");
    for (std::string line; std::getline(list, line);) {
      std::istringstream fields(line);
      PageJob job;
      std::string flag;
      fields >> job.name >> flag;
      job.twin = flag == "ref";
      pages.push_back(job);
    }
    xpsrip_ = std::string(bin) + "/xpsrip";
    std::atomic<size_t> next{0};
    std::vector<std::thread> workers;
    const unsigned n = std::max(2u, std::thread::hardware_concurrency());
    for (unsigned t = 0; t < n; ++t)
      workers.emplace_back([&] {
        for (size_t k; (k = next++) < pages.size();) RunPage(pages[k]);
      });
    for (auto& w : workers) w.join();
  }
  ~Corpus() {
    if (!keep_ && !dir_.empty()) std::filesystem::remove_all(dir_);
  }

  void RunPage(PageJob& job) {
    const std::string base = dir_ + "/" + job.name;
    const std::string ppm = base + ".ppm";
    Rgb ref;
    const std::string drawn = base + (job.twin ? ".ref" : "") + ".xps";
    if (Run("mutool draw -r 75 -o '" + ppm + "' '" + drawn + "' 1", base + ".mutool.txt") != 0 || !ReadPpm(Read(ppm), &ref)) {
      job.pcl.error = job.strata.error = "mutool does not draw the page: " + Read(base + ".mutool.txt");
      return;
    }
    for (const char* filter : {"pcl", "strata"}) {
      Figures& f = std::string(filter) == "pcl" ? job.pcl : job.strata;
      const std::string out = base + "." + filter, console = out + ".txt";
      if (Run("ZE_MACHINE_ROOT='" + out + ".root' '" + xpsrip_ + "' --printer samples/printer-" + filter +
                  " --filter " + filter + " '" + base + ".xps' -o '" + out + "'",
              console) != 0) {
        f.error = "xpsrip fails: " + Read(console);
        continue;
      }
      Print print;
      std::string why;
      const std::string bytes = Read(out);
      if (!(std::string(filter) == "pcl" ? FromPcl(bytes, &print, &why) : FromStrata(bytes, &print, &why))) {
        f.error = "the job does not decode: " + why;
        continue;
      }
      f = Compare(print, ref, keep_ ? out : "");
      if (!keep_) {
        std::filesystem::remove(out);
        std::filesystem::remove_all(out + ".root");
      }
    }
  }

  std::string dir_, xpsrip_;
  bool keep_ = false;
};

void Check(const char* filter, Figures PageJob::*which) {
  Corpus& c = Corpus::Get();
  if (!c.skip.empty()) GTEST_SKIP() << c.skip;
  ASSERT_EQ(c.error, "");
  ASSERT_GE(c.pages.size(), 25u);
  std::printf("%-34s %-6s %7s %7s %7s %7s %7s\n", "page", filter, "C", "M", "Y", "K", "cells");
  double worst = -1;
  std::string worstPage;
  for (const PageJob& job : c.pages) {
    const Figures& f = job.*which;
    SCOPED_TRACE(job.name + " through " + filter);
    if (!f.ok) {
      ADD_FAILURE() << f.error;
      std::printf("%-34s %-6s %s\n", job.name.c_str(), filter, "no figures");
      continue;
    }
    char mean[4][16];
    for (int k = 0; k < 4; ++k) std::snprintf(mean[k], sizeof mean[k], "%7.4f", f.mean[k]);
    if (f.grey) std::snprintf(mean[3], sizeof mean[3], "%7.4f", f.mean[0]);
    std::printf("%-34s %-6s %7s %7s %7s %7s %6.2f%%%s\n", job.name.c_str(), filter, f.grey ? "-" : mean[0],
                f.grey ? "-" : mean[1], f.grey ? "-" : mean[2], mean[3], 100 * f.cells, f.grey ? "  (grey page)" : "");
    const int channels = f.grey ? 1 : 4;
    for (int k = 0; k < channels; ++k) {
      EXPECT_LT(f.mean[k], kMeanLimit) << "channel " << (f.grey ? "K" : std::string(1, "CMYK"[k]));
      worst = std::max(worst, f.mean[k] / kMeanLimit);
      if (worst == f.mean[k] / kMeanLimit) worstPage = job.name;
    }
    EXPECT_LT(f.cells, kCellShare) << "cells off by more than " << kCellLimit;
    if (f.cells / kCellShare > worst) worst = f.cells / kCellShare, worstPage = job.name;
  }
  std::printf("worst page through %s: %s (%.0f%% of its limit)\n", filter, worstPage.c_str(), 100 * worst);
}

TEST(XpsripCorpus, PclPagesMatchMutool) { Check("pcl", &PageJob::pcl); }

TEST(XpsripCorpus, StrataPagesMatchMutool) { Check("strata", &PageJob::strata); }

}  // namespace

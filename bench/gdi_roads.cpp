// The GDI roads against the XPS filters on the same drawing: one description
// (bench/gdi_roads_pages.py: fills, strokes, text and a stretched picture on
// eight A4 pages) written as a gdijob script and as an XPS document, printed
// in alternating runs, five of each:
//   Strata: the Strata graphics module (gdijob, banding model, colour)
//           against the Strata filter (xpsrip --filter strata);
//   PCL:    the PCL graphics module of the monochrome model (the m3100
//           raster road) against the PCL filter printing the pages in grey.
// Prints seconds per page of each, the cores each used ((user + sys) /
// wall), the ratio GDI / filter (goal: at most 1.5) and the job sizes.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/page_road_documents.h"

namespace {

using namespace ze_bench;
namespace fs = std::filesystem;

constexpr int kRuns = 5;
constexpr int kPages = 8;
constexpr double kGoal = 1.5;

struct Road {
  const char* name = "";
  std::vector<std::string> gdi, filter;
  std::vector<double> gdi_wall, gdi_cores, filter_wall, filter_cores;
  std::string gdi_job, filter_job;
  bool failed = false;
};

double Cores(const Usage& u) { return u.wall > 0 ? u.cpu / u.wall : 0; }

long long SizeOf(const std::string& path) {
  std::error_code ec;
  const auto n = fs::file_size(path, ec);
  return ec ? -1 : static_cast<long long>(n);
}

}  // namespace

int main() {
  const char* bin_env = std::getenv("ZE_BUILD_BIN");
  const char* src_env = std::getenv("ZE_SOURCE_DIR");
  if (!bin_env || !src_env) {
    std::fprintf(stderr, "gdi_roads: set ZE_BUILD_BIN and ZE_SOURCE_DIR (scripts/bench.sh does)\n");
    return 2;
  }
  const std::string bin = bin_env, src = src_env;
  char tmpl[] = "/tmp/ze_gdi_roads_XXXXXX";
  const std::string work = mkdtemp(tmpl);
  const std::string pages = work + "/pages";
  if (std::system(("python3 '" + src + "/bench/gdi_roads_pages.py' '" + pages + "' > /dev/null").c_str()) != 0) {
    std::fprintf(stderr, "gdi_roads: bench/gdi_roads_pages.py failed\n");
    return 2;
  }
  // The PCL filter prints the pages in grey, as the monochrome model does.
  const std::string grey = work + "/grey.xml";
  std::ofstream(grey) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><psf:PrintTicket "
                         "xmlns:psf=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework\" "
                         "xmlns:psk=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemakeywords\" "
                         "version=\"1\"><psf:Feature name=\"psk:PageOutputColor\"><psf:Option "
                         "name=\"psk:Grayscale\"/></psf:Feature></psf:PrintTicket>";
  // One machine root for all runs: the colour caches are made by the warm-up runs.
  const std::vector<std::string> env = {"ZE_MACHINE_ROOT=" + work + "/root"};
  const std::string script = pages + "/gdi_roads.txt", xps = pages + "/gdi_roads.xps";
  Road roads[2];
  roads[0].name = "Strata";
  roads[0].gdi = {bin + "/gdijob", "--printer", src + "/samples/printer-strata-gdi", "--model", "banding",
                  "--colour", script, "-o", work + "/strata.gdi"};
  roads[0].filter = {bin + "/xpsrip", "--printer", src + "/samples/printer-strata", "--filter", "strata", xps, "-o",
                     work + "/strata.xps"};
  roads[1].name = "PCL";
  roads[1].gdi = {bin + "/gdijob", "--printer", src + "/samples/printer-zebj-m3100", script, "-o", work + "/pcl.gdi"};
  roads[1].filter = {bin + "/xpsrip", "--printer", src + "/samples/printer-pcl", "--filter", "pcl", "--ticket", grey,
                     xps, "-o", work + "/pcl.xps"};
  for (Road& r : roads) {
    r.gdi_job = r.gdi[r.gdi.size() - 1];
    r.filter_job = r.filter[r.filter.size() - 1];
    Run(r.gdi, env);  // warm-up
    Run(r.filter, env);
    for (int i = 0; i < kRuns && !r.failed; ++i) {
      const Usage g = Run(r.gdi, env), f = Run(r.filter, env);
      if (g.status != 0 || f.status != 0) r.failed = true;
      r.gdi_wall.push_back(g.wall);
      r.gdi_cores.push_back(Cores(g));
      r.filter_wall.push_back(f.wall);
      r.filter_cores.push_back(Cores(f));
    }
  }

  std::printf("GDI roads: medians of %d alternating runs of %d A4 pages (fills, strokes, text, a picture);\n"
              "seconds per page, cores = (user + sys) / wall; ratio = GDI / filter, goal at most %.1f\n",
              kRuns, kPages, kGoal);
  std::printf("%-8s | %8s %5s | %8s %5s | %6s | %10s %10s\n", "road", "GDI", "cores", "filter", "cores", "ratio",
              "GDI bytes", "XPS bytes");
  for (const Road& r : roads) {
    if (r.failed) {
      std::printf("%-8s failed to print\n", r.name);
      continue;
    }
    const double g = Median(r.gdi_wall) / kPages, f = Median(r.filter_wall) / kPages;
    const double ratio = f > 0 ? g / f : 0;
    std::printf("%-8s | %8.3f %5.2f | %8.3f %5.2f | %5.2f%s | %10lld %10lld\n", r.name, g, Median(r.gdi_cores), f,
                Median(r.filter_cores), ratio, ratio > kGoal ? "!" : " ", SizeOf(r.gdi_job), SizeOf(r.filter_job));
  }
  fs::remove_all(work);
  return 0;
}

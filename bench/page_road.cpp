// The whole page road: documents printed by the built xpsrip through both
// filters against mutool drawing the same pages as PCL at 600 dpi, in
// alternating runs, five of each. Per document: our time per page for each
// filter, mutool's, the ratio, our peak RSS against the goal (1.5 x the page
// raster plus the document's decoded images), minor faults and the cores used
// ((user + sys) / wall). Then the median ratios, and the time of an extra
// page against the first.
//
// Documents: the page-road documents (bench/page_road_pages.py, made once
// into the build tree), the sample document, and the mixed pages of the
// print comparison (testdata/pages/make_pages.py) where the tree has them.

#include "bench/page_road_documents.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace ze_bench;
namespace fs = std::filesystem;

constexpr int kRuns = 5;

struct Row {
  std::string name;
  DocumentSize size;
  std::vector<double> ours[2], mutool, peak[2], cores[2];
  std::vector<double> faults[2];
  bool failed = false;
};

}  // namespace

int main() {
  const char* bin_env = std::getenv("ZE_BUILD_BIN");
  const char* src_env = std::getenv("ZE_SOURCE_DIR");
  if (!bin_env || !src_env) {
    std::fprintf(stderr, "page_road: set ZE_BUILD_BIN and ZE_SOURCE_DIR (scripts/bench.sh does)\n");
    return 2;
  }
  const std::string bin = bin_env, src = src_env;
  const std::string pages = bin + "/../page-road-pages";
  const std::vector<std::string> documents = Documents(bin, src);
  if (documents.empty()) return 2;
  const std::string mutool = fs::exists("/usr/bin/mutool") ? "/usr/bin/mutool" : "";
  if (mutool.empty()) {
    std::fprintf(stderr, "page_road: no mutool (mupdf-tools)\n");
    return 2;
  }

  char tmpl[] = "/tmp/ze_page_road_XXXXXX";
  const std::string work = mkdtemp(tmpl);
  // One machine root for all runs: the colour cache is made by the warm-up run.
  const std::vector<std::string> env = {"ZE_MACHINE_ROOT=" + work + "/root"};
  const char* filters[2] = {"pcl", "strata"};
  const auto ours = [&](const std::string& doc, int f) {
    return std::vector<std::string>{bin + "/xpsrip", "--printer", src + "/samples/printer-" + filters[f],
                                    "--filter", filters[f], doc, "-o", work + "/job." + filters[f]};
  };
  const auto theirs = [&](const std::string& doc) {
    return std::vector<std::string>{mutool, "draw", "-q", "-r", "600", "-c", "rgb", "-F", "pcl", "-o",
                                    work + "/mutool.pcl", doc};
  };

  std::vector<Row> rows;
  for (const std::string& doc : documents) {
    Row row;
    row.name = fs::path(doc).filename().string();
    row.size = Measure(doc);
    for (int f = 0; f < 2; ++f) Run(ours(doc, f), env);  // warm-up
    Run(theirs(doc), env);
    for (int i = 0; i < kRuns && !row.failed; ++i) {
      for (int f = 0; f < 2; ++f) {
        const Usage u = Run(ours(doc, f), env);
        if (u.status != 0) row.failed = true;
        row.ours[f].push_back(u.wall);
        row.peak[f].push_back(u.peak_mb);
        row.faults[f].push_back(double(u.minor_faults));
        row.cores[f].push_back(u.wall > 0 ? u.cpu / u.wall : 0);
      }
      const Usage m = Run(theirs(doc), env);
      if (m.status != 0) row.failed = true;
      row.mutool.push_back(m.wall);
    }
    rows.push_back(row);
  }

  std::printf("page road: medians of %d alternating runs; seconds per page (mutool draw -r 600 -c rgb -F pcl);\n"
              "peak RSS and minor faults of our runs (pcl, strata); cores = (user + sys) / wall; ! over the goal\n",
              kRuns);
  std::printf("%-34s %5s | %7s | %7s %6s | %7s %6s | %14s %8s | %15s | %11s\n", "document", "pages", "mutool",
              "pcl", "ratio", "strata", "ratio", "peak RSS MB", "(goal)", "minor faults", "cores");
  std::vector<double> ratios[2];
  bool rss_goal = true;
  for (const Row& r : rows) {
    if (r.failed) {
      std::printf("%-34s failed to print\n", r.name.c_str());
      continue;
    }
    const double n = std::max(1, r.size.pages);
    const double them = Median(r.mutool) / n;
    double t[2], ratio[2];
    for (int f = 0; f < 2; ++f) {
      t[f] = Median(r.ours[f]) / n;
      ratio[f] = them > 0 ? t[f] / them : 0;
      ratios[f].push_back(ratio[f]);
    }
    const double goal = 1.5 * (r.size.raster_mb + r.size.images_mb);
    const double peak = std::max(Median(r.peak[0]), Median(r.peak[1]));
    if (peak > goal) rss_goal = false;
    std::printf("%-34s %5d | %7.3f | %7.3f %6.2f | %7.3f %6.2f | %6.0f %7.0f %8.0f%s | %7.0f %7.0f | %5.2f %5.2f\n",
                r.name.c_str(), r.size.pages, them, t[0], ratio[0], t[1], ratio[1], Median(r.peak[0]),
                Median(r.peak[1]), goal, peak > goal ? "!" : " ", Median(r.faults[0]), Median(r.faults[1]),
                Median(r.cores[0]), Median(r.cores[1]));
  }
  const double pcl = Median(ratios[0]), strata = Median(ratios[1]);
  std::printf("median ratio to mutool: PCL %.2f, Strata %.2f (goal 1.5 now, 1.0 after: %s)\n", pcl, strata,
              pcl <= 1.0 && strata <= 1.0 ? "both met" : pcl <= 1.5 && strata <= 1.5 ? "1.5 met" : "not met");
  std::printf("peak RSS within 1.5 x (page raster + decoded images) on every document: %s\n", rss_goal ? "yes" : "no");

  // An extra page: the office document's first page alone against its three
  // pages twice over; a slide deck's first slide against six slides that
  // repeat its master's strip, logo and photo thumbnail (prepared once for
  // the job).
  for (const char* doc : {"office", "deck"}) {
    const std::string one = pages + "/linear/" + doc + "_1.xps", six = pages + "/linear/" + doc + "_6.xps";
    std::vector<double> t1[2], t6[2];
    for (int i = 0; i < kRuns; ++i)
      for (int f = 0; f < 2; ++f) {
        t1[f].push_back(Run(ours(one, f), env).wall);
        t6[f].push_back(Run(ours(six, f), env).wall);
      }
    for (int f = 0; f < 2; ++f) {
      const double a = Median(t1[f]), b = Median(t6[f]);
      std::printf("%s, %s: one page %.3f s, six pages %.3f s: %.3f s per extra page (%.2f of the first)\n", doc,
                  filters[f], a, b, (b - a) / 5, a > 0 ? (b - a) / 5 / a : 0);
    }
  }
  fs::remove_all(work);
  return 0;
}

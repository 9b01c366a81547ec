// The whole page road: documents printed by the built xpsrip through both
// filters against mutool drawing the same pages as PCL at 600 dpi
// (`mutool draw -r 600 -c rgb -F pcl`), in alternating runs, five of each.
// Per document: mutool's time per page, ours for each filter and the ratio,
// the cores each used ((user + sys) / wall), the peak RSS of each and ours
// against mutool's, and our minor faults. Then the median ratios against the
// goals (time at most 0.5 of mutool's for each filter, peak RSS at most 1.2 x
// mutool's on every document), and the time of an extra page against the
// first.
//
// Documents: the page-road documents (bench/page_road_pages.py, made once
// into the build tree), the sample document, and the mixed pages of the
// print comparison (testdata/pages/make_pages.py) where the tree has them.

#include "bench/page_road_documents.h"

#include <algorithm>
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
  std::vector<double> ours[2], mutool, peak[2], cores[2], mutool_peak, mutool_cores;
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
      row.mutool_peak.push_back(m.peak_mb);
      row.mutool_cores.push_back(m.wall > 0 ? m.cpu / m.wall : 0);
    }
    rows.push_back(row);
  }

  std::printf("page road: medians of %d alternating runs; seconds per page against mutool draw -r 600 -c rgb -F pcl;\n"
              "cores = (user + sys) / wall; peak RSS in MB and ours (the larger of pcl, strata) against mutool's;\n"
              "! over a goal (time 0.5 of mutool's, peak RSS 1.2 x mutool's)\n",
              kRuns);
  std::printf("%-34s %5s | %7s %5s | %7s %6s %5s | %7s %6s %5s | %6s %6s %6s %6s | %15s\n", "document", "pages",
              "mutool", "cores", "pcl", "ratio", "cores", "strata", "ratio", "cores", "RSS mu", "pcl", "strata", "ratio",
              "minor faults");
  constexpr double kTimeGoal = 0.5, kPeakGoal = 1.2;
  std::vector<double> ratios[2], peak_ratios;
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
    const double their_peak = Median(r.mutool_peak);
    const double peak = std::max(Median(r.peak[0]), Median(r.peak[1]));
    const double peak_ratio = their_peak > 0 ? peak / their_peak : 0;
    peak_ratios.push_back(peak_ratio);
    std::printf("%-34s %5d | %7.3f %5.2f | %7.3f %5.2f%s %5.2f | %7.3f %5.2f%s %5.2f | %6.0f %6.0f %6.0f %5.2f%s | %7.0f "
                "%7.0f\n",
                r.name.c_str(), r.size.pages, them, Median(r.mutool_cores), t[0], ratio[0], ratio[0] > kTimeGoal ? "!" : " ",
                Median(r.cores[0]), t[1], ratio[1], ratio[1] > kTimeGoal ? "!" : " ", Median(r.cores[1]), their_peak,
                Median(r.peak[0]), Median(r.peak[1]), peak_ratio, peak_ratio > kPeakGoal ? "!" : " ",
                Median(r.faults[0]), Median(r.faults[1]));
  }
  const double pcl = Median(ratios[0]), strata = Median(ratios[1]);
  std::printf("median time ratio to mutool: PCL %.2f, Strata %.2f (goal %.1f: %s)\n", pcl, strata, kTimeGoal,
              pcl <= kTimeGoal && strata <= kTimeGoal ? "met" : "not met");
  const double worst_peak = peak_ratios.empty() ? 0 : *std::max_element(peak_ratios.begin(), peak_ratios.end());
  std::printf("peak RSS against mutool's: median %.2f, at most %.2f (goal %.1f on every document: %s)\n",
              Median(peak_ratios), worst_peak, kPeakGoal, worst_peak <= kPeakGoal ? "met" : "not met");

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

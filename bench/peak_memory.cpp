// Peak memory of the page road: every page-road document printed by the built
// xpsrip through both filters, three alternating runs of each. Per document:
// the bound the goal counts (the largest page raster, colour at 600 dpi, plus
// every image of the document decoded to four bytes a pixel), our peak RSS
// through each filter, and the ratio of the larger peak to that bound (goal
// at most 1.5). Then the median and worst ratio and how many documents miss.
//
// ZE_PEAK_ONLY=a,b limits the run to documents whose names contain a or b.

#include "bench/page_road_documents.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace ze_bench;

constexpr int kRuns = 3;
constexpr double kGoal = 1.5;

bool Wanted(const std::string& name, const char* only) {
  if (!only || !*only) return true;
  std::stringstream list(only);
  for (std::string part; std::getline(list, part, ',');)
    if (!part.empty() && name.find(part) != std::string::npos) return true;
  return false;
}

}  // namespace

int main() {
  const char* bin_env = std::getenv("ZE_BUILD_BIN");
  const char* src_env = std::getenv("ZE_SOURCE_DIR");
  if (!bin_env || !src_env) {
    std::fprintf(stderr, "peak_memory: set ZE_BUILD_BIN and ZE_SOURCE_DIR (scripts/bench.sh does)\n");
    return 2;
  }
  const std::string bin = bin_env, src = src_env;
  const std::vector<std::string> documents = Documents(bin, src);
  if (documents.empty()) return 2;
  const char* only = std::getenv("ZE_PEAK_ONLY");

  char tmpl[] = "/tmp/ze_peak_memory_XXXXXX";
  const std::string work = mkdtemp(tmpl);
  const std::vector<std::string> env = {"ZE_MACHINE_ROOT=" + work + "/root"};
  const char* filters[2] = {"pcl", "strata"};
  const auto ours = [&](const std::string& doc, int f) {
    return std::vector<std::string>{bin + "/xpsrip", "--printer", src + "/samples/printer-" + filters[f],
                                    "--filter", filters[f], doc, "-o", work + "/job." + filters[f]};
  };

  std::printf("peak memory: medians of %d alternating runs; bound = largest page raster (600 dpi, 4 bytes a pixel)\n"
              "+ the document's images decoded (4 bytes a pixel); ratio = larger peak RSS / bound (goal %.1f, ! over)\n",
              kRuns, kGoal);
  std::printf("%-34s | %7s %7s %7s | %7s %7s | %6s\n", "document", "raster", "images", "bound", "pcl", "strata",
              "ratio");
  std::vector<double> ratios;
  int over = 0;
  std::string worst;
  double worst_ratio = 0;
  for (const std::string& doc : documents) {
    const std::string name = std::filesystem::path(doc).filename().string();
    if (!Wanted(name, only)) continue;
    const DocumentSize size = Measure(doc);
    for (int f = 0; f < 2; ++f) Run(ours(doc, f), env);  // warm-up: the colour cache
    std::vector<double> peak[2];
    bool failed = false;
    for (int i = 0; i < kRuns && !failed; ++i)
      for (int f = 0; f < 2; ++f) {
        const Usage u = Run(ours(doc, f), env);
        failed |= u.status != 0;
        peak[f].push_back(u.peak_mb);
      }
    if (failed) {
      std::printf("%-34s failed to print\n", name.c_str());
      continue;
    }
    const double bound = size.raster_mb + size.images_mb;
    const double p[2] = {Median(peak[0]), Median(peak[1])};
    const double ratio = bound > 0 ? std::max(p[0], p[1]) / bound : 0;
    ratios.push_back(ratio);
    if (ratio > kGoal) ++over;
    if (ratio > worst_ratio) worst_ratio = ratio, worst = name;
    std::printf("%-34s | %7.0f %7.0f %7.0f | %7.0f %7.0f | %6.2f%s\n", name.c_str(), size.raster_mb, size.images_mb,
                bound, p[0], p[1], ratio, ratio > kGoal ? "!" : "");
  }
  std::printf("peak RSS / (page raster + decoded images): median %.2f, worst %.2f (%s); over %.1f on %d of %zu\n",
              Median(ratios), worst_ratio, worst.c_str(), kGoal, over, ratios.size());
  std::filesystem::remove_all(work);
  return 0;
}

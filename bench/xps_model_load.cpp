// XPS plug-in model data: one fixture model (the A3 model) loaded into a
// fresh model table from its data files (forced reparse), from its two
// current cache files, and, as the machine's bound, a plain read of the
// bytes of both cache files, in one run. Prints the three times and the
// ratios (the caches exist to make a load at least ten times faster than
// the parse).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bench/ratio_reporter.h"
#include "driver/core/module_state.h"
#include "platform/files/paths.h"
#include "xpsplugin/modeldata/xps_model_data.h"
#include "xpsplugin/modeldata/xps_paths.h"

namespace {

constexpr char16_t kModel[] = u"ZEPHYR XC9600 XPS";

struct Driver {
  std::string root, caches;
  std::u16string folder;
  Driver() {
    char tmpl[] = "/tmp/ze_bench_xps_XXXXXX";
    root = mkdtemp(tmpl);
    ze::files::SetMachineRoot((root + "/machine").c_str());
    const char* source = std::getenv("ZE_SOURCE_DIR");
    std::filesystem::copy(std::string(source ? source : ".") + "/xpsplugin/testdata/driver", root + "/driver");
    caches = root + "/machine/drives/c/ProgramData/Zepdata/Drv/ZEXW";
    std::filesystem::create_directories(caches);
    folder = ze::files::ToWindowsPath(root + "/driver");
    DriverModuleAttach(nullptr, {u"ZEXW", u"ZEXW_UI", u"ZEXW.DAT", ModelDataReader::kUserInterface, folder.c_str()});
    XpsLoadModelData(kModel, nullptr, FALSE);  // writes the caches
  }
  ~Driver() {
    XpsFreeModelTable();
    DriverModuleDetach();
    std::filesystem::remove_all(root);
  }
};

Driver& TheDriver() {
  static Driver d;
  return d;
}

void BM_XpsModelFromDataFiles(benchmark::State& state) {
  TheDriver();
  for (auto _ : state) {
    XpsFreeModelTable();
    XpsLoadModelData(kModel, nullptr, TRUE);
    benchmark::DoNotOptimize(XpsFindModelEntry(kModel));
  }
}

void BM_XpsModelFromCaches(benchmark::State& state) {
  TheDriver();
  for (auto _ : state) {
    XpsFreeModelTable();
    XpsLoadModelData(kModel, nullptr, FALSE);
    benchmark::DoNotOptimize(XpsFindModelEntry(kModel));
  }
  if (!XpsFindModelEntry(kModel)) state.SkipWithError("not loaded");
}

// The bound: the two cache files read whole, nothing else.
void BM_XpsCacheBytesRead(benchmark::State& state) {
  Driver& d = TheDriver();
  std::vector<char> buffer(64 * 1024);
  for (auto _ : state) {
    size_t total = 0;
    for (const char* name : {"/ZEHSDATA.cah", "/ZEXW9600.cah"}) {
      std::ifstream f(d.caches + name, std::ios::binary);
      f.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
      total += static_cast<size_t>(f.gcount());
    }
    benchmark::DoNotOptimize(total);
  }
}

BENCHMARK(BM_XpsModelFromDataFiles)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_XpsModelFromCaches)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_XpsCacheBytesRead)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  ze_bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double parse = reporter.times["BM_XpsModelFromDataFiles"];
  const double cache = reporter.times["BM_XpsModelFromCaches"];
  const double bound = reporter.times["BM_XpsCacheBytesRead"];
  if (parse > 0 && cache > 0 && bound > 0)
    std::printf(
        "one XPS model: data files %.1f us, caches %.1f us, plain cache read %.1f us; "
        "parse/cache ratio %.1f (goal 10), cache/plain-read ratio %.2f\n",
        parse, cache, bound, parse / cache, cache / bound);
  benchmark::Shutdown();
  return 0;
}

// Model data: loading one model (the colour sample model) from its valid
// cache files against parsing its data files, each in a fresh model table.
// Prints both times and the ratio (the caches exist to make the first at
// least twenty times faster than the second).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "driver/core/model_data.h"
#include "driver/core/module_state.h"
#include "platform/files/paths.h"
#include "bench/ratio_reporter.h"

namespace {

constexpr char16_t kModel[] = u"CORALTYPE C8850 PCL";

struct Driver {
  std::string root, caches, parked;
  std::u16string folder;
  Driver() {
    char tmpl[] = "/tmp/ze_bench_model_XXXXXX";
    root = mkdtemp(tmpl);
    ze::files::SetMachineRoot((root + "/machine").c_str());
    const char* source = std::getenv("ZE_SOURCE_DIR");
    std::filesystem::copy(std::string(source ? source : ".") + "/samples/zebj-driver", root + "/driver");
    caches = root + "/machine/drives/c/ProgramData/Zepdata/Drv/ZEBJ";
    parked = root + "/parked";
    std::filesystem::create_directories(caches);
    folder = ze::files::ToWindowsPath(root + "/driver");
    DriverModuleAttach(nullptr, {u"ZEBJ", u"ZEBJ_UI", u"ZEBJ.DAT", ModelDataReader::kUserInterface, folder.c_str()});
    LoadModelData(kModel, nullptr, FALSE);  // writes the caches
  }
  ~Driver() {
    DriverModuleDetach();
    std::filesystem::remove_all(root);
  }
};

Driver& TheDriver() {
  static Driver d;
  return d;
}

void BM_ModelFromCache(benchmark::State& state) {
  Driver& d = TheDriver();
  for (auto _ : state) {
    FreeModelTable();
    LoadModelData(kModel, nullptr, FALSE);
    benchmark::DoNotOptimize(FindModelEntry(kModel));
  }
  if (!FindModelEntry(kModel) || !FindModelEntry(kModel)->loaded.get()) state.SkipWithError("not loaded");
  (void)d;
}

void BM_ModelFromDataFiles(benchmark::State& state) {
  Driver& d = TheDriver();
  // Without the cache folder every load parses, and writes nothing.
  std::filesystem::rename(d.caches, d.parked);
  for (auto _ : state) {
    FreeModelTable();
    LoadModelData(kModel, nullptr, FALSE);
    benchmark::DoNotOptimize(FindModelEntry(kModel));
  }
  std::filesystem::rename(d.parked, d.caches);
}

BENCHMARK(BM_ModelFromCache)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ModelFromDataFiles)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  ze_bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double cache = reporter.times["BM_ModelFromCache"], parse = reporter.times["BM_ModelFromDataFiles"];
  if (cache > 0 && parse > 0)
    std::printf("one model's data: from the caches %.1f us, parsed from the data files %.1f us, parse/cache ratio %.1f\n",
                cache, parse, parse / cache);
  benchmark::Shutdown();
  return 0;
}

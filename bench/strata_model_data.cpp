// Strata model data: loading one model (the colour sample model) in a fresh
// model table from its current cache files, against a forced reparse of the
// same model from its data files in the same run. Prints both times and the
// ratio (the caches exist to make the first at least ten times faster).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "driver/core/module_state.h"
#include "driver/strata/modeldata/strata_model_data.h"
#include "platform/files/paths.h"
#include "bench/ratio_reporter.h"

namespace {

constexpr char16_t kModel[] = u"CORALTYPE S7200 STRATA";

struct Driver {
  std::string root;
  std::u16string folder;
  Driver() {
    char tmpl[] = "/tmp/ze_bench_strata_XXXXXX";
    root = mkdtemp(tmpl);
    ze::files::SetMachineRoot((root + "/machine").c_str());
    const char* source = std::getenv("ZE_SOURCE_DIR");
    std::filesystem::copy(std::string(source ? source : ".") + "/samples/printer-strata-gdi/driver", root + "/driver");
    std::filesystem::create_directories(root + "/machine/drives/c/ProgramData/Zepdata/Drv/ZEHS");
    folder = ze::files::ToWindowsPath(root + "/driver");
    DriverModuleAttach(nullptr, {u"ZEHS", u"ZEHS_UI", u"ZEHS.DAT", ModelDataReader::kUserInterface, folder.c_str()});
    LoadStrataModelData(kModel, nullptr, FALSE);  // writes the caches
  }
  ~Driver() {
    FreeStrataModelTable();
    DriverModuleDetach();
    std::filesystem::remove_all(root);
  }
};

Driver& TheDriver() {
  static Driver d;
  return d;
}

void BM_StrataModelFromCaches(benchmark::State& state) {
  TheDriver();
  for (auto _ : state) {
    FreeStrataModelTable();
    LoadStrataModelData(kModel, nullptr, FALSE);
    benchmark::DoNotOptimize(StrataFindModelCaps(kModel));
  }
  if (!StrataFindModelCaps(kModel)) state.SkipWithError("not loaded");
}

void BM_StrataModelForcedReparse(benchmark::State& state) {
  TheDriver();
  for (auto _ : state) {
    FreeStrataModelTable();
    LoadStrataModelData(kModel, nullptr, TRUE);
    benchmark::DoNotOptimize(StrataFindModelCaps(kModel));
  }
}

BENCHMARK(BM_StrataModelFromCaches)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StrataModelForcedReparse)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  ze_bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double cache = reporter.times["BM_StrataModelFromCaches"];
  const double parse = reporter.times["BM_StrataModelForcedReparse"];
  if (cache > 0 && parse > 0)
    std::printf("one Strata model: from the caches %.1f us, forced reparse %.1f us, reparse/cache ratio %.1f\n", cache,
                parse, parse / cache);
  benchmark::Shutdown();
  return 0;
}

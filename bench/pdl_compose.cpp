// Layer composition: a full A4 page at 600 dpi in colour with one translucent
// layer of graded alpha over all of it, composed onto the page raster. The
// bound is a memcpy of the page raster in the same run. Prints pixels per
// second of both and their ratio.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "xpsripfilter/memory/mempool.h"
#include "xpsripfilter/vector/bitmap_blend.h"
#include "bench/ratio_reporter.h"

namespace {

constexpr INT kWidth = 4960;   // 210 mm at 600 dpi
constexpr INT kHeight = 7016;  // 297 mm
constexpr double kPixels = static_cast<double>(kWidth) * kHeight;

constexpr size_t kPageBytes = static_cast<size_t>(kWidth) * kHeight * 4;

// The page and the layer, built once; their buffers borrow the vectors.
struct Page {
    std::vector<BYTE> page, layer, alpha;
    ImagePlane pagePlane, layerPlane, alphaPlane;
    ImageBuffer pageBuffer, layerBuffer;
    Page() : page(kPageBytes), layer(kPageBytes), alpha(static_cast<size_t>(kWidth) * kHeight)
    {
        std::mt19937 rng(5);
        for (size_t i = 0; i < page.size(); i += 64) page[i] = static_cast<BYTE>(rng());
        for (size_t i = 0; i < layer.size(); ++i) layer[i] = static_cast<BYTE>(i * 7);
        for (size_t i = 0; i < alpha.size(); ++i) alpha[i] = static_cast<BYTE>(rng());
        pagePlane = {kWidth, kHeight, 4, page.data()};
        layerPlane = {kWidth, kHeight, 4, layer.data()};
        alphaPlane = {kWidth, kHeight, 1, alpha.data()};
        ImageBuffer::Init(&pageBuffer, nullptr, &pagePlane);
        ImageBuffer::Init(&layerBuffer, &alphaPlane, &layerPlane);
        layerBuffer.alphaKind = AlphaGraded;
    }
};

Page& ThePage()
{
    static Page p;
    return p;
}

void BM_ComposeTranslucentLayer(benchmark::State& state)
{
    InitBlendTable();
    Page& p = ThePage();
    for (auto _ : state) {
        if (!ComposeLayerOntoPage(p.pageBuffer, p.layerBuffer)) state.SkipWithError("composition failed");
        benchmark::DoNotOptimize(p.page.data());
        benchmark::ClobberMemory();
    }
    state.counters["pixels/s"] = benchmark::Counter(kPixels * static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate);
}

void BM_MemcpyPage(benchmark::State& state)
{
    Page& p = ThePage();
    for (auto _ : state) {
        std::memcpy(p.page.data(), p.layer.data(), kPageBytes);
        benchmark::DoNotOptimize(p.page.data());
        benchmark::ClobberMemory();
    }
    state.counters["pixels/s"] = benchmark::Counter(kPixels * static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate);
}

BENCHMARK(BM_ComposeTranslucentLayer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpyPage)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    ze_bench::RatioReporter r;
    benchmark::RunSpecifiedBenchmarks(&r);
    const double ours = r.times["BM_ComposeTranslucentLayer"], bound = r.times["BM_MemcpyPage"];
    if (ours > 0 && bound > 0) {
        std::printf("A4 600 dpi colour, one translucent layer: %.3g pixels/s, memcpy %.3g pixels/s, "
                    "compose/memcpy speed ratio %.3f\n",
                    kPixels * 1000.0 / ours, kPixels * 1000.0 / bound, bound / ours);
    }
    benchmark::Shutdown();
    return 0;
}

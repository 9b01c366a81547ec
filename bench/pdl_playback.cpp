// Display-list recording and playback: a page of 100 000 small rectangles and
// a page of full-width spans are recorded through the petit page editor,
// rendered (replayed into a page-sized band) and painted into a grey and a
// colour band raster. The bound is a plain memset of the same pixels in the
// same order. Prints pixels per second of each and the ratio to the bound.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "xpsripfilter/memory/mempool.h"
#include "xpsripfilter/pdl/band_painter.h"
#include "xpsripfilter/pdl/page_editor.h"
#include "bench/pdl_solid_page.h"
#include "bench/ratio_reporter.h"

namespace {

constexpr INT kWidth = 4800;   // 8 inches at 600 dpi
constexpr INT kHeight = 6600;  // 11 inches
constexpr int kRects = 100000;
constexpr INT kRectSize = 8;

// Position and size in pixels; x and y are the left column and top row, so the box covers columns
// x to x + w - 1 and rows y to y + h - 1.
struct Box {
    INT x, y, w, h;
};

// Built on the first call and kept for the process. The fixed seed makes playback and memset work
// through the same boxes in the same order, in this run and the next.
const std::vector<Box>& SmallRects()
{
    static const std::vector<Box> boxes = [] {
        std::mt19937 rng(11);
        std::vector<Box> b;
        for (int i = 0; i < kRects; ++i) {
            // The remainder leaves x in 0 to 4791 and y in 0 to 6591, so an 8-pixel box ends
            // inside the page. The memset loop does no clipping and relies on this.
            b.push_back({static_cast<INT>(rng() % (kWidth - kRectSize)), static_cast<INT>(rng() % (kHeight - kRectSize)),
                         kRectSize, kRectSize});
        }
        return b;
    }();
    return boxes;
}

const std::vector<Box>& FullSpans()
{
    static const std::vector<Box> boxes = [] {
        std::vector<Box> b;
        for (INT y = 0; y < kHeight; ++y) b.push_back({0, y, kWidth, 1});
        return b;
    }();
    return boxes;
}

// Counts a pixel once for each box that covers it, because overlapping boxes are painted again
// each time: 100 000 boxes of 8x8 give 6 400 000, and the full spans give 4800 x 6600 = 31 680
// 000.
double Pixels(const std::vector<Box>& boxes)
{
    double n = 0;
    for (const Box& b : boxes) n += static_cast<double>(b.w) * b.h;
    return n;
}

// Records, renders and paints one page; false when the engine refused it.
bool RecordAndPaint(const std::vector<Box>& boxes, BandRaster& raster)
{
    bool ok;
    {
        // The inner block ends the editor's life before the pools are destroyed, so its destructor
        // still finds its memory; only the flag ok outlives both.
        PetitPageEditor editor;
        ze::bench::StartSolidPage(editor, kWidth, kHeight);
        for (const Box& b : boxes) editor.FillRectangle(b.x, b.y, b.w, b.h);
        // The band is looked up only after rendering succeeded, and it has to be painted here,
        // while the page still exists.
        ok = editor.RenderPage() && PaintBand(*editor.Page()->layers->Band(0), raster);
    }
    // Everything of the page goes with its pools, as after every real page.
    DestroyAllMemPools();
    return ok;
}

// One iteration times the whole life of a page: editor set-up, recording, rendering, painting and
// the release of the pools. The boxes arrive already built and the raster is allocated before the
// loop, so neither is timed.
void Playback(benchmark::State& state, const std::vector<Box>& boxes, INT bpp)
{
    std::vector<BYTE> pixels(static_cast<size_t>(kWidth) * kHeight * bpp);
    BandRaster raster{pixels.data(), kWidth, kHeight, kWidth * bpp, bpp};
    for (auto _ : state) {
        if (!RecordAndPaint(boxes, raster)) state.SkipWithError("playback failed");
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
    state.counters["pixels/s"] =
        benchmark::Counter(Pixels(boxes) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The lower bound: the same bytes written row by row with no recording and no display list.
void Memset(benchmark::State& state, const std::vector<Box>& boxes, INT bpp)
{
    std::vector<BYTE> pixels(static_cast<size_t>(kWidth) * kHeight * bpp);
    const size_t stride = static_cast<size_t>(kWidth) * bpp;
    for (auto _ : state) {
        for (const Box& b : boxes) {
            for (INT y = b.y; y < b.y + b.h; ++y) {
                // Row offset plus column offset, both in bytes. In colour the stride is 19200, so
                // a box at x = 10, y = 2 starts at 2 * 19200 + 40 = 38440 and each of its rows is
                // 32 bytes long.
                std::memset(pixels.data() + y * stride + static_cast<size_t>(b.x) * bpp, 0x80,
                            static_cast<size_t>(b.w) * bpp);
            }
        }
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
    state.counters["pixels/s"] =
        benchmark::Counter(Pixels(boxes) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The last argument is bytes per pixel, 1 for grey and 4 for colour. Each playback is paired with
// a memset of equal boxes and depth, as main compares them two by two.
void BM_RectsGrey(benchmark::State& s) { Playback(s, SmallRects(), 1); }
void BM_RectsGreyMemset(benchmark::State& s) { Memset(s, SmallRects(), 1); }
void BM_RectsColour(benchmark::State& s) { Playback(s, SmallRects(), 4); }
void BM_RectsColourMemset(benchmark::State& s) { Memset(s, SmallRects(), 4); }
void BM_SpansGrey(benchmark::State& s) { Playback(s, FullSpans(), 1); }
void BM_SpansGreyMemset(benchmark::State& s) { Memset(s, FullSpans(), 1); }
void BM_SpansColour(benchmark::State& s) { Playback(s, FullSpans(), 4); }
void BM_SpansColourMemset(benchmark::State& s) { Memset(s, FullSpans(), 4); }

// Keep the unit at milliseconds: PrintRatio multiplies by 1000 to get from time per page to pixels
// per second. The function names are also the keys main looks up.
BENCHMARK(BM_RectsGrey)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RectsGreyMemset)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RectsColour)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RectsColourMemset)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpansGrey)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpansGreyMemset)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpansColour)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpansColourMemset)->Unit(benchmark::kMillisecond);

// Both times cover the same number of pixels, so the speed ratio reduces to bound / ours. With 6
// 400 000 pixels, 20 ms against 2 ms prints 3.2e+08, 3.2e+09 and 0.100.
void PrintRatio(const char* what, double pixels, double ours, double bound)
{
    // Without a positive time for both there is nothing to divide by, so the line is left out.
    if (ours <= 0 || bound <= 0) return;
    std::printf("%s: %.3g pixels/s, memset %.3g pixels/s, playback/memset speed ratio %.3f\n", what,
                pixels * 1000.0 / ours, pixels * 1000.0 / bound, bound / ours);
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    ze_bench::RatioReporter r;
    benchmark::RunSpecifiedBenchmarks(&r);
    PrintRatio("100 000 rectangles 8x8, grey", Pixels(SmallRects()), r.times["BM_RectsGrey"], r.times["BM_RectsGreyMemset"]);
    PrintRatio("100 000 rectangles 8x8, colour", Pixels(SmallRects()), r.times["BM_RectsColour"],
               r.times["BM_RectsColourMemset"]);
    PrintRatio("full-width spans, grey", Pixels(FullSpans()), r.times["BM_SpansGrey"], r.times["BM_SpansGreyMemset"]);
    PrintRatio("full-width spans, colour", Pixels(FullSpans()), r.times["BM_SpansColour"], r.times["BM_SpansColourMemset"]);
    benchmark::Shutdown();
    return 0;
}

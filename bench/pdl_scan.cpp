// Scan conversion: a page of 10 000 random polygons (8 to 24 vertices, both
// fill rules, many self-intersecting) is scan-converted through the page
// editor, then rendered and painted into a grey band. Reports trapezoids
// per second of the conversion and pixels per second of conversion plus
// playback; the bound is a memset of the same row spans in the same order
// (what playback of the emitted shapes costs at best), measured in this run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "xpsripfilter/memory/mempool.h"
#include "xpsripfilter/pdl/band_painter.h"
#include "xpsripfilter/pdl/page_editor.h"
#include "xpsripfilter/pdl/pdl_scan_convert.h"
#include "bench/pdl_solid_page.h"
#include "bench/ratio_reporter.h"

namespace {

constexpr INT kWidth = 4800;   // 8 inches at 600 dpi
constexpr INT kHeight = 6600;  // 11 inches
constexpr int kPolygons = 10000;

// The integer figure streams of the page, one per polygon.
const std::vector<std::vector<INT>>& Polygons()
{
    // Built once from a fixed seed, so the timed conversions and the span capture see identical
    // polygons and their figures can be compared.
    static const std::vector<std::vector<INT>> page = [] {
        std::mt19937 rng(29);
        std::uniform_real_distribution<double> u(0, 1);
        std::vector<std::vector<INT>> out;
        for (int k = 0; k < kPolygons; ++k) {
            // The remainder is 0 to 16, which gives 8 to 24 vertices.
            const int n = 8 + static_cast<int>(rng() % 17);
            // Coordinates are in sixteenths of a pixel. The radius is 10 to 60 pixels, or 160 to
            // 960 units.
            const double r = (10 + 50 * u(rng)) * 16;  // units
            // The centre stays at least r from every page edge and no vertex lies farther than r
            // from it, so no polygon leaves the page. The memset bound writes the spans without
            // clipping and depends on that.
            const double cx = r + u(rng) * (kWidth * 16 - 2 * r), cy = r + u(rng) * (kHeight * 16 - 2 * r);
            // Every third polygon is tangled while the second stream value alternates with k, so
            // over six polygons both of its values meet both kinds of shape.
            const bool tangled = k % 3 == 0;
            // The sixth value must equal the number of vertex pairs pushed below. With the two
            // closing zeros a stream has 9 + 2n values, 25 for 8 vertices.
            std::vector<INT> s{1, k % 2, 1, 1, 1, n, 1};
            for (int j = 0; j < n; ++j) {
                // Random angles make the edges cross each other; evenly rising angles go round the
                // centre once and give a jagged outline without crossings.
                const double a = tangled ? u(rng) * 6.283185307179586 : 6.283185307179586 * j / n;
                const double rr = r * (0.3 + 0.7 * u(rng));
                s.push_back(static_cast<INT>(cx + rr * std::cos(a)));
                s.push_back(static_cast<INT>(cy + rr * std::sin(a)));
            }
            s.push_back(0);
            s.push_back(0);
            out.push_back(std::move(s));
        }
        return out;
    }();
    return page;
}

// Row spans of every shape the editor receives, for the memset bound.
struct Span {
    INT y, x, width;
};

// Notes the rows of each shape and then passes the call on unchanged, so the page is recorded as
// with the plain editor. spans must be set before the first fill, since both overrides write
// through it unchecked.
class CapturingEditor : public PetitPageEditor {
public:
    std::vector<Span>* spans = nullptr;
    INT FillRectangle(INT x, INT y, INT w, INT h) override
    {
        for (INT r = 0; r < h; ++r) spans->push_back({y + r, x, w});
        return PetitPageEditor::FillRectangle(x, y, w, h);
    }
    INT FillEdgePair(INT yTop, INT yBottom, INT xl, INT xr, INT dl, INT dr) override
    {
        // yBottom is inclusive, unlike the height in FillRectangle.
        for (INT r = yTop; r <= yBottom; ++r) {
            const long long k = r - yTop;
            // Edges are fixed point with 15 fraction bits, and the shift rounds down. With xl =
            // 327680 (column 10) and dl = 16384 (half a column a row), row 3 gives 376832 >> 15 =
            // 11. The 64-bit k keeps the product from overflowing INT on tall shapes.
            const long long l = (xl + dl * k) >> 15, rr = (xr + dr * k) >> 15;
            // Both end columns belong to the span, hence the + 1; l = 11 and rr = 11 is one pixel.
            // A row whose edges have crossed adds nothing.
            if (rr >= l) spans->push_back({r, static_cast<INT>(l), static_cast<INT>(rr - l + 1)});
        }
        return PetitPageEditor::FillEdgePair(yTop, yBottom, xl, xr, dl, dr);
    }
};

void StartEditor(PetitPageEditor& editor) { ze::bench::StartSolidPage(editor, kWidth, kHeight); }

// Converts the page; the trapezoids emitted, or -1.
long long Convert(PetitPageEditor& editor)
{
    // One core serves the whole page, so emitted adds up over all polygons. paint works through
    // core and core through the editor, which must therefore outlive both.
    PDLEditCoreIF core(600, 600, &editor);
    if (!core.ResetClip()) return -1;
    PDLFigurePaint paint(600, &core);
    for (const std::vector<INT>& s : Polygons()) {
        if (!paint.FillStream(s.data(), static_cast<UINT>(s.size()))) return -1;
    }
    return core.emitted;
}

const std::vector<Span>& Spans()
{
    // The capture runs once, on an editor of its own. The spans are plain values in a vector, so
    // they stay valid after the pools are gone.
    static const std::vector<Span> spans = [] {
        std::vector<Span> out;
        {
            CapturingEditor editor;
            editor.spans = &out;
            StartEditor(editor);
            Convert(editor);
        }
        DestroyAllMemPools();
        return out;
    }();
    return spans;
}

// Sums span widths, so overlapping polygons count repeatedly, just as they are painted. The first
// call may trigger the capture, which destroys all pools; call it only when no editor is alive.
double PixelCount()
{
    double n = 0;
    for (const Span& s : Spans()) n += s.width;
    return n;
}

// Left by BM_ScanConvert for main to print. The page is the same in each iteration, so the last
// count stands for all of them.
long long g_trapezoids = 0;

// Page set-up and the release of the pools are timed along with the conversion; rendering is not.
void BM_ScanConvert(benchmark::State& state)
{
    for (auto _ : state) {
        {
            PetitPageEditor editor;
            StartEditor(editor);
            g_trapezoids = Convert(editor);
            if (g_trapezoids < 0) state.SkipWithError("conversion failed");
        }
        DestroyAllMemPools();
    }
    state.counters["trapezoids/s"] =
        benchmark::Counter(static_cast<double>(g_trapezoids) * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_ScanConvertAndPaint(benchmark::State& state)
{
    std::vector<BYTE> pixels(static_cast<size_t>(kWidth) * kHeight);
    BandRaster raster{pixels.data(), kWidth, kHeight, kWidth, 1};
    for (auto _ : state) {
        {
            PetitPageEditor editor;
            StartEditor(editor);
            // The order matters: conversion records the shapes, RenderPage prepares the band, and
            // only then can Band(0) be painted. The first failure stops the chain.
            if (Convert(editor) < 0 || !editor.RenderPage() || !PaintBand(*editor.Page()->layers->Band(0), raster)) {
                state.SkipWithError("paint failed");
            }
        }
        DestroyAllMemPools();
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
    // The pixel count is taken after the loop, so a first-time capture neither enters the timing
    // nor meets a live editor.
    state.counters["pixels/s"] = benchmark::Counter(PixelCount() * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_MemsetBound(benchmark::State& state)
{
    std::vector<BYTE> pixels(static_cast<size_t>(kWidth) * kHeight);
    // Fetched before the loop to keep the capture out of the measured time.
    const std::vector<Span>& spans = Spans();
    for (auto _ : state) {
        for (const Span& s : spans) {
            std::memset(pixels.data() + static_cast<size_t>(s.y) * kWidth + s.x, 0x80, static_cast<size_t>(s.width));
        }
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
    state.counters["pixels/s"] = benchmark::Counter(PixelCount() * state.iterations(), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_ScanConvert)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanConvertAndPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemsetBound)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    ze_bench::RatioReporter r;
    benchmark::RunSpecifiedBenchmarks(&r);
    const double convert = r.times["BM_ScanConvert"], paint = r.times["BM_ScanConvertAndPaint"], bound = r.times["BM_MemsetBound"];
    const double px = PixelCount();
    // All three benchmarks must have run, for instance with no filter on the command line, as the
    // report draws on each of them. Times are in milliseconds, hence the factor 1000 below.
    if (convert > 0 && paint > 0 && bound > 0) {
        std::printf("10 000 polygons: %lld trapezoids, %.0f pixels\n", g_trapezoids, px);
        std::printf("scan conversion: %.3g trapezoids/s (%.3g ms per page)\n", g_trapezoids * 1000.0 / convert, convert);
        std::printf("conversion + playback: %.3g pixels/s; memset of the same spans: %.3g pixels/s; ratio %.3f\n",
                    px * 1000.0 / paint, px * 1000.0 / bound, bound / paint);
    }
    benchmark::Shutdown();
    return 0;
}

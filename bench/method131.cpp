// Method-131 coding of a halftoned page: the row coder over 1-bit plane rows
// and the band coder over 2-bit plane bands, each against a memory copy of
// the same bytes (the machine's bound for touching the data once). Prints
// rows per second of each and the ratio to the copy.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "xpsripfilter/pcl/method131.h"
#include "bench/ratio_reporter.h"

namespace {

using Bytes = std::vector<BYTE>;
using zepxps::CaccBandInfo;
using zepxps::CaccPageInfo;

constexpr int kRows = 128 * 52;  // a letter page at 600 dpi, in whole bands
constexpr int kRowBytes1 = 600;   // 4800 pixels at 1 bit
constexpr int kRowBytes2 = 1192;  // 4768 pixels at 2 bits

// A page-like plane: white margins and gaps, dithered tints that repeat with
// the matrix period, text-like noise in a few places.
Bytes MakePlane(int rowBytes)
{
    std::mt19937 rng(7);
    Bytes plane(static_cast<size_t>(rowBytes) * kRows, 0);
    for (int y = 0; y < kRows; ++y) {
        BYTE* row = plane.data() + static_cast<size_t>(y) * rowBytes;
        const int region = (y / 400) % 4;
        for (int x = rowBytes / 12; x < rowBytes - rowBytes / 12; ++x) {
            if (region == 0) continue;  // white
            if (region == 1) row[x] = static_cast<BYTE>(0x11 << ((x + y) & 3));
            if (region == 2) row[x] = static_cast<BYTE>((x * 7 + y * 3) % 16 < 5 ? 0xAA >> (y & 1) : 0);
            if (region == 3 && (x / 30) % 3 == 0) row[x] = static_cast<BYTE>(rng());
        }
    }
    return plane;
}

const Bytes& Plane1()
{
    static const Bytes b = MakePlane(kRowBytes1);
    return b;
}
const Bytes& Plane2()
{
    static const Bytes b = MakePlane(kRowBytes2);
    return b;
}

void BM_LineEncoder(benchmark::State& state)
{
    const Bytes& plane = Plane1();
    Bytes out(zepxps::LineEncoder::OutputBound(kRowBytes1) * 128);
    zepxps::LineEncoder encoder(kRowBytes1);
    size_t coded = 0;
    for (auto _ : state) {
        coded = 0;
        for (int y = 0; y < kRows; ++y) {
            if (y % 128 == 0) {
                encoder.Reset();
                coded = 0;
            }
            coded += encoder.EncodeLine(plane.data() + static_cast<size_t>(y) * kRowBytes1, out.data() + coded);
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_CaccEncodeBand(benchmark::State& state)
{
    const Bytes& plane = Plane2();
    const DWORD bound = zepxps::CaccEncodeBound(kRowBytes2, 128);
    Bytes out(bound);
    const CaccPageInfo page{26, 0, 0, kRowBytes2 * 4, kRows};
    for (auto _ : state) {
        for (int y = 128; y < kRows; y += 128) {  // band 0 prints a diagnostic line
            const CaccBandInfo info{kRowBytes2 * 4, kRowBytes2, 128, 2, y};
            if (zepxps::CaccEncodeBand(plane.data() + static_cast<size_t>(y) * kRowBytes2, info, out.data(), bound,
                                       page) < 0)
                state.SkipWithError("band coder failed");
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * (kRows - 128));
}

void CopyRows(benchmark::State& state, const Bytes& plane, int rowBytes, int first)
{
    Bytes out(static_cast<size_t>(rowBytes) * 128);
    for (auto _ : state) {
        for (int y = first; y < kRows; y += 128)
            std::memcpy(out.data(), plane.data() + static_cast<size_t>(y) * rowBytes, out.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * (kRows - first));
}

void BM_Memcpy1Bit(benchmark::State& state) { CopyRows(state, Plane1(), kRowBytes1, 0); }
void BM_Memcpy2Bit(benchmark::State& state) { CopyRows(state, Plane2(), kRowBytes2, 128); }

BENCHMARK(BM_LineEncoder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memcpy1Bit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CaccEncodeBand)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memcpy2Bit)->Unit(benchmark::kMillisecond);

void PrintRatio(const char* what, double rows, double coder, double copy)
{
    if (coder <= 0 || copy <= 0) return;
    // Times are in milliseconds per iteration.
    std::printf("%s: %.0f rows/s, memcpy %.0f rows/s, coder/memcpy speed ratio %.3f\n", what,
                rows * 1000.0 / coder, rows * 1000.0 / copy, copy / coder);
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    ze_bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintRatio("row coder, 600-byte rows", kRows, reporter.times["BM_LineEncoder"], reporter.times["BM_Memcpy1Bit"]);
    PrintRatio("band coder, 1192-byte rows", kRows - 128, reporter.times["BM_CaccEncodeBand"],
               reporter.times["BM_Memcpy2Bit"]);
    benchmark::Shutdown();
    return 0;
}

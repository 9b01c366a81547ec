// Raw inflate: our decoder against zlib's on the same few MB of mixed data
// (text, image-like rows, runs, incompressible bytes), compressed once at
// zlib's default level. Prints both throughputs and the ratio.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "xpsripfilter/image/inflate_raw.h"
#include "bench/ratio_reporter.h"

namespace {

using Bytes = std::vector<BYTE>;

// Produces about 4 MB: 1.5 MB of words, 600 x 2400 = 1.44 MB of gradient rows, 200 runs of 2000 to
// 4999 equal bytes, and 500 000 random bytes that deflate cannot shrink. The generator has a fixed
// seed.
Bytes MixedData()
{
    std::mt19937 rng(42);
    Bytes b;
    const char* words[] = {"<Path Data=\"M 10,20 L 30,40\" ", "Fill=\"#FF336699\" ", "colour ", "page ", "\n"};
    while (b.size() < 1500000) {
        const char* w = words[rng() % 5];
        b.insert(b.end(), w, w + std::strlen(w));
    }
    // Image-like rows: smooth gradients with noise.
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 2400; ++x) b.push_back(static_cast<BYTE>((x / 7 + y / 3 + (rng() & 3)) & 0xFF));
    for (int i = 0; i < 200; ++i) b.insert(b.end(), 2000 + rng() % 3000, static_cast<BYTE>(rng()));
    for (int i = 0; i < 500000; ++i) b.push_back(static_cast<BYTE>(rng()));
    return b;
}

Bytes RawDeflate(const Bytes& in)
{
    z_stream zs{};
    // Negative window bits select raw deflate, without zlib header or checksum, and 15 means a 32
    // KB window. The inflateInit2 call below must use the same -15.
    deflateInit2(&zs, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    // deflateBound gives the worst-case size for these settings, so a single deflate call with
    // Z_FINISH can complete; the buffer is then trimmed to total_out.
    Bytes out(deflateBound(&zs, in.size()));
    zs.next_in = const_cast<BYTE*>(in.data());
    zs.avail_in = static_cast<uInt>(in.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

const Bytes& Plain()
{
    static const Bytes b = MixedData();
    return b;
}

// Compressed once on first use and kept until exit, which lets BenchIO and the zlib streams point
// straight into it.
const Bytes& Packed()
{
    static const Bytes b = RawDeflate(Plain());
    return b;
}

// Input from memory, output into one preallocated buffer: the sink costs the
// same as zlib's output into memory.
class BenchIO : public PDLUnzipFileIO {
public:
    // Keeps references only, so both vectors must outlive the object, and out must already have
    // its full size because Write never grows it.
    BenchIO(const Bytes& in, Bytes& out) : in_(in), out_(out) {}
    // Rewinds input and output, and is needed before each pass over the data. Success is 1 here,
    // whereas Write and ReadByte report it as 0.
    int Reset() override
    {
        pos_ = 0;
        written_ = 0;
        return PrepareBuffers() ? 1 : -1;
    }
    // A block that would not fit is refused whole, with nothing copied and written_ unchanged.
    int Write(const BYTE* data, DWORD count) override
    {
        if (written_ + count > out_.size()) return 1;
        std::memcpy(out_.data() + written_, data, count);
        written_ += count;
        return 0;
    }
    // Refills the input buffer and delivers its first byte at once, which is why inputPtr_ starts
    // at the second byte and inputCount_ at n - 1. If a single byte is left, n is 1 and the count
    // becomes 0. At the end of the input it returns 1 and leaves *out alone.
    int ReadByte(BYTE* out) override
    {
        if (pos_ >= in_.size()) return 1;
        const size_t n = std::min<size_t>(kInflateInputBufferBytes, in_.size() - pos_);
        std::memcpy(inputBuffer_, in_.data() + pos_, n);
        pos_ += n;
        inputPtr_ = inputBuffer_ + 1;
        inputCount_ = static_cast<DWORD>(n - 1);
        *out = inputBuffer_[0];
        return 0;
    }
    size_t written_ = 0;

private:
    const Bytes& in_;
    Bytes& out_;
    size_t pos_ = 0;
};

// One decoder and one BenchIO serve all iterations. The check covers the return code and the
// output length, not the bytes themselves.
void BM_InflateOurs(benchmark::State& state)
{
    Bytes out(Plain().size());
    BenchIO io(Packed(), out);
    PDLInflate inflate;
    inflate.io = &io;
    for (auto _ : state) {
        io.Reset();
        if (inflate.Inflate() != 0 || io.written_ != Plain().size()) state.SkipWithError("inflate failed");
        benchmark::DoNotOptimize(out.data());
    }
    // Counts uncompressed bytes, so the throughput describes output produced, as in the zlib
    // benchmark.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Plain().size()));
}

void BM_InflateZlib(benchmark::State& state)
{
    Bytes out(Plain().size());
    for (auto _ : state) {
        z_stream zs{};
        // zlib's state is set up and freed in every iteration, so that cost is part of its time.
        inflateInit2(&zs, -15);
        zs.next_in = const_cast<BYTE*>(Packed().data());
        zs.avail_in = static_cast<uInt>(Packed().size());
        zs.next_out = out.data();
        zs.avail_out = static_cast<uInt>(out.size());
        // All input and enough output space are supplied at once, so anything but Z_STREAM_END
        // from this one call is a failure.
        if (inflate(&zs, Z_FINISH) != Z_STREAM_END) state.SkipWithError("zlib failed");
        inflateEnd(&zs);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Plain().size()));
}

BENCHMARK(BM_InflateOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InflateZlib)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    ze_bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The keys must match the names of the registered functions. The ratio compares times, so a
    // value below 1 means our decoder is faster.
    const double ours = reporter.times["BM_InflateOurs"], zlib = reporter.times["BM_InflateZlib"];
    if (ours > 0 && zlib > 0) {
        const double mb = static_cast<double>(Plain().size()) / 1e6;
        std::printf("inflate of %.1f MB (packed %.1f MB): ours %.1f ms, zlib %.1f ms, ours/zlib time ratio %.2f\n",
                    mb, static_cast<double>(Packed().size()) / 1e6, ours, zlib, ours / zlib);
    }
    benchmark::Shutdown();
    return 0;
}

#include "xpsripfilter/pcl/method131.h"

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/trace/trace.h"

namespace zepxps {

namespace {

constexpr unsigned kMaxShortRun = 31;
constexpr int kPhases = 15;

inline BYTE Control(unsigned literals, unsigned run)
{
    return static_cast<BYTE>(((literals - 1) << 5) | (run < kMaxShortRun ? run : kMaxShortRun));
}

// The bytes after a control byte whose run field is 31.
inline BYTE* WriteRunExtension(BYTE* w, unsigned run)
{
    unsigned rest = run - kMaxShortRun;
    while (rest >= 255) {
        *w++ = 0xFF;
        rest -= 255;
    }
    *w++ = static_cast<BYTE>(rest);
    return w;
}

inline unsigned RunExtensionSize(unsigned run) { return (run - kMaxShortRun) / 255 + 1; }

// The nibble cache and the mode. The row coder's tables are indexed by the
// nibble; the band coder's by (phase << 4) | nibble, so `base` is 0 for the
// row coder and phase << 4 for the band coder. The coders keep it as a local
// object so that output writes (bytes, which may alias anything the coder
// can reach through a pointer) do not force it back to memory.
template <size_t Entries>
struct Predictor {
    BYTE low[Entries];
    BYTE high[Entries];
    BYTE mode;

    BYTE Cached(unsigned base, BYTE u) const
    {
        return static_cast<BYTE>((high[base | (u >> 4)] << 4) | low[base | (u & 0x0F)]);
    }
    BYTE Predict(unsigned base, BYTE u) const { return mode != 0 ? u : Cached(base, u); }

    // Runs for literals only.
    void Learn(unsigned base, BYTE c, BYTE u)
    {
        const BYTE before = Cached(base, u);
        low[base | (u & 0x0F)] = c & 0x0F;
        high[base | (u >> 4)] = c >> 4;
        if (c == before)
            mode = 0;
        else if (c == u)
            mode = 1;
    }
};

// Columns [k, limit) that are predicted without touching any state: in mode
// 1 a byte equal to the one above; in mode 0 a zero under a zero when the
// cache predicts 0 from 0 (white areas). Neither changes the cache, the mode
// or the previous row, so skipping them 8 at a time gives the same code as
// the byte loop.
inline DWORD SkipStillColumns(const BYTE* row, const BYTE* prev, DWORD k, DWORD limit, const Predictor<16>& p)
{
    if (p.mode != 0) {
        while (k + 8 <= limit && std::memcmp(row + k, prev + k, 8) == 0) k += 8;
    } else if (p.Cached(0, 0) == 0) {
        static constexpr BYTE kZero[8] = {};
        while (k + 8 <= limit && std::memcmp(row + k, kZero, 8) == 0 && std::memcmp(prev + k, kZero, 8) == 0)
            k += 8;
    }
    return k;
}

}  // namespace

LineEncoder::LineEncoder(WORD rowLength) : previous_(static_cast<size_t>(rowLength) + 2, 0), rowLength_(rowLength) {}

void LineEncoder::Reset()
{
    std::memset(low_, 0, sizeof low_);
    std::memset(high_, 0, sizeof high_);
    std::fill(previous_.begin(), previous_.end(), 0);
    mode_ = 0;
}

DWORD LineEncoder::EncodeLine(const BYTE* __restrict row, BYTE* out)
{
    const DWORD n = rowLength_;
    if (n == 0) return 0;
    BYTE* __restrict prev = previous_.data() + 1;
    Predictor<16> pred;
    std::memcpy(pred.low, low_, sizeof low_);
    std::memcpy(pred.high, high_, sizeof high_);
    pred.mode = mode_;
    BYTE* __restrict w = out;
    BYTE* control = w++;
    unsigned run = 0, literals = 0;
    bool lastPredicted = true;
    BYTE lastAbove = 0;

    for (DWORD k = 0; k < n; ++k) {
        const BYTE c = row[k];
        const BYTE u = prev[k];
        if (c == pred.Predict(0, u)) {
            if (!lastPredicted && literals > 0) {
                *control = Control(literals, run);
                control = w++;
                run = 0;
                literals = 0;
            }
            ++run;
            lastPredicted = true;
            prev[k] = c;
            // Once in a predicted run, whole still words can be counted at once.
            const DWORD skipped = SkipStillColumns(row, prev, k + 1, n, pred);
            if (skipped == k + 1) {
                lastAbove = u;
            } else {
                run += skipped - (k + 1);
                k = skipped - 1;
                lastAbove = prev[k];  // a still column keeps the byte above
            }
            continue;
        }
        if (lastPredicted && run >= kMaxShortRun) {
            w = WriteRunExtension(w, run);
            run = kMaxShortRun;
        }
        *w++ = c;
        ++literals;
        pred.Learn(0, c, u);
        if (literals == 8) {
            *control = Control(8, run);
            control = w++;
            run = 0;
            literals = 0;
        }
        lastPredicted = false;
        prev[k] = c;
        lastAbove = u;
    }

    if (run == 0 && literals == 0) {
        w = control;  // the reserved control byte is dropped
    } else if (lastPredicted) {
        // The row's last byte goes out as a literal, learnt against the byte
        // that was above it before this row.
        const BYTE c = row[n - 1];
        --run;
        if (run >= kMaxShortRun) {
            w = WriteRunExtension(w, run);
            run = kMaxShortRun;
        }
        *w++ = c;
        pred.Learn(0, c, lastAbove);
        *control = Control(1, run);
    } else {
        *control = Control(literals, run);
    }
    mode_ = pred.mode;
    std::memcpy(low_, pred.low, sizeof low_);
    std::memcpy(high_, pred.high, sizeof high_);
    lastCoded_ = static_cast<WORD>(w - out);
    return static_cast<DWORD>(w - out);
}

DWORD CaccEncodeBound(DWORD rowBytes, DWORD rows)
{
    return rows * (rowBytes + (rowBytes + 7) / 8) + 16;
}

namespace {

// Codes rows of n bytes, with state fresh for the band.
int EncodeBandRows(const BYTE* __restrict band, DWORD n, LONG rows, BYTE* out, DWORD outSize)
{
    std::unique_ptr<BYTE[]> previous(new (std::nothrow) BYTE[n]());
    if (!previous) return kCaccBadBand;
    BYTE* __restrict prev = previous.get();
    Predictor<256> pred{};
    BYTE* const end = out + outSize;
    BYTE* __restrict w = out;
    BYTE* control = w++;
    unsigned run = 0, literals = 0;
    bool lastPredicted = true;  // not reset per row: every row ends with a literal

    for (LONG r = 0; r < rows; ++r) {
        const BYTE* row = band + static_cast<size_t>(r) * n;
        unsigned phase = 0;
        for (DWORD k = 0; k < n; ++k) {
            if (end - w < 10) return kCaccNoRoom;
            const BYTE c = row[k];
            const BYTE u = prev[k];
            const unsigned base = phase << 4;
            if (c == pred.Predict(base, u) && k + 1 != n) {
                if (!lastPredicted && literals > 0) {
                    *control = Control(literals, run);
                    control = w++;
                    run = 0;
                    literals = 0;
                }
                ++run;
                lastPredicted = true;
                // In mode 1 the cache is not read, so the phase does not matter
                // and a still run can be counted a word at a time; the last
                // column is never skipped, it is always a literal.
                if (pred.mode != 0) {
                    DWORD next = k + 1;
                    while (next + 8 < n && std::memcmp(row + next, prev + next, 8) == 0) next += 8;
                    if (next != k + 1) {
                        const DWORD skipped = next - (k + 1);
                        run += skipped;
                        phase = (phase + skipped) % kPhases;
                        k += skipped;
                    }
                }
            } else {
                if (lastPredicted && run >= kMaxShortRun) {
                    // A long run's extension must fit with its literal and the next control.
                    if (static_cast<DWORD>(end - w) < RunExtensionSize(run) + 2) return kCaccNoRoom;
                    w = WriteRunExtension(w, run);
                    run = kMaxShortRun;
                }
                *w++ = c;
                ++literals;
                if (literals == 8 || k + 1 == n) {
                    *control = Control(literals, run);
                    control = w++;
                    run = 0;
                    literals = 0;
                }
                pred.Learn(base, c, u);
                lastPredicted = false;
            }
            prev[k] = row[k];  // after a skip, row[k] is the still byte above
            phase = phase + 1 == kPhases ? 0 : phase + 1;
        }
    }
    return static_cast<int>(control - out);
}

}  // namespace

int CaccEncodeBand(const BYTE* band, const CaccBandInfo& info, BYTE* out, DWORD outSize, const CaccPageInfo& page)
{
    std::memset(out, 0, outSize);
    int result = kCaccBadBand;
    const LONG bandBits = info.bitsPerPixel;
    if (band != nullptr && info.width > 0 && info.bytesPerRow > 0 && info.rows >= 0 && bandBits > 0 &&
        bandBits <= 32 && page.width > 0 &&
        static_cast<long long>(info.width) * bandBits / 8 <= info.bytesPerRow) {
        const LONG pixels = page.width < info.width ? page.width : info.width;
        const LONG n = static_cast<LONG>(static_cast<long long>(pixels) * bandBits / 8);
        if (n >= 1 && n <= kCaccMaxRowBytes) {
            const bool pastPage = static_cast<long long>(info.firstRow) + info.rows > page.paddedHeight;
            if (n == info.bytesPerRow && !pastPage) {
                result = EncodeBandRows(band, n, info.rows, out, outSize);
            } else {
                // Crop or pad each row by the alignment into a zeroed copy.
                const size_t bytes = static_cast<size_t>(n) * info.rows;
                std::unique_ptr<BYTE[]> copy(new (std::nothrow) BYTE[bytes == 0 ? 1 : bytes]());
                if (copy) {
                    const LONG spare = info.bytesPerRow - n;
                    const LONG offset = page.alignment == 1 ? spare / 2 : page.alignment == 2 ? spare : 0;
                    for (LONG r = 0; r < info.rows; ++r) {
                        if (static_cast<long long>(info.firstRow) + r >= page.paddedHeight) {
                            std::fprintf(stderr, "line(%d) is over page length(%d)\n",
                                         static_cast<int>(info.firstRow + r), static_cast<int>(page.paddedHeight));
                            break;
                        }
                        std::memcpy(copy.get() + static_cast<size_t>(r) * n,
                                    band + static_cast<size_t>(r) * info.bytesPerRow + offset, n);
                    }
                    result = EncodeBandRows(copy.get(), n, info.rows, out, outSize);
                }
            }
            // A diagnostic line, kept off standard output (which may carry the job).
            if (result >= 0 && info.firstRow == 0) {
                char line[48];
                std::snprintf(line, sizeof line, "%dbyte(%dpixel)", static_cast<int>(n), static_cast<int>(pixels));
                ze::trace::Line(line);
            }
        }
    }
    if (result < 0) std::fputs("cacc encode error!\n", stderr);
    return result;
}

int CaccEncodeBandChecked(const BYTE* band, const CaccBandInfo* info, BYTE* out, DWORD outSize,
                          const CaccPageInfo* page)
{
    if (band == nullptr || info == nullptr || out == nullptr || page == nullptr) return 0;
    return CaccEncodeBand(band, *info, out, outSize, *page);
}

}  // namespace zepxps

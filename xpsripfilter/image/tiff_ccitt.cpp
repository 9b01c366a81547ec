/*
 * Decodes bilevel fax strips (modified Huffman, T.4 in one or two dimensions, T.6) into packed
 * rows for a line sink. After Init, one of the strip decoders runs: it pulls bits through Bits,
 * looks codes up in shared tables and turns a row into a list of changing elements, the pixel
 * positions where the colour flips. OutputRuns paints that list into a batch buffer, and CommitRow
 * hands full batches to the sink. Two-dimensional rows are coded against the previous row's list,
 * so a decoder keeps that list as reference. Methods answer 1 for success and other values for
 * failure or abort.
 */
#include "xpsripfilter/image/tiff_ccitt.h"

#include <cstring>

namespace {

// Code tables of ITU-T T.4, as (bits, run). Runs of 64 and up are make-up
// codes; 1792..2560 are the extended make-up codes that both colours share.
struct Code {
    const char* bits;
    int16_t run;
};

constexpr Code kWhiteCodes[] = {
    {"00110101", 0}, {"000111", 1}, {"0111", 2}, {"1000", 3}, {"1011", 4}, {"1100", 5}, {"1110", 6}, {"1111", 7},
    {"10011", 8}, {"10100", 9}, {"00111", 10}, {"01000", 11}, {"001000", 12}, {"000011", 13}, {"110100", 14},
    {"110101", 15}, {"101010", 16}, {"101011", 17}, {"0100111", 18}, {"0001100", 19}, {"0001000", 20},
    {"0010111", 21}, {"0000011", 22}, {"0000100", 23}, {"0101000", 24}, {"0101011", 25}, {"0010011", 26},
    {"0100100", 27}, {"0011000", 28}, {"00000010", 29}, {"00000011", 30}, {"00011010", 31}, {"00011011", 32},
    {"00010010", 33}, {"00010011", 34}, {"00010100", 35}, {"00010101", 36}, {"00010110", 37}, {"00010111", 38},
    {"00101000", 39}, {"00101001", 40}, {"00101010", 41}, {"00101011", 42}, {"00101100", 43}, {"00101101", 44},
    {"00000100", 45}, {"00000101", 46}, {"00001010", 47}, {"00001011", 48}, {"01010010", 49}, {"01010011", 50},
    {"01010100", 51}, {"01010101", 52}, {"00100100", 53}, {"00100101", 54}, {"01011000", 55}, {"01011001", 56},
    {"01011010", 57}, {"01011011", 58}, {"01001010", 59}, {"01001011", 60}, {"00110010", 61}, {"00110011", 62},
    {"00110100", 63}, {"11011", 64}, {"10010", 128}, {"010111", 192}, {"0110111", 256}, {"00110110", 320},
    {"00110111", 384}, {"01100100", 448}, {"01100101", 512}, {"01101000", 576}, {"01100111", 640},
    {"011001100", 704}, {"011001101", 768}, {"011010010", 832}, {"011010011", 896}, {"011010100", 960},
    {"011010101", 1024}, {"011010110", 1088}, {"011010111", 1152}, {"011011000", 1216}, {"011011001", 1280},
    {"011011010", 1344}, {"011011011", 1408}, {"010011000", 1472}, {"010011001", 1536}, {"010011010", 1600},
    {"011000", 1664}, {"010011011", 1728},
};

constexpr Code kBlackCodes[] = {
    {"0000110111", 0}, {"010", 1}, {"11", 2}, {"10", 3}, {"011", 4}, {"0011", 5}, {"0010", 6}, {"00011", 7},
    {"000101", 8}, {"000100", 9}, {"0000100", 10}, {"0000101", 11}, {"0000111", 12}, {"00000100", 13},
    {"00000111", 14}, {"000011000", 15}, {"0000010111", 16}, {"0000011000", 17}, {"0000001000", 18},
    {"00001100111", 19}, {"00001101000", 20}, {"00001101100", 21}, {"00000110111", 22}, {"00000101000", 23},
    {"00000010111", 24}, {"00000011000", 25}, {"000011001010", 26}, {"000011001011", 27}, {"000011001100", 28},
    {"000011001101", 29}, {"000001101000", 30}, {"000001101001", 31}, {"000001101010", 32}, {"000001101011", 33},
    {"000011010010", 34}, {"000011010011", 35}, {"000011010100", 36}, {"000011010101", 37}, {"000011010110", 38},
    {"000011010111", 39}, {"000001101100", 40}, {"000001101101", 41}, {"000011011010", 42}, {"000011011011", 43},
    {"000001010100", 44}, {"000001010101", 45}, {"000001010110", 46}, {"000001010111", 47}, {"000001100100", 48},
    {"000001100101", 49}, {"000001010010", 50}, {"000001010011", 51}, {"000000100100", 52}, {"000000110111", 53},
    {"000000111000", 54}, {"000000100111", 55}, {"000000101000", 56}, {"000001011000", 57}, {"000001011001", 58},
    {"000000101011", 59}, {"000000101100", 60}, {"000001011010", 61}, {"000001100110", 62}, {"000001100111", 63},
    {"0000001111", 64}, {"000011001000", 128}, {"000011001001", 192}, {"000001011011", 256}, {"000000110011", 320},
    {"000000110100", 384}, {"000000110101", 448}, {"0000001101100", 512}, {"0000001101101", 576},
    {"0000001001010", 640}, {"0000001001011", 704}, {"0000001001100", 768}, {"0000001001101", 832},
    {"0000001110010", 896}, {"0000001110011", 960}, {"0000001110100", 1024}, {"0000001110101", 1088},
    {"0000001110110", 1152}, {"0000001110111", 1216}, {"0000001010010", 1280}, {"0000001010011", 1344},
    {"0000001010100", 1408}, {"0000001010101", 1472}, {"0000001011010", 1536}, {"0000001011011", 1600},
    {"0000001100100", 1664}, {"0000001100101", 1728},
};

constexpr Code kExtendedMakeup[] = {
    {"00000001000", 1792}, {"00000001100", 1856}, {"00000001101", 1920}, {"000000010010", 1984},
    {"000000010011", 2048}, {"000000010100", 2112}, {"000000010101", 2176}, {"000000010110", 2240},
    {"000000010111", 2304}, {"000000011100", 2368}, {"000000011101", 2432}, {"000000011110", 2496},
    {"000000011111", 2560},
};

// Two-dimensional modes: vertical as 131 + offset, pass 160, horizontal 176.
constexpr int kPass = 160, kHorizontal = 176, kVertical0 = 131;
constexpr Code kModeCodes[] = {
    {"1", kVertical0}, {"011", kVertical0 + 1}, {"000011", kVertical0 + 2}, {"0000011", kVertical0 + 3},
    {"010", kVertical0 - 1}, {"000010", kVertical0 - 2}, {"0000010", kVertical0 - 3}, {"0001", kPass},
    {"001", kHorizontal},
};

// The longest run code has 13 bits and the longest mode code 7, so a single peek of that width
// always holds a whole code.
constexpr int kRunBits = 13;
constexpr int kModeBits = 7;
constexpr uint32_t kEol = 1;                   // 000000000001
constexpr uint32_t kUncompressed1D = 0x00F;    // 000000001111
// Equal in value to the one-dimensional code but compared over 10 bits instead of 12, so the width
// of the peek tells them apart.
constexpr uint32_t kUncompressed2D = 0x00F;    // 0000001111

// One lookup result: the decoded run or mode, and how many of the peeked bits belong to the code.
// Invalid has to be -1 because 0 is a real run length.
struct Entry {
    int16_t value = -1;  // -1: no code starts with these bits
    uint8_t length = 0;
};

// Direct lookup tables indexed by the next bits of the stream, which avoids walking the code bit
// by bit.
struct Tables {
    Entry white[1 << kRunBits];
    Entry black[1 << kRunBits];
    Entry mode[1 << kModeBits];

    template <size_t N>
    static void Fill(Entry* table, int tableBits, const Code (&codes)[N])
    {
        for (const Code& c : codes) {
            const int length = static_cast<int>(std::strlen(c.bits));
            uint32_t code = 0;
            for (int i = 0; i < length; ++i) code = (code << 1) | static_cast<uint32_t>(c.bits[i] - '0');
            // A code fills each slot that begins with its bits. White run 2 is 0111, so it takes 1
            // << 9 = 512 slots from 7 << 9 = 3584 to 4095. No code is the start of another in the
            // same table, so the ranges never overlap.
            const uint32_t first = code << (tableBits - length), count = 1u << (tableBits - length);
            for (uint32_t i = 0; i < count; ++i) table[first + i] = {c.run, static_cast<uint8_t>(length)};
        }
    }
    Tables()
    {
        Fill(white, kRunBits, kWhiteCodes);
        Fill(white, kRunBits, kExtendedMakeup);
        Fill(black, kRunBits, kBlackCodes);
        Fill(black, kRunBits, kExtendedMakeup);
        Fill(mode, kModeBits, kModeCodes);
    }
};

const Tables& CodeTables()
{
    // Built on first use and then shared read-only; C++ guarantees that a local static is
    // initialised once even with several threads.
    static const Tables tables;
    return tables;
}

// Swaps nibbles, then pairs, then single bits: 0x12 becomes 0x21, 0x84 and finally 0x48.
BYTE ReverseBits(BYTE b)
{
    b = static_cast<BYTE>((b & 0xF0) >> 4 | (b & 0x0F) << 4);
    b = static_cast<BYTE>((b & 0xCC) >> 2 | (b & 0x33) << 2);
    return static_cast<BYTE>((b & 0xAA) >> 1 | (b & 0x55) << 1);
}

// Rows are collected up to 128 KiB before each write to the sink.
constexpr uint32_t kBatchBytes = 0x20000;
constexpr uint32_t kMaxWidth = 1u << 20;

}  // namespace

// The strip's bits, first bit of the file at the top of the accumulator;
// past the strip's bytes it reads zeros and notes the overrun.
struct TiffCCITT::Bits {
    // Not owned. BeginStrip resets the whole struct, so the source must be set after it and live
    // as long as the bits are read.
    TiffStripBytes* source = nullptr;
    bool reverse = false;
    // Unread bits sit at the top; the positions below the `count` valid ones are zero, which is
    // why new bytes can simply be ORed in.
    uint64_t acc = 0;
    int count = 0;
    bool ended = false;
    bool overrun = false;

    void Fill()
    {
        // A byte fits while at most 56 bits are held, so the shift never goes negative and `count`
        // never passes 64.
        while (count <= 56 && !ended) {
            const int b = source->Next();
            if (b < 0) {
                ended = true;
                break;
            }
            const BYTE v = reverse ? ReverseBits(static_cast<BYTE>(b)) : static_cast<BYTE>(b);
            acc |= uint64_t{v} << (56 - count);
            count += 8;
        }
    }
    // Looks at the next n bits without using them; n must be at least 1, as a shift by 64 is
    // undefined. Zeros past the end are not an overrun here, so a short last code can still be
    // found with a 13-bit peek.
    uint32_t Peek(int n)
    {
        if (count < n) Fill();
        return static_cast<uint32_t>(acc >> (64 - n));
    }
    void Skip(int n)
    {
        if (count < n) Fill();
        // Only using up bits that are not there counts as an overrun. Decoders test the flag after
        // skipping a code, since the padding zeros may have completed it.
        if (count < n) overrun = true;
        acc <<= n;
        count = count > n ? count - n : 0;
    }
    int Bit()
    {
        const int b = static_cast<int>(Peek(1));
        Skip(1);
        return b;
    }
    bool Exhausted()
    {
        // Tries to refill before answering, so it is true only when neither the accumulator nor
        // the source has anything left.
        if (count == 0) Fill();
        return count == 0 && ended;
    }
    // Bytes are loaded whole, so `count % 8` is what remains of the current byte: with 51 bits
    // left it skips 3 and leaves 48.
    void AlignToByte() { Skip(count % 8); }
};

// Takes the image description and sizes the row batch; call it before a decoder method. An empty
// image answers 0, a too wide one kTiffUnsupported.
int TiffCCITT::Init(ImageStreamReader* reader, ImageLineSink* colour, const TiffFieldBlock& fields, const ImageAbortFlag* stop)
{
    reader_ = reader;
    colour_ = colour;
    fields_ = fields;
    stop_ = stop;
    width_ = fields.imageWidth;
    rowBytes_ = (width_ + 7) / 8;
    if (width_ == 0 || fields.imageLength == 0) return 0;
    // Changing elements take 4 bytes a pixel; no fax page comes near this.
    if (width_ > kMaxWidth) return kTiffUnsupported;
    // Fits as many whole rows as the batch size allows: a width of 1728 gives 216 bytes a row and
    // 606 rows a batch, while a small image fits whole.
    const uint64_t rows = uint64_t{rowBytes_} * fields.imageLength <= kBatchBytes ? fields.imageLength
                          : rowBytes_ > kBatchBytes                               ? 1
                                                                                  : kBatchBytes / rowBytes_;
    rowsPerBatch_ = static_cast<uint32_t>(rows);
    rowsInBatch_ = 0;
    rowsRemaining_ = fields.imageLength;
    return batch_.Allocate(rows * rowBytes_) ? 1 : kImageDecodeNoBuffer;
}

int TiffCCITT::Prepare()
{
    // A row can record up to width + 1 changes, and three closing entries equal to the width
    // follow them, which makes width + 4. The bounds checks in the row decoders rely on this size.
    const size_t entries = size_t{width_} + 4;
    if (!current_.Allocate(entries * sizeof(uint32_t)) || !reference_.Allocate(entries * sizeof(uint32_t)) ||
        !row_.Allocate(rowBytes_))
        return kImageDecodeNoBuffer;
    auto* ref = reinterpret_cast<uint32_t*>(reference_.get());
    // A reference with no change before the width stands for an all-white row.
    ref[0] = ref[1] = ref[2] = width_;
    return 1;
}

// Polls for an abort once per strip and clears the bit state, so nothing left over from one strip
// leaks into the next.
int TiffCCITT::BeginStrip(uint32_t index, Bits& bits)
{
    if (stop_->IsSet()) return kImageDecodeAborted;
    bits = Bits{};
    // Fill order 2 stores the first pixel in the lowest bit, so each byte is turned round on
    // loading.
    bits.reverse = fields_.fillOrder == 2;
    return 1;
}

// Stores a row that is already packed into bits. Surplus rows are dropped with success, so extra
// data after the last row is no error.
int TiffCCITT::OutputRow(const BYTE* row, bool invert)
{
    if (rowsRemaining_ == 0) return 1;  // rows past the image height
    BYTE* slot = batch_.get() + size_t{rowsInBatch_} * rowBytes_;
    if (invert) {
        for (uint32_t i = 0; i < rowBytes_; ++i) slot[i] = static_cast<BYTE>(~row[i]);
    } else {
        std::memcpy(slot, row, rowBytes_);
    }
    return CommitRow();
}

// Counts the row just placed in the batch and writes when the batch is full or the image complete.
// Callers must check rowsRemaining_ first, as it is decremented without a test.
int TiffCCITT::CommitRow()
{
    ++rowsInBatch_;
    --rowsRemaining_;
    if (rowsInBatch_ < rowsPerBatch_ && rowsRemaining_ != 0) return 1;
    const uint64_t bytes = uint64_t{rowsInBatch_} * rowBytes_;
    // The next row goes to the start of the same buffer, so the sink must be finished with the
    // bytes when WriteLines returns.
    rowsInBatch_ = 0;
    if (colour_ == nullptr || colour_->WriteLines(batch_.get(), static_cast<int>(bytes)) != static_cast<int>(bytes))
        return kTiffShortWrite;
    return 1;
}

// Paints one row from its change list. Rows start white, so entries 0 and 1 bound the first black
// run, 2 and 3 the second. A failure leaves the counters alone, and the half-painted slot is
// simply reused.
int TiffCCITT::OutputRuns(const uint32_t* changes, bool invert)
{
    if (rowsRemaining_ == 0) return 1;
    // Painted straight into the batch: black runs are 1 bits, or 0 bits on
    // an inverted row, which starts all ones instead.
    BYTE* slot = batch_.get() + size_t{rowsInBatch_} * rowBytes_;
    std::memset(slot, invert ? 0xFF : 0x00, rowBytes_);
    auto apply = [&](uint32_t i, uint32_t mask) {
        slot[i] = static_cast<BYTE>(invert ? slot[i] & ~mask : slot[i] | mask);
    };
    // Pairs of changes bound the black runs; the list ends with the width.
    for (size_t i = 0; changes[i] < width_; i += 2) {
        const uint32_t start = changes[i];
        const uint32_t end = changes[i + 1] < width_ ? changes[i + 1] : width_;
        if (end < start) return 0;
        // Zero-length runs are valid codes and leave two equal changes, which paint nothing.
        if (end == start) continue;
        const uint32_t first = start >> 3, last = (end - 1) >> 3;
        // `head` covers the first byte from the start bit on, `tail` the last byte up to the end
        // bit. A run from 3 to 14 gives 0x1F and 0xFC, with no whole byte between.
        const uint32_t head = 0xFFu >> (start & 7), tail = (0xFF00u >> (((end - 1) & 7) + 1)) & 0xFF;
        if (first == last) {
            // When both ends share a byte the masks are intersected: 2 to 5 gives 0x3F & 0xF8 =
            // 0x38.
            apply(first, head & tail);
            continue;
        }
        apply(first, head);
        if (last > first + 1) std::memset(slot + first + 1, invert ? 0x00 : 0xFF, last - first - 1);
        apply(last, tail);
    }
    return CommitRow();
}

int TiffCCITT::Finish()
{
    // Every row of the image must have come from the data.
    return rowsRemaining_ == 0 ? 1 : 0;
}


// Reads alternating white and black runs until they add up to the width. At width 8 the codes
// 0111, 10, 1000 mean runs 2, 3, 3 and give changes 2, 5, 8. A row that begins black starts with a
// white run of 0, so even entries always turn to black.
int TiffCCITT::DecodeOneDRow(Bits& bits, uint32_t* changes)
{
    const Tables& t = CodeTables();
    uint32_t position = 0, n = 0;
    int colour = 0;
    for (;;) {
        uint32_t run = 0;
        for (;;) {
            const Entry e = (colour == 0 ? t.white : t.black)[bits.Peek(kRunBits)];
            if (e.value < 0) return 0;
            bits.Skip(e.length);
            if (bits.overrun) return 0;
            run += static_cast<uint32_t>(e.value);
            // Checked after each code, so a chain of make-up codes cannot overflow the sum.
            if (run > width_) return 0;
            // Values of 64 and up are make-up codes and need more; a code below 64 ends the run. A
            // run of 1728 is therefore its make-up code followed by a run of 0.
            if (e.value < 64) break;
        }
        position += run;
        if (position > width_) return 0;
        changes[n++] = position;
        colour ^= 1;
        if (position == width_) break;
        // Runs of 0 do not advance the position, so the number of changes needs its own limit to
        // stay inside the list.
        if (n > width_) return 0;
    }
    // The closing entries stop OutputRuns and let the two-dimensional decoder look past the last
    // change without a bounds test.
    changes[n] = changes[n + 1] = changes[n + 2] = width_;
    return 1;
}

// Decodes a row against the changes of the row above. At width 8 with reference 3, 6, 8, the modes
// 011, 1, 1 mean one right of 3, exactly at 6 and exactly at 8, so the new changes are 4, 6, 8.
// The caller must supply a reference closed by three entries equal to the width.
int TiffCCITT::DecodeTwoDRow(Bits& bits, const uint32_t* reference, uint32_t* changes)
{
    const Tables& t = CodeTables();
    // Starts left of the first pixel, so a reference change at pixel 0 still counts as being to
    // the right.
    int64_t a0 = -1;
    int colour = 0;
    uint32_t n = 0;
    size_t bi = 0;
    // Reads one complete run, make-up codes included, with the same limits as DecodeOneDRow.
    auto readRun = [&](int c, uint32_t* out) {
        uint32_t run = 0;
        for (;;) {
            const Entry e = (c == 0 ? t.white : t.black)[bits.Peek(kRunBits)];
            if (e.value < 0) return false;
            bits.Skip(e.length);
            if (bits.overrun) return false;
            run += static_cast<uint32_t>(e.value);
            if (run > width_) return false;
            if (e.value < 64) break;
        }
        *out = run;
        return true;
    };
    while (a0 < static_cast<int64_t>(width_)) {
        // b1: the first change of the reference line right of a0 whose new
        // colour is the opposite of a0's; b2 the one after it.
        while (bi > 0 && static_cast<int64_t>(reference[bi - 1]) > a0) --bi;
        while (static_cast<int64_t>(reference[bi]) <= a0 && reference[bi] < width_) ++bi;
        // Even entries change to black and odd ones to white, so the index must match the current
        // colour. This step plus the read of b2 reaches two entries past the first one equal to
        // the width, hence three closing entries.
        if ((bi & 1) != static_cast<size_t>(colour)) ++bi;
        const uint32_t b1 = reference[bi], b2 = reference[bi + 1];
        const Entry e = t.mode[bits.Peek(kModeBits)];
        if (e.value < 0) return 0;
        bits.Skip(e.length);
        if (bits.overrun) return 0;
        if (e.value == kPass) {
            // Pass moves beyond b2 but records no change and keeps the colour, since the current
            // run goes on.
            a0 = b2;
        } else if (e.value == kHorizontal) {
            const uint32_t start = a0 < 0 ? 0 : static_cast<uint32_t>(a0);
            uint32_t r1 = 0, r2 = 0;
            if (!readRun(colour, &r1) || !readRun(colour ^ 1, &r2)) return 0;
            const uint64_t a1 = uint64_t{start} + r1, a2 = a1 + r2;
            // The pair is rejected as a whole if it runs past the width or its two entries would
            // not leave room for the closing ones.
            if (a2 > width_ || n + 2 > width_ + 1) return 0;
            changes[n++] = static_cast<uint32_t>(a1);
            changes[n++] = static_cast<uint32_t>(a2);
            a0 = static_cast<int64_t>(a2);
        } else {
            const int64_t a1 = static_cast<int64_t>(b1) + (e.value - kVertical0);
            // The new change may not lie left of a0, or of pixel 0 at the start of the row: b1 = 2
            // with offset -3 gives -1 and fails.
            if (a1 < (a0 < 0 ? 0 : a0) || a1 > static_cast<int64_t>(width_) || n + 1 > width_ + 1) return 0;
            changes[n++] = static_cast<uint32_t>(a1);
            a0 = a1;
            colour ^= 1;
        }
    }
    changes[n] = changes[n + 1] = changes[n + 2] = width_;
    return 1;
}

int TiffCCITT::DecodeUncompressedRow(Bits& bits, BYTE* /*row*/)
{
    // Image patterns: up to four zeros then a one are that many white pixels
    // and one black; five zeros and a one are five white pixels; six to ten
    // zeros, a one and the tag bit leave the mode after up to four whites.
    auto* changes = reinterpret_cast<uint32_t*>(current_.get());
    uint32_t position = 0, n = 0;
    int colour = 0;
    auto paint = [&](int c, uint32_t count) {
        if (count == 0) return true;
        if (position + count > width_) return false;
        // Only a change of colour is recorded, so neighbouring patterns of one colour merge. The
        // bits 0001 01 give changes 3, 4, 5 and position 6.
        if (c != colour) {
            if (n > width_) return false;
            changes[n++] = position;
            colour = c;
        }
        position += count;
        return true;
    };
    for (;;) {
        int zeros = 0;
        while (zeros <= 10 && bits.Peek(1) == 0) {
            bits.Skip(1);
            ++zeros;
            if (bits.overrun) return 0;
        }
        // Eleven zeros match no pattern, and the loop above stops there instead of running on
        // through padding.
        if (zeros > 10) return 0;
        bits.Skip(1);
        if (bits.overrun) return 0;
        if (zeros <= 4) {
            if (!paint(0, zeros) || !paint(1, 1)) return 0;
        } else if (zeros == 5) {
            if (!paint(0, 5)) return 0;
        } else {
            bits.Skip(1);  // the tag bit of the exit code
            if (!paint(0, static_cast<uint32_t>(zeros - 6))) return 0;
            if (position != width_) return 0;  // the row must be complete
            break;
        }
    }
    changes[n] = changes[n + 1] = changes[n + 2] = width_;
    return 1;
}

// Decodes strips of one-dimensional rows without EOL codes. With no marker to search for after
// damage, the first bad row ends the decode with 0.
int TiffCCITT::DecodeModifiedHuffman()
{
    if (int r = Prepare(); r != 1) return r;
    auto* changes = reinterpret_cast<uint32_t*>(current_.get());
    for (uint32_t s = 0; s < fields_.stripCount && rowsRemaining_ > 0; ++s) {
        Bits bits;
        if (int r = BeginStrip(s, bits); r != 1) return r;
        TiffStripBytes source;
        if (!source.Begin(reader_, fields_.stripOffsets[s], fields_.StripBytes(s))) return 0;
        bits.source = &source;
        for (uint32_t y = fields_.RowsInStrip(s); y > 0; --y) {
            if (DecodeOneDRow(bits, changes) != 1) return 0;
            // Rows start on byte boundaries.
            bits.AlignToByte();
            if (int r = OutputRuns(changes, true); r != 1) return r;
        }
    }
    return Finish();
}

namespace {

// Skips to the end of the next EOL (at least 11 zeros and a one); false when
// the data ends first.
template <class B>
bool SearchEol(B& bits)
{
    int zeros = 0;
    for (;;) {
        if (bits.Exhausted()) return false;
        if (bits.Bit() == 0) {
            // Zeros beyond 11 are accepted, so fill bits before an EOL are swallowed with it: 15
            // zeros and a one still end the search.
            ++zeros;
        } else {
            if (zeros >= 11) return true;
            zeros = 0;
        }
    }
}

}  // namespace

// Decodes T.4 rows that each follow an EOL. A damaged row costs only itself, because the search
// for the next EOL finds the start of the following one; running out of data during that search
// fails the decode.
int TiffCCITT::DecodeT4OneD(bool allowUncompressed)
{
    if (int r = Prepare(); r != 1) return r;
    auto* changes = reinterpret_cast<uint32_t*>(current_.get());
    const bool invert = fields_.photometric == 0;
    for (uint32_t s = 0; s < fields_.stripCount && rowsRemaining_ > 0; ++s) {
        Bits bits;
        if (int r = BeginStrip(s, bits); r != 1) return r;
        TiffStripBytes source;
        if (!source.Begin(reader_, fields_.stripOffsets[s], fields_.StripBytes(s))) return 0;
        bits.source = &source;
        for (uint32_t y = fields_.RowsInStrip(s); y > 0; --y) {
            int decoded = 0;
            if (bits.Peek(12) == kUncompressed1D) {
                bits.Skip(12);
                // If the mode is not allowed, its data is skipped up to the next EOL and `decoded`
                // stays 0, so the row comes out blank.
                if (allowUncompressed) decoded = DecodeUncompressedRow(bits, nullptr);
                else if (!SearchEol(bits)) return 0;
            } else {
                if (!SearchEol(bits)) return 0;
                decoded = DecodeOneDRow(bits, changes);
            }
            // A damaged row stands as a blank one; the next EOL resynchronises.
            const int r = decoded == 1 ? OutputRuns(changes, invert) : (std::memset(row_.get(), 0, rowBytes_), OutputRow(row_.get(), false));
            if (r != 1) return r;
        }
    }
    return Finish();
}

// Decodes T.4 rows whose EOL is followed by a tag bit: 1 for a one-dimensional row, 0 for one
// coded against the row above. The loop runs on the rows left in the image and leaves a strip when
// its data ends or the return to control is seen.
int TiffCCITT::DecodeT4TwoD(bool allowUncompressed)
{
    if (int r = Prepare(); r != 1) return r;
    auto* current = reinterpret_cast<uint32_t*>(current_.get());
    auto* reference = reinterpret_cast<uint32_t*>(reference_.get());
    const bool invert = fields_.photometric == 0;
    const size_t lineBytes = (size_t{width_} + 4) * sizeof(uint32_t);
    for (uint32_t s = 0; s < fields_.stripCount && rowsRemaining_ > 0; ++s) {
        Bits bits;
        if (int r = BeginStrip(s, bits); r != 1) return r;
        TiffStripBytes source;
        if (!source.Begin(reader_, fields_.stripOffsets[s], fields_.StripBytes(s))) return 0;
        bits.source = &source;
        // `eolRead` says the EOL before the next row is already used up; searching again would run
        // on to the one after it. `firstRow` is set while there is no valid reference row.
        bool eolRead = false, firstRow = true;
        int eols = 0;
        while (rowsRemaining_ > 0) {
            if (bits.Peek(12) == kUncompressed1D || bits.Peek(10) == kUncompressed2D) {
                bits.Skip(bits.Peek(12) == kUncompressed1D ? 12 : 10);
                const int decoded = allowUncompressed ? DecodeUncompressedRow(bits, nullptr) : 0;
                if (decoded == 1) {
                    if (int r = OutputRuns(current, invert); r != 1) return r;
                    std::memcpy(reference, current, lineBytes);
                } else {
                    std::memset(row_.get(), 0, rowBytes_);
                    if (int r = OutputRow(row_.get(), false); r != 1) return r;
                }
                eolRead = false;
                continue;
            }
            if (!eolRead && !SearchEol(bits)) break;  // the strip's data is used up
            eolRead = false;
            const bool oneD = bits.Bit() == 1;
            if (bits.overrun) break;
            if (bits.Peek(12) == kEol) {
                // EOLs with nothing between them: the return to control.
                if (oneD && ++eols >= 2) break;
                eolRead = false;
                continue;
            }
            eols = 0;
            if (firstRow && !oneD) continue;  // a strip starts with a one-dimensional row
            firstRow = false;
            const int decoded = oneD ? DecodeOneDRow(bits, current) : DecodeTwoDRow(bits, reference, current);
            if (decoded != 1) {
                std::memset(row_.get(), 0, rowBytes_);
                if (int r = OutputRow(row_.get(), false); r != 1) return r;
                // After damage the reference is made all white and two-dimensional rows are passed
                // over until a one-dimensional one gives a new starting point.
                reference[0] = reference[1] = reference[2] = width_;
                firstRow = true;
                continue;
            }
            if (int r = OutputRuns(current, invert); r != 1) return r;
            // The list is copied, not swapped, because DecodeUncompressedRow always writes to
            // current_.
            std::memcpy(reference, current, lineBytes);
            if (bits.Peek(12) == kEol) {
                bits.Skip(12);
                eolRead = true;
            }
        }
    }
    return Finish();
}

// Decodes T.6 strips, in which rows have no EOL and depend on the row above.
int TiffCCITT::DecodeT6(bool allowUncompressed)
{
    if (int r = Prepare(); r != 1) return r;
    auto* current = reinterpret_cast<uint32_t*>(current_.get());
    auto* reference = reinterpret_cast<uint32_t*>(reference_.get());
    const bool invert = fields_.photometric == 0;
    const size_t lineBytes = (size_t{width_} + 4) * sizeof(uint32_t);
    for (uint32_t s = 0; s < fields_.stripCount && rowsRemaining_ > 0; ++s) {
        Bits bits;
        if (int r = BeginStrip(s, bits); r != 1) return r;
        TiffStripBytes source;
        if (!source.Begin(reader_, fields_.stripOffsets[s], fields_.StripBytes(s))) return 0;
        bits.source = &source;
        // Each strip is coded on its own, starting from an imaginary white row.
        reference[0] = reference[1] = reference[2] = width_;
        uint32_t rows = fields_.RowsInStrip(s);
        for (;;) {
            // Two EOLs back to back. The test must come before row decoding, as a run of seven
            // zeros is no valid mode and would be taken for damage.
            if (bits.Peek(24) == ((kEol << 12) | kEol)) break;  // EOFB
            // A strip whose rows are all there may end without EOFB.
            if (rows == 0 && bits.Exhausted()) break;
            int decoded;
            if (allowUncompressed && bits.Peek(10) == kUncompressed2D) {
                bits.Skip(10);
                decoded = DecodeUncompressedRow(bits, nullptr);
            } else {
                decoded = DecodeTwoDRow(bits, reference, current);
            }
            // Without row markers there is no place to pick up again, and later rows would build
            // on a wrong reference, so damage ends the decode.
            if (decoded != 1) return 0;
            if (int r = OutputRuns(current, invert); r != 1) return r;
            std::memcpy(reference, current, lineBytes);
            if (rows > 0) --rows;
        }
    }
    return Finish();
}

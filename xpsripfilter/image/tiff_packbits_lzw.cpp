/*
 * Turns the PackBits or LZW strips of a TIFF into rows for the colour and alpha sinks. In both
 * decoders Init has to succeed before Decode, which walks the strips in order, polls the stop flag
 * and passes on the first result other than 1. The row output lives across strips, so its count of
 * remaining rows decides whether the image is complete. LZW gathers bytes into units, each one row
 * or, for YCbCr, a band of SubsamplingV rows. Strips up to kInPlaceLimit are decoded into one
 * buffer and delivered afterwards, while larger ones deliver each unit as it fills.
 */
#include "xpsripfilter/image/tiff_packbits_lzw.h"

#include <cstring>
#include <new>

namespace {
// WriteString: the strip holds all the bytes it should.
constexpr int kStripFull = 100;
// Largest strip decoded whole in memory; bigger ones go row by row.
constexpr uint64_t kInPlaceLimit = uint64_t{1} << 24;
}  // namespace

int TiffPackBits::Init(ImageStreamReader* reader, ImageLineSink* colour, ImageLineSink* alpha,
                       const TiffFieldBlock& fields, bool little, const ImageAbortFlag* stop)
{
    reader_ = reader;
    colour_ = colour;
    alpha_ = alpha;
    fields_ = fields;
    little_ = little;
    stop_ = stop;
    rowBytes_ = TiffRowBytes(fields);
    if (rowBytes_ == 0 || !row_.Allocate(rowBytes_)) return kImageDecodeNoBuffer;
    rowOutput_.reset(new (std::nothrow) TiffImageDataFixder);
    return rowOutput_ ? 1 : kImageDecodeNoObject;
}

int TiffPackBits::Decode()
{
    for (uint32_t s = 0; s < fields_.stripCount; ++s) {
        if (stop_->IsSet()) return kImageDecodeAborted;
        if (fields_.RowsInStrip(s) == 0) continue;
        if (int r = DecodeStrip(s); r != 1) return r;
    }
    // A strip whose bytes ran out before its rows leaves rows undelivered.
    return rowOutput_->RowsRemaining(fields_) == 0 ? 1 : 0;
}

// Keeps fill below rowBytes_ whenever a control byte is read, because a completed row resets it at
// once. The subtractions that check a run against the room left therefore cannot wrap.
int TiffPackBits::DecodeStrip(uint32_t index)
{
    if (!strip_.Begin(reader_, fields_.stripOffsets[index], fields_.StripBytes(index))) return 0;
    uint32_t rows = fields_.RowsInStrip(index);
    uint32_t fill = 0;
    BYTE* row = row_.get();
    while (rows > 0) {
        const int control = strip_.Next();
        // Running out of bytes between runs is not an error here. A partly filled row is dropped,
        // and Decode notices the shortfall through the row count; running out inside a run fails
        // at once.
        if (control < 0) return 1;
        // The sign picks the kind of run: control 2 copies the next 3 bytes, while 0xFE reads as
        // -2 and repeats the next byte 1 - (-2) = 3 times. The value -128 does nothing.
        const int n = static_cast<int8_t>(control);
        if (n >= 0) {
            const uint32_t run = static_cast<uint32_t>(n) + 1;
            if (run > rowBytes_ - fill) return 0;  // runs never cross rows
            if (!strip_.Copy(row + fill, run)) return kTiffShortRead;
            fill += run;
        } else if (n != -128) {
            const uint32_t run = static_cast<uint32_t>(1 - n);
            if (run > rowBytes_ - fill) return 0;
            const int value = strip_.Next();
            if (value < 0) return kTiffShortRead;
            std::memset(row + fill, value, run);
            fill += run;
        }
        if (fill == rowBytes_) {
            if (stop_->IsSet()) return kImageDecodeAborted;
            if (int r = rowOutput_->WriteRow(row, rowBytes_, little_, colour_, alpha_, fields_); r != 1) return r;
            fill = 0;
            --rows;
        }
    }
    return 1;
}

int TiffLZW::Init(ImageStreamReader* reader, ImageLineSink* colour, ImageLineSink* alpha, const TiffFieldBlock& fields,
                  bool little, const ImageAbortFlag* stop)
{
    reader_ = reader;
    colour_ = colour;
    alpha_ = alpha;
    fields_ = fields;
    little_ = little;
    stop_ = stop;
    prefix_.reset(new (std::nothrow) uint16_t[kTableSize]);
    length_.reset(new (std::nothrow) uint16_t[kTableSize]);
    suffix_.reset(new (std::nothrow) BYTE[kTableSize]);
    first_.reset(new (std::nothrow) BYTE[kTableSize]);
    offset_.reset(new (std::nothrow) uint32_t[kTableSize]);
    if (!prefix_ || !length_ || !suffix_ || !first_ || !offset_) return kImageDecodeNoBuffer;
    // Codes 0 to 255 are one-byte strings that spell themselves. New entries start at 258, so
    // these roots are set once and survive each Clear.
    for (uint32_t i = 0; i < kTableSize; ++i) {
        prefix_[i] = 0;
        length_[i] = i < 256 ? 1 : 0;
        suffix_[i] = first_[i] = static_cast<BYTE>(i);
    }
    ycc_ = fields.pixelModel == kTiffModelYCbCr;
    if (ycc_) {
        if (!TiffYCbCrBlockSizes(fields, &unitSize_, &workSize_)) return kTiffUnsupported;
        if (!work_.Allocate(workSize_)) return kImageDecodeNoBuffer;
    } else {
        unitSize_ = TiffRowBytes(fields);
    }
    if (unitSize_ == 0 || !unit_.Allocate(unitSize_)) return kImageDecodeNoBuffer;
    rowOutput_.reset(new (std::nothrow) TiffImageDataFixder);
    return rowOutput_ ? 1 : kImageDecodeNoObject;
}

int TiffLZW::Decode()
{
    for (uint32_t s = 0; s < fields_.stripCount; ++s) {
        if (stop_->IsSet()) return kImageDecodeAborted;
        if (fields_.RowsInStrip(s) == 0) continue;
        if (int r = DecodeStrip(s); r != 1) return r;
    }
    return rowOutput_->RowsRemaining(fields_) == 0 ? 1 : 0;
}

// Forgets the strings without touching the arrays: the next entry goes to 258 again, and stale
// entries above it stay out of reach because the decoding loops refuse a code beyond lastCode_ +
// 1.
void TiffLZW::ClearTable() { lastCode_ = kEndOfInformation; }

// The width follows lastCode_, so a new entry has to be recorded before the next code is read.
// With lastCode_ at 509 a code has 9 bits; once entry 510 exists it has 10, although 511 would
// still fit in 9.
int TiffLZW::ReadCode()
{
    // Early change: the width grows one code before the table needs it.
    const uint32_t width = lastCode_ < 510 ? 9 : lastCode_ < 1022 ? 10 : lastCode_ < 2046 ? 11 : 12;
    // With entry 4095 filled the table has no room left, so reading stops just as it does at the
    // end of the data.
    if (lastCode_ >= 4095) return -1;
    while (bitCount_ < width) {
        const int b = strip_.Next();
        if (b < 0) return -1;
        // Bits enter from the right, highest first. At most 11 are left over before a byte is
        // added, so the 32-bit buffer holds all pending ones; used bits remain above bitCount_ and
        // are masked off below.
        bitBuffer_ = (bitBuffer_ << 8) | static_cast<uint32_t>(b);
        bitCount_ += 8;
    }
    bitCount_ -= width;
    return static_cast<int>((bitBuffer_ >> bitCount_) & ((1u << width) - 1));
}

// Delivers the full unit and empties it. For YCbCr the sink call gets the rows still due, since
// the last band may be partial: 5 rows with v = 2 give calls with 5, 3 and 1.
int TiffLZW::FlushUnit()
{
    if (stop_->IsSet()) return kImageDecodeAborted;
    int r;
    if (ycc_) {
        r = rowOutput_->WriteYCbCrRows(rowsLeft_, unit_.get(), unitSize_, work_.get(), workSize_, colour_, fields_);
        const uint32_t v = fields_.SubsamplingV();
        rowsLeft_ = rowsLeft_ > v ? rowsLeft_ - v : 0;
    } else {
        r = rowOutput_->WriteRow(unit_.get(), unitSize_, little_, colour_, alpha_, fields_);
    }
    unitFill_ = 0;
    return r;
}

int TiffLZW::WriteString(uint32_t code)
{
    uint32_t n = length_[code];
    // The common case: the whole string fits the unit and the strip, and is
    // spelled backwards along its prefix links straight into the unit.
    if (decoded_ + n <= expected_ && unitFill_ + n <= unitSize_) {
        BYTE* end = unit_.get() + unitFill_ + n;
        uint32_t c = code;
        for (uint32_t i = n; i > 0; --i) {
            *--end = suffix_[c];
            c = prefix_[c];
        }
        unitFill_ += n;
        decoded_ += n;
        if (unitFill_ == unitSize_)
            if (int r = FlushUnit(); r != 1) return r;
        return 1;
    }
    bool full = false;
    // Clips the string to what the strip still expects. A string that ends exactly on the limit
    // takes no clipping and returns 1, so the caller then goes on to read the next code.
    if (decoded_ + n > expected_) {
        n = static_cast<uint32_t>(expected_ - decoded_);
        full = true;
    }
    // The string is spelled backwards along its prefix links; the part past
    // the strip's expected bytes is dropped.
    BYTE stack[kTableSize];
    uint32_t c = code;
    // The stack is large enough: entry 258 has length 2 and each later entry adds at most one
    // byte, so entry 4095 is no longer than 3839.
    for (uint32_t i = length_[code]; i > 0; --i) {
        stack[i - 1] = suffix_[c];
        c = prefix_[c];
    }
    const BYTE* p = stack;
    decoded_ += n;
    // A string may span several units. With a unit of 4 bytes holding 3, a string of 6 is written
    // as pieces of 1, 4 and 1, with two flushes.
    while (n > 0) {
        const uint32_t room = unitSize_ - unitFill_;
        const uint32_t piece = n < room ? n : room;
        std::memcpy(unit_.get() + unitFill_, p, piece);
        unitFill_ += piece;
        p += piece;
        n -= piece;
        if (unitFill_ == unitSize_)
            if (int r = FlushUnit(); r != 1) return r;
    }
    return full ? kStripFull : 1;
}

int TiffLZW::DecodeStrip(uint32_t index)
{
    if (!strip_.Begin(reader_, fields_.stripOffsets[index], fields_.StripBytes(index))) return 0;
    const uint32_t rows = fields_.RowsInStrip(index);
    if (ycc_) {
        const uint32_t v = fields_.SubsamplingV();
        // Rounds up to whole bands: 5 rows with v = 2 need 3 units, the last one only partly used.
        expected_ = uint64_t{(rows + v - 1) / v} * unitSize_;
    } else {
        expected_ = uint64_t{rows} * unitSize_;
    }
    rowsLeft_ = rows;
    decoded_ = 0;
    unitFill_ = 0;
    bitBuffer_ = 0;
    bitCount_ = 0;
    ClearTable();
    if (expected_ <= kInPlaceLimit) return DecodeStripInPlace();

    // A strip whose data ends after all its bytes were decoded (no end of
    // information code) is complete.
    auto ended = [this] { return decoded_ == expected_ ? 1 : 0; };
    int code = ReadCode();
    // A strip has to open with a Clear code. The loop then handles that same code, which gives
    // previous its first value.
    if (code != static_cast<int>(kClear)) return 0;
    int previous = -1;
    for (;;) {
        if (code < 0) return ended();
        if (code == static_cast<int>(kEndOfInformation)) return ended();
        if (code == static_cast<int>(kClear)) {
            ClearTable();
            code = ReadCode();
            if (code < 0 || code == static_cast<int>(kClear)) return code < 0 ? ended() : 0;
            if (code == static_cast<int>(kEndOfInformation)) return ended();
            if (code > 255) return 0;  // no string yet for any other code
            const int r = WriteString(static_cast<uint32_t>(code));
            // A full strip is a success here, since decoded_ was brought up to expected_; other
            // results are real failures or an abort.
            if (r != 1) return r == kStripFull ? ended() : r;
            previous = code;
            code = ReadCode();
            continue;
        }
        const uint32_t next = lastCode_ + 1;
        // A code more than one past the table has no string.
        if (static_cast<uint32_t>(code) > next || previous < 0) return 0;
        if (next >= kTableSize) return 0;
        // The new entry ends with the first byte of the current string. When the code is the entry
        // being made, that string starts like the previous one: after code 65, code 258 means the
        // bytes 65, 65.
        const uint32_t firstByte = static_cast<uint32_t>(code) == next ? first_[previous] : first_[code];
        prefix_[next] = static_cast<uint16_t>(previous);
        suffix_[next] = static_cast<BYTE>(firstByte);
        first_[next] = first_[previous];
        length_[next] = static_cast<uint16_t>(length_[previous] + 1);
        // The entry has to be complete before WriteString runs, because the code may name this
        // very entry.
        lastCode_ = next;
        const int r = WriteString(static_cast<uint32_t>(code));
        if (r != 1) return r == kStripFull ? ended() : r;
        previous = code;
        code = ReadCode();
    }
}

int TiffLZW::DecodeStripInPlace()
{
    const uint32_t expected = static_cast<uint32_t>(expected_);
    if (expected == 0) return 1;
    // The buffer is kept between strips and only replaced when a larger one is needed.
    if (stripBuffer_.size() < expected && !stripBuffer_.Allocate(expected)) return kImageDecodeNoBuffer;
    BYTE* out = stripBuffer_.get();
    uint32_t position = 0;
    uint32_t previousAt = 0, previousLength = 0;
    int previous = -1;
    // Appends `length` bytes from `from` (earlier in the strip, or the root
    // byte) and answers false when the strip is full.
    auto append = [&](int code, uint32_t length) {
        // Remembers where this string begins, as the next table entry will point there.
        previousAt = position;
        previousLength = length;
        uint32_t n = length;
        if (n > expected - position) n = expected - position;
        if (code < 256) {
            if (n) out[position] = static_cast<BYTE>(code);
        } else {
            // The source lies wholly before position: an entry covers an earlier string and the
            // first byte after it, both written by now. The ranges therefore do not overlap.
            std::memcpy(out + position, out + offset_[code], n);
        }
        position += n;
        return n == length && position < expected;
    };
    int code = ReadCode();
    if (code != static_cast<int>(kClear)) return 0;
    bool full = false;
    for (;;) {
        if (code < 0 || code == static_cast<int>(kEndOfInformation)) break;
        if (code == static_cast<int>(kClear)) {
            ClearTable();
            code = ReadCode();
            if (code == static_cast<int>(kClear)) return 0;
            if (code < 0 || code == static_cast<int>(kEndOfInformation)) break;
            if (code > 255) return 0;
            full = !append(code, 1);
            previous = code;
            if (full) break;
            code = ReadCode();
            continue;
        }
        const uint32_t next = lastCode_ + 1;
        if (static_cast<uint32_t>(code) > next || previous < 0 || next >= kTableSize) return 0;
        // The new entry is the previous string and one byte more; that byte
        // is the first of what comes next, so the entry stands where the
        // previous string began.
        offset_[next] = previousAt;
        length_[next] = static_cast<uint16_t>(previousLength + 1);
        lastCode_ = next;
        if (static_cast<uint32_t>(code) == next) {
            // Its own string: the previous one and its first byte, which
            // overlap the copy by one byte.
            const uint32_t at = position;
            const uint32_t length = previousLength + 1;
            uint32_t n = length < expected - at ? length : expected - at;
            const uint32_t copied = n < previousLength ? n : previousLength;
            std::memcpy(out + at, out + previousAt, copied);
            // The previous string ends where this one starts, so the first copy is free of overlap
            // and the last byte is taken from its beginning. With byte 65 at 0, code 258 writes 65
            // at 1 and again at 2.
            if (n > copied) out[at + copied] = out[previousAt];
            previousAt = at;
            previousLength = length;
            position += n;
            full = n < length || position == expected;
        } else {
            full = !append(code, code < 256 ? 1 : length_[code]);
        }
        previous = code;
        if (full) break;
        code = ReadCode();
    }
    // A short strip fails before any of its rows are delivered, unlike on the row-by-row path,
    // where earlier units have already gone out.
    if (position != expected) return 0;
    // Whole units to the row output, now that no string refers to them.
    for (uint32_t at = 0; at + unitSize_ <= expected; at += unitSize_) {
        if (stop_->IsSet()) return kImageDecodeAborted;
        int r;
        if (ycc_) {
            r = rowOutput_->WriteYCbCrRows(rowsLeft_, out + at, unitSize_, work_.get(), workSize_, colour_, fields_);
            const uint32_t v = fields_.SubsamplingV();
            rowsLeft_ = rowsLeft_ > v ? rowsLeft_ - v : 0;
        } else {
            r = rowOutput_->WriteRow(out + at, unitSize_, little_, colour_, alpha_, fields_);
        }
        if (r != 1) return r;
    }
    decoded_ = position;
    return 1;
}

// The raw inflate against zlib's deflate, hand-made streams for the corners
// zlib never writes, and damaged streams that must fail cleanly.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "xpsripfilter/image/inflate_raw.h"
#include "xpsripfilter/image/tests/inflate_memory_io.h"

namespace {

using Bytes = std::vector<BYTE>;

// The window size of -15 asks zlib for a raw stream, with no header or checksum, over a 32 KB
// window. deflateBound makes the buffer large enough for a single Z_FINISH call to end the stream,
// and total_out then trims it.
Bytes RawDeflate(const Bytes& in, int level, int strategy)
{
    z_stream zs{};
    EXPECT_EQ(deflateInit2(&zs, level, Z_DEFLATED, -15, 9, strategy), Z_OK);
    Bytes out(deflateBound(&zs, in.size()) + 16);
    zs.next_in = const_cast<BYTE*>(in.data());
    zs.avail_in = static_cast<uInt>(in.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

struct InflateRun {
    int result;
    Bytes output;
    std::vector<DWORD> writes;
};

// refill caps how many input bytes arrive at a time. refuseWriteAt is the number of writes
// accepted before Write starts to return 7, and -1 refuses none. A refused write still appears in
// writes, but its bytes are not in output. Reset has to come before Inflate, since it prepares the
// buffers.
InflateRun RunInflate(const Bytes& stream, size_t refill = kInflateInputBufferBytes, int refuseWriteAt = -1)
{
    MemoryUnzipIO io(stream.data(), stream.size(), refill);
    io.refuseWriteAt = refuseWriteAt;
    PDLInflate inflate;
    inflate.io = &io;
    EXPECT_EQ(io.Reset(), 1);
    InflateRun run;
    run.result = inflate.Inflate();
    run.output = io.output;
    run.writes = io.writes;
    return run;
}

Bytes RandomBytes(size_t n, uint32_t seed)
{
    std::mt19937 rng(seed);
    Bytes b(n);
    for (auto& x : b) x = static_cast<BYTE>(rng());
    return b;
}

// Repeated words give matches at many distances. The modulus below must equal the number of words,
// and the resize may cut the last word short.
Bytes TextLike(size_t n, uint32_t seed)
{
    static const char* words[] = {"page ", "colour ", "the ", "printer ", "raster ", "band ", "toner\n",
                                  "of ", "a ", "<Glyphs ", "Fill=\"#FF000000\" ", "0.5 ", "1200 "};
    std::mt19937 rng(seed);
    Bytes b;
    while (b.size() < n) {
        const char* w = words[rng() % 13];
        b.insert(b.end(), w, w + std::strlen(w));
    }
    b.resize(n);
    return b;
}

Bytes Pathological(size_t n, uint32_t seed)
{
    // Long runs, short periods and random bursts: stresses overlapping
    // copies, distance 1 and window wrap.
    std::mt19937 rng(seed);
    Bytes b;
    while (b.size() < n) {
        switch (rng() % 4) {
        // A run of 300 to 5299 equal bytes, which a compressor can code as copies at distance 1.
        case 0: b.insert(b.end(), 300 + rng() % 5000, static_cast<BYTE>(rng())); break;
        // Two alternating bytes: copies at distance 2 that are longer than 2 read bytes they have
        // just written.
        case 1: {
            const BYTE a = static_cast<BYTE>(rng()), c = static_cast<BYTE>(rng());
            for (int i = 0, k = 100 + rng() % 2000; i < k; ++i) b.push_back(i & 1 ? a : c);
            break;
        }
        case 2:
            for (int i = 0, k = rng() % 700; i < k; ++i) b.push_back(static_cast<BYTE>(rng()));
            break;
        default:
            // Repeats 1000 bytes from 32669 to 32768 back, close to the largest distance deflate
            // can express. Source and end advance together, so the distance stays constant through
            // the loop. Until 40000 bytes exist this case adds nothing and the outer loop draws
            // again.
            if (b.size() > 40000) {
                const size_t from = b.size() - 32768 + rng() % 100;
                for (int i = 0; i < 1000; ++i) b.push_back(b[from + i]);
            }
        }
    }
    b.resize(n);
    return b;
}

struct Corpus {
    const char* name;
    Bytes data;
};

// The large entries exceed 65536 bytes, so their output takes more than one write; the last entry
// is exactly that size, and the empty one produces no data at all.
std::vector<Corpus> MakeCorpus()
{
    return {
        {"empty", {}},
        {"one byte", {0x42}},
        {"random 100000", RandomBytes(100000, 1)},
        {"text 150000", TextLike(150000, 2)},
        {"zeros 100000", Bytes(100000, 0)},
        {"pathological 200000", Pathological(200000, 3)},
        {"exact window", TextLike(65536, 4)},
    };
}

TEST(InflateRawTest, MatchesZlibAcrossLevelsAndStrategies)
{
    // The strategies steer zlib to different block contents: Z_HUFFMAN_ONLY has no copies, Z_RLE
    // only copies at distance 1, and Z_FIXED no dynamic code tables. Level 0 gives stored blocks.
    const int strategies[] = {Z_DEFAULT_STRATEGY, Z_FILTERED, Z_HUFFMAN_ONLY, Z_RLE, Z_FIXED};
    for (const Corpus& c : MakeCorpus()) {
        for (int level = 0; level <= 9; ++level) {
            for (int strategy : strategies) {
                const Bytes stream = RawDeflate(c.data, level, strategy);
                const InflateRun run = RunInflate(stream);
                ASSERT_EQ(run.result, kInflateOk) << c.name << " level " << level << " strategy " << strategy;
                ASSERT_EQ(run.output, c.data) << c.name << " level " << level << " strategy " << strategy;
                // Each write but the last must be a full window: 100000 bytes arrive as 65536 and
                // 34464. Comparing i + 1 with the size keeps the loop right for empty output,
                // where size() - 1 would wrap round.
                for (size_t i = 0; i + 1 < run.writes.size(); ++i) ASSERT_EQ(run.writes[i], kInflateWindowBytes);
            }
        }
    }
}

TEST(InflateRawTest, InputInTinyRefillsDecodesTheSame)
{
    const Bytes data = Pathological(150000, 9);
    const Bytes stream = RawDeflate(data, 6, Z_DEFAULT_STRATEGY);
    // With a refill of 1 each input byte needs its own ReadByte call, so codes, extra bits and
    // table headers are all split across refills.
    for (size_t refill : {size_t{1}, size_t{3}, size_t{1000}}) {
        const InflateRun run = RunInflate(stream, refill);
        ASSERT_EQ(run.result, kInflateOk) << refill;
        EXPECT_EQ(run.output, data) << refill;
    }
}

TEST(InflateRawTest, ExactWindowIsOneWriteAndNoFinalFlush)
{
    const Bytes data = RandomBytes(65536, 5);
    const InflateRun run = RunInflate(RawDeflate(data, 6, Z_DEFAULT_STRATEGY));
    ASSERT_EQ(run.result, kInflateOk);
    // The sink records the count of every write, so an extra flush of zero bytes would show up as
    // a second entry.
    EXPECT_EQ(run.writes, std::vector<DWORD>{65536});
}

TEST(InflateRawTest, ObjectDecodesStreamsInTurn)
{
    // The second stream reuses the fixed tables built for the first.
    const Bytes a = TextLike(5000, 6), b = TextLike(7000, 7);
    const Bytes sa = RawDeflate(a, 6, Z_FIXED), sb = RawDeflate(b, 6, Z_FIXED);
    PDLInflate inflate;
    // The inflate object outlives both streams while the reader is made anew for each, so io must
    // be pointed at the new reader before Inflate runs.
    for (const auto& [stream, data] : {std::pair{sa, a}, std::pair{sb, b}}) {
        MemoryUnzipIO io(stream.data(), stream.size());
        inflate.io = &io;
        ASSERT_EQ(io.Reset(), 1);
        ASSERT_EQ(inflate.Inflate(), kInflateOk);
        EXPECT_EQ(io.output, data);
    }
}

// Deflate bit order: fields least significant bit first, Huffman codes most
// significant bit first.
class BitWriter {
public:
    // For plain fields: value 6 in 3 bits goes out as 0, 1, 1.
    void Bits(uint32_t value, int n)
    {
        for (int i = 0; i < n; ++i) Bit((value >> i) & 1);
    }
    // For Huffman codes: code 6 in 3 bits goes out as 1, 1, 0.
    void Code(uint32_t code, int n)
    {
        for (int i = n - 1; i >= 0; --i) Bit((code >> i) & 1);
    }
    void AlignAndBytes(const Bytes& b)
    {
        // Dropping the bit position makes the next bit open a new byte; the unused high bits of
        // the last byte stay zero, as padding. If the writer is already at a byte boundary nothing
        // is skipped.
        count_ = 0;
        bytes_.insert(bytes_.end(), b.begin(), b.end());
    }
    // Fixed-Huffman literal/length symbol.
    void Fixed(int symbol)
    {
        // Each range starts from its own base code: 'A' (65) becomes 0x71 in 8 bits, 256 seven
        // zero bits, 257 the value 1 in 7 bits and 285 the value 0xC5 in 8 bits.
        if (symbol < 144) Code(0x30 + symbol, 8);
        else if (symbol < 256) Code(0x190 + symbol - 144, 9);
        else if (symbol < 280) Code(symbol - 256, 7);
        else Code(0xC0 + symbol - 280, 8);
    }
    Bytes Done() const { return bytes_; }

private:
    void Bit(uint32_t b)
    {
        // count_ is the next free bit of the last byte, and 0 means there is no partly filled
        // byte, so one is added before the bit is set.
        if (count_ == 0) bytes_.push_back(0);
        bytes_.back() |= static_cast<BYTE>(b << count_);
        count_ = (count_ + 1) & 7;
    }
    Bytes bytes_;
    int count_ = 0;
};

// The length field has 16 bits, so data may hold at most 65535 bytes. A block starts and ends on a
// byte boundary, which lets callers join blocks by appending their bytes.
Bytes StoredBlock(const Bytes& data, bool final, bool breakComplement = false)
{
    BitWriter w;
    w.Bits(final ? 1 : 0, 1);
    w.Bits(0, 2);
    const uint32_t len = static_cast<uint32_t>(data.size());
    // Length, then its complement, both low byte first: 3 bytes of data give 03 00 FC FF.
    // breakComplement turns the final FF into FE, so the two no longer agree.
    Bytes header = {static_cast<BYTE>(len), static_cast<BYTE>(len >> 8), static_cast<BYTE>(~len),
                    static_cast<BYTE>(~len >> 8)};
    if (breakComplement) header[3] ^= 1;
    w.AlignAndBytes(header);
    Bytes out = w.Done();
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

TEST(InflateRawTest, StoredBlocksIncludingEmpty)
{
    // 4465 bytes, which with the 65535 of the largest possible stored block make 70000, more than
    // one window. The empty block in front must neither end the stream nor add output.
    const Bytes payload = RandomBytes(70000 - 65535, 8);
    Bytes stream = StoredBlock({}, false);
    const Bytes big = RandomBytes(65535, 10);
    const Bytes b1 = StoredBlock(big, false);
    const Bytes b2 = StoredBlock(payload, true);
    stream.insert(stream.end(), b1.begin(), b1.end());
    stream.insert(stream.end(), b2.begin(), b2.end());
    // Refills of 7 bytes make block headers and stored data straddle refills.
    const InflateRun run = RunInflate(stream, 7);
    ASSERT_EQ(run.result, kInflateOk);
    Bytes expected = big;
    expected.insert(expected.end(), payload.begin(), payload.end());
    EXPECT_EQ(run.output, expected);

    EXPECT_EQ(RunInflate(StoredBlock({}, true)).result, kInflateOk);
    EXPECT_EQ(RunInflate(StoredBlock({1, 2, 3}, true, true)).result, kInflateBadData);
}

TEST(InflateRawTest, LargestDistanceCopiesFromWindowStart)
{
    const Bytes head = RandomBytes(32768, 11);
    // The stored block ends on a byte boundary, so the bits of a separately built fixed block can
    // follow it directly.
    Bytes stream = StoredBlock(head, false);
    BitWriter w;
    w.Bits(1, 1);
    w.Bits(1, 2);
    w.Fixed(285);       // length 258
    w.Code(29, 5);      // distance code 29: 24577 + 13 extra bits
    w.Bits(8191, 13);   // = 32768
    w.Fixed(256);
    const Bytes tail = w.Done();
    stream.insert(stream.end(), tail.begin(), tail.end());
    const InflateRun run = RunInflate(stream);
    ASSERT_EQ(run.result, kInflateOk);
    ASSERT_EQ(run.output.size(), 32768u + 258u);
    // At 32768 bytes of output, a distance of 32768 reaches back to the very first byte, so the
    // copy must repeat the first 258 bytes of head.
    EXPECT_TRUE(std::equal(head.begin(), head.begin() + 258, run.output.begin() + 32768));
}

// One byte of output, then a copy of length 3. Distance code 0 means distance 1 and gives AAAA;
// code 1 means distance 2, which reaches before the only byte written. Codes 30 and 31 fit the
// 5-bit field but stand for no distance.
Bytes FixedLiteralThenMatch(int distanceCode, int extraBits, uint32_t extra)
{
    BitWriter w;
    w.Bits(1, 1);
    w.Bits(1, 2);
    w.Fixed('A');
    w.Fixed(257);  // length 3
    w.Code(static_cast<uint32_t>(distanceCode), 5);
    w.Bits(extra, extraBits);
    w.Fixed(256);
    return w.Done();
}

// A dynamic block: literal 'A' and end of block (and, with a length code,
// 257 with one 1-bit distance code), written through a code-length code.
Bytes DynamicBlock(bool withMatch, int extraLiteralLengths)
{
    BitWriter w;
    w.Bits(1, 1);
    w.Bits(2, 2);
    const int hlit = 257 + (withMatch ? 1 : 0) + extraLiteralLengths;
    w.Bits(static_cast<uint32_t>(hlit - 257), 5);
    w.Bits(0, 5);   // HDIST 1
    w.Bits(14, 4);  // HCLEN 18
    // Code-length code: 0, 1, 2 and 18 each 2 bits (codes 00, 01, 10, 11).
    const int clOrder[18] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1};
    // The lengths are sent in the fixed order of clOrder, where symbol 1 is the eighteenth, hence
    // HCLEN 18.
    for (int s : clOrder) w.Bits(s == 0 || s == 1 || s == 2 || s == 18 ? 2 : 0, 3);
    // The four used symbols have equal lengths, so their codes run in symbol order: 0, 1 and 2
    // stand for themselves and 18 gets 3. No other symbol may be passed.
    auto cl = [&](int symbol) { w.Code(symbol == 18 ? 3 : static_cast<uint32_t>(symbol), 2); };
    // Both choices fill the code space exactly: 1/2 + 1/2 without a match, and 1/4 + 1/4 + 1/2
    // with it, where 257 takes the 1-bit code.
    const int aLen = withMatch ? 2 : 1, eobLen = withMatch ? 2 : 1;
    // Symbol 18 repeats a zero length 11 to 138 times, and its 7 extra bits hold the count less
    // 11. 65 zeros lead up to 'A'; the 190 symbols from 66 to 255 need two repeats, 138 + 52; the
    // next length is that of 256.
    cl(18), w.Bits(65 - 11, 7);
    cl(aLen);
    cl(18), w.Bits(138 - 11, 7);
    cl(18), w.Bits(52 - 11, 7);
    cl(eobLen);
    if (withMatch) cl(1);
    for (int i = 0; i < extraLiteralLengths; ++i) cl(0);
    // At least one distance length has to be sent, so a block without copies sends a single zero.
    cl(withMatch ? 1 : 0);  // the one distance length
    if (withMatch) {
        // Literal codes: 257 -> 0, 'A' -> 10, 256 -> 11; distance 0 -> 0.
        w.Code(2, 2), w.Code(0, 1), w.Code(0, 1), w.Code(3, 2);
    } else {
        // 'A' -> 0, 256 -> 1.
        w.Code(0, 1), w.Code(1, 1);
    }
    return w.Done();
}

// Empty fixed blocks, then one with a literal.
Bytes EmptyFixedBlocks()
{
    BitWriter w;
    // Each empty block takes 10 bits, 3 of header and 7 for end of block, so the following blocks
    // begin in the middle of a byte.
    for (int i = 0; i < 3; ++i) {
        w.Bits(0, 1);
        w.Bits(1, 2);
        w.Fixed(256);
    }
    w.Bits(1, 1);
    w.Bits(1, 2);
    w.Fixed('z');
    w.Fixed(256);
    return w.Done();
}

TEST(InflateRawTest, HandMadeBlocks)
{
    struct Case {
        const char* name;
        Bytes stream;
        int result;
        std::string output;
    };
    // The two cases without distances differ by one zero length: a set with no distance code is
    // accepted with HLIT 257 and refused with 258. In the block type 3 case, 0x07 holds the final
    // bit and both type bits.
    const Case cases[] = {
        {"fixed match at distance 1", FixedLiteralThenMatch(0, 0, 0), kInflateOk, "AAAA"},
        {"distance beyond the output so far", FixedLiteralThenMatch(1, 0, 0), kInflateBadData, ""},
        {"fixed distance code 30", FixedLiteralThenMatch(30, 0, 0), kInflateBadData, ""},
        {"fixed distance code 31", FixedLiteralThenMatch(31, 0, 0), kInflateBadData, ""},
        {"dynamic, no distances, HLIT 257", DynamicBlock(false, 0), kInflateOk, "A"},
        {"dynamic, no distances, HLIT 258", DynamicBlock(false, 1), kInflateBadData, ""},
        {"dynamic, one 1-bit distance code", DynamicBlock(true, 0), kInflateOk, "AAAA"},
        {"block type 3", {0x07, 0x00}, kInflateBadData, ""},
        {"empty fixed blocks", EmptyFixedBlocks(), kInflateOk, "z"},
    };
    for (const Case& c : cases) {
        const InflateRun run = RunInflate(c.stream);
        EXPECT_EQ(run.result, c.result) << c.name;
        // Output is compared for successful streams only, so the empty strings of the failing
        // cases say nothing about what was written before the error.
        if (c.result == kInflateOk) {
            EXPECT_EQ(std::string(run.output.begin(), run.output.end()), c.output) << c.name;
        }
    }
}

TEST(InflateRawTest, RefusedCodeSets)
{
    // Three 1-bit codes need 3/2 of the code space, while lengths 1 and 2 fill just 3/4 of it.
    // Length 16 is above deflate's limit of 15.
    const BYTE overSubscribed[3] = {1, 1, 1};
    const BYTE incomplete[3] = {1, 2, 0};
    const BYTE singleOneBit[2] = {0, 1};
    const BYTE tooLong[2] = {1, 16};
    HuffmanEntry* t = nullptr;
    // Carries the wanted table width in and the width used out, so it is set again before each
    // call.
    int bits = 9;
    EXPECT_EQ(BuildHuffmanTable(overSubscribed, 3, 3, kHuffmanKindSimple, &t, &bits), kInflateBadData);
    bits = 9;
    EXPECT_EQ(BuildHuffmanTable(incomplete, 3, 3, kHuffmanKindSimple, &t, &bits), kInflateBadData);
    bits = 9;
    EXPECT_EQ(BuildHuffmanTable(tooLong, 2, 2, kHuffmanKindSimple, &t, &bits), kInflateBadData);
    bits = 9;
    // One 1-bit code fills half the space, yet is accepted for distances. Bit 0 leads to code 1,
    // and the half without a code must be marked invalid.
    ASSERT_EQ(BuildHuffmanTable(singleOneBit, 2, 0, kHuffmanKindDistance, &t, &bits), kInflateOk);
    EXPECT_EQ(bits, 1);
    EXPECT_EQ(t[0].tag, 0);
    EXPECT_EQ(t[0].value, 2);  // distance code 1
    EXPECT_EQ(t[1].tag, kHuffmanInvalid);
    FreeHuffmanTable(t);
    FreeHuffmanTable(nullptr);
}

TEST(InflateRawTest, RefusedWritesStopTheStream)
{
    // 200000 bytes need several window writes, so a refusal comes while the stream is still being
    // decoded. With stored data and with literals the sink's own 7 is passed on; zeros compress to
    // long copies, so there the window fills inside one.
    const Bytes literals = RandomBytes(200000, 12);
    EXPECT_EQ(RunInflate(RawDeflate(literals, 0, Z_DEFAULT_STRATEGY), kInflateInputBufferBytes, 1).result, 7);
    EXPECT_EQ(RunInflate(RawDeflate(literals, 6, Z_HUFFMAN_ONLY), kInflateInputBufferBytes, 0).result, 7);
    // A window that fills during a copy: the refusal becomes 9.
    const Bytes zeros(200000, 0);
    EXPECT_EQ(RunInflate(RawDeflate(zeros, 9, Z_DEFAULT_STRATEGY), kInflateInputBufferBytes, 0).result,
              kInflateWindowWriteFailed);
}

TEST(InflateRawTest, TruncatedAndMutatedStreamsFailCleanly)
{
    const Bytes data = Pathological(120000, 13);
    const int strategies[] = {Z_DEFAULT_STRATEGY, Z_FIXED, Z_HUFFMAN_ONLY};
    std::mt19937 rng(14);
    for (int strategy : strategies) {
        const Bytes stream = RawDeflate(data, 6, strategy);
        // Tries up to 97 prefixes, from the empty one on. Each lacks at least the last byte, which
        // holds the end of the final block, so none may succeed.
        for (size_t cut = 0; cut < stream.size(); cut += 1 + stream.size() / 97) {
            const Bytes shortStream(stream.begin(), stream.begin() + static_cast<long>(cut));
            const int r = RunInflate(shortStream).result;
            EXPECT_NE(r, kInflateOk) << cut;
            EXPECT_NE(r, kInflateNoMemory);
            EXPECT_NE(r, 6);
        }
        for (int i = 0; i < 300; ++i) {
            Bytes damaged = stream;
            // Changes 1 to 4 bytes among the first 400, where the early headers and codes are. A
            // XOR with 1 to 255 changes the byte, though a second hit on the same place can undo
            // it. Damaged data may still decode, so success is allowed and only the memory result
            // and the output size are checked.
            for (int k = 0, n = 1 + rng() % 4; k < n; ++k)
                damaged[rng() % std::min<size_t>(damaged.size(), 400)] ^= static_cast<BYTE>(1 + rng() % 255);
            const InflateRun run = RunInflate(damaged);
            EXPECT_NE(run.result, kInflateNoMemory);
            EXPECT_LE(run.output.size(), 64u * 1024 * 1024);
        }
    }
}

}  // namespace

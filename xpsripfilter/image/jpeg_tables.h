#pragma once
// Quantisation and Huffman tables of the JPEG decoder (T.81 Annex C, F.2.2),
// also used on their own by the TIFF reader's old-style JPEG decoding.

#include <cstdint>
#include <memory>

class ImageStreamReader;

// Zig-zag position k -> natural (row-major) index; entries 64..79 are 63 so
// that a zero run overshooting the block lands on the last coefficient.
extern const int32_t kJpegNaturalOrder[80];

struct JpegQuantTable {
  int32_t precision = 0;    // Pq: 0 8-bit values, 1 16-bit values
  int32_t destination = 0;  // Tq
  int32_t values[64] = {};  // natural order

  // 64 bytes are 8-bit values, any other count 128 bytes of 16-bit values.
  static void Load(const uint8_t* bytes, JpegQuantTable* table, int byteCount);
};

void JpegDequantizeBlock(int32_t* coefficients, const JpegQuantTable& table);

// Bit-level status beside a result: 0 success, -1 end of data, a marker
// other than DNL or an invalid code, 220 (0xDC) a DNL marker.
constexpr int kJpegBitsOk = 0;
constexpr int kJpegBitsFailed = -1;
constexpr int kJpegBitsDnl = 0xDC;

class JpegHuffmanTable {
public:
  static constexpr int kLookBits = 10;

  JpegHuffmanTable(ImageStreamReader* reader, int classAndDestination);
  ~JpegHuffmanTable() = default;
  JpegHuffmanTable(const JpegHuffmanTable&) = delete;
  JpegHuffmanTable& operator=(const JpegHuffmanTable&) = delete;

  // counts must be set first. False when an array cannot be allocated.
  bool Build(int symbolCount, const uint8_t* symbolBytes);

  // Decoding on the table's own copy of the bit state, straight from the
  // reader (the TIFF reader's old-style JPEG path).
  int ReadBit();
  int DecodeSymbol(int* status);
  int ReceiveBits(int n, int* status);
  int DecodeDifference(int* value);
  int DecodeAcBlock(int32_t* block);
  int DecodeAcFirst(int32_t* block, int ss, int se, int al);
  int DecodeAcRefine(int32_t* block, int ss, int se, int al);

  ImageStreamReader* reader;
  int32_t tableClass;
  int32_t destination;
  int32_t counts[17] = {};  // index = code length 1..16
  std::unique_ptr<int32_t[]> symbols;
  std::unique_ptr<int32_t[]> codeSizes;
  std::unique_ptr<int32_t[]> codes;
  int32_t symbolCount = 0;
  int32_t valPtr[17] = {};
  int32_t minCode[17] = {};
  int32_t maxCode[18] = {};  // maxCode[17] is a sentinel that ends the search
  int32_t bitsLeft = 0;
  uint8_t bitByte = 0;
  int32_t eobRun = 0;

  // Lookahead on the first kLookBits bits: symbol and code length, length 0
  // when the code is longer (or no code starts with those bits).
  uint8_t lookSymbol[1 << kLookBits] = {};
  uint8_t lookLength[1 << kLookBits] = {};
  // The same lookahead for AC decoding in one entry. Where a coefficient's
  // code and extra bits both fit: the extended value (bits 16..31, signed,
  // never 0), the zero run (bits 8..11) and the bits taken in all (bits
  // 0..7). Where only the code fits: the symbol (bits 8..15) and the code
  // length (bits 0..7). 0 where the code is longer.
  int32_t lookCoefficient[1 << kLookBits] = {};
};

void FreeJpegHuffmanTable(JpegHuffmanTable* table);

// Value of s received bits v (T.81 F.12).
inline int32_t JpegExtend(int32_t v, int s) {
  return (s == 0) ? 0 : (v < (1 << (s - 1)) ? v - (1 << s) + 1 : v);
}

// The coefficient decoders, written once over a bit source B with
//   int Symbol(const JpegHuffmanTable&, int* status)
//   int Bits(int n, int* status)
//   int Bit(int* status)
// and used with the table's own bit state and with the decoder's buffered one.
namespace jpeg_huffman {

template <class B>
int DecodeAcBlock(B& bits, const JpegHuffmanTable& t, int32_t* block) {
  for (int i = 1; i < 64; ++i) block[kJpegNaturalOrder[i]] = 0;
  for (int k = 1; k < 64; ++k) {
    int status = kJpegBitsOk;
    int rs = bits.Symbol(t, &status);
    if (status != kJpegBitsOk) return status;
    int r = rs >> 4, s = rs & 15;
    if (s != 0) {
      k += r;
      int v = bits.Bits(s, &status);
      if (status != kJpegBitsOk) return status;
      block[kJpegNaturalOrder[k]] = JpegExtend(v, s);
    } else if (r == 15) {
      k += 15;
    } else {
      return kJpegBitsOk;
    }
  }
  return kJpegBitsOk;
}

template <class B>
int DecodeAcFirst(B& bits, JpegHuffmanTable& t, int32_t* block, int ss, int se, int al) {
  if (t.eobRun > 0) {
    --t.eobRun;
    return 0;
  }
  for (int k = ss; k <= se; ++k) {
    int status = kJpegBitsOk;
    int rs = bits.Symbol(t, &status);
    if (status != kJpegBitsOk) return -1;
    int r = rs >> 4, s = rs & 15;
    if (s != 0) {
      k += r;
      int v = bits.Bits(s, &status);
      if (status != kJpegBitsOk) return -1;
      // Truncated to 16 bits with sign, as a coefficient is stored.
      block[kJpegNaturalOrder[k]] = static_cast<int16_t>(static_cast<uint32_t>(JpegExtend(v, s)) << al);
    } else if (r == 15) {
      k += 15;
    } else {
      t.eobRun = 1 << r;
      if (r > 0) {
        int extra = bits.Bits(r, &status);
        if (status != kJpegBitsOk) return -1;
        t.eobRun += extra;
      }
      --t.eobRun;
      return 0;
    }
  }
  return 0;
}

template <class B>
int DecodeAcRefine(B& bits, JpegHuffmanTable& t, int32_t* block, int ss, int se, int al) {
  const int32_t p1 = 1 << al;
  const int32_t m1 = static_cast<int32_t>(static_cast<uint32_t>(-1) << al);
  int k = ss;
  // Correction bits are read without a status check: a failing read is a 0.
  auto correct = [&](int32_t& coef) {
    int st = kJpegBitsOk;
    int bit = bits.Bit(&st);
    if (st == kJpegBitsOk && bit == 1 && (coef & p1) == 0) coef += (coef >= 0) ? p1 : m1;
  };
  if (t.eobRun == 0) {
    for (; k <= se; ++k) {
      int status = kJpegBitsOk;
      int rs = bits.Symbol(t, &status);
      if (status != kJpegBitsOk) return -1;
      int r = rs >> 4, s = rs & 15;
      int32_t value = 0;
      if (s > 1) return -1;
      if (s == 1) {
        int bit = bits.Bit(&status);
        value = (status == kJpegBitsOk && bit == 1) ? p1 : m1;
      } else if (r < 15) {
        t.eobRun = 1 << r;
        if (r > 0) {
          int extra = bits.Bits(r, &status);
          if (status != kJpegBitsOk) return -1;
          t.eobRun += extra;
        }
        break;
      }
      while (k <= se) {
        int32_t& coef = block[kJpegNaturalOrder[k]];
        if (coef != 0) {
          correct(coef);
        } else {
          if (--r < 0) break;
        }
        ++k;
      }
      if (s == 1) block[kJpegNaturalOrder[k]] = value;  // k <= 64: in the table
    }
  }
  if (t.eobRun > 0) {
    for (; k <= se; ++k) {
      int32_t& coef = block[kJpegNaturalOrder[k]];
      if (coef != 0) correct(coef);
    }
    --t.eobRun;
  }
  return 0;
}

}  // namespace jpeg_huffman

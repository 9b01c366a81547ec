// Entropy decoding of MCUs, blocks and lossless samples.

#include <cstring>

#include "xpsripfilter/image/jpeg_decoder.h"
#include "xpsripfilter/image/jpeg_idct.h"

namespace {

// Whether any of the eight bytes of v is 0xFF.
inline bool HasFF(uint64_t v) {
  const uint64_t x = ~v;
  return ((x - 0x0101010101010101ull) & ~x & 0x8080808080808080ull) != 0;
}

// The symbol of a code longer than the lookahead at the top of a, by the
// canonical comparison per length (T.81 F.16), and its length in *len; -1
// where no code of up to 16 bits matches.
inline int LongCodeSymbol(const JpegHuffmanTable& t, uint64_t a, int* len) {
  int l = 1;
  int32_t code = static_cast<int32_t>(a >> 63);
  while (code > t.maxCode[l]) {
    if (++l > 16) return -1;
    code = static_cast<int32_t>(a >> (64 - l));
  }
  const int index = t.valPtr[l] + code - t.minCode[l];
  if (index < 0 || index >= t.symbolCount) return -1;
  *len = l;
  return t.symbols[index];
}

// Eight buffered bytes without a 0xFF among them: the bytes that fit go into
// a (holding n <= 56 bits) at once, as Fill's loop would take them one by
// one. False where that loop has to run.
inline bool FillFromWord(JpegBitReader& b, uint64_t* a, int* n) {
  if (b.source->heldMarker != 0 || b.ended) return false;
  DWORD available = 0;
  const BYTE* p = b.source->reader->Buffered(&available);
  if (available < 8) return false;
  uint64_t word;
  std::memcpy(&word, p, 8);
  if (HasFF(word)) return false;
  const int take = (64 - *n) >> 3;
  *a |= (__builtin_bswap64(word) >> (64 - 8 * take)) << (64 - 8 * take - *n);
  *n += 8 * take;
  b.source->reader->Skip(static_cast<DWORD>(take));
  return true;
}

}  // namespace

void JpegBitReader::Fill() {
  if (bits <= 56 && FillFromWord(*this, &acc, &bits)) return;
  while (bits <= 56) {
    int b = 0;
    if (source->heldMarker != 0 || ended) {
      fed += 8;
    } else {
      b = source->Next();
      if (b < 0) {
        ended = true;
        b = 0;
        fed += 8;
      } else if (b == 0xFF) {
        int next;
        do {
          next = source->Next();
        } while (next == 0xFF);
        if (next == 0) {
          b = 0xFF;
        } else {
          // The entropy data end here; the marker waits for the marker scan.
          if (next < 0) ended = true;
          else source->heldMarker = next;
          b = 0;
          fed += 8;
        }
      }
    }
    acc |= static_cast<uint64_t>(b) << (56 - bits);
    bits += 8;
  }
}

int JpegBitReader::Bit(int* status) {
  if (bits < 1) Fill();
  int v = static_cast<int>(acc >> 63);
  acc <<= 1;
  --bits;
  if ((*status = Status()) != kJpegBitsOk) return 0;
  return v;
}

int JpegBitReader::Bits(int n, int* status) {
  if (n == 0) return 0;
  if (bits < n) Fill();
  int v = static_cast<int>(acc >> (64 - n));
  acc <<= n;
  bits -= n;
  if ((*status = Status()) != kJpegBitsOk) return 0;
  return v;
}

int JpegBitReader::Symbol(const JpegHuffmanTable& t, int* status) {
  if (bits < 16) Fill();
  int look = static_cast<int>(acc >> (64 - JpegHuffmanTable::kLookBits));
  int len = t.lookLength[look];
  int symbol;
  if (len != 0) {
    symbol = t.lookSymbol[look];
  } else if ((symbol = LongCodeSymbol(t, acc, &len)) < 0) {
    *status = kJpegBitsFailed;
    return 0;
  }
  acc <<= len;
  bits -= len;
  if ((*status = Status()) != kJpegBitsOk) return 0;
  return symbol;
}

namespace {

// One DC difference: the symbol, then its extra bits, each followed by the
// status check of the bit reader's own Symbol and Bits (the same result in
// the same order, without the calls). A symbol above 16 is kDcSizeInvalid.
constexpr int kDcSizeInvalid = 1;
inline int DcDifference(JpegBitReader& b, const JpegHuffmanTable& t, int32_t* diff) {
  if (b.bits < 32 && !FillFromWord(b, &b.acc, &b.bits)) b.Fill();
  const int look = static_cast<int>(b.acc >> (64 - JpegHuffmanTable::kLookBits));
  int len = t.lookLength[look];
  int s;
  if (len != 0) {
    s = t.lookSymbol[look];
  } else if ((s = LongCodeSymbol(t, b.acc, &len)) < 0) {
    return kJpegBitsFailed;
  }
  b.acc <<= len;
  b.bits -= len;
  if (const int status = b.Status(); status != kJpegBitsOk) return status;
  if (s > 16) return kDcSizeInvalid;
  // At least 32 - 16 bits are left for the s <= 16 extra bits.
  if (s == 0) {
    *diff = 0;
    return kJpegBitsOk;
  }
  const int v = static_cast<int>(b.acc >> (64 - s));
  b.acc <<= s;
  b.bits -= s;
  *diff = JpegExtend(v, s);
  return b.Status();
}

}  // namespace

JpegBlockStatus JpegBitReader::HuffmanBlock(const JpegHuffmanTable& dc, const JpegHuffmanTable& t, int32_t* block,
                                            int32_t* diff, bool* any) {
  if (const int status = DcDifference(*this, dc, diff); status != kJpegBitsOk) return {status, kJpegBitsOk};
  // The bit state in locals: the block's stores cannot alias them.
  uint64_t a = acc;
  int n = bits;
  bool set = false;
  for (int k = 1; k < 64; ++k) {
    // A coefficient takes at most 16 + 15 bits; after Fill at least 57 are
    // there (zeros after the data), so the count never runs out below.
    if (n < 32 && !FillFromWord(*this, &a, &n)) {
      acc = a;
      bits = n;
      Fill();
      a = acc;
      n = bits;
    }
    const int32_t e = t.lookCoefficient[static_cast<int>(a >> (64 - JpegHuffmanTable::kLookBits))];
    if ((e >> 16) != 0) {
      const int taken = e & 0xFF;
      a <<= taken;
      n -= taken;
      k += (e >> 8) & 15;
      block[kJpegNaturalOrder[k]] = e >> 16;
      set = true;
      continue;
    }
    int len = e & 0xFF;
    int rs = (e >> 8) & 0xFF;
    if (len == 0 && (rs = LongCodeSymbol(t, a, &len)) < 0) return {kJpegBitsOk, kJpegBitsFailed};
    a <<= len;
    n -= len;
    const int r = rs >> 4, s = rs & 15;
    if (s != 0) {
      k += r;
      const int v = static_cast<int>(a >> (64 - s));
      a <<= s;
      n -= s;
      block[kJpegNaturalOrder[k]] = JpegExtend(v, s);
      set = true;
    } else if (r == 15) {
      k += 15;
    } else {
      break;
    }
  }
  acc = a;
  bits = n;
  *any = set;
  return {kJpegBitsOk, Status()};
}

// Inline, as BlockTarget: both run once per block of the MCU loop below.
inline int JpegDecoder::DecodeBlockHuffman(int c, const JpegHuffmanTable& dc, const JpegHuffmanTable& ac, int32_t* block,
                                           bool* acSeen, bool differential) {
  for (;;) {
    int32_t diff = 0;
    const JpegBlockStatus status = bits_.HuffmanBlock(dc, ac, block, &diff, acSeen);
    if (status.dc == kDcSizeInvalid) return 0;
    if (status.dc == kJpegBitsDnl) {
      source_.heldMarker = 0;
      int r = ReadDnl();
      if (r != 1) return r;
      bits_.Reset();
      continue;
    }
    if (status.dc != kJpegBitsOk) return 0;
    if (differential) {
      block[0] = diff;
    } else {
      comp_[c].dcPredictor = static_cast<int32_t>(static_cast<uint32_t>(comp_[c].dcPredictor) + static_cast<uint32_t>(diff));
      block[0] = comp_[c].dcPredictor;
    }
    return status.ac == kJpegBitsOk ? 1 : 0;
  }
}

int JpegDecoder::DecodeBlockArithmetic(int c, int32_t* block) {
  JpegFrameValues& f = info_->frame;
  const auto& fc = f.component[c];
  std::memset(block, 0, 64 * sizeof(int32_t));
  int conditioning = ConditioningValue(0, fc.td);
  if ((conditioning & 15) > (conditioning >> 4)) return 0;
  arithmetic_->SelectTables(fc.td, fc.ta);
  int32_t diff = arithmetic_->DecodeDcDifference(conditioning, c);
  if (diff == JpegDecArithmetic::kFailed) return 0;
  if (IsDifferential()) {
    block[0] = diff;
  } else {
    comp_[c].dcPredictor = static_cast<int32_t>(static_cast<uint32_t>(comp_[c].dcPredictor) + static_cast<uint32_t>(diff));
    block[0] = comp_[c].dcPredictor;
  }
  int32_t zigzag[64] = {};
  if (arithmetic_->DecodeAcBand(zigzag, 1, ConditioningValue(1, fc.ta), 63, fc.ta) < 0) return 0;
  for (int k = 1; k < 64; ++k) block[kJpegNaturalOrder[k]] = zigzag[k];
  return 1;
}

// Where the reconstructed block goes in the component's rows (null when it
// lies outside them: such a block is decoded and dropped).
inline int32_t* JpegDecoder::BlockTarget(int c) {
  Component& k = comp_[c];
  const int n = k.blockCounter;
  int row, column;
  if (interleavedScan_) {
    // n / h and n % h, without a division for the usual factors.
    const int h = info_->frame.component[c].h;
    if (h == 1) {
      row = n;
      column = mcuColumn_;
    } else if (h == 2) {
      row = n >> 1;
      column = 2 * mcuColumn_ + (n & 1);
    } else {
      row = n / h;
      column = h * mcuColumn_ + n % h;
    }
  } else if (singleComponentFrame_) {
    row = 0;
    column = n < mcusPerRow_ ? n : n % mcusPerRow_;
  } else {
    row = n / k.blocksPerRow;
    column = n % k.blocksPerRow;
  }
  if (8 * (row + 1) > k.rowCount || 8 * (column + 1) > k.rowStride) return nullptr;
  return k.rows.get() + static_cast<size_t>(8 * row) * k.rowStride + 8 * column;
}

// Decodes every block of the MCU, then transforms them: the transform's
// vector loads then find the blocks' many small stores already written.
// On a failure the blocks decoded before it are still transformed, as they
// would have been one by one.
int JpegDecoder::DecodeSequentialMcu(int first, int end) {
  JpegFrameValues& f = info_->frame;
  const bool differential = IsDifferential();
  const uint32_t levelShift = differential ? 0 : (1u << ((f.precision - 1) & 31));
  const bool arithmetic = IsArithmetic();
  struct Decoded {
    int32_t* target;  // null: decoded and dropped
    const int32_t* quant;
    size_t stride;
    bool acSeen;
  };
  Decoded decoded[kMcuBlocks];
  int count = 0;
  auto transform = [&] {
    for (int i = 0; i < count; ++i) {
      int32_t* block = mcuBlocks_[i];
      const Decoded& d = decoded[i];
      if (int32_t* dst = d.target) {
        if (d.acSeen) {
          samplesNarrow_ &= JpegIdctBlock(block, d.quant, levelShift, dst, d.stride);
        } else {
          // Only the DC term: both shortcuts of the transform apply, every
          // sample is (DC x value x 2 + 8) >> 4.
          const int32_t v = static_cast<int32_t>(
              static_cast<uint32_t>(static_cast<int32_t>(static_cast<uint32_t>(block[0]) * static_cast<uint32_t>(d.quant[0]) * 2u + 8u) >> 4) +
              levelShift);
          for (int row = 0; row < 8; ++row)
            for (int x = 0; x < 8; ++x) dst[row * d.stride + x] = v;
          samplesNarrow_ &= v >= kJpegNarrowMin && v <= kJpegNarrowMax;
        }
      }
      JpegClearBlock(block);
    }
    count = 0;
  };
  for (int c = first; c < end; ++c) {
    Component& k = comp_[c];
    const int32_t* q = quantTables_[f.component[c].tq]->values;
    const JpegHuffmanTable* dc = arithmetic ? nullptr : huffmanTables_[f.component[c].td].get();
    const JpegHuffmanTable* ac = arithmetic ? nullptr : huffmanTables_[4 + f.component[c].ta].get();
    for (int b = 0; b < k.blocksPerMcu; ++b) {
      if (count == kMcuBlocks) transform();
      int32_t* block = mcuBlocks_[count];
      bool acSeen = true;
      const int r = arithmetic ? DecodeBlockArithmetic(c, block) : DecodeBlockHuffman(c, *dc, *ac, block, &acSeen, differential);
      if (r != 1) {
        transform();
        JpegClearBlock(block);  // the failed block's coefficients so far
        return r;
      }
      decoded[count++] = {BlockTarget(c), q, static_cast<size_t>(k.rowStride), acSeen};
      ++k.blockCounter;
    }
    if (interleavedScan_) k.blockCounter = 0;
  }
  transform();
  return 1;
}

int JpegDecoder::DecodeProgressiveDc(int c, int32_t* coefficient) {
  JpegFrameValues& f = info_->frame;
  if (f.ah == 0) {
    const JpegHuffmanTable& dc = *huffmanTables_[f.component[c].td];
    for (;;) {
      int status = kJpegBitsOk;
      int s = bits_.Symbol(dc, &status);
      int32_t diff = 0;
      if (status == kJpegBitsOk) {
        if (s > 16) return 0;
        int v = bits_.Bits(s, &status);
        diff = JpegExtend(v, s);
      }
      if (status == kJpegBitsDnl) {
        source_.heldMarker = 0;
        int r = ReadDnl();
        if (r != 1) return r;
        bits_.Reset();
        continue;
      }
      if (status != kJpegBitsOk) return 0;
      uint32_t value;
      if (IsDifferential()) {
        value = static_cast<uint32_t>(diff);
      } else {
        comp_[c].dcPredictor = static_cast<int32_t>(static_cast<uint32_t>(comp_[c].dcPredictor) + static_cast<uint32_t>(diff));
        value = static_cast<uint32_t>(comp_[c].dcPredictor);
      }
      *coefficient = static_cast<int32_t>(value << f.al);
      return 1;
    }
  }
  int status = kJpegBitsOk;
  int bit = bits_.Bit(&status);
  if (status != kJpegBitsOk) return 0;
  if (bit) *coefficient |= (1 << f.al);
  return 1;
}

int JpegDecoder::DecodeProgressiveAc(int c, int32_t* block) {
  JpegFrameValues& f = info_->frame;
  JpegHuffmanTable& ac = *huffmanTables_[4 + f.component[c].ta];
  int r = (f.ah == 0) ? jpeg_huffman::DecodeAcFirst(bits_, ac, block, f.ss, f.se, f.al)
                      : jpeg_huffman::DecodeAcRefine(bits_, ac, block, f.ss, f.se, f.al);
  return r < 0 ? 0 : 1;
}

int JpegDecoder::DecodeProgressiveMcu() {
  JpegFrameValues& f = info_->frame;
  const bool arithmetic = IsArithmetic();
  int32_t scratch[64];

  auto decodeDc = [&](int c, int32_t* coefficient) -> int {
    if (!arithmetic) return DecodeProgressiveDc(c, coefficient);
    const auto& fc = f.component[c];
    if (f.ah == 0) {
      int conditioning = ConditioningValue(0, fc.td);
      if ((conditioning & 15) > (conditioning >> 4)) return 0;
      arithmetic_->SelectTables(fc.td, fc.ta);
      int32_t diff = arithmetic_->DecodeDcDifference(conditioning, c);
      if (diff == JpegDecArithmetic::kFailed) return 0;
      uint32_t value;
      if (IsDifferential()) {
        value = static_cast<uint32_t>(diff);
      } else {
        comp_[c].dcPredictor = static_cast<int32_t>(static_cast<uint32_t>(comp_[c].dcPredictor) + static_cast<uint32_t>(diff));
        value = static_cast<uint32_t>(comp_[c].dcPredictor);
      }
      *coefficient = static_cast<int32_t>(value << f.al);
      return 1;
    }
    return arithmetic_->DecodeRefinementBit(coefficient, f.al) < 0 ? 0 : 1;
  };

  if (f.se == 0) {
    if (interleavedScan_) {
      const int mcusPerRow = (f.samples + 8 * maxH_ - 1) / (8 * maxH_);
      for (int c = 0; c < f.components; ++c) {
        Component& k = comp_[c];
        const int h = f.component[c].h, v = f.component[c].v;
        for (int b = 0; b < h * v; ++b) {
          int n = k.progressiveBlock;
          int q = n / (h * v), r = n % (h * v);
          int column = h * (q % mcusPerRow) + r % h;
          int row = v * (q / mcusPerRow) + r / h;
          int32_t* block = scratch;
          if (column < k.blocksPerRow && row < k.blocksHigh)
            block = k.coefficients.get() + (static_cast<size_t>(row) * k.blocksPerRow + column) * 64;
          int result = decodeDc(c, block);
          if (result != 1) return result;
          ++k.progressiveBlock;
        }
      }
      return 1;
    }
    Component& k = comp_[scanComponent_];
    int32_t* block = k.coefficients.get() + static_cast<size_t>(k.progressiveBlock) * 64;
    int result = decodeDc(scanComponent_, block);
    if (result != 1) return result;
    ++k.progressiveBlock;
    return 1;
  }

  Component& k = comp_[scanComponent_];
  const auto& fc = f.component[scanComponent_];
  int32_t* block = k.coefficients.get() + static_cast<size_t>(k.progressiveBlock) * 64;
  int result = 1;
  if (!arithmetic) {
    result = DecodeProgressiveAc(scanComponent_, block);
  } else if (f.ah == 0) {
    arithmetic_->SelectTables(fc.td, fc.ta);
    int32_t band[64] = {};
    if (arithmetic_->DecodeAcBand(band, f.ss, ConditioningValue(1, fc.ta), f.se, fc.ta) < 0) return 0;
    // Arithmetic progressive blocks stay in zig-zag order until the frame ends.
    for (int i = f.ss; i <= f.se; ++i) block[i] = static_cast<int32_t>(static_cast<uint32_t>(band[i]) << f.al);
  } else {
    if (arithmetic_->DecodeAcRefinement(block, f.ss, f.se, f.al, fc.ta) < 0) return 0;
  }
  ++k.progressiveBlock;
  return result;
}

int JpegDecoder::DecodeLosslessSamples(int first, int end) {
  JpegFrameValues& f = info_->frame;
  const bool plane = !(interleavedScan_ || singleComponentFrame_);
  for (int c = first; c < end; ++c) {
    Component& k = comp_[c];
    const int x = mcuColumn_;
    int32_t* line = k.rows.get() + (plane ? static_cast<size_t>(linesDone_) * k.rowStride : 0);
    int32_t diff = 0;
    if (!IsArithmetic()) {
      const JpegHuffmanTable& table = *huffmanTables_[f.component[c].td];
      for (;;) {
        int status = kJpegBitsOk;
        int s = bits_.Symbol(table, &status);
        if (status == kJpegBitsOk) {
          if (s > 16) return 0;
          if (s == 16) {
            diff = 32768;
          } else {
            int v = bits_.Bits(s, &status);
            diff = JpegExtend(v, s);
          }
        }
        if (status == kJpegBitsDnl) {
          source_.heldMarker = 0;
          int r = ReadDnl();
          if (r != 1) return r;
          bits_.Reset();
          continue;
        }
        if (status != kJpegBitsOk) return 0;
        break;
      }
    } else {
      int conditioning = ConditioningValue(0, f.component[c].td);
      if ((conditioning & 15) > (conditioning >> 4)) return 0;
      int32_t da = x > 0 ? line[x - 1] : 0;
      int32_t db = firstDecodeLinePending_ ? 0 : k.losslessPrevDiff.get()[x];
      diff = arithmetic_->DecodeLosslessDifference(conditioning, da, db, f.component[c].td);
      if (diff == JpegDecArithmetic::kFailed) return 0;
    }
    line[x] = diff;
    if (x == f.samples - 1) {
      // The finished line's differences are the Db of the next line.
      std::memcpy(k.losslessPrevDiff.get(), line, static_cast<size_t>(f.samples) * sizeof(int32_t));
    }
  }
  if (mcuColumn_ == f.samples - 1) firstDecodeLinePending_ = false;
  return 1;
}

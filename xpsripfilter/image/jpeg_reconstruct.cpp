// Sample reconstruction: inverse DCT, block placement, upsampling, colour
// conversion, lossless prediction and the staging of output lines.

#include <algorithm>
#include <cstring>

#include "xpsripfilter/image/jpeg_decoder.h"

namespace {

using W = uint32_t;  // wrap-around arithmetic: corrupt coefficients cannot overflow
inline int32_t Sra(W v, int n) { return static_cast<int32_t>(v) >> n; }

// One 1-D pass of the Loeffler-Ligtenberg-Moschytz transform, 13-bit constants.
inline void Idct1D(W i0, W i1, W i2, W i3, W i4, W i5, W i6, W i7, W* o) {
  W z1 = (i2 + i6) * 4433u;
  W t2 = z1 - i6 * 15137u;
  W t3 = z1 + i2 * 6270u;
  W t0 = (i0 + i4) << 13;
  W t1 = (i0 - i4) << 13;
  W e10 = t0 + t3, e13 = t0 - t3, e11 = t1 + t2, e12 = t1 - t2;
  W a0 = i7, a1 = i5, a2 = i3, a3 = i1;
  z1 = a0 + a3;
  W z2 = a1 + a2, z3 = a0 + a2, z4 = a1 + a3;
  W z5 = (z3 + z4) * 9633u;
  a0 *= 2446u;
  a1 *= 16819u;
  a2 *= 25172u;
  a3 *= 12299u;
  z1 *= static_cast<W>(-7373);
  z2 *= static_cast<W>(-20995);
  z3 = z3 * static_cast<W>(-16069) + z5;
  z4 = z4 * static_cast<W>(-3196) + z5;
  a0 += z1 + z3;
  a1 += z2 + z4;
  a2 += z2 + z3;
  a3 += z1 + z4;
  o[0] = e10 + a3;
  o[7] = e10 - a3;
  o[1] = e11 + a2;
  o[6] = e11 - a2;
  o[2] = e12 + a1;
  o[5] = e12 - a1;
  o[3] = e13 + a0;
  o[4] = e13 - a0;
}

inline int32_t Clamp(int64_t v, int32_t maxValue) { return v < 0 ? 0 : v > maxValue ? maxValue : static_cast<int32_t>(v); }

// A clamped sample of precision P as an output byte.
inline uint8_t ToByte(int32_t v, int precision) {
  if (precision == 8) return static_cast<uint8_t>(v);
  uint32_t u = static_cast<uint16_t>(v);
  return u < 4096 ? static_cast<uint8_t>(u * 255 / 4095) : 255;
}

inline void YCbCrToRgb(int64_t y, int64_t cb, int64_t cr, int precision, int32_t* out) {
  const int32_t maxValue = (1 << precision) - 1;
  const int64_t half = int64_t{1} << (precision - 1);
  cb -= half;
  cr -= half;
  out[0] = Clamp(y + ((91881 * cr + 32768) >> 16), maxValue);
  out[1] = Clamp(y - ((22554 * cb + 46802 * cr + 32768) >> 16), maxValue);
  out[2] = Clamp(y + ((116130 * cb + 32768) >> 16), maxValue);
}

struct FastTables {
  int16_t crToR[256], cbToB[256];
  int32_t cbToG[256], crToG[256];
  FastTables() {
    for (int i = 0; i < 256; ++i) {
      int32_t x = i - 128;
      crToR[i] = static_cast<int16_t>((91881 * x + 32768) >> 16);
      cbToB[i] = static_cast<int16_t>((116130 * x + 32768) >> 16);
      cbToG[i] = -22554 * x + 32768;
      crToG[i] = -46802 * x;
    }
  }
};
const FastTables kFast;

}  // namespace

void ConvertYCbCrPixel(const int32_t* in, int32_t* out, int precision) {
  YCbCrToRgb(in[0], in[1], in[2], precision, out);
}
void ConvertRgbPixel(const int32_t* in, int32_t* out, int precision) {
  const int32_t maxValue = (1 << precision) - 1;
  for (int i = 0; i < 3; ++i) out[i] = Clamp(in[i], maxValue);
}
void ConvertYcckPixel(const int32_t* in, int32_t* out, int precision) {
  const int32_t maxValue = (1 << precision) - 1;
  YCbCrToRgb(in[0], in[1], in[2], precision, out);
  out[3] = maxValue - Clamp(in[3], maxValue);
}
void ConvertCmykPixel(const int32_t* in, int32_t* out, int precision) {
  const int32_t maxValue = (1 << precision) - 1;
  for (int i = 0; i < 4; ++i) out[i] = maxValue - Clamp(in[i], maxValue);
}
void PassThrough4Pixel(const int32_t* in, int32_t* out, int precision) {
  const int32_t maxValue = (1 << precision) - 1;
  for (int i = 0; i < 4; ++i) out[i] = Clamp(in[i], maxValue);
}

void JpegDecoder::InverseDct(const JpegQuantTable& table) {
  W ws[64];
  const int32_t* q = table.values;
  const int32_t* in = block_;
  for (int col = 0; col < 8; ++col) {
    if ((in[8 + col] | in[16 + col] | in[24 + col] | in[32 + col] | in[40 + col] | in[48 + col] | in[56 + col]) == 0) {
      W dc = static_cast<W>(in[col]) * static_cast<W>(q[col]) * 2u;
      for (int r = 0; r < 8; ++r) ws[r * 8 + col] = dc;
      continue;
    }
    W i[8];
    for (int r = 0; r < 8; ++r) i[r] = static_cast<W>(in[r * 8 + col]) * static_cast<W>(q[r * 8 + col]);
    W o[8];
    Idct1D(i[0], i[1], i[2], i[3], i[4], i[5], i[6], i[7], o);
    for (int r = 0; r < 8; ++r) ws[r * 8 + col] = static_cast<W>(Sra(o[r] + 2048u, 12));
  }
  for (int row = 0; row < 8; ++row) {
    const W* w = ws + row * 8;
    int32_t* out = block_ + row * 8;
    if ((w[1] | w[2] | w[3] | w[4] | w[5] | w[6] | w[7]) == 0) {
      int32_t v = Sra(w[0] + 8u, 4);
      for (int k = 0; k < 8; ++k) out[k] = v;
      continue;
    }
    W o[8];
    Idct1D(w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7], o);
    for (int k = 0; k < 8; ++k) out[k] = Sra(o[k] + 65536u, 17);
  }
}

void JpegDecoder::StoreBlock(int c) {
  Component& k = comp_[c];
  const int n = k.blockCounter;
  int row, column;
  if (interleavedScan_) {
    const int h = info_->frame.component[c].h;
    row = n / h;
    column = h * mcuColumn_ + n % h;
  } else if (singleComponentFrame_) {
    row = 0;
    column = n % mcusPerRow_;
  } else {
    row = n / k.blocksPerRow;
    column = n % k.blocksPerRow;
  }
  if (8 * (row + 1) > k.rowCount || 8 * (column + 1) > k.rowStride) return;
  int32_t* dst = k.rows.get() + static_cast<size_t>(8 * row) * k.rowStride + 8 * column;
  for (int r = 0; r < 8; ++r) std::memcpy(dst + static_cast<size_t>(r) * k.rowStride, block_ + 8 * r, 8 * sizeof(int32_t));
}

// Reconstructs every block of a progressive frame into a component plane.
int JpegDecoder::InverseDctAll() {
  JpegFrameValues& f = info_->frame;
  const uint32_t levelShift = IsDifferential() ? 0 : (1u << (f.precision - 1));
  for (int c = 0; c < f.components; ++c) {
    Component& k = comp_[c];
    if (!quantTables_[f.component[c].tq]) return 0;
    const JpegQuantTable& table = *quantTables_[f.component[c].tq];
    k.rowStride = 8 * k.blocksPerRow;
    k.rowCount = 8 * k.blocksHigh;
    if (!k.rows.Allocate(static_cast<size_t>(k.rowStride) * k.rowCount)) return -1;
    for (int by = 0; by < k.blocksHigh; ++by) {
      for (int bx = 0; bx < k.blocksPerRow; ++bx) {
        const int32_t* coef = k.coefficients.get() + (static_cast<size_t>(by) * k.blocksPerRow + bx) * 64;
        if (IsArithmetic()) {
          for (int i = 0; i < 64; ++i) block_[kJpegNaturalOrder[i]] = coef[i];
        } else {
          std::memcpy(block_, coef, sizeof block_);
        }
        InverseDct(table);
        int32_t* dst = k.rows.get() + static_cast<size_t>(8 * by) * k.rowStride + 8 * bx;
        for (int r = 0; r < 8; ++r)
          for (int i = 0; i < 8; ++i)
            dst[static_cast<size_t>(r) * k.rowStride + i] = static_cast<int32_t>(static_cast<uint32_t>(block_[8 * r + i]) + levelShift);
      }
    }
    k.coefficients.Free();
    scanSeen_[c] = true;
  }
  return 1;
}

int JpegDecoder::AllocUpsampleRows(int count) {
  for (int c = 0; c < count; ++c) {
    Component& k = comp_[c];
    const int v = info_->frame.component[c].v;
    // Every kernel reads ceil(X / h) samples of a row and writes X or more
    // of the upsampled row: rows narrower than the frame are refused.
    if (k.hRatio < 1 || k.rowStride < (info_->frame.samples + k.hRatio - 1) / k.hRatio) return 0;
    if (!k.context.Allocate(static_cast<size_t>(8 * v + 2) * k.rowStride)) return -1;
    k.contextLastRow = 0;
    k.upIsContext = (k.hRatio == 1 && k.vRatio == 1);
    k.upStride = k.rowStride * k.hRatio;
    if (!k.upIsContext && !k.upsampled.Allocate(static_cast<size_t>(8 * maxV_) * k.upStride)) return -1;
  }
  return 1;
}

void JpegDecoder::FreeUpsampleRows(int count) {
  for (int c = 0; c < count; ++c) {
    comp_[c].context.Free();
    comp_[c].upsampled.Free();
  }
}

// Fills the context rows of one MCU row (the row above, count rows, the row
// below) and runs the component's upsampling kernel over them.
void JpegDecoder::UpsampleRows(int c, const int32_t* source, int count, const int32_t* below, bool first) {
  Component& k = comp_[c];
  const int stride = k.rowStride;
  const int v = info_->frame.component[c].v;
  count = std::clamp(count, 1, 8 * v);
  int32_t* ctx = k.context.get();
  auto row = [&](int r) { return ctx + static_cast<size_t>(r) * stride; };
  const size_t bytes = static_cast<size_t>(stride) * sizeof(int32_t);
  if (first) {
    std::memcpy(row(0), source, bytes);
  } else if (k.contextLastRow != 0) {
    std::memcpy(row(0), row(k.contextLastRow), bytes);
  }
  std::memcpy(row(1), source, bytes * count);
  std::memcpy(row(count + 1), below ? below : source + static_cast<size_t>(count - 1) * stride, bytes);
  k.contextLastRow = count;
  if (k.upIsContext) return;

  const int X = info_->frame.samples;
  const int hr = k.hRatio, vr = k.vRatio;
  const int w = (X + hr - 1) / hr;
  const int kernel = (w >= 3 && hr == 2 && vr == 2) ? 3 : (w >= 3 && hr == 2 && vr == 1) ? 2 : (w >= 3 && hr == 1 && vr == 2) ? 1 : 0;
  for (int j = 0; j < 8; ++j) {
    for (int i = 0; i < v; ++i) {
      const int r = 1 + j * v + i;
      const int32_t* s = row(r);
      const int32_t* above = row(r - 1);
      const int32_t* under = row(std::min(r + 1, 8 * v + 1));
      int32_t* out = k.upsampled.get() + static_cast<size_t>(j * maxV_ + i * vr) * k.upStride;
      int32_t* out2 = out + k.upStride;
      switch (kernel) {
        case 3:  // H2V2, triangle filter in both directions
          for (int pass = 0; pass < 2; ++pass) {
            const int32_t* n = pass == 0 ? above : under;
            int32_t* o = pass == 0 ? out : out2;
            auto col = [&](int x) { return 3 * int64_t{s[x]} + n[x]; };
            o[0] = static_cast<int32_t>((4 * col(0) + 8) >> 4);
            o[1] = static_cast<int32_t>((3 * col(0) + col(1) + 7) >> 4);
            for (int x = 1; x < w - 1; ++x) {
              int64_t cx = col(x);
              o[2 * x] = static_cast<int32_t>((3 * cx + col(x - 1) + 8) >> 4);
              o[2 * x + 1] = static_cast<int32_t>((3 * cx + col(x + 1) + 7) >> 4);
            }
            o[2 * w - 2] = static_cast<int32_t>((3 * col(w - 1) + col(w - 2) + 8) >> 4);
            o[2 * w - 1] = static_cast<int32_t>((4 * col(w - 1) + 7) >> 4);
          }
          break;
        case 2:  // H2V1
          out[0] = s[0];
          out[1] = static_cast<int32_t>((3 * int64_t{s[0]} + s[1] + 2) >> 2);
          for (int x = 1; x < w - 1; ++x) {
            int64_t t = 3 * int64_t{s[x]};
            out[2 * x] = static_cast<int32_t>((t + s[x - 1] + 1) >> 2);
            out[2 * x + 1] = static_cast<int32_t>((t + s[x + 1] + 2) >> 2);
          }
          out[2 * w - 2] = static_cast<int32_t>((3 * int64_t{s[w - 1]} + s[w - 2] + 1) >> 2);
          out[2 * w - 1] = s[w - 1];
          break;
        case 1:  // H1V2
          for (int x = 0; x < w; ++x) {
            int64_t t = 3 * int64_t{s[x]};
            out[x] = static_cast<int32_t>((t + above[x] + 2) >> 2);
            out2[x] = static_cast<int32_t>((t + under[x] + 2) >> 2);
          }
          break;
        default:  // replication
          for (int x = 0; x < w; ++x)
            for (int e = 0; e < hr; ++e) out[x * hr + e] = s[x];
          for (int e = 1; e < vr; ++e)
            std::memcpy(out + static_cast<size_t>(e) * k.upStride, out, static_cast<size_t>(w) * hr * sizeof(int32_t));
          break;
      }
    }
  }
}

// Converts and emits `lines` lines from the upsampled rows of every component.
int JpegDecoder::OutputUpsampledLines(int lines) {
  if (!FrameFitsStaging()) return 0;
  JpegFrameValues& f = info_->frame;
  const int X = f.samples, nf = f.components, P = f.precision;
  const int32_t maxValue = (1 << P) - 1;
  const bool fast = fastBaseline_ && nf == 3 && !interleavedScan_;
  for (int j = 0; j < lines; ++j) {
    if (CheckAbort() != 1) return -3;
    const int32_t* s[4] = {};
    for (int c = 0; c < nf; ++c) {
      const Component& k = comp_[c];
      s[c] = k.upIsContext ? k.context.get() + static_cast<size_t>(1 + j) * k.rowStride
                           : k.upsampled.get() + static_cast<size_t>(j) * k.upStride;
    }
    uint8_t* out = lineBuffer_.get();
    if (nf == 1) {
      for (int x = 0; x < X; ++x) out[x] = ToByte(Clamp(s[0][x], maxValue), P);
    } else if (fast) {
      for (int x = 0; x < X; ++x) {
        int y = Clamp(s[0][x], 255), cb = Clamp(s[1][x], 255), cr = Clamp(s[2][x], 255);
        out[3 * x] = static_cast<uint8_t>(Clamp(y + kFast.crToR[cr], 255));
        out[3 * x + 1] = static_cast<uint8_t>(Clamp(y + ((kFast.cbToG[cb] + kFast.crToG[cr]) >> 16), 255));
        out[3 * x + 2] = static_cast<uint8_t>(Clamp(y + kFast.cbToB[cb], 255));
      }
    } else if (nf == 3) {
      int32_t in[3], px[3];
      for (int x = 0; x < X; ++x) {
        in[0] = s[0][x];
        in[1] = s[1][x];
        in[2] = s[2][x];
        convert3_(in, px, P);
        for (int i = 0; i < 3; ++i) out[3 * x + i] = ToByte(px[i], P);
      }
    } else {
      int32_t in[4], px[4];
      for (int x = 0; x < X; ++x) {
        for (int i = 0; i < 4; ++i) in[i] = s[i][x];
        convert4_(in, px, P);
        for (int i = 0; i < 4; ++i) out[4 * x + i] = ToByte(px[i], P);
      }
    }
    int r = EmitLine();
    if (r != 1) return r;
    ++linesDone_;
  }
  return 1;
}

int JpegDecoder::OutputMcuRow() {
  JpegFrameValues& f = info_->frame;
  const int nf = f.components;
  auto copyRows = [&] {
    for (int c = 0; c < nf; ++c)
      std::memcpy(comp_[c].previousRows.get(), comp_[c].rows.get(), comp_[c].rows.size() * sizeof(int32_t));
  };
  auto emit = [&](bool last) {
    for (int c = 0; c < nf; ++c) {
      Component& k = comp_[c];
      const int count = 8 * f.component[c].v;
      UpsampleRows(c, k.previousRows.get(), count, last ? nullptr : k.rows.get(), mcuRowsDone_ == 1);
    }
    return OutputUpsampledLines(std::min(8 * maxV_, f.lines - linesDone_));
  };
  if (mcuRowsDone_ > 0) {
    int r = emit(false);
    if (r != 1) return r;
  }
  copyRows();
  ++mcuRowsDone_;
  if (mcuRowsDone_ == mcuRows_) return emit(true);
  return 1;
}

int JpegDecoder::OutputSingleRows() {
  if (!FrameFitsStaging()) return 0;
  JpegFrameValues& f = info_->frame;
  const int P = f.precision;
  const int32_t maxValue = (1 << P) - 1;
  const Component& k = comp_[0];
  const int lines = std::min(8, f.lines - linesDone_);
  for (int j = 0; j < lines; ++j) {
    if (CheckAbort() != 1) return -3;
    const int32_t* s = k.rows.get() + static_cast<size_t>(j) * k.rowStride;
    uint8_t* out = lineBuffer_.get();
    for (int x = 0; x < f.samples; ++x) out[x] = ToByte(Clamp(s[x], maxValue), P);
    int r = EmitLine();
    if (r != 1) return r;
  }
  linesDone_ += lines;
  return 1;
}

// Frames whose planes are complete at the frame end: sequential frames coded
// component by component, and progressive frames.
int JpegDecoder::OutputPlanes() {
  JpegFrameValues& f = info_->frame;
  const int nf = f.components;
  for (int c = 0; c < nf; ++c)
    if (!scanSeen_[c] || !comp_[c].rows) return 0;  // a component without its scan
  if (const int r = AllocUpsampleRows(nf); r != 1) {
    FreeUpsampleRows(nf);
    return r;
  }
  const int v0 = f.component[0].v;
  lastMcuRow_ = (comp_[0].blocksHigh + v0 - 1) / v0;
  linesDone_ = 0;
  interleavedScan_ = false;
  int result = 1;
  for (int m = 0; m < lastMcuRow_ && result == 1; ++m) {
    mcuRowsDone_ = m + 1;
    const bool last = (m + 1 == lastMcuRow_);
    for (int c = 0; c < nf; ++c) {
      Component& k = comp_[c];
      const int v = f.component[c].v;
      const int first = 8 * v * m;
      int count = last ? 8 * (k.blocksHigh - v * m) : 8 * v;
      count = std::min(count, k.rowCount - first);
      if (count <= 0) {
        result = 0;
        break;
      }
      const int32_t* src = k.rows.get() + static_cast<size_t>(first) * k.rowStride;
      const int32_t* below = (last || first + 8 * v >= k.rowCount) ? nullptr : src + static_cast<size_t>(8 * v) * k.rowStride;
      UpsampleRows(c, src, count, below, m == 0);
    }
    if (result == 1) result = OutputUpsampledLines(std::min(8 * maxV_, f.lines - linesDone_));
  }
  FreeUpsampleRows(nf);
  return result;
}

int JpegDecoder::ReconstructLosslessLines(int firstLine, int lineCount, bool plane) {
  JpegFrameValues& f = info_->frame;
  const int P = f.precision, pt = f.al, ss = f.ss, X = f.samples, nf = f.components;
  if (P < 2 || P > 16 || ss > 7 || pt >= P || !FrameFitsStaging()) return 0;
  const int first = plane ? 0 : (f.scanComponents == 1 ? scanComponent_ : 0);
  const int end = plane ? nf : (f.scanComponents == 1 ? scanComponent_ + 1 : f.scanComponents);
  if (end - first != nf) return 0;  // every output line needs all components
  for (int c = first; c < end; ++c)
    if (!comp_[c].rows) return 0;
  const int32_t maxValue = (1 << P) - 1;
  for (int y = firstLine; y < firstLine + lineCount; ++y) {
    if (plane && CheckAbort() != 1) return -3;
    uint8_t* out = lineBuffer_.get();
    for (int c = first; c < end; ++c) {
      Component& k = comp_[c];
      int32_t* d = k.rows.get() + (plane ? static_cast<size_t>(y) * k.rowStride : 0);
      const int32_t* above = plane ? (y > 0 ? d - k.rowStride : nullptr) : k.losslessPrevious.get();
      const bool firstLine = plane ? (y == 0 || comp_[c].losslessFirstLine.get()[y] != 0) : firstLinePending_;
      for (int x = 0; x < X; ++x) {
        int64_t prediction;
        if (firstLine) {
          prediction = x == 0 ? (int64_t{1} << (P - pt - 1)) : d[x - 1];
        } else if (x == 0) {
          prediction = above[0];
        } else {
          int64_t ra = d[x - 1], rb = above[x], rc = above[x - 1];
          switch (ss) {
            case 0: prediction = 0; break;
            case 1: prediction = ra; break;
            case 2: prediction = rb; break;
            case 3: prediction = rc; break;
            case 4: prediction = ra + rb - rc; break;
            case 5: prediction = ra + ((rb - rc) >> 1); break;
            case 6: prediction = rb + ((ra - rc) >> 1); break;
            default: prediction = (ra + rb) >> 1; break;
          }
        }
        d[x] = static_cast<int32_t>((prediction + d[x]) % 65536);
        uint32_t shifted = static_cast<uint32_t>(d[x]) << pt;
        uint8_t byte;
        if (P == 8) {
          byte = static_cast<uint8_t>(shifted);
        } else {
          uint32_t g = shifted & 0xFFFF;
          byte = (g > static_cast<uint32_t>(maxValue) || g > 65280) ? 255 : static_cast<uint8_t>(g * 255 / maxValue);
        }
        out[x * nf + (c - first)] = byte;
      }
      if (!plane) std::memcpy(k.losslessPrevious.get(), d, static_cast<size_t>(X) * sizeof(int32_t));
    }
    if (!plane) firstLinePending_ = false;
    int r = EmitLine();
    if (r != 1) return r;
  }
  return 1;
}

int JpegDecoder::AllocStaging() {
  JpegFrameValues& f = info_->frame;
  const int width = hierarchical_ ? dhpWidth_ : f.samples;
  const int height = hierarchical_ ? dhpHeight_ : f.lines;
  if (width <= 0 || height <= 0) return 0;
  lineBytes_ = width * f.components;
  const long long imageBytes = static_cast<long long>(lineBytes_) * height;
  chunkLines_ = imageBytes <= 0x20000 ? height : lineBytes_ > 0x20000 ? 1 : 0x20000 / lineBytes_;
  linesInChunk_ = 0;
  linesLeft_ = height;
  // The line buffer also assembles the lines of every frame of a hierarchy.
  const size_t lineCapacity = static_cast<size_t>(std::max(width, f.samples)) * 4;
  if (!chunkBuffer_.Allocate(static_cast<size_t>(chunkLines_) * lineBytes_) || !lineBuffer_.Allocate(lineCapacity)) return -1;
  return 1;
}

// Every output road assembles a line of X samples of every component in the
// line buffer. A frame after the first of a plain image must give lines of
// the staged length; the frames of a hierarchy only have to fit the buffer.
bool JpegDecoder::FrameFitsStaging() const {
  const JpegFrameValues& f = info_->frame;
  if (f.samples <= 0 || f.components <= 0) return false;
  const size_t line = static_cast<size_t>(f.samples) * static_cast<size_t>(f.components);
  if (line > lineBuffer_.size()) return false;
  return hierarchical_ || line == static_cast<size_t>(lineBytes_);
}

int JpegDecoder::EmitLine() {
  JpegFrameValues& f = info_->frame;
  if (hierarchical_ && frameLine_ >= 0) {
    if (frameLine_ >= f.lines) return 0;
    const int X = f.samples, nf = f.components;
    if (static_cast<size_t>(X) * nf > lineBuffer_.size()) return 0;
    for (int c = 0; c < nf; ++c) {
      uint8_t* plane = comp_[c].framePlane.get() + static_cast<size_t>(frameLine_) * X;
      for (int x = 0; x < X; ++x) plane[x] = lineBuffer_.get()[x * nf + c];
    }
    ++frameLine_;
    return 1;
  }
  // Only lines of the length the staging was made for, and no more of them
  // than the image holds.
  if (linesLeft_ <= 0 || f.samples * f.components != lineBytes_ || !lineSink_) return 0;
  std::memcpy(chunkBuffer_.get() + static_cast<size_t>(linesInChunk_) * lineBytes_, lineBuffer_.get(), lineBytes_);
  ++linesInChunk_;
  --linesLeft_;
  if (linesInChunk_ == chunkLines_ || linesLeft_ == 0) {
    const int n = linesInChunk_ * lineBytes_;
    linesInChunk_ = 0;
    if (lineSink_->WriteLines(chunkBuffer_.get(), n) != n) return 0;
  }
  return 1;
}

int JpegDecoder::OutputHierarchical() {
  JpegFrameValues& f = info_->frame;
  if (f.samples != dhpWidth_ || f.lines != dhpHeight_) return 0;
  const int nf = f.components;
  for (int c = 0; c < nf; ++c)
    if (!comp_[c].referencePlane) return 0;
  frameLine_ = -1;  // lines go to the sink from here on
  for (int y = 0; y < f.lines; ++y) {
    uint8_t* out = lineBuffer_.get();
    for (int c = 0; c < nf; ++c) {
      const uint8_t* ref = comp_[c].referencePlane.get() + static_cast<size_t>(y) * f.samples;
      for (int x = 0; x < f.samples; ++x) out[x * nf + c] = ref[x];
    }
    int r = EmitLine();
    if (r != 1) return r;
    if (CheckAbort() != 1) return -3;
  }
  return 1;
}

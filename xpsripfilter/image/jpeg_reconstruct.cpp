// Sample reconstruction: inverse DCT, block placement, upsampling, colour
// conversion, lossless prediction and the staging of output lines.

#include <algorithm>
#include <cstring>

#include "xpsripfilter/image/jpeg_decoder.h"
#include "xpsripfilter/image/jpeg_idct.h"

namespace {

using W = uint32_t;  // wrap-around arithmetic, as the transform's
inline int32_t Sra(W v, int n) { return static_cast<int32_t>(v) >> n; }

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
          coef = block_;
        }
        int32_t* dst = k.rows.get() + static_cast<size_t>(8 * by) * k.rowStride + 8 * bx;
        samplesNarrow_ &= JpegIdctBlock(coef, table.values, levelShift, dst, static_cast<size_t>(k.rowStride));
      }
    }
    k.coefficients.Free();
    scanSeen_[c] = true;
  }
  return 1;
}

int JpegDecoder::AllocUpsampleRows(int count) {
  const int X = info_->frame.samples;
  for (int c = 0; c < count; ++c) {
    Component& k = comp_[c];
    // Every kernel reads ceil(X / h) samples of a row and writes X or more
    // of the upsampled row: rows narrower than the frame are refused.
    if (k.hRatio < 1 || k.rowStride < (X + k.hRatio - 1) / k.hRatio) return 0;
    if (!k.aboveRow.Allocate(static_cast<size_t>(k.rowStride))) return -1;
    k.ctxAbove = k.ctxSource = k.ctxBelow = nullptr;
    k.ctxCount = 0;
    k.upIsContext = (k.hRatio == 1 && k.vRatio == 1);
    k.upStride = k.rowStride * k.hRatio;
    if (!k.upIsContext && !k.upLine.Allocate(static_cast<size_t>(k.upStride))) return -1;
    const int hr = k.hRatio, vr = k.vRatio, w = (X + hr - 1) / hr;
    k.kernel = (w >= 3 && hr == 2 && vr == 2) ? 3 : (w >= 3 && hr == 2 && vr == 1) ? 2 : (w >= 3 && hr == 1 && vr == 2) ? 1 : 0;
  }
  return 1;
}

void JpegDecoder::FreeUpsampleRows(int count) {
  for (int c = 0; c < count; ++c) {
    comp_[c].aboveRow.Free();
    comp_[c].upLine.Free();
    comp_[c].ctxAbove = comp_[c].ctxSource = comp_[c].ctxBelow = nullptr;
  }
}

// The context of one MCU row of component c: the row above, count rows from
// source, the row below (the last row again when there is none). The row
// above the first MCU row is its own first row; above a later one it is the
// last row of the one before, kept by KeepLastRows.
void JpegDecoder::UpsampleRows(int c, const int32_t* source, int count, const int32_t* below, bool first) {
  Component& k = comp_[c];
  count = std::clamp(count, 1, 8 * info_->frame.component[c].v);
  k.ctxAbove = first ? source : k.aboveRow.get();
  k.ctxSource = source;
  k.ctxCount = count;
  k.ctxBelow = below ? below : source + static_cast<size_t>(count - 1) * k.rowStride;
}

// After the lines of an MCU row: its last rows become the rows above the
// next one (the rows themselves may be overwritten by then).
void JpegDecoder::KeepLastRows(int count) {
  for (int c = 0; c < count; ++c) {
    Component& k = comp_[c];
    if (!k.ctxSource || !k.aboveRow) continue;
    std::memcpy(k.aboveRow.get(), ContextRow(k, k.ctxCount), static_cast<size_t>(k.rowStride) * sizeof(int32_t));
  }
}

// Context row i: 0 the row above, 1 to count the MCU row, count + 1 the row
// below. No line that is output reads beyond the row below.
const int32_t* JpegDecoder::ContextRow(const Component& k, int i) const {
  if (i <= 0) return k.ctxAbove;
  if (i <= k.ctxCount) return k.ctxSource + static_cast<size_t>(i - 1) * k.rowStride;
  return k.ctxBelow;
}

namespace {

// The kernels over one output line on 64-bit sums, for samples beyond the
// narrow range; the 32-bit forms for narrow samples (the same values where
// both fit) are H1V2's below and the vector-backed ones of jpeg_idct.h.
void UpsampleH2V1Wide(const int32_t* s, int w, int32_t* out) {
  out[0] = s[0];
  out[1] = static_cast<int32_t>((3 * int64_t{s[0]} + s[1] + 2) >> 2);
  for (int x = 1; x < w - 1; ++x) {
    const int64_t t = 3 * int64_t{s[x]};
    out[2 * x] = static_cast<int32_t>((t + s[x - 1] + 1) >> 2);
    out[2 * x + 1] = static_cast<int32_t>((t + s[x + 1] + 2) >> 2);
  }
  out[2 * w - 2] = static_cast<int32_t>((3 * int64_t{s[w - 1]} + s[w - 2] + 1) >> 2);
  out[2 * w - 1] = s[w - 1];
}

template <class T>
void UpsampleH1V2(const int32_t* s, const int32_t* nb, int w, int32_t* out) {
  for (int x = 0; x < w; ++x) out[x] = static_cast<int32_t>((3 * T{s[x]} + nb[x] + 2) >> 2);
}

void UpsampleH2V2Wide(const int32_t* s, const int32_t* n, int w, int32_t* o) {
  auto col = [&](int x) { return 3 * int64_t{s[x]} + n[x]; };
  o[0] = static_cast<int32_t>((4 * col(0) + 8) >> 4);
  o[1] = static_cast<int32_t>((3 * col(0) + col(1) + 7) >> 4);
  for (int x = 1; x < w - 1; ++x) {
    const int64_t cx = col(x);
    o[2 * x] = static_cast<int32_t>((3 * cx + col(x - 1) + 8) >> 4);
    o[2 * x + 1] = static_cast<int32_t>((3 * cx + col(x + 1) + 7) >> 4);
  }
  o[2 * w - 2] = static_cast<int32_t>((3 * col(w - 1) + col(w - 2) + 8) >> 4);
  o[2 * w - 1] = static_cast<int32_t>((4 * col(w - 1) + 7) >> 4);
}

}  // namespace

// Line `line` of component c's upsampled MCU row. Output line L of a
// component with vertical ratio vr comes from context row 1 + L / vr; the
// vertical triangle kernels take the row above for even L, below for odd L.
const int32_t* JpegDecoder::UpsampledLine(int c, int line, bool narrow) {
  Component& k = comp_[c];
  if (k.upIsContext) return ContextRow(k, 1 + line);
  const int X = info_->frame.samples, hr = k.hRatio, vr = k.vRatio;
  const int w = (X + hr - 1) / hr;
  int32_t* out = k.upLine.get();
  switch (k.kernel) {
    case 3: {  // H2V2, triangle filter in both directions
      const int32_t* s = ContextRow(k, 1 + line / 2);
      const int32_t* nb = ContextRow(k, (line & 1) ? line / 2 + 2 : line / 2);
      if (narrow) JpegUpsampleH2V2Narrow(s, nb, w, out);
      else UpsampleH2V2Wide(s, nb, w, out);
      break;
    }
    case 2:  // H2V1
      if (narrow) JpegUpsampleH2V1Narrow(ContextRow(k, 1 + line), w, out);
      else UpsampleH2V1Wide(ContextRow(k, 1 + line), w, out);
      break;
    case 1: {  // H1V2
      const int32_t* s = ContextRow(k, 1 + line / 2);
      const int32_t* nb = ContextRow(k, (line & 1) ? line / 2 + 2 : line / 2);
      if (narrow) UpsampleH1V2<int32_t>(s, nb, w, out);
      else UpsampleH1V2<int64_t>(s, nb, w, out);
      break;
    }
    default: {  // replication
      const int32_t* s = ContextRow(k, 1 + line / vr);
      for (int x = 0; x < w; ++x)
        for (int e = 0; e < hr; ++e) out[x * hr + e] = s[x];
      break;
    }
  }
  return out;
}

// Converts and emits `lines` lines, each upsampled from the context rows of
// every component and converted as it is made.
int JpegDecoder::OutputUpsampledLines(int lines) {
  if (!FrameFitsStaging()) return 0;
  JpegFrameValues& f = info_->frame;
  const int X = f.samples, nf = f.components, P = f.precision;
  const int32_t maxValue = (1 << P) - 1;
  const bool fast = fastBaseline_ && nf == 3 && !interleavedScan_;
  // 8-bit narrow samples: 32-bit kernels and the exact integer conversion,
  // the same values as the 64-bit forms below.
  const bool narrow8 = P == 8 && samplesNarrow_;
  for (int j = 0; j < lines; ++j) {
    if (CheckAbort() != 1) return -3;
    const int32_t* s[4] = {};
    for (int c = 0; c < nf; ++c) s[c] = UpsampledLine(c, j, narrow8);
    uint8_t* out = LineTarget();
    if (nf == 1) {
      if (P == 8) JpegClampRow(s[0], X, out);
      else for (int x = 0; x < X; ++x) out[x] = ToByte(Clamp(s[0][x], maxValue), P);
    } else if (fast) {
      for (int x = 0; x < X; ++x) {
        int y = Clamp(s[0][x], 255), cb = Clamp(s[1][x], 255), cr = Clamp(s[2][x], 255);
        out[3 * x] = static_cast<uint8_t>(Clamp(y + kFast.crToR[cr], 255));
        out[3 * x + 1] = static_cast<uint8_t>(Clamp(y + ((kFast.cbToG[cb] + kFast.crToG[cr]) >> 16), 255));
        out[3 * x + 2] = static_cast<uint8_t>(Clamp(y + kFast.cbToB[cb], 255));
      }
    } else if (nf == 3 && narrow8 && convert3_ == ConvertYCbCrPixel) {
      JpegYCbCrRowNarrow(s[0], s[1], s[2], X, out);
    } else if (nf == 3) {
      int32_t in[3], px[3];
      for (int x = 0; x < X; ++x) {
        in[0] = s[0][x];
        in[1] = s[1][x];
        in[2] = s[2][x];
        convert3_(in, px, P);
        for (int i = 0; i < 3; ++i) out[3 * x + i] = ToByte(px[i], P);
      }
    } else if (P == 8 && (convert4_ == ConvertCmykPixel || convert4_ == PassThrough4Pixel)) {
      JpegPixels4Row(s, X, convert4_ == ConvertCmykPixel, out);
    } else if (narrow8 && convert4_ == ConvertYcckPixel) {
      JpegYcckRowNarrow(s, X, out);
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
  auto emit = [&](bool last) {
    for (int c = 0; c < nf; ++c) {
      Component& k = comp_[c];
      const int count = 8 * f.component[c].v;
      UpsampleRows(c, k.previousRows.get(), count, last ? nullptr : k.rows.get(), mcuRowsDone_ == 1);
    }
    const int r = OutputUpsampledLines(std::min(8 * maxV_, f.lines - linesDone_));
    KeepLastRows(nf);
    return r;
  };
  if (mcuRowsDone_ > 0) {
    int r = emit(false);
    if (r != 1) return r;
  }
  // The newest MCU row becomes the previous one; the next MCU row writes
  // every block of the other buffer before it is read again.
  for (int c = 0; c < nf; ++c) std::swap(comp_[c].previousRows, comp_[c].rows);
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
    uint8_t* out = LineTarget();
    if (P == 8) JpegClampRow(s, f.samples, out);
    else for (int x = 0; x < f.samples; ++x) out[x] = ToByte(Clamp(s[x], maxValue), P);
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
    KeepLastRows(nf);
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
    uint8_t* out = LineTarget();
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

// Where the next line is assembled: a plain image's lines go straight into
// their slot of the chunk; a hierarchy's through the line buffer.
uint8_t* JpegDecoder::LineTarget() {
  lineInChunk_ = !hierarchical_ && linesLeft_ > 0 && chunkBuffer_ &&
                 static_cast<size_t>(info_->frame.samples) * info_->frame.components == static_cast<size_t>(lineBytes_);
  return lineInChunk_ ? chunkBuffer_.get() + static_cast<size_t>(linesInChunk_) * lineBytes_ : lineBuffer_.get();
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
  if (!lineInChunk_) std::memcpy(chunkBuffer_.get() + static_cast<size_t>(linesInChunk_) * lineBytes_, lineBuffer_.get(), lineBytes_);
  lineInChunk_ = false;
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
    uint8_t* out = LineTarget();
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

/*
 * Walks the marker stream of a JPEG, decodes its frames and hands back an image information
 * object. SetSource must precede each ReadInformation or Decode, since both end in Finish, which
 * drops the reader. Decode passes each frame header to DecodeFrame, which runs the scans;
 * DecodeScan sizes the buffers and splits the data into restart intervals. The steps share
 * info_->frame, comp_ and pendingMarker_, the marker that ended the last step. Results are 1 for
 * success, 0 for unusable data, -1 or -2 for a failed allocation and -3 for an abort.
 */
#include "xpsripfilter/image/jpeg_decoder.h"

#include <cstring>
#include <new>

namespace {

constexpr int kSoi = 0xD8, kEoi = 0xD9, kSos = 0xDA, kDhp = 0xDE, kExp = 0xDF;
// These three codes lie inside the 0xC0..0xCF range of the frame headers and have to be told apart
// from them.
constexpr int kDht = 0xC4, kJpg = 0xC8, kDac = 0xCC;

// Rounds up for positive values: 17 samples need CeilDiv(17, 8) = 3 blocks.
int CeilDiv(int a, int b) { return (a + b - 1) / b; }

}  // namespace

void ConvertYCbCrPixel(const int32_t* in, int32_t* out, int precision);
void ConvertRgbPixel(const int32_t* in, int32_t* out, int precision);
void ConvertYcckPixel(const int32_t* in, int32_t* out, int precision);
void ConvertCmykPixel(const int32_t* in, int32_t* out, int precision);
void PassThrough4Pixel(const int32_t* in, int32_t* out, int precision);

JpegDecoder::JpegDecoder() { Reset(); }

JpegDecoder::~JpegDecoder() { Release(false); }

void JpegDecoder::SetSource(ImageStreamReader* reader, int colourFlag) {
  source_.reader = reader;
  source_.heldMarker = 0;
  colourFlag_ = colourFlag;
}

// Puts the per-image state back to its start values. The source, the colour flag and info_ are
// left alone, as Begin calls this after SetSource.
void JpegDecoder::Reset() {
  jfifSeen_ = adobeSeen_ = false;
  adobeTransform_ = 0;
  std::memset(block_, 0, sizeof block_);
  for (auto& c : comp_) c = Component();
  interleavedScan_ = singleComponentFrame_ = false;
  hierarchical_ = false;
  dhpWidth_ = dhpHeight_ = 0;
  pendingMarker_ = 0;
  maxH_ = maxV_ = 1;
  mcuRowsDone_ = lastMcuRow_ = mcusPerRow_ = mcuRows_ = mcuColumn_ = 0;
  scanComponent_ = linesDone_ = 0;
  bits_.Reset();
  fastBaseline_ = false;
  samplesNarrow_ = true;
  iccBuffer_.Free();
  iccLength_ = 0;
  iccExpected_ = 0;
  for (auto& t : quantTables_) t.reset();
  for (auto& t : huffmanTables_) t.reset();
  arithmetic_.reset();
  conditioningCount_ = 0;
  firstLinePending_ = firstDecodeLinePending_ = true;
  firstFrame_ = true;
  frameMarker_ = 0;
  for (bool& s : scanSeen_) s = false;
  lineBytes_ = chunkLines_ = linesInChunk_ = linesLeft_ = frameLine_ = 0;
}

// Frees what one scan needs. Coefficients and the lossless line flags stay, because they are used
// after the last scan of a frame.
void JpegDecoder::FreeScanBuffers() {
  for (auto& c : comp_) {
    c.rows.Free();
    c.previousRows.Free();
    c.aboveRow.Free();
    c.upLine.Free();
    c.losslessPrevious.Free();
    c.losslessPrevDiff.Free();
  }
}

void JpegDecoder::FreeFrameBuffers() {
  FreeScanBuffers();
  for (auto& c : comp_) {
    c.coefficients.Free();
    c.losslessFirstLine.Free();
  }
}

// Drops the reader and the line sink too, so both have to be set again before another run.
// framePlane and referencePlane go only when keepFrameBuffers is false.
void JpegDecoder::Release(bool keepFrameBuffers) {
  for (auto& t : quantTables_) t.reset();
  for (auto& t : huffmanTables_) t.reset();
  arithmetic_.reset();
  delete info_;
  info_ = nullptr;
  chunkBuffer_.Free();
  lineBuffer_.Free();
  iccBuffer_.Free();
  source_.reader = nullptr;
  lineSink_ = nullptr;
  if (!keepFrameBuffers) {
    FreeFrameBuffers();
    for (auto& c : comp_) {
      c.framePlane.Free();
      c.referencePlane.Free();
    }
  }
}

// Finish must follow even when this fails, because it frees info_ and settles *out. The stream has
// to offer SOI as its first marker.
int JpegDecoder::Begin(IDecodedImageInformation** out) {
  Reset();
  info_ = new (std::nothrow) JpegImageInfo();
  *out = info_;
  if (!info_) return -2;
  if (!source_.reader || CheckAbort() != 1) return 0;
  if (NextMarker() != kSoi) return 0;
  return 1;
}

int JpegDecoder::Finish(int result, IDecodedImageInformation** out, bool keepFrameBuffers) {
  // Set whatever the coded precision was; that one remains in frame.precision.
  if (info_) info_->bitsPerSample = 8;
  if (result == 1) {
    *out = info_;
    // The caller owns the object from here; without this, Release would delete it.
    info_ = nullptr;
  } else {
    *out = nullptr;
  }
  Release(keepFrameBuffers);
  return result;
}

// A marker that the entropy decoder ran into comes first, since the reader cannot step back to it.
// Otherwise bytes are skipped up to a 0xFF followed by neither fill nor zero. The code is also
// left in pendingMarker_; -1 means the stream ended.
int JpegDecoder::NextMarker() {
  if (int held = source_.TakeHeldMarker(); held > 0) {
    pendingMarker_ = held;
    return held;
  }
  for (;;) {
    int b = source_.Next();
    if (b < 0) return -1;
    if (b != 0xFF) continue;
    do {
      b = source_.Next();
    } while (b == 0xFF);
    if (b < 0) {
      pendingMarker_ = 0xFF;
      return -1;
    }
    if (b == 0x00) continue;
    pendingMarker_ = b;
    return b;
  }
}

// The length counts its own two bytes, so the payload is two bytes shorter.
int JpegDecoder::ReadLength(int* length) {
  int hi = source_.Next();
  if (hi < 0) return 0;
  int lo = source_.Next();
  if (lo < 0) return 0;
  *length = (hi << 8) | lo;
  return 1;
}

// Reads the L - 2 payload bytes of a segment whose length L was just read.
int JpegDecoder::ReadPayload(int length, JpegArray<uint8_t>* payload) {
  int n = length - 2;
  if (n <= 0) return 0;
  if (!payload->Allocate(static_cast<size_t>(n))) return -1;
  if (source_.reader->Read(n, payload->get()) != n) return 0;
  return 1;
}

bool JpegDecoder::IsSof(int m) const {
  return m >= 0xC0 && m <= 0xCF && m != kDht && m != kJpg && m != kDac;
}
bool JpegDecoder::IsProgressive() const {
  return frameMarker_ == 0xC2 || frameMarker_ == 0xC6 || frameMarker_ == 0xCA || frameMarker_ == 0xCE;
}
bool JpegDecoder::IsLossless() const {
  return frameMarker_ == 0xC3 || frameMarker_ == 0xC7 || frameMarker_ == 0xCB || frameMarker_ == 0xCF;
}
// Relies on frameMarker_ being a frame header code, where 0xC9 and above are the arithmetic ones.
bool JpegDecoder::IsArithmetic() const { return frameMarker_ >= 0xC9; }
bool JpegDecoder::IsDifferential() const {
  int low = frameMarker_ & 0x0F;
  return low == 5 || low == 6 || low == 7 || low == 0xD || low == 0xE || low == 0xF;
}

// Stops after the first frame header, so no sample is decoded.
int JpegDecoder::ReadInformation(IDecodedImageInformation** out) {
  int result = Begin(out);
  while (result == 1) {
    int m = NextMarker();
    if (IsSof(m)) {
      frameMarker_ = m;
      result = ReadFrameHeader();
      break;
    }
    if (m == kEoi) break;
    if (m == kDhp) {
      result = ReadHierarchyHeader();
      if (result == 1) hierarchical_ = true;
      continue;
    }
    result = ReadMarkerSegment(m);
    // The end of the stream before a frame header is a failure, whatever the segment reader
    // answered.
    if (m == -1 && result == 1) result = 0;
  }
  return Finish(result, out, true);
}

int JpegDecoder::Decode(IDecodedImageInformation** out) {
  int result = Begin(out);
  bool frameDone = false;
  while (result == 1) {
    int m;
    // DecodeFrame stops on the EOI, EXP or frame header that follows it and has already consumed
    // that marker, so it is taken from pendingMarker_ instead of being read.
    if (IsSof(pendingMarker_) || pendingMarker_ == kExp) {
      m = pendingMarker_;
    } else if (pendingMarker_ == kEoi) {
      break;
    } else {
      m = NextMarker();
    }
    if (m == kDhp) {
      pendingMarker_ = 0;
      result = ReadHierarchyHeader();
      if (result == 1) hierarchical_ = true;
    } else if (m < 0xC0 || m > 0xCF || m == kDht || m == kJpg || m == kDac) {
      // Without this the same EXP would be picked up again on the next pass.
      if (m == kExp) pendingMarker_ = 0;
      if (m == kEoi) break;
      result = ReadMarkerSegment(m);
      if (m == -1) result = 0;
    } else {
      frameMarker_ = m;
      pendingMarker_ = 0;
      result = DecodeFrame();
      frameDone = (result == 1);
    }
  }
  // The frames of a hierarchy build on each other, so output waits until the last one has been
  // combined.
  if (result == 1 && hierarchical_ && frameDone) result = OutputHierarchical();
  return Finish(result, out, false);
}

int JpegDecoder::ReadFrameHeader() {
  int length = 0;
  if (!ReadLength(&length)) return 0;
  JpegArray<uint8_t> payload;
  int r = ReadPayload(length, &payload);
  if (r != 1) return r;
  if (length - 2 <= 6) return 0;
  const uint8_t* p = payload.get();
  JpegFrameValues& f = info_->frame;
  int precision = p[0];
  int y = (p[1] << 8) | p[2];
  int x = (p[3] << 8) | p[4];
  int nf = p[5];
  // This test must come before f.components is overwritten below, while it still holds the count
  // from the DHP.
  if (hierarchical_) {
    // A frame of a hierarchy: its component layout must match the DHP's.
    if (nf != f.components) return 0;
  }
  f.precision = precision;
  f.lines = y;
  f.samples = x;
  f.components = nf;
  info_->bitsPerSample = precision;
  info_->width = x;
  info_->height = y;
  info_->channels = nf;
  // A height of 0, which leaves the line count to a later marker, is refused.
  if (y == 0 || x == 0) return 0;
  if (precision < 1 || precision > 16) return 0;  // beyond what 32-bit samples can hold

  bool accepted = false;
  if (length - 2 == 6 + 3 * nf && nf >= 1 && nf <= 4) {
    int blocks = 0;
    bool evenH = false, threeH = false, evenV = false, threeV = false;
    maxH_ = maxV_ = 1;
    int i = 0;
    for (; i < nf; ++i) {
      const uint8_t* c = p + 6 + 3 * i;
      int h = c[1] >> 4, v = c[1] & 15;
      if (h < 1 || h > 4 || v < 1 || v > 4) break;
      // At most ten blocks per MCU over the components: 2x2 with two of 1x1 gives 6.
      blocks += h * v;
      if (blocks > 10) break;
      evenH |= (h % 2 == 0);
      threeH |= (h == 3);
      evenV |= (v % 2 == 0);
      threeV |= (v == 3);
      // Factor 3 together with 2 or 4 is refused, because DecodeFrame divides the largest factor
      // by each one in integers. What passes comes from {1, 2, 4} or {1, 3}, where the ratio is
      // exact.
      if ((evenH && threeH) || (evenV && threeV)) break;
      if (c[2] > 3) break;  // every table reference must name one of the four
      if (hierarchical_ && (f.component[i].id != c[0] || f.component[i].h != h || f.component[i].v != v)) break;
      f.component[i].id = c[0];
      f.component[i].h = h;
      f.component[i].v = v;
      f.component[i].tq = c[2];
      if (h > maxH_) maxH_ = h;
      if (v > maxV_) maxV_ = v;
    }
    accepted = (i == nf);
  }

  const JpegFrameValues::Component* c = f.component;
  switch (nf) {
    case 1:
      colourKind_ = JpegGray;
      info_->colourType = 4;
      info_->grey = 1;
      break;
    case 3:
      // JFIF outranks the Adobe transform, which outranks the component ids. Ids 0x52, 0x47, 0x42
      // are the letters R, G, B; other unmarked images are taken as YCbCr.
      if (jfifSeen_) colourKind_ = JpegYCbCr;
      else if (adobeSeen_) colourKind_ = adobeTransform_ != 0 ? JpegYCbCr : JpegRgb;
      else if (c[0].id == 1) colourKind_ = JpegYCbCr;
      else if (c[0].id == 0x52 && c[1].id == 0x47 && c[2].id == 0x42) colourKind_ = JpegRgb;
      else colourKind_ = JpegYCbCr;
      info_->colourType = 0;
      info_->grey = 0;
      break;
    case 4:
      colourKind_ = (adobeSeen_ && adobeTransform_ != 0) ? JpegYcck : JpegCmyk;
      info_->colourType = 3;
      info_->grey = 0;
      break;
    default:
      info_->colourType = 12;
      return 0;
  }
  return accepted ? 1 : 0;
}

// Fills the component layout that later frame headers are compared with. The size is also kept in
// dhpWidth_ and dhpHeight_, since each frame header overwrites the one in info_.
int JpegDecoder::ReadHierarchyHeader() {
  int length = 0;
  if (!ReadLength(&length)) return 0;
  JpegArray<uint8_t> payload;
  if (length <= 8) return 0;
  int r = ReadPayload(length, &payload);
  if (r != 1) return r;
  const uint8_t* p = payload.get();
  JpegFrameValues& f = info_->frame;
  info_->bitsPerSample = p[0];
  dhpHeight_ = info_->height = (p[1] << 8) | p[2];
  dhpWidth_ = info_->width = (p[3] << 8) | p[4];
  int nf = p[5];
  f.components = info_->channels = nf;
  if (length != 8 + 3 * nf || nf < 1 || nf > 4) return 0;
  int blocks = 0;
  for (int i = 0; i < nf; ++i) {
    const uint8_t* c = p + 6 + 3 * i;
    int h = c[1] >> 4, v = c[1] & 15;
    if (h < 1 || h > 4 || v < 1 || v > 4) return 0;
    blocks += h * v;
    if (blocks > 10) return 0;
    f.component[i].id = c[0];
    f.component[i].h = h;
    f.component[i].v = v;
  }
  return 1;
}

// Takes one frame from its header to its output. Interleaved and single-component sequential scans
// are output while they are decoded; the other sequential, progressive and lossless planes wait
// until the scans are through.
int JpegDecoder::DecodeFrame() {
  int result = ReadFrameHeader();
  JpegFrameValues& f = info_->frame;
  if (result == 1) {
    int nf = f.components;
    const int P = f.precision;
    if (colourFlag_ == 2) {
      convert3_ = ConvertRgbPixel;  // clamped, in stream order
      convert4_ = PassThrough4Pixel;
    } else {
      convert3_ = colourKind_ == JpegRgb ? ConvertRgbPixel : ConvertYCbCrPixel;
      convert4_ = colourKind_ == JpegYcck ? ConvertYcckPixel : ConvertCmykPixel;
    }
    // The lookup tables cover 8-bit samples only.
    fastBaseline_ = frameMarker_ == 0xC0 && !hierarchical_ && P == 8 &&
                    (nf == 1 || (nf == 3 && colourKind_ == JpegYCbCr && colourFlag_ != 2));
    samplesNarrow_ = true;
    for (int i = 0; i < nf; ++i) {
      Component& k = comp_[i];
      k.blocksPerMcu = f.component[i].h * f.component[i].v;
      // For luma 2x2 with chroma 1x1 the chroma ratios are 2, the luma ratios 1.
      k.hRatio = maxH_ / f.component[i].h;
      k.vRatio = maxV_ / f.component[i].v;
      scanSeen_[i] = false;
    }
    if (hierarchical_) {
      frameLine_ = 0;
      for (int i = 0; i < nf && result == 1; ++i)
        if (!comp_[i].framePlane.Allocate(static_cast<size_t>(f.lines) * f.samples)) result = -1;
    }
    if (result == 1 && firstFrame_) {
      result = AllocStaging();
      firstFrame_ = false;
    }
    // A later frame whose lines differ from those the staging was made for
    // is refused before any of its scans is decoded.
    if (result == 1 && !FrameFitsStaging()) result = 0;
    if (result == 1 && IsProgressive()) {
      if (P == 0 || f.ss < 0) result = 0;
      // Later scans refine earlier ones, so the coefficients of the whole frame are kept, 64 per
      // block. At 100 samples and hRatio 1 the grid is 13 blocks wide; it leaves out the
      // fourteenth that padding an interleaved MCU of h = 2 adds.
      for (int i = 0; i < nf && result == 1; ++i) {
        Component& k = comp_[i];
        k.blocksPerRow = CeilDiv(f.samples, 8 * k.hRatio);
        k.blocksHigh = CeilDiv(f.lines, 8 * k.vRatio);
        if (!k.coefficients.Allocate(size_t{64} * k.blocksPerRow * k.blocksHigh)) result = -1;
      }
    }
    if (result == 1 && IsArithmetic()) {
      arithmetic_.reset(new (std::nothrow) JpegDecArithmetic());
      if (!arithmetic_) result = -2;
    }
    while (result == 1) {
      int m = NextMarker();
      // The marker stays in pendingMarker_, where Decode finds it.
      if (m == kEoi || m == kExp || IsSof(m)) break;
      if (m == kSos) result = DecodeScan();
      else result = ReadMarkerSegment(m);
      if (m == -1 && result == 1) result = 0;  // the stream ended inside the frame
    }
    if (result == 1) {
      // Only now are the coefficients final, so the inverse transform runs once for the frame.
      if (IsProgressive()) {
        result = InverseDctAll();
        if (result == 1) result = OutputPlanes();
      } else if (IsLossless()) {
        if (!interleavedScan_ && !singleComponentFrame_) result = ReconstructLosslessLines(0, f.lines, true);
      } else if (!interleavedScan_ && !singleComponentFrame_) {
        result = OutputPlanes();
      }
    }
    if (result == 1 && hierarchical_) result = CombineHierarchicalFrame();
  }
  // Reached after failures too. framePlane and referencePlane are not freed here, because the next
  // frame of a hierarchy adds to the reference.
  f.restartInterval = 0;
  for (auto& t : quantTables_) t.reset();
  for (auto& t : huffmanTables_) t.reset();
  arithmetic_.reset();
  FreeFrameBuffers();
  return result;
}

int JpegDecoder::ReadScanHeader() {
  int length = 0;
  if (!ReadLength(&length)) return 0;
  JpegArray<uint8_t> payload;
  int r = ReadPayload(length, &payload);
  if (r != 1) return r;
  if (length - 2 <= 5) return 0;
  const uint8_t* p = payload.get();
  JpegFrameValues& f = info_->frame;
  int ns = p[0];
  f.scanComponents = ns;
  // A scan carries one component or the full set; two out of three are refused. The length must
  // match the count exactly before the entries are read.
  if (!(ns == 1 || ns == f.components) || ns > f.components || length - 2 != 4 + 2 * ns) return 0;
  interleavedScan_ = (ns == f.components && ns > 1);
  singleComponentFrame_ = (ns == 1 && f.components == 1);
  for (int i = 0; i < ns; ++i) {
    int selector = p[1 + 2 * i], tables = p[2 + 2 * i];
    int found = -1;
    for (int c = 0; c < f.components; ++c) {
      if (f.component[c].id == selector) {
        found = c;
        break;
      }
    }
    if (found < 0) return 0;
    if (ns == 1) scanComponent_ = found;
    // The byte packs two table numbers, each 0..3: 0x11 selects table 1 twice, while 0x40 would
    // name a table 4 and is refused.
    if (tables >= 64 || (tables & 15) > 3) return 0;
    f.component[found].td = tables >> 4;
    f.component[found].ta = tables & 15;
    scanSeen_[found] = true;
  }
  const uint8_t* t = p + 1 + 2 * ns;
  f.ss = t[0];
  f.se = t[1];
  f.ah = t[2] >> 4;
  f.al = t[2] & 15;
  return 1;
}

// Checks the scan against the tables, sizes the buffers for its layout and decodes it interval by
// interval. Planes of a component coded in its own scan stay in rows for DecodeFrame to output.
int JpegDecoder::DecodeScan() {
  // Cleared first, because ReadScanHeader can return before it sets the flag.
  interleavedScan_ = false;
  int result = ReadScanHeader();
  if (result != 1) return result;
  JpegFrameValues& f = info_->frame;
  const int X = f.samples, Y = f.lines, nf = f.components, ns = f.scanComponents;
  const int first = (ns == 1) ? scanComponent_ : 0;
  const int end = (ns == 1) ? scanComponent_ + 1 : ns;

  // Every table the scan uses must exist; the coefficient ranges must lie in
  // the block.
  for (int c = first; c < end; ++c) {
    const auto& fc = f.component[c];
    if (IsLossless()) {
      if (!IsArithmetic() && !huffmanTables_[fc.td]) return 0;
      continue;
    }
    if (!quantTables_[fc.tq]) return 0;
    if (IsArithmetic()) continue;
    // A progressive DC refinement (ah not 0) reads plain bits and needs no table. The AC tables
    // sit at 4..7, behind the DC ones.
    bool dcNeeded = !IsProgressive() || (f.se == 0 && f.ah == 0);
    bool acNeeded = !IsProgressive() || f.se > 0;
    if (dcNeeded && !huffmanTables_[fc.td]) return 0;
    if (acNeeded && !huffmanTables_[4 + fc.ta]) return 0;
  }
  if (IsProgressive()) {
    // A progressive scan holds either DC alone (ss = se = 0) or AC alone, and AC belongs to one
    // component.
    if (f.ss > f.se || f.se > 63 || f.al > 13 || (f.ss == 0) != (f.se == 0) || (f.se > 0 && ns != 1)) return 0;
  }

  for (int c = first; c < end; ++c) comp_[c].progressiveBlock = 0;
  mcuRowsDone_ = 0;
  mcuColumn_ = 0;
  for (auto& c : comp_) c.blockCounter = 0;

  auto fail = [&](int r) {
    FreeScanBuffers();
    return r;
  };
  long long total = 0;
  if (IsLossless()) {
    linesDone_ = 0;
    mcusPerRow_ = X;
    mcuRows_ = Y;
    for (int c = first; c < end; ++c) {
      Component& k = comp_[c];
      // With separate scans the whole plane is kept until the frame ends; otherwise one line is
      // enough, plus the line above it for prediction.
      bool plane = !(interleavedScan_ || singleComponentFrame_);
      k.rowStride = X;
      k.rowCount = plane ? Y : 1;
      if (!k.rows.Allocate(static_cast<size_t>(X) * k.rowCount)) return fail(-1);
      if (!k.losslessPrevDiff.Allocate(static_cast<size_t>(X))) return fail(-1);
      if (!plane && !k.losslessPrevious.Allocate(static_cast<size_t>(X))) return fail(-1);
      if (plane && !k.losslessFirstLine.Allocate(static_cast<size_t>(Y))) return fail(-1);
    }
    total = static_cast<long long>(X) * Y;
  } else {
    if (interleavedScan_) {
      linesDone_ = 0;
      // With X = 100 and maxH_ = 2 there are 7 MCUs in a row; a component with h = 2 then gets 14
      // blocks and a stride of 112 samples, padding included.
      mcusPerRow_ = CeilDiv(X, 8 * maxH_);
      mcuRows_ = lastMcuRow_ = CeilDiv(Y, 8 * maxV_);
      for (int c = 0; c < nf; ++c) {
        Component& k = comp_[c];
        k.blocksPerMcu = f.component[c].h * f.component[c].v;
        if (!IsProgressive()) {
          // Progressive frames keep the coefficient grid of the frame.
          k.blocksPerRow = f.component[c].h * mcusPerRow_;
          k.blocksHigh = f.component[c].v * mcuRows_;
          k.rowStride = 8 * k.blocksPerRow;
          k.rowCount = 8 * f.component[c].v;
          size_t n = static_cast<size_t>(k.rowStride) * k.rowCount;
          if (!k.rows.Allocate(n) || !k.previousRows.Allocate(n)) return fail(-1);
        }
      }
      if (!IsProgressive()) {
        const int r = AllocUpsampleRows(nf);
        if (r != 1) return fail(r);
      }
    } else if (singleComponentFrame_) {
      linesDone_ = 0;
      mcusPerRow_ = CeilDiv(X, 8);
      mcuRows_ = lastMcuRow_ = CeilDiv(Y, 8);
      Component& k = comp_[0];
      // A scan of one component has one block per MCU, whatever its sampling factors say.
      k.blocksPerMcu = 1;
      k.blocksPerRow = mcusPerRow_;
      k.blocksHigh = mcuRows_;
      if (!IsProgressive()) {
        k.rowStride = 8 * mcusPerRow_;
        k.rowCount = 8;
        if (!k.rows.Allocate(static_cast<size_t>(k.rowStride) * 8)) return fail(-1);
      }
    } else {
      Component& k = comp_[scanComponent_];
      k.blocksPerMcu = 1;
      // The grid covers just the component's own samples: with X = 100 and hRatio 2 it is 7 blocks
      // wide.
      mcusPerRow_ = k.blocksPerRow = CeilDiv(X, 8 * k.hRatio);
      mcuRows_ = lastMcuRow_ = k.blocksHigh = CeilDiv(Y, 8 * k.vRatio);
      if (!IsProgressive()) {
        k.rowStride = 8 * mcusPerRow_;
        k.rowCount = 8 * mcuRows_;
        if (!k.rows.Allocate(static_cast<size_t>(k.rowStride) * k.rowCount)) return fail(-1);
      }
    }
    total = static_cast<long long>(mcusPerRow_) * mcuRows_;
  }

  const int ri = f.restartInterval;
  // The last interval may be short: 100 MCUs with ri = 30 make four intervals of 30, 30, 30 and
  // 10.
  long long intervals = (ri == 0) ? 1 : (total + ri - 1) / ri;
  for (long long i = 0; i < intervals && result == 1; ++i) {
    int count = (ri == 0) ? static_cast<int>(total) : static_cast<int>(i + 1 < intervals ? ri : total - i * ri);
    result = DecodeRestartInterval(count);
    if (result == 1 && i + 1 < intervals) {
      // The markers 0xD0..0xD7 separate intervals, so none is read after the last one.
      int m = NextMarker();
      if (m < 0xD0 || m > 0xD7) result = 0;
    }
  }
  // These layouts have been output already; the others still need their rows.
  if (interleavedScan_ || singleComponentFrame_) FreeScanBuffers();
  return result;
}

// Decodes mcuCount MCUs, or samples in a lossless frame, after clearing whatever must not carry
// over a restart: predictors, bit buffer, end-of-band runs and arithmetic statistics. Column and
// line counters do carry on, since an interval may end in mid-row.
int JpegDecoder::DecodeRestartInterval(int mcuCount) {
  JpegFrameValues& f = info_->frame;
  const int ns = f.scanComponents;
  const int first = (ns == 1) ? scanComponent_ : 0;
  const int end = (ns == 1) ? scanComponent_ + 1 : ns;
  firstLinePending_ = firstDecodeLinePending_ = true;
  for (auto& c : comp_) c.dcPredictor = 0;
  if (IsArithmetic()) {
    if (arithmetic_->InitDecoder(&source_) < 0) return 0;
  } else {
    bits_.source = &source_;
    bits_.Reset();
    for (auto& t : huffmanTables_)
      if (t) t->eobRun = 0;
  }
  bool firstIntervalLine = true;
  for (int n = 0; n < mcuCount; ++n) {
    int r;
    if (IsLossless()) {
      if (CheckAbort() != 1) return -3;
      bool plane = !(interleavedScan_ || singleComponentFrame_);
      // Notes which lines open an interval. The plane is reconstructed after the scans, when the
      // interval borders are no longer known.
      if (plane && mcuColumn_ == 0 && linesDone_ < f.lines)
        comp_[first].losslessFirstLine.get()[linesDone_] = firstIntervalLine ? 1 : 0;
      r = DecodeLosslessSamples(first, end);
      if (r != 1) return r;
      if (++mcuColumn_ == f.samples) {
        mcuColumn_ = 0;
        firstIntervalLine = false;
        // The buffer holds a single line, so it must be reconstructed before the next line
        // overwrites it.
        if (!plane) {
          r = ReconstructLosslessLines(linesDone_, 1, false);
          if (r != 1) return r;
        }
        ++linesDone_;
      }
      continue;
    }
    if (IsProgressive()) {
      r = DecodeProgressiveMcu();
      if (r != 1) return r;
      continue;
    }
    r = DecodeSequentialMcu(first, end);
    if (r != 1) return r;
    // A full MCU row is output at once so that its buffer can be reused. A component with its own
    // scan has no output here and keeps filling its plane.
    if (++mcuColumn_ == mcusPerRow_) {
      mcuColumn_ = 0;
      if (interleavedScan_) {
        r = OutputMcuRow();
        if (r != 1) return r;
      } else if (singleComponentFrame_) {
        r = OutputSingleRows();
        if (r != 1) return r;
        // Starts the next row at the top of the eight-line buffer.
        comp_[0].blockCounter = 0;
      }
      if (CheckAbort() != 1) return -3;
    }
  }
  return 1;
}

// Adds the reference to a differential frame, then makes the result the reference for the next
// frame. A frame that is not differential simply replaces the reference.
int JpegDecoder::CombineHierarchicalFrame() {
  JpegFrameValues& f = info_->frame;
  const int X = f.samples, Y = f.lines;
  for (int c = 0; c < f.components; ++c) {
    Component& k = comp_[c];
    if (IsDifferential()) {
      if (f.eh > 1 || f.ev > 1) continue;
      if (!k.referencePlane) return 0;
      uint8_t* out = k.framePlane.get();
      const uint8_t* ref = k.referencePlane.get();
      for (int y = 0; y < Y; ++y) {
        int ry = y >> f.ev;
        for (int x = 0; x < X; ++x) {
          int rx = x >> f.eh;
          // The reference may be smaller than the frame only by the expansion.
          if (ry >= k.referenceHeight || rx >= k.referenceWidth) continue;
          out[static_cast<size_t>(y) * X + x] += ref[static_cast<size_t>(ry) * k.referenceWidth + rx];
        }
      }
    }
    // After the swap framePlane holds the old reference, which is what the next line frees.
    std::swap(k.referencePlane, k.framePlane);
    k.framePlane.Free();
    k.referenceWidth = X;
    k.referenceHeight = Y;
  }
  // An expansion holds for one differential frame, so it is cleared once used.
  if (IsDifferential()) f.eh = f.ev = 0;
  return 1;
}

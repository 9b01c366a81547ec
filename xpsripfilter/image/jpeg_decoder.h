#pragma once
// JPEG decoder (ITU-T T.81: baseline, extended, progressive, lossless and
// hierarchical processes, Huffman or arithmetic coding) for JPEG-compressed
// TIFF data. Output is always 8-bit: 1, 3 or 4 bytes per pixel.
//
// Results: 1 success, 0 bad or truncated data, -1 buffer allocation,
// -2 object creation, -3 aborted.

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "xpsripfilter/image/image_info.h"
#include "xpsripfilter/image/jpeg_arithmetic.h"
#include "xpsripfilter/image/jpeg_byte_source.h"
#include "xpsripfilter/image/image_decoder_services.h"
#include "xpsripfilter/image/jpeg_tables.h"

enum JpegColourKind : int32_t { JpegGray = 1, JpegRgb = 2, JpegYCbCr = 3, JpegCmyk = 4, JpegYcck = 5 };

// A zeroed heap array that fails instead of throwing; large sizes map lazily.
template <class T>
class JpegArray {
public:
  bool Allocate(size_t count) {
    Free();
    if (count == 0 || count > kMaxBytes / sizeof(T)) return false;
    p_ = static_cast<T*>(std::calloc(count, sizeof(T)));
    size_ = p_ ? count : 0;
    return p_ != nullptr;
  }
  void Free() {
    std::free(p_);
    p_ = nullptr;
    size_ = 0;
  }
  JpegArray() = default;
  JpegArray(const JpegArray&) = delete;
  JpegArray& operator=(const JpegArray&) = delete;
  JpegArray(JpegArray&& o) noexcept : p_(o.p_), size_(o.size_) {
    o.p_ = nullptr;
    o.size_ = 0;
  }
  JpegArray& operator=(JpegArray&& o) noexcept {
    if (this != &o) {
      Free();
      p_ = o.p_;
      size_ = o.size_;
      o.p_ = nullptr;
      o.size_ = 0;
    }
    return *this;
  }
  ~JpegArray() { Free(); }
  T* get() const { return p_; }
  // Hands the block (C run-time heap) to a new owner.
  T* release() {
    T* p = p_;
    p_ = nullptr;
    size_ = 0;
    return p;
  }
  size_t size() const { return size_; }
  explicit operator bool() const { return p_ != nullptr; }

  // No single buffer beyond 2 GiB: a header cannot make the decoder reserve
  // more than that per buffer.
  static constexpr size_t kMaxBytes = size_t{1} << 31;

private:
  T* p_ = nullptr;
  size_t size_ = 0;
};

struct JpegBlockStatus {
  int dc, ac;
};

// The buffered entropy-data bit reader of Huffman scans. Bytes after a marker
// (or the end of the stream) read as zeros; consuming any of them is an error
// (or a DNL stop), which is what reading bit by bit up to the marker gives.
struct JpegBitReader {
  JpegByteSource* source = nullptr;
  uint64_t acc = 0;  // next bit in bit 63
  int bits = 0;      // valid bits in acc, fed zeros included
  int fed = 0;       // zero bits fed after a marker or the end
  bool ended = false;

  void Reset() {
    acc = 0;
    bits = 0;
    fed = 0;
    ended = false;
  }
  void Fill();
  int Status() const {
    if (bits >= fed) return kJpegBitsOk;
    return source->heldMarker == 0xDC ? kJpegBitsDnl : kJpegBitsFailed;
  }
  int Bit(int* status);
  int Bits(int n, int* status);
  int Symbol(const JpegHuffmanTable& t, int* status);
  // One sequential block: the DC difference into *diff (status .dc; the AC
  // coefficients are not read unless it is kJpegBitsOk), then the AC
  // coefficients into a zeroed block (natural order) without the per-symbol
  // checks: once a symbol or its bits run into the zeros fed after the
  // data, every later check fails too, so one check at the end gives the
  // same answer (status .ac; the block is then discarded). *any tells
  // whether an AC coefficient was set.
  JpegBlockStatus HuffmanBlock(const JpegHuffmanTable& dc, const JpegHuffmanTable& ac, int32_t* block, int32_t* diff,
                               bool* any);
};

class JpegDecoder final : public IImageDecoder {
public:
  JpegDecoder();
  ~JpegDecoder() override;
  JpegDecoder(const JpegDecoder&) = delete;
  JpegDecoder& operator=(const JpegDecoder&) = delete;

  // Colour flag 2: the components are RGB or CMYK as stored.
  void SetSource(ImageStreamReader* reader, int colourFlag) override;
  void SetAlphaSink(ImageLineSink*) override {}
  int ReadInformation(IDecodedImageInformation** out) override;
  int Decode(IDecodedImageInformation** out) override;
  void Abort() override { abortRequested_.Set(); }

private:
  struct Component {
    int hRatio = 1, vRatio = 1, blocksPerMcu = 1, blocksPerRow = 0, blocksHigh = 0;
    int blockCounter = 0, progressiveBlock = 0;
    int32_t dcPredictor = 0;
    // Sample rows (stride = rowStride): the newest MCU row, the component
    // plane, the 8-row strip or the lossless lines.
    JpegArray<int32_t> rows;
    int rowStride = 0, rowCount = 0;
    JpegArray<int32_t> previousRows;  // previous MCU row (interleaved)
    JpegArray<int32_t> coefficients;  // progressive: 64 per block
    // Upsampling context of one MCU row: the row above (the first row of the
    // first MCU row, else a copy of the last row of the one before), the
    // rows themselves, the row below.
    JpegArray<int32_t> aboveRow;
    const int32_t *ctxAbove = nullptr, *ctxSource = nullptr, *ctxBelow = nullptr;
    int ctxCount = 0;
    JpegArray<int32_t> upLine;  // one upsampled line of upStride
    int upStride = 0;
    bool upIsContext = false;   // hRatio = vRatio = 1: the rows are the lines
    int kernel = 0;             // 3 H2V2, 2 H2V1, 1 H1V2, 0 replication
    JpegArray<int32_t> losslessPrevious;    // reconstructed line above
    JpegArray<int32_t> losslessPrevDiff;    // differences of the line above (arithmetic)
    JpegArray<uint8_t> losslessFirstLine;   // per line of a plane: starts an interval
    JpegArray<uint8_t> framePlane, referencePlane;  // hierarchical
    int referenceWidth = 0, referenceHeight = 0;
  };

  // Frame and markers.
  void Reset();
  void Release(bool keepFrameBuffers);
  void FreeScanBuffers();
  void FreeFrameBuffers();
  int Begin(IDecodedImageInformation** out);
  int Finish(int result, IDecodedImageInformation** out, bool keepFrameBuffers);
  int NextMarker();
  int ReadLength(int* length);
  int ReadPayload(int length, JpegArray<uint8_t>* payload);
  int ReadFrameHeader();
  int ReadHierarchyHeader();
  int DecodeFrame();
  int ReadScanHeader();
  int DecodeScan();
  int DecodeRestartInterval(int mcuCount);
  int CombineHierarchicalFrame();
  bool IsSof(int m) const;
  bool IsProgressive() const;
  bool IsLossless() const;
  bool IsArithmetic() const;
  bool IsDifferential() const;

  // Marker segments.
  int ReadMarkerSegment(int marker);
  int ConditioningValue(int tableClass, int destination) const;
  int ReadDht(int length);
  int ReadDqt(int length);
  int ReadApp(int marker, int length);

  // Entropy decoding.
  int DecodeSequentialMcu(int first, int end);
  // block: zeroed.
  int DecodeBlockHuffman(int c, const JpegHuffmanTable& dc, const JpegHuffmanTable& ac, int32_t* block, bool* acSeen,
                         bool differential);
  int DecodeBlockArithmetic(int c, int32_t* block);
  int DecodeProgressiveMcu();
  int DecodeProgressiveDc(int c, int32_t* coefficient);
  int DecodeProgressiveAc(int c, int32_t* block);
  int DecodeLosslessSamples(int first, int end);
  int ReadDnl();

  // Reconstruction and output.
  int32_t* BlockTarget(int c);
  int InverseDctAll();
  int AllocUpsampleRows(int count);
  void FreeUpsampleRows(int count);
  void UpsampleRows(int c, const int32_t* source, int count, const int32_t* below, bool first);
  void KeepLastRows(int count);
  const int32_t* ContextRow(const Component& k, int i) const;
  const int32_t* UpsampledLine(int c, int line, bool narrow);
  int OutputMcuRow();
  int OutputSingleRows();
  int OutputPlanes();
  int OutputUpsampledLines(int lines);
  int ReconstructLosslessLines(int firstLine, int lineCount, bool plane);
  int OutputHierarchical();
  int AllocStaging();
  bool FrameFitsStaging() const;
  uint8_t* LineTarget();
  int EmitLine();
  int CheckAbort() const { return abortRequested_.IsSet() ? -3 : 1; }

  JpegByteSource source_;
  int colourFlag_ = 0;
  JpegImageInfo* info_ = nullptr;  // owned until handed to the caller

  bool jfifSeen_ = false, adobeSeen_ = false;
  int adobeTransform_ = 0;
  int colourKind_ = JpegGray;
  int32_t block_[64] = {};
  // The blocks of one sequential MCU (at most 10 in a frame), zeroed between
  // uses.
  static constexpr int kMcuBlocks = 10;
  alignas(32) int32_t mcuBlocks_[kMcuBlocks][64] = {};
  Component comp_[4];
  bool interleavedScan_ = false, singleComponentFrame_ = false;
  int maxH_ = 1, maxV_ = 1;
  int mcuRowsDone_ = 0, lastMcuRow_ = 0, mcusPerRow_ = 0, mcuRows_ = 0;
  int mcuColumn_ = 0;
  int scanComponent_ = 0;
  int linesDone_ = 0;
  std::unique_ptr<JpegQuantTable> quantTables_[4];
  std::unique_ptr<JpegHuffmanTable> huffmanTables_[8];
  std::unique_ptr<JpegDecArithmetic> arithmetic_;
  JpegBitReader bits_;
  uint8_t conditioning_[8][2] = {};
  int conditioningCount_ = 0;
  bool hierarchical_ = false;
  int dhpWidth_ = 0, dhpHeight_ = 0;
  bool firstLinePending_ = true;        // lossless reconstruction
  bool firstDecodeLinePending_ = true;  // lossless decoding (Db = 0)
  ImageAbortFlag abortRequested_;  // cleared only at construction
  int pendingMarker_ = 0;
  JpegArray<uint8_t> iccBuffer_;
  size_t iccLength_ = 0;
  int iccExpected_ = 0;
  int frameMarker_ = 0;
  bool fastBaseline_ = false;
  // Every sample of the frame so far lies in kJpegNarrowMin..kJpegNarrowMax
  // (32-bit upsampling and conversion give the 64-bit results).
  bool samplesNarrow_ = true;
  bool firstFrame_ = true;
  bool scanSeen_[4] = {};

  // Output staging.
  JpegArray<uint8_t> chunkBuffer_, lineBuffer_;
  int lineBytes_ = 0, chunkLines_ = 0, linesInChunk_ = 0, linesLeft_ = 0;
  int frameLine_ = 0;  // hierarchical: line of the current frame
  bool lineInChunk_ = false;  // the line was assembled in its chunk slot

  // Colour conversion of one pixel, chosen per frame.
  void (*convert3_)(const int32_t* in, int32_t* out, int precision) = nullptr;
  void (*convert4_)(const int32_t* in, int32_t* out, int precision) = nullptr;
};

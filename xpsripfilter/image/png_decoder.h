// The PNG image decoder: signature, the chunk loop with its chunk-order rules
// and stop flag, the information pass that ends at the first IDAT chunk, and
// the decoder factory of the own decoders.
#pragma once

#include <memory>

#include "xpsripfilter/image/image_decoder_services.h"
#include "xpsripfilter/image/png_chunks.h"
#include "xpsripfilter/image/png_image_info.h"
#include "xpsripfilter/image/png_zlib.h"

// Chunk codes in the history, in the order of the chunk table.
enum PngChunkCode : int {
    kPngCodeCritical = 0,
    kPngCodeIhdr = 100,
    kPngCodePlte,
    kPngCodeIdat,
    kPngCodeIend,
    kPngCodeIccp,
    kPngCodeSrgb,
    kPngCodeSbit,
    kPngCodeGama,
    kPngCodeChrm,
    kPngCodeTrns,
    kPngCodeHist,
    kPngCodeBkgd,
    kPngCodePhys,
    kPngCodeSplt,
    kPngCodeText,
    kPngCodeZtxt,
    kPngCodeItxt,
    kPngCodeTime,
    kPngCodeAncillary = 118,
};

class PngChunkDecoder {
public:
    PngChunkDecoder() = default;
    virtual ~PngChunkDecoder() { std::free(history_); }
    PngChunkDecoder(const PngChunkDecoder&) = delete;
    PngChunkDecoder& operator=(const PngChunkDecoder&) = delete;

    // A fresh information object and history for one pass (mode 0
    // information, 1 decode); 1, -1 or -2.
    int Begin(int mode, int keepAlpha, int skipChecksums);
    // 1; 0 order violation or unknown critical chunk; 3 truncated; -1, -2,
    // -3; or a chunk handler's own failure code.
    int Run();
    void Abort();

    // The information of the pass; the caller takes it.
    PngImageInfo* TakeInformation() { return info_.release(); }

    // Code of a chunk type, appended to the history when recognised.
    int CodeChunk(const BYTE type[4]);
    // 1 when the chunk of this code may come now; 0 otherwise; -2 without
    // additional information.
    int CheckChunkOrder(int code) const;

    const BYTE* History() const { return history_; }
    int HistoryLength() const { return historyLength_; }

    ImageStreamReader* reader = nullptr;
    ImageLineSink* colorSink = nullptr;
    ImageLineSink* alphaSink = nullptr;

private:
    bool Seen(int code) const;
    int CountOf(int code) const;
    int SkipChunk(DWORD length);
    int EndInformationPass(bool sawTrns, bool sawBkgd, int keepAlpha);

    PngZlibInflate zlib_;
    PngImageValueDecoder value_;
    PngImageDataDecoder data_;
    PngImageTextTimeDecoder text_;
    PngImageEndDecoder end_;
    std::unique_ptr<PngImageInfo> info_;
    ImageAbortFlag stop_;
    int mode_ = 0;
    int historyLength_ = 0;
    int historyCapacity_ = 0;
    BYTE* history_ = nullptr;
};

class PngDecoder final : public IImageDecoder {
public:
    PngDecoder() = default;
    void SetSource(ImageStreamReader* reader, int) override { reader_ = reader; }
    int ReadInformation(IDecodedImageInformation** information) override { return Pass(0, information); }
    int Decode(IDecodedImageInformation** information) override { return Pass(1, information); }
    void Abort() override { chunks_.Abort(); }

    // 1 for the PNG signature, 2 for other bytes, 0 for fewer than 8.
    int CheckSignature();

    int keepAlpha = 0;
    int skipChecksums = 0;

private:
    int Pass(int mode, IDecodedImageInformation** information);

    ImageStreamReader* reader_ = nullptr;
    PngChunkDecoder chunks_;
};

// The own decoders by type: 1 PNG (keep-alpha and skip-CRC set), 2 TIFF;
// null for other types or without memory.
IImageDecoder* CreateImageDecoder(int type);

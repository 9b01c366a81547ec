/*
 * Decodes a PNG stream in one of two passes: mode 0 gathers image information and stops at the
 * first IDAT, mode 1 decodes through to IEND. Each pass builds a fresh information object, checks
 * the signature, then loops over the chunks: a chunk type becomes a code, the code is checked
 * against the history of earlier chunks, and a handler reads the chunk or it is skipped. The
 * handlers share one information object and one zlib stream. The source and sinks are dropped when
 * a pass ends, so they must be set again before the next one.
 */
#include "xpsripfilter/image/png_decoder.h"

#include "xpsripfilter/image/tiff_decoder.h"

#include <cstring>
#include <new>

namespace {

constexpr BYTE kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
// The order must match PngChunkCode: a chunk's code is kPngCodeIhdr plus its index here, so "IDAT"
// at index 2 gives 102.
constexpr char kChunkNames[][5] = {"IHDR", "PLTE", "IDAT", "IEND", "iCCP", "sRGB", "sBIT", "gAMA", "cHRM",
                                   "tRNS", "hIST", "bKGD", "pHYs", "sPLT", "tEXt", "zTXt", "iTXt", "tIME"};
// Initial history capacity in bytes, one per recognised chunk. It must stay above 0, because
// CodeChunk grows the history by doubling.
constexpr int kHistoryStart = 40;

}  // namespace

// Reader and sinks must be set on this object before the call, since they are copied into the
// handlers here. A failure may leave the pass half prepared, so Run may follow only a result of 1.
int PngChunkDecoder::Begin(int mode, int keepAlpha, int skipChecksums)
{
    info_.reset(new (std::nothrow) PngImageInfo);
    if (!info_ || info_->additional == nullptr) return kImageDecodeNoObject;
    info_->keepAlpha = keepAlpha;
    info_->skipChecksums = skipChecksums;
    mode_ = mode;
    // Clears the loop's own flag so that an abort of an earlier pass does not end this one.
    stop_.Clear();
    PngBaseDecoder* handlers[] = {&value_, &data_, &text_, &end_};
    for (PngBaseDecoder* h : handlers) {
        const int r = h->Prepare(&zlib_, info_.get());
        if (r != 1) return r;
        h->reader = reader;
        h->colorSink = colorSink;
        h->alphaSink = alphaSink;
    }
    // The history restarts empty for each pass; otherwise the IHDR of a second pass would be
    // refused as not being first.
    std::free(history_);
    history_ = static_cast<BYTE*>(AllocZeroedBytes(kHistoryStart));
    historyLength_ = 0;
    historyCapacity_ = history_ != nullptr ? kHistoryStart : 0;
    return history_ != nullptr ? 1 : kImageDecodeNoBuffer;
}

// Run looks at its own flag just between chunks, while a whole IDAT run is handled inside one
// call, so the handlers and the zlib stream are flagged too.
void PngChunkDecoder::Abort()
{
    stop_.Set();
    value_.stopFlag.Set();
    data_.stopFlag.Set();
    text_.stopFlag.Set();
    end_.stopFlag.Set();
    zlib_.Abort();
}

int PngChunkDecoder::CodeChunk(const BYTE type[4])
{
    for (int i = 0; i < 18; ++i) {
        if (std::memcmp(type, kChunkNames[i], 4) != 0) continue;
        // Grows before the append, 40 to 80 and so on. When realloc fails, history_ still holds
        // the old block, which stays owned and is freed later.
        if (historyLength_ == historyCapacity_) {
            const int capacity = historyCapacity_ * 2;
            auto* grown = static_cast<BYTE*>(std::realloc(history_, static_cast<size_t>(capacity)));
            if (grown == nullptr) return kImageDecodeNoBuffer;
            history_ = grown;
            historyCapacity_ = capacity;
        }
        history_[historyLength_++] = static_cast<BYTE>(kPngCodeIhdr + i);
        return kPngCodeIhdr + i;
    }
    // Bit 0x20 is set in lower-case ASCII letters. An unknown type such as "abCd" is therefore
    // ancillary and skipped, while "ABCD" is critical and ends the pass. Neither enters the
    // history.
    return (type[0] & 0x20) != 0 ? kPngCodeAncillary : kPngCodeCritical;
}

bool PngChunkDecoder::Seen(int code) const { return CountOf(code) > 0; }

int PngChunkDecoder::CountOf(int code) const
{
    int n = 0;
    for (int i = 0; i < historyLength_; ++i) n += history_[i] == code;
    return n;
}

// Must follow a CodeChunk call that recognised the chunk, because the last history byte is taken
// to be the current one.
int PngChunkDecoder::CheckChunkOrder(int code) const
{
    if (info_ == nullptr || info_->additional == nullptr) return kImageDecodeNoObject;
    // The current chunk is already the last history byte; the rules look at
    // what came before it.
    PngChunkDecoder& self = const_cast<PngChunkDecoder&>(*this);
    // Hides the current chunk by shortening the history for the duration of the checks; without
    // this, every Seen(code) test would find the chunk itself and call it a duplicate. The length
    // is restored before the only return below.
    const int saved = historyLength_;
    self.historyLength_ = saved - 1;
    int ok = 1;
    const bool first = historyLength_ == 0;
    if (code == kPngCodeIhdr) ok = first;
    else if (first || history_[0] != kPngCodeIhdr) ok = 0;
    else if (Seen(kPngCodeIend)) ok = 0;
    else switch (code) {
    case kPngCodePlte:
        // tRNS, hIST and bKGD are accepted without a PLTE before them, but a PLTE that comes after
        // one of them is refused here.
        ok = !Seen(kPngCodeTrns) && !Seen(kPngCodeHist) && !Seen(kPngCodeBkgd) && !Seen(kPngCodePlte);
        break;
    case kPngCodeIdat:
        // Colour type 3 needs its palette before the image data. The second test refuses an IDAT
        // separated from an earlier one by another recognised chunk.
        if (info_->additional->pngColorType == 3 && !Seen(kPngCodePlte)) ok = 0;
        else if (Seen(kPngCodeIdat) && history_[historyLength_ - 1] != kPngCodeIdat) ok = 0;
        break;
    case kPngCodeIccp:
    case kPngCodeSrgb:
        // iCCP and sRGB exclude each other as well as themselves, so at most one of the two is
        // accepted.
        ok = !Seen(kPngCodePlte) && !Seen(kPngCodeIdat) && !Seen(kPngCodeIccp) && !Seen(kPngCodeSrgb);
        break;
    case kPngCodeSbit:
    case kPngCodeGama:
    case kPngCodeChrm:
        ok = !Seen(kPngCodePlte) && !Seen(kPngCodeIdat) && !Seen(code);
        break;
    case kPngCodeTrns:
    case kPngCodeHist:
    case kPngCodeBkgd:
    case kPngCodePhys:
        ok = !Seen(kPngCodeIdat) && !Seen(code);
        break;
    // Unlike its neighbours, sPLT may occur more than once.
    case kPngCodeSplt: ok = !Seen(kPngCodeIdat); break;
    case kPngCodeIend: ok = Seen(kPngCodeIdat); break;
    default: break;
    }
    self.historyLength_ = saved;
    return ok;
}

int PngChunkDecoder::SkipChunk(DWORD length)
{
    // Data plus the 4-byte CRC field, in 64 bits so that adding 4 cannot wrap. The length is
    // compared with what the stream still holds before anything is read.
    const int64_t n = static_cast<int64_t>(length) + 4;
    if (n > static_cast<int64_t>(reader->streamSize - reader->Position())) return kPngShortRead;
    return reader->Read(static_cast<int>(n), nullptr) == n ? 1 : kPngShortRead;
}

// Adjusts the channel layout to the transparency and background chunks seen before the first IDAT.
// For example, 4-bit grey with tRNS and no bKGD becomes 2 channels with 8-bit alpha.
int PngChunkDecoder::EndInformationPass(bool sawTrns, bool sawBkgd, int keepAlpha)
{
    PngImageAdditionalInfo* add = info_->additional;
    if (add == nullptr) return kImageDecodeNoObject;
    // With both chunks present, tRNS adds an alpha channel only if keepAlpha is 1.
    if (sawTrns && (!sawBkgd || keepAlpha == 1)) {
        if (add->pngColorType == 0) {
            info_->channels = 2;
            info_->hasAlpha = 1;
            if (add->bitDepth < 8) {
                info_->alphaBits = 8;
                info_->alphaSampleType = 1;
            }
        } else if (add->pngColorType == 2 || add->pngColorType == 3) {
            info_->channels = 4;
            info_->hasAlpha = 1;
        }
    }
    // A background with keepAlpha 0 drops the stored alpha channel: grey with alpha goes from 2
    // channels to 1, colour with alpha from 4 to 3.
    if (sawBkgd && keepAlpha == 0) {
        if (add->pngColorType == 4) info_->channels = 1, info_->hasAlpha = 0;
        else if (add->pngColorType == 6) info_->channels = 3, info_->hasAlpha = 0;
    }
    return 1;
}

int PngChunkDecoder::Run()
{
    if (reader == nullptr || !info_) return kImageDecodeNoObject;
    bool sawTrns = false, sawBkgd = false;
    const int keepAlpha = info_->keepAlpha;
    bool haveNext = false;
    for (;;) {
        if (stop_.IsSet()) return kImageDecodeAborted;
        BYTE type[4];
        DWORD length = 0;
        // The image data handler has already read the header of the chunk after the IDAT run, so
        // it is taken from there; reading the stream again would start inside that chunk's data.
        if (haveNext) {
            std::memcpy(type, data_.nextChunkType, 4);
            length = data_.nextChunkLength;
            haveNext = false;
        } else {
            BYTE field[4];
            if (reader->Read(4, field) != 4)
                return historyLength_ > 0 && history_[historyLength_ - 1] == kPngCodeIend ? 1 : kPngShortRead;
            length = ReadBigEndian(field, 4);
            if (reader->Read(4, type) != 4) return kPngShortRead;
        }
        // Chunk lengths are limited to 2^31 - 1.
        if (length > 0x7FFFFFFFu) return kImageDecodeBadData;
        const int code = CodeChunk(type);
        if (code == kPngCodeCritical) return kImageDecodeBadData;
        if (code == kImageDecodeNoBuffer) return kImageDecodeNoBuffer;
        if (code == kPngCodeAncillary) {
            const int r = SkipChunk(length);
            if (r != 1) return r;
            continue;
        }
        const int order = CheckChunkOrder(code);
        if (order != 1) return order;
        int r = 1;
        bool skip = false;
        switch (code) {
        case kPngCodeIhdr: r = value_.ReadHeader(type, length); break;
        case kPngCodePlte:
            // Even a skipped chunk is in the history by now, so the order rules work alike in both
            // passes.
            if (mode_ == 0) skip = true;
            else r = data_.ReadPalette(type, length);
            break;
        case kPngCodeIdat:
            // The information pass succeeds only here; the IDAT data stays unread.
            if (mode_ == 0) return EndInformationPass(sawTrns, sawBkgd, keepAlpha);
            r = data_.DecodeImageData(type, length);
            // The handler reads every IDAT of the run; another one after it
            // would break the run.
            if (r == 1 && std::memcmp(data_.nextChunkType, "IDAT", 4) == 0) return kImageDecodeBadData;
            haveNext = r == 1;
            break;
        case kPngCodeIend:
            r = length != 0 ? kPngBadEnd : end_.ReadEnd(type, length);
            // Bytes after IEND are not read.
            if (r == 1) return 1;
            break;
        case kPngCodeIccp:
            if (mode_ == 0) r = value_.ReadIccProfile(type, length);
            else skip = true;
            break;
        case kPngCodeTrns:
            // Noted even though the information pass skips the content: EndInformationPass needs
            // only the chunk's presence.
            sawTrns = true;
            if (mode_ == 0) skip = true;
            else r = value_.ReadTransparency(type, length);
            break;
        case kPngCodeBkgd:
            sawBkgd = true;
            if (mode_ == 0) skip = true;
            else r = value_.ReadBackground(type, length);
            break;
        case kPngCodePhys: r = value_.ReadPhysicalSize(type, length); break;
        default:
            if (mode_ == 0) {
                skip = true;
                break;
            }
            switch (code) {
            case kPngCodeSrgb: r = value_.ReadRenderingIntent(type, length); break;
            case kPngCodeSbit: r = value_.ReadSignificantBits(type, length); break;
            case kPngCodeGama: r = value_.ReadGamma(type, length); break;
            case kPngCodeChrm: r = value_.ReadChromaticities(type, length); break;
            case kPngCodeHist: r = value_.ReadHistogram(type, length); break;
            case kPngCodeSplt: r = value_.ReadSuggestedPalette(type, length); break;
            case kPngCodeText: r = text_.ReadText(type, length); break;
            case kPngCodeZtxt: r = text_.ReadCompressedText(type, length); break;
            case kPngCodeItxt: r = text_.ReadInternationalText(type, length); break;
            case kPngCodeTime: r = text_.ReadTime(type, length); break;
            default: break;
            }
        }
        if (skip) r = SkipChunk(length);
        if (r != 1) return r;
    }
}

// Consumes the 8 bytes, leaving the reader at the first chunk header, so it must run exactly once
// before Run.
int PngDecoder::CheckSignature()
{
    BYTE head[8];
    if (reader_ == nullptr || reader_->Read(8, head) != 8) return 0;
    return std::memcmp(head, kPngSignature, 8) == 0 ? 1 : 2;
}

int PngDecoder::Pass(int mode, IDecodedImageInformation** information)
{
    *information = nullptr;
    chunks_.reader = reader_;
    chunks_.colorSink = mode == 1 ? lineSink_ : nullptr;
    chunks_.alphaSink = mode == 1 ? alphaSink_ : nullptr;
    // Begin comes first, so a failed setup reads nothing from the stream. Any failure of these two
    // steps is reported as 0, whatever its own code.
    int result = chunks_.Begin(mode, keepAlpha, skipChecksums) == 1 && CheckSignature() == 1 ? 1 : 0;
    if (result == 1) {
        const int r = chunks_.Run();
        // Abort, missing object and missing buffer keep their codes; other failures, such as a
        // short read (3), become 0.
        result = r == 1 ? 1 : r == kImageDecodeAborted || r == kImageDecodeNoObject || r == kImageDecodeNoBuffer ? r : 0;
    }
    // Ownership leaves the chunk decoder here: the caller gets the object on success, and it is
    // deleted otherwise.
    PngImageInfo* info = chunks_.TakeInformation();
    if (result == 1) *information = info;
    else delete info;
    reader_ = nullptr;
    lineSink_ = nullptr;
    alphaSink_ = nullptr;
    chunks_.reader = nullptr;
    chunks_.colorSink = chunks_.alphaSink = nullptr;
    return result;
}

IImageDecoder* CreateImageDecoder(int type)
{
    if (type == 1) {
        auto* png = new (std::nothrow) PngDecoder;
        // With keepAlpha 1, a tRNS chunk yields alpha even beside a bKGD, and a stored alpha
        // channel is not dropped.
        if (png != nullptr) png->keepAlpha = png->skipChecksums = 1;
        return png;
    }
    if (type == 2) return CreateTiffDecoder();
    return nullptr;
}

#pragma once
// JPEG-compressed TIFF: new-style strips (compression 7), a whole-image
// JPEG interchange stream (compression 6 with its offset and length), and
// old-style strips of bare entropy-coded data (compression 6 without).

#include <cstdint>
#include <memory>

#include "xpsripfilter/image/tiff_fields.h"

class TiffJPEG {
public:
    TiffJPEG();
    virtual ~TiffJPEG();
    TiffJPEG(const TiffJPEG&) = delete;
    TiffJPEG& operator=(const TiffJPEG&) = delete;

    int Init(ImageStreamReader* reader, ImageLineSink* colour, ImageLineSink* alpha, const TiffFieldBlock& fields,
             bool little, const ImageAbortFlag* stop);
    int DecodeInterchange();
    int DecodeOldStyle();
    int DecodeNewStyle();

private:
    struct OldStyle;
    int LoadOldStyleTables(bool lossless);
    int DecodeOldStyleLossless();
    int DecodeOldStyleBlock(uint32_t component, int32_t* block);
    ImageStreamReader* reader_ = nullptr;
    ImageLineSink* colour_ = nullptr;
    ImageLineSink* alpha_ = nullptr;
    TiffFieldBlock fields_;
    bool little_ = false;
    const ImageAbortFlag* stop_ = nullptr;
    std::unique_ptr<OldStyle> old_;
};

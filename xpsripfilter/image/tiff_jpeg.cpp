#include "xpsripfilter/image/tiff_jpeg.h"

struct TiffJPEG::OldStyle {};

TiffJPEG::TiffJPEG() = default;
TiffJPEG::~TiffJPEG() = default;

int TiffJPEG::Init(ImageStreamReader* reader, ImageLineSink* colour, ImageLineSink* alpha, const TiffFieldBlock& fields,
                   bool little, const ImageAbortFlag* stop)
{
    reader_ = reader;
    colour_ = colour;
    alpha_ = alpha;
    fields_ = fields;
    little_ = little;
    stop_ = stop;
    return 1;
}

int TiffJPEG::DecodeInterchange() { return kTiffUnsupported; }
int TiffJPEG::DecodeOldStyle() { return kTiffUnsupported; }
int TiffJPEG::DecodeNewStyle() { return kTiffUnsupported; }

#include "xpsripfilter/image/tiff_ccitt.h"

struct TiffCCITT::Bits {};

int TiffCCITT::Init(ImageStreamReader* reader, ImageLineSink* colour, const TiffFieldBlock& fields, const ImageAbortFlag* stop)
{
    reader_ = reader;
    colour_ = colour;
    fields_ = fields;
    stop_ = stop;
    return fields.imageWidth == 0 ? 0 : 1;
}
int TiffCCITT::DecodeModifiedHuffman() { return kTiffUnsupported; }
int TiffCCITT::DecodeT4OneD(bool) { return kTiffUnsupported; }
int TiffCCITT::DecodeT4TwoD(bool) { return kTiffUnsupported; }
int TiffCCITT::DecodeT6(bool) { return kTiffUnsupported; }

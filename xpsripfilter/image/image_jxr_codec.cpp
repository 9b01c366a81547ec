/*
 * Puts plain types in front of jxrlib's codec factory and image decoder, so callers handle bytes,
 * sizes and flags. Open builds the factory, the decoder and a memory stream, then checks the
 * container and caches format, size and resolution. It must succeed before the orientation, alpha,
 * profile and copy methods are called, since they use the stored decoder without a null test.
 * Orientation and alpha mode are settings written into the decoder, so they belong between Open
 * and the first Copy.
 */
#include "xpsripfilter/image/image_jxr_codec.h"

#include <cstring>

#include <JXRGlue.h>

namespace {

PKImageDecode* Decoder(void* p) { return static_cast<PKImageDecode*>(p); }

}  // namespace

JxrImageDecoder::~JxrImageDecoder()
{
    // An Open that stopped half way leaves one or both handles null. The decoder goes before the
    // factory that made it.
    if (decoder_ != nullptr) {
        PKImageDecode* d = Decoder(decoder_);
        d->Release(&d);
    }
    if (factory_ != nullptr) {
        PKCodecFactory* f = static_cast<PKCodecFactory*>(factory_);
        f->Release(&f);
    }
}

bool JxrImageDecoder::Open(const uint8_t* data, size_t size)
{
    PKCodecFactory* factory = nullptr;
    if (Failed(PKCreateCodecFactory(&factory, WMP_SDK_VERSION))) return false;
    factory_ = factory;
    PKImageDecode* decoder = nullptr;
    if (Failed(factory->CreateCodec(&IID_PKImageWmpDecode, reinterpret_cast<void**>(&decoder))) || decoder == nullptr)
        return false;
    // Stored before the stream is opened, so the failing returns below leave the release to the
    // destructor.
    decoder_ = decoder;
    struct WMPStream* stream = nullptr;
    if (Failed(CreateWS_Memory(&stream, const_cast<uint8_t*>(data), size))) return false;
    if (Failed(decoder->Initialize(decoder, stream))) {
        // The decoder does not own the stream yet, so its release would not close it. Once
        // fStreamOwner is set below, it does.
        stream->Close(&stream);
        return false;
    }
    decoder->fStreamOwner = TRUE;
    // jxrlib decodes a cut codestream without complaint: the image's byte
    // count must lie within the part, and a planar alpha codestream start in
    // it (encoders do not always record its length).
    const auto& misc = decoder->WMP.wmiDEMisc;
    // Comparing with size minus offset avoids a sum that could wrap: in 1000 bytes, an image at
    // offset 100 may have at most 900.
    const bool imageWithin = misc.uImageByteCount != 0 && misc.uImageOffset <= size &&
                             misc.uImageByteCount <= size - misc.uImageOffset;
    const bool alphaWithin = misc.uAlphaByteCount == 0 || misc.uAlphaOffset < size;
    if (!imageWithin || !alphaWithin) return false;
    PKPixelFormatGUID guid;
    if (Failed(decoder->GetPixelFormat(decoder, &guid))) return false;
    std::memcpy(format_, &guid, 16);
    I32 w = 0, h = 0;
    if (Failed(decoder->GetSize(decoder, &w, &h)) || w <= 0 || h <= 0) return false;
    width = w;
    height = h;
    Float rx = 0, ry = 0;
    // Resolution is optional: on failure both values stay 0 and Open still succeeds.
    if (!Failed(decoder->GetResolution(decoder, &rx, &ry))) {
        xResolution = rx;
        yResolution = ry;
    }
    return true;
}

int JxrImageDecoder::ApplyContainerOrientation()
{
    PKImageDecode* d = Decoder(decoder_);
    d->WMP.wmiI.oOrientation = d->WMP.oOrientationFromContainer;
    return static_cast<int>(d->WMP.oOrientationFromContainer);
}

void JxrImageDecoder::DecodeWithAlpha() { Decoder(decoder_)->WMP.wmiSCP.uAlphaMode = 2; }

bool JxrImageDecoder::ReadColorContext(std::vector<uint8_t>* profile)
{
    profile->clear();
    PKImageDecode* d = Decoder(decoder_);
    U32 size = 0;
    // An image without a colour context is a success with an empty profile; false means that an
    // announced profile could not be read.
    if (Failed(d->GetColorContext(d, nullptr, &size)) || size == 0) return true;
    profile->resize(size);
    if (Failed(d->GetColorContext(d, profile->data(), &size))) {
        profile->clear();
        return false;
    }
    profile->resize(size);
    return true;
}

bool JxrImageDecoder::Copy(int y, int rows, int orientedWidth, uint8_t* buffer, uint32_t stride)
{
    PKImageDecode* d = Decoder(decoder_);
    PKRect rect = {0, y, orientedWidth, rows};
    return !Failed(d->Copy(d, &rect, buffer, stride));
}

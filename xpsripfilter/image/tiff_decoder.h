/*
 * Splits TIFF decoding between a value object that callers query through the generic image
 * interface and a decoder that owns the parsed tag values and the helper objects for the
 * compressions. Tag values gather in one field block whose raw pointers refer to arrays owned by
 * the decoder. TiffJPEG works from a copy of that block, so the arrays have to stay in place and
 * unchanged while it decodes. Results travel as int codes, with 1 for success.
 */
#pragma once
// TIFF image decoder: reads the first image file directory of a TIFF stream,
// reports the image's properties and decodes its strips (uncompressed,
// PackBits, LZW, CCITT fax, JPEG) into the colour and alpha line sinks.

#include <cstdint>
#include <memory>
#include <vector>

#include "xpsripfilter/image/image_decoder_services.h"
#include "xpsripfilter/image/image_info.h"
#include "xpsripfilter/image/tiff_fields.h"

// Declarations are enough for the unique_ptr members below, as long as the decoder's constructor
// and destructor are defined where these types are complete.
class TiffImageDataFixder;
class TiffPackBits;
class TiffLZW;
class TiffCCITT;
class TiffJPEG;
class ExifDecoder;

// Additional-information keys of the TIFF decoder.
enum TiffInfoKey : int {
    kTiffKeyIccProfile = 2,
    kTiffKeyMake = 101,  // 101..107: Make, Model, Software, DateTime, Artist, HostComputer, Copyright
    kTiffKeyNewSubfileType = 108,
    kTiffKeySubfileType = 109,
    kTiffKeyInkSet = 110,
    kTiffKeyNumberOfInks = 111,
    kTiffKeyTransferRange = 112,
};

// The getters implement the generic interface, while the setters exist on this class alone, so
// filling the object takes a TiffImageInfo pointer. Width and height are signed here but uint32_t
// in TiffFieldBlock: a value above 2147483647 does not fit.
class TiffImageInfo final : public IDecodedImageInformation {
public:
    int GetWidth() override { return width_; }
    int GetHeight() override { return height_; }
    int GetResolutionUnit() override { return resolutionUnit_; }
    double GetXResolution() override { return xResolution_; }
    double GetYResolution() override { return yResolution_; }
    int GetTone() override { return tone_; }
    int GetColorType() override { return colorType_; }
    int GetHasAlpha() override { return hasAlpha_; }
    int GetBitsPerSample() override { return bitsPerSample_; }
    int GetChannels() override { return channels_; }
    int GetSampleType() override { return sampleType_; }
    int CloneAdditionalInfo(IDecodedImageAdditionalInfo** copy) override { return additional_.Clone(copy); }
    int AddAdditionalEntry(BYTE* data, DWORD size, int key) override { return additional_.AddEntry(data, size, key); }
    int GetAlphaBits() override { return alphaBits_; }
    int GetAlphaSampleType() override { return alphaSampleType_; }

    virtual void SetWidth(int v) { width_ = v; }
    virtual void SetHeight(int v) { height_ = v; }
    virtual void SetResolutionUnit(int v) { resolutionUnit_ = v; }
    virtual void SetXResolution(double v) { xResolution_ = v; }
    virtual void SetYResolution(double v) { yResolution_ = v; }
    virtual void SetTone(int v) { tone_ = v; }
    virtual void SetColorType(int v) { colorType_ = v; }
    virtual void SetHasAlpha(int v) { hasAlpha_ = v; }
    virtual void SetBitsPerSample(int v) { bitsPerSample_ = v; }
    virtual void SetChannels(int v) { channels_ = v; }
    virtual void SetSampleType(int v) { sampleType_ = v; }
    virtual void SetAlphaBits(int v) { alphaBits_ = v; }
    virtual void SetAlphaSampleType(int v) { alphaSampleType_ = v; }

private:
    int width_ = 0;
    int height_ = 0;
    // TIFF value 2 means inches, the unit that the standard assumes when a file has no
    // ResolutionUnit tag. The neighbouring members start at zero instead.
    int resolutionUnit_ = 2;
    double xResolution_ = 0;
    double yResolution_ = 0;
    int tone_ = 0;
    int colorType_ = 0;
    int hasAlpha_ = 0;
    int bitsPerSample_ = 0;
    int channels_ = 0;
    int sampleType_ = 0;
    int alphaBits_ = 0;
    int alphaSampleType_ = 0;
    TiffAdditionalInfo additional_;
};

// Four bytes are available in place: one LONG or two SHORTs fit, whereas a RATIONAL takes eight
// bytes and is therefore reached through an offset.
struct TiffDirectoryEntry {
    uint16_t tag;
    uint16_t type;
    uint32_t count;
    uint32_t value;  // the value itself when it fits, else its file offset
};

class TiffDecoder final : public IImageDecoder {
public:
    TiffDecoder();
    ~TiffDecoder() override;
    // Copying is ruled out because a copied field block would still point into the arrays of the
    // source object.
    TiffDecoder(const TiffDecoder&) = delete;
    TiffDecoder& operator=(const TiffDecoder&) = delete;

    // Only source kind 1 is decodable.
    void SetSource(ImageStreamReader* reader, int kind) override;
    int ReadInformation(IDecodedImageInformation** information) override;
    int Decode(IDecodedImageInformation** information) override;
    void Abort() override;

private:
    struct Entry;  // one 12-byte IFD entry as read

    int Run(IDecodedImageInformation** information, bool decode);
    int Reset();
    int ReadHeader();
    int ProcessIfd(uint32_t offset);
    int DispatchTag(const Entry& e);
    int Record(const Entry& e);
    const TiffDirectoryEntry* FindTag(uint16_t tag) const;
    int AfterWalk();
    int Validate();
    int DecodeImage();
    int DecodeUncompressed();

    int ReadShorts(const Entry& e, uint32_t n, uint16_t* out);
    int ReadLongs(const Entry& e, uint32_t n, uint32_t* out);
    int ReadBytes(const Entry& e, BYTE** out);
    int ReadRational(const Entry& e, double* out);
    int AddKeyed(int key, const BYTE* bytes, uint32_t size);
    int Photometric(uint32_t value);
    int ReadExifIfd(const Entry& e);
    bool Stopped() const { return stop_.IsSet(); }

    ImageStreamReader* reader_ = nullptr;
    int kind_ = 0;
    TiffImageInfo* info_ = nullptr;
    std::unique_ptr<TiffCCITT> ccitt_;
    std::unique_ptr<TiffJPEG> jpeg_;
    std::unique_ptr<TiffPackBits> packBits_;
    std::unique_ptr<TiffLZW> lzw_;
    std::unique_ptr<ExifDecoder> exif_;
    std::unique_ptr<TiffImageDataFixder> rowOutput_;
    // Grows with the file's entries: no fixed table to overrun.
    std::vector<TiffDirectoryEntry> directory_;
    // Its array pointers do not own anything. Growing a vector that backs one of them can move the
    // elements, so pointer and count must be set again after such a change.
    TiffFieldBlock fields_;
    std::vector<uint32_t> stripOffsets_;
    std::vector<uint32_t> stripByteCounts_;
    std::vector<uint16_t> colorMap_;
    // Selects the byte order for TiffU16 and TiffU32: the bytes 12 34 (hex) give 0x3412 when true
    // and 0x1234 when false.
    bool little_ = false;
    bool decodeMode_ = false;
    // TiffJPEG keeps a pointer to an abort flag and polls it between strips and blocks, so the
    // flag must outlive a running decode.
    ImageAbortFlag stop_;
};

// The decoder that the decoder factory hands out for image type 2.
IImageDecoder* CreateTiffDecoder();

/*
 * Builds small test pictures and passes them through two unrelated JPEG codecs, so a test can
 * compare the results or inspect one of them. PhotoLike makes the pixels, EncodeWithLibjpeg turns
 * them into a stream as an EncodeOptions asks, and that stream goes to DecodeOurs,
 * DecodeWithLibjpeg or both. DecodeOurs wires a reader, a CollectSink and a decoder together for a
 * single call and returns the collected bytes in a DecodeResult. Everything stays in memory and no
 * state is kept between calls.
 */
#pragma once
// Collecting sink for the JPEG decoder tests, and the
// independent codec (libjpeg-turbo) that makes and decodes the fixtures.

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <vector>

#include <jpeglib.h>

#include "xpsripfilter/image/jpeg_decoder.h"

class CollectSink : public ImageLineSink {
public:
  // The default of SIZE_MAX sets no practical limit; a smaller value makes the sink stop storing
  // part way.
  explicit CollectSink(size_t expected = SIZE_MAX) : ImageLineSink(0xFFFFFFFFu, 0), expected_(expected) {}
  int WriteLines(const BYTE* bytes, int n) override {
    // data never grows past expected_, so the subtraction cannot wrap. With a limit of 10 and 8
    // bytes held, an offer of 5 stores 2 and returns 2.
    size_t take = std::min(static_cast<size_t>(n), expected_ - data.size());
    data.insert(data.end(), bytes, bytes + take);
    // Records the size offered, not the size taken, so the sum of chunks can exceed data.size().
    chunks.push_back(n);
    return static_cast<int>(take);
  }
  std::vector<uint8_t> data;
  std::vector<int> chunks;

private:
  size_t expected_;
};

struct DecodeResult {
  int result = 0;
  std::vector<uint8_t> pixels;
  int width = 0, height = 0, channels = 0, colourType = 0;
  std::vector<int> chunks;
};

inline DecodeResult DecodeOurs(const std::vector<uint8_t>& jpeg, int colourFlag = 0) {
  DecodeResult out;
  ImageStreamReader reader(jpeg.data(), static_cast<DWORD>(jpeg.size()));
  CollectSink sink;
  JpegDecoder decoder;
  decoder.SetSource(&reader, colourFlag);
  decoder.SetLineSink(&sink);
  IDecodedImageInformation* info = nullptr;
  out.result = decoder.Decode(&info);
  // info stays null if the decoder hands none out; the sizes in the result then keep their zeros.
  if (info) {
    out.width = info->GetWidth();
    out.height = info->GetHeight();
    out.channels = info->GetChannels();
    out.colourType = info->GetColorType();
    delete info;
  }
  // Moved out whatever the result code, so a test can also see what a failed decode had written.
  out.pixels = std::move(sink.data);
  out.chunks = std::move(sink.chunks);
  return out;
}

// The pixels handed in with these options must be packed rows of width * components bytes, and
// components has to agree with inSpace: a grey picture changes components and both colour spaces.
struct EncodeOptions {
  int width = 64, height = 48, components = 3;
  J_COLOR_SPACE inSpace = JCS_RGB;
  J_COLOR_SPACE jpegSpace = JCS_YCbCr;
  int h0 = 2, v0 = 2;  // sampling of component 0
  int h1 = 1, v1 = 1;  // sampling of the others
  int quality = 85;
  bool baselineTables = true;  // quantisation values limited to 8 bits
  int restartInterval = 0;  // in MCUs
  bool progressive = false;
  bool arithmetic = false;
  bool optimize = false;
  bool writeJfif = true;
  bool writeAdobe = false;
};

inline std::vector<uint8_t> EncodeWithLibjpeg(const std::vector<uint8_t>& pixels, const EncodeOptions& o) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr jerr;
  // The standard error manager ends the process on a fatal error, so a bad option set stops the
  // test program here.
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = o.width;
  cinfo.image_height = o.height;
  cinfo.input_components = o.components;
  cinfo.in_color_space = o.inSpace;
  // The defaults depend on in_color_space, so that field is filled first.
  jpeg_set_defaults(&cinfo);
  jpeg_set_colorspace(&cinfo, o.jpegSpace);
  jpeg_set_quality(&cinfo, o.quality, o.baselineTables ? TRUE : FALSE);
  // Set after jpeg_set_colorspace, which resets the sampling factors and both marker flags.
  cinfo.comp_info[0].h_samp_factor = o.h0;
  cinfo.comp_info[0].v_samp_factor = o.v0;
  for (int c = 1; c < cinfo.num_components; ++c) {
    cinfo.comp_info[c].h_samp_factor = o.h1;
    cinfo.comp_info[c].v_samp_factor = o.v1;
  }
  cinfo.restart_interval = o.restartInterval;
  cinfo.arith_code = o.arithmetic;
  cinfo.optimize_coding = o.optimize;
  cinfo.write_JFIF_header = o.writeJfif;
  cinfo.write_Adobe_marker = o.writeAdobe;
  // The scan script is built from the component count and stored colour space, so both must be
  // final by now.
  if (o.progressive) jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  const int stride = o.width * o.components;
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(pixels.data() + static_cast<size_t>(cinfo.next_scanline) * stride);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  // buffer and size are final only after jpeg_finish_compress. The library allocated the buffer
  // with malloc and leaves it to the caller, hence the copy and the free.
  std::vector<uint8_t> out(buffer, buffer + size);
  free(buffer);
  return out;
}

// Decodes to the stored colour space (RGB, grey or CMYK as in the file).
inline std::vector<uint8_t> DecodeWithLibjpeg(const std::vector<uint8_t>& jpeg, int* components = nullptr) {
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr jerr;
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, jpeg.data(), jpeg.size());
  jpeg_read_header(&cinfo, TRUE);
  cinfo.dct_method = JDCT_ISLOW;
  cinfo.do_fancy_upsampling = TRUE;
  jpeg_start_decompress(&cinfo);
  // The output dimensions are settled by jpeg_start_decompress.
  const int stride = cinfo.output_width * cinfo.output_components;
  std::vector<uint8_t> out(static_cast<size_t>(stride) * cinfo.output_height);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = out.data() + static_cast<size_t>(cinfo.output_scanline) * stride;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  if (components) *components = cinfo.output_components;
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return out;
}

// A smooth picture with edges and noise, like a photo at small scale.
inline std::vector<uint8_t> PhotoLike(int width, int height, int components, uint32_t seed = 1) {
  std::vector<uint8_t> p(static_cast<size_t>(width) * height * components);
  uint32_t s = seed;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < components; ++c) {
        s = s * 1664525u + 1013904223u;
        int v = (x * (3 + c) + y * (5 - c)) % 256;
        // Inverts blocks of 11 x 7 pixels along diagonals, which makes the edges: the block at the
        // origin has 0 + 0, so its first value 0 becomes 255.
        if (((x / 11) + (y / 7)) % 5 == 0) v = 255 - v;
        v += static_cast<int>((s >> 24) % 9) - 4;
        // Kept off the limits: the decoders clamp at different stages.
        v = 32 + v * 3 / 4;
        // With the noise of -4 to 4, v runs from -4 to 259 before scaling and from 29 to 226 after
        // it.
        p[(static_cast<size_t>(y) * width + x) * components + c] = static_cast<uint8_t>(std::clamp(v, 0, 255));
      }
  return p;
}

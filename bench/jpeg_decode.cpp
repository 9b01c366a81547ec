// JPEG decoding: our decoder against libjpeg-turbo (integer IDCT, fancy
// upsampling) on a 3000 x 2000 photo-like 4:2:0 baseline image.

#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "xpsripfilter/image/jpeg_decoder.h"

namespace {

// A synthetic picture is compressed once in memory, and both decoders then read the same bytes.
// Neither side stores the decoded image: ours hands its lines to a sink that only samples them,
// the peer overwrites a single row. Both timings include setting up the decoder, and the medians
// are taken over the paired runs.
class CountingSink : public ImageLineSink {
public:
  CountingSink() : ImageLineSink(0xFFFFFFFFu, 0) {}
  int WriteLines(const BYTE* bytes, int n) override {
    // Touches both ends of the delivered bytes, so n must be at least 1. Returning n reports them
    // all as taken.
    checksum += bytes[0] + bytes[n - 1];
    return n;
  }
  unsigned checksum = 0;
};

std::vector<uint8_t> MakeJpeg(int w, int h) {
  std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
  uint32_t s = 7;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c) {
        s = s * 1664525u + 1013904223u;
        // A ramp of 0 to 95 and noise of 0 to 12 keep v between 74 and 181. The inversion below
        // maps that range onto itself, so the clamp changes nothing.
        int v = 128 + (x * (c + 1) / 7 + y / 5) % 96 - 48 + static_cast<int>((s >> 26) % 13) - 6;
        // Inverts about a third of the 97 x 61 tiles, in diagonals, which puts hard edges into the
        // smooth ramps.
        if (((x / 97) + (y / 61)) % 3 == 0) v = 255 - v;
        rgb[(static_cast<size_t>(y) * w + x) * 3 + c] = static_cast<uint8_t>(std::clamp(v, 0, 255));
      }
  jpeg_compress_struct cinfo;
  jpeg_error_mgr jerr;
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);
  // Starting from null makes the library allocate the buffer and grow it as needed; the caller
  // must release it with free.
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = w;
  cinfo.image_height = h;
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  // Must follow the input colour space, from which it picks YCbCr with chroma halved both ways,
  // the 4:2:0 of the printed title.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 85, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = rgb.data() + static_cast<size_t>(cinfo.next_scanline) * w * 3;
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  // The pointer and size are final only after jpeg_finish_compress; the bytes are copied before
  // the buffer is freed.
  std::vector<uint8_t> out(buffer, buffer + size);
  std::free(buffer);
  return out;
}

double Ours(const std::vector<uint8_t>& j) {
  auto t0 = std::chrono::steady_clock::now();
  ImageStreamReader reader(j.data(), static_cast<DWORD>(j.size()));
  CountingSink sink;
  JpegDecoder d;
  d.SetSource(&reader, 0);
  d.SetLineSink(&sink);
  IDecodedImageInformation* info = nullptr;
  int r = d.Decode(&info);
  delete info;
  auto t1 = std::chrono::steady_clock::now();
  if (r != 1) std::printf("decode failed: %d\n", r);
  return std::chrono::duration<double>(t1 - t0).count();
}

double Peer(const std::vector<uint8_t>& j) {
  auto t0 = std::chrono::steady_clock::now();
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr jerr;
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, j.data(), j.size());
  jpeg_read_header(&cinfo, TRUE);
  // Set after the header is read, because jpeg_read_header resets the decompression parameters to
  // their defaults.
  cinfo.dct_method = JDCT_ISLOW;
  jpeg_start_decompress(&cinfo);
  // The output dimensions are filled in by jpeg_start_decompress, so the row can't be sized
  // earlier.
  std::vector<uint8_t> row(static_cast<size_t>(cinfo.output_width) * cinfo.output_components);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW p = row.data();
    jpeg_read_scanlines(&cinfo, &p, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Sorts its own copy, leaving the caller's run order intact. Needs at least one value; with 11 it
// returns the sixth smallest.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

// Alternating runs: a load that comes and goes on a shared machine reaches
// both decoders alike; the medians keep one disturbed run from deciding.
int main() {
  const int w = 3000, h = 2000;
  auto j = MakeJpeg(w, h);
  std::vector<double> ours, peer, ratios;
  for (int i = 0; i < 11; ++i) {
    ours.push_back(Ours(j));
    peer.push_back(Peer(j));
    // Each ratio pairs two neighbouring runs, so its median may differ from the quotient of the
    // two medians.
    ratios.push_back(ours.back() / peer.back());
  }
  // The image has 6 megapixels, so a median of 50 ms would print as 120 Mpixel/s.
  const double mpix = w * static_cast<double>(h) / 1e6;
  const double o = Median(ours), p = Median(peer);
  std::printf("jpeg_decode %dx%d 4:2:0 q85 (%zu bytes), medians of %zu alternating runs\n", w, h, j.size(), ours.size());
  std::printf("  ours          %8.1f ms  %7.1f Mpixel/s  (fastest %.1f ms)\n", o * 1e3, mpix / o,
              *std::min_element(ours.begin(), ours.end()) * 1e3);
  std::printf("  libjpeg-turbo %8.1f ms  %7.1f Mpixel/s  (fastest %.1f ms)\n", p * 1e3, mpix / p,
              *std::min_element(peer.begin(), peer.end()) * 1e3);
  std::printf("  ratio ours/peer time: %.2f\n", Median(ratios));
  return 0;
}

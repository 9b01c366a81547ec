// Writes the seed corpora of the PNG and JPEG fuzz targets: small files
// written by libpng and libjpeg (colour types, bit depths, interlace;
// baseline, progressive, arithmetic, restarts, grey).
// Built and run by scripts/fuzz.sh: image_fuzz_seeds PNG_DIR JPEG_DIR

#include <png.h>
#include <jpeglib.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// A pattern that depends only on its arguments, so each run writes the same pixels. The slope in x
// grows with c, and a checkerboard of cells 4 wide and 3 high adds 90; the sum wraps at 256. For x
// = 4, y = 0, c = 0 it gives 84 + 90 = 174.
uint8_t Sample(int x, int y, int c) { return static_cast<uint8_t>((x * (c + 3) * 7 + y * 5 + ((x / 4 + y / 3) & 1) * 90) & 255); }

void WritePng(const std::string& path, int colourType, int depth, bool interlace) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // With no error handler passed to libpng, its errors jump back to this point, where the writer
  // and the file are released.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return;
  }
  png_init_io(png, f);
  // Neither side is a multiple of 8, so low bit depths end in a partly used byte (13 one-bit
  // pixels take 2 bytes) and Adam7 gets incomplete 8x8 cells.
  const int w = 13, h = 9;
  png_set_IHDR(png, info, w, h, depth, colourType, interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (colourType == PNG_COLOR_TYPE_PALETTE) {
    png_color palette[16];
    // Sixteen colours cover each value a 4-bit sample can take, so no pixel can index outside the
    // palette.
    for (int i = 0; i < 16; ++i) palette[i] = {uint8_t(i * 16), uint8_t(255 - i * 16), uint8_t(i * 7)};
    png_set_PLTE(png, info, palette, 16);
    // Only entries 0 to 3 get an alpha value; PNG treats the remaining twelve as opaque.
    png_byte alpha[4] = {0, 64, 128, 255};
    png_set_tRNS(png, info, alpha, 4, nullptr);
  }
  png_write_info(png, info);
  const int channels = colourType == PNG_COLOR_TYPE_RGB ? 3 : colourType == PNG_COLOR_TYPE_RGB_ALPHA ? 4
                       : colourType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2 : 1;
  // The fill below runs over bytes, not pixels: a 16-bit RGBA row has 13 * 4 * 2 = 104 of them.
  const size_t rowBytes = png_get_rowbytes(png, info);
  std::vector<png_byte> image(rowBytes * h);
  for (int y = 0; y < h; ++y)
    for (size_t i = 0; i < rowBytes; ++i) image[y * rowBytes + i] = Sample(int(i), y, int(i % channels));
  std::vector<png_bytep> rows(h);
  for (int y = 0; y < h; ++y) rows[y] = &image[y * rowBytes];
  // The whole image is held in memory because this call makes all the interlace passes itself,
  // going over the rows repeatedly.
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
}

void WriteJpeg(const std::string& path, int components, bool progressive, bool arithmetic, int restart) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return;
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  jpeg_stdio_dest(&c, f);
  c.image_width = 21;
  c.image_height = 17;
  c.input_components = components;
  c.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  // Needs in_color_space to be set already, and resets the other parameters. Quality, progression,
  // arithmetic coding and restart interval must therefore come after it.
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 80, TRUE);
  if (progressive) jpeg_simple_progression(&c);
  c.arith_code = arithmetic ? TRUE : FALSE;
  // The interval counts MCUs. With the default 16x16 colour MCUs, a 21x17 image has 2 * 2 = 4, so
  // an interval of 2 puts one restart marker in the middle.
  c.restart_interval = static_cast<unsigned>(restart);
  jpeg_start_compress(&c, TRUE);
  std::vector<JSAMPLE> row(21 * components);
  // The library advances next_scanline with each row written.
  while (c.next_scanline < c.image_height) {
    for (int x = 0; x < 21 * components; ++x) row[x] = Sample(x, int(c.next_scanline), x % components);
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const std::string png = argv[1], jpeg = argv[2];
  WritePng(png + "/rgb8.png", PNG_COLOR_TYPE_RGB, 8, false);
  WritePng(png + "/rgba16_adam7.png", PNG_COLOR_TYPE_RGB_ALPHA, 16, true);
  WritePng(png + "/gray1.png", PNG_COLOR_TYPE_GRAY, 1, false);
  WritePng(png + "/graya8_adam7.png", PNG_COLOR_TYPE_GRAY_ALPHA, 8, true);
  WritePng(png + "/palette4.png", PNG_COLOR_TYPE_PALETTE, 4, false);
  // The JPEG target takes a colour-flag byte before the file.
  const struct { const char* name; int components; bool progressive, arithmetic; int restart; } jpegs[] = {
      {"baseline", 3, false, false, 0}, {"grey", 1, false, false, 0}, {"progressive", 3, true, false, 0},
      {"arithmetic", 3, false, true, 0}, {"restarts", 3, false, false, 2}};
  for (const auto& j : jpegs) {
    // libjpeg writes a plain file first, which is then copied behind the flag byte and removed.
    const std::string tmp = jpeg + "/" + j.name + ".tmp";
    WriteJpeg(tmp, j.components, j.progressive, j.arithmetic, j.restart);
    FILE* in = std::fopen(tmp.c_str(), "rb");
    FILE* out = std::fopen((jpeg + "/" + j.name + ".jpg").c_str(), "wb");
    if (in && out) {
      std::fputc(0, out);
      // An int keeps EOF distinct from the byte 0xFF, which begins every JPEG marker.
      int ch;
      while ((ch = std::fgetc(in)) != EOF) std::fputc(ch, out);
    }
    if (in) std::fclose(in);
    if (out) std::fclose(out);
    std::remove(tmp.c_str());
  }
  return 0;
}

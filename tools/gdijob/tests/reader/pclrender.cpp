// pclrender JOB PREFIX: renders each side of a PCL job at 75 dpi to
// PREFIX-N.png (N from 1) and prints one line a side (size, orientation,
// duplex side, labels); status 1 when the job does not read.
#include <png.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/gdijob/tests/reader/pcl_render.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: pclrender JOB PREFIX\n", stderr);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  const ze::testing::RenderedJob job = ze::testing::RenderJob(bytes);
  if (!job.ok()) {
    std::fprintf(stderr, "pclrender: %s\n", job.error.c_str());
    return 1;
  }
  int n = 0;
  for (const ze::testing::RenderedSide& s : job.sides) {
    std::vector<unsigned char> b(s.rgb.size());
    for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<unsigned char>(std::lround(s.rgb[i] * 255));
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(s.width), image.height = static_cast<png_uint_32>(s.height);
    image.format = PNG_FORMAT_RGB;
    const std::string path = std::string(argv[2]) + "-" + std::to_string(++n) + ".png";
    if (!png_image_write_to_file(&image, path.c_str(), 0, b.data(), 0, nullptr)) return 1;
    std::printf("side %d: %dx%d orientation %d duplex %d off-paper %.1f labels %zu\n", n, s.width, s.height,
                s.orientation, s.duplexSide, s.offPaper, s.labels.size());
  }
  return 0;
}

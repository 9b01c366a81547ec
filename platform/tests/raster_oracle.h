#pragma once
// The Pillow readings of raster_oracle.py, for tests of what the
// rasterising DC draws.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"

namespace ze::testing {

inline std::string SourcePath(const std::string& relative) {
  const char* src = std::getenv("ZE_SOURCE_DIR");
  return std::string(src ? src : ".") + "/" + relative;
}

inline std::string TestFontPath() { return SourcePath("testdata/fonts/DejaVuSans.ttf"); }

// Empty: Pillow can read for the tests; otherwise why not.
inline std::string PillowMissing() {
  if (std::system("/usr/bin/python3 -c 'import PIL' >/dev/null 2>&1") != 0)
    return "Pillow (python3-pil) is not installed";
  return {};
}

inline std::string RunOracle(const std::string& args) {
  const std::string cmd = "/usr/bin/python3 '" + SourcePath("platform/tests/raster_oracle.py") + "' " + args;
  std::string out;
  if (FILE* pipe = popen(cmd.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
    pclose(pipe);
  }
  return out;
}

// A PNG as Pillow decodes it: rows top-down, 1 byte (grey) or 3 (RGB) a pixel.
struct DecodedPng {
  int width = 0, height = 0;
  std::string mode;
  std::vector<unsigned char> bytes;
};

inline DecodedPng DecodeWithPillow(const std::string& png) {
  DecodedPng d;
  const std::string raw = png + ".raw";
  RunOracle("pixels '" + png + "' '" + raw + "'");
  std::ifstream in(raw, std::ios::binary);
  std::string header;
  if (!std::getline(in, header)) return d;
  std::istringstream(header) >> d.width >> d.height >> d.mode;
  d.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  std::remove(raw.c_str());
  return d;
}

// Pillow's ink box of the text drawn at `ppem`, its baseline from (x, y),
// turned by `degrees`.
inline RECT PillowInkBox(int ppem, double degrees, const std::string& text, double x, double y) {
  std::ostringstream args;
  args << "inkbox '" << TestFontPath() << "' " << ppem << " " << degrees << " '" << text << "' " << x << " " << y;
  RECT r{};
  std::istringstream(RunOracle(args.str())) >> r.left >> r.top >> r.right >> r.bottom;
  return r;
}

}  // namespace ze::testing

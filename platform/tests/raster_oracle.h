#pragma once
// The Pillow readings of raster_oracle.py, for tests of what the
// rasterising DC draws.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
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

inline std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Empty: Pillow can read for the tests; otherwise why not.
inline std::string PillowMissing() {
  if (std::system("/usr/bin/python3 -c 'import PIL' >/dev/null 2>&1") != 0)
    return "Pillow (python3-pil) is not installed";
  return {};
}

// What a command writes to its standard output.
inline std::string RunCommand(const std::string& cmd) {
  std::string out;
  if (FILE* pipe = popen(cmd.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
    pclose(pipe);
  }
  return out;
}

inline std::string RunOracle(const std::string& args) {
  return RunCommand("/usr/bin/python3 '" + SourcePath("platform/tests/raster_oracle.py") + "' " + args);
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

// Pillow's ink box of the text drawn at `ppem` from each origin (on its
// baseline, or with `bottom` at the bottom of its cell), turned by
// `degrees`, in the font file (the test face unless given); with a page size
// only the ink on the page counts.
inline RECT PillowInkBox(int ppem, double degrees, const std::string& text, const std::vector<POINT>& origins,
                         bool bottom = false, int pageWidth = 0, int pageHeight = 0,
                         const std::string& font = TestFontPath()) {
  std::ostringstream args;
  args << "inkbox '" << font << "' " << ppem << " " << degrees << " '" << text << "' "
       << (bottom ? "bottom" : "baseline") << " " << pageWidth << " " << pageHeight;
  for (const POINT& p : origins) args << " " << p.x << "," << p.y;
  RECT r{};
  std::istringstream(RunOracle(args.str())) >> r.left >> r.top >> r.right >> r.bottom;
  return r;
}

// Many ink boxes in one run of the oracle, in the order asked.
struct InkBoxJob {
  int ppem;
  double degrees;
  std::string text;
  std::vector<POINT> origins;
  bool bottom;
  int pageWidth, pageHeight;
};

inline std::vector<RECT> PillowInkBoxes(const std::vector<InkBoxJob>& jobs) {
  const std::string path = "/tmp/ze-inkboxes-" + std::to_string(getpid()) + ".txt";
  {
    std::ofstream out(path);
    for (const auto& j : jobs) {
      out << TestFontPath() << "\t" << j.ppem << "\t" << j.degrees << "\t" << j.text << "\t"
          << (j.bottom ? "bottom" : "baseline") << "\t" << j.pageWidth << "\t" << j.pageHeight << "\t";
      for (const POINT& p : j.origins) out << p.x << "," << p.y << " ";
      out << "\n";
    }
  }
  std::istringstream in(RunOracle("inkboxes '" + path + "'"));
  std::remove(path.c_str());
  std::vector<RECT> boxes;
  RECT r{};
  while (in >> r.left >> r.top >> r.right >> r.bottom) boxes.push_back(r);
  return boxes;
}

}  // namespace ze::testing

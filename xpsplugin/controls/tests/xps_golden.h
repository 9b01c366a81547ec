#pragma once
// A window's surface against a reviewed PNG, pixel for pixel. The surface
// is written as PNG and Pillow reads it back, so the comparison also checks
// the file. A mismatch leaves the picture drawn and a difference picture
// (red where they differ) in ZE_GOLDEN_OUT (else /tmp); ZE_UPDATE_GOLDENS=1
// writes the drawn pictures over the goldens, to be reviewed before commit.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/tests/raster_oracle.h"
#include "platform/ui/paint.h"
#include "platform/ui/png_writer.h"
#include "platform/ui/raster_dc.h"

namespace ze::testing {

inline std::string GoldenOutDir() {
  const char* out = std::getenv("ZE_GOLDEN_OUT");
  const std::string dir = out && *out ? out : "/tmp/ze-xps-goldens-" + std::to_string(getpid());
  std::filesystem::create_directories(dir);
  return dir;
}

inline void ExpectWindowGolden(HWND window, const std::string& folder, const std::string& name) {
  const std::string actual = GoldenOutDir() + "/" + name + ".png";
  ASSERT_TRUE(ze::ui::WriteWindowPng(window, actual));
  int w = 0, h = 0;
  std::vector<DWORD> px;
  ASSERT_TRUE(ze::ui::BitmapPixels(ze::ui::WindowSurface(window), &w, &h, &px));
  // Pillow reads the written file back as the surface's pixels.
  const DecodedPng drawn = DecodeWithPillow(actual);
  ASSERT_EQ(drawn.mode, "RGB");
  ASSERT_EQ(drawn.width, w);
  ASSERT_EQ(drawn.height, h);
  for (size_t i = 0; i < px.size(); ++i) {
    const DWORD p = px[i];
    const unsigned char rgb[3] = {static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8),
                                  static_cast<unsigned char>(p)};
    if (drawn.bytes[3 * i] != rgb[0] || drawn.bytes[3 * i + 1] != rgb[1] || drawn.bytes[3 * i + 2] != rgb[2]) {
      ADD_FAILURE() << name << ": the PNG differs from the surface at pixel " << i;
      return;
    }
  }
  const std::string golden = SourcePath(folder + "/" + name + ".png");
  if (const char* update = std::getenv("ZE_UPDATE_GOLDENS"); update && std::string(update) == "1") {
    std::filesystem::copy_file(actual, golden, std::filesystem::copy_options::overwrite_existing);
    return;
  }
  const DecodedPng expected = DecodeWithPillow(golden);
  ASSERT_FALSE(expected.bytes.empty()) << "no golden " << golden;
  ASSERT_EQ(expected.width, w) << golden;
  ASSERT_EQ(expected.height, h) << golden;
  if (expected.bytes == drawn.bytes) {
    std::error_code ignored;
    std::filesystem::remove(actual, ignored);
    if (!std::getenv("ZE_GOLDEN_OUT")) std::filesystem::remove(GoldenOutDir(), ignored);  // only when empty
    return;
  }
  ze::ui::PngImage diff;
  diff.width = static_cast<uint32_t>(w);
  diff.height = static_cast<uint32_t>(h);
  diff.rows.resize(drawn.bytes.size());
  int differing = 0;
  for (size_t i = 0; i < px.size(); ++i) {
    const bool same = std::equal(drawn.bytes.begin() + long(3 * i), drawn.bytes.begin() + long(3 * i + 3),
                                 expected.bytes.begin() + long(3 * i));
    differing += !same;
    diff.rows[3 * i] = same ? drawn.bytes[3 * i] / 4 + 191 : 255;
    diff.rows[3 * i + 1] = same ? drawn.bytes[3 * i + 1] / 4 + 191 : 0;
    diff.rows[3 * i + 2] = same ? drawn.bytes[3 * i + 2] / 4 + 191 : 0;
  }
  ze::ui::WritePng(GoldenOutDir() + "/" + name + "-diff.png", diff);
  ADD_FAILURE() << name << ": " << differing << " pixels differ from " << golden << "; drawn: " << actual;
}

}  // namespace ze::testing

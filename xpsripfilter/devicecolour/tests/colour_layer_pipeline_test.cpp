// The image pipeline's maker conversion over the colour layer: its byte
// orders and strides reach the layer as the layer's own calls would.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "colour/cmm/cms_transform_engine.h"
#include "platform/memory/memory.h"
#include "platform/module/module.h"
#include "xpsripfilter/devicecolour/colour_layer.h"
#include "xpsripfilter/devicecolour/colour_layer_conversion.h"

namespace {

using Bytes = std::vector<BYTE>;

// Within a pixel, bytes 0 and 2 differ by 74, so a missed red and blue swap cannot pass unnoticed.
// Values wrap modulo 256: byte 7 is 259 + 22 = 281, stored as 25.
Bytes Rgb(int n) {
  Bytes b(size_t(n) * 3);
  for (size_t i = 0; i < b.size(); ++i) b[i] = BYTE(i * 37 + i / 3 * 11);
  return b;
}

// Rows of width x bytes at a stride of 8 bytes more.
Bytes Strided(const Bytes& packed, int width, int lines, int bytes, bool swap) {
  // The gap is filled with 0xCC, so a conversion that ignores the stride reads values that do not
  // belong to the picture. Five pixels of 3 bytes give a 15-byte row at a stride of 23.
  const size_t row = size_t(width) * bytes, stride = row + 8;
  Bytes out(stride * lines, 0xCC);
  for (int y = 0; y < lines; ++y) {
    std::memcpy(&out[stride * y], &packed[row * y], row);
    if (swap)
      for (int x = 0; x < width; ++x) std::swap(out[stride * y + bytes * x], out[stride * y + bytes * x + 2]);
  }
  return out;
}

TEST(ColourLayerPipeline, GreyOfBlueGreenRedRows) {
  zepxps::PageColorParams params;
  ColourLayerConversion conversion(params, nullptr);
  const int w = 5, h = 3;
  Bytes rgb = Rgb(w * h);
  const Bytes bgr = Strided(rgb, w, h, 3, true);
  Bytes got(size_t(w) * h), want(size_t(w) * h);
  ASSERT_TRUE(conversion.ConvertImageToGray(bgr.data(), w, h, DWORD(w * 3 + 8), got.data()));
  // The reference call gets packed red-green-blue rows, so equality shows that both the 23-byte
  // stride and the swapped order were resolved.
  ASSERT_EQ(CMS_ConvertImageToGray(w, rgb.data(), h, want.data(), nullptr), 1);
  EXPECT_EQ(got, want);
}

TEST(ColourLayerPipeline, TransformsTakeEitherByteOrderAndLeaveTheirInputAlone) {
  zepxps::PageColorParams params;
  // The test owns this block and deletes it only after the last call that uses it.
  HGLOBAL identity = CMS_BuildTransformBlock(nullptr, 0, nullptr, 0);
  ASSERT_NE(identity, nullptr);
  ColourLayerConversion conversion(params, identity);
  const int w = 6, h = 2;
  Bytes rgb = Rgb(w * h);
  const Bytes direct = Strided(rgb, w, h, 3, false), icm = Strided(rgb, w, h, 3, true);
  Bytes a(size_t(w) * h), b(size_t(w) * h), want(size_t(w) * h);
  // Type 1 reads the rows in the order given and type 2 with the outer bytes exchanged, so both
  // must yield the same plane.
  ASSERT_TRUE(conversion.TransformColors(1, direct.data(), w, h, DWORD(w * 3 + 8), a.data()));
  ASSERT_TRUE(conversion.TransformColors(2, icm.data(), w, h, DWORD(w * 3 + 8), b.data()));
  ASSERT_EQ(CMS_TransformColors(1, identity, rgb.data(), w, h, DWORD(w * 3), want.data(), 0), 1);
  EXPECT_EQ(a, want);
  EXPECT_EQ(b, want);
  // Rebuilding the rows also compares the 0xCC gaps, so a swap or write made in place would show.
  EXPECT_EQ(direct, Strided(rgb, w, h, 3, false));
  // The identity block has no CMYK stage nor post-process: a colour row is refused.
  Bytes out(size_t(w) * h * 4);
  EXPECT_FALSE(conversion.TransformFloatColors(1, direct.data(), w, h, DWORD(w * 3 + 8), out.data()));
  EXPECT_FALSE(conversion.TransformFloatColors(3, direct.data(), w, h, DWORD(w * 3 + 8), out.data()));
  CMS_DeleteTransformBlock(identity);
}

TEST(ColourLayerPipeline, BlackFinishTagsAndImageConversion) {
  // Both ways out of the test release this lock. The skip needs its own release because GTEST_SKIP
  // returns at once.
  CMS_LockTables();
  HMODULE tables = LoadLibraryW(u"ZEXACMDT.DLL");
  if (!tables) {
    CMS_ReleaseTables();
    GTEST_SKIP() << "colour data-table stand-in not built";
  }
  zepxps::PageColorParams params;
  params.color_table_module = tables;
  params.black_finish_a = 1;
  ColourLayerConversion conversion(params, nullptr);
  const BYTE line[] = {0, 0, 0, 90, 90, 90, 1, 2, 3};
  BYTE plane[3];
  ASSERT_TRUE(conversion.ConvertColors(line, 3, 1, 3, plane));
  EXPECT_EQ(Bytes(plane, plane + 3), (Bytes{kCmsTagBlack, kCmsTagGrey, kCmsTagOther}));
  // The same three pixels at four bytes each. Both calls convert in place, so the reference works
  // on its own copy, and both read the tags that ConvertColors wrote to the plane.
  Bytes rows = {0, 0, 0, 0, 90, 90, 90, 0, 1, 2, 3, 0}, want = rows;
  ASSERT_TRUE(conversion.ConvertImage(rows.data(), 3, 1, plane));
  ASSERT_EQ(CMS_ConvertImage(tables, 0, 1, want.data(), 3, nullptr, 0, 1, 0, plane), 1);
  EXPECT_EQ(rows, want);
  CMS_ReleaseTables();
  FreeLibrary(tables);
}

}  // namespace

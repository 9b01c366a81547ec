// The dialog module's pictures as an independent reader sees them: each is
// written as a BMP file and read by netpbm's bmptopnm, whose pixels must be
// the colour table's entries the DIB names.

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/core/language.h"
#include "platform/module/resource.h"
#include "platform/ui/raster_dc.h"

namespace {

#pragma pack(push, 2)
struct FileHeader {
  WORD type;
  DWORD size;
  WORD reserved1, reserved2;
  DWORD offset;
};
#pragma pack(pop)
static_assert(sizeof(FileHeader) == 14);

// bmptopnm's P6 picture: width, height and RGB bytes; empty on failure.
bool ReadPpm(const std::string& path, int* w, int* h, std::vector<BYTE>* rgb) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maxval = 0;
  in >> magic >> *w >> *h >> maxval;
  if (magic != "P6" || maxval != 255) return false;
  in.get();
  rgb->resize(size_t(*w) * size_t(*h) * 3);
  in.read(reinterpret_cast<char*>(rgb->data()), std::streamsize(rgb->size()));
  return bool(in);
}

TEST(DialogModulePictures, NetpbmReadsEveryPictureAsItsTableSays) {
  HMODULE dialogs = LoadResourceLibrary(u"ZEBJRENU.DLL");
  ASSERT_NE(dialogs, nullptr);
  const std::string dir = std::filesystem::temp_directory_path() / ("ze-pictures-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  int read = 0;
  for (UINT id = 1; id < 1000; ++id) {
    HRSRC found = FindResourceW(dialogs, MAKEINTRESOURCEW(id), RT_BITMAP);
    if (!found) continue;
    const DWORD size = SizeofResource(dialogs, found);
    const auto* bytes = static_cast<const BYTE*>(LockResource(LoadResource(dialogs, found)));
    ASSERT_NE(bytes, nullptr) << id;
    const auto& h = *reinterpret_cast<const BITMAPINFOHEADER*>(bytes);
    ASSERT_EQ(h.biBitCount, 8) << id;
    ASSERT_EQ(h.biClrUsed, 256u) << id;  // a full table
    const size_t table = h.biSize + 256 * sizeof(RGBQUAD), stride = (size_t(h.biWidth) + 3) / 4 * 4;
    ASSERT_EQ(size, table + stride * size_t(h.biHeight)) << id;
    const std::string bmp = dir + "/" + std::to_string(id) + ".bmp", ppm = dir + "/" + std::to_string(id) + ".ppm";
    FileHeader f{0x4D42, DWORD(sizeof f + size), 0, 0, DWORD(sizeof f + table)};
    std::ofstream(bmp, std::ios::binary).write(reinterpret_cast<const char*>(&f), sizeof f)
        .write(reinterpret_cast<const char*>(bytes), std::streamsize(size));
    ASSERT_EQ(std::system(("bmptopnm '" + bmp + "' > '" + ppm + "' 2>/dev/null").c_str()), 0) << id;
    int w = 0, hh = 0;
    std::vector<BYTE> rgb;
    ASSERT_TRUE(ReadPpm(ppm, &w, &hh, &rgb)) << id;
    ASSERT_EQ(w, h.biWidth) << id;
    ASSERT_EQ(hh, h.biHeight) << id;
    const auto* colours = reinterpret_cast<const RGBQUAD*>(bytes + h.biSize);
    for (int y = 0; y < hh; ++y)
      for (int x = 0; x < w; ++x) {
        const RGBQUAD& c = colours[bytes[table + size_t(hh - 1 - y) * stride + size_t(x)]];
        const BYTE* p = &rgb[(size_t(y) * size_t(w) + size_t(x)) * 3];
        ASSERT_TRUE(p[0] == c.rgbRed && p[1] == c.rgbGreen && p[2] == c.rgbBlue) << id << " at " << x << "," << y;
      }
    ++read;
  }
  EXPECT_EQ(read, 123);
  // The layout preview's and the device page's printer pictures are among
  // them, and the code print dialogs' printer and held job.
  for (UINT id : {393u, 394u, 395u, 450u, 462u, 476u, 484u, 488u, 301u, 325u, 413u, 441u, 392u, 295u})
    EXPECT_NE(FindResourceW(dialogs, MAKEINTRESOURCEW(id), RT_BITMAP), nullptr) << id;
  std::filesystem::remove_all(dir);
  FreeResourceLibrary(dialogs);
}

}  // namespace

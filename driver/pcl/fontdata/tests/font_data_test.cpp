// ZEBJ_F00 loaded through the module loader; every resource read back by an
// independent struct reader and checked against the fonts through fontTools.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "driver/pcl/fontdata/font_resources.h"
#include "platform/module/module.h"
#include "platform/module/resource.h"

namespace {

// State handed through the enumeration's LONG_PTR parameter: the target directory and the number
// of resources written.
struct Dump {
  std::filesystem::path dir;
  int resources = 0;
};

// Writes one resource to a file named after its type and id, such as 258_1.bin. The casts rely on
// both being integer ids, not strings. Returning TRUE keeps the enumeration going.
BOOL CALLBACK OnName(HMODULE module, LPCWSTR type, LPWSTR name, LONG_PTR param) {
  auto* dump = reinterpret_cast<Dump*>(param);
  HRSRC r = FindResourceW(module, name, type);
  const void* data = LockResource(LoadResource(module, r));
  const DWORD size = SizeofResource(module, r);
  const auto t = static_cast<unsigned>(reinterpret_cast<ULONG_PTR>(type));
  const auto id = static_cast<unsigned>(reinterpret_cast<ULONG_PTR>(name));
  std::ofstream(dump->dir / (std::to_string(t) + "_" + std::to_string(id) + ".bin"), std::ios::binary)
      .write(static_cast<const char*>(data), size);
  ++dump->resources;
  return TRUE;
}

TEST(FontDataModule, ResourcesAgreeWithTheFonts) {
  HMODULE module = LoadLibraryW(u"ZEBJ_F00.DLL");
  ASSERT_NE(module, nullptr);
  // The process id keeps runs at the same time from sharing a directory.
  Dump dump{std::filesystem::temp_directory_path() / ("zebj_f00_" + std::to_string(getpid()))};
  std::filesystem::create_directories(dump.dir);
  for (UINT type : {kFontDirectoryType, kOutlineDirectoryType, kFontMetricsType})
    EnumResourceNamesW(module, MAKEINTRESOURCEW(type), OnName, reinterpret_cast<LONG_PTR>(&dump));
  // The module can go here because OnName has already copied the bytes to files.
  FreeLibrary(module);
  ASSERT_GT(dump.resources, 3);

  const char* src = std::getenv("ZE_SOURCE_DIR");
  // Standard error is merged in, so a Python failure shows up in the assertion message.
  const std::string cmd = std::string("/usr/bin/python3 '") + (src ? src : ".") +
                          "/driver/pcl/fontdata/tests/font_data_oracle.py' '" + dump.dir.string() +
                          "' /usr/share/fonts/truetype 2>&1";
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  char buf[512];
  while (p && fgets(buf, sizeof buf, p)) out += buf;
  if (p) pclose(p);
  // Removed before the checks on the output, so a mismatch leaves no files behind.
  std::filesystem::remove_all(dump.dir);
  EXPECT_EQ(out.find("BAD"), std::string::npos) << out;
  // The generator's counts: 23 device fonts, 4 Japanese, 3 substitute-only;
  // the outline directory's one record.
  EXPECT_NE(out.find("records 23 japanese 4 substitute 3 second 1 Dummy 99999 FFF"), std::string::npos) << out;
  // A script that dies early or never starts prints no BAD either; the final DONE proves that it
  // ran through.
  EXPECT_NE(out.find("DONE"), std::string::npos) << out;
}

}  // namespace

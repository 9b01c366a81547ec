/*
 * Checks the version readers against small [Version] files written below a temporary folder. Both
 * tests make the folder, set it as the machine root so that C: paths lead into it, rewrite one
 * .VER file per table row and compare the text read. The root is reset before the folder is
 * deleted.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "driver/common/job/version_text.h"
#include "platform/files/paths.h"
#include "platform/strings/wide.h"

TEST(VersionText, DriverVersionAndInternalPart) {
  // mkdtemp replaces the X's in place, so the template has to be a writable array.
  char tmpl[] = "/tmp/ze_version_text_XXXXXX";
  std::string root = mkdtemp(tmpl);
  ze::files::SetMachineRoot(root.c_str());
  // Below the root, drives/c/drv is where the path C:\drv leads.
  ASSERT_TRUE(ze::files::MakeFolders(root + "/drives/c/drv"));
  const char16_t* file = u"C:\\drv\\ZEBJ.VER";
  struct Case {
    const char* name;
    const char* ini;
    BOOL driver_only;
    // The size told to the reader, not that of the array: at 12 the internal part may take 12 - 10
    // = 2 characters, so the three of XYZ are left out.
    DWORD size;
    const char16_t* want;
  } cases[] = {
      {"last component of one digit", "DriverVer=01/29/2015,3.8.9.0", TRUE, 64, u"3.8.9"},
      {"last component of two digits", "DriverVer=01/29/2015,3.8.9.12", TRUE, 64, u"3.8.9"},
      {"option version first", "OptionVer=1.2A\nDriverVer=01/29/2015,3.8.9.0", FALSE, 64, u"1.2A"},
      {"driver only skips it", "OptionVer=1.2A\nDriverVer=01/29/2015,3.8.9.0", TRUE, 64, u"3.8.9"},
      {"a quoted internal part", "DriverVer=01/29/2015,3.8.9.0\nInternalVer=ZEBJ-PCL-\"_1.0.3EF\"", TRUE, 64,
       u"3.8.9_1.0.3EF"},
      {"dashes inside quotes do not count", "DriverVer=01/29/2015,3.8.9.0\nInternalVer=A-\"B-C\"-D", TRUE, 64,
       u"3.8.9D"},
      {"too long for the buffer", "DriverVer=01/29/2015,3.8.9.0\nInternalVer=A-B-XYZ", TRUE, 12, u"3.8.9"},
      {"a short DriverVer reads nothing before its start", "DriverVer=01/29", TRUE, 64, u""},
      {"date only", "DriverVer=01/29/2015,", TRUE, 64, u""},
      {"no version", "", TRUE, 64, u""},
  };
  for (const Case& c : cases) {
    std::ofstream(root + "/drives/c/drv/ZEBJ.VER", std::ios::trunc) << "[Version]\n" << c.ini << "\n";
    // Old content in the buffer lets the rows that want an empty text prove that it was cleared.
    WCHAR out[64] = u"junk";
    EXPECT_EQ(ReadDriverVersionText(file, out, c.size, c.driver_only), 0) << c.name;
    EXPECT_EQ(std::u16string(out), c.want) << c.name;
  }
  ze::files::SetMachineRoot(nullptr);
  ASSERT_EQ(std::system(("rm -rf '" + root + "'").c_str()), 0);
}

TEST(VersionText, FullDriverVerVersion) {
  char tmpl[] = "/tmp/ze_version_full_XXXXXX";
  std::string root = mkdtemp(tmpl);
  ze::files::SetMachineRoot(root.c_str());
  ASSERT_TRUE(ze::files::MakeFolders(root + "/drives/c/drv"));
  const char16_t* file = u"C:\\drv\\ZEPS.VER";
  struct Case {
    const char* ini;
    const char16_t* want;
  } cases[] = {
      {"DriverVer=10/01/2014,1.6.6.0", u"1.6.6.0"},
      {"DriverVer=10/01/2014,1.6.6.0 ; \"beta\"", u"1.6.6.0 ; "},
      {"DriverVer=10/01/2014,1.6.6.0,2", u"1.6.6.0,2"},
      {"DriverVer=0123456789012345678901234567890123,1.0", u""},  // no comma in the first 32
      {"DriverVer=1,0123456789012345678901234567890123456789", u"01234567890123456789012345678901"},
      {"DriverVer=10/01/2014", u""},
  };
  for (const Case& c : cases) {
    // Truncating drops the previous row's keys.
    std::ofstream(root + "/drives/c/drv/ZEPS.VER", std::ios::trunc) << "[Version]\n" << c.ini << "\n";
    EXPECT_EQ(ReadDriverVerVersion(file), std::u16string(c.want)) << c.ini;
  }
  EXPECT_EQ(ReadDriverVerVersion(u"C:\\drv\\NONE.VER"), u"");

  // The literal's own terminator follows the written one and ends the list. A.VER matches too but
  // c.Ver comes later, and the final path ends in "ver" without the dot.
  const char16_t list[] = u"C:\\d\\A.VER\0C:\\d\\B.dll\0C:\\d\\c.Ver\0C:\\d\\ver\0";
  EXPECT_EQ(FindVersionFile(list), u"C:\\d\\c.Ver");
  EXPECT_EQ(FindVersionFile(u"C:\\d\\B.dll\0"), u"");
  ze::files::SetMachineRoot(nullptr);
  std::filesystem::remove_all(root);
}

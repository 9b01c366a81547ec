/*
 * Checks the spool drive's free space against statvfs and the free memory for a nonzero figure; a
 * null output pointer must make either query fail. The test names the spool folder in the registry
 * first, as the query is expected to report on that folder's volume.
 */
#include <sys/statvfs.h>

#include <filesystem>
#include <string>

#include "driver/core/environment.h"
#include "driver/core/tests/core_fixture.h"
#include "platform/registry/registry.h"

namespace {

class EnvironmentTest : public ze::testing::CoreTest {
 protected:
  static ULONGLONG FreeMB(const std::string& folder) {
    struct statvfs v{};
    EXPECT_EQ(statvfs(folder.c_str(), &v), 0) << folder;
    // Blocks times block size gives bytes, and the shift turns them into whole megabytes: 262144
    // blocks of 4096 bytes are 1024.
    return (static_cast<ULONGLONG>(v.f_bavail) * v.f_frsize) >> 20;
  }
  static void SetSpoolFolder(LPCWSTR folder) {
    const DWORD bytes = static_cast<DWORD>((std::char_traits<char16_t>::length(folder) + 1) * sizeof(WCHAR));
    ASSERT_EQ(ze::registry::SetValue(HKEY_LOCAL_MACHINE, u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers",
                                     u"DefaultSpoolDirectory", REG_SZ, folder, bytes),
              ERROR_SUCCESS);
  }
};

}  // namespace

TEST_F(EnvironmentTest, FreeSpaceOfTheSpoolFoldersVolumeAndFreeMemory) {
  // The spool folder lies under the machine root: its volume's free space.
  std::filesystem::create_directories(root_ + "/machine/drives/c/Windows/System32/spool/PRINTERS");
  SetSpoolFolder(u"C:\\Windows\\System32\\spool\\PRINTERS");
  // The flag starts at 7 so that the 0 expected below proves the call wrote it.
  DWORD mb = 0, flag = 7;
  ASSERT_TRUE(GetSpoolDriveFreeMB(&mb, &flag));
  EXPECT_EQ(flag, 0u);
  const ULONGLONG expected = FreeMB(root_);
  // Other processes write to the same disk meanwhile.
  EXPECT_NEAR(static_cast<double>(mb), static_cast<double>(expected), 256.0 + expected / 100.0);
  EXPECT_FALSE(GetSpoolDriveFreeMB(nullptr, &flag));

  DWORD physical = 0, pageFile = 0;
  ASSERT_TRUE(GetFreeMemoryMB(&physical, &pageFile));
  EXPECT_GT(physical, 0u);
  EXPECT_FALSE(GetFreeMemoryMB(&physical, nullptr));
}

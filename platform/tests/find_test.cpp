/*
 * Fills a scratch directory, then walks it with the Win32 find calls and compares names, attribute
 * and last-error codes. The directory name carries the process id, so parallel runs don't meet.
 */
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "platform/base/last_error.h"
#include "platform/files/find.h"
#include "platform/strings/wide.h"

TEST(FindFile, WildcardsMatchTheLastComponentWithoutCase) {
  std::string dir = "/tmp/ze_find_test_" + std::to_string(::getpid());
  std::filesystem::create_directories(dir + "/zesub.cap");
  // Each temporary stream closes within its iteration, so the files exist before the search.
  // "ze.cap" needs the star to match nothing; "zeb.cap.bak" and "xze.cap" miss at the tail and the
  // head.
  for (const char* f : {"zeA.cap", "ZEB.CAP", "zeb.cap.bak", "xze.cap", "ze.cap"}) std::ofstream(dir + "/" + f) << "x";
  std::u16string folder = ze::files::ToWindowsPath(dir);
  WIN32_FIND_DATAW data;
  // A set, because the directory order isn't fixed.
  std::set<std::u16string> found;
  HANDLE h = FindFirstFileW((folder + u"\\ze*.cap").c_str(), &data);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  do {
    found.insert(data.cFileName);
    if (std::u16string(data.cFileName) == u"zesub.cap") {
      EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
    }
  } while (FindNextFileW(h, &data));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
  EXPECT_TRUE(FindClose(h));
  EXPECT_EQ(found, (std::set<std::u16string>{u"zeA.cap", u"ZEB.CAP", u"ze.cap", u"zesub.cap"}));
  EXPECT_EQ(FindFirstFileW((folder + u"\\*.none").c_str(), &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(FindFirstFileW((folder + u"\\missing\\*").c_str(), &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  std::filesystem::remove_all(dir);
}

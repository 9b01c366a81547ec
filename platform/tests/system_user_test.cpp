/*
 * Checks the user-name call's buffer contract: a short or absent buffer fails and yields the
 * needed size, terminator included, and an exact one is filled.
 */
#include "platform/system/user.h"

#include <pwd.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "platform/base/last_error.h"
#include "platform/strings/wide.h"

TEST(SystemUser, NameOfTheProcessUserWithItsSizeRules) {
  DWORD size = 0;
  SetLastError(0);
  EXPECT_FALSE(GetUserNameW(nullptr, &size));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  ASSERT_GT(size, 1u);
  // The filler character makes any write by the failing call visible.
  std::u16string name(size, u'#');
  DWORD small = size - 1;
  EXPECT_FALSE(GetUserNameW(name.data(), &small));
  EXPECT_EQ(small, size);
  EXPECT_EQ(name[0], u'#') << "nothing written when it does not fit";
  DWORD exact = size;
  ASSERT_TRUE(GetUserNameW(name.data(), &exact));
  EXPECT_EQ(exact, size);
  EXPECT_EQ(name[size - 1], u'\0');
  // getpwuid returns null for a user without an entry; the comparison is then skipped.
  if (const passwd* pw = getpwuid(geteuid())) { EXPECT_EQ(ze::Utf16ToUtf8(name.c_str()), pw->pw_name); }
  EXPECT_FALSE(GetUserNameW(name.data(), nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

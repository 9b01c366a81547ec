/*
 * Stores values through ze::registry::SetValue and reads them back with the Windows registry
 * calls. Each test gets its own machine root, so keys stored by one test are not seen by the next.
 * The first test follows values through opening, size query, short buffer and full read; the
 * second covers refusals and deletion. Names are often asked for in another letter case than they
 * were stored in, since lookups must ignore case.
 */
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/files/paths.h"
#include "platform/registry/registry.h"
#include "platform/strings/wide.h"

namespace {

class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/ze_registry_test_XXXXXX";
    root_ = mkdtemp(tmpl);
    ze::files::SetMachineRoot(root_.c_str());
  }
  void TearDown() override {
    // The root is reset before its folder goes, so the process-wide setting does not keep naming a
    // deleted folder.
    ze::files::SetMachineRoot(nullptr);
    std::string cmd = "rm -rf '" + root_ + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }
  std::string root_;
};

constexpr char16_t kLanguageKey[] = u"SOFTWARE\\Zepdata\\ZRCTLG\\0.0";

}  // namespace

TEST_F(RegistryTest, ValuesOfEveryTypeReadBackWithWindowsSizes) {
  // 1041 is 0x0411, stored low byte first as 11 04 00 00, which is what the case table below
  // expects.
  const DWORD language = 1041;
  const char16_t pattern[] = u"ZEBJSJPN.DLL";
  // Two names of 8 and 11 characters, a NUL after each and the closing NUL make 22 units, so
  // sizeof gives 44 bytes.
  const char16_t files[] = u"ZEBJ.DAT\0ZEBJ_A3.CAP\0";  // the second NUL of the list is the literal's own
  ASSERT_EQ(ze::registry::SetValue(HKEY_LOCAL_MACHINE, kLanguageKey, u"LanguageID", REG_DWORD, &language, 4), 0);
  // The %s is part of the value's name and must come back untouched, not be treated as a format.
  ASSERT_EQ(ze::registry::SetValue(HKEY_LOCAL_MACHINE, kLanguageKey, u"ZEBJS%s.DLL", REG_SZ, pattern, sizeof pattern), 0);
  ASSERT_EQ(ze::registry::SetValue(HKEY_LOCAL_MACHINE, u"System\\Drivers\\Version-3\\Model A", u"Dependent Files",
                                   REG_MULTI_SZ, files, sizeof files), 0);

  HKEY key = nullptr;
  // Differs from the stored path in case and by a trailing backslash; both must still find the
  // key.
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"software\\ZEPDATA\\zrctlg\\0.0\\", 0, KEY_READ, &key), 0);
  struct Case {
    const char16_t* name;
    DWORD type;
    std::vector<BYTE> bytes;
  } cases[] = {
      {u"languageid", REG_DWORD, {0x11, 0x04, 0, 0}},
      {u"ZEBJS%s.DLL", REG_SZ, std::vector<BYTE>(reinterpret_cast<const BYTE*>(pattern), reinterpret_cast<const BYTE*>(pattern) + sizeof pattern)},
  };
  for (const Case& c : cases) {
    DWORD type = 0, size = 0;
    ASSERT_EQ(RegQueryValueExW(key, c.name, nullptr, &type, nullptr, &size), 0);  // size query
    EXPECT_EQ(size, c.bytes.size());
    // One byte too few, 3 for the number and 25 for the 26-byte string, is the closest a buffer
    // can come and still have to be refused.
    std::vector<BYTE> small(size - 1);
    DWORD small_size = size - 1;
    EXPECT_EQ(RegQueryValueExW(key, c.name, nullptr, &type, small.data(), &small_size), ERROR_MORE_DATA);
    // The refused call reports the full size, so a caller can allocate and try again.
    EXPECT_EQ(small_size, size);
    std::vector<BYTE> got(size);
    ASSERT_EQ(RegQueryValueExW(key, c.name, nullptr, &type, got.data(), &size), 0);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(got, c.bytes);
  }
  DWORD size = 4, value = 0;
  EXPECT_EQ(RegQueryValueExW(key, u"DefaultLanguageID", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size),
            ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegCloseKey(key), 0);
  // A closed handle must be recognised as such, not closed a second time.
  EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);

  // A key opened below an open key; a parent key exists through its subkeys.
  HKEY drivers = nullptr, model = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"System\\Drivers", 0, KEY_READ, &drivers), 0);
  ASSERT_EQ(RegOpenKeyExW(drivers, u"Version-3\\MODEL A", 0, KEY_READ, &model), 0);
  std::vector<BYTE> list(sizeof files);
  // The size goes in as the capacity and comes out as the length, so it is set again before this
  // query.
  size = static_cast<DWORD>(list.size());
  DWORD type = 0;
  ASSERT_EQ(RegQueryValueExW(model, u"Dependent Files", nullptr, &type, list.data(), &size), 0);
  EXPECT_EQ(type, REG_MULTI_SZ);
  EXPECT_EQ(std::memcmp(list.data(), files, sizeof files), 0);
  RegCloseKey(model);
  RegCloseKey(drivers);
}

TEST_F(RegistryTest, MissingKeysBadHandlesAndUnstorableNames) {
  // Starts as a non-null value so that the null check below shows the failed open cleared it.
  HKEY key = reinterpret_cast<HKEY>(1);
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Absent", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(key, nullptr);
  // The address of a local is a readable pointer that no open call returned, so it must be turned
  // down as a handle.
  int not_a_key = 0;
  EXPECT_EQ(RegOpenKeyExW(reinterpret_cast<HKEY>(&not_a_key), u"x", 0, KEY_READ, &key), ERROR_INVALID_HANDLE);
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueExW(reinterpret_cast<HKEY>(&not_a_key), u"x", nullptr, nullptr, nullptr, &size),
            ERROR_INVALID_HANDLE);

  const DWORD one = 1;
  // A name with a line break would add a second line: refused, nothing stored.
  EXPECT_EQ(ze::registry::SetValue(HKEY_LOCAL_MACHINE, kLanguageKey, u"a\nLanguageID", REG_DWORD, &one, 4),
            ERROR_INVALID_PARAMETER);
  EXPECT_EQ(ze::registry::SetValue(HKEY_LOCAL_MACHINE, u"", u"x", REG_DWORD, &one, 4), ERROR_INVALID_PARAMETER);
  // Also shows that the refused store did not leave an empty key behind.
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kLanguageKey, 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);

  // Deleting a key takes its subkeys and leaves its siblings.
  ASSERT_EQ(ze::registry::SetValue(HKEY_LOCAL_MACHINE, u"A\\B\\C", u"v", REG_DWORD, &one, 4), 0);
  // "A\BB" begins with the same characters as "A\B", so a deletion that compared plain prefixes
  // without the separator would take it too.
  ASSERT_EQ(ze::registry::SetValue(HKEY_LOCAL_MACHINE, u"A\\BB", u"v", REG_DWORD, &one, 4), 0);
  EXPECT_EQ(ze::registry::DeleteKey(HKEY_LOCAL_MACHINE, u"a\\b"), 0);
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"A\\B\\C", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"A\\BB", 0, KEY_READ, &key), 0);
  RegCloseKey(key);
}

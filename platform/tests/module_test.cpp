#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "platform/base/last_error.h"
#include "platform/module/module.h"
#include "platform/module/resource.h"

namespace {

struct ModuleGuard {
  HMODULE h;
  ~ModuleGuard() {
    if (h) FreeLibrary(h);
  }
};

}  // namespace

TEST(ModuleNames, MapToSharedObjects) {
  struct Case {
    const char16_t* name;
    const char* file;
  } cases[] = {
      {u"ZEHSSQMU.DLL", "ZEHSSQMU.so"},
      {u"zehssqmu.dll", "zehssqmu.so"},
      {u"ZEXACMDT", "ZEXACMDT.so"},
      {u"A.DlL", "A.so"},
      {u"..", ""},
      {u"a\\b.dll", ""},
      {u"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ze::module::FileNameFor(c.name), c.file) << c.file;
}

TEST(ModuleLoader, FindsModulesWithoutRegardToCase) {
  for (const char16_t* name : {u"ZePfTest.dll", u"ZEPFTEST.DLL", u"zepftest", u"ZePfTest.so.dll"}) {
    SetLastError(0);
    ModuleGuard m{LoadLibraryW(name)};
    if (std::u16string(name) == u"ZePfTest.so.dll") {
      EXPECT_EQ(m.h, nullptr);  // "ZePfTest.so.so" does not exist
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
      continue;
    }
    ASSERT_NE(m.h, nullptr);
    auto answer = reinterpret_cast<int (*)()>(GetProcAddress(m.h, "ZePfTestAnswer"));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    EXPECT_EQ(GetProcAddress(m.h, "NoSuchExport"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
  }
}

TEST(ModuleLoader, RefusesClimbingAndUnknownNames) {
  const char16_t* refused[] = {u"..\\ZePfTest.dll", u"x\\..\\ZePfTest.dll", u"../ZePfTest.dll",
                               u"\\tmp\\..\\ZePfTest.dll"};
  for (const char16_t* name : refused) {
    SetLastError(0);
    EXPECT_EQ(LoadLibraryW(name), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME));
  }
  EXPECT_EQ(LoadLibraryW(u"NoSuchModule.dll"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  EXPECT_EQ(LoadLibraryW(nullptr), nullptr);
  int not_a_module = 0;
  EXPECT_FALSE(FreeLibrary(reinterpret_cast<HMODULE>(&not_a_module)));
  EXPECT_EQ(GetProcAddress(reinterpret_cast<HMODULE>(&not_a_module), "x"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST(ModuleLoader, ModulePathRoundTripsThroughBackslashes) {
  ModuleGuard m{LoadLibraryW(u"ZEPFTEST.DLL")};
  ASSERT_NE(m.h, nullptr);
  WCHAR path[1024];
  DWORD n = GetModuleFileNameW(m.h, path, 1024);
  ASSERT_GT(n, 0u);
  std::u16string p(path, n);
  EXPECT_EQ(p.find(u'/'), std::u16string::npos);
  EXPECT_EQ(p.substr(p.size() - 12), u"\\ZePfTest.so");
  EXPECT_EQ(GetModuleHandleW(u"zepftest.dll"), m.h);

  // The module sees itself the same way.
  auto own = reinterpret_cast<DWORD (*)(LPWSTR, DWORD)>(GetProcAddress(m.h, "ZePfTestOwnPath"));
  ASSERT_NE(own, nullptr);
  WCHAR own_path[1024];
  ASSERT_EQ(own(own_path, 1024), n);
  EXPECT_EQ(std::u16string(own_path), p);

  // Folder cut at the last backslash plus a name in another case loads it.
  std::u16string other = p.substr(0, p.rfind(u'\\') + 1) + u"zepftest.DLL";
  ModuleGuard again{LoadLibraryW(other.c_str())};
  EXPECT_EQ(again.h, m.h);

  // Too small: truncated and terminated.
  WCHAR small[5];
  EXPECT_EQ(GetModuleFileNameW(m.h, small, 5), 4u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(small[4], 0);

  EXPECT_NE(GetModuleFileNameW(nullptr, path, 1024), 0u);  // the main program
  EXPECT_EQ(GetModuleHandleW(u"NotLoaded.dll"), nullptr);
}

TEST(Resources, StringsAndData) {
  ModuleGuard m{LoadLibraryW(u"ZEPFTEST.DLL")};
  ASSERT_NE(m.h, nullptr);
  WCHAR buf[256];
  EXPECT_EQ(LoadStringW(m.h, 1, buf, 256), 7);
  EXPECT_EQ(std::u16string(buf), u"1.0.3.X");
  EXPECT_EQ(LoadStringW(m.h, 7, buf, 7), 6);  // truncated, terminated
  EXPECT_EQ(std::u16string(buf), u"Colour");
  const WCHAR* direct = nullptr;
  EXPECT_EQ(LoadStringW(m.h, 7, reinterpret_cast<LPWSTR>(&direct), 0), 13);
  EXPECT_EQ(std::u16string(direct, 13), u"Colour tables");
  EXPECT_EQ(LoadStringW(m.h, 2, buf, 256), 0);
  EXPECT_EQ(buf[0], 0);
  char narrow[256];
  EXPECT_EQ(LoadStringA(m.h, 1, narrow, 256), 7);
  EXPECT_EQ(std::memcmp(narrow, "1.0.3.X", 8), 0);

  struct Case {
    const char* label;
    LPCWSTR name;
    LPCWSTR type;
    DWORD size;
    DWORD error;
  } cases[] = {
      {"by text", u"CCMNT", RT_RCDATA, 228, 0},
      {"text without case", u"ccmnt", RT_RCDATA, 228, 0},
      {"by number", MAKEINTRESOURCEW(7), RT_RCDATA, 5, 0},
      {"number as #text", u"#7", RT_RCDATA, 5, 0},
      {"own type", u"OWN", MAKEINTRESOURCEW(300), 2, 0},
      {"missing name", u"CCMNV", RT_RCDATA, 0, ERROR_RESOURCE_NAME_NOT_FOUND},
      {"missing type", u"CCMNT", MAKEINTRESOURCEW(301), 0, ERROR_RESOURCE_TYPE_NOT_FOUND},
  };
  for (const Case& c : cases) {
    SetLastError(0);
    HRSRC r = FindResourceW(m.h, c.name, c.type);
    if (c.error) {
      EXPECT_EQ(r, nullptr) << c.label;
      EXPECT_EQ(GetLastError(), c.error) << c.label;
      continue;
    }
    ASSERT_NE(r, nullptr) << c.label;
    EXPECT_EQ(SizeofResource(m.h, r), c.size) << c.label;
    auto* bytes = static_cast<const BYTE*>(LockResource(LoadResource(m.h, r)));
    ASSERT_NE(bytes, nullptr) << c.label;
  }
  HRSRC r = FindResourceA(m.h, "CCMNT", MAKEINTRESOURCEA(RT_RCDATA_ID));
  ASSERT_NE(r, nullptr);
  auto* bytes = static_cast<const BYTE*>(LockResource(LoadResource(m.h, r)));
  EXPECT_EQ(bytes[2], 3);

  // The main program has no table; a table of a dependency is not its own.
  EXPECT_EQ(FindResourceW(GetModuleHandleW(nullptr), u"CCMNT", RT_RCDATA), nullptr);
}

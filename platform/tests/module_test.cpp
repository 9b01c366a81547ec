#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/last_error.h"
#include "platform/module/module.h"
#include "platform/module/process_modules.h"
#include "platform/module/resource.h"
#include "platform/module/version.h"
#include "platform/strings/locale.h"
#include "platform/trace/trace.h"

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
      // Names the XPS drivers' printer data carries, for modules built here.
      {u"ZEXKSQMU.DLL", "ZEHSSQMU.so"},
      {u"zexkcmsu.dll", "ZEHSCMSC.so"},
      {u"ZEXQCMSU", "ZEHSCMSC.so"},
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

// One owner frees the module, a move hands it on, and without a module
// there is no entry.
TEST(ModuleLoader, LoadedModuleOwnsItsModuleOnce) {
  using AnswerFn = int (*)();
  const ze::LoadedModule none(static_cast<LPCWSTR>(nullptr));
  EXPECT_FALSE(none);
  EXPECT_EQ(none.Export<AnswerFn>("ZePfTestAnswer"), nullptr);
  EXPECT_EQ(ze::ProcAddress<AnswerFn>(nullptr, "ZePfTestAnswer"), nullptr);
  ze::LoadedModule a(u"ZePfTest.dll");
  ASSERT_TRUE(a);
  auto answer = a.Export<AnswerFn>("ZePfTestAnswer");
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer(), 42);
  EXPECT_EQ(a.Export<AnswerFn>("NoSuchExport"), nullptr);
  ze::LoadedModule b(std::move(a));
  EXPECT_FALSE(a);
  ASSERT_TRUE(b);
  EXPECT_EQ(GetModuleHandleW(u"ZePfTest.dll"), b.get());
  b.reset();
  EXPECT_FALSE(b);
  EXPECT_EQ(GetModuleHandleW(u"ZePfTest.dll"), nullptr);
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

namespace {

// The text of entry `index` of a string block.
std::u16string BlockEntry(const BYTE* p, DWORD size, int index) {
  const BYTE* end = p + size;
  for (int i = 0; p + 2 <= end; ++i) {
    size_t n = p[0] | (p[1] << 8);
    if (i == index) return std::u16string(reinterpret_cast<const char16_t*>(p + 2), n);
    p += 2 + 2 * n;
  }
  return u"<none>";
}

struct ThreadLocale {
  explicit ThreadLocale(LCID id) : saved(GetThreadLocale()) { SetThreadLocale(id); }
  ~ThreadLocale() { SetThreadLocale(saved); }
  LCID saved;
};

}  // namespace

TEST(Resources, LanguagesStringBlocksAndEnumeration) {
  ModuleGuard m{LoadLibraryW(u"ZEPFTEST.DLL")};
  ASSERT_NE(m.h, nullptr);
  struct Case {
    LCID thread;
    const char16_t* want;
  } cases[] = {
      {1033, u"Paper"}, {1036, u"Papier"}, {1041, u"\u7528\u7d19"},
      {2057, u"Paper"},  // another English: the primary language
      {1031, u"Paper"},  // no German: the user's default, English
  };
  WCHAR buf[64];
  for (const Case& c : cases) {
    ThreadLocale locale(c.thread);
    EXPECT_GT(LoadStringW(m.h, 2015, buf, 64), 0) << c.thread;
    EXPECT_EQ(std::u16string(buf), c.want) << c.thread;
  }

  // String 2015 is entry 15 of block 126, in each of its languages.
  HRSRC r = FindResourceExW(m.h, RT_STRING, MAKEINTRESOURCEW(126), 1036);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(BlockEntry(static_cast<const BYTE*>(LockResource(LoadResource(m.h, r))), SizeofResource(m.h, r), 15),
            u"Papier");
  EXPECT_EQ(FindResourceExW(m.h, RT_STRING, MAKEINTRESOURCEW(126), 1031), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_LANG_NOT_FOUND));
  r = FindResourceExW(m.h, RT_DIALOG, MAKEINTRESOURCEW(100), 1041);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(static_cast<const BYTE*>(LockResource(LoadResource(m.h, r)))[0], 'j');

  // Types, names and languages in ascending order; a FALSE stops the walk.
  std::vector<UINT> types;
  EXPECT_TRUE(EnumResourceTypesW(
      m.h, [](HMODULE, LPWSTR type, LONG_PTR p) -> BOOL {
        reinterpret_cast<std::vector<UINT>*>(p)->push_back(static_cast<UINT>(reinterpret_cast<ULONG_PTR>(type)));
        return TRUE;
      },
      reinterpret_cast<LONG_PTR>(&types)));
  EXPECT_EQ(types, (std::vector<UINT>{RT_DIALOG_ID, RT_STRING_ID, RT_RCDATA_ID, 300}));
  std::vector<UINT> blocks;
  EnumResourceNamesW(
      m.h, RT_STRING,
      [](HMODULE, LPCWSTR, LPWSTR name, LONG_PTR p) -> BOOL {
        reinterpret_cast<std::vector<UINT>*>(p)->push_back(static_cast<UINT>(reinterpret_cast<ULONG_PTR>(name)));
        return TRUE;
      },
      reinterpret_cast<LONG_PTR>(&blocks));
  EXPECT_EQ(blocks, (std::vector<UINT>{1, 126, 127}));  // 2016 opens block 127
  std::vector<WORD> langs;
  auto collect = [](HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR p) -> BOOL {
    auto* v = reinterpret_cast<std::vector<WORD>*>(p);
    v->push_back(language);
    return v->size() < 2;
  };
  EXPECT_FALSE(EnumResourceLanguagesW(m.h, RT_STRING, MAKEINTRESOURCEW(126), collect, reinterpret_cast<LONG_PTR>(&langs)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_ENUM_USER_STOP));
  EXPECT_EQ(langs, (std::vector<WORD>{1033, 1036}));
  EXPECT_FALSE(EnumResourceLanguagesW(m.h, RT_DIALOG, MAKEINTRESOURCEW(101), collect, 0));
}

TEST(ModuleLoader, DllMainRunsAtTheFirstLoadAndTheLastFree) {
  ze::debug::TakeOutput();
  HMODULE a = LoadLibraryW(u"ZePfTest.dll");
  HMODULE b = LoadLibraryW(u"ZEPFTEST.DLL");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, b);
  EXPECT_EQ(ze::debug::TakeOutput(), "fixture attach\n");
  EXPECT_TRUE(FreeLibrary(b));
  EXPECT_EQ(ze::debug::TakeOutput(), "");
  EXPECT_TRUE(FreeLibrary(a));
  EXPECT_EQ(ze::debug::TakeOutput(), "fixture detach\n");

  SetLastError(0);
  EXPECT_EQ(LoadLibraryW(u"ZePfRefuse.dll"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DLL_INIT_FAILED));
  EXPECT_EQ(ze::debug::TakeOutput(), "fixture refuses\n");
  EXPECT_EQ(GetModuleHandleW(u"ZePfRefuse.dll"), nullptr);  // unloaded again
}

TEST(ProcessModules, TheListFindsTheModuleOfAnAddress) {
  ModuleGuard m{LoadLibraryW(u"ZEPFTEST.DLL")};
  ASSERT_NE(m.h, nullptr);
  auto address = reinterpret_cast<const void* (*)()>(GetProcAddress(m.h, "ZePfTestAddress"))();
  HMODULE mods[1024];
  DWORD needed = 0;
  ASSERT_TRUE(EnumProcessModules(GetCurrentProcess(), mods, sizeof mods, &needed));
  ASSERT_GT(needed, 3 * sizeof(HMODULE));
  HMODULE hit = nullptr;
  MODULEINFO info{};
  for (DWORD i = 0; i < needed / sizeof(HMODULE) && i < 1024; ++i) {
    ASSERT_TRUE(GetModuleInformation(GetCurrentProcess(), mods[i], &info, sizeof info));
    auto base = static_cast<const BYTE*>(info.lpBaseOfDll);
    if (address >= base && address < base + info.SizeOfImage) {
      hit = mods[i];
      break;
    }
  }
  ASSERT_NE(hit, nullptr);
  WCHAR a[1024], b[1024];
  ASSERT_GT(GetModuleFileNameExW(GetCurrentProcess(), hit, a, 1024), 0u);
  ASSERT_GT(GetModuleFileNameW(m.h, b, 1024), 0u);
  EXPECT_EQ(std::u16string(a), std::u16string(b));
  // A short buffer still says what all of them need.
  DWORD few = 0;
  ASSERT_TRUE(EnumProcessModules(GetCurrentProcess(), mods, 2 * sizeof(HMODULE), &few));
  EXPECT_EQ(few, needed);
  EXPECT_FALSE(EnumProcessModules(reinterpret_cast<HANDLE>(5), mods, sizeof mods, &few));
}

TEST(VersionResources, TranslationsAndTextsByPath) {
  const char16_t* user = u"C:\\Windows\\System32\\USER.EXE";
  DWORD handle = 1;
  EXPECT_EQ(GetFileVersionInfoSizeW(user, &handle), 0u);  // none unless a test sets one
  VS_FIXEDFILEINFO fixed{0xFEEF04BD, 0x10000, 0x00030008, 0x00090000, 0, 0, 0x3F, 0, 4, 1, 0, 0, 0};
  ze::module::SetFileVersionInfoForTests(
      user, ze::module::BuildVersionResource(fixed, {{1041, 932}, {1033, 1200}}, {{u"FileVersion", u"3.8.9"}}));
  DWORD size = GetFileVersionInfoSizeW(u"c:\\windows\\system32\\user.exe", &handle);
  ASSERT_GT(size, 0u);
  std::vector<BYTE> block(size);
  ASSERT_TRUE(GetFileVersionInfoW(user, 0, size, block.data()));
  void* value = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(block.data(), u"\\VarFileInfo\\Translation", &value, &length));
  ASSERT_EQ(length, 8u);
  EXPECT_EQ(static_cast<WORD*>(value)[0], 1041);
  EXPECT_EQ(static_cast<WORD*>(value)[1], 932);
  ASSERT_TRUE(VerQueryValueW(block.data(), u"\\", &value, &length));
  EXPECT_EQ(length, sizeof(VS_FIXEDFILEINFO));
  EXPECT_EQ(static_cast<VS_FIXEDFILEINFO*>(value)->dwFileVersionMS, 0x00030008u);
  ASSERT_TRUE(VerQueryValueW(block.data(), u"\\StringFileInfo\\041103a4\\FileVersion", &value, &length));
  EXPECT_EQ(std::u16string(static_cast<const char16_t*>(value)), u"3.8.9");
  EXPECT_FALSE(VerQueryValueW(block.data(), u"\\StringFileInfo\\040904B0\\FileVersion", &value, &length));
  ze::module::SetFileVersionInfoForTests(user, {});
  EXPECT_EQ(GetFileVersionInfoSizeW(user, &handle), 0u);

  // A module of ours without a version resource.
  ModuleGuard m{LoadLibraryW(u"ZEPFTEST.DLL")};
  WCHAR path[1024];
  ASSERT_GT(GetModuleFileNameW(m.h, path, 1024), 0u);
  EXPECT_EQ(GetFileVersionInfoSizeW(path, &handle), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND));
}

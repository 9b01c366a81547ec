/*
 * Checks the Windows file calls against a throwaway folder that stands in for the machine's
 * drives. Each fixture test gets a fresh root, drives it through Windows paths and then looks at
 * the native files underneath, or the other way round. Covered are path mapping, known folders,
 * INI reading and writing, file handles, disk space and memory status. The root and the system
 * locale are process-wide, so whatever a test sets must be set back.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/base/last_error.h"
#include "platform/files/file_io.h"
#include "platform/files/folders.h"
#include "platform/files/paths.h"
#include "platform/files/profile.h"
#include "platform/files/volume.h"
#include "platform/strings/locale.h"
#include "platform/strings/wide.h"

namespace {

// Gives each test its own empty machine root, so no test sees files made by another.
class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/ze_files_test_XXXXXX";
    root_ = mkdtemp(tmpl);
    ze::files::SetMachineRoot(root_.c_str());
  }
  void TearDown() override {
    // The root setting is dropped before the folder it names is deleted.
    ze::files::SetMachineRoot(nullptr);
    std::string cmd = "rm -rf '" + root_ + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }
  std::string root_;
};

}  // namespace

TEST_F(FilesTest, PathsMapOntoTheRootAndCannotEscapeIt) {
  // Dot-dot is resolved within the drive: C:\a\..\b becomes drives/c/b, while C:\..\etc would
  // climb above the drive and is refused. A path with a leading backslash and no drive maps to the
  // native path itself, outside the test root. Network shares, drive-relative paths and empty text
  // are refused.
  struct Case {
    const char16_t* path;
    bool ok;
    std::string native;  // relative to the root when it starts with "@"
  } cases[] = {
      {u"C:\\ProgramData\\x.ini", true, "@/drives/c/ProgramData/x.ini"},
      {u"c:/a/./b", true, "@/drives/c/a/b"},
      {u"C:\\a\\..\\b", true, "@/drives/c/b"},
      {u"C:\\..\\etc\\passwd", false, ""},
      {u"C:\\a\\..\\..\\x", false, ""},
      {u"\\\\server\\share\\x", false, ""},
      {u"C:relative", false, ""},
      {u"\\..\\etc", false, ""},
      {u"\\usr\\lib\\x.so", true, "/usr/lib/x.so"},
      {u"", false, ""},
  };
  for (const Case& c : cases) {
    std::string native;
    EXPECT_EQ(ze::files::ToNativePath(std::u16string_view(c.path), native), c.ok) << ze::Utf16ToUtf8(c.path);
    // For a refused path only the answer counts; the output text is not looked at.
    if (!c.ok) continue;
    std::string want = c.native[0] == '@' ? root_ + c.native.substr(1) : c.native;
    EXPECT_EQ(native, want) << ze::Utf16ToUtf8(c.path);
  }
  // The way back: what lies under the drives folder gets its drive letter, other native paths only
  // turn their slashes.
  EXPECT_EQ(ze::files::ToWindowsPath(root_ + "/drives/c/ProgramData/x.ini"), u"C:\\ProgramData\\x.ini");
  EXPECT_EQ(ze::files::ToWindowsPath("/usr/lib/x.so"), u"\\usr\\lib\\x.so");
}

TEST_F(FilesTest, ExistingComponentsAreFoundInAnyCase) {
  ASSERT_TRUE(ze::files::MakeFolders(root_ + "/drives/c/Driver/Files"));
  // The unnamed stream closes at the end of the statement, so the file is complete before it is
  // looked up.
  std::ofstream(root_ + "/drives/c/Driver/Files/Model.CAP") << "x";
  std::string native;
  ASSERT_TRUE(ze::files::ToNativePath(std::u16string_view(u"C:\\DRIVER\\files\\model.cap"), native));
  EXPECT_EQ(native, root_ + "/drives/c/Driver/Files/Model.CAP");
  // The folder is found as Driver although asked for as driver. The missing last part is no
  // failure, because a path may name a file yet to be created.
  ASSERT_TRUE(ze::files::ToNativePath(std::u16string_view(u"C:\\driver\\New.txt"), native));
  EXPECT_EQ(native, root_ + "/drives/c/Driver/New.txt");  // new names keep their case
}

TEST(SafeFileName, OnlyBareNamesPass) {
  struct Case {
    const char16_t* name;
    bool ok;
  } cases[] = {
      {u"ZEX_CMS", true},  {u"ZepData", true},   {u"a b.bin", true}, {u"", false},
      {u".", false},       {u"..", false},       {u"..\\x", false},  {u"a/b", false},
      {u"C:x", false},     {u"\\x", false},      {u"a\nb", false},   {u"*.bin", false},
  };
  for (const Case& c : cases) EXPECT_EQ(ze::files::IsSafeFileName(std::u16string_view(c.name)), c.ok) << ze::Utf16ToUtf8(c.name);
  // One character more than the 255 bytes a Linux file name can usually have.
  EXPECT_FALSE(ze::files::IsSafeFileName(std::u16string(256, u'a')));
}

TEST_F(FilesTest, KnownFoldersAreCreated) {
  char path[MAX_PATH];
  ASSERT_EQ(SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path), S_OK);
  EXPECT_STREQ(path, "C:\\Users\\User\\AppData\\Roaming");
  struct stat st;
  // The call answers with a Windows path; this looks on the native side to see that the folder was
  // really made.
  EXPECT_EQ(stat((root_ + "/drives/c/Users/User/AppData/Roaming").c_str(), &st), 0);
  WCHAR wide[MAX_PATH];
  // The create flag is combined with the folder number in one argument and must not disturb the
  // lookup.
  EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA | CSIDL_FLAG_CREATE, nullptr, 0, wide), S_OK);
  EXPECT_EQ(SHGetFolderPathW(nullptr, 0x7F, nullptr, 0, wide), E_INVALIDARG);

  std::string cache = std::string(path) + "\\ZepData";
  EXPECT_EQ(SHCreateDirectoryExA(nullptr, cache.c_str(), nullptr), ERROR_SUCCESS);
  // An existing folder has its own code, so a caller can tell it from a real failure.
  EXPECT_EQ(SHCreateDirectoryExA(nullptr, cache.c_str(), nullptr), ERROR_ALREADY_EXISTS);
  EXPECT_EQ(SHCreateDirectoryExA(nullptr, "relative\\x", nullptr), ERROR_BAD_PATHNAME);
  EXPECT_EQ(SHCreateDirectoryExA(nullptr, "C:\\..\\x", nullptr), ERROR_BAD_PATHNAME);
}

// The narrow path calls take ANSI text, as on Windows: under a German
// system locale "Größe" is the four 1252 bytes and names the same folder as
// the wide path; the folder on disk carries the name in UTF-8.
TEST_F(FilesTest, NarrowPathsAreInTheAnsiCodePage) {
  // Applies to the whole process. The last line sets it back to 0, or later tests would read
  // narrow text in the German code page.
  ASSERT_TRUE(ze::locale::SetSystemDefaultLocale(1031));
  // The literal is split because a hexadecimal escape takes in as many digits as follow, and "e"
  // is one.
  const char* ansi = "C:\\Gr\xf6\xdf" "e";
  EXPECT_EQ(SHCreateDirectoryExA(nullptr, ansi, nullptr), ERROR_SUCCESS);
  struct stat st;
  EXPECT_EQ(stat((root_ + "/drives/c/Gr\xc3\xb6\xc3\x9f" "e").c_str(), &st), 0);
  // Already existing is the proof wanted here: the wide name leads to the folder that the narrow
  // call made.
  EXPECT_EQ(SHCreateDirectoryExW(nullptr, u"C:\\Gr\u00f6\u00dfe", nullptr), ERROR_ALREADY_EXISTS);
  std::string narrow, wide;
  EXPECT_TRUE(ze::files::ToNativePath(std::string_view(ansi), narrow));
  EXPECT_TRUE(ze::files::ToNativePath(std::u16string_view(u"C:\\Gr\u00f6\u00dfe"), wide));
  EXPECT_EQ(narrow, wide);
  ASSERT_TRUE(ze::locale::SetSystemDefaultLocale(0));
}

TEST_F(FilesTest, ProfileStringsFollowTheWindowsRules) {
  ASSERT_TRUE(ze::files::MakeFolders(root_ + "/drives/c/drv"));
  // The text packs the awkward cases together: a byte order mark, a comment, blanks around key and
  // value, a quoted value, a key given twice, and a section repeated in other case.
  std::ofstream(root_ + "/drives/c/drv/model.cap", std::ios::binary)
      << "\xEF\xBB\xBF; comment\r\n[Capability]\r\n  Driver One = Model_A \r\n\r\n[Model_A]\r\n"
         "JobInfoDll=\"ZEJOB.DLL\"\r\nProfileNameFormat=ZEXA_L%sM%d\r\nJobInfoDll=second\r\n[model_a]\r\nExtra=1\r\n";
  const char16_t* file = u"C:\\drv\\MODEL.CAP";
  WCHAR buf[260];
  struct Case {
    const char16_t* section;
    const char16_t* key;
    const char16_t* want;
  } cases[] = {
      {u"capability", u"driver one", u"Model_A"},
      {u"Model_A", u"JobInfoDll", u"ZEJOB.DLL"},  // quotes dropped, first of duplicates
      {u"MODEL_A", u"profilenameformat", u"ZEXA_L%sM%d"},
      {u"Model_A", u"Extra", u"1"},  // a repeated section joins the first
      {u"Model_A", u"Missing", u"dflt"},
      {u"Nope", u"JobInfoDll", u"dflt"},
  };
  for (const Case& c : cases) {
    // The default comes back for a missing key as well as for a missing section.
    GetPrivateProfileStringW(c.section, c.key, u"dflt", buf, 260, file);
    EXPECT_EQ(std::u16string(buf), c.want) << ze::Utf16ToUtf8(c.key);
  }
  // Room for 4 holds three characters and the terminator; the answer counts the three.
  EXPECT_EQ(GetPrivateProfileStringW(u"Model_A", u"JobInfoDll", u"", buf, 4, file), 3u);
  EXPECT_EQ(std::u16string(buf), u"ZEJ");
  EXPECT_EQ(GetPrivateProfileStringW(u"x", u"y", u"d", buf, 260, u"C:\\drv\\absent.cap"), 1u);

  // Key list: each name terminated, a second NUL at the end.
  DWORD n = GetPrivateProfileStringW(u"Model_A", nullptr, u"", buf, 260, file);
  // The length is spelled out because the literal contains NULs: 11 + 18 + 11 + 6 = 46. The
  // repeated key is listed twice although only its first value can be read, and Extra comes from
  // the repeated section.
  EXPECT_EQ(std::u16string(buf, n), std::u16string(u"JobInfoDll\0ProfileNameFormat\0JobInfoDll\0Extra\0", 46));
  EXPECT_EQ(buf[n], 0);
  n = GetPrivateProfileStringW(nullptr, nullptr, u"", buf, 260, file);
  // 11 + 8 = 19: the second spelling of the section is not listed again.
  EXPECT_EQ(std::u16string(buf, n), std::u16string(u"Capability\0Model_A\0", 19));
  n = GetPrivateProfileStringW(u"Model_A", nullptr, u"", buf, 8, file);
  // A list that does not fit is cut to the size less two, 8 - 2 = 6, which leaves room for the two
  // closing NULs.
  EXPECT_EQ(n, 6u);
  EXPECT_EQ(buf[6], 0);
  EXPECT_EQ(buf[7], 0);
  EXPECT_EQ(GetPrivateProfileIntW(u"Model_A", u"Extra", 5, file), 1u);
  EXPECT_EQ(GetPrivateProfileIntW(u"Model_A", u"Missing", 5, file), 5u);
}

TEST_F(FilesTest, ProfileReadsUtf16Files) {
  ASSERT_TRUE(ze::files::MakeFolders(root_ + "/drives/c/drv"));
  std::u16string text = u"[S]\r\nK=V\u00e9\r\n";
  std::string bytes = "\xFF\xFE";
  // Low byte first, as the mark FF FE announces: U+00E9 is written as E9 00.
  for (char16_t c : text) {
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  std::ofstream(root_ + "/drives/c/drv/w.ini", std::ios::binary) << bytes;
  WCHAR buf[16];
  GetPrivateProfileStringW(u"S", u"K", u"", buf, 16, u"C:\\drv\\w.ini");
  EXPECT_EQ(std::u16string(buf), u"V\u00e9");
}

// Parsed files are kept between reads, but a file changed on disk is read
// again: one of the same size and time, a shorter one, one removed.
TEST_F(FilesTest, ProfileReadsSeeEveryChangeOfTheFile) {
  ASSERT_TRUE(ze::files::MakeFolders(root_ + "/drives/c/drv"));
  const std::string path = root_ + "/drives/c/drv/c.ini";
  auto write = [&](const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    // The same modification time as before: only the bytes differ.
    struct timespec times[2] = {{1000, 0}, {1000, 0}};
    // Without a fixed time a new timestamp could give the change away, and the test would not show
    // that the bytes are compared.
    utimensat(AT_FDCWD, path.c_str(), times, 0);
  };
  auto read = [&] {
    WCHAR buf[16];
    GetPrivateProfileStringW(u"S", u"K", u"none", buf, 16, u"C:\\drv\\c.ini");
    return std::u16string(buf);
  };
  // The first two texts have equal length, so with the time fixed they differ in content alone;
  // the third is shorter.
  for (const char* text : {"[S]\nK=one\n", "[S]\nK=two\n", "[S]\nK=2\n"}) {
    write(text);
    // Cuts out the value: "[S]\nK=" takes 6 characters and the last line break one more, so a text
    // of 10 leaves the 3 of "one".
    EXPECT_EQ(read(), ze::Utf8ToUtf16(std::string(text).substr(6, std::strlen(text) - 7)));
    // Reads again with no write between, so an answer from the kept parse must agree with the
    // first.
    EXPECT_EQ(read(), ze::Utf8ToUtf16(std::string(text).substr(6, std::strlen(text) - 7)));
  }
  std::remove(path.c_str());
  EXPECT_EQ(read(), u"none");
}

namespace {

// Gives empty text for a missing file too, which is how the flush case shows that no file was
// created.
std::string Slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

std::string Utf16Bom(const std::u16string& text) {
  std::string bytes = "\xFF\xFE";
  for (char16_t c : text) {
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  return bytes;
}

}  // namespace

TEST_F(FilesTest, ProfileWritesChangeOnlyWhatTheyName) {
  ASSERT_TRUE(ze::files::MakeFolders(root_ + "/drives/c/drv"));
  const std::string native = root_ + "/drives/c/drv/m.ini";
  const char16_t* file = u"C:\\drv\\m.ini";
  // Uses bare line feeds, a comment and a blank line, so a write that changes line endings or
  // tidies the text is noticed.
  const char* kLf = "; kept\n[UserDefPaper]\nnumDefine=1\nPaperEntry=356,\n\n[Other]\nx=1\n";
  // A null value deletes the key, a null key the whole section, and all three null only flush. A
  // replaced line takes the caller's spelling of the key, hence NUMDEFINE=2. New lines follow the
  // file's own line ending, and a new file gets CR LF. A new key goes after the section's last
  // key, before the blank line.
  struct Case {
    const char* name;
    std::string before;  // "" : no file
    const char16_t* section;
    const char16_t* key;
    const char16_t* value;
    BOOL ok;
    std::string after;
  } cases[] = {
      {"new file", "", u"UserDefPaper", u"numDefine", u"0", TRUE, "[UserDefPaper]\r\nnumDefine=0\r\n"},
      {"replace in place", kLf, u"userdefpaper", u"NUMDEFINE", u"2", TRUE,
       "; kept\n[UserDefPaper]\nNUMDEFINE=2\nPaperEntry=356,\n\n[Other]\nx=1\n"},
      {"add after the last key", kLf, u"UserDefPaper", u"Paper356", u"A,1,2,0,0", TRUE,
       "; kept\n[UserDefPaper]\nnumDefine=1\nPaperEntry=356,\nPaper356=A,1,2,0,0\n\n[Other]\nx=1\n"},
      {"new section at the end", "[A]\r\nk=1", u"B", u"k", u"2", TRUE, "[A]\r\nk=1\r\n[B]\r\nk=2\r\n"},
      {"delete a key", kLf, u"UserDefPaper", u"numDefine", nullptr, TRUE,
       "; kept\n[UserDefPaper]\nPaperEntry=356,\n\n[Other]\nx=1\n"},
      {"delete a section with its repeat", "[W]\nW0000001=a\n[X]\nk=1\n[w]\nW0000002=b\n", u"W", nullptr,
       nullptr, TRUE, "[X]\nk=1\n"},
      {"a line break adds no key", kLf, u"UserDefPaper", u"Paper356", u"A\r\nnumDefine=99", FALSE, kLf},
      {"nor in a key", kLf, u"UserDefPaper", u"x\nnumDefine", u"9", FALSE, kLf},
      {"flush", "", nullptr, nullptr, nullptr, TRUE, ""},
      {"utf-16 stays utf-16", Utf16Bom(u"[S]\r\nk=\u00e9\r\n"), u"S", u"k", u"\u00e8", TRUE,
       Utf16Bom(u"[S]\r\nk=\u00e8\r\n")},
      {"a BOM alone is utf-16", "\xFF\xFE", u"S", u"k", u"v", TRUE, Utf16Bom(u"[S]\r\nk=v\r\n")},
  };
  for (const Case& c : cases) {
    // Each case starts from its own text, or from no file at all when that text is empty.
    std::remove(native.c_str());
    if (!c.before.empty()) std::ofstream(native, std::ios::binary) << c.before;
    EXPECT_EQ(WritePrivateProfileStringW(c.section, c.key, c.value, file), c.ok) << c.name;
    // Whole files are compared, so in the refused cases this also proves that nothing was written.
    EXPECT_EQ(Slurp(native), c.after) << c.name;
  }

  // The file keeps its permission bits; a missing folder fails.
  std::ofstream(native, std::ios::binary) << kLf;
  // A mode set by hand shows whether a write replaces the file with one that has default
  // permissions.
  ASSERT_EQ(chmod(native.c_str(), 0640), 0);
  ASSERT_TRUE(WritePrivateProfileStringW(u"Other", u"x", u"2", file));
  struct stat st;
  ASSERT_EQ(stat(native.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_FALSE(WritePrivateProfileStringW(u"S", u"k", u"v", u"C:\\absent\\m.ini"));
  WCHAR buf[8];
  GetPrivateProfileStringW(u"other", u"X", u"", buf, 8, file);
  EXPECT_EQ(std::u16string(buf), u"2");
}

TEST_F(FilesTest, SystemFoldersAndFileHandles) {
  WCHAR path[MAX_PATH];
  // 19 characters without the terminator. Success counts only the text, while a buffer that is too
  // small gets the size needed with the terminator: 10 + 1 = 11 for the Windows folder.
  EXPECT_EQ(GetSystemDirectoryW(path, MAX_PATH), 19u);
  EXPECT_EQ(std::u16string(path), u"C:\\Windows\\System32");
  EXPECT_EQ(GetWindowsDirectoryW(path, 5), 11u);  // too small: the size needed
  EXPECT_EQ(GetWindowsDirectoryW(path, MAX_PATH), 10u);

  const char16_t* file = u"C:\\Windows\\System32\\x.cah";
  EXPECT_EQ(CreateFileW(file, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
  // The error is read straight after the failing call, before another call can replace it. A
  // missing file and, below, a missing folder give different codes.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(CreateFileW(u"C:\\NoFolder\\x.cah", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  HANDLE w = CreateFileW(file, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(w, INVALID_HANDLE_VALUE);
  DWORD done = 0;
  ASSERT_TRUE(WriteFile(w, "abcdef", 6, &done, nullptr));
  EXPECT_EQ(done, 6u);
  ASSERT_TRUE(CloseHandle(w));
  // CREATE_NEW insists on making the file, so the one written above is in the way; CREATE_ALWAYS
  // would have emptied it.
  EXPECT_EQ(CreateFileW(file, GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
  HANDLE r = CreateFileW(file, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(r, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetFileSize(r, nullptr), 6u);
  char buf[16];
  // Asking for 16 bytes where 6 remain succeeds and reports 6. The buffer gets no terminator, so
  // the comparison passes the length.
  ASSERT_TRUE(ReadFile(r, buf, 16, &done, nullptr));  // short at the end
  EXPECT_EQ(done, 6u);
  EXPECT_EQ(std::string(buf, 6), "abcdef");
  // The handle was opened for reading only.
  EXPECT_FALSE(WriteFile(r, "x", 1, &done, nullptr));
  ASSERT_TRUE(CloseHandle(r));
  // A closed handle must be recognised as such and fail with its own error.
  EXPECT_FALSE(ReadFile(r, buf, 1, &done, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(FilesTest, FreeSpaceOfAFolderAndTheMemoryStatus) {
  // Creates the missing parent folders as well.
  ASSERT_EQ(SHCreateDirectoryExW(nullptr, u"C:\\Windows\\System32\\spool\\PRINTERS", nullptr), ERROR_SUCCESS);
  ULARGE_INTEGER free{}, total{}, totalFree{};
  ASSERT_TRUE(GetDiskFreeSpaceExW(u"C:\\Windows\\System32\\spool\\PRINTERS", &free, &total, &totalFree));
  EXPECT_GT(total.QuadPart, 0u);
  // The real numbers depend on the machine, so only their order is checked: free to the caller,
  // free in all, total.
  EXPECT_LE(free.QuadPart, totalFree.QuadPart);
  EXPECT_LE(totalFree.QuadPart, total.QuadPart);
  EXPECT_TRUE(GetDiskFreeSpaceExW(nullptr, &free, nullptr, nullptr));  // the current folder
  EXPECT_FALSE(GetDiskFreeSpaceExW(u"C:\\no such folder", &free, nullptr, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  EXPECT_FALSE(GetDiskFreeSpaceExW(u"\\\\server\\share", &free, nullptr, nullptr));

  // The caller must state the structure's size. Zeroed, it is refused, and the same call succeeds
  // once dwLength is set.
  MEMORYSTATUSEX m{};
  EXPECT_FALSE(GlobalMemoryStatusEx(&m)) << "dwLength unset";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  m.dwLength = sizeof m;
  ASSERT_TRUE(GlobalMemoryStatusEx(&m));
  EXPECT_GT(m.ullTotalPhys, 0u);
  EXPECT_LE(m.ullAvailPhys, m.ullTotalPhys);
  // The page file total takes in physical memory, so it cannot be the smaller of the two.
  EXPECT_GE(m.ullTotalPageFile, m.ullTotalPhys);
  EXPECT_LE(m.ullAvailPageFile, m.ullTotalPageFile);
  EXPECT_LE(m.dwMemoryLoad, 100u);
}

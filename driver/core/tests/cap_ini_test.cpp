/*
 * Checks the lookups that go through the driver's capability INI, and a set of small text and
 * platform helpers, against an installed sample printer. The fixture supplies an open printer
 * handle and the driver folder, whose files the tests edit in place through the profile functions.
 * Where the registration itself changes, it is rewritten while the printer is closed, and the
 * printer is opened again before the next lookup.
 */
#include <string>
#include <thread>

#include "driver/common/job/version_text.h"
#include "driver/core/cap_ini.h"
#include "driver/core/model_data.h"
#include "driver/core/tests/printer_fixture.h"

namespace {

using ze::testing::kColourModel;
using ze::testing::kMonoModel;

class CapIniTest : public ze::testing::PrinterTest {};

// For a path without a backslash, rfind gives npos and npos + 1 wraps to 0, so a bare name comes
// back whole.
std::u16string Bare(const WCHAR* path) {
  std::u16string p(path);
  return p.substr(p.rfind(u'\\') + 1);
}

}  // namespace

TEST_F(CapIniTest, TheDriversFilesAndTheModulesTheyName) {
  WCHAR path[MAX_PATH];
  ASSERT_TRUE(FindDriverCapFile(printer_, path, MAX_PATH));
  EXPECT_EQ(Bare(path), u"ZEBJ.CAP");
  ASSERT_TRUE(FindVersionFile(printer_, path, MAX_PATH));
  WCHAR version[64];
  ReadDriverVersionText(path, version, 64, FALSE);
  EXPECT_EQ(std::u16string(version), u"3.8.9_1.0.3EF");
  // The registry's dependent files, written when the printer was opened.
  ASSERT_TRUE(FindCapFileByRegistry(kColourModel, path, MAX_PATH));
  EXPECT_EQ(std::u16string(path), folder_ + u"\\ZEBJ.CAP");
  EXPECT_FALSE(FindCapFileByRegistry(u"Unknown Driver", path, MAX_PATH));
  EXPECT_EQ(ReadCompressionCap(kColourModel), 0x0102u);

  GetColorInfoFilePath(printer_, kColourModel, path, MAX_PATH);
  EXPECT_EQ(std::u16string(path), folder_ + u"\\ZEBJCCM.INI");
  GetColorInfoFilePath(printer_, u"Unknown Model", path, MAX_PATH);
  // With no file named for the model the result is the folder and its backslash, not an empty
  // path, unlike the watermark lookup below. A caller cannot test for emptiness here.
  EXPECT_EQ(std::u16string(path), folder_ + u"\\");
  GetJobInfoDllPath(printer_, kColourModel, path, MAX_PATH);
  EXPECT_EQ(std::u16string(path), folder_ + u"\\ZEXAJOBI.DLL");
  GetJobInfoWmkPath(printer_, kMonoModel, path, MAX_PATH);
  EXPECT_EQ(path[0], 0);  // not named for that model
  GetPreviewProgramPath(path, MAX_PATH);
  EXPECT_EQ(std::u16string(path), folder_ + u"\\ZEPRE.EXE");

  // Names from the capability INI are bare names in the driver folder.
  const std::u16string cap = ze::files::ToWindowsPath(ze::spooler::DriverFolder(printer_) + "/ZEBJ.CAP");
  struct Case {
    const char16_t* value;
    bool taken;
  } cases[] = {{u"ZEUA.DLL", true}, {u"..\\ZEUA.DLL", false}, {u"C:\\Windows\\ZEUA.DLL", false},
               {u"/tmp/x.so", false}, {u"sub\\ZEUA.DLL", false}};
  for (const Case& c : cases) {
    WritePrivateProfileStringW(u"C8850", u"UA_DLL", c.value, cap.c_str());
    GetUaDllPath(printer_, kColourModel, path, MAX_PATH);
    // A refused value shows as an empty path. Of the five values, the one without a folder, drive
    // or leading slash is taken.
    EXPECT_EQ(path[0] != 0, c.taken) << ze::Utf16ToUtf8(c.value);
  }

  // A dependent file named only ".cap" is not the capability INI; any case is.
  ClosePrinter(printer_);
  std::ofstream(printerFolder_ + "/printer.ini", std::ios::app) << "";
  // The list puts ".cap" ahead of "model.Cap", so a lookup that took the first entry with the
  // right ending would stop at the wrong one.
  WritePrivateProfileStringW(u"Driver", u"DependentFiles", u".cap;model.Cap;ZEBJ.VER",
                             ze::files::ToWindowsPath(printerFolder_ + "/printer.ini").c_str());
  std::ofstream(printerFolder_ + "/driver/model.Cap") << "[Capability]\n";
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kPrinterName), &printer_, nullptr));
  ASSERT_TRUE(FindDriverCapFile(printer_, path, MAX_PATH));
  EXPECT_EQ(Bare(path), u"model.Cap");
}

TEST_F(CapIniTest, ColourMatchingSettingsAndPresets) {
  LONG id = 0;
  WCHAR name[64];
  // Position and id are different numbers: position 1 holds the setting with id 2, and
  // ColorSettingId makes the same step from 1 to 2.
  ASSERT_TRUE(ReadColorSetting(printer_, kColourModel, 1, &id, name, 64));
  EXPECT_EQ(id, 2);
  EXPECT_EQ(std::u16string(name), u"Photograph");
  EXPECT_EQ(ColorSettingId(1), 2);
  EXPECT_FALSE(ReadColorSetting(printer_, kColourModel, 3, &id, name, 64));
  EXPECT_FALSE(ReadColorSetting(printer_, kColourModel, 104, &id, name, 64));
  ASSERT_TRUE(ReadGammaSetting(printer_, kColourModel, 0, &id, name, 64));
  EXPECT_EQ(std::u16string(name), u"Standard");

  WCHAR first[MAX_PATH], second[MAX_PATH];
  struct Case {
    int kind;
    const char16_t* first;
    const char16_t* second;
  } cases[] = {
      {0, u"ZEBJNAT.ICM", u"ZEBJVIV.ICM"},  // "vivid" in either case
      {2, u"ZEBJVIV.ICM", u"unchanged"},    // "Vivd" is no preset
      {1, u"unchanged", u"unchanged"},
      {6, u"unchanged", u"unchanged"},
  };
  for (const Case& c : cases) {
    // Both buffers are filled beforehand because a preset that is not found leaves its buffer
    // alone instead of emptying it. For kind 2 the first name is written and the second stays
    // "unchanged".
    lstrcpynW(first, u"unchanged", MAX_PATH);
    lstrcpynW(second, u"unchanged", MAX_PATH);
    GetColorMatchingFiles(kColourModel, c.kind, first, second, MAX_PATH);
    EXPECT_EQ(std::u16string(first), c.first) << c.kind;
    EXPECT_EQ(std::u16string(second), c.second) << c.kind;
  }
  lstrcpynW(first, u"unchanged", MAX_PATH);
  ResolveColorMatchingPreset(kColourModel, u"  ;sRGB", first, MAX_PATH);  // ';' ends the text
  EXPECT_EQ(std::u16string(first), u"unchanged");
  // The leading "- " does not prevent a match, and neither does the lower case.
  ResolveColorMatchingPreset(kColourModel, u"- srgb", first, MAX_PATH);
  EXPECT_EQ(std::u16string(first), u"ZEBJSRGB.ICM");
}

TEST_F(CapIniTest, SmallTextAndPlatformRoutines) {
  // Parsing passes over a leading blank, takes a sign and stops at the first character that is no
  // digit, so " -12x" gives -12. Text without digits gives 0, which a caller cannot tell from a
  // real zero.
  EXPECT_EQ(ParseIntW(u" -12x"), -12);
  EXPECT_EQ(ParseIntW(u"+7"), 7);
  EXPECT_EQ(ParseIntW(u"x"), 0);
  // Twelve characters hold the longest 32-bit number, -2147483648, which takes 11 with its sign,
  // and the terminator.
  WCHAR digits[12];
  EXPECT_EQ(IntToDecimalW(-305, digits), 4);
  EXPECT_EQ(std::u16string(digits), u"-305");
  EXPECT_EQ(ClassifyTestAccount(u"DTMLLUAdminUser"), 1);
  EXPECT_EQ(ClassifyTestAccount(u"WDKLclStdUsr"), 2);
  // The comparison is case-sensitive: this is the name from the line above in lower case, and it
  // is not recognised.
  EXPECT_EQ(ClassifyTestAccount(u"wdklclstdusr"), 0);
  EXPECT_EQ(GetPlatformVersion() & 0xFF, 10u);

  struct Trim {
    const char16_t* text;
    const char16_t* want;
  } trims[] = {{u"  \t a b \t", u"a b"}, {u"   ", u""}, {u"", u""}, {u"x", u"x"}};
  for (const Trim& t : trims) {
    std::u16string s = t.text;
    // The text is trimmed in place, so the string object keeps its old size. The comparison goes
    // through c_str() to stop at the new terminator.
    TrimWhitespaceW(s.data());
    EXPECT_EQ(std::u16string(s.c_str()), t.want);
  }
  std::u16string longer(2000, u' ');
  longer += u"x";
  TrimWhitespaceW(longer.data());
  EXPECT_EQ(longer.size(), 2001u);  // past what it looks at: left as it is

  // Each thread has its own buffer.
  std::u16string seen_a, seen_b;
  std::thread a([&] {
    LPCWSTR p = CopyUpToChar(u"alpha,rest", u',');
    // The pause gives the other thread time to make its own call while this one still holds only
    // the pointer. With one shared buffer, "beta" could replace "alpha" before it is copied.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    seen_a = p;
  });
  std::thread b([&] { seen_b = CopyUpToChar(u"beta;rest", u';'); });
  a.join();
  b.join();
  EXPECT_EQ(seen_a, u"alpha");
  EXPECT_EQ(seen_b, u"beta");
  // None of the 300 characters is the delimiter, so the copy ends at its limit of 128.
  EXPECT_EQ(std::u16string(CopyUpToChar(std::u16string(300, u'z').c_str(), u',')).size(), 128u);

  WCHAR folder[MAX_PATH];
  ASSERT_TRUE(GetUserSettingsFolder(folder, MAX_PATH));
  EXPECT_EQ(std::u16string(folder), u"C:\\Users\\User\\AppData\\Local\\Zepdata\\Drv\\ZEBJ");
  // The same folder in host form: drive C: lies under drives/c of the machine root.
  EXPECT_TRUE(std::filesystem::is_directory(root_ + "/machine/drives/c/Users/User/AppData/Local/Zepdata/Drv/ZEBJ"));
  EXPECT_EQ(std::u16string(GetDriverHelpFile(printer_)), u"");
  EXPECT_TRUE(FileExists((folder_ + u"\\ZEBJ.DAT").c_str()));
  EXPECT_FALSE(FileExists((folder_ + u"\\NONE.DAT").c_str()));
}

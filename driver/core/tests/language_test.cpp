#include <string>
#include <vector>

#include "driver/core/language.h"
#include "driver/core/tests/core_fixture.h"
#include "platform/module/resource.h"
#include "platform/registry/registry.h"
#include "platform/ui/dialog.h"
#include "platform/ui/dialog_template.h"

namespace {

class LanguageTest : public ze::testing::CoreTest {
 protected:
  void SetRegistry(LPCWSTR name, DWORD value) {
    ze::registry::SetValue(HKEY_LOCAL_MACHINE, kLanguageKey, name, REG_DWORD, &value, sizeof value);
  }
  std::u16string FileOf(HMODULE m) {
    WCHAR path[1024];
    DWORD n = GetModuleFileNameW(m, path, 1024);
    std::u16string p(path, n);
    return p.substr(p.rfind(u'\\') + 1);
  }
  std::u16string TitleOf(const void* t) {
    ze::ui::DialogTemplate d;
    return ze::ui::ParseDialogTemplate(t, 65536, d) ? d.title : u"<none>";
  }
};

INT_PTR CALLBACK OkDialog(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
  if (message == WM_COMMAND && LOWORD(wparam) == IDOK) EndDialog(dialog, IDOK);
  if (message == WM_COMMAND && LOWORD(wparam) == IDCANCEL) EndDialog(dialog, IDCANCEL);
  return message == WM_INITDIALOG;
}

}  // namespace

TEST_F(LanguageTest, CandidatesAndOffsets) {
  LONG c[kMaxLanguageCandidates + 1];
  ze::locale::SetUserDefaultLocale(3081);  // English (Australia): it, its primary form, then the fixed 1033
  ASSERT_EQ(GetLanguageCandidates(c), 3);
  EXPECT_EQ(std::vector<LONG>(c, c + 4), (std::vector<LONG>{3081, 1033, 1033, -1}));
  SetRegistry(u"LanguageID", 1041);
  SetRegistry(u"DefaultLanguageID", 0x7777);  // unknown to the system: left out
  ASSERT_EQ(GetLanguageCandidates(c), 5);
  EXPECT_EQ(std::vector<LONG>(c, c + 6), (std::vector<LONG>{1041, 1041, 3081, 1033, 1033, -1}));

  struct Offset {
    LONG locale;
    WORD want;
  } offsets[] = {{1033, 0}, {1041, 1000}, {1036, 6000}, {2057, 4000}, {3081, 0}, {1042, 24000}, {0x7777, 0}};
  for (const Offset& o : offsets) EXPECT_EQ(GetLanguageResourceBase(o.locale, u"ZEBJRENU.DLL"), o.want) << o.locale;
  // The registry's own offset for a module wins.
  DWORD offset = 0x10000 + 300;
  ze::registry::SetValue(HKEY_LOCAL_MACHINE, std::u16string(kLanguageKey) + u"\\ZEBJRENU.DLL", u"1024", REG_DWORD,
                         &offset, sizeof offset);
  EXPECT_EQ(GetLanguageResourceBase(0x0400, u"ZEBJRENU.DLL"), 300);  // low 16 bits
  EXPECT_EQ(GetLanguageResourceBase(0x0400, u"..\\ZEBJRENU.DLL"), 0);
}

TEST_F(LanguageTest, ModulesByPatternAndByPlainName) {
  // "LanguageID" 1041 and a Japanese module: chosen even for an English user.
  SetRegistry(u"LanguageID", 1041);
  HMODULE m = LoadResourceLibrary(u"ZEBJS%s.DLL");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(FileOf(m), u"ZEBJSJPN.so");
  EXPECT_EQ(FindResourceSlot(m), -1);  // modules by pattern take no slot
  WCHAR text[64];
  EXPECT_GT(LoadResString(m, 203, text, 64), 0);
  EXPECT_EQ(std::u16string(text), u"\u624b\u5dee\u3057");
  FreeResourceLibrary(m);

  // A registry value named like the request replaces it; only a bare name.
  const char16_t multi[] = u"ZEBJSMUL.DLL";
  ze::registry::SetValue(HKEY_LOCAL_MACHINE, kLanguageKey, u"ZEBJR%s.DLL", REG_SZ, multi, sizeof multi);
  m = LoadResourceLibrary(u"ZEBJR%s.DLL");
  EXPECT_EQ(FileOf(m), u"ZEBJSMUL.so");
  FreeResourceLibrary(m);
  const char16_t climbing[] = u"..\\ZEBJSMUL.DLL";
  ze::registry::SetValue(HKEY_LOCAL_MACHINE, kLanguageKey, u"ZEBJR%s.DLL", REG_SZ, climbing, sizeof climbing);
  m = LoadResourceLibrary(u"ZEBJR%s.DLL");
  EXPECT_EQ(FileOf(m), u"ZEBJRJPN.so");
  FreeResourceLibrary(m);
  EXPECT_EQ(LoadResourceLibrary(u"..\\ZEBJSENU.DLL"), nullptr);

  // Eight slots for plain names; a ninth module finds none.
  std::vector<HMODULE> loaded;
  for (int i = 0; i < kResourceSlots; ++i) loaded.push_back(LoadResourceLibrary(u"ZEBJSENU.DLL"));
  for (HMODULE h : loaded) EXPECT_NE(h, nullptr);
  EXPECT_EQ(LoadResourceLibrary(u"ZEBJSMUL.DLL"), nullptr);
  FreeResourceLibrary(loaded[0]);
  m = LoadResourceLibrary(u"ZEBJSMUL.DLL");
  EXPECT_NE(m, nullptr);
  FreeResourceLibrary(m);
  for (HMODULE h : loaded) FreeResourceLibrary(h);
}

TEST_F(LanguageTest, DialogTemplatesAndStringsInTheBestLanguage) {
  // A module for 1036 alone: template 100 is looked up as 6100.
  ze::locale::SetUserDefaultLocale(1036);
  HMODULE french = LoadResourceLibrary(u"ZeDrvFixture.dll");
  ASSERT_NE(french, nullptr);
  EXPECT_EQ(FindResDialogTemplate(french, 100), 6100);
  EXPECT_EQ(FindResDialogTemplate(french, 2400), 0);
  ze::ui::QueueDialogAnswer([](const ze::ui::ModalDialog& d) {
    EXPECT_EQ(d.title, u"\u00c0 propos");
    EXPECT_EQ(d.instance, DriverModule());  // the driver module is the dialog's instance
    ze::ui::PressButton(d.window, IDOK);
  });
  EXPECT_EQ(ResDialogBox(french, 100, nullptr, OkDialog, 0), IDOK);
  EXPECT_EQ(ResDialogBox(french, 2400, nullptr, OkDialog, 0), 0);  // no such template
  // String 2015 is entry 15 of block 126.
  WCHAR text[64];
  EXPECT_EQ(LoadResString(french, 2015, text, 4), 3);
  EXPECT_EQ(std::u16string(text), u"Pap");
  FreeResourceLibrary(french);

  // A module of several languages: the candidates' languages, in order.
  ze::locale::SetUserDefaultLocale(1041);
  HMODULE multi = LoadResourceLibrary(u"ZEBJSMUL.DLL");
  ASSERT_NE(multi, nullptr);
  int slot = FindResourceSlot(multi);
  ASSERT_GE(slot, 0);
  EXPECT_EQ(TitleOf(FindResDialogResource(multi, 100, slot)), u"\u57fa\u672c\u8a2d\u5b9a");
  EXPECT_EQ(FindResDialogTemplate(multi, 100), 100);
  EXPECT_EQ(LoadResString(multi, 211, text, 64), 4);  // Japanese: the user's language
  ze::locale::SetUserDefaultLocale(2057);
  EXPECT_EQ(LoadResString(multi, 211, text, 64), 11);
  EXPECT_EQ(std::u16string(text), u"Auto Select");  // English (United Kingdom): the English text
  EXPECT_EQ(TitleOf(FindResDialogResource(multi, 2400, -1)), u"Notice");
  FreeResourceLibrary(multi);

  struct Best {
    WORD wanted;
    std::vector<WORD> languages;
    WORD chosen;
  } cases[] = {
      {2057, {1033, 3081}, 3081},          // the last of its primary language
      {2057, {1033, 2057, 3081}, 2057},    // the exact one ends the search
      {0x804, {0x404, 0x1004}, 0x1004},    // Chinese: a later one with the same bit 10
      {0x804, {0x1004, 0x404}, 0x1004},    // but not one whose bit 10 differs
      {1031, {1033, 1041}, 0},
  };
  for (const Best& b : cases) {
    BestLanguage state{b.wanted, 0, 0};
    for (WORD l : b.languages)
      if (!EnumBestLanguageProc(nullptr, nullptr, nullptr, l, reinterpret_cast<LONG_PTR>(&state))) break;
    EXPECT_EQ(state.chosen, b.chosen) << b.wanted;
  }
}

TEST_F(LanguageTest, LanguageFileNames) {
  SetRegistry(u"LanguageID", 1041);
  std::ofstream(driver_ + "/ZEBJJPN.HLP") << "help";
  std::u16string pattern = folder_ + u"\\ZEBJ%s.HLP";
  WCHAR path[512];
  lstrcpynW(path, pattern.c_str(), 512);
  EXPECT_EQ(ResolveLanguageFileName(path, 512), 1);
  EXPECT_EQ(std::u16string(path), folder_ + u"\\ZEBJJPN.HLP");
  std::filesystem::remove(driver_ + "/ZEBJJPN.HLP");
  std::ofstream(driver_ + "/ZEBJLOC.HLP") << "help";
  lstrcpynW(path, pattern.c_str(), 512);
  EXPECT_EQ(ResolveLanguageFileName(path, 512), 1);
  EXPECT_EQ(std::u16string(path), folder_ + u"\\ZEBJLOC.HLP");
  std::filesystem::remove(driver_ + "/ZEBJLOC.HLP");
  lstrcpynW(path, pattern.c_str(), 512);
  EXPECT_EQ(ResolveLanguageFileName(path, 512), 0);
  EXPECT_EQ(std::u16string(path), pattern);  // left as it was
}

// The plug-in's own module in its languages: strings and dialogs chosen by
// the user's language from English, German and Japanese, English for any
// other; every dialog the same controls in every language, only their
// texts translated.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/module/resource.h"
#include "platform/strings/locale.h"
#include "platform/strings/wide.h"
#include "platform/ui/dialog.h"
#include "platform/ui/dialog_template.h"
#include "psplugin/ui/ui_resources.h"

#include "psplugin/ui/tests/module_fixture.h"

namespace {

// The dialogs compared across languages; a new dialog is checked only once its id is added here.
constexpr WORD kDialogs[] = {301, 202, 113, 204, 117, 109, 203, 112, 114, 115, 111, 200, 118, 119};

class UiLanguages : public PsUiModuleTest {
 protected:
  // Finds one dialog in the given language and parses it into out. The language is passed
  // explicitly, so the user's locale plays no part. False means that the resource was not found,
  // could not be locked or did not parse.
  bool Template(WORD id, LANGID language, ze::ui::DialogTemplate& out) {
    HRSRC found = FindResourceExW(module_, RT_DIALOG, MAKEINTRESOURCEW(id), language);
    if (!found) return false;
    const void* bytes = LockResource(LoadResource(module_, found));
    return bytes && ze::ui::ParseDialogTemplate(bytes, SizeofResource(module_, found), out);
  }
};

TEST_F(UiLanguages, StringsAndDialogsInTheUsersLanguage) {
  // 2057 and 1033 are British and American English, 1031 is German and 1041 Japanese. Each row
  // sets its locale before anything is loaded, since that is what the choice of language depends
  // on.
  struct Row {
    LCID locale;
    const char16_t* none;      // string 8050
    const char16_t* title;     // the Watermarks dialog
    const char16_t* cancel;    // its Cancel button
  } rows[] = {
      {2057, u"None", u"Watermarks", u"Cancel"},
      {1033, u"None", u"Watermarks", u"Cancel"},
      {1031, u"Kein", u"Wasserzeichen", u"Abbrechen"},
      {1041, u"なし", u"透かし一覧", u"キャンセル"},
      {1036, u"None", u"Watermarks", u"Cancel"},  // no French: the module's default
  };
  for (const Row& row : rows) {
    ASSERT_TRUE(ze::locale::SetUserDefaultLocale(row.locale));
    // The size passed with this buffer counts characters, not bytes.
    WCHAR text[64] = {};
    EXPECT_GT(LoadStringByLanguage(module_, 8050, text, 64), 0) << row.locale;
    EXPECT_EQ(std::u16string(text), row.none) << row.locale;
    // The INI's section name and the printer's font name are one word in
    // every language.
    EXPECT_GT(LoadStringByLanguage(module_, 8051, text, 64), 0);
    EXPECT_EQ(std::u16string(text), u"Watermark") << row.locale;
    EXPECT_GT(LoadStringByLanguage(module_, 8052, text, 64), 0);
    EXPECT_EQ(std::u16string(text), u"HeiseiMin-W3-90ms-RKSJ-H") << row.locale;
    std::u16string shown, cancel;
    // Queued before the dialog opens, because the call that opens it returns only when it has
    // ended. EndDialog in here is what lets it return, so the texts have to be copied out first.
    ze::ui::QueueDialogAnswer([&](const ze::ui::ModalDialog& d) {
      shown = d.title;
      WCHAR button[64] = {};
      GetWindowTextW(GetDlgItem(d.window, IDCANCEL), button, 64);
      cancel = button;
      EndDialog(d.window, 0);
    });
    // Handles no message, so the texts seen are those of the template and nothing but the queued
    // answer closes the dialog.
    auto proc = [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; };
    DialogBoxByLanguage(112, nullptr, proc, 0);
    EXPECT_EQ(shown, row.title) << row.locale;
    EXPECT_EQ(cancel, row.cancel) << row.locale;
  }
}

TEST_F(UiLanguages, EveryDialogHasItsControlsInEveryLanguageWithTheirTextsTranslated) {
  // Texts that are the same in German: names, numbers, the loan words.
  const std::set<std::u16string> sameInGerman = {u"OK",       u"Overlays",    u"Overlay",     u"&Position",
                                                 u"&Text",    u"&X",          u"&Y",          u"Information",
                                                 u"Details...", u"Graphic Pro", u"Normal",      u"Normal (600x600)",
                                                 u"(Max. %d)", u"( %d-%d %% )"};
  for (WORD id : kDialogs) {
    ze::ui::DialogTemplate english;
    ASSERT_TRUE(Template(id, 2057, english)) << id;
    for (LANGID language : {LANGID(1031), LANGID(1041)}) {
      ze::ui::DialogTemplate other;
      ASSERT_TRUE(Template(id, language, other)) << id << " " << language;
      if (!(language == 1031 && sameInGerman.count(english.title))) {
        EXPECT_NE(other.title, english.title) << id << " " << language;
      }
      // Stops the test on a difference, as the loop below uses one index for both lists.
      ASSERT_EQ(other.items.size(), english.items.size()) << id << " " << language;
      for (size_t i = 0; i < english.items.size(); ++i) {
        // Controls are paired by position, so a translation has to keep their order as well as
        // their ids.
        const ze::ui::DialogItem &e = english.items[i], &o = other.items[i];
        EXPECT_EQ(o.id, e.id);
        EXPECT_EQ(o.style, e.style);
        EXPECT_EQ(o.x, e.x);
        EXPECT_EQ(o.cx, e.cx);
        const std::u16string& text = e.title.text;
        // Some texts have nothing to translate: empty ones, those made only of digits and the
        // signs + - %, such as "100%", and window class names. The rfind call with position 0 is a
        // test for "starts with".
        const bool name = text.empty() || text.find_first_not_of(u"0123456789+-%") == std::u16string::npos ||
                          text == u"SysListView32" || text.rfind(u"msctls_", 0) == 0;
        // Japanese has a single exemption, "OK"; a text that may stay the same in German must
        // still differ there.
        if (name || (language == 1031 && sameInGerman.count(text)) || (language == 1041 && text == u"OK")) continue;
        EXPECT_NE(o.title.text, text) << "dialog " << id << " control " << e.id << " in " << language << ": "
                                      << ze::Utf16ToUtf8(text);
      }
    }
  }
}

}  // namespace

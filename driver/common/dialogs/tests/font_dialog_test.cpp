// The font substitution store and dialog: a fresh machine gets the model's
// defaults, a stored -1 keeps a face unsubstituted, "no substitution"
// removes a user's entry or overrides a default, same-named fonts, the
// hidden table of a model without substitution, and Cancel reloading.

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "driver/common/dialogs/font_substitution.h"
#include "driver/common/dialogs/tests/dialog_fixture.h"
#include "driver/core/model_layout.h"
#include "driver/core/tests/oracle.h"
#include "platform/gdi/font_enum.h"
#include "platform/gdi/gdi.h"
#include "platform/memory/memory.h"
#include "platform/strings/wide.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/message_box.h"

namespace {

using Entries = std::vector<std::pair<std::u16string, LONG>>;
constexpr char16_t kSection[] = u"M,TrueType Substitutions";
// The first three numbers are DEVMODE offsets the tests set: 98 is 4 to substitute and 2 to
// download, 812 is 1 with the table on, and 814 is 3 for graphics output.
const FontDialogTable kTable = {98, 812, 814, 6160, nullptr, 256};

std::vector<BYTE> Template() {
  ze::ui::DialogTemplate t;
  auto item = [](DWORD id, WORD atom, DWORD style = 0) { return ze::testing::TestItem(id, atom, style); };
  // The tests use these ids directly: 1611 substitutes, 1612 downloads, 1613 switches the table,
  // 1622 lists the TrueType faces, 1624 the printer fonts, and 2740 substitutes same-named fonts.
  t.items = {item(1611, ZE_CLASS_BUTTON, BS_RADIOBUTTON), item(1612, ZE_CLASS_BUTTON, BS_RADIOBUTTON),
             item(1613, ZE_CLASS_BUTTON, BS_CHECKBOX),    item(1622, ZE_CLASS_LISTBOX),
             item(1624, ZE_CLASS_LISTBOX),                item(1620, ZE_CLASS_STATIC),
             item(2740, ZE_CLASS_BUTTON),                 item(IDOK, ZE_CLASS_BUTTON),
             item(IDCANCEL, ZE_CLASS_BUTTON)};
  return ze::ui::BuildDialogTemplate(t);
}

// Owns what a dialog request points to: the DEVMODE bytes, the printer font rows, the entry list
// and the ini path. A test calls Fonts first, then Load, and then runs a dialog over Request.
class FontDialogTest : public ze::testing::CoreTest {
 protected:
  // One registration serves the whole suite, and SetUp stops a test when the font file was
  // missing.
  static void SetUpTestSuite() { s_font = ze::testing::RegisterDejaVuSans(); }
  static void TearDownTestSuite() {
    if (s_font) RemoveFontMemResourceEx(s_font);
    s_font = nullptr;
  }
  void SetUp() override {
    CoreTest::SetUp();
    ASSERT_NE(s_font, nullptr);
    ini_ = ze::Utf8ToUtf16(MachineIni());
    dm_.assign(4424, 0);
    dm_[98] = 4;  // substitute
    dm_[812] = 1;
    // The list must be set up with the entry size before Load adds to it, and cleared in TearDown
    // because its entries are separate global memory blocks.
    HandleListInit(&list_, sizeof(FontSubstEntry));
  }
  void TearDown() override {
    HandleListClear(&list_);
    CoreTest::TearDown();
  }
  // Four printer fonts: two substitute with model defaults, one without a
  // default, one with a default that may not substitute.
  void Fonts(const char16_t* helveticaDefault) {
    // The row number is the index stored for a face: 0 Courier, 1 Helvetica, 2 DejaVu Sans, 3
    // Times. Courier alone of the substituting fonts lacks the proportional flag, which the
    // warning test relies on.
    Row(0, u"Courier", kPrinterFontSubstitutes, u"Courier New");
    Row(1, u"Helvetica", kPrinterFontSubstitutes | kPrinterFontProportional, helveticaDefault);
    Row(2, u"DejaVu Sans", kPrinterFontSubstitutes | kPrinterFontProportional, nullptr);
    Row(3, u"Times", 0, u"Times New Roman");
    directory_ = {4, rows_.data()};
  }
  // Writes one device font row byte by byte: the name pointer at 0, the attributes at 20 and the
  // pointer to the default face at 24. Pointers take 8 bytes whatever the build.
  void Row(int i, const char16_t* name, DWORD attributes, const char16_t* defaultFace) {
    // The name is copied first, because assigning the string may move its characters and the row
    // keeps their address.
    names_[i] = name;
    BYTE* row = rows_.data() + i * kDeviceFontRowBytes;
    const uint64_t namePointer = reinterpret_cast<uintptr_t>(names_[i].c_str());
    std::memcpy(row, &namePointer, 8);
    std::memcpy(row + 20, &attributes, 4);
    // A zero pointer means no default. It is written in any case, so calling Fonts again leaves no
    // old default behind.
    uint64_t model = 0;
    if (defaultFace) {
      models_[i].faceName.set(defaultFace);
      model = reinterpret_cast<uintptr_t>(&models_[i]);
    }
    std::memcpy(row + 24, &model, 8);
  }
  void WriteIni(const std::string& text) { std::ofstream(MachineIni(), std::ios::trunc) << text; }
  bool Load() { return LoadFontSubstitutionList(&list_, &directory_, kSection, ini_.c_str()); }
  // Copies the list into plain pairs of face and index, in list order, so that tests can compare
  // it as a whole.
  Entries List() {
    Entries out;
    for (HGLOBAL h = list_.first; h;) {
      auto* e = static_cast<FontSubstEntry*>(GlobalLock(h));
      out.emplace_back(e->face, e->index);
      // Read while the block is still locked, since the entry must not be touched after the
      // unlock.
      HGLOBAL next = e->links.next;
      GlobalUnlock(h);
      h = next;
    }
    return out;
  }
  FontDialogRequest Request() {
    FontDialogRequest r;
    r.table = &kTable;
    r.devmode = dm_.data();
    r.fonts = &directory_;
    r.list = &list_;
    r.context = this;
    // The callbacks capture nothing and find the fixture again through the context pointer.
    r.load = [](void* c) { return static_cast<FontDialogTest*>(c)->Load(); };
    r.save = [](void* c) {
      auto* t = static_cast<FontDialogTest*>(c);
      SaveFontSubstitutionList(&t->list_, kSection, t->ini_.c_str());
    };
    return r;
  }
  INT_PTR Run(FontDialogRequest& r, std::function<void(HWND)> user) {
    // Queued first, because Box does not return until the dialog has ended.
    ze::ui::QueueDialogAnswer([user](const ze::ui::ModalDialog& d) { user(d.window); });
    return Box(r, nullptr);
  }
  // The dialog over `r`, owned by `parent`.
  static INT_PTR Box(FontDialogRequest& r, HWND parent) {
    // Built on the first use and shared, as the template does not depend on the request.
    static const std::vector<BYTE> t = Template();
    return DialogBoxIndirectParamW(nullptr, t.data(), parent, FontSubstitutionDlgProc, reinterpret_cast<LPARAM>(&r));
  }
  // DejaVu Sans once more, installed under a family name whose first letter
  // is `first`: every UTF-16 "DejaVu Sans" of its name table changed.
  static HANDLE AddRenamedFace(char first) {
    // Works on a copy, since the shared bytes are also what the suite's own font is registered
    // from.
    std::vector<char> bytes = ze::testing::DejaVuSansBytes();
    // The length is given because the text starts with a zero byte, where a plain C string would
    // end. 11 characters in big-endian UTF-16 make 22 bytes.
    const std::string wanted("\0D\0e\0j\0a\0V\0u\0 \0S\0a\0n\0s", 22);
    int renamed = 0;
    // Moves on by the length of the name after a hit. One letter is exchanged for another, so no
    // offset or size in the font changes.
    for (size_t at = 0; (at = std::string_view(bytes.data(), bytes.size()).find(wanted, at)) != std::string::npos;
         at += wanted.size(), ++renamed)
      bytes[at + 1] = first;
    // With no name changed this would install a second DejaVu Sans, so null is returned and the
    // calling test stops.
    if (!renamed) return nullptr;
    DWORD count = 0;
    return AddFontMemResourceEx(bytes.data(), static_cast<DWORD>(bytes.size()), nullptr, &count);
  }
  static int Row(HWND d, int list, const std::u16string& text) {
    // The start value -1 searches from the top. The result is LB_ERR when the text is not listed.
    return static_cast<int>(SendDlgItemMessageW(d, list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                reinterpret_cast<LPARAM>(text.c_str())));
  }
  std::string Stored(const std::string& key) {
    return ze::testing::ValueOf(ze::testing::ReadIni(MachineIni(), "'M,TrueType Substitutions'"),
                                "M,TrueType Substitutions", key);
  }

  static HANDLE s_font;
  std::u16string ini_;
  std::vector<BYTE> dm_;
  std::vector<BYTE> rows_ = std::vector<BYTE>(4 * kDeviceFontRowBytes, 0);
  std::u16string names_[4];
  FontSubstRow models_[4] = {};
  UiFontDirectory directory_{};
  HandleList list_{};
};
HANDLE FontDialogTest::s_font = nullptr;

}  // namespace

TEST_F(FontDialogTest, AFreshMachineGetsTheModelDefaultsAndOkStoresThem) {
  Fonts(u"Arial");
  ASSERT_TRUE(Load());
  // DejaVu Sans has no default and Times may not substitute, so two of the four fonts give an
  // entry.
  EXPECT_EQ(List(), (Entries{{u"Courier New", 0}, {u"Arial", 1}}));
  FontDialogRequest r = Request();
  // Nothing is changed in the dialog, so OK alone must write the defaults to the file.
  EXPECT_EQ(Run(r, [](HWND d) { ze::ui::PressButton(d, IDOK); }), IDOK);
  EXPECT_EQ(Stored("courier new"), "0");
  EXPECT_EQ(Stored("arial"), "1");
  EXPECT_EQ(Stored("times new roman"), "<missing>");  // its font may not substitute
}

TEST_F(FontDialogTest, AStoredMinusOneKeepsADefaultFaceUnsubstituted) {
  Fonts(u"Arial");
  WriteIni("[M,TrueType Substitutions]\nArial=-1\n");
  ASSERT_TRUE(Load());
  // The stored entry comes first and takes the place of the default, so Arial is not added a
  // second time with index 1.
  EXPECT_EQ(List(), (Entries{{u"Arial", -1}, {u"Courier New", 0}}));
}

TEST_F(FontDialogTest, NoSubstitutionRemovesAUserEntryAndOverridesADefault) {
  // A user's entry: choosing the first row removes it.
  Fonts(u"Arial");
  // Index 0 is Courier. No model default names DejaVu Sans, so this entry is the user's alone.
  WriteIni("[M,TrueType Substitutions]\nDejaVu Sans=0\n");
  ASSERT_TRUE(Load());
  FontDialogRequest r = Request();
  ze::ui::TakeMessageBoxes();
  EXPECT_EQ(Run(r, [&](HWND d) {
              const int face = Row(d, 1622, u"DejaVu Sans");
              ASSERT_GE(face, 0);
              ze::ui::ChooseListItem(d, 1622, face);
              // The printer list begins with "no substitution", so a font's row is its index plus
              // 1.
              EXPECT_EQ(SendDlgItemMessageW(d, 1624, LB_GETCURSEL, 0, 0), 1);  // Courier
              ze::ui::ChooseListItem(d, 1624, 0);
              ze::ui::PressButton(d, IDOK);
            }),
            IDOK);
  EXPECT_EQ(Stored("dejavu sans"), "<missing>");
  EXPECT_EQ(Stored("courier new"), "0");

  // A face the model substitutes: -1 is stored instead.
  HandleListClear(&list_);
  Fonts(u"DejaVu Sans");
  // Empties the file. The entries stored by the first OK would otherwise be read in place of the
  // new defaults.
  WriteIni("");
  ASSERT_TRUE(Load());
  EXPECT_EQ(Run(r, [&](HWND d) {
              ze::ui::ChooseListItem(d, 1622, Row(d, 1622, u"DejaVu Sans"));
              // Helvetica has index 1 and now names DejaVu Sans as its default, hence row 2.
              EXPECT_EQ(SendDlgItemMessageW(d, 1624, LB_GETCURSEL, 0, 0), 2);  // Helvetica
              ze::ui::ChooseListItem(d, 1624, 0);
              ze::ui::PressButton(d, IDOK);
            }),
            IDOK);
  // Removing the entry would not be enough here, because the next load would add the default
  // again. The -1 keeps the face unsubstituted.
  EXPECT_EQ(Stored("dejavu sans"), "-1");
  // Choosing a proportional font for a proportional face warns of nothing.
  EXPECT_TRUE(ze::ui::TakeMessageBoxes().empty());
}

TEST_F(FontDialogTest, CancelPutsBackTheWordsAndReloadsTheList) {
  Fonts(u"Arial");
  ASSERT_TRUE(Load());
  FontDialogRequest r = Request();
  EXPECT_EQ(Run(r, [&](HWND d) {
              ze::ui::ChooseListItem(d, 1622, Row(d, 1622, u"DejaVu Sans"));
              // Empties the record, so that the counts below belong to the two choices that
              // follow.
              ze::ui::TakeMessageBoxes();
              // A fixed-pitch printer font for a proportional face warns;
              // a proportional one does not.
              ze::ui::ChooseListItem(d, 1624, Row(d, 1624, u"DejaVu Sans"));
              EXPECT_TRUE(ze::ui::TakeMessageBoxes().empty());
              ze::ui::ChooseListItem(d, 1624, Row(d, 1624, u"Courier"));
              EXPECT_EQ(ze::ui::TakeMessageBoxes().size(), 1u);
              // The two defaults and the face just chosen. The second choice changed its entry and
              // added none.
              EXPECT_EQ(List().size(), 3u);
              ze::ui::PressButton(d, 1612);  // download
              ze::ui::PressButton(d, 1613);  // table off
              EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, 1624)));
              // The DEVMODE is written as soon as the button is pressed, so Cancel has to put the
              // old value back.
              EXPECT_EQ(dm_[98], 2);
              ze::ui::PressButton(d, IDCANCEL);
            }),
            IDCANCEL);
  EXPECT_EQ(dm_[98], 4);
  EXPECT_EQ(dm_[812], 1);
  // The file holds nothing, so the reload gives the two defaults again and the face chosen in the
  // dialog is gone.
  EXPECT_EQ(List(), (Entries{{u"Courier New", 0}, {u"Arial", 1}}));
}

// A second dialog over another sheet's DEVMODE and list, opened over the
// first and closed again, leaves the first its own: a printer font chosen
// after it substitutes the face chosen in the first, and the first one's
// Cancel puts back its own two words, not the other's.
TEST_F(FontDialogTest, ADialogKeepsItsFaceAndCancelValuesWhileAnotherComesAndGoes) {
  // The first dialog needs a face no other dialog chooses, so the DejaVu font is installed again
  // as "XejaVu Sans".
  HANDLE renamed = AddRenamedFace('X');
  ASSERT_NE(renamed, nullptr);
  Fonts(u"Arial");
  // Both ways of closing the second dialog are tried, since OK and Cancel end it differently.
  for (const int secondEnd : {IDOK, IDCANCEL}) {
    SCOPED_TRACE(secondEnd);
    HandleListClear(&list_);
    ASSERT_TRUE(Load());
    dm_[98] = 4, dm_[812] = 1;
    // Copied before the first dialog runs, then given other values, so that a mix-up of the two
    // sheets shows in the words.
    std::vector<BYTE> otherDm = dm_;
    otherDm[98] = 2, otherDm[812] = 0;  // download, no table
    HandleList otherList{};
    HandleListInit(&otherList, sizeof(FontSubstEntry));
    FontDialogRequest first = Request(), other = Request();
    other.devmode = otherDm.data();
    other.list = &otherList;
    // Without these the second dialog can neither reload the fixture's list nor write to the ini
    // file both requests share.
    other.load = nullptr;
    other.save = nullptr;
    ze::ui::TakeMessageBoxes();
    EXPECT_EQ(Run(first, [&](HWND d) {
                ze::ui::ChooseListItem(d, 1622, Row(d, 1622, u"XejaVu Sans"));
                // Changes the first sheet's word from 4 to 2, so its Cancel has something to put
                // back.
                ze::ui::PressButton(d, 1612);  // download
                // Queued from inside the first dialog's answer, so it is given to the box opened
                // next, whose parent is the first dialog.
                ze::ui::QueueDialogAnswer([&](const ze::ui::ModalDialog& e) {
                  ze::ui::ChooseListItem(e.window, 1622, Row(e.window, 1622, u"DejaVu Sans"));
                  ze::ui::PressButton(e.window, 1611);  // substitute
                  ze::ui::PressButton(e.window, secondEnd);
                });
                EXPECT_EQ(Box(other, d), secondEnd);
                ze::ui::ChooseListItem(d, 1624, Row(d, 1624, u"Helvetica"));
                // Helvetica, index 1, goes to the face chosen in this dialog. A choice shared
                // between the two would have given DejaVu Sans here.
                EXPECT_EQ(List(), (Entries{{u"Courier New", 0}, {u"Arial", 1}, {u"XejaVu Sans", 1}}));
                ze::ui::PressButton(d, IDCANCEL);
              }),
              IDCANCEL);
    // The second dialog's old values were 2 and 0, so putting back those by mistake would fail
    // here.
    EXPECT_EQ(dm_[98], 4);
    EXPECT_EQ(dm_[812], 1);
    // OK keeps the 4 from the substitute button, and Cancel returns to the 2 it was opened with.
    EXPECT_EQ(otherDm[98], secondEnd == IDOK ? 4 : 2);
    EXPECT_EQ(otherDm[812], 0);
    HandleListClear(&otherList);
  }
  // The font is registered for the whole process and would otherwise show up in the face lists of
  // later tests.
  RemoveFontMemResourceEx(renamed);
}

TEST_F(FontDialogTest, SameNamedFontsSubstituteTheirFacesOnce) {
  Fonts(u"Arial");
  ASSERT_TRUE(Load());
  FontDialogRequest r = Request();
  ze::ui::TakeMessageBoxes();
  Run(r, [&](HWND d) {
    ze::ui::PressButton(d, 2740);
    // After the first press the face is in the list, so the second finds nothing to add and shows
    // no box.
    ze::ui::PressButton(d, 2740);  // already listed: nothing more
    ze::ui::PressButton(d, IDCANCEL);
  });
  const auto boxes = ze::ui::TakeMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, u"DejaVu Sans");
  EXPECT_EQ(boxes[0].caption, u"Font Substitutions");
  // Index 2 is the printer font of the same name. It is in the file although the dialog was
  // cancelled.
  EXPECT_EQ(Stored("dejavu sans"), "2");  // the button stores at once
}

TEST_F(FontDialogTest, TheTableHidesWithoutSubstitutionAndGreysForGraphicsOutput) {
  Fonts(u"Arial");
  ASSERT_TRUE(Load());
  FontDialogRequest r = Request();
  // Hides the face list and the table switch, but leaves the choice between substituting and
  // downloading usable.
  r.substitution = false;
  Run(r, [&](HWND d) {
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, 1622)));
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, 1613)));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, 1611)));
    ze::ui::PressButton(d, IDCANCEL);
  });
  r.substitution = true;
  // Here the controls stay visible but cannot be used, unlike with substitution off, where the
  // table is hidden.
  dm_[814] = 3;
  Run(r, [&](HWND d) {
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(d, 1622)));
    for (int id : {1611, 1612, 1613, 1622, 1624}) EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, id))) << id;
    ze::ui::PressButton(d, IDCANCEL);
  });
}

TEST_F(FontDialogTest, At93KeysTheRestIsNotRead) {
  Fonts(u"Arial");
  std::string text = "[M,TrueType Substitutions]\n";
  // Writes Face0 to Face93, one key more than is read, so Face93 and the long name behind it must
  // not appear.
  for (int k = 0; k < 94; ++k) text += "Face" + std::to_string(k) + "=-1\n";
  text += "AFaceNameLongerThanThirtyOneCharacters=2\n";
  WriteIni(text);
  ASSERT_TRUE(Load());
  const Entries e = List();
  ASSERT_EQ(e.size(), 93u + 2u);  // 93 keys, then the two defaults
  // Entries 0 to 92 are the stored keys, and the model defaults follow from 93 on.
  EXPECT_EQ(e[92].first, u"Face92");
  EXPECT_EQ(e[93].first, u"Courier New");

  // The long name is loaded alone, since behind the 94 keys it was not read at all.
  HandleListClear(&list_);
  WriteIni("[M,TrueType Substitutions]\nAFaceNameLongerThanThirtyOneCharacters=2\n");
  ASSERT_TRUE(Load());
  // A face is cut to 31 characters, which with the closing zero fill the 32 of LF_FACESIZE.
  EXPECT_EQ(List()[0].first, u"AFaceNameLongerThanThirtyOneCha");
}

TEST_F(FontDialogTest, VerticalFacesAreNotOffered) {
  // The same font once more under a vertical ("@") family name.
  HANDLE vertical = AddRenamedFace('@');
  ASSERT_NE(vertical, nullptr);
  int found = 0;
  // Makes sure the "@" face can be found at all. If it were not installed, its absence from the
  // dialog would prove nothing.
  EnumFontFamiliesW(nullptr, u"@ejaVu Sans",
                    [](const LOGFONTW*, const TEXTMETRICW*, DWORD, LONG_PTR n) {
                      ++*reinterpret_cast<int*>(n);
                      return 1;
                    },
                    reinterpret_cast<LONG_PTR>(&found));
  ASSERT_EQ(found, 1) << "the renamed face is installed";
  Fonts(u"Arial");
  ASSERT_TRUE(Load());
  FontDialogRequest r = Request();
  Run(r, [](HWND d) {
    // The plain face must be listed, so that a list left empty cannot pass the next check.
    EXPECT_GE(Row(d, 1622, u"DejaVu Sans"), 0);
    EXPECT_EQ(Row(d, 1622, u"@ejaVu Sans"), LB_ERR);
    ze::ui::PressButton(d, IDCANCEL);
  });
  RemoveFontMemResourceEx(vertical);
}

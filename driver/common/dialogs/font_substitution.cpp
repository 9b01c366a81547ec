/*
 * Runs the dialog that pairs TrueType faces with printer fonts and chooses between substituting
 * and downloading them. The working state is a HandleList of faces with font table indexes, where
 * -1 says no substitution, plus two words inside the caller's devmode. LoadFontSubstitutionList
 * fills the list from an ini section and the model's defaults, the dialog's handlers edit it, and
 * SaveFontSubstitutionList writes it back. InitFontSubstitutionControls redraws the controls from
 * that state, so code that replaces the state refills them afterwards. Saving, loading and
 * applying go through the request's optional callbacks.
 */
#include "driver/common/dialogs/font_substitution.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "driver/common/dialogs/dialog_basics.h"
#include "driver/core/cap_ini.h"
#include "driver/core/language.h"
#include "driver/core/model_layout.h"
#include "platform/base/little_endian.h"
#include "platform/files/profile.h"
#include "platform/gdi/font_enum.h"
#include "platform/memory/memory.h"
#include "platform/strings/wide.h"
#include "platform/ui/controls.h"
#include "platform/ui/help.h"
#include "platform/ui/message_box.h"
#include "platform/ui/property_sheet.h"

namespace {

constexpr DWORD kKeyChars = 8191;
constexpr DWORD kValueChars = 255;
constexpr int kFaceChars = 31;

enum : int {
  kTrueTypeLabel = 1610, kSubstitute = 1611, kDownload = 1612, kUseTable = 1613, kPicture = 1614, kTableLabel = 1620,
  kFaceLabel = 1621, kFaces = 1622, kFontLabel = 1623, kPrinterFonts = 1624, kDownloadToo = 2739, kSameNames = 2740,
  kSettingCombo = 141, kSaveSetting = 142, kDeleteSetting = 143, kFontDefaults = 20, kAllDefaults = 21, kHelp = 50,
  kSummary = 31,
};
constexpr UINT kSetOption = 1027, kSetBitmap = 1025;
constexpr SHORT kSubstituteFonts = 4, kDownloadFonts = 2;  // DMTT_SUBDEV, DMTT_DOWNLOAD
constexpr size_t kCodePage = 14, kAttributes = 20, kModelRow = 24;

// A font table row.
struct PrinterFont {
  std::u16string name;
  DWORD attributes;
  WORD codePage;
  std::u16string defaultFace;
};

// The row is raw bytes, so fields are copied out rather than reached through a cast, and addresses
// are read as 64-bit values whatever the pointer size. A zero name or model address leaves that
// string empty. j must be below the count, which is not checked here.
PrinterFont FontAt(const UiFontDirectory& fonts, DWORD j) {
  const BYTE* row = fonts.rows + j * kDeviceFontRowBytes;
  PrinterFont f;
  uint64_t p = 0;
  std::memcpy(&p, row, sizeof p);
  if (p) f.name = reinterpret_cast<LPCWSTR>(static_cast<uintptr_t>(p));
  f.attributes = ze::LoadLe<DWORD>(row + kAttributes);
  f.codePage = ze::LoadLe<WORD>(row + kCodePage);
  std::memcpy(&p, row + kModelRow, sizeof p);
  if (const auto* model = reinterpret_cast<const FontSubstRow*>(static_cast<uintptr_t>(p))) {
    WCHAR full[64] = {};
    model->faceName.copy(full, 64);
    // Cut to 31 characters like the faces in the list, so that the two can compare equal.
    f.defaultFace.assign(full, std::min<size_t>(std::char_traits<char16_t>::length(full), kFaceChars));
  }
  return f;
}

bool Substitutes(const PrinterFont& f) { return (f.attributes & kPrinterFontSubstitutes) != 0; }

// Cuts to 31 characters and a terminator: a 40-character face is stored as its first 31. FindEntry
// compares exactly, so a face has to be cut the same way before it is looked up.
void CopyFace(WCHAR (&out)[32], LPCWSTR face) {
  size_t i = 0;
  for (; face[i] && i < kFaceChars; ++i) out[i] = face[i];
  out[i] = 0;
}

bool AddEntry(HandleList* list, LPCWSTR face, LONG index) {
  HGLOBAL item = HandleListAddItem(list);
  auto* e = item ? static_cast<FontSubstEntry*>(GlobalLock(item)) : nullptr;
  if (!e) return false;
  CopyFace(e->face, face);
  e->index = index;
  GlobalUnlock(item);
  return true;
}

// The item of a face (exact comparison), its handle; null when none.
HGLOBAL FindEntry(HandleList* list, LPCWSTR face, LONG* index = nullptr) {
  // A null list counts as empty. *index is written on a match alone, so callers preset it to -1
  // and read that as no substitution.
  for (HGLOBAL h = list ? list->first : nullptr; h;) {
    auto* e = static_cast<FontSubstEntry*>(GlobalLock(h));
    if (!e) return nullptr;
    // Read while the item is locked, since e must not be used after the unlock.
    const HGLOBAL next = e->links.next;
    const bool found = std::u16string_view(e->face) == std::u16string_view(face);
    if (found && index) *index = e->index;
    GlobalUnlock(h);
    if (found) return h;
    h = next;
  }
  return nullptr;
}
void SetEntryIndex(HGLOBAL h, LONG index) {
  if (auto* e = static_cast<FontSubstEntry*>(GlobalLock(h))) {
    e->index = index;
    GlobalUnlock(h);
  }
}

std::vector<FontSubstEntry> Entries(HandleList* list) {
  std::vector<FontSubstEntry> out;
  for (HGLOBAL h = list ? list->first : nullptr; h;) {
    auto* e = static_cast<FontSubstEntry*>(GlobalLock(h));
    if (!e) break;
    out.push_back(*e);
    const HGLOBAL next = e->links.next;
    GlobalUnlock(h);
    h = next;
  }
  return out;
}

SHORT Word(const BYTE* dm, size_t at) { return static_cast<SHORT>(ze::LoadLe<WORD>(dm + at)); }
void SetWord(BYTE* dm, size_t at, SHORT v) { ze::StoreLe<WORD>(dm + at, static_cast<WORD>(v)); }

// What one dialog keeps on its window (DWLP_USER) from WM_INITDIALOG to
// WM_DESTROY: its request and the two words its Cancel puts back. The face
// it works on is list 1622's selection, so it too is the dialog's own.
struct FontRun {
  FontDialogRequest* r = nullptr;
  SHORT ttOption = 0, useTable = 0;
};
FontRun* RunOf(HWND d) { return reinterpret_cast<FontRun*>(GetWindowLongPtrW(d, DWLP_USER)); }

void Enable(HWND d, std::initializer_list<int> ids, bool on) {
  for (int id : ids)
    if (HWND w = GetDlgItem(d, id)) EnableWindow(w, on ? TRUE : FALSE);
}
void EnableFontSubstTable(HWND d, bool on) { Enable(d, {kFaces, kPrinterFonts, kFaceLabel, kFontLabel}, on); }
void EnableTrueTypeOptions(HWND d, bool on) {
  Enable(d, {kSubstitute, kDownload, kUseTable}, on);
  EnableFontSubstTable(d, on);
}

int CALLBACK AddTrueTypeFaceToListBox(const LOGFONTW* font, const TEXTMETRICW*, DWORD type, LPARAM list) {
  // Faces starting with @ are the vertical-writing variants of East Asian fonts and are left out.
  if ((type & TRUETYPE_FONTTYPE) && font->lfFaceName[0] != u'@')
    SendMessageW(reinterpret_cast<HWND>(list), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(font->lfFaceName));
  return 1;
}
// A 0 from the callback ends the enumeration, and the last value returned becomes the result: 0 at
// the first fixed-pitch font, VARIABLE_PITCH (2) if none is met.
int CALLBACK FontPitchProc(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM) {
  return font->lfPitchAndFamily & VARIABLE_PITCH;
}
// 128 is SHIFTJIS_CHARSET; a font with a lower charset stops the enumeration with 0.
int CALLBACK FontCharsetProc(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM) {
  return font->lfCharSet >= 128 ? 1 : 0;
}
// 0 stops the search, so the caller reads 0 as found. The full name must match too, which passes
// over a bold style whose full name adds "Bold" to the face.
int CALLBACK FindTrueTypeFaceProc(const LOGFONTW* font, const TEXTMETRICW*, DWORD type, LPARAM wanted) {
  const auto* name = reinterpret_cast<LPCWSTR>(wanted);
  const auto* full = reinterpret_cast<const ENUMLOGFONTW*>(font)->elfFullName;
  if (type == TRUETYPE_FONTTYPE && !lstrcmpiW(font->lfFaceName, name) && std::u16string_view(full) == name) return 0;
  return 1;
}

int EnumFontFamiliesByMode(HWND d, LPCWSTR face, int mode) {
  HDC dc = GetDC(d);
  const int r = EnumFontFamiliesW(dc, face, mode == 1 ? FontPitchProc : FontCharsetProc, 0);
  ReleaseDC(d, dc);
  return r;
}

// Of the first substituting printer font of that name: mode 1 its
// proportional bit, else whether it is a double-byte font.
int GetPrinterFontProperty(const FontDialogRequest* r, LPCWSTR name, int mode) {
  if (!r->fonts) return 0;
  for (DWORD j = 0; j < r->fonts->count; ++j) {
    const PrinterFont f = FontAt(*r->fonts, j);
    if (!Substitutes(f) || f.name != name) continue;
    return mode == 1 ? ((f.attributes & kPrinterFontProportional) ? 1 : 0) : (f.codePage == 932 ? 1 : 0);
  }
  return 0;
}

// The printer fonts list's row of a table index: 1 + the substituting
// fonts before it.
int RowOfFont(const FontDialogRequest* r, LONG index) {
  // Row 0 holds the no-substitution text. With fonts 0 and 2 substituting and font 1 not, index 2
  // gives row 2. This relies on list 1624 keeping the order in which the fonts were added, and on
  // the caller handling -1, which would give row 1.
  int row = 1;
  for (LONG j = 0; j < index && r->fonts && static_cast<DWORD>(j) < r->fonts->count; ++j)
    row += Substitutes(FontAt(*r->fonts, static_cast<DWORD>(j))) ? 1 : 0;
  return row;
}
LONG FontNamed(const FontDialogRequest* r, const std::u16string& name) {
  if (!r->fonts) return -1;
  // The way back from a list text to a table index, needed because the rows leave out fonts that
  // do not substitute. Of two fonts with one name the first wins.
  for (DWORD j = 0; j < r->fonts->count; ++j) {
    const PrinterFont f = FontAt(*r->fonts, j);
    if (Substitutes(f) && f.name == name) return static_cast<LONG>(j);
  }
  return -1;
}

std::u16string ListText(HWND d, int id, LRESULT row) {
  const LRESULT n = SendDlgItemMessageW(d, id, LB_GETTEXTLEN, static_cast<WPARAM>(row), 0);
  if (n < 0) return {};
  // LB_GETTEXTLEN leaves out the terminator that LB_GETTEXT writes, hence the extra character here
  // and the resize below.
  std::u16string text(static_cast<size_t>(n) + 1, u'\0');
  SendDlgItemMessageW(d, id, LB_GETTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(text.data()));
  text.resize(std::char_traits<char16_t>::length(text.c_str()));
  return text;
}

std::u16string NoSubstitution(const FontDialogRequest* r) {
  WCHAR text[64] = {};
  LoadResString(r->strings, 3600, text, 64);
  return text;
}

// The face chosen in list 1622 as the list stores it (empty: none).
void ChosenFace(HWND d, WCHAR (&face)[32]) {
  const LRESULT row = SendDlgItemMessageW(d, kFaces, LB_GETCURSEL, 0, 0);
  const std::u16string text = row >= 0 ? ListText(d, kFaces, row) : std::u16string();
  std::memset(face, 0, sizeof face);
  CopyFace(face, text.c_str());
}

void OnFaceChosen(HWND d, FontDialogRequest* r) {
  WCHAR face[32];
  ChosenFace(d, face);
  LONG index = -1;
  // index stays -1 for a face without an entry and is also -1 for an entry saying none; both
  // select row 0.
  FindEntry(r->list, face, &index);
  SendDlgItemMessageW(d, kPrinterFonts, LB_SETCURSEL, index == -1 ? 0 : RowOfFont(r, index), 0);
}

void Warn(HWND d, FontDialogRequest* r, UINT text) {
  std::vector<WCHAR> message(static_cast<size_t>(r->table->warningChars), 0);
  WCHAR caption[128] = {};
  LoadResString(r->strings, text, message.data(), r->table->warningChars);
  LoadResString(r->strings, 3801, caption, 128);
  MessageBoxW(d, message.data(), caption, MB_OK | MB_ICONWARNING);
}

void OnPrinterFontChosen(HWND d, FontDialogRequest* r) {
  const LRESULT row = SendDlgItemMessageW(d, kPrinterFonts, LB_GETCURSEL, 0, 0);
  if (row < 0) return;
  const std::u16string chosen = ListText(d, kPrinterFonts, row);
  const bool none = chosen == NoSubstitution(r) || row == 0;
  WCHAR face[32];
  ChosenFace(d, face);
  if (!none) {
    // Informative only: the choice stands.
    if (EnumFontFamiliesByMode(d, face, 2) == 1 && GetPrinterFontProperty(r, chosen.c_str(), 2) == 0)
      Warn(d, r, 3700);
    // Both sides as yes or no: the pitch callback answers the VARIABLE_PITCH
    // bit (2), the printer font 0 or 1.
    if ((EnumFontFamiliesByMode(d, face, 1) != 0) != (GetPrinterFontProperty(r, chosen.c_str(), 1) != 0))
      Warn(d, r, 3701);
  }
  const LONG i = none ? -1 : FontNamed(r, chosen);
  HGLOBAL item = FindEntry(r->list, face);
  if (item && !none) {
    SetEntryIndex(item, i);
  } else if (item) {
    // A face the model substitutes by default keeps an entry saying "none".
    bool modelDefault = false;
    // Deleting the entry would not last: LoadFontSubstitutionList adds the model's default for a
    // face the ini section lacks, so a stored -1 is what keeps the default from returning.
    for (DWORD j = 0; r->fonts && j < r->fonts->count; ++j) {
      const PrinterFont f = FontAt(*r->fonts, j);
      modelDefault |= Substitutes(f) && f.defaultFace == face;
    }
    if (modelDefault) SetEntryIndex(item, -1);
    else HandleListDeleteItem(r->list, item);
  } else if (!none && face[0]) {
    AddEntry(r->list, face, i);
  }
}

void ShowTrueTypeChoice(HWND d, FontDialogRequest* r) {
  const SHORT tt = Word(r->devmode, r->table->ttOption);
  SendDlgItemMessageW(d, kPicture, kSetBitmap, reinterpret_cast<WPARAM>(r->dialogs), tt == kSubstituteFonts ? 113 : 114);
}

void Changed(HWND d, FontDialogRequest* r) {
  if (r->mark) r->mark(d, r->context);
  NotifyParentChanged(d);
}

}  // namespace

// The ini section is read first and model defaults fill the gaps. With a key at -1 and font 5
// naming the same face as its default, the face counts as listed and font 5 adds nothing. False
// means a null argument or an entry that could not be added; entries added before that stay in the
// list.
bool LoadFontSubstitutionList(HandleList* list, const UiFontDirectory* fonts, LPCWSTR section, LPCWSTR ini) {
  if (!list || !fonts) return false;
  HandleListInit(list, sizeof(FontSubstEntry));
  std::vector<WCHAR> keys(kKeyChars + 1, 0);
  // A null key asks for the names of the section's keys, laid end to end with a null after each.
  // An empty name ends the block and the loop below; keys past kMaxFontSubstKeys stay unread.
  GetPrivateProfileStringW(section, nullptr, u"", keys.data(), kKeyChars, ini);
  std::vector<std::u16string> read;
  int n = 0;
  for (LPCWSTR key = keys.data(); *key && n < kMaxFontSubstKeys; key += std::char_traits<char16_t>::length(key) + 1, ++n) {
    WCHAR value[kValueChars + 1] = {};
    GetPrivateProfileStringW(section, key, u"", value, kValueChars, ini);
    if (!AddEntry(list, key, ParseIntW(value))) return false;
    // Compared as stored: a longer key is cut to the face's 31 characters.
    read.emplace_back(key, std::min<size_t>(std::char_traits<char16_t>::length(key), kFaceChars));
  }
  for (DWORD j = 0; j < fonts->count; ++j) {
    const PrinterFont f = FontAt(*fonts, j);
    if (!Substitutes(f) || f.defaultFace.empty()) continue;
    bool listed = false;
    for (const auto& k : read) listed |= k == f.defaultFace;
    if (!listed && !AddEntry(list, f.defaultFace.c_str(), static_cast<LONG>(j))) return false;
  }
  return true;
}

void SaveFontSubstitutionList(HandleList* list, LPCWSTR section, LPCWSTR ini) {
  if (!list) return;
  // A null key deletes the whole section, so faces removed from the list do not linger in the ini.
  // An empty list therefore leaves no section, while a null list changes nothing.
  WritePrivateProfileStringW(section, nullptr, nullptr, ini);
  for (const FontSubstEntry& e : Entries(list)) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%ld", static_cast<long>(e.index));
    const std::u16string value = ze::Utf8ToUtf16(digits);
    WritePrivateProfileStringW(section, e.face, value.c_str(), ini);
  }
}

// Redraws the controls from the devmode and the list, and can be called repeatedly since both list
// boxes are emptied first. A nonzero fromSetting skips the settings callback, for the call made
// after a choice in combo 141. The face selection returns to the first row.
BOOL InitFontSubstitutionControls(HWND d, FontDialogRequest* r, int fromSetting) {
  const FontDialogTable& t = *r->table;
  BYTE* dm = r->devmode;
  if (!fromSetting && r->settings) r->settings(d, r->context);
  SendDlgItemMessageW(d, kPicture, kSetOption, 1, 0);
  ShowTrueTypeChoice(d, r);
  const bool substitute = Word(dm, t.ttOption) == kSubstituteFonts;
  CheckDlgButton(d, kSubstitute, substitute ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(d, kDownload, substitute ? BST_UNCHECKED : BST_CHECKED);
  CheckDlgButton(d, kUseTable, Word(dm, t.useTable) ? BST_CHECKED : BST_UNCHECKED);

  SendDlgItemMessageW(d, kFaces, LB_RESETCONTENT, 0, 0);
  HDC dc = GetDC(d);
  EnumFontFamiliesW(dc, nullptr, AddTrueTypeFaceToListBox, reinterpret_cast<LPARAM>(GetDlgItem(d, kFaces)));
  ReleaseDC(d, dc);
  SendDlgItemMessageW(d, kPrinterFonts, LB_RESETCONTENT, 0, 0);
  const std::u16string none = NoSubstitution(r);
  SendDlgItemMessageW(d, kPrinterFonts, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(none.c_str()));
  for (DWORD j = 0; r->fonts && j < r->fonts->count; ++j) {
    const PrinterFont f = FontAt(*r->fonts, j);
    if (Substitutes(f)) SendDlgItemMessageW(d, kPrinterFonts, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f.name.c_str()));
  }
  SendDlgItemMessageW(d, kFaces, LB_SETCURSEL, 0, 0);
  // LB_SETCURSEL sent by the program raises no LBN_SELCHANGE, so the printer font row is matched
  // by a direct call.
  OnFaceChosen(d, r);

  const SHORT mode = Word(dm, t.outputMode);
  if (mode == 1 || mode == 3) {
    EnableTrueTypeOptions(d, false);
  } else {
    // This enables the two lists as well, so the next call has to follow it to disable them again
    // when the table is not in use.
    EnableTrueTypeOptions(d, true);
    EnableFontSubstTable(d, Word(dm, t.useTable) != 0);
  }
  // Kept after the enabling above, which would otherwise switch these controls on again.
  if (!r->substitution)
    for (int id : {int(kUseTable), int(kTableLabel), int(kFaceLabel), int(kFaces), int(kFontLabel), int(kPrinterFonts)})
      if (HWND w = GetDlgItem(d, id)) {
        ShowWindow(w, SW_HIDE);
        EnableWindow(w, FALSE);
      }
  if (r->summaries) r->summaries(d, r->context);
  return TRUE;
}

int AssignSameNamedPrinterFonts(HWND d, FontDialogRequest* r) {
  // Adds an entry for printer fonts whose name is also that of an installed TrueType face, and
  // returns how many were added. When there are none, no message is shown and nothing is saved.
  if (!r->fonts) return 0;
  // The message holds 128 characters; names that do not fit are counted
  // but not listed.
  constexpr size_t kMessageChars = 127;
  std::u16string message;
  int added = 0;
  HDC dc = GetDC(d);
  for (DWORD j = 0; j < r->fonts->count; ++j) {
    const PrinterFont f = FontAt(*r->fonts, j);
    if (!Substitutes(f) || f.name.empty()) continue;
    if (EnumFontFamiliesW(dc, f.name.c_str(), FindTrueTypeFaceProc, reinterpret_cast<LPARAM>(f.name.c_str())) != 0)
      continue;
    LONG index = -1;
    WCHAR face[32] = {};
    CopyFace(face, f.name.c_str());
    // An entry saying none counts as well, so a substitution that was turned off is not brought
    // back.
    if (FindEntry(r->list, face, &index)) continue;
    AddEntry(r->list, face, static_cast<LONG>(j));
    ++added;
    const std::u16string piece = std::u16string(face) + u", ";
    // The 2 is for the last separator, cut off below: 129 characters with it become 127. A name
    // too long for the room left is skipped, yet a later, shorter one may still fit.
    if (message.size() + piece.size() <= kMessageChars + 2) message += piece;
  }
  ReleaseDC(d, dc);
  if (!added) return 0;
  if (message.size() >= 2) message.resize(message.size() - 2);
  MessageBoxW(d, message.c_str(), u"Font Substitutions", MB_OK | MB_ICONINFORMATION);
  if (r->save) r->save(r->context);
  InitFontSubstitutionControls(d, r, 0);
  return added;
}

// Answers both as a dialog closed by EndDialog and as a property sheet page told of Apply and
// Reset by WM_NOTIFY. The request arrives with WM_INITDIALOG and is found again through the
// window's DWLP_USER.
INT_PTR CALLBACK FontSubstitutionDlgProc(HWND d, UINT message, WPARAM wparam, LPARAM lparam) {
  FontRun* run = RunOf(d);
  FontDialogRequest* r = run ? run->r : nullptr;
  switch (message) {
    case WM_INITDIALOG:
      r = reinterpret_cast<FontDialogRequest*>(lparam);
      // Without a table or devmode no FontRun is made, so the handlers below test r alone and can
      // then rely on both pointers.
      if (!r || !r->table || !r->devmode) return TRUE;
      // A caller's value there before this is not ours to free.
      run = new FontRun{r};
      SetWindowLongPtrW(d, DWLP_USER, reinterpret_cast<LONG_PTR>(run));
      SetFontOnDialog(d, r->font);
      SetDialogTexts(d,
                     {{1610, 4215}, {1611, 4216}, {1612, 4217}, {1613, 4218}, {1620, 4219}, {1621, 4220},
                      {1623, 4221}, {140, 9601}, {142, 9602}, {143, 9603}, {21, 2208}, {1, 2210}, {2, 2211},
                      {20, 2207}, {50, 2209}},
                     r->strings);
      SetDialogTitle(d, 2008, r->strings);
      InitFontSubstitutionControls(d, r, 0);
      // Taken after the controls are filled, since the settings callback runs in there; Cancel
      // goes back to these values.
      run->ttOption = Word(r->devmode, r->table->ttOption);
      run->useTable = Word(r->devmode, r->table->useTable);
      return TRUE;
    case WM_DESTROY:
      // Cleared before the delete, so that messages after WM_DESTROY find null instead of freed
      // memory.
      SetWindowLongPtrW(d, DWLP_USER, 0);
      delete run;
      return FALSE;
    case WM_COMMAND: {
      if (!r) return FALSE;
      const FontDialogTable& t = *r->table;
      BYTE* dm = r->devmode;
      const int id = LOWORD(wparam), code = HIWORD(wparam);
      switch (id) {
        case kSubstitute:
        case kDownload:
        case kDownloadToo: {
          const SHORT want = id == kSubstitute ? kSubstituteFonts : kDownloadFonts;
          // Compared before the write, so clicking the option already in force does not mark the
          // sheet as changed.
          const bool changed = Word(dm, t.ttOption) != want;
          SetWord(dm, t.ttOption, want);
          ShowTrueTypeChoice(d, r);
          if (changed) Changed(d, r);
          return TRUE;
        }
        case kUseTable: {
          const SHORT on = Word(dm, t.useTable) ? 0 : 1;
          SetWord(dm, t.useTable, on);
          CheckDlgButton(d, kUseTable, on ? BST_CHECKED : BST_UNCHECKED);
          EnableFontSubstTable(d, on != 0);
          Changed(d, r);
          return TRUE;
        }
        case kFaces:
          if (code == LBN_SELCHANGE) OnFaceChosen(d, r);
          return TRUE;
        case kPrinterFonts:
          if (code == LBN_SELCHANGE) OnPrinterFontChosen(d, r);
          return TRUE;
        case kSameNames: AssignSameNamedPrinterFonts(d, r); return TRUE;
        case kSettingCombo:
          if (code == CBN_SELCHANGE && r->settingChosen && r->settingChosen(d, r->context))
            InitFontSubstitutionControls(d, r, 1);
          return TRUE;
        case kSaveSetting:
          if (r->saveSetting) r->saveSetting(d, r->context);
          return TRUE;
        case kDeleteSetting:
          if (r->deleteSetting) r->deleteSetting(d, r->context);
          return TRUE;
        case kFontDefaults:
        case kAllDefaults:
          // The callback runs before the refill, which therefore shows whatever it changed in the
          // devmode or the list.
          if (id == kFontDefaults && r->fontDefaults) r->fontDefaults(r->context);
          if (id == kAllDefaults && r->allDefaults) r->allDefaults(r->context);
          InitFontSubstitutionControls(d, r, 0);
          Changed(d, r);
          return TRUE;
        case kHelp:
          if (r->helpFile && *r->helpFile) HtmlHelpW(d, r->helpFile, HH_HELP_CONTEXT, t.helpTopic);
          return TRUE;
        case IDOK:
          if (r->save) r->save(r->context);
          EndDialog(d, IDOK);
          return TRUE;
        case IDCANCEL:
          // Puts back the two words, then the list, which is emptied before load runs so that
          // edited entries do not stay beside reloaded ones.
          SetWord(dm, t.ttOption, run->ttOption);
          SetWord(dm, t.useTable, run->useTable);
          if (r->list && r->list->count) HandleListClear(r->list);
          if (r->load) r->load(r->context);
          EndDialog(d, IDCANCEL);
          return TRUE;
        default: return FALSE;
      }
    }
    case WM_NOTIFY: {
      const auto* n = reinterpret_cast<const NMHDR*>(lparam);
      if (!r || !n) return FALSE;
      if (n->code == PSN_APPLY) {
        if (r->save) r->save(r->context);
        if (r->apply) r->apply(r->context);
      } else if (n->code == PSN_RESET) {
        // The two words kept in FontRun are not used on this path; what a reset undoes is left to
        // the callback.
        if (r->reset) r->reset(r->context);
      } else if (n->code == PSN_HELP) {
        if (r->helpFile && *r->helpFile) HtmlHelpW(n->hwndFrom, r->helpFile, HH_HELP_CONTEXT, r->table->helpTopic);
      }
      return TRUE;
    }
    case WM_HELP:
    case WM_CONTEXTMENU: {
      if (!r) return FALSE;
      ShowContextHelpPopup(HelpTarget(message, wparam, lparam), r->table->help, r->helpFile);
      return TRUE;
    }
    default: return FALSE;
  }
}

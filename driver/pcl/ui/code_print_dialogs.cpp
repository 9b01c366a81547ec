/*
 * Runs the dialogs in which the user edits the code print settings, and the two that take the
 * answer to a print request. Clicks write straight into the working DEVMODE of the shared UiState,
 * so each editing dialog keeps the values it found at opening and Cancel writes them back.
 * Passwords are held back instead: they are scrambled and stored only on OK. The custom dialog
 * also keeps three texts in files of the system folder, written on OK, and a list path in the
 * machine INI file, written as soon as it is chosen. RunCodePrintDialog picks the custom or the
 * plain dialog, and the plain one opens the security dialog over itself.
 */
#include "driver/pcl/ui/code_print_dialogs.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "driver/common/dialogs/context_help.h"
#include "driver/core/cap_ini.h"
#include "driver/core/language.h"
#include "driver/core/model_data.h"
#include "driver/core/module_state.h"
#include "driver/pcl/ui/code_print_scramble.h"
#include "driver/pcl/ui/dialog_routines.h"
#include "driver/pcl/ui/document_events.h"
#include "driver/pcl/ui/driver_settings.h"
#include "driver/pcl/ui/page_defaults.h"
#include "driver/pcl/ui/property_sheets.h"
#include "driver/pcl/ui/ui_state.h"
#include "platform/files/file_io.h"
#include "platform/files/folders.h"
#include "platform/files/paths.h"
#include "platform/files/profile.h"
#include "platform/protect/protect.h"
#include "platform/strings/wide.h"
#include "platform/system/shell.h"
#include "platform/ui/controls.h"
#include "platform/ui/help.h"
#include "platform/ui/message_box.h"
#include "platform/ui/spin.h"

namespace {

constexpr int kDefaults = 20, kHelp = 50;
// These lie just above WM_USER, so they are private to the picture control's class and mean
// something else, or nothing, to other controls.
constexpr UINT kSetPicture = 1025, kSetPictureOption = 1027;
constexpr int kTextFiles = 3;
// The next three tables run in parallel: index k names one file, its edit and its check box, and
// is also the index into codePrintCustom. Reordering one table means reordering the others.
constexpr const char16_t* kTextFileNames[kTextFiles] = {u"ZEVCODE1.DAT", u"ZEVCODE2.DAT", u"ZEVCODE3.DAT"};
constexpr int kTextEdits[kTextFiles] = {kCpText1, kCpText2, kCpText3};
constexpr int kTextChecks[kTextFiles] = {kCpText1On, kCpText2On, kCpText3On};
constexpr DWORD kListPathChars = 520;
constexpr const char16_t* kListSection = u"VALCODE";
constexpr const char16_t* kListKey = u"PATH";

void Enable(HWND d, int id, bool on) { EnableWindow(GetDlgItem(d, id), on ? TRUE : FALSE); }
void Check(HWND d, int id, bool on) { CheckDlgButton(d, id, on ? BST_CHECKED : BST_UNCHECKED); }
bool Checked(HWND d, int id) { return IsDlgButtonChecked(d, id) == BST_CHECKED; }

// When the string cannot be loaded, the title of the dialog template stays.
void Title(HWND d, UiState* s, UINT id) {
  WCHAR title[128] = {};
  if (LoadResString(s->strings, id, title, 128) > 0) SetWindowTextW(d, title);
}

// The option is sent before the picture itself. The bitmap is a resource id, so the module that
// holds it goes along.
void Picture(HWND d, UiState* s, int id, UINT bitmap) {
  SendDlgItemMessageW(d, id, kSetPictureOption, 1, 0);
  SendDlgItemMessageW(d, id, kSetPicture, reinterpret_cast<WPARAM>(s->dialogs), bitmap);
}

// A change the user made: the setting is now the current one, the sheet may apply.
void Changed(HWND d, UiState* s) {
  MarkDriverSettingModified(d, s);
  NotifyPageChanged(d);
}

// A check box's word flips; the box shows the word whether or not it
// checks itself.
void Toggle(HWND d, int id, ze::LeI16& word) {
  word.set(word.get() ? 0 : 1);
  Check(d, id, word.get() != 0);
}

void Message(HWND d, UiState* s, UINT id, const std::u16string& detail, UINT type) {
  WCHAR text[256] = {};
  LoadResString(s->strings, id, text, 256);
  std::u16string shown = text;
  // The detail, such as a file path, goes on a line of its own, or stands alone when the string
  // could not be loaded.
  if (!detail.empty()) shown += (shown.empty() ? u"" : u"\n") + detail;
  MessageBoxW(d, shown.c_str(), nullptr, type);
}

bool AllZero(const BYTE* b, size_t n) {
  return std::all_of(b, b + n, [](BYTE v) { return v == 0; });
}

// The password the dialog will store on OK. A typed text is scrambled; an
// untouched edit keeps what the DEVMODE already holds when the password was
// on when the dialog opened. FALSE (the message shown) when one is needed.
struct PasswordChoice {
  bool wasOn = false;  // on, with a stored password, at opening
};
// `out` is filled only when `typed` comes back true; a caller that copied it regardless would
// replace the kept password with zeros.
bool ChoosePassword(HWND d, UiState* s, const PasswordChoice& c, int edit, BYTE out[kCodePrintScrambledChars],
                    bool* typed) {
  *typed = false;
  // `wasOn` is fixed at opening, so switching the password off and on again in the same dialog
  // still lets an empty edit keep the stored one.
  if (GetWindowTextLengthW(GetDlgItem(d, edit)) == 0 && c.wasOn) return true;
  if (!ScrambleCodePrintPassword(d, s, out, edit)) return false;
  *typed = true;
  return true;
}
// Must run before the user can click, since the switch in the DEVMODE changes with each click. The
// switch alone does not count: with no scrambled bytes stored there is nothing to keep.
PasswordChoice PasswordAtOpening(const DriverDevmode& dm) {
  return {dm.codePrintPassword.get() != 0 && !AllZero(dm.codePrintScrambled, sizeof dm.codePrintScrambled)};
}

std::u16string TextFilePath(int k) {
  WCHAR folder[MAX_PATH] = {};
  GetSystemDirectoryW(folder, MAX_PATH);
  return std::u16string(folder) + u"\\" + kTextFileNames[k];
}

// At most the first 256 bytes, as ANSI; false when the file cannot be read.
bool ReadTextFile(int k, std::u16string& text) {
  HANDLE f = CreateFileW(TextFilePath(k).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  char bytes[256];
  DWORD got = 0;
  const BOOL ok = ReadFile(f, bytes, sizeof bytes, &got, nullptr);
  CloseHandle(f);
  if (!ok) return false;
  WCHAR wide[257] = {};
  // The bytes carry no terminator, so their number is passed. Each byte gives at most one
  // character, which leaves the last of the 257 as terminator. An empty file skips the conversion,
  // which fails on length 0, and still counts as read.
  const int n = got ? MultiByteToWideChar(CP_ACP, 0, bytes, static_cast<int>(got), wide, 256) : 0;
  text.assign(wide, n > 0 ? static_cast<size_t>(n) : 0);
  return true;
}

// ---------------------------------------------------------------- 3200

struct CustomWork {
  UiState* s = nullptr;
  SHORT words[7] = {};  // 2400-2412 as they were at opening
  // The path at opening. Browsing writes the INI file immediately, so CustomCancel needs this to
  // undo it.
  WCHAR listPath[kListPathChars] = {};
  PasswordChoice password;
};

// Each dialog keeps what it took at opening on its window (DWLP_USER) from
// WM_INITDIALOG to WM_DESTROY, so that a second one opened over the first
// (two sheets at once) leaves the first one's copy alone.
template <typename Work>
Work* WorkOf(HWND d) {
  // Null before WM_INITDIALOG, after WM_DESTROY and when the dialog was opened without a sheet
  // state, so the dialog procedures test it before use.
  return reinterpret_cast<Work*>(GetWindowLongPtrW(d, DWLP_USER));
}
// The window owns the new object until CloseWork deletes it. Without a sheet state nothing is
// allocated and null is returned.
template <typename Work>
Work* OpenWork(HWND d, LPARAM lparam) {
  auto* s = reinterpret_cast<UiState*>(lparam);
  if (!s) return nullptr;
  auto* w = new Work{};
  w->s = s;
  SetWindowLongPtrW(d, DWLP_USER, reinterpret_cast<LONG_PTR>(w));
  return w;
}
template <typename Work>
void CloseWork(HWND d) {
  // SetWindowLongPtrW returns the old value, so the pointer is cleared and freed in one step and a
  // later message finds null. Deleting null does nothing, which covers a dialog that never got its
  // work.
  delete reinterpret_cast<Work*>(SetWindowLongPtrW(d, DWLP_USER, 0));
}

// Pairs of control id and string id, ended by the id 0xFFFFFFFF.
const ItemText kCustomLabels[] = {{3210, 12200}, {3211, 12201}, {3212, 12209}, {3240, 12210}, {3220, 12202},
                                  {3221, 12203}, {3223, 12204}, {3225, 12205}, {3230, 12206}, {3232, 12207},
                                  {3233, 12208}, {3214, 12214}, {1, 2210},     {2, 2211},     {50, 2209},
                                  {20, 2207},    {0xFFFFFFFFu, 0}};

// Treats the seven words as an array starting at codePrint, for saving and restoring them
// together. The assertion below requires the last to lie 12 bytes on, that is six words of 2
// bytes, which makes it index 6.
ze::LeI16* CustomWords(DriverDevmode& dm) { return &dm.codePrint; }  // 2400-2412 lie in a row
static_assert(offsetof(DriverDevmode, codePrintRegions) - offsetof(DriverDevmode, codePrint) == 12);

// The density control may be a trackbar or a plain scroll bar. They take different messages, and
// only the trackbar moves its own thumb, so the code asks the window class each time.
bool IsTrackbar(HWND control) {
  WCHAR name[40] = {};
  GetClassNameW(control, name, 40);
  return ze::EqualsNoCase(name, u"msctls_trackbar") || ze::EqualsNoCase(name, u"msctls_trackbar32");
}

// Positions run from 0 to 7 and stand for the stored densities 1 to 8.
void SetDensityControl(HWND d, int position) {
  HWND c = GetDlgItem(d, kCpDensity);
  if (IsTrackbar(c)) {
    SendMessageW(c, TBM_SETRANGE, FALSE, MAKELONG(0, 7));
    SendMessageW(c, TBM_SETPOS, TRUE, position);
  } else {
    SetScrollRange(c, SB_CTL, 0, 7, FALSE);
    SetScrollPos(c, SB_CTL, position, TRUE);
  }
}

// Reads the check box and not the DEVMODE, so the box must be set before this is called.
void UpdatePasswordControls(HWND d) {
  const bool on = Checked(d, kCpPasswordOn);
  Enable(d, kCpPassword, on);
  Enable(d, 3214, on);
}
void UpdateTextControls(HWND d) {
  for (int k = 0; k < kTextFiles; ++k) Enable(d, kTextEdits[k], Checked(d, kTextChecks[k]));
}

// Fills the controls from the working DEVMODE, at opening and again after Defaults. The check
// boxes come first because the two updates read them. The texts are read from their files again,
// so after Defaults a readable file replaces what was typed in its edit.
void InitCustomControls(HWND d, UiState* s) {
  const DriverDevmode& dm = *s->working;
  FillDriverSettingCombo(d, s);
  Check(d, kCpOn, dm.codePrint.get());
  Check(d, kCpPasswordOn, dm.codePrintPassword.get());
  Check(d, kCpRegions, dm.codePrintRegions.get());
  for (int k = 0; k < kTextFiles; ++k) Check(d, kTextChecks[k], dm.codePrintCustom[k].get());
  UpdatePasswordControls(d);
  UpdateTextControls(d);
  for (int k = 0; k < kTextFiles; ++k) {
    std::u16string text;
    if (ReadTextFile(k, text)) SetDlgItemTextW(d, kTextEdits[k], text.c_str());
  }
  const SHORT density = dm.codePrintDensity.get();
  // A stored 3 becomes position 2; a value outside 1 to 8, such as 0, is shown at the last
  // position, 7.
  SetDensityControl(d, density >= 1 && density <= 8 ? density - 1 : 7);
}

// The trackbar's TB_ codes have the same values as the SB_ codes of a scroll bar, so one switch
// serves both kinds of control.
void DensityScrolled(HWND d, UiState* s, WPARAM wparam, HWND sender) {
  if (sender != GetDlgItem(d, kCpDensity)) return;
  const bool trackbar = IsTrackbar(sender);
  const int code = LOWORD(wparam);
  // While the thumb is dragged, the position comes with the message. Otherwise it is read from the
  // control: a trackbar has already moved, a scroll bar still stands at its old place.
  int p = code == TB_THUMBTRACK ? static_cast<SHORT>(HIWORD(wparam))
          : trackbar             ? static_cast<int>(SendMessageW(sender, TBM_GETPOS, 0, 0))
                                 : GetScrollPos(sender, SB_CTL);
  switch (code) {
    case SB_LINELEFT:
    case SB_PAGELEFT:
      // A scroll bar leaves the step to the program, so it is taken here; a trackbar has taken it
      // already, and a second one would move it twice.
      if (!trackbar) --p, MarkDriverSettingModified(d, s);
      break;
    case SB_LINERIGHT:
    case SB_PAGERIGHT:
      if (!trackbar) ++p, MarkDriverSettingModified(d, s);
      break;
    case SB_LEFT: p = 0; break;
    case SB_RIGHT: p = 7; break;
    case SB_ENDSCROLL: {
      // The density is stored only when the movement ends, so a drag through several positions
      // makes one change at most. Position 2 is stored as 3. An unchanged value does not mark the
      // sheet as modified.
      const SHORT density = static_cast<SHORT>(std::clamp(p, 0, 7) + 1);
      if (density != s->working->codePrintDensity.get()) {
        s->working->codePrintDensity.set(density);
        Changed(d, s);
      }
      break;
    }
    default: break;
  }
  p = std::clamp(p, 0, 7);
  // Keeps the step on the scroll bar itself. The end-of-scroll message reads the position back
  // from there, so without this the step would be lost.
  if (!trackbar && code != SB_ENDSCROLL) SetScrollPos(sender, SB_CTL, p, TRUE);
  if (trackbar && code == SB_ENDSCROLL) SendMessageW(sender, TBM_SETPOS, FALSE, p);
}

void ChooseListFile(HWND d, UiState* s) {
  WCHAR display[128] = {}, pattern[64] = {}, title[128] = {};
  LoadResString(s->strings, 12211, display, 128);
  LoadResString(s->strings, 12212, pattern, 64);
  LoadResString(s->strings, 12213, title, 128);
  // The open dialog expects pairs of name and pattern, each ended by a null, with one more null at
  // the end. The nulls are added as single characters because a string literal would stop at the
  // first one.
  std::u16string filter = std::u16string(display) + u'\0' + pattern + u'\0' + u'\0';
  WCHAR current[kListPathChars] = {};
  GetPrivateProfileStringW(kListSection, kListKey, u"", current, kListPathChars, MachineIniPath());
  std::u16string folder(current);
  folder.erase(folder.rfind(u'\\') == std::u16string::npos ? 0 : folder.rfind(u'\\') + 1);
  WCHAR file[kListPathChars] = {};
  lstrcpynW(file, current, kListPathChars);
  OPENFILENAMEW o{};
  o.lStructSize = sizeof o;
  o.hwndOwner = d;
  o.lpstrFilter = filter.c_str();
  o.nFilterIndex = 1;
  o.lpstrFile = file;
  o.nMaxFile = kListPathChars;
  o.lpstrInitialDir = folder.c_str();
  o.lpstrTitle = title;
  o.lpstrDefExt = u"csv";
  o.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_NONETWORKBUTTON;
  if (!GetOpenFileNameW(&o)) return;
  // Jobs send the file only from the driver's own folder: a file elsewhere
  // would be chosen here and silently left out of every job.
  std::u16string resolved;
  if (!IsValCodePathAllowed(file, resolved)) {
    Message(d, s, kStrCodeListRefused, file, MB_ICONWARNING);
    return;
  }
  // Written at once, not on OK; CustomCancel writes the earlier path back.
  WritePrivateProfileStringW(kListSection, kListKey, file, MachineIniPath());
  SetDlgItemTextW(d, kCpListPath, file);
}

// Every file is checked for writing before any is replaced, so a refusal
// leaves all three as they were; the index of the first that fails, or -1.
int WriteTextFiles(HWND d) {
  std::string bytes[kTextFiles];
  for (int k = 0; k < kTextFiles; ++k) {
    WCHAR wide[256] = {};
    GetDlgItemTextW(d, kTextEdits[k], wide, 256);
    char ansi[256 * 2] = {};
    // Length -1 converts the terminator too, so the count includes it and one is taken off below:
    // "AB" gives 3, and 2 bytes are kept. The buffer allows two bytes for each character.
    const int n = wide[0] ? WideCharToMultiByte(CP_ACP, 0, wide, -1, ansi, sizeof ansi, nullptr, nullptr) : 0;
    bytes[k].assign(ansi, n > 0 ? static_cast<size_t>(n - 1) : 0);
  }
  for (int k = 0; k < kTextFiles; ++k) {
    // OPEN_ALWAYS leaves the content of an existing file alone, so this pass only tests whether it
    // can be opened for writing. CREATE_ALWAYS would empty it here.
    HANDLE f = CreateFileW(TextFilePath(k).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    if (f == INVALID_HANDLE_VALUE) return k;
    CloseHandle(f);
  }
  for (int k = 0; k < kTextFiles; ++k) {
    HANDLE f = CreateFileW(TextFilePath(k).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    if (f == INVALID_HANDLE_VALUE) return k;
    DWORD written = 0;
    // An empty text needs no write, as CREATE_ALWAYS has already cut the file to nothing;
    // `written` stays 0 and matches the size.
    const BOOL ok = bytes[k].empty() ||
                    WriteFile(f, bytes[k].data(), static_cast<DWORD>(bytes[k].size()), &written, nullptr);
    CloseHandle(f);
    if (!ok || written != bytes[k].size()) return k;
  }
  return -1;
}

// The password comes first, then the files, and the DEVMODE gets the new password last. A refused
// password therefore touches no file, and a failed write leaves the stored password as it was.
// Both return without EndDialog, so the dialog stays open. The other settings are already in the
// working DEVMODE.
void CustomOk(HWND d, UiState* s, const CustomWork& work) {
  DriverDevmode& dm = *s->working;
  BYTE scrambled[kCodePrintScrambledChars] = {};
  bool typed = false;
  // With the password switched off none is asked for, and the stored bytes are left alone.
  if (dm.codePrintPassword.get() && !ChoosePassword(d, s, work.password, kCpPassword, scrambled, &typed)) return;
  const int failed = WriteTextFiles(d);
  if (failed >= 0) {
    // The scrambled password is wiped on the failing path as well. SecureZeroMemory is used
    // because the compiler may drop a plain memset of a buffer that is not read again.
    SecureZeroMemory(scrambled, sizeof scrambled);
    Message(d, s, kStrCodeFileUnwritable, TextFilePath(failed), MB_ICONWARNING);
    SetFocus(GetDlgItem(d, kTextEdits[failed]));
    return;
  }
  if (typed) std::memcpy(dm.codePrintScrambled, scrambled, sizeof scrambled);
  SecureZeroMemory(scrambled, sizeof scrambled);
  SetDlgItemTextW(d, kCpPassword, u"");
  EndDialog(d, IDOK);
}

// Undoes what was written while the dialog was open: the seven words and the list path. The text
// files need no undoing, as only OK writes them.
void CustomCancel(HWND d, UiState* s, const CustomWork& work) {
  ze::LeI16* words = CustomWords(*s->working);
  for (int k = 0; k < 7; ++k) words[k].set(work.words[k]);
  WritePrivateProfileStringW(kListSection, kListKey, work.listPath, MachineIniPath());
  SetDlgItemTextW(d, kCpPassword, u"");
  EndDialog(d, IDCANCEL);
}

INT_PTR CustomCommand(HWND d, UiState* s, const CustomWork& work, int id, int code) {
  DriverDevmode& dm = *s->working;
  if (code != BN_CLICKED && id != kCpPassword) return FALSE;
  switch (id) {
    case kCpOn: Toggle(d, id, dm.codePrint); Changed(d, s); return TRUE;
    case kCpRegions: Toggle(d, id, dm.codePrintRegions); Changed(d, s); return TRUE;
    case kCpPasswordOn:
      Toggle(d, id, dm.codePrintPassword);
      UpdatePasswordControls(d);
      Changed(d, s);
      return TRUE;
    case kCpText1On:
    case kCpText2On:
    case kCpText3On:
      // Relies on the three check box ids lying two apart: differences of 0, 2 and 4 give the
      // indexes 0, 1 and 2.
      Toggle(d, id, dm.codePrintCustom[(id - kCpText1On) / 2]);
      UpdateTextControls(d);
      Changed(d, s);
      return TRUE;
    case kCpBrowse: ChooseListFile(d, s); return TRUE;
    case kDefaults:
      ResetCodePrintDefaults(s, kModelDefaultsSource);
      // The reset changes only the data, so the controls are filled again from it.
      InitCustomControls(d, s);
      Changed(d, s);
      return TRUE;
    case IDOK: CustomOk(d, s, work); return TRUE;
    case IDCANCEL: CustomCancel(d, s, work); return TRUE;
    default: return FALSE;
  }
}

// ---------------------------------------------------------------- 3300

struct PlainWork {
  // Shared by the dialogs 3300, 3400 and 3500, and `kept` means something else in each:
  // codePrintLite in the first, codePrintPassword and codePrintMode in the second, codePrintAccess
  // in the third. Only the security dialog uses `password`.
  UiState* s = nullptr;
  SHORT kept[2] = {};
  PasswordChoice password;
};

const ItemText kPlainLabels[] = {{3310, 12400}, {3311, 12401}, {3312, 12405}, {3314, 12406}, {3320, 12402},
                                 {3321, 12403}, {3322, 12407}, {3323, 12408}, {3330, 12404}, {3331, 12409},
                                 {1, 2210},     {2, 2211},     {50, 2209},    {20, 2207},    {0xFFFFFFFFu, 0}};
// Pairs of control id and help topic, ended by a pair of zeros. Several controls share a topic
// where they belong together.
const ContextHelpId kPlainHelp[] = {{3310, 7130}, {3312, 7130}, {3313, 7130}, {3314, 7130}, {3311, 7140},
                                    {3320, 7150}, {3321, 7150}, {3322, 7150}, {3323, 7150}, {3324, 7150},
                                    {3330, 7120}, {3331, 7160}, {20, 5020},   {50, 5640},   {0, 0}};

void InitPlainControls(HWND d, UiState* s) {
  FillDriverSettingCombo(d, s);
  Check(d, kCpLite, s->working->codePrintLite.get());
  Picture(d, s, 3313, 390);
  Picture(d, s, 3324, 391);
}

INT_PTR PlainCommand(HWND d, UiState* s, const PlainWork& work, int id, int code) {
  DriverDevmode& dm = *s->working;
  if (code != BN_CLICKED) return FALSE;
  switch (id) {
    case kCpLite: Toggle(d, id, dm.codePrintLite); return TRUE;  // the sheet is not marked: the page does not show it
    case kCpSecurity:
      // The security dialog works on the same UiState. It returns 1, which is IDOK, when accepted,
      // and only then is the sheet marked as changed.
      if (ResDialogBox(s->dialogs, 3400, d, CodePrintSecurityDlgProc, reinterpret_cast<LPARAM>(s)) == 1) Changed(d, s);
      return TRUE;
    case kDefaults: {
      WCHAR model[33] = {};
      dm.modelName.copy(model, 33);
      const ModelDefaults* D = GetModelDefaults(model);
      // When no defaults are found for the model, the present value is kept.
      if (D) dm.codePrintLite.set(D->UDValCode_Lite.get());
      InitPlainControls(d, s);
      NotifyPageChanged(d);
      return TRUE;
    }
    case kHelp: HtmlHelpW(d, SheetHelpFile(), HH_HELP_CONTEXT, 7110); return TRUE;
    case IDOK: EndDialog(d, IDOK); return TRUE;
    case IDCANCEL:
      dm.codePrintLite.set(work.kept[0]);
      EndDialog(d, IDCANCEL);
      return TRUE;
    default: return FALSE;
  }
}

// ---------------------------------------------------------------- 3400

const ItemText kSecurityLabels[] = {{3410, 12500}, {3412, 12501}, {3413, 12502}, {3415, 12503}, {3416, 12504},
                                    {3417, 12505}, {3418, 12506}, {3420, 12507}, {3421, 12508}, {3422, 12509},
                                    {1, 2210},     {2, 2211},     {50, 2209},    {20, 2207},    {0xFFFFFFFFu, 0}};
const ContextHelpId kSecurityHelp[] = {{3410, 7180}, {3411, 7180}, {3412, 7180}, {3413, 7180}, {3414, 7180},
                                       {3415, 7180}, {3416, 7180}, {3417, 7180}, {3418, 7180}, {3419, 7180},
                                       {3420, 7180}, {3421, 7180}, {3422, 7180}, {20, 5020},   {50, 5640},
                                       {0, 0}};

// The release buttons need only the password switch; the password edit and its labels also need a
// mode other than 2. This matches OK, which asks for a password in modes 0 and 1 only. The switch
// is read from its box and the mode from the DEVMODE, so both must be set first.
void UpdateSecurityControls(HWND d, UiState* s) {
  const bool on = Checked(d, kCpsPasswordOn);
  for (int id : {kCpsRelease0, kCpsRelease1, kCpsRelease2}) Enable(d, id, on);
  const bool typed = on && s->working->codePrintMode.get() != 2;
  for (int id : {3413, kCpsPassword, 3415}) Enable(d, id, typed);
}

void InitSecurityControls(HWND d, UiState* s) {
  const DriverDevmode& dm = *s->working;
  FillDriverSettingCombo(d, s);
  Check(d, kCpsPasswordOn, dm.codePrintPassword.get());
  const SHORT mode = dm.codePrintMode.get();
  // A mode other than 1 or 2 is shown as the first button, without changing the stored value.
  CheckRadioButton(d, kCpsRelease0, kCpsRelease2, mode == 1 ? kCpsRelease1 : mode == 2 ? kCpsRelease2 : kCpsRelease0);
  Picture(d, s, 3411, 390);
  UpdateSecurityControls(d, s);
}

INT_PTR SecurityCommand(HWND d, UiState* s, const PlainWork& work, int id, int code) {
  DriverDevmode& dm = *s->working;
  if (code != BN_CLICKED) return FALSE;
  switch (id) {
    case kCpsPasswordOn:
      Toggle(d, id, dm.codePrintPassword);
      UpdateSecurityControls(d, s);
      return TRUE;
    case kCpsRelease0:
    case kCpsRelease1:
    case kCpsRelease2:
      // The three ids follow one another, so the difference is the mode: 0, 1 or 2.
      dm.codePrintMode.set(static_cast<SHORT>(id - kCpsRelease0));
      UpdateSecurityControls(d, s);
      return TRUE;
    case kDefaults:
      ResetCodePrintPasswordDefaults(s, kModelDefaultsSource);
      InitSecurityControls(d, s);
      // A password typed before the reset is dropped, so that OK does not store it afterwards.
      SetDlgItemTextW(d, kCpsPassword, u"");
      NotifyPageChanged(d);
      return TRUE;
    case kHelp: HtmlHelpW(d, SheetHelpFile(), HH_HELP_CONTEXT, 7170); return TRUE;
    case IDOK: {
      const SHORT mode = dm.codePrintMode.get();
      if (dm.codePrintPassword.get() && (mode == 0 || mode == 1)) {
        BYTE scrambled[kCodePrintScrambledChars] = {};
        bool typed = false;
        // A missing or refused password returns without EndDialog, so the user can correct it.
        if (!ChoosePassword(d, s, work.password, kCpsPassword, scrambled, &typed)) return TRUE;
        if (typed) std::memcpy(dm.codePrintScrambled, scrambled, sizeof scrambled);
        SecureZeroMemory(scrambled, sizeof scrambled);
      }
      SetDlgItemTextW(d, kCpsPassword, u"");
      EndDialog(d, IDOK);
      return TRUE;
    }
    case IDCANCEL:
      dm.codePrintPassword.set(work.kept[0]);
      dm.codePrintMode.set(work.kept[1]);
      SetDlgItemTextW(d, kCpsPassword, u"");
      EndDialog(d, IDCANCEL);
      return TRUE;
    default: return FALSE;
  }
}

// ------------------------------------------------------- 3500, 3600, 3700

const ItemText kDeviceLabels[] = {{3512, 12600}, {3511, 12601}, {3513, 12602}, {1, 2210}, {2, 2211},
                                  {50, 2209},    {20, 2207},    {0xFFFFFFFFu, 0}};
const ItemText kConfirmLabels[] = {{3610, 12700}, {3611, 12701}, {3612, 12702}, {3620, 12703},
                                   {3621, 12704}, {1, 2210},     {2, 2212},     {0xFFFFFFFFu, 0}};
const ItemText kPrintPasswordLabels[] = {{3710, 12800}, {3711, 12801}, {3712, 12802}, {3713, 12803},
                                         {3715, 12804}, {3720, 12805}, {3721, 12806}, {1, 2210},
                                         {2, 2212},     {0xFFFFFFFFu, 0}};

// With `sheetFont` false the font is taken from the parent window and kept in the sheet state;
// with true the font already kept there is used. The security dialog relies on this: the plain
// dialog that opens it has stored the font before.
void Prepare(HWND d, UiState* s, UINT title, const ItemText* labels, bool sheetFont) {
  if (!sheetFont) s->dialogFont = static_cast<WPARAM>(SendMessageW(GetParent(d), WM_GETFONT, 0, 0));
  SetDialogFont(d, s->dialogFont);
  SetDlgItemTextsFromTable(d, labels, s->strings);
  Title(d, s, title);
}

// Help of the controls of a dialog.
INT_PTR AnswerHelp(UINT message, WPARAM wparam, LPARAM lparam, const ContextHelpId* table) {
  if (message == WM_HELP) {
    const auto* h = reinterpret_cast<const HELPINFO*>(lparam);
    if (h) ShowContextHelpPopup(static_cast<HWND>(h->hItemHandle), table, SheetHelpFile());
    return TRUE;
  }
  ShowContextHelpPopup(reinterpret_cast<HWND>(wparam), table, SheetHelpFile());
  return TRUE;
}

}  // namespace

INT_PTR CALLBACK CodePrintCustomDlgProc(HWND d, UINT message, WPARAM wparam, LPARAM lparam) {
  CustomWork* work = WorkOf<CustomWork>(d);
  switch (message) {
    case WM_INITDIALOG: {
      work = OpenWork<CustomWork>(d, lparam);
      // Without a sheet state the dialog still opens, but with nothing to edit; the WM_COMMAND
      // branch below then only lets OK and Cancel close it.
      if (!work) return TRUE;
      UiState* s = work->s;
      Prepare(d, s, 2016, kCustomLabels, false);
      // The password switch and the stored password stay as they are: the
      // user turns them off, or types a new password, here.
      const ze::LeI16* words = CustomWords(*s->working);
      // Taken before the user can click anything, as CustomCancel restores exactly these values.
      for (int k = 0; k < 7; ++k) work->words[k] = words[k].get();
      work->password = PasswordAtOpening(*s->working);
      SendDlgItemMessageW(d, kCpPassword, EM_LIMITTEXT, 10, 0);
      SendDlgItemMessageW(d, kCpPassword, EM_SETPASSWORDCHAR, u'*', 0);
      // The limits hold for typing only; text set by the program, such as that read from the
      // files, may be longer.
      for (int id : kTextEdits) SendDlgItemMessageW(d, id, EM_LIMITTEXT, 100, 0);
      SendDlgItemMessageW(d, kCpListPath, EM_LIMITTEXT, 260, 0);
      GetPrivateProfileStringW(kListSection, kListKey, u"", work->listPath, kListPathChars, MachineIniPath());
      SendDlgItemMessageW(d, kCpListPath, EM_SETREADONLY, TRUE, 0);
      // The path can be changed only through the browse button, which checks it; the edit just
      // shows it.
      SetDlgItemTextW(d, kCpListPath, work->listPath);
      InitCustomControls(d, s);
      return TRUE;
    }
    case WM_HSCROLL:
      if (work) DensityScrolled(d, work->s, wparam, reinterpret_cast<HWND>(lparam));
      return TRUE;
    case WM_COMMAND:
      if (!work) {
        if (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL) EndDialog(d, LOWORD(wparam));
        return TRUE;
      }
      return CustomCommand(d, work->s, *work, LOWORD(wparam), HIWORD(wparam));
    case WM_DESTROY: CloseWork<CustomWork>(d); return FALSE;
    default: return FALSE;
  }
}

INT_PTR CALLBACK CodePrintDlgProc(HWND d, UINT message, WPARAM wparam, LPARAM lparam) {
  PlainWork* work = WorkOf<PlainWork>(d);
  switch (message) {
    case WM_INITDIALOG:
      work = OpenWork<PlainWork>(d, lparam);
      if (!work) return TRUE;
      Prepare(d, work->s, 2017, kPlainLabels, false);
      work->kept[0] = work->s->working->codePrintLite.get();
      InitPlainControls(d, work->s);
      return TRUE;
    case WM_COMMAND:
      if (!work) {
        if (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL) EndDialog(d, LOWORD(wparam));
        return TRUE;
      }
      return PlainCommand(d, work->s, *work, LOWORD(wparam), HIWORD(wparam));
    case WM_HELP:
    case WM_CONTEXTMENU: return AnswerHelp(message, wparam, lparam, kPlainHelp);
    case WM_DESTROY: CloseWork<PlainWork>(d); return FALSE;
    default: return FALSE;
  }
}

INT_PTR CALLBACK CodePrintSecurityDlgProc(HWND d, UINT message, WPARAM wparam, LPARAM lparam) {
  PlainWork* work = WorkOf<PlainWork>(d);
  switch (message) {
    case WM_INITDIALOG: {
      work = OpenWork<PlainWork>(d, lparam);
      if (!work) return TRUE;
      UiState* s = work->s;
      Prepare(d, s, 2018, kSecurityLabels, true);
      // Both slots are used here, in the order in which Cancel reads them: the switch, then the
      // mode.
      work->kept[0] = s->working->codePrintPassword.get();
      work->kept[1] = s->working->codePrintMode.get();
      work->password = PasswordAtOpening(*s->working);
      SendDlgItemMessageW(d, kCpsPassword, EM_LIMITTEXT, 10, 0);
      SendDlgItemMessageW(d, kCpsPassword, EM_SETPASSWORDCHAR, u'*', 0);
      SetDlgItemTextW(d, kCpsPassword, u"");
      InitSecurityControls(d, s);
      return TRUE;
    }
    case WM_COMMAND:
      if (!work) {
        if (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL) EndDialog(d, LOWORD(wparam));
        return TRUE;
      }
      return SecurityCommand(d, work->s, *work, LOWORD(wparam), HIWORD(wparam));
    case WM_HELP:
    case WM_CONTEXTMENU: return AnswerHelp(message, wparam, lparam, kSecurityHelp);
    case WM_DESTROY: CloseWork<PlainWork>(d); return FALSE;
    default: return FALSE;
  }
}

INT_PTR CALLBACK CodePrintDeviceDlgProc(HWND d, UINT message, WPARAM wparam, LPARAM lparam) {
  PlainWork* work = WorkOf<PlainWork>(d);
  switch (message) {
    case WM_INITDIALOG:
      work = OpenWork<PlainWork>(d, lparam);
      if (!work) return TRUE;
      Prepare(d, work->s, 2019, kDeviceLabels, false);
      work->kept[0] = work->s->working->codePrintAccess.get();
      FillDriverSettingCombo(d, work->s);
      Check(d, kCpdAccess, work->s->working->codePrintAccess.get());
      Picture(d, work->s, 3510, 392);
      return TRUE;
    case WM_COMMAND: {
      const int id = LOWORD(wparam);
      if (HIWORD(wparam) != BN_CLICKED) return FALSE;
      // Null when the dialog was opened without a sheet state. OK and Cancel still close it then,
      // but nothing is changed or restored.
      UiState* s = work ? work->s : nullptr;
      if (id == kCpdAccess && s) {
        Toggle(d, id, s->working->codePrintAccess);
        NotifyPageChanged(d);
      } else if (id == IDOK) {
        EndDialog(d, IDOK);
      } else if (id == IDCANCEL) {
        if (s) s->working->codePrintAccess.set(work->kept[0]);
        EndDialog(d, IDCANCEL);
      }
      return TRUE;
    }
    case WM_DESTROY: CloseWork<PlainWork>(d); return FALSE;
    default: return FALSE;
  }
}

// These two keep only the sheet state, on the window itself.
INT_PTR CALLBACK CodePrintConfirmDlgProc(HWND d, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* s = reinterpret_cast<UiState*>(GetWindowLongPtrW(d, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      s = reinterpret_cast<UiState*>(lparam);
      // The window only borrows this pointer, so there is nothing to free on WM_DESTROY.
      SetWindowLongPtrW(d, DWLP_USER, lparam);
      if (!s) return TRUE;
      Prepare(d, s, 2020, kConfirmLabels, true);
      Picture(d, s, 3613, 295);
      return TRUE;
    case WM_COMMAND:
      if (HIWORD(wparam) != BN_CLICKED) return FALSE;
      if (LOWORD(wparam) == IDOK) {
        if (s && Checked(d, kCpcRelease)) s->working->codePrintAnswer.set(1);
        EndDialog(d, IDOK);
      } else if (LOWORD(wparam) == IDCANCEL) {
        EndDialog(d, IDCANCEL);
      }
      return TRUE;
    default: return FALSE;
  }
}

INT_PTR CALLBACK CodePrintPasswordDlgProc(HWND d, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* s = reinterpret_cast<UiState*>(GetWindowLongPtrW(d, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      s = reinterpret_cast<UiState*>(lparam);
      SetWindowLongPtrW(d, DWLP_USER, lparam);
      if (!s) return TRUE;
      Prepare(d, s, 2021, kPrintPasswordLabels, true);
      Picture(d, s, 3716, 295);
      SendDlgItemMessageW(d, kCppPassword, EM_LIMITTEXT, 10, 0);
      SendDlgItemMessageW(d, kCppPassword, EM_SETPASSWORDCHAR, u'*', 0);
      return TRUE;
    case WM_COMMAND:
      if (HIWORD(wparam) != BN_CLICKED) return FALSE;
      if (LOWORD(wparam) == IDOK) {
        if (s && Checked(d, kCppRelease)) {
          // Scrambles straight into the working DEVMODE. The answer is set only after this
          // succeeds; a failure keeps the dialog open with the answer unchanged.
          if (!ScrambleCodePrintPassword(d, s, s->working->codePrintScrambled, kCppPassword)) return TRUE;
          s->working->codePrintAnswer.set(1);
        }
        // The edit is emptied on OK and on Cancel, so the typed password does not stay in the
        // control.
        SetDlgItemTextW(d, kCppPassword, u"");
        EndDialog(d, IDOK);
      } else if (LOWORD(wparam) == IDCANCEL) {
        SetDlgItemTextW(d, kCppPassword, u"");
        EndDialog(d, IDCANCEL);
      }
      return TRUE;
    default: return FALSE;
  }
}

// Type 1 opens the custom dialog, any other type the plain one. Template and procedure are chosen
// by the same test because each procedure knows only its own template's control ids. TRUE means
// OK; Cancel and a dialog that could not be opened both give FALSE.
BOOL RunCodePrintDialog(HWND page, UiState* s) {
  const bool custom = s->working->codePrintType.get() == 1;
  return ResDialogBox(s->dialogs, custom ? 3200 : 3300, page, custom ? CodePrintCustomDlgProc : CodePrintDlgProc,
                      reinterpret_cast<LPARAM>(s)) == IDOK;
}

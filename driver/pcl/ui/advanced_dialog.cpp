// The advanced settings dialogs (templates 1201 and 1202): image thinning,
// the rendering, spooling and collate switches, the CMY density, the
// application quality switch and the print offsets. The dialog edits
// copies; OK reads both offsets first and writes nothing while one of them
// is refused, so a corrected OK is the only one that writes.

#include "driver/pcl/ui/advanced_dialog.h"

#include <algorithm>
#include <memory>
#include <string>

#include "driver/common/dialogs/context_help.h"
#include "driver/common/dialogs/dialog_basics.h"
#include "driver/common/dialogs/page_layout.h"
#include "driver/core/cap_ini.h"
#include "driver/core/device_options.h"
#include "driver/core/language.h"
#include "driver/core/lookups.h"
#include "driver/core/model_data.h"
#include "driver/pcl/ui/dialog_routines.h"
#include "driver/pcl/ui/driver_settings.h"
#include "driver/pcl/ui/property_sheets.h"
#include "platform/spooler/devmode.h"
#include "platform/strings/format.h"
#include "platform/ui/controls.h"
#include "platform/ui/help.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/paint.h"
#include "platform/ui/spin.h"

namespace {

constexpr int kThinningBar = 1211, kThinningText = 2703, kCmyLabel = 1231, kCmyCombo = 1232, kCompression = 1241,
              kOffsetX = 1254, kOffsetXSpin = 1255, kOffsetY = 1256, kOffsetYSpin = 1257, kAppQuality = 1260,
              kHiddenNumber = 2791, kHiddenOption = 2794, kDefaults = 20, kHelpButton = 50, kRop = 1222,
              kOverprint = 1224, kJobSpool = 416, kOffsetGroup = 1251;
// The bar's position 0 to 3 is an index into this table; the DEVMODE holds the number itself, so
// position 1 is stored as 50.
constexpr int kThinning[4] = {33, 50, 66, 100};
// In the order of the strings from 11101 on, because FillCombo pairs them by index.
constexpr LONG kCompressionLevels[4] = {0, 1, 6, 9};
constexpr LONG kMaxOffset = 300;     // 0.1 mm
// The last step that stays within 30.0 mm: 1.18 in is 29.97 mm, 1.19 in would be 30.2 mm.
constexpr LONG kMaxOffsetUs = 118;   // 0.01 in
// The same bits as the rows for 416 and 1222 in kBoxes; change them together.
constexpr WORD kDetailJobSpool = 0x40, kRenderRop = 0x100;
constexpr WORD kDmHardDisk = 0x2;
constexpr UINT kOwnerChanged = WM_USER + 104;

// Pairs of control id and help topic, closed by the zero pair.
const ContextHelpId kHelp[] = {{1210, 5990}, {1211, 5990}, {1212, 5990}, {1213, 5990}, {1220, 6000}, {1221, 6000},
                               {1222, 6010}, {1223, 6020}, {1224, 6030}, {1225, 6040}, {1226, 6060}, {1227, 6050},
                               {1228, 6063}, {416, 6140},  {1231, 6000}, {1232, 6000}, {1240, 7030}, {1241, 7030},
                               {1251, 6062}, {1252, 6062}, {1253, 6062}, {1254, 6062}, {1255, 6062}, {1256, 6062},
                               {1257, 6062}, {1258, 6062}, {1259, 6062}, {1260, 6061}, {1270, 6064}, {1271, 6065},
                               {20, 5020},   {50, 5640},   {0, 0}};

// The copies the dialog edits.
struct Copies {
  // x and y are in 0.1 mm even while the dialog shows inches. cmy keeps the DEVMODE form, which is
  // the list's choice plus 16.
  SHORT thinning = 0, hidden = 0, cmy = 0, compression = 0, appQuality = 0, x = 0, y = 0;
  WORD detail = 0, render = 0, overprint = 0;
};

enum Word { kDetail, kRender, kOver };
// Ties one check box to one bit of a flag word. An inverted box is checked while its bit is clear,
// as 1226 is for 0x8000.
struct FlagBox {
  int id;
  Word word;
  WORD bit;
  bool inverted;
};
// Procedure searches this table before its own switch, so a click on an id listed here never gets
// as far as the switch.
const FlagBox kBoxes[] = {{416, kDetail, 0x40, false},   {1221, kDetail, 0x1, false},   {2794, kDetail, 0x2, false},
                          {1225, kDetail, 0x8, false},   {1227, kDetail, 0x10, false},  {1228, kDetail, 0x20, false},
                          {1271, kDetail, 0x1000, false}, {2796, kDetail, 0x80, false}, {1226, kDetail, 0x8000, true},
                          {1223, kRender, 0x20, false},  {1270, kRender, 0x1000, false}, {1222, kRender, 0x100, false},
                          {1224, kOver, 0x1, false}};

// Lives from WM_INITDIALOG to WM_DESTROY in DWLP_USER. typed decides whether OK reads an offset's
// text or takes the copy; filling makes OffsetEdited ignore the notifications that the dialog's
// own text changes raise.
struct Advanced {
  UiState* s = nullptr;
  bool alt = false;  // template 1202
  Copies c;
  WCHAR kept[2][8] = {};  // the offset texts last read
  bool typed[2] = {};     // an offset text the user changed
  bool filling = false;   // the dialog sets its own texts
};

// Null until WM_INITDIALOG has attached the state, and messages do arrive before that, so
// Procedure tests it.
Advanced* Of(HWND d) { return reinterpret_cast<Advanced*>(GetWindowLongPtrW(d, DWLP_USER)); }
// Returns a reference, so a caller's toggle lands in the dialog's copy.
WORD& WordOf(Copies& c, Word w) { return w == kDetail ? c.detail : w == kRender ? c.render : c.overprint; }

// Looks the model up by name and can return null, which callers check. The button handler further
// down shares the name and is told apart by its parameters.
const ModelDefaults* Defaults(const UiState* s) {
  WCHAR model[32] = {};
  ModelNameOf(*s->working, model);
  return GetModelDefaults(model);
}
bool UsesOffsets(const UiState* s) {
  const ModelDefaults* d = Defaults(s);
  return d && d->UDUseOffset.get() != 0;
}
bool Us(const UiState* s) { return s->measurement == 1; }

// A control the template lacks is passed over, which lets the same code serve both templates;
// Enable works alike.
void Show(HWND d, int id, bool shown) {
  if (HWND w = GetDlgItem(d, id)) ShowWindow(w, shown ? SW_SHOW : SW_HIDE);
}
void Enable(HWND d, int id, bool on) {
  if (HWND w = GetDlgItem(d, id)) EnableWindow(w, on ? TRUE : FALSE);
}
void Check(HWND d, int id, bool on) { CheckDlgButton(d, id, on ? BST_CHECKED : BST_UNCHECKED); }

// A bar may be a plain scroll bar or a trackbar. They take different messages, and only the
// trackbar moves itself, so SetBar and Scrolled ask first.
bool IsScrollBar(HWND w) {
  WCHAR name[32] = {};
  GetClassNameW(w, name, 32);
  return std::u16string(name) == u"ScrollBar";
}

void SetBar(HWND d, int id, int last, int position) {
  HWND bar = GetDlgItem(d, id);
  if (!bar) return;
  if (IsScrollBar(bar)) {
    // The range goes first, because a position outside the range in force would be cut to it.
    SetScrollRange(bar, SB_CTL, 0, last, TRUE);
    SetScrollPos(bar, SB_CTL, position, TRUE);
  } else {
    SendMessageW(bar, TBM_SETRANGE, TRUE, MAKELONG(0, last));
    SendMessageW(bar, TBM_SETPOS, TRUE, position);
  }
}

// Two decimals of 0.01 in, or one of 0.1 mm, with the sign.
std::u16string OffsetText(LONG shown, bool us) {
  const LONG scale = us ? 100 : 10, a = shown < 0 ? -shown : shown;
  // The sign is written apart, since the whole part alone would lose it: -5 in tenths of a
  // millimetre divides to 0 and must read -0.5.
  return ze::FormatW(us ? u"%s%ld.%02ld" : u"%s%ld.%ld", shown < 0 ? u"-" : u"", a / scale, a % scale);
}
// Rounds to the nearest 0.01 in: 300 gives 301270 / 2540, shown as 1.18.
LONG ShownOffset(LONG tenthsMm, bool us) { return us ? (tenthsMm * 1000 + 1270) / 2540 : tenthsMm; }

void SetOffsetText(HWND d, Advanced& a, int edit, LONG shown) {
  // The flag is put back rather than cleared, because Init and the defaults button call this with
  // it already set and go on filling afterwards.
  const bool was = a.filling;
  a.filling = true;
  const std::u16string t = OffsetText(shown, Us(a.s));
  SetDlgItemTextW(d, edit, t.c_str());
  a.filling = was;
}

void FillCombo(HWND d, int id, UINT first, const LONG* data, int n, LONG wanted, HMODULE strings) {
  SendDlgItemMessageW(d, id, CB_RESETCONTENT, 0, 0);
  for (int i = 0; i < n; ++i) {
    WCHAR text[128] = {};
    LoadResString(strings, first + static_cast<UINT>(i), text, 128);
    const LRESULT at = SendDlgItemMessageW(d, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    // The data goes to the index the list returned, so it stays with its text even if the list
    // sorts. A wanted value that is not in data leaves nothing selected.
    SendDlgItemMessageW(d, id, CB_SETITEMDATA, static_cast<WPARAM>(at), data[i]);
    if (data[i] == wanted) SendDlgItemMessageW(d, id, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
  }
}

void ShowBoxes(HWND d, Advanced& a) {
  // The second != acts as an exclusive or, turning the bit round for inverted boxes.
  for (const FlagBox& b : kBoxes) Check(d, b.id, ((WordOf(a.c, b.word) & b.bit) != 0) != b.inverted);
  Check(d, kAppQuality, a.c.appQuality != 0);
}

// The multi-colour ROP switch forces over-printing; resolution -4 forces both.
void ApplyRopRule(HWND d, Advanced& a) {
  // The rule changes the copies as well as the boxes, so OK saves the forced bits. Turning the ROP
  // switch off later frees the over-printing box but leaves its bit set.
  if (a.s->working->uiQuality.get() == -4) {
    a.c.render |= kRenderRop;
    a.c.overprint |= 1;
    Enable(d, kRop, false);
    Enable(d, kOverprint, false);
  } else if (a.c.render & kRenderRop) {
    a.c.overprint |= 1;
    Enable(d, kOverprint, false);
  } else {
    Enable(d, kOverprint, true);
  }
  Check(d, kRop, (a.c.render & kRenderRop) != 0);
  Check(d, kOverprint, (a.c.overprint & 1) != 0);
}

void Refresh(HWND d, Advanced& a) {
  // An unlisted value gives position 4, and the bar then stands at 2 while the number beside it
  // still shows the stored value.
  const int position = static_cast<int>(std::find(kThinning, kThinning + 4, a.c.thinning) - kThinning);
  SetBar(d, kThinningBar, 3, position < 4 ? position : 2);
  SetDlgItemInt(d, kThinningText, static_cast<UINT>(a.c.thinning), TRUE);
  const bool cmy = (a.c.cmy & 0x10) != 0;
  for (int id : {kCmyLabel, kCmyCombo}) Show(d, id, cmy), Enable(d, id, cmy);
  static constexpr LONG kCmyData[3] = {0, 1, 2};
  // Bit 0x10 says the density applies, and the choice sits above it: a stored 17 selects entry 1.
  // Without the bit the label and list are hidden.
  FillCombo(d, kCmyCombo, 9417, kCmyData, 3, a.c.cmy - 16, a.s->strings);
  const bool us = Us(a.s);
  WCHAR unit[32] = {};
  LoadResString(a.s->strings, us ? 9426 : 9425, unit, 32);
  for (int id : {1258, 1259}) SetDlgItemTextW(d, id, unit);
  for (int id : {kOffsetX, kOffsetY}) SendDlgItemMessageW(d, id, EM_LIMITTEXT, 10, 0);
  SetOffsetText(d, a, kOffsetX, ShownOffset(a.c.x, us));
  SetOffsetText(d, a, kOffsetY, ShownOffset(a.c.y, us));
  // Read back after setting, so that leaving the field with the same text is not taken as an edit.
  GetDlgItemTextW(d, kOffsetX, a.kept[0], 8);
  GetDlgItemTextW(d, kOffsetY, a.kept[1], 8);
  SetDirectionOnly(d, kOffsetXSpin);
  SetDirectionOnly(d, kOffsetYSpin);
  ApplyRopRule(d, a);
  if (a.alt) FillCombo(d, kCompression, 11101, kCompressionLevels, 4, a.c.compression, a.s->strings);
}

// Each value read here is written back in Accept, so a new setting needs a line in both.
void Take(Advanced& a) {
  const DriverDevmode& dm = *a.s->working;
  a.c.thinning = dm.imageThinning.get();
  a.c.detail = dm.detailBits.get();
  a.c.render = dm.renderOptions.get();
  a.c.hidden = dm.count1064.get();
  a.c.overprint = dm.overprint.get();
  a.c.cmy = dm.cmyDensity.get();
  a.c.compression = dm.flateLevel.get();
  a.c.appQuality = dm.appQuality.get();
  a.c.x = dm.printOffsetX.get();
  a.c.y = dm.printOffsetY.get();
}


// Without the model's offsets their group goes: the buttons move up into
// its place and the dialog loses its height.
void LayoutOffsetGroup(HWND d, const Advanced& a) {
  if (!GetDlgItem(d, kOffsetGroup) || UsesOffsets(a.s)) return;
  for (int id = kOffsetGroup; id <= 1259; ++id) Show(d, id, false);
  // The lowest group that remains: the compression one in template 1202, the switches in 1201.
  const int reference = a.s->working->flateCompression.get() == 1 ? 1240 : 1220;
  if (!GetDlgItem(d, reference) || !GetDlgItem(d, IDOK)) return;
  const RECT group = DialogItemRect(d, kOffsetGroup), ok = DialogItemRect(d, IDOK);
  // With the remaining group ending at 200, the offsets from 210 to 300 and OK at 310, both values
  // are 100: OK moves to 210, where the offsets began, and the dialog loses the same height.
  const int up = group.bottom - DialogItemRect(d, reference).bottom, shorter = ok.top - group.top;
  for (int id : {IDOK, IDCANCEL, kHelpButton, kDefaults}) {
    if (!GetDlgItem(d, id)) continue;
    const RECT r = DialogItemRect(d, id);
    SetWindowPos(GetDlgItem(d, id), nullptr, r.left, r.top - up, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  }
  RECT frame{};
  GetWindowRect(d, &frame);
  SetWindowPos(d, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top - shorter,
               SWP_NOMOVE | SWP_NOZORDER);
}

void Init(HWND d, Advanced& a) {
  UiState* s = a.s;
  const DriverDevmode& dm = *s->working;
  SetDialogTexts(d,
                 {{1210, 8200}, {1212, 8202}, {1213, 8201}, {1220, 9400}, {1221, 9402}, {1222, 9404}, {1223, 9405},
                  {1224, 7300}, {1225, 9411}, {1226, 9403}, {1227, 9412}, {1228, 9413}, {416, 7805},  {1231, 9416},
                  {1240, 11100}, {1251, 9422}, {1252, 9423}, {1253, 9424}, {1260, 9429}, {1270, 9430}, {1271, 9431},
                  {20, 2207},   {50, 2209},   {IDOK, 2210}, {IDCANCEL, 2211}},
                 s->strings);
  SetDialogTitle(d, 2005, s->strings);
  Take(a);
  // Held until the end of the set-up, so that texts set here do not reach OffsetEdited as the
  // user's typing.
  a.filling = true;
  Refresh(d, a);
  const bool disk = dm.installedOptions.get() & kDmHardDisk;
  const bool blocked = dm.spoolBlocked.get() != 0;
  // The bit is cleared in the copy, so pressing OK also saves job spooling as off. Template 1202
  // does not look at the block and needs just the hard disk.
  if (!a.alt && blocked) a.c.detail &= static_cast<WORD>(~kDetailJobSpool);
  Enable(d, kJobSpool, a.alt ? disk : disk && !blocked);
  Show(d, 1270, true), Enable(d, 1270, true);
  const ModelDefaults* D = Defaults(s);
  const bool showQuality = D && D->UDShowAPQuality.get() != 0;
  Show(d, kAppQuality, showQuality), Enable(d, kAppQuality, showQuality);
  const DWORD caps = s->caps.flags.get();
  if (caps & kCapShortMenu) {
    for (int id : {1224, 1223, 1222, 1225}) Show(d, id, false);
    Enable(d, kJobSpool, false), Show(d, kJobSpool, false);
    // The box is hidden on these models, so its bit is cleared too; otherwise OK would save a
    // setting the user cannot see.
    a.c.detail &= static_cast<WORD>(~kDetailJobSpool);
  }
  if (!(caps & kCapMKK)) Show(d, 1223, false), Enable(d, 1223, false);
  Show(d, 1221, true), Enable(d, 1221, true);
  for (int id = 2789; id <= 2793; ++id) Show(d, id, false);
  // A negative key state means the key is down: the option appears when Ctrl, Alt and Shift are
  // all held while the dialog opens.
  const bool held = GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_MENU) < 0 && GetKeyState(VK_SHIFT) < 0;
  Show(d, kHiddenOption, held), Enable(d, kHiddenOption, held);
  Show(d, 2795, false), Enable(d, 2795, false);
  LayoutOffsetGroup(d, a);
  // Comes after the lines above that may clear the job spool bit, so the box shows what OK would
  // save.
  ShowBoxes(d, a);
  a.filling = false;
}

// Rebuilds the copies from the model's defaults and leaves the DEVMODE alone until OK. A model
// without an entry changes nothing.
void Defaults(HWND d, Advanced& a) {
  const ModelDefaults* D = Defaults(a.s);
  if (!D) return;
  Copies& c = a.c;
  auto bit = [](bool on, WORD b) { return static_cast<WORD>(on ? b : 0); };
  c.thinning = D->UDImageThinOut.get();
  // The low four bits of render survive, the rest is rebuilt. detail starts from zero, so a bit
  // not set below, such as 0x2, ends up off.
  c.render &= 0xF;
  c.detail = 0;
  c.overprint = 0;
  c.detail |= bit(D->UDfDriverExpand.get() != 0, 0x1);
  c.render |= bit(D->UDRop_MultiColor.get() != 0, 0x100);
  if (a.s->caps.flags.get() & kCapMKK)
    c.render |= bit(D->UDAlMatte.get() != 0, 0x20) | bit(D->UDPopBlkGen.get() != 0, 0x1000);
  c.detail |= bit(D->UDTIFF.get() != 0, 0x80) | bit(D->UDAdjLine.get() != 0, 0x8) |
              bit(D->UDSpoolEMF.get() != 0, 0x8000) | bit(D->UDAP_Collate.get() != 0, 0x10) |
              bit(D->UDMaintenanceCycle.get() != 0, 0x20) | bit(D->UDJobSpool.get() != 0, 0x40);
  c.overprint |= bit(D->UDfOverPrint.get() != 0, 0x1);
  if (!a.alt) c.detail |= bit(D->UDBlackLetter.get() != 0, 0x1000);
  c.hidden = 2;
  c.cmy = D->UDCMYDensity.get();
  if (a.alt) c.compression = D->compressionLevel.get();
  c.appQuality = D->UDAPQuality.get();
  // A model that does not use offsets gets zeros, whatever its entry holds.
  const bool offsets = D->UDUseOffset.get() != 0;
  c.x = offsets ? D->UDOffsetX.get() : 0;
  c.y = offsets ? D->UDOffsetY.get() : 0;
  // The offsets now come from the copies, so OK must not read the texts as typed ones.
  a.typed[0] = a.typed[1] = false;
  // Before Refresh, whose ROP rule may force over-printing on and must have the last word on that
  // box.
  ShowBoxes(d, a);
  a.filling = true;
  Refresh(d, a);
  a.filling = false;
}

// Runs on each keystroke and on leaving the field. Text equal to the kept one is ignored, so a
// change counts once; after that the copy follows the text.
void OffsetEdited(HWND d, Advanced& a, int edit, int code) {
  const int k = edit == kOffsetX ? 0 : 1;
  if (code == EN_SETFOCUS) {
    GetDlgItemTextW(d, edit, a.kept[k], 8);
    return;
  }
  if ((code != EN_KILLFOCUS && code != EN_UPDATE) || a.filling) return;
  WCHAR text[8] = {};
  GetDlgItemTextW(d, edit, text, 8);
  if (std::u16string(text) == a.kept[k]) return;
  std::copy(text, text + 8, a.kept[k]);
  a.typed[k] = true;
  LONG v = 0;
  // Unreadable text, such as an empty field, counts as 0 for the copy while the field keeps what
  // was typed.
  if (!ReadOffsetText(text, Us(a.s), !a.alt, false, &v)) v = 0;
  SHORT& copy = k == 0 ? a.c.x : a.c.y;
  if (v != copy) MarkDriverSettingModified(GetParent(d), a.s);
  SendMessageW(GetParent(d), kOwnerChanged, reinterpret_cast<WPARAM>(d), 0);
  // The copy is held to 0..300, but typed is set by now, so OK reads the text itself and refuses a
  // value outside the range.
  copy = static_cast<SHORT>(std::clamp<LONG>(v, 0, kMaxOffset));
}

// The up-down beside an offset: one step of the unit shown, wrapping.
void OffsetSpun(HWND d, Advanced& a, HWND spin, int code, int position) {
  const int id = GetDlgCtrlID(spin);
  if (id != kOffsetXSpin && id != kOffsetYSpin) return;
  const int step = SpinStep(code, position);
  if (!step) return;
  const int edit = id == kOffsetXSpin ? kOffsetX : kOffsetY;
  const bool us = Us(a.s);
  const LONG maximum = us ? kMaxOffsetUs : kMaxOffset;
  WCHAR text[16] = {};
  GetDlgItemTextW(d, edit, text, 16);
  LONG v = 0;
  const int decimals = us ? 2 : 1;
  // Template 1202 reads the text without a sign, 1201 with one. Text that does not parse starts
  // from 0.
  if (a.alt ? ParseFixedPointW(text, decimals, reinterpret_cast<DWORD*>(&v)) != 0
            : ParseSignedFixedPointW(text, decimals, &v) != 0)
    v = 0;
  // From 300 one step up gives 0, and from 0 one step down gives 300, or 118 when inches are
  // shown.
  if (step > 0) v = v >= maximum ? 0 : v + 1;
  else v = v <= 0 ? maximum : v - 1;
  if (!a.alt) v = std::clamp(v, -kMaxOffset, kMaxOffset);
  const std::u16string t = OffsetText(v, us);
  // Set without the filling flag on purpose: the edit's notification takes the step through
  // OffsetEdited, which updates the copy and marks the text as typed.
  SetDlgItemTextW(d, edit, t.c_str());
}

void Scrolled(HWND d, Advanced& a, HWND bar, int code, int thumb) {
  const int id = GetDlgCtrlID(bar);
  const int last = id == kThinningBar ? 3 : id == 2578 ? 4 : id == 2575 ? 2 : -1;
  if (last < 0) return;
  const bool scrollBar = IsScrollBar(bar);
  // Trackbar notifications use the same code values as scroll bar ones, so one switch serves both.
  // A trackbar has already moved when asked; a scroll bar still reports its old place and is
  // stepped below.
  int position = code == SB_THUMBTRACK ? thumb
                 : scrollBar          ? GetScrollPos(bar, SB_CTL)
                                      : static_cast<int>(SendMessageW(bar, TBM_GETPOS, 0, 0));
  switch (code) {
    case SB_LINELEFT: case SB_PAGELEFT:
      MarkDriverSettingModified(GetParent(d), a.s);
      if (scrollBar) --position;
      break;
    case SB_LINERIGHT: case SB_PAGERIGHT:
      MarkDriverSettingModified(GetParent(d), a.s);
      if (scrollBar) ++position;
      break;
    case SB_LEFT: position = 0; break;
    case SB_RIGHT: position = last; break;
    default: break;
  }
  position = std::clamp(position, 0, last);
  DriverDevmode& dm = *a.s->working;
  // Values are stored when the movement ends; until then a scroll bar just has its thumb moved,
  // and the number beside the thinning bar keeps the old value.
  if (code == SB_ENDSCROLL) {
    bool changed = false;
    if (id == kThinningBar) {
      changed = a.c.thinning != kThinning[position];
      a.c.thinning = static_cast<SHORT>(kThinning[position]);
    } else {
      // These two write the DEVMODE at once.
      ze::LeI16& field = id == 2578 ? dm.densitySelector : dm.tonerSave;
      changed = field.get() != position;
      field.set(static_cast<SHORT>(position));
    }
    if (changed) NotifyPageChanged(GetParent(d));
    if (!scrollBar) SendMessageW(bar, TBM_SETPOS, TRUE, position);
  } else if (scrollBar) {
    SetScrollPos(bar, SB_CTL, position, TRUE);
  }
  if (id == kThinningBar) SetDlgItemInt(d, kThinningText, static_cast<UINT>(a.c.thinning), TRUE);
}

// The offset to write: a typed text read as OK reads it, an untouched one
// the stored copy (a value shown rounded in inches is not read back).
bool OffsetAtOk(HWND d, const Advanced& a, int k, LONG* out) {
  // An example of the loss: a stored 300 shows as 1.18 in, and reading that back at OK would give
  // 299.
  if (!a.typed[k]) {
    *out = k == 0 ? a.c.x : a.c.y;
  } else {
    WCHAR text[16] = {};
    GetDlgItemTextW(d, k == 0 ? kOffsetX : kOffsetY, text, 16);
    if (!ReadOffsetText(text, Us(a.s), !a.alt, true, out)) return false;
  }
  // The stored copy is held to the range as well, so an untouched field can also be refused.
  return *out >= 0 && *out <= kMaxOffset;
}

bool Accept(HWND d, Advanced& a) {
  UiState* s = a.s;
  DriverDevmode& dm = *s->working;
  LONG x = 0, y = 0;
  const bool offsets = UsesOffsets(s);
  if (offsets) {
    for (int k = 0; k < 2; ++k) {
      if (OffsetAtOk(d, a, k, k == 0 ? &x : &y)) continue;
      ShowNumberRangeError(d, s->strings, k == 0 ? 9427 : 9428, kMaxOffset, Us(s) ? 1 : 0);
      SetFocus(GetDlgItem(d, k == 0 ? kOffsetX : kOffsetY));
      return false;
    }
  }
  // Driver expansion switched: the scale moves between the two fields.
  const bool was = dm.detailBits.get() & kDetailDriverScaling, now = a.c.detail & kDetailDriverScaling;
  DWORD fields = dm.pub.dmFields.get();
  if (was && !now) {
    dm.pub.dmScale.set(static_cast<SHORT>(dm.driverScale.get()));
    dm.driverScale.set(100);
    fields = dm.scalingOff.get() ? fields & ~DM_SCALE : fields | DM_SCALE;
  } else if (!was && now) {
    // A dmScale of 70 becomes a driverScale of 70 with dmScale at 100. scalingOff remembers
    // whether DM_SCALE was missing, and the branch above uses it to restore the flag when
    // expansion is turned off.
    dm.driverScale.set(dm.pub.dmScale.get());
    dm.pub.dmScale.set(100);
    dm.scalingOff.set((fields & DM_SCALE) ? 0 : 1);
    fields &= ~DM_SCALE;
  }
  dm.imageThinning.set(a.c.thinning);
  dm.renderOptions.set(a.c.render);
  dm.detailBits.set(a.c.detail);
  dm.overprint.set(a.c.overprint);
  dm.cmyDensity.set(a.c.cmy);
  dm.appQuality.set(a.c.appQuality);
  // With application quality on, the DEVMODE no longer declares its print quality field as set.
  fields = a.c.appQuality ? fields & ~DM_PRINTQUALITY : fields | DM_PRINTQUALITY;
  dm.pub.dmFields.set(fields);
  if (a.alt) dm.flateLevel.set(a.c.compression);
  BOOL number = FALSE;
  const UINT hidden = GetDlgItem(d, kHiddenNumber) ? GetDlgItemInt(d, kHiddenNumber, &number, FALSE) : 0;
  // A number in the hidden field wins; if the control is missing or holds no number, the copy is
  // written.
  dm.count1064.set(number ? static_cast<SHORT>(hidden) : a.c.hidden);
  dm.printOffsetX.set(static_cast<SHORT>(offsets ? x : 0));
  dm.printOffsetY.set(static_cast<SHORT>(offsets ? y : 0));
  // These two work on the whole DEVMODE, so they follow the fields set above, and the collate test
  // below reads their result.
  ResolveBlackFinish(dm.bytes());
  UpdateCollateField(dm.bytes());
  const ModelDefaults* D = Defaults(s);
  // The collate state is the DEVMODE's own when the application collates, the driver's otherwise.
  const bool collated = (dm.detailBits.get() & kDetailAppCollate) ? dm.pub.dmCollate.get() != 0 : dm.driverCollate.get() != 0;
  if (IsLongPaper(&s->caps, static_cast<WORD>(dm.pub.dmPaperSize.get())) && D && D->UDSLP_Cut_Disabled.get() == 1 &&
      !collated)
    dm.lpUiCut.set(1);
  return true;
}

// Serves both templates; alt is handed on to the state at WM_INITDIALOG and decides later whether
// the compression list counts.
INT_PTR Procedure(HWND d, UINT message, WPARAM wparam, LPARAM lparam, bool alt) {
  Advanced* a = Of(d);
  switch (message) {
    case WM_INITDIALOG:
      if (!(a = AttachDialogState<Advanced>(d, lparam))) return FALSE;
      a->alt = alt;
      Init(d, *a);
      return TRUE;
    case WM_COMMAND: {
      if (!a) return FALSE;
      const int id = LOWORD(wparam), code = HIWORD(wparam);
      for (const FlagBox& b : kBoxes)
        if (b.id == id && code == BN_CLICKED) {
          WORD& w = WordOf(a->c, b.word);
          // The copy is toggled and the box redrawn from it, so the copy rules even if the control
          // changes its own mark.
          w ^= b.bit;
          Check(d, id, ((w & b.bit) != 0) != b.inverted);
          if (id == kRop) ApplyRopRule(d, *a);
          return TRUE;
        }
      switch (id) {
        case kAppQuality:
          a->c.appQuality = a->c.appQuality ? 0 : 1;
          Check(d, kAppQuality, a->c.appQuality != 0);
          return TRUE;
        case kCmyCombo:
          if (code == CBN_SELCHANGE) {
            const LRESULT at = SendDlgItemMessageW(d, kCmyCombo, CB_GETCURSEL, 0, 0);
            // CB_GETCURSEL gives -1 with nothing selected, which leaves the copy alone. The 16
            // restores the bit that Refresh takes off.
            if (at >= 0) a->c.cmy = static_cast<SHORT>(SendDlgItemMessageW(d, kCmyCombo, CB_GETITEMDATA, at, 0) + 16);
          }
          return TRUE;
        case kCompression:
          if (code == CBN_SELCHANGE && alt) {
            const LRESULT at = SendDlgItemMessageW(d, kCompression, CB_GETCURSEL, 0, 0);
            if (at >= 0) a->c.compression = static_cast<SHORT>(SendDlgItemMessageW(d, kCompression, CB_GETITEMDATA, at, 0));
          }
          return TRUE;
        case kOffsetX: case kOffsetY: OffsetEdited(d, *a, id, code); return TRUE;
        case kDefaults: if (code == BN_CLICKED) Defaults(d, *a); return TRUE;
        case kHelpButton: HtmlHelpW(d, GetDriverHelpFile(a->s->printer), HH_HELP_CONTEXT, 5460); return TRUE;
        case IDOK:
          // A refused offset leaves the dialog open with the focus in the field at fault.
          if (Accept(d, *a)) EndDialog(d, IDOK);
          return TRUE;
        case IDCANCEL: EndDialog(d, IDCANCEL); return TRUE;
        default: return FALSE;
      }
    }
    case WM_HSCROLL:
      // A zero lparam means no control sent the message. The position is read as signed 16 bits.
      if (a && lparam) Scrolled(d, *a, reinterpret_cast<HWND>(lparam), LOWORD(wparam), static_cast<SHORT>(HIWORD(wparam)));
      return TRUE;
    case WM_VSCROLL:
      if (a && lparam) OffsetSpun(d, *a, reinterpret_cast<HWND>(lparam), LOWORD(wparam), static_cast<SHORT>(HIWORD(wparam)));
      return TRUE;
    case WM_HELP:
    case WM_CONTEXTMENU:
      if (a) AnswerContextHelp(message, wparam, lparam, kHelp, GetDriverHelpFile(a->s->printer));
      return TRUE;
    case WM_DESTROY:
      DetachDialogState<Advanced>(d);
      return FALSE;
    default: return FALSE;
  }
}

}  // namespace

// Returns false for empty or unreadable text and then leaves the result untouched. The range is
// not checked here; OffsetEdited clamps and OffsetAtOk refuses.
bool ReadOffsetText(LPCWSTR text, bool usUnits, bool signedText, bool atOk, LONG* tenthsMm) {
  if (!text || !text[0]) return false;
  const int decimals = usUnits ? 2 : 1;
  LONG v = 0;
  if (signedText) {
    if (ParseSignedFixedPointW(text, decimals, &v) != 0) return false;
  } else {
    DWORD u = 0;
    // The bound keeps the unsigned value within a LONG before the cast.
    if (ParseFixedPointW(text, decimals, &u) != 0 || u > 0x7FFFFFFF) return false;
    v = static_cast<LONG>(u);
  }
  // OK cuts the fraction off, while editing rounds to the nearest: 1.18 in becomes 299 at OK and
  // 300 in the copy.
  if (usUnits) v = atOk ? v * 254 / 100 : (v * 2540 + (v < 0 ? -500 : 500)) / 1000;
  *tenthsMm = v;
  return true;
}

INT_PTR CALLBACK AdvancedDlgProc(HWND d, UINT message, WPARAM wparam, LPARAM lparam) {
  return Procedure(d, message, wparam, lparam, false);
}
INT_PTR CALLBACK AdvancedDlgProcAlt(HWND d, UINT message, WPARAM wparam, LPARAM lparam) {
  return Procedure(d, message, wparam, lparam, true);
}

// flateCompression of 1 selects template 1202 with its compression list. Anything but OK, a dialog
// that failed to open included, returns false.
bool RunAdvancedDialog(HWND page, UiState* s) {
  const bool alt = s->working->flateCompression.get() == 1;
  return ResDialogBox(s->dialogs, alt ? 1202 : 1201, page, alt ? AdvancedDlgProcAlt : AdvancedDlgProc,
                      reinterpret_cast<LPARAM>(s)) == IDOK;
}

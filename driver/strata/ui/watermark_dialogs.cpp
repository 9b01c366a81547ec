/*
 * Turns a model's defaults and the working DEVMODE into the store table of the watermark dialogs,
 * runs the list and edit dialogs on them, and writes a chosen entry back into the DEVMODE.
 * StrataRunWatermarkDialog hands the common list dialog a request full of callbacks, all of which
 * find the sheet state through one ListRun. Its Edit callback opens StrataWatermarkEditDlgProc on
 * a StrataWatermarkEdit, which the window keeps in DWLP_USER. There each control message updates
 * the entry first and then the preview, and the `filling` and `edited` flags separate the dialog's
 * own writes from the user's changes.
 */
#include "driver/strata/ui/watermark_dialogs.h"

#include <algorithm>
#include <cstring>

#include "driver/common/dialogs/context_help.h"
#include "driver/common/dialogs/dialog_basics.h"
#include "driver/common/dialogs/watermark_dialog.h"
#include "driver/common/dialogs/watermark_edit.h"
#include "driver/common/dialogs/watermark_fields.h"
#include "driver/core/cap_ini.h"
#include "driver/core/language.h"
#include "driver/core/module_state.h"
#include "driver/strata/modeldata/strata_defaults.h"
#include "driver/strata/modeldata/strata_items.h"
#include "driver/strata/modeldata/strata_lookups.h"
#include "driver/strata/modeldata/strata_model_data.h"
#include "driver/strata/modeldata/strata_resources.h"
#include "driver/strata/ui/page_controls.h"
#include "driver/strata/ui/page_defaults.h"
#include "driver/strata/ui/page_notify.h"
#include "driver/strata/ui/setup_page.h"
#include "platform/files/paths.h"
#include "platform/module/module.h"
#include "platform/ui/common_dialogs.h"
#include "platform/ui/controls.h"
#include "platform/ui/help.h"
#include "platform/ui/message_box.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/spin.h"

namespace {

namespace ids {
constexpr int kPreview = 912, kText = 1011, kSize = 1013, kAngle = 1016, kFont = 1018, kColour = 1019;
constexpr int kFrameFirst = 1021, kFrameLast = 1024, kPosition = 1031, kOffsetsFirst = 1033, kOffsetsLast = 1038;
constexpr int kX = 1034, kY = 1037, kCentre = 2719, kInfoFirst = 1041, kInfoLast = 1044, kChanged = 2715;
}  // namespace ids

constexpr WORD kSelected = 0x1;
const char16_t kCustomColours[] = u"Custom Colors";

// Returns the caller's buffer so that the call can stand inside an expression; the array reference
// makes the compiler insist on 33 characters.
WCHAR* Model(const StrataUiState* s, WCHAR (&out)[33]) {
  s->working->modelName.copy(out, 33);
  return out;
}

// Copies at most N - 1 characters and always terminates, so a long text is cut; a null text gives
// an empty field.
template <size_t N>
void Put(WCHAR (&field)[N], const WCHAR* text) {
  size_t n = 0;
  while (text && n + 1 < N && text[n]) field[n] = text[n], ++n;
  field[n] = 0;
}

// Points from 0.1 mm, and from 1/300 inch.
int PointsOfMm(int tenths) { return tenths * 72 / 254; }
// Integer division drops the fraction: 59 dots give 59 * 72 / 300 = 14 points.
int PointsOfDots(int dots) { return dots * 72 / 300; }

}  // namespace

// Without a state or DEVMODE the table carries only the INI file and the section. With a model
// that is not loaded, `defaults` stays zeroed, but the job-information text is still read.
WatermarkStoreTable StrataWatermarkTable(const StrataUiState* s) {
  WatermarkStoreTable t{};
  t.iniFile = MachineIniPath();
  WCHAR section[64] = {};
  LoadModuleString(kStrWatermarkSection, section, 64);
  t.section = section;
  if (!s || !s->working) return t;
  WCHAR model[33] = {};
  Model(s, model);
  WCHAR path[MAX_PATH] = {};
  GetJobInfoWmkPath(s->printer, model, path, MAX_PATH);
  // An empty path counts as no module, and so does a path whose file does not exist.
  t.infoModulePresent = path[0] && FileExists(path);
  WatermarkListEntry& d = t.defaults;
  if (const StrataModelDefaults* m = StrataFindModelDefaults(model)) {
    // The numbers are byte offsets into the model's default block; the third argument gives the
    // field's width where it is 4 bytes or 1. They must move together with the block's layout.
    t.jobInfoDefault = StrataDefault(*m, 2392) != 0;
    d.size = static_cast<WORD>(StrataDefault(*m, 482));
    d.angle = static_cast<SHORT>(StrataDefault(*m, 484));
    d.weight = StrataDefault(*m, 552, 4);
    d.italic = static_cast<BYTE>(StrataDefault(*m, 556, 1));
    d.color = static_cast<DWORD>(StrataDefault(*m, 560, 4)) & 0xFFFFFF;
    d.offsetX = StrataDefault(*m, 568, 4);
    d.offsetY = StrataDefault(*m, 572, 4);
    d.basePosition = static_cast<SHORT>(StrataDefault(*m, 576));
    d.trim = static_cast<SHORT>(StrataDefault(*m, 578));
    // The default face: the block's LOGFONTW face name.
    const BYTE* face = reinterpret_cast<const BYTE*>(m) + sdef::watermarkFont;
    // Reads 31 little-endian UTF-16 units byte by byte, which needs no alignment, and sets the
    // last place to zero in case the stored name fills its field.
    for (int i = 0; i < 31; ++i) d.faceName[i] = static_cast<WCHAR>(ze::LoadLe<uint16_t>(face + 2 * i));
    d.faceName[31] = 0;
  }
  WCHAR text[64] = {};
  StrataLoadResString(s->modules.strings, 1706, text, 64);
  t.jobInfoText = text;
  return t;
}

// Reads the stored watermarks into `list`, passing the name the DEVMODE holds. Returns 1 and
// leaves the list alone when the state, its DEVMODE or the list is missing. What comes back in
// `found` is dropped here.
int StrataLoadWatermarkList(const StrataUiState* s, const WatermarkStoreTable& table, HandleList* list) {
  if (!s || !s->working || !list) return 1;
  WCHAR named[21] = {}, found[64] = {};
  s->working->watermarkName.copy(named, 21);
  return LoadWatermarkList(table, list, named, found);
}

// Copies every part of the entry into the DEVMODE, so nothing of the previous watermark is left
// behind. The key goes through a 20-character buffer and is cut to 19 characters. The offsets
// narrow to 16 bits, which the edit dialog's range of -1000 to 1000 fits.
void StrataApplyWatermarkEntry(StrataDevmode& dm, const WatermarkListEntry& e) {
  WCHAR key[20] = {};
  Put(key, e.id);
  dm.watermarkName.set(key);
  dm.watermarkText.set(e.text);
  dm.watermarkFace.set(e.faceName);
  std::memset(&dm.field706, 0, 2);
  dm.watermarkSize.set(e.size);
  dm.watermarkAngle.set(e.angle);
  dm.watermarkColor.set(e.color);
  dm.watermarkOffsetX.set(static_cast<SHORT>(e.offsetX));
  dm.watermarkOffsetY.set(static_cast<SHORT>(e.offsetY));
  dm.watermarkItalic.set(e.italic);
  dm.watermarkWeight.set(e.weight);
  dm.watermarkCharSet.set(e.charSet);
  dm.watermarkPosition.set(e.basePosition);
  dm.watermarkTrim.set(e.trim);
  dm.watermarkOptions.set(static_cast<SHORT>(e.infoItems));
}

// Sends the whole entry, then the paper it lies on, to the preview control of `dialog`. Without a
// state or DEVMODE the paper messages are left out. The entry's values go with wparam 0 here,
// while the edit dialog's single-value updates send 1.
void PushWatermarkPreview(HWND dialog, const StrataUiState* s, const WatermarkListEntry& e) {
  auto send = [&](UINT m, WPARAM wp, LPARAM lp) { SendDlgItemMessageW(dialog, ids::kPreview, m, wp, lp); };
  // Both offsets share one lparam as 16-bit halves; -5 travels as 0xFFFB and has to be read back
  // as a signed word.
  send(0x1108, 0, MAKELPARAM(static_cast<WORD>(e.offsetX), static_cast<WORD>(e.offsetY)));
  send(0x110B, 0, e.size);
  send(0x110F, 0, reinterpret_cast<LPARAM>(e.text));
  send(0x110D, 0, static_cast<LPARAM>(e.color & 0xFFFFFF));
  send(0x1123, 0, e.basePosition);
  send(0x1127, 0, e.trim);
  // The entry holds -180 to 180, the preview gets 0 to 360: -45 is sent as 315.
  send(0x110A, 0, e.angle < 0 ? e.angle + 360 : e.angle);
  // `font` lives only until this function returns. That is enough for the message itself, because
  // SendDlgItemMessageW comes back only after the control has handled it.
  LOGFONTW font = WatermarkEntryFont(e);
  send(0x1109, 0, reinterpret_cast<LPARAM>(&font));
  // The paper in points as oriented: a custom size from the DEVMODE, else
  // the model's paper, and its printable margins.
  if (s && s->working) {
    const StrataDevmode& dm = *s->working;
    const bool landscape = dm.pub.dmOrientation.get() == 2;
    const LONG paper = dm.pub.dmPaperSize.get();
    const LONG row = StrataFindPaperSizeIndex(&s->caps, paper);
    int w = dm.pub.dmPaperWidth.get(), h = dm.pub.dmPaperLength.get();
    // For these sizes, for a paper the model does not list (row < 0) and for rows with flag bit 1,
    // the DEVMODE's own width and length stand. The row test comes before the flags call, so a
    // negative row is never looked up there.
    const bool custom = paper == 256 || paper == 263 || paper == 264 || row < 0 ||
                        (StrataGetPaperSizeFlags(&s->caps, row) & 1);
    if (!custom) {
      WORD size[2] = {};
      StrataGetPaperDimensions(&s->caps, row, size);
      w = size[0], h = size[1];
    }
    // Swapped before any scaling, because the printable size fetched below is already oriented and
    // is subtracted from these values.
    if (landscape) std::swap(w, h);
    // 2100 by 2970 tenths of a millimetre become 595 by 841 points, or 841 by 595 in landscape.
    send(0x1107, 1, MAKELPARAM(PointsOfMm(w), PointsOfMm(h)));
    WORD printable[2] = {};
    GetPaperOrientedSize(&s->caps, row < 0 ? -1 : row, static_cast<SHORT>(landscape ? 2 : 1), printable);
    // The margin is half of what the printable area leaves of the paper, in 1/300 inch. A width of
    // 2100 is 2480 dots; with 2362 printable, 118 remain, so each side gets 59. A printable size
    // of 0 gives no margin, and one larger than the paper is held at 0 instead of going negative.
    const int dotsW = w * 300 / 254, dotsH = h * 300 / 254;
    const int mx = printable[0] ? std::max(0, (dotsW - printable[0]) / 2) : 0;
    const int my = printable[1] ? std::max(0, (dotsH - printable[1]) / 2) : 0;
    send(0x1124, 1, MAKELPARAM(PointsOfDots(mx), PointsOfDots(my)));
    // The model's own pair of distances, also in 1/300 inch, is sent only when its default block
    // is loaded.
    WCHAR model[33] = {};
    if (const StrataModelDefaults* m = StrataFindModelDefaults(Model(s, model)))
      send(0x1125, 1, MAKELPARAM(PointsOfDots(StrataDefault(*m, 580)), PointsOfDots(StrataDefault(*m, 582))));
  }
  send(0x1132, reinterpret_cast<WPARAM>(s ? s->modules.dialogs : nullptr), 0);
}

namespace {

// The list dialog's context: the sheet state, and the store and list the
// edit dialog it opens works with. `working` reads the state's DEVMODE at
// each call, as the flag accessors did on the state itself.
struct ListRun {
  struct Working {
    StrataUiState* s;
    StrataDevmode* operator->() const { return s->working; }
  };
  StrataUiState* state;
  const WatermarkStoreTable* table;
  HandleList* list;
  bool mayChange;
  Working working;
};
// Every callback casts its context this way, so the context given to the request must be a ListRun
// and nothing else.
StrataUiState* StateOf(void* c) { return static_cast<ListRun*>(c)->state; }
const ContextHelpId kListHelp[] = {{910, 5180}, {1010, 5180}, {911, 5180}, {912, 5181}, {913, 5182}, {914, 5183},
                                   {915, 5184}, {916, 5185}, {20, 5027},  {50, 5047},  {1, 5011},   {2, 5012},
                                   {0, 0}};
constexpr UINT kStrKeepChanges = 4313, kStrWatermarksNotSaved = 3906;

void ApplyToDevmode(void* c, const WatermarkListEntry& e, bool) { StrataApplyWatermarkEntry(*StateOf(c)->working, e); }
// The change is reported to the dialog's parent, not to the dialog itself; without a parent
// nothing is sent.
void PageChanged(HWND dialog, void*) {
  if (HWND page = GetParent(dialog)) StrataNotifyPageChanged(page);
}
void Show(HWND dialog, void* c, const WatermarkListEntry& e) { PushWatermarkPreview(dialog, StateOf(c), e); }

// The caller's entry is assigned only after IDOK, so Cancel leaves it as it was. The list goes
// along as well, because LeaveEdit can store an entry into it directly.
bool Edit(HWND owner, void* c, WatermarkListEntry* entry) {
  const ListRun& run = *static_cast<ListRun*>(c);
  StrataWatermarkEdit edit{run.state, *run.table, *entry, run.list};
  if (ResDialogBox(edit.state->modules.dialogs, 1000, owner, StrataWatermarkEditDlgProc,
                   reinterpret_cast<LPARAM>(&edit)) != IDOK)
    return false;
  *entry = edit.entry;
  return true;
}

}  // namespace

// Returns true only when the dialog ends with IDOK. The list is the state's own `watermarks`, not
// a copy, so what the dialog does to it is still there afterwards.
bool StrataRunWatermarkDialog(HWND owner, StrataUiState* s, const WatermarkStoreTable& table) {
  if (!s || !s->working) return false;
  // The document sheet read the list when it opened; a host's state reads
  // it now.
  HandleList& list = s->watermarks;
  // An item size of 0 marks a list that has not been set up yet; a list already read is kept with
  // its changes.
  if (!list.itemSize) StrataLoadWatermarkList(s, table, &list);
  WatermarkDialogRequest r;
  r.table = table;
  r.list = &list;
  r.strings = s->modules.strings;
  // `run` points at `r.table` and the dialog gets pointers to both, so they must outlive it. They
  // do, since ResDialogBox returns only when the dialog has ended.
  ListRun run{s, &r.table, &list, s->mayChange, {s}};
  SetWatermarkSheet(r, &run);
  r.apply = ApplyToDevmode;
  r.edit = Edit;
  r.pageChanged = PageChanged;
  r.show = Show;
  r.defaults = [](void* c, bool allPages) {
    if (allPages) StrataResetAllPagesToDefaults(StateOf(c));
    else StrataResetWatermarkDefaults(StateOf(c), kStrataModelSource);
  };
  r.settings.fill = [](HWND d, void* c) { StrataFillDriverSettingCombo(d, StateOf(c)); };
  r.settings.selected = [](HWND d, void* c) { return StrataOnDriverSettingSelected(d, StateOf(c)); };
  r.settings.save = [](HWND d, void* c) { StrataSaveDriverSettingAs(d, StateOf(c)); };
  r.settings.remove = [](HWND d, void* c) { StrataDeleteDriverSetting(d, StateOf(c)); };
  r.helpFile = StrataHelpFilePath();
  r.helpTopic = 5170;
  r.help = kListHelp;
  r.leaveQuestion = kStrKeepChanges;
  r.notSaved = kStrWatermarksNotSaved;
  return ResDialogBox(s->modules.dialogs, 901, owner, WatermarkDlg, reinterpret_cast<LPARAM>(&r)) == IDOK;
}

namespace {

// The edit dialog's own state, kept on its window from WM_INITDIALOG on.
StrataWatermarkEdit* Of(HWND d) { return reinterpret_cast<StrataWatermarkEdit*>(GetWindowLongPtrW(d, DWLP_USER)); }
constexpr int kHelpButton = 50;
const ContextHelpId kEditHelp[] = {
    {2716, 5200}, {1011, 5200}, {1012, 5201}, {1013, 5201}, {1014, 5201}, {1015, 5202}, {1016, 5202}, {1017, 5202},
    {1019, 5204}, {1018, 5203}, {912, 5181},  {1020, 5205}, {1021, 5205}, {1022, 5205}, {1023, 5205}, {1024, 5205},
    {1030, 5206}, {1031, 5206}, {1032, 5206}, {1033, 5206}, {1034, 5206}, {1035, 5206}, {1036, 5206}, {1037, 5206},
    {1038, 5206}, {1040, 5208}, {1041, 5208}, {1042, 5208}, {1043, 5208}, {1044, 5208}, {50, 5047},   {1, 5011},
    {2, 5012},    {0, 0}};

void Enable(HWND d, int id, bool on) { EnableWindow(GetDlgItem(d, id), on ? TRUE : FALSE); }

// The offsets and the frame mean nothing for a text repeated over the page.
void EnableForPosition(HWND d, int position) {
  // 7 is the eighth position, which Fill offers only under its job-information condition.
  const bool placed = position != 7;
  for (int id = ids::kOffsetsFirst; id <= ids::kOffsetsLast; ++id) Enable(d, id, placed);
  for (int id = ids::kFrameFirst; id <= ids::kFrameLast; ++id) Enable(d, id, placed);
  Enable(d, ids::kCentre, placed);
}

// Shows the entry in all controls. `filling` must be set first: writing an edit raises EN_CHANGE,
// and a change of X would otherwise make PushOffsets read a Y field that is still empty, and beep.
void Fill(HWND d) {
  const WatermarkListEntry& e = Of(d)->entry;
  Of(d)->filling = true;
  LimitWatermarkEdits(d);
  SetDlgItemTextW(d, ids::kText, e.text);
  SetDlgItemInt(d, ids::kSize, e.size, FALSE);
  // The cast only suits the parameter type; with TRUE as the last argument, a negative angle is
  // still shown with its sign.
  SetDlgItemInt(d, ids::kAngle, static_cast<UINT>(e.angle), TRUE);
  SetDlgItemInt(d, ids::kX, static_cast<UINT>(e.offsetX), TRUE);
  SetDlgItemInt(d, ids::kY, static_cast<UINT>(e.offsetY), TRUE);
  // Positions 10100 on: the eighth (repeated job information) only where
  // the model prints the information itself.
  const int positions = (!Of(d)->table.infoModulePresent && Of(d)->table.jobInfoDefault) ? 8 : 7;
  FillWatermarkPositions(d, positions, e.basePosition, StrataLoadResString, Of(d)->state->modules.strings);
  // Only the button is clamped: a stored trim of 9 checks the fourth button, while the entry keeps
  // its 9.
  CheckRadioButton(d, ids::kFrameFirst, ids::kFrameLast, ids::kFrameFirst + std::clamp<int>(e.trim, 0, 3));
  // The bars at the values, the spins only telling a direction.
  const LONG values[4] = {e.size, e.angle, e.offsetX, e.offsetY};
  // The order size, angle, X, Y must match kWatermarkNumberFields, which other functions here
  // index by number. A value outside its field's range puts the bar at the nearest end.
  for (int i = 0; i < 4; ++i) {
    const WatermarkNumberField& f = kWatermarkNumberFields[i];
    SetWatermarkBar(d, f.bar, f.low, f.high, std::clamp(values[i], f.low, f.high));
    SendDlgItemMessageW(d, f.spin, UDM_SETRANGE, 0, MAKELONG(0, -1));
    SendDlgItemMessageW(d, f.spin, UDM_SETPOS, 0, values[i]);
  }
  CheckWatermarkItems(d, e.infoItems);
  EnableForPosition(d, e.basePosition);
  Enable(d, IDOK, e.text[0] != 0);
  Of(d)->filling = false;
  PushWatermarkPreview(d, Of(d)->state, e);
}

// A number of an edit within its range; false (and a beep) without one.
bool Number(HWND d, int id, bool isSigned, int low, int high, int* out) {
  // GetDlgItemInt fails on an empty field or a lone minus sign, and then `out` is left untouched,
  // so callers keep their last good value. A number out of range is no failure: 700 for a limit of
  // 600 gives 600, though the edit still shows 700.
  BOOL ok = FALSE;
  const int v = static_cast<int>(GetDlgItemInt(d, id, &ok, isSigned ? TRUE : FALSE));
  if (!ok) {
    MessageBeep(0);
    return false;
  }
  *out = std::clamp(v, low, high);
  return true;
}

// Takes a typed text into the entry, or refuses it as a whole. OK and the changed-state button are
// available only while there is text.
void TextChanged(HWND d) {
  WCHAR text[64] = {};
  GetDlgItemTextW(d, ids::kText, text, 64);
  // Characters from the space on, never a comma: the stored value is comma-separated.
  bool clean = true;
  for (const WCHAR* c = text; *c; ++c) clean = clean && *c >= 32 && *c != u',';
  if (!clean) {
    MessageBeep(0);
    // The entry still holds the last accepted text, so the whole change is undone: pasting "A,B"
    // brings back what stood there before, not "AB".
    SetDlgItemTextW(d, ids::kText, Of(d)->entry.text);
    return;
  }
  Put(Of(d)->entry.text, text);
  SendDlgItemMessageW(d, ids::kPreview, 0x110F, 1, reinterpret_cast<LPARAM>(Of(d)->entry.text));
  Enable(d, IDOK, text[0] != 0);
  Enable(d, ids::kChanged, text[0] != 0);
}

// Takes both offsets or neither, since the preview gets them in one message. When X does not
// parse, Y is not tried, so there is only one beep.
void PushOffsets(HWND d) {
  int x = 0, y = 0;
  if (!Number(d, ids::kX, true, -1000, 1000, &x) || !Number(d, ids::kY, true, -1000, 1000, &y)) return;
  Of(d)->entry.offsetX = x, Of(d)->entry.offsetY = y;
  SetWatermarkBar(d, kWatermarkNumberFields[2].bar, -1000, 1000, x);
  SetWatermarkBar(d, kWatermarkNumberFields[3].bar, -1000, 1000, y);
  SendDlgItemMessageW(d, ids::kPreview, 0x1108, 1, MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
}

void ChooseFont(HWND d) {
  WatermarkListEntry& e = Of(d)->entry;
  LOGFONTW font = WatermarkEntryFont(e);
  const int size = ChooseWatermarkFont(d, &font);
  // A size of 0 means no font was chosen, and the entry stays unchanged.
  if (!size) return;
  Put(e.faceName, font.lfFaceName);
  e.size = static_cast<WORD>(size);
  e.weight = font.lfWeight;
  e.italic = font.lfItalic;
  e.charSet = font.lfCharSet;
  SetDlgItemInt(d, ids::kSize, e.size, FALSE);
  PushWatermarkPreview(d, Of(d)->state, e);
}

// A user change with text in the entry: the changed-state button lights.
void MarkEdited(HWND d) {
  // Does nothing once `edited` is set, so the button is enabled a single time. While the text is
  // empty the change is not recorded at all.
  if (Of(d)->edited || Of(d)->filling || !Of(d)->entry.text[0]) return;
  Enable(d, ids::kChanged, true);
  Of(d)->edited = true;
}

// Reads the number fields once more before the entry is used. A field that does not parse keeps
// the entry's value. The text needs no reading, because TextChanged keeps it current.
void ReadFields(HWND d) {
  WatermarkListEntry& e = Of(d)->entry;
  int size = e.size, angle = e.angle;
  if (Number(d, ids::kSize, false, 1, 600, &size)) e.size = static_cast<WORD>(size);
  if (Number(d, ids::kAngle, true, -180, 180, &angle)) e.angle = static_cast<SHORT>(angle);
  PushOffsets(d);
}

// Leaving the dialog as a page: changes not stored may be kept first. The
// page is always left.
bool LeaveEdit(HWND d, StrataUiState* s) {
  // Asks only about recorded changes to an entry with text, and only if the question can be
  // loaded. On Yes the entry is stored if there is a list and the entry has a key. `edited` is
  // cleared whatever the answer, so the same changes are not asked about twice.
  if (Of(d)->edited && Of(d)->entry.text[0]) {
    WCHAR question[256] = {}, caption[128] = {};
    if (StrataLoadResString(s->modules.strings, kStrKeepChanges, question, 256) > 0) {
      StrataLoadResString(s->modules.strings, 3801, caption, 128);
      if (MessageBoxW(d, question, caption, MB_YESNO) == IDYES) {
        ReadFields(d);
        if (Of(d)->list && Of(d)->entry.id[0]) StoreWatermarkDefinition(Of(d)->list, &Of(d)->entry);
      }
    }
  }
  Of(d)->edited = false;
  return true;
}

}  // namespace

// Works directly on the entry in the StrataWatermarkEdit passed at WM_INITDIALOG, so the opener
// sees every change there and decides by the result whether to use it. Messages can arrive before
// that pointer is set, hence the null tests in the other cases.
INT_PTR CALLBACK StrataWatermarkEditDlgProc(HWND d, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG: {
      SetWindowLongPtrW(d, DWLP_USER, lparam);
      StrataWatermarkEdit* edit = Of(d);
      if (!edit) return TRUE;
      WCHAR caption[128] = {};
      if (StrataLoadResString(edit->state->modules.strings, 10400, caption, 128) > 0) SetWindowTextW(d, caption);
      // Corrected before Fill, so that the controls and the preview start from the same values.
      CorrectWatermarkEntry(&edit->entry);
      edit->edited = false;
      Fill(d);
      Enable(d, ids::kChanged, false);
      // Must come after Fill, because EnableForPosition switches the offset controls on again.
      if (!edit->state->mayChange)
        for (int id : {ids::kText, ids::kSize, ids::kAngle, ids::kColour, ids::kX, ids::kY, ids::kFont, 1014, 1017,
                       2721, 2722, 1012, 1015, 1033, 1036})
          Enable(d, id, false);
      return TRUE;
    }
    case WM_COMMAND: {
      StrataWatermarkEdit* edit = Of(d);
      if (!edit) {
        if (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL) EndDialog(d, LOWORD(wparam));
        return TRUE;
      }
      const int id = LOWORD(wparam), code = HIWORD(wparam);
      WatermarkListEntry& e = edit->entry;
      // Notifications caused by Fill's own writes stop here; OK and Cancel still get through.
      if (edit->filling && id != IDOK && id != IDCANCEL) return TRUE;
      const bool typed = (id == ids::kText || id == ids::kSize || id == ids::kAngle || id == ids::kX || id == ids::kY) &&
                         code == EN_CHANGE;
      const bool pressed = id == ids::kCentre || id == ids::kFont || id == ids::kColour ||
                           (id == ids::kPosition && code == CBN_SELCHANGE) ||
                           (id >= ids::kFrameFirst && id <= ids::kFrameLast) ||
                           (id >= ids::kInfoFirst && id <= ids::kInfoLast);
      // The destructor runs at each return of this case, after the handler has updated the entry.
      // MarkEdited tests the entry's text, so the first character typed into an empty field counts
      // only because it is stored by then.
      struct MarkAfter {
        HWND d;
        bool on;
        ~MarkAfter() {
          if (on) MarkEdited(d);
        }
      } markAfter{d, typed || pressed};
      switch (id) {
        case IDOK:
          ReadFields(d);
          EndDialog(d, IDOK);
          return TRUE;
        case IDCANCEL: EndDialog(d, IDCANCEL); return TRUE;
        case kHelpButton: HtmlHelpW(d, StrataHelpFilePath(), HH_HELP_CONTEXT, 5207); return TRUE;
        case 20:
        case 21:
          // As in the list dialog: the watermark, or every page, back to the
          // model's defaults; the entry being edited stays as typed.
          if (!edit->state->mayChange) return TRUE;
          if (id == 21) StrataResetAllPagesToDefaults(edit->state);
          else StrataResetWatermarkDefaults(edit->state, kStrataModelSource);
          return TRUE;
        case ids::kText:
          if (code == EN_CHANGE) TextChanged(d);
          return TRUE;
        case ids::kSize:
          if (code == EN_CHANGE) {
            int size = 0;
            if (Number(d, ids::kSize, false, 1, 600, &size)) {
              // The comparison must precede the assignment below, as it tells whether the bar has
              // to move.
              if (size != e.size) SetWatermarkBar(d, kWatermarkNumberFields[0].bar, 1, 600, size);
              e.size = static_cast<WORD>(size);
              SendDlgItemMessageW(d, ids::kPreview, 0x110B, 1, size);
            }
          }
          return TRUE;
        case ids::kAngle:
          if (code == EN_CHANGE) {
            int angle = 0;
            if (Number(d, ids::kAngle, true, -180, 180, &angle)) {
              if (angle != e.angle) SetWatermarkBar(d, kWatermarkNumberFields[1].bar, -180, 180, angle);
              e.angle = static_cast<SHORT>(angle);
              SendDlgItemMessageW(d, ids::kPreview, 0x110A, 1, angle < 0 ? angle + 360 : angle);
            }
          }
          return TRUE;
        case ids::kX:
        case ids::kY:
          if (code == EN_CHANGE) PushOffsets(d);
          return TRUE;
        case ids::kCentre:
          // Each of these writes can raise EN_CHANGE and run PushOffsets by itself, the first time
          // with the new X and the old Y. The call that follows sets both to 0 in any case.
          SetDlgItemInt(d, ids::kX, 0, TRUE);
          SetDlgItemInt(d, ids::kY, 0, TRUE);
          PushOffsets(d);
          return TRUE;
        case ids::kFont: ChooseFont(d); return TRUE;
        case ids::kColour:
          if (ChooseWatermarkColor(d, edit->table.iniFile, kCustomColours, &e)) {
            // Only the three colour bytes are kept, as in the model's default.
            e.color &= 0xFFFFFF;
            SendDlgItemMessageW(d, ids::kPreview, 0x110D, 1, static_cast<LPARAM>(e.color));
          }
          return TRUE;
        case ids::kPosition:
          if (code == CBN_SELCHANGE) {
            const LRESULT at = SendDlgItemMessageW(d, ids::kPosition, CB_GETCURSEL, 0, 0);
            if (at < 0) return TRUE;
            // The position comes from the item's data, not from its place in the list, so the two
            // need not agree.
            const int position = static_cast<int>(SendDlgItemMessageW(d, ids::kPosition, CB_GETITEMDATA,
                                                                      static_cast<WPARAM>(at), 0) & 0xFF);
            e.basePosition = static_cast<SHORT>(position);
            SendDlgItemMessageW(d, ids::kPreview, 0x1123, 1, position);
            // A new position always starts without an offset; the old one is not carried over.
            SetDlgItemInt(d, ids::kX, 0, TRUE);
            SetDlgItemInt(d, ids::kY, 0, TRUE);
            PushOffsets(d);
            EnableForPosition(d, position);
          }
          return TRUE;
        default:
          if (id >= ids::kFrameFirst && id <= ids::kFrameLast) {
            // The button's place in its group is the value: 1023 gives a trim of 2.
            e.trim = static_cast<SHORT>(id - ids::kFrameFirst);
            CheckRadioButton(d, ids::kFrameFirst, ids::kFrameLast, id);
            SendDlgItemMessageW(d, ids::kPreview, 0x1127, 1, e.trim);
            return TRUE;
          }
          if (id >= ids::kInfoFirst && id <= ids::kInfoLast) {
            // Toggles one of four items counted from 0, so 1043 is item 2; the check marks are
            // then redrawn from the new set.
            e.infoItems = ToggleWatermarkItem(e.infoItems, id - ids::kInfoFirst);
            CheckWatermarkItems(d, e.infoItems);
            return TRUE;
          }
          return FALSE;
      }
    }
    case WM_HSCROLL:
    case WM_VSCROLL:
      // `lparam` is the window of the bar that moved. The change is recorded only when
      // ScrollWatermarkField reports that it handled it.
      if (Of(d) && Of(d)->state->mayChange && ScrollWatermarkField(d, wparam, reinterpret_cast<HWND>(lparam)))
        MarkEdited(d);
      return TRUE;
    case WM_NOTIFY:
      // Hosted as a page: help, apply and reset as the other pages answer.
      if (!Of(d)) return FALSE;
      return StrataAnswerPageNotify(d, Of(d)->state, lparam, 5170, LeaveEdit);
    case WM_HELP:
    case WM_CONTEXTMENU:
      ShowContextHelpPopup(HelpTarget(message, wparam, lparam), kEditHelp, StrataHelpFilePath());
      return TRUE;
    default: return FALSE;
  }
}

// Hosts and tests: the list dialog on a Strata DEVMODE (1868 bytes) of a
// loaded model, under `owner`; the DEVMODE gets what the dialog chose.
// `infoModule` and `infoDefault` (-1: as the model and the printer have
// them) stand in for the job-information module and the model's setting.
extern "C" ZE_EXPORT int WINAPI StrataWatermarkDialogHost(BYTE* dm, HWND owner, int infoModule, int infoDefault) {
  // -1 reports a null DEVMODE or a model that is not loaded, distinct from IDOK and IDCANCEL.
  if (!dm) return -1;
  auto s = HostState(dm);
  if (!s) return -1;
  WCHAR model[33] = {};
  s->modules = LoadStrataResourceModules(Model(s.get(), model), true);
  s->mayChange = true;
  WatermarkStoreTable table = StrataWatermarkTable(s.get());
  // Overrides go in after the table is built; a negative value leaves what was found there.
  if (infoModule >= 0) table.infoModulePresent = infoModule != 0;
  if (infoDefault >= 0) table.jobInfoDefault = infoDefault != 0;
  const bool ok = StrataRunWatermarkDialog(owner, s.get(), table);
  // Copied back after Cancel too, so a reset to defaults made in the dialog reaches the caller
  // either way.
  std::memcpy(dm, &s->workCopy, sizeof s->workCopy);
  FreeStrataResourceModules(s->modules);
  return ok ? IDOK : IDCANCEL;
}

// The device sheet's page (template 400): the installed trays, duplex
// unit, hard disk, job spool and finisher, the two option switches, the
// printer picture, the printer's own report through the network option
// module, and the PC environment and about buttons. It edits the sheet's
// device options; the sheet writes them when it is confirmed.

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "driver/common/dialogs/device_settings.h"
#include "driver/common/dialogs/dialog_basics.h"
#include "driver/core/language.h"
#include "driver/core/model_layout.h"
#include "platform/files/profile.h"
#include "platform/module/module.h"
#include "platform/module/resource.h"
#include "platform/ui/property_sheet.h"
#include "platform/spooler/printer_ansi.h"
#include "platform/spooler/spooler.h"
#include "platform/strings/wide.h"
#include "platform/ui/controls.h"
#include "platform/ui/help.h"
#include "platform/ui/list_view.h"
#include "platform/ui/paint.h"
#include "platform/ui/spin.h"
#include "xpsplugin/controls/xps_dialog_functions.h"
#include "xpsplugin/modeldata/xps_capability.h"
#include "xpsplugin/pages/xps_job_pages.h"
#include "xpsplugin/pages/xps_page_common.h"
#include "xpsplugin/pages/xps_pages.h"

#ifndef WM_CHILDACTIVATE
// Edits the installed options held in the sheet's device options and keeps a picture of the
// printer in step with them. The page procedure makes a DevicePageWork at WM_INITDIALOG and
// repaints from the options at each WM_CHILDACTIVATE. Clicks go through Command to the toggles; a
// spin step just writes the tray edit, whose change notification leads to TraysTyped, where the
// count is checked and stored. ReadFromPrinter takes over what the printer reports in one go and
// then repaints.
#define WM_CHILDACTIVATE 0x0022u
#endif

namespace {

constexpr int kTrayEdit = 412, kTraySpin = 413, kDuplexBox = 414, kDiskBox = 415, kSpoolBox = 416, kFinisherBox = 417;
constexpr int kPicture = 420, kOptionList = 431, kNetworkRead = 432, kEnvironment = 440, kAbout = 442;
constexpr int kFirstSwitch = 2749, kSecondSwitch = 2750, kLogo = 60;
constexpr WORD kFinisher = 0x1, kDisk = 0x2, kDuplexUnit = 0x8, kJobSpool = 0x20;
constexpr DWORD kCapDuplexUnit = 0x20, kCapOptionTray = 0x4000000, kCapOperationPanel = 0x8000000;
constexpr DWORD kHelpDevicePage = 5312;
constexpr int kVerticalScrollWidth = 17;  // the list's own scroll bar


// Bounds of the tray count for a group of models; stepping past one end comes round to the other.
struct TrayRow {
  int minimum, maximum;
};
// Indexed by the result of TrayRowOf, so the order here and the numbers returned there belong
// together.
constexpr TrayRow kTrayRows[] = {{1, 5}, {1, 3}, {1, 2}, {1, 1}};
// The row of the last page made in the process; a model of no list keeps it.
int g_trayRow = 0;

// A page's own, on its window (GWLP_USERDATA: DWLP_USER holds the sheet
// state) from WM_INITDIALOG to WM_DESTROY, so that two sheets' pages live at
// once apart.
struct DevicePageWork {
  WCHAR keptTrays[kXpsKeptEditChars] = u"0";
  bool settingTrays = false;  // the page writes the tray edit itself
  // The printer's names, refreshed at each activation; the option module takes the ANSI one.
  WCHAR printerName[256] = {};
  // At two bytes a character, 255 characters and the terminator take 511 bytes, the size passed to
  // the conversion; the last byte stays zero.
  char printerAnsi[512] = {};
};
// Falls back to one static object when the window holds none, as for a message that comes before
// WM_INITDIALOG or after WM_DESTROY has cleared the slot.
DevicePageWork& WorkOf(HWND page) {
  static DevicePageWork none;
  auto* work = reinterpret_cast<DevicePageWork*>(GetWindowLongPtrW(page, GWLP_USERDATA));
  return work ? *work : none;
}

const XpsItemText kTexts[] = {{2801, 10000}, {410, 7801},  {411, 7802}, {2749, 4000}, {2750, 4001},
                              {414, 7807},   {415, 7804},  {416, 7805}, {417, 7803},  {430, 10001},
                              {432, 10002},  {650, 10003}, {440, 11003}, {441, 11004}, {442, 7700},
                              {140, 9601},   {142, 9602},  {143, 9603}, {-1, 0}};
const ContextHelpId kHelp[] = {{410, 5300}, {411, 5301}, {412, 5301}, {413, 5301}, {2749, 5301}, {2750, 5301},
                               {414, 5302}, {415, 5303}, {416, 5304}, {417, 5305}, {420, 5306}, {430, 5308},
                               {431, 5308}, {432, 5307}, {650, 5046}, {440, 5313}, {441, 5314}, {442, 5311},
                               {60, 5010},  {0, 0}};
const int kEditControls[] = {411, 412, 413, 414, 415, 416, 417, 420, 430, 431, 432, 440, 441, 60, 20, 21, 2749, 2750};

const TrayRow& Row() { return kTrayRows[g_trayRow]; }
// Device and Source return references into the sheet's state: assigning through them is the edit
// itself, with no copy on the page in between.
WORD& Device(XpsSheetState* s) { return s->deviceOptions.deviceOption; }
WORD& Source(XpsSheetState* s) { return s->deviceOptions.sourceOption; }
int StoredTrays(const XpsSheetState* s) { return s->deviceOptions.sourceOption + 1; }
bool HasCap(const XpsSheetState* s, DWORD flag) { return (s->modelCaps.flags.get() & flag) != 0; }

// The row of a model, -1 for a model of no list (the row stays).
int TrayRowOf(int model) {
  if (model == 1) return 0;
  if (model == 0 || model == 3 || (model >= 5 && model <= 8) || model == 32) return 1;
  if ((model >= 16 && model <= 22) || (model >= 26 && model <= 29) || (model >= 33 && model <= 40) ||
      (model >= 51 && model <= 62) || model == 65)
    return 2;
  if (model == 63 || model == 64) return 3;
  return -1;
}

void ShowPicture(HWND page, XpsSheetState* s, int trays) {
  SendDlgItemMessageW(page, kPicture, 1025, reinterpret_cast<WPARAM>(s->dialogModule), XpsGetPrinterPictureId(s, trays));
}

void SetTrayEdit(HWND page, int trays) {
  DevicePageWork& work = WorkOf(page);
  // SetDlgItemInt sends EN_CHANGE before it returns. The flag makes TraysTyped stop there, so that
  // a count written by the page is neither stored nor marked as a change.
  work.settingTrays = true;
  SetDlgItemInt(page, kTrayEdit, static_cast<UINT>(trays), FALSE);
  work.settingTrays = false;
  // Read back after the write, so that the next XpsHandleNumericEditNotify is handed the text the
  // edit now shows.
  GetDlgItemTextW(page, kTrayEdit, work.keptTrays, kXpsKeptEditChars);
}

void ReadPrinterNames(HWND page, XpsSheetState* s) {
  DWORD needed = 0;
  HANDLE printer = s->psParam->hPrinter;
  // Without a buffer the call just reports the size it needs. A failure here or in the second call
  // leaves the names from the last activation in place.
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  if (!needed) return;
  std::vector<BYTE> info(needed);
  if (!GetPrinterW(printer, 2, info.data(), needed, &needed)) return;
  const auto* pi = reinterpret_cast<const PRINTER_INFO_2W*>(info.data());
  const std::u16string name = pi->pPrinterName ? pi->pPrinterName : u"";
  const size_t n = std::min<size_t>(name.size(), 255);
  DevicePageWork& work = WorkOf(page);
  std::fill(std::begin(work.printerName), std::end(work.printerName), 0);
  std::copy_n(name.begin(), n, work.printerName);
  std::fill(std::begin(work.printerAnsi), std::end(work.printerAnsi), 0);
  WideCharToMultiByte(CP_ACP, 0, work.printerName, -1, work.printerAnsi, sizeof work.printerAnsi - 1, nullptr, nullptr);
}

template <typename F>
F NetEntry(const XpsSheetState* s, const char* name) {
  return ze::ProcAddress<F>(s->netOptionModule, name);
}
using NameFn = BOOL (*)(const char*);
using ReadFn = int (*)(const char*, HWND, void*, void*);
using DataFileFn = BOOL (*)(const char*, char*, DWORD);

// Without the module the group is hidden; with it the group is shown, but enabled only if both
// entries accept the printer. They are given printerAnsi, so ReadPrinterNames has to run first.
void ShowNetworkGroup(HWND page, XpsSheetState* s) {
  const int group[] = {430, kOptionList, kNetworkRead};
  if (!s->netOptionModule) {
    for (int id : group) ShowWindow(GetDlgItem(page, id), SW_HIDE);
    return;
  }
  auto valid = NetEntry<NameFn>(s, "IsValidPort");
  auto capable = NetEntry<NameFn>(s, "GetNetextCapability");
  const char* printer = WorkOf(page).printerAnsi;
  const bool on = valid && valid(printer) && capable && capable(printer);
  for (int id : group) {
    ShowWindow(GetDlgItem(page, id), SW_SHOW);
    XpsEnableItem(page, id, on);
  }
}

void InitListColumns(HWND page, XpsSheetState* s) {
  HWND list = GetDlgItem(page, kOptionList);
  WCHAR heading[64] = {};
  LVCOLUMNW probe{};
  probe.mask = LVCF_TEXT;
  probe.pszText = heading;
  probe.cchTextMax = 64;
  // This runs at each refresh: if a first column can be read, an earlier run made the columns and
  // adding them again would double them.
  if (!list || SendMessageW(list, LVM_GETCOLUMNW, 0, reinterpret_cast<LPARAM>(&probe))) return;
  RECT rc{};
  GetClientRect(list, &rc);
  const int width = rc.right - rc.left - kVerticalScrollWidth - 4;
  // The second column takes what is left, so rounding loses nothing: a client width of 272 leaves
  // 251, split into 100 and 151.
  const int widths[2] = {width * 40 / 100, width - width * 40 / 100};
  for (int c = 0; c < 2; ++c) {
    WCHAR title[64] = {};
    if (s->stringModule) LoadResString(s->stringModule, 10004 + c, title, 64);
    LVCOLUMNW col{};
    col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    col.pszText = title;
    col.cx = widths[c];
    col.iSubItem = c;
    SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&col));
  }
}

// The first allowed count met stepping from `typed` away from the stored
// count, wrapping within the row. When the finisher allows no count of the
// row at all the typed count stays, instead of stepping for ever.
int StepToAllowedTrays(int typed, int stored, WORD finisherWord) {
  const TrayRow& row = Row();
  // Bits from 0x100 up stand for counts: 0x100 allows one tray, 0x1000 five.
  auto allowed = [&](int n) { return (finisherWord & (0x100u << (n - 1))) != 0; };
  // With row 1 to 5 and 0x1300, which allows 1, 2 and 5, a move from 2 to 3 goes on up through 4
  // to 5, and a move from 5 to 4 goes down through 3 to 2.
  bool up = typed > stored;
  // A jump from one end of the row to the other is taken as a wrap, so the direction is reversed:
  // from 5 to 1 the search goes on upwards, to 2.
  if (typed == row.minimum && stored == row.maximum) up = true;
  if (typed == row.maximum && stored == row.minimum) up = false;
  int n = typed;
  // Tries each count of the row once, starting with the typed one.
  for (int step = 0; step <= row.maximum - row.minimum; ++step) {
    if (allowed(n)) return n;
    if (up) n = n >= row.maximum ? row.minimum : n + 1;
    else n = n <= row.minimum ? row.maximum : n - 1;
  }
  return typed;
}

// Takes typed counts and those set by StepTrays alike. The numeric edit handler sees each
// notification first, even while the page writes the edit itself; the rest runs for an EN_CHANGE
// from elsewhere.
void TraysTyped(HWND page, XpsSheetState* s, int code) {
  const TrayRow& row = Row();
  DevicePageWork& work = WorkOf(page);
  if (XpsHandleNumericEditNotify(page, code, kTrayEdit, row.minimum, row.minimum, row.maximum, work.keptTrays, FALSE) !=
          EN_CHANGE ||
      work.settingTrays)
    return;
  BOOL ok = FALSE;
  int v = static_cast<int>(GetDlgItemInt(page, kTrayEdit, &ok, FALSE));
  // An empty edit reads as 0. Counting it as one tray also keeps the shift by v - 1 below from
  // being negative.
  if (v == 0) v = 1;
  const int stored = StoredTrays(s);
  const WORD finisher = s->modelCaps.finisherType.get();
  // The limit holds while a finisher is installed and its word names at least one count; a word
  // with none of these bits limits nothing.
  if ((Device(s) & kFinisher) && (finisher & 0x7F00) && !(finisher & (0x100u << (v - 1)))) {
    const int allowed = StepToAllowedTrays(v, stored, finisher);
    if (allowed != v) {
      v = allowed;
      // SetTrayEdit keeps the corrected count from running the steps below a second time; this
      // call goes on to store it.
      SetTrayEdit(page, v);
    }
  }
  ShowPicture(page, s, v);
  if (v != stored) XpsMarkPageChanged(page);
  // Three trays are stored as 2, which StoredTrays reads back as 3.
  Source(s) = static_cast<WORD>(v - 1);
}

void StepTrays(HWND page, int code, int position) {
  const TrayRow& row = Row();
  BOOL ok = FALSE;
  const int v = static_cast<int>(GetDlgItemInt(page, kTrayEdit, &ok, FALSE));
  const int step = SpinStep(code, position);
  if (!step) return;
  // In row 1 to 5, up from 5 gives 1 and down from 1 gives 5. An empty edit reads as 0, so up
  // gives 1 and down gives 5.
  const int next = step > 0 ? (v >= row.maximum ? row.minimum : v + 1) : (v <= row.minimum ? row.maximum : v - 1);
  SetDlgItemInt(page, kTrayEdit, static_cast<UINT>(next), FALSE);  // its notification does the rest
}

void ToggleDevice(HWND page, XpsSheetState* s, int box, WORD bit) {
  Device(s) ^= bit;
  XpsCheck(page, box, (Device(s) & bit) != 0);
  // Job spool depends on the disk, so its box follows the disk bit here as it does in
  // XpsRefreshDeviceSettingsPage.
  if (bit == kDisk) XpsEnableItem(page, kSpoolBox, (Device(s) & kDisk) != 0);
}

void ToggleFinisher(HWND page, XpsSheetState* s) {
  ToggleDevice(page, s, kFinisherBox, kFinisher);
  // Writing the count again raises EN_CHANGE, so TraysTyped checks it against the finisher just
  // switched on and may store another. The device bit must be set before this, and the picture is
  // drawn from StoredTrays after it.
  if (Device(s) & kFinisher) SetDlgItemInt(page, kTrayEdit, static_cast<UINT>(StoredTrays(s)), FALSE);
  ShowPicture(page, s, StoredTrays(s));
  const WORD type = s->modelCaps.finisherType.get();
  // The capability word has an installed flag of its own, which has to follow the box.
  s->modelCaps.finisherType.set((Device(s) & kFinisher) ? (type | kFinisherInstalled) : (type & ~kFinisherInstalled));
}

// The printer's own report: what it says is installed, held to what the
// page's row and the model allow.
void ReadFromPrinter(HWND page, XpsSheetState* s) {
  auto read = NetEntry<ReadFn>(s, "ReadPrinterOption32");
  auto fileName = NetEntry<DataFileFn>(s, "GetDataFileName");
  const DevicePageWork& work = WorkOf(page);
  // Both entries are looked up before the printer is read, since the result is of no use without
  // the name of its file. Each early return leaves the options as they were.
  if (!read || !fileName || read(work.printerAnsi, page, nullptr, nullptr) != 1) return;
  char file[260] = {};
  if (!fileName(work.printerAnsi, file, 260) || !file[0]) return;
  WCHAR path[261] = {};
  MultiByteToWideChar(CP_ACP, 0, file, -1, path, 260);
  DeviceSettingsRequest r;
  r.printer = s->psParam->hPrinter;
  r.model = s->modelName;
  FillInstalledOptionList(page, r, work.printerName, path);
  // A missing section or key reads as 0, which is taken below as no option installed.
  const UINT u = GetPrivateProfileIntW(work.printerName, u"Installed", 0, path);
  int trays = StoredTrays(s);
  if (HasCap(s, kCapOptionTray)) {
    trays = 1;
    // Counts the set bits from bit 0 up to the first clear one: 0xB gives 3 trays, because bit 2
    // is clear and bit 3 is not reached.
    for (UINT bit = 0; bit < 4 && (u & (1u << bit)); ++bit) ++trays;
  }
  trays = std::clamp(trays, Row().minimum, Row().maximum);
  WORD d = Device(s);
  d = static_cast<WORD>((u & 0x80) ? d | kDisk : d & ~kDisk);
  // A model without the capability keeps its duplex bit, whatever the report says.
  if (HasCap(s, kCapDuplexUnit)) d = static_cast<WORD>((u & 0x20) ? d | kDuplexUnit : d & ~kDuplexUnit);
  d = static_cast<WORD>((u & 0x40) ? d | kFinisher : d & ~kFinisher);
  Device(s) = d;
  // Replaces the whole word: the count less one, and the second switch's 0x100 taken from bit 0x10
  // of the report.
  Source(s) = static_cast<WORD>((trays - 1) | ((u & 0x10) ? 0x100 : 0));
  XpsRefreshDeviceSettingsPage(page, s);
  // The refresh writes the edit through SetTrayEdit, which marks nothing, so the page is marked
  // here.
  XpsMarkPageChanged(page);
}

void Command(HWND page, XpsSheetState* s, int id, int code) {
  switch (id) {
    // Returns past the shared mark at the end, because TraysTyped marks the page itself, and only
    // when the count differs.
    case kTrayEdit: return TraysTyped(page, s, code);
    case kDuplexBox: ToggleDevice(page, s, kDuplexBox, kDuplexUnit); break;
    case kDiskBox: ToggleDevice(page, s, kDiskBox, kDisk); break;
    case kSpoolBox: ToggleDevice(page, s, kSpoolBox, kJobSpool); break;
    case kFinisherBox: ToggleFinisher(page, s); break;
    case kFirstSwitch:
    case kSecondSwitch: {
      const WORD bit = id == kFirstSwitch ? 0x1 : 0x100;
      Source(s) ^= bit;
      XpsCheck(page, id, (Source(s) & bit) != 0);
      ShowPicture(page, s, StoredTrays(s));
      break;
    }
    case kNetworkRead: return ReadFromPrinter(page, s);
    case kEnvironment:
      // Closing this dialog counts as a change only when it ends with 1.
      if (ResDialogBox(s->dialogModule, 1700, page, XpsPcEnvironmentDlgProc, reinterpret_cast<LPARAM>(s)) == 1)
        XpsMarkPageChanged(page);
      return;
    case kAbout: ResDialogBox(s->dialogModule, 1800, page, XpsAboutDlgProc, reinterpret_cast<LPARAM>(s)); return;
    default: return;
  }
  XpsMarkPageChanged(page);
}

}  // namespace

// Adds n, the tray count, to a base chosen by model: model 7 with two trays gives 441. For model
// 17 and for models with no base of their own, the operation panel flag picks between two bases.
int XpsGetPrinterPictureId(const XpsSheetState* s, int n) {
  const int model = s->modelCaps.modelId.get();
  const bool panel = HasCap(s, kCapOperationPanel);
  switch (model) {
    case 3: case 4: case 5: case 6: return 300 + n;
    case 7: return 439 + n;
    case 8: return 445 + n;
    case 17: return (panel ? 400 : 410) + n;
    case 19: return 320 + n;
    case 20: return 390 + n;
    case 21: case 22: return 430 + n;
    case 36: case 58: case 61: case 63: return 455 + n;
    case 37: case 38: case 59: case 64: return 459 + n;
    case 39: case 40: case 60: case 62: case 65: return 463 + n;
    default: break;
  }
  if ((model >= 26 && model <= 29) || (model >= 33 && model <= 35) || (model >= 51 && model <= 57)) return 451 + n;
  return (panel ? 320 : 390) + n;
}

// Runs at each activation and again after ReadFromPrinter, so each step has to bear repeating.
void XpsRefreshDeviceSettingsPage(HWND page, XpsSheetState* s) {
  InitListColumns(page, s);
  // One digit is enough, as the largest row ends at 5.
  SendDlgItemMessageW(page, kTrayEdit, EM_LIMITTEXT, 1, 0);
  SetTrayEdit(page, StoredTrays(s));
  SetDirectionOnly(page, kTraySpin);
  XpsCheck(page, kFirstSwitch, Source(s) & 0x1);
  XpsCheck(page, kSecondSwitch, Source(s) & 0x100);
  for (int id : {411, kTrayEdit, kTraySpin, kFirstSwitch}) XpsEnableItem(page, id, HasCap(s, kCapOptionTray));
  XpsCheck(page, kDuplexBox, Device(s) & kDuplexUnit);
  XpsEnableItem(page, kDuplexBox, HasCap(s, kCapDuplexUnit));
  XpsCheck(page, kDiskBox, Device(s) & kDisk);
  XpsCheck(page, kSpoolBox, Device(s) & kJobSpool);
  XpsEnableItem(page, kSpoolBox, (Device(s) & kDisk) != 0);
  XpsCheck(page, kFinisherBox, Device(s) & kFinisher);
  XpsShowItem(page, kEnvironment, s->deviceOptions.envButtonEnable != 0);
  SendDlgItemMessageW(page, kPicture, 1027, 0, 1);
  ShowPicture(page, s, StoredTrays(s));
  const int model = s->modelCaps.modelId.get();
  auto hide = [&](std::initializer_list<int> ids) {
    for (int id : ids) ShowWindow(GetDlgItem(page, id), SW_HIDE);
  };
  // Some models lose whole groups of controls. Models 63 and 64 have the row 1 to 1, so there is
  // no tray count to choose.
  if (model == 23 || model == 24) hide({410, 411, 412, 413, 414, kPicture});
  if (model == 51 || model == 54) hide({410, 411, 412, 413, 414});
  if (model == 63 || model == 64) hide({410, 411, 412, 413});
  SendDlgItemMessageW(page, kLogo, 1027, 0, 1);
  const LPARAM logo = XpsReadCapabilityInt(s->psParam->hPrinter, s->modelName, u"NewLogo") == 1 ? 331 : 330;
  SendDlgItemMessageW(page, kLogo, 1025, reinterpret_cast<WPARAM>(s->dialogModule), logo);
}

INT_PTR CALLBACK XpsDeviceSettingsPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  XpsSheetState* s = message == WM_INITDIALOG ? nullptr : XpsSheetOf(page);
  switch (message) {
    case WM_INITDIALOG: {
      // The exchange returns the pointer held before, null the first time, which delete accepts.
      delete reinterpret_cast<DevicePageWork*>(
          SetWindowLongPtrW(page, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(new DevicePageWork)));
      s = XpsInitPage(page, lParam, kTexts);
      if (!s) return FALSE;
      const int row = TrayRowOf(s->modelCaps.modelId.get());
      if (row >= 0) g_trayRow = row;
      // The finisher box stays for row 0 and for models of no list.
      if (row > 0) XpsShowItem(page, kFinisherBox, false);
      return FALSE;
    }
    case WM_CHILDACTIVATE:
      if (!s) return FALSE;
      XpsRefreshDeviceSettingsPage(page, s);
      // Must run before ShowNetworkGroup, which asks the option module about the name read here.
      ReadPrinterNames(page, s);
      ShowNetworkGroup(page, s);
      // Comes last, because the refresh and ShowNetworkGroup enable some of these controls again.
      if (!s->canEdit)
        for (int id : kEditControls) XpsEnableItem(page, id, false);
      return FALSE;
    case WM_COMMAND:
      // On a sheet that cannot be edited, the EN_CHANGE raised by the refresh ends here too.
      if (s && s->canEdit) Command(page, s, LOWORD(wParam), HIWORD(wParam));
      return TRUE;
    case WM_VSCROLL:
      if (s && s->canEdit && GetDlgCtrlID(reinterpret_cast<HWND>(lParam)) == kTraySpin)
        StepTrays(page, LOWORD(wParam), static_cast<SHORT>(HIWORD(wParam)));
      return TRUE;
    case WM_NOTIFY: {
      const auto* n = reinterpret_cast<const NMHDR*>(lParam);
      if (!s || !n) return FALSE;
      return XpsPageNotify(page, s, n, kHelpDevicePage);
    }
    case WM_HELP:
    case WM_CONTEXTMENU:
      return XpsPageHelp(s, message, wParam, lParam, kHelp) ? TRUE : FALSE;
    // The slot is cleared as the pointer is taken out, so a later message gets the static object
    // from WorkOf and not a deleted one.
    case WM_DESTROY: delete reinterpret_cast<DevicePageWork*>(SetWindowLongPtrW(page, GWLP_USERDATA, 0)); return FALSE;
    default: return FALSE;
  }
}

int XpsAddDeviceSettingsPage(XpsSheetState* s) {
  // Tested before anything is added: without a dialog module or its template 400 the sheet gets no
  // page and the caller gets 0.
  if (!s || !s->dialogModule || !FindResDialogTemplate(s->dialogModule, 400)) return 0;
  return XpsAddSheetPage(s, s->dialogModule, 400, XpsString(s, 2013), XpsDeviceSettingsPageProc);
}

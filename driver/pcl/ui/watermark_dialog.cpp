/*
 * Fits the shared watermark list and edit dialogs to the PCL DEVMODE. RunWatermarkListDialog fills
 * a request with callbacks and passes it to the list dialog; the UiState is the context that
 * StateOf recovers from the void pointer. Apply writes an entry to the working DEVMODE, Show feeds
 * the preview control 912, and Edit opens the second dialog with a request of its own. Both
 * dialogs draw on the same paper through SendPreviewPaper.
 */
#include "driver/pcl/ui/watermark_dialog.h"

#include "driver/common/dialogs/watermark_dialog.h"
#include "driver/common/dialogs/watermark_edit.h"
#include "driver/core/cap_ini.h"
#include "driver/core/lookups.h"
#include "driver/core/model_data.h"
#include "driver/core/module_state.h"
#include "driver/core/language.h"
#include "driver/pcl/ui/dialog_routines.h"
#include "driver/pcl/ui/page_defaults.h"
#include "driver/pcl/ui/property_sheets.h"
#include "driver/pcl/ui/sheet_pages.h"
#include "driver/pcl/ui/watermark_list.h"

namespace {

UiState* StateOf(void* c) { return static_cast<UiState*>(c); }

// Copies the entry's values and not just its name, so the DEVMODE describes the watermark without
// the list.
void Apply(void* c, const WatermarkListEntry& e, bool) {
  DriverDevmode& dm = *StateOf(c)->working;
  dm.watermarkName.set(e.id);
  dm.watermarkText.set(e.text);
  dm.watermarkFace.set(e.faceName);
  // Zeroing the first two bytes, one UTF-16 unit, makes the second text empty, so nothing from an
  // earlier watermark stays in it.
  dm.watermarkText2.b[0] = dm.watermarkText2.b[1] = 0;
  dm.watermarkSize.set(static_cast<SHORT>(e.size));
  dm.watermarkAngle.set(e.angle);
  dm.watermarkColor.set(e.color);
  dm.watermarkX.set(static_cast<SHORT>(e.offsetX));
  dm.watermarkY.set(static_cast<SHORT>(e.offsetY));
  dm.watermarkItalic.set(e.italic);
  dm.watermarkWeight.set(e.weight);
  dm.watermarkCharSet.set(e.charSet);
  dm.watermarkPosition.set(e.basePosition);
  dm.watermarkFrame.set(e.trim);
  dm.jobInfoTextFlags.set(e.infoItems);
}

// The page to notify is the dialog's parent, not the dialog itself.
void PageChanged(HWND dialog, void*) { NotifyPageChanged(GetParent(dialog)); }

// Points from 1/300 inch, and from 0.1 mm.
int PointsOfDots(int dots) { return dots * 24 / 100; }
// Both conversions drop the fraction: 2970 tenths (297 mm) give 213840 / 254 = 841 points, and
// 3300 dots give 792.
int PointsOfTenths(int tenths) { return tenths * 72 / 254; }

// The paper table's row that stands for a paper: user papers that of 256,
// long papers that of 278, a paper outside the model's list the model's
// default paper.
const PaperRow* PreviewRow(const UiState* s, LONG paper) {
  // The long paper range must be tested first, because its ids are also above 356: 620 becomes
  // 278, 600 becomes 256, and 9 stays 9.
  const WORD id = paper >= 616 && paper <= 656 ? 278 : paper > 356 ? 256 : static_cast<WORD>(paper);
  LONG index = FindPaperSizeIndex(&s->caps, id);
  if (index < 0) index = static_cast<LONG>(s->caps.papers.defaultIndex.get());
  if (index < 0 || index >= static_cast<LONG>(kMaxPapers)) return nullptr;
  // The model's list holds row numbers of the common paper table, so there are two lookups, each
  // with its own range check. A null return makes the caller use the DEVMODE's size.
  const DWORD row = s->caps.papers.rows[index].get();
  return row < kMaxPapers ? &CommonPaperRows()[row] : nullptr;
}

// The paper the watermark lands on, as the preview shows it: its size and
// margins in points, the model's placement offsets and the picture module.
void SendPreviewPaper(HWND dialog, const UiState* s) {
  auto send = [&](UINT m, WPARAM w, LPARAM l) { SendDlgItemMessageW(dialog, 912, m, w, l); };
  const DriverDevmode& dm = *s->working;
  const LONG paper = dm.pub.dmPaperSize.get();
  const bool landscape = dm.pub.dmOrientation.get() == 2;
  const PaperRow* row = PreviewRow(s, paper);
  int w = 0, h = 0;
  // For these papers, and when no row was found, the size comes from the DEVMODE in 0.1 mm; for
  // the rest it comes from the table in 1/300 inch. Letter's 2550 by 3300 dots become 612 by 792
  // points.
  if (paper == 256 || paper == 263 || paper == 264 || paper == 278 || paper > 356 || !row) {
    w = PointsOfTenths(dm.pub.dmPaperWidth.get()), h = PointsOfTenths(dm.pub.dmPaperLength.get());
  } else {
    w = PointsOfDots(row->width.get()), h = PointsOfDots(row->height.get());
  }
  if (landscape) std::swap(w, h);
  send(0x1107, 1, MAKELPARAM(w, h));
  // Margins come from the table row alone, so none are sent without one.
  if (row) {
    const PrintableArea& area = landscape ? row->landscape : row->portrait;
    int mx = PointsOfDots(area.marginX.get()), my = PointsOfDots(area.marginY.get());
    if (landscape) std::swap(mx, my);
    send(0x1124, 1, MAKELPARAM(mx, my));
  }
  WCHAR model[32] = {};
  ModelNameOf(dm, model);
  if (const ModelDefaults* d = GetModelDefaults(model))
    send(0x1125, 1, MAKELPARAM(PointsOfDots(d->UDWM_XOffset.get()), PointsOfDots(d->UDWM_YOffset.get())));
  send(0x1131, reinterpret_cast<WPARAM>(s->dialogs), 0);
}

// The list dialog's preview of the chosen entry.
void Show(HWND dialog, void* c, const WatermarkListEntry& e) {
  auto send = [&](UINT m, WPARAM w, LPARAM l) { SendDlgItemMessageW(dialog, 912, m, w, l); };
  // Signed offsets travel as 16-bit patterns: -5 is sent as 0xFFFB and reads as -5 again when
  // taken as a SHORT.
  send(kPreviewOffsets, 0, MAKELPARAM(static_cast<WORD>(e.offsetX), static_cast<WORD>(e.offsetY)));
  send(kPreviewSize, 0, e.size);
  send(kPreviewText, 0, reinterpret_cast<LPARAM>(e.text));
  // Keeps the three colour bytes of the COLORREF and drops the top one.
  send(kPreviewColor, 0, static_cast<LPARAM>(e.color & 0xFFFFFF));
  send(kPreviewPosition, 0, e.basePosition);
  send(kPreviewTrim, 0, e.trim);
  // The preview gets the angle as 0 or more: -45 is sent as 315.
  send(kPreviewAngle, 0, e.angle < 0 ? e.angle + 360 : e.angle);
  const LOGFONTW font = WatermarkEntryFont(e);
  // The font is a local, so its address is good only during this call; SendDlgItemMessageW returns
  // after the control has handled it, which a posted message would not.
  send(kPreviewFont, 0, reinterpret_cast<LPARAM>(&font));
  SendPreviewPaper(dialog, StateOf(c));
}

constexpr UINT kStrCustomColorSection = 2045;

// The request points at the caller's entry and at the local section name, so both must live until
// ResDialogBox returns. Only IDOK counts as an edit.
bool Edit(HWND owner, void* c, WatermarkListEntry* entry) {
  UiState* s = StateOf(c);
  WatermarkEditRequest r;
  r.entry = entry;
  r.strings = s->strings;
  r.font = s->dialogFont;
  r.mayChange = s->mayChange != 0;
  r.helpFile = SheetHelpFile();
  r.iniFile = MachineIniPath();
  WCHAR section[64] = {};
  LoadModuleString(kStrCustomColorSection, section, 64);
  r.colorSection = section;
  r.numericEdit = HandleNumericEditNotify;
  r.textEdit = HandleTextEditNotify;
  r.context = s;
  // The edit dialog calls this back with r.context, so it gets the paper without knowing the
  // UiState.
  r.paper = [](HWND dialog, void* context) { SendPreviewPaper(dialog, StateOf(context)); };
  return ResDialogBox(s->dialogs, 1000, owner, WatermarkEditDlgProc, reinterpret_cast<LPARAM>(&r)) == IDOK;
}

const ContextHelpId kListHelp[] = {{910, 5700}, {1010, 5700}, {911, 5700}, {912, 5710}, {913, 5720}, {914, 5730},
                                   {915, 5740}, {916, 5750}, {20, 5020},   {50, 5640},  {0, 0}};

}  // namespace

bool RunWatermarkListDialog(HWND owner, UiState* s) {
  // An itemSize of 0 marks a list head that was not set up yet. A list already loaded is kept, and
  // the request takes the pointer only after this step.
  if (!s->watermarks || !s->watermarks->itemSize) LoadWatermarkList(s);
  WatermarkDialogRequest r;
  r.table = PclWatermarkTable(s);
  r.list = s->watermarks;
  r.strings = s->strings;
  r.font = s->dialogFont;
  SetWatermarkSheet(r, s);
  r.apply = Apply;
  r.pageChanged = PageChanged;
  r.edit = Edit;
  r.show = Show;
  // Resets either the whole sheet or the watermark fields alone, as the dialog's flag says.
  r.defaults = [](void* c, bool allPages) {
    if (allPages) ResetAllPagesToDefaults(StateOf(c));
    else ResetWatermarkDefaults(StateOf(c), kModelDefaultsSource);
  };
  // The dialog keeps the path for its life: a copy of the driver's.
  const std::u16string helpFile = GetDriverHelpFile(s->printer);
  r.helpFile = helpFile.c_str();
  r.helpTopic = 5440;
  r.help = kListHelp;
  return ResDialogBox(s->dialogs, 901, owner, WatermarkDlg, reinterpret_cast<LPARAM>(&r)) == IDOK;
}

#include "driver/strata/ui/layout_dialogs.h"

#include <cstddef>

#include "driver/common/dialogs/window_request.h"
#include "driver/core/language.h"
#include "driver/strata/modeldata/strata_items.h"
#include "driver/strata/ui/page_defaults.h"
#include "driver/strata/ui/setup_page.h"
#include "driver/strata/ui/summaries.h"

namespace {

constexpr ContextHelpId kLayoutHelp[] = {
    {120, 5024},  {2742, 5024}, {121, 5024}, {710, 5080},  {720, 5080},  {721, 5080},  {722, 5080},  {723, 5080},
    {724, 5080},  {725, 5080},  {726, 5080}, {727, 5080},  {728, 5080},  {2744, 5100}, {2745, 5100}, {741, 5100},
    {742, 5100},  {745, 5100},  {744, 5100}, {746, 5100},  {743, 5100},  {760, 5120},  {761, 5120},  {762, 5120},
    {763, 5120},  {764, 5120},  {765, 5120}, {767, 5120},  {768, 5120},  {729, 5081},  {730, 5081},  {750, 5081},
    {752, 5081},  {751, 5081},  {250, 5169}, {251, 5169},  {252, 5169},  {253, 5169},  {240, 5167},  {241, 5167},
    {242, 5167},  {243, 5168},  {245, 5168}, {130, 5025},  {131, 5025},  {132, 5025},  {30, 5028},   {20, 5027},
    {50, 5047},   {140, 5026},  {141, 5026}, {142, 5026},  {143, 5026},  {1, 5011},    {2, 5012},    {0, 0}};
constexpr ContextHelpId kPosterHelp[] = {{810, 5341}, {811, 5341}, {812, 5341}, {813, 5341}, {820, 5342},
                                         {821, 5342}, {822, 5342}, {823, 5342}, {824, 5342}, {30, 5028},
                                         {50, 5047},  {1, 5011},   {2, 5012},   {0, 0}};

// The module's own custom colours of the colour chooser, kept for the
// life of the process.
COLORREF g_customColours[16] = {0xC0C0C0, 0xC0C0C0, 0xC0C0C0, 0xC0C0C0, 0xC0C0C0, 0xC0C0C0, 0xC0C0C0, 0xC0C0C0,
                                0xC0C0C0, 0xC0C0C0, 0xC0C0C0, 0xC0C0C0, 0xC0C0C0, 0xC0C0C0, 0xC0C0C0, 0xC0C0C0};

StrataUiState* StateOf(void* context) { return static_cast<StrataUiState*>(context); }

PageLayoutRequest RequestFor(StrataUiState* s) {
  PageLayoutRequest r;
  r.table = &kStrataPageLayout;
  r.devmode = reinterpret_cast<BYTE*>(s->working);
  r.strings = s->modules.strings;
  r.dialogs = s->modules.dialogs;
  r.font = 0;
  r.unit = s->measurement;
  r.printer = s->printer;
  r.helpFile = StrataHelpFilePath();
  r.customColours = g_customColours;
  r.context = s;
  r.mark = [](HWND d, void* c) { StrataMarkDriverSettingModified(d, StateOf(c)); };
  r.preview = [](HWND d, void* c) { StrataUpdateLayoutPreview(d, StateOf(c)); };
  r.settings = [](HWND d, void* c) { StrataFillDriverSettingCombo(d, StateOf(c)); };
  r.summaries = [](HWND d, void* c) {
    StrataShowPaperSizeSummary(d, StateOf(c));
    StrataShowSettingsSummary(d, StateOf(c), 7);
  };
  r.defaults = [](HWND, void* c) { StrataResetAllPagesToDefaults(StateOf(c)); };
  r.printerAttributes = ReadPrinterAttributes;
  return r;
}

}  // namespace

bool StrataLayoutLandscapeShaped(const BYTE* dm, bool forGrid) {
  const auto& d = *reinterpret_cast<const StrataDevmode*>(dm);
  const LONG id = d.pub.dmPaperSize.get();
  const bool custom = id == 256 || id >= 284;
  if (forGrid) return (custom && d.customWidth.get() > d.customLength.get()) || id == 69;
  return custom && d.pub.dmPaperWidth.get() > d.pub.dmPaperLength.get();
}

const PageLayoutTable kStrataPageLayout = {
    offsetof(StrataDevmode, bandArea),
    offsetof(StrataDevmode, landDirect),
    offsetof(StrataDevmode, portDirect),
    offsetof(StrataDevmode, finishingOption),
    0x1110000,
    0x2220000,
    0,  // no check box 2682
    StrataLayoutLandscapeShaped,
    5080,
    5100,
    5120,
    5340,
    kLayoutHelp,
    kPosterHelp,
    false,  // F1 gives no popup
};

// Each dialog owns the request made for it on its window (GWLP_USERDATA:
// the shared procedures keep their runs in DWLP_USER) from WM_INITDIALOG to
// WM_DESTROY, so that two sheets' dialogs live at once apart.
INT_PTR CALLBACK StrataPageLayoutDlgProc(HWND d, UINT message, WPARAM wparam, LPARAM lparam) {
  return ForwardWithRequest<PageLayoutRequest>(d, message, wparam, lparam, PageLayoutDlgProc, [d](LPARAM p) {
    auto* s = reinterpret_cast<StrataUiState*>(p);
    if (!s || !s->working) return static_cast<PageLayoutRequest*>(nullptr);
    auto* r = new PageLayoutRequest(RequestFor(s));
    r->font = SendMessageW(GetParent(d), WM_GETFONT, 0, 0);
    return r;
  });
}

namespace {

// The request of `d` when it is an open page layout dialog of this module
// over `s`; null for any other window.
PageLayoutRequest* LayoutRequestOf(HWND d, const StrataUiState* s) {
  if (!d || GetWindowLongPtrW(d, DWLP_DLGPROC) != reinterpret_cast<LONG_PTR>(&StrataPageLayoutDlgProc)) return nullptr;
  auto* r = reinterpret_cast<PageLayoutRequest*>(GetWindowLongPtrW(d, GWLP_USERDATA));
  return r && r->context == s ? r : nullptr;
}

}  // namespace

INT_PTR CALLBACK StrataCustomPosterDlgProc(HWND d, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_INITDIALOG) {
    auto* s = reinterpret_cast<StrataUiState*>(lparam);
    if (!s || !s->working) return TRUE;
    // Opened from the page layout dialog of its sheet it works on that
    // dialog's request; opened on its own it holds one of its own.
    PageLayoutRequest* r = LayoutRequestOf(GetParent(d), s);
    if (!r) HoldWindowRequest(d, r = new PageLayoutRequest(RequestFor(s)));
    return CustomPosterDlgProc(d, message, wparam, reinterpret_cast<LPARAM>(r));
  }
  const INT_PTR result = CustomPosterDlgProc(d, message, wparam, lparam);
  if (message == WM_DESTROY) HoldWindowRequest<PageLayoutRequest>(d, nullptr);
  return result;
}

BOOL StrataInitPageLayoutDlg(HWND d, StrataUiState* s) {
  if (!s || !s->working) return FALSE;
  if (PageLayoutRequest* r = LayoutRequestOf(d, s)) return InitPageLayoutDlg(d, r);
  PageLayoutRequest once = RequestFor(s);
  return InitPageLayoutDlg(d, &once);
}

int StrataFillGutterPositionCombo(HWND d, StrataUiState* s) {
  return FillGutterPositionCombo(d, kStrataPageLayout, reinterpret_cast<const BYTE*>(s->working), s->modules.strings);
}

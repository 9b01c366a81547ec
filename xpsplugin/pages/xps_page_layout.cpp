// The page layout dialog (700) and custom poster dialog (800) of the setup
// page's button 122: the shared dialogs of driver/common/dialogs on the
// plug-in's part, with the public DEVMODE kept apart.

#include "xpsplugin/pages/xps_page_layout.h"

#include <cstddef>
#include <cstring>

#include "driver/core/language.h"
#include "xpsplugin/controls/xps_layout_refresh.h"
#include "xpsplugin/pages/xps_page_common.h"
#include "xpsplugin/settings/xps_page_defaults.h"
#include "xpsplugin/watermark/xps_watermarks.h"

namespace {

constexpr ContextHelpId kLayoutHelp[] = {
    {710, 5080},  {120, 5024},  {2742, 5024}, {121, 5024}, {720, 5080}, {721, 5080}, {722, 5080}, {723, 5080},
    {724, 5080},  {725, 5080},  {726, 5080},  {727, 5080}, {728, 5080}, {729, 5081}, {730, 5081}, {250, 5169},
    {251, 5169},  {252, 5169},  {253, 5169},  {750, 5081}, {751, 5081}, {752, 5081}, {2744, 5100}, {741, 5100},
    {742, 5100},  {744, 5100},  {745, 5100},  {746, 5100}, {760, 5120}, {761, 5120}, {762, 5120}, {763, 5120},
    {764, 5120},  {765, 5120},  {767, 5120},  {768, 5120}, {240, 5167}, {241, 5167}, {242, 5167}, {243, 5168},
    {245, 5168},  {130, 5025},  {131, 5025},  {132, 5025}, {140, 5026}, {141, 5026}, {142, 5026}, {143, 5026},
    {30, 5028},   {20, 5027},   {50, 5047},   {IDOK, 5011}, {IDCANCEL, 5012}, {0, 0}};
constexpr ContextHelpId kPosterHelp[] = {{810, 5341}, {811, 5341}, {812, 5341}, {813, 5341}, {820, 5342},
                                         {821, 5342}, {822, 5342}, {823, 5342}, {824, 5342}, {30, 5028},
                                         {50, 5047},  {IDOK, 5011}, {IDCANCEL, 5012}, {0, 0}};

// A user or custom paper wider than long: short-edge binding then loses
// the other pair of edges. The N-up grid never turns here.
bool WideUserPaper(const BYTE* publicDevmode, bool forGrid) {
  if (forGrid) return false;
  const auto* pub = reinterpret_cast<const DEVMODEW*>(publicDevmode);
  const SHORT paper = pub->dmPaperSize.get();
  return (paper >= 356 || paper == 256) && pub->dmPaperLength.get() < pub->dmPaperWidth.get();
}

XpsSheetState* StateOf(void* context) { return static_cast<XpsSheetState*>(context); }

}  // namespace

const PageLayoutTable kXpsPageLayout = {
    offsetof(OemDevmodePart, bandArea),
    offsetof(OemDevmodePart, landscapeNormal),
    offsetof(OemDevmodePart, portDirect),
    offsetof(OemDevmodePart, finishingOption),
    0x1110000,
    0x2220000,
    offsetof(OemDevmodePart, layoutOption),
    WideUserPaper,
    5080,
    5100,
    5120,
    5340,
    kLayoutHelp,
    kPosterHelp,
    false,  // the layout dialog answers only the context menu; the poster dialog both
    offsetof(OemDevmodePart, dwFinishingMode),
};
static_assert(offsetof(OemDevmodePart, bandWidthBooklet) == offsetof(OemDevmodePart, bandArea) + 10,
              "the six gutter words follow each other");

INT_PTR XpsRunPageLayoutDialog(HWND page, XpsSheetState* s) {
  // The colour chooser's custom colours live in the module INI; they are
  // read before the dialog and written back only when the user changed them.
  DWORD stored[16] = {};
  XpsLoadCustomColors(stored);
  COLORREF colours[16];
  for (int i = 0; i < 16; ++i) colours[i] = stored[i];

  PageLayoutRequest r;
  r.table = &kXpsPageLayout;
  r.devmode = reinterpret_cast<BYTE*>(XpsPart(s));
  r.publicDevmode = reinterpret_cast<const BYTE*>(XpsPublic(s));
  r.strings = s->stringModule;
  r.dialogs = s->dialogModule;
  r.font = reinterpret_cast<WPARAM>(s->dialogFont);
  r.unit = s->measureSystem ? 1 : 0;
  r.printer = s->psParam->hPrinter;
  r.helpFile = s->helpFile;
  r.customColours = colours;
  r.context = s;
  r.preview = [](HWND d, void* c) { XpsRefreshLayoutPreview(d, StateOf(c)); };
  r.summaries = [](HWND d, void* c) {
    XpsShowPaperSizeSummary(d, StateOf(c));
    XpsUpdateSettingsSummary(d, StateOf(c), 7);
  };
  r.defaults = [](HWND, void* c) { XpsResetAllPagesToDefaults(StateOf(c)); };
  const INT_PTR answer = ResDialogBox(s->dialogModule, 700, page, PageLayoutDlgProc, reinterpret_cast<LPARAM>(&r));

  DWORD chosen[16];
  for (int i = 0; i < 16; ++i) chosen[i] = colours[i];
  if (std::memcmp(chosen, stored, sizeof stored) != 0) XpsSaveCustomColors(chosen);
  return answer;
}

#include "driver/pcl/ui/layout_dialogs.h"

#include <cstddef>

#include "driver/core/language.h"
#include "driver/core/lookups.h"
#include "driver/pcl/ui/driver_settings.h"
#include "driver/pcl/ui/page_defaults.h"
#include "driver/pcl/ui/property_sheets.h"
#include "driver/pcl/ui/summaries.h"
#include "platform/memory/memory.h"
#include "platform/spooler/spooler.h"

namespace {

constexpr ContextHelpId kLayoutHelp[] = {
    {120, 5540},  {2742, 5540}, {121, 5540}, {710, 5080}, {720, 5660}, {721, 5660}, {722, 5660}, {723, 5660},
    {724, 5660},  {725, 5660},  {726, 5660}, {727, 5660}, {728, 5660}, {2744, 5680}, {2745, 5680}, {741, 5680},
    {742, 5680},  {745, 5680},  {744, 5680}, {746, 5680}, {743, 5680}, {760, 5690}, {761, 5690}, {762, 5690},
    {763, 5690},  {764, 5690},  {765, 5690}, {767, 5690}, {768, 5690}, {729, 5670}, {730, 5670}, {750, 5670},
    {752, 5670},  {751, 5670},  {250, 5160}, {251, 5160}, {252, 5160}, {253, 5160}, {240, 5180}, {241, 5180},
    {242, 5180},  {243, 5190},  {245, 5190}, {130, 5090}, {131, 5090}, {132, 5090}, {30, 5110},  {20, 5020},
    {50, 5640},   {140, 5100},  {141, 5100}, {142, 5100}, {143, 5100}, {0, 0}};
constexpr ContextHelpId kPosterHelp[] = {{810, 6250}, {811, 6250}, {812, 6250}, {813, 6250}, {820, 6260},
                                         {821, 6260}, {822, 6260}, {823, 6260}, {824, 6260}, {30, 5110},
                                         {50, 5640},  {0, 0}};

// The colour chooser's custom colours, kept for the life of the process.
COLORREF g_customColours[16] = {0xC0C0C0, 0xC0C0C0, 0xC0C0C0, 0xC0C0C0, 0xC0C0C0, 0xC0C0C0, 0xC0C0C0, 0xC0C0C0,
                                0xC0C0C0, 0xC0C0C0, 0xC0C0C0, 0xC0C0C0, 0xC0C0C0, 0xC0C0C0, 0xC0C0C0, 0xC0C0C0};

UiState* StateOf(void* context) { return static_cast<UiState*>(context); }


PageLayoutRequest RequestFor(UiState* s) {
  PageLayoutRequest r;
  r.table = &kPclPageLayout;
  r.devmode = s->working->bytes();
  r.strings = s->strings;
  r.dialogs = s->dialogs;
  r.font = s->dialogFont;
  r.unit = s->measurement;
  r.printer = s->printer;
  r.helpFile = SheetHelpFile();
  r.customColours = g_customColours;
  r.context = s;
  r.mark = [](HWND d, void* c) { MarkDriverSettingModified(d, StateOf(c)); };
  r.preview = [](HWND d, void* c) { UpdateLayoutPreview(d, StateOf(c)); };
  r.settings = [](HWND d, void* c) {
    UiState* s = StateOf(c);
    FillDriverSettingCombo(d, s);
  };
  r.summaries = [](HWND d, void* c) {
    ShowPaperSizeSummary(d, StateOf(c));
    ShowSettingsSummary(d, StateOf(c), 7);
  };
  r.defaults = [](HWND, void* c) { ResetAllPagesToDefaults(StateOf(c)); };
  r.printerAttributes = ReadPrinterAttributes;
  return r;
}

}  // namespace

const PageLayoutTable kPclPageLayout = {
    offsetof(DriverDevmode, bandArea),
    offsetof(DriverDevmode, landscapeDirection),
    offsetof(DriverDevmode, portraitDirection),
    offsetof(DriverDevmode, finishing),
    0x200000,
    0x100000,
    offsetof(DriverDevmode, reductionByGraphics),
    nullptr,
    5660,
    5680,
    5690,
    6240,
    kLayoutHelp,
    kPosterHelp,
    true,
};

INT_PTR RunPageLayoutDialog(HWND page, UiState* s) {
  PageLayoutRequest r = RequestFor(s);
  return ResDialogBox(s->dialogs, 700, page, PageLayoutDlgProc, reinterpret_cast<LPARAM>(&r));
}

int FillGutterEdgeCombo(HWND dialog, UiState* s) {
  return FillGutterPositionCombo(dialog, kPclPageLayout, s->working->bytes(), s->strings);
}

/*
 * Runs the printer setup page: it fills the lists from the model's capabilities and the working
 * DEVMODE, and writes the user's picks back into that DEVMODE. SetupDlgProc gets the StrataUiState
 * from the sheet, keeps its pointer in the page and passes clicks and selections to Command.
 * Handlers for restricted changes build a StrataProposal, ask StrataOffer and restore a saved copy
 * of the DEVMODE when refused. StrataRefreshSetupPage then redraws from the DEVMODE, so a setting
 * has to be stored before the refresh. Filling the paper lists can itself alter settings, because
 * a paper that is not offered gives way to the default.
 */
#include "driver/strata/ui/setup_page.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "driver/common/controls/printer_picture.h"
#include "driver/common/dialogs/context_help.h"
#include "driver/common/dialogs/free_size.h"
#include "driver/core/cap_ini.h"
#include "driver/core/language.h"
#include "driver/core/model_layout.h"
#include "driver/core/module_state.h"
#include "driver/core/user_papers.h"
#include "driver/strata/modeldata/strata_items.h"
#include "driver/strata/modeldata/strata_lookups.h"
#include "driver/strata/modeldata/strata_model_data.h"
#include "driver/strata/modeldata/strata_resources.h"
#include "driver/strata/ui/driver_settings.h"
#include "driver/strata/ui/layout_dialogs.h"
#include "driver/strata/ui/option_constraints.h"
#include "driver/strata/ui/page_controls.h"
#include "driver/strata/ui/page_defaults.h"
#include "driver/strata/ui/paper_feed.h"
#include "driver/strata/ui/summaries.h"
#include "platform/files/paths.h"
#include "platform/files/profile.h"
#include "platform/memory/memory.h"
#include "platform/ui/shell_execute.h"
#include "driver/core/lookups.h"
#include "platform/ui/controls.h"
#include "platform/ui/help.h"
#include "platform/ui/message_box.h"
#include "platform/ui/property_sheet.h"

namespace {

// Control ids of the page's dialog template. The orientation radio buttons 231 and 232 must stay
// neighbours, since CheckRadioButton clears that whole range.
constexpr int kPaperList = 112, kSourceList = 114, kMediaList = 116, kFeedButton = 117, kLayoutList = 121,
              kDuplexList = 131, kDuplexPicture = 132, kSettingList = 141, kSaveButton = 142, kDeleteButton = 143,
              kPicture = 150, kMonoBox = 160, kExtraBox = 161, kPortrait = 231, kLandscape = 232, kLandTurn = 233,
              kPortTurn = 234, kOrientPicture = 235, kDefaults = 20, kLogo = 60, kLink = 70, kCoverLine = 33,
              kFinishingList = 245, kOutputList = 613, kGutterList = 730, kLongEdge = 642,
              kLayoutButton = 122;
// Kinds of change passed to StrataOffer together with the new value; the proposal holds the
// complete set of settings as it would be after the change.
constexpr WORD kChangePaper = 1, kChangeSource = 2, kChangeMedia = 3, kChangeDuplex = 4, kChangeBooklet = 6,
               kChangePoster = 11;
// Messages to the page's picture controls: 1025 takes a module and a bitmap id, and 1028 selects a
// region by its position in the source list.
constexpr int kBmpPicture = 1025, kBmpDown = 1027, kRegionSelect = 1028;

// Pairs of control id and string id for StrataSetItemTexts; the -1 entry ends the table and must
// stay last.
const StrataItemText kTexts[] = {{110, 2300}, {111, 2319}, {113, 2317}, {115, 2306}, {117, 9700}, {120, 5300},
                                 {122, 5315}, {130, 4222}, {140, 9601}, {142, 9602}, {143, 9603}, {144, 9607},
                                 {160, 6551}, {161, 6556}, {230, 2302}, {231, 2303}, {232, 2304}, {233, 7707},
                                 {234, 2305}, {20, 2207},  {442, 7700}, {-1, 0}};

// Pairs of control id and help context id, ended by the 0, 0 entry. New controls go before that
// entry.
const ContextHelpId kHelp[] = {{110, 5020}, {111, 5020}, {112, 5020}, {113, 5021}, {114, 5021}, {115, 5022},
                               {116, 5022}, {117, 5030}, {120, 5032}, {121, 5032}, {122, 5031}, {230, 5162},
                               {231, 5162}, {232, 5162}, {233, 5162}, {234, 5162}, {235, 5162}, {130, 5025},
                               {131, 5025}, {132, 5025}, {140, 5026}, {141, 5026}, {142, 5026}, {143, 5026},
                               {144, 5026}, {160, 5033}, {161, 5034}, {150, 5021}, {30, 5028},  {31, 5028},
                               {33, 5028},  {442, 5311}, {60, 5010},  {70, 5075},  {20, 5027},  {0, 0}};

// Controls disabled when mayChange is not set. The list is applied after a refresh in
// WM_CHILDACTIVATE, because the refresh itself enables some of them.
const int kLockedWithoutPermission[] = {111, 112, 113, 114, 115, 116, 117, 121, 122, 131, 132, 141, 142, 143, 160,
                                        161, 70,  150, 30,  31,  60,  20,  21,  231, 232, 233, 234, 235};

// Null until WM_INITDIALOG has stored the pointer, so messages that arrive earlier have to be
// checked for that.
StrataUiState* StateOf(HWND page) { return reinterpret_cast<StrataUiState*>(GetWindowLongPtrW(page, DWLP_USER)); }

// Papers whose size comes from customWidth and customLength instead of a fixed model row.
bool IsCustomId(LONG id) { return id == 256 || id == 263 || id == 264; }
bool FinisherInstalled(const StrataUiState* s) { return (s->caps.finisherType.get() & 0x8000) != 0; }
bool DuplexUnit(const StrataUiState* s) { return (s->working->installedOptions.get() & 0x8) != 0; }
LONG DefaultRow(const StrataUiState* s) { return static_cast<LONG>(s->caps.papers.defaultIndex.get()); }
// Id of the model's default paper row, used wherever a chosen paper or output paper cannot stay.
WORD DefaultPaperId(const StrataUiState* s) { return StrataGetPaperSizeId(&s->caps, DefaultRow(s)); }

// A model row the installed finisher cannot take.
bool FinisherExcludes(const StrataUiState* s, LONG row) {
  // Without a finisher no row is excluded. With one, a row needs at least one of the mask bits
  // 0x20000, 0x40000 or 0x80000.
  return FinisherInstalled(s) && !(StrataGetPaperSourceMask(&s->caps, row) & 0xE0000);
}

// Whether the current paper may stay selected. A lookup result of -2 means a paper from the user
// list, which has no model row and so skips the finisher test; other negative results mean an
// unknown paper.
bool Offered(const StrataUiState* s, LONG id) {
  const LONG row = StrataFindPaperSizeIndex(&s->caps, id);
  if (row >= 0) return !FinisherExcludes(s, row);
  return row == -2 && id > kStrataHighestBuiltInPaper;
}

// Sets id, width and length together so that they describe the same paper. The two field bits are
// cleared because the id alone now gives the size; left set, they would tell a reader of the
// DEVMODE to use explicit dimensions.
void UseDefaultPaper(StrataDevmode& dm, const StrataUiState* s) {
  WORD size[2] = {};
  StrataGetPaperDimensions(&s->caps, DefaultRow(s), size);
  dm.pub.dmPaperSize.set(static_cast<SHORT>(DefaultPaperId(s)));
  dm.pub.dmPaperWidth.set(static_cast<SHORT>(size[0]));
  dm.pub.dmPaperLength.set(static_cast<SHORT>(size[1]));
  dm.pub.dmFields.set(dm.pub.dmFields.get() & ~static_cast<DWORD>(DM_PAPERLENGTH | DM_PAPERWIDTH));
}

// The user papers within the model's custom size limits, in list order.
std::vector<WORD> ListedUserPapers(const StrataUiState* s) {
  // The first query counts all user papers without the filter, which gives an upper bound for the
  // buffer; the second, filtered one may return fewer. With 5 papers of which 3 fit, the buffer
  // has 6 entries and is cut to 3. A negative result gives an empty list.
  WORD count[2] = {};
  StrataQueryUserPaperList(&s->caps, 1 | kStrataQueryNoFilter, count, 0, nullptr);
  std::vector<WORD> ids(static_cast<size_t>(count[0]) + 1, 0);
  const SHORT n = StrataQueryUserPaperList(&s->caps, 2, ids.data(), 0, nullptr);
  ids.resize(n < 0 ? 0 : std::min<size_t>(static_cast<size_t>(n), count[0]));
  return ids;
}

// Name of one user paper, read without the size filter so that a paper outside the limits still
// gets its text. The op selects the text form: the paper list uses 3, the output paper list 14.
std::u16string UserPaperName(const StrataUiState* s, WORD id, WORD op) {
  WORD text[64] = {};
  StrataQueryUserPaperList(&s->caps, op | kStrataQueryNoFilter, text, id, s->modules.strings);
  text[63] = 0;
  return std::u16string(reinterpret_cast<const char16_t*>(text));
}

// The data goes to the index that CB_ADDSTRING returns, which in a sorted combo need not be the
// last one. What it means differs by list: the paper list stores paper ids, the source list source
// rows, and the media list positions in BuildMedia's result.
void AddItem(HWND page, int id, const std::u16string& text, LRESULT data) {
  const LRESULT at = SendDlgItemMessageW(page, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  if (at >= 0) SendDlgItemMessageW(page, id, CB_SETITEMDATA, static_cast<WPARAM>(at), data);
}

// The sources of a list: the source row (256 on: extra rows) and its id.
struct SourceItem {
  // Rows below 256 index caps.sources; 256 + i stands for entry i of caps.extraSources.
  LONG row;
  SHORT id;
};
// Lists the sources in display order: source 7 first, and only for kind 0, then the model's other
// rows, then the extra rows. The picture and the source list share these positions, so a change of
// order affects both.
std::vector<SourceItem> SourceItems(const StrataUiState* s, int kind) {
  const StrataModelCaps& c = s->caps;
  const WORD trays = s->working->sourceOption.get();
  // The low byte of sourceOption is the number of optional trays fitted; bit 0x100 stands apart
  // and admits source 258.
  const int optional = trays & 0xFF;
  std::vector<SourceItem> out;
  const LONG count = std::min<LONG>(c.sources.count.get(), 32);
  if (kind == 0)
    for (LONG i = 0; i < count; ++i)
      if (StrataGetPaperSourceId(&c, i) == 7) out.push_back({i, 7});
  for (LONG i = 0; i < count; ++i) {
    const SHORT id = StrataGetPaperSourceId(&c, i);
    if (id == 7) continue;
    if (id == 258 && !(trays & 0x100)) continue;
    // Source 258 + n needs at least n optional trays. With 2 fitted, 259 and 260 stay, while 261
    // (needs 3) and 262 (needs 4) are left out.
    if (id >= 259 && id <= 262 && optional < id - 258) continue;
    out.push_back({i, id});
  }
  const LONG extras = std::min<LONG>(c.extraSources.count.get(), 32);
  for (LONG i = 0; i < extras; ++i) out.push_back({256 + i, StrataGetPaperSourceId(&c, 256 + i)});
  return out;
}

// The row must come from SourceItems, which keeps it within the tables; the index is not checked
// again here.
std::u16string SourceName(const StrataUiState* s, LONG row) {
  WCHAR name[40] = {};
  if (row >= 256) StrataExtraSourceRowAt(s->caps.extraSources.rows[row - 256].get()).name.copy(name, 40);
  else StrataSourceRowAt(s->caps.sources.rows[row].get()).name.copy(name, 40);
  return name;
}

// Turns the item data of the source list, a row and not an id, into the source id that the DEVMODE
// stores.
SHORT SourceIdOfItem(const StrataUiState* s, LRESULT row) { return StrataGetPaperSourceId(&s->caps, static_cast<LONG>(row)); }

// The page's media list (indexes of the model's media) and the position of
// the model's default entry in it.
struct MediaList {
  // Indexes into caps.media. An entry's place in this vector is the item data of the media combo,
  // so a selection can only be read back against a list built the same way.
  std::vector<LONG> entries;
  // Counts places in entries, not model rows. It stays 0 when the default medium has been filtered
  // out.
  LONG defaultPosition = 0;
};
// Media 21, 6 and 8 are listed only when their own key in the machine ini file is non-zero; a
// missing key, or a name that fails to load, hides the medium. If the default index is 3 and row 1
// is a hidden medium 21, entries are 0, 2, 3 and the default position is 2.
MediaList BuildMedia(const StrataUiState* s) {
  WCHAR ini[64] = {}, section[64] = {}, key[64] = {};
  LoadModuleString(kStrMachineIni, ini, 64);
  LoadModuleString(2058, section, 64);
  int flags = 0;
  const struct {
    UINT key;
    int flag;
  } kSwitches[] = {{2060, 1}, {2061, 2}, {2062, 4}};
  for (const auto& k : kSwitches) {
    LoadModuleString(k.key, key, 64);
    if (ini[0] && section[0] && key[0] && GetPrivateProfileIntW(section, key, 0, ini) != 0) flags |= k.flag;
  }
  MediaList list;
  const LONG count = std::min<LONG>(s->caps.media.count.get(), 32);
  const LONG def = s->caps.media.defaultIndex.get();
  for (LONG i = 0; i < count; ++i) {
    const WORD id = StrataGetMediaTypeId(&s->caps, i);
    if ((id == 21 && !(flags & 1)) || (id == 6 && !(flags & 2)) || (id == 8 && !(flags & 4))) continue;
    if (i == def) list.defaultPosition = static_cast<LONG>(list.entries.size());
    list.entries.push_back(i);
  }
  return list;
}

// The paper is turned for the grid: a custom or user paper longer across
// than down, or the double postcard.
bool LandscapeShaped(const StrataDevmode& dm, bool withPaper69) {
  // Strictly longer across: a square paper is not turned. Custom papers 263 and 264 are not
  // covered by this test, only 256 and the ids from 284 on.
  const LONG id = dm.pub.dmPaperSize.get();
  if ((id == 256 || id >= 284) && dm.pub.dmPaperLength.get() < dm.pub.dmPaperWidth.get()) return true;
  return withPaper69 && id == 69;
}

// Redoes the pages-per-sheet grid after a change of paper. Only 2, 6 and 8 pages have unequal
// sides: 6 pages are 2 by 3 on an upright paper and 3 by 2 on a turned one. The other counts
// return early, as turning a square grid changes nothing.
void FollowGrid(StrataDevmode& dm) {
  const bool turned = LandscapeShaped(dm, true);
  LONG cols = 0, rows = 0;
  switch (dm.pagesPerSheet.get()) {
    case 2: cols = 1; rows = 2; break;
    case 6: cols = 2; rows = 3; break;
    case 8: cols = 2; rows = 4; break;
    default: return;
  }
  if (turned) std::swap(cols, rows);
  dm.nupColumns.set(cols);
  dm.nupRows.set(rows);
}

// Moves a gutter position that does not go with the duplex edge. On upright paper, long-edge
// duplex turns 18 or 20 into 17 and short-edge duplex turns 17 or 19 into 18; on turned paper the
// two cases swap. Values outside 17 to 20 pass through, as do all values without duplex.
void AdjustGutterForDuplex(StrataDevmode& dm, bool landscapeShaped) {
  const SHORT duplex = dm.pub.dmDuplex.get();
  SHORT g = dm.bandArea.get();
  const bool longEdge = duplex == 2, shortEdge = duplex == 3;
  if (!landscapeShaped) {
    if (longEdge && (g == 18 || g == 20)) g = 17;
    else if (shortEdge && (g == 17 || g == 19)) g = 18;
  } else {
    if (longEdge && (g == 17 || g == 19)) g = 18;
    else if (shortEdge && (g == 18 || g == 20)) g = 17;
  }
  dm.bandArea.set(g);
  // OnLayout reloads bandArea from this copy for layouts other than booklet, so the moved position
  // has to be stored here too.
  dm.bandAreaNup.set(g);
}

// Refills the finishing list with item data that depends on the finisher type, then selects the
// stored option. A template without this list is left alone.
void FillFinishingCombo(HWND page, StrataUiState* s) {
  if (!GetDlgItem(page, kFinishingList)) return;
  const WORD type = s->caps.finisherType.get();
  DWORD p1 = 0x10000, p2 = 0x20000;
  // Type bit 0x4 is tested before 0x2, so it wins when both are set; with neither, the pair
  // 0x10000 and 0x20000 stays.
  if (type & 0x4) p1 = 0x1000000, p2 = 0x2000000;
  else if (type & 0x2) p1 = 0x100000, p2 = 0x200000;
  // The five items match strings 5400 to 5404 in order. For type bit 0x2 the data are 0, 1,
  // 0x100001, 0x100000 and 0x200000. FillDuplexCombo tests the same high bits, so both must change
  // together.
  const DWORD data[5] = {0, 1, p1 | 1, p1, p2};
  SendDlgItemMessageW(page, kFinishingList, CB_RESETCONTENT, 0, 0);
  for (int i = 0; i < 5; ++i) AddItem(page, kFinishingList, StrataString(s, 5400 + i), static_cast<LRESULT>(data[i]));
  StrataSelectData(page, kFinishingList, static_cast<LRESULT>(s->working->finishingOption.get()));
}

// The page layout dialog's rules, but the duplex exclusions never swap
// for a wide paper here.
const PageLayoutTable& SetupGutterTable() {
  // Copied once, on the first call, so that kStrataPageLayout keeps its own callback.
  // StrataGutterItems uses this same copy and therefore reports the items the combo shows.
  static const PageLayoutTable table = [] {
    PageLayoutTable t = kStrataPageLayout;
    t.landscapeShaped = nullptr;
    return t;
  }();
  return table;
}

void FillGutterCombo(HWND page, StrataUiState* s) {
  if (!GetDlgItem(page, kGutterList)) return;
  const StrataDevmode& dm = *s->working;
  FillGutterPositionCombo(page, SetupGutterTable(), reinterpret_cast<const BYTE*>(&dm), s->modules.strings);
  const SHORT g = dm.bandArea.get();
  // Without bit 0x10 there is no gutter and item 0 is selected. A booklet with a gutter always
  // shows item 5; otherwise the low four bits are the item, so 18 selects 2.
  const int selected = !(g & 0x10) ? 0 : dm.dwFinishingMode.get() == 1 ? 5 : (g & 0xF);
  StrataSelectData(page, kGutterList, selected);
}

// Duplex controls are hidden for layouts 1 and 2 and on models without kCapDuplex. On a capable
// model that lacks the duplex unit they are visible but disabled.
void UpdateDuplexControls(HWND page, StrataUiState* s) {
  const LONG layout = s->working->dwFinishingMode.get();
  const bool shown = layout != 1 && layout != 2 && (s->caps.flags.get() & kCapDuplex);
  for (int id = 130; id <= 132; ++id) {
    HWND item = GetDlgItem(page, id);
    if (!item) continue;
    ShowWindow(item, shown ? SW_SHOW : SW_HIDE);
    EnableWindow(item, shown && DuplexUnit(s) ? TRUE : FALSE);
  }
}

void FillLayoutCombo(HWND page, StrataUiState* s) {
  SendDlgItemMessageW(page, kLayoutList, CB_RESETCONTENT, 0, 0);
  for (int i : StrataLayoutItems(s)) AddItem(page, kLayoutList, StrataString(s, static_cast<UINT>(4600 + i)), i);
  const StrataDevmode& dm = *s->working;
  LRESULT data = dm.dwFinishingMode.get();
  // Layout items 3 to 8 are stored as multipage 1 to 6, hence the offset of 2; OnLayout subtracts
  // it again. A non-zero dwFinishingMode takes precedence over multipage.
  if (data == 0 && dm.multipage.get() != 0) data = dm.multipage.get() + 2;
  StrataSelectData(page, kLayoutList, data);
}

// Leaves out the duplex edge that the chosen finishing rules out, then shows the stored value. Any
// stored value other than 2 or 3 is shown as item 1.
void FillDuplexCombo(HWND page, StrataUiState* s) {
  const StrataDevmode& dm = *s->working;
  const DWORD finishing = dm.finishingOption.get();
  SendDlgItemMessageW(page, kDuplexList, CB_RESETCONTENT, 0, 0);
  for (int d = 1; d <= 3; ++d) {
    // 0x1110000 joins the first high bit of all three finisher types, 0x2220000 the second. A
    // first bit removes short edge (3); a second bit alone removes long edge (2). With both
    // present only 3 is removed.
    if (d == 3 && (finishing & 0x1110000)) continue;
    if (d == 2 && !(finishing & 0x1110000) && (finishing & 0x2220000)) continue;
    AddItem(page, kDuplexList, StrataString(s, static_cast<UINT>(4699 + d)), d);
  }
  const SHORT duplex = dm.pub.dmDuplex.get();
  StrataSelectData(page, kDuplexList, duplex == 2 || duplex == 3 ? duplex : 1);
  // Duplex 0 and 1 share bitmap 120; 2 gives 121 and 3 gives 122.
  SendDlgItemMessageW(page, kDuplexPicture, kBmpPicture, reinterpret_cast<WPARAM>(s->modules.dialogs),
                      duplex == 0 ? 120 : 119 + duplex);
}

void ShowOrientationPicture(HWND page, StrataUiState* s) {
  const StrataDevmode& dm = *s->working;
  LPARAM bitmap;
  // The two turn settings count differently: any non-zero portDirect picks the turned portrait
  // bitmap, while landscape uses 131 only for landDirect 1.
  if (dm.pub.dmOrientation.get() == 1) bitmap = dm.portDirect.get() ? 133 : 130;
  else bitmap = dm.landDirect.get() == 1 ? 131 : 132;
  SendDlgItemMessageW(page, kOrientPicture, kBmpPicture, reinterpret_cast<WPARAM>(s->modules.dialogs), bitmap);
}

WORD PictureCode(const StrataDevmode& dm) {
  WORD code = dm.sourceOption.get();
  const SHORT source = dm.pub.dmDefaultSource.get();
  // The code is raised by 8 when source 4 or 257 is chosen and bit 0x100 is clear: sourceOption 2
  // becomes 10. The sum is used for the picture only and is not stored.
  if (!(code & 0x100) && (source == 4 || source == 257)) code = static_cast<WORD>(code + 8);
  return code;
}

void ShowPicture(HWND page, StrataUiState* s, LRESULT position) {
  StrataShowPrinterPicture(page, PictureCode(*s->working), s);
  // A source missing from the list has position -1; it is raised to 0 so that the picture gets a
  // valid region number.
  SendDlgItemMessageW(page, kPicture, kRegionSelect, static_cast<WPARAM>(std::max<LRESULT>(position, 0)), 0);
}

// Looks the value up in two steps: the Capability section maps the model name to a section name,
// and the key is read from that section. A missing file, model or key gives an empty string, which
// callers treat as not available.
std::u16string CapabilityValue(const StrataUiState* s, LPCWSTR key) {
  WCHAR cap[MAX_PATH] = {}, model[33] = {}, section[256] = {}, value[522] = {};
  s->working->modelName.copy(model, 33);
  if (!FindDriverCapFile(s->printer, cap, MAX_PATH)) return {};
  GetPrivateProfileStringW(u"Capability", model, u"", section, 256, cap);
  if (section[0]) GetPrivateProfileStringW(section, key, u"", value, 522, cap);
  return value;
}

// The link needs both a name and an address, and is hidden when either is missing. The logo is
// shown in every case.
void ShowLinkAndLogo(HWND page, StrataUiState* s) {
  const std::u16string name = CapabilityValue(s, u"TabLinkName"), url = CapabilityValue(s, u"TabURL");
  const bool link = !name.empty() && !url.empty();
  if (link) SetDlgItemTextW(page, kLink, name.c_str());
  StrataShowItem(page, kLink, link);
  StrataShowItem(page, kLogo, true);
  WCHAR model[33] = {};
  s->working->modelName.copy(model, 33);
  const WPARAM dialogs = reinterpret_cast<WPARAM>(s->modules.dialogs);
  SendDlgItemMessageW(page, kLogo, kBmpDown, 1, 0);
  SendDlgItemMessageW(page, kLogo, kBmpPicture, dialogs, 330);
  SendDlgItemMessageW(page, kLogo, kBmpDown, 1, 0);
  // Picture 331 appears only when the capability reads exactly 1; any other result keeps 330.
  SendDlgItemMessageW(page, kLogo, kBmpPicture, dialogs, ReadNewLogoCapability(s->printer, model) == 1 ? 331 : 330);
}

// Also sets the list's selection from field1116, so it has to run after the list has been filled.
// CB_SETCURSEL returns the index or -1, and only entries from 2 on can be deleted; entries 0 and 1
// and a failed selection disable the button.
void EnableDeleteButton(HWND page, StrataUiState* s) {
  const LRESULT at = SendDlgItemMessageW(page, kSettingList, CB_SETCURSEL,
                                         static_cast<WPARAM>(s->working->field1116.get()), 0);
  EnableWindow(GetDlgItem(page, kDeleteButton), at > 1 ? TRUE : FALSE);
}

// Mark when the saved setting carries the paper, then tell the sheet.
void PaperTail(HWND page, StrataUiState* s) {
  if (StrataDriverSettingHasPaperInfo(s)) StrataMarkDriverSettingModified(page, s);
  StrataNotifyPageChanged(page);
}

// The custom size dialog over the custom fields; IDOK stores them back.
INT_PTR RunFreeSize(HWND page, StrataUiState* s, LONG id) {
  // Works on a separate request, so a cancelled dialog leaves the DEVMODE as it was.
  StrataDevmode& dm = *s->working;
  FreeSizeRequest r;
  r.width = dm.customWidth.get();
  r.height = dm.customLength.get();
  r.envelope = dm.paperKind.get();
  r.unit = dm.dispType.get();
  r.limits = StrataGetCustomSizeLimits(&s->caps);
  WORD size[2] = {};
  StrataGetPaperDimensions(&s->caps, DefaultRow(s), size);
  r.defaultWidth = static_cast<SHORT>(size[0]);
  r.defaultHeight = static_cast<SHORT>(size[1]);
  r.widerThanLong = (s->caps.flags.get() & kCapWideUserDefinePaper) != 0;
  r.strings = s->modules.strings;
  r.plainHeights = true;
  r.widthChars = 5;
  // Template 1901 is used only when paper 256 is edited on a model that also has paper 264; all
  // other cases use 1900.
  const WORD tmpl = id == 256 && StrataFindPaperSizeIndex(&s->caps, 264) >= 0 ? 1901 : 1900;
  const INT_PTR result = ResDialogBox(s->modules.dialogs, tmpl, page, DialogDm_FreeSize, reinterpret_cast<LPARAM>(&r));
  if (result == IDOK) {
    dm.customWidth.set(r.width);
    dm.customLength.set(r.height);
    dm.paperKind.set(r.envelope);
    // The envelope choice is stored twice: paperKind feeds this dialog next time, and userDefPaper
    // is what OnLandscapeTurn reads for the current paper.
    dm.userDefPaper.set(r.envelope);
    dm.dispType.set(r.unit);
  }
  return result;
}

// Common end of OnPaper for accepted and refused changes. It works from the settings as they now
// stand, so it has to follow the restore or the store.
void AfterPaper(HWND page, StrataUiState* s) {
  StrataDevmode& dm = *s->working;
  const DWORD size = DM_PAPERLENGTH | DM_PAPERWIDTH;
  // Only paper 256 marks width and length as valid fields; every other paper is named by its id.
  dm.pub.dmFields.set(dm.pub.dmPaperSize.get() == 256 ? dm.pub.dmFields.get() | size : dm.pub.dmFields.get() & ~size);
  StrataFillOutputPaperCombo(page, s, kOutputList);
  StrataNotifyPageChanged(page);
  StrataUpdateLayoutPreview(page, s);
  StrataShowPaperSizeSummary(page, s);
  StrataShowSettingsSummary(page, s, 6);
}

// Applies a paper chosen in the list. The proposal is checked before anything is stored, then id,
// width and length are set by kind of paper: custom, user or model row. The layout grid and gutter
// follow, as they depend on the new shape.
void OnPaper(HWND page, StrataUiState* s) {
  StrataDevmode& dm = *s->working;
  const LRESULT data = StrataSelectedData(page, kPaperList);
  if (data < 0) return;
  const LONG id = static_cast<LONG>(data);
  // Full copy, since more than the paper id may have been written by the time a refusal comes. The
  // list is refilled in that case because it still shows the refused pick.
  const StrataDevmode before = dm;
  StrataProposal p = StrataCurrentProposal(s);
  p.paper = id;
  if (!StrataOffer(page, s, kChangePaper, static_cast<DWORD>(id), p)) {
    dm = before;
    StrataFillPaperSizeCombo(page, s);
    AfterPaper(page, s);
    return;
  }
  const LONG row = StrataFindPaperSizeIndex(&s->caps, id);
  if (IsCustomId(id)) {
    // The dialog's result is not looked at: after Cancel the custom paper is still chosen, with
    // the custom size stored before.
    RunFreeSize(page, s, id);
    dm.pub.dmPaperSize.set(static_cast<SHORT>(id));
    dm.pub.dmPaperWidth.set(dm.customWidth.get());
    dm.pub.dmPaperLength.set(dm.customLength.get());
    // The text of a custom entry is formatted with the custom width and length, so the list must
    // be rebuilt once they have changed.
    StrataFillPaperSizeCombo(page, s);
    // The size just typed is checked too; a refusal takes the whole
    // change back, not only the custom fields.
    if (!StrataOffer(page, s, kChangePaper, static_cast<DWORD>(id), p)) {
      dm = before;
      StrataFillPaperSizeCombo(page, s);
      AfterPaper(page, s);
      return;
    }
  } else if (row == -2) {
    UserPaperRecord r{};
    // Op 7 reads the paper's whole record. If that returns -1, the old width and length stay and
    // only the id below changes.
    if (StrataQueryUserPaperList(&s->caps, 7 | kStrataQueryNoFilter, &r, static_cast<WORD>(id), nullptr) != -1) {
      dm.userDefPaper.set(static_cast<SHORT>(r.envelope.get()));
      dm.dispType.set(static_cast<SHORT>(r.inch.get()));
      dm.pub.dmPaperWidth.set(static_cast<SHORT>(r.width.get()));
      dm.pub.dmPaperLength.set(static_cast<SHORT>(r.length.get()));
    }
    dm.pub.dmPaperSize.set(static_cast<SHORT>(id));
  } else {
    // An id without a row falls back to the default row. The id is then read back from the row
    // used, so that id and size always match.
    const LONG use = row >= 0 ? row : DefaultRow(s);
    WORD size[2] = {};
    StrataGetPaperDimensions(&s->caps, use, size);
    dm.pub.dmPaperSize.set(static_cast<SHORT>(StrataGetPaperSizeId(&s->caps, use)));
    dm.pub.dmPaperWidth.set(static_cast<SHORT>(size[0]));
    dm.pub.dmPaperLength.set(static_cast<SHORT>(size[1]));
    dm.userDefPaper.set(0);
  }
  // Both calls look at the paper id, width and length, so they have to come after these are stored
  // and before the refresh shows the result.
  FollowGrid(dm);
  AdjustGutterForDuplex(dm, LandscapeShaped(dm, true));
  StrataRefreshSetupPage(page, s, false);
  StrataFillMediaTypeCombo(page, s, 0);
  if (StrataDriverSettingHasPaperInfo(s)) StrataMarkDriverSettingModified(page, s);
  AfterPaper(page, s);
}

// A new source from combo 114 (position of the list) or the picture.
void OnSource(HWND page, StrataUiState* s, SHORT id, bool fromPicture) {
  StrataDevmode& dm = *s->working;
  const SHORT old = dm.pub.dmDefaultSource.get();
  // A click in the picture on the source already chosen skips the check and only redraws. A pick
  // from the list is checked even if it is unchanged.
  if (!fromPicture || id != old) {
    const StrataDevmode before = dm;
    StrataProposal p = StrataCurrentProposal(s);
    p.source = id;
    if (StrataOffer(page, s, kChangeSource, static_cast<WORD>(id), p)) {
      dm.pub.dmDefaultSource.set(id);
      StrataRefreshSetupPage(page, s, false);
      if (StrataDriverSettingHasPaperInfo(s)) StrataMarkDriverSettingModified(page, s);
    } else {
      dm = before;
      StrataFillPaperSourceCombo(page, s, s->modules.strings, 0);
    }
  }
  // Refilled on each path, because the picture needs the position of whichever source is now in
  // force.
  const LRESULT position = StrataFillPaperSourceCombo(page, s, s->modules.strings, 0);
  ShowPicture(page, s, position);
  // After a refusal the old source is back, so the sheet is not told of a change.
  if (dm.pub.dmDefaultSource.get() != old) {
    StrataNotifyPageChanged(page);
    StrataUpdateLayoutPreview(page, s);
  }
  if (fromPicture) SetFocus(GetDlgItem(page, kSourceList));
}

// The item data is a position, so the media list is rebuilt to find the id. The ini switches are
// read afresh each time and the list may have become shorter, hence the bounds check.
void OnMedia(HWND page, StrataUiState* s) {
  StrataDevmode& dm = *s->working;
  const LRESULT position = StrataSelectedData(page, kMediaList);
  const MediaList list = BuildMedia(s);
  if (position < 0 || position >= static_cast<LRESULT>(list.entries.size())) return;
  const WORD media = StrataGetMediaTypeId(&s->caps, list.entries[static_cast<size_t>(position)]);
  const StrataDevmode before = dm;
  StrataProposal p = StrataCurrentProposal(s);
  p.media = static_cast<SHORT>(media);
  if (StrataOffer(page, s, kChangeMedia, media, p)) {
    dm.mediaType.set(static_cast<SHORT>(media));
    StrataRefreshSetupPage(page, s, false);
    PaperTail(page, s);
  } else {
    dm = before;
    StrataFillMediaTypeCombo(page, s, 0);
    StrataNotifyPageChanged(page);
  }
}

// Items 1 (booklet) and 2 (poster) need StrataOffer's consent; the others are stored directly as
// pages per sheet. The code after the branch also runs when a pick was refused, and then works
// from the restored settings.
void OnLayout(HWND page, StrataUiState* s) {
  StrataDevmode& dm = *s->working;
  const LRESULT item = StrataSelectedData(page, kLayoutList);
  if (item < 0) return;
  const StrataDevmode before = dm;
  auto keepOld = [&] {
    dm = before;
    FillLayoutCombo(page, s);
  };
  if (item == 2 || item == 1) {
    StrataProposal p = StrataCurrentProposal(s);
    p.layout = static_cast<LONG>(item);
    // The direct printing test comes first, so a printer that prints directly gets that one
    // message and StrataOffer is not called.
    if (StrataWarnDirectPrinting(page, s) ||
        !StrataOffer(page, s, item == 2 ? kChangePoster : kChangeBooklet, item == 2 ? 2 : 1, p)) {
      keepOld();
    } else {
      dm.dwFinishingMode.set(static_cast<LONG>(item));
      FillFinishingCombo(page, s);
      StrataMarkDriverSettingModified(page, s);
    }
    if (item == 1) StrataShowSettingsSummary(page, s, 7);
  } else {
    // Indexed by layout item. Entries 1 and 2 are zero because the branch above takes those items.
    // Item 6 gives 8 pages in 2 columns and 4 rows, or 4 columns and 2 rows on a turned paper.
    static const LONG kPages[9] = {1, 0, 0, 2, 4, 6, 8, 9, 16};
    static const LONG kCols[9] = {1, 0, 0, 1, 2, 2, 2, 3, 4};
    static const LONG kRows[9] = {1, 0, 0, 2, 2, 3, 4, 3, 4};
    const int i = static_cast<int>(item);
    if (i < 0 || i > 8) return;
    dm.dwFinishingMode.set(0);
    dm.multipage.set(i == 0 ? 0 : i - 2);
    dm.pagesPerSheet.set(kPages[i]);
    LONG cols = kCols[i], rows = kRows[i];
    if (LandscapeShaped(dm, true)) std::swap(cols, rows);
    dm.nupColumns.set(cols);
    dm.nupRows.set(rows);
    StrataMarkDriverSettingModified(page, s);
  }
  UpdateDuplexControls(page, s);
  const bool booklet = dm.dwFinishingMode.get() == 1;
  // Booklet and pages-per-sheet layouts each keep their own gutter position and width. The working
  // pair is reloaded after the layout is settled, and must be in place before the gutter list is
  // filled.
  dm.bandArea.set(booklet ? dm.bandAreaBooklet.get() : dm.bandAreaNup.get());
  dm.bandWidth.set(booklet ? dm.bandWidthBooklet.get() : dm.bandWidthNup.get());
  FillGutterCombo(page, s);
  StrataRefreshSetupPage(page, s, false);
  StrataUpdateLayoutPreview(page, s);
  StrataNotifyPageChanged(page);
}

void OnDuplex(HWND page, StrataUiState* s) {
  StrataDevmode& dm = *s->working;
  const LRESULT d = StrataSelectedData(page, kDuplexList);
  if (d < 0) return;
  const StrataDevmode before = dm;
  StrataProposal p = StrataCurrentProposal(s);
  p.duplex = static_cast<SHORT>(d);
  if (StrataOffer(page, s, kChangeDuplex, static_cast<DWORD>(d), p)) {
    dm.pub.dmDuplex.set(static_cast<SHORT>(d));
    // Paper 69 does not count as turned here, whereas OnPaper counts it; custom and user papers
    // are judged by their size in both.
    AdjustGutterForDuplex(dm, LandscapeShaped(dm, false));
    FillGutterCombo(page, s);
    StrataMarkDriverSettingModified(page, s);
    StrataRefreshSetupPage(page, s, false);
    StrataUpdateLayoutPreview(page, s);
  } else {
    // Restores the settings first, then refills the list from them, as the list still shows the
    // refused choice.
    dm = before;
    FillDuplexCombo(page, s);
    StrataShowSettingsSummary(page, s, 7);
    StrataUpdateLayoutPreview(page, s);
  }
  StrataNotifyPageChanged(page);
}

// Also called with the orientation unchanged, from the portrait turn box, to redraw, mark and
// notify. The setting itself is written only when it differs.
void OnOrientation(HWND page, StrataUiState* s, SHORT orientation) {
  StrataDevmode& dm = *s->working;
  if (dm.pub.dmOrientation.get() != orientation) {
    dm.pub.dmOrientation.set(orientation);
    // Page orders from 2 on depend on orientation: 2 belongs to portrait and 3 to landscape.
    // Orders 0 and 1 are kept.
    if (dm.nupOrder.get() >= 2) dm.nupOrder.set(orientation == 1 ? 2 : 3);
  }
  ShowOrientationPicture(page, s);
  if (StrataDriverSettingHasPaperInfo(s)) StrataMarkDriverSettingModified(page, s);
  StrataRefreshSetupPage(page, s, false);
  StrataNotifyPageChanged(page);
}

// Flips the landscape direction and records it for the class of paper in use, envelope or other.
// The box is ticked for direction 0.
void OnLandscapeTurn(HWND page, StrataUiState* s) {
  StrataDevmode& dm = *s->working;
  const SHORT direction = dm.landDirect.get() == 0 ? 1 : 0;
  dm.landDirect.set(direction);
  StrataCheckItem(page, kLandTurn, direction == 0);
  // The paper that prints: the output paper under fit to page.
  const bool fit = dm.fitPageFlags.get() & 1;
  const LONG paper = fit ? dm.fitPaperSize.get() : dm.pub.dmPaperSize.get();
  const bool envelope = fit ? (dm.fitPageFlags.get() & 0x10) != 0 : dm.userDefPaper.get() != 0;
  const LONG row = StrataFindPaperSizeIndex(&s->caps, paper);
  WORD attribute;
  // Custom and user papers have their attribute made up from the envelope flag: 7 includes the
  // envelope bit 0x2, 1 does not. Model papers use their table row, or the default row if they
  // have none.
  if (IsCustomId(paper) || row == -2) attribute = envelope ? 7 : 1;
  else attribute = StrataGetPaperSizeFlags(&s->caps, row >= 0 ? row : DefaultRow(s));
  WORD classes = static_cast<WORD>(dm.field810.get());
  // field810 holds one direction per class: bits 4 to 7 for envelopes, bits 0 to 3 for other
  // papers. With 0x01 stored, turning an envelope to 1 gives 0x11 and leaves the other half alone.
  if (attribute & 0x2) classes = static_cast<WORD>((classes & ~0xF0) | (direction << 4));
  else classes = static_cast<WORD>((classes & ~0x0F) | direction);
  dm.field810.set(static_cast<SHORT>(classes));
  ShowOrientationPicture(page, s);
  PaperTail(page, s);
}

// Switches between monochrome and colour. dmColor, colorMode and colorProcess must change
// together; colour takes its process from effectiveColorProcess, which the monochrome branch
// leaves untouched.
void OnColour(HWND page, StrataUiState* s) {
  StrataDevmode& dm = *s->working;
  if (dm.colorMode.get() == 1) {
    dm.pub.dmColor.set(1);
    dm.colorMode.set(0);
    dm.colorProcess.set(0);
  } else {
    dm.pub.dmColor.set(2);
    dm.colorMode.set(1);
    dm.colorProcess.set(dm.effectiveColorProcess.get());
  }
  StrataRefreshSetupPage(page, s, false);
  StrataMarkDriverSettingModified(page, s);
  StrataNotifyPageChanged(page);
}

// Asks about the model's default paper, output paper and source in one proposal before resetting
// anything. A refusal returns without a refresh, as the controls still show the settings that were
// kept.
void OnDefaults(HWND page, StrataUiState* s) {
  const WORD paper = DefaultPaperId(s);
  StrataProposal p = StrataCurrentProposal(s);
  p.paper = paper;
  p.output = paper;
  // A default index of -1 means that the table names no default row, so the id comes from
  // StrataGetDefaultSourceId instead.
  p.source = s->caps.sources.defaultIndex.get() == -1 ? StrataGetDefaultSourceId(&s->caps)
                                                        : StrataGetPaperSourceId(&s->caps, s->caps.sources.defaultIndex.get());
  p.media = 0;
  p.feed = p.installed;
  const StrataDevmode before = *s->working;
  if (!StrataOffer(page, s, kChangePaper, static_cast<DWORD>(DefaultRow(s)), p)) {
    *s->working = before;
    return;
  }
  StrataResetSetupPageDefaults(s, kStrataModelSource);
  StrataRefreshSetupPage(page, s, false);
  // With entry 0 of the setting list selected nothing is marked, though the sheet is still
  // notified.
  if (s->working->field1116.get() != 0) StrataMarkDriverSettingModified(page, s);
  StrataNotifyPageChanged(page);
}

void OnPaperFeed(HWND page, StrataUiState* s) {
  StrataDevmode& dm = *s->working;
  // Noted before the dialog opens, because a paper deleted in there could no longer be recognised
  // as a user paper afterwards.
  const bool userPaper = StrataFindPaperSizeIndex(&s->caps, dm.pub.dmPaperSize.get()) == -2;
  INT_PTR result = ResDialogBox(s->modules.dialogs, 600, page, StrataPaperFeedDlgProc, reinterpret_cast<LPARAM>(s));
  if (userPaper) {
    // The user paper list may have changed under the paper.
    StrataProposal p = StrataCurrentProposal(s);
    // Offered is tested first, so StrataOffer is not asked about a paper that has gone from the
    // list.
    if (!Offered(s, dm.pub.dmPaperSize.get()) ||
        !StrataOffer(page, s, kChangePaper, static_cast<WORD>(dm.pub.dmPaperSize.get()), p))
      UseDefaultPaper(dm, s);
    // Treated as accepted even after Cancel, so that the page is redrawn with a list and paper
    // that may have changed.
    result = IDOK;
  }
  if (result != IDOK) return;
  StrataRefreshSetupPage(page, s, false);
  PaperTail(page, s);
}

// Handles list selections first, then clicks. TRUE means the command was dealt with; other
// notification codes and unknown ids return FALSE.
INT_PTR Command(HWND page, StrataUiState* s, int id, int code) {
  StrataDevmode& dm = *s->working;
  if (code == CBN_SELCHANGE) {
    switch (id) {
      case kPaperList: OnPaper(page, s); return TRUE;
      case kSourceList: {
        const LRESULT row = StrataSelectedData(page, kSourceList);
        if (row >= 0) OnSource(page, s, SourceIdOfItem(s, row), false);
        return TRUE;
      }
      case kMediaList: OnMedia(page, s); return TRUE;
      case kLayoutList: OnLayout(page, s); return TRUE;
      case kDuplexList: OnDuplex(page, s); return TRUE;
      case kSettingList:
        // Refreshed as partial so that the setting list, where the selection was just made, is not
        // rebuilt.
        if (StrataOnDriverSettingSelected(page, s)) StrataRefreshSetupPage(page, s, true);
        EnableDeleteButton(page, s);
        return TRUE;
      default: return FALSE;
    }
  }
  if (code != BN_CLICKED && code != 0) return FALSE;
  switch (id) {
    case kFeedButton: OnPaperFeed(page, s); return TRUE;
    case kLayoutButton:
      if (ResDialogBox(s->modules.dialogs, 700, page, StrataPageLayoutDlgProc, reinterpret_cast<LPARAM>(s)) == IDOK) {
        StrataRefreshSetupPage(page, s, true);
        StrataNotifyPageChanged(page);
      }
      return TRUE;
    case kSaveButton:
      StrataSaveDriverSettingAs(page, s);
      EnableDeleteButton(page, s);
      return TRUE;
    case kDeleteButton:
      StrataDeleteDriverSetting(page, s);
      EnableDeleteButton(page, s);
      // The delete button may just have been disabled while it had the focus, which would leave
      // the keyboard without a target.
      SetFocus(GetDlgItem(page, kSaveButton));
      return TRUE;
    case kMonoBox: OnColour(page, s); return TRUE;
    case kExtraBox:
      dm.preview.set(dm.preview.get() == 1 ? 0 : 1);
      StrataRefreshSetupPage(page, s, false);
      StrataMarkDriverSettingModified(page, s);
      StrataNotifyPageChanged(page);
      return TRUE;
    case kPortrait: OnOrientation(page, s, 1); return TRUE;
    case kLandscape: OnOrientation(page, s, 2); return TRUE;
    case kLandTurn: OnLandscapeTurn(page, s); return TRUE;
    case kPortTurn:
      dm.portDirect.set(dm.portDirect.get() == 0 ? 1 : 0);
      StrataCheckItem(page, kPortTurn, dm.portDirect.get() == 1);
      OnOrientation(page, s, dm.pub.dmOrientation.get());
      return TRUE;
    case kDefaults: OnDefaults(page, s); return TRUE;
    case kLogo:
    case kLink: {
      // The logo and link are among the controls locked without permission, and a disabled one
      // must not open the address.
      if (!IsWindowEnabled(GetDlgItem(page, id))) return TRUE;
      const std::u16string url = CapabilityValue(s, u"TabURL");
      if (!url.empty()) ShellExecuteW(page, nullptr, url.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
      return TRUE;
    }
    default: return FALSE;
  }
}

}  // namespace

bool StrataIsLandscapeShaped(const StrataDevmode& dm, bool withPaper69) { return LandscapeShaped(dm, withPaper69); }

// Gives the ids that StrataFillPaperSizeCombo puts into the list, in the same order. The two loops
// use the same tests and have to be changed together.
std::vector<WORD> StrataOfferedPapers(StrataUiState* s) {
  std::vector<WORD> out;
  const LONG rows = std::min<LONG>(s->caps.papers.count.get(), kMaxPapers);
  for (LONG r = 0; r < rows; ++r) {
    const WORD id = StrataGetPaperSizeId(&s->caps, r);
    if (id != 264 && !FinisherExcludes(s, r)) out.push_back(id);
  }
  for (WORD id : ListedUserPapers(s)) out.push_back(id);
  return out;
}

int StrataFillPaperSizeCombo(HWND page, StrataUiState* s) {
  StrataDevmode& dm = *s->working;
  // Done before the combo is looked up, so the stored paper is corrected even on a page that lacks
  // this list.
  if (!Offered(s, dm.pub.dmPaperSize.get())) UseDefaultPaper(dm, s);
  HWND combo = GetDlgItem(page, kPaperList);
  if (!combo) return -1;
  SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  const LONG rows = std::min<LONG>(s->caps.papers.count.get(), kMaxPapers);
  for (LONG r = 0; r < rows; ++r) {
    if (FinisherExcludes(s, r)) continue;
    WCHAR name[128] = {};
    const WORD id = StrataFormatPaperSizeName(&s->caps, r, name, sizeof name, static_cast<WORD>(dm.customWidth.get()),
                                              static_cast<WORD>(dm.customLength.get()), dm.dispType.get() != 0,
                                              s->modules.strings);
    if (id == 264) continue;
    std::u16string text = name;
    // Flag 0x1 adds the dots that announce a further dialog; StrataFillOutputPaperCombo leaves
    // papers with this flag out.
    if (StrataGetPaperSizeFlags(&s->caps, r) & 0x1) text += u"...";
    AddItem(page, kPaperList, text, id);
  }
  for (WORD id : ListedUserPapers(s)) AddItem(page, kPaperList, UserPaperName(s, id, 3), id);
  const LRESULT at = StrataSelectData(page, kPaperList, dm.pub.dmPaperSize.get());
  return static_cast<int>(at);
}

std::vector<SHORT> StrataOfferedSources(StrataUiState* s, int kind) {
  std::vector<SHORT> out;
  for (const SourceItem& i : SourceItems(s, kind)) out.push_back(i.id);
  return out;
}

// Kind 0 fills the page's own list from dmDefaultSource; other kinds fill combo 623 from
// coverSource. Returns the position of the current source, or -1 when the combo or the source is
// missing.
int StrataFillPaperSourceCombo(HWND page, StrataUiState* s, HMODULE, int kind) {
  const int id = kind == 0 ? kSourceList : 623;
  const SHORT current = kind == 0 ? s->working->pub.dmDefaultSource.get() : s->working->coverSource.get();
  if (!GetDlgItem(page, id)) return -1;
  SendDlgItemMessageW(page, id, CB_RESETCONTENT, 0, 0);
  int position = -1, k = 0;
  for (const SourceItem& i : SourceItems(s, kind)) {
    AddItem(page, id, SourceName(s, i.row), i.row);
    // The first match wins if an id occurs in more than one row.
    if (i.id == current && position < 0) position = k;
    ++k;
  }
  if (position >= 0) SendDlgItemMessageW(page, id, CB_SETCURSEL, static_cast<WPARAM>(position), 0);
  return position;
}

int StrataFillOutputPaperCombo(HWND page, StrataUiState* s, int id) {
  StrataDevmode& dm = *s->working;
  // An output paper needs a model row, so user papers are out, as are paper 264, rows with flag
  // 0x1, rows with source mask bit 0x200 and rows the finisher excludes.
  auto offeredOutput = [&](LONG paper) {
    const LONG row = StrataFindPaperSizeIndex(&s->caps, paper);
    return row >= 0 && !FinisherExcludes(s, row) && !(StrataGetPaperSourceMask(&s->caps, row) & 0x200) &&
           paper != 264 && !(StrataGetPaperSizeFlags(&s->caps, row) & 0x1);
  };
  auto useDefault = [&] {
    WORD size[2] = {};
    StrataGetPaperDimensions(&s->caps, DefaultRow(s), size);
    dm.fitPaperSize.set(DefaultPaperId(s));
    dm.defaultPaperWidth.set(static_cast<SHORT>(size[0]));
    dm.defaultPaperLength.set(static_cast<SHORT>(size[1]));
  };
  // Corrects the stored output paper first, even when the page has no such combo.
  if (!offeredOutput(dm.fitPaperSize.get())) useDefault();
  if (!GetDlgItem(page, id)) return -1;
  const LONG paper = dm.pub.dmPaperSize.get();
  std::u16string document;
  const LONG docRow = StrataFindPaperSizeIndex(&s->caps, paper);
  if (docRow == -2) {
    document = UserPaperName(s, static_cast<WORD>(paper), 14);
  } else {
    WCHAR name[128] = {};
    StrataFormatPaperSizeName(&s->caps, docRow >= 0 ? docRow : DefaultRow(s), name, sizeof name,
                              static_cast<WORD>(dm.customWidth.get()), static_cast<WORD>(dm.customLength.get()),
                              dm.dispType.get() != 0, s->modules.strings);
    document = name;
  }
  SendDlgItemMessageW(page, id, CB_RESETCONTENT, 0, 0);
  const LONG rows = std::min<LONG>(s->caps.papers.count.get(), kMaxPapers);
  for (LONG r = 0; r < rows; ++r) {
    const WORD out = StrataGetPaperSizeId(&s->caps, r);
    if (!offeredOutput(out)) continue;
    WCHAR name[128] = {};
    StrataFormatPaperSizeName(&s->caps, r, name, sizeof name, 0, 0, FALSE, s->modules.strings);
    // Each entry names both papers, with the document paper on the left and the output paper on
    // the right.
    AddItem(page, id, document + u" -> " + name, out);
  }
  LRESULT at = StrataSelectData(page, id, dm.fitPaperSize.get());
  // A stored paper that did not make it into the list is replaced by the default and selected
  // again. The result can still be negative if the default is not listed either.
  if (at < 0) {
    useDefault();
    at = StrataSelectData(page, id, dm.fitPaperSize.get());
  }
  return static_cast<int>(at);
}

std::vector<LONG> StrataBuildMediaTypeList(StrataUiState* s) { return BuildMedia(s).entries; }

// Selects mediaType in the page's list for 0, otherwise coverPrintThick in combo 625. An unknown
// medium is looked up as the default, and one filtered out of the list falls to the default
// position. The stored medium is not changed, and the position is returned even without a combo.
int StrataFillMediaTypeCombo(HWND page, StrataUiState* s, int which) {
  const MediaList list = BuildMedia(s);
  const SHORT media = which == 0 ? s->working->mediaType.get() : s->working->coverPrintThick.get();
  LONG index = StrataFindMediaTypeIndex(&s->caps, media);
  if (index < 0) index = s->caps.media.defaultIndex.get();
  const auto found = std::find(list.entries.begin(), list.entries.end(), index);
  const LONG position = found == list.entries.end() ? list.defaultPosition : static_cast<LONG>(found - list.entries.begin());
  const int id = which == 0 ? kMediaList : 625;
  if (GetDlgItem(page, id)) {
    SendDlgItemMessageW(page, id, CB_RESETCONTENT, 0, 0);
    for (size_t k = 0; k < list.entries.size(); ++k)
      AddItem(page, id, StrataString(s, StrataGetMediaTypeNameId(&s->caps, list.entries[k])), static_cast<LRESULT>(k));
    SendDlgItemMessageW(page, id, CB_SETCURSEL, static_cast<WPARAM>(position), 0);
  }
  return position;
}

// Judged by the paper that prints, which is the output paper under fit to page. It takes a model
// with kCapA3Printer, source 4 or 257, and Letter (1), A4 (9) or B5 (13).
bool StrataLongEdgeFeedOffered(const StrataUiState* s) {
  const StrataDevmode& dm = *s->working;
  const SHORT source = dm.pub.dmDefaultSource.get();
  const LONG paper = (dm.fitPageFlags.get() & 1) ? dm.fitPaperSize.get() : dm.pub.dmPaperSize.get();
  return (s->caps.flags.get() & kCapA3Printer) && (source == 4 || source == 257) &&
         (paper == 1 || paper == 9 || paper == 13);
}

// The tick follows the stored flag even while the box is hidden; hiding it does not clear the
// flag.
void StrataUpdateLongEdgeFeedCheckbox(HWND page, StrataUiState* s) {
  StrataShowItem(page, kLongEdge, StrataLongEdgeFeedOffered(s));
  StrataCheckItem(page, kLongEdge, (s->working->paperCheckFlags.get() & 0x2) != 0);
}

// Items 0 to 8, of which only booklet (1) depends on the duplex unit.
std::vector<int> StrataLayoutItems(const StrataUiState* s) {
  std::vector<int> out;
  for (int i = 0; i <= 8; ++i)
    if (i != 1 || DuplexUnit(s)) out.push_back(i);
  return out;
}

std::vector<int> StrataGutterItems(const StrataUiState* s) {
  return GutterPositionItems(SetupGutterTable(), reinterpret_cast<const BYTE*>(s->working));
}

// Empty when no cover is printed, so that the refresh clears the old line.
std::u16string StrataCoverPrintLine(const StrataUiState* s) {
  const StrataDevmode& dm = *s->working;
  if (!dm.coverPrint.get()) return {};
  const SHORT tray = dm.coverSource.get();
  UINT text;
  switch (tray) {
    case 1: text = (s->caps.flags.get() & kCapDuplex) ? 206 : 2103; break;
    case 4: case 257: case 258: text = 2108; break;
    case 259: text = 2104; break;
    case 260: text = 2107; break;
    case 261: text = 2110; break;
    case 262: text = 2111; break;
    // Sources 512 to 519 map to strings 9800 to 9807, so 514 gives 9802. Anything else not listed
    // above shows string 2112.
    default: text = tray >= 512 && tray <= 519 ? static_cast<UINT>(9800 + tray - 512) : 2112; break;
  }
  return StrataString(s, 4400) + u" : " + StrataString(s, text);
}

// Returns 1 when the printer prints directly or accepts raw jobs only, after telling the user. If
// the printer's data cannot be read it returns 0 and the caller goes on.
int StrataWarnDirectPrinting(HWND page, StrataUiState* s) {
  const ze::GlobalBlock block(AllocPrinterInfo(s->printer, 2));
  if (!block) return 0;
  const DWORD attributes = static_cast<const PRINTER_INFO_2W*>(block.get())->Attributes;
  if (!(attributes & (PRINTER_ATTRIBUTE_DIRECT | PRINTER_ATTRIBUTE_RAW_ONLY))) return 0;
  MessageBoxW(page, StrataString(s, 4117, 256).c_str(), StrataString(s, 3801).c_str(), MB_OK | MB_ICONWARNING);
  return 1;
}

// Chooses the picture from the model, the tray code, whether sources 7 and 4 exist in the model's
// table, and bit 0 of installedOptions. A lookup result of 0xFFFF means that the source is not
// there.
void StrataShowPrinterPicture(HWND page, WORD code, StrataUiState* s) {
  auto has = [&](SHORT id) { return StrataFindPaperSourceIndex(&s->caps, id) != 0xFFFF; };
  const bool deviceOption = (s->working->installedOptions.get() & 1) != 0;
  SendPrinterPictureRegions(page, s->modules.dialogs,
                            ChoosePrinterPicture(s->caps.modelId.get(), code, has(7), has(4), deviceOption));
}

// Redraws the page from the working settings; with partial set, the setting list keeps its
// entries. The gutter, finishing and output paper lists are not refilled here, so handlers that
// affect them do that themselves.
void StrataRefreshSetupPage(HWND page, StrataUiState* s, bool partial) {
  StrataDevmode& dm = *s->working;
  if (!partial) StrataFillDriverSettingCombo(page, s);
  EnableDeleteButton(page, s);
  // Comes before the preview and summaries, since it may replace the paper they describe.
  StrataFillPaperSizeCombo(page, s);
  const LRESULT position = StrataFillPaperSourceCombo(page, s, s->modules.strings, 0);
  CheckRadioButton(page, kPortrait, kLandscape, dm.pub.dmOrientation.get() == 1 ? kPortrait : kLandscape);
  ShowOrientationPicture(page, s);
  StrataCheckItem(page, kLandTurn, dm.landDirect.get() == 0);
  StrataCheckItem(page, kPortTurn, dm.portDirect.get() == 1);
  ShowPicture(page, s, position);
  StrataFillMediaTypeCombo(page, s, 0);
  FillLayoutCombo(page, s);
  UpdateDuplexControls(page, s);
  FillDuplexCombo(page, s);
  const bool colourSwitch = dm.monoSetupDialog.get() != 0;
  StrataShowItem(page, kMonoBox, colourSwitch);
  // A tick means monochrome, which is colorMode 0. The box exists only for settings with
  // monoSetupDialog on.
  if (colourSwitch) StrataCheckItem(page, kMonoBox, dm.colorMode.get() == 0);
  StrataCheckItem(page, kExtraBox, dm.preview.get() == 1);
  ShowLinkAndLogo(page, s);
  StrataUpdateLayoutPreview(page, s);
  StrataShowPaperSizeSummary(page, s);
  SetDlgItemTextW(page, kCoverLine, StrataCoverPrintLine(s).c_str());
  StrataShowSettingsSummary(page, s, 6);
}

INT_PTR CALLBACK SetupDlgProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
  StrataUiState* s = StateOf(page);
  switch (message) {
    case WM_INITDIALOG: {
      const auto* sheet = reinterpret_cast<const PROPSHEETPAGEW*>(lparam);
      // Without a state the page stays open but does nothing: the later messages that need it test
      // for null.
      s = sheet ? reinterpret_cast<StrataUiState*>(sheet->lParam) : nullptr;
      SetWindowLongPtrW(page, DWLP_USER, reinterpret_cast<LONG_PTR>(s));
      if (s) StrataSetItemTexts(page, kTexts, s->modules.strings);
      return FALSE;
    }
    case WM_CHILDACTIVATE:
      if (!s || !s->working) return FALSE;
      // Redrawn on each activation from the working settings. The lock below must follow, because
      // the refresh enables the duplex and delete controls according to their own rules.
      StrataRefreshSetupPage(page, s, false);
      if (!s->mayChange)
        for (int id : kLockedWithoutPermission) EnableWindow(GetDlgItem(page, id), FALSE);
      return FALSE;
    case WM_NOTIFY: {
      const auto* n = reinterpret_cast<const NMHDR*>(lparam);
      if (!n || !s) return TRUE;
      switch (n->code) {
        case PSN_HELP: HtmlHelpW(n->hwndFrom, StrataHelpFilePath(), HH_HELP_CONTEXT, 5029); return FALSE;
        // Reset and apply leave opposite marks in kUiApplied. Apply sets the bit before it copies
        // the state to the DEVMODE, reset only clears it.
        case PSN_RESET: s->flags &= static_cast<WORD>(~kUiApplied); return FALSE;
        case PSN_APPLY:
          s->flags |= kUiApplied;
          StrataApplyUiStateToDevmode(s, TRUE);
          SetWindowLongPtrW(page, DWLP_MSGRESULT, PSNRET_NOERROR);
          return FALSE;
        case PSN_KILLACTIVE: return FALSE;
        default: return TRUE;
      }
    }
    case WM_HELP: {
      const auto* h = reinterpret_cast<const HELPINFO*>(lparam);
      if (h) ShowContextHelpPopup(static_cast<HWND>(h->hItemHandle), kHelp, StrataHelpFilePath());
      return TRUE;
    }
    case WM_CONTEXTMENU: {
      HWND control = reinterpret_cast<HWND>(wparam);
      // A right click on the logo shows no popup, although the logo has an entry in the help table
      // for WM_HELP.
      if (control != GetDlgItem(page, kLogo)) ShowContextHelpPopup(control, kHelp, StrataHelpFilePath());
      return TRUE;
    }
    case WM_COMMAND: {
      if (!s || !s->working) return FALSE;
      const int id = LOWORD(wparam);
      // The printer picture tells which tray was clicked by its position.
      if (id == kPicture) {
        const LRESULT n = SendDlgItemMessageW(page, kSourceList, CB_GETCOUNT, 0, 0);
        // For the picture, lparam carries the region's position and not a window handle. It counts
        // in the order of the source list, so it is checked against that list's length and then
        // turned into a row through the item data.
        const LRESULT at = static_cast<LRESULT>(lparam);
        if (at >= 0 && at < n) {
          const LRESULT row = SendDlgItemMessageW(page, kSourceList, CB_GETITEMDATA, static_cast<WPARAM>(at), 0);
          OnSource(page, s, SourceIdOfItem(s, row), true);
        }
        return TRUE;
      }
      return Command(page, s, id, HIWORD(wparam));
    }
    default: return FALSE;
  }
}

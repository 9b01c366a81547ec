/*
 * Links the printer driver's option items to the plug-in's own dialogs. A walk over the items
 * records where each known feature sits and what is selected, hides many of them from the driver's
 * tree and attaches help. The sheet state holds these positions and selections, with kNoItem for a
 * feature that was not found. Selections in the state go back to the driver one by one through its
 * update interface, and a page callback copies others into the private DEVMODE part. The state
 * must exist, with its index table filled with kNoItem, before the walk runs.
 */
#include "psplugin/ui/sheet_state.h"

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/profile.h"
#include "platform/files/typed_value.h"
#include "platform/strings/wide.h"
#include "platform/memory/memory.h"
#include "platform/spooler/spooler.h"
#include "platform/sync/sync.h"
#include "psplugin/common/driver_files.h"
#include "psplugin/common/ps_oem_devmode.h"
#include "psplugin/ui/ui_state.h"

namespace {

constexpr int kNone = -1;

// One recognised document feature: its map entry (kNone for none), whether
// the map keeps its selection, whether the driver's tree hides it, and its
// help topic (0 for none).
struct FeatureRow {
  const char* keyword;
  int entry;
  bool keepsSel;
  bool hidden;
  DWORD help;
};

// The entry numbers are the same ones ApplyFeatureSelections lists in its order, so a changed
// number has to change there too. An item's keyword must match exactly, including case, and the
// first matching row is used.
constexpr FeatureRow kFeatureRows[] = {
    {"ZEFITTOMPT", 4, true, true, 0},
    {"ZEFITTOTRAY1", 5, true, true, 0},
    {"ZEFITTOTRAY2", 6, true, true, 0},
    {"ZEFITTOTRAY3", 7, true, true, 0},
    {"ZEFITTOTRAY4", 8, true, true, 0},
    {"ZEFITTOTRAY5", 9, true, true, 0},
    {"ZEControl", 11, true, true, 0},
    {"ZESeparationorder", 12, true, true, 0},
    {"ZEOverPrint", 13, true, true, 0},
    {"ZEProcessMode", 14, true, true, 0},
    {"ZEBlackSubstitution", 16, true, true, 0},
    {"ZEAlwaysPrnHT", 17, true, true, 0},
    {"ZEColorRenderStyle", 18, true, true, 0},
    {"ZEColorRenderDict", 19, true, true, 0},
    {"ZETargetColor", 21, true, true, 0},
    {"ZETone", 22, true, true, 0},
    {"ZEHalftoneMode", 24, true, true, 0},
    {"ZEOutputMode", 25, true, true, 850},
    {"ZEJob_Type", 28, true, true, 0},
    {"ZECollate", 30, true, true, 807},
    {"OutputBin", 31, true, true, 849},
    {"ZEStaple", 32, true, true, 822},
    {"ZEDrumClean", 34, true, true, 1203},
    {"ZEHDDSpool", 35, true, true, 1211},
    {"ZEOverlay", 38, true, true, 0},
    {"ZEPunch", 41, true, true, 823},
    {"ZEBindPosition", 42, true, true, 824},
    {"ZEColorICMS", 56, true, true, 0},
    {"ZECMYKProfile", 57, true, true, 0},
    {"ZERGBProfile", 58, true, true, 0},
    {"ZECMYKInputProfile", 59, true, true, 0},
    {"ZECMYKLinkProfile", 60, true, true, 0},
    {"ZEOutProfile", 61, true, true, 0},
    {"ZESimProfile", 62, true, true, 0},
    {"ZEPureBlack", 63, true, true, 0},
    {"ZEPreserveBlack", 64, true, true, 0},
    {"ZEColorMatch", 65, true, true, 0},
    {"ZEResolution", 67, true, true, 0},
    {"ZEImageSmoothing", 68, true, true, 0},
    {"ZEBlackSubGra", 69, true, true, 0},
    {"ZEScreenObo", 72, true, true, 0},
    {"ZEHairLine", 73, true, true, 0},
    {"ZETrapping", 76, true, true, 0},
    {"ZEOutputModeBlack", 77, true, true, 851},
    {"ZERotateSort", 79, true, true, 0},
    {"ZESpecialColorControl", 80, true, true, 0},
    {"ZESpecialColorOrder", 81, true, true, 0},
    {"ZEClearOutputMode", 82, true, true, 0},
    {"ZESpecialColorSpace", 83, true, true, 0},
    {"ZEErrorDiffusion", 84, true, true, 0},
    // Help topics only; the driver's tree keeps them.
    {"ZEMediaType", kNone, false, false, 429},
    {"ZEManualFeed", kNone, false, false, 603},
    {"TraySwitch", kNone, false, false, 601},
    {"ZEPageSizeCheck", kNone, false, false, 605},
    {"ZEMPTPageSizeCheck", kNone, false, false, 605},
    {"ZEEnvRotate", kNone, false, false, 2201},
    {"ZEPrintBlkTxt", kNone, false, false, 430},
};

// One known installable option: its help topic and the code put into the item's UserItemID.
struct PrinterRow {
  const char* keyword;
  DWORD help;
  BYTE code;
};

constexpr PrinterRow kPrinterRows[] = {
    {"ZEHDD", 2213, 3},           {"ZEOptionDuplex", 2204, 5}, {"ZEOptionTray", 2203, 6},
    {"InstalledMemory", 2207, 7}, {"ZEFinisher", 2206, 8},     {"ZEOptionMPF", 2209, 9},
    {"ZEPunchUnit", 2211, 10},    {"ZEJobLimit", 2212, 11},    {"ZESpecialTonerInstalled", 1812, 12},
};

// The driver's own string resources its items may be named by.
constexpr ULONG_PTR kMirrorPrintName = 423;
constexpr ULONG_PTR kPsOutputItemId = 25;
constexpr size_t kHidePaperNames = 12;
constexpr size_t kPaperNameChars = 63;
constexpr DWORD kHidePaperNameChars = 521;
constexpr DWORD kUserTypeChars = 127;
constexpr char16_t kJapaneseLetter[] = u"\u30ec\u30bf\u30fc";

const USERDATA* UserDataOf(const OPTITEM& item) { return reinterpret_cast<const USERDATA*>(item.UserData); }

const char* KeywordOf(const OPTITEM& item) {
  const USERDATA* data = UserDataOf(item);
  return data ? data->pKeyWordName : nullptr;
}

// pName can hold a resource number in place of a string pointer, so the value itself is compared
// and never followed.
bool NamedByResource(const OPTITEM& item, ULONG_PTR id) { return reinterpret_cast<ULONG_PTR>(item.pName) == id; }

WCHAR* HeapText(HANDLE heap, std::u16string_view text) {
  // The zeroed extra character is the terminator. The text abc takes 8 bytes, 6 of them copied.
  // Null comes back when the allocation fails, and the memory belongs to the heap given.
  auto* copy = static_cast<WCHAR*>(HeapAlloc(heap, HEAP_ZERO_MEMORY, (text.size() + 1) * sizeof(WCHAR)));
  if (copy) std::memcpy(copy, text.data(), text.size() * sizeof(WCHAR));
  return copy;
}

// One help block per walk, pointing at a copy of the help file's path.
OIEXT* HelpBlock(HANDLE heap) {
  auto* block = static_cast<OIEXT*>(HeapAlloc(heap, HEAP_ZERO_MEMORY, sizeof(OIEXT)));
  if (!block) return nullptr;
  block->cbSize = sizeof(OIEXT);
  block->pHelpFile = HeapText(heap, UiState().helpFilePath);
  return block;
}

void GiveHelp(OPTITEM& item, DWORD help, OIEXT* block) {
  item.HelpIndex = help;
  // The flag tells the property sheet that pOIExt is in use. Items of one walk share the same
  // block, so it must stay allocated as long as they do.
  item.Flags |= OPTIF_HAS_POIEXT;
  item.pOIExt = block;
}

void Keep(PsUiSheetState& state, int entry, DWORD index, const OPTITEM& item, bool keeps_sel) {
  state.itemIndex[entry] = index;
  if (keeps_sel) state.itemSel[entry] = item.Sel;
}

std::u16string IniValue(const WCHAR* ini, const char16_t* section, const char16_t* key, const char16_t* fallback,
                        DWORD chars) {
  std::vector<WCHAR> value(chars + 1, 0);
  GetPrivateProfileStringW(section, key, fallback, value.data(), chars + 1, ini);
  return value.data();
}

void HidePaperNames(const PsUiSheetState& state, OPTITEM& form) {
  if (!form.pOptType || !form.pOptType->pOptParam) return;
  OPTPARAM* options = form.pOptType->pOptParam;
  const WORD count = form.pOptType->Count;
  bool japanese = false;
  // Names are hidden only if one option is exactly this Japanese word for Letter, which shows that
  // the driver's list is in Japanese.
  for (WORD i = 0; i < count && !japanese; ++i)
    japanese = options[i].pData && std::u16string_view(options[i].pData) == kJapaneseLetter;
  if (!japanese || !state.pluginIniPath) return;
  const std::u16string list =
      IniValue(state.pluginIniPath, u"Plg_Feature", u"HidePaperName", u"", kHidePaperNameChars);
  std::vector<std::u16string> names;
  // Empty parts are skipped: A,,B gives A and B. At the last part comma becomes the list's length,
  // so start passes it and the loop ends.
  for (size_t start = 0; start <= list.size() && names.size() < kHidePaperNames;) {
    size_t comma = list.find(u',', start);
    if (comma == std::u16string::npos) comma = list.size();
    if (comma > start) names.push_back(list.substr(start, std::min(comma - start, kPaperNameChars)));
    start = comma + 1;
  }
  for (WORD i = 0; i < count; ++i)
    for (const std::u16string& name : names)
      if (options[i].pData && std::u16string_view(options[i].pData) == name) options[i].Flags |= OPTPF_HIDE;
}

// The driver's strings are never written: a renamed option points at a
// copy in the plug-in heap.
void NameUserMedia(const PsUiSheetState& state, OPTITEM& media) {
  if (!media.pOptType || !media.pOptType->pOptParam || !state.pluginIniPath) return;
  const WORD count = media.pOptType->Count;
  std::vector<std::u16string> names;
  for (WORD key = 1; key <= count; ++key) {
    std::u16string name = IniValue(state.pluginIniPath, u"Usertype", (u"USERTYPE" + ze::Utf8ToUtf16(std::to_string(key))).c_str(),
                                   u"default_name", kUserTypeChars);
    // The fallback text marks a missing key and ends the list; a key present but empty goes on as
    // an empty name.
    if (name == u"default_name") break;
    names.push_back(std::move(name));
  }
  OPTPARAM* options = media.pOptType->pOptParam;
  // The names belong to the last options: with 10 options and 3 names, options 7, 8 and 9 are
  // renamed. There are never more names than options, so this cannot go below 0.
  const size_t first = count - names.size();
  for (size_t k = 0; k < names.size(); ++k) {
    if (names[k].empty()) continue;
    if (WCHAR* copy = HeapText(state.param->hOEMHeap, names[k])) options[first + k].pData = copy;
  }
}

}  // namespace

// Walks the driver's document items once. Items with a public id listed in the switch are settled
// there, and its continue goes on to the next item; the rest are matched by item id, resource name
// or keyword. Without pluginIniPath in the state, no paper names are hidden and no media renamed.
void MapPsFeatureItems(PsUiSheetState& state) {
  OEMCUIPPARAM* param = state.param;
  OIEXT* help = HelpBlock(param->hOEMHeap);
  // This entry has no walked item behind it: 0 just replaces kNoItem when the lowest capability
  // bit is set.
  if (ReadCompressionCapability(param->hPrinter, UiState().capabilityFilePath) & 1) state.itemIndex[kMapCompression] = 0;
  for (DWORD i = 0; i < param->cDrvOptItems; ++i) {
    OPTITEM& item = param->pDrvOptItems[i];
    switch (item.DMPubID) {
      case DMPUB_ORIENTATION: state.itemIndex[kMapOrientation] = i; continue;
      case DMPUB_SCALE: Keep(state, kMapScale, i, item, true); item.Flags |= OPTIF_HIDE; continue;
      case DMPUB_COPIES_COLLATE: Keep(state, kMapCopies, i, item, true); item.Flags |= OPTIF_HIDE; continue;
      case DMPUB_PRINTQUALITY: Keep(state, kMapPrintQuality, i, item, true); item.Flags |= OPTIF_HIDE; continue;
      case DMPUB_COLOR: state.itemIndex[kMapColor] = i; continue;
      case DMPUB_FORMNAME: HidePaperNames(state, item); state.itemIndex[kMapForm] = i; continue;
      case DMPUB_MEDIATYPE: NameUserMedia(state, item); continue;
      case DMPUB_NUP: state.itemIndex[kMapNup] = i; continue;
      case DMPUB_DUPLEX:
      case DMPUB_DEFSOURCE:
      case DMPUB_TTOPTION:
      case DMPUB_ICMMETHOD:
      case DMPUB_ICMINTENT:
      case DMPUB_DITHERTYPE:
      case DMPUB_PAGEORDER: continue;
      default: break;
    }
    const USERDATA* data = UserDataOf(item);
    if (data && data->dwItemID == kPsOutputItemId) state.itemIndex[kMapPsOutput] = i;
    if (NamedByResource(item, kMirrorPrintName)) {
      Keep(state, kMapMirror, i, item, true);
      item.Flags |= OPTIF_HIDE;
    }
    const char* keyword = KeywordOf(item);
    if (!keyword) continue;
    for (const FeatureRow& row : kFeatureRows) {
      if (std::strcmp(keyword, row.keyword) != 0) continue;
      // A ZEStaple item at index 20, say, puts 20 into itemIndex[32] and its Sel into itemSel[32],
      // then is hidden and gets help topic 822.
      if (row.entry != kNone) Keep(state, row.entry, i, item, row.keepsSel);
      if (row.hidden) item.Flags |= OPTIF_HIDE;
      if (row.help) GiveHelp(item, row.help, help);
      break;
    }
  }
}

void MapPsPrinterItems(HANDLE heap, OPTITEM* items, DWORD count) {
  OIEXT* help = HelpBlock(heap);
  for (DWORD i = 0; i < count; ++i) {
    OPTITEM& item = items[i];
    if (NamedByResource(item, IDS_CPSUI_INSTALLABLE_OPTION)) item.Flags |= OPTIF_COLLAPSE;
    const char* keyword = KeywordOf(item);
    if (!keyword) continue;
    for (const PrinterRow& row : kPrinterRows) {
      if (std::strcmp(keyword, row.keyword) != 0) continue;
      GiveHelp(item, row.help, help);
      item.UserItemID = row.code;
      break;
    }
  }
}

HRESULT AddDocumentOptItems(PsUiObjectState& object, OEMCUIPPARAM* param) {
  // Without an item array nothing is set up: the count is reported as 0 and no sheet state is
  // made.
  if (!param->pOEMOptItems) {
    param->cOEMOptItems = 0;
    return S_OK;
  }
  param->pOEMUserData = &object;
  param->OEMCUIPCallback = DocumentItemCallback;
  for (DWORD i = 0; i < param->cOEMOptItems; ++i) {
    param->pOEMOptItems[i] = OPTITEM{};
    param->pOEMOptItems[i].cbSize = sizeof(OPTITEM);
    param->pOEMOptItems[i].DMPubID = DMPUB_NONE;
  }
  DWORD tick = GetTickCount();
  // A trial write finds out whether the printer's data can be written; only its success matters
  // here, not the value.
  UiState().printerDataWritable = SetPrinterDataW(param->hPrinter, const_cast<LPWSTR>(u"W_TEST"), REG_DWORD,
                                                  reinterpret_cast<LPBYTE>(&tick), sizeof tick) == ERROR_SUCCESS;
  object.heap = param->hOEMHeap;
  auto* state = static_cast<PsUiSheetState*>(HeapAlloc(param->hOEMHeap, HEAP_ZERO_MEMORY, sizeof(PsUiSheetState)));
  if (!state) return E_OUTOFMEMORY;
  // A sheet state of an earlier call goes with its heap, as the driver's
  // items do.
  object.sheet = state;
  state->param = param;
  state->owner = &object;
  // The zeroed memory would name item 0 for every feature, so each index is set to kNoItem before
  // the walk.
  for (DWORD& index : state->itemIndex) index = kNoItem;
  state->pluginIniPath = HeapText(param->hOEMHeap, UiState().pluginIniPath);
  MapPsFeatureItems(*state);
  state->hideStandardUI = object.hideStandardUI;
  return S_OK;
}

// Answers the property page's events, with 0 in each case. Applying stores the N-up and
// orientation selections and then, by falling through, the first plug-in item's; leaving the page
// stores only that item's.
LONG APIENTRY DocumentItemCallback(PCPSUICBPARAM param, POEMCUIPPARAM oem) {
  if (!param || !oem || !oem->pOEMUserData) return 0;
  const PsUiSheetState* state = static_cast<PsUiObjectState*>(oem->pOEMUserData)->sheet;
  switch (param->Reason) {
    case CPSUICB_REASON_APPLYNOW:
      if (state && oem->pOEMDM) {
        auto* dm = static_cast<PsOemDevmode*>(oem->pOEMDM);
        if (state->itemIndex[kMapNup] != kNoItem && state->itemIndex[kMapNup] < oem->cDrvOptItems)
          dm->nupIndex = static_cast<BYTE>(oem->pDrvOptItems[state->itemIndex[kMapNup]].Sel);
        if (state->itemIndex[kMapOrientation] != kNoItem && state->itemIndex[kMapOrientation] < oem->cDrvOptItems)
          dm->orientationIndex = static_cast<BYTE>(oem->pDrvOptItems[state->itemIndex[kMapOrientation]].Sel);
      }
      [[fallthrough]];
    case CPSUICB_REASON_KILLACTIVE:
      if (oem->cOEMOptItems && oem->pOEMOptItems && oem->pOEMDM)
        static_cast<PsOemDevmode*>(oem->pOEMDM)->oemItemValue.set(oem->pOEMOptItems[0].Sel);
      break;
    case CPSUICB_REASON_SETACTIVE: UiState().uiStateFlags |= kUiPageActivated; break;
    default: break;
  }
  return 0;
}

// Sets one driver item and lets the driver accept or refuse it; selection is both input and
// result. If an item stands at 1, 3 is asked for and the driver fails the call, both the item and
// selection end at 1. A feature without an item gives S_OK and changes nothing.
HRESULT SetDriverOptItemSel(OEMCUIPPARAM* param, IPrintOemDriverUI* driver, DWORD index, LONG& selection, DWORD mode) {
  if (index == kNoItem || !param || index >= param->cDrvOptItems) return S_OK;
  OPTITEM& item = param->pDrvOptItems[index];
  const LONG previous = item.Sel;
  const bool hidden = (item.Flags & OPTIF_HIDE) != 0;
  // The item is shown to the driver as visible for the call, and hidden again afterwards if it was
  // before.
  item.Flags &= ~OPTIF_HIDE;
  item.Sel = selection;
  item.Flags |= OPTIF_CHANGED;
  const HRESULT answer =
      driver ? driver->DrvUpdateUISetting(param->poemuiobj, &item, static_cast<DWORD>(previous), mode) : E_FAIL;
  if (hidden) item.Flags |= OPTIF_HIDE;
  if (FAILED(answer)) {
    item.Sel = previous;
    selection = previous;
  }
  return answer;
}

// Sends the kept selections to the driver, one call per entry, in an order that a few of the
// selections vary. These are read before the first call, so a later refusal does not change the
// order. Entries that still hold kNoItem are passed over.
void ApplyFeatureSelections(PsUiSheetState& state) {
  std::vector<int> order = {11, 12, 13, 14, 16, 17, 83, 18, 19, 20, 21, 22, 23};
  auto add = [&](std::initializer_list<int> entries) { order.insert(order.end(), entries); };
  // Both branches send the same four entries; with output mode 1 entry 77 goes first, otherwise
  // last.
  if (state.itemSel[kMapOutputMode] == 1)
    add({77, 25, 67, 80});
  else
    add({67, 80, 25, 77});
  add({33, 28, 29});
  if (state.itemSel[kMapCollate] != 0)
    add({30, 79});
  else
    add({79, 30});
  add({36, 37, 35, 34, 73, 4, 5, 6, 7, 8, 9});
  if (state.itemSel[kMapStaple] != 0 || state.itemSel[kMapPunch] != 0)
    add({31, 32, 41});
  else
    add({32, 41, 31});
  add({42, 69, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 68, 72, 76, 81, 82, 84, 38});
  IPrintOemDriverUI* driver = state.owner ? state.owner->driver : nullptr;
  // The selection is passed by reference, so a refused one is replaced in the state by the item's
  // previous one.
  for (int entry : order)
    SetDriverOptItemSel(state.param, driver, state.itemIndex[entry], state.itemSel[entry], OEMCUIP_DOCPROP);
  // Tested after the loop, when a refused selection has already been put back. The 2 for the
  // output item goes through a local, so the state does not record it.
  if (state.itemIndex[kMapOverlay] != kNoItem && state.itemSel[kMapOverlay] == 2) {
    LONG psOutput = 2;
    SetDriverOptItemSel(state.param, driver, state.itemIndex[kMapPsOutput], psOutput, OEMCUIP_DOCPROP);
  }
}

std::string DriverFeature(const PsUiSheetState& s, const char* keyword) {
  IPrintOemDriverUI* driver = s.owner ? s.owner->driver : nullptr;
  char value[64] = {};
  DWORD needed = 0, options = 0;
  if (!driver || FAILED(driver->DrvGetDriverSetting(s.param ? s.param->poemuiobj : nullptr, keyword, value,
                                                    sizeof value, &needed, &options)))
    return {};
  return std::string(value, strnlen(value, sizeof value));
}

// The driver's own answer decides; with any other text, or none, the disk counts as present if the
// walk found the HDD spool item.
bool HddAvailable(const PsUiSheetState& s) {
  const std::string hdd = DriverFeature(s, "ZEHDD");
  if (hdd == "True") return true;
  if (hdd == "False") return false;
  return s.itemIndex[kMapHddSpool] != kNoItem;
}

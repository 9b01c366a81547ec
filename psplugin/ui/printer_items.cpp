/*
 * Puts one push button on the printer sheet and sets the driver's installable-option items to what
 * the printer reports. AddPrinterOptItems is called without an item array to give the count, then
 * with one to fill in the button, hook up PrinterItemCallback and hang the context and sheet state
 * on the object. The callback turns a press of the button, or the page becoming active, into a
 * read of the reported options. DetectedOptionValues maps these to nine selections and
 * ApplyDetectedOptions hands them to the driver's items, so the order of the nine values and
 * SlotOf must agree.
 */
#include "psplugin/ui/printer_items.h"

#include <string>

#include "platform/files/typed_value.h"
#include "platform/memory/memory.h"
#include "platform/spooler/spooler.h"
#include "psplugin/ui/number_text.h"
#include "psplugin/ui/ui_resources.h"
#include "psplugin/ui/ui_state.h"

namespace {

constexpr UINT kGetOptionsString = 8040;
constexpr int kGetOptionsChars = 259;
constexpr DWORD kGetOptionsHelp = 2210;
constexpr BYTE kGetOptionsItemId = 2;
constexpr BYTE kPushButton = 10;  // TVOT_PUSHBUTTON
constexpr WORD kPushButtonStyle = 0xE0;
constexpr BYTE kJobLimitItemId = 11;
constexpr BYTE kMemoryItemId = 7;
constexpr DWORD kPrinterMode = 2;

// What the button's OPTITEM points at, in one zeroed block of the plug-in heap. The item keeps
// pointers into it after AddPrinterOptItems returns, so it cannot be a local.
struct PrinterItemBlock {
  OPTTYPE type;
  OPTPARAM option;
  OIEXT help;
  WCHAR name[kGetOptionsChars + 1];
};

// The option slot of an installable-option item's code: 3 is the first,
// 5-12 the others; -1 for the rest.
int SlotOf(ULONG_PTR code) {
  if (code == 3) return 0;
  // Code 4 has no slot, so the codes from 5 up move down by four: 5 becomes slot 1, 7 slot 3 and
  // 12 slot 8.
  return code >= 5 && code <= 12 ? static_cast<int>(code) - 4 : -1;
}

// The option whose display text, less its last three characters (" MB"),
// is the number `size`; 0 when none is.
LONG MemoryOption(const OPTITEM& item, DWORD size) {
  if (!item.pOptType || !item.pOptType->pOptParam) return 0;
  for (WORD k = 0; k < item.pOptType->Count; ++k) {
    const auto* name = static_cast<const WCHAR*>(item.pOptType->pOptParam[k].pData);
    if (!name) continue;
    const std::u16string text = name;
    if (text.size() <= 3) continue;
    std::string number;
    // "512 MB" leaves "512", which matches size 512. A non-ASCII character becomes '?' instead of
    // being cut to a byte that might read as a digit.
    for (char16_t c : text.substr(0, text.size() - 3)) number.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    // Text without a digit is passed over before parsing, so it cannot match a size of 0.
    if (number.find_first_of("0123456789") == std::string::npos) continue;
    if (ParseDecimalA(number.c_str()) == static_cast<LONG>(size)) return k;
  }
  return 0;
}

PsUiObjectState* ObjectOf(POEMCUIPPARAM oem) { return static_cast<PsUiObjectState*>(oem->pOEMUserData); }

// Told by address, not by UserItemID, because the driver's items carry codes of their own that may
// equal the button's.
bool OwnItem(POEMCUIPPARAM oem, const OPTITEM* item) {
  return item && oem->pOEMOptItems && oem->cOEMOptItems && item == &oem->pOEMOptItems[0];
}

}  // namespace

std::array<LONG, 9> DetectedOptionValues(const InstalledOptions& o, const OPTITEM* items, DWORD count,
                                         bool windows6) {
  const auto bit = [&](int n) { return static_cast<LONG>((o.installed >> n) & 1); };
  LONG trays = 0;
  // The highest set bit of 0-3 decides: bits 0 and 2 set give 3, none set gives 0.
  for (int n = 3; n >= 0 && !trays; --n)
    if (bit(n)) trays = n + 1;
  LONG memory = 0;
  for (DWORD i = 0; i < count; ++i)
    if (items[i].UserItemID == kMemoryItemId) memory = MemoryOption(items[i], o.memoryMb);
  // One value per slot, in SlotOf's order. The sense differs between them: selection 0 means
  // present for storage and bit 5, while bits 6 and 4 go in as they are. The job limit is 1 when
  // none is reported, and on Windows 6 whatever is reported.
  return {o.storage ? 0 : 1,
          bit(5) ? 0 : 1,
          trays,
          memory,
          bit(6),
          bit(4),
          o.punchType ? 1 : 0,
          o.jobLimitation == 0 || windows6 ? 1 : 0,
          static_cast<LONG>(o.spotColor)};
}

void ApplyDetectedOptions(OEMCUIPPARAM* param, IPrintOemDriverUI* driver, const std::array<LONG, 9>& values) {
  if (!param || !param->pDrvOptItems) return;
  for (DWORD i = 0; i < param->cDrvOptItems; ++i) {
    const int slot = SlotOf(param->pDrvOptItems[i].UserItemID);
    if (slot < 0) continue;
    LONG selection = values[static_cast<size_t>(slot)];
    SetDriverOptItemSel(param, driver, i, selection, kPrinterMode);
  }
}

HRESULT AddPrinterOptItems(PsUiObjectState& object, OEMCUIPPARAM* param) {
  // Without an array the caller only wants to know how many items to allocate. All below belongs
  // to the call that brings the array, and relies on item 0 being there.
  if (!param->pOEMOptItems) {
    param->cOEMOptItems = 1;
    return S_OK;
  }
  param->pOEMUserData = &object;
  param->OEMCUIPCallback = PrinterItemCallback;
  for (DWORD i = 0; i < param->cOEMOptItems; ++i) {
    param->pOEMOptItems[i] = OPTITEM{};
    param->pOEMOptItems[i].cbSize = sizeof(OPTITEM);
  }
  object.heap = param->hOEMHeap;
  auto* context =
      static_cast<PrinterItemContext*>(HeapAlloc(param->hOEMHeap, HEAP_ZERO_MEMORY, kPrinterItemContextBytes));
  if (!context) return E_OUTOFMEMORY;
  context->param = param;
  // 0 is a usable item index, so the zeroed block alone would not mark the slots as empty.
  for (DWORD& index : context->itemIndex) index = kNoItem;
  object.printerItems = context;
  MapPsPrinterItems(param->hOEMHeap, param->pDrvOptItems, param->cDrvOptItems);
  auto* block = static_cast<PrinterItemBlock*>(HeapAlloc(param->hOEMHeap, HEAP_ZERO_MEMORY, sizeof(PrinterItemBlock)));
  if (!block) return E_OUTOFMEMORY;
  block->help.cbSize = sizeof(OIEXT);
  LoadStringByLanguage(UiState().pluginModule, kGetOptionsString, block->name, kGetOptionsChars + 1);
  block->option.cbSize = sizeof(OPTPARAM);
  block->type.cbSize = sizeof(OPTTYPE);
  block->type.Type = kPushButton;
  block->type.Count = 1;
  block->type.pOptParam = &block->option;
  block->type.Style = kPushButtonStyle;
  OPTITEM& item = param->pOEMOptItems[0];
  item.Level = 2;
  item.Flags = OPTIF_CALLBACK | OPTIF_HAS_POIEXT;
  item.pName = block->name;
  item.pOptType = &block->type;
  item.HelpIndex = kGetOptionsHelp;
  item.UserItemID = kGetOptionsItemId;
  item.pOIExt = &block->help;
  // Offered only where the network option module can ask the printer.
  if (!NetworkOptionsOffered(param->hPrinter)) item.Flags |= OPTIF_HIDE;
  auto* sheet = static_cast<PsUiSheetState*>(HeapAlloc(param->hOEMHeap, HEAP_ZERO_MEMORY, sizeof(PsUiSheetState)));
  if (sheet) {
    sheet->owner = &object;
    sheet->hideStandardUI = object.hideStandardUI;
    object.sheet = sheet;
  }
  return S_OK;
}

LONG APIENTRY PrinterItemCallback(PCPSUICBPARAM param, POEMCUIPPARAM oem) {
  if (!param || !oem || !oem->pOEMUserData) return CPSUICB_ACTION_NONE;
  PsUiObjectState& object = *ObjectOf(oem);
  auto* context = static_cast<PrinterItemContext*>(object.printerItems);
  const bool windows6 = UiState().isWindows6OrLater;
  switch (param->Reason) {
    case CPSUICB_REASON_SEL_CHANGED: {
      const OPTITEM* item = param->pCurItem;
      if (OwnItem(oem, item) && item->UserItemID == kGetOptionsItemId) {
        InstalledOptions options;
        if (ReadReportedOptions(oem->hPrinter, OptionRead::kOnRequest, param->hDlg, options))
          ApplyDetectedOptions(oem, object.driver,
                               DetectedOptionValues(options, oem->pDrvOptItems, oem->cDrvOptItems, windows6));
        // Returned whether or not the read succeeded; after a failed read no selection has been
        // set here.
        return CPSUICB_ACTION_OPTIF_CHANGED;
      }
      if (!item || OwnItem(oem, item) || item->UserItemID != kJobLimitItemId) return CPSUICB_ACTION_NONE;
      if (object.sheet && object.sheet->hideStandardUI && !windows6) return CPSUICB_ACTION_NONE;
      // The job limit is the printer's to report, never the user's to set.
      for (DWORD i = 0; oem->pDrvOptItems && i < oem->cDrvOptItems; ++i) {
        if (oem->pDrvOptItems[i].UserItemID != kJobLimitItemId) continue;
        LONG selection = 1;
        SetDriverOptItemSel(oem, object.driver, i, selection, kPrinterMode);
      }
      return CPSUICB_ACTION_OPTIF_CHANGED;
    }
    case CPSUICB_REASON_APPLYNOW:
      // Makes the next activation skip its read, so that the values just applied are not replaced
      // by a new detection.
      if (context) context->applying = TRUE;
      if (oem->pOEMOptItems && oem->cOEMOptItems) {
        DWORD value = static_cast<DWORD>(oem->pOEMOptItems[0].Sel);
        SetPrinterDataW(oem->hPrinter, const_cast<LPWSTR>(u"OEMUI_VALUE"), REG_DWORD,
                        reinterpret_cast<LPBYTE>(&value), sizeof value);
      }
      return CPSUICB_ACTION_NONE;
    case CPSUICB_REASON_OPTITEM_SETFOCUS:
      if (OwnItem(oem, param->pCurItem)) {
        OPTITEM& item = oem->pOEMOptItems[0];
        // Checked each time the button gets the focus, so its state follows a port that was
        // changed while the sheet is open.
        if (IsNetworkPortValid(oem->hPrinter))
          item.Flags &= ~OPTIF_DISABLED;
        else
          item.Flags |= OPTIF_DISABLED;
        item.Flags |= OPTIF_CHANGED;
      }
      return CPSUICB_ACTION_NONE;
    case CPSUICB_REASON_SETACTIVE: {
      LONG action = CPSUICB_ACTION_NONE;
      InstalledOptions options;
      // The flag and the Windows version are tested first, so the printer is not asked when either
      // rules the read out.
      if (!(context && context->applying) && windows6 &&
          ReadReportedOptions(oem->hPrinter, OptionRead::kByPort, param->hDlg, options)) {
        ApplyDetectedOptions(oem, object.driver,
                             DetectedOptionValues(options, oem->pDrvOptItems, oem->cDrvOptItems, windows6));
        action = CPSUICB_ACTION_OPTIF_CHANGED;
      }
      // Cleared on each activation, so one apply holds back one read and no more.
      if (context) context->applying = FALSE;
      return action;
    }
    default: return CPSUICB_ACTION_NONE;
  }
}

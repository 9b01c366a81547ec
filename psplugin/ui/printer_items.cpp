#include "psplugin/ui/printer_items.h"

#include "platform/files/typed_value.h"
#include "platform/memory/memory.h"
#include "platform/spooler/spooler.h"
#include "psplugin/ui/ui_resources.h"
#include "psplugin/ui/ui_state.h"

namespace {

constexpr UINT kGetOptionsString = 8040;
constexpr int kGetOptionsChars = 259;
constexpr DWORD kGetOptionsHelp = 2210;
constexpr BYTE kGetOptionsItemId = 2;
constexpr BYTE kPushButton = 10;  // TVOT_PUSHBUTTON
constexpr WORD kPushButtonStyle = 0xE0;

struct PrinterItemBlock {
  OPTTYPE type;
  OPTPARAM option;
  OIEXT help;
  WCHAR name[kGetOptionsChars + 1];
};

}  // namespace

HRESULT AddPrinterOptItems(PsUiObjectState& object, OEMCUIPPARAM* param) {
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
  void* context = HeapAlloc(param->hOEMHeap, HEAP_ZERO_MEMORY, kPrinterItemContextBytes);
  if (!context) return E_OUTOFMEMORY;
  auto* slots = static_cast<DWORD*>(context);
  for (DWORD i = 0; i < kPrinterItemContextBytes / sizeof(DWORD); ++i) slots[i] = kNoItem;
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
  // The detection of installed options over the network is not offered:
  // its button stays out of the tree.
  item.Flags |= OPTIF_HIDE;
  auto* sheet = static_cast<PsUiSheetState*>(HeapAlloc(param->hOEMHeap, HEAP_ZERO_MEMORY, sizeof(PsUiSheetState)));
  if (sheet) {
    sheet->owner = &object;
    sheet->hideStandardUI = object.hideStandardUI;
    object.sheet = sheet;
  }
  return S_OK;
}

LONG APIENTRY PrinterItemCallback(PCPSUICBPARAM param, POEMCUIPPARAM oem) {
  if (!param || !oem) return CPSUICB_ACTION_NONE;
  if (param->Reason == CPSUICB_REASON_APPLYNOW && oem->pOEMOptItems && oem->cOEMOptItems) {
    DWORD value = static_cast<DWORD>(oem->pOEMOptItems[0].Sel);
    SetPrinterDataW(oem->hPrinter, const_cast<LPWSTR>(u"OEMUI_VALUE"), REG_DWORD, reinterpret_cast<LPBYTE>(&value),
                    sizeof value);
  }
  return CPSUICB_ACTION_NONE;
}

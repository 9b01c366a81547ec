// ZEBJ_UI as an in-process COM server: the class factory of the PrintTicket
// provider, the module's object and lock counts, and the provider object
// with its binding to a printer.

#include "driver/pcl/ui/pt_provider.h"

#include <cstring>
#include <new>

#include "driver/core/device_options.h"
#include "driver/core/devmode_builder.h"
#include "driver/core/devmode_merge.h"
#include "driver/core/lookups.h"
#include "driver/core/model_data.h"
#include "driver/pcl/ui/schema_names.h"
#include "platform/com/com.h"
#include "platform/com/com_object.h"
#include "platform/memory/memory.h"
#include "platform/spooler/spooler.h"

namespace {

printschema::ProviderClassFactory<PTProvider> g_factory;

// The stamp of a per-user DEVMODE of this driver, zero for any other.
DataStamp StampOf(const DEVMODEW* dm) {
  DataStamp stamp;
  std::memset(&stamp, 0, sizeof stamp);
  constexpr DWORD kEnd = offsetof(DriverDevmode, stamp) + 4 * sizeof(WORD);
  if (dm && ze::spooler::DevmodeSize(dm) >= kEnd)
    std::memcpy(&stamp, reinterpret_cast<const BYTE*>(dm) + offsetof(DriverDevmode, stamp), 4 * sizeof(WORD));
  return stamp;
}

}  // namespace

printschema::ProviderCounts& PTProvider::Counts() {
  static printschema::ProviderCounts counts;
  return counts;
}

LONG ProviderObjectCount() { return PTProvider::Counts().objects.load(); }
LONG ProviderLockCount() { return PTProvider::Counts().locks.load(); }

BOOL PTProvider::ReadInstalledOptions() {
  DWORD v = 0;
  if (!ReadInstalledOption(printer, u"DeviceOption", &v)) return FALSE;
  deviceOptions = static_cast<WORD>(v & 0x2F);
  if (!ReadInstalledOption(printer, u"SourceOption", &v)) return FALSE;
  sourceOptions = static_cast<WORD>(v & 0xFFFF);
  if (!ReadInstalledOption(printer, u"PunchUnit", &v)) return FALSE;
  punchUnit = static_cast<WORD>(v & 0xFF);
  if (!ReadPrinterDataDword(printer, u"EnvDocContents", &v)) return FALSE;
  documentContents = static_cast<WORD>(v);
  if (!ReadPrinterDataDword(printer, u"EnvWarningDisplay", &v)) return FALSE;
  environmentWarning = static_cast<WORD>(v);
  if (!ReadPrinterDataDword(printer, u"PrinterAccess", &v)) return FALSE;
  codePrintAccess = static_cast<WORD>(v);
  return TRUE;
}

void PTProvider::FindModel() {
  if (model || !printer) return;
  HGLOBAL block = AllocPrinterInfo(printer, 2);
  if (!block) return;
  const auto* info = static_cast<const PRINTER_INFO_2W*>(block);
  if (info->pDriverName) model = GetModelCaps(info->pDriverName);
  GlobalFree(block);
  // A missing option leaves the defaults; it is no error here.
  if (model) ReadInstalledOptions();
}

HRESULT PTProvider::BindPrinter(HANDLE hPrinter, INT version, SHIMOPTS* options, DWORD*, INT* namespaceCount,
                                BSTR** namespaces) {
  if (!hPrinter || !options || !namespaceCount || !namespaces) return E_INVALIDARG;
  *namespaceCount = 0;
  *namespaces = nullptr;
  if (version != 1) return OLE_E_ADVF;
  printer = hPrinter;
  HGLOBAL info2 = AllocPrinterInfo(printer, 2);
  HGLOBAL info9 = AllocPrinterInfo(printer, 9);
  if (info2) {
    const auto* info = static_cast<const PRINTER_INFO_2W*>(info2);
    const DEVMODEW* user = info9 ? static_cast<const PRINTER_INFO_9W*>(info9)->pDevMode : nullptr;
    FindModel();
    DataStamp stamp = StampOf(user);
    if (info->pDriverName) LoadModelData(info->pDriverName, &stamp, FALSE);
    // A model loaded only now is bound as well.
    FindModel();
    BuildDefaultDevmodeForPrinter(&devmode, info->pPrinterName, printer);
    WriteStamp(devmode, stamp);
    if (user) {
      // The user's DEVMODE with the installed options of the printer.
      const DWORD size = ze::spooler::DevmodeSize(user);
      std::vector<BYTE> copy(reinterpret_cast<const BYTE*>(user), reinterpret_cast<const BYTE*>(user) + size);
      if (size >= offsetof(DriverDevmode, sourceOption) + 2) {
        ze::StoreLe<WORD>(copy.data() + offsetof(DriverDevmode, installedOptions), deviceOptions);
        ze::StoreLe<WORD>(copy.data() + offsetof(DriverDevmode, sourceOption), sourceOptions);
      }
      MergeDevmode(&devmode, reinterpret_cast<const DEVMODEW*>(copy.data()));
    }
  }
  if (info2) GlobalFree(info2);
  if (info9) GlobalFree(info9);
  PublishNamespace(options, namespaceCount, namespaces);
  BuildPrintSchemaNameTable();
  return S_OK;
}

HRESULT PTProvider::ConvertPrintTicketToDevMode(IXMLDOMDocument2* ticket, ULONG inSize, DEVMODEW* in, ULONG* outSize,
                                                DEVMODEW** out) {
  if (!ticket || !inSize || !in || !outSize || !out) return E_INVALIDARG;
  const HRESULT hr = TicketToDevmode(this, ticket, inSize, in, outSize, out);
  return hr == 1 ? S_OK : hr;
}

HRESULT PTProvider::ConvertDevModeToPrintTicket(ULONG size, DEVMODEW* dm, IXMLDOMDocument2* ticket) {
  if (!size || !dm || !ticket) return E_INVALIDARG;
  const HRESULT hr = DevmodeToTicket(this, size, dm, ticket);
  return hr == 1 ? S_OK : hr;
}

HRESULT PTProvider::GetPrintCapabilities(IXMLDOMDocument2* ticket, IXMLDOMDocument2** capabilities) {
  if (!capabilities) return E_INVALIDARG;
  *capabilities = nullptr;
  ComPtr<IXMLDOMDocument2> doc;
  HRESULT hr = printschema::NewCapabilitiesDocument(doc.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  // Each request stands alone: a ticket of an earlier call no longer counts.
  ticketPaper = 0;
  ticketOrientation = 1;
  if (ticket) {
    printschema::SchemaDoc sd;
    if (SUCCEEDED(printschema::SchemaDocAttach(&sd, ticket))) {
      printschema::SchemaDocHold hold(sd);
      TicketPaper paper;
      if (ReadTicketPaper(&sd, &paper)) {
        ticketPaper = paper.paperId;
        ticketOrientation = ReadTicketOrientation(&sd) == 2 ? 2 : 1;
        const WORD w = static_cast<WORD>(paper.width), l = static_cast<WORD>(paper.length);
        imageableWidth = ticketOrientation == 2 ? l : w;
        imageableLength = ticketOrientation == 2 ? w : l;
      }
    }
  }
  hr = BuildPrintCapabilities(this, doc.Get());
  // A caller that sees a failure finds nothing to release.
  if (FAILED(hr)) return hr;
  *capabilities = doc.Detach();
  return S_OK;
}

extern "C" ZE_EXPORT HRESULT WINAPI DllGetClassObject(REFCLSID clsid, REFIID riid, LPVOID* ppv) {
  return printschema::ProviderGetClassObject(g_factory, clsid, riid, ppv);
}

extern "C" ZE_EXPORT HRESULT WINAPI DllCanUnloadNow() { return printschema::ProviderCanUnloadNow(PTProvider::Counts()); }

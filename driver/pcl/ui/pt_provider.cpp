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

std::atomic<LONG> g_objects{0};
std::atomic<LONG> g_locks{0};

constexpr char16_t kCapabilitiesTemplate[] =
    u"<psf:PrintCapabilities"
    u" xmlns:psf=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework\""
    u" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
    u" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\""
    u" xmlns:ns0000=\"urn:ze-print-software:printschema:pcl-driver:1\""
    u" xmlns:psk=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemakeywords\""
    u" version=\"1\"/>";

class PTProviderClassFactory final : public IClassFactory {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    return ze::QueryOwnInterface<IClassFactory>(this, riid, ppv);
  }
  // The factory is static: its references count for the module.
  ULONG STDMETHODCALLTYPE AddRef() override {
    g_objects.fetch_add(1);
    return 1;
  }
  ULONG STDMETHODCALLTYPE Release() override { return static_cast<ULONG>(g_objects.fetch_sub(1) - 1); }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    PTProvider* p = PTProvider::Create();
    if (!p) return E_OUTOFMEMORY;
    // Counted once it is handed out; a failed query frees it again and the
    // count is as before.
    g_objects.fetch_add(1);
    const HRESULT hr = p->QueryInterface(riid, ppv);
    p->Release();
    return hr;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
    if (lock)
      g_locks.fetch_add(1);
    else
      g_locks.fetch_sub(1);
    return S_OK;
  }
};

PTProviderClassFactory g_factory;

HRESULT NamespaceBstr(BSTR* out) {
  *out = SysAllocString(printschema::kPrivateNs);
  return *out ? S_OK : E_OUTOFMEMORY;
}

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

LONG ProviderObjectCount() { return g_objects.load(); }
LONG ProviderLockCount() { return g_locks.load(); }

PTProvider* PTProvider::Create() {
  void* block = GlobalAlloc(GPTR, sizeof(PTProvider));
  return block ? new (block) PTProvider() : nullptr;
}

HRESULT PTProvider::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (IsEqualIID(riid, IUnknown::iid) || IsEqualIID(riid, IPrintTicketProvider::iid)) {
    *ppv = static_cast<IPrintTicketProvider*>(this);
    AddRef();
    return S_OK;
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

ULONG PTProvider::AddRef() { return refs.fetch_add(1) + 1; }

ULONG PTProvider::Release() {
  const ULONG left = refs.fetch_sub(1) - 1;
  if (left == 0) {
    // Every object freed was handed out by the factory, and counted.
    this->~PTProvider();
    GlobalFree(this);
    g_objects.fetch_sub(1);
  }
  return left;
}

HRESULT PTProvider::GetSupportedVersions(HANDLE, INT** versions, INT* count) {
  if (!versions || !count) return E_INVALIDARG;
  *count = 0;
  *versions = static_cast<INT*>(CoTaskMemAlloc(sizeof(INT)));
  if (!*versions) return E_OUTOFMEMORY;
  (*versions)[0] = 1;
  *count = 1;
  return S_OK;
}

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
  *options = SHIMOPTS_DEFAULT;
  auto* array = static_cast<BSTR*>(CoTaskMemAlloc(sizeof(BSTR)));
  if (array) {
    if (SUCCEEDED(NamespaceBstr(&array[0]))) {
      *namespaces = array;
      *namespaceCount = 1;
    } else {
      CoTaskMemFree(array);
    }
  }
  BuildPrintSchemaNameTable();
  return S_OK;
}

HRESULT PTProvider::QueryDeviceNamespace(BSTR* deviceNamespace) {
  if (!deviceNamespace) return E_INVALIDARG;
  return NamespaceBstr(deviceNamespace);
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
  ZeRegisterXmlClasses();
  ComPtr<IXMLDOMDocument2> doc;
  HRESULT hr = CoCreateInstance(CLSID_DOMDocument60, nullptr, CLSCTX_INPROC_SERVER, IXMLDOMDocument2::iid,
                                reinterpret_cast<void**>(doc.ReleaseAndGetAddressOf()));
  if (FAILED(hr)) return hr;
  ZeBstr text(kCapabilitiesTemplate);
  VARIANT_BOOL loaded = VARIANT_FALSE;
  hr = doc->loadXML(text.Get(), &loaded);
  if (hr != S_OK || loaded != VARIANT_TRUE) return FAILED(hr) ? hr : E_FAIL;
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

HRESULT PTProvider::ValidatePrintTicket(IXMLDOMDocument2* ticket) {
  if (!ticket) return E_INVALIDARG;
  return S_PT_NO_CONFLICT;
}

extern "C" ZE_EXPORT HRESULT WINAPI DllGetClassObject(REFCLSID clsid, REFIID riid, LPVOID* ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (!IsEqualCLSID(clsid, CLSID_PTProvider)) return CLASS_E_CLASSNOTAVAILABLE;
  return g_factory.QueryInterface(riid, ppv);
}

extern "C" ZE_EXPORT HRESULT WINAPI DllCanUnloadNow() {
  return g_objects.load() != 0 || g_locks.load() != 0 ? S_FALSE : S_OK;
}

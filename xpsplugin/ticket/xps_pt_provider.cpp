/*
 * Implements the reference-counted COM object that converts between PrintTicket XML and DEVMODE
 * for one bound printer. BindPrinter stores the printer handle, finds the model entry and reads
 * the installed options; without a model the conversion and capabilities bodies are not run.
 * XpsAttachSchemaDoc also needs the helper kept by PublishPrintTicketHelperInterface, because it
 * creates its namespace manager through it. The interface methods check their arguments, then pass
 * the provider itself as shared state to the functions that do the work.
 */
#include "xpsplugin/ticket/xps_pt_provider.h"

#include <new>
#include <string>

#include "platform/com/com.h"
#include "platform/spooler/spooler.h"
#include "xpsplugin/modeldata/xps_model_data.h"
#include "xpsplugin/ticket/xps_ticket_common.h"

namespace {

void (*g_created)() = nullptr;
void (*g_destroyed)() = nullptr;

bool SameIid(REFIID a, REFIID b) { return IsEqualGUID(a, b); }

}  // namespace

// Set both callbacks before the first provider is created: one made while they are null is not
// counted, yet its destruction would still call a callback set later.
void XpsSetPtProviderCounters(void (*created)(), void (*destroyed)()) {
  g_created = created;
  g_destroyed = destroyed;
}

OemPtProvider* OemPtProvider::Create() {
  OemPtProvider* p = new (std::nothrow) OemPtProvider();
  if (p && g_created) g_created();
  return p;
}

// Results are cached by model name and target, failures included, so a failed read is not tried
// again until BindPrinter clears the cache. The lock is held across the read, so two threads
// cannot both load the same entry. Both texts are assigned even when the result is false.
bool OemPtProvider::StandardAppearance(const OemDevmodePart& part, LONG target, std::u16string* nt, std::u16string* nv) {
  WCHAR name[32];
  part.modelName.copy(name, 32);
  const std::u16string modelName(name);
  std::lock_guard<std::mutex> lock(appearanceLock_);
  for (const Appearance& a : appearances_)
    if (a.target == target && a.model == modelName) {
      *nt = a.nt;
      *nv = a.nv;
      return a.ok;
    }
  // The reader takes its target from colorAdjustOpt through a non-const pointer, so a copy is
  // changed and the caller's part stays as it was.
  OemDevmodePart probe = part;
  probe.colorAdjustOpt.set(static_cast<SHORT>(target));
  std::vector<WCHAR> t(513, 0), v(513, 0);
  const bool ok = ReadColorMatchingHexStrings(&probe, t.data(), v.data());
  // The last element is forced to zero so that building the strings below stops inside the
  // 513-element buffers.
  t.back() = v.back() = 0;
  appearances_.push_back(Appearance{modelName, target, ok, t.data(), v.data()});
  *nt = appearances_.back().nt;
  *nv = appearances_.back().nv;
  return ok;
}

OemPtProvider::~OemPtProvider() {
  if (coreHelper) coreHelper->Release();
  if (g_destroyed) g_destroyed();
}

HRESULT OemPtProvider::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (SameIid(riid, IUnknown::iid) || SameIid(riid, IPrintOemPrintTicketProvider::iid)) {
    *ppv = static_cast<IPrintOemPrintTicketProvider*>(this);
    // The pointer handed out carries its own reference, which the caller must release.
    AddRef();
    return S_OK;
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

ULONG OemPtProvider::AddRef() { return static_cast<ULONG>(++count); }

ULONG OemPtProvider::Release() {
  // The new count is kept in a local because the member no longer exists after the delete.
  const LONG left = --count;
  if (left == 0) delete this;
  return static_cast<ULONG>(left);
}

// Offers version 1, the one BindPrinter accepts. The array comes from the COM task allocator, so
// the caller frees it with CoTaskMemFree.
HRESULT OemPtProvider::GetSupportedVersions(HANDLE, INT** versions, INT* n) {
  if (!versions || !n) return E_INVALIDARG;
  *versions = static_cast<INT*>(CoTaskMemAlloc(sizeof(INT)));
  if (!*versions) {
    *n = 0;
    return E_OUTOFMEMORY;
  }
  (*versions)[0] = 1;
  *n = 1;
  return S_OK;
}

HRESULT OemPtProvider::BindPrinter(HANDLE h, INT version, OEMPTOPTS* options, INT* namespaceCount, BSTR** namespaces) {
  if (!options || !namespaceCount || !namespaces || !h) return E_INVALIDARG;
  *namespaces = nullptr;
  *namespaceCount = 0;
  // A refused version returns before any member changes, so an earlier binding stays in force.
  if (version != 1) return OLE_E_ADVF;
  printer = h;
  // Model, cached texts and installed options are all reset before the lookup, so that a rebind
  // whose lookup fails keeps nothing of the previous printer. Binding still returns S_OK then, and
  // the conversions answer E_FAIL.
  model = nullptr;
  {
    std::lock_guard<std::mutex> lock(appearanceLock_);
    appearances_.clear();
  }
  installed = XpsDeviceOptions{};
  xpsticket::PrinterInfo info(h);
  if (info && info->pDriverName) {
    const std::u16string driver(info->pDriverName);
    model = XpsFindModelEntry(driver.c_str());
    // The model data is loaded only when the first lookup misses, and the lookup is then repeated.
    if (!model) {
      XpsLoadModelData(driver.c_str(), nullptr, FALSE);
      model = XpsFindModelEntry(driver.c_str());
    }
    if (model) {
      XpsReadDeviceOptions(h, &installed, driver.c_str());
      // With the mask 0x2B that the header states, a raw value of 0x1F becomes 0x0B, which keeps
      // the bits 0x1 and 0x8 that Finisher() and Duplex() test.
      installed.deviceOption &= kXpsDeviceOptionBits;
    }
  }
  *options = OEMPT_NOSNAPSHOT;
  BSTR* array = static_cast<BSTR*>(CoTaskMemAlloc(sizeof(BSTR)));
  if (array) {
    array[0] = SysAllocString(printschema::kPrivateNs);
    // The array is handed over only once its string exists, so a count of 1 comes with a usable
    // entry; otherwise the outputs stay null and 0.
    if (array[0]) {
      *namespaces = array;
      *namespaceCount = 1;
    } else {
      CoTaskMemFree(array);
    }
  }
  return S_OK;
}

HRESULT OemPtProvider::PublishPrintTicketHelperInterface(IUnknown* helper) {
  if (!helper) return E_INVALIDARG;
  // The first helper is kept for the provider's life and released in the destructor; later ones
  // are ignored.
  if (coreHelper) return S_OK;
  HRESULT hr = helper->QueryInterface(IPrintCoreHelperUni::iid, reinterpret_cast<void**>(&coreHelper));
  // A helper without the Unidrv interface is accepted, but coreHelper stays null and
  // XpsAttachSchemaDoc then returns E_INVALIDARG.
  if (hr == E_NOINTERFACE) {
    coreHelper = nullptr;
    return S_OK;
  }
  return hr;
}

HRESULT OemPtProvider::QueryDeviceDefaultNamespace(BSTR* deviceNamespace) {
  if (!deviceNamespace) return E_INVALIDARG;
  *deviceNamespace = SysAllocString(printschema::kPrivateNs);
  return *deviceNamespace ? S_OK : E_OUTOFMEMORY;
}

HRESULT OemPtProvider::ConvertPrintTicketToDevMode(IXMLDOMDocument2* ticket, ULONG devmodeSize, DEVMODEW* devmode,
                                                   ULONG privateSize, PVOID privateDevmode) {
  if (!devmodeSize || !ticket || !devmode) return E_INVALIDARG;
  if (!privateDevmode) return E_INVALIDARG;
  // The private part is the caller's: at least the part's size, or it is not ours.
  if (privateSize < kOemDevmodeSize) return E_INVALIDARG;
  if (!model) return E_FAIL;
  return TicketToOemDevmode(this, ticket, devmode, static_cast<OemDevmodePart*>(privateDevmode));
}

HRESULT OemPtProvider::ConvertDevModeToPrintTicket(ULONG devmodeSize, DEVMODEW* devmode, ULONG privateSize,
                                                   PVOID privateDevmode, IXMLDOMDocument2* ticket) {
  if (!devmodeSize || !devmode || !ticket) return E_INVALIDARG;
  if (!privateSize || !privateDevmode) return E_INVALIDARG;
  // The cast below treats the buffer as a whole OemDevmodePart, so a shorter one must be turned
  // away first.
  if (privateSize < kOemDevmodeSize) return E_INVALIDARG;
  if (!model) return E_FAIL;
  return OemDevmodeToTicket(this, devmodeSize, devmode, privateSize, static_cast<OemDevmodePart*>(privateDevmode),
                            ticket);
}

HRESULT OemPtProvider::CompletePrintCapabilities(IXMLDOMDocument2* ticket, IXMLDOMDocument2* capabilities) {
  if (!capabilities) return E_INVALIDARG;
  // With neither a ticket nor a bound printer there is nothing to add, which counts as success; a
  // ticket without a model fails on the next line.
  if (!ticket && !printer) return S_OK;
  if (!model) return E_FAIL;
  return BuildPrintCapabilities(this, capabilities);
}

HRESULT OemPtProvider::ExpandIntentOptions(IXMLDOMDocument2* ticket) { return ticket ? S_OK : E_INVALIDARG; }

HRESULT OemPtProvider::ValidatePrintTicket(IXMLDOMDocument2* ticket) {
  return ticket ? S_PT_NO_CONFLICT : E_INVALIDARG;
}

HRESULT XpsAttachSchemaDoc(OemPtProvider* p, IXMLDOMDocument2* doc, printschema::SchemaDoc* sd, LPCWSTR root) {
  if (!doc || !p || !p->coreHelper) return E_INVALIDARG;
  ComPtr<IMXNamespaceManager> manager;
  HRESULT hr = p->coreHelper->CreateInstanceOfMSXMLObject(CLSID_MXNamespaceManager60, nullptr, 0,
                                                          IMXNamespaceManager::iid,
                                                          reinterpret_cast<void**>(manager.ReleaseAndGetAddressOf()));
  if (FAILED(hr)) return hr;
  printschema::SchemaDocOptions options;
  options.privateNamespace = printschema::kPrivateNs;
  options.generatedPrefixes = true;
  options.indexRootChildren = true;
  options.manager = manager.Get();
  options.root = root;
  return printschema::SchemaDocAttach(sd, doc, options);
}

HRESULT XpsCreatePtProvider(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  OemPtProvider* p = OemPtProvider::Create();
  if (!p) return E_OUTOFMEMORY;
  HRESULT hr = p->QueryInterface(riid, ppv);
  // Drops the reference from Create. After a successful query the caller's reference remains;
  // after a failed one this call destroys the object.
  p->Release();
  return hr;
}

const xpsvocab::PtVocabRow& InputBinToOptionName(LONG binId) {
  using namespace xpsvocab;
  switch (binId) {
    // The listed ids are dereferenced unchecked, so each must have a row in kTrays. Other ids take
    // row 0, among them 7, which OptionNameToInputBin returns for an unknown name.
    case 1: case 4: case 258: case 259: case 260: case 261: case 262: return *kTrays.ByValue(binId);
    default: return kTrays.rows[0];
  }
}

const xpsvocab::PtVocabRow& MediaTypeToOptionName(LONG mediaId) {
  const xpsvocab::PtVocabRow* r = xpsvocab::kMediaTypes.ByValue(mediaId);
  return r ? *r : xpsvocab::kMediaTypes.rows[0];
}

LONG OptionNameToInputBin(const char16_t* local) {
  const xpsvocab::PtVocabRow* r = xpsvocab::kTrays.ByName(local);
  // "Manual" and "FrontTray" are names of the table, never read.
  if (!r || r - xpsvocab::kTrays.rows >= 8) return 7;
  return r->value;
}

LONG OptionNameToMediaType(const char16_t* local) {
  const xpsvocab::PtVocabRow* r = xpsvocab::kMediaTypes.ByName(local);
  return r ? r->value : 0;
}

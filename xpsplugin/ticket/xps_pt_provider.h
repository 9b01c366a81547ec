#pragma once
// The XPS plug-in's PrintTicket provider: the COM object the core driver's
// PrintTicket service binds to one printer, and the three bodies it runs
// (ticket to DEVMODE, DEVMODE to ticket, capabilities completion).

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "driver/common/printschema/schema_doc.h"
#include "platform/oemplugin/oem_pt_provider.h"
#include "xpsplugin/devmode/xps_devmode.h"
#include "xpsplugin/modeldata/xps_device_options.h"
#include "xpsplugin/modeldata/xps_layout.h"
#include "xpsplugin/ticket/xps_vocab.h"

// Model flags the provider tests.
constexpr DWORD kXpsA3Printer = 0x8;
constexpr DWORD kXpsMonochrome = 0x8000;
constexpr DWORD kXpsMediaCheckMpt = 0x100000;
constexpr DWORD kXpsOfficeDocument = 0x20000000;

class OemPtProvider final : public IPrintOemPrintTicketProvider {
 public:
  // Count 1; null when memory is short.
  static OemPtProvider* Create();

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE GetSupportedVersions(HANDLE printer, INT** versions, INT* count) override;
  HRESULT STDMETHODCALLTYPE BindPrinter(HANDLE printer, INT version, OEMPTOPTS* options, INT* namespaceCount,
                                        BSTR** namespaces) override;
  HRESULT STDMETHODCALLTYPE PublishPrintTicketHelperInterface(IUnknown* helper) override;
  HRESULT STDMETHODCALLTYPE QueryDeviceDefaultNamespace(BSTR* deviceNamespace) override;
  HRESULT STDMETHODCALLTYPE ConvertPrintTicketToDevMode(IXMLDOMDocument2* ticket, ULONG devmodeSize, DEVMODEW* devmode,
                                                        ULONG privateSize, PVOID privateDevmode) override;
  HRESULT STDMETHODCALLTYPE ConvertDevModeToPrintTicket(ULONG devmodeSize, DEVMODEW* devmode, ULONG privateSize,
                                                        PVOID privateDevmode, IXMLDOMDocument2* ticket) override;
  HRESULT STDMETHODCALLTYPE CompletePrintCapabilities(IXMLDOMDocument2* ticket,
                                                      IXMLDOMDocument2* capabilities) override;
  HRESULT STDMETHODCALLTYPE ExpandIntentOptions(IXMLDOMDocument2* ticket) override;
  HRESULT STDMETHODCALLTYPE ValidatePrintTicket(IXMLDOMDocument2* ticket) override;

  DWORD Flags() const { return model ? model->caps.flags.get() : 0; }
  bool Has(DWORD flag) const { return (Flags() & flag) != 0; }
  bool Duplex() const { return installed.deviceOption & 0x8; }
  bool Finisher() const { return installed.deviceOption & 0x1; }
  int OptionalTrays() const { return installed.sourceOption & 0xFF; }
  bool Feeder() const { return installed.sourceOption & 0x100; }

  // The colour-appearance texts of a standard colour-matching target (0 to
  // 4) for the part's model, read from the model's files on first use and
  // kept for the provider's life: the same for each of its conversions.
  // False when they cannot be read.
  bool StandardAppearance(const OemDevmodePart& part, LONG target, std::u16string* nt, std::u16string* nv);

  std::atomic<LONG> count{1};
  HANDLE printer = nullptr;
  IPrintCoreHelperUni* coreHelper = nullptr;
  const XpsModelEntry* model = nullptr;
  XpsDeviceOptions installed{};  // device options masked with 0x2B, source options

 private:
  OemPtProvider() = default;
  ~OemPtProvider();

  struct Appearance {
    std::u16string model;
    LONG target;
    bool ok;
    std::u16string nt, nv;
  };
  std::mutex appearanceLock_;
  std::vector<Appearance> appearances_;
};
static_assert(sizeof(XpsDeviceOptions) == 22);

// The document access of one call: the namespace manager from the print
// core, every prefix from the document or generated.
HRESULT XpsAttachSchemaDoc(OemPtProvider* p, IXMLDOMDocument2* doc, printschema::SchemaDoc* sd, LPCWSTR root);

HRESULT TicketToOemDevmode(OemPtProvider* p, IXMLDOMDocument2* ticket, DEVMODEW* devmode, OemDevmodePart* part);
HRESULT OemDevmodeToTicket(OemPtProvider* p, ULONG devmodeSize, DEVMODEW* devmode, ULONG privateSize,
                           OemDevmodePart* part, IXMLDOMDocument2* ticket);
HRESULT BuildPrintCapabilities(OemPtProvider* p, IXMLDOMDocument2* capabilities);

// The option names of a bin id and a media id, and back.
const xpsvocab::PtVocabRow& InputBinToOptionName(LONG binId);
const xpsvocab::PtVocabRow& MediaTypeToOptionName(LONG mediaId);
LONG OptionNameToInputBin(const char16_t* local);
LONG OptionNameToMediaType(const char16_t* local);

// The module's object count follows the providers (null: not counted).
void XpsSetPtProviderCounters(void (*created)(), void (*destroyed)());

// The class factory's seam: a new provider answering `riid`.
HRESULT XpsCreatePtProvider(REFIID riid, void** ppv);

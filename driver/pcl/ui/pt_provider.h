#pragma once
// The PrintTicket provider of ZEBJ_UI: the COM object the print system
// creates through DllGetClassObject, bound to one printer, and the pieces
// its methods run (capabilities, both conversions).

#include <atomic>

#include "driver/common/printschema/schema_doc.h"
#include "driver/core/devmode.h"
#include "driver/core/model_layout.h"
#include "platform/spooler/print_ticket_provider.h"

class PTProvider final : public IPrintTicketProvider {
 public:
  // In one fixed global-memory block, count 1; null when memory is short.
  static PTProvider* Create();

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE GetSupportedVersions(HANDLE printer, INT** versions, INT* count) override;
  HRESULT STDMETHODCALLTYPE BindPrinter(HANDLE printer, INT version, SHIMOPTS* options, DWORD* devmodeFlags,
                                        INT* namespaceCount, BSTR** namespaces) override;
  HRESULT STDMETHODCALLTYPE QueryDeviceNamespace(BSTR* deviceNamespace) override;
  HRESULT STDMETHODCALLTYPE ConvertPrintTicketToDevMode(IXMLDOMDocument2* ticket, ULONG inSize, DEVMODEW* in,
                                                        ULONG* outSize, DEVMODEW** out) override;
  HRESULT STDMETHODCALLTYPE ConvertDevModeToPrintTicket(ULONG size, DEVMODEW* devmode,
                                                        IXMLDOMDocument2* ticket) override;
  HRESULT STDMETHODCALLTYPE GetPrintCapabilities(IXMLDOMDocument2* ticket, IXMLDOMDocument2** capabilities) override;
  HRESULT STDMETHODCALLTYPE ValidatePrintTicket(IXMLDOMDocument2* ticket) override;

  // Reads the installed options into the fields; FALSE when a printer-data
  // read failed (the fields read so far are kept).
  BOOL ReadInstalledOptions();
  // The model by the printer's driver name when none is bound yet.
  void FindModel();

  std::atomic<ULONG> refs{1};
  HANDLE printer = nullptr;
  ModelCaps* model = nullptr;
  WORD deviceOptions = 0;  // DeviceOption & 0x2F (0x8: duplex unit)
  WORD sourceOptions = 0;  // low byte: optional trays; 0x100: the extra feeder
  WORD punchUnit = 0;
  WORD documentContents = 0;
  WORD environmentWarning = 0;
  WORD codePrintAccess = 0;
  DriverDevmode devmode{};
  WORD ticketPaper = 0;  // of the ticket given to GetPrintCapabilities; 0 none
  WORD ticketOrientation = 1;
  WORD imageableWidth = 0, imageableLength = 0;  // 0.1 mm

 private:
  PTProvider() = default;
  ~PTProvider() = default;
};

// What a ticket says of its paper: the option's paper id (1 for an unknown
// name) and the sizes (0.1 mm) it gives. False without a PageMediaSize option.
struct TicketPaper {
  WORD paperId = 1;
  bool haveWidth = false, haveLength = false;
  SHORT width = 0, length = 0;
};
bool ReadTicketPaper(printschema::SchemaDoc* sd, TicketPaper* paper);
// PageOrientation's option: 2 for "Landscape", 1 for any other; 0 without one.
int ReadTicketOrientation(printschema::SchemaDoc* sd);

// The conversions: S_OK-style results, 1 for "done".
HRESULT DevmodeToTicket(PTProvider* p, ULONG size, const DEVMODEW* devmode, IXMLDOMDocument2* ticket);
HRESULT TicketToDevmode(PTProvider* p, IXMLDOMDocument2* ticket, ULONG inSize, const DEVMODEW* in, ULONG* outSize,
                        DEVMODEW** out);
HRESULT BuildPrintCapabilities(PTProvider* p, IXMLDOMDocument2* doc);

// The module's object and lock counts.
LONG ProviderObjectCount();
LONG ProviderLockCount();

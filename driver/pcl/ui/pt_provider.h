#pragma once
// The PrintTicket provider of ZEBJ_UI: the COM object the print system
// creates through DllGetClassObject, bound to one printer, and the pieces
// its methods run (capabilities, both conversions).

#include <span>

#include "driver/common/printschema/schema_vocab.h"
#include "driver/core/devmode.h"
#include "driver/core/model_layout.h"
#include "driver/core/ticket_binding.h"

class PTProvider final : public BoundTicketProvider<PTProvider> {
 public:
  static constexpr const char16_t* kNamespace = printschema::kPrivateNs;
  static printschema::ProviderCounts& Counts();

  HRESULT STDMETHODCALLTYPE GetPrintCapabilities(IXMLDOMDocument2* ticket, IXMLDOMDocument2** capabilities) override;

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
  friend class printschema::TicketProviderBase<PTProvider>;
  friend class BoundTicketProvider<PTProvider>;
  PTProvider() = default;
  ~PTProvider() = default;
  // What the printer binding asks of this driver.
  static ModelCaps* ModelOf(LPCWSTR driverName);
  static void LoadModels(LPCWSTR driverName, DataStamp* stamp);
  static DataStamp StampOf(const DEVMODEW* user);
  void BuildDevmode(LPCWSTR printerName, const DEVMODEW* user, const DataStamp& stamp);
  static void BuildSchemaNames();
  static const std::span<const InstalledOptionRead<PTProvider>> kInstalledOptions;
};

// What a ticket says of its paper. False without a PageMediaSize option.
using printschema::TicketPaper;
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

#pragma once
// The PrintTicket provider of ZEHS_UI: the COM object the print system
// creates through DllGetClassObject, bound to one printer, converting
// between print tickets and the Strata DEVMODE and building the printer's
// PrintCapabilities document.

#include <span>

#include "driver/common/printschema/schema_vocab.h"
#include "driver/core/ticket_binding.h"
#include "driver/strata/modeldata/strata_devmode.h"
#include "driver/strata/modeldata/strata_layout.h"

class StrataPtProvider final : public BoundTicketProvider<StrataPtProvider> {
 public:
  static constexpr const char16_t* kNamespace = printschema::kPrivateNs;
  static printschema::ProviderCounts& Counts();

  HRESULT STDMETHODCALLTYPE GetPrintCapabilities(IXMLDOMDocument2* ticket, IXMLDOMDocument2** capabilities) override;

  HANDLE printer = nullptr;
  const StrataModelCaps* model = nullptr;
  WORD deviceOptions = 0;  // DeviceOption & 0x2B (0x1 finisher, 0x8 duplex unit)
  WORD sourceOptions = 0;  // low byte: optional trays; 0x100: the further feeder
  WORD envDocContents = 0;
  WORD envWarningDisplay = 0;
  StrataDevmode devmode{};
  WORD ticketPaper = 0;  // of the base ticket given to GetPrintCapabilities; 0 none
  WORD ticketOrientation = 2;
  WORD imageableWidth = 0, imageableLength = 0;  // 0.1 mm

 private:
  friend class printschema::TicketProviderBase<StrataPtProvider>;
  friend class BoundTicketProvider<StrataPtProvider>;
  StrataPtProvider() = default;
  ~StrataPtProvider() = default;
  // What the printer binding asks of this driver.
  static const StrataModelCaps* ModelOf(LPCWSTR driverName);
  static void LoadModels(LPCWSTR driverName, DataStamp* stamp);
  static DataStamp StampOf(const DEVMODEW* user);
  void BuildDevmode(LPCWSTR printerName, const DEVMODEW* user, const DataStamp& stamp);
  static void BuildSchemaNames();
  static const std::span<const InstalledOptionRead<StrataPtProvider>> kInstalledOptions;
};

// A DEVMODE of this driver, whole (`size` bytes readable).
bool IsOwnStrataDevmode(const DEVMODEW* dm, size_t size);

// The conversions and the capabilities: S_OK-style results, 1 for "done".
HRESULT DevmodeToTicket(StrataPtProvider* p, ULONG size, const DEVMODEW* devmode, IXMLDOMDocument2* ticket);
HRESULT TicketToDevmode(StrataPtProvider* p, IXMLDOMDocument2* ticket, ULONG inSize, const DEVMODEW* in,
                        ULONG* outSize, DEVMODEW** out);
HRESULT BuildStrataPrintCapabilitiesForTicket(StrataPtProvider* p, IXMLDOMDocument2* ticket, IXMLDOMDocument2* doc);
HRESULT BuildStrataPrintCapabilities(StrataPtProvider* p, IXMLDOMDocument2* doc);

// The shared vocabulary reads over the Strata tables.
printschema::MediaSizeNames StrataMediaSizeNames();

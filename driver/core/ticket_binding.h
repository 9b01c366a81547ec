#pragma once
// The printer binding both GDI drivers' PrintTicket providers run:
// BindPrinter, the model look-up by the printer's driver name, the
// installed options read into the provider and the two conversions' checks. The road is one; the model
// record, the stamp, the default DEVMODE and the option table are each
// driver's own, and `Derived` supplies them:
//   HANDLE printer; a model pointer `model`; the option fields;
//   static ModelOf(LPCWSTR driverName): the loaded model's record or null;
//   static void LoadModels(LPCWSTR driverName, DataStamp* stamp);
//   static DataStamp StampOf(const DEVMODEW* user): a per-user DEVMODE's
//     stamp, zero for one of another driver;
//   void BuildDevmode(LPCWSTR printerName, const DEVMODEW* user,
//     const DataStamp& stamp): the working DEVMODE, with the user's merged;
//   static void BuildSchemaNames();
//   static const std::span<const InstalledOptionRead<Derived>> kInstalledOptions;
// and, found by the argument's type, the conversions (S_OK-style results,
// 1 for "done"):
//   HRESULT DevmodeToTicket(Derived*, ULONG size, const DEVMODEW*, IXMLDOMDocument2*);
//   HRESULT TicketToDevmode(Derived*, IXMLDOMDocument2*, ULONG inSize, const DEVMODEW* in,
//     ULONG* outSize, DEVMODEW** out).

#include <span>

#include "driver/common/printschema/ticket_provider.h"
#include "driver/core/lookups.h"
#include "driver/core/model_layout.h"
#include "platform/memory/memory.h"
#include "platform/spooler/spooler.h"

// One installed option or environment value of the printer, in read order.
template <class Provider>
struct InstalledOptionRead {
  LPCWSTR name;
  BOOL (*read)(HANDLE printer, LPCWSTR name, DWORD* value);
  DWORD mask;
  WORD Provider::*field;
  bool required;  // a failed read ends the reading with FALSE; else the field keeps its value
};

template <class Derived>
class BoundTicketProvider : public printschema::TicketProviderBase<Derived> {
 public:
  HRESULT STDMETHODCALLTYPE BindPrinter(HANDLE hPrinter, INT version, SHIMOPTS* options, DWORD*, INT* namespaceCount,
                                        BSTR** namespaces) override {
    if (!hPrinter || !options || !namespaceCount || !namespaces) return E_INVALIDARG;
    *namespaceCount = 0;
    *namespaces = nullptr;
    if (version != 1) return OLE_E_ADVF;
    Derived& self = Self();
    self.printer = hPrinter;
    const ze::GlobalBlock info2(AllocPrinterInfo(self.printer, 2));
    const ze::GlobalBlock info9(AllocPrinterInfo(self.printer, 9));
    if (info2) {
      const auto* info = static_cast<const PRINTER_INFO_2W*>(info2.get());
      const DEVMODEW* user = info9 ? static_cast<const PRINTER_INFO_9W*>(info9.get())->pDevMode : nullptr;
      FindModel();
      DataStamp stamp = Derived::StampOf(user);
      if (info->pDriverName) Derived::LoadModels(info->pDriverName, &stamp);
      // A model loaded only now is bound as well.
      FindModel();
      self.BuildDevmode(info->pPrinterName, user, stamp);
    }
    this->PublishNamespace(options, namespaceCount, namespaces);
    Derived::BuildSchemaNames();
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE ConvertPrintTicketToDevMode(IXMLDOMDocument2* ticket, ULONG inSize, DEVMODEW* in,
                                                        ULONG* outSize, DEVMODEW** out) override {
    if (!ticket || !inSize || !in || !outSize || !out) return E_INVALIDARG;
    const HRESULT hr = TicketToDevmode(&Self(), ticket, inSize, in, outSize, out);
    return hr == 1 ? S_OK : hr;
  }

  HRESULT STDMETHODCALLTYPE ConvertDevModeToPrintTicket(ULONG size, DEVMODEW* devmode,
                                                        IXMLDOMDocument2* ticket) override {
    if (!size || !devmode || !ticket) return E_INVALIDARG;
    const HRESULT hr = DevmodeToTicket(&Self(), size, devmode, ticket);
    return hr == 1 ? S_OK : hr;
  }

  // The model by the printer's driver name when none is bound yet, with
  // the installed options.
  void FindModel() {
    Derived& self = Self();
    if (self.model || !self.printer) return;
    const ze::GlobalBlock block(AllocPrinterInfo(self.printer, 2));
    if (!block) return;
    const auto* info = static_cast<const PRINTER_INFO_2W*>(block.get());
    if (info->pDriverName) self.model = Derived::ModelOf(info->pDriverName);
    // A missing option leaves the field as it was; it is no error here.
    if (self.model) ReadInstalledOptions();
  }

  // FALSE when a required read failed (the fields read so far are kept).
  BOOL ReadInstalledOptions() {
    Derived& self = Self();
    for (const InstalledOptionRead<Derived>& row : Derived::kInstalledOptions) {
      DWORD v = 0;
      if (row.read(self.printer, row.name, &v))
        self.*row.field = static_cast<WORD>(v & row.mask);
      else if (row.required)
        return FALSE;
    }
    return TRUE;
  }

 protected:
  BoundTicketProvider() = default;
  ~BoundTicketProvider() = default;

 private:
  Derived& Self() { return static_cast<Derived&>(*this); }
};

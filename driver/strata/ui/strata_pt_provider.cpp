// ZEHS_UI as an in-process COM server: the class factory of the Strata
// PrintTicket provider and the provider's binding to a printer.

#include "driver/strata/ui/strata_pt_provider.h"

#include <cstring>
#include <string>

#include "driver/core/device_options.h"
#include "driver/core/lookups.h"
#include "driver/strata/modeldata/strata_model_data.h"
#include "driver/strata/ui/strata_schema_names.h"
#include "driver/strata/ui/strata_ui.h"
#include "platform/base/exceptions.h"
#include "platform/module/module.h"
#include "platform/spooler/spooler.h"

namespace {

printschema::ProviderClassFactory<StrataPtProvider> StrataPtClassFactory;

// The warning display is optional: without it the field keeps its value.
const InstalledOptionRead<StrataPtProvider> kOptions[] = {
    {u"DeviceOption", ReadInstalledOption, 0x2B, &StrataPtProvider::deviceOptions, true},
    {u"SourceOption", ReadInstalledOption, 0xFFFF, &StrataPtProvider::sourceOptions, true},
    {u"EnvDocContents", ReadPrinterDataDword, 0xFFFF, &StrataPtProvider::envDocContents, true},
    {u"EnvWarningDisplay", ReadPrinterDataDword, 0xFFFF, &StrataPtProvider::envWarningDisplay, false},
};

}  // namespace

bool IsOwnStrataDevmode(const DEVMODEW* dm, size_t size) {
  return dm && size >= kStrataDevmodeSize && dm->dmSize.get() == sizeof(DEVMODEW) &&
         dm->dmDriverExtra.get() >= kStrataDriverExtra && dm->dmSpecVersion.get() == kStrataSpecVersion &&
         dm->dmDriverVersion.get() == kStrataDriverVersion;
}

printschema::ProviderCounts& StrataPtProvider::Counts() {
  static printschema::ProviderCounts counts;
  return counts;
}

const std::span<const InstalledOptionRead<StrataPtProvider>> StrataPtProvider::kInstalledOptions{kOptions};

const StrataModelCaps* StrataPtProvider::ModelOf(LPCWSTR driverName) { return StrataGetModelCaps(driverName); }
void StrataPtProvider::LoadModels(LPCWSTR driverName, DataStamp* stamp) {
  LoadStrataModelData(driverName, stamp, FALSE);
}
void StrataPtProvider::BuildSchemaNames() { BuildStrataSchemaNameTable(); }

// The stamp of a per-user DEVMODE of this driver (its first four words and
// two zeros), zero for any other.
DataStamp StrataPtProvider::StampOf(const DEVMODEW* dm) {
  DataStamp stamp;
  std::memset(&stamp, 0, sizeof stamp);
  if (dm && IsOwnStrataDevmode(dm, ze::spooler::DevmodeSize(dm))) {
    const auto* own = reinterpret_cast<const StrataDevmode*>(dm);
    for (int i = 0; i < 4; ++i) stamp.words[i].set(static_cast<WORD>(own->dataStamp[i].get()));
  }
  return stamp;
}

// The working DEVMODE changes only when the default could be built.
void StrataPtProvider::BuildDevmode(LPCWSTR printerName, const DEVMODEW* user, const DataStamp& stamp) {
  StrataDevmode built;
  if (!BuildStrataDefaultForPrinter(&built, printerName, printer, stamp)) return;
  devmode = built;
  if (!user) return;
  // The user's DEVMODE is the spooler's: a copy takes the printer's
  // installed options, and only a whole one of this driver has them.
  const DWORD size = ze::spooler::DevmodeSize(user);
  if (IsOwnStrataDevmode(user, size)) {
    StrataDevmode copy;
    std::memcpy(&copy, user, sizeof copy);
    copy.installedOptions.set(deviceOptions);
    copy.sourceOption.set(sourceOptions);
    MergeStrataDevmode(&devmode, &copy, sizeof copy);
  } else {
    MergeStrataDevmode(&devmode, user, size);
  }
}

HRESULT StrataPtProvider::GetPrintCapabilities(IXMLDOMDocument2* ticket, IXMLDOMDocument2** capabilities) {
  if (!capabilities) return E_INVALIDARG;
  *capabilities = nullptr;
  ComPtr<IXMLDOMDocument2> doc;
  if (FAILED(printschema::NewCapabilitiesDocument(doc.ReleaseAndGetAddressOf()))) return E_INVALIDARG;
  // Each request stands alone: a base ticket of an earlier call no longer counts.
  ticketPaper = 0;
  ticketOrientation = 2;
  const HRESULT hr = ticket ? BuildStrataPrintCapabilitiesForTicket(this, ticket, doc.Get())
                            : BuildStrataPrintCapabilities(this, doc.Get());
  // The document built so far is the caller's, whatever the result.
  *capabilities = doc.Detach();
  return FAILED(hr) ? hr : S_OK;
}

static HRESULT DllGetClassObjectBody(REFCLSID clsid, REFIID riid, LPVOID* ppv) {
  return printschema::ProviderGetClassObject(StrataPtClassFactory, clsid, riid, ppv);
}

extern "C" ZE_EXPORT HRESULT WINAPI DllGetClassObject(REFCLSID clsid, REFIID riid, LPVOID* ppv) {
  return ze::NoExceptionOut<HRESULT>(E_FAIL, [&] { return DllGetClassObjectBody(clsid, riid, ppv); });
}

extern "C" ZE_EXPORT HRESULT WINAPI DllCanUnloadNow() {
  return printschema::ProviderCanUnloadNow(StrataPtProvider::Counts());
}

// ZEBJ_UI as an in-process COM server: the class factory of the PrintTicket
// provider, the module's object and lock counts, and the provider object
// with its binding to a printer.

#include "driver/pcl/ui/pt_provider.h"

#include <cstring>
#include <new>
#include <vector>

#include "driver/core/device_options.h"
#include "driver/core/devmode_builder.h"
#include "driver/core/devmode_merge.h"
#include "driver/core/lookups.h"
#include "driver/core/model_data.h"
#include "driver/pcl/ui/schema_names.h"
#include "platform/base/exceptions.h"
#include "platform/com/com.h"
#include "platform/com/com_object.h"
#include "platform/memory/memory.h"
#include "platform/spooler/spooler.h"

namespace {

// One static instance answers every DllGetClassObject call, so it lasts as long as the module
// stays loaded.
printschema::ProviderClassFactory<PTProvider> g_factory;

// Each row gives a printer value's name, the function that reads it, the mask of bits to keep and
// the member that receives the result. With mask 0x2F a stored DeviceOption of 0x1F8 ends up as
// 0x28.
const InstalledOptionRead<PTProvider> kOptions[] = {
    {u"DeviceOption", ReadInstalledOption, 0x2F, &PTProvider::deviceOptions, true},
    {u"SourceOption", ReadInstalledOption, 0xFFFF, &PTProvider::sourceOptions, true},
    {u"PunchUnit", ReadInstalledOption, 0xFF, &PTProvider::punchUnit, true},
    {u"EnvDocContents", ReadPrinterDataDword, 0xFFFF, &PTProvider::documentContents, true},
    {u"EnvWarningDisplay", ReadPrinterDataDword, 0xFFFF, &PTProvider::environmentWarning, true},
    {u"PrinterAccess", ReadPrinterDataDword, 0xFFFF, &PTProvider::codePrintAccess, true},
};

}  // namespace

// The function-local static is built on first use, so no caller can meet it before its constructor
// has run. The unload check and both count functions below read this same object.
printschema::ProviderCounts& PTProvider::Counts() {
  static printschema::ProviderCounts counts;
  return counts;
}

LONG ProviderObjectCount() { return PTProvider::Counts().objects.load(); }
LONG ProviderLockCount() { return PTProvider::Counts().locks.load(); }

// The span only views kOptions and copies nothing, which is sound because both have static
// storage.
const std::span<const InstalledOptionRead<PTProvider>> PTProvider::kInstalledOptions{kOptions};

ModelCaps* PTProvider::ModelOf(LPCWSTR driverName) { return GetModelCaps(driverName); }
void PTProvider::LoadModels(LPCWSTR driverName, DataStamp* stamp) { LoadModelData(driverName, stamp, FALSE); }
void PTProvider::BuildSchemaNames() { BuildPrintSchemaNameTable(); }

// The stamp of a per-user DEVMODE of this driver, zero for any other.
DataStamp PTProvider::StampOf(const DEVMODEW* dm) {
  DataStamp stamp;
  std::memset(&stamp, 0, sizeof stamp);
  // One past the last byte of the four stamp words. A DEVMODE that ends earlier yields the zero
  // stamp, since copying from it would read past its end.
  constexpr DWORD kEnd = offsetof(DriverDevmode, stamp) + 4 * sizeof(WORD);
  if (dm && ze::spooler::DevmodeSize(dm) >= kEnd)
    std::memcpy(&stamp, reinterpret_cast<const BYTE*>(dm) + offsetof(DriverDevmode, stamp), 4 * sizeof(WORD));
  return stamp;
}

// Works in layers: printer defaults, then the stamp, then the user's settings merged on top. The
// printer handle and both option words are read here, so they must be set before the call. Without
// a user DEVMODE the stamped defaults stand.
void PTProvider::BuildDevmode(LPCWSTR printerName, const DEVMODEW* user, const DataStamp& stamp) {
  BuildDefaultDevmodeForPrinter(&devmode, printerName, printer);
  WriteStamp(devmode, stamp);
  if (!user) return;
  // The user's DEVMODE with the installed options of the printer.
  const DWORD size = ze::spooler::DevmodeSize(user);
  // The user's DEVMODE is const, so the option words are patched in a private copy of exactly its
  // reported size.
  std::vector<BYTE> copy(reinterpret_cast<const BYTE*>(user), reinterpret_cast<const BYTE*>(user) + size);
  // A DEVMODE too short to reach the end of sourceOption is merged unpatched, as the stores would
  // otherwise land outside the vector.
  if (size >= offsetof(DriverDevmode, sourceOption) + 2) {
    ze::StoreLe<WORD>(copy.data() + offsetof(DriverDevmode, installedOptions), deviceOptions);
    ze::StoreLe<WORD>(copy.data() + offsetof(DriverDevmode, sourceOption), sourceOptions);
  }
  MergeDevmode(&devmode, reinterpret_cast<const DEVMODEW*>(copy.data()));
}

// The ticket's paper and orientation travel to BuildPrintCapabilities through members of this
// object, not as arguments, so they have to be settled before that call.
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
    hr = printschema::SchemaDocAttach(&sd, ticket, {.root = printschema::kPrintTicketRoot});
    if (hr == E_PRINTTICKET_FORMAT) return hr;  // a document that is no ticket says nothing of its paper
    // Any other attach failure is not returned: the capabilities are then built as if no ticket
    // had been given, and hr is overwritten by the build.
    if (SUCCEEDED(hr)) {
      printschema::SchemaDocHold hold(sd);
      TicketPaper paper;
      if (ReadTicketPaper(&sd, &paper)) {
        ticketPaper = paper.paperId;
        // A ticket without an orientation reads as 0 and is folded into 1 here.
        ticketOrientation = ReadTicketOrientation(&sd) == 2 ? 2 : 1;
        const WORD w = static_cast<WORD>(paper.width), l = static_cast<WORD>(paper.length);
        // Landscape swaps the sides: a paper of 2100 by 2970 gives an imageable width of 2970 and
        // a length of 2100.
        imageableWidth = ticketOrientation == 2 ? l : w;
        imageableLength = ticketOrientation == 2 ? w : l;
      }
    }
  }
  hr = BuildPrintCapabilities(this, doc.Get());
  // A caller that sees a failure finds nothing to release.
  if (FAILED(hr)) return hr;
  *capabilities = doc.Detach();
  // Whatever success code the build returned, the caller sees plain S_OK.
  return S_OK;
}

static HRESULT DllGetClassObjectBody(REFCLSID clsid, REFIID riid, LPVOID* ppv) {
  return printschema::ProviderGetClassObject(g_factory, clsid, riid, ppv);
}

extern "C" ZE_EXPORT HRESULT WINAPI DllGetClassObject(REFCLSID clsid, REFIID riid, LPVOID* ppv) {
  // A C++ exception must not cross the COM boundary, so one thrown in the body becomes E_FAIL.
  return ze::NoExceptionOut<HRESULT>(E_FAIL, [&] { return DllGetClassObjectBody(clsid, riid, ppv); });
}

// COM may unload the module once this returns S_OK, so whatever still needs the code has to be
// held in these counts.
extern "C" ZE_EXPORT HRESULT WINAPI DllCanUnloadNow() { return printschema::ProviderCanUnloadNow(PTProvider::Counts()); }

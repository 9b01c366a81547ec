// libFuzzer target: print tickets from any application, through the
// PrintTicket provider of ZEBJ_UI as the print system reaches it
// (DllGetClassObject, bound to a copy of the colour sample printer). Each
// input is loaded as a document (refused documents end the run), converted
// into a DEVMODE, and the printer's default DEVMODE is then written back
// into the same foreign document.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "driver/core/devmode.h"
#include "platform/com/com.h"
#include "platform/com/stream.h"
#include "platform/files/paths.h"
#include "platform/memory/memory.h"
#include "platform/module/module.h"
#include "platform/spooler/print_ticket_provider.h"
#include "platform/spooler/spooler.h"

namespace {

constexpr char16_t kName[] = u"fuzz-zebj-c8850";

// Holds what the inputs share: the open printer, the bound provider and the printer's default
// DEVMODE. A failed spooler or provider call aborts, because without a bound provider the inputs
// would exercise nothing.
struct Bound {
  HANDLE printer = nullptr;
  ComPtr<IPrintTicketProvider> provider;
  DriverDevmode defaults{};
  Bound() {
    char tmpl[] = "/tmp/ze_ticket_fuzz_XXXXXX";
    const std::string root = mkdtemp(tmpl);
    // The machine root moves into the new temporary folder before the printer is registered, so
    // that fuzzing processes running side by side do not share one.
    ze::files::SetMachineRoot((root + "/machine").c_str());
    std::filesystem::create_directories(root + "/machine/drives/c/ProgramData/Zepdata/Drv/ZEBJ");
    const char* source = std::getenv("ZE_SOURCE_DIR");
    const std::string samples = std::string(source && *source ? source : ".") + "/samples";
    const std::string folder = root + "/printer";
    std::filesystem::create_directories(folder + "/driver");
    for (const char* f : {"printer.ini", "data.ini"})
      std::filesystem::copy_file(samples + "/printer-zebj-c8850/" + f, folder + "/" + f);
    for (const auto& e : std::filesystem::directory_iterator(samples + "/zebj-driver"))
      std::filesystem::copy_file(e.path(), folder + "/driver/" + e.path().filename().string());
    if (!ze::spooler::RegisterPrinterFolder(kName, folder) || !OpenPrinterW(const_cast<LPWSTR>(kName), &printer, nullptr))
      std::abort();
    // DRIVER_INFO_2W stands at the head of this buffer with its strings behind it, so pConfigFile
    // points into `info` and lasts only as long as the vector.
    std::vector<BYTE> info(8192);
    DWORD needed = 0;
    if (!GetPrinterDriverW(printer, nullptr, 2, info.data(), 8192, &needed)) std::abort();
    HMODULE ui = LoadLibraryW(reinterpret_cast<const DRIVER_INFO_2W*>(info.data())->pConfigFile);
    using GetClassObjectFn = HRESULT(WINAPI*)(REFCLSID, REFIID, LPVOID*);
    auto get = ui ? ze::ProcAddress<GetClassObjectFn>(ui, "DllGetClassObject") : nullptr;
    ComPtr<IClassFactory> factory;
    if (!get || FAILED(get(CLSID_PTProvider, IClassFactory::iid, reinterpret_cast<void**>(factory.ReleaseAndGetAddressOf()))) ||
        FAILED(factory->CreateInstance(nullptr, IPrintTicketProvider::iid, reinterpret_cast<void**>(provider.ReleaseAndGetAddressOf()))))
      std::abort();
    SHIMOPTS options = 0;
    INT count = 0;
    BSTR* namespaces = nullptr;
    if (FAILED(provider->BindPrinter(printer, 1, &options, nullptr, &count, &namespaces))) std::abort();
    // The strings are freed one by one before the array that holds their pointers.
    for (INT i = 0; i < count; ++i) SysFreeString(namespaces[i]);
    CoTaskMemFree(namespaces);
    if (DocumentPropertiesW(nullptr, printer, const_cast<LPWSTR>(kName), &defaults.pub, nullptr, DM_OUT_BUFFER) != 1)
      std::abort();
    ZeRegisterXmlClasses();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Built on the first input and held by a plain pointer: the setup runs once per process and its
  // destructor does not run at exit.
  static Bound* bound = new Bound();
  ComPtr<IXMLDOMDocument2> doc;
  if (FAILED(ZeCreateDomDocument(IXMLDOMDocument2::iid, reinterpret_cast<void**>(doc.ReleaseAndGetAddressOf()))))
    return 0;
  ComPtr<IStream> stream;
  if (FAILED(ZeCreateMemoryStream(data, size, stream.ReleaseAndGetAddressOf()))) return 0;
  VARIANT source;
  VariantInit(&source);
  // The variant borrows the stream pointer without AddRef, hence no VariantClear; `stream` keeps
  // the reference until the load is over.
  source.vt = VT_UNKNOWN;
  source.punkVal = stream.Get();
  VARIANT_BOOL loaded = VARIANT_FALSE;
  // A document that does not parse answers S_FALSE, which SUCCEEDED would let through, so S_OK
  // itself is required.
  if (doc->load(source, &loaded) != S_OK || loaded != VARIANT_TRUE) return 0;
  // A fresh copy for each input keeps the shared defaults unchanged, whatever a conversion does
  // with the block it is given.
  DriverDevmode in = bound->defaults;
  ULONG outSize = 0;
  DEVMODEW* out = nullptr;
  if (SUCCEEDED(bound->provider->ConvertPrintTicketToDevMode(doc.Get(), kDriverDevmodeSize, &in.pub, &outSize, &out))) {
    // A conversion that reports success must also deliver a block of exactly the driver's DEVMODE
    // size; anything else is raised as a crash.
    if (!out || outSize != kDriverDevmodeSize) std::abort();
    GlobalFree(out);
  }
  // Runs even when the first conversion was refused, and its result is ignored: a foreign document
  // may be turned down here too.
  bound->provider->ConvertDevModeToPrintTicket(kDriverDevmodeSize, &in.pub, doc.Get());
  return 0;
}

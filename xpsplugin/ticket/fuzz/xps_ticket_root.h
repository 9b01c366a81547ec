/*
 * Building a Root prepares the whole environment in its constructor: a temporary folder, the
 * machine root redirected into it, copies of the fixture files, the attached driver module, an
 * open printer, a bound provider and a default DEVMODE. A caller checks ok(), parses text with
 * LoadTicket and lets the provider convert the document into a copy of the defaults, so one Root
 * serves many tickets. The machine root, the locale and the module state belong to the process, so
 * two Roots must not be alive together. The destructor undoes the setup, folder included.
 */
#pragma once
// A private machine root with the XPS fixture driver and its A3 printer
// (finisher, duplex unit, two trays), the driver core attached as the XPS
// plug-in, and a provider bound to the printer with a print core that makes
// namespace managers: what the benchmark and the fuzz target run on.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "driver/core/module_state.h"
#include "platform/com/com.h"
#include "platform/files/paths.h"
#include "platform/module/module.h"
#include "platform/spooler/spooler.h"
#include "platform/strings/locale.h"
#include "platform/strings/wide.h"
#include "xpsplugin/devmode/xps_devmode.h"
#include "xpsplugin/modeldata/xps_device_options.h"
#include "xpsplugin/modeldata/xps_family.h"
#include "xpsplugin/modeldata/xps_model_data.h"
#include "xpsplugin/modeldata/xps_paths.h"
#include "xpsplugin/ticket/xps_pt_provider.h"

namespace ze::xpsticketroot {

// The reference counts are constants because the object lives inside Root and must never delete
// itself. As a member it outlives the body of ~Root, where the provider that was given its address
// is released.
class Core final : public IPrintCoreHelperUni {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    if (IsEqualIID(riid, IPrintCoreHelperUni::iid) || IsEqualIID(riid, IUnknown::iid)) {
      *ppv = static_cast<IPrintCoreHelperUni*>(this);
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  // The class, outer object and context are ignored: whatever is asked for, a namespace manager is
  // made and riid picks the interface.
  HRESULT STDMETHODCALLTYPE CreateInstanceOfMSXMLObject(REFCLSID, IUnknown*, DWORD, REFIID riid, void** out) override {
    return ZeCreateNamespaceManager(riid, out);
  }
};

struct Devmode {
  DEVMODEW pub{};
  OemDevmodePart part{};
};

struct Root {
  std::string folder;
  HANDLE printer = nullptr;
  OemPtProvider* provider = nullptr;
  Core core;
  Devmode defaults;

  // A non-empty ZE_SOURCE_DIR wins. Otherwise four steps up from this header's path lead through
  // fuzz, ticket and xpsplugin to the source root, so moving the header changes the number of
  // steps.
  static std::string SourceDir() {
    if (const char* s = std::getenv("ZE_SOURCE_DIR"); s && *s) return s;
    return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path().string();
  }
  Root() {
    namespace fs = std::filesystem;
    char tmpl[] = "/tmp/ze_xps_ticket_root_XXXXXX";
    folder = mkdtemp(tmpl);
    ze::files::SetMachineRoot((folder + "/machine").c_str());
    const std::string driver = folder + "/driver", printerFolder = folder + "/printer";
    fs::create_directories(driver);
    fs::create_directories(printerFolder + "/driver");
    // The driver files go to two places: the folder the module configuration names below, and the
    // driver folder inside the printer folder that is registered with the spooler.
    for (const auto& e : fs::directory_iterator(SourceDir() + "/xpsplugin/testdata/driver")) {
      fs::copy_file(e.path(), driver + "/" + e.path().filename().string());
      fs::copy_file(e.path(), printerFolder + "/driver/" + e.path().filename().string());
    }
    fs::copy_file(SourceDir() + "/xpsplugin/testdata/printer-xc9600/printer.ini", printerFolder + "/printer.ini");
    fs::create_directories(folder + "/machine/drives/c/ProgramData/Zepdata/Drv/" + ze::Utf16ToUtf8(XpsFamily().family));
    ze::locale::SetUserDefaultLocale(1033);
    const HMODULE strings = LoadLibraryW(u"ZeXpsStrings.dll");
    const std::u16string windows = ze::files::ToWindowsPath(driver);
    DriverModuleConfig config{XpsFamily().family, XpsFamily().moduleName, XpsFamily().dataFile, ModelDataReader::kUserInterface, windows.c_str()};
    DriverModuleAttach(strings, config);
    XpsInitIniPath();
    // Leaving here keeps provider and printer null, which ok() reports and the destructor
    // tolerates.
    if (!ze::spooler::RegisterPrinterFolder(u"Ticket root xc9600", printerFolder)) return;
    OpenPrinterW(const_cast<LPWSTR>(u"Ticket root xc9600"), &printer, nullptr);
    XpsDeviceOptions o{};
    // Read first, so that the write changes just the two fields set in between; it comes before
    // BindPrinter so that the provider is bound to a printer that already has these options.
    XpsReadDeviceOptions(printer, &o, nullptr);
    o.deviceOption = 0x9;
    o.sourceOption = 2;
    XpsWriteDeviceOptions(printer, &o);
    provider = OemPtProvider::Create();
    OEMPTOPTS options = 0;
    INT count = 0;
    BSTR* names = nullptr;
    provider->BindPrinter(printer, 1, &options, &count, &names);
    if (names) {
      SysFreeString(names[0]);
      CoTaskMemFree(names);
    }
    provider->PublishPrintTicketHelperInterface(&core);
    defaults.pub.dmSize.set(sizeof(DEVMODEW));
    defaults.pub.dmDriverExtra.set(sizeof(OemDevmodePart));
    OEMDMPARAM param{};
    param.cbSize = sizeof param;
    param.hPrinter = printer;
    // Input and output are the same buffers, so the defaults are built in place.
    param.pPublicDMIn = param.pPublicDMOut = &defaults.pub;
    param.pOEMDMIn = param.pOEMDMOut = &defaults.part;
    param.cbBufSize = sizeof defaults.part;
    BuildDefaultOemDevmode(&param);
  }
  ~Root() {
    // The provider goes before the printer handle it was bound to, and the folder goes last, after
    // the module is detached.
    if (provider) provider->Release();
    if (printer) ClosePrinter(printer);
    XpsFreeModelTable();
    DriverModuleDetach();
    ze::files::SetMachineRoot(nullptr);
    std::filesystem::remove_all(folder);
  }
  bool ok() const { return provider && provider->model; }
};

// Null means either that no document could be created or that the text did not parse; loadXML's
// verdict is taken from ok, not from its return value.
inline ComPtr<IXMLDOMDocument2> LoadTicket(const std::u16string& xml) {
  ComPtr<IXMLDOMDocument2> doc;
  if (FAILED(ZeCreateDomDocument(IXMLDOMDocument2::iid, reinterpret_cast<void**>(doc.ReleaseAndGetAddressOf()))))
    return nullptr;
  ZeBstr text(xml.c_str());
  VARIANT_BOOL ok = VARIANT_FALSE;
  doc->loadXML(text.Get(), &ok);
  return ok == VARIANT_TRUE ? doc : nullptr;
}

}  // namespace ze::xpsticketroot

// `drvui xps ticket` and `drvui xps docevent`: play the XPS print core
// towards the plug-in's PrintTicket provider (created through the class
// factory, then versions, BindPrinter and the print core's helper, in the
// service's order) and towards its document events for an XPS document.
// Output files are written only on success.

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/com/com.h"
#include "platform/com/com_object.h"
#include "platform/memory/memory.h"
#include "platform/module/module.h"
#include "platform/module/resource.h"
#include "platform/oemplugin/oem_pt_provider.h"
#include "platform/oemplugin/oem_ui.h"
#include "platform/oemplugin/print_properties.h"
#include "platform/spooler/devmode.h"
#include "platform/spooler/doc_info.h"
#include "platform/spooler/spooler.h"
#include "platform/strings/wide.h"
#include "platform/xml/msxml.h"
#include "standins/xpscore/xps_core_helper.h"
#include "tools/drvui/drvui_host.h"

namespace {

using drvui::Fail;

// Asked for by DocEvent, whereas the PrintTicket requests ask the same module for kProviderClass;
// both go through Module::Factory.
constexpr GUID kUiClass = {0xABCE80D7, 0x9F46, 0x11D1, {0x88, 0x2A, 0x00, 0xC0, 0x4F, 0xB9, 0x61, 0xEC}};
constexpr GUID kProviderClass = {0x91723892, 0x45D2, 0x48E2, {0x9E, 0xC9, 0x56, 0x23, 0x79, 0xDA, 0xF9, 0x92}};
// The layout of `drvui xps devmode` files: the public part, the core's own bytes, the plug-in's part.
constexpr size_t kCorePrivate = kXpsCorePrivateBytes;
// 16 MiB, the upper limit for the DEVMODE and PrintTicket files read as raw bytes here.
constexpr size_t kMaxFile = 16u << 20;

// The print core's helper: the XML objects of its own library.
using PrintCore = XpsCoreHelper;

// Writes a result code the way it is usually looked up, so E_FAIL reads "0x80004005". The cast
// keeps a negative code at eight digits, and with "0x" and the terminator that takes 11 of the 16
// characters.
std::string Hex(HRESULT hr) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(hr));
  return text;
}


void WriteAtomically(const std::string& path, const void* data, size_t size) {
  drvui::WriteWhole(path, static_cast<const BYTE*>(data), size);
}

// Parses text held in memory, which the requests use for the empty documents below when no file is
// given.
ComPtr<IXMLDOMDocument2> LoadDocument(const std::string& text, const std::string& what) {
  return drvui::LoadXml(text.data(), text.size(), what);
}

void WriteDocument(const std::string& path, IXMLDOMDocument2* doc) { drvui::WriteXmlFile(path, doc); }

// The printer's module, loaded for the run.
class Module {
 public:
  // Ends the run when the load fails, so m_ is not null in any finished object and the destructor
  // can free it without a test.
  explicit Module(const std::u16string& path) : m_(LoadLibraryW(path.c_str())) {
    if (!m_) Fail(1, "cannot load the module " + ze::Utf16ToUtf8(path));
  }
  ~Module() { FreeLibrary(m_); }
  // A copy would free the same handle twice.
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;
  // The caller owns the factory and must release it before this Module goes away, since the
  // factory's code is inside the loaded library.
  IClassFactory* Factory(REFCLSID clsid) const {
    using GetClassObject = HRESULT(STDMETHODCALLTYPE*)(REFCLSID, REFIID, void**);
    auto get = reinterpret_cast<GetClassObject>(GetProcAddress(m_, MAKEINTRESOURCEA(7)));
    if (!get) Fail(1, "the module has no class factory (ordinal 7)");
    IClassFactory* factory = nullptr;
    if (FAILED(get(clsid, IClassFactory::iid, reinterpret_cast<void**>(&factory))) || !factory)
      Fail(1, "the module does not serve the class");
    return factory;
  }

 private:
  HMODULE m_;
};

// The provider as the PrintTicket service binds it.
class Provider {
 public:
  // Takes the provider through its whole set-up, so that the requests can call a conversion at
  // once. `core` is handed to the provider as a plain pointer and has to outlive this object;
  // Ticket declares it first for that reason.
  Provider(drvui::Printer& printer, PrintCore* core) : module_(printer.ConfigFile()) {
    IClassFactory* factory = module_.Factory(kProviderClass);
    HRESULT hr = factory->CreateInstance(nullptr, IPrintOemPrintTicketProvider::iid, reinterpret_cast<void**>(&p_));
    factory->Release();
    if (FAILED(hr) || !p_) Fail(1, "the module makes no PrintTicket provider (" + Hex(hr) + ")");
    INT* versions = nullptr;
    INT count = 0;
    // Only the first version in the list is looked at, and it must be 1, the number BindPrinter is
    // given next. A provider that lists 2 before 1 would be refused.
    if (FAILED(p_->GetSupportedVersions(printer.handle(), &versions, &count)) || count < 1 || versions[0] != 1)
      Fail(1, "the provider serves no schema version 1");
    CoTaskMemFree(versions);
    OEMPTOPTS options = 0;
    BSTR* names = nullptr;
    hr = p_->BindPrinter(printer.handle(), 1, &options, &count, &names);
    for (INT i = 0; i < count; ++i) SysFreeString(names[i]);
    CoTaskMemFree(names);
    if (FAILED(hr)) Fail(1, "BindPrinter failed (" + Hex(hr) + ")");
    // Publishing comes after a successful bind, and the conversions are called only after both.
    if (FAILED(p_->PublishPrintTicketHelperInterface(core))) Fail(1, "the provider refuses the print core");
  }
  // The provider is released in the body, while module_ is still loaded; module_ frees the library
  // afterwards, when the members are destroyed.
  ~Provider() {
    if (p_) p_->Release();
  }
  Provider(const Provider&) = delete;
  Provider& operator=(const Provider&) = delete;
  IPrintOemPrintTicketProvider* operator->() const { return p_; }

 private:
  // Must stay the first member: the constructor's body needs it to make p_, and p_ must not be
  // used once it is gone.
  Module module_;
  IPrintOemPrintTicketProvider* p_ = nullptr;
};


// The smallest ticket to start from: a root element with the psf namespace and version 1, and no
// features. The provider fills it in when fromdevmode is run without --ticket.
constexpr char kEmptyTicket[] =
    "<psf:PrintTicket xmlns:psf=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework\" "
    "version=\"1\"/>";
// The same idea for the caps request: a bare PrintCapabilities root that the provider completes.
constexpr char kEmptyCaps[] =
    "<psf:PrintCapabilities xmlns:psf=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework\" "
    "version=\"1\"/>";

// The private part of a `drvui xps devmode` file, within the file.
BYTE* PartOf(std::vector<BYTE>& dm, ULONG* size) {
  if (dm.size() < sizeof(DEVMODEW) + kCorePrivate + 12) Fail(2, "too short for a DEVMODE with a part");
  *size = static_cast<ULONG>(dm.size() - sizeof(DEVMODEW) - kCorePrivate);
  return dm.data() + sizeof(DEVMODEW) + kCorePrivate;
}

// Runs one conversion. Each branch reads its input before making the Provider, so an unusable file
// is reported without loading the module, and writes only after the provider has succeeded. `pos`
// is the full positional list: "xps", "ticket", PRINTER, the request, then its file.
int Ticket(drvui::Printer& printer, const std::string& what, const std::vector<std::string>& pos, const std::string& in,
           const std::string& ticketFile, const std::string& out) {
  // Declared ahead of every Provider below, so it is destroyed after them and the published
  // pointer stays good to the end.
  PrintCore core;
  if (what == "caps") {
    // For this request --ticket names a capabilities document, not a ticket. The provider adds to
    // the document in place, and the same object is then written out.
    ComPtr<IXMLDOMDocument2> caps = ticketFile.empty() ? LoadDocument(kEmptyCaps, "capabilities") : drvui::ReadXmlFile(ticketFile);
    Provider provider(printer, &core);
    // The null first argument means that no ticket goes with the request, so the capabilities are
    // completed without one.
    const HRESULT hr = provider->CompletePrintCapabilities(nullptr, caps.Get());
    if (FAILED(hr)) Fail(1, "CompletePrintCapabilities failed (" + Hex(hr) + ")");
    WriteDocument(out, caps.Get());
  } else if (what == "todevmode") {
    if (pos.size() != 5 || in.empty()) Fail(2, "usage: drvui xps ticket PRINTER todevmode T.xml --in DEVMODE -o DEVMODE");
    ComPtr<IXMLDOMDocument2> ticket = drvui::ReadXmlFile(pos[4]);
    std::vector<BYTE> dm = drvui::ReadFileBounded(in, kMaxFile, "a DEVMODE");
    ULONG partSize = 0;
    // `part` lies inside `dm`, so the call below can change the public part and the plug-in's part
    // of one block, and writing `dm` as a whole keeps the core's bytes between them.
    BYTE* part = PartOf(dm, &partSize);
    Provider provider(printer, &core);
    const HRESULT hr = provider->ConvertPrintTicketToDevMode(ticket.Get(), static_cast<ULONG>(dm.size()),
                                                             reinterpret_cast<DEVMODEW*>(dm.data()), partSize, part);
    if (FAILED(hr)) Fail(1, "ConvertPrintTicketToDevMode failed (" + Hex(hr) + ")");
    // The output has exactly the size of the input file, as the conversion works within the block
    // it was given.
    WriteAtomically(out, dm.data(), dm.size());
  } else if (what == "fromdevmode") {
    if (pos.size() != 5) Fail(2, "usage: drvui xps ticket PRINTER fromdevmode DEVMODE [--ticket CORE.xml] -o T.xml");
    // Here the DEVMODE is the positional file and --in is not used, the other way round from
    // todevmode, where the ticket is positional.
    std::vector<BYTE> dm = drvui::ReadFileBounded(pos[4], kMaxFile, "a DEVMODE");
    ULONG partSize = 0;
    BYTE* part = PartOf(dm, &partSize);
    // With --ticket the provider adds its settings to a ticket that already has content, as it
    // would get one from the core; without it, to the empty root.
    ComPtr<IXMLDOMDocument2> ticket = ticketFile.empty() ? LoadDocument(kEmptyTicket, "ticket") : drvui::ReadXmlFile(ticketFile);
    Provider provider(printer, &core);
    const HRESULT hr = provider->ConvertDevModeToPrintTicket(static_cast<ULONG>(dm.size()),
                                                             reinterpret_cast<DEVMODEW*>(dm.data()), partSize, part,
                                                             ticket.Get());
    if (FAILED(hr)) Fail(1, "ConvertDevModeToPrintTicket failed (" + Hex(hr) + ")");
    WriteDocument(out, ticket.Get());
  } else {
    Fail(2, "xps ticket: unknown request " + what + " (caps, todevmode, fromdevmode)");
  }
  std::printf("%s written\n", out.c_str());
  return 0;
}

// Events 7 and 12 of an XPS document, as the print core forwards them.
int DocEvent(drvui::Printer& printer, const std::string& ticketFile, long job, const std::string& out) {
  std::vector<BYTE> ticket = drvui::ReadFileBounded(ticketFile, kMaxFile, "a PrintTicket");
  Module module(printer.ConfigFile());
  IClassFactory* factory = module.Factory(kUiClass);
  IPrintOemUI2* ui = nullptr;
  const HRESULT made = factory->CreateInstance(nullptr, IPrintOemUI2::iid, reinterpret_cast<void**>(&ui));
  factory->Release();
  if (FAILED(made) || !ui) Fail(1, "the module makes no IPrintOemUI2 object");
  PrintCore core;
  // Releases the object on each way out, including a Fail further down. Being declared after
  // `module` and `core`, it is destroyed before them, so the object is gone before its helper and
  // its code. It has no null test, which is why it follows the check of `ui`.
  struct Release {
    IPrintOemUI2* ui;
    ~Release() { ui->Release(); }
  } release{ui};
  if (FAILED(ui->PublishDriverInterface(&core))) Fail(1, "the plug-in refuses the print core");
  // Writable arrays rather than literals, because the property structure takes names as non-const
  // pointers.
  WCHAR idName[] = u"JobIdentifier", ticketName[] = u"PrintTicket";
  // The plug-in gets exactly two properties, the job number first and then the ticket. The zero
  // initialisation leaves the fields not set below at null.
  PrintNamedProperty props[2] = {};
  props[0].propertyName = idName;
  props[0].propertyValue.ePropertyType = kPropertyTypeInt32;
  props[0].propertyValue.value.propertyInt32 = static_cast<LONG>(job);
  props[1].propertyName = ticketName;
  props[1].propertyValue.ePropertyType = kPropertyTypeBuffer;
  props[1].propertyValue.value.propertyBlob.cbBuf = static_cast<DWORD>(ticket.size());
  // The blob points at `ticket` itself without copying, so the vector must stay unchanged until
  // the first event returns.
  props[1].propertyValue.value.propertyBlob.pBuf = ticket.data();
  PrintPropertiesCollection in{2, props};
  PrintPropertiesCollection* result = nullptr;
  INT answer = 0;
  // A handle with every bit set, given alike to both events. It is not a device context that may
  // be drawn on.
  HDC xps = reinterpret_cast<HDC>(~static_cast<uintptr_t>(0));
  HRESULT hr = ui->DocumentEvent(printer.handle(), xps, DOCUMENTEVENT_XPS_ADDFIXEDDOCUMENTSEQUENCEPRINTTICKETPRE,
                                 sizeof in, &in, sizeof result, &result, &answer);
  if (FAILED(hr)) Fail(1, "the document event fails (" + Hex(hr) + ")");
  // A successful event may still bring no collection, so that is checked on its own. Exactly one
  // property is accepted, as only the first is read below.
  if (!result || result->numberOfProperties != 1) Fail(1, "the plug-in hands back no ticket");
  const auto& blob = result->propertiesCollection[0].propertyValue.value.propertyBlob;
  // The bytes belong to the plug-in's collection, so they are copied before the next event hands
  // that collection back. Reading the blob afterwards could touch memory already freed.
  const std::vector<BYTE> bytes(static_cast<const BYTE*>(blob.pBuf), static_cast<const BYTE*>(blob.pBuf) + blob.cbBuf);
  // Its result is not tested: the ticket is already in `bytes`, and the file is written whatever
  // this event returns.
  ui->DocumentEvent(printer.handle(), xps, DOCUMENTEVENT_XPS_ADDFIXEDDOCUMENTSEQUENCEPRINTTICKETPOST, sizeof result,
                    result, 0, nullptr, &answer);
  WriteAtomically(out, bytes.data(), bytes.size());
  std::printf("%s written\n", out.c_str());
  return 0;
}

}  // namespace

int DrvuiXpsTicket(int argc, char** argv) {
  try {
    std::vector<std::string> pos;
    std::string in, out, ticket, job;
    // Starts at 1, unlike DrvuiXps, so that "xps" itself becomes pos[0] and the printer is pos[2]
    // for both requests.
    for (int i = 1; i < argc; ++i) {
      const std::string s = argv[i];
      if ((s == "--in" || s == "-o" || s == "--ticket" || s == "--job") && i + 1 < argc)
        (s == "--in" ? in : s == "-o" ? out : s == "--ticket" ? ticket : job) = argv[++i];
      else if (s.rfind("--", 0) == 0)
        Fail(2, "xps: unknown option " + s);
      else
        pos.push_back(s);
    }
    // pos: "xps", "ticket" or "docevent", PRINTER, ...
    if (pos.size() >= 3 && pos[1] == "docevent") {
      // All three options are required here, whereas `in` is accepted by the parser but not used
      // by this request.
      if (pos.size() != 3 || ticket.empty() || out.empty() || job.empty())
        Fail(2, "usage: drvui xps docevent PRINTER --ticket T.xml --job N|new -o OUT.xml");
      drvui::Printer printer(pos[2]);
      long id = 0;
      if (job == "new") {
        // A spooling RAW job of this run, as the XPS print path has one.
        DOC_INFO_1W doc{const_cast<LPWSTR>(u"drvui docevent"), nullptr, const_cast<LPWSTR>(u"RAW")};
        // The job's number goes to the plug-in as JobIdentifier. The spooler gives 0 when it
        // cannot start a job, which the next line catches.
        id = static_cast<long>(StartDocPrinterW(printer.handle(), 1, reinterpret_cast<LPBYTE>(&doc)));
        if (id <= 0) Fail(1, "the spooler starts no job");
      } else {
        char* end = nullptr;
        id = std::strtol(job.c_str(), &end, 10);
        // The whole text must be a number that is not negative: "12" passes, "12x" stops at the x
        // and is refused, and so is "-1". Zero is let through.
        if (!end || *end || id < 0) Fail(2, "xps docevent: --job takes a job number or \"new\"");
      }
      // With "new", the job is still open while both events run and is ended only after DocEvent
      // returns.
      const int rc = DocEvent(printer, ticket, id, out);
      if (job == "new") EndDocPrinter(printer.handle());
      return rc;
    }
    // Every ticket request needs a printer, a request name and an output file. How many further
    // files it takes is checked in Ticket, per request.
    if (pos.size() < 4 || out.empty())
      Fail(2, "usage: drvui xps ticket PRINTER caps [--ticket CAPS.xml] -o CAPS.xml\n"
              "       drvui xps ticket PRINTER todevmode T.xml --in DEVMODE -o DEVMODE\n"
              "       drvui xps ticket PRINTER fromdevmode DEVMODE [--ticket CORE.xml] -o T.xml");
    drvui::Printer printer(pos[2]);
    return Ticket(printer, pos[3], pos, in, ticket, out);
  } catch (const drvui::Failure& f) {
    // Wrong arguments and unusable files give status 2, refusals by the module, the provider or
    // the spooler give 1, as for the other xps requests.
    return f.status;
  }
}

// `drvui xps`: plays the XPS driver towards its user-interface plug-in
// (ZEXW_UI or ZEXV_UI, the printer driver's ConfigFile): the class factory
// by ordinal, the plug-in object with a core-helper stand-in published,
// then the requested slot (DevMode, PrinterEvent). Output files are written only on success.

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/base/last_error.h"
#include "platform/com/com.h"
#include "platform/com/com_object.h"
#include "platform/module/module.h"
#include "platform/module/resource.h"
#include "platform/oemplugin/oem_ui.h"
#include "platform/spooler/devmode.h"
#include "platform/spooler/spooler.h"
#include "platform/strings/wide.h"
#include "tools/drvui/drvui_host.h"

namespace {

// The plug-in classes the XPS driver asks for.
constexpr GUID kUiClass = {0xABCE80D7, 0x9F46, 0x11D1, {0x88, 0x2A, 0x00, 0xC0, 0x4F, 0xB9, 0x61, 0xEC}};
// The core driver stand-in's own private bytes, between the public part
// and the plug-in's.
constexpr WORD kCorePrivate = 16;
constexpr char kCoreTag[kCorePrivate] = "ZE XPS CORE";

using drvui::Fail;

// The core driver's helper, as far as plug-ins call it.
class CoreHelper final : public IPrintCoreHelper {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    return ze::QueryOwnInterface<IPrintCoreHelper>(this, riid, ppv);
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
};

// The plug-in object of the printer's module, the helper published.
class Plugin {
 public:
  explicit Plugin(const std::u16string& module) : module_(LoadLibraryW(module.c_str())) {
    const std::string name = ze::Utf16ToUtf8(module);
    if (!module_) Fail(1, "cannot load the module " + name);
    using GetClassObject = HRESULT(STDMETHODCALLTYPE*)(REFCLSID, REFIID, void**);
    auto get = reinterpret_cast<GetClassObject>(GetProcAddress(module_, MAKEINTRESOURCEA(7)));
    if (!get) Fail(1, name + " has no class factory (ordinal 7)");
    IClassFactory* factory = nullptr;
    if (FAILED(get(kUiClass, IClassFactory::iid, reinterpret_cast<void**>(&factory))) || !factory)
      Fail(1, name + " does not serve the plug-in class");
    const HRESULT hr = factory->CreateInstance(nullptr, IPrintOemUI2::iid, reinterpret_cast<void**>(&ui_));
    factory->Release();
    if (FAILED(hr) || !ui_) Fail(1, name + " makes no IPrintOemUI2 object");
    if (FAILED(ui_->PublishDriverInterface(&helper_))) Fail(1, name + " refuses the core driver's helper");
    DWORD signature = 0, needed = 0;
    if (FAILED(ui_->GetInfo(OEMGI_GETSIGNATURE, &signature, sizeof signature, &needed)))
      Fail(1, name + " gives no signature");
  }
  ~Plugin() {
    if (ui_) ui_->Release();
    if (module_) FreeLibrary(module_);
  }
  Plugin(const Plugin&) = delete;
  Plugin& operator=(const Plugin&) = delete;
  IPrintOemUI2* operator->() const { return ui_; }

 private:
  HMODULE module_;
  CoreHelper helper_;
  IPrintOemUI2* ui_ = nullptr;
};

std::vector<BYTE> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) Fail(2, "cannot read " + path);
  std::vector<BYTE> bytes((std::istreambuf_iterator<char>(in)), {});
  if (bytes.size() > (1u << 17)) Fail(2, path + ": too large for a DEVMODE");
  return bytes;
}

void WriteFile(const std::string& path, const std::vector<BYTE>& bytes) {
  const std::string tmp = path + ".part";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) {
      std::filesystem::remove(tmp);
      Fail(2, "cannot write " + path);
    }
  }
  std::error_code ec;
  std::filesystem::rename(tmp, path, ec);
  if (ec) {
    std::filesystem::remove(tmp);
    Fail(2, "cannot write " + path);
  }
}

int Devmode(drvui::Printer& printer, const std::string& request, const std::string& in, const std::string& out) {
  Plugin ui(printer.ConfigFile());
  OEMDMPARAM size{};
  size.cbSize = sizeof size;
  if (FAILED(ui->DevMode(OEMDM_SIZE, &size)) || size.cbBufSize == 0) Fail(1, "the plug-in gives no part size");
  const DWORD part = size.cbBufSize;
  std::vector<BYTE> dm(sizeof(DEVMODEW) + kCorePrivate + part, 0);
  auto* pub = reinterpret_cast<DEVMODEW*>(dm.data());
  pub->dmDeviceName.set(printer.name());
  pub->dmSpecVersion.set(DM_SPECVERSION);
  pub->dmSize.set(sizeof(DEVMODEW));
  pub->dmDriverExtra.set(static_cast<WORD>(kCorePrivate + part));
  std::memcpy(dm.data() + sizeof(DEVMODEW), kCoreTag, kCorePrivate);
  BYTE* mine = dm.data() + sizeof(DEVMODEW) + kCorePrivate;

  OEMDMPARAM p{};
  p.cbSize = sizeof p;
  p.hPrinter = printer.handle();
  p.pPublicDMOut = pub;
  p.pOEMDMOut = mine;
  p.cbBufSize = part;
  if (FAILED(ui->DevMode(OEMDM_DEFAULT, &p))) Fail(1, "the plug-in builds no default part");
  std::vector<BYTE> input;
  if (request == "convert" || request == "merge") {
    if (in.empty()) Fail(2, "xps devmode " + request + " needs --in FILE");
    input = ReadFile(in);
    // The input's own layout: its public part, the core's bytes, the part.
    if (input.size() < sizeof(DEVMODEW) + kCorePrivate + 12) Fail(2, in + ": too short for a DEVMODE with a part");
    std::vector<BYTE> partIn(input.begin() + sizeof(DEVMODEW) + kCorePrivate, input.end());
    partIn.resize(std::max<size_t>(partIn.size(), part), 0);
    // A merge starts from the stored public part; the sizes stay this layout's.
    if (request == "merge") {
      std::memcpy(pub, input.data(), sizeof(DEVMODEW));
      pub->dmSize.set(sizeof(DEVMODEW));
      pub->dmDriverExtra.set(static_cast<WORD>(kCorePrivate + part));
    }
    p.pPublicDMIn = reinterpret_cast<DEVMODEW*>(input.data());
    p.pOEMDMIn = partIn.data();
    if (FAILED(ui->DevMode(request == "merge" ? OEMDM_MERGE : OEMDM_CONVERT, &p)))
      Fail(1, "the plug-in refuses the " + request);
  } else if (request != "default") {
    Fail(2, "xps devmode: unknown request " + request + " (default, convert, merge)");
  }
  WriteFile(out, dm);
  std::printf("%s written\n", out.c_str());
  return 0;
}

}  // namespace

int DrvuiXpsTicket(int argc, char** argv);

int DrvuiXps(int argc, char** argv) {
  if (argc > 2 && (std::strcmp(argv[2], "ticket") == 0 || std::strcmp(argv[2], "docevent") == 0)) return DrvuiXpsTicket(argc, argv);
  try {
    std::vector<std::string> pos;
    std::string in, out;
    for (int i = 2; i < argc; ++i) {
      const std::string s = argv[i];
      if ((s == "--in" || s == "-o") && i + 1 < argc)
        (s == "--in" ? in : out) = argv[++i];
      else if (s.rfind("--", 0) == 0)
        Fail(2, "xps: unknown option " + s);
      else
        pos.push_back(s);
    }
    if (pos.size() < 2)
      Fail(2, "usage: drvui xps devmode PRINTER default|convert|merge [--in FILE] -o FILE\n"
              "       drvui xps event PRINTER initialize|attributes");
    const std::string what = pos[0];
    if (what == "devmode") {
      if (pos.size() != 3 || out.empty())
        Fail(2, "usage: drvui xps devmode PRINTER default|convert|merge [--in FILE] -o FILE");
      drvui::Printer printer(pos[1]);
      return Devmode(printer, pos[2], in, out);
    }
    if (what == "event") {
      if (pos.size() != 3 || (pos[2] != "initialize" && pos[2] != "attributes"))
        Fail(2, "usage: drvui xps event PRINTER initialize|attributes");
      drvui::Printer printer(pos[1]);
      Plugin ui(printer.ConfigFile());
      const INT event = pos[2] == "initialize" ? PRINTER_EVENT_INITIALIZE : PRINTER_EVENT_ATTRIBUTES_CHANGED;
      if (FAILED(ui->PrinterEvent(printer.name(), event, 0, 0))) Fail(1, "the plug-in fails the printer event");
      std::printf("%s: %s done\n", pos[1].c_str(), pos[2].c_str());
      return 0;
    }
    Fail(2, "xps: unknown request " + what + " (devmode, event)");
  } catch (const drvui::Failure& f) {
    return f.status;
  }
}

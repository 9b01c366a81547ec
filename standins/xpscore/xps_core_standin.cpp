// The XPS core driver's user-interface module as far as an application DC
// meets it (ZEXWCORE, a printer's ConfigFile): its DrvDocumentEvent loads
// the driver's plug-in through DllGetClassObject, publishes the core's
// helper, and hands each document event to the plug-in's DocumentEvent
// slot. The plug-in is the one the driver's ZEXWCORE.INI names
// ([OEMFiles] OEMConfigFile1, a file of the driver folder).
//
// The core owns the DEVMODE: public part, its own 16 bytes, the plug-in's
// part. A DC created without one gets the printer's default, which the core
// builds from the plug-in's default part and keeps as the printer's
// default the first time a printer has none.

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/com/com.h"
#include "platform/files/paths.h"
#include "platform/files/profile.h"
#include "platform/module/module.h"
#include "platform/module/resource.h"
#include "platform/oemplugin/oem_pt_provider.h"
#include "platform/oemplugin/oem_ui.h"
#include "platform/spooler/devmode.h"
#include "platform/spooler/printer_interface.h"
#include "platform/spooler/spooler.h"
#include "platform/strings/wide.h"
#include "standins/xpscore/xps_core_helper.h"

namespace {

constexpr GUID kUiClass = {0xABCE80D7, 0x9F46, 0x11D1, {0x88, 0x2A, 0x00, 0xC0, 0x4F, 0xB9, 0x61, 0xEC}};

// The plug-in's file name from the driver's ZEXWCORE.INI: a bare file
// name of the driver folder, never a path.
std::u16string PluginFile(HANDLE printer) {
  const std::string folder = ze::spooler::DriverFolder(printer);
  if (folder.empty()) return {};
  const std::string ini = ze::files::FindNoCase(folder, "ZEXWCORE.INI");
  if (ini.empty()) return {};
  WCHAR name[MAX_PATH] = {};
  GetPrivateProfileStringW(u"OEMFiles", u"OEMConfigFile1", u"", name, MAX_PATH, ze::files::ToWindowsPath(ini).c_str());
  const std::u16string file = name;
  if (file.empty() || !ze::files::IsSafeFileName(file)) return {};
  return file;
}

// One object per plug-in file and process: the plug-in's DC tables live
// in it between events, so it stays loaded for the process's life.
struct Plugin {
  HMODULE module = nullptr;
  IPrintOemUI2* ui = nullptr;
  XpsCoreHelper helper;
  std::u16string file;
};

std::mutex g_lock;
std::vector<Plugin*>* g_plugins = nullptr;  // made with the first plug-in, never freed: see above

// The list, made when the first plug-in loads. From then on this module
// stays loaded: the list lives in its data, so unloading it with the last
// DC would lose the plug-ins.
std::vector<Plugin*>& PluginList() {
  if (!g_plugins) {
    g_plugins = new std::vector<Plugin*>();
    ze::module::KeepModuleLoaded(&g_plugins);
  }
  return *g_plugins;
}

IPrintOemUI2* LoadPlugin(HANDLE printer) {
  std::lock_guard<std::mutex> hold(g_lock);
  const std::u16string file = PluginFile(printer);
  if (file.empty()) return nullptr;
  if (g_plugins)
    for (const Plugin* p : *g_plugins)
    if (ze::EqualsNoCase(std::u16string_view(p->file), std::u16string_view(file))) return p->ui;
  const std::u16string path = ze::files::ToWindowsPath(ze::spooler::DriverFolder(printer) + "/" + ze::Utf16ToUtf8(file));
  HMODULE module = LoadLibraryW(path.c_str());
  if (!module) return nullptr;
  using GetClassObject = HRESULT(STDMETHODCALLTYPE*)(REFCLSID, REFIID, void**);
  auto get = reinterpret_cast<GetClassObject>(GetProcAddress(module, "DllGetClassObject"));
  IClassFactory* factory = nullptr;
  IPrintOemUI2* ui = nullptr;
  if (get && SUCCEEDED(get(kUiClass, IClassFactory::iid, reinterpret_cast<void**>(&factory))) && factory) {
    if (FAILED(factory->CreateInstance(nullptr, IPrintOemUI2::iid, reinterpret_cast<void**>(&ui)))) ui = nullptr;
    factory->Release();
  }
  auto* plugin = new Plugin;
  if (ui && SUCCEEDED(ui->PublishDriverInterface(&plugin->helper))) {
    plugin->module = module;
    plugin->ui = ui;
    plugin->file = file;
    PluginList().push_back(plugin);
    return ui;
  }
  delete plugin;
  if (ui) ui->Release();
  FreeLibrary(module);
  return nullptr;
}

// The printer's default DEVMODE in the core's layout; empty when the
// plug-in gives no part.
std::vector<BYTE> BuildDefault(IPrintOemUI2* ui, HANDLE printer) {
  DWORD needed = 0;
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  std::vector<BYTE> info(needed ? needed : 1);
  if (!needed || !GetPrinterW(printer, 2, info.data(), needed, &needed)) return {};
  return XpsCoreDefaultDevmode(ui, printer, reinterpret_cast<const PRINTER_INFO_2W*>(info.data())->pPrinterName);
}

// The printer's default, kept for the DC that asked until its CREATEDCPOST
// (the DC copies it; GDI hands the same pointer back in the POST event).
thread_local std::vector<BYTE> t_default;

DEVMODEW* PrinterDefault(IPrintOemUI2* ui, HANDLE printer) {
  DWORD needed = 0;
  GetPrinterW(printer, 8, nullptr, 0, &needed);
  std::vector<BYTE> info(needed ? needed : 1);
  const DEVMODEW* stored = nullptr;
  if (needed && GetPrinterW(printer, 8, info.data(), needed, &needed))
    stored = reinterpret_cast<const PRINTER_INFO_8W*>(info.data())->pDevMode;
  if (stored && ze::spooler::DevmodeSize(stored)) {
    const auto* at = reinterpret_cast<const BYTE*>(stored);
    t_default.assign(at, at + ze::spooler::DevmodeSize(stored));
  } else {
    t_default = BuildDefault(ui, printer);
    if (t_default.empty()) return nullptr;
    PRINTER_INFO_8W keep{reinterpret_cast<DEVMODEW*>(t_default.data())};
    SetPrinterW(printer, 8, reinterpret_cast<LPBYTE>(&keep), 0);
  }
  return reinterpret_cast<DEVMODEW*>(t_default.data());
}

}  // namespace

extern "C" ZE_EXPORT int WINAPI DrvDocumentEvent(HANDLE printer, void* dc, int event, ULONG inSize, void* in,
                                                 ULONG outSize, void* out) {
  IPrintOemUI2* ui = LoadPlugin(printer);
  if (!ui) return event == DOCUMENTEVENT_CREATEDCPRE ? DOCUMENTEVENT_FAILURE : DOCUMENTEVENT_UNSUPPORTED;
  // A DC without a DEVMODE of its own prints with the printer's default:
  // the plug-in meets the DC as it will be created.
  DOCEVENT_CREATEDCPRE pre{};
  if (event == DOCUMENTEVENT_CREATEDCPRE && in && inSize >= sizeof pre) {
    std::memcpy(&pre, in, sizeof pre);
    if (!pre.pdm) {
      pre.pdm = PrinterDefault(ui, printer);
      in = &pre;
    }
  }
  INT result = 0;
  const HRESULT hr = ui->DocumentEvent(printer, static_cast<HDC>(dc), event, inSize, in, outSize, out, &result);
  if (FAILED(hr)) return DOCUMENTEVENT_FAILURE;
  // The plug-in keeps only its own DEVMODEs; the default is the core's.
  if (in == &pre && pre.pdm && out && outSize >= sizeof(DEVMODEW*) && !*static_cast<DEVMODEW**>(out))
    *static_cast<DEVMODEW**>(out) = pre.pdm;
  return DOCUMENTEVENT_SUCCESS;
}

// For hosts: the file name of the plug-in the printer's driver loads
// (characters written, 0 without one).
extern "C" ZE_EXPORT DWORD WINAPI XpsCorePluginFile(HANDLE printer, LPWSTR out, DWORD chars) {
  const std::u16string file = PluginFile(printer);
  if (file.empty() || !out || chars <= file.size()) return 0;
  std::memcpy(out, file.c_str(), (file.size() + 1) * sizeof(WCHAR));
  return static_cast<DWORD>(file.size());
}

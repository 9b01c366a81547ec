// pshost: plays the operating system's PostScript driver for the rendering
// plug-in and keeps the job it makes; and plays the application that prints,
// for the user-interface side's document events.
//
//   pshost docevent --printer DIR --job N [--hold MS]
//
// runs the document events of a document start for job N (the filter
// query, then the start), as the application does: the application's name
// is left for the rendering side, which finds it while this process lives
// (it waits MS milliseconds, 0 by default, or until SIGTERM, before it
// ends), or, for a server's printer, the relay the driver names is started
// to write it into the rendering side's pipe. The events go to the
// user-interface plug-in Zew_r04I, loaded by name and made by its factory;
// the name this host prints is what the job-information module gives.
//
//   pshost event --printer DIR [--section NAME]
//
// runs the spooler's printer event of a new printer through Zew_r04I (the
// install defaults, FeatureKeyword from zepopt.dat in the machine root's
// Windows folder), then the installer's exports NotifyDrvInstToPrinter
// (with the install file's section NAME) and ConfigDeviceOptionExp, and
// prints what each answered.
//
//   pshost ui --printer DIR --items FILE [--script FILE] [--no-permission]
//             [--devmode-out FILE] [--png DIR] [--dump] [--check] [--window]
//   pshost ui --printer DIR --items FILE --device [--press]
//
// plays the driver's user-interface side: the document items of FILE (one
// line "KEYWORD OPTIONS SELECTION" per feature, or "@PUBID OPTIONS
// SELECTION" for a public item; the copies (@3) and scale (@2) items are
// numbers from 1 to OPTIONS, and a file without them gets one copy at 100
// per cent of 1-9999 and 1-1000, as the driver's tree always holds them;
// "setting KEYWORD VALUE" lines answer the driver-setting queries) go through Zew_r04I's CommonUIProp, its document
// sheet opens in the headless sheet host and the script's user actions
// (drvui's sheet script) play on it. The selections the plug-in pushes back
// are printed in their order, then the private DEVMODE part's fields (with
// --png and --dump the sheet's pages and the dialogs the script opens are
// written and listed as by drvui sheet; --window shows the sheet on the X
// display for a person to use instead of a script); the
// public DEVMODE followed by the part goes to the --devmode-out file, which
// `pshost render --devmode` reads. An item line may end with the options'
// names, separated by commas. With --device the items are the printer
// sheet's: Zew_r04I's printer-mode CommonUIProp adds its own item, which
// is printed; then the page becomes active, with --press the item is
// pressed, and the sheet is applied, the selections pushed back after each
// step printed in their order.
//
//   pshost render --printer DIR [--devmode FILE] [--features FILE]
//                 [--document NAME] [--job N] DOC.ps -o JOB
//
// The printer is the folder DIR (printer.ini, data.ini, driver/). The
// rendering plug-in the driver's INI names (OEMDriverFile1, Zew_d04E) is
// loaded by name and its object made by its factory (without one the job is
// the document as it stands);
// the driver's callback interface answers the feature selections of FILE
// (lines "Keyword=Value"; "dialect" takes SPEED, PORTABILITY, EPS, ARCHIVE
// or a number) and writes through the plug-in's WritePrinter, as all of the
// driver's output does. The DEVMODE of FILE (the public part, then the
// plug-in's part as dmDriverExtra) passes the plug-in's merge. The document
// is sent line by line, with the injection points where the driver has
// them: the stream's start, after %%BeginProlog and %%BeginSetup, before
// %%EndSetup and %%EndPageSetup, and the stream's end; the document start,
// page starts and ends and the document end go through the hooked graphics
// functions to a recording table that is printed; the comments of an
// embedded document (%%BeginDocument to %%EndDocument) are not the
// document's and get no injection. The job goes to JOB.part, renamed to JOB
// only when every step succeeded and the job was not cancelled; otherwise
// the exit status is 1. A DOC that is not PostScript, or a JOB that is DOC,
// a folder or in no folder, is refused before anything is rendered. The
// spooler of this process numbers its jobs from 1; --job N makes the job
// number N (the number an application handed its name over for).
//
//   pshost --help
//
// says all of this, and names the sample (samples/printer-ps).

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/com/com.h"
#include "platform/files/paths.h"
#include "platform/files/profile.h"
#include "platform/module/module.h"
#include "platform/oemplugin/oem_cui.h"
#include "platform/oemplugin/oem_ps.h"
#include "platform/spooler/doc_info.h"
#include "platform/spooler/forms.h"
#include "platform/spooler/jobs.h"
#include "platform/spooler/spooler.h"
#include "platform/strings/wide.h"
#include "platform/sync/sync.h"
#include "platform/memory/memory.h"
#include "platform/oemplugin/oem_devmode.h"
#include "platform/ui/property_sheet.h"
#include "psplugin/common/ps_oem_devmode.h"
#include "psplugin/ui/doc_event.h"
#include "tools/drvui/drvui_host.h"
#include "tools/drvui/drvui_script.h"
#include "tools/drvui/drvui_view.h"
#include "tools/drvui/drvui_window.h"

namespace {

constexpr DWORD kPluginPartSize = 4032;

int Fail(const std::string& why) {
  std::fprintf(stderr, "pshost: %s\n", why.c_str());
  return 1;
}

bool Refuse(const std::string& why) {
  Fail(why);
  return false;
}

// The driver's default DEVMODE of a printer: A4 portrait, one copy at
// 100 %, colour, one-sided, 600 dpi, one page a sheet.
DEVMODEW DriverDefaultDevmode(const std::u16string& printer_name) {
  DEVMODEW dm{};
  dm.dmDeviceName.set(printer_name.substr(0, CCHDEVICENAME - 1).c_str());
  dm.dmSpecVersion.set(DM_SPECVERSION);
  dm.dmSize.set(sizeof(DEVMODEW));
  dm.dmFields.set(DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_SCALE | DM_COPIES |
                  DM_PRINTQUALITY | DM_COLOR | DM_DUPLEX | DM_YRESOLUTION | DM_COLLATE | DM_FORMNAME | DM_NUP);
  dm.dmOrientation.set(1);
  dm.dmPaperSize.set(9);
  dm.dmPaperWidth.set(2100);
  dm.dmPaperLength.set(2970);
  dm.dmScale.set(100);
  dm.dmCopies.set(1);
  dm.dmPrintQuality.set(600);
  dm.dmYResolution.set(600);
  dm.dmColor.set(2);
  dm.dmDuplex.set(1);
  dm.dmFormName.set(u"A4");
  dm.dmDisplayFlags.set(1);  // dmNup: the driver's own n-up is off
  return dm;
}

// A job number of the command line: 1 to 4294967295.
bool ParseJobNumber(const std::string& text, DWORD& out) {
  if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  const unsigned long long v = std::strtoull(text.c_str(), nullptr, 10);
  if (v == 0 || v > 0xFFFFFFFFull) return false;
  out = static_cast<DWORD>(v);
  return true;
}

void Usage(FILE* f) {
  std::fprintf(f,
               "usage: pshost render --printer DIR [--devmode FILE] [--features FILE] [--document NAME] [--job N] "
               "DOC.ps -o JOB\n"
               "       pshost docevent --printer DIR --job N [--hold MS]\n"
               "       pshost event --printer DIR [--section NAME]\n"
               "       pshost ui --printer DIR --items FILE [--script FILE] [--no-permission] [--devmode-out FILE]\n"
               "                 [--png DIR] [--dump] [--check] [--window]\n"
               "       pshost ui --printer DIR --items FILE --device [--press]\n");
}

// What --help says: every verb and option, and the sample to start with.
void Help() {
  Usage(stdout);
  std::fputs(
      "\n"
      "pshost plays the system's PostScript driver around the plug-ins of a printer\n"
      "folder DIR (printer.ini, data.ini, driver/: the plug-in INI names the plug-ins,\n"
      "OEMConfigFile1 the user-interface one, OEMDriverFile1 the rendering one).\n"
      "\n"
      "render   prints the DSC document DOC.ps into the job file JOB: PJL and PostScript\n"
      "         as the rendering plug-in injects them; without a rendering plug-in the\n"
      "         job is the document. JOB must be a new file name in an existing folder,\n"
      "         not DOC.ps itself; on any failure no JOB is left and the status is 1.\n"
      "  --devmode FILE    the public DEVMODE followed by the plug-in's part (what\n"
      "                    `pshost ui --devmode-out` writes); else the driver's defaults\n"
      "  --features FILE   the driver's feature selections, lines Keyword=Option\n"
      "                    (ZEJob_Type=Secure, ZEHDD=True, ...; dialect=EPS for EPS output)\n"
      "  --document NAME   the job's document name (default: the file's name)\n"
      "  --job N           the job's number, 1 to 4294967295 (default: 1); the number\n"
      "                    an application handed its name over for\n"
      "docevent runs the document start of job N in the user-interface plug-in, as the\n"
      "         application that prints does: the application's name is left for the\n"
      "         rendering side while this process lives.\n"
      "  --hold MS         stay MS milliseconds (or until SIGTERM) after the start\n"
      "event    runs the spooler's printer event of a new printer and the installer's\n"
      "         exports, and prints what each answered.\n"
      "  --section NAME    the install file's section for NotifyDrvInstToPrinter\n"
      "ui       opens the document sheet in the headless sheet host and plays a drvui\n"
      "         sheet script on it; prints the selections pushed back to the driver and\n"
      "         the plug-in's part.\n"
      "  --items FILE      the driver's items, lines \"KEYWORD OPTIONS SELECTION [NAMES]\"\n"
      "                    or \"@PUBID OPTIONS SELECTION\" for a public item (copies @3 and\n"
      "                    scale @2: a number from 1 to OPTIONS; 1 copy and 100 % when not\n"
      "                    given), \"setting KEY VALUE\" for a driver setting\n"
      "  --script FILE     the sheet script (drvui's: press, type, select, dialog, accept)\n"
      "  --no-permission   the user may not change the printer's settings\n"
      "  --devmode-out FILE  the DEVMODE as the sheet left it, for `pshost render`\n"
      "  --device [--press]  the printer sheet's items instead, the plug-in's item pressed\n"
      "\n"
      "The sample: bash scripts/sample.sh prints samples/sample.ps through the sample\n"
      "printer samples/printer-ps into out/sample-ps.prn. By hand:\n"
      "  pshost ui --printer samples/printer-ps --items samples/printer-ps/sample-items.txt \\\n"
      "      --script samples/printer-ps/sample-sheet.txt --devmode-out sample.devmode\n"
      "  pshost render --printer samples/printer-ps --devmode sample.devmode samples/sample.ps -o sample.prn\n"
      "(the ui step writes the printer's data into the folder: use a copy of it).\n",
      stdout);
}

IPrintOemPS2* g_plugin = nullptr;
volatile std::sig_atomic_t g_stopHolding = 0;

// The driver's output: every byte passes the plug-in's WritePrinter. The
// count it answers is what reached the printer (an encrypted job's blocks
// are not counted), so only a failure stops the job.
DWORD Emit(PDEVOBJ pdevobj, const void* data, DWORD size, bool* failed = nullptr) {
  if (size == 0) return 0;
  DWORD written = 0;
  if (FAILED(g_plugin->WritePrinter(pdevobj, const_cast<void*>(data), size, &written))) {
    if (failed) *failed = true;
    return 0;
  }
  return written;
}

// The driver's callback interface.
class HostDriver final : public IPrintOemDriverPS {
 public:
  explicit HostDriver(std::map<std::string, std::string> features) : features_(std::move(features)) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (IsEqualIID(riid, IUnknown::iid) || IsEqualIID(riid, IPrintOemDriverPS::iid)) {
      *ppv = static_cast<IPrintOemDriverPS*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override { return --refs_; }  // lives on main's stack

  HRESULT STDMETHODCALLTYPE DrvGetDriverSetting(PVOID, LPCSTR feature, PVOID output, DWORD size, PDWORD needed,
                                                PDWORD options) override {
    if (options) *options = 1;
    if (reinterpret_cast<ULONG_PTR>(feature) < 0x10000) {
      if (reinterpret_cast<ULONG_PTR>(feature) != OEMGDS_PSDM_DIALECT) return E_NOTIMPL;
      if (needed) *needed = sizeof(DWORD);
      if (!output || size < sizeof(DWORD)) return E_FAIL;
      const DWORD dialect = Dialect();
      std::memcpy(output, &dialect, sizeof dialect);
      return S_OK;
    }
    auto found = features_.find(feature);
    if (found == features_.end()) return E_FAIL;
    const std::string& value = found->second;
    if (needed) *needed = static_cast<DWORD>(value.size() + 1);
    if (!output || size < value.size() + 1) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return E_FAIL;
    }
    std::memcpy(output, value.c_str(), value.size() + 1);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DrvWriteSpoolBuf(PDEVOBJ pdevobj, PVOID buffer, DWORD size, DWORD* result) override {
    // The driver takes the bytes into its output; what the plug-in's
    // WritePrinter then does with them is the output's business.
    bool failed = false;
    Emit(pdevobj, buffer, size, &failed);
    if (result) *result = failed ? 0 : size;
    return S_OK;
  }

 private:
  DWORD Dialect() const {
    auto found = features_.find("dialect");
    if (found == features_.end()) return DIALECT_SPEED;
    static const std::map<std::string, DWORD> kNames = {
        {"SPEED", DIALECT_SPEED}, {"PORTABILITY", DIALECT_PORTABILITY}, {"EPS", DIALECT_EPS}, {"ARCHIVE", DIALECT_ARCHIVE}};
    auto named = kNames.find(found->second);
    return named != kNames.end() ? named->second : static_cast<DWORD>(std::strtoul(found->second.c_str(), nullptr, 10));
  }

  std::map<std::string, std::string> features_;
  std::atomic<ULONG> refs_{1};
};

INT WINAPI ProcWriteSpoolBuf(PDEVOBJ pdevobj, PVOID buffer, DWORD size) {
  bool failed = false;
  Emit(pdevobj, buffer, size, &failed);
  return failed ? 0 : static_cast<INT>(size);
}
INT WINAPI ProcMoveTo(PDEVOBJ, INT position, DWORD) { return position; }
BOOL WINAPI ProcGetDriverSetting(PVOID, LPCSTR, PVOID, DWORD, PDWORD, PDWORD) { return FALSE; }

// The driver's own graphics functions: each call is recorded.
std::vector<std::string> g_record;
BOOL WINAPI DriverStartDoc(SURFOBJ*, LPWSTR, DWORD id) {
  g_record.push_back("DrvStartDoc " + std::to_string(id));
  return TRUE;
}
BOOL WINAPI DriverStartPage(SURFOBJ*) {
  g_record.push_back("DrvStartPage");
  return TRUE;
}
BOOL WINAPI DriverSendPage(SURFOBJ*) {
  g_record.push_back("DrvSendPage");
  return TRUE;
}
BOOL WINAPI DriverEndDoc(SURFOBJ*, FLONG) {
  g_record.push_back("DrvEndDoc");
  return TRUE;
}

template <typename F>
PFN Fn(F f) {
  return reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(f));
}
template <typename F>
F As(PFN f) {
  return reinterpret_cast<F>(reinterpret_cast<void (*)()>(f));
}

// The plug-in's hook of a graphics function, or null.
PFN Hook(const DRVENABLEDATA& hooks, ULONG index) {
  for (ULONG i = 0; i < hooks.c && hooks.pdrvfn; ++i)
    if (hooks.pdrvfn[i].iFunc == index) return hooks.pdrvfn[i].pfn;
  return nullptr;
}

bool ReadFeatures(const std::string& file, std::map<std::string, std::string>& out) {
  std::ifstream in(file);
  if (!in) return false;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    out[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return true;
}

bool StartsWith(const std::string& line, const char* prefix) { return line.rfind(prefix, 0) == 0; }

bool OpenPrinterFolder(const std::string& printerDir, std::u16string& name, HANDLE& printer) {
  const std::string folder = std::filesystem::absolute(printerDir).lexically_normal().string();
  name = ze::Utf8ToUtf16(std::filesystem::path(folder).filename().string());
  return ze::spooler::RegisterPrinterFolder(name, folder) &&
         OpenPrinterW(const_cast<LPWSTR>(name.c_str()), &printer, nullptr);
}

// The user-interface plug-in's object, made by its module's factory; null
// (with the reason said) when there is none.
IPrintOemUI2* LoadUiPlugin() {
  HMODULE module = LoadLibraryW(u"Zew_r04I.dll");
  if (!module) {
    Fail("cannot load Zew_r04I");
    return nullptr;
  }
  auto getClass = reinterpret_cast<HRESULT(WINAPI*)(REFCLSID, REFIID, void**)>(GetProcAddress(module, "DllGetClassObject"));
  IClassFactory* factory = nullptr;
  IPrintOemUI2* plugin = nullptr;
  if (!getClass || FAILED(getClass(CLSID_OEMUI, IClassFactory::iid, reinterpret_cast<void**>(&factory)))) {
    Fail("Zew_r04I has no factory");
    return nullptr;
  }
  const HRESULT made = factory->CreateInstance(nullptr, IPrintOemUI2::iid, reinterpret_cast<void**>(&plugin));
  factory->Release();
  if (FAILED(made)) Fail("Zew_r04I makes no plug-in object");
  return SUCCEEDED(made) ? plugin : nullptr;
}

// The spooler's printer event of a new printer, then the installer's two
// exports, as they find the printer folder.
int Event(int argc, char** argv) {
  std::string printerDir, section;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
    if (a == "--printer") printerDir = value();
    else if (a == "--section") section = value();
    else {
      Usage(stderr);
      return 2;
    }
  }
  if (printerDir.empty()) {
    Usage(stderr);
    return 2;
  }
  std::u16string name;
  HANDLE printer = nullptr;
  if (!OpenPrinterFolder(printerDir, name, printer)) return Fail("cannot open the printer " + printerDir);
  IPrintOemUI2* plugin = LoadUiPlugin();
  if (!plugin) return 1;
  const HRESULT initialised = plugin->PrinterEvent(name.data(), PRINTER_EVENT_INITIALIZE, 0, 0);
  std::printf("printer event: %s\n", SUCCEEDED(initialised) ? "done" : "failed");
  HMODULE module = GetModuleHandleW(u"Zew_r04I.dll");
  auto notify = reinterpret_cast<int (*)(HANDLE, LPCWSTR)>(GetProcAddress(module, "NotifyDrvInstToPrinter"));
  auto config = reinterpret_cast<BOOL (*)(HANDLE)>(GetProcAddress(module, "ConfigDeviceOptionExp"));
  if (notify && !section.empty()) {
    const std::u16string wide = ze::Utf8ToUtf16(section);
    std::printf("NotifyDrvInstToPrinter: %d\n", notify(printer, wide.c_str()));
  }
  if (config) std::printf("ConfigDeviceOptionExp: %d\n", config(printer));
  plugin->Release();
  ClosePrinter(printer);
  return SUCCEEDED(initialised) ? 0 : 1;
}

int DocEvent(int argc, char** argv) {
  std::string printerDir;
  DWORD job = 0, hold = 0;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
    if (a == "--printer") printerDir = value();
    else if (a == "--job") {
      const std::string n = value();
      if (!ParseJobNumber(n, job)) {
        std::fprintf(stderr, "pshost: --job takes a job number from 1 to 4294967295, not \"%s\"\n", n.c_str());
        return 2;
      }
    } else if (a == "--hold") hold = static_cast<DWORD>(std::strtoul(value().c_str(), nullptr, 10));
    else {
      Usage(stderr);
      return 2;
    }
  }
  if (printerDir.empty() || job == 0) {
    Usage(stderr);
    return 2;
  }
  std::u16string name;
  HANDLE printer = nullptr;
  if (!OpenPrinterFolder(printerDir, name, printer)) return Fail("cannot open the printer " + printerDir);
  IPrintOemUI2* plugin = LoadUiPlugin();
  if (!plugin) return 1;
  DOCEVENT_FILTER filter{sizeof filter, 1, 0, 0, {0}};
  INT result = 0;
  plugin->DocumentEvent(printer, nullptr, DOCUMENTEVENT_QUERYFILTER, 0, nullptr, sizeof filter, &filter, &result);
  if (filter.cElementsReturned != 1 || filter.aDocEventCall[0] != DOCUMENTEVENT_STARTDOCPOST)
    return Fail("the document events want no document start");
  const std::u16string application = PrintingApplicationName(printer);
  plugin->DocumentEvent(printer, nullptr, DOCUMENTEVENT_STARTDOCPOST, sizeof job, &job, 0, nullptr, &result);
  std::printf("application \"%s\" at the document start\n", ze::Utf16ToUtf8(application).c_str());
  std::fflush(stdout);
  // SIGTERM ends the wait early; the names go as the application's would.
  std::signal(SIGTERM, [](int) { g_stopHolding = 1; });
  for (DWORD waited = 0; waited < hold && !g_stopHolding; waited += 50) Sleep(50);
  // The object goes with the application; the names it left go with the
  // process.
  plugin->Release();
  ClosePrinter(printer);
  return 0;
}

// The driver's side of the user-interface plug-in: its driver-setting
// answers and the selections pushed back to it, in their order.
class HostUiDriver final : public IPrintOemDriverUI {
 public:
  std::map<std::string, std::string> settings;
  std::vector<std::pair<std::string, LONG>> updates;
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (IsEqualIID(riid, IUnknown::iid) || IsEqualIID(riid, IPrintOemDriverUI::iid)) {
      *ppv = this;
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE DrvGetDriverSetting(PVOID, LPCSTR feature, PVOID out, DWORD size, PDWORD needed,
                                                PDWORD options) override {
    auto it = feature ? settings.find(feature) : settings.end();
    if (it == settings.end()) return E_FAIL;
    if (needed) *needed = static_cast<DWORD>(it->second.size() + 1);
    if (options) *options = 1;
    if (!out || size < it->second.size() + 1) return E_FAIL;
    std::memcpy(out, it->second.c_str(), it->second.size() + 1);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DrvUpgradeRegistrySetting(HANDLE, LPCSTR, LPCSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DrvUpdateUISetting(PVOID, PVOID item, DWORD, DWORD) override {
    const auto* o = static_cast<const OPTITEM*>(item);
    const auto* data = reinterpret_cast<const USERDATA*>(o->UserData);
    updates.emplace_back(data && data->pKeyWordName ? data->pKeyWordName : "(public)", o->Sel);
    return S_OK;
  }
};

// The driver's document items of an items file, with their option names.
struct HostItems {
  std::vector<std::string> keywords;
  std::vector<OPTITEM> items;
  std::vector<USERDATA> data;
  std::vector<OPTTYPE> types;
  std::vector<std::vector<OPTPARAM>> options;
  std::vector<std::u16string> names;
};

// The driver shows its copies and scale as numbers in a range.
bool IsUpDown(BYTE pub) { return pub == DMPUB_COPIES_COLLATE || pub == DMPUB_SCALE; }

bool ReadItems(const std::string& path, HostItems& h, HostUiDriver& driver) {
  std::ifstream in(path);
  if (!in) return false;
  struct Row {
    std::string keyword;
    BYTE pub;
    WORD options;
    LONG sel;
    std::vector<std::string> names;
  };
  std::vector<Row> rows;
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string first;
    if (!(words >> first) || first[0] == '#') continue;
    if (first == "setting") {
      std::string key, value;
      words >> key >> value;
      driver.settings[key] = value;
      continue;
    }
    long options = 0, sel = 0;
    if (!(words >> options >> sel) || rows.size() >= 256) return false;
    const BYTE pub = first[0] == '@' ? static_cast<BYTE>(std::atoi(first.c_str() + 1)) : DMPUB_NONE;
    if (IsUpDown(pub) ? options < 1 || options > 9999 || sel < 1 || sel > options
                      : options < 1 || options > 64 || sel < 0 || sel >= options)
      return false;
    std::vector<std::string> names;
    std::string rest;
    std::getline(words >> std::ws, rest);
    std::istringstream list(rest);
    for (std::string name; std::getline(list, name, ',');) names.push_back(name);
    rows.push_back({first[0] == '@' ? "" : first, pub, static_cast<WORD>(options), static_cast<LONG>(sel), names});
  }
  // The driver's tree always holds its copies and scale items; a file that
  // gives none gets the default DEVMODE's one copy at 100 per cent.
  for (const Row& given : std::vector<Row>{{"", DMPUB_COPIES_COLLATE, 9999, 1, {}}, {"", DMPUB_SCALE, 1000, 100, {}}})
    if (std::none_of(rows.begin(), rows.end(), [&](const Row& r) { return r.pub == given.pub; })) rows.push_back(given);
  const size_t n = rows.size();
  h.keywords.resize(n);
  h.items.resize(n);
  h.data.resize(n);
  h.types.resize(n);
  h.options.resize(n);
  size_t total = 0;
  for (const Row& r : rows) total += IsUpDown(r.pub) ? 2 : r.options;
  h.names.reserve(total);
  for (size_t i = 0; i < n; ++i) {
    h.keywords[i] = rows[i].keyword;
    h.data[i] = USERDATA{sizeof(USERDATA), 0, rows[i].keyword.empty() ? nullptr : h.keywords[i].data(), {}};
    h.types[i] = OPTTYPE{};
    h.types[i].cbSize = sizeof(OPTTYPE);
    if (IsUpDown(rows[i].pub)) {
      // A number from 1 to OPTIONS: the unit's text, then the range in the
      // second option's icon id and lParam.
      h.options[i].resize(2);
      h.names.push_back(rows[i].pub == DMPUB_SCALE ? u"%" : u"");
      h.names.push_back(u"");
      for (OPTPARAM& o : h.options[i]) o.cbSize = sizeof(OPTPARAM);
      h.options[i][0].pData = h.names[h.names.size() - 2].data();
      h.options[i][1].pData = h.names.back().data();
      h.options[i][1].IconID = 1;
      h.options[i][1].lParam = rows[i].options;
      h.types[i].Type = TVOT_UDARROW;
      h.types[i].Count = 2;
    } else {
      h.options[i].resize(rows[i].options);
      h.types[i].Count = rows[i].options;
    }
    for (WORD k = 0; !IsUpDown(rows[i].pub) && k < rows[i].options; ++k) {
      h.names.push_back(k < rows[i].names.size() ? ze::Utf8ToUtf16(rows[i].names[k])
                                                 : u"option " + ze::Utf8ToUtf16(std::to_string(k)));
      h.options[i][k].cbSize = sizeof(OPTPARAM);
      h.options[i][k].pData = h.names.back().data();
    }
    h.types[i].pOptParam = h.options[i].data();
    h.items[i] = OPTITEM{};
    h.items[i].cbSize = sizeof(OPTITEM);
    h.items[i].UserData = reinterpret_cast<ULONG_PTR>(&h.data[i]);
    h.items[i].Sel = rows[i].sel;
    h.items[i].pOptType = &h.types[i];
    h.items[i].DMPubID = rows[i].pub;
  }
  return true;
}

// The driver's DEVMODE as the sheet leaves it: its public items' choices
// over the defaults. A form is found by name among the printer's forms.
void ApplyPublicItems(const HostItems& h, HANDLE printer, DEVMODEW& dm) {
  for (size_t i = 0; i < h.items.size(); ++i) {
    const OPTITEM& item = h.items[i];
    const LONG sel = item.Sel;
    switch (item.DMPubID) {
      case DMPUB_ORIENTATION: dm.dmOrientation.set(sel == 0 ? 1 : 2); break;
      case DMPUB_COPIES_COLLATE: dm.dmCopies.set(static_cast<int16_t>(std::clamp<LONG>(sel, 1, 9999))); break;
      case DMPUB_SCALE: dm.dmScale.set(static_cast<int16_t>(std::clamp<LONG>(sel, 1, 1000))); break;
      case DMPUB_COLOR: dm.dmColor.set(sel == 0 ? 1 : 2); break;
      case DMPUB_DUPLEX: dm.dmDuplex.set(static_cast<int16_t>(std::clamp<LONG>(sel, 0, 2) + 1)); break;
      case DMPUB_FORMNAME: {
        if (sel < 0 || static_cast<size_t>(sel) >= h.options[i].size()) break;
        const std::u16string form = reinterpret_cast<LPCWSTR>(h.options[i][static_cast<size_t>(sel)].pData);
        static const std::pair<const char16_t*, int16_t> kPapers[] = {
            {u"Letter", 1}, {u"Legal", 5}, {u"Executive", 7}, {u"A3", 8}, {u"A4", 9}, {u"A5", 11}, {u"B4", 12}, {u"B5", 13}};
        DWORD needed = 0, count = 0;
        EnumFormsW(printer, 1, nullptr, 0, &needed, &count);
        std::vector<BYTE> forms(needed ? needed : 1);
        if (!needed || !EnumFormsW(printer, 1, forms.data(), needed, &needed, &count)) break;
        const auto* f = reinterpret_cast<const FORM_INFO_1W*>(forms.data());
        for (DWORD k = 0; k < count; ++k) {
          if (!f[k].pName || !ze::EqualsNoCase(std::u16string_view(f[k].pName), form)) continue;
          dm.dmFormName.set(form.substr(0, CCHFORMNAME - 1).c_str());
          dm.dmPaperWidth.set(static_cast<int16_t>(f[k].Size.cx / 100));
          dm.dmPaperLength.set(static_cast<int16_t>(f[k].Size.cy / 100));
          dm.dmPaperSize.set(256);  // DMPAPER_USER unless the name is a standard paper's
          for (const auto& [paper, code] : kPapers)
            if (ze::EqualsNoCase(std::u16string_view(paper), form)) dm.dmPaperSize.set(code);
          break;
        }
        break;
      }
      default: break;
    }
  }
}

IPrintOemUI2* g_uiPlugin = nullptr;
std::vector<drvui::Action> g_uiScript;
std::u16string g_sheetPrinter;

// The sheet is the driver's: the plug-in adds its pages and leaves the
// header to the driver, which names the printer.
LONG CALLBACK DocumentSheets(PROPSHEETUI_INFO* info, LPARAM lparam) {
  const LONG result = static_cast<LONG>(g_uiPlugin->DocumentPropertySheets(info, lparam));
  if (info && info->Reason == PROPSHEETUI_REASON_GET_INFO_HEADER)
    if (auto* header = reinterpret_cast<PROPSHEETUI_INFO_HEADER*>(lparam); header && !header->pTitle) {
      header->pTitle = g_sheetPrinter.c_str();
      header->Flags |= PSUIHDRF_PROPTITLE;
    }
  return result;
}

// The plug-in's items through CommonUIProp in `mode`, as the driver asks:
// the count first, then the items; false when the plug-in fails either.
bool AddPluginItems(IPrintOemUI2& plugin, DWORD mode, OEMCUIPPARAM& param, std::vector<OPTITEM>& own) {
  if (FAILED(plugin.CommonUIProp(mode, &param))) return false;
  own.resize(std::max<DWORD>(param.cOEMOptItems, 1));
  param.pOEMOptItems = own.data();
  param.cOEMOptItems = static_cast<DWORD>(own.size());
  return SUCCEEDED(plugin.CommonUIProp(mode, &param));
}

OEMCUIPPARAM ItemsParam(HANDLE printer, std::u16string& name, HANDLE heap, HostItems& items) {
  OEMCUIPPARAM param{};
  param.cbSize = sizeof param;
  param.hPrinter = printer;
  param.pPrinterName = name.data();
  param.hOEMHeap = heap;
  param.pDrvOptItems = items.items.data();
  param.cDrvOptItems = static_cast<DWORD>(items.items.size());
  return param;
}

// The printer sheet's items: the plug-in's own item printed, then the
// page's activation, the item pressed when asked, the apply, each followed
// by the selections the plug-in pushed back.
int DeviceItems(IPrintOemUI2& plugin, HANDLE printer, std::u16string& name, HostItems& items, HostUiDriver& driver,
                bool press) {
  HANDLE heap = HeapCreate(0, 0, 0);
  OEMCUIPPARAM param = ItemsParam(printer, name, heap, items);
  std::vector<OPTITEM> own;
  if (!AddPluginItems(plugin, OEMCUIP_PRNPROP, param, own) || !param.OEMCUIPCallback) {
    HeapDestroy(heap);
    return Fail("CommonUIProp failed: the printer's driver files are not found");
  }
  // The sheet opens: the plug-in learns the system's version here.
  PROPSHEETUI_INFO info{};
  info.cbSize = sizeof info;
  info.Version = PROPSHEETUI_INFO_VERSION;
  info.Reason = PROPSHEETUI_REASON_INIT;
  plugin.DevicePropertySheets(&info, 0);
  std::printf("item: %s (%s)\n", own[0].pName ? ze::Utf16ToUtf8(own[0].pName).c_str() : "",
              own[0].Flags & OPTIF_HIDE ? "hidden" : "shown");
  auto step = [&](const char* what, WORD reason, OPTITEM* item) {
    CPSUICBPARAM cb{};
    cb.cbSize = sizeof cb;
    cb.Reason = reason;
    cb.pCurItem = item;
    const LONG action = param.OEMCUIPCallback(&cb, &param);
    std::printf("%s: %s\n", what, action == CPSUICB_ACTION_OPTIF_CHANGED ? "items changed" : "nothing changed");
    for (const auto& [keyword, sel] : driver.updates) std::printf("update %s %ld\n", keyword.c_str(), static_cast<long>(sel));
    driver.updates.clear();
  };
  step("active", CPSUICB_REASON_SETACTIVE, nullptr);
  if (press) step("pressed", CPSUICB_REASON_SEL_CHANGED, &own[0]);
  step("applied", CPSUICB_REASON_APPLYNOW, nullptr);
  HeapDestroy(heap);
  return 0;
}

int Ui(int argc, char** argv) {
  std::string printerDir, itemsFile, scriptFile, devmodeOut, pngDir;
  bool noPermission = false, device = false, press = false, dump = false, window = false, check = false;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
    if (a == "--printer") printerDir = value();
    else if (a == "--items") itemsFile = value();
    else if (a == "--script") scriptFile = value();
    else if (a == "--devmode-out") devmodeOut = value();
    else if (a == "--no-permission") noPermission = true;
    else if (a == "--device") device = true;
    else if (a == "--press") press = true;
    else if (a == "--png") pngDir = value();
    else if (a == "--dump") dump = true;
    else if (a == "--check") check = true;
    else if (a == "--window") window = true;
    else {
      Usage(stderr);
      return 2;
    }
  }
  if (printerDir.empty() || itemsFile.empty()) {
    Usage(stderr);
    return 2;
  }
  try {
    if (window && !scriptFile.empty()) drvui::Fail(2, "ui: --script or --window, not both");
    if (window) drvui::NeedDisplay();
    if (!scriptFile.empty()) g_uiScript = drvui::ReadSheetScript(scriptFile);
  } catch (const drvui::Failure& f) {
    return f.status;
  }
  HostUiDriver driver;
  HostItems items;
  if (!ReadItems(itemsFile, items, driver)) return Fail("cannot read the items of " + itemsFile);
  std::u16string name;
  HANDLE printer = nullptr;
  if (!OpenPrinterFolder(printerDir, name, printer)) return Fail("cannot open the printer " + printerDir);
  IPrintOemUI2* plugin = LoadUiPlugin();
  if (!plugin) return 1;
  g_uiPlugin = plugin;
  plugin->PublishDriverInterface(&driver);
  if (device) {
    const int status = DeviceItems(*plugin, printer, name, items, driver, press);
    plugin->Release();
    ClosePrinter(printer);
    return status;
  }

  DEVMODEW publicDm = DriverDefaultDevmode(name);
  PsOemDevmode part{};
  OEMDMPARAM dm{};
  dm.cbSize = sizeof dm;
  dm.hPrinter = printer;
  dm.pPublicDMIn = dm.pPublicDMOut = &publicDm;
  dm.pOEMDMOut = &part;
  dm.cbBufSize = sizeof part;
  plugin->DevMode(OEMDM_DEFAULT, &dm);

  HANDLE heap = HeapCreate(0, 0, 0);
  OEMCUIPPARAM param = ItemsParam(printer, name, heap, items);
  param.pPublicDM = &publicDm;
  param.pOEMDM = &part;
  std::vector<OPTITEM> own;
  if (!AddPluginItems(*plugin, OEMCUIP_DOCPROP, param, own)) {
    plugin->Release();
    ClosePrinter(printer);
    return Fail("CommonUIProp failed: the printer's driver files are not found");
  }
  OEMUIPSPARAM init{};
  init.cbSize = sizeof init;
  init.hPrinter = printer;
  init.pPrinterName = name.data();
  init.pPublicDM = &publicDm;
  init.pOEMDM = &part;
  init.dwFlags = noPermission ? DM_NOPERMISSION : 0;
  g_sheetPrinter = name;
  std::string scriptError;
  drvui::SheetViews views(pngDir, dump, check);
  const ze::ui::SheetOutcome outcome =
      ze::ui::RunPropertySheetUI(DocumentSheets, reinterpret_cast<LPARAM>(&init), [&](ze::ui::OpenSheet& sheet) {
        if (window) return drvui::RunSheetWindow(sheet, scriptError);
        const bool accepted = drvui::PlaySheetScript(sheet, g_uiScript, scriptError);
        std::string failed;
        if (!views.ShowSheet(sheet, failed)) scriptError = "the picture " + failed + " could not be made or written";
        return accepted;
      });
  if (scriptError.empty() && !views.failed().empty())
    scriptError = "the picture " + views.failed() + " could not be made or written";
  std::printf("pages: %zu%s\n", outcome.pages, outcome.accepted ? "" : " (cancelled)");
  for (const auto& t : outcome.titles) std::printf("page: %s\n", ze::Utf16ToUtf8(t).c_str());
  for (const auto& [keyword, sel] : driver.updates) std::printf("update %s %ld\n", keyword.c_str(), static_cast<long>(sel));
  WCHAR text[130] = {}, face[34] = {};
  part.wmText.copy(text, 130);
  part.wmFaceName.copy(face, 34);
  std::printf("watermark %u: \"%s\" %u pt, %d degrees, font \"%s\", colour %s\n", part.watermarkIndex.get(),
              ze::Utf16ToUtf8(text).c_str(), part.wmField1.get(), part.wmField3.get(), ze::Utf16ToUtf8(face).c_str(),
              std::string(part.wmColorText, strnlen(part.wmColorText, sizeof part.wmColorText)).c_str());
  std::printf("overlays %u %u %u %u\n", part.overlayIds[0].get(), part.overlayIds[1].get(), part.overlayIds[2].get(),
              part.overlayIds[3].get());
  std::printf("tone curve 0x%08x, colour correction 0x%08x, blocks %u and %u bytes\n", part.toneCurve.get(),
              part.appearanceSelect.get(), part.appearanceNtLength.get(), part.appearanceNvLength.get());
  for (const std::string& e : drvui::DialogErrors()) std::fprintf(stderr, "pshost: %s\n", e.c_str());
  if (const int problems = views.ReportProblems())
    if (scriptError.empty()) scriptError = std::to_string(problems) + " problems in the windows shown";
  if (!scriptError.empty()) std::fprintf(stderr, "pshost: %s\n", scriptError.c_str());
  bool written = true;
  if (!devmodeOut.empty()) {
    DEVMODEW out = publicDm;
    ApplyPublicItems(items, printer, out);
    out.dmDriverExtra.set(sizeof part);
    std::ofstream f(devmodeOut, std::ios::binary);
    f.write(reinterpret_cast<const char*>(&out), sizeof out);
    f.write(reinterpret_cast<const char*>(&part), sizeof part);
    written = static_cast<bool>(f);
    if (!written) Fail("cannot write " + devmodeOut);
  }
  plugin->Release();
  HeapDestroy(heap);
  ClosePrinter(printer);
  return scriptError.empty() && drvui::DialogErrors().empty() && written ? 0 : 1;
}

// The rendering plug-in the driver's INI names (OEMDriverFile1 of the
// [OEMFiles] section of a dependent .ini file), as the PostScript driver
// finds it; empty when the printer's driver has none.
std::u16string RenderingPluginName(HANDLE printer) {
  DWORD needed = 0;
  GetPrinterDriverW(printer, nullptr, 3, nullptr, 0, &needed);
  if (needed == 0) return std::u16string();
  std::vector<BYTE> buffer(needed);
  if (!GetPrinterDriverW(printer, nullptr, 3, buffer.data(), needed, &needed)) return std::u16string();
  const auto* info = reinterpret_cast<const DRIVER_INFO_3W*>(buffer.data());
  std::u16string found;
  for (LPCWSTR file = info->pDependentFiles; file && *file; file += wcslen(file) + 1) {
    const std::u16string_view name(file);
    if (name.size() < 4 || !ze::EqualsNoCase(name.substr(name.size() - 4), u".ini")) continue;
    WCHAR value[128] = {};
    GetPrivateProfileStringW(u"OEMFiles", u"OEMDriverFile1", u"", value, 128, file);
    if (*value && ze::files::IsSafeFileName(value)) found = value;
  }
  return found;
}

// The checks a job's files pass before anything is rendered: the
// document is PostScript, and the job goes to a new file of its own.
bool CheckRenderFiles(const std::string& docFile, const std::string& job, std::ifstream& doc) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (fs::is_directory(docFile, ec)) return Refuse(docFile + " is a folder, not a PostScript document");
  doc.open(docFile, std::ios::binary);
  if (!doc) return Refuse("cannot read " + docFile);
  char start[3] = {};
  doc.read(start, sizeof start);
  const std::streamsize got = doc.gcount();
  doc.clear();
  doc.seekg(0);
  if (got == 0) return Refuse(docFile + " is empty: there is nothing to print");
  const char* p = start[0] == '\x04' ? start + 1 : start;  // a ^D the application's driver may have sent
  if (got < (p - start) + 2 || p[0] != '%' || p[1] != '!')
    return Refuse(docFile + " is not PostScript: it does not begin with %!");
  if (fs::is_directory(job, ec)) return Refuse(job + " is a folder: name a file for the job");
  const fs::path folder = fs::absolute(job, ec).parent_path();
  if (!fs::is_directory(folder, ec)) return Refuse("the folder of " + job + " does not exist");
  if (fs::exists(job, ec) && fs::equivalent(docFile, job, ec))
    return Refuse("the job would overwrite its own document " + docFile + ": name another output");
  return true;
}


// The comments that open and close a section whose DSC comments are not
// the document's own: an embedded document or binary data.
bool OpensEmbedded(const std::string& line) {
  return StartsWith(line, "%%BeginDocument") || StartsWith(line, "%%BeginData") || StartsWith(line, "%%BeginBinary");
}
bool ClosesEmbedded(const std::string& line) {
  return StartsWith(line, "%%EndDocument") || StartsWith(line, "%%EndData") || StartsWith(line, "%%EndBinary");
}

int Render(int argc, char** argv) {
  std::string printerDir, devmodeFile, featuresFile, document, docFile, job;
  bool named = false;
  DWORD wantedJob = 0;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
    if (a == "--printer") printerDir = value();
    else if (a == "--devmode") devmodeFile = value();
    else if (a == "--features") featuresFile = value();
    else if (a == "--document") {
      document = value();
      named = true;
    } else if (a == "--job") {
      const std::string n = value();
      if (!ParseJobNumber(n, wantedJob)) {
        std::fprintf(stderr, "pshost: --job takes a job number from 1 to 4294967295, not \"%s\"\n", n.c_str());
        return 2;
      }
    } else if (a == "-o") job = value();
    else if (!a.empty() && a[0] != '-' && docFile.empty()) docFile = a;
    else {
      Usage(stderr);
      return 2;
    }
  }
  if (printerDir.empty() || docFile.empty() || job.empty()) {
    Usage(stderr);
    return 2;
  }
  std::ifstream doc;
  if (!CheckRenderFiles(docFile, job, doc)) return 1;
  std::map<std::string, std::string> features;
  if (!featuresFile.empty() && !ReadFeatures(featuresFile, features)) return Fail("cannot read " + featuresFile);
  if (!named) document = std::filesystem::path(docFile).filename().string();

  // The public DEVMODE and the plug-in's part as the file carries them.
  DEVMODEW publicDm = DriverDefaultDevmode(u"");
  std::vector<BYTE> incoming;
  if (!devmodeFile.empty()) {
    std::ifstream f(devmodeFile, std::ios::binary);
    if (!f) return Fail("cannot read the DEVMODE file " + devmodeFile);
    std::vector<BYTE> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (bytes.size() < sizeof(DEVMODEW)) return Fail("not a DEVMODE: " + devmodeFile);
    std::memcpy(&publicDm, bytes.data(), sizeof publicDm);
    const size_t size = publicDm.dmSize.get(), extra = publicDm.dmDriverExtra.get();
    if (size < sizeof(DEVMODEW) || bytes.size() < size + extra) return Fail("a DEVMODE cut short: " + devmodeFile);
    incoming.assign(bytes.begin() + size, bytes.begin() + size + extra);
    publicDm.dmSize.set(sizeof(DEVMODEW));
  }
  publicDm.dmDriverExtra.set(0);

  std::u16string name;
  HANDLE printer = nullptr;
  if (!OpenPrinterFolder(printerDir, name, printer)) return Fail("cannot open the printer " + printerDir);
  publicDm.dmDeviceName.set(name.c_str());

  // The plug-in, when the driver names one: its object from its factory.
  const std::u16string pluginName = RenderingPluginName(printer);
  HMODULE module = nullptr;
  if (!pluginName.empty()) {
    module = LoadLibraryW(pluginName.c_str());
    if (!module) return Fail("cannot load " + ze::Utf16ToUtf8(pluginName));
    using GetClassObject = HRESULT(WINAPI*)(REFCLSID, REFIID, void**);
    auto getClass = reinterpret_cast<GetClassObject>(GetProcAddress(module, "DllGetClassObject"));
    IClassFactory* factory = nullptr;
    if (!getClass || FAILED(getClass(CLSID_OEMRENDER, IClassFactory::iid, reinterpret_cast<void**>(&factory))))
      return Fail(ze::Utf16ToUtf8(pluginName) + " gives no class factory");
    HRESULT hr = factory->CreateInstance(nullptr, IPrintOemPS2::iid, reinterpret_cast<void**>(&g_plugin));
    factory->Release();
    if (FAILED(hr)) return Fail(ze::Utf16ToUtf8(pluginName) + " makes no plug-in object");
  }

  // The plug-in's part: its size, defaults, then the merge of the file's part.
  std::vector<BYTE> part(kPluginPartSize), in(kPluginPartSize);
  OEMDMPARAM param{};
  param.cbSize = sizeof param;
  param.hPrinter = printer;
  param.hModule = module;
  param.pPublicDMIn = &publicDm;
  param.pPublicDMOut = &publicDm;
  bool ok = true;
  if (g_plugin) {
    ok = SUCCEEDED(g_plugin->DevMode(OEMDM_SIZE, &param)) && param.cbBufSize == kPluginPartSize;
    param.pOEMDMOut = part.data();
    ok = ok && SUCCEEDED(g_plugin->DevMode(OEMDM_DEFAULT, &param));
    if (ok && !incoming.empty()) {
      std::memcpy(in.data(), incoming.data(), std::min<size_t>(incoming.size(), in.size()));
      param.pOEMDMIn = in.data();
      ok = SUCCEEDED(g_plugin->DevMode(OEMDM_MERGE, &param));
    }
    if (!ok) return Fail("the plug-in refuses its DEVMODE calls");
  }

  HostDriver driver(features);
  DRVPROCS procs{ProcWriteSpoolBuf, ProcMoveTo, ProcMoveTo, ProcGetDriverSetting};
  DEVOBJ devobj{};
  devobj.dwSize = sizeof devobj;
  devobj.hPrinter = printer;
  devobj.hOEM = module;
  devobj.pPublicDM = &publicDm;
  devobj.pOEMDM = g_plugin ? part.data() : nullptr;
  devobj.pDrvProcs = &procs;

  DRVFN driverFns[] = {{INDEX_DrvStartDoc, Fn(DriverStartDoc)},
                       {INDEX_DrvStartPage, Fn(DriverStartPage)},
                       {INDEX_DrvSendPage, Fn(DriverSendPage)},
                       {INDEX_DrvEndDoc, Fn(DriverEndDoc)}};
  DRVENABLEDATA driverData{0x00030000, 4, driverFns};
  // Without a plug-in the driver's own functions are the ones called.
  DRVENABLEDATA hooks = g_plugin ? DRVENABLEDATA{} : driverData;
  GDIINFO gdi{};
  DEVINFO dev{};
  gdi.ulLogPixelsX = gdi.ulLogPixelsY = 600;
  gdi.szlPhysSize = {static_cast<LONG>(publicDm.dmPaperWidth.get()) * 600 / 254,
                     static_cast<LONG>(publicDm.dmPaperLength.get()) * 600 / 254};
  gdi.ulHorzSize = static_cast<ULONG>(publicDm.dmPaperWidth.get()) / 10;
  gdi.ulVertSize = static_cast<ULONG>(publicDm.dmPaperLength.get()) / 10;
  gdi.ulHorzRes = static_cast<ULONG>(gdi.szlPhysSize.cx);
  gdi.ulVertRes = static_cast<ULONG>(gdi.szlPhysSize.cy);
  if (g_plugin) {
    PDEVOEM pdev = nullptr;
    ok = SUCCEEDED(g_plugin->PublishDriverInterface(&driver)) &&
         SUCCEEDED(g_plugin->EnableDriver(PRINTER_OEMINTF_VERSION, sizeof hooks, &hooks)) &&
         SUCCEEDED(g_plugin->EnablePDEV(&devobj, const_cast<LPWSTR>(name.c_str()), 0, nullptr, sizeof gdi, &gdi,
                                        sizeof dev, &dev, &driverData, &pdev));
    if (!ok) return Fail("the plug-in refuses its driver or PDEV");
    devobj.pdevOEM = pdev;
  }
  std::printf("pdev %ux%u at %u dpi, %u hooks\n", gdi.ulHorzRes, gdi.ulVertRes, gdi.ulLogPixelsX,
              g_plugin ? hooks.c : 0);

  // The job: the spooler numbers it, from N when asked (the number an
  // application handed its name over for); GetJobW and SetJobW know it
  // under the same number.
  std::u16string docName = ze::Utf8ToUtf16(document);
  DOC_INFO_1W info{docName.data(), nullptr, nullptr};
  if (wantedJob != 0 && !ze::spooler::SetNextJobId(wantedJob)) return Fail("no job number " + std::to_string(wantedJob));
  const DWORD jobId = StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&info));
  if (!jobId) return Fail("the spooler makes no job");

  SURFOBJ surface{};
  surface.dhpdev = reinterpret_cast<DHPDEV>(&devobj);
  surface.iType = STYPE_DEVICE;
  auto startDoc = As<PFN_DrvStartDoc>(Hook(hooks, INDEX_DrvStartDoc));
  auto startPage = As<PFN_DrvStartPage>(Hook(hooks, INDEX_DrvStartPage));
  auto sendPage = As<PFN_DrvSendPage>(Hook(hooks, INDEX_DrvSendPage));
  auto endDoc = As<PFN_DrvEndDoc>(Hook(hooks, INDEX_DrvEndDoc));
  ok = startDoc && startPage && sendPage && endDoc;
  if (!ok) return Fail("the plug-in hooks too little");

  int failedInjections = 0;
  auto inject = [&](DWORD point) {
    if (!g_plugin) return;
    DWORD result = 0;
    if (g_plugin->Command(&devobj, point, nullptr, 0, &result) != S_OK) {
      ++failedInjections;
      std::printf("injection %u failed (%u)\n", point, result);
    }
  };
  auto write = [&](const std::string& text) {
    if (g_plugin) {
      bool failed = false;
      Emit(&devobj, text.data(), static_cast<DWORD>(text.size()), &failed);
      if (failed) ok = false;
      return;
    }
    DWORD written = 0;
    if (!WritePrinter(printer, const_cast<char*>(text.data()), static_cast<DWORD>(text.size()), &written) ||
        written != text.size())
      ok = false;
  };

  ok = startDoc(&surface, docName.data(), jobId) != FALSE;
  inject(PSINJECT_BEGINSTREAM);
  bool pageOpen = false;
  // The comments of an embedded document are not the document's own: its
  // prolog, set-up and pages get no injection and start no page.
  int embedded = 0;
  for (std::string line; ok && std::getline(doc, line);) {
    const std::string text = line + "\n";
    const bool own = embedded == 0;
    if (own && StartsWith(line, "%%EndProlog")) inject(PSINJECT_ENDPROLOG);
    if (own && StartsWith(line, "%%EndSetup")) inject(PSINJECT_ENDSETUP);
    if (own && StartsWith(line, "%%EndPageSetup")) inject(PSINJECT_ENDPAGESETUP);
    if (own && (StartsWith(line, "%%Page:") || StartsWith(line, "%%Trailer"))) {
      if (pageOpen) ok = sendPage(&surface) && ok;
      pageOpen = StartsWith(line, "%%Page:");
      if (pageOpen) ok = startPage(&surface) && ok;
    }
    write(text);
    if (own && StartsWith(line, "%%BeginProlog")) inject(PSINJECT_BEGINPROLOG);
    if (own && StartsWith(line, "%%BeginSetup")) inject(PSINJECT_BEGINSETUP);
    if (own && StartsWith(line, "%%BeginPageSetup")) inject(PSINJECT_BEGINPAGESETUP);
    if (OpensEmbedded(line)) ++embedded;
    if (ClosesEmbedded(line) && embedded > 0) --embedded;
  }
  if (doc.bad()) ok = Refuse("cannot read " + docFile);
  if (pageOpen) ok = sendPage(&surface) && ok;
  inject(PSINJECT_ENDSTREAM);
  ok = endDoc(&surface, 0) && ok;

  if (g_plugin) {
    g_plugin->DisablePDEV(&devobj);
    g_plugin->DisableDriver();
    g_plugin->Release();
    g_plugin = nullptr;
  }
  for (const std::string& call : g_record) std::printf("ddi %s\n", call.c_str());

  // A job the plug-in cancelled never becomes a job file.
  std::vector<BYTE> status(4096);
  DWORD needed = 0;
  if (GetJobW(printer, jobId, 1, status.data(), static_cast<DWORD>(status.size()), &needed) &&
      (reinterpret_cast<JOB_INFO_1W*>(status.data())->Status & JOB_STATUS_DELETING)) {
    std::fprintf(stderr, "pshost: the plug-in cancelled the job\n");
    ok = false;
  }
  const bool closed = EndDocPrinter(printer) != FALSE;
  ClosePrinter(printer);
  if (failedInjections) std::printf("%d injections failed\n", failedInjections);
  const std::string partFile = job + ".part";
  if (ok && !closed) ok = Refuse("the spooler could not finish the job");
  if (ok) {
    std::error_code ec;
    std::filesystem::copy_file(ze::spooler::SpoolFilePath(jobId), partFile,
                               std::filesystem::copy_options::overwrite_existing, ec);
    if (!ec) std::filesystem::rename(partFile, job, ec);
    if (ec) Fail("cannot write " + job + ": " + ec.message());
    ok = !ec;
  }
  std::remove(ze::spooler::SpoolFilePath(jobId).c_str());
  if (!ok) {
    std::remove(partFile.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string verb = argc >= 2 ? argv[1] : "";
  if (verb == "ui") return Ui(argc, argv);
  if (verb == "docevent") return DocEvent(argc, argv);
  if (verb == "event") return Event(argc, argv);
  if (verb == "render") return Render(argc, argv);
  if (verb == "--help" || verb == "-h" || verb == "help") {
    Help();
    return 0;
  }
  Usage(stderr);
  return 2;
}

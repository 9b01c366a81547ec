// `drvui xps`: plays the XPS driver towards its user-interface plug-in
// (ZEXW_UI or ZEXV_UI, the printer driver's ConfigFile): the class factory
// by ordinal, the plug-in object with a core-helper stand-in published,
// then the requested slot (DevMode, PrinterEvent, DeviceCapabilities, the
// property sheets). Output files are written only on success.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/base/last_error.h"
#include "platform/base/little_endian.h"
#include "platform/com/com.h"
#include "platform/com/com_object.h"
#include "platform/memory/memory.h"
#include "platform/module/module.h"
#include "platform/module/resource.h"
#include "platform/oemplugin/oem_ui.h"
#include "platform/spooler/devmode.h"
#include "platform/spooler/forms.h"
#include "platform/spooler/jobs.h"
#include "platform/spooler/printer_interface.h"
#include "platform/spooler/spooler.h"
#include "platform/strings/wide.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/property_sheet.h"
#include "standins/xpscore/xps_core_helper.h"
#include "tools/drvui/drvui_host.h"
#include "tools/drvui/drvui_script.h"
#include "tools/drvui/drvui_view.h"
#include "tools/drvui/drvui_window.h"

namespace {

// The plug-in classes the XPS driver asks for.
constexpr GUID kUiClass = {0xABCE80D7, 0x9F46, 0x11D1, {0x88, 0x2A, 0x00, 0xC0, 0x4F, 0xB9, 0x61, 0xEC}};

using drvui::Fail;

// The plug-in object of the printer's module, the helper published.
class Plugin {
 public:
  // Loads the printer's module and walks the chain every request needs: class factory, plug-in
  // object, helper, signature. Fail does not return, so a Plugin that exists has a usable ui_. The
  // helper is published before GetInfo or any slot is called, so that the plug-in has it from its
  // first real call on.
  explicit Plugin(const std::u16string& module) : module_(LoadLibraryW(module.c_str())) {
    const std::string name = ze::Utf16ToUtf8(module);
    if (!module_) Fail(1, "cannot load the module " + name);
    using GetClassObject = HRESULT(STDMETHODCALLTYPE*)(REFCLSID, REFIID, void**);
    // The factory entry is looked up by ordinal 7, not by name, so a module must keep that ordinal
    // to be usable here.
    auto get = reinterpret_cast<GetClassObject>(GetProcAddress(module_, MAKEINTRESOURCEA(7)));
    if (!get) Fail(1, name + " has no class factory (ordinal 7)");
    IClassFactory* factory = nullptr;
    // A success code with a null pointer counts as a failure too, here and for the object below,
    // since both pointers are used without another check.
    if (FAILED(get(kUiClass, IClassFactory::iid, reinterpret_cast<void**>(&factory))) || !factory)
      Fail(1, name + " does not serve the plug-in class");
    const HRESULT hr = factory->CreateInstance(nullptr, IPrintOemUI2::iid, reinterpret_cast<void**>(&ui_));
    // The factory is needed for one object only and is released before the result is checked, so
    // it is given back whether or not CreateInstance succeeded.
    factory->Release();
    if (FAILED(hr) || !ui_) Fail(1, name + " makes no IPrintOemUI2 object");
    if (FAILED(ui_->PublishDriverInterface(&helper_))) Fail(1, name + " refuses the core driver's helper");
    // Only the success of the call counts: the signature's value is neither compared nor printed.
    DWORD signature = 0, needed = 0;
    if (FAILED(ui_->GetInfo(OEMGI_GETSIGNATURE, &signature, sizeof signature, &needed)))
      Fail(1, name + " gives no signature");
  }
  // The object goes before the module, because its code and its Release live in that module.
  // Unloading first would leave the call without code to run.
  ~Plugin() {
    if (ui_) ui_->Release();
    if (module_) FreeLibrary(module_);
  }
  // A copy would release ui_ and free module_ a second time, so a Plugin is passed by reference.
  Plugin(const Plugin&) = delete;
  Plugin& operator=(const Plugin&) = delete;
  IPrintOemUI2* operator->() const { return ui_; }
  IPrintOemUI2* get() const { return ui_; }
  XpsCoreHelper& helper() { return helper_; }

 private:
  HMODULE module_;
  // The plug-in is given this member's address. Members are destroyed after the destructor's body,
  // so the helper is still there when ui_ is released.
  XpsCoreHelper helper_;
  IPrintOemUI2* ui_ = nullptr;
};

// Reads a whole DEVMODE file. An unreadable file or one above 131072 bytes (1 << 17) ends the run
// with status 2; an empty file comes back as an empty vector, which TakeDevmode then refuses as
// too short.
std::vector<BYTE> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) Fail(2, "cannot read " + path);
  std::vector<BYTE> bytes((std::istreambuf_iterator<char>(in)), {});
  if (bytes.size() > (1u << 17)) Fail(2, path + ": too large for a DEVMODE");
  return bytes;
}

// Named so that the requests here hand over a byte vector; callers use it as their last step,
// after the plug-in has succeeded.
void WriteFile(const std::string& path, const std::vector<BYTE>& bytes) {
  drvui::WriteWhole(path, bytes.data(), bytes.size());
}

// The core driver's DEVMODE with the plug-in's default part: the public
// part, the core's own bytes, then the part.
struct CoreDevmode {
  // One block holds all three parts, and pub() and mine() point into it. Any resize makes pointers
  // taken earlier invalid, so the size stays as DefaultDevmode made it.
  std::vector<BYTE> bytes;
  // Bytes of the plug-in's part alone, which begins at mine() and runs to the end of the block.
  DWORD part = 0;
  DEVMODEW* pub() { return reinterpret_cast<DEVMODEW*>(bytes.data()); }
  BYTE* mine() { return bytes.data() + sizeof(DEVMODEW) + kXpsCorePrivateBytes; }
};

// The parameter block over a DEVMODE of that layout, its parts as output.
OEMDMPARAM ParamFor(drvui::Printer& printer, CoreDevmode& dm) {
  // Value initialisation leaves the input pointers null; TakeDevmode fills them in. The block
  // holds raw pointers into `dm`, so `dm` must outlive it and keep its size.
  OEMDMPARAM p{};
  p.cbSize = sizeof p;
  p.hPrinter = printer.handle();
  p.pPublicDMOut = dm.pub();
  p.pOEMDMOut = dm.mine();
  // The size given is that of the plug-in's part, not of the whole DEVMODE, because pOEMDMOut
  // points at the part only.
  p.cbBufSize = dm.part;
  return p;
}

CoreDevmode DefaultDevmode(Plugin& ui, drvui::Printer& printer) {
  CoreDevmode core{XpsCoreDefaultDevmode(ui.get(), printer.handle(), printer.name())};
  if (core.bytes.empty()) Fail(1, "the plug-in builds no default part");
  // The part's size is what remains after the two fixed pieces: a block of sizeof(DEVMODEW) +
  // kXpsCorePrivateBytes + 200 bytes gives part = 200.
  core.part = static_cast<DWORD>(core.bytes.size() - sizeof(DEVMODEW) - kXpsCorePrivateBytes);
  return core;
}

// The input file's DEVMODE, in its own layout (its public part, the core's
// bytes, the part), converted or merged by the plug-in into `core`; a merge
// starts from the stored public part and keeps this layout's sizes.
void TakeDevmode(Plugin& ui, drvui::Printer& printer, CoreDevmode& core, const std::string& in, bool merge) {
  // `input` and `partIn` are separate buffers that live until the DevMode call is over, while the
  // result goes straight into `core`, whose size does not change.
  std::vector<BYTE> input = ReadFile(in);
  // This check must come before the part is cut out below, since the iterator arithmetic would
  // otherwise run past the end of a short file.
  if (input.size() < sizeof(DEVMODEW) + kXpsCorePrivateBytes + 12) Fail(2, in + ": too short for a DEVMODE with a part");
  std::vector<BYTE> partIn(input.begin() + sizeof(DEVMODEW) + kXpsCorePrivateBytes, input.end());
  // The input part is padded with zeros up to this layout's part size and is never cut. With
  // core.part = 200, a stored part of 150 bytes grows to 200 and one of 260 stays 260, so the
  // plug-in can read 200 bytes in either case.
  partIn.resize(std::max<size_t>(partIn.size(), core.part), 0);
  DEVMODEW* pub = core.pub();
  if (merge) {
    // The copy also brings in the file's size fields, which may describe another layout. The two
    // lines below set them back to this block's real sizes; without that, a reader that finds the
    // private bytes through dmSize and dmDriverExtra would look in the wrong place.
    std::memcpy(pub, input.data(), sizeof(DEVMODEW));
    pub->dmSize.set(sizeof(DEVMODEW));
    pub->dmDriverExtra.set(static_cast<WORD>(kXpsCorePrivateBytes + core.part));
  }
  // For a convert the output still holds the defaults at this point; for a merge its public part
  // is already the stored one. In both cases the output's plug-in part starts as the default.
  OEMDMPARAM p = ParamFor(printer, core);
  p.pPublicDMIn = reinterpret_cast<DEVMODEW*>(input.data());
  p.pOEMDMIn = partIn.data();
  if (FAILED(ui->DevMode(merge ? OEMDM_MERGE : OEMDM_CONVERT, &p)))
    Fail(1, std::string("the plug-in refuses the ") + (merge ? "merge" : "convert"));
}

// Builds the default block first, then lets the input change it. With "default" the block is
// written untouched, and `in` is not looked at. The file is written only after the plug-in has
// agreed, because each refusal leaves through Fail.
int Devmode(drvui::Printer& printer, const std::string& request, const std::string& in, const std::string& out) {
  Plugin ui(printer.ConfigFile());
  CoreDevmode core = DefaultDevmode(ui, printer);
  if (request == "convert" || request == "merge") {
    if (in.empty()) Fail(2, "xps devmode " + request + " needs --in FILE");
    TakeDevmode(ui, printer, core, in, request == "merge");
  } else if (request != "default") {
    Fail(2, "xps devmode: unknown request " + request + " (default, convert, merge)");
  }
  WriteFile(out, core.bytes);
  std::printf("%s written\n", out.c_str());
  return 0;
}

// One row per capability the caps request knows. The element size steers everything in Caps: the
// buffer's size, whether a list is fetched at all, and how far apart the printed entries lie.
struct CapsCode {
  const char* name;
  WORD code;
  DWORD element;  // bytes of one array entry, 0 for a number alone
};
// Name lists have fixed-width entries of two-byte characters: 48 bytes make 24 characters for a
// bin name, 128 bytes make 64 for a paper name. A new array code needs its true entry size here,
// or the buffer would be too small for the driver's writes.
constexpr CapsCode kCapsCodes[] = {
    {"DC_PAPERS", DC_PAPERS, 2},         {"DC_PAPERSIZE", DC_PAPERSIZE, 8},   {"DC_MINEXTENT", DC_MINEXTENT, 0},
    {"DC_MAXEXTENT", DC_MAXEXTENT, 0},   {"DC_BINS", DC_BINS, 2},             {"DC_DUPLEX", DC_DUPLEX, 0},
    {"DC_BINNAMES", DC_BINNAMES, 48},    {"DC_TRUETYPE", DC_TRUETYPE, 0},     {"DC_PAPERNAMES", DC_PAPERNAMES, 128},
    {"DC_ORIENTATION", DC_ORIENTATION, 0}, {"DC_COPIES", DC_COPIES, 0},       {"DC_COLLATE", DC_COLLATE, 0},
    {"DC_PRINTRATE", DC_PRINTRATE, 0},   {"DC_PRINTRATEUNIT", DC_PRINTRATEUNIT, 0},
    {"DC_MEDIAREADY", DC_MEDIAREADY, 128}, {"DC_STAPLE", DC_STAPLE, 0},       {"DC_PRINTRATEPPM", DC_PRINTRATEPPM, 0},
    {"DC_COLORDEVICE", DC_COLORDEVICE, 0}};

// Accepts the name or the decimal number, so "DC_PAPERS" and "2" find the same row. The match is
// exact, with regard to case.
const CapsCode& FindCapsCode(const std::string& arg) {
  for (const CapsCode& c : kCapsCodes)
    if (arg == c.name || arg == std::to_string(c.code)) return c;
  Fail(2, "xps caps: unknown capability " + arg);
}

// Reads a fixed-width name field. It stops at the first null or after `chars` characters, so a
// name that fills its whole field without a terminator is not read past its end.
std::string Name(const WCHAR* at, size_t chars) {
  size_t n = 0;
  while (n < chars && at[n]) ++n;
  return ze::Utf16ToUtf8(std::u16string(at, n));
}

// The core driver's answer (the printer folder's devcaps.ini), then the
// plug-in's slot on it, as the XPS driver asks.
int Caps(drvui::Printer& printer, const std::string& codeArg) {
  const CapsCode& c = FindCapsCode(codeArg);
  Plugin ui(printer.ConfigFile());
  CoreDevmode dm = DefaultDevmode(ui, printer);
  // Without an output buffer the call only gives the count or the plain number. The value is kept
  // even when negative, since the plug-in is later told the core's answer as it is.
  const int core = DeviceCapabilitiesW(printer.name(), nullptr, c.code, nullptr, dm.pub());
  // Room for the core's entries and for a list the plug-in makes itself.
  const size_t entries = std::max(core, 64);
  // With a core answer of 3 for DC_BINNAMES the buffer holds max(3, 64) = 64 entries of 48 bytes,
  // 3072 in all. A core answer of -1 also gives 64 entries. A capability that is a number alone
  // gets no buffer.
  std::vector<BYTE> output(c.element ? entries * c.element : 0, 0);
  // The core's list is put into the buffer first, so that the plug-in can add to it or replace it
  // in place.
  if (c.element && core > 0)
    DeviceCapabilitiesW(printer.name(), nullptr, c.code, reinterpret_cast<LPWSTR>(output.data()), dm.pub());
  DWORD result = 0;
  const HRESULT hr = ui->DeviceCapabilities(nullptr, printer.handle(), printer.name(), c.code,
                                             c.element ? output.data() : nullptr, dm.pub(), dm.mine(),
                                             static_cast<DWORD>(core), &result);
  if (FAILED(hr)) Fail(1, "the plug-in fails DeviceCapabilities");
  std::printf("%s: core %d, result %ld%s\n", c.name, core, static_cast<long>(static_cast<int>(result)),
              hr == S_DEVCAP_OUTPUT_FULL_REPLACEMENT ? " (replaced)" : "");
  // The result is tested as a signed number before the limit is applied. Taken as a DWORD, -1
  // would be the largest value and print 64 empty entries; this way it prints none. A result of 70
  // with room for 64 prints 64.
  const DWORD n = static_cast<int>(result) < 0 ? 0 : std::min<DWORD>(result, static_cast<DWORD>(entries));
  for (DWORD i = 0; c.element && i < n; ++i) {
    const BYTE* e = output.data() + i * c.element;
    if (c.code == DC_PAPERS || c.code == DC_BINS)
      std::printf("  %lu: %u\n", static_cast<unsigned long>(i), ze::LoadLe<uint16_t>(e));
    else if (c.code == DC_PAPERSIZE)
      std::printf("  %lu: %d x %d\n", static_cast<unsigned long>(i), ze::LoadLe<int32_t>(e), ze::LoadLe<int32_t>(e + 4));
    else
      std::printf("  %lu: %s\n", static_cast<unsigned long>(i),
                  Name(reinterpret_cast<const WCHAR*>(e), c.element / sizeof(WCHAR)).c_str());
  }
  return 0;
}

// The plug-in's sheet slot as the property-sheet host calls it.
IPrintOemUI2* g_sheetUi = nullptr;
// Chooses the slot SheetEntry calls: the printer's sheet when true, the document's when false. The
// callback's fixed signature has no room for it or for the plug-in object, as `lparam` already
// carries the parameter block, so Sheet sets both globals before the run.
bool g_deviceSheet = false;
LONG CALLBACK SheetEntry(PROPSHEETUI_INFO* info, LPARAM lparam) {
  const HRESULT hr = g_deviceSheet ? g_sheetUi->DevicePropertySheets(info, lparam)
                                   : g_sheetUi->DocumentPropertySheets(info, lparam);
  // A failing slot becomes -1. On the opening call that is what separates a failure from the
  // positive 1 below; Sheet treats an `init` of zero or less as a sheet that did not open.
  if (FAILED(hr)) return -1;
  return info->Reason == PROPSHEETUI_REASON_INIT ? 1 : static_cast<LONG>(info->Result);
}

// What DrvuiXps has read from the command line. Either `script` or `window` is set, not both, and
// `device` excludes `in`; those checks are made there and not repeated in Sheet.
struct SheetOptions {
  bool device = false, dump = false, window = false, check = false;
  std::string script, in, out, png;
};

// Runs one sheet from start to end: build the DEVMODE, let the plug-in's pages edit it, then
// report and save. The host's settings are put back before the first check that can end the run.
int Sheet(drvui::Printer& printer, const SheetOptions& opt) {
  std::vector<drvui::Action> actions;
  // The script is read before the plug-in is loaded, so a script that cannot be read ends the run
  // without touching the printer's module. In a window the list stays empty and unused.
  if (!opt.window) actions = drvui::ReadSheetScript(opt.script);
  Plugin ui(printer.ConfigFile());
  CoreDevmode dm = DefaultDevmode(ui, printer);
  // The sheet starts from the stored DEVMODE, merged as the core driver does.
  if (!opt.in.empty()) TakeDevmode(ui, printer, dm, opt.in, true);
  // The sheet edits this DEVMODE: the core's options are those it holds.
  ui.helper().Bind(dm.pub(), static_cast<DWORD>(dm.bytes.size()));
  OEMUIPSPARAM param{};
  param.cbSize = sizeof param;
  param.hPrinter = printer.handle();
  param.pPrinterName = printer.name();
  param.hOEMHeap = GetProcessHeap();
  // Both pointers lead into dm.bytes, so the pages' changes land directly in the block that is
  // written out at the end. Nothing after this may resize it.
  param.pPublicDM = dm.pub();
  param.pOEMDM = dm.mine();
  // The result is dropped on purpose: calls made while the DEVMODE was being built should not show
  // up in the SetPrinter lines printed after the run.
  ze::spooler::TakeSpoolerCalls();
  g_sheetUi = ui.operator->();
  g_deviceSheet = opt.device;
  std::string error;
  // A dialog the script did not answer is reported; in a window a person
  // answers it.
  ze::ui::RequireDialogScripts(!opt.window);
  // This and the next line drop what earlier steps left behind, so that the report covers this
  // sheet alone.
  ze::ui::TakeUnscriptedDialogs();
  ze::ui::TakeMessageBoxes();
  // Lives longer than the run, because pictures that failed and problems found are asked for once
  // the sheet has closed.
  drvui::SheetViews views(opt.png, opt.dump, opt.check);
  // The lambda is called with the sheet open, and its result says whether the sheet ends as
  // accepted. Errors are kept in `error` instead of calling Fail inside it, so the host can close
  // the sheet and the clean-up below still runs.
  const ze::ui::SheetOutcome o = ze::ui::RunPropertySheetUI(
      SheetEntry, reinterpret_cast<LPARAM>(&param), [&](ze::ui::OpenSheet& s) {
        if (opt.window) return drvui::RunSheetWindow(s, error);
        const bool accepted = drvui::PlaySheetScript(s, actions, error);
        std::string failed;
        if (!views.ShowSheet(s, failed)) error = "the picture " + failed + " could not be made or written";
        return accepted;
      });
  // A failure found during the run is kept; a picture that failed elsewhere is reported only when
  // there is nothing else to say.
  if (error.empty() && !views.failed().empty()) error = "the picture " + views.failed() + " could not be made or written";
  ze::ui::RequireDialogScripts(false);
  ze::ui::ClearDialogAnswers();
  const std::vector<ze::ui::MessageBoxShown> boxes = ze::ui::TakeMessageBoxes();
  g_sheetUi = nullptr;
  // From here on the checks go from the sheet as a whole to the details, and the first one that
  // fails decides the message.
  if (o.init <= 0) Fail(1, "the sheet did not open");
  if (!error.empty()) Fail(1, error);
  if (!drvui::DialogErrors().empty()) Fail(1, drvui::DialogErrors().front());
  if (const int problems = views.ReportProblems()) Fail(1, std::to_string(problems) + " problems in the windows shown");
  std::printf("sheet \"%s\": %zu pages", ze::Utf16ToUtf8(o.title).c_str(), o.pages);
  for (const std::u16string& t : o.titles) std::printf(" \"%s\"", ze::Utf16ToUtf8(t).c_str());
  std::printf("\n%s, result %ld\n", !o.shown ? "no page to show" : o.accepted ? "accepted" : "cancelled",
              static_cast<long>(o.result));
  for (const ze::ui::MessageBoxShown& b : boxes)
    std::printf("message box \"%s\": \"%s\"\n", ze::Utf16ToUtf8(b.caption).c_str(), ze::Utf16ToUtf8(b.text).c_str());
  for (UINT id : ze::ui::TakeUnscriptedDialogs()) std::printf("unscripted dialog %u (cancelled)\n", id);
  // Comes after the message boxes are printed, so that a refused OK still shows what the plug-in
  // said, and before the file is written, so that it leaves no output.
  drvui::FailOnRefusedOk(o);
  for (const ze::spooler::SpoolerCall& c : ze::spooler::TakeSpoolerCalls())
    if (c.kind == ze::spooler::SpoolerCall::kSetPrinter)
      std::printf("SetPrinter level %lu value %lu\n", static_cast<unsigned long>(c.level),
                  static_cast<unsigned long>(c.value));
  // A scripted run writes the block even when the script cancelled, which lets a script test what
  // Cancel leaves behind. In a window, Cancel or closing writes nothing.
  if (!opt.out.empty() && (o.accepted || !opt.window)) {
    WriteFile(opt.out, dm.bytes);
    std::printf("%s written\n", opt.out.c_str());
  }
  return 0;
}

// The installer's exports, by ordinal (1 ConfigDeviceOptionExp, 4
// NotifyDrvInstToPrinter), then the options they leave in the printer data.
int Export(drvui::Printer& printer, const std::string& which) {
  if (which != "config" && which != "notify") Fail(2, "xps export: unknown export " + which + " (config, notify)");
  const std::u16string module = printer.ConfigFile();
  HMODULE ui = LoadLibraryW(module.c_str());
  if (!ui) Fail(1, "cannot load the module " + ze::Utf16ToUtf8(module));
  using ExportFn = int(WINAPI*)(HANDLE, LPCWSTR);
  auto fn = reinterpret_cast<ExportFn>(GetProcAddress(ui, MAKEINTRESOURCEA(which == "config" ? 1 : 4)));
  if (!fn) {
    FreeLibrary(ui);
    Fail(1, ze::Utf16ToUtf8(module) + " has no " + (which == "config" ? "ConfigDeviceOptionExp" : "NotifyDrvInstToPrinter"));
  }
  DWORD needed = 0;
  // The first call is expected to fail and only reports the size needed. If it leaves zero, the
  // test below stops before the second call.
  GetPrinterW(printer.handle(), 2, nullptr, 0, &needed);
  std::vector<BYTE> info(needed ? needed : 1);
  if (!needed || !GetPrinterW(printer.handle(), 2, info.data(), needed, &needed)) {
    FreeLibrary(ui);
    Fail(1, "cannot read the printer's information");
  }
  const auto* pi = reinterpret_cast<const PRINTER_INFO_2W*>(info.data());
  // The driver name points into `info`, where GetPrinterW puts the structure and its strings
  // together, so the buffer must stay alive during the call.
  const int result = fn(printer.handle(), pi->pDriverName);
  FreeLibrary(ui);
  std::printf("%s: result %d\n", which == "config" ? "ConfigDeviceOptionExp" : "NotifyDrvInstToPrinter", result);
  // A value the export did not leave is skipped without an error, so the output shows only the
  // options that are there.
  for (const char16_t* name : {u"SourceOption", u"DeviceOption"}) {
    DWORD type = 0, value = 0, size = 0;
    if (GetPrinterDataW(printer.handle(), const_cast<LPWSTR>(name), &type, reinterpret_cast<LPBYTE>(&value),
                        sizeof value, &size) == ERROR_SUCCESS)
      std::printf("printer data %s %lu\n", ze::Utf16ToUtf8(name).c_str(), static_cast<unsigned long>(value));
  }
  return 0;
}

}  // namespace

int DrvuiXpsTicket(int argc, char** argv);

int DrvuiXps(int argc, char** argv) {
  // Handled before any parsing, because those two requests have options of their own, such as
  // --ticket and --job, which the loop below would refuse as unknown.
  if (argc > 2 && (std::strcmp(argv[2], "ticket") == 0 || std::strcmp(argv[2], "docevent") == 0)) return DrvuiXpsTicket(argc, argv);
  try {
    std::vector<std::string> pos;
    std::string in, out, script, png;
    bool device = false, dump = false, window = false, check = false;
    for (int i = 2; i < argc; ++i) {
      // An option that takes a value but stands last does not match the first test. "--in" then
      // fails as unknown, while "-o" lands among the positional arguments, where the exact counts
      // checked per request turn it into a usage error.
      const std::string s = argv[i];
      if ((s == "--in" || s == "-o" || s == "--script" || s == "--png") && i + 1 < argc)
        (s == "--in" ? in : s == "-o" ? out : s == "--script" ? script : png) = argv[++i];
      else if (s == "--device")
        device = true;
      else if (s == "--dump")
        dump = true;
      else if (s == "--window")
        window = true;
      else if (s == "--check")
        check = true;
      else if (s.rfind("--", 0) == 0)
        Fail(2, "xps: unknown option " + s);
      else
        pos.push_back(s);
    }
    if (pos.size() < 2)
      Fail(2, "usage: drvui xps devmode PRINTER default|convert|merge [--in FILE] -o FILE\n"
              "       drvui xps event PRINTER initialize|attributes\n"
              "       drvui xps caps PRINTER CODE\n"
              "       drvui xps sheet PRINTER [--device] [--in FILE] --script FILE [-o FILE] [--png DIR] [--dump] [--check]\n"
              "       drvui xps sheet PRINTER [--device] [--in FILE] --window [-o FILE]\n"
              "       drvui xps export PRINTER config|notify");
    const std::string what = pos[0];
    if (what == "devmode") {
      if (pos.size() != 3 || out.empty())
        Fail(2, "usage: drvui xps devmode PRINTER default|convert|merge [--in FILE] -o FILE");
      // Here and in the other requests the printer is opened only once the arguments are right, so
      // a usage error never reaches the spooler.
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
    if (what == "caps") {
      if (pos.size() != 3) Fail(2, "usage: drvui xps caps PRINTER CODE");
      drvui::Printer printer(pos[1]);
      return Caps(printer, pos[2]);
    }
    if (what == "sheet") {
      // Both sides are booleans, and equal ones pass: a script without --window is false and
      // false, --window without a script is true and true. Giving both, or neither, makes them
      // differ and shows the usage.
      if (pos.size() != 2 || (script.empty() != window))
        Fail(2, "usage: drvui xps sheet PRINTER [--device] [--in FILE] --script FILE [-o FILE] [--png DIR] [--dump] [--check]\n"
                "       drvui xps sheet PRINTER [--device] [--in FILE] --window [-o FILE]");
      if (device && !in.empty()) Fail(2, "xps sheet: the printer's sheet takes no --in");
      drvui::Printer printer(pos[1]);
      SheetOptions opt;
      opt.device = device, opt.dump = dump, opt.window = window, opt.check = check;
      opt.script = script, opt.in = in, opt.out = out, opt.png = png;
      return Sheet(printer, opt);
    }
    if (what == "export") {
      if (pos.size() != 3) Fail(2, "usage: drvui xps export PRINTER config|notify");
      drvui::Printer printer(pos[1]);
      return Export(printer, pos[2]);
    }
    Fail(2, "xps: unknown request " + what + " (devmode, event, caps, sheet, export)");
  } catch (const drvui::Failure& f) {
    // Every Fail in the requests above ends up here as the exit status: 2 for wrong arguments or
    // unusable input files, 1 when the module, the plug-in or the sheet does not do its part.
    return f.status;
  }
}

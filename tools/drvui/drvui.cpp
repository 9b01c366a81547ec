// Drives a printer's user-interface module the way the spooler and
// applications do, without a screen: the module is loaded by name for a
// printer and only its printer-interface exports are called.
//
// Output files are written whole or not at all: into a temporary file
// beside the target, renamed over it once complete.

#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "driver/core/devmode_fields.h"
#include "driver/strata/modeldata/strata_devmode.h"
#include "driver/strata/modeldata/strata_devmode_fields.h"
#include "platform/base/last_error.h"
#include "platform/com/com.h"
#include "platform/com/stream.h"
#include "platform/files/folders.h"
#include "platform/files/paths.h"
#include "platform/memory/memory.h"
#include "platform/spooler/print_ticket_provider.h"
#include "platform/module/module.h"
#include "platform/spooler/devmode.h"
#include "platform/spooler/jobs.h"
#include "platform/spooler/printer_interface.h"
#include "platform/spooler/spooler.h"
#include "platform/strings/wide.h"
#include "platform/ui/dialog.h"
#include "platform/ui/list_view.h"
#include "platform/ui/message_box.h"
#include "platform/ui/palette.h"
#include "platform/ui/property_sheet.h"
#include "platform/system/file_modes.h"
#include "tools/drvui/drvui_host.h"
#include "tools/drvui/drvui_script.h"
#include "tools/drvui/drvui_view.h"
#include "tools/drvui/drvui_window.h"

namespace {

// The size of one family's whole DEVMODE, public part included. Subtracting the 220 bytes of
// DEVMODEW leaves a private part of 4204 bytes, which is how ConvertingModule recognises the
// family. It is also the size of the output buffer Sheet offers the module.
constexpr size_t kDevmodeBytes = 4424;         // this family's DEVMODE
constexpr size_t kMaxDevmodeFile = 64 << 10;   // dmSize + dmDriverExtra fit 16-bit words twice
constexpr char16_t kDefaultModule[] = u"ZEBJ_UI.DLL";

// The stream is a parameter because the same text is an answer when help was asked for (stdout,
// status 0) and an error when no command was given (stderr, status 2).
void Usage(FILE* to) {
  std::fprintf(to,
               "usage: drvui COMMAND ...\n"
               "Calls a printer's user-interface module through its printer-interface exports.\n"
               "PRINTER is a printer folder (printer.ini, data.ini, driver/) or the name of an\n"
               "installed printer; its driver's ConfigFile is the module unless --module NAME.\n"
               "\n"
               "  drvui defaults PRINTER [--in DEVMODE] [--mode BITS] -o DEVMODE\n"
               "      the document DEVMODE without a sheet (DocumentPropertiesW); BITS default\n"
               "      2 (DM_OUT_BUFFER), with 8 (DM_IN_BUFFER) added when --in is given\n"
               "  drvui convert IN OUT --mode 1|2|4 [--like DEVMODE] [--printer PRINTER]\n"
               "      DrvConvertDevMode: 1 converts IN into the version and sizes of --like\n"
               "      (else of the DEVMODE already in OUT), 2 into the 188-byte public part,\n"
               "      4 writes the driver's default for --printer (IN is not read); without\n"
               "      --printer or --module, the user-interface module of IN's driver family\n"
               "  drvui caps PRINTER CODE [--in DEVMODE]\n"
               "      DrvDeviceCapabilities for CODE (a number or a name such as DC_PAPERS):\n"
               "      the answer, and the entries of the array codes with their names\n"
               "  drvui jobattrs PRINTER DEVMODE\n"
               "      DrvQueryJobAttributes, level 3\n"
               "  drvui show DEVMODE\n"
               "      every field of the DEVMODE decoded (passwords show only whether set)\n"
               "  drvui ticket PRINTER caps [--ticket T.xml] -o CAPS.xml\n"
               "  drvui ticket PRINTER todevmode T.xml [--in DEVMODE] -o DEVMODE\n"
               "  drvui ticket PRINTER fromdevmode DEVMODE -o T.xml\n"
               "      the module's PrintTicket provider (DllGetClassObject), bound to the printer:\n"
               "      its PrintCapabilities (for a ticket, if given), a ticket into a DEVMODE\n"
               "      (into the printer's default DEVMODE unless --in), a DEVMODE into a ticket\n"
               "  drvui sheet PRINTER [--device] [--in DEVMODE] [--mode BITS] --script FILE [-o DEVMODE] [--png DIR]\n"
               "              [--dump] [--check] [--palette]\n"
               "  drvui sheet PRINTER [--device] [--in DEVMODE] --window [-o DEVMODE]\n"
               "      opens the document sheet (the printer's sheet with --device) without a\n"
               "      screen, plays the script and prints the DEVMODE it leaves (decoded) and\n"
               "      the printer data; BITS default 6 (DM_IN_PROMPT, DM_OUT_BUFFER) with 8\n"
               "      (DM_IN_BUFFER) added when --in is given. -o writes the output DEVMODE\n"
               "      (with --device: the printer's default DEVMODE afterwards). Script lines:\n"
               "        paper ID | tray ID | bin ID      choose by id (combos 112, 114, 242)\n"
               "        staple on|off                    combo 245\n"
               "        setting NAME                     choose a saved driver setting (141)\n"
               "        save NAME [paper]                save the settings as NAME (142)\n"
               "        delete yes|no                    delete the chosen setting (143)\n"
               "        conflict ok|cancel               answer the next conflict dialog\n"
               "        select ID INDEX | press ID | type ID TEXT   any control of the pages\n"
               "        drop ID                          drop the list of combo box ID\n"
               "        choose ID DATA                   the combo entry whose item data is DATA\n"
               "        page N                           bring page N (0 the first) to the front\n"
               "        option duplex|storage|finisher   toggle an installed option (--device)\n"
               "        dialog TEMPLATE STEP; STEP...    the next dialog of that template: steps\n"
               "                                         type ID TEXT, press ID, select ID INDEX,\n"
               "                                         drop ID\n"
               "        accept | cancel                  end the sheet (default: accept); an OK\n"
               "                                         that a page refuses fails (status 1)\n"
               "      Message boxes shown and dialogs no line answered are reported. --png DIR\n"
               "      writes the whole sheet (frame, tabs and each page in front in turn) as\n"
               "      DIR/pageN.png and every dialog the script opens as\n"
               "      DIR/dialog-TEMPLATE-N.png once its steps are done; --dump prints the same\n"
               "      windows' controls (id, class, text, rectangle in the picture's pixels,\n"
               "      visible, enabled, check state or selection); --check prints a problem\n"
               "      line for each control of them that overlaps another or leaves its dialog,\n"
               "      each text that does not fit its control or is missing, and each resource\n"
               "      looked up and not found, and then fails (status 1); with --palette on a\n"
               "      256-colour palette display, each page first asked to realize its\n"
               "      pictures' palettes as an activated window is. --window shows the sheet in\n"
               "      a window of the X display (DISPLAY) for a person to use; OK prints and\n"
               "      writes the DEVMODE as a script's accept does; without a display it fails\n"
               "      with status 2.\n"
               "  drvui event PRINTER initialize|refresh|upgrade\n"
               "      DrvPrinterEvent (PRINTER_EVENT_INITIALIZE or _CACHE_REFRESH) or\n"
               "      DrvUpgradePrinter, then the printer data they set and the mode of the\n"
               "      machine INI\n"
               "  drvui xps devmode PRINTER default|convert|merge [--in FILE] -o FILE\n"
               "  drvui xps event PRINTER initialize|attributes\n"
               "  drvui xps caps PRINTER CODE\n"
               "  drvui xps sheet PRINTER [--device] [--in FILE] --script FILE [-o FILE] [--png DIR] [--dump] [--check]\n"
               "  drvui xps sheet PRINTER [--device] [--in FILE] --window [-o FILE]\n"
               "  drvui xps export PRINTER config|notify\n"
               "  drvui xps ticket PRINTER caps [--ticket CAPS.xml] -o CAPS.xml\n"
               "  drvui xps ticket PRINTER todevmode T.xml --in DEVMODE -o DEVMODE\n"
               "  drvui xps ticket PRINTER fromdevmode DEVMODE [--ticket CORE.xml] -o T.xml\n"
               "  drvui xps docevent PRINTER --ticket T.xml --job N|new -o OUT.xml\n"
               "      the XPS driver played towards its user-interface plug-in (the printer's\n"
               "      ConfigFile): the DEVMODE slot (a file holds the public part, the core\n"
               "      stand-in's bytes and the plug-in's part), the printer event, the core's\n"
               "      and the plug-in's DeviceCapabilities, the document or device sheet with\n"
               "      the script, pictures, dump and window of drvui sheet (--in: the DEVMODE\n"
               "      file the sheet starts from), the installer's exports, the plug-in's\n"
               "      PrintTicket provider and the document event's job ticket\n"
               "\n"
               "Exit status 0 on success, 1 when a call fails, 2 for bad arguments or files.\n");
}

using drvui::Fail;
using drvui::Failure;
using drvui::Printer;
using drvui::Number;
using drvui::WriteWhole;

// Reads a DEVMODE and leaves exactly the bytes its own header declares. Later code relies on this:
// it reads dmSize and dmDriverExtra without further checks, and PrintDevmode copies both parts by
// those sizes.
std::vector<BYTE> ReadDevmodeFile(const std::string& path) {
  std::vector<BYTE> bytes = drvui::ReadFileBounded(path, kMaxDevmodeFile, "a DEVMODE");
  // The two size words lie just before dmFields, so a file at least this long can be asked for its
  // declared size without reading past its end.
  if (bytes.size() < offsetof(DEVMODEW, dmFields)) Fail(2, path + ": too short for a DEVMODE header");
  const DWORD declared = ze::spooler::DevmodeSize(reinterpret_cast<const DEVMODEW*>(bytes.data()));
  if (declared == 0 || declared > bytes.size())
    Fail(2, path + ": its header claims " + std::to_string(declared) + " bytes, the file holds " +
                std::to_string(bytes.size()));
  // Bytes after the declared end are dropped. A file of 5000 bytes whose header declares 4424
  // comes back as 4424, so in.size() can be handed on as the DEVMODE's size.
  bytes.resize(declared);
  return bytes;
}

// Owns one loaded module. Function pointers got from Export, and objects whose code lives in the
// module, are valid only while this object exists, so it has to outlive them.
class Module {
 public:
  explicit Module(const std::u16string& name) : handle_(LoadLibraryW(name.c_str())), name_(ze::Utf16ToUtf8(name)) {
    // Failing here leaves the constructor by exception, so the destructor does not run and
    // FreeLibrary is not called with a null handle.
    if (!handle_) Fail(1, "cannot load the module " + name_);
  }
  ~Module() { FreeLibrary(handle_); }
  // A copy would hold the same handle and free it a second time.
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;
  template <typename Fn>
  Fn Export(const char* name) const {
    // The cast is unchecked: the caller's Fn must have the calling convention and parameters of
    // the named export. Fn may be void* when the caller just wants to know that the export exists,
    // as Defaults does.
    auto f = reinterpret_cast<Fn>(GetProcAddress(handle_, name));
    if (!f) Fail(1, name_ + " has no export " + name);
    return f;
  }

 private:
  HMODULE handle_;
  std::string name_;
};

// The options after the positional arguments.
struct Args {
  // An option that was not given is an empty string, and the commands test for that. An option
  // given with an empty value therefore counts as not given.
  std::vector<std::string> positional;
  std::string in, out, like, printer, module, ticket;
  std::string mode, script, png;
  bool device = false, palette = false, dump = false, window = false, check = false;
};

// Splits the arguments from index `from` on into options and positionals, which may be mixed in
// any order; of a repeated option the last value stays. Parse does not know the command, so each
// command checks for itself the positionals and the options it requires.
Args Parse(int argc, char** argv, int from) {
  Args a;
  for (int i = from; i < argc; ++i) {
    const std::string s = argv[i];
    // Takes the next argument whatever it looks like, so in `--in -o` the file name is "-o". The
    // lambda advances the loop's own i, which keeps the value from being read again as an
    // argument.
    auto value = [&](std::string& to) {
      if (i + 1 >= argc) Fail(2, s + " needs a value");
      to = argv[++i];
    };
    // Exact matches come first, then anything else that starts with a dash is refused. The length
    // test lets a lone "-" through as a positional.
    if (s == "--in") value(a.in);
    else if (s == "-o") value(a.out);
    else if (s == "--mode") value(a.mode);
    else if (s == "--like") value(a.like);
    else if (s == "--printer") value(a.printer);
    else if (s == "--module") value(a.module);
    else if (s == "--ticket") value(a.ticket);
    else if (s == "--script") value(a.script);
    else if (s == "--png") value(a.png);
    else if (s == "--device") a.device = true;
    else if (s == "--palette") a.palette = true;
    else if (s == "--dump") a.dump = true;
    else if (s == "--check") a.check = true;
    else if (s == "--window") a.window = true;
    else if (s.size() > 1 && s[0] == '-') Fail(2, "unknown option " + s);
    else a.positional.push_back(s);
  }
  return a;
}


// An explicit --module wins over the printer's ConfigFile, and the default name serves when there
// is neither.
std::u16string ModuleFor(const Args& a, const Printer* p) {
  if (!a.module.empty()) return ze::Utf8ToUtf16(a.module);
  return p ? p->ConfigFile() : std::u16string(kDefaultModule);
}

// The count includes a command's request word: `ticket P todevmode T.xml` has three positionals,
// the printer, the request and the file. Commands call this before they index the vector.
void NeedPositional(const Args& a, size_t n, const char* command) {
  if (a.positional.size() != n) Fail(2, std::string(command) + ": wrong number of arguments (drvui --help)");
}

// Arguments and the input file are checked before the printer is opened, so a bad command line
// ends with status 2 without touching the printer.
int Defaults(const Args& a) {
  NeedPositional(a, 1, "defaults");
  if (a.out.empty()) Fail(2, "defaults: -o DEVMODE is required");
  std::vector<BYTE> in;
  if (!a.in.empty()) in = ReadDevmodeFile(a.in);
  // Without --mode the value is 2, or 2 | 8 = 10 when --in gave a DEVMODE. A given --mode is used
  // as it stands: bit 8 is not added to it even when --in is present.
  const DWORD mode = a.mode.empty() ? (DM_OUT_BUFFER | (in.empty() ? 0 : DM_IN_BUFFER))
                                    : static_cast<DWORD>(Number(a.mode, "mode"));
  Printer printer(a.positional[0]);
  if (!a.module.empty()) Fail(2, "defaults: the printer's own module answers DocumentPropertiesW (no --module)");
  // The module must be there and export the entry; DocumentPropertiesW
  // answers both with -1 alone.
  {
    // The braces end the probe's hold on the module before DocumentPropertiesW is called, which
    // finds the module by itself from the printer.
    Module ui(printer.ConfigFile());
    ui.Export<void*>("DrvDocumentPropertySheets");
  }
  // With no buffers and mode 0 the call answers the number of bytes the output needs. That
  // includes the driver's private part, so the buffer cannot be sized from DEVMODEW alone.
  const LONG size = DocumentPropertiesW(nullptr, printer.handle(), printer.name(), nullptr, nullptr, 0);
  if (size <= 0) Fail(1, "DocumentPropertiesW answered no DEVMODE size");
  std::vector<BYTE> out(static_cast<size_t>(size));
  const LONG r = DocumentPropertiesW(nullptr, printer.handle(), printer.name(), reinterpret_cast<DEVMODEW*>(out.data()),
                                     in.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(in.data()), mode);
  // No sheet is prompted for by default, and success is then IDOK, which is 1. Zero and negative
  // answers are both failures here.
  if (r != 1) Fail(1, "DocumentPropertiesW failed (" + std::to_string(r) + ", error " + std::to_string(GetLastError()) + ")");
  // Tested after the call, so that a mode without bit 2 still reaches the driver and a failure of
  // the driver is reported first. Without that bit the buffer was not asked for, and nothing is
  // written to the file.
  if (!(mode & DM_OUT_BUFFER)) Fail(2, "defaults: mode " + a.mode + " writes no DEVMODE (add DM_OUT_BUFFER, 2)");
  WriteWhole(a.out, out.data(), out.size());
  std::printf("%s: %ld bytes\n", a.out.c_str(), static_cast<long>(size));
  return 0;
}

// Without a printer the DEVMODE names its family by the size of its private
// part; one of neither family's size is refused rather than handed to a
// module that would take it for its own.
std::u16string ConvertingModule(const std::vector<BYTE>& in, const std::string& path) {
  // Reading the header needs a DEVMODE that is really there. Convert guarantees it: this is
  // reached only without a printer, and mode 4, the one mode that reads no input, has already been
  // refused in that case.
  const WORD extra = reinterpret_cast<const DEVMODEW*>(in.data())->dmDriverExtra.get();
  if (extra == kStrataDriverExtra) return u"ZEHS_UI.DLL";
  if (extra == kDevmodeBytes - sizeof(DEVMODEW)) return kDefaultModule;
  Fail(2, "convert: " + path + " is a DEVMODE of neither driver family (a private part of " + std::to_string(extra) +
              " bytes): name its printer (--printer) or module (--module)");
}

// The parameters are printer name, input, output, the output's size in bytes (capacity going in,
// need coming out) and the CDM_ mode.
typedef BOOL(WINAPI* ConvertFn)(LPWSTR, DEVMODEW*, DEVMODEW*, LONG*, DWORD);

// Mode 1 converts into a DEVMODE that must exist beforehand, while modes 2 and 4 ask the module
// how large the result will be and start from a zeroed buffer. Both ways meet at the one
// converting call, and the result's own header decides how much is written.
int Convert(const Args& a) {
  NeedPositional(a, 2, "convert");
  if (a.mode.empty()) Fail(2, "convert: --mode 1|2|4 is required");
  const DWORD mode = static_cast<DWORD>(Number(a.mode, "mode"));
  if (mode != CDM_CONVERT && mode != CDM_CONVERT351 && mode != CDM_DRIVER_DEFAULT)
    Fail(2, "convert: mode " + a.mode + " is none of 1, 2, 4");
  const std::string& inPath = a.positional[0];
  const std::string& outPath = a.positional[1];
  std::vector<BYTE> in, out;
  // Mode 4 builds the default from the printer alone. IN still has to be named, because two
  // positionals are required, but it is not opened and the module gets a null input.
  if (mode != CDM_DRIVER_DEFAULT) in = ReadDevmodeFile(inPath);
  if (mode == CDM_CONVERT) {
    // The error_code form of exists keeps a file system error from being thrown as an exception
    // main does not catch. Such an error counts as a missing file and ends in the message about
    // --like.
    std::error_code ec;
    if (!a.like.empty()) out = ReadDevmodeFile(a.like);
    else if (std::filesystem::exists(outPath, ec)) out = ReadDevmodeFile(outPath);
    else Fail(2, "convert: mode 1 converts into an existing DEVMODE: --like DEVMODE");
  }
  // The printer is optional here, hence the pointer. It is declared before the module so that, on
  // leaving, the module is unloaded first and the printer closed after it.
  std::unique_ptr<Printer> printer;
  if (!a.printer.empty()) printer = std::make_unique<Printer>(a.printer);
  else if (mode == CDM_DRIVER_DEFAULT) Fail(2, "convert: mode 4 needs --printer PRINTER");
  // The DEVMODE itself is asked for its family only when the command line names neither a printer
  // nor a module.
  Module ui(printer || !a.module.empty() ? ModuleFor(a, printer.get()) : ConvertingModule(in, inPath));
  auto convert = ui.Export<ConvertFn>("DrvConvertDevMode");
  // For mode 1 this is the capacity of the target DEVMODE that was read into `out`; for the other
  // modes it is reset below and filled in by the module.
  LONG needed = static_cast<LONG>(out.size());
  LPWSTR name = printer ? printer->name() : nullptr;
  DEVMODEW* inDm = in.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(in.data());
  if (mode != CDM_CONVERT) {
    // Asked first for the size, as the spooler does.
    needed = 0;
    // Cleared so that an ERROR_INSUFFICIENT_BUFFER left by an earlier call cannot pass for this
    // one's answer. The expected result is a failure with just that error and a positive size;
    // even a success counts as wrong, since no buffer was given.
    SetLastError(0);
    if (convert(name, inDm, nullptr, &needed, mode) || GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed <= 0)
      Fail(1, "DrvConvertDevMode answered no size (error " + std::to_string(GetLastError()) + ")");
    out.assign(static_cast<size_t>(needed), 0);
  }
  if (!convert(name, inDm, reinterpret_cast<DEVMODEW*>(out.data()), &needed, mode))
    Fail(1, "DrvConvertDevMode failed (error " + std::to_string(GetLastError()) + ")");
  // The buffer can be larger than what the module put into it, so the header's size is written
  // rather than the buffer's. A header that claims more than the buffer holds is refused before
  // anything is read past the end.
  const DWORD size = ze::spooler::DevmodeSize(reinterpret_cast<const DEVMODEW*>(out.data()));
  if (size == 0 || size > out.size()) Fail(1, "DrvConvertDevMode left no whole DEVMODE");
  WriteWhole(outPath, out.data(), size);
  std::printf("%s: %lu bytes\n", outPath.c_str(), static_cast<unsigned long>(size));
  return 0;
}

struct CodeName {
  WORD code;
  const char* name;
};
// The names accepted on the command line, compared exactly and with case. A code that is not
// listed can still be given as a number.
constexpr CodeName kCodes[] = {
    {DC_FIELDS, "DC_FIELDS"}, {DC_PAPERS, "DC_PAPERS"}, {DC_PAPERSIZE, "DC_PAPERSIZE"},
    {DC_MINEXTENT, "DC_MINEXTENT"}, {DC_MAXEXTENT, "DC_MAXEXTENT"}, {DC_BINS, "DC_BINS"}, {DC_DUPLEX, "DC_DUPLEX"},
    {DC_SIZE, "DC_SIZE"}, {DC_EXTRA, "DC_EXTRA"}, {DC_VERSION, "DC_VERSION"}, {DC_DRIVER, "DC_DRIVER"},
    {DC_BINNAMES, "DC_BINNAMES"}, {DC_ENUMRESOLUTIONS, "DC_ENUMRESOLUTIONS"},
    {DC_FILEDEPENDENCIES, "DC_FILEDEPENDENCIES"}, {DC_TRUETYPE, "DC_TRUETYPE"}, {DC_PAPERNAMES, "DC_PAPERNAMES"},
    {DC_ORIENTATION, "DC_ORIENTATION"}, {DC_COPIES, "DC_COPIES"}, {DC_BINADJUST, "DC_BINADJUST"},
    {DC_EMF_COMPLIANT, "DC_EMF_COMPLIANT"}, {DC_DATATYPE_PRODUCED, "DC_DATATYPE_PRODUCED"},
    {DC_COLLATE, "DC_COLLATE"}, {DC_MANUFACTURER, "DC_MANUFACTURER"}, {DC_MODEL, "DC_MODEL"},
    {DC_PERSONALITY, "DC_PERSONALITY"}, {DC_PRINTRATE, "DC_PRINTRATE"}, {DC_PRINTRATEUNIT, "DC_PRINTRATEUNIT"},
    {DC_PRINTERMEM, "DC_PRINTERMEM"}, {DC_MEDIAREADY, "DC_MEDIAREADY"}, {DC_STAPLE, "DC_STAPLE"},
    {DC_PRINTRATEPPM, "DC_PRINTRATEPPM"}, {DC_COLORDEVICE, "DC_COLORDEVICE"}, {DC_NUP, "DC_NUP"},
    {DC_MEDIATYPENAMES, "DC_MEDIATYPENAMES"}, {DC_MEDIATYPES, "DC_MEDIATYPES"},
};

// A name from the table wins, and anything else must be a number. The range is tested before the
// cast because a WORD would wrap silently: 65536 would become 0 and ask for a different
// capability.
WORD CodeOf(const std::string& text) {
  for (const CodeName& c : kCodes)
    if (text == c.name) return c.code;
  const unsigned long v = Number(text, "capability code");
  if (v > 0xFFFF) Fail(2, "not a capability code: " + text);
  return static_cast<WORD>(v);
}

// The result is a DWORD, but failure is the value -1, so callers must look at it as a signed LONG.
typedef DWORD(WINAPI* CapsFn)(HANDLE, LPWSTR, WORD, void*, DEVMODEW*);

// Reads one fixed-width name field. A name that fills its field has no terminating null, so the
// search stops at `chars` as well as at a null.
std::string Name(const WCHAR* text, size_t chars) {
  size_t n = 0;
  while (n < chars && text[n]) ++n;
  return ze::Utf16ToUtf8(std::u16string(text, n));
}

// Element bytes of the array codes, and the names that go with their ids.
size_t ElementBytes(WORD code) {
  // Sizes and resolutions are pairs of 32-bit numbers, hence 8 bytes; names are fixed fields of
  // 2-byte characters. A result of 0 means Caps prints the answer alone, which holds for the plain
  // numbers and also for arrays not listed here, such as DC_MEDIATYPENAMES.
  switch (code) {
    case DC_PAPERS:
    case DC_BINS: return 2;
    case DC_PAPERSIZE:
    case DC_ENUMRESOLUTIONS: return 8;
    case DC_PAPERNAMES:
    case DC_MEDIAREADY: return 2 * kCapPaperNameChars;
    case DC_BINNAMES: return 2 * kCapBinNameChars;
    default: return 0;
  }
}

// Asks twice, as applications do: first without a buffer for the count, then with a buffer of that
// many elements. Ids and sizes get their names from a further call for the matching name code,
// joined by position.
int Caps(const Args& a) {
  NeedPositional(a, 2, "caps");
  const WORD code = CodeOf(a.positional[1]);
  std::vector<BYTE> in;
  if (!a.in.empty()) in = ReadDevmodeFile(a.in);
  Printer printer(a.positional[0]);
  Module ui(ModuleFor(a, &printer));
  auto caps = ui.Export<CapsFn>("DrvDeviceCapabilities");
  DEVMODEW* dm = in.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(in.data());
  // All calls go through this lambda, so the counting and the filling call see the same printer
  // and the same DEVMODE. A different DEVMODE could change the count and make the buffer the wrong
  // size.
  auto ask = [&](WORD c, void* output) { return caps(printer.handle(), printer.name(), c, output, dm); };
  const DWORD answer = ask(code, nullptr);
  // Printed as signed, so that an answer of 0xFFFFFFFF shows as -1.
  std::printf("%u %ld\n", code, static_cast<long>(static_cast<LONG>(answer)));
  if (static_cast<LONG>(answer) < 0) drvui::PrintModuleWords();
  const size_t element = ElementBytes(code);
  // A negative answer has been printed and is a valid result of the command, so the status stays
  // 0.
  if (!element || static_cast<LONG>(answer) <= 0) return 0;
  // The filling calls get buffers of the counting call's size, as an
  // application sizes them.
  auto fill = [&](WORD c, size_t bytes) {
    std::vector<BYTE> buf(bytes * answer, 0);
    const DWORD n = ask(c, buf.data());
    // The printing loop runs to `answer` over the values and over the names. A filling call with
    // another count would leave zeroed entries shown as real ones, or pair ids with the wrong
    // names.
    if (n != answer) Fail(1, "the filling call answered " + std::to_string(n) + " entries, the counting call " +
                                 std::to_string(answer));
    return buf;
  };
  const std::vector<BYTE> values = fill(code, element);
  std::vector<BYTE> names;
  // Papers and paper sizes are both listed in the order of DC_PAPERNAMES, so entry i of one
  // belongs to entry i of the other. For the name codes themselves `names` stays empty and each
  // name is printed once.
  if (code == DC_PAPERS || code == DC_PAPERSIZE) names = fill(DC_PAPERNAMES, 2 * kCapPaperNameChars);
  if (code == DC_BINS) names = fill(DC_BINNAMES, 2 * kCapBinNameChars);
  const WCHAR* nameAt = reinterpret_cast<const WCHAR*>(names.data());
  const size_t nameChars = code == DC_BINS ? kCapBinNameChars : kCapPaperNameChars;
  for (DWORD i = 0; i < answer; ++i) {
    // Byte offset of entry i: for DC_PAPERSIZE the third entry starts at 2 * 8 = 16, with its
    // first number at 16 and its second at 20.
    const BYTE* v = values.data() + i * element;
    std::string line;
    switch (code) {
      case DC_PAPERS:
      case DC_BINS: line = std::to_string(ze::LoadLe<WORD>(v)); break;
      case DC_PAPERSIZE:
      case DC_ENUMRESOLUTIONS:
        line = std::to_string(ze::LoadLe<LONG>(v)) + " " + std::to_string(ze::LoadLe<LONG>(v + 4));
        break;
      default: {
        // The text is copied into WCHAR storage because the values are kept as plain bytes. An
        // element of n bytes holds n / 2 characters.
        std::vector<WCHAR> t(element / 2);
        std::memcpy(t.data(), v, element);
        line = "\"" + Name(t.data(), t.size()) + "\"";
      }
    }
    if (!names.empty()) line += " \"" + Name(nameAt + i * nameChars, nameChars) + "\"";
    std::printf("  %s\n", line.c_str());
  }
  return 0;
}

typedef BOOL(WINAPI* JobAttrsFn)(HANDLE, DEVMODEW*, DWORD, LPBYTE);

// Needs a DEVMODE file, since the attributes describe a job with those settings.
int JobAttrs(const Args& a) {
  NeedPositional(a, 2, "jobattrs");
  std::vector<BYTE> in = ReadDevmodeFile(a.positional[1]);
  Printer printer(a.positional[0]);
  Module ui(ModuleFor(a, &printer));
  auto query = ui.Export<JobAttrsFn>("DrvQueryJobAttributes");
  // Zeroed, so a field the module leaves alone prints as 0. The level 3 in the call must agree
  // with this structure, because the export receives it as a bare byte pointer.
  ATTRIBUTE_INFO_3 info{};
  if (!query(printer.handle(), reinterpret_cast<DEVMODEW*>(in.data()), 3, reinterpret_cast<LPBYTE>(&info)))
    Fail(1, "DrvQueryJobAttributes failed");
  std::printf("jobPagesPerSide %lu\ndriverPagesPerSide %lu\nnupBorderFlags %lu\njobPageOrderFlags %lu\n"
              "driverPageOrderFlags %lu\njobCopies %lu\ndriverCopies %lu\ncolourOptimisation %lu\n"
              "printQuality %d\nyResolution %d\n",
              static_cast<unsigned long>(info.dwJobNumberOfPagesPerSide),
              static_cast<unsigned long>(info.dwDrvNumberOfPagesPerSide),
              static_cast<unsigned long>(info.dwNupBorderFlags), static_cast<unsigned long>(info.dwJobPageOrderFlags),
              static_cast<unsigned long>(info.dwDrvPageOrderFlags),
              static_cast<unsigned long>(info.dwJobNumberOfCopies),
              static_cast<unsigned long>(info.dwDrvNumberOfCopies),
              static_cast<unsigned long>(info.dwColorOptimization), info.dmPrintQuality, info.dmYResolution);
  return 0;
}

typedef BOOL(WINAPI* PrinterEventFn)(LPWSTR, INT, DWORD, LONG_PTR);
typedef BOOL(WINAPI* UpgradeFn)(DWORD, LPBYTE);

// Plays one installation event and then shows its lasting effect: the printer data values now set
// and the mode of the machine INI. Data that was there before the event is printed too.
int Event(const Args& a) {
  NeedPositional(a, 2, "event");
  const std::string& what = a.positional[1];
  // The name is checked before the printer is opened. The choice further down can then treat
  // whatever is not "initialize" or "upgrade" as refresh.
  if (what != "initialize" && what != "refresh" && what != "upgrade")
    Fail(2, "event: unknown event " + what + " (initialize, refresh, upgrade)");
  Printer printer(a.positional[0]);
  Module ui(ModuleFor(a, &printer));
  if (what == "upgrade") {
    // Level 1 carries the printer's name and the old driver directory; the latter is passed as
    // null.
    DRIVER_UPGRADE_INFO_1 info{printer.name(), nullptr};
    if (!ui.Export<UpgradeFn>("DrvUpgradePrinter")(1, reinterpret_cast<LPBYTE>(&info)))
      Fail(1, "DrvUpgradePrinter failed (error " + std::to_string(GetLastError()) + ")");
  } else {
    const INT event = what == "initialize" ? PRINTER_EVENT_INITIALIZE : PRINTER_EVENT_CACHE_REFRESH;
    if (!ui.Export<PrinterEventFn>("DrvPrinterEvent")(printer.name(), event, PRINTER_EVENT_FLAG_NO_UI, 0))
      Fail(1, "DrvPrinterEvent failed");
  }
  // A value that is missing, or longer than the buffer, is skipped without a message, so the list
  // shows only what could be read.
  for (const char16_t* name : {u"PrinterData", u"FreeMem", u"DirectRaster", u"DeviceOption", u"SourceOption",
                               u"PunchUnit", u"DefaultFont", u"ColorModule3", u"SuperColor3", u"CompressModule3"}) {
    // The buffer is zeroed and two bytes fewer are offered than it has, so a null character
    // remains after even the longest text that fits, 510 bytes.
    BYTE data[512] = {};
    DWORD type = 0, needed = 0;
    if (GetPrinterDataW(printer.handle(), const_cast<LPWSTR>(name), &type, data, sizeof data - 2, &needed) !=
        ERROR_SUCCESS)
      continue;
    std::string value;
    if (type == REG_DWORD) {
      DWORD v = 0;
      std::memcpy(&v, data, sizeof v);
      value = std::to_string(v);
    } else {
      // Whatever is not a REG_DWORD is shown as UTF-16 text. The stored size may count
      // terminators: "AB" stored in 6 bytes gives 3 characters, and the trailing null is then
      // removed.
      std::u16string text(reinterpret_cast<const char16_t*>(data), needed / 2);
      while (!text.empty() && text.back() == 0) text.pop_back();
      value = "\"" + ze::Utf16ToUtf8(text) + "\"";
    }
    std::printf("%s %s\n", ze::Utf16ToUtf8(name).c_str(), value.c_str());
  }
  WCHAR common[MAX_PATH];
  if (SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_CURRENT, common))) {
    std::u16string ini = std::u16string(common) + u"\\Zepdata\\Drv\\ZEBJ\\ZEBJ.INI";
    // An INI whose mode cannot be had is no failure of the event; the line is simply left out.
    const DWORD mode = GetFileModeW(ini.c_str());
    if (mode != ZE_MODE_INVALID) std::printf("ZEBJ.INI mode %04o\n", static_cast<unsigned>(mode));
  }
  return 0;
}

// Decodes a DEVMODE of either family. The vector must hold at least dmSize + dmDriverExtra bytes,
// because both parts are copied by those sizes; Show gets that from ReadDevmodeFile and Sheet by
// trimming its output first.
void PrintDevmode(const std::vector<BYTE>& in) {
  const auto* h = reinterpret_cast<const DEVMODEW*>(in.data());
  const WORD pub = h->dmSize.get(), extra = h->dmDriverExtra.get();
  std::printf("size %zu (public %u, private %u)\n", in.size(), pub, extra);
  // The private part's size tells the family: each decodes with its own
  // field table, the public part being the one both share.
  const bool strata = extra == kStrataDriverExtra;
  // A private part that is not of the strata size is decoded with the other family's table,
  // whatever its length.
  const size_t whole = strata ? kStrataDevmodeSize : kDevmodeBytes;
  // Fields are decoded from a zero-padded copy, each part at its own place:
  // a shorter public part leaves the private part where this driver keeps it.
  std::vector<BYTE> padded(whole, 0);
  // At most 220 bytes are taken for the public part. With a 188-byte one the last 32 bytes stay
  // zero, so its missing fields are printed as zeros instead of being read from private data.
  std::memcpy(padded.data(), in.data(), std::min<size_t>(pub, sizeof(DEVMODEW)));
  if (pub == sizeof(DEVMODEW))
    std::memcpy(padded.data() + sizeof(DEVMODEW), in.data() + pub, std::min<size_t>(extra, whole - sizeof(DEVMODEW)));
  else if (extra)
    std::printf("# the public part is not of 220 bytes: the private fields are not decoded\n");
  size_t count = 0;
  // The offsets in both tables count from the start of the whole DEVMODE, which is why the padded
  // copy needs the private part at its fixed place.
  const DevmodeField* fields = strata ? StrataDevmodeFields(&count) : DevmodeFields(&count);
  for (size_t i = 0; i < count; ++i) {
    // Fields at offset 220 and beyond are private. They are passed over when the public part has
    // another size, since their bytes were not copied.
    const bool inPublic = fields[i].offset < sizeof(DEVMODEW);
    if (!inPublic && pub != sizeof(DEVMODEW)) continue;
    std::printf("%s %s\n", fields[i].name, FormatDevmodeField(padded.data(), fields[i]).c_str());
  }
}

// Works from the file alone: no printer is opened and no module loaded, so it can be used for a
// DEVMODE whose driver is not installed.
int Show(const Args& a) {
  NeedPositional(a, 1, "show");
  PrintDevmode(ReadDevmodeFile(a.positional[0]));
  return 0;
}

// Ten characters and the null, such as 0x80004005, fit the buffer.
std::string Hex(HRESULT hr) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(hr));
  return text;
}

// The provider of the printer's module, created and bound as the print
// system does.
class BoundProvider {
 public:
  // Goes from the class object to the provider and then to the printer. Each step fails the
  // command with its own message, so an object that exists is bound and ready for conversions.
  BoundProvider(const std::u16string& module, Printer& printer) : module_(module) {
    typedef HRESULT(WINAPI * GetClassObjectFn)(REFCLSID, REFIID, LPVOID*);
    auto get = module_.Export<GetClassObjectFn>("DllGetClassObject");
    ComPtr<IClassFactory> factory;
    // The factory is needed only to create the provider and is released when the constructor ends,
    // while the module is still loaded.
    HRESULT hr = get(CLSID_PTProvider, IClassFactory::iid, reinterpret_cast<void**>(factory.ReleaseAndGetAddressOf()));
    if (FAILED(hr)) Fail(1, "the module serves no PrintTicket provider (" + Hex(hr) + ")");
    hr = factory->CreateInstance(nullptr, IPrintTicketProvider::iid,
                                 reinterpret_cast<void**>(provider_.ReleaseAndGetAddressOf()));
    if (FAILED(hr)) Fail(1, "the PrintTicket provider cannot be created (" + Hex(hr) + ")");
    SHIMOPTS options = 0;
    DWORD flags = 0;
    INT count = 0;
    BSTR* namespaces = nullptr;
    hr = provider_->BindPrinter(printer.handle(), 1, &options, &flags, &count, &namespaces);
    // The namespace strings and their array belong to the caller once the call returns. They are
    // freed before the result is looked at, so a failed bind does not leak them; with a count of 0
    // the loop does nothing and freeing null is harmless.
    for (INT i = 0; i < count; ++i) SysFreeString(namespaces[i]);
    CoTaskMemFree(namespaces);
    if (FAILED(hr)) Fail(1, "BindPrinter failed (" + Hex(hr) + ")");
  }
  // The provider's code is in the module, so its last Release has to happen before the module is
  // unloaded.
  ~BoundProvider() { provider_.Reset(); }
  IPrintTicketProvider* operator->() const { return provider_.Get(); }

 private:
  Module module_;  // outlives the provider
  ComPtr<IPrintTicketProvider> provider_;
};

// The DEVMODE the printer starts from, built by the driver without an input. The size is asked
// first, because the private part differs between drivers. Ticket uses it as the base of a
// conversion, and Sheet to show what the device sheet left behind.
std::vector<BYTE> PrinterDefaultDevmode(Printer& printer) {
  const LONG size = DocumentPropertiesW(nullptr, printer.handle(), printer.name(), nullptr, nullptr, 0);
  if (size <= 0) Fail(1, "DocumentPropertiesW answered no DEVMODE size");
  std::vector<BYTE> out(static_cast<size_t>(size));
  if (DocumentPropertiesW(nullptr, printer.handle(), printer.name(), reinterpret_cast<DEVMODEW*>(out.data()), nullptr,
                          DM_OUT_BUFFER) != 1)
    Fail(1, "the printer's default DEVMODE cannot be built");
  return out;
}

// One request per call, each writing one file. Input files are read before the printer is opened,
// and the output is written only after the provider succeeded, so a failed conversion leaves an
// existing output file alone.
int Ticket(const Args& a) {
  // The request word is read from index 1 next, so at least two positionals must be there; the
  // exact count depends on the request and is checked in each branch.
  if (a.positional.size() < 2) Fail(2, "ticket: PRINTER and caps, todevmode or fromdevmode (drvui --help)");
  const std::string& what = a.positional[1];
  if (a.out.empty()) Fail(2, "ticket: -o FILE is required");
  if (what == "caps") {
    NeedPositional(a, 2, "ticket caps");
    // Stays null without --ticket, and the provider is then asked for its capabilities without
    // regard to a ticket.
    ComPtr<IXMLDOMDocument2> ticket;
    if (!a.ticket.empty()) ticket = drvui::ReadXmlFile(a.ticket);
    Printer printer(a.positional[0]);
    BoundProvider provider(ModuleFor(a, &printer), printer);
    ComPtr<IXMLDOMDocument2> caps;
    const HRESULT hr = provider->GetPrintCapabilities(ticket.Get(), caps.ReleaseAndGetAddressOf());
    if (FAILED(hr) || !caps) Fail(1, "GetPrintCapabilities failed (" + Hex(hr) + ")");
    drvui::WriteXmlFile(a.out, caps.Get());
  } else if (what == "todevmode") {
    NeedPositional(a, 3, "ticket todevmode");
    ComPtr<IXMLDOMDocument2> ticket = drvui::ReadXmlFile(a.positional[2]);
    std::vector<BYTE> in;
    if (!a.in.empty()) in = ReadDevmodeFile(a.in);
    Printer printer(a.positional[0]);
    // The ticket is applied on top of a DEVMODE, so there must be one: without --in it is the
    // printer's default.
    if (in.empty()) in = PrinterDefaultDevmode(printer);
    BoundProvider provider(ModuleFor(a, &printer), printer);
    ULONG size = 0;
    DEVMODEW* out = nullptr;
    const HRESULT hr = provider->ConvertPrintTicketToDevMode(ticket.Get(), static_cast<ULONG>(in.size()),
                                                             reinterpret_cast<DEVMODEW*>(in.data()), &size, &out);
    // A success code without a DEVMODE is treated as a failure too, because the copy below starts
    // from that pointer.
    if (FAILED(hr) || !out) Fail(1, "ConvertPrintTicketToDevMode failed (" + Hex(hr) + ")");
    // The provider allocated the result and the caller must free it. Copying it first and freeing
    // it at once means that a failing write cannot leak it.
    const std::vector<BYTE> bytes(reinterpret_cast<const BYTE*>(out), reinterpret_cast<const BYTE*>(out) + size);
    GlobalFree(out);
    WriteWhole(a.out, bytes.data(), bytes.size());
  } else if (what == "fromdevmode") {
    NeedPositional(a, 3, "ticket fromdevmode");
    std::vector<BYTE> in = ReadDevmodeFile(a.positional[2]);
    Printer printer(a.positional[0]);
    BoundProvider provider(ModuleFor(a, &printer), printer);
    // The provider writes its settings into a document it is given, so it needs one with a
    // PrintTicket root element to start from. The length passed below leaves out the terminating
    // null.
    static constexpr char kEmpty[] =
        "<psf:PrintTicket xmlns:psf=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework\" "
        "version=\"1\"/>";
    ComPtr<IXMLDOMDocument2> ticket = drvui::LoadXml(kEmpty, sizeof kEmpty - 1, "the empty ticket");
    const HRESULT hr = provider->ConvertDevModeToPrintTicket(static_cast<ULONG>(in.size()),
                                                             reinterpret_cast<DEVMODEW*>(in.data()), ticket.Get());
    if (FAILED(hr)) Fail(1, "ConvertDevModeToPrintTicket failed (" + Hex(hr) + ")");
    drvui::WriteXmlFile(a.out, ticket.Get());
  } else {
    // Fail does not return, so the line that reports the file as written is reached only after one
    // of the three requests has finished.
    Fail(2, "ticket: unknown request " + what + " (caps, todevmode, fromdevmode)");
  }
  std::printf("%s written\n", a.out.c_str());
  return 0;
}

// The order matters within the program: Sheet uses one index for this list and for the two
// snapshots ReadPrinterData takes.
constexpr const char16_t* kPrinterDataNames[] = {u"DeviceOption",      u"SourceOption",  u"PunchUnit",
                                                  u"EnvDocContents",    u"EnvWarningDisplay", u"PrinterAccess",
                                                  u"DuplexTray"};

// Gives one entry per name, with false for a value that is absent, so that two snapshots can be
// compared index by index.
std::vector<std::pair<bool, DWORD>> ReadPrinterData(Printer& printer) {
  std::vector<std::pair<bool, DWORD>> values;
  for (const char16_t* name : kPrinterDataNames) {
    DWORD type = 0, value = 0, needed = 0;
    // Only four bytes are offered. A longer value makes the call fail and is therefore recorded as
    // absent.
    const bool present = GetPrinterDataW(printer.handle(), const_cast<LPWSTR>(name), &type,
                                         reinterpret_cast<LPBYTE>(&value), sizeof value, &needed) == ERROR_SUCCESS;
    values.emplace_back(present, value);
  }
  return values;
}

typedef LONG(WINAPI* SheetFn)(void*, LONG_PTR);

// The module's sheet function, as the host calls it.
SheetFn g_sheet = nullptr;
// The host's callback has no room for the module's function, since its parameter already carries
// the header, so the function comes from g_sheet. That must be set before the host runs and its
// module must stay loaded meanwhile; only one sheet can be open this way at a time.
LONG CALLBACK CallSheet(PROPSHEETUI_INFO* info, LPARAM lparam) { return g_sheet(info, lparam); }

// Opens the sheet, lets the script or a person work on it, then prints what came of it. The state
// of the printer is recorded before and after, so that the report can tell what the sheet changed.
int Sheet(const Args& a) {
  NeedPositional(a, 1, "sheet");
  // Equal sides mean neither or both were given: with no script and no window it is true == true,
  // with both it is false == false. Exactly one of them makes the sides differ.
  if (a.script.empty() == !a.window) Fail(2, "sheet: --script FILE or --window is required, not both");
  std::vector<drvui::Action> actions;
  // The display is tested and the script parsed before the printer and the module are touched, so
  // errors in either show up without a sheet having opened.
  if (a.window) drvui::NeedDisplay();
  else actions = drvui::ReadSheetScript(a.script);
  std::vector<BYTE> in;
  if (!a.in.empty()) in = ReadDevmodeFile(a.in);
  // The device sheet's header has no place for a DEVMODE, so one given by --in is refused rather
  // than ignored.
  if (a.device && !in.empty()) Fail(2, "sheet: the printer's sheet takes no --in");
  Printer printer(a.positional[0]);
  Module ui(ModuleFor(a, &printer));
  g_sheet = ui.Export<SheetFn>(a.device ? "DrvDevicePropertySheets" : "DrvDocumentPropertySheets");
  // Taken before the sheet can write anything. Emptying the list of spooler calls on the next line
  // serves the same end: calls made while the printer was being opened are not reported as the
  // sheet's.
  const auto before = ReadPrinterData(printer);
  ze::spooler::TakeSpoolerCalls();

  std::vector<BYTE> out(kDevmodeBytes, 0);
  // Both headers are declared out here because `header` holds the address of one of them while the
  // sheet runs; inside the branches they would be gone by then.
  DOCUMENTPROPERTYHEADER doc{};
  DEVICEPROPERTYHEADER dev{};
  LPARAM header;
  if (a.device) {
    dev = {sizeof dev, 0, printer.handle(), printer.name()};
    header = reinterpret_cast<LPARAM>(&dev);
  } else {
    // The output holds the driver's DEVMODE size; the mode says what it takes.
    const DWORD mode = a.mode.empty() ? (DM_IN_PROMPT | DM_OUT_BUFFER | (in.empty() ? 0 : DM_IN_BUFFER))
                                      : static_cast<DWORD>(Number(a.mode, "mode"));
    // By default the mode is 4 | 2 = 6, and 6 | 8 = 14 with --in. The output size tells the module
    // how much room it has, and the input pointer is null when no file was given.
    doc = {sizeof doc, 0, printer.handle(), printer.name(), in.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(in.data()),
           reinterpret_cast<DEVMODEW*>(out.data()), static_cast<DWORD>(out.size()), mode};
    header = reinterpret_cast<LPARAM>(&doc);
  }
  std::string error;
  // A dialog the script did not answer is reported; in a window a person
  // answers it.
  ze::ui::RequireDialogScripts(!a.window);
  // Discards what may already have been recorded, so that the list read after the run names only
  // dialogs of this sheet.
  ze::ui::TakeUnscriptedDialogs();
  ze::ui::UsePaletteDevice(a.palette);
  drvui::SheetViews views(a.png, a.dump, a.check);
  // The host calls the lambda while the sheet is open, and its result says whether the sheet is
  // accepted. Pictures and control dumps need live windows, so they are made in there, after the
  // script and before the return.
  ze::ui::SheetOutcome o = ze::ui::RunPropertySheetUI(CallSheet, header, [&](ze::ui::OpenSheet& s) {
    if (a.window) return drvui::RunSheetWindow(s, error);
    const bool accepted = drvui::PlaySheetScript(s, actions, error);
    // The pages as the script left them, before the sheet closes.
    std::string failed;
    if (!views.ShowSheet(s, failed)) error = "the picture " + failed + " could not be made or written";
    return accepted;
  });
  // Covers pictures that failed during the script, such as those of its dialogs. An error already
  // recorded is kept, being the earlier cause.
  if (error.empty() && !views.failed().empty()) error = "the picture " + views.failed() + " could not be made or written";
  // The dialog settings, leftover answers and g_sheet are put back before any of the checks below
  // can leave the function by Fail.
  ze::ui::RequireDialogScripts(false);
  ze::ui::ClearDialogAnswers();
  const std::vector<ze::ui::MessageBoxShown> boxes = ze::ui::TakeMessageBoxes();
  g_sheet = nullptr;
  // The failures are tested from the most basic to the most specific: a sheet that did not open,
  // then an error of the script or its pictures, then dialog errors, then layout problems. Just
  // the first one found ends the command.
  if (o.init <= 0) Fail(1, "the sheet did not open (" + std::to_string(o.init) + ")");
  if (!error.empty()) Fail(1, error);
  if (!drvui::DialogErrors().empty()) Fail(1, drvui::DialogErrors().front());
  if (const int problems = views.ReportProblems()) Fail(1, std::to_string(problems) + " problems in the windows shown");

  std::printf("sheet \"%s\": %zu pages", ze::Utf16ToUtf8(o.title).c_str(), o.pages);
  for (const std::u16string& t : o.titles) std::printf(" \"%s\"", ze::Utf16ToUtf8(t).c_str());
  std::printf("\n%s, result %ld\n", o.accepted ? "accepted" : "cancelled", static_cast<long>(o.result));
  for (const ze::ui::MessageBoxShown& b : boxes)
    std::printf("message box \"%s\": \"%s\"\n", ze::Utf16ToUtf8(b.caption).c_str(), ze::Utf16ToUtf8(b.text).c_str());
  for (UINT id : ze::ui::TakeUnscriptedDialogs()) std::printf("unscripted dialog %u (cancelled)\n", id);
  // Placed after the message boxes are printed, since those usually tell why a page refused, and
  // before the DEVMODE is handled, so that a refused OK writes no file.
  drvui::FailOnRefusedOk(o);

  const auto after = ReadPrinterData(printer);
  // The whole pair is compared, so a value that newly appeared is marked as written even if it is
  // 0. A value rewritten unchanged is not marked, and one that vanished is not listed.
  for (size_t i = 0; i < after.size(); ++i)
    if (after[i].first)
      std::printf("printer data %s %lu%s\n", ze::Utf16ToUtf8(kPrinterDataNames[i]).c_str(),
                  static_cast<unsigned long>(after[i].second), after[i] != before[i] ? " (written)" : "");
  for (const ze::spooler::SpoolerCall& c : ze::spooler::TakeSpoolerCalls())
    if (c.kind == ze::spooler::SpoolerCall::kSetPrinter)
      std::printf("SetPrinter level %lu value %lu\n", static_cast<unsigned long>(c.level),
                  static_cast<unsigned long>(c.value));

  // The device sheet returns no DEVMODE, so the printer's default is built anew; it has to be read
  // after the sheet closed to show its changes.
  if (a.device) out = PrinterDefaultDevmode(printer);
  const DWORD size = ze::spooler::DevmodeSize(reinterpret_cast<const DEVMODEW*>(out.data()));
  // A sheet may end without giving a DEVMODE, for instance when it is cancelled. That is a normal
  // end with status 0, and the -o file is left alone.
  if (size == 0 || size > out.size()) {
    std::printf("no DEVMODE written\n");
    return 0;
  }
  // Cuts the buffer to the DEVMODE in it, which PrintDevmode's size line and the written file both
  // depend on.
  out.resize(size);
  PrintDevmode(out);
  // A person who cancelled the window keeps the DEVMODE file as it was.
  if (!a.out.empty() && (o.accepted || !a.window)) WriteWhole(a.out, out.data(), out.size());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    Usage(stderr);
    return 2;
  }
  const std::string command = argv[1];
  if (command == "--help" || command == "-h" || command == "help") {
    Usage(stdout);
    return 0;
  }
  // Handed over before Parse, because the xps commands read the raw arguments themselves. The
  // declaration names a function of the global namespace, which works because main stands outside
  // the unnamed one.
  if (command == "xps") { extern int DrvuiXps(int, char**); return DrvuiXps(argc, argv); }
  // A --help anywhere wins over the command, even where it would have been the value of an option,
  // so help can be had without valid arguments.
  for (int i = 2; i < argc; ++i)
    if (std::strcmp(argv[i], "--help") == 0) {
      Usage(stdout);
      return 0;
    }
  try {
    // Parsing is inside the try because bad options fail in the same way as the commands do.
    // Options are parsed before the command is looked at, so with both wrong the option is
    // reported.
    const Args a = Parse(argc, argv, 2);
    if (command == "defaults") return Defaults(a);
    if (command == "convert") return Convert(a);
    if (command == "caps") return Caps(a);
    if (command == "jobattrs") return JobAttrs(a);
    if (command == "show") return Show(a);
    if (command == "event") return Event(a);
    if (command == "ticket") return Ticket(a);
    if (command == "sheet") return Sheet(a);
    Fail(2, "unknown command " + command + " (drvui --help)");
  } catch (const Failure& f) {
    // By the time this runs, the exception has destroyed the command's printer, provider and
    // module objects. The status is the one given to Fail: 1 for a failed call, 2 for bad
    // arguments or files.
    return f.status;
  }
}

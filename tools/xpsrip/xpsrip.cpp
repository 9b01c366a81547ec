// xpsrip: renders an XPS document into a printer job file through a render
// filter module, loaded and driven the way the print pipeline drives it.

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pipeline/pipeline_host.h"
#include "platform/spooler/spooler.h"
#include "platform/strings/wide.h"

namespace {

constexpr CLSID kPclFilterClass = {0x0B8D4A9A, 0xF80A, 0x49FE, {0xA4, 0xE2, 0x6E, 0x5C, 0xBF, 0xB7, 0xCA, 0x99}};

// The stream is the caller's choice: --help prints to stdout and the run ends with 0, a usage
// error prints to stderr and the run ends with 2.
void Usage(FILE* to) {
  std::fprintf(to,
               "usage: xpsrip [--printer DIR] [--ticket FILE] [--filter pcl|strata] INPUT.xps -o OUTPUT\n"
               "Renders an XPS document into a printer job file.\n"
               "  --printer DIR   printer folder (printer data values, capability file, modules);\n"
               "                  default: the filter's sample printer installed beside xpsrip\n"
               "                  (printers/printer-pcl, printers/printer-strata)\n"
               "  --ticket FILE   the user's default print ticket (XML); default: a ticket that sets nothing\n"
               "  --filter NAME   pcl (ZEXVFilterPCL, default) or strata (ZEXWFilterStrata)\n"
               "  -o OUTPUT       the job file; written only when the whole job succeeds\n"
               "  --help          this text\n");
}

// Asks the kernel for the running binary's path, so the modules and sample printers are found
// beside xpsrip whatever the current folder is.
std::string ModuleFolder() {
  char buf[4096];
  // readlink writes no terminating NUL and cuts a longer path silently. One byte is held back so
  // that buf[n] below stays inside the buffer.
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  buf[n] = 0;
  return std::filesystem::path(buf).parent_path().string();
}

// The printer of --printer DIR: the folder registered under its own name and
// opened, as the spooler would hand it to the pipeline.
class SamplePrinter {
 public:
  // Open may fail before there is a handle, so only an opened printer is closed.
  ~SamplePrinter() {
    if (handle_) ClosePrinter(handle_);
  }
  // Registers the folder first, because OpenPrinterW looks the printer up by the name given there.
  // False from either step means that the printer cannot be used.
  bool Open(const std::string& folder) {
    std::error_code ec;
    const std::filesystem::path path = std::filesystem::absolute(folder, ec).lexically_normal();
    std::string leaf = path.filename().string();
    // A trailing slash survives lexically_normal and leaves filename() empty: for
    // "printers/printer-pcl/" the parent path is "printers/printer-pcl", whose last part gives the
    // name "printer-pcl".
    if (leaf.empty()) leaf = path.parent_path().filename().string();
    name_ = ze::Utf8ToUtf16(leaf);
    if (!ze::spooler::RegisterPrinterFolder(name_, path.string())) return false;
    return OpenPrinterW(name_.data(), &handle_, nullptr) && handle_;
  }
  const std::u16string& Name() const { return name_; }
  HANDLE Handle() const { return handle_; }

 private:
  std::u16string name_;
  HANDLE handle_ = nullptr;
};

// One PJL page block of the job: what it asks of the printer and its bytes
// up to the next block (the page's PCL included).
struct PageBlock {
  // PageBlocks fills these by position, so their order must match its initialiser. A setting the
  // block does not name holds "?".
  std::string language, paper, resolution, bits, mode;
  size_t bytes = 0;
};

// Returns the text between the first occurrence of key and the end of that line, or "?" when the
// key is absent. The key carries its own "=": in "@PJL SET RESOLUTION=600" the key "@PJL SET
// RESOLUTION=" leaves "600" at the start of the value.
std::string PjlValue(std::string_view block, std::string_view key) {
  const size_t at = block.find(key);
  if (at == std::string_view::npos) return "?";
  const size_t start = at + key.size();
  const size_t end = block.find('\n', start);
  return std::string(block.substr(start, end == std::string_view::npos ? end : end - start));
}

// Cuts the finished job at every escape sequence that enters PJL, then keeps the blocks that open
// a page. With marks at 0, 5000 and 9000 in a job of 9040 bytes, and a last block starting with
// neither JOB nor RESET, the result is two blocks of 5000 and 4000 bytes; the last 40 bytes count
// for no page.
std::vector<PageBlock> PageBlocks(const std::string& job) {
  static const std::string kUel = "\x1b%-12345X@PJL\r\n";
  std::vector<size_t> starts;
  for (size_t at = job.find(kUel); at != std::string::npos; at = job.find(kUel, at + 1)) starts.push_back(at);
  std::vector<PageBlock> pages;
  for (size_t i = 0; i < starts.size(); ++i) {
    // A block ends at the next mark of whatever kind, so a block that is skipped below adds
    // nothing to the page before it.
    const size_t end = i + 1 < starts.size() ? starts[i + 1] : job.size();
    std::string_view block(job.data() + starts[i], end - starts[i]);
    // Each start is a full match of kUel, so the block is at least that long and substr cannot
    // throw.
    const std::string_view head = block.substr(kUel.size());
    if (!head.starts_with("@PJL JOB") && !head.starts_with("@PJL RESET")) continue;
    pages.push_back({PjlValue(block, "@PJL ENTER LANGUAGE="), PjlValue(block, "@PJL SET PAPER="), PjlValue(block, "@PJL SET RESOLUTION="),
                     PjlValue(block, "@PJL SET BITSPERPIXEL="), PjlValue(block, "@PJL SET RENDERMODE="),
                     block.size()});
  }
  return pages;
}

// The temporary output, removed when a signal ends the run.
char g_temp_path[4096];
// A signal handler may only rely on a type like this one. The path above is a plain array for a
// similar reason: the handler can use it without touching a std::string.
volatile std::sig_atomic_t g_temp_armed = 0;

// The default action is put back before the signal is raised again, so the process ends by that
// signal and its parent sees it as killed, not as a normal exit. The signal is blocked while the
// handler runs, so it takes effect on return.
void RemoveTempAndDie(int signal) {
  if (g_temp_armed) unlink(g_temp_path);
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

void ArmTemp(const std::string& path) {
  // Path first, then the flag, then the handlers: a handler that runs finds a complete path to
  // unlink.
  std::snprintf(g_temp_path, sizeof g_temp_path, "%s", path.c_str());
  g_temp_armed = 1;
  struct sigaction action = {};
  action.sa_handler = RemoveTempAndDie;
  sigemptyset(&action.sa_mask);
  for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaction(s, &action, nullptr);
}

// Used on the failure paths of main once ArmTemp has run. Removing a file that was not yet created
// does no harm, as the result is ignored.
void DropTemp() {
  g_temp_armed = 0;
  std::remove(g_temp_path);
}

// Compares device and inode, not names, so a symbolic or hard link to the input is recognised too.
// A path that does not exist makes the answer false, which lets a new output name through.
bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Refuses an output that cannot be written, or that would overwrite the
// input, before anything is rendered. Empty when the output is usable.
std::string CheckOutput(const std::string& input, const std::string& output, const std::string& temp) {
  namespace fs = std::filesystem;
  // The calls below take ec so that a file system error counts as "not a folder" and does not
  // throw.
  std::error_code ec;
  if (fs::is_directory(output, ec)) return output + " is a folder; -o takes the name of the job file";
  // A bare name such as "job.prn" has an empty parent; making it absolute first yields the current
  // folder.
  const fs::path folder = fs::absolute(output, ec).parent_path();
  if (!fs::is_directory(folder, ec)) return "the output folder " + folder.string() + " does not exist";
  if (SameFile(input, output)) return output + " is the input document itself; choose another output";
  // Input "doc.part" with "-o doc" would meet this: the render would write over the document, and
  // a failed run would delete it.
  if (SameFile(input, temp)) return temp + ", the temporary output, is the input document itself; choose another output";
  return {};
}

}  // namespace

// Checks everything it can before rendering, then loads the filter, runs the job into a temporary
// file and renames that to the output. Returns 2 for a wrong command line, 1 for a failure after
// that, 0 when the job is in place.
int main(int argc, char** argv) {
  std::string printer, ticket_file, filter = "pcl", input, output;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Steps i past the option's value, so the loop does not see it as an argument of its own. The
    // value is taken as it stands, even with a leading dash.
    auto value = [&](std::string* out) {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "xpsrip: %s needs a value\n", a.c_str());
        return false;
      }
      *out = argv[++i];
      return true;
    };
    if (a == "--help" || a == "-h") {
      Usage(stdout);
      return 0;
    } else if (a == "--printer") {
      if (!value(&printer)) return 2;
    } else if (a == "--ticket") {
      if (!value(&ticket_file)) return 2;
    } else if (a == "--filter") {
      if (!value(&filter)) return 2;
    } else if (a == "-o") {
      if (!value(&output)) return 2;
    } else if (!a.empty() && a[0] == '-') {
      std::fprintf(stderr, "xpsrip: unknown option %s\n", a.c_str());
      Usage(stderr);
      return 2;
    } else if (input.empty()) {
      input = a;
    } else {
      std::fprintf(stderr, "xpsrip: more than one input\n");
      return 2;
    }
  }
  if (input.empty() || output.empty()) {
    Usage(stderr);
    return 2;
  }
  std::string module_name;
  if (filter == "pcl") module_name = "ZEXVFilterPCL.so";
  else if (filter == "strata") module_name = "ZEXWFilterStrata.so";
  else {
    std::fprintf(stderr, "xpsrip: unknown filter \"%s\" (pcl or strata)\n", filter.c_str());
    return 2;
  }
  // The temporary file lies beside the output, hence on the same file system, where a rename
  // replaces the target in one step.
  const std::string temp = output + ".part";
  if (const std::string refused = CheckOutput(input, output, temp); !refused.empty()) {
    std::fprintf(stderr, "xpsrip: %s\n", refused.c_str());
    return 1;
  }
  if (printer.empty()) {
    // The filter's own sample printer, installed beside the binaries.
    printer = ModuleFolder() + "/printers/printer-" + filter;
    if (!std::filesystem::is_directory(printer)) {
      std::fprintf(stderr, "xpsrip: no --printer given, and the sample printer %s is not installed\n", printer.c_str());
      return 1;
    }
  }

  ze::xps::PipelineHostOptions options;
  options.package_path = input;
  options.printer_name = u"XPS Printer";
  if (!ticket_file.empty()) {
    std::ifstream f(ticket_file, std::ios::binary);
    if (!f) {
      std::fprintf(stderr, "xpsrip: cannot read ticket %s\n", ticket_file.c_str());
      return 1;
    }
    options.user_print_ticket.assign(std::istreambuf_iterator<char>(f), {});
  }
  // Declared before the host, so it is destroyed after it on every return: the printer handle the
  // host was given stays open for the host's whole life.
  SamplePrinter sample_printer;
  if (!std::filesystem::is_directory(printer)) {
    std::fprintf(stderr, "xpsrip: printer folder %s does not exist\n", printer.c_str());
    return 1;
  }
  if (!std::filesystem::is_regular_file(std::filesystem::path(printer) / "printer.ini")) {
    std::fprintf(stderr, "xpsrip: %s is no printer folder: it has no printer.ini\n", printer.c_str());
    return 1;
  }
  if (!sample_printer.Open(printer)) {
    std::fprintf(stderr, "xpsrip: printer folder %s cannot be opened as a printer\n", printer.c_str());
    return 1;
  }
  options.printer_name = sample_printer.Name();
  options.printer_handle = sample_printer.Handle();

  const std::string module_path = ModuleFolder() + "/" + module_name;
  // The path contains a slash, so dlopen takes exactly this file and does not search the library
  // folders. RTLD_NOW makes an unresolved symbol fail here and not in the middle of a job.
  void* module = dlopen(module_path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    std::fprintf(stderr, "xpsrip: cannot load the %s filter module %s: %s\n", filter.c_str(), module_path.c_str(),
                 dlerror());
    return 1;
  }
  using GetClassObjectFn = HRESULT (*)(REFCLSID, REFIID, void**);
  auto get_class = reinterpret_cast<GetClassObjectFn>(dlsym(module, "DllGetClassObject"));
  if (!get_class) {
    std::fprintf(stderr, "xpsrip: %s exports no DllGetClassObject\n", module_name.c_str());
    return 1;
  }

  options.output_path = temp;
  // Armed before the host exists, so a signal at any point of the run finds the path set. From
  // here each failure return calls DropTemp.
  ArmTemp(temp);
  std::unique_ptr<ze::xps::PipelineHost> host;
  std::string message;
  HRESULT hr = ze::xps::PipelineHost::Create(options, &host, &message);
  if (FAILED(hr)) {
    std::fprintf(stderr, "xpsrip: %s: %s (0x%08X)\n", input.c_str(), message.c_str(), static_cast<unsigned>(hr));
    DropTemp();
    return 1;
  }
  size_t pages = 0;
  // Counts the pages the document declares; the summary prints this beside the number of page
  // blocks, which can be smaller.
  for (const auto& doc : host->GetPackage()->Structure().documents) pages += doc.pages.size();
  if (pages == 0) {
    // A sequence without documents, documents without pages, or a root
    // relationship that names a document or a page instead of a sequence.
    std::fprintf(stderr, "xpsrip: %s: no pages to print (its fixed document sequence %s holds no page)\n",
                 input.c_str(), host->GetPackage()->Structure().sequence.c_str());
    host.reset();
    DropTemp();
    return 1;
  }

  IPrintPipelineFilter* filter_object = nullptr;
  hr = get_class(kPclFilterClass, IPrintPipelineFilter::iid, reinterpret_cast<void**>(&filter_object));
  if (FAILED(hr) || !filter_object) {
    std::fprintf(stderr, "xpsrip: the filter could not be created (0x%08X)\n", static_cast<unsigned>(hr));
    host.reset();
    DropTemp();
    return 1;
  }
  hr = host->Run(filter_object, &message);
  filter_object->Release();
  // Read now because the host is destroyed on the next line, before the temporary file is removed
  // or renamed.
  const ULONGLONG bytes = host->BytesWritten();
  host.reset();
  if (FAILED(hr)) {
    char code[16];
    // Formatted on its own so that the search below can tell whether the message already holds it;
    // "0x80004005" and its NUL take 11 of the 16 bytes.
    std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
    if (message.empty()) message = "the job failed";
    // The host's own messages name the code already.
    if (message.find(code) == std::string::npos) message += std::string(" (") + code + ")";
    std::fprintf(stderr, "xpsrip: %s: %s; no output written\n", input.c_str(), message.c_str());
    DropTemp();
    return 1;
  }
  std::error_code ec;
  std::filesystem::rename(temp, output, ec);
  if (ec) {
    std::fprintf(stderr, "xpsrip: cannot write %s: %s\n", output.c_str(), ec.message().c_str());
    DropTemp();
    return 1;
  }
  // The temporary name no longer exists after the rename, so there is nothing left for the handler
  // to unlink.
  g_temp_armed = 0;
  // The summary is drawn from the file as written, not from what the filter reported.
  std::ifstream written(output, std::ios::binary);
  const std::string job((std::istreambuf_iterator<char>(written)), {});
  const std::vector<PageBlock> blocks = PageBlocks(job);
  // A page whose settings match the page before it continues that page's
  // PJL block; its bytes count with it.
  for (size_t i = 0; i < blocks.size(); ++i) {
    const PageBlock& b = blocks[i];
    // The Strata header names neither depth nor render mode: say what the block says.
    std::string line = b.paper + ", " + b.resolution + " dpi";
    if (b.bits != "?") line += ", " + b.bits + " bit";
    if (b.mode != "?") line += ", " + b.mode;
    std::printf("page %zu: %s, %s, %zu bytes, printed\n", i + 1, b.language.c_str(), line.c_str(), b.bytes);
  }
  std::printf("%s: %zu page%s, %zu page block%s, %llu bytes\n", output.c_str(), pages, pages == 1 ? "" : "s",
              blocks.size(), blocks.size() == 1 ? "" : "s", static_cast<unsigned long long>(bytes));
  return 0;
}

// A 50-page DSC document (made here: text, a colour image and vector marks
// on every page, about 8 MB) through `pshost render`: with the plug-ins of
// the sample PostScript printer, the job-information module configured and
// a watermark chosen, against the same host with no plug-in configured (the
// driver copying the document), in five alternating runs. Prints the median
// wall times and their ratio (goal: at most 1.2), and, when strace is
// there, the system calls per write of each.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kPages = 50;
constexpr int kRuns = 5;
constexpr int kImageSide = 150;  // RGB, as hexadecimal lines of 96 digits

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// The document, and the number of lines the host writes one by one.
std::string MakeDocument(size_t& lines) {
  std::string d =
      "%!PS-Adobe-3.0\n%%Title: benchmark report\n%%Pages: 50\n%%EndComments\n%%BeginProlog\n"
      "/F { findfont exch scalefont setfont } bind def\n%%EndProlog\n%%BeginSetup\n%%EndSetup\n";
  static const char hex[] = "0123456789abcdef";
  for (int p = 1; p <= kPages; ++p) {
    d += "%%Page: " + std::to_string(p) + " " + std::to_string(p) + "\n%%BeginPageSetup\n/pagesave save def\n"
         "%%EndPageSetup\n";
    d += "24 /Helvetica-Bold F 56 780 moveto (Page " + std::to_string(p) + " of the benchmark report) show\n";
    for (int l = 0; l < 20; ++l)
      d += "10 /Times-Roman F 56 " + std::to_string(740 - 14 * l) +
           " moveto (Line " + std::to_string(l + 1) + ": the quarter's figures, region by region, month by month.) show\n";
    d += "0.2 0.4 0.8 setrgbcolor 56 200 120 80 rectfill 0.8 0.2 0.2 setrgbcolor 200 200 120 80 rectfill\n";
    d += "gsave 340 120 translate 200 200 scale " + std::to_string(kImageSide) + " " + std::to_string(kImageSide) +
         " 8 [" + std::to_string(kImageSide) + " 0 0 " + std::to_string(kImageSide) +
         " 0 0] currentfile /ASCIIHexDecode filter false 3 colorimage\n";
    std::string row;
    for (int y = 0; y < kImageSide; ++y)
      for (int x = 0; x < kImageSide; ++x) {
        const int v[3] = {(x * 255) / kImageSide, (y * 255) / kImageSide, ((x + y + p * 7) * 3) & 255};
        for (int c : v) {
          row += hex[c >> 4];
          row += hex[c & 15];
          if (row.size() == 96) {
            d += row + "\n";
            row.clear();
          }
        }
      }
    d += row + ">\ngrestore\npagesave restore\nshowpage\n";
  }
  d += "%%Trailer\n%%EOF\n";
  lines = static_cast<size_t>(std::count(d.begin(), d.end(), '\n'));
  return d;
}

// One run of a command (argv) in the environment plus `env`: the wall time,
// or a negative number when it failed.
double Run(const std::vector<std::string>& args, const std::vector<std::string>& env) {
  std::fflush(stdout);
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    if (!freopen("/dev/null", "w", stdout)) _exit(126);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The system calls of one run, as strace -c -f counts them; 0 without strace.
long SystemCalls(const std::vector<std::string>& args, const std::vector<std::string>& env, const std::string& work) {
  if (!fs::exists("/usr/bin/strace")) return 0;
  const std::string summary = work + "/strace.txt";
  std::vector<std::string> traced = {"/usr/bin/strace", "-f", "-c", "-o", summary};
  traced.insert(traced.end(), args.begin(), args.end());
  if (Run(traced, env) < 0) return -1;
  std::istringstream in(Read(summary));
  long total = 0;
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string x; words >> x;) w.push_back(x);
    if (!w.empty() && w.back() == "total" && w.size() >= 4) total = std::atol(w[3].c_str());
  }
  return total;
}

}  // namespace

int main() {
  const char* bin_env = std::getenv("ZE_BUILD_BIN");
  const char* src_env = std::getenv("ZE_SOURCE_DIR");
  if (!bin_env || !src_env) {
    std::fprintf(stderr, "ps_render: set ZE_BUILD_BIN and ZE_SOURCE_DIR (scripts/bench.sh does)\n");
    return 2;
  }
  const std::string bin = bin_env, src = src_env;
  if (!fs::exists(bin + "/pshost") || !fs::exists(bin + "/Zew_d04E.so") || !fs::exists(bin + "/ZEXAJOBI.so")) {
    std::fprintf(stderr, "ps_render: pshost, Zew_d04E and ZEXAJOBI are not built in %s\n", bin.c_str());
    return 2;
  }
  char tmpl[] = "/tmp/ze_ps_render_XXXXXX";
  const std::string work = mkdtemp(tmpl);
  const std::vector<std::string> env = {"ZE_MACHINE_ROOT=" + work + "/root"};

  // The plug-ins' printer: the sample printer with the job-information
  // module named by its capability file. The other: the same driver with no
  // plug-in in its INI.
  const std::string plugins = work + "/plugins", plain = work + "/plain";
  fs::copy(src + "/samples/printer-ps", plugins, fs::copy_options::recursive);
  std::string printer = Read(plugins + "/printer.ini");
  printer.replace(printer.find("DependentFiles="), 15, "DependentFiles=ZEXAJOBI.DLL;");
  Write(plugins + "/printer.ini", printer);
  Write(plugins + "/driver/ZEPS.CAP", Read(plugins + "/driver/ZEPS.CAP") + "JobInfoDll=ZEXAJOBI.DLL\n");
  fs::copy(plugins, plain, fs::copy_options::recursive);
  std::string ini = Read(plain + "/driver/ZEPS.INI");
  ini.erase(ini.find("OEMDriverFile1="), std::string("OEMDriverFile1=Zew_d04E.dll\n").size());
  Write(plain + "/driver/ZEPS.INI", ini);

  size_t lines = 0;
  const std::string document = work + "/report.ps";
  Write(document, MakeDocument(lines));
  const double megabytes = static_cast<double>(fs::file_size(document)) / 1e6;

  // The sample's sheet chooses the watermark; its DEVMODE goes with every job.
  const std::string devmode = work + "/sheet.devmode";
  if (Run({bin + "/pshost", "ui", "--printer", plugins, "--items", plugins + "/sample-items.txt", "--script",
           plugins + "/sample-sheet.txt", "--devmode-out", devmode},
          env) < 0) {
    std::fprintf(stderr, "ps_render: pshost ui failed\n");
    return 1;
  }
  auto render = [&](const std::string& folder, const char* job) {
    return std::vector<std::string>{bin + "/pshost", "render", "--printer", folder, "--devmode", devmode, document,
                                    "-o", work + "/" + job};
  };
  std::vector<double> with, without;
  for (int r = 0; r < kRuns; ++r) {
    const double a = Run(render(plain, "plain.prn"), env);
    const double b = Run(render(plugins, "plugins.prn"), env);
    if (a < 0 || b < 0) {
      std::fprintf(stderr, "ps_render: pshost render failed\n");
      return 1;
    }
    without.push_back(a);
    with.push_back(b);
  }
  const double ratio = Median(with) / Median(without);
  std::printf("%d pages, %.1f MB, %zu writes (one a line), median of %d alternating runs\n", kPages, megabytes, lines,
              kRuns);
  std::printf("  no plug-in (the driver copying):        %8.3f s\n", Median(without));
  std::printf("  plug-ins, job information, watermark:   %8.3f s  ratio %.3f (goal at most 1.2)\n", Median(with), ratio);
  const long calls_plain = SystemCalls(render(plain, "plain.prn"), env, work);
  const long calls_plugins = SystemCalls(render(plugins, "plugins.prn"), env, work);
  if (calls_plain > 0 && calls_plugins > 0)
    std::printf("  system calls per write: no plug-in %.3f, plug-ins %.3f\n", double(calls_plain) / double(lines),
                double(calls_plugins) / double(lines));
  else
    std::printf("  system calls per write: not counted (no strace)\n");
  fs::remove_all(work);
  return 0;
}

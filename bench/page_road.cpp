// The whole page road: documents printed by the built xpsrip through both
// filters against mutool drawing the same pages as PCL at 600 dpi, in
// alternating runs, five of each. Per document: our time per page for each
// filter, mutool's, the ratio, our peak RSS against the goal (1.5 x the page
// raster plus the document's decoded images), minor faults and the cores used
// ((user + sys) / wall). Then the median ratios, and the time of an extra
// page against the first.
//
// Documents: the page-road documents (bench/page_road_pages.py, made once
// into the build tree), the sample document, and the mixed pages of the
// print comparison (testdata/pages/make_pages.py) where the tree has them.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <fcntl.h>

#include <zip.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRuns = 5;

struct Usage {
  double wall = 0, cpu = 0;  // seconds
  double peak_mb = 0;
  long minor_faults = 0;
  int status = -1;
};

// Runs argv with stdout and stderr to /dev/null and measures the child alone.
Usage Run(const std::vector<std::string>& args, const std::vector<std::string>& env) {
  Usage u;
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const auto t0 = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    execv(argv[0], argv.data());
    _exit(127);
  }
  if (pid < 0) return u;
  int status = 0;
  rusage r{};
  if (wait4(pid, &status, 0, &r) != pid) return u;
  u.wall = std::chrono::duration<double>(Clock::now() - t0).count();
  u.cpu = double(r.ru_utime.tv_sec) + r.ru_utime.tv_usec * 1e-6 + double(r.ru_stime.tv_sec) + r.ru_stime.tv_usec * 1e-6;
  u.peak_mb = r.ru_maxrss / 1024.0;
  u.minor_faults = r.ru_minflt;
  u.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return u;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// What the goal for peak memory counts: the largest page raster (colour, 600
// dpi, the page's whole size) and every image decoded to four bytes a pixel.
struct DocumentSize {
  int pages = 0;
  double raster_mb = 0, images_mb = 0;
};

uint32_t BigEndian(const unsigned char* p, int n) {
  uint32_t v = 0;
  for (int i = 0; i < n; ++i) v = v << 8 | p[i];
  return v;
}

// Width and height of a PNG or a JPEG from its first bytes; 0 when unknown.
void ImageSize(const std::vector<unsigned char>& b, long* w, long* h) {
  *w = *h = 0;
  if (b.size() > 24 && std::memcmp(b.data(), "\x89PNG", 4) == 0) {
    *w = BigEndian(&b[16], 4), *h = BigEndian(&b[20], 4);
    return;
  }
  for (size_t i = 2; i + 9 < b.size() && b[0] == 0xFF && b[1] == 0xD8;) {
    if (b[i] != 0xFF) return;
    const int marker = b[i + 1];
    const size_t length = BigEndian(&b[i + 2], 2);
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
      *h = BigEndian(&b[i + 5], 2), *w = BigEndian(&b[i + 7], 2);
      return;
    }
    i += 2 + length;
  }
}

DocumentSize Measure(const std::string& path) {
  DocumentSize d;
  int error = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_RDONLY, &error);
  if (!z) return d;
  const std::regex size_attr("Width=\"([0-9.]+)\"[^>]*Height=\"([0-9.]+)\"");
  for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
    const std::string name = zip_get_name(z, static_cast<zip_uint64_t>(i), 0);
    const bool page = name.size() > 6 && name.substr(name.size() - 6) == ".fpage";
    const bool image = name.find(".png") != std::string::npos || name.find(".jpg") != std::string::npos ||
                       name.find(".jpeg") != std::string::npos;
    if (!page && !image) continue;
    zip_file_t* f = zip_fopen_index(z, static_cast<zip_uint64_t>(i), 0);
    if (!f) continue;
    std::vector<unsigned char> bytes(page ? 4096 : 65536);
    const zip_int64_t n = zip_fread(f, bytes.data(), bytes.size());
    zip_fclose(f);
    bytes.resize(n > 0 ? static_cast<size_t>(n) : 0);
    if (page) {
      ++d.pages;
      std::smatch m;
      const std::string head(bytes.begin(), bytes.end());
      if (std::regex_search(head, m, size_attr)) {
        const double mb = std::stod(m[1]) * 6.25 * std::stod(m[2]) * 6.25 * 4 / 1048576;
        d.raster_mb = std::max(d.raster_mb, mb);
      }
    } else {
      long w, h;
      ImageSize(bytes, &w, &h);
      d.images_mb += double(w) * double(h) * 4 / 1048576;
    }
  }
  zip_close(z);
  return d;
}

struct Row {
  std::string name;
  DocumentSize size;
  std::vector<double> ours[2], mutool, peak[2], cores[2];
  std::vector<double> faults[2];
  bool failed = false;
};

}  // namespace

int main() {
  const char* bin_env = std::getenv("ZE_BUILD_BIN");
  const char* src_env = std::getenv("ZE_SOURCE_DIR");
  if (!bin_env || !src_env) {
    std::fprintf(stderr, "page_road: set ZE_BUILD_BIN and ZE_SOURCE_DIR (scripts/bench.sh does)\n");
    return 2;
  }
  const std::string bin = bin_env, src = src_env;
  const std::string pages = bin + "/../page-road-pages";
  const std::string make = "python3 '" + src + "/bench/page_road_pages.py' '" + pages + "' > /dev/null";
  if (std::system(make.c_str()) != 0) {
    std::fprintf(stderr, "page_road: the benchmark documents could not be made\n");
    return 2;
  }
  std::vector<std::string> documents = {pages + "/office.xps", pages + "/slides.xps", pages + "/brushes.xps",
                                        src + "/samples/sample.xps"};
  // The mixed pages of the print comparison, made once into the build tree
  // by their own script (which wants the system's Python for its font tools).
  const std::string corpus_script = src + "/testdata/pages/make_pages.py";
  if (fs::exists(corpus_script)) {
    const std::string corpus = bin + "/../mixed-pages";
    const std::string python = fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
    const std::string make_corpus = python + " '" + corpus_script + "' '" + corpus + "' > /dev/null 2>&1";
    if (!fs::exists(corpus + "/pages.txt") && std::system(make_corpus.c_str()) != 0)
      std::fprintf(stderr, "page_road: the mixed pages could not be made; measuring without them\n");
    if (FILE* list = std::fopen((corpus + "/pages.txt").c_str(), "r")) {
      char line[256];
      while (std::fgets(line, sizeof line, list)) {
        std::string name(line);
        name = name.substr(0, name.find_first_of(" \t\r\n"));  // a flag may follow the name
        if (!name.empty() && fs::exists(corpus + "/" + name + ".xps")) documents.push_back(corpus + "/" + name + ".xps");
      }
      std::fclose(list);
    }
  }
  const std::string mutool = fs::exists("/usr/bin/mutool") ? "/usr/bin/mutool" : "";
  if (mutool.empty()) {
    std::fprintf(stderr, "page_road: no mutool (mupdf-tools)\n");
    return 2;
  }

  char tmpl[] = "/tmp/ze_page_road_XXXXXX";
  const std::string work = mkdtemp(tmpl);
  // One machine root for all runs: the colour cache is made by the warm-up run.
  const std::vector<std::string> env = {"ZE_MACHINE_ROOT=" + work + "/root"};
  const char* filters[2] = {"pcl", "strata"};
  const auto ours = [&](const std::string& doc, int f) {
    return std::vector<std::string>{bin + "/xpsrip", "--printer", src + "/samples/printer-" + filters[f],
                                    "--filter", filters[f], doc, "-o", work + "/job." + filters[f]};
  };
  const auto theirs = [&](const std::string& doc) {
    return std::vector<std::string>{mutool, "draw", "-q", "-r", "600", "-c", "rgb", "-F", "pcl", "-o",
                                    work + "/mutool.pcl", doc};
  };

  std::vector<Row> rows;
  for (const std::string& doc : documents) {
    Row row;
    row.name = fs::path(doc).filename().string();
    row.size = Measure(doc);
    for (int f = 0; f < 2; ++f) Run(ours(doc, f), env);  // warm-up
    Run(theirs(doc), env);
    for (int i = 0; i < kRuns && !row.failed; ++i) {
      for (int f = 0; f < 2; ++f) {
        const Usage u = Run(ours(doc, f), env);
        if (u.status != 0) row.failed = true;
        row.ours[f].push_back(u.wall);
        row.peak[f].push_back(u.peak_mb);
        row.faults[f].push_back(double(u.minor_faults));
        row.cores[f].push_back(u.wall > 0 ? u.cpu / u.wall : 0);
      }
      const Usage m = Run(theirs(doc), env);
      if (m.status != 0) row.failed = true;
      row.mutool.push_back(m.wall);
    }
    rows.push_back(row);
  }

  std::printf("page road: medians of %d alternating runs; seconds per page (mutool draw -r 600 -c rgb -F pcl);\n"
              "peak RSS and minor faults of our runs (pcl, strata); cores = (user + sys) / wall; ! over the goal\n",
              kRuns);
  std::printf("%-34s %5s | %7s | %7s %6s | %7s %6s | %14s %8s | %15s | %11s\n", "document", "pages", "mutool",
              "pcl", "ratio", "strata", "ratio", "peak RSS MB", "(goal)", "minor faults", "cores");
  std::vector<double> ratios[2];
  bool rss_goal = true;
  for (const Row& r : rows) {
    if (r.failed) {
      std::printf("%-34s failed to print\n", r.name.c_str());
      continue;
    }
    const double n = std::max(1, r.size.pages);
    const double them = Median(r.mutool) / n;
    double t[2], ratio[2];
    for (int f = 0; f < 2; ++f) {
      t[f] = Median(r.ours[f]) / n;
      ratio[f] = them > 0 ? t[f] / them : 0;
      ratios[f].push_back(ratio[f]);
    }
    const double goal = 1.5 * (r.size.raster_mb + r.size.images_mb);
    const double peak = std::max(Median(r.peak[0]), Median(r.peak[1]));
    if (peak > goal) rss_goal = false;
    std::printf("%-34s %5d | %7.3f | %7.3f %6.2f | %7.3f %6.2f | %6.0f %7.0f %8.0f%s | %7.0f %7.0f | %5.2f %5.2f\n",
                r.name.c_str(), r.size.pages, them, t[0], ratio[0], t[1], ratio[1], Median(r.peak[0]),
                Median(r.peak[1]), goal, peak > goal ? "!" : " ", Median(r.faults[0]), Median(r.faults[1]),
                Median(r.cores[0]), Median(r.cores[1]));
  }
  const double pcl = Median(ratios[0]), strata = Median(ratios[1]);
  std::printf("median ratio to mutool: PCL %.2f, Strata %.2f (goal 1.5 now, 1.0 after: %s)\n", pcl, strata,
              pcl <= 1.0 && strata <= 1.0 ? "both met" : pcl <= 1.5 && strata <= 1.5 ? "1.5 met" : "not met");
  std::printf("peak RSS within 1.5 x (page raster + decoded images) on every document: %s\n", rss_goal ? "yes" : "no");

  // An extra page: the office document's first page alone against its three
  // pages twice over.
  const std::string one = pages + "/linear/office_1.xps", six = pages + "/linear/office_6.xps";
  std::vector<double> t1[2], t6[2];
  for (int i = 0; i < kRuns; ++i)
    for (int f = 0; f < 2; ++f) {
      t1[f].push_back(Run(ours(one, f), env).wall);
      t6[f].push_back(Run(ours(six, f), env).wall);
    }
  for (int f = 0; f < 2; ++f) {
    const double a = Median(t1[f]), b = Median(t6[f]);
    std::printf("%s: one page %.3f s, six pages %.3f s: %.3f s per extra page (%.2f of the first)\n", filters[f], a, b,
                (b - a) / 5, a > 0 ? (b - a) / 5 / a : 0);
  }
  fs::remove_all(work);
  return 0;
}

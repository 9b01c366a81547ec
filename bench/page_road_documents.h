// What the page-road benchmarks share: running a child alone and measuring
// it, medians, the size of a document's page raster and decoded images, and
// the list of benchmark documents.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <fcntl.h>

#include <zip.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace ze_bench {


namespace fs = std::filesystem;

struct Usage {
  double wall = 0, cpu = 0;  // seconds
  double peak_mb = 0;
  long minor_faults = 0;
  int status = -1;
};

// Runs argv with stdout and stderr to /dev/null and measures the child alone.
inline Usage Run(const std::vector<std::string>& args, const std::vector<std::string>& env) {
  Usage u;
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const auto t0 = std::chrono::steady_clock::now();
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
  u.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  u.cpu = double(r.ru_utime.tv_sec) + r.ru_utime.tv_usec * 1e-6 + double(r.ru_stime.tv_sec) + r.ru_stime.tv_usec * 1e-6;
  u.peak_mb = r.ru_maxrss / 1024.0;
  u.minor_faults = r.ru_minflt;
  u.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return u;
}

inline double Median(std::vector<double> v) {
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

inline uint32_t BigEndian(const unsigned char* p, int n) {
  uint32_t v = 0;
  for (int i = 0; i < n; ++i) v = v << 8 | p[i];
  return v;
}

// Width and height from a TIFF's first image file directory; 0 when the
// bytes do not hold it.
inline void TiffSize(const std::vector<unsigned char>& b, long* w, long* h) {
  const bool little = b[0] == 'I';
  const auto get = [&](size_t at, int n) -> uint32_t {
    if (at + n > b.size()) return 0;
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v |= uint32_t(b[at + i]) << (8 * (little ? i : n - 1 - i));
    return v;
  };
  const size_t ifd = get(4, 4);
  const uint32_t entries = get(ifd, 2);
  for (uint32_t e = 0; e < entries; ++e) {
    const size_t at = ifd + 2 + 12 * size_t(e);
    const uint32_t tag = get(at, 2), type = get(at + 2, 2);
    const long value = type == 3 ? long(get(at + 8, 2)) : type == 4 ? long(get(at + 8, 4)) : 0;
    if (tag == 256) *w = value;
    if (tag == 257) *h = value;
  }
}

inline bool IsTiff(const std::vector<unsigned char>& b) {
  return b.size() > 8 && (std::memcmp(b.data(), "II*\0", 4) == 0 || std::memcmp(b.data(), "MM\0*", 4) == 0);
}

// Width and height of a PNG, a JPEG or a TIFF from its bytes; 0 when unknown.
inline void ImageSize(const std::vector<unsigned char>& b, long* w, long* h) {
  *w = *h = 0;
  if (b.size() > 24 && std::memcmp(b.data(), "\x89PNG", 4) == 0) {
    *w = BigEndian(&b[16], 4), *h = BigEndian(&b[20], 4);
    return;
  }
  if (IsTiff(b)) {
    TiffSize(b, w, h);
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

inline DocumentSize Measure(const std::string& path) {
  DocumentSize d;
  int error = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_RDONLY, &error);
  if (!z) return d;
  const std::regex size_attr("Width=\"([0-9.]+)\"[^>]*Height=\"([0-9.]+)\"");
  for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
    const std::string name = zip_get_name(z, static_cast<zip_uint64_t>(i), 0);
    const bool page = name.size() > 6 && name.substr(name.size() - 6) == ".fpage";
    const bool tiff = name.find(".tif") != std::string::npos;
    const bool image = name.find(".png") != std::string::npos || name.find(".jpg") != std::string::npos ||
                       name.find(".jpeg") != std::string::npos || tiff;
    if (!page && !image) continue;
    zip_stat_t stat;
    if (zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &stat) != 0) continue;
    zip_file_t* f = zip_fopen_index(z, static_cast<zip_uint64_t>(i), 0);
    if (!f) continue;
    // A TIFF's directory may follow its pixels: read whole.
    std::vector<unsigned char> bytes(page ? 4096 : tiff && (stat.valid & ZIP_STAT_SIZE) ? size_t(stat.size) : 65536);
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

// The page-road documents (bench/page_road_pages.py, made once into the build
// tree), the sample document, and the mixed pages of the print comparison
// (testdata/pages/make_pages.py) where the tree has them; empty when the
// benchmark documents could not be made.
inline std::vector<std::string> Documents(const std::string& bin, const std::string& src) {
  const std::string pages = bin + "/../page-road-pages";
  const std::string make = "python3 '" + src + "/bench/page_road_pages.py' '" + pages + "' > /dev/null";
  if (std::system(make.c_str()) != 0) {
    std::fprintf(stderr, "page_road: the benchmark documents could not be made\n");
    return {};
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
  return documents;
}

}  // namespace ze_bench

/*
 * Runs the Python script gdi_font_oracle.py through a shell and turns its line-based output into a
 * FontOracle that tests compare with GDI's answers. A test asks OracleMissing first, since the
 * script needs python3 and fontTools, then calls RunFontOracle with character codes and glyph
 * indices. Advances, boxes and points are keyed by glyph, so a test that starts from characters
 * makes one run for the cmap and a second for the glyphs found there. MakeCffFont uses the same
 * script to write a font file, which the caller has to delete.
 */
#pragma once
// The fontTools reading of a font file (gdi_font_oracle.py), for tests that
// check our font code against an independent reader. Tests skip when the
// font file or fontTools is missing.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace ze::testing {

inline const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline const char* kDejaVuSansBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
inline const char* kLiberationSerif = "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf";
inline const char* kWqyZenHei = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc";

inline bool FileExists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// A file that cannot be opened gives an empty vector, not an error. Binary mode and stream buffer
// iterators keep the bytes unchanged, whitespace included.
inline std::vector<unsigned char> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct OraclePoint {
  int contour, x, y;
  bool on;
};
struct OracleName {
  int id, encoding, language;
  std::u16string text;
};

// ok stays false until the script has exited with status 0. Reading a map with operator[] inserts
// a zero for a key the script did not report, so a cmap value of 0 can mean "not reported" while
// -1 means "not mapped".
struct FontOracle {
  bool ok = false;
  int faces = 0, upem = 0, glyph_count = 0;
  std::map<unsigned, int> cmap;  // -1: not mapped
  std::map<int, int> advance;
  std::map<int, std::vector<int>> bbox;  // xmin ymin xmax ymax contours
  std::map<int, std::vector<OraclePoint>> points;
  std::vector<OracleName> names;
  int typo_ascender = 0, typo_descender = 0, win_ascent = 0, win_descent = 0, weight = 0, fs_selection = 0;
  int hmetrics = 0, loc_format = 0;
  std::vector<std::string> tables;

  // The full name (ID 4) in US English, as UTF-16.
  std::u16string Name(int id, int language = 1033) const {
    // The encoding is not compared: the first record with the wanted ID and language wins, and no
    // match gives an empty string.
    for (const auto& n : names)
      if (n.id == id && n.language == language) return n.text;
    return {};
  }
};

inline std::string OracleScript() {
  const char* src = std::getenv("ZE_SOURCE_DIR");
  return std::string(src ? src : ".") + "/platform/tests/gdi_font_oracle.py";
}

// Empty reason: ready. Otherwise why the oracle cannot run.
inline std::string OracleMissing(const std::string& font) {
  if (!FileExists(font)) return "font file " + font + " is not installed";
  if (!FileExists("/usr/bin/python3")) return "python3 is not installed";
  if (std::system("/usr/bin/python3 -c 'import fontTools' >/dev/null 2>&1") != 0)
    return "fontTools (python3-fonttools) is not installed";
  return {};
}

// A small OpenType font with CFF outlines made by fontTools ("Test CFF Bold",
// or the family given and " Bold": glyph 1 "A" is the cubic from (100,0)
// over (100,300) (500,300) to (500,0), advance 600, em 1000); empty when
// fontTools is missing.
inline std::string MakeCffFont(const std::string& family = "Test CFF") {
  std::string path = "/tmp/ze-test-cff-" + std::to_string(getpid()) + "-" + std::to_string(family.size()) + ".otf";
  std::string cmd = "/usr/bin/python3 '" + OracleScript() + "' --make-cff '" + path + "' '" + family + "' >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0 && FileExists(path) ? path : std::string();
}

inline FontOracle RunFontOracle(const std::string& font, int face, const std::vector<unsigned>& codes,
                                const std::vector<int>& glyphs) {
  std::ostringstream cmd;
  cmd << "/usr/bin/python3 '" << OracleScript() << "' '" << font << "' " << face << " ";
  std::string sep;
  // Codes go out as comma-separated hexadecimal without a prefix, so {'A', 'Z'} becomes 41,5a;
  // glyph indices below are decimal.
  for (unsigned c : codes) cmd << sep << std::hex << c << std::dec, sep = ",";
  // An empty code list still sends a quoted empty argument; without it the glyph list would move
  // into the place of the codes.
  cmd << (codes.empty() ? "\"\"" : "") << " ";
  sep.clear();
  for (int g : glyphs) cmd << sep << g, sep = ",";
  FontOracle o;
  FILE* pipe = popen(cmd.str().c_str(), "r");
  if (!pipe) return o;
  std::string out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
  // pclose waits for the script and gives its exit status. The lines are parsed whatever that
  // status is, so ok is what tells a complete answer from a partial one.
  o.ok = pclose(pipe) == 0;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream f(line);
    std::string key;
    f >> key;
    if (key == "numfaces") f >> o.faces;
    else if (key == "upem") f >> o.upem;
    else if (key == "numglyphs") f >> o.glyph_count;
    else if (key == "cmap") { unsigned c; int g; f >> c >> g; o.cmap[c] = g; }
    else if (key == "adv") { int g, a; f >> g >> a; o.advance[g] = a; }
    else if (key == "glyph") { int g; std::vector<int> v(5); f >> g >> v[0] >> v[1] >> v[2] >> v[3] >> v[4]; o.bbox[g] = v; }
    else if (key == "pt") { int g; OraclePoint p; int on; f >> g >> p.contour >> p.x >> p.y >> on; p.on = on; o.points[g].push_back(p); }
    else if (key == "name") {
      OracleName nm;
      std::string hex;
      f >> nm.id >> nm.encoding >> nm.language >> hex;
      // Name text arrives as four hex digits per UTF-16 unit, so 00410042 reads as AB, and a lone
      // dash stands for empty text.
      for (size_t i = 0; hex != "-" && i + 3 < hex.size(); i += 4)
        nm.text.push_back(static_cast<char16_t>(std::stoul(hex.substr(i, 4), nullptr, 16)));
      o.names.push_back(nm);
    }
    else if (key == "typo") f >> o.typo_ascender >> o.typo_descender;
    else if (key == "win") f >> o.win_ascent >> o.win_descent;
    else if (key == "weight") f >> o.weight;
    else if (key == "fsselection") f >> o.fs_selection;
    else if (key == "hmetrics") f >> o.hmetrics;
    else if (key == "locformat") f >> o.loc_format;
    else if (key == "tables") { std::string t; while (f >> t) o.tables.push_back(t); }
  }
  return o;
}

}  // namespace ze::testing

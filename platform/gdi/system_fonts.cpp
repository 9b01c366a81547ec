// The system's fonts: the faces installed on the machine, as the process's
// GDI finds them by name.
//
// The faces Windows programs and the drivers' data name are served, through
// a fixed table, by the metric-compatible files of the Debian packages the
// build installs (scripts/deps.sh), so that what such a name gives never
// depends on what else a machine has:
//
//   Arial, Times New Roman, Courier New   Liberation Sans, Serif, Mono: the
//                                         same advances and vertical metrics
//   Microsoft Sans Serif                  Liberation Sans: Debian ships no
//                                         clone of it; it is a grotesque of
//                                         Arial's widths and cell (win ascent
//                                         and descent 1888/430 against 1854/434
//                                         of 2048). Regular only, as Windows
//                                         has it: bold is simulated
//   Tahoma                                DejaVu Sans Condensed: Tahoma is the
//                                         narrow cut of the Verdana design that
//                                         DejaVu Sans follows; at 8 points it
//                                         gives Tahoma's dialog base units,
//                                         6 x 13 pixels (DejaVu Sans gives 7)
//   MS Gothic, MS PGothic, MS UI Gothic   IPAGothic, IPAPGothic, IPAPGothic
//   MS Mincho, MS PMincho                 IPAMincho, IPAPMincho: made to keep
//                                         the layout of MS Gothic and Mincho
//                                         documents, the fixed cuts their full
//                                         and half widths
//
// Windows' font substitutes map MS Shell Dlg to Microsoft Sans Serif, MS
// Shell Dlg 2 to Tahoma, Helvetica to Arial and Times to Times New Roman.
// Every other TrueType or OpenType face fontconfig lists answers to its own
// names. A name nobody has gets the substitute Windows' font mapper would
// pick by character set and pitch, and the trace names both faces.
//
// A face without a glyph for a character falls back along Windows' system
// link list: the Latin dialog faces to the Japanese UI face, then to a face
// of the Chinese and Korean scripts; the Japanese faces to the latter.

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <tuple>

#include "platform/gdi/gdi_state.h"
#include "platform/strings/wide.h"
#include "platform/trace/trace.h"

namespace ze::gdi {
namespace {

constexpr const char* kFontRoot = "/usr/share/fonts/";

// One face of a Windows family, served by a packaged file. A family
// lists only the styles Windows installs: the others are simulated.
struct TableFace {
  const char16_t* family;
  const char16_t* style;
  const char* file;  // below kFontRoot
  int weight;
  bool italic;
  bool fixedPitch;
  const char16_t* localFamily;  // the name a Japanese system also lists it by, or null
};

constexpr const char16_t* kRegular = u"Regular";

const TableFace kTable[] = {
    {u"Arial", kRegular, "truetype/liberation2/LiberationSans-Regular.ttf", FW_NORMAL, false, false, nullptr},
    {u"Arial", u"Bold", "truetype/liberation2/LiberationSans-Bold.ttf", FW_BOLD, false, false, nullptr},
    {u"Arial", u"Italic", "truetype/liberation2/LiberationSans-Italic.ttf", FW_NORMAL, true, false, nullptr},
    {u"Arial", u"Bold Italic", "truetype/liberation2/LiberationSans-BoldItalic.ttf", FW_BOLD, true, false, nullptr},
    {u"Times New Roman", kRegular, "truetype/liberation2/LiberationSerif-Regular.ttf", FW_NORMAL, false, false, nullptr},
    {u"Times New Roman", u"Bold", "truetype/liberation2/LiberationSerif-Bold.ttf", FW_BOLD, false, false, nullptr},
    {u"Times New Roman", u"Italic", "truetype/liberation2/LiberationSerif-Italic.ttf", FW_NORMAL, true, false, nullptr},
    {u"Times New Roman", u"Bold Italic", "truetype/liberation2/LiberationSerif-BoldItalic.ttf", FW_BOLD, true, false,
     nullptr},
    {u"Courier New", kRegular, "truetype/liberation2/LiberationMono-Regular.ttf", FW_NORMAL, false, true, nullptr},
    {u"Courier New", u"Bold", "truetype/liberation2/LiberationMono-Bold.ttf", FW_BOLD, false, true, nullptr},
    {u"Courier New", u"Italic", "truetype/liberation2/LiberationMono-Italic.ttf", FW_NORMAL, true, true, nullptr},
    {u"Courier New", u"Bold Italic", "truetype/liberation2/LiberationMono-BoldItalic.ttf", FW_BOLD, true, true, nullptr},
    {u"Microsoft Sans Serif", kRegular, "truetype/liberation2/LiberationSans-Regular.ttf", FW_NORMAL, false, false,
     nullptr},
    {u"Tahoma", kRegular, "truetype/dejavu/DejaVuSansCondensed.ttf", FW_NORMAL, false, false, nullptr},
    {u"Tahoma", u"Bold", "truetype/dejavu/DejaVuSansCondensed-Bold.ttf", FW_BOLD, false, false, nullptr},
    {u"MS Gothic", kRegular, "opentype/ipafont-gothic/ipag.ttf", FW_NORMAL, false, true,
     u"\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF"},
    {u"MS PGothic", kRegular, "opentype/ipafont-gothic/ipagp.ttf", FW_NORMAL, false, false,
     u"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF"},
    {u"MS UI Gothic", kRegular, "opentype/ipafont-gothic/ipagp.ttf", FW_NORMAL, false, false, nullptr},
    {u"MS Mincho", kRegular, "opentype/ipafont-mincho/ipam.ttf", FW_NORMAL, false, true, u"\uFF2D\uFF33 \u660E\u671D"},
    {u"MS PMincho", kRegular, "opentype/ipafont-mincho/ipamp.ttf", FW_NORMAL, false, false,
     u"\uFF2D\uFF33 \uFF30\u660E\u671D"},
};

struct Substitute {
  const char16_t* name;
  const char16_t* face;
};
const Substitute kSubstitutes[] = {
    {u"MS Shell Dlg", u"Microsoft Sans Serif"},
    {u"MS Shell Dlg 2", u"Tahoma"},
    {u"Helvetica", u"Arial"},
    {u"Times", u"Times New Roman"},
};

// Windows' system links, the faces a face borrows the glyphs it lacks
// from, in order. WenQuanYi Zen Hei stands in for the Chinese and Korean
// faces (SimSun, PMingLiU, Gulim) Windows links after the Japanese one.
struct Link {
  const char16_t* face;
  const char16_t* linked[2];
};
const Link kLinks[] = {
    {u"Microsoft Sans Serif", {u"MS UI Gothic", u"WenQuanYi Zen Hei"}},
    {u"Tahoma", {u"MS UI Gothic", u"WenQuanYi Zen Hei"}},
    {u"MS UI Gothic", {u"WenQuanYi Zen Hei", nullptr}},
    {u"MS Gothic", {u"WenQuanYi Zen Hei", nullptr}},
    {u"MS PGothic", {u"WenQuanYi Zen Hei", nullptr}},
    {u"MS Mincho", {u"WenQuanYi Zen Hei", nullptr}},
    {u"MS PMincho", {u"WenQuanYi Zen Hei", nullptr}},
};

struct Store {
  bool tableBuilt = false;
  std::vector<RegisteredFace> table;  // the styles whose files are installed
  bool installedListed = false;
  std::vector<RegisteredFace> installed;
  std::map<std::string, std::shared_ptr<const FontData>> files;
};

Store& TheStore() {
  static Store store;
  return store;
}

bool IsFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

const std::vector<RegisteredFace>& Table() {
  Store& s = TheStore();
  if (s.tableBuilt) return s.table;
  s.tableBuilt = true;
  for (const TableFace& t : kTable) {
    RegisteredFace face;
    face.file = std::string(kFontRoot) + t.file;
    if (!IsFile(face.file)) continue;
    // Windows' full names: the family, and the style unless it is regular.
    auto full = [&t](const char16_t* family) {
      return t.style == kRegular ? std::u16string(family) : std::u16string(family) + u" " + t.style;
    };
    face.family_names = {t.family};
    face.full_names = {full(t.family)};
    if (t.localFamily) face.family_names.push_back(t.localFamily), face.full_names.push_back(full(t.localFamily));
    face.style_name = t.style;
    face.shown = {t.family, t.style, full(t.family)};
    face.weight = t.weight;
    face.italic = t.italic;
    face.fixed_pitch = t.fixedPitch;
    s.table.push_back(std::move(face));
  }
  return s.table;
}

// Each TrueType or OpenType face file fontconfig knows, once: a variable
// font's named instances are its one face to GDI.
std::vector<std::pair<std::string, int>> FontconfigFaces() {
  std::vector<std::pair<std::string, int>> out;
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (!config) return out;
  FcPattern* pattern = FcPatternCreate();
  FcObjectSet* set = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_FONTFORMAT, FC_OUTLINE, nullptr);
  FcFontSet* fonts = pattern && set ? FcFontList(config, pattern, set) : nullptr;
  for (int i = 0; fonts && i < fonts->nfont; ++i) {
    FcPattern* f = fonts->fonts[i];
    FcChar8* file = nullptr;
    FcChar8* format = nullptr;
    int index = 0;
    FcBool outline = FcFalse;
    if (FcPatternGetString(f, FC_FILE, 0, &file) != FcResultMatch || !file) continue;
    FcPatternGetInteger(f, FC_INDEX, 0, &index);
    FcPatternGetBool(f, FC_OUTLINE, 0, &outline);
    FcPatternGetString(f, FC_FONTFORMAT, 0, &format);
    const char* kind = format ? reinterpret_cast<const char*>(format) : "";
    if (!outline || index < 0 || index > 0xFFFF || (std::strcmp(kind, "TrueType") != 0 && std::strcmp(kind, "CFF") != 0))
      continue;
    out.emplace_back(reinterpret_cast<const char*>(file), index);
  }
  if (fonts) FcFontSetDestroy(fonts);
  if (set) FcObjectSetDestroy(set);
  if (pattern) FcPatternDestroy(pattern);
  FcConfigDestroy(config);
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

bool NamesTableFace(const RegisteredFace& face) {
  for (const TableFace& t : kTable)
    if (NameIn(face.family_names, t.family)) return true;
  return false;
}

// The installed faces by their own names, read from their files: families
// in order, the upright regular face first, so that the order is the
// machine's fonts' and not fontconfig's. A face named like a Windows face of
// the table is left out: that name is the table's.
const std::vector<RegisteredFace>& Installed() {
  Store& s = TheStore();
  if (s.installedListed) return s.installed;
  s.installedListed = true;
  FT_Library library = Library();
  if (!library) return s.installed;
  for (const auto& [file, index] : FontconfigFaces()) {
    FT_Face face = nullptr;
    if (FT_New_Face(library, file.c_str(), index, &face) != 0) continue;
    if (FT_IS_SFNT(face) && FT_IS_SCALABLE(face)) {
      RegisteredFace entry = DescribeFace(face, nullptr, index);
      entry.file = file;
      if (!entry.family_names.empty() && !NamesTableFace(entry)) s.installed.push_back(std::move(entry));
    }
    FT_Done_Face(face);
  }
  auto key = [](const RegisteredFace& f) {
    return std::tuple<const std::u16string&, bool, int, const std::string&, FT_Long>(
        f.family_names.front(), f.italic, std::abs(f.weight - FW_NORMAL), f.file, f.index);
  };
  std::sort(s.installed.begin(), s.installed.end(),
            [&](const RegisteredFace& a, const RegisteredFace& b) { return key(a) < key(b); });
  return s.installed;
}

const RegisteredFace* Choose(const std::vector<RegisteredFace>& faces, std::u16string_view name, const FontObject& font) {
  FaceChooser chooser(name, font.weight, font.italic);
  for (const RegisteredFace& f : faces) chooser.Offer(f);
  return chooser.Best();
}

// The face Windows' mapper gives a name it cannot find: one for the
// character set's script, else by pitch and family.
std::u16string_view SubstituteFor(const FontObject& font) {
  const bool fixed = (font.pitch_and_family & 3) == FIXED_PITCH || (font.pitch_and_family & 0xF0) == FF_MODERN;
  switch (font.charset) {
    case SHIFTJIS_CHARSET: return fixed ? u"MS Gothic" : u"MS PGothic";
    case HANGUL_CHARSET:
    case GB2312_CHARSET:
    case CHINESEBIG5_CHARSET: return u"WenQuanYi Zen Hei";
    default: break;
  }
  if (fixed) return u"Courier New";
  if ((font.pitch_and_family & 0xF0) == FF_ROMAN) return u"Times New Roman";
  return u"Arial";
}

std::u16string ShownFamily(const RegisteredFace& face) {
  return face.shown.family.empty() ? face.family_names.front() : face.shown.family;
}

}  // namespace

const RegisteredFace* SystemFace(const FontObject& font) {
  std::u16string_view name = font.face_name;
  if (!name.empty()) {
    std::u16string_view windows = name;
    for (const Substitute& s : kSubstitutes)
      if (EqualsNoCase(name, s.name)) windows = s.face;
    if (const RegisteredFace* f = Choose(Table(), windows, font)) return f;
    if (const RegisteredFace* f = Choose(Installed(), name, font)) return f;
  }
  const std::u16string_view substitute = SubstituteFor(font);
  const RegisteredFace* given = Choose(Table(), substitute, font);
  if (!given) given = Choose(Installed(), substitute, font);
  if (!given) given = Choose(Table(), u"Arial", font);
  if (!given && !Installed().empty()) given = &Installed().front();
  // Asking for no face in particular is no substitution.
  if (!name.empty())
    trace::Line("font substitute: \"" + Utf16ToUtf8(name) + "\" -> \"" +
                (given ? Utf16ToUtf8(ShownFamily(*given)) : std::string("none")) + "\"");
  return given;
}

std::vector<const RegisteredFace*> LinkedSystemFaces(std::u16string_view family, const FontObject& font) {
  std::vector<const RegisteredFace*> faces;
  for (const Link& link : kLinks) {
    if (!EqualsNoCase(family, link.face)) continue;
    for (const char16_t* name : link.linked) {
      if (!name) continue;
      const RegisteredFace* f = Choose(Table(), name, font);
      if (!f) f = Choose(Installed(), name, font);
      if (f) faces.push_back(f);
    }
  }
  return faces;
}

std::vector<RegisteredFace> EnumeratedSystemFaces() {
  std::vector<RegisteredFace> faces = Table();
  const auto& installed = Installed();
  faces.insert(faces.end(), installed.begin(), installed.end());
  return faces;
}

std::shared_ptr<const FontData> SystemFaceData(const std::string& file) {
  auto& kept = TheStore().files[file];
  if (kept) return kept;
  std::ifstream in(file, std::ios::binary);
  auto data = std::make_shared<FontData>();
  data->bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (data->bytes.empty()) return nullptr;
  kept = std::move(data);
  return kept;
}

}  // namespace ze::gdi

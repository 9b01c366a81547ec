/*
 * Turns a text or devtext line into a TextLine and draws it on a surface with at most one
 * text-output call. Parsing also loads the named font file into a path-keyed cache that outlives
 * the line, because drawing later asks for the face by family name alone. Drawing builds its font,
 * text object, clip and brushes afresh and deletes them before it returns. So a line is parsed
 * first, drawn as often as needed, and the cached faces are released after the last draw.
 */
#include "tools/gdijob/text_lines.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "platform/gdi/engine_objects.h"
#include "platform/strings/wide.h"

namespace gdijob {
namespace {

struct LoadedFile {
  std::vector<BYTE> bytes;
  HANDLE resource = nullptr;
};
std::map<std::string, LoadedFile>& Files() {
  static std::map<std::string, LoadedFile> files;
  return files;
}

// A failed load leaves an entry whose resource is null, so the next line naming that path reads
// the file again. A missing or empty file gives no bytes and returns false without registering
// anything.
bool LoadFile(const std::string& path) {
  auto& f = Files()[path];
  if (f.resource) return true;
  std::ifstream in(path, std::ios::binary);
  f.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  DWORD count = 0;
  if (!f.bytes.empty()) f.resource = AddFontMemResourceEx(f.bytes.data(), static_cast<DWORD>(f.bytes.size()), nullptr, &count);
  return f.resource != nullptr;
}

ULONG Colour(const std::string& hex) {
  const ULONG rgb = static_cast<ULONG>(std::strtoul(hex.c_str(), nullptr, 16));
  // FF8000 becomes 0x0080FF: red FF drops to the low byte, green 80 stays in the middle, blue 00
  // goes to the top.
  return (rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16;  // 0x00BBGGRR
}

}  // namespace

// Entries whose load failed hold no handle and are skipped. Clearing the map makes a later line
// load its file afresh.
void ReleaseTextFaces() {
  for (auto& [path, f] : Files())
    if (f.resource) RemoveFontMemResourceEx(f.resource);
  Files().clear();
}

bool ParseTextLine(const std::string& verb, std::istream& in, const std::vector<RECTL>& clip, TextLine* t,
                   std::string* error) {
  std::string flags = "-", colour, family;
  t->clip = clip;
  if (verb == "devtext") {
    if (!(in >> t->deviceFace >> t->pixels >> t->angle >> t->x >> t->y >> colour) || !t->deviceFace) {
      *error = "devtext FACE PIXELS ANGLE X Y RRGGBB TEXT";
      return false;
    }
  } else {
    if (!(in >> t->file >> family >> t->pixels >> t->angle >> flags >> t->x >> t->y >> colour)) {
      *error = "text FILE[#FACE] FAMILY PIXELS ANGLE FLAGS X Y RRGGBB TEXT";
      return false;
    }
    // The suffix has to come off before LoadFile, which opens t->file as a path: fonts.ttc#2
    // leaves fonts.ttc.
    if (const size_t hash = t->file.find('#'); hash != std::string::npos) {
      t->face = std::atoi(t->file.c_str() + hash + 1);
      t->file.resize(hash);
    }
    for (char& c : family)
      if (c == '_') c = ' ';
    t->family = ze::Utf8ToUtf16(family);
    for (size_t i = 0; i < flags.size(); ++i) {
      const char f = flags[i];
      t->bold |= f == 'b', t->italic |= f == 'i', t->glyphIndices |= f == 'g';
      t->opaque |= f == 'o', t->underline |= f == 'u', t->strikeOut |= f == 's', t->reversed |= f == 'r';
      if (f == 'f') {
        char* end = nullptr;
        const unsigned long n = std::strtoul(flags.c_str() + i + 1, &end, 10);
        // Zero also covers an f with no digits after it, since strtoul then returns 0.
        if (n == 0 || n > 10000) {
          *error = "fN: a fixed pitch of 1 to 10000 pixels";
          return false;
        }
        t->fixedAdvance = static_cast<ULONG>(n);
        // Steps back one because the loop adds one: in bf12u the f is at 1, end points at 4, i
        // becomes 3 and the next pass reads the u.
        i = static_cast<size_t>(end - flags.c_str()) - 1;
      }
    }
    if (!LoadFile(t->file)) {
      *error = "no font in " + t->file;
      return false;
    }
  }
  t->colour = Colour(colour);
  std::string rest;
  std::getline(in >> std::ws, rest);
  if (t->glyphIndices) {
    std::istringstream numbers(rest);
    for (unsigned g; numbers >> g;) t->text.push_back(static_cast<char16_t>(g));
  } else {
    t->text = ze::Utf8ToUtf16(rest);
  }
  if (t->pixels <= 0 || t->text.empty()) {
    *error = "a text line needs a size and text";
    return false;
  }
  return true;
}

// An empty file name selects the printer font. If a font or text object can't be made, the drawing
// is skipped, what exists is still deleted and the result is false. A clip that misses the surface
// draws nothing yet returns true.
bool DrawTextLine(SURFOBJ* target, const TextLine& t, POINTL origin) {
  const double a = t.angle * 3.14159265358979 / 180;
  FONTOBJ* font = nullptr;
  HFONT hfont = nullptr;
  STROBJ* text = nullptr;
  const POINTL at{t.x - origin.x, t.y - origin.y};
  if (t.file.empty()) {
    const FLOATL s = static_cast<FLOATL>(t.pixels / 1000.0);
    // The sine is negated in the first row because y grows downwards: at 90 degrees the baseline
    // must run up the page.
    const FLOATL c = static_cast<FLOATL>(std::cos(a)) * s, n = static_cast<FLOATL>(std::sin(a)) * s;
    font = ze::gdi::MakeDeviceFontObject(t.deviceFace, {c, -n, n, c, 0, 0});
    // A printer font's glyphs are its characters, placed at its nominal
    // advance (half an em).
    std::vector<HGLYPH> glyphs(t.text.begin(), t.text.end());
    std::vector<POINTL> where;
    const LONG step = t.pixels / 2;
    // Each position is computed from the start, so rounding doesn't add up. With 100 pixels at 90
    // degrees the step is 50 and the third glyph sits 100 above at.y.
    for (size_t i = 0; i < t.text.size(); ++i)
      where.push_back({at.x + static_cast<LONG>(std::lround(std::cos(a) * step * static_cast<double>(i))),
                       at.y - static_cast<LONG>(std::lround(std::sin(a) * step * static_cast<double>(i)))});
    const LONG width = step * static_cast<LONG>(t.text.size());
    text = ze::gdi::MakeTextObjectAt(font, t.text.data(), glyphs.data(), where.data(), static_cast<ULONG>(glyphs.size()),
                                     SO_HORIZONTAL, 0, {at.x, at.y - t.pixels, at.x + width, at.y + t.pixels / 4});
  } else {
    // A negative height asks for the em size, not the cell height. The angle goes in as tenths of
    // a degree, so 30 becomes 300.
    hfont = CreateFontW(-t.pixels, 0, static_cast<int>(t.angle * 10), 0, t.bold ? FW_BOLD : FW_NORMAL, t.italic, FALSE,
                        FALSE, DEFAULT_CHARSET, OUT_CHARACTER_PRECIS, CLIP_CHARACTER_PRECIS, DEFAULT_QUALITY, 0,
                        t.family.c_str());
    font = hfont ? ze::gdi::MakeFontObject(hfont) : nullptr;
    if (font && t.angle != 0) {
      XFORML m{};
      XFORMOBJ_iGetXform(FONTOBJ_pxoGetXform(font), &m);
      // The scale must be read before the transform is replaced, so that the rotated matrix keeps
      // it.
      const FLOATL s = m.eM11, c = static_cast<FLOATL>(std::cos(a)), n = static_cast<FLOATL>(std::sin(a));
      ze::gdi::SetFontTransform(font, {c * s, -n * s, n * s, c * s, 0, 0});
    }
    text = font ? ze::gdi::MakeTextObject(font, t.text.data(), static_cast<ULONG>(t.text.size()), at,
                                          (t.glyphIndices ? SO_GLYPHINDEX_TEXT : 0) | (t.reversed ? SO_REVERSED : 0),
                                          t.fixedAdvance)
                : nullptr;
  }
  bool ok = text != nullptr;
  if (ok) {
    std::vector<RECTL> clipRects;
    bool visible = t.clip.empty();
    for (const RECTL& c : t.clip) {
      clipRects.push_back({c.left - origin.x, c.top - origin.y, c.right - origin.x, c.bottom - origin.y});
      const RECTL& r = clipRects.back();
      // Edges are half open: a rectangle whose right side is 0 lies outside. One overlapping
      // rectangle is enough.
      visible |= r.left < target->sizlBitmap.cx && r.top < target->sizlBitmap.cy && r.right > 0 && r.bottom > 0;
    }
    CLIPOBJ* clip = clipRects.empty() ? nullptr : ze::gdi::MakeClipRegion(clipRects.data(), static_cast<ULONG>(clipRects.size()));
    BRUSHOBJ* ink = ze::gdi::MakeSolidBrush(t.colour);
    BRUSHOBJ* white = ze::gdi::MakeSolidBrush(0xFFFFFF);
    RECTL box = text->rclBkGround;
    // Small sizes would divide to 0: 10 pixels give 1 by the minimum, 42 give 3.
    const LONG thick = std::max(1, t.pixels / 14);
    std::vector<RECTL> extra;
    if (t.underline) extra.push_back({box.left, at.y + thick, box.right, at.y + 2 * thick});
    if (t.strikeOut) extra.push_back({box.left, at.y - t.pixels / 3, box.right, at.y - t.pixels / 3 + thick});
    // The all-zero rectangle ends the list, which is why a size above 1 means there is a line to
    // draw.
    extra.push_back({0, 0, 0, 0});
    // As the engine does, no call for a string whose clip misses the surface.
    if (visible)
      ok = ze::gdi::DrawTextOut(target, text, font, clip, extra.size() > 1 ? extra.data() : nullptr,
                                t.opaque ? &box : nullptr, ink, t.opaque ? white : nullptr, nullptr, 0x0D0D);
    ze::gdi::DeleteBrush(ink);
    ze::gdi::DeleteBrush(white);
    if (clip) EngDeleteClip(clip);
    ze::gdi::DeleteTextObject(text);
  }
  if (font) ze::gdi::DeleteFontObject(font);
  if (hfont) DeleteObject(reinterpret_cast<HGDIOBJ>(hfont));
  return ok;
}

}  // namespace gdijob

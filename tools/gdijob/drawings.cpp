/*
 * Turns the path and picture lines of a script into closures that draw them later. ParseDrawing
 * hands a line to PathLine or BitmapLine, which parse it, load a BMP through ReadPicture and
 * append one closure that keeps the parsed data alive. A closure may run once for each band of a
 * page, so every run builds its engine objects afresh, shifts page coordinates by the band's
 * origin and leaves the captured data unchanged. An Objects on its stack frees what the run made.
 */
#include "tools/gdijob/drawings.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>

#include "platform/gdi/engine_objects.h"

namespace gdijob {
namespace {

constexpr MIX kCopyPen = 13;

// Swaps red and blue: the text FF8000 comes out as 0x0080FF, with red in the low byte.
ULONG DeviceColour(const std::string& text) {
  const ULONG v = static_cast<ULONG>(std::strtoul(text.c_str(), nullptr, 16));
  return (v >> 16 & 0xFF) | (v & 0xFF00) | (v & 0xFF) << 16;
}

bool Colour(const std::string& text, ULONG* out) {
  if (text.size() != 6 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return false;
  *out = DeviceColour(text);
  return true;
}

// One path step of the script.
struct Step {
  char op;
  std::vector<double> v;
};

bool ParsePath(std::istringstream& in, std::vector<Step>* steps, std::string* error) {
  std::string token;
  while (in >> token) {
    if (token.size() != 1 || std::string("MLBZE").find(token[0]) == std::string::npos) {
      *error = "not a path step: " + token;
      return false;
    }
    Step s{token[0], {}};
    for (double d; in >> d;) s.v.push_back(d);
    // Reading numbers stops by failing at the next letter or the line's end; without the clear the
    // outer loop could not read the next step's letter.
    in.clear();
    const size_t n = s.v.size();
    // A B step takes three points a curve, so 12 numbers make two joined curves. The minimum
    // counts also guarantee the pts[0] and pts[1] that BuildPath reads.
    const bool ok = s.op == 'Z'   ? n == 0
                    : s.op == 'M' ? n == 2
                    : s.op == 'L' ? n >= 2 && n % 2 == 0
                    : s.op == 'B' ? n >= 6 && n % 6 == 0
                                  : n == 4;
    // At the limit 1e7 pixels become 1.6e8 in 28.4 form, which leaves ample room in 32 bits for
    // the band's shift.
    if (!ok || std::any_of(s.v.begin(), s.v.end(), [](double d) { return !std::isfinite(d) || std::fabs(d) > 1e7; })) {
      *error = std::string("malformed path step ") + s.op;
      return false;
    }
    steps->push_back(std::move(s));
  }
  if (steps->empty()) *error = "a path without steps";
  return !steps->empty();
}

// Sixteenths of a pixel, rounded to the nearest: 2.5 becomes 40 and 0.03 becomes 0.
FIX Fix(double v) { return static_cast<FIX>(std::lround(v * 16)); }

// The script's path, moved by the band's origin.
PATHOBJ* BuildPath(const std::vector<Step>& steps, POINTL origin) {
  PATHOBJ* path = ze::gdi::CreatePath();
  const double ox = origin.x, oy = origin.y;
  for (const Step& s : steps) {
    std::vector<POINTFIX> pts;
    for (size_t i = 0; i + 1 < s.v.size(); i += 2) pts.push_back({Fix(s.v[i] - ox), Fix(s.v[i + 1] - oy)});
    switch (s.op) {
      case 'M': ze::gdi::MovePath(path, pts[0]); break;
      case 'L': ze::gdi::LinePath(path, pts.data(), static_cast<ULONG>(pts.size())); break;
      case 'B': ze::gdi::BezierPath(path, pts.data(), static_cast<ULONG>(pts.size())); break;
      case 'Z': ze::gdi::ClosePathFigure(path); break;
      default: ze::gdi::EllipsePath(path, RECTFX{pts[0].x, pts[0].y, pts[1].x, pts[1].y}); break;
    }
  }
  return path;
}

struct Pen {
  LINEATTRS line{};
  std::vector<FLOAT_LONG> style;
  MIX mix = kCopyPen | kCopyPen << 8;
  FLONG fill = FP_ALTERNATEMODE;
};

// Pen options up to the ':' that starts the path.
bool ParseOptions(std::istringstream& in, Pen* pen, std::string* error) {
  for (std::string o; in >> o;) {
    if (o == ":") return true;
    LINEATTRS& l = pen->line;
    if (o == "geometric") {
      l.fl |= LA_GEOMETRIC;
      // elWidth is a union: a cosmetic pen keeps its width as an integer and a geometric one as a
      // float, so the integer PathLine stored is converted in place.
      l.elWidth.e = static_cast<FLOAT>(l.elWidth.l);
    } else if (o == "round" || o == "square" || o == "butt") {
      l.iEndCap = o == "round" ? ENDCAP_ROUND : o == "square" ? ENDCAP_SQUARE : ENDCAP_BUTT;
    } else if (o == "roundjoin" || o == "beveljoin" || o == "miterjoin") {
      l.iJoin = o == "roundjoin" ? JOIN_ROUND : o == "beveljoin" ? JOIN_BEVEL : JOIN_MITER;
    } else if (o == "alternate") {
      l.fl |= LA_ALTERNATE;
      pen->fill = FP_ALTERNATEMODE;
    } else if (o == "winding") {
      pen->fill = FP_WINDINGMODE;
    } else if (o.rfind("style:", 0) == 0) {
      std::istringstream list(o.substr(6));
      for (std::string n; std::getline(list, n, ',');) pen->style.push_back(FLOAT_LONG{.l = std::atoi(n.c_str())});
      l.fl |= LA_STYLED;
    } else if (o.rfind("mix:", 0) == 0) {
      const MIX m = static_cast<MIX>(std::atoi(o.c_str() + 4)) & 0xF;
      // The same code goes into both bytes, foreground low and background above it: mix:7 gives
      // 0x0707.
      pen->mix = m | m << 8;
    } else {
      *error = "unknown option " + o;
      return false;
    }
  }
  *error = "no ':' before the path";
  return false;
}

std::vector<RECTL> Moved(const std::vector<RECTL>& clip, POINTL o) {
  std::vector<RECTL> out;
  for (const RECTL& c : clip) out.push_back({c.left - o.x, c.top - o.y, c.right - o.x, c.bottom - o.y});
  return out;
}

// Owners of the engine objects one drawing makes.
struct Objects {
  std::vector<BRUSHOBJ*> brushes;
  CLIPOBJ* clip = nullptr;
  PATHOBJ* path = nullptr;
  XLATEOBJ* xlate = nullptr;
  HSURF surface = nullptr;
  SURFOBJ* so = nullptr;
  // Runs on every way out of a drawing, early failures included, so members still null are
  // skipped. The surface is unlocked before it is deleted.
  ~Objects() {
    for (BRUSHOBJ* b : brushes) ze::gdi::DeleteBrush(b);
    if (clip) EngDeleteClip(clip);
    if (path) EngDeletePath(path);
    if (so) EngUnlockSurface(so);
    if (surface) EngDeleteSurface(surface);
    if (xlate) ze::gdi::DeleteXlate(xlate);
  }
  BRUSHOBJ* Solid(ULONG colour) {
    brushes.push_back(ze::gdi::MakeSolidBrush(colour));
    return brushes.back();
  }
  CLIPOBJ* Clip(const std::vector<RECTL>& rects, POINTL origin) {
    // An empty list means the script set no clip, which is passed on as a null CLIPOBJ. The member
    // holds one region, so call this once per Objects.
    if (rects.empty()) return nullptr;
    const std::vector<RECTL> moved = Moved(rects, origin);
    return clip = ze::gdi::MakeClipRegion(moved.data(), static_cast<ULONG>(moved.size()));
  }
};

ULONG Le32(const std::vector<BYTE>& f, size_t at) {
  // Low byte first. The caller must make sure that at + 3 lies inside the file. The cast keeps a
  // high top byte from being shifted into the sign of an int.
  return f[at] | f[at + 1] << 8 | f[at + 2] << 16 | static_cast<ULONG>(f[at + 3]) << 24;
}

int PathLine(const std::string& verb, std::istringstream& in, const std::vector<RECTL>& clip, std::vector<Drawing>* out,
             std::string* error) {
  std::string a, b, fillRule;
  ULONG pen = 0, fill = 0;
  LONG width = 1;
  Pen options;
  if (verb == "stroke") {
    if (!(in >> a >> width) || !Colour(a, &pen)) return *error = "stroke RRGGBB WIDTH ... : PATH", 0;
  } else if (verb == "fillpath") {
    if (!(in >> a) || !Colour(a, &fill)) return *error = "fillpath RRGGBB winding|alternate : PATH", 0;
  } else {
    if (!(in >> a >> b >> width) || !Colour(a, &pen) || !Colour(b, &fill))
      return *error = "strokefill PEN FILL WIDTH winding|alternate : PATH", 0;
  }
  if (width < 0 || width > 10000) return *error = "a pen width out of range", 0;
  // Must come before ParseOptions, whose geometric option converts the width set here. With no
  // options the pen is cosmetic, with round joins and ends.
  options.line = {0, JOIN_ROUND, ENDCAP_ROUND, {.l = width}, 10.0f, 0, nullptr, {.l = 0}};
  if (!ParseOptions(in, &options, error)) return 0;
  std::vector<Step> steps;
  if (!ParsePath(in, &steps, error)) return 0;
  auto shared = std::make_shared<Pen>(options);
  out->push_back([=](SURFOBJ* so, POINTL origin) {
    Objects o;
    o.path = BuildPath(steps, origin);
    CLIPOBJ* c = o.Clip(clip, origin);
    // The style pointer must aim at the vector of the copy in use, so it is set on each run and
    // not at parsing, when the Pen was still to be copied.
    Pen p = *shared;
    if (!p.style.empty()) p.line.cstyle = static_cast<ULONG>(p.style.size()), p.line.pstyle = p.style.data();
    // The negative origin puts the brush's zero point at the page's corner in each band, not at
    // the band's own corner.
    POINTL brushOrigin{-origin.x, -origin.y};
    if (verb == "stroke")
      return ze::gdi::DrawStrokePath(so, o.path, c, nullptr, o.Solid(pen), &brushOrigin, &p.line, p.mix & 0xF) != 0;
    if (verb == "fillpath")
      return ze::gdi::DrawFillPath(so, o.path, c, o.Solid(fill), &brushOrigin, p.mix, p.fill) != 0;
    return ze::gdi::DrawStrokeAndFillPath(so, o.path, c, nullptr, o.Solid(pen), &p.line, o.Solid(fill), &brushOrigin,
                                          p.mix, p.fill) != 0;
  });
  return 1;
}

int BitmapLine(std::istringstream& in, const std::vector<RECTL>& clip, const std::string& dir,
               std::vector<Drawing>* out, std::string* error) {
  std::string file;
  std::vector<std::string> rest;
  if (!(in >> file)) return *error = "bitmap FILE LEFT TOP [RIGHT BOTTOM] [ROP4]", 0;
  for (std::string t; in >> t;) rest.push_back(t);
  // The count alone tells the forms apart: 2 is a position, 4 a rectangle, and 3 or 5 the same
  // with a ROP4 last.
  if (rest.size() < 2 || rest.size() > 5) return *error = "bitmap FILE LEFT TOP [RIGHT BOTTOM] [ROP4]", 0;
  auto picture = std::make_shared<Picture>();
  const std::string path = !file.empty() && file[0] == '/' ? file : dir + "/" + file;
  if (!ReadPicture(path, picture.get(), error)) return 0;
  RECTL d{std::atoi(rest[0].c_str()), std::atoi(rest[1].c_str()), 0, 0};
  d.right = d.left + picture->size.cx, d.bottom = d.top + picture->size.cy;
  if (rest.size() >= 4) d.right = std::atoi(rest[2].c_str()), d.bottom = std::atoi(rest[3].c_str());
  const bool withRop = rest.size() == 3 || rest.size() == 5;
  const ROP4 rop = withRop ? static_cast<ROP4>(std::strtoul(rest.back().c_str(), nullptr, 16)) : 0xCCCC;
  out->push_back([=](SURFOBJ* so, POINTL origin) {
    Objects o;
    const Picture& p = *picture;
    o.surface = EngCreateBitmap(p.size, p.stride, p.format, p.topDown ? BMF_TOPDOWN : 0,
                                const_cast<BYTE*>(p.file.data() + p.bitsAt));
    if (!o.surface || !(o.so = EngLockSurface(o.surface))) return false;
    // Up to 8 bits, pixels index the colour table; 16-bit pixels and 32-bit ones with masks are
    // split by the masks; the rest, 24-bit and plain 32-bit, are blue first.
    if (p.format <= BMF_8BPP)
      o.xlate = ze::gdi::MakeXlate({PAL_INDEXED, p.colours.data(), static_cast<ULONG>(p.colours.size()), {}}, PAL_RGB);
    else if (p.format == BMF_16BPP || p.masks[0])
      o.xlate = ze::gdi::MakeXlate({PAL_BITFIELDS, nullptr, 0, {p.masks[0], p.masks[1], p.masks[2]}}, PAL_RGB);
    else
      o.xlate = ze::gdi::MakeXlate({PAL_BGR, nullptr, 0, {}}, PAL_RGB);
    CLIPOBJ* c = o.Clip(clip, origin);
    RECTL dest{d.left - origin.x, d.top - origin.y, d.right - origin.x, d.bottom - origin.y};
    RECTL from{0, 0, p.size.cx, p.size.cy};
    POINTL at{0, 0}, brushOrigin{-origin.x, -origin.y};
    // Compared in page coordinates, so every band makes the same choice. A 100 x 50 picture given
    // as 10 20 110 70 is copied like one given only 10 20, while swapped edges lead to a stretch.
    const bool natural = d.right - d.left == p.size.cx && d.bottom - d.top == p.size.cy;
    if (natural && !withRop) return ze::gdi::DrawCopyBits(so, o.so, c, o.xlate, &dest, &at) != 0;
    if (natural)
      return ze::gdi::DrawBitBlt(so, o.so, nullptr, c, o.xlate, &dest, &at, nullptr, o.Solid(0), &brushOrigin, rop) != 0;
    if (!withRop)
      return ze::gdi::DrawStretchBlt(so, o.so, nullptr, c, o.xlate, nullptr, nullptr, &dest, &from, nullptr,
                                     COLORONCOLOR) != 0;
    return ze::gdi::DrawStretchBltROP(so, o.so, nullptr, c, o.xlate, nullptr, nullptr, &dest, &from, nullptr,
                                      COLORONCOLOR, o.Solid(0), rop) != 0;
  });
  return 1;
}

}  // namespace

// Expects a fresh Picture: colours are appended, and masks are set only for the files that need
// them. After a failure it may be partly filled.
bool ReadPicture(const std::string& path, Picture* out, std::string* error) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return *error = "cannot read " + path, false;
  out->file.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  const std::vector<BYTE>& b = out->file;
  if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return *error = path + ": not a BMP", false;
  const ULONG bitsAt = Le32(b, 10), headerSize = Le32(b, 14);
  const LONG width = static_cast<LONG>(Le32(b, 18)), height = static_cast<LONG>(Le32(b, 22));
  const ULONG depth = b[28] | b[29] << 8, compression = Le32(b, 30);
  ULONG used = Le32(b, 46);
  // INT32_MIN has no positive counterpart, so it is ruled out before std::abs sees it.
  if (headerSize < 40 || width <= 0 || height == 0 || height == INT32_MIN || width > 65535 || std::abs(height) > 65535)
    return *error = path + ": unsupported header or size", false;
  switch (depth) {
    case 1: out->format = BMF_1BPP; break;
    case 4: out->format = BMF_4BPP; break;
    case 8: out->format = BMF_8BPP; break;
    case 16: out->format = BMF_16BPP; break;
    case 24: out->format = BMF_24BPP; break;
    case 32: out->format = BMF_32BPP; break;
    default: return *error = path + ": " + std::to_string(depth) + " bits a pixel", false;
  }
  if (compression != 0 && !(compression == 3 && (depth == 16 || depth == 32)))
    return *error = path + ": compressed BMPs are not read", false;
  out->size = {width, std::abs(height)};
  out->topDown = height < 0;
  // Rows are padded to 32 bits: 5 pixels of 24 bits are 120 bits and take 16 bytes.
  out->stride = static_cast<LONG>((static_cast<ULONGLONG>(width) * depth + 31) / 32 * 4);
  const ULONGLONG need = static_cast<ULONGLONG>(out->stride) * out->size.cy;
  // The first comparison keeps the subtraction in the second from wrapping below zero.
  if (bitsAt > b.size() || need > b.size() - bitsAt) return *error = path + ": the pixels run past the file", false;
  out->bitsAt = bitsAt;
  const size_t table = 14 + headerSize;
  if (depth <= 8) {
    // A count of 0 stands for the full table, 16 entries at 4 bits; a larger count than that is
    // cut down to it.
    if (!used || used > (1u << depth)) used = 1u << depth;
    // bitsAt is already known to lie within the file, so a table that ends by it can be read
    // without further checks.
    if (table + 4ull * used > bitsAt) return *error = path + ": the colour table runs into the pixels", false;
    for (ULONG i = 0; i < used; ++i) out->colours.push_back(Le32(b, table + 4 * i) & 0xFFFFFF);
  } else if (compression == 3) {
    // The three masks follow the 40-byte info header. A plain 32-bit file keeps zero masks, by
    // which BitmapLine knows to take it as blue first.
    if (54 + 12 > bitsAt) return *error = path + ": no colour masks", false;
    for (int i = 0; i < 3; ++i) out->masks[i] = Le32(b, 54 + 4 * i);
  } else if (depth == 16) {
    out->masks[0] = 0x7C00, out->masks[1] = 0x03E0, out->masks[2] = 0x001F;
  }
  return true;
}

int ParseDrawing(const std::string& verb, std::istringstream& in, const std::vector<RECTL>& clip,
                 const std::string& scriptDir, std::vector<Drawing>* out, std::string* error) {
  if (verb == "stroke" || verb == "fillpath" || verb == "strokefill") return PathLine(verb, in, clip, out, error);
  if (verb == "picture") return BitmapLine(in, clip, scriptDir, out, error);
  return -1;
}

}  // namespace gdijob

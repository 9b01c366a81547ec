/*
 * Turns attribute text into numbers, points, matrices, colours, enumeration values and resource
 * objects. Token functions answer the index just past what they read, or -1, so that value parsers
 * can chain them, check the separators between them and refuse leftovers. Text that starts with an
 * opening brace is looked up in a resource dictionary and comes back as an owned object of the
 * wanted class; other text goes to the literal parsers. Colours are also registered with the
 * manager, whose index goes into the ColorRef. Outputs count only when the status is ok, as
 * several parsers store values before they find an error.
 */
#include "xpsripfilter/markup/attribute_parsers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <new>

#include "xpsripfilter/markup/number_text.h"
#include "xpsripfilter/markup/page_resources.h"
#include "xpsripfilter/markup/path_data_parser.h"

namespace zepxps {
namespace {

// The answer for refused text. Failed allocations and failed lookups carry their own codes, so
// callers can tell them apart.
constexpr XpsStatus kBad = {kXpsBadValue, 0};

size_t SkipBlanks(Text t, size_t i) {
  while (i < t.size() && IsBlank(t[i])) ++i;
  return i;
}

// Value parsers call this after their last token, so trailing blanks pass and anything else
// refuses the text.
bool OnlyBlanksFrom(Text t, size_t i) { return SkipBlanks(t, i) == t.size(); }

// The run of separators between two values must hold a comma:
// answers the start of the next value, or null.
const char16_t* CommaThenValue(const char16_t* p, const char16_t* end) {
  // Blanks may surround the comma, but blanks alone do not separate: "1 , 2" passes and "1 2" does
  // not. A separator run that reaches the end gives null, because no value follows.
  bool comma = false;
  while (p < end && IsSeparator(*p)) comma |= *p++ == u',';
  return comma && p < end ? p : nullptr;
}

// The same test for callers that work with indexes; npos stands for null.
size_t CommaThenValue(Text t, size_t i) {
  const char16_t* const p = CommaThenValue(t.data() + i, t.data() + t.size());
  return p ? static_cast<size_t>(p - t.data()) : Text::npos;
}

// The number token from p on, blanks before it skipped: its end, or null.
// The token runs to the next separator and the number must fill it. A
// number holds no separator, so it is read from the rest of the text and
// must end where the token does.
const char16_t* NumberTokenAt(const char16_t* p, const char16_t* end, double* x) {
  while (p < end && IsBlank(*p)) ++p;
  if (p == end) return nullptr;
  const char16_t* const e = ScanNumber(p, end, x);
  // The end test comes first so that *e is never read past the text. "12abc" is refused, since the
  // number stops at a letter.
  return e == end || IsSeparator(*e) ? e : nullptr;
}

// Text without "e" or "E" from `from` on.
bool HasExponentLetter(Text t, size_t from) {
  // True at the first such letter. Setting bit 0x20 maps E (0x45) to e (0x65), so one comparison
  // covers both cases.
  for (size_t i = from; i < t.size(); ++i)
    if ((t[i] | 0x20) == u'e') return true;
  return false;
}

// A token whose value reaches geometry: an infinity is refused.
ptrdiff_t FiniteNumberToken(Text t, size_t start, double* x) {
  // x is looked at only after a token was read; the sign of the result is tested first.
  const ptrdiff_t e = ParseNumberToken(t, start, x);
  return e >= 0 && std::isfinite(*x) ? e : -1;
}

ptrdiff_t FinitePointToken(Text t, size_t start, XpsPoint* p) {
  const ptrdiff_t e = ParsePointToken(t, start, p);
  return e >= 0 && std::isfinite(p->x) && std::isfinite(p->y) ? e : -1;
}

struct Word {
  Text text;
  int value;
};

// Matches the whole text exactly, with case and without trimming blanks. The value is left alone
// when no word matches.
template <size_t N>
XpsStatus ParseWord(Text text, const Word (&words)[N], int* value) {
  for (const Word& w : words)
    if (text == w.text) {
      *value = w.value;
      return XpsOk();
    }
  return kBad;
}

}  // namespace

// ---- numbers ----

ptrdiff_t ParseNumberToken(Text text, size_t start, double* x) {
  if (start >= text.size()) return -1;
  const char16_t* const e = NumberTokenAt(text.data() + start, text.data() + text.size(), x);
  return e ? e - text.data() : -1;
}

// The text must hold one finite number; blanks on either side are allowed.
XpsStatus ParseDouble(Text text, double* x) {
  const ptrdiff_t e = FiniteNumberToken(text, 0, x);
  return e >= 0 && OnlyBlanksFrom(text, static_cast<size_t>(e)) ? XpsOk() : kBad;
}

// The range is checked only after a successful parse, so x is not read when nothing was stored.
// The next two parsers work the same way.
XpsStatus ParseDoubleAtLeast1(Text text, double* x) {
  XpsStatus s = ParseDouble(text, x);
  return s.ok() && *x < 1 ? kBad : s;
}

XpsStatus ParseNonNegativeDouble(Text text, double* x) {
  XpsStatus s = ParseDouble(text, x);
  return s.ok() && *x < 0 ? kBad : s;
}

XpsStatus ParseUnitDouble(Text text, double* x) {
  XpsStatus s = ParseDouble(text, x);
  return s.ok() && (*x < 0 || *x > 1) ? kBad : s;
}

XpsStatus ParseBidiLevel(Text text, double* x) {
  // Refuses signs, fractions and exponents by their spelling, so "2.0" fails although its value is
  // whole. The range check below then admits 0 to 61.
  if (text.find_first_of(u"-.eE") != Text::npos) return kBad;
  XpsStatus s = ParseDouble(text, x);
  if (s.failed()) return s;
  return *x >= 0 && *x <= 61 ? XpsOk() : kBad;
}

// ---- points ----

ptrdiff_t ParsePointToken(Text text, size_t start, XpsPoint* p) {
  if (start >= text.size()) return -1;
  const char16_t* const end = text.data() + text.size();
  const char16_t* e = NumberTokenAt(text.data() + start, end, &p->x);
  if (e) e = CommaThenValue(e, end);
  if (e) e = NumberTokenAt(e, end, &p->y);
  return e ? e - text.data() : -1;
}

XpsStatus ParsePoint(Text text, XpsPoint* p) {
  const ptrdiff_t e = FinitePointToken(text, 0, p);
  return e >= 0 && OnlyBlanksFrom(text, static_cast<size_t>(e)) ? XpsOk() : kBad;
}

XpsStatus ParseNonNegativePoint(Text text, XpsPoint* p) {
  XpsStatus s = ParsePoint(text, p);
  return s.ok() && (p->x < 0 || p->y < 0) ? kBad : s;
}

// Four numbers with a comma between each pair of neighbours: "5,6,10,20" gives position (5,6) and
// size (10,20). The position may be negative, the size may not.
XpsStatus ParseRect(Text text, XpsPoint* position, XpsPoint* size) {
  const ptrdiff_t e = FinitePointToken(text, 0, position);
  if (e < 0) return kBad;
  const size_t n = CommaThenValue(text, static_cast<size_t>(e));
  if (n == Text::npos) return kBad;
  const ptrdiff_t e2 = FinitePointToken(text, n, size);
  if (e2 < 0 || !OnlyBlanksFrom(text, static_cast<size_t>(e2))) return kBad;
  return size->x < 0 || size->y < 0 ? kBad : XpsOk();
}

// Points are separated by blanks, and only the two numbers of a point by a comma. When a later
// point is bad, the earlier ones have already been appended to the segment.
XpsStatus ParsePointList(Text text, XPS_Segment* segment) {
  // Every point holds a comma, so their count bounds the points: one
  // allocation for the usual list (a bounded one for a long text).
  constexpr size_t kReserveCap = 4096;
  const size_t commas = static_cast<size_t>(std::count(text.begin(), text.end(), u','));
  if (!segment->ReservePoints(std::min(commas, kReserveCap))) return XpsFail(kXpsCreateFailed);
  size_t i = 0;
  for (;;) {
    XpsPoint p;
    const ptrdiff_t e = FinitePointToken(text, i, &p);
    if (e < 0) return kBad;
    if (!segment->AppendPoint(p)) return XpsFail(kXpsCreateFailed);
    i = SkipBlanks(text, static_cast<size_t>(e));
    if (i == text.size()) return XpsOk();
    // A comma after a complete point is refused: "1,2 3,4" holds two points, "1,2,3,4" fails here.
    if (text[i] == u',') return kBad;
  }
}

// Non-negative finite numbers separated by blanks, in an even count: "4 2" passes, "4 2 1" and
// empty text do not. Values are appended to the vector even if the text is refused later.
XpsStatus ParseDashArray(Text text, std::vector<double>* dashes) {
  size_t i = 0;
  for (;;) {
    double d;
    const ptrdiff_t e = FiniteNumberToken(text, i, &d);
    if (e < 0 || d < 0) return kBad;
    dashes->push_back(d);
    i = SkipBlanks(text, static_cast<size_t>(e));
    if (i == text.size()) break;
    if (text[i] == u',') return kBad;
  }
  return dashes->size() % 2 == 0 ? XpsOk() : kBad;
}

// Reads the six numbers as three points with a comma between them as well, so "1,0,0,1,10,20"
// gives (1,0), (0,1) and (10,20). The matrix is written only once the whole text has passed.
XpsStatus ParseMatrixValue(Text text, AffineMatrix* matrix) {
  XpsPoint p[3];
  size_t i = 0;
  ptrdiff_t e = -1;
  for (int k = 0; k < 3; ++k) {
    if (k > 0) {
      i = CommaThenValue(text, static_cast<size_t>(e));
      if (i == Text::npos) return kBad;
    }
    e = FinitePointToken(text, i, &p[k]);
    if (e < 0) return kBad;
  }
  if (!OnlyBlanksFrom(text, static_cast<size_t>(e))) return kBad;
  *matrix = {p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y};
  return XpsOk();
}

// Parses before allocating, so bad text costs no object and *transform changes only on success.
XpsStatus ParseMatrix(Text text, std::unique_ptr<XPS_MatrixTransform>* transform) {
  AffineMatrix m;
  XpsStatus s = ParseMatrixValue(text, &m);
  if (s.failed()) return s;
  auto made = std::unique_ptr<XPS_MatrixTransform>(new (std::nothrow) XPS_MatrixTransform());
  if (!made) return XpsFail(kXpsCreateFailed);
  made->matrix = m;
  *transform = std::move(made);
  return XpsOk();
}

// ---- colours ----

namespace {
// Hexadecimal digit values, -1 for anything else (below 128; all above is
// no digit).
constexpr auto kNibble = [] {
  std::array<int8_t, 128> t{};
  for (int c = 0; c < 128; ++c)
    t[static_cast<size_t>(c)] = c >= '0' && c <= '9'   ? static_cast<int8_t>(c - '0')
                                : c >= 'A' && c <= 'F' ? static_cast<int8_t>(c - 'A' + 10)
                                : c >= 'a' && c <= 'f' ? static_cast<int8_t>(c - 'a' + 10)
                                                       : int8_t{-1};
  return t;
}();

// The range test guards the table, which has just 128 entries.
int Nibble(char16_t c) { return c < 128 ? kNibble[c] : -1; }
}  // namespace

bool ParseHexByte(char16_t high, char16_t low, uint8_t* byte) {
  const int h = Nibble(high), l = Nibble(low);
  // Valid digits are 0 to 15 and -1 has its sign bit set, so the combined value is negative
  // exactly when either digit is bad.
  if ((h | l) < 0) return false;
  *byte = static_cast<uint8_t>(h << 4 | l);
  return true;
}

// The first non-blank character picks the syntax, and its index is passed on so that each parser
// counts from there. Case matters.
XpsStatus ParseColor(Text text, wdkw::XPSDrvPPM* manager, int usage, ColorRef* color) {
  const size_t i = SkipBlanks(text, 0);
  if (i == text.size()) return kBad;
  switch (text[i]) {
    case u'#': return ParseHexColor(text, i, manager, usage, color);
    case u'C': return ParseContextColor(text, i, manager, usage, color);
    case u's': return ParseScRgbColor(text, i, manager, usage, color);
    default: return kBad;
  }
}

XpsStatus ParseHexColor(Text text, size_t h, wdkw::XPSDrvPPM* manager, int usage, ColorRef* color) {
  // l stops just after the hash sign at the latest, so the digit count cannot drop below zero; a
  // lone "#" gives 0 and is refused.
  size_t l = text.size();
  while (l > h + 1 && IsBlank(text[l - 1])) --l;
  const size_t digits = l - 1 - h;  // l is one past the last non-blank
  if (digits != 6 && digits != 8) return kBad;
  uint8_t bytes[4] = {255, 0, 0, 0};  // a, r, g, b
  // Six digits skip the alpha byte, which keeps its 255; with eight the first pair is alpha.
  // "#80FF0000" gives a=128, r=255, g=0, b=0.
  uint8_t* out = digits == 8 ? bytes : bytes + 1;
  for (size_t k = 0; k < digits / 2; ++k)
    if (!ParseHexByte(text[h + 1 + 2 * k], text[h + 2 + 2 * k], &out[k])) return kBad;
  const wdkw::PackedColor word = wdkw::MakePackedColor(bytes[0], bytes[1], bytes[2], bytes[3]);
  *color = {bytes[0], manager->RegisterColor(word, usage), usage};
  return XpsOk();
}

// Reads a comma-separated list from start to the end of the text. On success at least one value
// has been added, which ParseContextColor needs when it reads v[0].
XpsStatus ParseColorValues(Text text, size_t start, std::vector<double>* values) {
  if (start > text.size() || HasExponentLetter(text, start)) return kBad;
  size_t i = start;
  for (;;) {
    double v;
    const ptrdiff_t e = ParseNumberToken(text, i, &v);
    if (e < 0) return kBad;
    // Out-of-range values are pulled to the nearer limit and not refused: 1.5 becomes 1, and so
    // does an infinity.
    values->push_back(std::clamp(v, 0.0, 1.0));
    i = SkipBlanks(text, static_cast<size_t>(e));
    if (i == text.size()) return XpsOk();
    if (text[i] != u',') return kBad;
    i = SkipBlanks(text, i + 1);
    // A comma must be followed by another value, so a list cannot end with one.
    if (i == text.size()) return kBad;
  }
}

XpsStatus ParseScRgbColor(Text text, size_t s, wdkw::XPSDrvPPM* manager, int usage, ColorRef* color) {
  // substr shortens itself near the end of the text, so a text too short for the prefix simply
  // compares unequal.
  if (text.substr(s, 3) != u"sc#") return kBad;
  // Three or four values: alpha first when there are four. A fifth value
  // refuses the text, so no list is needed.
  double v[4];
  size_t count = 0;
  if (HasExponentLetter(text, s + 3)) return kBad;
  for (size_t i = s + 3;;) {
    double x;
    const ptrdiff_t e = ParseNumberToken(text, i, &x);
    // The count is tested before the store below, which keeps a fifth value from running past
    // v[4].
    if (e < 0 || count == 4) return kBad;
    v[count++] = std::clamp(x, 0.0, 1.0);
    i = SkipBlanks(text, static_cast<size_t>(e));
    if (i == text.size()) break;
    if (text[i] != u',') return kBad;
    i = SkipBlanks(text, i + 1);
    if (i == text.size()) return kBad;
  }
  // Moves the values up from the last one, so none is overwritten before it is copied, and puts
  // full alpha in front.
  if (count == 3) v[3] = v[2], v[2] = v[1], v[1] = v[0], v[0] = 1.0;
  if (count < 3) return kBad;
  uint8_t b[4];
  // Fractions are cut, not rounded: "sc#1,0.5,0" becomes 1, 1, 0.5, 0 and then the bytes 255, 255,
  // 127, 0.
  for (int k = 0; k < 4; ++k) b[k] = static_cast<uint8_t>(std::trunc(v[k] * 255));
  const wdkw::PackedColor word = wdkw::MakePackedColor(b[0], b[1], b[2], b[3]);
  *color = {b[0], manager->RegisterScRgbColor(word, usage), usage};
  return XpsOk();
}

// The form is the keyword, a name that runs to the next separator, then the values, of which the
// first is alpha.
XpsStatus ParseContextColor(Text text, size_t c, wdkw::XPSDrvPPM* manager, int usage, ColorRef* color) {
  if (text.substr(c, 12) != u"ContextColor") return kBad;
  size_t u = c + 12;
  while (u < text.size() && IsSeparator(text[u])) ++u;
  if (u == text.size()) return kBad;
  size_t end = u;
  while (end < text.size() && !IsSeparator(text[end])) ++end;
  // A name that reaches the end of the text leaves no values to read.
  if (end == text.size()) return kBad;
  std::vector<double> v;
  // Starting at end keeps the name out of the exponent check; any letter e in it would otherwise
  // refuse the colour.
  XpsStatus st = ParseColorValues(text, end, &v);
  if (st.failed()) return st;
  const int index = manager->RegisterContextColor(v, text.substr(u, end - u), usage);
  *color = {static_cast<uint8_t>(std::trunc(v[0] * 255)), index, usage};
  return XpsOk();
}

// ---- enumerations ----

XpsStatus ParseBool(Text t, int* v) {
  static constexpr Word w[] = {{u"true", 1}, {u"false", 0}};
  return ParseWord(t, w, v);
}
XpsStatus ParseTileMode(Text t, int* v) {
  static constexpr Word w[] = {{u"None", 0}, {u"Tile", 1}, {u"FlipX", 2}, {u"FlipY", 3}, {u"FlipXY", 4}};
  return ParseWord(t, w, v);
}
XpsStatus ParseLineCap(Text t, int* v) {
  static constexpr Word w[] = {{u"Flat", 0}, {u"Round", 1}, {u"Square", 2}, {u"Triangle", 3}};
  return ParseWord(t, w, v);
}
XpsStatus ParseLineJoin(Text t, int* v) {
  static constexpr Word w[] = {{u"Miter", 0}, {u"Bevel", 1}, {u"Round", 2}};
  return ParseWord(t, w, v);
}
XpsStatus ParseFillRule(Text t, int* v) {
  static constexpr Word w[] = {{u"EvenOdd", 0}, {u"NonZero", 1}};
  return ParseWord(t, w, v);
}
XpsStatus ParseSpreadMethod(Text t, int* v) {
  static constexpr Word w[] = {{u"Pad", 0}, {u"Reflect", 1}, {u"Repeat", 2}};
  return ParseWord(t, w, v);
}
XpsStatus ParseStyleSimulations(Text t, int* v) {
  static constexpr Word w[] = {
      {u"None", 0}, {u"ItalicSimulation", 1}, {u"BoldSimulation", 2}, {u"BoldItalicSimulation", 3}};
  return ParseWord(t, w, v);
}
XpsStatus ParseSweepDirection(Text t, int* v) {
  static constexpr Word w[] = {{u"Clockwise", 0}, {u"Counterclockwise", 1}};
  return ParseWord(t, w, v);
}
XpsStatus ParseColorInterpolationMode(Text t, int* v) {
  static constexpr Word w[] = {{u"SRgbLinearInterpolation", 0}, {u"ScRgbLinearInterpolation", 1}};
  return ParseWord(t, w, v);
}

// ---- resource references ----

namespace {

// The key of a reference, a view into the text.
XpsStatus StaticResourceKey(Text text, Text* key) {
  constexpr Text kKeyword = u"{StaticResource";
  if (text.size() < kKeyword.size() + 1 || text.substr(0, kKeyword.size()) != kKeyword || text.back() != u'}')
    return kBad;
  const size_t close = text.size() - 1;
  const size_t k = SkipBlanks(text, kKeyword.size());
  if (k == kKeyword.size() || k > close) return kBad;
  const Text found = text.substr(k, close - k);
  for (char16_t c : found)
    if (IsSeparator(c)) return kBad;
  *key = found;
  return XpsOk();
}

}  // namespace

// Copies the key into an owned string, for callers that keep it beyond the life of the text. It is
// left alone on failure.
XpsStatus ParseStaticResourceKey(Text text, std::u16string* key) {
  Text found;
  XpsStatus s = StaticResourceKey(text, &found);
  if (s.ok()) key->assign(found);
  return s;
}

// Without a dictionary the answer is "not found", even for text that is no valid reference.
XpsStatus ResolveResource(Text text, const XPS_ResourceDictionary* dictionary, std::unique_ptr<XPS_Element>* copy) {
  if (!dictionary) return XpsFail(kXpsResourceNotFound);
  Text key;
  XpsStatus s = StaticResourceKey(text, &key);
  if (s.failed()) return s;
  std::unique_ptr<XPS_Element> found = dictionary->FindResource(key);
  if (!found) return XpsFail(kXpsResourceNotFound);
  *copy = std::move(found);
  return XpsOk();
}

namespace {

// A resolved entry of the wanted class, or 0xA0011019 (the copy is dropped).
template <class T>
XpsStatus ResolveAs(Text text, const XPS_ResourceDictionary* dictionary, std::unique_ptr<T>* out) {
  std::unique_ptr<XPS_Element> e;
  XpsStatus s = ResolveResource(text, dictionary, &e);
  if (s.failed()) return s;
  T* typed = dynamic_cast<T*>(e.get());
  if (!typed) return XpsFail(kXpsResourceWrongKind);
  // The cast has succeeded, so ownership moves from the base pointer to the typed one; without the
  // release both would delete the object.
  e.release();
  out->reset(typed);
  return XpsOk();
}

// Looks only at the first character and skips no blanks; the full syntax is checked when the key
// is read.
bool IsReference(Text text) { return !text.empty() && text[0] == u'{'; }

}  // namespace

// Accepts a reference or a colour, which is registered with usage 0 and wrapped in a new solid
// brush. *brush is replaced only after SetColor succeeds.
XpsStatus ParseBrushValue(Text text, wdkw::XPSDrvPPM* manager, const XPS_ResourceDictionary* dictionary,
                          std::unique_ptr<XPS_Brush>* brush) {
  if (IsReference(text)) return ResolveAs(text, dictionary, brush);
  ColorRef c;
  XpsStatus s = ParseColor(text, manager, 0, &c);
  if (s.failed()) return s;
  auto solid = std::unique_ptr<XPS_SolidColorBrush>(new (std::nothrow) XPS_SolidColorBrush());
  if (!solid || !solid->SetColor(c, manager)) return XpsFail(kXpsCreateFailed);
  *brush = std::move(solid);
  return XpsOk();
}

// Takes references only; a colour literal is refused here, unlike in ParseBrushValue.
XpsStatus ParseBrushResource(Text text, const XPS_ResourceDictionary* dictionary, std::unique_ptr<XPS_Brush>* brush) {
  if (!IsReference(text)) return kBad;
  return ResolveAs(text, dictionary, brush);
}

XpsStatus ParseTransformValue(Text text, const XPS_ResourceDictionary* dictionary,
                              std::unique_ptr<XPS_MatrixTransform>* transform) {
  if (IsReference(text)) return ResolveAs(text, dictionary, transform);
  return ParseMatrix(text, transform);
}

// Gives just the matrix: a literal needs no transform object, and for a reference the resolved
// object is dropped after its matrix is copied.
XpsStatus ParseTransformMatrix(Text text, const XPS_ResourceDictionary* dictionary, AffineMatrix* matrix) {
  if (!IsReference(text)) return ParseMatrixValue(text, matrix);
  std::unique_ptr<XPS_MatrixTransform> t;
  XpsStatus s = ResolveAs(text, dictionary, &t);
  if (s.ok()) *matrix = t->matrix;
  return s;
}

XpsStatus ParseGeometryValue(Text text, const XPS_ResourceDictionary* dictionary, std::unique_ptr<XPS_Geometry>* geometry) {
  if (IsReference(text)) return ResolveAs(text, dictionary, geometry);
  std::unique_ptr<XPS_PathGeometry> path;
  XpsStatus s = ParsePathData(text, &path);
  if (s.ok()) *geometry = std::move(path);
  return s;
}

// There is no literal form for a visual, so anything but a reference is bad.
XpsStatus ParseVisualResource(Text text, const XPS_ResourceDictionary* dictionary,
                              std::unique_ptr<XPS_PageElement>* visual) {
  if (!IsReference(text)) return kBad;
  return ResolveAs(text, dictionary, visual);
}

// ---- image source ----

XpsStatus ParseImageSource(Text text, std::u16string* image_uri, std::u16string* profile_uri) {
  if (text.empty() || text[0] != u'{') {
    size_t a = SkipBlanks(text, 0), b = text.size();
    while (b > a && IsBlank(text[b - 1])) --b;
    image_uri->assign(text.substr(a, b - a));
    profile_uri->clear();
    return XpsOk();
  }
  constexpr Text kKeyword = u"{ColorConvertedBitmap";
  if (text.substr(0, kKeyword.size()) != kKeyword || text.back() != u'}') return kBad;
  // Together with the check on the last character, this means the only closing brace is the final
  // one.
  if (std::count(text.begin(), text.end(), u'}') != 1) return kBad;
  auto delimiter = [](char16_t c) { return IsBlank(c) || c == u'}'; };
  const size_t i = SkipBlanks(text, kKeyword.size());
  if (i == kKeyword.size()) return kBad;
  size_t j = i;
  while (j < text.size() && !delimiter(text[j])) ++j;
  const size_t p = SkipBlanks(text, j);
  size_t q = p;
  while (q < text.size() && !delimiter(text[q])) ++q;
  // Both names are required. With one name, p and q both stop at the closing brace and the text is
  // refused.
  if (j == i || q == p) return kBad;
  // After the profile only blanks and the closing brace may follow, so a third name fails. Both
  // strings are assigned after this check and stay unchanged for bad text.
  for (size_t k = q; k < text.size(); ++k)
    if (!delimiter(text[k])) return kBad;
  image_uri->assign(text.substr(i, j - i));
  profile_uri->assign(text.substr(p, q - p));
  return XpsOk();
}

}  // namespace zepxps

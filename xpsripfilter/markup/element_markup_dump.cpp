// The debug dump of the element tree as indented markup.
#include <cstdio>
#include <string>

#include "xpsripfilter/markup/element_model.h"

namespace zepxps {
namespace {

// Two spaces go out per level, so an indent of 3 gives six. The cast to size_t means indent must
// not be negative, or the count becomes enormous.
void Indent(std::u16string* out, int indent) { out->append(static_cast<size_t>(indent) * 2, u' '); }

// Widens each byte to one UTF-16 unit, which is right for ASCII alone. Going through unsigned char
// keeps a byte of 0x80 or more from being sign-extended where char is signed.
void Append(std::u16string* out, std::string_view ascii) {
  for (char c : ascii) out->push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
}

// Seventeen significant digits let a finite double be read back exactly, at the price of longer
// text: 0.1 comes out as 0.10000000000000001. The longest such result has 24 characters, so the
// buffer does not cut it short.
std::string Number(double v) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", v);
  return text;
}

// Leaves the tag open. The caller adds its attributes and then appends "/>" for an element without
// content, or ">" before the children and WriteMarkupTagEnd after them.
void WriteMarkupTagStart(std::u16string* out, int indent, std::string_view name) {
  Indent(out, indent);
  Append(out, "<");
  Append(out, name);
}

void WriteMarkupTagEnd(std::u16string* out, int indent, std::string_view name) {
  Indent(out, indent);
  Append(out, "</");
  Append(out, name);
  Append(out, ">\n");
}

// The value goes between the quotes without escaping, which suits the numbers and fixed words that
// the callers here pass.
void WriteAttribute(std::u16string* out, std::string_view name, std::string_view value) {
  Append(out, " ");
  Append(out, name);
  Append(out, "=\"");
  Append(out, value);
  Append(out, "\"");
}

void WriteMarkupBoolAttribute(std::u16string* out, std::string_view name, bool v) {
  WriteAttribute(out, name, v ? "true" : "false");
}

void WriteMarkupPointAttribute(std::u16string* out, std::string_view name, const XpsPoint& p) {
  WriteAttribute(out, name, Number(p.x) + ", " + Number(p.y));
}

// A comma joins the two coordinates and a space parts the points, so (1,2) and (3,4) give "1,2
// 3,4". An empty list gives an empty text.
std::string PointListText(const PointList& points) {
  std::string s;
  for (const XpsPoint& p : points) {
    if (!s.empty()) s += ' ';
    s += Number(p.x) + "," + Number(p.y);
  }
  return s;
}

// An identity matrix writes nothing, so a missing element stands for no transform. Otherwise the
// six values go out row by row with the offset last: a scale of 2 with a shift of 5 and 7 gives
// "2,0,0,2,5,7".
void WriteMatrixChild(std::u16string* out, int indent, std::string_view owner, const AffineMatrix& m) {
  if (m.IsIdentity()) return;
  const std::string name = std::string(owner) + ".RenderTransform";
  WriteMarkupTagStart(out, indent, name);
  Append(out, ">\n");
  WriteMarkupTagStart(out, indent + 1, "MatrixTransform");
  WriteAttribute(out, "Matrix", Number(m.m11) + "," + Number(m.m12) + "," + Number(m.m21) + "," + Number(m.m22) + "," +
                                    Number(m.dx) + "," + Number(m.dy));
  Append(out, "/>\n");
  WriteMarkupTagEnd(out, indent, name);
}

// A null child leaves out the whole property element, not just its content. The child itself sits
// one level below the property tag, so an element at level 0 that passes 1 here gets its child at
// level 2.
template <class T>
void WriteChild(std::u16string* out, int indent, const std::string& name, const T* child) {
  if (!child) return;
  WriteMarkupTagStart(out, indent, name);
  Append(out, ">\n");
  child->WriteMarkup(u"", indent + 1, out);
  WriteMarkupTagEnd(out, indent, name);
}

bool WritePoints(std::u16string* out, int indent, std::string_view name, const XPS_Segment& s) {
  WriteMarkupTagStart(out, indent, name);
  WriteAttribute(out, "Points", PointListText(s.points));
  WriteMarkupBoolAttribute(out, "IsStroked", s.is_stroked != 0);
  Append(out, "/>\n");
  return true;
}

// The names stand in the order of the LineCap values, so a change to that enum must be made here
// too. A value outside 0 to 3 is written as "Flat".
const char* CapName(int v) {
  static const char* const kNames[] = {"Flat", "Round", "Square", "Triangle"};
  return v >= 0 && v < 4 ? kNames[v] : "Flat";
}

}  // namespace

bool XPS_PolyLineSegment::WriteMarkup(std::u16string_view, int indent, std::u16string* out) const {
  return WritePoints(out, indent, "PolyLineSegment", *this);
}
bool XPS_PolyBezierSegment::WriteMarkup(std::u16string_view, int indent, std::u16string* out) const {
  return WritePoints(out, indent, "PolyBezierSegment", *this);
}
bool XPS_PolyQuadraticBezierSegment::WriteMarkup(std::u16string_view, int indent, std::u16string* out) const {
  return WritePoints(out, indent, "PolyQuadraticBezierSegment", *this);
}

bool XPS_ArcSegment::WriteMarkup(std::u16string_view, int indent, std::u16string* out) const {
  WriteMarkupTagStart(out, indent, "ArcSegment");
  WriteMarkupPointAttribute(out, "Point", GetLastPoint());
  WriteMarkupPointAttribute(out, "Size", size);
  WriteAttribute(out, "RotationAngle", Number(rotation_angle));
  WriteMarkupBoolAttribute(out, "IsLargeArc", is_large_arc != 0);
  // Any value other than kSweepClockwise is written as Counterclockwise.
  WriteAttribute(out, "SweepDirection", sweep_direction == kSweepClockwise ? "Clockwise" : "Counterclockwise");
  WriteMarkupBoolAttribute(out, "IsStroked", is_stroked != 0);
  Append(out, "/>\n");
  return true;
}

bool XPS_PathFigure::WriteMarkup(std::u16string_view, int indent, std::u16string* out) const {
  WriteMarkupTagStart(out, indent, "PathFigure");
  WriteMarkupBoolAttribute(out, "IsClosed", is_closed != 0);
  WriteMarkupBoolAttribute(out, "IsFilled", is_filled != 0);
  WriteMarkupPointAttribute(out, "StartPoint", start);
  Append(out, ">\n");
  // Segments go out in stored order, since each one starts where the one before it ended.
  for (const auto& s : segments) s->WriteMarkup(u"", indent + 1, out);
  WriteMarkupTagEnd(out, indent, "PathFigure");
  return true;
}

bool XPS_PathGeometry::WriteMarkup(std::u16string_view, int indent, std::u16string* out) const {
  WriteMarkupTagStart(out, indent, "PathGeometry");
  WriteAttribute(out, "FillRule", fill_rule == kFillNonZero ? "NonZero" : "EvenOdd");
  Append(out, ">\n");
  for (const auto& f : figures) f->WriteMarkup(u"", indent + 1, out);
  WriteMarkupTagEnd(out, indent, "PathGeometry");
  return true;
}

bool XPS_Canvas::WriteMarkup(std::u16string_view, int indent, std::u16string* out) const {
  WriteMarkupTagStart(out, indent, "Canvas");
  // The key is already UTF-16 and is appended directly, because Append would treat it as single
  // bytes. Without a key the attribute is left out.
  if (!key.empty()) {
    Append(out, " x:Key=\"");
    out->append(key);
    Append(out, "\"");
  }
  WriteAttribute(out, "Opacity", Number(opacity));
  Append(out, ">\n");
  // The property elements come before the drawn children, and the children keep their stored
  // order.
  WriteChild(out, indent + 1, "Canvas.Clip", clip.get());
  WriteChild(out, indent + 1, "Canvas.OpacityMask", opacity_mask.get());
  WriteMatrixChild(out, indent + 1, "Canvas", render_transform);
  for (const auto& c : children) c->WriteMarkup(u"", indent + 1, out);
  WriteMarkupTagEnd(out, indent, "Canvas");
  return true;
}

bool XPS_Path::WriteMarkup(std::u16string_view, int indent, std::u16string* out) const {
  static const char* const kJoins[] = {"Miter", "Bevel", "Round"};
  WriteMarkupTagStart(out, indent, "Path");
  WriteAttribute(out, "Opacity", Number(opacity));
  WriteAttribute(out, "StrokeDashOffset", Number(stroke_dash_offset));
  WriteAttribute(out, "StrokeMiterLimit", Number(stroke_miter_limit));
  WriteAttribute(out, "StrokeThickness", Number(stroke_thickness));
  // kJoins follows the order of LineJoin (miter, bevel, round). The range check keeps a stray
  // value from reading past the table and writes "Miter" instead.
  WriteAttribute(out, "StrokeLineJoin", stroke_line_join >= 0 && stroke_line_join < 3 ? kJoins[stroke_line_join] : "Miter");
  WriteAttribute(out, "StrokeDashCap", CapName(stroke_dash_cap));
  WriteAttribute(out, "StrokeStartLineCap", CapName(stroke_start_line_cap));
  WriteAttribute(out, "StrokeEndLineCap", CapName(stroke_end_line_cap));
  std::string dashes;
  // The separator is chosen before the number is added, so lengths 4 and 2 give "4 2" with no
  // leading space. Without dashes the attribute is still written, with an empty value.
  for (double d : StrokeDashArray()) dashes += (dashes.empty() ? "" : " ") + Number(d);
  WriteAttribute(out, "StrokeDashArray", dashes);
  Append(out, ">\n");
  WriteMatrixChild(out, indent + 1, "Path", render_transform);
  WriteChild(out, indent + 1, "Path.Fill", fill.get());
  WriteChild(out, indent + 1, "Path.Stroke", stroke.get());
  WriteChild(out, indent + 1, "Path.Data", data.get());
  WriteChild(out, indent + 1, "Path.Clip", clip.get());
  WriteMarkupTagEnd(out, indent, "Path");
  return true;
}

}  // namespace zepxps

// Diagnostic dumps of polygons and components as page markup. Nothing here
// changes what is printed.
#include <ostream>
#include <typeinfo>

#include "xpsripfilter/vector/vector_polygon.h"

namespace zepvector {
namespace {

void Indent(std::ostream& out, int indent)
{
    for (int i = 0; i < indent; ++i) out << "  ";
}

// With close false the tag is left open so the caller can append attributes, and the caller must
// then write the ">" or "/>" itself.
void TagStart(std::ostream& out, int indent, const char* name, bool close = true)
{
    Indent(out, indent);
    out << '<' << name;
    if (close) out << ">\n";
}

void TagEnd(std::ostream& out, int indent, const char* name)
{
    Indent(out, indent);
    out << "</" << name << ">\n";
}

// The text goes out unescaped, so it must not contain "--", which XML forbids inside a comment.
void Comment(std::ostream& out, int indent, const std::string& text)
{
    Indent(out, indent);
    out << "<!--" << text << "-->\n";
}

void WritePoint(std::ostream& out, const VectorPoint& p) { out << p.x << ", " << p.y; }

// Starts with a space so it can directly follow a tag name; any value but kFillRuleEvenOdd is
// written as NonZero.
void WriteFillRuleAttribute(std::ostream& out, int32_t fillRule)
{
    out << " FillRule=\"" << (fillRule == kFillRuleEvenOdd ? "EvenOdd" : "NonZero") << '"';
}

void WritePolygons(std::ostream& out, int indent, const Vector_MultiPolygons& component)
{
    TagStart(out, indent, "PathGeometry", false);
    WriteFillRuleAttribute(out, component.fillRule);
    out << ">\n";
    for (Vector_Polygon* polygon : component.polygons) polygon->DumpMarkup(indent + 1, out);
    TagEnd(out, indent, "PathGeometry");
}

}  // namespace

bool Vector_PolygonInternal::DumpMarkup(int indent, std::ostream& out)
{
    // The run count is tested first because the second test indexes run 0. Only that run has to
    // hold a point, since StartPoint is read from it; a later empty run just gives an empty Points
    // list.
    if (all_.Empty() || all_[0]->Points().Empty()) {
        Comment(out, indent, " *** Empty Polygon *** ");
        Comment(out, indent, std::string(" ") + typeid(*this).name() + " ");
        return true;
    }
    TagStart(out, indent, "PathFigure", false);
    out << " IsFilled=\"" << (filled ? "true" : "false") << "\" StartPoint=\"";
    WritePoint(out, *all_[0]->Points()[0]);
    out << "\">\n";
    for (Vector_Segment* run : all_) {
        TagStart(out, indent + 1, "PolyLineSegment", false);
        out << " Points=\"";
        // The first run repeats the StartPoint as its first entry, which adds only a zero-length
        // line.
        for (VectorPoint* point : run->Points()) {
            WritePoint(out, *point);
            out << ' ';
        }
        out << "\"/>\n";
    }
    TagEnd(out, indent, "PathFigure");
    return true;
}

// Writes this component's own polygons only; any clips it holds are left out.
bool Vector_MultiPolygons::WriteGeometryMarkup(const char* elementName, int indent, std::ostream& out)
{
    TagStart(out, indent, elementName);
    WritePolygons(out, indent + 1, *this);
    TagEnd(out, indent, elementName);
    return true;
}

bool Vector_MultiPolygons::DumpMarkup(int indent, std::ostream& out)
{
    Comment(out, indent, "Path's #Clip: " + std::to_string(clips.Size()) + " ");
    // Each clip opens a Canvas inside the previous one, so the clips intersect. With indent 0 and
    // two clips, the canvases sit at 0 and 1, the Path at 2, and the closing loop ends 1, then 0.
    int depth = indent;
    for (Vector_PolygonComponent* clip : clips) {
        TagStart(out, depth, "Canvas");
        clip->WriteGeometryMarkup("Canvas.Clip", depth + 1, out);
        ++depth;
    }
    TagStart(out, depth, "Path", false);
    out << " Opacity=\"" << opacity << "\" Stroke=\"{StaticResource StrokeBrush001}\">\n";
    // The brush family writes its own dumps into Path.Fill and Path.OpacityMask.
    TagStart(out, depth + 1, "Path.Data");
    WritePolygons(out, depth + 2, *this);
    TagEnd(out, depth + 1, "Path.Data");
    TagEnd(out, depth, "Path");
    Comment(out, depth, "Bounding Box");
    // Still inside the innermost Canvas, so the box is clipped like the path.
    TagStart(out, depth, "Path", false);
    out << " Stroke=\"{StaticResource BoundingBoxBrush001}\" Data=\"M ";
    // Pairs after the first one following M are implicit lines, and the final z draws the fourth
    // side.
    for (const VectorPoint& corner : {VectorPoint{minX, minY}, VectorPoint{maxX, minY}, VectorPoint{maxX, maxY},
                                      VectorPoint{minX, maxY}}) {
        WritePoint(out, corner);
        out << ' ';
    }
    out << "z\"/>\n";
    while (depth > indent) TagEnd(out, --depth, "Canvas");
    return true;
}

}  // namespace zepvector

/*
 * Translates element and attribute names to numeric ids, and element ids back to names. Two
 * constant tables hold the rows; the first lookup of either kind builds a hash index of pointers
 * into its table, and later lookups read that index without changing it. Id 0 means no match, so
 * no row may carry it. Attribute lookups apply one more rule after the table, for namespace
 * declarations. The sorted tables can also be fetched whole.
 */
#include "xpsripfilter/markup/name_tables.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace zepxps {
namespace {

// Both tables are kept in ascending ordinal order; the ids are fixed by the
// rest of the system, so two pairs break the alphabetical order of ids.
constexpr NameEntry kElements[] = {
    {kElementArcSegment, u"ArcSegment"},
    {kElementCanvas, u"Canvas"},
    {kElementCanvasClip, u"Canvas.Clip"},
    {kElementCanvasOpacityMask, u"Canvas.OpacityMask"},
    {kElementCanvasRenderTransform, u"Canvas.RenderTransform"},
    {kElementCanvasResources, u"Canvas.Resources"},
    {kElementFixedPage, u"FixedPage"},
    {kElementFixedPageResources, u"FixedPage.Resources"},
    {kElementGlyphs, u"Glyphs"},
    {kElementGlyphsClip, u"Glyphs.Clip"},
    {kElementGlyphsFill, u"Glyphs.Fill"},
    {kElementGlyphsOpacityMask, u"Glyphs.OpacityMask"},
    {kElementGlyphsRenderTransform, u"Glyphs.RenderTransform"},
    {kElementGradientStop, u"GradientStop"},
    {kElementImageBrush, u"ImageBrush"},
    {kElementImageBrushTransform, u"ImageBrush.Transform"},
    {kElementLinearGradientBrush, u"LinearGradientBrush"},
    {kElementLinearGradientBrushGradientStops, u"LinearGradientBrush.GradientStops"},
    {kElementLinearGradientBrushTransform, u"LinearGradientBrush.Transform"},
    {kElementMatrixTransform, u"MatrixTransform"},
    {kElementPath, u"Path"},
    {kElementPathClip, u"Path.Clip"},
    {kElementPathData, u"Path.Data"},
    {kElementPathFill, u"Path.Fill"},
    {kElementPathOpacityMask, u"Path.OpacityMask"},
    {kElementPathRenderTransform, u"Path.RenderTransform"},
    {kElementPathStroke, u"Path.Stroke"},
    {kElementPathFigure, u"PathFigure"},
    {kElementPathGeometry, u"PathGeometry"},
    {kElementPathGeometryTransform, u"PathGeometry.Transform"},
    {kElementPolyBezierSegment, u"PolyBezierSegment"},
    {kElementPolyLineSegment, u"PolyLineSegment"},
    {kElementPolyQuadraticBezierSegment, u"PolyQuadraticBezierSegment"},
    {kElementRadialGradientBrush, u"RadialGradientBrush"},
    {kElementRadialGradientBrushGradientStops, u"RadialGradientBrush.GradientStops"},
    {kElementRadialGradientBrushTransform, u"RadialGradientBrush.Transform"},
    {kElementResourceDictionary, u"ResourceDictionary"},
    {kElementSolidColorBrush, u"SolidColorBrush"},
    {kElementVisualBrush, u"VisualBrush"},
    {kElementVisualBrushTransform, u"VisualBrush.Transform"},
    {kElementVisualBrushVisual, u"VisualBrush.Visual"},
};
// One row for each id from 1 to kElementIdLast. An id left without a row would make ElementNameOf
// return an empty name for it.
static_assert(std::size(kElements) == 41);

// Capitals sort before lower case in ordinal order, which is why "x:Key" comes after "Width".
constexpr NameEntry kAttributes[] = {
    {kAttrAutomationHelpText, u"AutomationProperties.HelpText"},
    {kAttrAutomationName, u"AutomationProperties.Name"},
    {kAttrBidiLevel, u"BidiLevel"},
    {kAttrBleedBox, u"BleedBox"},
    {kAttrCaretStops, u"CaretStops"},
    {kAttrCenter, u"Center"},
    {kAttrClip, u"Clip"},
    {kAttrColor, u"Color"},
    {kAttrColorInterpolationMode, u"ColorInterpolationMode"},
    {kAttrContentBox, u"ContentBox"},
    {kAttrData, u"Data"},
    {kAttrDeviceFontName, u"DeviceFontName"},
    {kAttrEndPoint, u"EndPoint"},
    {kAttrFigures, u"Figures"},
    {kAttrFill, u"Fill"},
    {kAttrFillRule, u"FillRule"},
    {kAttrFixedPageNavigateUri, u"FixedPage.NavigateUri"},
    {kAttrFontRenderingEmSize, u"FontRenderingEmSize"},
    {kAttrFontUri, u"FontUri"},
    {kAttrGradientOrigin, u"GradientOrigin"},
    {kAttrHeight, u"Height"},
    {kAttrImageSource, u"ImageSource"},
    {kAttrIndices, u"Indices"},
    {kAttrIsClosed, u"IsClosed"},
    {kAttrIsFilled, u"IsFilled"},
    {kAttrIsLargeArc, u"IsLargeArc"},
    {kAttrIsSideways, u"IsSideways"},
    {kAttrIsStroked, u"IsStroked"},
    {kAttrMappingMode, u"MappingMode"},
    {kAttrMatrix, u"Matrix"},
    {kAttrName, u"Name"},
    {kAttrOffset, u"Offset"},
    {kAttrOpacity, u"Opacity"},
    {kAttrOpacityMask, u"OpacityMask"},
    {kAttrOriginX, u"OriginX"},
    {kAttrOriginY, u"OriginY"},
    {kAttrPoint, u"Point"},
    {kAttrPoints, u"Points"},
    {kAttrRadiusX, u"RadiusX"},
    {kAttrRadiusY, u"RadiusY"},
    {kAttrEdgeMode, u"RenderOptions.EdgeMode"},
    {kAttrRenderTransform, u"RenderTransform"},
    {kAttrRotationAngle, u"RotationAngle"},
    {kAttrSize, u"Size"},
    {kAttrSnapsToDevicePixels, u"SnapsToDevicePixels"},
    {kAttrSource, u"Source"},
    {kAttrSpreadMethod, u"SpreadMethod"},
    {kAttrStartPoint, u"StartPoint"},
    {kAttrStroke, u"Stroke"},
    {kAttrStrokeDashArray, u"StrokeDashArray"},
    {kAttrStrokeDashCap, u"StrokeDashCap"},
    {kAttrStrokeDashOffset, u"StrokeDashOffset"},
    {kAttrStrokeEndLineCap, u"StrokeEndLineCap"},
    {kAttrStrokeLineJoin, u"StrokeLineJoin"},
    {kAttrStrokeMiterLimit, u"StrokeMiterLimit"},
    {kAttrStrokeStartLineCap, u"StrokeStartLineCap"},
    {kAttrStrokeThickness, u"StrokeThickness"},
    {kAttrStyleSimulations, u"StyleSimulations"},
    {kAttrSweepDirection, u"SweepDirection"},
    {kAttrTileMode, u"TileMode"},
    {kAttrTransform, u"Transform"},
    {kAttrUnicodeString, u"UnicodeString"},
    {kAttrViewbox, u"Viewbox"},
    {kAttrViewboxUnits, u"ViewboxUnits"},
    {kAttrViewport, u"Viewport"},
    {kAttrViewportUnits, u"ViewportUnits"},
    {kAttrVisual, u"Visual"},
    {kAttrWidth, u"Width"},
    {kAttrKey, u"x:Key"},
    {kAttrXmlLang, u"xml:lang"},
    {kAttrNamespaceZepwm, u"xmlns:zepwm"},
};
// Ids 42 to 111 give 70 rows and kAttrNamespaceZepwm is the 71st. kAttrNamespaceDeclaration has no
// row, since LookupAttributeId derives it from the start of the name.
static_assert(std::size(kAttributes) == 71);

// Every name of a page is looked up: a hash table over the stored rows finds
// exactly the row an ordinal search of the sorted table would find.
class NameHash {
 public:
  // Takes the array by reference because the slots keep the addresses of its rows, so the array
  // must outlive the hash. It must also have fewer rows than kSize: a full table would leave the
  // probe loops no empty slot to stop at.
  template <size_t N>
  explicit NameHash(const NameEntry (&rows)[N]) {
    for (const NameEntry& e : rows) {
      size_t h = Hash(e.name) & kMask;
      while (slots_[h]) h = (h + 1) & kMask;
      // A row whose home slot is taken lands in the next free one, wrapping from 255 to 0. If a
      // name occurred twice, the later row would never be found.
      slots_[h] = &e;
    }
  }
  // Starts at the slot where the constructor began for the same name and follows the same steps,
  // so an empty slot proves that the name is absent.
  int Find(std::u16string_view name) const {
    // Equality only: the bytes compare at once, not code unit by code unit.
    for (size_t h = Hash(name) & kMask; slots_[h]; h = (h + 1) & kMask) {
      const std::u16string_view row = slots_[h]->name;
      // The sizes are compared first, so memcmp never reads past the shorter name.
      if (row.size() == name.size() && std::memcmp(row.data(), name.data(), name.size() * sizeof(char16_t)) == 0)
        return slots_[h]->id;
    }
    return 0;
  }

 private:
  // kSize must stay a power of two, or masking with kMask would no longer reach every slot.
  static constexpr size_t kSize = 256, kMask = kSize - 1;
  // Length and three code units tell the table's names apart well enough;
  // the probe compares whole names.
  static size_t Hash(std::u16string_view s) {
    // An empty name has no first or last code unit to read.
    if (s.empty()) return 0;
    const size_t n = s.size();
    // For "Path" this is 4 * 37 + 80 * 11 + 116 * 5 + 104 = 1712, and masking gives 176 as the
    // first slot to probe.
    return n * 37 + s[0] * 11 + s[n / 2] * 5 + s[n - 1];
  }
  // The null initializer matters: null marks a free slot while building and the end of a probe
  // while searching.
  const NameEntry* slots_[kSize] = {};
};

// The local static is built on the first call, and C++ guarantees that concurrent first calls
// build it once.
const NameHash& ElementHash() {
  static const NameHash hash(kElements);
  return hash;
}
const NameHash& AttributeHash() {
  static const NameHash hash(kAttributes);
  return hash;
}

}  // namespace

int CompareNameEntry(std::u16string_view key, const NameEntry& row) {
  // char16_t compares as an unsigned number, which is the order wanted.
  const int c = key.compare(row.name);
  // compare() promises only the sign of its result, so it is reduced to exactly -1, 0 or 1.
  // "Path.Stroke" against the row "PathFigure" gives -1, because "." is 0x2E and "F" is 0x46.
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int LookupElementId(std::u16string_view name) { return ElementHash().Find(name); }

int LookupAttributeId(std::u16string_view name) {
  // The table goes first because "xmlns:zepwm" has its own id, 113; testing the prefix earlier
  // would turn it into 112.
  const int id = AttributeHash().Find(name);
  if (id != 0) return id;
  // "xmlns" and "xmlns:a" both give 112. substr shortens its count for a name under five code
  // units, so a short name simply compares unequal.
  return name.substr(0, 5) == u"xmlns" && name.size() >= 5 ? kAttrNamespaceDeclaration : kAttrUnknown;
}

std::u16string_view ElementNameOf(int id) {
  static const auto by_id = [] {
    // The extra element lets an id serve directly as the index; entry 0 stays empty.
    std::array<std::u16string_view, kElementIdLast + 1> names{};
    for (const NameEntry& e : kElements) names[static_cast<size_t>(e.id)] = e.name;
    return names;
  }();
  // The range test keeps negative and too large ids away from the array. The returned view refers
  // to a string literal, so it stays valid for the whole run.
  return id >= 1 && id <= kElementIdLast ? by_id[static_cast<size_t>(id)] : std::u16string_view();
}

// count must not be null, as it is written unconditionally. The rows are static storage, which the
// caller must not free.
const NameEntry* ElementNameTable(int* count) {
  *count = int(std::size(kElements));
  return kElements;
}

// Same contract as ElementNameTable. A search of these rows alone does not apply the namespace
// rule of LookupAttributeId.
const NameEntry* AttributeNameTable(int* count) {
  *count = int(std::size(kAttributes));
  return kAttributes;
}

}  // namespace zepxps

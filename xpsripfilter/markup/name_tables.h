#pragma once
// Element and attribute names of fixed-page markup and their ids. Names are
// compared exactly as the SAX reader reports them (qualified, prefix
// included): no case folding and no namespace resolution.

#include <string_view>

namespace zepxps {

// Element ids 1..41; 0 for a name not in the table.
enum ElementId : int {
  kElementUnknown = 0,
  kElementArcSegment = 1,
  kElementCanvas = 2,
  kElementCanvasClip = 3,
  kElementCanvasOpacityMask = 4,
  kElementCanvasRenderTransform = 5,
  kElementCanvasResources = 6,
  kElementFixedPage = 7,
  kElementFixedPageResources = 8,
  kElementGlyphs = 9,
  kElementGlyphsFill = 10,
  kElementGlyphsClip = 11,
  kElementGlyphsOpacityMask = 12,
  kElementGlyphsRenderTransform = 13,
  kElementGradientStop = 14,
  kElementImageBrush = 15,
  kElementImageBrushTransform = 16,
  kElementLinearGradientBrush = 17,
  kElementLinearGradientBrushGradientStops = 18,
  kElementLinearGradientBrushTransform = 19,
  kElementMatrixTransform = 20,
  kElementPath = 21,
  kElementPathClip = 22,
  kElementPathData = 23,
  kElementPathFill = 24,
  kElementPathOpacityMask = 25,
  kElementPathRenderTransform = 26,
  kElementPathStroke = 27,
  kElementPathGeometry = 28,
  kElementPathGeometryTransform = 29,
  kElementPathFigure = 30,
  kElementPolyBezierSegment = 31,
  kElementPolyLineSegment = 32,
  kElementPolyQuadraticBezierSegment = 33,
  kElementRadialGradientBrush = 34,
  kElementRadialGradientBrushGradientStops = 35,
  kElementRadialGradientBrushTransform = 36,
  kElementResourceDictionary = 37,
  kElementSolidColorBrush = 38,
  kElementVisualBrush = 39,
  kElementVisualBrushTransform = 40,
  kElementVisualBrushVisual = 41,
  kElementIdLast = 41,
};

// Attribute ids 42..113; 0 for a name not in the table, 112 for a namespace
// declaration other than "xmlns:zepwm".
enum AttributeId : int {
  kAttrUnknown = 0,
  kAttrPoint = 42,
  kAttrSize = 43,
  kAttrRotationAngle = 44,
  kAttrIsLargeArc = 45,
  kAttrSweepDirection = 46,
  kAttrIsStroked = 47,
  kAttrRenderTransform = 48,
  kAttrClip = 49,
  kAttrOpacity = 50,
  kAttrOpacityMask = 51,
  kAttrKey = 52,
  kAttrWidth = 53,
  kAttrHeight = 54,
  kAttrContentBox = 55,
  kAttrBleedBox = 56,
  kAttrBidiLevel = 57,
  kAttrDeviceFontName = 58,
  kAttrFill = 59,
  kAttrFontRenderingEmSize = 60,
  kAttrFontUri = 61,
  kAttrOriginX = 62,
  kAttrOriginY = 63,
  kAttrIsSideways = 64,
  kAttrIndices = 65,
  kAttrUnicodeString = 66,
  kAttrStyleSimulations = 67,
  kAttrColor = 68,
  kAttrOffset = 69,
  kAttrTransform = 70,
  kAttrViewbox = 71,
  kAttrViewport = 72,
  kAttrTileMode = 73,
  kAttrViewboxUnits = 74,
  kAttrViewportUnits = 75,
  kAttrImageSource = 76,
  kAttrColorInterpolationMode = 77,
  kAttrSpreadMethod = 78,
  kAttrMappingMode = 79,
  kAttrStartPoint = 80,
  kAttrEndPoint = 81,
  kAttrData = 82,
  kAttrStroke = 83,
  kAttrStrokeDashArray = 84,
  kAttrStrokeDashCap = 85,
  kAttrStrokeDashOffset = 86,
  kAttrStrokeEndLineCap = 87,
  kAttrStrokeStartLineCap = 88,
  kAttrStrokeLineJoin = 89,
  kAttrStrokeMiterLimit = 90,
  kAttrStrokeThickness = 91,
  kAttrFigures = 92,
  kAttrFillRule = 93,
  kAttrIsClosed = 94,
  kAttrIsFilled = 95,
  kAttrPoints = 96,
  kAttrCenter = 97,
  kAttrGradientOrigin = 98,
  kAttrRadiusX = 99,
  kAttrRadiusY = 100,
  kAttrSource = 101,
  kAttrVisual = 102,
  kAttrMatrix = 103,
  kAttrName = 104,
  kAttrFixedPageNavigateUri = 105,
  kAttrAutomationName = 106,
  kAttrAutomationHelpText = 107,
  kAttrSnapsToDevicePixels = 108,
  kAttrXmlLang = 109,
  kAttrCaretStops = 110,
  kAttrEdgeMode = 111,
  kAttrNamespaceDeclaration = 112,
  kAttrNamespaceZepwm = 113,
};

struct NameEntry {
  int id;
  std::u16string_view name;
};

// Ordinal comparison of UTF-16 code units: -1, 0 or 1; a prefix sorts first.
int CompareNameEntry(std::u16string_view key, const NameEntry& row);

int LookupElementId(std::u16string_view name);
int LookupAttributeId(std::u16string_view name);

// The stored tables, in ascending ordinal order of their names.
std::u16string_view ElementNameOf(int id);  // empty for an id outside 1..41
const NameEntry* ElementNameTable(int* count);
const NameEntry* AttributeNameTable(int* count);

}  // namespace zepxps

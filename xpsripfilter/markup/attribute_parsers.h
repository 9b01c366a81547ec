#pragma once
// Conversion of XPS attribute texts into element values: numbers with range
// rules, points, rectangles, point and dash lists, matrices, colours,
// enumerations, resource references and image sources. Every parser answers
// 0 or 0xA0011011 for a malformed text unless another code is named.
//
// Numbers that do not fit a double (overflow to an infinity) are refused by
// every parser whose value reaches geometry, sizes or loops; colour values
// are clamped into 0..1 instead.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "xpsripfilter/markup/element_model.h"
#include "xpsripfilter/markup/xps_status.h"

namespace wdkw {
class XPSDrvPPM;
}

namespace zepxps {

using Text = std::u16string_view;

// Space, ideographic space, tab, LF and CR: one test of a bit for the
// ASCII ones, asked for every character of the long values.
inline constexpr uint64_t kBlankBits = 1ull << u' ' | 1ull << u'\t' | 1ull << u'\n' | 1ull << u'\r';
inline bool IsBlank(char16_t c) { return c < 64 ? (kBlankBits >> c & 1) != 0 : c == 0x3000; }
// A blank or a comma.
inline bool IsSeparator(char16_t c) { return c < 64 ? ((kBlankBits | 1ull << u',') >> c & 1) != 0 : c == 0x3000; }

// Numbers. The token parsers answer the end position, or -1.
ptrdiff_t ParseNumberToken(Text text, size_t start, double* x);
XpsStatus ParseDouble(Text text, double* x);
XpsStatus ParseDoubleAtLeast1(Text text, double* x);
XpsStatus ParseNonNegativeDouble(Text text, double* x);
XpsStatus ParseUnitDouble(Text text, double* x);
XpsStatus ParseBidiLevel(Text text, double* x);

// Points and lists.
ptrdiff_t ParsePointToken(Text text, size_t start, XpsPoint* p);
XpsStatus ParsePoint(Text text, XpsPoint* p);
XpsStatus ParseNonNegativePoint(Text text, XpsPoint* p);
XpsStatus ParseRect(Text text, XpsPoint* position, XpsPoint* size);
XpsStatus ParsePointList(Text text, XPS_Segment* segment);
XpsStatus ParseDashArray(Text text, std::vector<double>* dashes);
XpsStatus ParseMatrix(Text text, std::unique_ptr<XPS_MatrixTransform>* transform);
XpsStatus ParseMatrixValue(Text text, AffineMatrix* matrix);

// Colours, registered with the page's resource manager.
XpsStatus ParseColor(Text text, wdkw::XPSDrvPPM* manager, int usage, ColorRef* color);
XpsStatus ParseHexColor(Text text, size_t hash, wdkw::XPSDrvPPM* manager, int usage, ColorRef* color);
XpsStatus ParseScRgbColor(Text text, size_t start, wdkw::XPSDrvPPM* manager, int usage, ColorRef* color);
XpsStatus ParseContextColor(Text text, size_t start, wdkw::XPSDrvPPM* manager, int usage, ColorRef* color);
XpsStatus ParseColorValues(Text text, size_t start, std::vector<double>* values);
bool ParseHexByte(char16_t high, char16_t low, uint8_t* byte);

// Enumerations and flags: the whole text is one of the fixed words.
XpsStatus ParseBool(Text text, int* value);
XpsStatus ParseTileMode(Text text, int* value);
XpsStatus ParseLineCap(Text text, int* value);
XpsStatus ParseLineJoin(Text text, int* value);
XpsStatus ParseFillRule(Text text, int* value);
XpsStatus ParseSpreadMethod(Text text, int* value);
XpsStatus ParseStyleSimulations(Text text, int* value);
XpsStatus ParseSweepDirection(Text text, int* value);
XpsStatus ParseColorInterpolationMode(Text text, int* value);

// Resource references ("{StaticResource key}") and inline values.
XpsStatus ParseStaticResourceKey(Text text, std::u16string* key);
XpsStatus ResolveResource(Text text, const XPS_ResourceDictionary* dictionary, std::unique_ptr<XPS_Element>* copy);
XpsStatus ParseBrushValue(Text text, wdkw::XPSDrvPPM* manager, const XPS_ResourceDictionary* dictionary,
                          std::unique_ptr<XPS_Brush>* brush);
XpsStatus ParseBrushResource(Text text, const XPS_ResourceDictionary* dictionary, std::unique_ptr<XPS_Brush>* brush);
XpsStatus ParseTransformValue(Text text, const XPS_ResourceDictionary* dictionary,
                              std::unique_ptr<XPS_MatrixTransform>* transform);
// The matrix alone, of an inline value or of a referenced transform.
XpsStatus ParseTransformMatrix(Text text, const XPS_ResourceDictionary* dictionary, AffineMatrix* matrix);
XpsStatus ParseGeometryValue(Text text, const XPS_ResourceDictionary* dictionary, std::unique_ptr<XPS_Geometry>* geometry);
XpsStatus ParseVisualResource(Text text, const XPS_ResourceDictionary* dictionary,
                              std::unique_ptr<XPS_PageElement>* visual);

// "uri" or "{ColorConvertedBitmap image-uri profile-uri}".
XpsStatus ParseImageSource(Text text, std::u16string* image_uri, std::u16string* profile_uri);

}  // namespace zepxps

// libFuzzer target: every attribute value parser on the same text.

#include <vector>

#include "xpsripfilter/markup/attribute_parsers.h"
#include "xpsripfilter/markup/fuzz/fuzz_text.h"
#include "xpsripfilter/markup/name_char_classes.h"
#include "xpsripfilter/markup/name_tables.h"
#include "xpsripfilter/markup/page_resources.h"

using namespace zepxps;

// Hands one text to the parsers in turn and ignores their results, so rejected text is no failure;
// what counts is a crash or a sanitizer report. The low bit of the first byte selects the
// decoding: bytes 01 41 00 give the text "A", bytes 00 41 42 give "AB".
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Without a selector byte, data[0] would be out of bounds and size - 1 would wrap around.
  if (size == 0) return 0;
  const std::u16string text = data[0] & 1 ? FuzzText(data + 1, size - 1) : FuzzAsciiText(data + 1, size - 1);
  double d;
  XpsPoint p, q;
  int n;
  ParseDouble(text, &d);
  ParseDoubleAtLeast1(text, &d);
  ParseNonNegativeDouble(text, &d);
  ParseUnitDouble(text, &d);
  ParseBidiLevel(text, &d);
  ParsePoint(text, &p);
  ParseNonNegativePoint(text, &p);
  ParseRect(text, &p, &q);
  XPS_PolyLineSegment segment;
  ParsePointList(text, &segment);
  std::vector<double> dashes;
  ParseDashArray(text, &dashes);
  std::unique_ptr<XPS_MatrixTransform> m;
  ParseMatrix(text, &m);

  PageRenderParams render;
  PageColorParams color;
  wdkw::XPSDrvPPM ppm(nullptr, color, render);
  ColorRef c;
  ParseColor(text, &ppm, 1, &c);
  // The braced list deduces a single function pointer type, so a parser added here must share this
  // signature, with an int result.
  for (auto parse : {ParseBool, ParseTileMode, ParseLineCap, ParseLineJoin, ParseFillRule, ParseSpreadMethod,
                     ParseStyleSimulations, ParseSweepDirection, ParseColorInterpolationMode})
    parse(text, &n);

  // A single brush under "k" gives the dictionary calls below an entry that a reference can name.
  XPS_ResourceDictionary dictionary;
  auto entry = std::make_unique<XPS_SolidColorBrush>();
  // Set before the move, which leaves entry null.
  entry->key = u"k";
  dictionary.AddResource(std::move(entry));
  std::u16string key, image, profile;
  ParseStaticResourceKey(text, &key);
  std::unique_ptr<XPS_Brush> brush;
  ParseBrushValue(text, &ppm, &dictionary, &brush);
  std::unique_ptr<XPS_MatrixTransform> t;
  ParseTransformValue(text, &dictionary, &t);
  std::unique_ptr<XPS_Geometry> g;
  ParseGeometryValue(text, &dictionary, &g);
  ParseImageSource(text, &image, &profile);
  ValidateResourceKey(text, &key);
  LookupElementId(text);
  LookupAttributeId(text);
  return 0;
}

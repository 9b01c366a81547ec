/*
 * Drives one markup element from start tag to end tag with a static table that says which object
 * to make and how to check each permitted attribute. Literal text is parsed as soon as an
 * attribute arrives. Text that needs a resource dictionary or the colour manager is queued and
 * resolved in OnEnd, because an element's own Resources child comes after its attributes. OnChild
 * installs that dictionary in front of the inherited one, so the order attributes, children, end
 * tag has to hold. The inherited element_ and dictionary_ carry the state between these calls.
 */
#include "xpsripfilter/markup/stackable_placeholders.h"

#include <bitset>
#include <initializer_list>
#include <new>
#include <string>
#include <vector>

#include "xpsripfilter/markup/attribute_parsers.h"
#include "xpsripfilter/markup/name_tables.h"
#include "xpsripfilter/markup/page_resources.h"
#include "xpsripfilter/markup/path_data_parser.h"

namespace zepstackable {
namespace {

using namespace zepxps;

// How an attribute's text is checked.
enum class Value {
  // kTransform and kGeometry take literal text or a resource reference, while kColor, kBrush and
  // kVisual stay unexamined until the end tag. A new kind needs a case in Check, which otherwise
  // refuses it. If it can be deferred it also needs one in Resolve, whose default case accepts
  // without looking.
  kText, kKey, kName, kDouble, kNonNegative, kUnit, kAtLeast1, kBidi, kPoint, kNonNegativePoint, kRect, kPoints,
  kDashes, kBool, kTileMode, kLineCap, kLineJoin, kFillRule, kSpread, kStyle, kSweep, kInterpolation, kAbsolute,
  kAliased, kColor, kBrush, kTransform, kGeometry, kFigures, kImageSource, kVisual,
};

// What the builder makes.
enum class Makes {
  // kNothing belongs to property elements such as Path.Fill and to ids outside the table; element_
  // then starts as null. kOtherBrush and kOther each cover elements that have no class of their
  // own here.
  kNothing, kCanvas, kPath, kGlyphs, kFixedPage, kMatrixTransform, kSolidBrush, kOtherBrush, kPathGeometry,
  kPathFigure, kArc, kPolyLine, kPolyBezier, kPolyQuadratic, kDictionary, kOther,
};

struct AttributeRule {
  int id;
  Value value;
};

// The initializer_list does not own its entries. They live as long as the static table because the
// table is initialised directly from the braces; copying a rule copies only the view of them.
struct ElementRule {
  Makes makes;
  std::initializer_list<AttributeRule> attributes;
};

// Expands to a list without a trailing comma, so the row that uses it adds its own comma before
// further attributes. Canvas, Glyphs and Path share it.
#define COMMON_VISUAL                                                                                       \
  {kAttrRenderTransform, Value::kTransform}, {kAttrClip, Value::kGeometry}, {kAttrOpacity, Value::kUnit},  \
      {kAttrOpacityMask, Value::kBrush}, {kAttrName, Value::kName}, {kAttrFixedPageNavigateUri, Value::kText}, \
      {kAttrXmlLang, Value::kText}, {kAttrKey, Value::kKey}, {kAttrAutomationName, Value::kText},           \
      {kAttrAutomationHelpText, Value::kText}
// Shared by ImageBrush and VisualBrush. The two Units attributes accept no other text than
// Absolute.
#define COMMON_TILE                                                                                          \
  {kAttrOpacity, Value::kUnit}, {kAttrKey, Value::kKey}, {kAttrTransform, Value::kTransform},              \
      {kAttrViewbox, Value::kRect}, {kAttrViewport, Value::kRect}, {kAttrTileMode, Value::kTileMode},      \
      {kAttrViewboxUnits, Value::kAbsolute}, {kAttrViewportUnits, Value::kAbsolute}
#define COMMON_GRADIENT                                                                                      \
  {kAttrOpacity, Value::kUnit}, {kAttrKey, Value::kKey}, {kAttrColorInterpolationMode, Value::kInterpolation}, \
      {kAttrSpreadMethod, Value::kSpread}, {kAttrMappingMode, Value::kAbsolute}, {kAttrTransform, Value::kTransform}

// The array index is the element id, so the rows must stand in id order and each property element
// must hold its place with kNone. An id out of range also gets kNone, which permits no attribute.
const ElementRule& RuleOf(int id) {
  // Static because RuleOf returns a reference to it and builders keep that reference.
  static const ElementRule kNone = {Makes::kNothing, {}};
  static const ElementRule kRules[] = {
      /* 0 */ kNone,
      /* ArcSegment */
      {Makes::kArc,
       {{kAttrPoint, Value::kPoint}, {kAttrSize, Value::kNonNegativePoint}, {kAttrRotationAngle, Value::kDouble},
        {kAttrIsLargeArc, Value::kBool}, {kAttrSweepDirection, Value::kSweep}, {kAttrIsStroked, Value::kBool}}},
      /* Canvas */ {Makes::kCanvas, {COMMON_VISUAL, {kAttrEdgeMode, Value::kAliased}}},
      kNone, kNone, kNone, kNone,  // Canvas.Clip .OpacityMask .RenderTransform .Resources
      /* FixedPage */
      {Makes::kFixedPage,
       {{kAttrWidth, Value::kAtLeast1}, {kAttrHeight, Value::kAtLeast1}, {kAttrContentBox, Value::kRect},
        {kAttrBleedBox, Value::kRect}, {kAttrXmlLang, Value::kText}, {kAttrName, Value::kName}}},
      kNone,  // FixedPage.Resources
      /* Glyphs */
      {Makes::kGlyphs,
       {COMMON_VISUAL, {kAttrBidiLevel, Value::kBidi}, {kAttrCaretStops, Value::kText},
        {kAttrDeviceFontName, Value::kText}, {kAttrFill, Value::kBrush}, {kAttrFontRenderingEmSize, Value::kNonNegative},
        {kAttrFontUri, Value::kText}, {kAttrOriginX, Value::kDouble}, {kAttrOriginY, Value::kDouble},
        {kAttrIsSideways, Value::kBool}, {kAttrIndices, Value::kText}, {kAttrUnicodeString, Value::kText},
        {kAttrStyleSimulations, Value::kStyle}}},
      kNone, kNone, kNone, kNone,  // Glyphs.Fill .Clip .OpacityMask .RenderTransform
      /* GradientStop */ {Makes::kOther, {{kAttrColor, Value::kColor}, {kAttrOffset, Value::kDouble}}},
      /* ImageBrush */ {Makes::kOtherBrush, {COMMON_TILE, {kAttrImageSource, Value::kImageSource}}},
      kNone,  // ImageBrush.Transform
      /* LinearGradientBrush */
      {Makes::kOtherBrush, {COMMON_GRADIENT, {kAttrStartPoint, Value::kPoint}, {kAttrEndPoint, Value::kPoint}}},
      kNone, kNone,  // LinearGradientBrush.GradientStops .Transform
      /* MatrixTransform */ {Makes::kMatrixTransform, {{kAttrMatrix, Value::kTransform}, {kAttrKey, Value::kKey}}},
      /* Path */
      {Makes::kPath,
       {COMMON_VISUAL, {kAttrData, Value::kGeometry}, {kAttrFill, Value::kBrush}, {kAttrStroke, Value::kBrush},
        {kAttrStrokeDashArray, Value::kDashes}, {kAttrStrokeDashCap, Value::kLineCap},
        {kAttrStrokeDashOffset, Value::kDouble}, {kAttrStrokeEndLineCap, Value::kLineCap},
        {kAttrStrokeStartLineCap, Value::kLineCap}, {kAttrStrokeLineJoin, Value::kLineJoin},
        {kAttrStrokeMiterLimit, Value::kAtLeast1}, {kAttrStrokeThickness, Value::kNonNegative},
        {kAttrSnapsToDevicePixels, Value::kBool}}},
      kNone, kNone, kNone, kNone, kNone, kNone,  // Path.Clip .Data .Fill .OpacityMask .RenderTransform .Stroke
      /* PathGeometry */
      {Makes::kPathGeometry,
       {{kAttrFigures, Value::kFigures}, {kAttrFillRule, Value::kFillRule}, {kAttrTransform, Value::kTransform},
        {kAttrKey, Value::kKey}}},
      kNone,  // PathGeometry.Transform
      /* PathFigure */
      {Makes::kPathFigure,
       {{kAttrIsClosed, Value::kBool}, {kAttrStartPoint, Value::kPoint}, {kAttrIsFilled, Value::kBool}}},
      /* PolyBezierSegment */ {Makes::kPolyBezier, {{kAttrPoints, Value::kPoints}, {kAttrIsStroked, Value::kBool}}},
      /* PolyLineSegment */ {Makes::kPolyLine, {{kAttrPoints, Value::kPoints}, {kAttrIsStroked, Value::kBool}}},
      /* PolyQuadraticBezierSegment */
      {Makes::kPolyQuadratic, {{kAttrPoints, Value::kPoints}, {kAttrIsStroked, Value::kBool}}},
      /* RadialGradientBrush */
      {Makes::kOtherBrush,
       {COMMON_GRADIENT, {kAttrCenter, Value::kPoint}, {kAttrGradientOrigin, Value::kPoint},
        {kAttrRadiusX, Value::kNonNegative}, {kAttrRadiusY, Value::kNonNegative}}},
      kNone, kNone,  // RadialGradientBrush.GradientStops .Transform
      /* ResourceDictionary */ {Makes::kDictionary, {{kAttrSource, Value::kText}}},
      /* SolidColorBrush */
      {Makes::kSolidBrush, {{kAttrOpacity, Value::kUnit}, {kAttrKey, Value::kKey}, {kAttrColor, Value::kColor}}},
      /* VisualBrush */ {Makes::kOtherBrush, {COMMON_TILE, {kAttrVisual, Value::kVisual}}},
      kNone, kNone,  // VisualBrush.Transform .Visual
  };
  // Catches a missing or surplus row, but not two rows in the wrong order.
  static_assert(std::size(kRules) == kElementIdLast + 1);
  return id >= 0 && id <= kElementIdLast ? kRules[id] : kNone;
}

#undef COMMON_VISUAL
#undef COMMON_TILE
#undef COMMON_GRADIENT

// Classes that stand for several elements get the id stored in them, as their type alone cannot
// tell an ImageBrush from a VisualBrush. The switch has no default label, so a compiler that
// checks enum switches can report a missed enumerator.
std::unique_ptr<XPS_Element> Make(Makes m, int id) {
  switch (m) {
    case Makes::kNothing: return nullptr;
    case Makes::kCanvas: return std::make_unique<XPS_Canvas>();
    case Makes::kPath: return std::make_unique<XPS_Path>();
    case Makes::kGlyphs: return std::make_unique<XPS_Glyphs>();
    case Makes::kFixedPage: return std::make_unique<XPS_FixedPage>();
    case Makes::kMatrixTransform: return std::make_unique<XPS_MatrixTransform>();
    case Makes::kSolidBrush: return std::make_unique<XPS_SolidColorBrush>();
    case Makes::kOtherBrush: {
      auto b = std::make_unique<XPS_OtherBrush>();
      b->element_id = id;
      return b;
    }
    case Makes::kPathGeometry: return std::unique_ptr<XPS_Element>(new XPS_PathGeometry());
    case Makes::kPathFigure: return std::unique_ptr<XPS_Element>(new XPS_PathFigure());
    case Makes::kArc: return std::make_unique<XPS_ArcSegment>();
    case Makes::kPolyLine: return std::make_unique<XPS_PolyLineSegment>();
    case Makes::kPolyBezier: return std::make_unique<XPS_PolyBezierSegment>();
    case Makes::kPolyQuadratic: return std::make_unique<XPS_PolyQuadraticBezierSegment>();
    case Makes::kDictionary: return std::make_unique<XPS_ResourceDictionary>();
    case Makes::kOther: {
      auto e = std::make_unique<XPS_OtherElement>();
      e->element_id = id;
      return e;
    }
  }
  return nullptr;
}

// Looks at the first character only and trims nothing: a blank before the brace makes the text a
// literal, which then goes to the literal parser.
bool IsReference(std::u16string_view v) { return !v.empty() && v[0] == u'{'; }

class PlaceholderStackable final : public XPS_Stackable {
 public:
  // element_ belongs to the base class, so it cannot stand in the initialiser list and is set in
  // the body, once rule_ is bound.
  explicit PlaceholderStackable(int id) : XPS_Stackable(id), rule_(RuleOf(id)) { element_ = Make(rule_.makes, id); }

  // Namespace declarations return before the repeat check, so one element may carry several. For
  // other ids permission is checked first, so a forbidden attribute gives kXpsAttributeNotAllowed
  // even when it is repeated.
  XpsStatus OnAttribute(int attribute_id, std::u16string_view value) override {
    // Namespace declarations may stand on any element.
    if (attribute_id == kAttrNamespaceDeclaration || attribute_id == kAttrNamespaceZepwm) return XpsOk();
    const AttributeRule* rule = nullptr;
    for (const AttributeRule& r : rule_.attributes)
      if (r.id == attribute_id) rule = &r;
    if (!rule) return XpsFail(kXpsAttributeNotAllowed);
    // Only ids from the table reach this point, which bounds the bit index. The bit is set before
    // the value is checked, so it records that the attribute was present, not that its value was
    // good.
    if (seen_.test(static_cast<size_t>(attribute_id))) return XpsFail(kXpsRepeated);
    seen_.set(static_cast<size_t>(attribute_id));
    return Check(*rule, value);
  }

  // The dictionary case comes first because everything inside a ResourceDictionary is an entry,
  // whatever its id. A dictionary reaches a Canvas in two steps: Canvas.Resources has no object of
  // its own and takes the dictionary as element_, and the Canvas then sees a child with the id
  // kElementCanvasResources.
  XpsStatus OnChild(int child_id, std::unique_ptr<XPS_Element> child) override {
    if (auto* dictionary = dynamic_cast<XPS_ResourceDictionary*>(element_.get())) {
      auto* entry = dynamic_cast<XPS_Resourceable*>(child.get());
      if (!entry) return XpsFail(kXpsChildNotAllowed);
      // Ownership moves from child to a pointer of the entry type. The cast is tested before the
      // release, so a child of the wrong kind is still freed by its unique_ptr.
      child.release();
      if (!dictionary->Add(std::unique_ptr<XPS_Resourceable>(entry))) return XpsFail(kXpsDuplicateKey);
      return XpsOk();
    }
    if (child_id == kElementCanvasResources || child_id == kElementFixedPageResources) {
      // The dictionary serves this element's later children and the
      // references of its own attributes, resolved at the end tag.
      auto* dictionary = dynamic_cast<XPS_ResourceDictionary*>(child.get());
      // One code covers both a second Resources child and one that brought no dictionary.
      if (!dictionary || resources_) return XpsFail(kXpsRepeated);
      child.release();
      resources_.reset(dictionary);
      // The enclosing dictionary must be saved in outer before dictionary_ is replaced. In the
      // other order the new dictionary would be its own outer, and the enclosing resources would
      // be out of reach.
      resources_->outer = dictionary_;
      dictionary_ = resources_.get();
      return XpsOk();
    }
    if (!element_) {  // a property element hands its single child on
      if (taken_child_) return XpsFail(kXpsChildNotAllowed);
      element_ = std::move(child);
      taken_child_ = true;
      return XpsOk();
    }
    if (auto* page = dynamic_cast<XPS_PageElement*>(element_.get())) ++page->children;
    if (auto* root = dynamic_cast<XPS_FixedPage*>(element_.get())) ++root->children;
    return XpsOk();  // the child's object is dropped until the element classes keep their children
  }

  // Resolves in the order of arrival and stops at the first failure. For a Canvas whose
  // OpacityMask is {StaticResource m}, with m in its own Canvas.Resources, OnAttribute queues the
  // text, OnChild puts the dictionary in place, and the lookup here finds m.
  XpsStatus OnEnd(XPS_Stackable*, wdkw::XPSDrvPPM* manager) override {
    for (const Deferred& d : deferred_) {
      XpsStatus s = Resolve(d, manager);
      if (s.failed()) return s;
    }
    return XpsOk();
  }

 private:
  // Holds a copy of the text, since the view given to OnAttribute need not stay valid until the
  // end tag.
  struct Deferred {
    Value value;
    std::u16string text;
  };

  // Many results land in locals and are dropped, as only the syntax matters. What the cases here
  // keep is the page size, the points of a segment, the figures of a PathGeometry, the matrix of a
  // MatrixTransform and the has_name_ flag.
  XpsStatus Check(const AttributeRule& rule, std::u16string_view v) {
    double d;
    int n;
    XpsPoint p, q;
    switch (rule.value) {
      case Value::kText: return XpsOk();
      case Value::kKey: return HandleKeyAttribute(v, this);
      case Value::kName: has_name_ = true; return XpsOk();
      case Value::kDouble: return ParseDouble(v, &d);
      case Value::kNonNegative: return ParseNonNegativeDouble(v, &d);
      case Value::kUnit: return ParseUnitDouble(v, &d);
      case Value::kAtLeast1: {
        XpsStatus s = ParseDoubleAtLeast1(v, &d);
        // StrokeMiterLimit comes through here too; StoreSize ignores it because its id is neither
        // Width nor Height.
        if (s.ok()) StoreSize(rule.id, d);
        return s;
      }
      case Value::kBidi: return ParseBidiLevel(v, &d);
      case Value::kPoint: return ParsePoint(v, &p);
      case Value::kNonNegativePoint: return ParseNonNegativePoint(v, &p);
      case Value::kRect: return ParseRect(v, &p, &q);
      case Value::kPoints: {
        auto* segment = dynamic_cast<XPS_Segment*>(element_.get());
        // Gives the parser a target when element_ is not a segment, so the text is checked in
        // either case.
        XPS_PolyLineSegment scratch;
        return ParsePointList(v, segment ? segment : &scratch);
      }
      case Value::kDashes: {
        std::vector<double> dashes;
        return ParseDashArray(v, &dashes);
      }
      case Value::kBool: return ParseBool(v, &n);
      case Value::kTileMode: return ParseTileMode(v, &n);
      case Value::kLineCap: return ParseLineCap(v, &n);
      case Value::kLineJoin: return ParseLineJoin(v, &n);
      case Value::kFillRule: return ParseFillRule(v, &n);
      case Value::kSpread: return ParseSpreadMethod(v, &n);
      case Value::kStyle: return ParseStyleSimulations(v, &n);
      case Value::kSweep: return ParseSweepDirection(v, &n);
      case Value::kInterpolation: return ParseColorInterpolationMode(v, &n);
      case Value::kAbsolute: return v == u"Absolute" ? XpsOk() : XpsFail(kXpsBadValue);
      case Value::kAliased: return v == u"Aliased" ? XpsOk() : XpsFail(kXpsBadValue);
      case Value::kImageSource: {
        std::u16string image, profile;
        return ParseImageSource(v, &image, &profile);
      }
      case Value::kTransform:
        // Only references wait for the end tag. A malformed literal matrix fails at once, before
        // any child is read.
        if (IsReference(v)) return Defer(rule.value, v);
        return StoreTransform(v);
      case Value::kGeometry:
      case Value::kFigures: {
        if (IsReference(v)) {
          if (rule.value == Value::kFigures) return XpsFail(kXpsBadValue);
          return Defer(rule.value, v);
        }
        std::unique_ptr<XPS_PathGeometry> g;
        XpsStatus s = ParsePathData(v, &g);
        // Figures fills the element's own geometry. For Data and Clip the parsed geometry is
        // dropped after the check.
        if (s.ok() && rule.value == Value::kFigures)
          if (auto* own = dynamic_cast<XPS_PathGeometry*>(element_.get())) own->figures = std::move(g->figures);
        return s;
      }
      case Value::kColor:
      case Value::kBrush:
      case Value::kVisual:
        // Literal colours wait as well, because parsing one needs the manager, and that arrives
        // with OnEnd.
        return Defer(rule.value, v);
    }
    return XpsFail(kXpsBadValue);
  }

  XpsStatus Defer(Value value, std::u16string_view v) {
    deferred_.push_back({value, std::u16string(v)});
    return XpsOk();
  }

  // With a null manager literal colours are accepted unparsed, since there is nowhere to register
  // them. A brush reference is still looked up, as that needs the dictionary. The brush,
  // transform, geometry and visual found here are dropped; only the status counts.
  XpsStatus Resolve(const Deferred& d, wdkw::XPSDrvPPM* manager) {
    switch (d.value) {
      case Value::kColor: {
        if (!manager) return XpsOk();
        ColorRef c;
        XpsStatus s = ParseColor(d.text, manager, 0, &c);
        // The comma operator keeps both assignments under the one if. Colour and manager are
        // stored together because the reference holds an index into that manager's colour list.
        if (s.ok())
          if (auto* solid = dynamic_cast<XPS_SolidColorBrush*>(element_.get())) solid->color = c, solid->manager = manager;
        return s;
      }
      case Value::kBrush: {
        if (!manager && !IsReference(d.text)) return XpsOk();
        std::unique_ptr<XPS_Brush> b;
        return ParseBrushValue(d.text, manager, dictionary_, &b);
      }
      case Value::kTransform: {
        std::unique_ptr<XPS_MatrixTransform> t;
        return ParseTransformValue(d.text, dictionary_, &t);
      }
      case Value::kGeometry: {
        std::unique_ptr<XPS_Geometry> g;
        return ParseGeometryValue(d.text, dictionary_, &g);
      }
      case Value::kVisual: {
        std::unique_ptr<XPS_PageElement> e;
        return ParseVisualResource(d.text, dictionary_, &e);
      }
      default:
        return XpsOk();
    }
  }

  // RenderTransform and Transform share this path with Matrix; only a MatrixTransform keeps the
  // result.
  XpsStatus StoreTransform(std::u16string_view v) {
    std::unique_ptr<XPS_MatrixTransform> t;
    XpsStatus s = ParseMatrix(v, &t);
    if (s.ok())
      if (auto* own = dynamic_cast<XPS_MatrixTransform*>(element_.get())) own->matrix = t->matrix;
    return s;
  }

  void StoreSize(int attribute_id, double d) {
    if (auto* page = dynamic_cast<XPS_FixedPage*>(element_.get())) {
      if (attribute_id == kAttrWidth) page->width = d;
      if (attribute_id == kAttrHeight) page->height = d;
    }
  }

  const ElementRule& rule_;
  // Indexed by attribute id, so every id in the table must be below 128; test and set throw
  // std::out_of_range beyond that.
  std::bitset<128> seen_;
  std::vector<Deferred> deferred_;
  // Owns the dictionary that dictionary_ points to once a Resources child has arrived, so it has
  // to live as long as lookups are made.
  std::unique_ptr<XPS_ResourceDictionary> resources_;
  bool taken_child_ = false;
};

}  // namespace

// An id outside the table still gets a builder; it has no object and refuses every attribute
// except namespace declarations. Null comes back when the builder itself cannot be allocated.
std::unique_ptr<XPS_Stackable> CreatePlaceholderStackable(int element_id) {
  return std::unique_ptr<XPS_Stackable>(new (std::nothrow) PlaceholderStackable(element_id));
}

}  // namespace zepstackable

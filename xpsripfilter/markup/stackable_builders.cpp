/*
 * Implements one builder per kind of markup element, plus the factory that picks it by id. A
 * builder receives its attributes, then its completed children, then OnEnd, and fills the element
 * object created in its constructor. Attribute ids are checked against the element's own list and
 * then against the ids already seen, which property children share, so a value cannot be given in
 * both forms. Brush and colour texts are kept until OnEnd, where the page manager is at hand.
 * PropertyBuilder merely carries one child up, and the parent chooses the slot by the property's
 * id.
 */
#include "xpsripfilter/markup/stackable_builders.h"

#include <algorithm>
#include <bitset>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "xpsripfilter/markup/attribute_parsers.h"
#include "xpsripfilter/markup/element_model.h"
#include "xpsripfilter/markup/name_tables.h"
#include "xpsripfilter/markup/page_resources.h"
#include "xpsripfilter/markup/path_data_parser.h"

namespace zepstackable {
namespace {

using namespace zepxps;
using zepxps::AffineMatrix;
using Text = std::u16string_view;

const XpsStatus kBad = XpsFail(kXpsBadValue);

// Takes a child object of the expected class. A final class is its exact
// type, which answers without a cast's search of the hierarchy.
template <class T>
std::unique_ptr<T> As(std::unique_ptr<XPS_Element> e) {
  T* t = nullptr;
  if constexpr (std::is_final_v<T>) {
    // The null test must come first, because typeid of a dereferenced null pointer throws
    // std::bad_typeid.
    if (e && typeid(*e) == typeid(T)) t = static_cast<T*>(e.get());
  } else {
    t = dynamic_cast<T*>(e.get());
  }
  // On a mismatch the argument still owns the object and destroys it on return. Only after a
  // successful cast is ownership moved to the typed pointer.
  if (!t) return nullptr;
  e.release();
  return std::unique_ptr<T>(t);
}

// The same cast, trying the classes the object usually has first: they are
// final, so comparing the exact type answers at once where a cast would
// search the class hierarchy. Any other class goes through the cast.
template <class T, class Usual, class... More>
T* CastUsual(XPS_Element* e) {
  // The exact-type comparison replaces a cast only if nothing can derive from Usual, and the plain
  // static_cast needs T to be its base.
  static_assert(std::is_final_v<Usual> && std::is_base_of_v<T, Usual>);
  if (!e) return nullptr;
  if (typeid(*e) == typeid(Usual)) return static_cast<Usual*>(e);
  if constexpr (sizeof...(More) > 0) {
    return CastUsual<T, More...>(e);
  } else {
    return dynamic_cast<T*>(e);
  }
}

template <class T, class Usual, class... More>
std::unique_ptr<T> AsUsual(std::unique_ptr<XPS_Element> e) {
  T* t = CastUsual<T, Usual, More...>(e.get());
  if (!t) return nullptr;
  e.release();
  return std::unique_ptr<T>(t);
}

// Shared by every builder: seen bytes for attributes and property elements,
// the schema order of property elements and the count of content children.
class Builder : public XPS_Stackable {
 public:
  using XPS_Stackable::XPS_Stackable;

  XpsStatus OnChild(int, std::unique_ptr<XPS_Element>) override { return XpsFail(kXpsChildNotAllowed); }

 protected:
  // Unchecked cast: T must be the class the constructor stored in element_, or a base of it.
  // PropertyBuilder, whose element may be of several classes, does not use it.
  template <class T>
  T* El() const {
    return static_cast<T*>(element_.get());
  }
  // The repeat test of an attribute or of the property sharing its byte.
  XpsStatus See(int id) {
    // The attribute and the property child of one name test the same id, so RenderTransform="..."
    // together with a Canvas.RenderTransform child is refused as repeated. The id is marked before
    // its value is parsed. Ids must stay below 128, as the bitset throws beyond its size.
    if (seen_.test(static_cast<size_t>(id))) return XpsFail(kXpsRepeated);
    seen_.set(static_cast<size_t>(id));
    return XpsOk();
  }
  bool Seen(int id) const { return seen_.test(static_cast<size_t>(id)); }
  // Property elements come in schema order (by rank) and before content.
  XpsStatus Order(int rank) {
    // Equal ranks pass, since See catches repeats. On a canvas, ranks 1 then 3 are fine, while a
    // transform (1) after a clip (2) is out of order.
    if (content_ > 0 || rank < last_rank_) return XpsFail(kXpsOutOfOrder);
    last_rank_ = rank;
    return XpsOk();
  }
  XpsStatus Key(Text v) { return HandleKeyAttribute(v, this); }
  XpsStatus Name() {
    has_name_ = true;
    return XpsOk();
  }
  // The parent builder's element as an enclosing element, if it is one.
  XPS_Resourceable* ParentElement() const {
    // Null for a builder without a parent, and for a parent whose element is absent or no
    // XPS_Resourceable.
    return parent_ ? CastUsual<XPS_Resourceable, XPS_Canvas>(parent_->Element()) : nullptr;
  }
  XPS_Resourceable* Self() const { return static_cast<XPS_Resourceable*>(element_.get()); }

  std::bitset<128> seen_;
  int last_rank_ = 0;
  int content_ = 0;
};

XpsStatus Require(bool given) { return given ? XpsOk() : XpsFail(kXpsMissing); }

XpsStatus ParseBoolByte(Text v, uint8_t* out) {
  int n;
  XpsStatus s = ParseBool(v, &n);
  // The byte keeps its former value when the text is no boolean.
  if (s.ok()) *out = n ? 1 : 0;
  return s;
}

XpsStatus ParseMatrixInto(Text v, const XPS_ResourceDictionary* d, AffineMatrix* m) {
  return ParseTransformMatrix(v, d, m);
}

XpsStatus ParseGeometryInto(Text v, const XPS_ResourceDictionary* d, XPS_Resourceable* owner,
                            std::unique_ptr<XPS_Geometry>* g) {
  XpsStatus s = ParseGeometryValue(v, d, g);
  if (s.ok()) (*g)->parent = owner;
  return s;
}

XpsStatus Exactly(Text v, Text word) { return v == word ? XpsOk() : kBad; }

// Resolves a deferred brush text into the slot, parented to the owner.
XpsStatus ResolveBrush(const Text* text, bool resource_only, wdkw::XPSDrvPPM* manager,
                       const XPS_ResourceDictionary* d, XPS_Resourceable* owner, std::unique_ptr<XPS_Brush>* slot) {
  // Without a kept text the slot is left alone, so a brush delivered by a property child survives.
  // See has already ruled out having both.
  if (!text) return XpsOk();
  std::unique_ptr<XPS_Brush> b;
  // A mask passes resource_only and so accepts just a resource reference; fills and strokes go
  // through the wider parse, which needs the manager for colours.
  XpsStatus s = resource_only ? ParseBrushResource(*text, d, &b) : ParseBrushValue(*text, manager, d, &b);
  if (s.failed()) return s;
  b->parent = owner;
  *slot = std::move(b);
  return XpsOk();
}

// A kept attribute text: brush and colour texts are short, so the usual one
// is held in place and only a long one goes to the heap.
class Deferred {
 public:
  Deferred() = default;
  // A copy would be wrong, because view_ may point into this object's own inline_ array.
  Deferred(const Deferred&) = delete;
  Deferred& operator=(const Deferred&) = delete;

  XpsStatus Keep(Text v) {
    // Up to 24 code units stay in place: "#FF102030" has 9 and "{StaticResource b0}" has 19. The
    // text is copied in either case, since it is read at the end tag, after the attribute call has
    // returned.
    if (v.size() <= std::size(inline_)) {
      std::copy(v.begin(), v.end(), inline_);
      view_ = Text(inline_, v.size());
    } else {
      long_.reset(new (std::nothrow) std::u16string(v));
      if (!long_) return XpsFail(kXpsCreateFailed);
      view_ = *long_;
    }
    // Kept apart from the view, so that an empty attribute still counts as given.
    given_ = true;
    return XpsOk();
  }
  // Null until a text was kept.
  const Text* get() const { return given_ ? &view_ : nullptr; }

 private:
  char16_t inline_[24];
  Text view_;
  std::unique_ptr<std::u16string> long_;
  bool given_ = false;
};

// ---- page elements ----

// What Canvas, Path and Glyphs share: the page-element attributes.
class PageElementBuilder : public Builder {
 protected:
  using Builder::Builder;
  XPS_PageElement* Page() const { return El<XPS_PageElement>(); }

  // Answers the shared attributes; false in *handled when the id is not one.
  XpsStatus Common(int id, Text v, bool unit_opacity, bool* handled) {
    *handled = true;
    switch (id) {
      case kAttrRenderTransform: {
        // The local starts from the present matrix. Set runs whether or not the parse succeeded,
        // and its failure takes precedence over the parse status.
        AffineMatrix m = Page()->render_transform;
        XpsStatus s = ParseMatrixInto(v, dictionary_, &m);
        return Page()->render_transform.Set(m) ? s : XpsFail(kXpsCreateFailed);
      }
      case kAttrClip: return ParseGeometryInto(v, dictionary_, Page(), &Page()->clip);
      // Canvas and Glyphs ask for the unit form; Path passes false and has its opacity read as a
      // plain number.
      case kAttrOpacity: return unit_opacity ? ParseUnitDouble(v, &Page()->opacity) : ParseDouble(v, &Page()->opacity);
      // Looked up in OnEnd. On a canvas, dictionary_ may by then be the canvas's own resources,
      // because the Resources child arrives after the attributes.
      case kAttrOpacityMask: return opacity_mask_.Keep(v);
      case kAttrKey: return Key(v);
      case kAttrName: return Name();
      default: *handled = false; return XpsOk();
    }
  }

  // The property children shared by the three: transform, clip and mask.
  XpsStatus TakeTransform(std::unique_ptr<XPS_Element> child) {
    auto t = As<XPS_MatrixTransform>(std::move(child));
    if (!t) return XpsFail(kXpsChildNotAllowed);
    // The matrix is taken from the transform object, which is then destroyed with the local
    // pointer.
    return SetElementMatrixFromTransform(Page(), *t) ? XpsOk() : XpsFail(kXpsCreateFailed);
  }
  XpsStatus TakeClip(std::unique_ptr<XPS_Element> child) {
    Page()->clip = AsUsual<XPS_Geometry, XPS_PathGeometry>(std::move(child));
    if (!Page()->clip) return XpsFail(kXpsChildNotAllowed);
    Page()->clip->parent = Page();
    return XpsOk();
  }
  XpsStatus TakeBrush(std::unique_ptr<XPS_Element> child, std::unique_ptr<XPS_Brush>* slot) {
    *slot = AsUsual<XPS_Brush, XPS_SolidColorBrush>(std::move(child));
    if (!*slot) return XpsFail(kXpsChildNotAllowed);
    (*slot)->parent = Page();
    return XpsOk();
  }
  XpsStatus ResolveMask(wdkw::XPSDrvPPM* manager) {
    return ResolveBrush(opacity_mask_.get(), true, manager, dictionary_, Page(), &Page()->opacity_mask);
  }

  Deferred opacity_mask_;
};

// The three page elements are made without "()": every member has its own
// initialiser, so the object is not cleared to zero first. A start tag of
// every content element pays for that clearing otherwise.

// Content children of a canvas or the page: appended, parented to it.
XpsStatus AddContent(XPS_Canvas* canvas, std::unique_ptr<XPS_Element> child) {
  // The same object changes owner under its page-element type. The child pointer lets go only
  // after the test, so an object that is no page element is destroyed on return.
  XPS_PageElement* content = child ? child->AsPageElement() : nullptr;
  if (!content) return XpsFail(kXpsChildNotAllowed);
  child.release();
  std::unique_ptr<XPS_PageElement> element(content);
  element->parent = canvas;
  canvas->AddChild(std::move(element));
  return XpsOk();
}

bool IsContent(int id) { return id == kElementCanvas || id == kElementGlyphs || id == kElementPath; }

class CanvasBuilder : public PageElementBuilder {
 public:
  // A constructor cannot report a failed allocation; element_ simply stays null and
  // CreateElementBuilder then drops the builder.
  explicit CanvasBuilder(int id) : PageElementBuilder(id) { element_.reset(new (std::nothrow) XPS_Canvas); }

  XpsStatus OnAttribute(int id, Text v) override {
    // Answered before See, so a canvas may carry several namespace declarations.
    if (id == kAttrNamespaceDeclaration) return XpsOk();
    // The list comes first, so an id foreign to the canvas is reported as not allowed and does not
    // reach the bitset in See.
    switch (id) {
      case kAttrRenderTransform: case kAttrClip: case kAttrOpacity: case kAttrOpacityMask: case kAttrKey:
      case kAttrName: case kAttrFixedPageNavigateUri: case kAttrAutomationName: case kAttrAutomationHelpText:
      case kAttrXmlLang: case kAttrEdgeMode: break;
      default: return XpsFail(kXpsAttributeNotAllowed);
    }
    XpsStatus s = See(id);
    if (s.failed()) return s;
    bool handled;
    s = Common(id, v, true, &handled);
    if (handled) return s;
    if (id == kAttrEdgeMode) return Exactly(v, u"Aliased");
    // Names of links, automation texts and xml:lang are accepted once each, and their values are
    // not kept.
    return XpsOk();
  }

  XpsStatus OnChild(int id, std::unique_ptr<XPS_Element> child) override {
    if (IsContent(id)) {
      // From here on Order and the Resources test refuse property children, which must stand
      // before all content.
      ++content_;
      return AddContent(El<XPS_Canvas>(), std::move(child));
    }
    XpsStatus s;
    switch (id) {
      case kElementCanvasResources:
        if (resources_seen_) return XpsFail(kXpsRepeated);
        resources_seen_ = true;
        // Ranks start at 1 on a canvas, so a rank above 0 means that another property child came
        // first; resources have to lead.
        if (content_ > 0 || last_rank_ > 0) return XpsFail(kXpsOutOfOrder);
        return TakeDictionary(std::move(child));
      case kElementCanvasRenderTransform:
        // See runs before Order, so a second transform is reported as repeated even when it is out
        // of order too.
        if ((s = See(kAttrRenderTransform)).failed() || (s = Order(1)).failed()) return s;
        return TakeTransform(std::move(child));
      case kElementCanvasClip:
        if ((s = See(kAttrClip)).failed() || (s = Order(2)).failed()) return s;
        return TakeClip(std::move(child));
      case kElementCanvasOpacityMask:
        if ((s = See(kAttrOpacityMask)).failed() || (s = Order(3)).failed()) return s;
        return TakeBrush(std::move(child), &Page()->opacity_mask);
      default:
        return XpsFail(kXpsChildNotAllowed);
    }
  }

  XpsStatus OnEnd(XPS_Stackable*, wdkw::XPSDrvPPM* manager) override {
    XpsStatus s = ResolveMask(manager);
    // The link set when the canvas ends. If the parent takes it as content, AddContent sets the
    // link once more.
    if (s.ok()) Page()->parent = ParentElement();
    return s;
  }

 protected:
  // The resources serve the rest of the element.
  XpsStatus TakeDictionary(std::unique_ptr<XPS_Element> child) {
    // An empty Resources element arrives as a null child, because its PropertyBuilder does not
    // demand one, and the scope stays unchanged.
    if (!child) return XpsOk();
    own_dictionary_ = As<XPS_ResourceDictionary>(std::move(child));
    if (!own_dictionary_) return XpsFail(kXpsChildNotAllowed);
    // Children started after this point inherit this dictionary in OnStart. The builder owns it
    // and stays open longer than they do, so their plain pointers hold.
    dictionary_ = own_dictionary_.get();
    return XpsOk();
  }

  std::unique_ptr<XPS_ResourceDictionary> own_dictionary_;
  bool resources_seen_ = false;
};

class FixedPageBuilder final : public CanvasBuilder, public XPS_FixedPageSize {
 public:
  explicit FixedPageBuilder(int id) : CanvasBuilder(id) {
    // The base constructor may have failed to allocate the canvas, hence the test.
    if (auto* root = El<XPS_Canvas>()) root->is_page_root = 1;
  }

  double Width() const override { return width_; }
  double Height() const override { return height_; }

  XpsStatus OnAttribute(int id, Text v) override {
    if (id == kAttrNamespaceDeclaration) return XpsOk();
    switch (id) {
      case kAttrWidth: case kAttrHeight: case kAttrContentBox: case kAttrBleedBox: case kAttrName:
      case kAttrXmlLang: break;
      default: return XpsFail(kXpsAttributeNotAllowed);
    }
    XpsStatus s = See(id);
    if (s.failed()) return s;
    switch (id) {
      case kAttrWidth: return ParseDouble(v, &width_);
      case kAttrHeight: return ParseDouble(v, &height_);
      case kAttrContentBox:
        s = ParseRect(v, &content_.position, &content_.size);
        // An origin left of or above the page is refused at once; the far edges must wait for
        // OnEnd, as width and height may come later in the tag.
        return s.ok() && (content_.position.x < 0 || content_.position.y < 0) ? kBad : s;
      case kAttrBleedBox: return ParseRect(v, &bleed_.position, &bleed_.size);
      case kAttrName: return Name();
      default: return XpsOk();
    }
  }

  XpsStatus OnChild(int id, std::unique_ptr<XPS_Element> child) override {
    if (IsContent(id)) {
      // Counted so that a Resources child after the first content element is refused.
      ++content_children_;
      return AddContent(El<XPS_Canvas>(), std::move(child));
    }
    if (id != kElementFixedPageResources) return XpsFail(kXpsChildNotAllowed);
    if (resources_seen_) return XpsFail(kXpsRepeated);
    resources_seen_ = true;
    if (content_children_ > 0) return XpsFail(kXpsOutOfOrder);
    return TakeDictionary(std::move(child));
  }

  XpsStatus OnEnd(XPS_Stackable*, wdkw::XPSDrvPPM*) override {
    // Size and language are the compulsory attributes; the two boxes are tested below only when
    // given.
    if (!Seen(kAttrWidth) || !Seen(kAttrHeight) || !Seen(kAttrXmlLang)) return XpsFail(kXpsMissing);
    // Comparisons are made in single precision, so tiny differences vanish: a width of
    // 816.00000001 rounds to 816 and a bleed box ending at 816 still covers it. The sum of origin
    // and size is rounded again as well.
    auto f = [](double x) { return static_cast<double>(static_cast<float>(x)); };
    const double w = f(width_), h = f(height_);
    if (Seen(kAttrBleedBox)) {
      // The bleed box must cover the page. For a page 100 wide, a box from -5 with width 110
      // reaches 105 and passes, while one with width 104 reaches 99 and fails.
      const auto& b = bleed_;
      if (f(b.position.x) > 0 || f(b.position.y) > 0 || f(f(b.position.x) + f(b.size.x)) < w ||
          f(f(b.position.y) + f(b.size.y)) < h)
        return kBad;
    }
    if (Seen(kAttrContentBox)) {
      // The content box must lie within the page. On a page 100 wide, a box from 10 with width 90
      // ends at 100 and passes; width 91 ends at 101 and fails.
      const auto& c = content_;
      if (c.position.x < 0 || c.position.y < 0 || f(f(c.position.x) + f(c.size.x)) > w ||
          f(f(c.position.y) + f(c.size.y)) > h)
        return kBad;
    }
    return XpsOk();
  }

 private:
  struct Box {
    XpsPoint position, size;
  };
  double width_ = 0, height_ = 0;
  Box content_, bleed_;
  int content_children_ = 0;
};

class PathBuilder final : public PageElementBuilder {
 public:
  explicit PathBuilder(int id) : PageElementBuilder(id) { element_.reset(new (std::nothrow) XPS_Path); }

  XpsStatus OnAttribute(int id, Text v) override {
    XPS_Path* p = El<XPS_Path>();
    if (id == kAttrNamespaceZepwm) {
      // Only the exact namespace text marks the path; any other value is accepted without effect.
      // This runs before the list and before See.
      if (v == kWatermarkNamespace) p->is_watermark = 1;
      return XpsOk();
    }
    switch (id) {
      case kAttrRenderTransform: case kAttrClip: case kAttrOpacity: case kAttrOpacityMask: case kAttrKey:
      case kAttrFill: case kAttrData: case kAttrStroke: case kAttrStrokeDashArray: case kAttrStrokeDashCap:
      case kAttrStrokeDashOffset: case kAttrStrokeEndLineCap: case kAttrStrokeStartLineCap:
      case kAttrStrokeLineJoin: case kAttrStrokeMiterLimit: case kAttrStrokeThickness: case kAttrName:
      case kAttrFixedPageNavigateUri: case kAttrAutomationName: case kAttrAutomationHelpText: case kAttrXmlLang:
      case kAttrSnapsToDevicePixels: break;
      default: return XpsFail(kXpsAttributeNotAllowed);
    }
    XpsStatus s = See(id);
    if (s.failed()) return s;
    bool handled;
    s = Common(id, v, false, &handled);
    if (handled) return s;
    double d;
    int n;
    switch (id) {
      // Kept as text because resolving a brush needs the manager, which arrives with OnEnd.
      case kAttrFill: return fill_.Keep(v);
      case kAttrStroke: return stroke_.Keep(v);
      case kAttrData: return ParseGeometryInto(v, dictionary_, p, &p->data);
      case kAttrStrokeDashArray: {
        std::vector<double> dashes;
        s = ParseDashArray(v, &dashes);
        // Parsed into a local first, so a bad list leaves the path's dashes untouched.
        if (s.ok()) p->SetStrokeDashArray(std::move(dashes));
        return s;
      }
      case kAttrStrokeDashCap: return ParseLineCap(v, &p->stroke_dash_cap);
      case kAttrStrokeDashOffset:
        s = ParseDouble(v, &d);
        if (s.ok()) p->SetStrokeDashOffset(d);
        return s;
      case kAttrStrokeEndLineCap: return ParseLineCap(v, &p->stroke_end_line_cap);
      case kAttrStrokeStartLineCap: return ParseLineCap(v, &p->stroke_start_line_cap);
      case kAttrStrokeLineJoin: return ParseLineJoin(v, &p->stroke_line_join);
      case kAttrStrokeMiterLimit: return ParseDoubleAtLeast1(v, &p->stroke_miter_limit);
      case kAttrStrokeThickness: return ParseNonNegativeDouble(v, &p->stroke_thickness);
      // Parsed just to refuse a value that is no boolean; the result is dropped.
      case kAttrSnapsToDevicePixels: return ParseBool(v, &n);
      default: return XpsOk();
    }
  }

  XpsStatus OnChild(int id, std::unique_ptr<XPS_Element> child) override {
    XPS_Path* p = El<XPS_Path>();
    XpsStatus s;
    // Answers whether the child may be taken and leaves the reason for a refusal in s, which the
    // callers below return. Ranks start at 0 here, equal to the initial last_rank_, so a leading
    // transform passes.
    auto property = [&](int attribute, int rank) {
      if ((s = See(attribute)).failed()) return false;
      return (s = Order(rank)).ok();
    };
    switch (id) {
      case kElementPathRenderTransform:
        return property(kAttrRenderTransform, 0) ? TakeTransform(std::move(child)) : s;
      case kElementPathClip: return property(kAttrClip, 1) ? TakeClip(std::move(child)) : s;
      case kElementPathOpacityMask:
        return property(kAttrOpacityMask, 2) ? TakeBrush(std::move(child), &p->opacity_mask) : s;
      case kElementPathFill: return property(kAttrFill, 3) ? TakeBrush(std::move(child), &p->fill) : s;
      case kElementPathStroke: return property(kAttrStroke, 4) ? TakeBrush(std::move(child), &p->stroke) : s;
      case kElementPathData:
        // The last property element: no order test.
        if ((s = See(kAttrData)).failed()) return s;
        // Above the ranks 0 to 4 of the other properties, so each of those fails Order once the
        // data has been given.
        last_rank_ = 5;
        p->data = AsUsual<XPS_Geometry, XPS_PathGeometry>(std::move(child));
        if (!p->data) return XpsFail(kXpsChildNotAllowed);
        p->data->parent = p;
        return XpsOk();
      default:
        return XpsFail(kXpsChildNotAllowed);
    }
  }

  XpsStatus OnEnd(XPS_Stackable*, wdkw::XPSDrvPPM* manager) override {
    XPS_Path* p = El<XPS_Path>();
    // The first failure ends the chain and its status is returned. A fill or stroke given as a
    // child has no kept text, so its step leaves the slot alone.
    XpsStatus s = ResolveBrush(fill_.get(), false, manager, dictionary_, p, &p->fill);
    if (s.ok()) s = ResolveBrush(stroke_.get(), false, manager, dictionary_, p, &p->stroke);
    if (s.ok()) s = ResolveMask(manager);
    return s;
  }

 private:
  Deferred fill_, stroke_;
};

// The face index of a font URI's fragment, as the C library reads a number:
// the leading number, truncated toward zero; 0 when there is none, and
// clamped to the range of an index.
int FaceIndexOf(Text fragment) {
  std::string ascii;
  for (char16_t c : fragment) {
    // Copying stops at the first character beyond ASCII, so just the leading plain part reaches
    // the conversion.
    if (c > 0x7F) break;
    ascii.push_back(static_cast<char>(c));
  }
  // "2" gives 2, "1.9" gives 1 after the truncation below, and an empty or wordy fragment gives 0.
  const double v = std::strtod(ascii.c_str(), nullptr);
  // strtod also reads "inf" and "nan", and turns 1e999 into infinity; all of these become face 0.
  if (!std::isfinite(v)) return 0;
  // Converting a double outside the range of int is undefined in C++, so both ends are clamped
  // first: 1e10 becomes the largest int.
  if (v >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  if (v <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}

class GlyphsBuilder final : public PageElementBuilder {
 public:
  explicit GlyphsBuilder(int id) : PageElementBuilder(id) { element_.reset(new (std::nothrow) XPS_Glyphs); }

  XpsStatus OnAttribute(int id, Text v) override {
    XPS_Glyphs* g = El<XPS_Glyphs>();
    switch (id) {
      case kAttrRenderTransform: case kAttrClip: case kAttrOpacity: case kAttrOpacityMask: case kAttrKey:
      case kAttrBidiLevel: case kAttrDeviceFontName: case kAttrFill: case kAttrFontRenderingEmSize:
      case kAttrFontUri: case kAttrOriginX: case kAttrOriginY: case kAttrIsSideways: case kAttrIndices:
      case kAttrUnicodeString: case kAttrStyleSimulations: case kAttrName: case kAttrFixedPageNavigateUri:
      case kAttrXmlLang: case kAttrCaretStops: break;
      default: return XpsFail(kXpsAttributeNotAllowed);
    }
    XpsStatus s = See(id);
    if (s.failed()) return s;
    bool handled;
    s = Common(id, v, true, &handled);
    if (handled) return s;
    double d;
    switch (id) {
      case kAttrBidiLevel:
        s = ParseBidiLevel(v, &d);
        // The parser answers a double, which is narrowed only after it has accepted the text.
        if (s.ok()) g->bidi_level = static_cast<int32_t>(d);
        return s;
      case kAttrFill: return fill_.Keep(v);
      case kAttrFontRenderingEmSize: return ParseDouble(v, &g->font_rendering_em_size);
      case kAttrFontUri: {
        // The four white-space characters of XML are cut from both ends. A value of blanks alone
        // becomes an empty URI, as the second loop stops at a.
        auto trimmed = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; };
        size_t a = 0, b = v.size();
        while (a < b && trimmed(v[a])) ++a;
        while (b > a && trimmed(v[b - 1])) --b;
        g->font_uri.assign(v.substr(a, b - a));
        return XpsOk();
      }
      case kAttrOriginX: return ParseDouble(v, &g->origin_x);
      case kAttrOriginY: return ParseDouble(v, &g->origin_y);
      case kAttrIsSideways: return ParseBoolByte(v, &g->is_sideways);
      // Stored as written; this builder does not look into the glyph list.
      case kAttrIndices: g->indices.assign(v); return XpsOk();
      case kAttrUnicodeString:
        // A leading brace must open the escape "{}", which is then removed: "{}{a" stores "{a",
        // while "{a" and a lone "{" are refused.
        if (!v.empty() && v[0] == u'{') {
          if (v.size() < 2 || v[1] != u'}') return kBad;
          v.remove_prefix(2);
        }
        g->unicode_string.assign(v);
        return XpsOk();
      case kAttrStyleSimulations: return ParseStyleSimulations(v, &g->style_simulations);
      default: return XpsOk();
    }
  }

  XpsStatus OnChild(int id, std::unique_ptr<XPS_Element> child) override {
    XpsStatus s;
    auto property = [&](int attribute, int rank, bool test) {
      if ((s = See(attribute)).failed()) return false;
      // The fill comes last in the order and skips the test; setting its rank of 3 still makes
      // transform, clip and mask out of order afterwards.
      if (!test) {
        last_rank_ = rank;
        return true;
      }
      return (s = Order(rank)).ok();
    };
    switch (id) {
      case kElementGlyphsRenderTransform:
        return property(kAttrRenderTransform, 0, true) ? TakeTransform(std::move(child)) : s;
      case kElementGlyphsClip: return property(kAttrClip, 1, true) ? TakeClip(std::move(child)) : s;
      case kElementGlyphsOpacityMask:
        return property(kAttrOpacityMask, 2, true) ? TakeBrush(std::move(child), &Page()->opacity_mask) : s;
      case kElementGlyphsFill:
        return property(kAttrFill, 3, false) ? TakeBrush(std::move(child), &El<XPS_Glyphs>()->fill) : s;
      default:
        return XpsFail(kXpsChildNotAllowed);
    }
  }

  XpsStatus OnEnd(XPS_Stackable*, wdkw::XPSDrvPPM* manager) override {
    XPS_Glyphs* g = El<XPS_Glyphs>();
    if (!Seen(kAttrFontRenderingEmSize) || !Seen(kAttrFontUri) || !Seen(kAttrOriginX) || !Seen(kAttrOriginY))
      return XpsFail(kXpsMissing);
    // Either attribute will do. Having neither is answered as a bad value, unlike the required
    // attributes above, which answer as missing.
    if (!Seen(kAttrIndices) && !Seen(kAttrUnicodeString)) return kBad;
    int face = 0;
    // The last "#" separates the face: "/f.ttc#2" gives face 2 and URI "/f.ttc". The fragment has
    // to be read before the resize, which cuts it off.
    const size_t hash = g->font_uri.rfind(u'#');
    if (hash != std::u16string::npos) {
      face = FaceIndexOf(Text(g->font_uri).substr(hash + 1));
      g->font_uri.resize(hash);
    }
    // Without a manager the font index keeps its initial value. URI and face are registered as a
    // pair, so runs of one face share an index.
    if (manager) g->font_index = manager->RegisterFont(g->font_uri, face);
    // The run is registered last, and only when both mask and fill have been resolved.
    XpsStatus s = ResolveMask(manager);
    if (s.ok()) s = ResolveBrush(fill_.get(), false, manager, dictionary_, g, &g->fill);
    if (s.ok()) RegisterGlyphRun(g, manager);
    return s;
  }

 private:
  Deferred fill_;
};

// ---- brushes ----

class SolidColorBrushBuilder final : public Builder {
 public:
  explicit SolidColorBrushBuilder(int id) : Builder(id) {
    auto b = std::unique_ptr<XPS_SolidColorBrush>(new (std::nothrow) XPS_SolidColorBrush());
    // A brush whose inner Rip object is absent is dropped here, so the methods below can use Rip()
    // without testing it.
    if (b && b->Rip()) element_ = std::move(b);
  }

  XpsStatus OnAttribute(int id, Text v) override {
    if (id != kAttrOpacity && id != kAttrKey && id != kAttrColor) return XpsFail(kXpsAttributeNotAllowed);
    XpsStatus s = See(id);
    if (s.failed()) return s;
    switch (id) {
      case kAttrOpacity: return ParseUnitDouble(v, &El<XPS_SolidColorBrush>()->Rip()->opacity);
      case kAttrKey: return Key(v);
      default: return color_.Keep(v);
    }
  }

  XpsStatus OnEnd(XPS_Stackable*, wdkw::XPSDrvPPM* manager) override {
    // A colour is compulsory; an empty Color text counts as given and is left to ParseColor to
    // judge.
    if (!color_.get()) return XpsFail(kXpsMissing);
    ColorRef color;
    // Parsed at the end because the manager is needed. Solid brushes pass usage 0, gradient stops
    // pass 1 or 2.
    XpsStatus s = ParseColor(*color_.get(), manager, 0, &color);
    if (s.ok()) El<XPS_SolidColorBrush>()->SetColor(color, manager);
    return s;
  }

 private:
  Deferred color_;
};

// The interpolation mode a gradient brush's stops are registered with.
class GradientModeSource {
 public:
  // A separate interface lets a gradient stop ask either kind of gradient brush without knowing
  // the template's arguments.
  virtual ~GradientModeSource() = default;
  // -1 when the brush gave none.
  virtual int InterpolationMode() const = 0;
};

template <class BrushT, int TransformId, int StopsId>
class GradientBrushBuilder : public Builder, public GradientModeSource {
 public:
  explicit GradientBrushBuilder(int id) : Builder(id) {
    auto b = std::unique_ptr<BrushT>(new (std::nothrow) BrushT());
    if (b && b->Rip()) element_ = std::move(b);
  }

  int InterpolationMode() const override { return mode_; }

  XpsStatus OnChild(int id, std::unique_ptr<XPS_Element> child) override {
    BrushT* b = El<BrushT>();
    if (id == TransformId) {
      // Shares its mark with the Transform attribute, so only one of the two forms may appear.
      XpsStatus s = See(kAttrTransform);
      if (s.failed()) return s;
      // The transform has to stand before the stops.
      if (stops_given_) return XpsFail(kXpsOutOfOrder);
      auto t = As<XPS_MatrixTransform>(std::move(child));
      if (!t) return XpsFail(kXpsChildNotAllowed);
      b->SetBrushTransform(t->matrix);
      return XpsOk();
    }
    if (id == StopsId) {
      if (stops_given_) return XpsFail(kXpsRepeated);
      stops_given_ = true;
      auto stops = As<XPS_GradientStops>(std::move(child));
      if (!stops) return XpsFail(kXpsChildNotAllowed);
      // The stops object is lent for this call and destroyed when the block ends.
      b->SetGradientStops(stops.get());
      return XpsOk();
    }
    return XpsFail(kXpsChildNotAllowed);
  }

 protected:
  // The attributes both gradients share; *handled false for any other.
  XpsStatus Common(int id, Text v, bool* handled) {
    BrushT* b = El<BrushT>();
    *handled = true;
    XpsStatus s;
    int n;
    switch (id) {
      case kAttrKey: return Key(v);
      case kAttrTransform: {
        AffineMatrix m;
        s = ParseMatrixInto(v, dictionary_, &m);
        if (s.ok()) b->SetBrushTransform(m);
        return s;
      }
      case kAttrColorInterpolationMode:
        s = ParseColorInterpolationMode(v, &n);
        if (s.ok()) {
          b->SetColorInterpolationMode(n);
          // Remembered for the stops, which ask through InterpolationMode when they end. That
          // works because attributes are delivered before children.
          mode_ = n;
        }
        return s;
      case kAttrSpreadMethod:
        s = ParseSpreadMethod(v, &n);
        if (s.ok()) b->SetSpreadMethod(n);
        return s;
      // No other mapping is accepted; the OnEnd of both gradients also requires the attribute to
      // be present.
      case kAttrMappingMode: return Exactly(v, u"Absolute");
      default: *handled = false; return XpsOk();
    }
  }

  int mode_ = -1;
  bool stops_given_ = false;
};

class LinearGradientBrushBuilder final
    : public GradientBrushBuilder<XPS_LinearGradientBrush, kElementLinearGradientBrushTransform,
                                  kElementLinearGradientBrushGradientStops> {
 public:
  using GradientBrushBuilder::GradientBrushBuilder;

  XpsStatus OnAttribute(int id, Text v) override {
    switch (id) {
      case kAttrOpacity: case kAttrKey: case kAttrTransform: case kAttrColorInterpolationMode:
      case kAttrSpreadMethod: case kAttrMappingMode: case kAttrStartPoint: case kAttrEndPoint: break;
      default: return XpsFail(kXpsAttributeNotAllowed);
    }
    XpsStatus s = See(id);
    if (s.failed()) return s;
    bool handled;
    s = Common(id, v, &handled);
    if (handled) return s;
    auto* rip = El<XPS_LinearGradientBrush>()->Rip();
    switch (id) {
      case kAttrOpacity: {
        // Out of range is accepted and ignored here.
        double d;
        // The text must still be a number: "2" leaves the opacity as it was, while "x" fails.
        s = ParseDouble(v, &d);
        if (s.ok() && d >= 0 && d <= 1) rip->opacity = d;
        return s;
      }
      case kAttrStartPoint: return ParsePoint(v, &rip->start_point);
      default: return ParsePoint(v, &rip->end_point);
    }
  }

  XpsStatus OnEnd(XPS_Stackable*, wdkw::XPSDrvPPM*) override {
    // Opacity, transform, spread and interpolation mode are optional. The marks say that a value
    // was given, and a bad one has already failed in OnAttribute.
    return Require(Seen(kAttrMappingMode) && Seen(kAttrStartPoint) && Seen(kAttrEndPoint) && stops_given_);
  }
};

class RadialGradientBrushBuilder final
    : public GradientBrushBuilder<XPS_RadialGradientBrush, kElementRadialGradientBrushTransform,
                                  kElementRadialGradientBrushGradientStops> {
 public:
  using GradientBrushBuilder::GradientBrushBuilder;

  XpsStatus OnAttribute(int id, Text v) override {
    switch (id) {
      case kAttrOpacity: case kAttrKey: case kAttrTransform: case kAttrColorInterpolationMode:
      case kAttrSpreadMethod: case kAttrMappingMode: case kAttrCenter: case kAttrGradientOrigin:
      case kAttrRadiusX: case kAttrRadiusY: break;
      default: return XpsFail(kXpsAttributeNotAllowed);
    }
    XpsStatus s = See(id);
    if (s.failed()) return s;
    bool handled;
    s = Common(id, v, &handled);
    if (handled) return s;
    auto* rip = El<XPS_RadialGradientBrush>()->Rip();
    switch (id) {
      // Handed to the unit parser and its status returned, unlike the linear brush, which ignores
      // a value out of range.
      case kAttrOpacity: return ParseUnitDouble(v, &rip->opacity);
      case kAttrCenter: return ParsePoint(v, &rip->center);
      case kAttrGradientOrigin: return ParsePoint(v, &rip->gradient_origin);
      case kAttrRadiusX: return ParseNonNegativeDouble(v, &rip->radius_x);
      default: return ParseNonNegativeDouble(v, &rip->radius_y);
    }
  }

  XpsStatus OnEnd(XPS_Stackable*, wdkw::XPSDrvPPM*) override {
    return Require(Seen(kAttrMappingMode) && Seen(kAttrCenter) && Seen(kAttrGradientOrigin) && Seen(kAttrRadiusX) &&
                   Seen(kAttrRadiusY) && stops_given_);
  }
};

class GradientStopsBuilder final : public Builder {
 public:
  explicit GradientStopsBuilder(int id) : Builder(id) {
    auto s = std::unique_ptr<XPS_GradientStops>(new (std::nothrow) XPS_GradientStops());
    // The object is of use only with its table, so one without it is dropped and the builder is
    // then refused.
    if (s && s->table) element_ = std::move(s);
  }

  XpsStatus OnAttribute(int, Text) override { return XpsFail(kXpsAttributeNotAllowed); }

  XpsStatus OnChild(int id, std::unique_ptr<XPS_Element> child) override {
    if (id != kElementGradientStop) return XpsFail(kXpsChildNotAllowed);
    auto stop = As<XPS_GradientStop>(std::move(child));
    if (!stop) return XpsFail(kXpsChildNotAllowed);
    auto* stops = El<XPS_GradientStops>();
    // The entry is read from the stop, which is destroyed on return; the count rises only after
    // the table has accepted it.
    if (!stops->table->AddStop(stop->stop)) return XpsFail(kXpsCreateFailed);
    ++stops->count;
    return XpsOk();
  }

  XpsStatus OnEnd(XPS_Stackable*, wdkw::XPSDrvPPM* manager) override {
    auto* stops = El<XPS_GradientStops>();
    // A gradient needs two stops or more. The manager is attached after that test, when all stops
    // are in the table.
    if (stops->count < 2) return XpsFail(kXpsMissing);
    stops->table->Attach(manager);
    return XpsOk();
  }
};

class GradientStopBuilder final : public Builder {
 public:
  explicit GradientStopBuilder(int id) : Builder(id) { element_.reset(new (std::nothrow) XPS_GradientStop()); }

  XpsStatus OnAttribute(int id, Text v) override {
    if (id != kAttrColor && id != kAttrOffset) return XpsFail(kXpsAttributeNotAllowed);
    XpsStatus s = See(id);
    if (s.failed()) return s;
    if (id == kAttrColor) return color_.Keep(v);
    return ParseDouble(v, &El<XPS_GradientStop>()->stop.offset);
  }

  XpsStatus OnEnd(XPS_Stackable* parent, wdkw::XPSDrvPPM* manager) override {
    if (!color_.get() || !Seen(kAttrOffset)) return XpsFail(kXpsMissing);
    // The parent collects the stops and its own parent is the brush builder. The cast goes
    // sideways to the interface and gives null for any other builder.
    const auto* brush = parent && parent->Parent() ? dynamic_cast<const GradientModeSource*>(parent->Parent()) : nullptr;
    // Mode 1 gives usage 2. Any other mode, -1 for none given, or the lack of a brush gives usage
    // 1.
    const int usage = brush && brush->InterpolationMode() == 1 ? 2 : 1;
    ColorRef color;
    XpsStatus s = ParseColor(*color_.get(), manager, usage, &color);
    zeprip::GradientStopEntry& stop = El<XPS_GradientStop>()->stop;
    stop.alpha = color.alpha;
    stop.color = color.index;
    stop.kind = color.usage;
    return s;
  }

 private:
  Deferred color_;
};

// Viewbox, viewport, tile mode and units: what image and visual brushes share.
template <class BrushT>
class TileBrushBuilder : public Builder {
 protected:
  explicit TileBrushBuilder(int id) : Builder(id) {
    auto b = std::unique_ptr<BrushT>(new (std::nothrow) BrushT());
    if (b && b->Rip()) element_ = std::move(b);
  }

  XpsStatus Common(int id, Text v, bool* handled) {
    BrushT* b = El<BrushT>();
    auto* rip = b->Rip();
    *handled = true;
    XpsStatus s;
    switch (id) {
      case kAttrKey: return Key(v);
      case kAttrTransform: {
        AffineMatrix m;
        s = ParseMatrixInto(v, dictionary_, &m);
        if (s.ok()) b->SetBrushTransform(m);
        return s;
      }
      case kAttrViewbox:
      case kAttrViewport: {
        // Read into a local, so a malformed rectangle does not disturb the box in the brush. The
        // conditional below chooses which of the two boxes is assigned.
        zeprip::BrushBox box;
        s = ParseRect(v, &box.position, &box.size);
        if (s.ok()) (id == kAttrViewbox ? rip->viewbox : rip->viewport) = box;
        return s;
      }
      case kAttrTileMode: {
        int n;
        s = ParseTileMode(v, &n);
        if (s.ok()) b->SetTileMode(n);
        return s;
      }
      case kAttrViewboxUnits:
      // Both units accept this one word, and TileComplete insists that both were written.
      case kAttrViewportUnits: return Exactly(v, u"Absolute");
      default: *handled = false; return XpsOk();
    }
  }

  // Tile mode, transform and opacity are optional. The marks are set by See, so this has meaning
  // only at the end tag.
  bool TileComplete() const {
    return Seen(kAttrViewbox) && Seen(kAttrViewport) && Seen(kAttrViewboxUnits) && Seen(kAttrViewportUnits);
  }
};

// Lists what either tile brush accepts. Opacity is included although Common leaves it unhandled,
// because the two brushes read it differently.
bool IsTileAttribute(int id) {
  switch (id) {
    case kAttrOpacity: case kAttrKey: case kAttrTransform: case kAttrViewbox: case kAttrViewport:
    case kAttrTileMode: case kAttrViewboxUnits: case kAttrViewportUnits: return true;
    default: return false;
  }
}

class ImageBrushBuilder final : public TileBrushBuilder<XPS_ImageBrush> {
 public:
  explicit ImageBrushBuilder(int id) : TileBrushBuilder(id) {}

  XpsStatus OnAttribute(int id, Text v) override {
    if (!IsTileAttribute(id) && id != kAttrImageSource) return XpsFail(kXpsAttributeNotAllowed);
    XpsStatus s = See(id);
    if (s.failed()) return s;
    bool handled;
    s = Common(id, v, &handled);
    if (handled) return s;
    if (id == kAttrOpacity) return ParseUnitDouble(v, &El<XPS_ImageBrush>()->Rip()->opacity);
    // After the list test and Common, only ImageSource can be left.
    return source_.Keep(v);
  }

  XpsStatus OnChild(int id, std::unique_ptr<XPS_Element> child) override {
    if (id != kElementImageBrushTransform) return XpsFail(kXpsChildNotAllowed);
    // Claims the same mark as the Transform attribute before the child is looked at.
    XpsStatus s = See(kAttrTransform);
    if (s.failed()) return s;
    auto t = As<XPS_MatrixTransform>(std::move(child));
    if (!t) return XpsFail(kXpsChildNotAllowed);
    El<XPS_ImageBrush>()->SetBrushTransform(t->matrix);
    return XpsOk();
  }

  XpsStatus OnEnd(XPS_Stackable*, wdkw::XPSDrvPPM* manager) override {
    if (!TileComplete() || !source_.get()) return XpsFail(kXpsMissing);
    auto image = std::unique_ptr<zeprip::ImageSourceRef>(new (std::nothrow) zeprip::ImageSourceRef());
    if (!image) return XpsFail(kXpsCreateFailed);
    // One text yields two URIs, the image's and its colour profile's, and the pair identifies the
    // image in the manager's table.
    XpsStatus s = ParseImageSource(*source_.get(), &image->image_uri, &image->profile_uri);
    if (s.failed()) return s;
    image->manager = manager;
    // Done after the parse, so a bad source adds no reference. Each call counts one more reference
    // even when the image is already known.
    if (manager) image->cache_index = manager->RegisterImage(image->image_uri, image->profile_uri);
    El<XPS_ImageBrush>()->Rip()->image = std::move(image);
    return XpsOk();
  }

 private:
  Deferred source_;
};

class VisualBrushBuilder final : public TileBrushBuilder<XPS_VisualBrush> {
 public:
  explicit VisualBrushBuilder(int id) : TileBrushBuilder(id) {}

  XpsStatus OnAttribute(int id, Text v) override {
    if (!IsTileAttribute(id) && id != kAttrVisual) return XpsFail(kXpsAttributeNotAllowed);
    XpsStatus s = See(id);
    if (s.failed()) return s;
    bool handled;
    s = Common(id, v, &handled);
    if (handled) return s;
    if (id == kAttrOpacity) {
      double d;
      s = ParseDouble(v, &d);
      // A number outside 0 to 1 is accepted and leaves the opacity unchanged; text that is no
      // number fails.
      if (s.ok() && d >= 0 && d <= 1) El<XPS_VisualBrush>()->Rip()->opacity = d;
      return s;
    }
    // Held by the builder rather than put into the brush, as is a visual given as a child; OnEnd
    // moves either one across.
    return ParseVisualResource(v, dictionary_, &visual_);
  }

  XpsStatus OnChild(int id, std::unique_ptr<XPS_Element> child) override {
    XpsStatus s;
    if (id == kElementVisualBrushTransform) {
      if ((s = See(kAttrTransform)).failed()) return s;
      if (Seen(kAttrVisual)) return XpsFail(kXpsOutOfOrder);
      auto t = As<XPS_MatrixTransform>(std::move(child));
      if (!t) return XpsFail(kXpsChildNotAllowed);
      El<XPS_VisualBrush>()->SetBrushTransform(t->matrix);
      return XpsOk();
    }
    if (id == kElementVisualBrushVisual) {
      if ((s = See(kAttrVisual)).failed()) return s;
      visual_ = As<XPS_PageElement>(std::move(child));
      // Also the answer for a null child, as the cast gives null for that too.
      return visual_ ? XpsOk() : XpsFail(kXpsNotPageElement);
    }
    return XpsFail(kXpsChildNotAllowed);
  }

  XpsStatus OnEnd(XPS_Stackable*, wdkw::XPSDrvPPM*) override {
    auto* brush = El<XPS_VisualBrush>();
    // The back link is set before the move, while the pointer still holds the object. A visual is
    // not among the parts demanded below.
    if (visual_) {
      visual_->parent = brush;
      brush->Rip()->visual = std::move(visual_);
    }
    return Require(TileComplete());
  }

 private:
  std::unique_ptr<XPS_PageElement> visual_;
};

// ---- transforms and geometry ----

class MatrixTransformBuilder final : public Builder {
 public:
  explicit MatrixTransformBuilder(int id) : Builder(id) { element_ = XPS_MatrixTransform::Create(); }

  XpsStatus OnAttribute(int id, Text v) override {
    if (id != kAttrKey && id != kAttrMatrix) return XpsFail(kXpsAttributeNotAllowed);
    XpsStatus s = See(id);
    if (s.failed()) return s;
    if (id == kAttrKey) return Key(v);
    return ParseMatrixValue(v, &El<XPS_MatrixTransform>()->matrix);
  }

  // The key is optional here, but a transform without a matrix is refused.
  XpsStatus OnEnd(XPS_Stackable*, wdkw::XPSDrvPPM*) override { return Require(Seen(kAttrMatrix)); }
};

class PathGeometryBuilder final : public Builder {
 public:
  explicit PathGeometryBuilder(int id) : Builder(id) { element_ = XPS_PathGeometry::Create(); }

  XpsStatus OnAttribute(int id, Text v) override {
    if (id != kAttrKey && id != kAttrTransform && id != kAttrFigures && id != kAttrFillRule)
      return XpsFail(kXpsAttributeNotAllowed);
    XpsStatus s = See(id);
    if (s.failed()) return s;
    XPS_PathGeometry* g = El<XPS_PathGeometry>();
    switch (id) {
      case kAttrKey: return Key(v);
      case kAttrTransform: return ParseMatrixInto(v, dictionary_, &g->transform);
      case kAttrFillRule: return ParseFillRule(v, &g->fill_rule);
      default: {
        // The fill rule belongs in "FillRule", not in a prefix.
        if (v.find_first_of(u"fF") != Text::npos) return kBad;
        // Parsing creates a new geometry, which replaces the present element only on success.
        std::unique_ptr<XPS_PathGeometry> parsed;
        s = ParsePathData(v, &parsed);
        if (s.failed()) return s;
        // Attributes come in any order, so what was read into the old object is carried over. A
        // FillRule that follows Figures reaches the new object, because g is fetched afresh on
        // each call. After the replacement below, g is no longer valid.
        parsed->fill_rule = g->fill_rule;
        parsed->transform = g->transform;
        parsed->key = std::move(g->key);
        element_ = std::move(parsed);
        return XpsOk();
      }
    }
  }

  XpsStatus OnChild(int id, std::unique_ptr<XPS_Element> child) override {
    XPS_PathGeometry* g = El<XPS_PathGeometry>();
    if (id == kElementPathGeometryTransform) {
      XpsStatus s = See(kAttrTransform);
      if (s.failed()) return s;
      // The transform must stand before the figures.
      if (figures_ > 0) return XpsFail(kXpsOutOfOrder);
      auto t = As<XPS_MatrixTransform>(std::move(child));
      if (!t) return XpsFail(kXpsChildNotAllowed);
      g->transform = t->matrix;
      return XpsOk();
    }
    if (id == kElementPathFigure) {
      // Figures come either from the attribute or as children. The mark is only tested here and
      // not set, since several figure children are allowed.
      if (Seen(kAttrFigures)) return XpsFail(kXpsRepeated);
      auto f = As<XPS_PathFigure>(std::move(child));
      if (!f) return XpsFail(kXpsChildNotAllowed);
      if (!AddFigure(g, std::move(f))) return XpsFail(kXpsCreateFailed);
      ++figures_;
      return XpsOk();
    }
    return XpsFail(kXpsChildNotAllowed);
  }

 private:
  // Counts figure children, not those parsed from the attribute.
  int figures_ = 0;
};

class PathFigureBuilder final : public Builder {
 public:
  explicit PathFigureBuilder(int id) : Builder(id) { element_ = XPS_PathFigure::Create(); }

  XpsStatus OnAttribute(int id, Text v) override {
    if (id != kAttrStartPoint && id != kAttrIsClosed && id != kAttrIsFilled) return XpsFail(kXpsAttributeNotAllowed);
    XpsStatus s = See(id);
    if (s.failed()) return s;
    XPS_PathFigure* f = El<XPS_PathFigure>();
    switch (id) {
      case kAttrStartPoint: return ParsePoint(v, &f->start);
      case kAttrIsClosed: return ParseBoolByte(v, &f->is_closed);
      default: return ParseBoolByte(v, &f->is_filled);
    }
  }

  XpsStatus OnChild(int id, std::unique_ptr<XPS_Element> child) override {
    if (id != kElementArcSegment && id != kElementPolyBezierSegment && id != kElementPolyLineSegment &&
        id != kElementPolyQuadraticBezierSegment)
      return XpsFail(kXpsChildNotAllowed);
    // Line and cubic segments are tried first by exact type; arcs and quadratic curves go through
    // the cast. The id test above does not prove the object's class, so a null or foreign child is
    // refused here.
    auto s = AsUsual<XPS_Segment, XPS_PolyLineSegment, XPS_PolyBezierSegment>(std::move(child));
    if (!s) return XpsFail(kXpsChildNotAllowed);
    // Growing the vector may throw, and builders report failure as a status, so the exception ends
    // here.
    try {
      El<XPS_PathFigure>()->segments.push_back(std::move(s));
    } catch (const std::bad_alloc&) {
      return XpsFail(kXpsCreateFailed);
    }
    return XpsOk();
  }

  XpsStatus OnEnd(XPS_Stackable*, wdkw::XPSDrvPPM*) override {
    // A start point alone is not enough: a figure needs at least one segment.
    return Require(Seen(kAttrStartPoint) && !El<XPS_PathFigure>()->segments.empty());
  }
};

class ArcSegmentBuilder final : public Builder {
 public:
  explicit ArcSegmentBuilder(int id) : Builder(id) { element_ = XPS_ArcSegment::New(); }

  XpsStatus OnAttribute(int id, Text v) override {
    // The range test relies on the arc's attribute ids lying side by side. A new id placed between
    // them would pass and be read as IsStroked by the default case.
    if (id < kAttrPoint || id > kAttrIsStroked) return XpsFail(kXpsAttributeNotAllowed);
    XpsStatus s = See(id);
    if (s.failed()) return s;
    XPS_ArcSegment* a = El<XPS_ArcSegment>();
    switch (id) {
      case kAttrPoint: {
        XpsPoint p;
        s = ParsePoint(v, &p);
        // The point goes into the segment's point list, so this step can run short of memory and
        // not just fail to parse.
        if (s.ok() && !a->AppendPoint(p)) return XpsFail(kXpsCreateFailed);
        return s;
      }
      case kAttrSize: return ParseNonNegativePoint(v, &a->size);
      case kAttrRotationAngle: return ParseDouble(v, &a->rotation_angle);
      case kAttrIsLargeArc: return ParseBoolByte(v, &a->is_large_arc);
      case kAttrSweepDirection: return ParseSweepDirection(v, &a->sweep_direction);
      default: return ParseBoolByte(v, &a->is_stroked);
    }
  }

  XpsStatus OnEnd(XPS_Stackable*, wdkw::XPSDrvPPM*) override {
    // IsStroked may be left out; the other five have to be written.
    return Require(Seen(kAttrPoint) && Seen(kAttrSize) && Seen(kAttrRotationAngle) && Seen(kAttrIsLargeArc) &&
                   Seen(kAttrSweepDirection));
  }
};

class PolySegmentBuilder final : public Builder {
 public:
  explicit PolySegmentBuilder(int id) : Builder(id) {
    // The id picks the segment class, and the methods below work through the common XPS_Segment
    // base. An id outside the three leaves the element null.
    if (id == kElementPolyLineSegment) element_ = XPS_PolyLineSegment::Create();
    if (id == kElementPolyBezierSegment) element_ = XPS_PolyBezierSegment::New();
    if (id == kElementPolyQuadraticBezierSegment)
      element_.reset(new (std::nothrow) XPS_PolyQuadraticBezierSegment());
  }

  XpsStatus OnAttribute(int id, Text v) override {
    if (id != kAttrIsStroked && id != kAttrPoints) return XpsFail(kXpsAttributeNotAllowed);
    XpsStatus s = See(id);
    if (s.failed()) return s;
    XPS_Segment* seg = El<XPS_Segment>();
    if (id == kAttrIsStroked) return ParseBoolByte(v, &seg->is_stroked);
    return ParsePointList(v, seg);
  }

  XpsStatus OnEnd(XPS_Stackable*, wdkw::XPSDrvPPM*) override {
    if (!Seen(kAttrPoints)) return XpsFail(kXpsMissing);
    El<XPS_Segment>()->NormalizePointCount();
    return XpsOk();
  }
};

class ResourceDictionaryBuilder final : public Builder {
 public:
  explicit ResourceDictionaryBuilder(int id) : Builder(id) {
    element_.reset(new (std::nothrow) XPS_ResourceDictionary());
  }

  XpsStatus OnStart(XPS_Stackable* parent) override {
    auto* d = El<XPS_ResourceDictionary>();
    // Links the new dictionary to the one already in scope. The pointer is plain: the enclosing
    // dictionary belongs to a builder that stays open longer.
    d->outer = parent ? parent->DictionaryInScope() : nullptr;
    // The dictionary is in scope for its own entries while it is still being filled, so an entry
    // can refer to those added before it.
    dictionary_ = d;
    return XpsOk();
  }

  XpsStatus OnAttribute(int id, Text) override {
    // No outside dictionary is loaded.
    return id == kAttrSource || id == kAttrNamespaceDeclaration ? XpsOk() : XpsFail(kXpsAttributeNotAllowed);
  }

  XpsStatus OnChild(int id, std::unique_ptr<XPS_Element> child) override {
    switch (id) {
      case kElementCanvas: case kElementGlyphs: case kElementImageBrush: case kElementLinearGradientBrush:
      case kElementMatrixTransform: case kElementPath: case kElementPathGeometry: case kElementRadialGradientBrush:
      case kElementSolidColorBrush: case kElementVisualBrush: break;
      default: return XpsFail(kXpsChildNotAllowed);
    }
    auto entry = As<XPS_Resourceable>(std::move(child));
    if (!entry) return XpsFail(kXpsChildNotAllowed);
    // Every refusal by AddResource is reported as a duplicate key, and the entry is given up
    // either way.
    return El<XPS_ResourceDictionary>()->AddResource(std::move(entry)) ? XpsOk() : XpsFail(kXpsDuplicateKey);
  }
};

// ---- property elements: each holds one child ----

class PropertyBuilder final : public Builder {
 public:
  // The accepted ids say which children may come. With second_ignored a further accepted child is
  // dropped with success, otherwise it is refused as repeated. With required an empty property
  // fails at the end tag.
  PropertyBuilder(int id, std::initializer_list<int> accepted, bool second_ignored, bool required)
      : Builder(id), second_ignored_(second_ignored), required_(required) {
    for (int a : accepted) accepted_.set(static_cast<size_t>(a));
  }

  XpsStatus OnAttribute(int, Text) override { return XpsFail(kXpsAttributeNotAllowed); }

  XpsStatus OnChild(int id, std::unique_ptr<XPS_Element> child) override {
    // The range is tested first because the bitset throws for a position beyond its size.
    if (id < 0 || id > kElementIdLast || !accepted_.test(static_cast<size_t>(id))) return XpsFail(kXpsChildNotAllowed);
    if (taken_) return second_ignored_ ? XpsOk() : XpsFail(kXpsRepeated);
    taken_ = true;
    // Passed on as it is; the parent's OnChild checks the class when it takes this element over.
    element_ = std::move(child);
    return XpsOk();
  }

  XpsStatus OnEnd(XPS_Stackable*, wdkw::XPSDrvPPM*) override { return Require(taken_ || !required_); }

 private:
  std::bitset<kElementIdLast + 1> accepted_;
  bool second_ignored_, required_, taken_ = false;
};

std::unique_ptr<XPS_Stackable> MakeBuilder(int id) {
  // Gives the different builder types one return type. The pointer may be null after a failed
  // nothrow allocation, and a null builder is what the caller tests for.
  auto nothrow = [](auto* b) { return std::unique_ptr<XPS_Stackable>(b); };
  switch (id) {
    case kElementArcSegment: return nothrow(new (std::nothrow) ArcSegmentBuilder(id));
    case kElementCanvas: return nothrow(new (std::nothrow) CanvasBuilder(id));
    case kElementFixedPage: return nothrow(new (std::nothrow) FixedPageBuilder(id));
    case kElementGlyphs: return nothrow(new (std::nothrow) GlyphsBuilder(id));
    case kElementGradientStop: return nothrow(new (std::nothrow) GradientStopBuilder(id));
    case kElementImageBrush: return nothrow(new (std::nothrow) ImageBrushBuilder(id));
    case kElementLinearGradientBrush: return nothrow(new (std::nothrow) LinearGradientBrushBuilder(id));
    case kElementMatrixTransform: return nothrow(new (std::nothrow) MatrixTransformBuilder(id));
    case kElementPath: return nothrow(new (std::nothrow) PathBuilder(id));
    case kElementPathGeometry: return nothrow(new (std::nothrow) PathGeometryBuilder(id));
    case kElementPathFigure: return nothrow(new (std::nothrow) PathFigureBuilder(id));
    case kElementPolyBezierSegment:
    case kElementPolyLineSegment:
    case kElementPolyQuadraticBezierSegment: return nothrow(new (std::nothrow) PolySegmentBuilder(id));
    case kElementRadialGradientBrush: return nothrow(new (std::nothrow) RadialGradientBrushBuilder(id));
    case kElementResourceDictionary: return nothrow(new (std::nothrow) ResourceDictionaryBuilder(id));
    case kElementSolidColorBrush: return nothrow(new (std::nothrow) SolidColorBrushBuilder(id));
    case kElementVisualBrush: return nothrow(new (std::nothrow) VisualBrushBuilder(id));
    // Although their names are those of properties, these two have a builder with an element of
    // its own that collects the stops.
    case kElementLinearGradientBrushGradientStops:
    case kElementRadialGradientBrushGradientStops: return nothrow(new (std::nothrow) GradientStopsBuilder(id));
    case kElementCanvasOpacityMask: case kElementGlyphsFill: case kElementGlyphsOpacityMask:
    case kElementPathFill: case kElementPathOpacityMask: case kElementPathStroke:
      // For brushes the first child counts and later ones are dropped; an empty property fails.
      return nothrow(new (std::nothrow) PropertyBuilder(
          id, {kElementImageBrush, kElementLinearGradientBrush, kElementRadialGradientBrush, kElementSolidColorBrush,
               kElementVisualBrush},
          true, true));
    case kElementCanvasClip: case kElementGlyphsClip: case kElementPathClip: case kElementPathData:
      // Here a second geometry is an error rather than ignored, and one is compulsory.
      return nothrow(new (std::nothrow) PropertyBuilder(id, {kElementPathGeometry}, false, true));
    case kElementCanvasRenderTransform: case kElementGlyphsRenderTransform: case kElementImageBrushTransform:
    case kElementLinearGradientBrushTransform: case kElementPathRenderTransform: case kElementPathGeometryTransform:
    case kElementRadialGradientBrushTransform: case kElementVisualBrushTransform:
      return nothrow(new (std::nothrow) PropertyBuilder(id, {kElementMatrixTransform}, false, true));
    case kElementVisualBrushVisual:
      return nothrow(new (std::nothrow) PropertyBuilder(id, {kElementCanvas, kElementGlyphs, kElementPath}, false, true));
    case kElementCanvasResources:
    case kElementFixedPageResources:
      // Neither flag is set: an empty Resources property is accepted, and a second dictionary is
      // refused.
      return nothrow(new (std::nothrow) PropertyBuilder(id, {kElementResourceDictionary}, false, false));
    // An id without a builder ends as kXpsCreateFailed in CreateStackable.
    default: return nullptr;
  }
}

bool IsPropertyElement(int id) {
  // Read from the name table once: every start tag asks.
  static const std::bitset<kElementIdLast + 1> property = [] {
    std::bitset<kElementIdLast + 1> b;
    // A dot in the name, as in "Path.Fill", marks a property element. The two gradient-stop lists
    // are left out because their builder owns an element that must be checked.
    for (int i = 1; i <= kElementIdLast; ++i)
      b[static_cast<size_t>(i)] = ElementNameOf(i).find(u'.') != std::u16string_view::npos &&
                                  i != kElementLinearGradientBrushGradientStops &&
                                  i != kElementRadialGradientBrushGradientStops;
    return b;
  }();
  // The bounds come before the bitset test, which throws for positions past its end.
  return id >= 1 && id <= kElementIdLast && property.test(static_cast<size_t>(id));
}

}  // namespace

// Constructors leave a null element when memory is short, and such a builder is dropped here,
// which lets the others use their element without a test. Property builders are exempt: their
// element is null until a child arrives.
std::unique_ptr<XPS_Stackable> CreateElementBuilder(int element_id) {
  std::unique_ptr<XPS_Stackable> b = MakeBuilder(element_id);
  // Element builders are useless without their element object.
  if (b && !IsPropertyElement(element_id) && !b->Element()) b.reset();
  return b;
}

}  // namespace zepstackable

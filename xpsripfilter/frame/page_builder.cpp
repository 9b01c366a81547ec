/*
 * Turns the XML markup of a fixed page into a raster of its printable area. ParsePageMarkup runs
 * the SAX reader, whose handler passes tags and attributes to PageBuilder, and an element stack
 * builds the tree from them. The end tag of FixedPage starts the rendering: the tree becomes one
 * composite, which is drawn into a raster kept for the page output. Failures are recorded in the
 * builder rather than returned through the SAX calls, and once one is recorded the later tag,
 * attribute and render calls do nothing.
 */
#include "xpsripfilter/frame/page_builder.h"

#include <cstdint>
#include <cstdlib>
#include <functional>

#include "platform/com/com.h"
#include "platform/com/stream.h"
#include "platform/strings/wide.h"
#include "xpsripfilter/memory/mempool.h"
#include "xpsripfilter/frame/print_ticket_document.h"
#include "xpsripfilter/markup/name_tables.h"
#include "xpsripfilter/markup/polygon_composite.h"
#include "xpsripfilter/vector/bitmap_blend.h"
#include "xpsripfilter/vector/pdl_surface.h"
#include "xpsripfilter/markup/stackable_builders.h"
#include "xpsripfilter/vector/vector_polygon_composite.h"

namespace zepxps {

using zepstackable::XPS_Stackable;

// ---- element stack ----

ElementStack::~ElementStack() {
  // Innermost first, so no builder outlives the dictionaries it points into.
  while (!builders_.empty()) builders_.pop_back();
}

XpsStatus ElementStack::ElementStart(std::u16string_view qname) { return ElementStartId(LookupElementId(qname)); }

// The new builder joins the stack only when its OnStart succeeds; otherwise it is destroyed here
// and the parent stays on top.
XpsStatus ElementStack::ElementStartId(int id) {
  if (id == kElementResourceDictionary) ++dictionary_depth_;
  std::unique_ptr<XPS_Stackable> builder;
  XpsStatus s = zepstackable::CreateStackable(id, &builder);
  if (s.failed()) return s;
  XPS_Stackable* parent = Top();
  builder->SetStack(this, parent);
  s = builder->OnStart(parent);
  if (s.ok()) builders_.push_back(std::move(builder));
  return s;
}

XpsStatus ElementStack::Attribute(std::u16string_view qname, std::u16string_view value) {
  return AttributeId(LookupAttributeId(qname), value);
}

XpsStatus ElementStack::AttributeId(int id, std::u16string_view value) {
  XPS_Stackable* top = Top();
  // An attribute with no open element is accepted and ignored.
  if (!top) return XpsOk();
  return top->OnAttribute(id, value);
}

XpsStatus ElementStack::ElementEnd(std::u16string_view qname, wdkw::XPSDrvPPM* manager) {
  // The end tag nearly always closes the open element: its name is checked
  // against that element's before any look-up.
  const int open = builders_.empty() ? 0 : builders_.back()->ElementId();
  // A name that differs from the open element's is still looked up, and ElementEndId then reports
  // the mismatch.
  return ElementEndId(open != 0 && qname == ElementNameOf(open) ? open : LookupElementId(qname), manager);
}

// Closes the innermost element and hands its result to the parent. The child leaves the stack
// first, so that Top() gives the parent, and its builder is destroyed on return.
XpsStatus ElementStack::ElementEndId(int id, wdkw::XPSDrvPPM* manager) {
  // Lowered before the name rule below, so a dictionary's own name is judged by the dictionaries
  // around it and not by itself.
  if (id == kElementResourceDictionary) --dictionary_depth_;
  if (builders_.empty() || builders_.back()->ElementId() != id) return XpsFail(kXpsMismatchedEnd);
  std::unique_ptr<XPS_Stackable> child = std::move(builders_.back());
  builders_.pop_back();
  XPS_Stackable* parent = Top();
  // Direct children of a resource dictionary must have a key, and elements elsewhere must not. The
  // name rule below reaches further, to elements at any depth inside a dictionary.
  if (parent && parent->ElementId() == kElementResourceDictionary) {
    if (!child->HasKey()) return XpsFail(kXpsKeyMissing);
  } else if (child->HasKey()) {
    return XpsFail(kXpsKeyOutside);
  }
  if (dictionary_depth_ > 0 && child->HasName()) return XpsFail(kXpsNameInDictionary);
  XpsStatus s = child->OnEnd(parent, manager);
  // The element is taken after OnEnd has succeeded, and ownership passes to the parent's builder.
  if (s.ok() && parent) s = parent->OnChild(id, child->TakeElement());
  return s;
}

// Expects the FixedPage builder to be the one element still open. It is closed here with no parent
// and no resource manager, which is why the end-tag handlers must not close it themselves.
XpsStatus ElementStack::FinishRoot(std::unique_ptr<XPS_Canvas>* root, double* width, double* height) {
  if (builders_.size() != 1 || builders_.back()->ElementId() != kElementFixedPage) return XpsFail(kXpsMismatchedEnd);
  XpsStatus s = builders_.back()->OnEnd(nullptr, nullptr);
  if (s.failed()) return s;
  // This pointer looks into the builder on the stack, so the size has to be read before the
  // builder is popped.
  auto* size = dynamic_cast<const zepstackable::XPS_FixedPageSize*>(builders_.back().get());
  if (!size) return XpsFail(kXpsMismatchedEnd);
  *width = size->Width();
  *height = size->Height();
  std::unique_ptr<XPS_Element> element = builders_.back()->TakeElement();
  builders_.pop_back();
  auto* page = dynamic_cast<XPS_Canvas*>(element.get());
  if (!page) return XpsFail(kXpsMismatchedEnd);
  // Ownership moves only once the cast has succeeded; on the failure return above, the element
  // still frees itself.
  element.release();
  root->reset(page);
  return XpsOk();
}

// ---- page builder ----

PageBuilder::PageBuilder(IFixedPage* page, const PageRenderParams& render, const PageColorParams& color,
                         int caller_value1, int caller_value2, std::u16string_view text, BYTE rasterizer_flag)
    : page_(page),
      stack_(std::make_unique<ElementStack>()),
      resources_(std::make_unique<wdkw::XPSDrvPPM>(page, color, render)),
      render_(render),
      color_(color),
      caller_value1_(caller_value1),
      caller_value2_(caller_value2),
      caller_text_(text),
      rasterizer_flag_(rasterizer_flag) {
  // The shared image pool's first arena exists before image threads start.
  if (MemPool* images = GetMemPool(kPoolImageMemory)) {
    MemPoolLockGuard hold(images);
    void* p = MemPoolAlloc(images, 1);
    if (p) MemPoolFree(p, images);
  }
}

// The order matters: builders go first, then the resources they were given, then the raster with
// its notice to the hooks. The memory pools go last, as objects freed earlier may still have
// memory in them.
PageBuilder::~PageBuilder() {
  stack_.reset();
  resources_.reset();
  DropRaster(&raster_);
  DestroyAllMemPools();
}

// Setting the code here is what silences the later calls. A second call replaces the first record,
// which happens when a colour failure follows a rasterizing failure.
void PageBuilder::Record(const XpsStatus& s, std::u16string text, std::u16string_view element,
                         std::u16string_view attribute, std::u16string_view stage) {
  failure_code_ = s.code;
  failure_value_ = s.detail;
  failure_text_ = std::move(text);
  failure_.code = s.code;
  failure_.stage = stage;
  failure_.element = element;
  failure_.attribute = attribute;
  failure_.part = resources_->FailedPart();
  failure_.part_code = resources_->FailedPartCode();
  int line = 0;
  // A line number means something only while markup is being read, so failures that name a stage
  // go without one.
  if (stage.empty() && locator_ && SUCCEEDED(locator_->getLineNumber(&line))) failure_.line = line;
}

void PageBuilder::RecordStage(const XpsStatus& s, std::u16string_view stage) {
  Record(s, std::u16string(stage), u"", u"", stage);
}

// The reader's message is kept in either case, but a line already recorded with a builder failure
// is not overwritten.
void PageBuilder::NoteReaderFailure(std::string message, int line) {
  failure_.detail = std::move(message);
  if (!failure_code_) failure_.line = line;
}

void PageBuilder::OnStartElement(std::u16string_view qname) { OnStartElementId(LookupElementId(qname), qname); }

void PageBuilder::OnStartElementId(int id, std::u16string_view qname) {
  if (failure_code_) return;
  // Remembered because an attribute failure must name its element, and the attribute call does not
  // receive it.
  element_id_ = id;
  XpsStatus s = stack_->ElementStartId(id);
  if (s.failed()) Record(s, std::u16string(qname), qname, u"", u"");
}

void PageBuilder::OnAttribute(std::u16string_view qname, std::u16string_view value) {
  OnAttributeId(LookupAttributeId(qname), qname, value);
}

void PageBuilder::OnAttributeId(int id, std::u16string_view qname, std::u16string_view value) {
  if (failure_code_) return;
  XpsStatus s = stack_->AttributeId(id, value);
  if (s.failed()) {
    std::u16string text(qname);
    text += u"=";
    text += value;
    Record(s, text, ElementNameOf(element_id_), text, u"");
  }
}

void PageBuilder::OnEndElement(std::u16string_view qname) {
  if (failure_code_) return;
  XpsStatus s = stack_->ElementEnd(qname, resources_.get());
  if (s.failed()) Record(s, std::u16string(qname), qname, u"", u"");
}

void PageBuilder::OnEndElementId(int id, std::u16string_view qname) {
  if (failure_code_) return;
  XpsStatus s = stack_->ElementEndId(id, resources_.get());
  if (s.failed()) Record(s, std::u16string(qname), qname, u"", u"");
}

// Runs while FixedPage is still open on the stack. It takes the tree, sets the colour mode, cuts
// the page to the printable area, builds the composite, rasterizes it and then frees the tree. A
// failure on the way is recorded and leaves no raster.
void PageBuilder::RenderFixedPage() {
  if (failure_code_) return;
  std::unique_ptr<XPS_Canvas> root;
  double page_width = 0, page_height = 0;
  XpsStatus s = stack_->FinishRoot(&root, &page_width, &page_height);
  if (s.failed()) {
    Record(s, u"FixedPage", u"FixedPage", u"", u"");
    return;
  }

  // A page is drawn in one channel when its content is monochrome or when the settings ask for no
  // colour.
  grey_ = resources_->IsPageMonochrome() || !render_.color;
  resources_->SetFlag(render_.overprint_black ? 1 : 0);
  resources_->GetColor(0);
  // Checked before any drawing, and again after rasterizing for colours converted on the way.
  if (ColourFailed()) return;
  resources_->SetGradientMode(grey_ ? 1 : 0);

  // The page is cut at the printable area's right and bottom edges.
  const LONG xres = render_.x_resolution, yres = render_.y_resolution;
  const LONG pw = render_.printable_width, ph = render_.printable_height;
  // The resolutions are divisors below and the sizes shape the raster, so none of them may be zero
  // or negative.
  if (xres <= 0 || yres <= 0 || pw <= 0 || ph <= 0) {
    RecordStage(XpsFail(kXpsCreateFailed), u"Rasterize");
    return;
  }
  clip_width_ = page_width;
  clip_height_ = page_height;
  // Page units are 1/96 inch. With 4760 printable pixels at 600 dpi the limit is 761.6 units; A4
  // is about 793.7 wide, so it is cut at (100 + 4760) * 96 / 600 = 777.6, where the left margin
  // plus the printable width ends.
  if (clip_width_ > pw * 96.0 / xres) clip_width_ = (render_.x_margin + pw) * 96.0 / xres;
  if (clip_height_ > ph * 96.0 / yres) clip_height_ = (render_.y_margin + ph) * 96.0 / yres;

  // The tree becomes the components of one page composite, in device
  // pixels with the margins taken off.
  std::unique_ptr<zepvector::Vector_PolygonComposite> composite(zepvector::Vector_PolygonComposite::Create());
  // The clip is given in page units and the matrix then maps them to pixels. At 600 dpi the scale
  // is 6.25 and the shift -100, so a point 16 units from the left edge lands on pixel 0 of the
  // raster.
  if (!composite || !SetPageClipRect(root.get(), clip_width_, clip_height_) ||
      !SetElementMatrix(root.get(), AffineMatrix(xres / 96.0, 0, 0, yres / 96.0, -static_cast<double>(render_.x_margin),
                                                 -static_cast<double>(render_.y_margin)))) {
    RecordStage(XpsFail(kXpsCreateFailed), u"Rasterize");
    return;
  }
  s = RenderElementTree(root.get(), AffineMatrix(), composite.get(), render_.adjust_ultra_fine_line ? 1 : 0);
  if (s.failed()) {
    RecordStage(s, u"Polygonize");
  } else {
    RasterizeComposite(*composite, pw, ph, xres, yres);
    ColourFailed();
  }

  // The composite is freed before the tree it was made from. After a failed build the tree is
  // simply destroyed; otherwise it is released together with the resources.
  composite.reset();
  if (s.failed()) root.reset();
  else ReleasePageTree(std::move(root), resources_.get());
  resources_->ClearObjects();
  CompactMemPools(false);
}

// A colour that could not be converted fails the page: it would print as no
// ink while the job reports success.
bool PageBuilder::ColourFailed() {
  const HRESULT failure = resources_->ColourFailure();
  if (SUCCEEDED(failure)) return false;
  // The raster may already be finished at this point, so it is dropped to keep a page with missing
  // ink from being output.
  DropRaster(&raster_);
  RecordStage(XpsFail(static_cast<uint32_t>(failure)), u"ContextColor");
  return true;
}

namespace {

// The display list answered success with a raster of another shape.
constexpr uint32_t kPageRasterUnexpected = 0x8000FFFF;  // E_UNEXPECTED

// What the group layers of one page may hold at once: ZE_GROUP_LAYER_BUDGET_MB
// MiB, else eight colour rasters of the printable area (about 1.1 GB for
// A4 at 600 dpi), so that nested transparency cannot grow the host without
// bound.
size_t GroupLayerBudgetBytes(LONG width, LONG height) {
  if (const char* v = std::getenv("ZE_GROUP_LAYER_BUDGET_MB"); v && *v) {
    char* end = nullptr;
    const unsigned long long mib = std::strtoull(v, &end, 10);
    // The whole value must be a number, so "512" is taken and "512MB" falls back to the default.
    // The upper bound keeps the shift to bytes from overflowing.
    if (end && *end == 0 && mib > 0 && mib < (SIZE_MAX >> 20)) return static_cast<size_t>(mib) << 20;
  }
  return size_t{8} * static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
}

}  // namespace

// Tells the hooks before the memory goes, as a reader may still be looking at it, and does so only
// if they were told that drawing had started. An empty pointer makes this a no-op.
void PageBuilder::DropRaster(std::unique_ptr<PageRaster>* raster) {
  if (!*raster) return;
  if (drawing_told_ && hooks_ && hooks_->dropped) hooks_->dropped();
  drawing_told_ = false;
  raster->reset();
}

// The composite onto the printable area's raster: one ink byte a pixel on a
// grey page, four (C, M, Y, K; 0 no ink) on a colour page. A raster that
// cannot be made or a component that fails to render fails the page.
void PageBuilder::RasterizeComposite(zepvector::Vector_PolygonComponent& composite, LONG width, LONG height, LONG xres,
                                     LONG yres) {
  PdlSurface::InstallDrawCalls();
  InitBlendTable();
  INT x = 0, y = 0;
  ImageBuffer* image = nullptr;
  const size_t budget = GroupLayerBudgetBytes(width, height);
  // The budget holds until this function returns, so the Refused() test further down still runs
  // inside it.
  zepvector::GroupLayerBudget::Scope group_layers(budget);
  auto raster = std::make_unique<PageRaster>();
  const int bpp = grey_ ? 1 : 4;
  // A reader of the raster while it is drawn sees it as the page output will.
  const std::function<void(BYTE*)> started = [&](BYTE* data) {
    if (!hooks_->started) return;
    // Set before the hook is called, so that any later drop of this raster is announced.
    drawing_told_ = true;
    hooks_->started(RenderedPage{data, width, height, bpp, xres, yres, width, height});
  };
  const ResultPair r = RasterizePage(composite, &x, &y, grey_, false, &image, width * 96.0 / xres,
                                     height * 96.0 / yres, xres, yres, &raster->memory,
                                     hooks_ ? &hooks_->rows : nullptr, hooks_ ? &started : nullptr);
  // A success code is not enough. The plane must lie in this raster's own memory with the expected
  // size and depth, because the page output reads those bytes directly.
  const ImagePlane* plane = image ? image->colorPlane : nullptr;
  const bool sized = plane && plane->data && plane->data == raster->memory.Data() && plane->width == width &&
                     plane->height == height && plane->bytesPerPixel == bpp;
  if (r.code == 0 && sized) {
    // The page output reads the raster where it was drawn.
    raster->bytes_per_pixel = bpp;
    raster->width = width;
    raster->height = height;
    raster->x_resolution = xres;
    raster->y_resolution = yres;
    raster_ = std::move(raster);
  } else {
    // Keeps the rasterizer's own error when there is one, and uses the fixed code for a success
    // with a wrong raster.
    RecordStage(r.code != 0 ? XpsStatus{r.code, r.detail} : XpsFail(kPageRasterUnexpected), u"Rasterize");
    if (zepvector::GroupLayerBudget::Refused())
      failure_.detail = "its transparency groups need more than the " +
                        (budget >= (size_t{1} << 20) ? std::to_string(budget >> 20) + " MiB"
                                                     : std::to_string(budget >> 10) + " KiB") +
                        " its group layers may hold (ZE_GROUP_LAYER_BUDGET_MB)";
  }
  // Reached on both paths. After a success the local pointer has been moved from, so DropRaster
  // does nothing; after a failure it announces the drop and frees the partial raster.
  ImageBuffer::Delete(&image);
  DropRaster(&raster);
}

// ---- SAX handlers ----

HRESULT CSaxHandler::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (IsEqualIID(riid, IUnknown::iid) || IsEqualIID(riid, ISAXContentHandler::iid)) {
    *ppv = static_cast<ISAXContentHandler*>(this);
    AddRef();
    return S_OK;
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

ULONG CSaxHandler::Release() {
  // The count is copied first, because the object may be gone by the time it is returned.
  const ULONG n = --refs_;
  if (n == 0) delete this;
  return n;
}

CFixedPageSaxHandler::CFixedPageSaxHandler(IPrintWriteStream* write_stream, IFixedPage* page,
                                           const PageRenderParams& render, const PageColorParams& color,
                                           int caller_value1, int caller_value2, std::u16string_view text,
                                           BYTE rasterizer_flag)
    : write_stream_(write_stream), page_(page), printable_width_(render.printable_width),
      printable_height_(render.printable_height) {
  if (!write_stream) throw CXDException(E_POINTER);
  builder_ = std::make_unique<PageBuilder>(page, render, color, caller_value1, caller_value2, text, rasterizer_flag);
}

// The element is started before its attributes are passed on, since they go to whatever is on top
// of the stack. Builder failures still return S_OK and parsing goes on; only a failed attribute
// read stops the reader.
HRESULT CFixedPageSaxHandler::startElement(const WCHAR*, int, const WCHAR*, int, const WCHAR* qname, int qname_length,
                                           ISAXAttributes* attributes) {
  builder_->OnStartElement(std::u16string_view(qname, size_t(qname_length)));
  int count = 0;
  if (!attributes || FAILED(attributes->getLength(&count))) return S_OK;
  for (int i = 0; i < count; ++i) {
    // The builders go by the qualified name alone.
    const WCHAR *name, *value;
    int name_n, value_n;
    HRESULT hr = attributes->getQName(i, &name, &name_n);
    if (FAILED(hr)) return hr;
    hr = attributes->getValue(i, &value, &value_n);
    if (FAILED(hr)) return hr;
    builder_->OnAttribute(std::u16string_view(name, size_t(name_n)), std::u16string_view(value, size_t(value_n)));
  }
  return S_OK;
}

HRESULT CFixedPageSaxHandler::endElement(const WCHAR*, int, const WCHAR*, int, const WCHAR* qname, int qname_length) {
  const std::u16string_view name(qname, size_t(qname_length));
  // FixedPage is not popped like other elements: rendering needs its builder open and closes it
  // through FinishRoot.
  if (name == u"FixedPage") builder_->RenderFixedPage();
  else builder_->OnEndElement(name);
  return S_OK;
}

HRESULT CFixedPageSaxHandler::QueryInterface(REFIID riid, void** ppv) {
  if (ppv && IsEqualIID(riid, IZeSaxIdHandler::iid)) {
    *ppv = static_cast<IZeSaxIdHandler*>(this);
    AddRef();
    return S_OK;
  }
  return CSaxHandler::QueryInterface(riid, ppv);
}

// Uses the same look-ups as the calls by name, so ids given out here match what the builder
// expects in the id calls.
int CFixedPageSaxHandler::nameId(const WCHAR* qname, int qname_length, bool attribute) {
  const std::u16string_view name(qname, size_t(qname_length));
  return attribute ? LookupAttributeId(name) : LookupElementId(name);
}

HRESULT CFixedPageSaxHandler::startElementId(int id, const WCHAR* qname, int qname_length,
                                             const ZeSaxAttribute* attributes, int count) {
  builder_->OnStartElementId(id, std::u16string_view(qname, size_t(qname_length)));
  for (int i = 0; i < count; ++i) {
    const ZeSaxAttribute& a = attributes[i];
    builder_->OnAttributeId(a.id, std::u16string_view(a.qname, size_t(a.qname_length)),
                            std::u16string_view(a.value, size_t(a.value_length)));
  }
  return S_OK;
}

HRESULT CFixedPageSaxHandler::endElementId(int id, const WCHAR* qname, int qname_length) {
  if (id == kElementFixedPage) builder_->RenderFixedPage();
  else builder_->OnEndElementId(id, std::u16string_view(qname, size_t(qname_length)));
  return S_OK;
}

namespace {

// Keeps what the reader says about markup it refuses.
class ReaderErrors final : public ISAXErrorHandler {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = IsEqualIID(riid, IUnknown::iid) || IsEqualIID(riid, ISAXErrorHandler::iid) ? this : nullptr;
    return *ppv ? S_OK : E_NOINTERFACE;
  }
  // The counts are constant and nothing is deleted, because the object's lifetime is that of the
  // function that declares it.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }  // lives on the parser's stack frame
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE error(ISAXLocator*, const WCHAR*, HRESULT) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE fatalError(ISAXLocator* locator, const WCHAR* text, HRESULT) override {
    if (text) message = ze::Utf16ToUtf8(std::u16string_view(text));
    if (locator) locator->getLineNumber(&line);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE ignorableWarning(ISAXLocator*, const WCHAR*, HRESULT) override { return S_OK; }

  std::string message;
  int line = 0;
};

}  // namespace

// Returns the reader's result alone. A page can parse well and still have failed in the builder,
// so the caller has to ask the builder as well.
HRESULT ParsePageMarkup(ISequentialStream* markup, CFixedPageSaxHandler* handler) {
  ZeRegisterXmlClasses();
  ComPtr<ISAXXMLReader> reader;
  HRESULT hr = CoCreateInstance(CLSID_SAXXMLReader60, nullptr, 0x17, ISAXXMLReader::iid,
                                reinterpret_cast<void**>(reader.ReleaseAndGetAddressOf()));
  if (FAILED(hr)) return hr;
  hr = reader->putContentHandler(handler);
  if (FAILED(hr)) return hr;
  ReaderErrors errors;
  reader->putErrorHandler(&errors);
  VARIANT input;
  VariantInit(&input);
  input.vt = VT_UNKNOWN;
  // The markup pointer is borrowed without adding a reference, so the variant is not cleared
  // afterwards; clearing it would release a reference not taken here.
  input.punkVal = markup;
  hr = reader->parse(input);
  // The error handler is a local, so it is detached before it goes out of scope. The locator is
  // reset next, since the reader is released on return.
  reader->putErrorHandler(nullptr);
  handler->Builder().SetLocator(nullptr);
  if (FAILED(hr) && !errors.message.empty()) handler->Builder().NoteReaderFailure(errors.message, errors.line);
  return hr;
}

}  // namespace zepxps

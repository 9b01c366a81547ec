#pragma once
// From the SAX events of one fixed page to its element tree: the element
// stack of builders, the page builder that records the first failure, and
// the SAX content handler that feeds it.

#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/stream.h"
#include "platform/com/unknown.h"
#include "platform/xml/msxml.h"
#include "xpsripfilter/frame/failure_text.h"
#include "xpsripfilter/memory/page_raster_memory.h"
#include "xpsripfilter/records/page_settings.h"
#include "xpsripfilter/records/raster_rows.h"
#include "xpsripfilter/records/pipeline_interfaces.h"
#include "xpsripfilter/markup/element_model.h"
#include "xpsripfilter/markup/page_resources.h"
#include "xpsripfilter/markup/stackable.h"
#include "xpsripfilter/markup/xps_status.h"

namespace zepxps {

class ElementStack {
 public:
  ElementStack() = default;
  ~ElementStack();
  ElementStack(const ElementStack&) = delete;
  ElementStack& operator=(const ElementStack&) = delete;

  XpsStatus ElementStart(std::u16string_view qname);
  XpsStatus Attribute(std::u16string_view qname, std::u16string_view value);
  XpsStatus ElementEnd(std::u16string_view qname, wdkw::XPSDrvPPM* manager);
  // The same with the name's id (LookupElementId, LookupAttributeId) known.
  XpsStatus ElementStartId(int id);
  XpsStatus AttributeId(int id, std::u16string_view value);
  XpsStatus ElementEndId(int id, wdkw::XPSDrvPPM* manager);
  // At the end of the document: the FixedPage builder alone on the stack
  // finishes and hands over the page root with the page's size; else
  // 0xA0011020.
  XpsStatus FinishRoot(std::unique_ptr<XPS_Canvas>* root, double* width, double* height);

  size_t Depth() const { return builders_.size(); }
  int DictionaryDepth() const { return dictionary_depth_; }
  zepstackable::XPS_Stackable* Top() const { return builders_.empty() ? nullptr : builders_.back().get(); }

 private:
  std::vector<std::unique_ptr<zepstackable::XPS_Stackable>> builders_;
  int dictionary_depth_ = 0;
};

// The rendered page: printable size, 4 ink bytes a pixel (C, M, Y, K) for a
// colour page, 1 for a grey page; 0 is no ink.
struct PageRaster {
  PageRasterMemory memory;  // width x height x bytes_per_pixel bytes used
  LONG width = 0, height = 0, bytes_per_pixel = 0;
  double x_resolution = 0, y_resolution = 0;
};

class PageBuilder {
 public:
  PageBuilder(IFixedPage* page, const PageRenderParams& render, const PageColorParams& color, int caller_value1,
              int caller_value2, std::u16string_view text, BYTE rasterizer_flag);
  ~PageBuilder();
  PageBuilder(const PageBuilder&) = delete;
  PageBuilder& operator=(const PageBuilder&) = delete;

  void OnStartElement(std::u16string_view qname);
  void OnAttribute(std::u16string_view qname, std::u16string_view value);
  void OnEndElement(std::u16string_view qname);
  // The same with the name's id known (see ElementStack).
  void OnStartElementId(int id, std::u16string_view qname);
  void OnAttributeId(int id, std::u16string_view qname, std::u16string_view value);
  void OnEndElementId(int id, std::u16string_view qname);
  void RenderFixedPage();
  // Told as the raster is drawn (none: nobody reads it before the page ends).
  void SetDrawingHooks(PageDrawingHooks* hooks) { hooks_ = hooks; }

  uint32_t FailureCode() const { return failure_code_; }
  uint32_t FailureValue() const { return failure_value_; }
  const std::u16string& FailureText() const { return failure_text_; }
  // Where the first failure lies, for its message: the markup line (from
  // the reader's locator, while it parses), the element and attribute, the
  // stage, the font or image part; and what the reader said about markup
  // it refused.
  const PageFailure& Failure() const { return failure_; }
  void SetLocator(ISAXLocator* locator) { locator_ = locator; }
  void NoteReaderFailure(std::string message, int line);
  bool Rendered() const { return raster_ != nullptr; }
  // The page size after clipping to the printable area (1/96 inch).
  double ClipWidth() const { return clip_width_; }
  double ClipHeight() const { return clip_height_; }
  bool GreyPage() const { return grey_; }

  BYTE* GetRasterData() const { return raster_ ? raster_->memory.Data() : nullptr; }
  LONG GetRasterWidth() const { return raster_ ? raster_->width : 0; }
  LONG GetRasterHeight() const { return raster_ ? raster_->height : 0; }
  LONG GetResolutionX() const { return raster_ ? static_cast<LONG>(raster_->x_resolution) : 0; }
  LONG GetResolutionY() const { return raster_ ? static_cast<LONG>(raster_->y_resolution) : 0; }
  LONG GetBytesPerPixel() const { return raster_ ? (raster_->bytes_per_pixel == 4 ? 4 : 1) : 0; }
  // Hands the raster's memory over (the raster stays described, empty),
  // and with it the stopping of any reader of it.
  PageRasterMemory TakeRasterMemory() {
    drawing_told_ = false;
    return raster_ ? std::move(raster_->memory) : PageRasterMemory();
  }

  ElementStack& Stack() { return *stack_; }
  wdkw::XPSDrvPPM& Resources() { return *resources_; }

 private:
  // The first failure: its code and text, with where it lies. `stage` is
  // empty while the markup is read.
  void Record(const XpsStatus& s, std::u16string text, std::u16string_view element, std::u16string_view attribute,
              std::u16string_view stage);
  void RecordStage(const XpsStatus& s, std::u16string_view stage);
  void RasterizeComposite(zepvector::Vector_PolygonComponent& composite, LONG width, LONG height, LONG xres, LONG yres);
  bool ColourFailed();
  // Releases a raster the page does not hand over; a reader told of it has stopped first.
  void DropRaster(std::unique_ptr<PageRaster>* raster);

  IFixedPage* page_;
  std::unique_ptr<ElementStack> stack_;
  std::unique_ptr<wdkw::XPSDrvPPM> resources_;
  std::unique_ptr<PageRaster> raster_;
  PageRenderParams render_;
  PageColorParams color_;
  int caller_value1_, caller_value2_;
  uint32_t failure_code_ = 0, failure_value_ = 0;
  std::u16string failure_text_;
  PageFailure failure_;
  ISAXLocator* locator_ = nullptr;  // the reader's, while it parses
  int element_id_ = 0;              // the element whose attributes are being read (a started one has its name's id)
  std::u16string caller_text_;
  BYTE rasterizer_flag_;
  double clip_width_ = 0, clip_height_ = 0;
  bool grey_ = false;
  PageDrawingHooks* hooks_ = nullptr;
  bool drawing_told_ = false;  // hooks_->started was called for the raster
};

// The content handler base: answers every event with S_OK.
class CSaxHandler : public ISAXContentHandler {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE putDocumentLocator(ISAXLocator*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE startDocument() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE endDocument() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE startPrefixMapping(const WCHAR*, int, const WCHAR*, int) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE endPrefixMapping(const WCHAR*, int) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE startElement(const WCHAR*, int, const WCHAR*, int, const WCHAR*, int, ISAXAttributes*) override {
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE endElement(const WCHAR*, int, const WCHAR*, int, const WCHAR*, int) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE characters(const WCHAR*, int) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE ignorableWhitespace(const WCHAR*, int) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE processingInstruction(const WCHAR*, int, const WCHAR*, int) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE skippedEntity(const WCHAR*, int) override { return S_OK; }

 protected:
  virtual ~CSaxHandler() = default;

 private:
  std::atomic<ULONG> refs_{1};
};

// The page markup's handler. It takes the reader's element events by name
// id, so no name of the page is looked up twice.
class CFixedPageSaxHandler final : public CSaxHandler, public IZeSaxIdHandler {
 public:
  // A missing write stream throws CXDException(E_POINTER).
  CFixedPageSaxHandler(IPrintWriteStream* write_stream, IFixedPage* page, const PageRenderParams& render,
                       const PageColorParams& color, int caller_value1, int caller_value2, std::u16string_view text,
                       BYTE rasterizer_flag);

  HRESULT STDMETHODCALLTYPE putDocumentLocator(ISAXLocator* locator) override {
    builder_->SetLocator(locator);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE startDocument() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE endDocument() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE startElement(const WCHAR* uri, int uri_length, const WCHAR* local, int local_length,
                                         const WCHAR* qname, int qname_length, ISAXAttributes* attributes) override;
  HRESULT STDMETHODCALLTYPE endElement(const WCHAR* uri, int uri_length, const WCHAR* local, int local_length,
                                       const WCHAR* qname, int qname_length) override;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return CSaxHandler::AddRef(); }
  ULONG STDMETHODCALLTYPE Release() override { return CSaxHandler::Release(); }
  int STDMETHODCALLTYPE nameId(const WCHAR* qname, int qname_length, bool attribute) override;
  HRESULT STDMETHODCALLTYPE startElementId(int id, const WCHAR* qname, int qname_length,
                                           const ZeSaxAttribute* attributes, int count) override;
  HRESULT STDMETHODCALLTYPE endElementId(int id, const WCHAR* qname, int qname_length) override;

  PageBuilder& Builder() { return *builder_; }
  LONG PrintableWidth() const { return printable_width_; }
  LONG PrintableHeight() const { return printable_height_; }

 private:
  ~CFixedPageSaxHandler() override = default;

  ComPtr<IPrintWriteStream> write_stream_;
  IFixedPage* page_;
  std::unique_ptr<PageBuilder> builder_;
  LONG printable_width_, printable_height_;
};

// Parses markup from a stream with the platform's SAX reader into a new
// handler (the handler is returned even when parsing fails: its builder
// holds the recorded failure, and what the reader said about markup it
// refused). Answers the reader's HRESULT.
HRESULT ParsePageMarkup(ISequentialStream* markup, CFixedPageSaxHandler* handler);

}  // namespace zepxps

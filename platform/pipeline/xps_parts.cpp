/*
 * Wraps the parts of an opened package in the print pipeline's COM interfaces. A filter pulls the
 * XPS document, the sequence, the fixed documents and the pages in turn from DocumentProvider, and
 * a page hands out fonts, images and other resources through OpenPackagePart. Part objects hold a
 * shared reference to the package and a part name; the bytes are loaded when GetStream is called,
 * through the package's cache. The package is not modified: setters for content, tickets and
 * resources return E_NOTIMPL, and what is written to a page's stream is dropped.
 */
#include "platform/pipeline/xps_parts.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>

#include "platform/com/com_object.h"
#include "platform/strings/wide.h"

namespace ze::xps {
namespace {

using ze::ComObject;

// Reads shared, constant bytes with a position of its own, so several streams can serve one part
// without copying it. data must not be null, which CreateMemoryReadStream checks.
class MemoryReadStream final : public ComObject<IPrintReadStream> {
 public:
  explicit MemoryReadStream(std::shared_ptr<const std::vector<BYTE>> data) : data_(std::move(data)) {}

  // origin is 0 for the start, 1 for the current position and 2 for the end: with 100 bytes, a
  // move of -10 from origin 2 gives 90. A failed call leaves the position as it was.
  HRESULT STDMETHODCALLTYPE Seek(LONGLONG move, DWORD origin, ULONGLONG* new_position) override {
    LONGLONG base;
    switch (origin) {
      case 0: base = 0; break;
      case 1: base = static_cast<LONGLONG>(pos_); break;
      case 2: base = static_cast<LONGLONG>(data_->size()); break;
      default: return E_INVALIDARG;
    }
    LONGLONG target;
    // Overflow and positions before the start are refused. A position past the end is allowed, and
    // ReadBytes then returns no bytes.
    if (__builtin_add_overflow(base, move, &target) || target < 0) return E_INVALIDARG;
    pos_ = static_cast<ULONGLONG>(target);
    if (new_position) *new_position = pos_;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE ReadBytes(void* buffer, ULONG requested, ULONG* read, BOOL* end_of_file) override {
    if (!read || (!buffer && requested)) return E_POINTER;
    ULONGLONG size = data_->size();
    // pos_ is compared with size first because size - pos_ is unsigned and would wrap after a seek
    // past the end. With 10 bytes and pos_ at 8, a request for 5 copies 2.
    ULONG n = pos_ >= size ? 0 : static_cast<ULONG>(std::min<ULONGLONG>(requested, size - pos_));
    if (n) std::memcpy(buffer, data_->data() + pos_, n);
    pos_ += n;
    *read = n;
    // The end is reported together with the last bytes, without an extra empty read.
    if (end_of_file) *end_of_file = pos_ >= size ? TRUE : FALSE;
    return S_OK;
  }

 private:
  std::shared_ptr<const std::vector<BYTE>> data_;
  ULONGLONG pos_ = 0;
};

// Takes whatever a filter writes for the next filter; this host has none.
class DiscardWriteStream final : public ComObject<IPrintWriteStream> {
 public:
  HRESULT STDMETHODCALLTYPE WriteBytes(const void* buffer, ULONG size, ULONG* written) override {
    if (!written || (!buffer && size)) return E_POINTER;
    // Until Close the full size is reported as written, so the filter carries on as if a next
    // filter had taken the data; afterwards writes fail.
    if (closed_) return E_UNEXPECTED;
    *written = size;
    return S_OK;
  }
  void STDMETHODCALLTYPE Close() override { closed_ = true; }

 private:
  bool closed_ = false;
};

// The caller owns the BSTR and frees it with SysFreeString.
HRESULT AllocString(std::string_view utf8, BSTR* out) {
  if (!out) return E_POINTER;
  std::u16string wide = Utf8ToUtf16(utf8);
  *out = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
  return *out ? S_OK : E_OUTOFMEMORY;
}

// IPartBase over one named part. `I` is IPartBase or an interface derived
// from it.
template <class I>
class PartObject : public ComObject<I, IPartBase> {
 public:
  // Reads nothing and does not check that the part exists; the callers here pass names taken from
  // the package index.
  PartObject(std::shared_ptr<Package> package, std::string name) : package_(std::move(package)), name_(std::move(name)) {}

  HRESULT STDMETHODCALLTYPE GetUri(BSTR* uri) override { return AllocString(name_, uri); }
  // Returns a new stream at position 0 on each call. An open stream holds the bytes, so further
  // streams for the same part can share them through the cache. The message text is dropped, and
  // the filter sees the HRESULT.
  HRESULT STDMETHODCALLTYPE GetStream(IPrintReadStream** stream) override {
    if (!stream) return E_POINTER;
    *stream = nullptr;
    std::shared_ptr<const std::vector<BYTE>> data;
    std::string message;
    HRESULT hr = package_->ReadPartShared(name_, &data, &message);
    if (FAILED(hr)) return hr;
    return CreateMemoryReadStream(std::move(data), stream);
  }
  HRESULT STDMETHODCALLTYPE GetPartCompression(EXpsCompression* compression) override {
    if (!compression) return E_POINTER;
    *compression = compression_;
    return S_OK;
  }
  // The value is remembered for GetPartCompression and has no effect on the data.
  HRESULT STDMETHODCALLTYPE SetPartCompression(EXpsCompression compression) override {
    compression_ = compression;
    return S_OK;
  }

 protected:
  HRESULT ContentType(BSTR* content_type) const {
    std::string type = package_->ContentType(name_);
    return AllocString(type, content_type);
  }

  std::shared_ptr<Package> package_;
  std::string name_;
  EXpsCompression compression_ = Compression_Normal;
};

// This type and the next three add nothing to PartObject but the interface that tells a filter the
// kind of part.
class PlainPart final : public PartObject<IPartBase> {
  using PartObject::PartObject;
};
class TicketPart final : public PartObject<IPartPrintTicket> {
  using PartObject::PartObject;
};
class ProfilePart final : public PartObject<IPartColorProfile> {
  using PartObject::PartObject;
};
class DictionaryPart final : public PartObject<IPartResourceDictionary> {
  using PartObject::PartObject;
};

class ImagePart final : public PartObject<IPartImage> {
 public:
  using PartObject::PartObject;
  HRESULT STDMETHODCALLTYPE GetImageProperties(BSTR* content_type) override { return ContentType(content_type); }
  HRESULT STDMETHODCALLTYPE SetImageContent(BSTR) override { return E_NOTIMPL; }
};

class FontPart final : public PartObject<IPartFont> {
 public:
  FontPart(std::shared_ptr<Package> package, std::string name, bool obfuscated)
      : PartObject(std::move(package), std::move(name)), options_(obfuscated ? Font_Obfusticate : Font_Normal) {}
  HRESULT STDMETHODCALLTYPE GetFontProperties(BSTR* content_type, EXpsFontOptions* options) override {
    if (!content_type || !options) return E_POINTER;
    *options = options_;
    return ContentType(content_type);
  }
  HRESULT STDMETHODCALLTYPE SetFontContent(BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetFontOptions(EXpsFontOptions) override { return E_NOTIMPL; }

 private:
  EXpsFontOptions options_;
};

HRESULT TicketOf(const std::shared_ptr<Package>& package, const std::string& ticket, IPartPrintTicket** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // An empty name means ReadStructure found no ticket for the part, which is reported as not
  // found.
  if (ticket.empty()) return ZE_E_ELEMENT_NOT_FOUND;
  *out = new TicketPart(package, ticket);
  return S_OK;
}

template <class I>
class TicketedPart final : public PartObject<I> {
 public:
  TicketedPart(std::shared_ptr<Package> package, std::string name, std::string ticket)
      : PartObject<I>(std::move(package), std::move(name)), ticket_(std::move(ticket)) {}
  // this-> is needed because package_ belongs to a base class that depends on I.
  HRESULT STDMETHODCALLTYPE GetPrintTicket(IPartPrintTicket** ticket) override { return TicketOf(this->package_, ticket_, ticket); }
  HRESULT STDMETHODCALLTYPE SetPrintTicket(IPartPrintTicket*) override { return E_NOTIMPL; }

 private:
  std::string ticket_;
};

class FixedPagePart final : public PartObject<IFixedPage> {
 public:
  FixedPagePart(std::shared_ptr<Package> package, std::string name, std::string ticket)
      : PartObject(std::move(package), std::move(name)), ticket_(std::move(ticket)) {}

  HRESULT STDMETHODCALLTYPE GetPrintTicket(IPartPrintTicket** ticket) override { return TicketOf(package_, ticket_, ticket); }
  // uri is resolved against the page's own name: from "/Documents/1/Pages/1.fpage",
  // "../Resources/a.ttf" means "/Documents/1/Resources/a.ttf". A uri that cannot be resolved and a
  // part that is missing give the same result.
  HRESULT STDMETHODCALLTYPE GetPagePart(const WCHAR* uri, IUnknown** part) override {
    if (!uri || !part) return E_POINTER;
    *part = nullptr;
    std::string target;
    if (!ResolvePartName(name_, Utf16ToUtf8(uri), &target)) return ZE_E_ELEMENT_NOT_FOUND;
    return OpenPackagePart(package_, target, part);
  }
  HRESULT STDMETHODCALLTYPE GetWriteStream(IPrintWriteStream** stream) override {
    if (!stream) return E_POINTER;
    return CreateDiscardWriteStream(stream);
  }
  HRESULT STDMETHODCALLTYPE SetPrintTicket(IPartPrintTicket*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetPagePart(IUnknown*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DeleteResource(const WCHAR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetXpsPartIterator(IXpsPartIterator** iterator) override {
    if (iterator) *iterator = nullptr;
    return E_NOTIMPL;
  }

 private:
  std::string ticket_;
};

class XpsDocumentPart final : public ComObject<IXpsDocument> {
 public:
  HRESULT STDMETHODCALLTYPE GetThumbnail(IPartThumbnail** thumbnail) override {
    if (!thumbnail) return E_POINTER;
    *thumbnail = nullptr;
    return ZE_E_ELEMENT_NOT_FOUND;
  }
  HRESULT STDMETHODCALLTYPE SetThumbnail(IPartThumbnail*) override { return E_NOTIMPL; }
};

bool Contains(std::string_view text, std::string_view what) { return text.find(what) != std::string_view::npos; }

// PartKey lowers the case, so OpenPackagePart can compare with lower-case literals.
std::string Extension(std::string_view name) {
  size_t slash = name.rfind('/');
  size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
  return PartKey(name.substr(dot + 1));
}

// Hands out one part per call and keeps its place in step_, document_ and page_. Two documents
// with two pages and one page give the XPS document, the sequence, document 1, its two pages,
// document 2, its page, and from then on null with S_OK.
class DocumentProvider final : public ComObject<IXpsDocumentProvider> {
 public:
  explicit DocumentProvider(std::shared_ptr<Package> package) : package_(std::move(package)) {}

  HRESULT STDMETHODCALLTYPE GetXpsPart(IUnknown** part) override {
    if (!part) return E_POINTER;
    *part = nullptr;
    const PackageStructure& s = package_->Structure();
    // Step 0 is the XPS document, 1 the sequence, then per document one step
    // for the document and one per page.
    if (step_ == 0) {
      *part = new XpsDocumentPart();
    } else if (step_ == 1) {
      *part = static_cast<IFixedDocumentSequence*>(
          new TicketedPart<IFixedDocumentSequence>(package_, s.sequence, s.sequence_ticket));
    } else if (document_ < s.documents.size()) {
      const DocumentEntry& doc = s.documents[document_];
      if (page_ == kDocumentStep) {
        *part = static_cast<IFixedDocument*>(new TicketedPart<IFixedDocument>(package_, doc.name, doc.ticket));
      } else {
        const PageEntry& page = doc.pages[page_];
        *part = static_cast<IFixedPage*>(new FixedPagePart(package_, page.name, page.ticket));
      }
      page_ = page_ == kDocumentStep ? 0 : page_ + 1;
      // Moving on here keeps page_ a valid index for the next call. A document without pages goes
      // from kDocumentStep to 0, which already equals pages.size(), so the next document follows
      // at once.
      if (page_ >= doc.pages.size()) {
        ++document_;
        page_ = kDocumentStep;
      }
      // step_ counts the first two calls and rests at 2 from here on.
      return S_OK;
    } else {
      return S_OK;  // no more parts
    }
    ++step_;
    return S_OK;
  }

 private:
  // Marks that the document itself comes next. As the largest size_t it cannot be mistaken for a
  // page index.
  static constexpr size_t kDocumentStep = static_cast<size_t>(-1);
  std::shared_ptr<Package> package_;
  int step_ = 0;
  size_t document_ = 0;
  size_t page_ = kDocumentStep;
};

}  // namespace

HRESULT CreateDiscardWriteStream(IPrintWriteStream** stream) {
  if (!stream) return E_POINTER;
  *stream = new (std::nothrow) DiscardWriteStream();
  return *stream ? S_OK : E_OUTOFMEMORY;
}

// The stream shares ownership of data, so the bytes stay in memory until it is released. Null data
// gives a null stream and E_INVALIDARG.
HRESULT CreateMemoryReadStream(std::shared_ptr<const std::vector<BYTE>> data, IPrintReadStream** stream) {
  if (!stream) return E_POINTER;
  *stream = data ? new MemoryReadStream(std::move(data)) : nullptr;
  return *stream ? S_OK : E_INVALIDARG;
}

// Chooses the part object by content type and falls back to the extension when the package names
// no type. The tests run from top to bottom and the first match decides; a part that matches none
// becomes a PlainPart.
HRESULT OpenPackagePart(const std::shared_ptr<Package>& package, std::string_view name, IUnknown** part) {
  if (!part) return E_POINTER;
  *part = nullptr;
  std::string stored = package->PartName(name);
  if (stored.empty()) return ZE_E_ELEMENT_NOT_FOUND;
  // PartKey serves here to lower the case, as the literals below are in lower case.
  std::string type = PartKey(package->ContentType(stored));
  std::string ext = Extension(stored);
  auto is = [&](std::initializer_list<std::string_view> exts) {
    return std::find(exts.begin(), exts.end(), ext) != exts.end();
  };
  // rfind with position 0 can match at the start and nowhere else, so this is a prefix test.
  if (type.empty() ? is({"png", "jpg", "jpeg", "tif", "tiff", "wdp", "jxr"}) : type.rfind("image/", 0) == 0) {
    *part = static_cast<IPartImage*>(new ImagePart(package, stored));
  } else if (type.empty() ? is({"ttf", "otf", "ttc", "odttf"}) : Contains(type, "font") || Contains(type, "opentype")) {
    bool obfuscated = type.empty() ? ext == "odttf" : Contains(type, "obfuscated");
    *part = static_cast<IPartFont*>(new FontPart(package, stored, obfuscated));
  } else if (type.empty() ? is({"icc", "icm"}) : Contains(type, "iccprofile")) {
    *part = static_cast<IPartColorProfile*>(new ProfilePart(package, stored));
  } else if (type.empty() ? is({"dict"}) : Contains(type, "resourcedictionary")) {
    *part = static_cast<IPartResourceDictionary*>(new DictionaryPart(package, stored));
  } else if (Contains(type, "printticket")) {
    *part = static_cast<IPartPrintTicket*>(new TicketPart(package, stored));
  } else {
    *part = static_cast<IPartBase*>(new PlainPart(package, stored));
  }
  return S_OK;
}

// A provider cannot be rewound, so a second pass over the package needs a new one. A null package
// gives E_INVALIDARG.
HRESULT CreateDocumentProvider(const std::shared_ptr<Package>& package, IXpsDocumentProvider** provider) {
  if (!provider) return E_POINTER;
  *provider = package ? new DocumentProvider(package) : nullptr;
  return *provider ? S_OK : E_INVALIDARG;
}

}  // namespace ze::xps

#include "xpsripfilter/frame/print_ticket_manager.h"

#include <cstring>
#include <vector>

#include "xpsripfilter/page/xps_stream_adapter.h"

namespace zepxps {

namespace {
constexpr size_t kMaxTicketBytes = size_t{16} << 20;

DOMNodeType TypeOf(IXMLDOMNode* node) {
  DOMNodeType type = NODE_INVALID;
  node->get_nodeType(&type);
  return type;
}

std::u16string BaseName(IXMLDOMNode* node) {
  ZeBstr name;
  node->get_baseName(name.ReleaseAndGetAddressOf());
  return name.Get() ? std::u16string(name.Get(), name.Length()) : std::u16string();
}

// Two entries are the same when they are the same kind of element with the
// same name attribute.
bool SameEntry(IXMLDOMNode* a, IXMLDOMNode* b) {
  std::string na, nb;
  return BaseName(a) == BaseName(b) && NodeAttribute(a, u"name", &na) && NodeAttribute(b, u"name", &nb) && na == nb;
}

std::vector<ComPtr<IXMLDOMNode>> ChildElements(IXMLDOMNode* node) {
  std::vector<ComPtr<IXMLDOMNode>> out;
  ComPtr<IXMLDOMNode> child;
  node->get_firstChild(child.ReleaseAndGetAddressOf());
  while (child) {
    if (TypeOf(child.Get()) == NODE_ELEMENT) out.push_back(child);
    ComPtr<IXMLDOMNode> next;
    if (child->get_nextSibling(next.ReleaseAndGetAddressOf()) != S_OK) break;
    child = std::move(next);
  }
  return out;
}
}  // namespace

HRESULT ReadWholeStream(IPrintReadStream* stream, std::string* out) {
  if (!stream) return E_POINTER;
  out->clear();
  char chunk[8192];
  for (;;) {
    ULONG read = 0;
    BOOL eof = FALSE;
    HRESULT hr = stream->ReadBytes(chunk, sizeof chunk, &read, &eof);
    if (FAILED(hr)) return hr;
    out->append(chunk, read);
    if (out->size() > kMaxTicketBytes) return E_OUTOFMEMORY;
    if (eof || read == 0) return S_OK;
  }
}

TicketDocument MergeTicketDocuments(const TicketDocument& base, const TicketDocument& delta) {
  TicketDocument result = CopyTicketDocument(base);
  ComPtr<IXMLDOMElement> root = DocumentElement(result);
  ComPtr<IXMLDOMElement> delta_root = DocumentElement(delta);
  if (!root || !delta_root) return {};
  for (const ComPtr<IXMLDOMNode>& entry : ChildElements(delta_root.Get())) {
    for (const ComPtr<IXMLDOMNode>& old : ChildElements(root.Get())) {
      ComPtr<IXMLDOMNode> removed;
      if (SameEntry(old.Get(), entry.Get()) && FAILED(root->removeChild(old.Get(), removed.ReleaseAndGetAddressOf())))
        return {};
    }
    // Appended from the delta's document: the copy keeps its namespaces.
    ComPtr<IXMLDOMNode> added;
    if (FAILED(root->appendChild(entry.Get(), added.ReleaseAndGetAddressOf()))) return {};
  }
  return result;
}

HRESULT CPrintTicketManager::Open(IPrintReadStream* stream, const std::u16string& printer_name) {
  provider_open_ = false;
  if (!stream) return E_POINTER;
  if (printer_name.empty()) return E_INVALIDARG;
  provider_open_ = true;
  base_.Reset(), job_.Reset(), document_.Reset(), page_.Reset();
  ComPtr<IStream> adapter;
  HRESULT hr = wdkw::CTicketStreamToIStream::Create(stream, adapter.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  LARGE_INTEGER start{};
  adapter->Seek(start, STREAM_SEEK_SET, nullptr);
  base_ = LoadTicketDocument(adapter.Get());
  return base_ ? S_OK : E_FAIL;
}

void CPrintTicketManager::DropFrom(DWORD level) {
  page_.Reset();
  if (level >= kTicketDocument) document_.Reset();
  if (level >= kTicketJob) job_.Reset();
}

template <typename Part>
HRESULT CPrintTicketManager::SetTicket(Part* part, DWORD level) {
  if (!part) return E_POINTER;
  ComPtr<IPartPrintTicket> ticket;
  HRESULT hr = part->GetPrintTicket(ticket.ReleaseAndGetAddressOf());
  TicketDocument delta;
  if (SUCCEEDED(hr) && ticket) {
    ComPtr<IPrintReadStream> stream;
    hr = ticket->GetStream(stream.ReleaseAndGetAddressOf());
    if (FAILED(hr)) return hr;
    ComPtr<ISequentialStream> sequential;
    hr = wdkw::CXpsStreamToSequentialStream::Create(stream.Get(), sequential.ReleaseAndGetAddressOf());
    if (FAILED(hr)) return hr;
    delta = LoadTicketDocument(sequential.Get());
  } else if (hr != ZE_E_ELEMENT_NOT_FOUND) {
    return FAILED(hr) ? hr : E_FAIL;
  }
  if (!delta) {  // no ticket, or one that is not XML: the level inherits
    DropFrom(level);
    return EnsureTickets(level);
  }
  return MergeTicket(level, delta);
}

HRESULT CPrintTicketManager::SetJobTicket(IFixedDocumentSequence* part) { return SetTicket(part, kTicketJob); }
HRESULT CPrintTicketManager::SetDocumentTicket(IFixedDocument* part) { return SetTicket(part, kTicketDocument); }
HRESULT CPrintTicketManager::SetPageTicket(IFixedPage* part) { return SetTicket(part, kTicketPage); }

HRESULT CPrintTicketManager::MergeTicket(DWORD level, const TicketDocument& delta) {
  TicketDocument* base = nullptr;
  TicketDocument* target = nullptr;
  switch (level) {
    case kTicketPage: base = &document_, target = &page_; break;
    case kTicketDocument: base = &job_, target = &document_; break;
    case kTicketJob: base = &base_, target = &job_; break;
    default: return E_INVALIDARG;
  }
  if (!*base || !provider_open_) return ze_hr(0x8000000Au);
  if (!delta) return E_POINTER;
  TicketDocument merged = MergeTicketDocuments(*base, delta);
  if (!merged) return E_FAIL;
  *target = std::move(merged);
  if (level >= kTicketDocument) page_.Reset();
  if (level >= kTicketJob) document_.Reset();
  return S_OK;
}

HRESULT CPrintTicketManager::EnsureTickets(DWORD level) {
  if (!base_) return ze_hr(0x8000000Au);
  if (level <= kTicketJob && !job_) job_ = CopyTicketDocument(base_);
  if (level <= kTicketDocument && !document_) document_ = CopyTicketDocument(job_);
  if (level == kTicketPage && !page_) page_ = CopyTicketDocument(document_);
  return S_OK;
}

HRESULT CPrintTicketManager::GetTicket(DWORD level, TicketDocument* out) {
  if (!out) return E_POINTER;
  if (level > kTicketJob) return E_FAIL;
  HRESULT hr = EnsureTickets(level);
  if (FAILED(hr)) return hr;
  const TicketDocument& t = level == kTicketPage ? page_ : level == kTicketDocument ? document_ : job_;
  if (!t) return E_FAIL;
  *out = t;
  return S_OK;
}

}  // namespace zepxps

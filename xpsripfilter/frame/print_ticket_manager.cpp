#include "xpsripfilter/frame/print_ticket_manager.h"

#include <cstring>

namespace zepxps {

namespace {
constexpr size_t kMaxTicketBytes = size_t{16} << 20;

bool SameEntry(xmlNode* a, xmlNode* b) {
  if (std::strcmp(reinterpret_cast<const char*>(a->name), reinterpret_cast<const char*>(b->name)) != 0) return false;
  xmlChar* na = xmlGetProp(a, BAD_CAST "name");
  xmlChar* nb = xmlGetProp(b, BAD_CAST "name");
  const bool same = na && nb && xmlStrcmp(na, nb) == 0;
  xmlFree(na);
  xmlFree(nb);
  return same;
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
  if (!result || !delta) return {};
  xmlNode* root = xmlDocGetRootElement(result.get());
  xmlNode* droot = xmlDocGetRootElement(delta.get());
  if (!root || !droot) return {};
  for (xmlNode* d = droot->children; d; d = d->next) {
    if (d->type != XML_ELEMENT_NODE) continue;
    for (xmlNode* b = root->children; b;) {
      xmlNode* next = b->next;
      if (b->type == XML_ELEMENT_NODE && SameEntry(b, d)) {
        xmlUnlinkNode(b);
        xmlFreeNode(b);
      }
      b = next;
    }
    xmlNode* copy = xmlDocCopyNode(d, result.get(), 1);
    if (copy) xmlAddChild(root, copy);
  }
  // Namespaces declared by the delta are needed by its copied entries.
  xmlReconciliateNs(result.get(), root);
  return result;
}

HRESULT CPrintTicketManager::Open(IPrintReadStream* stream, const std::u16string& printer_name) {
  provider_open_ = false;
  if (!stream) return E_POINTER;
  if (printer_name.empty()) return E_INVALIDARG;
  provider_open_ = true;
  base_.reset(), job_.reset(), document_.reset(), page_.reset();
  stream->Seek(0, 0, nullptr);
  std::string xml;
  HRESULT hr = ReadWholeStream(stream, &xml);
  if (FAILED(hr)) return hr;
  base_ = LoadTicketDocument(xml.data(), xml.size());
  return base_ ? S_OK : E_FAIL;
}

void CPrintTicketManager::DropFrom(DWORD level) {
  page_.reset();
  if (level >= kTicketDocument) document_.reset();
  if (level >= kTicketJob) job_.reset();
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
    std::string xml;
    hr = ReadWholeStream(stream.Get(), &xml);
    if (FAILED(hr)) return hr;
    delta = LoadTicketDocument(xml.data(), xml.size());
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
  if (level >= kTicketDocument) page_.reset();
  if (level >= kTicketJob) document_.reset();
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

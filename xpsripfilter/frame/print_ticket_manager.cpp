/*
 * Keeps print tickets on four levels, base, job, document and page, where each lower one is
 * derived from the one above. Open loads the base; the Set methods then read a part's ticket and
 * merge it over the level above, or let the level inherit when the part has no usable ticket.
 * Changing a level discards those below it, and EnsureTickets refills empty levels with copies
 * when a ticket is asked for. Because a merge needs the level above to exist already, tickets are
 * set from job down to page.
 */
#include "xpsripfilter/frame/print_ticket_manager.h"

#include <cstring>
#include <vector>

#include "platform/strings/wide.h"
#include "xpsripfilter/page/xps_stream_adapter.h"
#include "xpsripfilter/records/ticket_names.h"

namespace zepxps {

namespace {
constexpr size_t kMaxTicketBytes = size_t{16} << 20;

DOMNodeType TypeOf(IXMLDOMNode* node) {
  DOMNodeType type = NODE_INVALID;
  node->get_nodeType(&type);
  return type;
}

std::u16string Text16(BSTR b) { return b ? std::u16string(b, SysStringLen(b)) : std::u16string(); }

// An entry of a ticket's document element: its kind (namespace and base name
// of the element) and the QName of its name attribute, resolved where it
// stands. `named` is false for an entry without a name that resolves.
struct EntryName {
  std::u16string kind_ns, kind;
  printschema::ResolvedName name;
  bool named = false;
};

// The name is resolved at the node itself, as a prefix means only what is in scope there; an
// unbound prefix leaves named false.
EntryName NameOf(IMXNamespaceManager* names, IXMLDOMNode* node) {
  EntryName e;
  ZeBstr base, uri;
  node->get_baseName(base.ReleaseAndGetAddressOf());
  node->get_namespaceURI(uri.ReleaseAndGetAddressOf());
  e.kind = Text16(base.Get());
  e.kind_ns = Text16(uri.Get());
  std::string text;
  if (NodeAttribute(node, u"name", &text) &&
      SUCCEEDED(printschema::ResolveQName(names, node, ze::Utf8ToUtf16(text), &e.name)))
    e.named = e.name.bound;
  return e;
}

// Two entries are the same when they are the same kind of element and their
// names are the same QName, whatever prefixes the two tickets chose.
bool SameEntry(const EntryName& a, const EntryName& b) {
  // Entries without a resolved name never match, not even each other, so a merge keeps them all.
  return a.named && b.named && a.kind == b.kind && a.kind_ns == b.kind_ns && a.name.Is(b.name.ns, b.name.local);
}

// An entry moved into another ticket takes along every binding its names
// may use (its element's and its values' QNames): each prefix in scope
// where it stood that means something else, or nothing, where it lands is
// declared on the entry itself.
HRESULT CarryBindings(IMXNamespaceManager* names, IXMLDOMNode* from, IXMLDOMNode* to) {
  std::vector<std::pair<std::u16string, std::u16string>> scope;
  HRESULT hr = printschema::NamespacesInScope(names, from, &scope);
  if (FAILED(hr)) return hr;
  ComPtr<IXMLDOMElement> element;
  if (FAILED(to->QueryInterface(IXMLDOMElement::iid, reinterpret_cast<void**>(element.ReleaseAndGetAddressOf()))))
    return E_FAIL;
  for (const auto& [prefix, uri] : scope) {
    std::u16string there;
    // For example, if prefix a means urn:1 where the entry stood but urn:2 here, the entry gets an
    // xmlns:a attribute with urn:1; an equal binding adds nothing.
    if (printschema::NamespaceAt(names, to, prefix, &there) == S_OK && there == uri) continue;
    ZeBstr attribute((prefix.empty() ? std::u16string(u"xmlns") : u"xmlns:" + prefix).c_str());
    ZeVariant value;
    value.vt = VT_BSTR;
    value.bstrVal = SysAllocString(uri.c_str());
    if (!value.bstrVal) return E_OUTOFMEMORY;
    hr = element->setAttribute(attribute.Get(), value);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

// The list is a snapshot holding references, so callers can remove or append children while
// walking it.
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

bool IsTicket(const TicketDocument& doc) {
  return printschema::IsPrintSchemaRoot(DocumentElement(doc).Get(), u"PrintTicket");
}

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
    // The limit is 16 << 20 = 16777216 bytes: exactly that many pass, one more fails, and out then
    // keeps what was read.
    if (out->size() > kMaxTicketBytes) return E_OUTOFMEMORY;
    if (eof || read == 0) return S_OK;
  }
}

TicketDocument MergeTicketDocuments(const TicketDocument& base, const TicketDocument& delta) {
  TicketDocument result = CopyTicketDocument(base);
  ComPtr<IXMLDOMElement> root = DocumentElement(result);
  ComPtr<IXMLDOMElement> delta_root = DocumentElement(delta);
  ComPtr<IMXNamespaceManager> names;
  if (!root || !delta_root ||
      FAILED(ZeCreateNamespaceManager(IMXNamespaceManager::iid, reinterpret_cast<void**>(names.ReleaseAndGetAddressOf()))))
    return {};
  for (const ComPtr<IXMLDOMNode>& entry : ChildElements(delta_root.Get())) {
    const EntryName name = NameOf(names.Get(), entry.Get());
    // The root's children are listed anew for each delta entry, so an entry appended earlier can
    // be replaced too: of two delta entries with the same kind and name, the last one stays.
    for (const ComPtr<IXMLDOMNode>& old : ChildElements(root.Get())) {
      ComPtr<IXMLDOMNode> removed;
      if (SameEntry(NameOf(names.Get(), old.Get()), name) &&
          FAILED(root->removeChild(old.Get(), removed.ReleaseAndGetAddressOf())))
        return {};
    }
    ComPtr<IXMLDOMNode> added;
    if (FAILED(root->appendChild(entry.Get(), added.ReleaseAndGetAddressOf())) || !added ||
        FAILED(CarryBindings(names.Get(), entry.Get(), added.Get())))
      return {};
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
  // Loading reads from the stream's current position, so it is put at the start.
  adapter->Seek(start, STREAM_SEEK_SET, nullptr);
  base_ = LoadTicketDocument(adapter.Get());
  if (!base_) return E_FAIL;
  if (!IsTicket(base_)) {
    base_.Reset();
    return E_PRINTTICKET_FORMAT;
  }
  return S_OK;
}

// Relies on the level order page < document < job: dropping document also drops page, and dropping
// job empties all three. base_ stays, as the others are derived from it.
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
    if (delta && !IsTicket(delta)) delta.Reset();  // XML, but no print ticket
  } else if (hr != ZE_E_ELEMENT_NOT_FOUND) {
    // Only the not-found code means inherit. A success code with a null ticket becomes E_FAIL
    // instead of being returned as success.
    return FAILED(hr) ? hr : E_FAIL;
  }
  if (!delta) {  // no ticket, or one that is not XML: the level inherits
    // The old ticket must go first, because EnsureTickets fills only empty levels.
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
  // The level above is not created here: a page ticket merged while document_ is empty fails with
  // this code.
  if (!*base || !provider_open_) return ze_hr(0x8000000Au);
  if (!delta) return E_POINTER;
  TicketDocument merged = MergeTicketDocuments(*base, delta);
  if (!merged) return E_FAIL;
  *target = std::move(merged);
  // Lower levels were derived from the ticket just replaced, so they are emptied here and rebuilt
  // on demand. The target is assigned only after the merge succeeded, so a failure above changes
  // no level.
  if (level >= kTicketDocument) page_.Reset();
  if (level >= kTicketJob) document_.Reset();
  return S_OK;
}

HRESULT CPrintTicketManager::EnsureTickets(DWORD level) {
  if (!base_) return ze_hr(0x8000000Au);
  // Runs top down, as each copy needs the one above: asking for a page with only base_ loaded
  // creates job_, document_ and page_ in turn.
  if (level <= kTicketJob && !job_) job_ = CopyTicketDocument(base_);
  if (level <= kTicketDocument && !document_) document_ = CopyTicketDocument(job_);
  if (level == kTicketPage && !page_) page_ = CopyTicketDocument(document_);
  return S_OK;
}

// The caller gets a shared reference, not a copy, so a change made through it shows in the
// manager's ticket until that level is replaced.
HRESULT CPrintTicketManager::GetTicket(DWORD level, TicketDocument* out) {
  if (!out) return E_POINTER;
  if (level > kTicketJob) return E_FAIL;
  HRESULT hr = EnsureTickets(level);
  if (FAILED(hr)) return hr;
  const TicketDocument& t = level == kTicketPage ? page_ : level == kTicketDocument ? document_ : job_;
  // A copy that failed in EnsureTickets shows up here, as a null document.
  if (!t) return E_FAIL;
  *out = t;
  return S_OK;
}

}  // namespace zepxps

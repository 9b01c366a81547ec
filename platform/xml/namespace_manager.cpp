// The namespace manager: prefix declarations in a stack of contexts, and
// the look-up of a prefix at a DOM node, which is libxml2's own.

#include <libxml/tree.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/com/com_object.h"
#include "platform/strings/wide.h"
#include "platform/xml/dom_internal.h"
#include "platform/xml/msxml.h"

namespace {

// Resolves XML prefixes and URIs in two separate ways. Declarations made through the manager live
// in a stack of contexts, searched from the top down so that an inner declaration hides an outer
// one of the same prefix. A look-up with a context node bypasses that stack and asks the libxml2
// tree instead. Answers leave through two output helpers that share one buffer protocol. The stack
// keeps its bottom context at all times, which the methods that use the top context rely on.
constexpr char16_t kXmlNamespace[] = u"http://www.w3.org/XML/1998/namespace";

std::u16string Text(const WCHAR* s) { return s ? std::u16string(s) : std::u16string(); }

HRESULT OutText(const std::u16string& text, WCHAR* out, int* length) {
  if (!length) return E_POINTER;
  const int needed = static_cast<int>(text.size()) + 1;
  if (!out) {
    *length = needed;
    return S_OK;
  }
  // The terminator counts: "xml" needs 4, so a caller passing 3 gets E_INVALIDARG, *length set to
  // 4 and an untouched buffer, and can retry with that size.
  if (*length < needed) {
    *length = needed;
    return E_INVALIDARG;
  }
  text.copy(out, text.size());
  out[text.size()] = 0;
  *length = needed;
  return S_OK;
}

// The same for a URI of the tree (UTF-8): an ASCII one is copied as it is.
HRESULT OutTreeText(const xmlChar* utf8, WCHAR* out, int* length) {
  if (!length) return E_POINTER;
  const char* s = reinterpret_cast<const char*>(utf8);
  size_t n = 0;
  while (s[n] && static_cast<unsigned char>(s[n]) < 0x80) ++n;
  // The scan stopped before the terminator, so a non-ASCII byte follows and byte count no longer
  // equals UTF-16 length; the general conversion takes over.
  if (s[n]) return OutText(ze::Utf8ToUtf16(s), out, length);
  const int needed = static_cast<int>(n) + 1;
  if (!out) {
    *length = needed;
    return S_OK;
  }
  if (*length < needed) {
    *length = needed;
    return E_INVALIDARG;
  }
  for (size_t i = 0; i < n; ++i) out[i] = static_cast<WCHAR>(s[i]);
  out[n] = 0;
  *length = needed;
  return S_OK;
}

class NamespaceManager final : public ze::ComObject<IMXNamespaceManager> {
 public:
  NamespaceManager() { reset(); }

  HRESULT STDMETHODCALLTYPE putAllowOverride(VARIANT_BOOL allow) override {
    allow_override_ = allow != VARIANT_FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE getAllowOverride(VARIANT_BOOL* allow) override {
    if (!allow) return E_POINTER;
    *allow = allow_override_ ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE reset() override {
    // Also drops every pushed context. The override setting is left as it was.
    contexts_.assign(1, Context{{u"xml", kXmlNamespace}});
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE pushContext() override {
    contexts_.emplace_back();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE pushNodeContext(IXMLDOMNode* node, VARIANT_BOOL deep) override {
    xmlNodePtr n = ze::xml::DomNodeOf(node);
    if (!n) return E_INVALIDARG;
    Context context;
    // Any other node type still pushes an empty context, so the caller's matching popContext stays
    // balanced.
    if (n->type == XML_ELEMENT_NODE) {
      // Innermost first, so that a prefix met again further out is skipped.
      for (xmlNodePtr e = n; e && e->type == XML_ELEMENT_NODE; e = deep ? e->parent : nullptr)
        for (xmlNsPtr ns = e->nsDef; ns; ns = ns->next) {
          std::u16string prefix = ns->prefix ? ze::Utf8ToUtf16(reinterpret_cast<const char*>(ns->prefix)) : u"";
          bool seen = false;
          for (const auto& d : context) seen = seen || d.first == prefix;
          if (!seen) context.emplace_back(prefix, ze::Utf8ToUtf16(reinterpret_cast<const char*>(ns->href)));
        }
    }
    contexts_.push_back(std::move(context));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE popContext() override {
    // The bottom context cannot be popped; contexts_.back() would otherwise be invalid in later
    // calls.
    if (contexts_.size() <= 1) return E_FAIL;
    contexts_.pop_back();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE declarePrefix(const WCHAR* prefix, const WCHAR* uri) override {
    const std::u16string p = Text(prefix), u = Text(uri);
    // The two reserved prefixes cannot be redeclared, and a named prefix needs a URI. An empty
    // prefix with an empty URI passes: it cancels an outer default namespace.
    if (p == u"xml" || p == u"xmlns" || (!p.empty() && u.empty())) return E_INVALIDARG;
    // Just the top context is checked, so redeclaring an outer prefix adds a hiding entry even
    // when override is off.
    for (auto& d : contexts_.back())
      if (d.first == p) {
        if (!allow_override_) return E_FAIL;
        d.second = u;
        return S_OK;
      }
    contexts_.back().emplace_back(p, u);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE getDeclaredPrefix(LONG index, WCHAR* prefix, int* length) override {
    if (index < 0 || static_cast<size_t>(index) >= contexts_.back().size()) return S_FALSE;
    return OutText(contexts_.back()[static_cast<size_t>(index)].first, prefix, length);
  }
  HRESULT STDMETHODCALLTYPE getPrefix(const WCHAR* uri, LONG index, WCHAR* prefix, int* length) override {
    const std::u16string u = Text(uri);
    std::vector<std::u16string> seen;
    LONG found = 0;
    for (auto c = contexts_.rbegin(); c != contexts_.rend(); ++c)
      for (auto d = c->rbegin(); d != c->rend(); ++d) {
        bool shadowed = false;
        for (const auto& s : seen) shadowed = shadowed || s == d->first;
        if (shadowed) continue;
        // Recorded whatever its URI, so a rebound prefix hides its outer binding. With a and b
        // bound to U outside and a rebound to V inside, index 0 for U gives b and index 1 gives
        // S_FALSE.
        seen.push_back(d->first);
        if (d->second == u && found++ == index) return OutText(d->first, prefix, length);
      }
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE getURI(const WCHAR* prefix, IXMLDOMNode* context, WCHAR* uri, int* length) override {
    const std::u16string p = Text(prefix);
    if (context) {
      xmlNodePtr n = ze::xml::DomNodeOf(context);
      if (!n) return E_INVALIDARG;
      // For an attribute or text node the search starts at the element that holds it.
      if (n->type != XML_ELEMENT_NODE) n = n->parent;
      if (!n) return S_FALSE;
      const std::string narrow = ze::Utf16ToUtf8(p);
      // libxml2 takes a null prefix, not an empty string, as the default namespace.
      xmlNsPtr ns = xmlSearchNs(n->doc, n, p.empty() ? nullptr : reinterpret_cast<const xmlChar*>(narrow.c_str()));
      if (!ns || !ns->href) return S_FALSE;
      return OutTreeText(ns->href, uri, length);
    }
    for (auto c = contexts_.rbegin(); c != contexts_.rend(); ++c)
      for (auto d = c->rbegin(); d != c->rend(); ++d)
        if (d->first == p) return d->second.empty() ? S_FALSE : OutText(d->second, uri, length);
    return S_FALSE;
  }

 private:
  ~NamespaceManager() override = default;
  using Context = std::vector<std::pair<std::u16string, std::u16string>>;
  // Bottom context first, top last; each entry is a prefix and its URI.
  std::vector<Context> contexts_;
  bool allow_override_ = true;
};

}  // namespace

HRESULT ZeCreateNamespaceManager(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  auto* manager = new NamespaceManager();
  HRESULT hr = manager->QueryInterface(riid, ppv);
  // Gives up the creation reference, leaving the caller's interface pointer as owner; if
  // QueryInterface failed, this frees the object.
  manager->Release();
  return hr;
}

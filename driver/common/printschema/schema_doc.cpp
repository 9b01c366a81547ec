/*
 * Reads and edits a Print Schema document through the DOM. SchemaDocAttach binds the document, its
 * root and a namespace manager to a SchemaDoc, which the other schema calls then work on until
 * SchemaDocRelease. Look-ups compare names by the namespace their prefix resolves to, not by the
 * prefix itself; writers get their prefixes from MakeQName, which declares missing ones on the
 * root. An indexed document also keeps a list of the root's children and a prefix cache, and edits
 * to the root must keep that list in step. The Base64 functions at the end stand apart from this.
 */
#include "driver/common/printschema/schema_doc.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "platform/com/com.h"
#include "platform/com/variant.h"
#include "xpsripfilter/records/ticket_names.h"

namespace printschema {

// The root's children as read once: their kind and the namespace and local
// name their name attribute resolves to (empty when it has none or does not
// resolve), in document order.
struct SchemaRootIndex {
  // The reference held here keeps the node alive while it is listed. A child without a usable name
  // is listed too, with `named` false, so that its removal is recognised.
  struct Entry {
    ComPtr<IXMLDOMElement> element;
    std::u16string kind, ns, local;
    bool named = false;
  };
  std::vector<Entry> entries;
};

// A prefix once given to a namespace stays bound to it on the document
// element: declarations are only ever added, for prefixes not yet bound.
struct SchemaPrefixCache {
  // The URI comes first, its prefix second.
  std::vector<std::pair<std::u16string, std::u16string>> byNamespace;
  // The framework elements' tags by kind, and the framework namespace.
  std::vector<std::pair<std::u16string, ZeBstr>> tags;
  // Allocated at the first element made and then lent to the following createNode calls.
  ZeBstr frameworkUri;
};

namespace {

// Clearing the pointer is what makes RootIndex read the children again; deleting a null index does
// nothing.
void DropIndex(SchemaDoc* sd) {
  delete sd->index;
  sd->index = nullptr;
}

// A child leaving the root leaves the index too; one the index does not
// know drops it (it is read again at the next look-up).
void ForgetRootChild(SchemaDoc* sd, IXMLDOMNode* node) {
  if (!sd->index) return;
  auto& entries = sd->index->entries;
  // The nodes are compared by interface pointer, so an entry is recognised when the caller holds
  // the same IXMLDOMNode; a different pointer ends in the drop below.
  for (auto at = entries.begin(); at != entries.end(); ++at)
    if (static_cast<IXMLDOMNode*>(at->element.Get()) == node) {
      // erase invalidates the iterator, hence the return right after it.
      entries.erase(at);
      return;
    }
  DropIndex(sd);
}

using Text = std::u16string;
using View = std::u16string_view;

Text Str(LPCWSTR s) { return s ? Text(s) : Text(); }
// Differs from the overload above in const alone, so a mutable WCHAR buffer would land here too;
// SysStringLen reads a length stored ahead of the text, which a real BSTR has and a plain buffer
// has not.
Text Str(BSTR s) { return s ? Text(s, SysStringLen(s)) : Text(); }
View ViewOf(LPCWSTR s) { return s ? View(s) : View(); }
// Namespace URIs are long and alike up to their last characters: compared
// as bytes.
bool Same(View a, View b) { return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(WCHAR)) == 0; }
// The view borrows the string and is good for as long as the ZeBstr holds it.
View ViewOf(const ZeBstr& b) { return b.Get() ? View(b.Get(), SysStringLen(b.Get())) : View(); }

// "prefix:local", or the local name alone for the empty prefix.
HRESULT OutQName(View prefix, View local, BSTR* out) {
  // psk and Collated need 3 + 1 + 8 = 12 characters; SysAllocStringLen adds the terminator.
  const size_t n = prefix.empty() ? local.size() : prefix.size() + 1 + local.size();
  *out = SysAllocStringLen(nullptr, static_cast<UINT>(n));
  if (!*out) return E_OUTOFMEMORY;
  WCHAR* w = *out;
  if (!prefix.empty()) {
    w = std::copy(prefix.begin(), prefix.end(), w);
    *w++ = u':';
  }
  std::copy(local.begin(), local.end(), w);
  return S_OK;
}

HRESULT OutBstr(const Text& text, BSTR* out) {
  if (!out) return E_INVALIDARG;
  *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  return *out ? S_OK : E_OUTOFMEMORY;
}

// The length of a text measured up to the bound; past it (or null), more.
size_t MeasuredLength(LPCWSTR s) {
  // Null counts as too long, so one length test rejects both.
  if (!s) return kMaxNameChars + 1;
  // At most kMaxNameChars + 1 characters are looked at, even if no terminator is among them.
  for (size_t n = 0; n <= kMaxNameChars; ++n)
    if (!s[n]) return n;
  return kMaxNameChars + 1;
}
bool Measured(LPCWSTR s) { return MeasuredLength(s) <= kMaxNameChars; }

// The loop runs while either text goes on, so one being the beginning of the other counts as a
// difference.
constexpr bool SameAscii(const char16_t* a, const char* b) {
  for (; *a || *b; ++a, ++b)
    if (*a != static_cast<unsigned char>(*b)) return false;
  return true;
}
// The tree helpers take the UTF-8 form and the DOM comparisons the wide one; both have to name the
// same namespace.
static_assert(SameAscii(kFrameworkNs, kFrameworkNsUtf8));

VARIANT I4(LONG v) {
  VARIANT var;
  VariantInit(&var);
  var.vt = VT_I4;
  var.lVal = v;
  return var;
}

HRESULT NodeText(IXMLDOMNode* node, Text* out) {
  ZeBstr b;
  HRESULT hr = node->get_text(b.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  *out = Str(b.Get());
  return S_OK;
}

// S_FALSE means that the manager knows no prefix for the namespace, which MakeQName answers with a
// new one.
HRESULT PrefixOf(SchemaDoc* sd, LPCWSTR ns, Text* prefix) {
  return NamespaceManagerText([&](WCHAR* b, int* n) { return sd->names->getPrefix(ns, 0, b, n); }, prefix);
}

// At a node: the declarations in scope there; without one: the manager's own.
HRESULT UriAt(SchemaDoc* sd, const Text& prefix, IXMLDOMNode* node, Text* uri) {
  if (node) return NamespaceAt(sd->names, node, prefix, uri);
  return NamespaceManagerText([&](WCHAR* b, int* n) { return sd->names->getURI(prefix.c_str(), nullptr, b, n); }, uri);
}

HRESULT DeclareOnRoot(SchemaDoc* sd, const Text& prefix, LPCWSTR ns) {
  DropIndex(sd);  // a new declaration can make a name resolve that did not
  ZeBstr name(Text(u"xmlns:" + prefix).c_str());
  VARIANT value;
  VariantInit(&value);
  value.vt = VT_BSTR;
  // From here the VARIANT owns the string, and VariantClear frees it whether or not the attribute
  // was set.
  value.bstrVal = SysAllocString(ns);
  HRESULT hr = value.bstrVal ? sd->root->setAttribute(name.Get(), value) : E_OUTOFMEMORY;
  VariantClear(&value);
  return hr;
}

// A prefix for a namespace the document does not know yet: "ns%.4X" from
// the counter, the first one nobody has bound, declared on the root.
HRESULT NewPrefix(SchemaDoc* sd, LPCWSTR ns, Text* prefix) {
  for (;;) {
    // Keeps the number within four hex digits: counter 10 gives ns000A, and nsFFFE is the last
    // name tried.
    if (sd->prefixCounter >= 0xFFFF) return E_FAIL;
    char narrow[16];
    std::snprintf(narrow, sizeof narrow, "ns%.4X", static_cast<unsigned>(sd->prefixCounter++));
    Text candidate(narrow, narrow + std::char_traits<char>::length(narrow));
    Text bound;
    // A candidate has to be free twice: in the manager's own declarations and in those in scope at
    // the root. S_OK means it is bound, so the next number is tried.
    HRESULT hr = UriAt(sd, candidate, nullptr, &bound);
    if (FAILED(hr)) return hr;
    if (hr == S_OK) continue;
    hr = UriAt(sd, candidate, sd->root, &bound);
    if (FAILED(hr)) return hr;
    if (hr == S_OK) continue;
    // Declared in both places: on the root so that the written names resolve, in the manager so
    // that PrefixOf finds the prefix next time.
    hr = DeclareOnRoot(sd, candidate, ns);
    if (SUCCEEDED(hr)) hr = sd->names->declarePrefix(candidate.c_str(), ns);
    if (FAILED(hr)) return hr;
    *prefix = std::move(candidate);
    return S_OK;
  }
}

// Whether the node is an element of the framework namespace with this base name.
bool IsKind(IXMLDOMNode* node, LPCWSTR kind) {
  // On E_NOTIMPL the DOM is asked instead; any other result settles the matter, a failure counting
  // as no match.
  if (HRESULT hr = ZeDomElementIs(node, kind, kFrameworkNsUtf8); hr != E_NOTIMPL) return hr == S_OK;
  DOMNodeType type = NODE_INVALID;
  if (FAILED(node->get_nodeType(&type)) || type != NODE_ELEMENT) return false;
  // The base name first: most children differ there, and it is the cheaper question.
  ZeBstr base, uri;
  if (FAILED(node->get_baseName(base.ReleaseAndGetAddressOf())) || ViewOf(base) != ViewOf(kind)) return false;
  if (FAILED(node->get_namespaceURI(uri.ReleaseAndGetAddressOf()))) return false;
  return Same(ViewOf(uri), kFrameworkNs);
}

// A missing attribute is a success with `present` false, so the result alone does not tell that
// there is a text.
HRESULT AttributeText(IXMLDOMNode* node, LPCWSTR local, LPCWSTR ns, Text* out, bool* present) {
  *present = false;
  if (!ns) {
    // An attribute in no namespace is the element's attribute of that name.
    if (Measured(local)) {
      // Room for 31 ASCII characters. A longer or non-ASCII name stops the copy early, local[n] is
      // then not the end, and the DOM route below takes over.
      char narrow[32];
      size_t n = 0;
      while (local[n] && local[n] < 0x80 && n + 1 < sizeof narrow) narrow[n] = static_cast<char>(local[n]), ++n;
      if (!local[n] && View(local).substr(0, 5) != u"xmlns") {  // (declarations are not attributes there)
        narrow[n] = 0;
        const HRESULT hr = ZeDomAttributeText(node, narrow, out);
        if (hr != E_NOTIMPL) {
          *present = hr == S_OK;
          return FAILED(hr) ? hr : S_OK;
        }
      }
    }
    ComPtr<IXMLDOMElement> element;
    if (node->QueryInterface(IXMLDOMElement::iid, reinterpret_cast<void**>(element.ReleaseAndGetAddressOf())) != S_OK)
      return S_OK;  // not an element: no attributes
    ZeBstr name(local);
    VARIANT value;
    VariantInit(&value);
    HRESULT hr = element->getAttribute(name.Get(), &value);
    // getAttribute gives S_FALSE and a null VARIANT for a missing attribute, which counts as
    // absent, not as an error.
    if (hr != S_OK || value.vt != VT_BSTR) {
      VariantClear(&value);
      return FAILED(hr) ? hr : S_OK;
    }
    *present = true;
    *out = Str(value.bstrVal);
    VariantClear(&value);
    return S_OK;
  }
  // An attribute in a namespace is asked for by URI and local name, since the document may use a
  // different prefix for it than this code does.
  ComPtr<IXMLDOMNamedNodeMap> attributes;
  HRESULT hr = node->get_attributes(attributes.ReleaseAndGetAddressOf());
  if (hr != S_OK) return FAILED(hr) ? hr : S_OK;
  ZeBstr l(local), n(ns ? ns : u"");
  ComPtr<IXMLDOMNode> item;
  hr = attributes->getQualifiedItem(l.Get(), n.Get(), item.ReleaseAndGetAddressOf());
  if (hr != S_OK) return FAILED(hr) ? hr : S_OK;
  *present = true;
  return NodeText(item.Get(), out);
}

// Whether the QName text resolves at `at` to ns:local.
bool NameMatches(SchemaDoc* sd, IXMLDOMNode* at, const Text& qname, LPCWSTR ns, LPCWSTR local) {
  // Without a namespace manager, or with a name over the length limit, nothing matches.
  return sd->names && Measured(qname.c_str()) && QNameIs(sd->names, at, qname, ViewOf(ns), ViewOf(local));
}

// Calls `visit` for the children in order. S_FALSE from it goes on to the next; S_OK or an error
// stops the walk and is returned. S_FALSE as the final result means that the children ran out.
template <class Visit>
HRESULT ForEachChild(IXMLDOMNode* parent, Visit visit) {
  ComPtr<IXMLDOMNode> child;
  HRESULT hr = parent->get_firstChild(child.ReleaseAndGetAddressOf());
  while (hr == S_OK && child) {
    HRESULT v = visit(child.Get());
    if (v != S_FALSE) return v;  // stop: found (S_OK) or an error
    // The sibling is asked for after the visit, so a visitor must not take its child out of the
    // tree.
    ComPtr<IXMLDOMNode> next;
    hr = child->get_nextSibling(next.ReleaseAndGetAddressOf());
    child = std::move(next);
  }
  return FAILED(hr) ? hr : S_FALSE;
}

HRESULT AsElement(IXMLDOMNode* node, IXMLDOMElement** out) {
  // A caller that passes no `out` just wants to know whether the element exists.
  if (!out) return S_OK;
  return node->QueryInterface(IXMLDOMElement::iid, reinterpret_cast<void**>(out));
}

}  // namespace

// `sd` is overwritten without releasing what it held, so it has to be new or released. It takes
// its own references to the document and to a given manager. If a step fails, those are given back
// and `sd` is left empty.
HRESULT SchemaDocAttach(SchemaDoc* sd, IXMLDOMDocument2* doc, const SchemaDocOptions& options) {
  if (!sd || !doc) return E_INVALIDARG;
  *sd = SchemaDoc{};
  sd->doc = doc;
  doc->AddRef();
  HRESULT hr = S_OK;
  if (options.manager) {
    sd->names = options.manager;
    sd->names->AddRef();
  } else {
    // MSXML's own manager is preferred; ZeCreateNamespaceManager steps in when that one cannot be
    // created.
    hr = CoCreateInstance(CLSID_MXNamespaceManager60, nullptr, CLSCTX_INPROC_SERVER, IMXNamespaceManager::iid,
                          reinterpret_cast<void**>(&sd->names));
    if (FAILED(hr)) hr = ZeCreateNamespaceManager(IMXNamespaceManager::iid, reinterpret_cast<void**>(&sd->names));
  }
  const struct {
    LPCWSTR prefix, uri;
  } kDeclared[] = {{u"psf", kFrameworkNs},
                   {u"psk", kKeywordsNs},
                   {options.privatePrefix, options.privateNamespace},
                   {u"xsi", kXsiNs},
                   {u"xsd", kXsdNs}};
  // With generatedPrefixes these stay undeclared, and a namespace the document has no prefix for
  // gets one from NewPrefix.
  if (!options.generatedPrefixes)
    for (const auto& d : kDeclared)
      if (SUCCEEDED(hr)) hr = sd->names->declarePrefix(d.prefix, d.uri);
  if (SUCCEEDED(hr)) hr = doc->get_documentElement(&sd->root);
  if (hr == S_FALSE || (SUCCEEDED(hr) && !sd->root)) hr = E_FAIL;  // no root element
  // The expected root name picks the error, so a caller can tell a bad PrintCapabilities document
  // from a bad PrintTicket.
  if (SUCCEEDED(hr) && options.root && !IsPrintSchemaRoot(sd->root, options.root))
    hr = View(options.root) == kPrintCapabilitiesRoot ? E_PRINTCAPABILITIES_FORMAT : E_PRINTTICKET_FORMAT;
  // The document's own declarations come first. Nothing is declared in
  // the document until something is written (reading leaves it as it was).
  if (SUCCEEDED(hr)) hr = sd->names->pushNodeContext(sd->root, VARIANT_TRUE);
  // The index is not read here but at the first named look-up under the root. The prefix cache
  // exists for indexed documents only.
  sd->indexed = options.indexRootChildren;
  if (SUCCEEDED(hr) && sd->indexed) sd->prefixes = new SchemaPrefixCache();
  if (FAILED(hr)) SchemaDocRelease(sd);
  return FAILED(hr) ? hr : S_OK;
}

// Calling it again does nothing, as the first call leaves the pointers null. The index goes first
// and gives up its elements ahead of the root and the document.
void SchemaDocRelease(SchemaDoc* sd) {
  if (!sd) return;
  DropIndex(sd);
  delete sd->prefixes;
  if (sd->names) sd->names->Release();
  if (sd->root) sd->root->Release();
  if (sd->doc) sd->doc->Release();
  *sd = SchemaDoc{};
}

// Turns a namespace and a local name into the text to write, such as psk:Collated. This can change
// the document, since a prefix not yet declared is put on the root.
HRESULT MakeQName(SchemaDoc* sd, LPCWSTR ns, LPCWSTR local, BSTR* out) {
  const size_t nsLength = MeasuredLength(ns), localLength = MeasuredLength(local);
  if (!sd || !sd->names || !out || nsLength > kMaxNameChars || localLength > kMaxNameChars) return E_INVALIDARG;
  *out = nullptr;
  // Both lengths are within the limit here, so neither pointer is null.
  const View nsView(ns, nsLength);
  if (sd->prefixes)
    for (const auto& [uri, prefix] : sd->prefixes->byNamespace)
      if (Same(uri, nsView)) return OutQName(prefix, View(local, localLength), out);
  Text prefix, bound;
  HRESULT hr = PrefixOf(sd, ns, &prefix);
  // S_FALSE calls for a new prefix. S_OK with an empty one means the default namespace: there is
  // nothing to declare, and the local name is written alone.
  if (hr == S_FALSE) {
    hr = NewPrefix(sd, ns, &prefix);
  } else if (hr == S_OK && !prefix.empty()) {
    // One of the standard prefixes the document has left free: it is
    // declared on the root before its first use, so the saved document
    // resolves it.
    hr = UriAt(sd, prefix, sd->root, &bound);
    if (hr == S_FALSE) hr = DeclareOnRoot(sd, prefix, ns);
  }
  if (FAILED(hr)) return hr;
  // Stored once any declaration has succeeded, so a cached prefix can be used without asking
  // again.
  if (sd->prefixes) sd->prefixes->byNamespace.emplace_back(ns, prefix);
  return OutQName(prefix, local, out);
}

HRESULT StripNamespacePrefix(LPCWSTR qname, BSTR* out) {
  if (!out || !Measured(qname)) return E_INVALIDARG;
  const View q(qname);
  // psk:Collated gives Collated; a name without a colon is returned whole.
  const size_t colon = q.find(u':');
  const View local = colon == View::npos ? q : q.substr(colon + 1);
  *out = SysAllocStringLen(local.data(), static_cast<UINT>(local.size()));
  return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT ResolveQNamePrefix(SchemaDoc* sd, IXMLDOMNode* element, LPCWSTR qname, BSTR* uri) {
  if (!sd || !sd->names || !element || !uri || !Measured(qname)) return E_INVALIDARG;
  *uri = nullptr;
  Text found;
  HRESULT hr = NamespaceAt(sd->names, element, SplitQName(qname).prefix, &found);
  // Anything but S_OK, such as S_FALSE for an unbound prefix, leaves `uri` null.
  if (hr != S_OK) return hr;
  return OutBstr(found, uri);
}

// Appends the element first and names it afterwards. A null `local` makes an element without a
// name attribute and `ns` is then not used.
HRESULT SchemaCreateElement(SchemaDoc* sd, IXMLDOMNode* parent, LPCWSTR kind, LPCWSTR ns, LPCWSTR local,
                            IXMLDOMElement** out) {
  if (out) *out = nullptr;
  if (!sd || !sd->doc || !parent || !kind) return E_INVALIDARG;
  // The framework namespace keeps its prefix once given: the tag of each
  // kind is made once per document.
  ZeBstr made, madeUri;
  // Both are borrowed from the cache or from the two locals above, so neither is freed by hand.
  BSTR tag = nullptr, uri = nullptr;
  if (sd->prefixes) {
    for (const auto& [k, t] : sd->prefixes->tags)
      if (View(k) == View(kind)) tag = t.Get();
    if (!sd->prefixes->frameworkUri.Get()) sd->prefixes->frameworkUri.Attach(SysAllocString(kFrameworkNs));
    uri = sd->prefixes->frameworkUri.Get();
  }
  HRESULT hr = S_OK;
  if (!tag) {
    hr = MakeQName(sd, kFrameworkNs, kind, made.ReleaseAndGetAddressOf());
    if (FAILED(hr)) return hr;
    tag = made.Get();
    // `tag` goes on pointing at `made`; the cache holds a string of its own.
    if (sd->prefixes) sd->prefixes->tags.emplace_back(kind, ZeBstr(tag));
  }
  if (!uri) {
    madeUri.Attach(SysAllocString(kFrameworkNs));
    uri = madeUri.Get();
  }
  if (!tag || !uri) return E_OUTOFMEMORY;
  ComPtr<IXMLDOMNode> node;
  // createNode takes the namespace together with the tag, because a DOM node's namespace is fixed
  // when it is made.
  hr = sd->doc->createNode(I4(NODE_ELEMENT), tag, uri, node.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  ComPtr<IXMLDOMElement> element;
  hr = node->QueryInterface(IXMLDOMElement::iid, reinterpret_cast<void**>(element.ReleaseAndGetAddressOf()));
  if (SUCCEEDED(hr)) hr = parent->appendChild(element.Get(), nullptr);
  if (SUCCEEDED(hr) && local) {
    ZeBstr name;
    hr = MakeQName(sd, ns, local, name.ReleaseAndGetAddressOf());
    if (SUCCEEDED(hr)) hr = SchemaSetAttribute(sd, element.Get(), u"name", nullptr, name.Get());
  }
  // Looked at after the naming, not before: if MakeQName had to declare a prefix, DeclareOnRoot
  // has dropped the index, and the next look-up reads this child with the rest.
  if (sd->index && parent == sd->root) {
    // The new child joins the index as written (its name made from ns:local).
    SchemaRootIndex::Entry e{element, Str(kind), Str(ns), Str(local), SUCCEEDED(hr) && local != nullptr};
    sd->index->entries.push_back(std::move(e));
  }
  if (FAILED(hr)) return hr;
  if (out) *out = element.Detach();
  return S_OK;
}

// Sets the attribute by name where that gives the right namespace and otherwise builds an
// attribute node. A null text is written as an empty one.
HRESULT SchemaSetAttribute(SchemaDoc* sd, IXMLDOMElement* element, LPCWSTR qname, LPCWSTR ns, LPCWSTR text) {
  if (!sd || !sd->doc || !element || !Measured(qname)) return E_INVALIDARG;
  const View q(qname);
  const size_t colon = q.find(u':');
  // Plain names such as "name" go this way; xmlns is a declaration and does not.
  bool direct = (!ns || !*ns) && !q.empty() && colon == View::npos && q != u"xmlns";
  // Both sides of the colon must have characters, so ":type" and "xsi:" do not qualify.
  if (!direct && ns && *ns && colon != View::npos && colon > 0 && colon + 1 < q.size() && sd->names) {
    // A prefixed name whose prefix the element already sees bound to the
    // namespace gets the same attribute set by name.
    Text bound;
    // The look-up starts at the element, so the root's declarations count once it is in the tree;
    // the Value elements of SchemaAddValue are appended before their type is set.
    direct = UriAt(sd, Text(q.substr(0, colon)), element, &bound) == S_OK && Same(bound, ns);
  }
  if (direct) {
    // Set on the element directly (the elements written here get each
    // attribute once).
    ZeBstr name(qname);
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_BSTR;
    value.bstrVal = SysAllocString(text ? text : u"");
    HRESULT hr = value.bstrVal && name.Get() ? element->setAttribute(name.Get(), value) : E_OUTOFMEMORY;
    VariantClear(&value);
    return FAILED(hr) ? hr : S_OK;
  }
  ZeBstr name(qname), uri(ns ? ns : u"");
  ComPtr<IXMLDOMNode> node;
  // The general route: the attribute node carries its URI, whether or not the prefix is in scope
  // at the element.
  HRESULT hr = sd->doc->createNode(I4(NODE_ATTRIBUTE), name.Get(), uri.Get(), node.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  ComPtr<IXMLDOMAttribute> attribute;
  hr = node->QueryInterface(IXMLDOMAttribute::iid, reinterpret_cast<void**>(attribute.ReleaseAndGetAddressOf()));
  if (FAILED(hr)) return hr;
  ZeBstr value(text ? text : u"");
  hr = attribute->put_text(value.Get());
  if (SUCCEEDED(hr)) hr = element->setAttributeNode(attribute.Get(), nullptr);
  return FAILED(hr) ? hr : S_OK;
}

namespace {

// The root's children, read on the first look-up of an indexed document.
SchemaRootIndex* RootIndex(SchemaDoc* sd) {
  // Built once; afterwards SchemaCreateElement and ForgetRootChild keep it in step, until
  // DropIndex throws it away.
  if (sd->index) return sd->index;
  auto* index = new SchemaRootIndex();
  ForEachChild(sd->root, [&](IXMLDOMNode* child) -> HRESULT {
    SchemaRootIndex::Entry e;
    // The kinds a document element holds are asked of the tree first.
    for (LPCWSTR kind : {kFeature, kParameterInit, kParameterDef})
      if (ZeDomElementIs(child, kind, kFrameworkNsUtf8) == S_OK) e.kind = kind;
    if (e.kind.empty()) {
      DOMNodeType type = NODE_INVALID;
      // Text, comments and elements of other namespaces are left out; S_FALSE moves on to the next
      // child.
      if (FAILED(child->get_nodeType(&type)) || type != NODE_ELEMENT) return S_FALSE;
      ZeBstr base, uri;
      if (FAILED(child->get_baseName(base.ReleaseAndGetAddressOf())) ||
          FAILED(child->get_namespaceURI(uri.ReleaseAndGetAddressOf())) || Str(uri.Get()) != kFrameworkNs)
        return S_FALSE;
      e.kind = Str(base.Get());
    }
    Text name;
    bool present = false;
    // A missing, overlong or unresolved name leaves `named` false, and the entry is listed all the
    // same.
    if (SUCCEEDED(AttributeText(child, u"name", nullptr, &name, &present)) && present && Measured(name.c_str())) {
      ResolvedName resolved;
      // Resolved at the child, so that declarations on the child itself are taken into account.
      if (SUCCEEDED(ResolveQName(sd->names, child, name, &resolved)) && resolved.bound) {
        e.named = true;
        e.ns = std::move(resolved.ns);
        e.local = std::move(resolved.local);
      }
    }
    if (FAILED(AsElement(child, e.element.ReleaseAndGetAddressOf()))) return S_FALSE;
    index->entries.push_back(std::move(e));
    return S_FALSE;
  });
  sd->index = index;
  return index;
}

}  // namespace

// Returns 0 for the first match in document order and 1 for none. Both pass SUCCEEDED, so callers
// have to compare with 0. `out` may be null to test for existence.
HRESULT SchemaFindNamedChild(SchemaDoc* sd, IXMLDOMNode* parent, LPCWSTR kind, LPCWSTR ns, LPCWSTR local,
                             IXMLDOMElement** out) {
  if (out) *out = nullptr;
  if (!sd || !parent || !kind) return E_INVALIDARG;
  // The index answers for the root alone; sub-features, options and properties are found by
  // walking.
  if (sd->indexed && parent == sd->root) {
    // A null namespace or name is compared as an empty text.
    const std::u16string_view k(kind), n(ns ? ns : u""), l(local ? local : u"");
    for (const SchemaRootIndex::Entry& e : RootIndex(sd)->entries)
      if (e.named && Same(e.local, l) && Same(e.kind, k) && Same(e.ns, n)) {
        // The caller gets a reference of its own, apart from the one the index holds.
        if (out) {
          *out = e.element.Get();
          (*out)->AddRef();
        }
        return 0;
      }
    return 1;
  }
  HRESULT hr = ForEachChild(parent, [&](IXMLDOMNode* child) -> HRESULT {
    if (!IsKind(child, kind)) return S_FALSE;
    Text name;
    bool present = false;
    if (FAILED(AttributeText(child, u"name", nullptr, &name, &present)) || !present) return S_FALSE;
    if (!NameMatches(sd, child, name, ns, local)) return S_FALSE;
    return FAILED(AsElement(child, out)) ? S_FALSE : S_OK;
  });
  // A DOM error during the walk is reported as 1 too, like a child that is not there.
  return hr == S_OK ? 0 : 1;
}

// Takes the first child of the kind whatever its name. Unlike the named look-up it passes DOM
// errors on.
HRESULT SchemaFindFirstChild(SchemaDoc* sd, IXMLDOMNode* parent, LPCWSTR kind, IXMLDOMElement** out) {
  if (out) *out = nullptr;
  if (!sd || !parent || !kind) return E_INVALIDARG;
  HRESULT hr = ForEachChild(parent, [&](IXMLDOMNode* child) -> HRESULT {
    if (!IsKind(child, kind)) return S_FALSE;
    return AsElement(child, out);
  });
  if (FAILED(hr)) return hr;
  return hr == S_OK ? 0 : 1;
}

// Finds the Value whose xsi:type names the wanted type. The attribute's text is itself a QName and
// is resolved at the child, so xsd:integer and x:integer match alike when both prefixes stand for
// the same namespace.
HRESULT SchemaFindTypedValue(SchemaDoc* sd, IXMLDOMNode* parent, LPCWSTR typeNs, LPCWSTR typeLocal,
                             IXMLDOMElement** out) {
  if (out) *out = nullptr;
  if (!sd || !parent) return E_INVALIDARG;
  HRESULT hr = ForEachChild(parent, [&](IXMLDOMNode* child) -> HRESULT {
    if (!IsKind(child, kValue)) return S_FALSE;
    Text type;
    bool present = false;
    if (FAILED(AttributeText(child, u"type", kXsiNs, &type, &present)) || !present) return S_FALSE;
    if (!NameMatches(sd, child, type, typeNs, typeLocal)) return S_FALSE;
    return FAILED(AsElement(child, out)) ? S_FALSE : S_OK;
  });
  return hr == S_OK ? 0 : 1;
}

// For direct children of the root. The index forgets the node first, so it does not go on listing
// a child that is gone.
HRESULT SchemaRemoveChild(SchemaDoc* sd, IXMLDOMNode* node) {
  if (!sd || !sd->root || !node) return E_INVALIDARG;
  ForgetRootChild(sd, node);
  HRESULT hr = sd->root->removeChild(node, nullptr);
  return FAILED(hr) ? hr : S_OK;
}

// With `valueNs` the content is a QName, so PickOne in the keywords namespace becomes psk:PickOne
// under the prefix psk; without it the text is written as it stands, such as 100.
HRESULT SchemaAddValue(SchemaDoc* sd, IXMLDOMNode* parent, LPCWSTR type, LPCWSTR valueNs, LPCWSTR text) {
  if (!sd || !parent || !type || !text) return E_INVALIDARG;
  ComPtr<IXMLDOMElement> value;
  // Value carries a type but no name, hence the two nulls.
  HRESULT hr = SchemaCreateElement(sd, parent, kValue, nullptr, nullptr, value.ReleaseAndGetAddressOf());
  ZeBstr typeName, typeValue, content;
  if (SUCCEEDED(hr)) hr = MakeQName(sd, kXsiNs, u"type", typeName.ReleaseAndGetAddressOf());
  if (SUCCEEDED(hr)) hr = MakeQName(sd, kXsdNs, type, typeValue.ReleaseAndGetAddressOf());
  if (SUCCEEDED(hr)) hr = SchemaSetAttribute(sd, value.Get(), typeName.Get(), kXsiNs, typeValue.Get());
  if (SUCCEEDED(hr)) {
    if (valueNs) hr = MakeQName(sd, valueNs, text, content.ReleaseAndGetAddressOf());
    else content.Attach(SysAllocString(text));
  }
  if (SUCCEEDED(hr)) hr = value->put_text(content.Get());
  return FAILED(hr) ? hr : S_OK;
}

// `out` is set on success alone and is not cleared before, so the caller has to initialise it.
HRESULT SchemaAddPropertyValue(SchemaDoc* sd, IXMLDOMNode* parent, LPCWSTR ns, LPCWSTR local, LPCWSTR type,
                               LPCWSTR valueNs, LPCWSTR text, IXMLDOMElement** out) {
  ComPtr<IXMLDOMElement> property;
  HRESULT hr = SchemaCreateElement(sd, parent, kProperty, ns, local, property.ReleaseAndGetAddressOf());
  if (SUCCEEDED(hr)) hr = SchemaAddValue(sd, property.Get(), type, valueNs, text);
  if (SUCCEEDED(hr) && out) *out = property.Detach();
  return hr;
}

HRESULT SchemaAddScoredPropertyValue(SchemaDoc* sd, IXMLDOMNode* parent, LPCWSTR ns, LPCWSTR local, LPCWSTR type,
                                     LPCWSTR valueNs, LPCWSTR text) {
  ComPtr<IXMLDOMElement> property;
  HRESULT hr = SchemaCreateElement(sd, parent, kScoredProperty, ns, local, property.ReleaseAndGetAddressOf());
  if (SUCCEEDED(hr)) hr = SchemaAddValue(sd, property.Get(), type, valueNs, text);
  return hr;
}

// Writes a reference in place of a value. SchemaGetScoredPropertyText follows it to the root's
// ParameterInit of that name.
HRESULT SchemaAddScoredPropertyRef(SchemaDoc* sd, IXMLDOMNode* parent, LPCWSTR ns, LPCWSTR local, LPCWSTR refNs,
                                   LPCWSTR refLocal) {
  ComPtr<IXMLDOMElement> property;
  HRESULT hr = SchemaCreateElement(sd, parent, kScoredProperty, ns, local, property.ReleaseAndGetAddressOf());
  if (SUCCEEDED(hr)) hr = SchemaCreateElement(sd, property.Get(), kParameterRef, refNs, refLocal, nullptr);
  return hr;
}

// Removes the root's element of that kind and name when there is one.
static HRESULT RemoveNamed(SchemaDoc* sd, LPCWSTR kind, LPCWSTR ns, LPCWSTR local) {
  ComPtr<IXMLDOMElement> old;
  HRESULT hr = SchemaFindNamedChild(sd, sd->root, kind, ns, local, old.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  // Nothing to remove counts as success.
  return hr == 0 ? SchemaRemoveChild(sd, old.Get()) : S_OK;
}

// Removes the feature of that name, with its content, before adding an empty one at the end of the
// parent's children. A replaced feature therefore changes its place in the document.
HRESULT SchemaReplaceFeature(SchemaDoc* sd, LPCWSTR ns, LPCWSTR local, IXMLDOMElement** feature,
                             IXMLDOMNode* parent) {
  if (feature) *feature = nullptr;
  if (!sd || !sd->root || !local) return E_INVALIDARG;
  if (!parent) parent = sd->root;
  // A sub-feature is removed from its own parent, where it was found.
  ComPtr<IXMLDOMElement> old;
  HRESULT hr = SchemaFindNamedChild(sd, parent, kFeature, ns, local, old.ReleaseAndGetAddressOf());
  if (hr == 0) {
    // Just the root's children are indexed, so a sub-feature has no entry to remove.
    if (parent == sd->root) ForgetRootChild(sd, old.Get());
    hr = parent->removeChild(old.Get(), nullptr);
    if (SUCCEEDED(hr)) hr = S_OK;
  } else if (SUCCEEDED(hr)) {
    hr = S_OK;
  }
  if (SUCCEEDED(hr)) hr = SchemaCreateElement(sd, parent, kFeature, ns, local, feature);
  return hr;
}

HRESULT SchemaAddFeatureWithName(SchemaDoc* sd, LPCWSTR ns, LPCWSTR local, LPCWSTR display, IXMLDOMElement** feature,
                                 IXMLDOMNode* parent) {
  // Held locally until the end, so `feature` is written once all the steps have succeeded.
  ComPtr<IXMLDOMElement> f;
  HRESULT hr = SchemaReplaceFeature(sd, ns, local, f.ReleaseAndGetAddressOf(), parent);
  if (SUCCEEDED(hr) && display)
    hr = SchemaAddPropertyValue(sd, f.Get(), kKeywordsNs, u"DisplayName", u"string", nullptr, display);
  if (SUCCEEDED(hr) && feature) *feature = f.Detach();
  return hr;
}

// SelectionType goes in ahead of the display name, so it is the first property of the new feature.
HRESULT SchemaAddPickOneFeature(SchemaDoc* sd, LPCWSTR ns, LPCWSTR local, LPCWSTR display, IXMLDOMElement** feature,
                                IXMLDOMNode* parent) {
  ComPtr<IXMLDOMElement> f;
  HRESULT hr = SchemaReplaceFeature(sd, ns, local, f.ReleaseAndGetAddressOf(), parent);
  if (SUCCEEDED(hr))
    hr = SchemaAddPropertyValue(sd, f.Get(), kFrameworkNs, u"SelectionType", u"QName", kKeywordsNs, u"PickOne");
  if (SUCCEEDED(hr) && display)
    hr = SchemaAddPropertyValue(sd, f.Get(), kKeywordsNs, u"DisplayName", u"string", nullptr, display);
  if (SUCCEEDED(hr) && feature) *feature = f.Detach();
  return hr;
}

HRESULT SchemaAddOption(SchemaDoc* sd, IXMLDOMNode* feature, LPCWSTR ns, LPCWSTR local, LPCWSTR display,
                        IXMLDOMElement** option) {
  if (option) *option = nullptr;
  if (!sd || !feature) return E_INVALIDARG;
  // A second option of the same name is not added: S_FALSE comes back with `option` null, and
  // SUCCEEDED alone does not tell this from a new one. Options without a name are not compared.
  if (local && SchemaFindNamedChild(sd, feature, kOption, ns, local, nullptr) == 0) return S_FALSE;
  ComPtr<IXMLDOMElement> o;
  HRESULT hr = SchemaCreateElement(sd, feature, kOption, ns, local, o.ReleaseAndGetAddressOf());
  if (SUCCEEDED(hr) && display)
    hr = SchemaAddPropertyValue(sd, o.Get(), kKeywordsNs, u"DisplayName", u"string", nullptr, display);
  if (SUCCEEDED(hr) && option) *option = o.Detach();
  return hr;
}

HRESULT SchemaAddParameterInit(SchemaDoc* sd, LPCWSTR ns, LPCWSTR local, LPCWSTR text) {
  return SchemaSetParameterInit(sd, ns, local, u"integer", text);
}

HRESULT SchemaSetParameterInit(SchemaDoc* sd, LPCWSTR ns, LPCWSTR local, LPCWSTR type, LPCWSTR text) {
  // Checked before anything is removed, so a null argument leaves the existing parameter in place.
  if (!sd || !sd->root || !local || !type || !text) return E_INVALIDARG;
  HRESULT hr = RemoveNamed(sd, kParameterInit, ns, local);
  ComPtr<IXMLDOMElement> init;
  if (SUCCEEDED(hr)) hr = SchemaCreateElement(sd, sd->root, kParameterInit, ns, local, init.ReleaseAndGetAddressOf());
  if (SUCCEEDED(hr)) hr = SchemaAddValue(sd, init.Get(), type, nullptr, text);
  return hr;
}

// Replaces a definition of the same name; `def` receives the new, still empty element.
HRESULT SchemaAddParameterDef(SchemaDoc* sd, LPCWSTR ns, LPCWSTR local, IXMLDOMElement** def) {
  if (def) *def = nullptr;
  if (!sd || !sd->root || !local) return E_INVALIDARG;
  HRESULT hr = RemoveNamed(sd, kParameterDef, ns, local);
  if (SUCCEEDED(hr)) hr = SchemaCreateElement(sd, sd->root, kParameterDef, ns, local, def);
  return hr;
}

HRESULT SchemaGetFeatureOption(SchemaDoc* sd, LPCWSTR ns, LPCWSTR local, BSTR* optionLocal, IXMLDOMElement** feature,
                               IXMLDOMElement** option) {
  return SchemaGetFeatureOptionUnder(sd, nullptr, ns, local, nullptr, optionLocal, feature, option);
}

// The feature's first Option child is taken as the chosen one. A result of 1 stands for a missing
// feature, a missing option or an overlong option name.
HRESULT SchemaGetFeatureOptionUnder(SchemaDoc* sd, IXMLDOMNode* parent, LPCWSTR ns, LPCWSTR local, BSTR* optionNs,
                                    BSTR* optionLocal, IXMLDOMElement** feature, IXMLDOMElement** option) {
  if (optionLocal) *optionLocal = nullptr;
  if (optionNs) *optionNs = nullptr;
  if (feature) *feature = nullptr;
  if (option) *option = nullptr;
  if (!sd || !sd->root || !optionLocal) return E_INVALIDARG;
  // Null means a feature directly under the root.
  if (!parent) parent = sd->root;
  ComPtr<IXMLDOMElement> f, o;
  HRESULT hr = SchemaFindNamedChild(sd, parent, kFeature, ns, local, f.ReleaseAndGetAddressOf());
  if (hr != 0) return hr;
  hr = SchemaFindFirstChild(sd, f.Get(), kOption, o.ReleaseAndGetAddressOf());
  if (hr != 0) return hr;
  Text name;
  bool present = false;
  hr = AttributeText(o.Get(), u"name", nullptr, &name, &present);
  if (FAILED(hr)) return hr;
  if (!Measured(name.c_str())) return 1;
  hr = StripNamespacePrefix(name.c_str(), optionLocal);
  if (FAILED(hr)) return hr;
  if (optionNs) {
    // An unbound prefix names no namespace: the empty text.
    if (ResolveQNamePrefix(sd, o.Get(), name.c_str(), optionNs) != S_OK) *optionNs = SysAllocString(u"");
    // Without the namespace the local name is taken back, so that a failure hands out neither.
    if (!*optionNs) {
      SysFreeString(*optionLocal);
      *optionLocal = nullptr;
      return E_OUTOFMEMORY;
    }
  }
  // Handed over at the very end, so the earlier returns leave both null.
  if (feature) *feature = f.Detach();
  if (option) *option = o.Detach();
  return 0;
}

HRESULT SchemaGetParameterInit(SchemaDoc* sd, LPCWSTR ns, LPCWSTR local, BSTR* text) {
  return SchemaGetParameterInitText(sd, ns, local, u"integer", text);
}

// The type has to agree: a ParameterInit holding just an xsd:string gives 1 when integer is asked
// for.
HRESULT SchemaGetParameterInitText(SchemaDoc* sd, LPCWSTR ns, LPCWSTR local, LPCWSTR type, BSTR* text) {
  if (text) *text = nullptr;
  if (!type) return E_INVALIDARG;
  if (!sd || !sd->root || !text) return E_INVALIDARG;
  ComPtr<IXMLDOMElement> init, value;
  HRESULT hr = SchemaFindNamedChild(sd, sd->root, kParameterInit, ns, local, init.ReleaseAndGetAddressOf());
  if (hr != 0) return hr;
  hr = SchemaFindTypedValue(sd, init.Get(), kXsdNs, type, value.ReleaseAndGetAddressOf());
  if (hr != 0) return hr;
  return value->get_text(text);
}

HRESULT SchemaGetScoredProperty(SchemaDoc* sd, IXMLDOMNode* option, LPCWSTR local, BSTR* text) {
  return SchemaGetScoredPropertyText(sd, option, kKeywordsNs, local, u"integer", text);
}

// A scored property holds its value directly or refers to a parameter. The direct Value is tried
// first, then the ParameterRef is followed to the ParameterInit of that name, whose value must
// have the same type.
HRESULT SchemaGetScoredPropertyText(SchemaDoc* sd, IXMLDOMNode* option, LPCWSTR ns, LPCWSTR local, LPCWSTR type,
                                    BSTR* text) {
  if (text) *text = nullptr;
  if (!sd || !option || !text || !type) return E_INVALIDARG;
  ComPtr<IXMLDOMElement> property, value, ref;
  HRESULT hr = SchemaFindNamedChild(sd, option, kScoredProperty, ns, local, property.ReleaseAndGetAddressOf());
  if (hr != 0) return hr;
  if (SchemaFindTypedValue(sd, property.Get(), kXsdNs, type, value.ReleaseAndGetAddressOf()) == 0)
    return value->get_text(text);
  hr = SchemaFindFirstChild(sd, property.Get(), kParameterRef, ref.ReleaseAndGetAddressOf());
  if (hr != 0) return hr;
  Text name;
  bool present = false;
  hr = AttributeText(ref.Get(), u"name", nullptr, &name, &present);
  if (FAILED(hr)) return hr;
  if (!present) return 1;
  ZeBstr uri, refLocal;
  // This also turns away an overlong name, so the strip below gets one within the limit.
  if (ResolveQNamePrefix(sd, ref.Get(), name.c_str(), uri.ReleaseAndGetAddressOf()) != S_OK) return 1;
  hr = StripNamespacePrefix(name.c_str(), refLocal.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  return SchemaGetParameterInitText(sd, uri.Get(), refLocal.Get(), type, text);
}

namespace {

constexpr char16_t kAlphabet[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// A is 0, a is 26 and the digit 0 is 52. The padding sign counts as 0 too, so it adds no bits to
// its group.
BYTE Sextet(WCHAR c) {
  if (c >= u'A' && c <= u'Z') return static_cast<BYTE>(c - u'A');
  if (c >= u'a' && c <= u'z') return static_cast<BYTE>(c - u'a' + 26);
  if (c >= u'0' && c <= u'9') return static_cast<BYTE>(c - u'0' + 52);
  if (c == u'+') return 62;
  if (c == u'/') return 63;
  return 0;
}

}  // namespace

// `outCount` brings the room in `out` and takes back the bytes written. With `out` null nothing is
// stored and it receives the size needed, so a caller can ask first and then allocate.
HRESULT Base64DecodeW(LPCWSTR text, DWORD count, BYTE* out, DWORD* outCount) {
  if (!outCount) return E_FAIL;
  const DWORD room = out ? *outCount : 0;
  DWORD written = 0;
  DWORD i = 0;
  while (text && i < count) {
    // Line breaks are passed over between groups of four.
    if (text[i] == u'\r' || text[i] == u'\n') {
      ++i;
      continue;
    }
    // A group cut short by the count gives the bytes its characters hold.
    WCHAR g[4] = {u'=', u'=', u'=', u'='};
    DWORD have = 0;
    for (; have < 4 && i < count; ++have) g[have] = text[i++];
    // One character holds six bits, too few for a byte.
    if (have < 2) break;
    // TWFu gives 19, 22, 5 and 46, together 0x4D616E, the bytes of "Man".
    const DWORD bits = (DWORD{Sextet(g[0])} << 18) | (DWORD{Sextet(g[1])} << 12) | (DWORD{Sextet(g[2])} << 6) | Sextet(g[3]);
    // The padding tells the byte count: TQ== gives one, TWE= two.
    const int bytes = g[2] == u'=' ? 1 : g[3] == u'=' ? 2 : 3;
    for (int b = 0; b < bytes; ++b) {
      if (out) {
        // A full buffer ends the decoding with S_OK and the count that fitted.
        if (written >= room) {
          *outCount = written;
          return S_OK;
        }
        // Shifts of 16, 8 and 0 take the bytes from the top down.
        out[written] = static_cast<BYTE>(bits >> (16 - 8 * b));
      }
      ++written;
    }
  }
  *outCount = written;
  return S_OK;
}

std::u16string Base64EncodeW(const BYTE* data, size_t size) {
  std::u16string out;
  // Rounds up to whole groups: 4 bytes make 2 * 4 = 8 characters.
  out.reserve((size + 2) / 3 * 4);
  for (size_t i = 0; i < size; i += 3) {
    const size_t left = size - i;
    // Places past the end of the data count as zero and are not read.
    const DWORD bits = (DWORD{data[i]} << 16) | (left > 1 ? DWORD{data[i + 1]} << 8 : 0) | (left > 2 ? data[i + 2] : 0);
    out.push_back(kAlphabet[(bits >> 18) & 63]);
    out.push_back(kAlphabet[(bits >> 12) & 63]);
    // A lone "M" gives T and Q from its eight bits, then == to fill the group.
    out.push_back(left > 1 ? kAlphabet[(bits >> 6) & 63] : u'=');
    out.push_back(left > 2 ? kAlphabet[bits & 63] : u'=');
  }
  return out;
}

}  // namespace printschema

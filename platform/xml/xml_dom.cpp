// The DOM document over a libxml2 tree. Node objects are thin wrappers made
// on demand; the tree belongs to a shared state that lives as long as any
// wrapper of it, so a node stays valid after its document loads something
// else. Nodes taken out of the tree are kept (never freed early: a wrapper
// may still point at them) and freed with the tree.

#include <libxml/tree.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/com/com_object.h"
#include "platform/com/com.h"
#include "platform/com/stream.h"
#include "platform/strings/wide.h"
#include "platform/xml/msxml.h"

namespace {

using ze::Utf16ToUtf8;
using ze::Utf8ToUtf16;

// The pointer borrows the string's buffer and lasts as long as the string stays unchanged. Passing
// a temporary, as setAttribute does with a substr, works because the temporary lives until the
// full call expression ends.
const xmlChar* X(const std::string& s) { return reinterpret_cast<const xmlChar*>(s.c_str()); }
const char* C(const xmlChar* s) { return reinterpret_cast<const char*>(s); }
// The length comes from SysStringLen and not from a terminator, so a BSTR with an embedded null is
// converted whole. A null BSTR becomes an empty string, so callers cannot tell null from empty
// after this.
std::string Narrow(BSTR s) { return s ? Utf16ToUtf8(std::u16string_view(s, SysStringLen(s))) : std::string(); }

// Names and values are mostly ASCII: those go straight into the BSTR.
HRESULT OutString(std::string_view utf8, BSTR* out) {
  if (!out) return E_POINTER;
  // Counts the leading bytes below 0x80. If that covers the whole string, one byte is one UTF-16
  // unit: "item" gives ascii == 4 == size and is widened in place. One accented letter stops the
  // count early and sends the whole string through Utf8ToUtf16.
  size_t ascii = 0;
  while (ascii < utf8.size() && static_cast<unsigned char>(utf8[ascii]) < 0x80) ++ascii;
  // An empty string takes this branch too, as 0 == 0, and yields an allocated BSTR of length zero,
  // not null.
  if (ascii == utf8.size()) {
    *out = SysAllocStringLen(nullptr, static_cast<UINT>(utf8.size()));
    if (*out)
      for (size_t i = 0; i < utf8.size(); ++i) (*out)[i] = static_cast<WCHAR>(utf8[i]);
  } else {
    std::u16string w = Utf8ToUtf16(utf8);
    *out = SysAllocStringLen(w.data(), static_cast<UINT>(w.size()));
  }
  // A null here can just mean a failed allocation, since even empty text gets a real BSTR. The
  // caller owns the result and frees it with SysFreeString.
  return *out ? S_OK : E_OUTOFMEMORY;
}
HRESULT OutString(const std::string& utf8, BSTR* out) { return OutString(std::string_view(utf8), out); }
HRESULT OutString(const char* utf8, BSTR* out) { return OutString(std::string_view(utf8 ? utf8 : ""), out); }
// A null libxml2 string passes through the char overload and comes out as an empty BSTR, so absent
// names, prefixes and URIs need no test at the call sites.
HRESULT OutString(const xmlChar* utf8, BSTR* out) { return OutString(C(utf8), out); }

HRESULT OutVariantString(std::string_view utf8, VARIANT* out) {
  if (!out) return E_POINTER;
  // The variant is made empty before anything can fail, and its type is set after the BSTR exists.
  // On an error the caller holds an empty variant that can be cleared without freeing a stray
  // pointer.
  VariantInit(out);
  BSTR b;
  HRESULT hr = OutString(utf8, &b);
  if (FAILED(hr)) return hr;
  out->vt = VT_BSTR;
  out->bstrVal = b;
  return S_OK;
}

// xmlNodeGetContent hands back a buffer the caller owns, and null for some nodes. It is copied
// into the string and freed here, so the result does not depend on the tree.
std::string Content(xmlNodePtr n) {
  xmlChar* c = xmlNodeGetContent(n);
  std::string s = c ? C(c) : "";
  xmlFree(c);
  return s;
}

// The text of an element or attribute: a view of its one text child where
// it has just that (the usual case), else gathered into `scratch`.
std::string_view ContentView(xmlNodePtr n, std::string& scratch) {
  if (n->type == XML_ELEMENT_NODE || n->type == XML_ATTRIBUTE_NODE) {
    // An element or attribute with no children has empty text, and no libxml2 call is needed to
    // find that out.
    xmlNodePtr c = n->children;
    if (!c) return {};
    // The view points into the tree: it holds until that text node is changed or freed. Two
    // children, as in "a<b/>", or a single CDATA child fail this test and are gathered into the
    // scratch string, whose lifetime then bounds the view.
    if (!c->next && c->type == XML_TEXT_NODE && c->content) return C(c->content);
  }
  scratch = Content(n);
  return scratch;
}

// Strips just the four characters XML counts as white space, so a no-break space stays. For " a
// b\n" the bounds end at 1 and 4 and the result is "a b"; text that is all space gives an empty
// view, because both loops stop at a == b.
std::string_view TrimXmlSpace(std::string_view s) {
  auto sp = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  size_t a = 0, b = s.size();
  while (a < b && sp(s[a])) ++a;
  while (b > a && sp(s[b - 1])) --b;
  return s.substr(a, b - a);
}

// Whether "prefix:local" (or "local" without a prefix) is `q`, without building it.
bool QualifiedNameIs(const xmlChar* prefix, const xmlChar* local, std::string_view q) {
  const std::string_view l = local ? C(local) : "";
  if (!prefix) return q == l;
  const std::string_view p = C(prefix);
  // The size test comes first so that q[p.size()] is known to lie inside q. For prefix "a", local
  // "id" and q "a:id" the sizes are 4 == 1 + 1 + 2, then "a", the colon and "id" are compared in
  // turn.
  return q.size() == p.size() + 1 + l.size() && q.substr(0, p.size()) == p && q[p.size()] == ':' &&
         q.substr(p.size() + 1) == l;
}

std::string QualifiedName(xmlNodePtr n) {
  std::string local = n->name ? C(n->name) : "";
  if (n->ns && n->ns->prefix) return std::string(C(n->ns->prefix)) + ":" + local;
  return local;
}

// Text of a VARIANT handed to a setter.
HRESULT VariantText(const VARIANT& v, std::string* out) {
  // Just these types are converted; others, VT_EMPTY and VT_NULL included, give E_INVALIDARG and
  // leave the output string as it was. Booleans become the XML words "true" and "false", not -1
  // and 0.
  switch (v.vt) {
    case VT_BSTR: *out = Narrow(v.bstrVal); return S_OK;
    case VT_I4: *out = std::to_string(v.lVal); return S_OK;
    case VT_UI4: *out = std::to_string(v.ulVal); return S_OK;
    case VT_INT: *out = std::to_string(v.intVal); return S_OK;
    case VT_BOOL: *out = v.boolVal ? "true" : "false"; return S_OK;
    default: return E_INVALIDARG;
  }
}

// The tree and what the document's properties say about queries.
struct DomState {
  // Owned by this state and freed in its destructor. Wrappers hold the state through a shared_ptr,
  // so none of them can outlive the tree it points into.
  xmlDocPtr doc;
  // Each node once: a node kept here is marked through its _private
  // field, which nothing else of this layer or libxml2 uses.
  std::vector<xmlNodePtr> detached;
  // Namespaces of attributes made before they belong to an element, and
  // declarations dropped as redundant (a wrapper may still show one).
  std::vector<xmlNsPtr> loose_ns;

  explicit DomState(xmlDocPtr d) : doc(d) {}
  ~DomState() {
    // A detached node may since have been put into another detached
    // subtree; free only the tops, and look before freeing anything.
    std::vector<xmlNodePtr> tops;
    // A listed node that has a parent by now is freed along with that parent, either in the
    // document or in another detached subtree. The parents are all read before the first free,
    // because afterwards a listed node may already be gone.
    for (xmlNodePtr n : detached)
      if (!n->parent) tops.push_back(n);
    // Detached nodes go before the document: libxml2 may have taken their names from the
    // document's dictionary, and xmlFreeNode consults that document to decide what to free. The
    // loose namespaces go last, when no node is left that points at one.
    for (xmlNodePtr n : tops) xmlFreeNode(n);
    xmlFreeDoc(doc);
    for (xmlNsPtr ns : loose_ns) xmlFreeNs(ns);
  }
  void Keep(xmlNodePtr n) {
    // The list keeps a node even after it is linked back into a tree. A node that is removed,
    // appended and removed again meets its own mark here and stays listed once; a second entry
    // would be freed twice by the destructor.
    if (n->_private == this) return;
    n->_private = this;
    detached.push_back(n);
  }
  // The way a node leaves the tree when a wrapper may exist for it: unlinked, so that its parent
  // pointer is null and the destructor sees it as a top, then recorded so that it is freed in the
  // end.
  void Detach(xmlNodePtr n) {
    xmlUnlinkNode(n);
    Keep(n);
  }
};

class DomDocument;

// Identifies our own node objects behind an interface pointer.
constexpr IID kNodeImplIid = {0x5a1c07e2, 0x4b8f, 0x4e0b, {0x9d, 0x3a, 0x61, 0x7c, 0x2e, 0x90, 0x11, 0x42}};

struct NodeRef {
  // Holding this keeps the whole tree alive, not just the one node, so parents and siblings can
  // still be walked after the document object has moved on to another tree.
  std::shared_ptr<DomState> state;
  xmlNodePtr node = nullptr;   // for a namespace declaration: its element
  xmlNsPtr ns_decl = nullptr;  // set for a namespace declaration shown as an attribute
};

// The internal face of both node classes. It is reached through a private interface id instead of
// a cast from the COM pointer, which could as well belong to some other implementation of the
// interface.
class NodeBase {
 public:
  virtual ~NodeBase() = default;
  virtual const NodeRef& Ref() const = 0;
};

// Returns null for a null pointer or an object of another implementation. Our QueryInterface
// answers this id without AddRef, so the result is borrowed: it must not be released and holds as
// long as the caller's own reference does.
NodeBase* ImplOf(IUnknown* p) {
  void* impl = nullptr;
  // The void pointer must hold exactly a NodeBase*, which is why both QueryInterface methods cast
  // to NodeBase before storing it. These classes have several bases, and a pointer to a different
  // base would be off by an offset.
  if (!p || FAILED(p->QueryInterface(kNodeImplIid, &impl))) return nullptr;
  return static_cast<NodeBase*>(impl);
}

// Both hand out a new reference that the caller must release. Apart from the document itself, each
// call makes a new object, so two interface pointers for one tree node generally differ and cannot
// be compared to test whether the nodes are the same.
HRESULT Wrap(DomDocument* owner, const std::shared_ptr<DomState>& state, xmlNodePtr node, IXMLDOMNode** out);
HRESULT WrapNs(DomDocument* owner, const std::shared_ptr<DomState>& state, xmlNodePtr element, xmlNsPtr ns, IXMLDOMNode** out);

// A snapshot: the items are filled in once by the method that makes the list, and later changes to
// the tree do not show in it. Each item is a wrapper that keeps its node usable even if the node
// is removed meanwhile.
class NodeList final : public ze::ComObject<IXMLDOMNodeList> {
 public:
  std::vector<ComPtr<IXMLDOMNode>> items;

  HRESULT STDMETHODCALLTYPE get_item(LONG index, IXMLDOMNode** item) override {
    if (!item) return E_POINTER;
    *item = nullptr;
    // Out of range is S_FALSE with a null item, not a failure code, so callers that loop with
    // SUCCEEDED must also look at the pointer.
    if (index < 0 || static_cast<size_t>(index) >= items.size()) return S_FALSE;
    *item = items[static_cast<size_t>(index)].Get();
    (*item)->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_length(LONG* length) override {
    if (!length) return E_POINTER;
    *length = static_cast<LONG>(items.size());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE nextNode(IXMLDOMNode** next) override {
    HRESULT hr = get_item(static_cast<LONG>(cursor_), next);
    // The cursor moves just when an item was handed out. At the end it stays at the item count,
    // and repeated calls go on giving S_FALSE until reset.
    if (hr == S_OK) ++cursor_;
    return hr;
  }
  HRESULT STDMETHODCALLTYPE reset() override {
    cursor_ = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get__newEnum(IUnknown**) override { return E_NOTIMPL; }

 private:
  ~NodeList() = default;
  size_t cursor_ = 0;
};

// Holds copies of the error values from the moment get_parseError was called, so it stays as it is
// when the document loads something else. An error code of S_OK stands for no error.
class ParseError final : public ze::ComObject<IXMLDOMParseError> {
 public:
  ParseError(HRESULT code, std::string reason, LONG line, LONG column)
      : code_(code), reason_(std::move(reason)), line_(line), column_(column) {}
  HRESULT STDMETHODCALLTYPE get_errorCode(LONG* code) override { return Out(code, code_); }
  HRESULT STDMETHODCALLTYPE get_url(BSTR* url) override { return OutString(std::string(), url); }
  HRESULT STDMETHODCALLTYPE get_reason(BSTR* reason) override { return OutString(reason_, reason); }
  HRESULT STDMETHODCALLTYPE get_srcText(BSTR* text) override { return OutString(std::string(), text); }
  HRESULT STDMETHODCALLTYPE get_line(LONG* line) override { return Out(line, line_); }
  HRESULT STDMETHODCALLTYPE get_linepos(LONG* column) override { return Out(column, column_); }
  HRESULT STDMETHODCALLTYPE get_filepos(LONG* position) override { return Out(position, 0); }

 private:
  ~ParseError() = default;
  static HRESULT Out(LONG* p, LONG v) {
    if (!p) return E_POINTER;
    *p = v;
    return S_OK;
  }
  HRESULT code_;
  std::string reason_;
  LONG line_, column_;
};

// For elements and attributes the children are replaced by one text node; other node types have
// their content overwritten in place. The element case detaches old children instead of freeing
// them, so a wrapper of a removed child still works.
HRESULT SetNodeText(const NodeRef& r, const std::string& text) {
  xmlNodePtr n = r.node;
  if (n->type == XML_ELEMENT_NODE || n->type == XML_ATTRIBUTE_NODE) {
    // The old children may have wrappers: keep them, detached.
    for (xmlNodePtr c = n->children; c;) {
      // The next pointer is read before the child is unlinked, since unlinking clears it.
      xmlNodePtr next = c->next;
      if (n->type == XML_ELEMENT_NODE) {
        r.state->Detach(c);
      } else {
        xmlUnlinkNode(c);
        xmlFreeNode(c);  // attribute text is never handed out
      }
      c = next;
    }
    // The text node is built directly so that the text stays literal. xmlNodeSetContentLen reads
    // entity references when given an element or attribute, so a value such as "a&b" could not go
    // through it unescaped.
    xmlNodePtr t = xmlNewDocTextLen(r.state->doc, X(text), static_cast<int>(text.size()));
    if (!t) return E_OUTOFMEMORY;
    // With all old children unlinked, the new node is both first and last child, and its own
    // sibling links are already null.
    t->parent = n;
    n->children = n->last = t;
    return S_OK;
  }
  // On text, CDATA, comment and processing instruction nodes the content is stored as it stands,
  // with no parsing of references.
  xmlNodeSetContentLen(n, X(text), static_cast<int>(text.size()));
  return S_OK;
}


// Moves each use of one declaration in a subtree, by elements and by their attributes, to another.
// It has to run before the old declaration is taken off its element, or nodes would refer to a
// namespace the tree no longer declares.
void RepointNs(xmlNodePtr n, xmlNsPtr from, xmlNsPtr to) {
  if (n->type != XML_ELEMENT_NODE) return;
  if (n->ns == from) n->ns = to;
  for (xmlAttrPtr a = n->properties; a; a = a->next)
    if (a->ns == from) a->ns = to;
  for (xmlNodePtr c = n->children; c; c = c->next) RepointNs(c, from, to);
}

// A subtree that joins a tree drops the declarations its new ancestors
// already make (same prefix, same URI), as the Windows DOM writes them once.
void DropRedundantNs(DomState& state, xmlNodePtr n) {
  if (n->type != XML_ELEMENT_NODE) return;
  // A pointer to the link, not to the entry, so the first declaration and later ones are removed
  // the same way. After a removal the link stays where it is, because it already leads to the next
  // entry.
  xmlNsPtr* link = &n->nsDef;
  while (xmlNsPtr ns = *link) {
    // The search starts at the parent; starting at the element itself would find the very
    // declaration under test. A subtree top without an element parent has nothing outside to
    // compare with and keeps all its declarations.
    xmlNsPtr outer = n->parent && n->parent->type == XML_ELEMENT_NODE ? xmlSearchNs(state.doc, n->parent, ns->prefix) : nullptr;
    if (outer && xmlStrEqual(outer->href, ns->href)) {
      // Example: under <r xmlns:p="u">, a joining <p:x xmlns:p="u"> is pointed at the outer
      // declaration and loses its own. With a different URI the declaration stays, since the same
      // prefix then has another meaning.
      RepointNs(n, ns, outer);
      *link = ns->next;
      ns->next = nullptr;
      state.loose_ns.push_back(ns);
    } else {
      link = &ns->next;
    }
  }
  // Children come after their parent, so they are compared with the declarations the parent has
  // kept.
  for (xmlNodePtr c = n->children; c; c = c->next) DropRedundantNs(state, c);
}

// The IXMLDOMNode methods, shared by the document object and the node
// objects. `Bases` are the interfaces the class answers; the methods here
// override IXMLDOMNode's in all of them.
template <class... Bases>
class NodeCore : public Bases..., public NodeBase {
 public:
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    // The decremented value is held in a local because the object, and refs_ with it, is gone
    // after the delete. Dropping the last wrapper frees no node; that happens when the last
    // reference to the tree's state goes.
    ULONG n = --refs_;
    if (n == 0) delete this;
    return n;
  }

  HRESULT STDMETHODCALLTYPE get_nodeName(BSTR* name) override {
    const NodeRef& r = Ref();
    // Declarations are tested first in these methods, because for them the node field is the
    // declaring element: without the test they would answer with the element's name or value.
    if (r.ns_decl) return OutString(NsDeclName(r.ns_decl), name);
    switch (r.node->type) {
      case XML_ELEMENT_NODE:
      case XML_ATTRIBUTE_NODE: return OutString(QualifiedName(r.node), name);
      case XML_TEXT_NODE: return OutString(std::string("#text"), name);
      case XML_CDATA_SECTION_NODE: return OutString(std::string("#cdata-section"), name);
      case XML_COMMENT_NODE: return OutString(std::string("#comment"), name);
      case XML_DOCUMENT_NODE: return OutString(std::string("#document"), name);
      case XML_PI_NODE: return OutString(r.node->name, name);
      default: return OutString(std::string(), name);
    }
  }
  HRESULT STDMETHODCALLTYPE get_nodeValue(VARIANT* value) override {
    if (!value) return E_POINTER;
    const NodeRef& r = Ref();
    if (r.ns_decl) return OutVariantString(C(r.ns_decl->href), value);
    // Elements and documents have no value of their own, which is reported as VT_NULL with
    // S_FALSE. Their text is had through get_text.
    if (r.node->type == XML_ELEMENT_NODE || r.node->type == XML_DOCUMENT_NODE) {
      VariantInit(value);
      value->vt = VT_NULL;
      return S_FALSE;
    }
    return OutVariantString(Content(r.node), value);
  }
  HRESULT STDMETHODCALLTYPE put_nodeValue(VARIANT value) override {
    const NodeRef& r = Ref();
    // The types without a value are refused before the variant is converted, so a caller gets
    // E_FAIL here even when the variant's type is unsupported as well.
    if (r.ns_decl || r.node->type == XML_ELEMENT_NODE || r.node->type == XML_DOCUMENT_NODE) return E_FAIL;
    std::string text;
    HRESULT hr = VariantText(value, &text);
    return FAILED(hr) ? hr : SetText(text);
  }
  HRESULT STDMETHODCALLTYPE get_nodeType(DOMNodeType* type) override {
    if (!type) return E_POINTER;
    const NodeRef& r = Ref();
    if (r.ns_decl) {
      *type = NODE_ATTRIBUTE;
      return S_OK;
    }
    switch (r.node->type) {
      case XML_ELEMENT_NODE: *type = NODE_ELEMENT; break;
      case XML_ATTRIBUTE_NODE: *type = NODE_ATTRIBUTE; break;
      case XML_TEXT_NODE: *type = NODE_TEXT; break;
      case XML_CDATA_SECTION_NODE: *type = NODE_CDATA_SECTION; break;
      case XML_PI_NODE: *type = NODE_PROCESSING_INSTRUCTION; break;
      case XML_COMMENT_NODE: *type = NODE_COMMENT; break;
      case XML_DOCUMENT_NODE: *type = NODE_DOCUMENT; break;
      default: *type = NODE_INVALID; break;
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_parentNode(IXMLDOMNode** parent) override {
    const NodeRef& r = Ref();
    if (!parent) return E_POINTER;
    *parent = nullptr;
    // An attribute does have a parent link in libxml2, but the DOM does not count its element as a
    // parent, so it gets S_FALSE just like a declaration or a node outside any tree.
    if (r.ns_decl || r.node->type == XML_ATTRIBUTE_NODE || !r.node->parent) return S_FALSE;
    return Wrap(Owner(), r.state, r.node->parent, parent);
  }
  HRESULT STDMETHODCALLTYPE get_childNodes(IXMLDOMNodeList** children) override {
    if (!children) return E_POINTER;
    // Attributes and declarations get an empty list, not an error. The new list carries the one
    // reference that passes to the caller.
    auto* list = new NodeList();
    if (!Ref().ns_decl && Ref().node->type != XML_ATTRIBUTE_NODE)
      for (xmlNodePtr c = Ref().node->children; c; c = c->next) {
        // Hidden nodes, such as a DTD, are left out here, in Step and in hasChildNodes alike. The
        // three have to agree, or a caller would find children in one way and not in another.
        if (!Visible(c)) continue;
        ComPtr<IXMLDOMNode> item;
        Wrap(Owner(), Ref().state, c, item.ReleaseAndGetAddressOf());
        list->items.push_back(std::move(item));
      }
    *children = list;
    return S_OK;
  }
  // The flag tells Step which way to go on when the node it lands on is hidden. A first child must
  // be sought forwards and a last child backwards; the wrong direction would run off the end at
  // once.
  HRESULT STDMETHODCALLTYPE get_firstChild(IXMLDOMNode** child) override { return Step(child, [](xmlNodePtr n) { return n->children; }, true); }
  HRESULT STDMETHODCALLTYPE get_lastChild(IXMLDOMNode** child) override { return Step(child, [](xmlNodePtr n) { return n->last; }, false); }
  HRESULT STDMETHODCALLTYPE get_previousSibling(IXMLDOMNode** sibling) override { return Step(sibling, [](xmlNodePtr n) { return n->prev; }, false); }
  HRESULT STDMETHODCALLTYPE get_nextSibling(IXMLDOMNode** sibling) override { return Step(sibling, [](xmlNodePtr n) { return n->next; }, true); }
  HRESULT STDMETHODCALLTYPE get_attributes(IXMLDOMNamedNodeMap** attributes) override;
  HRESULT STDMETHODCALLTYPE insertBefore(IXMLDOMNode* new_child, VARIANT ref_child, IXMLDOMNode** out_new_child) override {
    IUnknown* ref = (ref_child.vt == VT_UNKNOWN || ref_child.vt == 9) ? ref_child.punkVal : nullptr;
    NodeBase* ref_impl = ImplOf(ref);
    // A reference object was given but is not one of our nodes. This is refused, since treating it
    // like an absent reference would append the child in the wrong place without a word.
    if (ref && !ref_impl) return E_INVALIDARG;
    // The reference must be a direct child of this node, because Link splices around it without
    // checking that again.
    if (ref_impl && (ref_impl->Ref().ns_decl || ref_impl->Ref().node->parent != Ref().node)) return E_INVALIDARG;
    return Link(new_child, ref_impl ? ref_impl->Ref().node : nullptr, out_new_child);
  }
  HRESULT STDMETHODCALLTYPE replaceChild(IXMLDOMNode* new_child, IXMLDOMNode* old_child, IXMLDOMNode** out_old_child) override {
    NodeBase* old_impl = ImplOf(old_child);
    if (!new_child || !old_impl || old_impl->Ref().ns_decl || old_impl->Ref().node->parent != Ref().node) return E_INVALIDARG;
    xmlNodePtr old = old_impl->Ref().node;
    // The new node is put in front of the old one before the old one is detached, so a failing
    // Link leaves the old child in its place.
    HRESULT hr = Link(new_child, old, nullptr);
    if (FAILED(hr)) return hr;
    Ref().state->Detach(old);
    if (out_old_child) {
      *out_old_child = old_child;
      old_child->AddRef();
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE removeChild(IXMLDOMNode* child, IXMLDOMNode** old_child) override {
    NodeBase* impl = ImplOf(child);
    if (!impl || impl->Ref().ns_decl || impl->Ref().node->parent != Ref().node || impl->Ref().node->type == XML_ATTRIBUTE_NODE)
      return E_INVALIDARG;
    // The node is kept by the state after removal, so it stays usable through its wrapper and can
    // be appended again even if the caller does not ask for it back.
    Ref().state->Detach(impl->Ref().node);
    if (old_child) {
      *old_child = child;
      child->AddRef();
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE appendChild(IXMLDOMNode* new_child, IXMLDOMNode** out_new_child) override {
    return Link(new_child, nullptr, out_new_child);
  }
  HRESULT STDMETHODCALLTYPE hasChildNodes(VARIANT_BOOL* has) override {
    if (!has) return E_POINTER;
    bool any = false;
    if (!Ref().ns_decl && Ref().node->type != XML_ATTRIBUTE_NODE)
      for (xmlNodePtr c = Ref().node->children; c && !any; c = c->next) any = Visible(c);
    *has = any ? VARIANT_TRUE : VARIANT_FALSE;
    return any ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE get_ownerDocument(IXMLDOMDocument** document) override;
  HRESULT STDMETHODCALLTYPE cloneNode(VARIANT_BOOL deep, IXMLDOMNode** clone) override {
    if (!clone) return E_POINTER;
    *clone = nullptr;
    const NodeRef& r = Ref();
    // From here on the node is known to be neither a declaration nor a document.
    if (r.ns_decl || r.node->type == XML_DOCUMENT_NODE) return E_NOTIMPL;
    // In xmlDocCopyNode 1 copies the whole subtree, while 2 copies the element with its attributes
    // and namespaces but no children. A shallow clone of <a x="1"><b/></a> is thus <a x="1"/>.
    xmlNodePtr copy = r.node->type == XML_ATTRIBUTE_NODE
                          ? reinterpret_cast<xmlNodePtr>(xmlCopyProp(nullptr, reinterpret_cast<xmlAttrPtr>(r.node)))
                          : xmlDocCopyNode(r.node, r.state->doc, deep ? 1 : 2);
    if (!copy) return E_OUTOFMEMORY;
    // The copy stands alone with no parent, so the document is set here and the state is told to
    // free it; nothing else in the tree leads to it.
    copy->doc = r.state->doc;
    r.state->Keep(copy);
    return Wrap(Owner(), r.state, copy, clone);
  }
  HRESULT STDMETHODCALLTYPE get_nodeTypeString(BSTR* type) override {
    DOMNodeType t;
    get_nodeType(&t);
    // Indexed by the numeric value of DOMNodeType, so the order must follow that enumeration: 0 is
    // the invalid type with an empty name, 1 element, 2 attribute, 3 text, up to 12 for notation.
    static const char* const kNames[] = {"", "element", "attribute", "text", "cdatasection", "entityreference", "entity",
                                         "processinginstruction", "comment", "document", "documenttype", "documentfragment", "notation"};
    return OutString(std::string(kNames[t]), type);
  }
  HRESULT STDMETHODCALLTYPE get_text(BSTR* text) override {
    if (!text) return E_POINTER;
    std::string scratch;
    // The scratch string must be declared out here, since the view may point into it while the
    // BSTR is made.
    return OutString(TextView(scratch), text);
  }
  HRESULT STDMETHODCALLTYPE put_text(BSTR text) override {
    if (Ref().ns_decl || Ref().node->type == XML_DOCUMENT_NODE) return E_FAIL;
    return SetText(Narrow(text));
  }
  HRESULT STDMETHODCALLTYPE get_specified(VARIANT_BOOL* specified) override {
    if (!specified) return E_POINTER;
    *specified = VARIANT_TRUE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_definition(IXMLDOMNode** definition) override {
    if (definition) *definition = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_nodeTypedValue(VARIANT* value) override {
    if (!value) return E_POINTER;
    return OutVariantString(Text(), value);
  }
  HRESULT STDMETHODCALLTYPE put_nodeTypedValue(VARIANT value) override {
    std::string text;
    HRESULT hr = VariantText(value, &text);
    return FAILED(hr) ? hr : SetText(text);
  }
  HRESULT STDMETHODCALLTYPE get_dataType(VARIANT* type) override {
    if (!type) return E_POINTER;
    VariantInit(type);
    type->vt = VT_NULL;
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE put_dataType(BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_xml(BSTR* xml) override {
    if (!xml) return E_POINTER;
    const NodeRef& r = Ref();
    if (r.ns_decl) return OutString(NsDeclName(r.ns_decl) + "=\"" + C(r.ns_decl->href) + "\"", xml);
    std::string out;
    // The document is written with its XML declaration through the document dump; other nodes are
    // dumped alone through a buffer. Both give UTF-8, which is then converted for the BSTR.
    if (r.node->type == XML_DOCUMENT_NODE) {
      xmlChar* mem = nullptr;
      int size = 0;
      xmlDocDumpMemoryEnc(r.state->doc, &mem, &size, "UTF-8");
      if (mem) out.assign(C(mem), static_cast<size_t>(size));
      xmlFree(mem);
    } else {
      xmlBufferPtr buf = xmlBufferCreate();
      if (!buf) return E_OUTOFMEMORY;
      // Level 0 and format 0: no indentation is added, so the output has just the white space that
      // is in the tree.
      xmlNodeDump(buf, r.state->doc, r.node, 0, 0);
      out.assign(C(xmlBufferContent(buf)), static_cast<size_t>(xmlBufferLength(buf)));
      xmlBufferFree(buf);
    }
    return OutString(out, xml);
  }
  HRESULT STDMETHODCALLTYPE transformNode(IXMLDOMNode*, BSTR* result) override {
    if (result) *result = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE selectNodes(BSTR query, IXMLDOMNodeList** result) override;
  HRESULT STDMETHODCALLTYPE selectSingleNode(BSTR query, IXMLDOMNode** result) override;
  HRESULT STDMETHODCALLTYPE get_parsed(VARIANT_BOOL* parsed) override {
    if (!parsed) return E_POINTER;
    *parsed = VARIANT_TRUE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_namespaceURI(BSTR* uri) override {
    const NodeRef& r = Ref();
    if (r.ns_decl) return OutString(std::string("http://www.w3.org/2000/xmlns/"), uri);
    // The type is tested before ns is read: a document node is really an xmlDoc, whose fields
    // after the common head differ from those of xmlNode. A node with no namespace gives an empty
    // string with S_OK.
    bool named = r.node->type == XML_ELEMENT_NODE || r.node->type == XML_ATTRIBUTE_NODE;
    return OutString(named && r.node->ns ? r.node->ns->href : nullptr, uri);
  }
  HRESULT STDMETHODCALLTYPE get_prefix(BSTR* prefix) override {
    const NodeRef& r = Ref();
    if (r.ns_decl) return OutString(std::string(r.ns_decl->prefix ? "xmlns" : ""), prefix);
    bool named = r.node->type == XML_ELEMENT_NODE || r.node->type == XML_ATTRIBUTE_NODE;
    return OutString(named && r.node->ns ? r.node->ns->prefix : nullptr, prefix);
  }
  HRESULT STDMETHODCALLTYPE get_baseName(BSTR* name) override {
    const NodeRef& r = Ref();
    // The declaration xmlns:p has the base name "p", and the default declaration has "xmlns". This
    // fits get_prefix, which gives "xmlns" for the first and an empty string for the second.
    if (r.ns_decl) return OutString(r.ns_decl->prefix ? C(r.ns_decl->prefix) : "xmlns", name);
    // Processing instructions are included here, unlike in get_prefix, because their target is a
    // name without a namespace.
    bool named = r.node->type == XML_ELEMENT_NODE || r.node->type == XML_ATTRIBUTE_NODE || r.node->type == XML_PI_NODE;
    return OutString(named ? r.node->name : nullptr, name);
  }
  HRESULT STDMETHODCALLTYPE transformNodeToObject(IXMLDOMNode*, VARIANT) override { return E_NOTIMPL; }

 protected:
  virtual ~NodeCore() = default;
  // The document that new wrappers are tied to: the document object gives itself, a node gives the
  // document it was made for.
  virtual DomDocument* Owner() = 0;

  static std::string NsDeclName(xmlNsPtr ns) { return ns->prefix ? std::string("xmlns:") + C(ns->prefix) : std::string("xmlns"); }
  // Nodes the Windows DOM shows: no DTD or entity declarations.
  static bool Visible(xmlNodePtr n) {
    switch (n->type) {
      case XML_ELEMENT_NODE:
      case XML_TEXT_NODE:
      case XML_CDATA_SECTION_NODE:
      case XML_PI_NODE:
      case XML_COMMENT_NODE: return true;
      default: return false;
    }
  }
  template <class F>
  HRESULT Step(IXMLDOMNode** out, F next, bool forward) {
    if (!out) return E_POINTER;
    *out = nullptr;
    const NodeRef& r = Ref();
    // Attributes are siblings of each other in libxml2, but the DOM gives them no siblings or
    // children. Without this test, get_nextSibling on an attribute would step to the next
    // attribute.
    if (r.ns_decl || r.node->type == XML_ATTRIBUTE_NODE) return S_FALSE;
    xmlNodePtr n = next(r.node);
    while (n && !Visible(n)) n = forward ? n->next : n->prev;
    if (!n) return S_FALSE;
    return Wrap(Owner(), r.state, n, out);
  }

  std::string Text() {
    std::string scratch;
    return std::string(TextView(scratch));
  }
  // As Text, without a copy where the tree holds the text as it stands.
  std::string_view TextView(std::string& scratch) {
    // The view may lead into the tree or into the caller's scratch string, so it must be used
    // before either changes. Text() is there for callers that change the node afterwards.
    const NodeRef& r = Ref();
    if (r.ns_decl) return C(r.ns_decl->href);
    // A document answers with the text of its root element, and with nothing when it has no root.
    xmlNodePtr n = r.node->type == XML_DOCUMENT_NODE ? xmlDocGetRootElement(r.state->doc) : r.node;
    if (!n) return {};
    const std::string_view s = ContentView(n, scratch);
    // Just elements are trimmed; text nodes and attributes give their text exactly. The setting is
    // looked up on each call, so changing it affects wrappers that already exist.
    return (n->type == XML_ELEMENT_NODE && !PreserveWhiteSpace()) ? TrimXmlSpace(s) : s;
  }
  virtual bool PreserveWhiteSpace() = 0;

  HRESULT SetText(const std::string& text) { return SetNodeText(Ref(), text); }

  // Puts new_child under this node, before `before` (null: at the end).
  HRESULT Link(IXMLDOMNode* new_child, xmlNodePtr before, IXMLDOMNode** out) {
    if (out) *out = nullptr;
    // All checks come before the first change to the links, so a refused call leaves both the node
    // and this tree as they were.
    NodeBase* impl = ImplOf(new_child);
    if (!impl) return E_INVALIDARG;
    const NodeRef& r = Ref();
    if (r.ns_decl || (r.node->type != XML_ELEMENT_NODE && r.node->type != XML_DOCUMENT_NODE)) return E_FAIL;
    const NodeRef& c = impl->Ref();
    // Attributes are attached through setAttributeNode, and documents are not linked as children
    // at all.
    if (c.ns_decl || c.node->type == XML_ATTRIBUTE_NODE || c.node->type == XML_DOCUMENT_NODE) return E_INVALIDARG;
    xmlNodePtr node = c.node;
    if (c.state != r.state) {
      // From another document: a copy joins this one.
      node = xmlDocCopyNode(c.node, r.state->doc, 1);
      if (!node) return E_OUTOFMEMORY;
      // The copy is recorded as soon as it exists: should a check below refuse it, the state still
      // frees it. The caller's wrapper goes on showing the original in its own tree, and the node
      // handed back through out is the copy.
      r.state->Keep(node);
    }
    for (xmlNodePtr a = r.node; a; a = a->parent)
      if (a == node) return E_INVALIDARG;  // a node cannot go inside itself
    if (r.node->type == XML_DOCUMENT_NODE && node->type == XML_ELEMENT_NODE && xmlDocGetRootElement(r.state->doc) &&
        xmlDocGetRootElement(r.state->doc) != node)
      return E_FAIL;  // one document element
    // Putting a node in front of itself changes nothing. Going on would unlink it and then link it
    // to itself.
    if (node == before) return S_OK;
    // Taking the node out first makes a move within one parent work. The neighbours of the
    // insertion point are read after this, so they are right even when the node stood just ahead
    // of it.
    xmlUnlinkNode(node);
    // Linked by hand: libxml2's own helpers merge adjacent text nodes and
    // free one of them, which a wrapper may hold.
    node->parent = r.node;
    // Four links are set: the node's own two, the previous sibling's next or else the parent's
    // first child, and the next sibling's prev. Example: for A, C with B put before C, B gets prev
    // A and next C, then A.next and C.prev become B.
    if (before) {
      node->next = before;
      node->prev = before->prev;
      if (before->prev) before->prev->next = node;
      else r.node->children = node;
      before->prev = node;
    } else {
      node->next = nullptr;
      node->prev = r.node->last;
      if (r.node->last) r.node->last->next = node;
      else r.node->children = node;
      r.node->last = node;
    }
    if (node->type == XML_ELEMENT_NODE) {
      // A bare element that declares its own namespace (one made by
      // createNode) has nothing to reconcile.
      const bool bare = !node->children && !node->properties &&
                        (!node->ns || (node->nsDef == node->ns && !node->nsDef->next));
      // A moved subtree may use namespaces declared on its former ancestors. This call gives such
      // nodes a declaration that can be seen from the new place, and has to run after linking
      // because it looks up through the parents.
      if (!bare) xmlReconciliateNs(r.state->doc, node);
      // Runs after reconciling, so declarations that step has just added are compared with the
      // ancestors as well.
      DropRedundantNs(*r.state, node);
    }
    if (out) return Wrap(Owner(), r.state, node, out);
    return S_OK;
  }

 private:
  // Starts at one, for whoever made the object. That is why Wrap can store a new object in its out
  // parameter with no AddRef.
  std::atomic<ULONG> refs_{1};
};

// The document object. It can change trees in its lifetime: each parse gives it a new DomState,
// while wrappers made earlier keep the state they were made with. It holds no references to its
// wrappers, so there is no reference cycle.
class DomDocument final : public NodeCore<IXMLDOMDocument2> {
 public:
  DomDocument() : state_(std::make_shared<DomState>(xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0")))) {
    // The document node stands for this object in the shared node methods. The state and the node
    // must change together, as LoadBytes does, or methods would use a node from one tree with the
    // state of another.
    ref_.state = state_;
    ref_.node = reinterpret_cast<xmlNodePtr>(state_->doc);
  }

  const NodeRef& Ref() const override { return ref_; }
  std::vector<std::pair<std::string, std::string>> selection_namespaces;
  bool preserve_white_space = false;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    // Answered without AddRef, as ImplOf expects: it returns a plain pointer, and a count added
    // here would not be released by anyone.
    if (IsEqualIID(riid, kNodeImplIid)) {
      *ppv = static_cast<NodeBase*>(this);
      return S_OK;
    }
    if (IsEqualIID(riid, IUnknown::iid) || IsEqualIID(riid, IXMLDOMNode::iid) || IsEqualIID(riid, IXMLDOMDocument::iid) ||
        IsEqualIID(riid, IXMLDOMDocument2::iid)) {
      *ppv = static_cast<IXMLDOMDocument2*>(this);
      AddRef();
      return S_OK;
    }
    // Lets the document be passed where a stream is wanted. The stream is a separate object
    // holding the XML as serialised at this query; asking again serialises the document again.
    if (IsEqualIID(riid, IStream::iid) || IsEqualIID(riid, ISequentialStream::iid)) {
      std::string xml = Serialize();
      IStream* stream = nullptr;
      HRESULT hr = ZeCreateMemoryStream(xml.data(), xml.size(), &stream);
      if (FAILED(hr)) return hr;
      *ppv = stream;
      return S_OK;
    }
    return E_NOINTERFACE;
  }

  HRESULT STDMETHODCALLTYPE get_doctype(IXMLDOMDocumentType** type) override {
    if (type) *type = nullptr;
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE get_implementation(IXMLDOMImplementation** impl) override {
    if (impl) *impl = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_documentElement(IXMLDOMElement** element) override {
    if (!element) return E_POINTER;
    *element = nullptr;
    xmlNodePtr root = xmlDocGetRootElement(state_->doc);
    if (!root) return S_FALSE;
    ComPtr<IXMLDOMNode> node;
    HRESULT hr = Wrap(this, state_, root, node.ReleaseAndGetAddressOf());
    if (FAILED(hr)) return hr;
    // The typed pointer carries its own reference, and the ComPtr lets go of the first one on
    // return. The create methods below hand out their results in the same way.
    return node->QueryInterface(IXMLDOMElement::iid, reinterpret_cast<void**>(element));
  }
  HRESULT STDMETHODCALLTYPE putref_documentElement(IXMLDOMElement* element) override {
    NodeBase* impl = ImplOf(element);
    if (!impl) return E_INVALIDARG;
    xmlNodePtr root = xmlDocGetRootElement(state_->doc);
    // The old root has to go first, since Link refuses a second document element. It is detached,
    // not freed, and wrappers of it go on working.
    if (root && root != impl->Ref().node) state_->Detach(root);
    return appendChild(element, nullptr);
  }
  HRESULT STDMETHODCALLTYPE createElement(BSTR tag_name, IXMLDOMElement** element) override {
    if (!element) return E_POINTER;
    *element = nullptr;
    ComPtr<IXMLDOMNode> node;
    HRESULT hr = NewNode(NODE_ELEMENT, Narrow(tag_name), std::string(), node.ReleaseAndGetAddressOf());
    if (FAILED(hr)) return hr;
    return node->QueryInterface(IXMLDOMElement::iid, reinterpret_cast<void**>(element));
  }
  HRESULT STDMETHODCALLTYPE createDocumentFragment(IXMLDOMDocumentFragment** f) override {
    if (f) *f = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE createTextNode(BSTR data, IXMLDOMText** text) override {
    if (!text) return E_POINTER;
    *text = nullptr;
    ComPtr<IXMLDOMNode> node;
    HRESULT hr = NewNode(NODE_TEXT, Narrow(data), std::string(), node.ReleaseAndGetAddressOf());
    if (FAILED(hr)) return hr;
    return node->QueryInterface(IXMLDOMText::iid, reinterpret_cast<void**>(text));
  }
  HRESULT STDMETHODCALLTYPE createComment(BSTR, IXMLDOMComment** c) override {
    if (c) *c = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE createCDATASection(BSTR, IXMLDOMCDATASection** c) override {
    if (c) *c = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE createProcessingInstruction(BSTR, BSTR, IXMLDOMProcessingInstruction** pi) override {
    if (pi) *pi = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE createAttribute(BSTR name, IXMLDOMAttribute** attribute) override {
    if (!attribute) return E_POINTER;
    *attribute = nullptr;
    ComPtr<IXMLDOMNode> node;
    HRESULT hr = NewNode(NODE_ATTRIBUTE, Narrow(name), std::string(), node.ReleaseAndGetAddressOf());
    if (FAILED(hr)) return hr;
    return node->QueryInterface(IXMLDOMAttribute::iid, reinterpret_cast<void**>(attribute));
  }
  HRESULT STDMETHODCALLTYPE createEntityReference(BSTR, IXMLDOMEntityReference** e) override {
    if (e) *e = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE getElementsByTagName(BSTR name, IXMLDOMNodeList** elements) override;
  HRESULT STDMETHODCALLTYPE createNode(VARIANT type, BSTR name, BSTR namespace_uri, IXMLDOMNode** node) override {
    if (!node) return E_POINTER;
    *node = nullptr;
    if (type.vt != VT_I4 && type.vt != VT_INT && type.vt != VT_I2) return E_INVALIDARG;
    // A VT_I2 variant fills just 16 bits of the union, so reading it as a LONG could take in stray
    // upper bits. The other two types admitted above are both 32 bits wide.
    LONG t = type.vt == VT_I2 ? type.iVal : type.lVal;
    // A document's nodes come in a few namespaces: their UTF-8 forms are kept.
    const std::u16string_view uri(namespace_uri ? namespace_uri : u"", SysStringLen(namespace_uri));
    KnownUri* known = nullptr;
    // Sizes are compared before the memory, so memcmp reads no more than either string has. A null
    // or empty URI matches a slot that is still unused, whose UTF-8 form is rightly empty.
    for (KnownUri& k : known_uris_)
      if (k.wide.size() == uri.size() && std::memcmp(k.wide.data(), uri.data(), uri.size() * sizeof(WCHAR)) == 0)
        known = &k;
    if (!known) {
      // Four slots are filled in turn: with all slots unused, the first four new URIs go to 0 to 3
      // and the fifth overwrites slot 0. A document that uses more than four still works, at the
      // cost of converting again.
      known = &known_uris_[next_uri_++ % std::size(known_uris_)];
      known->wide.assign(uri);
      known->utf8 = Utf16ToUtf8(uri);
    }
    // The URI is passed as a reference into the slot, which holds because NewNode does not touch
    // the cache.
    return NewNode(static_cast<DOMNodeType>(t), Narrow(name), known->utf8, node);
  }
  HRESULT STDMETHODCALLTYPE nodeFromID(BSTR, IXMLDOMNode** node) override {
    if (node) *node = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE load(VARIANT source, VARIANT_BOOL* loaded) override;
  HRESULT STDMETHODCALLTYPE get_readyState(LONG* state) override {
    if (!state) return E_POINTER;
    *state = 4;  // complete: loading is synchronous
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_parseError(IXMLDOMParseError** error) override {
    if (!error) return E_POINTER;
    *error = new ParseError(error_code_, error_reason_, error_line_, error_column_);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_url(BSTR* url) override {
    if (url) *url = nullptr;
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE get_async(VARIANT_BOOL* async) override {
    if (!async) return E_POINTER;
    *async = async_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_async(VARIANT_BOOL async) override {
    async_ = async;  // kept for the asker; loading is synchronous anyway
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE abort() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE loadXML(BSTR xml, VARIANT_BOOL* loaded) override {
    // A BSTR is UTF-16 in memory, so a little-endian byte order mark is put in front to tell the
    // parser how to read the bytes. The length in bytes is twice SysStringLen, so "<a/>" becomes 2
    // + 8 = 10 bytes.
    std::string bytes("\xFF\xFE", 2);
    bytes.append(reinterpret_cast<const char*>(xml ? xml : u""), size_t{SysStringLen(xml)} * 2);
    return LoadBytes(bytes.data(), bytes.size(), loaded);
  }
  HRESULT STDMETHODCALLTYPE save(VARIANT destination) override {
    if (destination.vt != VT_UNKNOWN && destination.vt != 9) return E_INVALIDARG;
    if (!destination.punkVal) return E_INVALIDARG;
    ComPtr<ISequentialStream> stream;
    HRESULT hr = destination.punkVal->QueryInterface(ISequentialStream::iid, reinterpret_cast<void**>(stream.ReleaseAndGetAddressOf()));
    if (FAILED(hr)) return E_INVALIDARG;
    std::string xml = Serialize();
    ULONG written = 0;
    hr = stream->Write(xml.data(), static_cast<ULONG>(xml.size()), &written);
    // A stream may report success after taking fewer bytes than offered. That counts as a failure
    // here, because the XML written would be cut off.
    if (SUCCEEDED(hr) && written != xml.size()) hr = E_FAIL;
    return FAILED(hr) ? hr : S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_validateOnParse(VARIANT_BOOL* v) override { return Flag(v, VARIANT_FALSE); }
  HRESULT STDMETHODCALLTYPE put_validateOnParse(VARIANT_BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE get_resolveExternals(VARIANT_BOOL* v) override { return Flag(v, VARIANT_FALSE); }
  // Turning external resolution off is accepted, as that is the state already reported. Turning it
  // on is refused, so a caller learns that it will not happen.
  HRESULT STDMETHODCALLTYPE put_resolveExternals(VARIANT_BOOL resolve) override { return resolve ? E_FAIL : S_OK; }
  HRESULT STDMETHODCALLTYPE get_preserveWhiteSpace(VARIANT_BOOL* v) override {
    return Flag(v, preserve_white_space ? VARIANT_TRUE : VARIANT_FALSE);
  }
  HRESULT STDMETHODCALLTYPE put_preserveWhiteSpace(VARIANT_BOOL preserve) override {
    // Used at two moments: the parser reads it during a load, so it must be set before loading to
    // affect the tree, while the trimming in get_text follows the value at the time of the call.
    preserve_white_space = preserve != VARIANT_FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_onreadystatechange(VARIANT) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_ondataavailable(VARIANT) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_ontransformnode(VARIANT) override { return E_NOTIMPL; }

  HRESULT STDMETHODCALLTYPE get_namespaces(IXMLDOMSchemaCollection** n) override {
    if (n) *n = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_schemas(VARIANT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE putref_schemas(VARIANT) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE validate(IXMLDOMParseError** e) override {
    if (e) *e = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE setProperty(BSTR name, VARIANT value) override;
  HRESULT STDMETHODCALLTYPE getProperty(BSTR name, VARIANT* value) override;

  HRESULT NewNode(DOMNodeType type, const std::string& name, const std::string& uri, IXMLDOMNode** out);

 protected:
  DomDocument* Owner() override { return this; }
  bool PreserveWhiteSpace() override { return preserve_white_space; }

 private:
  ~DomDocument() override = default;
  static HRESULT Flag(VARIANT_BOOL* out, VARIANT_BOOL v) {
    if (!out) return E_POINTER;
    *out = v;
    return S_OK;
  }
  std::string Serialize() {
    xmlChar* mem = nullptr;
    int size = 0;
    xmlDocDumpMemoryEnc(state_->doc, &mem, &size, "UTF-8");
    std::string xml = mem ? std::string(C(mem), static_cast<size_t>(size)) : std::string();
    xmlFree(mem);
    return xml;
  }
  HRESULT LoadBytes(const void* data, size_t size, VARIANT_BOOL* loaded) {
    if (loaded) *loaded = VARIANT_FALSE;
    ze::xml::ParseFailure failure;
    // The white space setting is taken as it stands now. Parsing finishes before any member
    // changes, so the current tree stays in use throughout.
    ze::xml::XmlDocPtr doc = ze::xml::ParseXmlDocument(data, size, preserve_white_space, &failure);
    // A failed load leaves an empty document, as a fresh one.
    xmlDocPtr tree = doc ? doc.release() : xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
    if (!tree) return E_OUTOFMEMORY;
    // Replacing the pointer drops this object's share of the old tree. If wrappers still hold it
    // the tree lives on, otherwise it is freed here with its detached nodes.
    state_ = std::make_shared<DomState>(tree);
    ref_.state = state_;
    ref_.node = reinterpret_cast<xmlNodePtr>(tree);
    // The error fields are written on success too, which clears what an earlier failed load left
    // behind.
    error_code_ = SUCCEEDED(failure.hr) ? S_OK : failure.hr;
    error_reason_ = failure.message;
    error_line_ = failure.line;
    error_column_ = failure.column;
    // A parse error is S_FALSE, which SUCCEEDED accepts. Callers have to look at the loaded flag
    // or at get_parseError to notice it.
    if (FAILED(failure.hr)) return S_FALSE;
    if (loaded) *loaded = VARIANT_TRUE;
    return S_OK;
  }

  std::shared_ptr<DomState> state_;
  NodeRef ref_;
  struct KnownUri {
    std::u16string wide;
    std::string utf8;
  };
  KnownUri known_uris_[4];
  size_t next_uri_ = 0;
  // The namespace string as it was set, kept because getProperty must return the same text and the
  // parsed pairs have lost its quoting, spacing and any default declaration.
  std::string selection_text_;
  VARIANT_BOOL async_ = VARIANT_TRUE;
  HRESULT error_code_ = S_OK;
  std::string error_reason_;
  LONG error_line_ = 0, error_column_ = 0;
};

// One class serves all node types and implements the element, attribute and text interfaces
// together. The three each contain IXMLDOMNode, so conversions have to name the path, and
// QueryInterface decides by the node's type which of them a caller may see.
class DomNode final : public NodeCore<IXMLDOMElement, IXMLDOMAttribute, IXMLDOMText> {
 public:
  DomNode(DomDocument* owner, NodeRef ref) : owner_(owner), ref_(std::move(ref)) {}
  const NodeRef& Ref() const override { return ref_; }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (IsEqualIID(riid, kNodeImplIid)) {
      *ppv = static_cast<NodeBase*>(this);
      return S_OK;
    }
    // A declaration refers to its element but poses as an attribute, so its type is settled before
    // the interfaces are matched.
    xmlElementType t = ref_.ns_decl ? XML_ATTRIBUTE_NODE : ref_.node->type;
    // IUnknown and IXMLDOMNode are both given by way of the element base whatever the node type,
    // so an object returns the same IUnknown pointer each time, as COM requires. Comments and
    // processing instructions get no more than these two.
    if (IsEqualIID(riid, IUnknown::iid) || IsEqualIID(riid, IXMLDOMNode::iid)) {
      *ppv = static_cast<IXMLDOMElement*>(this);
    } else if (IsEqualIID(riid, IXMLDOMElement::iid) && t == XML_ELEMENT_NODE) {
      *ppv = static_cast<IXMLDOMElement*>(this);
    } else if (IsEqualIID(riid, IXMLDOMAttribute::iid) && t == XML_ATTRIBUTE_NODE) {
      *ppv = static_cast<IXMLDOMAttribute*>(this);
    } else if ((IsEqualIID(riid, IXMLDOMText::iid) || IsEqualIID(riid, IXMLDOMCharacterData::iid)) &&
               (t == XML_TEXT_NODE || t == XML_CDATA_SECTION_NODE)) {
      *ppv = static_cast<IXMLDOMText*>(this);
    } else {
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }

  // IXMLDOMElement
  HRESULT STDMETHODCALLTYPE get_tagName(BSTR* name) override { return get_nodeName(name); }
  HRESULT STDMETHODCALLTYPE getAttribute(BSTR name, VARIANT* value) override {
    if (!value) return E_POINTER;
    VariantInit(value);
    std::string q = Narrow(name);
    // Declarations are looked up first, because libxml2 keeps them apart from the attributes and
    // FindAttribute would not find "xmlns:p".
    if (xmlNsPtr ns = FindNsDecl(q)) return OutVariantString(C(ns->href), value);
    if (xmlAttrPtr a = FindAttribute(q)) {
      std::string scratch;
      return OutVariantString(ContentView(reinterpret_cast<xmlNodePtr>(a), scratch), value);
    }
    value->vt = VT_NULL;
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE setAttribute(BSTR name, VARIANT value) override {
    if (ref_.ns_decl || ref_.node->type != XML_ELEMENT_NODE) return E_FAIL;
    std::string q = Narrow(name), text;
    HRESULT hr = VariantText(value, &text);
    if (FAILED(hr)) return hr;
    if (q.empty()) return E_INVALIDARG;
    if (q == "xmlns" || q.rfind("xmlns:", 0) == 0) {
      // "xmlns:p" is longer than 5 characters and gives substr(6) = "p"; plain "xmlns" has exactly
      // 5 and gives an empty prefix, the default namespace.
      std::string prefix = q.size() > 5 ? q.substr(6) : std::string();
      if (xmlNsPtr ns = FindNsDecl(q)) {
        xmlFree(const_cast<xmlChar*>(ns->href));
        ns->href = xmlStrdup(X(text));
        return S_OK;
      }
      return xmlNewNs(ref_.node, X(text), prefix.empty() ? nullptr : X(prefix)) ? S_OK : E_FAIL;
    }
    if (xmlAttrPtr a = FindAttribute(q)) {
      // An existing attribute keeps its node and gets new text, so wrappers of it show the new
      // value.
      return SetNodeText(NodeRef{ref_.state, reinterpret_cast<xmlNodePtr>(a), nullptr}, text);
    }
    size_t colon = q.find(':');
    xmlNsPtr ns = nullptr;
    std::string local = q;
    if (colon != std::string::npos) {
      // For "p:id" the colon is at 1, so "p" is looked up from this element outwards through its
      // ancestors, and the attribute is made with the local name "id". A name without a colon gets
      // no namespace, since default declarations do not apply to attributes.
      ns = xmlSearchNs(ref_.state->doc, ref_.node, X(q.substr(0, colon)));
      if (!ns) return E_FAIL;  // an undeclared prefix
      local = q.substr(colon + 1);
    }
    return xmlNewNsProp(ref_.node, ns, X(local), X(text)) ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT STDMETHODCALLTYPE removeAttribute(BSTR name) override {
    if (ref_.ns_decl || ref_.node->type != XML_ELEMENT_NODE) return E_FAIL;
    xmlAttrPtr a = FindAttribute(Narrow(name));
    if (!a) return S_FALSE;
    // Detached and not freed, so a wrapper got earlier from getAttributeNode can still read its
    // value. Declarations are not found by the lookup above and give S_FALSE.
    ref_.state->Detach(reinterpret_cast<xmlNodePtr>(a));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE getAttributeNode(BSTR name, IXMLDOMAttribute** attribute) override {
    if (!attribute) return E_POINTER;
    *attribute = nullptr;
    xmlAttrPtr a = FindAttribute(Narrow(name));
    if (!a) return S_FALSE;
    ComPtr<IXMLDOMNode> node;
    HRESULT hr = Wrap(owner_.Get(), ref_.state, reinterpret_cast<xmlNodePtr>(a), node.ReleaseAndGetAddressOf());
    return FAILED(hr) ? hr : node->QueryInterface(IXMLDOMAttribute::iid, reinterpret_cast<void**>(attribute));
  }
  HRESULT STDMETHODCALLTYPE setAttributeNode(IXMLDOMAttribute* attribute, IXMLDOMAttribute** old) override {
    if (old) *old = nullptr;
    NodeBase* impl = ImplOf(attribute);
    if (!impl || impl->Ref().ns_decl || impl->Ref().node->type != XML_ATTRIBUTE_NODE || ref_.node->type != XML_ELEMENT_NODE)
      return E_INVALIDARG;
    xmlNodePtr a = impl->Ref().node;
    if (a->parent) return E_FAIL;  // already some element's
    // An attribute made in another tree belongs to that tree's state, which would free it in the
    // end even while it hung on this element.
    if (impl->Ref().state != ref_.state) return E_INVALIDARG;
    if (a->ns) {
      // The element's own view of the namespace: the same prefix, else any
      // prefix it sees for the URI, else a declaration on the element.
      xmlNsPtr seen = xmlSearchNs(ref_.state->doc, ref_.node, a->ns->prefix);
      // Example: the attribute is p:x with URI "u", and the element sees "u" under the prefix q
      // but has no p. The attribute then takes the declaration of q and becomes q:x.
      if (!seen || !xmlStrEqual(seen->href, a->ns->href)) seen = xmlSearchNsByHref(ref_.state->doc, ref_.node, a->ns->href);
      // A declaration without a prefix cannot serve an attribute, so it counts as not found and
      // one with the attribute's own prefix is added to the element.
      if (!seen || !seen->prefix) seen = xmlNewNs(ref_.node, a->ns->href, a->ns->prefix);
      if (!seen) return E_FAIL;  // the prefix is the element's own for another URI
      a->ns = seen;
    }
    // Looked up after the namespace is settled, because that can change the prefix and with it the
    // qualified name. The old attribute must be taken out beforehand: xmlAddChild frees an
    // attribute it replaces, and a wrapper may still hold it.
    if (xmlAttrPtr existing = FindAttribute(QualifiedName(a))) ref_.state->Detach(reinterpret_cast<xmlNodePtr>(existing));
    return xmlAddChild(ref_.node, a) ? S_OK : E_FAIL;  // attributes are never merged
  }
  HRESULT STDMETHODCALLTYPE removeAttributeNode(IXMLDOMAttribute* attribute, IXMLDOMAttribute** removed) override {
    if (removed) *removed = nullptr;
    NodeBase* impl = ImplOf(attribute);
    if (!impl || impl->Ref().ns_decl || impl->Ref().node->parent != ref_.node) return E_INVALIDARG;
    ref_.state->Detach(impl->Ref().node);
    if (removed) {
      *removed = attribute;
      attribute->AddRef();
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE getElementsByTagName(BSTR name, IXMLDOMNodeList** elements) override;
  HRESULT STDMETHODCALLTYPE normalize() override { return S_OK; }

  // IXMLDOMAttribute
  HRESULT STDMETHODCALLTYPE get_name(BSTR* name) override { return get_nodeName(name); }
  HRESULT STDMETHODCALLTYPE get_value(VARIANT* value) override { return get_nodeValue(value); }
  HRESULT STDMETHODCALLTYPE put_value(VARIANT value) override { return put_nodeValue(value); }

  // IXMLDOMCharacterData, IXMLDOMText
  HRESULT STDMETHODCALLTYPE get_data(BSTR* data) override { return get_text(data); }
  HRESULT STDMETHODCALLTYPE put_data(BSTR data) override { return put_text(data); }
  // Counted in UTF-16 units, as DOM lengths are, not in the tree's UTF-8 bytes: an accented letter
  // of two bytes counts 1, and a character beyond the basic plane counts 2.
  HRESULT STDMETHODCALLTYPE get_length(LONG* length) override {
    if (!length) return E_POINTER;
    *length = static_cast<LONG>(Utf8ToUtf16(Text()).size());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE substringData(LONG, LONG, BSTR*) override { return E_NOTIMPL; }
  // Text() makes a copy before SetText replaces the content it came from. On a text node nothing
  // is trimmed, so "a " with "b" appended gives "a b".
  HRESULT STDMETHODCALLTYPE appendData(BSTR data) override { return SetText(Text() + Narrow(data)); }
  HRESULT STDMETHODCALLTYPE insertData(LONG, BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE deleteData(LONG, LONG) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE replaceData(LONG, LONG, BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE splitText(LONG, IXMLDOMText** right) override {
    if (right) *right = nullptr;
    return E_NOTIMPL;
  }

  xmlAttrPtr FindAttribute(const std::string& qname) const {
    // Attributes hang on elements alone. The properties field is not meaningful on other node
    // types, so they must be turned away before it is read.
    if (ref_.ns_decl || ref_.node->type != XML_ELEMENT_NODE) return nullptr;
    for (xmlAttrPtr a = ref_.node->properties; a; a = a->next)
      if (QualifiedNameIs(a->ns ? a->ns->prefix : nullptr, a->name, qname)) return a;
    return nullptr;
  }
  xmlNsPtr FindNsDecl(const std::string& qname) const {
    // Names that do not begin with "xmlns" are dismissed without building a string for each
    // declaration. The full comparison below still decides, so "xmlnsfoo" passes this test but
    // matches nothing.
    if (ref_.ns_decl || ref_.node->type != XML_ELEMENT_NODE || qname.rfind("xmlns", 0) != 0) return nullptr;
    for (xmlNsPtr ns = ref_.node->nsDef; ns; ns = ns->next)
      if (NsDeclName(ns) == qname) return ns;
    return nullptr;
  }

 protected:
  DomDocument* Owner() override { return owner_.Get(); }
  bool PreserveWhiteSpace() override { return owner_->preserve_white_space; }

 private:
  ~DomNode() override = default;
  // Keeps the document object alive while any of its nodes is held, since Owner() and the white
  // space setting are asked of it. The tree itself is held separately through the state in ref_.
  ComPtr<DomDocument> owner_;
  NodeRef ref_;
};

HRESULT Wrap(DomDocument* owner, const std::shared_ptr<DomState>& state, xmlNodePtr node, IXMLDOMNode** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!node) return S_FALSE;
  // The document node of the current tree is shown as the document object itself, so walking up
  // from a node ends at the same object. For a node of an earlier tree the states differ, and its
  // document node gets an ordinary wrapper.
  if (node == reinterpret_cast<xmlNodePtr>(state->doc) && owner->Ref().state == state) {
    owner->AddRef();
    *out = static_cast<IXMLDOMDocument2*>(owner);
    return S_OK;
  }
  *out = static_cast<IXMLDOMElement*>(new DomNode(owner, NodeRef{state, node, nullptr}));
  return S_OK;
}

// The node field carries the declaring element and ns_decl the declaration; a set ns_decl is what
// makes the methods treat the wrapper as an attribute.
HRESULT WrapNs(DomDocument* owner, const std::shared_ptr<DomState>& state, xmlNodePtr element, xmlNsPtr ns, IXMLDOMNode** out) {
  *out = static_cast<IXMLDOMElement*>(new DomNode(owner, NodeRef{state, element, ns}));
  return S_OK;
}

// Unlike NodeList this is a live view: nothing is stored but the element, and each call walks its
// declarations and attributes anew. Removing an attribute during a walk by index therefore shifts
// those after it down by one.
class NamedNodeMap final : public ze::ComObject<IXMLDOMNamedNodeMap> {
 public:
  NamedNodeMap(DomDocument* owner, NodeRef element) : owner_(owner), element_(std::move(element)) {}


  HRESULT STDMETHODCALLTYPE getNamedItem(BSTR name, IXMLDOMNode** item) override {
    if (!item) return E_POINTER;
    *item = nullptr;
    std::string q = Narrow(name);
    LONG n = Count();
    // Goes through get_item so that declarations and attributes are searched in one order and by
    // the name they show to callers. Each step walks the lists from the start, which is fine for
    // the few attributes an element has.
    for (LONG i = 0; i < n; ++i) {
      ComPtr<IXMLDOMNode> node;
      get_item(i, node.ReleaseAndGetAddressOf());
      ZeBstr node_name;
      node->get_nodeName(node_name.ReleaseAndGetAddressOf());
      if (Narrow(node_name.Get()) == q) {
        *item = node.Detach();
        return S_OK;
      }
    }
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE setNamedItem(IXMLDOMNode*, IXMLDOMNode** out) override {
    if (out) *out = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE removeNamedItem(BSTR name, IXMLDOMNode** removed) override {
    ComPtr<IXMLDOMNode> node;
    HRESULT hr = getNamedItem(name, node.ReleaseAndGetAddressOf());
    // Cleared after the lookup and before the early return, so a caller gets null whenever nothing
    // was removed.
    if (removed) *removed = nullptr;
    if (hr != S_OK) return hr;
    NodeBase* impl = ImplOf(node.Get());
    if (impl->Ref().ns_decl) return E_FAIL;  // declarations stay
    element_.state->Detach(impl->Ref().node);
    if (removed) *removed = node.Detach();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_item(LONG index, IXMLDOMNode** item) override {
    if (!item) return E_POINTER;
    *item = nullptr;
    if (index < 0) return S_FALSE;
    LONG i = 0;
    // One index runs over two lists, declarations first. With one declaration and two attributes,
    // index 0 is the declaration and 1 and 2 are the attributes; Count() must cover the same two
    // lists.
    for (xmlNsPtr ns = element_.node->nsDef; ns; ns = ns->next, ++i)
      if (i == index) return WrapNs(owner_.Get(), element_.state, element_.node, ns, item);
    for (xmlAttrPtr a = element_.node->properties; a; a = a->next, ++i)
      if (i == index) return Wrap(owner_.Get(), element_.state, reinterpret_cast<xmlNodePtr>(a), item);
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE get_length(LONG* length) override {
    if (!length) return E_POINTER;
    *length = Count();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE getQualifiedItem(BSTR base_name, BSTR namespace_uri, IXMLDOMNode** item) override {
    if (!item) return E_POINTER;
    *item = nullptr;
    // Matches real attributes by local name and URI, whatever prefix they use. A null or empty URI
    // finds an attribute without a namespace; declarations are not searched here.
    const std::string local = Narrow(base_name), uri = Narrow(namespace_uri);
    for (xmlAttrPtr a = element_.node->properties; a; a = a->next) {
      const char* href = a->ns && a->ns->href ? C(a->ns->href) : "";
      if (local == C(a->name) && uri == href) return Wrap(owner_.Get(), element_.state, reinterpret_cast<xmlNodePtr>(a), item);
    }
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE removeQualifiedItem(BSTR, BSTR, IXMLDOMNode** removed) override {
    if (removed) *removed = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE nextNode(IXMLDOMNode** next) override {
    // The cursor is a position and not a node, so it follows the live list: it rests at the end
    // after S_FALSE, and an attribute added later can still be reached.
    HRESULT hr = get_item(cursor_, next);
    if (hr == S_OK) ++cursor_;
    return hr;
  }
  HRESULT STDMETHODCALLTYPE reset() override {
    cursor_ = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get__newEnum(IUnknown**) override { return E_NOTIMPL; }

 private:
  ~NamedNodeMap() = default;
  LONG Count() const {
    LONG n = 0;
    for (xmlNsPtr ns = element_.node->nsDef; ns; ns = ns->next) ++n;
    for (xmlAttrPtr a = element_.node->properties; a; a = a->next) ++n;
    return n;
  }
  ComPtr<DomDocument> owner_;
  NodeRef element_;
  LONG cursor_ = 0;
};

// Defined here and not in the class body because it needs NamedNodeMap and DomDocument to be
// complete types. Nodes that are not elements give S_FALSE and a null map.
template <class... Bases>
HRESULT NodeCore<Bases...>::get_attributes(IXMLDOMNamedNodeMap** attributes) {
  if (!attributes) return E_POINTER;
  *attributes = nullptr;
  if (Ref().ns_decl || Ref().node->type != XML_ELEMENT_NODE) return S_FALSE;
  *attributes = new NamedNodeMap(Owner(), Ref());
  return S_OK;
}

template <class... Bases>
HRESULT NodeCore<Bases...>::get_ownerDocument(IXMLDOMDocument** document) {
  // Names the path through IXMLDOMDocument2 and adds a reference for the caller, as Owner() itself
  // returns a plain pointer.
  if (!document) return E_POINTER;
  *document = static_cast<IXMLDOMDocument2*>(Owner());
  Owner()->AddRef();
  return S_OK;
}

// Replaces libxml2's default handler, which prints to stderr. A bad query is reported to the
// caller by the HRESULT alone.
void SilentXPathError(void*, xmlErrorPtr) {}

// Runs an XPath query from `ref` with the document's selection namespaces.
HRESULT Select(DomDocument* owner, const NodeRef& ref, BSTR query, std::vector<ComPtr<IXMLDOMNode>>* out, bool first_only) {
  if (!query) return E_INVALIDARG;
  if (ref.ns_decl) return E_FAIL;
  xmlXPathContextPtr ctx = xmlXPathNewContext(ref.state->doc);
  if (!ctx) return E_OUTOFMEMORY;
  ctx->error = SilentXPathError;
  // A relative query such as "b/c" starts at this node, while one beginning with "/" starts at the
  // document.
  ctx->node = ref.node;
  // Prefixes in a query are resolved through these pairs and not through the declarations in the
  // document, so a query that uses a prefix fails until SelectionNamespaces has been set.
  for (const auto& [prefix, uri] : owner->selection_namespaces) xmlXPathRegisterNs(ctx, X(prefix), X(uri));
  std::string expr = Narrow(query);
  xmlXPathObjectPtr result = xmlXPathEvalExpression(X(expr), ctx);
  HRESULT hr = S_OK;
  if (!result) {
    hr = E_FAIL;  // not a valid expression, or an undeclared prefix
  } else if (result->type != XPATH_NODESET) {
    hr = E_FAIL;  // a query here must select nodes
  } else if (xmlNodeSetPtr set = result->nodesetval) {
    // An empty or null node set passes through with S_OK and no output. Finding nothing is not an
    // error at this level.
    for (int i = 0; i < set->nodeNr; ++i) {
      xmlNodePtr n = set->nodeTab[i];
      ComPtr<IXMLDOMNode> node;
      if (n->type == XML_NAMESPACE_DECL) {
        // The set holds a copy; show the element's own declaration.
        auto* copy = reinterpret_cast<xmlNsPtr>(n);
        // In an XPath result libxml2 uses the next field of a namespace copy to point at the
        // element it was found on, not at another declaration. The copy dies with the result, so a
        // wrapper must not refer to it.
        auto* element = reinterpret_cast<xmlNodePtr>(copy->next);
        xmlNsPtr found = nullptr;
        for (xmlNsPtr d = element ? element->nsDef : nullptr; d && !found; d = d->next)
          if (xmlStrEqual(d->prefix, copy->prefix)) found = d;
        // A declaration inherited from an ancestor is not in this element's own list, so such an
        // entry is passed over.
        if (!found) continue;
        WrapNs(owner, ref.state, element, found, node.ReleaseAndGetAddressOf());
      } else {
        Wrap(owner, ref.state, n, node.ReleaseAndGetAddressOf());
      }
      out->push_back(std::move(node));
      // Stops after the first wrapper is made and not after the first entry, so a namespace entry
      // that was passed over does not use up the single result.
      if (first_only) break;
    }
  }
  // Freed on every path below the context's creation, a null result included. The nodes found
  // belong to the tree and stay; just the set and its namespace copies go.
  xmlXPathFreeObject(result);
  xmlXPathFreeContext(ctx);
  return hr;
}

template <class... Bases>
HRESULT NodeCore<Bases...>::selectNodes(BSTR query, IXMLDOMNodeList** result) {
  if (!result) return E_POINTER;
  *result = nullptr;
  auto* list = new NodeList();
  HRESULT hr = Select(Owner(), Ref(), query, &list->items, false);
  if (FAILED(hr)) {
    // The list has not been handed out, so dropping the first reference destroys it.
    list->Release();
    return hr;
  }
  *result = list;
  return S_OK;
}

template <class... Bases>
HRESULT NodeCore<Bases...>::selectSingleNode(BSTR query, IXMLDOMNode** result) {
  if (!result) return E_POINTER;
  *result = nullptr;
  std::vector<ComPtr<IXMLDOMNode>> found;
  HRESULT hr = Select(Owner(), Ref(), query, &found, true);
  if (FAILED(hr)) return hr;
  // A valid query with no match gives S_FALSE and a null node, which differs from the failure code
  // for a query that cannot be run.
  if (found.empty()) return S_FALSE;
  *result = found.front().Detach();
  return S_OK;
}

HRESULT ElementsByTagName(DomDocument* owner, const NodeRef& ref, BSTR name, IXMLDOMNodeList** elements) {
  if (!elements) return E_POINTER;
  std::string q = Narrow(name);
  auto* list = new NodeList();
  xmlNodePtr root = ref.node;
  // Depth-first, document order, descendants only.
  for (xmlNodePtr n = root->children; n;) {
    // Compares the name as written, prefix included, so "p:item" does not match the same element
    // under another prefix. "*" takes all elements.
    if (n->type == XML_ELEMENT_NODE && (q == "*" || QualifiedName(n) == q)) {
      ComPtr<IXMLDOMNode> item;
      Wrap(owner, ref.state, n, item.ReleaseAndGetAddressOf());
      list->items.push_back(std::move(item));
    }
    // Goes down through elements alone. The children link of an entity reference leads to its
    // declaration, which lies outside this subtree.
    if (n->type == XML_ELEMENT_NODE && n->children) {
      n = n->children;
      continue;
    }
    while (n && !n->next && n->parent != root) n = n->parent;
    // The climb above stops below the root, so siblings of the root are not visited. With a(b) and
    // c under the root: a, then b, then up from b to a and on to c; c has no next and its parent
    // is the root, so n becomes null.
    n = n ? n->next : nullptr;
  }
  *elements = list;
  return S_OK;
}

HRESULT DomDocument::getElementsByTagName(BSTR name, IXMLDOMNodeList** elements) {
  return ElementsByTagName(this, ref_, name, elements);
}
HRESULT DomNode::getElementsByTagName(BSTR name, IXMLDOMNodeList** elements) {
  if (ref_.ns_decl || ref_.node->type != XML_ELEMENT_NODE) return E_FAIL;
  return ElementsByTagName(owner_.Get(), ref_, name, elements);
}

HRESULT DomDocument::NewNode(DOMNodeType type, const std::string& name, const std::string& uri, IXMLDOMNode** out) {
  xmlNodePtr node = nullptr;
  std::string prefix;
  std::string_view local = name;
  // The split serves elements and attributes. For a text node the name is the text itself and may
  // well hold a colon, so that case uses the whole string.
  size_t colon = name.find(':');
  if (colon != std::string::npos) {
    prefix = name.substr(0, colon);
    local = std::string_view(name).substr(colon + 1);
  }
  // For "p:item" the sizes are 6 and 4, so this points 2 characters in, at "item". libxml2 needs a
  // terminated string, which the end of name supplies; a string_view's data alone would not
  // promise that.
  const xmlChar* localName = X(name) + (name.size() - local.size());  // the rest of `name`, terminated
  switch (type) {
    case NODE_ELEMENT: {
      // xmlValidateQName returns 0 for a valid name, and its second argument of 0 allows no
      // surrounding spaces. The separate test on the local part is made first and refuses an empty
      // name such as "" or "p:".
      if (local.empty() || xmlValidateQName(X(name), 0) != 0) return E_INVALIDARG;
      node = xmlNewDocNode(state_->doc, nullptr, localName, nullptr);
      if (node && (!uri.empty() || !prefix.empty())) {
        if (uri.empty()) {
          xmlFreeNode(node);
          return E_INVALIDARG;  // a prefix needs its namespace
        }
        // The declaration is put on the new element itself, since it has no ancestors yet. When
        // the element joins a tree, Link drops the declaration again if an ancestor already makes
        // it. Without a prefix it becomes the default namespace.
        xmlNsPtr ns = xmlNewNs(node, X(uri), prefix.empty() ? nullptr : X(prefix));
        xmlSetNs(node, ns);
      }
      break;
    }
    case NODE_ATTRIBUTE: {
      // A namespaced attribute needs a prefix; it is declared on the element
      // the attribute is set on, unless that element sees it already.
      if (local.empty() || xmlValidateQName(X(name), 0) != 0 || prefix.empty() != uri.empty() || prefix == "xmlns")
        return E_INVALIDARG;
      node = reinterpret_cast<xmlNodePtr>(xmlNewDocProp(state_->doc, localName, nullptr));
      if (node && !uri.empty()) {
        // Made without an element, so no node owns this declaration. It goes to the state's list
        // to be freed with the tree, even after setAttributeNode has pointed the attribute at a
        // declaration of its element.
        xmlNsPtr ns = xmlNewNs(nullptr, X(uri), X(prefix));
        if (!ns) {
          xmlFreeNode(node);
          return E_OUTOFMEMORY;
        }
        state_->loose_ns.push_back(ns);
        node->ns = ns;
      }
      break;
    }
    case NODE_TEXT:
      // Takes the text literally with its length, so markup characters need no escaping by the
      // caller.
      node = xmlNewDocTextLen(state_->doc, X(name), static_cast<int>(name.size()));
      break;
    default:
      return E_NOTIMPL;
  }
  if (!node) return E_OUTOFMEMORY;
  // The new node has no parent, so it is recorded at once: if it is not linked anywhere it is
  // still freed with the tree.
  state_->Keep(node);
  return Wrap(this, state_, node, out);
}

HRESULT DomDocument::load(VARIANT source, VARIANT_BOOL* loaded) {
  if (loaded) *loaded = VARIANT_FALSE;
  if ((source.vt != VT_UNKNOWN && source.vt != 9) || !source.punkVal) return E_INVALIDARG;
  ComPtr<ISequentialStream> stream;
  // Some streams may answer to IStream but not to the base interface, so both are asked for before
  // the source is refused. Reading needs nothing beyond the base.
  if (FAILED(source.punkVal->QueryInterface(ISequentialStream::iid, reinterpret_cast<void**>(stream.ReleaseAndGetAddressOf())))) {
    ComPtr<IStream> full;
    if (FAILED(source.punkVal->QueryInterface(IStream::iid, reinterpret_cast<void**>(full.ReleaseAndGetAddressOf()))))
      return E_INVALIDARG;
    stream = ComPtr<ISequentialStream>(full.Get());
  }
  std::vector<char> bytes;
  char chunk[65536];
  for (;;) {
    // Set to zero on each round, so a Read that leaves the count alone counts as the end of the
    // stream and does not repeat the last amount.
    ULONG n = 0;
    HRESULT hr = stream->Read(chunk, sizeof chunk, &n);
    if (FAILED(hr)) return hr;
    // The end is told by an empty read and not by a short one, since a stream may deliver less
    // than a full chunk while more is to come.
    if (n == 0) break;
    // Tested before the bytes are added, so the buffer stays within the limit. A document of
    // exactly kMaxDocumentSize bytes is still accepted.
    if (bytes.size() + n > ze::xml::kMaxDocumentSize) {
      error_code_ = ZE_XML_E_TOO_LARGE;
      error_reason_ = "XML document beyond the size bound";
      return S_FALSE;
    }
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
  return LoadBytes(bytes.data(), bytes.size(), loaded);
}

// "xmlns:a='uri' xmlns:b=\"uri\"" into pairs; false when malformed.
bool ParseSelectionNamespaces(const std::string& text, std::vector<std::pair<std::string, std::string>>* out) {
  size_t i = 0;
  auto space = [&] {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) ++i;
  };
  // Spaces are skipped before the first entry and after each one, so trailing space does not start
  // another round. An empty string is valid and gives no pairs.
  for (space(); i < text.size(); space()) {
    // Trace for "xmlns:a='u'": i goes to 5 at the colon, the prefix runs from 6 to the "=" at 7,
    // the quote is at 8, the URI starts at 9 and ends at the quote at 10, and i becomes 11, the
    // end.
    if (text.compare(i, 5, "xmlns") != 0) return false;
    i += 5;
    std::string prefix;
    if (i < text.size() && text[i] == ':') {
      size_t start = ++i;
      while (i < text.size() && text[i] != '=' && text[i] != ' ') ++i;
      prefix = text.substr(start, i - start);
      if (prefix.empty()) return false;
    }
    space();
    if (i >= text.size() || text[i] != '=') return false;
    ++i;
    space();
    if (i >= text.size() || (text[i] != '\'' && text[i] != '"')) return false;
    // The closing quote must be the same character as the opening one, so a URI may contain the
    // other kind.
    char quote = text[i++];
    size_t end = text.find(quote, i);
    if (end == std::string::npos) return false;
    // A default declaration is checked for form but adds no pair: in XPath 1.0 a name without a
    // prefix means no namespace, so a default could not take effect.
    if (!prefix.empty()) out->emplace_back(prefix, text.substr(i, end - i));
    i = end + 1;
  }
  return true;
}

HRESULT DomDocument::setProperty(BSTR name, VARIANT value) {
  std::u16string n = name ? std::u16string(name, SysStringLen(name)) : std::u16string();
  if (value.vt != VT_BSTR) return E_INVALIDARG;
  std::string v = Narrow(value.bstrVal);
  if (n == u"SelectionLanguage") return v == "XPath" ? S_OK : E_INVALIDARG;
  if (n == u"SelectionNamespaces") {
    std::vector<std::pair<std::string, std::string>> parsed;
    // Parsed into a local vector, because a malformed string may already have yielded some pairs.
    // On an error the earlier namespaces and their text both stay in force.
    if (!ParseSelectionNamespaces(v, &parsed)) return E_INVALIDARG;
    selection_namespaces = std::move(parsed);
    selection_text_ = v;
    return S_OK;
  }
  return E_INVALIDARG;
}

HRESULT DomDocument::getProperty(BSTR name, VARIANT* value) {
  if (!value) return E_POINTER;
  std::u16string n = name ? std::u16string(name, SysStringLen(name)) : std::u16string();
  // A constant answer, as setProperty accepts no other language.
  if (n == u"SelectionLanguage") return OutVariantString("XPath", value);
  if (n == u"SelectionNamespaces") return OutVariantString(selection_text_, value);
  return E_INVALIDARG;
}

HRESULT CreateDom(REFIID riid, void** ppv) { return ZeCreateDomDocument(riid, ppv); }
HRESULT CreateSax(REFIID riid, void** ppv) { return ZeCreateSaxReader(riid, ppv); }

}  // namespace

namespace ze::xml {
// Gives code outside this class direct access to the tree node. The pointer is borrowed and holds
// while the wrapper, or another one on the same tree, is alive. For a document object it is the
// xmlDoc seen as a node; foreign objects and declarations give null.
xmlNodePtr DomNodeOf(IXMLDOMNode* node) {
  NodeBase* impl = ImplOf(node);
  if (!impl || impl->Ref().ns_decl) return nullptr;
  return impl->Ref().node;
}
}  // namespace ze::xml

namespace {

// UTF-8 text against UTF-16 text, equal as characters.
bool SameText(const xmlChar* utf8, const WCHAR* wide) {
  // Null on either side counts as empty text, so a missing name equals an empty one.
  const unsigned char* a = utf8 ? utf8 : reinterpret_cast<const unsigned char*>("");
  const WCHAR* b = wide ? wide : u"";
  for (; *a && *a < 0x80 && *b; ++a, ++b)
    if (*a != *b) return false;
  // The loop ended because one side ran out or because a byte above ASCII came up. If either has
  // run out, they are equal just when both have: "ab" against "abc" fails here.
  if (!*a || !*b) return !*a && !*b;
  return std::string_view(C(a)) == Utf16ToUtf8(std::u16string_view(b));  // the rest holds more than ASCII
}

}  // namespace

// Answers in one call what get_baseName and get_namespaceURI would tell, without making BSTRs.
// E_NOTIMPL means the node is not one of ours, and S_FALSE is a plain no, so the result must be
// compared with S_OK and not tested with SUCCEEDED.
HRESULT ZeDomElementIs(IXMLDOMNode* node, const WCHAR* baseName, const char* namespaceUtf8) {
  NodeBase* impl = ImplOf(node);
  if (!impl) return E_NOTIMPL;
  const NodeRef& r = impl->Ref();
  if (r.ns_decl || r.node->type != XML_ELEMENT_NODE) return S_FALSE;
  if (!SameText(r.node->name, baseName)) return S_FALSE;
  // An element without a namespace is compared as the empty string, so a null or empty
  // namespaceUtf8 asks for exactly such elements.
  const char* href = r.node->ns && r.node->ns->href ? C(r.node->ns->href) : "";
  return std::strcmp(href, namespaceUtf8 ? namespaceUtf8 : "") == 0 ? S_OK : S_FALSE;
}

// Reads an attribute's text without a wrapper or a VARIANT in between. The output string is
// changed only when the result is S_OK; S_FALSE says that the node is no element or has no such
// attribute.
HRESULT ZeDomAttributeText(IXMLDOMNode* node, const char* name, std::u16string* text) {
  NodeBase* impl = ImplOf(node);
  if (!impl) return E_NOTIMPL;
  const NodeRef& r = impl->Ref();
  if (!text || !name) return E_POINTER;
  if (r.ns_decl || r.node->type != XML_ELEMENT_NODE) return S_FALSE;
  for (xmlAttrPtr a = r.node->properties; a; a = a->next) {
    // Attributes with a prefix are passed over, so asking for "id" does not return the value of
    // "p:id".
    if ((a->ns && a->ns->prefix) || !a->name || std::strcmp(C(a->name), name) != 0) continue;
    std::string scratch;
    const std::string_view utf8 = ContentView(reinterpret_cast<xmlNodePtr>(a), scratch);
    size_t ascii = 0;
    while (ascii < utf8.size() && static_cast<unsigned char>(utf8[ascii]) < 0x80) ++ascii;
    // For ASCII text each byte becomes one UTF-16 unit directly, which also reuses the capacity
    // the caller's string already has.
    if (ascii == utf8.size()) text->assign(utf8.begin(), utf8.end());
    else *text = Utf8ToUtf16(utf8);
    return S_OK;
  }
  return S_FALSE;
}

HRESULT ZeCreateDomDocument(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  auto* doc = new DomDocument();
  HRESULT hr = doc->QueryInterface(riid, ppv);
  // Drops the reference the object was made with. After a successful query the one given to the
  // caller keeps it alive; after a failed one the count reaches zero and the document is destroyed
  // here.
  doc->Release();
  return hr;
}

void ZeRegisterXmlClasses() {
  // The registration runs as the initialiser of a static local, which C++ performs once even when
  // several threads arrive together. Later calls do nothing.
  static const bool once = [] {
    ZeRegisterClassFunction(CLSID_DOMDocument60, CreateDom);
    ZeRegisterClassFunction(CLSID_SAXXMLReader60, CreateSax);
    ZeRegisterClassFunction(CLSID_MXNamespaceManager60, ZeCreateNamespaceManager);
    return true;
  }();
  (void)once;
}

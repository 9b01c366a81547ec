// The DOM document with XPath, as the print-ticket code uses it.

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/com/com.h"
#include "platform/com/stream.h"
#include "platform/strings/wide.h"
#include "platform/xml/msxml.h"

namespace {

// The tests count and order things in this text, so an edit here reaches their expectations: six
// attributes on the root, two Feature elements, and the media width as the first psf:Value in
// document order. The width is padded with blanks to show that text is trimmed. The height is only
// a reference; its number stands in the ParameterInit of the same name.
constexpr char kTicket[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<psf:PrintTicket xmlns:psf=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
    "xmlns:k=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemakeywords\" "
    "xmlns:ns0000=\"http://example.com/private\" version=\"1\">\n"
    "  <psf:Feature name=\"k:PageMediaSize\">\n"
    "    <psf:Option name=\"k:ISOA4\">\n"
    "      <psf:ScoredProperty name=\"k:MediaSizeWidth\"><psf:Value xsi:type=\"xsd:integer\"> 210000 </psf:Value></psf:ScoredProperty>\n"
    "      <psf:ScoredProperty name=\"k:MediaSizeHeight\"><psf:ParameterRef name=\"ns0000:Height\"/></psf:ScoredProperty>\n"
    "    </psf:Option>\n"
    "  </psf:Feature>\n"
    "  <psf:Feature name=\"ns0000:JobTonerSave\"><psf:Option name=\"ns0000:On\"/></psf:Feature>\n"
    "  <psf:ParameterInit name=\"ns0000:Height\"><psf:Value xsi:type=\"xsd:integer\">297000</psf:Value></psf:ParameterInit>\n"
    "</psf:PrintTicket>\n";

// Must match the psf declaration in kTicket character by character, since elements are found by
// namespace name and not by prefix. The selection namespaces and the element made with createNode
// use it too.
constexpr char16_t kFramework[] = u"http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework";
constexpr char16_t kKeywords[] = u"http://schemas.microsoft.com/windows/2003/08/printing/printschemakeywords";

// Takes the length from the BSTR itself, so a zero inside the text does not end it. A null BSTR
// counts as an empty string, for which SysStringLen gives 0. The argument stays the caller's to
// free.
std::string Str(BSTR b) { return ze::Utf16ToUtf8(std::u16string_view(b ? b : u"", SysStringLen(b))); }

// Written as a temporary inside a call, it lives until the full expression ends, so the string is
// valid throughout the call and freed right after it. It must not be copied: a copy would hold the
// same pointer and free it a second time.
struct B {  // a BSTR argument
  explicit B(const char16_t* s) : b(SysAllocString(s)) {}
  explicit B(const std::u16string& s) : b(SysAllocStringLen(s.data(), static_cast<UINT>(s.size()))) {}
  ~B() { SysFreeString(b); }
  operator BSTR() const { return b; }
  BSTR b;
};

// The caller owns the string in the result. Callers assign it over the VARIANT part of a fresh
// ZeVariant, which copies the plain fields: a string held there before would be lost without being
// freed, so the target has to be empty.
VARIANT Text(const char16_t* s) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BSTR;
  v.bstrVal = SysAllocString(s);
  return v;
}

// Uses EXPECT because the ASSERT macros return without a value and do not compile in a function
// that returns one. A failure is recorded and the test goes on with the pointer as it is.
ComPtr<IXMLDOMDocument2> NewDocument() {
  ComPtr<IXMLDOMDocument2> doc;
  EXPECT_EQ(ZeCreateDomDocument(IXMLDOMDocument2::iid, reinterpret_cast<void**>(doc.ReleaseAndGetAddressOf())), S_OK);
  return doc;
}

// Takes an explicit size, so an empty document goes the same way as a full one. A document that
// does not parse gives no failure code: load answers S_FALSE and sets ok to VARIANT_FALSE, so
// callers check both.
HRESULT LoadFromStream(IXMLDOMDocument2* doc, const void* bytes, size_t size, VARIANT_BOOL* ok) {
  ComPtr<IStream> stream;
  EXPECT_EQ(ZeCreateMemoryStream(bytes, size, stream.ReleaseAndGetAddressOf()), S_OK);
  ZeVariant source;
  source.vt = VT_UNKNOWN;
  source.punkVal = stream.Detach();
  return doc->load(source, ok);
}

// The ticket goes in without its terminating zero, which strlen leaves out; as a byte after the
// root element it would not be XML. The queries of the callers depend on the two selection
// properties set here.
ComPtr<IXMLDOMDocument2> LoadTicket() {
  ComPtr<IXMLDOMDocument2> doc = NewDocument();
  VARIANT_BOOL ok = VARIANT_FALSE;
  EXPECT_EQ(LoadFromStream(doc.Get(), kTicket, std::strlen(kTicket), &ok), S_OK);
  EXPECT_EQ(ok, VARIANT_TRUE);
  ZeVariant lang, ns;
  static_cast<VARIANT&>(lang) = Text(u"XPath");
  EXPECT_EQ(doc->setProperty(B(u"SelectionLanguage"), lang), S_OK);
  // The value has the form of a namespace declaration, quotes included. Text copies the characters
  // before the temporary string behind c_str() dies at the end of the statement.
  static_cast<VARIANT&>(ns) = Text((u"xmlns:psf='" + std::u16string(kFramework) + u"'").c_str());
  EXPECT_EQ(doc->setProperty(B(u"SelectionNamespaces"), ns), S_OK);
  return doc;
}

// get_text gives the text of the whole subtree with the blanks at both ends removed, so " 210000 "
// in the ticket comes out as "210000"; blanks inside the text stay.
std::string NodeText(IXMLDOMNode* node) {
  ZeBstr t;
  EXPECT_EQ(node->get_text(t.ReleaseAndGetAddressOf()), S_OK);
  return Str(t.Get());
}

TEST(XmlDom, FindsNamespacePrefixesAmongTheRootAttributes) {
  ComPtr<IXMLDOMDocument2> doc = LoadTicket();
  ComPtr<IXMLDOMNode> root;
  ASSERT_EQ(doc->selectSingleNode(B(u"//psf:PrintTicket"), root.ReleaseAndGetAddressOf()), S_OK);
  ComPtr<IXMLDOMNamedNodeMap> attrs;
  ASSERT_EQ(root->get_attributes(attrs.ReleaseAndGetAddressOf()), S_OK);
  LONG n = 0;
  ASSERT_EQ(attrs->get_length(&n), S_OK);
  EXPECT_EQ(n, 6);  // five declarations and "version"
  std::string keyword_prefix;
  // The namespace declarations are items of the attribute map like the others, so the prefix bound
  // to a namespace can be found by its value. The match is the attribute xmlns:k, and the prefix
  // is what follows the colon.
  for (LONG i = 0; i < n; ++i) {
    ComPtr<IXMLDOMNode> a;
    ASSERT_EQ(attrs->get_item(i, a.ReleaseAndGetAddressOf()), S_OK);
    ZeBstr name;
    ZeVariant value;
    ASSERT_EQ(a->get_nodeName(name.ReleaseAndGetAddressOf()), S_OK);
    ASSERT_EQ(a->get_nodeValue(&value), S_OK);
    ASSERT_EQ(value.vt, VT_BSTR);
    if (std::u16string_view(value.bstrVal) == kKeywords) keyword_prefix = Str(name.Get());
  }
  EXPECT_EQ(keyword_prefix, "xmlns:k");
  ComPtr<IXMLDOMElement> element;
  ASSERT_EQ(root.As(element), S_OK);
  ZeVariant version, missing;
  EXPECT_EQ(element->getAttribute(B(u"version"), &version), S_OK);
  EXPECT_EQ(Str(version.bstrVal), "1");
  // A missing attribute is S_FALSE, which SUCCEEDED also lets through, with VT_NULL in the
  // variant. Code that asks for an attribute has to compare with S_OK or look at vt before it
  // reads bstrVal.
  EXPECT_EQ(element->getAttribute(B(u"nothing"), &missing), S_FALSE);
  EXPECT_EQ(missing.vt, VT_NULL);
}

TEST(XmlDom, SelectsOptionsValuesAndParameterReferences) {
  ComPtr<IXMLDOMDocument2> doc = LoadTicket();
  // The first query matches the Option, and its text is that of everything below it: the width
  // gives 210000, the empty ParameterRef nothing. The query's second half wants a ScoredProperty
  // directly under the Feature, where the ticket has none. The last query shows that a name
  // attribute is compared as a plain string: psk:JobTonerSave is not ns0000:JobTonerSave.
  struct Case {
    const char16_t* query;
    const char* text;  // of the first match; null: no match
  } cases[] = {
      {u"//psf:Feature[@name = \"k:PageMediaSize\"]/psf:Option | //psf:Feature[@name = \"k:PageMediaSize\"]/psf:ScoredProperty[@name = \"k:OptionName\"]/psf:Value", "210000"},
      {u"//psf:Feature[@name = \"k:PageMediaSize\"]//psf:ScoredProperty[@name = \"k:MediaSizeWidth\"]/psf:Value", "210000"},
      {u"//psf:ParameterInit[@name = \"ns0000:Height\"]/psf:Value", "297000"},
      {u"//psf:Feature[@name = \"ns0000:JobTonerSave\"]/psf:Option/@name", "ns0000:On"},
      {u"//psf:Feature[@name = \"psk:JobTonerSave\"]", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ze::Utf16ToUtf8(c.query));
    ComPtr<IXMLDOMNode> node;
    HRESULT hr = doc->selectSingleNode(B(c.query), node.ReleaseAndGetAddressOf());
    // No match is a success code with an empty pointer, so a caller that tests only FAILED would
    // go on with a null node.
    if (!c.text) {
      EXPECT_EQ(hr, S_FALSE);
      EXPECT_FALSE(node);
      continue;
    }
    ASSERT_EQ(hr, S_OK);
    EXPECT_EQ(NodeText(node.Get()), c.text);
  }
  // The option's name through the element interface, and the typed value.
  ComPtr<IXMLDOMNode> option;
  ASSERT_EQ(doc->selectSingleNode(B(u"//psf:Option"), option.ReleaseAndGetAddressOf()), S_OK);
  ComPtr<IXMLDOMElement> element;
  ASSERT_EQ(option.As(element), S_OK);
  ZeVariant name;
  EXPECT_EQ(element->getAttribute(B(u"name"), &name), S_OK);
  EXPECT_EQ(Str(name.bstrVal), "k:ISOA4");
  ComPtr<IXMLDOMNode> ref;
  ASSERT_EQ(option->selectSingleNode(B(u"psf:ScoredProperty/psf:ParameterRef"), ref.ReleaseAndGetAddressOf()), S_OK);
  ZeBstr base, uri;
  EXPECT_EQ(ref->get_baseName(base.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(ref->get_namespaceURI(uri.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(Str(base.Get()), "ParameterRef");
  EXPECT_EQ(Str(uri.Get()), ze::Utf16ToUtf8(kFramework));
  ComPtr<IXMLDOMNode> value;
  ASSERT_EQ(doc->selectSingleNode(B(u"//psf:Value"), value.ReleaseAndGetAddressOf()), S_OK);
  ZeVariant typed;
  // The ticket marks this value as xsd:integer, but the typed value is still a string, trimmed
  // like the text; turning it into a number is left to the caller.
  ASSERT_EQ(value->get_nodeTypedValue(&typed), S_OK);
  EXPECT_EQ(typed.vt, VT_BSTR);
  EXPECT_EQ(Str(typed.bstrVal), "210000");

  ComPtr<IXMLDOMNodeList> features;
  ASSERT_EQ(doc->selectNodes(B(u"//psf:Feature"), features.ReleaseAndGetAddressOf()), S_OK);
  LONG n = 0;
  features->get_length(&n);
  EXPECT_EQ(n, 2);
  ComPtr<IXMLDOMNode> second;
  EXPECT_EQ(features->get_item(1, second.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(features->get_item(2, second.ReleaseAndGetAddressOf()), S_FALSE);

  // A prefix the selection namespaces do not declare, and broken XPath.
  ComPtr<IXMLDOMNode> none;
  // A query that cannot be compiled gives a failure code, which keeps it apart from the S_FALSE of
  // a good query without a match.
  EXPECT_TRUE(FAILED(doc->selectSingleNode(B(u"//psk:Feature"), none.ReleaseAndGetAddressOf())));
  EXPECT_TRUE(FAILED(doc->selectSingleNode(B(u"//psf:Feature[@name = "), none.ReleaseAndGetAddressOf())));
  ZeVariant bad;
  static_cast<VARIANT&>(bad) = Text(u"xmlns:psf=unquoted");
  EXPECT_EQ(doc->setProperty(B(u"SelectionNamespaces"), bad), E_INVALIDARG);
}

TEST(XmlDom, EditsSurviveSaveAndReload) {
  ComPtr<IXMLDOMDocument2> doc = LoadTicket();
  ComPtr<IXMLDOMNode> root, toner, removed;
  ASSERT_EQ(doc->selectSingleNode(B(u"/psf:PrintTicket"), root.ReleaseAndGetAddressOf()), S_OK);
  ASSERT_EQ(doc->selectSingleNode(B(u"//psf:Feature[@name = \"ns0000:JobTonerSave\"]"), toner.ReleaseAndGetAddressOf()), S_OK);
  // toner and removed both hold references to the node, which keep it alive while it is outside
  // the tree.
  ASSERT_EQ(root->removeChild(toner.Get(), removed.ReleaseAndGetAddressOf()), S_OK);

  ZeVariant type;
  type.vt = VT_I4;
  type.lVal = NODE_ELEMENT;
  ComPtr<IXMLDOMNode> feature;
  ASSERT_EQ(doc->createNode(type, B(u"psf:Feature"), B(kFramework), feature.ReleaseAndGetAddressOf()), S_OK);
  ComPtr<IXMLDOMElement> fe;
  ASSERT_EQ(feature.As(fe), S_OK);
  ZeVariant name;
  // The bare '&' has to be escaped when the document is written and turned back when it is read,
  // or the query on the reloaded copy would not find this name.
  static_cast<VARIANT&>(name) = Text(u"k:JobCopies & more");
  ASSERT_EQ(fe->setAttribute(B(u"name"), name), S_OK);
  // The removed node is still usable: it goes into the new feature.
  ASSERT_EQ(feature->appendChild(toner.Get(), nullptr), S_OK);
  ComPtr<IXMLDOMNode> copy;
  // The clone is taken when the feature already holds its name and the moved node. Being deep, it
  // repeats both, so the root ends up with two equal features, each with a JobTonerSave inside;
  // that is the 2 expected after the reload.
  ASSERT_EQ(feature->cloneNode(VARIANT_TRUE, copy.ReleaseAndGetAddressOf()), S_OK);
  ASSERT_EQ(root->appendChild(feature.Get(), nullptr), S_OK);
  ASSERT_EQ(root->appendChild(copy.Get(), nullptr), S_OK);

  // Save, reload into a second document through the IStream the first one offers.
  ComPtr<IStream> xml;
  ASSERT_EQ(doc->QueryInterface(IStream::iid, reinterpret_cast<void**>(xml.ReleaseAndGetAddressOf())), S_OK);
  ComPtr<IXMLDOMDocument2> again = NewDocument();
  ZeVariant source;
  source.vt = VT_UNKNOWN;
  source.punkVal = xml.Detach();
  VARIANT_BOOL ok = VARIANT_FALSE;
  ASSERT_EQ(again->load(source, &ok), S_OK);
  ASSERT_EQ(ok, VARIANT_TRUE);
  ZeVariant ns;
  // Selection namespaces belong to one document and are not part of its markup, so the reloaded
  // one needs them set again.
  static_cast<VARIANT&>(ns) = Text((u"xmlns:psf='" + std::u16string(kFramework) + u"'").c_str());
  ASSERT_EQ(again->setProperty(B(u"SelectionNamespaces"), ns), S_OK);
  ComPtr<IXMLDOMNodeList> list;
  ASSERT_EQ(again->selectNodes(B(u"/psf:PrintTicket/psf:Feature[@name = 'k:JobCopies & more']/psf:Feature[@name = 'ns0000:JobTonerSave']"),
                               list.ReleaseAndGetAddressOf()),
            S_OK);
  LONG n = 0;
  list->get_length(&n);
  EXPECT_EQ(n, 2);
  ComPtr<IXMLDOMNode> direct;
  EXPECT_EQ(again->selectSingleNode(B(u"/psf:PrintTicket/psf:Feature[@name = 'ns0000:JobTonerSave']"), direct.ReleaseAndGetAddressOf()), S_FALSE);

  // save() writes the same document to a stream.
  ComPtr<IStream> out;
  ASSERT_EQ(ZeCreateMemoryStream(nullptr, 0, out.ReleaseAndGetAddressOf()), S_OK);
  ZeVariant dest;
  dest.vt = VT_UNKNOWN;
  dest.punkVal = out.Get();
  // The variant gets a reference of its own here, unlike with the Detach above, because out is
  // used again after the save.
  out->AddRef();
  ASSERT_EQ(doc->save(dest), S_OK);
  STATSTG st = {};
  ASSERT_EQ(out->Stat(&st, STATFLAG_NONAME), S_OK);
  EXPECT_GT(st.cbSize.QuadPart, 400u);
}

TEST(XmlDom, TextNodesAndWhitespace) {
  ComPtr<IXMLDOMDocument2> doc = NewDocument();
  VARIANT_BOOL ok;
  ASSERT_EQ(doc->loadXML(B(u"<a>  <b> x &amp; y </b>  <c/></a>"), &ok), S_OK);
  ComPtr<IXMLDOMElement> root;
  ASSERT_EQ(doc->get_documentElement(root.ReleaseAndGetAddressOf()), S_OK);
  ComPtr<IXMLDOMNodeList> children;
  ASSERT_EQ(root->get_childNodes(children.ReleaseAndGetAddressOf()), S_OK);
  LONG n = 0;
  children->get_length(&n);
  EXPECT_EQ(n, 2);  // blank text between elements is dropped
  // Reads " x & y " below b with its ends trimmed. The xml a few lines down keeps those blanks, so
  // the trimming belongs to get_text and not to the stored text.
  EXPECT_EQ(NodeText(root.Get()), "x & y");
  ComPtr<IXMLDOMText> text;
  ASSERT_EQ(doc->createTextNode(B(u"<tail>"), text.ReleaseAndGetAddressOf()), S_OK);
  ASSERT_EQ(root->appendChild(text.Get(), nullptr), S_OK);
  ZeBstr xml;
  ASSERT_EQ(root->get_xml(xml.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(Str(xml.Get()), "<a><b> x &amp; y </b><c/>&lt;tail&gt;</a>");
  ASSERT_EQ(root->put_text(B(u"replaced")), S_OK);
  ASSERT_EQ(root->get_xml(xml.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(Str(xml.Get()), "<a>replaced</a>");
  EXPECT_EQ(NodeText(text.Get()), "<tail>");  // a detached node stays readable
}

TEST(XmlDom, RefusesUnsafeOrBrokenDocuments) {
  // The DTD cases want the DTD's own code, not the general parse error. Written out, lol3 would be
  // 1000 times "lol", or 3000 characters.
  struct Case {
    const char* name;
    std::string xml;
    HRESULT code;
  } cases[] = {
      {"not well-formed", "<a><b></a>", ZE_XML_E_PARSE},
      {"empty", "", ZE_XML_E_PARSE},
      {"billion laughs",
       "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\"><!ENTITY lol1 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">"
       "<!ENTITY lol2 \"&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;\">"
       "<!ENTITY lol3 \"&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;\">]><lolz>&lol3;</lolz>",
       ZE_XML_E_DTD_PROHIBITED},
      {"external entity", "<!DOCTYPE a [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><a>&x;</a>", ZE_XML_E_DTD_PROHIBITED},
      {"external DTD", "<!DOCTYPE a SYSTEM \"http://example.com/a.dtd\"><a/>", ZE_XML_E_DTD_PROHIBITED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ComPtr<IXMLDOMDocument2> doc = NewDocument();
    // Starts out true, so that the check below proves that load wrote the answer and did not leave
    // the variable alone.
    VARIANT_BOOL ok = VARIANT_TRUE;
    EXPECT_EQ(LoadFromStream(doc.Get(), c.xml.data(), c.xml.size(), &ok), S_FALSE);
    EXPECT_EQ(ok, VARIANT_FALSE);
    ComPtr<IXMLDOMParseError> error;
    ASSERT_EQ(doc->get_parseError(error.ReleaseAndGetAddressOf()), S_OK);
    LONG code = 0;
    error->get_errorCode(&code);
    EXPECT_EQ(code, c.code);
    ZeBstr reason;
    error->get_reason(reason.ReleaseAndGetAddressOf());
    EXPECT_FALSE(Str(reason.Get()).empty());
    ComPtr<IXMLDOMElement> root;
    // After a refused load there is no root element, not even for the part that was read before
    // the error.
    EXPECT_EQ(doc->get_documentElement(root.ReleaseAndGetAddressOf()), S_FALSE);
  }
}

TEST(XmlDom, CreatedThroughTheClassTable) {
  // The class table has to be filled before CoCreateInstance can find the classes. The namespace
  // manager test does this for itself too, so either can run alone.
  ZeRegisterXmlClasses();
  ComPtr<IXMLDOMDocument2> doc;
  EXPECT_EQ(CoCreateInstance(CLSID_DOMDocument60, nullptr, 0x17, IXMLDOMDocument2::iid,
                             reinterpret_cast<void**>(doc.ReleaseAndGetAddressOf())),
            S_OK);
  EXPECT_TRUE(doc);
  ComPtr<ISAXXMLReader> reader;
  EXPECT_EQ(CoCreateInstance(CLSID_SAXXMLReader60, nullptr, 0x17, ISAXXMLReader::iid,
                             reinterpret_cast<void**>(reader.ReleaseAndGetAddressOf())),
            S_OK);
  EXPECT_TRUE(reader);
}

TEST(XmlDom, NamespacedAttributesAreDeclaredWhereTheirElementNeedsThem) {
  ComPtr<IXMLDOMDocument2> doc = NewDocument();
  VARIANT_BOOL ok = VARIANT_FALSE;
  ASSERT_EQ(doc->loadXML(B(u"<r:root xmlns:r=\"urn:r\" xmlns:x=\"urn:x\"/>"), &ok), S_OK);
  ComPtr<IXMLDOMElement> root;
  ASSERT_EQ(doc->get_documentElement(root.ReleaseAndGetAddressOf()), S_OK);
  VARIANT element;
  VariantInit(&element);
  element.vt = VT_I4;
  element.lVal = NODE_ELEMENT;
  VARIANT attribute = element;
  attribute.lVal = NODE_ATTRIBUTE;
  // The attribute joins its element before the element joins the tree, when nothing above it
  // declares the prefix yet. Whether a declaration is needed depends on where the element ends up,
  // as the expected text shows: x is found on the root, y is not.
  auto make = [&](const char16_t* prefix, const char16_t* uri) {
    ComPtr<IXMLDOMNode> node, a;
    EXPECT_EQ(doc->createNode(element, B(u"r:child"), B(u"urn:r"), node.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(doc->createNode(attribute, B(std::u16string(prefix) + u":type"), B(uri), a.ReleaseAndGetAddressOf()), S_OK);
    ComPtr<IXMLDOMElement> e;
    ComPtr<IXMLDOMAttribute> at;
    node.As(e);
    a.As(at);
    at->put_text(B(u"v"));
    EXPECT_EQ(e->setAttributeNode(at.Get(), nullptr), S_OK);
    EXPECT_EQ(root->appendChild(e.Get(), nullptr), S_OK);
  };
  make(u"x", u"urn:x");  // the root's own declaration serves
  make(u"y", u"urn:y");  // declared on the element that needs it
  ComPtr<IXMLDOMNode> bad;
  // An attribute without a prefix is in no namespace, so names and namespaces that contradict each
  // other are refused: a namespace without a prefix here, a prefix without a namespace on the next
  // line.
  EXPECT_EQ(doc->createNode(attribute, B(u"type"), B(u"urn:x"), bad.ReleaseAndGetAddressOf()), E_INVALIDARG);
  EXPECT_EQ(doc->createNode(attribute, B(u"z:type"), B(u""), bad.ReleaseAndGetAddressOf()), E_INVALIDARG);
  ZeBstr xml;
  root->get_xml(xml.ReleaseAndGetAddressOf());
  EXPECT_EQ(Str(xml.Get()),
            "<r:root xmlns:r=\"urn:r\" xmlns:x=\"urn:x\"><r:child x:type=\"v\"/>"
            "<r:child xmlns:y=\"urn:y\" y:type=\"v\"/></r:root>");
}

TEST(XmlDom, NamespaceManagerResolvesInContextsAndAtNodes) {
  ComPtr<IMXNamespaceManager> m;
  ZeRegisterXmlClasses();
  ASSERT_EQ(CoCreateInstance(CLSID_MXNamespaceManager60, nullptr, CLSCTX_INPROC_SERVER, IMXNamespaceManager::iid,
                             reinterpret_cast<void**>(m.ReleaseAndGetAddressOf())),
            S_OK);
  auto prefix = [&](const char16_t* uri, LONG index) {
    WCHAR out[32];
    int n = 32;
    return m->getPrefix(uri, index, out, &n) == S_OK ? ze::Utf16ToUtf8(out) : std::string("-");
  };
  auto uri = [&](const char16_t* p, IXMLDOMNode* at) {
    WCHAR out[64];
    int n = 64;
    return m->getURI(p, at, out, &n) == S_OK ? ze::Utf16ToUtf8(out) : std::string("-");
  };
  ASSERT_EQ(m->declarePrefix(u"a", u"urn:1"), S_OK);
  ASSERT_EQ(m->declarePrefix(u"b", u"urn:1"), S_OK);
  ComPtr<IXMLDOMDocument2> doc = NewDocument();
  VARIANT_BOOL ok = VARIANT_FALSE;
  ASSERT_EQ(doc->loadXML(B(u"<t xmlns:a=\"urn:2\" xmlns:c=\"urn:1\"><u xmlns:c=\"urn:3\"/></t>"), &ok), S_OK);
  ComPtr<IXMLDOMElement> root;
  doc->get_documentElement(root.ReleaseAndGetAddressOf());
  ASSERT_EQ(m->pushNodeContext(root.Get(), VARIANT_TRUE), S_OK);
  // Innermost first; "a" is now urn:2, so it no longer counts for urn:1.
  EXPECT_EQ(prefix(u"urn:1", 0), "c");
  // Seen from the inner context, urn:1 is bound to c there and to a and b outside. The outer a is
  // hidden by the inner one, so index 0 is c, index 1 is b and index 2 is past the end.
  EXPECT_EQ(prefix(u"urn:1", 1), "b");
  EXPECT_EQ(prefix(u"urn:1", 2), "-");
  EXPECT_EQ(uri(u"a", nullptr), "urn:2");
  ComPtr<IXMLDOMNode> inner;
  root->get_firstChild(inner.ReleaseAndGetAddressOf());
  EXPECT_EQ(uri(u"c", inner.Get()), "urn:3");  // at a node: the node's own scope
  // b is declared in the manager only. With a node given, the lookup goes by the document's
  // declarations, and the manager's contexts do not count.
  EXPECT_EQ(uri(u"b", inner.Get()), "-");
  ASSERT_EQ(m->popContext(), S_OK);
  EXPECT_EQ(uri(u"a", nullptr), "urn:1");
  EXPECT_EQ(m->popContext(), E_FAIL);  // the bottom context stays
  EXPECT_EQ(uri(u"xml", nullptr), "http://www.w3.org/XML/1998/namespace");
  WCHAR small[2];
  int n = 2;
  EXPECT_EQ(m->getURI(u"a", nullptr, small, &n), E_INVALIDARG);
  // "urn:1" and its terminating zero need 6 characters; a buffer that is too small is refused, and
  // n says how large it must be.
  EXPECT_EQ(n, 6);
  m->putAllowOverride(VARIANT_FALSE);
  // a is already declared in the current context, and without override a second declaration is
  // refused instead of replacing the first.
  EXPECT_EQ(m->declarePrefix(u"a", u"urn:9"), E_FAIL);
}

TEST(XmlDom, DocumentsNestedPastTheDepthBoundAreRefused) {
  for (int depth : {ze::xml::kMaxDocumentDepth - 1, ze::xml::kMaxDocumentDepth + 50}) {
    std::u16string xml;
    for (int i = 0; i < depth; ++i) xml += u"<a>";
    for (int i = 0; i < depth; ++i) xml += u"</a>";
    ComPtr<IXMLDOMDocument2> doc = NewDocument();
    VARIANT_BOOL ok = VARIANT_FALSE;
    doc->loadXML(B(xml), &ok);
    EXPECT_EQ(ok == VARIANT_TRUE, depth < ze::xml::kMaxDocumentDepth) << depth;
  }
}

}  // namespace

// The layer's own questions answer as get_baseName, get_namespaceURI and
// getAttribute do, names and texts beyond ASCII included.
TEST(XmlDom, ElementAndAttributeQuestionsAnswerAsTheDomCalls) {
  ComPtr<IXMLDOMDocument2> doc = NewDocument();
  VARIANT_BOOL ok = VARIANT_FALSE;
  ASSERT_EQ(doc->loadXML(B(u"<r:root xmlns:r=\"urn:r\" xmlns:x=\"urn:x\" xmlns=\"urn:d\">"
                           u"<r:Feature name=\"r:Caf\u00e9\" x:name=\"other\" kind=\"  spaced  \"/>"
                           u"<x:Feature x:name=\"only prefixed\"/><Stra\u00dfe name=\"a&amp;b\u00fc\">text</Stra\u00dfe>"
                           u"<plain/></r:root>"),
                         &ok),
            S_OK);
  ComPtr<IXMLDOMElement> root;
  ASSERT_EQ(doc->get_documentElement(root.ReleaseAndGetAddressOf()), S_OK);
  std::vector<ComPtr<IXMLDOMNode>> nodes;
  ComPtr<IXMLDOMNode> n;
  // The sibling is asked of nodes.back() and not of n, because ReleaseAndGetAddressOf empties n
  // before the call is made; the copy in the vector keeps the current node alive.
  for (HRESULT hr = root->get_firstChild(n.ReleaseAndGetAddressOf()); hr == S_OK;
       hr = nodes.back()->get_nextSibling(n.ReleaseAndGetAddressOf()))
    nodes.push_back(n);
  ASSERT_EQ(nodes.size(), 4u);
  ComPtr<IXMLDOMNode> text;
  ASSERT_EQ(nodes[2]->get_firstChild(text.ReleaseAndGetAddressOf()), S_OK);
  // The pointers are borrowed from nodes, text and root, which outlive the table. The rows that
  // must fail differ by little: the right name in another namespace, a name cut short, ss for the
  // sharp s, an empty namespace where the default one applies, and a text node.
  struct Row {
    IXMLDOMNode* node;
    const char16_t* base;
    const char* ns;
    HRESULT is;
  } rows[] = {
      {nodes[0].Get(), u"Feature", "urn:r", S_OK},       {nodes[0].Get(), u"Feature", "urn:x", S_FALSE},
      {nodes[0].Get(), u"Featur", "urn:r", S_FALSE},     {nodes[1].Get(), u"Feature", "urn:x", S_OK},
      {nodes[2].Get(), u"Stra\u00dfe", "urn:d", S_OK},   {nodes[2].Get(), u"Strasse", "urn:d", S_FALSE},
      {nodes[3].Get(), u"plain", "urn:d", S_OK},         {nodes[3].Get(), u"plain", "", S_FALSE},
      {text.Get(), u"text", "", S_FALSE},                {root.Get(), u"root", "urn:r", S_OK},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(ZeDomElementIs(r.node, r.base, r.ns), r.is) << Str(B(r.base)) << " " << r.ns;
    // As the DOM's own answers have it.
    ZeBstr base, uri;
    r.node->get_baseName(base.ReleaseAndGetAddressOf());
    r.node->get_namespaceURI(uri.ReleaseAndGetAddressOf());
    DOMNodeType type = NODE_INVALID;
    r.node->get_nodeType(&type);
    // Works the answer out again from the plain DOM calls, so a wrong row in the table shows up as
    // well as a wrong answer from ZeDomElementIs.
    EXPECT_EQ(type == NODE_ELEMENT && Str(base.Get()) == Str(B(r.base)) && Str(uri.Get()) == r.ns, r.is == S_OK);
  }
  // The second feature has only x:name, which must not answer to name. Values come unescaped but
  // untrimmed: a&amp;b is read as a&b, and the blanks around spaced stay, unlike in get_text.
  const struct {
    IXMLDOMNode* node;
    const char* name;
    const char16_t* text;  // null: none
  } attributes[] = {
      {nodes[0].Get(), "name", u"r:Caf\u00e9"}, {nodes[0].Get(), "kind", u"  spaced  "}, {nodes[0].Get(), "nam", nullptr},
      {nodes[1].Get(), "name", nullptr},       {nodes[2].Get(), "name", u"a&b\u00fc"},  {text.Get(), "name", nullptr},
  };
  for (const auto& a : attributes) {
    std::u16string got = u"untouched";
    EXPECT_EQ(ZeDomAttributeText(a.node, a.name, &got), a.text ? S_OK : S_FALSE) << a.name;
    if (a.text) { EXPECT_EQ(got, a.text); }
    ComPtr<IXMLDOMElement> e;
    if (a.node->QueryInterface(IXMLDOMElement::iid, reinterpret_cast<void**>(e.ReleaseAndGetAddressOf())) == S_OK) {
      ZeVariant v;
      // Widening byte by byte is right only for ASCII, which the attribute names in this table
      // are.
      const std::u16string wide(a.name, a.name + std::strlen(a.name));
      EXPECT_EQ(e->getAttribute(B(wide), &v), a.text ? S_OK : S_FALSE);
      if (a.text) { EXPECT_EQ(Str(v.bstrVal), Str(B(a.text))); }
    }
  }
}

#pragma once
// The XML services the modules call: a DOM document with XPath selection
// (print tickets, capabilities) and a streaming SAX reader (page markup).
// Method order and signatures are those of the Windows XML interfaces, minus
// the IDispatch layer that nothing here calls; methods no caller needs
// answer E_NOTIMPL. Strings are UTF-16 at the interface.
//
// Both classes are created with CoCreateInstance (CLSID_DOMDocument60,
// CLSID_SAXXMLReader60) once ZeRegisterXmlClasses has run in the process,
// or directly with ZeCreateDomDocument / ZeCreateSaxReader.
//
// Parsing is always secure: no network, no external entities, no DTD (a
// document with a DOCTYPE fails to load), so no entity expansion.

#include <string>

#include "platform/base/types.h"
#include "platform/com/bstr.h"
#include "platform/com/unknown.h"
#include "platform/com/variant.h"
#include "platform/xml/xml_parser.h"

constexpr CLSID CLSID_DOMDocument60 = {0x88D96A05, 0xF192, 0x11D4, {0xA6, 0x5F, 0x00, 0x40, 0x96, 0x32, 0x51, 0xE5}};
constexpr CLSID CLSID_SAXXMLReader60 = {0x88D96A0C, 0xF192, 0x11D4, {0xA6, 0x5F, 0x00, 0x40, 0x96, 0x32, 0x51, 0xE5}};

enum DOMNodeType : INT {
  NODE_INVALID = 0,
  NODE_ELEMENT = 1,
  NODE_ATTRIBUTE = 2,
  NODE_TEXT = 3,
  NODE_CDATA_SECTION = 4,
  NODE_ENTITY_REFERENCE = 5,
  NODE_ENTITY = 6,
  NODE_PROCESSING_INSTRUCTION = 7,
  NODE_COMMENT = 8,
  NODE_DOCUMENT = 9,
  NODE_DOCUMENT_TYPE = 10,
  NODE_DOCUMENT_FRAGMENT = 11,
  NODE_NOTATION = 12,
};

struct IXMLDOMDocument;
struct IXMLDOMNodeList;
struct IXMLDOMNamedNodeMap;
struct IXMLDOMElement;
struct IXMLDOMAttribute;
struct IXMLDOMText;
struct IXMLDOMParseError;
// Never handed out by this implementation (the methods answer E_NOTIMPL).
struct IXMLDOMDocumentType;
struct IXMLDOMImplementation;
struct IXMLDOMDocumentFragment;
struct IXMLDOMComment;
struct IXMLDOMCDATASection;
struct IXMLDOMProcessingInstruction;
struct IXMLDOMEntityReference;
struct IXMLDOMSchemaCollection;

struct IXMLDOMNode : IUnknown {
  ZE_INTERFACE_IID(0x2933BF80, 0x7B36, 0x11D2, 0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60);
  virtual HRESULT STDMETHODCALLTYPE get_nodeName(BSTR* name) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_nodeValue(VARIANT* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_nodeValue(VARIANT value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_nodeType(DOMNodeType* type) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_parentNode(IXMLDOMNode** parent) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_childNodes(IXMLDOMNodeList** children) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_firstChild(IXMLDOMNode** child) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_lastChild(IXMLDOMNode** child) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_previousSibling(IXMLDOMNode** sibling) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_nextSibling(IXMLDOMNode** sibling) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_attributes(IXMLDOMNamedNodeMap** attributes) = 0;
  virtual HRESULT STDMETHODCALLTYPE insertBefore(IXMLDOMNode* new_child, VARIANT ref_child, IXMLDOMNode** out_new_child) = 0;
  virtual HRESULT STDMETHODCALLTYPE replaceChild(IXMLDOMNode* new_child, IXMLDOMNode* old_child, IXMLDOMNode** out_old_child) = 0;
  virtual HRESULT STDMETHODCALLTYPE removeChild(IXMLDOMNode* child, IXMLDOMNode** old_child) = 0;
  virtual HRESULT STDMETHODCALLTYPE appendChild(IXMLDOMNode* new_child, IXMLDOMNode** out_new_child) = 0;
  virtual HRESULT STDMETHODCALLTYPE hasChildNodes(VARIANT_BOOL* has) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ownerDocument(IXMLDOMDocument** document) = 0;
  virtual HRESULT STDMETHODCALLTYPE cloneNode(VARIANT_BOOL deep, IXMLDOMNode** clone) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_nodeTypeString(BSTR* type) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_text(BSTR* text) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_text(BSTR text) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_specified(VARIANT_BOOL* specified) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_definition(IXMLDOMNode** definition) = 0;
  // Without a data type this is the text, as VT_BSTR.
  virtual HRESULT STDMETHODCALLTYPE get_nodeTypedValue(VARIANT* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_nodeTypedValue(VARIANT value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_dataType(VARIANT* type) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_dataType(BSTR type) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_xml(BSTR* xml) = 0;
  virtual HRESULT STDMETHODCALLTYPE transformNode(IXMLDOMNode* stylesheet, BSTR* result) = 0;
  // XPath from this node, with the document's "SelectionNamespaces".
  virtual HRESULT STDMETHODCALLTYPE selectNodes(BSTR query, IXMLDOMNodeList** result) = 0;
  // S_FALSE and null when nothing matches.
  virtual HRESULT STDMETHODCALLTYPE selectSingleNode(BSTR query, IXMLDOMNode** result) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_parsed(VARIANT_BOOL* parsed) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_namespaceURI(BSTR* uri) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_prefix(BSTR* prefix) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_baseName(BSTR* name) = 0;
  virtual HRESULT STDMETHODCALLTYPE transformNodeToObject(IXMLDOMNode* stylesheet, VARIANT output) = 0;
};

struct IXMLDOMNodeList : IUnknown {
  ZE_INTERFACE_IID(0x2933BF82, 0x7B36, 0x11D2, 0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60);
  virtual HRESULT STDMETHODCALLTYPE get_item(LONG index, IXMLDOMNode** item) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_length(LONG* length) = 0;
  virtual HRESULT STDMETHODCALLTYPE nextNode(IXMLDOMNode** next) = 0;
  virtual HRESULT STDMETHODCALLTYPE reset() = 0;
  virtual HRESULT STDMETHODCALLTYPE get__newEnum(IUnknown** enumerator) = 0;
};

// Namespace declarations are attributes here, as the Windows DOM lists them
// ("xmlns:psf" with the URI as value), ahead of the element's other ones.
struct IXMLDOMNamedNodeMap : IUnknown {
  ZE_INTERFACE_IID(0x2933BF83, 0x7B36, 0x11D2, 0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60);
  virtual HRESULT STDMETHODCALLTYPE getNamedItem(BSTR name, IXMLDOMNode** item) = 0;
  virtual HRESULT STDMETHODCALLTYPE setNamedItem(IXMLDOMNode* item, IXMLDOMNode** out_item) = 0;
  virtual HRESULT STDMETHODCALLTYPE removeNamedItem(BSTR name, IXMLDOMNode** removed) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_item(LONG index, IXMLDOMNode** item) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_length(LONG* length) = 0;
  virtual HRESULT STDMETHODCALLTYPE getQualifiedItem(BSTR base_name, BSTR namespace_uri, IXMLDOMNode** item) = 0;
  virtual HRESULT STDMETHODCALLTYPE removeQualifiedItem(BSTR base_name, BSTR namespace_uri, IXMLDOMNode** removed) = 0;
  virtual HRESULT STDMETHODCALLTYPE nextNode(IXMLDOMNode** next) = 0;
  virtual HRESULT STDMETHODCALLTYPE reset() = 0;
  virtual HRESULT STDMETHODCALLTYPE get__newEnum(IUnknown** enumerator) = 0;
};

struct IXMLDOMElement : IXMLDOMNode {
  ZE_INTERFACE_IID(0x2933BF86, 0x7B36, 0x11D2, 0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60);
  virtual HRESULT STDMETHODCALLTYPE get_tagName(BSTR* name) = 0;
  // VT_BSTR, or VT_NULL and S_FALSE when the element has no such attribute.
  virtual HRESULT STDMETHODCALLTYPE getAttribute(BSTR name, VARIANT* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE setAttribute(BSTR name, VARIANT value) = 0;
  virtual HRESULT STDMETHODCALLTYPE removeAttribute(BSTR name) = 0;
  virtual HRESULT STDMETHODCALLTYPE getAttributeNode(BSTR name, IXMLDOMAttribute** attribute) = 0;
  virtual HRESULT STDMETHODCALLTYPE setAttributeNode(IXMLDOMAttribute* attribute, IXMLDOMAttribute** old) = 0;
  virtual HRESULT STDMETHODCALLTYPE removeAttributeNode(IXMLDOMAttribute* attribute, IXMLDOMAttribute** removed) = 0;
  virtual HRESULT STDMETHODCALLTYPE getElementsByTagName(BSTR name, IXMLDOMNodeList** elements) = 0;
  virtual HRESULT STDMETHODCALLTYPE normalize() = 0;
};

struct IXMLDOMAttribute : IXMLDOMNode {
  ZE_INTERFACE_IID(0x2933BF85, 0x7B36, 0x11D2, 0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60);
  virtual HRESULT STDMETHODCALLTYPE get_name(BSTR* name) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_value(VARIANT* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_value(VARIANT value) = 0;
};

struct IXMLDOMCharacterData : IXMLDOMNode {
  ZE_INTERFACE_IID(0x2933BF84, 0x7B36, 0x11D2, 0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60);
  virtual HRESULT STDMETHODCALLTYPE get_data(BSTR* data) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_data(BSTR data) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_length(LONG* length) = 0;
  virtual HRESULT STDMETHODCALLTYPE substringData(LONG offset, LONG count, BSTR* data) = 0;
  virtual HRESULT STDMETHODCALLTYPE appendData(BSTR data) = 0;
  virtual HRESULT STDMETHODCALLTYPE insertData(LONG offset, BSTR data) = 0;
  virtual HRESULT STDMETHODCALLTYPE deleteData(LONG offset, LONG count) = 0;
  virtual HRESULT STDMETHODCALLTYPE replaceData(LONG offset, LONG count, BSTR data) = 0;
};

struct IXMLDOMText : IXMLDOMCharacterData {
  ZE_INTERFACE_IID(0x2933BF87, 0x7B36, 0x11D2, 0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60);
  virtual HRESULT STDMETHODCALLTYPE splitText(LONG offset, IXMLDOMText** right) = 0;
};

struct IXMLDOMParseError : IUnknown {
  ZE_INTERFACE_IID(0x3EFAA426, 0x272F, 0x11D2, 0x83, 0x6F, 0x00, 0x00, 0xF8, 0x7A, 0x77, 0x82);
  virtual HRESULT STDMETHODCALLTYPE get_errorCode(LONG* code) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_url(BSTR* url) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_reason(BSTR* reason) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_srcText(BSTR* text) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_line(LONG* line) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_linepos(LONG* column) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_filepos(LONG* position) = 0;
};

struct IXMLDOMDocument : IXMLDOMNode {
  ZE_INTERFACE_IID(0x2933BF81, 0x7B36, 0x11D2, 0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60);
  virtual HRESULT STDMETHODCALLTYPE get_doctype(IXMLDOMDocumentType** type) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_implementation(IXMLDOMImplementation** implementation) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_documentElement(IXMLDOMElement** element) = 0;
  virtual HRESULT STDMETHODCALLTYPE putref_documentElement(IXMLDOMElement* element) = 0;
  virtual HRESULT STDMETHODCALLTYPE createElement(BSTR tag_name, IXMLDOMElement** element) = 0;
  virtual HRESULT STDMETHODCALLTYPE createDocumentFragment(IXMLDOMDocumentFragment** fragment) = 0;
  virtual HRESULT STDMETHODCALLTYPE createTextNode(BSTR data, IXMLDOMText** text) = 0;
  virtual HRESULT STDMETHODCALLTYPE createComment(BSTR data, IXMLDOMComment** comment) = 0;
  virtual HRESULT STDMETHODCALLTYPE createCDATASection(BSTR data, IXMLDOMCDATASection** cdata) = 0;
  virtual HRESULT STDMETHODCALLTYPE createProcessingInstruction(BSTR target, BSTR data, IXMLDOMProcessingInstruction** pi) = 0;
  virtual HRESULT STDMETHODCALLTYPE createAttribute(BSTR name, IXMLDOMAttribute** attribute) = 0;
  virtual HRESULT STDMETHODCALLTYPE createEntityReference(BSTR name, IXMLDOMEntityReference** reference) = 0;
  virtual HRESULT STDMETHODCALLTYPE getElementsByTagName(BSTR name, IXMLDOMNodeList** elements) = 0;
  // type: a VT_I4 DOMNodeType (element, attribute or text); name may carry a
  // prefix, which is declared for namespace_uri.
  virtual HRESULT STDMETHODCALLTYPE createNode(VARIANT type, BSTR name, BSTR namespace_uri, IXMLDOMNode** node) = 0;
  virtual HRESULT STDMETHODCALLTYPE nodeFromID(BSTR id, IXMLDOMNode** node) = 0;
  // source: VT_UNKNOWN holding an IStream or ISequentialStream. S_OK and
  // VARIANT_TRUE when the document loaded, S_FALSE and VARIANT_FALSE when it
  // is not (safe, well-formed) XML; the reason is in parseError.
  virtual HRESULT STDMETHODCALLTYPE load(VARIANT source, VARIANT_BOOL* loaded) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_readyState(LONG* state) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_parseError(IXMLDOMParseError** error) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_url(BSTR* url) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_async(VARIANT_BOOL* async) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_async(VARIANT_BOOL async) = 0;
  virtual HRESULT STDMETHODCALLTYPE abort() = 0;
  virtual HRESULT STDMETHODCALLTYPE loadXML(BSTR xml, VARIANT_BOOL* loaded) = 0;
  // destination: VT_UNKNOWN holding an IStream or ISequentialStream; UTF-8.
  virtual HRESULT STDMETHODCALLTYPE save(VARIANT destination) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_validateOnParse(VARIANT_BOOL* validate) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_validateOnParse(VARIANT_BOOL validate) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_resolveExternals(VARIANT_BOOL* resolve) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_resolveExternals(VARIANT_BOOL resolve) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_preserveWhiteSpace(VARIANT_BOOL* preserve) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_preserveWhiteSpace(VARIANT_BOOL preserve) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_onreadystatechange(VARIANT handler) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_ondataavailable(VARIANT handler) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_ontransformnode(VARIANT handler) = 0;
};

// The document also answers IStream: a read-only stream of its XML as it is
// at the moment of the QueryInterface.
struct IXMLDOMDocument2 : IXMLDOMDocument {
  ZE_INTERFACE_IID(0x2933BF95, 0x7B36, 0x11D2, 0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60);
  virtual HRESULT STDMETHODCALLTYPE get_namespaces(IXMLDOMSchemaCollection** namespaces) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_schemas(VARIANT* schemas) = 0;
  virtual HRESULT STDMETHODCALLTYPE putref_schemas(VARIANT schemas) = 0;
  virtual HRESULT STDMETHODCALLTYPE validate(IXMLDOMParseError** error) = 0;
  // "SelectionLanguage" ("XPath") and "SelectionNamespaces" ("xmlns:p='uri'
  // ..."); E_INVALIDARG for other names or unusable values.
  virtual HRESULT STDMETHODCALLTYPE setProperty(BSTR name, VARIANT value) = 0;
  virtual HRESULT STDMETHODCALLTYPE getProperty(BSTR name, VARIANT* value) = 0;
};

// ---- SAX ----

struct ISAXLocator : IUnknown {
  ZE_INTERFACE_IID(0x9B7E472A, 0x0DE4, 0x4640, 0xBF, 0xF3, 0x84, 0xD3, 0x8A, 0x05, 0x1C, 0x31);
  virtual HRESULT STDMETHODCALLTYPE getColumnNumber(int* column) = 0;
  virtual HRESULT STDMETHODCALLTYPE getLineNumber(int* line) = 0;
  virtual HRESULT STDMETHODCALLTYPE getPublicId(const WCHAR** id) = 0;
  virtual HRESULT STDMETHODCALLTYPE getSystemId(const WCHAR** id) = 0;
};

// Valid only during the startElement call it is handed to. The strings are
// not NUL-terminated for the caller's sake; their lengths are given.
struct ISAXAttributes : IUnknown {
  ZE_INTERFACE_IID(0xF078ABE1, 0x45D2, 0x4832, 0x91, 0xEA, 0x44, 0x66, 0xCE, 0x2F, 0x25, 0xC9);
  virtual HRESULT STDMETHODCALLTYPE getLength(int* length) = 0;
  virtual HRESULT STDMETHODCALLTYPE getURI(int index, const WCHAR** uri, int* uri_length) = 0;
  virtual HRESULT STDMETHODCALLTYPE getLocalName(int index, const WCHAR** name, int* name_length) = 0;
  virtual HRESULT STDMETHODCALLTYPE getQName(int index, const WCHAR** name, int* name_length) = 0;
  virtual HRESULT STDMETHODCALLTYPE getName(int index, const WCHAR** uri, int* uri_length, const WCHAR** local_name,
                                            int* local_name_length, const WCHAR** qname, int* qname_length) = 0;
  virtual HRESULT STDMETHODCALLTYPE getIndexFromName(const WCHAR* uri, int uri_length, const WCHAR* local_name,
                                                     int local_name_length, int* index) = 0;
  virtual HRESULT STDMETHODCALLTYPE getIndexFromQName(const WCHAR* qname, int qname_length, int* index) = 0;
  virtual HRESULT STDMETHODCALLTYPE getType(int index, const WCHAR** type, int* type_length) = 0;
  virtual HRESULT STDMETHODCALLTYPE getTypeFromName(const WCHAR* uri, int uri_length, const WCHAR* local_name,
                                                    int local_name_length, const WCHAR** type, int* type_length) = 0;
  virtual HRESULT STDMETHODCALLTYPE getTypeFromQName(const WCHAR* qname, int qname_length, const WCHAR** type,
                                                     int* type_length) = 0;
  virtual HRESULT STDMETHODCALLTYPE getValue(int index, const WCHAR** value, int* value_length) = 0;
  virtual HRESULT STDMETHODCALLTYPE getValueFromName(const WCHAR* uri, int uri_length, const WCHAR* local_name,
                                                     int local_name_length, const WCHAR** value, int* value_length) = 0;
  virtual HRESULT STDMETHODCALLTYPE getValueFromQName(const WCHAR* qname, int qname_length, const WCHAR** value,
                                                      int* value_length) = 0;
};

// A failing answer stops the parse; parse returns it.
struct ISAXContentHandler : IUnknown {
  ZE_INTERFACE_IID(0x1545CDFA, 0x9E4E, 0x4497, 0xA8, 0xA4, 0x2B, 0xF7, 0xD0, 0x11, 0x2C, 0x44);
  virtual HRESULT STDMETHODCALLTYPE putDocumentLocator(ISAXLocator* locator) = 0;
  virtual HRESULT STDMETHODCALLTYPE startDocument() = 0;
  virtual HRESULT STDMETHODCALLTYPE endDocument() = 0;
  virtual HRESULT STDMETHODCALLTYPE startPrefixMapping(const WCHAR* prefix, int prefix_length, const WCHAR* uri,
                                                       int uri_length) = 0;
  virtual HRESULT STDMETHODCALLTYPE endPrefixMapping(const WCHAR* prefix, int prefix_length) = 0;
  virtual HRESULT STDMETHODCALLTYPE startElement(const WCHAR* namespace_uri, int namespace_uri_length,
                                                 const WCHAR* local_name, int local_name_length, const WCHAR* qname,
                                                 int qname_length, ISAXAttributes* attributes) = 0;
  virtual HRESULT STDMETHODCALLTYPE endElement(const WCHAR* namespace_uri, int namespace_uri_length,
                                               const WCHAR* local_name, int local_name_length, const WCHAR* qname,
                                               int qname_length) = 0;
  virtual HRESULT STDMETHODCALLTYPE characters(const WCHAR* chars, int length) = 0;
  virtual HRESULT STDMETHODCALLTYPE ignorableWhitespace(const WCHAR* chars, int length) = 0;
  virtual HRESULT STDMETHODCALLTYPE processingInstruction(const WCHAR* target, int target_length, const WCHAR* data,
                                                          int data_length) = 0;
  virtual HRESULT STDMETHODCALLTYPE skippedEntity(const WCHAR* name, int name_length) = 0;
};

struct ISAXErrorHandler : IUnknown {
  ZE_INTERFACE_IID(0xA60511C4, 0xCCF5, 0x479E, 0x98, 0xA3, 0xDC, 0x8D, 0xC5, 0x45, 0xB7, 0xD0);
  virtual HRESULT STDMETHODCALLTYPE error(ISAXLocator* locator, const WCHAR* message, HRESULT code) = 0;
  virtual HRESULT STDMETHODCALLTYPE fatalError(ISAXLocator* locator, const WCHAR* message, HRESULT code) = 0;
  virtual HRESULT STDMETHODCALLTYPE ignorableWarning(ISAXLocator* locator, const WCHAR* message, HRESULT code) = 0;
};

struct ISAXEntityResolver;
struct ISAXDTDHandler;

// Not an MSXML call: one attribute of an element event of IZeSaxIdHandler.
// The qualified name stays valid for the whole parse; the value (UTF-16, as
// getValue answers it, not terminated) for the event only.
struct ZeSaxAttribute {
  int id;  // the handler's id of the qualified name
  const WCHAR* qname;
  int qname_length;
  const WCHAR* value;
  int value_length;
};

// Not an MSXML call: element events of this system's SAX reader by name id.
// A content handler that also answers this interface gets, in place of
// startElement and endElement, the calls below; every other event comes as
// usual. The reader asks nameId once for each distinct element or attribute
// name of the parse and hands the answer with every event of that name, so
// the handler looks no name up twice. Qualified names are as startElement
// reports them (namespace declarations too, as attributes "xmlns" and
// "xmlns:prefix", first).
struct IZeSaxIdHandler : IUnknown {
  ZE_INTERFACE_IID(0x5E1D0C47, 0x2B8A, 0x4F3E, 0x9A, 0x61, 0x3C, 0x7E, 0x12, 0xD4, 0x88, 0x05);
  virtual int STDMETHODCALLTYPE nameId(const WCHAR* qname, int qname_length, bool attribute) = 0;
  virtual HRESULT STDMETHODCALLTYPE startElementId(int id, const WCHAR* qname, int qname_length,
                                                   const ZeSaxAttribute* attributes, int count) = 0;
  virtual HRESULT STDMETHODCALLTYPE endElementId(int id, const WCHAR* qname, int qname_length) = 0;
};

// The SAX reader's default "max-element-depth": a document whose elements
// nest deeper fails with ZE_XML_E_TOO_DEEP before the handler sees the
// element past the limit, so no handler recurses beyond it.
constexpr int kSaxMaxElementDepth = 256;

struct ISAXXMLReader : IUnknown {
  ZE_INTERFACE_IID(0xA4F96ED0, 0xF829, 0x476E, 0x81, 0xC0, 0xCD, 0xC7, 0xBD, 0x2A, 0x08, 0x02);
  virtual HRESULT STDMETHODCALLTYPE getFeature(const WCHAR* name, VARIANT_BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE putFeature(const WCHAR* name, VARIANT_BOOL value) = 0;
  virtual HRESULT STDMETHODCALLTYPE getProperty(const WCHAR* name, VARIANT* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE putProperty(const WCHAR* name, VARIANT value) = 0;
  virtual HRESULT STDMETHODCALLTYPE getEntityResolver(ISAXEntityResolver** resolver) = 0;
  virtual HRESULT STDMETHODCALLTYPE putEntityResolver(ISAXEntityResolver* resolver) = 0;
  virtual HRESULT STDMETHODCALLTYPE getContentHandler(ISAXContentHandler** handler) = 0;
  virtual HRESULT STDMETHODCALLTYPE putContentHandler(ISAXContentHandler* handler) = 0;
  virtual HRESULT STDMETHODCALLTYPE getDTDHandler(ISAXDTDHandler** handler) = 0;
  virtual HRESULT STDMETHODCALLTYPE putDTDHandler(ISAXDTDHandler* handler) = 0;
  virtual HRESULT STDMETHODCALLTYPE getErrorHandler(ISAXErrorHandler** handler) = 0;
  virtual HRESULT STDMETHODCALLTYPE putErrorHandler(ISAXErrorHandler* handler) = 0;
  virtual HRESULT STDMETHODCALLTYPE getBaseURL(const WCHAR** url) = 0;
  virtual HRESULT STDMETHODCALLTYPE putBaseURL(const WCHAR* url) = 0;
  virtual HRESULT STDMETHODCALLTYPE getSecureBaseURL(const WCHAR** url) = 0;
  virtual HRESULT STDMETHODCALLTYPE putSecureBaseURL(const WCHAR* url) = 0;
  // input: VT_UNKNOWN holding an ISequentialStream or IStream (read in
  // chunks, never whole), or VT_BSTR holding the markup itself.
  virtual HRESULT STDMETHODCALLTYPE parse(VARIANT input) = 0;
  virtual HRESULT STDMETHODCALLTYPE parseURL(const WCHAR* url) = 0;
};

// ---- Namespace manager ----

constexpr CLSID CLSID_MXNamespaceManager60 = {0x88D96A11, 0xF192, 0x11D4, {0xA6, 0x5F, 0x00, 0x40, 0x96, 0x32, 0x51, 0xE5}};

// A stack of contexts of prefix declarations. The bottom context holds
// "xml"; declarePrefix adds to the top one. Text outputs take a buffer of
// *length characters and set *length to the characters of the answer with
// its NUL (with a null buffer only *length is set; a buffer too small gives
// E_INVALIDARG). "Not found" is S_FALSE.
struct IMXNamespaceManager : IUnknown {
  ZE_INTERFACE_IID(0xC90352F6, 0x643C, 0x4FBC, 0xBB, 0x23, 0xE9, 0x96, 0xEB, 0x2D, 0x51, 0xFD);
  virtual HRESULT STDMETHODCALLTYPE putAllowOverride(VARIANT_BOOL allow) = 0;
  virtual HRESULT STDMETHODCALLTYPE getAllowOverride(VARIANT_BOOL* allow) = 0;
  virtual HRESULT STDMETHODCALLTYPE reset() = 0;
  virtual HRESULT STDMETHODCALLTYPE pushContext() = 0;
  // A new context with the node's declarations; `deep`: every declaration
  // in scope at the node, not only its own.
  virtual HRESULT STDMETHODCALLTYPE pushNodeContext(IXMLDOMNode* node, VARIANT_BOOL deep) = 0;
  virtual HRESULT STDMETHODCALLTYPE popContext() = 0;
  // Without override a prefix already declared in the top context is
  // E_FAIL. An empty prefix declares the default namespace.
  virtual HRESULT STDMETHODCALLTYPE declarePrefix(const WCHAR* prefix, const WCHAR* uri) = 0;
  virtual HRESULT STDMETHODCALLTYPE getDeclaredPrefix(LONG index, WCHAR* prefix, int* length) = 0;
  // The index-th prefix bound to the URI, innermost context first (a prefix
  // bound again further in counts there only).
  virtual HRESULT STDMETHODCALLTYPE getPrefix(const WCHAR* uri, LONG index, WCHAR* prefix, int* length) = 0;
  // With a context node the URI the prefix has at that node in its
  // document, else in the manager's contexts.
  virtual HRESULT STDMETHODCALLTYPE getURI(const WCHAR* prefix, IXMLDOMNode* context, WCHAR* uri, int* length) = 0;
};

HRESULT ZeCreateNamespaceManager(REFIID riid, void** ppv);

HRESULT ZeCreateDomDocument(REFIID riid, void** ppv);
HRESULT ZeCreateSaxReader(REFIID riid, void** ppv);
// Not an MSXML call: whether the node is an element with this base name in
// the namespace of this UTF-8 URI (empty: none), asked of this DOM's tree
// without making strings. S_OK or S_FALSE; E_NOTIMPL for a node of another
// DOM, which is asked through get_baseName and get_namespaceURI instead.
HRESULT ZeDomElementIs(IXMLDOMNode* node, const WCHAR* baseName, const char* namespaceUtf8);
// Not an MSXML call: the text of the element's attribute of this name with
// no prefix (what getAttribute answers for it) into `text`, without a BSTR
// between. S_OK; S_FALSE when the node is not an element or has no such
// attribute; E_NOTIMPL for a node of another DOM.
HRESULT ZeDomAttributeText(IXMLDOMNode* node, const char* name, std::u16string* text);
// Makes the three classes known to CoCreateInstance in this process (once).
void ZeRegisterXmlClasses();

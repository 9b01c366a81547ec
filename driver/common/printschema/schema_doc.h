#pragma once
// The print-schema document layer: builds and reads a PrintTicket or a
// PrintCapabilities document held in a DOM document. Elements and
// attributes are named by namespace URI and local name, never by prefix;
// the prefixes written are those the document already uses, or new ones
// declared on its root. Results are S_OK-style; the find operations answer
// 0 (found), 1 (not found) or a negative DOM error.

#include <string>

#include "xpsripfilter/records/private_namespace.h"
#include "platform/base/types.h"
#include "platform/com/bstr.h"
#include "platform/xml/msxml.h"

namespace printschema {

constexpr char16_t kFrameworkNs[] = u"http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework";
constexpr char kFrameworkNsUtf8[] = "http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework";
constexpr char16_t kKeywordsNs[] = u"http://schemas.microsoft.com/windows/2003/08/printing/printschemakeywords";
constexpr char16_t kXsiNs[] = u"http://www.w3.org/2001/XMLSchema-instance";
constexpr char16_t kXsdNs[] = u"http://www.w3.org/2001/XMLSchema";
// The prefix the print system gives a device namespace in the tickets it hands over.
constexpr char16_t kPrivatePrefix[] = u"ns0000";

// Framework element kinds.
constexpr char16_t kFeature[] = u"Feature";
constexpr char16_t kOption[] = u"Option";
constexpr char16_t kParameterDef[] = u"ParameterDef";
constexpr char16_t kParameterInit[] = u"ParameterInit";
constexpr char16_t kParameterRef[] = u"ParameterRef";
constexpr char16_t kProperty[] = u"Property";
constexpr char16_t kScoredProperty[] = u"ScoredProperty";
constexpr char16_t kValue[] = u"Value";

// QNames and names are measured up to this many characters.
constexpr size_t kMaxNameChars = 10000;

// Where callers differ: the private namespace and its prefix.
struct SchemaDocOptions {
  LPCWSTR privateNamespace = kPrivateNs;
  LPCWSTR privatePrefix = kPrivatePrefix;
  // No prefix is assumed for any namespace: a name takes the prefix the
  // document binds in scope, else a generated one ("ns0000" and up)
  // declared on the document element.
  bool generatedPrefixes = false;
  // The manager to look prefixes up with (a reference is taken); null:
  // the layer makes its own.
  IMXNamespaceManager* manager = nullptr;
  // The document element's children are read once and looked up by name
  // from then on, for callers that look up many names in one document. The
  // document is then changed only through this layer while attached.
  bool indexRootChildren = false;
  // The document element the document must have: the framework's element
  // of this name ("PrintTicket", "PrintCapabilities"), version 1. Any other
  // document is refused whole (E_PRINTTICKET_FORMAT, or
  // E_PRINTCAPABILITIES_FORMAT for capabilities); null: any element.
  LPCWSTR root = nullptr;
};
constexpr char16_t kPrintTicketRoot[] = u"PrintTicket";
constexpr char16_t kPrintCapabilitiesRoot[] = u"PrintCapabilities";

struct SchemaRootIndex;
struct SchemaPrefixCache;

// One document being worked on; owns a reference to each of its members.
struct SchemaDoc {
  IXMLDOMDocument2* doc = nullptr;
  IXMLDOMElement* root = nullptr;
  IMXNamespaceManager* names = nullptr;
  DWORD prefixCounter = 0;
  bool indexed = false;
  SchemaRootIndex* index = nullptr;  // built on the first root look-up when indexed
  SchemaPrefixCache* prefixes = nullptr;  // when indexed: the prefix each namespace was given
};

HRESULT SchemaDocAttach(SchemaDoc* sd, IXMLDOMDocument2* doc, const SchemaDocOptions& options = {});
void SchemaDocRelease(SchemaDoc* sd);
// Releases at scope end.
class SchemaDocHold {
 public:
  explicit SchemaDocHold(SchemaDoc& sd) : sd_(sd) {}
  ~SchemaDocHold() { SchemaDocRelease(&sd_); }
  SchemaDocHold(const SchemaDocHold&) = delete;
  SchemaDocHold& operator=(const SchemaDocHold&) = delete;

 private:
  SchemaDoc& sd_;
};

HRESULT MakeQName(SchemaDoc* sd, LPCWSTR ns, LPCWSTR local, BSTR* out);
HRESULT StripNamespacePrefix(LPCWSTR qname, BSTR* out);
// The URI the QName's prefix has at `element` (the default namespace for
// no prefix); S_FALSE and null when the prefix is not bound there.
HRESULT ResolveQNamePrefix(SchemaDoc* sd, IXMLDOMNode* element, LPCWSTR qname, BSTR* uri);

// `out` may be null. A null `local` leaves the element without a name.
HRESULT SchemaCreateElement(SchemaDoc* sd, IXMLDOMNode* parent, LPCWSTR kind, LPCWSTR ns, LPCWSTR local,
                            IXMLDOMElement** out);
// `ns` null: an attribute in no namespace.
HRESULT SchemaSetAttribute(SchemaDoc* sd, IXMLDOMElement* element, LPCWSTR qname, LPCWSTR ns, LPCWSTR text);
HRESULT SchemaFindNamedChild(SchemaDoc* sd, IXMLDOMNode* parent, LPCWSTR kind, LPCWSTR ns, LPCWSTR local,
                             IXMLDOMElement** out);
HRESULT SchemaFindFirstChild(SchemaDoc* sd, IXMLDOMNode* parent, LPCWSTR kind, IXMLDOMElement** out);
HRESULT SchemaFindTypedValue(SchemaDoc* sd, IXMLDOMNode* parent, LPCWSTR typeNs, LPCWSTR typeLocal,
                             IXMLDOMElement** out);
HRESULT SchemaRemoveChild(SchemaDoc* sd, IXMLDOMNode* node);

// A Value of xsd type `type`; with `valueNs` its text is a QName.
HRESULT SchemaAddValue(SchemaDoc* sd, IXMLDOMNode* parent, LPCWSTR type, LPCWSTR valueNs, LPCWSTR text);
HRESULT SchemaAddPropertyValue(SchemaDoc* sd, IXMLDOMNode* parent, LPCWSTR ns, LPCWSTR local, LPCWSTR type,
                               LPCWSTR valueNs, LPCWSTR text, IXMLDOMElement** out = nullptr);
HRESULT SchemaAddScoredPropertyValue(SchemaDoc* sd, IXMLDOMNode* parent, LPCWSTR ns, LPCWSTR local, LPCWSTR type,
                                     LPCWSTR valueNs, LPCWSTR text);
HRESULT SchemaAddScoredPropertyRef(SchemaDoc* sd, IXMLDOMNode* parent, LPCWSTR ns, LPCWSTR local, LPCWSTR refNs,
                                   LPCWSTR refLocal);
// A null parent is the document element; a feature of that name already
// under the parent is removed first.
HRESULT SchemaReplaceFeature(SchemaDoc* sd, LPCWSTR ns, LPCWSTR local, IXMLDOMElement** feature,
                             IXMLDOMNode* parent = nullptr);
// A null display writes no display name.
HRESULT SchemaAddFeatureWithName(SchemaDoc* sd, LPCWSTR ns, LPCWSTR local, LPCWSTR display, IXMLDOMElement** feature,
                                 IXMLDOMNode* parent = nullptr);
HRESULT SchemaAddPickOneFeature(SchemaDoc* sd, LPCWSTR ns, LPCWSTR local, LPCWSTR display, IXMLDOMElement** feature,
                                IXMLDOMNode* parent = nullptr);
// A feature offers each option once: S_FALSE and no element when it
// already holds an option of that name.
HRESULT SchemaAddOption(SchemaDoc* sd, IXMLDOMNode* feature, LPCWSTR ns, LPCWSTR local, LPCWSTR display,
                        IXMLDOMElement** option);
HRESULT SchemaAddParameterInit(SchemaDoc* sd, LPCWSTR ns, LPCWSTR local, LPCWSTR text);
// As above with a Value of xsd type `type` ("integer", "string").
HRESULT SchemaSetParameterInit(SchemaDoc* sd, LPCWSTR ns, LPCWSTR local, LPCWSTR type, LPCWSTR text);
HRESULT SchemaAddParameterDef(SchemaDoc* sd, LPCWSTR ns, LPCWSTR local, IXMLDOMElement** def);

// The first Option of the root's Feature ns:local: its local name and, on
// request, the elements. 0 when both were found.
HRESULT SchemaGetFeatureOption(SchemaDoc* sd, LPCWSTR ns, LPCWSTR local, BSTR* optionLocal,
                               IXMLDOMElement** feature = nullptr, IXMLDOMElement** option = nullptr);
// The first Option of the Feature ns:local under `parent` (null: the
// document element): its namespace and local name; 0 when both were found.
HRESULT SchemaGetFeatureOptionUnder(SchemaDoc* sd, IXMLDOMNode* parent, LPCWSTR ns, LPCWSTR local, BSTR* optionNs,
                                    BSTR* optionLocal, IXMLDOMElement** feature = nullptr,
                                    IXMLDOMElement** option = nullptr);
// The text of the integer Value of the root's ParameterInit ns:local.
HRESULT SchemaGetParameterInit(SchemaDoc* sd, LPCWSTR ns, LPCWSTR local, BSTR* text);
// The same for a Value of xsd type `type`.
HRESULT SchemaGetParameterInitText(SchemaDoc* sd, LPCWSTR ns, LPCWSTR local, LPCWSTR type, BSTR* text);
// The text of the `type` Value of the ScoredProperty ns:local of `node`,
// itself or through the root ParameterInit its ParameterRef names.
HRESULT SchemaGetScoredPropertyText(SchemaDoc* sd, IXMLDOMNode* node, LPCWSTR ns, LPCWSTR local, LPCWSTR type,
                                    BSTR* text);
// The integer value of the option's ScoredProperty psk:local, itself or
// through the ParameterInit its ParameterRef names.
HRESULT SchemaGetScoredProperty(SchemaDoc* sd, IXMLDOMNode* option, LPCWSTR local, BSTR* text);

// Standard base64. The decoder walks at most `count` characters in groups
// of four (CR and LF between groups skipped, other characters outside the
// alphabet read as 0; a third '=' ends a group after one byte, a fourth
// after two). With a null `out` only the byte count is set; else `*outCount`
// is the room in `out` on entry, never written past, and the bytes written
// on return. E_FAIL for a null count.
HRESULT Base64DecodeW(LPCWSTR text, DWORD count, BYTE* out, DWORD* outCount);
std::u16string Base64EncodeW(const BYTE* data, size_t size);

}  // namespace printschema

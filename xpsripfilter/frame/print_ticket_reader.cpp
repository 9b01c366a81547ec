#include "xpsripfilter/frame/print_ticket_reader.h"

#include <cstring>
#include <functional>
#include <memory>

#include "xpsripfilter/records/private_namespace.h"
#include "xpsripfilter/records/ticket_names.h"
#include "platform/strings/wide.h"

namespace zepxps {

namespace {

const std::u16string kPsf16 = ze::Utf8ToUtf16(kPsfUri);
const std::u16string kPsk16 = ze::Utf8ToUtf16(kPskUri);
const std::u16string kPrivate16 = printschema::kPrivateNs;

std::u16string AttributeOf(IXMLDOMNode* node, const char16_t* name, bool* present) {
  std::string text;
  *present = NodeAttribute(node, name, &text);
  return ze::Utf8ToUtf16(text);
}

bool IsFrameworkElement(IXMLDOMNode* node, std::u16string_view kind) {
  DOMNodeType type = NODE_INVALID;
  if (FAILED(node->get_nodeType(&type)) || type != NODE_ELEMENT) return false;
  ZeBstr base, uri;
  node->get_baseName(base.ReleaseAndGetAddressOf());
  node->get_namespaceURI(uri.ReleaseAndGetAddressOf());
  return base.Get() && uri.Get() && std::u16string_view(base.Get(), base.Length()) == kind &&
         std::u16string_view(uri.Get(), uri.Length()) == kPsf16;
}

template <class Visit>
bool AnyChildElement(IXMLDOMNode* node, Visit visit) {
  ComPtr<IXMLDOMNode> child;
  if (FAILED(node->get_firstChild(child.ReleaseAndGetAddressOf()))) return false;
  while (child) {
    DOMNodeType type = NODE_INVALID;
    child->get_nodeType(&type);
    if (type == NODE_ELEMENT && visit(child.Get())) return true;
    ComPtr<IXMLDOMNode> next;
    if (child->get_nextSibling(next.ReleaseAndGetAddressOf()) != S_OK) break;
    child = std::move(next);
  }
  return false;
}

struct NamedCode {
  const char* name;
  WORD code;
};

constexpr NamedCode kMediaSizes[] = {
    {"ISOA3", 8}, {"ISOA4", 9}, {"ISOA5", 11}, {"ISOA6", 70}, {"JISB4", 12}, {"JISB5", 13},
    {"NorthAmericaLetter", 1}, {"NorthAmericaLegal", 5}, {"Legal135", 268}, {"OtherMetricFolio", 14},
    {"NorthAmericaExecutive", 7}, {"NorthAmericaTabloid", 3}, {"TabloidExtra", 269},
    {"NorthAmericaTabloidExtra", 269}, {"A3Nobi", 266}, {"A3Wide", 267}, {"JapanHagakiPostcard", 43},
    {"JapanDoubleHagakiPostcard", 69}, {"JapanChou3Envelope", 73}, {"JapanChou4Envelope", 74},
    {"JapanYou4Envelope", 91}, {"JapanKaku2Envelope", 71}, {"JapanKaku3Envelope", 72},
    {"JapanYou0Envelope", 259}, {"JapanA4Envelope", 271}, {"ISODLEnvelope", 27}, {"ISOC4Envelope", 30},
    {"ISOC5Envelope", 28}, {"ISOC6Envelope", 31}, {"NorthAmericaNumber9Envelope", 19},
    {"NorthAmericaNumber10Envelope", 20}, {"NorthAmericaMonarchEnvelope", 37}, {"NorthAmericaStatement", 6},
    {"IndexCard", 270}, {"UserForm3x5inch", 275}, {"UserForm4x6inch", 276}, {"UserForm5x7inch", 277},
    {"PRC16K184x260", 278}, {"PRC16K195x270", 279}, {"PRC16K197x273", 280}, {"PRC8K260x368", 281},
    {"PRC8K270x390", 282}, {"PRC8K273x394", 283},
};
static_assert(std::size(kMediaSizes) == kMediaSizeNotInTable);

constexpr NamedCode kInputBins[] = {
    {"AutoSelect", 7}, {"Manual", 4}, {"MultiPurposeTray", 4}, {"FrontTray", 257}, {"MultiPurposeFeeder", 258},
    {"Cassette", 1}, {"Tray2", 259}, {"Tray3", 260}, {"Tray4", 261}, {"Tray5", 262},
};

constexpr NamedCode kMediaTypes[] = {
    {"None", 0}, {"PlainTissue", 1}, {"PlainMediumTissue", 2}, {"PlainMedium", 3}, {"PlainMediumHeavy", 4},
    {"PlainHeavy", 5}, {"PlainUltraHeavy", 7}, {"LabelMedium", 9}, {"LabelHeavy", 10}, {"Transparency", 6},
    {"PlainUltraHeavy2", 12}, {"PlainUltraHeavy3", 13}, {"PlainUltraHeavy4", 27}, {"PhotographicGlossy", 11},
    {"PhotographicGlossyMedium", 24}, {"PhotographicGlossyUltraHeavy", 25}, {"PhotographicGlossyHeavy", 26},
    {"UserDefined1", 19}, {"UserDefined2", 20}, {"UserDefined3", 21}, {"UserDefined4", 22},
    {"UserDefined5", 23}, {"UserDefined6", 28}, {"UserDefined7", 29}, {"UserDefined8", 30},
    {"UserDefined9", 31}, {"UserDefined10", 32},
};

constexpr NamedCode kDuplex[] = {{"OneSided", 0}, {"TwoSidedLongEdge", 1}, {"TwoSidedShortEdge", 2}};

constexpr NamedCode kColorMatching[] = {
    {"Auto", 0}, {"Monitor6500K_Perceptual", 1}, {"Monitor6500K_Vivid", 17}, {"Monitor9300K", 33},
    {"DigitalCamera", 49}, {"sRGB", 65}, {"Disabled", 2},
};

constexpr NamedCode kBlackFinish[] = {{"Auto", 1}, {"CompositeBlack", 0}, {"TrueBlack", 3}};

template <size_t N>
const NamedCode* Find(const NamedCode (&table)[N], const std::string& name) {
  for (const NamedCode& row : table)
    if (name == row.name) return &row;
  return nullptr;
}

int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return 0;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}


}  // namespace

LONG TicketTextToInt(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > int64_t{INT32_MAX} + 1) value = int64_t{INT32_MAX} + 1;  // saturate, as the C library does
  }
  if (negative) value = -value;
  if (value > INT32_MAX) value = INT32_MAX;
  return static_cast<LONG>(value);
}

bool DecodeColorAppearance(const std::string& hex, BYTE (&block)[228]) {
  BYTE work[228] = {};
  size_t pos = 0;
  auto next = [&](BYTE* out) {
    if (pos + 2 > hex.size()) return false;
    const int hi = HexValue(hex[pos]), lo = HexValue(hex[pos + 1]);
    if (hi < 0 || lo < 0) return false;
    *out = BYTE(hi << 4 | lo);
    pos += 2;
    return true;
  };
  BYTE length[4];
  for (BYTE& b : length)
    if (!next(&b)) return false;
  const unsigned total = length[3];
  if (total < 4) return false;
  // A length beyond the block is cut to the block: the block holds 228 bytes.
  const unsigned data = total - 4 > sizeof work ? sizeof work : total - 4;
  for (unsigned i = 0; i < data; ++i)
    if (!next(&work[i])) return false;
  std::memcpy(block, work, sizeof work);
  return true;
}

// A named framework element to find, below what the step before found.
struct CPrintTicketQuery::Step {
  std::u16string kind, ns, local;
};

const std::string& CPrintTicketQuery::Keywords() {
  static const std::string ns = kPskUri;
  return ns;
}

const std::string& CPrintTicketQuery::Private() {
  static const std::string ns = printschema::kPrivateNsUtf8;
  return ns;
}

CPrintTicketQuery::CPrintTicketQuery(TicketDocument document, const char* root_name) : doc_(std::move(document)) {
  if (!doc_) throw CXDException(ze_hr(0x8000000Au));
  root_ = DocumentElement(doc_);
  if (!root_ || !IsFrameworkElement(root_.Get(), ze::Utf8ToUtf16(root_name))) throw CXDException(E_FAIL);
  if (FAILED(ZeCreateNamespaceManager(IMXNamespaceManager::iid, reinterpret_cast<void**>(names_.ReleaseAndGetAddressOf()))))
    throw CXDException(E_OUTOFMEMORY);
}

// The first element in document order that the steps reach, each step a
// descendant of the one before (the framework's features nest). With
// `option` the last step's element answers with its first Option child or
// the Value of its OptionName scored property.
HRESULT CPrintTicketQuery::Select(const std::vector<Step>& steps, bool option, bool typed_fallback,
                                ComPtr<IXMLDOMNode>* found) const {
  auto matches = [&](IXMLDOMNode* node, const Step& step) {
    if (!IsFrameworkElement(node, step.kind)) return false;
    bool present = false;
    const std::u16string name = AttributeOf(node, u"name", &present);
    return present && printschema::QNameIs(names_.Get(), node, name, step.ns, step.local);
  };
  auto answer = [&](IXMLDOMNode* node) -> bool {
    if (!option) return *found = ComPtr<IXMLDOMNode>(node), true;
    return AnyChildElement(node, [&](IXMLDOMNode* child) {
      if (IsFrameworkElement(child, u"Option")) return *found = ComPtr<IXMLDOMNode>(child), true;
      if (!typed_fallback || !IsFrameworkElement(child, u"ScoredProperty")) return false;
      bool present = false;
      const std::u16string name = AttributeOf(child, u"name", &present);
      if (!present || !printschema::QNameIs(names_.Get(), child, name, kPsk16, u"OptionName")) return false;
      ComPtr<IXMLDOMNode> value = ChildElement(child, kPsf16, u"Value");
      if (!value) return false;
      *found = value;
      return true;
    });
  };
  std::function<bool(IXMLDOMNode*, size_t)> descend = [&](IXMLDOMNode* node, size_t i) {
    return AnyChildElement(node, [&](IXMLDOMNode* child) {
      if (matches(child, steps[i]) && (i + 1 == steps.size() ? answer(child) : descend(child, i + 1))) return true;
      return descend(child, i);
    });
  };
  found->Reset();
  // The document element itself is never a feature: the search starts below it.
  return descend(root_.Get(), 0) ? S_OK : ZE_E_TICKET_NOT_FOUND;
}

// An option's name without its prefix when the prefix stands for the
// keywords or the private namespace (or there is none); any other name is
// kept whole, so that it matches no table row.
std::string CPrintTicketQuery::OptionName(IXMLDOMNode* at, const std::string& qname) const {
  const std::u16string text = ze::Utf8ToUtf16(qname);
  const printschema::QNameParts parts = printschema::SplitQName(text);
  if (parts.prefix.empty() && text.find(u':') == std::u16string::npos) return qname;
  printschema::ResolvedName resolved;
  if (SUCCEEDED(printschema::ResolveQName(names_.Get(), at, text, &resolved)) && resolved.bound &&
      (resolved.ns == kPsk16 || resolved.ns == kPrivate16))
    return ze::Utf16ToUtf8(resolved.local);
  return qname;
}

HRESULT CPrintTicketQuery::OptionOf(const std::vector<Step>& steps, bool typed_fallback, std::string* option) const {
  ComPtr<IXMLDOMNode> node;
  HRESULT hr = Select(steps, true, typed_fallback, &node);
  if (FAILED(hr)) return hr;
  std::string text;
  if (!NodeAttribute(node.Get(), u"name", &text)) {
    // The OptionName value element, or an option without a name: its typed value.
    if (!typed_fallback) return ZE_E_TICKET_NOT_FOUND;
    text = NodeText(node.Get());
  }
  *option = OptionName(node.Get(), text);
  return S_OK;
}

HRESULT CPrintTicketQuery::ValueOfNode(IXMLDOMNode* node, std::string* value) const {
  if (ComPtr<IXMLDOMNode> v = ChildElement(node, kPsf16, u"Value")) {
    *value = NodeText(v.Get());
    return S_OK;
  }
  ComPtr<IXMLDOMNode> ref = ChildElement(node, kPsf16, u"ParameterRef");
  bool present = false;
  const std::u16string name = ref ? AttributeOf(ref.Get(), u"name", &present) : std::u16string();
  printschema::ResolvedName wanted;
  if (!present || FAILED(printschema::ResolveQName(names_.Get(), ref.Get(), name, &wanted)) || !wanted.bound)
    return ZE_E_TICKET_NOT_FOUND;
  ComPtr<IXMLDOMNode> init;
  HRESULT hr = Select({{u"ParameterInit", wanted.ns, wanted.local}}, false, false, &init);
  if (FAILED(hr)) return hr;
  ComPtr<IXMLDOMNode> v = ChildElement(init.Get(), kPsf16, u"Value");
  *value = NodeText(v ? v.Get() : init.Get());
  return S_OK;
}

HRESULT CPrintTicketQuery::ValueOf(const std::vector<Step>& steps, std::string* value) const {
  ComPtr<IXMLDOMNode> node;
  HRESULT hr = Select(steps, false, false, &node);
  return FAILED(hr) ? hr : ValueOfNode(node.Get(), value);
}

namespace {
std::u16string Wide(const std::string& s) { return ze::Utf8ToUtf16(s); }
}  // namespace

HRESULT CPrintTicketQuery::GetFeatureOption(const std::string& feature, const std::string& ns,
                                            std::string* option) const {
  if (!option) return E_POINTER;
  if (feature.empty() || ns.empty()) return E_INVALIDARG;
  return OptionOf({{u"Feature", Wide(ns), Wide(feature)}}, true, option);
}

HRESULT CPrintTicketQuery::GetSubFeatureOption(const std::string& feature, const std::string& ns,
                                               const std::string& sub, const std::string& sub_ns,
                                               std::string* option) const {
  if (!option) return E_POINTER;
  if (feature.empty() || ns.empty() || sub.empty() || sub_ns.empty()) return E_INVALIDARG;
  return OptionOf({{u"Feature", Wide(ns), Wide(feature)}, {u"Feature", Wide(sub_ns), Wide(sub)}}, false, option);
}

HRESULT CPrintTicketQuery::GetParameterInit(const std::string& name, const std::string& ns, std::string* value) const {
  if (!value) return E_POINTER;
  if (name.empty() || ns.empty()) return E_INVALIDARG;
  return ValueOf({{u"ParameterInit", Wide(ns), Wide(name)}}, value);
}

HRESULT CPrintTicketQuery::GetScoredProperty(const std::string& feature, const std::string& ns,
                                             const std::string& property, const std::string& property_ns,
                                             std::string* value) const {
  if (!value) return E_POINTER;
  if (feature.empty() || ns.empty() || property.empty() || property_ns.empty()) return E_INVALIDARG;
  return ValueOf({{u"Feature", Wide(ns), Wide(feature)}, {u"ScoredProperty", Wide(property_ns), Wide(property)}}, value);
}

HRESULT CPrintTicketQuery::GetScoredPropertyInt(const std::string& feature, const std::string& ns,
                                                const std::string& property, const std::string& property_ns,
                                                LONG* value) const {
  if (!value) return E_POINTER;
  std::string text;
  HRESULT hr = GetScoredProperty(feature, ns, property, property_ns, &text);
  if (SUCCEEDED(hr)) *value = TicketTextToInt(text);
  return hr;
}

HRESULT CPrintTicketQuery::GetSubFeatureScoredProperty(const std::string& feature, const std::string& ns,
                                                       const std::string& sub, const std::string& sub_ns,
                                                       const std::string& property, const std::string& property_ns,
                                                       std::string* value) const {
  if (!value) return E_POINTER;
  if (feature.empty() || ns.empty() || sub.empty() || sub_ns.empty() || property.empty() || property_ns.empty())
    return E_INVALIDARG;
  return ValueOf({{u"Feature", Wide(ns), Wide(feature)},
                  {u"Feature", Wide(sub_ns), Wide(sub)},
                  {u"ScoredProperty", Wide(property_ns), Wide(property)}},
                 value);
}

HRESULT CPrintTicketQuery::GetSubFeatureScoredPropertyInt(const std::string& feature, const std::string& ns,
                                                          const std::string& sub, const std::string& sub_ns,
                                                          const std::string& property, const std::string& property_ns,
                                                          LONG* value) const {
  if (!value) return E_POINTER;
  std::string text;
  HRESULT hr = GetSubFeatureScoredProperty(feature, ns, sub, sub_ns, property, property_ns, &text);
  if (SUCCEEDED(hr)) *value = TicketTextToInt(text);
  return hr;
}

HRESULT CPrintTicketQuery::DecodeBase64Blob(const std::string& text, std::vector<BYTE>* block, DWORD* length) {
  if (!block || !length) return E_POINTER;
  const size_t n = text.size();
  std::vector<BYTE> out(n * 3 / 4, 0);
  const size_t groups = n / 4;
  size_t len = 0;
  for (size_t g = 0; g < groups; ++g) {
    const int c0 = Base64Value(text[4 * g]), c1 = Base64Value(text[4 * g + 1]);
    const int c2 = Base64Value(text[4 * g + 2]), c3 = Base64Value(text[4 * g + 3]);
    const BYTE b0 = BYTE(c0 << 2 | c1 >> 4), b1 = BYTE(c1 << 4 | c2 >> 2), b2 = BYTE(c2 << 6 | c3);
    out[3 * g] = b0;
    out[3 * g + 1] = b1;
    out[3 * g + 2] = b2;
    len = 3 * (g + 1);
    if (g + 1 == groups && b2 == 0) {
      // Filler characters decode as zeros; trailing zero bytes go with them.
      len = b1 ? 3 * g + 2 : b0 ? 3 * g + 1 : 3 * g;
    }
  }
  out.resize(len);
  *block = std::move(out);
  *length = static_cast<DWORD>(len);
  return S_OK;
}

// --- typed getters ---

HRESULT CPrintTicketReader::Blob(const char* parameter, std::vector<BYTE>* block, DWORD* length) const {
  if (!block || !length) return E_POINTER;
  std::string text;
  HRESULT hr = GetParameterInit(parameter, Private(), &text);
  if (FAILED(hr)) return hr;
  return DecodeBase64Blob(text, block, length);
}

HRESULT CPrintTicketReader::GetJobInfoPjl(std::vector<BYTE>* block, DWORD* length) const {
  return Blob("JobInfoPJL", block, length);
}

HRESULT CPrintTicketReader::GetJobDcsInfo(std::vector<BYTE>* block, DWORD* length) const {
  return Blob("JobDCSInfo", block, length);
}

HRESULT CPrintTicketReader::GetJobSourceOption(DWORD* value) const {
  if (!value) return E_POINTER;
  std::string text;
  HRESULT hr = GetParameterInit("JobSourceOption", Private(), &text);
  if (SUCCEEDED(hr)) *value = static_cast<DWORD>(TicketTextToInt(text));
  return hr;
}

HRESULT CPrintTicketReader::GetJobCopies(DWORD* value) const {
  if (!value) return E_POINTER;
  std::string text;
  HRESULT hr = GetParameterInit("JobCopiesAllDocuments", Keywords(), &text);
  if (SUCCEEDED(hr)) *value = static_cast<DWORD>(TicketTextToInt(text));
  return hr;
}

HRESULT CPrintTicketReader::GetJobColorAdjustments(LONG* color_brightness, LONG* color_saturation,
                                                   LONG* gray_brightness, LONG* gray_contrast) const {
  if (!color_brightness || !color_saturation || !gray_brightness || !gray_contrast) return E_POINTER;
  const std::pair<const char*, LONG*> reads[] = {{"JobColorBrightness", color_brightness},
                                                 {"JobColorSaturation", color_saturation},
                                                 {"JobGrayScaleBrightness", gray_brightness},
                                                 {"JobGrayScaleContrast", gray_contrast}};
  for (auto [name, out] : reads) {
    std::string text;
    HRESULT hr = GetParameterInit(name, Private(), &text);
    if (FAILED(hr)) return hr;
    *out = TicketTextToInt(text);
  }
  return S_OK;
}

HRESULT CPrintTicketReader::GetCoverPage(DWORD* on, WORD* bin, WORD* media_type) const {
  if (!on || !bin || !media_type) return E_POINTER;
  std::string option, source, media;
  HRESULT hr = GetFeatureOption("JobPrint1stPageAsCoverPage", Private(), &option);
  if (SUCCEEDED(hr))
    hr = GetSubFeatureOption("JobPrint1stPageAsCoverPage", Private(), "CoverPageSource", Private(),
                             &source);
  if (SUCCEEDED(hr))
    hr = GetSubFeatureOption("JobPrint1stPageAsCoverPage", Private(), "CoverPageMediaType",
                             Private(), &media);
  if (FAILED(hr)) {
    *on = 0, *bin = 4, *media_type = 0;
    return hr;
  }
  *on = option == "On" ? 1 : 0;
  const NamedCode* b = Find(kInputBins, source);
  *bin = b ? b->code : 4;
  const NamedCode* m = Find(kMediaTypes, media);
  *media_type = m ? m->code : 0;
  return hr;
}

HRESULT CPrintTicketReader::GetJobCollate(DWORD* value) const {
  if (!value) return E_POINTER;
  std::string option;
  HRESULT hr = GetFeatureOption("JobCollateAllDocuments", Keywords(), &option);
  *value = SUCCEEDED(hr) && option == "Collated" ? 1 : 0;
  return hr;
}

HRESULT CPrintTicketReader::GetJobBlackFinish(DWORD* value) const {
  if (!value) return E_POINTER;
  std::string option;
  HRESULT hr = GetFeatureOption("JobBlackFinish", Private(), &option);
  const NamedCode* row = SUCCEEDED(hr) ? Find(kBlackFinish, option) : nullptr;
  *value = row ? row->code : 1;
  return hr;
}

HRESULT CPrintTicketReader::OffOption(const char* feature, DWORD* value) const {
  if (!value) return E_POINTER;
  std::string option;
  HRESULT hr = GetFeatureOption(feature, Private(), &option);
  *value = SUCCEEDED(hr) && option == "Off" ? 0 : 1;
  return hr;
}

HRESULT CPrintTicketReader::OnOption(const char* feature, DWORD* value) const {
  if (!value) return E_POINTER;
  std::string option;
  HRESULT hr = GetFeatureOption(feature, Private(), &option);
  *value = SUCCEEDED(hr) && option == "On" ? 1 : 0;
  return hr;
}

HRESULT CPrintTicketReader::GetJobMediaCheck(DWORD* v) const { return OffOption("JobMediaCheck", v); }
HRESULT CPrintTicketReader::GetJobMediaCheckMpt(DWORD* v) const { return OffOption("JobMediaCheckMPT", v); }
HRESULT CPrintTicketReader::GetJobAutoTraySwitch(DWORD* v) const { return OffOption("JobAutoTraySwitch", v); }
HRESULT CPrintTicketReader::GetJobMaintenanceCycle(DWORD* v) const {
  return OnOption("JobRunMaintenanceCycleBeforePrinting", v);
}
HRESULT CPrintTicketReader::GetJobManualFeedFromMpt(DWORD* v) const { return OnOption("JobManualFeedFromMPT", v); }
HRESULT CPrintTicketReader::GetJobLongEdgeFeedFromMpt(DWORD* v) const {
  return OnOption("JobLongEdgeFeedFromMPT", v);
}
HRESULT CPrintTicketReader::GetJobOverprintBlack(DWORD* v) const { return OnOption("JobOverprintBlack", v); }
HRESULT CPrintTicketReader::GetJobAdjustUltraFineLine(DWORD* v) const {
  return OnOption("JobAdjustUltraFineLine", v);
}
HRESULT CPrintTicketReader::GetJobSuperColor(DWORD* v) const { return OnOption("JobZepSuperColor", v); }
HRESULT CPrintTicketReader::GetJobTonerSave(DWORD* v) const { return OnOption("JobTonerSave", v); }
HRESULT CPrintTicketReader::GetJobOfficeDocumentMode(DWORD* v) const {
  return OnOption("JobOfficeDocumentMode", v);
}
HRESULT CPrintTicketReader::GetJobTrueBlack(DWORD* v) const {
  return OnOption("JobAlwaysUseBlackTonerForTrueBlackAreas", v);
}

HRESULT CPrintTicketReader::GetJobColorMatching(DWORD* code, BYTE (&nv)[228], BYTE (&nt)[228]) const {
  if (!code) return E_POINTER;
  std::string option;
  HRESULT hr = GetFeatureOption("JobColorMatching", Private(), &option);
  if (FAILED(hr) || option.empty()) {
    *code = 0;
    return hr;
  }
  const NamedCode* row = Find(kColorMatching, option);
  *code = row ? row->code : 3;
  std::string text;
  if (SUCCEEDED(GetScoredProperty("JobColorMatching", Private(), "ColorAppearanceNV", Private(), &text)))
    DecodeColorAppearance(text, nv);
  if (SUCCEEDED(GetScoredProperty("JobColorMatching", Private(), "ColorAppearanceNT", Private(), &text)))
    DecodeColorAppearance(text, nt);
  return hr;
}

HRESULT CPrintTicketReader::GetPagesPerSheet(DWORD* value) const {
  if (!value) return E_POINTER;
  LONG n = 0;
  HRESULT hr = GetScoredPropertyInt("JobNUpAllDocumentsContiguously", Keywords(), "PagesPerSheet", Keywords(), &n);
  if (SUCCEEDED(hr)) *value = static_cast<DWORD>(n);
  return hr;
}

HRESULT CPrintTicketReader::GetJobLayoutType(DWORD* value) const {
  if (!value) return E_POINTER;
  std::string option;
  HRESULT hr = GetFeatureOption("JobLayoutType", Private(), &option);
  *value = FAILED(hr) ? 0 : option == "PosterPrint" ? 2 : option == "Booklet" ? 1 : 0;
  return hr;
}

HRESULT CPrintTicketReader::GetJobDuplexOption(DWORD* value) const {
  if (!value) return E_POINTER;
  std::string option;
  HRESULT hr = GetFeatureOption("JobDuplexAllDocumentsContiguously", Keywords(), &option);
  if (hr == S_OK) {
    const NamedCode* row = Find(kDuplex, option);
    *value = row ? row->code : 0;
  }
  return hr;
}

HRESULT CPrintTicketReader::GetJobDuplex(DWORD* value) const {
  if (!value) return E_POINTER;
  DWORD duplex = *value;
  GetJobDuplexOption(&duplex);
  DWORD layout = 0;
  HRESULT hr = GetJobLayoutType(&layout);
  if (SUCCEEDED(hr)) {
    if (layout == 2) duplex = 0;
    else if (layout == 1) duplex = 2;
    *value = duplex;
  }
  return hr;
}

HRESULT CPrintTicketReader::GetJobFitToPage(DWORD* on, DWORD* media_index, DWORD* width, DWORD* height) const {
  if (!on || !media_index || !width || !height) return E_POINTER;
  const std::string& p = Private();
  std::string option;
  HRESULT hr = GetFeatureOption("JobFitToPage", p, &option);
  if (FAILED(hr)) return hr;
  *on = option == "On" ? 1 : 0;
  hr = GetSubFeatureOption("JobFitToPage", p, "FitToSize", p, &option);
  if (FAILED(hr)) return hr;
  *media_index = MediaSizeIndexOf(option);
  LONG n = 0;
  hr = GetSubFeatureScoredPropertyInt("JobFitToPage", p, "FitToSize", p, "MediaSizeWidth", p, &n);
  if (FAILED(hr)) return hr;
  *width = static_cast<DWORD>(n);
  hr = GetSubFeatureScoredPropertyInt("JobFitToPage", p, "FitToSize", p, "MediaSizeHeight", p, &n);
  if (FAILED(hr)) return hr;
  *height = static_cast<DWORD>(n);
  return hr;
}

HRESULT CPrintTicketReader::GetPageMediaSize(DWORD* media_index, DWORD* width, DWORD* height) const {
  if (!media_index || !width || !height) return E_POINTER;
  std::string option;
  LONG w = 0, h = 0;
  HRESULT hr = GetFeatureOption("PageMediaSize", Keywords(), &option);
  if (SUCCEEDED(hr)) hr = GetScoredPropertyInt("PageMediaSize", Keywords(), "MediaSizeWidth", Keywords(), &w);
  if (SUCCEEDED(hr)) hr = GetScoredPropertyInt("PageMediaSize", Keywords(), "MediaSizeHeight", Keywords(), &h);
  if (FAILED(hr)) {
    *media_index = 1, *width = 210000, *height = 297000;
    return hr;
  }
  *media_index = MediaSizeIndexOf(option);
  *width = static_cast<DWORD>(w);
  *height = static_cast<DWORD>(h);
  return hr;
}

HRESULT CPrintTicketReader::GetPageInputBin(WORD* bin) const {
  if (!bin) return E_POINTER;
  std::string option;
  HRESULT hr = GetFeatureOption("PageInputBin", Keywords(), &option);
  if (SUCCEEDED(hr)) InputBinCodeOf(option, bin);
  return hr;
}

HRESULT CPrintTicketReader::GetPageMediaType(WORD* media_type) const {
  if (!media_type) return E_POINTER;
  std::string option;
  HRESULT hr = GetFeatureOption("PageMediaType", Keywords(), &option);
  if (SUCCEEDED(hr)) MediaTypeCodeOf(option, media_type);
  return hr;
}

HRESULT CPrintTicketReader::GetPageResolution(DWORD* x, DWORD* y, DWORD* level) const {
  if (!x || !y || !level) return E_POINTER;
  const std::string& p = Private();
  LONG n = 0;
  if (SUCCEEDED(GetScoredPropertyInt("PageResolution", p, "ResolutionX", p, &n))) *x = static_cast<DWORD>(n);
  if (SUCCEEDED(GetScoredPropertyInt("PageResolution", p, "ResolutionY", p, &n))) *y = static_cast<DWORD>(n);
  HRESULT hr = GetScoredPropertyInt("PageResolution", p, "Level", p, &n);
  if (SUCCEEDED(hr)) *level = static_cast<DWORD>(n);
  return hr;
}

HRESULT CPrintTicketReader::GetPageOutputColor(DWORD* color) const {
  if (!color) return E_POINTER;
  std::string option;
  HRESULT hr = GetFeatureOption("PageOutputColor", Keywords(), &option);
  *color = SUCCEEDED(hr) && option == "Grayscale" ? 0 : 1;
  return hr;
}

HRESULT LookupPclPaperCode(DWORD media_index, WORD* code) {
  if (!code) return E_POINTER;
  *code = media_index < kMediaSizeNotInTable ? kMediaSizes[media_index].code : 256;
  return S_OK;
}

bool ExceedsNarrowPrinterWidth(DWORD width, DWORD printer_flags) {
  return printer_flags != 0 && (printer_flags & 8) == 0 && width >= 215901;
}

DWORD MediaSizeIndexOf(const std::string& option) {
  for (DWORD i = 0; i < kMediaSizeNotInTable; ++i)
    if (option == kMediaSizes[i].name) return i;
  return kMediaSizeNotInTable;
}

bool InputBinCodeOf(const std::string& option, WORD* code) {
  const NamedCode* row = Find(kInputBins, option);
  if (row) *code = row->code;
  return row != nullptr;
}

bool MediaTypeCodeOf(const std::string& option, WORD* code) {
  const NamedCode* row = Find(kMediaTypes, option);
  if (row) *code = row->code;
  return row != nullptr;
}

}  // namespace zepxps

/*
 * Turns print settings into print-schema elements and back, for tickets and for capabilities
 * documents, on top of the schema_doc layer. Feature, option and property names come as records
 * resolved through a name function, and a record without a name makes a reader report absence and
 * a writer answer E_INVALIDARG. The ticket readers and writers share the same row tables, so what
 * a writer stores under a row's name a reader finds again by that name. The capabilities half
 * describes the same features as choices, starting from the empty document NewCapabilitiesDocument
 * builds. Multi-step writers carry one HRESULT through their steps and skip the rest once it
 * fails; elements already added then stay in the document.
 */
#include "driver/common/printschema/schema_vocab.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/com/com.h"

namespace printschema {

namespace {

// Takes the length from the BSTR itself, so embedded nulls survive; a null BSTR gives an empty
// string.
std::u16string Str(BSTR b) { return b ? std::u16string(b, SysStringLen(b)) : std::u16string(); }

// A size in microns as a 16-bit field of 0.1 mm; false when it does not fit.
bool MicronsToField(const VocabDoc& v, IXMLDOMNode* option, const SchemaNameRecord& property, SHORT* field) {
  // Only the local name goes to the look-up, which searches the keywords namespace and also
  // follows a ParameterRef to its ParameterInit.
  ZeBstr text;
  LONG microns = 0;
  if (!v.Name(property) || SchemaGetScoredProperty(v.sd, option, v.Name(property), text.ReleaseAndGetAddressOf()) != 0 ||
      !ParseInteger(Str(text.Get()), &microns))
    return false;
  // Integer division drops the remainder: 210000 microns give 2100, and 215950 give 2159.
  const LONG tenths = microns / 100;
  // The upper bound is the largest SHORT. Anything under 100 microns, negatives included, comes to
  // less than 1 and is refused, so a field that is set is always positive.
  if (tenths < 1 || tenths > 0x7FFF) return false;
  *field = static_cast<SHORT>(tenths);
  return true;
}

}  // namespace

namespace {
// An entry's position is its slot in the table FillSchemaNameTable builds, so the order is part of
// the contract: inserting or moving a string changes what existing ids resolve to. The trailing
// numbers give the slot.
constexpr LPCWSTR kCommonSchemaNames[kCommonSchemaNameCount] = {
    u"",  // 0
    kFrameworkNs,  // 1
    kKeywordsNs,  // 2
    kPrivateNs,  // 3
    kXsiNs,  // 4
    kXsdNs,  // 5
    u"PrintCapabilities",  // 6
    u"PrintTicket",  // 7
    u"Feature",  // 8
    u"Option",  // 9
    u"ParameterDef",  // 10
    u"ParameterInit",  // 11
    u"ParameterRef",  // 12
    u"Property",  // 13
    u"ScoredProperty",  // 14
    u"Value",  // 15
    u"SelectionType",  // 16
    u"DataType",  // 17
    u"UnitType",  // 18
    u"DefaultValue",  // 19
    u"MaxLength",  // 20
    u"MinLength",  // 21
    u"MaxValue",  // 22
    u"MinValue",  // 23
    u"Multiple",  // 24
    u"Mandatory",  // 25
    u"IdentityOption",  // 26
    u"DisplayName",  // 27
    u"DisplayUI",  // 28
    u"None",  // 29
    u"PickOne",  // 30
    u"PickMany",  // 31
    u"Unconditional",  // 32
    u"Conditional",  // 33
    u"Optional",  // 34
    u"Show",  // 35
    u"Hide",  // 36
    u"True",  // 37
    u"False",  // 38
    u"name",  // 39
    u"constrained",  // 40
    u"type",  // 41
    u"QName",  // 42
    u"string",  // 43
    u"integer",  // 44
    u"decimal",  // 45
    u"characters",  // 46
    u"copies",  // 47
    u"degrees",  // 48
    u"microns",  // 49
    u"percent",  // 50
    u"points",  // 51
    u"sRGB",  // 52
    u"base64",  // 53
    u"PageDevmodeSnapshot",  // 54
    u"PageMediaSize",  // 55
    u"ISOA3",  // 56
    u"ISOA4",  // 57
    u"ISOA5",  // 58
    u"ISOA6",  // 59
    u"JISB4",  // 60
    u"JISB5",  // 61
};
}  // namespace

// Slots below kCommonSchemaNameCount get the shared names and the rest come from `own`, whose
// entry 0 lands in slot kCommonSchemaNameCount. `own` must therefore hold at least count -
// kCommonSchemaNameCount entries when `count` is larger. The pointers are stored, not the text, so
// the strings in `own` must outlive the table.
void FillSchemaNameTable(std::atomic<LPCWSTR>* table, size_t count, const LPCWSTR* own) {
  // Each store is a release, so a thread that reads a slot with acquire also sees what was written
  // before the store.
  for (size_t i = 0; i < count; ++i)
    table[i].store(i < kCommonSchemaNameCount ? kCommonSchemaNames[i] : own[i - kCommonSchemaNameCount],
                   std::memory_order_release);
}

// Maps a resolution row to a negative quality value by the slot that holds it: slots 0 to 3 give
// -4, -3, -2 and -1. With slotRows {0, 1, 2, 4}, row 2 sits in slot 2 and gives -2.
SHORT QualityOfResolutionRow(LONG row, const LONG (&slotRows)[4]) {
  // Row 3 is answered before the slots are searched, so it gives -4 even when a slot holds it.
  if (row == 3) return -4;
  // A negative row, such as the -1 FindResolutionOption returns for no match, takes the same -3 as
  // a row found in no slot.
  if (row < 0) return -3;
  for (int j = 0; j < 4; ++j) {
    // When slot 2 also holds row 1, slot 0 gives way to the later slots: {1, 0, 1, 2} gives -2 for
    // row 1 instead of -4.
    if (j == 0 && row == 1 && slotRows[2] == 1) continue;
    if (slotRows[j] == row) return static_cast<SHORT>(j - 4);
  }
  return -3;
}

std::u16string Decimal(LONG v) {
  // The longest value, -2147483648, takes 11 characters and a terminator, so it fits.
  char text[16];
  std::snprintf(text, sizeof text, "%ld", static_cast<long>(v));
  // Widening char by char is enough because the text holds only ASCII digits and a minus sign.
  return std::u16string(text, text + std::strlen(text));
}

// Accepts blanks around an optional sign and decimal digits, and nothing else: " +42 " gives 42,
// while "4 2", "42.0" and "" fail. `*value` is written only on success.
bool ParseInteger(const std::u16string& text, LONG* value) {
  size_t i = 0, end = text.size();
  auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
  while (i < end && blank(text[i])) ++i;
  while (end > i && blank(text[end - 1])) --end;
  bool negative = false;
  if (i < end && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  // Catches empty or blank text as well as a sign with no digits after it.
  if (i == end) return false;
  long long v = 0;
  for (; i < end; ++i) {
    if (text[i] < u'0' || text[i] > u'9') return false;
    v = v * 10 + (text[i] - u'0');
    // Checked after every digit, so the wider accumulator cannot overflow however long the text
    // is. The limit applies to the magnitude, before the sign, so -2147483647 is the lowest value
    // accepted and -2147483648 is refused.
    if (v > 0x7FFFFFFFLL) return false;
  }
  *value = static_cast<LONG>(negative ? -v : v);
  return true;
}

// Where several rows share a value the first one wins, so table order decides which name is
// written for it.
const SchemaNameRecord* FindRowByValue(const SchemaNameRecord* rows, size_t count, LONG value) {
  for (size_t i = 0; i < count; ++i)
    if (rows[i].value == value) return &rows[i];
  return nullptr;
}

// The comparison is exact and case-sensitive. Rows whose name does not resolve are passed over,
// and a null `local` matches nothing.
const SchemaNameRecord* FindRowByName(SchemaNameFn names, const SchemaNameRecord* rows, size_t count,
                                      const char16_t* local) {
  if (!local) return nullptr;
  for (size_t i = 0; i < count; ++i) {
    LPCWSTR name = names(rows[i].name);
    if (name && std::u16string_view(name) == local) return &rows[i];
  }
  return nullptr;
}

// Returns the row's index rather than a pointer, or -1 for no match.
LONG FindResolutionOption(SchemaNameFn names, const ResolutionOption* rows, size_t count, const char16_t* local) {
  if (!local) return -1;
  for (size_t r = 0; r < count; ++r) {
    // A name id of 0 marks a row without a name; it is never looked up, so it cannot match an
    // empty option name.
    LPCWSTR name = rows[r].name ? names(rows[r].name) : nullptr;
    if (name && std::u16string_view(name) == local) return static_cast<LONG>(r);
  }
  return -1;
}

// Looks only at the feature's first option and yields its local name; the option's namespace is
// not checked. `*local` stays untouched when false is returned. `option` may be null when the
// caller needs just the name.
bool TicketFeatureOption(const VocabDoc& v, const SchemaNameRecord& feature, std::u16string* local,
                         IXMLDOMElement** option) {
  if (!v.Named(feature)) return false;
  ZeBstr name;
  if (SchemaGetFeatureOption(v.sd, v.Ns(feature), v.Name(feature), name.ReleaseAndGetAddressOf(), nullptr, option) != 0)
    return false;
  *local = Str(name.Get());
  return true;
}

// False covers an unnamed record, a missing parameter and text that is not an integer alike. No
// range is applied, so callers must bound the value themselves.
bool TicketParameterInteger(const VocabDoc& v, const SchemaNameRecord& parameter, LONG* value) {
  if (!v.Named(parameter)) return false;
  ZeBstr text;
  if (SchemaGetParameterInit(v.sd, v.Ns(parameter), v.Name(parameter), text.ReleaseAndGetAddressOf()) != 0)
    return false;
  return ParseInteger(Str(text.Get()), value);
}

// Reads the paper by option name and, separately, its size from the option's properties. True
// means only that the feature has an option: the `named`, `haveWidth` and `haveLength` flags tell
// which parts were understood. With no such option `*paper` is left as it was.
bool TicketReadPageMediaSize(const VocabDoc& v, const MediaSizeNames& names, TicketPaper* paper) {
  std::u16string local;
  ComPtr<IXMLDOMElement> option;
  if (!TicketFeatureOption(v, names.feature, &local, option.ReleaseAndGetAddressOf())) return false;
  *paper = TicketPaper{};
  // A table row takes precedence over the generated "User" form, mirroring the choice
  // TicketWritePageMediaSize makes.
  if (const SchemaNameRecord* row = FindRowByName(v.names, names.rows, names.count, local.c_str())) {
    paper->paperId = static_cast<WORD>(row->value);
    paper->named = true;
  } else if (local.size() == 14 && local.compare(0, 4, u"User") == 0 &&
             std::all_of(local.begin() + 4, local.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; })) {
    // The id comes from the last four of the ten digits, so it stays within 0 to 9999 and fits a
    // WORD: "User0000000256" gives 256.
    WORD id = 0;
    for (size_t i = 10; i < 14; ++i) id = static_cast<WORD>(id * 10 + (local[i] - u'0'));
    paper->paperId = id;
    paper->named = true;
  }
  // Each dimension stands alone; a missing or out-of-range one clears only its own flag.
  paper->haveWidth = MicronsToField(v, option.Get(), names.width, &paper->width);
  paper->haveLength = MicronsToField(v, option.Get(), names.height, &paper->length);
  return true;
}

// Returns 0 when the ticket does not say, 2 for landscape in either direction and 1 for any other
// option, unknown names included.
int TicketReadOrientation(const VocabDoc& v, const SchemaNameRecord& feature, const SchemaNameRecord& landscape) {
  std::u16string local;
  if (!TicketFeatureOption(v, feature, &local)) return 0;
  return (v.Name(landscape) && local == v.Name(landscape)) || local == u"ReverseLandscape" ? 2 : 1;
}

// Returns 0 when the ticket does not say, 1 for gray and 2 for any other option. Row 0 is the gray
// row, as in TicketWriteOutputColor; "Monochrome" is accepted besides whatever name that row
// carries.
int TicketReadOutputColor(const VocabDoc& v, const OutputColorNames& names) {
  std::u16string local;
  if (!TicketFeatureOption(v, names.feature, &local)) return 0;
  return (v.Name(names.rows[0]) && local == v.Name(names.rows[0])) || local == u"Monochrome" ? 1 : 2;
}

bool TicketReadScale(const VocabDoc& v, const ScalingNames& names, LONG* scale) {
  std::u16string local;
  // Row 1 means full size and has no parameter, so 100 is answered without looking for one; a
  // leftover parameter is ignored.
  if (TicketFeatureOption(v, names.feature, &local) && v.Name(names.rows[1]) && local == v.Name(names.rows[1])) {
    *scale = 100;
    return true;
  }
  // Reached for any other option and also when the feature is absent, so a parameter by itself
  // still sets the scale. The 25 to 400 range is applied by TicketWriteScaling, not here.
  return TicketParameterInteger(v, names.parameter, scale);
}

// Decodes the stored base64 text into `out` and returns the bytes written. Zero stands for an
// unnamed record, a missing parameter and any failure. With a null `out` the result is the decoded
// size alone.
DWORD TicketReadSnapshot(const VocabDoc& v, const SchemaNameRecord& parameter, BYTE* out, DWORD room) {
  if (!v.Named(parameter)) return 0;
  ComPtr<IXMLDOMElement> init, value;
  if (SchemaFindNamedChild(v.sd, v.sd->root, kParameterInit, v.Ns(parameter), v.Name(parameter),
                           init.ReleaseAndGetAddressOf()) != 0 ||
      SchemaFindFirstChild(v.sd, init.Get(), kValue, value.ReleaseAndGetAddressOf()) != 0)
    return 0;
  ZeBstr text;
  if (FAILED(value->get_text(text.ReleaseAndGetAddressOf()))) return 0;
  // Goes in as the room in `out` and comes back as the byte count, so the decoder never writes
  // past the buffer.
  DWORD bytes = room;
  if (FAILED(Base64DecodeW(text.Get(), SysStringLen(text.Get()), out, &bytes))) return 0;
  return bytes;
}

HRESULT TicketWriteOption(const VocabDoc& v, const SchemaNameRecord& feature, LPCWSTR optionNs, LPCWSTR optionName,
                          IXMLDOMElement** option) {
  // Tested before anything is changed, so a refused call leaves the ticket's existing feature in
  // place.
  if (!v.Named(feature) || !optionNs || !optionName) return E_INVALIDARG;
  ComPtr<IXMLDOMElement> f;
  // The old feature goes with all its options, so the new one holds exactly one option and cannot
  // meet the duplicate case of SchemaAddOption.
  HRESULT hr = SchemaReplaceFeature(v.sd, v.Ns(feature), v.Name(feature), f.ReleaseAndGetAddressOf());
  if (SUCCEEDED(hr)) hr = SchemaAddOption(v.sd, f.Get(), optionNs, optionName, nullptr, option);
  return hr;
}

HRESULT TicketWriteRowOption(const VocabDoc& v, const SchemaNameRecord& feature, const SchemaNameRecord& row,
                             IXMLDOMElement** option) {
  if (!v.Named(row)) return E_INVALIDARG;
  return TicketWriteOption(v, feature, v.Ns(row), v.Name(row), option);
}

// Adds a ScoredProperty holding an integer Value under `parent`; the ticket and capabilities
// writers both use it.
HRESULT AddIntegerProperty(const VocabDoc& v, IXMLDOMNode* parent, const SchemaNameRecord& property, LONG value) {
  if (!v.Named(property)) return E_INVALIDARG;
  return SchemaAddScoredPropertyValue(v.sd, parent, v.Ns(property), v.Name(property), u"integer", nullptr,
                                      Decimal(value).c_str());
}

HRESULT TicketWriteIntegerParameter(const VocabDoc& v, const SchemaNameRecord& parameter, LONG value) {
  if (!v.Named(parameter)) return E_INVALIDARG;
  return SchemaAddParameterInit(v.sd, v.Ns(parameter), v.Name(parameter), Decimal(value).c_str());
}

// Sizes come in 0.1 mm and are written in microns: 2100 by 2970 becomes 210000 by 297000. Both are
// written for table papers too, so a reader need not know the paper to get its size.
HRESULT TicketWritePageMediaSize(const VocabDoc& v, const MediaSizeNames& names, LPCWSTR privateNs, LONG paper,
                                 LONG width, LONG length, IXMLDOMElement** out) {
  ComPtr<IXMLDOMElement> option;
  HRESULT hr;
  if (const SchemaNameRecord* row = FindRowByValue(names.rows, names.count, paper)) {
    hr = TicketWriteRowOption(v, names.feature, *row, option.ReleaseAndGetAddressOf());
  } else {
    char text[24];
    // Ten zero-padded digits make the 14-character name TicketReadPageMediaSize recognises: paper
    // 256 becomes "User0000000256". This option goes in the private namespace, as it is no table
    // name.
    std::snprintf(text, sizeof text, "User%010d", static_cast<int>(paper));
    const std::u16string name(text, text + std::strlen(text));
    hr = TicketWriteOption(v, names.feature, privateNs, name.c_str(), option.ReleaseAndGetAddressOf());
  }
  if (SUCCEEDED(hr)) hr = AddIntegerProperty(v, option.Get(), names.width, width * 100);
  if (SUCCEEDED(hr)) hr = AddIntegerProperty(v, option.Get(), names.height, length * 100);
  // The caller takes over the reference, and only on success; on failure `*out` is not touched and
  // the ComPtr releases the element.
  if (SUCCEEDED(hr) && out) *out = option.Detach();
  return hr;
}

// The option takes its namespace from the caller, since a ResolutionOption is used here only for
// its name and numbers.
HRESULT TicketWriteResolution(const VocabDoc& v, const ResolutionNames& names, LPCWSTR optionNs,
                              const ResolutionOption& row) {
  LPCWSTR name = row.name ? v.names(row.name) : nullptr;
  if (!name) return E_INVALIDARG;
  ComPtr<IXMLDOMElement> option;
  HRESULT hr = TicketWriteOption(v, names.feature, optionNs, name, option.ReleaseAndGetAddressOf());
  if (SUCCEEDED(hr)) hr = AddIntegerProperty(v, option.Get(), names.x, row.x);
  if (SUCCEEDED(hr)) hr = AddIntegerProperty(v, option.Get(), names.y, row.y);
  if (SUCCEEDED(hr)) hr = AddIntegerProperty(v, option.Get(), names.level, row.level);
  return hr;
}

HRESULT TicketWriteOutputColor(const VocabDoc& v, const OutputColorNames& names, bool gray) {
  ComPtr<IXMLDOMElement> option;
  HRESULT hr = TicketWriteRowOption(v, names.feature, names.rows[gray ? 0 : 1], option.ReleaseAndGetAddressOf());
  // Both depth properties get the same number: 8 bits for gray, 24 for colour. CapsAddOutputColor
  // advertises the same pairs.
  if (SUCCEEDED(hr)) hr = AddIntegerProperty(v, option.Get(), names.deviceBits, gray ? 8 : 24);
  if (SUCCEEDED(hr)) hr = AddIntegerProperty(v, option.Get(), names.driverBits, gray ? 8 : 24);
  return hr;
}

// Full size is an option by itself; any other scale is an option that refers to a parameter
// holding the number. Scale 150 writes row 0, the reference and a parameter of 150, while 100
// writes row 1 only.
HRESULT TicketWriteScaling(const VocabDoc& v, const ScalingNames& names, LONG scale) {
  // Both names are needed only for a custom scale, but are tested first so that a refusal leaves
  // the ticket unchanged.
  if (!v.Named(names.parameter) || !v.Named(names.scale)) return E_INVALIDARG;
  // Out-of-range scales become 100 rather than the nearest bound: 500 gives 100, not 400.
  if (scale < 25 || scale > 400) scale = 100;
  ComPtr<IXMLDOMElement> option, old;
  HRESULT hr = TicketWriteRowOption(v, names.feature, names.rows[scale == 100 ? 1 : 0], option.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  if (scale == 100) {
    // An older ticket's scale parameter goes with the scaling it stood for.
    hr = SchemaFindNamedChild(v.sd, v.sd->root, kParameterInit, v.Ns(names.parameter), v.Name(names.parameter),
                              old.ReleaseAndGetAddressOf());
    // Finding no parameter is the normal case and counts as success.
    return hr == 0 ? SchemaRemoveChild(v.sd, old.Get()) : S_OK;
  }
  // The option carries only the reference; the number itself goes into the ParameterInit on the
  // document element, where readers look it up.
  hr = SchemaAddScoredPropertyRef(v.sd, option.Get(), v.Ns(names.scale), v.Name(names.scale), v.Ns(names.parameter),
                                  v.Name(names.parameter));
  if (SUCCEEDED(hr)) hr = TicketWriteIntegerParameter(v, names.parameter, scale);
  return hr;
}

// Stores the bytes as base64 in a string parameter, the form TicketReadSnapshot decodes.
HRESULT TicketWriteSnapshot(const VocabDoc& v, const SchemaNameRecord& parameter, const BYTE* devmode, size_t size) {
  if (!v.Named(parameter) || !devmode) return E_INVALIDARG;
  const std::u16string text = Base64EncodeW(devmode, size);
  return SchemaSetParameterInit(v.sd, v.Ns(parameter), v.Name(parameter), u"string", text.c_str());
}

// Writes the settings in sequence and stops at the first failure, with the earlier ones already in
// the ticket. The row tables are indexed by flag: entry 1 is collated or landscape, entry 0 the
// opposite.
HRESULT TicketWriteJobSettings(const VocabDoc& v, const JobSettingNames& names, const JobSettings& s) {
  HRESULT hr = TicketWriteRowOption(v, names.collate, names.collateRows[s.collated ? 1 : 0]);
  // Copies outside 1 to 999 are written as 1, so 0 and 1000 both become 1.
  if (SUCCEEDED(hr))
    hr = TicketWriteIntegerParameter(v, names.copies, s.copies >= 1 && s.copies <= 999 ? s.copies : 1);
  if (SUCCEEDED(hr)) hr = TicketWriteRowOption(v, names.orientation, names.orientationRows[s.landscape ? 1 : 0]);
  if (SUCCEEDED(hr)) hr = TicketWriteScaling(v, names.scaling, s.scale);
  if (SUCCEEDED(hr)) hr = TicketWriteOutputColor(v, names.colour, s.gray);
  return hr;
}

HRESULT NewCapabilitiesDocument(IXMLDOMDocument2** out) {
  *out = nullptr;
  // Must come before CoCreateInstance, which needs the DOM class to be available.
  ZeRegisterXmlClasses();
  ComPtr<IXMLDOMDocument2> doc;
  HRESULT hr = CoCreateInstance(CLSID_DOMDocument60, nullptr, CLSCTX_INPROC_SERVER, IXMLDOMDocument2::iid,
                                reinterpret_cast<void**>(doc.ReleaseAndGetAddressOf()));
  if (FAILED(hr)) return hr;
  // Declaring the namespaces on the root gives the document layer prefixes to reuse for the names
  // and QName values written later.
  const std::u16string shell = std::u16string(u"<psf:PrintCapabilities xmlns:psf=\"") + kFrameworkNs +
                               u"\" xmlns:xsi=\"" + kXsiNs + u"\" xmlns:xsd=\"" + kXsdNs + u"\" xmlns:" + kPrivatePrefix +
                               u"=\"" + kPrivateNs + u"\" xmlns:psk=\"" + kKeywordsNs + u"\" version=\"1\"/>";
  ZeBstr text(shell.c_str());
  VARIANT_BOOL loaded = VARIANT_FALSE;
  hr = doc->loadXML(text.Get(), &loaded);
  // loadXML reports unparsable text as S_FALSE, which FAILED does not catch, so both the exact
  // result and the flag are tested and such a case becomes E_FAIL.
  if (hr != S_OK || loaded != VARIANT_TRUE) return FAILED(hr) ? hr : E_FAIL;
  *out = doc.Detach();
  return S_OK;
}

// Id 0 gives null, which the document layer takes as no display name; any other id gives text,
// empty if nothing was loaded. The pointer is to this object's own buffer, so it holds until the
// next Get or the end of the object.
LPCWSTR DisplayText::Get(const CapsDoc& c, DWORD id) {
  if (!id) return nullptr;
  text[0] = 0;
  if (c.load) c.load(c.context, id, text, 256);
  // Ends the string even if the loader filled all 256 characters.
  text[255] = 0;
  return text;
}

HRESULT CapsAddPickOne(const CapsDoc& c, const SchemaNameRecord& feature, IXMLDOMElement** out) {
  if (!c.Named(feature)) return E_INVALIDARG;
  DisplayText d;
  return SchemaAddPickOneFeature(c.sd, c.Ns(feature), c.Name(feature), d.Get(c, feature.display), out);
}

// Answers S_FALSE, with no element, when the feature already holds this option; SUCCEEDED lets
// that through, so a caller that goes on to use `out` must tell the two apart.
HRESULT CapsAddRowOption(const CapsDoc& c, IXMLDOMNode* feature, const SchemaNameRecord& row, LPCWSTR display,
                         IXMLDOMElement** out) {
  if (!c.Named(row)) return E_INVALIDARG;
  return SchemaAddOption(c.sd, feature, c.Ns(row), c.Name(row), display, out);
}

// Describes a parameter as a run of framework properties. For an integer, `min` and `max` bound
// the value and `multiple` is its step; for a string they bound the length and `multiple` is not
// used.
HRESULT CapsAddParameterDef(const CapsDoc& c, const ParamDef& def) {
  if (def.type != ParamType::kInteger && def.type != ParamType::kString) return E_INVALIDARG;
  if (!c.Named(def.record)) return E_INVALIDARG;
  const bool integer = def.type == ParamType::kInteger;
  LPCWSTR type = integer ? u"integer" : u"string";
  ComPtr<IXMLDOMElement> e;
  HRESULT hr = SchemaAddParameterDef(c.sd, c.Ns(def.record), c.Name(def.record), e.ReleaseAndGetAddressOf());
  // Does nothing once `hr` has failed, so the calls below need no checks and the first error is
  // the one returned.
  auto property = [&](LPCWSTR local, LPCWSTR valueType, LPCWSTR valueNs, LPCWSTR text) {
    if (SUCCEEDED(hr)) hr = SchemaAddPropertyValue(c.sd, e.Get(), kFrameworkNs, local, valueType, valueNs, text);
  };
  // The type name serves twice: here as a QName value in the xsd namespace, and below as the type
  // of the default value itself.
  property(u"DataType", u"QName", kXsdNs, type);
  property(u"UnitType", u"string", nullptr, def.unit);
  if (integer) {
    property(u"Multiple", u"integer", nullptr, Decimal(def.multiple).c_str());
    property(u"MaxValue", u"integer", nullptr, Decimal(def.max).c_str());
    property(u"MinValue", u"integer", nullptr, Decimal(def.min).c_str());
  } else {
    property(u"MaxLength", u"integer", nullptr, Decimal(def.max).c_str());
    property(u"MinLength", u"integer", nullptr, Decimal(def.min).c_str());
  }
  property(u"DefaultValue", type, nullptr, def.defaultText.c_str());
  property(u"Mandatory", u"QName", kKeywordsNs, def.mandatory);
  // The display name is optional and, unlike the properties above, belongs to the keywords
  // namespace.
  if (SUCCEEDED(hr) && def.record.display) {
    DisplayText d;
    hr = SchemaAddPropertyValue(c.sd, e.Get(), kKeywordsNs, u"DisplayName", u"string", nullptr,
                                d.Get(c, def.record.display));
  }
  return hr;
}

// The snapshot is advertised as a string parameter whose default is the devmode in base64, the
// encoding TicketWriteSnapshot uses.
HRESULT CapsAddDevmodeSnapshot(const CapsDoc& c, const SchemaNameRecord& parameter, const BYTE* devmode, size_t size) {
  return CapsAddParameterDef(c, {parameter, ParamType::kString, u"base64", 0, 174760, 0,
                                 Base64EncodeW(devmode, size), u"Conditional"});
}

HRESULT CapsAddImageableSize(const CapsDoc& c, const ImageableNames& n, WORD w, WORD l) {
  LPCWSTR keywords = c.names(n.keywordsNs);
  if (!c.names(n.property) || !keywords) return E_INVALIDARG;
  // Widened before multiplying; the largest WORD gives 6553500 microns, well within a LONG.
  const LONG width = LONG{w} * 100, length = LONG{l} * 100;
  ComPtr<IXMLDOMElement> size, area;
  HRESULT hr = SchemaCreateElement(c.sd, c.sd->root, kProperty, keywords, c.names(n.property),
                                   size.ReleaseAndGetAddressOf());
  // Stops adding after the first failure and turns a name that does not resolve into E_INVALIDARG.
  auto value = [&](IXMLDOMElement* parent, DWORD name, LONG v) {
    if (SUCCEEDED(hr))
      hr = c.names(name) ? SchemaAddPropertyValue(c.sd, parent, keywords, c.names(name), u"integer", nullptr,
                                                  Decimal(v).c_str())
                         : E_INVALIDARG;
  };
  value(size.Get(), n.width, width);
  value(size.Get(), n.height, length);
  // The area is a Property nested inside the size Property; its four values go under it, not
  // beside it.
  if (SUCCEEDED(hr))
    hr = c.names(n.area) ? SchemaCreateElement(c.sd, size.Get(), kProperty, keywords, c.names(n.area),
                                               area.ReleaseAndGetAddressOf())
                         : E_INVALIDARG;
  value(area.Get(), n.originWidth, 4233);
  value(area.Get(), n.originHeight, 4233);
  // The origin is taken off both sides, 2 * 4233 = 8466, which centres the area: a width of 2100
  // gives 210000 - 8466 = 201534.
  value(area.Get(), n.extentWidth, width - 8466);
  value(area.Get(), n.extentHeight, length - 8466);
  return hr;
}

HRESULT CapsAddTwoOptionFeature(const CapsDoc& c, const SchemaNameRecord& featureRecord,
                                const SchemaNameRecord (&rows)[2]) {
  ComPtr<IXMLDOMElement> feature;
  HRESULT hr = CapsAddPickOne(c, featureRecord, feature.ReleaseAndGetAddressOf());
  // The options appear in row order, each with its own text buffer.
  for (const SchemaNameRecord& row : rows) {
    DisplayText d;
    if (SUCCEEDED(hr)) hr = CapsAddRowOption(c, feature.Get(), row, d.Get(c, row.display));
  }
  return hr;
}

// The counterpart of TicketWriteScaling: row 0 is the custom scale and refers to the parameter,
// row 1 is full size and carries nothing. The parameter's definition is not added here, so it
// needs its own CapsAddParameterDef call.
HRESULT CapsAddScaling(const CapsDoc& c, const SchemaNameRecord& featureRecord, const SchemaNameRecord (&rows)[2],
                       const SchemaNameRecord& scale, const SchemaNameRecord& scaleParameter) {
  ComPtr<IXMLDOMElement> feature, custom;
  HRESULT hr = CapsAddPickOne(c, featureRecord, feature.ReleaseAndGetAddressOf());
  DisplayText d;
  if (SUCCEEDED(hr))
    hr = CapsAddRowOption(c, feature.Get(), rows[0], d.Get(c, rows[0].display), custom.ReleaseAndGetAddressOf());
  if (SUCCEEDED(hr))
    hr = c.Named(scale) && c.Named(scaleParameter)
             ? SchemaAddScoredPropertyRef(c.sd, custom.Get(), c.Ns(scale), c.Name(scale), c.Ns(scaleParameter),
                                          c.Name(scaleParameter))
             : E_INVALIDARG;
  // Reuses the text buffer, which overwrites the first option's name; that option has already been
  // added by now.
  if (SUCCEEDED(hr)) hr = CapsAddRowOption(c, feature.Get(), rows[1], d.Get(c, rows[1].display));
  return hr;
}

HRESULT CapsAddOutputColor(const CapsDoc& c, const OutputColorNames& names, bool monochrome) {
  ComPtr<IXMLDOMElement> feature;
  HRESULT hr = CapsAddPickOne(c, names.feature, feature.ReleaseAndGetAddressOf());
  // A monochrome device offers only row 0, the gray one; otherwise gray comes first and colour
  // second.
  for (size_t i = 0; SUCCEEDED(hr) && i < (monochrome ? 1u : 2u); ++i) {
    DisplayText d;
    ComPtr<IXMLDOMElement> option;
    const LONG bits = i == 0 ? 8 : 24;
    hr = CapsAddRowOption(c, feature.Get(), names.rows[i], d.Get(c, names.rows[i].display),
                          option.ReleaseAndGetAddressOf());
    if (SUCCEEDED(hr)) hr = AddIntegerProperty(c, option.Get(), names.deviceBits, bits);
    if (SUCCEEDED(hr)) hr = AddIntegerProperty(c, option.Get(), names.driverBits, bits);
  }
  return hr;
}

HRESULT CapsAddMediaSizeProperties(const CapsDoc& c, IXMLDOMNode* option, const MediaSizeNames& names,
                                   const SchemaNameRecord& widthParameter, const SchemaNameRecord& heightParameter,
                                   WORD width, WORD length) {
  // Both sides must be nonzero for a fixed size. A zero in either makes the option a custom size,
  // whose width and height then refer to parameters.
  if (width && length) {
    HRESULT hr = AddIntegerProperty(c, option, names.width, LONG{width} * 100);
    return SUCCEEDED(hr) ? AddIntegerProperty(c, option, names.height, LONG{length} * 100) : hr;
  }
  // All four names are checked before the first reference is added, so a missing name cannot leave
  // the option with a width and no height.
  if (!c.Named(names.width) || !c.Named(names.height) || !c.Named(widthParameter) || !c.Named(heightParameter))
    return E_INVALIDARG;
  HRESULT hr = SchemaAddScoredPropertyRef(c.sd, option, c.Ns(names.width), c.Name(names.width), c.Ns(widthParameter),
                                          c.Name(widthParameter));
  if (SUCCEEDED(hr))
    hr = SchemaAddScoredPropertyRef(c.sd, option, c.Ns(names.height), c.Name(names.height), c.Ns(heightParameter),
                                    c.Name(heightParameter));
  return hr;
}

HRESULT CapsAddResolutionOption(const CapsDoc& c, IXMLDOMNode* feature, const ResolutionNames& names, LPCWSTR optionNs,
                                const ResolutionOption& row) {
  LPCWSTR name = row.name ? c.names(row.name) : nullptr;
  if (!name || !optionNs) return E_INVALIDARG;
  DisplayText d;
  ComPtr<IXMLDOMElement> option;
  HRESULT hr = SchemaAddOption(c.sd, feature, optionNs, name, d.Get(c, row.display), option.ReleaseAndGetAddressOf());
  // Has to come before the properties: S_FALSE passes SUCCEEDED, yet there is no option element to
  // add them to.
  if (hr == S_FALSE) return S_OK;  // two quality slots of one row: one option
  if (SUCCEEDED(hr)) hr = AddIntegerProperty(c, option.Get(), names.x, row.x);
  if (SUCCEEDED(hr)) hr = AddIntegerProperty(c, option.Get(), names.y, row.y);
  if (SUCCEEDED(hr)) hr = AddIntegerProperty(c, option.Get(), names.level, row.level);
  return hr;
}

}  // namespace printschema

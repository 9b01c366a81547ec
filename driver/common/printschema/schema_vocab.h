#pragma once
// The pieces every PrintTicket provider of this system builds its tickets
// and capabilities with: records that name a feature, option or parameter
// by index into the provider's own name table, and the reads and writes
// of one record. Each provider keeps its own table and rows; what a record
// means in a DEVMODE stays with the provider.

#include <atomic>
#include <cstddef>
#include <string>

#include "driver/common/printschema/schema_doc.h"

namespace printschema {

struct SchemaNameRecord {
  DWORD name;     // name-table index
  DWORD ns;       // name-table index of the namespace
  DWORD display;  // display-string id, 0 for none
  LONG value;     // the DEVMODE value of an option row
};

// A resolution option: its name (0 for a row without an option), display
// string and the three scored properties.
struct ResolutionOption {
  DWORD name;
  DWORD display;
  LONG x, y, level;
};

// The provider's name table: the entry of an index, null outside it.
using SchemaNameFn = LPCWSTR (*)(DWORD index);

// The names every provider's table opens with: the empty name, the five
// namespaces, the framework's element, property and value names, the
// snapshot, PageMediaSize and its first six papers (indexes 0 to 61).
constexpr size_t kCommonSchemaNameCount = 62;
// Stores the common names and then `own` (count - 62 of them) in `table`.
void FillSchemaNameTable(std::atomic<LPCWSTR>* table, size_t count, const LPCWSTR* own);

// The print quality (-4..-1) a resolution row read from a ticket stands
// for, by the rows of the model's four quality slots: row 3 is -4; else the
// first slot naming the row (slot 0 passed over for row 1 when slot 2 also
// names row 1); -3 for no such slot.
SHORT QualityOfResolutionRow(LONG row, const LONG (&slotRows)[4]);

// A document attached together with the table its records index.
struct VocabDoc {
  SchemaDoc* sd;
  SchemaNameFn names;
  LPCWSTR Name(const SchemaNameRecord& r) const { return names(r.name); }
  LPCWSTR Ns(const SchemaNameRecord& r) const { return names(r.ns); }
  bool Named(const SchemaNameRecord& r) const { return Name(r) && Ns(r); }
};

std::u16string Decimal(LONG v);
// A decimal integer with optional sign and surrounding blanks; false for
// anything else or a value past 32 bits.
bool ParseInteger(const std::u16string& text, LONG* value);

// First row with that value / that local name, or null.
const SchemaNameRecord* FindRowByValue(const SchemaNameRecord* rows, size_t count, LONG value);
const SchemaNameRecord* FindRowByName(SchemaNameFn names, const SchemaNameRecord* rows, size_t count,
                                      const char16_t* local);
// The resolution row named so, or -1.
LONG FindResolutionOption(SchemaNameFn names, const ResolutionOption* rows, size_t count, const char16_t* local);

// Reading a ticket.
// The option's local name of a feature, or false.
bool TicketFeatureOption(const VocabDoc& v, const SchemaNameRecord& feature, std::u16string* local,
                         IXMLDOMElement** option = nullptr);
bool TicketParameterInteger(const VocabDoc& v, const SchemaNameRecord& parameter, LONG* value);

// What a ticket says of its paper: the option's paper id (1 for an unknown
// name; "User" and ten digits give the last four) and the sizes (0.1 mm)
// it gives.
struct TicketPaper {
  WORD paperId = 1;
  bool named = false;  // the name is a row's or "User" and ten digits
  bool haveWidth = false, haveLength = false;
  SHORT width = 0, length = 0;
};
struct MediaSizeNames {
  const SchemaNameRecord& feature;
  const SchemaNameRecord* rows;
  size_t count;
  const SchemaNameRecord& width;  // the scored properties, microns
  const SchemaNameRecord& height;
};
// False without a PageMediaSize option.
bool TicketReadPageMediaSize(const VocabDoc& v, const MediaSizeNames& names, TicketPaper* paper);
// The feature's option: 2 when it is `landscape`'s (or the public
// ReverseLandscape: the DEVMODE has one landscape), 1 for any other; 0
// without one.
int TicketReadOrientation(const VocabDoc& v, const SchemaNameRecord& feature, const SchemaNameRecord& landscape);
// The output colour option: 1 grey (Grayscale, or the public Monochrome:
// the DEVMODE's one grey setting), 2 colour (any other), 0 without one.
struct OutputColorNames;
int TicketReadOutputColor(const VocabDoc& v, const OutputColorNames& names);
// The scale a ticket asks for: the scaling feature's None is 100 %, its
// CustomSquare (or no scaling feature at all) the scale parameter's value;
// false when the ticket says neither.
struct ScalingNames;
bool TicketReadScale(const VocabDoc& v, const ScalingNames& names, LONG* scale);
// The bytes of the base64 text of the root's ParameterInit `parameter`
// decoded into `out` (at most `room`); 0 when there is none.
DWORD TicketReadSnapshot(const VocabDoc& v, const SchemaNameRecord& parameter, BYTE* out, DWORD room);

// Writing a ticket: the feature replaced by one holding a single option.
HRESULT TicketWriteOption(const VocabDoc& v, const SchemaNameRecord& feature, LPCWSTR optionNs, LPCWSTR optionName,
                          IXMLDOMElement** option = nullptr);
HRESULT TicketWriteRowOption(const VocabDoc& v, const SchemaNameRecord& feature, const SchemaNameRecord& row,
                             IXMLDOMElement** option = nullptr);
// A ScoredProperty with one integer Value.
HRESULT AddIntegerProperty(const VocabDoc& v, IXMLDOMNode* parent, const SchemaNameRecord& property, LONG value);
HRESULT TicketWriteIntegerParameter(const VocabDoc& v, const SchemaNameRecord& parameter, LONG value);
// The media size option: the row of `paper`, else "User%010d" in `privateNs`,
// with the width and length (0.1 mm) in microns.
HRESULT TicketWritePageMediaSize(const VocabDoc& v, const MediaSizeNames& names, LPCWSTR privateNs, LONG paper,
                                 LONG width, LONG length, IXMLDOMElement** option = nullptr);
struct ResolutionNames {
  const SchemaNameRecord& feature;
  const SchemaNameRecord& x;
  const SchemaNameRecord& y;
  const SchemaNameRecord& level;
};
HRESULT TicketWriteResolution(const VocabDoc& v, const ResolutionNames& names, LPCWSTR optionNs,
                              const ResolutionOption& row);
struct OutputColorNames {
  const SchemaNameRecord& feature;
  const SchemaNameRecord* rows;  // Grayscale (8 bits), Color (24)
  const SchemaNameRecord& deviceBits;
  const SchemaNameRecord& driverBits;
};
HRESULT TicketWriteOutputColor(const VocabDoc& v, const OutputColorNames& names, bool gray);
// The scaling feature and its parameter: CustomSquare with its Scale
// referring to the parameter for a scale other than 100 %, else None and
// no parameter (a scale nothing refers to means nothing to a reader).
struct ScalingNames {
  const SchemaNameRecord& feature;
  const SchemaNameRecord* rows;  // CustomSquare, None
  const SchemaNameRecord& scale;  // the scored property
  const SchemaNameRecord& parameter;
};
HRESULT TicketWriteScaling(const VocabDoc& v, const ScalingNames& names, LONG scale);
// The whole DEVMODE as the snapshot parameter (base64), so that the
// settings no feature names come back with the ticket.
HRESULT TicketWriteSnapshot(const VocabDoc& v, const SchemaNameRecord& parameter, const BYTE* devmode, size_t size);
// The settings every driver's ticket ends with, in this order: collate,
// copies (1 to 999, else 1), orientation, scaling (25 to 400 %, else 100)
// and the output colour.
struct JobSettingNames {
  const SchemaNameRecord& collate;
  const SchemaNameRecord* collateRows;  // Uncollated, Collated
  const SchemaNameRecord& copies;
  const SchemaNameRecord& orientation;
  const SchemaNameRecord* orientationRows;  // Portrait, Landscape
  const ScalingNames& scaling;
  const OutputColorNames& colour;
};
struct JobSettings {
  bool collated;
  LONG copies;
  bool landscape;
  LONG scale;
  bool gray;
};
HRESULT TicketWriteJobSettings(const VocabDoc& v, const JobSettingNames& names, const JobSettings& s);

// Building a capabilities document: a new DOM document holding the empty
// psf:PrintCapabilities with the prefixes psf, xsi, xsd, ns0000 (the
// private namespace) and psk declared.
HRESULT NewCapabilitiesDocument(IXMLDOMDocument2** out);
struct CapsDoc : VocabDoc {
  // The display text of a string id; null for id 0.
  int (*load)(const void* context, UINT id, LPWSTR out, int capacity);
  const void* context;
};
struct DisplayText {
  WCHAR text[256] = {};
  LPCWSTR Get(const CapsDoc& c, DWORD id);
};
HRESULT CapsAddPickOne(const CapsDoc& c, const SchemaNameRecord& feature, IXMLDOMElement** out);
HRESULT CapsAddRowOption(const CapsDoc& c, IXMLDOMNode* feature, const SchemaNameRecord& row, LPCWSTR display,
                         IXMLDOMElement** out = nullptr);

enum class ParamType { kInteger, kString };
struct ParamDef {
  const SchemaNameRecord& record;
  ParamType type;
  LPCWSTR unit;
  LONG multiple, max, min;  // max and min: the lengths of a string
  std::u16string defaultText;
  LPCWSTR mandatory;  // a keyword
};
HRESULT CapsAddParameterDef(const CapsDoc& c, const ParamDef& def);
// The snapshot parameter: the bytes in base64 as its default.
HRESULT CapsAddDevmodeSnapshot(const CapsDoc& c, const SchemaNameRecord& parameter, const BYTE* devmode, size_t size);

// Indexes of PageImageableSize and its eight names in the table: the
// property, ImageableSizeWidth, ImageableSizeHeight, ImageableArea,
// OriginWidth, OriginHeight, ExtentWidth, ExtentHeight (all keywords).
struct ImageableNames {
  DWORD property, width, height, area, originWidth, originHeight, extentWidth, extentHeight, keywordsNs;
};
// The size (0.1 mm) with margins of 4233 microns on every side.
HRESULT CapsAddImageableSize(const CapsDoc& c, const ImageableNames& names, WORD width, WORD length);
HRESULT CapsAddTwoOptionFeature(const CapsDoc& c, const SchemaNameRecord& feature, const SchemaNameRecord (&rows)[2]);
// PageScaling with CustomSquare (its Scale a reference to the scale
// parameter) and None.
HRESULT CapsAddScaling(const CapsDoc& c, const SchemaNameRecord& feature, const SchemaNameRecord (&rows)[2],
                       const SchemaNameRecord& scale, const SchemaNameRecord& scaleParameter);
HRESULT CapsAddOutputColor(const CapsDoc& c, const OutputColorNames& names, bool monochrome);
// A paper option's MediaSizeWidth and MediaSizeHeight: the size (0.1 mm)
// in microns, or, for a size not set (a custom size of 0), references to
// the custom-size parameters, which say what a ticket may give.
HRESULT CapsAddMediaSizeProperties(const CapsDoc& c, IXMLDOMNode* option, const MediaSizeNames& names,
                                   const SchemaNameRecord& widthParameter, const SchemaNameRecord& heightParameter,
                                   WORD width, WORD length);
HRESULT CapsAddResolutionOption(const CapsDoc& c, IXMLDOMNode* feature, const ResolutionNames& names, LPCWSTR optionNs,
                                const ResolutionOption& row);

}  // namespace printschema

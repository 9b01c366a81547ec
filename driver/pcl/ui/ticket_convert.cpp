// The PrintTicket provider's two conversions: a DEVMODE's settings written
// into a ticket, and a ticket read back into a new DEVMODE. Names and
// values come from the keyword tables only.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "driver/core/devmode_merge.h"
#include "driver/core/lookups.h"
#include "driver/pcl/ui/pt_provider.h"
#include "driver/pcl/ui/schema_names.h"
#include "platform/memory/memory.h"
#include "platform/spooler/spooler.h"

using namespace printschema;

namespace {

std::u16string Str(BSTR b) { return b ? std::u16string(b, SysStringLen(b)) : std::u16string(); }

std::u16string Decimal(LONG v) {
  char text[16];
  std::snprintf(text, sizeof text, "%ld", static_cast<long>(v));
  return std::u16string(text, text + std::strlen(text));
}

// A decimal integer with optional sign and surrounding blanks; false for
// anything else or a value past 32 bits.
bool ParseInteger(const std::u16string& text, LONG* value) {
  size_t i = 0, end = text.size();
  auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
  while (i < end && blank(text[i])) ++i;
  while (end > i && blank(text[end - 1])) --end;
  bool negative = false;
  if (i < end && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  if (i == end) return false;
  long long v = 0;
  for (; i < end; ++i) {
    if (text[i] < u'0' || text[i] > u'9') return false;
    v = v * 10 + (text[i] - u'0');
    if (v > 0x7FFFFFFFLL) return false;
  }
  *value = static_cast<LONG>(negative ? -v : v);
  return true;
}

LPCWSTR Name(const SchemaNameRecord& r) { return SchemaName(r.name); }
LPCWSTR Ns(const SchemaNameRecord& r) { return SchemaName(r.ns); }

// The option's local name of a feature named by its record, or false.
bool FeatureOption(SchemaDoc* sd, const SchemaNameRecord& feature, std::u16string* local,
                   IXMLDOMElement** option = nullptr) {
  if (!Name(feature) || !Ns(feature)) return false;
  ZeBstr name;
  if (SchemaGetFeatureOption(sd, Ns(feature), Name(feature), name.ReleaseAndGetAddressOf(), nullptr, option) != 0)
    return false;
  *local = Str(name.Get());
  return true;
}

bool ParameterInteger(SchemaDoc* sd, const SchemaNameRecord& parameter, LONG* value) {
  if (!Name(parameter) || !Ns(parameter)) return false;
  ZeBstr text;
  if (SchemaGetParameterInit(sd, Ns(parameter), Name(parameter), text.ReleaseAndGetAddressOf()) != 0) return false;
  return ParseInteger(Str(text.Get()), value);
}

// A size in microns as a 16-bit field of 0.1 mm; false when it does not fit.
bool MicronsToField(SchemaDoc* sd, IXMLDOMNode* option, const SchemaNameRecord& property, SHORT* field) {
  ZeBstr text;
  LONG microns = 0;
  if (!Name(property) || SchemaGetScoredProperty(sd, option, Name(property), text.ReleaseAndGetAddressOf()) != 0 ||
      !ParseInteger(Str(text.Get()), &microns))
    return false;
  const LONG tenths = microns / 100;
  if (tenths < 1 || tenths > 0x7FFF) return false;
  *field = static_cast<SHORT>(tenths);
  return true;
}

// The row of a quality slot; slot 0 holding row 1 is row 3 when slot 2
// holds row 1 as well.
LONG SlotRow(const ModelCaps* caps, int slot) {
  const LONG row = caps->qualityRows[slot].get();
  if (slot == 0 && row == 1 && caps->qualityRows[2].get() == 1) return 3;
  return row;
}

bool NamedRow(LONG row) {
  return row >= 0 && row <= kLastQualityRow && kResolutionOptions[row].name != 0;
}

// The first level from -4 to -1 whose resolution is `dpi`, as a slot.
int SlotOfDpi(const ModelCaps* caps, LONG dpi) {
  for (SHORT v = -4; v <= -1; ++v) {
    SHORT q = v;
    if (ResolveResolution(caps, &q) == dpi) return v + 4;
  }
  return -1;
}

LONG ResolutionRowOf(const ModelCaps* caps, const DriverDevmode& d) {
  if (!caps) return 0;
  const SHORT quality = d.pub.dmPrintQuality.get();
  if (quality < -4) return 0;
  int slot = -1;
  if (quality < 0) {
    slot = quality + 4;
  } else if (quality > 0) {
    slot = SlotOfDpi(caps, quality);
    const SHORT ui = d.uiQuality.get();
    if (slot >= 0 && ui >= -4 && ui <= -1) slot = ui + 4;
  }
  if (slot >= 0 && NamedRow(SlotRow(caps, slot))) return SlotRow(caps, slot);
  const SHORT fallback = GetDefaultResolution(caps);
  slot = fallback < 0 ? fallback + 4 : SlotOfDpi(caps, fallback);
  if (slot < 0 || slot > 3) slot = 1;
  const LONG row = SlotRow(caps, slot);
  // A row without an option (4, 6) has no name to write either.
  return NamedRow(row) ? row : 0;
}

HRESULT AddOptionWith(SchemaDoc* sd, const SchemaNameRecord& feature, LPCWSTR optionNs, LPCWSTR optionName,
                      IXMLDOMElement** option) {
  ComPtr<IXMLDOMElement> f;
  HRESULT hr = SchemaReplaceFeature(sd, Ns(feature), Name(feature), f.ReleaseAndGetAddressOf());
  if (SUCCEEDED(hr)) hr = SchemaAddOption(sd, f.Get(), optionNs, optionName, nullptr, option);
  return hr;
}

HRESULT AddRowOption(SchemaDoc* sd, const SchemaNameRecord& feature, const SchemaNameRecord& row,
                     IXMLDOMElement** option = nullptr) {
  if (!Name(row) || !Ns(row)) return E_INVALIDARG;
  return AddOptionWith(sd, feature, Ns(row), Name(row), option);
}

HRESULT AddInteger(SchemaDoc* sd, IXMLDOMNode* option, const SchemaNameRecord& property, LONG value) {
  if (!Name(property) || !Ns(property)) return E_INVALIDARG;
  return SchemaAddScoredPropertyValue(sd, option, Ns(property), Name(property), u"integer", nullptr,
                                      Decimal(value).c_str());
}

// A caller's DEVMODE of any size, completed from the bound DEVMODE: its
// public and private parts as far as it has them, over the bound one.
bool CompleteDevmode(const PTProvider* p, ULONG size, const DEVMODEW* in, DriverDevmode* out) {
  *out = p->devmode;
  const size_t given = std::min<size_t>(size, 0xFFFF * 2);
  if (given < offsetof(DEVMODEW, dmFields)) return false;
  std::vector<BYTE> padded(reinterpret_cast<const BYTE*>(in), reinterpret_cast<const BYTE*>(in) + given);
  const DWORD declared = ze::spooler::DevmodeSize(reinterpret_cast<const DEVMODEW*>(padded.data()));
  if (padded.size() < declared) padded.resize(declared, 0);  // bytes it claims and lacks read as zero
  auto* src = reinterpret_cast<DEVMODEW*>(padded.data());
  // Another driver's private part means nothing here: its public part alone.
  if (src->dmDriverVersion.get() != kDriverDevmodeVersion || src->dmSize.get() != sizeof(DEVMODEW))
    src->dmDriverExtra.set(0);
  return ConvertDevmodeCopy(src, &out->pub) >= 0;
}

}  // namespace

bool ReadTicketPaper(SchemaDoc* sd, TicketPaper* paper) {
  std::u16string local;
  ComPtr<IXMLDOMElement> option;
  if (!FeatureOption(sd, kMediaSizeFeature, &local, option.ReleaseAndGetAddressOf())) return false;
  *paper = TicketPaper{};
  if (const SchemaNameRecord* row = FindRowByName(kMediaSizeRows, kMediaSizeRowCount, local.c_str())) {
    paper->paperId = static_cast<WORD>(row->value);
  } else if (local.size() == 14 && local.compare(0, 4, u"User") == 0 &&
             std::all_of(local.begin() + 4, local.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; })) {
    WORD id = 0;
    for (size_t i = 10; i < 14; ++i) id = static_cast<WORD>(id * 10 + (local[i] - u'0'));
    paper->paperId = id;
  }
  paper->haveWidth = MicronsToField(sd, option.Get(), kMediaWidthProperty, &paper->width);
  paper->haveLength = MicronsToField(sd, option.Get(), kMediaHeightProperty, &paper->length);
  return true;
}

int ReadTicketOrientation(SchemaDoc* sd) {
  std::u16string local;
  if (!FeatureOption(sd, kOrientationFeature, &local)) return 0;
  return local == Name(kOrientationRows[1]) ? 2 : 1;
}

HRESULT DevmodeToTicket(PTProvider* p, ULONG size, const DEVMODEW* in, IXMLDOMDocument2* ticket) {
  if (!size || !in || !ticket) return E_INVALIDARG;
  p->FindModel();
  DriverDevmode d;
  if (!CompleteDevmode(p, size, in, &d)) return E_INVALIDARG;
  SchemaDoc sd;
  HRESULT hr = SchemaDocAttach(&sd, ticket);
  if (FAILED(hr)) return hr;
  SchemaDocHold hold(sd);
  const DEVMODEW& pub = d.pub;

  // Media size.
  {
    ComPtr<IXMLDOMElement> option;
    const SHORT paper = pub.dmPaperSize.get();
    if (const SchemaNameRecord* row = FindRowByValue(kMediaSizeRows, kMediaSizeRowCount, paper)) {
      hr = AddRowOption(&sd, kMediaSizeFeature, *row, option.ReleaseAndGetAddressOf());
    } else {
      char text[24];
      std::snprintf(text, sizeof text, "User%010d", static_cast<int>(paper));
      const std::u16string name(text, text + std::strlen(text));
      hr = SchemaName(kNsPrivate) ? AddOptionWith(&sd, kMediaSizeFeature, SchemaName(kNsPrivate), name.c_str(),
                                                  option.ReleaseAndGetAddressOf())
                                  : E_INVALIDARG;
    }
    if (SUCCEEDED(hr)) hr = AddInteger(&sd, option.Get(), kMediaWidthProperty, LONG{pub.dmPaperWidth.get()} * 100);
    if (SUCCEEDED(hr)) hr = AddInteger(&sd, option.Get(), kMediaHeightProperty, LONG{pub.dmPaperLength.get()} * 100);
    if (FAILED(hr)) return hr;
  }
  // Input bin.
  {
    const SHORT source = pub.dmDefaultSource.get();
    const SchemaNameRecord* row = FindRowByValue(kInputBinRows, kInputBinRowCount, source);
    if (!row) row = &kInputBinRows[0];
    ComPtr<IXMLDOMElement> option;
    hr = AddRowOption(&sd, kInputBinFeature, *row, option.ReleaseAndGetAddressOf());
    if (SUCCEEDED(hr) && row->value == 4) {
      hr = SchemaAddScoredPropertyValue(&sd, option.Get(), Ns(kFeedTypeProperty), Name(kFeedTypeProperty), u"QName",
                                        SchemaName(kNsKeywords), Name(kInputBinRows[1]));
      if (SUCCEEDED(hr))
        hr = SchemaAddParameterInit(&sd, Ns(kLongEdgeFeedParameter), Name(kLongEdgeFeedParameter),
                                    (d.paperFeed.get() & 0x2) ? u"1" : u"0");
    }
    if (FAILED(hr)) return hr;
  }
  // Media type.
  {
    const SchemaNameRecord* row = FindRowByValue(kMediaTypeRows, kMediaTypeRowCount, d.mediaType);
    hr = AddRowOption(&sd, kMediaTypeFeature, row ? *row : kMediaTypeRows[0]);
    if (FAILED(hr)) return hr;
  }
  // Duplex: the installed options' duplex unit is the value 0x8.
  {
    const SchemaNameRecord* row = &kDuplexRows[0];
    if (d.installedOptions.get() & kOptDuplexUnit) {
      const SHORT duplex = pub.dmDuplex.get();
      if (d.layoutMode.get() == 1)
        row = &kDuplexRows[2];
      else if (duplex >= 1 && duplex <= 3)
        row = &kDuplexRows[duplex - 1];
    }
    hr = AddRowOption(&sd, kDuplexFeature, *row);
    if (FAILED(hr)) return hr;
  }
  // Resolution.
  {
    const ResolutionOption& r = kResolutionOptions[ResolutionRowOf(p->model, d)];
    ComPtr<IXMLDOMElement> option;
    hr = SchemaName(r.name) && SchemaName(kNsPrivate)
             ? AddOptionWith(&sd, kResolutionFeature, SchemaName(kNsPrivate), SchemaName(r.name),
                             option.ReleaseAndGetAddressOf())
             : E_INVALIDARG;
    if (SUCCEEDED(hr)) hr = AddInteger(&sd, option.Get(), kResolutionXProperty, r.x);
    if (SUCCEEDED(hr)) hr = AddInteger(&sd, option.Get(), kResolutionYProperty, r.y);
    if (SUCCEEDED(hr)) hr = AddInteger(&sd, option.Get(), kLevelProperty, r.level);
    if (FAILED(hr)) return hr;
  }
  // Collate, copies, orientation, scale.
  hr = AddRowOption(&sd, kCollateFeature, kCollateRows[d.driverCollate.get() == 1 ? 1 : 0]);
  if (FAILED(hr)) return hr;
  const SHORT copies = pub.dmCopies.get();
  hr = SchemaAddParameterInit(&sd, Ns(kCopiesParameter), Name(kCopiesParameter),
                              Decimal(copies >= 1 && copies <= 999 ? copies : 1).c_str());
  if (FAILED(hr)) return hr;
  hr = AddRowOption(&sd, kOrientationFeature, kOrientationRows[pub.dmOrientation.get() == 2 ? 1 : 0]);
  if (FAILED(hr)) return hr;
  const SHORT scale = pub.dmScale.get();
  hr = SchemaAddParameterInit(&sd, Ns(kScaleParameter), Name(kScaleParameter),
                              Decimal(scale >= 25 && scale <= 400 ? scale : 100).c_str());
  if (FAILED(hr)) return hr;
  // Output colour.
  {
    const bool gray = pub.dmColor.get() == 1;
    ComPtr<IXMLDOMElement> option;
    hr = AddRowOption(&sd, kOutputColorFeature, kOutputColorRows[gray ? 0 : 1], option.ReleaseAndGetAddressOf());
    if (SUCCEEDED(hr)) hr = AddInteger(&sd, option.Get(), kDeviceBppProperty, gray ? 8 : 24);
    if (SUCCEEDED(hr)) hr = AddInteger(&sd, option.Get(), kDriverBppProperty, gray ? 8 : 24);
    if (FAILED(hr)) return hr;
  }
  return 1;
}

namespace {

// The snapshot's DEVMODE merged into the output; skipped when there is
// none or it holds less than a whole driver DEVMODE. Its header is trusted
// only within its first 4424 bytes.
void MergeSnapshot(PTProvider* p, SchemaDoc* sd, DriverDevmode* out) {
  if (!Name(kSnapshotParameter) || !Ns(kSnapshotParameter)) return;
  ComPtr<IXMLDOMElement> init, value;
  if (SchemaFindNamedChild(sd, sd->root, kParameterInit, Ns(kSnapshotParameter), Name(kSnapshotParameter),
                           init.ReleaseAndGetAddressOf()) != 0 ||
      SchemaFindFirstChild(sd, init.Get(), kValue, value.ReleaseAndGetAddressOf()) != 0)
    return;
  ZeBstr text;
  if (FAILED(value->get_text(text.ReleaseAndGetAddressOf()))) return;
  const DWORD chars = SysStringLen(text.Get());
  DWORD bytes = 0;
  Base64DecodeW(text.Get(), chars, nullptr, &bytes);
  if (bytes < kDriverDevmodeSize) return;
  DriverDevmode snapshot;
  bytes = kDriverDevmodeSize;
  Base64DecodeW(text.Get(), chars, snapshot.bytes(), &bytes);
  const WORD publicSize = snapshot.pub.dmSize.get();
  if (publicSize > kDriverDevmodeSize) return;
  if (DWORD{publicSize} + snapshot.pub.dmDriverExtra.get() > kDriverDevmodeSize)
    snapshot.pub.dmDriverExtra.set(static_cast<WORD>(kDriverDevmodeSize - publicSize));
  snapshot.installedOptions.set(p->deviceOptions);
  snapshot.sourceOption.set(p->sourceOptions);
  MergeDevmode(out, &snapshot.pub);
}

}  // namespace

HRESULT TicketToDevmode(PTProvider* p, IXMLDOMDocument2* ticket, ULONG inSize, const DEVMODEW* in, ULONG* outSize,
                        DEVMODEW** out) {
  if (out) *out = nullptr;
  if (!ticket || !inSize || !in || !outSize || !out) return E_INVALIDARG;
  p->FindModel();
  auto* block = static_cast<DriverDevmode*>(GlobalAlloc(GPTR, kDriverDevmodeSize));
  if (!block) return E_OUTOFMEMORY;
  *outSize = kDriverDevmodeSize;
  std::memcpy(block->bytes(), in, std::min<size_t>(inSize, kDriverDevmodeSize));
  SchemaDoc sd;
  HRESULT hr = SchemaDocAttach(&sd, ticket);
  if (FAILED(hr)) {
    GlobalFree(block);
    *outSize = 0;
    return hr;
  }
  SchemaDocHold hold(sd);
  DriverDevmode& d = *block;
  DEVMODEW& pub = d.pub;
  MergeSnapshot(p, &sd, block);

  TicketPaper paper;
  if (ReadTicketPaper(&sd, &paper)) {
    pub.dmPaperSize.set(static_cast<SHORT>(paper.paperId));
    if (paper.haveWidth) pub.dmPaperWidth.set(paper.width);
    if (paper.haveLength) pub.dmPaperLength.set(paper.length);
  }
  std::u16string local;
  if (FeatureOption(&sd, kInputBinFeature, &local)) {
    const SchemaNameRecord* row = FindRowByName(kInputBinRows, kInputBinRowCount, local.c_str());
    pub.dmDefaultSource.set(static_cast<SHORT>(row ? row->value : 7));
  }
  if (FeatureOption(&sd, kMediaTypeFeature, &local)) {
    const SchemaNameRecord* row = FindRowByName(kMediaTypeRows, kMediaTypeRowCount, local.c_str());
    d.mediaType = static_cast<BYTE>(row ? row->value : 0);
    d.zero459 = 0;
  }
  if (FeatureOption(&sd, kDuplexFeature, &local))
    if (const SchemaNameRecord* row = FindRowByName(kDuplexRows, kDuplexRowCount, local.c_str()))
      pub.dmDuplex.set(static_cast<SHORT>(row->value));
  if (p->model && FeatureOption(&sd, kResolutionFeature, &local)) {
    SHORT quality = -3;
    const LONG row = FindResolutionOption(local.c_str());
    if (row == 3) {
      quality = -4;
    } else if (row >= 0) {
      for (int j = 0; j < 4; ++j) {
        if (j == 0 && row == 1 && p->model->qualityRows[2].get() == 1) continue;
        if (p->model->qualityRows[j].get() == row) {
          quality = static_cast<SHORT>(j - 4);
          break;
        }
      }
    }
    pub.dmPrintQuality.set(quality);
  }
  if (FeatureOption(&sd, kCollateFeature, &local)) d.driverCollate.set(local == Name(kCollateRows[1]) ? 1 : 0);
  LONG number = 0;
  // Copies and scale within the limits the capabilities publish.
  if (ParameterInteger(&sd, kCopiesParameter, &number))
    pub.dmCopies.set(static_cast<SHORT>(std::clamp<LONG>(number, 1, 999)));
  if (FeatureOption(&sd, kOrientationFeature, &local))
    pub.dmOrientation.set(local == Name(kOrientationRows[1]) ? 2 : 1);
  if (ParameterInteger(&sd, kScaleParameter, &number))
    pub.dmScale.set(static_cast<SHORT>(std::clamp<LONG>(number, 25, 400)));
  if (FeatureOption(&sd, kOutputColorFeature, &local)) pub.dmColor.set(local == Name(kOutputColorRows[0]) ? 1 : 2);
  *out = &block->pub;
  return 1;
}

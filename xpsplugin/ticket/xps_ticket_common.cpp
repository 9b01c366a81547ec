/*
 * Holds the steps the ticket conversions share: writing and reading features, parameters and
 * scored properties by vocabulary row, and working out paper sizes. The writers pass on the schema
 * layer's HRESULT, while ReadScored and ReadParam reduce absence and failure alike to false. Paper
 * sizes come from the spooler's forms or from the model's 1/300 inch table, converted to microns.
 */
#include "xpsplugin/ticket/xps_ticket_common.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "driver/core/lookups.h"
#include "platform/memory/memory.h"
#include "platform/spooler/spooler.h"

namespace xpsticket {

using namespace printschema;

// A null handle or a failed query leaves info_ null, which callers test through operator bool. The
// block stays locked for the object's life, so strings reached through it must be copied before it
// ends.
PrinterInfo::PrinterInfo(HANDLE printer) : mem_(printer ? AllocPrinterInfo(printer, 2) : nullptr) {
  if (mem_) info_ = static_cast<const PRINTER_INFO_2W*>(GlobalLock(mem_.get()));
}

PrinterInfo::~PrinterInfo() {
  // The unlock runs before mem_ is destroyed, since members outlive the destructor's body.
  if (info_) GlobalUnlock(mem_.get());
}

// The length comes from the BSTR itself, so embedded nulls survive; a null BSTR gives an empty
// string.
std::u16string Str(BSTR b) { return b ? std::u16string(b, SysStringLen(b)) : std::u16string(); }

std::u16string Decimal(LONG v) {
  // The longest 32-bit value, -2147483648, takes 11 characters and a terminator, so 16 are enough.
  char text[16];
  std::snprintf(text, sizeof text, "%d", static_cast<int>(v));
  return std::u16string(text, text + std::strlen(text));
}

HRESULT WriteFeature(SchemaDoc* sd, IXMLDOMNode* parent, const PtVocabRow& feature, const PtVocabRow* option,
                     ComPtr<IXMLDOMElement>* featureOut, ComPtr<IXMLDOMElement>* optionOut, LPCWSTR optionNs) {
  ComPtr<IXMLDOMElement> f, o;
  HRESULT hr = SchemaReplaceFeature(sd, feature.ns, feature.name, f.ReleaseAndGetAddressOf(), parent);
  if (SUCCEEDED(hr) && option)
    hr = SchemaCreateElement(sd, f.Get(), kOption, optionNs ? optionNs : option->ns, option->name,
                             o.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  // The outputs are assigned only after every step has succeeded. With a null option row,
  // optionOut receives an empty pointer.
  if (featureOut) *featureOut = std::move(f);
  if (optionOut) *optionOut = std::move(o);
  return S_OK;
}

HRESULT WriteOnOff(SchemaDoc* sd, IXMLDOMNode* parent, const PtVocabRow& feature, bool on) {
  // Relies on the table's order: row 0 is off and row 1 is on.
  return WriteFeature(sd, parent, feature, &xpsvocab::kOffOn.rows[on ? 1 : 0]);
}

HRESULT WriteIntParam(SchemaDoc* sd, const PtParamRow& p, LONG value) {
  const std::u16string text = Decimal(value);
  return SchemaSetParameterInit(sd, p.row.ns, p.row.name, u"integer", text.c_str());
}

HRESULT WriteStrParam(SchemaDoc* sd, const PtParamRow& p, LPCWSTR text) {
  return SchemaSetParameterInit(sd, p.row.ns, p.row.name, u"string", text);
}

HRESULT WriteRef(SchemaDoc* sd, IXMLDOMNode* option, LPCWSTR ns, LPCWSTR property, const PtParamRow& p) {
  return SchemaAddScoredPropertyRef(sd, option, ns, property, p.row.ns, p.row.name);
}

HRESULT WriteIntProperty(SchemaDoc* sd, IXMLDOMNode* option, LPCWSTR ns, LPCWSTR property, LONG value) {
  const std::u16string text = Decimal(value);
  return SchemaAddScoredPropertyValue(sd, option, ns, property, u"integer", nullptr, text.c_str());
}

HRESULT ReadOption(SchemaDoc* sd, IXMLDOMNode* parent, const PtVocabRow& feature, std::u16string* local,
                   ComPtr<IXMLDOMElement>* featureOut, ComPtr<IXMLDOMElement>* optionOut) {
  ZeBstr name;
  ComPtr<IXMLDOMElement> f, o;
  HRESULT hr = SchemaGetFeatureOptionUnder(sd, parent, feature.ns, feature.name, nullptr, name.ReleaseAndGetAddressOf(),
                                           f.ReleaseAndGetAddressOf(), o.ReleaseAndGetAddressOf());
  // Absent is 1, which FAILED() would let pass as success, so anything but 0 returns here and
  // leaves the outputs untouched.
  if (hr != 0) return hr;
  *local = Str(name.Get());
  if (featureOut) *featureOut = std::move(f);
  if (optionOut) *optionOut = std::move(o);
  return 0;
}

// On false the text keeps its old content, so callers must test the result before using it. A null
// node counts as an absent property.
bool ReadScored(SchemaDoc* sd, IXMLDOMNode* node, LPCWSTR ns, LPCWSTR property, LPCWSTR type, std::u16string* text) {
  if (!node) return false;
  ZeBstr b;
  if (SchemaGetScoredPropertyText(sd, node, ns, property, type, b.ReleaseAndGetAddressOf()) != 0) return false;
  *text = Str(b.Get());
  return true;
}

bool ReadParam(SchemaDoc* sd, const PtParamRow& p, std::u16string* text) {
  ZeBstr b;
  if (SchemaGetParameterInitText(sd, p.row.ns, p.row.name, p.type, b.ReleaseAndGetAddressOf()) != 0) return false;
  *text = Str(b.Get());
  return true;
}

// Rounds to the nearest tenth of a millimetre, then scales to microns: 2480 gives (314960 + 75) /
// 150 = 2100, so 210000.
LONG FitMicrons(WORD x) { return static_cast<LONG>((x * 127 + 75) / 150) * 100; }

// Rounds up to a whole micron: 2480 gives (629920 + 2) / 3 = 209974, where the exact size is
// 209973.33.
LONG RaisedMicrons(WORD x) { return static_cast<LONG>((x * 254 + 2) / 3); }

WORD ModelPaperSize(const XpsModelCaps* caps, LONG paperId, WORD* width, WORD* height) {
  LONG position = XpsFindPaperSizeIndex(caps, paperId);
  WORD id = static_cast<WORD>(paperId);
  // A paper the model lacks is replaced by its default, and the returned id tells the caller which
  // one was measured.
  if (position < 0) {
    id = XpsDefaultPaperId(caps);
    position = XpsFindPaperSizeIndex(caps, id);
  }
  WORD pair[2] = {0, 0};
  XpsGetPaperOrientedSize(caps, position, 1, pair);
  *width = pair[0];
  *height = pair[1];
  return id;
}

void FitPaperMicrons(OemPtProvider* p, WORD paperId, LONG* width, LONG* height) {
  *width = *height = 0;
  // Ids 1 to 118 index the printer's forms from one, so id 9 reads forms[8]; the upper bound also
  // keeps the index inside the 128 entries. If the forms cannot be read or are too few, both sizes
  // stay 0. Other ids use the model's table, so p->model must be set.
  if (paperId >= 1 && paperId <= 118) {
    std::vector<XpsPrinterForm> forms(128);
    const DWORD n = XpsGetPrinterForms(p->printer, forms.data(), static_cast<DWORD>(forms.size()));
    if (n != 0xFFFFFFFFu && paperId <= n) {
      *width = forms[paperId - 1].width;
      *height = forms[paperId - 1].length;
    }
    return;
  }
  WORD w = 0, h = 0;
  ModelPaperSize(&p->model->caps, paperId, &w, &h);
  *width = FitMicrons(w);
  *height = FitMicrons(h);
}

const PtVocabRow* PaperRow(LONG paperId) { return xpsvocab::kPapers.ByValue(paperId); }

}  // namespace xpsticket

#pragma once
// What the three conversions share: features and options by vocabulary
// row, typed texts, and the model's lists.

#include <string>

#include "driver/common/printschema/schema_doc.h"
#include "platform/memory/memory.h"
#include "xpsplugin/modeldata/xps_lookups.h"
#include "xpsplugin/ticket/xps_pt_provider.h"
#include "xpsplugin/ticket/xps_vocab.h"

struct PRINTER_INFO_2W;

namespace xpsticket {

// The printer's level-2 information for one call; null when it cannot be read.
class PrinterInfo {
 public:
  explicit PrinterInfo(HANDLE printer);
  ~PrinterInfo();
  PrinterInfo(const PrinterInfo&) = delete;
  PrinterInfo& operator=(const PrinterInfo&) = delete;
  const PRINTER_INFO_2W* get() const { return info_; }
  const PRINTER_INFO_2W* operator->() const { return info_; }
  explicit operator bool() const { return info_ != nullptr; }

 private:
  ze::GlobalBlock mem_;
  const PRINTER_INFO_2W* info_ = nullptr;
};

using printschema::SchemaDoc;
using xpsvocab::PtParamRow;
using xpsvocab::PtRows;
using xpsvocab::PtVocabRow;

std::u16string Str(BSTR b);
std::u16string Decimal(LONG v);

// A ticket feature (replacing one of the name under `parent`, null the root)
// with one option of the row (a null row: no option; the row's namespace
// unless `optionNs` is given). No display names, no constrained marks.
HRESULT WriteFeature(SchemaDoc* sd, IXMLDOMNode* parent, const PtVocabRow& feature, const PtVocabRow* option,
                     ComPtr<IXMLDOMElement>* featureOut = nullptr, ComPtr<IXMLDOMElement>* optionOut = nullptr,
                     LPCWSTR optionNs = nullptr);
HRESULT WriteOnOff(SchemaDoc* sd, IXMLDOMNode* parent, const PtVocabRow& feature, bool on);
HRESULT WriteIntParam(SchemaDoc* sd, const PtParamRow& p, LONG value);
HRESULT WriteStrParam(SchemaDoc* sd, const PtParamRow& p, LPCWSTR text);
HRESULT WriteRef(SchemaDoc* sd, IXMLDOMNode* option, LPCWSTR ns, LPCWSTR property, const PtParamRow& p);
HRESULT WriteIntProperty(SchemaDoc* sd, IXMLDOMNode* option, LPCWSTR ns, LPCWSTR property, LONG value);

// A feature's first option: 0 found, 1 absent, or a failure. `local` holds
// the option's local name.
HRESULT ReadOption(SchemaDoc* sd, IXMLDOMNode* parent, const PtVocabRow& feature, std::u16string* local,
                   ComPtr<IXMLDOMElement>* featureOut = nullptr, ComPtr<IXMLDOMElement>* optionOut = nullptr);
bool ReadScored(SchemaDoc* sd, IXMLDOMNode* node, LPCWSTR ns, LPCWSTR property, LPCWSTR type, std::u16string* text);
bool ReadParam(SchemaDoc* sd, const PtParamRow& p, std::u16string* text);

// The model's paper size of an id in microns, from its 1/300 inch size:
// rounded as the capabilities' FitToSize options have it, and raised.
LONG FitMicrons(WORD inch300);
LONG RaisedMicrons(WORD inch300);
// The model's 1/300 inch portrait size of a paper id (its default paper when
// the model lacks it); the id in use.
WORD ModelPaperSize(const XpsModelCaps* caps, LONG paperId, WORD* width, WORD* height);
// The FitToSize width and height of a paper id (printer forms below 119).
void FitPaperMicrons(OemPtProvider* p, WORD paperId, LONG* width, LONG* height);
// The first paper row of an id; null when the table lacks it.
const PtVocabRow* PaperRow(LONG paperId);

}  // namespace xpsticket

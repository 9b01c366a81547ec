// PrintCapabilities completion: every private feature, option and
// parameter the bound model and its installed options allow, with display
// names from the model's string module, and the driver papers' sizes.

#include <vector>

#include "driver/core/language.h"
#include "platform/module/module.h"
#include "platform/gdi/engine.h"
#include "platform/ui/shell_execute.h"
#include "xpsplugin/modeldata/xps_paths.h"
#include "xpsplugin/ticket/xps_ticket_common.h"

using namespace xpsticket;
using namespace xpsvocab;
using namespace printschema;

namespace {

// One completion: its document, its printer and its own display names
// (read per call, so concurrent completions never trade names).
class Caps {
 public:
  // Borrows all three arguments: the document and the string module must outlive Run, which is why
  // BuildPrintCapabilities frees the module last.
  Caps(OemPtProvider* p, SchemaDoc* sd, HMODULE strings) : p_(p), sd_(sd), strings_(strings) {}
  HRESULT Run();

 private:
  // Dereferences the model unchecked; BuildPrintCapabilities has refused a null provider or model
  // before a Caps exists.
  const XpsModelCaps* caps() const { return &p_->model->caps; }
  // An id of 0, a missing string module or a failed load all give an empty text, not an error, so
  // a feature can still be written without its display name.
  std::u16string Text(DWORD id) const {
    WCHAR buffer[256] = {};
    if (id && strings_) LoadResString(strings_, id, buffer, 256);
    buffer[255] = 0;
    return buffer;
  }
  // On S_FALSE nothing is created and out stays as it was, so a caller that adds properties to the
  // new option must test for S_OK, not SUCCEEDED. S_FALSE still counts as success, so loops over
  // rows carry on past a duplicate. A null ns or name skips the duplicate test.
  HRESULT Option(IXMLDOMNode* feature, LPCWSTR ns, LPCWSTR name, const std::u16string& display,
                 ComPtr<IXMLDOMElement>* out = nullptr) {
    // A feature offers each option once: a model that lists a tray, paper
    // or medium twice (or two that map to one name) gets one option: S_FALSE.
    if (ns && name && SchemaFindNamedChild(sd_, feature, kOption, ns, name, nullptr) == 0) return S_FALSE;
    ComPtr<IXMLDOMElement> option;
    HRESULT hr = SchemaCreateElement(sd_, feature, kOption, ns, name, option.ReleaseAndGetAddressOf());
    ZeBstr none;
    // The value is a qualified name, so its prefix has to come from this document's own namespace
    // declarations instead of being spelled out here.
    if (SUCCEEDED(hr)) hr = MakeQName(sd_, kPsk, u"None", none.ReleaseAndGetAddressOf());
    if (SUCCEEDED(hr)) hr = SchemaSetAttribute(sd_, option.Get(), u"constrained", nullptr, none.Get());
    if (SUCCEEDED(hr))
      hr = SchemaAddPropertyValue(sd_, option.Get(), kPsk, u"DisplayName", u"string", nullptr, display.c_str());
    if (SUCCEEDED(hr) && out) *out = std::move(option);
    return hr;
  }
  // A null parent puts the feature at the document root; FitToSize and CoverPage rely on that when
  // they look their outer feature up under the root.
  HRESULT PickOne(IXMLDOMNode* parent, const PtVocabRow& f, ComPtr<IXMLDOMElement>* out) {
    ComPtr<IXMLDOMElement> feature;
    const std::u16string display = Text(f.displayId);
    HRESULT hr = SchemaAddPickOneFeature(sd_, f.ns, f.name, display.c_str(), feature.ReleaseAndGetAddressOf(), parent);
    if (SUCCEEDED(hr)) *out = std::move(feature);
    return hr;
  }
  // A PickOne feature with the rows' options (those `keep` allows).
  template <class Keep>
  HRESULT Feature(IXMLDOMNode* parent, const PtVocabRow& f, const PtRows& rows, Keep keep,
                  ComPtr<IXMLDOMElement>* out = nullptr) {
    ComPtr<IXMLDOMElement> feature;
    HRESULT hr = PickOne(parent, f, &feature);
    // The first failure stops further options, but a duplicate's S_FALSE does not.
    for (const PtVocabRow& r : rows)
      if (SUCCEEDED(hr) && keep(r)) hr = Option(feature.Get(), r.ns, r.name, Text(r.displayId));
    // Handing the feature back lets the caller nest further features below it, as Booklet and
    // Poster do.
    if (SUCCEEDED(hr) && out) *out = std::move(feature);
    return hr;
  }
  HRESULT Feature(IXMLDOMNode* parent, const PtVocabRow& f, const PtRows& rows, ComPtr<IXMLDOMElement>* out = nullptr) {
    return Feature(parent, f, rows, [](const PtVocabRow&) { return true; }, out);
  }
  HRESULT OffOn(IXMLDOMNode* parent, const PtVocabRow& f) { return Feature(parent, f, kOffOn); }
  // A feature with a display name and no selection type.
  HRESULT Named(IXMLDOMNode* parent, const PtVocabRow& f, ComPtr<IXMLDOMElement>* out) {
    ComPtr<IXMLDOMElement> feature;
    const std::u16string display = Text(f.displayId);
    HRESULT hr = SchemaAddFeatureWithName(sd_, f.ns, f.name, display.c_str(), feature.ReleaseAndGetAddressOf(), parent);
    if (SUCCEEDED(hr)) *out = std::move(feature);
    return hr;
  }
  HRESULT Param(const PtParamRow& d, LPCWSTR defaultText = nullptr);
  // The optional trays are numbered in order: bin 259 needs at least 1 installed, 260 needs 2, up
  // to 262, which needs 4. Bin 258 depends on the feeder, and other bins are offered whatever is
  // installed.
  bool TrayOffered(LONG bin) const {
    switch (bin) {
      case 258: return p_->Feeder();
      case 259: case 260: case 261: case 262: return p_->OptionalTrays() >= bin - 258;
      default: return true;
    }
  }
  std::u16string TrayName(LONG position) const;
  HRESULT InputBins();
  HRESULT MediaTypes(IXMLDOMNode* parent, const PtVocabRow& f, LPCWSTR ns);
  HRESULT FitToSize();
  HRESULT CoverPage();
  HRESULT Nup();
  HRESULT Binding();
  HRESULT Booklet();
  HRESULT Poster();
  HRESULT Resolutions();
  HRESULT Watermark();
  HRESULT ColorMatching();
  HRESULT FixMediaSizes();
  HRESULT FixOne(IXMLDOMElement* option, LONG paperId);

  OemPtProvider* p_;
  SchemaDoc* sd_;
  HMODULE strings_;
};

// Writes one parameter definition. The type is checked before anything is created, so a row that
// is neither integer nor string fails without leaving a half-built definition in the document.
HRESULT Caps::Param(const PtParamRow& d, LPCWSTR defaultText) {
  const bool integer = std::u16string_view(d.type) == u"integer";
  if (!integer && std::u16string_view(d.type) != u"string") return E_INVALIDARG;
  ComPtr<IXMLDOMElement> def;
  HRESULT hr = SchemaAddParameterDef(sd_, d.row.ns, d.row.name, def.ReleaseAndGetAddressOf());
  // Captures hr by reference: after the first failure each later call does nothing, and the first
  // error is what Param returns.
  auto add = [&](LPCWSTR ns, LPCWSTR name, LPCWSTR type, LPCWSTR valueNs, const std::u16string& text) {
    if (SUCCEEDED(hr)) hr = SchemaAddPropertyValue(sd_, def.Get(), ns, name, type, valueNs, text.c_str());
  };
  add(kFrameworkNs, u"DataType", u"QName", kXsdNs, d.type);
  add(kFrameworkNs, u"UnitType", u"string", nullptr, d.unit);
  // The row's maximum and minimum serve two meanings: bounds of the value for an integer, bounds
  // of the text length for a string. The multiple applies to integers alone.
  if (integer) {
    add(kFrameworkNs, u"Multiple", u"integer", nullptr, Decimal(d.multiple));
    add(kFrameworkNs, u"MaxValue", u"integer", nullptr, Decimal(d.maximum));
    add(kFrameworkNs, u"MinValue", u"integer", nullptr, Decimal(d.minimum));
  } else {
    add(kFrameworkNs, u"MaxLength", u"integer", nullptr, Decimal(d.maximum));
    add(kFrameworkNs, u"MinLength", u"integer", nullptr, Decimal(d.minimum));
  }
  // The caller's text wins over the row's default, and with neither the default is an empty
  // string. Watermark uses this to supply font values known only at run time.
  add(kFrameworkNs, u"DefaultValue", d.type, nullptr, defaultText ? defaultText : d.defaultText ? d.defaultText : u"");
  add(kFrameworkNs, u"Mandatory", u"QName", kPsk, d.mandatory);
  if (d.row.displayId) add(kPsk, u"DisplayName", u"string", nullptr, Text(d.row.displayId));
  return hr;
}

// Takes the row position in the model's source list, not the bin id. The string module's name is
// preferred; a zero name id, no module or an empty load falls back to the name from the model
// data.
std::u16string Caps::TrayName(LONG position) const {
  const XpsSourceRow& row = XpsSourceRowAt(caps()->sources.rows[position].get());
  WCHAR name[41] = {};
  if (!(row.nameId.get() && strings_ && LoadResString(strings_, row.nameId.get(), name, 41) > 0))
    XpsGetPaperSourceName(caps(), position, name, sizeof name);
  name[40] = 0;
  return name;
}

HRESULT Caps::InputBins() {
  ComPtr<IXMLDOMElement> feature;
  HRESULT hr = PickOne(nullptr, kPageInputBin, &feature);
  const LONG n = caps()->sources.count.get();
  // Two passes put bin 7 first wherever the model lists it, with the others following in model
  // order. With one optional tray, rows 1, 7, 259, 260 come out as 7, 1, 259: the first pass takes
  // 7, the second takes the rest, and 260 is refused by TrayOffered.
  for (int pass = 0; pass < 2; ++pass)
    for (LONG i = 0; i < n && SUCCEEDED(hr); ++i) {
      const LONG bin = XpsGetPaperSourceId(caps(), i);
      if ((bin == 7) != (pass == 0) || !TrayOffered(bin)) continue;
      const PtVocabRow& r = InputBinToOptionName(bin);
      hr = Option(feature.Get(), r.ns, r.name, TrayName(i));
    }
  if (SUCCEEDED(hr) && p_->Has(kXpsA3Printer)) hr = Param(kPageLongEdgeFeed);
  return hr;
}

// A non-null ns replaces the vocabulary's own namespace for every option. CoverPage passes the
// private one, since its media list sits inside a private feature; the page's media feature passes
// null and keeps each row's namespace.
HRESULT Caps::MediaTypes(IXMLDOMNode* parent, const PtVocabRow& f, LPCWSTR ns) {
  ComPtr<IXMLDOMElement> feature;
  HRESULT hr = PickOne(parent, f, &feature);
  for (LONG i = 0; i < caps()->media.count.get() && SUCCEEDED(hr); ++i) {
    const MediaRow* m = XpsGetMediaRow(caps(), i);
    // A missing row ends the list quietly, keeping the options written so far.
    if (!m) break;
    const PtVocabRow& r = MediaTypeToOptionName(m->mediaId.get());
    hr = Option(feature.Get(), ns ? ns : r.ns, r.name, Text(m->nameId.get()));
  }
  return hr;
}

HRESULT Caps::FitToSize() {
  HRESULT hr = OffOn(nullptr, kJobFitToPage);
  ComPtr<IXMLDOMElement> parent, feature;
  if (SUCCEEDED(hr))
    SchemaFindNamedChild(sd_, sd_->root, kFeature, kJobFitToPage.ns, kJobFitToPage.name, parent.ReleaseAndGetAddressOf());
  if (SUCCEEDED(hr)) hr = PickOne(parent.Get(), kFitToSize, &feature);
  std::vector<XpsPrinterForm> forms(128);
  const DWORD formCount = XpsGetPrinterForms(p_->printer, forms.data(), static_cast<DWORD>(forms.size()));
  // The first printer form's width is the limit for printers without the A3 capability. When the
  // forms cannot be read or there are none, the limit becomes the largest LONG, so no paper is
  // dropped for its width.
  const LONG firstWidth = formCount != 0xFFFFFFFFu && formCount > 0 ? forms[0].width : 0x7FFFFFFF;
  for (LONG i = 0; i < caps()->papers.count.get() && SUCCEEDED(hr); ++i) {
    // The finisher's paper bits live in the row's 32-bit source mask.
    if (p_->Finisher() && !(XpsGetPaperSourceMask(caps(), i) & 0xE0000)) continue;
    WCHAR name[128] = {};
    const WORD id = XpsFormatPaperSizeName(caps(), i, name, nullptr, 0, 0, FALSE);
    // Ids 0 and 256 and those from 356 up get no option; 1 to 255 and 257 to 355 go on to the
    // width test.
    if (id >= 356 || id == 256 || id == 0) continue;
    LONG w = 0, h = 0;
    FitPaperMicrons(p_, id, &w, &h);
    if (!p_->Has(kXpsA3Printer) && w > firstWidth) continue;
    const PtVocabRow* r = xpsticket::PaperRow(id);
    if (!r) continue;  // no option name for a paper the vocabulary lacks
    ComPtr<IXMLDOMElement> option;
    hr = Option(feature.Get(), kPriv, r->name, name, &option);
    // Testing for S_OK matters here: two papers that map to one name give S_FALSE for the second,
    // and option is then still null.
    if (hr == S_OK) hr = WriteIntProperty(sd_, option.Get(), kPriv, u"MediaSizeWidth", w);
    if (hr == S_OK) hr = WriteIntProperty(sd_, option.Get(), kPriv, u"MediaSizeHeight", h);
  }
  return hr;
}

HRESULT Caps::CoverPage() {
  HRESULT hr = OffOn(nullptr, kJobPrint1stPageAsCoverPage);
  ComPtr<IXMLDOMElement> parent, feature;
  if (SUCCEEDED(hr))
    SchemaFindNamedChild(sd_, sd_->root, kFeature, kJobPrint1stPageAsCoverPage.ns, kJobPrint1stPageAsCoverPage.name,
                         parent.ReleaseAndGetAddressOf());
  if (SUCCEEDED(hr)) hr = PickOne(parent.Get(), kCoverPageSource, &feature);
  for (LONG i = 0; i < caps()->sources.count.get() && SUCCEEDED(hr); ++i) {
    const LONG bin = XpsGetPaperSourceId(caps(), i);
    // Unlike InputBins, bin 7 is left out as a cover page source, so a single pass is enough.
    if (bin == 7 || !TrayOffered(bin)) continue;
    // The option name is shared with the input bin feature but is always placed in the private
    // namespace.
    hr = Option(feature.Get(), kPriv, InputBinToOptionName(bin).name, TrayName(i));
  }
  if (SUCCEEDED(hr)) hr = MediaTypes(parent.Get(), kCoverPageMediaType, kPriv);
  return hr;
}

HRESULT Caps::Nup() {
  ComPtr<IXMLDOMElement> feature;
  HRESULT hr = PickOne(nullptr, kJobNUp, &feature);
  for (const PtVocabRow& r : kNupCounts) {
    ComPtr<IXMLDOMElement> option;
    // N-up options carry no name; a ticket tells them apart by the PagesPerSheet value written
    // below. The null name also bypasses the duplicate test in Option, which has nothing to
    // compare.
    if (SUCCEEDED(hr)) hr = Option(feature.Get(), nullptr, nullptr, Text(r.displayId), &option);
    if (SUCCEEDED(hr)) hr = WriteIntProperty(sd_, option.Get(), kPsk, u"PagesPerSheet", r.value);
  }
  if (SUCCEEDED(hr)) hr = Feature(feature.Get(), kBorderLine, kBorderLines);
  if (SUCCEEDED(hr)) hr = Feature(feature.Get(), kDirectionPortrait, kDirectionsPortrait);
  if (SUCCEEDED(hr)) hr = Feature(feature.Get(), kDirectionLandscape, kDirectionsLandscape);
  return hr;
}

HRESULT Caps::Binding() {
  ComPtr<IXMLDOMElement> feature;
  HRESULT hr = PickOne(nullptr, kJobBind, &feature);
  for (const PtVocabRow& r : kBindings) {
    // The binding with value 16 is offered only when the printer can print on both sides.
    if (r.value == 16 && !p_->Duplex()) continue;
    ComPtr<IXMLDOMElement> option;
    if (SUCCEEDED(hr)) hr = Option(feature.Get(), r.ns, r.name, Text(r.displayId), &option);
    // The row with value 0 gets no gutter reference; all other bindings point at the same
    // parameter, which is defined once after the loop.
    if (SUCCEEDED(hr) && r.value) hr = WriteRef(sd_, option.Get(), kPsk, u"BindingGutter", kBindGutter);
  }
  if (SUCCEEDED(hr)) hr = Param(kBindGutter);
  return hr;
}

HRESULT Caps::Booklet() {
  // Booklet on or off, as every feature a ticket selects from: a feature
  // without options would leave a ticket's feature without one.
  ComPtr<IXMLDOMElement> feature;
  HRESULT hr = Feature(nullptr, kJobBooklet, kOffOn, &feature);
  if (SUCCEEDED(hr)) hr = Feature(feature.Get(), kSignature, kSignatures);
  if (SUCCEEDED(hr)) hr = OffOn(feature.Get(), kTwoPagesBooklet);
  if (SUCCEEDED(hr)) hr = OffOn(feature.Get(), kRightToLeft);
  return hr;
}

HRESULT Caps::Poster() {
  ComPtr<IXMLDOMElement> feature, crop, overlap, on;
  HRESULT hr = Feature(nullptr, kPagePoster, kPosterSizes, &feature);
  if (SUCCEEDED(hr)) hr = Feature(feature.Get(), kXDirectionPages, kPosterTiles);
  if (SUCCEEDED(hr)) hr = Feature(feature.Get(), kYDirectionPages, kPosterTiles);
  if (SUCCEEDED(hr)) hr = Feature(feature.Get(), kSheetOrientation, kSheetOrientations);
  // Crop marks and overlap are built by hand instead of through OffOn, because their On option
  // must be at hand to receive a reference to its parameter.
  if (SUCCEEDED(hr)) hr = Named(feature.Get(), kCropMarks, &crop);
  if (SUCCEEDED(hr)) hr = Option(crop.Get(), kPriv, u"Off", Text(20001));
  if (SUCCEEDED(hr)) hr = Option(crop.Get(), kPriv, u"On", Text(20002), &on);
  if (SUCCEEDED(hr)) hr = WriteRef(sd_, on.Get(), kPriv, u"CropMarksColor", kCropMarksColor);
  if (SUCCEEDED(hr)) hr = Named(feature.Get(), kOverlap, &overlap);
  if (SUCCEEDED(hr)) hr = Option(overlap.Get(), kPriv, u"Off", Text(20001));
  // The variable on is reused: this call replaces the crop mark option with the overlap option, so
  // each WriteRef must directly follow the Option call it belongs to.
  if (SUCCEEDED(hr)) hr = Option(overlap.Get(), kPriv, u"On", Text(20002), &on);
  if (SUCCEEDED(hr)) hr = WriteRef(sd_, on.Get(), kPriv, u"OverlappedMargin", kOverlappedMargin);
  // The two parameters referred to above are defined here, once each, as definitions apart from
  // the features that use them.
  if (SUCCEEDED(hr)) hr = Param(kCropMarksColor);
  if (SUCCEEDED(hr)) hr = Param(kOverlappedMargin);
  return hr;
}

HRESULT Caps::Resolutions() {
  ComPtr<IXMLDOMElement> feature;
  HRESULT hr = Named(nullptr, kPageResolution, &feature);
  // These tables are parallel: texts[k][row] is the value of property names[k] for that resolution
  // row, so both arrays must keep the same order.
  const LPCWSTR* texts[3] = {kResolutionX, kResolutionY, kResolutionLevel};
  const LPCWSTR names[3] = {u"ResolutionX", u"ResolutionY", u"Level"};
  for (int j = 0; j < 4 && SUCCEEDED(hr); ++j) {
    // Each entry is a row number in kResolutions, and rows 1 to 3 yield options. Entries 1, 3, 3,
    // -1 give two options: the second 3 returns S_FALSE, so the property loop is skipped and the
    // outer loop goes on.
    const LONG row = caps()->qualityTypes[j].get();
    // An entry without a row is passed over, as for the GDI drivers.
    if (row < 0 || row > 3) continue;
    if (row == 0) continue;
    ComPtr<IXMLDOMElement> option;
    hr = Option(feature.Get(), kPriv, kResolutions.rows[row].name, Text(kResolutions.rows[row].displayId), &option);
    for (int k = 0; k < 3 && hr == S_OK; ++k)
      hr = SchemaAddScoredPropertyValue(sd_, option.Get(), kPriv, names[k], u"integer", nullptr, texts[k][row]);
  }
  return hr;
}

HRESULT Caps::Watermark() {
  ComPtr<IXMLDOMElement> feature, text, adjust, on;
  HRESULT hr = PickOne(nullptr, kPageWatermark, &feature);
  if (SUCCEEDED(hr)) hr = Option(feature.Get(), kPriv, u"None", Text(20001));
  if (SUCCEEDED(hr)) hr = Option(feature.Get(), kPriv, u"Text", Text(20002), &text);
  // Property i refers to parameter i, so the two watermark tables must stay in step with each
  // other and with the defaults array below.
  for (int i = 0; i < 8 && SUCCEEDED(hr); ++i)
    hr = WriteRef(sd_, text.Get(), kPriv, kWatermarkTextProperty[i], kWatermarkText[i]);
  if (SUCCEEDED(hr)) hr = Feature(feature.Get(), kWatermarkTrim, kWatermarkTrims);
  if (SUCCEEDED(hr)) hr = Feature(feature.Get(), kWatermarkPosition, kWatermarkPositions);
  if (SUCCEEDED(hr)) hr = PickOne(feature.Get(), kWatermarkAdjustment, &adjust);
  if (SUCCEEDED(hr)) hr = Option(adjust.Get(), kPriv, u"Off", Text(20001));
  if (SUCCEEDED(hr)) hr = Option(adjust.Get(), kPriv, u"On", Text(20002), &on);
  if (SUCCEEDED(hr)) hr = WriteRef(sd_, on.Get(), kPriv, u"AdjustmentX", kWatermarkAdjustX);
  if (SUCCEEDED(hr)) hr = WriteRef(sd_, on.Get(), kPriv, u"AdjustmentY", kWatermarkAdjustY);
  if (SUCCEEDED(hr)) hr = Feature(feature.Get(), kWatermarkFirstPageOnly, kFirstPageOnly);
  // The icon title font supplies the defaults for the last four text parameters. The structure
  // starts zeroed, so if the query fills nothing in, the face is empty and the numbers are zero.
  LOGFONTW font{};
  SystemParametersInfoW(SPI_GETICONTITLELOGFONT, sizeof font, &font, 0);
  WCHAR face[64] = {};
  // Stops at the end of the face name or after LF_FACESIZE characters; the larger zeroed buffer
  // keeps the copy terminated even if the source has no zero.
  for (int i = 0; i < 63 && i < LF_FACESIZE && font.lfFaceName[i]; ++i) face[i] = font.lfFaceName[i];
  const std::u16string defaults[8] = {u"", u"", u"", u"", face, Decimal(font.lfWeight), Decimal(font.lfItalic),
                                      Decimal(font.lfCharSet)};
  // Parameters 0 to 3 pass null and so take the default from their own table row; 4 to 7 get face,
  // weight, italic and character set.
  for (int i = 0; i < 8 && SUCCEEDED(hr); ++i) hr = Param(kWatermarkText[i], i >= 4 ? defaults[i].c_str() : nullptr);
  if (SUCCEEDED(hr)) hr = Param(kWatermarkAdjustX);
  if (SUCCEEDED(hr)) hr = Param(kWatermarkAdjustY);
  return hr;
}

HRESULT Caps::ColorMatching() {
  ComPtr<IXMLDOMElement> feature;
  HRESULT hr = PickOne(nullptr, kJobColorMatching, &feature);
  WCHAR model[32];
  caps()->modelName.copy(model, 32);
  // A scratch DEVMODE part holding just the model name and a colour option, enough to ask for the
  // strings of each built-in matching without touching a real job's settings.
  OemDevmodePart probe{};
  probe.modelName.set(model);
  // Stops one short of the end: the last row is the disabled choice, which is added after the
  // user-defined settings so that it closes the list.
  for (size_t i = 0; i + 1 < kColorMatchings.count && SUCCEEDED(hr); ++i) {
    const PtVocabRow& r = kColorMatchings.rows[i];
    ComPtr<IXMLDOMElement> option;
    hr = Option(feature.Get(), r.ns, r.name, Text(r.displayId), &option);
    // Row 0 carries no appearance data. From there on row i stands for colour option i - 1, so row
    // 1 is looked up as option 0.
    if (FAILED(hr) || i == 0) continue;
    probe.colorAdjustOpt.set(static_cast<SHORT>(i - 1));
    std::vector<WCHAR> nt(513, 0), nv(513, 0);
    // The option stays in the list without appearance data unless both strings are found and
    // non-empty.
    if (ReadColorMatchingHexStrings(&probe, nt.data(), nv.data()) && nt[0] && nv[0]) {
      hr = SchemaAddScoredPropertyValue(sd_, option.Get(), kPriv, u"ColorAppearanceNT", u"string", nullptr, nt.data());
      if (SUCCEEDED(hr))
        hr = SchemaAddScoredPropertyValue(sd_, option.Get(), kPriv, u"ColorAppearanceNV", u"string", nullptr, nv.data());
    }
  }
  // Family 0 is the colour settings and family 1 the gamma settings; both run through the same
  // steps with their own readers.
  for (int family = 0; family < 2 && SUCCEEDED(hr); ++family) {
    const LONG n = family == 0 ? XpsGetColorSettingCount(p_->printer, model) : XpsGetGammaSettingCount(p_->printer, model);
    // The readers fill in the setting ids; its 100 slots are why the loop below stops at 100
    // whatever count is reported.
    std::vector<LONG> ids(100, -1);
    for (LONG i = 0; i < n && i < 100 && SUCCEEDED(hr); ++i) {
      WCHAR name[64] = {};
      std::vector<WCHAR> nt(512, 0), nv(512, 0);
      const BOOL ok = family == 0 ? XpsReadColorSetting(p_->printer, model, i, name, nullptr, ids.data())
                                  : XpsReadGammaSetting(p_->printer, model, i, name, nullptr, ids.data());
      const BOOL data = ok && (family == 0 ? XpsReadColorSettingData(p_->printer, model, i, nt.data(), nullptr, nv.data())
                                           : XpsReadGammaSettingData(p_->printer, model, i, nt.data(), nullptr, nv.data()));
      // The first entry that cannot be read ends this family only. hr is left alone, so the
      // options already written stay and the next family is still tried.
      if (!data) break;
      name[63] = nt.back() = nv.back() = 0;
      // The offset keeps the families apart for ids 0 to 99: id 3 becomes UserDefined103 as a
      // colour setting and UserDefined203 as a gamma setting.
      const std::u16string optionName = u"UserDefined" + Decimal(ids[i] + (family == 0 ? 100 : 200));
      ComPtr<IXMLDOMElement> option;
      hr = Option(feature.Get(), kPriv, optionName.c_str(), name, &option);
      if (hr == S_OK)
        hr = SchemaAddScoredPropertyValue(sd_, option.Get(), kPriv, u"ColorAppearanceNT", u"string", nullptr, nt.data());
      if (hr == S_OK)
        hr = SchemaAddScoredPropertyValue(sd_, option.Get(), kPriv, u"ColorAppearanceNV", u"string", nullptr, nv.data());
    }
  }
  const PtVocabRow& disabled = kColorMatchings.rows[kColorMatchings.count - 1];
  if (SUCCEEDED(hr)) hr = Option(feature.Get(), disabled.ns, disabled.name, Text(disabled.displayId));
  return hr;
}

// Corrects the paper options that are already in the document's PageMediaSize feature; no step of
// Run creates that feature, so without it there is nothing to do and S_FALSE is returned.
HRESULT Caps::FixMediaSizes() {
  ComPtr<IXMLDOMElement> feature;
  if (SchemaFindNamedChild(sd_, sd_->root, kFeature, kPsk, kPageMediaSize.name, feature.ReleaseAndGetAddressOf()) != 0)
    return S_FALSE;
  HRESULT last = S_OK;
  ComPtr<IXMLDOMNode> child;
  HRESULT step = feature->get_firstChild(child.ReleaseAndGetAddressOf());
  while (step == S_OK && child) {
    ComPtr<IXMLDOMNode> next;
    // The next sibling is fetched before the child is handled, so the walk does not depend on the
    // state of the current node. At the end the step is no longer S_OK or the pointer is null.
    step = child->get_nextSibling(next.ReleaseAndGetAddressOf());
    ZeBstr base, uri;
    child->get_baseName(base.ReleaseAndGetAddressOf());
    child->get_namespaceURI(uri.ReleaseAndGetAddressOf());
    ComPtr<IXMLDOMElement> option;
    if (Str(base.Get()) == kOption && Str(uri.Get()) == kFrameworkNs &&
        SUCCEEDED(child->QueryInterface(IXMLDOMElement::iid, reinterpret_cast<void**>(option.ReleaseAndGetAddressOf())))) {
      VARIANT v;
      VariantInit(&v);
      const PtVocabRow* row = nullptr;
      if (option->getAttribute(ZeBstr(u"name").Get(), &v) == S_OK && v.vt == VT_BSTR) {
        ZeBstr ns, local;
        // The prefix is resolved to its namespace before comparing, because a document may bind
        // any prefix to it. A name such as psk:ISOA4 is matched as the namespace behind psk plus
        // ISOA4.
        if (ResolveQNamePrefix(sd_, option.Get(), v.bstrVal, ns.ReleaseAndGetAddressOf()) == S_OK &&
            SUCCEEDED(StripNamespacePrefix(v.bstrVal, local.ReleaseAndGetAddressOf())))
          for (const PtVocabRow& r : kPapers)
            if (Str(ns.Get()) == r.ns && Str(local.Get()) == r.name) {
              row = &r;
              break;
            }
      }
      // Frees the attribute string on every path. The row found points into the kPapers table, not
      // into this string, so it remains valid.
      VariantClear(&v);
      if (row) last = FixOne(option.Get(), row->value);
    }
    child = std::move(next);
  }
  // A FixOne failure is never passed on as an error: the features already written are kept and the
  // caller sees S_FALSE at worst.
  return last == S_OK ? S_OK : S_FALSE;
}

// Rewrites one option's display name and, for some papers, its size. A paper the model lacks takes
// the default paper's data, and paperId changes with it, so the size test below looks at the
// default's id.
HRESULT Caps::FixOne(IXMLDOMElement* option, LONG paperId) {
  LONG position = XpsFindPaperSizeIndex(caps(), paperId);
  if (position < 0) {
    paperId = XpsDefaultPaperId(caps());
    position = XpsFindPaperSizeIndex(caps(), paperId);
  }
  if (position < 0) return E_FAIL;
  // Only existing values are changed: a missing property or a value of another type gives E_FAIL
  // and nothing is created. The kind differs by property, as the name is a Property and the sizes
  // are ScoredProperty elements.
  auto replace = [&](LPCWSTR kind, LPCWSTR name, LPCWSTR type, const std::u16string& text) -> HRESULT {
    ComPtr<IXMLDOMElement> property, value;
    if (SchemaFindNamedChild(sd_, option, kind, kPsk, name, property.ReleaseAndGetAddressOf()) != 0) return E_FAIL;
    if (SchemaFindTypedValue(sd_, property.Get(), kXsdNs, type, value.ReleaseAndGetAddressOf()) != 0) return E_FAIL;
    ZeBstr b(text.c_str());
    return value->put_text(b.Get());
  };
  WCHAR name[128] = {};
  XpsFormatPaperSizeName(caps(), position, name, nullptr, 0, 0, FALSE);
  HRESULT hr = replace(kProperty, u"DisplayName", u"string", name);
  // Papers with ids below 257 are just renamed and keep the sizes already in the document; 257 and
  // up get their sizes from the model.
  if (FAILED(hr) || paperId < 257) return hr;
  WORD pair[2] = {0, 0};
  XpsGetPaperOrientedSize(caps(), position, 1, pair);
  // The first of the pair is the width and the second the height, each converted to microns before
  // it is written.
  hr = replace(kScoredProperty, u"MediaSizeWidth", u"integer", Decimal(RaisedMicrons(pair[0])));
  if (SUCCEEDED(hr)) hr = replace(kScoredProperty, u"MediaSizeHeight", u"integer", Decimal(RaisedMicrons(pair[1])));
  return hr;
}

// Writes the features in a fixed order and then corrects the paper sizes. The result may be
// S_FALSE, so callers must test it with SUCCEEDED.
HRESULT Caps::Run() {
  const bool a3 = p_->Has(kXpsA3Printer), duplex = p_->Duplex(), finisher = p_->Finisher();
  HRESULT hr = InputBins();
#define STEP(call) \
  if (SUCCEEDED(hr)) hr = (call)
  STEP(MediaTypes(nullptr, kPageMediaType, nullptr));
  STEP(FitToSize());
  STEP(OffOn(nullptr, kJobAutoTraySwitch));
  STEP(OffOn(nullptr, kJobMediaCheck));
  if (p_->Has(kXpsMediaCheckMpt)) STEP(OffOn(nullptr, kJobMediaCheckMPT));
  STEP(OffOn(nullptr, kJobManualFeedFromMPT));
  if (a3) STEP(OffOn(nullptr, kJobLongEdgeFeedFromMPT));
  STEP(CoverPage());
  STEP(Nup());
  STEP(Binding());
  if (duplex) STEP(Booklet());
  STEP(Poster());
  // Without duplex the row with value 1 is the only one kept, so the feature still has a choice to
  // offer.
  STEP(Feature(nullptr, kJobDuplex, kDuplexes, [&](const PtVocabRow& r) { return duplex || r.value == 1; }));
  STEP(Resolutions());
  STEP(Feature(nullptr, kJobCollate, kCollates));
  STEP(Param(kJobCopies));
  STEP(Feature(nullptr, kPageOrientation, kOrientations));
  STEP(Feature(nullptr, kPagePortraitDirection, kDirections));
  STEP(Feature(nullptr, kPageLandscapeDirection, kDirections));
  STEP(Param(kPageScaling));
  STEP(Watermark());
  STEP(OffOn(nullptr, kJobOverprintBlack));
  STEP(OffOn(nullptr, kJobRunMaintenance));
  if (SUCCEEDED(hr)) {
    ComPtr<IXMLDOMElement> feature;
    hr = PickOne(nullptr, kPageOutputColor, &feature);
    for (const PtVocabRow& r : kOutputColors) {
      // A monochrome printer loses the 24-bit row here and, below, the whole colour matching
      // feature.
      if (r.value == 24 && p_->Has(kXpsMonochrome)) continue;
      ComPtr<IXMLDOMElement> option;
      STEP(Option(feature.Get(), r.ns, r.name, Text(r.displayId), &option));
      STEP(WriteIntProperty(sd_, option.Get(), kPsk, u"DeviceBitsPerPixel", r.value));
      STEP(WriteIntProperty(sd_, option.Get(), kPsk, u"DriverBitsPerPixel", r.value));
    }
  }
  if (!p_->Has(kXpsMonochrome)) STEP(ColorMatching());
  STEP(OffOn(nullptr, kJobTonerSave));
  if (p_->Has(kXpsOfficeDocument)) STEP(OffOn(nullptr, kJobOfficeDocumentMode));
  STEP(OffOn(nullptr, kJobAlwaysBlackToner));
  STEP(OffOn(nullptr, kJobZepSuperColor));
  STEP(OffOn(nullptr, kJobAdjustUltraFineLine));
  for (const PtParamRow& d : kColorAdjust) STEP(Param(d));
  STEP(Feature(nullptr, kJobBlackFinish, kBlackFinishes));
  // Output bins need an A3 printer, and the finisher decides which set of them is listed. Stapling
  // and punching need both the A3 capability and the finisher.
  if (a3) STEP(Feature(nullptr, kJobOutputBin, finisher ? kOutputBinsFinisher : kOutputBinsStacker));
  if (a3 && finisher) {
    STEP(Feature(nullptr, kJobStaple, kStaples));
    ComPtr<IXMLDOMElement> punch;
    STEP(Feature(nullptr, kJobHolePunch, kHolePunches, &punch));
    // The hole count is nested inside the punch feature, which is why the call above hands its
    // element back.
    STEP(Feature(punch.Get(), kNumberOfHoles, kHoleCounts));
  }
  // The reverse of the duplex filter above: here the row with value 1 is the one dropped when the
  // printer has no duplex.
  STEP(Feature(nullptr, kJobLayoutType, kLayoutTypes, [&](const PtVocabRow& r) { return duplex || r.value != 1; }));
  // Capabilities just declare these private parameters with their limits and defaults; the values
  // for a particular job are put into a ticket by AddJobInfoParameters.
  STEP(Param(kJobDcsInfo));
  STEP(Param(kJobInfoPjl));
  STEP(Param(kJobDeviceOption));
  STEP(Param(kJobSourceOption));
#undef STEP
  if (FAILED(hr)) return hr;
  return FixMediaSizes();
}

}  // namespace

// Completes the caller's document in place. A null document gives E_INVALIDARG, a missing provider
// or model E_FAIL, both before anything is loaded.
HRESULT BuildPrintCapabilities(OemPtProvider* p, IXMLDOMDocument2* capabilities) {
  if (!capabilities) return E_INVALIDARG;
  if (!p || !p->model) return E_FAIL;
  WCHAR model[66];
  p->model->caps.modelName.copy(model, 66);
  // A null module is not an error: texts come out empty, and tray names fall back to the model
  // data.
  HMODULE strings = XpsLoadStringLibrary(model);
  HRESULT hr;
  {
    // This inner scope ends the use of the schema document and the Caps object before the string
    // module is freed below.
    SchemaDoc sd;
    hr = XpsAttachSchemaDoc(p, capabilities, &sd, printschema::kPrintCapabilitiesRoot);
    if (SUCCEEDED(hr)) {
      // Set up only once the attach has succeeded, and declared after sd so that it is destroyed
      // first.
      SchemaDocHold hold(sd);
      hr = Caps(p, &sd, strings).Run();
    }
  }
  if (strings) FreeLibrary(strings);
  return hr;
}

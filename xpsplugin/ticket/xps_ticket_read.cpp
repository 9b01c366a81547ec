// PrintTicket to DEVMODE: the private and the remaining standard features
// of a ticket into the DEVMODE, then the plug-in's validation over them.

#include <cstring>
#include <vector>

#include "xpsplugin/devmode/xps_devmode.h"
#include "xpsplugin/ticket/xps_ticket_common.h"

using namespace xpsticket;
using namespace xpsvocab;
using namespace printschema;

namespace {

class Reader {
 public:
  Reader(OemPtProvider* p, SchemaDoc* sd, DEVMODEW* pub, OemDevmodePart* m) : p_(p), sd_(sd), pub_(*pub), m_(*m) {}

  // The option's local name; false when the feature or its option is absent.
  bool Option(IXMLDOMNode* parent, const PtVocabRow& f, std::u16string* local,
              ComPtr<IXMLDOMElement>* feature = nullptr, ComPtr<IXMLDOMElement>* option = nullptr) {
    return ReadOption(sd_, parent, f, local, feature, option) == 0;
  }
  // A value of the rows; false when absent or unlisted.
  bool Value(IXMLDOMNode* parent, const PtVocabRow& f, const PtRows& rows, LONG* value,
             ComPtr<IXMLDOMElement>* feature = nullptr) {
    std::u16string local;
    if (!Option(parent, f, &local, feature)) return false;
    const PtVocabRow* r = rows.ByName(local.c_str());
    if (!r) return false;
    *value = r->value;
    return true;
  }
  // 1 "On", 0 another option, -1 absent.
  int OnOff(IXMLDOMNode* parent, const PtVocabRow& f, ComPtr<IXMLDOMElement>* feature = nullptr,
            ComPtr<IXMLDOMElement>* option = nullptr) {
    std::u16string local;
    if (!Option(parent, f, &local, feature, option)) return -1;
    return local == u"On" ? 1 : 0;
  }
  template <class Field>
  void Flag(Field& field, DWORD bit, int state) {
    if (state < 0) return;
    field.set(static_cast<decltype(field.get())>(state ? (field.get() | bit) : (field.get() & ~bit)));
  }
  void ResetColourSettings() {
    m_.manualColor.set(1);
    m_.colorModeFlag.set(0);
    m_.colorProcess.set(0);
    m_.effectiveColorProcess.set(0);
  }

  HRESULT Run();

 private:
  void Media();
  void Layout();
  void Binding();
  void Booklet();
  void Poster();
  void Resolution();
  void Watermark();
  void Colour();
  void Finishing();

  bool UserSettingExists(LONG family, LONG id) const;

  OemPtProvider* p_;
  SchemaDoc* sd_;
  DEVMODEW& pub_;
  OemDevmodePart& m_;
  bool layoutNamed_ = false;
};

bool Reader::UserSettingExists(LONG family, LONG id) const {
  WCHAR model[32];
  m_.modelName.copy(model, 32);
  const LONG count = family == 0 ? XpsGetColorSettingCount(p_->printer, model) : XpsGetGammaSettingCount(p_->printer, model);
  std::vector<LONG> ids(100, -1);
  for (LONG i = 0; i < count && i < 100; ++i) {
    WCHAR name[64];
    const BOOL ok = family == 0 ? XpsReadColorSetting(p_->printer, model, i, name, nullptr, ids.data())
                                : XpsReadGammaSetting(p_->printer, model, i, name, nullptr, ids.data());
    if (ok && ids[i] == id) return true;
  }
  return false;
}

void Reader::Media() {
  std::u16string local;
  ComPtr<IXMLDOMElement> feature;
  if (Option(nullptr, kPageInputBin, &local)) pub_.dmDefaultSource.set(static_cast<SHORT>(OptionNameToInputBin(local.c_str())));
  if (Option(nullptr, kPageMediaType, &local)) m_.mediaType.set(static_cast<WORD>(OptionNameToMediaType(local.c_str())));
  Flag(m_.fitPageFlags, 1, OnOff(nullptr, kJobFitToPage, &feature));
  if (feature && Option(feature.Get(), kFitToSize, &local))
    if (const PtVocabRow* r = kPapers.ByName(local.c_str())) m_.fitPaperSize.set(r->value);
  if (int on = OnOff(nullptr, kJobAutoTraySwitch); on >= 0) m_.autoTray.set(static_cast<SHORT>(on));
  Flag(m_.paperCheckFlags, 0x1, OnOff(nullptr, kJobMediaCheck));
  if (p_->Has(kXpsMediaCheckMpt)) Flag(m_.paperCheckFlags, 0x8, OnOff(nullptr, kJobMediaCheckMPT));
  if (int on = OnOff(nullptr, kJobManualFeedFromMPT); on >= 0) m_.mpfIsManual.set(static_cast<SHORT>(on));
  if (p_->Has(kXpsA3Printer)) Flag(m_.paperCheckFlags, 0x2, OnOff(nullptr, kJobLongEdgeFeedFromMPT));
  feature.Reset();
  if (int on = OnOff(nullptr, kJobPrint1stPageAsCoverPage, &feature); on >= 0) {
    m_.coverPrint.set(static_cast<SHORT>(on));
    if (Option(feature.Get(), kCoverPageSource, &local))
      m_.coverSource.set(static_cast<SHORT>(OptionNameToInputBin(local.c_str())));
    if (Option(feature.Get(), kCoverPageMediaType, &local))
      m_.coverPrintThick.set(static_cast<SHORT>(OptionNameToMediaType(local.c_str())));
  }
}

void Reader::Layout() {
  std::u16string local, text;
  ComPtr<IXMLDOMElement> feature, option;
  if (!Option(nullptr, kJobNUp, &local, &feature, &option)) return;
  if (!ReadScored(sd_, option.Get(), kPsk, u"PagesPerSheet", u"integer", &text)) return;
  const LONG pages = TextToInt(text.c_str());
  const NupGrid grid = NupGridOf(pages);
  m_.pagesPerSheet.set(pages);
  m_.nupColumns.set(grid.columns);
  m_.nupRows.set(grid.rows);
  m_.multipage.set(grid.code);
  LONG v = 0;
  if (Value(feature.Get(), kBorderLine, kBorderLines, &v)) m_.dwPageBorder.set(v);
  if (Value(feature.Get(), kDirectionPortrait, kDirectionsPortrait, &v)) m_.multiPort.set(static_cast<WORD>(v));
  if (Value(feature.Get(), kDirectionLandscape, kDirectionsLandscape, &v)) m_.multiLand.set(static_cast<WORD>(v >> 16));
}

void Reader::Binding() {
  std::u16string local, text;
  ComPtr<IXMLDOMElement> option;
  // A ticket that names no binding leaves the DEVMODE's.
  if (!Option(nullptr, kJobBind, &local, nullptr, &option)) return;
  const PtVocabRow* r = kBindings.ByName(local.c_str());
  const LONG bind = r ? r->value : 0;
  const bool none = local == u"None";
  LONG gutter = 0;
  if (!none && ReadScored(sd_, option.Get(), kPsk, u"BindingGutter", u"integer", &text)) gutter = TextToInt(text.c_str()) / 100;
  const bool booklet = local == u"Booklet";
  if (booklet || (none && m_.dwFinishingMode.get() == 1)) {
    m_.bandAreaBooklet.set(static_cast<SHORT>(bind));
    if (booklet) m_.bandWidthBooklet.set(static_cast<SHORT>(gutter));
  } else {
    m_.bandAreaNup.set(static_cast<SHORT>(bind));
    if (!none) m_.bandWidthNup.set(static_cast<SHORT>(gutter));
  }
}

void Reader::Booklet() {
  ComPtr<IXMLDOMElement> feature;
  if (SchemaFindNamedChild(sd_, sd_->root, kFeature, kJobBooklet.ns, kJobBooklet.name, feature.ReleaseAndGetAddressOf()) != 0)
    return;
  std::u16string local;
  // On or off chooses the booklet layout when the ticket names no layout
  // type; when it does, that is the layout.
  if (!layoutNamed_ && Option(nullptr, kJobBooklet, &local)) {
    if (local == u"On") m_.dwFinishingMode.set(1);
    else if (m_.dwFinishingMode.get() == 1) m_.dwFinishingMode.set(0);
  }
  // Each sub-feature the ticket names sets its part; one it does not name
  // leaves the DEVMODE's.
  if (Option(feature.Get(), kSignature, &local))
    if (const PtVocabRow* r = kSignatures.ByName(local.c_str())) m_.bookletSignature.set(r->value);
  Flag(m_.bookletFlags, 0x20, OnOff(feature.Get(), kTwoPagesBooklet));
  Flag(m_.bookletFlags, 0x02, OnOff(feature.Get(), kRightToLeft));
}

void Reader::Poster() {
  std::u16string local, text;
  ComPtr<IXMLDOMElement> feature, option;
  // A ticket that names no poster leaves the DEVMODE's; each sub-feature it
  // names sets its part of it, one it does not name leaves that part.
  if (!Option(nullptr, kPagePoster, &local, &feature)) return;
  LONG value = -1, index = 3;
  if (const PtVocabRow* r = kPosterSizes.ByName(local.c_str())) {
    value = r->value;
    index = static_cast<LONG>(r - kPosterSizes.rows);
  }
  m_.enlargeFactor.set(value);
  m_.enlarge.set(index);
  if (Option(feature.Get(), kXDirectionPages, &local)) {
    const PtVocabRow* r = kPosterTiles.ByName(local.c_str());
    m_.cstmX.set(r ? r->value : 1);
  }
  if (Option(feature.Get(), kYDirectionPages, &local)) {
    const PtVocabRow* r = kPosterTiles.ByName(local.c_str());
    m_.cstmY.set(r ? r->value : 1);
  }
  DWORD flags = m_.posterFlags.get();
  // Automatic direction is a flag of its own beside the direction it falls
  // back to: "Auto" keeps the portrait bit as it is.
  if (Option(feature.Get(), kSheetOrientation, &local)) {
    if (local == u"Auto") flags |= 0x1;
    else if (local == u"Portrait") flags = (flags & ~0x3u) | 0x2;
    else flags &= ~0x3u;
  }
  if (const int crop = OnOff(feature.Get(), kCropMarks, nullptr, &option); crop >= 0) {
    flags = crop ? flags | 0x4 : flags & ~0x4u;
    if (crop && ReadScored(sd_, option.Get(), kPriv, u"CropMarksColor", u"string", &text))
      m_.dwRegistColor.set(ParseArgbColor(text.c_str()));
  }
  if (const int overlap = OnOff(feature.Get(), kOverlap, nullptr, &option); overlap >= 0) {
    flags = overlap ? flags | 0x8 : flags & ~0x8u;
    if (overlap && ReadScored(sd_, option.Get(), kPriv, u"OverlappedMargin", u"integer", &text))
      m_.overlapWidth.set(TextToInt(text.c_str()) / 100);
  }
  m_.posterFlags.set(flags);
}

void Reader::Resolution() {
  std::u16string local;
  if (!Option(nullptr, kPageResolution, &local)) {
    // The feature without an option still sets the default code.
    ComPtr<IXMLDOMElement> f;
    if (SchemaFindNamedChild(sd_, sd_->root, kFeature, kPageResolution.ns, kPageResolution.name,
                             f.ReleaseAndGetAddressOf()) == 0)
      m_.qualityIndex.set(-3);
    return;
  }
  SHORT code = -3;
  const PtVocabRow* r = kResolutions.ByName(local.c_str());
  if (r) {
    const LONG row = static_cast<LONG>(r - kResolutions.rows);
    if (row == 3) {
      code = -4;
    } else {
      const auto& table = p_->model->caps.qualityTypes;
      for (int j = 0; j < 4; ++j) {
        if (j == 0 && row == 1 && table[2].get() == 1) continue;
        if (table[j].get() == row) {
          code = static_cast<SHORT>(j - 4);
          break;
        }
      }
    }
  }
  m_.qualityIndex.set(code);
}

void Reader::Watermark() {
  std::u16string local, text;
  ComPtr<IXMLDOMElement> feature, option;
  // A ticket that names no watermark leaves the DEVMODE's. "Text" turns it
  // on with each setting the ticket gives (a scored property whose value
  // the ticket lacks leaves the DEVMODE's); any other option turns it off.
  if (!Option(nullptr, kPageWatermark, &local, &feature, &option)) return;
  if (local != u"Text") {
    Flag(m_.watermarkFlags, 0x1, 0);
    return;
  }
  for (int i = 0; i < 8; ++i) {
    const LPCWSTR type = kWatermarkText[i].type;
    if (!ReadScored(sd_, option.Get(), kPriv, kWatermarkTextProperty[i], type, &text)) continue;
    const LONG n = TextToInt(text.c_str());
    switch (i) {
      case 0: m_.watermarkText.set(text.c_str(), 63); break;
      case 1: m_.watermarkSize.set(static_cast<WORD>(n)); break;
      case 2: m_.watermarkAngle.set(static_cast<SHORT>(n)); break;
      case 3: m_.watermarkColor.set(ParseArgbColor(text.c_str())); break;
      case 4: m_.watermarkFace.set(text.c_str(), 31); break;
      case 5: m_.watermarkWeight.set(n); break;
      case 6: m_.watermarkItalic = static_cast<BYTE>(n); break;
      case 7: m_.watermarkCharSet = static_cast<BYTE>(n); break;
    }
  }
  LONG v = 0;
  if (Value(feature.Get(), kWatermarkTrim, kWatermarkTrims, &v)) m_.watermarkTrim.set(static_cast<SHORT>(v));
  if (Value(feature.Get(), kWatermarkPosition, kWatermarkPositions, &v)) m_.watermarkPosition.set(static_cast<SHORT>(v));
  ComPtr<IXMLDOMElement> adjust;
  if (const int adj = OnOff(feature.Get(), kWatermarkAdjustment, nullptr, &adjust); adj == 0) {
    m_.watermarkOffsetX.set(0);
    m_.watermarkOffsetY.set(0);
  } else if (adj > 0) {
    if (ReadScored(sd_, adjust.Get(), kPriv, u"AdjustmentX", u"integer", &text))
      m_.watermarkOffsetX.set(static_cast<SHORT>(TextToInt(text.c_str())));
    if (ReadScored(sd_, adjust.Get(), kPriv, u"AdjustmentY", u"integer", &text))
      m_.watermarkOffsetY.set(static_cast<SHORT>(TextToInt(text.c_str())));
  }
  Flag(m_.watermarkFlags, 0x2, OnOff(feature.Get(), kWatermarkFirstPageOnly));
  // A watermark without a text is none.
  Flag(m_.watermarkFlags, 0x1, m_.watermarkText.length() > 0 ? 1 : 0);
}

void Reader::Colour() {
  std::u16string local;
  // "Auto" is also what a DEVMODE with automatic colour settings is written
  // as: then it leaves the colour matching they would use once made manual.
  if (Option(nullptr, kJobColorMatching, &local) && (local != u"Auto" || m_.manualColor.get())) {
    LONG mode = 0;
    if (const PtVocabRow* r = kColorMatchings.ByName(local.c_str())) {
      mode = r->value & 0xF;
      if (r->value & 1) m_.colorAdjustOpt.set(static_cast<SHORT>(r->value >> 4));
      if (r->value == 0) mode = 0;
    } else {
      // "UserDefined" and a number; a name with no number part is automatic.
      // A number naming no setting of the colour-matching file is automatic,
      // as any other name is: never a mode and id that no setting has.
      const size_t prefix = 11;
      const LONG n = local.size() > prefix ? TextToInt(local.c_str() + prefix) : 0;
      const LONG family = n >= 100 && n <= 199 ? 0 : n >= 200 && n <= 299 ? 1 : -1;
      if (family >= 0 && UserSettingExists(family, n - (family == 0 ? 100 : 200))) {
        mode = 3;
        m_.userColorTable.set(static_cast<SHORT>(family));
        m_.userColorNumber.set(static_cast<SHORT>(n - (family == 0 ? 100 : 200)));
      }
    }
    m_.colorAdjust.set(static_cast<SHORT>(mode));
    if (mode) ResetColourSettings();
  }
  if (int on = OnOff(nullptr, kJobTonerSave); on >= 0) m_.tonerSave.set(static_cast<SHORT>(on));
  if (p_->Has(kXpsOfficeDocument))
    if (int on = OnOff(nullptr, kJobOfficeDocumentMode); on >= 0) m_.colorDensity.set(static_cast<SHORT>(on));
  Flag(m_.colorFlags, 0x20, OnOff(nullptr, kJobAlwaysBlackToner));
  if (int on = OnOff(nullptr, kJobZepSuperColor); on >= 0) m_.superColor.set(static_cast<SHORT>(on));
  Flag(m_.detailFlags, 0x8, OnOff(nullptr, kJobAdjustUltraFineLine));
  // An adjustment the ticket does not give keeps the DEVMODE's.
  ze::LeI16* adjust[4] = {&m_.colorBrightness, &m_.colorSaturation, &m_.grayBrightness, &m_.grayContrast};
  bool colourAdjusted = false;
  for (int i = 0; i < 4; ++i) {
    std::u16string text;
    if (!ReadParam(sd_, kColorAdjust[i], &text)) continue;
    adjust[i]->set(static_cast<SHORT>(TextToInt(text.c_str())));
    colourAdjusted = colourAdjusted || (i < 2 && adjust[i]->get());
  }
  if (colourAdjusted) ResetColourSettings();
  LONG finish = 0;
  // "Auto" is what a DEVMODE with automatic colour settings is written as:
  // it leaves the black finish they would use once made manual.
  if (Value(nullptr, kJobBlackFinish, kBlackFinishes, &finish) && (finish != 1 || m_.manualColor.get())) {
    m_.blackFinishMode.set(static_cast<SHORT>(finish));
    const WORD bits = finish == 1 ? 1 : finish == 0 ? 2 : 4;
    m_.colorFlags.set(static_cast<WORD>((m_.colorFlags.get() & ~0xFu) | bits));
    if (finish != 1) ResetColourSettings();
  }
}

// The finishing word holds one staple setting (on or off) and a punch on
// the left or the top edge with two, three or four holes: a staple
// position is read as stapling, a punch on an edge the word cannot hold
// leaves the word as it is.
void Reader::Finishing() {
  DWORD word = m_.finishingOption.get();
  std::u16string local;
  if (Option(nullptr, kJobStaple, &local))
    if (const PtVocabRow* r = kStaples.ByName(local.c_str())) word = (word & ~0xFFFFu) | (r->value ? 1 : 0);
  ComPtr<IXMLDOMElement> feature;
  if (Option(nullptr, kJobHolePunch, &local, &feature)) {
    const DWORD edge = local == u"None" ? 0 : local == u"LeftEdge" ? 1 : local == u"TopEdge" ? 2 : 0xF;
    if (edge != 0xF) {
      int shift = (word & 0x0F000000) ? 24 : (word & 0x00F00000) ? 20 : 16;
      std::u16string holes;
      if (Option(feature.Get(), kNumberOfHoles, &holes))
        if (const PtVocabRow* r = kHoleCounts.ByName(holes.c_str())) shift = 16 + 4 * (r->value - 2);
      word = (word & 0xFFFFu) | (edge << shift);
    }
  }
  m_.finishingOption.set(word);
}

HRESULT Reader::Run() {
  std::u16string local;
  HRESULT hr = ReadOption(sd_, nullptr, kJobLayoutType, &local);
  if (FAILED(hr)) return hr;
  if (hr == 0)
    if (const PtVocabRow* r = kLayoutTypes.ByName(local.c_str())) {
      m_.dwFinishingMode.set(r->value);
      layoutNamed_ = true;
    }
  Media();
  Layout();
  Binding();
  Booklet();
  Poster();
  LONG v = 0;
  if (Value(nullptr, kJobDuplex, kDuplexes, &v)) pub_.dmDuplex.set(static_cast<SHORT>(v));
  Resolution();
  std::u16string text;
  if (ReadParam(sd_, kJobCopies, &text)) pub_.dmCopies.set(static_cast<SHORT>(TextToInt(text.c_str())));
  // The public field too: the DEVMODE's validation takes it over the private one.
  if (Option(nullptr, kJobCollate, &local)) {
    m_.collate.set(local == u"Collated" ? 1 : 0);
    pub_.dmCollate.set(m_.collate.get());
  }
  if (Option(nullptr, kPageOrientation, &local)) pub_.dmOrientation.set(local == u"Landscape" ? 2 : 1);
  if (Option(nullptr, kPagePortraitDirection, &local)) m_.portDirect.set(local == u"Reversed" ? 1 : 0);
  if (Option(nullptr, kPageLandscapeDirection, &local)) m_.landscapeNormal.set(local == u"Reversed" ? 0 : 1);
  if (ReadParam(sd_, kPageScaling, &text)) m_.scalePercent.set(static_cast<SHORT>(TextToInt(text.c_str())));
  Watermark();
  Flag(m_.overPrint, 0x1, OnOff(nullptr, kJobOverprintBlack));
  Flag(m_.detailFlags, 0x20, OnOff(nullptr, kJobRunMaintenance));
  if (Option(nullptr, kPageOutputColor, &local)) pub_.dmColor.set(local == u"Grayscale" ? 1 : 2);
  Colour();
  if (p_->Has(kXpsA3Printer)) {
    if (Value(nullptr, kJobOutputBin, p_->Finisher() ? kOutputBinsFinisher : kOutputBinsStacker, &v))
      m_.outputBin.set(static_cast<SHORT>(v));
    if (p_->Finisher()) Finishing();
  }
  return S_OK;
}

}  // namespace

HRESULT TicketToOemDevmode(OemPtProvider* p, IXMLDOMDocument2* ticket, DEVMODEW* devmode, OemDevmodePart* part) {
  if (!ticket || !devmode || !part) return E_INVALIDARG;
  if (!p || !p->model) return E_FAIL;
  HRESULT hr = S_OK;
  {
    SchemaDoc sd;
    hr = XpsAttachSchemaDoc(p, ticket, &sd, printschema::kPrintTicketRoot);
    if (SUCCEEDED(hr)) {
      SchemaDocHold hold(sd);
      hr = Reader(p, &sd, devmode, part).Run();
    }
  }
  // Whatever was read, the validation brings every field into range.
  OEMDMPARAM param{};
  param.cbSize = sizeof param;
  param.hPrinter = p->printer;
  param.pPublicDMIn = param.pPublicDMOut = devmode;
  param.pOEMDMIn = param.pOEMDMOut = part;
  param.cbBufSize = kOemDevmodeSize;
  ValidateOemDevmode(&param);
  return hr;
}

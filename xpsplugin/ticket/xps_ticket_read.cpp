// PrintTicket to DEVMODE: the private and the remaining standard features
// of a ticket into the DEVMODE, then the plug-in's validation over them.

#include <cstring>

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

  OemPtProvider* p_;
  SchemaDoc* sd_;
  DEVMODEW& pub_;
  OemDevmodePart& m_;
};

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
  const bool present = Option(nullptr, kJobBind, &local, nullptr, &option);
  const PtVocabRow* r = present ? kBindings.ByName(local.c_str()) : nullptr;
  const LONG bind = r ? r->value : 0;
  const bool none = !present || local == u"None";
  LONG gutter = 0;
  if (!none && ReadScored(sd_, option.Get(), kPsk, u"BindingGutter", u"integer", &text)) gutter = TextToInt(text.c_str()) / 100;
  const bool booklet = present && local == u"Booklet";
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
  if (!Option(feature.Get(), kSignature, &local)) return;
  if (const PtVocabRow* r = kSignatures.ByName(local.c_str())) m_.bookletSignature.set(r->value);
  const int two = OnOff(feature.Get(), kTwoPagesBooklet);
  if (two < 0) return;
  Flag(m_.bookletFlags, 0x20, two);
  Flag(m_.bookletFlags, 0x02, OnOff(feature.Get(), kRightToLeft));
}

void Reader::Poster() {
  LONG value = -1, index = 3, columns = 1, rows = 1;
  DWORD flags = 0;
  std::u16string local, text;
  ComPtr<IXMLDOMElement> feature, option;
  [&] {
    if (!Option(nullptr, kPagePoster, &local, &feature)) return;
    if (const PtVocabRow* r = kPosterSizes.ByName(local.c_str())) {
      value = r->value;
      index = static_cast<LONG>(r - kPosterSizes.rows);
    }
    if (!Option(feature.Get(), kXDirectionPages, &local)) return;
    const PtVocabRow* r = kPosterTiles.ByName(local.c_str());
    columns = r ? r->value : 1;
    if (!Option(feature.Get(), kYDirectionPages, &local)) return;
    r = kPosterTiles.ByName(local.c_str());
    rows = r ? r->value : 1;
    if (!Option(feature.Get(), kSheetOrientation, &local)) return;
    flags = local == u"Auto" ? 1 : local == u"Portrait" ? 2 : 0;
    const int crop = OnOff(feature.Get(), kCropMarks, nullptr, &option);
    if (crop < 0) return;
    if (crop) {
      flags |= 0x4;
      if (!ReadScored(sd_, option.Get(), kPriv, u"CropMarksColor", u"string", &text)) return;
      m_.dwRegistColor.set(ParseArgbColor(text.c_str()));
    }
    const int overlap = OnOff(feature.Get(), kOverlap, nullptr, &option);
    if (overlap < 0) return;
    if (overlap) {
      flags |= 0x8;
      if (ReadScored(sd_, option.Get(), kPriv, u"OverlappedMargin", u"integer", &text))
        m_.overlapWidth.set(TextToInt(text.c_str()) / 100);
    }
  }();
  m_.enlargeFactor.set(value);
  m_.enlarge.set(index);
  m_.cstmX.set(columns);
  m_.cstmY.set(rows);
  m_.posterFlags.set((m_.posterFlags.get() & ~0xFu) | flags);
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
  bool on = false;
  [&] {
    if (!Option(nullptr, kPageWatermark, &local, &feature, &option) || local != u"Text") return;
    for (int i = 0; i < 8; ++i) {
      const LPCWSTR type = kWatermarkText[i].type;
      if (!ReadScored(sd_, option.Get(), kPriv, kWatermarkTextProperty[i], type, &text)) return;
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
    ComPtr<IXMLDOMElement> sub;
    std::u16string subLocal;
    if (!Option(feature.Get(), kWatermarkTrim, &subLocal)) return;
    if (const PtVocabRow* r = kWatermarkTrims.ByName(subLocal.c_str())) m_.watermarkTrim.set(static_cast<SHORT>(r->value));
    if (!Option(feature.Get(), kWatermarkPosition, &subLocal)) return;
    if (Value(feature.Get(), kWatermarkPosition, kWatermarkPositions, &v)) m_.watermarkPosition.set(static_cast<SHORT>(v));
    ComPtr<IXMLDOMElement> adjust;
    const int adj = OnOff(feature.Get(), kWatermarkAdjustment, nullptr, &adjust);
    if (adj < 0) return;
    if (adj) {
      if (!ReadScored(sd_, adjust.Get(), kPriv, u"AdjustmentX", u"integer", &text)) return;
      m_.watermarkOffsetX.set(static_cast<SHORT>(TextToInt(text.c_str())));
      if (!ReadScored(sd_, adjust.Get(), kPriv, u"AdjustmentY", u"integer", &text)) return;
      m_.watermarkOffsetY.set(static_cast<SHORT>(TextToInt(text.c_str())));
    } else {
      m_.watermarkOffsetX.set(0);
      m_.watermarkOffsetY.set(0);
    }
    const int first = OnOff(feature.Get(), kWatermarkFirstPageOnly);
    if (first < 0) return;
    Flag(m_.watermarkFlags, 0x2, first);
    on = true;
  }();
  Flag(m_.watermarkFlags, 0x1, on ? 1 : 0);
}

void Reader::Colour() {
  std::u16string local;
  if (Option(nullptr, kJobColorMatching, &local)) {
    LONG mode = 0;
    if (const PtVocabRow* r = kColorMatchings.ByName(local.c_str())) {
      mode = r->value & 0xF;
      if (r->value & 1) m_.colorAdjustOpt.set(static_cast<SHORT>(r->value >> 4));
      if (r->value == 0) mode = 0;
    } else {
      // "UserDefined" and a number; a name with no number part is automatic.
      const size_t prefix = 11;
      const LONG n = local.size() > prefix ? TextToInt(local.c_str() + prefix) : 0;
      if (n >= 100 && n <= 199) {
        mode = 3;
        m_.userColorTable.set(0);
        m_.userColorNumber.set(static_cast<SHORT>(n - 100));
      } else if (n >= 200 && n <= 299) {
        mode = 3;
        m_.userColorTable.set(1);
        m_.userColorNumber.set(static_cast<SHORT>(n - 200));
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
  ze::LeI16* adjust[4] = {&m_.colorBrightness, &m_.colorSaturation, &m_.grayBrightness, &m_.grayContrast};
  for (int i = 0; i < 4; ++i) {
    std::u16string text;
    adjust[i]->set(static_cast<SHORT>(ReadParam(sd_, kColorAdjust[i], &text) ? TextToInt(text.c_str()) : 0));
  }
  if (m_.colorBrightness.get() || m_.colorSaturation.get()) ResetColourSettings();
  LONG finish = 0;
  if (Value(nullptr, kJobBlackFinish, kBlackFinishes, &finish)) {
    m_.blackFinishMode.set(static_cast<SHORT>(finish));
    const WORD bits = finish == 1 ? 1 : finish == 0 ? 2 : 4;
    m_.colorFlags.set(static_cast<WORD>((m_.colorFlags.get() & ~0xFu) | bits));
    if (finish != 1) ResetColourSettings();
  }
}

HRESULT Reader::Run() {
  std::u16string local;
  HRESULT hr = ReadOption(sd_, nullptr, kJobLayoutType, &local);
  if (FAILED(hr)) return hr;
  if (hr == 0)
    if (const PtVocabRow* r = kLayoutTypes.ByName(local.c_str())) m_.dwFinishingMode.set(r->value);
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
  if (Option(nullptr, kJobCollate, &local)) m_.collate.set(local == u"Collated" ? 1 : 0);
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

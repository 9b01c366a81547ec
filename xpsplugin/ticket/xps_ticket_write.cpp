// DEVMODE to PrintTicket: the plug-in's settings in the private vocabulary,
// after the core driver has written the features it knows.

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/spooler/spooler.h"
#include "xpsplugin/devmode/xps_devmode.h"
#include "xpsplugin/ticket/xps_job_ticket.h"
#include "xpsplugin/ticket/xps_ticket_common.h"

using namespace xpsticket;
using namespace xpsvocab;
using namespace printschema;

namespace {

// The writers' inputs: the public DEVMODE and the private part.
struct Source {
  // The pointers are borrowed. pub and m refer either to the caller's buffers or to the local
  // copies in OemDevmodeToTicket, so a Source must not outlive that call.
  OemPtProvider* p;
  const DEVMODEW* pub;
  const OemDevmodePart* m;
  // Needs a non-null model, which OemDevmodeToTicket checks before it builds a Source.
  const XpsModelCaps* caps() const { return &p->model->caps; }
};

// Bin 4 of an A3 printer is the special case: its option also refers to a LongEdgeFeed parameter,
// and the parameter itself is written after the reference. Every other bin is finished with the
// plain option.
HRESULT WriteInputBin(SchemaDoc* sd, const Source& s) {
  const LONG bin = s.pub->dmDefaultSource.get();
  ComPtr<IXMLDOMElement> option;
  HRESULT hr = WriteFeature(sd, nullptr, kPageInputBin, &InputBinToOptionName(bin), nullptr, &option);
  if (FAILED(hr) || !s.p->Has(kXpsA3Printer) || bin != 4) return hr;
  hr = WriteRef(sd, option.Get(), kPriv, u"LongEdgeFeed", kPageLongEdgeFeed);
  // Bit 0x2 of paperCheckFlags is also written as the feature kJobLongEdgeFeedFromMPT in WriteAll,
  // so both places must keep reading the same bit.
  if (SUCCEEDED(hr)) hr = WriteIntParam(sd, kPageLongEdgeFeed, (s.m->paperCheckFlags.get() & 0x2) ? 1 : 0);
  return hr;
}

// Writes the on/off feature and, nested in it, the target paper with its size in microns. The
// paper is written even when fitting is off, so the choice is not lost in the ticket.
HRESULT WriteFitToPage(SchemaDoc* sd, const Source& s) {
  ComPtr<IXMLDOMElement> feature, option;
  HRESULT hr = WriteOnOff(sd, nullptr, kJobFitToPage, s.m->fitPageFlags.get() & 1);
  if (FAILED(hr)) return hr;
  // WriteOnOff hands back no element, so the feature it has just written is looked up here to
  // become the parent of kFitToSize.
  SchemaFindNamedChild(sd, sd->root, kFeature, kJobFitToPage.ns, kJobFitToPage.name, feature.ReleaseAndGetAddressOf());
  WORD paper = static_cast<WORD>(s.m->fitPaperSize.get());
  // A paper the model does not offer is replaced before the name and the size are derived from it,
  // so the two describe the same sheet.
  if (XpsFindPaperSizeIndex(s.caps(), paper) < 0) paper = XpsDefaultPaperId(s.caps());
  const PtVocabRow* row = xpsticket::PaperRow(paper);
  // A model paper the table lacks has no option name; the feature stays without one.
  hr = WriteFeature(sd, feature.Get(), kFitToSize, row, nullptr, &option, kPriv);
  // Without a row there is no option element to hang the two size properties on.
  if (FAILED(hr) || !row) return hr;
  LONG w = 0, h = 0;
  FitPaperMicrons(s.p, paper, &w, &h);
  hr = WriteIntProperty(sd, option.Get(), kPriv, u"MediaSizeWidth", w);
  if (SUCCEEDED(hr)) hr = WriteIntProperty(sd, option.Get(), kPriv, u"MediaSizeHeight", h);
  return hr;
}

// The source and media type of the cover are nested in the on/off feature and written in both
// states, so switching the cover off keeps them.
HRESULT WriteCoverPage(SchemaDoc* sd, const Source& s) {
  ComPtr<IXMLDOMElement> feature;
  // The comparison gives 0 or 1 and serves as the index into kOffOn: only the exact value 1
  // selects row 1, any other number counts as off.
  HRESULT hr = WriteFeature(sd, nullptr, kJobPrint1stPageAsCoverPage, &kOffOn.rows[s.m->coverPrint.get() == 1],
                            &feature);
  if (SUCCEEDED(hr))
    hr = WriteFeature(sd, feature.Get(), kCoverPageSource, &InputBinToOptionName(s.m->coverSource.get()), nullptr,
                      nullptr, kPriv);
  if (SUCCEEDED(hr))
    hr = WriteFeature(sd, feature.Get(), kCoverPageMediaType, &MediaTypeToOptionName(s.m->coverPrintThick.get()),
                      nullptr, nullptr, kPriv);
  return hr;
}

HRESULT WriteNup(SchemaDoc* sd, const Source& s) {
  LONG pages = s.m->pagesPerSheet.get();
  // A count without a row becomes 1, so the option name and the PagesPerSheet property below come
  // from the same number.
  if (!kNupCounts.ByValue(pages)) pages = 1;
  ComPtr<IXMLDOMElement> feature, option;
  HRESULT hr = WriteFeature(sd, nullptr, kJobNUp, kNupCounts.ByValue(pages), &feature, &option);
  if (SUCCEEDED(hr)) hr = WriteIntProperty(sd, option.Get(), kPsk, u"PagesPerSheet", pages);
  const PtVocabRow* border = kBorderLines.ByValue(s.m->dwPageBorder.get());
  if (SUCCEEDED(hr)) hr = WriteFeature(sd, feature.Get(), kBorderLine, border ? border : &kBorderLines.rows[0]);
  // Both page orders are packed into one word, portrait in the low half and landscape in the high
  // half, because the landscape rows are keyed by the shifted value. With multiPort 1 and
  // multiLand 2 the word is 0x20001: portrait looks up 1, landscape tests 0x20000.
  const DWORD order = static_cast<DWORD>(s.m->multiPort.get()) | (static_cast<DWORD>(s.m->multiLand.get()) << 16);
  const PtVocabRow* portrait = kDirectionsPortrait.ByValue(static_cast<LONG>(order & 0xF));
  if (!portrait) portrait = &kDirectionsPortrait.rows[0];
  const LONG land = static_cast<LONG>(order & 0xF0000);
  // The value 0x20000 is deliberately kept out of the lookup. It ends up at row 1 of the landscape
  // table, as does a value that has no row.
  const PtVocabRow* landscape = land == 0x20000 ? nullptr : kDirectionsLandscape.ByValue(land);
  if (!landscape) landscape = &kDirectionsLandscape.rows[1];
  if (SUCCEEDED(hr)) hr = WriteFeature(sd, feature.Get(), kDirectionPortrait, portrait);
  if (SUCCEEDED(hr)) hr = WriteFeature(sd, feature.Get(), kDirectionLandscape, landscape);
  return hr;
}

// The layout decides which pair of fields counts: layout 0 reads the N-up edge and width, layout 1
// the booklet ones, and any other layout writes row 0. In both cases bit 0x10 of the edge field
// must be set for a binding to apply.
HRESULT WriteBinding(SchemaDoc* sd, const Source& s) {
  const LONG layout = s.m->dwFinishingMode.get();
  const PtVocabRow* option = &kBindings.rows[0];
  LONG gutter = 0;
  if (layout == 0 && (s.m->bandAreaNup.get() & 0x10)) {
    const PtVocabRow* r = kBindings.ByValue(s.m->bandAreaNup.get());
    // The rows are keyed with bit 0x10 included, so the whole field is looked up. The bare value
    // 16 is the row used for booklets below; in N-up it leaves row 0 in place.
    if (r && r->value != 16) option = r;
    gutter = s.m->bandWidthNup.get();
  } else if (layout == 1 && (s.m->bandAreaBooklet.get() & 0x10) && s.p->Duplex()) {
    // A booklet has one fixed binding, so only the width comes from the DEVMODE. The table must
    // keep a row of value 16, since the result is used without a null test.
    option = kBindings.ByValue(16);
    gutter = s.m->bandWidthBooklet.get();
  }
  ComPtr<IXMLDOMElement> o;
  HRESULT hr = WriteFeature(sd, nullptr, kJobBind, option, nullptr, &o);
  // A row of value 0 carries no gutter, so neither the reference nor the parameter is written for
  // it.
  if (FAILED(hr) || option->value == 0) return hr;
  hr = WriteRef(sd, o.Get(), kPsk, u"BindingGutter", kBindGutter);
  // The ticket value is a hundred times the DEVMODE value: a width of 5 is written as 500.
  if (SUCCEEDED(hr)) hr = WriteIntParam(sd, kBindGutter, gutter * 100);
  return hr;
}

// Booklets need the duplex unit: without it the capabilities offer none.
HRESULT WriteBooklet(SchemaDoc* sd, const Source& s) {
  // S_OK rather than an error, so that WriteAll goes on with the remaining features.
  if (!s.p->Duplex()) return S_OK;
  ComPtr<IXMLDOMElement> feature;
  HRESULT hr = WriteFeature(sd, nullptr, kJobBooklet, &kOffOn.rows[s.m->dwFinishingMode.get() == 1], &feature);
  const LONG sig = s.m->bookletSignature.get();
  // Signatures 1 to 4 are looked up by value; 0, negative numbers and anything above 4 take row 0.
  const PtVocabRow* r = sig >= 1 && sig <= 4 ? kSignatures.ByValue(sig) : &kSignatures.rows[0];
  if (SUCCEEDED(hr)) hr = WriteFeature(sd, feature.Get(), kSignature, r);
  if (SUCCEEDED(hr)) hr = WriteOnOff(sd, feature.Get(), kTwoPagesBooklet, s.m->bookletFlags.get() & 0x20);
  if (SUCCEEDED(hr)) hr = WriteOnOff(sd, feature.Get(), kRightToLeft, s.m->bookletFlags.get() & 0x02);
  return hr;
}

// Writes the poster size with its grid, sheet orientation, crop marks and overlap nested in it.
// The values of crop marks and overlap are parameters, which are written last and only when the
// option that refers to them is on.
HRESULT WritePoster(SchemaDoc* sd, const Source& s) {
  const LONG value = s.m->enlargeFactor.get();
  const PtVocabRow* size = kPosterSizes.ByValue(value);
  // The value -1 goes to row 3 even if the table has a row for it, as does any size the table
  // lacks.
  if (!size || value == -1) size = &kPosterSizes.rows[3];
  // The custom grid and the two direction bits are settings of their own
  // that a preset size leaves as they are: they are written as the DEVMODE
  // holds them (a preset's own grid follows from its size).
  const LONG columns = s.m->cstmX.get() >= 1 && s.m->cstmX.get() <= 4 ? s.m->cstmX.get() : 1;
  // A number outside 1 to 4 becomes 1 and is not clamped to the nearest end: 5 rows turn into 1,
  // not 4.
  const LONG rows = s.m->cstmY.get() >= 1 && s.m->cstmY.get() <= 4 ? s.m->cstmY.get() : 1;
  const DWORD flags = s.m->posterFlags.get();
  ComPtr<IXMLDOMElement> feature, crop, overlap;
  HRESULT hr = WriteFeature(sd, nullptr, kPagePoster, size, &feature);
  if (SUCCEEDED(hr)) hr = WriteFeature(sd, feature.Get(), kXDirectionPages, kPosterTiles.ByValue(columns));
  if (SUCCEEDED(hr)) hr = WriteFeature(sd, feature.Get(), kYDirectionPages, kPosterTiles.ByValue(rows));
  // Bit 1 is tested first and wins when both are set: flags of 3 give row 0. With neither bit set
  // row 2 is written.
  const PtVocabRow* sheet = (flags & 1) ? &kSheetOrientations.rows[0]
                            : (flags & 2) ? &kSheetOrientations.rows[1]
                                          : &kSheetOrientations.rows[2];
  if (SUCCEEDED(hr)) hr = WriteFeature(sd, feature.Get(), kSheetOrientation, sheet);
  const bool cropOn = flags & 0x4, overlapOn = flags & 0x8;
  if (SUCCEEDED(hr)) hr = WriteFeature(sd, feature.Get(), kCropMarks, &kOffOn.rows[cropOn], nullptr, &crop);
  if (SUCCEEDED(hr) && cropOn) hr = WriteRef(sd, crop.Get(), kPriv, u"CropMarksColor", kCropMarksColor);
  if (SUCCEEDED(hr)) hr = WriteFeature(sd, feature.Get(), kOverlap, &kOffOn.rows[overlapOn], nullptr, &overlap);
  if (SUCCEEDED(hr) && overlapOn) hr = WriteRef(sd, overlap.Get(), kPriv, u"OverlappedMargin", kOverlappedMargin);
  // The condition has to match the one that guarded the reference above, otherwise the ticket
  // would hold a reference without its parameter or the reverse.
  if (SUCCEEDED(hr) && cropOn) {
    WCHAR colour[10];
    FormatArgbColor(s.m->dwRegistColor.get(), colour);
    hr = WriteStrParam(sd, kCropMarksColor, colour);
  }
  if (SUCCEEDED(hr) && overlapOn) hr = WriteIntParam(sd, kOverlappedMargin, s.m->overlapWidth.get() * 100);
  return hr;
}

// Without the duplex unit row 0 is written whatever the DEVMODE asks. With it, a booklet layout
// forces row 2 and ignores dmDuplex, and a dmDuplex value without a row stays at row 0.
HRESULT WriteDuplex(SchemaDoc* sd, const Source& s) {
  const PtVocabRow* r = &kDuplexes.rows[0];
  if (s.p->Duplex()) {
    if (s.m->dwFinishingMode.get() == 1) r = &kDuplexes.rows[2];
    else if (const PtVocabRow* d = kDuplexes.ByValue(s.pub->dmDuplex.get())) r = d;
  }
  return WriteFeature(sd, nullptr, kJobDuplex, r);
}

// Goes from a quality code to a row of kResolutions by way of the model's qualityTypes table. A
// code the model cannot serve is replaced by the model's default quality.
HRESULT WriteResolution(SchemaDoc* sd, const Source& s) {
  const auto& table = s.caps()->qualityTypes;
  const LONG code = s.m->qualityIndex.get();
  LONG row = -1;
  if (code >= -4 && code <= -1) {
    // The codes are negative, so adding 4 turns them into an index: -4 reads entry 0 and -1 reads
    // entry 3. The entry is accepted only if it is a row from 0 to 3 that has a name.
    const LONG r = table[code + 4].get();
    if (r >= 0 && r <= 3 && kResolutions.rows[r].name[0]) row = r;
  }
  if (row < 0) {
    LONG def = XpsGetDefaultPrintQuality(s.caps());
    // A default outside -4 to -1 is no usable code either; entry 1 stands in for it, the one that
    // code -3 would read.
    const LONG entry = def >= -4 && def <= -1 ? def + 4 : 1;
    row = table[entry].get();
    if (row < 0 || row > 3) row = 0;
  }
  ComPtr<IXMLDOMElement> option;
  HRESULT hr = WriteFeature(sd, nullptr, kPageResolution, &kResolutions.rows[row], nullptr, &option);
  // The three text tables run parallel to kResolutions and are indexed by the same row, so a new
  // resolution needs an entry in each of them.
  const LPCWSTR* texts[3] = {kResolutionX, kResolutionY, kResolutionLevel};
  const LPCWSTR names[3] = {u"ResolutionX", u"ResolutionY", u"Level"};
  for (int i = 0; i < 3 && SUCCEEDED(hr); ++i)
    hr = SchemaAddScoredPropertyValue(sd, option.Get(), kPriv, names[i], u"integer", nullptr, texts[i][row]);
  return hr;
}

// Copies text up to its terminator or max characters, whichever comes first. The length is tested
// before the character is read, so a field filled to its end is not overrun, and the result is
// terminated in either case.
std::u16string Bounded(const WCHAR* text, size_t max) {
  size_t n = 0;
  while (n < max && text[n]) ++n;
  return std::u16string(text, n);
}

// First writes the features with references to their parameters, then the parameters. A watermark
// that is off still gets all its features, but with fixed defaults and without parameters.
HRESULT WriteWatermark(SchemaDoc* sd, const Source& s) {
  WCHAR text[64];
  s.m->watermarkText.copy(text, 64);
  const std::u16string t = Bounded(text, 64);
  const size_t measured = s.m->watermarkText.length();  // 64 for a field without its terminator
  const WORD flags = s.m->watermarkFlags.get();
  // Besides the flag the text must be usable: an empty one (0) or one that fills the field without
  // a terminator (64) turns the watermark off.
  const bool on = (flags & 1) && measured >= 1 && measured <= 63;
  LONG position = 3, frame = 0;
  bool adjust = false, firstOnly = false;
  if (on) {
    position = s.m->watermarkPosition.get();
    if (position < 0 || position > 6) position = 3;
    frame = s.m->watermarkTrim.get();
    if (frame < 0 || frame > 3) frame = 0;
    // One offset other than zero is enough to turn the adjustment on, and then both are written:
    // offsets of 0 and 12 give AdjustmentX 0 and AdjustmentY 12.
    adjust = s.m->watermarkOffsetX.get() || s.m->watermarkOffsetY.get();
    firstOnly = flags & 2;
  }
  ComPtr<IXMLDOMElement> feature, option, adj;
  HRESULT hr = WriteFeature(sd, nullptr, kPageWatermark, &kWatermarkKinds.rows[on], &feature, &option);
  // The references follow the order of kWatermarkText, and the parameter writes at the end use the
  // same indexes 0 to 7. Both have to change together.
  for (int i = 0; on && i < 8 && SUCCEEDED(hr); ++i)
    hr = WriteRef(sd, option.Get(), kPriv, kWatermarkTextProperty[i], kWatermarkText[i]);
  if (SUCCEEDED(hr)) hr = WriteFeature(sd, feature.Get(), kWatermarkTrim, kWatermarkTrims.ByValue(frame));
  if (SUCCEEDED(hr)) hr = WriteFeature(sd, feature.Get(), kWatermarkPosition, kWatermarkPositions.ByValue(position));
  if (SUCCEEDED(hr)) hr = WriteFeature(sd, feature.Get(), kWatermarkAdjustment, &kOffOn.rows[adjust], nullptr, &adj);
  if (SUCCEEDED(hr) && adjust) hr = WriteRef(sd, adj.Get(), kPriv, u"AdjustmentX", kWatermarkAdjustX);
  if (SUCCEEDED(hr) && adjust) hr = WriteRef(sd, adj.Get(), kPriv, u"AdjustmentY", kWatermarkAdjustY);
  if (SUCCEEDED(hr)) hr = WriteFeature(sd, feature.Get(), kWatermarkFirstPageOnly, &kFirstPageOnly.rows[firstOnly]);
  // With the watermark off nothing refers to the parameters, so they are left out.
  if (FAILED(hr) || !on) return hr;
  WCHAR face[32], colour[10];
  s.m->watermarkFace.copy(face, 32);
  // The bound of 31 leaves room for a terminator in a 32-character field, so a completely filled
  // field loses its last character.
  const std::u16string f = Bounded(face, 31);
  FormatArgbColor(s.m->watermarkColor.get(), colour);
  hr = WriteStrParam(sd, kWatermarkText[0], t.c_str());
  if (SUCCEEDED(hr)) hr = WriteIntParam(sd, kWatermarkText[1], s.m->watermarkSize.get());
  if (SUCCEEDED(hr)) hr = WriteIntParam(sd, kWatermarkText[2], s.m->watermarkAngle.get());
  if (SUCCEEDED(hr)) hr = WriteStrParam(sd, kWatermarkText[3], colour);
  if (SUCCEEDED(hr)) hr = WriteStrParam(sd, kWatermarkText[4], f.c_str());
  if (SUCCEEDED(hr)) hr = WriteIntParam(sd, kWatermarkText[5], s.m->watermarkWeight.get());
  if (SUCCEEDED(hr)) hr = WriteIntParam(sd, kWatermarkText[6], s.m->watermarkItalic);
  if (SUCCEEDED(hr)) hr = WriteIntParam(sd, kWatermarkText[7], s.m->watermarkCharSet);
  if (SUCCEEDED(hr) && adjust) hr = WriteIntParam(sd, kWatermarkAdjustX, s.m->watermarkOffsetX.get());
  if (SUCCEEDED(hr) && adjust) hr = WriteIntParam(sd, kWatermarkAdjustY, s.m->watermarkOffsetY.get());
  return hr;
}

// The two strings belong together and go on the same option. Saved colour settings and the
// standard appearances both come through here.
HRESULT WriteAppearance(SchemaDoc* sd, IXMLDOMNode* option, LPCWSTR nt, LPCWSTR nv) {
  HRESULT hr = SchemaAddScoredPropertyValue(sd, option, kPriv, u"ColorAppearanceNT", u"string", nullptr, nt);
  if (SUCCEEDED(hr)) hr = SchemaAddScoredPropertyValue(sd, option, kPriv, u"ColorAppearanceNV", u"string", nullptr, nv);
  return hr;
}

// Mode 1 selects one of five standard targets, mode 2 the Disabled option and mode 3 a setting
// saved for this printer and model. Everything else is automatic, and so is any mode while manual
// colour is off.
HRESULT WriteColorMatching(SchemaDoc* sd, const Source& s) {
  const bool manual = s.m->manualColor.get() != 0;
  const LONG mode = manual ? s.m->colorAdjust.get() : 0;
  WCHAR model[32];
  s.m->modelName.copy(model, 32);
  if (mode == 3) {
    const LONG family = s.m->userColorTable.get(), id = s.m->userColorNumber.get();
    // Family 0 looks among the colour settings and family 1 among the gamma settings. Another
    // family counts 0 settings and falls through to automatic matching below.
    const LONG settings = family == 0 ? XpsGetColorSettingCount(s.p->printer, model)
                          : family == 1 ? XpsGetGammaSettingCount(s.p->printer, model)
                                        : 0;
    if (settings > 0) {
      ComPtr<IXMLDOMElement> feature;
      // The feature is created without an option here, because the option's name is known only
      // once the setting has been found in the loop.
      HRESULT hr = WriteFeature(sd, nullptr, kJobColorMatching, nullptr, &feature);
      if (FAILED(hr)) return hr;
      std::vector<LONG> ids(100, -1);
      // The limit of 100 is the size of ids, which is indexed by i; settings beyond it are not
      // considered.
      for (int i = 0; i < std::min<LONG>(settings, 100); ++i) {
        WCHAR name[64];
        const BOOL ok = family == 0 ? XpsReadColorSetting(s.p->printer, model, i, name, nullptr, ids.data())
                                    : XpsReadGammaSetting(s.p->printer, model, i, name, nullptr, ids.data());
        if (!ok || ids[i] != id) continue;
        std::vector<WCHAR> nt(512, 0), nv(512, 0);
        const BOOL data = family == 0 ? XpsReadColorSettingData(s.p->printer, model, i, nt.data(), nullptr, nv.data())
                                      : XpsReadGammaSettingData(s.p->printer, model, i, nt.data(), nullptr, nv.data());
        if (!data) break;  // a setting that cannot be read: automatic, as for one that is gone
        // The last element is overwritten so that both strings end inside their 512 characters,
        // whatever was read.
        nt.back() = nv.back() = 0;
        // The offset keeps the families apart in the option name: id 3 becomes UserDefined103 as a
        // colour setting and UserDefined203 as a gamma setting.
        const std::u16string optionName = u"UserDefined" + Decimal(id + (family == 0 ? 100 : 200));
        ComPtr<IXMLDOMElement> option;
        hr = SchemaCreateElement(sd, feature.Get(), kOption, kPriv, optionName.c_str(), option.ReleaseAndGetAddressOf());
        if (SUCCEEDED(hr)) hr = WriteAppearance(sd, option.Get(), nt.data(), nv.data());
        return hr;
      }
      // No setting of that id (any more): the feature carries automatic
      // colour matching, never no option at all.
      return WriteFeature(sd, nullptr, kJobColorMatching, &kColorMatchings.rows[0]);
    }
  }
  const PtVocabRow* r = &kColorMatchings.rows[0];
  // Stays -1 unless mode 1 sets it, which later tells whether the option takes appearance strings.
  LONG target = -1;
  if (mode == 1) {
    target = s.m->colorAdjustOpt.get();
    if (target < 0 || target > 4) target = 0;
    // Row 0 is automatic, so the targets start one row further: target 0 uses row 1 and target 4
    // uses row 5.
    r = &kColorMatchings.rows[1 + target];
  } else if (mode == 2) {
    r = kColorMatchings.ByName(u"Disabled");
  }
  ComPtr<IXMLDOMElement> option;
  HRESULT hr = WriteFeature(sd, nullptr, kJobColorMatching, r, nullptr, &option);
  if (FAILED(hr) || target < 0) return hr;
  std::u16string nt, nv;
  // The strings are written only as a complete pair; if either is empty the option stands without
  // them and the write still succeeds.
  if (s.p->StandardAppearance(*s.m, target, &nt, &nv) && !nt.empty() && !nv.empty())
    hr = WriteAppearance(sd, option.Get(), nt.c_str(), nv.c_str());
  return hr;
}

// Applies to A3 printers only. The output bin is always written for them, staple and hole punch
// only when a finisher is fitted.
HRESULT WriteFinishing(SchemaDoc* sd, const Source& s) {
  HRESULT hr = S_OK;
  if (!s.p->Has(kXpsA3Printer)) return hr;
  const LONG bin = s.m->outputBin.get();
  const PtVocabRow* out = nullptr;
  // The finisher knows bins 17 and 18 and the stacker bin 1; any other number takes row 0 of the
  // table that applies, for example a bin 17 left over after the finisher was removed.
  if (s.p->Finisher()) out = bin == 17 || bin == 18 ? kOutputBinsFinisher.ByValue(bin) : &kOutputBinsFinisher.rows[0];
  else out = bin == 1 ? &kOutputBinsStacker.rows[1] : &kOutputBinsStacker.rows[0];
  hr = WriteFeature(sd, nullptr, kJobOutputBin, out);
  if (FAILED(hr) || !s.p->Finisher()) return hr;
  const DWORD word = s.m->finishingOption.get();
  // Any bit in the low half of the word means stapling; the punch settings are read from the same
  // word.
  hr = WriteFeature(sd, nullptr, kJobStaple, &kStaples.rows[(word & 0xFFFF) ? 1 : 0]);
  if (FAILED(hr)) return hr;
  const PtVocabRow* edge = &kHolePunches.rows[0];
  // Row 0 is the fallback and is therefore skipped. The first row in table order whose bits meet
  // the word wins, so the order of the rows is a priority.
  for (size_t i = 1; i < kHolePunches.count; ++i)
    if (word & static_cast<DWORD>(kHolePunches.rows[i].value)) {
      edge = &kHolePunches.rows[i];
      break;
    }
  // Bits 24 to 27 are tested before bits 20 to 23, so a word with both gives 2. A word of
  // 0x00100001 gives row 1 here and also turns stapling on.
  const int holes = (word & 0x0F000000) ? 2 : (word & 0x00F00000) ? 1 : 0;
  ComPtr<IXMLDOMElement> feature;
  hr = WriteFeature(sd, nullptr, kJobHolePunch, edge, &feature);
  if (SUCCEEDED(hr)) hr = WriteFeature(sd, feature.Get(), kNumberOfHoles, &kHoleCounts.rows[holes]);
  return hr;
}

// The driver paper's size in the core driver's PageMediaSize option.
HRESULT FixMediaSize(SchemaDoc* sd, const Source& s) {
  ZeBstr ns, local;
  ComPtr<IXMLDOMElement> feature, option;
  // A result other than 0 means the ticket has no such option to correct. S_FALSE is a success
  // code, so the conversion as a whole does not fail over it.
  if (SchemaGetFeatureOptionUnder(sd, nullptr, kPsk, kPageMediaSize.name, ns.ReleaseAndGetAddressOf(),
                                  local.ReleaseAndGetAddressOf(), feature.ReleaseAndGetAddressOf(),
                                  option.ReleaseAndGetAddressOf()) != 0)
    return S_FALSE;
  const std::u16string n = Str(ns.Get()), l = Str(local.Get());
  const PtVocabRow* row = nullptr;
  // The namespace has to match as well as the name, since the same local name could occur in
  // another vocabulary.
  for (const PtVocabRow& r : kPapers)
    if (n == r.ns && l == r.name) {
      row = &r;
      break;
    }
  // Windows numbers driver-defined papers from 257 up (above DMPAPER_USER, 256). For the standard
  // ones the size already in the ticket is kept.
  if (!row || row->value < 257) return S_OK;
  WORD w = 0, h = 0;
  ModelPaperSize(s.caps(), row->value, &w, &h);
  const LPCWSTR names[2] = {u"MediaSizeWidth", u"MediaSizeHeight"};
  const LONG values[2] = {RaisedMicrons(w), RaisedMicrons(h)};
  for (int i = 0; i < 2; ++i) {
    ComPtr<IXMLDOMElement> property, value;
    if (SchemaFindNamedChild(sd, option.Get(), kScoredProperty, kPsk, names[i], property.ReleaseAndGetAddressOf()) != 0 ||
        SchemaFindTypedValue(sd, property.Get(), kXsdNs, u"integer", value.ReleaseAndGetAddressOf()) != 0)
      return S_FALSE;
    // The text of the existing value element is replaced, so no second size property appears in
    // the option.
    ZeBstr text(Decimal(values[i]).c_str());
    if (FAILED(value->put_text(text.Get()))) return S_FALSE;
  }
  return S_OK;
}

// Runs the writers one after the other and stops at the first failure. Values out of range are
// replaced by defaults on the way, so a bad DEVMODE field does not fail the conversion.
HRESULT WriteAll(SchemaDoc* sd, const Source& s) {
  const OemDevmodePart& m = *s.m;
  const DEVMODEW& pub = *s.pub;
  const bool a3 = s.p->Has(kXpsA3Printer);
  const bool manual = m.manualColor.get() != 0;
  HRESULT hr = TicketWriteJobInfo(s.p, sd, s.m);
// The call is expanded inside the if, so after a failure the remaining writers are not even
// called. Because it is a bare if, a STEP must not be followed by an else.
#define STEP(call) \
  if (SUCCEEDED(hr)) hr = (call)
  STEP(WriteInputBin(sd, s));
  STEP(WriteFeature(sd, nullptr, kPageMediaType, &MediaTypeToOptionName(m.mediaType.get())));
  STEP(WriteFitToPage(sd, s));
  STEP(WriteOnOff(sd, nullptr, kJobAutoTraySwitch, m.autoTray.get() == 1));
  STEP(WriteOnOff(sd, nullptr, kJobMediaCheck, m.paperCheckFlags.get() & 0x1));
  if (s.p->Has(kXpsMediaCheckMpt)) STEP(WriteOnOff(sd, nullptr, kJobMediaCheckMPT, m.paperCheckFlags.get() & 0x8));
  STEP(WriteOnOff(sd, nullptr, kJobManualFeedFromMPT, m.mpfIsManual.get() == 1));
  if (a3) STEP(WriteOnOff(sd, nullptr, kJobLongEdgeFeedFromMPT, m.paperCheckFlags.get() & 0x2));
  STEP(WriteCoverPage(sd, s));
  STEP(WriteNup(sd, s));
  STEP(WriteBinding(sd, s));
  STEP(WriteBooklet(sd, s));
  STEP(WritePoster(sd, s));
  STEP(WriteDuplex(sd, s));
  STEP(WriteResolution(sd, s));
  STEP(WriteFeature(sd, nullptr, kJobCollate, &kCollates.rows[m.collate.get() == 1]));
  const LONG copies = pub.dmCopies.get();
  // Outside 1 to 999 the count falls back to 1: 1000 copies become 1, not 999.
  STEP(WriteIntParam(sd, kJobCopies, copies >= 1 && copies <= 999 ? copies : 1));
  STEP(WriteFeature(sd, nullptr, kPageOrientation, &kOrientations.rows[pub.dmOrientation.get() == 2]));
  STEP(WriteFeature(sd, nullptr, kPagePortraitDirection, &kDirections.rows[m.portDirect.get() == 1]));
  // The test is the reverse of the portrait one: here 0 selects row 1 and any other value row 0.
  STEP(WriteFeature(sd, nullptr, kPageLandscapeDirection, &kDirections.rows[m.landscapeNormal.get() == 0]));
  const LONG scale = m.scalePercent.get();
  // The same rule as for copies: 25 to 400 percent is kept, while 500 becomes 100.
  STEP(WriteIntParam(sd, kPageScaling, scale >= 25 && scale <= 400 ? scale : 100));
  STEP(WriteWatermark(sd, s));
  STEP(WriteOnOff(sd, nullptr, kJobOverprintBlack, m.overPrint.get() & 0x1));
  STEP(WriteOnOff(sd, nullptr, kJobRunMaintenance, m.detailFlags.get() & 0x20));
  if (SUCCEEDED(hr)) {
    // A monochrome model prints grey whatever the DEVMODE says, and offers nothing else.
    const PtVocabRow& colour = kOutputColors.rows[pub.dmColor.get() == 1 || s.p->Has(kXpsMonochrome) ? 0 : 1];
    ComPtr<IXMLDOMElement> option;
    hr = WriteFeature(sd, nullptr, kPageOutputColor, &colour, nullptr, &option);
    // The value of the colour row doubles as the bit depth, so both depth properties follow from
    // the row chosen above.
    STEP(WriteIntProperty(sd, option.Get(), kPsk, u"DeviceBitsPerPixel", colour.value));
    STEP(WriteIntProperty(sd, option.Get(), kPsk, u"DriverBitsPerPixel", colour.value));
  }
  if (!s.p->Has(kXpsMonochrome)) STEP(WriteColorMatching(sd, s));
  STEP(WriteOnOff(sd, nullptr, kJobTonerSave, m.tonerSave.get() == 1));
  if (s.p->Has(kXpsOfficeDocument))
    STEP(WriteOnOff(sd, nullptr, kJobOfficeDocumentMode, !manual && m.colorDensity.get() == 1));
  STEP(WriteOnOff(sd, nullptr, kJobAlwaysBlackToner, m.colorFlags.get() & 0x20));
  STEP(WriteOnOff(sd, nullptr, kJobZepSuperColor, m.superColor.get() == 1));
  STEP(WriteOnOff(sd, nullptr, kJobAdjustUltraFineLine, m.detailFlags.get() & 0x8));
  // With manual colour off the stored brightness and saturation are written as 0, so they have no
  // effect. The two grey values are independent of that switch.
  STEP(WriteIntParam(sd, kColorAdjust[0], manual ? m.colorBrightness.get() : 0));
  STEP(WriteIntParam(sd, kColorAdjust[1], manual ? m.colorSaturation.get() : 0));
  STEP(WriteIntParam(sd, kColorAdjust[2], m.grayBrightness.get()));
  STEP(WriteIntParam(sd, kColorAdjust[3], m.grayContrast.get()));
  const LONG finish = m.blackFinishMode.get();
  // Only manual colour lets the stored mode through: 0 maps to row 1 and 3 to row 2, while any
  // other mode gives row 0.
  const PtVocabRow* black = !manual ? &kBlackFinishes.rows[0]
                            : finish == 0 ? &kBlackFinishes.rows[1]
                            : finish == 3 ? &kBlackFinishes.rows[2]
                                          : &kBlackFinishes.rows[0];
  STEP(WriteFeature(sd, nullptr, kJobBlackFinish, black));
  STEP(WriteFinishing(sd, s));
  const LONG layout = m.dwFinishingMode.get();
  STEP(WriteFeature(sd, nullptr, kJobLayoutType, &kLayoutTypes.rows[layout == 1 ? 1 : layout == 2 ? 2 : 0]));
  // The mask keeps bits 0, 1, 3 and 5: installed options of 0x3F are written as 0x2B and 0x14 as
  // 0.
  STEP(WriteIntParam(sd, kJobDeviceOption, m.installedOptions.get() & 0x2B));
  STEP(WriteIntParam(sd, kJobSourceOption, m.sourceOption.get()));
#undef STEP
  if (FAILED(hr)) return hr;
  // Comes last and only after full success; its S_FALSE, if any, becomes the result of the whole
  // conversion.
  return FixMediaSize(sd, s);
}

}  // namespace

// Chooses which DEVMODE to trust as the source and hands it to WriteAll. The caller's buffers are
// only read; validation works on copies.
HRESULT OemDevmodeToTicket(OemPtProvider* p, ULONG devmodeSize, DEVMODEW* devmode, ULONG privateSize,
                           OemDevmodePart* part, IXMLDOMDocument2* ticket) {
  if (!devmodeSize || !privateSize || !devmode || !part) return E_INVALIDARG;
  if (!p || !p->model) return E_FAIL;
  SchemaDoc sd;
  HRESULT hr = XpsAttachSchemaDoc(p, ticket, &sd, printschema::kPrintTicketRoot);
  if (FAILED(hr)) return hr;
  SchemaDocHold hold(sd);
  // The source: a validated copy of the caller's DEVMODE when the printer
  // has a default to bound it by, else the caller's as it stands.
  std::vector<BYTE> copy;
  // Declared at function level like copy, because s may point into both until WriteAll has
  // returned.
  OemDevmodePart privateCopy{};
  Source s{p, devmode, part};
  PrinterInfo info(p->printer);
  const PRINTER_INFO_2W* pi = info.get();
  if (pi && pi->pDevMode) {
    const DEVMODEW* def = pi->pDevMode;
    // The full size of a DEVMODE is its public part plus the driver's extra bytes, for instance
    // 220 + 1000 = 1220.
    const size_t defSize = size_t{def->dmSize.get()} + def->dmDriverExtra.get();
    // At least a whole DEVMODEW and filled with zeros, so public fields beyond a short caller
    // buffer read as 0.
    copy.assign(std::max<size_t>(devmodeSize, sizeof(DEVMODEW)), 0);
    // The smaller size bounds the copy: from 1500 bytes against a default of 1220 only 1220 are
    // taken, and the rest stays zero.
    std::memcpy(copy.data(), devmode, std::min<size_t>(devmodeSize, defSize));
    auto* dm = reinterpret_cast<DEVMODEW*>(copy.data());
    const OemDevmodePart* found = FindOemDevmodePart(dm, std::min<size_t>(devmodeSize, defSize));
    // If the caller's bytes hold no private part, the printer's default one is used instead.
    if (!found) found = FindOemDevmodePart(def, defSize);
    // Neither holds a part: the caller's, unvalidated.
    if (found) {
      privateCopy = *found;
      OEMDMPARAM param{};
      param.cbSize = sizeof param;
      param.hPrinter = p->printer;
      // Input and output are the same buffers, so the validation corrects both copies in place.
      param.pPublicDMIn = param.pPublicDMOut = dm;
      param.pOEMDMIn = param.pOEMDMOut = &privateCopy;
      param.cbBufSize = kOemDevmodeSize;
      ValidateOemDevmode(&param);
      // Both pointers switch together, so the writers never combine a validated half with an
      // unvalidated one.
      s.pub = dm;
      s.m = &privateCopy;
    }
  }
  return WriteAll(&sd, s);
}

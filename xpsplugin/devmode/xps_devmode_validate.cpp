// The merge: a part and its public DEVMODE brought into the ranges of the
// model the part names. Each device works on its own copy of the model's
// capability record (the installed finisher is a bit of that copy), so two
// printers of one model never write shared data.

#include <algorithm>
#include <cstring>
#include <string>

#include "driver/core/field_clamp.h"
#include "driver/core/lookups.h"
#include "platform/memory/memory.h"
#include "platform/spooler/spooler.h"
#include "xpsplugin/devmode/xps_devmode.h"
#include "xpsplugin/devmode/xps_devmode_model.h"
#include "xpsplugin/modeldata/xps_lookups.h"
#include "xpsplugin/modeldata/xps_model_data.h"
#include "xpsplugin/modeldata/xps_model_keys.h"

namespace {

// Indexed by multipage, each row holding pages per sheet, columns and rows. Row 3 is 6 pages in 2
// columns and 3 rows. TableRules brings multipage into 0 to 6 before it indexes here, so a new row
// needs that limit raised as well.
constexpr LONG kNupTable[7][3] = {{1, 1, 1}, {2, 1, 2}, {4, 2, 2}, {6, 2, 3}, {8, 2, 4}, {9, 3, 3}, {16, 4, 4}};

// Looks the model up first and loads its data only on a miss. The load's own result is not read,
// because the second lookup decides. Null or an empty name gives null, which lets
// ValidateOemDevmode go on to the driver's name.
const XpsModelCaps* CapsOf(LPCWSTR model) {
  if (!model || !*model) return nullptr;
  if (const XpsModelCaps* c = XpsGetModelCaps(model)) return c;
  XpsLoadModelData(model, nullptr, FALSE);
  return XpsGetModelCaps(model);
}

SHORT Dpi(const XpsModelCaps* caps, LONG quality) { return static_cast<SHORT>(XpsResolveResolution(caps, quality) & 0xFFFF); }

// The bit for a source in the masks that PaperMask and MediaMask return. Sources 4 and 257 share a
// bit, and a source without a case of its own counts as 0x80.
DWORD SourceBit(SHORT source) {
  switch (source) {
    case 1: return 0x1;
    case 4:
    case 257: return 0x4;
    case 258: return 0x8;
    case 259: return 0x2;
    case 260: return 0x10;
    case 261: return 0x20;
    case 262: return 0x40;
    default: return 0x80;
  }
}
// Same masks, bits 16 to 19. Output 0 has no case and takes the default bit 0x20000.
DWORD OutputBit(SHORT output) {
  switch (output) {
    case 1: return 0x10000;
    case 17: return 0x40000;
    case 18: return 0x80000;
    default: return 0x20000;
  }
}
// The bit depends on the output as well as the option, so the output must be settled first.
// Options are compared as whole values: at output 17, 0x10000 gives 0x2000000, but 0x30000 matches
// no case and gives 0, which the caller takes as not possible.
DWORD FinishingBit(SHORT output, DWORD option) {
  if (output == 17) {
    switch (option) {
      case 0x10000: return 0x2000000;
      case 0x20000: return 0x1000000;
      case 0x100000:
      case 0x1000000: return 0x8000000;
      case 0x200000:
      case 0x2000000: return 0x4000000;
      default: return 0;
    }
  }
  if (output == 18) {
    switch (option) {
      case 1:
      case 0x10000:
      case 0x10001:
      case 0x100000:
      case 0x100001:
      case 0x1000000:
      case 0x1000001: return 0x10000000;
      default: return 0;
    }
  }
  return 0;  // a bit nobody has
}

bool Between(LONG v, LONG lo, LONG hi) { return v >= lo && v <= hi; }

// One merge of one device's settings. It keeps references only, so the DEVMODE, the part and the
// capability copy must outlive it. The copy has to be writable, since Options changes its finisher
// bit.
class Merge {
 public:
  Merge(HANDLE printer, DEVMODEW& pub, OemDevmodePart& m, XpsModelCaps& caps)
      : printer_(printer), pub_(pub), m_(m), caps_(caps) {}

  // `fields` is a snapshot: the steps test f_, so changes that Duplex and others make to dmFields
  // on the way do not switch later steps on or off. Up to LongEdge the paper fields hold model
  // paper ids; the caller's numbers return only at the end.
  void Run(DWORD fields, SHORT callerPaper, LONG callerFit) {
    f_ = fields;
    const SHORT paperA1 = PaperIds();
    const LONG fitB1 = m_.fitPaperSize.get();
    Header();
    // Comes before the range checks, so what the device options put into the part is checked like
    // the rest, and before Options and Duplex, which read installedOptions.
    XpsApplyDeviceOptionsToDevmode(printer_, &m_);
    Options();
    Duplex();
    Basics();
    Resolution();
    // Booklet reads the paper that PaperRule has settled, so the two keep this order.
    if (f_ & DM_PAPERSIZE) {
      PaperRule();
      Booklet();
    }
    // Only paper 256 keeps the width and length bits. For other papers PaperRule may still have
    // stored a size, but dmFields no longer announces it.
    if (pub_.dmPaperSize.get() != 256) pub_.dmFields.set(pub_.dmFields.get() & ~(DM_PAPERLENGTH | DM_PAPERWIDTH));
    Source();
    // A scale of 0 is left as it is; other values move to the nearest limit, so 10 becomes 25.
    if ((f_ & DM_SCALE) && pub_.dmScale.get()) pub_.dmScale.set(std::clamp<SHORT>(pub_.dmScale.get(), 25, 400));
    if (f_ & DM_TTOPTION) ClampRange(pub_.dmTTOption, 1, 4, 2);
    if (f_ & DM_COLOR) Colour();
    if (f_ & DM_COLLATE) Collate();
    // SourceMediaOutput needs the media type, output and finishing option already cleaned here,
    // and ApplyModelIcmSettings the colour fields.
    TableRules();
    ManualDuplex();
    SourceMediaOutput();
    LongEdge();
    ApplyModelIcmSettings(&pub_, &m_, &caps_);
    // A paper that no step moved goes back to the caller's own number; one that was replaced keeps
    // the new model id. If form 120 was mapped to 9 and is still 9, the caller gets 120 again.
    // LongEdge compares model ids and so must run before this.
    if (pub_.dmPaperSize.get() == paperA1) pub_.dmPaperSize.set(callerPaper);
    if (m_.fitPaperSize.get() == fitB1) m_.fitPaperSize.set(callerFit);
  }

 private:
  // Bit 0 decides which paper is printed on: fitPaperSize when set, dmPaperSize otherwise.
  bool FitOn() const { return m_.fitPageFlags.get() & 1; }
  WORD DefaultPaper() const { return XpsDefaultPaperId(&caps_); }

  // The caller's form number or name as the model's paper ids.
  SHORT PaperIds() {
    // Zero stands for not resolved yet in both variables. Whatever is still zero at the end
    // becomes the model's default paper, which is also the result when the DEVMODE has no form
    // name.
    SHORT a = 0;
    LONG b = 0;
    if (pub_.dmFormName.length()) {
      std::vector<XpsPrinterForm> forms(512);
      const DWORD count = XpsGetPrinterForms(printer_, forms.data(), static_cast<DWORD>(forms.size()));
      if (count != 0xFFFFFFFF) {
        // The printer may have more forms than the buffer holds, so the loop and the range tests
        // stop at the copied ones.
        const LONG n = static_cast<LONG>(std::min<DWORD>(count, forms.size()));
        // The form number is 1-based: the list's first and last forms are 1 and n.
        const LONG number = pub_.dmPaperSize.get();
        if (number >= 1 && number <= n) {
          a = static_cast<SHORT>(MapFormToModelPaper(printer_, &caps_, number));
        } else {
          // The number is no form of this printer, so the name decides. The search ends at the
          // first form of that name whose mapping is not zero.
          WCHAR name[CCHFORMNAME];
          pub_.dmFormName.copy(name, CCHFORMNAME);
          for (LONG i = 0; i < n && !a; ++i)
            if (std::u16string_view(forms[i].name) == name)
              a = static_cast<SHORT>(MapFormToModelPaper(printer_, &caps_, i + 1));
        }
        // The fit paper has no name to fall back on; only its number can resolve it.
        const LONG fit = m_.fitPaperSize.get();
        if (fit >= 1 && fit <= n) b = MapFormToModelPaper(printer_, &caps_, fit);
        // 0xFFFF means there were no forms. In the SHORT it reads as -1, hence the cast; the LONG
        // below keeps 0xFFFF.
        if (static_cast<WORD>(a) == 0xFFFF) a = 0;
        if (b == 0xFFFF) b = 0;
      }
    }
    if (!a) a = static_cast<SHORT>(DefaultPaper());
    if (!b) b = DefaultPaper();
    pub_.dmPaperSize.set(a);
    m_.fitPaperSize.set(b);
    return a;
  }

  void Header() {
    m_.dwSize.set(kOemDevmodeSize);
    m_.dwSignature.set(kOemDevmodeSignature);
    m_.dwVersion.set(kOemDevmodeVersion);
    if (m_.reserved12.get() > 100) m_.reserved12.set(0);
    if (m_.reserved16.get() > 100) m_.reserved16.set(0);
  }

  void Options() {
    ClampRange(m_.dwFinishingMode, 0, 2, 0);
    // One bit outside 0, 1 and 4 clears the whole word, which also turns fit-to-page off.
    if (m_.fitPageFlags.get() & ~0x13u) m_.fitPageFlags.set(0);
    // Here only the unknown bits go: 0x0C becomes 0x08.
    if (m_.installedOptions.get() & 0xFFD4) m_.installedOptions.set(m_.installedOptions.get() & 0x2B);
    const WORD finisher = caps_.finisherType.get();
    // The lookups that follow are given this copy, so its finisher bit must match the installed
    // options before they run.
    caps_.finisherType.set((m_.installedOptions.get() & 1) ? (finisher | kFinisherInstalled)
                                                           : (finisher & ~kFinisherInstalled));
  }

  // Bit 0x8 of installedOptions decides whether the device can print on both sides. Without it the
  // field bit is withdrawn and dmDuplex is 1, whatever the caller asked for.
  void Duplex() {
    DWORD fields = pub_.dmFields.get();
    if (m_.installedOptions.get() & 0x8) {
      pub_.dmFields.set(fields | DM_DUPLEX);
      ClampRange(pub_.dmDuplex, 1, 3, 1);
    } else {
      pub_.dmFields.set(fields & ~DM_DUPLEX);
      pub_.dmDuplex.set(1);
    }
  }

  void Basics() {
    if ((f_ & DM_ORIENTATION) && pub_.dmOrientation.get() != 1 && pub_.dmOrientation.get() != 2)
      pub_.dmOrientation.set(1);
    if (f_ & DM_COPIES) pub_.dmCopies.set(std::clamp<SHORT>(pub_.dmCopies.get(), 1, 999));
    ClampRange(m_.blankPaperSkip, 0, 1, 0);
  }

  // Models come in two kinds, told apart by the sign of their default quality. A negative default
  // means qualityIndex holds a code from -4 to -1; otherwise it holds a resolution in dpi.
  void Resolution() {
    const SHORT def = XpsGetDefaultPrintQuality(&caps_);
    // Code -4 is entry 0 and -1 is entry 3. The range test comes first because it guards the
    // index; an entry of -1 marks a code the model lacks.
    auto offered = [&](LONG code) { return Between(code, -4, -1) && caps_.qualityTypes[code + 4].get() != -1; };
    if (def < 0) {
      if (!offered(m_.qualityIndex.get())) {
        m_.qualityIndex.set(def);
        m_.uiQuality.set(def);
        pub_.dmPrintQuality.set(Dpi(&caps_, def));
        pub_.dmYResolution.set(Dpi(&caps_, def));
      }
      // The public resolution disagrees with the stored code, so the code follows it: from -1 down
      // to -4, the first offered code with that dpi wins. With no match both values stay.
      if (pub_.dmPrintQuality.get() != Dpi(&caps_, m_.qualityIndex.get())) {
        for (SHORT code = -1; code >= -4; --code)
          if (offered(code) && Dpi(&caps_, code) == pub_.dmPrintQuality.get()) {
            m_.qualityIndex.set(code);
            m_.uiQuality.set(code);
            break;
          }
      }
      return;
    }
    // The stored index is resolved to its dpi and replaced by it; a result outside the four known
    // resolutions gives way to the default.
    const SHORT dpi = Dpi(&caps_, m_.qualityIndex.get());
    m_.qualityIndex.set(dpi);
    if (dpi == 150 || dpi == 300)
      m_.uiQuality.set(-1);
    else if (dpi == 600 || dpi == 1200)
      ClampRange(m_.uiQuality, -4, -2, -2);
    else
      m_.qualityIndex.set(def);
  }

  // Settles id and size together. An unlisted id is either a user paper or replaced by the
  // default, a custom paper keeps its size within the model's limits, and other listed papers take
  // their size from the table, overwriting the caller's.
  void PaperRule() {
    SHORT p = pub_.dmPaperSize.get();
    SHORT w = 0, l = 0;
    bool custom = false;
    auto toDefault = [&]() {
      p = static_cast<SHORT>(DefaultPaper());
      xpsdm::PaperSize(&caps_, p, &w, &l);
      pub_.dmPaperSize.set(p);
      pub_.dmPaperWidth.set(w);
      pub_.dmPaperLength.set(l);
    };
    if (XpsFindPaperSizeIndex(&caps_, p) < 0) {
      BYTE size[4] = {};
      // User papers start at 356. The query fills four bytes, width then length, each a 16-bit
      // little-endian number.
      if (p < 356 || XpsQueryUserPaperList(&caps_, 5, size, p) == -1) {
        toDefault();
      } else {
        pub_.dmPaperWidth.set(ze::LoadLe<int16_t>(size));
        pub_.dmPaperLength.set(ze::LoadLe<int16_t>(size + 2));
        custom = true;
      }
    } else if (p == 256 || p == 263 || p == 264) {
      const SizeLimits* lim = XpsGetCustomSizeLimits(&caps_);
      // One side out of range replaces both by the default paper's size, while the id stays
      // custom. Without limits the size is taken as it is.
      if (lim && (!Between(pub_.dmPaperWidth.get(), lim->minWidthMm.get(), lim->maxWidthMm.get()) ||
                  !Between(pub_.dmPaperLength.get(), lim->minHeightMm.get(), lim->maxHeightMm.get()))) {
        xpsdm::PaperSize(&caps_, DefaultPaper(), &w, &l);
        pub_.dmPaperWidth.set(w);
        pub_.dmPaperLength.set(l);
      }
      custom = true;
    } else {
      xpsdm::PaperSize(&caps_, p, &w, &l);
      pub_.dmPaperWidth.set(w);
      pub_.dmPaperLength.set(l);
    }
    if (!custom) return;
    const SHORT pw = pub_.dmPaperWidth.get(), pl = pub_.dmPaperLength.get();
    // Unless the model takes wide custom paper, the shorter side is the width: 2970 by 2100 is
    // stored as 2100 by 2970.
    if (caps_.flags.get() & kCapWideUserDefinePaper) {
      m_.customWidth.set(pw);
      m_.customLength.set(pl);
    } else {
      m_.customWidth.set(std::min(pw, pl));
      m_.customLength.set(std::max(pw, pl));
    }
  }

  void Booklet() {
    if (m_.dwFinishingMode.get() == 1) {
      const SHORT p = pub_.dmPaperSize.get();
      // A booklet needs a paper that XpsResolveFitPaperId maps to itself. If the document's paper
      // does not, fit-to-page is switched on, and the test below already sees the new flag.
      if (!FitOn() && XpsResolveFitPaperId(&caps_, p) != static_cast<WORD>(p))
        m_.fitPageFlags.set(m_.fitPageFlags.get() | 1);
      const LONG fit = m_.fitPaperSize.get();
      const WORD booklet = XpsResolveFitPaperId(&caps_, fit);
      if (FitOn() && booklet != static_cast<WORD>(fit)) {
        m_.fitPaperSize.set(booklet);
        m_.fitPageFlags.set(m_.fitPageFlags.get() & ~0x10u);
      }
      return;
    }
    if (pub_.dmDuplex.get() == 1) return;
    // Outside booklets, two-sided printing needs bit 0x100 in the mask of the paper printed on. An
    // unlisted paper has mask 0 and so turns duplex off.
    LONG printed = FitOn() ? m_.fitPaperSize.get() : pub_.dmPaperSize.get();
    if (printed > 356) printed = 256;
    if (!(xpsdm::PaperMask(&caps_, printed) & 0x100)) pub_.dmDuplex.set(1);
  }

  void Source() {
    if (!(f_ & DM_DEFAULTSOURCE)) return;
    const SHORT s = pub_.dmDefaultSource.get();
    if (xpsdm::InSourceList(&caps_, false, s) || xpsdm::InSourceList(&caps_, true, s)) return;
    // Source 4 may go by 257 in the model's list; it is translated before falling back to the
    // model's own choice.
    if (s == 4 && xpsdm::InSourceList(&caps_, false, 257)) {
      pub_.dmDefaultSource.set(257);
    } else {
      const SHORT d = XpsGetPaperSourceId(&caps_, -1);
      pub_.dmDefaultSource.set(d == -1 ? XpsGetExtraPaperSourceId(&caps_, -1) : d);
    }
  }

  // The public colour setting wins over the part's. colorProcess is rewritten only when the two
  // disagree, so a finer choice survives when they agree.
  void Colour() {
    if (pub_.dmColor.get() == 2 && m_.colorMode.get() == 0) {
      m_.colorMode.set(1);
      m_.colorProcess.set(3);
    } else if (pub_.dmColor.get() == 1 && m_.colorMode.get() == 1) {
      m_.colorMode.set(0);
      m_.colorProcess.set(0);
    }
  }

  void Collate() {
    const SHORT c = pub_.dmCollate.get();
    if (c != 0 && c != 1) return;
    if (m_.detailFlags.get() & 0x10) {
      m_.collate.set(c);
    } else {
      // Without detail flag 0x10 either side can ask for collating: dmCollate 0 with a stored 1
      // makes both 1.
      const SHORT both = (c == 1 || m_.collate.get() == 1) ? 1 : 0;
      m_.collate.set(both);
      pub_.dmCollate.set(both);
    }
  }

  void TableRules() {
    // Both orders are tested as one value; a bit above the low four in either resets the pair.
    const DWORD order = m_.multiPort.get() | (static_cast<DWORD>(m_.multiLand.get()) << 16);
    if (order & ~0x000F000Fu) {
      m_.multiPort.set(1);
      m_.multiLand.set(2);
    }
    // The unsigned cast catches negative values too: -1 becomes 0xFFFFFFFF and fails the test.
    if (static_cast<DWORD>(m_.dwPageBorder.get()) > 5) m_.dwPageBorder.set(1);
    if (static_cast<DWORD>(m_.multipage.get()) > 6) m_.multipage.set(0);
    const LONG* nup = kNupTable[m_.multipage.get()];
    m_.pagesPerSheet.set(nup[0]);
    m_.nupColumns.set(nup[1]);
    m_.nupRows.set(nup[2]);
    const LONG sig = m_.bookletSignature.get();
    if (sig != -1 && !Between(sig, 1, 4)) m_.bookletSignature.set(-1);
    if (m_.bookletFlags.get() & 0x7FFFFFC8) m_.bookletFlags.set(0);
    ClampRange(m_.enlarge, 0, 3, 0);
    static constexpr LONG kFactor[4] = {2, 4, 9, -1};
    // The factor is derived from enlarge, so an incoming enlargeFactor is overwritten. The index
    // relies on the range check just above.
    m_.enlargeFactor.set(kFactor[m_.enlarge.get()]);
    ClampRange(m_.cstmX, 0, 4, 2);
    ClampRange(m_.cstmY, 0, 4, 2);
    // The replacement has bit 0 set, so the orientation step below runs for it as well.
    if (m_.posterFlags.get() & 0x7FFFFFF0) m_.posterFlags.set(0x8000000F);
    if (m_.posterFlags.get() & 1) {
      const SHORT sheet = XpsGetPosterSheetOrientation(&pub_, &m_, &caps_);
      m_.posterFlags.set(sheet == 1 ? (m_.posterFlags.get() | 2) : (m_.posterFlags.get() & ~2u));
    }
    if (m_.dwRegistColor.get() > 0xFFFFFF) m_.dwRegistColor.set(m_.dwRegistColor.get() & 0xFFFFFF);
    ClampRange(m_.overlapWidth, 0, 200, 0);
    ClampRange(m_.reserved200, 0, 1, 0);

    WORD diz = m_.dizaling.get();
    // Two separate bytes. The low one may be 0 to 4, the high one 0 to 5 or 0xFD to 0xFF. 0x0709
    // becomes 0x0701 and then 0xFD01.
    if ((diz & 0xFF) > 4) diz = static_cast<WORD>((diz & 0xFF00) | 1);
    const WORD high = diz >> 8;
    if (high > 5 && high < 0xFD) diz = static_cast<WORD>(0xFD00 | (diz & 0xFF));
    m_.dizaling.set(diz);
    ClampRange(m_.hbrMode, 0, 4, 0);
    ClampRange(m_.grayBrightness, -50, 50, 0);
    ClampRange(m_.grayContrast, -50, 50, 0);
    ClampRange(m_.reserved230, 0, 4, 1);
    m_.apColor.set(m_.apColor.get() & 3);
    const SizeLimits* lim = XpsGetCustomSizeLimits(&caps_);
    if (lim && (!Between(m_.customWidth.get(), lim->minWidthMm.get(), lim->maxWidthMm.get()) ||
                !Between(m_.customLength.get(), lim->minHeightMm.get(), lim->maxHeightMm.get()))) {
      // A4 in 0.1 mm, both sides together so that they always form a real paper.
      m_.customWidth.set(2100);
      m_.customLength.set(2970);
    }
    if (XpsFindPaperSizeIndex(&caps_, 264) < 0) m_.userDefPaper.set(0);
    m_.mediaType.set(m_.mediaType.get() & 0xFF);
    // Zero lies inside the range but is refused too, and becomes -3.
    if (m_.prDensity.get() == 0 || !Between(m_.prDensity.get(), -5, 5)) m_.prDensity.set(-3);
    ClampRange(m_.tonerSave, 0, 2, 0);
    if (m_.watermarkFlags.get() & 0xFEFC) {
      m_.watermarkFlags.set(0);
      m_.watermarkName.b[0] = m_.watermarkName.b[1] = 0;
    }
    ClampRange(m_.landscapeNormal, 0, 1, 1);
    ClampRange(m_.portDirect, 0, 1, 0);
    ClampRange(m_.printMode, 0, 1, 1);
    ClampRange(m_.fontSubstitution, 0, 1, (caps_.flags.get() & kCapFontSubstitution) ? 1 : 0);
    ClampRange(m_.bandWidth, 0, 300, 0);
    ClampRange(m_.bandWidthNup, 0, 300, 0);
    ClampRange(m_.bandWidthBooklet, 0, 300, 0);
    ClampRange(m_.colorMode, 0, 1, 1);
    ClampRange(m_.blackGeneration, 0, 1, 1);
    ClampRange(m_.reserved606, 0, 1, 0);
    ClampRange(m_.colorModeFlag, 0, 1, 1);
    ClampRange(m_.halftone, 0, 2, 0);
    ClampRange(m_.manualColor, 0, 1, 0);
    ClampRange(m_.colorAdjust, 0, 3, 0);
    ClampRange(m_.colorAdjustOpt, 0, 4, 0);
    ClampRange(m_.userColorTable, 0, 1, 0);
    ClampRange(m_.userColorNumber, 0, 100, 0);
    ClampRange(m_.colorBrightness, -100, 100, 0);
    ClampRange(m_.colorSaturation, -100, 100, 0);
    ClampRange(m_.layoutOption, 0, 1, 0);
    ClampRange(m_.reserved628, 0, 1, 0);
    ClampRange(m_.jobType, 0, 2, 0);
    const SHORT out = m_.outputBin.get();
    if (out != 0 && out != 1 && out != 17 && out != 18) m_.outputBin.set(0);
    m_.sourceOption.set(m_.sourceOption.get() & 0x107);
    ClampRange(m_.colorProcess, 0, 3, 3);
    // Taken after the range check, so it never holds a process outside the range.
    m_.effectiveColorProcess.set(m_.colorProcess.get());
    if (m_.jobTypeOption.get() > 7) m_.jobTypeOption.set(m_.jobTypeOption.get() & 7);
    ClampRange(m_.overlayMode, 0, 2, 0);
    ClampRange(m_.imageOption, 0, 1, 1);
    ClampRange(m_.colorProcessMode, 0, 3, 0);
    ClampRange(m_.imageThinOut, 33, 100, 100);
    if (m_.detailFlags.get() & 0x7704) m_.detailFlags.set(0x8018);
    if (m_.colorFlags.get() & 0xFCC8) m_.colorFlags.set((caps_.flags.get() & kCapMKK) ? 1 : 0);
    // Derives from halftone, colour process and colour flags, so it must stay below their checks.
    XpsResolveBlackFinish(&m_);
    ClampRange(m_.reserved766, 0, 999, 2);
    if (m_.overPrint.get() & ~0x3u) m_.overPrint.set(0);
    if (m_.finishingOption.get() & 0xFCCCFFFE) m_.finishingOption.set(0);
    ClampRange(m_.colorDensity, 0, 1, 0);
    ClampRange(m_.superColor, 0, 1, 0);
    ClampRange(m_.monoSetupDialog, 0, 1, 0);
    m_.scalePercent.set(std::clamp<SHORT>(m_.scalePercent.get(), 25, 400));
  }

  void ManualDuplex() {
    ClampRange(m_.manualDuplex, 0, 1, 0);
    if (!m_.manualDuplex.get()) return;
    const LONG layout = m_.dwFinishingMode.get();
    // Manual duplex limits booklets and two-sided N-up to one copy without a cover. Two-sided N-up
    // also drops to one page per sheet, with multipage reset alongside so that it still names the
    // matching table row.
    if (layout == 1 || (layout == 0 && pub_.dmDuplex.get() != 1)) {
      pub_.dmCopies.set(1);
      m_.coverPrint.set(0);
    }
    if (layout == 0 && pub_.dmDuplex.get() != 1) {
      m_.pagesPerSheet.set(1);
      m_.nupColumns.set(1);
      m_.nupRows.set(1);
      m_.multipage.set(0);
    }
  }

  void SourceMediaOutput() {
    LONG paper = FitOn() ? m_.fitPaperSize.get() : pub_.dmPaperSize.get();
    // User papers are not looked up by their own id; they borrow the masks of 264 or 256, as the
    // query answers. The zeroed buffer means 256 if nothing is written.
    if (paper >= 356) {
      BYTE envelope[2] = {};
      XpsQueryUserPaperList(&caps_, 9, envelope, paper);
      const bool counted264 = ze::LoadLe<int16_t>(envelope) != 0;
      m_.userDefPaper.set(counted264 ? 1 : 0);
      paper = counted264 ? 264 : 256;
    }
    const DWORD paperMask = xpsdm::PaperMask(&caps_, paper);
    DWORD mediaMask = xpsdm::MediaMask(&caps_, m_.mediaType.get());
    const DWORD source = SourceBit(pub_.dmDefaultSource.get());
    if (!(paperMask & source)) pub_.dmDefaultSource.set(257);
    // Medium 0 replaces one that cannot come from this source, and its mask is loaded because the
    // output and finishing tests below use it.
    if (!(mediaMask & source)) {
      m_.mediaType.set(0);
      mediaMask = xpsdm::MediaMask(&caps_, 0);
    }
    const bool finisher = m_.installedOptions.get() & 1;
    // Paper, medium and output must share the output's bit. The fallback is 1 without a finisher;
    // with one it is 17, or 0 when 17 itself was refused.
    if (!(paperMask & mediaMask & OutputBit(m_.outputBin.get())))
      m_.outputBin.set(finisher ? (m_.outputBin.get() == 17 ? 0 : 17) : 1);
    // Comes after the output is final, as the same option has different bits at 17 and 18. At 17,
    // option 0x10000 needs 0x2000000 in both masks.
    if (const DWORD option = m_.finishingOption.get()) {
      const DWORD need = FinishingBit(m_.outputBin.get(), option);
      if (!need || !(paperMask & need) || !(mediaMask & need)) m_.finishingOption.set(0);
    }
  }

  // Applies to sources 4 and 257 with A4, Letter or B5 only. Bit 2 of paperCheckFlags is set for
  // output 18 or one group of finishing options, cleared for the other group, and otherwise left
  // as the caller had it.
  void LongEdge() {
    const SHORT s = pub_.dmDefaultSource.get(), p = pub_.dmPaperSize.get();
    if ((s != 4 && s != 257) || (p != 9 && p != 1 && p != 13)) return;
    if (m_.outputBin.get() == 18 || (m_.finishingOption.get() & 0x1110000))
      m_.paperCheckFlags.set(m_.paperCheckFlags.get() | 2);
    else if (m_.finishingOption.get() & 0x2220000)
      m_.paperCheckFlags.set(m_.paperCheckFlags.get() & ~2u);
  }

  HANDLE printer_;
  DEVMODEW& pub_;
  OemDevmodePart& m_;
  XpsModelCaps& caps_;
  DWORD f_ = 0;
};

}  // namespace

BOOL ApplyModelIcmSettings(DEVMODEW* pub, const OemDevmodePart* m, const XpsModelCaps* caps) {
  if (!pub || !m || !caps) return FALSE;
  WCHAR model[66];
  caps->modelName.copy(model, 66);
  const XpsModelEntry* e = XpsFindModelEntry(model);
  if (!e) return FALSE;
  const LONG method = xpsdm::Ud(e->defaults, u"UDICMMethod");
  const LONG intent = xpsdm::Ud(e->defaults, u"UDICMIntent");
  constexpr DWORD kIcm = DM_ICMMETHOD | DM_ICMINTENT;
  // A model method of 0 counts as having none and clears the fields even when the part asks for
  // matching.
  if (method && m->colorMode.get() == 1 && m->manualColor.get() == 1 && m->colorAdjust.get() == 2) {
    pub->dmFields.set(pub->dmFields.get() | kIcm);
    pub->dmICMMethod.set(static_cast<DWORD>(method));
    pub->dmICMIntent.set(static_cast<DWORD>(intent));
  } else {
    pub->dmFields.set(pub->dmFields.get() & ~kIcm);
    pub->dmICMMethod.set(0);
    pub->dmICMIntent.set(0);
  }
  return TRUE;
}

BOOL ValidateOemDevmode(const OEMDMPARAM* param) {
  if (!param || !param->pOEMDMOut || !param->pPublicDMOut) return FALSE;
  OemDevmodePart& m = *static_cast<OemDevmodePart*>(param->pOEMDMOut);
  DEVMODEW& pub = *param->pPublicDMOut;
  // The field bits under 0x1F1F come from the part's saved copy, the rest from the DEVMODE. With
  // dmFields 0x8003 and savedFields 0x2 the result is 0x8002.
  const DWORD fields = (pub.dmFields.get() & ~0x1F1Fu) | (m.savedFields.get() & 0x1F1Fu);
  pub.dmFields.set(fields);
  WCHAR model[32];
  m.modelName.copy(model, 32);
  const XpsModelCaps* shared = CapsOf(model);
  // The model named in the part comes first; the printer's driver name is used only when that one
  // has no data.
  if (!shared) shared = CapsOf(xpsdm::DriverName(param->hPrinter).c_str());
  if (!shared) return FALSE;
  XpsModelCaps caps = *shared;  // this device's own copy
  // Read before Run, because PaperIds overwrites both fields with model ids.
  const SHORT callerPaper = pub.dmPaperSize.get();
  const LONG callerFit = m.fitPaperSize.get();
  Merge(param->hPrinter, pub, m, caps).Run(fields, callerPaper, callerFit);
  return TRUE;
}

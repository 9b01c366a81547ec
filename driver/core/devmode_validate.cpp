// The validation pass of every merge, and the long-paper and ICM rules.

#include <algorithm>
#include <cstring>

#include "driver/core/devmode_builder.h"
#include "driver/core/devmode_merge.h"
#include "driver/core/devmode_secrets.h"
#include "driver/core/devmode_valid.h"
#include "driver/core/lookups.h"
#include "driver/core/model_data.h"
#include "driver/core/user_papers.h"

namespace {

// The source's bit in a paper's or a medium's source mask.
DWORD SourceBit(SHORT source) {
  switch (source) {
    case 1: return 0x1;
    case 4: case 257: return 0x4;
    case 259: return 0x2;
    case 260: return 0x10;
    case 261: return 0x20;
    case 262: return 0x40;
    default: return 0x80;
  }
}

DWORD OutputBinBit(SHORT bin) {
  switch (bin) {
    case 0: return 0x2000;
    case 1: return 0x1000;
    case 17: return 0x4000;
    default: return 0x8000;  // 18, the only other valid bin
  }
}

void CodePrintAndLongPaperSets(DriverDevmode& d) {
  ClampRange(d.codePrint, 0, 1, 0);
  ClampRange(d.codePrintPassword, 0, 1, 0);
  for (auto& c : d.codePrintCustom) ClampRange(c, 0, 1, 0);
  ClampRange(d.codePrintDensity, 0, 16, 8);
  ClampRange(d.codePrintRegions, 0, 1, 0);
  ClampRange(d.codePrintMode, 0, 2, 0);
  ClampRange(d.codePrintLite, 0, 1, 0);
  ClampRange(d.codePrintAccess, 0, 1, 0);
  ClampCodePrintType(d);
  ClampRange(d.codePrintAnswer, 0, 1, 0);
  const SHORT cmy = d.cmyDensity.get();
  if (cmy != 0 && cmy != 16 && cmy != 17 && cmy != 18) d.cmyDensity.set(0);

  ClampRange(d.longPaperCut, 0, 1, 1);
  ClampRange(d.longPaperPrintMode, 0, 1, 0);
  ClampRange(d.longPaperAdjustMode, 0, 2, 0);
  const LONG start = d.longPaperStart.get();
  if (start != kLongPaperUserUnits && (start < -32768 || start > 32767)) d.longPaperStart.set(0);
  ClampLongPaperCutAt(d);
  if (d.longPaperMargin.get() > 31200) d.longPaperMargin.set(0);
  ClampRange(d.lpUiCut, 0, 1, 1);
  ClampRange(d.lpUiPrintMode, 0, 1, 0);
  ClampRange(d.lpUiAdjustMode, 0, 2, 0);
  if (d.longPaperStart.get() == kLongPaperUserUnits && d.lpUiAdjustMode.get() == 1)
    ClampRange(d.lpUiStart, -32768, 32767, 0);
  else
    ClampRange(d.lpUiStart, -31575, 33960, 0);
  ClampRange(d.lpUiCutAt, 0, 32767, 0);
  if (d.lpUiMargin.get() > 31200) d.lpUiMargin.set(0);
  const bool inch = d.lpDisplayUnit.get() == 0;
  if (d.longPaperAdjustMode.get() == 1)
    ClampRange(d.lpCustomStart, inch ? -138717 : -54613, inch ? 138714 : 54612, 0);
  else
    ClampRange(d.lpCustomStart, inch ? -133667 : -52625, inch ? 143764 : 56600, 0);
  ClampRange(d.lpCustomCut, 0, inch ? 138714 : 54612, 0);
  ClampRange(d.lpCutOnFly, 0, 1, 0);
  ClampRange(d.lpUiCutOnFly, 0, 1, 0);
  ClampRange(d.lpPrintRegionOff, 0, 1, 0);
  ClampRange(d.lpCutMode, 0, 2, 0);
  ClampRange(d.lpUiCutMode, 0, 2, 0);
  ClampRange(d.lpDisabled, 0, 1, 0);
}

// The user interface's long-paper fields from the DEVMODE's own (paper
// 278) or from the user long paper's record.
void DeriveLongPaperFields(DriverDevmode& d, const ModelCaps* caps, const ModelDefaults* defaults) {
  const WORD paper = static_cast<WORD>(d.pub.dmPaperSize.get());
  if (paper == 278) {
    const SHORT collate = (d.detailBits.get() & kDetailAppCollate) ? d.pub.dmCollate.get() : d.driverCollate.get();
    const bool cutDisabled = defaults && defaults->UDSLP_Cut_Disabled.get() == 1 && collate == 0;
    d.lpUiCut.set(cutDisabled ? 1 : d.longPaperCut.get());
    d.lpUiPrintMode.set(d.longPaperPrintMode.get());
    d.lpUiAdjustMode.set(d.longPaperAdjustMode.get());
    const bool mm = d.lpDisplayUnit.get() != 0;
    d.lpUiStart.set(LongPaperToUiUnits(d.lpCustomStart.get(), mm));
    const LONG cut = d.lpCustomCut.get();
    d.lpUiCutAt.set(mm ? (cut * 6000 + 5000) / 10000 : (cut * 6000 + 12700) / 25400);
    d.lpUiMargin.set(d.longPaperMargin.get());
    d.lpUiWidthInch.set(d.lpWidthInch.get());
    d.lpUiLengthInch.set(d.lpLengthInch.get());
    d.lpUiCutOnFly.set(d.lpCutOnFly.get());
    d.lpUiCutMode.set(d.lpCutMode.get());
  } else if (paper >= kFirstLongPaperId && paper <= 656) {
    LongPaperRecord r;
    std::memset(&r, 0, sizeof r);
    if (QueryLongPaperList(caps, 7 | kQueryNoFilter, reinterpret_cast<WORD*>(&r), paper) == kNone) return;
    // The record's fields after its sizes, in the order the long-paper
    // settings keep them.
    const bool mm = r.field1to7[3].get() == 0;
    d.lpUiCut.set(static_cast<SHORT>(r.field1to7[2].get()));
    d.lpUiPrintMode.set(static_cast<SHORT>(r.field1to7[4].get()));
    d.lpUiAdjustMode.set(static_cast<SHORT>(r.field1to7[5].get()));
    d.lpUiStart.set(LongPaperToUiUnits(r.field11.get(), mm));
    const LONG cut = static_cast<LONG>(r.field12.get());
    d.lpUiCutAt.set(mm ? (cut * 6000 + 5000) / 10000 : (cut * 6000 + 12700) / 25400);
    d.lpUiMargin.set(r.field10.get());
    d.lpUiWidthInch.set(static_cast<SHORT>(r.field13to17[1].get()));
    d.lpUiLengthInch.set(r.field13to17[2].get());
    d.lpUiCutOnFly.set(static_cast<SHORT>(r.field13to17[3].get()));
    d.lpUiCutMode.set(static_cast<SHORT>(r.field13to17[4].get()));
  }
}

// Source, media type and output bin against the paper, then finishing.
void SourcesAgainstPaper(DriverDevmode& d, const ModelCaps* caps) {
  WORD paper = (d.fitFlags.get() & 1) ? static_cast<WORD>(d.fitPaperId.get()) : static_cast<WORD>(d.pub.dmPaperSize.get());
  if (paper >= kFirstLongPaperId && paper <= 656)
    paper = 278;
  else if (paper >= kFirstUserPaperId)
    paper = 256;
  const DWORD P = GetPaperSourceMask(caps, FindPaperSizeIndex(caps, paper));
  const DWORD M = GetMediaTypeSourceMask(caps, FindMediaTypeIndex(caps, d.mediaType));
  DWORD b = SourceBit(d.pub.dmDefaultSource.get());
  if (!(P & b)) {
    d.pub.dmDefaultSource.set(257);
    b = 0x4;
  }
  if (d.pub.dmDefaultSource.get() != 528 && !(M & b)) d.mediaType = 0;
  const bool finisher = d.installedOptions.get() & kOptFinisher;
  const DWORD bin = OutputBinBit(d.outputBin.get());
  if (!(P & bin) || !(M & bin)) d.outputBin.set(!finisher ? 1 : d.outputBin.get() == 17 ? 0 : 17);

  auto clearFinishing = [&] {
    d.finishing.set(0);
    d.finishPosition = d.staplePosition = d.punchHoles = 0;
  };
  if (!finisher && d.finishing.get()) clearFinishing();
  if (d.punchUnit == 0) {
    ClearPunchingWord(d);
    d.punchHoles = 0;
  }
  if (d.finishing.get() && !(d.outputBin.get() == 18 && (P & 0xF5F0000) && (M & 0xF5F0000))) clearFinishing();
}

// Long-edge feed of the envelope models, and the feed bit every model
// keeps with the output bin.
void LongEdgeFeed(DriverDevmode& d, const ModelCaps* caps) {
  const DWORD flags = caps->flags.get();
  const SHORT source = d.pub.dmDefaultSource.get(), cover = d.coverSource.get();
  const WORD paper = static_cast<WORD>(d.pub.dmPaperSize.get());
  const bool manual = source == 4 || source == 257;
  const bool small = paper == 1 || paper == 9 || paper == 13;
  if (flags & kCapEnvMode) {
    d.longEdgeState.set(0);
    const bool sized = small || paper == 256 || (paper >= 356 && paper <= 533);
    if ((d.paperFeed.get() & 0x2) && (manual || cover == 4 || cover == 257) && sized && (flags & kCapA3Printer)) {
      const bool tooLong = (paper == 256 || paper >= 356) && d.pub.dmPaperLength.get() > 3280;
      d.longEdgeState.set(tooLong ? 0 : 2);
    }
  }
  if (!(manual && small)) return;
  const bool env = flags & kCapEnvMode;
  if (d.outputBin.get() == 18 || (d.finishing.get() & 0x200000)) {
    if (env) d.longEdgeState.set(d.longEdgeState.get() | 0x2);
    d.paperFeed.set(d.paperFeed.get() | 0x2);
  } else if (d.finishing.get() & 0x100000) {
    if (env) d.longEdgeState.set(d.longEdgeState.get() & ~0x2);
    d.paperFeed.set(d.paperFeed.get() & ~0x2);
  }
}

}  // namespace

BOOL ValidateDevmodeFields(DriverDevmode* dm, const ModelCaps* given) {
  if (!dm) return FALSE;
  DriverDevmode& d = *dm;
  WCHAR model[32];
  ModelNameOf(d, model);
  ModelCaps own;
  const ModelCaps* caps = given;
  if (!caps) {
    if (const ModelCaps* shared = GetModelCaps(model)) {
      own = *shared;
      const WORD w = own.finisherType.get();
      own.finisherType.set(static_cast<WORD>((d.installedOptions.get() & kOptFinisher) ? w | kFinisherInstalled
                                                                                        : w & ~kFinisherInstalled));
      caps = &own;
    }
  }
  const ModelDefaults* defaults = GetModelDefaults(model);

  // 1, 2. Code print, CMY density and the long-paper fields.
  CodePrintAndLongPaperSets(d);
  if (caps && IsLongPaper(caps, static_cast<WORD>(d.pub.dmPaperSize.get()))) {
    DeriveLongPaperFields(d, caps, defaults);
    CodePrintAndLongPaperSets(d);
  }

  // 3. Colour, user authentication and job settings.
  ClampRange(d.superColor, 0, 1, 0);
  ClampRange(d.flag2790, 0, 1, 1);
  ClampRange(d.colorDensity, 0, 1, 0);
  ClampRange(d.autoColorBlackMode, 0, 3, 1);
  ClampRange(d.monoSetupDialog, 0, 1, 0);
  ClampRange(d.colorModeKept, 0, 4, 0);
  ClampRange(d.colorTabKept, 0, 2, 0);
  ClampRange(d.customSizeMax, 32, 200, 32);
  ClampRange(d.uaUseLogin, 0, 1, 0);
  ClampRange(d.uaGuest, 0, 1, 0);
  ClampRange(d.uaSaveUserInfo, 0, 1, 0);
  ClampRange(d.uaNotInDomain, 0, 1, 0);
  ClampRange(d.fixedWatermark, 0, 1, 0);
  d.uaUserName.b[sizeof d.uaUserName.b - 2] = d.uaUserName.b[sizeof d.uaUserName.b - 1] = 0;
  d.uaPassword[sizeof d.uaPassword - 2] = d.uaPassword[sizeof d.uaPassword - 1] = 0;
  DropUnprotectedPassword(d);
  d.installedOptions.set(d.installedOptions.get() & ~kOptEncryptedOnly);
  if (d.spoolBlocked.get()) {
    d.spoolBlocked.set(0);
    d.jobOptions.set(d.jobOptions.get() & ~kJobKeepOnDisk);
    d.jobType.set(0);
  }
  if (defaults) {
    d.fontAliasOff.set(defaults->UDbDisableFontAlias.get());
    d.patternSize.set(defaults->UDPatternSize.get());
  }
  ClampRange(d.manualDuplex, 0, 1, 0);

  // 4-7. What the paper allows.
  if (caps) {
    ApplyLongPaperRestrictions(&d, caps);
    SourcesAgainstPaper(d, caps);
    LongEdgeFeed(d, caps);
  }

  // 8. Toner save.
  ClampRange(d.tonerSave100, 0, 1, 0);
  ClampRange(d.tonerSaveItem, -1, 4, -1);
  ClampRange(d.mptSizeCheck, -1, 1, -1);
  return TRUE;
}

LONG ApplyLongPaperRestrictions(DriverDevmode* dm, const ModelCaps* caps) {
  if (!dm) return -1;
  DriverDevmode& d = *dm;
  const LONG index = FindPaperSizeIndex(caps, static_cast<WORD>(d.pub.dmPaperSize.get()));
  if (index == -1 || index == -2) return index;
  const WORD attributes = index >= 0 ? GetPaperSizeFlags(caps, index) : 0;
  if (index != -3 && attributes != kPaperLong) return attributes;
  d.layoutMode.set(0);
  d.fitFlags.set(0);
  d.pagesPerSheet.set(1);
  d.nupColumns.set(1);
  d.nupRows.set(1);
  d.pageBorder.set(1);
  d.pub.dmFields.set(d.pub.dmFields.get() & ~DM_SCALE);
  d.bandAreaBooklet.set(0);
  d.bandAreaNup.set(1);
  d.scalingOff.set(1);
  d.driverScale.set(100);
  d.pub.dmScale.set(100);
  return 1;
}

BOOL ApplyIcmDefaults(DriverDevmode* dm, const DriverDevmode* reference, const ModelCaps* caps) {
  if (!dm) return FALSE;
  WCHAR model[32];
  ModelNameOf(*dm, model);
  const ModelDefaults* defaults = GetModelDefaults(model);
  if (!defaults) return FALSE;
  const DriverDevmode& r = reference ? *reference : *dm;
  DEVMODEW& p = dm->pub;
  if (r.colorOutput.get() == 1 && r.colorTab.get() == 0 && r.colorAdjust.get() == 2 && defaults->UDICMMethod.get()) {
    p.dmFields.set(p.dmFields.get() | DM_ICMMETHOD | DM_ICMINTENT);
    p.dmICMMethod.set(static_cast<DWORD>(defaults->UDICMMethod.get()));
    p.dmICMIntent.set(static_cast<DWORD>(defaults->UDICMIntent.get()));
  } else {
    p.dmFields.set(p.dmFields.get() & ~(DM_ICMMETHOD | DM_ICMINTENT));
    p.dmICMMethod.set(0);
    p.dmICMIntent.set(0);
  }
  (void)caps;
  return TRUE;
}

LONG ConvertDevmodeCopy(const DEVMODEW* src, DEVMODEW* dst) {
  if (!src || !dst) return -1;
  constexpr WORD kHeader = offsetof(DEVMODEW, dmFields);
  auto versionOf = [](WORD size, WORD own) -> WORD {
    return size == kDevmodeSize320 ? 0x320 : size == kDevmodeSize400 ? 0x400 : size == kDevmodeSize401 ? 0x401 : own;
  };
  const WORD srcSize = src->dmSize.get(), dstSize = dst->dmSize.get();
  if (srcSize < kHeader || dstSize < kHeader) return -1;
  if (versionOf(srcSize, src->dmSpecVersion.get()) == 0) return -1;
  const WORD spec = versionOf(dstSize, dst->dmSpecVersion.get());
  if (spec == 0) return -1;
  const WORD driverVersion = dst->dmDriverVersion.get(), dstExtra = dst->dmDriverExtra.get();
  const WORD srcExtra = src->dmDriverExtra.get();
  const size_t pub = std::min(srcSize, dstSize), extra = std::min(srcExtra, dstExtra);
  BYTE* to = reinterpret_cast<BYTE*>(dst);
  const BYTE* from = reinterpret_cast<const BYTE*>(src);
  std::memmove(to, from, pub);
  dst->dmSpecVersion.set(spec);
  dst->dmDriverVersion.set(driverVersion);
  dst->dmSize.set(dstSize);
  dst->dmDriverExtra.set(dstExtra);
  std::memmove(to + dstSize, from + srcSize, extra);
  return static_cast<LONG>(pub + extra);
}

BOOL ConvertDevmodeMerge(const DriverDevmode* devmode, const DEVMODEW* tmpl, DEVMODEW* out, DWORD outBytes) {
  if (!devmode || !out) return FALSE;
  constexpr WORD kHeader = offsetof(DEVMODEW, dmFields);
  const DEVMODEW& dm = devmode->pub;
  if (!tmpl && outBytes >= kDriverDevmodeSize) {
    std::memcpy(out, devmode, kDriverDevmodeSize);
    return TRUE;
  }
  // The smaller sizes of the two, with the versions of the record each comes from.
  const DEVMODEW& t = tmpl ? *tmpl : dm;
  WORD size = dm.dmSize.get(), spec = dm.dmSpecVersion.get();
  if (t.dmSize.get() < size) {
    size = t.dmSize.get();
    spec = t.dmSpecVersion.get();
  }
  WORD extra = dm.dmDriverExtra.get(), version = dm.dmDriverVersion.get();
  if (t.dmDriverExtra.get() < extra) {
    extra = t.dmDriverExtra.get();
    version = t.dmDriverVersion.get();
  }
  if (size > outBytes) size = static_cast<WORD>(outBytes);
  if (size < kHeader) return FALSE;
  if (extra > outBytes - size) extra = static_cast<WORD>(outBytes - size);
  DEVMODEW header;
  std::memset(&header, 0, sizeof header);
  header.dmSpecVersion.set(spec);
  header.dmDriverVersion.set(version);
  header.dmSize.set(size);
  header.dmDriverExtra.set(extra);
  std::memcpy(reinterpret_cast<BYTE*>(out) + offsetof(DEVMODEW, dmSpecVersion),
              reinterpret_cast<const BYTE*>(&header) + offsetof(DEVMODEW, dmSpecVersion), kHeader - 64);
  return ConvertDevmodeCopy(&dm, out) > 0 ? TRUE : FALSE;
}

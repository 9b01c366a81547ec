/*
 * Serves the escape codes and keeps what they deliver in the device. StrataEscape first checks the
 * device, the code and the sizes, then tries the text codes, the transform blocks and last the
 * single codes. Tone curves build the screen sets, and EnsureStrataScreens fills in default ones
 * at the document start, so curves that arrive once the colour screens exist change nothing. With
 * colour download on, some blocks and curves are only stored, and RenewColourTransforms later
 * makes the transforms and screens from them.
 */
#include "driver/strata/gdi/escapes.h"

#include <algorithm>
#include <cstring>

#include "driver/strata/gdi/brushes.h"
#include "driver/strata/gdi/job_stream.h"
#include "driver/strata/gdi/modules.h"
#include "platform/memory/memory.h"
#include "platform/strings/wide.h"

namespace {

void Free(StoredBlock& b) {
  ze::FreeGlobalBlock(b.data);
  b = {};
}

// A copy of `n` bytes with two zero bytes after them.
bool Store(StoredBlock& b, const void* in, ULONG n) {
  // Checked before the addition below, so n + 2 cannot wrap.
  if (n > kEscapeCopyCap) return false;
  auto* copy = static_cast<BYTE*>(GlobalAlloc(GPTR, n + 2));
  if (!copy) return false;
  std::memcpy(copy, in, n);
  // The old block goes only after the new copy exists, so a failed call leaves the stored one
  // intact.
  Free(b);
  b.data = copy;
  // The size leaves out the two zero bytes: a text of 6 bytes takes 8 and is recorded as 6, yet
  // can be read as a terminated wide string.
  b.size = n;
  return true;
}

int TextSlot(ULONG code) {
  switch (code) {
    case 11000: return kTextProofName;
    case 11001: return kTextKept;
    case 11020: return kTextAccountId;
    case 11021: return kTextUserId;
    case 11024: return kTextAccountJobName;
    case 11025: return kTextSecondUser;
    case 11030: return kTextDocumentName;
    case 11031: return kTextUserName;
    case 11032: return kTextComputerName;
    case 11033: return kTextReceptionTime;
    case 11034: return kTextPortName;
    default: return -1;
  }
}

// Blocks in the order of the stored table, and the handle each makes.
int BlockSlot(ULONG code) {
  // The position in this list is the slot number that HandleOfBlock and the kFrom table of
  // RenewColourTransforms index by, so the three must change together.
  static const ULONG kCodes[kTransformBlocks] = {11040, 11041, 11042, 11043, 11047, 11048,
                                                 11070, 11071, 11072, 11073, 11074, 11075};
  for (int i = 0; i < kTransformBlocks; ++i)
    if (kCodes[i] == code) return i;
  return -1;
}
int HandleOfBlock(int slot) {
  // Two slots can share a handle: 11040 (slot 0) and 11042 (slot 2) both make handle 0, and the
  // later delivery replaces the earlier transform.
  static const int kHandle[kTransformBlocks] = {0, 1, 0, 1, 2, 2, 3, 4, 5, 3, 4, 5};
  return kHandle[slot];
}

// A block the colour module may read: it finds the block's length in its
// first word, so a block claiming more than was delivered would send it
// past the copy.
bool Readable(const StoredBlock& b) { return b.data && b.size >= 4 && ze::LoadLe<uint32_t>(b.data) == b.size; }

// Looks at the unturned colour set alone, and a set lacking one of its four planes counts as not
// built.
bool ScreensBuilt(const StrataPdev* p) {
  const ScreenSet& s = p->screenSets[kColourScreens];
  return s.planes[0].cells && s.planes[1].cells && s.planes[2].cells && s.planes[3].cells;
}

// Builds each requested kind twice, plain and turned, from the same source and curves. Curves of a
// kind that is not requested are not used and may be null.
void BuildScreens(StrataPdev* p, const BYTE* colourCurves, const BYTE* monoCurves, bool colour, bool mono) {
  // Tiles screened with the old screens would stay in use otherwise.
  ForgetScreenedBrushes(p);
  const bool twoBit = p->resolutionFlags & 0x2;
  auto build = [&](int index, const ScreenSet* src, const BYTE* curves, int turn) {
    FreeScreenSet(&p->screenSets[index]);
    if (twoBit) BuildTwoBitScreenSet(p, src, &p->screenSets[index], curves, turn, 0, 0);
    else BuildScreenSet(&p->screenSets[index], src, curves, turn, 0, 0);
  };
  if (colour) {
    const ScreenSet* src = SelectColorScreens(p);
    build(kColourScreens, src, colourCurves, 0);
    build(kColourTurnedScreens, src, colourCurves, 1);
  }
  if (mono) {
    const ScreenSet* src = SelectMonoScreens(p);
    build(kMonoScreens, src, monoCurves, 0);
    build(kMonoTurnedScreens, src, monoCurves, 1);
  }
  if (twoBit) p->twoBitScreenClass = 3;
}

ULONG Curves(StrataPdev* p, ULONG code, ULONG n, const BYTE* in) {
  // Late curves are accepted and ignored, since the screens in use are not rebuilt for them.
  if (ScreensBuilt(p)) return 1;
  BYTE block[1024] = {};
  // Short input leaves the rest of the block zero, and longer input is cut at 1024 bytes. The
  // 256-byte codes fill the last quarter, offsets 768 to 1023; their size was already checked by
  // ExactSize.
  if (code == 11044 || code == 11045) std::memcpy(block, in, std::min<ULONG>(n, 1024));
  else std::memcpy(block + 768, in, 256);
  // These curves are only kept here; RenewColourTransforms builds the screens from them.
  if ((code == 11044 || code == 11080) && p->colorDownload == 1) {
    std::memcpy(p->keptCurves, block, sizeof block);
    p->keptCurvesSet = TRUE;
    return 1;
  }
  if (code == 11044 || code == 11045) BuildScreens(p, block, kDefaultCurves, true, true);
  else BuildScreens(p, nullptr, block, false, true);
  return 1;
}

// The exact input size a code reads, 0 for any nonzero size.
ULONG ExactSize(ULONG code) {
  switch (code) {
    case 11046: return 4;
    case 11051: return 8;
    case 11052: return 4;
    case 11080:
    case 11081: return 256;
    default: return 0;
  }
}

}  // namespace

ULONG QueryStrataEscapeSupport(const StrataPdev* p, ULONG code) {
  // The answer depends on the device for these three codes, so a null device gets 0; the codes in
  // the list below need no device.
  if (code >= 4800 && code <= 4802) return p && p->appEscapeMode == 1 ? 1 : 0;
  static const ULONG kServed[] = {8,     17,    19,    10000, 10001, 11000, 11001, 11020, 11021, 11023, 11024,
                                  11025, 11030, 11031, 11032, 11033, 11034, 11036, 11037, 11038, 11040, 11041,
                                  11042, 11043, 11044, 11045, 11046, 11047, 11048, 11050, 11051, 11052, 11060,
                                  11070, 11071, 11072, 11073, 11074, 11075, 11080, 11081, 11100, 11200, 11300};
  return std::find(std::begin(kServed), std::end(kServed), code) != std::end(kServed) ? 1 : 0;
}

ULONG StrataEscape(StrataPdev* p, ULONG code, ULONG n, const void* in, ULONG outSize, void* out) {
  if (!ValidPdev(p) || !QueryStrataEscapeSupport(p, code)) return 0;
  const BYTE* bytes = static_cast<const BYTE*>(in);
  // The input is itself a code, read as a 16-bit word, and the answer is whether that code is
  // served.
  if (code == 8) return in && n >= 2 ? QueryStrataEscapeSupport(p, ze::LoadLe<uint16_t>(bytes)) : 0;
  const bool noInput = code == 4800 || code == 4802 || code == 11023 || code == 10000 || code == 10001 ||
                       code == 11036 || code == 11037 || code == 11300;
  if ((code == 4800 || code == 4802 || code == 11023) && (!out || !outSize)) return 0;
  if (!noInput && (!in || !n)) return 0;
  // Longer input is refused as well as shorter: 11051 with 12 bytes returns 0.
  if (const ULONG exact = ExactSize(code); exact && n != exact) return 0;
  if (const int slot = TextSlot(code); slot >= 0) {
    // These three refuse a text whose first byte is zero, which leaves the slot as it was.
    if ((code == 11020 || code == 11021 || code == 11024) && bytes[0] == 0) return 0;
    return Store(p->texts[slot], in, n) ? 1 : 0;
  }
  if (const int slot = BlockSlot(code); slot >= 0) {
    StoredBlock& b = p->transformBlocks[slot];
    if (b.data) return 1;  // the first delivery of a code holds for the whole device
    // A block that is too large or cannot be allocated is dropped, yet the code still answers 1.
    if (!Store(b, in, n)) return 1;
    // With colour download on, these four are stored without a transform until
    // RenewColourTransforms runs.
    const bool deferred = p->colorDownload && (code == 11040 || code == 11041 || code == 11070 || code == 11071);
    auto copy = reinterpret_cast<PFN_CopyColorTransformMToH>(p->colorEntries[kCopyColorTransformMToH]);
    if (!deferred && p->colorModule && copy && Readable(b)) {
      HANDLE& h = p->transforms[HandleOfBlock(slot)];
      auto release = reinterpret_cast<PFN_FreeColorTransform>(p->colorEntries[kFreeColorTransform]);
      // A block of the other slot with this handle may have made a transform already; it is
      // released before the new one takes its place.
      if (h && release) h = release(h);
      h = copy(b.data);
    }
    return 1;
  }
  switch (code) {
    case 17: {
      if (n < 4) return 0;
      LONG count = ze::LoadLe<int32_t>(bytes);
      // Brought into 1 to 99: 0 becomes 1 and 150 becomes 99. The caller gets back the count that
      // was applied.
      count = count <= 0 ? 1 : std::min<LONG>(count, 99);
      p->copies = count;
      if (out && outSize >= 4) ze::StoreLe<int32_t>(static_cast<BYTE*>(out), count);
      return 1;
    }
    case 19: {
      if (n < 2) return 0;
      const ULONG count = ze::LoadLe<uint16_t>(bytes);
      // The first word gives the length of the data after it: 10 bytes can carry a count of 8,
      // while a count of 9 is refused.
      if (n < count + 2) return 0;
      DWORD written = 0;
      return StrataWriteSpool(p, bytes + 2, count, &written) || count == 0 ? 1 : 0;
    }
    case 4800:
      if (outSize == 2) ze::StoreLe<int16_t>(static_cast<BYTE*>(out), static_cast<int16_t>(p->appEscapeMode));
      else if (outSize == 4) ze::StoreLe<int32_t>(static_cast<BYTE*>(out), p->appEscapeMode);
      return 1;
    case 4801: {
      // A wrong size or mode changes nothing but still answers 1. Of a four-byte input the low
      // word is read.
      if (n != 2 && n != 4) return 1;
      const SHORT mode = ze::LoadLe<int16_t>(bytes);
      if (mode < 0 || mode > 2) return 1;
      p->appPlaneMode = mode;
      ForgetScreenedBrushes(p);
      // Mode 1 sets the last page plane aside and draws into a zeroed one. The check for a saved
      // plane keeps a repeated mode 1 from overwriting it; leaving the mode frees the temporary
      // plane and puts the saved one back.
      if (mode == 1 && !p->savedPagePlaneK && p->pagePlanes[3] && p->pagePlaneBytes) {
        auto* fresh = static_cast<BYTE*>(GlobalAlloc(GPTR, p->pagePlaneBytes));
        if (fresh) p->savedPagePlaneK = p->pagePlanes[3], p->pagePlanes[3] = fresh;
      } else if (mode != 1 && p->savedPagePlaneK) {
        GlobalFree(p->pagePlanes[3]);
        p->pagePlanes[3] = p->savedPagePlaneK;
        p->savedPagePlaneK = nullptr;
      }
      return 1;
    }
    case 4802: {
      // The answer is 64 bytes of text followed by two 32-bit numbers at offsets 64 and 68.
      if (outSize < 72) return 0;
      auto* o = static_cast<BYTE*>(out);
      std::memset(o, 0, 72);
      // Model record bytes 1994, 2122 and 2124: its capability part starts
      // at record byte 16.
      const BYTE* caps = reinterpret_cast<const BYTE*>(&p->caps);
      char16_t wide[32] = {};
      size_t len = 0;
      while (len < 31 && (wide[len] = ze::LoadLe<uint16_t>(caps + 1978 + 2 * len))) ++len;
      const std::string ansi = ze::Utf16ToCodePage(CP_ACP, std::u16string_view(wide, len));
      // At most 63 bytes are copied into the cleared buffer, so the text stays terminated even if
      // the code page needs several bytes per character.
      std::memcpy(o, ansi.data(), std::min<size_t>(ansi.size(), 63));
      ze::StoreLe<int32_t>(o + 64, ze::LoadLe<int16_t>(caps + 2106));
      ze::StoreLe<int32_t>(o + 68, ze::LoadLe<int16_t>(caps + 2108));
      return 1;
    }
    case 10000: p->pdevFlags |= kPdevAppBracket; return 1;
    case 10001: p->pdevFlags &= ~kPdevAppBracket; return 1;
    case 11023:
      if (outSize < 4) return 0;
      ze::StoreLe<uint32_t>(static_cast<BYTE*>(out), p->jobId);
      return 1;
    case 11036:
    case 11037:
    case 11038: {
      // One code sets bit 0x8, one clears it and 11038 only reads: a word of 0x0001 becomes 0x0009
      // under 11036. The answer is the resulting word, so it can be 0 on success.
      LONG word = DmGet16(p->devmode, dmo::optionWord);
      if (code == 11036) word |= 0x8;
      if (code == 11037) word &= ~0x8;
      DmSet16(p->devmode, dmo::optionWord, word);
      return static_cast<ULONG>(word & 0xFFFF);
    }
    case 11044:
    case 11045:
    case 11080:
    case 11081: return Curves(p, code, n, bytes);
    case 11046: p->colorDownload = ze::LoadLe<uint32_t>(bytes); return 1;
    case 11050: Store(p->overlayDib, in, n); return 1;
    case 11051:
      p->overlayX = ze::LoadLe<int32_t>(bytes);
      p->overlayY = ze::LoadLe<int32_t>(bytes + 4);
      return 1;
    case 11052: p->keyCommandEnabled = ze::LoadLe<uint32_t>(bytes); return 1;
    case 11060: Store(p->jobInfoBlock, in, n); return 1;
    case 11100: p->customUnitsInch = static_cast<LONG>(n); return 1;
    case 11200: {
      // Up to the terminator, and never past the input.
      std::u16string text;
      // An odd last byte is left out: 5 bytes give the characters at offsets 0 and 2.
      for (ULONG i = 0; i + 1 < n; i += 2) {
        const char16_t c = ze::LoadLe<uint16_t>(bytes + i);
        if (!c) break;
        text.push_back(c);
      }
      const std::string ansi = ze::Utf16ToCodePage(CP_ACP, text);
      Store(p->texts[kTextAppName], ansi.data(), static_cast<ULONG>(std::min<size_t>(ansi.size(), n)));
      return 1;
    }
    // The code is listed under noInput, so an empty input gets this far and sets the flag; any
    // other size clears it.
    case 11300: p->zeroSizeFlag = n == 0; return 1;
    default: return 0;
  }
}

void EnsureStrataScreens(StrataPdev* p) {
  // Missing colour screens rebuild both kinds with the default curves; otherwise the mono sets are
  // added only if theirs are missing.
  if (!ScreensBuilt(p)) BuildScreens(p, kDefaultCurves, kDefaultCurves, true, true);
  else if (!p->screenSets[kMonoScreens].planes[3].cells) BuildScreens(p, nullptr, kDefaultCurves, false, true);
}

void RenewColourTransforms(StrataPdev* p) {
  auto release = reinterpret_cast<PFN_FreeColorTransform>(p->colorEntries[kFreeColorTransform]);
  for (HANDLE& t : p->transforms)
    if (t && release) t = release(t);
  auto copy = reinterpret_cast<PFN_CopyColorTransformMToH>(p->colorEntries[kCopyColorTransformMToH]);
  // For each handle, the slot it is made from: handle 2 comes from slot 4 (11047) and handle 3
  // from slot 6 (11070).
  static const int kFrom[kTransformHandles] = {0, 1, 4, 6, 7, 8};
  if (p->colorModule && copy)
    for (int h = 0; h < kTransformHandles; ++h)
      if (Readable(p->transformBlocks[kFrom[h]])) p->transforms[h] = copy(p->transformBlocks[kFrom[h]].data);
  for (ScreenSet& s : p->screenSets) FreeScreenSet(&s);
  BuildScreens(p, p->keptCurvesSet ? p->keptCurves : kDefaultCurves, kDefaultCurves, true, true);
}

// Ownership passes with the pointers: each source is emptied, so freeing both devices later does
// not free a block twice. The copy count and colour download setting are not carried over here.
void MoveStrataEscapeData(StrataPdev* from, StrataPdev* to) {
  auto move = [](StoredBlock& dst, StoredBlock& src) {
    Free(dst);
    dst = src;
    src = {};
  };
  for (int i = 0; i < kTextCount; ++i) move(to->texts[i], from->texts[i]);
  move(to->jobInfoBlock, from->jobInfoBlock);
  move(to->overlayDib, from->overlayDib);
  for (int i = 0; i < kTransformBlocks; ++i) move(to->transformBlocks[i], from->transformBlocks[i]);
  to->overlayX = from->overlayX, to->overlayY = from->overlayY;
  to->keyCommandEnabled = from->keyCommandEnabled;
  to->zeroSizeFlag = from->zeroSizeFlag;
}

void FreeStrataEscapeData(StrataPdev* p) {
  for (StoredBlock& b : p->texts) Free(b);
  Free(p->jobInfoBlock);
  Free(p->overlayDib);
  FreeColorTransformBlobs(p);
}

#include "driver/pcl/gdi/escapes.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "driver/common/gdi/module_entries.h"
#include "driver/pcl/gdi/spool.h"
#include "platform/memory/memory.h"

namespace {

enum class Store { kText, kExact, kZeroByte };

struct Storing {
  ULONG code;
  EscapeSlot slot;
  Store how;
  bool freeFirst;  // the old buffer goes before the input is looked at
  ULONG cap;
};

const Storing kStoring[] = {
    {10100, kEscFontSubst, Store::kExact, false, kMaxFontSubstEntries * kFontSubstEntrySize},
    {11000, kEscJobName, Store::kText, false, kMaxEscapePayload},
    {11001, kEscPrintFile, Store::kText, false, kMaxEscapePayload},
    {11011, kEscColour1, Store::kExact, false, kMaxColourFile},
    {11012, kEscColour2, Store::kExact, false, kMaxColourFile},
    {11024, kEscDocName, Store::kText, false, kMaxEscapePayload},
    {11029, kEsc11029, Store::kText, true, kMaxEscapePayload},
    {11030, kEscPort, Store::kText, true, kMaxEscapePayload},
    {11032, kEsc11032, Store::kExact, false, kMaxEscapePayload},
    {11033, kEsc11033, Store::kText, false, kMaxEscapePayload},
    {11034, kEsc11034, Store::kText, false, kMaxEscapePayload},
    {11035, kEsc11035, Store::kText, false, kMaxEscapePayload},
    {11036, kEsc11036, Store::kText, false, kMaxEscapePayload},
    {11039, kEscTime, Store::kText, true, kMaxEscapePayload},
    {11040, kEscHost, Store::kText, true, kMaxEscapePayload},
    {11041, kEscMac, Store::kText, true, kMaxEscapePayload},
    {11042, kEsc11042, Store::kText, false, kMaxEscapePayload},
    {11043, kEsc11043, Store::kText, false, kMaxEscapePayload},
    {11050, kEsc11050, Store::kExact, true, kMaxEscapePayload},
    {11051, kEsc11051, Store::kExact, false, kMaxEscapePayload},
    {11052, kEsc11052, Store::kExact, false, kMaxEscapePayload},
    {11053, kEsc11053, Store::kExact, false, kMaxEscapePayload},
    {11054, kEsc11054, Store::kExact, true, kMaxEscapePayload},
    {11056, kEsc11056, Store::kExact, true, kMaxEscapePayload},
    {11057, kEsc11057, Store::kZeroByte, true, kMaxEscapePayload},
};

const Storing* StoringOf(ULONG code) {
  for (const Storing& s : kStoring)
    if (s.code == code) return &s;
  return nullptr;
}

void FreeSlot(EscapeBuffer& e) {
  ze::FreeGlobalBlock(e.data);
  e = {};
}

ULONG StorePayload(PclPdev* p, const Storing& s, ULONG size, const void* input) {
  EscapeBuffer& e = p->escapes[s.slot];
  if (s.freeFirst) FreeSlot(e);
  if (!input || !size || size > s.cap) return 0;
  // The caps keep size + 2 far from wrapping.
  const ULONG extra = s.how == Store::kText ? 2 : s.how == Store::kZeroByte ? 1 : 0;
  BYTE* copy = static_cast<BYTE*>(GlobalAlloc(GPTR, size + extra));
  FreeSlot(e);
  if (!copy) return 0;
  std::memcpy(copy, input, size);
  e = {copy, size + extra};
  if (s.code == 10100) p->fontSubstCount = size / kFontSubstEntrySize;
  return 1;
}

template <typename T>
void Put(BYTE* out, size_t at, T v) {
  std::memcpy(out + at, &v, sizeof v);
}

// A wide text of the DEVMODE copied with its NUL into a field of `chars`.
void PutText(BYTE* out, size_t at, const DriverDevmode& dm, size_t from, size_t chars) {
  std::memcpy(out + at, dm.bytes() + from, 2 * chars);
  out[at + 2 * chars - 2] = out[at + 2 * chars - 1] = 0;
}

ULONG WatermarkAnswer(PclPdev* p, ULONG size, const void* input, ULONG outSize, void* output) {
  if (input && size) {
    // At most 64 characters with the NUL, inside the input.
    const BYTE* in = static_cast<const BYTE*>(input);
    const ULONG limit = std::min<ULONG>(size, 128);
    ULONG end = 0;
    while (end + 1 < limit && (in[end] || in[end + 1])) end += 2;
    if (end + 1 >= limit) return 0;
    BYTE* text = p->devmode.watermarkText.b;
    std::memset(text, 0, sizeof p->devmode.watermarkText.b);
    std::memcpy(text, in, end);
  }
  if (!output) return 1;
  if (outSize < kWatermarkAnswerSize) return 0;
  BYTE* out = static_cast<BYTE*>(output);
  const DriverDevmode& dm = p->devmode;
  Put<WORD>(out, 16, dm.watermarkSize.get());
  Put<WORD>(out, 18, dm.watermarkAngle.get());
  Put<DWORD>(out, 20, dm.watermarkColor.get());
  Put<WORD>(out, 24, dm.watermarkX.get());
  Put<WORD>(out, 28, dm.watermarkY.get());
  // The name's answer field is as wide as the text's: it takes the name and
  // the start of the text after it.
  PutText(out, 32, dm, offsetof(DriverDevmode, watermarkName), 64);
  PutText(out, 160, dm, offsetof(DriverDevmode, watermarkFace), 32);
  PutText(out, 224, dm, offsetof(DriverDevmode, watermarkText2), 32);
  PutText(out, 288, dm, offsetof(DriverDevmode, watermarkText), 64);
  Put<DWORD>(out, 416, dm.watermarkWeight.get());
  out[420] = static_cast<BYTE>(dm.watermarkItalic.get());
  out[421] = static_cast<BYTE>(dm.watermarkCharSet.get());
  Put<WORD>(out, 492, dm.watermarkPosition.get());
  Put<WORD>(out, 494, dm.watermarkFrame.get());
  Put<WORD>(out, 496, dm.jobInfoTextFlags.get());
  return dm.watermarkFlags.get();
}

}  // namespace

bool IsSupportedEscape(ULONG code) {
  switch (code) {
    case 8: case 17: case 19: case 10000: case 10001: case 10100: case 10200: case 11000: case 11001:
    case 11100: return true;
    default: break;
  }
  return (code >= 11010 && code <= 11012) || code == 11023 || code == 11024 || code == 11029 || code == 11030 ||
         (code >= 11032 && code <= 11047) || (code >= 11050 && code <= 11057) || (code >= 11200 && code <= 11204);
}

ULONG PclEscape(PclPdev* p, ULONG code, ULONG size, const void* input, ULONG outSize, void* output) {
  if (!IsSupportedEscape(code)) return 0;
  if (!input) size = code == 11100 ? size : 0;
  const BYTE* in = static_cast<const BYTE*>(input);
  if (code == QUERYESCSUPPORT) {
    if (size < 2) return 0;
    WORD asked;
    std::memcpy(&asked, in, 2);
    return IsSupportedEscape(asked) ? 1 : 0;
  }
  if (!ValidPdev(p)) return 0;
  if (const Storing* s = StoringOf(code)) return StorePayload(p, *s, size, input);
  switch (code) {
    case SETCOPYCOUNT: {
      if (size < 4) return 0;
      DWORD v;
      std::memcpy(&v, in, 4);
      p->copies = v == 0 ? 1 : v < 99 ? v : 99;
      if (output && outSize >= 4) std::memcpy(output, &p->copies, 4);
      return 1;
    }
    case PASSTHROUGH: {
      if (size < 2) return 0;
      WORD n;
      std::memcpy(&n, in, 2);
      if (static_cast<ULONG>(n) + 2 > size || !p->spool) return 0;
      DWORD written;
      return PclWriteSpool(p, in + 2, n, &written) ? 1 : 0;
    }
    case 10000: p->status |= kStatusWatermarkBracket; return 1;
    case 10001: p->status &= ~kStatusWatermarkBracket; return 1;
    case 10200: {
      if (size != 148) return 0;
      static const Storing kOs = {10200, kEscOsVersion, Store::kExact, false, 148};
      return StorePayload(p, kOs, size, input);
    }
    case 11010:
      if (size < kOverlayRecordSize || p->overlayCount >= kMaxOverlays) return 0;
      std::memcpy(p->overlays[p->overlayCount++], in, kOverlayRecordSize);
      return 1;
    case 11023:
      if (!output || outSize < 4) return 0;
      std::memcpy(output, &p->jobId, 4);
      return 1;
    case 11037: return (p->status & kStatusDocStarted) ? 1 : 0;
    case 11038: return p->devmode.jobInfoWatermarkFlags.get();
    case 11044: return 0;
    case 11045: return WatermarkAnswer(p, size, input, outSize, output);
    case 11046: p->status |= kStatusSecondBracket; return 1;
    case 11047: p->status &= ~kStatusSecondBracket; return 1;
    case 11055: {
      if (size < 4) return 0;
      LONG v;
      std::memcpy(&v, in, 4);
      auto& flags = p->devmode.jobInfoWatermarkFlags;
      flags.set(static_cast<WORD>((flags.get() & ~1u) | (v ? 1u : 0u)));
      return 1;
    }
    case 11100: p->paperCode11100 = static_cast<WORD>(size); return 1;
    case 11200:
    case 11202: return 1;
    case 11201: {
      if (size < kDriverDevmodeSize || !output || outSize < 2) return 0;
      const auto* dm = reinterpret_cast<const DriverDevmode*>(in);
      if (static_cast<ULONG>(dm->pub.dmSize.get()) + dm->pub.dmDriverExtra.get() != kDriverDevmodeSize) return 0;
      ze::StoreLe<int16_t>(static_cast<BYTE*>(output), JobCollate(*dm));
      return 1;
    }
    case 11203: return 0;
    case 11204: {
      // A DEVMODE that reaches at least to the end of the long paper's margin.
      constexpr size_t kMargin = offsetof(DriverDevmode, longPaperMargin);
      if (size < kMargin + sizeof(ze::Le16) || !output || outSize < 2) return 0;
      std::memcpy(output, in + kMargin, sizeof(ze::Le16));
      return 1;
    }
    default: return 0;
  }
}

ULONG DrvEscape(SURFOBJ* so, ULONG code, ULONG size, PVOID input, ULONG outSize, PVOID output) {
  auto* p = so ? reinterpret_cast<PclPdev*>(so->dhpdev) : nullptr;
  return PclEscape(p, code, size, input, outSize, output);
}

ULONG DrvDrawEscape(SURFOBJ*, ULONG code, void*, RECTL*, ULONG size, PVOID input) {
  return DrawEscapeAnswer(code, size, input);
}

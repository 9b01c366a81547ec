// DeviceCapabilities: the core driver answers first; the plug-in corrects
// what depends on the model and the printer's installed options. The
// model's shared record is never written: the installed finisher is a bit
// of this call's own copy.

#include <algorithm>
#include <string>
#include <vector>

#include "platform/module/module.h"
#include "platform/spooler/printer_interface.h"
#include "platform/strings/wide.h"
#include "xpsplugin/com/xps_install.h"
#include "xpsplugin/devmode/xps_devmode.h"
#include "xpsplugin/modeldata/xps_device_options.h"
#include "xpsplugin/modeldata/xps_lookups.h"
#include "xpsplugin/modeldata/xps_paths.h"

namespace {

// Both sizes count characters per fixed-width slot, so entry i starts at i times the size; the bin
// name calls below are given twice the figure, as bytes.
constexpr size_t kNameChars = kCapPaperNameChars;  // 64
constexpr size_t kBinChars = kCapBinNameChars;     // 24

bool SameNoCase(std::u16string_view a, std::u16string_view b) { return ze::EqualsNoCase(a, b); }

}  // namespace

// Counting and filling share one walk: with a null `out` it returns the number of entries that a
// second call with the same options writes, so the caller must size the buffer from that count.
DWORD BuildBinList(WORD capability, void* out, const XpsModelCaps* caps, const XpsDeviceOptions& options) {
  if (!caps) return 0;
  const WORD s = options.sourceOption;
  // The low byte is the number of extra trays, while bit 0x100 stands apart and admits source 258.
  const int trays = s & 0xFF;
  DWORD n = 0;
  // Positions from 256 up mean row `position - 256` of the extra sources, lower ones a row of the
  // ordinary sources. The slot is zeroed first so no old text follows a shorter name.
  auto put = [&](SHORT id, LONG position) {
    if (out && capability == DC_BINS) static_cast<WORD*>(out)[n] = static_cast<WORD>(id);
    if (out && capability == DC_BINNAMES) {
      WCHAR* name = static_cast<WCHAR*>(out) + n * kBinChars;
      std::fill(name, name + kBinChars, 0);
      if (position >= 256)
        XpsGetExtraPaperSourceName(caps, position - 256, name, kBinChars * 2);
      else
        XpsGetPaperSourceName(caps, position, name, kBinChars * 2);
    }
    ++n;
  };
  const LONG count = std::min<LONG>(caps->sources.count.get(), kMaxListEntries);
  // Id 7 goes first wherever the model lists it, and the second pass skips it so it isn't listed
  // twice.
  for (LONG i = 0; i < count; ++i)
    if (XpsGetPaperSourceId(caps, i) == 7) put(7, i);
  for (LONG i = 0; i < count; ++i) {
    const SHORT id = XpsGetPaperSourceId(caps, i);
    if (id == 7) continue;
    if (id == 258 && !(s & 0x100)) continue;
    // Ids 259 to 262 need 1 to 4 trays. With 2 trays, 259 and 260 stay, while 261 is dropped
    // because 2 < 3.
    if (id >= 259 && id <= 262 && trays < id - 258) continue;
    put(id, i);
  }
  const LONG extra = std::min<LONG>(caps->extraSources.count.get(), kXpsExtraSourceRows);
  for (LONG i = 0; i < extra; ++i) put(XpsGetExtraPaperSourceId(caps, i), 256 + i);
  return n;
}

// Works in place, from the entry's text to a printer form of that name, then from the form to a
// model paper, by number or else by size.
void ReplacePaperNames(HANDLE printer, const XpsModelCaps* caps, LPWSTR names, DWORD count) {
  if (!caps || !names) return;
  std::vector<XpsPrinterForm> forms(512);
  const DWORD got = XpsGetPrinterForms(printer, forms.data(), static_cast<DWORD>(forms.size()));
  if (got == 0xFFFFFFFF || got == 0) return;
  const DWORD formCount = std::min<DWORD>(got, static_cast<DWORD>(forms.size()));
  const LONG papers = std::min<LONG>(caps->papers.count.get(), kMaxPapers);
  LONG written = 0;
  for (DWORD i = 0; i < count && written + 1 < papers; ++i) {
    WCHAR* entry = names + i * kNameChars;
    // A name may fill all 64 characters without a terminator, so the search for its end stops at
    // the slot's edge.
    const std::u16string text(entry, std::find(entry, entry + kNameChars, 0));
    DWORD form = formCount;
    for (DWORD f = 0; f < formCount && form == formCount; ++f)
      if (SameNoCase(forms[f].name, text)) form = f;
    // A name that matches no form keeps the core driver's name.
    if (form == formCount) continue;
    // Form numbers start at 1: forms[0] is number 1. Up to 118 the number is looked up directly as
    // a paper id; if the model lacks it, the size search below takes over.
    const LONG number = static_cast<LONG>(form) + 1;
    WCHAR name[kNameChars] = {};
    if (number <= 118 && XpsFindPaperSizeIndex(caps, number) >= 0) {
      XpsFormatPaperSizeName(caps, XpsFindPaperSizeIndex(caps, number), name, nullptr, 0, 0, FALSE);
      std::copy(name, name + kNameChars, entry);
      entry[kNameChars - 1] = 0;
      ++written;
      continue;
    }
    for (LONG p = 0; p < papers; ++p) {
      if (XpsGetPaperSizeId(caps, p) <= 256) continue;
      WORD pair[2] = {};
      if (!XpsGetPaperOrientedSize(caps, p, 1, pair)) continue;
      // 254 / 3 converts 1/300 inch to thousandths of a millimetre: 2550 gives 215900. The
      // division truncates, and a difference of up to 9 still matches.
      const LONG w = pair[0] * 254 / 3, h = pair[1] * 254 / 3;
      if (std::abs(w - forms[form].width) > 9 || std::abs(h - forms[form].length) > 9) continue;
      XpsFormatPaperSizeName(caps, p, name, nullptr, 0, 0, FALSE);
      name[kNameChars - 1] = 0;
      bool taken = false;
      // Earlier entries already carry their new names, so this keeps two entries from getting the
      // same one; a taken name leaves the entry as it was. The first paper of matching size ends
      // the search either way.
      for (DWORD e = 0; e < i && !taken; ++e) {
        const WCHAR* earlier = names + e * kNameChars;
        taken = SameNoCase(std::u16string_view(earlier, std::find(earlier, earlier + kNameChars, 0) - earlier), name);
      }
      if (!taken) {
        std::copy(name, name + kNameChars, entry);
        ++written;
      }
      break;
    }
  }
}

// `old` is stored first, so each early S_OK return leaves the core driver's answer standing.
HRESULT OemDeviceCapabilities(POEMUIOBJ, HANDLE printer, PWSTR, WORD capability, PVOID output, PDEVMODEW,
                              PVOID oem, DWORD old, DWORD* result) {
  if (!result) return E_POINTER;
  *result = old;
  // Other capabilities leave here, before any model data or string library is loaded.
  switch (capability) {
    case DC_MINEXTENT: case DC_MAXEXTENT: case DC_BINS: case DC_DUPLEX: case DC_BINNAMES: case DC_TRUETYPE:
    case DC_PAPERNAMES: case DC_ORIENTATION: case DC_COLLATE: case DC_PRINTRATE: case DC_PRINTRATEUNIT:
    case DC_MEDIAREADY: case DC_STAPLE: case DC_PRINTRATEPPM: case DC_COLORDEVICE: break;
    default: return S_OK;
  }
  const auto* part = static_cast<const OemDevmodePart*>(oem);
  if (!part || part->dwSignature.get() != kOemDevmodeSignature) return S_OK;
  WCHAR model[32];
  part->modelName.copy(model, 32);
  HMODULE strings = XpsLoadStringLibrary(model);
  struct Free {
    HMODULE m;
    ~Free() {
      if (m) FreeLibrary(m);
    }
  } freeStrings{strings};
  const XpsModelCaps* shared = XpsGetModelCaps(model);
  if (!shared) return S_OK;
  XpsModelCaps caps = *shared;
  XpsDeviceOptions options{};
  XpsReadDeviceOptions(printer, &options, model);
  if (strings) {
    XpsLoadAllPaperNames(strings);
    XpsLoadPaperSourceNames(strings);
  }
  const bool finisher = options.deviceOption & 0x1;
  caps.finisherType.set(finisher ? (caps.finisherType.get() | kFinisherInstalled)
                                 : (caps.finisherType.get() & ~kFinisherInstalled));
  const DWORD flags = caps.flags.get();
  // Width goes in the low word, height in the high word: 100 by 148 gives 0x00940064. Without
  // limits the old answer stays.
  auto extent = [&](bool largest) -> DWORD {
    const SizeLimits* l = XpsGetCustomSizeLimits(&caps);
    if (!l) return old;
    const WORD w = static_cast<WORD>(largest ? l->maxWidthMm.get() : l->minWidthMm.get());
    const WORD h = static_cast<WORD>(largest ? l->maxHeightMm.get() : l->minHeightMm.get());
    return static_cast<DWORD>(w) | (static_cast<DWORD>(h) << 16);
  };
  switch (capability) {
    case DC_MINEXTENT: *result = extent(false); break;
    case DC_MAXEXTENT: *result = extent(true); break;
    case DC_BINS:
    case DC_BINNAMES:
      *result = BuildBinList(capability, output, &caps, options);
      return output ? S_DEVCAP_OUTPUT_FULL_REPLACEMENT : S_OK;
    case DC_DUPLEX: *result = (options.deviceOption & 0x8) ? 1 : 0; break;
    // 15 is all four DCTT_ bits (1 + 2 + 4 + 8); 1 is DCTT_BITMAP alone.
    case DC_TRUETYPE: *result = (flags & kCapResidentFont) ? 15 : 1; break;
    case DC_PAPERNAMES:
    case DC_MEDIAREADY:
      // Names are rewritten only when the core driver filled a buffer; a count query or its
      // failure value passes through, and `old` is also the number of entries to walk.
      if (output && old != 0xFFFFFFFF) {
        ReplacePaperNames(printer, &caps, static_cast<LPWSTR>(output), old);
        return S_DEVCAP_OUTPUT_FULL_REPLACEMENT;
      }
      break;
    case DC_ORIENTATION: *result = part->landscapeNormal.get() ? 90 : 270; break;
    case DC_COLLATE: *result = 1; break;
    case DC_PRINTRATE:
    case DC_PRINTRATEPPM: *result = caps.pagesPerMinute.get(); break;
    // 1 is PRINTRATEUNIT_PPM, which is why DC_PRINTRATE can share the pages-per-minute figure
    // above.
    case DC_PRINTRATEUNIT: *result = 1; break;
    case DC_STAPLE: *result = finisher ? 1 : 0; break;
    case DC_COLORDEVICE: *result = (flags & kCapMonochrome) ? 0 : 1; break;
    default: break;
  }
  return S_OK;
}

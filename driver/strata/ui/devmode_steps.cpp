// The DEVMODE steps the Strata module's entries share: stamps, the printer's
// default, the copies in and out of the caller's DEVMODEs, the language
// modules of a model and the no-sheet document DEVMODE.

#include <algorithm>
#include <cstring>
#include <string>

#include "driver/core/cap_ini.h"
#include "driver/core/devmode_merge.h"
#include "driver/core/module_state.h"
#include "driver/strata/modeldata/strata_items.h"
#include "driver/strata/modeldata/strata_model_data.h"
#include "driver/strata/modeldata/strata_resources.h"
#include "driver/strata/ui/strata_ui.h"
#include "platform/files/paths.h"
#include "platform/memory/memory.h"

// The four words identify the model data the DEVMODE was built from. The last two are zeroed here
// and not compared by HasCurrentStrataStamp.
void WriteStrataStamp(StrataDevmode& dm, const DataStamp& stamp) {
  for (int i = 0; i < 4; ++i) dm.dataStamp[i].set(static_cast<int16_t>(stamp.words[i].get()));
  dm.dataStamp[4].set(0);
  dm.dataStamp[5].set(0);
}

bool HasCurrentStrataStamp(const DEVMODEW* dm, const DataStamp& stamp) {
  // The size must match exactly before the cast, because the stamp lies in the private part and a
  // shorter DEVMODE would be read past its end.
  if (!dm || ze::spooler::DevmodeSize(dm) != kStrataDevmodeSize) return false;
  const auto* s = reinterpret_cast<const StrataDevmode*>(dm);
  for (int i = 0; i < 4; ++i)
    if (static_cast<WORD>(s->dataStamp[i].get()) != stamp.words[i].get()) return false;
  return true;
}

// The stamp is cleared first, so words the loader does not fill are zero and not stack contents.
DataStamp CurrentStrataStamp(LPCWSTR driverName) {
  DataStamp stamp;
  std::memset(&stamp, 0, sizeof stamp);
  LoadStrataModelData(driverName, &stamp, FALSE);
  return stamp;
}

BOOL BuildStrataDefaultForPrinter(StrataDevmode* out, LPCWSTR device, HANDLE printer, const DataStamp& stamp) {
  if (!out) return FALSE;
  // The output is cleared before anything can fail, so after FALSE the caller holds zeros or a
  // partly built DEVMODE, never its old contents.
  std::memset(out, 0, sizeof *out);
  const ze::GlobalBlock info(GetPrinterDriverAlloc(printer, 2));
  if (!info) return FALSE;
  const auto* driver = static_cast<const DRIVER_INFO_2W*>(info.get());
  // The model is the driver's name, not the printer's, which the user can change.
  const std::u16string model = driver->pName ? driver->pName : u"";
  if (!BuildStrataDefaultDevmode(out, StrataGetModelCaps(model.c_str()), device, model.c_str())) return FALSE;
  WriteStrataStamp(*out, stamp);
  return TRUE;
}

void CopyStrataDevmodeParts(StrataDevmode* dst, const DEVMODEW* src) {
  if (!dst || !src) return;
  const WORD srcSize = src->dmSize.get(), srcExtra = src->dmDriverExtra.get();
  // A shorter public header overwrites only its own length: with a dmSize 32 below
  // sizeof(DEVMODEW), the last 32 header bytes of the destination stay.
  const size_t pub = std::min<size_t>(srcSize, sizeof(DEVMODEW));
  // The header words stay the destination's: only the settings come over.
  const WORD spec = dst->pub.dmSpecVersion.get(), version = dst->pub.dmDriverVersion.get();
  std::memcpy(dst, src, pub);
  dst->pub.dmSpecVersion.set(spec);
  dst->pub.dmDriverVersion.set(version);
  dst->pub.dmSize.set(sizeof(DEVMODEW));
  dst->pub.dmDriverExtra.set(kStrataDriverExtra);
  // The private part is taken only behind a header of exactly this size and with at least 664
  // bytes; otherwise the destination keeps its own private settings. A longer private part is cut
  // to kStrataDriverExtra.
  if (srcSize == sizeof(DEVMODEW) && srcExtra > 663)
    std::memcpy(reinterpret_cast<BYTE*>(dst) + sizeof(DEVMODEW), reinterpret_cast<const BYTE*>(src) + srcSize,
                std::min<size_t>(srcExtra, kStrataDriverExtra));
}

BOOL CopyStrataDevmodeOut(const StrataDevmode& dm, const DEVMODEW* tmpl, DEVMODEW* out, DWORD outBytes) {
  if (!out) return FALSE;
  // Without a template and with enough room the whole DEVMODE is copied as it is. A smaller buffer
  // goes through the merge, which is given its size.
  if (!tmpl && outBytes >= sizeof dm) {
    std::memcpy(out, &dm, sizeof dm);
    return TRUE;
  }
  // The shared merge reads only the public header of what it is given when
  // a template names the sizes; the Strata DEVMODE is its own template.
  return ConvertDevmodeMerge(reinterpret_cast<const DriverDevmode*>(&dm), tmpl ? tmpl : &dm.pub, out, outBytes);
}

namespace {

constexpr DWORD kNameChars = 40;

std::u16string ModuleName(int item, LPCWSTR model, const char16_t* fallback) {
  WCHAR name[kNameChars] = {};
  if (!StrataReadDataItem(item, DriverModule(), model, name, kNameChars) || !name[0]) return fallback;
  return name;
}

HMODULE LoadFromFolder(const std::u16string& name) {
  // Folder and name are joined without a separator, so the folder has to end in one.
  WCHAR folder[MAX_PATH] = {};
  if (!GetUiModuleDirectory(folder, MAX_PATH)) return nullptr;
  const std::u16string path = std::u16string(folder) + name;
  return StrataLoadResourceLibrary(path.c_str());
}

}  // namespace

StrataResourceModules LoadStrataResourceModules(LPCWSTR model, bool withDialogs) {
  static constexpr char16_t kStrings[] = u"ZEHSS%s.DLL", kDialogs[] = u"ZEHSR%s.DLL";
  StrataResourceModules m;
  m.strings = LoadFromFolder(ModuleName(11, model, kStrings));
  // A name from the model's data may not load, so the general name is tried before giving up. The
  // result can still be null, which callers must expect.
  if (!m.strings) m.strings = LoadFromFolder(kStrings);
  if (withDialogs) {
    m.dialogs = LoadFromFolder(ModuleName(12, model, kDialogs));
    if (!m.dialogs) m.dialogs = LoadFromFolder(kDialogs);
  }
  return m;
}

void FreeStrataResourceModules(StrataResourceModules& m) {
  // When the dialogs were borrowed from the strings module the handles are equal, and the module
  // is freed once, by the next line.
  if (m.dialogs && m.dialogs != m.strings) FreeResourceLibrary(m.dialogs);
  if (m.strings) FreeResourceLibrary(m.strings);
  m = {};
}

LONG StrataFillDocumentDevmode(DOCUMENTPROPERTYHEADER* h, const PRINTER_INFO_2W* printer, const DataStamp& stamp,
                               DWORD outBytes) {
  // Without an output buffer the caller is only asking for the size.
  if (!h->pdmOut) return static_cast<LONG>(h->cbOut);
  LPCWSTR name = h->pszPrinterName ? h->pszPrinterName : printer->pPrinterName;
  StrataDevmode d;
  if (!BuildStrataDefaultForPrinter(&d, name, h->hPrinter, stamp)) return -1;
  // Settings are layered: the model's default, then the printer's DEVMODE, then the caller's. The
  // printer's is skipped when its stamp shows that it was built from other model data.
  if (HasCurrentStrataStamp(printer->pDevMode, stamp)) MergeStrataDevmode(&d, printer->pDevMode, kStrataDevmodeSize);
  const DWORD before = d.pub.dmFields.get();
  if ((h->fMode & DM_IN_BUFFER) && h->pdmIn) {
    StrataDevmode input;
    // The caller's settings are laid over a full default first, so a short or public-only DEVMODE
    // still becomes a complete one before it is merged.
    if (!BuildStrataDefaultForPrinter(&input, name, h->hPrinter, stamp)) return -1;
    CopyStrataDevmodeParts(&input, h->pdmIn);
    StrataApplyDeviceOptions(h->hPrinter, &input);
    MergeStrataDevmode(&d, &input, sizeof input);
  }
  // The merge may drop field bits that were valid before it, so both sets are joined: 0x3 before
  // and 0x9 after give 0xB.
  d.pub.dmFields.set(before | d.pub.dmFields.get());
  if (h->fMode & (DM_OUT_BUFFER | DM_UPDATE))
    CopyStrataDevmodeOut(d, (h->fMode & DM_IN_BUFFER) ? h->pdmIn : nullptr, h->pdmOut, outBytes);
  return 1;
}

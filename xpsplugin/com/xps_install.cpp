// The printer events: at initialisation the printer data the render
// filters read (their modules, cache and paper rules) and the printer's
// installed options from the installer's file. Printer data is written
// once per printer; the module INI is checked every time.

#include "xpsplugin/com/xps_install.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "driver/core/cap_ini.h"
#include "driver/core/lookups.h"
#include "driver/core/module_state.h"
#include "platform/base/handles.h"
#include "platform/files/file_io.h"
#include "platform/files/folders.h"
#include "platform/files/paths.h"
#include "platform/files/profile.h"
#include "platform/files/typed_value.h"
#include "platform/memory/memory.h"
#include "platform/module/module.h"
#include "platform/spooler/spooler.h"
#include "platform/system/file_modes.h"
#include "platform/strings/wide.h"
#include "xpsplugin/devmode/xps_devmode.h"
#include "xpsplugin/modeldata/xps_capability.h"
#include "xpsplugin/modeldata/xps_device_options.h"
#include "xpsplugin/settings/xps_installed_options.h"
#include "xpsplugin/settings/xps_loader_service.h"
#include "xpsplugin/modeldata/xps_family.h"
#include "xpsplugin/modeldata/xps_lookups.h"
#include "xpsplugin/modeldata/xps_model_data.h"
#include "xpsplugin/modeldata/xps_model_keys.h"
#include "xpsplugin/modeldata/xps_paths.h"

namespace {

// Until the spooler names them.
constexpr DWORD kPrinterAllAccess = 0x000F000C;
constexpr size_t kPaperRecordBytes = 72;

void SetDword(HANDLE printer, const char16_t* name, DWORD value) {
  SetPrinterDataW(printer, const_cast<LPWSTR>(name), REG_DWORD, reinterpret_cast<BYTE*>(&value), sizeof value);
}

// REG_SZ without a terminating NUL: the byte count is twice the characters.
void SetText(HANDLE printer, const char16_t* name, const std::u16string& text) {
  std::vector<BYTE> bytes(text.size() * 2);
  for (size_t i = 0; i < text.size(); ++i) ze::StoreLe<uint16_t>(&bytes[2 * i], text[i]);
  SetPrinterDataW(printer, const_cast<LPWSTR>(name), REG_SZ, bytes.data(), static_cast<DWORD>(bytes.size()));
}

// A data-file item of the model's section or [General], at most 39 characters.
std::u16string Item(int item, LPCWSTR model, const char16_t* fallback) {
  WCHAR value[40] = {};
  if (!XpsReadModuleDataItem(item, model, value, 40) || !value[0]) return fallback;
  return value;
}

bool HasValue(HANDLE printer, const char16_t* name) {
  DWORD type = 0, needed = 0;
  BYTE probe[4];
  const DWORD rc = GetPrinterDataW(printer, const_cast<LPWSTR>(name), &type, probe, sizeof probe, &needed);
  return rc == ERROR_SUCCESS || rc == ERROR_MORE_DATA;
}

void EnsureModuleIni() {
  if (!XpsIniPath() || !*XpsIniPath()) XpsInitIniPath();
  LPCWSTR ini = XpsIniPath();
  if (!FileExists(ini)) {
    HANDLE f = CreateFileW(ini, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (f != INVALID_HANDLE_VALUE) {
      const BYTE bom[2] = {0xFF, 0xFE};
      DWORD written = 0;
      WriteFile(f, bom, 2, &written, nullptr);
      CloseHandle(f);
    }
  }
  WritePrivateProfileStringW(u"Generic", u"This", u"Printer Driver INI File", ini);
  // Every user's sheets read the INI; only its owner writes it (never
  // everyone: one user's entries would steer another's jobs).
  SetFileReadableByAllW(ini);
}

// The records of the papers whose flag word has a bit of `mask`: the form
// the printer lists for the paper, the kind, the paper id. False when the
// forms cannot be read.
bool PaperRecords(HANDLE printer, const XpsModelCaps* caps, WORD mask, std::vector<BYTE>* out) {
  std::vector<XpsPrinterForm> forms(512);
  const DWORD got = XpsGetPrinterForms(printer, forms.data(), static_cast<DWORD>(forms.size()));
  if (got == 0xFFFFFFFF) return false;
  const DWORD formCount = std::min<DWORD>(got, static_cast<DWORD>(forms.size()));
  const XpsModelEntry* entry = XpsEntryOf(caps);
  const LONG papers = std::min<LONG>(caps->papers.count.get(), kMaxPapers);
  for (LONG i = 0; i < papers; ++i) {
    const WORD flags = static_cast<WORD>(XpsGetPaperFlags(caps, i));
    if (!entry || !(flags & mask)) continue;
    const SHORT id = static_cast<SHORT>(XpsGetPaperSizeId(caps, i));
    BYTE record[kPaperRecordBytes] = {};
    // The form the core driver lists for this paper: the first numbered form that maps to it.
    for (DWORD k = 1; k <= formCount; ++k) {
      if (MapFormToModelPaper(printer, caps, static_cast<LONG>(k)) != static_cast<WORD>(id)) continue;
      const XpsPrinterForm& f = forms[k - 1];
      for (size_t c = 0; c < 31 && f.name[c]; ++c) ze::StoreLe<uint16_t>(record + 2 * c, f.name[c]);
      break;
    }
    LONG kind = 0;
    if (mask == 0xF000) {
      const WORD b = flags & 0xF000;
      kind = b == 0x1000 ? 1 : b == 0x2000 ? 2 : b == 0x4000 ? 3 : 0;
    } else {
      const WORD b = flags & 0x0F00;
      kind = b == 0x100 ? 1 : b == 0x200 ? 2 : b == 0x300 ? 3 : 0;
    }
    ze::StoreLe<int32_t>(record + 64, kind);
    ze::StoreLe<int32_t>(record + 68, id);
    out->insert(out->end(), record, record + kPaperRecordBytes);
  }
  return true;
}

}  // namespace

BOOL InitXpsPrinterData(HANDLE printer, const PRINTER_INFO_2W* info) {
  if (!printer || !info || !info->pDriverName) return FALSE;
  WCHAR folder[260] = {};
  XpsGetCommonDataFolder(folder, 260);
  SHCreateDirectoryExW(nullptr, folder, nullptr);
  // The INI first: the model load writes entries into it, and a file made
  // by those writes would not be the UTF-16 one.
  EnsureModuleIni();
  LPCWSTR model = info->pDriverName;
  XpsLoadModelData(model, nullptr, FALSE);
  const XpsModelCaps* caps = XpsGetModelCaps(model);
  if (HasValue(printer, u"ZepPrinterData")) return FALSE;
  if (caps) {
    SetDword(printer, u"ZepPrinterData", caps->flags.get());
    for (const auto& [name, mask] : {std::pair{u"RotationInfo", WORD{0xF000}}, std::pair{u"SelectableFeedDirectInfo", WORD{0x0F00}}}) {
      std::vector<BYTE> records;
      if (PaperRecords(printer, caps, mask, &records) && !records.empty())
        SetPrinterDataW(printer, const_cast<LPWSTR>(name), REG_BINARY, records.data(), static_cast<DWORD>(records.size()));
    }
  }
  // The model data carries no fall-down limit of its own: no limit.
  SetDword(printer, u"FallDownThreshold", 0);
  // The colour-matching file is read by every user, written by its owner.
  WCHAR ccm[MAX_PATH] = {};
  XpsGetColorInfoFilePath(printer, model, ccm);
  const std::u16string_view ccmName(ccm);
  if (ccmName.size() > 4 && ze::EqualsNoCase(ccmName.substr(ccmName.size() - 4), u".CCM")) SetFileReadableByAllW(ccm);
  const char16_t* colour = XpsFamily().colourModule;
  const char16_t* cache = XpsFamily().colourCache;
  SetText(printer, u"ColorModule3", Item(32, model, colour));
  SetText(printer, u"CompressModule3", Item(38, model, u"ZEXKSQMU.DLL"));
  SetText(printer, u"DcsModule", Item(23, model, u"ZEHCLDCS.DLL"));
  SetText(printer, u"CacheFile", Item(39, model, cache));
  SetText(printer, u"PrivateFolder", Item(50, model, u"ZepData"));
  CallDllRegisterServer(printer, info);
  return TRUE;
}

void ReadInstalledOptionsFile(HANDLE printer, const PRINTER_INFO_2W* info) {
  if (!printer || !info || !info->pPrinterName || !info->pDriverName) return;
  WCHAR windows[260] = {};
  GetWindowsDirectoryW(windows, 260);
  const std::u16string file = std::u16string(windows) + u"\\ZEPOPT.DAT";
  const UINT installed = GetPrivateProfileIntW(info->pPrinterName, u"Installed", 0, file.c_str());
  const XpsModelDefaults* d = XpsGetModelDefaults(info->pDriverName);
  if (!d) return;
  WORD bits = 0, trays = 0;
  if (installed) {
    bits = static_cast<WORD>(((installed & 0x80) ? 0x2 : 0) | ((installed & 0x20) ? 0x8 : 0) | ((installed & 0x40) ? 0x1 : 0));
    trays = !(installed & 1) ? 0 : !(installed & 2) ? 1 : !(installed & 4) ? 2 : (installed & 8) ? 4 : 3;
  } else {
    bits = static_cast<WORD>((XpsDefault(*d, xdef::UDDuplex) ? 0x8 : 0) | (XpsDefault(*d, xdef::UDHdd) ? 0x2 : 0) |
                             (XpsDefault(*d, xdef::UDJobSpool) ? 0x20 : 0) | (XpsDefault(*d, xdef::UDFinisher) ? 0x1 : 0));
    trays = static_cast<WORD>(XpsDefault(*d, xdef::UDSouceOption));
  }
  XpsDeviceOptions o{};
  o.deviceOption = bits;
  o.sourceOption = trays;
  o.envButtonEnable = static_cast<WORD>(XpsDefault(*d, xdef::UDEnableEnv));
  o.envDocContents = 0;
  o.envWarningDisplay = static_cast<WORD>(XpsDefault(*d, xdef::UDEnvWarningDlg));
  XpsWriteDeviceOptions(printer, &o);
}

void CallDllRegisterServer(HANDLE printer, const PRINTER_INFO_2W* info) {
  // The colour device-model plug-ins exist from system version 6 on.
  if (!info || !info->pDriverName || DriverSystemVersion().dwMajorVersion < 6) return;
  WCHAR path[260] = {};
  if (!XpsGetWcsPluginPath(printer, info->pDriverName, path) || !path[0]) return;
  HMODULE m = LoadLibraryW(path);
  if (!m) return;
  using Register = HRESULT(STDMETHODCALLTYPE*)();
  if (auto f = ze::ProcAddress<Register>(m, "DllRegisterServer")) f();
  FreeLibrary(m);
}

void XpsHandlePrinterEvent(LPCWSTR name, INT event) {
  if (!name || (event != PRINTER_EVENT_INITIALIZE && event != PRINTER_EVENT_ATTRIBUTES_CHANGED)) return;
  std::u16string printerName(name);
  PRINTER_DEFAULTSW defaults{};
  defaults.DesiredAccess = kPrinterAllAccess;
  HANDLE printer = nullptr;
  if (!OpenPrinterW(printerName.data(), &printer, &defaults) || !printer) return;
  if (const ze::GlobalBlock block{AllocPrinterInfo(printer, 2)}) {
    const auto* info = static_cast<const PRINTER_INFO_2W*>(block.get());
    if (info->Attributes & PRINTER_ATTRIBUTE_SHARED) RegisterXpsDcsLoaderService(info);
    if (event == PRINTER_EVENT_INITIALIZE) {
      InitXpsPrinterData(printer, info);
      ReadInstalledOptionsFile(printer, info);
      if (info->pDriverName) XpsUpdateDeviceOptionsFromPrinter(printer, info->pDriverName, TRUE, FALSE);
    }
  }
  ClosePrinter(printer);
}

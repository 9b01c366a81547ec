#include "psplugin/ui/job_options_page.h"

#include <algorithm>
#include <cstring>
#include <vector>
#include <string>

#include "platform/files/paths.h"
#include "platform/module/module.h"
#include "platform/module/resource.h"
#include "platform/strings/wide.h"
#include "platform/protect/protect.h"
#include "platform/system/version.h"
#include "platform/spooler/spooler.h"
#include "platform/strings/format.h"
#include "platform/ui/controls.h"
#include "platform/ui/spin.h"
#include "platform/ui/input_method.h"
#include "platform/ui/message_box.h"
#include "platform/ui/owner_draw.h"
#include "driver/common/dialogs/link_text.h"
#include "psplugin/common/driver_files.h"
#include "psplugin/common/spooler_info.h"
#include "psplugin/common/ps_oem_devmode.h"
#include "psplugin/common/resources_by_language.h"
#include "psplugin/ui/about_dialog.h"
#include "psplugin/ui/advanced_dialog.h"
#include "psplugin/ui/finishing_rules.h"
#include "psplugin/ui/job_pin_dialog.h"
#include "psplugin/ui/overlay_dialogs.h"
#include "psplugin/ui/ps_watermark_dialogs.h"
#include "psplugin/ui/ps_watermark_list.h"
#include "psplugin/ui/overlay_records.h"
#include "psplugin/ui/help_topics.h"
#include "psplugin/ui/pictures.h"
#include "psplugin/ui/ui_driver_files.h"
#include "psplugin/ui/ui_messages.h"
#include "psplugin/ui/ui_resources.h"
#include "psplugin/ui/ui_state.h"

namespace {

constexpr LONG kCopiesMax = 999;
constexpr LONG kScaleCap = 1000;
constexpr int kEditChars = 63;

PsUiSheetState* StateOf(HWND page) { return reinterpret_cast<PsUiSheetState*>(GetWindowLongPtrW(page, DWLP_USER)); }

bool Present(const PsUiSheetState& s, int entry) {
  return s.itemIndex[entry] != kNoItem && s.param && s.itemIndex[entry] < s.param->cDrvOptItems;
}

OPTITEM* ItemOf(const PsUiSheetState& s, int entry) {
  return Present(s, entry) ? &s.param->pDrvOptItems[s.itemIndex[entry]] : nullptr;
}

PsOemDevmode* PartOf(const PsUiSheetState& s) {
  return s.init ? static_cast<PsOemDevmode*>(s.init->pOEMDM) : nullptr;
}

// The range of an up-down item: its second option's icon id and lParam.
bool Bounds(const PsUiSheetState& s, int entry, LONG& low, LONG& high) {
  const OPTITEM* item = ItemOf(s, entry);
  if (!item || !item->pOptType || item->pOptType->Count < 2 || !item->pOptType->pOptParam) return false;
  low = static_cast<LONG>(item->pOptType->pOptParam[1].IconID);
  high = static_cast<LONG>(item->pOptType->pOptParam[1].lParam);
  return true;
}

// The printer's cryptography module, loaded for one operation.
class CryptoModule {
 public:
  explicit CryptoModule(const PsUiSheetState& s) {
    const std::u16string name = CryptoDllName(s);
    WCHAR path[MAX_PATH + 1] = {};
    DWORD capacity = sizeof path;
    if (!name.empty() && ze::files::IsSafeFileName(name) && BuildDriverFilePath(path, &capacity, name.c_str()))
      module_ = LoadLibraryW(path);
  }
  ~CryptoModule() {
    if (module_) FreeLibrary(module_);
  }
  CryptoModule(const CryptoModule&) = delete;
  CryptoModule& operator=(const CryptoModule&) = delete;
  template <typename Fn>
  Fn Entry(const char* name) const {
    return ze::ProcAddress<Fn>(module_, name);
  }
  bool loaded() const { return module_ != nullptr; }

  static std::u16string CryptoDllName(const PsUiSheetState& s) {
    return ReadCapabilityString(s.init ? s.init->hPrinter : nullptr, UiState().capabilityFilePath, u"CryptoDll");
  }

 private:
  HMODULE module_ = nullptr;
};

typedef BOOL(WINAPI* DispCryptoUIExFn)(void* window, void* record, DWORD mode);
typedef BOOL(WINAPI* EncryptPasswordFn)(const char* text, DWORD length, BYTE* out, DWORD* size);
typedef BOOL(WINAPI* DecryptPasswordFn)(const BYTE* encrypted, DWORD length, char* out, DWORD* size);

constexpr DWORD kEncryptedBytes = 255;
constexpr DWORD kDecryptedBytes = 13;

bool Windows6() {
  OSVERSIONINFOW v{};
  v.dwOSVersionInfoSize = sizeof v;
  return GetVersionExW(&v) && v.dwMajorVersion >= 6;
}

// The stored password decrypts (what shows that the user gave one).
bool StoredPasswordDecrypts(const CryptoModule& crypto, const PsOemDevmode& part) {
  const DWORD length = part.encryptedPasswordLength.get();
  if (length == 0 || length > kEncryptedBytes) return part.cryptoAskAtPrint.get() != 0;
  auto decrypt = crypto.Entry<DecryptPasswordFn>("DecryptPassword");
  char plain[kDecryptedBytes + 1] = {};
  DWORD size = kDecryptedBytes;
  const bool ok = decrypt && decrypt(part.encryptedPassword, length, plain, &size);
  SecureZeroMemory(plain, sizeof plain);
  return ok;
}

// The module's security dialog; its settings and the newly encrypted
// password into the part when the user accepts. The typed password is
// wiped; a module without EncryptPassword keeps the previous one.
bool AskCryptoSettings(HWND page, const PsUiSheetState& s, const CryptoModule& crypto, PsOemDevmode& part) {
  auto show = crypto.Entry<DispCryptoUIExFn>("DispCryptoUIEx");
  if (!show) return false;
  CryptoSettings settings{};
  settings.mode.set(part.cryptoMode.get());
  settings.level.set(part.cryptoLevel.get());
  settings.time.set(part.cryptoTime.get());
  const DWORD mode = 4 + (s.cardDriverActive ? 2 : Windows6() || IsSharedOrNetworkPrinter(s.init->hPrinter) ? 1 : 0);
  const bool accepted = show(page, &settings, mode) != FALSE;
  if (accepted) {
    part.cryptoMode.set(settings.mode.get());
    part.cryptoLevel.set(settings.level.get());
    part.cryptoAskAtPrint.set(settings.askAtPrint.get());
    part.cryptoTime.set(settings.time.get());
    if (auto encrypt = crypto.Entry<EncryptPasswordFn>("EncryptPassword")) {
      BYTE out[kEncryptedBytes] = {};
      DWORD size = kEncryptedBytes;
      const DWORD length = static_cast<DWORD>(strnlen(settings.password, sizeof settings.password));
      if (encrypt(settings.password, length, out, &size) && size <= kEncryptedBytes) {
        std::memset(part.encryptedPassword, 0, sizeof part.encryptedPassword);
        std::memcpy(part.encryptedPassword, out, size);
        part.encryptedPasswordLength.set(size);
      }
      SecureZeroMemory(out, sizeof out);
    }
  }
  SecureZeroMemory(&settings, sizeof settings);
  return accepted;
}

void Changed(HWND page) { SendMessageW(GetParent(page), PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0); }

void SetNumber(HWND page, int id, LONG value) {
  if (GetDlgItem(page, id)) SetDlgItemTextW(page, id, ze::FormatW(u"%ld", static_cast<long>(value)).c_str());
}

// The number through the edit's up-down control, which shows it in the
// edit; straight into the edit when there is no control.
void SetSpunNumber(HWND page, int spin, int edit, LONG value) {
  if (GetDlgItem(page, spin))
    SendDlgItemMessageW(page, spin, UDM_SETPOS32, 0, value);
  else
    SetNumber(page, edit, value);
}

void Check(HWND page, int id, bool on) {
  if (GetDlgItem(page, id)) CheckDlgButton(page, id, on ? BST_CHECKED : BST_UNCHECKED);
}

typedef BOOL(WINAPI* QueryCardDriverFn)(const char* driver, const char* capability_file);

// The card module CARD_DLL names (a bare name in the driver's folder),
// loaded for the question only: is a card driver active.
bool QueryCardDriverActive(const PsUiSheetState& s) {
  HANDLE printer = s.init ? s.init->hPrinter : nullptr;
  const std::u16string name = ReadCapabilityString(printer, UiState().capabilityFilePath, u"CARD_DLL");
  WCHAR path[MAX_PATH + 1] = {};
  DWORD capacity = sizeof path;
  if (name.empty() || !ze::files::IsSafeFileName(name) || !BuildDriverFilePath(path, &capacity, name.c_str()))
    return false;
  HMODULE module = LoadLibraryW(path);
  if (!module) return false;
  bool active = false;
  if (auto query = reinterpret_cast<QueryCardDriverFn>(GetProcAddress(module, "QueryCardDriver"))) {
    std::vector<BYTE> info = PrinterInfoOf(printer, 2);
    const LPCWSTR driver_name = info.empty() ? nullptr : reinterpret_cast<const PRINTER_INFO_2W*>(info.data())->pDriverName;
    std::string driver = ze::Utf16ToCodePage(CP_ACP, driver_name ? driver_name : u"");
    std::string capability = ze::Utf16ToCodePage(CP_ACP, UiState().capabilityFilePath);
    driver.resize(std::min<size_t>(driver.size(), 220));
    capability.resize(std::min<size_t>(capability.size(), 260));
    active = query(driver.c_str(), capability.c_str()) != FALSE;
  }
  FreeLibrary(module);
  return active;
}

void InitControls(HWND page, PsUiSheetState& s) {
  // Without spooling to the printer's disk there are no job types: the
  // second layout's copies, collation and scale stay.
  if (Present(s, kMapHddSpool))
    DestroyDlgItemRange(page, 1809, 1817);
  else
    DestroyDlgItemRange(page, 1507, 1534);
  if (const OPTITEM* trapping = ItemOf(s, kMapTrapping)) {
    if (trapping->pOptType && trapping->pOptType->pOptParam)
      for (WORD k = 0; k < trapping->pOptType->Count; ++k)
        SendDlgItemMessageW(page, kTrappingList, CB_ADDSTRING, 0,
                            reinterpret_cast<LPARAM>(trapping->pOptType->pOptParam[k].pData));
  } else {
    DestroyDlgItemRange(page, kTrappingLabel, kTrappingList);
  }
  if (PsOemDevmode* part = PartOf(s)) {
    const DEVMODEW* dm = s.init->pPublicDM;
    const DWORD bytes = dm ? static_cast<DWORD>(dm->dmSize.get()) + dm->dmDriverExtra.get() : 0;
    ApplyFinishingRules(s, ReadFinishingInputs(s, dm, bytes), *part);
  }
  if (OPTITEM* copies = ItemOf(s, kMapCopies)) {
    if (copies->pOptType && copies->pOptType->Count >= 2) copies->pOptType->pOptParam[1].lParam = kCopiesMax;
    LONG lowest = 0, unused = 0;
    Bounds(s, kMapCopies, lowest, unused);
    for (int id : {kCopiesSpin, kCopiesSpin2})
      SendDlgItemMessageW(page, id, UDM_SETRANGE32, static_cast<WPARAM>(lowest), kCopiesMax);
    for (int id : {kCopiesEdit, kCopiesEdit2}) SendDlgItemMessageW(page, id, EM_LIMITTEXT, 3, 0);
  } else {
    DestroyDlgItemRange(page, kCopiesLabel, 1517);
  }
  LONG low = 0, high = 0;
  if (Bounds(s, kMapScale, low, high)) {
    WCHAR format[64] = {};
    LoadStringByLanguage(UiState().pluginModule, kScaleRangeString, format, 64);
    const std::u16string range = ze::FormatW(format, static_cast<int>(low), static_cast<int>(high));
    for (int id : {kScaleRange, kScaleRange2})
      if (GetDlgItem(page, id)) SetDlgItemTextW(page, id, range.c_str());
    for (int id : {kScaleSpin, kScaleSpin2})
      SendDlgItemMessageW(page, id, UDM_SETRANGE32, static_cast<WPARAM>(low), high);
    for (int id : {kScaleEdit, kScaleEdit2}) SendDlgItemMessageW(page, id, EM_LIMITTEXT, 4, 0);
  } else if (!Present(s, kMapScale)) {
    DestroyDlgItemRange(page, 1530, kScaleRange);
  }
  if (!Present(s, kMapJobType)) DestroyDlgItemRange(page, kJobTypeFirst, kJobTypeSetting);
  s.overlayEditState = 0;
  FreePsWatermarkList(s);
  s.cardDriverActive = QueryCardDriverActive(s) ? 1 : 0;
  if (s.cardDriverActive) {
    WCHAR title[64] = {};
    if (LoadStringByLanguage(UiState().pluginModule, kCardSecurePrintString, title, 64))
      SetDlgItemTextW(page, kJobTypeFirst + 3, title);
  }
}

// The printer takes card jobs only: ZEJobLimit, its disk, the
// cryptography module, and the driver's own pages hidden.
bool IcCardJobLimitActive(const PsUiSheetState& s) {
  return DriverFeature(s, "ZEJobLimit") == "True" && HddAvailable(s) && s.hideStandardUI &&
         !CryptoModule::CryptoDllName(s).empty();
}

// The job type the page starts with: a card driver turns held and stored
// jobs into card jobs, or into Normal without the printer's disk.
void StartJobType(PsUiSheetState& s) {
  if (!Present(s, kMapJobType)) return;
  LONG& job = s.itemSel[kMapJobType];
  if (IcCardJobLimitActive(s)) {
    job = 3;
    if (PsOemDevmode* part = PartOf(s); part && part->encryptedPasswordLength.get() == 0) part->cryptoAskAtPrint.set(1);
    return;
  }
  if (!s.cardDriverActive) return;
  if (!HddAvailable(s))
    job = 0;
  else if (job == 1 || job == 2)
    job = 3;
}

constexpr int kQualityPictures = 6053;  // 6053-6055: quality 0-2
constexpr int kLinkPictureBitmap = 6052;

void DrawQualityPicture(HWND page, const PsUiSheetState& s) {
  const LONG quality = s.itemSel[kMapResolution];
  DrawFramedDib(page, UiState().pluginModule, kQualityPictures + (quality >= 0 && quality <= 2 ? quality : 0),
                kQualityPicture);
}

std::u16string LinkAddress(const PsUiSheetState& s) {
  return ReadCapabilityString(s.init ? s.init->hPrinter : nullptr, UiState().capabilityFilePath, u"TabLinkName");
}

void UpdateControls(HWND page, PsUiSheetState& s) {
  const LONG quality = s.itemSel[kMapResolution];
  if (Present(s, kMapResolution))
    for (int q = 0; q < 3; ++q) Check(page, kQualityFirst + q, quality == q);
  DrawQualityPicture(page, s);
  ShowDlgItemRange(page, kJobLinkPicture, kJobLinkPicture, TRUE);
  if (Present(s, kMapImageSmoothing)) Check(page, kImageSmoothing, s.itemSel[kMapImageSmoothing] == 0);
  if (Present(s, kMapTrapping)) {
    SendDlgItemMessageW(page, kTrappingList, CB_SETCURSEL, static_cast<WPARAM>(s.itemSel[kMapTrapping]), 0);
    EnableDlgItemRange(page, kTrappingLabel, kTrappingList, quality == 0);
  }
  if (Present(s, kMapScale))
    for (auto [spin, edit] : {std::pair{kScaleSpin, kScaleEdit}, std::pair{kScaleSpin2, kScaleEdit2}})
      SetSpunNumber(page, spin, edit, s.itemSel[kMapScale]);
  LONG& job = s.itemSel[kMapJobType];
  if (Present(s, kMapJobType)) {
    const bool hdd = HddAvailable(s);
    if (!hdd) job = 0;
    if (IcCardJobLimitActive(s)) {
      EnableDlgItemRange(page, kJobTypeFirst, kJobTypeFirst + 3, FALSE);
    } else if (s.cardDriverActive) {
      EnableDlgItemRange(page, kJobTypeFirst + 1, kJobTypeFirst + 2, FALSE);
      EnableDlgItemRange(page, kJobTypeFirst + 3, kJobTypeFirst + 3, hdd);
    } else {
      EnableDlgItemRange(page, kJobTypeFirst + 1, kJobTypeFirst + 3, hdd);
    }
    for (int t = 0; t < 4; ++t) Check(page, kJobTypeFirst + t, job == t);
    // The encrypted job type only with the cryptography module, and only
    // where the driver hides its own pages.
    const bool named = !CryptoModule::CryptoDllName(s).empty() && s.hideStandardUI;
    if (!named) DestroyDlgItemRange(page, kJobTypeFirst + 3, kJobTypeFirst + 3);
    if (!named || !CryptoModule(s).loaded()) {
      EnableWindow(GetDlgItem(page, kJobTypeFirst + 3), FALSE);
      if (job == 3) {
        job = 0;
        for (int t = 0; t < 4; ++t) Check(page, kJobTypeFirst + t, t == 0);
      }
    }
    EnableWindow(GetDlgItem(page, kJobTypeSetting), job != 0);
  }
  const bool copies_free = s.cardDriverActive || job == 0 || !Present(s, kMapJobType);
  EnableDlgItemRange(page, kCopiesLabel, kCopiesSpin, copies_free);
  EnableDlgItemRange(page, kCollate, kCollate, copies_free);
  if (Present(s, kMapCopies))
    for (auto [spin, edit] : {std::pair{kCopiesSpin, kCopiesEdit}, std::pair{kCopiesSpin2, kCopiesEdit2}})
      SetSpunNumber(page, spin, edit, s.itemSel[kMapCopies]);
  if (Present(s, kMapCollate))
    for (int id : {kCollate, kCollate2}) Check(page, id, s.itemSel[kMapCollate] == 1);
  if (s.init && (s.init->dwFlags & DM_NOPERMISSION)) {
    EnableDlgItemRange(page, 1500, 1558, FALSE);
    EnableDlgItemRange(page, 1809, 1817, FALSE);
    EnableDlgItemRange(page, kDefaults, kDefaults, FALSE);
  }
}

// The digits of the edit; the text is rewritten (caret after the last
// digit) when it held anything else or passed `cap`.
LONG EditNumber(HWND page, int id, LONG cap) {
  WCHAR text[kEditChars + 1] = {};
  GetDlgItemTextW(page, id, text, kEditChars + 1);
  std::u16string digits;
  bool other = false;
  for (const WCHAR* p = text; *p; ++p) {
    if (*p >= u'0' && *p <= u'9')
      digits.push_back(*p);
    else
      other = true;
  }
  if (digits.empty()) return 0;
  LONG value = 0;
  for (char16_t c : digits) value = value > 100000 ? value : value * 10 + (c - u'0');
  if (cap && value > cap) {
    value = cap;
    other = true;
  }
  if (other) {
    SetNumber(page, id, value);
    const DWORD end = static_cast<DWORD>(ze::FormatW(u"%ld", static_cast<long>(value)).size());
    SendDlgItemMessageW(page, id, EM_SETSEL, end, static_cast<LPARAM>(end));
  }
  return value;
}

void RevertToNormal(HWND page, PsUiSheetState& s) {
  UiState().jobTypeAccepted = true;
  UiState().copiesWarning = true;
  s.itemSel[kMapJobType] = 0;
  UpdateControls(page, s);
  SetFocus(GetDlgItem(page, kJobTypeFirst));
}

void ChooseJobType(HWND page, PsUiSheetState& s, int id) {
  PsUiState& ui = UiState();
  if (id == kJobTypeFirst) {
    ui.jobTypeAccepted = true;
    ui.copiesWarning = true;
  }
  s.itemSel[kMapJobType] = id - kJobTypeFirst;
  if (s.itemSel[kMapJobType] == 0) {
    UpdateControls(page, s);
    Changed(page);
    return;
  }
  const bool encrypted = s.itemSel[kMapJobType] == 3 && !CryptoModule::CryptoDllName(s).empty();
  // Held and stored jobs print one copy; the printer's panel makes more.
  if (Present(s, kMapCopies) && s.itemSel[kMapCopies] != 1 && !(encrypted && s.cardDriverActive)) {
    if (ui.copiesWarning) {
      ui.copiesWarning = false;
      ShowResourceMessage(page, kCopiesWarningMessage, kWarningCaption, MB_ICONWARNING);
    }
    s.itemSel[kMapCopies] = 1;
    for (auto [spin, edit] : {std::pair{kCopiesSpin, kCopiesEdit}, std::pair{kCopiesSpin2, kCopiesEdit2}})
      SetSpunNumber(page, spin, edit, 1);
  }
  if (encrypted) {
    PsOemDevmode* part = PartOf(s);
    if (!ui.jobDialogIdle || !ui.jobTypeAccepted || !part) {
      if (!ui.jobTypeAccepted || !part) RevertToNormal(page, s);
      Changed(page);
      return;
    }
    const CryptoModule crypto(s);
    if (!s.cardDriverActive && !StoredPasswordDecrypts(crypto, *part)) {
      ui.jobDialogIdle = false;
      ui.jobTypeAccepted = false;
      const bool accepted = AskCryptoSettings(page, s, crypto, *part);
      ui.jobDialogIdle = true;
      ui.jobTypeAccepted = accepted;
    }
    if (ui.jobTypeAccepted)
      UpdateControls(page, s);
    else
      RevertToNormal(page, s);
    Changed(page);
    return;
  }
  if (ui.jobDialogIdle) {
    const PsOemDevmode* part = PartOf(s);
    const bool stored = part && (part->jobName.length() > 0 || part->askJobNameAtPrint.get()) && part->pin.length() > 0;
    if (!ui.jobTypeAccepted) {
      RevertToNormal(page, s);
    } else if (!stored) {
      ui.jobDialogIdle = false;
      ui.jobTypeAccepted = false;
      const INT_PTR ok = DialogBoxByLanguage(kJobPinDialog, page, PsJobPinDlgProc, reinterpret_cast<LPARAM>(&s));
      ui.jobDialogIdle = true;
      if (ok == 1) {
        ui.jobTypeAccepted = true;
        UpdateControls(page, s);
      } else {
        RevertToNormal(page, s);
      }
    } else {
      UpdateControls(page, s);
    }
  }
  if (!ui.jobTypeAccepted) RevertToNormal(page, s);
  Changed(page);
}

void Defaults(PsUiSheetState& s) {
  const std::pair<int, LONG> values[] = {{kMapResolution, 2}, {kMapImageSmoothing, 1}, {kMapPrintQuality, 0},
                                         {kMapJobType, 0},    {kMapCopies, 1},         {kMapCollate, 0},
                                         {kMapOutputBin, 0},  {kMapStaple, 0},         {kMapPunch, 0},
                                         {kMapBindPosition, 2}, {kMapScale, 100},      {kMapRotateSort, 0},
                                         {kMapTrapping, 0},   {kMapErrorDiffusion, 1}};
  for (const auto& [entry, value] : values) s.itemSel[entry] = value;
}

bool Command(HWND page, PsUiSheetState& s, int id, UINT code) {
  if (id >= kQualityFirst && id <= kQualityFirst + 2) {
    s.itemSel[kMapResolution] = id - kQualityFirst;
    UpdateControls(page, s);
  } else if (id == kImageSmoothing) {
    s.itemSel[kMapImageSmoothing] = IsDlgButtonChecked(page, id) == BST_CHECKED ? 0 : 1;
  } else if (id == kTrappingList) {
    if (code != CBN_SELCHANGE) return false;
    s.itemSel[kMapTrapping] = static_cast<LONG>(SendDlgItemMessageW(page, id, CB_GETCURSEL, 0, 0));
  } else if (id == kCollate || id == kCollate2) {
    s.itemSel[kMapCollate] = IsDlgButtonChecked(page, id) == BST_CHECKED ? 1 : 0;
  } else if (id == kCopiesEdit || id == kCopiesEdit2 || id == kScaleEdit || id == kScaleEdit2) {
    ImmAssociateContext(GetDlgItem(page, id), nullptr);
    if (code == EN_CHANGE) Changed(page);
    const bool scale = id == kScaleEdit || id == kScaleEdit2;
    if (code == EN_UPDATE || code == EN_CHANGE) s.itemSel[scale ? kMapScale : kMapCopies] = EditNumber(page, id, scale ? kScaleCap : 0);
    return true;
  } else if (id >= kJobTypeFirst && id <= kJobTypeFirst + 3) {
    ChooseJobType(page, s, id);
    return true;
  } else if (id == kJobTypeSetting) {
    if (s.itemSel[kMapJobType] == 3 && !CryptoModule::CryptoDllName(s).empty()) {
      const CryptoModule crypto(s);
      if (PsOemDevmode* part = PartOf(s); part && AskCryptoSettings(page, s, crypto, *part)) Changed(page);
    } else if (s.itemSel[kMapJobType] != 0) {
      DialogBoxByLanguage(kJobPinDialog, page, PsJobPinDlgProc, reinterpret_cast<LPARAM>(&s));
    }
    return true;
  } else if (id == kAdvancedButton) {
    if (DialogBoxByLanguage(kAdvancedDialog, page, PsAdvancedDlgProc, reinterpret_cast<LPARAM>(&s)) != 1) return true;
  } else if (id == kWatermarkButton) {
    if (DialogBoxByLanguage(kWatermarksDialog, page, PsWatermarksDlgProc, reinterpret_cast<LPARAM>(&s)) == 0) return true;
  } else if (id == kOverlayButton) {
    if (DialogBoxByLanguage(kOverlaysDialog, page, PsOverlayDlgProc, reinterpret_cast<LPARAM>(&s)) == 0) return true;
  } else if (id == kAboutButton) {
    DialogBoxByLanguage(kAboutDialog, page, PsAboutDlgProc, reinterpret_cast<LPARAM>(&s));
    return true;
  } else if (id == kDefaults) {
    Defaults(s);
    UpdateControls(page, s);
  } else if (id == kJobLinkPicture) {
    OpenLinkAddress(page, LinkAddress(s));
    return true;
  } else {
    return false;
  }
  Changed(page);
  return true;
}

bool ReadBounded(HWND page, int entry, const PsUiSheetState& s, int id, LONG& value) {
  LONG low = 0, high = 0;
  if (!Bounds(s, entry, low, high)) return true;
  BOOL number = FALSE;
  const UINT read = GetDlgItemInt(page, id, &number, FALSE);
  if (!number || static_cast<LONG>(read) < low || static_cast<LONG>(read) > high) return false;
  value = static_cast<LONG>(read);
  return true;
}

}  // namespace

bool ValidateJobOptionValues(HWND page, PsUiSheetState& s) {
  const bool first = GetDlgItem(page, kScaleEdit) != nullptr || GetDlgItem(page, kCopiesEdit) != nullptr;
  const struct {
    int entry, id;
  } checks[] = {{kMapScale, first ? kScaleEdit : kScaleEdit2}, {kMapCopies, first ? kCopiesEdit : kCopiesEdit2}};
  for (const auto& c : checks) {
    if (!Present(s, c.entry) || ReadBounded(page, c.entry, s, c.id, s.itemSel[c.entry])) continue;
    ShowResourceMessage(page, kInvalidSettingsMessage, 0, MB_ICONERROR);
    HWND edit = GetDlgItem(page, c.id);
    SetFocus(edit);
    SendMessageW(edit, EM_SETSEL, 0, -1);
    MessageBeep(0xFFFFFFFFu);
    return false;
  }
  return true;
}

HPROPSHEETPAGE AddJobOptionsPage(PsUiSheetState& s) {
  if (!s.sheetFunction) return nullptr;
  return AddPageByLanguage(s.sheet, s.sheetFunction, kJobOptionsPage, PsJobOptionPageProc, reinterpret_cast<LPARAM>(&s));
}

INT_PTR CALLBACK PsJobOptionPageProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
  PsUiSheetState* s = StateOf(page);
  switch (message) {
    case WM_INITDIALOG: {
      const auto* description = reinterpret_cast<const PROPSHEETPAGEW*>(lparam);
      s = description ? reinterpret_cast<PsUiSheetState*>(description->lParam) : nullptr;
      SetWindowLongPtrW(page, DWLP_USER, reinterpret_cast<LONG_PTR>(s));
      if (!s) return TRUE;
      InitControls(page, *s);
      StartJobType(*s);
      UpdateControls(page, *s);
      UiState().uiStateFlags |= kUiPageInitialised;
      return TRUE;
    }
    case WM_COMMAND:
      return s && Command(page, *s, LOWORD(wparam), HIWORD(wparam));
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lparam);
      if (!s || !header) return FALSE;
      switch (header->code) {
        case PSN_SETACTIVE: UpdateControls(page, *s); return TRUE;
        case PSN_KILLACTIVE: {
          if (!ValidateJobOptionValues(page, *s)) {
            SetWindowLongPtrW(page, DWLP_MSGRESULT, TRUE);
            return TRUE;
          }
          ApplyFeatureSelections(*s);
          if (PsOemDevmode* part = PartOf(*s)) {
            part->rotateSortSel.set(static_cast<DWORD>(s->itemSel[kMapRotateSort]));
            part->collateSel.set(static_cast<DWORD>(s->itemSel[kMapCollate]));
            part->printPaperSel.set(0);
            part->fitToPaper.set(0);
            part->printPaper.set(0);
          }
          RefreshPageOnce(page);
          SetWindowLongPtrW(page, DWLP_MSGRESULT, FALSE);
          return TRUE;
        }
        case PSN_APPLY:
          SavePsWatermarkList(*s);
          if (s->pluginIniPath)
            ApplyPsOverlayEdits(s->pluginIniPath, s->overlayEditState, UiState().printerDataWritable);
          if (s->sheetFunction)
            s->sheetFunction(s->sheet, CPSFUNC_SET_RESULT, reinterpret_cast<LPARAM>(s->jobOptionsPage), CPSUI_OK);
          SetWindowLongPtrW(page, DWLP_MSGRESULT, PSNRET_NOERROR);
          return TRUE;
        case PSN_RESET: FreePsWatermarkList(*s); return FALSE;
        default: return FALSE;
      }
    }
    case WM_ACTIVATE:
      if (s) DrawQualityPicture(page, *s);
      return FALSE;
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
      if (!s || !item) return FALSE;
      if (item->CtlID == kQualityPicture) {
        DrawQualityPicture(page, *s);
      } else if (item->CtlID == kJobLinkPicture) {
        DrawTransparentBitmap(page, UiState().pluginModule, kJobLinkPicture, kLinkPictureBitmap);
      } else {
        return FALSE;
      }
      return TRUE;
    }
    case WM_SETCURSOR:
      return s && GetDlgCtrlID(reinterpret_cast<HWND>(wparam)) == kJobLinkPicture &&
             SetLinkCursor(page, LinkAddress(*s));
    case WM_HELP:
    case WM_CONTEXTMENU: return AnswerPsContextHelp(message, wparam, lparam);
    default: return FALSE;
  }
}

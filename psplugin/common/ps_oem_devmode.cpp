#include "psplugin/common/ps_oem_devmode.h"

#include <algorithm>
#include <cstring>

#include "platform/base/last_error.h"
#include "platform/spooler/forms.h"
#include "platform/spooler/printer_interface.h"

namespace {

// The part's own size caps every copy: a dwSize beyond it (a foreign or
// damaged header) must not carry the copy past the buffer.
size_t CopyLength(const PsOemDevmode& in, const PsOemDevmode& out) {
  return std::min<size_t>({in.header.dwSize.get(), out.header.dwSize.get(), sizeof(PsOemDevmode)});
}

void WriteAdjustDefaults(PsOemDevmode& dm) {
  for (int i = 0; i < kPsAdjustKinds; ++i) {
    dm.scaleX[i].set(10000);
    dm.scaleY[i].set(10000);
    dm.offsetX[i].set(0);
    dm.offsetY[i].set(0);
    dm.skew[i].set(0);
  }
  dm.positionAdjust.set(0);
}

// A colour-appearance block is sent after a line that announces 228 bytes,
// so a stored block of any other length would desynchronise the printer's
// reading of the job: only 0 (none) and 228 are kept.
void CheckAppearanceLength(ze::Le16& length) {
  WORD n = length.get();
  if (n != 0 && n != 228) length.set(0);
}

void ClampInt(ze::LeI32& v, int low, int high, int replacement) {
  if (v.get() < low || v.get() > high) v.set(replacement);
}

void ClampUint(ze::Le32& v, DWORD low, DWORD high, DWORD replacement) {
  if (v.get() < low || v.get() > high) v.set(replacement);
}

void CheckFields(PsOemDevmode& dm) {
  if (dm.watermarkIndex.get() > 16) dm.watermarkIndex.set(0);
  DWORD select = dm.appearanceSelect.get();
  if ((select >> 16) > 1 || ((select >> 8) & 0xFF) > 1 || (select & 0xFF) > 59) dm.appearanceSelect.set(0);
  CheckAppearanceLength(dm.appearanceNtLength);
  CheckAppearanceLength(dm.appearanceNvLength);
  if ((dm.toneCurve.get() >> 16) > 1) dm.toneCurve.set(0);
  if (dm.nupIndex > 6) dm.nupIndex = 0;
  if (dm.orientationIndex > 2) dm.orientationIndex = 0;
  if (dm.cryptoMode.get() > 2) dm.cryptoMode.set(0);
  if (dm.cryptoLevel.get() > 3) dm.cryptoLevel.set(0);
  DWORD time = dm.cryptoTime.get();
  if (time < 5 || (time >> 16) > 23 || (time & 0xFFFF) > 59) dm.cryptoTime.set(0x20000);
  DWORD length = dm.encryptedPasswordLength.get();
  if (length == 0 || length > 255) {
    dm.encryptedPasswordLength.set(0);
    dm.encryptedPassword[0] = 0;
  }
  if (dm.compression.get() > 3) dm.compression.set(0);
  ClampUint(dm.adjustRatioA, 9900, 10000, 10000);
  ClampUint(dm.adjustRatioB, 9900, 10000, 10000);
  for (int i = 0; i < kPsAdjustKinds; ++i) {
    ClampInt(dm.scaleX[i], 9800, 10200, 10000);
    ClampInt(dm.scaleY[i], 9800, 10200, 10000);
    ClampInt(dm.offsetX[i], -20, 20, 0);
    ClampInt(dm.offsetY[i], -20, 20, 0);
    ClampInt(dm.skew[i], -50, 50, 0);
  }
}

bool ValidMode(DWORD mode, POEMDMPARAM param) {
  if (param && mode >= OEMDM_SIZE && mode <= OEMDM_MERGE) return true;
  SetLastError(ERROR_INVALID_PARAMETER);
  return false;
}

PsOemDevmode* Part(PVOID p) { return static_cast<PsOemDevmode*>(p); }

}  // namespace

void SetPsOemHeader(PsOemDevmode& dm) {
  dm.header.dwSize.set(kPsOemDevmodeSize);
  dm.header.dwSignature.set(kPsOemSignature);
  dm.header.dwVersion.set(kPsOemVersion);
}

void WritePsResetSet(PsOemDevmode& dm) {
  dm.documentPaper.set(9);
  dm.printPaper.set(9);
  dm.overlayIds[0].set(255);
  dm.colorPageWord.set(0);
  dm.jobName.b[0] = dm.jobName.b[1] = 0;
  dm.pin.b[0] = dm.pin.b[1] = 0;
  dm.askJobNameAtPrint.set(0);
  dm.watermarkIndex.set(0);
  dm.toneCurve.set(0);
  dm.appearanceSelect.set(0);
  // Only the first byte of each length, as stored parts have always had it.
  dm.appearanceNtLength.b[0] = 0;
  dm.appearanceNvLength.b[0] = 0;
  dm.reserved604.set(1);
  dm.nupIndex = 0;
  dm.orientationIndex = 0;
  dm.lastPaperSize.set(0);
  dm.lastLayoutCode = 0;
  dm.savedControlSel.set(0);
  dm.fitToPaper.set(0);
  dm.printPaperSel.set(100);
  dm.documentPaperWidth.set(2100);
  dm.documentPaperLength.set(2970);
  dm.fitScale.set(1000);
  dm.rotateSortSel.set(0);
  dm.collateSel.set(0);
  dm.adjustRatioA.set(10000);
  dm.adjustRatioB.set(10000);
  WriteAdjustDefaults(dm);
}

void ApplyCryptoDefaults(PsOemDevmode& dm, const std::optional<CryptoSettings>& crypto) {
  if (!crypto) return;
  dm.encryptedPasswordLength.set(0);
  dm.encryptedPassword[0] = 0;
  dm.cryptoMode.set(crypto->mode.get());
  dm.cryptoLevel.set(crypto->level.get());
  dm.cryptoTime.set(crypto->time.get());
  dm.cryptoAskAtPrint.set(crypto->askAtPrint.get());
}

WORD CompressionFromCapability(UINT value) {
  static constexpr WORD kLevels[10] = {0, 1, 1, 1, 2, 2, 2, 3, 3, 3};
  UINT digit = (value >> 8) & 0xF;
  return digit < 10 ? kLevels[digit] : 0;
}

void WritePsUiDefaults(PsOemDevmode& dm, const PsUiDefaultSource& source) {
  SetPsOemHeader(dm);
  dm.oemItemValue.set(0);
  WritePsResetSet(dm);
  if (source.pluginIniPath) dm.pluginIniPath.set(source.pluginIniPath->c_str());
  dm.driverDirectory.set(source.driverDirectory.c_str());
  ApplyCryptoDefaults(dm, source.crypto);
  dm.capabilityFilePath.set(source.capabilityFilePath.c_str());
  dm.compression.set(CompressionFromCapability(source.compressionCapability));
}

int MergePsUiDevmode(const PsOemDevmode* in, PsOemDevmode* out, const std::optional<CryptoSettings>& crypto) {
  if (!in || !out) return 0;
  WritePsResetSet(*out);
  out->oemItemValue.set(0);
  if (in->header.dwSignature.get() == out->header.dwSignature.get()) {
    ApplyCryptoDefaults(*out, crypto);
    std::memmove(out, in, CopyLength(*in, *out));
    out->header.dwSize.set(kPsOemDevmodeSize);
    out->header.dwVersion.set(kPsOemVersion);
    return 1;
  }
  SetPsOemHeader(*out);
  out->reserved84.set(0);
  ApplyCryptoDefaults(*out, crypto);
  return 1;
}

int ValidatePsOemDevmode(const PsOemDevmode* in, PsOemDevmode* out) {
  if (!in || !out) return 0;
  out->oemItemValue.set(0);
  if (in->header.dwSignature.get() != out->header.dwSignature.get()) {
    SetPsOemHeader(*out);
    return 1;
  }
  std::memmove(out, in, CopyLength(*in, *out));
  CheckFields(*out);
  out->header.dwSize.set(kPsOemDevmodeSize);
  out->header.dwVersion.set(kPsOemVersion);
  return 1;
}

HRESULT HandlePsUiDevMode(DWORD mode, POEMDMPARAM param, const std::function<PsUiDefaultSource()>& source) {
  if (!ValidMode(mode, param)) return E_FAIL;
  PsOemDevmode* in = Part(param->pOEMDMIn);
  PsOemDevmode* out = Part(param->pOEMDMOut);
  switch (mode) {
    case OEMDM_SIZE:
      param->cbBufSize = kPsOemDevmodeSize;
      break;
    case OEMDM_DEFAULT:
      if (out) WritePsUiDefaults(*out, source());
      break;
    case OEMDM_CONVERT:
      if (in && out) MergePsUiDevmode(in, out, source().crypto);
      break;
    case OEMDM_MERGE:
      if (in && out) MergePsUiDevmode(in, out, source().crypto);
      if (out) {
        SetPsOemHeader(*out);
        if (out->oemItemValue.get() > 100) out->oemItemValue.set(0);
      }
      break;
  }
  return S_OK;
}

void ExchangeFitToPaper(POEMDMPARAM param, const PsPaperList& papers) {
  PsOemDevmode* in = Part(param->pOEMDMIn);
  PsOemDevmode* out = Part(param->pOEMDMOut);
  DEVMODEW* public_in = param->pPublicDMIn;
  DEVMODEW* public_out = param->pPublicDMOut;
  if (!public_in || !public_out || !in || !out || in->fitToPaper.get() == 0) return;
  const int document = public_in->dmPaperSize.get();
  if (document == 0x7FFF) return;
  in->documentPaper.set(document);
  out->documentPaper.set(document);
  const int print = in->printPaper.get();
  public_in->dmPaperSize.set(static_cast<int16_t>(print));
  public_out->dmPaperSize.set(static_cast<int16_t>(print));
  std::vector<PsPaper> list = papers ? papers(*public_in) : std::vector<PsPaper>();
  if (list.empty()) return;
  // Every entry is searched, the last one included.
  int width = public_in->dmPaperWidth.get();
  int length = public_in->dmPaperLength.get();
  auto hit = std::find_if(list.begin(), list.end(), [&](const PsPaper& p) { return p.paper == document; });
  if (hit != list.end()) {
    width = hit->width;
    length = hit->length;
  }
  for (PsOemDevmode* part : {in, out}) {
    part->documentPaperWidth.set(static_cast<DWORD>(width));
    part->documentPaperLength.set(static_cast<DWORD>(length));
  }
}

std::vector<PsPaper> DriverPaperList(const DEVMODEW& public_dm) {
  WCHAR device[CCHDEVICENAME + 1] = {};
  public_dm.dmDeviceName.copy(device, CCHDEVICENAME + 1);
  const int numbers = DeviceCapabilitiesW(device, nullptr, DC_PAPERS, nullptr, &public_dm);
  const int sizes = DeviceCapabilitiesW(device, nullptr, DC_PAPERSIZE, nullptr, &public_dm);
  if (numbers <= 0 || sizes <= 0) return {};
  std::vector<WORD> ids(static_cast<size_t>(numbers));
  std::vector<POINT> extents(static_cast<size_t>(sizes));
  // The lists are asked again into room of the counts just given; a driver
  // whose answer changed in between is not trusted.
  if (DeviceCapabilitiesW(device, nullptr, DC_PAPERS, reinterpret_cast<LPWSTR>(ids.data()), &public_dm) != numbers ||
      DeviceCapabilitiesW(device, nullptr, DC_PAPERSIZE, reinterpret_cast<LPWSTR>(extents.data()), &public_dm) != sizes)
    return {};
  std::vector<PsPaper> papers(static_cast<size_t>(std::min(numbers, sizes)));
  for (size_t i = 0; i < papers.size(); ++i)
    papers[i] = {ids[i], static_cast<int>(extents[i].x), static_cast<int>(extents[i].y)};
  return papers;
}

HRESULT HandlePsRenderDevMode(DWORD mode, POEMDMPARAM param, const PsPaperList& papers) {
  if (!ValidMode(mode, param)) return E_FAIL;
  PsOemDevmode* in = Part(param->pOEMDMIn);
  PsOemDevmode* out = Part(param->pOEMDMOut);
  switch (mode) {
    case OEMDM_SIZE:
      param->cbBufSize = kPsOemDevmodeSize;
      break;
    case OEMDM_DEFAULT:
      if (out) {
        out->oemItemValue.set(0);
        SetPsOemHeader(*out);
      }
      break;
    case OEMDM_CONVERT:
      ValidatePsOemDevmode(in, out);
      break;
    case OEMDM_MERGE:
      ExchangeFitToPaper(param, papers);
      ValidatePsOemDevmode(in, out);
      if (out) {
        out->oemItemValue.set(0);
        SetPsOemHeader(*out);
      }
      break;
  }
  return S_OK;
}

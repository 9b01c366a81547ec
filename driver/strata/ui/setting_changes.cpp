// Whether the working settings still are the chosen saved setting, and the
// colour setting file's two records for colour matching by the driver.

#include <algorithm>
#include <cstring>
#include <vector>

#include "driver/core/module_state.h"
#include "driver/strata/modeldata/strata_defaults.h"
#include "driver/strata/modeldata/strata_items.h"
#include "driver/strata/modeldata/strata_model_data.h"
#include "driver/strata/ui/driver_settings.h"
#include "driver/strata/ui/page_defaults.h"
#include "platform/files/file_io.h"
#include "platform/files/paths.h"

namespace {

constexpr DWORD kRecordBytes = 256;
// Records are numbered from 0; a file larger than this is not ours.
constexpr DWORD kMaxFileBytes = 1u << 20;
constexpr WORD kDefaultOverlayMode = 604;

std::u16string ColorMatchingFilePath(const StrataUiState* s) {
  WCHAR model[33] = {}, path[MAX_PATH] = {};
  s->working->modelName.copy(model, 33);
  if (StrataReadDataFileItem(model, u"CCMFile", path, MAX_PATH, TRUE) || StrataReadDataFileItem(u"General", u"CCMFile", path, MAX_PATH, TRUE))
    return path;
  return std::u16string(DriverModuleFolder()) + u"ZECCM131.bin";
}

// Record `number` of the file into `out` (data and check byte); its data
// length, or -1 when the file lacks it.
int ReadRecord(const std::vector<BYTE>& file, LONG number, BYTE* out) {
  if (number < 0 || (static_cast<size_t>(number) + 1) * kRecordBytes > file.size()) return -1;
  const BYTE* r = file.data() + static_cast<size_t>(number) * kRecordBytes;
  const int n = std::min<int>(r[0], kRecordBytes - 1);
  std::memcpy(out, r + 1, static_cast<size_t>(n));
  out[n] = StrataColorCheckByte(out, static_cast<size_t>(n));
  return n;
}

}  // namespace

BOOL StrataLoadColorMatchingFile(StrataUiState* s) {
  if (!s || !s->working) return FALSE;
  StrataDevmode& dm = *s->working;
  // Whatever fails below leaves a record with no length, never an old one.
  dm.userColorData1Size.set(0);
  dm.userColorData2Size.set(0);
  const std::u16string path = ColorMatchingFilePath(s);
  HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return FALSE;
  std::vector<BYTE> bytes;
  const DWORD size = GetFileSize(f, nullptr);
  if (size != INVALID_FILE_SIZE && size <= kMaxFileBytes) {
    bytes.resize(size);
    DWORD read = 0;
    if (!ReadFile(f, bytes.data(), size, &read, nullptr)) read = 0;
    bytes.resize(read);
  }
  CloseHandle(f);
  WCHAR model[33] = {};
  dm.modelName.copy(model, 33);
  LONG first = -1, second = -1;
  ReadColorMatchingPair(model, dm.colorAdjustOpt.get(), &first, &second);
  const int n1 = ReadRecord(bytes, first, dm.userColorData1);
  const int n2 = ReadRecord(bytes, second, dm.userColorData2);
  dm.userColorData1Size.set(static_cast<SHORT>(n1 < 0 ? 0 : n1));
  dm.userColorData2Size.set(static_cast<SHORT>(n2 < 0 ? 0 : n2));
  return n1 >= 0 && n2 >= 0;
}

BOOL StrataIsDriverSettingChanged(StrataUiState* s) {
  if (!s || !s->working) return FALSE;
  const BYTE* bytes = reinterpret_cast<const BYTE*>(s->working);
  const WORD index = static_cast<WORD>(bytes[kSettingIndexOffset] | (bytes[kSettingIndexOffset + 1] << 8));
  if (index == 1) return TRUE;
  // What the resets from the chosen entry would make of the settings: any
  // field they would change differs from the entry.
  StrataDevmode* working = s->working;
  StrataDevmode reset = *working;
  s->working = &reset;
  const WORD source = index == 0 ? kStrataModelSource : kStrataSavedSource;
  StrataResetSetupPageDefaults(s, source);
  StrataResetPaperFeedDefaults(s, source);
  StrataResetJobOptionDefaults(s, source);
  StrataResetImagePageDefaults(s, source);
  StrataResetAdvancedDefaults(s, source);
  StrataResetWatermarkDefaults(s, source);
  WCHAR model[33] = {};
  reset.modelName.copy(model, 33);
  const StrataModelDefaults* d = source == kStrataSavedSource && s->hasSavedSetting ? &s->savedDefaults
                                                                                     : StrataFindModelDefaults(model);
  if (d) reset.overlayMode.set(static_cast<SHORT>(StrataDefault(*d, kDefaultOverlayMode, 4)));
  s->working = working;
  return std::memcmp(&reset, working, sizeof reset) != 0 ? TRUE : FALSE;
}

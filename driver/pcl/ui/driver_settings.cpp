/*
 * Ties the selected setting's name to a number in the INI section's "Entry" list, and that number
 * to a file holding a capability block and a defaults block. Nothing is cached: the model and
 * setting names are taken from the working DEVMODE and the INI is read again on each lookup.
 * Loading fills the state's setting copies and writing saves them, so the copies must be prepared
 * before a write. A setting also has to be listed before its file can be written, because the path
 * is built from the listed number.
 */
#include "driver/pcl/ui/driver_settings.h"

#include <cstring>
#include <string>

#include "driver/core/cap_ini.h"
#include "driver/core/model_data.h"
#include "driver/core/module_state.h"
#include "platform/files/file_io.h"
#include "platform/files/paths.h"
#include "platform/files/profile.h"
#include "platform/system/user.h"

namespace {

constexpr WORD kCapsBlock = 1;
constexpr WORD kDefaultsBlock = 2;

std::u16string ModelOf(const UiState* state) {
  WCHAR model[33];
  state->working->modelName.copy(model, 33);
  return model;
}

std::u16string SectionOf(const UiState* state) { return DriverSettingSection(ModelOf(state).c_str()); }

std::u16string Number(int n) {
  std::string digits = std::to_string(n);
  return std::u16string(digits.begin(), digits.end());
}

std::u16string FileKey(int n) { return u"FILE" + Number(n); }

// Reads at most `chars` characters; the extra one is for the NUL, and a longer value is cut. The
// returned length excludes the NUL, so the string is resized to exactly the text.
std::u16string ReadValue(const std::u16string& section, const std::u16string& key, size_t chars) {
  std::u16string buf(chars + 1, u'\0');
  DWORD n = GetPrivateProfileStringW(section.c_str(), key.c_str(), u"", buf.data(), static_cast<DWORD>(buf.size()),
                                     MachineIniPath());
  buf.resize(n);
  return buf;
}

bool WriteValue(const std::u16string& section, LPCWSTR key, const std::u16string& value) {
  return WritePrivateProfileStringW(section.c_str(), key, value.c_str(), MachineIniPath()) != FALSE;
}

// "numDefine"; the two fixed entries are always counted.
int ReadDefineCount(const std::u16string& section) {
  INT n = static_cast<INT>(GetPrivateProfileIntW(section.c_str(), u"numDefine", 2, MachineIniPath()));
  return n < 2 ? 2 : n;
}

// Each number is followed by a comma, the last one too: 1, 2 and 5 become "1,2,5,". The reader
// stops at the end of the text, so the last comma adds no entry.
std::u16string EntryText(const std::vector<int>& numbers) {
  std::u16string text;
  for (int n : numbers) text += Number(n) + u",";
  return text;
}

// "Entry" deleted and written again, so it moves to the section's end as
// the list's newest change.
bool RewriteEntry(const std::u16string& section, const std::vector<int>& numbers) {
  WritePrivateProfileStringW(section.c_str(), u"Entry", nullptr, MachineIniPath());
  return WriteValue(section, u"Entry", EntryText(numbers));
}

std::u16string SelectedName(const UiState* state) {
  WCHAR name[33];
  state->working->driverSettingName.copy(name, 33);
  return name;
}

// Builds the value byte by byte, so it needs no alignment: the bytes C0 07 give 0x07C0, which is
// 1984.
WORD Word(const BYTE* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }

// Sets both copies in either case, so nothing of a previously loaded setting remains. A model
// without an entry gets the state's capability record and a zeroed defaults block.
void CopyModelBlocks(UiState* state) {
  const ModelEntry* entry = FindModelEntry(ModelOf(state).c_str());
  if (entry) {
    state->setting.caps = entry->caps;
    state->setting.defaults = entry->defaults;
  } else {
    state->setting.caps = state->caps;
    std::memset(&state->setting.defaults, 0, sizeof state->setting.defaults);
  }
}

}  // namespace

std::u16string DriverSettingBaseName(LPCWSTR model) {
  WCHAR name[MAX_PATH];
  if (!ReadDriverDataString(model, u"DefaultFile", name, MAX_PATH, FALSE)) return {};
  std::u16string base(name);
  base = base.substr(0, base.find(u'.'));
  // The base becomes part of a file path as well as of the section name, so a value that is not a
  // plain file name is treated as if there were none.
  return !base.empty() && ze::files::IsSafeFileName(base) ? base : std::u16string();
}

std::u16string DriverSettingSection(LPCWSTR model) {
  std::u16string base = DriverSettingBaseName(model);
  if (base.empty()) return {};
  WCHAR user[257];
  DWORD size = 257;
  // When the user name cannot be read the section name simply ends after the comma, and the
  // settings are kept there.
  if (!GetUserNameW(user, &size)) user[0] = 0;
  return base + u", Driver Setting File, " + user;
}

// Splits the text at commas and skips pieces that are empty, not numeric or out of range, so
// "1,2,,x,5," gives 1, 2 and 5. The order is kept, since it decides the order in the combo. An
// empty section name gives an empty list.
std::vector<int> ReadSettingEntryNumbers(const std::u16string& section) {
  std::vector<int> numbers;
  if (section.empty()) return numbers;
  std::u16string text = ReadValue(section, u"Entry", kEntryChars);
  size_t pos = 0;
  while (pos < text.size() && numbers.size() < kMaxSettingNumbers) {
    int comma = FindCommaIndex(text.c_str() + pos);
    size_t end = comma < 0 ? text.size() : pos + static_cast<size_t>(comma);
    int value = 0;
    bool digits = end > pos;
    for (size_t i = pos; i < end && digits; ++i) {
      // The size test comes before each further digit, so a long run cannot overflow: "1234"
      // reaches 123, and the 4 is then refused because 123 is above 16.
      if (text[i] < u'0' || text[i] > u'9' || value > kMaxSettingNumbers) digits = false;
      else value = value * 10 + (text[i] - u'0');
    }
    if (digits && value >= 1 && value <= kMaxSettingNumbers) numbers.push_back(value);
    if (comma < 0) break;
    pos = end + 1;
  }
  return numbers;
}

std::vector<std::u16string> FillDriverSettingList(UiState* state, LPCWSTR modelDefaultsText,
                                                  LPCWSTR currentSettingsText) {
  std::vector<std::u16string> names{modelDefaultsText, currentSettingsText};
  DriverDevmode& dm = *state->working;
  const std::u16string section = SectionOf(state);
  // The default of -1 tells a missing "numDefine" from a stored number, so an existing section is
  // never set up again.
  if (!section.empty() &&
      GetPrivateProfileIntW(section.c_str(), u"numDefine", -1, MachineIniPath()) == static_cast<UINT>(-1)) {
    WriteValue(section, u"FILE1", modelDefaultsText);
    WriteValue(section, u"FILE2", currentSettingsText);
    WriteValue(section, u"Entry", u"1,2,");
    WriteValue(section, u"numDefine", u"2");
    dm.driverSettingIndex.set(0);
  }
  // Numbers 1 and 2 are already at the front of the list. Combo positions follow "Entry" and not
  // the file numbers: with "1,2,5,3," index 2 shows FILE5 and index 3 shows FILE3.
  for (int n : ReadSettingEntryNumbers(section))
    if (n > 2) names.push_back(ReadValue(section, FileKey(n), kSettingNameChars + 1));
  dm.driverSettingCount.set(static_cast<SHORT>(names.size()));
  const SHORT index = dm.driverSettingIndex.get();
  if (index < 0 || index >= static_cast<SHORT>(names.size())) dm.driverSettingIndex.set(0);
  return names;
}

BOOL DriverSettingNameExists(UiState* state, LPCWSTR name) {
  const std::u16string section = SectionOf(state);
  // The fixed entries are compared too while they are listed, so their texts count as names in
  // use.
  for (int n : ReadSettingEntryNumbers(section))
    if (ReadValue(section, FileKey(n), kSettingNameChars + 1) == name) return TRUE;
  return FALSE;
}

int AddDriverSettingEntry(UiState* state) {
  const std::u16string section = SectionOf(state);
  if (section.empty()) return 0;
  std::vector<int> numbers = ReadSettingEntryNumbers(section);
  // Looks for the lowest number not listed: "1,2,4," gives 3. A number freed by a deletion is used
  // again, and its old FILE key is overwritten.
  int free = 0;
  for (int n = 1; n <= kMaxSettingNumbers && !free; ++n) {
    bool listed = false;
    for (int m : numbers) listed = listed || m == n;
    if (!listed) free = n;
  }
  if (!free) return 0;
  // The INI writer refuses a line break, which would add keys of its own.
  if (!WriteValue(section, FileKey(free).c_str(), SelectedName(state))) return 0;
  // Added at the end, so a refilled combo shows the newest setting last.
  numbers.push_back(free);
  RewriteEntry(section, numbers);
  WriteValue(section, u"numDefine", Number(ReadDefineCount(section) + 1));
  return free;
}

BOOL RemoveDriverSettingEntry(UiState* state) {
  const std::u16string section = SectionOf(state);
  const int n = FindDriverSettingNumber(state);
  // 0 means the name is not listed, and 1 and 2 are the fixed entries; none of them is removed.
  if (n <= 2) return FALSE;
  std::vector<int> numbers = ReadSettingEntryNumbers(section);
  std::vector<int> kept;
  for (int m : numbers)
    if (m != n) kept.push_back(m);
  RewriteEntry(section, kept);
  const int count = ReadDefineCount(section) - 1;
  WriteValue(section, u"numDefine", Number(count < 2 ? 2 : count));
  return TRUE;
}

// The first match in list order wins, and the comparison is exact, including case.
int FindDriverSettingNumber(UiState* state) {
  const std::u16string section = SectionOf(state);
  const std::u16string name = SelectedName(state);
  for (int n : ReadSettingEntryNumbers(section))
    if (ReadValue(section, FileKey(n), kSettingNameChars + 1) == name) return n;
  return 0;
}

std::u16string DriverSettingFilePath(UiState* state) {
  const int n = FindDriverSettingNumber(state);
  WCHAR folder[MAX_PATH];
  // A number other than 0 also means that the base name is not empty, because the section it was
  // found in is built from that name.
  if (!n || !GetUserSettingsFolder(folder, MAX_PATH) || !folder[0]) return {};
  return std::u16string(folder) + u"\\" + DriverSettingBaseName(ModelOf(state).c_str()) + u".B" + Number(n);
}

BOOL LoadDriverSettingFile(UiState* state) {
  WCHAR folder[MAX_PATH];
  // Without a settings folder this counts as success and the setting copies stay as they are.
  if (!GetUserSettingsFolder(folder, MAX_PATH) || !folder[0]) return TRUE;
  const std::u16string path = DriverSettingFilePath(state);
  BYTE bytes[kSettingFileSize];
  DWORD got = 0;
  HANDLE file = path.empty() ? INVALID_HANDLE_VALUE
                             : CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    // One byte more than the layout tells a longer file from a whole one.
    BYTE extra = 0;
    DWORD more = 0;
    if (!ReadFile(file, bytes, kSettingFileSize, &got, nullptr)) got = 0;
    if (got == kSettingFileSize && ReadFile(file, &extra, 1, &more, nullptr) && more) got = 0;
    CloseHandle(file);
  }
  // Catches a file that did not open, a failed read, and one that is shorter or longer than the
  // layout.
  if (got != kSettingFileSize) {
    CopyModelBlocks(state);
    return FALSE;
  }
  // A block left out keeps the model's own, never an earlier setting's.
  CopyModelBlocks(state);
  const WORD count = Word(bytes);
  // Walks blocks of type, size and data. In a file written here the first header is at 2 and its
  // data at 6; 1984 bytes later the second header is at 1990 and its data at 1994, and 2656 more
  // bytes end at 4650.
  size_t at = 2;
  for (WORD i = 0; i < count && at + 4 <= kSettingFileSize; ++i) {
    const WORD type = Word(bytes + at);
    const WORD size = Word(bytes + at + 2);
    at += 4;
    const size_t left = kSettingFileSize - at;
    // The size comes from the file, so a block reaching past the buffer ends the walk; blocks
    // copied before it stay.
    if (size > left) break;
    // A block shorter than the record replaces only its beginning and leaves the model's values
    // behind it. Larger blocks and unknown types are skipped.
    if (type == kCapsBlock && size <= sizeof(ModelCaps)) std::memcpy(&state->setting.caps, bytes + at, size);
    if (type == kDefaultsBlock && size <= sizeof(ModelDefaults)) std::memcpy(&state->setting.defaults, bytes + at, size);
    at += size;
  }
  return TRUE;
}

BOOL WriteDriverSettingFile(UiState* state) {
  const std::u16string path = DriverSettingFilePath(state);
  if (path.empty()) return FALSE;
  DriverSettingFile out{};
  out.count.set(2);
  out.capsType.set(kCapsBlock);
  out.capsSize.set(sizeof(ModelCaps));
  out.caps = state->setting.caps;
  out.defaultsType.set(kDefaultsBlock);
  out.defaultsSize.set(sizeof(ModelDefaults));
  out.defaults = state->setting.defaults;
  // CREATE_ALWAYS replaces a file that a deleted setting left under the same number.
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return FALSE;
  DWORD written = 0;
  // A partial write counts as a failure, since the loader accepts only the full size.
  const BOOL ok = WriteFile(file, &out, sizeof out, &written, nullptr) && written == sizeof out;
  CloseHandle(file);
  return ok;
}

BOOL DriverSettingHasPaperInfo(UiState* state) {
  const SHORT index = state->working->driverSettingIndex.get();
  if (index == 0) return TRUE;
  if (index == 1) return FALSE;
  // Meaningful only once the setting copies hold the selected setting, as they do after
  // LoadDriverSettingFile.
  return state->setting.defaults.UDDriverSetting_Pinfof.get() != 0;
}

// Null or empty text gives null, and so does looking for the NUL itself.
LPCWSTR FindCharW(LPCWSTR text, WCHAR c) {
  for (; text && *text; ++text)
    if (*text == c) return text;
  return nullptr;
}

int FindCommaIndex(LPCWSTR text) {
  LPCWSTR at = FindCharW(text, u',');
  return at ? static_cast<int>(at - text) : -1;
}

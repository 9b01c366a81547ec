/*
 * Looks up the driver's per-model text items and moves a few settings between the DEVMODE and the
 * printer's data. Numbered items go through one table to a key, read from the model's section and
 * then from [General]. The help file path builds on that lookup and on the module folder, and ends
 * in one module-wide buffer. Colour-matching choices take two steps, from a choice to a name and
 * from the name to a number. The last functions adapt shared driver code to this family's
 * arguments.
 */
#include "driver/strata/modeldata/strata_items.h"

#include <string>

#include "driver/common/job/version_text.h"
#include "driver/core/cap_ini.h"
#include "driver/core/device_options.h"
#include "driver/core/language.h"
#include "driver/core/model_data.h"
#include "driver/core/model_files.h"
#include "driver/core/module_state.h"
#include "platform/files/paths.h"
#include "platform/strings/wide.h"

namespace {

struct Item {
  int item;
  const char16_t* key;
  // When set, the value must pass the bare file name check or the item reads as missing.
  bool namesFile;
};
// Several numbers may share a key, as 31 and 140 do, but a number should appear once: the lookup
// runs through the whole table and keeps the last match.
const Item kItems[] = {
    {1, u"VersionINFFile", true},          {2, u"CommonVerInfDLL", true},
    {11, u"StringResDLL", true},           {12, u"DialogResDLL", true},
    {21, u"NetworkExtensionFile", true},   {23, u"DCSLoadFile", true},
    {24, u"DCSExeFile", true},             {25, u"DCSService", false},
    {26, u"DCSDisplay", false},            {27, u"RegKey_DCS", false},
    {31, u"ColorModuleCommonFile", true},  {32, u"ColorModuleUserModeFile", true},
    {33, u"ColorModuleKernelModeFile", true}, {34, u"DCSModuleFile", true},
    {35, u"DCSDataTableFile", true},       {36, u"JBIG_W9x", true},
    {37, u"JBIG_NT4", true},               {38, u"JBIG_W2k", true},
    {39, u"ColorModuleCacheFile", true},   {40, u"PrintProcessor_V0", false},
    {41, u"PrintProcessor_V2", false},     {42, u"PrintProcessor_V3", false},
    {47, u"SuperColorUserModeFile", true}, {48, u"SuperColorKernelModeFile", true},
    {49, u"CCMFile", true},                {50, u"DataFolder", true},
    {51, u"Help File", true},              {52, u"CTSPOOL.DLL", true},
    {70, u"UserDefineInfo", false},        {71, u"UserDefPaperInfo", false},
    {72, u"WatermarkInfo", false},         {73, u"WatermarkDir", false},
    {74, u"MediatypeInfo", false},         {90, u"UsermodeDriverName", true},
    {101, u"OptionInf_Tray", false},       {110, u"OptionInf_Duplex", false},
    {111, u"OptionInf_HD", false},         {112, u"OptionInf_Finisher", false},
    {121, u"OptionInf_Flash", false},      {130, u"RegKey_Zuvuva", false},
    {131, u"ZuvuvaFile", true},            {140, u"ColorModuleCommonFile", true},
};

void WriteWord(HANDLE printer, LPCWSTR name, WORD value) { WritePrinterDataDword(printer, name, value); }

// The colour-matching file names with their built-in numbers. A name must
// be whole: its first letter in either case, "Vivid" with a lower-case 'i'
// second, the other letters in either case.
struct MatchName {
  const char16_t* name;
  LONG number;
};
const MatchName kMatchNames[] = {{u"Natural", 0}, {u"Vivid", 1}, {u"Light", 2}, {u"DigitalCamera", 3}, {u"sRGB", 4}};

// Tries every position up to the first semicolon, so text before a name is skipped:
// "x=light;Vivid" yields Light, number 2. Returns null when no name is found.
const MatchName* MatchAt(const std::u16string& value) {
  for (size_t start = 0; start < value.size() && value[start] != u';'; ++start) {
    for (const MatchName& m : kMatchNames) {
      const std::u16string_view name(m.name);
      if (value.size() - start < name.size()) continue;
      const std::u16string_view here(value.data() + start, name.size());
      if (!ze::EqualsNoCase(here, name)) continue;
      // Ends the whole search instead of moving on, so "VIVID Light" yields nothing rather than
      // Light.
      if (name == u"Vivid" && here[1] != u'i') return nullptr;
      return &m;
    }
  }
  return nullptr;
}

void ReadPairEntry(const ModelFiles& files, const std::u16string& key, LONG* out) {
  std::u16string value;
  if (!out || !ReadModelKey(files, u"COLORMATCHING", key.c_str(), value)) return;
  const MatchName* m = MatchAt(value);
  if (!m) return;
  // The custom file's number, else the default file's (key by key, as
  // every model key), else the built-in one.
  std::u16string number;
  *out = ReadModelKey(files, u"COLORMATCHING_FILE", m->name, number) && !number.empty() ? ParseIntW(number.c_str())
                                                                                        : m->number;
}

}  // namespace

DWORD StrataReadDataItem(int item, HMODULE, LPCWSTR section, LPWSTR out, DWORD size) {
  if (!out || size == 0) return 0;
  out[0] = 0;
  const Item* found = nullptr;
  for (const Item& i : kItems)
    if (i.item == item) found = &i;
  if (!found) return 0;
  // A length of 0 covers both a missing key and an empty value, and either one moves on to
  // [General].
  DWORD n = section ? ReadDriverDataString(section, found->key, out, size, FALSE) : 0;
  if (n == 0) n = ReadDriverDataString(u"General", found->key, out, size, FALSE);
  // The check comes after the fallback, so a rejected name from the model's section is not
  // replaced by the one in [General]. The buffer is emptied so that no rejected text is left in
  // it.
  if (n && found->namesFile && !ze::files::IsSafeFileName(std::u16string_view(out, n))) {
    out[0] = 0;
    return 0;
  }
  return n;
}

DWORD GetUiModuleDirectory(LPWSTR out, DWORD size) {
  if (!out || size == 0) return 0;
  const std::u16string_view folder(DriverModuleFolder());
  // Equality fails too, because the terminator needs a place: a folder of 20 characters needs a
  // size of 21.
  if (folder.size() >= size) {
    out[0] = 0;
    return 0;
  }
  std::char_traits<char16_t>::copy(out, folder.data(), folder.size());
  out[folder.size()] = 0;
  return static_cast<DWORD>(folder.size());
}

LPCWSTR StrataGetDriverHelpFile(HANDLE printer) { return GetDriverHelpFile(printer); }

namespace {
WCHAR g_helpFile[MAX_PATH];
}

LPCWSTR StrataResolveHelpFile(HANDLE printer, LPCWSTR model) {
  // Held until return, so the shared buffer is filled under the lock. The returned pointer refers
  // to that buffer, and the next call overwrites its text.
  ModuleLockHold hold;
  WCHAR name[40] = {}, path[MAX_PATH] = {};
  const DWORD folder = GetUiModuleDirectory(path, MAX_PATH);
  // The combined length must stay below MAX_PATH to leave room for the terminator. With 260
  // characters and a folder of 220, the longest name that fits the buffer, 39, still passes at
  // 259.
  if (StrataReadDataItem(51, nullptr, model, name, 40) && folder &&
      std::char_traits<char16_t>::length(name) + folder < MAX_PATH) {
    std::char_traits<char16_t>::copy(path + folder, name, std::char_traits<char16_t>::length(name) + 1);
    if (ResolveLanguageFileName(path, MAX_PATH) == 1) {
      lstrcpynW(g_helpFile, path, MAX_PATH);
      return g_helpFile;
    }
  }
  // Reached when the item is missing, the path is too long or no language file resolves.
  lstrcpynW(g_helpFile, StrataGetDriverHelpFile(printer), MAX_PATH);
  return g_helpFile;
}

LPCWSTR StrataHelpFilePath() { return g_helpFile; }

void StrataWriteDeviceOptions(HANDLE printer, const StrataDevmode* dm) {
  if (!dm) return;
  WriteWord(printer, u"DeviceOption", dm->installedOptions.get());
  WriteWord(printer, u"SourceOption", dm->sourceOption.get());
  WriteWord(printer, u"EnvDocContents", static_cast<WORD>(dm->envDocContents.get()));
  WriteWord(printer, u"EnvWarningDisplay", static_cast<WORD>(dm->envChecks[0].get()));
  // The two option words are also written as mirrors; the two environment values are not.
  WriteInstalledOptionMirror(printer, u"DeviceOption", dm->installedOptions.get());
  WriteInstalledOptionMirror(printer, u"SourceOption", dm->sourceOption.get());
}

void StrataApplyDeviceOptions(HANDLE printer, StrataDevmode* dm) {
  if (!dm) return;
  DWORD v = 0;
  // The first missing value ends the loading and stores the DEVMODE as it is by then, including
  // values already taken over. If DeviceOption was 0xFF and SourceOption is missing, DeviceOption
  // is written back as 0x2B.
  if (!ReadInstalledOption(printer, u"DeviceOption", &v)) return StrataWriteDeviceOptions(printer, dm);
  dm->installedOptions.set(static_cast<WORD>(v & 0x2B));
  if (!ReadInstalledOption(printer, u"SourceOption", &v)) return StrataWriteDeviceOptions(printer, dm);
  dm->sourceOption.set(static_cast<WORD>(v & 0x107));
  if (!ReadPrinterDataDword(printer, u"EnvDocContents", &v)) return StrataWriteDeviceOptions(printer, dm);
  dm->envDocContents.set(static_cast<int16_t>(v));
  if (!ReadPrinterDataDword(printer, u"EnvWarningDisplay", &v)) return StrataWriteDeviceOptions(printer, dm);
  dm->envChecks[0].set(static_cast<int16_t>(v));
}

void ReadColorMatchingPair(LPCWSTR model, int choice, LONG* first, LONG* second) {
  static const char16_t* kChoices[] = {u"StdMonitor", u"Vivid", u"HighBrightness", u"DigitalCamera", u"sRGB", u"Auto"};
  // The upper bound is the last index of kChoices and has to follow its length.
  if (!model || choice < 0 || choice > 5) return;
  const ModelFiles files = GetModelFiles(model);
  // Choice 1 reads the keys "Vivid_NT" and "Vivid_NV". The entries are independent, so one output
  // can change while the other keeps its value, and either pointer may be null.
  ReadPairEntry(files, std::u16string(kChoices[choice]) + u"_NT", first);
  ReadPairEntry(files, std::u16string(kChoices[choice]) + u"_NV", second);
}

BOOL StrataReadColorSetting(HANDLE printer, LPCWSTR model, int index, LPWSTR out, DWORD size) {
  LONG id = -1;
  return ReadColorSetting(printer, model, index, &id, out, size);
}

BOOL StrataReadGammaSetting(HANDLE printer, LPCWSTR model, int index, LPWSTR out, DWORD size) {
  LONG id = -1;
  return ReadGammaSetting(printer, model, index, &id, out, size);
}

int StrataReadDriverVersionText(LPCWSTR versionFile, LPWSTR out, DWORD size) {
  return ReadDriverVersionText(versionFile, out, size, FALSE);
}

UiFontDirectory* StrataLoadUiFontDirectory(LPCWSTR printer, const StrataModelRecord* record) {
  // Without a record it passes no rows and a count of 0; otherwise the count is fixed at 32.
  return LoadUiFontDirectoryFor(printer, record ? record->fontSubst : nullptr, record ? 32 : 0);
}

#pragma once
// What a driver module keeps for the life of its process: its one lock, its
// own handle, the system version, the folder it was loaded from, and the
// machine INI (<common application data>\Zepdata\Drv\<family>\ZEBJ.INI).

#include "platform/base/types.h"
#include "platform/system/version.h"

// Which reader of the model data the module is (chosen at attach): the
// user-interface module parses data files and writes the caches; the
// graphics module only reads the caches.
enum class ModelDataReader { kUserInterface, kGraphics };

struct DriverModuleConfig {
  const char16_t* family;       // "ZEBJ": the driver's folder under Zepdata\Drv
  const char16_t* eventSource;  // "ZEBJ_UI": the event-log source of caught exceptions
  const char16_t* dataFile;     // "ZEBJ.DAT": the driver data file beside the module
  ModelDataReader reader;
  // Tests: the folder (Windows path, no trailing backslash) to treat as the
  // module's own; null: the folder the module was loaded from.
  const char16_t* moduleFolder = nullptr;
};

// Process attach (steps of the module entry) and detach. The strings of the
// machine INI's names (2102 "ZEBJ.INI", 2103 "UserDefPaper", ...) come from
// `module`'s own string table.
void DriverModuleAttach(HMODULE module, const DriverModuleConfig& config);
void DriverModuleDetach();

HMODULE DriverModule();
const DriverModuleConfig& DriverConfig();
const OSVERSIONINFOW& DriverSystemVersion();
// The machine INI path; empty before attach or when it did not fit.
LPCWSTR MachineIniPath();
// The module's folder with its trailing backslash.
LPCWSTR DriverModuleFolder();

// The module lock (a re-entrant critical section): the model table, the
// user paper lists and the per-DC job records.
void EnterModuleLock();
void LeaveModuleLock();
class ModuleLockHold {
 public:
  ModuleLockHold() { EnterModuleLock(); }
  ~ModuleLockHold() { LeaveModuleLock(); }
  ModuleLockHold(const ModuleLockHold&) = delete;
  ModuleLockHold& operator=(const ModuleLockHold&) = delete;
};

// A string of the module's own table (at most size - 1 characters).
int LoadModuleString(UINT id, LPWSTR out, int size);

// The string ids of the module's own table.
constexpr UINT kStrMachineIni = 2102;
constexpr UINT kStrUserPaperSection = 2103;
constexpr UINT kStrUserPaperCount = 2105;
constexpr UINT kStrUserPaperEntry = 2106;
constexpr UINT kStrUserPaperKey = 2107;
constexpr UINT kStrUserPaperUpdate = 2112;
constexpr UINT kStrLongPaperSection = 2130;
constexpr UINT kStrLongPaperCount = 2131;
constexpr UINT kStrLongPaperEntry = 2132;
constexpr UINT kStrLongPaperKey = 2133;
constexpr UINT kStrLongPaperUpdate = 2134;
constexpr UINT kStrWatermarkSection = 2038;

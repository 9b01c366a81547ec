#pragma once
// The PC environment check (template 1700): free space on the spool drive
// and free memory against the thresholds of the document kind (general or
// DTP), the document kind itself and whether the driver warns when the
// computer falls short. Each module hands its DEVMODE offsets and its own
// steps.

#include <string>
#include <vector>

#include "driver/common/dialogs/context_help.h"
#include "driver/common/dialogs/setting_steps.h"
#include "platform/base/types.h"
#include "platform/ui/window.h"

struct PcEnvironmentOffsets {
  size_t documentKind;   // 16-bit: 0 general, 1 DTP
  size_t warning;        // 16-bit: 0/1
  size_t generalDisk, generalMemory, dtpDisk, dtpMemory;  // 16-bit megabytes
};
constexpr PcEnvironmentOffsets kPclPcEnvironmentOffsets{1096, 1098, 1100, 1102, 1106, 1108};

struct PcEnvironmentMeasures {
  bool diskKnown = false;
  DWORD diskMb = 0;
  bool memoryKnown = false;
  DWORD physicalMb = 0, pageFileMb = 0;
};
// What the machine has now (spool drive, memory).
PcEnvironmentMeasures MeasurePcEnvironment();
// The verdict's string ids in order: the disk warning (10201) when the free
// space is below its threshold, the memory warning (10202) when physical
// plus page file is below its threshold, then 10204; 10200 alone without a
// warning. Equal is enough; a threshold of 0 never warns.
std::vector<UINT> PcEnvironmentVerdict(const PcEnvironmentMeasures& m, WORD diskThreshold, WORD memoryThreshold);

struct PcEnvironmentRequest {
  PcEnvironmentOffsets offsets = kPclPcEnvironmentOffsets;
  BYTE* devmode = nullptr;
  HMODULE strings = nullptr;
  WPARAM font = 0;
  bool mayChange = true;
  WORD defaultKind = 0, defaultWarning = 0;  // the model's (button 20)
  std::u16string helpFile;
  // The module's help: the context ids of the controls and button 50's
  // topic (null and 0: the PCL module's).
  const ContextHelpId* helpIds = nullptr;
  DWORD helpTopic = 0;
  void* context = nullptr;
  DriverSettingSteps settings;  // combo 141, buttons 142, 143, 21
  void (*pageChanged)(HWND dialog, void* context) = nullptr;
};

constexpr int kEnvironmentGeneral = 1721, kEnvironmentDtp = 1722, kEnvironmentWarning = 1723, kEnvironmentVerdict = 1731,
              kEnvironmentDisk = 1712, kEnvironmentPhysical = 1715, kEnvironmentPageFile = 1718;

// The parameter of WM_INITDIALOG is the request. IDOK ends with 1;
// IDCANCEL puts the document kind and the warning word back and ends with 2.
INT_PTR CALLBACK PcEnvironmentCheckDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

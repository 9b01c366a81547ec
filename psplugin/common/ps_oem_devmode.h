#pragma once
// The private part both PostScript plug-ins append to the driver's DEVMODE.
// It travels with every document and printer default and every job, so its
// layout is a stored format: every field sits at a fixed offset, written
// little-endian, and a part written by one plug-in must read in the other.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/little_endian.h"
#include "platform/base/types.h"
#include "platform/oemplugin/oem_devmode.h"

inline constexpr DWORD kPsOemDevmodeSize = 4032;
inline constexpr DWORD kPsOemSignature = 0x32303030;  // the bytes "0002"
inline constexpr DWORD kPsOemVersion = 1;
inline constexpr int kPsAdjustKinds = 5;  // one-sided, long-edge front/back, short-edge front/back

#pragma pack(push, 1)
struct PsOemDevmode {
  OEM_DMEXTRAHEADER header;
  ze::LeI32 oemItemValue;
  ze::LeText<17> jobName;
  ze::LeText<5> pin;
  ze::Le32 askJobNameAtPrint;
  BYTE reserved64[4];
  ze::Le32 watermarkIndex;
  ze::Le16 overlayIds[4];
  ze::Le16 colorPageWord;
  BYTE reserved82[2];
  ze::Le32 reserved84;
  ze::Le16 appearanceNtLength;
  BYTE appearanceNtData[253];
  ze::Le16 appearanceNvLength;
  BYTE appearanceNvData[255];
  ze::Le32 appearanceSelect;
  ze::Le32 reserved604;
  ze::Le32 wmField1;
  ze::Le32 wmField2;
  ze::LeI16 wmField3;
  BYTE reserved618[2];
  ze::LeI32 wmField4;
  ze::LeI32 wmField5;
  ze::Le32 wmField6;
  BYTE reserved632[262];
  ze::LeText<33> wmFaceName;
  ze::Le32 wmField9;
  BYTE wmField10;
  BYTE wmField11;
  ze::LeI16 wmField12;
  ze::LeI16 wmField13;
  ze::LeI16 wmField14;
  BYTE wmField15;
  BYTE reserved973;
  ze::LeI16 wmField16;
  char wmColorText[16];
  ze::LeText<261> driverDirectory;
  ze::LeText<261> pluginIniPath;
  ze::LeText<261> capabilityFilePath;
  ze::Le16 compression;
  BYTE nupIndex;
  BYTE reserved2561[3];
  ze::LeI32 lastPaperSize;
  BYTE lastLayoutCode;
  BYTE orientationIndex;
  ze::LeText<513> wmText;
  ze::Le32 cryptoMode;
  ze::Le32 cryptoLevel;
  BYTE encryptedPassword[256];
  ze::Le32 encryptedPasswordLength;
  ze::Le32 cryptoTime;
  ze::Le32 cryptoAskAtPrint;
  ze::Le32 savedControlSel;
  BYTE reserved3876[4];
  ze::Le32 toneCurve;
  ze::LeI32 printPaper;
  ze::LeI32 documentPaper;
  ze::Le32 fitToPaper;
  ze::Le32 printPaperSel;
  ze::Le32 documentPaperWidth;
  ze::Le32 documentPaperLength;
  ze::Le32 fitScale;
  ze::Le32 rotateSortSel;
  ze::Le32 collateSel;
  ze::Le32 adjustRatioA;
  ze::Le32 adjustRatioB;
  ze::LeI32 scaleX[kPsAdjustKinds];
  ze::LeI32 scaleY[kPsAdjustKinds];
  ze::LeI32 offsetX[kPsAdjustKinds];
  ze::LeI32 offsetY[kPsAdjustKinds];
  ze::LeI32 skew[kPsAdjustKinds];
  ze::Le32 positionAdjust;
};
#pragma pack(pop)

static_assert(sizeof(PsOemDevmode) == kPsOemDevmodeSize);
static_assert(offsetof(PsOemDevmode, oemItemValue) == 12 && offsetof(PsOemDevmode, jobName) == 16);
static_assert(offsetof(PsOemDevmode, pin) == 50 && offsetof(PsOemDevmode, askJobNameAtPrint) == 60);
static_assert(offsetof(PsOemDevmode, watermarkIndex) == 68 && offsetof(PsOemDevmode, overlayIds) == 72);
static_assert(offsetof(PsOemDevmode, colorPageWord) == 80 && offsetof(PsOemDevmode, reserved84) == 84);
static_assert(offsetof(PsOemDevmode, appearanceNtLength) == 88 && offsetof(PsOemDevmode, appearanceNtData) == 90);
static_assert(offsetof(PsOemDevmode, appearanceNvLength) == 343 && offsetof(PsOemDevmode, appearanceNvData) == 345);
static_assert(offsetof(PsOemDevmode, appearanceSelect) == 600 && offsetof(PsOemDevmode, reserved604) == 604);
static_assert(offsetof(PsOemDevmode, wmField1) == 608 && offsetof(PsOemDevmode, wmField2) == 612);
static_assert(offsetof(PsOemDevmode, wmField3) == 616 && offsetof(PsOemDevmode, wmField4) == 620);
static_assert(offsetof(PsOemDevmode, wmField5) == 624 && offsetof(PsOemDevmode, wmField6) == 628);
static_assert(offsetof(PsOemDevmode, wmFaceName) == 894 && offsetof(PsOemDevmode, wmField9) == 960);
static_assert(offsetof(PsOemDevmode, wmField10) == 964 && offsetof(PsOemDevmode, wmField11) == 965);
static_assert(offsetof(PsOemDevmode, wmField12) == 966 && offsetof(PsOemDevmode, wmField13) == 968);
static_assert(offsetof(PsOemDevmode, wmField14) == 970 && offsetof(PsOemDevmode, wmField15) == 972);
static_assert(offsetof(PsOemDevmode, wmField16) == 974 && offsetof(PsOemDevmode, wmColorText) == 976);
static_assert(offsetof(PsOemDevmode, driverDirectory) == 992 && offsetof(PsOemDevmode, pluginIniPath) == 1514);
static_assert(offsetof(PsOemDevmode, capabilityFilePath) == 2036 && offsetof(PsOemDevmode, compression) == 2558);
static_assert(offsetof(PsOemDevmode, nupIndex) == 2560 && offsetof(PsOemDevmode, lastPaperSize) == 2564);
static_assert(offsetof(PsOemDevmode, lastLayoutCode) == 2568 && offsetof(PsOemDevmode, orientationIndex) == 2569);
static_assert(offsetof(PsOemDevmode, wmText) == 2570 && offsetof(PsOemDevmode, cryptoMode) == 3596);
static_assert(offsetof(PsOemDevmode, cryptoLevel) == 3600 && offsetof(PsOemDevmode, encryptedPassword) == 3604);
static_assert(offsetof(PsOemDevmode, encryptedPasswordLength) == 3860 && offsetof(PsOemDevmode, cryptoTime) == 3864);
static_assert(offsetof(PsOemDevmode, cryptoAskAtPrint) == 3868 && offsetof(PsOemDevmode, savedControlSel) == 3872);
static_assert(offsetof(PsOemDevmode, toneCurve) == 3880 && offsetof(PsOemDevmode, printPaper) == 3884);
static_assert(offsetof(PsOemDevmode, documentPaper) == 3888 && offsetof(PsOemDevmode, fitToPaper) == 3892);
static_assert(offsetof(PsOemDevmode, printPaperSel) == 3896 && offsetof(PsOemDevmode, documentPaperWidth) == 3900);
static_assert(offsetof(PsOemDevmode, documentPaperLength) == 3904 && offsetof(PsOemDevmode, fitScale) == 3908);
static_assert(offsetof(PsOemDevmode, rotateSortSel) == 3912 && offsetof(PsOemDevmode, collateSel) == 3916);
static_assert(offsetof(PsOemDevmode, adjustRatioA) == 3920 && offsetof(PsOemDevmode, adjustRatioB) == 3924);
static_assert(offsetof(PsOemDevmode, scaleX) == 3928 && offsetof(PsOemDevmode, scaleY) == 3948);
static_assert(offsetof(PsOemDevmode, offsetX) == 3968 && offsetof(PsOemDevmode, offsetY) == 3988);
static_assert(offsetof(PsOemDevmode, skew) == 4008 && offsetof(PsOemDevmode, positionAdjust) == 4028);

// The outside crypto module's settings record as GetDefaultSetting fills it.
#pragma pack(push, 1)
struct CryptoSettings {
  ze::Le32 mode;
  ze::Le32 level;
  char password[16];  // not used here
  ze::Le32 askAtPrint;
  ze::Le32 time;
  ze::Le32 reserved;
};
#pragma pack(pop)
static_assert(sizeof(CryptoSettings) == 36 && offsetof(CryptoSettings, askAtPrint) == 24 &&
              offsetof(CryptoSettings, time) == 28);

// The header every part of ours carries once the plug-ins have handled it.
void SetPsOemHeader(PsOemDevmode& dm);

// The fields every new or merged part starts from: the job's own choices
// (name, PIN, watermark, overlays, colour appearance, paper fit) and the
// position adjustments, but neither the header, the paths nor `compression`.
void WritePsResetSet(PsOemDevmode& dm);

// The crypto module's defaults over the six crypto fields; without a record
// (no module, no export, a failed call) they keep what they held.
void ApplyCryptoDefaults(PsOemDevmode& dm, const std::optional<CryptoSettings>& crypto);

// The capability value Compression: its bits 8-11 are a level digit, mapped
// by a ten-entry table; a digit beyond it gives none.
WORD CompressionFromCapability(UINT value);

// What the user-interface plug-in's defaults take from the installed driver.
struct PsUiDefaultSource {
  std::u16string driverDirectory;
  std::optional<std::u16string> pluginIniPath;  // only when the INI was found
  std::u16string capabilityFilePath;            // empty when none was found
  UINT compressionCapability = 0;               // the capability value Compression
  std::optional<CryptoSettings> crypto;
};

// The user-interface plug-in's defaults of a new part.
void WritePsUiDefaults(PsOemDevmode& dm, const PsUiDefaultSource& source);

// The user-interface plug-in's merge: 1, or 0 when either part is null.
// `in` may be shorter than the whole part: only its header is read before
// the copy, and the copy takes no byte beyond its dwSize.
int MergePsUiDevmode(const PsOemDevmode* in, PsOemDevmode* out, const std::optional<CryptoSettings>& crypto);

// The rendering plug-in's check of an incoming part: 1, or 0 when either is
// null. Every field outside its range is put back to its default.
int ValidatePsOemDevmode(const PsOemDevmode* in, PsOemDevmode* out);

// The DEVMODE call of each plug-in. No record or a mode outside 1-4:
// ERROR_INVALID_PARAMETER and E_FAIL; else S_OK. `source` is asked only by
// the modes that need it.
HRESULT HandlePsUiDevMode(DWORD mode, POEMDMPARAM param, const std::function<PsUiDefaultSource()>& source);

// One paper of the driver's list: its code and size in 0.1 mm.
struct PsPaper {
  int paper;
  int width;
  int length;
};
// The driver's paper list for the printer of a public DEVMODE.
using PsPaperList = std::function<std::vector<PsPaper>(const DEVMODEW& public_dm)>;

// The core driver's papers (numbers and sizes) for the printer the DEVMODE
// names; empty when it answers none. Lists of unequal length give the
// papers both describe.
std::vector<PsPaper> DriverPaperList(const DEVMODEW& public_dm);

HRESULT HandlePsRenderDevMode(DWORD mode, POEMDMPARAM param, const PsPaperList& papers);

// The fit-to-paper exchange of the rendering plug-in's merge: the driver
// renders on the print paper while both parts remember the document's paper
// and its size.
void ExchangeFitToPaper(POEMDMPARAM param, const PsPaperList& papers);

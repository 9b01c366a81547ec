#pragma once
// The document sheet's state: where the driver's feature items sit in its
// item array and which option each selects (the item map the pages read
// and change), the pages' handles, and the push of the map's selections
// back into the driver's items in the order its constraints need.

#include <string>

#include "platform/base/types.h"
#include "platform/oemplugin/oem_cui.h"

inline constexpr int kItemMapEntries = 90;
inline constexpr DWORD kNoItem = 0xFFFF;

// Item map entries by what fills them.
enum PsItemEntry : int {
  kMapForm = 2,
  kMapFitToMpt = 4,  // 5-9 the five trays
  kMapColor = 10,
  kMapControl = 11,
  kMapSeparationOrder = 12,
  kMapOverPrint = 13,
  kMapProcessMode = 14,
  kMapBlackSubstitution = 16,
  kMapAlwaysPrintHalftone = 17,
  kMapColorRenderStyle = 18,
  kMapColorRenderDict = 19,
  kMapTargetColor = 21,
  kMapTone = 22,
  kMapPrintQuality = 23,
  kMapHalftoneMode = 24,
  kMapOutputMode = 25,
  kMapOrientation = 26,
  kMapJobType = 28,
  kMapCopies = 29,
  kMapCollate = 30,
  kMapOutputBin = 31,
  kMapStaple = 32,
  kMapScale = 33,
  kMapDrumClean = 34,
  kMapHddSpool = 35,
  kMapMirror = 36,
  kMapOverlay = 38,
  kMapNup = 40,
  kMapPunch = 41,
  kMapBindPosition = 42,
  kMapPsOutput = 45,
  kMapCompression = 55,
  kMapColorIcms = 56,  // 56-65 the colour-matching features
  kMapResolution = 67,
  kMapImageSmoothing = 68,
  kMapBlackSubGray = 69,
  kMapScreenObo = 72,
  kMapHairLine = 73,
  kMapTrapping = 76,
  kMapOutputModeBlack = 77,
  kMapRotateSort = 79,
  kMapSpecialColorControl = 80,
  kMapSpecialColorOrder = 81,
  kMapClearOutputMode = 82,
  kMapSpecialColorSpace = 83,
  kMapErrorDiffusion = 84,
};

struct PsUiSheetState;
struct PsOverlaySet;
class PsWatermarkList;

// What the plug-in object keeps for its sheets.
struct PsUiObjectState {
  IPrintOemDriverUI* driver = nullptr;
  HANDLE heap = nullptr;  // the driver's plug-in heap of the last CommonUIProp
  PsUiSheetState* sheet = nullptr;
  void* printerItems = nullptr;
  bool hideStandardUI = false;
  OEMCUIPPARAM* documentParam = nullptr;
  OEMCUIPPARAM* printerParam = nullptr;
};

// A zero-filled block of the driver's plug-in heap, the lParam of every page.
struct PsUiSheetState {
  OEMCUIPPARAM* param;  // the document sheet's items
  PsUiObjectState* owner;
  HANDLE sheet;
  PFNCOMPROPSHEET sheetFunction;
  OEMUIPSPARAM* init;
  HPROPSHEETPAGE jobOptionsPage;
  HPROPSHEETPAGE colorPage;
  HPROPSHEETPAGE supportPage;
  DWORD itemIndex[kItemMapEntries];
  LONG itemSel[kItemMapEntries];
  BOOL hideStandardUI;
  const WCHAR* pluginIniPath;
  // The Job Options page's own.
  DWORD cardDriverActive;
  DWORD overlayEditState;
  // The overlay dialogs' session: the list and records, and the record the
  // Define Overlays dialog works on.
  PsOverlaySet* overlays;
  DWORD definingOverlay;
  // The watermark list, from the first opening of the Watermarks dialog
  // until the sheet is applied or reset.
  PsWatermarkList* watermarks;
  // The Colour page's words: colour correction and gamma.
  DWORD correctionWord;
  DWORD gammaWord;
};

// The document walk: fills the map from the driver's items, hides those the
// plug-in's pages show, gives help topics, hides the papers HidePaperName
// lists (Japanese form lists only) and names the last media types after the
// [Usertype] keys, with copies of the names in the plug-in heap.
void MapPsFeatureItems(PsUiSheetState& state);
// The printer walk: folds the installable options, gives the option items
// their help topics and option codes (UserItemID).
void MapPsPrinterItems(HANDLE heap, OPTITEM* items, DWORD count);

// The document-mode CommonUIProp after the driver files are found: the
// count asked for first (0), then the sheet state and its map.
HRESULT AddDocumentOptItems(PsUiObjectState& object, OEMCUIPPARAM* param);
LONG APIENTRY DocumentItemCallback(PCPSUICBPARAM param, POEMCUIPPARAM oem);

// Sets one driver item's selection through the driver; nothing for
// kNoItem. A selection the driver refuses is put back, in the item and in
// `selection`. The driver's answer (S_OK when nothing was done).
HRESULT SetDriverOptItemSel(OEMCUIPPARAM* param, IPrintOemDriverUI* driver, DWORD index, LONG& selection, DWORD mode);
// Pushes the map's selections into the driver's items, in their order.
void ApplyFeatureSelections(PsUiSheetState& state);

// A feature's option keyword as the driver answers it (at most 63 bytes);
// empty without a driver or an answer.
std::string DriverFeature(const PsUiSheetState& state, const char* keyword);
// The printer's disk: ZEHDD "True" or "False", else whether the PPD has
// spooling to it (entry 35).
bool HddAvailable(const PsUiSheetState& state);

#pragma once
// The capability lookups: papers, sources, media and resolutions by list
// index and by id, the built-in tables they index, the locale tests the
// paper lists depend on, and values derived from a model's record. Every
// lookup takes a capability record (the shared one or a caller's copy);
// those that need the rest of the model entry find it by the record's model
// name. An index outside a list means the list's default for the getters
// that say so; "none" is 0xFFFF.

#include "driver/core/model_layout.h"
#include "driver/core/resolution_rows.h"
#include "platform/base/types.h"

constexpr DWORD kSourceRows = 32;
constexpr DWORD kExtraSourceRows = 15;
// Quality rows up to this value are kept in records; the rows past the
// resolution table are offered only by the PrintTicket provider.
constexpr LONG kLastQualityRow = 12;
constexpr WORD kNone = 0xFFFF;

struct SourceRow {
  WORD id;
  WORD nameId;
  WCHAR name[24];  // filled from the string module
};
struct BuiltInMediaRow {
  WORD mediaId;
  WORD nameId;
  SHORT value;
};

const SourceRow& SourceRowAt(DWORD row);       // kSourceRows rows (8 in use)
const SourceRow& ExtraSourceRowAt(DWORD row);  // kExtraSourceRows rows
const ResolutionRow& ResolutionRowAt(size_t row);
size_t BuiltInMediaRowCount();
const BuiltInMediaRow& BuiltInMediaRowAt(size_t row);

// The user's country: Japan (81), or one of the Letter countries.
BOOL IsJapanCountry();
BOOL IsLetterCountry();
// The first translation of the system folder's USER.EXE version resource.
BOOL GetUserExeTranslation(WORD* language, WORD* codePage);
// The country's paper list in place of the record's (nothing in Japan).
void ApplyCountryPaperList(ModelCaps& caps);

// Papers.
LONG FindPaperSizeIndex(const ModelCaps* caps, WORD paperId);  // index, -1, -2 user paper, -3 long paper
WORD GetPaperSizeId(const ModelCaps* caps, LONG index);
WORD GetPaperSizeFlags(const ModelCaps* caps, LONG index);
BOOL IsLongPaper(const ModelCaps* caps, WORD paperId);
DWORD GetPaperSourceMask(const ModelCaps* caps, LONG index);  // (default)
// Width and height in 0.1 mm; 0 for an index outside the list.
BOOL GetPaperDimensions(const ModelCaps* caps, LONG index, WORD* size);
// Printable width and height (1/300 inch) of orientation 1 (portrait) or
// the other.
BOOL GetPrintableArea(const ModelCaps* caps, LONG index, SHORT orientation, WORD* size);  // (default)
WORD FormatPaperSizeName(const ModelCaps* caps, LONG index, LPWSTR out, DWORD outBytes, WORD width, WORD height,
                         int unit, HMODULE strings);
WORD LoadPaperSizeName(HMODULE strings, const ModelCaps* caps, LONG index, LPWSTR out, DWORD outBytes);
void LoadAllPaperNames(HMODULE strings);

// Sources: indexes from 256 address the extra-source list.
WORD FindPaperSourceIndex(const ModelCaps* caps, WORD sourceId);
WORD FindExtraPaperSourceIndex(const ModelCaps* caps, WORD sourceId);
WORD GetPaperSourceId(const ModelCaps* caps, LONG index);       // (default)
WORD GetExtraPaperSourceId(const ModelCaps* caps, LONG index);  // (default)
void GetPaperSourceName(const ModelCaps* caps, LONG index, LPWSTR out, DWORD outBytes);
void GetExtraPaperSourceName(const ModelCaps* caps, LONG index, LPWSTR out, DWORD outBytes);
void LoadPaperSourceNames(HMODULE strings);
void LoadExtraSourceNames(HMODULE strings);
LPCWSTR UnitText();  // "mm" until string 700 is loaded

// Media.
WORD FindMediaTypeIndex(const ModelCaps* caps, WORD mediaId);
WORD GetMediaTypeId(const ModelCaps* caps, LONG index);  // (default)
DWORD GetMediaTypeSourceMask(const ModelCaps* caps, LONG index);
WORD GetMediaTypeNameId(const ModelCaps* caps, LONG index);

// Resolutions: a print quality is a dpi or one of -4 to -1.
SHORT GetDefaultResolution(const ModelCaps* caps);
SHORT ResolveResolution(const ModelCaps* caps, SHORT* quality);
SHORT FindQualityForResolution(const ModelCaps* caps, SHORT dpi);
BOOL IsQualityOffered(const ModelCaps* caps, SHORT quality);
LONG GetResolutionFlags(const ModelCaps* caps, SHORT quality, int flag);

// Derived values.
BOOL IsEnvelopePaper(const ModelCaps* caps, WORD paperId, BOOL includeCustom);
DWORD ComputePrinterMemoryKB(const ModelCaps* caps, int memoryClass, int dpi);
// The portrait limits in force: the finisher set on an A3 model whose
// record (the caller's copy) says a finisher is installed, else the
// free-size set; null when the model is not loaded.
const SizeLimits* GetCustomSizeLimits(const ModelCaps* caps);
WORD ResolveFitPaperId(const ModelCaps* caps, WORD paperId);
// The printer's information of `level` in fixed global memory that the
// caller frees, or null.
HGLOBAL AllocPrinterInfo(HANDLE printer, DWORD level);

// The driver DEVMODE (its 4424 bytes, offsets from its start): the black
// finish fields, the collate field and the poster orientation.
void ResolveBlackFinish(BYTE* devmode);
void UpdateCollateField(BYTE* devmode);
int ChoosePosterOrientation(const BYTE* devmode, const ModelCaps* caps);

#pragma once
// The user's own papers, kept in the machine INI: [UserDefPaper] (ids from
// 356) and [UserDefLong] (long papers, ids from 616), each loaded into a
// process-wide block (a header and fixed records) and reloaded whenever the
// section's "UpdateNo" changes. One query per list answers every question
// about it, selected by an operation code.

#include "driver/core/model_layout.h"
#include "platform/base/types.h"
#include "platform/memory/memory.h"

constexpr WORD kFirstUserPaperId = 356;
constexpr WORD kFirstLongPaperId = 616;

struct UserPaperRecord {
  ze::Le16 id;
  ze::LeText<40> name;
  ze::Le16 width;     // 0.1 mm
  ze::Le16 length;
  ze::Le16 envelope;  // the third value: nonzero for an envelope
  ze::Le16 inch;      // 1: shown in inches
};
static_assert(sizeof(UserPaperRecord) == 90);

struct LongPaperRecord {
  ze::Le16 id;
  ze::LeText<40> name;
  ze::Le16 field1to7[7];  // 1, 2: width and height in 0.1 mm; 4: shown in inches
  ze::LeI32 field8;
  ze::Le32 field9;
  ze::Le16 field10;
  BYTE pad106[2];
  ze::LeI32 field11;
  ze::Le32 field12;
  ze::Le16 field13to17[5];  // 14, 15: width and height in 1/1000 inch
  BYTE pad126[2];
};
static_assert(sizeof(LongPaperRecord) == 128);
static_assert(offsetof(LongPaperRecord, field8) == 96 && offsetof(LongPaperRecord, field11) == 108);
static_assert(offsetof(LongPaperRecord, field13to17) == 116);

struct UserPaperHeader {
  ze::Le16 highestId;
  ze::Le16 count;
  ze::Le16 updateNo;
};
static_assert(sizeof(UserPaperHeader) == 6);
struct LongPaperHeader {
  ze::Le16 highestId;
  ze::Le16 count;
  ze::Le16 updateNo;
  BYTE pad6[2];
};
static_assert(sizeof(LongPaperHeader) == 8);

// Bring the lists up to date with the machine INI (under the module lock).
void ReloadUserPaperList();
void ReloadLongPaperList();
// Builds the long-paper list when there is none yet.
void LoadUserLongPaperList();
void FreeUserPaperLists();

// The low byte of `operation` is the code; 0x100 drops the size filter,
// 0x200 inverts it. `out` receives what the code writes (16-bit words).
constexpr WORD kQueryNoFilter = 0x100;
constexpr WORD kQueryInvertFilter = 0x200;
WORD QueryUserPaperList(const ModelCaps* caps, WORD operation, WORD* out, WORD paperId, HMODULE strings);
WORD QueryLongPaperList(const ModelCaps* caps, WORD operation, WORD* out, WORD paperId);

// For a family of its own list block and limits: a block built from the
// machine INI's user paper section (highest id at least `highestFloor`;
// `countCommaIdsOnly`: an id that ends the list without a comma is not
// counted; the entry list and each definition read up to the given number
// of characters), and the query over such a block (null limits: built-in).
ze::GlobalBlock BuildUserPaperListBlock(WORD highestFloor, BOOL countCommaIdsOnly, DWORD entryChars, DWORD definitionChars);
WORD QueryUserPaperBlock(HGLOBAL block, const SizeLimits* limits, WORD operation, WORD* out, WORD paperId,
                         HMODULE strings);

// Copies the shared data file's predefined papers into the machine INI,
// the user's own staying after them.
void MergeDataFileUserPapers(LPCWSTR sharedFile);
void MergeDataFileLongPapers(LPCWSTR sharedFile);
// [VALCODE] "PATH" of the machine INI from the shared data file.
void WriteValCodeDataPath();

// Leading decimal digits into *value (0 when none); the number read.
int ParseDecimalInt(LPCWSTR text, LONG* value);
// Decimal text with `decimals` implied decimals: 2970, 1 -> "297.0".
void FormatFixedPoint(LPWSTR out, DWORD value, int decimals);
void FormatSignedFixedPoint(LPWSTR out, LONG value, int decimals);

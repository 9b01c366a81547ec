#pragma once
// The records of the Strata page language that follow "@PJL ENTER
// LANGUAGE=STRATA": media record, plane headers, band blocks and the end
// record of a page. Every record starts with its length and type; all words
// are big-endian except the plane attribute word of a plane header. Shared by
// the Strata output of the XPS filter and the Strata graphics driver.

#include <cstddef>

#include "platform/base/types.h"

namespace zepxps {

// Record types (the second word of every record).
constexpr DWORD kStrataPlaneHeaderType = 0;
constexpr DWORD kStrataBandBlockType = 1;
constexpr DWORD kStrataMediaRecordType = 2;
constexpr DWORD kStrataEndPrinted = 0xFF;
constexpr DWORD kStrataEndNotPrinted = 0x7F;  // a blank page skipped or a page abandoned

constexpr DWORD kStrataBlockLines = 256;
constexpr DWORD kStrataMaxMediaName = 23;

// Bits of a plane header's mode word.
constexpr DWORD kStrataModeJbig = 0x8000;
constexpr DWORD kStrataClass600x1 = 0x11;
constexpr DWORD kStrataClass1200 = 0x21;
constexpr DWORD kStrataClass600x2 = 0x31;

// Duplex side bits of the plane attribute word.
constexpr DWORD kStrataSideFront = 0x10000;
constexpr DWORD kStrataSideBack = 0x20000;

struct StrataMediaRecord {
  DWORD length;  // 16 + n
  DWORD type;    // 2
  DWORD one;     // 1
  DWORD name_length;
  // followed by the n characters of the name, no terminator
};
static_assert(sizeof(StrataMediaRecord) == 16);
static_assert(offsetof(StrataMediaRecord, name_length) == 12);
constexpr size_t kStrataMediaRecordMax = sizeof(StrataMediaRecord) + kStrataMaxMediaName;

struct StrataPlaneHeader {
  DWORD length;  // 52
  DWORD type;    // 0
  DWORD word16;  // 16
  DWORD mode;    // plane count << 24 | plane index << 16 | JBIG bit | resolution class
  DWORD width;
  DWORD zero;
  DWORD attribute;  // plane attribute byte | duplex side; stored least significant byte first
  DWORD word20;     // 20
  DWORD word256;    // 256
  DWORD plane_width;
  DWORD plane_height;
  DWORD block_lines;  // 256
  DWORD tail;         // 0x10000048
};
static_assert(sizeof(StrataPlaneHeader) == 52);
static_assert(offsetof(StrataPlaneHeader, mode) == 12);
static_assert(offsetof(StrataPlaneHeader, width) == 16);
static_assert(offsetof(StrataPlaneHeader, attribute) == 24);
static_assert(offsetof(StrataPlaneHeader, plane_width) == 36);
static_assert(offsetof(StrataPlaneHeader, plane_height) == 40);
static_assert(offsetof(StrataPlaneHeader, tail) == 48);

struct StrataBandBlock {
  DWORD length;  // 20 + n
  DWORD type;    // 1
  DWORD four;    // 4
  DWORD plane_word;  // plane index << 24
  DWORD data_length;  // n
  // followed by n bytes: raw lines of the plane or one JBIG stripe
};
static_assert(sizeof(StrataBandBlock) == 20);
static_assert(offsetof(StrataBandBlock, plane_word) == 12);
static_assert(offsetof(StrataBandBlock, data_length) == 16);

struct StrataEndRecord {
  DWORD length;  // 8
  DWORD type;    // 0xFF or 0x7F
};
static_assert(sizeof(StrataEndRecord) == 8);

DWORD SwapToBigEndian(DWORD value);
void PutBigEndian32(BYTE* out, DWORD value);
void PutLittleEndian32(BYTE* out, DWORD value);
DWORD GetBigEndian32(const BYTE* in);
DWORD GetLittleEndian32(const BYTE* in);

// Mode word of a plane header.
DWORD StrataModeWord(DWORD plane_count, DWORD plane_index, bool jbig, DWORD resolution_class);

// Each writes the record into `out` and answers its length. The media record
// is written only for a name of 1 to 23 characters (else 0, nothing written);
// `out` must hold kStrataMediaRecordMax bytes.
DWORD BuildStrataMediaRecord(BYTE* out, const char* name);
DWORD BuildStrataPlaneHeader(BYTE (&out)[sizeof(StrataPlaneHeader)], const StrataPlaneHeader& header);
StrataPlaneHeader MakeStrataPlaneHeader(DWORD mode, DWORD width, DWORD plane_height, DWORD attribute);
DWORD BuildStrataBandBlockHeader(BYTE (&out)[sizeof(StrataBandBlock)], DWORD plane_word, DWORD data_length);
DWORD BuildStrataEndRecord(BYTE (&out)[sizeof(StrataEndRecord)], DWORD type);

}  // namespace zepxps

namespace zepxps {

// The key-command switch that follows the page-language line when the job
// asks for it: words 16, 3, 4, 0.
constexpr DWORD kStrataKeyCommandType = 3;
constexpr DWORD kStrataKeyCommandRecordSize = 16;
DWORD BuildStrataKeyCommandRecord(BYTE (&out)[kStrataKeyCommandRecordSize]);

}  // namespace zepxps

#pragma once
// What the monitor says to a printer in PJL and how it reads the answers:
// the IEEE 1284 device ID and its language bits, the requests it sends, and
// the parsers of status, density and memory replies. Pure functions over
// bytes; the port side is in pjl_dialogue.cpp.

#include <string>
#include <string_view>
#include <vector>

#include "platform/base/types.h"

// Language bits of a device ID's command set.
constexpr DWORD kLangZrel = 0x1;
constexpr DWORD kLangPjl = 0x2;
constexpr DWORD kLangStrataWindows = 0x4;
constexpr DWORD kLangPcl = 0x8;
constexpr DWORD kLangPclXl = 0x10;
constexpr DWORD kLangStrata = 0x100;
constexpr DWORD kLangOther = 0x80000000u;

struct DeviceIdFields {
  std::vector<std::string> commandSet;  // at most eight words, trimmed
  std::string manufacturer;
};

// `id` is the device ID as received; it need not be terminated, and the
// parse never reads past it.
DeviceIdFields ParseDeviceId(std::string_view id);
void ParseCommandSet(std::string_view word, DWORD& bits);
// The language bits of a device ID; answers the PJL bit.
DWORD ParseDeviceIdPjl(std::string_view id, DWORD& bits);

// Requests. The builders refuse (length 0) in document mode 1 (a direct
// channel) or with a buffer shorter than 256 bytes.
constexpr char kUel[] = "\x1b%-12345X";
constexpr size_t kUelLength = 9;
constexpr char kAdjustDcsInquiry[] = "\x1b%-12345X@PJL DINQUIRE ZEPXFERADJUSTDCS\r\n\x1b%-12345X";
constexpr size_t kAdjustDcsInquiryLength = 50;
static_assert(sizeof kAdjustDcsInquiry - 1 == kAdjustDcsInquiryLength);
constexpr char kInfoConfigLine[] = "@PJL INFO CONFIG\r\n";
constexpr char kInfoMemoryLine[] = "@PJL INFO MEMORY\r\n";
constexpr DWORD kDocModeChannel = 1;

// Request kind 1: the standard status, 2: the maker's, 0: neither (the
// density inquiry alone when asked).
DWORD BuildStatusRequest(DWORD requestKind, DWORD adjustDcs, DWORD docMode, BYTE* out, DWORD size);
DWORD BuildStatusInquiry(DWORD requestKind, DWORD docMode, BYTE* out, DWORD size);

// One status block of a reply.
struct PjlStatusCode {
  DWORD index;  // n of CODEn, or the running number of a bare code line
  DWORD code;
  std::string display;
};
struct PjlStatusRecord {
  DWORD mainCode = 0;
  std::string display;
  std::vector<PjlStatusCode> additional;
  DWORD online = 0;  // 1 = ONLINE=TRUE
  DWORD kind = 0;    // 1 INFO STATUS, 2 USTATUS DEVICE, 3 USTATUS TIMED, 4 INFO ZEPSTATUS, 5 USTATUS ZEPDEVICE
};
// True when at least one block gave a record. Never reads past `length`.
bool ParsePjlStatusReply(const BYTE* data, size_t length, std::vector<PjlStatusRecord>& records);

// What a reply says when the monitor applies it.
struct PjlStatusSummary {
  DWORD main = 0, secondary = 0, online = 0;
  DWORD lastSecondary = 0;  // the last record's own
  std::vector<DWORD> details;
  bool hasDetails = false;
  // Two or more records whose last two differ in main or secondary code.
  bool changedWithin = false;
};
bool SummarizePjlStatus(const std::vector<PjlStatusRecord>& records, PjlStatusSummary& out);

// The density-adjustment value after its echo: a run of digits, blanks,
// '.' and ',' ended by CR; `value` points into `data`.
bool FindAdjustDcsValue(const BYTE* data, size_t length, std::string_view& value);

// INFO CONFIG (MEMORY=) or INFO MEMORY (TOTAL=) after its echo.
enum class MemoryReply { kNoEcho, kValue, kInvalid };
MemoryReply ParseMemoryReply(const BYTE* data, size_t length, bool available, DWORD& value);

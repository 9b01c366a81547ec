#pragma once
// The per-port status block shared with the status-monitor program, and the
// port mutex that guards it. The block is a format shared with programs
// built apart from the monitor: every offset is fixed, numbers are
// little-endian, texts single-byte.
//
// Both objects are open to the members of the status programs' group
// (ReadStatusProgramGroup) for reading and writing, and to nobody else;
// without that group (none set, no such group, the monitor's user not in
// it) they are private to the monitor's user (platform/ipc). An object of
// that name owned by someone else is refused and the port works without a
// block. Every wait for the mutex is bounded, since an outside program
// holds it too: an access whose wait runs out is made as if the port had
// no block. A mutex whose owner died is taken over as it is.

#include <cstddef>
#include <string>
#include <vector>

#include "langmon/status/status_monitor.h"
#include "platform/base/little_endian.h"

constexpr DWORD kBlockSize = 4596;
constexpr DWORD kCodeSlots = 255;
// The PJL path writes detail codes up to this slot at most.
constexpr DWORD kLastDetailSlot = 252;

struct RezoviMonSheardInf {
  ze::Le32 BlockSize;
  char WarningModeText[16];
  ze::Le32 PortOpenFlags;
  ze::Le32 JobFlags;
  ze::Le32 StatusSnapshotValid;
  BYTE Reserved1[128];
  ze::Le32 Busy;
  ze::Le32 StatusCode;
  ze::Le32 StatusSubCode;
  ze::Le32 Online;
  ze::Le32 DetailCodes[kCodeSlots];
  ze::Le32 DetailCodeCount;
  BYTE Reserved2[1024];
  char DocumentName[256];
  char DeviceIdText[1024];  // not terminated when it fills the field
  BYTE Reserved3[28];
  ze::Le32 JobNoticeWord1;
  BYTE Reserved4[12];
  ze::Le32 JobNoticeWord2;
  ze::Le32 JobNoticeWord3;
  ze::Le32 WarningRequest;
  ze::Le32 WarningSeen;
  ze::Le32 WarningAnswer;
  ze::Le32 WarningCodes[kCodeSlots];
  ze::Le32 WarningCodeCount;
  ze::Le32 FirstWriteSeen;
};
static_assert(sizeof(RezoviMonSheardInf) == kBlockSize && alignof(RezoviMonSheardInf) == 1);
static_assert(offsetof(RezoviMonSheardInf, WarningModeText) == 4 && offsetof(RezoviMonSheardInf, PortOpenFlags) == 20 &&
              offsetof(RezoviMonSheardInf, JobFlags) == 24 && offsetof(RezoviMonSheardInf, StatusSnapshotValid) == 28 &&
              offsetof(RezoviMonSheardInf, Busy) == 160 && offsetof(RezoviMonSheardInf, StatusCode) == 164 &&
              offsetof(RezoviMonSheardInf, StatusSubCode) == 168 && offsetof(RezoviMonSheardInf, Online) == 172 &&
              offsetof(RezoviMonSheardInf, DetailCodes) == 176 && offsetof(RezoviMonSheardInf, DetailCodeCount) == 1196 &&
              offsetof(RezoviMonSheardInf, DocumentName) == 2224 && offsetof(RezoviMonSheardInf, DeviceIdText) == 2480 &&
              offsetof(RezoviMonSheardInf, JobNoticeWord1) == 3532 && offsetof(RezoviMonSheardInf, JobNoticeWord2) == 3548 &&
              offsetof(RezoviMonSheardInf, JobNoticeWord3) == 3552 && offsetof(RezoviMonSheardInf, WarningRequest) == 3556 &&
              offsetof(RezoviMonSheardInf, WarningSeen) == 3560 && offsetof(RezoviMonSheardInf, WarningAnswer) == 3564 &&
              offsetof(RezoviMonSheardInf, WarningCodes) == 3568 && offsetof(RezoviMonSheardInf, WarningCodeCount) == 4588 &&
              offsetof(RezoviMonSheardInf, FirstWriteSeen) == 4592);

// Longest names, terminator included, as the buffers they are built in.
constexpr size_t kBlockNameBuffer = 128;
constexpr size_t kMutexNameBuffer = 260;
// How long one access waits for the mutex before it goes without the block.
constexpr DWORD kBlockWaitMs = 500;

// "Global\REZOVI_MON_SHEARD_INF_<port>" and "ZRLMREZOVIMUTEX_<port>", the
// port cut at its first comma and a last colon dropped; empty when the name
// does not fit its buffer.
std::string StatusBlockName(const StatusLmPort* port, const std::string& portName);
std::string PortMutexName(const std::string& portName);

// The block for one access under the port mutex; null when the port has no
// block or the wait ran out.
class BlockAccess {
 public:
  explicit BlockAccess(StatusLmPort* port);
  ~BlockAccess();
  BlockAccess(const BlockAccess&) = delete;
  BlockAccess& operator=(const BlockAccess&) = delete;
  RezoviMonSheardInf* get() const { return block_; }
  RezoviMonSheardInf* operator->() const { return block_; }
  explicit operator bool() const { return block_ != nullptr; }

 private:
  StatusLmPort* port_;
  bool owned_ = false;
  RezoviMonSheardInf* block_ = nullptr;
};

HANDLE OpenPortMutex(StatusLmPort* port);
BOOL OpenSharedStatusBlock(StatusLmPort* port);
void CloseSharedStatusBlock(StatusLmPort* port);

// Field writers used across the monitor.
void WriteBlockStatus(StatusLmPort* port, DWORD code, DWORD sub_code, DWORD online);
// main, secondary (when not 0), 0, the details while the slot is at most
// 252, 0, 0; the count covers the closing zeros.
void WriteDetailCodes(StatusLmPort* port, DWORD main, DWORD secondary, const std::vector<DWORD>& details);

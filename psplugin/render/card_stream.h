#pragma once
// The IC-card secure job stream: a "Secure_Chip" job goes to the printer as
// a short plain header that names the job, then the whole job encrypted by
// the encryption module, in resource-write blocks a job accessor in the
// printer decrypts. The key comes from the IC card, or from the password.

#include <memory>
#include <string>
#include <string_view>

#include "platform/base/types.h"
#include "psplugin/common/ps_oem_devmode.h"

// What the encryption module is handed: the mode, the level and 33 bytes of
// key text (the card data or the password).
#pragma pack(push, 1)
struct CardKeyBlock {
  ze::Le32 cryptoMode;
  ze::Le32 cryptoLevel;
  char keyText[33];
};
#pragma pack(pop)
static_assert(sizeof(CardKeyBlock) == 41 && offsetof(CardKeyBlock, keyText) == 8);

// The job's own header lines as they pass, until the job information is
// complete or the header has ended.
class HeaderScanner {
 public:
  enum State { kCollecting = 1, kInformationComplete = 4, kHeaderEnded = 8 };
  explicit HeaderScanner(DWORD keeping_time) : keepingTime_(keeping_time) {}
  // Appends the block and looks again; `card_active` admits the device and
  // version comments.
  State Scan(std::string_view block, bool card_active);
  // UEL, the job line, the device and version lines (with an active card
  // reader), the computer, user and reception lines and the keeping time,
  // each with CR LF.
  std::string BuildCardJobHeader(bool card_active) const;
  const std::string& collected() const { return collected_; }

 private:
  std::string collected_;
  DWORD keepingTime_;
  State state_ = kCollecting;
  unsigned found_ = 0;
  std::string lines_[6];
};

struct CardSession;

// The stream state of one job; one per PDEV.
struct PsCardJob {
  PsCardJob();
  ~PsCardJob();
  std::unique_ptr<CardSession> session;
  std::unique_ptr<HeaderScanner> scanner;
};

// What the stream needs of the job around it.
struct PsCardContext {
  HANDLE printer = nullptr;
  std::u16string capabilityFile;
  PsOemDevmode* devmode = nullptr;  // cryptoAskAtPrint is set when no password is stored
};

// One block of the driver's output. `count` receives the plain bytes that
// went to the printer in this call. FALSE: the job cannot go out; the
// session and the collected bytes are gone, and the caller cancels the job.
BOOL WriteIcCardJobStream(const PsCardContext& context, PsCardJob& job, const BYTE* block, DWORD size, DWORD* count);

// The job's end, where the plug-in itself ends the job: the encryption's
// last block, the write_end block and the end lines. TRUE without a session.
BOOL EndIcCardJobStream(const PsCardContext& context, PsCardJob& job);

// Drops the session and the collected bytes (a new stream begins).
void ResetIcCardJob(PsCardJob& job);

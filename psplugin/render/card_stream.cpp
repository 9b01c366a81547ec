/*
 * Turns a plain print stream into encrypted resource-write blocks for the printer.
 * WriteIcCardJobStream first collects blocks in a HeaderScanner until the job's information lines
 * or the end of its header are seen; then the session is opened, the collected bytes are
 * encrypted, and later blocks are encrypted as they come. PsCardJob carries the state: a scanner
 * while collecting, a session afterwards, neither before a job or after a failure.
 * EndIcCardJobStream must close the job, since it flushes a header still being collected and sends
 * the final block and the end lines.
 */
#include "psplugin/render/card_stream.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "platform/files/paths.h"
#include "platform/module/module.h"
#include "platform/protect/protect.h"
#include "platform/spooler/spooler.h"
#include "platform/strings/format.h"
#include "psplugin/common/driver_files.h"
#include "psplugin/render/card_driver.h"
#include "psplugin/render/dependent_files.h"
#include "psplugin/render/job_header.h"

namespace {

constexpr size_t kLineBytes = 255;
// Collecting stops once more than this many bytes are held, so a stream without a recognisable
// header does not grow the buffer for ever.
constexpr size_t kCollectLimit = 32767;
// A password uses 32 of these at most, as the last byte is forced to zero; card data may fill all
// 33.
constexpr size_t kKeyTextBytes = 33;
constexpr std::string_view kEndLines = "\x1B%-12345X@PJL EOJ NAME = \"END\"\n\x1B%-12345X";

struct LinePattern {
  unsigned flag;
  std::string_view text;
  bool cardOnly;
};
// The order is part of the contract: Scan stores a line under its index here, and
// BuildCardJobHeader reads 0 as the job line, 1 to 3 as the information lines and 4 and 5 as the
// card lines. Reordering the table means changing that method too.
constexpr LinePattern kLinePatterns[] = {
    {1, "@PJL JOB NAME", false},
    {2, "@PJL ZEPAUXJOBINFO DATA=\"ComputerName=", false},
    {4, "@PJL ZEPAUXJOBINFO DATA=\"UserName=", false},
    {8, "@PJL ZEPAUXJOBINFO DATA=\"ReceptionTime=", false},
    {16, "@PJL COMMENT Device Name", true},
    {32, "@PJL COMMENT Version", true},
};
// The bits 2, 4 and 8 make 14. The job name and the card lines are not needed for the header to
// count as complete.
constexpr unsigned kInformationLines = 2 | 4 | 8;

size_t Find(std::string_view haystack, std::string_view pattern) {
  auto at = std::search(haystack.begin(), haystack.end(),
                        std::boyer_moore_horspool_searcher(pattern.begin(), pattern.end()));
  return at == haystack.end() ? std::string_view::npos : static_cast<size_t>(at - haystack.begin());
}

// The encryption module's entries. Output buffers belong to the module
// and are read only until its next call.
typedef void*(WINAPI* CreateEncryptionFn)();
typedef int(WINAPI* InitEncryptionFn)(void* handle, const BYTE* key, BYTE** out, DWORD* out_size);
typedef int(WINAPI* InitEncryptionExFn)(void* handle, const BYTE* key, DWORD key_size, BYTE** out, DWORD* out_size);
typedef int(WINAPI* InitEncryptionEx2Fn)(void* handle, DWORD mode, const BYTE* key, DWORD key_size, BYTE** out,
                                         DWORD* out_size);
typedef int(WINAPI* UpdateEncryptionFn)(void* handle, const BYTE* data, DWORD size, BYTE** out, DWORD* out_size);
typedef int(WINAPI* EndEncryptionFn)(void* handle, BYTE** out, DWORD* out_size);
typedef void(WINAPI* DeleteEncryptionFn)(void* handle);
typedef BOOL(WINAPI* DecryptPasswordFn)(const BYTE* encrypted, DWORD length, char* out, DWORD* size);
typedef void(WINAPI* DispPasswordUIFn)(char* text);

}  // namespace

// Owns the loaded encryption module and one encryption handle. A non-null `handle` implies that
// the entries were found, except `initEx2`, which may be null, so code that has checked the handle
// can call the others directly.
struct CardSession {
  HMODULE module = nullptr;
  void* handle = nullptr;
  CreateEncryptionFn create = nullptr;
  InitEncryptionFn init = nullptr;
  InitEncryptionExFn initEx = nullptr;
  InitEncryptionEx2Fn initEx2 = nullptr;
  UpdateEncryptionFn update = nullptr;
  EndEncryptionFn end = nullptr;
  DeleteEncryptionFn remove = nullptr;
  DecryptPasswordFn decrypt = nullptr;
  DispPasswordUIFn askPassword = nullptr;
  ~CardSession() {
    // The handle goes first, because `remove` is code inside the module that the next line
    // unloads.
    if (handle && remove) remove(handle);
    if (module) FreeLibrary(module);
  }
};

// Defined here because destroying the session member needs the complete CardSession, which this
// source file defines.
PsCardJob::PsCardJob() = default;
PsCardJob::~PsCardJob() = default;

HeaderScanner::State HeaderScanner::Scan(std::string_view block, bool card_active) {
  // Each call searches everything collected so far, so a pattern split between two blocks is still
  // found.
  collected_.append(block);
  const bool full = collected_.size() > kCollectLimit;
  for (size_t i = 0; i < std::size(kLinePatterns); ++i) {
    const LinePattern& p = kLinePatterns[i];
    if ((found_ & p.flag) || (p.cardOnly && !card_active)) continue;
    const size_t at = Find(collected_, p.text);
    if (at == std::string::npos) continue;
    // The length 3 is given explicitly so that the zero byte counts as a line end; without it the
    // view would stop before that byte.
    const size_t end = collected_.find_first_of(std::string_view("\r\n\0", 3), at);
    // A line whose end has not come yet is waited for, while the header may
    // still grow; split across two blocks it is still read whole.
    if (end == std::string::npos && !full) continue;
    // When the buffer is full and the line still has no end, the length is set to 256, one over
    // the limit, so the line is stored empty like any other that is too long. Its flag is set all
    // the same and scanning can finish.
    const size_t length = end == std::string::npos ? kLineBytes + 1 : end - at;
    lines_[i] = length <= kLineBytes ? collected_.substr(at, length) : std::string();
    found_ |= p.flag;
  }
  // Tested first, so a block that brings both the last information line and the start of the page
  // description still counts as complete.
  if ((found_ & kInformationLines) == kInformationLines) {
    state_ = kInformationComplete;
  } else if (Find(collected_, "@PJL ENTER LANGUAGE") != std::string::npos ||
             Find(collected_, "%!PS-Adobe") != std::string::npos || full) {
    state_ = kHeaderEnded;
  }
  return state_;
}

std::string HeaderScanner::BuildCardJobHeader(bool card_active) const {
  std::string header(kUel);
  // Without a job line in the stream, a bare one takes its place, so the rebuilt header still
  // opens a job.
  header += (found_ & 1) ? lines_[0] : std::string("@PJL JOB");
  header += "\r\n";
  if (card_active) header += lines_[4] + "\r\n" + lines_[5] + "\r\n";
  for (int i = 1; i <= 3; ++i) header += lines_[i] + "\r\n";
  // Hours sit in the high word and minutes in the low: 0x0A001E prints as 10:30.
  header += ze::FormatA("@PJL ZEPAUXJOBINFO DATA=\"KeepingTime=%02d:%02d\"\r\n", static_cast<int>(keepingTime_ >> 16),
                        static_cast<int>(keepingTime_ & 0xFFFF));
  return header;
}

namespace {

bool Send(HANDLE printer, std::string_view bytes) {
  if (bytes.empty()) return true;
  DWORD written = 0;
  // A short write counts as a failure, even when WritePrinter itself reports success.
  return WritePrinter(printer, const_cast<char*>(bytes.data()), static_cast<DWORD>(bytes.size()), &written) &&
         written == bytes.size();
}

// One resource-write block: its line with the size, the bytes, a UEL.
bool SendBlock(HANDLE printer, const char* part, const BYTE* bytes, DWORD size) {
  // SIZE counts the payload only: 48 encrypted bytes give a line with SIZE=48, the 48 bytes, then
  // the UEL. With size 0, only the line and the UEL go out.
  const std::string line =
      ze::FormatA("@PJL ZEPRESOURCEWRITE LOCATION=\"SecureJobAccessor:%s\" SIZE=%d\n", part, static_cast<int>(size));
  return Send(printer, line) && (size == 0 || Send(printer, std::string_view(reinterpret_cast<const char*>(bytes), size))) &&
         Send(printer, kUel);
}

std::unique_ptr<CardSession> LoadCryptoDll(const PsCardContext& context) {
  // The result is never null; callers detect a failure by its null `handle`.
  auto session = std::make_unique<CardSession>();
  const std::u16string name = ReadCapabilityString(context.printer, context.capabilityFile, u"CryptoDll");
  const std::u16string directory = DriverFileDirectory();
  if (name.empty() || !ze::files::IsSafeFileName(name) || directory.empty()) return session;
  session->module = LoadLibraryW((directory + u"\\" + name).c_str());
  if (!session->module) return session;
  HMODULE m = session->module;
  session->create = ze::ProcAddress<CreateEncryptionFn>(m, "CreateEncryption");
  session->init = ze::ProcAddress<InitEncryptionFn>(m, "InitEncryption");
  session->initEx = ze::ProcAddress<InitEncryptionExFn>(m, "InitEncryptionEx");
  session->initEx2 = ze::ProcAddress<InitEncryptionEx2Fn>(m, "InitEncryptionEx2");
  session->update = ze::ProcAddress<UpdateEncryptionFn>(m, "UpdateEncryption");
  session->end = ze::ProcAddress<EndEncryptionFn>(m, "EndEncryption");
  session->remove = ze::ProcAddress<DeleteEncryptionFn>(m, "DeleteEncryption");
  session->decrypt = ze::ProcAddress<DecryptPasswordFn>(m, "DecryptPassword");
  session->askPassword = ze::ProcAddress<DispPasswordUIFn>(m, "DispPasswordUI");
  // `initEx2` is left out of this test on purpose, as OpenSession can use `initEx` instead. If any
  // other entry is missing no handle is created, and the job fails to open.
  if (session->create && session->init && session->initEx && session->update && session->end && session->remove &&
      session->decrypt && session->askPassword)
    session->handle = session->create();
  return session;
}

// The session's first bytes: the key from the card or the password, and the
// write_start block. False when the job cannot be encrypted.
bool OpenSession(const PsCardContext& context, PsCardJob& job, DWORD* count) {
  // The session is stored in the job even when opening fails further down, so the caller has to
  // reset the job on false; otherwise the next block would take the session for an open one.
  job.session = LoadCryptoDll(context);
  CardSession& s = *job.session;
  PsOemDevmode* dm = context.devmode;
  CardKeyBlock key{};
  key.cryptoMode.set(dm ? dm->cryptoMode.get() : 0);
  key.cryptoLevel.set(dm ? dm->cryptoLevel.get() : 0);
  BYTE* out = nullptr;
  DWORD out_size = 0;
  // Stays at -1 when no init entry could be called, which the check below treats as failure.
  int result = -1;
  if (IsCardDriverActive(context.printer, context.capabilityFile)) {
    std::string card;
    if (!GetCardDataFromDll(context.printer, context.capabilityFile, card)) {
      // No card: the printer is told the job ends here.
      if (Send(context.printer, kEndLines)) *count += static_cast<DWORD>(kEndLines.size());
      return false;
    }
    if (IsCardDriverActive(context.printer, context.capabilityFile)) {
      constexpr std::string_view kComment = "@PJL COMMENT ICCARDJOB\r\n";
      if (Send(context.printer, kComment)) *count += static_cast<DWORD>(kComment.size());
    }
    const DWORD size = static_cast<DWORD>(std::min(card.size(), kKeyTextBytes));
    std::memcpy(key.keyText, card.data(), size);
    // The card data has been copied to the key block, so this copy is wiped at once.
    SecureZeroMemory(card.data(), card.size());
    if (s.handle && s.initEx2) {
      result = s.initEx2(s.handle, 2, reinterpret_cast<const BYTE*>(&key), size, &out, &out_size);
    } else if (s.handle && s.initEx) {
      result = s.initEx(s.handle, reinterpret_cast<const BYTE*>(&key), size, &out, &out_size);
    }
  } else if (s.handle) {
    // `stored` is 0 when there is no DEVMODE, and the test below then stops before it touches
    // `dm`.
    const DWORD stored = dm ? dm->encryptedPasswordLength.get() : 0;
    DWORD size = kKeyTextBytes;
    // A length the 256-byte field cannot hold counts as no password.
    if (!(stored > 0 && stored <= 255 && s.decrypt(dm->encryptedPassword, stored, key.keyText, &size)))
      std::memset(key.keyText, 0, sizeof key.keyText);
    key.keyText[kKeyTextBytes - 1] = 0;
    // An empty password turns the question on in the caller's DEVMODE itself, so the setting
    // outlasts this call. A stored length of 0 or 256 ends up here: the key text is zeroed, the
    // flag set, and the dialog shown.
    if (key.keyText[0] == 0 && dm) dm->cryptoAskAtPrint.set(1);
    if (dm && dm->cryptoAskAtPrint.get() != 0) s.askPassword(key.keyText);
    result = s.init(s.handle, reinterpret_cast<const BYTE*>(&key), &out, &out_size);
  }
  // Done before the result is looked at, so the key is wiped whether or not the init call worked.
  SecureZeroMemory(&key, sizeof key);
  if (!s.handle || result != 0) return false;
  return SendBlock(context.printer, "write_start", out, out_size);
}

// Dropping session and scanner means that the next block written starts a new job instead of
// continuing a broken one.
bool Fail(PsCardJob& job) {
  ResetIcCardJob(job);
  return false;
}

}  // namespace

void ResetIcCardJob(PsCardJob& job) {
  job.session.reset();
  job.scanner.reset();
}

namespace {

// One block; `last` opens the session even while the header is still being
// collected, so that a job shorter than its header still goes out.
BOOL StreamBlock(const PsCardContext& context, PsCardJob& job, std::string_view bytes, DWORD* count, bool last) {
  // Counts bytes sent in the clear, that is the rebuilt header and the comment or end lines.
  // Encrypted blocks are not included, so the count is 0 while collecting and for blocks after the
  // opening one.
  DWORD plain = 0;
  if (count) *count = 0;
  if (!job.session) {
    if (!job.scanner) job.scanner = std::make_unique<HeaderScanner>(context.devmode ? context.devmode->cryptoTime.get() : 0);
    const bool card = IsCardDriverActive(context.printer, context.capabilityFile) != 0;
    const HeaderScanner::State state = job.scanner->Scan(bytes, card);
    // Nothing has been sent yet, but the block is kept in the scanner, so this is a success.
    if (state == HeaderScanner::kCollecting && !last) return TRUE;
    if (state == HeaderScanner::kInformationComplete) {
      const std::string header = job.scanner->BuildCardJobHeader(card);
      // Has to precede the write_start block that OpenSession sends. A header that ended without
      // the three information lines skips this and goes out only in encrypted form.
      if (!Send(context.printer, header)) return Fail(job);
      plain += static_cast<DWORD>(header.size());
    }
    const bool opened = OpenSession(context, job, &plain);
    // Set before the failure return, so the caller learns of bytes already sent.
    if (count) *count = plain;
    if (!opened) return Fail(job);
  }
  // The block that opened the session carries everything collected before it.
  const std::string_view data = job.scanner ? std::string_view(job.scanner->collected()) : bytes;
  CardSession& s = *job.session;
  BYTE* out = nullptr;
  DWORD out_size = 0;
  if (s.update(s.handle, reinterpret_cast<const BYTE*>(data.data()), static_cast<DWORD>(data.size()), &out, &out_size) != 0)
    return Fail(job);
  // The module may hold bytes back until a later call, in which case there is nothing to send yet.
  if (out_size != 0 && !SendBlock(context.printer, "write", out, out_size)) return Fail(job);
  // Not before this point: `data` is a view into the scanner's buffer.
  job.scanner.reset();
  if (count) *count = plain;
  return TRUE;
}

}  // namespace

BOOL WriteIcCardJobStream(const PsCardContext& context, PsCardJob& job, const BYTE* block, DWORD size, DWORD* count) {
  // A null block counts as empty, whatever size came with it.
  return StreamBlock(context, job, std::string_view(reinterpret_cast<const char*>(block), block ? size : 0), count, false);
}

BOOL EndIcCardJobStream(const PsCardContext& context, PsCardJob& job) {
  // A job still in its header has no session yet; this opens one and encrypts what was collected.
  // With neither scanner nor session nothing was written, and the end is a success without output.
  if (!job.session && job.scanner && !StreamBlock(context, job, std::string_view(), nullptr, true)) return FALSE;
  if (!job.session) return TRUE;
  CardSession& s = *job.session;
  BYTE* out = nullptr;
  DWORD out_size = 0;
  // The final block is sent even when it is empty, and the end lines follow only if it went out.
  const bool ok = s.end(s.handle, &out, &out_size) == 0 && SendBlock(context.printer, "write_end", out, out_size) &&
                  Send(context.printer, kEndLines);
  // Comes after the sends because `out` belongs to the module, which this unloads; it runs on
  // failure too.
  ResetIcCardJob(job);
  return ok;
}

/*
 * Keeps this process's print jobs in memory, together with a status per printer and a log of the
 * calls that change jobs and printers. AddJob creates a record, the GetJob functions pack a copy
 * of it into the caller's buffer, SetJobW edits it and RemoveJob drops it; TakeSpoolerCalls
 * empties the log. One mutex guards all of this state. Functions that take a printer handle
 * resolve it to a name before locking, and since the mutex is not recursive, code that holds it
 * must not call another function here that locks it.
 */
#include "platform/spooler/jobs.h"

#include <cstring>
#include <map>
#include <mutex>
#include <utility>

#include "platform/base/last_error.h"
#include "platform/spooler/spooler.h"
#include "platform/strings/wide.h"

namespace ze::spooler {
namespace {

// A new job starts with these defaults. The machine and user stay empty until SetJobOwner, and the
// parameters until SetJobW at level 2.
struct Job {
  std::u16string printer;
  std::u16string document;
  std::u16string machine, user;
  DWORD status = JOB_STATUS_SPOOLING;
  std::u16string datatype = u"RAW";
  std::u16string parameters;
  std::u16string processor = u"winprint";
  DWORD priority = 1;
  DWORD position = 0;
  SYSTEMTIME submitted{};
};

// Every member after the lock may be touched only while it is held.
struct Jobs {
  std::mutex lock;
  DWORD next = 1;
  std::map<DWORD, Job> jobs;
  std::vector<SpoolerCall> calls;
  std::map<std::u16string, DWORD> printer_status;  // by upper-case name
};

// Created on first use and never destroyed, so calls made while the process exits still find the
// table.
Jobs& J() {
  static auto* j = new Jobs;
  return *j;
}

// Gives the key of printer_status, so that spellings differing only in case share one entry.
std::u16string Upper(std::u16string_view s) {
  std::u16string u(s);
  for (auto& c : u) c = towupper_c(c);
  return u;
}

// The name behind an open printer handle, from its own information.
bool NameOf(HANDLE printer, std::u16string& name) {
  // Asks for the size, then for the data. A printer without a name still counts as found and
  // yields an empty string; only a failing handle gives false.
  DWORD needed = 0;
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  if (needed == 0) return false;
  std::vector<BYTE> buffer(needed);
  if (!GetPrinterW(printer, 2, buffer.data(), needed, &needed)) return false;
  auto* info = reinterpret_cast<PRINTER_INFO_2W*>(buffer.data());
  name = info->pPrinterName ? info->pPrinterName : u"";
  return true;
}

}  // namespace

DWORD AddJob(std::u16string_view printer, std::u16string_view document, std::u16string_view datatype) {
  SYSTEMTIME now;
  GetSystemTime(&now);
  std::lock_guard<std::mutex> lock(J().lock);
  // Zero is never a job number. After SetNextJobId(0xFFFFFFFF) the next job gets that number and
  // the counter wraps to 0; the job after it skips 0 and gets 1 if that is free.
  DWORD id = J().next++;
  while (id == 0 || J().jobs.count(id)) id = J().next++;  // past 0xFFFFFFFF the numbers wrap
  Job job{};
  job.printer = printer;
  job.document = document;
  if (!datatype.empty()) job.datatype = datatype;
  job.submitted = now;
  // Counted before the job is stored, over the jobs of all printers: with two in the table the new
  // one gets 3.
  job.position = static_cast<DWORD>(J().jobs.size() + 1);
  J().jobs[id] = std::move(job);
  return id;
}

// Refuses 0 and a number in use, leaving the counter as it was.
bool SetNextJobId(DWORD id) {
  std::lock_guard<std::mutex> lock(J().lock);
  if (id == 0 || J().jobs.count(id)) return false;
  J().next = id;
  return true;
}

// An unknown job number is ignored without an error, as in RemoveJob and SetJobStatus.
void SetJobOwner(DWORD job_id, std::u16string_view machine, std::u16string_view user) {
  std::lock_guard<std::mutex> lock(J().lock);
  auto it = J().jobs.find(job_id);
  if (it == J().jobs.end()) return;
  it->second.machine = machine;
  it->second.user = user;
}

void RemoveJob(DWORD job_id) {
  std::lock_guard<std::mutex> lock(J().lock);
  J().jobs.erase(job_id);
}

// Replaces the whole status, whereas the commands of SetJobW change single bits.
void SetJobStatus(DWORD job_id, DWORD status) {
  std::lock_guard<std::mutex> lock(J().lock);
  auto it = J().jobs.find(job_id);
  if (it != J().jobs.end()) it->second.status = status;
}

// Hands over the log and leaves an empty one under a single lock, so no call is lost or returned
// twice.
std::vector<SpoolerCall> TakeSpoolerCalls() {
  std::lock_guard<std::mutex> lock(J().lock);
  return std::exchange(J().calls, {});
}

// A printer whose status was never set answers 0.
DWORD PrinterStatus(std::u16string_view printer) {
  std::lock_guard<std::mutex> lock(J().lock);
  auto it = J().printer_status.find(Upper(printer));
  return it == J().printer_status.end() ? 0 : it->second;
}

}  // namespace ze::spooler

using ze::spooler::J;

namespace ze::spooler {
namespace {

// The job of an open printer, with the errors GetJobW and GetJobA give.
bool ReadJob(HANDLE printer, DWORD job_id, Job& job) {
  // The job must belong to the handle's printer; a job of another printer gives the same error as
  // an unknown number. The record is copied so that callers can convert and pack it after the lock
  // is released.
  std::u16string name;
  if (!NameOf(printer, name)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  std::lock_guard<std::mutex> lock(J().lock);
  auto it = J().jobs.find(job_id);
  if (it == J().jobs.end() || !ze::EqualsNoCase(it->second.printer, name)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  job = it->second;
  return true;
}

}  // namespace
}  // namespace ze::spooler

BOOL GetJobA(HANDLE printer, DWORD job_id, DWORD level, LPBYTE out, DWORD size, LPDWORD needed) {
  // The level is checked before the handle, the reverse of GetJobW, so a call with both wrong
  // reports the level here and the handle there.
  if (level != 2) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  ze::spooler::Job job;
  if (!ze::spooler::ReadJob(printer, job_id, job)) return FALSE;
  std::string texts[4];
  const std::u16string* wide[] = {&job.printer, &job.machine, &job.user, &job.document};
  DWORD total = sizeof(JOB_INFO_2A);
  for (int i = 0; i < 4; ++i) {
    // The first call measures and the second converts. The length is passed explicitly, so the
    // count has no NUL and one byte is added for it below: "Doc1" takes 5.
    int n = WideCharToMultiByte(CP_ACP, 0, wide[i]->c_str(), static_cast<int>(wide[i]->size()), nullptr, 0, nullptr,
                                nullptr);
    texts[i].resize(static_cast<size_t>(n));
    WideCharToMultiByte(CP_ACP, 0, wide[i]->c_str(), static_cast<int>(wide[i]->size()), texts[i].data(), n, nullptr,
                        nullptr);
    total += static_cast<DWORD>(texts[i].size() + 1);
  }
  if (needed) *needed = total;
  if (!out || size < total) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  // Members not set below read as zero or null.
  std::memset(out, 0, total);
  auto* info = reinterpret_cast<JOB_INFO_2A*>(out);
  char* at = reinterpret_cast<char*>(out + sizeof(JOB_INFO_2A));
  // The order must match that of `wide`, since both are walked with the same index.
  LPSTR* slots[] = {&info->pPrinterName, &info->pMachineName, &info->pUserName, &info->pDocument};
  for (int i = 0; i < 4; ++i) {
    *slots[i] = at;
    std::memcpy(at, texts[i].c_str(), texts[i].size() + 1);
    at += texts[i].size() + 1;
  }
  info->JobId = job_id;
  info->Status = job.status;
  info->Priority = 1;
  return TRUE;
}

BOOL GetJobW(HANDLE printer, DWORD job_id, DWORD level, LPBYTE out, DWORD size, LPDWORD needed) {
  std::u16string name;
  if (!ze::spooler::NameOf(printer, name)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (level != 1 && level != 2) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  ze::spooler::Job job;
  if (!ze::spooler::ReadJob(printer, job_id, job)) return FALSE;
  const std::u16string* texts[] = {&job.printer, &job.machine, &job.user, &job.document, &job.datatype,
                                   &job.parameters, &job.processor};
  // Level 1 uses the first five texts and level 2 all seven, so the two that only level 2 has must
  // stay last.
  const size_t count = level == 1 ? 5 : 7;
  const DWORD head = level == 1 ? sizeof(JOB_INFO_1W) : sizeof(JOB_INFO_2W);
  DWORD total = head;
  for (size_t i = 0; i < count; ++i) total += static_cast<DWORD>((texts[i]->size() + 1) * sizeof(WCHAR));
  if (needed) *needed = total;
  if (!out || size < total) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  // Only the fixed part needs clearing; the texts overwrite the rest, terminators included.
  std::memset(out, 0, head);
  LPWSTR at = reinterpret_cast<LPWSTR>(out + head);
  LPWSTR* slots[7] = {};
  if (level == 1) {
    auto* info = reinterpret_cast<JOB_INFO_1W*>(out);
    slots[0] = &info->pPrinterName, slots[1] = &info->pMachineName, slots[2] = &info->pUserName;
    slots[3] = &info->pDocument, slots[4] = &info->pDatatype;
    info->JobId = job_id, info->Status = job.status, info->Priority = job.priority;
    info->Position = job.position, info->Submitted = job.submitted;
  } else {
    auto* info = reinterpret_cast<JOB_INFO_2W*>(out);
    slots[0] = &info->pPrinterName, slots[1] = &info->pMachineName, slots[2] = &info->pUserName;
    slots[3] = &info->pDocument, slots[4] = &info->pDatatype, slots[5] = &info->pParameters;
    slots[6] = &info->pPrintProcessor;
    info->JobId = job_id, info->Status = job.status, info->Priority = job.priority;
    info->Position = job.position, info->Submitted = job.submitted;
  }
  // `at` moves in characters while memcpy counts bytes: "RAW" copies 8 bytes and advances 4
  // characters.
  for (size_t i = 0; i < count; ++i) {
    *slots[i] = at;
    std::memcpy(at, texts[i]->c_str(), (texts[i]->size() + 1) * sizeof(WCHAR));
    at += texts[i]->size() + 1;
  }
  return TRUE;
}

BOOL SetJobW(HANDLE printer, DWORD job_id, DWORD level, LPBYTE info, DWORD command) {
  std::u16string name;
  if (!ze::spooler::NameOf(printer, name)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::lock_guard<std::mutex> lock(J().lock);
  // Logged before the checks, so a refused call also shows up, unless the handle itself was bad.
  J().calls.push_back({ze::spooler::SpoolerCall::kSetJob, name, job_id, level, command, 0, {}});
  auto it = J().jobs.find(job_id);
  // Level 0 carries no record, so `info` may be null and only the command takes effect. The end
  // test must come before the printer comparison, which reads the found entry.
  if (level > 2 || (level != 0 && !info) || it == J().jobs.end() || !ze::EqualsNoCase(it->second.printer, name)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  ze::spooler::Job& job = it->second;
  // A null text keeps the old value, while an empty one clears it.
  auto take = [](std::u16string& field, LPCWSTR text) {
    if (text) field = text;
  };
  if (level == 1) {
    const auto* j = reinterpret_cast<const JOB_INFO_1W*>(info);
    take(job.document, j->pDocument);
    take(job.datatype, j->pDatatype);
    if (j->Priority) job.priority = j->Priority;
    if (j->Position != JOB_POSITION_UNSPECIFIED) job.position = j->Position;
  } else if (level == 2) {
    const auto* j = reinterpret_cast<const JOB_INFO_2W*>(info);
    take(job.document, j->pDocument);
    take(job.datatype, j->pDatatype);
    take(job.parameters, j->pParameters);
    if (j->Priority) job.priority = j->Priority;
    if (j->Position != JOB_POSITION_UNSPECIFIED) job.position = j->Position;
    // The lock has been held since the entry was added, so the last one is still this call's. It
    // records the parameters the job ends up with, even when the caller passed null.
    J().calls.back().parameters = job.parameters;
  }
  // Cancelling only marks the job; it stays in the table until RemoveJob.
  if (command == JOB_CONTROL_CANCEL || command == JOB_CONTROL_DELETE) job.status |= JOB_STATUS_DELETING;
  // Swaps the spooling bit for the printed one and keeps the others, so a paused job remains
  // paused.
  if (command == JOB_CONTROL_SENT_TO_PRINTER) job.status = (job.status & ~JOB_STATUS_SPOOLING) | JOB_STATUS_PRINTED;
  if (command == JOB_CONTROL_PAUSE) job.status |= JOB_STATUS_PAUSED;
  if (command == JOB_CONTROL_RESUME) job.status &= ~JOB_STATUS_PAUSED;
  return TRUE;
}

BOOL ze::spooler::SetPrinterPublish(HANDLE printer, const PRINTER_INFO_7W* info) {
  std::u16string name;
  if (!NameOf(printer, name)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  const DWORD known = DSPRINT_PUBLISH | DSPRINT_UPDATE | DSPRINT_UNPUBLISH | DSPRINT_REPUBLISH;
  // At least one known action bit is needed and no unknown bit may be set. The action is then only
  // logged, and no other state changes.
  if (!info || !info->dwAction || (info->dwAction & ~known)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard<std::mutex> lock(J().lock);
  J().calls.push_back({SpoolerCall::kSetPrinter, name, 0, 7, 0, info->dwAction, {}});
  return TRUE;
}

BOOL ze::spooler::SetPrinterControl(HANDLE printer, DWORD level, LPBYTE info, DWORD command) {
  std::u16string name;
  if (!NameOf(printer, name)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (level != 0 || command != PRINTER_CONTROL_SET_STATUS) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  // At level 0 `info` is not a pointer to follow: its low 32 bits are the status itself.
  // PrinterStatus returns that number from then on.
  DWORD status = static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(info));
  std::lock_guard<std::mutex> lock(J().lock);
  J().calls.push_back({SpoolerCall::kSetPrinter, name, 0, level, command, status, {}});
  J().printer_status[Upper(name)] = status;
  return TRUE;
}

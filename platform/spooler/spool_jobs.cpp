// Print jobs of the spooler stand-in: each document goes to its own spool
// file under the machine root.

#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/base/last_error.h"
#include "platform/files/folders.h"
#include "platform/files/paths.h"
#include "platform/spooler/jobs.h"
#include "platform/spooler/spooler.h"

#include <vector>


namespace {

// One document in progress, from StartDocPrinterW to EndDocPrinter or AbortPrinter. The stream
// writes through buffer, so both of those close the file before they erase the entry that frees
// it.
struct Job {
  DWORD id;
  FILE* file;
  // Drivers hand over a few kilobytes a call; the file takes them in large
  // writes (each small one costs the kernel more than the copy).
  std::unique_ptr<char[]> buffer;
};

constexpr size_t kFileBuffer = 256 * 1024;

std::mutex g_lock;
// Keyed by printer handle, so a handle has at most one document open; a second start is refused
// with ERROR_ALREADY_EXISTS. Guarded by g_lock, like the two variables below.
std::map<HANDLE, Job> g_jobs;
ze::spooler::WriteFaults g_faults;
DWORD g_calls = 0;

std::string SpoolFolder() { return ze::files::MachineRoot() + "/spool"; }

}  // namespace

namespace ze::spooler {

std::string SpoolFilePath(DWORD jobId) { return SpoolFolder() + "/" + std::to_string(jobId) + ".spl"; }

// Resets the count as well, so failAt is counted from the first write after this call.
void SetWriteFaults(const WriteFaults& faults) {
  std::lock_guard<std::mutex> hold(g_lock);
  g_faults = faults;
  g_calls = 0;
}

DWORD WritePrinterCalls() {
  std::lock_guard<std::mutex> hold(g_lock);
  return g_calls;
}

}  // namespace ze::spooler

DWORD StartDocPrinterW(HANDLE printer, DWORD level, LPBYTE docInfo) {
  if (!printer || ze::spooler::DriverFolder(printer).empty() || level != 1 || !docInfo) {
    SetLastError(printer ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return 0;
  }
  std::lock_guard<std::mutex> hold(g_lock);
  if (g_jobs.count(printer)) {
    SetLastError(ERROR_ALREADY_EXISTS);
    return 0;
  }
  ze::files::MakeFolders(SpoolFolder());
  // The job the spooler keeps (GetJobW, SetJobW) under the same id.
  std::u16string printerName;
  {
    DWORD needed = 0;
    GetPrinterW(printer, 2, nullptr, 0, &needed);
    std::vector<BYTE> info(needed ? needed : 1);
    if (needed && GetPrinterW(printer, 2, info.data(), needed, &needed)) {
      auto* p2 = reinterpret_cast<PRINTER_INFO_2W*>(info.data());
      if (p2->pPrinterName) printerName = p2->pPrinterName;
    }
  }
  const auto* doc = reinterpret_cast<const DOC_INFO_1W*>(docInfo);
  // The id has to exist before the file is opened, because the file is named after it.
  const DWORD id = ze::spooler::AddJob(printerName, doc->pDocName ? doc->pDocName : u"",
                                       doc->pDatatype ? doc->pDatatype : u"RAW");
  FILE* f = std::fopen(ze::spooler::SpoolFilePath(id).c_str(), "wb");
  if (!f) {
    SetLastError(ERROR_ACCESS_DENIED);
    return 0;
  }
  auto buffer = std::make_unique_for_overwrite<char[]>(kFileBuffer);
  // setvbuf has to come before any other operation on the stream.
  std::setvbuf(f, buffer.get(), _IOFBF, kFileBuffer);
  g_jobs[printer] = {id, f, std::move(buffer)};
  return id;
}

BOOL WritePrinter(HANDLE printer, LPVOID data, DWORD size, LPDWORD written) {
  if (written) *written = 0;
  std::lock_guard<std::mutex> hold(g_lock);
  auto it = g_jobs.find(printer);
  if (it == g_jobs.end() || !written || (!data && size)) {
    SetLastError(it == g_jobs.end() ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Counts calls that passed the checks above, including those the next test makes fail.
  ++g_calls;
  // With failAt 3 only the third call fails; with failAll too, the third and all later ones do. A
  // failAt of 0 turns this off.
  if (g_faults.failAt && (g_calls == g_faults.failAt || (g_faults.failAll && g_calls > g_faults.failAt))) {
    SetLastError(ERROR_WRITE_FAULT);
    return FALSE;
  }
  // With shortWrite 100, a call of 250 bytes writes 100 and still returns TRUE, so the caller has
  // to look at *written. A shortWrite of 0 sets no limit.
  const DWORD take = g_faults.shortWrite && size > g_faults.shortWrite ? g_faults.shortWrite : size;
  if (take && std::fwrite(data, 1, take, it->second.file) != take) {
    SetLastError(ERROR_WRITE_FAULT);
    return FALSE;
  }
  *written = take;
  return TRUE;
}

BOOL EndDocPrinter(HANDLE printer) {
  std::lock_guard<std::mutex> hold(g_lock);
  auto it = g_jobs.find(printer);
  if (it == g_jobs.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Up to 256 KB may still sit in the buffer, so a write error can first show up here; that is why
  // the result of the close is returned.
  const bool ok = std::fclose(it->second.file) == 0;
  g_jobs.erase(it);
  return ok;
}

BOOL AbortPrinter(HANDLE printer) {
  std::lock_guard<std::mutex> hold(g_lock);
  auto it = g_jobs.find(printer);
  if (it == g_jobs.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::fclose(it->second.file);
  // The path is rebuilt from the id, which has to be read before the entry is erased.
  std::remove(ze::spooler::SpoolFilePath(it->second.id).c_str());
  g_jobs.erase(it);
  return TRUE;
}

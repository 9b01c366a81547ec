// The road of one job: StartDocPort, WritePort through the job's start,
// header and body phases, EndDocPort; the writes with retry, the port's
// time-outs and the IEEE 1284 modes of parallel ports.

#include <cstring>
#include <new>

#include "langmon/jobheader/job_monitor.h"
#include "platform/base/last_error.h"
#include "platform/registry/monitor_registry.h"
#include "platform/spooler/spooler.h"
#include "platform/strings/wide.h"

namespace {

constexpr DWORD kRetrySleepMs = 100;
constexpr WORD kModeEcp = 0x0400;

// A DWORD from the printer's driver data, through the spooler's registry
// functions; `value` keeps its default when it cannot be read.
void ReadDriverDataDword(JobLmPort* port, const std::u16string& printer, const char16_t* name, DWORD& value) {
  PMONITORINIT init = port->monitor->init;
  if (!init || !init->pMonitorReg) return;
  std::u16string key = u"System\\CurrentControlSet\\Control\\Print\\Printers\\" + printer + u"\\PrinterDriverData";
  HANDLE h = nullptr;
  if (init->pMonitorReg->fpOpenKey(HKEY_LOCAL_MACHINE, key.c_str(), KEY_READ, &h, init->hSpooler) != ERROR_SUCCESS)
    return;
  DWORD type = 0, v = 0, size = sizeof v;
  if (init->pMonitorReg->fpQueryValue(h, name, &type, reinterpret_cast<PBYTE>(&v), &size, init->hSpooler) ==
          ERROR_SUCCESS &&
      type == REG_DWORD && size == sizeof v)
    value = v;
  init->pMonitorReg->fpCloseKey(h, init->hSpooler);
}

BOOL Control(JobLmPort* port, DWORD code, const void* in, DWORD in_size, void* out, DWORD out_size, DWORD& returned) {
  returned = 0;
  return port->lower.pfnGetPrinterDataFromPort(port->lowerPort, code, nullptr,
                                               static_cast<LPWSTR>(const_cast<void*>(in)), in_size,
                                               static_cast<LPWSTR>(out), out_size, &returned);
}

void Negotiate(JobLmPort* port, WORD caps) {
  if (!port->lower.pfnGetPrinterDataFromPort) return;
  WORD read = port->savedRead, write = port->savedWrite;
  if (caps & 0x0200) {
    read = write = 0x0200;
  } else if (caps & 0x0100) {
    read = write = 0x0100;
  } else if (caps & kModeEcp) {
    if (port->softEcp == 0) return;
    read = write = kModeEcp;
  } else if (caps & 0x8000) {
    read = port->defaultRead;
    write = port->defaultWrite;
  }
  port->currentRead = read;
  port->currentWrite = write;
  BYTE in[4] = {static_cast<BYTE>(read), static_cast<BYTE>(read >> 8), static_cast<BYTE>(write),
                static_cast<BYTE>(write >> 8)};
  BYTE out[4] = {};
  DWORD returned = 0;
  Control(port, IOCTL_IEEE1284_NEGOTIATE, in, sizeof in, out, sizeof out, returned);
}

DWORD RetryTimeout(HANDLE printer) {
  DWORD needed = 0;
  GetPrinterW(printer, 5, nullptr, 0, &needed);
  if (needed == 0) return 0;
  std::vector<BYTE> buffer(needed);
  if (!GetPrinterW(printer, 5, buffer.data(), needed, &needed)) return 0;
  return reinterpret_cast<PRINTER_INFO_5W*>(buffer.data())->TransmissionRetryTimeout;
}

void SetPortTimeOutsMin(JobLmPort* port) {
  if (!port->lower.pfnSetPortTimeOuts) return;
  COMMTIMEOUTS t = {0xFFFFFFFFu, 0, std::max<DWORD>(port->readTimeout, 200), 0,
                    std::max<DWORD>(port->writeTimeout, 1000)};
  port->lower.pfnSetPortTimeOuts(port->lowerPort, &t, 0);
}

BOOL StartPortDocument(JobLmPort* port, JobLmJob* job, LPWSTR printerName, DWORD jobId, DWORD level,
                       LPBYTE doc_info) {
  const bool lpt = IsLptPort(port->name);
  if (lpt) {
    port->transferMode = 3;
    port->transStartWait = 10;
    port->softEcp = 0;
    ReadDriverDataDword(port, job->printerName, u"TransferMode", port->transferMode);
    ReadDriverDataDword(port, job->printerName, u"TransStartWait", port->transStartWait);
    ReadDriverDataDword(port, job->printerName, u"SoftEcp", port->softEcp);
    if (port->lower.pfnGetPrinterDataFromPort) {
      BYTE mode[4] = {};
      DWORD returned = 0;
      if (Control(port, IOCTL_IEEE1284_GET_MODE, nullptr, 0, mode, sizeof mode, returned) && returned >= 4) {
        port->currentRead = port->savedRead = static_cast<WORD>(mode[0] | (mode[1] << 8));
        port->currentWrite = port->savedWrite = static_cast<WORD>(mode[2] | (mode[3] << 8));
      }
      WORD caps = 0;
      if (port->transferMode == 3) {
        BYTE in[2] = {};
        BYTE out[2] = {};
        if (Control(port, IOCTL_PAR_GET_DEVICE_CAPS, in, sizeof in, out, sizeof out, returned) && returned >= 2)
          caps = static_cast<WORD>(out[0] | (out[1] << 8));
      }
      Negotiate(port, caps);
    }
  }
  BOOL ok = port->lower.pfnStartDocPort(port->lowerPort, printerName, jobId, level, doc_info);
  port->readTimeout = port->writeTimeout = 0;
  COMMTIMEOUTS serial{};
  DWORD returned = 0;
  if (lpt && port->lower.pfnGetPrinterDataFromPort &&
      Control(port, IOCTL_SERIAL_GET_TIMEOUTS, nullptr, 0, &serial, sizeof serial, returned) &&
      serial.WriteTotalTimeoutConstant != 0) {
    port->readTimeout = serial.ReadTotalTimeoutConstant;
    port->writeTimeout = serial.WriteTotalTimeoutConstant;
  } else {
    port->writeTimeout = RetryTimeout(job->printer);
  }
  SetPortTimeOutsMin(port);
  return ok;
}

// A module from the printer driver's folder, and one entry of it.
template <typename Fn>
HMODULE LoadDriverDirDll(HANDLE printer, const char16_t* module_name, const char* entry, Fn& fn) {
  fn = nullptr;
  DWORD needed = 0;
  GetPrinterDriverW(printer, nullptr, 3, nullptr, 0, &needed);
  if (needed == 0) return nullptr;
  std::vector<BYTE> buffer(needed);
  if (!GetPrinterDriverW(printer, nullptr, 3, buffer.data(), needed, &needed)) return nullptr;
  auto* info = reinterpret_cast<DRIVER_INFO_3W*>(buffer.data());
  if (!info->pDriverPath) return nullptr;
  std::u16string path = info->pDriverPath;
  size_t cut = path.find_last_of(u'\\');
  if (cut == std::u16string::npos) return nullptr;
  path = path.substr(0, cut + 1) + module_name;
  // From that folder alone: a module the driver does not ship is absent.
  HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR);
  if (module) fn = reinterpret_cast<Fn>(GetProcAddress(module, entry));
  return module;
}

void ReleaseModules(JobLmPort* port) {
  if (port->jobInfoModule) FreeLibrary(port->jobInfoModule);
  if (port->accountModule) FreeLibrary(port->accountModule);
  port->jobInfoModule = port->accountModule = nullptr;
  port->getJobInfo = nullptr;
  port->readAccount = nullptr;
}

// Sends the rebuilt header from where an earlier write stopped.
bool WriteHeaderRest(JobLmPort* port, JobLmJob* job) {
  if (job->headerWritten >= job->header.size()) return true;
  size_t sent = 0;
  BOOL ok = WriteToPortWithRetry(port, reinterpret_cast<const BYTE*>(job->header.data()) + job->headerWritten,
                                 job->header.size() - job->headerWritten, sent);
  job->headerWritten += sent;
  if (ok && job->headerWritten < job->header.size()) SetLastError(ERROR_TIMEOUT);
  return ok && job->headerWritten == job->header.size();
}

}  // namespace

void FreeJob(JobLmJob* job) {
  if (!job) return;
  if (job->printer) ClosePrinter(job->printer);
  delete job;
}

BOOL WriteToPortWithRetry(JobLmPort* port, const BYTE* data, size_t size, size_t& sent) {
  sent = 0;
  DWORD last_progress = GetTickCount();
  BOOL last = TRUE;
  while (sent < size) {
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(size - sent, 0x7FFFFFFF));
    DWORD w = 0;
    last = port->lower.pfnWritePort(port->lowerPort, const_cast<BYTE*>(data + sent), chunk, &w);
    DWORD error = last ? 0 : GetLastError();
    if (w > chunk) w = chunk;
    if (w) {
      sent += w;
      last_progress = GetTickCount();
    } else if (!last) {
      Sleep(kRetrySleepMs);
    }
    if (sent >= size) break;
    if (GetTickCount() - last_progress >= kWriteWindowMs) {
      if (sent > 0) return TRUE;
      // A port that keeps answering TRUE without taking anything has failed
      // too; the caller must not hear success.
      return Fail(last ? ERROR_TIMEOUT : error);
    }
    Sleep(0);
  }
  return TRUE;
}

BOOL WINAPI JobLmStartDocPort(HANDLE handle, LPWSTR printerName, DWORD jobId, DWORD level, LPBYTE doc_info) {
  JobLmPort* port = PortOf(handle);
  if (!port || !doc_info || !printerName || !*printerName) return Fail(ERROR_INVALID_PARAMETER);
  if (level != 1 && level != 2) return Fail(ERROR_INVALID_LEVEL);
  if (port->jobRunning) return Fail(ERROR_BUSY);

  auto* job = new (std::nothrow) JobLmJob();
  if (!job) return Fail(ERROR_NOT_ENOUGH_MEMORY);
  job->printerName = printerName;
  if (!OpenPrinterW(job->printerName.data(), &job->printer, nullptr)) {
    DWORD error = GetLastError();
    job->printer = nullptr;
    FreeJob(job);
    return Fail(error);
  }
  DWORD needed = 0;
  if (!GetJobA(job->printer, jobId, 2, nullptr, 0, &needed) && GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
    job->infoBuffer.resize(needed);
    if (!GetJobA(job->printer, jobId, 2, job->infoBuffer.data(), needed, &needed)) {
      DWORD error = GetLastError();
      FreeJob(job);
      return Fail(error);
    }
    job->info = reinterpret_cast<const JOB_INFO_2A*>(job->infoBuffer.data());
  }
  ReleaseModules(port);
  port->jobInfoModule = LoadDriverDirDll(job->printer, u"zrjobinf.dll", "GetJobInfoCmd", port->getJobInfo);
  port->accountModule = LoadDriverDirDll(job->printer, u"zrlogext.dll", "ReadJobAccountID", port->readAccount);
  job->header.reserve(10000);
  job->pending.reserve(10240);
  port->tailTimeout = 60000;
  ReadDriverDataDword(port, job->printerName, u"CompressedTailTimeOut", port->tailTimeout);

  port->jobRunning = true;
  if (!StartPortDocument(port, job, printerName, jobId, level, doc_info)) {
    DWORD error = GetLastError();
    port->jobRunning = false;
    ReleaseModules(port);
    FreeJob(job);
    return Fail(error);
  }
  if (port->currentRead == kModeEcp && port->currentWrite == kModeEcp) Sleep(port->transStartWait);
  job->startPhase = true;
  job->jobId = jobId;
  job->level = level;
  EnterCriticalSection(&port->monitor->lock);
  job->next = port->jobs;
  port->jobs = job;
  LeaveCriticalSection(&port->monitor->lock);
  return TRUE;
}

BOOL WINAPI JobLmWritePort(HANDLE handle, LPBYTE buffer, DWORD size, LPDWORD written) {
  JobLmPort* port = PortOf(handle);
  if (!port || !buffer || !written) return Fail(ERROR_INVALID_PARAMETER);
  *written = 0;
  JobLmJob* job = port->jobs;
  if (!job) return Fail(ERROR_INVALID_PARAMETER);

  // Resource bytes the header announced go into the header as they come.
  size_t own = 0;
  if (job->passThrough) {
    size_t n = std::min<size_t>(size, job->passThrough);
    job->header.append(reinterpret_cast<const char*>(buffer), n);
    job->passThrough -= static_cast<DWORD>(n);
    own = n;
    if (job->passThrough) {
      *written = static_cast<DWORD>(own);
      return TRUE;
    }
  }

  // One stream: the bytes still pending (counted by the call that brought
  // them), then this call's.
  const size_t pending = job->pending.size();
  const BYTE* p;
  size_t end;
  if (pending) {
    job->pending.append(reinterpret_cast<const char*>(buffer) + own, size - own);
    p = reinterpret_cast<const BYTE*>(job->pending.data());
    end = job->pending.size();
  } else {
    p = buffer + own;
    end = size - own;
  }

  size_t pos = 0;
  bool keep_rest = false;  // the parser needs more: everything left waits
  BOOL result = TRUE;
  while (pos < end) {
    if (job->startPhase || job->headerPhase) {
      size_t taken = 0;
      DWORD r = ParseJobHeaderLine(port, job, p + pos, end - pos, &taken);
      if (r == kNeedMore) {
        if (end - pos <= kMaxPendingLine) {
          keep_rest = true;
          break;
        }
        r = kHeaderEnds;  // no line is this long: the header has ended before it
        taken = 0;
      }
      pos += taken;
      if (r == kUelTaken || r == kLineTaken) {
        job->startPhase = false;
        job->headerPhase = true;
      } else {
        job->startPhase = job->headerPhase = false;
        job->headerWritten = 0;
        if (!WriteHeaderRest(port, job)) {
          result = FALSE;
          break;
        }
      }
    } else {
      if (!WriteHeaderRest(port, job)) {
        result = FALSE;
        break;
      }
      if (!job->flate) {
        size_t sent = 0;
        BOOL ok = WriteToPortWithRetry(port, p + pos, end - pos, sent);
        pos += sent;
        if (!ok) {
          result = FALSE;
          break;
        }
      } else {
        size_t taken = 0;
        BodyStep step = WriteCompressedBody(port, job, p + pos, end - pos, taken);
        pos += taken;
        if (step != BodyStep::kGoOn) {
          result = step == BodyStep::kEndTrue;
          break;
        }
      }
    }
    Sleep(0);
  }
  DWORD error = result ? 0 : GetLastError();

  size_t counted = own;
  if (keep_rest) {
    counted = size;  // every byte of this call is taken: the rest waits as pending
    std::string rest(reinterpret_cast<const char*>(p + pos), end - pos);
    job->pending = std::move(rest);
  } else if (pending) {
    counted += pos > pending ? pos - pending : 0;
    // Pending bytes not yet sent stay for the repeat; this call's unsent
    // bytes come again from the spooler.
    size_t from = std::min(pos, pending);
    job->pending = job->pending.substr(from, pending - from);
  } else {
    counted += pos;
  }
  *written = static_cast<DWORD>(std::min<size_t>(counted, size));
  if (!result) SetLastError(error);
  return result;
}

BOOL WINAPI JobLmEndDocPort(HANDLE handle) {
  JobLmPort* port = PortOf(handle);
  if (!port) return Fail(ERROR_INVALID_PARAMETER);
  JobLmJob* job = port->jobs;
  BOOL result = TRUE;
  DWORD error = 0;
  if (job) {
    // A header that never ended, or whose write failed, goes first.
    job->startPhase = job->headerPhase = false;
    if (!WriteHeaderRest(port, job)) {
      result = FALSE;
    } else if (job->flate) {
      // What a stalled call left goes first, then the bytes still pending;
      // the first block that does not go out ends the job's writes.
      result = SendCompressedRest(port, job);
      while (result && !job->pending.empty()) {
        size_t taken = 0;
        BodyStep step = WriteCompressedBody(port, job, reinterpret_cast<const BYTE*>(job->pending.data()),
                                            job->pending.size(), taken);
        job->pending.erase(0, taken);
        if (step != BodyStep::kGoOn) result = FALSE;
      }
      if (result) result = FinishCompressedBody(port, job);
    } else if (!job->pending.empty()) {
      size_t sent = 0;
      if (!WriteToPortWithRetry(port, reinterpret_cast<const BYTE*>(job->pending.data()), job->pending.size(), sent)) {
        result = FALSE;
      } else if (sent < job->pending.size()) {
        result = Fail(ERROR_TIMEOUT);
      }
    }
    if (!result) error = GetLastError();
  }
  if (IsLptPort(port->name)) Negotiate(port, 0);
  if (port->lower.pfnEndDocPort) port->lower.pfnEndDocPort(port->lowerPort);
  if (job) {
    if (job->printer) SetJobW(job->printer, job->jobId, 0, nullptr, JOB_CONTROL_SENT_TO_PRINTER);
    port->jobs = job->next;
    FreeJob(job);
  }
  ReleaseModules(port);
  port->jobRunning = false;
  if (!result) return Fail(error ? error : ERROR_GEN_FAILURE);
  return TRUE;
}

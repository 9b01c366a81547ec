#pragma once
// The job-header language monitor: the monitor object, the port and job
// records, and the steps its entry points share. The header parser and the
// framed deflate compressor work on these records.

#include <zlib.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/types.h"
#include "platform/module/module.h"
#include "platform/spooler/jobs.h"
#include "platform/spooler/monitor.h"
#include "platform/sync/sync.h"
#include "platform/system/version.h"
#include "xpsripfilter/records/job_info_call.h"

struct JobLmPort;
struct JobLmJob;

struct JobLmMonitor {
  MONITOR2 table;  // first: the object is the table the spooler holds
  PMONITORINIT init;
  JobLmPort* ports;
  CRITICAL_SECTION lock;
};

constexpr DWORD kJobPortSignature = 0x5A4A;

// The outside modules' entries. The job-information request is the layout
// of that module's interface.
struct JobInfoRequest {
  const char* printerName;
  const char* secondText;  // null from this monitor
  DWORD jobId;
  DWORD zero;
  DWORD kind;  // 64
};
static_assert(sizeof(JobInfoRequest) == 32 && offsetof(JobInfoRequest, jobId) == 16 &&
              offsetof(JobInfoRequest, kind) == 24);

struct JobAccountRecord {
  DWORD accountId;
  char userId[84];
};
static_assert(sizeof(JobAccountRecord) == 88 && offsetof(JobAccountRecord, userId) == 4);
typedef int (*ReadJobAccountIdFn)(const char* printerName, DWORD reserved, JobAccountRecord* record);

struct JobLmPort {
  DWORD signature = kJobPortSignature;
  JobLmPort* next = nullptr;
  std::u16string name;      // wide, own copy
  std::string ansiName;    // the same in the ANSI code page
  bool jobRunning = false;
  JobLmJob* jobs = nullptr;  // newest first; the entry points work on the first
  HANDLE lowerPort = nullptr;
  MONITOR2 lower{};  // the port monitor's table as OpenPortEx received it
  HMODULE jobInfoModule = nullptr;
  PFN_GetJobInfoCmd getJobInfo = nullptr;
  HMODULE accountModule = nullptr;
  ReadJobAccountIdFn readAccount = nullptr;
  // Parallel-port settings, read at each job start.
  DWORD transferMode = 3, transStartWait = 10, softEcp = 0;
  // IEEE 1284 mode pairs: read mask, write mask.
  WORD defaultRead = 0x0004, defaultWrite = 0x0001;
  WORD currentRead = 0x0004, currentWrite = 0x0001;
  WORD savedRead = 0x0004, savedWrite = 0x0001;
  DWORD readTimeout = 0, writeTimeout = 0;
  // How long EndDocPort goes on offering a compressed job's tail to a
  // stalled port ("CompressedTailTimeOut" in the printer's driver data).
  DWORD tailTimeout = 60000;
  OSVERSIONINFOA version{};
  JobLmMonitor* monitor = nullptr;
};

struct FlateState {
  bool enabled = false;
  int level = 6;
  DWORD blockKb = 64;
  HMODULE zlib = nullptr;
  decltype(&deflateInit_) initFn = nullptr;
  decltype(&deflate) deflateFn = nullptr;
  decltype(&deflateEnd) endFn = nullptr;
  std::vector<BYTE> slice;  // block size - 8
  size_t sliceFill = 0;
  std::vector<BYTE> out;  // block size + 17: one block, the end block, the UEL
  size_t outEnd = 0, outSend = 0;

  FlateState() = default;
  FlateState(const FlateState&) = delete;
  FlateState& operator=(const FlateState&) = delete;
  ~FlateState();
};

struct JobLmJob {
  JobLmJob* next = nullptr;
  std::u16string printerName;
  HANDLE printer = nullptr;
  DWORD jobId = 0, level = 0;
  std::vector<BYTE> infoBuffer;  // JOB_INFO_2A as the spooler returned it
  const JOB_INFO_2A* info = nullptr;  // null when it could not be read
  std::string header;  // the rebuilt header
  size_t headerWritten = 0;
  size_t spoolPosition = 0;
  bool spoolFlag = false;
  bool startPhase = false, headerPhase = false;
  std::string pending;  // bytes of a line the parser has not taken yet
  DWORD passThrough = 0;
  JobAccountRecord account{};
  std::unique_ptr<FlateState> flate;
};

// Results of ParseJobHeaderLine.
enum HeaderResult : DWORD {
  kNeedMore = 0,
  kUelTaken = 100,
  kLineTaken = 101,
  kHeaderEnds = 102,
};

// Bounds of one job's memory. No real header comes near them; a header that
// would pass kMaxHeaderBytes ends before the line that would pass it, and a
// line still incomplete at kMaxPendingLine bytes ends the header before it:
// in both cases the rest of the job goes on as body, byte for byte.
constexpr size_t kMaxHeaderBytes = 4u << 20;
constexpr size_t kMaxPendingLine = 64u << 10;
// BLOCKSIZE in kilobytes: larger requests are held at this.
constexpr DWORD kMaxBlockKb = 1024;
constexpr DWORD kWriteWindowMs = 10000;
constexpr char kUel[] = "\x1b%-12345X";
constexpr size_t kUelLength = 9;
static_assert(sizeof kUel - 1 == kUelLength);

inline JobLmPort* PortOf(HANDLE h) {
  auto* p = static_cast<JobLmPort*>(h);
  return p && p->signature == kJobPortSignature ? p : nullptr;
}
BOOL Fail(DWORD error);

// Entry points (job_monitor.cpp, job_road.cpp).
LPMONITOR2 CreateJobMonitor(PMONITORINIT init, PHANDLE monitor);
BOOL WINAPI JobLmOpenPortEx(HANDLE monitor, HANDLE port_monitor, LPWSTR portName, LPWSTR printerName, PHANDLE port,
                            MONITOR2* lower);
BOOL WINAPI JobLmStartDocPort(HANDLE port, LPWSTR printerName, DWORD jobId, DWORD level, LPBYTE doc_info);
BOOL WINAPI JobLmWritePort(HANDLE port, LPBYTE buffer, DWORD size, LPDWORD written);
BOOL WINAPI JobLmReadPort(HANDLE port, LPBYTE buffer, DWORD size, LPDWORD read);
BOOL WINAPI JobLmEndDocPort(HANDLE port);
BOOL WINAPI JobLmClosePort(HANDLE port);
BOOL WINAPI JobLmGetPrinterDataFromPort(HANDLE port, DWORD control, LPWSTR valueName, LPWSTR in, DWORD in_size,
                                        LPWSTR out, DWORD out_size, LPDWORD returned);
VOID WINAPI JobLmShutdown(HANDLE monitor);

// Writes to the port below with the retry window: TRUE once all went out,
// or when the window passed after some bytes went out; `sent` counts them.
BOOL WriteToPortWithRetry(JobLmPort* port, const BYTE* data, size_t size, size_t& sent);
void FreeJob(JobLmJob* job);
bool IsLptPort(const std::u16string& name);

// The header parser (job_header.cpp).
DWORD ParseJobHeaderLine(JobLmPort* port, JobLmJob* job, const BYTE* data, size_t count, size_t* taken);
int ParseCompressionOption(JobLmJob* job, std::string_view text);
// Appends to the header within its bound; false (nothing appended) when
// the bound would be passed.
bool AppendHeader(JobLmJob* job, std::string_view bytes);

// Framed deflate (flate.cpp).
std::unique_ptr<FlateState> CreateFlateState();
BOOL AllocCompressionBuffers(FlateState* state);
void CompressBlock(FlateState* state);
BYTE* PutBlockHeaderBigEndian(BYTE* at, WORD kind, WORD flag, DWORD length);
enum class BodyStep { kGoOn, kEndTrue, kEndFalse };
// Takes body bytes into the slice, sending each full block; `taken` counts
// the bytes taken. A block that did not all go out keeps its rest for the
// next call and ends this one TRUE (its bytes are taken: the block holds
// them); the next call sends that rest first and ends FALSE, taking none of
// its own bytes, so the spooler offers them again. The last error says why
// a call ended early.
BodyStep WriteCompressedBody(JobLmPort* port, JobLmJob* job, const BYTE* data, size_t size, size_t& taken);
// What a call that ended early left in the output buffer; TRUE when none
// is left.
BOOL SendCompressedRest(JobLmPort* port, JobLmJob* job);
// The last block, the end block and the UEL; FALSE with the error when
// they could not be sent.
BOOL FinishCompressedBody(JobLmPort* port, JobLmJob* job);

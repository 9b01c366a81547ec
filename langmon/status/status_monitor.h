#pragma once
// The status language monitor: the monitor object, the port context and the
// steps the entry points share. One source builds the plain monitor and its
// XPS flavour; they differ in one test at job start.

#include <memory>
#include <string>
#include <vector>

#include "platform/base/types.h"
#include "platform/com/interlocked.h"
#include "platform/spooler/monitor.h"
#include "platform/sync/sync.h"
#include "platform/system/process.h"
#include "platform/system/version.h"
#include "standins/snmpclient/snmpc_records.h"

struct StatusLmPort;
struct RegistryWriteWorker;
struct SnmpLink;
struct SnmpcMessage;

constexpr DWORD kReceiveBufferSize = 65536;

struct StatusLmMonitor {
  MONITOR2 table;  // first: the object is the table the spooler holds
  PMONITORINIT init;
  StatusLmPort* ports;
  CRITICAL_SECTION lock;  // the monitor lock
  bool xpsFlavour;
  // Every read from a port lands here, under the monitor lock.
  BYTE receive[kReceiveBufferSize];
};

// Flags of a port context.
enum PortFlag : LONG {
  kJobRunning = 0x1,
  kPortOpen = 0x10,
  kDialogue = 0x20,  // device ID read and PJL spoken
  kWriteFailing = 0x80,
  kPjlWritten = 0x100,
  kRequestSent = 0x400,
  kSpoolerStatusSet = 0x800,
  kFirstWritePending = 0x1000,
  kPollRequested = 0x2000,
  kStopState = 0x4000,
  kJobCancelled = 0x8000,
  kThreadRunning = 0x10000,
  kThreadKeepRunning = 0x20000,
  kThreadWaiting = 0x80000,
  kStartThreadRunning = 0x100000,
  kStartThreadKeepRunning = 0x200000,
  kStartThreadWaiting = 0x400000,
  kStartRequested = 0x2000000,
  kDensityInquiryJob = 0x4000000,
  kDayMark = 0x8000000,
};

// Port kinds (ClassifyPort).
constexpr DWORD kKindLpt = 1;
constexpr DWORD kKindUsb = 0x20000000;
constexpr DWORD kKindShare = 0x40000000;
constexpr DWORD kKindNetwork = 0x80000000u;
constexpr DWORD kSubKindZr1Usb = 0x20010000;
constexpr DWORD kSubKindUsb = 0x20020000;
constexpr DWORD kSubKindDottedIp = 0x80010000u;

constexpr DWORD kPortSignature = 0x5A52;
constexpr DWORD kDocModeSpooler = 2;

struct ParallelModes {
  WORD caps = 0;
  WORD savedRead = 0x0004;
  WORD savedWrite = 0x0001;
  bool switched = false;
};

constexpr DWORD kDefaultSnmpEnterprise = 64999;

// Winsock entries, kept while the port is a network port.
struct WinsockEntries {
  int (*startup)(WORD, void*) = nullptr;
  int (*cleanup)() = nullptr;
  UINT_PTR (*socket)(int, int, int, void*, unsigned, DWORD) = nullptr;
  int (*ioctl)(UINT_PTR, DWORD, void*, DWORD, void*, DWORD, DWORD*, void*, void*) = nullptr;
  int (*closesocket)(UINT_PTR) = nullptr;
  bool started = false;
};

struct StatusLmPort {
  StatusLmPort() { InitializeCriticalSection(&writeLock); }
  ~StatusLmPort() { DeleteCriticalSection(&writeLock); }
  StatusLmPort(const StatusLmPort&) = delete;
  StatusLmPort& operator=(const StatusLmPort&) = delete;

  DWORD signature = kPortSignature;
  DWORD size = sizeof(StatusLmPort);
  StatusLmPort* next = nullptr;
  StatusLmMonitor* monitor = nullptr;
  std::string portName;     // ANSI
  std::string printerName;  // ANSI
  std::u16string widePrinter, widePort;
  LONG volatile flags = 0;
  DWORD docMode = 0, jobId = 0, level = 0;
  DWORD noDialogue = 0;
  DWORD kind = 0, subKind = 0;
  HANDLE lowerPort = nullptr;
  MONITOR2 lower{};  // the port monitor's table, as OpenPortEx received it
  // The port's write side: every write downwards takes it, the job's data
  // and the monitor's own requests alike, so a request of several writes
  // stays whole. Taken after the monitor lock, never before it; reads never
  // take it, so a read that waits holds up no write.
  CRITICAL_SECTION writeLock;
  HANDLE printer = nullptr;
  BYTE printerAccess = 0;  // 0 none, 1 default, 2 full
  HANDLE wakeEvent = nullptr;
  DWORD lastSpoolerStatus = 0;
  DWORD snapMain = 0, snapSub = 0, snapOnline = 0;
  DWORD languages = 0;
  DWORD requestBytesWritten = 0;
  DWORD requestSent = 0, firstWriteFailed = 0;
  DWORD network = 0;
  DWORD localInterval = 500, networkInterval = 5000;
  HANDLE mapping = nullptr;
  BYTE* block = nullptr;  // the mapped status block
  HANDLE mutex = nullptr;
  std::shared_ptr<RegistryWriteWorker> registryWorker;
  DWORD busyTimeout = 0;
  DWORD writeSeriesStart = 0;
  OSVERSIONINFOA version{};
  DWORD readChunk = kReceiveBufferSize;
  // Capability values of the current job.
  std::string statusMonitorPath, printerCode, supportCode;
  DWORD adjustDcs = 0, usbBufferClear = 0, statusRequest = 0;
  DWORD requestKind = 0;
  ParallelModes lpt;
  DWORD lastJobEnd = 0;
  DWORD continuousJobInterval = 8000, warningDispConfirmTime = 20000;
  // How long an answer is waited for once the program shows the warning.
  DWORD warningAnswerTime = 20000;
  DWORD warningMode = 0;  // kWarning* below
  // Network printers: the driver folder and address the network-port
  // module gave, Winsock and the SNMP client.
  std::string driverDir, ipAddress;
  WinsockEntries winsock;
  HMODULE snmpModule = nullptr;
  int snmpSession = 0;
  PFN_ZepSnmpc_OpenPort snmpOpen = nullptr;
  PFN_ZepSnmpc_PostSnmpMessage snmpPost = nullptr;
  PFN_ZepSnmpc_ClosePort snmpClose = nullptr;
  DWORD snmpEnterprise = kDefaultSnmpEnterprise;
  // The status-monitor program: the programs started per console session,
  // the current one, and the program-start thread.
  struct StartedProgram {
    DWORD session;
    HANDLE process;
  };
  std::vector<StartedProgram> startedPrograms;
  HANDLE monitorProcess = nullptr;
  PROCESS_INFORMATION started{};
  std::string programPath;
  HANDLE startEvent = nullptr, startThread = nullptr;
  DWORD startResult = 0;
  SnmpLink* snmp = nullptr;  // requests and the last reply; outlives the port while the client may call back
};

// Flag word access: the threads of a port change it with and without the
// monitor lock.
inline bool Has(const StatusLmPort* p, LONG bits) { return (__atomic_load_n(&p->flags, __ATOMIC_SEQ_CST) & bits) != 0; }
inline void Set(StatusLmPort* p, LONG bits) { InterlockedOr(&p->flags, bits); }
inline void Clear(StatusLmPort* p, LONG bits) { InterlockedAnd(&p->flags, ~bits); }

class MonitorLock {
 public:
  explicit MonitorLock(StatusLmMonitor* m) : m_(m) { EnterCriticalSection(&m_->lock); }
  ~MonitorLock() { LeaveCriticalSection(&m_->lock); }
  MonitorLock(const MonitorLock&) = delete;
  MonitorLock& operator=(const MonitorLock&) = delete;

 private:
  StatusLmMonitor* m_;
};

// The port context behind a handle, tested by its signature as every entry
// point does; null for anything else.
inline StatusLmPort* PortOf(HANDLE h) {
  auto* p = static_cast<StatusLmPort*>(h);
  return p && p->signature == kPortSignature ? p : nullptr;
}

// FALSE with the last error, as the entry points answer.
BOOL Fail(DWORD error);

inline void Lock(StatusLmPort* p) { EnterCriticalSection(&p->monitor->lock); }
inline void Unlock(StatusLmPort* p) { LeaveCriticalSection(&p->monitor->lock); }

// Entry points (the MONITOR2 table).
BOOL WINAPI StatusLmOpenPortEx(HANDLE monitor, HANDLE port_monitor, LPWSTR portName, LPWSTR printerName,
                               PHANDLE port, MONITOR2* lower);
BOOL WINAPI StatusLmStartDocPort(HANDLE port, LPWSTR printerName, DWORD jobId, DWORD level, LPBYTE doc_info);
BOOL WINAPI StatusLmWritePort(HANDLE port, LPBYTE buffer, DWORD size, LPDWORD written);
BOOL WINAPI StatusLmReadPort(HANDLE port, LPBYTE buffer, DWORD size, LPDWORD read);
BOOL WINAPI StatusLmEndDocPort(HANDLE port);
BOOL WINAPI StatusLmClosePort(HANDLE port);
BOOL WINAPI StatusLmGetPrinterDataFromPort(HANDLE port, DWORD control, LPWSTR valueName, LPWSTR in, DWORD in_size,
                                           LPWSTR out, DWORD out_size, LPDWORD returned);
VOID WINAPI StatusLmShutdown(HANDLE monitor);
LPMONITOR2 CreateStatusMonitor(PMONITORINIT init, PHANDLE monitor, bool xpsFlavour);

// Monitor configuration (monitor_config.cpp).
BOOL ReadCapabilityFile(StatusLmPort* port, const std::u16string& driver_name);
void FreeCapabilityValues(StatusLmPort* port);
void ClassifyPort(const std::string& portName, DWORD& kind, DWORD& subKind);
std::string TrimPortName(const std::string& text);
BOOL OpenPrinterForStatus(StatusLmPort* port);
void ClosePrinterForStatus(StatusLmPort* port);
BOOL GetPrinterDriverName(StatusLmPort* port, std::u16string& name);
void ReadStatusIntervalValues(StatusLmPort* port);
void ReadBusyTimeOut(StatusLmPort* port);
BOOL SetPortTimeouts(StatusLmPort* port);
DWORD ReadContinuousJobInterval(StatusLmPort* port);
DWORD ReadWarningDispConfirmTime(StatusLmPort* port);
// The printer's "WarningAnswerWaitTime", else the confirmation time.
DWORD ReadWarningAnswerTime(StatusLmPort* port);
BOOL ReadPrinterDriverData(StatusLmPort* port, const char16_t* valueName, BYTE* data, DWORD& size);
BOOL WritePrinterDriverData(StatusLmPort* port, const char16_t* valueName, const BYTE* data, DWORD size);
BOOL StoreAdjustDcsValue(StatusLmPort* port, std::string_view value);
BOOL IsOsAtLeast(const StatusLmPort* port, DWORD platform, DWORD major, DWORD minor, DWORD service_pack);
DWORD DayNumber(WORD year, WORD month, WORD day);
DWORD CheckNewWarningDay(StatusLmPort* port);
BOOL DeleteValueDay(StatusLmPort* port);

// Registry write thread (registry_writer.cpp).
BOOL StartRegistryWriteThread(StatusLmPort* port);
void StopRegistryWriteThread(StatusLmPort* port);
BOOL WriteRegistryValueOnThread(StatusLmPort* port, HANDLE root, const std::string& subkey, DWORD options,
                                REGSAM access, const char16_t* valueName, const BYTE* data, DWORD size);

// PJL dialogue (pjl_dialogue.cpp); callers hold the monitor lock.
DWORD ReadLocalCapability(StatusLmPort* port);
BOOL SendStatusRequest(StatusLmPort* port, DWORD& written);
BOOL SendStatusInquiry(StatusLmPort* port);
BOOL QueryAdjustDcs(StatusLmPort* port, BYTE* out, DWORD size, DWORD* length);
DWORD QueryInstalledMemory(StatusLmPort* port);
DWORD QueryAvailableMemory(StatusLmPort* port);
BOOL ParseAdjustDcsReply(StatusLmPort* port, const BYTE* data, DWORD length, BYTE* out, DWORD size, DWORD* out_length);
BOOL ApplyPjlStatusReply(StatusLmPort* port, const BYTE* data, DWORD length, DWORD& main, DWORD& secondary,
                         DWORD& online);
BOOL ProcessPjlReply(StatusLmPort* port, const BYTE* data, DWORD length);
void ApplyPrinterStatus(StatusLmPort* port, DWORD code, DWORD online);
DWORD SpoolerStatusFor(StatusLmPort* port, DWORD code, DWORD online);

// Status thread and port I/O (status_thread.cpp).
BOOL StartStatusThread(StatusLmPort* port);
void StopStatusThread(StatusLmPort* port, DWORD sleep_ms);
BOOL WaitForStatusRecheck(StatusLmPort* port);
BOOL RefreshStatusNow(StatusLmPort* port);
DWORD ReadPortChunks(StatusLmPort* port, BYTE* buffer, DWORD size, DWORD& count);
DWORD ReadPortReply(StatusLmPort* port, BYTE* buffer, DWORD size, DWORD& count);
BOOL ReadPortWithTimeout(StatusLmPort* port, BYTE* buffer, DWORD size, DWORD& count, DWORD timeout_ms);
BOOL WritePortAll(StatusLmPort* port, const BYTE* data, DWORD size);
// The port monitor's WritePort under the port's write lock.
BOOL WriteLowerPort(StatusLmPort* port, const BYTE* data, DWORD size, DWORD& written);
BOOL LptConnected(StatusLmPort* port);
BOOL ClearUsbBuffer(StatusLmPort* port);

// Parallel-port modes (parallel_modes.cpp).
void InitParallelModes(StatusLmPort* port);
BOOL NegotiateIeee1284Mode(StatusLmPort* port, WORD request);
void SwitchParallelModeForJob(StatusLmPort* port);
void RestoreParallelMode(StatusLmPort* port);

// Network printers, through the maker's network-port and SNMP client
// modules from the printer's driver folder (network.cpp).
constexpr DWORD kSnmpWaitMs = 15000;
BOOL ResolvePortAddress(StatusLmPort* port);
void LoadWinsock(StatusLmPort* port);
void UnloadWinsock(StatusLmPort* port);
BOOL NetworkReady(StatusLmPort* port);
BOOL HasLiveNetworkInterface(StatusLmPort* port);
BOOL LoadSnmpClient(StatusLmPort* port);
BOOL CloseSnmpClient(StatusLmPort* port);
BOOL SnmpClientPresent(StatusLmPort* port);
DWORD SnmpResultToWin32Error(int result);
DWORD SnmpStatusToWin32Error(DWORD status);
BOOL PostSnmpRequest(StatusLmPort* port, SnmpcVariable* variables, DWORD count, DWORD pdu_type);
void OnSnmpResponse(void* context, SnmpcMessage* reply);
BOOL SnmpRequestAndWait(StatusLmPort* port, DWORD pdu_type, const char* oid, DWORD value_type, DWORD value_length,
                        const BYTE* value);
void FreeSnmpReply(StatusLmPort* port);
// The reply's value of `oid` (compared without regard to case), when the
// reply holds that variable; false otherwise.
bool SnmpReplyValue(StatusLmPort* port, const std::string& oid, std::string& value);
DWORD ReadDeviceIdOverSnmp(StatusLmPort* port, char* buffer, DWORD size);
BOOL ReadCommandSetsOverSnmp(StatusLmPort* port, DWORD& bits);
BOOL ReadNetworkCapability(StatusLmPort* port);
BOOL ReadOnlineOverSnmp(StatusLmPort* port, DWORD& online);
BOOL ReadStatusCodesOverSnmp(StatusLmPort* port, DWORD* codes, DWORD room, DWORD& count);
BOOL ReadSnmpStatus(StatusLmPort* port, DWORD& main, DWORD& secondary, DWORD& online);
DWORD PickSecondaryStatusCode(const DWORD* codes, DWORD count);
void SwapStatusCodesWhenOnline(DWORD online, DWORD& main, DWORD& secondary);
// Drops the network state at ClosePort.
void ReleaseNetworkState(StatusLmPort* port);
// The printers' own objects sit under 1.3.6.1.4.1.<enterprise>: HKLM
// "Software\\Zepdata", DWORD value "SnmpEnterprise", default below.
DWORD ReadSnmpEnterprise(StatusLmPort* port);
// The group whose members' status-monitor programs share a port's block
// and mutex: HKLM "Software\\Zepdata", string value "StatusProgramGroup";
// an empty value names none.
constexpr char kDefaultStatusProgramGroup[] = "lp";
std::string ReadStatusProgramGroup(StatusLmPort* port);
BOOL GetDriverDirectoryA(StatusLmPort* port, std::string& folder);

// The status-monitor program and its start thread (program_start.cpp).
constexpr DWORD kWarningModeWaitMs = 5000;
BOOL GetStatusMonitorPath(StatusLmPort* port);
DWORD StartStatusMonitorAsUser(StatusLmPort* port);
DWORD StartStatusMonitor(StatusLmPort* port);
void EnsureProgramStartThread(StatusLmPort* port);
BOOL StartProgramStartThread(StatusLmPort* port);
void StopProgramStartThread(StatusLmPort* port);
DWORD RequestStatusMonitorStart(StatusLmPort* port);
DWORD GetConsoleSessionId(StatusLmPort* port);
BOOL QuerySessionUserToken(StatusLmPort* port, DWORD session, HANDLE* token);
// At a job's first write: the program of the console session, started when
// it has none (called without the monitor lock).
void EnsureStatusMonitorProgram(StatusLmPort* port);
bool ProgramRunning(HANDLE process);
void ForgetStartedPrograms(StatusLmPort* port);

// The warning check before a job's first data (warning_check.cpp).
constexpr DWORD kWarningNoDisplay = 0;
constexpr DWORD kWarningFirstDoc = 1;
constexpr DWORD kWarningPerDoc = 2;
constexpr DWORD kWarningPerDay = 3;
// 1: the write goes ahead; 0: the job must not be written. Called without
// the monitor lock.
DWORD RunWarningCheck(StatusLmPort* port);
// 1 only when a needed status inquiry could not be written; the caller
// holds the monitor lock.
DWORD EnsureStatusKnown(StatusLmPort* port);
// Fills WarningCodes from the detail codes, else from `current`; 1 when at
// least one warning code was stored.
DWORD CollectWarningCodes(StatusLmPort* port, DWORD current);
BOOL ReadWarningModeFromBlock(StatusLmPort* port);
// HKLM "Software\\Zepdata\\<printer>", string value "Mode".
BOOL ReadWarningModeFromRegistry(StatusLmPort* port, const std::string& printerName);
// 0 or the system error of the cancel request.
DWORD CancelCurrentJob(StatusLmPort* port);

// Job steps shared with the entry points (status_job.cpp).
void DetectPrinterLanguages(StatusLmPort* port);
BOOL IsJobDeleting(StatusLmPort* port);
void ClearJobNoticeWords(StatusLmPort* port);

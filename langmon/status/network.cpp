// Network printers: found through the maker's network-port module, asked
// over SNMP through its SNMP client module, both loaded from the folder of
// the printer's driver file.
//
// Each request owns a record that the client hands back to OnSnmpResponse.
// The record points at the port's link, never at the port: a reply that
// comes late (after its wait ended, or after the port closed) finds the
// link still there and is dropped by its sequence number. The link is freed
// only once the client has confirmed its close; a client that refuses the
// close may still call back, so its link stays for the life of the process.

#include <algorithm>
#include <filesystem>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "langmon/status/pjl.h"
#include "langmon/status/status_block.h"
#include "langmon/status/status_codes.h"
#include "langmon/status/status_monitor.h"
#include "platform/base/last_error.h"
#include "platform/files/paths.h"
#include "platform/module/module.h"
#include "platform/net/winsock.h"
#include "platform/strings/wide.h"
#include "platform/sync/clock.h"

#include "langmon/status/snmp_link.h"

namespace {

constexpr char kNetworkPortModule[] = "ZRHCWNXT.DLL";
constexpr char kSnmpClientModule[] = "ZRHCWNXS.DLL";
constexpr char kDeviceIdOid[] = "1.3.6.1.4.1.11.2.3.9.1.1.7.0";
constexpr DWORD kAsnNull = 5;
constexpr DWORD kAddressSize = 260;
constexpr DWORD kInterfaceRoom = 20;
constexpr DWORD kTextValueLimit = 40;  // texts of 1 to 39 bytes
constexpr DWORD kMaxOidText = 1408;    // 128 parts of at most ten digits and a dot
// Longer values are cut to this size when OnSnmpResponse copies a reply, and the length stored
// with the copy is the cut one.
constexpr DWORD kMaxValueBytes = 65536;
constexpr DWORD kDeviceIdSize = 1024;
// System error numbers the SNMP results map to.
constexpr DWORD kErrorNetworkBusy = 54, kErrorOpenFailed = 110, kErrorWriteFault = 29, kErrorNoSuchObject = 1343,
                kErrorInvalidDatatype = 1804, kErrorTimeout = 1460, kErrorNetworkAccessDenied = 65;

typedef BOOL (*PFN_IsValidPort)(const char*);
typedef BOOL (*PFN_GetIPAddress)(const char*, char*, DWORD);

// The native file of a module name in a driver folder exists.
bool ModuleFileExists(const std::string& folder, const char* name) {
  // The folder is turned into a native path, the module name into the platform's file name, and
  // the two are matched without regard to case. A step that fails or comes back empty means "not
  // present", and so does a directory that carries the name.
  std::string native;
  if (!ze::files::ToNativePath(folder, native)) return false;
  std::string file = ze::module::FileNameFor(ze::Utf8ToUtf16(name));
  if (file.empty()) return false;
  std::string found = ze::files::FindNoCase(native, file);
  return !found.empty() && std::filesystem::is_regular_file(found);
}

// snmpEnterprise is filled in by ResolvePortAddress, so that has to succeed before an OID is built
// from this prefix. With the number 1234 the result is "1.3.6.1.4.1.1234", and callers append the
// rest starting with a dot.
std::string Enterprise(const StatusLmPort* port) { return "1.3.6.1.4.1." + std::to_string(port->snmpEnterprise); }

// The link is made on first use and then reused for the port. A null result means memory ran out,
// which LoadSnmpClient treats as a failed load.
SnmpLink* LinkOf(StatusLmPort* port) {
  if (!port->snmp) port->snmp = new (std::nothrow) SnmpLink();
  return port->snmp;
}

// Texts of the reply are compared within their lengths.
bool SameOid(const char* a, size_t a_length, const std::string& b) {
  return a_length == b.size() && ze::EqualsNoCase(std::string_view(a, a_length), b);
}

// Counting stops one byte past the limit, so a text without a terminator is not read without end.
// A null pointer counts as an empty text.
size_t OidLength(const char* oid) { return oid ? strnlen(oid, kMaxOidText + 1) : 0; }

// Links a client may still call back into stay reachable for the life of
// the process.
void ParkSnmpLink(SnmpLink* link) {
  // Never destroyed: the links stay reachable to the end.
  static auto* lock = new std::mutex;
  static auto* parked = new std::vector<SnmpLink*>;
  std::lock_guard<std::mutex> l(*lock);
  parked->push_back(link);
}

// Call this with the link's lock held, since OnSnmpResponse may replace the buffer at any moment.
// The size test comes before the cast because a cleared reply is an empty vector. strlen is
// bounded here because the copied OIDs are each followed by a zero byte.
bool ReplyHolds(const std::vector<BYTE>& reply, const std::string& oid) {
  if (reply.size() < sizeof(SnmpcMessage)) return false;
  auto* m = reinterpret_cast<const SnmpcMessage*>(reply.data());
  for (DWORD i = 0; i < m->variable_count; ++i) {
    const SnmpcVariable& v = m->variables[i];
    if (v.oid && SameOid(v.oid, std::strlen(v.oid), oid)) return true;
  }
  return false;
}

// A text value of 1 to 39 bytes for `oid`; the reply is dropped either way.
bool TakeTextValue(StatusLmPort* port, const std::string& oid, std::string& text) {
  // A text of 39 bytes passes, one of 40 or an empty one fails. SnmpReplyValue and FreeSnmpReply
  // both take the link's lock themselves, so the caller must not hold it.
  bool ok = SnmpReplyValue(port, oid, text) && !text.empty() && text.size() < kTextValueLimit;
  FreeSnmpReply(port);
  return ok;
}

}  // namespace

// Asks the maker's port module for the address of the printer and, on success, records the three
// things the SNMP functions depend on: address, driver folder and enterprise number. On failure
// the driver folder and the enterprise number keep their earlier values.
BOOL ResolvePortAddress(StatusLmPort* port) {
  std::string folder;
  if (!GetDriverDirectoryA(port, folder) || !ModuleFileExists(folder, kNetworkPortModule)) return FALSE;
  HMODULE module = LoadLibraryA((folder + "\\" + kNetworkPortModule).c_str());
  if (!module) return FALSE;
  auto get_address = reinterpret_cast<PFN_GetIPAddress>(GetProcAddress(module, "GetIPAddress"));
  auto is_valid = reinterpret_cast<PFN_IsValidPort>(GetProcAddress(module, "IsValidPort"));
  BOOL ok = FALSE;
  if (get_address && is_valid && is_valid(port->printerName.c_str())) {
    char address[kAddressSize] = {};
    if (get_address(port->printerName.c_str(), address, kAddressSize)) {
      // The last byte is forced to zero so that the assignment below ends inside the buffer even
      // if the module filled all 260 bytes.
      address[kAddressSize - 1] = 0;
      port->ipAddress = address;
      ok = !port->ipAddress.empty();
    }
  }
  // The address is already copied into the port's own string, so nothing from the module is needed
  // once it is released.
  FreeLibrary(module);
  if (!ok) return FALSE;
  port->driverDir = folder;
  port->snmpEnterprise = ReadSnmpEnterprise(port);
  // A filled startup entry marks Winsock as loaded. Without this test a second resolve would start
  // it again, while UnloadWinsock cleans up only once.
  if (!port->winsock.startup) LoadWinsock(port);
  return TRUE;
}

// Winsock is the platform's own; its entries are taken as a set.
void LoadWinsock(StatusLmPort* port) {
  WinsockEntries& w = port->winsock;
  // All entries are cleared first, so a reload carries nothing over from an earlier load,
  // including the started flag.
  w = WinsockEntries();
  w.startup = [](WORD version, void* data) { return WSAStartup(version, static_cast<LPWSADATA>(data)); };
  w.cleanup = &WSACleanup;
  w.socket = [](int af, int type, int protocol, void* info, unsigned group, DWORD flags) {
    return WSASocketA(af, type, protocol, info, group, flags);
  };
  w.ioctl = [](UINT_PTR s, DWORD code, void* in, DWORD in_size, void* out, DWORD out_size, DWORD* returned, void* o,
               void* c) { return WSAIoctl(s, code, in, in_size, out, out_size, returned, o, c); };
  w.closesocket = &closesocket;
  WSADATA data;
  // The low byte of the version word is the major number, so 0x0002 asks for version 2.0. The
  // result is kept because cleanup may run only for a startup that succeeded.
  w.started = w.startup(0x0002, &data) == 0;
}

void UnloadWinsock(StatusLmPort* port) {
  // The cleanup call balances the one successful startup. Clearing the entries afterwards makes a
  // second call do nothing and lets ResolvePortAddress load them again.
  if (port->winsock.started && port->winsock.cleanup) port->winsock.cleanup();
  port->winsock = WinsockEntries();
}

// Reads the interface list through a short-lived UDP socket and looks at the flags of each entry.
// The answer is TRUE only if a loopback interface and at least one other interface are both up;
// with loopback alone, the call fails with the access-denied network error.
BOOL HasLiveNetworkInterface(StatusLmPort* port) {
  const WinsockEntries& w = port->winsock;
  if (!w.socket || !w.ioctl) return FALSE;
  UINT_PTR s = w.socket(ZE_AF_INET, ZE_SOCK_DGRAM, ZE_IPPROTO_UDP, nullptr, 0, 0);
  if (s == INVALID_SOCKET) return Fail(kErrorNetworkAccessDenied);
  INTERFACE_INFO list[kInterfaceRoom];
  DWORD returned = 0;
  int r = w.ioctl(s, SIO_GET_INTERFACE_LIST, nullptr, 0, list, sizeof list, &returned, nullptr, nullptr);
  if (w.closesocket) w.closesocket(s);
  bool loopback = false, other = false;
  if (r == 0) {
    // The count comes from the bytes returned, not from the size of the array, and is capped at
    // the 20 entries there is room for.
    DWORD n = std::min<DWORD>(returned / sizeof(INTERFACE_INFO), kInterfaceRoom);
    for (DWORD i = 0; i < n; ++i) {
      uint32_t flags = list[i].iiFlags;
      if (!(flags & IFF_UP)) continue;
      if (flags & IFF_LOOPBACK)
        loopback = true;
      else
        other = true;
    }
  }
  // If the list could not be read, both flags are still false and the port counts as having no
  // network.
  if (loopback && other) return TRUE;
  return Fail(kErrorNetworkAccessDenied);
}

BOOL NetworkReady(StatusLmPort* port) {
  // Systems before NT 5.0 pass without a look at the interfaces. From 5.0 on, the interface test
  // decides and also sets the last error.
  if (!IsOsAtLeast(port, VER_PLATFORM_WIN32_NT, 5, 0, 0)) return TRUE;
  return HasLiveNetworkInterface(port);
}

// Brings the port to a state where requests can be posted: module loaded, three entry points
// resolved, session open and link present. Calling it again with an open session changes nothing.
// It needs the address and folder that ResolvePortAddress stores.
BOOL LoadSnmpClient(StatusLmPort* port) {
  if (!port->network || port->driverDir.empty() || port->ipAddress.empty()) return Fail(ERROR_INVALID_FUNCTION);
  // The module can be loaded while no session is open, namely after a client refused its close. It
  // is then reused, and only the entry points and the session are set up again.
  if (!port->snmpModule) {
    if (!ModuleFileExists(port->driverDir, kSnmpClientModule)) return FALSE;
    port->snmpModule = LoadLibraryA((port->driverDir + "\\" + kSnmpClientModule).c_str());
    if (!port->snmpModule) return FALSE;
  }
  if (port->snmpSession > 0) return TRUE;
  port->snmpOpen = reinterpret_cast<PFN_ZepSnmpc_OpenPort>(GetProcAddress(port->snmpModule, "ZepSnmpc_OpenPort"));
  port->snmpPost =
      reinterpret_cast<PFN_ZepSnmpc_PostSnmpMessage>(GetProcAddress(port->snmpModule, "ZepSnmpc_PostSnmpMessage"));
  port->snmpClose = reinterpret_cast<PFN_ZepSnmpc_ClosePort>(GetProcAddress(port->snmpModule, "ZepSnmpc_ClosePort"));
  if (port->snmpOpen && port->snmpPost && port->snmpClose) port->snmpSession = port->snmpOpen(1, 0);
  // A session number of zero or less means the open failed or was never tried. The link must exist
  // before the first post, because PostSnmpRequest puts its address into the record.
  if (port->snmpSession > 0 && LinkOf(port)) return TRUE;
  // On failure all fields go back to "not loaded", so that later tests of snmpPost or snmpModule
  // do not meet pointers into a released module.
  port->snmpSession = 0;
  port->snmpOpen = nullptr;
  port->snmpPost = nullptr;
  port->snmpClose = nullptr;
  FreeLibrary(port->snmpModule);
  port->snmpModule = nullptr;
  return FALSE;
}

// Ends the session in one of two ways. If the client confirms, module, records and link are freed;
// if it returns 0, only the session number is dropped and FALSE is returned, which
// ReleaseNetworkState later recognizes by a module that is still set.
BOOL CloseSnmpClient(StatusLmPort* port) {
  if (!port->network || !port->snmpModule || port->snmpSession <= 0 || !port->snmpClose)
    return Fail(ERROR_INVALID_FUNCTION);
  if (port->snmpClose(port->snmpSession) == 0) {
    // The client may still call back: module and link stay.
    port->snmpSession = 0;
    if (port->snmp) {
      std::lock_guard<std::mutex> lock(port->snmp->lock);
      // With the number moved on, a callback for an older record still finds that record in the
      // set, deletes it, and then stops at the sequence comparison. The records are therefore left
      // in the set here.
      ++port->snmp->sequence;  // whatever still comes belongs to no request
      port->snmp->outstanding = port->snmp->inFlight = port->snmp->arrived = false;
      port->snmp->reply.clear();
    }
    return FALSE;
  }
  // The entry points are cleared before the library is released, since they point into it.
  port->snmpSession = 0;
  port->snmpOpen = nullptr;
  port->snmpPost = nullptr;
  port->snmpClose = nullptr;
  FreeLibrary(port->snmpModule);
  port->snmpModule = nullptr;
  if (SnmpLink* link = port->snmp) {
    // Confirmed: no completion comes any more.
    for (SnmpRequestRecord* r : link->records) delete r;
    // The records hold a pointer to the link, so they are deleted first and the link last.
    delete link;
    port->snmp = nullptr;
  }
  return TRUE;
}

// True only while the module is not yet loaded: it tells whether a load is worth trying, not
// whether a client is in use.
BOOL SnmpClientPresent(StatusLmPort* port) {
  return port->network && !port->snmpModule && !port->driverDir.empty() && !port->ipAddress.empty() &&
         ModuleFileExists(port->driverDir, kSnmpClientModule);
}

// PostSnmpRequest passes only negative results here. Those without a case of their own, such as
// -9, end as ERROR_INVALID_FUNCTION.
DWORD SnmpResultToWin32Error(int result) {
  switch (result) {
    case -1:
    case -8:
      return kErrorNetworkBusy;
    case -5:
    case -6:
    case -7:
      return ERROR_INVALID_PARAMETER;
    case -4:
      return kErrorOpenFailed;
    case -3:
      return ERROR_NOT_ENOUGH_MEMORY;
    case -2:
      return ERROR_INVALID_HANDLE;
    default:
      return ERROR_INVALID_FUNCTION;
  }
}

// Translates the error status inside a reply, as opposed to the result of posting. Zero has to
// stay zero, because SnmpRequestAndWait reads a replyError of 0 as success. Status 5 and those
// above 18 take the default.
DWORD SnmpStatusToWin32Error(DWORD status) {
  switch (status) {
    case 0:
      return 0;
    case 1:
      return ERROR_INSUFFICIENT_BUFFER;
    case 2:
      return kErrorNoSuchObject;
    case 3:
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
    case 16:
    case 17:
    case 18:
      return ERROR_INVALID_PARAMETER;
    case 4:
      return kErrorWriteFault;
    case 6:
      return ERROR_ACCESS_DENIED;
    case 7:
      return kErrorInvalidDatatype;
    default:
      return ERROR_INVALID_FUNCTION;
  }
}

void FreeSnmpReply(StatusLmPort* port) {
  if (!port->snmp) return;
  std::lock_guard<std::mutex> lock(port->snmp->lock);
  port->snmp->reply.clear();
  // clear() alone keeps the capacity; the request to shrink lets the memory of a large reply go
  // back.
  port->snmp->reply.shrink_to_fit();
}

// Sends one request without waiting for its answer. Everything the client will read is copied into
// a heap record, so the caller's variable and texts may go away as soon as this returns. After a
// successful post the record belongs to the callback, or to CloseSnmpClient if no callback comes.
BOOL PostSnmpRequest(StatusLmPort* port, SnmpcVariable* variables, DWORD count, DWORD pdu_type) {
  if (!port->snmpPost || port->snmpSession <= 0 || !port->snmp) return Fail(ERROR_INVALID_FUNCTION);
  if (!NetworkReady(port)) return FALSE;
  // The record has space for a single variable, so any other count is refused.
  if (!variables || count != 1) return Fail(ERROR_INVALID_PARAMETER);
  SnmpLink* link = port->snmp;
  auto* record = new (std::nothrow) SnmpRequestRecord();
  if (!record) return Fail(ERROR_NOT_ENOUGH_MEMORY);
  record->link = link;
  record->address = port->ipAddress;
  record->oid = variables[0].oid ? variables[0].oid : "";
  if (variables[0].value && variables[0].length)
    record->value.assign(variables[0].value, variables[0].value + variables[0].length);
  // These pointers lead into the record itself. The record must not be moved or copied, and its
  // strings must not change, while the client holds it.
  record->variable.oid = record->oid.data();
  record->variable.type = variables[0].type;
  record->variable.length = static_cast<DWORD>(record->value.size());
  record->variable.value = record->value.empty() ? nullptr : record->value.data();
  record->variableCount = count;
  SnmpcMessage& m = record->message;
  m.address = record->address.c_str();
  m.pdu_type = pdu_type;
  m.time_total = 5000;
  m.time_wait = 3000;
  m.time_interval = 1000;
  m.variable_count = count;
  m.variables = &record->variable;
  m.completion = &OnSnmpResponse;
  m.context = record;
  {
    std::lock_guard<std::mutex> lock(link->lock);
    // Number, flags and record are all set before the post, because the client may answer from
    // another thread before snmpPost returns. A record missing from the set at that time would be
    // ignored by OnSnmpResponse. The new number also turns earlier requests into late ones.
    record->sequence = ++link->sequence;
    link->reply.clear();
    link->outstanding = link->arrived = false;
    link->inFlight = true;
    link->records.insert(record);
  }
  int result = port->snmpPost(port->snmpSession, &m);
  if (result < 0) {
    std::lock_guard<std::mutex> lock(link->lock);
    link->records.erase(record);
    link->inFlight = false;
    delete record;
    return Fail(SnmpResultToWin32Error(result));
  }
  {
    std::lock_guard<std::mutex> lock(link->lock);
    // The reply may already have come: only a request still waited for
    // stays outstanding.
    link->outstanding = true;
  }
  // Clears any error left by earlier calls, so a caller that looks at the last error after success
  // finds 0.
  SetLastError(0);
  return TRUE;
}

// The client calls this when a request ends, with a null reply if there was no answer. It copies
// the reply into one block owned by the link, translates the status and wakes the waiter. It takes
// only the link's lock and never touches the port, which may already be gone.
void OnSnmpResponse(void* context, SnmpcMessage* reply) {
  auto* record = static_cast<SnmpRequestRecord*>(context);
  if (!record) return;
  SnmpLink* link = record->link;
  std::lock_guard<std::mutex> lock(link->lock);
  // Membership is tested by the pointer's value before the record is used further, and erasing it
  // makes a second callback with the same record stop here.
  if (link->records.erase(record) == 0) return;  // not ours, or answered before
  bool current = record->sequence == link->sequence;
  DWORD asked = record->variableCount;
  // The two values needed later were read beforehand, since the record is gone from here on. A
  // late reply takes this path too, so its record is freed as well.
  delete record;
  if (!current) return;  // a late reply to an earlier request
  link->inFlight = false;
  link->reply.clear();
  if (!reply) {
    link->replyError = kErrorTimeout;
  } else {
    // The reply is outside input: at most as many variables as asked for,
    // OID texts within their bound, values within theirs.
    DWORD n = reply->variables ? std::min(reply->variable_count, asked) : 0;
    // The block is laid out as message header, then n variables, then for each variable its OID, a
    // zero byte and its value. With one variable, an OID of 30 bytes and a value of 12, that is 30
    // + 1 + 12 = 43 bytes after the header and the variable.
    size_t bytes = sizeof(SnmpcMessage) + sizeof(SnmpcVariable) * n;
    std::vector<size_t> oid_lengths(n), value_lengths(n);
    for (DWORD i = 0; i < n; ++i) {
      const SnmpcVariable& v = reply->variables[i];
      oid_lengths[i] = std::min<size_t>(OidLength(v.oid), kMaxOidText);
      value_lengths[i] = v.value ? std::min<size_t>(v.length, kMaxValueBytes) : 0;
      bytes += oid_lengths[i] + 1 + value_lengths[i];
    }
    try {
      link->reply.assign(bytes, 0);
      auto* m = reinterpret_cast<SnmpcMessage*>(link->reply.data());
      std::memcpy(m, reply, sizeof(SnmpcMessage));
      m->variable_count = n;
      m->variables = n ? reinterpret_cast<SnmpcVariable*>(link->reply.data() + sizeof(SnmpcMessage)) : nullptr;
      // The header was copied whole, so pointers that belong to the client or to the deleted
      // record are cleared. The variables pointer is redirected into the block.
      m->address = nullptr;
      m->completion = nullptr;
      m->context = nullptr;
      BYTE* text = link->reply.data() + sizeof(SnmpcMessage) + sizeof(SnmpcVariable) * n;
      for (DWORD i = 0; i < n; ++i) {
        const SnmpcVariable& from = reply->variables[i];
        SnmpcVariable& to = m->variables[i];
        to.type = from.type;
        to.oid = reinterpret_cast<char*>(text);
        if (oid_lengths[i]) std::memcpy(text, from.oid, oid_lengths[i]);
        // The extra byte stays zero from the assign above and terminates the OID. Values get no
        // terminator and must be read by their length.
        text += oid_lengths[i] + 1;
        to.length = static_cast<DWORD>(value_lengths[i]);
        to.value = value_lengths[i] ? text : nullptr;
        if (value_lengths[i]) std::memcpy(text, from.value, value_lengths[i]);
        text += value_lengths[i];
      }
      link->replyError = SnmpStatusToWin32Error(reply->error_status);
    } catch (const std::bad_alloc&) {
      link->reply.clear();
      // A reply that could not be stored still counts as arrived, with an error, so the waiter
      // ends at once and does not run into its time limit.
      link->replyError = ERROR_INSUFFICIENT_BUFFER;
    }
  }
  link->arrived = true;
  link->changed.notify_all();
}

// Posts one request and blocks until its reply, an error or the time limit. On TRUE the reply
// stays in the link for SnmpReplyValue, and the caller frees it with FreeSnmpReply. The port's
// lock is given up during each pause so that other threads can work on the port.
BOOL SnmpRequestAndWait(StatusLmPort* port, DWORD pdu_type, const char* oid, DWORD value_type, DWORD value_length,
                        const BYTE* value) {
  if (!port->snmpPost || port->snmpSession <= 0 || !port->snmp) return FALSE;
  // A set request needs a value with at least one byte; the other kinds may pass none.
  if (!oid || (pdu_type == kSnmpcSet && (!value || !value_length))) return FALSE;
  if (!NetworkReady(port)) return FALSE;
  SnmpcVariable variable{};
  std::string oid_text = oid;
  variable.oid = oid_text.data();
  variable.type = value_type;
  variable.length = value ? value_length : 0;
  variable.value = const_cast<BYTE*>(value);
  SnmpLink* link = port->snmp;
  MonitorLock lock(port->monitor);
  if (!PostSnmpRequest(port, &variable, 1, pdu_type)) return FALSE;
  DWORD start = GetTickCount();
  // A yield of this thread alone: time must not move on while the client
  // holds the request.
  Unlock(port);
  std::this_thread::yield();
  // The lock is taken again before the loop, and again after each pause inside it, so that the
  // guard object above releases a lock that is really held on return.
  Lock(port);
  BOOL result = FALSE;
  for (;;) {
    bool inFlight;
    {
      std::unique_lock<std::mutex> l(link->lock);
      if (link->arrived) {
        // An error ends the wait whatever the reply names. A get-next reply names a different
        // object than the one asked for, so its OID is not compared; any other reply must hold the
        // OID that was requested.
        if (link->replyError != 0 || pdu_type == kSnmpcGetNext || ReplyHolds(link->reply, oid_text)) {
          result = link->replyError == 0;
          if (!result) SetLastError(link->replyError);
          break;
        }
        link->reply.clear();  // an answer for another object
        link->arrived = false;
      }
      inFlight = link->inFlight;
    }
    // The link's lock has been released by the end of the block above. It is not held while the
    // port's lock is released or retaken, so the two cannot block each other here.
    Unlock(port);
    if (inFlight) {
      // The client still holds the request: the wait is one outside this
      // process's clock, and the client's own time ends it.
      std::unique_lock<std::mutex> l(link->lock);
      link->changed.wait_for(l, std::chrono::milliseconds(1), [&] { return link->arrived; });
    } else {
      Sleep(1);
    }
    Lock(port);
    if (!NetworkReady(port)) break;
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x00000010
    // it gives 32 ms.
    if (GetTickCount() - start > kSnmpWaitMs) {
      SetLastError(kErrorTimeout);
      break;
    }
  }
  {
    std::lock_guard<std::mutex> l(link->lock);
    link->outstanding = link->arrived = false;
  }
  return result;
}

// Copies the value out under the lock, so the result stays valid after the reply is freed. An
// object that is present without a value returns true with an empty string, which is why callers
// test for empty separately.
bool SnmpReplyValue(StatusLmPort* port, const std::string& oid, std::string& value) {
  if (!port->snmp) return false;
  std::lock_guard<std::mutex> lock(port->snmp->lock);
  const std::vector<BYTE>& reply = port->snmp->reply;
  if (reply.size() < sizeof(SnmpcMessage)) return false;
  auto* m = reinterpret_cast<const SnmpcMessage*>(reply.data());
  for (DWORD i = 0; i < m->variable_count; ++i) {
    const SnmpcVariable& v = m->variables[i];
    if (!v.oid || !SameOid(v.oid, std::strlen(v.oid), oid)) continue;
    value.assign(v.value ? reinterpret_cast<const char*>(v.value) : "", v.value ? v.length : 0);
    return true;
  }
  return false;
}

// Returns the length without the terminator, or 0 if there is no usable text. An ID that does not
// fit is refused, not cut: with a size of 1024 the longest accepted one has 1023 bytes.
DWORD ReadDeviceIdOverSnmp(StatusLmPort* port, char* buffer, DWORD size) {
  DWORD length = 0;
  if (SnmpRequestAndWait(port, kSnmpcGet, kDeviceIdOid, kAsnNull, 0, nullptr)) {
    std::string id;
    if (SnmpReplyValue(port, kDeviceIdOid, id) && !id.empty() && id.size() < size) {
      std::memcpy(buffer, id.data(), id.size());
      buffer[id.size()] = 0;
      length = static_cast<DWORD>(id.size());
    }
  }
  FreeSnmpReply(port);
  return length;
}

// Walks a table whose last OID part counts 1, 2, 3 and so on, adding the bits of each word. The
// first entry that fails, is empty or has 40 bytes or more ends the walk, so the normal end is a
// failed request.
BOOL ReadCommandSetsOverSnmp(StatusLmPort* port, DWORD& bits) {
  bits = 0;
  const std::string base = Enterprise(port) + ".1.1.1.1.1.3500.1.2.";
  for (DWORD n = 1;; ++n) {
    std::string oid = base + std::to_string(n), word;
    if (!SnmpRequestAndWait(port, kSnmpcGet, oid.c_str(), kAsnNull, 0, nullptr) || !TakeTextValue(port, oid, word)) {
      FreeSnmpReply(port);
      break;
    }
    ParseCommandSet(word, bits);
  }
  return bits != 0;
}

// Finds the printer's languages, first from its device ID and, if that yields no bits, from the
// command set table. TRUE means PJL can be used. A client loaded here is closed again here, while
// a session that was already open stays open.
BOOL ReadNetworkCapability(StatusLmPort* port) {
  port->languages = 0;
  bool loaded_here = false;
  if (port->snmpSession <= 0) {
    if (!LoadSnmpClient(port)) return FALSE;
    loaded_here = true;
  }
  DWORD bits = 0;
  char id[kDeviceIdSize + 1] = {};
  DWORD length = ReadDeviceIdOverSnmp(port, id, kDeviceIdSize);
  if (length) {
    {
      BlockAccess b(port);
      if (b) {
        std::memset(b->DeviceIdText, 0, sizeof b->DeviceIdText);
        // An ID as long as the field or longer fills it completely, so DeviceIdText ends in a zero
        // only when the ID is shorter.
        std::memcpy(b->DeviceIdText, id, std::min<DWORD>(length, sizeof b->DeviceIdText));
      }
    }
    ParseDeviceIdPjl(std::string_view(id, length), bits);
  }
  if (bits == 0) ReadCommandSetsOverSnmp(port, bits);
  // PJL is taken as given when one of these languages is reported. A device ID with only
  // "CMD:PCL;" therefore ends with both kLangPcl and kLangPjl set.
  if (bits & (kLangStrata | 0x800 | 0x200 | kLangPclXl | kLangPcl)) bits |= kLangPjl;
  port->languages = bits;
  if (loaded_here) CloseSnmpClient(port);
  return (bits & kLangPjl) != 0;
}

BOOL ReadOnlineOverSnmp(StatusLmPort* port, DWORD& online) {
  std::string oid = Enterprise(port) + ".1.1.1.1.2.30.0", text;
  if (!SnmpRequestAndWait(port, kSnmpcGet, oid.c_str(), kAsnNull, 0, nullptr) || !TakeTextValue(port, oid, text)) {
    FreeSnmpReply(port);
    return FALSE;
  }
  // Only the word FALSE, in any case of letters, means offline; any other text of acceptable
  // length counts as online. On failure above, the caller's value is left as it was.
  online = ze::EqualsNoCase(text, "FALSE") ? 0 : 1;
  return TRUE;
}

namespace {

BOOL ReadStatusCodeOverSnmp(StatusLmPort* port, DWORD& code, DWORD n) {
  std::string oid = Enterprise(port) + ".1.3.1.1.8.3.1.2." + std::to_string(n), text;
  if (!SnmpRequestAndWait(port, kSnmpcGet, oid.c_str(), kAsnNull, 0, nullptr) || !TakeTextValue(port, oid, text)) {
    FreeSnmpReply(port);
    return FALSE;
  }
  // A text that does not begin with a number gives code 0 and still counts as read.
  code = static_cast<DWORD>(std::strtol(text.c_str(), nullptr, 10));
  return TRUE;
}

}  // namespace

// Reads entries from 1 upward until one fails. Reading goes on past the room, so with room for 250
// and 252 entries, count is 250, the result is TRUE and the last error is
// ERROR_INSUFFICIENT_BUFFER.
BOOL ReadStatusCodesOverSnmp(StatusLmPort* port, DWORD* codes, DWORD room, DWORD& count) {
  count = 0;
  DWORD read = 0;
  for (DWORD n = 1;; ++n) {
    DWORD code = 0;
    if (!ReadStatusCodeOverSnmp(port, code, n)) break;
    ++read;
    if (count < room) codes[count++] = code;
  }
  // Codes beyond the room are dropped.
  if (read > room) SetLastError(ERROR_INSUFFICIENT_BUFFER);
  return read != 0;
}

// The search starts at the second code because the first is the main one. The first later code
// found in the basic table wins, and 0 means there was none.
DWORD PickSecondaryStatusCode(const DWORD* codes, DWORD count) {
  for (DWORD i = 1; i < count; ++i)
    if (InBasicTable(codes[i])) return codes[i];
  return 0;
}

void SwapStatusCodesWhenOnline(DWORD online, DWORD& main, DWORD& secondary) {
  if (online == 1 && secondary != 0) std::swap(main, secondary);
}

// Needs an open session, as each read goes through SnmpRequestAndWait. The outputs and the status
// block are written only after both reads succeed, so a failure leaves the caller's values
// unchanged.
BOOL ReadSnmpStatus(StatusLmPort* port, DWORD& main, DWORD& secondary, DWORD& online) {
  constexpr DWORD kRoom = 250;
  DWORD on = 0;
  if (!ReadOnlineOverSnmp(port, on)) return FALSE;
  std::vector<DWORD> codes(kRoom);
  DWORD count = 0;
  if (!ReadStatusCodesOverSnmp(port, codes.data(), kRoom, count)) return FALSE;
  codes.resize(count);
  // codes[0] exists here: a TRUE result means at least one code was read, and the room of 250 is
  // not zero.
  DWORD first = codes[0], second = PickSecondaryStatusCode(codes.data(), count);
  SwapStatusCodesWhenOnline(on, first, second);
  // The detail list keeps the order of the reply, even when main and secondary have just been
  // swapped.
  WriteDetailCodes(port, first, second, codes);
  WriteBlockStatus(port, first, second, on);
  main = first;
  secondary = second;
  online = on;
  return TRUE;
}

// The close has to come first, since its outcome decides what happens to the link. After a
// confirmed close the module and link are already null, and neither branch below runs.
void ReleaseNetworkState(StatusLmPort* port) {
  if (port->snmpSession > 0) CloseSnmpClient(port);
  if (port->snmpModule && port->snmpSession <= 0 && port->snmp) {
    // A client that did not confirm its close keeps module and link.
    ParkSnmpLink(port->snmp);
    port->snmp = nullptr;
    // The handle is forgotten without FreeLibrary on purpose: the module's code has to stay loaded
    // for a client that may still be running.
    port->snmpModule = nullptr;
  } else if (port->snmp) {
    delete port->snmp;
    port->snmp = nullptr;
  }
  UnloadWinsock(port);
  port->driverDir.clear();
  port->ipAddress.clear();
}

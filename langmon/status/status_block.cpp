#include "langmon/status/status_block.h"

#include <cstring>

#include "platform/base/last_error.h"
#include "platform/ipc/ipc.h"
#include "platform/ipc/security.h"

namespace {

RezoviMonSheardInf* View(StatusLmPort* port) { return reinterpret_cast<RezoviMonSheardInf*>(port->block); }

// The SID of the status programs' group, when the monitor's user belongs to
// it (so that it may give its objects to the group); empty otherwise.
std::vector<BYTE> ProgramGroupSid(StatusLmPort* port) {
  std::string name = ReadStatusProgramGroup(port);
  if (name.empty()) return {};
  std::vector<BYTE> sid(64);
  char domain[64];
  DWORD sid_size = static_cast<DWORD>(sid.size()), domain_size = sizeof domain;
  SID_NAME_USE use{};
  BOOL member = FALSE;
  if (!LookupAccountNameA(nullptr, ("Unix Group\\" + name).c_str(), sid.data(), &sid_size, domain, &domain_size,
                          &use) ||
      !CheckTokenMembership(nullptr, sid.data(), &member) || !member)
    return {};
  sid.resize(sid_size);
  return sid;
}

// A descriptor whose access list grants the status programs' group what
// the programs need of an object, and nothing to anyone else.
class GroupDescriptor {
 public:
  // `deny`: rights refused to the group before `allow` is granted (0: none).
  GroupDescriptor(std::vector<BYTE> sid, ACCESS_MASK deny, ACCESS_MASK allow) : sid_(std::move(sid)) {
    if (sid_.empty()) return;
    // Room for two entries and their SIDs, as the list is sized for them.
    acl_.resize(2 * sid_.size() + 32);
    auto* acl = reinterpret_cast<PACL>(acl_.data());
    ok_ = InitializeSecurityDescriptor(&sd_, SECURITY_DESCRIPTOR_REVISION) &&
          InitializeAcl(acl, static_cast<DWORD>(acl_.size()), ACL_REVISION) &&
          (deny == 0 || AddAccessDeniedAce(acl, ACL_REVISION, deny, sid_.data())) &&
          AddAccessAllowedAce(acl, ACL_REVISION, allow, sid_.data()) &&
          SetSecurityDescriptorGroup(&sd_, sid_.data(), FALSE) && SetSecurityDescriptorDacl(&sd_, TRUE, acl, FALSE);
    attributes_ = {sizeof attributes_, &sd_, FALSE};
  }
  // Null when there is no group to grant: the object stays the monitor's.
  LPSECURITY_ATTRIBUTES get() { return ok_ ? &attributes_ : nullptr; }

 private:
  std::vector<BYTE> sid_;
  std::vector<BYTE> acl_;
  SECURITY_DESCRIPTOR sd_{};
  SECURITY_ATTRIBUTES attributes_{};
  bool ok_ = false;
};

// The mutex with the group's access list. An existing one is taken only
// when it is the monitor's and open to nobody else (platform/ipc): one that
// is refused is no mutex of this port, and is not opened otherwise.
HANDLE CreateRestrictedMutex(StatusLmPort* port, BOOL initial_owner, const std::string& name) {
  GroupDescriptor d(ProgramGroupSid(port), WRITE_DAC | WRITE_OWNER, GENERIC_ALL);
  return d.get() ? CreateMutexA(d.get(), initial_owner, name.c_str()) : nullptr;
}

}  // namespace

std::string StatusBlockName(const StatusLmPort* port, const std::string& portName) {
  // The global namespace exists from Windows 5.1 on.
  std::string prefix = IsOsAtLeast(port, VER_PLATFORM_WIN32_NT, 5, 1, 0) ? "Global\\" : "";
  std::string name = TrimPortName(prefix + "REZOVI_MON_SHEARD_INF_" + portName);
  return name.size() < kBlockNameBuffer ? name : std::string();
}

std::string PortMutexName(const std::string& portName) {
  std::string name = TrimPortName("ZRLMREZOVIMUTEX_" + portName);
  return name.size() < kMutexNameBuffer ? name : std::string();
}

BlockAccess::BlockAccess(StatusLmPort* port) : port_(port) {
  if (!port->block) return;
  if (port->mutex) {
    DWORD r = WaitForSingleObject(port->mutex, kBlockWaitMs);
    // An owner that died leaves the mutex to us: the fields it may have
    // half written are checked where they are read.
    if (r != WAIT_OBJECT_0 && r != WAIT_ABANDONED) return;
    owned_ = true;
  }
  block_ = View(port);
}

BlockAccess::~BlockAccess() {
  if (owned_) ReleaseMutex(port_->mutex);
}

HANDLE OpenPortMutex(StatusLmPort* port) {
  std::string name = PortMutexName(port->portName);
  if (name.empty()) return nullptr;
  HANDLE m = CreateRestrictedMutex(port, FALSE, name);
  // Without the group's list: the monitor's own, not owned at creation.
  return m ? m : CreateMutexA(nullptr, FALSE, name.c_str());
}

BOOL OpenSharedStatusBlock(StatusLmPort* port) {
  port->mapping = nullptr;
  port->block = nullptr;
  std::string name = StatusBlockName(port, port->portName);
  if (name.empty() || !port->mutex) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DWORD r = WaitForSingleObject(port->mutex, kBlockWaitMs);
  if (r != WAIT_OBJECT_0 && r != WAIT_ABANDONED) {
    SetLastError(ERROR_TIMEOUT);
    return FALSE;
  }
  BOOL ok = FALSE;
  // The programs read the block and write their answers into it.
  GroupDescriptor d(ProgramGroupSid(port), 0, GENERIC_READ | GENERIC_WRITE);
  HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, d.get(), PAGE_READWRITE, 0, kBlockSize, name.c_str());
  // An existing block is taken only when it is the monitor's and open to
  // nobody beyond the group (platform/ipc); one that is refused is not
  // opened otherwise.
  bool fresh = mapping && GetLastError() != ERROR_ALREADY_EXISTS;
  if (!mapping) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  } else if (auto* view = static_cast<BYTE*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, kBlockSize)); !view) {
    CloseHandle(mapping);
  } else {
    auto* b = reinterpret_cast<RezoviMonSheardInf*>(view);
    if (fresh) {
      b->BlockSize.set(kBlockSize);
      b->JobFlags.set(0);
      b->StatusCode.set(0);
      b->StatusSubCode.set(0);
      b->Online.set(0);
      for (ze::Le32& w : b->DetailCodes) w.set(0);
      b->DeviceIdText[0] = 0;
      b->DocumentName[0] = 0;
      b->WarningModeText[0] = 0;
      b->FirstWriteSeen.set(0);
      ok = TRUE;
    } else if (b->BlockSize.get() == kBlockSize) {
      b->FirstWriteSeen.set(0);
      ok = TRUE;
    } else {
      // Another version of the format under this name.
      UnmapViewOfFile(view);
      CloseHandle(mapping);
      SetLastError(ERROR_INVALID_BLOCK_LENGTH);
    }
    if (ok) {
      port->mapping = mapping;
      port->block = view;
    }
  }
  ReleaseMutex(port->mutex);
  return ok;
}

void CloseSharedStatusBlock(StatusLmPort* port) {
  if (!port->block && !port->mapping) return;
  bool owned = false;
  if (port->mutex) {
    DWORD r = WaitForSingleObject(port->mutex, kBlockWaitMs);
    owned = r == WAIT_OBJECT_0 || r == WAIT_ABANDONED;
  }
  // The view is this process's own: it goes even when the wait ran out.
  if (port->block) UnmapViewOfFile(port->block);
  if (port->mapping) CloseHandle(port->mapping);
  port->block = nullptr;
  port->mapping = nullptr;
  if (owned) ReleaseMutex(port->mutex);
}

void WriteBlockStatus(StatusLmPort* port, DWORD code, DWORD sub_code, DWORD online) {
  BlockAccess b(port);
  if (!b) return;
  b->StatusCode.set(code);
  b->StatusSubCode.set(sub_code);
  b->Online.set(online);
}

void WriteDetailCodes(StatusLmPort* port, DWORD main, DWORD secondary, const std::vector<DWORD>& details) {
  BlockAccess b(port);
  if (!b) return;
  DWORD slot = 0;
  b->DetailCodes[slot++].set(main);
  if (secondary) b->DetailCodes[slot++].set(secondary);
  b->DetailCodes[slot++].set(0);
  for (DWORD d : details) {
    if (slot > kLastDetailSlot) break;
    b->DetailCodes[slot++].set(d);
  }
  b->DetailCodes[slot++].set(0);
  b->DetailCodes[slot++].set(0);
  b->DetailCodeCount.set(slot);
}

/*
 * Builds Windows SIDs, access lists and security descriptors in memory and translates them into
 * Unix file modes. A SID comes from AllocateAndInitializeSid or LookupAccountNameA, goes into an
 * initialised ACL through AddAce, and the ACL is hung on an initialised descriptor. AccessFor then
 * walks that list and yields the mode and group for a shared object. The two initialisers must run
 * first, since the later calls check the revision they write. Descriptors hold pointers, not
 * copies, so a list has to outlive the descriptor's use.
 */
#include "platform/ipc/security.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/last_error.h"
#include "platform/system/shell.h"

namespace {

constexpr BYTE kWorldAuthority[6] = {0, 0, 0, 0, 0, 1};
constexpr BYTE kUnixAuthority[6] = {0, 0, 0, 0, 0, 22};

// Eight fixed bytes (revision, count, six of authority) and four for each sub-authority: 12 for
// Everyone, 16 for a Unix user or group.
size_t SidBytes(BYTE count) { return 8 + 4u * count; }

const SID* AsSid(PSID sid) { return static_cast<const SID*>(sid); }

// Copied out bytewise, so the SID need not be aligned for a DWORD. `i` is not checked here;
// callers compare SubAuthorityCount first.
DWORD SubAuthority(const SID* s, int i) {
  DWORD v;
  std::memcpy(&v, reinterpret_cast<const BYTE*>(s) + 8 + 4 * i, 4);
  return v;
}

bool IsWorld(const SID* s) {
  return s->SubAuthorityCount == 1 && std::memcmp(s->IdentifierAuthority.Value, kWorldAuthority, 6) == 0 &&
         SubAuthority(s, 0) == SECURITY_WORLD_RID;
}

// The uid or gid of a Unix account SID of that kind.
std::optional<DWORD> UnixId(const SID* s, DWORD kind) {
  // The count is tested before the sub-authorities are read. The first one tells user from group,
  // the second is the id itself.
  if (s->SubAuthorityCount != 2 || std::memcmp(s->IdentifierAuthority.Value, kUnixAuthority, 6) != 0 ||
      SubAuthority(s, 0) != kind)
    return std::nullopt;
  return SubAuthority(s, 1);
}

bool InGroup(gid_t gid) {
  // Asked separately because getgroups need not list the effective group.
  if (getegid() == gid) return true;
  int n = getgroups(0, nullptr);
  if (n <= 0) return false;
  std::vector<gid_t> groups(static_cast<size_t>(n));
  n = getgroups(n, groups.data());
  for (int i = 0; i < n; ++i)
    if (groups[static_cast<size_t>(i)] == gid) return true;
  return false;
}

// Accepts only the absolute form, whose members are pointers; a self-relative descriptor stores
// offsets, which the setters here could not use. On failure the last error is already set, so
// callers just return FALSE.
SECURITY_DESCRIPTOR* Descriptor(PSECURITY_DESCRIPTOR d) {
  auto* sd = static_cast<SECURITY_DESCRIPTOR*>(d);
  if (!sd || sd->Revision != SECURITY_DESCRIPTOR_REVISION || (sd->Control & SE_SELF_RELATIVE)) {
    SetLastError(ERROR_INVALID_SECURITY_DESCR);
    return nullptr;
  }
  return sd;
}

// Appends one entry, allowing or denying, behind those already there. The order of calls is kept
// and matters: AccessFor lets the first entry that names a right decide it, so a denial has to be
// added before the wider grant it cuts into.
BOOL AddAce(PACL acl, DWORD revision, BYTE type, ACCESS_MASK mask, PSID sid) {
  if (!acl || acl->AclRevision != ACL_REVISION || revision != ACL_REVISION) {
    SetLastError(ERROR_INVALID_ACL);
    return FALSE;
  }
  if (!IsValidSid(sid)) {
    SetLastError(ERROR_INVALID_SID);
    return FALSE;
  }
  // The entries follow the header, one after the other.
  auto* base = reinterpret_cast<BYTE*>(acl);
  size_t end = sizeof(ACL);
  for (WORD i = 0; i < acl->AceCount; ++i) {
    ACE_HEADER h;
    std::memcpy(&h, base + end, sizeof h);
    end += h.AceSize;
  }
  // SidStart is the SID's own first DWORD, so it is taken off before the whole SID is added. For a
  // Unix account that makes 8 + 16 = 24 bytes, and an ACL of 32 bytes, 8 of them header, holds
  // exactly one such entry.
  size_t size = sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD) + GetLengthSid(sid);
  if (end + size > acl->AclSize) {
    SetLastError(ERROR_ALLOTTED_SPACE_EXCEEDED);
    return FALSE;
  }
  ACCESS_ALLOWED_ACE ace{};
  ace.Header = {type, 0, static_cast<WORD>(size)};
  ace.Mask = mask;
  std::memcpy(base + end, &ace, sizeof ace - sizeof(DWORD));
  std::memcpy(base + end + offsetof(ACCESS_ALLOWED_ACE, SidStart), sid, GetLengthSid(sid));
  // Counted last, once header, mask and SID are in place; the failing paths above leave the list
  // as it was.
  ++acl->AceCount;
  return TRUE;
}

// The rights an entry names, as this layer's two bits.
constexpr unsigned kRead = 1, kWrite = 2;
// A mutex gets both bits or none, because even waiting on it writes to its shared memory.
// MUTEX_ALL_ACCESS contains SYNCHRONIZE and so gives both, while MUTEX_MODIFY_STATE alone gives
// none. For a mapping, FILE_MAP_ALL_ACCESS (0x000F001F) contains both 0x4 and 0x2 and gives read
// and write.
unsigned RightsOf(ACCESS_MASK mask, ze::ipc::ObjectKind kind) {
  if (kind == ze::ipc::ObjectKind::kMutex)
    return (mask & (SYNCHRONIZE | GENERIC_EXECUTE | GENERIC_ALL)) ? kRead | kWrite : 0;
  unsigned r = 0;
  if (mask & (GENERIC_READ | GENERIC_ALL | FILE_MAP_READ)) r |= kRead;
  if (mask & (GENERIC_WRITE | GENERIC_ALL | FILE_MAP_WRITE)) r |= kWrite;
  return r;
}

}  // namespace

// The new SID belongs to the caller, who releases it with FreeSid. Only the first `count` of the
// eight values are stored, the rest ignored.
BOOL AllocateAndInitializeSid(PSID_IDENTIFIER_AUTHORITY authority, BYTE count, DWORD s0, DWORD s1, DWORD s2, DWORD s3,
                              DWORD s4, DWORD s5, DWORD s6, DWORD s7, PSID* sid) {
  if (!authority || !sid || count == 0 || count > 8) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto* s = static_cast<BYTE*>(std::calloc(1, SidBytes(count)));
  if (!s) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  s[0] = 1;
  s[1] = count;
  std::memcpy(s + 2, authority->Value, 6);
  const DWORD parts[8] = {s0, s1, s2, s3, s4, s5, s6, s7};
  std::memcpy(s + 8, parts, 4u * count);
  *sid = s;
  return TRUE;
}

PVOID FreeSid(PSID sid) {
  std::free(sid);
  return nullptr;
}

// Looks at revision and count alone and cannot know how large the memory behind the SID is;
// AccessFor checks that against the entry's size itself.
BOOL IsValidSid(PSID sid) {
  const SID* s = AsSid(sid);
  return s && s->Revision == 1 && s->SubAuthorityCount <= SID_MAX_SUB_AUTHORITIES;
}

DWORD GetLengthSid(PSID sid) { return IsValidSid(sid) ? static_cast<DWORD>(SidBytes(AsSid(sid)->SubAuthorityCount)) : 0; }

BOOL EqualSid(PSID a, PSID b) {
  // An invalid SID equals nothing, not even itself.
  if (!IsValidSid(a) || !IsValidSid(b)) return FALSE;
  return GetLengthSid(a) == GetLengthSid(b) && std::memcmp(a, b, GetLengthSid(a)) == 0;
}

BOOL InitializeAcl(PACL acl, DWORD size, DWORD revision) {
  // `size` covers the whole buffer, header included, and must fit the 16-bit AclSize.
  if (!acl || size < sizeof(ACL) || size > 0xFFFF || revision != ACL_REVISION) {
    SetLastError(!acl || size < sizeof(ACL) ? ERROR_INSUFFICIENT_BUFFER : ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *acl = ACL{ACL_REVISION, 0, static_cast<WORD>(size), 0, 0};
  return TRUE;
}

BOOL AddAccessAllowedAce(PACL acl, DWORD revision, ACCESS_MASK mask, PSID sid) {
  return AddAce(acl, revision, ACCESS_ALLOWED_ACE_TYPE, mask, sid);
}

BOOL AddAccessDeniedAce(PACL acl, DWORD revision, ACCESS_MASK mask, PSID sid) {
  return AddAce(acl, revision, ACCESS_DENIED_ACE_TYPE, mask, sid);
}

// Control starts at 0, meaning no access list present, which AccessFor reads as private to the
// user.
BOOL InitializeSecurityDescriptor(PSECURITY_DESCRIPTOR descriptor, DWORD revision) {
  if (!descriptor || revision != SECURITY_DESCRIPTOR_REVISION) {
    SetLastError(descriptor ? ERROR_UNKNOWN_REVISION : ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *static_cast<SECURITY_DESCRIPTOR*>(descriptor) = SECURITY_DESCRIPTOR{SECURITY_DESCRIPTOR_REVISION, 0, 0, nullptr,
                                                                       nullptr, nullptr, nullptr};
  return TRUE;
}

// `present` with a null `dacl` is not the same as no list: the first opens the object to everyone,
// the second leaves it private. Both flags are cleared before either is set, so a second call
// fully replaces the first.
BOOL SetSecurityDescriptorDacl(PSECURITY_DESCRIPTOR descriptor, BOOL present, PACL dacl, BOOL defaulted) {
  SECURITY_DESCRIPTOR* sd = Descriptor(descriptor);
  if (!sd) return FALSE;
  sd->Control = static_cast<WORD>(sd->Control & ~(SE_DACL_PRESENT | SE_DACL_DEFAULTED));
  if (present) sd->Control |= SE_DACL_PRESENT | (defaulted ? SE_DACL_DEFAULTED : 0);
  sd->Dacl = present ? dacl : nullptr;
  return TRUE;
}

BOOL SetSecurityDescriptorGroup(PSECURITY_DESCRIPTOR descriptor, PSID group, BOOL defaulted) {
  SECURITY_DESCRIPTOR* sd = Descriptor(descriptor);
  if (!sd) return FALSE;
  sd->Group = group;
  sd->Control = static_cast<WORD>((sd->Control & ~SE_GROUP_DEFAULTED) | (defaulted ? SE_GROUP_DEFAULTED : 0));
  return TRUE;
}

// Accepts "Unix Group\name", "Unix User\name" or a bare name. A bare name is tried as a group
// first and then as a user, so where both exist the group wins; "Everyone" is recognised only
// without a prefix. Only local lookups are done, so `system` must be null.
BOOL LookupAccountNameA(LPCSTR system, LPCSTR name, PSID sid, LPDWORD sid_size, LPSTR domain, LPDWORD domain_size,
                        SID_NAME_USE* use) {
  if (system || !name || !sid_size || !domain_size || !use) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::string account = name;
  bool groups = true, users = true;
  for (auto [prefix, group] : {std::pair<const char*, bool>{"Unix Group\\", true}, {"Unix User\\", false}}) {
    if (account.rfind(prefix, 0) == 0) {
      account.erase(0, std::strlen(prefix));
      groups = group;
      users = !group;
    }
  }
  BYTE authority[6];
  DWORD parts[2] = {};
  BYTE count = 0;
  const char* found_domain = "";
  if (groups && users && account == "Everyone") {
    std::memcpy(authority, kWorldAuthority, 6);
    count = 1;
    *use = SidTypeWellKnownGroup;
  } else {
    // The strings of the found record live in this buffer; only the numeric id is kept beyond the
    // block.
    std::vector<char> buffer(16384);
    struct group g, *gr = nullptr;
    struct passwd p, *pw = nullptr;
    if (groups && getgrnam_r(account.c_str(), &g, buffer.data(), buffer.size(), &gr) == 0 && gr) {
      parts[0] = SECURITY_UNIX_GROUP_RID;
      parts[1] = gr->gr_gid;
      *use = SidTypeGroup;
      found_domain = "Unix Group";
    } else if (users && getpwnam_r(account.c_str(), &p, buffer.data(), buffer.size(), &pw) == 0 && pw) {
      parts[0] = SECURITY_UNIX_USER_RID;
      parts[1] = pw->pw_uid;
      *use = SidTypeUser;
      found_domain = "Unix User";
    } else {
      SetLastError(ERROR_NONE_MAPPED);
      return FALSE;
    }
    std::memcpy(authority, kUnixAuthority, 6);
    count = 2;
  }
  DWORD need_sid = static_cast<DWORD>(SidBytes(count));
  DWORD need_domain = static_cast<DWORD>(std::strlen(found_domain) + 1);
  // Callers may ask with null or short buffers first to learn both sizes. The domain size asked
  // for includes the terminator, the one reported on success does not: "Unix Group" needs 11 and
  // reports 10.
  if (!sid || *sid_size < need_sid || !domain || *domain_size < need_domain) {
    *sid_size = need_sid;
    *domain_size = need_domain;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  auto* s = static_cast<BYTE*>(sid);
  s[0] = 1;
  s[1] = count;
  std::memcpy(s + 2, authority, 6);
  std::memcpy(s + 8, parts, 4u * count);
  std::memcpy(domain, found_domain, need_domain);
  *sid_size = need_sid;
  *domain_size = need_domain - 1;
  return TRUE;
}

BOOL CheckTokenMembership(HANDLE token, PSID sid, PBOOL is_member) {
  // Only a null token is supported, standing for the calling process with its effective ids. A
  // malformed SID is a failed call, not an answer of "no member".
  if (token || !is_member || !IsValidSid(sid)) {
    SetLastError(token ? ERROR_NOT_SUPPORTED : ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const SID* s = AsSid(sid);
  std::optional<DWORD> user = UnixId(s, SECURITY_UNIX_USER_RID), group = UnixId(s, SECURITY_UNIX_GROUP_RID);
  *is_member = IsWorld(s) || (user && *user == geteuid()) || (group && InGroup(static_cast<gid_t>(*group)));
  return TRUE;
}

namespace ze::ipc {

// Turns the access list into `mode` and `group`; `group` stays (gid_t)-1 when no entry names one.
// No descriptor or no list gives 0600, a null list 0666, and a list without entries 0000, as
// nothing in it grants anything. Failures are reported through `error` and leave the last error
// alone.
bool AccessFor(const SECURITY_ATTRIBUTES* attributes, ObjectKind kind, mode_t& mode, gid_t& group, DWORD& error) {
  mode = 0600;
  group = static_cast<gid_t>(-1);
  auto* sd = static_cast<const SECURITY_DESCRIPTOR*>(attributes ? attributes->lpSecurityDescriptor : nullptr);
  if (!sd) return true;
  if (sd->Revision != SECURITY_DESCRIPTOR_REVISION || (sd->Control & SE_SELF_RELATIVE)) {
    error = ERROR_INVALID_SECURITY_DESCR;
    return false;
  }
  if (!(sd->Control & SE_DACL_PRESENT)) return true;
  if (!sd->Dacl) {
    mode = 0666;  // a null access list lets everyone in
    return true;
  }
  // Each entry once, to learn the trustees.
  struct Entry {
    bool allow;
    unsigned rights;
    enum { kWorld, kOwner, kGroup } who;
  };
  std::vector<Entry> entries;
  std::optional<gid_t> named_group;
  const auto* base = reinterpret_cast<const BYTE*>(sd->Dacl);
  size_t at = sizeof(ACL);
  for (WORD i = 0; i < sd->Dacl->AceCount; ++i) {
    ACE_HEADER h;
    if (at + sizeof h > sd->Dacl->AclSize) break;
    std::memcpy(&h, base + at, sizeof h);
    // An entry must hold at least the fixed part and end within the list. The lower bound also
    // keeps the walk moving forward.
    if (h.AceSize < sizeof(ACCESS_ALLOWED_ACE) || at + h.AceSize > sd->Dacl->AclSize ||
        (h.AceType != ACCESS_ALLOWED_ACE_TYPE && h.AceType != ACCESS_DENIED_ACE_TYPE)) {
      error = ERROR_INVALID_ACL;
      return false;
    }
    ACCESS_ALLOWED_ACE ace;
    std::memcpy(&ace, base + at, sizeof ace - sizeof(DWORD));
    const SID* sid = reinterpret_cast<const SID*>(base + at + offsetof(ACCESS_ALLOWED_ACE, SidStart));
    // The count is validated before it is used to work out whether the SID fits inside its entry.
    if (!IsValidSid(const_cast<SID*>(sid)) ||
        offsetof(ACCESS_ALLOWED_ACE, SidStart) + SidBytes(sid->SubAuthorityCount) > h.AceSize) {
      error = ERROR_INVALID_ACL;
      return false;
    }
    Entry e{h.AceType == ACCESS_ALLOWED_ACE_TYPE, RightsOf(ace.Mask, kind), Entry::kWorld};
    std::optional<DWORD> user = UnixId(sid, SECURITY_UNIX_USER_RID), gid = UnixId(sid, SECURITY_UNIX_GROUP_RID);
    if (IsWorld(sid)) {
      e.who = Entry::kWorld;
    } else if (user && *user == geteuid()) {
      e.who = Entry::kOwner;
    } else if (gid && (!named_group || *named_group == *gid)) {
      named_group = static_cast<gid_t>(*gid);
      e.who = Entry::kGroup;
    } else {
      error = ERROR_NONE_MAPPED;  // a trustee the file modes cannot tell apart
      return false;
    }
    entries.push_back(e);
    at += h.AceSize;
  }
  // The system judges a file's owner by the owner bits alone, even when the owner is in the file's
  // group, so group entries must then be worked into the owner's bits.
  const bool owner_in_group = named_group && InGroup(*named_group);
  // The rights one class of users gets: per right, the first entry that
  // applies to the class and names the right decides.
  auto granted = [&](auto applies) {
    unsigned decided = 0, allowed = 0;
    for (const Entry& e : entries) {
      if (!applies(e.who)) continue;
      // Rights settled by an earlier entry are masked out, so a later one cannot change them.
      unsigned fresh = e.rights & ~decided;
      decided |= fresh;
      if (e.allow) allowed |= fresh;
    }
    return allowed;
  };
  // Example for a mapping: deny write to a group, then allow Everyone read and write. Others get
  // 6; members have write decided by the denial and keep only read, 4; the owner gets 6 outside
  // the group and 4 inside it. The mode is 0646 or 0446.
  unsigned owner = granted([&](auto who) { return who != Entry::kGroup || owner_in_group; });
  unsigned members = granted([](auto who) { return who != Entry::kOwner; });
  unsigned others = granted([](auto who) { return who == Entry::kWorld; });
  auto bits = [](unsigned r, int shift) {
    return static_cast<mode_t>((((r & kRead) ? 4 : 0) | ((r & kWrite) ? 2 : 0)) << shift);
  };
  // Without a named group the group bits repeat those of others, because members of whatever group
  // the file has are judged by the group bits and would otherwise miss what Everyone was granted.
  mode = bits(owner, 6) | bits(named_group ? members : others, 3) | bits(others, 0);
  if (named_group) group = *named_group;
  return true;
}

}  // namespace ze::ipc

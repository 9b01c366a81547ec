#pragma once
// Security descriptors and their access lists, as the named objects of
// platform/ipc take them (CreateFileMappingA, CreateMutexA), with the SIDs
// they name.
//
// An access list becomes the object file's mode bits and group, the Linux
// way. Three trustees can be told apart: the creating user (its owner),
// one group (the file's group), and Everyone (S-1-1-0, the "other" bits).
// Unix users and groups have the SIDs S-1-22-1-<uid> and S-1-22-2-<gid>;
// LookupAccountNameA answers them for account names. The entries are read
// in their order, each right decided by the first entry that applies to a
// trustee and names it: Everyone's entries apply to all three, the group's
// to the group and to an owner who belongs to it. A right is a file mode
// bit: for a mapping read (GENERIC_READ, FILE_MAP_READ) and write
// (GENERIC_WRITE, FILE_MAP_WRITE), GENERIC_ALL both; for a mutex, taking it
// (SYNCHRONIZE, GENERIC_EXECUTE, GENERIC_ALL) is read and write, since the
// mutex lives in the file. What only the owner of a file may do on Linux
// (WRITE_DAC, WRITE_OWNER) needs no bit: denying it to others is what the
// system does anyway.
//
// No descriptor, or one without an access list, keeps the object private
// to its user (mode 0600); a null access list opens it to everyone, as on
// Windows. A descriptor that names any other trustee (another user, a
// second group, a SID of no Unix account) is refused with ERROR_NONE_MAPPED
// rather than built looser or tighter than asked; a group the creator does
// not belong to cannot be given the object (ERROR_ACCESS_DENIED).

#include <sys/types.h>

#include "platform/base/types.h"
#include "platform/files/file_io.h"
#include "platform/ipc/ipc.h"
#include "platform/system/shell.h"  // ERROR_NONE_MAPPED

typedef void* PSID;
typedef void* PSECURITY_DESCRIPTOR;
typedef DWORD ACCESS_MASK;
typedef BOOL* PBOOL;

#define GENERIC_EXECUTE 0x20000000u
#define GENERIC_ALL 0x10000000u
#define DELETE 0x00010000u
#define READ_CONTROL 0x00020000u
#define WRITE_DAC 0x00040000u
#define WRITE_OWNER 0x00080000u

#define ERROR_INVALID_ACL 1336L
#define ERROR_INVALID_SID 1337L
#define ERROR_INVALID_SECURITY_DESCR 1338L
#define ERROR_ALLOTTED_SPACE_EXCEEDED 1344L
#define ERROR_UNKNOWN_REVISION 1305L

struct SID_IDENTIFIER_AUTHORITY {
  BYTE Value[6];
};
typedef SID_IDENTIFIER_AUTHORITY* PSID_IDENTIFIER_AUTHORITY;
#define SECURITY_WORLD_SID_AUTHORITY {{0, 0, 0, 0, 0, 1}}
#define SECURITY_WORLD_RID 0u
// The authority of Unix accounts, and its first sub-authority for users
// and for groups.
#define SECURITY_UNIX_SID_AUTHORITY {{0, 0, 0, 0, 0, 22}}
#define SECURITY_UNIX_USER_RID 1u
#define SECURITY_UNIX_GROUP_RID 2u
#define SID_MAX_SUB_AUTHORITIES 15

// The binary SID: revision 1, the count, the authority, the
// sub-authorities (little-endian).
struct SID {
  BYTE Revision;
  BYTE SubAuthorityCount;
  SID_IDENTIFIER_AUTHORITY IdentifierAuthority;
  DWORD SubAuthority[1];
};
static_assert(sizeof(SID) == 12);

enum SID_NAME_USE { SidTypeUser = 1, SidTypeGroup, SidTypeDomain, SidTypeAlias, SidTypeWellKnownGroup };

#define ACL_REVISION 2
#define ACCESS_ALLOWED_ACE_TYPE 0
#define ACCESS_DENIED_ACE_TYPE 1

struct ACL {
  BYTE AclRevision;
  BYTE Sbz1;
  WORD AclSize;
  WORD AceCount;
  WORD Sbz2;
};
typedef ACL* PACL;
struct ACE_HEADER {
  BYTE AceType;
  BYTE AceFlags;
  WORD AceSize;
};
// The SID follows from SidStart on.
struct ACCESS_ALLOWED_ACE {
  ACE_HEADER Header;
  ACCESS_MASK Mask;
  DWORD SidStart;
};
typedef ACCESS_ALLOWED_ACE ACCESS_DENIED_ACE;
static_assert(sizeof(ACL) == 8 && sizeof(ACCESS_ALLOWED_ACE) == 12);

#define SECURITY_DESCRIPTOR_REVISION 1
#define SE_OWNER_DEFAULTED 0x0001u
#define SE_GROUP_DEFAULTED 0x0002u
#define SE_DACL_PRESENT 0x0004u
#define SE_DACL_DEFAULTED 0x0008u
#define SE_SELF_RELATIVE 0x8000u

// The absolute form; the self-relative one is not taken here.
struct SECURITY_DESCRIPTOR {
  BYTE Revision;
  BYTE Sbz1;
  WORD Control;
  PSID Owner;
  PSID Group;
  PACL Sacl;
  PACL Dacl;
};
#define SECURITY_DESCRIPTOR_MIN_LENGTH (sizeof(SECURITY_DESCRIPTOR))

// `sid` from the heap, freed with FreeSid.
BOOL AllocateAndInitializeSid(PSID_IDENTIFIER_AUTHORITY authority, BYTE count, DWORD s0, DWORD s1, DWORD s2, DWORD s3,
                              DWORD s4, DWORD s5, DWORD s6, DWORD s7, PSID* sid);
PVOID FreeSid(PSID sid);
BOOL IsValidSid(PSID sid);
DWORD GetLengthSid(PSID sid);
BOOL EqualSid(PSID a, PSID b);

BOOL InitializeAcl(PACL acl, DWORD size, DWORD revision);
// Appends the entry; ERROR_ALLOTTED_SPACE_EXCEEDED when the list is full.
BOOL AddAccessAllowedAce(PACL acl, DWORD revision, ACCESS_MASK mask, PSID sid);
BOOL AddAccessDeniedAce(PACL acl, DWORD revision, ACCESS_MASK mask, PSID sid);

BOOL InitializeSecurityDescriptor(PSECURITY_DESCRIPTOR descriptor, DWORD revision);
BOOL SetSecurityDescriptorDacl(PSECURITY_DESCRIPTOR descriptor, BOOL present, PACL dacl, BOOL defaulted);
BOOL SetSecurityDescriptorGroup(PSECURITY_DESCRIPTOR descriptor, PSID group, BOOL defaulted);

// "Everyone", a Unix group's name, or a Unix user's name (groups first;
// "Unix Group\name" and "Unix User\name" say which). Only the local system
// (`system` null). *sid_size and *domain_size (characters with the NUL)
// too small: ERROR_INSUFFICIENT_BUFFER with the sizes needed. No such
// account: ERROR_NONE_MAPPED.
BOOL LookupAccountNameA(LPCSTR system, LPCSTR name, PSID sid, LPDWORD sid_size, LPSTR domain, LPDWORD domain_size,
                        SID_NAME_USE* use);
// Whether the calling process's user is `sid`, or belongs to it (token
// null; no other token is answered).
BOOL CheckTokenMembership(HANDLE token, PSID sid, PBOOL is_member);

namespace ze::ipc {

// The mode bits (within 0666) and group an object of `kind` made with
// these attributes gets; `group` is -1 for the creator's own. False with
// the error for a descriptor that cannot be built.
bool AccessFor(const SECURITY_ATTRIBUTES* attributes, ObjectKind kind, mode_t& mode, gid_t& group, DWORD& error);

}  // namespace ze::ipc

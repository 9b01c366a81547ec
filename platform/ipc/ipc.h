#pragma once
// Named shared memory and named mutexes, shared between the processes of
// one machine root (platform/files/paths.h) that their access lists let in.
//
// Each named object is a POSIX shared-memory file (/dev/shm) owned by its
// creator. Its mode bits and group come from the security attributes'
// access list (platform/ipc/security.h): without one the object is private
// to its user (mode 0600); an access list may open it to one group or to
// everyone. An existing object is used only when it belongs to the caller
// or to the machine root's owner and has no mode bits beyond reading and
// writing, its owner's own two among them; a creator takes one only when it
// lets in nobody the creator's own list leaves out (ERROR_ACCESS_DENIED
// otherwise). Whether its modes let the caller in is the system's to say at
// open. A
// mapping opened for reading alone gives read-only views. A new object is
// built under a private name and published under its own with one link, so
// nobody sees it half made. An object lives while any handle or view holds
// it (each holds a shared flock on it) and its name goes with the last
// holder that may remove it (its owner's processes), as on Windows.
//
// A mutex is a robust, process-shared, recursive pthread mutex alone in its
// own object: an owner that dies hands the next waiter WAIT_ABANDONED (the
// mutex made consistent, owned by the waiter). Waits on it run on the
// machine's clock (the other process does not see a test clock).

#include <string>
#include <string_view>

#include "platform/base/types.h"

struct SECURITY_ATTRIBUTES {
  DWORD nLength;
  LPVOID lpSecurityDescriptor;
  BOOL bInheritHandle;
};
typedef SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;
typedef SECURITY_ATTRIBUTES* PSECURITY_ATTRIBUTES;

#define PAGE_READONLY 0x02u
#define PAGE_READWRITE 0x04u
#define FILE_MAP_WRITE 0x0002u
#define FILE_MAP_READ 0x0004u
#define FILE_MAP_ALL_ACCESS 0x000F001Fu
#define SYNCHRONIZE 0x00100000u
#define MUTEX_MODIFY_STATE 0x0001u
#define MUTEX_ALL_ACCESS 0x001F0001u
#define ERROR_NOT_OWNER 288L
#define ERROR_FILENAME_EXCED_RANGE 206L

// `file` must be INVALID_HANDLE_VALUE (memory backed by the paging file).
// An existing object of that name is opened as it is (its size kept), with
// ERROR_ALREADY_EXISTS. A null name makes an object of this process only.
HANDLE CreateFileMappingA(HANDLE file, LPSECURITY_ATTRIBUTES attributes, DWORD protect, DWORD size_high,
                          DWORD size_low, LPCSTR name);
HANDLE CreateFileMappingW(HANDLE file, LPSECURITY_ATTRIBUTES attributes, DWORD protect, DWORD size_high,
                          DWORD size_low, LPCWSTR name);
// ERROR_FILE_NOT_FOUND when no object has that name.
HANDLE OpenFileMappingA(DWORD access, BOOL inherit, LPCSTR name);
HANDLE OpenFileMappingW(DWORD access, BOOL inherit, LPCWSTR name);
// A size of 0 maps the whole object; a view beyond the object's end is
// refused (ERROR_ACCESS_DENIED). The view keeps the object alive after the
// handle is closed.
LPVOID MapViewOfFile(HANDLE mapping, DWORD access, DWORD offset_high, DWORD offset_low, SIZE_T size);
BOOL UnmapViewOfFile(LPCVOID view);

// An existing mutex of that name is opened with ERROR_ALREADY_EXISTS, and
// then not taken even when `initial_owner` asks for it.
HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES attributes, BOOL initial_owner, LPCSTR name);
HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES attributes, BOOL initial_owner, LPCWSTR name);
HANDLE OpenMutexA(DWORD access, BOOL inherit, LPCSTR name);
HANDLE OpenMutexW(DWORD access, BOOL inherit, LPCWSTR name);
// ERROR_NOT_OWNER when the calling thread does not own it.
BOOL ReleaseMutex(HANDLE mutex);

namespace ze::ipc {

// A named mutex held for one scope: created or opened by name and waited
// for at most `wait_ms`; one whose owner died (WAIT_ABANDONED) counts as
// held. Released and closed with the scope.
class NamedMutexLock {
 public:
  NamedMutexLock(LPCWSTR name, DWORD wait_ms);
  ~NamedMutexLock();
  NamedMutexLock(const NamedMutexLock&) = delete;
  NamedMutexLock& operator=(const NamedMutexLock&) = delete;
  bool held() const { return held_; }

 private:
  HANDLE mutex_ = nullptr;
  bool held_ = false;
};

}  // namespace ze::ipc

namespace ze::ipc {

enum class ObjectKind { kMapping, kMutex };

// The one rule from a Windows object name to the file that stands for it:
// "Global\" and "Local\" in front name the same object as none (one user, one
// namespace), and so does "Session\<id>\" with this process's session id
// (ze::system::ProcessSessionId); another session's id names that session's
// objects, apart from these; every byte outside A-Z a-z 0-9 _ - . becomes %XX; the result is
// /dev/shm/ze.<uid>.<machine root tag>.<map|mutex>.<escaped name>, uid being
// the machine root folder's owner, so every user of a root names its
// objects alike. Empty for an empty name or one too long for a file name.
std::string ObjectPath(std::string_view windows_name, ObjectKind kind);

// Bytes from the start of a mutex object to its pthread_mutex_t, for peers
// that lock it themselves (the test status program).
constexpr size_t kMutexOffset = 8;

}  // namespace ze::ipc

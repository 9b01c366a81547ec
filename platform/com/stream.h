#pragma once
// Byte streams: ISequentialStream and IStream with the structured-storage
// constants their callers pass, and two implementations: one over memory,
// one over a file.

#include <fcntl.h>  // first, so that its LOCK_WRITE (flock modes) can be dropped
#undef LOCK_WRITE

#include "platform/base/types.h"
#include "platform/com/bstr.h"
#include "platform/com/unknown.h"

#define STG_E_INVALIDFUNCTION ze_hr(0x80030001u)
#define STG_E_FILENOTFOUND ze_hr(0x80030002u)
#define STG_E_ACCESSDENIED ze_hr(0x80030005u)
#define STG_E_INVALIDPOINTER ze_hr(0x80030009u)
#define STG_E_WRITEFAULT ze_hr(0x8003001Du)
#define STG_E_READFAULT ze_hr(0x8003001Eu)
#define STG_E_SEEKERROR ze_hr(0x80030019u)
#define STG_E_FILEALREADYEXISTS ze_hr(0x80030050u)
#define STG_E_INVALIDPARAMETER ze_hr(0x80030057u)
#define STG_E_MEDIUMFULL ze_hr(0x80030070u)

enum STREAM_SEEK : DWORD { STREAM_SEEK_SET = 0, STREAM_SEEK_CUR = 1, STREAM_SEEK_END = 2 };
enum STATFLAG : DWORD { STATFLAG_DEFAULT = 0, STATFLAG_NONAME = 1, STATFLAG_NOOPEN = 2 };
enum STGTY : DWORD { STGTY_STORAGE = 1, STGTY_STREAM = 2, STGTY_LOCKBYTES = 3, STGTY_PROPERTY = 4 };
enum LOCKTYPE : DWORD { LOCK_WRITE = 1, LOCK_EXCLUSIVE = 2, LOCK_ONLYONCE = 4 };
enum STGC : DWORD { STGC_DEFAULT = 0 };

#define STGM_READ 0x00000000u
#define STGM_WRITE 0x00000001u
#define STGM_READWRITE 0x00000002u
#define STGM_SHARE_DENY_NONE 0x00000040u
#define STGM_SHARE_DENY_READ 0x00000030u
#define STGM_SHARE_DENY_WRITE 0x00000020u
#define STGM_SHARE_EXCLUSIVE 0x00000010u
#define STGM_CREATE 0x00001000u
#define STGM_FAILIFTHERE 0x00000000u

struct STATSTG {
  LPOLESTR pwcsName;  // CoTaskMemAlloc'd; the caller frees it
  DWORD type;
  ULARGE_INTEGER cbSize;
  FILETIME mtime;
  FILETIME ctime;
  FILETIME atime;
  DWORD grfMode;
  DWORD grfLocksSupported;
  CLSID clsid;
  DWORD grfStateBits;
  DWORD reserved;
};
static_assert(sizeof(STATSTG) == 80);

struct ISequentialStream : IUnknown {
  ZE_INTERFACE_IID(0x0C733A30, 0x2A1C, 0x11CE, 0xAD, 0xE5, 0x00, 0xAA, 0x00, 0x44, 0x77, 0x3D);
  // S_OK also at the end of the data, with fewer bytes than asked.
  virtual HRESULT STDMETHODCALLTYPE Read(void* buffer, ULONG count, ULONG* read) = 0;
  virtual HRESULT STDMETHODCALLTYPE Write(const void* buffer, ULONG count, ULONG* written) = 0;
};

struct IStream : ISequentialStream {
  ZE_INTERFACE_IID(0x0000000C, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
  virtual HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER size) = 0;
  virtual HRESULT STDMETHODCALLTYPE CopyTo(IStream* target, ULARGE_INTEGER count, ULARGE_INTEGER* read,
                                           ULARGE_INTEGER* written) = 0;
  virtual HRESULT STDMETHODCALLTYPE Commit(DWORD flags) = 0;
  virtual HRESULT STDMETHODCALLTYPE Revert() = 0;
  virtual HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER count, DWORD type) = 0;
  virtual HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER count,
                                                 DWORD type) = 0;
  virtual HRESULT STDMETHODCALLTYPE Stat(STATSTG* stat, DWORD flags) = 0;
  virtual HRESULT STDMETHODCALLTYPE Clone(IStream** clone) = 0;
};
typedef IStream* LPSTREAM;

// A growable stream over private memory, positioned at 0, holding a copy of
// `initial` (may be null).
HRESULT ZeCreateMemoryStream(const void* initial, SIZE_T size, IStream** stream);

// A stream over a file named by its native (already mapped) path. `mode` is
// STGM_READ, STGM_WRITE or STGM_READWRITE, with STGM_CREATE to create or
// truncate; without STGM_CREATE the file must exist.
HRESULT ZeCreateStreamOnNativeFile(const char* path, DWORD mode, IStream** stream);

// Copies by Read/Write in chunks; the shared body of the CopyTo methods.
HRESULT ZeStreamCopyTo(IStream* source, IStream* target, ULARGE_INTEGER count, ULARGE_INTEGER* read,
                       ULARGE_INTEGER* written);

// A stream whose bytes live in a global memory object (movable; null makes a
// new one). With `delete_on_release` the object is freed with the stream.
HRESULT CreateStreamOnHGlobal(HGLOBAL global, BOOL delete_on_release, LPSTREAM* stream);
// The global memory object under a stream from CreateStreamOnHGlobal.
HRESULT GetHGlobalFromStream(LPSTREAM stream, HGLOBAL* global);

#pragma once
// Win32 memory: global (and local) memory objects with lock counts, private
// heaps, and page-granular virtual memory. Every handle and block is checked
// against the live set before use, so a bad or double free fails with an
// error instead of corrupting memory.

#include <cstring>

#include "platform/base/types.h"
#include "platform/base/unique_resource.h"

// Global and local memory.
#define GMEM_FIXED 0x0000u
#define GMEM_MOVEABLE 0x0002u
#define GMEM_ZEROINIT 0x0040u
#define GMEM_MODIFY 0x0080u
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define LMEM_FIXED 0x0000u
#define LMEM_MOVEABLE 0x0002u
#define LMEM_ZEROINIT 0x0040u
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)
#define LHND (LMEM_MOVEABLE | LMEM_ZEROINIT)
#define ERROR_NOT_LOCKED 158L

// A fixed object's handle is its address; a movable one's is a separate
// handle whose data GlobalLock pins (lock counts nest).
HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
LPVOID GlobalLock(HGLOBAL mem);
// TRUE while still locked; FALSE with NO_ERROR when the count reaches 0,
// FALSE with ERROR_NOT_LOCKED when it was not locked.
BOOL GlobalUnlock(HGLOBAL mem);
// The size asked for; 0 with ERROR_INVALID_HANDLE for a bad handle.
SIZE_T GlobalSize(HGLOBAL mem);
// A movable object keeps its handle; its data moves only while unlocked. A
// fixed object moves only with GMEM_MOVEABLE in `flags` (then the new
// address is the new handle). GMEM_ZEROINIT clears the grown part.
HGLOBAL GlobalReAlloc(HGLOBAL mem, SIZE_T bytes, UINT flags);
// Null on success; the handle back, with ERROR_INVALID_HANDLE, when it is
// not a live object.
HGLOBAL GlobalFree(HGLOBAL mem);
// The handle of the object whose data starts at `data`.
HGLOBAL GlobalHandle(LPCVOID data);

HLOCAL LocalAlloc(UINT flags, SIZE_T bytes);
HLOCAL LocalFree(HLOCAL mem);
LPVOID LocalLock(HLOCAL mem);
BOOL LocalUnlock(HLOCAL mem);
SIZE_T LocalSize(HLOCAL mem);

// Heaps.
#define HEAP_NO_SERIALIZE 0x00000001u
#define HEAP_GROWABLE 0x00000002u
#define HEAP_GENERATE_EXCEPTIONS 0x00000004u
#define HEAP_ZERO_MEMORY 0x00000008u
#define HEAP_REALLOC_IN_PLACE_ONLY 0x00000010u

// max_size 0 makes a growable heap; otherwise the heap refuses to hold more
// than max_size bytes in all.
HANDLE HeapCreate(DWORD options, SIZE_T initial_size, SIZE_T max_size);
// FALSE for the process heap or a handle that is not a live heap. Frees every
// block of the heap.
BOOL HeapDestroy(HANDLE heap);
LPVOID HeapAlloc(HANDLE heap, DWORD flags, SIZE_T bytes);
LPVOID HeapReAlloc(HANDLE heap, DWORD flags, LPVOID mem, SIZE_T bytes);
// TRUE for null; FALSE with ERROR_INVALID_PARAMETER for a block that is not
// a live block of this heap.
BOOL HeapFree(HANDLE heap, DWORD flags, LPVOID mem);
// (SIZE_T)-1 for a block that is not a live block of this heap.
SIZE_T HeapSize(HANDLE heap, DWORD flags, LPCVOID mem);
// TRUE when `mem` is a live block of the heap (or, null, when the heap is
// sound: its blocks are kept apart from the caller's memory).
BOOL HeapValidate(HANDLE heap, DWORD flags, LPCVOID mem);
// The largest free committed block; these heaps keep none of their own, so
// 0 with NO_ERROR. Free pages go back to the system: for the process heap
// only once they exceed a working reserve of 256 MiB, for a private heap at
// once.
SIZE_T HeapCompact(HANDLE heap, DWORD flags);
HANDLE GetProcessHeap();
// The number of heaps; the handles are stored only when that number fits.
DWORD GetProcessHeaps(DWORD count, PHANDLE heaps);

// Virtual memory.
#define MEM_COMMIT 0x00001000u
#define MEM_RESERVE 0x00002000u
#define MEM_DECOMMIT 0x00004000u
#define MEM_RELEASE 0x00008000u
#define PAGE_NOACCESS 0x01u
#define PAGE_READONLY 0x02u
#define PAGE_READWRITE 0x04u

// Reserve (and commit) a new region, or commit pages inside a reserved one.
LPVOID VirtualAlloc(LPVOID address, SIZE_T size, DWORD type, DWORD protect);
// MEM_RELEASE needs the region's base and size 0; MEM_DECOMMIT gives pages
// back but keeps the reservation.
BOOL VirtualFree(LPVOID address, SIZE_T size, DWORD type);

// Copies and fills, as the Win32 macros name them.
#define CopyMemory(d, s, n) std::memcpy((d), (s), (n))
#define MoveMemory(d, s, n) std::memmove((d), (s), (n))
#define FillMemory(d, n, v) std::memset((d), (v), (n))
#define ZeroMemory(d, n) std::memset((d), 0, (n))

namespace ze {

// A global memory object with one owner, freed with it.
using GlobalBlock = UniqueResource<HGLOBAL, &GlobalFree>;

// Frees the fixed global block a record field points at and clears the
// field: for records whose layout has no room for an owner (zero-filled
// device records, records that cross a module's boundary).
template <typename T>
void FreeGlobalBlock(T*& block) {
  if (block) GlobalFree(const_cast<void*>(static_cast<const void*>(block)));
  block = nullptr;
}

}  // namespace ze

#pragma once
// The JBIG encoder module ZEHSSQMU: codes one bi-level image (one colour plane
// of a page) with the T.82 arithmetic coder, stripe by stripe, and hands each
// finished stripe to the caller's callback. Callers load the module by name and
// bind the three entry points with GetProcAddress; nothing links it.
//
// The module writes no BIH and no BIE, only the stripe data entities: each
// stripe's coded data followed by ESC SDNORM (0xFF 0x02). It always codes with
// the two-line template and typical prediction (options 0x48), whatever the BIH
// says, and writes no ATMOVE: the caller tells its decoder the AT offset tx in
// records of its own.

#include <cstddef>

#include "platform/base/types.h"

// One unit of a stripe's output. The callback walks pNext from the first chunk;
// pLast is kept in the first chunk only (where the coder appends).
constexpr DWORD kJBIGlibChunkSize = 2048;
// A chunk takes at most this many bytes; the next byte opens a new chunk.
constexpr DWORD kJBIGlibChunkCapacity = kJBIGlibChunkSize - 1;

struct JBIGlibChunk {
  BYTE abData[kJBIGlibChunkSize];
  DWORD cbData;
  JBIGlibChunk* pNext;
  JBIGlibChunk* pPrev;
  JBIGlibChunk* pLast;
};
// The layout of the 64-bit build, which the in-process callers walk.
static_assert(sizeof(void*) == 8);
static_assert(offsetof(JBIGlibChunk, abData) == 0);
static_assert(offsetof(JBIGlibChunk, cbData) == 2048);
static_assert(offsetof(JBIGlibChunk, pNext) == 2056);
static_assert(offsetof(JBIGlibChunk, pPrev) == 2064);
static_assert(offsetof(JBIGlibChunk, pLast) == 2072);
static_assert(sizeof(JBIGlibChunk) == 2080);

// The 20-byte T.82 bi-level image header the module is given; multi-byte
// fields are big-endian. The module reads XD, YD and L0 only.
constexpr size_t kJBIGlibBihSize = 20;
constexpr size_t kJBIGlibBihXD = 4;
constexpr size_t kJBIGlibBihYD = 8;
constexpr size_t kJBIGlibBihL0 = 12;
constexpr size_t kJBIGlibBihMX = 16;
constexpr size_t kJBIGlibBihOptions = 19;
// The options every stripe is coded with: LRLTWO (two-line template) | TPBON.
constexpr BYTE kJBIGlibOptions = 0x48;

// Called once per stripe, in order. With compression pData is the stripe's first
// const JBIGlibChunk and cbData the total of its chunks' cbData (the closing
// marker included); without, pData is the stripe's raw lines, bytes per line x
// L0 bytes. Either is freed or reused as soon as the callback returns.
typedef void(WINAPI* JBIGlibOutputProc)(const void* pData, DWORD cbData, void* pUser);

extern "C" {
// Returns the encoder handle, or NULL (bad BIH, no memory). tx is the low byte
// of the argument; pReserved is not used.
HANDLE WINAPI JBIGlibInitEncode(const BYTE* pBih, DWORD tx, JBIGlibOutputProc pfnOutput, void* pUser,
                                void* pReserved);
// Takes the next cLines lines of cbLine bytes each (cbLine = ceil(XD / 8), bit 7
// of the first byte is the leftmost pixel, 1 is black). Every stripe the call
// completes reaches the callback before it returns. 1 on success, 0 on failure.
BOOL WINAPI JBIGlibDoEncode(HANDLE hEncoder, const BYTE* pLines, DWORD cbLine, DWORD cLines, BOOL fCompress);
// Ends and frees the encoder; always returns NULL. A NULL handle does nothing.
HANDLE WINAPI JBIGlibEndEncode(HANDLE hEncoder, BOOL fFree);
}

typedef HANDLE(WINAPI* PFN_JBIGlibInitEncode)(const BYTE*, DWORD, JBIGlibOutputProc, void*, void*);
typedef BOOL(WINAPI* PFN_JBIGlibDoEncode)(HANDLE, const BYTE*, DWORD, DWORD, BOOL);
typedef HANDLE(WINAPI* PFN_JBIGlibEndEncode)(HANDLE, BOOL);

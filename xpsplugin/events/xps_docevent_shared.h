#pragma once
// The published copy of a process's DC table for one printer: a named
// block of the user's own (mode 0600) with its named mutex. The block is
// written from the table the process keeps in its own memory and is never
// read back by it: the handles and addresses in it are for looking at, not
// for following.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/types.h"

// Block layout, little-endian: count, zero, the block's own handle, then
// {DC, address of the DEVMODE copy} per entry; at least 32 bytes.
constexpr size_t kDocEventHeaderBytes = 16;
constexpr size_t kDocEventEntryBytes = 16;
constexpr size_t kDocEventMinBytes = 32;
constexpr size_t kDocEventNameChars = 322;  // without the terminator
constexpr DWORD kDocEventWaitMs = 2000;     // the longest a block access waits for the mutex

constexpr size_t DocEventTableBytes(size_t count) {
  return count <= 1 ? kDocEventMinBytes : kDocEventHeaderBytes + kDocEventEntryBytes * count;
}
static_assert(DocEventTableBytes(0) == 32 && DocEventTableBytes(1) == 32 && DocEventTableBytes(3) == 64);

// The printer's name cleaned for an object name: each of \ / : * ? " < > |
// becomes 0. The names carry the process id; false without printer information.
bool MakeDocEventSharedNames(HANDLE printer, std::u16string* block, std::u16string* mutex);
std::u16string CleanPrinterNameForObject(std::u16string_view printer);

struct DocEventEntry {
  uint64_t dc;
  uint64_t devmode;  // the copy's address in this process
};

// The block of one printer, held by the process between writes.
struct DocEventBlock {
  HANDLE mapping = nullptr;
  size_t capacity = 0;  // bytes the block was created with
};

// Writes the table; the block is created (or made anew, larger) when it
// has no room. An empty table is written as its zero count and the block
// then closed. False when nothing could be written; the caller's table
// stands either way.
bool WriteDocEventShared(HANDLE printer, DocEventBlock* block, const std::vector<DocEventEntry>& entries);
// The bytes of the printer's block as published (count-bounded, at least
// 32); empty when there is none.
std::vector<BYTE> ReadDocEventShared(HANDLE printer);

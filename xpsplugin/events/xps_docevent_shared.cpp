#include "xpsplugin/events/xps_docevent_shared.h"

#include <cstring>
#include <string>

#include "driver/core/lookups.h"
#include "platform/base/handles.h"
#include "platform/base/last_error.h"
#include "platform/base/little_endian.h"
#include "platform/ipc/ipc.h"
#include "platform/memory/memory.h"
#include "platform/spooler/spooler.h"
#include "platform/sync/sync.h"

namespace {

std::u16string Decimal(DWORD v) {
  const std::string s = std::to_string(v);
  return std::u16string(s.begin(), s.end());
}

// Room for the table and a few more entries, so growing rarely makes the block anew.
size_t CapacityFor(size_t count) { return DocEventTableBytes(count < 4 ? 4 : count * 2); }

}  // namespace

std::u16string CleanPrinterNameForObject(std::u16string_view printer) {
  std::u16string out(printer.substr(0, 1023));
  for (char16_t& c : out)
    if (c == u'\\' || c == u'/' || c == u':' || c == u'*' || c == u'?' || c == u'"' || c == u'<' || c == u'>' || c == u'|')
      c = u'0';
  return out;
}

bool MakeDocEventSharedNames(HANDLE printer, std::u16string* block, std::u16string* mutex) {
  const ze::GlobalBlock info(printer ? AllocPrinterInfo(printer, 2) : nullptr);
  if (!info) return false;
  const auto* pi = static_cast<const PRINTER_INFO_2W*>(GlobalLock(info.get()));
  const std::u16string name = CleanPrinterNameForObject(pi && pi->pPrinterName ? pi->pPrinterName : u"");
  GlobalUnlock(info.get());
  const std::u16string pid = Decimal(GetCurrentProcessId());
  // The platform spells every other character an object name cannot hold
  // safely; the names never become paths.
  if (block) *block = (u"ZepDocEvent." + name + pid).substr(0, kDocEventNameChars);
  if (mutex) *mutex = (u"ZepDocEvent.Mutex." + name + pid).substr(0, kDocEventNameChars);
  return true;
}

bool WriteDocEventShared(HANDLE printer, DocEventBlock* block, const std::vector<DocEventEntry>& entries) {
  std::u16string blockName, mutexName;
  if (!block || !MakeDocEventSharedNames(printer, &blockName, &mutexName)) return false;
  const size_t bytes = DocEventTableBytes(entries.size());
  if (block->mapping && bytes > block->capacity) {
    // Outgrown: the block is made anew at the size needed, never left smaller.
    CloseHandle(block->mapping);
    *block = DocEventBlock{};
  }
  if (!block->mapping) {
    if (entries.empty()) return true;  // nothing recorded, nothing to publish
    const size_t capacity = CapacityFor(entries.size());
    HANDLE m = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, static_cast<DWORD>(capacity),
                                  blockName.c_str());
    if (!m) return false;
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
      // Not made here: another holder's object under this process's name is never written.
      CloseHandle(m);
      return false;
    }
    *block = DocEventBlock{m, capacity};
  }
  std::vector<BYTE> table(bytes, 0);
  ze::StoreLe<uint32_t>(table.data(), static_cast<uint32_t>(entries.size()));
  ze::StoreLe<uint64_t>(table.data() + 8, reinterpret_cast<uint64_t>(block->mapping));
  for (size_t i = 0; i < entries.size(); ++i) {
    ze::StoreLe<uint64_t>(table.data() + 16 + 16 * i, entries[i].dc);
    ze::StoreLe<uint64_t>(table.data() + 24 + 16 * i, entries[i].devmode);
  }
  bool written = false;
  if (void* view = MapViewOfFile(block->mapping, FILE_MAP_WRITE, 0, 0, bytes)) {
    ze::ipc::NamedMutexLock lock(mutexName.c_str(), kDocEventWaitMs);
    if (lock.held()) {
      std::memcpy(view, table.data(), bytes);
      written = true;
    }
    UnmapViewOfFile(view);
  }
  if (entries.empty()) {
    // The last DC is gone: the block ends with its creating handle.
    CloseHandle(block->mapping);
    *block = DocEventBlock{};
  }
  return written;
}

std::vector<BYTE> ReadDocEventShared(HANDLE printer) {
  std::u16string blockName, mutexName;
  if (!MakeDocEventSharedNames(printer, &blockName, &mutexName)) return {};
  HANDLE m = OpenFileMappingW(FILE_MAP_READ, FALSE, blockName.c_str());
  if (!m) return {};
  std::vector<BYTE> out;
  if (const BYTE* view = static_cast<const BYTE*>(MapViewOfFile(m, FILE_MAP_READ, 0, 0, kDocEventMinBytes))) {
    ze::ipc::NamedMutexLock lock(mutexName.c_str(), kDocEventWaitMs);
    if (lock.held()) {
      const uint32_t n = ze::LoadLe<uint32_t>(view);
      const size_t bytes = DocEventTableBytes(n);
      UnmapViewOfFile(view);
      // The count is another process's word: the whole view must exist.
      if (const BYTE* full = static_cast<const BYTE*>(MapViewOfFile(m, FILE_MAP_READ, 0, 0, bytes))) {
        out.assign(full, full + bytes);
        UnmapViewOfFile(full);
      }
    } else {
      UnmapViewOfFile(view);
    }
  }
  CloseHandle(m);
  return out;
}

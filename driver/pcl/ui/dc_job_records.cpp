#include "driver/pcl/ui/dc_job_records.h"

#include <atomic>
#include <cstring>
#include <vector>

#include "driver/core/module_state.h"
#include "platform/memory/memory.h"

namespace {

constexpr LONG kGrowth = 256;
constexpr LONG kReclaimAbove = 512;

struct DcJobTable {
  std::vector<std::unique_ptr<DcJobRecord>> records;
  LONG capacity = 0;
  LONG live = 0;
  LONG highWater = 0;
  LONG nextId = 1;
};

DcJobTable table;                 // under the module lock
std::atomic<LONG> callsInProgress{0};
DcJobRecord fallback;

struct DevmodeNode {
  HDC dc;
  DriverDevmode devmode;
};
std::vector<std::unique_ptr<DevmodeNode>> nodes;  // under the module lock

void Clear(DcJobRecord& r) { std::memset(static_cast<void*>(&r), 0, sizeof r); }

LONG NextId() {
  LONG id = table.nextId;
  table.nextId = table.nextId == -1 ? 1 : table.nextId + 1;
  if (table.nextId == 0) table.nextId = 1;
  return id;
}

DcJobRecord* Find(bool (*match)(const DcJobRecord&, const void*), const void* key) {
  for (auto& r : table.records)
    if (r->id != 0 && match(*r, key)) return r.get();
  return nullptr;
}

}  // namespace

DcJobRecord* FallbackDcJobRecord() { return &fallback; }

DcJobRecord* GetDcJobRecord(HDC dc, int event, void* pvIn) {
  ++callsInProgress;
  ModuleLockHold hold;
  if (table.capacity == 0) {
    table.capacity = kGrowth;
    table.records.reserve(kGrowth);
  }
  if (table.live > kReclaimAbove) {
    for (auto& r : table.records)
      if (r->id != 0 && __atomic_load_n(&r->useCount, __ATOMIC_SEQ_CST) == 0) {
        FreeJobInfoWatermark(r->jobInfoWatermark);
        Clear(*r);
        --table.live;
      }
  }
  // Records never move, so growing is only a larger capacity; the live
  // records of other DCs stay where they are.
  if (callsInProgress.load() == 1 && table.highWater >= table.capacity / 2) {
    table.capacity += kGrowth;
    table.highWater = 0;
  }
  DcJobRecord* r = nullptr;
  // Only CREATEDCPOST hands in a DEVMODE pointer; other events' inputs are
  // other things (a job id at STARTDOCPOST).
  const DEVMODEW* handedOut =
      pvIn && event == DOCUMENTEVENT_CREATEDCPOST ? *static_cast<DEVMODEW* const*>(pvIn) : nullptr;
  auto byDevmode = [](const DcJobRecord& x, const void* k) {
    return static_cast<const void*>(&x.devmode) == k;
  };
  auto byDc = [](const DcJobRecord& x, const void* k) { return static_cast<const void*>(x.dc) == k; };
  if (dc && event == DOCUMENTEVENT_CREATEDCPOST && pvIn) {
    if ((r = Find(byDevmode, handedOut))) r->dc = dc;
  } else if (dc) {
    r = Find(byDc, dc);
  } else if (event == DOCUMENTEVENT_CREATEDCPRE) {
    for (auto& x : table.records)
      if (x->id == 0) {
        r = x.get();
        break;
      }
    if (!r && static_cast<LONG>(table.records.size()) < table.capacity) {
      table.records.push_back(std::make_unique<DcJobRecord>());
      r = table.records.back().get();
      Clear(*r);
    }
    if (r) {
      Clear(*r);
      r->id = NextId();
      r->pageSelector = -1;
      ++table.live;
      if (table.live > table.highWater) table.highWater = table.live;
    }
  } else if (event == DOCUMENTEVENT_CREATEDCPOST && pvIn) {
    r = Find(byDevmode, handedOut);
  }
  if (!r) return nullptr;
  LONG delta = 0;
  switch (event) {
    case DOCUMENTEVENT_CREATEDCPRE:
    case DOCUMENTEVENT_RESETDCPRE:
    case DOCUMENTEVENT_STARTDOC:
    case DOCUMENTEVENT_STARTPAGE: delta = 1; break;
    case DOCUMENTEVENT_CREATEDCPOST:
    case DOCUMENTEVENT_RESETDCPOST: delta = -1; break;
    case DOCUMENTEVENT_ENDDOC: __atomic_store_n(&r->useCount, 0, __ATOMIC_SEQ_CST); break;
    default: break;
  }
  __atomic_add_fetch(&r->useCount, delta + 1, __ATOMIC_SEQ_CST);
  return r;
}

void ReleaseDcJobRecord(DcJobRecord* record) {
  if (record && record != &fallback && record->id != 0) __atomic_sub_fetch(&record->useCount, 1, __ATOMIC_SEQ_CST);
  --callsInProgress;
}

void HoldDcJobTable() { ++callsInProgress; }
void UnholdDcJobTable() {
  if (callsInProgress.load() > 0) --callsInProgress;
}

void ClearDcJobRecord(DcJobRecord* record) {
  if (!record || record == &fallback) return;
  ModuleLockHold hold;
  if (record->id == 0) return;
  FreeJobInfoWatermark(record->jobInfoWatermark);
  Clear(*record);
  --table.live;
}

bool FindDcDevmode(HDC dc, DriverDevmode* out) {
  ModuleLockHold hold;
  for (auto& n : nodes)
    if (n->dc == dc) {
      if (out) *out = n->devmode;
      return true;
    }
  return false;
}

void StoreDcDevmode(HDC dc, const DriverDevmode& devmode, bool onlyWhenNew) {
  ModuleLockHold hold;
  for (auto& n : nodes)
    if (n->dc == dc) {
      if (!onlyWhenNew) n->devmode = devmode;
      return;
    }
  if (!onlyWhenNew) return;  // a reset of a DC without a node adds none
  auto node = std::make_unique<DevmodeNode>();
  node->dc = dc;
  node->devmode = devmode;
  nodes.push_back(std::move(node));
}

void RemoveDcDevmode(HDC dc) {
  ModuleLockHold hold;
  for (auto it = nodes.begin(); it != nodes.end(); ++it)
    if ((*it)->dc == dc) {
      nodes.erase(it);
      return;
    }
}

LONG LiveDcJobRecords() {
  ModuleLockHold hold;
  return table.live;
}

LONG DcJobTableCapacity() {
  ModuleLockHold hold;
  return table.capacity;
}

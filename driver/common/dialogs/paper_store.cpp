#include "driver/common/dialogs/paper_store.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "platform/files/profile.h"
#include "platform/ipc/ipc.h"
#include "platform/strings/format.h"
#include "platform/sync/sync.h"

namespace {

// A waiter gives up after this long rather than hang the dialog.
constexpr DWORD kLockWaitMs = 10000;
constexpr DWORD kValueChars = 2048;

WORD Word(const BYTE* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }
DWORD Dword(const BYTE* p) { return static_cast<DWORD>(p[0] | (p[1] << 8) | (p[2] << 16) | (p[3] << 24)); }

// The name field (40 wide characters at 2): up to its terminator, or the
// whole field; false for a character that would split or end the value.
bool Name(const BYTE* record, std::u16string& name) {
  name.clear();
  for (int i = 0; i < 40; ++i) {
    const char16_t c = static_cast<char16_t>(Word(record + 2 + 2 * i));
    if (!c) break;
    if (c == u',' || c == u'\r' || c == u'\n') return false;
    name += c;
  }
  return true;
}

// Through the platform's formatter: std::to_string would leave a unique
// symbol in the module that keeps it from ever unloading.
std::u16string Number(long long v) {
  return v < 0 ? ze::FormatW(u"-%u", static_cast<unsigned>(-v)) : ze::FormatW(u"%u", static_cast<unsigned>(v));
}

std::u16string KeyOf(const PaperStoreTable& t, WORD id) {
  if (!ze::FormatConversionsAre(std::u16string_view(t.paperKeyFormat), "d")) return {};
  return ze::FormatW(t.paperKeyFormat.c_str(), static_cast<int>(id));
}

// The ids of "PaperEntry" whose paper key holds a value.
std::vector<WORD> StoredIds(LPCWSTR ini, const PaperStoreTable& t) {
  WCHAR list[kValueChars] = {};
  GetPrivateProfileStringW(t.section.c_str(), t.entryKey.c_str(), u"", list, kValueChars, ini);
  std::vector<WORD> ids;
  const WCHAR* p = list;
  while (*p) {
    long v = 0;
    bool digits = false;
    while (*p == u' ' || *p == u'\t') ++p;
    while (*p >= u'0' && *p <= u'9' && v <= 0xFFFF) {
      v = v * 10 + (*p++ - u'0');
      digits = true;
    }
    while (*p && *p != u',') ++p;
    if (*p == u',') ++p;
    if (!digits || v > 0xFFFF) continue;
    const std::u16string key = KeyOf(t, static_cast<WORD>(v));
    WCHAR value[8] = {};
    if (!key.empty() && GetPrivateProfileStringW(t.section.c_str(), key.c_str(), u"", value, 8, ini) > 0 &&
        std::find(ids.begin(), ids.end(), static_cast<WORD>(v)) == ids.end())
      ids.push_back(static_cast<WORD>(v));
  }
  return ids;
}

const std::vector<BYTE>* Edited(const PaperListResult& r, int id) {
  for (const std::vector<BYTE>& e : r.edited)
    if (e.size() >= 2 && static_cast<SHORT>(Word(e.data())) == static_cast<SHORT>(id)) return &e;
  return nullptr;
}

}  // namespace

bool FormatUserPaperValue(const BYTE* r, std::u16string& value) {
  std::u16string name;
  if (!Name(r, name)) return false;
  value = name;
  for (size_t at : {82u, 84u, 86u, 88u}) value += u"," + Number(static_cast<SHORT>(Word(r + at)));
  return true;
}

bool FormatLongPaperValue(const BYTE* r, std::u16string& value) {
  std::u16string name;
  if (!Name(r, name)) return false;
  // Offset, width in bytes, written unsigned.
  struct Field {
    size_t at;
    int bytes;
    bool isUnsigned;
  };
  static constexpr Field kFields[] = {{82, 2, false},  {84, 2, true},   {86, 2, false},  {88, 2, false},  {90, 2, false},
                                      {92, 2, false},  {94, 2, false},  {96, 4, false},  {100, 4, false}, {104, 2, true},
                                      {108, 4, false}, {112, 4, false}, {116, 2, true},  {118, 2, true},  {120, 2, true},
                                      {122, 2, false}, {124, 2, false}};
  value = name;
  for (const Field& f : kFields) {
    long long v;
    if (f.bytes == 2) v = f.isUnsigned ? Word(r + f.at) : static_cast<SHORT>(Word(r + f.at));
    else v = static_cast<LONG>(Dword(r + f.at));
    value += u"," + Number(v);
  }
  return true;
}

PaperStoreOutcome StorePaperList(LPCWSTR ini, const PaperStoreTable& t, const PaperListResult& r) {
  PaperStoreOutcome out;
  ze::ipc::NamedMutexLock lock(t.mutexName.c_str(), kLockWaitMs);
  if (!lock.held()) return out;

  // The section as it is now: another process may have stored since the
  // dialog opened.
  WritePrivateProfileStringW(nullptr, nullptr, nullptr, ini);
  const std::vector<WORD> stored = StoredIds(ini, t);
  const WORD update = static_cast<WORD>(GetPrivateProfileIntW(t.section.c_str(), t.updateKey.c_str(), 0, ini) + 1);

  std::set<WORD> used(stored.begin(), stored.end());
  used.insert(r.startIds.begin(), r.startIds.end());
  used.insert(r.outside.begin(), r.outside.end());
  // A deleted id is emptied after the new papers are written: giving it to
  // a new paper would empty that one.
  used.insert(r.deleted.begin(), r.deleted.end());
  for (int id : r.finalIds)
    if (id > 0) used.insert(static_cast<WORD>(id));
  WORD highest = r.highestId;
  for (WORD id : stored) highest = std::max(highest, id);

  // Number and format everything before writing anything.
  struct Write {
    WORD id;
    std::u16string value;
  };
  std::vector<Write> writes;
  std::vector<WORD> order;
  WORD cursor = t.firstId;
  for (int id : r.finalIds) {
    const std::vector<BYTE>* e = Edited(r, id);
    if (id > 0xFFFF) continue;
    WORD given;
    if (id < 0) {
      given = 0;
      // Counting on while the range lasts, then the lowest free id.
      for (WORD next = static_cast<WORD>(std::max<int>(highest, t.firstId - 1) + 1);
           highest < t.lastId && next <= t.lastId; ++next) {
        if (used.count(next)) continue;
        given = next;
        break;
      }
      for (; !given && cursor <= t.lastId; ++cursor)
        if (!used.count(cursor)) given = cursor;
      if (!given) {
        out.status = PaperStoreStatus::kNoFreeId;
        return out;
      }
      used.insert(given);
      highest = std::max(highest, given);
    } else {
      given = static_cast<WORD>(id);
      // A paper another process deleted meanwhile, and not changed here, is gone.
      if (!e && std::find(stored.begin(), stored.end(), given) == stored.end()) continue;
    }
    if (e) {
      std::u16string value;
      if (e->size() < t.recordSize || !t.formatRecord(e->data(), value)) {
        out.status = PaperStoreStatus::kBadRecord;
        return out;
      }
      writes.push_back({given, value});
    }
    if (std::find(order.begin(), order.end(), given) == order.end()) order.push_back(given);
  }
  auto keep = [&](WORD id) {
    if (std::find(stored.begin(), stored.end(), id) != stored.end() &&
        std::find(order.begin(), order.end(), id) == order.end() &&
        std::find(r.deleted.begin(), r.deleted.end(), id) == r.deleted.end())
      order.push_back(id);
  };
  for (WORD id : r.outside) keep(id);
  // Papers stored by others since the dialog opened.
  for (WORD id : stored)
    if (std::find(r.startIds.begin(), r.startIds.end(), id) == r.startIds.end()) keep(id);

  bool ok = true;
  const LPCWSTR section = t.section.c_str();
  for (const Write& w : writes) ok &= WritePrivateProfileStringW(section, KeyOf(t, w.id).c_str(), w.value.c_str(), ini) != FALSE;
  for (WORD id : r.deleted)
    if (std::find(order.begin(), order.end(), id) == order.end())
      ok &= WritePrivateProfileStringW(section, KeyOf(t, id).c_str(), u"", ini) != FALSE;
  std::u16string entry;
  for (WORD id : order) entry += Number(id) + u",";
  ok &= WritePrivateProfileStringW(section, t.entryKey.c_str(), entry.c_str(), ini) != FALSE;
  ok &= WritePrivateProfileStringW(section, t.countKey.c_str(), Number(static_cast<long long>(order.size())).c_str(), ini) != FALSE;
  ok &= WritePrivateProfileStringW(section, t.updateKey.c_str(), Number(update).c_str(), ini) != FALSE;
  out.status = ok ? PaperStoreStatus::kStored : PaperStoreStatus::kWriteFailed;
  out.ids = order;
  out.updateNo = update;
  return out;
}

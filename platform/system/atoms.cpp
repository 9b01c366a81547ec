#include "platform/system/atoms.h"

#include <map>
#include <mutex>
#include <string>

#include "platform/base/last_error.h"
#include "platform/strings/wide.h"

namespace {

struct Entry {
  std::u16string name;
  unsigned count;
};

std::mutex lock;
std::map<ATOM, Entry> atoms;

ATOM Find(std::u16string_view name) {
  for (const auto& [atom, e] : atoms)
    if (ze::EqualsNoCase(e.name, name)) return atom;
  return 0;
}

}  // namespace

ATOM GlobalAddAtomW(LPCWSTR name) {
  size_t n = name ? wcsnlen(name, 256) : 0;
  if (n == 0 || n > 255) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::lock_guard<std::mutex> hold(lock);
  if (ATOM a = Find(std::u16string_view(name, n))) {
    ++atoms[a].count;
    return a;
  }
  for (ATOM a = 0xC000; a != 0; ++a) {
    if (atoms.count(a)) continue;
    atoms[a] = Entry{std::u16string(name, n), 1};
    return a;
  }
  SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return 0;
}

ATOM GlobalFindAtomW(LPCWSTR name) {
  if (!name) return 0;
  std::lock_guard<std::mutex> hold(lock);
  return Find(std::u16string_view(name, wcsnlen(name, 256)));
}

ATOM GlobalDeleteAtom(ATOM atom) {
  std::lock_guard<std::mutex> hold(lock);
  auto it = atoms.find(atom);
  if (it == atoms.end()) return atom;
  if (--it->second.count == 0) atoms.erase(it);
  return 0;
}

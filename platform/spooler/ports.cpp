#include "platform/spooler/ports.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/last_error.h"
#include "platform/files/paths.h"
#include "platform/files/profile.h"
#include "platform/strings/wide.h"

namespace {

std::vector<std::pair<std::u16string, std::u16string>> Ports() {
  std::vector<std::pair<std::u16string, std::u16string>> ports = {
      {u"LPT1:", u"Local Port"}, {u"COM1:", u"Local Port"}, {u"FILE:", u"Local Port"}, {u"USB001", u"USB Monitor"}};
  ze::files::IniFile ini;
  if (ze::files::IniFile::Load(ze::files::MachineRoot() + "/ports.ini", ini))
    if (const auto* s = ini.Find(u"Ports"))
      for (const auto& [name, monitor] : s->entries) {
        bool replaced = false;
        for (auto& p : ports)
          if (ze::EqualsNoCase(p.first, name)) p.second = monitor, replaced = true;
        if (!replaced) ports.emplace_back(name, monitor);
      }
  return ports;
}

}  // namespace

BOOL EnumPortsW(LPWSTR, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed, LPDWORD returned) {
  if ((level != 1 && level != 2) || !needed || !returned) {
    SetLastError(level != 1 && level != 2 ? ERROR_INVALID_LEVEL : ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto ports = Ports();
  const size_t record = level == 1 ? sizeof(PORT_INFO_1W) : sizeof(PORT_INFO_2W);
  size_t total = record * ports.size();
  for (const auto& [name, monitor] : ports)
    total += (name.size() + 1 + (level == 2 ? monitor.size() + 1 : 0)) * sizeof(WCHAR);
  *needed = static_cast<DWORD>(total);
  *returned = 0;
  if (!buffer || size < total) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memset(buffer, 0, record * ports.size());
  auto* at = reinterpret_cast<LPWSTR>(buffer + record * ports.size());
  auto put = [&](const std::u16string& s) {
    LPWSTR text = at;
    std::memcpy(text, s.c_str(), (s.size() + 1) * sizeof(WCHAR));
    at += s.size() + 1;
    return text;
  };
  for (size_t i = 0; i < ports.size(); ++i) {
    if (level == 1) {
      reinterpret_cast<PORT_INFO_1W*>(buffer)[i].pName = put(ports[i].first);
    } else {
      auto& p = reinterpret_cast<PORT_INFO_2W*>(buffer)[i];
      p.pPortName = put(ports[i].first);
      p.pMonitorName = put(ports[i].second);
      p.fPortType = PORT_TYPE_WRITE;
    }
  }
  *returned = static_cast<DWORD>(ports.size());
  return TRUE;
}

#include "driver/common/job/printer_port.h"

#include <string_view>
#include <vector>

#include "platform/spooler/ports.h"
#include "platform/strings/wide.h"

bool PortBelongsToMonitor(LPCWSTR port, LPCWSTR monitor) {
  if (!port || !monitor) return false;
  DWORD needed = 0, count = 0;
  EnumPortsW(nullptr, 2, nullptr, 0, &needed, &count);
  std::vector<BYTE> buffer(needed ? needed : 1);
  if (!needed || !EnumPortsW(nullptr, 2, buffer.data(), needed, &needed, &count)) return false;
  const auto* ports = reinterpret_cast<const PORT_INFO_2W*>(buffer.data());
  for (DWORD i = 0; i < count; ++i)
    if (ports[i].pPortName && ze::EqualsNoCase(std::u16string_view(ports[i].pPortName), port))
      return ports[i].pMonitorName && ze::EqualsNoCase(std::u16string_view(ports[i].pMonitorName), monitor);
  return false;
}

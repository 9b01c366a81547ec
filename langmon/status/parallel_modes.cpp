// IEEE 1284 modes of parallel ports: each job runs in a hardware ECP mode
// when the port has one, and the port goes back to the mode it had after.

#include "langmon/status/status_monitor.h"
#include "platform/base/last_error.h"

namespace {

constexpr WORD kEcpHardwareInterrupt = 0x0200;
constexpr WORD kEcpHardware = 0x0100;
constexpr WORD kEcpSoftware = 0x0400;
constexpr WORD kRestore = 0x8000;

// Sends a control code through the lower port monitor's data call. The buffers travel as
// wide-string pointers, but their sizes are in bytes. The returned byte count is not passed on, so
// the two getters below start from zeroed buffers.
BOOL Control(StatusLmPort* port, DWORD code, const BYTE* in, DWORD in_size, BYTE* out, DWORD out_size) {
  if (!port->lower.pfnGetPrinterDataFromPort) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DWORD got = 0;
  return port->lower.pfnGetPrinterDataFromPort(port->lowerPort, code, nullptr,
                                               reinterpret_cast<LPWSTR>(const_cast<BYTE*>(in)), in_size,
                                               reinterpret_cast<LPWSTR>(out), out_size, &got);
}

BOOL GetIeee1284Mode(StatusLmPort* port, WORD& read, WORD& write) {
  BYTE mode[4] = {};
  if (!Control(port, IOCTL_IEEE1284_GET_MODE, nullptr, 0, mode, sizeof mode)) return FALSE;
  // The low byte comes first: bytes 00 02 give 0x0200.
  read = static_cast<WORD>(mode[0] | (mode[1] << 8));
  write = static_cast<WORD>(mode[2] | (mode[3] << 8));
  return TRUE;
}

BOOL GetParallelDeviceCaps(StatusLmPort* port, WORD& caps) {
  BYTE out[2] = {};
  if (!Control(port, IOCTL_PAR_GET_DEVICE_CAPS, nullptr, 0, out, sizeof out)) return FALSE;
  caps = static_cast<WORD>(out[0] | (out[1] << 8));
  return TRUE;
}

// If the mode cannot be read, the values saved before stay in place.
void SaveCurrentMode(StatusLmPort* port) {
  WORD read = 0, write = 0;
  if (GetIeee1284Mode(port, read, write)) {
    port->lpt.savedRead = read;
    port->lpt.savedWrite = write;
  }
}

}  // namespace

void InitParallelModes(StatusLmPort* port) {
  port->lpt = ParallelModes();
  if (port->kind != kKindLpt) return;
  SaveCurrentMode(port);
  // With caps at 0, NegotiateIeee1284Mode matches no mode and returns TRUE without touching the
  // port.
  if (!GetParallelDeviceCaps(port, port->lpt.caps)) port->lpt.caps = 0;
}

// The first matching bit wins, so caps of 0x0300 choose 0x0200, the interrupt mode. A hardware
// request saves the current mode before switching, so each job's switch needs its restore before
// the next one; otherwise the saved mode would be the switched one.
BOOL NegotiateIeee1284Mode(StatusLmPort* port, WORD request) {
  WORD read, write;
  if (request & kEcpHardwareInterrupt) {
    read = write = kEcpHardwareInterrupt;
    SaveCurrentMode(port);
  } else if (request & kEcpHardware) {
    read = write = kEcpHardware;
    SaveCurrentMode(port);
  } else if (request & kEcpSoftware) {
    return TRUE;  // software ECP gains nothing over what the port does
  } else if (port->lpt.switched && (request & kRestore)) {
    read = port->lpt.savedRead;
    write = port->lpt.savedWrite;
  } else {
    return TRUE;
  }
  BYTE in[4] = {static_cast<BYTE>(read), static_cast<BYTE>(read >> 8), static_cast<BYTE>(write),
                static_cast<BYTE>(write >> 8)};
  BYTE out[4];
  if (!Control(port, IOCTL_IEEE1284_NEGOTIATE, in, sizeof in, out, sizeof out)) return FALSE;
  // Reached only after the port accepted the mode. A failed restore thus leaves the flag set, and
  // a later restore is still carried out.
  port->lpt.switched = !(request & kRestore);
  return TRUE;
}

void SwitchParallelModeForJob(StatusLmPort* port) {
  if (port->kind == kKindLpt) NegotiateIeee1284Mode(port, port->lpt.caps);
}

void RestoreParallelMode(StatusLmPort* port) {
  if (port->kind == kKindLpt) NegotiateIeee1284Mode(port, kRestore);
}

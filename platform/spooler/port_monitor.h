#pragma once
// The port monitor below a language monitor: its MONITOR2 table (OpenPort,
// StartDocPort, WritePort, ReadPort, EndDocPort, ClosePort,
// GetPrinterDataFromPort, SetPortTimeOuts).
//
// A port's name picks its kind: "LPT..." a parallel port, "USB..." or
// "ZR1USB..." a USB port, anything else a port without device controls. The
// kind decides which device-control codes it answers: a parallel port the
// IEEE 1284 and parallel codes (0x16xxxx) and the serial time-outs
// (0x1B0020, 0x1B001C, kept by the port itself); a USB port the device ID,
// the soft reset and the vendor command. Others give ERROR_INVALID_FUNCTION.
//
// A port is opened by one caller at a time across the processes of a
// machine root, as its device would be: a second OpenPort of the same name
// (without regard to case) fails with ERROR_BUSY until the first is closed.
//
// Where a port's bytes go is its target, registered by the host:
//   "tcp:HOST:PORT"  a printer on a TCP socket speaking the link of
//                    platform/spooler/port_link.h, over two connections: one
//                    for writes, one for reads and device controls, so that a
//                    read waiting out its time-out holds up no write (the two
//                    sides of a bidirectional port). A write of any size goes
//                    as requests of at most the link's payload. A lost link
//                    fails the call with ERROR_DEVICE_NOT_CONNECTED and is made
//                    again at the next one
//   "file:PATH"      a device file (or any file): reads and writes wait with
//                    poll; the device ID comes from a printer-class device
//   "null"           reads every byte at once and never has anything to say
// Reads and writes time out as the port's COMMTIMEOUTS say (total constant
// plus multiplier per byte; 500 ms for reads and 5000 ms for writes until a
// monitor sets them); a read that times out gives TRUE with no bytes, a
// write FALSE with ERROR_TIMEOUT and the bytes taken before. A device that
// does not answer at all fails reads and device controls with
// ERROR_DEVICE_NOT_CONNECTED after the read time-out. The time-outs run on
// the clock of platform/sync/clock.h.
//
// Every call is recorded (writes and reads by their sizes only).

#include <string>
#include <string_view>
#include <vector>

#include "platform/base/types.h"
#include "platform/spooler/monitor.h"

namespace ze::spooler {

// False for a target that does not parse. An empty target removes the port.
bool SetPortTarget(std::u16string_view port, std::string_view target);

// The table and the monitor handle a spooler hands to OpenPortEx.
MONITOR2* PortMonitorTable();
HANDLE PortMonitorHandle();

struct PortCall {
  std::string entry;  // "OpenPort", "WritePort", "GetPrinterDataFromPort", ...
  std::u16string port;
  DWORD code = 0;     // device-control code
  DWORD size = 0;     // bytes offered or asked for
  DWORD count = 0;    // bytes written, read or returned
  BOOL result = FALSE;
  DWORD error = 0;    // last error on failure
  std::vector<BYTE> input;  // device-control input
  COMMTIMEOUTS timeouts{};  // SetPortTimeOuts, IOCTL_SERIAL_SET_TIMEOUTS
  ULONGLONG start_tick = 0, end_tick = 0;  // GetTickCount64 as the call began and ended
};
// The calls recorded since the last take (the newest 100 000 at most).
std::vector<PortCall> TakePortCalls();

}  // namespace ze::spooler

// Network printers are found and polled through the maker's network-port
// and SNMP client modules, which this build does not load: no port is taken
// for a network printer, and ports named by a bare IPv4 address run without
// printer dialogue.

#include "langmon/status/status_monitor.h"

BOOL ResolvePortAddress(StatusLmPort*) { return FALSE; }
BOOL ReadNetworkCapability(StatusLmPort*) { return FALSE; }
BOOL ReadSnmpStatus(StatusLmPort*, DWORD&, DWORD&, DWORD&) { return FALSE; }

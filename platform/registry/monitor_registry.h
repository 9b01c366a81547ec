#pragma once
// The registry functions a spooler lends its monitors (MONITORREG), over
// the store of platform/registry/registry.h: create, open and close keys;
// query, set and delete values; HKEY_CURRENT_USER and volatile keys
// included. Key handles are the predefined roots or keys these functions
// opened. Enumeration, key information and key deletion are not offered
// (ERROR_CALL_NOT_IMPLEMENTED).

#include "platform/spooler/monitor.h"

namespace ze::registry {

PMONITORREG MonitorRegistry();

}  // namespace ze::registry

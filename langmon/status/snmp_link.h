#pragma once
// What a port shares with the SNMP client's thread: the request records
// handed to the client and the copy of the last reply (network.cpp).

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "standins/snmpclient/snmpc_records.h"

struct SnmpRequestRecord;

struct SnmpLink {
  std::mutex lock;
  std::condition_variable changed;
  uint32_t sequence = 0;     // of the request the port waits for
  bool outstanding = false;  // a request was posted and not yet waited out
  bool inFlight = false;    // the client has not yet answered it
  bool arrived = false;
  DWORD replyError = 0;
  std::vector<BYTE> reply;  // SnmpcMessage, its variables, their OIDs and values
  std::set<SnmpRequestRecord*> records;
};

struct SnmpRequestRecord {
  SnmpLink* link;
  uint32_t sequence;
  std::string oid;
  std::vector<BYTE> value;
  SnmpcVariable variable{};
  SnmpcMessage message{};
  std::string address;
  DWORD variableCount = 0;
};


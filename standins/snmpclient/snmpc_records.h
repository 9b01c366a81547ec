#pragma once
// The records the SNMP client module and its callers exchange: one message
// of 88 bytes and its variables of 24 bytes each. The request a caller
// builds and the reply the client hands back have the same layout.

#include <cstddef>

#include "platform/base/types.h"

struct SnmpcMessage;
// Called on the client's thread: once per accepted message, with the reply
// or with null when the client gave up on it.
typedef void (*SnmpcCompletion)(void* context, SnmpcMessage* reply);

struct SnmpcVariable {
  char* oid;       // dotted text, NUL-terminated
  DWORD type;      // ASN.1 tag; requests use 5 (NULL)
  DWORD length;    // value bytes
  BYTE* value;     // not terminated
};

struct SnmpcMessage {
  const char* address;  // the target's IP address text
  WORD reserved1;
  WORD pad1;
  DWORD pdu_type;  // 160 get, 161 get-next, 163 set
  DWORD reserved2;
  DWORD pad2;
  ULONGLONG reserved3;
  DWORD time_total;     // 5000
  DWORD time_wait;      // 3000
  DWORD time_interval;  // 1000
  DWORD reserved4;
  DWORD error_status;  // the reply's SNMP error-status
  DWORD reserved5[2];
  DWORD variable_count;
  SnmpcVariable* variables;
  SnmpcCompletion completion;
  void* context;
};
static_assert(sizeof(SnmpcVariable) == 24 && offsetof(SnmpcVariable, type) == 8 &&
              offsetof(SnmpcVariable, length) == 12 && offsetof(SnmpcVariable, value) == 16);
static_assert(sizeof(SnmpcMessage) == 88 && offsetof(SnmpcMessage, pdu_type) == 12 &&
              offsetof(SnmpcMessage, time_total) == 32 && offsetof(SnmpcMessage, time_wait) == 36 &&
              offsetof(SnmpcMessage, time_interval) == 40 && offsetof(SnmpcMessage, error_status) == 48 &&
              offsetof(SnmpcMessage, variable_count) == 60 && offsetof(SnmpcMessage, variables) == 64 &&
              offsetof(SnmpcMessage, completion) == 72 && offsetof(SnmpcMessage, context) == 80);

constexpr DWORD kSnmpcGet = 160, kSnmpcGetNext = 161, kSnmpcSet = 163;
constexpr DWORD kSnmpcMaxVariables = 64;

// Results of ZepSnmpc_PostSnmpMessage below 0.
constexpr int kSnmpcNoTarget = -1;     // the target cannot be reached
constexpr int kSnmpcBadSession = -2;
constexpr int kSnmpcNoMemory = -3;
constexpr int kSnmpcTooBig = -4;
constexpr int kSnmpcBadMessage = -5;
constexpr int kSnmpcBadVariable = -6;
constexpr int kSnmpcUnsupported = -7;
constexpr int kSnmpcSendFailed = -8;

typedef int (*PFN_ZepSnmpc_OpenPort)(int, int);
typedef int (*PFN_ZepSnmpc_PostSnmpMessage)(int, SnmpcMessage*);
typedef int (*PFN_ZepSnmpc_ClosePort)(int);

#pragma once
// An SNMP v1/v2c client session over net-snmp: asynchronous get and
// get-next, answered on a reader thread of the session's own.
//
// Every request sent is answered exactly once through its callback: with
// the reply, or with null when its time and retries ran out or the session
// closed first. Callbacks run on the reader thread (or on the closing
// thread for the requests a close drops) and never after Close returned.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ze::net {

struct SnmpValue {
  std::string oid;    // dotted decimal
  uint8_t type = 0;   // ASN.1 tag of the value
  std::string bytes;  // octet strings as they are, numbers as decimal text
};

struct SnmpReply {
  int32_t error_status = 0;
  int32_t error_index = 0;
  std::vector<SnmpValue> values;
};

constexpr int kSnmpGet = 0xA0;
constexpr int kSnmpGetNext = 0xA1;

class SnmpSession {
 public:
  using Callback = std::function<void(const SnmpReply* reply)>;

  // target: "host" or "host:port" (UDP). Null when the session cannot open.
  static std::unique_ptr<SnmpSession> Open(const std::string& target, const std::string& community, int timeout_ms,
                                           int retries);
  virtual ~SnmpSession() = default;
  // Sends a request for the OIDs (dotted decimal); false when it could not
  // be sent (no callback then).
  virtual bool Send(int pdu_type, const std::vector<std::string>& oids, Callback done) = 0;
  // Stops the reader; requests still open are answered with null.
  virtual void Close() = 0;
};

// Dotted decimal to numbers; false for anything else or more than 128 parts.
bool ParseOid(const std::string& text, std::vector<uint32_t>& parts);

}  // namespace ze::net

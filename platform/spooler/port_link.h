#pragma once
// The link between the port monitor stand-in and a printer on a TCP socket.
// It carries the transfers of a USB or parallel port, each a request with
// an answer: a write learns how many bytes the printer took, a read gets
// what the printer had to say, a device-control request its reply. So a
// write reports exactly the bytes the printer kept, and a printer that goes
// away loses none that were reported. All numbers are 32-bit little-endian.
//
//   request: op, wait_ms, a, b, payload length, payload
//   answer:  status, value, payload length, payload
//
// wait_ms is how long the printer may hold the request before it answers
// that nothing happened (0: answer at once; the stand-in then lets its own
// clock run the time-out).
//   kHello    first request on a connection; kOk when the printer takes it
//   kOut      payload: data; value: bytes taken (kOk), or bytes taken before
//             the printer stopped taking more (kStall)
//   kIn       a: the most bytes wanted; payload: the bytes (may be empty);
//             kNoResponse when the device does not answer at all
//   kControl  a: control code, b: the most output bytes, payload: input;
//             payload of the answer: output; kError with value: Win32 error;
//             kNoResponse as for kIn

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/base/types.h"

namespace ze::portlink {

enum Op : uint32_t { kHello = 1, kOut = 2, kIn = 3, kControl = 4 };
enum Status : uint32_t { kOk = 0, kStall = 1, kNoResponse = 2, kError = 3 };

constexpr size_t kRequestHeaderSize = 20;
constexpr size_t kAnswerHeaderSize = 12;
constexpr uint32_t kMaxPayload = 1u << 20;

struct Request {
  uint32_t op = 0, wait_ms = 0, a = 0, b = 0;
  std::vector<BYTE> payload;
};
struct Answer {
  uint32_t status = kOk, value = 0;
  std::vector<BYTE> payload;
};

inline void PutU32(BYTE* p, uint32_t v) {
  p[0] = static_cast<BYTE>(v);
  p[1] = static_cast<BYTE>(v >> 8);
  p[2] = static_cast<BYTE>(v >> 16);
  p[3] = static_cast<BYTE>(v >> 24);
}
inline uint32_t GetU32(const BYTE* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Whole frames on a connected socket. `timeout_ms` bounds the wait for the
// first byte and every later one (machine clock); false on a closed or
// broken connection, a time-out, or a payload above kMaxPayload.
bool SendRequest(int fd, const Request& r);
// `head`'s words with this payload in place of its own (not copied).
bool SendRequest(int fd, const Request& head, const BYTE* payload, size_t size);
bool ReceiveRequest(int fd, Request& r, int timeout_ms);
bool SendAnswer(int fd, const Answer& a);
bool ReceiveAnswer(int fd, Answer& a, int timeout_ms);

}  // namespace ze::portlink

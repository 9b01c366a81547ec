#include "platform/spooler/port_link.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace ze::portlink {
namespace {

bool SendAll(int fd, const BYTE* data, size_t n) {
  while (n > 0) {
    ssize_t k = ::send(fd, data, n, MSG_NOSIGNAL);
    if (k < 0 && errno == EINTR) continue;
    if (k <= 0) return false;
    data += k;
    n -= static_cast<size_t>(k);
  }
  return true;
}

bool ReceiveAll(int fd, BYTE* data, size_t n, int timeout_ms) {
  while (n > 0) {
    struct pollfd p = {fd, POLLIN, 0};
    int r = ::poll(&p, 1, timeout_ms);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    ssize_t k = ::recv(fd, data, n, 0);
    if (k < 0 && errno == EINTR) continue;
    if (k <= 0) return false;
    data += k;
    n -= static_cast<size_t>(k);
  }
  return true;
}

bool SendFrame(int fd, const uint32_t* words, size_t count, const std::vector<BYTE>& payload) {
  std::vector<BYTE> frame(count * 4 + payload.size());
  for (size_t i = 0; i < count; ++i) PutU32(&frame[i * 4], words[i]);
  std::copy(payload.begin(), payload.end(), frame.begin() + static_cast<long>(count * 4));
  return SendAll(fd, frame.data(), frame.size());
}

bool ReceiveFrame(int fd, uint32_t* words, size_t count, std::vector<BYTE>& payload, int timeout_ms) {
  BYTE head[kRequestHeaderSize];
  if (!ReceiveAll(fd, head, count * 4, timeout_ms)) return false;
  for (size_t i = 0; i < count; ++i) words[i] = GetU32(&head[i * 4]);
  uint32_t length = words[count - 1];
  if (length > kMaxPayload) return false;
  payload.resize(length);
  return length == 0 || ReceiveAll(fd, payload.data(), length, timeout_ms);
}

}  // namespace

bool SendRequest(int fd, const Request& r) {
  uint32_t words[] = {r.op, r.wait_ms, r.a, r.b, static_cast<uint32_t>(r.payload.size())};
  return SendFrame(fd, words, 5, r.payload);
}

bool ReceiveRequest(int fd, Request& r, int timeout_ms) {
  uint32_t words[5];
  if (!ReceiveFrame(fd, words, 5, r.payload, timeout_ms)) return false;
  r.op = words[0];
  r.wait_ms = words[1];
  r.a = words[2];
  r.b = words[3];
  return true;
}

bool SendAnswer(int fd, const Answer& a) {
  uint32_t words[] = {a.status, a.value, static_cast<uint32_t>(a.payload.size())};
  return SendFrame(fd, words, 3, a.payload);
}

bool ReceiveAnswer(int fd, Answer& a, int timeout_ms) {
  uint32_t words[3];
  if (!ReceiveFrame(fd, words, 3, a.payload, timeout_ms)) return false;
  a.status = words[0];
  a.value = words[1];
  return true;
}

}  // namespace ze::portlink

/*
 * Frames requests and answers as 32-bit words followed by a payload, over a connected stream
 * socket. A request has five words and an answer three; both go through SendFrame and
 * ReceiveFrame, which take the last word as the payload length. A false result can leave the
 * stream in the middle of a frame, so the connection is of no further use to the caller.
 */
#include "platform/spooler/port_link.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>

namespace ze::portlink {
namespace {

// A peer that closed (recv gives 0) fails like an error, and the time-out starts anew for each
// chunk received.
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

// The header and the payload in one call, the payload never copied.
bool SendFrame(int fd, const uint32_t* words, size_t count, const BYTE* payload, size_t size) {
  BYTE head[kRequestHeaderSize];
  for (size_t i = 0; i < count; ++i) PutU32(&head[i * 4], words[i]);
  struct iovec parts[2] = {{head, count * 4}, {const_cast<BYTE*>(payload), size}};
  struct msghdr m {};
  m.msg_iov = parts;
  m.msg_iovlen = size ? 2 : 1;
  while (m.msg_iovlen > 0) {
    ssize_t k = ::sendmsg(fd, &m, MSG_NOSIGNAL);
    if (k < 0 && errno == EINTR) continue;
    if (k <= 0) return false;
    auto sent = static_cast<size_t>(k);
    // sendmsg may stop anywhere: with a 20-byte header and 100 payload bytes, 50 sent drops the
    // header part and leaves the payload at offset 30 with 70 to go.
    while (m.msg_iovlen > 0 && sent >= m.msg_iov[0].iov_len) {
      sent -= m.msg_iov[0].iov_len;
      ++m.msg_iov;
      --m.msg_iovlen;
    }
    if (m.msg_iovlen > 0) {
      m.msg_iov[0].iov_base = static_cast<BYTE*>(m.msg_iov[0].iov_base) + sent;
      m.msg_iov[0].iov_len -= sent;
    }
  }
  return true;
}

bool ReceiveFrame(int fd, uint32_t* words, size_t count, std::vector<BYTE>& payload, int timeout_ms) {
  BYTE head[kRequestHeaderSize];
  if (!ReceiveAll(fd, head, count * 4, timeout_ms)) return false;
  for (size_t i = 0; i < count; ++i) words[i] = GetU32(&head[i * 4]);
  uint32_t length = words[count - 1];
  // Checked before the resize, so a length read from the peer cannot make this side allocate more
  // than 1 MiB.
  if (length > kMaxPayload) return false;
  payload.resize(length);
  return length == 0 || ReceiveAll(fd, payload.data(), length, timeout_ms);
}

}  // namespace

bool SendRequest(int fd, const Request& r) { return SendRequest(fd, r, r.payload.data(), r.payload.size()); }

bool SendRequest(int fd, const Request& head, const BYTE* payload, size_t size) {
  if (size > kMaxPayload) return false;
  uint32_t words[] = {head.op, head.wait_ms, head.a, head.b, static_cast<uint32_t>(size)};
  return SendFrame(fd, words, 5, payload, size);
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
  return SendFrame(fd, words, 3, a.payload.data(), a.payload.size());
}

bool ReceiveAnswer(int fd, Answer& a, int timeout_ms) {
  uint32_t words[3];
  if (!ReceiveFrame(fd, words, 3, a.payload, timeout_ms)) return false;
  a.status = words[0];
  a.value = words[1];
  return true;
}

}  // namespace ze::portlink

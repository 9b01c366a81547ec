// Winsock over POSIX sockets.

#include "platform/net/winsock.h"

#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>

namespace {

// The kernel's interface flags (net/if.h, whose names clash with Winsock's).
constexpr unsigned kLinuxUp = 0x1, kLinuxBroadcast = 0x2, kLinuxLoopback = 0x8, kLinuxPointToPoint = 0x10,
                   kLinuxMulticast = 0x1000;

thread_local int last_wsa_error = 0;
std::atomic<int> startups{0};

std::mutex& ListLock() {
  static std::mutex m;
  return m;
}
std::optional<std::vector<ze::net::Interface>>& TestList() {
  static std::optional<std::vector<ze::net::Interface>> list;
  return list;
}

int WsaFail(int error) {
  last_wsa_error = error;
  return SOCKET_ERROR;
}

}  // namespace

namespace ze::net {

void SetInterfaceListForTests(std::optional<std::vector<Interface>> list) {
  std::lock_guard<std::mutex> lock(ListLock());
  TestList() = std::move(list);
}

bool IsStarted() { return startups.load() > 0; }

void SetLastWsaError(int error) { last_wsa_error = error; }

std::vector<Interface> InterfaceList() {
  {
    std::lock_guard<std::mutex> lock(ListLock());
    if (TestList()) return *TestList();
  }
  std::vector<Interface> out;
  ifaddrs* all = nullptr;
  if (getifaddrs(&all) != 0) return out;
  for (ifaddrs* a = all; a; a = a->ifa_next) {
    if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET) continue;
    Interface i{};
    if (a->ifa_flags & kLinuxUp) i.flags |= IFF_UP;
    if (a->ifa_flags & kLinuxBroadcast) i.flags |= IFF_BROADCAST;
    if (a->ifa_flags & kLinuxLoopback) i.flags |= IFF_LOOPBACK;
    if (a->ifa_flags & kLinuxPointToPoint) i.flags |= IFF_POINTTOPOINT;
    if (a->ifa_flags & kLinuxMulticast) i.flags |= IFF_MULTICAST;
    std::memcpy(i.address, &reinterpret_cast<sockaddr_in*>(a->ifa_addr)->sin_addr, 4);
    out.push_back(i);
  }
  freeifaddrs(all);
  return out;
}

}  // namespace ze::net

extern "C" {

int WSAStartup(WORD version, LPWSADATA data) {
  if (!data) return WSAEFAULT;
  if ((version & 0xFF) < 1) return WSAVERNOTSUPPORTED;
  std::memset(data, 0, sizeof *data);
  // The version the caller will use: the one asked for, up to ours.
  data->wVersion = (version & 0xFF) > 2 || ((version & 0xFF) == 2 && (version >> 8) > 2) ? 0x0202 : version;
  data->wHighVersion = 0x0202;
  std::strcpy(data->szDescription, "WinSock 2.0");
  std::strcpy(data->szSystemStatus, "Running");
  ++startups;
  return 0;
}

int WSACleanup() {
  int n = startups.load();
  while (n > 0 && !startups.compare_exchange_weak(n, n - 1)) {
  }
  if (n <= 0) return WsaFail(WSANOTINITIALISED);
  return 0;
}

int WSAGetLastError() { return last_wsa_error; }

SOCKET WSASocketA(int af, int type, int protocol, LPWSAPROTOCOL_INFOA, GROUP, DWORD) {
  if (startups.load() <= 0) {
    last_wsa_error = WSANOTINITIALISED;
    return INVALID_SOCKET;
  }
  if (af != ZE_AF_INET || type != ZE_SOCK_DGRAM || (protocol != ZE_IPPROTO_UDP && protocol != 0)) {
    last_wsa_error = WSAEINVAL;
    return INVALID_SOCKET;
  }
  int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
  if (fd < 0) {
    last_wsa_error = WSAEINVAL;
    return INVALID_SOCKET;
  }
  return static_cast<SOCKET>(fd);
}

int WSAIoctl(SOCKET s, DWORD code, LPVOID, DWORD, LPVOID out, DWORD out_size, LPDWORD returned, LPWSAOVERLAPPED,
             LPWSAOVERLAPPED_COMPLETION_ROUTINE) {
  if (s == INVALID_SOCKET) return WsaFail(WSAENOTSOCK);
  if (code != SIO_GET_INTERFACE_LIST) return WsaFail(WSAEOPNOTSUPP);
  if (!out || !returned) return WsaFail(WSAEFAULT);
  std::vector<ze::net::Interface> list = ze::net::InterfaceList();
  size_t room = out_size / sizeof(INTERFACE_INFO);
  if (room == 0 && !list.empty()) return WsaFail(WSAEFAULT);
  size_t n = std::min(room, list.size());
  auto* records = static_cast<INTERFACE_INFO*>(out);
  for (size_t i = 0; i < n; ++i) {
    INTERFACE_INFO r{};
    r.iiFlags = list[i].flags;
    r.iiAddress.AddressIn.sin_family = ZE_AF_INET;
    std::memcpy(r.iiAddress.AddressIn.sin_addr, list[i].address, 4);
    std::memcpy(&records[i], &r, sizeof r);
  }
  *returned = static_cast<DWORD>(n * sizeof(INTERFACE_INFO));
  return 0;
}

int closesocket(SOCKET s) {
  if (s == INVALID_SOCKET || close(static_cast<int>(s)) != 0) return WsaFail(WSAENOTSOCK);
  return 0;
}

}  // extern "C"

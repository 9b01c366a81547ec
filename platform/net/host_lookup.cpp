#include "platform/net/host_lookup.h"

#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace ze::net {

bool SystemHostName(std::string& name) {
  char buf[HOST_NAME_MAX + 1] = {};
  if (::gethostname(buf, sizeof buf - 1) != 0) return false;
  name = buf;
  return true;
}

std::vector<std::array<uint8_t, 4>> SystemIPv4Addresses(const std::string& name) {
  std::vector<std::array<uint8_t, 4>> out;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  if (getaddrinfo(name.c_str(), nullptr, &hints, &list) != 0) return out;
  for (addrinfo* a = list; a; a = a->ai_next) {
    std::array<uint8_t, 4> address;
    std::memcpy(address.data(), &reinterpret_cast<sockaddr_in*>(a->ai_addr)->sin_addr, 4);
    if (std::find(out.begin(), out.end(), address) == out.end()) out.push_back(address);
  }
  freeaddrinfo(list);
  return out;
}

std::vector<std::array<uint8_t, 6>> SystemAdapterAddresses() {
  std::vector<std::array<uint8_t, 6>> out;
  ifaddrs* all = nullptr;
  if (getifaddrs(&all) != 0) return out;
  for (ifaddrs* a = all; a; a = a->ifa_next) {
    if (!a->ifa_addr || a->ifa_addr->sa_family != AF_PACKET || (a->ifa_flags & IFF_LOOPBACK)) continue;
    auto* ll = reinterpret_cast<sockaddr_ll*>(a->ifa_addr);
    if (ll->sll_halen != 6) continue;
    std::array<uint8_t, 6> mac;
    std::memcpy(mac.data(), ll->sll_addr, 6);
    out.push_back(mac);
  }
  freeifaddrs(all);
  return out;
}

}  // namespace ze::net

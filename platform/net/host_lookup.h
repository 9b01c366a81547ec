#pragma once
// The C library's host name and IPv4 look-up, apart from the Winsock names
// of hosts.h that shadow them.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace ze::net {

bool SystemHostName(std::string& name);
std::vector<std::array<uint8_t, 4>> SystemIPv4Addresses(const std::string& name);
// Hardware addresses of the network adapters other than loopback.
std::vector<std::array<uint8_t, 6>> SystemAdapterAddresses();

}  // namespace ze::net

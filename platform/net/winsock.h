#pragma once
// Winsock 2, as much as the language monitors use: start-up, UDP sockets
// and the interface list of SIO_GET_INTERFACE_LIST.
//
// The interface list comes from getifaddrs (IPv4 interfaces only), in the
// 76-byte INTERFACE_INFO records of the wire format. A test sets the list
// itself: a test machine may have only loopback.

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/base/types.h"

typedef UINT_PTR SOCKET;
#define INVALID_SOCKET (~static_cast<SOCKET>(0))
#define SOCKET_ERROR (-1)

#define WSADESCRIPTION_LEN 256
#define WSASYS_STATUS_LEN 128
struct WSADATA {
  WORD wVersion;
  WORD wHighVersion;
  unsigned short iMaxSockets;
  unsigned short iMaxUdpDg;
  char* lpVendorInfo;
  char szDescription[WSADESCRIPTION_LEN + 1];
  char szSystemStatus[WSASYS_STATUS_LEN + 1];
};
typedef WSADATA* LPWSADATA;

// Interface flags of INTERFACE_INFO.
#define IFF_UP 0x1u
#define IFF_BROADCAST 0x2u
#define IFF_LOOPBACK 0x4u
#define IFF_POINTTOPOINT 0x8u
#define IFF_MULTICAST 0x10u

#pragma pack(push, 4)
struct ZE_SOCKADDR_IN {
  int16_t sin_family;
  uint16_t sin_port;
  uint8_t sin_addr[4];
  char sin_zero[8];
};
// sockaddr_gen: room for the IPv6 form, of which only the IPv4 one is used.
union sockaddr_gen {
  ZE_SOCKADDR_IN AddressIn;
  uint8_t Room[24];
};
struct INTERFACE_INFO {
  uint32_t iiFlags;
  sockaddr_gen iiAddress;
  sockaddr_gen iiBroadcastAddress;
  sockaddr_gen iiNetmask;
};
#pragma pack(pop)
static_assert(sizeof(sockaddr_gen) == 24 && sizeof(INTERFACE_INFO) == 76);

#define SIO_GET_INTERFACE_LIST 0x4004747Fu
#define ZE_AF_INET 2
#define ZE_SOCK_DGRAM 2
#define ZE_IPPROTO_UDP 17

#define WSAEFAULT 10014L
#define WSAEINVAL 10022L
#define WSAENOTSOCK 10038L
#define WSAEOPNOTSUPP 10045L
#define WSASYSNOTREADY 10091L
#define WSAVERNOTSUPPORTED 10092L
#define WSANOTINITIALISED 10093L

typedef void* LPWSAPROTOCOL_INFOA;
typedef void* LPWSAOVERLAPPED;
typedef void* LPWSAOVERLAPPED_COMPLETION_ROUTINE;
typedef unsigned int GROUP;

extern "C" {
int WSAStartup(WORD version, LPWSADATA data);
int WSACleanup();
int WSAGetLastError();
SOCKET WSASocketA(int af, int type, int protocol, LPWSAPROTOCOL_INFOA info, GROUP group, DWORD flags);
// SIO_GET_INTERFACE_LIST alone: fills whole records while they fit;
// WSAEFAULT when not even one does.
int WSAIoctl(SOCKET s, DWORD code, LPVOID in, DWORD in_size, LPVOID out, DWORD out_size, LPDWORD returned,
             LPWSAOVERLAPPED overlapped, LPWSAOVERLAPPED_COMPLETION_ROUTINE completion);
int closesocket(SOCKET s);
}

namespace ze::net {

struct Interface {
  uint32_t flags;      // IFF_*
  uint8_t address[4];  // IPv4
};

// Replaces the machine's interface list until called with nullopt.
void SetInterfaceListForTests(std::optional<std::vector<Interface>> list);
std::vector<Interface> InterfaceList();

// Whether WSAStartup holds more than WSACleanup released.
bool IsStarted();
void SetLastWsaError(int error);

}  // namespace ze::net

#pragma once
// The Winsock 1.1 host calls: the machine's name and its IPv4 addresses
// (getaddrinfo), and the NetBIOS adapter status that gives the network
// adapters' hardware addresses (getifaddrs). A test sets the host and the
// adapters itself: a test machine's network is whatever it is.

#include <array>
#include <cstdint>
#include <optional>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/types.h"

#define WSAHOST_NOT_FOUND 11001L
#define ZE_AF_INET_HOST 2

// The C library has calls and a record of these names with other shapes:
// ours take Winsock's shapes under their own link names.
#define hostent ze_hostent
#define gethostname ze_gethostname
#define gethostbyname ze_gethostbyname

struct hostent {
  char* h_name;
  char** h_aliases;
  short h_addrtype;
  short h_length;
  char** h_addr_list;
};

// 0, or SOCKET_ERROR with WSAGetLastError (WSAEFAULT: the name does not
// fit; WSANOTINITIALISED).
int gethostname(char* name, int size);
// IPv4 only; null with WSAHOST_NOT_FOUND. The record belongs to the calling
// thread until its next call.
hostent* gethostbyname(const char* name);

// NetBIOS: the three commands the adapter status needs.
#define NCBRESET 0x32
#define NCBASTAT 0x33
#define NCBENUM 0x37
#define NRC_GOODRET 0x00
#define NRC_BUFLEN 0x01
#define NRC_ILLCMD 0x03
#define NRC_BRIDGE 0x23
#define MAX_LANA 254

struct NCB {
  UCHAR ncb_command;
  UCHAR ncb_retcode;
  UCHAR ncb_lsn;
  UCHAR ncb_num;
  UCHAR* ncb_buffer;
  WORD ncb_length;
  UCHAR ncb_callname[16];
  UCHAR ncb_name[16];
  UCHAR ncb_rto;
  UCHAR ncb_sto;
  void (*ncb_post)(NCB*);
  UCHAR ncb_lana_num;
  UCHAR ncb_cmd_cplt;
  UCHAR ncb_reserve[18];
  HANDLE ncb_event;
};
typedef NCB* PNCB;

struct LANA_ENUM {
  UCHAR length;
  UCHAR lana[MAX_LANA + 1];
};

struct ADAPTER_STATUS {
  UCHAR adapter_address[6];
  UCHAR rev_major;
  UCHAR reserved0;
  UCHAR adapter_type;
  UCHAR rev_minor;
  WORD duration;
  WORD frmr_recv;
  WORD frmr_xmit;
  WORD iframe_recv_err;
  WORD xmit_aborts;
  DWORD xmit_success;
  DWORD recv_success;
  WORD iframe_xmit_err;
  WORD recv_buff_unavail;
  WORD t1_timeouts;
  WORD ti_timeouts;
  DWORD reserved1;
  WORD free_ncbs;
  WORD max_cfg_ncbs;
  WORD max_ncbs;
  WORD xmit_buf_unavail;
  WORD max_dgram_size;
  WORD pending_sess;
  WORD max_cfg_sess;
  WORD max_sess;
  WORD max_sess_pkt_size;
  WORD name_count;
};
static_assert(sizeof(ADAPTER_STATUS) == 60);

// NCBENUM lists one LAN adapter number per network adapter with a hardware
// address; NCBRESET on such a number succeeds; NCBASTAT for the call name
// "*" fills the ADAPTER_STATUS (no names follow). Answers ncb_retcode.
UCHAR Netbios(PNCB ncb);

namespace ze::net {

struct TestHost {
  std::string name;
  std::vector<std::array<uint8_t, 4>> addresses;  // empty: the name does not resolve
};
// Replaces the machine's name and its addresses until called with nullopt.
void SetHostForTests(std::optional<TestHost> host);
// Replaces the adapters' hardware addresses until called with nullopt.
void SetAdaptersForTests(std::optional<std::vector<std::array<uint8_t, 6>>> adapters);

}  // namespace ze::net

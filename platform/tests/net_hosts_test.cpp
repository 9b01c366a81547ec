#include <gtest/gtest.h>

#include <cstring>

#include "platform/net/hosts.h"
#include "platform/net/winsock.h"

namespace {

TEST(NetHosts, StartUpReportsTheVersionAskedFor) {
  WSADATA data{};
  ASSERT_EQ(WSAStartup(0x0101, &data), 0);
  EXPECT_EQ(data.wVersion, 0x0101);
  WSACleanup();
  ASSERT_EQ(WSAStartup(0x0303, &data), 0);
  EXPECT_EQ(data.wVersion, 0x0202);
  WSACleanup();
}

TEST(NetHosts, NamesAndAddresses) {
  char name[256];
  EXPECT_EQ(gethostname(name, sizeof name), SOCKET_ERROR);  // not started
  EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
  WSADATA data{};
  ASSERT_EQ(WSAStartup(0x0101, &data), 0);
  ASSERT_EQ(gethostname(name, sizeof name), 0);
  EXPECT_GT(std::strlen(name), 0u);
  EXPECT_EQ(gethostname(name, 1), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEFAULT);
  // The resolver's own name for this machine.
  hostent* h = gethostbyname("localhost");
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->h_length, 4);
  EXPECT_EQ(static_cast<unsigned char>(h->h_addr_list[0][0]), 127);
  EXPECT_EQ(gethostbyname("no-such-host.invalid"), nullptr);
  EXPECT_EQ(WSAGetLastError(), WSAHOST_NOT_FOUND);
  WSACleanup();
}

TEST(NetHosts, AdapterStatus) {
  ze::net::SetAdaptersForTests(std::vector<std::array<uint8_t, 6>>{{1, 2, 3, 4, 5, 6}});
  LANA_ENUM lanas{};
  NCB ncb{};
  ncb.ncb_command = NCBENUM;
  ncb.ncb_buffer = reinterpret_cast<UCHAR*>(&lanas);
  ncb.ncb_length = sizeof lanas;
  ASSERT_EQ(Netbios(&ncb), NRC_GOODRET);
  ASSERT_EQ(lanas.length, 1);
  UCHAR status[600] = {};
  ncb = NCB{};
  ncb.ncb_command = NCBASTAT;
  ncb.ncb_lana_num = lanas.lana[0];
  ncb.ncb_buffer = status;
  ncb.ncb_length = 10;  // too small for the status
  EXPECT_EQ(Netbios(&ncb), NRC_BUFLEN);
  ncb.ncb_length = sizeof status;
  ASSERT_EQ(Netbios(&ncb), NRC_GOODRET);
  EXPECT_EQ(std::memcmp(status, "\x01\x02\x03\x04\x05\x06", 6), 0);
  ncb.ncb_lana_num = 1;  // no such adapter
  EXPECT_NE(Netbios(&ncb), NRC_GOODRET);
  ze::net::SetAdaptersForTests(std::nullopt);
}

}  // namespace

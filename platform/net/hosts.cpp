// Winsock's host calls and NetBIOS adapter status over the C library.

#include "platform/net/hosts.h"

#include <cstring>
#include <mutex>

#include "platform/net/host_lookup.h"
#include "platform/net/winsock.h"

namespace {

std::mutex& TestLock() {
  static std::mutex m;
  return m;
}
std::optional<ze::net::TestHost>& TestHostSlot() {
  static std::optional<ze::net::TestHost> host;
  return host;
}
std::optional<std::vector<std::array<uint8_t, 6>>>& TestAdapters() {
  static std::optional<std::vector<std::array<uint8_t, 6>>> adapters;
  return adapters;
}

bool HostName(std::string& name) {
  {
    std::lock_guard<std::mutex> lock(TestLock());
    if (TestHostSlot()) {
      name = TestHostSlot()->name;
      return true;
    }
  }
  return ze::net::SystemHostName(name);
}

std::vector<std::array<uint8_t, 4>> Addresses(const std::string& name) {
  {
    std::lock_guard<std::mutex> lock(TestLock());
    if (TestHostSlot()) {
      if (name == TestHostSlot()->name) return TestHostSlot()->addresses;
      return {};
    }
  }
  return ze::net::SystemIPv4Addresses(name);
}

std::vector<std::array<uint8_t, 6>> Adapters() {
  {
    std::lock_guard<std::mutex> lock(TestLock());
    if (TestAdapters()) return *TestAdapters();
  }
  return ze::net::SystemAdapterAddresses();
}

// The record gethostbyname hands out, one per thread.
struct HostRecord {
  std::string name;
  std::vector<std::array<uint8_t, 4>> addresses;
  std::vector<char*> pointers;
  char* no_aliases[1] = {nullptr};
  hostent entry{};
};
thread_local HostRecord host_record;

}  // namespace

namespace ze::net {

void SetHostForTests(std::optional<TestHost> host) {
  std::lock_guard<std::mutex> lock(TestLock());
  TestHostSlot() = std::move(host);
}

void SetAdaptersForTests(std::optional<std::vector<std::array<uint8_t, 6>>> adapters) {
  std::lock_guard<std::mutex> lock(TestLock());
  TestAdapters() = std::move(adapters);
}

}  // namespace ze::net

int gethostname(char* name, int size) {
  if (!ze::net::IsStarted()) {
    ze::net::SetLastWsaError(WSANOTINITIALISED);
    return SOCKET_ERROR;
  }
  std::string host;
  if (!name || size <= 0 || !HostName(host) || host.size() + 1 > static_cast<size_t>(size)) {
    ze::net::SetLastWsaError(WSAEFAULT);
    return SOCKET_ERROR;
  }
  std::memcpy(name, host.c_str(), host.size() + 1);
  return 0;
}

hostent* gethostbyname(const char* name) {
  if (!ze::net::IsStarted()) {
    ze::net::SetLastWsaError(WSANOTINITIALISED);
    return nullptr;
  }
  std::string host;
  if (!name || !*name) {
    if (!HostName(host)) host.clear();
  } else {
    host = name;
  }
  std::vector<std::array<uint8_t, 4>> addresses = host.empty() ? decltype(addresses)() : Addresses(host);
  if (addresses.empty()) {
    ze::net::SetLastWsaError(WSAHOST_NOT_FOUND);
    return nullptr;
  }
  HostRecord& r = host_record;
  r.name = host;
  r.addresses = std::move(addresses);
  r.pointers.clear();
  for (auto& a : r.addresses) r.pointers.push_back(reinterpret_cast<char*>(a.data()));
  r.pointers.push_back(nullptr);
  r.entry = hostent{r.name.data(), r.no_aliases, ZE_AF_INET_HOST, 4, r.pointers.data()};
  return &r.entry;
}

UCHAR Netbios(PNCB ncb) {
  if (!ncb) return NRC_ILLCMD;
  std::vector<std::array<uint8_t, 6>> adapters = Adapters();
  auto answer = [&](UCHAR code) {
    ncb->ncb_retcode = code;
    ncb->ncb_cmd_cplt = code;
    return code;
  };
  switch (ncb->ncb_command) {
    case NCBENUM: {
      if (!ncb->ncb_buffer || ncb->ncb_length < sizeof(LANA_ENUM)) return answer(NRC_BUFLEN);
      LANA_ENUM list{};
      list.length = static_cast<UCHAR>(std::min<size_t>(adapters.size(), MAX_LANA));
      for (UCHAR i = 0; i < list.length; ++i) list.lana[i] = i;
      std::memcpy(ncb->ncb_buffer, &list, sizeof list);
      return answer(NRC_GOODRET);
    }
    case NCBRESET:
      return answer(ncb->ncb_lana_num < adapters.size() ? NRC_GOODRET : NRC_BRIDGE);
    case NCBASTAT: {
      if (ncb->ncb_lana_num >= adapters.size()) return answer(NRC_BRIDGE);
      if (!ncb->ncb_buffer || ncb->ncb_length < sizeof(ADAPTER_STATUS)) return answer(NRC_BUFLEN);
      ADAPTER_STATUS status{};
      std::memcpy(status.adapter_address, adapters[ncb->ncb_lana_num].data(), 6);
      status.rev_major = 3;
      status.adapter_type = 0xFE;  // Ethernet
      status.max_dgram_size = 1464;
      std::memcpy(ncb->ncb_buffer, &status, sizeof status);
      return answer(NRC_GOODRET);
    }
    default:
      return answer(NRC_ILLCMD);
  }
}

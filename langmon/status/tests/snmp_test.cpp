// The SNMP path of the monitor against a client that answers from a table
// of objects: error mappings, the interface check, the values read, the
// bounds of replies and what becomes of replies that come late.

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "langmon/status/pjl.h"
#include "langmon/status/snmp_link.h"
#include "langmon/status/status_monitor.h"
#include "platform/base/last_error.h"
#include "platform/net/winsock.h"
#include "platform/sync/clock.h"

namespace {

// The OIDs below are built from this string during static initialization, so it has to stay
// defined ahead of them.
const std::string kE = "1.3.6.1.4.1." + std::to_string(kDefaultSnmpEnterprise);
const std::string kOnlineOid = kE + ".1.1.1.1.2.30.0";
const std::string kDeviceIdOid = "1.3.6.1.4.1.11.2.3.9.1.1.7.0";
std::string CodeOid(int n) { return kE + ".1.3.1.1.8.3.1.2." + std::to_string(n); }
std::string CommandSetOid(int n) { return kE + ".1.1.1.1.1.3500.1.2." + std::to_string(n); }

// The client: answers at once from `objects` (noSuchName for others), or
// keeps the request when `hold` is set.
struct FakeClient {
  std::map<std::string, std::string> objects;
  std::string answerAs;  // answer every request for this OID instead
  bool hold = false;
  // A negative value makes FakePost refuse the request and return that value; the refused post is
  // still counted in posts.
  int result = 0;
  int posts = 0;
  // Guards held, which the test thread fills through FakePost while helper threads read it through
  // Held.
  std::mutex heldLock;
  std::vector<void*> held;
  // The n-th request kept (from 1), once the client has it.
  void* Held(size_t n) {
    for (;;) {
      {
        std::lock_guard<std::mutex> l(heldLock);
        if (held.size() >= n) return held[n - 1];
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
};
// FakePost is a plain function pointer without room for an object, so the current client is
// reached through this global. SetUp sets it and TearDown clears it.
FakeClient* fake = nullptr;

// Builds a reply on the stack and delivers it the way the client would. The strings and the
// message live only for this call, so the receiver must have copied what it needs by the time it
// returns. Two variables are always laid out, so a count of 2 still describes real memory.
void Answer(void* context, const std::string& oid, const std::string& value, DWORD error = 0, DWORD count = 1) {
  std::string o = oid, v = value;
  SnmpcVariable vars[2] = {{o.data(), 4, static_cast<DWORD>(v.size()), v.empty() ? nullptr : reinterpret_cast<BYTE*>(v.data())},
                           {o.data(), 4, static_cast<DWORD>(v.size()), reinterpret_cast<BYTE*>(v.data())}};
  SnmpcMessage m{};
  m.error_status = error;
  m.variable_count = count;
  m.variables = vars;
  OnSnmpResponse(context, &m);
}

int FakePost(int, SnmpcMessage* m) {
  ++fake->posts;
  if (fake->result < 0) return fake->result;
  std::string oid = m->variables[0].oid;
  if (fake->hold) {
    std::lock_guard<std::mutex> l(fake->heldLock);
    // Only the context is kept. It is the handle with which Answer later completes this very
    // request.
    fake->held.push_back(m->context);
    return 0;
  }
  auto it = fake->objects.find(oid);
  if (it == fake->objects.end())
    Answer(m->context, oid, "", 2);
  else
    Answer(m->context, fake->answerAs.empty() ? oid : fake->answerAs, it->second);
  return 0;
}

int refused_closes = 0;
int RefuseClose(int) {
  ++refused_closes;
  return 0;
}

// The list on which requests are allowed: loopback up and a second interface up. Tests that take
// the network away put this one back.
const std::vector<ze::net::Interface> kLoopbackAndLan = {{IFF_UP | IFF_LOOPBACK, {127, 0, 0, 1}},
                                                         {IFF_UP | IFF_BROADCAST, {192, 168, 1, 5}}};

class SnmpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clock_ = std::make_unique<ze::sync::TestClock>();
    CreateStatusMonitor(nullptr, &handle_, false);
    port_ = std::make_unique<StatusLmPort>();
    port_->monitor = static_cast<StatusLmMonitor*>(handle_);
    port_->network = 1;
    port_->kind = kKindNetwork;
    port_->version.dwPlatformId = VER_PLATFORM_WIN32_NT;
    port_->version.dwMajorVersion = 10;
    port_->driverDir = "C:\\nowhere";
    port_->ipAddress = "127.0.0.1";
    LoadWinsock(port_.get());
    ze::net::SetInterfaceListForTests(kLoopbackAndLan);
    // The link and the post function are filled in by hand, so the requests run through the real
    // code down to FakePost without a client library being loaded.
    port_->snmp = new SnmpLink();
    port_->snmpSession = 1;
    port_->snmpPost = &FakePost;
    fake = &client_;
  }
  void TearDown() override {
    // The link holds its records as raw pointers, so the ones still listed are deleted before it.
    // It is null when a test has already released the network state, as the last one does.
    if (port_->snmp) {
      for (SnmpRequestRecord* r : port_->snmp->records) delete r;
      delete port_->snmp;
    }
    UnloadWinsock(port_.get());
    ze::net::SetInterfaceListForTests(std::nullopt);
    StatusLmShutdown(handle_);
    fake = nullptr;
  }

  bool Get(const std::string& oid) {
    return SnmpRequestAndWait(port_.get(), kSnmpcGet, oid.c_str(), 5, 0, nullptr);
  }

  // Declared first and therefore destroyed last, so the clock outlives the port.
  std::unique_ptr<ze::sync::TestClock> clock_;
  HANDLE handle_ = nullptr;
  std::unique_ptr<StatusLmPort> port_;
  FakeClient client_;
};

// Codes without a mapping of their own fall to 1: -100 gets the same error as -9, and status 19
// the same as 5. Statuses 3, 8, 12 and 18 share 87.
TEST(SnmpErrors, ClientResultsAndReplyStatusesMapToSystemErrors) {
  struct Case {
    int result;
    DWORD error;
  } results[] = {{-1, 54}, {-8, 54}, {-5, 87}, {-6, 87}, {-7, 87}, {-4, 110}, {-3, 8}, {-2, 6}, {-9, 1}, {-100, 1}};
  for (const Case& c : results) EXPECT_EQ(SnmpResultToWin32Error(c.result), c.error) << c.result;
  struct Status {
    DWORD status, error;
  } statuses[] = {{0, 0},   {1, 122}, {2, 1343}, {3, 87}, {8, 87},  {12, 87},
                  {18, 87}, {4, 29},  {6, 5},    {7, 1804}, {5, 1}, {19, 1}};
  for (const Status& s : statuses) EXPECT_EQ(SnmpStatusToWin32Error(s.status), s.error) << s.status;
}

TEST_F(SnmpTest, APostTheClientRefusesSetsItsError) {
  // The refusal comes straight from the post, so no reply is involved: -3 maps to 8, which is the
  // out-of-memory error.
  client_.result = -3;
  EXPECT_FALSE(Get(kOnlineOid));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
  // A reply that says noSuchName fails the wait with its error.
  client_.result = 0;
  // result has to be back at 0, or FakePost would refuse again before looking at objects. The
  // table is empty, so the answer carries status 2, which maps to 1343.
  EXPECT_FALSE(Get(kOnlineOid));
  EXPECT_EQ(GetLastError(), 1343u);
}

// Loopback has to be up and another interface has to be up beside it. A LAN without loopback is
// refused just like loopback alone, and an interface without IFF_UP doesn't count.
TEST_F(SnmpTest, RequestsNeedALiveInterfaceBesideLoopback) {
  struct Case {
    const char* name;
    std::vector<ze::net::Interface> list;
    bool ready;
  } cases[] = {
      {"loopback and a LAN", kLoopbackAndLan, true},
      {"only loopback", {{IFF_UP | IFF_LOOPBACK, {127, 0, 0, 1}}}, false},
      {"the LAN down", {{IFF_UP | IFF_LOOPBACK, {127, 0, 0, 1}}, {IFF_BROADCAST, {10, 0, 0, 2}}}, false},
      {"no loopback", {{IFF_UP, {10, 0, 0, 2}}}, false},
      {"nothing", {}, false},
  };
  client_.objects[kOnlineOid] = "TRUE";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ze::net::SetInterfaceListForTests(c.list);
    EXPECT_EQ(NetworkReady(port_.get()) != 0, c.ready);
    // The client lives across the cases, so the count is compared with its value before the call
    // and not with zero.
    int posts = client_.posts;
    ULONGLONG before = clock_->Now();
    DWORD online = 9;
    EXPECT_EQ(ReadOnlineOverSnmp(port_.get(), online) != 0, c.ready);
    if (!c.ready) {
      EXPECT_EQ(GetLastError(), 65u);
      EXPECT_EQ(client_.posts, posts) << "nothing is posted";
      EXPECT_EQ(clock_->Now(), before) << "the wait ends at once";
    }
  }
}

TEST_F(SnmpTest, WinsockListsWholeInterfaceRecords) {
  ze::net::SetInterfaceListForTests(kLoopbackAndLan);
  SOCKET s = WSASocketA(ZE_AF_INET, ZE_SOCK_DGRAM, ZE_IPPROTO_UDP, nullptr, 0, 0);
  ASSERT_NE(s, INVALID_SOCKET);
  INTERFACE_INFO list[20];
  DWORD returned = 0;
  ASSERT_EQ(WSAIoctl(s, SIO_GET_INTERFACE_LIST, nullptr, 0, list, sizeof list, &returned, nullptr, nullptr), 0);
  // One record takes 76 bytes, so two interfaces give 152. The 75-byte buffer below is one byte
  // short of a single record and fails instead of returning part of one.
  EXPECT_EQ(returned, 2 * 76u);
  EXPECT_EQ(list[0].iiFlags, IFF_UP | IFF_LOOPBACK);
  EXPECT_EQ(list[1].iiAddress.AddressIn.sin_addr[3], 5);
  // Room for less than one record.
  EXPECT_EQ(WSAIoctl(s, SIO_GET_INTERFACE_LIST, nullptr, 0, list, 75, &returned, nullptr, nullptr), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEFAULT);
  EXPECT_EQ(closesocket(s), 0);
}

// Text other than "false" counts as online, even "NO". 39 characters are still read, while 40 make
// the read fail, and so does an empty value.
TEST_F(SnmpTest, OnlineValueIsFalseOnlyForFalseInAnyCase) {
  struct Case {
    std::string text;
    bool read;
    DWORD online;
  } cases[] = {{"FALSE", true, 0}, {"false", true, 0}, {"False", true, 0}, {"NO", true, 1},
               {"TRUE", true, 1},  {std::string(39, 'x'), true, 1}, {std::string(40, 'x'), false, 0}, {"", false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    client_.objects[kOnlineOid] = c.text;
    DWORD online = 7;
    EXPECT_EQ(ReadOnlineOverSnmp(port_.get(), online) != 0, c.read);
    if (c.read) {
      EXPECT_EQ(online, c.online);
    }
  }
}

TEST_F(SnmpTest, ThreeHundredCodesTakeThreeHundredRequestsAndStoreTwoHundredFifty) {
  // The blank in front and the letter behind check that the number is picked out of the text: "
  // 40001x" has to read as 40001.
  for (int n = 1; n <= 300; ++n) client_.objects[CodeOid(n)] = " " + std::to_string(40000 + n) + "x";
  std::vector<DWORD> codes(250);
  DWORD count = 0;
  // The walk goes on past the full array: it asks for all 300 codes and then for number 301, which
  // the table lacks. The call succeeds with 250 codes stored, and only the last error tells that
  // some were dropped.
  ASSERT_TRUE(ReadStatusCodesOverSnmp(port_.get(), codes.data(), 250, count));
  EXPECT_EQ(count, 250u);
  EXPECT_EQ(client_.posts, 301) << "300 codes and the request that ends the walk";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  for (DWORD i = 0; i < count; ++i) ASSERT_EQ(codes[i], 40001 + i);
}

// In {40818, 40000, 10023, 10001} the main code is 40818. The search skips 40000 and stops at
// 10023, not reaching 10001. Online, the two trade places, giving 10023 and 40818; offline they
// stay. Without a ready code the secondary is 0 and nothing is swapped, even when online.
TEST_F(SnmpTest, TheSecondaryCodeIsTheFirstReadyCodeAndLeadsWhenOnline) {
  struct Case {
    std::vector<DWORD> codes;
    DWORD online, main, secondary;
  } cases[] = {
      {{40818, 10023}, 1, 10023, 40818},
      {{40818, 10023}, 0, 40818, 10023},
      {{40818, 40000, 10023, 10001}, 1, 10023, 40818},
      {{40818, 40000}, 1, 40818, 0},
      {{10023}, 1, 10023, 0},
  };
  for (const Case& c : cases) {
    DWORD main = c.codes[0], secondary = PickSecondaryStatusCode(c.codes.data(), static_cast<DWORD>(c.codes.size()));
    SwapStatusCodesWhenOnline(c.online, main, secondary);
    EXPECT_EQ(main, c.main);
    EXPECT_EQ(secondary, c.secondary);
  }
  // Through the whole read.
  client_.objects[kOnlineOid] = "TRUE";
  client_.objects[CodeOid(1)] = "40818";
  client_.objects[CodeOid(2)] = "10023";
  DWORD main = 0, secondary = 0, online = 0;
  ASSERT_TRUE(ReadSnmpStatus(port_.get(), main, secondary, online));
  EXPECT_EQ(main, 10023u);
  EXPECT_EQ(secondary, 40818u);
  EXPECT_EQ(online, 1u);
}

// PJL is added to whichever PCL language was found. The command-set objects count only when the
// device ID names no languages. The oversized ID is 8 + 1016 = 1024 characters long and gives no
// language at all.
TEST_F(SnmpTest, APclOnlyDeviceIdMakesANetworkPrinterSpeakPjl) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> objects;
    DWORD bits;
  } cases[] = {
      {"device ID of only PCL", {{kDeviceIdOid, "MFG:Zepdata;CMD:PCL;MDL:C5;"}}, kLangPcl | kLangPjl},
      {"command sets when the ID gives none",
       {{kDeviceIdOid, "MFG:Zepdata;MDL:C5;"}, {CommandSetOid(1), "PCLXL"}, {CommandSetOid(2), "POSTSCRIPT"}},
       kLangPclXl | kLangPjl},
      {"a device ID that fills its buffer counts as none", {{kDeviceIdOid, "CMD:PCL;" + std::string(1016, 'x')}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The port is shared by the cases, so the last one, which expects 0, also checks that
    // languages found earlier don't linger.
    client_.objects = c.objects;
    BOOL pjl = ReadNetworkCapability(port_.get());
    EXPECT_EQ(port_->languages & (kLangPcl | kLangPclXl | kLangPjl), c.bits);
    EXPECT_EQ(pjl != 0, (c.bits & kLangPjl) != 0);
  }
  // The same ID on a local port gives no PJL.
  DWORD bits = 0;
  EXPECT_EQ(ParseDeviceIdPjl("MFG:Zepdata;CMD:PCL;MDL:C5;", bits), 0u);
}

TEST_F(SnmpTest, RepliesForAnotherObjectAreDroppedUntilTheWaitEndsAtFifteenSeconds) {
  client_.objects[kOnlineOid] = "TRUE";
  // The reply arrives during the post but names a longer OID, so it doesn't end the wait. Time
  // here is the test clock's: the wait gives up just after 15000 ms, and the single post shows
  // that the request isn't repeated.
  client_.answerAs = kOnlineOid + ".1";
  ULONGLONG before = clock_->Now();
  EXPECT_FALSE(Get(kOnlineOid));
  ULONGLONG waited = clock_->Now() - before;
  EXPECT_GT(waited, 15000u);
  EXPECT_LT(waited, 15100u);
  EXPECT_EQ(GetLastError(), 1460u);
  EXPECT_EQ(client_.posts, 1);
}

TEST_F(SnmpTest, RepliesAreCopiedWithinTheRequestsBounds) {
  // A reply claiming two variables for a one-variable request keeps one; an
  // OID beyond any real length never matches.
  client_.hold = true;
  // The reply must come from another thread, since Get blocks this one until its wait ends. The
  // short sleep gives Get time to start waiting.
  std::thread answer([&] {
    void* record = client_.Held(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    Answer(record, kOnlineOid, "TRUE", 0, 2);
  });
  EXPECT_TRUE(Get(kOnlineOid));
  answer.join();
  {
    // The message sits at the start of the reply buffer. Answer's strings are gone by now, so
    // reading the OID here also shows that the reply holds its own copy.
    auto* m = reinterpret_cast<SnmpcMessage*>(port_->snmp->reply.data());
    ASSERT_GE(port_->snmp->reply.size(), sizeof(SnmpcMessage));
    EXPECT_EQ(m->variable_count, 1u);
    EXPECT_EQ(std::string(m->variables[0].oid), kOnlineOid);
  }
  FreeSnmpReply(port_.get());
  client_.hold = false;
  client_.objects[kOnlineOid] = "TRUE";
  // The OID starts with the right characters and goes on for 3000 more, so a comparison of a
  // cut-off copy must not take it for a match.
  client_.answerAs = kOnlineOid + std::string(3000, '1');
  ULONGLONG before = clock_->Now();
  EXPECT_FALSE(Get(kOnlineOid));
  EXPECT_GT(clock_->Now() - before, 15000u);
}

TEST_F(SnmpTest, ALateReplyNeverReachesANewerRequestOrAClosedPort) {
  client_.hold = true;
  // The first request is never answered in time: the wait ends when the
  // network goes away.
  std::thread network_down([&] {
    client_.Held(1);
    ze::net::SetInterfaceListForTests(std::vector<ze::net::Interface>{});
  });
  EXPECT_FALSE(Get(kOnlineOid));
  network_down.join();
  ze::net::SetInterfaceListForTests(kLoopbackAndLan);
  // The second request is answered; the first one's reply comes late, in
  // between, and changes nothing.
  std::thread answer([&] {
    // Waiting for the second request first puts the late reply in the middle of its wait. The two
    // carry different values, so the final "TRUE" shows which one was taken. The first record must
    // still be usable here although its wait has ended.
    void* second = client_.Held(2);
    Answer(client_.Held(1), kOnlineOid, "FALSE");
    Answer(second, kOnlineOid, "TRUE");
  });
  std::string value;
  EXPECT_TRUE(Get(kOnlineOid));
  answer.join();
  ASSERT_TRUE(SnmpReplyValue(port_.get(), kOnlineOid, value));
  EXPECT_EQ(value, "TRUE");
  FreeSnmpReply(port_.get());

  // A third request is left open; the client refuses the close, so the
  // port's link stays alive for the reply that still comes.
  std::thread third([&] {
    void* record = client_.Held(3);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // A null message completes the request without a reply, and the wait ends in failure.
    OnSnmpResponse(record, nullptr);
  });
  EXPECT_FALSE(Get(kOnlineOid));
  third.join();
  // A record still open at the close.
  SnmpcVariable v{const_cast<char*>(kOnlineOid.c_str()), 5, 0, nullptr};
  ASSERT_TRUE(PostSnmpRequest(port_.get(), &v, 1, kSnmpcGet));
  // Posted without a wait, so the record is still open when the close below is refused.
  void* open_record = client_.Held(4);
  port_->snmpModule = reinterpret_cast<HMODULE>(1);  // stands for the loaded client
  port_->snmpClose = &RefuseClose;
  EXPECT_FALSE(CloseSnmpClient(port_.get()));
  EXPECT_EQ(refused_closes, 1);
  // Kept aside because the release clears the port's pointer. The link has to survive the release,
  // since the open record still leads to it.
  SnmpLink* link = port_->snmp;
  ReleaseNetworkState(port_.get());
  EXPECT_EQ(port_->snmp, nullptr);
  port_.reset();  // the port is gone; the client answers now
  Answer(open_record, kOnlineOid, "TRUE");
  std::lock_guard<std::mutex> lock(link->lock);
  EXPECT_TRUE(link->reply.empty()) << "no request waits for it";
  // TearDown works on port_, so it needs an object there again.
  port_ = std::make_unique<StatusLmPort>();
}

}  // namespace

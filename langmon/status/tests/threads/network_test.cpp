// Network printers through the loaded monitor: the job goes to the fake
// printer, the status comes from snmpd on loopback through the SNMP client
// module, and snmpget and snmpwalk read the same agent as the oracle.

#include <signal.h>

#include "langmon/status/status_monitor.h"
#include "langmon/status/tests/program_fixture.h"
#include "langmon/status/tests/snmp_agent.h"
#include "platform/net/winsock.h"

using lmtest::kUelText;
using lmtest::Model;

namespace {

// kE, kDeviceIdOid and kOnlineOid are built at start-up in the order they stand. kOnlineOid reads
// kE, so kE has to stay above it.
const std::string kE = "1.3.6.1.4.1." + std::to_string(kDefaultSnmpEnterprise);
const std::string kDeviceIdOid = "1.3.6.1.4.1.11.2.3.9.1.1.7.0";
const std::string kOnlineOid = kE + ".1.1.1.1.2.30.0";
// Rows of the code table count from 1, so CodeOid(1) ends in ".8.3.1.2.1".
std::string CodeOid(int n) { return kE + ".1.3.1.1.8.3.1.2." + std::to_string(n); }
const std::string kDeviceId = "MFG:Zepdata;CMD:PJL,PCLXL;MDL:CORALTYPE N500;";
// Longer than 5000 bytes, so the pieces the tests cut at 1000 and 3000 all hold data.
const std::string kJob = kUelText + "@PJL ENTER LANGUAGE=PCLXL\r\n" + std::string(5000, 'n') + kUelText;
// The second entry is what lets the status be asked for at all: with the loopback interface alone
// nothing is read, although the agent itself listens on loopback.
const std::vector<ze::net::Interface> kLoopbackAndLan = {{IFF_UP | IFF_LOOPBACK, {127, 0, 0, 1}},
                                                         {IFF_UP | IFF_BROADCAST, {192, 168, 1, 5}}};

// Builds what the agent serves: the device ID, the online text as given, and one table row for
// each code in the order of the vector. Status("TRUE", {40818, 10023}) puts 40818 in row 1 and
// 10023 in row 2; an empty vector gives no rows.
lmtest::SnmpAgent::Objects Status(const std::string& online, const std::vector<int>& codes) {
  lmtest::SnmpAgent::Objects o = {{kDeviceIdOid, kDeviceId}, {kOnlineOid, online}};
  for (size_t i = 0; i < codes.size(); ++i) o[CodeOid(static_cast<int>(i + 1))] = std::to_string(codes[i]);
  return o;
}

// Runs a live SNMP agent next to the fake printer. Tests change the agent's answers with Set and
// compare the block with what Get and Walk read from the same agent.
class NetworkTest : public lmtest::MonitorTest {
 protected:
  void SetUp() override {
    MonitorTest::SetUp();
    // The skip returns from SetUp, but TearDown still runs, then with no agent to reset.
    if (!lmtest::SnmpAgent::Available()) GTEST_SKIP() << "snmpd and snmpget are not installed (scripts/deps.sh --tests)";
    agent_ = std::make_unique<lmtest::SnmpAgent>(root_ + "/agent");
    agent_->Set(Status("TRUE", {10001}));
    std::string why;
    // The two subtrees cover the OIDs that Status fills in: the enterprise one holds the online
    // text and the codes, the other the device ID.
    ASSERT_TRUE(agent_->Start({"1.3.6.1.4.1." + std::to_string(kDefaultSnmpEnterprise), "1.3.6.1.4.1.11.2.3.9"}, why))
        << why;
    ze::net::SetInterfaceListForTests(kLoopbackAndLan);
  }
  // The agent and the test's interface list outlast the base class's tear-down, so whatever that
  // still ends finds them in place. The list is global, and nullopt takes the override away for
  // later tests.
  void TearDown() override {
    program_.reset();
    MonitorTest::TearDown();
    agent_.reset();
    ze::net::SetInterfaceListForTests(std::nullopt);
  }

  // The printer's driver folder holds both network modules and says that
  // the printer is a network printer at the agent's address.
  void MakeNetworkPrinter(int client_timeout_ms = 0, const Model& model = Model()) {
    // Comes first because the links and INI files below go into this printer's driver folder.
    // Tests call the helper before Load.
    MakePrinter(model, "IP_127.0.0.1");
    std::string driver = root_ + "/printers/" + ze::Utf16ToUtf8(lmtest::kPrinter) + "/driver";
    for (const char16_t* m : {u"ZRHCWNXS.DLL", u"ZRHCWNXT.DLL"}) {
      std::string file = ze::module::FindModuleFile(m);
      ASSERT_FALSE(file.empty());
      // Throws if the link is already there, so a driver folder can be filled once only.
      std::filesystem::create_symlink(file, driver + "/" + std::filesystem::path(file).filename().string());
    }
    std::ofstream(driver + "/ZRHCWNXT.ini") << "[NetworkPrinters]\n"
                                            << ze::Utf16ToUtf8(lmtest::kPrinter) << "=" << agent_->Address() << "\n";
    // Zero writes no file and leaves the client its own settings. With 200, a request gets one try
    // of 200 ms.
    if (client_timeout_ms)
      std::ofstream(driver + "/ZRHCWNXS.ini") << "[Client]\nTimeoutMs=" << client_timeout_ms << "\nRetries=0\n";
  }

  std::string Dump() { return StatusProgram("IP_127.0.0.1", {"dump"}); }

  // The codes the agent lists, by a walk of its table.
  std::string WalkedCodes(size_t at_most = 255) {
    // Each code carries its own leading comma, so the result can be put straight after a number in
    // an expected list: rows 40818 and 10023 give ", 40818, 10023", and an empty table gives an
    // empty string.
    std::vector<std::string> codes = agent_->Walk(kE + ".1.3.1.1.8.3.1.2");
    std::string out;
    for (size_t i = 0; i < codes.size() && i < at_most; ++i) out += ", " + codes[i];
    return out;
  }

  std::unique_ptr<lmtest::SnmpAgent> agent_;
  std::unique_ptr<lmtest::StatusProgramInstall> program_;
};

TEST_F(NetworkTest, TheBlockShowsTheAgentsDeviceIdAndCodesDuringTheJob) {
  MakeNetworkPrinter();
  Load();
  HANDLE port = Open(u"IP_127.0.0.1");
  ASSERT_NE(port, nullptr);
  agent_->Set(Status("TRUE", {40818, 10023}));
  ASSERT_TRUE(StartDoc(port, NewJob()));
  // Only part of the job is sent, which keeps it open while the status rounds run.
  ASSERT_TRUE(Write(port, kJob.substr(0, 1000)));
  Sleep(6000);  // a status round
  std::string dump = Dump();
  EXPECT_EQ(Field(dump, "DeviceIdText"), "\"" + agent_->Get(kDeviceIdOid) + "\"");
  // On line: the ready code leads, the other follows.
  EXPECT_EQ(agent_->Get(kOnlineOid), "TRUE");
  // For rows 40818 and 10023 this expects [10023, 40818, 0, 40818, 10023, 0, 0]: the sorted lead,
  // a zero, the agent's list in its own order, and two zeros.
  EXPECT_EQ(Field(dump, "DetailCodes"), "[10023, 40818, 0" + WalkedCodes() + ", 0, 0]");
  EXPECT_EQ(Field(dump, "StatusCode"), "10023");
  EXPECT_EQ(Field(dump, "Online"), "1");

  // The agent's answers change during the job: off line, three hundred
  // codes, of which 250 are kept.
  std::vector<int> many;
  for (int i = 0; i < 300; ++i) many.push_back(40000 + i);
  agent_->Set(Status("false", many));
  Sleep(6000);
  dump = Dump();
  // Off line a single code leads, the agent's first. The walk is cut at 250 because the agent
  // itself lists all 300.
  EXPECT_EQ(Field(dump, "DetailCodes"), "[40000, 0" + WalkedCodes(250) + ", 0, 0]");
  EXPECT_EQ(Field(dump, "Online"), "0");
  // One leading code, a zero, 250 listed codes and two zeros make 254.
  EXPECT_EQ(Field(dump, "DetailCodeCount"), "254");

  ASSERT_TRUE(WriteAll(port, kJob.substr(1000)));
  ASSERT_TRUE(monitor_->pfnEndDocPort(port));
  EXPECT_TRUE(lmtest::SameStream(printer_->Received(), kJob)) << "nothing but the job reaches a network printer";
}

TEST_F(NetworkTest, AStoppedAgentShowsAsNotAnsweringUntilItAnswersAgain) {
  MakeNetworkPrinter(200);
  Load();
  HANDLE port = Open(u"IP_127.0.0.1");
  ASSERT_NE(port, nullptr);
  agent_->Set(Status("TRUE", {10023, 40818}));
  ASSERT_TRUE(StartDoc(port, NewJob()));
  ASSERT_TRUE(Write(port, kJob.substr(0, 1000)));
  Sleep(6000);
  std::string dump = Dump();
  EXPECT_EQ(Field(dump, "StatusCode"), "10023");
  EXPECT_EQ(Field(dump, "Online"), "1");

  // The agent is paused before its answers change, so 10082 can't be read until it resumes. Seeing
  // 10082 later proves a fresh reading and not a kept 10023.
  agent_->Pause();
  agent_->Set(Status("TRUE", {10082}));
  // Empties the record, so the search below finds only calls made during the silence.
  ze::spooler::TakeSpoolerCalls();
  Sleep(12000);  // rounds whose requests the client gives up on
  dump = Dump();
  EXPECT_EQ(Field(dump, "StatusCode"), "65538") << "never the last status it gave";
  EXPECT_EQ(Field(dump, "StatusSubCode"), "0");
  EXPECT_EQ(Field(dump, "Online"), "0");
  bool not_available = false;
  for (auto& call : ze::spooler::TakeSpoolerCalls())
    not_available |= call.kind == ze::spooler::SpoolerCall::kSetPrinter && call.value == PRINTER_STATUS_NOT_AVAILABLE;
  EXPECT_TRUE(not_available);
  // Data is still taken while the agent is silent. The pieces are bytes 0 to 999, 1000 to 2999,
  // and the rest from 3000.
  ASSERT_TRUE(WriteAll(port, kJob.substr(1000, 2000)));

  agent_->Resume();
  Sleep(12000);
  dump = Dump();
  EXPECT_EQ(Field(dump, "StatusCode"), "10082") << "a later round reads again";
  EXPECT_EQ(Field(dump, "Online"), "1");
  ASSERT_TRUE(WriteAll(port, kJob.substr(3000)));
  ASSERT_TRUE(monitor_->pfnEndDocPort(port));
  EXPECT_TRUE(lmtest::SameStream(printer_->Received(), kJob));
}

TEST_F(NetworkTest, WithoutALiveInterfaceNothingIsAskedAndTheJobPrints) {
  MakeNetworkPrinter();
  // Replaces the list from SetUp before the monitor is loaded.
  ze::net::SetInterfaceListForTests(std::vector<ze::net::Interface>{{IFF_UP | IFF_LOOPBACK, {127, 0, 0, 1}}});
  Load();
  HANDLE port = Open(u"IP_127.0.0.1");
  ASSERT_NE(port, nullptr);
  ULONGLONG before = clock_->Now();
  PrintJob(port, kJob);
  // The job may not spend a second of the test clock on status requests.
  EXPECT_LT(clock_->Now() - before, 1000u);
  EXPECT_TRUE(lmtest::SameStream(printer_->Received(), kJob));
  std::string dump = Dump();
  // The agent is running and lists 10001, so an empty ID and a count of zero mean that nothing was
  // read from it.
  EXPECT_EQ(Field(dump, "DeviceIdText"), "\"\"");
  EXPECT_EQ(Field(dump, "DetailCodeCount"), "0");
}

TEST_F(NetworkTest, TheAgentsWarningsAreShownAndAnsweredThroughTheBlock) {
  program_ = std::make_unique<lmtest::StatusProgramInstall>();
  // Install returns the model the printer is made from, so the program has to be installed first.
  MakeNetworkPrinter(0, program_->Install(root_, BlockPath("IP_127.0.0.1"), MutexPath("IP_127.0.0.1"),
                                          {{"text", "WarningModeText", "PerDoc"}, true, "answer 1"}));
  agent_->Set(Status("TRUE", {10082, 10071, 40818}));
  Load();
  HANDLE port = Open(u"IP_127.0.0.1");
  ASSERT_NE(port, nullptr);
  ASSERT_TRUE(StartDoc(port, NewJob()));
  {
    // The condition holds once the program has logged a warning. The braces end the gate before
    // the job is ended.
    lmtest::WarningGate gate("IP_127.0.0.1", [&](bool) { return !program_->Warnings().empty(); });
    ASSERT_TRUE(WriteAll(port, kJob));
  }
  ASSERT_TRUE(monitor_->pfnEndDocPort(port));
  EXPECT_EQ(WalkedCodes(), ", 10082, 10071, 40818");
  // An ASSERT, because the next line indexes the first warning.
  ASSERT_EQ(program_->Warnings().size(), 1u);
  // The warning holds 10082 and 10071 in the agent's order; 40818 is listed by the agent but is
  // not part of it.
  EXPECT_EQ(program_->Warnings()[0], R"({"codes": [10082, 10071], "action": "answer"})");
  EXPECT_EQ(program_->StartsOnceThere(1).size(), 1u);
  EXPECT_TRUE(lmtest::SameStream(printer_->Received(), kJob));
}

}  // namespace

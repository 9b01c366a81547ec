// lmhost prints jobs through each monitor module to the fake printer, both
// separate processes on loopback; the test status program reads the block
// while the job runs.

#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "langmon/status/tests/program_fixture.h"
#include "langmon/status/tests/snmp_agent.h"
#include "platform/files/paths.h"
#include "platform/ipc/ipc.h"
#include "platform/strings/wide.h"
#include "platform/system/shell.h"
#include "platform/system/user.h"

// POSIX leaves this declaration to the program. Process copies these variables into the
// environment of each child.
extern char** environ;

namespace {

// Without ZE_BUILD_BIN the path is relative, so the tests then have to start in the folder that
// holds build/bin.
std::string Bin(const char* name) {
  const char* bin = std::getenv("ZE_BUILD_BIN");
  return std::string(bin ? bin : "build/bin") + "/" + name;
}

// A child process with its standard input and output on pipes.
class Process {
 public:
  // Starts args[0], which must be a path because posix_spawn doesn't search PATH. The arguments
  // are taken by value since argv needs writable strings that stay in place until the spawn.
  explicit Process(std::vector<std::string> args, const std::vector<std::string>& env = {}) {
    int in[2], out[2];
    EXPECT_EQ(pipe(in), 0);
    EXPECT_EQ(pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    // The child must not keep the parent's ends: holding the write end of its own input, it would
    // never see that input close.
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // The test's settings go in front of the inherited ones, so a lookup that takes the first
    // match finds them. The pointers are collected after the vector is full, because growing it
    // can move the strings.
    std::vector<std::string> environment(env);
    for (char** e = environ; *e; ++e) environment.push_back(*e);
    for (auto& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    spawned_ = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0;
    posix_spawn_file_actions_destroy(&actions);
    // The parent drops the child's ends. An open write end of the output pipe here would keep Line
    // and Finish from seeing the end of the output.
    close(in[0]);
    close(out[1]);
    in_ = in[1];
    out_ = out[0];
    EXPECT_TRUE(spawned_) << args[0];
  }
  // A test that stops early at a failed ASSERT still leaves no child behind: one not yet waited
  // for is killed and reaped.
  ~Process() {
    CloseInput();
    if (spawned_ && !waited_) {
      kill(pid_, SIGKILL);
      Wait();
    }
    close(out_);
  }
  // One line of its output, without the newline; empty at its end.
  std::string Line() {
    // Reads single bytes so that nothing past the newline is taken; a larger read would swallow
    // the start of the next line. The line is also kept for Output.
    std::string line;
    char c;
    while (read(out_, &c, 1) == 1 && c != '\n') line.push_back(c);
    output_ += line + "\n";
    return line;
  }
  // The rest of its output, then its exit code.
  int Finish() {
    // Closing the input releases a host that waits under --pause. The output is drained before the
    // wait, since a child blocked on a full pipe would not exit.
    CloseInput();
    char buf[4096];
    ssize_t n;
    while ((n = read(out_, buf, sizeof buf)) > 0) output_.append(buf, static_cast<size_t>(n));
    return Wait();
  }
  void CloseInput() {
    if (in_ >= 0) close(in_);
    // The -1 makes a second call do nothing, which matters because both Finish and the destructor
    // call this.
    in_ = -1;
  }
  const std::string& Output() const { return output_; }
  // Its peak resident memory in KiB so far (VmHWM), while it runs.
  long PeakKib() const {
    // For a line such as VmHWM: 5120 kB, the text after the six-character label parses to 5120.
    // The line is gone once the child has exited, and the result is then -1.
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    for (std::string line; std::getline(status, line);)
      if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return -1;
  }

 private:
  int Wait() {
    // The child is reaped once and the status kept for later calls. A child ended by a signal
    // reports -1, which differs from every exit code.
    if (!waited_) waitpid(pid_, &status_, 0);
    waited_ = true;
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
  }
  pid_t pid_ = 0;
  bool spawned_ = false, waited_ = false;
  int in_ = -1, out_ = -1, status_ = 0;
  std::string output_;
};

// One command to the fake printer's script socket.
std::string Script(int port, const std::string& command) {
  // Each command uses its own connection. If connecting fails the answer is empty, so a comparison
  // with OK fails in the test that asked.
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string answer;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
    std::string line = command + "\n";
    ::send(fd, line.data(), line.size(), 0);
    char c;
    while (::recv(fd, &c, 1, 0) == 1 && c != '\n') answer.push_back(c);
  }
  ::close(fd);
  return answer;
}


// Gives each test a temporary folder with a machine root, a printer folder and a job file. Tests
// change the printer by overwriting printer.ini or zetest.cap before they start a host.
class LmhostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name into its argument, so this has to be an array and not a
    // literal.
    char tmpl[] = "/tmp/ze_lmhost_test_XXXXXX";
    dir_ = mkdtemp(tmpl);
    root_ = dir_ + "/root";
    // The hosts get the same folder through ZE_MACHINE_ROOT. Both sides must agree on it, or
    // ObjectPath here would name other objects than the hosts use.
    ze::files::SetMachineRoot(root_.c_str());  // for the objects' names
    std::string printer = dir_ + "/printer";
    std::filesystem::create_directories(printer + "/driver");
    std::ofstream(printer + "/printer.ini") << "[Printer]\nPortName=USB001\nDriverName=Test Driver\n"
                                               "[Driver]\nName=Test Driver\nDriverPath=ZRTESTUM.DLL\n";
    std::ofstream(printer + "/driver/zetest.cap") << "[Capability]\nTest Driver=MODEL_A\n[MODEL_A]\nStatusRequest=1\n"
                                                     "AdjustDCS=1\n";
    // The rows come to 188890 bytes, so sending them in blocks of 3000 takes more than 60 calls.
    for (int i = 0; i < 20000; ++i) job_ += "row " + std::to_string(i) + "\n";
    job_ = lmtest::kUelText + "@PJL ENTER LANGUAGE=PCLXL\r\n" + job_ + lmtest::kUelText;
    std::ofstream(dir_ + "/job.bin", std::ios::binary) << job_;
  }
  void TearDown() override {
    ze::files::SetMachineRoot(nullptr);
    std::filesystem::remove_all(dir_);
  }

  // Reads the shared block from another process and returns the one line it prints. The port name
  // picks the mapping and the mutex. If the program fails the line is empty, and searches in it
  // find nothing.
  std::string Dump(const std::string& port = "USB001") {
    std::string source = std::getenv("ZE_SOURCE_DIR") ? std::getenv("ZE_SOURCE_DIR") : ".";
    Process p({"/usr/bin/env", "python3", source + "/langmon/status/tests/status_program.py",
               ze::ipc::ObjectPath("Global\\REZOVI_MON_SHEARD_INF_" + port, ze::ipc::ObjectKind::kMapping),
               ze::ipc::ObjectPath("ZRLMREZOVIMUTEX_" + port, ze::ipc::ObjectKind::kMutex), "dump"});
    std::string line = p.Line();
    p.Finish();
    return line;
  }

  std::string dir_, root_, job_;
};

}  // namespace

// Runs each module against a fresh printer. The host stops at its pause with the job still open;
// meanwhile the block is read, the printer's status changed and the block read again. Then the
// host is let go and the received bytes are compared with the full expected stream.
TEST_F(LmhostTest, EveryModulePrintsAJobToTheFakePrinterWhileTheBlockFollowsIt) {
  struct Case {
    const char* module;
    // True for the modules that send the density inquiry once more, ahead of the status request.
    bool density_at_start;
  } cases[] = {{"ZRDMN075", false}, {"ZRXMN075", true}, {"ZRDMN074", false}, {"ZRXMN074", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.module);
    std::string received = dir_ + "/received_" + c.module + ".bin";
    Process printer({Bin("fakeprinter"), "--job", received});
    // The printer prints its two ports first, one per line, and they have to be read in this
    // order.
    std::string link = printer.Line(), script = printer.Line();
    ASSERT_EQ(link.rfind("link ", 0), 0u) << link;
    int script_port = std::stoi(script.substr(7));
    Process host({Bin("lmhost"), "--monitor", c.module, "--printer", "Test Printer", "--printer-dir", dir_ + "/printer",
                  "--port", "USB001", "--target", "tcp:127.0.0.1:" + link.substr(5), "--job", dir_ + "/job.bin",
                  "--block", "3000", "--query", "Installed Memory", "--pause"},
                 {"ZE_MACHINE_ROOT=" + root_});
    EXPECT_EQ(host.Line(), "sent " + std::to_string(job_.size()) + " of " + std::to_string(job_.size()) + " bytes");
    // From this line on all data has been sent but EndDocPort hasn't been called, so what follows
    // sees a job in progress.
    ASSERT_EQ(host.Line(), "paused");

    // While the job runs the block follows the printer.
    std::string dump = Dump();
    EXPECT_NE(dump.find("\"DeviceIdText\": \"MFG:Zepdata;CMD:PJL,PCLXL,PCL;"), std::string::npos) << dump;
    EXPECT_NE(dump.find("\"DocumentName\": \"job\""), std::string::npos);
    EXPECT_NE(dump.find("\"FirstWriteSeen\": 1"), std::string::npos);
    EXPECT_EQ(Script(script_port, "status 10082"), "OK");
    bool followed = false;
    // Up to 400 looks with 50 ms after each miss allow at least 20 seconds for the new status to
    // reach the block.
    for (int i = 0; i < 400 && !followed; ++i) {
      followed = Dump().find("\"StatusCode\": 10082") != std::string::npos;
      if (!followed) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(followed);

    // Finish ends the pause, and the host answers its queries after that. The memory value
    // therefore can't be looked for before this call.
    EXPECT_EQ(host.Finish(), 0) << host.Output();
    EXPECT_NE(host.Output().find("Installed Memory: 262144"), std::string::npos) << host.Output();
    // The printer must have exited before its file is read, so that the comparison sees everything
    // it wrote.
    EXPECT_EQ(Script(script_port, "quit"), "OK");
    EXPECT_EQ(printer.Finish(), 0);

    std::ifstream f(received, std::ios::binary);
    std::string got((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::string dcs = lmtest::kUelText + "@PJL DINQUIRE ZEPXFERADJUSTDCS\r\n" + lmtest::kUelText;
    std::string expected = (c.density_at_start ? dcs : "") + lmtest::kUelText + "@PJL USTATUS DEVICE=ON\n@PJL INFO STATUS\r\n" +
                           "@PJL DINQUIRE ZEPXFERADJUSTDCS\r\n" + lmtest::kUelText + job_ + lmtest::kUelText + "@PJL INFO CONFIG\r\n";
    // The size is compared on its own so that a mismatch shows two numbers; the contents are
    // compared as a truth value, which keeps both streams out of the message.
    EXPECT_EQ(got.size(), expected.size());
    EXPECT_TRUE(got == expected);
  }
}

// Covers three exit codes: 1 for a monitor that can't be loaded, 2 for missing options, and 0 for
// a job sent to the null target.
TEST_F(LmhostTest, ErrorsAreReportedNotHidden) {
  Process bad({Bin("lmhost"), "--monitor", "NOSUCHMON", "--printer", "Test Printer", "--port", "USB001", "--target",
               "null", "--job", dir_ + "/job.bin"},
              {"ZE_MACHINE_ROOT=" + root_});
  EXPECT_EQ(bad.Finish(), 1);
  Process usage({Bin("lmhost"), "--monitor", "ZRDMN075"});
  EXPECT_EQ(usage.Finish(), 2);
  // Into the null sink without a printer dialogue: every byte taken.
  Process null({Bin("lmhost"), "--monitor", "ZRDMN075", "--printer", "Test Printer", "--printer-dir", dir_ + "/printer",
                "--port", "IP_10.0.0.7", "--target", "null", "--job", dir_ + "/job.bin"},
               {"ZE_MACHINE_ROOT=" + root_});
  EXPECT_EQ(null.Line(), "sent " + std::to_string(job_.size()) + " of " + std::to_string(job_.size()) + " bytes");
  EXPECT_EQ(null.Finish(), 0);
}

// Here the status comes from an SNMP agent and not over the port. The test follows a warning from
// the agent into the block, on to the status program that answers it, and checks that the job
// still prints.
TEST_F(LmhostTest, ANetworkPrintersWarningIsAnsweredThroughTheBlockWhileTheAgentGivesItsStatus) {
  if (!lmtest::SnmpAgent::Available()) GTEST_SKIP() << "snmpd and snmpget are not installed (scripts/deps.sh --tests)";
  const std::string enterprise = "1.3.6.1.4.1.64999", device_id_oid = "1.3.6.1.4.1.11.2.3.9.1.1.7.0";
  const std::string device_id = "MFG:Zepdata;CMD:PJL,PCLXL;MDL:CORALTYPE N500;";
  lmtest::SnmpAgent agent(dir_ + "/agent");
  agent.Set({{device_id_oid, device_id},
             {enterprise + ".1.1.1.1.2.30.0", "TRUE"},
             {enterprise + ".1.3.1.1.8.3.1.2.1", "10082"},
             {enterprise + ".1.3.1.1.8.3.1.2.2", "40818"}});
  std::string why;
  // The two subtrees given here cover the values set above: the enterprise's own and the one that
  // holds the device id.
  ASSERT_TRUE(agent.Start({enterprise, "1.3.6.1.4.1.11.2.3.9"}, why)) << why;

  // The printer: a network printer at the agent's address, with both
  // network modules and the status-monitor program that answers 1.
  const std::string port = "IP_127.0.0.1", driver = dir_ + "/printer/driver";
  std::ofstream(dir_ + "/printer/printer.ini") << "[Printer]\nPortName=" << port << "\nDriverName=Test Driver\n"
                                                  "[Driver]\nName=Test Driver\nDriverPath=ZRTESTUM.DLL\n";
  for (const char* m : {"ZRHCWNXS.so", "ZRHCWNXT.so"}) std::filesystem::create_symlink(Bin(m), driver + "/" + m);
  // Ties the printer's name to the agent's address, so the network modules in the driver folder
  // have somewhere to ask.
  std::ofstream(driver + "/ZRHCWNXT.ini") << "[NetworkPrinters]\nTest Printer=" << agent.Address() << "\n";
  lmtest::StatusProgramInstall program;
  std::string block = ze::ipc::ObjectPath("Global\\REZOVI_MON_SHEARD_INF_" + port, ze::ipc::ObjectKind::kMapping);
  lmtest::Model m = program.Install(root_, block, ze::ipc::ObjectPath("ZRLMREZOVIMUTEX_" + port, ze::ipc::ObjectKind::kMutex),
                                    {{"text", "WarningModeText", "PerDoc"}, true, "answer 1"});
  // Overwrites the file from SetUp: the AdjustDCS line goes and the keys that lead to the
  // installed status program come in.
  std::ofstream(driver + "/zetest.cap") << "[Capability]\nTest Driver=MODEL_A\n[MODEL_A]\nStatusRequest=1\n"
                                        << "StatusMonitorPath=" << m.statusMonitorPath << "\nPrinterCode="
                                        << m.printerCode << "\nStatusMonitorSupportCode=" << m.supportCode << "\n";

  std::string received = dir_ + "/received.bin";
  Process printer({Bin("fakeprinter"), "--job", received});
  std::string link = printer.Line(), script = printer.Line();
  ASSERT_EQ(link.rfind("link ", 0), 0u) << link;
  // The agent and the printer are both on loopback. With --lan the host puts a broadcast interface
  // in its list, so a machine with loopback alone can run this test.
  Process host({Bin("lmhost"), "--monitor", "ZRDMN075", "--printer", "Test Printer", "--printer-dir", dir_ + "/printer",
                "--port", port, "--target", "tcp:127.0.0.1:" + link.substr(5), "--job", dir_ + "/job.bin", "--lan",
                "--pause"},
               {"ZE_MACHINE_ROOT=" + root_});
  EXPECT_EQ(host.Line(), "sent " + std::to_string(job_.size()) + " of " + std::to_string(job_.size()) + " bytes");
  ASSERT_EQ(host.Line(), "paused");

  std::string dump = Dump(port);
  EXPECT_NE(dump.find("\"DeviceIdText\": \"" + agent.Get(device_id_oid) + "\""), std::string::npos) << dump;
  EXPECT_NE(dump.find("\"DetailCodes\": [10082, 0, 10082, 40818, 0, 0]"), std::string::npos) << dump;
  // Both counts are asserted, not just expected, because the next check indexes the first warning.
  ASSERT_EQ(program.StartsOnceThere(1).size(), 1u);
  ASSERT_EQ(program.Warnings().size(), 1u);
  EXPECT_EQ(program.Warnings()[0], R"({"codes": [10082], "action": "answer"})");
  EXPECT_NE(dump.find("\"WarningRequest\": 0"), std::string::npos) << dump;

  EXPECT_EQ(host.Finish(), 0) << host.Output();
  program.Stop();
  EXPECT_EQ(Script(std::stoi(script.substr(7)), "quit"), "OK");
  EXPECT_EQ(printer.Finish(), 0);
  std::ifstream f(received, std::ios::binary);
  // No status request precedes the job here, unlike the tests on USB001, where the received file
  // begins with one.
  EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(f), {}) == job_) << "the job reaches the printer as it was";
}

namespace {

// The job the status monitor sends in front of each job of this printer.
const std::string kRequest = lmtest::kUelText + "@PJL USTATUS DEVICE=ON\n@PJL INFO STATUS\r\n" +
                             "@PJL DINQUIRE ZEPXFERADJUSTDCS\r\n" + lmtest::kUelText;

// The same size and seed give the same bytes, and another seed gives another job. The unsigned
// arithmetic wraps by definition. Bits 23 to 30 are used because the low bits of such a generator
// repeat after a few steps.
std::string Pattern(size_t size, unsigned seed) {
  std::string s(size, '\0');
  unsigned x = seed;
  for (auto& c : s) {
    x = x * 1103515245u + 12345u;
    c = static_cast<char>(x >> 23);
  }
  return s;
}

// A missing file reads as an empty string, so a comparison fails in the test instead of an
// exception ending it.
std::string ReadAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// The fake printer as a process, its job in `received`.
struct PrinterProcess {
  explicit PrinterProcess(const std::string& received) : process({Bin("fakeprinter"), "--job", received}) {
    // A fatal ASSERT can't be used in a constructor, as it returns a value-less result. The length
    // checks below keep a short line from making substr or stoi throw; the target then stays empty
    // and the port 0.
    std::string link = process.Line(), script = process.Line();
    EXPECT_EQ(link.rfind("link ", 0), 0u) << link;
    if (link.size() > 5) target = "tcp:127.0.0.1:" + link.substr(5);
    if (script.size() > 7) script_port = std::stoi(script.substr(7));
  }
  // The command has to come first: Finish reads until the printer closes its output, which it does
  // when it exits.
  int Quit() {
    EXPECT_EQ(Script(script_port, "quit"), "OK");
    return process.Finish();
  }
  Process process;
  std::string target;
  int script_port = 0;
};

}  // namespace

TEST_F(LmhostTest, BlocksOfMoreThanOneLinkRequestAndTheJobInPieces) {
  // Jobs in calls of 1 MiB + 1: every call is more than the port link
  // carries in one request. The host reads a job one block at a time: a job
  // of 48 MiB raises its peak memory far less than the job's size above
  // that of a job of one block.
  struct Case {
    // The first job is 1048577 bytes, exactly one block. The second is 50331653 bytes: 47 full
    // blocks and a last one of 1048534.
    size_t size;
    long peak_kib = 0;
  } cases[] = {{(1u << 20) + 1}, {(48u << 20) + 5}};
  std::string expected;
  std::string received = dir_ + "/received.bin";
  PrinterProcess printer(received);
  for (Case& c : cases) {
    SCOPED_TRACE(c.size);
    const std::string job = Pattern(c.size, 3);
    std::ofstream(dir_ + "/big.bin", std::ios::binary) << job;
    Process host({Bin("lmhost"), "--monitor", "ZRDMN075", "--printer", "Test Printer", "--printer-dir",
                  dir_ + "/printer", "--port", "USB001", "--target", printer.target, "--job", dir_ + "/big.bin",
                  "--block", "1048577", "--pause"},
                 {"ZE_MACHINE_ROOT=" + root_});
    EXPECT_EQ(host.Line(), "sent " + std::to_string(job.size()) + " of " + std::to_string(job.size()) + " bytes");
    ASSERT_EQ(host.Line(), "paused");
    // Measured during the pause: the whole job has gone through the host by then, and the process
    // still exists to be asked.
    c.peak_kib = host.PeakKib();
    EXPECT_GT(c.peak_kib, 0);
    EXPECT_EQ(host.Finish(), 0);
    // Both hosts print to the same printer process, so its file holds the two jobs in turn, each
    // behind its own status request.
    expected += kRequest + job;
  }
  // Subtracting the first run removes what the program needs for itself and one block. A host that
  // held the whole second job would exceed the 16 MiB by far.
  EXPECT_LT(cases[1].peak_kib - cases[0].peak_kib, 16 * 1024);
  EXPECT_EQ(printer.Quit(), 0);
  EXPECT_TRUE(ReadAll(received) == expected);
}

// Both hosts start before either is waited for. The one that finds the port taken gets ERROR_BUSY
// and tries again every second, up to the default 30 times.
TEST_F(LmhostTest, TwoHostsOnOnePortPrintOneJobAfterTheOther) {
  const std::string job_a = Pattern(16u << 20, 11), job_b = Pattern(16u << 20, 12);
  std::ofstream(dir_ + "/a.bin", std::ios::binary) << job_a;
  std::ofstream(dir_ + "/b.bin", std::ios::binary) << job_b;
  std::string received = dir_ + "/received.bin";
  PrinterProcess printer(received);
  // Returns a pointer because Process owns its pipes and child and would close them if a copy were
  // destroyed.
  auto host = [&](const char* job, const char* document) {
    return std::make_unique<Process>(
        std::vector<std::string>{Bin("lmhost"), "--monitor", "ZRDMN075", "--printer", "Test Printer", "--printer-dir",
                                 dir_ + "/printer", "--port", "USB001", "--target", printer.target, "--job",
                                 dir_ + "/" + job, "--document", document},
        std::vector<std::string>{"ZE_MACHINE_ROOT=" + root_});
  };
  auto a = host("a.bin", "first"), b = host("b.bin", "second");
  EXPECT_EQ(a->Finish(), 0) << a->Output();
  EXPECT_EQ(b->Finish(), 0) << b->Output();
  EXPECT_EQ(printer.Quit(), 0);
  std::string got = ReadAll(received);
  EXPECT_EQ(got.size(), 2 * kRequest.size() + job_a.size() + job_b.size());
  // Which host opens the port first isn't fixed, so both orders pass. Each job must follow its own
  // request unbroken, so interleaved blocks match neither.
  EXPECT_TRUE(got == kRequest + job_a + kRequest + job_b || got == kRequest + job_b + kRequest + job_a)
      << "the two jobs were mixed at the printer";
}

// The status program answers 2, which cancels the job. The host's write fails, JobDeleting sees
// the mark and the loop ends with nothing sent, so the exit code is 1.
TEST_F(LmhostTest, AJobCancelledAtTheWarningIsNotPrinted) {
  const std::string port = "USB001";
  lmtest::StatusProgramInstall program;
  lmtest::Model m = program.Install(
      root_, ze::ipc::ObjectPath("Global\\REZOVI_MON_SHEARD_INF_" + port, ze::ipc::ObjectKind::kMapping),
      ze::ipc::ObjectPath("ZRLMREZOVIMUTEX_" + port, ze::ipc::ObjectKind::kMutex),
      {{"text", "WarningModeText", "PerDoc"}, true, "answer 2"});
  std::ofstream(dir_ + "/printer/driver/zetest.cap")
      << "[Capability]\nTest Driver=MODEL_A\n[MODEL_A]\nStatusRequest=1\nStatusMonitorPath=" << m.statusMonitorPath
      << "\nPrinterCode=" << m.printerCode << "\nStatusMonitorSupportCode=" << m.supportCode << "\n";
  std::string received = dir_ + "/received.bin";
  PrinterProcess printer(received);
  // Set before the host starts, so the warning is already there when the first write comes.
  EXPECT_EQ(Script(printer.script_port, "status 10082"), "OK");  // toner low: a warning
  Process host({Bin("lmhost"), "--monitor", "ZRDMN075", "--printer", "Test Printer", "--printer-dir", dir_ + "/printer",
                "--port", port, "--target", printer.target, "--job", dir_ + "/job.bin"},
               {"ZE_MACHINE_ROOT=" + root_});
  // The host prints the count before the word cancelled, and the two reads rely on that order.
  EXPECT_EQ(host.Line(), "sent 0 of " + std::to_string(job_.size()) + " bytes");
  EXPECT_EQ(host.Line(), "cancelled") << "the host stops offering a deleted job";
  EXPECT_EQ(host.Finish(), 1);
  program.Stop();
  EXPECT_EQ(printer.Quit(), 0);
  ASSERT_EQ(program.Warnings().size(), 1u);
  // Shorter than kRequest: the capability file written above has no AdjustDCS, so the density
  // inquiry isn't part of the request.
  EXPECT_EQ(ReadAll(received), lmtest::kUelText + "@PJL USTATUS DEVICE=ON\n@PJL INFO STATUS\r\n" + lmtest::kUelText)
      << "nothing of the cancelled job reached the printer";
}

// Two hosts run one after the other: the first shows the owner in what the monitor sends, the
// second asks for the density value.
TEST_F(LmhostTest, TheJobHasAnOwnerAndItsDensityValueIsAskedWhileItRuns) {
  // zelmon64 writes the owner into its job-information lines.
  std::ofstream(dir_ + "/ps.bin", std::ios::binary)
      << "@PJL JOB\r\n@PJL COMMENT Win9xPSJ ZEPNORMAL\r\n@PJL ENTER LANGUAGE=POSTSCRIPT\r\n%!PS\nshowpage\n";
  std::string received = dir_ + "/received.bin";
  {
    // The inner scope ends the first printer and host before the second pair starts, as both use
    // the same port and received file.
    PrinterProcess printer(received);
    Process host({Bin("lmhost"), "--monitor", "zelmon64", "--printer", "Test Printer", "--printer-dir",
                  dir_ + "/printer", "--port", "USB001", "--target", printer.target, "--job", dir_ + "/ps.bin"},
                 {"ZE_MACHINE_ROOT=" + root_});
    EXPECT_EQ(host.Finish(), 0) << host.Output();
    EXPECT_EQ(printer.Quit(), 0);
  }
  char16_t user[256] = {}, computer[256] = {};
  DWORD user_size = 256, computer_size = 256;
  // These are the calls lmhost makes in SetOwner, so the test expects the names of the machine and
  // user it runs under.
  ASSERT_TRUE(GetUserNameW(user, &user_size));
  ASSERT_TRUE(GetComputerNameW(computer, &computer_size));
  std::string got = ReadAll(received);
  // The closing quote is part of the search, so a longer name that merely starts the same doesn't
  // match. SetOwner puts two backslashes before the computer name; the line is expected without
  // them.
  EXPECT_NE(got.find("ComputerName=" + ze::Utf16ToUtf8(computer) + "\""), std::string::npos) << got;
  EXPECT_NE(got.find("UserName=" + ze::Utf16ToUtf8(user) + "\""), std::string::npos) << got;

  // The density value belongs to the job: asked before its end.
  PrinterProcess printer(received);
  Process host({Bin("lmhost"), "--monitor", "ZRDMN075", "--printer", "Test Printer", "--printer-dir", dir_ + "/printer",
                "--port", "USB001", "--target", printer.target, "--job", dir_ + "/job.bin", "--query",
                "ZepXferAdjustDCS"},
               {"ZE_MACHINE_ROOT=" + root_});
  EXPECT_EQ(host.Finish(), 0);
  // The name doesn't contain Memory, so Query prints the value as text. An answer that came as an
  // error would read none and fail here.
  EXPECT_NE(host.Output().find("ZepXferAdjustDCS: 12, 3.5\n"), std::string::npos) << host.Output();
  EXPECT_EQ(printer.Quit(), 0);
}

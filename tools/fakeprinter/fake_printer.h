#pragma once
// A PJL printer on 127.0.0.1 for the language-monitor tests and hosts.
//
// It listens on two ports the kernel picks: the device link that the port
// monitor stand-in speaks (platform/spooler/port_link.h) and a script socket
// that takes the commands below as text lines, answering each with one line
// ("OK", a value, or "ERR why"). Every job byte it takes is kept, in order, in
// the job file (or in memory without one). From the bytes it reads the PJL
// commands a monitor sends and answers them, each reply ending in a form
// feed: USTATUS DEVICE and ZEPDEVICE (=ON: an unsolicited status block at
// every change of state), INFO STATUS and ZEPSTATUS, DINQUIRE
// ZEPXFERADJUSTDCS, INFO CONFIG (MEMORY=) and INFO MEMORY (TOTAL=).
//
// Script commands:
//   deviceid TEXT          the IEEE 1284 device ID (empty: none)
//   status CODE [CODE2 [DETAIL...]]   the status codes (10001 ready)
//   online true|false      ONLINE=TRUE or FALSE in status blocks
//   display TEXT           the DISPLAY text of the main code
//   silent on|off          answers nothing: reads and device controls get no
//                          response; job bytes are still taken
//   stall on|off           stops taking job bytes
//   disconnect-at N        drops the link once it holds N job bytes in all
//                          and refuses new links until `reconnect`
//   reconnect              takes links again
//   split N                hands replies out at most N bytes per read (0: whole)
//   noff on|off            replies without their closing form feed
//   flood on|off           every read gets a full buffer without a form feed
//   dcs TEXT               the density-adjustment value (default "12, 3.5")
//   memory INSTALLED AVAILABLE
//   modes CAPS READ WRITE  IEEE 1284 capabilities and current mode (hex)
//   portstatus HEX         the parallel status byte
//   received               answers the number of job bytes taken
//   requests               answers the device requests seen, ';'-separated
//   quit                   the program ends (the tool only)

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ze::fakeprinter {

class FakePrinter {
 public:
  // Starts listening; `job_file` empty keeps the job bytes in memory.
  explicit FakePrinter(std::string job_file = "");
  ~FakePrinter();
  FakePrinter(const FakePrinter&) = delete;
  FakePrinter& operator=(const FakePrinter&) = delete;

  int LinkPort() const { return link_port_; }
  int ScriptPort() const { return script_port_; }
  // The target a port stand-in registers for this printer.
  std::string Target() const { return "tcp:127.0.0.1:" + std::to_string(link_port_); }

  // One script command, as the script socket takes it.
  std::string Command(const std::string& line);
  // Every job byte taken so far.
  std::string Received() const;
  // The device-control requests seen, e.g. "CONTROL 160018 00020002".
  std::vector<std::string> Requests() const;
  bool QuitRequested() const;

 private:
  void AcceptLoop(int listener, bool script);
  void ServeLink(int fd);
  void ServeScript(int fd);
  // A script command; `quit` is set when it asks the program to end.
  std::string Execute(const std::string& line, bool& quit);
  void SetQuit();
  void TakeJobBytes(const char* data, size_t n);
  void ScanPjl(const char* data, size_t n);
  void HandlePjlLine(std::string line);
  std::string StatusBlock(const char* header) const;
  void StateChanged();
  void Queue(std::string reply);

  // All below under lock_.
  mutable std::mutex lock_;
  std::condition_variable changed_;
  std::string job_file_;
  std::FILE* job_out_ = nullptr;
  std::string memory_job_;
  uint64_t received_ = 0;
  std::string line_;
  std::string pending_;
  std::vector<std::string> requests_;
  std::string device_id_ = "MFG:Zepdata;CMD:PJL,PCLXL,PCL;MDL:CORALTYPE C500;CLS:PRINTER;";
  uint32_t code_ = 10001, code2_ = 0;
  std::vector<uint32_t> details_;
  bool online_ = true;
  std::string display_ = "READY";
  bool ustatus_device_ = false, ustatus_zep_ = false;
  bool silent_ = false, stall_ = false, noff_ = false, flood_ = false, refuse_ = false, quit_ = false;
  uint64_t disconnect_at_ = UINT64_MAX;
  size_t split_ = 0;
  std::string dcs_ = "12, 3.5";
  uint32_t memory_installed_ = 262144, memory_available_ = 131072;
  uint16_t caps_ = 0x0300, read_mode_ = 0x0004, write_mode_ = 0x0001;
  uint8_t port_status_ = 0;

  int link_listener_ = -1, script_listener_ = -1;
  int link_port_ = 0, script_port_ = 0;
  bool stopping_ = false;
  std::vector<int> open_fds_;
  std::vector<std::thread> connections_;
  std::thread link_acceptor_, script_acceptor_;
};

}  // namespace ze::fakeprinter

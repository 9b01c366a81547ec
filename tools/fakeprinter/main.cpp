// fakeprinter: a PJL printer on 127.0.0.1 for the language-monitor hosts.
// Prints "link PORT" and "script PORT" on standard output, then serves until
// a script connection says "quit".

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "tools/fakeprinter/fake_printer.h"

namespace {

int Usage(int code) {
  std::fprintf(code ? stderr : stdout,
               "usage: fakeprinter --job FILE [--script FILE] [--deviceid TEXT]\n"
               "  --job FILE       every job byte the printer takes, in order\n"
               "  --script FILE    script commands run before serving, one a line\n"
               "  --deviceid TEXT  the IEEE 1284 device ID\n"
               "Prints the ports it listens on (\"link PORT\", \"script PORT\"); see\n"
               "tools/fakeprinter/fake_printer.h for the script commands.\n");
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  std::string job, script, device_id;
  bool have_id = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--help") return Usage(0);
    // Every option but --help takes a value, so a last argument standing alone is a usage error;
    // the check also keeps each argv[++i] below in range.
    if (i + 1 >= argc) return Usage(2);
    if (a == "--job") {
      job = argv[++i];
    } else if (a == "--script") {
      script = argv[++i];
    } else if (a == "--deviceid") {
      device_id = argv[++i];
      have_id = true;
    } else {
      return Usage(2);
    }
  }
  if (job.empty()) return Usage(2);
  ze::fakeprinter::FakePrinter printer(job);
  if (printer.LinkPort() == 0 || printer.ScriptPort() == 0) {
    std::fprintf(stderr, "fakeprinter: cannot listen on 127.0.0.1\n");
    return 1;
  }
  // have_id tells an empty --deviceid, which is still sent to the printer, from none given, which
  // keeps the built-in ID. The script runs later, so a deviceid line in it comes after this one.
  if (have_id) printer.Command("deviceid " + device_id);
  if (!script.empty()) {
    std::ifstream in(script);
    if (!in) {
      std::fprintf(stderr, "fakeprinter: cannot read %s\n", script.c_str());
      return 1;
    }
    // The commands run before the ports are printed, so a caller that waits for the ports meets a
    // printer already set up. The first answer starting with ERR ends the program with 1.
    for (std::string line; std::getline(in, line);) {
      if (line.empty() || line[0] == '#') continue;
      std::string answer = printer.Command(line);
      if (answer.rfind("ERR", 0) == 0) {
        std::fprintf(stderr, "fakeprinter: %s: %s\n", line.c_str(), answer.c_str());
        return 1;
      }
    }
  }
  std::printf("link %d\nscript %d\n", printer.LinkPort(), printer.ScriptPort());
  // Standard output is fully buffered on a pipe; without the flush a parent reading the ports
  // would wait while the loop below runs.
  std::fflush(stdout);
  while (!printer.QuitRequested()) usleep(20000);
  return 0;
}

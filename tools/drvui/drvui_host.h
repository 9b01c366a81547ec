#pragma once
// What every drvui command shares: the one way a run fails, and the printer
// a command names (a printer folder or an installed printer's name).

#include <string>
#include <vector>

#include "platform/spooler/spooler.h"
#include "platform/xml/msxml.h"

namespace drvui {

// Thrown by Fail; main turns it into the exit status.
struct Failure {
  int status;
};

// What the modules wrote to the debug console, on standard error: it says
// why their call failed (a damaged data file, a module that cannot be
// loaded). Fail prints it before its message.
void PrintModuleWords();
// Prints "drvui: MESSAGE" and ends the command with `status`.
[[noreturn]] void Fail(int status, const std::string& message);
// Writes the file whole or not at all: into a temporary file in the
// target's folder, then renamed over it; fails with status 2.
void WriteWhole(const std::string& path, const BYTE* data, size_t size);
// A file of outside input read whole; one longer than `limit` bytes fails
// with status 2 and "PATH: too large for WHAT" before more of it is read.
std::vector<BYTE> ReadFileBounded(const std::string& path, size_t limit, const std::string& what);
// A print-schema document (ticket or capabilities) read from a file: outside
// input, bounded (16 MB) before it is parsed, in any encoding the parser
// knows (UTF-8, UTF-16 with its byte-order mark); a file that does not parse
// fails with status 2 and the parser's reason.
ComPtr<IXMLDOMDocument2> ReadXmlFile(const std::string& path);
// The same over bytes; `what` names them in the message.
ComPtr<IXMLDOMDocument2> LoadXml(const void* data, size_t size, const std::string& what);
// The document as the DOM saves it (its own declaration and encoding), whole or not at all.
void WriteXmlFile(const std::string& path, IXMLDOMDocument2* doc);
// A decimal or 0x-hexadecimal number of an argument; fails with status 2.
unsigned long Number(const std::string& text, const char* what);

// A printer opened for the run: a folder is registered under its own name.
class Printer {
 public:
  explicit Printer(const std::string& arg);
  ~Printer();
  Printer(const Printer&) = delete;
  Printer& operator=(const Printer&) = delete;
  HANDLE handle() const { return handle_; }
  LPWSTR name() { return name_.data(); }
  // The module the printer's driver names (its ConfigFile).
  std::u16string ConfigFile() const;

 private:
  std::u16string name_;
  HANDLE handle_ = nullptr;
};

}  // namespace drvui

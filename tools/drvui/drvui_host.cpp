/*
 * Gives the drvui commands their shared plumbing: ending a run with a status, opening a printer by
 * folder or name, and moving print-schema XML between files and the DOM. Failures go through Fail,
 * which throws, so a helper that returns has succeeded and its caller has no result to check. XML
 * is read from a bounded file through a memory stream into the DOM, and written from the DOM
 * through a memory stream into WriteWhole.
 */
#include "tools/drvui/drvui_host.h"

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include <fstream>
#include <sstream>

#include "platform/com/com.h"
#include "platform/com/stream.h"
#include "platform/strings/wide.h"
#include "platform/trace/trace.h"

namespace drvui {

void PrintModuleWords() {
  std::istringstream said(ze::debug::TakeOutput());
  for (std::string line; std::getline(said, line);)
    if (!line.empty()) std::fprintf(stderr, "drvui: the module says: %s\n", line.c_str());
}

void Fail(int status, const std::string& message) {
  PrintModuleWords();
  std::fprintf(stderr, "drvui: %s\n", message.c_str());
  // Throwing instead of exiting unwinds the stack, so a Printer still open in a caller closes its
  // handle.
  throw Failure{status};
}

// "0x1F" gives 31 and "010" gives 10. A sign, trailing characters, a bare "0x", an empty string or
// a value too big for unsigned long all end the run.
unsigned long Number(const std::string& text, const char* what) {
  unsigned long v = 0;
  const int base = text.rfind("0x", 0) == 0 ? 16 : 10;
  const char* b = text.data() + (base == 16 ? 2 : 0);
  auto [end, ec] = std::from_chars(b, text.data() + text.size(), v, base);
  if (ec != std::errc() || end != text.data() + text.size() || b == end) Fail(2, std::string("not a ") + what + ": " + text);
  return v;
}

Printer::Printer(const std::string& arg) {
  std::error_code ec;
  if (std::filesystem::is_directory(arg, ec)) {
    const std::filesystem::path path = std::filesystem::absolute(arg, ec).lexically_normal();
    std::string leaf = path.filename().string();
    // A trailing slash leaves the last component empty: for "/p/office/" the parent path
    // "/p/office" supplies "office".
    if (leaf.empty()) leaf = path.parent_path().filename().string();
    name_ = ze::Utf8ToUtf16(leaf);
    if (!std::filesystem::exists(path / "printer.ini")) Fail(1, "no printer in " + arg + " (no printer.ini)");
    if (!ze::spooler::RegisterPrinterFolder(name_, path.string())) Fail(1, "cannot register the printer " + arg);
  } else {
    name_ = ze::Utf8ToUtf16(arg);
  }
  // Both branches meet here with only a name, so a folder has to be registered before this call
  // can find it.
  if (!OpenPrinterW(name_.data(), &handle_, nullptr) || !handle_) Fail(1, "no printer " + arg);
}

Printer::~Printer() {
  if (handle_) ClosePrinter(handle_);
}

std::u16string Printer::ConfigFile() const {
  DWORD needed = 0;
  // Called without a buffer just to learn the size; a size still 0 afterwards counts as failure.
  GetPrinterDriverW(handle_, nullptr, 2, nullptr, 0, &needed);
  std::vector<BYTE> info(needed ? needed : 1);
  if (!needed || !GetPrinterDriverW(handle_, nullptr, 2, info.data(), needed, &needed))
    Fail(1, "the printer's driver information cannot be read");
  const auto* d = reinterpret_cast<const DRIVER_INFO_2W*>(info.data());
  if (!d->pConfigFile || !*d->pConfigFile) Fail(1, "the printer's driver names no user-interface module");
  // The string lies inside the info buffer, so it is copied into the result before that buffer is
  // freed.
  return d->pConfigFile;
}

void WriteWhole(const std::string& path, const BYTE* data, size_t size) {
  const std::filesystem::path target(path);
  // The same folder means the same file system, which rename needs. "out/a.xml" gives
  // "out/.a.xml.XXXXXX", and a bare "a.xml" gives "./.a.xml.XXXXXX".
  std::string tmpl = (target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path()).string() +
                     "/." + target.filename().string() + ".XXXXXX";
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back(0);
  const int fd = mkstemp(name.data());
  if (fd < 0) Fail(2, "cannot write " + path + ": " + std::strerror(errno));
  size_t done = 0;
  bool ok = true;
  // write may take fewer bytes than offered, so the loop goes on from `done`. A result of 0 counts
  // as failure, or the loop could spin forever.
  while (ok && done < size) {
    const ssize_t n = ::write(fd, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<size_t>(n);
  }
  ok = ok && ::fsync(fd) == 0;
  // close stands on the left of && so that the descriptor is released even after a failed write.
  ok = ::close(fd) == 0 && ok;
  if (!ok || ::rename(name.data(), path.c_str()) != 0) {
    // unlink may overwrite errno, so the value is kept for the message first.
    const int e = errno;
    ::unlink(name.data());
    Fail(2, "cannot write " + path + ": " + std::strerror(e));
  }
}

std::vector<BYTE> ReadFileBounded(const std::string& path, size_t limit, const std::string& what) {
  std::ifstream in(path, std::ios::binary);
  if (!in) Fail(2, "cannot read " + path);
  std::vector<BYTE> bytes;
  char buf[65536];
  // The last block is usually short and makes read fail, yet its bytes count: 70000 bytes arrive
  // as 65536, then 4464 with a failed read.
  while (in.read(buf, sizeof buf) || in.gcount() > 0) {
    bytes.insert(bytes.end(), buf, buf + in.gcount());
    if (bytes.size() > limit) Fail(2, path + ": too large for " + what);
  }
  return bytes;
}

namespace {
constexpr size_t kMaxXmlFile = size_t{16} << 20;
}

ComPtr<IXMLDOMDocument2> LoadXml(const void* data, size_t size, const std::string& what) {
  if (size > kMaxXmlFile) Fail(2, what + ": too large for a print-schema document");
  ZeRegisterXmlClasses();
  ComPtr<IXMLDOMDocument2> doc;
  if (FAILED(CoCreateInstance(CLSID_DOMDocument60, nullptr, CLSCTX_INPROC_SERVER, IXMLDOMDocument2::iid,
                              reinterpret_cast<void**>(doc.ReleaseAndGetAddressOf()))))
    Fail(1, "no XML document class");
  ComPtr<IStream> stream;
  if (FAILED(ZeCreateMemoryStream(data, size, stream.ReleaseAndGetAddressOf()))) Fail(1, "out of memory");
  VARIANT source;
  VariantInit(&source);
  source.vt = VT_UNKNOWN;
  // The variant borrows the pointer without taking a reference, so `stream` must outlive the load
  // and the variant is not cleared.
  source.punkVal = stream.Get();
  VARIANT_BOOL loaded = VARIANT_FALSE;
  // The result code is not looked at: `loaded` starts false, so a call that fails without setting
  // it is still a failure.
  doc->load(source, &loaded);
  if (loaded != VARIANT_TRUE) {
    ComPtr<IXMLDOMParseError> error;
    ZeBstr reason;
    if (SUCCEEDED(doc->get_parseError(error.ReleaseAndGetAddressOf())) && error)
      error->get_reason(reason.ReleaseAndGetAddressOf());
    const std::string why = reason.Get() ? ze::Utf16ToUtf8(reason.Get()) : "";
    Fail(2, what + ": not a usable XML document" + (why.empty() ? "" : ": " + why));
  }
  return doc;
}

ComPtr<IXMLDOMDocument2> ReadXmlFile(const std::string& path) {
  const std::vector<BYTE> bytes = ReadFileBounded(path, kMaxXmlFile, "a print-schema document");
  return LoadXml(bytes.data(), bytes.size(), path);
}

void WriteXmlFile(const std::string& path, IXMLDOMDocument2* doc) {
  ComPtr<IStream> stream;
  if (FAILED(ZeCreateMemoryStream(nullptr, 0, stream.ReleaseAndGetAddressOf()))) Fail(1, "out of memory");
  VARIANT target;
  VariantInit(&target);
  target.vt = VT_UNKNOWN;
  target.punkVal = stream.Get();
  if (FAILED(doc->save(target))) Fail(1, "the document cannot be saved");
  STATSTG stat{};
  stream->Stat(&stat, STATFLAG_NONAME);
  std::vector<BYTE> bytes(static_cast<size_t>(stat.cbSize.QuadPart));
  LARGE_INTEGER zero{};
  // Saving leaves the position at the end of the stream; without going back, the read below would
  // find nothing.
  stream->Seek(zero, STREAM_SEEK_SET, nullptr);
  ULONG got = 0;
  if (!bytes.empty() && (FAILED(stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &got)) || got != bytes.size()))
    Fail(1, "the document cannot be saved");
  WriteWhole(path, bytes.data(), bytes.size());
}

}  // namespace drvui

/*
 * Puts the Win32 event-log calls on top of a plain text file. A registered source is a
 * handle-table object that holds just its name. Reporting looks that object up, builds an Event
 * from the arguments, appends it as one line, then passes it to the sink if one is set. The sink
 * is shared state behind one mutex; the file is opened and closed for each event, so no descriptor
 * is kept between calls.
 */
#include "platform/trace/event_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <ctime>
#include <memory>
#include <mutex>

#include "platform/base/handles.h"
#include "platform/base/last_error.h"
#include "platform/files/paths.h"
#include "platform/strings/wide.h"

namespace ze::eventlog {
namespace {

class Source final : public ze::KernelObject {
 public:
  explicit Source(std::u16string name) : name(std::move(name)) {}
  std::u16string name;
};

// Allocated once and not deleted, so an event reported while static objects are being destroyed
// still finds a live mutex. Sink() does the same.
std::mutex& Lock() {
  static auto* m = new std::mutex;
  return *m;
}
std::function<void(const Event&)>& Sink() {
  static auto* s = new std::function<void(const Event&)>;
  return *s;
}

// Keeps an event on one line and its fields splittable at tabs. The backslash is doubled so that a
// reader can tell an escaped tab from a real backslash followed by a t.
std::string Escape(std::u16string_view text) {
  std::string out;
  for (char c : ze::Utf16ToUtf8(text)) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

void Append(const Event& e) {
  char stamp[32];
  std::time_t now = std::time(nullptr);
  std::tm tm;
  gmtime_r(&now, &tm);
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &tm);
  std::string line = std::string(stamp) + "\t" + Escape(e.source) + "\t" + std::to_string(e.type) + "\t" +
                     std::to_string(e.category) + "\t" + std::to_string(e.id);
  for (const auto& s : e.strings) line += "\t" + Escape(s);
  line += "\n";
  // O_APPEND puts the write at the current end of the file, even when another process has extended
  // it since the open.
  int fd = ::open(LogFile().c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  // One write: lines of processes that log at once do not interleave.
  [[maybe_unused]] ssize_t n = ::write(fd, line.data(), line.size());
  ::close(fd);
}

}  // namespace

// A report that has already copied the old sink still calls it after this returns.
void SetSink(std::function<void(const Event&)> sink) {
  std::lock_guard<std::mutex> lock(Lock());
  Sink() = std::move(sink);
}

std::string LogFile() {
  std::string folder = ze::files::MachineRoot() + "/eventlog";
  ze::files::MakeFolders(folder);
  return folder + "/Application.log";
}

}  // namespace ze::eventlog

HANDLE RegisterEventSourceW(LPCWSTR server, LPCWSTR source) {
  if ((server && *server) || !source || !*source) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return ze::AddHandle(std::make_shared<ze::eventlog::Source>(source));
}

BOOL DeregisterEventSource(HANDLE log) {
  if (!ze::FindHandleAs<ze::eventlog::Source>(log)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return ze::RemoveHandle(log) ? TRUE : FALSE;
}

BOOL ReportEventW(HANDLE log, WORD type, WORD category, DWORD event_id, PSID, WORD string_count, DWORD data_size,
                  LPCWSTR* strings, LPVOID data) {
  auto source = ze::FindHandleAs<ze::eventlog::Source>(log);
  if (!source) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if ((string_count && !strings) || (data_size && !data)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  ze::eventlog::Event e;
  e.source = source->name;
  e.type = type;
  e.category = category;
  e.id = event_id;
  // A null entry becomes an empty string, so the strings after it keep their positions.
  for (WORD i = 0; i < string_count; ++i) e.strings.push_back(strings[i] ? strings[i] : u"");
  if (data_size) e.data.assign(static_cast<const BYTE*>(data), static_cast<const BYTE*>(data) + data_size);
  // Copied under the lock and called after its release, so a sink may itself report an event or
  // call SetSink without deadlock.
  std::function<void(const ze::eventlog::Event&)> sink;
  {
    std::lock_guard<std::mutex> lock(ze::eventlog::Lock());
    sink = ze::eventlog::Sink();
  }
  ze::eventlog::Append(e);
  if (sink) sink(e);
  return TRUE;
}

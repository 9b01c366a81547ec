#include "psplugin/common/app_name.h"

#include "platform/strings/format.h"

namespace {

constexpr size_t kExaminedChars = 1024;
constexpr std::u16string_view kReserved = u"\\/:*?\"<>|";

std::u16string Named(const std::u16string& prefix, const std::u16string& object, DWORD job_id, char16_t kind) {
  return prefix + object + ze::FormatW(u"%08x", static_cast<unsigned>(job_id)) + kind;
}

std::u16string Text(const WCHAR* text) { return text ? std::u16string(text) : std::u16string(); }

std::u16string JobPipe(const std::u16string& front, const std::u16string& name, DWORD job_id) {
  return front + u"\\pipe\\" + name + ze::FormatW(u"\\%08x", static_cast<unsigned>(job_id)) + u"\\AppInfo";
}

}  // namespace

std::u16string AppNameObjectName(const WCHAR* printer_name, const WCHAR* share_name, bool shared) {
  const WCHAR* source = shared && share_name && *share_name ? share_name : printer_name;
  std::u16string name = source ? std::u16string(source) : std::u16string();
  for (size_t i = 0; i < name.size() && i < kExaminedChars; ++i)
    if (kReserved.find(name[i]) != std::u16string_view::npos) name[i] = u'0';
  return name;
}

std::u16string AppNameMappingName(const std::u16string& prefix, const std::u16string& object, DWORD job_id) {
  return Named(prefix, object, job_id, u'A');
}

std::u16string AppNameMutexName(const std::u16string& prefix, const std::u16string& object, DWORD job_id) {
  return Named(prefix, object, job_id, u'B');
}

std::u16string AppNameRelayName(const std::u16string& prefix, const std::u16string& object, DWORD job_id) {
  return Named(prefix, object, job_id, u'C');
}

std::u16string AppNameWriterPipe(const AppNamePipeTarget& t, DWORD job_id) {
  const bool server = t.serverName && *t.serverName;
  if (!server) return JobPipe(u"\\\\.", Text(t.shared ? t.shareName : t.printerName), job_id);
  if (t.raw) return JobPipe(u"\\\\.", Text(t.shareName), job_id);
  if (t.clientRendering) return u"\\\\.\\pipe\\" + Text(t.driverName) + u"\\AppInfo";
  return JobPipe(Text(t.serverName), Text(t.shareName), job_id);
}

std::u16string AppNameReaderPipe(const WCHAR* printer_name, const WCHAR* share_name, const WCHAR* server_name,
                                 const WCHAR* driver_name, bool shared, DWORD job_id) {
  const std::u16string printer = Text(printer_name);
  std::u16string front = printer.substr(0, 6);
  for (char16_t& c : front)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
  if (front == u"\\\\CSR|") return u"\\\\.\\pipe\\" + Text(driver_name) + u"\\AppInfo";
  const bool server = server_name && *server_name;
  return JobPipe(u"\\\\.", server || shared ? Text(share_name) : printer, job_id);
}

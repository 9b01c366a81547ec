#include "psplugin/common/app_name.h"

#include "platform/strings/format.h"

namespace {

constexpr size_t kExaminedChars = 1024;
constexpr std::u16string_view kReserved = u"\\/:*?\"<>|";

std::u16string Named(const std::u16string& prefix, const std::u16string& object, DWORD job_id, char16_t kind) {
  return prefix + object + ze::FormatW(u"%08x", static_cast<unsigned>(job_id)) + kind;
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

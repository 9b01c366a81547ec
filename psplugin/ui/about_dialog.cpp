#include "psplugin/ui/about_dialog.h"

#include <fstream>
#include <vector>

#include "driver/common/job/version_text.h"
#include "platform/files/paths.h"
#include "platform/files/profile.h"
#include "platform/spooler/spooler.h"
#include "platform/strings/wide.h"
#include "platform/ui/controls.h"
#include "psplugin/common/spooler_info.h"
#include "psplugin/ui/help_topics.h"
#include "psplugin/ui/sheet_state.h"
#include "psplugin/ui/ui_driver_files.h"
#include "psplugin/ui/ui_state.h"

namespace {

constexpr size_t kLineBytes = 255;
constexpr size_t kTextChars = 256;
constexpr size_t kInternalTailMax = 246;

// Lines of at most 255 bytes, as a fixed line buffer reads them.
std::vector<std::string> Lines(const std::u16string& path) {
  std::vector<std::string> lines;
  std::string native;
  if (path.empty() || !ze::files::ToNativePath(path, native)) return lines;
  std::ifstream in(native, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    for (size_t at = 0; at < line.size() || at == 0; at += kLineBytes) {
      lines.push_back(line.substr(at, kLineBytes));
      if (line.size() <= at + kLineBytes) break;
    }
  }
  return lines;
}

std::u16string Profile(const std::u16string& file, const char16_t* key, DWORD chars) {
  std::vector<WCHAR> value(chars + 1, 0);
  GetPrivateProfileStringW(u"Version", key, u"", value.data(), chars + 1, file.c_str());
  return value.data();
}

}  // namespace

std::u16string PpdPathOf(const std::u16string& ini) {
  const size_t dot = ini.find(u'.');
  if (dot == std::u16string::npos) return {};
  for (char16_t c : ini)
    if (c > 0x7F) return {};
  return ini.substr(0, dot + 1) + u"PPD";
}

std::string PpdFileVersion(const std::u16string& ppd) {
  for (const std::string& line : Lines(ppd)) {
    const size_t quote = line.find('"');
    if (line.find("FileVersion") == std::string::npos || quote == std::string::npos) continue;
    const size_t end = line.find('"', quote + 1);
    std::string text = line.substr(quote + 1, end == std::string::npos ? std::string::npos : end - quote - 1);
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.pop_back();
    return text.substr(0, kTextChars);
  }
  return {};
}

std::string PpdCopyright(const std::u16string& ppd) {
  for (const std::string& line : Lines(ppd)) {
    const size_t blank = line.find(' ');
    if (line.find("Copyright") == std::string::npos || blank == std::string::npos) continue;
    std::string text = line.substr(blank + 1);
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.pop_back();
    return text.substr(0, kTextChars);
  }
  return {};
}

std::u16string AboutVersionText(const std::u16string& file) {
  const std::u16string option = Profile(file, u"OptionVer", 255);
  if (!option.empty()) return option;
  const std::u16string driver = Profile(file, u"DriverVer", 31);
  std::u16string text;
  const size_t comma = driver.find(u',');
  if (comma != std::u16string::npos) {
    text = driver.substr(comma + 1);
    const size_t quote = text.find(u'"');
    if (quote != std::u16string::npos) text.resize(quote);
    text = text.substr(0, 5);
  }
  // The PostScript family keeps InternalVer's part only when it was short in
  // the file, hyphen included.
  size_t written = 0;
  const std::u16string tail = InternalVersionPart(Profile(file, u"InternalVer", 511), &written);
  if (written + 1 <= kInternalTailMax) text += tail;
  return text;
}

INT_PTR CALLBACK PsAboutDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG: {
      SetWindowLongPtrW(dialog, DWLP_USER, lparam);
      ShowTitleHelpButton(dialog);
      const auto* state = reinterpret_cast<const PsUiSheetState*>(lparam);
      HANDLE printer = state && state->init ? state->init->hPrinter : nullptr;
      const std::u16string ppd = PpdPathOf(UiState().pluginIniPath);
      std::u16string version_file;
      const std::u16string version = FindDriverVerFile(printer, version_file) ? AboutVersionText(version_file) : u"";
      std::u16string driver;
      std::vector<BYTE> info = PrinterInfoOf(printer, 2);
      if (!info.empty()) {
        const auto* p = reinterpret_cast<const PRINTER_INFO_2W*>(info.data());
        if (p->pDriverName) driver = p->pDriverName;
      }
      SetDlgItemTextW(dialog, 1568, driver.c_str());
      SetDlgItemTextW(dialog, 1562, version.c_str());
      // The PPD's text is in the system's ANSI code page.
      SetDlgItemTextW(dialog, 1563, ze::CodePageToUtf16(CP_ACP, PpdFileVersion(ppd)).c_str());
      SetDlgItemTextW(dialog, 1564, ze::CodePageToUtf16(CP_ACP, PpdCopyright(ppd)).c_str());
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL) {
        EndDialog(dialog, LOWORD(wparam) == IDOK ? 1 : 0);
        return TRUE;
      }
      return FALSE;
    default: return FALSE;
  }
}

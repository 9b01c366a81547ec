/*
 * Changes a printer's stored default settings by copying the DEVMODE out, editing the copy and
 * writing it back. ApplyInstallDefaults puts the model's defaults from the capability file and a
 * duplex choice from zepopt.dat into the global defaults. ApplyInstallerDuplex sets only duplex,
 * in both the user's and the global defaults. Their results read differently: 1 is success for the
 * first, while the second returns 0 when done or when there is nothing to do.
 */
#include "psplugin/ui/install_defaults.h"

#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/files/folders.h"
#include "platform/files/paths.h"
#include "platform/files/profile.h"
#include "platform/spooler/devmode.h"
#include "platform/spooler/spooler.h"
#include "platform/strings/wide.h"
#include "psplugin/common/driver_files.h"
#include "psplugin/common/spooler_info.h"
#include "psplugin/ui/ui_state.h"

namespace {

// Counted from the start of the DEVMODE, which puts it beyond the public part, in the driver's own
// bytes.
constexpr size_t kPsOutputByte = 344;

bool Exists(const std::u16string& path) {
  std::string native;
  struct stat st;
  return !path.empty() && ze::files::ToNativePath(path, native) && ::stat(native.c_str(), &st) == 0 &&
         S_ISREG(st.st_mode);
}

// The DEVMODE of level 8, else of level 2, as bytes of its own.
std::vector<BYTE> DefaultDevmode(HANDLE printer, DWORD level) {
  std::vector<BYTE> info = PrinterInfoOf(printer, level);
  const DEVMODEW* dm = nullptr;
  if (!info.empty())
    dm = level == 2 ? reinterpret_cast<const PRINTER_INFO_2W*>(info.data())->pDevMode
                    : reinterpret_cast<const PRINTER_INFO_8W*>(info.data())->pDevMode;
  if (!dm) return {};
  // The driver's private bytes follow the public part and must come along, or writing the copy
  // back would lose them. The copy is needed because `info` is freed on return.
  const size_t bytes = static_cast<size_t>(dm->dmSize.get()) + dm->dmDriverExtra.get();
  const BYTE* at = reinterpret_cast<const BYTE*>(dm);
  return std::vector<BYTE>(at, at + bytes);
}

bool WriteDevmode(HANDLE printer, DWORD level, std::vector<BYTE>& dm) {
  // Levels 8 and 9 both consist of a single DEVMODE pointer, so one structure serves the two;
  // level 2 must not be passed here.
  PRINTER_INFO_8W info{reinterpret_cast<DEVMODEW*>(dm.data())};
  return SetPrinterW(printer, level, reinterpret_cast<LPBYTE>(&info), 0) != FALSE;
}

}  // namespace

int ApplyInstallDefaults(HANDLE printer) {
  std::vector<BYTE> bytes = DefaultDevmode(printer, 8);
  if (bytes.empty()) bytes = DefaultDevmode(printer, 2);
  if (bytes.size() < sizeof(DEVMODEW)) return 0;
  auto* dm = reinterpret_cast<DEVMODEW*>(bytes.data());
  const std::u16string& capability = UiState().capabilityFilePath;
  auto model = [&](const char16_t* key, long fallback) {
    const std::string text = ze::Utf16ToUtf8(ReadCapabilityString(printer, capability, key));
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // Text without a leading number gives the fallback. That is -1 for PSOutputOpt, outside the
    // accepted 0 to 3, and 0 for paper and source, which leaves each setting as it was.
    return end == text.c_str() ? fallback : value;
  };
  const long ps_output = model(u"PSOutputOpt", -1);
  if (ps_output >= 0 && ps_output <= 3 && bytes.size() > kPsOutputByte) bytes[kPsOutputByte] = static_cast<BYTE>(ps_output);
  if (const long paper = model(u"DEFAULT_PAPER_SIZE", 0)) dm->dmPaperSize.set(static_cast<SHORT>(paper));
  if (const long source = model(u"DEFAULT_PAPER_SOURCE", 0)) dm->dmDefaultSource.set(static_cast<SHORT>(source));
  WCHAR windows[MAX_PATH] = {};
  GetWindowsDirectoryW(windows, MAX_PATH);
  const std::u16string data = std::u16string(windows) + u"\\zepopt.dat";
  if (Exists(data)) {
    // The device name may fill all 32 characters without a terminator; the extra element stays
    // zero and ends it.
    WCHAR device[33] = {};
    for (size_t i = 0; i < 32; ++i) device[i] = dm->dmDeviceName.at(i);
    // 2 is the DEVMODE value for two-sided printing bound on the long edge; any other entry leaves
    // duplex alone.
    if (GetPrivateProfileIntW(device, u"DrvInst_DuplexPrinting", 0, data.c_str()) == 2) dm->dmDuplex.set(2);
  }
  return WriteDevmode(printer, 8, bytes) ? 1 : 0;
}

int ApplyInstallerDuplex(HANDLE printer, LPCWSTR section) {
  std::vector<BYTE> global = DefaultDevmode(printer, 8);
  if (global.empty()) global = DefaultDevmode(printer, 2);
  if (global.size() < sizeof(DEVMODEW) || !section) return 0;
  const std::u16string name = ReadCapabilityString(printer, UiState().capabilityFilePath, u"USBExtDAT");
  WCHAR folder[MAX_PATH] = {};
  if (name.empty() || !ze::files::IsSafeFileName(name) || FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, folder)))
    return 1;
  const std::u16string file = std::u16string(folder) + u"\\" + name;
  if (!Exists(file)) return 1;
  if (GetPrivateProfileIntW(section, u"DrvInst_DuplexPrinting", 0, file.c_str()) != 2) return 0;
  // Read before anything is written, so a user without own defaults ends the call with the global
  // ones unchanged too.
  std::vector<BYTE> user = DefaultDevmode(printer, 9);
  if (user.empty()) return 0;
  reinterpret_cast<DEVMODEW*>(user.data())->dmDuplex.set(2);
  reinterpret_cast<DEVMODEW*>(global.data())->dmDuplex.set(2);
  // Both writes are made before either result is tested, so a failed user write does not keep the
  // global one from being tried.
  const bool user_written = WriteDevmode(printer, 9, user);
  const bool global_written = WriteDevmode(printer, 8, global);
  return user_written && global_written ? 0 : 2;
}

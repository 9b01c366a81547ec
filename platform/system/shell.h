#pragma once
// The session services a driver calls inside an application: temporary
// files, names of the user and the computer, a printer client's
// impersonation, and the common save-file and open-file dialogs. (Starting a helper
// program and the icon-title font are in platform/ui/shell_execute.h.)

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/types.h"

typedef struct HWND__* HWND;

// A unique file "<prefix up to 3><hex>.tmp" in `folder`, created
// exclusively (never an existing file, never through a link) with mode 0600;
// answers the number used, 0 with the last error set. `unique` must be 0.
UINT GetTempFileNameW(LPCWSTR folder, LPCWSTR prefix, UINT unique, LPWSTR out);
// The user's temporary folder with its trailing backslash ($TMPDIR of the
// machine root's drive C: when it maps, else C:\Windows\Temp).
DWORD GetTempPathW(DWORD size, LPWSTR out);

// GetUserNameExW name formats.
enum EXTENDED_NAME_FORMAT {
  NameUnknown = 0,
  NameFullyQualifiedDN = 1,
  NameSamCompatible = 2,
  NameDisplay = 3,
  NameDnsDomain = 12
};
// NameSamCompatible: "COMPUTER\user". NameDnsDomain: only when a domain is
// configured (ZE_DNS_DOMAIN or ze::system::SetDnsDomain): "domain\user".
// NameDisplay: the account's full name (the first field of its comment in
// the account database, or ze::system::SetDisplayName). Without one, FALSE
// with ERROR_NONE_MAPPED.
#define ERROR_NONE_MAPPED 1332L
#ifndef ERROR_BUFFER_OVERFLOW
#define ERROR_BUFFER_OVERFLOW 111L
#endif
BOOLEAN GetUserNameExW(EXTENDED_NAME_FORMAT format, LPWSTR out, ULONG* size);
// The host name, upper-case, cut at its first '.', at most 15 characters.
BOOL GetComputerNameW(LPWSTR out, LPDWORD size);

// A printer client's identity: one user here, so both are no-ops that
// succeed.
BOOL ImpersonatePrinterClient(HANDLE token);
HANDLE RevertToPrinterSelf();

// The common save-file dialog.
struct OPENFILENAMEW {
  DWORD lStructSize;
  HWND hwndOwner;
  HINSTANCE hInstance;
  LPCWSTR lpstrFilter;
  LPWSTR lpstrCustomFilter;
  DWORD nMaxCustFilter;
  DWORD nFilterIndex;
  LPWSTR lpstrFile;
  DWORD nMaxFile;
  LPWSTR lpstrFileTitle;
  DWORD nMaxFileTitle;
  LPCWSTR lpstrInitialDir;
  LPCWSTR lpstrTitle;
  DWORD Flags;
  WORD nFileOffset;
  WORD nFileExtension;
  LPCWSTR lpstrDefExt;
  LONG_PTR lCustData;
  void* lpfnHook;
  LPCWSTR lpTemplateName;
  void* pvReserved;
  DWORD dwReserved;
  DWORD FlagsEx;
};
#define OFN_READONLY 0x00000001u
#define OFN_OVERWRITEPROMPT 0x00000002u
#define OFN_HIDEREADONLY 0x00000004u
// No screen here: the dialog takes the next scripted answer (a name, or
// nullopt for Cancel); without one it is cancelled. A name is completed with
// lpstrDefExt when it has no extension; one longer than nMaxFile - 1 fails.
BOOL GetSaveFileNameW(OPENFILENAMEW* dialog);
#define OFN_PATHMUSTEXIST 0x00000800u
#define OFN_FILEMUSTEXIST 0x00001000u
#define OFN_NONETWORKBUTTON 0x00020000u
// The open-file dialog, scripted the same way from its own queue; with
// OFN_FILEMUSTEXIST a name that names no readable file is not taken (the
// dialog counts as cancelled). The name is completed as above.
BOOL GetOpenFileNameW(OPENFILENAMEW* dialog);

namespace ze::system {

// The DNS domain of GetUserNameExW (nullopt: none, or ZE_DNS_DOMAIN).
void SetDnsDomain(std::optional<std::u16string> domain);
// The display name of GetUserNameExW in place of the account database's
// (nullopt: none); ResetDisplayName goes back to the database.
void SetDisplayName(std::optional<std::u16string> name);
void ResetDisplayName();
// Queues the answer of the next save-file dialog.
void QueueSaveFileAnswer(std::optional<std::u16string> name);
// The dialog's last call, for tests: its filter index, flags and extension.
struct SaveFileCall {
  std::u16string filter;  // the NUL-separated pairs, '|' between
  DWORD filterIndex, flags;
  std::u16string defaultExtension;
};
std::vector<SaveFileCall> TakeSaveFileCalls();
// The open-file dialog's answers and calls; a call also keeps the title,
// the initial folder and the name it started from.
void QueueOpenFileAnswer(std::optional<std::u16string> name);
struct OpenFileCall {
  SaveFileCall call;
  std::u16string title, initialDir, startName;
};
std::vector<OpenFileCall> TakeOpenFileCalls();

}  // namespace ze::system

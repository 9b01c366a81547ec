#pragma once
// The application-name hand-off between the two plug-ins: the user-interface
// plug-in, in the application, leaves the name in a named mapping guarded
// by a named mutex; the rendering plug-in reads it when the job's header is
// written. Both sides build the names here.

#include <string>

#include "platform/base/types.h"

// What the writer knows of the printer and job when it picks the pipe.
struct AppNamePipeTarget {
  const WCHAR* printerName;
  const WCHAR* shareName;
  const WCHAR* serverName;  // starts with two backslashes; empty or null for a local printer
  const WCHAR* driverName;
  bool shared;
  bool raw;               // the job's data type is "RAW"
  bool clientRendering;   // the job is rendered in the application's machine
};

// The mapping's content: the name, at most 60 characters, and its terminator.
inline constexpr DWORD kAppNameChars = 60;
inline constexpr DWORD kAppNameBlockBytes = 122;

// The printer's share name when it is shared, else its name, with each of
// \ / : * ? " < > | replaced by the character '0'. Only the first 1024
// characters are looked at.
std::u16string AppNameObjectName(const WCHAR* printer_name, const WCHAR* share_name, bool shared);

// "<prefix><object><job id in eight lower-case hex digits>A" (the mapping)
// and "...B" (the mutex); prefix "Local\\" or "Session\\<id>\\".
std::u16string AppNameMappingName(const std::u16string& prefix, const std::u16string& object, DWORD job_id);
std::u16string AppNameMutexName(const std::u16string& prefix, const std::u16string& object, DWORD job_id);
// "...C": a mutex the writer holds while the application lives once it has
// started the relay, so that the reader waits for the pipe only when a
// name is on its way (a job without a hand-off is not held up).
std::u16string AppNameRelayName(const std::u16string& prefix, const std::u16string& object, DWORD job_id);

// The pipe the writer's relay feeds (the names used as they are):
// "\\.\pipe\<share or printer>\<job>\AppInfo" for a local printer or a RAW
// job on a server (the share name), "\\.\pipe\<driver>\AppInfo" for a
// server's job rendered here, "<server>\pipe\<share>\<job>\AppInfo" for one
// rendered on the server.
std::u16string AppNameWriterPipe(const AppNamePipeTarget& target, DWORD job_id);
// The pipe the reader serves: "\\.\pipe\<driver>\AppInfo" when the printer
// name starts with "\\CSR|" (any case), else "\\.\pipe\<share or
// printer>\<job>\AppInfo", the share name for a printer on a server or a
// shared one.
std::u16string AppNameReaderPipe(const WCHAR* printer_name, const WCHAR* share_name, const WCHAR* server_name,
                                 const WCHAR* driver_name, bool shared, DWORD job_id);

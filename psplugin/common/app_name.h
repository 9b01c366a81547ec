#pragma once
// The application-name hand-off between the two plug-ins: the user-interface
// plug-in, in the application, leaves the name in a named mapping guarded
// by a named mutex; the rendering plug-in reads it when the job's header is
// written. Both sides build the names here.

#include <string>

#include "platform/base/types.h"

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

#pragma once
// GetJobInfoCmd, the entry of the job-information module (the module the
// capability key JobInfoDll names), and its two calls: the first, without a
// buffer, answers 1 and the size of the job's text; the second fills a
// buffer of that size and answers 0. The filters, the drivers, the
// PostScript plug-in and the job monitor all ask through this one place;
// what each does with the text stays with it.

#include <string>

#include "platform/base/types.h"

typedef int(WINAPI* PFN_GetJobInfoCmd)(int mode, const void* request, char* buffer, DWORD* size);

struct JobInfoCmdText {
  int firstAnswer = 0;  // what the first call answered
  DWORD asked = 0;      // the size the first call gave
  DWORD answered = 0;   // the size the second call gave back
  std::string bytes;    // `asked` bytes as the module filled them, then the extra zero bytes
};

// Both calls with `request` in `mode`; true when the first answers 1 with a
// size of 1 to `maxSize` and the second answers 0 into a buffer of that size
// and `extra` zero bytes more. `out` holds the text only then, and the first
// call's answer either way (a module answers 3 to a mode it lacks).
inline bool CallJobInfoCmdTwice(PFN_GetJobInfoCmd call, int mode, const void* request, DWORD maxSize, size_t extra,
                                JobInfoCmdText& out) {
  out = JobInfoCmdText();
  if (!call) return false;
  DWORD size = 0;
  out.firstAnswer = call(mode, request, nullptr, &size);
  if (out.firstAnswer != 1 || size == 0 || size > maxSize) return false;
  std::string bytes(size + extra, '\0');
  DWORD answered = size;
  if (call(mode, request, bytes.data(), &answered) != 0) return false;
  out.asked = size;
  out.answered = answered;
  out.bytes = std::move(bytes);
  return true;
}

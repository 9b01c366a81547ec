#pragma once
// The stored-job details (templates 1100, and 1101 at print time): the job
// name (printable ASCII without the double quote, at most 16 typed) and the
// four-digit PIN the printer asks for, with two option bits. Each module
// hands the DEVMODE offsets of its fields.

#include <cstddef>

#include "platform/base/types.h"
#include "platform/ui/window.h"

struct JobTypeOffsets {
  size_t pin;        // 32-bit PIN, 0-9999
  size_t name;       // wide text of `nameChars` characters
  size_t nameChars;
  size_t flags;      // 32-bit: 0x1 an empty name is accepted, 0x2 the PIN is still to come, 0x4 option
};
constexpr JobTypeOffsets kPclJobTypeOffsets{940, 944, 20, 1024};
constexpr JobTypeOffsets kStrataJobTypeOffsets{944, 948, 20, 1028};

struct JobTypeRequest {
  BYTE* devmode;  // the working DEVMODE, written only on IDOK
  const JobTypeOffsets* offsets;
  HMODULE strings;  // texts 7900-7906, 7600, 7601, caption 3801
  WPARAM font;
};

INT_PTR CALLBACK JobTypeDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

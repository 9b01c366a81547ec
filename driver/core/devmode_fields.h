#pragma once
// Every field of the DEVMODE by name, place and kind, and its value as a
// line of text: what `drvui show` prints and the tests compare. Password,
// PIN and the department text show only whether they are set.

#include <cstddef>
#include <string>

#include "platform/base/types.h"

enum class FieldKind { kI16, kU16, kI32, kU32, kU8, kText, kBytes, kHidden };

struct DevmodeField {
  const char* name;
  size_t offset;
  size_t bytes;  // a field of several numbers shows them all, blank-separated
  FieldKind kind;
};

const DevmodeField* DevmodeFields(size_t* count);
// The value of `field` in `devmode` (4424 bytes): numbers in decimal, texts
// quoted up to their terminator within the field (characters outside
// printable ASCII as \uXXXX), byte blocks in hexadecimal, hidden fields as
// "empty" or "set".
std::string FormatDevmodeField(const BYTE* devmode, const DevmodeField& field);

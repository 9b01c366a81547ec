/*
 * Compares record texts and data stamps and copies the model name and stamp, working through the
 * little-endian accessors so that host byte order plays no part.
 */
#include "driver/core/devmode.h"

namespace {

WCHAR Upper(WCHAR c) { return c >= u'a' && c <= u'z' ? static_cast<WCHAR>(c - 32) : c; }

}  // namespace

bool SameText(const ze::LeText<32>& field, LPCWSTR text) {
  if (!text) return false;
  for (size_t i = 0; i < 32; ++i) {
    // Neither text is read past its terminator, since a mismatch or a shared zero returns first.
    const WCHAR a = field.at(i), b = text[i];
    if (Upper(a) != Upper(b)) return false;
    if (a == 0) return true;
  }
  return text[32] == 0;  // a field without a terminator equals a text of all 32 characters
}

bool SameModel(const DriverDevmode& a, const DriverDevmode& b) {
  for (size_t i = 0; i < 32; ++i) {
    const WCHAR x = a.modelName.at(i), y = b.modelName.at(i);
    if (Upper(x) != Upper(y)) return false;
    if (x == 0) return true;
  }
  return true;
}

void ModelNameOf(const DriverDevmode& dm, WCHAR (&out)[32]) { dm.modelName.copy(out, 32); }

bool SameStamp(const DataStamp& a, const DataStamp& b) {
  // The last two of the six words may differ between equal stamps.
  for (int i = 0; i < 4; ++i)
    if (a.words[i].get() != b.words[i].get()) return false;
  return true;
}

void WriteStamp(DriverDevmode& dm, const DataStamp& stamp) {
  for (int i = 0; i < 4; ++i) dm.stamp.words[i].set(stamp.words[i].get());
  dm.stamp.words[4].set(0);
  dm.stamp.words[5].set(0);
}

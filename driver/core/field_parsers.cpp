#include "driver/core/field_parsers.h"

#include <cstring>

namespace {

bool EndsField(WCHAR c) { return c == 0 || c == u',' || c == u';'; }
WCHAR Upper(WCHAR c) { return c >= u'a' && c <= u'z' ? static_cast<WCHAR>(c - 32) : c; }

int HexValue(WCHAR c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// Leaves the cursor on the field's end, a ';' made the end of text.
void EndField(LPWSTR* cursor, LPWSTR p) {
  if (*p == u';') *p = 0;
  *cursor = p;
}

DWORD NumberField(LPWSTR* cursor, bool* negative) {
  if (!cursor || !*cursor) return 0;
  LPWSTR p = *cursor;
  DWORD value = 0;
  bool hex = false;
  for (; !EndsField(*p); ++p) {
    if (*p == u'-') *negative = true;
    if (!hex && *p == u'0' && (p[1] == u'x' || p[1] == u'X')) {
      hex = true;
      ++p;
      continue;
    }
    int d = HexValue(*p);
    if (d < 0 || (!hex && d > 9)) continue;
    value = value * (hex ? 16u : 10u) + static_cast<DWORD>(d);
  }
  EndField(cursor, p);
  return value;
}

template <typename T, typename Parse>
size_t ParseList(LPWSTR text, T* out, size_t capacity, Parse parse) {
  if (!text) return 0;
  size_t n = 0;
  LPWSTR cursor = text;
  while (n < capacity && *cursor) {
    out[n++] = parse(&cursor);
    if (*cursor) ++cursor;  // the separator
  }
  return n;
}

// Reads the positions of one token after its word; false when a position
// holds neither its own character nor '_'. A token may end early at the end
// of the value or a separator. Sets bit i of `present` for position i.
bool ReadPositions(const WCHAR*& p, const char* positions, bool any_case, DWORD& present) {
  present = 0;
  for (int i = 0; positions[i]; ++i, ++p) {
    WCHAR c = *p;
    if (EndsField(c)) return true;
    if (c == u'_') continue;
    if (c == positions[i] || (any_case && Upper(c) == positions[i])) {
      present |= 1u << i;
      continue;
    }
    return false;
  }
  return true;
}

// Matches a token's word (either case) at p and moves past it; a wrong
// word moves past its key letter only, so the scan goes on after it.
bool Word(const WCHAR*& p, const char* word) {
  const WCHAR* q = p;
  for (int i = 0; word[i]; ++i, ++q) {
    if (Upper(*q) != word[i]) {
      ++p;
      return false;
    }
  }
  p = q;
  return true;
}

DWORD Bits(DWORD present, const DWORD* values, int count) {
  DWORD out = 0;
  for (int i = 0; i < count; ++i)
    if (present & (1u << i)) out |= values[i];
  return out;
}

}  // namespace

DWORD ParseNumberField(LPWSTR* cursor) {
  bool negative = false;
  return NumberField(cursor, &negative);
}

LONG ParseSignedNumberField(LPWSTR* cursor) {
  bool negative = false;
  DWORD v = NumberField(cursor, &negative);
  return negative ? -static_cast<LONG>(v) : static_cast<LONG>(v);
}

LPWSTR ParseQuotedStringField(LPWSTR* cursor, size_t* length) {
  if (length) *length = 0;
  if (!cursor || !*cursor) return nullptr;
  LPWSTR field = *cursor;
  LPWSTR p = field;
  while (!EndsField(*p) && *p != u'"') ++p;
  if (*p != u'"') {
    if (length) *length = static_cast<size_t>(p - field);
    EndField(cursor, p);
    return field;
  }
  LPWSTR start = p + 1;
  LPWSTR close = start;
  while (*close && *close != u'"') ++close;
  LPWSTR rest = *close ? close + 1 : close;
  *close = 0;
  // "\x" and one or two hex digits become that character, in place.
  LPWSTR w = start;
  for (LPWSTR r = start; *r;) {
    int hi;
    if (r[0] == u'\\' && (r[1] == u'x' || r[1] == u'X') && (hi = HexValue(r[2])) >= 0) {
      int lo = HexValue(r[3]);
      *w++ = static_cast<WCHAR>(lo >= 0 ? hi * 16 + lo : hi);
      r += lo >= 0 ? 4 : 3;
    } else {
      *w++ = *r++;
    }
  }
  *w = 0;
  if (length) *length = static_cast<size_t>(w - start);
  while (!EndsField(*rest)) ++rest;
  EndField(cursor, rest);
  return start;
}

int ParseYesNoField(LPWSTR* cursor) {
  if (!cursor || !*cursor) return 2;
  LPWSTR p = *cursor;
  while (*p && *p != u';' && Upper(*p) != u'Y' && Upper(*p) != u'N') ++p;
  int result = 2;
  if (Upper(*p) == u'Y') {
    result = Upper(p[1]) == u'E' && Upper(p[2]) == u'S' ? 1 : 2;
  } else if (Upper(*p) == u'N') {
    result = Upper(p[1]) == u'O' ? 0 : 2;
  }
  while (!EndsField(*p)) ++p;
  EndField(cursor, p);
  return result;
}

size_t ParseNumberList(LPWSTR text, DWORD* out, size_t capacity) {
  return ParseList(text, out, capacity, [](LPWSTR* c) { return ParseNumberField(c); });
}

size_t ParseSignedNumberList(LPWSTR text, LONG* out, size_t capacity) {
  return ParseList(text, out, capacity, [](LPWSTR* c) { return ParseSignedNumberField(c); });
}

DWORD ParseEquipmentMarks(LPCWSTR text, const EquipmentMark* marks, size_t count, bool anyCasePositions) {
  DWORD mask = 0;
  if (!text) return 0;
  for (const WCHAR* p = text; !EndsField(*p);) {
    const EquipmentMark* mark = nullptr;
    for (size_t i = 0; i < count && !mark; ++i)
      if (Upper(*p) == static_cast<WCHAR>(marks[i].word[0])) mark = &marks[i];
    if (!mark) {
      ++p;
      continue;
    }
    DWORD present = 0;
    if (Word(p, mark->word) && ReadPositions(p, mark->positions, anyCasePositions, present)) {
      mask |= Bits(present, mark->bits, static_cast<int>(std::strlen(mark->positions)));
    } else if (mark->replacesAll) {
      return mark->malformed;
    } else {
      mask |= mark->malformed;
    }
  }
  return mask;
}

DWORD ParseSourceMask(LPCWSTR text) {
  static const DWORD kTray[] = {0x1, 0x2, 0x10, 0x20, 0x40, 0x80, 0xC, 0x100, 0x200};
  static const DWORD kStacker[] = {0x1000, 0x2000};
  static const DWORD kFinisher[] = {0x4000, 0x8000};
  static const DWORD kEjs[] = {0x10000, 0x20000, 0x100000, 0x1000000, 0x2000000, 0,
                               0x40000, 0x80000, 0x400000, 0x4000000, 0x8000000, 0x20000000, 0x80000000};
  DWORD mask = 0;
  if (!text) return 0;
  for (const WCHAR* p = text; !EndsField(*p);) {
    DWORD present = 0;
    switch (Upper(*p)) {
      case u'T':
        mask |= Word(p, "TRAY.") && ReadPositions(p, "12345AMDF", true, present) ? Bits(present, kTray, 9)
                                                                                  : kMalformedTrayMask;
        break;
      case u'S':
        mask |= Word(p, "STK.") && ReadPositions(p, "UD", true, present) ? Bits(present, kStacker, 2)
                                                                         : kMalformedStackerMask;
        break;
      case u'F':
        mask |= Word(p, "FIN.") && ReadPositions(p, "UD", true, present) ? Bits(present, kFinisher, 2)
                                                                         : kMalformedFinisherMask;
        break;
      case u'E':
        if (!Word(p, "EJS") || !ReadPositions(p, "22344L22344SD", true, present)) return kMalformedEjsMask;
        mask |= Bits(present, kEjs, 13);
        break;
      default: ++p; continue;
    }
  }
  return mask;
}

bool IsWellFormedSourceMask(LPCWSTR text) {
  if (!text) return true;
  for (const WCHAR* p = text; !EndsField(*p);) {
    DWORD present = 0;
    bool read = true;
    switch (Upper(*p)) {
      case u'T': read = Word(p, "TRAY.") && ReadPositions(p, "12345AMDF", true, present); break;
      case u'S': read = Word(p, "STK.") && ReadPositions(p, "UD", true, present); break;
      case u'F': read = Word(p, "FIN.") && ReadPositions(p, "UD", true, present); break;
      case u'E': read = Word(p, "EJS") && ReadPositions(p, "22344L22344SD", true, present); break;
      default: ++p; continue;
    }
    if (!read) return false;
  }
  return true;
}

WORD ParseFinisherType(LPCWSTR text) {
  static const DWORD kPunch[] = {0x1, 0x2, 0x4, 0x8, 0x10};
  static const DWORD kTray[] = {0x100, 0x200, 0x400, 0x800, 0x1000};
  DWORD word = 0;
  if (!text) return 0;
  for (const WCHAR* p = text; !EndsField(*p);) {
    DWORD present = 0;
    switch (Upper(*p)) {
      case u'P':
        if (!Word(p, "PUNCH.") || !ReadPositions(p, "22344", false, present)) return kMalformedPunch;
        word |= Bits(present, kPunch, 5);
        break;
      case u'T':
        word |= Word(p, "TRAY.") && ReadPositions(p, "12345", false, present) ? Bits(present, kTray, 5)
                                                                               : kMalformedFinisherTray;
        break;
      default: ++p; continue;
    }
  }
  return static_cast<WORD>(word);
}

DWORD ParseIntrayType(LPCWSTR text) {
  static const DWORD kTray[] = {0x1, 0x2, 0x4, 0x8, 0x10, 0x20, 0x40, 0x8000};
  DWORD word = 0;
  if (!text) return 0;
  for (const WCHAR* p = text; !EndsField(*p);) {
    if (Upper(*p) != u'T') {
      ++p;
      continue;
    }
    DWORD present = 0;
    if (!Word(p, "TRAY.") || !ReadPositions(p, "12345MED", false, present)) return 0;
    word |= Bits(present, kTray, 8);
  }
  return word;
}

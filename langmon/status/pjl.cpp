/*
 * Builds the PJL requests sent to a printer and parses the text that comes back, without any port
 * access or state kept between calls. Reply bytes are cut into lines, and the lines after a known
 * header are gathered into one block, which becomes a status record if it has a main code and no
 * faulty line. A list of such records is then condensed into one summary for the caller. Device ID
 * strings take a separate path, from fields to command words to language bits. Replies about
 * memory and DCS adjustment are located by the echo of the request that precedes them.
 */
#include "langmon/status/pjl.h"

#include <cstring>

namespace {

bool Blank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && Blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && Blank(s.back())) s.remove_suffix(1);
  return s;
}

// substr shortens the prefix length to what is there, so a text shorter than the prefix simply
// compares unequal.
bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// A line up to and including its LF; 0 when a form feed comes first or no
// LF is left.
size_t PjlLineLength(const BYTE* data, size_t at, size_t length) {
  for (size_t i = at; i < length; ++i) {
    if (data[i] == 0x0C) return 0;
    if (data[i] == '\n') return i - at + 1;
  }
  return 0;
}

// "[index] =" after a keyword; the index defaults to 1 (also for 0).
bool ParseIndex(std::string_view& s, DWORD& index) {
  size_t eq = s.find('=');
  if (eq == std::string_view::npos) return false;
  DWORD n = 0;
  bool any = false;
  for (char c : s.substr(0, eq)) {
    if (Blank(c)) continue;
    // The limit is checked before the multiplication, so the index stays at or below 1000009 and
    // cannot overflow.
    if (c < '0' || c > '9' || n > 100000) return false;
    n = n * 10 + static_cast<DWORD>(c - '0');
    any = true;
  }
  index = any && n ? n : 1;
  // The text is moved past the '=' only on success. " 2 = 40010\r\n" gives index 2 and leaves "
  // 40010\r\n" for ParseFiveDigits.
  s.remove_prefix(eq + 1);
  return true;
}

// Exactly five digits up to CR, blanks, tabs and '=' allowed around them.
bool ParseFiveDigits(std::string_view s, DWORD& code) {
  size_t i = 0;
  while (i < s.size() && (Blank(s[i]) || s[i] == '=')) ++i;
  size_t start = i;
  DWORD v = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') v = v * 10 + static_cast<DWORD>(s[i++] - '0');
  // A long run of digits may wrap v, but it is rejected here by its count before v is used.
  if (i - start != 5) return false;
  while (i < s.size() && (Blank(s[i]) || s[i] == '=')) ++i;
  if (i >= s.size() || s[i] != '\r') return false;
  code = v;
  return true;
}

// What is known so far about the block being read. bareAllowed is set by a valid ONLINE line,
// after which lines holding just a code are accepted, and bareCount numbers those lines.
struct Block {
  bool hasRecord = false;
  bool bareAllowed = false;
  DWORD bareCount = 0;
  PjlStatusRecord record;
};

enum class LineResult { kOk, kError };

// Handles one line of a block and updates the block. An error discards the whole block, while a
// line of an unknown kind is passed over as kOk. The main code has to come before further codes
// and display texts.
LineResult ParseStatusLine(std::string_view line, Block& b) {
  if (StartsWith(line, "CODE")) {
    std::string_view rest = line.substr(4);
    DWORD index = 0, code = 0;
    if (!ParseIndex(rest, index) || !ParseFiveDigits(rest, code)) return LineResult::kError;
    // Index 1 is the main code, whether written "CODE=" or "CODE1=", and a block may have just
    // one. Higher indexes go to the additional list in the order they come.
    if (index == 1) {
      if (b.hasRecord) return LineResult::kError;
      b.hasRecord = true;
      b.record.mainCode = code;
    } else {
      if (!b.hasRecord) return LineResult::kError;
      b.record.additional.push_back({index, code, {}});
    }
    return LineResult::kOk;
  }
  if (StartsWith(line, "DISPLAY")) {
    std::string_view rest = line.substr(7);
    DWORD index = 0;
    if (!ParseIndex(rest, index)) return LineResult::kError;
    size_t cr = rest.find('\r');
    std::string_view before_cr = rest.substr(0, cr);
    size_t open = before_cr.find('"');
    size_t close = open == std::string_view::npos ? open : before_cr.find('"', open + 1);
    // Both quotes must stand before the CR and enclose at least one character.
    if (close == std::string_view::npos || close == open + 1) return LineResult::kError;
    std::string_view text = before_cr.substr(open + 1, close - open - 1);
    if (!b.hasRecord) return LineResult::kError;
    // A display text belongs to the code read last, so its index must be that code's: after CODE2
    // only DISPLAY2 is accepted.
    DWORD current = b.record.additional.empty() ? 1 : b.record.additional.back().index;
    if (index != current) return LineResult::kError;
    (b.record.additional.empty() ? b.record.display : b.record.additional.back().display) = std::string(text);
    return LineResult::kOk;
  }
  if (StartsWith(line, "ONLINE")) {
    std::string_view rest = line.substr(6);
    while (!rest.empty() && Blank(rest.front())) rest.remove_prefix(1);
    if (rest.empty() || rest.front() != '=') return LineResult::kError;
    rest.remove_prefix(1);
    while (!rest.empty() && Blank(rest.front())) rest.remove_prefix(1);
    size_t cr = rest.find('\r');
    std::string_view word = Trim(rest.substr(0, cr));
    if (word == "TRUE") {
      b.record.online = 1;
    } else if (word == "FALSE") {
      b.record.online = 0;
    } else {
      return LineResult::kError;
    }
    b.bareAllowed = true;
    return LineResult::kOk;
  }
  if (b.bareAllowed && !line.empty() && line[0] >= '0' && line[0] <= '9') {
    DWORD code = 0;
    if (!ParseFiveDigits(line, code) || !b.hasRecord) return LineResult::kError;
    // Bare codes are numbered from 1. When they are the only additional codes, the first has index
    // 1 and not 2, so SummarizePjlStatus takes them as details and not as a secondary code.
    b.record.additional.push_back({++b.bareCount, code, {}});
  }
  return LineResult::kOk;
}

}  // namespace

// Splits "KEY:value;" fields up to the first zero byte. The first command field and the first
// maker field count, and later ones are ignored. "MFG:X;CMD:PJL, PCL;" gives the maker "X" and the
// words "PJL" and "PCL".
DeviceIdFields ParseDeviceId(std::string_view id) {
  id = id.substr(0, id.find('\0'));
  DeviceIdFields f;
  bool have_commands = false, have_maker = false;
  size_t at = 0;
  while (at < id.size()) {
    size_t colon = id.find(':', at);
    if (colon == std::string_view::npos) break;
    std::string_view key = id.substr(at, colon + 1 - at);
    size_t end = id.find(';', colon + 1);
    if (end == std::string_view::npos) end = id.size();
    std::string_view value = id.substr(colon + 1, end - colon - 1);
    if (!have_commands && !key.empty() && key[0] == 'C' && (key == "COMMAND SET:" || key == "CMD:")) {
      have_commands = true;
      size_t start = 0;
      // At most eight words are kept. An empty word between two commas is kept as well, and
      // ParseCommandSet turns it into kLangOther.
      while (f.commandSet.size() < 8) {
        size_t comma = value.find(',', start);
        f.commandSet.emplace_back(Trim(value.substr(start, comma == std::string_view::npos ? comma : comma - start)));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
      }
    } else if (!have_maker && !key.empty() && key[0] == 'M' &&
               (key == "MANUFACTURER:" || key == "MFG:" || key == "MANUFACTURE:")) {
      have_maker = true;
      f.manufacturer = std::string(value);
    }
    at = end + 1;
  }
  return f;
}

// Adds the bits of the first prefix that matches, with case respected, so the order of the table
// matters: "PCLXL" has to stand before "PCL", which is also a prefix of it. A word that matches
// nothing sets kLangOther.
void ParseCommandSet(std::string_view word, DWORD& bits) {
  static const struct {
    const char* prefix;
    DWORD bits;
  } kWords[] = {{"PJL", kLangPjl},         {"STRAT-A", kLangStrata},      {"STRATA", kLangStrata},
                {"SDL", 0x200},            {"POSTSCRIPT", 0x800},         {"PCLXL", kLangPclXl},
                {"ENHANCED PCL", kLangPcl}, {"HP ENHANCED PCL", kLangPcl}, {"PCL", kLangPcl},
                {"ZREL", kLangZrel},       {"STRATAWINDOWS", kLangStrataWindows},
                {"IPL3", 0x22},            {"ESCP", 0x400}};
  for (const auto& w : kWords) {
    if (StartsWith(word, w.prefix)) {
      bits |= w.bits;
      return;
    }
  }
  bits |= kLangOther;
}

// Clears bits first, so the result reflects this ID alone, and returns nonzero only if PJL is
// named in it.
DWORD ParseDeviceIdPjl(std::string_view id, DWORD& bits) {
  bits = 0;
  for (const std::string& word : ParseDeviceId(id).commandSet) ParseCommandSet(word, bits);
  return bits & kLangPjl;
}

namespace {

// Joins the parts without a terminator. If one does not fit, the result is 0 and whatever was
// already copied must not be used. Empty parts are skipped, which also keeps the null pointer of a
// default string_view away from memcpy.
DWORD Emit(BYTE* out, DWORD size, std::initializer_list<std::string_view> parts) {
  DWORD n = 0;
  for (std::string_view p : parts) {
    if (p.empty()) continue;
    if (n + p.size() > size) return 0;
    std::memcpy(out + n, p.data(), p.size());
    n += static_cast<DWORD>(p.size());
  }
  return n;
}

const std::string_view kUelView(kUel, kUelLength);

}  // namespace

// Puts the chosen commands between two UEL sequences. Kind 1 or 2 selects a pair of status
// commands; any other kind adds none, leaving just the DCS inquiry if asked for. A result of 0
// means nothing is to be sent.
DWORD BuildStatusRequest(DWORD requestKind, DWORD adjustDcs, DWORD docMode, BYTE* out, DWORD size) {
  if (docMode == kDocModeChannel || !out || size < 256) return 0;
  std::string_view status, info;
  if (requestKind == 1) {
    status = "@PJL USTATUS DEVICE=ON\n";
    info = "@PJL INFO STATUS\r\n";
  } else if (requestKind == 2) {
    status = "@PJL USTATUS ZEPDEVICE=ON\n";
    info = "@PJL INFO ZEPSTATUS\r\n";
  }
  std::string_view dcs = adjustDcs ? "@PJL DINQUIRE ZEPXFERADJUSTDCS\r\n" : "";
  return Emit(out, size, {kUelView, status, info, dcs, kUelView});
}

DWORD BuildStatusInquiry(DWORD requestKind, DWORD docMode, BYTE* out, DWORD size) {
  if (docMode == kDocModeChannel || !out || size < 256) return 0;
  // Unlike in BuildStatusRequest, any kind other than 1 asks for ZEPSTATUS.
  return Emit(out, size, {kUelView, requestKind == 1 ? "@PJL INFO STATUS\r\n" : "@PJL INFO ZEPSTATUS\r\n", kUelView});
}

// Looks for known header lines anywhere in the data and reads one record after each. Earlier
// contents of records are cleared, and the result is true if at least one block was usable.
bool ParsePjlStatusReply(const BYTE* data, size_t length, std::vector<PjlStatusRecord>& records) {
  records.clear();
  static const struct {
    const char* header;
    DWORD kind;
  } kHeaders[] = {{"@PJL INFO ZEPSTATUS\r\n", 4},
                  {"@PJL USTATUS ZEPDEVICE\r\n", 5},
                  {"@PJL INFO STATUS\r\n", 1},
                  {"@PJL USTATUS DEVICE\r\n", 2},
                  {"@PJL USTATUS TIMED\r\n", 3}};
  size_t at = 0;
  while (at < length) {
    if (data[at] != '@') {
      ++at;
      continue;
    }
    size_t line_length = PjlLineLength(data, at, length);
    if (line_length == 0) break;
    std::string_view line(reinterpret_cast<const char*>(data + at), line_length);
    DWORD kind = 0;
    for (const auto& h : kHeaders)
      if (line == h.header) kind = h.kind;
    if (kind == 0) {
      // An unknown line is left by one byte only, so an '@' further along in the same line is
      // still tried as the start of a header.
      at += line == "@PJL USTATUS PAGE\r\n" ? line_length : 1;
      continue;
    }
    at += line_length;
    Block block;
    block.record.kind = kind;
    bool failed = false;
    // A block ends at a form feed or where no complete line is left. A last line that was cut off
    // is therefore ignored, and the record is kept without it.
    while (size_t n = PjlLineLength(data, at, length)) {
      std::string_view status_line(reinterpret_cast<const char*>(data + at), n);
      at += n;
      if (ParseStatusLine(status_line, block) == LineResult::kError) {
        failed = true;
        break;
      }
    }
    if (!failed && block.hasRecord) records.push_back(std::move(block.record));
  }
  return !records.empty();
}

// Condenses the records in order. Main code and online state come from the last one, while
// secondary and details keep the latest record that had any. With 10001 plus CODE2=40010 followed
// by 10001 alone, secondary is 40010, lastSecondary is 0 and changedWithin is true.
bool SummarizePjlStatus(const std::vector<PjlStatusRecord>& records, PjlStatusSummary& out) {
  out = {};
  if (records.empty()) return false;
  DWORD previous_main = 0, previous_secondary = 0;
  for (size_t i = 0; i < records.size(); ++i) {
    const PjlStatusRecord& r = records[i];
    const auto& extra = r.additional;
    bool has_secondary = !extra.empty() && extra.front().index == 2;
    DWORD secondary = has_secondary ? extra.front().code : 0;
    if (has_secondary) out.secondary = secondary;
    if (extra.size() > (has_secondary ? 1u : 0u)) {
      out.details.clear();
      // Details replace those of earlier records; they are not added up. A leading code with index
      // 2 is the secondary one and is left out.
      for (size_t k = has_secondary ? 1 : 0; k < extra.size(); ++k) out.details.push_back(extra[k].code);
      out.hasDetails = true;
    }
    // Set anew in each pass, so in the end it compares only the last two records. With a single
    // record it is false.
    out.changedWithin = i > 0 && (r.mainCode != previous_main || secondary != previous_secondary);
    previous_main = r.mainCode;
    previous_secondary = secondary;
  }
  out.main = records.back().mainCode;
  out.online = records.back().online;
  out.lastSecondary = previous_secondary;
  return true;
}

// Finds the echoed inquiry and returns the run of digits, blanks, dots and commas after it, such
// as "1.5,2". The run must be non-empty and end at a CR. The value is a view into data, so the
// buffer has to outlive it.
bool FindAdjustDcsValue(const BYTE* data, size_t length, std::string_view& value) {
  static const std::string_view kEcho = "@PJL DINQUIRE ZEPXFERADJUSTDCS\r\n";
  size_t at = 0;
  while (at < length) {
    if (data[at] != '@') {
      ++at;
      continue;
    }
    size_t n = PjlLineLength(data, at, length);
    if (n == 0) return false;
    std::string_view line(reinterpret_cast<const char*>(data + at), n);
    at += n;
    if (n < kEcho.size() || line != kEcho) continue;
    size_t start = at;
    while (at < length && ((data[at] >= '0' && data[at] <= '9') || data[at] == ' ' || data[at] == '.' || data[at] == ','))
      ++at;
    if (at == start || at >= length || data[at] != '\r') return false;
    value = std::string_view(reinterpret_cast<const char*>(data + start), at - start);
    return true;
  }
  return false;
}

// Skips to the echo of the request and then checks the start of each following line for the key.
// "TOTAL=8388608\r" gives 8388608. value is written only when kValue is returned.
MemoryReply ParseMemoryReply(const BYTE* data, size_t length, bool available, DWORD& value) {
  const std::string_view echo = available ? kInfoMemoryLine : kInfoConfigLine;
  const std::string_view key = available ? "TOTAL=" : "MEMORY=";
  size_t at = 0;
  bool found = false;
  for (; at + echo.size() <= length; ++at) {
    if (std::memcmp(data + at, echo.data(), echo.size()) == 0) {
      found = true;
      break;
    }
  }
  if (!found) return MemoryReply::kNoEcho;
  at += echo.size();
  for (;;) {
    // at never exceeds length here, so the subtraction cannot wrap. Running out of lines before
    // the key appears also ends in kInvalid.
    if (length - at < key.size()) return MemoryReply::kInvalid;
    if (std::memcmp(data + at, key.data(), key.size()) == 0) {
      uint64_t v = 0;
      for (at += key.size(); at < length && data[at] != '\r'; ++at) {
        if (data[at] < '0' || data[at] > '9') return MemoryReply::kInvalid;
        v = v * 10 + static_cast<uint64_t>(data[at] - '0');
        // Checked after each digit, which keeps v below 32 bits before the next multiplication,
        // however long the number is. 4294967294 is the largest value accepted.
        if (v >= 0xFFFFFFFFu) return MemoryReply::kInvalid;  // no room beside "no value"
      }
      if (at >= length) return MemoryReply::kInvalid;
      value = static_cast<DWORD>(v);
      return MemoryReply::kValue;
    }
    while (at < length && data[at] != '\n') ++at;
    if (at >= length) return MemoryReply::kInvalid;
    ++at;
  }
}

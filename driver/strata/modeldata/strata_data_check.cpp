/*
 * Reads the driver's text files into lists of sections and keyed lines and looks for the first
 * fault, told as one line of text. CheckStrataModelFiles hands the model to a Checker, whose Run
 * starts at the data file, follows the file names found there through NamedFile and then tests the
 * paper rows. An empty string means no fault at each step, so Run returns as soon as a text is not
 * empty. ReportStrataDataFault works apart from this and keeps a process-wide set of the texts
 * already told.
 */
#include "driver/strata/modeldata/strata_data_check.h"

#include <mutex>
#include <set>
#include <string_view>
#include <vector>

#include "driver/core/model_data.h"
#include "driver/core/model_files.h"
#include "driver/core/module_state.h"
#include "platform/files/file_io.h"
#include "platform/strings/wide.h"
#include "platform/trace/event_log.h"
#include "platform/trace/trace.h"

namespace {

// Larger than any data file of the driver: a file past it is not one.
constexpr DWORD kMaxDataFileBytes = 1u << 20;

struct IniLine {
  int number;
  std::u16string section, key, value;
};

// `read` stays false when the file cannot be opened or read or is too large. With badLine set, the
// lists hold just what came before that line.
struct IniText {
  bool read = false;
  int badLine = 0;  // the first line that is no comment, section or key
  std::vector<IniLine> keys;
  std::vector<std::u16string> sections;
};

std::u16string_view Trim(std::u16string_view s) {
  while (!s.empty() && (s.front() == u' ' || s.front() == u'\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == u' ' || s.back() == u'\t' || s.back() == u'\r')) s.remove_suffix(1);
  return s;
}

std::u16string Decode(const std::vector<BYTE>& bytes) {
  std::u16string text;
  if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
    // An odd last byte is dropped, since a unit needs two.
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) text.push_back(static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8));
    return text;
  }
  // The profile functions read other files in the system's code page; only
  // the ASCII structure matters here.
  size_t from = bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF ? 3 : 0;
  for (size_t i = from; i < bytes.size(); ++i) text.push_back(static_cast<char16_t>(bytes[i]));
  return text;
}

IniText ReadIni(const std::u16string& path) {
  IniText out;
  HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return out;
  // One byte more than the limit, so that a file past it shows as got > kMaxDataFileBytes instead
  // of being cut unnoticed.
  std::vector<BYTE> bytes(kMaxDataFileBytes + 1);
  DWORD got = 0;
  const BOOL ok = ReadFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
  CloseHandle(f);
  if (!ok || got > kMaxDataFileBytes) return out;
  bytes.resize(got);
  out.read = true;
  const std::u16string text = Decode(bytes);
  std::u16string section;
  int number = 0;
  // The <= lets an empty text, or one that ends in a line feed, give a last empty line; `at` then
  // becomes size + 1 and ends the loop.
  for (size_t at = 0; at <= text.size();) {
    size_t end = text.find(u'\n', at);
    if (end == std::u16string::npos) end = text.size();
    const std::u16string_view line = Trim(std::u16string_view(text).substr(at, end - at));
    ++number;
    at = end + 1;
    bool bad = false;
    // Tested before the comment check, so a control character makes even a comment line bad. Trim
    // has already taken the carriage return off the end.
    for (char16_t c : line)
      if (c < 0x20 && c != u'\t') bad = true;  // a binary file, or one cut in the middle of a character
    if (!bad && (line.empty() || line[0] == u';')) continue;
    if (!bad && line[0] == u'[') {
      const size_t close = line.find(u']');
      // Refuses a header without a closing bracket and "[]"; text after the bracket is ignored.
      bad = close == std::u16string_view::npos || close == 1;
      if (!bad) {
        section = std::u16string(Trim(line.substr(1, close - 1)));
        out.sections.push_back(section);
      }
    } else if (!bad) {
      const size_t eq = line.find(u'=');
      // The first '=' splits the line, so "a=b=c" gives key "a" and value "b=c". An empty value is
      // accepted, but a key that stands before any section header is not.
      bad = eq == std::u16string_view::npos || eq == 0 || Trim(line.substr(0, eq)).empty() || section.empty();
      if (!bad)
        out.keys.push_back({number, section, std::u16string(Trim(line.substr(0, eq))),
                            std::u16string(Trim(line.substr(eq + 1)))});
    }
    if (bad) {
      out.badLine = number;
      return out;
    }
  }
  return out;
}

std::u16string Number(int n) { return ze::Utf8ToUtf16(std::to_string(n)); }

// A field of a paper row: a number (decimal, or hexadecimal after 0x, with
// a sign) or a quoted text.
bool PaperField(std::u16string_view f) {
  f = Trim(f);
  if (f.size() >= 2 && f.front() == u'"' && f.back() == u'"') return true;
  if (!f.empty() && (f[0] == u'-' || f[0] == u'+')) f.remove_prefix(1);
  bool hex = false;
  // A bare "0x" is too short to count as a prefix, and its 'x' then fails the digit test.
  if (f.size() > 2 && f[0] == u'0' && (f[1] == u'x' || f[1] == u'X')) f.remove_prefix(2), hex = true;
  if (f.empty()) return false;
  for (char16_t c : f) {
    const bool digit = c >= u'0' && c <= u'9';
    const bool hexDigit = hex && ((c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'));
    if (!digit && !hexDigit) return false;
  }
  return true;
}

// Splits the row at commas outside quotes and tests each field, so 9,"A, B",0x20 has three fields.
// An empty value or a trailing comma leaves an empty field, which is refused.
bool PaperRowHolds(const std::u16string& value) {
  size_t from = 0;
  bool quoted = false;
  // Runs one step past the last character so that the final field is tested without a comma behind
  // it.
  for (size_t i = 0; i <= value.size(); ++i) {
    if (i < value.size() && value[i] == u'"') quoted = !quoted;
    if (i == value.size() || (value[i] == u',' && !quoted)) {
      if (!PaperField(std::u16string_view(value).substr(from, i - from))) return false;
      from = i + 1;
    }
  }
  // Catches an odd quote that the field test lets through, as in "A"" with its three quotes.
  return !quoted;
}

// The first line of the key, as the profile functions read it.
const IniLine* Find(const IniText& ini, const char16_t* section, const char16_t* key) {
  // The result points into ini.keys and holds only as long as that list is unchanged.
  for (const IniLine& l : ini.keys)
    if (ze::EqualsNoCase(l.section, std::u16string_view(section)) && ze::EqualsNoCase(l.key, std::u16string_view(key)))
      return &l;
  return nullptr;
}

class Checker {
 public:
  // Keeps the caller's pointer without copying the text, so the model name must outlive the
  // Checker.
  explicit Checker(LPCWSTR model) : model_(model) {}

  std::u16string Fault(const std::u16string& file, int line, const std::u16string& what) const {
    return file + (line ? u" line " + Number(line) : u"") + u": " + what + u" (model " + model_ + u")";
  }

  // The file named by `key` of `section` in the data file; its syntax.
  std::u16string NamedFile(const IniText& data, const std::u16string& dataName, const char16_t* section,
                           const char16_t* key, bool required, IniText* out) const {
    const IniLine* named = Find(data, section, key);
    // A key with an empty value counts as absent. If the key is optional, the result is then empty
    // and *out is left as it was.
    if (!named || named->value.empty())
      return required ? Fault(dataName, 0, u"[" + std::u16string(section) + u"] names no " + key) : u"";
    const std::u16string path = DriverFilePath(named->value);
    if (path.empty())
      return Fault(dataName, named->number, std::u16string(key) + u"=" + named->value + u" is no file of the driver folder");
    *out = ReadIni(path);
    // A file that cannot be read is reported at the line that names it, a syntax fault at the line
    // inside the named file.
    if (!out->read) return Fault(dataName, named->number, named->value + u" cannot be read");
    if (out->badLine) return Fault(named->value, out->badLine, u"no comment, section or key");
    return u"";
  }

  std::u16string Run() const {
    const std::u16string dataName = DriverConfig().dataFile;
    // Folder and name are joined as they stand, so the folder has to end in its separator.
    const IniText data = ReadIni(std::u16string(DriverModuleFolder()) + dataName);
    if (!data.read) return Fault(dataName, 0, u"the driver's data file cannot be read");
    if (data.badLine) return Fault(dataName, data.badLine, u"no comment, section or key");
    bool known = false;
    for (const std::u16string& s : data.sections) known = known || ze::EqualsNoCase(s, std::u16string_view(model_));
    if (!known) return Fault(dataName, 0, u"the data file names no such model");
    // Reused for three files because only their syntax matters; the paper table gets its own
    // object, as its rows are tested below.
    IniText file;
    std::u16string fault;
    if (!(fault = NamedFile(data, dataName, model_, u"DefaultFile", true, &file)).empty()) return fault;
    if (!(fault = NamedFile(data, dataName, model_, u"CustomFile", false, &file)).empty()) return fault;
    if (!(fault = NamedFile(data, dataName, u"Common", u"InitDataFile3", false, &file)).empty()) return fault;
    IniText papers;
    if (!(fault = NamedFile(data, dataName, u"Common", u"InitDataFile2", true, &papers)).empty()) return fault;
    // Find cannot return null here: the required check just above has already refused a missing or
    // empty key.
    const std::u16string paperName = Find(data, u"Common", u"InitDataFile2")->value;
    int rows = 0;
    for (const IniLine& l : papers.keys) {
      // Every key of the section counts as a row, the AllPaper_port and AllPaper_land ones
      // included.
      if (!ze::EqualsNoCase(l.section, std::u16string_view(u"AllPaper"))) continue;
      if (!PaperRowHolds(l.value)) return Fault(paperName, l.number, l.key + u" holds a field that is no number or quoted text");
      ++rows;
    }
    if (!rows) return Fault(paperName, 0, u"the paper table holds no row");
    return u"";
  }

 private:
  LPCWSTR model_;
};

}  // namespace

std::u16string CheckStrataModelFiles(LPCWSTR model) {
  // Checker builds its texts from the model name, so a null pointer must not get that far.
  if (!model || !*model) return u"no model named";
  return Checker(model).Run();
}

void ReportStrataDataFault(const std::u16string& text) {
  // Every entry meets the same damaged file again: each fault is told once
  // a process.
  {
    static std::mutex lock;
    static std::set<std::u16string> told;
    // Held for the set alone; the debug output and event log calls below run without the lock.
    std::lock_guard<std::mutex> hold(lock);
    // The text includes the model name, so one damaged file is told once for each model that meets
    // it.
    if (!told.insert(text).second) return;
  }
  const DriverModuleConfig& config = DriverConfig();
  const std::u16string source = config.eventSource ? config.eventSource : u"ZEHS";
  OutputDebugStringW((source + u": " + text + u"\n").c_str());
  // Without a log handle the fault has still gone to the debug console.
  if (HANDLE log = RegisterEventSourceW(nullptr, source.c_str())) {
    LPCWSTR strings[] = {text.c_str()};
    ReportEventW(log, EVENTLOG_ERROR_TYPE, 0, 0, nullptr, 1, 0, strings, nullptr);
    DeregisterEventSource(log);
  }
}

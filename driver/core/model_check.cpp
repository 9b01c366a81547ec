/*
 * Decides whether the data files of a model can be used, before the model table builds an entry
 * from them. Read turns a file into sections and keys with their line numbers and stops at the
 * first line it cannot place. FindModelDataFault starts at the driver data file, follows the file
 * names in it to the shared files and then to the model's own, and runs the paper or mask check on
 * the files that carry such data. The first fault ends the search, so the order of the checks
 * decides which one is seen. No state is kept between calls; LoadModelData stores the fault and
 * decides when to report it.
 */
#include "driver/core/model_check.h"

#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "driver/core/field_parsers.h"
#include "driver/core/model_files.h"
#include "driver/core/module_state.h"
#include "platform/files/paths.h"
#include "platform/strings/wide.h"
#include "platform/trace/event_log.h"

namespace {

// One key of a data file with the line it stands on.
struct Entry {
  std::u16string value;
  // Carried along so that a fault found later, in the meaning of a value, can still name its line.
  UINT line;
};

// A data file read line by line: its sections and keys (names folded to
// upper case, as the profile reader finds them), or the first line that
// is none of section, key, comment or blank.
struct DataFile {
  std::u16string name;
  bool found = false;
  // Stays true for a file that holds nothing but blank lines and comments.
  bool empty = true;
  std::map<std::u16string, std::map<std::u16string, Entry>> sections;
  std::optional<ModelDataFault> fault;
};

// Lines are split at the line feed alone, so the carriage return of a CRLF ending is taken off
// here, at the back only.
std::u16string Trim(std::u16string_view s) {
  while (!s.empty() && (s.front() == u' ' || s.front() == u'\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == u' ' || s.back() == u'\t' || s.back() == u'\r')) s.remove_suffix(1);
  return std::u16string(s);
}

// Folds ASCII letters only. Names are folded both when stored by Read and when looked up by Find,
// and the two must stay alike.
std::u16string Upper(std::u16string s) {
  for (char16_t& c : s)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  return s;
}

// Accepts either kind of slash; a path without one is returned whole.
std::u16string BareName(const std::u16string& path) {
  const size_t slash = path.find_last_of(u"\\/");
  return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

ModelDataFault Fault(const std::u16string& file, UINT line, std::u16string what, DWORD error = ERROR_INVALID_DATA) {
  return {file, line, std::move(what), error};
}

DataFile Read(const std::u16string& path) {
  DataFile f;
  f.name = BareName(path);
  std::string native;
  // An empty path, one that cannot be converted and a file that does not open all come back with
  // `found` false; the caller turns that into a fault.
  if (path.empty() || !ze::files::ToNativePath(std::u16string_view(path), native)) return f;
  std::ifstream in(native, std::ios::binary);
  if (!in) return f;
  f.found = true;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::u16string text;
  // The bytes FF FE mark UTF-16 with the low byte first, so 41 00 becomes "A". Anything else is
  // taken as UTF-8, with its own mark skipped if present.
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE) {
    // An odd byte at the end has no partner and is dropped.
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
      text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8)));
  } else {
    const bool bom = bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0;
    text = ze::Utf8ToUtf16(std::string_view(bytes).substr(bom ? 3 : 0));
  }
  std::u16string section;
  bool inSection = false;
  UINT number = 0;
  // `at` moves one past the line feed, and past the end after the last line, which ends the loop.
  // For "a\nb" it takes the values 0, 2 and 4. Empty text still makes one pass, with a blank line.
  for (size_t at = 0; at <= text.size();) {
    size_t end = text.find(u'\n', at);
    if (end == std::u16string::npos) end = text.size();
    const std::u16string line = Trim(std::u16string_view(text).substr(at, end - at));
    at = end + 1;
    // Counted before blank lines and comments are skipped, so the number matches what an editor
    // shows.
    ++number;
    if (line.empty() || line[0] == u';') continue;
    f.empty = false;
    if (line[0] == u'[') {
      // The size test refuses "[]", which has brackets but no name between them.
      if (line.back() != u']' || line.size() < 3) {
        f.fault = Fault(f.name, number, u"a section name without its closing bracket: " + line);
        return f;
      }
      section = Upper(Trim(std::u16string_view(line).substr(1, line.size() - 2)));
      // Creates the section even if no key follows. A second heading of the same name goes on
      // filling the same map.
      f.sections[section];
      inSection = true;
      continue;
    }
    const size_t equals = line.find(u'=');
    // A line without '=' and a line that starts with it both give an empty key and are refused
    // together.
    const std::u16string key = equals == std::u16string::npos ? u"" : Trim(std::u16string_view(line).substr(0, equals));
    if (key.empty()) {
      f.fault = Fault(f.name, number, u"neither a section, a key nor a comment: " + line);
      return f;
    }
    if (!inSection) {
      f.fault = Fault(f.name, number, u"a key before the first section: " + line);
      return f;
    }
    // The first of two equal keys is the one the profile reader takes; a
    // ';' outside quotes starts a comment.
    std::u16string value = line.substr(equals + 1);
    // Quotes shield a semicolon: `"a;b" ; note` is cut to `"a;b"` once trimmed.
    bool quoted = false;
    for (size_t i = 0; i < value.size(); ++i) {
      if (value[i] == u'"') quoted = !quoted;
      if (value[i] == u';' && !quoted) {
        value.resize(i);
        break;
      }
    }
    // emplace leaves an existing key alone, which is what makes the first of two equal keys win,
    // along with its line number.
    f.sections[section].emplace(Upper(key), Entry{Trim(value), number});
  }
  return f;
}

// The pointer leads into `f` and is good only while that DataFile lives.
const Entry* Find(const DataFile& f, const std::u16string& section, const std::u16string& key) {
  auto s = f.sections.find(Upper(section));
  if (s == f.sections.end()) return nullptr;
  auto k = s->second.find(Upper(key));
  return k == s->second.end() ? nullptr : &k->second;
}

// A file the model reads: missing, or with a line that is not one.
std::optional<ModelDataFault> Unreadable(const DataFile& f, const std::u16string& namedBy) {
  if (!f.found) return Fault(f.name, 0, u"missing (named by " + namedBy + u")", ERROR_FILE_NOT_FOUND);
  return f.fault;
}

// The comma-separated fields of a value, a quoted field kept with its quotes.
std::vector<std::u16string> Fields(const std::u16string& value) {
  // Begins with one field, so the result is never empty: "" gives one empty field and "1,,2" gives
  // three.
  std::vector<std::u16string> out(1);
  bool quoted = false;
  for (char16_t c : value) {
    if (c == u'"') quoted = !quoted;
    if (c == u',' && !quoted) out.emplace_back();
    else out.back().push_back(c);
  }
  for (auto& s : out) s = Trim(s);
  return out;
}

std::optional<LONG> Number(const std::u16string& field) {
  // Nine characters cannot overflow a LONG: the largest values are 999999999 and 0xFFFFFFF. Signs
  // and inner blanks are refused as non-digits, so the result is never negative.
  if (field.empty() || field.size() > 9) return std::nullopt;
  LONG v = 0;
  // A bare "0x" is too short to count as hex and then fails on its x.
  const bool hex = field.size() > 2 && field[0] == u'0' && (field[1] == u'x' || field[1] == u'X');
  for (size_t i = hex ? 2 : 0; i < field.size(); ++i) {
    const char16_t c = field[i];
    int digit = c >= u'0' && c <= u'9' ? c - u'0' : hex && c >= u'a' && c <= u'f' ? c - u'a' + 10
                : hex && c >= u'A' && c <= u'F' ? c - u'A' + 10 : -1;
    if (digit < 0) return std::nullopt;
    // For "0x1F" this runs 1, then 1 * 16 + 15 = 31.
    v = v * (hex ? 16 : 10) + digit;
  }
  return v;
}

std::u16string Text(LONG v) { return ze::Utf8ToUtf16(std::to_string(v)); }

// The paper table: each row's id and sizes read, and its printable areas
// (portrait, and landscape with the sides exchanged) inside the paper.
std::optional<ModelDataFault> PaperTableFault(const DataFile& f) {
  // Stops at the first missing number, as ParsePaperTable does, so rows after a gap are neither
  // checked here nor read there.
  for (UINT n = 1;; ++n) {
    const std::u16string number = Text(static_cast<LONG>(n));
    const Entry* row = Find(f, u"AllPaper", u"AllPaper" + number);
    if (!row) {
      if (n == 1) return Fault(f.name, 0, u"holds no paper rows ([AllPaper] AllPaper1)");
      return std::nullopt;
    }
    const std::vector<std::u16string> fields = Fields(row->value);
    // Fields 4 and 5 are width and height; the size test comes first so that a short row is not
    // indexed past its end.
    std::optional<LONG> width = fields.size() >= 6 ? Number(fields[4]) : std::nullopt;
    std::optional<LONG> height = fields.size() >= 6 ? Number(fields[5]) : std::nullopt;
    if (fields.size() < 6 || !Number(fields[0]) || !width || !height || *width == 0 || *height == 0)
      return Fault(f.name, row->line, u"AllPaper" + number + u": not an id, a name, two numbers and a size: " + row->value);
    for (const char16_t* side : {u"_port", u"_land"}) {
      const std::u16string key = u"AllPaper" + std::u16string(side) + number;
      const Entry* area = Find(f, u"AllPaper", key);
      // A paper may leave out either printable area; only one that is present is checked.
      if (!area) continue;
      const std::vector<std::u16string> a = Fields(area->value);
      std::optional<LONG> w = a.size() >= 4 ? Number(a[0]) : std::nullopt, h = a.size() >= 4 ? Number(a[1]) : std::nullopt;
      // `w` and `h` are empty for fewer than four fields, so the test stops before it touches a[2]
      // or a[3].
      if (!w || !h || !Number(a[2]) || !Number(a[3]))
        return Fault(f.name, area->line, key + u": not a printable size and margins: " + area->value);
      const bool landscape = side[1] == u'l';
      // On a 2100 x 2970 paper a landscape area is held against 2970 x 2100, so 2800 x 2000
      // passes. An area equal to the paper passes too.
      const LONG paperW = landscape ? *height : *width, paperH = landscape ? *width : *height;
      if (*w > paperW || *h > paperH)
        return Fault(f.name, area->line,
                     key + u": the printable area " + Text(*w) + u" x " + Text(*h) + u" is larger than the paper (" +
                         Text(paperW) + u" x " + Text(paperH) + u")");
    }
  }
}

// The source masks of the model's papers and media.
std::optional<ModelDataFault> SourceMaskFault(const DataFile& f) {
  for (const char16_t* section : {u"PaperSourceType", u"AllMediatype"}) {
    auto s = f.sections.find(Upper(section));
    // A missing section is no fault, because the readers then use their default mask.
    if (s == f.sections.end()) continue;
    for (const auto& [key, entry] : s->second)
      if (!IsWellFormedSourceMask(entry.value.c_str()))
        return Fault(f.name, entry.line,
                     u"[" + std::u16string(section) + u"] " + key + u": not a source mask: " + entry.value);
  }
  return std::nullopt;
}

}  // namespace

std::u16string ModelDataFault::Text() const {
  // The leading :: is needed: inside this member, plain Text would name the member itself and not
  // the number formatter.
  return line ? file + u" line " + ::Text(static_cast<LONG>(line)) + u": " + what : file + u": " + what;
}

bool FindModelDataFault(LPCWSTR model, ModelDataFault* fault) {
  // Ends the search with one result; the caller may pass null when it only wants the yes or no.
  auto found = [&](const ModelDataFault& f) {
    if (fault) *fault = f;
    return true;
  };
  const std::u16string dataName = DriverConfig().dataFile;
  const DataFile data = Read(std::u16string(DriverModuleFolder()) + dataName);
  if (!data.found) return found(Fault(dataName, 0, u"missing beside the driver", ERROR_FILE_NOT_FOUND));
  if (data.fault) return found(*data.fault);
  if (data.empty) return found(Fault(dataName, 0, u"empty"));
  // A model the file does not name takes the built-in record.
  const std::u16string modelName = model ? model : u"";

  // The shared files of [Common], then the model's own.
  struct Named {
    const char16_t* section;
    const char16_t* key;
    bool papers;
  };
  // Only InitDataFile2 holds the paper table. InitDataFile1, the gray-table module, is not checked
  // here.
  const Named named[] = {{u"Common", u"InitDataFile2", true}, {u"Common", u"InitDataFile3", false}};
  for (const Named& n : named) {
    const Entry* e = Find(data, n.section, n.key);
    // The shared files must be named, whereas the model's own files below are optional and skipped
    // when no key names them.
    if (!e) return found(Fault(dataName, 0, u"[" + std::u16string(n.section) + u"] names no " + n.key));
    const DataFile f = Read(DriverFilePath(e->value));
    // A missing file has no line of its own, so the message points to the line that names it.
    const std::u16string by = dataName + u" line " + Text(static_cast<LONG>(e->line));
    if (auto bad = Unreadable(f, by)) return found(*bad);
    if (n.papers)
      if (auto bad = PaperTableFault(f)) return found(*bad);
  }
  for (const char16_t* key : {u"DefaultFile", u"CustomFile"}) {
    const Entry* e = Find(data, modelName, key);
    if (!e) continue;
    const DataFile f = Read(DriverFilePath(e->value));
    const std::u16string by = dataName + u" line " + Text(static_cast<LONG>(e->line));
    if (auto bad = Unreadable(f, by)) return found(*bad);
    if (auto bad = SourceMaskFault(f)) return found(*bad);
  }
  return false;
}

void ReportModelDataFault(const ModelDataFault& fault) {
  HANDLE log = RegisterEventSourceW(nullptr, DriverConfig().eventSource);
  // Without an event source the report is dropped silently; the caller goes on either way.
  if (!log) return;
  const std::u16string text = fault.Text();
  LPCWSTR strings[] = {text.c_str()};
  // The fault's error code serves as the event id, and the text goes along as the one insertion
  // string.
  ReportEventW(log, EVENTLOG_ERROR_TYPE, 0, fault.error, nullptr, 1, 0, strings, nullptr);
  DeregisterEventSource(log);
}

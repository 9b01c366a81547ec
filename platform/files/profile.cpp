/*
 * Reads and changes INI files through the Windows profile calls, on top of a small line parser. A
 * string or list read maps the Windows path to a native one, takes the parsed file from the
 * process-wide cache and copies the answer into the caller's buffer; the integer read converts the
 * text that the string read gives it. A write hands one edit to EditIniFile without touching the
 * cache, and the next read notices the change because it compares the file's bytes again. The
 * cache guards its list with its own mutex, and the parses it hands out are const.
 */
#include "platform/files/profile.h"

#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <list>
#include <memory>
#include <mutex>
#include <sstream>

#include "platform/base/last_error.h"
#include "platform/files/ini_edit.h"
#include "platform/files/paths.h"
#include "platform/strings/wide.h"

namespace ze::files {
namespace {

// Carriage returns count as blanks, so Parse can split at line feeds alone and still read CRLF
// files.
std::u16string_view Trim(std::u16string_view s) {
  auto space = [](WCHAR c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

IniFile IniFile::Parse(const std::string& bytes) {
  IniFile ini;
  std::u16string text = DecodeIniText(bytes);
  Section* current = nullptr;
  size_t pos = 0;
  // With <=, text that ends without a line feed still gets its last line; pos becomes size + 1
  // after that and ends the loop.
  while (pos <= text.size()) {
    size_t end = text.find(u'\n', pos);
    if (end == std::u16string::npos) end = text.size();
    std::u16string_view line = Trim(std::u16string_view(text).substr(pos, end - pos));
    pos = end + 1;
    if (line.empty() || line[0] == u';') continue;
    if (line[0] == u'[') {
      size_t close = line.find(u']');
      // Without a closing bracket the rest of the line is the name. For "[ab]" close is 3, so two
      // characters are taken from index 1.
      std::u16string name(Trim(line.substr(1, close == std::u16string_view::npos ? line.size() - 1 : close - 1)));
      current = nullptr;
      for (auto& s : ini.sections_)
        if (ze::EqualsNoCase(s.name, name)) current = &s;  // entries of a repeated section join the first
      if (!current) {
        ini.sections_.push_back({name, {}});
        // Points into the vector, so it must be taken again after each push_back, which may move
        // the sections.
        current = &ini.sections_.back();
      }
      continue;
    }
    // Entries before the first section header belong to no section and are dropped.
    if (!current) continue;
    // A line without '=' becomes a key with an empty value, since substr(0, npos) is the whole
    // line.
    size_t eq = line.find(u'=');
    std::u16string key(Trim(line.substr(0, eq)));
    std::u16string_view value = eq == std::u16string_view::npos ? std::u16string_view() : Trim(line.substr(eq + 1));
    // The size check keeps a lone quote from counting as both ends. Trimming came first, so blanks
    // inside the quotes survive.
    if (value.size() >= 2 && ((value.front() == u'"' && value.back() == u'"') || (value.front() == u'\'' && value.back() == u'\'')))
      value = value.substr(1, value.size() - 2);
    // Repeated keys are all kept in file order: Value finds the first, while a listing of keys
    // shows each of them.
    current->entries.emplace_back(std::move(key), std::u16string(value));
  }
  return ini;
}

bool IniFile::Load(const std::string& native, IniFile& out) {
  std::ifstream f(native, std::ios::binary);
  if (!f) return false;
  std::ostringstream ss;
  ss << f.rdbuf();
  // Assigned only after the file was opened and read, so a file that cannot be opened leaves `out`
  // as it was.
  out = Parse(ss.str());
  return true;
}

const IniFile::Section* IniFile::Find(std::u16string_view section) const {
  for (auto& s : sections_)
    if (ze::EqualsNoCase(s.name, section)) return &s;
  return nullptr;
}

const std::u16string* IniFile::Value(std::u16string_view section, std::u16string_view key) const {
  const Section* s = Find(section);
  if (!s) return nullptr;
  for (auto& e : s->entries)
    if (ze::EqualsNoCase(e.first, key)) return &e.second;
  return nullptr;
}

}  // namespace ze::files

namespace {

// The parsed INI files last read: a read goes to the file every time, and
// the parse is reused only while its size, modification time and bytes are
// those the parse was made from.
class ParsedIniCache {
 public:
  // Null when the file cannot be reached or opened. The shared pointer keeps a parse alive for its
  // reader even after the entry is replaced or pushed out.
  std::shared_ptr<const ze::files::IniFile> Load(const std::string& native) {
    struct stat st {};
    // Taken before the bytes are read: if the file changes in between, the entry carries the older
    // time and the next call parses again.
    if (::stat(native.c_str(), &st) != 0) return nullptr;
    std::ifstream f(native, std::ios::binary);
    if (!f) return nullptr;
    std::ostringstream ss;
    ss << f.rdbuf();
    std::string bytes = std::move(ss).str();
    const long long mtime = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->path != native) continue;
        if (it->size == st.st_size && it->mtime == mtime && it->bytes == bytes) {
          // Moves the entry to the front without copying it, which keeps the list in order of use
          // for the eviction below.
          entries_.splice(entries_.begin(), entries_, it);
          return entries_.front().parsed;
        }
        entries_.erase(it);
        break;
      }
    }
    // Parsed outside the lock, so a large file does not hold up readers of other files.
    auto parsed = std::make_shared<const ze::files::IniFile>(ze::files::IniFile::Parse(bytes));
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.push_front({native, st.st_size, mtime, std::move(bytes), parsed});
    // Each call adds at most one entry, so dropping one from the back is enough to keep the limit.
    if (entries_.size() > kEntries) entries_.pop_back();
    return parsed;
  }

 private:
  static constexpr size_t kEntries = 16;
  struct Entry {
    std::string path;
    off_t size;
    long long mtime;
    std::string bytes;
    std::shared_ptr<const ze::files::IniFile> parsed;
  };
  std::mutex mutex_;
  std::list<Entry> entries_;  // most recent first
};

ParsedIniCache& IniCache() {
  static ParsedIniCache* cache = new ParsedIniCache();  // outlives every static reader
  return *cache;
}

// Writes the names one after another, each with its NUL, plus a closing NUL. "ab" and "cd" in a
// buffer of 8 fill six places and return 6; in a buffer of 6 the second name is cut to "c", two
// NULs follow and the result is 4.
DWORD CopyList(const std::vector<std::u16string>& names, LPWSTR out, DWORD size) {
  if (size < 2) {
    if (size == 1) out[0] = 0;
    return 0;
  }
  DWORD pos = 0;
  for (const auto& n : names) {
    // One place stays reserved for the closing NUL, so out[pos] after the loop is always inside
    // the buffer.
    if (pos + n.size() + 1 > size - 1) {
      // Cut: fill what fits, end with two NULs.
      for (size_t i = 0; pos < size - 2 && i < n.size(); ++i) out[pos++] = n[i];
      out[size - 2] = 0;
      out[size - 1] = 0;
      return size - 2;
    }
    std::memcpy(out + pos, n.data(), n.size() * sizeof(WCHAR));
    pos += static_cast<DWORD>(n.size());
    out[pos++] = 0;
  }
  out[pos] = 0;
  return pos;
}

}  // namespace

DWORD GetPrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR default_value, LPWSTR out, DWORD size,
                               LPCWSTR file) {
  if (!out || size == 0) return 0;
  std::string native;
  std::shared_ptr<const ze::files::IniFile> parsed;
  if (file && ze::files::ToNativePath(std::u16string_view(file), native)) parsed = IniCache().Load(native);
  const bool loaded = parsed != nullptr;
  static const ze::files::IniFile kNone;
  const ze::files::IniFile& ini = loaded ? *parsed : kNone;
  // A null section wins over a null key. Lists ignore the default: a missing file or section gives
  // an empty list.
  if (!section || !key) {
    std::vector<std::u16string> names;
    if (loaded) {
      if (!section) {
        for (auto& s : ini.Sections()) names.push_back(s.name);
      } else if (auto* s = ini.Find(section)) {
        for (auto& e : s->entries) names.push_back(e.first);
      }
    }
    return CopyList(names, out, size);
  }
  const std::u16string* v = loaded ? ini.Value(section, key) : nullptr;
  std::u16string text = v ? *v : std::u16string(default_value ? default_value : u"");
  if (!v && default_value) {
    // A default loses trailing blanks, as on Windows.
    while (!text.empty() && text.back() == u' ') text.pop_back();
  }
  // One place is kept for the NUL: "hello" with a size of 4 copies "hel" and returns 3.
  DWORD n = static_cast<DWORD>(text.size() < size - 1 ? text.size() : size - 1);
  std::memcpy(out, text.data(), n * sizeof(WCHAR));
  out[n] = 0;
  return n;
}

UINT GetPrivateProfileIntW(LPCWSTR section, LPCWSTR key, INT default_value, LPCWSTR file) {
  WCHAR buf[64];
  // Zero characters means the key is absent or its value empty; both give the default. Text that
  // does not start with a number gives 0 instead.
  if (GetPrivateProfileStringW(section, key, u"", buf, 64, file) == 0) return static_cast<UINT>(default_value);
  // Leading digits in decimal, with an optional sign.
  const WCHAR* p = buf;
  bool neg = *p == u'-';
  if (*p == u'-' || *p == u'+') ++p;
  if (*p < u'0' || *p > u'9') return 0;
  int64_t v = 0;
  // Masking at each digit keeps v below 2^32, so long numbers wrap without overflowing:
  // "4294967297" gives 1. "12abc" stops at 12, and "-5" becomes 4294967291 as a UINT.
  for (; *p >= u'0' && *p <= u'9'; ++p) v = (v * 10 + (*p - u'0')) & 0xFFFFFFFF;
  return static_cast<UINT>(neg ? -v : v);
}

BOOL WritePrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR file) {
  if (!section && !key && !value) return TRUE;
  std::string native;
  // All three null was answered above, so a null section here comes with a key or a value and is
  // refused.
  if (!file || !section || !ze::files::ToNativePath(std::u16string_view(file), native)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  using ze::files::IniEdit;
  // The key is tested first: a null key deletes the section even when a value is given.
  IniEdit edit = !key     ? IniEdit{IniEdit::kDeleteSection, section, u"", u""}
                 : !value ? IniEdit{IniEdit::kDeleteKey, section, key, u""}
                          : IniEdit{IniEdit::kSet, section, key, value};
  DWORD e = ze::files::EditIniFile(native, {edit}, u"\r\n");
  if (e != ERROR_SUCCESS) {
    SetLastError(e);
    return FALSE;
  }
  return TRUE;
}

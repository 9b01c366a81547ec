#include "platform/files/ini_edit.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/strings/wide.h"

namespace ze::files {
namespace {

enum class Encoding { kUtf8, kUtf8Bom, kUtf16Bom };

Encoding EncodingOf(const std::string& b) {
  if (b.size() >= 2 && static_cast<unsigned char>(b[0]) == 0xFF && static_cast<unsigned char>(b[1]) == 0xFE)
    return Encoding::kUtf16Bom;
  if (b.size() >= 3 && b.compare(0, 3, "\xEF\xBB\xBF") == 0) return Encoding::kUtf8Bom;
  return Encoding::kUtf8;
}

std::string Encode(std::u16string_view text, Encoding e) {
  if (e == Encoding::kUtf16Bom) {
    std::string out("\xFF\xFE", 2);
    for (WCHAR c : text) {
      out.push_back(static_cast<char>(c & 0xFF));
      out.push_back(static_cast<char>(c >> 8));
    }
    return out;
  }
  return (e == Encoding::kUtf8Bom ? std::string("\xEF\xBB\xBF") : std::string()) + ze::Utf16ToUtf8(text);
}

bool Blank(WCHAR c) { return c == u' ' || c == u'\t'; }

std::u16string_view Trim(std::u16string_view s) {
  auto space = [](WCHAR c) { return Blank(c) || c == u'\r' || c == u'\n'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

struct Line {
  std::u16string text;  // without its line break
  std::u16string eol;   // "\r\n", "\n" or empty for a last line without one
};

std::vector<Line> SplitLines(std::u16string_view text) {
  std::vector<Line> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t nl = text.find(u'\n', pos);
    if (nl == std::u16string_view::npos) {
      lines.push_back({std::u16string(text.substr(pos)), u""});
      break;
    }
    size_t end = nl > pos && text[nl - 1] == u'\r' ? nl - 1 : nl;
    lines.push_back({std::u16string(text.substr(pos, end - pos)), std::u16string(text.substr(end, nl + 1 - end))});
    pos = nl + 1;
  }
  return lines;
}

// The section a header line names, when it is one.
bool SectionOf(const Line& line, std::u16string_view& name) {
  std::u16string_view t = Trim(line.text);
  if (t.empty() || t[0] != u'[') return false;
  size_t close = t.find(u']');
  name = Trim(t.substr(1, close == std::u16string_view::npos ? t.size() - 1 : close - 1));
  return true;
}

// The key a line holds, as the reader sees it.
bool KeyOf(const Line& line, std::u16string_view& key) {
  std::u16string_view t = Trim(line.text);
  if (t.empty() || t[0] == u';' || t[0] == u'[') return false;
  key = Trim(t.substr(0, t.find(u'=')));
  return true;
}

class IniText {
 public:
  IniText(std::vector<Line> lines, std::u16string newline) : lines_(std::move(lines)), newline_(std::move(newline)) {
    for (const Line& l : lines_)
      if (!l.eol.empty()) {
        newline_ = l.eol;
        break;
      }
  }

  bool Set(std::u16string_view section, std::u16string_view key, std::u16string_view value) {
    std::u16string text = std::u16string(key) + u"=" + std::u16string(value);
    size_t begin, end;
    if (!FindSection(section, 0, begin, end)) {
      EndLastLine();
      lines_.push_back({u"[" + std::u16string(section) + u"]", newline_});
      lines_.push_back({text, newline_});
      return true;
    }
    size_t last = begin;  // the header
    for (size_t i = begin + 1; i < end; ++i) {
      std::u16string_view k;
      if (KeyOf(lines_[i], k) && ze::EqualsNoCase(k, key)) {
        if (lines_[i].text == text) return false;
        lines_[i].text = text;
        return true;
      }
      if (!Trim(lines_[i].text).empty()) last = i;
    }
    if (lines_[last].eol.empty()) lines_[last].eol = newline_;
    lines_.insert(lines_.begin() + static_cast<long>(last) + 1, Line{text, newline_});
    return true;
  }

  bool DeleteKey(std::u16string_view section, std::u16string_view key) {
    size_t begin, end;
    if (!FindSection(section, 0, begin, end)) return false;
    bool changed = false;
    for (size_t i = end; i-- > begin + 1;) {
      std::u16string_view k;
      if (KeyOf(lines_[i], k) && ze::EqualsNoCase(k, key)) {
        lines_.erase(lines_.begin() + static_cast<long>(i));
        changed = true;
      }
    }
    return changed;
  }

  bool DeleteSection(std::u16string_view section) {
    bool changed = false;
    size_t begin, end;
    while (FindSection(section, 0, begin, end)) {
      lines_.erase(lines_.begin() + static_cast<long>(begin), lines_.begin() + static_cast<long>(end));
      changed = true;
    }
    return changed;
  }

  std::u16string Text() const {
    std::u16string out;
    for (const Line& l : lines_) out += l.text + l.eol;
    return out;
  }

 private:
  // [begin, end): the header of the first section of that name and its lines.
  bool FindSection(std::u16string_view section, size_t from, size_t& begin, size_t& end) const {
    for (size_t i = from; i < lines_.size(); ++i) {
      std::u16string_view name;
      if (!SectionOf(lines_[i], name) || !ze::EqualsNoCase(name, section)) continue;
      begin = i;
      end = i + 1;
      while (end < lines_.size() && !SectionOf(lines_[end], name)) ++end;
      return true;
    }
    return false;
  }

  void EndLastLine() {
    if (!lines_.empty() && lines_.back().eol.empty()) lines_.back().eol = newline_;
  }

  std::vector<Line> lines_;
  std::u16string newline_;
};

// Holds an exclusive flock on a folder for as long as it lives.
class FolderLock {
 public:
  explicit FolderLock(const std::string& folder) : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (fd_ >= 0) {
      while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
      }
    }
  }
  ~FolderLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
  }
  bool Held() const { return fd_ >= 0; }

 private:
  int fd_;
};

bool ReadAll(const std::string& path, std::string& out, bool& exists, mode_t& mode) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    exists = false;
    return errno == ENOENT;
  }
  exists = true;
  struct stat st;
  if (::fstat(fd, &st) == 0) mode = st.st_mode & 07777;
  char buf[65536];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
  ::close(fd);
  return n == 0;
}

bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

bool NoBreaks(std::u16string_view s) {
  for (WCHAR c : s)
    if (c == u'\r' || c == u'\n' || c == 0) return false;
  return true;
}

bool TrimmedName(std::u16string_view s) { return !s.empty() && !Blank(s.front()) && !Blank(s.back()) && NoBreaks(s); }

}  // namespace

bool IsStorableIniSection(std::u16string_view section) {
  return TrimmedName(section) && section.find(u']') == std::u16string_view::npos;
}

bool IsStorableIniKey(std::u16string_view key) {
  return TrimmedName(key) && key.find(u'=') == std::u16string_view::npos && key[0] != u';' && key[0] != u'[';
}

bool IsStorableIniValue(std::u16string_view value) { return NoBreaks(value); }

std::u16string DecodeIniText(const std::string& b) {
  switch (EncodingOf(b)) {
    case Encoding::kUtf16Bom: {
      std::u16string out;
      out.reserve(b.size() / 2);
      for (size_t i = 2; i + 1 < b.size(); i += 2)
        out.push_back(static_cast<WCHAR>(static_cast<unsigned char>(b[i]) | (static_cast<unsigned char>(b[i + 1]) << 8)));
      return out;
    }
    case Encoding::kUtf8Bom: return ze::Utf8ToUtf16(std::string_view(b).substr(3));
    default: return ze::Utf8ToUtf16(b);
  }
}

DWORD EditIniFile(const std::string& native, const std::vector<IniEdit>& edits, std::u16string_view newline) {
  for (const IniEdit& e : edits) {
    if (!IsStorableIniSection(e.section) || (e.kind != IniEdit::kDeleteSection && !IsStorableIniKey(e.key)) ||
        (e.kind == IniEdit::kSet && !IsStorableIniValue(e.value)))
      return ERROR_INVALID_PARAMETER;
  }
  size_t slash = native.find_last_of('/');
  std::string folder = slash == std::string::npos ? "." : native.substr(0, slash == 0 ? 1 : slash);
  FolderLock lock(folder);
  if (!lock.Held()) return ERROR_PATH_NOT_FOUND;

  std::string bytes;
  bool exists = false;
  mode_t mode = 0666 & ~[] {
    mode_t m = ::umask(0);
    ::umask(m);
    return m;
  }();
  if (!ReadAll(native, bytes, exists, mode)) return ERROR_ACCESS_DENIED;
  const Encoding encoding = exists ? EncodingOf(bytes) : Encoding::kUtf8;
  IniText text(SplitLines(exists ? DecodeIniText(bytes) : std::u16string()), std::u16string(newline));
  bool changed = false;
  for (const IniEdit& e : edits) {
    switch (e.kind) {
      case IniEdit::kSet: changed |= text.Set(e.section, e.key, e.value); break;
      case IniEdit::kDeleteKey: changed |= text.DeleteKey(e.section, e.key); break;
      case IniEdit::kDeleteSection: changed |= text.DeleteSection(e.section); break;
    }
  }
  if (!changed) return ERROR_SUCCESS;

  static std::atomic<unsigned> counter{0};
  std::string tmp = native + "." + std::to_string(::getpid()) + "." + std::to_string(counter++) + ".tmp";
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return errno == ENOENT ? ERROR_PATH_NOT_FOUND : ERROR_ACCESS_DENIED;
  bool ok = ::fchmod(fd, mode) == 0 && WriteAll(fd, Encode(text.Text(), encoding));
  ok = ::close(fd) == 0 && ok;
  if (!ok || ::rename(tmp.c_str(), native.c_str()) != 0) {
    ::unlink(tmp.c_str());
    return ERROR_ACCESS_DENIED;
  }
  return ERROR_SUCCESS;
}

}  // namespace ze::files

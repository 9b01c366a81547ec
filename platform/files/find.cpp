#include "platform/files/find.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/handles.h"
#include "platform/base/last_error.h"
#include "platform/strings/wide.h"

namespace {

class Search final : public ze::KernelObject {
 public:
  std::string folder;
  std::vector<std::string> names;
  size_t next = 0;
};

// '*' any run, '?' any one character; letters compared without case.
bool Matches(std::u16string_view pattern, std::u16string_view name) {
  size_t p = 0, n = 0, star = std::u16string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == u'?' || towlower_c(pattern[p]) == towlower_c(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == u'*') {
      star = p++;
      resume = n;
    } else if (star != std::u16string_view::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == u'*') ++p;
  return p == pattern.size();
}

bool Fill(const Search& s, const std::string& name, LPWIN32_FIND_DATAW data) {
  std::u16string wide = ze::Utf8ToUtf16(name);
  if (wide.size() >= MAX_PATH) return false;
  struct stat st;
  if (::stat((s.folder + "/" + name).c_str(), &st) != 0) return false;
  std::memset(data, 0, sizeof *data);
  data->dwFileAttributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
  uint64_t size = static_cast<uint64_t>(st.st_size);
  data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
  data->nFileSizeLow = static_cast<DWORD>(size);
  std::memcpy(data->cFileName, wide.c_str(), (wide.size() + 1) * sizeof(WCHAR));
  return true;
}

BOOL Next(Search& s, LPWIN32_FIND_DATAW data) {
  while (s.next < s.names.size())
    if (Fill(s, s.names[s.next++], data)) return TRUE;
  SetLastError(ERROR_NO_MORE_FILES);
  return FALSE;
}

}  // namespace

HANDLE FindFirstFileW(LPCWSTR pattern, LPWIN32_FIND_DATAW data) {
  if (!pattern || !data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  std::u16string_view p(pattern);
  size_t cut = p.find_last_of(u"\\/");
  std::u16string_view leaf = cut == std::u16string_view::npos ? p : p.substr(cut + 1);
  auto search = std::make_shared<Search>();
  if (!ze::files::ToNativePath(cut == std::u16string_view::npos ? std::u16string_view(u".") : p.substr(0, cut + 1),
                               search->folder)) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(search->folder.c_str()), ::closedir);
  if (!dir) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  while (struct dirent* e = ::readdir(dir.get())) {
    std::string name = e->d_name;
    if (name != "." && name != ".." && Matches(leaf, ze::Utf8ToUtf16(name))) search->names.push_back(name);
  }
  if (!Next(*search, data)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  return ze::AddHandle(search);
}

BOOL FindNextFileW(HANDLE find, LPWIN32_FIND_DATAW data) {
  auto s = ze::FindHandleAs<Search>(find);
  if (!s || !data) {
    SetLastError(s ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return Next(*s, data);
}

BOOL FindClose(HANDLE find) {
  if (!ze::FindHandleAs<Search>(find)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return CloseHandle(find);
}

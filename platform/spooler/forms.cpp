/*
 * Answers form and capability queries from INI files in a printer's folder, read afresh on each
 * call with nothing cached. EnumFormsW gets to the folder from an open handle through FolderOf,
 * DeviceCapabilitiesW straight from the printer's name. Both turn section lines into records with
 * Rows, which relies on Numbers to drop lines that do not parse, and then write the records in
 * file order into the caller's buffer.
 */
#include "platform/spooler/forms.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/last_error.h"
#include "platform/files/printer_folders.h"
#include "platform/files/profile.h"
#include "platform/spooler/printer_interface.h"
#include "platform/spooler/spooler.h"
#include "platform/strings/wide.h"

namespace {

// The folder of an open printer, or empty.
std::string FolderOf(HANDLE printer) {
  // The first call only asks for the size; a size still 0 afterwards means the handle gave no
  // printer. The second call fills the buffer, which must outlive the use of pPrinterName.
  DWORD needed = 0;
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  if (!needed) return {};
  std::vector<BYTE> info(needed);
  if (!GetPrinterW(printer, 2, info.data(), needed, &needed)) return {};
  const auto* p = reinterpret_cast<const PRINTER_INFO_2W*>(info.data());
  return p->pPrinterName ? ze::files::PrinterFolder(p->pPrinterName) : std::string();
}

// Comma-separated decimal numbers; false when one is missing or malformed.
bool Numbers(std::u16string_view text, long* out, size_t n) {
  // For two numbers, "2100, 2970" gives 2100 and 2970, while "2100" alone fails at the missing
  // comma. Numbers already read stay in `out` on failure, so callers use it only after true.
  size_t at = 0;
  for (size_t i = 0; i < n; ++i) {
    while (at < text.size() && text[at] == u' ') ++at;
    bool negative = at < text.size() && text[at] == u'-';
    if (negative) ++at;
    const size_t start = at;
    // Digits are taken only while v is below 100000000, so the largest result is 999999999, which
    // fits a 32-bit long.
    long v = 0;
    while (at < text.size() && text[at] >= u'0' && text[at] <= u'9' && v < 100000000) v = v * 10 + (text[at++] - u'0');
    if (at == start) return false;
    out[i] = negative ? -v : v;
    while (at < text.size() && text[at] == u' ') ++at;
    if (i + 1 < n) {
      if (at >= text.size() || text[at] != u',') return false;
      ++at;
    }
  }
  return true;
}

// The rows of one section whose values give `n` numbers after `skip` texts.
struct Row {
  // Has room for three numbers, so Rows must not be asked for more.
  std::u16string key, text;
  long v[3] = {};
};
// Any nonzero `texts` cuts off one text, up to the first comma: "A4,2100,2970" with one text and
// two numbers gives the text A4 and v = {2100, 2970}. Without a comma the whole value is the text.
std::vector<Row> Rows(const ze::files::IniFile& ini, const char16_t* section, size_t texts, size_t numbers) {
  std::vector<Row> rows;
  const auto* s = ini.Find(section);
  if (!s) return rows;
  for (const auto& [key, value] : s->entries) {
    Row r;
    r.key = key;
    std::u16string_view rest = value;
    if (texts) {
      const size_t comma = rest.find(u',');
      r.text = std::u16string(rest.substr(0, comma));
      rest = comma == std::u16string_view::npos ? std::u16string_view() : rest.substr(comma + 1);
    }
    if (numbers && !Numbers(rest, r.v, numbers)) continue;
    rows.push_back(std::move(r));
  }
  return rows;
}

// Clears the whole field and copies at most chars - 1 characters, so a NUL always follows the
// name; a field of 64 holds 63. `chars` must be at least 1.
void PutName(LPWSTR at, size_t chars, std::u16string_view name) {
  std::fill(at, at + chars, 0);
  std::copy_n(name.begin(), std::min(name.size(), chars - 1), at);
}

}  // namespace

BOOL EnumFormsW(HANDLE printer, DWORD level, LPBYTE forms, DWORD size, LPDWORD needed, LPDWORD returned) {
  if (!needed || !returned) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *needed = *returned = 0;
  const std::string folder = FolderOf(printer);
  if (folder.empty()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (level != 1) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  ze::files::IniFile ini;
  // The result of Load is not looked at: here a missing file means an empty list, whereas
  // DeviceCapabilitiesW answers -1 without its file.
  ze::files::IniFile::Load(folder + "/forms/forms.ini", ini);
  std::vector<Row> rows;
  for (Row& r : Rows(ini, u"Forms", 0, 2))
    if (!r.key.empty() && r.v[0] > 0 && r.v[1] > 0) rows.push_back(std::move(r));
  // A form named "A4" needs one record plus (2 + 1) * 2 = 6 bytes of text.
  size_t bytes = rows.size() * sizeof(FORM_INFO_1W);
  for (const Row& r : rows) bytes += (r.key.size() + 1) * sizeof(WCHAR);
  *needed = static_cast<DWORD>(bytes);
  if (!forms || size < bytes) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  // The names start right behind the last record, and each pName points into the caller's buffer,
  // so the records are valid only as long as that buffer.
  auto* info = reinterpret_cast<FORM_INFO_1W*>(forms);
  auto* text = reinterpret_cast<WCHAR*>(forms + rows.size() * sizeof(FORM_INFO_1W));
  for (size_t i = 0; i < rows.size(); ++i) {
    const Row& r = rows[i];
    info[i] = {};
    info[i].Flags = FORM_USER;
    std::copy(r.key.begin(), r.key.end(), text);
    text[r.key.size()] = 0;
    info[i].pName = text;
    text += r.key.size() + 1;
    info[i].Size = {static_cast<LONG>(r.v[0]), static_cast<LONG>(r.v[1])};
    info[i].ImageableArea = {0, 0, static_cast<LONG>(r.v[0]), static_cast<LONG>(r.v[1])};
  }
  *returned = static_cast<DWORD>(rows.size());
  return TRUE;
}

// No buffer size is passed, so callers first ask with a null output for the count and then provide
// that many entries: three papers need 3 WORDs, 192 characters or 3 POINTs.
int DeviceCapabilitiesW(LPCWSTR device, LPCWSTR, WORD capability, LPWSTR output, const DEVMODEW*) {
  if (!device) return -1;
  const std::string folder = ze::files::PrinterFolder(device);
  if (folder.empty()) return -1;
  ze::files::IniFile ini;
  if (!ze::files::IniFile::Load(folder + "/devcaps.ini", ini)) return -1;
  switch (capability) {
    case DC_PAPERS:
    case DC_PAPERNAMES:
    case DC_PAPERSIZE: {
      // All three paper codes use the same rows, so entry i is the same paper in each answer.
      const std::vector<Row> rows = Rows(ini, u"Papers", 1, 2);
      for (size_t i = 0; output && i < rows.size(); ++i) {
        const Row& r = rows[i];
        if (capability == DC_PAPERS) {
          // A key that is not a number gives 0 but keeps its slot, so the numbers stay in step
          // with the names and sizes.
          long number = 0;
          reinterpret_cast<WORD*>(output)[i] = Numbers(r.key, &number, 1) ? static_cast<WORD>(number) : 0;
        } else if (capability == DC_PAPERNAMES) {
          PutName(output + i * 64, 64, r.text);
        } else {
          reinterpret_cast<POINT*>(output)[i] = {static_cast<LONG>(r.v[0]), static_cast<LONG>(r.v[1])};
        }
      }
      return static_cast<int>(rows.size());
    }
    case DC_BINS:
    case DC_BINNAMES: {
      // No numbers are asked for, so no line of the section is dropped.
      const std::vector<Row> rows = Rows(ini, u"Bins", 1, 0);
      for (size_t i = 0; output && i < rows.size(); ++i) {
        if (capability == DC_BINS) {
          long number = 0;
          reinterpret_cast<WORD*>(output)[i] = Numbers(rows[i].key, &number, 1) ? static_cast<WORD>(number) : 0;
        } else {
          PutName(output + i * 24, 24, rows[i].text);
        }
      }
      return static_cast<int>(rows.size());
    }
    default: {
      // The code is looked up as decimal text, so capability 7 reads the key "7".
      const std::u16string* v = ini.Value(u"Values", ze::Utf8ToUtf16(std::to_string(capability)));
      long number = 0;
      return v && Numbers(*v, &number, 1) ? static_cast<int>(number) : -1;
    }
  }
}

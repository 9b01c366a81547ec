// The PJL job header, one line at a time: each line stays, is dropped, is
// replaced by the monitor's own lines or ends the header. Values taken from
// the job (document, user, machine, account names) pass the PJL text
// cleaner before they go inside quotation marks, and every line is built
// within the line buffer without splitting a character.

#include <cstring>
#include <string>

#include "driver/common/job/pjl_text.h"
#include "langmon/jobheader/job_monitor.h"
#include "platform/strings/cjk_codepages.h"
#include "platform/strings/locale.h"
#include "platform/strings/wide.h"
#include "platform/system/time.h"

namespace {

constexpr size_t kLineBuffer = 1024;  // the terminator included
constexpr size_t kMaxLine = kLineBuffer - 1;
constexpr char kFilterLine[] = "@PJL ZEPSETFILTER FILTERTYPE=\"InputStream:setFilter(zlib114_deflate)\"\r\n";
constexpr std::string_view kSecureStart = "@PJL ZEPRESOURCEWRITE LOCATION=\"SecureJobAccessor:write_start\"";
constexpr size_t kSecureStartMatch = 59;
static_assert(kSecureStart.size() > kSecureStartMatch);
// The job-information module's lines: more than this is no job information.
constexpr DWORD kMaxModuleLines = 64u << 10;

std::string_view View(const BYTE* data, size_t n) { return {reinterpret_cast<const char*>(data), n}; }

bool Begins(std::string_view line, std::string_view text) { return line.substr(0, text.size()) == text; }

size_t SkipBlanks(std::string_view t, size_t at) {
  while (at < t.size() && (t[at] == ' ' || t[at] == '\t')) ++at;
  return at;
}

// The decimal run at `at`: false for no digit; saturates far above 32 bits.
bool ReadNumber(std::string_view t, size_t& at, unsigned long long& value) {
  size_t start = at;
  value = 0;
  while (at < t.size() && t[at] >= '0' && t[at] <= '9') {
    if (value < (1ull << 40)) value = value * 10 + static_cast<unsigned>(t[at] - '0');
    ++at;
  }
  return at > start;
}

std::string Ansi(const char* text) { return text ? std::string(text) : std::string(); }

// A value of a PJL string: cleaned, then no longer than `max` bytes.
std::string Value(std::string_view text, size_t max, UINT code_page = CP_ACP) {
  std::string clean = SanitizePjlText(text, PjlTextForm::kBlank, code_page);
  clean.resize(FitPjlText(clean, max, code_page));
  return clean;
}

std::string StripBackslashes(std::string text) {
  size_t n = text.find_first_not_of('\\');
  return n == std::string::npos ? std::string() : text.substr(n);
}

// ANSI text to the code page of the job-type word.
std::string ToJobCodePage(const std::string& ansi, bool utf8) {
  if (!utf8 || GetACP() == CP_UTF8 || ansi.empty()) return ansi;
  return ze::Utf16ToUtf8(ze::CodePageToUtf16(CP_ACP, ansi));
}

// "KEY\"VALUE\"\r\n" with the value cut to fit the line buffer.
std::string QuotedLine(std::string_view front, std::string_view value, std::string_view back, UINT code_page) {
  size_t room = kMaxLine > front.size() + back.size() ? kMaxLine - front.size() - back.size() : 0;
  std::string line(front);
  line.append(value.substr(0, FitPjlText(value, room, code_page)));
  line.append(back);
  return line;
}

std::string JobNameLine(const std::string& ansi_value, bool utf8) {
  std::string v = ToJobCodePage(SanitizePjlText(ansi_value, PjlTextForm::kBlank), utf8);
  return QuotedLine("@PJL JOB NAME=\"", v, "\"\r\n", utf8 ? CP_UTF8 : CP_ACP);
}

// The document name with its backslashes doubled, at most `max` bytes: a
// doubled backslash that would not fit is left out whole.
std::string EscapedDocument(std::string_view name, size_t max) {
  std::string clean = SanitizePjlText(name, PjlTextForm::kBlank);
  std::string out;
  for (size_t at = 0; at < clean.size();) {
    size_t n = PjlCharLength(clean, at);
    bool backslash = n == 1 && clean[at] == '\\';
    if (out.size() + (backslash ? 2 : n) > max) break;
    out.append(clean, at, n);
    if (backslash) out.push_back('\\');
    at += n;
  }
  return out;
}

bool HasLeadByte(const std::string& text) {
  for (char c : text)
    if (IsDBCSLeadByteEx(CP_ACP, static_cast<BYTE>(c))) return true;
  return false;
}

std::string AuxLine(const std::string& ansi_value, bool utf8) {
  return "@PJL ZEPAUXJOBINFO DATA=\"" + ToJobCodePage(ansi_value, utf8) + "\"\r\n";
}

// What the job-information module has for the job, or nothing.
bool ModuleLines(JobLmPort* port, JobLmJob* job, std::string& lines) {
  if (!port->getJobInfo) return false;
  std::string printer = job->info ? Ansi(job->info->pPrinterName) : ze::Utf16ToCodePage(CP_ACP, job->printerName);
  JobInfoRequest request = {printer.c_str(), nullptr, job->jobId, 0, 64};
  JobInfoCmdText text;
  if (!CallJobInfoCmdTwice(port->getJobInfo, 0, &request, kMaxModuleLines, 0, text)) return false;
  text.bytes.resize(std::min<size_t>(text.answered, text.asked));
  lines = text.bytes.substr(0, text.bytes.find('\0'));
  return true;
}

std::string AccountLine(JobLmPort* port, JobLmJob* job, const std::string& user, const std::string& document) {
  if (port->readAccount && job->info && job->info->pPrinterName) {
    job->account = {};
    port->readAccount(job->info->pPrinterName, 0, &job->account);
  }
  std::string line;
  std::string id(job->account.userId, strnlen(job->account.userId, sizeof job->account.userId));
  if (port->readAccount && !id.empty()) {
    line = "@PJL ZEPJOBACCOUNTJOB JOBACCOUNTID=" + std::to_string(static_cast<int>(job->account.accountId)) +
           " USERID=\"" + Value(id, sizeof job->account.userId) + "\" JOBNAME=\"";
  } else {
    line = "@PJL ZEPJOBACCOUNTJOB USERID=\"" + Value(user, kMaxLine / 2) + "\" JOBNAME=\"";
  }
  return QuotedLine(line, SanitizePjlText(document, PjlTextForm::kBlank), "\"\r\n", CP_ACP);
}

// The JOB line of older drivers with the job-type comment after it.
DWORD JobPair(JobLmPort* port, JobLmJob* job, std::string_view at_hand, size_t job_line, size_t* taken) {
  std::string_view job_text = at_hand.substr(0, job_line);
  std::string_view rest = at_hand.substr(job_line);
  *taken = at_hand.size();
  if (rest.empty() || (rest[0] == '@' && rest.size() < 4)) return kNeedMore;
  auto keep_job_line = [&]() -> DWORD {
    if (!AppendHeader(job, job_text)) {
      *taken = 0;
      return kHeaderEnds;
    }
    *taken = job_line;
    return kLineTaken;
  };
  if (!Begins(rest, "@PJL")) return keep_job_line();
  size_t lf = rest.find('\n');
  if (lf == std::string_view::npos) return kNeedMore;
  std::string_view second = rest.substr(0, lf + 1);
  if (!Begins(second, "@PJL COMMENT")) return keep_job_line();
  size_t at = SkipBlanks(second, 12);
  bool utf8 = false;
  std::string_view word = second.substr(at);
  if (Begins(word, "Windows9xPSJ")) {
    at += 12;
  } else if (Begins(word, "Win9xPSJ")) {
    at += 8;
  } else if (Begins(word, "Windows9xPSE")) {
    at += 12;
    utf8 = true;
  } else if (Begins(word, "Win9xPSE")) {
    at += 8;
    utf8 = true;
  } else {
    return keep_job_line();
  }
  at = SkipBlanks(second, at);
  std::string_view kind = second.substr(at);
  const size_t both = job_line + second.size();
  std::string add;
  bool secure = Begins(kind, "ZEPSECURE");
  if (!secure && !Begins(kind, "ZEPNORMAL")) {
    // No driver writes this; both lines stay as they came.
    add.append(job_text).append(second);
    if (!AppendHeader(job, add)) {
      *taken = 0;
      return kHeaderEnds;
    }
    *taken = both;
    return kLineTaken;
  }

  const JOB_INFO_2A* info = job->info;
  std::string machine = info ? Ansi(info->pMachineName) : std::string();
  std::string user = info ? Ansi(info->pUserName) : std::string();
  std::string document = info ? Ansi(info->pDocument) : std::string();
  if (secure) {
    // The secure line carries the job's PIN in the printer's own form: it
    // goes on unchanged and is never traced.
    add.append("@PJL ").append(kind);
    std::string name = StripBackslashes(user);
    add += JobNameLine(HasLeadByte(name) ? std::string("Windows User") : name, utf8);
  } else {
    add += JobNameLine(document, utf8);
  }

  std::string module_lines;
  if (ModuleLines(port, job, module_lines)) {
    add += module_lines;
  } else {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    char time_text[64];
    std::snprintf(time_text, sizeof time_text, "ReceptionTime=%02d:%02d:%02d %04d/%02d/%02d", now.wHour, now.wMinute,
                  now.wSecond, now.wYear, now.wMonth, now.wDay);
    add += AuxLine("ComputerName=" + Value(StripBackslashes(machine), 62), utf8);
    add += AuxLine("DocumentName=" + EscapedDocument(document, 63), utf8);
    add += AuxLine("UserName=" + Value(user, 62), utf8);
    add += AuxLine("PortName=" + Value(port->ansiName, 30), utf8);
    add += AuxLine(time_text, utf8);
    add += AccountLine(port, job, user, document);
  }
  size_t base = secure && job->spoolFlag ? job->spoolPosition : job->header.size();
  if (base + add.size() > kMaxHeaderBytes) {
    *taken = 0;
    return kHeaderEnds;
  }
  if (secure && job->spoolFlag) {
    // The secure job replaces the spool request and what followed it.
    job->header.resize(job->spoolPosition);
    job->spoolFlag = false;
  }
  AppendHeader(job, add);
  *taken = both;
  return kLineTaken;
}

}  // namespace

bool AppendHeader(JobLmJob* job, std::string_view bytes) {
  if (job->header.size() + bytes.size() > kMaxHeaderBytes) return false;
  job->header.append(bytes);
  return true;
}

int ParseCompressionOption(JobLmJob* job, std::string_view text) {
  constexpr std::string_view kFlate = "COMPRESSION:FLATE";
  if (!Begins(text, kFlate)) return 0;
  std::unique_ptr<FlateState> f = CreateFlateState();
  if (!f) return 0;
  size_t at = SkipBlanks(text, kFlate.size());
  while (at < text.size()) {
    unsigned long long v = 0;
    std::string_view here = text.substr(at);
    if (Begins(here, "LEVEL:") && here.size() > 6) {
      at += 6;
      if (ReadNumber(text, at, v) && v >= 1 && v <= 9) f->level = static_cast<int>(v);
    } else if (Begins(here, "BLOCKSIZE:")) {
      at += 10;
      // A block size of gigabytes would be one buffer of that size per job.
      if (ReadNumber(text, at, v) && v != 0) f->blockKb = static_cast<DWORD>(std::min<unsigned long long>(v, kMaxBlockKb));
    } else {
      ++at;
    }
    at = SkipBlanks(text, at);
  }
  job->flate = std::move(f);
  return 1;
}

DWORD ParseJobHeaderLine(JobLmPort* port, JobLmJob* job, const BYTE* data, size_t count, size_t* taken) {
  *taken = 0;
  if (count == 0) return kNeedMore;
  std::string_view at_hand = View(data, count);
  if (data[0] == 0x1B) {
    if (count < kUelLength) {
      *taken = count;
      return kNeedMore;
    }
    if (at_hand.substr(0, kUelLength) != std::string_view(kUel, kUelLength) ||
        !AppendHeader(job, at_hand.substr(0, kUelLength)))
      return kHeaderEnds;
    *taken = kUelLength;
    return kUelTaken;
  }
  if (data[0] != '@') return kHeaderEnds;
  if (count < 4) {
    *taken = count;
    return kNeedMore;
  }
  if (!Begins(at_hand, "@PJL")) return kHeaderEnds;
  size_t lf = at_hand.find('\n');
  if (lf == std::string_view::npos) {
    *taken = count;
    return kNeedMore;
  }
  const std::string_view line = at_hand.substr(0, lf + 1);
  auto keep = [&](DWORD result) -> DWORD {
    if (!AppendHeader(job, line)) return kHeaderEnds;  // the header is full: this line is body
    *taken = line.size();
    return result;
  };

  if (line == "@PJL\r\n" || line == "@PJL\n") {
    *taken = line.size();
    return kLineTaken;
  }
  if (Begins(line, "@PJL ENTER LANGUAGE")) return keep(kHeaderEnds);
  if (Begins(line, "@PJL ZEPJOBACCOUNTJOB")) return keep(kLineTaken);
  if (Begins(line, "@PJL ZEPRESOURCEWRITE LOCATION=\"DownloadMessage:setMessage\"")) return keep(kHeaderEnds);
  if (Begins(line, kSecureStart.substr(0, kSecureStartMatch))) return kHeaderEnds;
  if (Begins(line, "@PJL ZEPRESOURCEWRITE")) {
    size_t size_at = line.find("SIZE=", 21);
    unsigned long long n = 0;
    bool counted = false;
    if (size_at != std::string_view::npos) {
      size_t at = size_at + 5;
      // Only a plain decimal count passes bytes through; anything else
      // leaves the line alone, so no stray value can swallow the job.
      counted = ReadNumber(line, at, n) && (at == line.size() || line[at] == ' ' || line[at] == '\t' ||
                                            line[at] == '\r' || line[at] == '\n');
    }
    if (!counted) return keep(kLineTaken);
    if (job->header.size() + line.size() + n > kMaxHeaderBytes) return kHeaderEnds;
    size_t after = count - line.size();
    size_t with = static_cast<size_t>(std::min<unsigned long long>(n, after));
    AppendHeader(job, at_hand.substr(0, line.size() + with));
    *taken = line.size() + with;
    job->passThrough = static_cast<DWORD>(n - with);
    return kLineTaken;
  }
  if (Begins(line, "@PJL ZEPSPOOL MODE=ALL")) {
    size_t position = job->header.size();
    DWORD r = keep(kLineTaken);
    if (r == kLineTaken) {
      job->spoolPosition = position;
      job->spoolFlag = true;
    }
    return r;
  }
  if (Begins(line, "@PJL COMMENT")) {
    if (job->header.size() + line.size() + sizeof kFilterLine > kMaxHeaderBytes) return kHeaderEnds;
    std::string_view text = line.substr(SkipBlanks(line, 12));
    if (!job->flate && ParseCompressionOption(job, text) == 1) {
      *taken = line.size();
      if (!AllocCompressionBuffers(job->flate.get())) {
        job->flate.reset();
        return kLineTaken;
      }
      AppendHeader(job, kFilterLine);
      return kHeaderEnds;
    }
    return keep(kLineTaken);
  }
  if (Begins(line, "@PJL JOB")) return JobPair(port, job, at_hand, line.size(), taken);
  return keep(kLineTaken);
}

// libFuzzer target: the job-header road on arbitrary bytes. The parser takes
// the stream one result at a time, as the frame hands it over: resource
// bytes a line announces are owed and taken first, an incomplete line waits
// for more. Every result must take no more than it was given, a taken line
// must move on, and the header must stay within its bound. A compression
// request then deflates what follows in blocks.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "langmon/jobheader/job_monitor.h"

namespace {

char kPrinter[] = "Fuzz Printer";
char kMachine[] = "\\\\FUZZHOST";
char kUser[] = "\\\\DOM\\fuzz";
char kDocument[] = "C:\\docs\\fuzz \"doc\".ps";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  JobLmPort port;
  port.ansiName = "USB001";
  JobLmJob job;
  JOB_INFO_2A info{};
  info.pPrinterName = kPrinter;
  info.pMachineName = kMachine;
  info.pUserName = kUser;
  info.pDocument = kDocument;
  job.info = &info;
  job.jobId = 1;

  size_t pos = 0;
  while (pos < size) {
    if (job.passThrough) {
      size_t n = std::min<size_t>(job.passThrough, size - pos);
      job.header.append(reinterpret_cast<const char*>(data + pos), n);
      job.passThrough -= static_cast<DWORD>(n);
      pos += n;
      continue;
    }
    size_t taken = 0;
    DWORD r = ParseJobHeaderLine(&port, &job, data + pos, size - pos, &taken);
    if (taken > size - pos || job.header.size() > kMaxHeaderBytes) std::abort();
    if (r == kNeedMore) break;
    if ((r == kUelTaken || r == kLineTaken) && taken == 0) std::abort();
    pos += taken;
    if (r == kHeaderEnds) break;
  }
  if (job.flate && !job.flate->slice.empty()) {
    FlateState* f = job.flate.get();
    size_t n = std::min(f->slice.size(), size - pos);
    std::copy(data + pos, data + pos + n, f->slice.begin());
    f->sliceFill = n;
    CompressBlock(f);
    if (f->outEnd > f->slice.size() + 8) std::abort();
  }
  return 0;
}

// Framed deflate of a job's body: the body is cut into slices of the block
// size less the 8-byte block header; each slice travels as one block that
// holds an independent zlib stream of it (flag 1), or the slice itself when
// deflate does not make it smaller (flag 0). An end block and a UEL close
// the stream. zlib is loaded by name, as the printer's install names it.

#include <cstring>

#include "langmon/jobheader/job_monitor.h"
#include "platform/base/last_error.h"

namespace {

constexpr WORD kBlockKind = 0x0008;
constexpr size_t kBlockHeaderSize = 8;
// zlib's own version check looks only at the major number.
constexpr char kZlibVersion[] = "1.1.4";

// The job's status bits, or -1 when the job cannot be read.
LONGLONG JobStatus(JobLmJob* job) {
  if (!job->printer) return -1;
  DWORD needed = 0;
  GetJobW(job->printer, job->jobId, 1, nullptr, 0, &needed);
  if (needed < sizeof(JOB_INFO_1W)) return -1;
  std::vector<BYTE> buffer(needed);
  if (!GetJobW(job->printer, job->jobId, 1, buffer.data(), needed, &needed)) return -1;
  return reinterpret_cast<JOB_INFO_1W*>(buffer.data())->Status;
}

// Sends the output buffer from its send position; empties it once all went.
BOOL SendOutput(JobLmPort* port, FlateState* f, bool& complete) {
  size_t sent = 0;
  BOOL ok = WriteToPortWithRetry(port, f->out.data() + f->outSend, f->outEnd - f->outSend, sent);
  f->outSend += sent;
  complete = f->outSend == f->outEnd;
  if (complete) f->outSend = f->outEnd = 0;
  return ok;
}

}  // namespace

FlateState::~FlateState() {
  if (zlib) FreeLibrary(zlib);
}

std::unique_ptr<FlateState> CreateFlateState() {
  auto f = std::make_unique<FlateState>();
  f->zlib = LoadLibraryW(u"zzlib114.dll");
  if (!f->zlib) return nullptr;
  f->initFn = reinterpret_cast<decltype(&deflateInit_)>(GetProcAddress(f->zlib, "deflateInit_"));
  f->deflateFn = reinterpret_cast<decltype(&deflate)>(GetProcAddress(f->zlib, "deflate"));
  f->endFn = reinterpret_cast<decltype(&deflateEnd)>(GetProcAddress(f->zlib, "deflateEnd"));
  if (!f->initFn || !f->deflateFn || !f->endFn) return nullptr;
  f->enabled = true;
  return f;
}

BOOL AllocCompressionBuffers(FlateState* f) {
  const size_t block = static_cast<size_t>(f->blockKb) * 1024;
  try {
    f->slice.assign(block - kBlockHeaderSize, 0);
    f->out.assign(block + kBlockHeaderSize + kUelLength, 0);
  } catch (const std::bad_alloc&) {
    f->slice = {};
    f->out = {};
    return FALSE;
  }
  f->sliceFill = f->outEnd = f->outSend = 0;
  return TRUE;
}

BYTE* PutBlockHeaderBigEndian(BYTE* at, WORD kind, WORD flag, DWORD length) {
  at[0] = static_cast<BYTE>(kind >> 8);
  at[1] = static_cast<BYTE>(kind);
  at[2] = static_cast<BYTE>(flag >> 8);
  at[3] = static_cast<BYTE>(flag);
  at[4] = static_cast<BYTE>(length >> 24);
  at[5] = static_cast<BYTE>(length >> 16);
  at[6] = static_cast<BYTE>(length >> 8);
  at[7] = static_cast<BYTE>(length);
  return at + kBlockHeaderSize;
}

void CompressBlock(FlateState* f) {
  const size_t n = f->sliceFill;
  BYTE* payload = f->out.data() + kBlockHeaderSize;
  z_stream zs{};
  bool deflated = false;
  // Output room of n bytes: a stream that does not fit did not shrink, and
  // the slice goes stored.
  if (f->initFn(&zs, f->level, kZlibVersion, static_cast<int>(sizeof(z_stream))) == Z_OK) {
    zs.next_in = f->slice.data();
    zs.avail_in = static_cast<uInt>(n);
    zs.next_out = payload;
    zs.avail_out = static_cast<uInt>(n);
    int finished = f->deflateFn(&zs, Z_FINISH);
    int ended = f->endFn(&zs);
    deflated = finished == Z_STREAM_END && ended == Z_OK;
  }
  DWORD length = deflated ? static_cast<DWORD>(zs.total_out) : static_cast<DWORD>(n);
  if (!deflated) std::memcpy(payload, f->slice.data(), n);
  PutBlockHeaderBigEndian(f->out.data(), kBlockKind, deflated ? 1 : 0, length);
  f->outEnd = kBlockHeaderSize + length;
  f->outSend = 0;
  f->sliceFill = 0;
}

BodyStep WriteCompressedBody(JobLmPort* port, JobLmJob* job, const BYTE* data, size_t size, size_t& taken) {
  FlateState* f = job->flate.get();
  taken = 0;
  bool complete = true;
  // What an earlier call could not send goes first, and this call takes
  // none of its own bytes: the port stalled, and the spooler hears of it
  // here, once the rest has been offered again.
  if (f->outSend < f->outEnd) {
    if (SendOutput(port, f, complete)) SetLastError(ERROR_TIMEOUT);
    return BodyStep::kEndFalse;
  }
  while (taken < size) {
    size_t room = f->slice.size() - f->sliceFill;
    size_t r = size - taken;
    if (r < room) {
      std::memcpy(f->slice.data() + f->sliceFill, data + taken, r);
      f->sliceFill += r;
      taken += r;
      return BodyStep::kGoOn;
    }
    std::memcpy(f->slice.data() + f->sliceFill, data + taken, room);
    f->sliceFill += room;
    taken += room;
    CompressBlock(f);
    // The slice's bytes are taken whatever the write does: the block holds
    // them, and its unsent rest goes first in the next call.
    BOOL ok = SendOutput(port, f, complete);
    if (!complete) {
      if (ok) SetLastError(ERROR_TIMEOUT);
      return BodyStep::kEndTrue;
    }
    Sleep(0);
  }
  return BodyStep::kGoOn;
}

BOOL SendCompressedRest(JobLmPort* port, JobLmJob* job) {
  FlateState* f = job->flate.get();
  if (!f || f->outSend >= f->outEnd) return TRUE;
  bool complete = true;
  BOOL ok = SendOutput(port, f, complete);
  if (complete) return TRUE;
  return ok ? Fail(ERROR_TIMEOUT) : FALSE;
}

BOOL FinishCompressedBody(JobLmPort* port, JobLmJob* job) {
  std::unique_ptr<FlateState> f = std::move(job->flate);
  if (!f || !f->enabled) return TRUE;
  bool complete = true;
  // The slice fills only while the output buffer is empty, so a last block
  // finds it empty; should it not be, it is sent first.
  if (f->sliceFill && f->outSend < f->outEnd && (!SendOutput(port, f.get(), complete) || !complete))
    return FALSE;
  if (f->sliceFill) CompressBlock(f.get());
  BYTE* at = PutBlockHeaderBigEndian(f->out.data() + f->outEnd, kBlockKind, 1, 0);
  std::memcpy(at, kUel, kUelLength);
  f->outEnd += kBlockHeaderSize + kUelLength;

  const DWORD start = GetTickCount();
  for (;;) {
    LONGLONG status = JobStatus(job);
    if (status >= 0 && (status & JOB_STATUS_DELETING)) return TRUE;  // a cancelled job's tail is dropped
    BOOL ok = SendOutput(port, f.get(), complete);
    if (complete) return TRUE;
    DWORD error = ok ? ERROR_TIMEOUT : GetLastError();
    // A job the spooler no longer knows will never be marked deleting; a
    // port that stays stalled past the setting ends the job as failed.
    if (status < 0 || GetTickCount() - start >= port->tailTimeout) return Fail(error);
    Sleep(100);
  }
}

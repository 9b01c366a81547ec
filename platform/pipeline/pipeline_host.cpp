/*
 * Runs one print filter over an XPS package on disk and collects the output in a file. Create
 * opens the package and the output file and fills the property bag. Run then passes the
 * communicator, bag and manager control to the filter, starts it, and turns its result, error text
 * or shutdown request into one HRESULT and a message. The filter pulls parts through the reader
 * and pushes bytes through the writer, while a shared HostState records byte counts and shutdown
 * or finish signals for the host to query afterwards.
 */
#include "platform/pipeline/pipeline_host.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>

#include "platform/com/com_object.h"
#include "platform/com/error_info.h"
#include "platform/com/stream.h"
#include "platform/pipeline/xps_parts.h"
#include "platform/strings/wide.h"

namespace ze::xps {

// Served when the options carry no user ticket, so a filter that parses the ticket still gets
// well-formed XML, with a root element and no settings.
const char kEmptyUserPrintTicket[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<psf:PrintTicket xmlns:psf=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework\" "
    "xmlns:psk=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemakeywords\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
    "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" version=\"1\"/>\n";

namespace {

// Held by shared_ptr from the host, the write stream and the manager control, so a filter that
// keeps one of those objects past the host's life still writes to live memory.
struct HostState {
  std::atomic<bool> shutdown_requested{false};
  std::atomic<HRESULT> shutdown_reason{S_OK};
  std::atomic<bool> filter_finished{false};
  std::atomic<ULONGLONG> bytes_written{0};
};

class FileWriteStream final : public ze::ComObject<IPrintWriteStream> {
 public:
  FileWriteStream(std::FILE* file, std::shared_ptr<HostState> state) : file_(file), state_(std::move(state)) {}

  // A short write still reports its progress: if 60 of 100 bytes are taken, *written is 60, the
  // total grows by 60 and the call fails with STG_E_WRITEFAULT. A null buffer is accepted only
  // with size 0, which succeeds without touching the file.
  HRESULT STDMETHODCALLTYPE WriteBytes(const void* buffer, ULONG size, ULONG* written) override {
    if (!written || (!buffer && size)) return E_POINTER;
    *written = 0;
    // The stream object can outlive its file, because the host closes the file while a filter may
    // still hold a reference.
    if (!file_) return E_UNEXPECTED;
    size_t n = size ? std::fwrite(buffer, 1, size, file_) : 0;
    *written = static_cast<ULONG>(n);
    state_->bytes_written += n;
    return n == size ? S_OK : STG_E_WRITEFAULT;  // a full disk, most likely
  }
  void STDMETHODCALLTYPE Close() override {
    // The exchange nulls file_ as it closes, so the calls from Run, the host's destructor and this
    // object's destructor close the file only once.
    if (file_) std::fclose(std::exchange(file_, nullptr));
  }
  bool Open() const { return file_ != nullptr; }

 private:
  ~FileWriteStream() override { Close(); }
  std::FILE* file_;
  std::shared_ptr<HostState> state_;
};

class TicketStreamFactory final : public ze::ComObject<IPrintReadStreamFactory> {
 public:
  explicit TicketStreamFactory(std::shared_ptr<const std::vector<BYTE>> ticket) : ticket_(std::move(ticket)) {}
  HRESULT STDMETHODCALLTYPE GetStream(IPrintReadStream** stream) override { return CreateMemoryReadStream(ticket_, stream); }

 private:
  std::shared_ptr<const std::vector<BYTE>> ticket_;
};

// Owns a reference on the output stream through a raw pointer, taken in the constructor and
// released in the destructor.
class HostCommunicator final : public ze::ComObject<IInterFilterCommunicator> {
 public:
  HostCommunicator(std::shared_ptr<Package> package, FileWriteStream* output) : package_(std::move(package)), output_(output) {
    output_->AddRef();
  }
  HRESULT STDMETHODCALLTYPE RequestReader(void** reader) override {
    if (!reader) return E_POINTER;
    *reader = nullptr;
    return CreateDocumentProvider(package_, reinterpret_cast<IXpsDocumentProvider**>(reader));
  }
  HRESULT STDMETHODCALLTYPE RequestWriter(void** writer) override {
    if (!writer) return E_POINTER;
    // Callers share this one stream and each receives a reference of their own to release. The
    // cast to the interface comes before the conversion to void*, since the caller will read the
    // pointer back as an IPrintWriteStream.
    output_->AddRef();
    *writer = static_cast<IPrintWriteStream*>(output_);
    return S_OK;
  }

 private:
  ~HostCommunicator() override { output_->Release(); }
  std::shared_ptr<Package> package_;
  FileWriteStream* output_;
};

class HostPropertyBag final : public ze::ComObject<IPrintPipelinePropertyBag> {
 public:
  HRESULT STDMETHODCALLTYPE AddProperty(const WCHAR* name, const VARIANT* value) override {
    if (!name || !value) return E_POINTER;
    auto slot = std::make_unique<ZeVariant>();
    // The copy is made before the map is touched, so a failed copy leaves an existing value of
    // that name in place; a successful one replaces it.
    HRESULT hr = VariantCopy(slot.get(), value);
    if (FAILED(hr)) return hr;
    values_[name] = std::move(slot);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetProperty(const WCHAR* name, VARIANT* value) override {
    if (!name || !value) return E_POINTER;
    // Initialised before the lookup, so an unknown name leaves the caller an empty variant.
    // Earlier contents are overwritten, not released, so the caller must pass one that owns
    // nothing.
    VariantInit(value);
    auto it = values_.find(name);
    if (it == values_.end()) return E_INVALIDARG;
    return VariantCopy(value, it->second.get());
  }
  BOOL STDMETHODCALLTYPE DeleteProperty(const WCHAR* name) override {
    return name && values_.erase(name) ? TRUE : FALSE;
  }

 private:
  std::map<std::u16string, std::unique_ptr<ZeVariant>> values_;
};

class HostManagerControl final : public ze::ComObject<IPrintPipelineManagerControl> {
 public:
  explicit HostManagerControl(std::shared_ptr<HostState> state) : state_(std::move(state)) {}
  HRESULT STDMETHODCALLTYPE RequestShutdown(HRESULT reason, IImgErrorInfo*) override {
    // The first request wins: after E_ABORT, a later request with E_FAIL leaves the reason at
    // E_ABORT.
    if (!state_->shutdown_requested.exchange(true)) state_->shutdown_reason = reason;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE FilterFinished() override {
    state_->filter_finished = true;
    return S_OK;
  }

 private:
  std::shared_ptr<HostState> state_;
};

std::string HexCode(HRESULT hr) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(hr));
  return text;
}

}  // namespace

struct PipelineHost::Impl {
  std::shared_ptr<Package> package;
  std::shared_ptr<HostState> state = std::make_shared<HostState>();
  ComPtr<FileWriteStream> output;
  ComPtr<HostCommunicator> communicator;
  ComPtr<HostPropertyBag> bag;
  ComPtr<HostManagerControl> control;
};

PipelineHost::PipelineHost(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
PipelineHost::~PipelineHost() {
  if (impl_->output) impl_->output->Close();
}

// Both out and message must be non-null. *out is cleared first and set only on success, so a
// failure leaves it null.
HRESULT PipelineHost::Create(const PipelineHostOptions& options, std::unique_ptr<PipelineHost>* out, std::string* message) {
  out->reset();
  auto impl = std::make_unique<Impl>();
  // The package is opened before the output file because "wb" truncates: an unreadable package
  // must not cost the caller an existing output file.
  HRESULT hr = Package::Open(options.package_path, &impl->package, message);
  if (FAILED(hr)) return hr;

  std::FILE* file = std::fopen(options.output_path.c_str(), "wb");
  if (!file) {
    *message = "cannot create \"" + options.output_path + "\": " + std::strerror(errno);
    return HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED);
  }
  impl->output.Attach(new FileWriteStream(file, impl->state));
  impl->communicator.Attach(new HostCommunicator(impl->package, impl->output.Get()));
  impl->control.Attach(new HostManagerControl(impl->state));
  impl->bag.Attach(new HostPropertyBag());

  auto ticket = std::make_shared<std::vector<BYTE>>(options.user_print_ticket);
  // The length comes from strlen, so the terminating zero does not become part of the ticket's
  // bytes.
  if (ticket->empty()) ticket->assign(kEmptyUserPrintTicket, kEmptyUserPrintTicket + std::strlen(kEmptyUserPrintTicket));
  ZeVariant value;
  value.vt = VT_UNKNOWN;
  value.punkVal = new TicketStreamFactory(std::move(ticket));
  impl->bag->AddProperty(XPS_FP_USER_PRINT_TICKET, &value);
  // The bag holds its own copy with its own reference, so this drops only the local one.
  VariantClear(&value);

  value.vt = VT_BSTR;
  value.bstrVal = SysAllocStringLen(options.printer_name.data(), static_cast<UINT>(options.printer_name.size()));
  if (!value.bstrVal) return E_OUTOFMEMORY;
  impl->bag->AddProperty(XPS_FP_PRINTER_NAME, &value);
  VariantClear(&value);

  value.vt = VT_BYREF;
  value.byref = options.printer_handle;
  impl->bag->AddProperty(XPS_FP_PRINTER_HANDLE, &value);
  // The handle is a borrowed pointer, so the variant is just reset, with nothing to release.
  VariantInit(&value);

  value.vt = VT_UI4;
  value.ulVal = options.job_id;
  impl->bag->AddProperty(XPS_FP_JOB_ID, &value);
  VariantInit(&value);

  out->reset(new PipelineHost(std::move(impl)));
  return S_OK;
}

// Failure is decided in order: InitializeFilter's code, then StartOperation's, then a failing
// shutdown reason. A shutdown requested with a success code leaves the result as it was.
HRESULT PipelineHost::Run(IPrintPipelineFilter* filter, std::string* message) {
  if (!filter) return E_POINTER;
  HRESULT hr = filter->InitializeFilter(impl_->communicator.Get(), impl_->bag.Get(), impl_->control.Get());
  if (FAILED(hr)) {
    *message = "the filter's InitializeFilter failed with " + HexCode(hr);
  } else {
    // Clears error information left on this thread by earlier calls, which would otherwise be
    // reported as this filter's own words.
    SetErrorInfo(0, nullptr);
    hr = filter->StartOperation();
    // What the filter said about its failure, when it said something.
    std::string said;
    IErrorInfo* info = nullptr;
    if (GetErrorInfo(0, &info) == S_OK && info) {
      BSTR text = nullptr;
      if (SUCCEEDED(info->GetDescription(&text)) && text) said = Utf16ToUtf8(std::u16string_view(text, SysStringLen(text)));
      SysFreeString(text);
      info->Release();
    }
    if (FAILED(hr)) {
      *message = said.empty() ? "the filter's StartOperation failed with " + HexCode(hr) : said;
    } else if (impl_->state->shutdown_requested && FAILED(impl_->state->shutdown_reason.load())) {
      hr = impl_->state->shutdown_reason;
      *message = said.empty() ? "the filter asked the pipeline to shut down with " + HexCode(hr) : said;
    }
  }
  // Closed on success and failure alike, so the file is complete for the caller even if the filter
  // keeps its writer. A further Run on this host would find the stream closed.
  impl_->output->Close();
  return hr;
}

// This and the next two getters return borrowed pointers without adding a reference; they are good
// while the host lives unless the caller takes its own.
IInterFilterCommunicator* PipelineHost::Communicator() const { return impl_->communicator.Get(); }
IPrintPipelinePropertyBag* PipelineHost::PropertyBag() const { return impl_->bag.Get(); }
IPrintPipelineManagerControl* PipelineHost::ManagerControl() const { return impl_->control.Get(); }
const std::shared_ptr<Package>& PipelineHost::GetPackage() const { return impl_->package; }
bool PipelineHost::ShutdownRequested() const { return impl_->state->shutdown_requested; }
HRESULT PipelineHost::ShutdownReason() const { return impl_->state->shutdown_reason; }
bool PipelineHost::FilterFinished() const { return impl_->state->filter_finished; }
ULONGLONG PipelineHost::BytesWritten() const { return impl_->state->bytes_written; }

}  // namespace ze::xps

#pragma once
// A print filter pipeline of one filter, over an XPS package on disk and an
// output file: what a command-line host needs to run a render filter the way
// the spooler's pipeline would.
//
//   ze::xps::PipelineHostOptions options;
//   options.package_path = "in.xps";
//   options.output_path = "out.prn";
//   options.printer_name = u"Printer";
//   std::unique_ptr<ze::xps::PipelineHost> host;
//   std::string message;
//   HRESULT hr = ze::xps::PipelineHost::Create(options, &host, &message);
//   if (SUCCEEDED(hr)) hr = host->Run(filter, &message);   // filter: IPrintPipelineFilter*
//   if (FAILED(hr)) fprintf(stderr, "%s\n", message.c_str());

#include <memory>
#include <string>
#include <vector>

#include "platform/pipeline/filter_pipeline.h"
#include "platform/pipeline/xps_package.h"

namespace ze::xps {

struct PipelineHostOptions {
  std::string package_path;
  std::string output_path;             // created or truncated
  std::u16string printer_name;         // "PrinterName"
  HANDLE printer_handle = nullptr;     // "PrinterHandle" (VT_BYREF), the caller's open printer
  DWORD job_id = 1;                    // "PrintJobId"
  std::vector<BYTE> user_print_ticket; // "PerUserPrintTicket"; empty: a ticket that sets nothing
};

class PipelineHost {
 public:
  ~PipelineHost();
  PipelineHost(const PipelineHost&) = delete;
  PipelineHost& operator=(const PipelineHost&) = delete;

  // Opens the package (its whole structure is checked here) and creates the
  // output file. `message` says what went wrong.
  static HRESULT Create(const PipelineHostOptions& options, std::unique_ptr<PipelineHost>* out, std::string* message);

  // InitializeFilter, then StartOperation on this thread; the output stream
  // is closed afterwards if the filter left it open. The result is the first
  // failure of the two calls, else the failure the filter asked the pipeline
  // to shut down with, else S_OK. On failure `message` is the description
  // of the error object the filter set on this thread (SetErrorInfo), or
  // names the call that failed.
  HRESULT Run(IPrintPipelineFilter* filter, std::string* message);

  // The pipeline objects, for hosts and tests that drive a filter by hand.
  IInterFilterCommunicator* Communicator() const;
  IPrintPipelinePropertyBag* PropertyBag() const;
  IPrintPipelineManagerControl* ManagerControl() const;

  const std::shared_ptr<Package>& GetPackage() const;
  // What the filter told the manager control.
  bool ShutdownRequested() const;
  HRESULT ShutdownReason() const;
  bool FilterFinished() const;
  // Bytes written to the output so far.
  ULONGLONG BytesWritten() const;

 private:
  struct Impl;
  explicit PipelineHost(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// The print ticket the host hands out when the caller gives none.
extern const char kEmptyUserPrintTicket[];

}  // namespace ze::xps

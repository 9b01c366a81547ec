// The pipeline host runs a filter over a package as the pipeline would.

#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/pipeline/pipeline_host.h"
#include "platform/strings/wide.h"
#include "platform/tests/pipeline_fixture.h"

namespace ze::xps {
namespace {

// A last filter that writes one line per part it is given, plus the
// property-bag values it reads, and stops after `stop_after` parts.
class RecordingFilter final : public IPrintPipelineFilter {
 public:
  // Hands out the object without raising a count, which fits here because AddRef and Release
  // return fixed numbers and the tests keep the filter on their stack. Its lifetime is that of the
  // local variable, so no Release can delete it.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    if (IsEqualIID(riid, IUnknown::iid) || IsEqualIID(riid, IPrintPipelineFilter::iid)) {
      *ppv = this;
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }

  // If the reader request fails, the writer request is skipped and that first error is returned.
  // The bag and control are stored either way.
  HRESULT STDMETHODCALLTYPE InitializeFilter(IInterFilterCommunicator* communicator, IPrintPipelinePropertyBag* bag,
                                             IPrintPipelineManagerControl* control) override {
    HRESULT hr = communicator->RequestReader(reinterpret_cast<void**>(reader_.ReleaseAndGetAddressOf()));
    if (SUCCEEDED(hr)) hr = communicator->RequestWriter(reinterpret_cast<void**>(writer_.ReleaseAndGetAddressOf()));
    bag_ = ComPtr<IPrintPipelinePropertyBag>(bag);
    control_ = ComPtr<IPrintPipelineManagerControl>(control);
    return hr;
  }
  HRESULT STDMETHODCALLTYPE ShutdownOperation() override { return S_OK; }
  // Checks the property bag, then the user ticket, then walks the parts. Output is gathered in one
  // string and written at the end, so the output file shows the whole run in order.
  HRESULT STDMETHODCALLTYPE StartOperation() override {
    ZeVariant name, handle, ticket, job;
    EXPECT_EQ(bag_->GetProperty(XPS_FP_PRINTER_NAME, &name), S_OK);
    EXPECT_EQ(bag_->GetProperty(XPS_FP_PRINTER_HANDLE, &handle), S_OK);
    EXPECT_EQ(bag_->GetProperty(XPS_FP_USER_PRINT_TICKET, &ticket), S_OK);
    EXPECT_EQ(bag_->GetProperty(XPS_FP_JOB_ID, &job), S_OK);
    ZeVariant unknown;
    // A name the bag does not hold must be reported as an error, not as an empty value.
    EXPECT_EQ(bag_->GetProperty(u"NoSuchValue", &unknown), E_INVALIDARG);
    // The handle is reported as "ok" only if it arrives as a by-reference pointer equal to the
    // 0x1234 that Options sets.
    std::string out = "printer " + Utf16ToUtf8(name.bstrVal) + " job " + std::to_string(job.ulVal) + " handle " +
                      (handle.vt == VT_BYREF && handle.byref == reinterpret_cast<void*>(0x1234) ? "ok" : "bad") + "\n";
    ComPtr<IPrintReadStreamFactory> factory;
    ComPtr<IPrintReadStream> stream;
    EXPECT_EQ(ticket.vt, VT_UNKNOWN);
    EXPECT_EQ(ticket.punkVal->QueryInterface(IPrintReadStreamFactory::iid, reinterpret_cast<void**>(factory.ReleaseAndGetAddressOf())), S_OK);
    EXPECT_EQ(factory->GetStream(stream.ReleaseAndGetAddressOf()), S_OK);
    char buf[64];
    ULONG n = 0;
    // A single read of at most 64 bytes. The four-byte test ticket fits whole; a longer one would
    // be cut, which is why the default-ticket test looks only for its opening characters.
    EXPECT_EQ(stream->ReadBytes(buf, sizeof buf, &n, nullptr), S_OK);
    out += "ticket " + std::string(buf, n) + "\n";

    HRESULT hr = S_OK;
    for (int count = 0; count < stop_after; ++count) {
      ComPtr<IUnknown> part;
      hr = reader_->GetXpsPart(part.ReleaseAndGetAddressOf());
      // Success with a null part marks the end of the package, so both conditions are needed to
      // leave the loop.
      if (FAILED(hr) || !part) break;
      ComPtr<IFixedPage> page;
      out += SUCCEEDED(part.As(page)) ? "page\n" : "part\n";
    }
    ULONG written = 0;
    EXPECT_EQ(writer_->WriteBytes(out.data(), static_cast<ULONG>(out.size()), &written), S_OK);
    EXPECT_EQ(written, out.size());
    writer_->Close();
    // The shutdown request travels through the control object, while the return value below still
    // carries the result of the last part read. With fail_with set to E_FAIL this method can
    // return S_OK, and Run must report E_FAIL all the same.
    if (fail_with != S_OK) control_->RequestShutdown(fail_with, nullptr);
    control_->FilterFinished();
    return hr;
  }

  // The default is well above the seven parts of the standard package, so the walk ends at the
  // null part unless a test lowers it.
  int stop_after = 100;
  HRESULT fail_with = S_OK;

 private:
  ComPtr<IXpsDocumentProvider> reader_;
  ComPtr<IPrintWriteStream> writer_;
  ComPtr<IPrintPipelinePropertyBag> bag_;
  ComPtr<IPrintPipelineManagerControl> control_;
};

// Reads in binary so sizes can be compared with BytesWritten. A file that cannot be opened yields
// an empty string.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The name forms both the package and the output path, so each test needs its own to keep its
// files apart.
PipelineHostOptions Options(const std::string& name) {
  PipelineHostOptions o;
  o.package_path = test::StandardPackage(test::kXpsNamespaces).Write(name + ".xps");
  o.output_path = ::testing::TempDir() + name + ".out";
  o.printer_name = u"Office Printer";
  o.printer_handle = reinterpret_cast<HANDLE>(0x1234);
  o.job_id = 7;
  o.user_print_ticket = {'<', 'T', '/', '>'};
  return o;
}

TEST(PipelineHost, RunsAFilterOverThePackage) {
  PipelineHostOptions options = Options("host_run");
  std::unique_ptr<PipelineHost> host;
  std::string message;
  ASSERT_EQ(PipelineHost::Create(options, &host, &message), S_OK) << message;
  RecordingFilter filter;
  EXPECT_EQ(host->Run(&filter, &message), S_OK) << message;
  EXPECT_TRUE(host->FilterFinished());
  EXPECT_FALSE(host->ShutdownRequested());
  // The seven lines are the package itself, the sequence, document 1, its two pages, document 2
  // and its page. Only pages answer to IFixedPage, hence "page" at the fourth, fifth and seventh
  // places.
  std::string expected = "printer Office Printer job 7 handle ok\nticket <T/>\npart\npart\npart\npage\npage\npart\npage\n";
  EXPECT_EQ(Slurp(options.output_path), expected);
  EXPECT_EQ(host->BytesWritten(), expected.size());
}

TEST(PipelineHost, ReportsTheShutdownReasonOfTheFilter) {
  PipelineHostOptions options = Options("host_shutdown");
  options.user_print_ticket.clear();
  std::unique_ptr<PipelineHost> host;
  std::string message;
  ASSERT_EQ(PipelineHost::Create(options, &host, &message), S_OK) << message;
  RecordingFilter filter;
  // Two parts are the package and the sequence, so the walk stops before any page and the output
  // must not contain "page".
  filter.stop_after = 2;
  filter.fail_with = E_FAIL;
  EXPECT_EQ(host->Run(&filter, &message), E_FAIL);
  EXPECT_NE(message.find("0x80004005"), std::string::npos) << message;
  EXPECT_TRUE(host->ShutdownRequested());
  std::string out = Slurp(options.output_path);
  EXPECT_NE(out.find("ticket <?xml"), std::string::npos) << out;  // the empty default ticket
  EXPECT_NE(out.find("part\npart\n"), std::string::npos);
  EXPECT_EQ(out.find("page"), std::string::npos);
}

TEST(PipelineHost, FailsBeforeRunningOnABadPackage) {
  PipelineHostOptions options = Options("host_bad");
  // Options has written a valid host_bad.xps; pointing at another name makes the missing file the
  // sole difference from a good setup.
  options.package_path = ::testing::TempDir() + "host_missing.xps";
  std::unique_ptr<PipelineHost> host;
  std::string message;
  EXPECT_EQ(PipelineHost::Create(options, &host, &message), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
  EXPECT_FALSE(host);
  EXPECT_FALSE(message.empty());
}

}  // namespace
}  // namespace ze::xps

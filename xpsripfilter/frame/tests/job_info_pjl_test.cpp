// The job-information lines: the call protocol of the job-information module
// through the stand-in, every way it can fail, and the ticket's own block.

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "xpsripfilter/frame/job_info_pjl.h"
#include "xpsripfilter/records/output_buffer.h"
#include "xpsripfilter/frame/tests/fake_property_bag.h"
#include "xpsripfilter/records/tests/fake_write_stream.h"
#include "xpsripfilter/frame/tests/printer_fixture.h"

namespace zepxps {
namespace {

using testing::CapabilityFile;

class JobInfoPjl : public testing::PrinterFixture {
 protected:
  void TearDown() override {
    // The variable belongs to the process, so a failure mode left set here would reach the tests
    // that run afterwards.
    unsetenv("ZE_STANDIN_JOBINFO");
    PrinterFixture::TearDown();
  }
  std::string Lines(DWORD pages_per_sheet = 1, const std::string* ticket_block = nullptr) {
    testing::FakeWriteStream stream;
    {
      COutputBuffer out(&stream);
      // A missing ticket block and an empty one both pass length 0. The flag after the length
      // tells them apart: it is true for the empty string, which therefore still replaces the
      // module's lines.
      WriteJobInfoPjl(out, &bag_, pages_per_sheet,
                      ticket_block ? reinterpret_cast<const BYTE*>(ticket_block->data()) : nullptr,
                      ticket_block ? ticket_block->size() : 0, ticket_block != nullptr, module_folder_);
      out.Flush();
    }
    return stream.bytes;
  }
  testing::FakePropertyBag bag_;
};

TEST_F(JobInfoPjl, TheModuleTextIsAppendedUnchanged) {
  MakePrinter("Office Colour 3", "", CapabilityFile("JobInfoDll=ZEXAJOBI.DLL\n"));
  bag_.SetPrinter(printer_, 42, name_);
  EXPECT_EQ(Lines(4),
            "@PJL JOBATTR=\"@JOBID=42\"\n"
            "@PJL JOBATTR=\"@PRNM=Office Colour 3\"\n"
            "@PJL JOBATTR=\"@NUP=4\"\n");
}

TEST_F(JobInfoPjl, TheTicketBlockWinsOverTheModule) {
  MakePrinter("ticket", "", CapabilityFile("JobInfoDll=ZEXAJOBI.DLL\n"));
  bag_.SetPrinter(printer_, 1, name_);
  const std::string block = "@PJL SET JOBNAME=\"from ticket\"\n";
  EXPECT_EQ(Lines(1, &block), block);
  const std::string empty;
  EXPECT_EQ(Lines(1, &empty), "") << "an empty ticket block is still the ticket's";
}

struct MissingCase {
  const char* name;
  const char* capability;   // model keys; null: no capability file
  const char* failure;      // ZE_STANDIN_JOBINFO, or null
  bool printer_in_bag;
};

TEST_F(JobInfoPjl, AnyMissingPieceLeavesTheLinesOut) {
  const MissingCase cases[] = {
      {"no_key", "CMSDataTableDll=ZEXACMDT.DLL\n", nullptr, true},
      {"no_capability_file", nullptr, nullptr, true},
      {"missing_module", "JobInfoDll=NOSUCH.DLL\n", nullptr, true},
      {"module_without_export", "JobInfoDll=ZEHCLDCS.DLL\n", nullptr, true},
      {"module_outside_the_folder", "JobInfoDll=..\\ZEXAJOBI.DLL\n", nullptr, true},
      {"zero_size", "JobInfoDll=ZEXAJOBI.DLL\n", "zero-size", true},
      {"failing_second_call", "JobInfoDll=ZEXAJOBI.DLL\n", "fail-fill", true},
      {"no_printer_in_the_bag", "JobInfoDll=ZEXAJOBI.DLL\n", nullptr, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MakePrinter(c.name, "", c.capability ? CapabilityFile(c.capability) : "");
    // The bag outlives a round of the loop, so the previous round's handle has to go first;
    // otherwise the no_printer_in_the_bag case would still find a printer.
    bag_.DeleteProperty(XPS_FP_PRINTER_HANDLE);
    if (c.printer_in_bag) bag_.SetPrinter(printer_, 7, name_);
    if (c.failure) setenv("ZE_STANDIN_JOBINFO", c.failure, 1);
    else unsetenv("ZE_STANDIN_JOBINFO");
    EXPECT_EQ(Lines(), "");
  }
}

}  // namespace
}  // namespace zepxps

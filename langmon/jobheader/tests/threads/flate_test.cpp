// Compressed jobs through the module into the fake printer, taken apart by
// the block reader (python3's zlib inflates every block on its own) and the
// rebuilt body compared with cmp against the original.

#include "langmon/jobheader/tests/threads/job_fixture.h"

namespace jhtest {
namespace {

struct BodyCase {
  const char* name;
  std::string options;  // after COMPRESSION:FLATE
  size_t blockBytes;
  std::string body;
  std::string flags;  // of the data blocks; "*" for any
  size_t call = 4096;
};
void PrintTo(const BodyCase& c, std::ostream* os) { *os << c.name; }


class Bodies : public JobMonitorTest, public ::testing::WithParamInterface<BodyCase> {};

TEST_P(Bodies, InflateBlockByBlockToTheBody) {
  const BodyCase& c = GetParam();
  MakePrinter();
  Load();
  HANDLE port = Open(u"USB001");
  const std::string front = kUelText + "@PJL SET RESOLUTION=600\r\n@PJL COMMENT COMPRESSION:FLATE" + c.options + "\r\n";
  // The ENTER LANGUAGE line after the filter line is part of the body.
  const std::string body = kEnter + c.body;
  PrintJob(port, front + body, c.call);
  Decoded d = Decode(printer_->Received(), c.blockBytes);
  ASSERT_TRUE(d.ok) << d.error;
  EXPECT_EQ(d.header, kUelText + "@PJL SET RESOLUTION=600\r\n" + kFilter);
  EXPECT_TRUE(SameAsBody(body));
  if (c.flags != "*") { EXPECT_EQ(d.flags, c.flags); }
}

const size_t kSlice = 65536 - 8;

const BodyCase kBodies[] = {
    {"empty", "", 65536, "", "0"},  // the ENTER line alone: 32 bytes do not shrink
    {"one_full_slice", "", 65536, PostScriptBody(kSlice - kEnter.size()), "1"},
    {"one_byte_more", "", 65536, PostScriptBody(kSlice - kEnter.size() + 1), "10"},
    {"random_stays_stored", " LEVEL:9", 65536, RandomBytes(300000), "00000"},
    {"zeros_deflate", "", 65536, std::string(400000, '\0'), "1111111"},
    {"blocksize_1", " BLOCKSIZE:1 LEVEL:1", 1024, PostScriptBody(10000), "*"},
    {"blocksize_32_level_9", " LEVEL:9 BLOCKSIZE:32", 32768, PostScriptBody(200000), "1111111"},
    {"large_spooler_calls", "", 65536, PostScriptBody(500000), "11111111", 300000},
    {"small_spooler_calls", " BLOCKSIZE:2", 2048, PostScriptBody(20000), "*", 7},
    // Blocks of 1 MiB, stored: the last slice within 5 bytes of full makes a
    // tail (block, end block, UEL) of more than 1 MiB.
    {"blocksize_1024_last_slice_nearly_full", " BLOCKSIZE:1024", 1u << 20,
     RandomBytes(2 * ((1u << 20) - 8) - 5 - kEnter.size()), "00", 65536},
};

INSTANTIATE_TEST_SUITE_P(Jobs, Bodies, ::testing::ValuesIn(kBodies),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(JobMonitorTest, AnEmptyBodyGetsTheEndBlockAndTheUelOnly) {
  MakePrinter();
  Load();
  HANDLE port = Open(u"USB001");
  PrintJob(port, "@PJL COMMENT COMPRESSION:FLATE\r\n");
  EXPECT_TRUE(SameStream(printer_->Received(), kFilter + std::string("\x00\x08\x00\x01\x00\x00\x00\x00", 8) + kUelText));
}

TEST_F(JobMonitorTest, WithoutZlibTheJobPassesUncompressed) {
  ze::module::MapSystemModule(u"zzlib114.dll", "libm.so.6");
  MakePrinter();
  Load();
  HANDLE port = Open(u"USB001");
  std::string job = "@PJL COMMENT COMPRESSION:FLATE\r\n" + kEnter + PostScriptBody(100000);
  PrintJob(port, job);
  ze::module::MapSystemModule(u"zzlib114.dll", "");
  EXPECT_TRUE(SameStream(printer_->Received(), job));
}

}  // namespace
}  // namespace jhtest

// The planes' JBIG encoders on threads of their own, through gdijob: a page
// of fills, a picture and a stroke in the modes whose blocks reach the
// encoders (four planes, one, two bits, the device model's page planes), at
// eight worker threads and at one. The jobs are the same; under
// ThreadSanitizer (scripts/test.sh) gdijob and the modules run instrumented
// and a race fails the run.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(StrataPlaneCoders, JobsAreTheSameOnEightThreadsAndOnOne) {
  const char* s = std::getenv("ZE_SOURCE_DIR");
  const std::string source = s && *s ? s : ".";
  char tmpl[] = "/tmp/ze_plane_coders_XXXXXX";
  const std::string work = mkdtemp(tmpl);
  {
    std::ofstream script(work + "/job.txt");
    script << "startdoc coders\npage\n"
              "fill 300 300 2300 1300 E03020\nfill 2400 300 4400 1300 2050D0\n"
              "image 300 1400 4400 3400 16 12 F0C000 20A040\n"
              "stroke 000000 12 geometric round roundjoin : M 280 1380 L 4420 1380 L 4420 3420 L 280 3420 Z\n"
              "fill 300 3600 4400 3700 000000\nendpage\nenddoc\n";
  }
  for (const char* options : {"--model banding --colour", "--model banding --mono", "--model banding --colour --quality -4",
                              "--model device --colour"}) {
    SCOPED_TRACE(options);
    const auto print = [&](const char* threads) {
      const std::string job = work + "/job." + threads + ".prn";
      // A machine root of its own each run: gdijob installs the modules there.
      const std::string root = work + "/machine." + threads;
      std::filesystem::remove_all(root);
      const std::string command = std::string("ZE_THREADS=") + threads + " ZE_MACHINE_ROOT=" + root + " " +
                                  ZE_GDIJOB " --printer " + source + "/samples/printer-strata-gdi --module ZEHS_UM " +
                                  options + " " + work + "/job.txt -o " + job + " > " + work + "/log.txt 2>&1";
      EXPECT_EQ(std::system(command.c_str()), 0) << Read(work + "/log.txt");
      return Read(job);
    };
    const std::string many = print("8");
    ASSERT_FALSE(many.empty());
    EXPECT_TRUE(many == print("1")) << "the job differs from the one the drawing thread codes alone";
  }
  std::filesystem::remove_all(work);
}

}  // namespace

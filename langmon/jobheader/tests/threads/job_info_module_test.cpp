// The job-information stand-in as each of its callers loads it: the
// entries, records and answers they rely on.

#include <cstring>

#include "langmon/jobheader/job_monitor.h"
#include "langmon/jobheader/tests/threads/job_fixture.h"

namespace jhtest {
namespace {

typedef int (*GetPrintingApplicationFn)(int, char*, DWORD*);

struct RequestMode2 {
  const char* printerName;
  const char* capabilityPath;
  LONG jobId;
  LONG pagesPerSheet;
  const char* applicationName;
  LONG zero;
};

TEST(JobInfoModule, EntriesUnderBothNames) {
  for (const char16_t* name : {u"zrjobinf.dll", u"ZEXAJOBI.DLL"}) {
    HMODULE m = LoadLibraryW(name);
    ASSERT_NE(m, nullptr);
    auto app = reinterpret_cast<GetPrintingApplicationFn>(GetProcAddress(m, "GetPrintingApplication"));
    auto info = reinterpret_cast<PFN_GetJobInfoCmd>(GetProcAddress(m, "GetJobInfoCmd"));
    ASSERT_TRUE(app && info);

    setenv("ZE_STANDIN_APPLICATION", "winword.exe", 1);
    char buffer[120];
    std::memset(buffer, 0x55, sizeof buffer);
    DWORD size = 120;
    EXPECT_EQ(app(0, buffer, &size), 0);
    unsetenv("ZE_STANDIN_APPLICATION");
    EXPECT_STREQ(buffer, "winword");
    EXPECT_STREQ(buffer + 60, "winword.exe");
    EXPECT_EQ(size, 120u);

    // The job-header monitor's request: the size, then the lines, never
    // more than the size said.
    JobInfoRequest request = {"P1", nullptr, 9, 0, 64};
    DWORD needed = 0;
    ASSERT_EQ(info(0, &request, nullptr, &needed), 1);
    std::string lines(needed + 8, '#');
    DWORD filled = needed;
    ASSERT_EQ(info(0, &request, lines.data(), &filled), 0);
    EXPECT_EQ(filled, needed);
    EXPECT_EQ(lines.substr(needed), std::string(8, '#'));
    EXPECT_NE(lines.find("@PJL JOBATTR=\"@MON=64\"\n"), std::string::npos);

    // Answer 3 on request: the caller is to ask again at level 0.
    RequestMode2 r2 = {"P1", "c.cap", 9, 1, "app", 0};
    setenv("ZE_STANDIN_JOBINFO", "answer-3", 1);
    EXPECT_EQ(info(2, &r2, nullptr, &needed), 3);
    unsetenv("ZE_STANDIN_JOBINFO");
    EXPECT_EQ(info(2, &r2, nullptr, &needed), 1);
    FreeLibrary(m);
  }
}

}  // namespace
}  // namespace jhtest

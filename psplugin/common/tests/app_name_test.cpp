#include "psplugin/common/app_name.h"

#include <gtest/gtest.h>

namespace {

TEST(AppNameNames, ObjectMappingAndMutexNames) {
  struct Row {
    const char16_t* printer;
    const char16_t* share;
    bool shared;
    DWORD job;
    const char16_t* mapping;
  };
  const Row rows[] = {
      {u"a/b", nullptr, false, 0x2A, u"Local\\a0b0000002aA"},
      {u"Colour \"Q\" <1>:*?|\\", nullptr, false, 1, u"Local\\Colour 0Q0 0100000000000001A"},
      {u"Office", u"Shared Office", true, 0xDEADBEEF, u"Local\\Shared OfficedeadbeefA"},
      {u"Office", u"Shared Office", false, 3, u"Local\\Office00000003A"},
  };
  for (const Row& row : rows) {
    const std::u16string object = AppNameObjectName(row.printer, row.share, row.shared);
    const std::u16string expected = row.mapping;
    EXPECT_EQ(AppNameMappingName(u"Local\\", object, row.job), expected);
    std::u16string mutex = expected;
    mutex.back() = u'B';
    EXPECT_EQ(AppNameMutexName(u"Local\\", object, row.job), mutex);
  }
  EXPECT_EQ(AppNameMappingName(u"Session\\2\\", u"P", 1), u"Session\\2\\P00000001A");
  // Only the first 1024 characters are looked at.
  std::u16string longName(1030, u'x');
  longName[1027] = u'/';
  EXPECT_EQ(AppNameObjectName(longName.c_str(), nullptr, false), longName);
}

}  // namespace

TEST(AppNamePipes, TheFourWriterFormsAndTheReadersOwn) {
  struct Case {
    const char16_t* server;
    bool shared, raw, client;
    const char16_t* pipe;
  } cases[] = {
      {u"", false, false, true, u"\\\\.\\pipe\\a/b\\0000002a\\AppInfo"},  // names as they are
      {u"", true, false, true, u"\\\\.\\pipe\\Share|1\\0000002a\\AppInfo"},
      {u"\\\\prtsrv", true, true, false, u"\\\\.\\pipe\\Share|1\\0000002a\\AppInfo"},
      {u"\\\\prtsrv", true, false, true, u"\\\\.\\pipe\\ZE Colour PS\\AppInfo"},
      {u"\\\\prtsrv", true, false, false, u"\\\\prtsrv\\pipe\\Share|1\\0000002a\\AppInfo"},
  };
  for (const Case& c : cases) {
    const AppNamePipeTarget target{u"a/b", u"Share|1", c.server, u"ZE Colour PS", c.shared, c.raw, c.client};
    EXPECT_EQ(AppNameWriterPipe(target, 0x2A), c.pipe);
  }
  EXPECT_EQ(AppNameReaderPipe(u"a/b", u"Share|1", u"", u"ZE Colour PS", false, 0x2A),
            u"\\\\.\\pipe\\a/b\\0000002a\\AppInfo");
  EXPECT_EQ(AppNameReaderPipe(u"\\\\prtsrv\\a/b", u"Share|1", u"\\\\prtsrv", u"ZE Colour PS", false, 0x2A),
            u"\\\\.\\pipe\\Share|1\\0000002a\\AppInfo");
  EXPECT_EQ(AppNameReaderPipe(u"\\\\csr|prtsrv\\a", u"Share|1", u"", u"ZE Colour PS", true, 0x2A),
            u"\\\\.\\pipe\\ZE Colour PS\\AppInfo");
}

// Status classes and the port and day rules of the monitor configuration.

#include <gtest/gtest.h>

#include "langmon/status/status_codes.h"
#include "langmon/status/status_monitor.h"

TEST(StatusCodes, LookupGivesBitsAndClass) {
  struct Case {
    DWORD code, online;
    bool found;
    DWORD bits, cls;
  } cases[] = {
      {10001, 1, true, 0, kClassNone},
      {10023, 0, true, 0x4000, kClassNone},
      {40818, 0, true, 0x40000, kClassStop},
      {41150, 1, true, 0x20, kClassInfo},       // ahead of the stop ranges, by online
      {41150, 0, true, 0x20, kClassStop},
      {65538, 0, false, 0x1000, kClassStop},     // unknown: not available, stop
      {65538, 1, false, 0, kClassInfo},
      {10970, 0, true, 0x100000, kClassWarning}, // range 10969-10972
      {10082, 1, true, 0x20000, kClassWarningToner},
      {30993, 0, true, 0x4000, kClassNone},      // basic table before the stop table
      {40057, 0, true, 0x1000, kClassStopService},
      {11234, 1, true, 0, 0x10010},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code * 10 + c.online);
    StatusClassEntry e{};
    EXPECT_EQ(LookupStatusCode(c.code, c.online, e), c.found);
    EXPECT_EQ(e.code, c.code);
    EXPECT_EQ(e.bits, c.bits);
    EXPECT_EQ(e.cls, c.cls);
  }
}

TEST(StatusCodes, MainAndSecondaryCombine) {
  struct Case {
    DWORD main, secondary, online, combined;
  } cases[] = {
      {40818, 10023, 0, 40818},
      {10023, 40818, 0, 40818},  // 10023 is no stop code: the secondary stands
      {40818, 10023, 1, 10023},
      {10023, 40818, 1, 40818},
      {10001, 0, 0, 10001},
  };
  for (const Case& c : cases) EXPECT_EQ(MapStatusCodeRange(c.main, c.secondary, c.online), c.combined);
}

TEST(PortRules, ClassifyByNamePrefix) {
  struct Case {
    const char* name;
    DWORD kind, subKind;
  } cases[] = {
      {"LPT1:", kKindLpt, 1},
      {"USB001", kKindUsb, kSubKindUsb},
      {"ZR1USB001", kKindUsb, kSubKindZr1Usb},
      {"\\\\server\\printer", kKindShare, kKindShare},
      {"10.0.0.5", kKindNetwork, kSubKindDottedIp},
      {"10.0.0.5.1", 0, 0},
      {"IP_10.0.0", 0, 0},
      {"usb001", 0, 0},  // prefixes compare with case
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DWORD kind = 99, sub = 99;
    ClassifyPort(c.name, kind, sub);
    EXPECT_EQ(kind, c.kind);
    EXPECT_EQ(sub, c.subKind);
  }
  EXPECT_EQ(TrimPortName("IP_10.0.0.5,1"), "IP_10.0.0.5");
  EXPECT_EQ(TrimPortName("LPT1:"), "LPT1");
  EXPECT_EQ(TrimPortName("A:,B"), "A");
  EXPECT_EQ(TrimPortName(""), "");
}

TEST(PortRules, DayMarksNeverMixUpDates) {
  // Digit by digit, 1 November and 11 January would be one number.
  EXPECT_NE(DayNumber(2024, 11, 1), DayNumber(2024, 1, 11));
  EXPECT_NE(DayNumber(2024, 12, 11), DayNumber(2024, 12, 1));
  EXPECT_EQ(DayNumber(2024, 3, 5), 20240305u);
}

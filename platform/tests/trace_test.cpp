/*
 * Checks the text handed to a trace sink and the text gathered from debug output calls.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/trace/trace.h"

TEST(Trace, PointsAndLinesReachTheSink) {
  std::vector<std::string> lines;
  ze::trace::SetSink([&](const std::string& l) { lines.push_back(l); });
  EXPECT_TRUE(ze::trace::Enabled());
  ze::trace::Point("WdkPipelineFilter", 10);
  ze::trace::Point("WdkPipelineFilter", 16, 204800);
  ze::trace::Line("convert count=1");
  // The sink refers to the local lines, so it is removed before the test ends.
  ze::trace::SetSink(nullptr);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "trace WdkPipelineFilter 10");
  EXPECT_EQ(lines[1], "trace WdkPipelineFilter 16 204800");
  EXPECT_EQ(lines[2], "convert count=1");
}

TEST(DebugOutput, CollectsNarrowAndWideText) {
  ze::debug::TakeOutput();
  OutputDebugStringA("ERROR : memory pool get error\n");
  OutputDebugStringW(u"Gr\u00fc\u00dfe\n");
  // Split because e is a hex digit and would join the escape before it.
  EXPECT_EQ(ze::debug::TakeOutput(), "ERROR : memory pool get error\nGr\xc3\xbc\xc3\x9f" "e\n");
  EXPECT_EQ(ze::debug::TakeOutput(), "");
}

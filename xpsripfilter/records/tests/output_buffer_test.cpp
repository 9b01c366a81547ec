/*
 * Checks through a fake stream when COutputBuffer passes its bytes on: at a flush, or when an
 * append no longer fits, but not at destruction. The write count, the held bytes and the capacity
 * are checked at the steps where they change.
 */
#include "xpsripfilter/records/output_buffer.h"

#include <gtest/gtest.h>

#include <string>

#include "xpsripfilter/records/tests/fake_write_stream.h"

namespace zepxps {
namespace {

using testing::FakeWriteStream;

TEST(OutputBuffer, HoldsBytesUntilFlushAndKeepsItsOwnReference) {
  FakeWriteStream stream;
  {
    COutputBuffer out(&stream);
    EXPECT_EQ(stream.refs, 2u);
    out.Append("abc", 3);
    out.Append("de");
    EXPECT_EQ(stream.writes, 0);
    out.Flush();
    out.Flush();  // nothing held: no write
    EXPECT_EQ(stream.bytes, "abcde");
    EXPECT_EQ(stream.writes, 1);
    EXPECT_EQ(out.Used(), 0u);
    // Stays in the buffer, so the stream must still hold only "abcde" after the scope ends.
    out.Append("x");
  }
  EXPECT_EQ(stream.refs, 1u);
  EXPECT_EQ(stream.bytes, "abcde");  // destruction does not flush
}

TEST(OutputBuffer, FlushesWhenTheAppendDoesNotFit) {
  FakeWriteStream stream;
  COutputBuffer out(&stream);
  std::string a(kOutputBufferSize - 10, 'a');
  out.Append(a.data(), static_cast<DWORD>(a.size()));
  out.Append("0123456789", 10);  // exactly fills
  EXPECT_EQ(stream.writes, 0);
  // The buffer is full, so this byte forces one write of the held bytes and is then the only one
  // held.
  out.Append("z", 1);
  EXPECT_EQ(stream.writes, 1);
  EXPECT_EQ(out.Used(), 1u);
  EXPECT_EQ(out.Capacity(), kOutputBufferSize);
}

TEST(OutputBuffer, LargeAppendGrowsTheBufferAndNeverShrinks) {
  struct Case {
    const char* name;
    bool non_empty_first;
  };
  for (const Case c : {Case{"empty", false}, Case{"non-empty", true}}) {
    SCOPED_TRACE(c.name);
    FakeWriteStream stream;
    COutputBuffer out(&stream);
    if (c.non_empty_first) out.Append("head", 4);
    std::string big(kOutputBufferSize + 1000, 'b');
    out.Append(big.data(), static_cast<DWORD>(big.size()));
    EXPECT_EQ(stream.bytes, c.non_empty_first ? "head" : "");  // flushed first
    // Capacity grows to exactly the size of the large append, which is held and not written
    // straight through.
    EXPECT_EQ(out.Capacity(), big.size());
    EXPECT_EQ(out.Used(), big.size());
    out.Flush();
    out.Append("small", 5);
    // A later small append leaves the grown capacity in place.
    EXPECT_EQ(out.Capacity(), big.size());
    out.Flush();
    EXPECT_EQ(stream.bytes, (c.non_empty_first ? "head" : "") + big + "small");
  }
}

}  // namespace
}  // namespace zepxps

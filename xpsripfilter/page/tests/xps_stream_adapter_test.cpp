// The read-stream adapters: size settling over a part that is still growing,
// the one-time measurement of the ticket stream, Stat, Read and Seek.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "xpsripfilter/page/xps_stream_adapter.h"

namespace {

// A read stream whose end moves on as the writer before us appends: each
// measurement of the end takes the next size of the schedule, then the last
// one stays.
class GrowingReadStream : public IPrintReadStream {
 public:
  explicit GrowingReadStream(std::vector<ULONGLONG> sizes) : sizes_(std::move(sizes)) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    if (riid == IUnknown::iid || riid == IPrintReadStream::iid) {
      *ppv = this;
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
  // Counts without deleting, since the tests keep the stream on the stack; refs starts at 1 for
  // the test itself, so 1 again means the adapter has let go.
  ULONG STDMETHODCALLTYPE Release() override { return --refs; }
  HRESULT STDMETHODCALLTYPE Seek(LONGLONG move, DWORD origin, ULONGLONG* at) override {
    if (fail_seek) return E_FAIL;
    if (origin == STREAM_SEEK_END) {
      ++end_seeks;
      // The schedule advances before the size is used, so with {0, 100} the first end seek already
      // lands on 100 and later ones stay there.
      if (next_ + 1 < sizes_.size()) ++next_;
      position = Size() + move;
    } else if (origin == STREAM_SEEK_CUR) {
      position += move;
    } else {
      position = move;
    }
    if (at) *at = position;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE ReadBytes(void* buffer, ULONG requested, ULONG* read, BOOL* eof) override {
    // Sizes are unsigned, so a position past the end must give 0 rather than wrap round.
    const ULONGLONG left = Size() > position ? Size() - position : 0;
    const ULONG n = static_cast<ULONG>(std::min<ULONGLONG>(left, requested));
    // Each byte depends on its absolute position, so the text read shows where the stream stood:
    // offset 24 gives "yz".
    for (ULONG i = 0; i < n; ++i) static_cast<char*>(buffer)[i] = static_cast<char>('a' + (position + i) % 26);
    position += n;
    *read = n;
    *eof = position >= Size();
    ++reads;
    return S_OK;
  }
  ULONGLONG Size() const { return sizes_.empty() ? 0 : sizes_[next_]; }

  ULONG refs = 1;
  ULONGLONG position = 0;
  int end_seeks = 0;
  int reads = 0;
  bool fail_seek = false;

 private:
  std::vector<ULONGLONG> sizes_;
  size_t next_ = 0;
};

struct SettleCase {
  const char* name;
  std::vector<ULONGLONG> sizes;  // [0] before the first measurement
  ULONGLONG settled;
  // End seeks expected from the first Stat alone.
  int measurements;
};

class SizeSettling : public ::testing::TestWithParam<SettleCase> {};

// SettleSize is not public, so its loop is observed through Stat and the end_seeks counter.
TEST_P(SizeSettling, StatWaitsForTwoEqualMeasurements) {
  const SettleCase& c = GetParam();
  GrowingReadStream stream(c.sizes);
  // A start other than 0, so that rewinding to the beginning instead of restoring the position
  // would show.
  stream.position = 3;
  IStream* adapter = wdkw::CXpsStreamToIStream::Create(&stream);
  ASSERT_NE(adapter, nullptr);
  STATSTG stat;
  ASSERT_EQ(adapter->Stat(&stat, STATFLAG_NONAME), S_OK);
  EXPECT_EQ(stat.cbSize.QuadPart, c.settled);
  EXPECT_EQ(stream.end_seeks, c.measurements);
  EXPECT_EQ(stream.position, 3u) << "the position is given back after each measurement";
  // Once known, the size is kept (0 stays unknown and is measured again).
  ASSERT_EQ(adapter->Stat(&stat, STATFLAG_NONAME), S_OK);
  // The empty case goes from 1 to 2; the others add none, so growing stays at 4.
  EXPECT_EQ(stream.end_seeks, c.settled ? c.measurements : 2 * c.measurements);
  adapter->Release();
  EXPECT_EQ(stream.refs, 1u);
}

// The loop compares with 0 at first, then with the last size. growing sees 10, 20, 40, 40 and
// stops at the fourth; grows_then_pauses_then_grows sees 10, 10 and stops, so the later 30 is not
// picked up; empty matches the initial 0 at once.
INSTANTIATE_TEST_SUITE_P(
    Parts, SizeSettling,
    ::testing::Values(SettleCase{"complete", {0, 100}, 100, 2},
                      SettleCase{"growing", {0, 10, 20, 40, 40}, 40, 4},
                      SettleCase{"grows_then_pauses_then_grows", {0, 10, 10, 30}, 10, 2},
                      SettleCase{"empty", {0}, 0, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TicketStreamAdapter, MeasuresOnceAndKeepsTheSize) {
  // A second measurement would move on to 80, so 50 in both Stat calls shows that only one was
  // taken.
  GrowingReadStream stream({0, 50, 80});
  IStream* adapter = nullptr;
  ASSERT_EQ(wdkw::CTicketStreamToIStream::Create(&stream, &adapter), S_OK);
  STATSTG stat;
  ASSERT_EQ(adapter->Stat(&stat, STATFLAG_DEFAULT), S_OK);
  EXPECT_EQ(stat.cbSize.QuadPart, 50u);
  EXPECT_EQ(stream.end_seeks, 1);
  EXPECT_EQ(std::u16string(stat.pwcsName), u"PrintReadStream");
  EXPECT_EQ(stat.type, DWORD(STGTY_STREAM));
  // The literal values of STGM_SHARE_DENY_WRITE and LOCK_WRITE, which Stat fills in.
  EXPECT_EQ(stat.grfMode, 0x20u);
  EXPECT_EQ(stat.grfLocksSupported, 1u);
  CoTaskMemFree(stat.pwcsName);
  ASSERT_EQ(adapter->Stat(&stat, STATFLAG_NONAME), S_OK);
  EXPECT_EQ(stat.pwcsName, nullptr);
  EXPECT_EQ(stat.cbSize.QuadPart, 50u);
  adapter->Release();
  EXPECT_EQ(wdkw::CTicketStreamToIStream::Create(nullptr, &adapter), E_POINTER);
  // adapter still held the released pointer; Create clears it before it rejects the null stream.
  EXPECT_EQ(adapter, nullptr);
}

TEST(XpsStreamAdapter, ReadSeekAndRefusedOperations) {
  GrowingReadStream stream({26});
  IStream* adapter = wdkw::CXpsStreamToIStream::Create(&stream);
  ASSERT_NE(adapter, nullptr);
  char buffer[8] = {};
  // A value none of these reads returns, so the 0 below must have been written by Read.
  ULONG read = 99;
  EXPECT_EQ(adapter->Read(buffer, 4, nullptr), E_POINTER);
  EXPECT_EQ(adapter->Read(nullptr, 4, &read), E_POINTER);
  ASSERT_EQ(adapter->Read(buffer, 0, &read), S_OK);
  EXPECT_EQ(read, 0u);
  EXPECT_EQ(stream.reads, 0) << "a zero count does not reach the stream";
  ASSERT_EQ(adapter->Read(buffer, 4, &read), S_OK);
  EXPECT_EQ(std::string(buffer, read), "abcd");

  LARGE_INTEGER back;
  back.QuadPart = -2;
  ULARGE_INTEGER at;
  ASSERT_EQ(adapter->Seek(back, STREAM_SEEK_END, &at), S_OK);
  EXPECT_EQ(at.QuadPart, 24u);
  // 26 is measured twice, and then the requested seek itself goes to the end: three end seeks.
  EXPECT_GE(stream.end_seeks, 2) << "seeking from the end settles the size first";
  // Only two of the eight bytes asked for are left; a short read is still S_OK.
  ASSERT_EQ(adapter->Read(buffer, 8, &read), S_OK);
  EXPECT_EQ(std::string(buffer, read), "yz");

  ULARGE_INTEGER zero{};
  IStream* clone = nullptr;
  EXPECT_EQ(adapter->Write(buffer, 1, &read), E_NOTIMPL);
  EXPECT_EQ(adapter->SetSize(zero), E_NOTIMPL);
  EXPECT_EQ(adapter->CopyTo(nullptr, zero, nullptr, nullptr), E_NOTIMPL);
  EXPECT_EQ(adapter->Commit(0), E_NOTIMPL);
  EXPECT_EQ(adapter->Revert(), E_NOTIMPL);
  EXPECT_EQ(adapter->LockRegion(zero, zero, 1), E_NOTIMPL);
  EXPECT_EQ(adapter->UnlockRegion(zero, zero, 1), E_NOTIMPL);
  EXPECT_EQ(adapter->Clone(&clone), E_NOTIMPL);
  EXPECT_EQ(adapter->Stat(nullptr, 0), E_POINTER);

  void* p = nullptr;
  EXPECT_EQ(adapter->QueryInterface(ISequentialStream::iid, &p), E_NOINTERFACE);
  ASSERT_EQ(adapter->QueryInterface(IStream::iid, &p), S_OK);
  // Gives back the reference QueryInterface added, so that the next Release is the last one and
  // destroys the adapter.
  static_cast<IStream*>(p)->Release();
  EXPECT_EQ(adapter->Release(), 0u);
  EXPECT_EQ(stream.refs, 1u);
  EXPECT_EQ(wdkw::CXpsStreamToIStream::Create(nullptr), nullptr);
}

TEST(XpsStreamAdapter, AFailingSeekLeavesTheSizeUnknown) {
  GrowingReadStream stream({0, 26});
  stream.fail_seek = true;
  IStream* adapter = wdkw::CXpsStreamToIStream::Create(&stream);
  STATSTG stat;
  // Stat does not pass on the failed measurement: it succeeds and reports 0.
  ASSERT_EQ(adapter->Stat(&stat, STATFLAG_NONAME), S_OK);
  EXPECT_EQ(stat.cbSize.QuadPart, 0u);
  adapter->Release();
}

TEST(SequentialStreamAdapter, ReadsThroughAndHoldsTheStream) {
  GrowingReadStream stream({5});
  ISequentialStream* adapter = nullptr;
  ASSERT_EQ(wdkw::CXpsStreamToSequentialStream::Create(&stream, &adapter), S_OK);
  // The test's own reference plus the adapter's.
  EXPECT_EQ(stream.refs, 2u);
  char buffer[16];
  ULONG read = 0;
  ASSERT_EQ(adapter->Read(buffer, sizeof buffer, &read), S_OK);
  EXPECT_EQ(std::string(buffer, read), "abcde");
  EXPECT_EQ(adapter->Write(buffer, 1, &read), E_NOTIMPL);
  adapter->Release();
  EXPECT_EQ(stream.refs, 1u);
  EXPECT_EQ(wdkw::CXpsStreamToSequentialStream::Create(nullptr, &adapter), E_POINTER);
}

}  // namespace

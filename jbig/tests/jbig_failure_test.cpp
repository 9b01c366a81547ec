// Failures, driven in-process through the same entry points the module
// exports, with the platform's allocation-failure hook.

#include <gtest/gtest.h>

#include "jbig/jbiglib.h"
#include "jbig/tests/jbig_oracle.h"
#include "platform/memory/test_hooks.h"

namespace jbigtest {
namespace {

using ze::testing::ClearAllocationFailures;
using ze::testing::FailAllocations;
using ze::testing::kGlobalAlloc;

class JbigFailure : public ::testing::Test {
 protected:
  void TearDown() override { ClearAllocationFailures(); }

  // Runs f with stderr captured; returns what the module said.
  template <typename F>
  static std::string Said(F&& f) {
    ::testing::internal::CaptureStderr();
    f();
    return ::testing::internal::GetCapturedStderr();
  }
};

TEST_F(JbigFailure, InitReportsAFailedAllocation) {
  const Bytes bih = MakeBih(800, 600, 256);
  for (int skip : {0, 1}) {  // the encoder block, then its line buffer
    Capture cap;
    HANDLE h = reinterpret_cast<HANDLE>(1);
    FailAllocations(kGlobalAlloc, 1, skip);
    EXPECT_EQ(Said([&] { h = JBIGlibInitEncode(bih.data(), 0, CaptureOutput, &cap, nullptr); }),
              "Cannot allocate memory(1).\n")
        << "skip " << skip;
    EXPECT_EQ(h, nullptr);
  }
}

// A chunk that cannot be had in the middle of a stripe fails the call, leaves
// the encoder unusable and is reported again when it is ended.
TEST_F(JbigFailure, ChunkAllocationFailsMidStripe) {
  const Plane p = NoisePlane(1024, 512, 31, 50);
  const Bytes bih = MakeBih(p.width, p.height, 256);
  Capture cap;
  HANDLE h = JBIGlibInitEncode(bih.data(), 0, CaptureOutput, &cap, nullptr);
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(JBIGlibDoEncode(h, p.line(0), p.bpl, 256, 1), 1);
  ASSERT_EQ(cap.stripes.size(), 1u);

  FailAllocations(kGlobalAlloc, 1, 1);  // the second chunk of the next stripe
  BOOL ok = 1;
  EXPECT_EQ(Said([&] { ok = JBIGlibDoEncode(h, p.line(256), p.bpl, 256, 1); }), "Cannot allocate memory(12).\n");
  EXPECT_EQ(ok, 0);
  EXPECT_EQ(cap.stripes.size(), 1u);
  EXPECT_EQ(Said([&] { ok = JBIGlibDoEncode(h, p.line(256), p.bpl, 1, 1); }), "");
  EXPECT_EQ(ok, 0) << "the encoder stays failed";
  HANDLE r = h;
  EXPECT_EQ(Said([&] { r = JBIGlibEndEncode(h, 1); }), "Cannot allocate memory(13).\n");
  EXPECT_EQ(r, nullptr);
}

TEST_F(JbigFailure, FailedEncoderEndedWithoutFreeFlagSaysNothing) {
  const Plane p = NoisePlane(1024, 256, 32, 50);
  const Bytes bih = MakeBih(p.width, p.height, 256);
  Capture cap;
  HANDLE h = JBIGlibInitEncode(bih.data(), 0, CaptureOutput, &cap, nullptr);
  ASSERT_NE(h, nullptr);
  FailAllocations(kGlobalAlloc, 1, 0);  // the stripe's first chunk
  EXPECT_EQ(Said([&] { EXPECT_EQ(JBIGlibDoEncode(h, p.line(0), p.bpl, 256, 1), 0); }),
            "Cannot allocate memory(12).\n");
  EXPECT_EQ(Said([&] { EXPECT_EQ(JBIGlibEndEncode(h, 0), nullptr); }), "");
}

// The padded raw form of a stripe taller than the image needs a buffer of its own.
TEST_F(JbigFailure, RawStripeBufferFails) {
  const Plane p = NoisePlane(64, 10, 33, 50);
  const Bytes bih = MakeBih(p.width, p.height, 256);
  Capture cap;
  cap.raw = true;
  HANDLE h = JBIGlibInitEncode(bih.data(), 0, CaptureOutput, &cap, nullptr);
  ASSERT_NE(h, nullptr);
  FailAllocations(kGlobalAlloc, 1, 0);
  EXPECT_EQ(Said([&] { EXPECT_EQ(JBIGlibDoEncode(h, p.line(0), p.bpl, 10, 0), 0); }),
            "Cannot allocate memory(7).\n");
  EXPECT_EQ(cap.stripes.size(), 0u);
  EXPECT_EQ(Said([&] { JBIGlibEndEncode(h, 1); }), "Cannot allocate memory(13).\n");
}

// A handle that is no live encoder block cannot be locked.
TEST_F(JbigFailure, StaleAndForeignHandles) {
  const Plane p = TextPlane(100, 10, 34);
  const Bytes bih = MakeBih(p.width, p.height, 256);
  Capture cap;
  HANDLE h = JBIGlibInitEncode(bih.data(), 0, CaptureOutput, &cap, nullptr);
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(JBIGlibEndEncode(h, 1), nullptr);
  EXPECT_EQ(Said([&] { EXPECT_EQ(JBIGlibDoEncode(h, p.line(0), p.bpl, 1, 1), 0); }),
            "Cannot allocate memory(3).\n");
  EXPECT_EQ(Said([&] { EXPECT_EQ(JBIGlibEndEncode(h, 1), nullptr); }), "Cannot allocate memory(10).\n");
  int notAnEncoder = 0;
  EXPECT_EQ(Said([&] { EXPECT_EQ(JBIGlibDoEncode(&notAnEncoder, p.line(0), p.bpl, 1, 1), 0); }),
            "Cannot allocate memory(3).\n");
  EXPECT_EQ(cap.stripes.size(), 0u);
}

}  // namespace
}  // namespace jbigtest

/*
 * Checks the conversion between the narrow and the wide layout of a model entry, byte by byte. The
 * first test fills a narrow record with a pattern, widens it, narrows it back and then compares
 * the wide record stretch by stretch. The second starts from a wide record with a few fields set
 * and goes the other way round. Bytes that only the wide layout has are lost in narrowing and come
 * back as zero.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "xpsplugin/modeldata/xps_layout.h"

namespace {

// Bytes that differ from their neighbours, so a field copied to the wrong
// place or left out shows.
template <class T>
void Fill(T& record, BYTE seed) {
  auto* b = reinterpret_cast<BYTE*>(&record);
  // With seed 3 the first bytes are 3, 10 and 17. i * 7 alone repeats every 256 bytes; i >> 8
  // shifts each block by one, so byte 256 is 4 and not 3 again.
  for (size_t i = 0; i < sizeof record; ++i) b[i] = static_cast<BYTE>(seed + i * 7 + (i >> 8));
}

template <class T>
std::vector<BYTE> Bytes(const T& record) {
  const auto* b = reinterpret_cast<const BYTE*>(&record);
  return {b, b + sizeof record};
}

TEST(XpsLayout, ANarrowRecordReadAndWrittenBackIsTheSameBytes) {
  auto narrow = std::make_unique<XpsNarrowModelEntry>();
  Fill(*narrow, 3);
  auto wide = std::make_unique<XpsModelEntry>();
  Fill(*wide, 99);  // nothing of what was there before stays
  XpsWidenEntry(*narrow, *wide);
  auto back = std::make_unique<XpsNarrowModelEntry>();
  XpsNarrowEntry(*wide, *back);
  EXPECT_EQ(Bytes(*back), Bytes(*narrow));

  // The wide entry holds each field at its own place: the slots widened,
  // the bytes only the wide layout has cleared.
  struct Case {
    const char* what;
    const XpsModelCaps& wideCaps;
    const XpsNarrowModelCaps& narrowCaps;
  } cases[] = {{"caps", wide->caps, narrow->caps}, {"saved caps", wide->savedCaps, narrow->savedCaps}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Up to this pad both layouts place their fields alike, so one offset serves both.
    EXPECT_EQ(0, std::memcmp(&c.wideCaps, &c.narrowCaps, offsetof(XpsModelCaps, pad1372)));
    EXPECT_EQ(Bytes(c.wideCaps.pad1372), std::vector<BYTE>(4, 0));
    // The slots differ in width, so they are compared by value and not as memory.
    for (size_t i = 0; i < 32; ++i) {
      EXPECT_EQ(c.wideCaps.meshDither[i].get(), c.narrowCaps.meshDither[i].get()) << i;
      EXPECT_EQ(c.wideCaps.lineDither[i].get(), c.narrowCaps.lineDither[i].get()) << i;
    }
    // After the slots the offsets differ but the spacing is the same again: each side starts at
    // its own field, and the wide layout gives the length.
    EXPECT_EQ(0, std::memcmp(&c.wideCaps.defaultAvailableMemory, &c.narrowCaps.defaultAvailableMemory,
                             offsetof(XpsModelCaps, tail) - offsetof(XpsModelCaps, defaultAvailableMemory)));
    EXPECT_EQ(0, std::memcmp(c.wideCaps.tail, c.narrowCaps.tail, sizeof c.narrowCaps.tail));
    EXPECT_EQ(std::vector<BYTE>(c.wideCaps.tail + 10, c.wideCaps.tail + 14), std::vector<BYTE>(4, 0));
  }
  EXPECT_EQ(0, std::memcmp(narrow.get(), wide.get(), offsetof(XpsModelEntry, caps)));
  // The + 2 takes in the first two bytes of padMedia, which both layouts have; the four after them
  // must be zero.
  EXPECT_EQ(0, std::memcmp(&narrow->defaults, &wide->defaults,
                           offsetof(XpsModelEntry, padMedia) - offsetof(XpsModelEntry, defaults) + 2));
  EXPECT_EQ(std::vector<BYTE>(wide->padMedia + 2, wide->padMedia + 6), std::vector<BYTE>(4, 0));
  EXPECT_EQ(Bytes(narrow->savedDefaults), Bytes(wide->savedDefaults));
  EXPECT_EQ(Bytes(wide->tail), std::vector<BYTE>(4, 0));
}

TEST(XpsLayout, AWideRecordNarrowsToTheSameFields) {
  auto wide = std::make_unique<XpsModelEntry>();
  // Everything must start as zero: a stray byte in a place only the wide layout has would not
  // survive the round trip, and the comparison would fail.
  std::memset(wide.get(), 0, sizeof *wide);
  wide->caps.modelName.set(u"ZEPHYR XV5500 PCL");
  // The values run 0 to 18 and start again, so slot 18 holds 18 and slot 19 holds 0.
  for (size_t i = 0; i < 32; ++i) wide->caps.meshDither[i].set(i % 19);
  wide->caps.lineDither[31].set(18);
  // A negative value shows that the sign is kept.
  wide->caps.qualityTypes[3].set(-1);
  wide->mediaCount.set(28);
  // Bit 15 is set, so a signed 16-bit reading would turn this negative.
  wide->savedCaps.finisherType.set(0x8001);
  auto narrow = std::make_unique<XpsNarrowModelEntry>();
  XpsNarrowEntry(*wide, *narrow);
  auto again = std::make_unique<XpsModelEntry>();
  XpsWidenEntry(*narrow, *again);
  EXPECT_EQ(Bytes(*again), Bytes(*wide));
  EXPECT_EQ(narrow->caps.meshDither[18].get(), 18u);
  EXPECT_EQ(narrow->caps.lineDither[31].get(), 18u);
  EXPECT_EQ(narrow->caps.qualityTypes[3].get(), -1);
  EXPECT_EQ(narrow->mediaCount.get(), 28);
  EXPECT_EQ(narrow->savedCaps.finisherType.get(), 0x8001);
}

}  // namespace

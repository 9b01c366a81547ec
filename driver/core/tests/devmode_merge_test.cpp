/*
 * Feeds DEVMODE records to the merge and its helpers and checks what ends up in the destination.
 * Many tests edit a model's default, merge it into a fresh colour default through Merged, which
 * also checks the shared invariants, and then compare a few fields. Others lay out raw bytes
 * themselves, so that the header's sizes and the allocation can be chosen apart. The model's
 * capability record, the machine ini and the paper lists are shared state: model data is loaded
 * before its record is read, and a test that edits the record in place puts it back.
 */
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "driver/core/colour_matching.h"
#include "driver/core/devmode_merge.h"
#include "driver/core/lookups.h"
#include "driver/core/user_papers.h"
#include "driver/core/tests/devmode_fixture.h"
#include "driver/core/tests/devmode_invariants.h"
#include "platform/base/last_error.h"

namespace {

using ze::testing::kColourModel;
using ze::testing::kMonoModel;

class DevmodeMergeTest : public ze::testing::DevmodeTest {
 protected:
  // An incoming record of exactly `bytes` bytes (its header says so), on
  // the heap so that a read past it is seen under the sanitizer.
  static std::unique_ptr<BYTE[]> Record(const DriverDevmode& from, WORD pub, WORD extra) {
    // The array starts zeroed, so a public part longer than DEVMODEW has zeros between the
    // struct's end and the private part. Two WORDs are added as int, so the sum does not wrap.
    auto r = std::make_unique<BYTE[]>(pub + extra);
    std::memcpy(r.get(), &from, std::min<size_t>(pub, sizeof(DEVMODEW)));
    // The private part starts where dmSize says the public one ends, at offset `pub`, not at a
    // fixed place. The copy has no cap: `extra` must not exceed the private part of `from`.
    std::memcpy(r.get() + pub, from.privatePart(), extra);
    auto* h = reinterpret_cast<DEVMODEW*>(r.get());
    // The sizes are written after the copies, which bring the source's own. `pub` must be at least
    // 72, the end of dmDriverExtra, or these writes fall outside the public part.
    h->dmSize.set(pub);
    h->dmDriverExtra.set(extra);
    return r;
  }

  // The colour model's default merged with a record made from another
  // default by `edit`.
  std::unique_ptr<DriverDevmode> Merged(const std::function<void(DriverDevmode&)>& edit, LPCWSTR model = kColourModel) {
    // Only the source follows `model`; the destination is the colour model in any case. A broken
    // invariant is reported without ending the test, so the caller's own checks still run.
    auto src = Default(model);
    edit(*src);
    auto dst = Default(kColourModel);
    EXPECT_TRUE(MergeDevmode(dst.get(), &src->pub));
    const std::string broken = ze::testing::BrokenMergeInvariant(*dst);
    EXPECT_EQ(broken, "") << "invariant broken";
    return dst;
  }

  // The model's shared capability record, its data loaded first.
  const ModelCaps* Caps(LPCWSTR model) {
    // Called only for loading the model's data; the record it builds is dropped.
    Default(model);
    return GetModelCaps(model);
  }

  // `clear` is applied last, so a bit given in both ends up off.
  static void Fields(DriverDevmode& d, DWORD set, DWORD clear = 0) {
    d.pub.dmFields.set((d.pub.dmFields.get() | set) & ~clear);
  }
};

// Darkness stands for the private part and copies for the public one: both differ from the
// default, so each shows on its own whether its part was taken.
TEST_F(DevmodeMergeTest, OnlyARecordOfThisDriverAndModelGivesItsPrivatePart) {
  auto reference = Default(kColourModel);
  const SHORT defaultDarkness = reference->darkness.get();
  auto src = Default(kColourModel);
  // The result must stay within -50..50, the range the invariants allow, or a taken value could
  // not come through unchanged.
  src->darkness.set(static_cast<SHORT>(defaultDarkness + 7));
  src->pub.dmCopies.set(5);
  // Without this bit the merge would leave the destination's copies alone and the check for 5
  // would fail in every case.
  Fields(*src, DM_COPIES);
  // A private part need not be complete to be taken: 660 bytes are enough for darkness to come
  // through, while with 100 the default stays.
  struct Case {
    const char* name;
    WORD pub, extra;
    std::function<void(DriverDevmode&)> edit;
    bool privateTaken;
  } cases[] = {
      {"this driver and model", 220, kDriverExtra, [](DriverDevmode&) {}, true},
      {"another driver version", 220, kDriverExtra, [](DriverDevmode& h) { h.pub.dmDriverVersion.set(0x600); }, false},
      {"a private part of 100 bytes, zero-padded", 220, 100, [](DriverDevmode&) {}, false},
      {"a private part of 660 bytes", 220, 660, [](DriverDevmode&) {}, true},
      {"another model", 220, kDriverExtra,
       [](DriverDevmode& h) { h.modelName.set(kMonoModel); }, false},
      {"another spec version", 220, kDriverExtra, [](DriverDevmode& h) { h.pub.dmSpecVersion.set(0x400); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case edits its own copy, so one case's version or model name does not leak into the
    // next. Record later overwrites just the two size words, so these edits reach the merge.
    DriverDevmode edited;
    std::memcpy(&edited, src.get(), sizeof edited);
    c.edit(edited);
    auto r = Record(edited, c.pub, c.extra);
    auto* h = reinterpret_cast<DEVMODEW*>(r.get());
    auto dst = Default(kColourModel);
    ASSERT_TRUE(MergeDevmode(dst.get(), h));
    EXPECT_EQ(dst->pub.dmCopies.get(), 5) << "the public fields always";
    EXPECT_EQ(dst->darkness.get(), c.privateTaken ? defaultDarkness + 7 : defaultDarkness);
    EXPECT_EQ(ze::testing::BrokenMergeInvariant(*dst), "");
    ExpectReaderAgrees(*dst, c.name);
  }
}

TEST_F(DevmodeMergeTest, PublicFieldsAreTakenOnlyWithTheirBitAndWithinTheirSets) {
  // The rows without the bit expect the destination's value, not a clamped one: 1000 copies give
  // the default there, and 999 with the bit.
  const SHORT defaultCopies = Default(kColourModel)->pub.dmCopies.get();
  struct Case {
    const char* name;
    SHORT copies;
    bool withBit;
    SHORT want;
  } cases[] = {
      {"0 copies", 0, true, 1},
      {"1000 copies", 1000, true, 999},
      {"999 copies", 999, true, 999},
      {"0 copies without DM_COPIES", 0, false, defaultCopies},
      {"1000 copies without DM_COPIES", 1000, false, defaultCopies},
  };
  for (const Case& c : cases) {
    auto d = Merged([&](DriverDevmode& s) {
      s.pub.dmCopies.set(c.copies);
      // The bit is cleared explicitly, since the default record may already carry it.
      Fields(s, c.withBit ? DM_COPIES : 0, c.withBit ? 0 : DM_COPIES);
    });
    EXPECT_EQ(d->pub.dmCopies.get(), c.want) << c.name;
  }
}

// DM_DUPLEX is set in each source, yet the result has it only with the unit. Manual duplex keeps
// the value 2 without the unit, but the bit is off all the same. With the unit, 5 lies outside
// 1..3 and becomes 1.
TEST_F(DevmodeMergeTest, DuplexFollowsTheDuplexUnit) {
  struct Case {
    const char* name;
    bool unit;
    SHORT manual, duplex;
    SHORT want;
  } cases[] = {
      {"without the unit", false, 0, 2, 1},
      {"without the unit, manual duplex keeps the value", false, 1, 2, 2},
      {"with the unit", true, 0, 3, 3},
      {"with the unit, out of range", true, 0, 5, 1},
  };
  for (const Case& c : cases) {
    auto d = Merged([&](DriverDevmode& s) {
      // The unit is switched in the source alone: the merge takes the installed options from the
      // incoming private part and judges duplex by them.
      s.installedOptions.set(c.unit ? s.installedOptions.get() | kOptDuplexUnit
                                    : s.installedOptions.get() & ~kOptDuplexUnit);
      s.manualDuplex.set(c.manual);
      s.pub.dmDuplex.set(c.duplex);
      Fields(s, DM_DUPLEX);
    });
    EXPECT_EQ(d->pub.dmDuplex.get(), c.want) << c.name;
    EXPECT_EQ((d->pub.dmFields.get() & DM_DUPLEX) != 0, c.unit) << c.name;
  }
}

TEST_F(DevmodeMergeTest, ACustomPaperIsTakenWithinTheLimitsAndClampedOutside) {
  // The sample printer has a finisher installed: its limits are the
  // finisher's.
  ModelCaps withFinisher = *Caps(kColourModel);
  // Changes a local copy; the shared record stays as loaded and serves for the comparison below.
  withFinisher.finisherType.set(withFinisher.finisherType.get() | kFinisherInstalled);
  const SizeLimits* l = GetCustomSizeLimits(&withFinisher);
  ASSERT_NE(l, nullptr);
  ASSERT_NE(l, GetCustomSizeLimits(Caps(kColourModel))) << "the finisher's limits differ";
  // The limits are used in the unit of dmPaperWidth, tenths of a millimetre, so adding 10 below
  // means 1 mm. A width exactly at the maximum is kept.
  const SHORT maxW = l->maxWidthMm.get(), maxH = l->maxHeightMm.get(), minW = l->minWidthMm.get();
  struct Case {
    const char* name;
    SHORT width, length;
    SHORT wantWidth, wantLength;
  } cases[] = {
      {"inside", static_cast<SHORT>(minW + 5), static_cast<SHORT>(maxH - 5), static_cast<SHORT>(minW + 5),
       static_cast<SHORT>(maxH - 5)},
      {"1 mm longer than the longest", maxW, static_cast<SHORT>(maxH + 10), maxW, maxH},
  };
  for (const Case& c : cases) {
    auto d = Merged([&](DriverDevmode& s) {
      s.pub.dmPaperSize.set(DMPAPER_USER);
      s.pub.dmPaperWidth.set(c.width);
      s.pub.dmPaperLength.set(c.length);
      Fields(s, DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH);
    });
    EXPECT_EQ(d->pub.dmPaperSize.get(), DMPAPER_USER) << c.name;
    EXPECT_EQ(d->pub.dmPaperWidth.get(), c.wantWidth) << c.name;
    EXPECT_EQ(d->pub.dmPaperLength.get(), c.wantLength) << c.name;
    // The private copy of the custom size must follow the clamped value, not the incoming one: a
    // length of maxH + 10 is stored as maxH in both places.
    EXPECT_EQ(d->customWidth.get(), c.wantWidth) << c.name;
    EXPECT_EQ(d->customLength.get(), c.wantLength) << c.name;
  }
}

TEST_F(DevmodeMergeTest, PrivateFieldsOutsideTheirSetsAreReplaced) {
  struct Case {
    const char* name;
    std::function<void(DriverDevmode&)> edit;
    std::function<void(const DriverDevmode&)> check;
  } cases[] = {
      {"N-up index 5: 9 pages in 3 x 3", [](DriverDevmode& s) { s.nupIndex.set(5); },
       [](const DriverDevmode& d) {
         // The edit sets the index alone, so the page count, columns and rows must be worked out
         // from it by the merge.
         EXPECT_EQ(d.pagesPerSheet.get(), 9);
         EXPECT_EQ(d.nupColumns.get(), 3);
         EXPECT_EQ(d.nupRows.get(), 3);
       }},
      {"N-up index 7: index 0, one page", [](DriverDevmode& s) { s.nupIndex.set(7); },
       [](const DriverDevmode& d) {
         // 6 is the highest index allowed. 7 falls back to 0 rather than to 6, and the page count
         // goes with it.
         EXPECT_EQ(d.nupIndex.get(), 0);
         EXPECT_EQ(d.pagesPerSheet.get(), 1);
       }},
      {"page border 6", [](DriverDevmode& s) { s.pageBorder.set(6); },
       [](const DriverDevmode& d) { EXPECT_EQ(d.pageBorder.get(), 1); }},
      {"booklet flag 0x8", [](DriverDevmode& s) { s.bookletFlags.set(0x8); },
       [](const DriverDevmode& d) { EXPECT_EQ(d.bookletFlags.get(), 0u); }},
      {"secure job without the hard disk",
       [](DriverDevmode& s) {
         // The option is removed explicitly because the colour default has it; the next case
         // relies on that and sets only the job type.
         s.installedOptions.set(s.installedOptions.get() & ~kOptHardDisk);
         s.jobType.set(2);
         s.jobOptions.set(s.jobOptions.get() | kJobKeepOnDisk);
       },
       [](const DriverDevmode& d) {
         EXPECT_EQ(d.jobType.get(), 0);
         EXPECT_EQ(d.jobOptions.get() & kJobKeepOnDisk, 0u);
       }},
      {"secure job with the hard disk", [](DriverDevmode& s) { s.jobType.set(2); },
       [](const DriverDevmode& d) { EXPECT_EQ(d.jobType.get(), 2); }},
      {"unknown installed options", [](DriverDevmode& s) { s.installedOptions.set(0xFFFF); },
       [](const DriverDevmode& d) { EXPECT_EQ(d.installedOptions.get(), kOptMask & ~kOptEncryptedOnly); }},
      {"a user name and password without terminators",
       [](DriverDevmode& s) {
         // 2816 + 512 = 3328, so the fill covers the name's last character at 3326 and leaves no
         // terminator. The invariants checked in Merged look at that character and the password's,
         // which is why this case's own check is empty.
         std::memset(s.bytes() + 2816, 'x', 512);
         std::memset(s.uaPassword, 'y', sizeof s.uaPassword);
       },
       [](const DriverDevmode&) {}},
  };
  for (const Case& c : cases) {
    // The checks in the table print no case name, so the trace supplies it.
    SCOPED_TRACE(c.name);
    auto d = Merged(c.edit);
    c.check(*d);
  }
}

TEST_F(DevmodeMergeTest, TheOutputBinMustSuitThePaperAndTheFinisher) {
  // A paper whose source mask lacks the bin bit of 18 (0x8000).
  const ModelCaps* caps = Caps(kColourModel);
  // 0 means none found and also keeps the loop going; the first match ends it. Ids from 256 up,
  // where DMPAPER_USER lies, are passed over.
  WORD paper = 0;
  for (LONG i = 0; i < caps->papers.count.get() && !paper; ++i) {
    const WORD id = GetPaperSizeId(caps, i);
    if (id < 256 && !(GetPaperSourceMask(caps, i) & 0x8000) && (GetPaperSourceMask(caps, i) & 0x4)) paper = id;
  }
  ASSERT_NE(paper, 0) << "the sample model has a paper that cannot go to bin 18";
  struct Case {
    const char* name;
    SHORT bin;
    bool finisher;
    SHORT want;
  } cases[] = {
      {"bin 18 with a finisher", 18, true, 17},
      {"bin 18 without a finisher", 18, false, 1},
  };
  // The paper rules out bin 18 in both cases, so the finisher decides the replacement: 17 with it,
  // 1 without.
  for (const Case& c : cases) {
    auto d = Merged([&](DriverDevmode& s) {
      s.pub.dmPaperSize.set(static_cast<SHORT>(paper));
      Fields(s, DM_PAPERSIZE);
      s.layoutMode.set(0);
      s.fitFlags.set(0);
      s.outputBin.set(c.bin);
      s.installedOptions.set(c.finisher ? s.installedOptions.get() | kOptFinisher
                                        : s.installedOptions.get() & ~kOptFinisher);
    });
    EXPECT_EQ(d->outputBin.get(), c.want) << c.name << " (paper " << paper << ")";
  }
}

TEST_F(DevmodeMergeTest, TheFinisherIsMirroredIntoTheCallersCapabilityCopyOnly) {
  const ModelCaps* shared = Caps(kColourModel);
  const WORD before = shared->finisherType.get();
  // Both states are tried so that, whatever the shared record holds, one round has to change the
  // bit in the copy.
  for (bool finisher : {true, false}) {
    auto src = Default(kColourModel);
    src->installedOptions.set(finisher ? src->installedOptions.get() | kOptFinisher
                                       : src->installedOptions.get() & ~kOptFinisher);
    ModelCaps mine = *shared;
    auto dst = Default(kColourModel);
    ASSERT_TRUE(MergeDevmode(dst.get(), &src->pub, &mine));
    EXPECT_EQ((mine.finisherType.get() & kFinisherInstalled) != 0, finisher);
    EXPECT_EQ(shared->finisherType.get(), before) << "the shared record is never written";
  }
}

// Random records of random sizes, a fixed seed: whatever comes in, the
// merge reads nothing past the record (the sanitizer build sees it) and
// leaves every invariant.
TEST_F(DevmodeMergeTest, RandomRecordsOfRandomSizesKeepTheInvariants) {
  // The fixed seed makes a failing round come back when the same build runs again; the round
  // number in the message identifies it.
  std::mt19937 rng(20261227);
  auto base = Default(kColourModel);
  for (int round = 0; round < 400; ++round) {
    // Even public sizes: an odd one is no DEVMODE (refused, below).
    const WORD pub = static_cast<WORD>(2 * std::uniform_int_distribution<int>(36, 130)(rng));
    // The smallest public part is 2 x 36 = 72 bytes, which just holds both size words, so the
    // header can be written even when this is 0.
    const WORD extra = static_cast<WORD>(std::uniform_int_distribution<int>(0, 4300)(rng));
    auto r = std::make_unique<BYTE[]>(pub + extra);
    // Half the rounds start from a real record and change some bytes, so
    // that the private part is taken; the others are noise.
    const bool fromReal = round % 2 == 0;
    for (size_t i = 0; i < size_t{pub} + extra; ++i) {
      // Maps a place in the buffer to its place in a full record. With a public part of 100 bytes,
      // buffer byte 100 is the first private one and comes from offset 220, not 100.
      const size_t at = i < pub ? i : sizeof(DEVMODEW) + (i - pub);
      // The bound is tested before the read: a buffer longer than the base record ends in noise
      // instead of reading past it.
      r[i] = fromReal && at < sizeof(DriverDevmode) ? base->bytes()[at] : static_cast<BYTE>(rng());
    }
    if (fromReal)
      for (int k = 0; k < 40; ++k) r[rng() % (size_t{pub} + extra)] = static_cast<BYTE>(rng());
    auto* h = reinterpret_cast<DEVMODEW*>(r.get());
    // Set after the random changes, which may have hit these words. The merge gets a bare pointer
    // and has only the header to tell it the length.
    h->dmSize.set(pub);
    h->dmDriverExtra.set(extra);
    if (fromReal && round % 4 == 0) {
      h->dmSize.set(220);  // a record of this driver's public size
      // The header now claims 220 + extra bytes, but pub + extra were allocated. With a smaller
      // public part the claim would outrun the buffer, so the round is dropped before the merge.
      if (pub < 220) continue;
    }
    // Every third round merges into the monochrome model, for which a record made from the colour
    // base belongs to another model.
    auto dst = Default(round % 3 ? kColourModel : kMonoModel);
    ASSERT_TRUE(MergeDevmode(dst.get(), h));
    const std::string broken = ze::testing::BrokenMergeInvariant(*dst);
    ASSERT_EQ(broken, "") << "round " << round << ", " << pub << " + " << extra << " bytes";
  }
}

TEST_F(DevmodeMergeTest, ARecordIsReadOnlyWhenItsHeaderFitsItsBuffer) {
  auto base = Default(kMonoModel);
  // No DM_COPIES is added here: the 7 expected below depends on the default already carrying it.
  base->pub.dmCopies.set(7);
  struct Case {
    const char* name;
    size_t buffer;  // bytes the holder has
    WORD pub, extra;
    DWORD want;     // 0: refused
  } cases[] = {
      {"a whole record", kDriverDevmodeSize, 220, kDriverExtra, kDriverDevmodeSize},
      {"a public part alone", 220, 220, 0, 220},
      {"an old public part", 188, 188, 0, 188},
      {"a buffer shorter than the header", 40, 220, kDriverExtra, 0},
      {"a private part that outruns the buffer", 2000, 220, kDriverExtra, 0},
      {"a public part that outruns the buffer", 300, 0xFFFE, 0, 0},
      {"a driver extra of 65535", kDriverDevmodeSize, 220, 0xFFFF, 0},
      {"a zero dmSize", kDriverDevmodeSize, 0, kDriverExtra, 0},
      {"a dmSize inside the header", kDriverDevmodeSize, 70, 0, 0},
      {"an odd dmSize", kDriverDevmodeSize, 221, 100, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The buffer is exactly what the holder has, on the heap, so a read past
    // it is seen under the sanitizer.
    auto r = std::make_unique<BYTE[]>(c.buffer);
    std::memcpy(r.get(), base.get(), std::min(c.buffer, sizeof(DriverDevmode)));
    auto* h = reinterpret_cast<DEVMODEW*>(r.get());
    // 72 is the end of dmDriverExtra. The 40-byte buffer has no room for the size words, so there
    // the row's sizes are not written and the buffer length alone must cause the refusal.
    if (c.buffer >= 72) {
      h->dmSize.set(c.pub);
      h->dmDriverExtra.set(c.extra);
    }
    // Cleared first, so that an error code seen afterwards comes from this call and not from an
    // earlier one.
    SetLastError(0);
    EXPECT_EQ(CheckedDevmodeSize(h, c.buffer), c.want);
    if (!c.want) { EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)); }
    auto dst = Default(kMonoModel);
    const SHORT before = dst->pub.dmCopies.get();
    // The merge must accept exactly the records that the size check accepts, and a refused one
    // must leave the destination's copies as they were.
    EXPECT_EQ(MergeDevmodeBuffer(dst.get(), h, c.buffer) != FALSE, c.want != 0);
    EXPECT_EQ(dst->pub.dmCopies.get(), c.want ? 7 : before) << "nothing taken from a refused record";
  }
  // A bare pointer: the header's own claim, checked for its shape.
  auto odd = Default(kMonoModel);
  // Without a buffer length only the shape can be judged, and an odd size fails that: both the
  // size check and the merge refuse it.
  odd->pub.dmSize.set(219);
  EXPECT_EQ(CheckedDevmodeSize(&odd->pub), 0u);
  auto dst = Default(kMonoModel);
  EXPECT_FALSE(MergeDevmode(dst.get(), &odd->pub));
  EXPECT_EQ(CheckedDevmodeSize(&base->pub), kDriverDevmodeSize);
  EXPECT_EQ(CheckedDevmodeSize(nullptr), 0u);
}

}  // namespace

namespace {

class NegotiationTest : public DevmodeMergeTest {};

// The colour model's default quality is the level -3 (levels -4 600 dpi,
// -3 600, -2 1200, -1 300, all offered); the monochrome model's is 600 dpi,
// here given quality rows with holes (-4 300 and -2 600 offered, -3 and -1
// not) so that the steps down show. Both take -3 as the UI default.
TEST_F(NegotiationTest, PrintQualityInTheFourCases) {
  ASSERT_NE(Caps(kMonoModel), nullptr);
  // This is the shared record itself, so the edited rows are seen by each later lookup of the
  // model. The copy in `kept` is what restores them at the end.
  ModelCaps* mono = GetModelCaps(kMonoModel);
  const ModelCaps kept = *mono;
  // Index 0 is level -4 and index 3 is level -1; -1 as a value marks a level not offered. So -4
  // uses row 0 and -2 uses row 1.
  const SHORT holes[4] = {0, -1, 1, -1};
  for (int i = 0; i < 4; ++i) mono->qualityRows[i].set(holes[i]);
  // `q` is the incoming quality and `v` the destination's UI level. On the monochrome model, -3 is
  // a hole and steps down to -4, giving 300 dpi; -9 is below all levels and gives the default. 600
  // dpi against V = -4 gives the default level -3, although -2 also prints at 600.
  struct Case {
    const char* name;
    bool colour;
    SHORT q, v;
    SHORT quality, ui;
  } cases[] = {
      {"level to level model: an offered level", true, -2, -3, -2, -2},
      {"level to level model: -4 offered", true, -4, -3, -4, -4},
      {"level to level model: below -4 gives the default", true, -7, -2, -3, -3},
      {"dpi to level model: another dpi than V's", true, 1200, -3, -2, -2},
      {"dpi to level model: V's dpi keeps V", true, 600, -3, -3, -3},
      {"dpi to level model: the default's dpi", true, 600, -2, -3, -3},
      {"dpi to level model: a dpi not offered", true, 400, -2, -3, -3},
      {"dpi to level model: 300", true, 300, -1, -1, -1},
      {"level to dpi model: steps down to -4", false, -3, -2, 300, -4},
      {"level to dpi model: an offered level", false, -2, -4, 600, -2},
      {"level to dpi model: -1 steps down to -2", false, -1, -4, 600, -2},
      {"level to dpi model: below -4", false, -9, -4, 600, -3},
      {"dpi to dpi model: V's dpi keeps V", false, 300, -4, 300, -4},
      {"dpi to dpi model: another dpi than V's", false, 300, -2, 300, -4},
      {"dpi to dpi model: the default dpi", false, 600, -4, 600, -3},
      {"dpi to dpi model: a dpi not offered", false, 1200, -4, 600, -3},
  };
  for (const Case& c : cases) {
    LPCWSTR model = c.colour ? kColourModel : kMonoModel;
    const QualityResult r = NegotiateQuality(Caps(model), c.q, c.v, c.v);
    EXPECT_EQ(r.printQuality, c.quality) << c.name;
    EXPECT_EQ(r.uiQuality, c.ui) << c.name;
    // The same through the merge: an application's record of another
    // driver against a destination whose 932 is V.
    auto src = Default(model);
    // The foreign version keeps the source's private part out, so its UI level cannot replace the
    // V set in the destination.
    src->pub.dmDriverVersion.set(0x600);
    src->pub.dmPrintQuality.set(c.q);
    auto dst = Default(model);
    dst->uiQuality.set(c.v);
    ASSERT_TRUE(MergeDevmode(dst.get(), &src->pub));
    EXPECT_EQ(dst->pub.dmPrintQuality.get(), c.quality) << c.name << " (merged)";
    EXPECT_EQ(dst->uiQuality.get(), c.ui) << c.name << " (merged)";
  }
  *mono = kept;
}

TEST_F(NegotiationTest, PaperByWhereTheLookupFindsIt) {
  auto reference = Default(kColourModel);
  // The stream is a temporary, closed at the end of this statement, so the file is complete before
  // the lists are reloaded.
  std::ofstream(MachineIni(), std::ios::trunc)
      << "[UserDefPaper]\nnumDefine=1\nUpdateNo=5\nPaperEntry=356,\nPaper356=Photo,1016,1524,0,1\n"
         "[UserDefLong]\nnumDefine=1\nUpdateNo=5\nPaperEntry=616,\n"
         "Paper616=Banner,2970,12000,0,0,0,0,0,-10,0,0,-20,0,0,11693,47244,0,1\n";
  ReloadUserPaperList();
  ReloadLongPaperList();
  // An id that is not found falls back as a whole: the default's paper, width and length are
  // expected together, not the record's 1 x 1.
  const SHORT defaultPaper = reference->pub.dmPaperSize.get();
  const SHORT defaultWidth = reference->pub.dmPaperWidth.get(), defaultLength = reference->pub.dmPaperLength.get();
  struct Case {
    const char* name;
    SHORT paper, width, length, quality;
    SHORT wantPaper, wantWidth, wantLength, wantQuality;
  } cases[] = {
      {"not in the list", 999, 1, 1, -3, defaultPaper, defaultWidth, defaultLength, -3},
      {"A4 takes its row size", 9, 1, 1, -3, 9, 2100, 2970, -3},
      {"custom takes the record's size", 256, 2000, 2500, -3, 256, 2000, 2500, -3},
      {"a user paper from the list", 356, 1, 1, -3, 356, 1016, 1524, -3},
      {"a user id in neither list", 390, 1, 1, -3, defaultPaper, defaultWidth, defaultLength, -3},
      {"a user long paper lowers the quality", 616, 1, 1, -3, 616, 2970, 12000, -2},
      {"the long paper lowers the quality", 278, 2100, 9000, -4, 278, 2100, 9000, -2},
  };
  for (const Case& c : cases) {
    auto d = Merged([&](DriverDevmode& s) {
      s.pub.dmPaperSize.set(c.paper);
      s.pub.dmPaperWidth.set(c.width);
      s.pub.dmPaperLength.set(c.length);
      // Both quality fields get the same level, so a result of -2 for papers 616 and 278 comes
      // from the paper and not from a disagreement between the two.
      s.pub.dmPrintQuality.set(c.quality);
      s.uiQuality.set(c.quality);
      // Without the finisher, whose size limits leave out the long papers.
      s.installedOptions.set(s.installedOptions.get() & ~kOptFinisher);
      s.layoutMode.set(0);
      s.fitFlags.set(0);
      // The size bits are cleared, so A4 and the listed papers must bring their own size: 9 gives
      // 2100 x 2970 despite the 1 x 1. Papers 256 and 278 take the record's size even without
      // those bits.
      Fields(s, DM_PAPERSIZE, DM_PAPERWIDTH | DM_PAPERLENGTH);
    });
    EXPECT_EQ(d->pub.dmPaperSize.get(), c.wantPaper) << c.name;
    EXPECT_EQ(d->pub.dmPaperWidth.get(), c.wantWidth) << c.name;
    EXPECT_EQ(d->pub.dmPaperLength.get(), c.wantLength) << c.name;
    EXPECT_EQ(d->pub.dmPrintQuality.get(), c.wantQuality) << c.name;
  }
}

}  // namespace

#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "driver/core/colour_matching.h"
#include "driver/core/devmode_merge.h"
#include "driver/core/lookups.h"
#include "driver/core/tests/devmode_fixture.h"
#include "driver/core/tests/devmode_invariants.h"

namespace {

using ze::testing::kColourModel;
using ze::testing::kMonoModel;

class DevmodeMergeTest : public ze::testing::DevmodeTest {
 protected:
  // An incoming record of exactly `bytes` bytes (its header says so), on
  // the heap so that a read past it is seen under the sanitizer.
  static std::unique_ptr<BYTE[]> Record(const DriverDevmode& from, WORD pub, WORD extra) {
    auto r = std::make_unique<BYTE[]>(pub + extra);
    std::memcpy(r.get(), &from, std::min<size_t>(pub, sizeof(DEVMODEW)));
    std::memcpy(r.get() + pub, from.privatePart(), extra);
    auto* h = reinterpret_cast<DEVMODEW*>(r.get());
    h->dmSize.set(pub);
    h->dmDriverExtra.set(extra);
    return r;
  }

  // The colour model's default merged with a record made from another
  // default by `edit`.
  std::unique_ptr<DriverDevmode> Merged(const std::function<void(DriverDevmode&)>& edit, LPCWSTR model = kColourModel) {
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
    Default(model);
    return GetModelCaps(model);
  }

  static void Fields(DriverDevmode& d, DWORD set, DWORD clear = 0) {
    d.pub.dmFields.set((d.pub.dmFields.get() | set) & ~clear);
  }
};

TEST_F(DevmodeMergeTest, OnlyARecordOfThisDriverAndModelGivesItsPrivatePart) {
  auto reference = Default(kColourModel);
  const SHORT defaultDarkness = reference->darkness.get();
  auto src = Default(kColourModel);
  src->darkness.set(static_cast<SHORT>(defaultDarkness + 7));
  src->pub.dmCopies.set(5);
  Fields(*src, DM_COPIES);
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
      Fields(s, c.withBit ? DM_COPIES : 0, c.withBit ? 0 : DM_COPIES);
    });
    EXPECT_EQ(d->pub.dmCopies.get(), c.want) << c.name;
  }
}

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
  withFinisher.finisherType.set(withFinisher.finisherType.get() | kFinisherInstalled);
  const SizeLimits* l = GetCustomSizeLimits(&withFinisher);
  ASSERT_NE(l, nullptr);
  ASSERT_NE(l, GetCustomSizeLimits(Caps(kColourModel))) << "the finisher's limits differ";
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
         EXPECT_EQ(d.pagesPerSheet.get(), 9);
         EXPECT_EQ(d.nupColumns.get(), 3);
         EXPECT_EQ(d.nupRows.get(), 3);
       }},
      {"N-up index 7: index 0, one page", [](DriverDevmode& s) { s.nupIndex.set(7); },
       [](const DriverDevmode& d) {
         EXPECT_EQ(d.nupIndex.get(), 0);
         EXPECT_EQ(d.pagesPerSheet.get(), 1);
       }},
      {"page border 6", [](DriverDevmode& s) { s.pageBorder.set(6); },
       [](const DriverDevmode& d) { EXPECT_EQ(d.pageBorder.get(), 1); }},
      {"booklet flag 0x8", [](DriverDevmode& s) { s.bookletFlags.set(0x8); },
       [](const DriverDevmode& d) { EXPECT_EQ(d.bookletFlags.get(), 0u); }},
      {"secure job without the hard disk",
       [](DriverDevmode& s) {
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
         std::memset(s.bytes() + 2816, 'x', 512);
         std::memset(s.uaPassword, 'y', sizeof s.uaPassword);
       },
       [](const DriverDevmode&) {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto d = Merged(c.edit);
    c.check(*d);
  }
}

TEST_F(DevmodeMergeTest, TheOutputBinMustSuitThePaperAndTheFinisher) {
  // A paper whose source mask lacks the bin bit of 18 (0x8000).
  const ModelCaps* caps = Caps(kColourModel);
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
  std::mt19937 rng(20261227);
  auto base = Default(kColourModel);
  for (int round = 0; round < 400; ++round) {
    const WORD pub = static_cast<WORD>(std::uniform_int_distribution<int>(72, 260)(rng));
    const WORD extra = static_cast<WORD>(std::uniform_int_distribution<int>(0, 4300)(rng));
    auto r = std::make_unique<BYTE[]>(pub + extra);
    // Half the rounds start from a real record and change some bytes, so
    // that the private part is taken; the others are noise.
    const bool fromReal = round % 2 == 0;
    for (size_t i = 0; i < size_t{pub} + extra; ++i) {
      const size_t at = i < pub ? i : sizeof(DEVMODEW) + (i - pub);
      r[i] = fromReal && at < sizeof(DriverDevmode) ? base->bytes()[at] : static_cast<BYTE>(rng());
    }
    if (fromReal)
      for (int k = 0; k < 40; ++k) r[rng() % (size_t{pub} + extra)] = static_cast<BYTE>(rng());
    auto* h = reinterpret_cast<DEVMODEW*>(r.get());
    h->dmSize.set(pub);
    h->dmDriverExtra.set(extra);
    if (fromReal && round % 4 == 0) {
      h->dmSize.set(220);  // a record of this driver's public size
      if (pub < 220) continue;
    }
    auto dst = Default(round % 3 ? kColourModel : kMonoModel);
    ASSERT_TRUE(MergeDevmode(dst.get(), h));
    const std::string broken = ze::testing::BrokenMergeInvariant(*dst);
    ASSERT_EQ(broken, "") << "round " << round << ", " << pub << " + " << extra << " bytes";
  }
}

}  // namespace

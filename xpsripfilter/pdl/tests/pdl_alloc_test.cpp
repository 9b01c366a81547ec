/*
 * Checks the pool allocator through the 8 bytes it keeps in front of each block, then the list,
 * transform, colour and rendering rule objects. Failures are injected with
 * SetPdlAllocFailure(skip, count): skip allocations succeed, the next count fail, and later ones
 * succeed again. The expected results therefore depend on the exact order in which the tested code
 * allocates, and an extra allocation in a Clone shifts which step fails. Live counts of a small
 * element class show who owns what after a success or a failure.
 */
#include "xpsripfilter/pdl/pdl_alloc.h"

#include <cmath>
#include <cstring>

#include "pdl_test_util.h"
#include "xpsripfilter/pdl/pdl_transform.h"

namespace {

using pdltest::PdlTest;

// The bookkeeping in front of a payload: size at -8, flags at -4, distance at -2 and slack at -1.
// Distance runs from the start of the pool block to the payload; slack is the unused tail.
struct Header {
    uint32_t size;
    uint16_t flags;
    BYTE distance;
    BYTE slack;
};

Header HeaderOf(const void* p)
{
    const auto* b = static_cast<const BYTE*>(p);
    Header h;
    // Copied field by field at fixed offsets, so neither the alignment of p nor the layout of
    // Header matters.
    std::memcpy(&h.size, b - 8, 4);
    std::memcpy(&h.flags, b - 4, 2);
    h.distance = b[-2];
    h.slack = b[-1];
    return h;
}

// A small clonable element that counts live copies.
class Counted : public PDLClonableData {
public:
    // Clone goes through the constructor too, so copies raise the count like originals.
    static inline int live = 0;
    explicit Counted(int v) : value(v) { ++live; }
    ~Counted() override { --live; }
    Counted* Clone() const override { return PdlNew<Counted>(value); }
    int value;
};

using PdlAllocTest = PdlTest;

TEST_F(PdlAllocTest, HeaderRecordsSizeFlagsDistanceAndSlack)
{
    // Blocks are taken in steps of 32 with the 8 header bytes included: 24 + 8 fits 32 exactly, 25
    // + 8 = 33 needs 64, and 100 + 8 = 108 needs 128. Even size 0 takes a block.
    const struct {
        UINT size, flags;
        uint32_t poolBytes;  // the pool block that must be taken
    } cases[] = {{0, 3, 32}, {25, 0, 64}, {24, 1, 32}, {100, 2, 128}, {1, 4, 64}};
    for (const auto& c : cases) {
        MemPool* pool = GetMemPool(kPoolPdl);
        const SIZE_T usedBefore = pool->arenas[0].used;
        void* p = PdlAlloc(c.size, c.flags);
        ASSERT_NE(p, nullptr);
        const Header h = HeaderOf(p);
        EXPECT_EQ(h.size, c.size);
        EXPECT_EQ(h.flags, c.flags & 0xFF);
        EXPECT_EQ(pool->arenas[0].used - usedBefore, c.poolBytes) << "size " << c.size;
        // For 100 bytes this is 128 - 100 - 8 = 20. The mask matches the single byte the header
        // has for it.
        EXPECT_EQ(h.slack, (c.poolBytes - c.size - h.distance) & 0xFF);
        if ((c.flags & 4) == 0) {
            EXPECT_EQ(h.distance, 8);
        }
        PdlFree(p);
    }
}

TEST_F(PdlAllocTest, AlignedBlocksStartOnThirtyTwoBytes)
{
    for (int i = 0; i < 8; ++i) {
        PdlAlloc(static_cast<UINT>(i * 8), 0);  // shift the bump pointer
        void* p = PdlAlloc(10, kPdlAlign32);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 32, 0u);
        const Header h = HeaderOf(p);
        EXPECT_GE(h.distance, 8);
        // 39 is the 8 header bytes plus at most 31 bytes of padding to reach the next multiple of
        // 32.
        EXPECT_LE(h.distance, 39);
    }
}

TEST_F(PdlAllocTest, ZeroFlagClearsOnlyWhenAsked)
{
    auto* a = static_cast<BYTE*>(PdlAlloc(64, 0));
    std::memset(a, 0xAB, 64);
    PdlFree(a);  // the arena empties, the next block reuses the bytes
    auto* b = static_cast<BYTE*>(PdlAlloc(64, 0));
    // The 0xAB check below means something only if the same bytes came back, hence the assertion
    // on the address.
    ASSERT_EQ(a, b);
    EXPECT_EQ(b[10], 0xAB);
    PdlFree(b);
    auto* c = static_cast<BYTE*>(PdlAlloc(64, kPdlZero));
    for (int i = 0; i < 64; ++i) ASSERT_EQ(c[i], 0);
}

TEST_F(PdlAllocTest, FreeingNullOrTheMarkerReportsAndFreesNothing)
{
    const std::string text = pdltest::ConsoleOf([] {
        PdlFree(nullptr);
        PdlFree(kMemPoolFailureMarker);
    });
    EXPECT_EQ(text, "Error : Pointer is NULL\nError : Pointer is NULL\n");
}

TEST_F(PdlAllocTest, InjectedFailureGivesNullAndTheMarkerWithAMessage)
{
    // One allocation passes, two fail, and the fourth passes again. The two failing calls differ:
    // PdlAlloc stays silent, PdlAllocOrMarker prints a message.
    SetPdlAllocFailure(1, 2);
    EXPECT_NE(PdlAlloc(8, 0), nullptr);
    EXPECT_EQ(pdltest::ConsoleOf([] { EXPECT_EQ(PdlAlloc(8, 0), nullptr); }), "");
    EXPECT_EQ(pdltest::ConsoleOf([] { EXPECT_EQ(PdlAllocOrMarker(8, 0), kMemPoolFailureMarker); }),
              "ERROR : memory pool get error\n");
    EXPECT_NE(PdlAlloc(8, 0), nullptr);
}

TEST_F(PdlAllocTest, ListAppendsRemovesClonesAndDeletes)
{
    Counted::live = 0;
    PdlList* list = PdlNew<PdlList>();
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(list->Append(PdlNew<Counted>(i)), 1);
    EXPECT_EQ(list->Count(), 3);
    // The clone is deep: three elements become six, and deleting the copy later takes only its own
    // three.
    PdlList* copy = list->Clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Counted::live, 6);
    PMListIterator* it = copy->CreateIterator();
    int expect = 1;
    for (; !it->AtEnd(); it->Advance()) EXPECT_EQ(static_cast<Counted*>(it->Current())->value, expect++);
    PdlDelete(it);
    PdlDelete(copy);
    EXPECT_EQ(Counted::live, 3);

    // Removing the last node empties first and last.
    PdlList single;
    auto* only = PdlNew<Counted>(9);
    single.Append(only);
    // RemoveFirst unlinks the node but does not delete the element, which is why it is deleted by
    // hand below.
    single.RemoveFirst();
    EXPECT_EQ(single.First(), nullptr);
    EXPECT_EQ(single.Last(), nullptr);
    EXPECT_EQ(single.Count(), 0);
    PdlDelete(only);
    single.RemoveFirst();  // empty: nothing happens

    PdlDelete(list);
    EXPECT_EQ(Counted::live, 0);
}

TEST_F(PdlAllocTest, FailedNodeLeavesTheElementWithTheCallerAndFailedCloneLeaksNothing)
{
    Counted::live = 0;
    PdlList list;
    auto* element = PdlNew<Counted>(1);
    // The very next allocation fails, which is the list node. Append then returns -1 without
    // taking the element, so the same pointer can be appended again.
    SetPdlAllocFailure(0, 1);
    EXPECT_EQ(list.Append(element), -1);
    EXPECT_EQ(list.Count(), 0);
    list.Append(element);
    list.Append(PdlNew<Counted>(2));
    // The list head succeeds, the first element clone succeeds, its node fails.
    SetPdlAllocFailure(2, 1);
    EXPECT_EQ(list.Clone(), nullptr);
    // Only the two originals are left: the half-built list and the element clone that got no node
    // were both released.
    EXPECT_EQ(Counted::live, 2);
}

TEST_F(PdlAllocTest, TransformAppendKeepsTheIdentityFlagHonest)
{
    Transform t;
    const double identity[6] = {1, 0, 0, 1, 0, 0};
    t.Append(identity);
    EXPECT_TRUE(t.IsIdentity());
    const double move[6] = {1, 0, 0, 1, 5, -3};
    const double back[6] = {1, 0, 0, 1, -5, 3};
    t.Append(move);
    EXPECT_FALSE(t.IsIdentity());
    // The moves cancel (5 - 5 and -3 + 3), so the flag must follow the resulting matrix and not
    // merely record that something was appended.
    t.Append(back);
    EXPECT_TRUE(t.IsIdentity());

    // T.M maps through T first: scale by 2, then move by (1, 0).
    Transform s;
    s.SetAffine(2, 0, 0, 2, 0, 0);
    const double then[6] = {1, 0, 0, 1, 1, 0};
    s.Append(then);
    double pt[2] = {3, 4};
    // (3, 4) is scaled to (6, 8) and then moved to (7, 8); the opposite order would give (8, 8).
    s.TransformPoints(pt, 1);
    EXPECT_EQ(pt[0], 7);
    EXPECT_EQ(pt[1], 8);
}

TEST_F(PdlAllocTest, ScaleFactorsOfTheTransformKinds)
{
    const double r = std::sqrt(2.0);
    // The expected factors are the magnitudes of the diagonal where it is not zero: -3 gives 3,
    // and the 45 degree row gives r although its rows have length 2. The rotation by 90 has a zero
    // diagonal and takes its 1 from the other two entries.
    const struct {
        const char* name;
        double m[6];
        double sx, sy;
    } cases[] = {
        {"rotation by 90", {0, 1, -1, 0, 0, 0}, 1, 1},
        {"uniform half", {0.5, 0, 0, 0.5, 0, 0}, 0.5, 0.5},
        {"45 degrees scale 2", {r, r, -r, r, 0, 0}, r, r},
        {"shear with unit diagonal", {1, 3, 0, 1, 0, 0}, 1, 1},
        {"axis scales", {-3, 0, 0, 0.25, 1, 1}, 3, 0.25},
    };
    for (const auto& c : cases) {
        Transform t;
        t.SetAffine(c.m[0], c.m[1], c.m[2], c.m[3], c.m[4], c.m[5]);
        double sx, sy;
        t.GetScaleFactors(&sx, &sy);
        EXPECT_DOUBLE_EQ(sx, c.sx) << c.name;
        EXPECT_DOUBLE_EQ(sy, c.sy) << c.name;
    }
}

TEST_F(PdlAllocTest, ColorInfoCloneCopiesTheArrayOrFailsWhole)
{
    ColorInfo info;
    const BYTE bytes[3] = {1, 2, 3};
    ASSERT_TRUE(info.Set(7, bytes, nullptr, 3, 42));
    ColorInfo* copy = info.Clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->count, 3);
    EXPECT_EQ(copy->trailing, 42);
    EXPECT_EQ(copy->bytes[2], 3);
    // The copy has an array of its own, so deleting it leaves the one in info alone.
    EXPECT_NE(copy->bytes, info.bytes);
    PdlDelete(copy);

    // The object succeeds, its array does not: no half copy comes back.
    SetPdlAllocFailure(1, 1);
    EXPECT_EQ(info.Clone(), nullptr);
}

TEST_F(PdlAllocTest, RenderingRuleClonesItsThreeBytes)
{
    RenderingRule rule(0x57, 1, 1);
    RenderingRule* copy = rule.Clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Code(), 0x57);
    // One sum covers both flags: 1 + 1 * 2 = 3.
    EXPECT_EQ(copy->FlagA() + copy->FlagB() * 2, 3);
    PdlDelete(copy);
}

}  // namespace

// Step tables of the direct image copy.
#include <gtest/gtest.h>

#include <numeric>

#include "xpsripfilter/pdl/pattern_steps.h"

namespace {

TEST(PatternStepsTest, TablesSpreadTheRemainderOverOnePeriod)
{
    ClearStepTables();
    struct Case {
        INT s, n;
        std::vector<INT> want;
    };
    // Entry k is floor((k+1)n/s) - floor(kn/s), and a table ends after s/gcd(s, n) entries: 3 onto
    // 8 gives 2, 5-2=3, 8-5=3, while 6 onto 4 already repeats after three.
    const Case cases[] = {{3, 8, {2, 3, 3}}, {2, 6, {3}}, {4, 2, {0, 1}}, {5, 5, {1}}, {6, 4, {0, 1, 1}}, {3, 0, {0}}};
    for (const Case& c : cases) {
        const StepTable* t = GetStepTable(c.s, c.n);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->entries, c.want) << c.s << " onto " << c.n;
    }
    // Over whole periods the entries cover exactly the destination.
    for (INT s = 1; s < 40; ++s) {
        for (INT n = 0; n < 90; n += 7) {
            const StepTable* t = GetStepTable(s, n);
            const INT period = static_cast<INT>(t->entries.size());
            const long long sum = std::accumulate(t->entries.begin(), t->entries.end(), 0LL);
            // Cross-multiplied to stay in integers: 4 onto 14 has entries 3 and 4, so 7 * 4 equals
            // 14 * 2.
            EXPECT_EQ(sum * s, static_cast<long long>(n) * period) << s << " " << n;
        }
    }
    EXPECT_EQ(GetStepTable(0, 4), nullptr);
    EXPECT_EQ(GetStepTable(3, -1), nullptr);
}

TEST(PatternStepsTest, CacheKeepsTheMostRecentlyUsedTables)
{
    ClearStepTables();
    const StepTable* first = GetStepTable(7, 9);
    // With the first table these 99 make 100, so nothing has to be dropped yet.
    for (INT i = 1; i <= 99; ++i) GetStepTable(1000 + i, 3);
    EXPECT_EQ(GetStepTable(7, 9), first);  // a hit, moved to the front
    for (INT i = 1; i <= 99; ++i) GetStepTable(2000 + i, 3);
    EXPECT_EQ(GetStepTable(7, 9), first);  // still among the last 100
    for (INT i = 1; i <= 100; ++i) GetStepTable(3000 + i, 3);
    // After 100 newer tables the old pointer may dangle, so only the contents are compared, not
    // the address.
    const StepTable* rebuilt = GetStepTable(7, 9);
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ(rebuilt->entries, (std::vector<INT>{1, 1, 1, 2, 1, 1, 2}));
    ClearStepTables();
}

}  // namespace

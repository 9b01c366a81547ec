/*
 * Turns a stretch ratio into a cyclic list of repeat counts by carrying the division remainder
 * from pixel to pixel, and keeps recent results in a process-wide list ordered by use.
 */
#include "xpsripfilter/pdl/pattern_steps.h"

#include <list>
#include <memory>
#include <new>
#include <numeric>

#include "xpsripfilter/memory/mempool.h"

namespace {

constexpr size_t kCachedTables = 100;

// Most recently used first. Heap blocks rather than page-pool ones: the cache
// lives for the process, and the page's pools go with every page.
std::list<StepTable> gTables;

bool Build(StepTable& t)
{
    const INT s = t.source, n = t.destination;
    const INT q = n / s, r = n % s;
    if (r == 0) {
        t.entries.assign(1, q);
        return true;
    }
    // The remainder sum is back at zero after this many steps, so the pattern repeats. For s = 4,
    // n = 10: q = 2, r = 2, period 2, entries {2, 3}, which used twice give 10.
    const INT period = s / std::gcd(s, r);
    t.entries.resize(static_cast<size_t>(period));
    long long sigma = 0;
    for (INT i = 0; i < period; ++i) {
        sigma += r;
        if (sigma < s) {
            t.entries[i] = q;
        } else {
            t.entries[i] = q + 1;
            sigma -= s;
        }
    }
    return true;
}

}  // namespace

const StepTable* GetStepTable(INT source, INT destination)
{
    if (source < 1 || destination < 0) return nullptr;
    for (auto it = gTables.begin(); it != gTables.end(); ++it) {
        if (it->source == source && it->destination == destination) {
            // Splicing relinks the node without moving the table, so pointers handed out earlier
            // stay valid.
            gTables.splice(gTables.begin(), gTables, it);
            return &gTables.front();
        }
    }
    try {
        StepTable t;
        t.source = source;
        t.destination = destination;
        Build(t);
        gTables.push_front(std::move(t));
    } catch (const std::bad_alloc&) {
        ReportMemPoolGetError();
        return nullptr;
    }
    if (gTables.size() > kCachedTables) gTables.pop_back();
    return &gTables.front();
}

void ClearStepTables() { gTables.clear(); }

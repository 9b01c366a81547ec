// Independent oracles for the scan-conversion tests: the engine's coverage
// rule evaluated pixel by pixel on the outline, and the exact area.
#pragma once

#include <cmath>
#include <vector>

#include "pdl_test_util.h"
#include "xpsripfilter/pdl/pdl_scan_convert.h"

namespace pdltest {

struct Pt {
    double x, y;
};
using Poly = std::vector<Pt>;

// An integer figure stream of closed, filled polygons (one run each).
inline std::vector<INT> Stream(const std::vector<Poly>& polys, bool evenOdd)
{
    std::vector<INT> s{static_cast<INT>(polys.size()), evenOdd ? 1 : 0};
    for (const Poly& p : polys) {
        s.insert(s.end(), {1, 1, 1, static_cast<INT>(p.size()), 1});
        for (const Pt& q : p) {
            s.push_back(static_cast<INT>(q.x));
            s.push_back(static_cast<INT>(q.y));
        }
        s.push_back(0);
    }
    s.push_back(0);
    return s;
}

inline double ShoelaceArea(const Poly& p)
{
    double a = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const Pt& u = p[i];
        const Pt& v = p[(i + 1) % p.size()];
        a += u.x * v.y - v.x * u.y;
    }
    return std::fabs(a) / 2;
}

// The coverage rule of the half-open fill, at `unit` engine units per pixel:
// every vertex's y is snapped down to the row grid; a pixel (c, r) is painted
// when its top-right corner (x = (c + 1) unit, y = r unit) lies inside the
// snapped outline under the fill rule, a boundary on its left excluded and
// one on its right included: winding = sum of the directions of the edges
// crossing the row top strictly left of the corner. `doubt` marks pixels
// whose corner lies within `tolerance` units of a crossing (fixed-point
// rounding may go either way there).
struct Expectation {
    std::vector<char> inside;
    std::vector<char> doubt;
};

inline Expectation CoverageRule(const std::vector<Poly>& polys, bool evenOdd, int width, int height, int unit = 16,
                                double tolerance = 0.75)
{
    Expectation e;
    e.inside.assign(static_cast<size_t>(width) * height, 0);
    e.doubt.assign(e.inside.size(), 0);
    const auto snap = [unit](double y) { return std::floor(static_cast<double>(static_cast<INT>(y)) / unit) * unit; };
    for (int r = 0; r < height; ++r) {
        const double y = static_cast<double>(r) * unit;
        std::vector<std::pair<double, int>> xs;
        for (const Poly& p : polys) {
            for (size_t i = 0; i < p.size(); ++i) {
                const Pt u{static_cast<double>(static_cast<INT>(p[i].x)), snap(p[i].y)};
                const Pt& w0 = p[(i + 1) % p.size()];
                const Pt v{static_cast<double>(static_cast<INT>(w0.x)), snap(w0.y)};
                if (u.y == v.y) continue;
                const Pt& top = u.y < v.y ? u : v;
                const Pt& bot = u.y < v.y ? v : u;
                if (!(top.y <= y && y < bot.y)) continue;
                const double x = top.x + (bot.x - top.x) * (y - top.y) / (bot.y - top.y);
                xs.push_back({x, v.y < u.y ? 1 : -1});
            }
        }
        for (int c = 0; c < width; ++c) {
            const double sx = static_cast<double>(c + 1) * unit;
            int winding = 0, parity = 0;
            bool near = false;
            for (const auto& [x, d] : xs) {
                if (x < sx) {
                    winding += d;
                    parity ^= 1;
                }
                if (std::fabs(x - sx) < tolerance) near = true;
            }
            const size_t at = static_cast<size_t>(r) * width + c;
            e.inside[at] = evenOdd ? parity : winding != 0;
            e.doubt[at] = near;
        }
    }
    return e;
}

}  // namespace pdltest

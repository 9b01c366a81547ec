// The dither records shared by the colour table manager (dithers as stored in
// the colour data-table module) and halftoning (dithers ready for the line
// kernels): a built word followed by four planes.
#pragma once

#include "platform/base/types.h"

struct HalftonePlane {
    DWORD entryBits;      // 0 for 1-bit dithers; 2 or 4 for 2-bit dithers
    DWORD lutWidth;       // A: matrix cell values
    DWORD lutHeight;      // B: input levels
    BYTE* lut;            // A x B bytes (table manager: packed entries); owned
    DWORD width;          // W
    DWORD height;         // H
    DWORD spare;          // kept from the 2-bit source format
    BYTE* matrix;         // H rows of `stride` bytes; owned
    DWORD reserved1;
    DWORD reserved2;
    DWORD stride;         // W + 7 for a built dither, W in the table manager
    DWORD reserved3;
};

struct HalftoneSet {
    DWORD built;  // 1 once the set is built
    HalftonePlane planes[4];
};

// Frees the planes' tables and clears them; the set itself stays.
inline void ClearHalftonePlanes(HalftoneSet* set)
{
    for (HalftonePlane& p : set->planes) {
        delete[] p.lut;
        delete[] p.matrix;
        p = HalftonePlane{};
    }
}

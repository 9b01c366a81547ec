#pragma once
// The colour module's band conversions cut into pieces of rows, run on the
// calling thread and a few threads of the module's own.

#include <cstddef>
#include <functional>

namespace stratacolour {

// Runs piece(i) for every i < pieces, on this thread and on up to `helpers`
// pool threads; returns once every piece has run. The pieces must not
// throw and must touch no memory another piece writes. A call made while
// another call holds the pool runs every piece on its own thread.
void RunPieces(size_t pieces, int helpers, const std::function<void(size_t)>& piece);

}  // namespace stratacolour

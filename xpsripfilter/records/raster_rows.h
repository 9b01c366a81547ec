// The rows of a page raster that its drawing has finished, for a page output
// that works on the first rows while the rest of the page is drawn. The
// drawing thread raises the mark; rows above it are drawn, and no later
// drawing of the page touches them.
#pragma once

#include <limits>
#include <condition_variable>
#include <functional>
#include <mutex>

#include "platform/base/types.h"
#include "xpsripfilter/records/rendered_page.h"

namespace zepxps {

class RasterRowMark {
 public:
  static constexpr LONG kAllRows = std::numeric_limits<LONG>::max();

  // Rows [0, rows) are final; a lower mark than the present one changes nothing.
  void Raise(LONG rows);
  // The first end counts: every row is final (the page is drawn), or no
  // further row is to be read (the page failed; the raster goes).
  void End(bool drawn);
  // Waits until rows [0, rows) are final or the page ends: the rows final
  // then (kAllRows once drawn), or -1 once the page failed.
  LONG WaitFor(LONG rows);

 private:
  std::mutex mutex_;
  std::condition_variable raised_;
  LONG rows_ = 0;
  bool ended_ = false;
  bool failed_ = false;
};

// What the drawing of a page tells a reader of its raster: when drawing
// starts on it, how far the rows are final, and that it is about to go
// before the page was handed over.
struct PageDrawingHooks {
  // On the drawing thread, before the first component is drawn.
  std::function<void(const RenderedPage& page)> started;
  // On the drawing thread, before the raster of a failed page is released:
  // whatever reads it has stopped when this returns.
  std::function<void()> dropped;
  RasterRowMark rows;
};

}  // namespace zepxps

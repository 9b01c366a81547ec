/*
 * Lets a reader sleep until the drawing thread has finished enough rows or ended the page.
 */
#include "xpsripfilter/records/raster_rows.h"

namespace zepxps {

void RasterRowMark::Raise(LONG rows) {
  {
    std::lock_guard lock(mutex_);
    if (ended_ || rows <= rows_) return;
    rows_ = rows;
  }
  raised_.notify_all();
}

void RasterRowMark::End(bool drawn) {
  {
    std::lock_guard lock(mutex_);
    if (ended_) return;
    ended_ = true;
    failed_ = !drawn;
    if (drawn) rows_ = kAllRows;
  }
  raised_.notify_all();
}

LONG RasterRowMark::WaitFor(LONG rows) {
  std::unique_lock lock(mutex_);
  // The condition is tested again after each wake-up, so too small a raise keeps the reader
  // waiting.
  raised_.wait(lock, [&] { return ended_ || rows_ >= rows; });
  return failed_ ? -1 : rows_;
}

}  // namespace zepxps

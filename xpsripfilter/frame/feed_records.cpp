#include "xpsripfilter/frame/feed_records.h"

namespace zepxps {

DWORD FeedRecords::Find(DWORD paper_code) const {
  for (size_t i = 0; i < Count(); ++i)
    if (PaperCode(i) == paper_code) return Value(i);
  return 0;
}

DWORD LookupRotation(const FeedRecords& rotation, const FeedRecords& feed_direction, DWORD paper_code,
                     DWORD bin, bool long_edge) {
  DWORD orientation = rotation.Find(paper_code);
  if (feed_direction.Count() == 0) return orientation;
  const DWORD choice = feed_direction.Find(paper_code);
  const bool front_tray = bin == 4 || bin == 257;
  const bool selectable = front_tray ? (choice == 1 || choice == 3) : (choice == 2 || choice == 3);
  if (!selectable) return orientation;
  if (long_edge) {
    if (orientation == 0) orientation = 3;
    else if (orientation == 2) orientation = 1;
  } else {
    if (orientation == 1) orientation = 2;
    else if (orientation == 3) orientation = 0;
  }
  return orientation;
}

}  // namespace zepxps

#pragma once
// The printer's paper orientation and feed-direction records, written by the
// driver's user-interface plug-in as printer data values.

#include <vector>

#include "platform/base/types.h"

namespace zepxps {

// One 72-byte record: form name (64 bytes, not read), value (LE DWORD at 64),
// paper code (LE DWORD at 68).
constexpr size_t kFeedRecordSize = 72;
constexpr size_t kFeedRecordValueOffset = 64;
constexpr size_t kFeedRecordPaperOffset = 68;

class FeedRecords {
 public:
  FeedRecords() = default;
  // Takes the value's bytes; a trailing partial record is not counted.
  explicit FeedRecords(std::vector<BYTE> bytes) : bytes_(std::move(bytes)) {}
  size_t Count() const { return bytes_.size() / kFeedRecordSize; }
  DWORD Value(size_t i) const { return ReadLe32(i * kFeedRecordSize + kFeedRecordValueOffset); }
  DWORD PaperCode(size_t i) const { return ReadLe32(i * kFeedRecordSize + kFeedRecordPaperOffset); }
  // The value of the first record for `paper_code`, 0 when none.
  DWORD Find(DWORD paper_code) const;
  void Clear() { bytes_.clear(); }

 private:
  DWORD ReadLe32(size_t at) const {
    return DWORD(bytes_[at]) | DWORD(bytes_[at + 1]) << 8 | DWORD(bytes_[at + 2]) << 16 |
           DWORD(bytes_[at + 3]) << 24;
  }
  std::vector<BYTE> bytes_;
};

// Orientation 0-3 of a page; 1 and 3 exchange the paper's width and height.
DWORD LookupRotation(const FeedRecords& rotation, const FeedRecords& feed_direction, DWORD paper_code,
                     DWORD bin, bool long_edge);

}  // namespace zepxps

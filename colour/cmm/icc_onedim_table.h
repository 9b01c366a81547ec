/*
 * Keeps one table per channel in either one-byte or two-byte form and maps pixels through it.
 * Load, InitIdentity or CopyTo must succeed first; they set the storage pointer and the matching
 * evaluator that the other methods go through.
 */
#pragma once
// Per-channel one-dimensional tables: the input and output tables of lut8 and
// lut16 tags, mapping pixel records of four floats in place.

#include <cstdint>

#include "colour/cmm/icc_utils.h"
#include "colour/cmm/icc_vector.h"

class ICC_subOneDimTable {
 public:
  using Evaluator = void (*)(const ICC_subOneDimTable& t, float* px, int count);

  ICC_subOneDimTable() = default;
  virtual ~ICC_subOneDimTable() = default;
  // Not copyable, since nodes_ points into the object itself; CopyTo() sets the pointer anew for
  // the target.
  ICC_subOneDimTable(const ICC_subOneDimTable&) = delete;
  ICC_subOneDimTable& operator=(const ICC_subOneDimTable&) = delete;

  // Bytes consumed (entries * channels * precision), 0 on failure.
  uint32_t Load(ICC_Source& src, uint32_t entries, int precision, int channels);
  int InitIdentity(int precision, int channels, uint32_t entries);
  int CopyTo(ICC_subOneDimTable& dst) const;
  // Without a table the pixels pass through unchanged and no error is reported.
  void Evaluate(float* pixels, int count) const {
    if (evaluator_) evaluator_(*this, pixels, count);
  }
  int EntryCount() const { return nodes_ ? nodes_->Count() : 0; }
  uint32_t WriteEntries(uint8_t* dst) const { return nodes_ ? nodes_->WriteBigEndian(dst) : 0; }

  int ChannelCount() const { return channelCount_; }
  uint32_t EntriesPerChannel() const { return entriesPerChannel_; }
  uint32_t MaxIndex() const { return maxIndex_; }

  static void Evaluate8(const ICC_subOneDimTable& t, float* px, int count);
  static void Evaluate16(const ICC_subOneDimTable& t, float* px, int count);
  static void ScaleInputs(const ICC_subOneDimTable& t, float* px, int count);

 private:
  uint8_t channelCount_ = 0;
  // Null, or the address of whichever vector below is in use.
  ICC_supUINTVector* nodes_ = nullptr;
  ICC_UINT8Vector nodes8_;
  ICC_UINT16Vector nodes16_;
  uint32_t entriesPerChannel_ = 0;
  // One less than entriesPerChannel_; Evaluate16 clamps to it.
  uint32_t maxIndex_ = 0;
  Evaluator evaluator_ = nullptr;
};

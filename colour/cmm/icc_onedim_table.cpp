/*
 * Fills one-dimensional tables from profile data, from an identity ramp or from another table, and
 * maps pixels through them by linear interpolation. Load, InitIdentity and CopyTo pick the
 * one-byte or two-byte storage, the evaluator that fits it and the derived counts together. The
 * evaluators trust those counts and do no bounds checks beyond clamping the input value.
 */
#include "colour/cmm/icc_onedim_table.h"

void ICC_subOneDimTable::Evaluate8(const ICC_subOneDimTable& t, float* px, int count) {
  const uint8_t* e0 = t.nodes8_.Data();
  // A record has four floats, so tables for further channels are not evaluated; with fewer
  // channels the remaining floats are skipped.
  const int channels = t.channelCount_ < 4 ? t.channelCount_ : 4;
  for (int p = 0; p < count; ++p, px += 4) {
    for (int j = 0; j < channels; ++j) {
      const uint8_t* e = e0 + 256 * j;
      const float x = px[j];
      float y;
      // Clamping here keeps i at 254 or less below, so e[i + 1] stays inside this channel's 256
      // entries.
      if (x >= 255.0f) {
        y = float(e[255]);
      } else if (!(x > 0.0f)) {  // NaN joins the low end
        y = float(e[0]);
      } else {
        // For x = 10.25, i is 10 and f is 0.25, giving a quarter of entry 11 plus three quarters
        // of entry 10.
        int i = int(x);
        float f = x - float(i);
        y = float(e[i + 1]) * f + float(e[i]) * (1.0f - f);
      }
      px[j] = y;
    }
  }
}

// Maps 0..65535 onto table positions 0..n-1: with 256 entries, 32767.5 becomes 127.5. All four
// floats of a record are scaled, whatever the channel count.
void ICC_subOneDimTable::ScaleInputs(const ICC_subOneDimTable& t, float* px, int count) {
  const float s = float(t.entriesPerChannel_ - 1) / 65535.0f;
  for (int i = 0; i < 4 * count; ++i) px[i] = px[i] * s;
}

void ICC_subOneDimTable::Evaluate16(const ICC_subOneDimTable& t, float* px, int count) {
  ScaleInputs(t, px, count);
  const uint16_t* e0 = t.nodes16_.Data();
  const uint32_t n = t.entriesPerChannel_;
  const float top = float(t.maxIndex_);
  const int channels = t.channelCount_ < 4 ? t.channelCount_ : 4;
  for (int p = 0; p < count; ++p, px += 4) {
    for (int j = 0; j < channels; ++j) {
      const uint16_t* e = e0 + size_t(n) * j;
      const float x = px[j];
      float y;
      if (x >= top) {
        y = float(e[t.maxIndex_]);
      } else if (!(x > 0.0f)) {
        y = float(e[0]);
      } else {
        int i = int(x);
        float f = x - float(i);
        // The difference is signed, so falling tables work: entries 300 then 100 at f = 0.25 give
        // -200 * 0.25 + 300 = 250.
        y = float(int(e[i + 1]) - int(e[i])) * f + float(e[i]);
      }
      px[j] = y;
    }
  }
}

uint32_t ICC_subOneDimTable::Load(ICC_Source& src, uint32_t entries, int precision, int channels) {
  ICC_supUINTVector* v;
  Evaluator ev;
  if (precision == 1) {
    v = &nodes8_;
    ev = &Evaluate8;
  } else if (precision == 2) {
    v = &nodes16_;
    ev = &Evaluate16;
  } else {
    return 0;
  }
  // One-byte tables are addressed 256 entries per channel; two-byte tables
  // need a next entry to interpolate towards.
  if (channels < 1 || (precision == 1 && entries != 256) || (precision == 2 && entries < 2)) return 0;
  // Widened so the size check cannot be fooled by wrapping: 0x80000000 entries for 2 channels
  // would be 0 in 32 bits.
  const uint64_t total = uint64_t(entries) * uint64_t(channels);
  if (total * uint64_t(precision) > src.Remaining()) return 0;
  const uint32_t bytes = uint32_t(total) * uint32_t(precision);
  nodes_ = v;
  // Cleared until the load is complete. Requests refused above leave the previous table usable,
  // but a failure from here on leaves none, and Evaluate() then does nothing.
  evaluator_ = nullptr;
  if (v->Resize(int(total)) || v->Load(src, bytes) != bytes) {
    nodes_ = nullptr;
    return 0;
  }
  // Profile data is big-endian, so this has to come after the load and before any lookup.
  v->SwapFromBigEndian();
  channelCount_ = uint8_t(channels);
  entriesPerChannel_ = uint32_t(EntryCount()) / uint32_t(channels);
  maxIndex_ = entriesPerChannel_ - 1;
  evaluator_ = ev;
  return uint32_t(EntryCount()) * uint32_t(precision);
}

int ICC_subOneDimTable::InitIdentity(int precision, int channels, uint32_t entries) {
  if (channels < 1 || channels > 255) return 1;
  channelCount_ = uint8_t(channels);
  uint32_t n, top;
  if (precision == 1) {
    n = 256;
    top = 255;
    nodes_ = &nodes8_;
    evaluator_ = &Evaluate8;
  } else {
    // Two entries are the least the ramp can take, since it divides by n - 1.
    if (entries < 2 || entries > 65536) return 1;
    n = entries;
    top = 65535;
    nodes_ = &nodes16_;
    evaluator_ = &Evaluate16;
  }
  if (nodes_->Resize(int(n) * channels)) {
    nodes_ = nullptr;
    evaluator_ = nullptr;
    return 1;
  }
  // The modulo restarts the ramp for each channel. Division truncates: 5 two-byte entries become
  // 0, 16383, 32767, 49151, 65535.
  for (int i = 0; i < int(n) * channels; ++i)
    nodes_->Set(i, int((uint64_t(uint32_t(i) % n) * top) / (n - 1)));
  entriesPerChannel_ = uint32_t(EntryCount()) / uint32_t(channels);
  maxIndex_ = entriesPerChannel_ - 1;
  return 0;
}

int ICC_subOneDimTable::CopyTo(ICC_subOneDimTable& d) const {
  if (!nodes_ || channelCount_ == 0) return 1;
  // The target is emptied first, so a failed copy leaves it without a table. It must be a
  // different object, because nodes_ is still read below.
  d.nodes_ = nullptr;
  d.evaluator_ = nullptr;
  if (nodes_->ElementSize() == 1) {
    if (nodes8_.CopyTo(d.nodes8_)) return 1;
    // Must point at the target's own vector; taking over nodes_ itself would tie the target to
    // this object's storage.
    d.nodes_ = &d.nodes8_;
    d.evaluator_ = &Evaluate8;
  } else if (nodes_->ElementSize() == 2) {
    if (nodes16_.CopyTo(d.nodes16_)) return 1;
    d.nodes_ = &d.nodes16_;
    d.evaluator_ = &Evaluate16;
  } else {
    return 1;
  }
  d.channelCount_ = channelCount_;
  d.entriesPerChannel_ = uint32_t(d.EntryCount()) / channelCount_;
  d.maxIndex_ = d.entriesPerChannel_ - 1;
  return 0;
}

/*
 * Reads, evaluates, inverts and copies ICC tone curves, stored either as 16-bit samples or as a
 * short parametric formula. The holder peeks at the tag signature, builds the matching curve
 * object and forwards evaluation to it; a failed read leaves the holder empty. In a sampled curve
 * the entries, their count, the gamma and the order flag describe one state and have to change
 * together, because the inverse chooses its search by the order flag. Evaluation overwrites the
 * values in place.
 */
#include "colour/cmm/icc_curve_tags.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr uint32_t kCurv = ICC_Sig("curv");
constexpr uint32_t kPara = ICC_Sig("para");

// Power with the exponent 1/g formed in double, as the inverse curves take it.
float InversePow(float base, float g) { return float(std::pow(double(base), 1.0 / double(g))); }

}  // namespace

// ---- curv ------------------------------------------------------------------

uint32_t ICC_ttpCurve::ReadFrom(ICC_Source& src) {
  // Zero entries is a valid curve, the identity, and still returns 12, so a return of 0 means
  // failure only.
  uint32_t n = 0;
  if (!ReadHeader(src, kCurv) || !src.ReadU32(n)) return 0;
  // The entry limit is tested first, which keeps 2 * n from overflowing, and the length test comes
  // before the resize so that a short tag cannot cause a large allocation.
  if (n > kMaxEntries || src.Remaining() < 2 * n) return 0;
  order_ = 0;
  entries_.resize(n);
  for (uint32_t i = 0; i < n; ++i)
    if (!src.ReadU16(entries_[i])) return 0;
  count_ = int(n);
  // A single entry is a gamma with 8 fraction bits: 563 gives 563 / 256, about 2.2.
  gamma_ = n == 1 ? float(entries_[0]) / 256.0f : 0.0f;
  NoteOrder();
  return 12 + 2 * n;
}

// The caller owns the returned array and must release it with delete[]. The samples start at byte
// 12, after the 8-byte header and the 32-bit count.
uint8_t* ICC_ttpCurve::Serialize(uint32_t* outSize) const {
  const uint32_t n = uint32_t(count_);
  uint8_t* out = new uint8_t[12 + 2 * n];
  WriteHeader(out);
  ICC_StoreBE32(out + 8, n);
  for (uint32_t i = 0; i < n; ++i) ICC_StoreBE16(out + 12 + 2 * i, entries_[i]);
  *outSize = 12 + 2 * n;
  return out;
}

int ICC_ttpCurve::WriteFile(const char* path) const {
  uint32_t n = 0;
  std::unique_ptr<uint8_t[]> bytes(Serialize(&n));
  return ICC_WriteBytesToFile(path, bytes.get(), n);
}

// With two or more entries this interpolates linearly between neighbours. For entries 0, 16384,
// 65535 and x = 0.75, s is 1.5, so the result lies halfway between entries 1 and 2: 40959.5 /
// 65535, about 0.625.
float ICC_ttpCurve::Forward(float x) const {
  if (count_ == 0) return x;
  if (count_ == 1) return std::pow(x, gamma_);
  const int n = count_;
  const float s = float(n - 1) * x;
  int i;
  float f;
  // NaN and negative positions take the first entry, positions at or past the
  // end the last one (as the far end of the last segment).
  if (!(s >= 0.0f)) {
    i = 0;
    f = 0.0f;
  } else if (s >= float(n - 1)) {
    // Using the last segment with f = 1 keeps entries_[i + 1] inside the table.
    i = n - 2;
    f = 1.0f;
  } else {
    i = int(s);
    f = s - float(i);
  }
  const int lo = entries_[i], hi = entries_[i + 1];
  return (float(hi - lo) * f + float(lo)) / 65535.0f;
}

// Finds the inner entry nearest to the target, picks the segment on its closer side and
// interpolates backwards there. For entries 0, 16384, 65535 and y = 0.625, d is about 40959; entry
// 1 is the only inner one, entry 2 is closer to d than entry 0, so k = 1 and the result is about
// 1.5 / 2 = 0.75.
float ICC_ttpCurve::Inverse(float y) const {
  if (count_ == 0) return y;
  if (count_ == 1) return std::pow(y, float(1.0 / double(gamma_)));
  const int n = count_;
  const uint16_t* e = entries_.data();
  float d = y * 65535.0f;
  if (d < 0.0f) d = 0.0f;
  if (d > 65535.0f) d = 65535.0f;
  // Two entries form a single segment and have no inner entry to search for, so k stays 0.
  int k = 0;
  if (n > 2) {
    // A NaN d takes the scan (every comparison fails there: entry 1).
    const int best = order_ != 0 && d == d ? NearestInOrder(d) : NearestByScan(d);
    float L = std::fabs(d - float(e[best - 1]));
    float R = std::fabs(d - float(e[best + 1]));
    k = R < L ? best : best - 1;
  }
  float diff = float(int(e[k + 1]) - int(e[k]));
  // Entries are integers, so diff is either 0 or at least 1 in size. The test catches the flat
  // segment, where the division would be by zero; a d equal to both entries then gives position k.
  float x = std::fabs(double(diff)) < 1e-5 ? (d - float(e[k])) + float(k) : (d - float(e[k])) / diff + float(k);
  return x / float(n - 1);
}

// Needs at least three entries, since it starts from entry 1 without a check. The strict
// comparison below keeps the lowest index on a tie.
int ICC_ttpCurve::NearestByScan(float d) const {
  const uint16_t* e = entries_.data();
  int best = 1;
  float dist = std::fabs(d - float(e[1]));
  for (int j = 2; j <= count_ - 2; ++j) {
    float dj = std::fabs(d - float(e[j]));
    if (dj < dist) {
      best = j;
      dist = dj;
    }
  }
  return best;
}

// Why this is the scan's answer: on one side of d the distances |d - e[j]|
// only shrink towards d and on the other only grow, and two different
// entries on one side never round to the same float distance (they differ
// by at least 1, far above a float's step below 65536). So the scan's
// minimum is either the first index p of the entries at or beyond d, or
// the first index of the last value before p; of the two the earlier wins
// a tie, as in the scan.
int ICC_ttpCurve::NearestInOrder(float d) const {
  const uint16_t* e = entries_.data();
  const uint16_t* first = e + 1;
  const uint16_t* end = e + count_ - 1;  // entries 1 to n - 2
  const uint16_t* p;
  const uint16_t* before = nullptr;
  if (order_ > 0) {
    // The binary search is valid only because order_ guarantees that the entries below d all come
    // first.
    p = std::partition_point(first, end, [d](uint16_t v) { return float(v) < d; });
    if (p != first) {
      // The first entry of the run that holds p[-1]; a run of one is the
      // usual case.
      const uint16_t last = p[-1];
      // The test against first has to come before p[-2] is read, or the read could leave the inner
      // range.
      before = p - 1 == first || p[-2] < last ? p - 1
                                              : std::partition_point(first, p, [last](uint16_t v) { return v < last; });
    }
  } else {
    p = std::partition_point(first, end, [d](uint16_t v) { return float(v) > d; });
    if (p != first) {
      const uint16_t last = p[-1];
      before = p - 1 == first || p[-2] > last ? p - 1
                                              : std::partition_point(first, p, [last](uint16_t v) { return v > last; });
    }
  }
  // Without a value before p, p is entry 1 and already the nearest.
  if (!before) return int(p - e);
  // Here every inner entry lies before d. The end pointer addresses the last table entry, which is
  // not a candidate.
  if (p == end) return int(before - e);
  // For inner entries 10, 10, 20 and d = 15, both distances are 5; the strict comparison returns
  // the first 10, index 1, just as the scan does.
  return std::fabs(d - float(*p)) < std::fabs(d - float(*before)) ? int(p - e) : int(before - e);
}

// Has to run after every change of the entries or the count. Only entries 1 to n - 2 are compared,
// as the end entries take no part in the search and may break the order.
void ICC_ttpCurve::NoteOrder() {
  order_ = 0;
  if (count_ < 3) return;
  const uint16_t* e = entries_.data();
  bool rises = true, falls = true;
  for (int j = 2; j <= count_ - 2; ++j) {
    rises &= e[j] >= e[j - 1];
    falls &= e[j] <= e[j - 1];
  }
  // Equal inner entries, or just one, satisfy both tests and count as rising, which the search
  // handles through its run lookup.
  order_ = rises ? 1 : falls ? -1 : 0;
}

int ICC_ttpCurve::Apply(float* values, int count, int /*stride*/) const {
  for (int i = 0; i < count; ++i, values += 4) *values = Forward(*values);
  return 0;
}

int ICC_ttpCurve::ApplyInverse(float* values, int count, int stride) const {
  for (int i = 0; i < count; ++i, values = ICC_StepPointer(values, stride)) *values = Inverse(*values);
  return 0;
}

void ICC_ttpCurve::Dump(FILE* s) const {
  char sig[5];
  ICC_SignatureText(typeSignature, sig);
  std::fprintf(s, "--------------------\n-- TTP_Curve Dump --\n--------------------\n");
  std::fprintf(s, "signature  = %s:%X\n", sig, typeSignature);
  std::fprintf(s, "cntCurve   = %d\n", count_);
  std::fprintf(s, "Curve Data = \n");
  for (int i = 0; i < count_; ++i) std::fprintf(s, "[%d]=%d ", i, entries_[i]);
  std::fprintf(s, "\ngamma=%f\n", double(gamma_));
}

// Replaces the curve with the vector's values, each narrowed to 16 bits. The signature is set here
// because no header has been read to supply it.
int ICC_ttpCurve::SetFromVector(const ICC_UINT16Vector& v) {
  const int n = v.Count();
  entries_.assign(size_t(n), 0);
  for (int i = 0; i < n; ++i) entries_[size_t(i)] = uint16_t(v.Get(i));
  count_ = n;
  gamma_ = n == 1 ? float(entries_[0]) / 256.0f : 0.0f;
  NoteOrder();
  typeSignature = kCurv;
  return 0;
}

int ICC_ttpCurve::CopyTo(ICC_ttpCurve& t) const {
  t.entries_ = entries_;
  t.count_ = count_;
  t.gamma_ = gamma_;
  // The order flag travels with the entries, so the copy needs no new pass over them.
  t.order_ = order_;
  t.typeSignature = typeSignature;
  t.size = size;
  return 0;
}

// ---- para ------------------------------------------------------------------

int ICC_ttpParaCurve::ParamCountFor(unsigned type) {
  // Indexed by function type. The first parameter is the exponent in every type, followed by the
  // scale and offset inside the power.
  static constexpr int kCounts[5] = {1, 3, 4, 5, 7};
  return type < 5 ? kCounts[type] : 0;
}

uint32_t ICC_ttpParaCurve::ReadFrom(ICC_Source& src) {
  uint16_t type = 0;
  if (!ReadHeader(src, kPara) || !src.ReadU16(type) || !src.Skip(2)) return 0;
  functionType_ = type;
  paramCount_ = ParamCountFor(type);
  // An unknown function type fails here, before any parameter is read.
  if (paramCount_ == 0) return 0;
  params_.assign(size_t(paramCount_), 0.0f);
  for (float& p : params_)
    if (!src.ReadS15Fixed16(p)) return 0;
  return 12 + 4 * uint32_t(paramCount_);
}

int ICC_ttpParaCurve::WriteFile(const char* path) const { return ICC_WriteBytesToFile(path, nullptr, 0); }

int ICC_ttpParaCurve::Apply(float* v, int count, int stride) const {
  // A curve that was never read has type 255 and is refused here, leaving the values untouched.
  if (functionType_ > 4 || int(params_.size()) < ParamCountFor(functionType_)) return 1;
  const float* p = params_.data();
  const float g = p[0];
  for (int i = 0; i < count; ++i, v = ICC_StepPointer(v, stride)) {
    const float x = *v;
    float y;
    switch (functionType_) {
      case 0:
        y = std::pow(x, g);
        break;
      case 1:
        // With a positive p[1] the limit is the x where the power's base reaches zero; below it
        // the base would be negative and a fractional exponent would give NaN. Scale 2 and offset
        // -1 put the limit at 0.5.
        y = x >= -(p[2] / p[1]) ? std::pow(x * p[1] + p[2], g) : 0.0f;
        break;
      case 2:
        y = x >= -(p[2] / p[1]) ? std::pow(x * p[1] + p[2], g) + p[3] : p[3];
        break;
      case 3:
        // Power part from p[4] upwards, straight line below. With g = 2, p[1] = 1, p[2] = 0, p[3]
        // = 0.5 and p[4] = 0.5, x = 0.8 gives 0.64 and x = 0.2 gives 0.1.
        y = x >= p[4] ? std::pow(x * p[1] + p[2], g) : x * p[3];
        break;
      default:
        y = x >= p[4] ? std::pow(x * p[1] + p[2], g) + p[5] : x * p[3] + p[6];
        break;
    }
    *v = y;
  }
  return 0;
}

int ICC_ttpParaCurve::ApplyInverse(float* v, int count, int stride) const {
  if (functionType_ > 4 || int(params_.size()) < ParamCountFor(functionType_)) return 1;
  const float* p = params_.data();
  const float g = p[0];
  // A zero exponent has no inverse. These types then report success and leave the values as they
  // are.
  if (functionType_ >= 2 && g == 0.0f) return 0;
  // The forward power branch's value at the break p[4], used to decide which branch a y came from.
  // With g = 2, p[1] = 1, p[2] = 0 and p[3] = p[4] = 0.5 it is 0.25, so 0.64 goes back through the
  // root to 0.8 and 0.1 through the line to 0.2.
  float t = 0.0f;
  if (functionType_ == 3) t = std::pow(p[4] * p[1] + p[2], g);
  if (functionType_ == 4) t = std::pow(p[4] * p[1] + p[2], g) + p[5];
  for (int i = 0; i < count; ++i, v = ICC_StepPointer(v, stride)) {
    const float y = *v;
    float x;
    switch (functionType_) {
      case 0:
        x = InversePow(y, g);
        break;
      case 1:
        // The forward curve sends everything below its limit to 0, so 0 has no single source; the
        // limit itself is returned.
        x = y == 0.0f ? -(p[2] / p[1]) : (InversePow(y, g) - p[2]) / p[1];
        break;
      case 2:
        x = y == p[3] ? -(p[2] / p[1]) : (InversePow(y - p[3], g) - p[2]) / p[1];
        break;
      case 3:
        x = y >= t ? (InversePow(y, g) - p[2]) / p[1] : y / p[3];
        break;
      default:
        x = y >= t ? (InversePow(y - p[5], g) - p[2]) / p[1] : (y - p[6]) / p[3];
        break;
    }
    *v = x;
  }
  return 0;
}

void ICC_ttpParaCurve::Dump(FILE* s) const {
  char sig[5];
  ICC_SignatureText(typeSignature, sig);
  std::fprintf(s, "------------------------\n-- TTP_ParaCurve Dump --\n------------------------\n");
  std::fprintf(s, "signature      = %s:%X\n", sig, typeSignature);
  std::fprintf(s, "functionType   = %d\n", functionType_);
  std::fprintf(s, "parameters     =\n");
  for (int i = 0; i < paramCount_; ++i) std::fprintf(s, "[%d] %f ", i, double(params_[size_t(i)]));
}

int ICC_ttpParaCurve::CopyTo(ICC_ttpParaCurve& t) const {
  t.functionType_ = functionType_;
  t.paramCount_ = paramCount_;
  t.params_ = params_;
  t.typeSignature = typeSignature;
  t.size = size;
  return 0;
}

// ---- holder ----------------------------------------------------------------

void ICC_supCurve::Clear() {
  // This pointer refers to an object owned by one of the two members below, so it must never
  // outlive them.
  current_ = nullptr;
  curv_.reset();
  para_.reset();
}

uint32_t ICC_supCurve::ReadFrom(ICC_Source& src) {
  Clear();
  // The signature is only peeked at, because the chosen curve's own header read consumes it.
  const uint32_t sig = src.PeekU32();
  uint32_t got = 0;
  if (sig == kCurv) {
    curv_ = std::make_unique<ICC_ttpCurve>();
    got = curv_->ReadFrom(src);
    if (got) current_ = curv_.get(); else curv_.reset();
  } else if (sig == kPara) {
    para_ = std::make_unique<ICC_ttpParaCurve>();
    got = para_->ReadFrom(src);
    if (got) current_ = para_.get(); else para_.reset();
  }
  return got;
}

int ICC_supCurve::SetFromVector(const ICC_UINT16Vector& v) {
  Clear();
  curv_ = std::make_unique<ICC_ttpCurve>();
  if (curv_->SetFromVector(v)) {
    curv_.reset();
    return 1;
  }
  current_ = curv_.get();
  return 0;
}

// The target is cleared before the source is read, so it must be a different holder. Copying an
// empty holder succeeds and leaves the target empty.
int ICC_supCurve::CopyTo(ICC_supCurve& target) const {
  target.Clear();
  if (curv_) {
    target.curv_ = std::make_unique<ICC_ttpCurve>();
    if (curv_->CopyTo(*target.curv_)) {
      target.Clear();
      return 1;
    }
    target.current_ = target.curv_.get();
  } else if (para_) {
    target.para_ = std::make_unique<ICC_ttpParaCurve>();
    if (para_->CopyTo(*target.para_)) {
      target.Clear();
      return 1;
    }
    target.current_ = target.para_.get();
  }
  return 0;
}

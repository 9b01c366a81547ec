/*
 * Turns per-channel density data into four 256-entry output curves. Setup fills the response
 * curves and derives two target sets from one saved record, SetAdjustments reshapes the targets'
 * knots, and Build searches the response table for the level closest to each target density. Work
 * is deferred: setters only mark a spline, table or curve set as stale, and the next Evaluate,
 * Table or GetCurves recomputes it. SetAdjustments does nothing until Setup has run.
 */
#include "colour/cmm/cms_dcs_gamma.h"

#include <algorithm>
#include <cmath>

// --- DcsSpline ------------------------------------------------------------------

void DcsSpline::SetKnots(int n, const float* x, const float* y) {
  // Counts outside 0..256 are cut to fit the arrays. The x values must ascend, because Evaluate
  // bisects them.
  n_ = std::clamp(n, 0, kMaxKnots);
  std::copy(x, x + n_, x_);
  std::copy(y, y + n_, y_);
  dirty_ = true;
}

// k is not checked and must be below the count given to SetKnots.
void DcsSpline::SetY(int k, float y) {
  y_[k] = y;
  dirty_ = true;
}

// The tridiagonal recurrence with both ends natural (the boundary slopes are
// "infinite", 1e31, which means a zero second derivative).
void DcsSpline::Prepare() {
  dirty_ = false;
  if (n_ < 2) {
    if (n_ == 1) y2_[0] = 0.0f;
    return;
  }
  float u[kMaxKnots];
  y2_[0] = u[0] = 0.0f;
  for (int i = 1; i < n_ - 1; ++i) {
    const float span = x_[i + 1] - x_[i - 1];
    // Knots that share an x would divide by zero, so their terms become 0 here and below.
    const float sig = span != 0.0f ? (x_[i] - x_[i - 1]) / span : 0.0f;
    const float p = sig * y2_[i - 1] + 2.0f;
    // During this forward pass y2_ holds elimination factors; it holds second derivatives only
    // after the backward pass below.
    y2_[i] = (sig - 1.0f) / p;
    const float right = x_[i + 1] != x_[i] ? (y_[i + 1] - y_[i]) / (x_[i + 1] - x_[i]) : 0.0f;
    const float left = x_[i] != x_[i - 1] ? (y_[i] - y_[i - 1]) / (x_[i] - x_[i - 1]) : 0.0f;
    u[i] = span != 0.0f ? (6.0f * (right - left) / span - sig * u[i - 1]) / p : 0.0f;
  }
  y2_[n_ - 1] = 0.0f;
  for (int k = n_ - 2; k >= 0; --k) y2_[k] = y2_[k] * y2_[k + 1] + u[k];
}

float DcsSpline::Evaluate(float x) {
  if (n_ == 0) return 0.0f;
  if (dirty_) Prepare();
  // Outside the knots the curve stays flat at the end values instead of extrapolating.
  if (x <= x_[0]) return y_[0];
  if (x >= x_[n_ - 1]) return y_[n_ - 1];
  int lo = 0, hi = n_ - 1;
  // Bisection keeps x_[lo] <= x < x_[hi] until the two are neighbours.
  while (hi - lo > 1) {
    const int k = (hi + lo) >> 1;
    if (x_[k] > x)
      hi = k;
    else
      lo = k;
  }
  const float h = x_[hi] - x_[lo];
  if (h == 0.0f) return 0.0f;
  const float a = (x_[hi] - x) / h, b = (x - x_[lo]) / h;
  return a * y_[lo] + b * y_[hi] + ((a * a * a - a) * y2_[lo] + (b * b * b - b) * y2_[hi]) * (h * h) / 6.0f;
}

// --- response, target and adjustment curves ----------------------------------------

namespace {

// Rising, then within the first and last entries.
void MakeRising(float* t) {
  // Entries 0 and 255 stay as they are and bound the rest: with ends 0.1 and 1.5, an overshoot of
  // 1.6 becomes 1.5.
  for (int j = 1; j < 255; ++j) {
    t[j] = std::max(t[j], t[j - 1]);
    t[j] = std::min(std::max(t[j], t[0]), t[255]);
  }
}

float InitialDensity(int k) { return 0.1f + 1.4f * float(k) / 15.0f; }

}  // namespace

// Knots lie 12 or 13 levels apart near both ends and 25 or 26 in the middle. The target curve
// spaces its knots evenly by 17, so the same knot index means different levels in the two curves.
const uint8_t DcsResponseCurve::kLevels[kKnots] = {0,   13,  26,  38,  51,  77,  102, 128,
                                                   153, 178, 191, 204, 217, 229, 242, 255};

DcsResponseCurve::DcsResponseCurve() {
  for (int k = 0; k < kKnots; ++k) y_[k] = InitialDensity(k);
  // Passing y_ to its own setter is harmless: each element is copied onto itself.
  SetDensities(y_);
}

void DcsResponseCurve::SetDensities(const float y[kKnots]) {
  float x[kKnots];
  for (int k = 0; k < kKnots; ++k) {
    x[k] = float(kLevels[k]) / 255.0f;
    y_[k] = y[k];
  }
  spline_.SetKnots(kKnots, x, y_);
  dirty_ = true;
}

const float* DcsResponseCurve::Table() {
  if (dirty_) {
    for (int j = 0; j < 256; ++j) table_[j] = spline_.Evaluate(float(j) / 255.0f);
    MakeRising(table_);
    dirty_ = false;
  }
  return table_;
}

DcsTargetCurve::DcsTargetCurve() {
  float x[kKnots];
  for (int k = 0; k < kKnots; ++k) {
    x[k] = KnotX(k);
    y_[k] = InitialDensity(k);
  }
  spline_.SetKnots(kKnots, x, y_);
}

// Densities are stored in hundredths, so byte 150 becomes 1.5. Only y values are replaced; the x
// positions remain those set by the constructor.
void DcsTargetCurve::Load(const uint8_t record[20]) {
  for (int k = 0; k < kKnots; ++k) SetKnot(k, float(record[k]) * 0.01f);
  SetParameters(record[16], record[17], record[18], record[19]);
}

void DcsTargetCurve::SetParameters(int mode, int low, int high, int clip) {
  mode_ = mode, low_ = low, high_ = high, clip_ = clip;
  dirty_ = true;
}

void DcsTargetCurve::SetRange(float start, float end) {
  start_ = start, end_ = end;
  dirty_ = true;
}

void DcsTargetCurve::SetKnot(int k, float y) {
  y_[k] = y;
  spline_.SetY(k, y);
  dirty_ = true;
}

const float* DcsTargetCurve::Table() {
  if (!dirty_) return table_;
  dirty_ = false;
  for (int j = 0; j < 256; ++j) table_[j] = spline_.Evaluate(float(j) / 255.0f);
  const float y0 = y_[0], y15 = y_[kKnots - 1];
  // Mode 0 rescales linearly so the end knots land on start_ and end_: with knots 0.1..1.5 and
  // range 0.2..1.8, density 0.8 becomes 1.0. A span under 0.0001 is left unscaled to avoid
  // dividing by almost nothing.
  if (mode_ == 0) {
    if (y15 - y0 >= 0.0001f)
      for (float& t : table_) t = (t - y0) / (y15 - y0) * (end_ - start_) + start_;
  } else {
    // Keep the spline between the low and high levels and bend it onto the
    // response's own start and end outside them.
    const int hi = y15 > end_ && high_ > 204 ? 204 : high_;
    // Capping lo at hi leaves at least one level in the copy loop. With low 51, high 255 and a
    // last knot above end_, hi is 204, giving 154 copied knots plus two anchors.
    const int lo = std::min(low_, hi);
    float x[DcsSpline::kMaxKnots], y[DcsSpline::kMaxKnots];
    int n = 0;
    // An anchor is added only where the copied range stops short of that end, so no x occurs
    // twice.
    if (lo != 0) x[n] = 0.0f, y[n++] = start_;
    for (int L = lo; L <= hi && n < DcsSpline::kMaxKnots; ++L) x[n] = float(L) / 255.0f, y[n++] = table_[L];
    if (hi != 255 && n < DcsSpline::kMaxKnots) x[n] = 1.0f, y[n++] = end_;
    scratch_.SetKnots(n, x, y);
    // scratch_ has its own copy of the knots, so table_ can be overwritten while it is evaluated.
    for (int j = 0; j < 256; ++j) table_[j] = scratch_.Evaluate(float(j) / 255.0f);
  }
  MakeRising(table_);
  return table_;
}

void DcsAdjustCurve::Build(const int steps[3], float yL) {
  static const int kLevels[5] = {0, 51, 128, 204, 255};
  float x[5], y[5];
  for (int k = 0; k < 5; ++k) x[k] = float(kLevels[k]) / 255.0f;
  y[0] = y[4] = 0.0f;
  // The offset grows with the level and with yL: step 2 at level 128 with yL 1.5 adds about 0.047.
  // Both ends stay at 0, so the end densities do not move.
  for (int k = 1; k <= 3; ++k) y[k] = std::pow(x[k], 2.0f / 3.0f) * yL * 0.025f * float(steps[k - 1]);
  spline_.SetKnots(5, x, y);
}

// --- DCS_Gamma ---------------------------------------------------------------------------

int DCS_NearestLevel(const float* R, float d) {
  int best = 0;
  float bestDistance = std::fabs(R[0] - d);
  for (int i = 1; i < 256; ++i) {
    const float distance = std::fabs(R[i] - d);
    // Because of <=, a flat stretch of the response yields its highest level.
    if (distance <= bestDistance) best = i, bestDistance = distance;
  }
  return best;
}

DCS_Gamma::DCS_Gamma() {
  for (auto& curve : curves_)
    for (int i = 0; i < 256; ++i) curve[i] = uint8_t(i);
}

void DCS_Gamma::LoadTargets(int set) {
  for (int c = 0; c < 4; ++c) {
    DcsTargetCurve& t = set == 1 ? target1_[c] : target2_[c];
    DcsResponseCurve& r = set == 1 ? responseA_[c] : responseB_[c];
    // Reloading from the saved record discards earlier knot changes. The response must already
    // hold its densities, since its ends become the target's range.
    t.Load(targetTable_ + 20 * c);
    t.SetRange(r.First(), r.Last());
  }
}

void DCS_Gamma::Setup(const uint8_t* target, const uint8_t* gradation, const double fitted[4][16]) {
  std::copy(target, target + 80, targetTable_);
  for (int c = 0; c < 4; ++c) {
    float a[16], b[16];
    for (int k = 0; k < 16; ++k) {
      a[k] = float(gradation[16 * c + k]) * 0.01f;
      b[k] = float(fitted[c][k]);
    }
    responseA_[c].SetDensities(a);
    responseB_[c].SetDensities(b);
  }
  LoadTargets(1);
  LoadTargets(2);
  for (auto& s : steps_) s[0] = s[1] = s[2] = 0;
  useSet2_ = true;
  solidFix_ = false;
  setUp_ = true;
  current_ = false;
}

void DCS_Gamma::SetCurveSource(uint32_t value) {
  useSet2_ = value != 0;
  current_ = false;
}

void DCS_Gamma::SetSolidFix(uint32_t value) {
  if (value == 0 || value == 1) solidFix_ = value == 1;
  current_ = false;
}

void DCS_Gamma::SetAdjustments(int count, const int32_t* const steps[4]) {
  if (!setUp_) return;
  int limited[4][3] = {};
  bool changed = false;
  for (int c = 0; c < 4; ++c)
    for (int s = 0; s < 3 && s < count; ++s) {
      limited[c][s] = std::clamp(steps[c][s], -3, 3);
      changed |= limited[c][s] != steps_[c][s];
    }
  // Unchanged steps keep the finished curves. Channels' steps beyond count were taken as 0, so a
  // shorter call resets them.
  if (!changed) return;
  std::copy(&limited[0][0], &limited[0][0] + 12, &steps_[0][0]);
  for (int set = 1; set <= 2; ++set) {
    // Starting again from the record keeps successive adjustments from adding up.
    LoadTargets(set);
    for (int c = 0; c < 4; ++c) {
      DcsTargetCurve& t = set == 1 ? target1_[c] : target2_[c];
      const float y0 = t.Knot(0), yL = t.Knot(DcsTargetCurve::kKnots - 1);
      adjust_[c].Build(steps_[c], yL);
      for (int k = 0; k < DcsTargetCurve::kKnots; ++k) {
        const float y = t.Knot(k) + adjust_[c].Evaluate(t.KnotX(k));
        // The limit keeps an adjusted knot between the target's own first and last densities.
        t.SetKnot(k, std::min(std::max(y, y0), yL));
      }
    }
  }
  current_ = false;
}

void DCS_Gamma::Build() {
  for (int c = 0; c < 4; ++c) {
    DcsTargetCurve& t = useSet2_ ? target2_[c] : target1_[c];
    DcsResponseCurve& r = useSet2_ ? responseB_[c] : responseA_[c];
    const float* R = r.Table();
    const float* T = t.Table();
    uint8_t* out = curves_[c];
    for (int j = 0; j < 256; ++j) out[j] = uint8_t(DCS_NearestLevel(R, T[j]));
    if (t.Clip()) {
      // With clipping on, no level may exceed the one that prints the last target knot.
      const uint8_t cap = uint8_t(DCS_NearestLevel(R, t.Knot(DcsTargetCurve::kKnots - 1)));
      for (int j = 0; j < 256; ++j) out[j] = std::min(out[j], cap);
    }
    // Levels 0 and 1 give no toner. The solid fix comes last so that the cap cannot lower entry
    // 255.
    out[0] = out[1] = 0;
    if (solidFix_) out[255] = 255;
  }
  current_ = true;
}

void DCS_Gamma::GetCurves(uint8_t* const out[4]) {
  if (!current_) Build();
  for (int c = 0; c < 4; ++c) std::copy(curves_[c], curves_[c] + 256, out[c]);
}

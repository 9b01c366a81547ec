/*
 * Turns seven patch densities per channel into a fitted density curve at 16 knots. Run decodes the
 * tables and, for each channel, converts the patches, spreads them over the knots, decides how
 * hard to pull towards a reference curve, fits up to three basis functions and cleans up the
 * result. The steps share one Channel, and each reads what earlier ones wrote, so their order is
 * fixed. SetMeasurements must come before Run, which reads its densities and selectors.
 */
#include "colour/cmm/cms_dcs_density_model.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

double LE64d(const uint8_t* p) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
  double d;
  std::memcpy(&d, &v, 8);
  return d;
}

float LE32f(const uint8_t* p) {
  const uint32_t v = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
  float f;
  std::memcpy(&f, &v, 4);
  return f;
}

// trunc(x) limited to lo..hi, safe for any double (NaN gives lo).
int TruncClamp(double x, int lo, int hi) {
  // Written as a negation because comparisons with NaN are false; both limits are tested before
  // the cast, which is undefined for values out of range.
  if (!(x > lo)) return lo;
  if (x >= hi) return hi;
  return int(x);
}

// One row per region: full weight on its own eight knots, fading over the other eight, so each
// half's fit still takes some account of its neighbour.
constexpr double kKnotWeight[2][16] = {
    {1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 0.98, 0.85, 0.5, 0.2, 0.1, 0.05, 0.03, 0.01},
    {0.01, 0.03, 0.05, 0.1, 0.2, 0.5, 0.85, 0.98, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0}};

bool IsPatchKnot(int k) {
  for (int p : DcsDensityModel::kPatchKnots)
    if (p == k) return true;
  return false;
}

}  // namespace

// The gaps of 3, 2, 2, 2, 3 and 3 knots fix the thirds and halves in FillKnots; change them
// together.
const int DcsDensityModel::kPatchKnots[kPatches] = {0, 3, 5, 7, 9, 12, 15};

void DcsDensityModel::SetMeasurements(const double densities[kChannels][kPatches],
                                      const int32_t selectors[kChannels]) {
  std::memcpy(D_, densities, sizeof D_);
  std::memcpy(a_, selectors, sizeof a_);
}

// Estimates each patch in two ways, from a table indexed by its place between first and last patch
// (T1) and from one indexed by absolute density (T2), then blends them.
void DcsDensityModel::ConvertPatches(Channel& ch, const uint8_t* convert, int c) {
  const double b = ch.D[0], r = ch.D[6] - ch.D[0];
  const uint8_t* params = convert + 14448 + 16 * c;
  const double P = LE32f(params), Q = LE32f(params + 4), S = LE32f(params + 8), O = LE32f(params + 12);
  const auto T1 = [&](int k, int i) { return double(convert[c * 1792 + k * 256 + i]); };
  const auto T2 = [&](int k, int i) { return double(convert[7168 + c * 1792 + k * 256 + i]); };
  // With first patch 0.1 and last 1.6, a patch of 0.7 gives index 102. A range of zero or less
  // uses index 0 and avoids the division.
  const auto index1 = [&](int k) { return r <= 0 ? 0 : TruncClamp((ch.D[k] - b) * 255.0 / r + 0.5, 0, 255); };
  const auto index2 = [&](int k) { return TruncClamp(ch.D[k] * 100.0 + 0.5, 0, 255); };

  const int f = TruncClamp(P, 1, 5);
  // Keeping e at or above f means at least one patch is averaged, so the divisor below is never 0.
  const int e = std::max(TruncClamp(Q, 1, 5), f);
  double sum = 0;
  for (int k = f; k <= e; ++k) {
    const double u = T1(k, index1(k)) * r / 255.0;
    const double w = T2(k, index2(k)) * 0.01 - b;
    // Compares the two estimates as rises above the first patch; where either is almost nothing
    // the ratio counts as a neutral 1.
    sum += u > 0.0001 && w > 0.0001 ? w / u : 1.0;
  }
  // S damps the correction and O bounds it: a mean of 1.2 with S = 0.5 gives 1.1, which O = 0.05
  // limits to 1.05.
  double m = (sum / (e - f + 1) - 1.0) * S + 1.0;
  m = std::min(std::max(m, 1.0 - O), 1.0 + O);
  for (int k = 0; k < kPatches; ++k) {
    const double A = LE32f(convert + 14336 + (7 * c + k) * 4);
    // A is the share of the T2 estimate; the rest comes from T1 corrected by m.
    ch.Y[k] = T2(k, index2(k)) * 0.01 * A + (1.0 - A) * (T1(k, index1(k)) * m * r / 255.0 + b);
  }
}

void DcsDensityModel::FillKnots(Channel& ch) {
  const double* Y = ch.Y;
  double* y = ch.y;
  for (int p = 0; p < kPatches; ++p) y[kPatchKnots[p]] = Y[p];
  y[1] = Y[0] + (Y[1] - Y[0]) / 3.0;
  y[2] = Y[0] + 2.0 * (Y[1] - Y[0]) / 3.0;
  y[4] = Y[1] + (Y[2] - Y[1]) / 2.0;
  y[6] = Y[2] + (Y[3] - Y[2]) / 2.0;
  y[8] = Y[3] + (Y[4] - Y[3]) / 2.0;
  y[10] = Y[4] + (Y[5] - Y[4]) / 3.0;
  y[11] = Y[4] + 2.0 * (Y[5] - Y[4]) / 3.0;
  y[13] = Y[5] + (Y[6] - Y[5]) / 3.0;
  y[14] = Y[5] + 2.0 * (Y[6] - Y[5]) / 3.0;
}

void DcsDensityModel::Regularise(Channel& ch) {
  double dev = 0;
  for (int k : kPatchKnots) {
    // A zero reference makes any other density implausible.
    const double d = ch.ref[k] != 0 ? std::fabs((ch.y[k] - ch.ref[k]) / ch.ref[k]) : (ch.y[k] != 0 ? HUGE_VAL : 0);
    dev = std::max(dev, d);
  }
  // No pull below the threshold, then quadratic growth up to 10: deviation 0.5, threshold 0.3 and
  // gain 50 give 2.
  ch.lambda = dev < ch.threshold ? 0.0 : std::min((dev - ch.threshold) * (dev - ch.threshold) * ch.gain, 10.0);
  // Catches NaN and a negative gain, and falls back to the strongest pull.
  if (!(ch.lambda >= 0)) ch.lambda = 10.0;
}

void DcsDensityModel::Fit(Channel& ch) {
  for (int region = 0; region < 2; ++region) {
    const double(&B)[3][kKnots] = ch.basis[region];
    const double* W = kKnotWeight[region];
    const auto allZero = [](const double* row) { return std::all_of(row, row + kKnots, [](double v) { return v == 0; }); };
    // An all-zero row ends the basis set. Row 0 is not tested: if it is zero, the first pivot is 0
    // and the region keeps its unfitted densities.
    const int n = allZero(B[1]) ? 1 : allZero(B[2]) ? 2 : 3;
    double M[3][3] = {}, R[3] = {};
    for (int i = 0; i < n; ++i) {
      for (int l = 0; l < n; ++l)
        for (int k = 0; k < kKnots; ++k) {
          const double w = IsPatchKnot(k) ? 1.0 : 0.5;
          // Normal equations of a weighted least-squares fit. Interpolated knots count half as
          // much as patch knots, and lambda adds the pull towards ref.
          M[i][l] += (w + ch.lambda * ch.v[k]) * W[k] * B[i][k] * B[l][k];
        }
      for (int k = 0; k < kKnots; ++k) {
        const double w = IsPatchKnot(k) ? 1.0 : 0.5;
        R[i] += W[k] * B[i][k] * (w * ch.y[k] + ch.lambda * ch.v[k] * ch.ref[k]);
      }
    }
    // Gauss-Jordan without row exchanges; a zero pivot keeps the unfitted
    // densities of the region.
    bool singular = false;
    for (int p = 0; p < n && !singular; ++p) {
      const double pivot = M[p][p];
      if (pivot == 0 || !std::isfinite(pivot)) {
        singular = true;
        break;
      }
      for (int l = 0; l < n; ++l) M[p][l] /= pivot;
      R[p] /= pivot;
      for (int i = 0; i < n; ++i) {
        if (i == p) continue;
        const double f = M[i][p];
        for (int l = 0; l < n; ++l) M[i][l] -= f * M[p][l];
        R[i] -= f * R[p];
      }
    }
    double coef[3] = {0, 0, 0};
    for (int i = 0; i < n && !singular; ++i) coef[i] = R[i];
    // Both fits use all 16 knots, but each region writes only its own eight.
    const int first = region == 0 ? 0 : 8;
    for (int k = first; k < first + 8; ++k) {
      double c1 = coef[1];
      // Limits the second term to 100 times the first. The test cannot hold when B[1][k] is 0, so
      // the division is defined.
      if (std::fabs(coef[1] * B[1][k]) > 100.0 * std::fabs(coef[0] * B[0][k]))
        c1 = std::copysign(std::fabs(100.0 * coef[0] * B[0][k] / B[1][k]), coef[1]);
      const double F = coef[0] * B[0][k] + c1 * B[1][k] + coef[2] * B[2][k];
      ch.F[k] = singular || !std::isfinite(F) ? ch.y[k] : F;
    }
  }
}

void DcsDensityModel::Floor(double F[kKnots]) {
  F[0] = std::max(F[0], 0.0);
  for (int k = 1; k < kKnots; ++k) F[k] = std::max(F[k], F[0]);
}

void DcsDensityModel::RemoveExtrema(double F[kKnots]) {
  double d[kKnots - 1];
  for (int k = 0; k < kKnots - 1; ++k) d[k] = F[k + 1] - F[k];
  // The nearer of two neighbours; on a tie the right one.
  const auto nearer = [](double self, double left, double right) {
    return std::fabs(self - right) > std::fabs(self - left) ? left : right;
  };
  // Handles knots 1 to 14 in pairs and leaves the end knots alone. A sign change between
  // neighbouring differences marks a peak or dip: in 0.2, 0.5, 0.4 the middle becomes 0.4, its
  // nearer neighbour. The differences are not updated, though later knots see values already
  // replaced.
  for (int i = 1; i <= 13; i += 2) {
    if (d[i - 1] * d[i] < 0) F[i] = nearer(F[i], F[i - 1], F[i + 1]);
    if (d[i] * d[i + 1] < 0) F[i + 1] = nearer(F[i + 1], F[i], F[i + 2]);
  }
}

void DcsDensityModel::Run(const uint8_t* datarf, const uint8_t* convert) {
  for (int c = 0; c < kChannels; ++c) {
    Channel ch{};
    std::memcpy(ch.D, D_[c], sizeof ch.D);
    const int s = a_[c] >= 0 && a_[c] <= 24 ? a_[c] : 0;
    // Layout: 2 sets of 4 channels, each with 25 selectable bases of 3 rows of 16 doubles (384
    // bytes).
    for (int set = 0; set < 2; ++set)
      for (int row = 0; row < 3; ++row)
        for (int k = 0; k < kKnots; ++k)
          ch.basis[set][row][k] = LE64d(datarf + set * 38400 + c * 9600 + s * 384 + row * 128 + 8 * k);
    const uint8_t* record = datarf + 76800 + c * 272;
    for (int k = 0; k < kKnots; ++k) {
      ch.ref[k] = LE64d(record + 8 * k);
      ch.v[k] = LE64d(record + 128 + 8 * k);
    }
    // Saved first, because the loop changes ch.v[0] itself to 1.
    const double v0 = ch.v[0];
    if (v0 != 0)
      for (double& v : ch.v) v /= v0;
    ch.gain = LE64d(record + 256);
    ch.threshold = LE64d(record + 264);
    ConvertPatches(ch, convert, c);
    FillKnots(ch);
    Regularise(ch);
    Fit(ch);
    Floor(ch.F);
    RemoveExtrema(ch.F);
    std::memcpy(F_[c], ch.F, sizeof ch.F);
  }
}

/*
 * Converts colours between XYZ, CIELAB, xyY, hue/chroma and IPT, and derives RGB matrices from
 * chromaticities. The functions keep no state between calls. The single-sample and array Lab
 * conversions are separate implementations with slightly different constants and clamping, so
 * their results need not agree to the last digit. The IPT and primaries routines rest on the
 * matrix products at the end of the file.
 */
#include "colour/cmm/cms_colour_maths.h"

#include <cmath>

#include "colour/cmm/icc_utils.h"

namespace {

// CIE constants as the colour model uses them (903.29, not 903.3).
constexpr float kKappa = 903.29f;
constexpr float kSlope = 7.787f;
constexpr float kOffset = 0.13793103f;  // 16/116
constexpr float kEpsilon = 0.008856f;
constexpr double kThird = 0.3333333333333333;
constexpr double kPiF = 3.1415929794311523;  // pi rounded to single precision

float CubeRoot(float v) { return float(std::pow(double(v), kThird)); }

// Undoes the Lab function: the cube above the threshold, the straight segment below. It tests the
// cube, not f: 0.5 gives 0.125, while 0.13793103 cubes to about 0.0026 and so takes the line,
// giving 0.
float LabCube(float f) {
  float f3 = f * f * f;
  return f3 > kEpsilon ? f3 : (f - kOffset) / kSlope;
}

}  // namespace

// Results stay in locals until the end, so xyz may be the same array as lab.
int CMS_LabToXYZ(const float lab[3], float xyz[3], const float w[3]) {
  float fy = (lab[0] + 16.0f) / 116.0f;
  float yr = fy * fy * fy;
  float Y, c;
  if (yr > kEpsilon) {
    Y = yr * w[1];
    c = CubeRoot(yr);
  } else {
    Y = lab[0] / kKappa * w[1];
    c = Y * kSlope + kOffset;
  }
  float X = LabCube(lab[1] / 500.0f + c) * w[0];
  float Z = LabCube(c - lab[2] / 200.0f) * w[2];
  xyz[0] = X;
  xyz[1] = Y;
  xyz[2] = Z;
  return 0;
}

// Divides by each white component, so all three must be non-zero.
void CMS_XYZToLab(const float xyz[3], float lab[3], const float w[3]) {
  float xr = xyz[0] / w[0], yr = xyz[1] / w[1], zr = xyz[2] / w[2];
  auto f = [](float t) { return t > kEpsilon ? CubeRoot(t) : kSlope * t + kOffset; };
  float L = yr > kEpsilon ? 116.0f * CubeRoot(yr) - 16.0f : yr * kKappa;
  float fx = f(xr), fy = f(yr), fz = f(zr);
  lab[0] = L;
  lab[1] = 500.0f * (fx - fy);
  lab[2] = 200.0f * (fy - fz);
}

void CMS_XYZToLabArray(float* s, int count, const float w[3]) {
  auto f = [](float t) {
    // The exponent and offset are shorter than kThird and kOffset; sharing the lambda of
    // CMS_XYZToLab would shift the last digits of the results.
    return double(t) > double(kEpsilon) ? float(std::pow(double(t), 0.333333)) : 7.787f * t + 0.137931f;
  };
  for (int i = 0; i < count; ++i, s += 4) {
    float fx = f(s[0] / w[0]), fy = f(s[1] / w[1]), fz = f(s[2] / w[2]);
    float L = 116.0f * fy - 16.0f;
    // Only L is clamped. A sample brighter than the white gets L = 100, but its a and b still come
    // from the unclamped values.
    s[0] = L < 0.0f ? 0.0f : L > 100.0f ? 100.0f : L;
    s[1] = 500.0f * (fx - fy);
    s[2] = 200.0f * (fy - fz);
  }
}

void CMS_LabToXYZArray(float* s, int count, const float w[3]) {
  // 0.20689271 is about the cube root of kEpsilon, so this compares f itself where LabCube
  // compares its cube.
  auto g = [](float f) { return f > 0.20689271f ? f * f * f : (f - kOffset) / kSlope; };
  for (int i = 0; i < count; ++i, s += 4) {
    float L = s[0];
    if (L < 0.0f) L = 0.0f;
    if (L > 100.0f) L = 100.0f;
    float Y, fy;
    // The L where the two branches meet: 903.29 * 0.008856.
    if (L > 7.9995365f) {
      fy = (L + 16.0f) / 116.0f;
      Y = fy * fy * fy;
    } else {
      Y = L / kKappa;
      fy = kSlope * Y + kOffset;
    }
    float X = w[0] * g(s[1] / 500.0f + fy);
    float Z = w[2] * g(fy - s[2] / 200.0f);
    s[0] = X;
    s[1] = w[1] * Y;
    s[2] = Z;
  }
}

// Equal signatures succeed without touching the samples, whatever the space; an unsupported pair
// answers 1 and also leaves them alone.
int CMS_ConvertXYZLab(float* samples, int count, uint32_t from, uint32_t to, const float white[3]) {
  if (from == to) return 0;
  if (from == icc_sig::kXyz && to == icc_sig::kLab) {
    CMS_XYZToLabArray(samples, count, white);
    return 0;
  }
  if (from == icc_sig::kLab && to == icc_sig::kXyz) {
    CMS_LabToXYZArray(samples, count, white);
    return 0;
  }
  return 1;
}

// Y = 1, x = 0.25, y = 0.5 gives XYZ 0.5, 1, 0.5. A zero y has no solution and leaves xyz
// unwritten.
int CMS_xyYToXYZ(float Y, float x, float y, float xyz[3]) {
  if (y == 0.0f) return -1;
  xyz[0] = x / y * Y;
  xyz[1] = Y;
  xyz[2] = (1.0f - x - y) / y * Y;
  return 0;
}

int CMS_ScaleByWhite(float v[3], const float src[3], const float dst[3]) {
  for (int i = 0; i < 3; ++i) v[i] = v[i] * (dst[i] / src[i]);
  return 0;
}

int CMS_ScaleByWhite(double v[3], const float src[3], const float dst[3]) {
  for (int i = 0; i < 3; ++i) v[i] = v[i] * (double(dst[i]) / double(src[i]));
  return 0;
}

// The axes get exact values, which CMS_HueChromaToAB compares for equality. Elsewhere negative
// angles move up by a full turn: a = 1, b = -1 gives about -0.25, returned as 1.75.
float CMS_HueAngle(float a, float b) {
  if (a == 0.0f) return b > 0.0f ? 0.5f : b < 0.0f ? 1.5f : -1.0f;
  if (b == 0.0f) return a > 0.0f ? 0.0f : 1.0f;
  float h = float(std::atan2(double(b), double(a)) / kPiF);
  return h < 0.0f ? h + 2.0f : h;
}

// The quarter turns are answered directly because the tangent is near zero or unbounded there.
int CMS_HueChromaToAB(float h, float C, float* a, float* b) {
  if (h == 0.0f) { *a = C; *b = 0.0f; return 0; }
  if (h == 0.5f) { *a = 0.0f; *b = C; return 0; }
  if (h == 1.0f) { *a = -C; *b = 0.0f; return 0; }
  if (h == 1.5f) { *a = 0.0f; *b = -C; return 0; }
  float d = float(std::tan(double(h) * kPiF));
  float A = float(std::sqrt(double(C * C / (d * d + 1.0f))));
  float B = A * d;
  // The tangent cannot tell opposite quadrants apart, so the hue decides the sign. For h = 0.75
  // and C = 1, d is about -1 and h is below 1, giving a = -0.707 and b = 0.707.
  bool positive;
  if (d > 0.0f)
    positive = h < 1.0f;
  else if (d < 0.0f)
    positive = h > 1.0f;
  else
    return 0;
  *a = positive ? A : -A;
  *b = positive ? B : -B;
  return 0;
}

float CMS_Chroma(const float ab[2]) { return float(std::sqrt(double(ab[0] * ab[0] + ab[1] * ab[1]))); }

// c scales the base, not the result: a = 2, b = 3, c = 0.5 gives 1.
float CMS_PowScaled(float a, float b, float c) { return float(std::pow(double(a) * double(c), double(b))); }

namespace {

constexpr double kM1[9] = {0.382226, 0.7075, -0.065, -0.228, 1.15, 0.0612, 0, 0, 0.9184};
constexpr double kM2[9] = {0.4, 0.4, 0.2, 4.455, -4.851, 0.396, 0.8056, 0.3572, -1.1628};
// kM2Inv and kM1Inv invert kM2 and kM1 to the digits given; change a matrix only together with its
// inverse.
constexpr double kM2Inv[9] = {1.0, 0.0975689305, 0.2052264332, 1.0, -0.1138764855,
                              0.1332171584, 1.0, 0.0326151099, -0.6768871831};
constexpr double kM1Inv[9] = {1.9138918425, -1.1774595466, 0.2139193097, 0.3794498609, 0.6361210638,
                              -0.0155339374, 0, 0, 1.0888501742};
// Brings values on a 0..100 scale back to it after the 0.43 power: cone values of 100, 100, 100
// give I = 100 and zero for the other two, whose rows in kM2 sum to 0.
constexpr double kIptScale = 13.804062195636826;  // 100^0.57

// pow gives NaN for a negative base with a fractional exponent, so the curve is mirrored through
// zero: -4 with exponent 0.5 gives -2.
double SignedPow(double v, double e) { return v >= 0.0 ? std::pow(v, e) : -std::pow(-v, e); }

}  // namespace

int CMS_XYZToIPT(const float xyz[3], float ipt[3]) {
  double in[3] = {xyz[0], xyz[1], xyz[2]}, lms[3], out[3];
  CMS_MulMatD(kM1, in, lms);
  for (double& v : lms) v = SignedPow(v, 0.43);
  CMS_MulMatD(kM2, lms, out);
  for (int i = 0; i < 3; ++i) ipt[i] = float(out[i] * kIptScale);
  return 0;
}

// Undoes the steps of CMS_XYZToIPT in reverse order; the exponent is 1 / 0.43.
int CMS_IPTToXYZ(const float ipt[3], float xyz[3]) {
  double in[3], lms[3], out[3];
  for (int i = 0; i < 3; ++i) in[i] = double(ipt[i]) / kIptScale;
  CMS_MulMatD(kM2Inv, in, lms);
  for (double& v : lms) v = SignedPow(v, 2.3255813953488373);
  CMS_MulMatD(kM1Inv, lms, out);
  for (int i = 0; i < 3; ++i) xyz[i] = float(out[i]);
  return 0;
}

int CMS_PrimariesToXYZMatrix(float xr, float yr, float xg, float yg, float xb, float yb, float xw, float yw,
                             float m[9]) {
  const float zr = 1.0f - xr - yr, zg = 1.0f - xg - yg, zb = 1.0f - xb - yb;
  const float p[9] = {xr, xg, xb, yr, yg, yb, zr, zg, zb};
  float inv[9];
  if (yw == 0.0f || ICC_InvertMatrix3(p, inv) != 0) return -1;
  // The white is scaled to Y = 1. Solving p * s = w gives the amount of each primary, and scaling
  // the columns of p by s makes RGB 1, 1, 1 map to exactly this white, up to rounding.
  const float w[3] = {xw / yw, 1.0f, (1.0f - xw - yw) / yw};
  float s[3];
  CMS_MulMatF(inv, w, s);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) m[3 * r + c] = s[c] * p[3 * r + c];
  return 0;
}

int CMS_PrimariesToRGBMatrix(float xr, float yr, float xg, float yg, float xb, float yb, float xw, float yw,
                             float m[9]) {
  float toXyz[9];
  if (CMS_PrimariesToXYZMatrix(xr, yr, xg, yg, xb, yb, xw, yw, toXyz) != 0) return -1;
  return ICC_InvertMatrix3(toXyz, m) != 0 ? -1 : 0;
}

// The product is finished in r before out is written, so out may be the same array as v.
void CMS_MulMatF(const float m[9], const float v[3], float out[3]) {
  float r[3];
  for (int i = 0; i < 3; ++i) r[i] = m[3 * i] * v[0] + m[3 * i + 1] * v[1] + m[3 * i + 2] * v[2];
  out[0] = r[0], out[1] = r[1], out[2] = r[2];
}

void CMS_MulMatD(const double m[9], const double v[3], double out[3]) {
  double r[3];
  for (int i = 0; i < 3; ++i) r[i] = m[3 * i] * v[0] + m[3 * i + 1] * v[1] + m[3 * i + 2] * v[2];
  out[0] = r[0], out[1] = r[1], out[2] = r[2];
}

// Sums in double and rounds once per component.
void CMS_MulMatFD(const float m[9], const double v[3], float out[3]) {
  for (int i = 0; i < 3; ++i)
    out[i] = float(double(m[3 * i]) * v[0] + double(m[3 * i + 1]) * v[1] + double(m[3 * i + 2]) * v[2]);
}

void CMS_MulMatFToD(const float m[9], const float v[3], double out[3]) {
  double r[3];
  for (int i = 0; i < 3; ++i)
    r[i] = double(m[3 * i]) * v[0] + double(m[3 * i + 1]) * v[1] + double(m[3 * i + 2]) * v[2];
  out[0] = r[0], out[1] = r[1], out[2] = r[2];
}

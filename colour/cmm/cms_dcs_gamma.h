#pragma once
// Calibration curves: per toner channel a response curve (the density each
// input level prints), a target curve (the density it should print) and the
// user's tone steps; the output curve maps each level to the level whose
// response density is nearest to its target density. All curves are natural
// cubic splines in single precision.

#include <cstdint>

class DcsSpline {
 public:
  static constexpr int kMaxKnots = 256;
  void SetKnots(int n, const float* x, const float* y);
  void SetY(int k, float y);
  int Count() const { return n_; }
  float X(int k) const { return x_[k]; }
  float Y(int k) const { return y_[k]; }
  float Evaluate(float x);

 private:
  void Prepare();
  int n_ = 0;
  float x_[kMaxKnots] = {};
  float y_[kMaxKnots] = {};
  float y2_[kMaxKnots] = {};
  bool dirty_ = true;
};

class DcsResponseCurve {
 public:
  static constexpr int kKnots = 16;
  static const uint8_t kLevels[kKnots];
  DcsResponseCurve();
  void SetDensities(const float y[kKnots]);
  float First() const { return y_[0]; }
  float Last() const { return y_[kKnots - 1]; }
  // R[0..255], rising.
  const float* Table();

 private:
  float y_[kKnots];
  DcsSpline spline_;
  float table_[256] = {};
  bool dirty_ = true;
};

class DcsTargetCurve {
 public:
  static constexpr int kKnots = 16;
  DcsTargetCurve();
  // Knot densities and parameters from a channel's 20 TARGETDENSITY bytes.
  void Load(const uint8_t record[20]);
  void SetRange(float start, float end);
  float KnotX(int k) const { return float(17 * k) / 255.0f; }
  float Knot(int k) const { return y_[k]; }
  void SetKnot(int k, float y);
  bool Clip() const { return clip_ != 0; }
  const float* Table();

  // Test access to the parameters.
  void SetParameters(int mode, int low, int high, int clip);

 private:
  float y_[kKnots];
  int mode_ = 1, low_ = 51, high_ = 255, clip_ = 0;
  float start_ = 0.0f, end_ = 0.0f;
  DcsSpline spline_;
  DcsSpline scratch_;
  float table_[256] = {};
  bool dirty_ = true;
};

class DcsAdjustCurve {
 public:
  // The offsets the three steps (at levels 51, 128, 204) add to a target
  // ending at density yL.
  void Build(const int steps[3], float yL);
  float Evaluate(float x) { return spline_.Evaluate(x); }

 private:
  DcsSpline spline_;
};

class DCS_Gamma {
 public:
  DCS_Gamma();
  // TARGETDENSITY (80 bytes), GRADATDENSITY (64 bytes), the density model's
  // fitted densities. Active pair afterwards: target set 2, response B.
  void Setup(const uint8_t* target, const uint8_t* gradation, const double fitted[4][16]);
  void SetCurveSource(uint32_t value);
  void SetSolidFix(uint32_t value);
  // steps[c][0..count-1] per channel, each limited to -3..3.
  void SetAdjustments(int count, const int32_t* const steps[4]);
  void GetCurves(uint8_t* const out[4]);

 private:
  void LoadTargets(int set);
  void Build();

  DcsResponseCurve responseA_[4], responseB_[4];
  DcsTargetCurve target1_[4], target2_[4];
  DcsAdjustCurve adjust_[4];
  int steps_[4][3] = {};
  bool setUp_ = false;
  bool useSet2_ = true;
  bool solidFix_ = false;
  uint8_t targetTable_[80] = {};
  uint8_t curves_[4][256] = {};
  bool current_ = false;
};

// The index of the entry of R[0..255] nearest to d; the higher on a tie.
int DCS_NearestLevel(const float* R, float d);

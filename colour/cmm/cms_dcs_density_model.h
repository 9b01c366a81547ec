#pragma once
// The calibration density model: seven measured patch densities per toner
// channel become the printer's response at 16 input levels, through the
// sensor conversion tables, interpolation, and a weighted least-squares fit
// to the printer configuration's basis curves that pulls toward reference
// densities when the measurement looks implausible.

#include <cstdint>

class DcsDensityModel {
 public:
  static constexpr int kChannels = 4, kPatches = 7, kKnots = 16;
  // Knot indices of the seven measured patches.
  static const int kPatchKnots[kPatches];

  // Measured densities (channel-major) and basis-set selectors.
  void SetMeasurements(const double densities[kChannels][kPatches], const int32_t selectors[kChannels]);
  // Runs the model on DATARF_C (77888 bytes) and CONVERT (14512 bytes).
  void Run(const uint8_t* datarf, const uint8_t* convert);

  const double (&Fitted() const)[kChannels][kKnots] { return F_; }

  // The stages, each over one channel's data (exposed for their tests).
  struct Channel {
    double D[kPatches];
    double Y[kPatches];
    double y[kKnots];
    double basis[2][3][kKnots];
    double ref[kKnots], v[kKnots], gain, threshold;
    double lambda;
    double F[kKnots];
  };
  static void ConvertPatches(Channel& ch, const uint8_t* convert, int c);
  static void FillKnots(Channel& ch);
  static void Regularise(Channel& ch);
  static void Fit(Channel& ch);
  static void Floor(double F[kKnots]);
  static void RemoveExtrema(double F[kKnots]);

 private:
  double D_[kChannels][kPatches] = {};
  int32_t a_[kChannels] = {};
  double F_[kChannels][kKnots] = {};
};

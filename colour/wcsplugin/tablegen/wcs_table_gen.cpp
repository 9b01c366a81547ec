// Builds the printer model tables of one plug-in build from the printer
// family's characterisation and writes them as a C++ source:
//
//   wcs_table_gen zexl|zexk OUTPUT.cpp
//
// Each family is characterised by the CIELAB colours of its paper, its three
// toners and their overprints; a print mode changes dot gain, chroma and the
// darkness of black. Device RGB becomes toner coverage (1 - value) with dot
// gain, and the colour is the Yule-Nielsen modified Neugebauer mix of the
// eight overprint colours. The forward table samples that model; the inverse
// table holds, for every node of its Lab grid, the device colour whose
// forward-table colour is nearest (minimum-distance clipping outside the
// gamut), found by damped Gauss-Newton on the forward table itself, so that
// the two tables invert each other as the plug-in uses them.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "colour/wcsplugin/wcs_tables.h"

namespace {

using Vec3 = std::array<double, 3>;

constexpr double kWhiteX = 96.42, kWhiteY = 100.0, kWhiteZ = 82.49;

// The model's own CIELAB formula and constants.
double LabF(double t) { return t > 0.008856 ? std::cbrt(t) : 7.78 * t + 0.13793103; }

Vec3 XyzToLab(const Vec3& xyz) {
  double fx = LabF(xyz[0] / kWhiteX), fy = LabF(xyz[1] / kWhiteY), fz = LabF(xyz[2] / kWhiteZ);
  double y = xyz[1] / kWhiteY;
  double l = y > 0.008856 ? 116.0 * std::cbrt(y) - 16.0 : 903.29 * y;
  return {l, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}

Vec3 LabToXyz(const Vec3& lab) {
  double fy = (lab[0] + 16.0) / 116.0;
  double fx = fy + lab[1] / 500.0, fz = fy - lab[2] / 200.0;
  auto inv = [](double f) { return f > 0.20689655 ? f * f * f : (f - 0.13793103) / 7.78; };
  return {kWhiteX * inv(fx), kWhiteY * inv(fy), kWhiteZ * inv(fz)};
}

// Overprint colours in the order paper, C, M, Y, C+M, C+Y, M+Y, C+M+Y.
struct Family {
  std::array<Vec3, 8> lab;
};

constexpr Family kFamilyL = {{{{94.5, 0.0, -2.5},
                                {56.0, -35.0, -48.0},
                                {49.0, 72.0, -4.0},
                                {88.0, -4.0, 88.0},
                                {26.0, 20.0, -46.0},
                                {51.0, -62.0, 25.0},
                                {48.0, 66.0, 46.0},
                                {17.0, 1.0, 1.0}}}};
constexpr Family kFamilyK = {{{{95.5, 0.5, -4.0},
                                {54.0, -38.0, -52.0},
                                {47.0, 76.0, -6.0},
                                {89.0, -6.0, 92.0},
                                {23.0, 25.0, -50.0},
                                {49.0, -68.0, 28.0},
                                {46.0, 70.0, 50.0},
                                {13.0, 0.5, 0.5}}}};

// Print modes: standard, fine, thick paper, coated paper, recycled paper,
// toner save.
struct Mode {
  double dot_gain;
  double chroma;
  double black_lift;
  double paper_lift;
  double yule_nielsen;
};
constexpr Mode kModes[zewcs::kTablePairCount] = {
    {0.22, 1.00, 0.0, 0.0, 1.7},  {0.18, 1.02, -1.0, 0.0, 1.7}, {0.26, 0.96, 1.5, -0.5, 1.8},
    {0.15, 1.08, -2.0, 0.8, 1.6}, {0.30, 0.92, 2.5, -1.0, 1.8}, {0.10, 0.80, 12.0, 0.0, 1.5},
};

class PrinterCharacter {
 public:
  PrinterCharacter(const Family& family, const Mode& mode) : mode_(mode) {
    for (int i = 0; i < 8; ++i) {
      Vec3 lab = family.lab[i];
      if (i == 0) {
        lab[0] += mode.paper_lift;
      } else {
        lab[1] *= mode.chroma;
        lab[2] *= mode.chroma;
      }
      if (i == 7) lab[0] += mode.black_lift;
      Vec3 xyz = LabToXyz(lab);
      for (int c = 0; c < 3; ++c) root_[i][c] = std::pow(xyz[c], 1.0 / mode.yule_nielsen);
    }
  }

  Vec3 Xyz(const Vec3& rgb) const {
    double k[3];
    for (int c = 0; c < 3; ++c) {
      double cover = 1.0 - std::clamp(rgb[c], 0.0, 1.0);
      k[c] = cover + mode_.dot_gain * cover * (1.0 - cover);
    }
    double c = k[0], m = k[1], y = k[2];
    const double w[8] = {(1 - c) * (1 - m) * (1 - y), c * (1 - m) * (1 - y), (1 - c) * m * (1 - y),
                         (1 - c) * (1 - m) * y,       c * m * (1 - y),       c * (1 - m) * y,
                         (1 - c) * m * y,             c * m * y};
    Vec3 out{};
    for (int ch = 0; ch < 3; ++ch) {
      double s = 0;
      for (int i = 0; i < 8; ++i) s += w[i] * root_[i][ch];
      out[ch] = std::pow(s, mode_.yule_nielsen);
    }
    return out;
  }

 private:
  Mode mode_;
  double root_[8][3];
};

// The forward table and the trilinear conversion the model does with it.
class ForwardTable {
 public:
  explicit ForwardTable(const PrinterCharacter& printer) : values_(zewcs::kForwardFloats) {
    size_t n = 0;
    for (int r = 0; r < 11; ++r)
      for (int g = 0; g < 11; ++g)
        for (int b = 0; b < 11; ++b) {
          Vec3 xyz = printer.Xyz({r / 10.0, g / 10.0, b / 10.0});
          for (int c = 0; c < 3; ++c) values_[n++] = static_cast<float>(xyz[c]);
        }
  }

  const std::vector<float>& values() const { return values_; }

  Vec3 Lab(const Vec3& rgb) const {
    int cell[3];
    double f[3];
    for (int c = 0; c < 3; ++c) {
      if (!(rgb[c] > 0)) {
        cell[c] = 0, f[c] = 0;
      } else if (rgb[c] >= 1) {
        cell[c] = 9, f[c] = 1;
      } else {
        cell[c] = static_cast<int>(rgb[c] * 10);
        f[c] = rgb[c] * 10 - cell[c];
      }
    }
    Vec3 xyz{};
    for (int corner = 0; corner < 8; ++corner) {
      int dr = corner >> 2 & 1, dg = corner >> 1 & 1, db = corner & 1;
      double w = (dr ? f[0] : 1 - f[0]) * (dg ? f[1] : 1 - f[1]) * (db ? f[2] : 1 - f[2]);
      size_t node = 121 * (cell[0] + dr) + 11 * (cell[1] + dg) + (cell[2] + db);
      for (int c = 0; c < 3; ++c) xyz[c] += w * values_[3 * node + c];
    }
    return XyzToLab(xyz);
  }

 private:
  std::vector<float> values_;
};

double Distance2(const Vec3& a, const Vec3& b) {
  double s = 0;
  for (int c = 0; c < 3; ++c) s += (a[c] - b[c]) * (a[c] - b[c]);
  return s;
}

// Damped Gauss-Newton inside the unit cube; a channel held at a face of the
// cube by the gradient takes no step.
Vec3 Invert(const ForwardTable& forward, const Vec3& target, Vec3 x) {
  double err = Distance2(forward.Lab(x), target);
  double lambda = 1e-3;
  for (int iteration = 0; iteration < 60 && err > 1e-10; ++iteration) {
    Vec3 lab = forward.Lab(x);
    double jac[3][3];  // jac[out][in]
    for (int in = 0; in < 3; ++in) {
      Vec3 xs = x;
      double h = x[in] + 1e-4 <= 1 ? 1e-4 : -1e-4;
      xs[in] += h;
      Vec3 ls = forward.Lab(xs);
      for (int out = 0; out < 3; ++out) jac[out][in] = (ls[out] - lab[out]) / h;
    }
    double a[3][3] = {}, g[3] = {};
    for (int i = 0; i < 3; ++i) {
      for (int out = 0; out < 3; ++out) g[i] += jac[out][i] * (lab[out] - target[out]);
      for (int j = 0; j < 3; ++j)
        for (int out = 0; out < 3; ++out) a[i][j] += jac[out][i] * jac[out][j];
    }
    bool held[3];
    for (int i = 0; i < 3; ++i) held[i] = (x[i] <= 0 && g[i] > 0) || (x[i] >= 1 && g[i] < 0);
    for (int i = 0; i < 3; ++i) {
      a[i][i] += lambda * a[i][i] + 1e-12;
      if (!held[i]) continue;
      for (int j = 0; j < 3; ++j) a[i][j] = a[j][i] = 0;
      a[i][i] = 1, g[i] = 0;
    }
    double det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
                 a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                 a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    if (std::fabs(det) < 1e-30) break;
    Vec3 step;
    for (int i = 0; i < 3; ++i) {
      double m[3][3];
      std::memcpy(m, a, sizeof m);
      for (int r = 0; r < 3; ++r) m[r][i] = -g[r];
      step[i] = (m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                 m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0])) /
                det;
    }
    Vec3 next;
    double moved = 0;
    for (int i = 0; i < 3; ++i) {
      next[i] = std::clamp(x[i] + step[i], 0.0, 1.0);
      moved += std::fabs(next[i] - x[i]);
    }
    double next_err = Distance2(forward.Lab(next), target);
    if (next_err < err) {
      x = next, err = next_err;
      lambda = std::max(lambda * 0.3, 1e-9);
      if (moved < 1e-9) break;
    } else {
      lambda *= 10;
      if (lambda > 1e8) break;
    }
  }
  return x;
}

struct Breakpoints {
  std::array<double, 24> axis[3];
};

// L* covers the printer's range evenly; a* and b* are denser near the
// neutral axis, where errors show most.
Breakpoints PlaceBreakpoints(const ForwardTable& forward) {
  Vec3 lo{1e9, 1e9, 1e9}, hi{-1e9, -1e9, -1e9};
  for (int r = 0; r <= 10; ++r)
    for (int g = 0; g <= 10; ++g)
      for (int b = 0; b <= 10; ++b) {
        Vec3 lab = forward.Lab({r / 10.0, g / 10.0, b / 10.0});
        for (int c = 0; c < 3; ++c) lo[c] = std::min(lo[c], lab[c]), hi[c] = std::max(hi[c], lab[c]);
      }
  Breakpoints bp;
  bp.axis[0][0] = 0, bp.axis[0][23] = 100;
  for (int j = 0; j < 22; ++j) bp.axis[0][j + 1] = lo[0] + (hi[0] - lo[0]) * j / 21.0;
  for (int c = 1; c < 3; ++c) {
    bp.axis[c][0] = -128, bp.axis[c][23] = 127;
    double neg = -(lo[c] - 2), pos = hi[c] + 2;
    for (int j = 0; j < 22; ++j) {
      double s = -1 + 2.0 * j / 21.0;
      double v = std::pow(std::fabs(s), 1.3);
      bp.axis[c][j + 1] = s < 0 ? -neg * v : pos * v;
    }
  }
  return bp;
}

void PutU32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void PutF32(std::vector<uint8_t>& out, size_t at, float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, 4);
  PutU32(out, at, bits);
}

std::vector<uint8_t> BuildInverse(const ForwardTable& forward) {
  using namespace zewcs;
  std::vector<uint8_t> lut(kLabGridLutSize, 0);
  PutU32(lut, kLabGridMarkOffset, kLabGridMark);
  Breakpoints bp = PlaceBreakpoints(forward);
  for (int c = 0; c < 3; ++c) {
    for (int i = 0; i < 24; ++i) PutF32(lut, kLabGridBreakpointOffset[c] + 4 * i, static_cast<float>(bp.axis[c][i]));
    PutF32(lut, kLabGridRangeOffset + 4 * c, static_cast<float>(bp.axis[c][23]));
    PutF32(lut, kLabGridRangeOffset + 12 + 4 * c, static_cast<float>(bp.axis[c][0]));
  }
  // The colour management module reads these as the paper and the solid
  // black of the table.
  for (int c = 0; c < 3; ++c) lut[kLabGridSecondTripleOffset + c] = 255;

  std::vector<std::pair<Vec3, Vec3>> seeds;  // (device, Lab) on the 0.2 grid
  for (int r = 0; r <= 5; ++r)
    for (int g = 0; g <= 5; ++g)
      for (int b = 0; b <= 5; ++b) {
        Vec3 rgb{r / 5.0, g / 5.0, b / 5.0};
        seeds.emplace_back(rgb, forward.Lab(rgb));
      }
  for (int i = 0; i < 24; ++i)
    for (int j = 0; j < 24; ++j) {
      Vec3 previous{-1, -1, -1};
      for (int k = 0; k < 24; ++k) {
        Vec3 target{bp.axis[0][i], bp.axis[1][j], bp.axis[2][k]};
        Vec3 start = seeds[0].first;
        double best = 1e300;
        for (const auto& [rgb, lab] : seeds) {
          double d = Distance2(lab, target);
          if (d < best) best = d, start = rgb;
        }
        Vec3 x = Invert(forward, target, start);
        if (previous[0] >= 0) {
          Vec3 y = Invert(forward, target, previous);
          if (Distance2(forward.Lab(y), target) < Distance2(forward.Lab(x), target)) x = y;
        }
        previous = x;
        size_t at = kLabGridNodeOffset + kLabGridPlaneStride * i + kLabGridRowStride * j + kLabGridNodeStride * k;
        for (int c = 0; c < 3; ++c) lut[at + c] = static_cast<uint8_t>(std::lround(255.0 * (1.0 - x[c])));
      }
    }
  return lut;
}

bool WriteSource(const std::string& path, const std::string& family_name,
                 const std::vector<std::vector<uint8_t>>& inverse, const std::vector<std::vector<float>>& forward) {
  FILE* out = std::fopen(path.c_str(), "w");
  if (!out) return false;
  std::fprintf(out, "// Generated by wcs_table_gen for the %s printer family; do not edit.\n\n", family_name.c_str());
  std::fprintf(out, "#include \"colour/wcsplugin/wcs_tables.h\"\n\nnamespace zewcs {\nnamespace {\n\n");
  for (size_t t = 0; t < inverse.size(); ++t) {
    // Octal escapes of three digits never run into the next character.
    std::fprintf(out, "alignas(4) const unsigned char kInverse%zu[%zu] =\n", t, inverse[t].size() + 1);
    for (size_t i = 0; i < inverse[t].size(); i += 32) {
      std::fputs("    \"", out);
      for (size_t j = i; j < std::min(i + 32, inverse[t].size()); ++j) std::fprintf(out, "\\%03o", inverse[t][j]);
      std::fputs("\"\n", out);
    }
    std::fputs(";\n\n", out);
    std::fprintf(out, "const float kForward%zu[%zu] = {\n", t, forward[t].size());
    for (size_t i = 0; i < forward[t].size(); i += 3)
      std::fprintf(out, "    %af, %af, %af,\n", forward[t][i], forward[t][i + 1], forward[t][i + 2]);
    std::fputs("};\n\n", out);
  }
  std::fputs("}  // namespace\n\nextern const WcsTablePair kWcsTablePairs[kTablePairCount] = {\n", out);
  for (size_t t = 0; t < inverse.size(); ++t) std::fprintf(out, "    {kInverse%zu, kForward%zu},\n", t, t);
  std::fputs("};\n\n}  // namespace zewcs\n", out);
  bool ok = std::ferror(out) == 0;
  return std::fclose(out) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || (std::strcmp(argv[1], "zexl") != 0 && std::strcmp(argv[1], "zexk") != 0)) {
    std::fprintf(stderr, "usage: wcs_table_gen zexl|zexk OUTPUT.cpp\n");
    return 2;
  }
  const Family& family = std::strcmp(argv[1], "zexl") == 0 ? kFamilyL : kFamilyK;
  std::vector<std::vector<uint8_t>> inverse;
  std::vector<std::vector<float>> forward;
  for (const Mode& mode : kModes) {
    ForwardTable table(PrinterCharacter(family, mode));
    inverse.push_back(BuildInverse(table));
    forward.push_back(table.values());
  }
  std::string tmp = std::string(argv[2]) + ".tmp";
  if (!WriteSource(tmp, argv[1], inverse, forward) || std::rename(tmp.c_str(), argv[2]) != 0) {
    std::fprintf(stderr, "wcs_table_gen: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}

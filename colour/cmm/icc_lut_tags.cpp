/*
 * Reads ICC lookup-table tags and runs pixels of four floats through them in place. The lut8/lut16
 * form converts pixels to table units, passes them through input tables, CLUT and output tables,
 * and converts back. The lutAtoB/lutBtoA form works on values scaled to 0..1 and runs optional
 * curves, matrix and CLUT in an order fixed by the tag's direction when it is read. A holder picks
 * the form from the signature, owns it and drops it if reading or setup fails, so half-filled
 * objects do not stay in use.
 */
#include "colour/cmm/icc_lut_tags.h"

#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kMft1 = ICC_Sig("mft1");
constexpr uint32_t kMft2 = ICC_Sig("mft2");
constexpr uint32_t kMAB = ICC_Sig("mAB ");
constexpr uint32_t kMBA = ICC_Sig("mBA ");

// The end values are given explicitly so that they come out exact whatever the scaled product
// rounds to. NaN fails both comparisons and returns the scaled value, still NaN.
float Clamp(float v, float lo, float hi, float loOut, float hiOut, float scaled) {
  return v <= lo ? loOut : v >= hi ? hiOut : scaled;
}

// Rounds up to a multiple of four: 46 becomes 48, and 48 stays 48.
uint32_t Align4(uint32_t v) { return (v + 3u) & ~3u; }

}  // namespace

// ---- table units -----------------------------------------------------------

void ICC_EncodeLabLegacy(float* px, int count, int precision) {
  // One-byte tables span 0..255 and two-byte tables 0..65535. The fourth float of each pixel is
  // left alone.
  const bool narrow = precision == 1;
  for (int i = 0; i < count; ++i, px += 4) {
    const float L = px[0];
    if (narrow) {
      px[0] = Clamp(L, 0.0f, 100.0f, 0.0f, 255.0f, L * 2.55f);
      for (int c = 1; c < 3; ++c) px[c] = Clamp(px[c], -128.0f, 127.0f, 0.0f, 255.0f, px[c] + 128.0f);
    } else {
      // In this encoding L = 100 is 65280, not 65535; full scale is reached at 100.390625.
      // Likewise a and b use steps of 1/256, so 0 maps to 32768.
      px[0] = Clamp(L, 0.0f, 100.390625f, 0.0f, 65535.0f, L * 652.8f);
      for (int c = 1; c < 3; ++c)
        px[c] = Clamp(px[c], -128.0f, 127.99609375f, 0.0f, 65535.0f, (px[c] + 128.0f) * 256.0f);
    }
  }
}

// Differs from the legacy form only for two-byte tables: L = 100 is 65535, and a or b = 0 is 128 *
// 257 = 32896.
void ICC_EncodeLabV4(float* px, int count, int precision) {
  if (precision == 1) {
    ICC_EncodeLabLegacy(px, count, 1);
    return;
  }
  for (int i = 0; i < count; ++i, px += 4) {
    const float L = px[0];
    px[0] = Clamp(L, 0.0f, 100.0f, 0.0f, 65535.0f, L * 655.35f);
    for (int c = 1; c < 3; ++c)
      px[c] = Clamp(px[c], -128.0f, 127.0f, 0.0f, 65535.0f, (px[c] + 128.0f) * 257.0f);
  }
}

// XYZ 1.0 maps to 128 or 32768, so the tables reach just below 2.0; the two tops are 255 / 128 and
// 65535 / 32768. Any other precision leaves the pixels unchanged.
void ICC_EncodeXYZ(float* px, int count, int precision) {
  if (precision != 1 && precision != 2) return;
  const bool narrow = precision == 1;
  const float top = narrow ? 1.992188f : 1.999969f, max = narrow ? 255.0f : 65535.0f;
  const float scale = narrow ? 128.0f : 32768.0f;
  for (int i = 0; i < count; ++i, px += 4)
    for (int c = 0; c < 3; ++c) {
      const float v = px[c];
      px[c] = v >= top ? max : v <= 0.0f ? 0.0f : v * scale;
    }
}

void ICC_EncodeDevice(float* px, int count, int precision) {
  const float max = precision == 1 ? 255.0f : 65535.0f;
  // Covers all four floats of every pixel, whether or not the colour space uses the fourth.
  for (int i = 0; i < 4 * count; ++i) {
    const float v = px[i];
    px[i] = v >= 1.0f ? max : v <= 0.0f ? 0.0f : v * max;
  }
}

void ICC_EncodeForTable(uint32_t space, float* px, int count, int precision, bool v4Lab) {
  if (space == icc_sig::kLab) {
    if (v4Lab)
      ICC_EncodeLabV4(px, count, precision);
    else
      ICC_EncodeLabLegacy(px, count, precision);
  } else if (space == icc_sig::kXyz) {
    ICC_EncodeXYZ(px, count, precision);
  } else {
    // Every space other than Lab and XYZ is taken as device values in 0..1.
    ICC_EncodeDevice(px, count, precision);
  }
}

// Undoes the legacy encoding without clamping. The L factors are 100 / 255 and 100 / 65280, so
// 65280 gives 100. Unlike the encoder it also clears the fourth float.
void ICC_DecodeLabLegacy(float* px, int count, int precision) {
  for (int i = 0; i < count; ++i, px += 4) {
    if (precision == 1) {
      px[0] = px[0] * 0.39215687f;
      px[1] = px[1] - 128.0f;
      px[2] = px[2] - 128.0f;
    } else {
      px[0] = px[0] * 0.0015318628f;
      px[1] = (px[1] - 32768.0f) / 256.0f;
      px[2] = (px[2] - 32768.0f) / 256.0f;
    }
    px[3] = 0.0f;
  }
}

void ICC_DecodeLabV4(float* px, int count, int precision) {
  if (precision == 1) {
    ICC_DecodeLabLegacy(px, count, 1);
    return;
  }
  for (int i = 0; i < count; ++i, px += 4) {
    // The factor is 100 / 65535, and 32896 is the code for a or b = 0.
    px[0] = px[0] * 0.0015259022f;
    px[1] = (px[1] - 32896.0f) / 257.0f;
    px[2] = (px[2] - 32896.0f) / 257.0f;
    px[3] = 0.0f;
  }
}

void ICC_DecodeXYZ(float* px, int count, int precision) {
  const bool wide = precision == 2;
  const float max = wide ? 65535.0f : 255.0f, top = wide ? 1.999969f : 1.992188f;
  const float scale = wide ? 32768.0f : 128.0f;
  for (int i = 0; i < count; ++i, px += 4) {
    for (int c = 0; c < 3; ++c) {
      const float v = px[c];
      // Full scale returns the same top value the encoder clamps at, so both ends survive a round
      // trip.
      px[c] = v >= max ? top : v <= 0.0f ? 0.0f : v / scale;
    }
    px[3] = 0.0f;
  }
}

void ICC_DecodeRGB(float* px, int count, int precision) {
  const float max = precision == 1 ? 255.0f : 65535.0f;
  for (int i = 0; i < count; ++i, px += 4) {
    for (int c = 0; c < 3; ++c) px[c] = px[c] / max;
    px[3] = 0.0f;
  }
}

void ICC_DecodeGray(float* px, int count, int precision) {
  const float max = precision == 1 ? 255.0f : 65535.0f;
  for (int i = 0; i < count; ++i, px += 4) {
    px[0] = px[0] / max;
    // Only the first channel carries grey; the others are cleared so that no leftovers from the
    // input pixel remain.
    px[1] = px[2] = px[3] = 0.0f;
  }
}

void ICC_DecodeAll(float* px, int count, int precision) {
  const float max = precision == 1 ? 255.0f : 65535.0f;
  for (int i = 0; i < 4 * count; ++i) px[i] = px[i] / max;
}

// Spaces not named here, CMYK among them, keep all four channels, while the named ones have their
// unused channels cleared.
void ICC_DecodeFromTable(uint32_t space, float* px, int count, int precision, bool v4Lab) {
  using namespace icc_sig;
  if (space == kCmy || space == kRgb)
    ICC_DecodeRGB(px, count, precision);
  else if (space == kGray)
    ICC_DecodeGray(px, count, precision);
  else if (space == kLab)
    v4Lab ? ICC_DecodeLabV4(px, count, precision) : ICC_DecodeLabLegacy(px, count, precision);
  else if (space == kXyz)
    ICC_DecodeXYZ(px, count, precision);
  else
    ICC_DecodeAll(px, count, precision);
}

void ICC_ApplyLutMatrix(const float m[12], float* px, int count) {
  for (int i = 0; i < count; ++i, px += 4) {
    // All three inputs are copied first because the results overwrite them. Coefficients 0 to 8
    // are the rows and 9 to 11 the offsets added to each row.
    const float x = px[0], y = px[1], z = px[2];
    px[0] = m[0] * x + m[1] * y + m[2] * z + m[9];
    px[1] = m[3] * x + m[4] * y + m[5] * z + m[10];
    px[2] = m[6] * x + m[7] * y + m[8] * z + m[11];
  }
}

// ---- white shortcut --------------------------------------------------------

void ICC_ttpLutBase::ApplyWhiteChecked(uint32_t inSpace, float* px, int count, uint32_t outSpace) const {
  using namespace icc_sig;
  // The shortcut applies only from Lab or XYZ to CMY, CMYK or RGB; any other pair goes straight to
  // the normal path.
  const bool pcsIn = inSpace == kLab || inSpace == kXyz;
  float white[4];
  bool knownOut = true;
  if (outSpace == kCmy || outSpace == kCmyk) {
    // White is no ink at all for the ink spaces and full light for RGB.
    white[0] = white[1] = white[2] = white[3] = 0.0f;
  } else if (outSpace == kRgb) {
    white[0] = white[1] = white[2] = 1.0f;
    white[3] = 0.0f;
  } else {
    knownOut = false;
  }
  if (!pcsIn || !knownOut) {
    Apply(inSpace, px, count, outSpace);
    return;
  }
  auto isWhite = [inSpace](const float* p) {
    // Accepts Lab within 1 of (100, 0, 0), limits excluded. The XYZ test below accepts values
    // within 0.001 of the D50 white point (0.9642, 1, 0.8249).
    if (inSpace == kLab) return p[0] > 99.0f && p[0] < 101.0f && p[1] > -1.0f && p[1] < 1.0f && p[2] > -1.0f && p[2] < 1.0f;
    return p[0] > 0.9632f && p[0] < 0.9652f && p[1] > 0.999f && p[1] < 1.001f && p[2] > 0.8239f && p[2] < 0.8259f;
  };
  // Pixels are independent, so runs of non-white pixels go through in one
  // call with the same results as one pixel at a time.
  int runStart = 0;
  // The extra pass at i == count flushes the last run. With five pixels and white at index 2,
  // pixels 0 and 1 are evaluated together, pixel 2 is overwritten, and pixels 3 and 4 go through
  // at the end.
  for (int i = 0; i <= count; ++i) {
    const bool end = i == count;
    // The end test comes first so that isWhite never reads past the last pixel.
    if (end || isWhite(px + 4 * i)) {
      if (i > runStart) Apply(inSpace, px + 4 * runStart, i - runStart, outSpace);
      if (!end) std::memcpy(px + 4 * i, white, sizeof white);
      runStart = i + 1;
    }
  }
}

// ---- lut8 / lut16 ----------------------------------------------------------

uint32_t ICC_ttpLut8_16::ReadFrom(ICC_Source& src) {
  uint32_t sig = src.PeekU32();
  if (sig != kMft1 && sig != kMft2) return 0;
  if (!ReadHeader(src, sig)) return 0;
  uint8_t i = 0, o = 0, g = 0, pad = 0;
  if (!src.ReadU8(i) || !src.ReadU8(o) || !src.ReadU8(g) || !src.ReadU8(pad)) return 0;
  float m[9];
  for (float& e : m)
    if (!src.ReadS15Fixed16(e)) return 0;
  // The one-byte form has no count fields and always uses 256 entries per channel.
  uint16_t n = 256, mOut = 256;
  const int p = sig == kMft1 ? 1 : 2;
  if (p == 2 && (!src.ReadU16(n) || !src.ReadU16(mOut))) return 0;
  // All counts are checked before anything is stored or loaded, so an oversized tag leaves the
  // object unchanged up to this point apart from its header.
  if (i > kMaxChannels || o > kMaxChannels || n > kMaxEntries || mOut > kMaxEntries || g > kMaxGridPoints) return 0;
  for (int k = 0; k < 9; ++k) matrix[k] = m[k];
  // This tag holds only a 3x3 matrix, so the offsets that ICC_ApplyLutMatrix adds must be zero.
  matrix[9] = matrix[10] = matrix[11] = 0.0f;
  precision = p;
  inputChannels = i;
  outputChannels = o;
  // Header 8, channel and grid bytes 4 and matrix 36 make 48; the two table lengths of the
  // two-byte form add 4.
  uint32_t total = p == 1 ? 48 : 52;
  // The three loads share one source and each continues where the last stopped, so their order is
  // the order in the tag.
  uint32_t got = inputTables.Load(src, n, p, i);
  if (!got) return 0;
  total += got;
  got = clut.LoadUniform(src, i, o, g, p);
  if (!got) return 0;
  total += got;
  got = outputTables.Load(src, mOut, p, o);
  if (!got) return 0;
  total += got;
  size = total;
  return total;
}

// Returns a new array owned by the caller, or null, in which case outSize is not written.
uint8_t* ICC_ttpLut8_16::Serialize(uint32_t* outSize) const {
  if (size == 0 || inputChannels == 0 || outputChannels == 0) return nullptr;
  const uint32_t head = precision == 1 ? 48 : 52;
  const uint32_t p = uint32_t(precision);
  // Summed in 64 bits so that it cannot wrap into a false match. One-byte tables with 768, 14739
  // and 768 entries need 48 + 16275 = 16323 bytes.
  const uint64_t need = head + p * (uint64_t(inputTables.EntryCount()) + uint64_t(clut.NodeCount()) +
                                    uint64_t(outputTables.EntryCount()));
  // The declared size must describe exactly what the tables hold.
  if (need != size) return nullptr;
  uint8_t* out = new uint8_t[size]();
  WriteHeader(out);
  out[8] = inputChannels;
  out[9] = outputChannels;
  out[10] = uint8_t(clut.GridPoints(0));
  out[11] = 0;
  for (int k = 0; k < 9; ++k) ICC_WriteS15Fixed16(matrix[k], out + 12 + 4 * k);
  if (precision == 2) {
    // The tables report entries over all channels, while the tag stores entries per channel. Zero
    // channels were refused above, so the division is defined.
    ICC_StoreBE16(out + 48, uint16_t(inputTables.EntryCount() / inputChannels));
    ICC_StoreBE16(out + 50, uint16_t(outputTables.EntryCount() / outputChannels));
  }
  // Each writer returns the bytes it wrote, which places the next block directly behind it.
  uint32_t at = head;
  at += inputTables.WriteEntries(out + at);
  at += clut.WriteNodes(out + at);
  at += outputTables.WriteEntries(out + at);
  *outSize = size;
  return out;
}

void ICC_ttpLut8_16::Apply(uint32_t inSpace, float* px, int count, uint32_t outSpace) const {
  // The matrix is used for XYZ input only, and before encoding, because it works on real XYZ
  // values and not on table units.
  if (inSpace == icc_sig::kXyz) ICC_ApplyLutMatrix(matrix, px, count);
  ICC_EncodeForTable(inSpace, px, count, precision, false);
  // From here to the decode all values stay in table units, so the encode and decode precision
  // must match that of the tables.
  inputTables.Evaluate(px, count);
  clut.Evaluate(inSpace, px, count);
  outputTables.Evaluate(px, count);
  ICC_DecodeFromTable(outSpace, px, count, precision, false);
}

// Takes the CLUT alone, without matrix, input tables or output tables, for values that need no
// shaping by them.
void ICC_ttpLut8_16::ApplyClutOnly(uint32_t inSpace, float* px, int count, uint32_t outSpace) const {
  ICC_EncodeForTable(inSpace, px, count, precision, false);
  clut.Evaluate(inSpace, px, count);
  ICC_DecodeFromTable(outSpace, px, count, precision, false);
}

int ICC_ttpLut8_16::Init(int prec, uint8_t inputs, uint8_t outputs, uint8_t gridPoints) {
  typeSignature = prec == 1 ? kMft1 : kMft2;
  precision = prec == 1 ? 1 : 2;
  reserved = 0;
  inputChannels = inputs;
  outputChannels = outputs;
  // Identity matrix with zero offsets, so XYZ input is unchanged until a matrix is set.
  for (int k = 0; k < 12; ++k) matrix[k] = (k == 0 || k == 4 || k == 8) ? 1.0f : 0.0f;
  if (inputs > kMaxChannels || outputs > kMaxChannels) return 1;
  if (inputTables.InitIdentity(precision, inputs, 2) || outputTables.InitIdentity(precision, outputs, 2) ||
      clut.InitGrid(precision, inputs, outputs, gridPoints))
    return 1;
  // Uses the same sum that Serialize checks, so a freshly initialised table can be written out.
  size = uint32_t(precision) * uint32_t(inputTables.EntryCount() + outputTables.EntryCount() + clut.NodeCount()) +
         (precision == 1 ? 48 : 52);
  return 0;
}

int ICC_ttpLut8_16::CopyTo(ICC_ttpLut8_16& t) const {
  // The bitwise or makes all three copies run even if an earlier one fails; the combined result is
  // reported at the end.
  int failed = clut.CopyTo(t.clut) | inputTables.CopyTo(t.inputTables) | outputTables.CopyTo(t.outputTables);
  t.inputChannels = inputChannels;
  t.outputChannels = outputChannels;
  t.precision = precision;
  t.typeSignature = typeSignature;
  t.size = size;
  std::memcpy(t.matrix, matrix, sizeof matrix);
  return failed ? 1 : 0;
}

// ---- lutAtoB / lutBtoA -----------------------------------------------------

uint32_t ICC_ttpLutAtoB_BtoA::ReadCurveSet(ICC_Source& tag, uint32_t offset, ICC_supCurve* set, int n) {
  // Curves are stored one after another, each starting on a multiple of four. Three 14-byte curves
  // at offset 32 start at 32, 48 and 64, and the returned span is 48, padding included.
  uint32_t pos = offset;
  for (int k = 0; k < n; ++k) {
    ICC_Source at = tag.From(pos);
    // A curve that cannot be read leaves its holder empty; the next one is
    // looked for at the same place.
    uint32_t got = at.Valid() ? set[k].ReadFrom(at) : 0;
    pos = Align4(pos + got);
  }
  return pos - offset;
}

uint32_t ICC_ttpLutAtoB_BtoA::ReadFrom(ICC_Source& src) {
  const uint32_t sig = src.PeekU32();
  if (sig != kMAB && sig != kMBA) return 0;
  if (!ReadHeader(src, sig)) return 0;
  uint8_t i = 0, o = 0;
  uint32_t offB = 0, offMatrix = 0, offM = 0, offClut = 0, offA = 0;
  if (!src.ReadU8(i) || !src.ReadU8(o) || !src.Skip(2) || !src.ReadU32(offB) || !src.ReadU32(offMatrix) ||
      !src.ReadU32(offM) || !src.ReadU32(offClut) || !src.ReadU32(offA))
    return 0;
  if (i > kMaxChannels || o > kMaxChannels) return 0;
  inputChannels = i;
  outputChannels = o;
  precision = 0;
  const bool aToB = sig == kMAB;
  // The direction is fixed once here; Apply later calls through this pointer, and a null pointer
  // marks an object that cannot be evaluated.
  run = aToB ? &ICC_ttpLutAtoB_BtoA::RunAtoB : &ICC_ttpLutAtoB_BtoA::RunBtoA;
  // B and M curves sit on the connection-space side and A curves on the device side, so the
  // channel counts swap with the direction.
  const int nB = aToB ? o : i, nM = aToB ? o : i, nA = aToB ? i : o;
  // Header 8, channel bytes with padding 4 and five offsets 20. An offset of zero means that the
  // element is absent.
  uint32_t total = 32;
  if (offB) total += ReadCurveSet(src, offB, curvesB, nB);
  if (offMatrix) {
    ICC_Source at = src.From(offMatrix);
    float m[12];
    // The matrix is read into a local first, so a partly read one never replaces the current
    // values.
    bool ok = at.Valid();
    for (int k = 0; ok && k < 12; ++k) ok = at.ReadS15Fixed16(m[k]);
    // An unreadable matrix is left out like an unreadable curve.
    if (ok) {
      std::memcpy(matrix, m, sizeof m);
      total += 48;
    }
  }
  if (offM) total += ReadCurveSet(src, offM, curvesM, nM);
  if (offClut) {
    ICC_Source at = src.From(offClut);
    uint32_t got = at.Valid() ? clut.LoadCLUT(at, i, o) : 0;
    // Unlike a curve or matrix, an offset to an unreadable CLUT fails the whole tag.
    if (!got) {
      run = nullptr;
      return 0;
    }
    total += got;
  }
  if (offA) total += ReadCurveSet(src, offA, curvesA, nA);
  size = total;
  return total;
}

void ICC_ttpLutAtoB_BtoA::ApplyCurves(const ICC_supCurve* set, int n, float* px, int count) {
  if (!Present(set)) return;
  // Channel k starts at px + k and steps a whole pixel. The result is ignored on purpose of
  // position: an empty holder returns 1 without touching its channel, which then passes through
  // unchanged.
  for (int k = 0; k < n; ++k) set[k].Apply(px + k, count, 4);
}

// The CLUT works in node units, so values are scaled up from 0..1 and back down afterwards. With
// one-byte nodes, 0.5 is looked up as 127.5. A table without inputs means no CLUT, and the pixels
// pass through.
void ICC_ttpLutAtoB_BtoA::ApplyClut(uint32_t inSpace, float* px, int count) const {
  if (clut.InputCount() == 0) return;
  const float max = float(clut.MaxValue());
  for (int p = 0; p < count; ++p)
    for (int c = 0; c < inputChannels; ++c) px[4 * p + c] = px[4 * p + c] * max;
  clut.Evaluate(inSpace, px, count);
  // Scaling back covers the output channels, which may differ in number from the inputs scaled
  // above.
  for (int p = 0; p < count; ++p)
    for (int c = 0; c < outputChannels; ++c) px[4 * p + c] = px[4 * p + c] / max;
}

// Order: A curves, CLUT, M curves, matrix, B curves. The channel count changes at the CLUT, so
// only the A curves use the input count.
void ICC_ttpLutAtoB_BtoA::RunAtoB(uint32_t inSpace, float* px, int count) const {
  ApplyCurves(curvesA, inputChannels, px, count);
  ApplyClut(inSpace, px, count);
  ApplyCurves(curvesM, outputChannels, px, count);
  if (HasMatrix()) ICC_ApplyLutMatrix(matrix, px, count);
  ApplyCurves(curvesB, outputChannels, px, count);
}

// The mirror image of RunAtoB: everything before the CLUT uses the input count and only the A
// curves use the output count.
void ICC_ttpLutAtoB_BtoA::RunBtoA(uint32_t inSpace, float* px, int count) const {
  ApplyCurves(curvesB, inputChannels, px, count);
  if (HasMatrix()) ICC_ApplyLutMatrix(matrix, px, count);
  ApplyCurves(curvesM, inputChannels, px, count);
  ApplyClut(inSpace, px, count);
  ApplyCurves(curvesA, outputChannels, px, count);
}

void ICC_ttpLutAtoB_BtoA::Apply(uint32_t inSpace, float* px, int count, uint32_t outSpace) const {
  if (!run) return;
  if (inSpace == icc_sig::kLab) {
    // The two-byte v4 encoding divided by 65535 brings Lab into the 0..1 range of the curves: L =
    // 50 becomes 0.5, and a = 0 becomes 32896 / 65535, about 0.502. The output side reverses this.
    ICC_EncodeLabV4(px, count, 2);
    for (int p = 0; p < count; ++p)
      for (int c = 0; c < inputChannels; ++c) px[4 * p + c] = float(double(px[4 * p + c]) / 65535.0);
  }
  (this->*run)(inSpace, px, count);
  if (outSpace == icc_sig::kLab) {
    for (int p = 0; p < count; ++p)
      for (int c = 0; c < outputChannels; ++c) px[4 * p + c] = float(double(px[4 * p + c]) * 65535.0);
    ICC_DecodeLabV4(px, count, 2);
  }
}

int ICC_ttpLutAtoB_BtoA::CopyTo(ICC_ttpLutAtoB_BtoA& t) const {
  // Without a processing order nothing was read successfully, so there is nothing valid to copy.
  if (!run) return 1;
  for (int k = 0; k < 16; ++k) {
    if (curvesA[k].CopyTo(t.curvesA[k]) || curvesM[k].CopyTo(t.curvesM[k]) || curvesB[k].CopyTo(t.curvesB[k]))
      return 1;
  }
  // A tag without a CLUT is valid, so its absence is not a failure.
  if (clut.NodeCount() > 0 && clut.CopyTo(t.clut)) return 1;
  std::memcpy(t.matrix, matrix, sizeof matrix);
  t.inputChannels = inputChannels;
  t.outputChannels = outputChannels;
  t.precision = precision;
  t.typeSignature = typeSignature;
  t.reserved = reserved;
  t.size = size;
  t.run = run;
  return 0;
}

// ---- holder ----------------------------------------------------------------

uint32_t ICC_supLut::ReadFrom(ICC_Source& src) {
  // The old table is dropped first, so a failed read leaves the holder empty and not with its
  // former content.
  Clear();
  const uint32_t sig = src.PeekU32();
  if (sig == kMAB || sig == kMBA) {
    lutAtoB_ = std::make_unique<ICC_ttpLutAtoB_BtoA>();
    uint32_t got = lutAtoB_->ReadFrom(src);
    if (got) current_ = lutAtoB_.get(); else lutAtoB_.reset();
    return got;
  }
  if (sig == kMft1 || sig == kMft2) {
    lut8_16_ = std::make_unique<ICC_ttpLut8_16>();
    uint32_t got = lut8_16_->ReadFrom(src);
    if (got) current_ = lut8_16_.get(); else lut8_16_.reset();
    return got;
  }
  return 0;
}

// An empty holder returns 1 and leaves the pixels untouched.
int ICC_supLut::Apply(uint32_t inSpace, float* px, int count, uint32_t outSpace) const {
  if (!current_) return 1;
  current_->Apply(inSpace, px, count, outSpace);
  return 0;
}

int ICC_supLut::ApplyWhiteChecked(uint32_t inSpace, float* px, int count, uint32_t outSpace) const {
  if (!current_) return 1;
  current_->ApplyWhiteChecked(inSpace, px, count, outSpace);
  return 0;
}

int ICC_supLut::InitLut8_16(int precision, uint8_t inputs, uint8_t outputs, uint8_t gridPoints) {
  Clear();
  lut8_16_ = std::make_unique<ICC_ttpLut8_16>();
  if (lut8_16_->Init(precision, inputs, outputs, gridPoints)) {
    lut8_16_.reset();
    return 1;
  }
  current_ = lut8_16_.get();
  return 0;
}

int ICC_supLut::SetClutNode(const int* coordinates, const int* values) {
  // Nodes can be set only in the lut8/lut16 form; a lutAtoB/lutBtoA table or an empty holder
  // reports 1.
  return lut8_16_ ? lut8_16_->SetClutNode(coordinates, values) : 1;
}

int ICC_supLut::GetClutNode(const int* coordinates, int* values) const {
  return lut8_16_ ? lut8_16_->GetClutNode(coordinates, values) : 1;
}

int ICC_supLut::CopyTo(ICC_supLut& t) const {
  // Cleared before the source is examined, so the target must be another holder. An empty source
  // gives an empty target and success, and a failed copy also leaves the target empty.
  t.Clear();
  if (lut8_16_) {
    t.lut8_16_ = std::make_unique<ICC_ttpLut8_16>();
    if (lut8_16_->CopyTo(*t.lut8_16_)) {
      t.Clear();
      return 1;
    }
    t.current_ = t.lut8_16_.get();
  } else if (lutAtoB_) {
    t.lutAtoB_ = std::make_unique<ICC_ttpLutAtoB_BtoA>();
    if (lutAtoB_->CopyTo(*t.lutAtoB_)) {
      t.Clear();
      return 1;
    }
    t.current_ = t.lutAtoB_.get();
  }
  return 0;
}

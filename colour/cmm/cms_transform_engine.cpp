/*
 * Turns a chain of colour profiles into tables of sampled colours and converts pixels through them
 * by integer interpolation. Building works out the sizes, allocates one block and fills a record
 * per profile. A chain passes 16-bit pixels from stage to stage and ends in 8 bits, while a single
 * profile makes one 8-bit stage. Evaluation picks a loop from the grid, channel counts and node
 * width in the record, so the size computation, the sampling and the shifts in the pixel formats
 * have to change together.
 */
#include "colour/cmm/cms_transform_engine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "colour/cmm/cms_colour_maths.h"
#include "colour/cmm/icc_profile.h"
#include "colour/cmm/icc_utils.h"
#include "platform/memory/memory.h"

namespace {

// The colour-model profile's answer: samples already in Lab.
constexpr int kModelAnswer = 6;

using Samples = std::unique_ptr<float[]>;

bool IsPcs(uint32_t space) { return space == icc_sig::kLab || space == icc_sig::kXyz; }

// The Lab grid of the middle and last stages: 16-bit Lab codes decoded.
Samples MakeLabGrid(int grid, int* count) {
  Samples s(ICC_MakeDeviceGrid16(3, grid, count));
  if (s) ICC_DecodeLab16(s.get(), *count);
  return s;
}

// Converts XYZ samples to Lab in place, against the profile's own illuminant. With an answer of 6
// the step is skipped even for an XYZ profile, because a second conversion would spoil the values.
void PcsToLab(ICC_Profile& p, float* s, int count, int answer) {
  if (p.GetPCS() != icc_sig::kXyz || answer == kModelAnswer) return;
  float illuminant[3];
  p.GetIlluminant(illuminant);
  CMS_XYZToLabArray(s, count, illuminant);
}

// The space to record once PcsToLab has run. XYZ is reported as Lab because the samples were
// converted, and CMS_StoreStage picks the Lab encoding from this value. A space that is neither
// Lab nor XYZ is passed on as it is.
uint32_t SampledPcs(ICC_Profile& p) { return IsPcs(p.GetPCS()) ? icc_sig::kLab : p.GetPCS(); }

template <typename T, uint32_t Max>
T ClampedScale(float v) {
  // Both ends are tested before the cast, since converting NaN or an out-of-range float to an
  // integer is undefined. Halves round up: 0.5 with Max 255 gives floor(127.5 + 0.5) = 128.
  if (!(v > 0.0f)) return 0;  // also NaN
  if (v >= 1.0f) return T(Max);
  return T(std::floor(v * float(Max) + 0.5f));
}

// ---- interpolation ---------------------------------------------------------
//
// One stage on one pixel: every input splits into a cell and a fraction (the
// top code lands on the last node with a full fraction), the fractions sort
// in descending order, and the walk from the base corner along the axes in
// that order picks the In + 1 vertices of the simplex that holds the point.
//
// The sum (V0 << s) + (V1 - V0) f1 + ... + (VIn - VIn-1) fIn regroups, term
// for term in integers, into V0 (S - f1) + V1 (f1 - f2) + ... + VIn fIn with
// S = 1 << s: one weight per vertex, all of them non-negative, adding up to
// S. Every node value times S fits in 31 bits, so no partial sum overflows.

template <int In>
struct Simplex {
  // Offsets count values, not bytes, so they index a node pointer of either width.
  uint32_t vertex[In + 1];  // node-value offsets from the table start
  int32_t weight[In + 1];
};

// What a stage's loop needs of its record, read once per call.
struct StageGeometry {
  explicit StageGeometry(const CMS_StageRecord& st) {
    // corner[m - 1] is the offset for the set of inputs in bit mask m, so the single inputs sit at
    // indices 0, 1, 3 and 7.
    for (int j = 0; j < 4; ++j) axis[j] = st.corner[(1u << j) - 1];
    // Three inputs: the walk for each outcome of the three comparisons
    // f0 >= f1 (bit 0), f1 >= f2 (bit 1), f0 >= f2 (bit 2); outcomes 3 and
    // 4 cannot happen.
    static constexpr uint8_t kFirst[8] = {4, 4, 2, 1, 1, 1, 2, 1}, kSecond[8] = {6, 5, 6, 3, 5, 5, 3, 3};
    // Outcome 7 means f0 >= f1 >= f2, so the walk steps along input 0 (mask 1) and then input 1
    // (mask 3). Outcome 0 means f0 < f1 < f2, so it steps along input 2 (mask 4) and then input 1
    // (mask 6).
    for (int k = 0; k < 8; ++k) {
      walk[k][0] = st.corner[kFirst[k] - 1];
      walk[k][1] = st.corner[kSecond[k] - 1];
    }
    // Mask 7, one step along all three inputs: the last vertex of a three-input walk in every
    // order.
    far3 = st.corner[6];
    for (int k = 0; k < 15; ++k) corner[k] = st.corner[k];
  }
  uint32_t axis[4];
  uint32_t walk[8][2];
  uint32_t far3;
  uint32_t corner[15];
};

// Three inputs need no sorting loop: the comparisons index the walk table, and the middle fraction
// is the sum less the two extremes. With Shift 4 the codes 200, 100, 50 split into cells 12, 6, 3
// and fractions 8, 4, 2. The weights are then 8, 4, 2, 2, which add up to 16.
template <int Shift>
inline void FindSimplex(const StageGeometry& g, const uint32_t v[3], uint32_t top, Simplex<3>& s) {
  constexpr uint32_t mask = (1u << Shift) - 1;
  // With Shift 4 the code 255 gives cell 15 and fraction 15 + 1 = 16, which puts the full weight
  // on node 16. Without the added 1 the top code would fall short of the last node, and a cell
  // number of 16 would have neighbours past the end of the axis.
  const int32_t f[3] = {int32_t((v[0] & mask) + (v[0] == top)), int32_t((v[1] & mask) + (v[1] == top)),
                        int32_t((v[2] & mask) + (v[2] == top))};
  const uint32_t base = (v[0] >> Shift) * g.axis[0] + (v[1] >> Shift) * g.axis[1] + (v[2] >> Shift) * g.axis[2];
  // Ties may fall either way: with equal fractions the vertex between them gets weight 0, so both
  // orders give the same sum.
  const unsigned k = unsigned(f[0] >= f[1]) | unsigned(f[1] >= f[2]) << 1 | unsigned(f[0] >= f[2]) << 2;
  const int32_t hi = std::max(f[0], std::max(f[1], f[2])), lo = std::min(f[0], std::min(f[1], f[2]));
  const int32_t mid = f[0] + f[1] + f[2] - hi - lo;
  s.vertex[0] = base;
  s.vertex[1] = base + g.walk[k][0];
  s.vertex[2] = base + g.walk[k][1];
  s.vertex[3] = base + g.far3;
  s.weight[0] = (1 << Shift) - hi;
  s.weight[1] = hi - mid;
  s.weight[2] = mid - lo;
  s.weight[3] = lo;
}

// Sorts the input numbers by fraction and turns the order into growing corner masks. If the order
// is 2, 0, 3, 1, the masks are 4, 5, 13, 15.
template <int Shift>
inline void FindSimplex(const StageGeometry& g, const uint32_t v[4], uint32_t top, Simplex<4>& s) {
  constexpr uint32_t mask = (1u << Shift) - 1;
  int32_t f[4];
  uint32_t base = 0;
  for (int j = 0; j < 4; ++j) {
    f[j] = int32_t((v[j] & mask) + (v[j] == top));
    base += (v[j] >> Shift) * g.axis[j];
  }
  // Four fractions: an insertion sort of the axes (24 orderings).
  int axis[4] = {0, 1, 2, 3};
  for (int i = 1; i < 4; ++i)
    for (int k = i; k > 0 && f[axis[k]] > f[axis[k - 1]]; --k) std::swap(axis[k], axis[k - 1]);
  unsigned m = 0;
  // Starting from the full 1 << Shift makes each weight the drop from one fraction to the next,
  // and the smallest fraction is left for the far corner. Fractions 8, 6, 3, 1 at Shift 4 give the
  // weights 8, 2, 3, 2, 1.
  int32_t prev = 1 << Shift;
  s.vertex[0] = base;
  for (int i = 0; i < 4; ++i) {
    m |= 1u << axis[i];
    s.vertex[i + 1] = base + g.corner[m - 1];
    s.weight[i] = prev - f[axis[i]];
    prev = f[axis[i]];
  }
  s.weight[4] = prev;
}

#if defined(__SSE2__)

// Four node values of a vertex as 16-bit lanes; 16-bit values are moved by
// -32768 into the signed range of the multiply-add (the weights add up to S,
// so the move comes back out as 32768 after the shift).
inline __m128i NodeLanes(const uint8_t* v) {
  // A node is four values wide whatever the output count, so this 4-byte load takes exactly one
  // 8-bit node and does not run past the last one.
  return _mm_unpacklo_epi8(_mm_cvtsi32_si128(int32_t(CMS_LoadLE32(v))), _mm_setzero_si128());
}
inline __m128i NodeLanes(const uint16_t* v) {
  return _mm_xor_si128(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(v)), _mm_set1_epi16(int16_t(0x8000)));
}

// Σ Vk wk >> s for the four values of a node, in 32-bit lanes (16-bit nodes
// still moved by -32768).
template <int In, int Shift, typename Node>
inline __m128i WeighVertices(const Node* t, const Simplex<In>& s) {
  __m128i sum = _mm_setzero_si128();
  // Vertices go in pairs because the multiply-add sums two products per lane. Three inputs have
  // four vertices, which make two pairs. Four inputs have five, so the last one is paired with
  // zeros and weight 0.
  for (int k = 0; k <= In; k += 2) {
    const __m128i a = NodeLanes(t + s.vertex[k]);
    const bool pair = k + 1 <= In;
    const __m128i b = pair ? NodeLanes(t + s.vertex[k + 1]) : _mm_setzero_si128();
    // Weight k goes into the low half to match the position of a in the interleaved lanes. No
    // weight exceeds 1 << 12, so each fits a signed 16-bit factor.
    const uint32_t w = uint32_t(s.weight[k]) | (pair ? uint32_t(s.weight[k + 1]) << 16 : 0u);
    sum = _mm_add_epi32(sum, _mm_madd_epi16(_mm_unpacklo_epi16(a, b), _mm_set1_epi32(int32_t(w))));
  }
  // The shift must be arithmetic, because moved node values below 32768 make negative sums. The
  // move adds an exact multiple of S, so the result rounds down just as in the scalar loop.
  return _mm_srai_epi32(sum, Shift);
}

#endif

// Pixel formats of the evaluators.
struct Pixel8 {
  using Storage = uint32_t;
  static constexpr uint32_t kTop = 255;
  // Number of code bits below the cell number. 17 points make 16 cells of 16 codes (shift 4), and
  // 33 points make 32 cells of 8 codes (shift 3).
  static constexpr int kCells17 = 4, kCells33 = 3;
  static void Channels(const uint32_t* p, uint32_t v[4]) {
    const uint32_t w = *p;
    for (int c = 0; c < 4; ++c) v[c] = (w >> (8 * c)) & 255;
  }
  static void Store(uint32_t* p, const int32_t r[4]) {
    *p = uint32_t(r[0]) | (uint32_t(r[1]) << 8) | (uint32_t(r[2]) << 16) | (uint32_t(r[3]) << 24);
  }
#if defined(__SSE2__)
  // Lanes of 8-bit nodes hold 0..255; of 16-bit nodes, never here.
  static void Store(uint32_t* p, __m128i r, uint32_t keep) {
    const __m128i w = _mm_packs_epi32(r, r);
    *p = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(w, w))) & keep;
  }
#endif
  static uint64_t Key(const uint32_t* p) { return *p; }
  static void Copy(uint32_t* dst, const uint32_t* src) { *dst = *src; }
  static constexpr int kStride = 1;
  // With three outputs byte 3 is cleared, so the unused channel is 0 whatever the fourth node
  // value holds.
  static constexpr uint32_t Keep(int outputs) { return outputs == 4 ? 0xFFFFFFFFu : 0x00FFFFFFu; }
};

struct Pixel16 {
  using Storage = uint16_t;
  static constexpr uint32_t kTop = 65535;
  // The same grids over 16-bit codes: 65536 / 16 = 4096 codes per cell (shift 12) and 65536 / 32 =
  // 2048 (shift 11).
  static constexpr int kCells17 = 12, kCells33 = 11;
  static void Channels(const uint16_t* p, uint32_t v[4]) {
    for (int c = 0; c < 4; ++c) v[c] = p[c];
  }
  static void Store(uint16_t* p, const int32_t r[4]) {
    for (int c = 0; c < 4; ++c) p[c] = uint16_t(r[c]);
  }
#if defined(__SSE2__)
  // Lanes hold value - 32768 (16-bit nodes): saturation never bites.
  static void Store(uint16_t* p, __m128i r, uint64_t keep) {
    // Flipping the top bit adds 32768 to each lane, which undoes the move made in NodeLanes.
    const __m128i w = _mm_xor_si128(_mm_packs_epi32(r, r), _mm_set1_epi16(int16_t(0x8000)));
    const uint64_t v = uint64_t(_mm_cvtsi128_si64(w)) & keep;
    std::memcpy(p, &v, 8);
  }
#endif
  static uint64_t Key(const uint16_t* p) {
    uint64_t k;
    // memcpy reads all four channels at once without assuming 8-byte alignment or breaking the
    // aliasing rules.
    std::memcpy(&k, p, 8);
    return k;
  }
  static void Copy(uint16_t* dst, const uint16_t* src) { std::memcpy(dst, src, 8); }
  static constexpr int kStride = 4;
  static constexpr uint64_t Keep(int outputs) { return outputs == 4 ? ~uint64_t(0) : 0x0000FFFFFFFFFFFFull; }
};

template <int In, int Out, int Shift, typename Node, typename Dst>
inline void Interpolate(const StageGeometry& g, const Node* t, const uint32_t v[In], uint32_t top,
                        typename Dst::Storage* out) {
  // The weighted mean of the nodes is stored without rescaling, so the node width alone sets the
  // range of the output. The input width enters only through Shift and top.
  static_assert(std::is_same_v<Node, uint8_t> == std::is_same_v<Dst, Pixel8>, "results have the nodes' width");
  Simplex<In> s;
  FindSimplex<Shift>(g, v, top, s);
#if defined(__SSE2__)
  Dst::Store(out, WeighVertices<In, Shift>(t, s), Dst::Keep(Out));
#else
  int32_t r[4] = {};
  for (int c = 0; c < Out; ++c) {
    int32_t acc = 0;
    for (int k = 0; k <= In; ++k) acc += int32_t(t[s.vertex[k] + uint32_t(c)]) * s.weight[k];
    r[c] = acc >> Shift;  // arithmetic: rounds towards minus infinity
  }
  Dst::Store(out, r);
#endif
}

// The hot loop of every evaluator, with its run cache: a pixel whose whole
// input equals the previous pixel's input gets the previous output.
template <int In, int Out, int Shift, typename Node, typename Src, typename Dst>
int EvalLoop(const CMS_StageRecord& st, const typename Src::Storage* in, typename Dst::Storage* out, int count) {
  const StageGeometry g(st);
  const Node* t = reinterpret_cast<const Node*>(st.data);
  uint64_t lastKey = 0;
  typename Dst::Storage last[4] = {};
  for (int i = 0; i < count; ++i, in += Src::kStride, out += Dst::kStride) {
    // The key is taken before out is written and compared with a local copy, so the loop also
    // works in place. It covers the whole pixel: two neighbours that differ only in a fourth
    // channel the stage does not use are both computed, with equal results.
    const uint64_t key = Src::Key(in);
    // The test on i is needed because lastKey starts at 0, which is also the key of an all-zero
    // pixel. Without it such a first pixel would receive the zeroed last instead of its converted
    // value.
    if (i > 0 && key == lastKey) {
      Dst::Copy(out, last);
      continue;
    }
    uint32_t v[4];
    Src::Channels(in, v);
    Interpolate<In, Out, Shift, Node, Dst>(g, t, v, Src::kTop, out);
    Dst::Copy(last, out);
    lastKey = key;
  }
  return count;
}

using Loop8To8 = int (*)(const CMS_StageRecord&, const uint32_t*, uint32_t*, int);
using Loop8To16 = int (*)(const CMS_StageRecord&, const uint32_t*, uint16_t*, int);
using Loop16To16 = int (*)(const CMS_StageRecord&, const uint16_t*, uint16_t*, int);
using Loop16To8 = int (*)(const CMS_StageRecord&, const uint16_t*, uint32_t*, int);

// The shifts can find a cell only if it spans a power of two codes, which holds for 16 and 32
// cells. Other grids, and records without data, are turned away before a loop is chosen.
bool GridServed(const CMS_StageRecord& st) { return st.data && (st.gridPoints == 17 || st.gridPoints == 33); }

// Stages with one or two outputs keep zeros in the unused node values, so the
// three-output kernels serve them with the same result.
int OutputKernel(uint32_t outputs) { return outputs >= 1 && outputs <= 3 ? 3 : outputs == 4 ? 4 : 0; }

template <typename Src, typename Dst, typename Node, typename Fn, int Shift>
Fn PickLoopForGrid(uint32_t in, int out) {
  if (in == 3 && out == 3) return &EvalLoop<3, 3, Shift, Node, Src, Dst>;
  if (in == 3 && out == 4) return &EvalLoop<3, 4, Shift, Node, Src, Dst>;
  if (in == 4 && out == 3) return &EvalLoop<4, 3, Shift, Node, Src, Dst>;
  if (in == 4 && out == 4) return &EvalLoop<4, 4, Shift, Node, Src, Dst>;
  return nullptr;
}

template <typename Src, typename Dst, typename Node, typename Fn>
Fn PickLoop(const CMS_StageRecord& st, uint32_t in, int out) {
  // The shift follows the source pixels, not the nodes: a last stage has 8-bit nodes but is
  // addressed by 16-bit codes, so it uses shift 12 or 11.
  return st.gridPoints == 17 ? PickLoopForGrid<Src, Dst, Node, Fn, Src::kCells17>(in, out)
                             : PickLoopForGrid<Src, Dst, Node, Fn, Src::kCells33>(in, out);
}

}  // namespace

// ---- sizes -----------------------------------------------------------------

int CMS_OutputStageGrid(ICC_Profile& p) {
  float probe[4] = {0, 0, 0, 0};
  // Converts one pixel just to learn which answer the profile gives; the values are dropped. The
  // size computation and CMS_FillStages both ask this function, so the grid sampled later fits the
  // room reserved for it.
  const int answer = p.PCSToDevice(icc_sig::kLab, probe, 1, p.GetDeviceSpace());
  return answer == kModelAnswer && p.GetB2AGridPoints() == 17 ? 17 : 33;
}

int CMS_ComputeStageSizes(ICC_Profile* profiles, int count, uint32_t* sizes) {
  // Counts values, not bytes: 17 points on three inputs give 4913 nodes of four values, 19652 in
  // all.
  auto nodes = [](int grid, int n) {
    uint32_t k = 1;
    for (int i = 0; i < n; ++i) k *= uint32_t(grid);
    return k * 4;
  };
  int64_t total = 0;
  for (int i = 0; i < count; ++i) {
    ICC_Profile& p = profiles[i];
    const int device = ICC_ChannelCount(p.GetDeviceSpace()), pcs = ICC_ChannelCount(p.GetPCS());
    if (count == 1) {
      if (device <= 0) return -1;
      sizes[i] = nodes(17, device);
    } else if (i == 0) {
      if (device <= 0) return -1;
      // Doubled for 16-bit values, the width CMS_FillStages samples for every stage of a chain but
      // the last.
      sizes[i] = nodes(17, device) * 2;
    } else if (i < count - 1) {
      if (pcs <= 0) return -1;
      sizes[i] = nodes(17, pcs) * 2;
    } else {
      if (pcs <= 0) return -1;
      // The last stage is 8-bit, so values equal bytes: 33 points on three inputs take 35937 * 4 =
      // 143748 bytes.
      sizes[i] = nodes(CMS_OutputStageGrid(p), pcs);
    }
    total += sizes[i];
  }
  return total > 0x7FFFFFFF ? -1 : int(total);
}

int CMS_ComputePrimeSizes(ICC_Profile* profiles, int count, uint32_t* sizes) {
  auto served = [](uint32_t space) {
    const int n = ICC_ChannelCount(space);
    return n == 3 || n == 4;
  };
  int total = 0;
  for (int i = 0; i < count; ++i) {
    ICC_Profile& p = profiles[i];
    if (count == 1 || i == 0) {
      if (!served(p.GetDeviceSpace())) return -1;
      // A stage has five entries, each an input pixel followed by its output: 5 * (4 + 4) = 40
      // bytes for 8-bit pixels both ways and 5 * (4 + 8) = 60 from 8 to 16 bits.
      sizes[i] = count == 1 ? 40 : 60;
    } else {
      if (!served(p.GetPCS())) return -1;
      // 5 * (8 + 8) = 80 bytes between 16-bit pixels, and 5 * (8 + 4) = 60 for the last stage.
      // PutEntries writes these same layouts.
      sizes[i] = i < count - 1 ? 80 : 60;
    }
    total += int(sizes[i]);
  }
  return total;
}

// ---- sampling --------------------------------------------------------------

void CMS_StoreStage(CMS_StageRecord* r, int grid, int bytes, const float* samples, int nodes, uint32_t inputSpace,
                    uint32_t outputSpace, int inputChannels, int outputChannels) {
  const uint32_t g = uint32_t(grid);
  // r->data must already point at this many bytes; the function fills the storage but does not
  // allocate it.
  r->dataSize = uint32_t(bytes) * uint32_t(nodes) * 4;
  r->bytesPerValue = uint32_t(bytes);
  r->inputChannels = uint32_t(inputChannels);
  r->outputChannels = uint32_t(outputChannels);
  r->gridPoints = g;
  r->inputSpace = inputSpace;
  r->outputSpace = outputSpace;

  uint32_t stride[4] = {};
  // The last input varies fastest, and one step along it is four values. 17 points on three inputs
  // give the strides 1156, 68 and 4, so the corner with all three bits set lies at 1228.
  for (int j = inputChannels - 1, s = 4; j >= 0; --j, s *= int(g)) stride[j] = uint32_t(s);
  const unsigned corners = (1u << inputChannels) - 1;
  for (unsigned k = 1; k <= 15; ++k) {
    uint32_t off = 0;
    // Masks that name an input the stage lacks get offset 0, so all 15 entries are defined when
    // StageGeometry copies them.
    if (k <= corners)
      for (int j = 0; j < inputChannels; ++j)
        if (k & (1u << j)) off += stride[j];
    r->corner[k - 1] = off;
  }

  const bool lab = outputSpace == icc_sig::kLab;
  if (bytes == 1) {
    uint8_t* out = r->data;
    if (lab) {
      ICC_EncodeLab8(samples, out, nodes);
      return;
    }
    for (int i = 0; i < nodes; ++i)
      for (int c = 0; c < 4; ++c)
        out[4 * i + c] = c < outputChannels ? ClampedScale<uint8_t, 255>(samples[4 * i + c]) : 0;
  } else {
    std::unique_ptr<uint16_t[]> codes(new uint16_t[size_t(nodes) * 4]);
    if (lab) {
      ICC_EncodeLab16(samples, codes.get(), nodes);
    } else {
      for (int i = 0; i < nodes; ++i)
        for (int c = 0; c < 4; ++c)
          codes[size_t(4 * i + c)] = c < outputChannels ? ClampedScale<uint16_t, 65535>(samples[4 * i + c]) : 0;
    }
    // Low byte first, the order in which EvalLoop reads the data back as uint16_t on a
    // little-endian machine.
    for (size_t i = 0; i < size_t(nodes) * 4; ++i) {
      r->data[2 * i] = uint8_t(codes[i]);
      r->data[2 * i + 1] = uint8_t(codes[i] >> 8);
    }
  }
}

// Runs a grid of device values through the profile in place. An answer with bit 0 set is a
// failure, while other values, such as 6, are accepted.
int CMS_SampleDeviceStage(ICC_Profile& p, uint32_t intent, CMS_StageRecord* r, int grid, int bytes) {
  if (grid <= 0 || (bytes != 1 && bytes != 2)) return 1;
  const uint32_t device = p.GetDeviceSpace();
  const int n = ICC_ChannelCount(device);
  int count = 0;
  Samples s(ICC_MakeUnitGrid(n, grid, &count));
  if (!s) return 1;
  const uint32_t old = p.SetIntent(intent);
  const int answer = p.DeviceToPCS(device, s.get(), count, p.GetPCS());
  // The intent is put back before the answer is tested, so a failed conversion also leaves the
  // profile with its old one.
  p.SetIntent(old);
  if (answer & 1) return 1;
  PcsToLab(p, s.get(), count, answer);
  CMS_StoreStage(r, grid, bytes, s.get(), count, device, SampledPcs(p), n, ICC_ChannelCount(p.GetPCS()));
  return 0;
}

// Takes Lab to the proofing device and back, so the nodes hold the colours as that device renders
// them. Only an answer of 0 is accepted in either direction; a 6, which the other two samplers
// accept, fails the stage here.
int CMS_SampleProofStage(ICC_Profile& p, uint32_t intent, CMS_StageRecord* r, int grid, int bytes) {
  if (bytes != 1 && bytes != 2) return 1;
  int count = 0;
  Samples s = MakeLabGrid(grid, &count);
  if (!s) return 1;
  const uint32_t device = p.GetDeviceSpace();
  const uint32_t old = p.SetIntent(intent);
  int answer = p.PCSToDevice(icc_sig::kLab, s.get(), count, device);
  // The buffer holds device values at this point, and the way back starts from them. It is skipped
  // when the first half did not answer 0.
  if (answer == 0) answer = p.DeviceToPCS(device, s.get(), count, p.GetPCS());
  p.SetIntent(old);
  if (answer != 0) return 1;
  PcsToLab(p, s.get(), count, answer);
  CMS_StoreStage(r, grid, bytes, s.get(), count, icc_sig::kLab, icc_sig::kLab, 3, ICC_ChannelCount(p.GetPCS()));
  return 0;
}

int CMS_SampleOutputStage(ICC_Profile& p, uint32_t intent, CMS_StageRecord* r, int grid, int bytes) {
  if (bytes != 1 && bytes != 2) return 1;
  int count = 0;
  Samples s = MakeLabGrid(grid, &count);
  if (!s) return 1;
  const uint32_t device = p.GetDeviceSpace();
  const uint32_t old = p.SetIntent(intent);
  // The result is in the device's own space, so no PcsToLab step follows.
  const int answer = p.PCSToDevice(icc_sig::kLab, s.get(), count, device);
  p.SetIntent(old);
  if (answer & 1) return 1;
  CMS_StoreStage(r, grid, bytes, s.get(), count, icc_sig::kLab, device, 3, ICC_ChannelCount(device));
  return 0;
}

// Answers 1 when every stage was sampled and 0 at the first failure, the reverse of the sampling
// functions. The grids and widths chosen here must match CMS_ComputeStageSizes, or the nodes would
// not fit the room their record was given.
int CMS_FillStages(ICC_Profile* profiles, int count, const uint32_t* intents, CMS_StageRecord* first) {
  for (int i = 0; i < count; ++i) {
    int failed;
    if (i == 0)
      failed = CMS_SampleDeviceStage(profiles[0], intents[0], first, 17, count == 1 ? 1 : 2);
    else if (i < count - 1)
      failed = CMS_SampleProofStage(profiles[i], intents[i], first + i, 17, 2);
    else
      failed = CMS_SampleOutputStage(profiles[i], intents[i], first + i, CMS_OutputStageGrid(profiles[i]), 1);
    if (failed) return 0;
  }
  return 1;
}

HGLOBAL CMS_BuildTransformBlock(ICC_Profile* profiles, int count, const uint32_t* intents, int primeWhite) {
  if (count < 0) return nullptr;
  // The identity block still carries one record, whose data size stays 0 because the arrays are
  // value-initialised.
  const int stages = count > 0 ? count : 1;
  std::unique_ptr<uint32_t[]> dataSizes(new uint32_t[size_t(stages)]()), primeSizes(new uint32_t[size_t(stages)]());
  int64_t totalData = 0, totalPrime = 0;
  if (count > 0) {
    if (!profiles || !intents) return nullptr;
    totalData = CMS_ComputeStageSizes(profiles, count, dataSizes.get());
    if (totalData < 0) return nullptr;
    if (primeWhite) {
      totalPrime = CMS_ComputePrimeSizes(profiles, count, primeSizes.get());
      if (totalPrime < 0) return nullptr;
    }
  }
  // Added up in 64 bits, so a total too large for the block is refused below instead of wrapping
  // round.
  const int64_t size = int64_t(cms_block::kFixedBytes) + 128 * int64_t(stages) + totalData + totalPrime;
  if (size > 0x7FFFFFFF) return nullptr;
  ze::GlobalBlock h(GlobalAlloc(GMEM_FIXED, SIZE_T(size)));
  auto* b = h ? static_cast<CMS_TransformBlock*>(GlobalLock(h.get())) : nullptr;
  if (!b) return nullptr;
  // Has to come before CMS_FillStages, which writes the nodes through the data pointers of the
  // records.
  CMS_InitTransformBlock(b, uint32_t(stages), uint32_t(size), dataSizes.get(), primeWhite ? primeSizes.get() : nullptr);
  b->primePresent = uint32_t(primeWhite);
  // Without node data there is nothing to sample. stagesValid is not set on this path, and
  // CMS_ApplyTransformBlock copies pixels unchanged for a block without it.
  if (totalData == 0) {
    GlobalUnlock(h.get());
    return h.release();
  }
  const bool filled = CMS_FillStages(profiles, count, intents, CMS_StageRecords(b));
  if (filled) b->stagesValid = 1;
  GlobalUnlock(h.get());
  // The caller receives the block only if every stage was filled; otherwise it stays with h.
  return filled ? h.release() : nullptr;
}

// ---- evaluation ------------------------------------------------------------

int CMS_EvalStageU8(const CMS_StageRecord* r, uint32_t* px, int count) {
  if (!r || r->bytesPerValue != 1 || !GridServed(*r)) return -1;
  Loop8To8 loop = PickLoop<Pixel8, Pixel8, uint8_t, Loop8To8>(*r, r->inputChannels, OutputKernel(r->outputChannels));
  return loop ? loop(*r, px, px, count) : -1;
}

int CMS_EvalFirstStage(const CMS_StageRecord* r, const uint32_t* px, uint16_t* out, int count) {
  // The last stage takes three input channels, so a first stage with any other output count is
  // refused.
  if (!r || r->bytesPerValue != 2 || !GridServed(*r) || r->outputChannels != 3) return -1;
  Loop8To16 loop = PickLoop<Pixel8, Pixel16, uint16_t, Loop8To16>(*r, r->inputChannels, 3);
  return loop ? loop(*r, px, out, count) : -1;
}

int CMS_EvalMiddleStage(const CMS_StageRecord* r, uint16_t* px, int count) {
  if (!r || r->bytesPerValue != 2 || !GridServed(*r)) return -1;
  Loop16To16 loop =
      PickLoop<Pixel16, Pixel16, uint16_t, Loop16To16>(*r, r->inputChannels, OutputKernel(r->outputChannels));
  return loop ? loop(*r, px, px, count) : -1;
}

int CMS_EvalLastStage(const CMS_StageRecord* r, const uint16_t* px, uint32_t* out, int count) {
  if (!r || r->bytesPerValue != 1 || !GridServed(*r) || r->inputChannels != 3) return -1;
  Loop16To8 loop = PickLoop<Pixel16, Pixel8, uint8_t, Loop16To8>(*r, 3, OutputKernel(r->outputChannels));
  return loop ? loop(*r, px, out, count) : -1;
}

namespace {

// Entry 0 pairs white with its result, and entries 1 to 4 all repeat the black pair. With 4 bytes
// in and 8 out, entries start at 0, 12, 24, 36 and 48.
void PutEntries(uint8_t* prime, const void* white, const void* whiteOut, const void* black, const void* blackOut,
                size_t inBytes, size_t outBytes) {
  const size_t entry = inBytes + outBytes;
  std::memcpy(prime, white, inBytes);
  std::memcpy(prime + inBytes, whiteOut, outBytes);
  for (int e = 1; e <= 4; ++e) {
    std::memcpy(prime + entry * size_t(e), black, inBytes);
    std::memcpy(prime + entry * size_t(e) + inBytes, blackOut, outBytes);
  }
}

}  // namespace

// The answer is that of the last black evaluation: 1 if it was served, -1 if not, and 0 when no
// stage has prime data.
int CMS_PrimeStageCache(CMS_StageRecord* st, int n) {
  const uint32_t white = 0x00FFFFFFu, black = 0;
  int answer = 0;
  if (!st || n <= 0) return answer;
  if (n == 1) {
    if (!st->prime) return answer;
    // The evaluator overwrites these copies, so the constants remain as the input half of the
    // entries.
    uint32_t w = white, k = black;
    CMS_EvalStageU8(st, &w, 1);
    answer = CMS_EvalStageU8(st, &k, 1);
    PutEntries(st->prime, &white, &w, &black, &k, 4, 4);
    return answer;
  }
  uint16_t w16[4] = {}, k16[4] = {};
  if (st[0].prime) {
    CMS_EvalFirstStage(&st[0], &white, w16, 1);
    answer = CMS_EvalFirstStage(&st[0], &black, k16, 1);
    PutEntries(st[0].prime, &white, w16, &black, k16, 4, 8);
  }
  for (int i = 1; i < n - 1; ++i) {
    if (!st[i].prime) continue;
    // A middle stage replaces w16 and k16 with its results, which the next stage then takes as
    // input. These copies keep the stage's own input for its entries.
    uint16_t wi[4], ki[4];
    std::memcpy(wi, w16, 8);
    std::memcpy(ki, k16, 8);
    CMS_EvalMiddleStage(&st[i], w16, 1);
    answer = CMS_EvalMiddleStage(&st[i], k16, 1);
    PutEntries(st[i].prime, wi, w16, ki, k16, 8, 8);
  }
  if (st[n - 1].prime) {
    uint32_t w = 0, k = 0;
    CMS_EvalLastStage(&st[n - 1], w16, &w, 1);
    answer = CMS_EvalLastStage(&st[n - 1], k16, &k, 1);
    PutEntries(st[n - 1].prime, w16, &w, k16, &k, 8, 4);
  }
  return answer;
}

int CMS_ApplyTransformBlock(const CMS_TransformBlock* b, const uint32_t* in, uint32_t* out, int count) {
  if (!b || !in || !out || count < 0) return -1;
  const uint32_t n = b->stageCount;
  const CMS_StageRecord* st = CMS_StageRecords(b);
  if (!b->stagesValid || n == 0) {
    if (out != in) std::memmove(out, in, size_t(count) * 4);
    return count;
  }
  if (n == 1) {
    // The single-stage evaluator works in place, so the pixels are moved to out first. If it
    // answers -1, out holds the unconverted copy.
    if (out != in) std::memmove(out, in, size_t(count) * 4);
    return CMS_EvalStageU8(st, out, count);
  }
  // The 16-bit pixels between stages, one scratch-sized run at a time.
  uint16_t wide[cms_block::kScratchPixels * 4];
  for (int done = 0; done < count;) {
    const int run = std::min<int>(count - done, int(cms_block::kScratchPixels));
    // A run is read into wide before its results are written, which lets out be the same buffer as
    // in. The layout tests do not depend on the pixels, so a stage that is not served fails in the
    // first run, before anything reaches out.
    if (CMS_EvalFirstStage(&st[0], in + done, wide, run) < 0) return -1;
    for (uint32_t i = 1; i + 1 < n; ++i)
      if (CMS_EvalMiddleStage(&st[i], wide, run) < 0) return -1;
    if (CMS_EvalLastStage(&st[n - 1], wide, out + done, run) < 0) return -1;
    done += run;
  }
  return count;
}

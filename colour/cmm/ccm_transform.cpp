#include "colour/cmm/ccm_transform.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <utility>
#include <vector>

#include "colour/cmm/ccm_model.h"
#include "colour/cmm/ccm_resident_profiles.h"
#include "colour/cmm/ccm_rom_tables.h"
#include "colour/cmm/cms_post_process.h"
#include "colour/cmm/cms_transform_engine.h"
#include "colour/cmm/icc_utils.h"
#include "platform/memory/memory.h"
#include "platform/system/version.h"

namespace ccm_profile {

const char kResidentDescription[] =
    "Resident Color Profile [ image graph text pap1 pap2 trn1 trn2 hgih norm resv bst cls err usr mkk1 mkk2"
    " cmout3 cmout4 ]";
const char kResidentName[] = "Resident Color Profile";
const char kCopyright[] = "Copyright ZEP colour printer model";
const char kTestDescription[] = "ccm test profile";
const char kTestCopyright[] = "ccm test @2003";

// The device-model code in the headers of the colour-model profiles.
constexpr uint32_t kModelSignature = ICC_Sig("ZCCM");

void InitHeader(ICC_ProfileHeader& h, uint32_t deviceClass, uint32_t colourSpace, uint32_t pcs,
                const uint32_t illuminant[3]) {
  h.Init();
  h.preferredCmm = ICC_Sig("KCMS");
  h.deviceClass = deviceClass;
  h.colourSpace = colourSpace;
  h.pcs = pcs;
  h.platform = ICC_Sig("MSFT");
  h.manufacturer = ICC_Sig("ZEP ");
  h.model = kModelSignature;
  for (int i = 0; i < 3; ++i) h.illuminant[i] = illuminant[i];
}

uint32_t OutputSpace(int blackMode) { return blackMode == 3 ? icc_sig::kCmy : icc_sig::kCmyk; }

}  // namespace ccm_profile

namespace {

constexpr uint32_t kClassMonitor = ICC_Sig("mntr"), kClassPrinter = ICC_Sig("prtr"), kClassLink = ICC_Sig("link");

bool IsPrinterSpace(uint32_t s) { return s == icc_sig::kCmy || s == icc_sig::kCmyk; }

// The Lab values of a sample re-encoded so that the resident table's lut
// encoding puts grid node k of the engine's Lab grid on node k of the table.
void ReencodeForTable(float* px, int count, int precision) {
  if (precision != 1 && precision != 2) return;
  for (int i = 0; i < count; ++i, px += 4) {
    float L = px[0] * 65535.0f / 65280.0f;
    if (precision == 2) {
      if (L < 100.0f) L = L * 65535.0f / 65536.0f;
      for (int c = 1; c < 3; ++c)
        if (px[c] < 127.0f) px[c] = (px[c] + 128.0f) * 65535.0f / 65536.0f - 128.0f;
    } else {
      L = L > 100.0f ? 100.0f : L * 255.0f / 256.0f;
      for (int c = 1; c < 3; ++c) px[c] = px[c] > 127.0f ? 127.0f : (px[c] + 128.0f) * 255.0f / 256.0f - 128.0f;
    }
    px[0] = L;
    px[3] = 0.0f;
  }
}

// ---- skin-tone box ---------------------------------------------------------

constexpr double kSkinLower[3] = {171.0 / 255.0, 122.0 / 255.0, 99.0 / 255.0};
constexpr double kSkinUpper[3] = {251.0 / 255.0, 192.0 / 255.0, 169.0 / 255.0};
constexpr double kSkinGain[3] = {6.04 / 255.0, 0.0, 0.0};
constexpr double kSkinExponent = 3.0;

// ---- grey-axis smoothing ---------------------------------------------------

// The six nodes around a diagonal cell (i, n = i + 1), in the order the
// balance moves them, and the push of the first cell towards each node's hue.
constexpr int kNeighbours[6][3] = {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}, {1, 0, 1}};
constexpr int kFirstCellPush[6][3] = {{-2, 2, 2}, {-2, -2, 2}, {2, -2, 2}, {2, -2, -2}, {2, 2, -2}, {-2, 2, -2}};

// Shares a cut of e among the m values after position p (e / m each, the
// first e mod m one more), sign giving the direction.
void Share(int s[6], int p, int e, int sign) {
  const int m = 5 - p;
  for (int q = 1; q <= m; ++q) s[p + q] += sign * (e / m + (q - 1 < e % m ? 1 : 0));
}

// ---- node values -----------------------------------------------------------

// Points per axis of the Lab-indexed intermediate table of the finer grid.
constexpr int kFineLabPoints = 32;

int DeviceByte(float v) {
  if (!(v >= 0.0f)) return 0;  // also NaN
  if (v > 1.0f) return 255;
  return int(std::floor(v * 255.0f + 0.5f));
}

int CurveCode(double v) {
  if (!(v > 0.0)) return 0;
  return v >= 65535.0 ? 65535 : int(v);
}

int NodeByte(int i, int G) {
  if (G == 17 || G == 33) return std::min(i * (256 / (G - 1)), 255);
  return int(std::floor(i * 255.0 / (G - 1) + 0.5));
}

// Every node of a G-point RGB grid in table order, with its RGB bytes.
template <typename Fn>
void ForEachRGBNode(int G, Fn&& fn) {
  for (int i = 0; i < G; ++i)
    for (int j = 0; j < G; ++j)
      for (int k = 0; k < G; ++k) {
        const int at[3] = {i, j, k};
        const uint8_t rgb[3] = {uint8_t(NodeByte(i, G)), uint8_t(NodeByte(j, G)), uint8_t(NodeByte(k, G))};
        fn(at, rgb);
      }
}

// Runs work(r, from, to) over [0, count) cut into `runs` consecutive runs,
// run 0 on this thread and each other on a thread of its own (here when no
// thread can be had). The work must not throw.
template <typename Work>
void InRuns(int count, int runs, const Work& work) {
  auto run = [&](int r) { work(r, int(int64_t(count) * r / runs), int(int64_t(count) * (r + 1) / runs)); };
  std::vector<std::thread> threads;
  threads.reserve(size_t(runs));  // before any thread starts
  for (int r = 1; r < runs; ++r) {
    try {
      threads.emplace_back(run, r);
    } catch (const std::exception&) {
      run(r);
    }
  }
  run(0);
  for (std::thread& t : threads) t.join();
}

// Runs for `count` items of which each thread should have at least `least`.
int RunsFor(int count, int least) { return std::max(1, std::min(ZeWorkerThreads(), count / least)); }

// Runs convert(model, i) for every node i < count. A node's value depends on
// its input and the configuration alone, so each run converts with a copy of
// the model of its own; run 0 with the model itself.
template <typename Convert>
void ConvertNodes(CMS_CCM& model, int count, const Convert& convert) {
  std::vector<std::unique_ptr<CMS_CCM>> copies;
  const int wanted = RunsFor(count, 512);
  for (int t = 1; t < wanted; ++t) {
    std::unique_ptr<CMS_CCM> copy = model.MakeCopy();
    if (!copy) break;
    copies.push_back(std::move(copy));
  }
  InRuns(count, int(copies.size()) + 1, [&](int r, int from, int to) {
    CMS_CCM& m = r == 0 ? model : *copies[size_t(r - 1)];
    for (int i = from; i < to; ++i) convert(m, i);
  });
}


struct ModelDeleter {
  void operator()(CMS_CCM* m) const { delete m; }
};

}  // namespace

// ---- profile conversions ---------------------------------------------------

int ICC_ccmProfile::DeviceToPCS(uint32_t from, float* px, int count, uint32_t to) {
  const uint32_t cls = GetDeviceClass();
  if (cls == kClassMonitor && from == icc_sig::kRgb && to == icc_sig::kXyz) {
    // There and back through the source profile: the first stage carries
    // the 16-bit RGB codes, disguised as 16-bit Lab.
    ICC_Profile::DeviceToPCS(icc_sig::kRgb, px, count, icc_sig::kXyz);
    if (ICC_Profile::PCSToDevice(icc_sig::kXyz, px, count, icc_sig::kRgb)) return 1;
    for (int i = 0; i < count; ++i) {
      float* p = px + 4 * i;
      for (int c = 0; c < 4; ++c) {
        const float v = p[c] * 65536.0f;
        p[c] = v > 65535.0f ? 65535.0f : v == v ? v : 0.0f;  // NaN from a degenerate definition: 0
      }
      p[3] = 0.0f;
    }
    ICC_DecodeLab16(px, count);
    return 6;
  }
  if (cls == kClassLink && from == icc_sig::kRgb && IsPrinterSpace(to)) {
    ICC_ScaleLab16(px, count);
    CMS_ApplySkinAdjust(px, count);
    ICC_DecodeLab16(px, count);
    return ICC_Profile::DeviceToPCS(icc_sig::kRgb, px, count, to) ? 1 : 2;
  }
  return ICC_Profile::DeviceToPCS(from, px, count, to) ? 1 : 2;
}

int ICC_ccmProfile::PCSToDevice(uint32_t from, float* px, int count, uint32_t to) {
  if (GetDeviceClass() == kClassPrinter && from == icc_sig::kLab && IsPrinterSpace(to)) {
    ICC_ScaleLab16(px, count);
    CMS_ApplySkinAdjust(px, count);
    ICC_DecodeLab16(px, count);
    const int grid = GetB2AGridPoints();
    if (grid == 33 || grid == 17) ReencodeForTable(px, count, GetB2APrecision());
    return ICC_Profile::PCSToDevice(icc_sig::kLab, px, count, to) ? 1 : 6;
  }
  return ICC_Profile::PCSToDevice(from, px, count, to) ? 1 : 2;
}

// ---- skin-tone adjustment --------------------------------------------------

bool CMS_InSkinBox(const double v[3]) {
  for (int c = 0; c < 3; ++c)
    if (!(kSkinLower[c] <= v[c] && v[c] <= kSkinUpper[c])) return false;
  return true;
}

void CMS_SkinBoxPosition(const double v[3], double t[3]) {
  for (int c = 0; c < 3; ++c) t[c] = (v[c] - kSkinLower[c]) / (kSkinUpper[c] - kSkinLower[c]);
}

double CMS_SkinBoxWeight(const double t[3]) {
  double b[3];
  for (int c = 0; c < 3; ++c) {
    b[c] = (std::sin(t[c] * 6.28318530717958 - 1.570796326794895) + 1.0) * 0.5;
    if (b[c] < 0.0001) b[c] = 0.0;
  }
  return std::pow(b[1] * b[0] * b[2], kSkinExponent);
}

void CMS_ApplySkinAdjust(float* px, int count) {
  for (int i = 0; i < count; ++i, px += 4) {
    double v[3];
    for (int c = 0; c < 3; ++c) v[c] = double(px[c]) / 65535.0;
    if (!CMS_InSkinBox(v)) continue;
    double t[3];
    CMS_SkinBoxPosition(v, t);
    const double w = CMS_SkinBoxWeight(t);
    for (int c = 0; c < 3; ++c)
      px[c] = float(std::clamp(w * kSkinGain[c] * v[c] * 65535.0 + v[c] * 65535.0, 0.0, 65535.0));
  }
}

// ---- grey-axis smoothing ---------------------------------------------------

void CMS_ShiftSix(int v[6], int offset) {
  const int each = offset / 6, rest = std::abs(offset) % 6, step = offset >= 0 ? 1 : -1;
  for (int k = 0; k < 6; ++k) v[k] -= each + (k < rest ? step : 0);
}

void CMS_BalanceSix(int v[6], int d0, int d1) {
  int sum = 0;
  for (int k = 0; k < 6; ++k) sum += v[k];
  CMS_ShiftSix(v, int((sum - 3 * d0 - 3 * d1) * 1.0 + 0.5));
}

void CMS_SortSixDescending(const int v[6], int order[6]) {
  for (int k = 0; k < 6; ++k) order[k] = k;
  for (int p = 0; p < 5; ++p)
    for (int q = p + 1; q < 6; ++q)
      if (v[order[q]] > v[order[p]]) std::swap(order[p], order[q]);
}

void CMS_SortSixAscending(const int v[6], int order[6]) {
  for (int k = 0; k < 6; ++k) order[k] = k;
  for (int p = 0; p < 5; ++p)
    for (int q = p + 1; q < 6; ++q)
      if (v[order[q]] < v[order[p]]) std::swap(order[p], order[q]);
}

void CMS_SpreadOverflow(int v[6]) {
  int order[6], s[6];
  CMS_SortSixDescending(v, order);
  for (int p = 0; p < 6; ++p) s[p] = v[order[p]];
  for (int p = 0; p < 5; ++p) {
    if (s[p] <= 255) continue;
    const int e = s[p] - 255;
    s[p] = 255;
    Share(s, p, e, +1);
  }
  for (int p = 0; p < 6; ++p) v[order[p]] = s[p];
}

void CMS_SpreadUnderflow(int v[6]) {
  int order[6], s[6];
  CMS_SortSixAscending(v, order);
  for (int p = 0; p < 6; ++p) s[p] = v[order[p]];
  for (int p = 0; p < 5; ++p) {
    if (s[p] >= 0) continue;
    const int e = -s[p];
    s[p] = 0;
    Share(s, p, e, -1);
  }
  for (int p = 0; p < 6; ++p) v[order[p]] = s[p];
}

int CMS_SmoothGreyAxis(ICC_supLut& t, int G) {
  if (t.GetInputChannels() != 3 || t.GetOutputChannels() != 3 || t.GetGridPoints() != G) return 1;
  for (int i = 0; i + 1 < G; ++i) {
    const int n = i + 1;
    int node[6][4] = {}, d0[4] = {}, d1[4] = {};
    int at[6][3];
    const int c0[3] = {i, i, i}, c1[3] = {n, n, n};
    if (t.GetClutNode(c0, d0) || t.GetClutNode(c1, d1)) return 1;
    for (int k = 0; k < 6; ++k) {
      for (int a = 0; a < 3; ++a) at[k][a] = kNeighbours[k][a] ? n : i;
      if (t.GetClutNode(at[k], node[k])) return 1;
    }
    for (int c = 0; c < 3; ++c) {
      int six[6];
      for (int k = 0; k < 6; ++k) six[k] = node[k][c];
      CMS_BalanceSix(six, d0[c], d1[c]);
      if (std::any_of(six, six + 6, [](int v) { return v > 255; })) CMS_SpreadOverflow(six);
      if (std::any_of(six, six + 6, [](int v) { return v < 0; })) CMS_SpreadUnderflow(six);
      for (int k = 0; k < 6; ++k) node[k][c] = i == 0 ? std::clamp(six[k] + kFirstCellPush[k][c], 0, 255) : six[k];
    }
    for (int k = 0; k < 6; ++k) {
      node[k][3] = 0;
      if (t.SetClutNode(at[k], node[k])) return 1;
    }
  }
  return 0;
}

// ---- profiles --------------------------------------------------------------

int CMS_CCMResolutionClass(int x, int y) {
  struct Entry {
    int x, y, resolutionClass;
  };
  static constexpr Entry kClasses[] = {{300, 300, 2},  {600, 600, 1},   {600, 1200, 0}, {600, 2400, 2},
                                       {1200, 600, 3}, {1200, 1200, 0}, {1200, 2400, 2}};
  for (const Entry& e : kClasses)
    if (e.x == x && e.y == y) return e.resolutionClass;
  return 1;
}

int ccm_profile::BuildSourceProfile(ICC_ccmProfile& profile, const float M[9], const float gamma[3],
                                    const float gain[3], int n) {
  if (n < 1) return 1;
  ICC_ProfileHeader h;
  InitHeader(h, kClassMonitor, icc_sig::kRgb, icc_sig::kXyz, kIlluminantD65);
  ICC_MatrixTagSet tags;
  ICC_supCurve* trc[3] = {&tags.rTRC, &tags.gTRC, &tags.bTRC};
  ICC_ttpXYZ* colorant[3] = {&tags.rXYZ, &tags.gXYZ, &tags.bXYZ};
  for (int c = 0; c < 3; ++c) {
    ICC_UINT16Vector curve;
    if (curve.Resize(n)) return 1;
    for (int i = 0; i < n; ++i) {
      const double v =
          n == 1 ? double(gamma[c]) * 65535.0 : std::pow(double(gain[c]) * i / (n - 1), double(gamma[c])) * 65535.0;
      curve.Set(i, CurveCode(std::floor(v + 0.5)));
    }
    if (trc[c]->SetFromVector(curve)) return 1;
    const float primary[3] = {M[c], M[3 + c], M[6 + c]};
    if (colorant[c]->SetValues(1, primary)) return 1;
  }
  if (tags.desc.SetText(kTestDescription, kTestDescription, "", 0, 0) || tags.wtpt.SetValues(1, kMediaWhite) ||
      tags.cprt.SetText(kTestCopyright))
    return 1;
  return profile.BuildMatrixProfile(tags, h) ? 1 : 0;
}

int ccm_profile::BuildResidentGrid(ICC_ccmProfile& profile, uint32_t space, int G, int nodeBytes, bool smooth,
                                   const RGBNodeFill& fill) {
  if (nodeBytes != 1 && nodeBytes != 2) return 1;
  if (G < 2 || G > 255 || !IsPrinterSpace(space)) return 1;
  const int channels = ICC_ChannelCount(space);
  ICC_ProfileHeader h;
  InitHeader(h, kClassPrinter, space, icc_sig::kLab, kIlluminantD65);
  ICC_OutputTagSet tags;
  if (tags.A2B0.InitLut8_16(2, uint8_t(channels), 3, 1) ||
      tags.B2A0.InitLut8_16(nodeBytes, 3, uint8_t(channels), uint8_t(G)) || tags.gamt.InitLut8_16(2, 3, 1, 1) ||
      tags.cprt.SetText(kCopyright) || tags.wtpt.SetValues(1, kMediaWhite) ||
      tags.desc.SetText(kResidentDescription, kResidentName, "", 0, 0))
    return 1;
  const int scale = nodeBytes == 2 ? 257 : 1;
  int failed = 0;
  ForEachRGBNode(G, [&](const int at[3], const uint8_t rgb[3]) {
    uint8_t dev[4] = {0, 0, 0, 0};
    if (!fill(rgb, dev)) {
      ++failed;
      return;
    }
    const int v[4] = {dev[0] * scale, dev[1] * scale, dev[2] * scale, dev[3] * scale};
    failed += tags.B2A0.SetClutNode(at, v) != 0;
  });
  if (failed) return 1;
  if (space == icc_sig::kCmy && smooth && CMS_SmoothGreyAxis(tags.B2A0, G)) return 1;
  return profile.BuildOutputProfile(tags, h) ? 1 : 0;
}

int CMS_BuildCCMSourceProfile(ICC_ccmProfile& profile, const CMS_CCM& model, int n) {
  float M[9];
  const float *gamma = nullptr, *gain = nullptr, *white = nullptr;
  model.GetRGBDefinition(M, &gamma, &gain, &white, false);
  return ccm_profile::BuildSourceProfile(profile, M, gamma, gain, n);
}

namespace {

int BuildGrid(ICC_ccmProfile& profile, CMS_CCM& model, int G, int nodeBytes, bool fine) {
  if (nodeBytes != 1 && nodeBytes != 2) return 1;
  if (G < 2 || G > 255) return 1;
  const uint32_t space = ccm_profile::OutputSpace(model.BlackMode());
  if (!fine) {
    std::vector<uint8_t> rgbs, devs(size_t(G) * G * G * 4, 0);
    rgbs.reserve(devs.size());
    ForEachRGBNode(G, [&](const int*, const uint8_t rgb[3]) { rgbs.insert(rgbs.end(), {rgb[0], rgb[1], rgb[2], 0}); });
    ConvertNodes(model, G * G * G, [&](CMS_CCM& m, int i) { m.ConvertRGB(&rgbs[size_t(4 * i)], &devs[size_t(4 * i)]); });
    // The grid asks for its nodes in the order they were converted.
    const uint8_t* at = devs.data();
    return ccm_profile::BuildResidentGrid(profile, space, G, nodeBytes, true, [&](const uint8_t*, uint8_t dev[4]) {
      std::memcpy(dev, at, 4);
      at += 4;
      return true;
    });
  }
  // Colorimetrically: each RGB node through the D50 source profile A and the
  // 32-point resident profile B (their base conversions, not the overrides).
  // The conversions work sample by sample, so the whole grid goes through
  // in one call: A once for both passes below.
  ICC_ccmProfile A, B;
  if (CMS_BuildCCMSourceProfileD50(A, model, 1024)) return 1;
  const uint32_t pcs = A.GetPCS();
  const int nodes = G * G * G;
  std::vector<float> pcsGrid;
  pcsGrid.reserve(size_t(nodes) * 4);
  ForEachRGBNode(G, [&](const int*, const uint8_t rgb[3]) {
    pcsGrid.insert(pcsGrid.end(), {rgb[0] / 255.0f, rgb[1] / 255.0f, rgb[2] / 255.0f, 0.0f});
  });
  if (A.ICC_Profile::DeviceToPCS(icc_sig::kRgb, pcsGrid.data(), nodes, pcs)) return 1;
  // Through a Lab table in runs, each on its own copy of the samples (the
  // profiles' conversions only read the profile): profiles[r] for run r.
  const int runs = RunsFor(nodes, 4096);
  auto throughB = [&](ICC_ccmProfile* const* profiles, std::vector<float>& px) {
    px = pcsGrid;
    std::vector<int> failed(size_t(runs), 0);
    InRuns(nodes, runs, [&](int r, int from, int to) {
      ICC_ccmProfile& b = *profiles[r];
      failed[size_t(r)] = b.ICC_Profile::PCSToDevice(pcs, px.data() + 4 * size_t(from), to - from, b.GetDeviceSpace());
    });
    return std::all_of(failed.begin(), failed.end(), [](int f) { return f == 0; });
  };
  // The RGB grid reaches only the nodes of B around the RGB gamut, and a
  // node's device value depends on its own Lab alone: a first pass over B's
  // table with every node 0 marks the nodes its interpolation reads, and
  // only those ask the model. The others stay 0 and are never read. Each run
  // marks in a table of its own.
  std::vector<float> px;
  std::vector<uint8_t> needed;
  {
    constexpr size_t kLabNodes = size_t(kFineLabPoints) * kFineLabPoints * kFineLabPoints;
    std::vector<ICC_ccmProfile> probes(static_cast<size_t>(runs));
    std::vector<ICC_ccmProfile*> probing;
    std::vector<const ICC_subLookupTable*> tables;
    // Sized here: the runs only mark.
    std::vector<std::vector<uint8_t>> marks(static_cast<size_t>(runs), std::vector<uint8_t>(kLabNodes, 0));
    const std::vector<uint8_t> none;
    for (ICC_ccmProfile& probe : probes) {
      if (ccm_profile::BuildResidentLab(probe, space, kFineLabPoints, 1, nullptr, &none)) return 1;
      const ICC_supLut* lut = probe.ActiveClass() ? probe.ActiveClass()->LutTag(ICC_prfBase::kB2A0) : nullptr;
      if (!lut || !lut->Current()) return 1;
      tables.push_back(&lut->Current()->Clut());
      tables.back()->RecordReads(&marks[probing.size()]);
      probing.push_back(&probe);
    }
    const bool converted = throughB(probing.data(), px);
    for (const ICC_subLookupTable* t : tables) t->RecordReads(nullptr);
    if (!converted) return 1;
    needed.assign(kLabNodes, 0);
    for (const std::vector<uint8_t>& m : marks)
      for (size_t n = 0; n < kLabNodes && n < m.size(); ++n) needed[n] |= m[n];
  }
  const std::vector<ICC_ccmProfile*> fromB(size_t(runs), &B);
  if (ccm_profile::BuildResidentLabBatch(
          B, space, kFineLabPoints, 1,
          [&](const float* lab, int count, uint8_t* dev) {
            ConvertNodes(model, count, [&](CMS_CCM& m, int i) { m.ConvertLab(lab + 4 * i, dev + 4 * i); });
            return true;
          },
          &needed) ||
      !throughB(fromB.data(), px))
    return 1;
  // The grid asks for its nodes in the order they were converted.
  const float* at = px.data();
  return ccm_profile::BuildResidentGrid(profile, space, G, nodeBytes, false, [&](const uint8_t*, uint8_t dev[4]) {
    for (int c = 0; c < 4; ++c) dev[c] = uint8_t(DeviceByte(at[c]));
    at += 4;
    return true;
  });
}

}  // namespace

int CMS_BuildResidentProfileGrid(ICC_ccmProfile& profile, CMS_CCM& model, int G, int nodeBytes, bool fine) {
  try {
    return BuildGrid(profile, model, G, nodeBytes, fine);
  } catch (const std::bad_alloc&) {
    return 1;  // the grid's working memory could not be had
  }
}

// ---- the transform ---------------------------------------------------------

HGLOBAL CMS_BuildCCMTransform(const CMS_CCMParams* params, const CMS_CCMAdjust* adjust, uint32_t /*flags*/,
                              int32_t primeWhite) {
  if (!params) return nullptr;
  // The model and its mapping parameters are process-wide: one build at a
  // time, whichever thread calls.
  static std::mutex building;
  const std::lock_guard<std::mutex> lock(building);
  // The caller's block stays as it was passed: it is the cache key.
  CMS_CCMParams p;
  std::memcpy(&p, params, sizeof p);

  ze::GlobalBlock block;
  if (p.useColourModel == 0) {
    block.reset(CMS_BuildTransformBlock(nullptr, 0, nullptr, 0));
  } else {
    std::unique_ptr<CMS_CCM, ModelDeleter> model(CMS_GetCCMInstance());
    if (!model) return nullptr;
    const int resolutionClass = CMS_CCMResolutionClass(p.xResolution, p.yResolution);
    const int kind = CMS_MapCCMKind(0, p.matchingMode);
    CMS_CCMAdjustRecord record;
    CMS_CCM_LoadAdjustRecord(p.adjustRecord, true, &record);
    // A model without its tables would fill the profiles with nothing
    // meaningful: no transform (and so no cache file) is better than that.
    if (model->Configure(&record, kind, p.tableMode, resolutionClass, p.tableKind, p.blackFlag, p.blackMode,
                         p.depthClass))
      return nullptr;
    const bool fine = adjust && adjust->level > 0;
    const int G = fine ? 33 : 17;
    ICC_ccmProfile profiles[2];
    if (CMS_BuildCCMSourceProfile(profiles[0], *model, 1024) ||
        CMS_BuildResidentProfileGrid(profiles[1], *model, G, 1, fine))
      return nullptr;
    model.reset();  // made again by the next build
    const uint32_t intents[2] = {0, 0};
    block.reset(CMS_BuildTransformBlock(profiles, 2, intents, primeWhite));
  }
  if (!block) return nullptr;
  auto* b = static_cast<CMS_TransformBlock*>(GlobalLock(block.get()));
  if (!b) return nullptr;
  CMS_SetupMkkPostProcess(b, p.useColourModel ? p.blackMode : 3, p.blackFlag, p.blackValue, p.keepFourthChannel);
  if (adjust) CMS_SetTransformAdjust(b, adjust->brightness, adjust->contrast);
  if (primeWhite) CMS_PrimeStageCache(CMS_StageRecords(b), int(b->stageCount));
  GlobalUnlock(block.get());
  return block.release();
}

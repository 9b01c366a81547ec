/*
 * Builds the output tables and tone curves that a transform block carries. CMS_SetupMkkPostProcess
 * fills a temporary profile through CMS_BuildMkkCurves and copies it into the block; the profile's
 * serial decides whether its content or the built-in defaults are copied. Brightness and contrast
 * curves are made separately, straight into the block.
 */
#include "colour/cmm/cms_post_process.h"

#include <cstdlib>
#include <cstring>

#include "colour/cmm/cms_black_table.h"
#include "colour/cmm/cms_dcs_calibration.h"

namespace {

// b(i) for i = 90..255 of the default black generation (entry = 257 b(i)).
constexpr uint8_t kDefaultBlack[166] = {
    1,   1,   1,   1,   2,   2,   2,   2,   3,   3,   3,   4,   4,   5,   5,   6,   6,   6,   7,   7,   8,
    8,   9,   9,   10,  11,  11,  12,  12,  13,  14,  14,  15,  15,  16,  17,  17,  18,  19,  20,  20,  21,
    22,  22,  23,  24,  25,  26,  26,  27,  28,  29,  30,  30,  31,  32,  33,  34,  35,  36,  37,  37,  38,
    39,  40,  41,  42,  43,  44,  45,  46,  47,  48,  49,  50,  51,  52,  53,  54,  55,  56,  57,  58,  59,
    60,  61,  63,  64,  65,  66,  67,  68,  69,  70,  72,  73,  74,  75,  76,  77,  79,  80,  81,  82,  83,
    85,  86,  87,  88,  90,  91,  92,  94,  95,  96,  97,  99,  100, 101, 103, 104, 105, 107, 108, 109, 111,
    112, 113, 115, 116, 118, 119, 120, 122, 123, 125, 126, 127, 129, 130, 132, 133, 135, 136, 138, 139, 141,
    142, 144, 145, 147, 148, 150, 151, 153, 154, 156, 157, 159, 161, 162, 164, 165, 167, 168, 170};
constexpr uint16_t kDefaultLimit = 638;

}  // namespace

void CMS_WriteDefaultPostProcess(CMS_PostProcessRecord* r) {
  // A record with any pointer missing is left untouched, flags included.
  if (!r->curve[0] || !r->curve[1] || !r->curve[2] || !r->curve[3] || !r->blackTable || !r->limitTable) return;
  for (int c = 0; c < 4; ++c)
    for (int i = 0; i < 256; ++i) r->curve[c][i] = uint8_t(i);
  for (int i = 0; i < 256; ++i) {
    // Inputs below 90 get no black. The factor 257 widens a byte to 16 bits, so the last entry,
    // 170, becomes 43690.
    r->blackTable[i] = uint16_t(i < 90 ? 0 : 257 * kDefaultBlack[i - 90]);
    r->limitTable[i] = kDefaultLimit;
  }
  r->flags = 0;
}

void CMS_WriteDefaultPostProcess(CMS_TransformBlock* b) { CMS_WriteDefaultPostProcess(&b->post); }

CMS_MkkProf::~CMS_MkkProf() { std::free(buffer); }

int CMS_MkkProf::CopyToBlock(CMS_PostProcessRecord* t) const {
  if (!t->curve[0] || !t->curve[1] || !t->curve[2] || !t->curve[3] || !t->blackTable || !t->limitTable) return -1;
  // Serial 0 marks a profile that was never built or whose build failed.
  if (serial == 0) {
    CMS_WriteDefaultPostProcess(t);
    return 1;
  }
  // The contents are copied into the target's own tables, so the block does not depend on this
  // profile's lifetime.
  for (int c = 0; c < 4; ++c) std::memcpy(t->curve[c], record.curve[c], 256);
  std::memcpy(t->blackTable, record.blackTable, 512);
  std::memcpy(t->limitTable, record.limitTable, 512);
  t->flags = record.flags;
  return 0;
}

// The order matters: the maker's tables come first, then the calibration curves, then the
// selectors, which work on whatever curves are in place by then. A profile that is built again
// reuses its buffer.
int CMS_BuildMkkCurves(CMS_MkkProf* p, CMS_MakeBlackTable* maker, CMS_DCSCU* calibration,
                       const CMS_CurveSelector selectorsA[4], const CMS_CurveSelector selectorsB[4]) {
  const auto fail = [p] {
    std::free(p->buffer);
    p->buffer = nullptr;
    // The record's pointers lead into the buffer, so they are cleared together with it.
    p->record = CMS_PostProcessRecord{};
    p->serial = 0;
    return 1;
  };
  if (!p->buffer) {
    p->buffer = static_cast<uint8_t*>(std::malloc(2048));
    if (!p->buffer) return fail();
    for (int c = 0; c < 4; ++c) p->record.curve[c] = p->buffer + 256 * c;
    // The buffer comes from malloc, which aligns for any scalar type.
    p->record.blackTable = reinterpret_cast<uint16_t*>(p->buffer + 1024);
    p->record.limitTable = reinterpret_cast<uint16_t*>(p->buffer + 1536);
  }
  if (!maker || maker->MakeTable(&p->record) != 0) return fail();
  uint8_t** curves = p->record.curve;
  // Missing or failing calibration is not an error; the curves fall back to identity.
  if (!calibration || calibration->WriteCurves(curves[0], curves[1], curves[2], curves[3]) != 0)
    for (int c = 0; c < 4; ++c)
      for (int i = 0; i < 256; ++i) curves[c][i] = uint8_t(i);
  const auto curveAfter = [](CMS_CurveSelector s) {
    return s && *s ? reinterpret_cast<const uint8_t*>(s + 1) : nullptr;
  };
  for (int c = 0; c < 4; ++c) {
    const uint8_t* a = selectorsA ? curveAfter(selectorsA[c]) : nullptr;
    const uint8_t* b = selectorsB ? curveAfter(selectorsB[c]) : nullptr;
    uint8_t source[256];
    // A curve from set A replaces the channel's curve, and one from set B then remaps its input:
    // if b[10] is 20 and a[20] is 35, entry 10 becomes 35. The copy in source is needed because b
    // can refer to entries already overwritten.
    std::memcpy(source, a ? a : curves[c], 256);
    for (int k = 0; k < 256; ++k) curves[c][k] = source[b ? b[k] : k];
  }
  p->serial = CMS_NextTableSerial();
  return 0;
}

void CMS_SetupMkkPostProcess(CMS_TransformBlock* b, int blackMode, int blackFlag, int blackValue,
                             int keepFourthChannel) {
  if (!b) return;
  CMS_MakeBlackTable* maker = CMS_MakeBlackTable::Instance();
  if (maker) {
    maker->mode = blackMode;
    maker->flag = blackFlag;
    maker->value = blackValue;
  }
  CMS_MkkProf profile;
  const CMS_CurveSelector empty[4] = {};
  // The result can be ignored: after a failure the serial is 0, and CopyToBlock writes the
  // defaults.
  CMS_BuildMkkCurves(&profile, maker, nullptr, empty, empty);
  profile.CopyToBlock(&b->post);
  delete maker;
  // Flag bit 2 selects three output channels. Bit 4 is dropped only in that case, and only if the
  // caller does not keep the fourth channel.
  b->outputChannels = (b->post.flags & 2) ? 3 : 4;
  if (b->outputChannels == 3 && keepFourthChannel == 0) b->post.flags &= ~4u;
}

void CMS_SetTransformAdjust(CMS_TransformBlock* b, int brightness, int contrast) {
  // The settings are stored as given; limiting happens inside the curve makers.
  b->brightness = brightness;
  b->contrast = contrast;
  CMS_MakeBrightnessCurve(brightness, b->brightnessCurve);
  CMS_MakeContrastCurve(contrast, b->contrastCurve);
}

void CMS_MakeBrightnessCurve(int s, uint8_t curve[256]) {
  if (s == 0) {
    for (int i = 0; i < 256; ++i) curve[i] = uint8_t(i);
    return;
  }
  const float x = float(s < -100 ? -100 : s > 100 ? 100 : s) / 100.0f;
  for (int i = 0; i < 256; ++i) {
    // Negative settings scale towards 0 and positive ones towards 255: level 100 becomes 50 at -50
    // and 178 at +50.
    const float v = x < 0.0f ? float(i) * (x + 1.0f) + 0.5f : float(i) * (1.0f - x) + x * 255.0f + 0.5f;
    curve[i] = uint8_t(int(v));
  }
}

void CMS_MakeContrastCurve(int s, uint8_t curve[256]) {
  // Both extremes are handled apart, because there x1 would reach 0 or 127.5 and
  // CMS_MakePivotCurve would divide by zero.
  if (s <= -100) {
    for (int i = 0; i < 256; ++i) curve[i] = 127;
    return;
  }
  if (s >= 100) {
    for (int i = 0; i < 256; ++i) curve[i] = i < 127 ? 0 : 255;
    return;
  }
  // The factor is 63.75 / 100. Setting 50 gives c = 31.875 and the knees (95.625, 31.875) and
  // (159.375, 223.125), which steepens the middle.
  const double c = s * 0.6375;
  CMS_MakePivotCurve(63.75 + c, 63.75 - c, 191.25 - c, 191.25 + c, curve);
}

// Joins (0,0), (x1,y1), (127.5,127.5), (x2,y2) and (255,255) with straight lines. x1 must not be 0
// or 127.5, nor x2 127.5 or 255, as the slopes divide by those distances.
void CMS_MakePivotCurve(double x1, double y1, double x2, double y2, uint8_t curve[256]) {
  const double m0 = y1 / x1, m1 = (y1 - 127.5) / (x1 - 127.5), m2 = (y2 - 127.5) / (x2 - 127.5),
               m3 = (y2 - 255.0) / (x2 - 255.0);
  const int L = int(x1 + 0.5), N = int(x2 + 0.5);
  auto seg0 = [&](int i) { return uint8_t(int(i * m0 + 0.5)); };
  auto seg1 = [&](int i) { return uint8_t(int((i - 127.5) * m1 + 0.5 + 127.5)); };
  auto seg2 = [&](int i) { return uint8_t(int((i - 127.5) * m2 + 0.5 + 127.5)); };
  auto seg3 = [&](int i) { return uint8_t(int((i - 255.0) * m3 + 0.5 + 255.0)); };
  for (int i = 0; i < L && i < 256; ++i) curve[i] = seg0(i);
  for (int i = L + 1; i <= 126; ++i) curve[i] = seg1(i);
  curve[127] = 127;
  for (int i = 128; i < N && i < 256; ++i) curve[i] = seg2(i);
  for (int i = N + 1; i <= 254; ++i) curve[i] = seg3(i);
  curve[0] = 0;
  curve[255] = 255;
  // The loops skip the rounded knees, and each takes the segment it really lies on. For x1 =
  // 95.625, L is 96, past the knee, so seg1 applies and gives 33 at setting 50.
  if (L >= 0 && L < 256) curve[L] = L <= x1 ? seg0(L) : seg1(L);
  if (N >= 0 && N < 256) curve[N] = N <= x2 ? seg2(N) : seg3(N);
}

#include "colour/cmm/cms_post_process.h"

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

void CMS_WriteDefaultPostProcess(CMS_TransformBlock* b) {
  CMS_PostProcessRecord& r = b->post;
  if (!r.curve[0] || !r.curve[1] || !r.curve[2] || !r.curve[3] || !r.blackTable || !r.limitTable) return;
  for (int c = 0; c < 4; ++c)
    for (int i = 0; i < 256; ++i) r.curve[c][i] = uint8_t(i);
  for (int i = 0; i < 256; ++i) {
    r.blackTable[i] = uint16_t(i < 90 ? 0 : 257 * kDefaultBlack[i - 90]);
    r.limitTable[i] = kDefaultLimit;
  }
  r.flags = 0;
}

void CMS_SetupMkkPostProcess(CMS_TransformBlock* b, int, int, int, int keepFourthChannel) {
  if (!b) return;
  CMS_WriteDefaultPostProcess(b);
  b->outputChannels = (b->post.flags & 2) ? 3 : 4;
  if (b->outputChannels == 3 && keepFourthChannel == 0) b->post.flags &= ~4u;
}

void CMS_SetTransformAdjust(CMS_TransformBlock* b, int brightness, int contrast) {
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
    const float v = x < 0.0f ? float(i) * (x + 1.0f) + 0.5f : float(i) * (1.0f - x) + x * 255.0f + 0.5f;
    curve[i] = uint8_t(int(v));
  }
}

void CMS_MakeContrastCurve(int s, uint8_t curve[256]) {
  if (s <= -100) {
    for (int i = 0; i < 256; ++i) curve[i] = 127;
    return;
  }
  if (s >= 100) {
    for (int i = 0; i < 256; ++i) curve[i] = i < 127 ? 0 : 255;
    return;
  }
  const double c = s * 0.6375;
  CMS_MakePivotCurve(63.75 + c, 63.75 - c, 191.25 - c, 191.25 + c, curve);
}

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
  if (L >= 0 && L < 256) curve[L] = L <= x1 ? seg0(L) : seg1(L);
  if (N >= 0 && N < 256) curve[N] = N <= x2 ? seg2(N) : seg3(N);
}

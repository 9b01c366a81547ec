#pragma once
// Classification of source colours into black, grey and other pixels, one
// tag byte per pixel. A pixel whose first three samples are equal is black
// when the class's black test holds for (c = sample 0, k = sample 3), else
// grey when its grey test holds.

#include <cstdint>
#include <memory>
#include <type_traits>

#include "platform/base/types.h"

class CheckColorBase {
 public:
  virtual ~CheckColorBase() = default;
  // Tags of the width x height pixels from (firstColumn, firstRow) of a grid
  // `rowLength` pixels wide, each at its own position in `tags`.
  virtual void Classify(const void* samples, int rowLength, int firstColumn, int firstRow, int width, int height,
                        int samplesPerPixel, BYTE* tags) const = 0;
  // From the sample range (max, min) and the upper and lower level.
  virtual void SetThresholds(float max, float min, float upper, float lower) = 0;
};

template <typename T>
class CheckColor : public CheckColorBase {
 public:
  void Classify(const void* samples, int rowLength, int firstColumn, int firstRow, int width, int height,
                int samplesPerPixel, BYTE* tags) const override {
    const T* s = static_cast<const T*>(samples);
    for (int y = firstRow; y < firstRow + height; ++y)
      for (int x = firstColumn; x < firstColumn + width; ++x) {
        const size_t at = size_t(y) * size_t(rowLength) + size_t(x);
        const T* p = s + at * size_t(samplesPerPixel);
        BYTE tag = 0;
        if (p[0] == p[1] && p[1] == p[2]) {
          const T c = p[0], k = samplesPerPixel >= 4 ? p[3] : T(0);
          tag = IsBlack(c, k) ? 2 : IsGrey(c, k) ? 3 : 0;
        }
        tags[at] = tag;
      }
  }

 protected:
  virtual bool IsBlack(T c, T k) const = 0;
  virtual bool IsGrey(T c, T k) const = 0;
  // A level in the sample range: (level - min) x full scale / (max - min),
  // truncated, for integer samples; the level itself for float.
  static T ScaleLevel(float level, float max, float min) {
    if constexpr (std::is_floating_point_v<T>) {
      return level;
    } else {
      constexpr float kFull = std::is_same_v<T, uint8_t> ? 255.0f : 65535.0f;
      if (!(max > min)) return T(0);
      const float v = (level - min) * kFull / (max - min);
      return !(v > 0.0f) ? T(0) : v >= kFull ? T(kFull) : T(v);
    }
  }
};

template <typename T>
class CheckColorRGB : public CheckColor<T> {
 public:
  void SetThresholds(float max, float min, float upper, float lower) override {
    black_ = CheckColor<T>::ScaleLevel(lower, max, min);
    white_ = CheckColor<T>::ScaleLevel(upper, max, min);
  }

 protected:
  bool IsBlack(T c, T) const override { return c <= black_; }
  bool IsGrey(T, T) const override { return true; }
  T black_{}, white_{};
};

template <typename T>
class CheckColorCMYK : public CheckColor<T> {
 public:
  void SetThresholds(float max, float min, float upper, float lower) override {
    dark_ = CheckColor<T>::ScaleLevel(upper, max, min);
    light_ = CheckColor<T>::ScaleLevel(lower, max, min);
  }

 protected:
  bool IsBlack(T c, T k) const override { return (c == T(0) && k >= dark_) || (c >= dark_ && k == T(0)); }
  bool IsGrey(T c, T k) const override { return c == T(0) || k == T(0); }
  T dark_{}, light_{};
};

// Signed 16-bit samples with 13 fraction bits; thresholds stay unscaled.
inline float S2Dot13Value(unsigned short s) { return float(int16_t(s)) / 8192.0f; }

class CheckColorRGB_S2DOT13FIXED : public CheckColor<unsigned short> {
 public:
  void SetThresholds(float, float, float upper, float lower) override {
    black_ = lower;
    white_ = upper;
  }

 protected:
  bool IsBlack(unsigned short c, unsigned short) const override { return S2Dot13Value(c) <= black_; }
  bool IsGrey(unsigned short, unsigned short) const override { return true; }
  float black_ = 0, white_ = 0;
};

class CheckColorCMYK_S2DOT13FIXED : public CheckColor<unsigned short> {
 public:
  void SetThresholds(float, float, float upper, float lower) override {
    dark_ = upper;
    light_ = lower;
  }

 protected:
  bool IsBlack(unsigned short c, unsigned short k) const override {
    const float cv = S2Dot13Value(c), kv = S2Dot13Value(k);
    return (cv == 0.0f && kv >= dark_) || (cv >= dark_ && kv == 0.0f);
  }
  bool IsGrey(unsigned short c, unsigned short k) const override {
    return S2Dot13Value(c) == 0.0f || S2Dot13Value(k) == 0.0f;
  }
  float dark_ = 0, light_ = 0;
};

// The class of a sample kind (1 8-bit, 2 16-bit, 3 float, 4 S2.13); null for
// another kind.
inline std::unique_ptr<CheckColorBase> MakeCheckColor(int kind, bool cmyk) {
  switch (kind) {
    case 1:
      return cmyk ? std::unique_ptr<CheckColorBase>(new CheckColorCMYK<unsigned char>)
                  : std::unique_ptr<CheckColorBase>(new CheckColorRGB<unsigned char>);
    case 2:
      return cmyk ? std::unique_ptr<CheckColorBase>(new CheckColorCMYK<unsigned short>)
                  : std::unique_ptr<CheckColorBase>(new CheckColorRGB<unsigned short>);
    case 3:
      return cmyk ? std::unique_ptr<CheckColorBase>(new CheckColorCMYK<float>)
                  : std::unique_ptr<CheckColorBase>(new CheckColorRGB<float>);
    case 4:
      return cmyk ? std::unique_ptr<CheckColorBase>(new CheckColorCMYK_S2DOT13FIXED)
                  : std::unique_ptr<CheckColorBase>(new CheckColorRGB_S2DOT13FIXED);
    default:
      return nullptr;
  }
}

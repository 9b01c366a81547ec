#pragma once
// The stop table of the pattern gradients: the stops of a display-list
// gradient resampled into 257 entries (t = i / 256) plus a colour before t = 0
// and one after t = 1, built on demand in one of three output forms.
//
// Colour kinds: 0 device word (C 24-31, M 16-23, Y 8-15, K 0-7), 1 sRGB word
// 0xFFRRGGBB, 2 linear-light (scRGB) word in the sRGB layout, 3 a kind no
// conversion produces (every colour converts to the word 0).

#include <cstddef>

#include "platform/base/types.h"
#include "xpsripfilter/pdl/emb_brush.h"

namespace zeprip_emb {

enum EmbColorKind : INT { kEmbDevice = 0, kEmbSrgb = 1, kEmbScRgb = 2, kEmbNoKind = 3 };
enum EmbSpread : UINT { kEmbPad = 0, kEmbReflect = 1, kEmbRepeat = 2 };

struct GradientColorValue {
  BYTE alpha;
  UINT word;
  INT kind;
};

struct EmbGradientStop {
  BYTE alpha;
  UINT word;
  INT kind;
  double offset;
};

class RIP_GradientColorHandler {
 public:
  virtual ~RIP_GradientColorHandler() = default;
  virtual UINT SrgbToDevice(UINT srgb) const;
  virtual BYTE SrgbToGray(UINT srgb) const;
  virtual UINT SrgbToScRgb(UINT srgb) const;
  virtual UINT ScRgbToSrgb(UINT scrgb) const;
  virtual UINT ScRgbToDevice(UINT scrgb) const;
  virtual BYTE ScRgbToGray(UINT scrgb) const;
  virtual UINT DeviceToSrgb(UINT device) const;
  virtual UINT DeviceToScRgb(UINT device) const;
};

GradientColorValue ToKind(const GradientColorValue& value, INT kind, const RIP_GradientColorHandler& handler);
UINT GradientStopColorWord(const GradientColorValue& value, const RIP_GradientColorHandler& handler);
BYTE GradientStopMonoValue(const GradientColorValue& value, const RIP_GradientColorHandler& handler);
GradientColorValue InterpolateGradientColor(const GradientColorValue& lower, const GradientColorValue& upper, INT kind,
                                            bool mono, INT keepKind, double f,
                                            const RIP_GradientColorHandler& handler);
// The kind in which an interpolation mode mixes colours.
INT InterpolationKind(UINT mode);

struct EmbGradientStopTable {
  EmbGradientStopTable() = default;
  ~EmbGradientStopTable() { delete[] stops; }
  EmbGradientStopTable(const EmbGradientStopTable&) = delete;
  EmbGradientStopTable& operator=(const EmbGradientStopTable&) = delete;

  // Takes the array (new[]); false, leaving it to the caller, when it is
  // missing, holds fewer than 2 stops or the table has stops already. The
  // stops are ordered by offset, equal offsets keeping their order.
  bool SetStops(size_t count, EmbGradientStop* array);
  void Sync(UINT spread, UINT interpolation);
  void Build() { Ensure(kEmbFormColor); }
  void LookupIndex(int index, UINT* word, BYTE* alpha);
  void LookupColor(double t, UINT* word, BYTE* alpha);
  void LookupMono(double t, BYTE* ink, BYTE* alpha);
  BYTE LookupAlpha(double t);
  // Builds in the form unless it is built in it already.
  void Ensure(INT form);

  BYTE built = 0;
  BYTE hasAlpha = 0;
  INT builtForm = kEmbFormNone;
  UINT entries[257] = {};
  BYTE alphas[257] = {};
  GradientColorValue before = {};
  GradientColorValue after = {};
  const RIP_GradientColorHandler* handler = nullptr;
  UINT spreadMethod = 0;
  UINT interpolationMode = 0;
  EmbGradientStop* stops = nullptr;
  size_t stopCount = 0;

 private:
  void BuildForm(INT form);
};

}  // namespace zeprip_emb

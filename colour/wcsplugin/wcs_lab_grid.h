#pragma once
// Reading a Lab-grid lookup table: CIELAB in, three device channel sums
// (0..255) out, by trilinear interpolation between the nodes of the cell
// the colour falls in.

#include "colour/wcsplugin/wcs_tables.h"

namespace zewcs {

class LabGridView {
 public:
  // False when the bytes are not a Lab-grid table (no format mark, or
  // breakpoints that do not rise strictly); the view is then unusable.
  bool Attach(const BYTE* lut);
  bool attached() const { return nodes_ != nullptr; }

  // lab: L*, a*, b*; sums: channels 0, 1, 2 in 0..255.
  void Lookup(const float lab[3], float sums[3]) const;

 private:
  float breakpoints_[3][kLabGridPoints] = {};
  const BYTE* nodes_ = nullptr;  // node (0, 0, 0)
};

}  // namespace zewcs

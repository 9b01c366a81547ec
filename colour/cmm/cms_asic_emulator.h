#pragma once
// The placeholder member every profile object carries; nothing in the module
// reads its fields.

#include "colour/cmm/cms_objects.h"
#include "colour/cmm/icc_utils.h"
#include "colour/cmm/icc_vector.h"

class ICC_ASICEmulator : public CMS_CounterASICTable, public ICC_ColorConversion {
 public:
  ICC_ASICEmulator() : serial_(0) {}
  int Reserved1() override { return 4; }
  int Reserved2() override { return 0; }
  int Reserved3() override { return int(identity_); }
  uint32_t Serial() const override { return serial_; }

 private:
  uint32_t identity_ = 0;
  uint32_t serial_;
  ICC_UINT8Vector table_;
};

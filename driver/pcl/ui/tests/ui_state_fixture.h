#pragma once
// A sheet's state over the colour sample's default DEVMODE, with the
// driver core attached as the user interface attaches it.

#include <memory>

#include <gtest/gtest.h>

#include "driver/core/model_data.h"
#include "driver/core/tests/devmode_fixture.h"
#include "driver/pcl/ui/ui_state.h"

namespace ze::testing {

class UiStateTest : public DevmodeTest {
 protected:
  void SetUp() override {
    DevmodeTest::SetUp();
    Use(kColourModel);
  }
  // A fresh state over the model's default DEVMODE.
  void Use(LPCWSTR model) {
    dm_ = Default(model);
    state_ = UiState{};
    state_.working = dm_.get();
    state_.caps = *GetModelCaps(model);
  }
  std::unique_ptr<DriverDevmode> dm_;
  UiState state_;
};

}  // namespace ze::testing

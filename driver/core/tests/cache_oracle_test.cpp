/*
 * Loads the cached data of a colour and a monochrome model, then runs a script that reads the
 * cache and the driver's files itself and compares them.
 */
#include <string>
#include <vector>

#include "driver/core/model_data.h"
#include "driver/core/tests/oracle.h"

namespace {

using ze::testing::kColourModel;
using ze::testing::kMonoModel;

class CacheOracleTest : public ze::testing::CoreTest {};

}  // namespace

TEST_F(CacheOracleTest, AnIndependentReaderAgreesWithBothCachesOfEachModel) {
  for (LPCWSTR model : {kColourModel, kMonoModel}) ASSERT_FALSE(LoadModelData(model, nullptr, FALSE));
  for (LPCWSTR model : {kColourModel, kMonoModel}) {
    std::vector<std::string> lines = ze::testing::RunScript(
        "cache_oracle.py", "'" + cache_ + "' '" + driver_ + "' '" + ze::Utf16ToUtf8(model) + "' 1");
    size_t checks = 0;
    for (const std::string& l : lines) {
      if (l.rfind("check ", 0) == 0)
        ++checks;
      else
        ADD_FAILURE() << ze::Utf16ToUtf8(model) << ": " << l;
    }
    // A script that printed nothing would raise no failure in the loop, so the count has to show
    // that comparisons took place.
    EXPECT_GT(checks, 100u) << ze::Utf16ToUtf8(model);
  }
}

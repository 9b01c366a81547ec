#include <cstdlib>

#include "xpsplugin/modeldata/tests/xps_fixture.h"

namespace {

using ze::testing::kA3Model;
using ze::testing::kMonoModel;
using ze::testing::kPclModel;

class XpsCacheOracleTest : public ze::testing::XpsTest {};

// An independent reader of the cache files, written from their byte layout
// in Python, checks both caches of every fixture model against the model's
// data files.
TEST_F(XpsCacheOracleTest, BothCachesReadAsTheDataFilesSay) {
  for (LPCWSTR m : {kA3Model, kMonoModel, kPclModel}) XpsLoadModelData(m, nullptr, FALSE);
  std::string command =
      "python3 " + ze::testing::SourceDir() + "/xpsplugin/modeldata/tests/xps_cache_oracle.py --check";
  if (XpsNarrowFamily()) command += " --narrow";
  command += " '" + driver_ + "' '" + cache_ + "/ZEHSDATA.cah'";
  for (auto [model, file] : {std::pair{kA3Model, "ZEXW9600"}, {kMonoModel, "ZEXW2400"}, {kPclModel, "ZEXV5500"}})
    command += " '" + ze::Utf16ToUtf8(model) + "' '" + cache_ + "/" + file + ".cah'";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  // A second process reads the same caches back into the same entries.
  const std::vector<BYTE> a3 = EntryBytes(kA3Model);
  Attach();
  XpsLoadModelData(kA3Model, nullptr, FALSE);
  EXPECT_EQ(EntryBytes(kA3Model), a3);
}

}  // namespace

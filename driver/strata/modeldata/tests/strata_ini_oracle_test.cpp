#include <cstdio>
#include <map>
#include <sstream>
#include <string>

#include "driver/strata/modeldata/strata_defaults.h"
#include "driver/strata/modeldata/tests/strata_fixture.h"

namespace {

using ze::testing::kColourModel;
using ze::testing::kMonoModel;

class StrataIniOracleTest : public ze::testing::StrataTest {
 protected:
  // configparser's reading of the model's files, custom over default.
  std::map<std::pair<std::string, std::string>, std::string> Oracle(const std::string& def, const std::string& cus) {
    const char* s = std::getenv("ZE_SOURCE_DIR");
    const std::string command = "python3 " + std::string(s && *s ? s : ".") +
                                "/driver/strata/modeldata/tests/ini_oracle.py " + driver_ + "/" + def + " " +
                                driver_ + "/" + cus;
    std::map<std::pair<std::string, std::string>, std::string> out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char line[1024];
    while (fgets(line, sizeof line, p)) {
      std::string l(line);
      if (!l.empty() && l.back() == '\n') l.pop_back();
      const size_t a = l.find('\t'), b = l.find('\t', a + 1);
      if (a == std::string::npos || b == std::string::npos) continue;
      out[{l.substr(0, a), l.substr(a + 1, b - a - 1)}] = l.substr(b + 1);
    }
    pclose(p);
    return out;
  }
};

// Every default-block key a model's files give reaches the record as the
// files say (the custom file's over the default file's); every other key
// keeps its built-in value. Two keys are adjusted after reading.
TEST_F(StrataIniOracleTest, EveryDefaultKeyAsConfigparserReadsIt) {
  struct Model {
    LPCWSTR name;
    const char* def;
    const char* cus;
  } models[] = {{kColourModel, "ZEHS7200.DEF", "ZEHS7200.CUS"}, {kMonoModel, "ZEHS1500.DEF", "ZEHS1500.CUS"}};
  for (const Model& m : models) {
    LoadStrataModelData(m.name, nullptr, FALSE);
    const StrataModelDefaults* d = StrataFindModelDefaults(m.name);
    ASSERT_NE(d, nullptr);
    const auto files = Oracle(m.def, m.cus);
    ASSERT_FALSE(files.empty());
    size_t count = 0, seen = 0;
    const StrataDefaultKey* keys = StrataDefaultKeys(&count);
    for (size_t i = 0; i < count; ++i) {
      const StrataDefaultKey& k = keys[i];
      auto it = files.find({ze::Utf16ToUtf8(k.section), ze::Utf16ToUtf8(k.key)});
      LONG want = k.builtIn;
      if (it != files.end()) {
        ++seen;
        want = static_cast<LONG>(std::stol(it->second, nullptr, it->second.rfind("0x", 0) == 0 ? 16 : 10));
      }
      if (k.offset == sdef::UDwJobType) want = 0;
      if (k.offset == sdef::UDSpoolEMF) want = want != 1 ? 1 : 0;
      LONG got = StrataDefault(*d, k.offset, k.width);
      if (k.width == 2) want = static_cast<int16_t>(want);
      EXPECT_EQ(got, want) << ze::Utf16ToUtf8(k.key) << " of " << m.def;
    }
    EXPECT_GE(seen, 3u) << m.def;  // the oracle saw the keys
    // Capability numbers the same way.
    const StrataModelCaps* caps = StrataGetModelCaps(m.name);
    auto number = [&](const char* key, LONG builtIn) {
      auto it = files.find({"PRINTERINFO", key});
      return it == files.end() ? builtIn : std::stol(it->second);
    };
    EXPECT_EQ(caps->pagesPerMinute.get(), number("wPPM", 18));
    EXPECT_EQ(caps->modelId.get(), number("wModelID", 32));
  }
}

}  // namespace

#pragma once
// DEVMODEs of the sample models, written to files for the independent
// reader (devmode_oracle.py) and compared with it field by field.

#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "driver/core/devmode.h"
#include "driver/core/devmode_builder.h"
#include "driver/core/devmode_fields.h"
#include "driver/core/model_data.h"
#include "driver/core/tests/oracle.h"

namespace ze::testing {

class DevmodeTest : public CoreTest {
 protected:
  // The model's default, built as a printer's would be (stamped unless
  // asked not to).
  std::unique_ptr<DriverDevmode> Default(LPCWSTR model, LPCWSTR device = u"Office Colour", bool stamp = true) {
    DataStamp s;
    std::memset(&s, 0, sizeof s);
    LoadModelData(model, &s, FALSE);
    auto d = std::make_unique<DriverDevmode>();
    EXPECT_TRUE(BuildDefaultDevmode(d.get(), GetModelCaps(model), device, model));
    if (stamp) WriteStamp(*d, s);
    return d;
  }

  std::string Write(const DriverDevmode& d, const std::string& name = "devmode.bin") {
    const std::string path = root_ + "/" + name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(&d), sizeof d);
    return path;
  }

  // The reader's decoding of every field, by name.
  std::map<std::string, std::string> OracleDump(const DriverDevmode& d) {
    std::map<std::string, std::string> out;
    for (const std::string& l : RunScript("devmode_oracle.py", "dump '" + Write(d) + "'")) {
      const size_t sp = l.find(' ');
      out[sp == std::string::npos ? "?" + l : l.substr(0, sp)] = sp == std::string::npos ? "" : l.substr(sp + 1);
    }
    return out;
  }

  // Every field the reader decodes agrees with the driver's own view, and
  // both know the same fields.
  void ExpectReaderAgrees(const DriverDevmode& d, const std::string& what) {
    std::map<std::string, std::string> oracle = OracleDump(d);
    size_t count = 0;
    const DevmodeField* fields = DevmodeFields(&count);
    ASSERT_EQ(oracle.size(), count) << what << ": the reader and the driver list different fields";
    for (size_t i = 0; i < count; ++i) {
      auto it = oracle.find(fields[i].name);
      if (it == oracle.end()) {
        ADD_FAILURE() << what << ": the reader lacks " << fields[i].name;
        continue;
      }
      EXPECT_EQ(it->second, FormatDevmodeField(d.bytes(), fields[i])) << what << ": " << fields[i].name;
    }
  }

  static std::string Field(const DriverDevmode& d, const char* name) {
    size_t count = 0;
    const DevmodeField* fields = DevmodeFields(&count);
    for (size_t i = 0; i < count; ++i)
      if (std::strcmp(fields[i].name, name) == 0) return FormatDevmodeField(d.bytes(), fields[i]);
    return "<no field " + std::string(name) + ">";
  }
};

}  // namespace ze::testing

#include <cstdlib>
#include <cstring>
#include <string>

#include "driver/core/devmode_merge.h"
#include "driver/core/devmode_secrets.h"
#include "driver/core/tests/devmode_fixture.h"

namespace {

using ze::testing::kColourModel;

class DevmodeSecretsTest : public ze::testing::DevmodeTest {};

bool HoldsText(const BYTE* field, size_t bytes, const std::u16string& text) {
  const std::string f(reinterpret_cast<const char*>(field), bytes);
  const std::string wide(reinterpret_cast<const char*>(text.data()), 2 * text.size());
  std::string narrow;
  for (char16_t c : text) narrow += static_cast<char>(c);
  return f.find(wide) != std::string::npos || f.find(narrow) != std::string::npos;
}

}  // namespace

TEST_F(DevmodeSecretsTest, TheUserAuthenticationPasswordIsHeldProtectedForItsUser) {
  auto d = Default(kColourModel);
  const std::u16string typed = u"s3cret-Passw0rd";
  ASSERT_TRUE(StoreUserAuthPassword(*d, typed.c_str()));
  EXPECT_FALSE(HoldsText(d->uaPassword, sizeof d->uaPassword, typed)) << "never as typed";
  EXPECT_EQ(d->uaPassword[510], 0);
  EXPECT_EQ(d->uaPassword[511], 0);
  EXPECT_EQ(Field(*d, "uaPassword"), "set") << "shown only as set";
  WCHAR plain[64];
  ASSERT_TRUE(ReadUserAuthPassword(*d, plain, 64));
  EXPECT_EQ(std::u16string(plain), typed);

  // It survives a merge into a new default of the same model.
  auto merged = Default(kColourModel);
  ASSERT_TRUE(MergeDevmode(merged.get(), &d->pub));
  ASSERT_TRUE(ReadUserAuthPassword(*merged, plain, 64));
  EXPECT_EQ(std::u16string(plain), typed);

  // A changed byte anywhere in the protected form: refused, nothing out.
  for (size_t at : {size_t{2}, size_t{20}, size_t{60}}) {
    DriverDevmode changed;
    std::memcpy(&changed, d.get(), sizeof changed);
    changed.uaPassword[at] ^= 0x01;
    plain[0] = u'x';
    EXPECT_FALSE(ReadUserAuthPassword(changed, plain, 64)) << at;
    EXPECT_EQ(plain[0], 0) << at;
  }
  // Another user's key does not open it.
  setenv("XDG_DATA_HOME", (root_ + "/other").c_str(), 1);
  EXPECT_FALSE(ReadUserAuthPassword(*d, plain, 64));
  setenv("XDG_DATA_HOME", (root_ + "/home").c_str(), 1);

  // A password that does not fit leaves the field empty; so does an empty one.
  const std::u16string huge(300, u'p');
  EXPECT_FALSE(StoreUserAuthPassword(*d, huge.c_str()));
  EXPECT_EQ(Field(*d, "uaPassword"), "empty");
  ASSERT_TRUE(StoreUserAuthPassword(*d, u""));
  ASSERT_TRUE(ReadUserAuthPassword(*d, plain, 64));
  EXPECT_EQ(plain[0], 0);
}

TEST_F(DevmodeSecretsTest, APasswordAWriterStoredAsTypedIsDroppedByTheMerge) {
  auto src = Default(kColourModel);
  const std::u16string typed = u"plain-text";
  std::memcpy(src->uaPassword, typed.data(), 2 * typed.size());
  src->jobText3.set(u"Dept-1234");
  auto d = Default(kColourModel);
  ASSERT_TRUE(MergeDevmode(d.get(), &src->pub));
  EXPECT_FALSE(HoldsText(d->uaPassword, sizeof d->uaPassword, typed));
  EXPECT_EQ(Field(*d, "uaPassword"), "empty");
  // The department text (job text 3) goes to the printer as typed: kept.
  EXPECT_TRUE(HoldsText(d->jobText3.b, sizeof d->jobText3.b, u"Dept-1234"));
  EXPECT_EQ(Field(*d, "jobText3"), "set") << "never shown";
}

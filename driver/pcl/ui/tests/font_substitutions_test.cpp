/*
 * Checks how the TrueType substitution list is built from the machine INI section and the model's
 * default faces, and how it is written back. The fixture lays out a four-row font table in raw
 * bytes, points the state at it and derives the section name from the model name. A test seeds the
 * section through Key(), loads, and compares the list with the saved section. List() and Section()
 * return the same face and index pairs, so one expected vector serves for both. The loaded list
 * hangs on the shared state, which is why TearDown clears it before the base fixture is torn down.
 */
#include "driver/pcl/ui/font_substitutions.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "driver/core/module_state.h"
#include "driver/pcl/ui/printer_events.h"
#include "driver/pcl/ui/tests/ui_state_fixture.h"
#include "platform/files/profile.h"
#include "platform/memory/memory.h"
#include "platform/memory/test_hooks.h"
#include "platform/strings/wide.h"

namespace {

using Entries = std::vector<std::pair<std::u16string, LONG>>;

// A printer-font table of four fonts: two may substitute and have a model
// default, one may substitute without a default, one has a default but may
// not substitute.
class FontSubstitutionsTest : public ze::testing::UiStateTest {
 protected:
  void SetUp() override {
    UiStateTest::SetUp();
    // Rows 0 and 1 have both the attribute bit and a default face, so these two give the default
    // entries; the row number becomes the index stored with the face.
    Row(0, u"Courier", kFontMaySubstitute, u"Courier New");
    Row(1, u"Helvetica", kFontMaySubstitute | kFontProportional, u"Arial");
    Row(2, u"Letter Gothic", kFontMaySubstitute, nullptr);
    Row(3, u"Times", 0, u"Times New Roman");
    directory_ = {4, rows_.data()};
    state_.fontDirectory = &directory_;
    WCHAR model[66] = {};
    state_.caps.modelName.copy(model, 66);
    section_ = std::u16string(model) + u",TrueType Substitutions";
  }
  void TearDown() override {
    if (state_.fontSubstitutions) HandleListClear(state_.fontSubstitutions);
    UiStateTest::TearDown();
  }
  // Writes one row by byte offset: the name pointer at 0, the attributes at 20, the model pointer
  // at 24, zero when there is no default face. The row holds addresses into names_ and models_, so
  // neither may be moved or reassigned while the table is in use.
  void Row(int i, const char16_t* name, DWORD attributes, const char16_t* defaultFace) {
    names_[i] = name;
    BYTE* row = rows_.data() + i * kDeviceFontRowBytes;
    const uint64_t namePointer = reinterpret_cast<uintptr_t>(names_[i].c_str());
    std::memcpy(row, &namePointer, 8);
    std::memcpy(row + 20, &attributes, 4);
    uint64_t model = 0;
    if (defaultFace) {
      models_[i].faceName.set(defaultFace);
      model = reinterpret_cast<uintptr_t>(&models_[i]);
    }
    std::memcpy(row + 24, &model, 8);
  }
  Entries List() {
    Entries out;
    HandleList* list = state_.fontSubstitutions;
    // A null list and one whose iteration cannot begin both read as empty here.
    if (!list || !HandleListBeginIteration(list)) return out;
    for (void* p = HandleListFirst(list); p; p = HandleListNext(list)) {
      auto* e = static_cast<FontSubstEntry*>(p);
      out.emplace_back(e->face, e->index);
    }
    if (!out.empty()) HandleListEndIteration(list);
    return out;
  }
  Entries Section() {
    Entries out;
    std::vector<WCHAR> keys(8192);
    // A null key name asks for all key names of the section, returned as NUL-terminated strings
    // with an empty one at the end; the loop below stops at that one.
    GetPrivateProfileStringW(section_.c_str(), nullptr, u"", keys.data(), 8191, MachineIniPath());
    for (LPCWSTR k = keys.data(); *k; k += std::char_traits<char16_t>::length(k) + 1) {
      WCHAR v[32] = {};
      GetPrivateProfileStringW(section_.c_str(), k, u"", v, 32, MachineIniPath());
      out.emplace_back(k, std::stol(ze::Utf16ToUtf8(v)));
    }
    return out;
  }
  void Key(const char16_t* face, const char16_t* value) {
    WritePrivateProfileStringW(section_.c_str(), face, value, MachineIniPath());
  }

  std::vector<BYTE> rows_ = std::vector<BYTE>(4 * kDeviceFontRowBytes);
  std::u16string names_[4];
  FontSubstRow models_[4]{};
  UiFontDirectory directory_{};
  std::u16string section_;
};

TEST_F(FontSubstitutionsTest, AFreshMachineGetsTheModelDefaultsAndSavesThem) {
  ASSERT_TRUE(LoadFontSubstitutions(&state_));
  const Entries defaults = {{u"Courier New", 0}, {u"Arial", 1}};
  EXPECT_EQ(List(), defaults);
  ASSERT_TRUE(SaveFontSubstitutions(&state_));
  EXPECT_EQ(Section(), defaults);
  // Loading what was saved adds nothing twice.
  ASSERT_TRUE(LoadFontSubstitutions(&state_));
  EXPECT_EQ(List(), defaults);
}

TEST_F(FontSubstitutionsTest, KeysComeFirstAndOverrideTheDefaults) {
  Key(u"Arial", u"-1");              // kept unsubstituted: the default is not added again
  Key(u"Verdana", u"  2");           // leading blanks before the index
  Key(u"Garamond", u"x");            // no number: index 0
  ASSERT_TRUE(LoadFontSubstitutions(&state_));
  // Arial keeps its -1 and its place at the front, so Courier New is the one default still to be
  // appended.
  const Entries expected = {{u"Arial", -1}, {u"Verdana", 2}, {u"Garamond", 0}, {u"Courier New", 0}};
  EXPECT_EQ(List(), expected);
  // Saving replaces the whole section, in list order.
  Key(u"Stale", u"3");
  ASSERT_TRUE(SaveFontSubstitutions(&state_));
  EXPECT_EQ(Section(), expected);
}

TEST_F(FontSubstitutionsTest, AtMost93KeysAreRead) {
  for (int i = 0; i < 100; ++i) Key(ze::Utf8ToUtf16("Face" + std::to_string(i)).c_str(), u"2");
  ASSERT_TRUE(LoadFontSubstitutions(&state_));
  const Entries list = List();
  // The limit counts keys and not entries: index 92 is the last key read and index 93 the first
  // default.
  ASSERT_EQ(list.size(), 93u + 2u);  // and both defaults
  EXPECT_EQ(list[92].first, u"Face92");
  EXPECT_EQ(list[93].first, u"Courier New");
}

TEST_F(FontSubstitutionsTest, LongFacesAreCutAndNoTableIsAFailure) {
  Key(u"An Extraordinarily Long TrueType Face Name", u"1");
  ASSERT_TRUE(LoadFontSubstitutions(&state_));
  // 31 characters stay, the most a Windows LOGFONT face name holds beside its terminator.
  EXPECT_EQ(List().front().first, u"An Extraordinarily Long TrueTyp");
  state_.fontDirectory = nullptr;
  EXPECT_FALSE(LoadFontSubstitutions(&state_));
}

TEST_F(FontSubstitutionsTest, OutOfMemoryKeepsWhatWasRead) {
  Key(u"Verdana", u"2");
  Key(u"Garamond", u"1");
  // The third item cannot be had.
  ze::testing::FailAllocations(ze::testing::kGlobalAlloc, 1, 2);
  EXPECT_FALSE(LoadFontSubstitutions(&state_));
  // Cleared before the list is read, so the injected failure cannot reach later allocations.
  ze::testing::ClearAllocationFailures();
  EXPECT_EQ(List().size(), 2u);
}

}  // namespace

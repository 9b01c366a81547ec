/*
 * Runs bodies that fault, throw or return through GuardedEntry and checks both its result and what
 * it logs. The fixture's sink collects the logged events in a vector, which keeps growing through
 * the test, so each step's event is found by its index.
 */
#include <string>
#include <vector>

#include "driver/core/exception_report.h"
#include "driver/core/tests/core_fixture.h"
#include "platform/module/process_modules.h"
#include "platform/strings/format.h"
#include "platform/trace/event_log.h"

namespace {

class GuardTest : public ze::testing::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    ze::eventlog::SetSink([this](const ze::eventlog::Event& e) { events_.push_back(e); });
  }
  void TearDown() override {
    // The sink captured this fixture's pointer, so it is replaced before the fixture is destroyed;
    // a later event would otherwise write to a dead vector.
    ze::eventlog::SetSink({});
    CoreTest::TearDown();
  }
  std::vector<ze::eventlog::Event> events_;
};

}  // namespace

TEST_F(GuardTest, AFaultInAnotherModuleNamesItsPathAndBase) {
  HMODULE fixture = LoadLibraryW(u"ZeDrvFixture.dll");
  ASSERT_NE(fixture, nullptr);
  auto fault = ze::ProcAddress<int (*)()>(fixture, "ZeDrvFixtureFault");
  ASSERT_NE(fault, nullptr);
  // The export's guard: failure instead of the host's end.
  LONG result = GuardedEntry(kCategoryDocumentPropertySheets, kIdDocumentPropertySheets, LONG{-1}, [&] {
    return static_cast<LONG>(fault());
  });
  EXPECT_EQ(result, -1);

  ASSERT_EQ(events_.size(), 1u);
  const ze::eventlog::Event& e = events_[0];
  EXPECT_EQ(e.source, u"ZEBJ_UI");
  EXPECT_EQ(e.type, EVENTLOG_ERROR_TYPE);
  EXPECT_EQ(e.category, kCategoryDocumentPropertySheets);
  EXPECT_EQ(e.id, EXCEPTION_ACCESS_VIOLATION);
  WCHAR path[1024];
  // Path and base are read while the module is still loaded, hence FreeLibrary comes last.
  ASSERT_GT(GetModuleFileNameW(fixture, path, 1024), 0u);
  MODULEINFO info{};
  ASSERT_TRUE(GetModuleInformation(GetCurrentProcess(), fixture, &info, sizeof info));
  std::u16string want = ze::FormatW(u"CODE 0xC0000005 / DLL %s / BASEADDR 0x%016I64X", path,
                                    static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(info.lpBaseOfDll)));
  ASSERT_EQ(e.strings.size(), 1u);
  // Only the start and the six-character ending are compared; the text between them is left open.
  EXPECT_EQ(e.strings[0].substr(0, want.size()), want);
  EXPECT_EQ(e.strings[0].substr(e.strings[0].size() - 6), u" /ID 2");
  FreeLibrary(fixture);

  // A C++ exception of our own: this module's path, the body's result kept
  // when nothing is thrown.
  EXPECT_EQ(GuardedEntry(kCategoryDocumentEvent, kIdDocumentEvent, -1, []() -> int { throw 1; }), -1);
  ASSERT_EQ(events_.size(), 2u);
  EXPECT_EQ(events_[1].id, ZE_CXX_EXCEPTION_CODE);
  WCHAR own[1024];
  GetModuleFileNameW(GetModuleHandleW(nullptr), own, 1024);
  EXPECT_NE(events_[1].strings[0].find(own), std::u16string::npos);
  EXPECT_EQ(GuardedEntry(kCategoryDeviceCapabilities, kIdDeviceCapabilities, -1, [] { return 7; }), 7);
  // Still two events: a body that returns normally logs nothing, and its 7 passes through instead
  // of the failure value -1.
  EXPECT_EQ(events_.size(), 2u);
}

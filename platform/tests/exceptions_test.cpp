/*
 * Checks how failures are carried across boundaries. GuardedCall turns an exception or a fault
 * into a record, offers it to a filter and then gives it to a handler, while the NoException
 * wrappers reduce whatever a body throws to a plain failure answer. The event log test follows one
 * report to both its sink and its file. That test replaces the process-wide machine root and sink
 * and has to put both back.
 */
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/exceptions.h"
#include "platform/files/paths.h"
#include "platform/module/module.h"
#include "platform/trace/event_log.h"

namespace {

// Counts destructor runs in a variable outside itself, which can still be read when the object is
// gone.
struct Counted {
  int* n;
  ~Counted() { ++*n; }
};

// The handler's answer is the low 16 bits of the code, so 0xC0000005 gives 5.
int ReturnRecord(const EXCEPTION_RECORD& r) { return static_cast<int>(r.ExceptionCode & 0xFFFF); }

}  // namespace

TEST(Guard, ExceptionsBecomeRecordsAfterTheBodyUnwinds) {
  int unwound = 0;
  EXCEPTION_RECORD seen{};
  // Accepts every exception and copies the record, because the checks read it after the guarded
  // call has returned.
  auto take = [&](EXCEPTION_POINTERS* p) {
    seen = *p->ExceptionRecord;
    return EXCEPTION_EXECUTE_HANDLER;
  };
  struct Case {
    const char* name;
    std::function<int()> body;
    DWORD code;
  } cases[] = {
      {"raised", [&] { Counted c{&unwound}; const ULONG_PTR a[1] = {7}; RaiseException(EXCEPTION_INT_DIVIDE_BY_ZERO, 0, 1, a); return 0; },
       EXCEPTION_INT_DIVIDE_BY_ZERO},
      {"out of memory", [&]() -> int { Counted c{&unwound}; throw std::bad_alloc(); }, STATUS_NO_MEMORY},
      {"any other", [&]() -> int { Counted c{&unwound}; throw std::runtime_error("x"); }, ZE_CXX_EXCEPTION_CODE},
  };
  for (const Case& c : cases) {
    unwound = 0;
    EXPECT_EQ(ze::GuardedCall(c.body, take, ReturnRecord), static_cast<int>(c.code & 0xFFFF)) << c.name;
    EXPECT_EQ(seen.ExceptionCode, c.code) << c.name;
    EXPECT_NE(seen.ExceptionAddress, nullptr) << c.name;
    EXPECT_EQ(unwound, 1) << c.name;  // destructors ran before the handler
  }
  // A body that returns normally passes its own value through; the handler is not needed.
  EXPECT_EQ(ze::GuardedCall([] { return 5; }, take, ReturnRecord), 5);
  // A filter that declines lets the exception go on.
  EXPECT_THROW(ze::GuardedCall([]() -> int { RaiseException(1, 0, 0, nullptr); },
                               [](EXCEPTION_POINTERS*) { return EXCEPTION_CONTINUE_SEARCH; }, ReturnRecord),
               ze::StructuredException);
}

TEST(Guard, AFaultInAnotherModuleCarriesItsAddress) {
  HMODULE m = LoadLibraryW(u"ZEPFTEST.DLL");
  ASSERT_NE(m, nullptr);
  auto fault = reinterpret_cast<void (*)(ULONG_PTR)>(GetProcAddress(m, "ZePfTestFault"));
  auto inside = reinterpret_cast<const void* (*)()>(GetProcAddress(m, "ZePfTestAddress"));
  ASSERT_NE(fault, nullptr);
  EXCEPTION_RECORD seen{};
  ze::GuardedCall([&] { fault(0x1234); return 0; },
                  [&](EXCEPTION_POINTERS* p) { seen = *p->ExceptionRecord; return EXCEPTION_EXECUTE_HANDLER; },
                  ReturnRecord);
  EXPECT_EQ(seen.ExceptionCode, EXCEPTION_ACCESS_VIOLATION);
  // An access violation carries two values, the kind of access and then the address touched, here
  // the 0x1234 passed in.
  EXPECT_EQ(seen.NumberParameters, 2u);
  EXPECT_EQ(seen.ExceptionInformation[1], 0x1234u);
  // The faulting address and an address known to lie in the library are compared by module, since
  // the exact instruction is not known. The library must stay loaded until this is done.
  EXPECT_EQ(ze::module::ModuleFromAddress(seen.ExceptionAddress), ze::module::ModuleFromAddress(inside()));
  FreeLibrary(m);
}

TEST(EventLog, EventsReachTheFileAndTheSink) {
  char tmpl[] = "/tmp/ze_eventlog_test_XXXXXX";
  // mkdtemp writes the chosen name over the X characters, so the template must be a writable
  // array.
  std::string root = mkdtemp(tmpl);
  ze::files::SetMachineRoot(root.c_str());
  std::vector<ze::eventlog::Event> events;
  ze::eventlog::SetSink([&](const ze::eventlog::Event& e) { events.push_back(e); });

  EXPECT_EQ(RegisterEventSourceW(u"\\\\other", u"ZEBJ_UI"), nullptr);
  HANDLE log = RegisterEventSourceW(nullptr, u"ZEBJ_UI");
  ASSERT_NE(log, nullptr);
  // The tab and the line break are there to be escaped: the log separates its fields by tabs and
  // its events by lines.
  LPCWSTR strings[] = {u"CODE 0xC0000005 / DLL a\tb\nc"};
  ASSERT_TRUE(ReportEventW(log, EVENTLOG_ERROR_TYPE, 1006, 0xC0000005, nullptr, 1, 0, strings, nullptr));
  EXPECT_TRUE(DeregisterEventSource(log));
  // A closed handle is refused, and the event count below shows that nothing was recorded for it.
  EXPECT_FALSE(ReportEventW(log, EVENTLOG_ERROR_TYPE, 1, 1, nullptr, 0, 0, nullptr, nullptr));

  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].source, u"ZEBJ_UI");
  EXPECT_EQ(events[0].category, 1006);
  EXPECT_EQ(events[0].id, 0xC0000005u);
  EXPECT_EQ(events[0].strings, std::vector<std::u16string>{strings[0]});
  std::ifstream f(ze::eventlog::LogFile());
  std::string line;
  ASSERT_TRUE(std::getline(f, line));
  // The fields after the source are the type 1, the category 1006 and the id, 0xC0000005 written
  // in decimal.
  EXPECT_NE(line.find("\tZEBJ_UI\t1\t1006\t3221225477\tCODE 0xC0000005 / DLL a\\tb\\nc"), std::string::npos) << line;
  EXPECT_FALSE(std::getline(f, line));  // one event, one line

  // The sink refers to the local events vector, so it must be taken off before the test returns.
  ze::eventlog::SetSink({});
  ze::files::SetMachineRoot(nullptr);
  ASSERT_EQ(std::system(("rm -rf '" + root + "'").c_str()), 0);
}

namespace {
int g_calls = 0;
// Returns TRUE for 0 and otherwise fails in one of three ways: a standard exception, a raised
// structured one, or a thrown int that no handler for std::exception would catch.
BOOL Throwing(int how) {
  ++g_calls;
  if (how == 1) throw std::bad_alloc();
  if (how == 2) RaiseException(EXCEPTION_ACCESS_VIOLATION, 0, 0, nullptr);
  if (how == 3) throw 7;
  return how == 0 ? TRUE : FALSE;
}
void ThrowingVoid(int how) { Throwing(how); }
}  // namespace

// No exception leaves an entry under the boundary: a body's answer comes
// back as it is, any exception becomes the entry's failure answer.
TEST(ExceptionBoundary, EveryExceptionBecomesTheFailureAnswer) {
  for (int how : {0, 1, 2, 3}) {
    g_calls = 0;
    // The failure answer -1 differs from FALSE, so the test can tell the given answer from the
    // default one on the next line.
    EXPECT_EQ(ze::NoExceptionOut<BOOL>(-1, [&] { return Throwing(how); }), how == 0 ? TRUE : -1) << how;
    EXPECT_EQ(ze::NoExceptionEntry<Throwing>::Call(how), how == 0 ? TRUE : FALSE) << how;
    ze::NoExceptionEntry<ThrowingVoid>::Call(how);
    // Each of the three wrappers ran the body once, including the void one, which has no answer to
    // compare.
    EXPECT_EQ(g_calls, 3) << how;
  }
}

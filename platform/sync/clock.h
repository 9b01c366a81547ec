#pragma once
// The clock behind GetTickCount, Sleep and every timed wait of this layer,
// and the wall clock behind the system time.
//
// Normally these are the machine's steady and wall clocks. A test installs a
// TestClock instead; time is then simulated: it stands still while any thread
// that takes part is running, and jumps to the nearest deadline once every one
// of them waits (in Sleep, a timed or untimed wait, or for a critical section).
// Code that sleeps 120 s then runs in microseconds, and what happens in what
// order no longer depends on how loaded the machine is.
//
// Who takes part: the thread that installs the clock, every thread started
// with CreateThread while it is installed, and any other thread from its
// first wait. A thread that blocks on something outside this layer (a socket,
// another process, a std::thread join) counts as running, so time stands still
// for it; wrap such a wait in IdleScope when other threads must go on meanwhile.
// Sleep(0) lets time move on to the next deadline when every other thread
// waits, so spin loops that yield make progress.

#include "platform/base/types.h"

namespace ze::sync {

class TestClock {
 public:
  // Installs the simulated clock: GetTickCount64 answers `tick`, and the wall
  // clock `unix_ms` (milliseconds since 1970-01-01 UTC); both move together.
  explicit TestClock(ULONGLONG tick = 1'000'000, LONGLONG unix_ms = 1'700'000'000'000LL);
  // Stop every thread that takes part first: waits still running return as
  // timed out.
  ~TestClock();
  TestClock(const TestClock&) = delete;
  TestClock& operator=(const TestClock&) = delete;

  ULONGLONG Now() const;
  // Moves time on at once; waits whose deadline passes end.
  void Advance(ULONGLONG ms);
  // Sets the wall clock alone, as when a machine's date is changed; the tick
  // count goes on.
  void SetWallClock(LONGLONG unix_ms);
};

// The calling thread counts as waiting, without a deadline, for the scope.
class IdleScope {
 public:
  IdleScope();
  ~IdleScope();
  IdleScope(const IdleScope&) = delete;
  IdleScope& operator=(const IdleScope&) = delete;
};

bool TestClockInstalled();
// Milliseconds since 1970-01-01 UTC.
LONGLONG UnixTimeMs();

// A handle whose wait is served outside this layer's objects (a mutex shared
// with other processes). WaitForSingleObject hands it the whole wait; such a
// wait runs on the machine's clock, since the other side does not see ours.
class ForeignWaitable {
 public:
  virtual ~ForeignWaitable() = default;
  virtual DWORD Wait(DWORD milliseconds) = 0;
};

}  // namespace ze::sync

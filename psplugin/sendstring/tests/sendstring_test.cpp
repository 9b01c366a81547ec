// The relay program, run as the application runs it: each case is its own
// process, all of them at once.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>

namespace {

namespace fs = std::filesystem;

struct RelayRun {
  int status = -1;
  double seconds = 0;
};

RelayRun Relay(const std::string& arguments) {
  const std::string bin = std::getenv("ZE_BUILD_BIN") ? std::getenv("ZE_BUILD_BIN") : "build/bin";
  const auto start = std::chrono::steady_clock::now();
  const int status = std::system((bin + "/sendstring " + arguments).c_str());
  RelayRun run;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return run;
}

std::string Read(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

TEST(SendString, TokensTargetAndTimeLimit) {
  char tmpl[] = "/tmp/ze_sendstring_XXXXXX";
  const std::string dir = mkdtemp(tmpl);
  const std::string target = dir + "/target", untouched = dir + "/untouched", never = dir + "/never";
  std::ofstream(target, std::ios::binary).put('\0');
  std::ofstream(untouched, std::ios::binary) << "x";
  auto written = std::async(std::launch::async, [&] { return Relay("0 'Planner' " + target); });
  auto twoTokens = std::async(std::launch::async, [&] { return Relay("0 'Planner'"); });
  auto notZero = std::async(std::launch::async, [&] { return Relay("1 'Planner' " + untouched); });
  auto ownLimit = std::async(std::launch::async, [&] { return Relay("0 'Planner' " + never + " 700"); });

  const RelayRun w = written.get();
  EXPECT_EQ(w.status, 0);
  EXPECT_GE(w.seconds, 5.0);  // the pause every run ends with
  EXPECT_EQ(Read(target), std::string("P\0l\0a\0n\0n\0e\0r\0\0\0", 16));
  const RelayRun two = twoTokens.get();
  EXPECT_EQ(two.status, 0);
  EXPECT_GE(two.seconds, 5.0);
  EXPECT_EQ(notZero.get().status, 0);
  EXPECT_EQ(Read(untouched), "x");
  const RelayRun limit = ownLimit.get();
  EXPECT_EQ(limit.status, 0);
  EXPECT_GE(limit.seconds, 5.7);  // its own limit, then the pause
  EXPECT_LT(limit.seconds, 60.0);  // not the default limit
  EXPECT_FALSE(fs::exists(never));
  fs::remove_all(dir);
}

}  // namespace

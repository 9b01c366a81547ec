// drvui sheet --window on a virtual display: a person's clicks (xdotool)
// on a combo box, an entry of its list and OK leave the same DEVMODE as the
// script that chooses that entry.

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <regex>
#include <thread>

#include "tools/drvui/tests/drvui_fixture.h"

namespace ze::testing {
namespace {

bool Runnable(const char* path) { return access(path, X_OK) == 0; }

// A process started with its environment, waited for within a bound.
class Child {
 public:
  Child(const std::vector<std::string>& argv, const std::string& display, const std::string& log,
        const std::string& folder = "") {
    pid_ = fork();
    if (pid_ == 0) {
      if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
      // The fixture's machine root and home, as its runs have them.
      if (!folder.empty()) {
        setenv("ZE_MACHINE_ROOT", (folder + "/machine").c_str(), 1);
        setenv("XDG_DATA_HOME", (folder + "/home").c_str(), 1);
        if (chdir(folder.c_str()) != 0) _exit(126);
      }
      FILE* out = std::freopen(log.c_str(), "w", stdout);
      if (out) dup2(fileno(stdout), 2);
      std::vector<char*> args;
      for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      execv(args[0], args.data());
      _exit(127);
    }
  }
  ~Child() {
    if (pid_ > 0 && !done_) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  // The exit status, or -1 when it did not end within `seconds`.
  int Wait(int seconds) {
    for (int i = 0; i < seconds * 10; ++i) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        done_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return -1;
  }

 private:
  pid_t pid_ = -1;
  bool done_ = false;
};

class DrvuiWindow : public DrvuiRun {};

TEST_F(DrvuiWindow, WithoutADisplayTheWindowSaysSoAndExitsTwo) {
  // The run has no DISPLAY.
  const std::string cmd = "cd '" + dir_ + "' && env -u DISPLAY ZE_MACHINE_ROOT='" + dir_ + "/machine' '" + program_ +
                          "' sheet printer-zebj-c8850 --window -o out.dm > none.txt 2>&1";
  const int rc = std::system(cmd.c_str());
  EXPECT_EQ(WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, 2);
  EXPECT_NE(Slurp(dir_ + "/none.txt").find("X display"), std::string::npos) << Slurp(dir_ + "/none.txt");
  EXPECT_FALSE(Exists("out.dm"));
}

TEST_F(DrvuiWindow, ClicksOnAComboEntryAndOkWriteTheDevmodeAScriptWrites) {
  if (!Runnable("/usr/bin/Xvfb") || !Runnable("/usr/bin/xdotool"))
    GTEST_SKIP() << "Xvfb and xdotool (scripts/deps.sh --tests) are needed for the window test";
  // Where the combo box, its dropped list and OK lie, from the dump of the
  // same sheet.
  std::ofstream(dir_ + "/drop.txt") << "drop 112\naccept\n";
  RunResult dump = Run("sheet printer-zebj-c8850 --script drop.txt --dump");
  ASSERT_EQ(dump.status, 0) << dump.out;
  std::smatch m;
  const std::regex combo(R"(id 112 ComboBox "[^"]*" \((\d+),(\d+)\)-\((\d+),(\d+)\).* dropped \((\d+),(\d+)\)-\((\d+),(\d+)\) row (\d+))");
  ASSERT_TRUE(std::regex_search(dump.out, m, combo)) << dump.out;
  const int cx = (std::stoi(m[1]) + std::stoi(m[3])) / 2, cy = (std::stoi(m[2]) + std::stoi(m[4])) / 2;
  const int lx = (std::stoi(m[5]) + std::stoi(m[7])) / 2, row = std::stoi(m[9]);
  const int ly = std::stoi(m[6]) + 1 + 2 * row + row / 2;  // the third entry
  std::smatch ok;
  ASSERT_TRUE(std::regex_search(dump.out, ok, std::regex(R"(id 1 Button "OK" \((\d+),(\d+)\)-\((\d+),(\d+)\))")));
  const int ox = (std::stoi(ok[1]) + std::stoi(ok[3])) / 2, oy = (std::stoi(ok[2]) + std::stoi(ok[4])) / 2;

  // A display of our own, numbered by the process so that parallel runs
  // do not meet.
  const std::string display = ":" + std::to_string(100 + getpid() % 800);
  Child server({"/usr/bin/Xvfb", display, "-screen", "0", "1024x768x24", "-nolisten", "tcp"}, "", dir_ + "/xvfb.txt");
  const std::string socket = "/tmp/.X11-unix/X" + display.substr(1);
  for (int i = 0; i < 100 && access(socket.c_str(), F_OK) != 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_EQ(access(socket.c_str(), F_OK), 0) << Slurp(dir_ + "/xvfb.txt");

  Child sheet({program_, "sheet", "printer-zebj-c8850", "--window", "-o", "window.dm"}, display, dir_ + "/window.txt",
              dir_);
  const std::string xdotool = "DISPLAY=" + display + " timeout 30 /usr/bin/xdotool";
  const std::string id = CommandOutput(xdotool + " search --sync --onlyvisible --name 'printer-zebj-c8850 Properties' 2>&1");
  ASSERT_FALSE(id.empty()) << Slurp(dir_ + "/window.txt");
  const std::string wid = id.substr(0, id.find('\n'));
  // Events arrive in order: the click that drops the list is played before
  // the one on its entry, and that before OK.
  auto click = [&](int x, int y) {
    return " mousemove --window " + wid + " " + std::to_string(x) + " " + std::to_string(y) + " click 1";
  };
  CommandOutput(xdotool + click(cx, cy) + click(lx, ly) + click(ox, oy) + " 2>&1");
  ASSERT_EQ(sheet.Wait(30), 0) << Slurp(dir_ + "/window.txt");
  EXPECT_NE(Slurp(dir_ + "/window.txt").find("accepted"), std::string::npos) << Slurp(dir_ + "/window.txt");

  std::ofstream(dir_ + "/choose.txt") << "select 112 2\naccept\n";
  RunResult scripted = Run("sheet printer-zebj-c8850 --script choose.txt -o scripted.dm");
  ASSERT_EQ(scripted.status, 0) << scripted.out;
  const std::string a = Slurp(dir_ + "/window.dm"), b = Slurp(dir_ + "/scripted.dm");
  ASSERT_EQ(a.size(), 4424u);
  EXPECT_TRUE(a == b) << "the window's DEVMODE differs from the script's";
  // And it is not the default one: the entry was chosen.
  RunResult plain = Run("defaults printer-zebj-c8850 -o default.dm");
  ASSERT_EQ(plain.status, 0) << plain.out;
  EXPECT_FALSE(a == Slurp(dir_ + "/default.dm"));
}

}  // namespace
}  // namespace ze::testing

/*
 * Checks the PostScript that WriteOverlayFormDict injects for the active overlays by running it.
 * The fixture writes an INI file with two overlay sections and puts their ids into the devmode;
 * the writer's output then goes to Ghostscript between kProlog, which creates the dictionary, and
 * kDump, which prints what was stored there. That order is needed, since the injected code and the
 * dump both work on a dictionary that must already exist.
 */
#include "psplugin/render/overlay_form_dict.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/files/paths.h"

namespace {

class StringOutput : public PsOutput {
 public:
  DWORD Write(const void* data, DWORD size) override {
    bytes.append(static_cast<const char*>(data), size);
    return size;
  }
  std::string bytes;
};

// Runs PostScript under Ghostscript and answers what it printed.
std::string RunGhostscript(const std::string& dir, const std::string& program) {
  const std::string file = dir + "/job.ps";
  std::ofstream(file, std::ios::binary) << program;
  std::string out;
  // stderr is merged in, so a PostScript error becomes part of the answer and fails the
  // comparison.
  FILE* p = popen(("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=nullpage " + file + " 2>&1").c_str(), "r");
  if (!p) return "no gs";
  char buf[512];
  while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  pclose(p);
  return out;
}

// The fixture procset: the dictionary the printer keeps for overlays, and a
// dump of what the injected code stored in it.
const char kProlog[] = "userdict /@ZEFormDict 4 dict put\n";
// Prints one line per overlay: the form names, a bar, PageFlag, the ranges as first-last, and a
// semicolon. PageArray is tested with known because an overlay without custom pages has none.
const char kDump[] =
    "@ZEFormDict /OVList get { dup /FormList get { =only ( ) print } forall (| ) print\n"
    "  dup /PageFlag get =only ( ) print\n"
    "  /PageArray 2 copy known { get { aload pop exch =only (-) print =only (,) print } forall } { pop pop } ifelse\n"
    "  (;) = } forall\n";

class OverlayFormDict : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/ze_ps_overlay_XXXXXX";
    dir_ = mkdtemp(tmpl);
    ini_ = ze::files::ToWindowsPath(dir_ + "/ZEPS.INI");
    std::ofstream(dir_ + "/ZEPS.INI") << "[Overlay_Info 3]\nForm_Num=2\nForm_Name 0=Letterhead\nForm_Name 1=Logo\n"
                                         "PageMode=4\nCustomPage=1,3-5,8-\n"
                                         "[Overlay_Info 1]\nForm_Num=2\nForm_Name 0=Bad Name\nForm_Name 1=Footer\n"
                                         "PageMode=1\n";
    // The ids are the numbers in the section names above, and slot order is output order, so
    // overlay 3 comes before 1.
    dm_.overlayIds[0].set(3);
    dm_.overlayIds[1].set(1);
    dm_.overlayIds[2].set(255);
    dm_.overlayIds[3].set(255);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string dir_;
  std::u16string ini_;
  PsOemDevmode dm_{};
};

TEST_F(OverlayFormDict, GhostscriptReadsTheDictionary) {
  StringOutput out;
  ASSERT_TRUE(WriteOverlayFormDict(out, "Use", dm_, ini_));
  EXPECT_NE(out.bytes.find("\t\t\t/FormList [ /Letterhead /Logo]\r\n"), std::string::npos);
  // A single page becomes a range of itself, and the open end of 8- becomes 9999. In overlay 1,
  // Bad Name is left out, as its space would split the PostScript name, while Footer stays.
  EXPECT_NE(out.bytes.find("\t\t\t/PageArray [ [1 1] [3 5] [8 9999]]\r\n"), std::string::npos);
  EXPECT_EQ(RunGhostscript(dir_, kProlog + out.bytes + kDump),
            "Letterhead Logo | 4 1-1,3-5,8-9999,;\nFooter | 1 ;\n");
}

// The active overlays end at the first empty slot, as the Overlays dialog
// has them: the defaults (255 and three slots never written) are none.
TEST_F(OverlayFormDict, TheFirstEmptySlotEndsTheActiveOverlays) {
  // The empty dump for the defaults still needs an OVList with no entries: without one the dump's
  // get would fail and print an error.
  const struct {
    const char* name;
    WORD ids[4];
    const char* dump;
  } rows[] = {
      {"defaults", {255, 0, 0, 0}, ""},
      {"one, then empty slots", {3, 255, 1, 255}, "Letterhead Logo | 4 1-1,3-5,8-9999,;\n"},
      {"all four", {1, 3, 1, 3}, "Footer | 1 ;\nLetterhead Logo | 4 1-1,3-5,8-9999,;\nFooter | 1 ;\nLetterhead Logo | 4 1-1,3-5,8-9999,;\n"},
  };
  for (const auto& row : rows) {
    // All four slots are set because dm_ keeps the values of the row before.
    for (int i = 0; i < 4; ++i) dm_.overlayIds[i].set(row.ids[i]);
    StringOutput out;
    ASSERT_TRUE(WriteOverlayFormDict(out, "Use", dm_, ini_)) << row.name;
    EXPECT_EQ(RunGhostscript(dir_, kProlog + out.bytes + kDump), row.dump) << row.name;
  }
}

TEST_F(OverlayFormDict, OnlyWhenOverlaysAreUsed) {
  StringOutput out;
  // dm_ still holds overlays 3 and 1, so it is None that stops the output, and that counts as
  // success.
  EXPECT_TRUE(WriteOverlayFormDict(out, "None", dm_, ini_));
  EXPECT_EQ(out.bytes, "");
}

}  // namespace

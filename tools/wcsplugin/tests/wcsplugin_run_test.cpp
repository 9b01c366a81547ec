// The wcsplugin command on both builds of the plug-in.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

namespace {

// Runs the built wcsplugin program through the shell and checks its exit status and printed text.
// Each test gets a fresh temporary directory holding a good and a malformed plug-in XML file,
// which the fixture removes afterwards. Start captures stdout and stderr together, so the
// expectations are searches for exact lines in one string.
constexpr char kPluginXml[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<DeviceModel xmlns=\"http://example.com/wcs/dm\"><p:PrivateData "
    "xmlns:p=\"http://schemas.zep-printing.example/wcs/2008/devicemodelplugin\">2</p:PrivateData></DeviceModel>\n";

struct RunResult {
  int status = -1;
  std::string out;
};

class WcspluginRun : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/ze_wcsplugin_test_XXXXXX";
    // mkdtemp replaces the X's in place, so the template has to be a writable array.
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    const char* bin = std::getenv("ZE_BUILD_BIN");
    ASSERT_NE(bin, nullptr);
    program_ = std::string(bin) + "/wcsplugin";
    Write("plugin.xml", kPluginXml);
    // Mismatched tags in a readable file: the failure has to come from Initialize, not from
    // reading.
    Write("broken.xml", "<DeviceModel><unclosed></DeviceModel>");
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // The temporary stream closes at the end of the statement, so the text is on disk before a
  // command starts.
  void Write(const std::string& name, const std::string& text) { std::ofstream(dir_ + "/" + name) << text; }

  // args goes to the shell as it stands, so callers put their own quotes round paths and braces.
  RunResult Start(const std::string& args) {
    const std::string log = dir_ + "/out.txt";
    const std::string cmd = "'" + program_ + "' " + args + " > '" + log + "' 2>&1";
    RunResult r;
    int rc = std::system(cmd.c_str());
    // A shell that did not exit normally gives -1, which no real exit status equals.
    r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    std::ifstream in(log, std::ios::binary);
    r.out.assign(std::istreambuf_iterator<char>(in), {});
    return r;
  }

  std::string dir_, program_;
};

TEST_F(WcspluginRun, AnswersEveryMethodOfBothBuilds) {
  for (const char* build : {"ZEXLCP00 '{DE33EDA3-C39D-4C7A-94F7-82B20C1D106A}'",
                            "zexkcp00.dll '{81C11AD0-7E50-41C7-B2E6-EACECE1A6E3B}'"}) {
    SCOPED_TRACE(build);
    RunResult r = Start(std::string(build) + " '" + dir_ + "/plugin.xml' 1,0,0 0.25,0.5,0.75");
    EXPECT_EQ(r.status, 0) << r.out;
    // The colon ends the name, so GetGamutBoundaryMesh is not satisfied by the
    // GetGamutBoundaryMeshSize line.
    for (const char* method :
         {"Initialize", "SetTransformDeviceModelInfo", "GetNumChannels", "GetPrimarySamples",
          "DeviceToColorimetricColors", "ColorimetricToDeviceColors", "ColorimetricToDeviceColorsWithBlack",
          "GetGamutBoundaryMeshSize", "GetGamutBoundaryMesh", "GetNeutralAxisSize", "GetNeutralAxis"})
      EXPECT_NE(r.out.find(std::string(method) + ": 0x00000000\n"), std::string::npos) << method;
    EXPECT_NE(r.out.find("152 vertices, 300 triangles"), std::string::npos);
    // Red's XYZ converts back to red exactly.
    EXPECT_NE(r.out.find("-> 1.00000 0.00000 0.00000\n"), std::string::npos) << r.out;
  }
}

TEST_F(WcspluginRun, ReportsFailuresWithItsStatus) {
  const std::string zexl = "ZEXLCP00 '{DE33EDA3-C39D-4C7A-94F7-82B20C1D106A}' ";
  RunResult broken = Start(zexl + "'" + dir_ + "/broken.xml'");
  EXPECT_EQ(broken.status, 1);
  EXPECT_NE(broken.out.find("Initialize: 0x80070057\n"), std::string::npos) << broken.out;
  // The program carries on after a failed Initialize, so later methods report their error too.
  EXPECT_NE(broken.out.find("GetNumChannels: 0x80070057\n"), std::string::npos);

  // Another build's class is not in this module.
  RunResult wrong = Start("ZEXLCP00 '{81C11AD0-7E50-41C7-B2E6-EACECE1A6E3B}' '" + dir_ + "/plugin.xml'");
  EXPECT_EQ(wrong.status, 1);
  EXPECT_NE(wrong.out.find("DllGetClassObject: 0x80040111\n"), std::string::npos) << wrong.out;

  // Status 1 comes from loading or calling the module, 2 from arguments or files rejected before
  // that.
  EXPECT_EQ(Start("NOSUCHMODULE '{81C11AD0-7E50-41C7-B2E6-EACECE1A6E3B}' '" + dir_ + "/plugin.xml'").status, 1);
  EXPECT_EQ(Start(zexl + "'" + dir_ + "/plugin.xml' 1,2").status, 2);
  EXPECT_EQ(Start(zexl + "'" + dir_ + "/missing.xml'").status, 2);
  EXPECT_EQ(Start("ZEXLCP00 not-a-clsid '" + dir_ + "/plugin.xml'").status, 2);
}

}  // namespace

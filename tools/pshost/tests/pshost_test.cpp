// pshost renders whole jobs through the real rendering plug-in: the PJL
// header byte for byte, and the PostScript body run by Ghostscript with the
// fixture procsets, whose procedures print what they were given.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <cstdint>

#include "platform/spooler/devmode.h"
#include "platform/files/paths.h"
#include "psplugin/common/ps_oem_devmode.h"

namespace {

namespace fs = std::filesystem;

// Every test builds a throwaway printer folder of INI files, colour blocks and fixture procsets,
// runs the pshost program on it as a separate process, and judges what that leaves: exit status,
// printed log, job file, INI data. Render writes the DEVMODE and feature files, runs pshost and
// splits the job at the ENTER LANGUAGE line, so that a test can compare the header exactly and
// search what Ghostscript prints for the body. The child's Windows root lies in the same temporary
// folder, so one run of a test sees what an earlier run of it registered, and TearDown removes it
// all. ZE_BUILD_BIN and ZE_SOURCE_DIR locate the programs and the fixtures.
const std::string kUel = "\x1B%-12345X";
const std::string kEnter = "@PJL ENTER LANGUAGE=POSTSCRIPT\n";
// Built from kUel, so it must stay below it: namespace-scope strings of one source are initialised
// in the order they are defined.
const std::string kEnd = kUel + "@PJL EOJ\r\n";

// A file that is missing or cannot be opened reads as an empty string, not as an error, so callers
// check the exit status or the file's existence where the difference matters.
std::string Read(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// An existing file is replaced whole, which is how a test overrides a fixture SetUp has written.
// The temporary stream closes at the end of the statement, so a child started next reads the
// complete file.
void Put(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// Output and exit status of a command.
std::pair<std::string, int> RunCommand(const std::string& command) {
  std::string out;
  // The command goes through the shell: callers may put NAME=VALUE in front of it and must quote
  // their own arguments. Error output is folded into the same text, because the tests look for log
  // lines and messages without caring which stream they came from.
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) return {"", -1};
  char buf[4096];
  while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  // Reached only after the output has been read to its end; a child that still had much to write
  // would otherwise block on a full pipe and never exit.
  const int status = pclose(p);
  // Without a normal exit there is no status to report; -1 then differs from each status the tests
  // expect, which are 0, 1 and 2.
  return {out, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

// A 228-byte colour-appearance block whose bytes tell which file it is.
std::string CmmBlock(char tag) {
  std::string b(228, tag);
  // The two ends differ from the filler and from each other, so a block that goes out cut short or
  // shifted by a byte no longer compares equal.
  b[0] = '\x01';
  b[227] = '\x7F';
  return b;
}

// A complete DEVMODE: the public structure and the plug-in's private one directly behind it. The
// constructor gives both usable values, so that a test sets only the fields it is about.
struct Devmode {
  DEVMODEW pub{};
  PsOemDevmode part{};
  Devmode() {
    // The two lengths must match what Bytes() writes: the private part of a DEVMODE is found at
    // offset dmSize and is dmDriverExtra bytes long.
    pub.dmSize.set(sizeof(DEVMODEW));
    pub.dmDriverExtra.set(sizeof(PsOemDevmode));
    pub.dmOrientation.set(1);
    // Paper 9 is A4, and the two sizes below say the same in tenths of a millimetre: 210.0 by
    // 297.0 mm. Change the three together.
    pub.dmPaperSize.set(9);
    pub.dmPaperWidth.set(2100);
    pub.dmPaperLength.set(2970);
    pub.dmColor.set(2);
    pub.dmDuplex.set(1);
    pub.dmDisplayFlags.set(1);
    SetPsOemHeader(part);
    WritePsResetSet(part);
  }
  // Copies the raw object bytes, public part first. The test of the sheet's DEVMODE reads a file
  // back with the same two sizes and the same offsets.
  std::string Bytes() const {
    return std::string(reinterpret_cast<const char*>(&pub), sizeof pub) +
           std::string(reinterpret_cast<const char*>(&part), sizeof part);
  }
};

// Googletest makes a new object for each test, so no folder or setting passes from one to the
// next. A test may change sample_ or env_ at any point: Render reads them anew at each call.
class PsHost : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the six X characters, so the template has to be a
    // writable array and not a pointer to a literal.
    char tmpl[] = "/tmp/ze_pshost_XXXXXX";
    dir_ = mkdtemp(tmpl);
    // The folder's name is the printer's name. It returns in the section names of the option files
    // ([ZEPS1]), in the @PRNM job attribute, in the sheet's title and in the path of the
    // registered copy.
    const std::string printer = dir_ + "/ZEPS1";
    // DependentFiles lists the files that belong to the driver. A test that needs a module such as
    // ZECRYPT.DLL writes this file again with a list of its own.
    Put(printer + "/printer.ini",
        "[Printer]\nPortName=FILE:\nDriverName=ZE Colour PS\n[Driver]\nName=ZE Colour PS\n"
        "DependentFiles=ZEPS.INI;ZEPS.CAP;zeproc.ps;zeovl.ps;natural.cmm;digicam.cmm;light.cmm;zehalf.ini;ZEPS.VER\n");
    // Overlay 3's page list 1,3-5,8- is expected in the PostScript as 1-1 3-5 8-9999: a single
    // page becomes a range and the open end becomes 9999. The numbers 1 and 3 leave a gap, so
    // taking records by position instead of by number would fail. CMM_VIVID holds a path that
    // climbs out of the folder, for the test of dependent files.
    Put(printer + "/driver/ZEPS.INI",
        "[OEMFiles]\nOEMConfigFile1=Zew_r04I.dll\nOEMDriverFile1=Zew_d04E.dll\n"
        "[DependentFiles]\nPROCSET_JP=zeproc.ps\nOVERLAY_JP=zeovl.ps\nCMM_NATURAL=natural.cmm\n"
        "CMM_DIGICAM=digicam.cmm\nCMM_LIGHT=light.cmm\nHALFTONE=zehalf.ini\nCMM_VIVID=..\\..\\secret.cmm\n"
        "[Overlay_Info 1]\nForm_Num=1\nForm_Name 0=Letterhead\nPageMode=1\n"
        "[Overlay_Info 3]\nForm_Num=2\nForm_Name 0=FormA\nForm_Name 1=FormB\nPageMode=4\nCustomPage=1,3-5,8-\n");
    // The driver's name leads to a model section, here C750, and that section holds the settings.
    // Tests that name a module replace the file and keep this two-step form.
    Put(printer + "/driver/ZEPS.CAP", "[Capability]\nZE Colour PS=C750\n[C750]\nCompression=1280\n");
    Put(printer + "/driver/ZEPS.VER", "[Version]\nDriverVer=10/01/2014,1.6.6.0\n");
    Put(printer + "/driver/natural.cmm", CmmBlock('N'));
    Put(printer + "/driver/digicam.cmm", CmmBlock('D'));
    Put(printer + "/driver/light.cmm", CmmBlock('L'));
    // The value is itself PostScript that prints its own name when it runs. A tone curve with 2 in
    // its low half selects it, so finding GAMMA-COMMAND-2 in Ghostscript's output proves that the
    // command was both sent and executed.
    Put(printer + "/driver/zehalf.ini", "[PSGamma]\nPSGammaCommand2=(GAMMA-COMMAND-2) =\n");
    // Without the variable the fixtures are looked for from the current directory, so the tests
    // then have to start in the source root. ZE_BUILD_BIN has a relative default of the same kind.
    const std::string source = std::getenv("ZE_SOURCE_DIR") ? std::getenv("ZE_SOURCE_DIR") : ".";
    fs::copy_file(source + "/tools/pshost/tests/zeproc.ps", printer + "/driver/zeproc.ps");
    fs::copy_file(source + "/tools/pshost/tests/zeovl.ps", printer + "/driver/zeovl.ps");
    sample_ = source + "/tools/pshost/tests/sample.ps";
    printer_ = printer;
    // The machine root of the child: a file a DependentFiles value could
    // reach by climbing out of the driver folder.
    Put(dir_ + "/root/drives/c/Windows/System32/spool/secret.cmm", CmmBlock('S'));
  }
  void TearDown() override { fs::remove_all(dir_); }
  // The printer data of the printer as the child's spooler installed it.
  std::string InstalledData() const {
    // A run keeps its changes in this copy, so the event tests look here for the result and not in
    // the data.ini of the source folder. For /ZEPS1 the path ends in root/printers/ZEPS1/data.ini.
    return dir_ + "/root/printers/" + fs::path(printer_).filename().string() + "/data.ini";
  }

  // One run's result. When no job file was written, bytes, header and body stay empty, so a test
  // asserts the status before it looks at them.
  struct Job {
    int status = -1;
    std::string log;
    std::string bytes;
    std::string header;  // up to the ENTER LANGUAGE line, that line included
    std::string body;    // the PostScript, without the job end
    bool exists = false;
  };

  // Runs pshost render once and takes the job file apart. The document name stands between single
  // quotes in the shell command and so must contain none; `more` goes in as it is, for extra
  // options such as --job 7.
  Job Render(const std::map<std::string, std::string>& features, const Devmode& dm,
             const std::string& document = "Quarterly report", const std::string& more = "") {
    std::string text;
    for (const auto& [k, v] : features) text += k + "=" + v + "\n";
    // One KEY=VALUE line for each feature, in the map's sorted order. The file is written even
    // when there are no features, since the command always names it, and it replaces that of an
    // earlier run.
    Put(dir_ + "/features.txt", text);
    Put(dir_ + "/devmode.bin", dm.Bytes());
    const std::string bin = std::getenv("ZE_BUILD_BIN") ? std::getenv("ZE_BUILD_BIN") : "build/bin";
    const std::string job = dir_ + "/job.prn";
    // The same job path serves every run of a test. Without this a cancelled job would seem to
    // have left a file, namely the one from the run before.
    fs::remove(job);
    Job out;
    std::tie(out.log, out.status) =
        RunCommand(env_ + "ZE_MACHINE_ROOT=" + dir_ + "/root " + bin + "/pshost render --printer " + printer_ + " --devmode " +
            dir_ + "/devmode.bin --features " + dir_ + "/features.txt --document '" + document + "' " + more + " " + sample_ +
            " -o " + job);
    out.exists = fs::exists(job);
    if (!out.exists) return out;
    out.bytes = Read(job);
    // The first ENTER LANGUAGE line ends the header. A job without one, such as EPS output, gets
    // an empty header and its whole content as the body. This line ends in a bare line feed,
    // unlike the PJL lines that end in CR LF.
    const size_t enter = out.bytes.find(kEnter);
    const size_t start = enter == std::string::npos ? 0 : enter + kEnter.size();
    out.header = out.bytes.substr(0, start);
    out.body = out.bytes.substr(start);
    // The job end is PJL and not PostScript, so it is cut before Ghostscript runs the body. Only
    // an exact match at the very end is removed; a test that requires the job end checks `bytes`
    // instead.
    if (out.body.size() >= kEnd.size() && out.body.compare(out.body.size() - kEnd.size(), kEnd.size(), kEnd) == 0)
      out.body.resize(out.body.size() - kEnd.size());
    return out;
  }

  // What Ghostscript prints for the job's PostScript.
  std::string Ghostscript(const std::string& body) {
    // The nullpage device draws nothing, so the output is just what the procedures and the error
    // handler print. The exit status is dropped here: tests look for END OF DOCUMENT and for the
    // absence of Error instead.
    Put(dir_ + "/body.ps", body);
    return RunCommand("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=nullpage " + dir_ + "/body.ps").first;
  }

  std::string dir_, printer_, sample_;
  // Render puts this directly in front of its own ZE_MACHINE_ROOT=, hence the space that must
  // close each entry. Tests that build their own command line do not pick it up.
  std::string env_;  // variables the next runs of pshost see, each "NAME=VALUE "
};

// Adds the hard disk option that secure, spooled and card jobs depend on. emplace does not
// overwrite, so a ZEHDD value the caller passes is kept.
std::map<std::string, std::string> Hdd(std::map<std::string, std::string> more = {}) {
  more.emplace("ZEHDD", "True");
  return more;
}

// Each header is compared as a whole, so the order of the lines, their differing line ends and the
// absence of any other line are all part of the expectation.
TEST_F(PsHost, HeaderBytesByJobType) {
  struct Row {
    const char* name;
    std::map<std::string, std::string> features;
    const char* pin;
    WORD compression;
    std::string header;
  };
  const std::string nameLine = "@PJL JOB NAME=\"Quarterly report\"\r\n";
  // Secure and spooled jobs carry the private part's job name, the others the document's. Without
  // a disk the secure request falls back to a plain header with no PIN in it. Compression 3 gives
  // LEVEL:9 and compression 2 gives LEVEL:6. DATA=H000000E4 is the block length in hexadecimal,
  // 228 bytes, and a UEL follows each block to bring the printer back to PJL.
  const std::vector<Row> rows = {
      {"secure", Hdd({{"ZEJob_Type", "Secure"}}), "1234", 0,
       kUel + "@PJL ZEPSECURE PASSWORD=1234\r\n@PJL JOB NAME=\"Q3  secret \"\r\n" + kEnter},
      {"spool", Hdd({{"ZEJob_Type", "Spool"}}), "0007", 0,
       kUel + "@PJL ZEPSECURE PASSWORD=0007 PERMANENT=ON\r\n@PJL JOB NAME=\"Q3  secret \"\r\n" + kEnter},
      {"normal spooled", Hdd({{"ZEJob_Type", "Normal"}, {"ZEHDDSpool", "True"}, {"ZEDrumClean", "ON"}}), "", 0,
       kUel + "@PJL ZEPSPOOL MODE=ALL\r\n" + nameLine + "@PJL SET ZEPDRUMCLEANINGMODE = ON\r\n" + kEnter},
      {"secure without a disk", {{"ZEJob_Type", "Secure"}}, "1234", 0, kUel + nameLine + kEnter},
      {"compression 3", {{"ZEDrumClean", "OFF"}}, "", 3,
       kUel + nameLine + "@PJL SET ZEPDRUMCLEANINGMODE = OFF\r\n@PJL COMMENT COMPRESSION:FLATE LEVEL:9\r\n" + kEnter},
      {"digcam office", {{"ZEControl", "Office"}, {"ZEColorRenderStyle", "DigCam"}}, "", 2,
       kUel + nameLine + "@PJL ZEPWRITE LOCATE:COLORAPPEARANCENT DATA=H000000E4\r\n" + CmmBlock('D') + kUel +
           "@PJL ZEPWRITE LOCATE:COLORAPPEARANCENV DATA=H000000E4\r\n" + CmmBlock('L') + kUel +
           "@PJL COMMENT COMPRESSION:FLATE LEVEL:6\r\n" + kEnter},
  };
  for (const Row& row : rows) {
    Devmode dm;
    // A quote would end the quoted PJL value early, so each is expected as a space: Q3 "secret"
    // leaves as Q3, two spaces, secret, one space.
    dm.part.jobName.set(u"Q3 \"secret\"");
    // Widening character by character is enough here, as the PINs are plain ASCII digits.
    std::u16string pin(row.pin, row.pin + std::strlen(row.pin));
    dm.part.pin.set(pin.c_str());
    dm.part.compression.set(row.compression);
    Job job = Render(row.features, dm);
    ASSERT_EQ(job.status, 0) << row.name << "\n" << job.log;
    EXPECT_EQ(job.header, row.header) << row.name;
    // Looks at the raw bytes, because Render drops the job end without saying whether there was
    // one.
    EXPECT_EQ(job.bytes.substr(job.bytes.size() - kEnd.size()), kEnd) << row.name;
    const std::string gs = Ghostscript(job.body);
    EXPECT_NE(gs.find("END OF DOCUMENT"), std::string::npos) << row.name << "\n" << gs;
    EXPECT_EQ(gs.find("Error"), std::string::npos) << row.name << "\n" << gs;
  }
}

// The job name and the watermark text leave in the system locale's ANSI
// code page: "Größe" is four bytes of 1252 under German, Shift-JIS under
// Japanese; the watermark procedure receives exactly those bytes.
TEST_F(PsHost, TextLeavesInTheSystemsAnsiCodePage) {
  // The same text in three forms: utf8 goes on the command line as the document name, wide goes
  // into the DEVMODE as the watermark, and ansi is what both must become. The euro sign, for
  // example, is E2 82 AC in UTF-8 and the single byte 80 in code page 1252. Literals are split
  // before the letter e because a hexadecimal escape would otherwise take it as one more digit.
  struct Row {
    const char* locale;
    const char* utf8;
    std::u16string wide;
    std::string ansi;
  } rows[] = {
      {"1031", "Gr\xc3\xb6\xc3\x9f" "e", u"Gr\u00f6\u00dfe", "Gr\xf6\xdf" "e"},
      {"1033", "Caf\xc3\xa9 \xe2\x82\xac", u"Caf\u00e9 \u20ac", "Caf\xe9 \x80"},
      {"1041", "\xe8\xab\x8b\xe6\xb1\x82\xe6\x9b\xb8", u"\u8acb\u6c42\u66f8", "\x90\xbf\x8b\x81\x8f\x91"},
  };
  for (const Row& row : rows) {
    env_ = std::string("ZE_SYSTEM_LOCALE=") + row.locale + " ";
    Devmode dm;
    dm.part.watermarkIndex.set(1);
    dm.part.wmField1.set(48);
    dm.part.wmFaceName.set(u"Helvetica");
    dm.part.wmText.set(row.wide.c_str());
    Job job = Render({}, dm, row.utf8);
    ASSERT_EQ(job.status, 0) << row.locale << "\n" << job.log;
    EXPECT_EQ(job.header, kUel + "@PJL JOB NAME=\"" + row.ansi + "\"\r\n" + kEnter) << row.locale;
    const std::string gs = Ghostscript(job.body);
    // The bar closes the printed text, so a string with extra bytes behind the expected ones does
    // not match.
    EXPECT_NE(gs.find("WM-TEXT " + row.ansi + "|"), std::string::npos) << row.locale << "\n" << gs;
  }
}

TEST_F(PsHost, OfficeWithTheSendFlagSendsThePartsBlocks) {
  Devmode dm;
  // With this flag set, the two blocks come from the DEVMODE's private part and not from the
  // driver's .cmm files. The filler letters a and b show which block went to which location.
  dm.part.appearanceSelect.set(0x00010000);
  const std::string nt = CmmBlock('a'), nv = CmmBlock('b');
  // The length field decides the DATA value on the PJL line: 228 is H000000E4.
  dm.part.appearanceNtLength.set(228);
  std::memcpy(dm.part.appearanceNtData, nt.data(), 228);
  dm.part.appearanceNvLength.set(228);
  std::memcpy(dm.part.appearanceNvData, nv.data(), 228);
  Job job = Render({{"ZEControl", "Office"}, {"ZEColorRenderStyle", "Auto"}}, dm);
  ASSERT_EQ(job.status, 0) << job.log;
  EXPECT_EQ(job.header, kUel + "@PJL JOB NAME=\"Quarterly report\"\r\n" +
                            "@PJL ZEPWRITE LOCATE:COLORAPPEARANCENT DATA=H000000E4\r\n" + nt + kUel +
                            "@PJL ZEPWRITE LOCATE:COLORAPPEARANCENV DATA=H000000E4\r\n" + nv + kUel + kEnter);
}

TEST_F(PsHost, ADependentFileOutsideTheDriverFolderIsNeverSent) {
  Devmode dm;
  // Vivid selects the CMM_VIVID entry with the climbing path. The job must still succeed, with no
  // ZEPWRITE line at all, so the refused block is left out rather than replaced or sent empty.
  Job job = Render({{"ZEControl", "Office"}, {"ZEColorRenderStyle", "Vivid"}}, dm);
  ASSERT_EQ(job.status, 0) << job.log;
  EXPECT_EQ(job.bytes.find(CmmBlock('S')), std::string::npos);
  EXPECT_EQ(job.header, kUel + "@PJL JOB NAME=\"Quarterly report\"\r\n" + kEnter);
}

TEST_F(PsHost, ThePathsTheDevmodeCarriesAreNeverOpened) {
  // An INI of anyone's choosing, named by the DEVMODE: the plug-in reads the
  // driver's own files only.
  Put(dir_ + "/other/OTHER.INI", "[DependentFiles]\nPROCSET_JP=other.ps\n");
  // The procset announces itself, so its text in the job would show that the foreign INI had been
  // followed.
  Put(dir_ + "/other/other.ps", "(FROM THE DEVMODE'S INI) =\n");
  // The same file name is also planted in the machine's driver folder, so that resolving the bare
  // name there would be noticed as well.
  Put(dir_ + "/root/drives/c/Windows/System32/spool/drivers/x64/3/other.ps", "(FROM THE DEVMODE'S INI) =\n");
  Devmode dm;
  // The private part holds Windows paths, so the host path is converted first; an unconverted one
  // might go unopened for the wrong reason and the test would prove nothing.
  const std::u16string other = ze::files::ToWindowsPath(dir_ + "/other/OTHER.INI");
  dm.part.pluginIniPath.set(other.c_str());
  dm.part.capabilityFilePath.set(other.c_str());
  Job job = Render({}, dm);
  ASSERT_EQ(job.status, 0) << job.log;
  EXPECT_EQ(job.bytes.find("FROM THE DEVMODE"), std::string::npos);
  EXPECT_NE(job.bytes.find("/init_watermark"), std::string::npos);  // the driver's own procset went out
}

TEST_F(PsHost, ASecureJobWithoutAFourDigitPinIsCancelled) {
  // An empty PIN, one with a letter in it and one that is too short. The disk option matters:
  // without it the same request becomes an ordinary job, as the header table shows, and is not
  // cancelled.
  for (const char16_t* pin : {u"", u"12a4", u"123"}) {
    Devmode dm;
    dm.part.pin.set(pin);
    Job job = Render(Hdd({{"ZEJob_Type", "Secure"}}), dm);
    EXPECT_EQ(job.status, 1) << job.log;
    EXPECT_FALSE(job.exists);
    EXPECT_NE(job.log.find("cancelled"), std::string::npos) << job.log;
  }
}

// The card job as its blocks: each line's SIZE, its payload and the UEL
// after it; the payloads decrypted with the stand-in's documented inverse.
struct CardJob {
  std::string plain;    // before the write_start block
  std::string decrypted;
  std::string tail;     // after the write_end block
  // The byte count the last block states, copied in the host's byte order. It stays 0 when that
  // block's payload is not four bytes long.
  uint32_t endCount = 0;
  // Set only when the write_end block has been reached and every block before it had the expected
  // form. Otherwise the other fields hold just what was read up to the break.
  bool wellFormed = false;
};

// Walks the blocks from the first resource line on. A payload is cut out by its SIZE and never by
// searching, since encrypted bytes may contain a line feed or a UEL. With the line's end at offset
// 100 and SIZE=8, the payload is 101 to 108, the nine-byte UEL 109 to 117, and the next block
// starts at 118.
CardJob ReadCardJob(const std::string& bytes) {
  CardJob job;
  const std::string start = "@PJL ZEPRESOURCEWRITE LOCATION=\"SecureJobAccessor:";
  size_t at = bytes.find(start);
  if (at == std::string::npos) return job;
  job.plain = bytes.substr(0, at);
  // The keystream state lives outside the loop: it carries on from one write block to the next, so
  // the result does not depend on where the data was divided. The value 1 holds only until
  // write_start supplies the seed.
  uint32_t x = 1;
  while (at != std::string::npos && bytes.compare(at, start.size(), start) == 0) {
    const size_t quote = bytes.find('"', at + start.size());
    const std::string part = bytes.substr(at + start.size(), quote - at - start.size());
    const size_t line_end = bytes.find('\n', at);
    // stoul stops at the first character that is no digit, so whatever follows the number on the
    // line does no harm.
    const size_t size = std::stoul(bytes.substr(bytes.find("SIZE=", at) + 5));
    const std::string payload = bytes.substr(line_end + 1, size);
    // If the UEL is not where SIZE puts it, the length or the framing is wrong and reading on
    // would misalign every later block, so the walk gives up with wellFormed still false.
    if (bytes.compare(line_end + 1 + size, kUel.size(), kUel) != 0) return job;
    if (part == "write_start") {
      // The start block is eight bytes: the letters ZEJA and a 32-bit seed.
      if (payload.size() != 8 || payload.compare(0, 4, "ZEJA") != 0) return job;
      uint32_t seed = 0;
      std::memcpy(&seed, payload.data() + 4, 4);
      // An xorshift generator whose state is zero yields nothing but zeros. Setting the lowest bit
      // prevents that: a seed of 0 starts as 1, an odd seed is unchanged.
      x = seed | 1;
    } else if (part == "write") {
      for (char c : payload) {
        // One 32-bit xorshift step for each byte, of which the lowest eight bits are used. As they
        // are combined with XOR, the same steps both encrypt and decrypt.
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        job.decrypted.push_back(static_cast<char>(c ^ static_cast<char>(x)));
      }
    } else if (part == "write_end" && payload.size() == 4) {
      std::memcpy(&job.endCount, payload.data(), 4);
    }
    at = line_end + 1 + size + kUel.size();
    // Ends the walk at the closing block, so the job end behind it is kept as the tail and is not
    // taken for another block.
    if (part == "write_end") {
      job.tail = bytes.substr(at);
      job.wellFormed = true;
      break;
    }
  }
  return job;
}

TEST_F(PsHost, ACardJobGoesOutEncryptedInResourceBlocks) {
  // The list now includes the crypto and card modules. The second crypto module, ZECRYPT1.DLL, is
  // there for the run at the end of the test.
  Put(printer_ + "/printer.ini",
      "[Printer]\nPortName=FILE:\nDriverName=ZE Colour PS\n[Driver]\nName=ZE Colour PS\n"
      "DependentFiles=ZEPS.INI;ZEPS.CAP;zeproc.ps;ZEPS.VER;ZECRYPT.DLL;ZECRYPT1.DLL;ZECARD.DLL\n");
  Put(printer_ + "/driver/ZEPS.CAP",
      "[Capability]\nZE Colour PS=C750\n[C750]\nCryptoDll=ZECRYPT.DLL\nCARD_DLL=ZECARD.DLL\n");
  Devmode dm;
  dm.part.cryptoMode.set(1);
  dm.part.cryptoLevel.set(2);
  // The job type stays Normal; it is ZEJobLimit, together with the disk option, that makes this a
  // card job.
  Job job = Render(Hdd({{"ZEJob_Type", "Normal"}, {"ZEJobLimit", "True"}}), dm);
  ASSERT_EQ(job.status, 0) << job.log;
  CardJob card = ReadCardJob(job.bytes);
  ASSERT_TRUE(card.wellFormed) << job.bytes.substr(0, 400);
  // Without the job-information lines there is no plain header: the card comment, then the blocks.
  EXPECT_EQ(card.plain, "@PJL COMMENT ICCARDJOB\r\n");
  // The last block's own UEL has been consumed by the reader, so the UEL at the start of the tail
  // is a second one.
  EXPECT_EQ(card.tail, kUel + "@PJL EOJ NAME = \"END\"\n" + kUel);
  // The stated count must equal the number of plain bytes, so a lost or repeated write block shows
  // even if the framing is intact.
  EXPECT_EQ(card.endCount, card.decrypted.size());
  const std::string header = kUel + "@PJL JOB NAME=\"Quarterly report\"\r\n@PJL COMMENT Device Name :ZE Colour PS\r\n" +
                             "@PJL COMMENT Version     :1.6.6.0\r\n" + kEnter;
  // Both ends are asserted and not merely expected, because the PostScript below is cut out by
  // subtracting exactly these two lengths.
  ASSERT_EQ(card.decrypted.substr(0, header.size()), header);
  ASSERT_EQ(card.decrypted.substr(card.decrypted.size() - kEnd.size()), kEnd);
  const std::string gs = Ghostscript(card.decrypted.substr(header.size(), card.decrypted.size() - header.size() - kEnd.size()));
  EXPECT_NE(gs.find("END OF DOCUMENT"), std::string::npos) << gs;

  // A module without InitEncryptionEx2 takes the card through InitEncryptionEx.
  Put(printer_ + "/driver/ZEPS.CAP",
      "[Capability]\nZE Colour PS=C750\n[C750]\nCryptoDll=ZECRYPT1.DLL\nCARD_DLL=ZECARD.DLL\n");
  Job ex = Render(Hdd({{"ZEJob_Type", "Normal"}, {"ZEJobLimit", "True"}}), dm);
  ASSERT_EQ(ex.status, 0) << ex.log;
  EXPECT_TRUE(ReadCardJob(ex.bytes).wellFormed);
}

// The 32-bit FNV-1a hash the stand-in seeds its stream with.
uint32_t Fnv1a(const std::string& bytes) {
  uint32_t h = 2166136261u;
  // Going through unsigned char keeps bytes of 0x80 and above from being sign-extended before the
  // XOR. The multiplication is meant to wrap at 32 bits.
  for (unsigned char c : bytes) h = (h ^ c) * 16777619u;
  return h;
}

// The password never appears in the job in a readable form. The test therefore takes the seed from
// the start block and compares it with the hash of the key block that the expected password would
// give.
TEST_F(PsHost, APasswordJobTakesTheStoredPasswordOrAsksForOne) {
  Put(printer_ + "/printer.ini",
      "[Printer]\nPortName=FILE:\nDriverName=ZE Colour PS\n[Driver]\nName=ZE Colour PS\n"
      "DependentFiles=ZEPS.INI;ZEPS.CAP;ZECRYPT.DLL;ZECARD.DLL\n");
  Put(printer_ + "/driver/ZEPS.CAP",
      "[Capability]\nZE Colour PS=C750\n[C750]\nCryptoDll=ZECRYPT.DLL\nCARD_DLL=ZECARD.DLL\n");
  // The key block: mode, level and 33 bytes of key text.
  auto keyBlock = [](const std::string& text) {
    // The length is given because the text contains zero bytes. Mode 1 and level 3 are written as
    // little-endian 32-bit numbers and must match cryptoMode and cryptoLevel below.
    std::string key("\x01\0\0\0\x03\0\0\0", 8);
    std::string t = text;
    // Pads with zero bytes, or cuts, to exactly 33. For s3cret that is 6 characters and 27 zeros,
    // and the whole key block is 41 bytes.
    t.resize(33, '\0');
    return key + t;
  };
  auto seedOf = [](const std::string& bytes) {
    const size_t at = bytes.find("SecureJobAccessor:write_start\" SIZE=8\n");
    uint32_t seed = 0;
    // Skips the line feed and the four letters ZEJA to reach the seed. Without a start block the
    // result stays 0.
    if (at != std::string::npos) std::memcpy(&seed, bytes.data() + bytes.find('\n', at) + 1 + 4, 4);
    return seed;
  };
  Devmode dm;
  dm.part.cryptoMode.set(1);
  dm.part.cryptoLevel.set(3);
  const std::string secret = "s3cret";
  // The field holds each password byte XORed with 0x5A, so s, which is 0x73, is stored as 0x29.
  // The hash comparison below succeeds only if the plug-in undoes this.
  for (size_t i = 0; i < secret.size(); ++i) dm.part.encryptedPassword[i] = static_cast<BYTE>(secret[i] ^ 0x5A);
  dm.part.encryptedPasswordLength.set(static_cast<DWORD>(secret.size()));
  // Variables set in the test process are inherited by the pshost runs below, unlike env_, which
  // only stands in the command text.
  setenv("ZE_CARD_READER", "off", 1);
  Job stored = Render(Hdd({{"ZEJob_Type", "Normal"}, {"ZEJobLimit", "True"}}), dm);
  ASSERT_EQ(stored.status, 0) << stored.log;
  EXPECT_EQ(seedOf(stored.bytes), Fnv1a(keyBlock(secret)));
  EXPECT_TRUE(ReadCardJob(stored.bytes).wellFormed);
  EXPECT_EQ(ReadCardJob(stored.bytes).plain, "");  // no card comment on the password road
  // Without an active card reader the header has no device and version comments.
  const std::string plainHeader = kUel + "@PJL JOB NAME=\"Quarterly report\"\r\n" + kEnter + "%!PS-Adobe";
  // The first words of the document are included in the comparison, so nothing can slip in between
  // the ENTER LANGUAGE line and the PostScript.
  EXPECT_EQ(ReadCardJob(stored.bytes).decrypted.substr(0, plainHeader.size()), plainHeader);

  // A length the field cannot hold counts as none: the password is asked for.
  dm.part.encryptedPasswordLength.set(300);
  // Supplies the answer when the password is asked for. It differs from the stored one, so the
  // seed tells which of the two was taken.
  setenv("ZE_CRYPTO_PASSWORD", "typed", 1);
  Job asked = Render(Hdd({{"ZEJob_Type", "Normal"}, {"ZEJobLimit", "True"}}), dm);
  unsetenv("ZE_CRYPTO_PASSWORD");
  unsetenv("ZE_CARD_READER");
  ASSERT_EQ(asked.status, 0) << asked.log;
  EXPECT_EQ(seedOf(asked.bytes), Fnv1a(keyBlock("typed")));
  // The job's own "@PJL EOJ" text in the document does not end the session early.
  EXPECT_EQ(ReadCardJob(asked.bytes).decrypted.find("@PJL EOJ\r\n"), ReadCardJob(asked.bytes).decrypted.size() - 10);
}

TEST_F(PsHost, ACardJobWithoutACardOrModuleIsCancelledNeverSentInTheClear) {
  Put(printer_ + "/printer.ini",
      "[Printer]\nPortName=FILE:\nDriverName=ZE Colour PS\n[Driver]\nName=ZE Colour PS\n"
      "DependentFiles=ZEPS.INI;ZEPS.CAP;ZECRYPT.DLL;ZECARD.DLL\n");
  Devmode dm;
  // In the first case both modules are named but no card is present; in the second the crypto
  // module does not exist and no card module is named.
  for (const char* cap : {"CryptoDll=ZECRYPT.DLL\nCARD_DLL=ZECARD.DLL\n", "CryptoDll=MISSING.DLL\n"}) {
    Put(printer_ + "/driver/ZEPS.CAP", std::string("[Capability]\nZE Colour PS=C750\n[C750]\n") + cap);
    setenv("ZE_CARD", "none", 1);
    Job job = Render(Hdd({{"ZEJob_Type", "Normal"}, {"ZEJobLimit", "True"}}), dm);
    unsetenv("ZE_CARD");
    EXPECT_EQ(job.status, 1) << cap << job.log;
    // No file at all may remain: a partial one could already hold the document unencrypted.
    EXPECT_FALSE(job.exists) << cap;
    EXPECT_NE(job.log.find("cancelled"), std::string::npos) << cap << job.log;
  }
}

TEST_F(PsHost, InjectedPostScriptRunsWithTheProcsets) {
  struct Row {
    const char* name;
    int angle;
    int orientation;
    const char16_t* text;
    std::vector<std::string> expected;
  };
  // Orientation 1 adds 90 degrees to the angle, so 45 is expected as 135 and 135 as 225, while 30
  // at orientation 0 stays 30. The pair 5000 and 8660 is 10000 times the sine and cosine of 30
  // degrees; at 45 degrees both are 7071. Parentheses and backslashes have a meaning inside a
  // PostScript string, so the text coming back unchanged proves they were escaped.
  const std::vector<Row> rows = {
      {"45 landscape", 45, 1, u"Draft", {"WM-ARG 135", "WM-ARG 7071\nWM-ARG 7071", "WM-TEXT Draft|"}},
      {"135 landscape", 135, 1, u"Sale (50% off)", {"WM-ARG 225", "WM-TEXT Sale (50% off)|"}},
      {"backslash", 30, 0, u"a\\b)c(", {"WM-ARG 30", "WM-ARG 5000\nWM-ARG 8660", "WM-TEXT a\\b)c(|"}},
      // 200 parentheses escape to 400 bytes: the string is cut at 384, 192 of them.
      {"parentheses", 0, 0, nullptr, {"WM-TEXT " + std::string(192, '(') + "|"}},
  };
  // A row with a null text uses this string. It is a named object because the row could only hold
  // a pointer, which needs something that lives as long as the loop.
  const std::u16string parentheses(200, u'(');
  for (const Row& row : rows) {
    Devmode dm;
    dm.part.watermarkIndex.set(1);
    dm.part.wmField1.set(48);
    dm.part.wmField3.set(static_cast<int16_t>(row.angle));
    // The colour is a Windows COLORREF with red in the lowest byte, so 0x0000FF must arrive as 1.0
    // 0.0 0.0.
    dm.part.wmField6.set(0x0000FF);  // red
    dm.part.wmFaceName.set(u"Helvetica-Bold");
    dm.part.wmText.set(row.text ? row.text : parentheses.c_str());
    dm.part.orientationIndex = static_cast<BYTE>(row.orientation);
    // The field also holds colour text of its own, filled here with PostScript that would upset
    // the string and the stack. The colour arguments checked below have to come from wmField6.
    std::memcpy(dm.part.wmColorText, ") pop (x", 8);  // not what goes out
    // Four overlay slots, where 255 marks an empty one. The order of the slots is the order of the
    // output: overlay 3 with its two forms comes before overlay 1.
    dm.part.overlayIds[0].set(3);
    dm.part.overlayIds[1].set(1);
    dm.part.overlayIds[2].set(255);
    dm.part.overlayIds[3].set(255);
    // The low half of the value, 2, is the number of the gamma command and selects
    // PSGammaCommand2.
    dm.part.toneCurve.set(0x00010002);
    Job job = Render({{"ZEOverlay", "Use"}}, dm);
    ASSERT_EQ(job.status, 0) << row.name << "\n" << job.log;
    const std::string gs = Ghostscript(job.body);
    EXPECT_NE(gs.find("WM-INIT OK"), std::string::npos) << row.name << "\n" << gs;
    EXPECT_EQ(gs.find("STACK LEFT"), std::string::npos) << row.name << "\n" << gs;
    EXPECT_NE(gs.find("WM-ARG /Helvetica-Bold\nWM-ARG 1.0\nWM-ARG 0.0\nWM-ARG 0.0"), std::string::npos)
        << row.name << "\n" << gs;
    for (const std::string& e : row.expected) EXPECT_NE(gs.find(e), std::string::npos) << row.name << ": " << e << "\n" << gs;
    // The matrix snippet on each of the two pages, the tone feature once.
    size_t matrices = 0;
    // Each search starts one character behind the last hit; starting at the hit itself would find
    // it again for ever.
    for (size_t at = gs.find("WM-MATRIX"); at != std::string::npos; at = gs.find("WM-MATRIX", at + 1)) ++matrices;
    EXPECT_EQ(matrices, 2u) << row.name;
    EXPECT_NE(gs.find("GAMMA-COMMAND-2"), std::string::npos) << row.name;
    EXPECT_NE(gs.find("OV FormA FormB | 4 1-1 3-5 8-9999\nOV Letterhead | 1\n"), std::string::npos) << row.name << "\n" << gs;
    EXPECT_NE(gs.find("GD ZE@Orientation " + std::to_string(row.orientation)), std::string::npos) << row.name;
    EXPECT_EQ(gs.find("Error"), std::string::npos) << row.name << "\n" << gs;
  }
}

// A watermark whose face is none the printer can have (none chosen, or no
// PostScript name) still prints: the empty name goes, the printer's
// procedure takes its default face, and the trace says so.
TEST_F(PsHost, AWatermarkWithoutAUsableFaceTakesThePrintersDefault) {
  // The line about the default face is looked for in the trace, so tracing is switched on for
  // these runs.
  env_ = "ZE_TRACE=1 ";
  // Two ways to have no usable face: an empty name, and one with spaces, which a PostScript name
  // written with a slash cannot contain.
  for (const char16_t* face : {u"", u"Times New Roman"}) {
    Devmode dm;
    dm.part.watermarkIndex.set(1);
    dm.part.wmField1.set(48);
    dm.part.wmFaceName.set(face);
    dm.part.wmText.set(u"Draft");
    Job job = Render({}, dm);
    ASSERT_EQ(job.status, 0) << job.log;
    EXPECT_NE(job.log.find("the printer's default face is used"), std::string::npos) << job.log;
    const std::string gs = Ghostscript(job.body);
    EXPECT_NE(gs.find("WM-INIT OK"), std::string::npos) << gs;
    // A slash with nothing behind it is how the empty name is printed. The line feed after it
    // makes sure that no other face name matches.
    EXPECT_NE(gs.find("WM-TEXT Draft|\nWM-ARG 48\nWM-ARG /\n"), std::string::npos) << gs;
  }
}

// A document not made by the system's driver has no feature frame: the
// custom gamma still runs, and every page still prints.
TEST_F(PsHost, TheToneBlockRunsInADocumentWithoutTheDriversFeatureFrame) {
  std::string doc = Read(sample_);
  // Both lines have to be in the sample exactly as written. If one is not, find returns npos and
  // erase throws, so a changed sample fails the test instead of leaving it without meaning.
  for (const char* line : {"/featurebegin { } bind def\n", "/featurecleanup { stopped { (FEATURE FAILED) = } if } bind def\n"})
    doc.erase(doc.find(line), std::strlen(line));
  Put(dir_ + "/other.ps", doc);
  // Render takes the document from this member, so the following run uses the reduced copy.
  sample_ = dir_ + "/other.ps";
  Devmode dm;
  dm.part.toneCurve.set(0x00010002);
  Job job = Render({}, dm);
  ASSERT_EQ(job.status, 0) << job.log;
  const std::string gs = Ghostscript(job.body);
  EXPECT_NE(gs.find("GAMMA-COMMAND-2"), std::string::npos) << gs;
  EXPECT_NE(gs.find("END OF DOCUMENT"), std::string::npos) << gs;
  EXPECT_EQ(gs.find("Error"), std::string::npos) << gs;
}

TEST_F(PsHost, PositionAdjustmentOfALongEdgeDuplexJob) {
  Devmode dm;
  // Duplex 2 is the DEVMODE value for turning on the long edge.
  dm.pub.dmDuplex.set(2);
  dm.part.positionAdjust.set(1);
  // Index 1 is the front and index 2 the back. The scale is in ten-thousandths, so 10050 becomes
  // 1.0050. The offset is in tenths of a millimetre with its sign turned: 10 is 1 mm, or 72/25.4 =
  // 2.83 points, written as -2.83. The skew is in hundredths and is turned too: 25 becomes -0.25.
  dm.part.scaleX[1].set(10050);
  dm.part.offsetY[1].set(10);
  dm.part.skew[2].set(25);
  dm.part.wmField14.set(1);
  dm.part.watermarkIndex.set(2);
  dm.part.wmFaceName.set(u"Courier");
  Job job = Render({}, dm);
  ASSERT_EQ(job.status, 0) << job.log;
  // The number's format and the unusual line end are checked in the job's text. Ghostscript
  // further down shows the value as 1.005, so it cannot prove either of them.
  EXPECT_NE(job.body.find("globaldict /ZE@_ScaleXFront 1.0050 put \r\n\n"), std::string::npos);
  EXPECT_NE(job.body.find("globaldict /ZE@_OffsetYFront -2.83 put \r\n\n"), std::string::npos);
  const std::string gs = Ghostscript(job.body);
  for (const char* e : {"GD ZE@_ScaleXFront 1.005", "GD ZE@_OffsetYFront -2.83", "GD ZE@_SkewBack -0.25",
                        "GD ZE@_Duplex_Correction true", "GD ZE@NupNumber 1", "WM-DRAW"})
    EXPECT_NE(gs.find(e), std::string::npos) << e << "\n" << gs;
  EXPECT_EQ(gs.find("Error"), std::string::npos) << gs;
}

TEST_F(PsHost, EpsOutputGetsOnlyTheToneAndThePageWatermark) {
  Devmode dm;
  dm.part.watermarkIndex.set(1);
  dm.part.wmFaceName.set(u"Courier");
  dm.part.toneCurve.set(0x00010002);
  Job job = Render({{"dialect", "EPS"}, {"ZEOverlay", "Use"}}, dm);
  ASSERT_EQ(job.status, 0) << job.log;
  // EPS output has no PJL around it, neither header nor job end, so this test searches and runs
  // the whole file instead of the split parts.
  EXPECT_EQ(job.bytes.find(kUel), std::string::npos);
  EXPECT_EQ(job.bytes.find("@PJL JOB"), std::string::npos);
  EXPECT_EQ(job.bytes.find("init_watermark"), std::string::npos);
  EXPECT_EQ(job.bytes.find("/OVList ["), std::string::npos);
  EXPECT_EQ(job.bytes.find("DriverOps 4 dict"), std::string::npos);  // no procset
  const std::string gs = Ghostscript(job.bytes);
  EXPECT_NE(gs.find("GAMMA-COMMAND-2"), std::string::npos) << gs;
  EXPECT_NE(job.bytes.find("getwmmatrix"), std::string::npos);
}

// The application's side (pshost docevent) and the rendering side (pshost
// render) are two processes: the name crosses in the named mapping, which
// lives while the application does.
TEST_F(PsHost, TheApplicationNameReachesTheJobInformationLines) {
  Put(printer_ + "/printer.ini",
      "[Printer]\nPortName=FILE:\nDriverName=ZE Colour PS\n[Driver]\nName=ZE Colour PS\n"
      "DependentFiles=ZEPS.INI;ZEPS.CAP;ZEXAJOBI.DLL\n");
  Put(printer_ + "/driver/ZEPS.CAP", "[Capability]\nZE Colour PS=C750\n[C750]\nJobInfoDLL=ZEXAJOBI.DLL\n");
  const std::string bin = std::getenv("ZE_BUILD_BIN") ? std::getenv("ZE_BUILD_BIN") : "build/bin";
  // The child's output comes through this pipe for the sake of timing: rendering may start only
  // when the child has reported the name.
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  const pid_t application = fork();
  ASSERT_GE(application, 0);
  // The child turns its standard output into the pipe and becomes pshost. What it sets in its
  // environment does not touch the test process, which needs no clean-up for it.
  if (application == 0) {
    dup2(out[1], 1);
    close(out[0]);
    setenv("ZE_MACHINE_ROOT", (dir_ + "/root").c_str(), 1);
    setenv("ZE_STANDIN_APPLICATION", "Planner.exe", 1);
    // --hold keeps the process running after it has printed its line, long enough for both
    // renders; the test ends it itself as soon as they are done.
    execl((bin + "/pshost").c_str(), "pshost", "docevent", "--printer", printer_.c_str(), "--job", "7", "--hold",
          "60000", static_cast<char*>(nullptr));
    // Reached only if the program could not be started. _exit leaves at once, without running the
    // test process's exit handlers or writing its buffered output a second time.
    _exit(127);
  }
  // The parent has to close its copy of the writing end. Otherwise the read loop would wait for
  // ever if the child ended without printing a line.
  close(out[1]);
  std::string line;
  char c;
  while (read(out[0], &c, 1) == 1 && c != '\n') line.push_back(c);
  EXPECT_EQ(line, "application \"Planner\" at the document start");
  Devmode dm;
  // This is an index and not the number of pages: 2 is reported as @NUP=4.
  dm.part.nupIndex = 2;
  Job job = Render({}, dm, "Quarterly report", "--job 7");
  Job other = Render({}, dm, "Quarterly report", "--job 8");
  // Comes after both renders, since the name is gone once the application ends, and before the
  // assertions, so that a failing one leaves no child running.
  kill(application, SIGTERM);
  waitpid(application, nullptr, 0);
  close(out[0]);
  ASSERT_EQ(job.status, 0) << job.log;
  // The attribute lines end in a bare line feed while the job name line above them ends in CR LF;
  // the comparison covers both.
  EXPECT_EQ(job.header, kUel + "@PJL JOB NAME=\"Quarterly report\"\r\n@PJL JOBATTR=\"@JOBID=7\"\n" +
                            "@PJL JOBATTR=\"@PRNM=ZEPS1\"\n@PJL JOBATTR=\"@NUP=4\"\n" +
                            "@PJL JOBATTR=\"@APPN=Planner\"\n" + kEnter);
  // Another job of the printer finds no name, and still gets its lines.
  ASSERT_EQ(other.status, 0) << other.log;
  EXPECT_NE(other.header.find("@PJL JOBATTR=\"@APPN=\"\n"), std::string::npos) << other.header;
}

// A shared printer on a server, rendered there: the application starts the
// real relay, which writes the name into the pipe the rendering side serves.
// Quotes of the name's own never reach the relay's command line.
TEST_F(PsHost, ThePipeRouteRunsTheRelayIntoTheRenderersPipe) {
  const std::string bin = std::getenv("ZE_BUILD_BIN") ? std::getenv("ZE_BUILD_BIN") : "build/bin";
  // Attribute 8 is the Windows flag for a shared printer. Together with the server and share names
  // it describes a printer that belongs to another machine.
  Put(printer_ + "/printer.ini",
      "[Printer]\nServerName=\\\\prtsrv\nShareName=Office Share\nAttributes=8\nPortName=FILE:\n"
      "DriverName=ZE Colour PS\n[Driver]\nName=ZE Colour PS\nDependentFiles=ZEPS.INI;ZEPS.CAP;ZEXAJOBI.DLL;sendstring\n");
  Put(printer_ + "/data.ini", "[PrinterDriverData]\nEMFDespoolingSetting=DWORD:1\n");
  Put(printer_ + "/driver/ZEPS.CAP",
      "[Capability]\nZE Colour PS=C750\n[C750]\nJobInfoDLL=ZEXAJOBI.DLL\nCOLORAPEXE=sendstring\n");
  // The link's target must be absolute: a relative one would be resolved from the driver folder
  // that holds the link and not from the current directory.
  fs::create_symlink(fs::absolute(bin + "/sendstring"), printer_ + "/driver/sendstring");
  const std::string root = "ZE_MACHINE_ROOT=" + dir_ + "/root ";
  // Single quotes let the shell pass the double quotes and the backslash of the name on untouched.
  // RunCommand returns when the application has ended, so the name cannot reach the later render
  // through a mapping that the application keeps alive.
  const auto [said, status] = RunCommand(root + "ZE_STANDIN_APPLICATION='Plan \"B\" \\.exe' " + bin +
                                         "/pshost docevent --printer " + printer_ + " --job 7");
  EXPECT_EQ(status, 0) << said;
  EXPECT_EQ(said, "application \"Plan \"B\" \\\" at the document start\n");
  Devmode dm;
  Job job = Render({}, dm, "Quarterly report", "--job 7");
  ASSERT_EQ(job.status, 0) << job.log;
  // The quotes are dropped altogether, while a job name has them turned into spaces. The backslash
  // at the end survives although a quote follows it on the line.
  EXPECT_NE(job.header.find("@PJL JOBATTR=\"@APPN=Plan B \\\"\n"), std::string::npos) << job.header;
}

// The spooler's printer event through the real object: FeatureKeyword from
// the machine's option data file, in the printer's own data.
TEST_F(PsHost, ThePrinterEventWritesFeatureKeywordFromTheOptionFile) {
  // Names and values each end in a zero byte and each pair in a line feed, so the length has to be
  // stated. The literal is split after the first zero because \0 followed by the digit 0 would be
  // read as a single octal escape.
  const std::string list = std::string("ZEOptionTray\0" "0\0\nZEHDD\0False\0\n\0\0", 30);
  std::string hex;
  // Two hexadecimal digits for each byte, high half first. The loop variable is unsigned so that
  // shifting a byte of 0x80 or more still gives an index from 0 to 15.
  for (unsigned char c : list) hex += "0123456789abcdef"[c >> 4], hex += "0123456789abcdef"[c & 15];
  Put(printer_ + "/data.ini", "[PrinterDriverData]\nFeatureKeyword=BINARY:" + hex + "\nFeatureKeywordSize=DWORD:30\n");
  Put(dir_ + "/root/drives/c/Windows/zepopt.dat", "[ZEPS1]\nInstalled=3\nSD Card=1\n");
  const std::string bin = std::getenv("ZE_BUILD_BIN") ? std::getenv("ZE_BUILD_BIN") : "build/bin";
  const auto [said, status] = RunCommand("ZE_MACHINE_ROOT=" + dir_ + "/root " + bin + "/pshost event --printer " + printer_);
  EXPECT_EQ(status, 0) << said;
  EXPECT_EQ(said, "printer event: done\nConfigDeviceOptionExp: 0\n");
  // The tray value keeps its length and False becomes True, one byte shorter, so the stored size
  // must go from 30 to 29. A stale size would leave a byte too many at the end.
  const std::string expected = std::string("ZEOptionTray\0" "2\0\nZEHDD\0True\0\n\0\0", 29);
  std::string want;
  for (unsigned char c : expected) want += "0123456789abcdef"[c >> 4], want += "0123456789abcdef"[c & 15];
  const std::string data = Read(InstalledData());
  EXPECT_NE(data.find("FeatureKeyword=BINARY:" + want), std::string::npos) << data;
  EXPECT_NE(data.find("FeatureKeywordSize=DWORD:29"), std::string::npos) << data;
}

// The installer's detection through the network option module the
// capability file names: the printer's report into FeatureKeyword. A
// module named by a path is not loaded: nothing changes.
TEST_F(PsHost, TheInstallerDetectionRewritesFeatureKeywordFromTheNetworkModule) {
  const std::string list = std::string("ZEOptionDuplex\0" "False\0\nInstalledMemory\0" "256MB\0\n\0\0", 47);
  std::string hex;
  for (unsigned char c : list) hex += "0123456789abcdef"[c >> 4], hex += "0123456789abcdef"[c & 15];
  Put(dir_ + "/root/drives/c/Windows/ZRNETOPT.INI",
      "[ZEPS1]\nPort=1\nCapable=1\nInstalled=32\nRandom Access Memory=512\n");
  const std::string bin = std::getenv("ZE_BUILD_BIN") ? std::getenv("ZE_BUILD_BIN") : "build/bin";
  // The same module name with and without a path in front. Both runs start from the same list, as
  // the files are written anew in each round.
  for (const char* module : {"..\\ZRNETEXT.DLL", "ZRNETEXT.DLL"}) {
    Put(printer_ + "/driver/ZEPS.CAP", std::string("[Capability]\nZE Colour PS=C750\n[C750]\nNetExtDLL=") + module + "\n");
    Put(printer_ + "/data.ini", "[PrinterDriverData]\nFeatureKeyword=BINARY:" + hex + "\nFeatureKeywordSize=DWORD:47\n");
    const auto [said, status] = RunCommand("ZE_MACHINE_ROOT=" + dir_ + "/root " + bin + "/pshost event --printer " + printer_);
    const std::string data = Read(InstalledData());
    // The name with a path: the call reports 0 and the list keeps its 47 bytes.
    if (std::string(module).find('\\') != std::string::npos) {
      EXPECT_NE(said.find("ConfigDeviceOptionExp: 0"), std::string::npos) << said;
      EXPECT_NE(data.find("FeatureKeywordSize=DWORD:47"), std::string::npos) << data;
      continue;
    }
    EXPECT_NE(said.find("ConfigDeviceOptionExp: 1"), std::string::npos) << said;
    // False becomes True and loses a byte, while 256MB becomes 512MB at equal length, so 47 bytes
    // become 46.
    const std::string expected = std::string("ZEOptionDuplex\0" "True\0\nInstalledMemory\0" "512MB\0\n\0\0", 46);
    std::string want;
    for (unsigned char c : expected) want += "0123456789abcdef"[c >> 4], want += "0123456789abcdef"[c & 15];
    EXPECT_NE(data.find("FeatureKeyword=BINARY:" + want), std::string::npos) << data;
    EXPECT_NE(data.find("FeatureKeywordSize=DWORD:46"), std::string::npos) << data;
  }
}

// `pshost ui --device`: the printer sheet's own item is offered for a
// printer the network option module can ask; the page's activation and the
// pressed item set the installable options the printer reports, in the
// items' order; right after the apply nothing is read.
TEST_F(PsHost, ThePrinterSheetSetsTheOptionsThePrinterReports) {
  Put(printer_ + "/driver/ZEPS.CAP", "[Capability]\nZE Colour PS=C750\n[C750]\nNetExtDLL=ZRNETEXT.DLL\n");
  Put(dir_ + "/root/drives/c/Windows/ZRNETOPT.INI",
      "[ZEPS1]\nPort=1\nCapable=1\nInstalled=33\nRandom Access Memory=512\nPunchType=1\nUSERTYPE1=Card\n");
  // Each line gives an item, the number of its options, the chosen one counted from 0 and, if
  // wanted, the options' names. The reported 512 therefore becomes option 1 of InstalledMemory.
  // ZEFitToPaper is no installable option and must not appear among the updates.
  Put(dir_ + "/items.txt",
      "ZEOptionTray 5 0\nInstalledMemory 3 0 256 MB,512 MB,1024 MB\nZEOptionDuplex 2 1\nZEPunchUnit 2 0\n"
      "ZEFitToPaper 2 0\n");
  const std::string bin = std::getenv("ZE_BUILD_BIN") ? std::getenv("ZE_BUILD_BIN") : "build/bin";
  const auto [said, status] = RunCommand("ZE_MACHINE_ROOT=" + dir_ + "/root " + bin + "/pshost ui --printer " + printer_ +
                                         " --items " + dir_ + "/items.txt --device --press 2>&1");
  ASSERT_EQ(status, 0) << said;
  // Expected twice in the output, once when the page is activated and once when the item is
  // pressed. The order is that of the items file.
  const std::string reported = "update ZEOptionTray 1\nupdate InstalledMemory 1\nupdate ZEOptionDuplex 0\n"
                               "update ZEPunchUnit 1\n";
  EXPECT_EQ(said, "item: Get installed options automatically (shown)\nactive: items changed\n" + reported +
                      "pressed: items changed\n" + reported + "applied: nothing changed\n");
  EXPECT_NE(Read(dir_ + "/root/printers/ZEPS1/driver/ZEPS.INI").find("USERTYPE1=Card"), std::string::npos);
}

TEST_F(PsHost, TheHooksForwardTheDocumentAndPageCalls) {
  Devmode dm;
  Job job = Render({}, dm);
  ASSERT_EQ(job.status, 0) << job.log;
  // The number of hooks the plug-in supplies; it has to be changed here when a hook is added or
  // removed.
  EXPECT_NE(job.log.find("27 hooks"), std::string::npos) << job.log;
  const size_t start = job.log.find("ddi DrvStartDoc");
  ASSERT_NE(start, std::string::npos) << job.log;
  // Searched as one piece, so the order counts and no other call may come in between. The sample
  // has two pages, hence the two pairs.
  EXPECT_NE(job.log.find("ddi DrvStartPage\nddi DrvSendPage\nddi DrvStartPage\nddi DrvSendPage\nddi DrvEndDoc\n"),
            std::string::npos)
      << job.log;
}

// What a user gets wrong on the command line is refused before anything is
// rendered, with the reason, and no job file appears; what is left of the
// document is unchanged.
TEST_F(PsHost, TheHostRefusesFilesItCannotMakeAJobOf) {
  const std::string bin = std::getenv("ZE_BUILD_BIN") ? std::getenv("ZE_BUILD_BIN") : "build/bin";
  const std::string doc = dir_ + "/doc.ps", original = Read(sample_);
  Put(doc, original);
  Put(dir_ + "/empty.ps", "");
  // A PNG signature and the start of its first chunk. The length of 16 is given because the bytes
  // contain zeros.
  Put(dir_ + "/picture.ps", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
  // Only there to make the folder exist, for the row whose output names a folder.
  Put(dir_ + "/sub/x", "");
  struct Row {
    const char* name;
    std::string args;
    int status;
    const char* says;
  } rows[] = {
      {"output is the input", doc + " -o " + doc, 1, "would overwrite its own document"},
      {"output in no folder", doc + " -o " + dir_ + "/missing/job.prn", 1, "does not exist"},
      {"output is a folder", doc + " -o " + dir_ + "/sub", 1, "is a folder"},
      {"no DEVMODE file", "--devmode " + dir_ + "/none.bin " + doc + " -o " + dir_ + "/a.prn", 1,
       "cannot read the DEVMODE file"},
      {"empty document", dir_ + "/empty.ps -o " + dir_ + "/b.prn", 1, "is empty"},
      {"binary document", dir_ + "/picture.ps -o " + dir_ + "/c.prn", 1, "is not PostScript"},
      {"job number 0", "--job 0 " + doc + " -o " + dir_ + "/d.prn", 2, "--job takes a job number"},
      {"job number too large", "--job 4294967296 " + doc + " -o " + dir_ + "/e.prn", 2, "--job takes a job number"},
  };
  for (const Row& row : rows) {
    const auto [said, status] =
        RunCommand("ZE_MACHINE_ROOT=" + dir_ + "/root " + bin + "/pshost render --printer " + printer_ + " " + row.args);
    EXPECT_EQ(status, row.status) << row.name << "\n" << said;
    EXPECT_NE(said.find(row.says), std::string::npos) << row.name << "\n" << said;
    // The trace of the first driver call would start with ddi, so its absence shows that the
    // refusal came before any rendering.
    EXPECT_EQ(said.find("ddi "), std::string::npos) << row.name << ": rendered anyway\n" << said;
  }
  // The first row named this document as its own output, so it must still have its original bytes.
  EXPECT_EQ(Read(doc), original);
  for (const char* left : {"/a.prn", "/b.prn", "/c.prn", "/d.prn", "/e.prn", "/missing"})
    EXPECT_FALSE(fs::exists(dir_ + left)) << left;
}

// The host's spooler numbers jobs from 1, and any number up to the last
// one can be asked for, at no cost.
TEST_F(PsHost, JobNumbersFromOneOrAsAsked) {
  Devmode dm;
  Job first = Render({}, dm);
  ASSERT_EQ(first.status, 0) << first.log;
  // The line feed belongs to the searched text; without it job 10 or 17 would pass for job 1.
  EXPECT_NE(first.log.find("ddi DrvStartDoc 1\n"), std::string::npos) << first.log;
  Job last = Render({}, dm, "Quarterly report", "--job 4294967295");
  ASSERT_EQ(last.status, 0) << last.log;
  EXPECT_NE(last.log.find("ddi DrvStartDoc 4294967295\n"), std::string::npos) << last.log;
}

// An embedded EPS brings its own DSC comments: they are not the document's,
// so the injection goes once to the document's prolog, set-up and pages,
// and the embedded pages start no page of the job.
TEST_F(PsHost, AnEmbeddedDocumentsCommentsAreNotTheDocuments) {
  std::string doc = Read(sample_);
  const std::string eps =
      "%%BeginDocument: logo.eps\n%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 72 72\n%%Pages: 1\n%%EndComments\n"
      "%%BeginProlog\n%%EndProlog\n%%BeginSetup\n%%EndSetup\n%%Page: 1 1\n%%BeginPageSetup\n%%EndPageSetup\n"
      "newpath 0 0 moveto 72 0 rlineto 0 72 rlineto closepath fill\n%%Trailer\n%%EOF\n%%EndDocument\n";
  // The marker stands in the first page's drawing code, so the embedded file lands inside a page.
  // The save and restore around it undo what it changes in the graphics state.
  const size_t first_page = doc.find("/Helvetica findfont");
  ASSERT_NE(first_page, std::string::npos);
  doc.insert(first_page, "save\n" + eps + "restore\n");
  const std::string path = dir_ + "/embedded.ps";
  Put(path, doc);
  sample_ = path;
  Devmode dm;
  dm.part.watermarkIndex.set(1);
  dm.part.wmFaceName.set(u"Helvetica");
  dm.part.wmText.set(u"Draft");
  Job job = Render({}, dm);
  ASSERT_EQ(job.status, 0) << job.log;
  size_t procsets = 0, inits = 0;
  // Counts a piece of text that belongs to the procset, and the next line does the same for the
  // watermark's set-up. An embedded prolog or set-up section taken for the document's own would
  // make either count 2.
  for (size_t at = job.body.find("/DriverOps 4 dict"); at != std::string::npos; at = job.body.find("/DriverOps 4 dict", at + 1)) ++procsets;
  for (size_t at = job.body.find("/init_watermark 2 copy"); at != std::string::npos; at = job.body.find("/init_watermark 2 copy", at + 1)) ++inits;
  EXPECT_EQ(procsets, 1u);
  EXPECT_EQ(inits, 1u);
  EXPECT_NE(job.log.find("ddi DrvStartPage\nddi DrvSendPage\nddi DrvStartPage\nddi DrvSendPage\nddi DrvEndDoc\n"),
            std::string::npos) << job.log;
  const std::string gs = Ghostscript(job.body);
  size_t matrices = 0;
  for (size_t at = gs.find("WM-MATRIX"); at != std::string::npos; at = gs.find("WM-MATRIX", at + 1)) ++matrices;
  EXPECT_EQ(matrices, 2u) << gs;
  EXPECT_NE(gs.find("END OF DOCUMENT"), std::string::npos) << gs;
  EXPECT_EQ(gs.find("Error"), std::string::npos) << gs;
}

// A printer whose driver names no rendering plug-in gets the document as
// the application made it.
TEST_F(PsHost, WithoutAPluginTheJobIsTheDocument) {
  std::string ini = Read(printer_ + "/driver/ZEPS.INI");
  // 28 is the length of the line with its line feed, so the whole entry goes and the rest of the
  // section stays as it was.
  ini.erase(ini.find("OEMDriverFile1=Zew_d04E.dll\n"), 28);
  Put(printer_ + "/driver/ZEPS.INI", ini);
  Devmode dm;
  Job job = Render({{"ZEHDD", "True"}}, dm);
  ASSERT_EQ(job.status, 0) << job.log;
  // Compared with the sample as a whole, so even a PJL header or a job end around the document
  // would fail here.
  EXPECT_EQ(job.bytes, Read(sample_));
  EXPECT_NE(job.log.find("0 hooks"), std::string::npos) << job.log;
}

}  // namespace

// The DEVMODE `pshost ui` writes is the driver's as the sheet left it: the
// paper's size, one copy or the copies chosen, the public items' choices;
// rendered with fit to paper, the page is laid out for it.
TEST_F(PsHost, TheSheetsDevmodeIsTheDriversAsTheSheetLeftIt) {
  // Choices count from 0 where the DEVMODE counts from 1: choice 1 of @1 becomes orientation 2,
  // landscape, and choice 0 of @6 becomes colour value 1, monochrome. For @3 the two numbers are
  // the largest value and the current one, so it gives 3 copies.
  Put(dir_ + "/items.txt", "@1 2 1\n@3 10 3\n@6 2 0\nZEControl 5 0\n");
  Put(dir_ + "/script.txt", "accept\n");
  const std::string bin = std::getenv("ZE_BUILD_BIN") ? std::getenv("ZE_BUILD_BIN") : "build/bin";
  const auto [said, status] = RunCommand("ZE_MACHINE_ROOT=" + dir_ + "/root " + bin + "/pshost ui --printer " + printer_ +
                                         " --items " + dir_ + "/items.txt --script " + dir_ + "/script.txt --devmode-out " +
                                         dir_ + "/sheet.bin");
  ASSERT_EQ(status, 0) << said;
  const std::string bytes = Read(dir_ + "/sheet.bin");
  // Asserted before the copies below, which take fixed numbers of bytes from the file.
  ASSERT_EQ(bytes.size(), sizeof(DEVMODEW) + sizeof(PsOemDevmode));
  DEVMODEW pub;
  std::memcpy(&pub, bytes.data(), sizeof pub);
  EXPECT_EQ(pub.dmSize.get(), sizeof(DEVMODEW));
  EXPECT_EQ(pub.dmDriverExtra.get(), sizeof(PsOemDevmode));
  EXPECT_EQ(pub.dmPaperSize.get(), 9);
  EXPECT_EQ(pub.dmPaperWidth.get(), 2100);
  EXPECT_EQ(pub.dmPaperLength.get(), 2970);
  EXPECT_EQ(pub.dmCopies.get(), 3);
  EXPECT_EQ(pub.dmOrientation.get(), 2);
  EXPECT_EQ(pub.dmColor.get(), 1);
  EXPECT_EQ(pub.dmScale.get(), 100);
  EXPECT_EQ(pub.dmFormName.str(), u"A4");
  EXPECT_EQ(pub.dmFields.get() & (DM_PAPERWIDTH | DM_PAPERLENGTH | DM_COPIES), DM_PAPERWIDTH | DM_PAPERLENGTH | DM_COPIES);

  Devmode dm;
  // Loads the sheet's file over both halves, so the render starts from what the sheet left and
  // only the two paper fields are changed.
  std::memcpy(&dm.pub, bytes.data(), sizeof dm.pub);
  std::memcpy(&dm.part, bytes.data() + sizeof dm.pub, sizeof dm.part);
  dm.part.fitToPaper.set(1);
  dm.part.printPaper.set(9);
  Job job = Render({}, dm);
  ASSERT_EQ(job.status, 0) << job.log;
  // At 600 dots per inch the 297 mm side is about 7016 dots and the 210 mm side about 4961. Two
  // margins of 13/72 inch take roughly 217 dots from each.
  EXPECT_NE(job.log.find("pdev 6798x4744 at 600 dpi"), std::string::npos) << job.log;  // landscape, 13/72-inch margins
}

// The pages Ghostscript prints for a PostScript file, as raw RGB images.
std::vector<std::string> GhostscriptPages(const std::string& dir, const std::string& ps, const std::string& name) {
  // Changes into the folder first, so that the page files, and a document given by a relative
  // name, are found there. The %d in the output name is replaced by the page number, from 1.
  // Callers use a different name for each document, since leftover pages of a longer one would be
  // counted too.
  const auto [said, status] = RunCommand("cd " + dir + " && gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=ppmraw -r36 -sOutputFile=" +
                                         name + "%d.ppm " + ps);
  std::vector<std::string> pages;
  // A failed run gives no pages, which the callers notice because they compare the number of pages
  // with the original's.
  if (status != 0) return pages;
  for (int n = 1; fs::exists(dir + "/" + name + std::to_string(n) + ".ppm"); ++n)
    pages.push_back(Read(dir + "/" + name + std::to_string(n) + ".ppm"));
  return pages;
}

// The sample printer prints the sample document as scripts/sample.sh does:
// the sheet's watermark over every page, in its grey and nothing else; the
// defaults change no pixel of the document; and with no font list the
// watermark still prints, in the printer's default face.
TEST_F(PsHost, TheSamplePrinterPrintsTheSample) {
  const std::string source = std::getenv("ZE_SOURCE_DIR") ? std::getenv("ZE_SOURCE_DIR") : ".";
  const std::string bin = std::getenv("ZE_BUILD_BIN") ? std::getenv("ZE_BUILD_BIN") : "build/bin";
  const std::string printer = dir_ + "/printer-ps";
  // The test works on a copy because it removes a line from the printer's INI further down.
  fs::copy(source + "/samples/printer-ps", printer, fs::copy_options::recursive);
  const std::string document = source + "/samples/sample.ps";
  const std::vector<std::string> original = GhostscriptPages(dir_, document, "original");
  ASSERT_EQ(original.size(), 3u);
  // Renders the sample and returns its pages. `devmode` is a finished piece of command line with
  // its leading space, or empty for the printer's defaults. The checks inside are EXPECT because
  // ASSERT returns without a value and cannot be used in a function that has to return one.
  auto job = [&](const std::string& devmode, const std::string& name) {
    const auto [said, status] = RunCommand("ZE_MACHINE_ROOT=" + dir_ + "/root " + bin + "/pshost render --printer " + printer +
                                           devmode + " " + document + " -o " + dir_ + "/" + name + ".prn");
    EXPECT_EQ(status, 0) << said;
    std::string bytes = Read(dir_ + "/" + name + ".prn");
    const size_t enter = bytes.find(kEnter);
    EXPECT_NE(enter, std::string::npos) << name;
    std::string body = bytes.substr(enter == std::string::npos ? 0 : enter + kEnter.size());
    if (body.size() >= kEnd.size()) body.resize(body.size() - kEnd.size());
    Put(dir_ + "/" + name + ".ps", body);
    return GhostscriptPages(dir_, name + ".ps", name);
  };
  // Pixels that differ from the original; each must be the watermark's grey.
  auto watermarked = [&](const std::vector<std::string>& pages, const char* what) {
    EXPECT_EQ(pages.size(), original.size()) << what;
    for (size_t p = 0; p < pages.size() && p < original.size(); ++p) {
      ASSERT_EQ(pages[p].size(), original[p].size()) << what;
      size_t differ = 0, other = 0;
      // The image is three bytes per pixel at the end of the file, behind a short text header.
      // Starting at size modulo 3 aligns the steps with the pixels whatever the header's length:
      // with 13 header bytes the remainder is 1, and 1 + 3 x 4 = 13 is the first pixel. Header
      // bytes passed on the way are equal in both files.
      for (size_t i = pages[p].size() % 3; i + 2 < pages[p].size(); i += 3) {
        if (pages[p].compare(i, 3, original[p], i, 3) == 0) continue;
        ++differ;
        const int r = static_cast<unsigned char>(pages[p][i]), g = static_cast<unsigned char>(pages[p][i + 1]),
                  b = static_cast<unsigned char>(pages[p][i + 2]);
        // The watermark's grey is 192 in each channel; four steps either way are allowed for
        // rounding.
        if (!(r == g && g == b && r >= 188 && r <= 196)) ++other;
      }
      // A lower limit as well, since a page with no watermark at all would have no wrongly
      // coloured pixel either.
      EXPECT_GT(differ, 500u) << what << " page " << p + 1;
      EXPECT_EQ(other, 0u) << what << " page " << p + 1;
    }
  };

  const std::vector<std::string> plain = job("", "plain");
  EXPECT_EQ(plain, original);

  // The sample's sheet run: the DEVMODE it leaves, and what it printed.
  auto sheet = [&](const std::string& name, const char* face) {
    // Runs the sheet and returns the option that hands its DEVMODE to `job`, so the two calls can
    // be nested.
    const auto [said, status] = RunCommand("ZE_MACHINE_ROOT=" + dir_ + "/root " + bin + "/pshost ui --printer " + printer +
                                           " --items " + printer + "/sample-items.txt --script " + printer +
                                           "/sample-sheet.txt --devmode-out " + dir_ + "/" + name + ".devmode");
    EXPECT_EQ(status, 0) << said;
    EXPECT_NE(said.find(std::string("watermark 1: \"SAMPLE\" 72 pt, 45 degrees, font \"") + face + "\""),
              std::string::npos) << said;
    return " --devmode " + dir_ + "/" + name + ".devmode";
  };
  watermarked(job(sheet("sample", "Helvetica"), "sample"), "the sample");

  std::string ini = Read(printer + "/driver/ZEPS.INI");
  // 18 is the length of the font list's line including its line feed.
  ini.erase(ini.find("WMFONT=wmfont.ini\n"), 18);
  Put(printer + "/driver/ZEPS.INI", ini);
  // Removes the registered copy, so that the next run registers the printer again from the changed
  // INI.
  fs::remove_all(dir_ + "/root/printers");
  watermarked(job(sheet("nofont", ""), "nofont"), "no font list");
}

// `pshost ui`: a scripted user defines an overlay and a watermark, chooses
// them and a custom gamma, and applies the sheet; the plug-in INI holds the
// records, the DEVMODE the choices, and the job rendered from it carries them.
TEST_F(PsHost, AScriptedSheetRunReachesTheIniTheDevmodeAndTheJob) {
  const std::string machine_driver = dir_ + "/root/drives/c/Windows/System32/spool/drivers/x64/3";
  Put(machine_driver + "/wmfont.ini", "[PrinterFont]\n1=Helvetica,Helvetica-Oblique,Helvetica-Bold,Helvetica-BoldOblique,Sans\n");
  // The two settings have the numbers 3 and 7 but stand at positions 0 and 1 of the list. Choosing
  // position 1 must therefore lead to number 7 and to PSGammaCommand7; mixing up position and
  // number would show.
  const std::string halftone =
      "[PSGamma]\nSettingNum=2\nSettingID0=3\nSettingID1=7\nSettingName3=Soft\nSettingName7=Hard\n"
      "PSGammaCommand7=(GAMMA-COMMAND-7) =\n";
  Put(machine_driver + "/zehalf.ini", halftone);
  // The second copy goes to the printer's own driver folder, so the same settings are found in
  // either place.
  Put(printer_ + "/driver/zehalf.ini", halftone);
  std::string ini = Read(printer_ + "/driver/ZEPS.INI");
  // 17 is the length of the section line with its line feed. The new entry has to follow it
  // directly to belong to that section.
  ini.replace(ini.find("[DependentFiles]\n"), 17, "[DependentFiles]\nWMFONT=wmfont.ini\n");
  Put(printer_ + "/driver/ZEPS.INI", ini);
  Put(dir_ + "/items.txt", "@6 2 1\nZEControl 5 0\nZEOverlay 4 0\nZECollate 2 0\n");
  // A dialog line says beforehand what to do in the dialog of that number, so it stands above the
  // press that opens it. Control 1 is the OK button. The slash in Head/Office and the comma in
  // DRAFT, 2 are typed to see what the records make of them.
  Put(dir_ + "/script.txt",
      "dialog 203 type 1101 Letter;type 1109 Head/Office;press 1110;press 1\n"
      "dialog 109 press 1059;select 1057 0;press 1054;press 1\n"
      "press 1536\n"
      "dialog 114 type 1411 DRAFT, 2;press 1441;press 1\n"
      "dialog 112 press 1403;press 1\n"
      "press 1535\n"
      "page 1\n"
      "press 1618\n"
      "select 1613 1\n"
      "accept\n");
  const std::string bin = std::getenv("ZE_BUILD_BIN") ? std::getenv("ZE_BUILD_BIN") : "build/bin";
  const auto [said, status] = RunCommand("ZE_MACHINE_ROOT=" + dir_ + "/root " + bin + "/pshost ui --printer " + printer_ +
                                         " --items " + dir_ + "/items.txt --script " + dir_ + "/script.txt --devmode-out " +
                                         dir_ + "/chosen.bin 2>&1");
  ASSERT_EQ(status, 0) << said;
  EXPECT_NE(said.find("pages: 2\n"), std::string::npos) << said;  // Job Options and Colour
  EXPECT_NE(said.find("update ZEControl 0\nupdate (public) 100\nupdate (public) 1\nupdate ZECollate 0\nupdate ZEOverlay 0\n"),
            std::string::npos) << said;
  EXPECT_NE(said.find("watermark 1: \"DRAFT, 2\" 72 pt, 45 degrees, font \"Helvetica\""), std::string::npos) << said;
  // The new overlay has number 0 and the three remaining slots hold 255, for empty. Zero is thus a
  // real overlay and must not be treated as none.
  EXPECT_NE(said.find("overlays 0 255 255 255"), std::string::npos) << said;
  EXPECT_NE(said.find("tone curve 0x00010007"), std::string::npos) << said;
  // The records as the plug-in INI keeps them (the registered printer's copy).
  const std::string written = Read(dir_ + "/root/printers/ZEPS1/driver/ZEPS.INI");
  // The comma in the text is written with a backslash so that the record still divides into its
  // fields. 12632256 is 0xC0C0C0, the grey of 192 in each channel, which arrives in the PostScript
  // as about 0.75.
  EXPECT_NE(written.find("WTMK001=72,0,45,0,0,12632256,DRAFT\\, 2,Helvetica,0,0,0,3,2,0,0,0"), std::string::npos) << written;
  // The overlay takes number 0 beside the fixture's 1 and 3, and the slash typed in the form's
  // name is gone.
  EXPECT_NE(written.find("[Overlay_Info 0]\nOverlay_Name=Letter\nPageMode=0\nCustomPage=\nForm_Num=1\nForm_Name 0=HeadOffice"),
            std::string::npos) << written;
  EXPECT_NE(written.find("[OverlaySetting]\nOverlay_Num=1"), std::string::npos) << written;

  Put(dir_ + "/overlay.txt", "ZEOverlay=Use\n");
  Job job;
  const std::string out = dir_ + "/ui-job.prn";
  // Builds the command itself because Render would write a DEVMODE of its own, while here the file
  // the sheet has written is to be used.
  std::tie(job.log, job.status) =
      RunCommand("ZE_MACHINE_ROOT=" + dir_ + "/root " + bin + "/pshost render --printer " + printer_ + " --devmode " + dir_ +
                 "/chosen.bin --features " + dir_ + "/overlay.txt " + sample_ + " -o " + out);
  ASSERT_EQ(job.status, 0) << job.log;
  const std::string bytes = Read(out);
  const size_t enter = bytes.find(kEnter);
  ASSERT_NE(enter, std::string::npos);
  std::string body = bytes.substr(enter + kEnter.size());
  if (body.size() >= kEnd.size()) body.resize(body.size() - kEnd.size());
  const std::string gs = Ghostscript(body);
  EXPECT_NE(gs.find("WM-INIT OK"), std::string::npos) << gs;
  EXPECT_NE(gs.find("WM-TEXT DRAFT, 2|\nWM-ARG 72\nWM-ARG /Helvetica\nWM-ARG 0.75"), std::string::npos) << gs;
  EXPECT_NE(gs.find("WM-ARG 45\nWM-ARG 3\nWM-ARG 0\nWM-ARG 0\nWM-ARG 2\n"), std::string::npos) << gs;  // centre, single frame
  EXPECT_NE(gs.find("GAMMA-COMMAND-7"), std::string::npos) << gs;
  EXPECT_NE(gs.find("OV HeadOffice | 0"), std::string::npos) << gs;
  EXPECT_EQ(gs.find("Error"), std::string::npos) << gs;
}

// The sheet is the driver's: its title names the printer, the tabs' titles
// are the pages' captions, and the driver's
// copies and scale items (numbers in a range, which every PostScript
// driver's tree holds) fill the page's fields and range, whether the items
// file gives them or not.
TEST_F(PsHost, TheSheetNamesThePrinterAndShowsTheDriversCopiesAndScale) {
  const std::string bin = std::getenv("ZE_BUILD_BIN") ? std::getenv("ZE_BUILD_BIN") : "build/bin";
  Put(dir_ + "/script.txt", "accept\n");
  // Without entries for copies and scale the page shows 1 copy, 100 percent and a range up to
  // 1000. The second case gives the largest value and the current one: @2 400 250 must show 250
  // and a range up to 400.
  const struct {
    const char* items;
    const char* copies;
    const char* scale;
    const char* range;
  } cases[] = {{"@1 2 0\n@6 2 1\n", "\"1\"", "\"100\"", "\"( 1-1000 % )\""},
               {"@1 2 0\n@3 999 7\n@2 400 250\n@6 2 1\n", "\"7\"", "\"250\"", "\"( 1-400 % )\""}};
  for (const auto& c : cases) {
    Put(dir_ + "/items.txt", c.items);
    const auto [said, status] = RunCommand("ZE_MACHINE_ROOT=" + dir_ + "/root " + bin + "/pshost ui --printer " + printer_ +
                                           " --items " + dir_ + "/items.txt --script " + dir_ + "/script.txt --dump 2>&1");
    ASSERT_EQ(status, 0) << said;
    const size_t page = said.find("sheet page 0\nwindow #32770 \"ZEPS1 Properties\"");
    ASSERT_NE(page, std::string::npos) << said;
    EXPECT_NE(said.find("page: Job Options\npage: Color\n"), std::string::npos) << said;
    // Cut off where the second page begins, so that a control there with the same number cannot
    // answer for one of the first page.
    const std::string dump = said.substr(page, said.find("sheet page 1") - page);
    // The line of control `id` of the page.
    const auto line = [&](int id, const char* kind) {
      const size_t at = dump.find("    id " + std::to_string(id) + " " + kind + " ");
      // A control that is missing or of another kind yields (none), which matches no expected
      // value and then stands in the failure message.
      return at == std::string::npos ? std::string("(none)") : dump.substr(at, dump.find('\n', at) - at);
    };
    // The quotes are part of the expected value, so 7 does not match 17 or 70.
    EXPECT_NE(line(1811, "Edit").find(c.copies), std::string::npos) << c.items << line(1811, "Edit");
    EXPECT_NE(line(1815, "Edit").find(c.scale), std::string::npos) << c.items << line(1815, "Edit");
    EXPECT_NE(line(1817, "Static").find(c.range), std::string::npos) << c.items << line(1817, "Static");
  }
}

// `pshost ui` as a person sees it: its pages and the dialogs of the Job
// Options page (watermarks, overlays, advanced, about) show nothing a
// person would find wrong (--check), and the pages match their reviewed
// pictures (tools/pshost/tests/testdata) pixel for pixel. The about box's
// version and copyright of a printer description are empty: this printer
// has none.
TEST_F(PsHost, PagesAndDialogsAreReadableAndMatchTheirReviewedPictures) {
  Put(dir_ + "/items.txt", "@6 2 1\nZEControl 5 0\nZEOverlay 4 0\nZECollate 2 0\n");
  Put(dir_ + "/script.txt", "press 1535\npress 1536\npress 1537\npress 1559\npage 1\naccept\n");
  const std::string bin = std::getenv("ZE_BUILD_BIN") ? std::getenv("ZE_BUILD_BIN") : "build/bin";
  const std::string source = std::getenv("ZE_SOURCE_DIR") ? std::getenv("ZE_SOURCE_DIR") : ".";
  const auto [said, status] = RunCommand("ZE_MACHINE_ROOT=" + dir_ + "/root " + bin + "/pshost ui --printer " + printer_ +
                                         " --items " + dir_ + "/items.txt --script " + dir_ + "/script.txt --check --png " +
                                         dir_ + "/shots 2>&1");
  std::istringstream lines(said);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("problem: ", 0) != 0) continue;
    // These two texts would come from a printer description this printer does not have; any other
    // reported problem fails the test.
    const bool unknown_ppd = line.find("control 1563 (Static) shows no text") != std::string::npos ||
                             line.find("control 1564 (Static) shows no text") != std::string::npos;
    EXPECT_TRUE(unknown_ppd) << line;
  }
  for (const char* shot : {"page0", "page1", "dialog-109-1", "dialog-112-1"}) {
    const char* out = std::getenv("ZE_GOLDEN_OUT");
    // Where the comparison script leaves its pictures. A variable that is set but empty counts as
    // not set.
    const std::string artefacts = out && *out ? out : "/tmp/ze-pshost-goldens";
    const auto [compared, rc] = RunCommand("/usr/bin/python3 '" + source + "/tools/drvui/tests/png_golden.py' '" + dir_ +
                                           "/shots/" + shot + ".png' '" + source + "/tools/pshost/tests/testdata/ps-" +
                                           shot + ".png' '" + artefacts + "' 'ps-" + shot + "' 2>&1");
    // The script's printed answer decides, so a script that could not run at all fails here too,
    // with its error text in the message.
    EXPECT_EQ(compared, "same\n") << shot << " (drawn and difference pictures in " << artefacts << ")";
    (void)rc;
  }
  (void)status;
}

namespace {

// Every enabled push button of both pages pressed alone, each push button
// of the dialog it opens (then Cancel) and of the dialogs that one opens:
// the sheet and the dialogs show nothing a person would find wrong. Help leaves the process and is
// not pressed.
TEST_F(PsHost, EveryButtonOfBothPagesOpensWhatAPersonCanRead) {
  Put(dir_ + "/items.txt", "@6 2 1\nZEControl 5 0\nZEOverlay 4 0\nZECollate 2 0\n");
  const std::string bin = std::getenv("ZE_BUILD_BIN") ? std::getenv("ZE_BUILD_BIN") : "build/bin";
  // Writes the script and returns only the output. The exit status is left out because the problem
  // lines are judged one by one.
  const auto run = [&](const std::string& script, const char* more) {
    Put(dir_ + "/script.txt", script);
    return RunCommand("ZE_MACHINE_ROOT=" + dir_ + "/root " + bin + "/pshost ui --printer " + printer_ + " --items " +
                      dir_ + "/items.txt --script " + dir_ + "/script.txt " + more + " 2>&1")
        .first;
  };
  // Push buttons of a dump: (page or dialog template, id); `depth` 4 for a
  // page's controls, 2 for a dialog's.
  const auto buttons = [](const std::string& dump, bool dialogs) {
    std::vector<std::pair<int, int>> out;
    // The sheet page or the dialog whose controls are being read; each heading line in the dump
    // changes it for the lines that follow.
    int owner = -1;
    bool inDialog = false;
    std::istringstream lines(dump);
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("sheet page ", 0) == 0) owner = std::atoi(line.c_str() + 11), inDialog = false;
      // atoi stops at the second hyphen, so dialog-109-1 gives the dialog number 109 without its
      // running number.
      if (line.rfind("dialog-", 0) == 0) owner = std::atoi(line.c_str() + 7), inDialog = true;
      // The exact indentation tells the two kinds apart: a line with four spaces does not begin
      // with two spaces and id.
      const char* lead = dialogs ? "  id " : "    id ";
      if (inDialog != dialogs || line.rfind(lead, 0) != 0 || line.find(" Button \"") == std::string::npos) continue;
      if (line.find(" visible enabled") == std::string::npos || line.find("checked") != std::string::npos) continue;
      const int id = std::atoi(line.c_str() + std::char_traits<char>::length(lead));
      // 1 and 2 are the OK and Cancel buttons, which would only close what is to be looked at.
      if (id == 1 || id == 2 || line.find("Help\"") != std::string::npos) continue;
      out.push_back({owner, id});
    }
    return out;
  };
  const auto problems = [](const std::string& said) {
    std::string out;
    std::istringstream lines(said);
    for (std::string line; std::getline(lines, line);)
      if (line.rfind("problem: ", 0) == 0 && line.find("control 1563 (Static) shows no text") == std::string::npos &&
          line.find("control 1564 (Static) shows no text") == std::string::npos)
        out += line + "\n";
    return out;
  };
  const std::vector<std::pair<int, int>> pages = buttons(run("accept\n", "--dump"), false);
  // If the dump's format changed, the list could come back empty and the loops below would pass
  // without pressing anything; this lower limit prevents that.
  ASSERT_GE(pages.size(), 6u);
  std::set<std::pair<int, int>> pressed;  // (dialog template, button) pressed two dialogs deep
  for (const auto& [page, id] : pages) {
    // Each button gets a fresh run of its own, so nothing an earlier one changed on the sheet can
    // influence it.
    const std::string script = "page " + std::to_string(page) + "\npress " + std::to_string(id) + "\naccept\n";
    const std::string said = run(script, "--check --dump");
    EXPECT_EQ(problems(said), "") << "page " << page << ", button " << id;
    // The dump also holds the dialogs that came up during the run, so the buttons to try next are
    // read from the output just checked.
    for (const auto& [dialog, inner] : buttons(said, true)) {
      // The answer for the dialog goes in front of the unchanged page script, as it must be known
      // before the press that opens the dialog. The final press of 2 cancels the dialog, so the
      // run can go on to accept.
      const std::string deeper =
          "dialog " + std::to_string(dialog) + " press " + std::to_string(inner) + ";press 2\n" + script;
      const std::string opened = run(deeper, "--check --dump");
      EXPECT_EQ(problems(opened), "") << "page " << page << ", button " << id << ", dialog " << dialog << " button "
                                      << inner;
      // The buttons of a dialog that dialog opened, each once.
      for (const auto& [nested, button] : buttons(opened, true)) {
        // This dump shows the first dialog again beside the newly opened one, so the first is
        // passed over. insert tells whether a pair is new: a dialog reachable by several buttons
        // has each of its own pressed only once, which keeps the number of runs down.
        if (nested == dialog || !pressed.insert({nested, button}).second) continue;
        // Three layers now, innermost first: the nested dialog's answer, the outer dialog's
        // answer, then the page script that sets it all off.
        const std::string deepest =
            "dialog " + std::to_string(nested) + " press " + std::to_string(button) + ";press 2\n" + deeper;
        EXPECT_EQ(problems(run(deepest, "--check")), "") << "page " << page << ", button " << id << ", dialog "
                                                         << dialog << " button " << inner << ", dialog " << nested
                                                         << " button " << button;
      }
    }
  }
}

}  // namespace

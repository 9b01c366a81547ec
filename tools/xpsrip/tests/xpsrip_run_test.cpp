// xpsrip end to end: the sample document with the sample PCL printer, and
// damaged packages that must fail clearly without leaving output behind.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>
#include <sys/wait.h>
#include <zip.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/tests/pipeline_fixture.h"
#include "platform/xml/msxml.h"

namespace {

namespace xt = ze::xps::test;

// Runs the built xpsrip as a child process and judges it by what a user would see: exit status,
// console text and the files left on disk. Each test gets its own scratch folder, which holds its
// inputs, its outputs and the machine root. Most tests go through Rip, which runs a shell command
// and returns the status with the console; the signal test spawns the program directly because it
// needs its process id. Broken inputs come from the standard package with single parts replaced,
// removed or damaged. Sample paths are relative, so the tests must start in the folder that holds
// samples/.
struct RipResult {
  // Exit codes run from 0 to 255, so -1 cannot be mistaken for one; Rip also returns it when the
  // command did not exit normally.
  int status = -1;
  std::string console;  // stdout and stderr
};

class XpsripRun : public ::testing::Test {
 protected:
  // mkdtemp overwrites the X's in place, so the template has to be a writable array. The folder is
  // made before the assertion on ZE_BUILD_BIN, so TearDown has a folder to remove even when that
  // assertion fails and the test body is skipped.
  void SetUp() override {
    char tmpl[] = "/tmp/ze_xpsrip_test_XXXXXX";
    dir_ = mkdtemp(tmpl);
    const char* bin = std::getenv("ZE_BUILD_BIN");
    ASSERT_NE(bin, nullptr);
    xpsrip_ = std::string(bin) + "/xpsrip";
  }
  // Removes the machine root and every output along with the folder. A symbolic link in it is
  // deleted as a link; the sample it points to stays.
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // An empty `printer` leaves --printer out; `env` is put before the command
  // and `options` after the printer.
  RipResult Rip(const std::string& input, const std::string& output, const std::string& printer = "samples/printer-pcl",
                const std::string& env = "", const std::string& options = "") {
    // Each run overwrites the same log, which is why its text is copied into the result before
    // returning.
    const std::string log = dir_ + "/console.txt";
    const std::string printer_option = printer.empty() ? "" : "--printer '" + printer + "' ";
    // The paths are in single quotes and so must not contain one themselves. `env` and `options`
    // are left unquoted on purpose: the shell has to read the first as variable assignments and
    // split the second into several arguments. Runs within one test share the machine root.
    const std::string cmd = env + " ZE_MACHINE_ROOT='" + dir_ + "/root' '" + xpsrip_ + "' " + printer_option +
                            options + " '" + input + "' -o '" + output + "' > '" + log + "' 2>&1";
    RipResult r;
    const int rc = std::system(cmd.c_str());
    // std::system returns a wait status, not an exit code: on Linux an exit with 1 arrives as 256,
    // and WEXITSTATUS turns it back into 1. That macro has meaning only after a normal exit.
    r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    r.console = Read(log);
    return r;
  }
  // A file that cannot be opened reads as an empty string, so a caller that needs the file to
  // exist has to check for that.
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::string dir_, xpsrip_;
};

// The job cut at each UEL that opens a PJL block.
std::vector<std::string> Blocks(const std::string& job) {
  // The @PJL line is part of the search text, so a bare UEL does not start a block; it stays at
  // the tail of the block before it. Anything ahead of the first match is dropped, and a job
  // without a match gives no blocks.
  const std::string uel = "\x1b%-12345X@PJL\r\n";
  std::vector<std::string> blocks;
  size_t at = job.find(uel);
  while (at != std::string::npos) {
    // Searching from at + 1 steps past the match at `at`, which would otherwise be found again
    // without end.
    const size_t next = job.find(uel, at + 1);
    blocks.push_back(job.substr(at, next == std::string::npos ? std::string::npos : next - at));
    at = next;
  }
  return blocks;
}

// Checks the layout of the whole job: two page blocks and a job end for document 1, one page block
// and a job end for document 2, which makes five.
TEST_F(XpsripRun, TheSampleGivesOnePjlBlockPerPage) {
  const std::string out = dir_ + "/sample.pcl";
  const RipResult r = Rip("samples/sample.xps", out);
  ASSERT_EQ(r.status, 0) << r.console;
  const std::vector<std::string> blocks = Blocks(Read(out));
  // Document 1: A4 colour, then Letter grey (a reset), its job end; document 2: A4 colour, its job end.
  ASSERT_EQ(blocks.size(), 5u) << r.console;
  const std::string header =
      "\x1b%-12345X@PJL\r\n@PJL JOB NAME = \"WindowsNT\"\n@PJL RDYMSG DISPLAY = \"\"\n"
      "@PJL JOBATTR=\"@JOBID=1\"\n@PJL JOBATTR=\"@PRNM=printer-pcl\"\n@PJL JOBATTR=\"@NUP=1\"\n";
  const std::string end = "\x1b%-12345X@PJL\r\n@PJL EOJ NAME = \"End \"\n";
  // Indexed by block number. Entry 2 is an empty placeholder for the job end of document 1, so
  // that entry 3 lines up with block 3.
  struct Expect {
    std::string opening, paper, mode;
  } pages[] = {{header, "A4", "COLOR"}, {"\x1b%-12345X@PJL\r\n@PJL RESET\n", "LETTER", "GRAYSCALE"}, {}, {header, "A4", "COLOR"}};
  for (size_t i : {0u, 1u, 3u}) {
    SCOPED_TRACE(i);
    const std::string& b = blocks[i];
    // Compares only the start of the block; the settings checked below may stand anywhere after
    // it.
    EXPECT_EQ(b.substr(0, pages[i].opening.size()), pages[i].opening);
    EXPECT_NE(b.find("@PJL SET PAPER=" + pages[i].paper + "\n"), std::string::npos);
    EXPECT_NE(b.find("@PJL SET RENDERMODE=" + pages[i].mode + "\n"), std::string::npos);
    EXPECT_NE(b.find("@PJL SET QTY=2\n@PJL SET COPIES=1\n"), std::string::npos) << "collated, two copies";
    EXPECT_NE(b.find("@PJL ENTER LANGUAGE=PCL\n"), std::string::npos);
  }
  // The job ends are compared whole, so nothing may stand between the EOJ line and the closing
  // UEL. That UEL has no @PJL after it, hence it belongs to this block and does not open another.
  EXPECT_EQ(blocks[2], end + "\x1b%-12345X");
  EXPECT_EQ(blocks[4], end + "\x1b%-12345X");
  EXPECT_NE(r.console.find("page 1: PCL, A4, 600 dpi, 1 bit, COLOR"), std::string::npos) << r.console;
  EXPECT_NE(r.console.find("page 2: PCL, LETTER, 600 dpi, 1 bit, GRAYSCALE"), std::string::npos);
  EXPECT_NE(r.console.find("page 3: PCL, A4, 600 dpi"), std::string::npos);
  // The five blocks less the two job ends leave three page blocks for four pages.
  EXPECT_NE(r.console.find(": 4 pages, 3 page blocks"), std::string::npos) << "document 2's text page shares its block";
}

// The page output and the renderer split their work over the threads that
// ZE_THREADS or the printer's RenderThreads value allow: every count prints
// the same job, through both filters, in colour and in grey.
TEST_F(XpsripRun, TheJobIsTheSameOnEveryThreadCount) {
  const std::string grey = dir_ + "/grey.xml";
  // The temporary stream is flushed and closed at the end of this statement, so the ticket is
  // complete on disk before the first run reads it.
  std::ofstream(grey) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><psf:PrintTicket "
                         "xmlns:psf=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework\" "
                         "xmlns:psk=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemakeywords\" "
                         "version=\"1\"><psf:Feature name=\"psk:PageOutputColor\"><psf:Option "
                         "name=\"psk:Grayscale\"/></psf:Feature></psf:PrintTicket>";
  for (const std::string filter : {"pcl", "strata"}) {
    // The sample printer held to one thread by its printer data (the same
    // folder name: the job carries it).
    const std::string capped = dir_ + "/capped/printer-" + filter;
    // Copying a directory creates only the last folder of its target path, so the parent has to
    // exist first.
    std::filesystem::create_directories(dir_ + "/capped");
    std::filesystem::copy("samples/printer-" + filter, capped, std::filesystem::copy_options::recursive);
    // Appends to the copied printer data; the leading line break keeps the new entry on its own
    // line even if the file does not end with one.
    std::ofstream(capped + "/data.ini", std::ios::app) << "\nRenderThreads=DWORD:1\n";
    // Two filters with two tickets give four combinations. Each makes one reference job and
    // compares four more with it, twenty runs in total.
    for (const std::string& ticket : {std::string(), "--ticket '" + grey + "'"}) {
      SCOPED_TRACE(filter + (ticket.empty() ? "" : ", grey"));
      const std::string options = "--filter " + filter + " " + ticket;
      const std::string one = dir_ + "/one." + filter;
      const RipResult r = Rip("samples/sample.xps", one, "samples/printer-" + filter, "ZE_THREADS=1", options);
      ASSERT_EQ(r.status, 0) << r.console;
      const std::string expected = Read(one);
      // Read returns an empty string for a missing file, and two missing jobs would compare equal
      // below; this rules that out.
      ASSERT_FALSE(expected.empty());
      struct Run {
        std::string printer, env;
      };
      // The last two runs differ only in the printer folder, so the last one exercises the
      // RenderThreads value. An assignment with nothing after the equals sign also hides a
      // ZE_THREADS set in the environment of the test itself.
      for (const Run& run : {Run{"samples/printer-" + filter, "ZE_THREADS=2"},
                             Run{"samples/printer-" + filter, "ZE_THREADS=8"},
                             Run{"samples/printer-" + filter, "ZE_THREADS="}, Run{capped, "ZE_THREADS="}}) {
        SCOPED_TRACE(run.printer + " " + run.env);
        const std::string out = dir_ + "/many." + filter;
        const RipResult m = Rip("samples/sample.xps", out, run.printer, run.env, options);
        // Has to stop the test here: `out` is reused, so after a failed run it could still hold
        // the job of the run before.
        ASSERT_EQ(m.status, 0) << m.console;
        // Compares inside EXPECT_TRUE because EXPECT_EQ would print both binary jobs on a
        // mismatch.
        EXPECT_TRUE(Read(out) == expected) << "the job differs from the one-thread job";
      }
    }
  }
}

struct BadCase {
  const char* name;
  const char* expect_in_message;
};

// Feeds in one package per kind of damage, from a file that is not there to a page cut off in the
// middle of a tag. All share one output name, so a file left by one case also shows up in the
// next.
TEST_F(XpsripRun, BadPackagesFailClearlyAndLeaveNoOutput) {
  const std::string missing = dir_ + "/missing.xps";
  const std::string not_zip = dir_ + "/not_zip.xps";
  std::ofstream(not_zip) << "this is not a zip file";
  xt::PackageBuilder no_sequence = xt::StandardPackage(xt::kXpsNamespaces);
  no_sequence.Replace("_rels/.rels", xt::Relationships({}));
  xt::PackageBuilder broken_rel = xt::StandardPackage(xt::kXpsNamespaces);
  broken_rel.Remove("Documents/2/FixedDoc.fdoc");
  xt::PackageBuilder bad_page = xt::StandardPackage(xt::kXpsNamespaces);
  bad_page.Replace("Documents/1/Pages/1.fpage", "<FixedPage xmlns=\"http://schemas.microsoft.com/xps/2005/06\"><");
  const std::pair<std::string, std::string> inputs[] = {
      {"missing file", missing},
      {"not a zip", not_zip},
      {"no fixed document sequence", no_sequence.Write("no_sequence.xps")},
      {"broken relationship", broken_rel.Write("broken_rel.xps")},
      {"page that does not parse", bad_page.Write("bad_page.xps")},
  };
  for (const auto& [name, input] : inputs) {
    SCOPED_TRACE(name);
    const std::string out = dir_ + "/out.pcl";
    const RipResult r = Rip(input, out);
    EXPECT_NE(r.status, 0);
    // rfind with position 0 can match only at the very start, so the message must be the first
    // thing on the console.
    EXPECT_EQ(r.console.rfind("xpsrip: ", 0), 0u) << r.console;
    // The prefix alone takes 8 characters, so the message itself must have more than 12.
    EXPECT_GT(r.console.size(), 20u) << "a message that says what went wrong";
    EXPECT_FALSE(std::filesystem::exists(out));
    // While a run is going, the output grows under this name, as the signal test relies on.
    EXPECT_FALSE(std::filesystem::exists(out + ".part"));
  }
}

// The folder name lies inside the fresh scratch folder, so it cannot exist by chance.
TEST_F(XpsripRun, AMissingPrinterFolderIsRefused) {
  const RipResult r = Rip("samples/sample.xps", dir_ + "/x.pcl", dir_ + "/no-such-printer");
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.console.find("printer folder"), std::string::npos) << r.console;
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/x.pcl"));
}

// A page of the standard package, its markup as given.
std::string PageMarkup(const std::string& body, const char* size = "Width=\"96\" Height=\"96\"") {
  return std::string("<FixedPage xmlns=\"http://schemas.microsoft.com/xps/2005/06\" ") + size + " xml:lang=\"en\">" +
         body + "</FixedPage>";
}

// `canvas` must be a Canvas start tag, with or without attributes, since the end tag is fixed. Two
// canvases around X give tag, tag, X, end, end; zero gives X alone.
std::string Nested(int canvases, const std::string& canvas, const std::string& inner) {
  std::string s;
  for (int i = 0; i < canvases; ++i) s += canvas;
  s += inner;
  for (int i = 0; i < canvases; ++i) s += "</Canvas>";
  return s;
}

// Rewrites one entry stored and flips a byte of its data in the file, so
// that reading it ends in a CRC error.
void DamageEntry(const std::string& package, const std::string& entry, const std::string& content) {
  // The assertions return from this helper only, and the caller carries on. `content` must be the
  // entry's exact data and must not occur earlier in the file, as the first match is the one
  // damaged.
  int error = 0;
  zip_t* z = zip_open(package.c_str(), 0, &error);
  ASSERT_NE(z, nullptr);
  const zip_int64_t index = zip_name_locate(z, entry.c_str(), 0);
  ASSERT_GE(index, 0);
  // Compressed data would not contain `content` literally, so the search below needs the entry
  // stored. libzip applies the change in zip_close, which is why the file is opened for editing
  // only afterwards.
  ASSERT_EQ(zip_set_file_compression(z, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0), 0);
  ASSERT_EQ(zip_close(z), 0);
  std::fstream file(package, std::ios::in | std::ios::out | std::ios::binary);
  // Reading through buffer iterators does not set the stream's end-of-file state, so the same
  // stream can still seek and write.
  std::string bytes((std::istreambuf_iterator<char>(file)), {});
  const size_t at = bytes.find(content);
  ASSERT_NE(at, std::string::npos);
  file.seekp(static_cast<std::streamoff>(at + content.size() / 2));
  // Changes one bit in the middle and no lengths, so the archive still opens and only the checksum
  // disagrees. For 4096 letters F, the byte at offset 2048 goes from 0x46 to 0x06.
  file.put(static_cast<char>(bytes[at + content.size() / 2] ^ 0x40));
}

// Every document a user may hand xpsrip that it cannot print, and every
// output or printer it cannot use: each fails with a message that says what
// and where, and leaves no output (nor its temporary file) behind; the
// neighbouring documents that can print do.
TEST_F(XpsripRun, RefusedDocumentsOutputsAndPrintersSayWhatAndWhere) {
  namespace fs = std::filesystem;
  // Names a font part that only with_font adds; the missing-font case uses the same markup through
  // with_page.
  const std::string glyphs = "<Glyphs FontUri=\"/Resources/Fonts/font.ttf\" FontRenderingEmSize=\"12\" OriginX=\"10\" "
                             "OriginY=\"20\" UnicodeString=\"Hi\" Fill=\"#FF000000\"/>";
  const std::string square = "<Path Fill=\"#FF000000\" Data=\"M 0,0 L 40,0 40,40 0,40 Z\"/>";
  auto with_page = [&](const std::string& name, const std::string& markup) {
    xt::PackageBuilder b = xt::StandardPackage(xt::kXpsNamespaces);
    b.Replace("Documents/1/Pages/1.fpage", markup);
    return b.Write(name);
  };
  auto with_font = [&](const std::string& name, const std::string& font) {
    xt::PackageBuilder b = xt::StandardPackage(xt::kXpsNamespaces);
    b.Replace("Documents/1/Pages/1.fpage", PageMarkup(glyphs));
    b.Add("Resources/Fonts/font.ttf", font);
    return b.Write(name);
  };
  // Points the package's root relationship at another part, leaving the parts themselves as they
  // were.
  auto with_root = [&](const std::string& name, const std::string& target) {
    xt::PackageBuilder b = xt::StandardPackage(xt::kXpsNamespaces);
    b.Replace("_rels/.rels", xt::Relationships({{xt::kXpsNamespaces.fixed_representation, target}}));
    return b.Write(name);
  };
  xt::PackageBuilder no_documents = xt::StandardPackage(xt::kXpsNamespaces);
  no_documents.Replace("FixedDocSeq.fdseq", "<FixedDocumentSequence xmlns=\"http://schemas.microsoft.com/xps/2005/06\"/>");
  xt::PackageBuilder no_pages = xt::StandardPackage(xt::kXpsNamespaces);
  no_pages.Replace("Documents/1/FixedDoc.fdoc", "<FixedDocument xmlns=\"http://schemas.microsoft.com/xps/2005/06\"/>");
  // Both documents have to lose their pages, because one page left in either would give the run
  // something to print.
  no_pages.Replace("Documents/2/FixedDoc.fdoc", "<FixedDocument xmlns=\"http://schemas.microsoft.com/xps/2005/06\"/>");

  // A long run of one letter cannot turn up by chance in the other parts, so DamageEntry finds
  // this font and nothing else.
  const std::string damaged = with_font("damaged_font.xps", std::string(4096, 'F'));
  DamageEntry(damaged, "Resources/Fonts/font.ttf", std::string(4096, 'F'));
  // A relative link target would be resolved from the folder of the link, not from the working
  // folder, so the path is made absolute.
  const std::string sample = fs::absolute("samples/sample.xps").string();
  const std::string link = dir_ + "/sample_link.xps";
  fs::create_symlink(sample, link);
  fs::create_directories(dir_ + "/empty_printer");
  fs::create_directories(dir_ + "/out_folder");
  fs::copy("samples/printer-pcl", dir_ + "/printer_without_cap", fs::copy_options::recursive);
  fs::remove_all(dir_ + "/printer_without_cap/driver");
  const std::string bad_value = with_page("bad_value.xps", PageMarkup("\n" + square + "\n<Path Data=\"M 0,0 L 9,9\" Opacity=\"half\"/>"));

  struct Case {
    const char* name;
    std::string input, output, printer, env;
    int status;
    std::vector<std::string> say;  // fragments of the console, in order
  };
  const std::string out = dir_ + "/job.pcl";
  const std::string pcl = "samples/printer-pcl";
  // FixedPage and Path take one level each, so with the limit of 256 that the message names, 254
  // canvases reach it exactly. The next case uses 255 and lands on 257.
  const std::string deepest = Nested(kSaxMaxElementDepth - 2, "<Canvas>", square);
  // The packages are written while this array is being built, before the first run. The accepted
  // cases stand among the refused ones to show that a limit or check does not reject its
  // neighbours.
  const Case cases[] = {
      {"nesting at the reader's limit", with_page("deep.xps", PageMarkup(deepest)), out, pcl, "", 0, {": 3 pages"}},
      {"nesting one past it", with_page("too_deep.xps", PageMarkup(Nested(kSaxMaxElementDepth - 1, "<Canvas>", square))),
       out, pcl, "", 1,
       {"Documents/1/Pages/1.fpage, line 1: the page markup nests its elements too deeply: elements nest deeper than 256",
        "(0xC00CE003); no output written"}},
      {"nested opacity past the group-layer budget",
       with_page("groups.xps", PageMarkup(Nested(20, "<Canvas Opacity=\"0.5\">", square))), out, pcl,
       "ZE_GROUP_LAYER_BUDGET_MB=1", 1,
       {"Documents/1/Pages/1.fpage: there is not enough memory: its transparency groups need more than the 1 MiB",
        "(0x8007000E)"}},
      {"an attribute value that does not parse", bad_value, out, pcl, "", 1,
       {"Documents/1/Pages/1.fpage, line 3, Path attribute Opacity=\"half\": the attribute's value is malformed",
        "(0xA0011011)"}},
      {"a damaged font part", damaged, out, pcl, "", 1,
       {"Documents/1/Pages/1.fpage, Resources/Fonts/font.ttf: the part's data is damaged (0x8007000D)"}},
      {"a missing font part", with_page("no_font.xps", PageMarkup(glyphs)), out, pcl, "", 1,
       {"Documents/1/Pages/1.fpage, Resources/Fonts/font.ttf: the package has no such part"}},
      {"an empty font part", with_font("empty_font.xps", ""), out, pcl, "", 1,
       {"Documents/1/Pages/1.fpage, Resources/Fonts/font.ttf: the font part is no font", "(0xA0010210)"}},
      {"an image part that does not decode",
       with_page("bad_image.xps",
                 PageMarkup("<Path Data=\"M 0,0 L 50,0 50,50 0,50 Z\"><Path.Fill><ImageBrush ImageSource=\"/Resources/Image1.png\" "
                            "Viewbox=\"0,0,1,1\" ViewboxUnits=\"Absolute\" Viewport=\"0,0,50,50\" "
                            "ViewportUnits=\"Absolute\"/></Path.Fill></Path>")),
       out, pcl, "", 1,
       {"Documents/1/Pages/1.fpage, Resources/Image1.png: a brush or opacity-mask image cannot be made: the image part",
        "(0xA0011025)"}},
      {"a sequence without documents", no_documents.Write("no_documents.xps"), out, pcl, "", 1, {"no pages to print"}},
      {"documents without pages", no_pages.Write("no_pages.xps"), out, pcl, "", 1, {"no pages to print"}},
      {"a root relationship to a document", with_root("root_doc.xps", "/Documents/1/FixedDoc.fdoc"), out, pcl, "", 1,
       {"no pages to print"}},
      {"a root relationship to a page", with_root("root_page.xps", "/Documents/1/Pages/1.fpage"), out, pcl, "", 1,
       {"no pages to print"}},
      {"the input as output through a link", sample, link, pcl, "", 1, {"is the input document itself"}},
      {"an empty printer folder", sample, out, dir_ + "/empty_printer", "", 1, {"has no printer.ini"}},
      {"a printer without its capability file", sample, out, dir_ + "/printer_without_cap", "", 1,
       {"Documents/1/Pages/1.fpage: the page cannot be printed: the capability file", "ZEXVPCL.CAP is missing",
        "(0x80004005)"}},
      {"no --printer: the filter's sample printer", sample, out, "", "", 0, {": 4 pages"}},
      {"a folder as output", sample, dir_ + "/out_folder", pcl, "", 1, {"out_folder is a folder"}},
      {"an output folder that does not exist", sample, dir_ + "/no_folder/job.pcl", pcl, "", 1, {"no_folder does not exist"}},
  };
  // Taken before the runs because one case names the sample as its own output through a link;
  // writing through that link would change the input.
  const auto sample_size = fs::file_size(sample);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Accepted cases leave a job under this shared name, and a refused case after them must find
    // none. Removing a file that is not there is no error.
    fs::remove(out);
    const RipResult r = Rip(c.input, c.output, c.printer, c.env);
    EXPECT_EQ(r.status, c.status) << r.console;
    size_t at = 0;
    for (const std::string& fragment : c.say) {
      const size_t found = r.console.find(fragment, at);
      EXPECT_NE(found, std::string::npos) << "\"" << fragment << "\" in:\n" << r.console;
      // Moving past the match enforces the order of the fragments. A missing fragment leaves the
      // position alone, so the later ones are still looked for and reported.
      if (found != std::string::npos) at = found + fragment.size();
    }
    if (c.status == 0) {
      EXPECT_TRUE(fs::is_regular_file(c.output));
    } else {
      EXPECT_NE(r.console.find("xpsrip: "), std::string::npos);
      // The output folder and the link exist before their runs, so their presence afterwards
      // proves nothing and they are left out of this check.
      if (!fs::is_directory(c.output) && c.output != link) { EXPECT_FALSE(fs::exists(c.output)); }
    }
    // Holds for successful runs as well: the temporary name must be gone once the job is complete.
    EXPECT_FALSE(fs::exists(c.output + ".part"));
  }
  EXPECT_EQ(fs::file_size(sample), sample_size) << "the input stays as it was";
}

// A run ended by a signal takes its temporary output with it.
TEST_F(XpsripRun, ASignalRemovesTheTemporaryOutput) {
  // Starts the program without a shell in between, so that the process id is that of xpsrip and
  // the signal and the wait status concern it directly.
  for (const int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    const std::string out = dir_ + "/signalled.pcl";
    std::vector<std::string> args = {xpsrip_, "--printer", "samples/printer-pcl", "samples/sample.xps", "-o", out};
    std::vector<char*> argv;
    // argv only borrows the characters of `args`, so the strings must stay unchanged until the
    // spawn. The list must end with a null pointer.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::string root = "ZE_MACHINE_ROOT=" + dir_ + "/root";
    std::vector<char*> env;
    // Copies the environment without an inherited ZE_MACHINE_ROOT, so the child sees just the one
    // added below and works in the scratch folder.
    for (char** e = environ; *e; ++e)
      if (std::string_view(*e).rfind("ZE_MACHINE_ROOT=", 0) != 0) env.push_back(*e);
    env.push_back(root.data());
    env.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn reports failure through its return value, not errno, and does not search PATH,
    // so xpsrip_ has to be a path.
    ASSERT_EQ(posix_spawn(&pid, xpsrip_.c_str(), &actions, nullptr, argv.data(), env.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    // The temporary output appears before the first page renders.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Polls every 200 microseconds so as to catch the run while it is still working; the deadline
    // of 60 seconds keeps a run that makes no output from hanging the test.
    while (!std::filesystem::exists(out + ".part") && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    // The loop also ends at the deadline, so the file has to be checked again before the signal is
    // sent.
    ASSERT_TRUE(std::filesystem::exists(out + ".part"));
    kill(pid, signal);
    int status = 0;
    // The wait comes before the file checks, since the child may still be removing its output
    // until it has ended.
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // The run must die of the signal itself. Cleaning up and then leaving through a normal exit,
    // even with an error code, would not pass.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    EXPECT_FALSE(std::filesystem::exists(out + ".part"));
    EXPECT_FALSE(std::filesystem::exists(out));
  }
}

}  // namespace

// A context colour that cannot be converted fails the job through either
// filter with its own code, and no job file is written: printing it as no ink
// while the job reports success would lose the page's content unseen.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "tools/xpsrip/tests/xpsrip_print_support.h"

namespace {

using namespace xpsrip_print;

class XpsripContextColour : public XpsripPrintFixture {
 protected:
  // One page filling a square with `fill`, with a CMYK profile part and a
  // part that is no profile beside it.
  std::string Package(const std::string& fill, const std::string& name) const {
    std::ifstream in("/usr/share/color/icc/ghostscript/ps_cmyk.icc", std::ios::binary);
    const std::string cmyk(std::istreambuf_iterator<char>(in), {});
    xt::PackageBuilder b;
    std::string types = Read("samples/sample/[Content_Types].xml");
    types.insert(types.rfind("</Types>"),
                 "<Default Extension=\"icc\" ContentType=\"application/vnd.ms-color.iccprofile\"/>");
    b.Add("[Content_Types].xml", types);
    for (const char* part : {"_rels/.rels", "_rels/FixedDocSeq.fdseq.rels", "Metadata/Job_PT.xml"})
      b.Add(part, Read(std::string("samples/sample/") + part));
    b.Add("FixedDocSeq.fdseq",
          "<FixedDocumentSequence xmlns=\"http://schemas.microsoft.com/xps/2005/06\">"
          "<DocumentReference Source=\"/Documents/1/FixedDoc.fdoc\"/></FixedDocumentSequence>");
    b.Add("Documents/1/FixedDoc.fdoc",
          "<FixedDocument xmlns=\"http://schemas.microsoft.com/xps/2005/06\">"
          "<PageContent Source=\"Pages/1.fpage\"/></FixedDocument>");
    b.Add("Documents/1/Pages/1.fpage",
          "<FixedPage xmlns=\"http://schemas.microsoft.com/xps/2005/06\" Width=\"816\" Height=\"1056\" "
          "xml:lang=\"en-US\"><Path Data=\"M 100,100 L 300,100 300,300 100,300 Z\" Fill=\"" + fill + "\"/>"
          "<Path Data=\"M 100,400 L 300,400 300,600 100,600 Z\" Fill=\"#FFFF0000\"/></FixedPage>");
    const char* resource = "http://schemas.microsoft.com/xps/2005/06/required-resource";
    b.Add("Documents/1/Pages/_rels/1.fpage.rels",
          xt::Relationships({{resource, "/Resources/cmyk.icc"}, {resource, "/Resources/text.icc"}}));
    b.Add("Resources/cmyk.icc", cmyk);
    b.Add("Resources/text.icc", std::string(300, 'x'));
    return b.Write(name);
  }
};

TEST_F(XpsripContextColour, ColourThatCannotBeConvertedFailsTheJob) {
  if (!std::filesystem::exists("/usr/share/color/icc/ghostscript/ps_cmyk.icc"))
    GTEST_SKIP() << "no CMYK output profile (libgs-common)";
  const struct {
    const char* what;
    const char* fill;
  } cases[] = {
      {"a profile part that is missing", "ContextColor /Resources/none.icc 1.0,1.0,0.0,0.0,0.0"},
      {"a part that is no profile", "ContextColor /Resources/text.icc 1.0,1.0,0.0,0.0,0.0"},
      {"three values for a CMYK profile", "ContextColor /Resources/cmyk.icc 1.0,1.0,0.0,0.0"},
  };
  for (const auto& c : cases)
    for (const char* filter : {"pcl", "strata"}) {
      SCOPED_TRACE(std::string(c.what) + " through " + filter);
      const std::string xps = Package(c.fill, "xpsrip_context_colour.xps"), out = dir_ + "/job";
      EXPECT_EQ(Run("ZE_MACHINE_ROOT='" + dir_ + "/root' '" + xpsrip_ + "' --printer samples/printer-" + filter +
                    " --filter " + filter + " '" + xps + "' -o '" + out + "'"),
                1);
      EXPECT_NE(Read(dir_ + "/console.txt").find("0xA0010023"), std::string::npos) << Read(dir_ + "/console.txt");
      EXPECT_FALSE(std::filesystem::exists(out));
    }
  // The same page with a colour the profile takes prints.
  const std::string xps = Package("ContextColor /Resources/cmyk.icc 1.0,1.0,0.0,0.0,0.0", "xpsrip_context_ok.xps");
  EXPECT_EQ(Run("ZE_MACHINE_ROOT='" + dir_ + "/root' '" + xpsrip_ + "' --printer samples/printer-pcl '" + xps +
                "' -o '" + dir_ + "/job'"),
            0)
      << Read(dir_ + "/console.txt");
}

}  // namespace

// The render filters' own ticket reader reads the tickets the provider writes.

#include <cstdlib>
#include <filesystem>

#include "platform/spooler/doc_info.h"
#include "platform/spooler/spooler.h"
#include "xpsplugin/ticket/tests/ticket_fixture.h"
#include "xpsripfilter/frame/print_ticket_document.h"
#include "xpsripfilter/frame/print_ticket_reader.h"

namespace {

using namespace ze::testing;

// Adds the two job-information modules to the base fixture's driver folder and names one of them
// in the XC9600 section, so tickets written for that model carry job information.
class XpsTicketPeerTest : public XpsTicketTest {
 protected:
  void SetUp() override {
    XpsTicketTest::SetUp();
    for (const char* m : {"ZEXAJOBI", "ZEHCLDCS"}) {
      // An unset or empty variable falls back to "bin" under the working directory. Copy errors
      // land in ec and do not stop the setup; a module that is absent shows up in the job
      // information checks at the end of the test.
      const char* dir = std::getenv("ZE_BUILD_BIN");
      std::error_code ec;
      std::filesystem::copy_file(std::string(dir && *dir ? dir : "bin") + "/" + m + ".so", driver_ + "/" + m + ".so", ec);
    }
    SetKey("ZEXW.CAP", "XC9600", "JobInfoDll", "ZEXAJOBI.DLL");
  }
};

TEST_F(XpsTicketPeerTest, TheFiltersReadWhatTheProviderWrote) {
  OemPtProvider* p = Bind("xc9600", 0x9, 2);
  XpsDevmode d = Default(p);
  d.part.tonerSave.set(1);
  d.part.collate.set(1);
  d.part.paperCheckFlags.set(0x1);
  d.part.autoTray.set(1);
  d.part.overPrint.set(1);
  // The four values belong together: 4 pages per sheet laid out as 2 columns by 2 rows.
  d.part.multipage.set(2), d.part.pagesPerSheet.set(4), d.part.nupColumns.set(2), d.part.nupRows.set(2);
  d.part.manualColor.set(1), d.part.colorAdjust.set(1), d.part.colorAdjustOpt.set(4);
  // One positive and one negative value, so the reader has to bring back the sign as well as the
  // number.
  d.part.colorBrightness.set(10), d.part.grayContrast.set(-5);
  d.part.coverPrint.set(1), d.part.coverSource.set(259);
  d.pub.dmCopies.set(3);
  d.pub.dmDefaultSource.set(260);
  d.pub.dmColor.set(2);
  DOC_INFO_1W doc{const_cast<LPWSTR>(u"Doc"), nullptr, const_cast<LPWSTR>(u"RAW")};
  // StartDocPrinterW returns the new job's identifier. It is stored in the private part before the
  // ticket is made, because the job information checked below has to quote it.
  const DWORD job = StartDocPrinterW(p->printer, 1, reinterpret_cast<LPBYTE>(&doc));
  d.part.jobId.set(job);
  // The core's features in another prefix, and a foreign ns0000: the private names take ns0001.
  const std::string core = "<f:PrintTicket xmlns:f=\"" + std::string(kPsfUri) + "\" xmlns:k=\"" + kPskUri +
                           "\" xmlns:ns0000=\"urn:foreign\" version=\"1\"><f:Feature name=\"k:PageMediaSize\">"
                           "<f:Option name=\"k:ISOA4\"/></f:Feature></f:PrintTicket>";
  const std::string xml = ToTicket(p, d, core);
  // From here on only the filters' reader is used, on the bytes the provider produced, so both
  // sides must agree on names and namespaces.
  zepxps::CPrintTicketReader r(zepxps::LoadTicketDocument(xml.data(), xml.size()));
  EXPECT_NE(xml.find("xmlns:ns0001=\"" + std::string(kPrivUri) + "\""), std::string::npos) << xml;
  DWORD v = 0;
  EXPECT_EQ(r.GetJobTonerSave(&v), S_OK);
  EXPECT_EQ(v, 1u);
  EXPECT_EQ(r.GetJobCollate(&v), S_OK);
  EXPECT_EQ(v, 1u);
  EXPECT_EQ(r.GetJobMediaCheck(&v), S_OK);
  EXPECT_EQ(v, 1u);
  EXPECT_EQ(r.GetJobAutoTraySwitch(&v), S_OK);
  EXPECT_EQ(v, 1u);
  EXPECT_EQ(r.GetJobOverprintBlack(&v), S_OK);
  EXPECT_EQ(v, 1u);
  EXPECT_EQ(r.GetJobCopies(&v), S_OK);
  EXPECT_EQ(v, 3u);
  EXPECT_EQ(r.GetPagesPerSheet(&v), S_OK);
  EXPECT_EQ(v, 4u);
  EXPECT_EQ(r.GetPageOutputColor(&v), S_OK);
  WORD bin = 0, media = 0;
  EXPECT_EQ(r.GetPageInputBin(&bin), S_OK);
  DWORD on = 0;
  EXPECT_EQ(r.GetCoverPage(&on, &bin, &media), S_OK);
  EXPECT_EQ(on, 1u);
  LONG cb = 0, cs = 0, gb = 0, gc = 0;
  EXPECT_EQ(r.GetJobColorAdjustments(&cb, &cs, &gb, &gc), S_OK);
  EXPECT_EQ(cb, 10);
  EXPECT_EQ(gc, -5);
  DWORD x = 0, y = 0, level = 0;
  EXPECT_EQ(r.GetPageResolution(&x, &y, &level), S_OK);
  EXPECT_EQ(x, 600u);
  // The job information the filters put in the job's header: the module's own bytes.
  std::vector<BYTE> block;
  DWORD length = 0;
  ASSERT_EQ(r.GetJobInfoPjl(&block, &length), S_OK) << xml.substr(0, 400);
  // The text is cut at the returned length rather than at the vector's size.
  const std::string pjl(block.begin(), block.begin() + length);
  // Searching backwards from position 0 can match at the very start only, so this is a prefix
  // test: for job 7 the block must begin with @PJL JOBATTR="@JOBID=7" and a line feed.
  EXPECT_EQ(pjl.rfind("@PJL JOBATTR=\"@JOBID=" + std::to_string(job) + "\"\n", 0), 0u) << pjl;
  // The 4 is the pagesPerSheet set above, carried through the ticket into the job attributes.
  EXPECT_NE(pjl.find("@NUP=4"), std::string::npos);
  ASSERT_EQ(r.GetJobDcsInfo(&block, &length), S_OK);
  EXPECT_EQ(std::string(block.begin(), block.begin() + 4), "DCS1");
}

}  // namespace

/*
 * Checks how job information gets into a print ticket: the Base64 text, the property collections
 * that carry job id and ticket, and the finished ticket bytes. The fixture copies two outside
 * modules into the driver folder and names one of them in the model's settings, which has to
 * happen before a test binds a printer. Tests then start a real job on the fixture spooler, pass
 * its id with a ticket to AddInfo, and pick parameter values out of the returned XML with Param.
 * The last test takes the other road, where the DEVMODE's own job id makes the ordinary conversion
 * add the same parameters.
 */
#include "xpsplugin/ticket/xps_job_ticket.h"

#include <cstdlib>
#include <filesystem>

#include "platform/memory/memory.h"
#include "platform/spooler/doc_info.h"
#include "platform/spooler/spooler.h"
#include "xpsplugin/ticket/tests/ticket_fixture.h"

namespace {

using namespace ze::testing;

TEST(XpsJobTicket, Base64StopsAtCountOrZeroByte) {
  // Three bytes fill one group of four characters exactly; 0x61 0x62 0x63 splits into 24, 22, 9,
  // 35, which is YWJj. In `cut` the zero ends the input after 'a', so one byte gives two
  // characters and two padding signs.
  const BYTE three[] = {'a', 'b', 'c'}, four[] = {'a', 'b', 'c', 'd'}, cut[] = {'a', 0, 'c', 'd'};
  EXPECT_EQ(EncodeBase64Text(three, 3), u"YWJj");
  EXPECT_EQ(EncodeBase64Text(four, 4), u"YWJjZA==");
  EXPECT_EQ(EncodeBase64Text(cut, 4), u"YQ==");
  EXPECT_EQ(EncodeBase64Text(four, 2), u"YWI=");
  EXPECT_EQ(EncodeBase64Text(nullptr, 4), u"");
}

TEST(XpsJobTicket, PropertyCollectionsInAndOut) {
  // The blob is 12 bytes long, the literal's closing zero left out. Reading must stop at the zero
  // inside it, which leaves the four characters of <a/>.
  const char ticket[] = "<a/>\0garbage";
  WCHAR idName[] = u"JobIdentifier", ticketName[] = u"PrintTicket", other[] = u"Other";
  PrintNamedProperty props[3] = {};
  // Same type as the job id and placed before it, so a reader that went by type or position
  // instead of name would return 99.
  props[0].propertyName = other;
  props[0].propertyValue.ePropertyType = kPropertyTypeInt32;
  props[0].propertyValue.value.propertyInt32 = 99;
  props[1].propertyName = idName;
  props[1].propertyValue.ePropertyType = kPropertyTypeInt32;
  props[1].propertyValue.value.propertyInt32 = 42;
  props[2].propertyName = ticketName;
  props[2].propertyValue.ePropertyType = kPropertyTypeBuffer;
  props[2].propertyValue.value.propertyBlob.cbBuf = sizeof ticket - 1;
  props[2].propertyValue.value.propertyBlob.pBuf = const_cast<char*>(ticket);
  PrintPropertiesCollection in{3, props};
  DWORD job = 0;
  std::u16string text;
  ReadXpsJobEventProperties(&in, &job, &text);
  EXPECT_EQ(job, 42u);
  EXPECT_EQ(text, u"<a/>");
  // A wrongly typed ticket is no ticket.
  props[2].propertyValue.ePropertyType = kPropertyTypeString;
  ReadXpsJobEventProperties(&in, &job, &text);
  EXPECT_TRUE(text.empty());
  // The test does not free these bytes itself; it hands them to the collection and frees that.
  HGLOBAL bytes = GlobalAlloc(GMEM_MOVEABLE, 5);
  PrintPropertiesCollection* out = MakePrintTicketPropertyCollection(5, bytes);
  ASSERT_TRUE(out);
  ASSERT_EQ(out->numberOfProperties, 1u);
  EXPECT_EQ(std::u16string(out->propertiesCollection[0].propertyName), u"PrintTicket");
  EXPECT_EQ(out->propertiesCollection[0].propertyValue.ePropertyType, kPropertyTypeBuffer);
  EXPECT_EQ(out->propertiesCollection[0].propertyValue.value.propertyBlob.cbBuf, 5u);
  FreePrintTicketPropertyCollection(out);
}

class XpsJobTicketTest : public XpsTicketTest {
 protected:
  void SetUp() override {
    XpsTicketTest::SetUp();
    // The outside modules beside the plug-in (the driver folder stands for its folder).
    const std::string bin = std::filesystem::path(ze::testing::SourceDir()).string();
    for (const char* m : {"ZEXAJOBI", "ZEHCLDCS"}) {
      const char* dir = std::getenv("ZE_BUILD_BIN");
      const std::string from = std::string(dir && *dir ? dir : "bin") + "/" + m + ".so";
      // The error code overload does not throw, so a module that is missing or already copied does
      // not stop the setup here.
      std::error_code ec;
      std::filesystem::copy_file(from, driver_ + "/" + m + ".so", ec);
    }
    SetKey("ZEXW.CAP", "XM2400", "JobInfoDll", "ZEXAJOBI.DLL");
    // The environment belongs to the whole process, so the variable is cleared before and after
    // each test; otherwise a forced failure would leak into the next one.
    unsetenv("ZE_STANDIN_DCS");
  }
  void TearDown() override {
    unsetenv("ZE_STANDIN_DCS");
    XpsTicketTest::TearDown();
  }
  DWORD StartJob(HANDLE printer) {
    DOC_INFO_1W doc{};
    doc.pDocName = const_cast<LPWSTR>(u"Doc");
    doc.pDatatype = const_cast<LPWSTR>(u"RAW");
    return StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&doc));
  }
  std::string AddInfo(HANDLE printer, DWORD job, const std::string& ticket, DWORD* count = nullptr) {
    const std::u16string t = ze::Utf8ToUtf16(ticket);
    DWORD n = 0;
    // The bytes come back as a movable block that the caller must free. Their length is in `n`,
    // and the string is built from that count instead of looking for a terminator.
    HGLOBAL bytes = JobTicketAddJobInfo(printer, job, t.c_str(), &core_, &n);
    if (count) *count = n;
    if (!bytes) return "(null)";
    const char* b = static_cast<const char*>(GlobalLock(bytes));
    std::string out(b, n);
    GlobalUnlock(bytes);
    GlobalFree(bytes);
    return out;
  }
  static std::string Param(const std::string& xml, const std::string& name) {
    // Searching for the name with its closing quote matches it under whatever prefix the ticket
    // uses. The value runs from the end of the next Value tag to the following '<', so <psf:Value
    // xsi:type="xsd:string">AAAA</psf:Value> gives AAAA.
    const size_t at = xml.find(name + "\"");
    if (at == std::string::npos) return "(absent)";
    const size_t v = xml.find('>', xml.find("<psf:Value", at)) + 1;
    return xml.substr(v, xml.find('<', v) - v);
  }
};

TEST_F(XpsJobTicketTest, AddsBothValuesAndTheFiltersGetTheModulesBytes) {
  OemPtProvider* p = Bind("xm2400");
  const DWORD job = StartJob(p->printer);
  ASSERT_NE(job, 0u);
  DWORD count = 0;
  const std::string ticket = CoreTicket(
      "<psf:Feature name=\"psk:JobNUpAllDocumentsContiguously\"><psf:Option><psf:ScoredProperty name=\"psk:PagesPerSheet\">"
      "<psf:Value xsi:type=\"xsd:integer\">4</psf:Value></psf:ScoredProperty></psf:Option></psf:Feature>"
      "<psf:Feature name=\"q:JobLayoutType\" xmlns:q=\"" + std::string(kPrivUri) + "\"><psf:Option name=\"q:PagesPerSheet\"/></psf:Feature>");
  const std::string out = AddInfo(p->printer, job, ticket, &count);
  ASSERT_GE(out.size(), 3u);
  // The output starts with the UTF-8 byte order mark, and `count` includes its three bytes. It is
  // cut off before the XML is examined.
  EXPECT_EQ(out.substr(0, 3), "\xEF\xBB\xBF");
  EXPECT_EQ(count, out.size());
  const std::string xml = out.substr(3);
  const std::string pjl = Param(xml, "JobInfoPJL");
  ASSERT_NE(pjl, "(absent)") << xml;
  const std::string decoded = ShellOn(pjl, "base64 -d");
  EXPECT_NE(decoded.find("@PJL JOBATTR=\"@JOBID=" + std::to_string(job) + "\""), std::string::npos) << decoded;
  EXPECT_NE(decoded.find("@NUP=4\""), std::string::npos) << decoded;
  const std::string dcs = ShellOn(Param(xml, "JobDCSInfo"), "base64 -d");
  EXPECT_EQ(dcs, "DCS1 JOB=" + std::to_string(job) + " C=128 M=130 Y=126 K=124");
  if (HaveXmllint()) { EXPECT_EQ(ShellOn(xml, "xmllint --noout"), ""); }
}

TEST_F(XpsJobTicketTest, KeepsWhatTheTicketHasAndSurvivesAFailingDensityModule) {
  OemPtProvider* p = Bind("xm2400");
  const DWORD job = StartJob(p->printer);
  std::string ticket = CoreTicket("<psf:ParameterInit name=\"q:JobDCSInfo\"><psf:Value xsi:type=\"xsd:string\">AAAA</psf:Value></psf:ParameterInit>"
                                  "<psf:ParameterInit name=\"q:JobInfoPJL\"><psf:Value xsi:type=\"xsd:string\">BBBB</psf:Value></psf:ParameterInit>");
  // The parameter names use q: inside attribute values, so the prefix must be declared on an
  // element around them; the root serves both.
  ticket.insert(ticket.find("version="), "xmlns:q=\"" + std::string(kPrivUri) + "\" ");
  std::string out = AddInfo(p->printer, job, ticket);
  EXPECT_EQ(Param(out, "JobDCSInfo"), "AAAA");
  EXPECT_EQ(Param(out, "JobInfoPJL"), "BBBB");
  // Makes the density module fail. Its value is then left out, while the job information, which
  // comes from the other module, must still arrive.
  setenv("ZE_STANDIN_DCS", "fail", 1);
  out = AddInfo(p->printer, job, CoreTicket());
  EXPECT_EQ(Param(out, "JobDCSInfo"), "(absent)");
  EXPECT_NE(Param(out, "JobInfoPJL"), "(absent)");
  // Booklet and poster layouts ask for one page per sheet.
  const std::string booklet = CoreTicket("<psf:Feature name=\"q:JobLayoutType\" xmlns:q=\"" + std::string(kPrivUri) +
                                         "\"><psf:Option name=\"q:Booklet\"/></psf:Feature>");
  out = AddInfo(p->printer, job, booklet);
  EXPECT_NE(ShellOn(Param(out, "JobInfoPJL"), "base64 -d").find("@NUP=1\""), std::string::npos);
  // A ticket that does not parse gives nothing: the spooler keeps its own.
  EXPECT_EQ(AddInfo(p->printer, job, "<psf:PrintTicket"), "(null)");
  // A job that does not exist gets no job information.
  out = AddInfo(p->printer, 999999, CoreTicket());
  EXPECT_EQ(Param(out, "JobInfoPJL"), "(absent)");
}

TEST_F(XpsJobTicketTest, TheGdiConversionAddsThemForASpoolingJob) {
  OemPtProvider* p = Bind("xm2400");
  XpsDevmode d = Default(p);
  std::string t = ToTicket(p, d);
  EXPECT_EQ(t.find("JobInfoPJL"), std::string::npos);  // no job id yet
  // The same DEVMODE is converted twice and differs in nothing but the job id, so the parameters
  // that appear now are owed to it.
  d.part.jobId.set(StartJob(p->printer));
  t = ToTicket(p, d);
  EXPECT_NE(t.find("JobInfoPJL"), std::string::npos);
  EXPECT_NE(t.find("JobDCSInfo"), std::string::npos);
}

}  // namespace

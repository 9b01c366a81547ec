// Ticket merging over the levels of a job, and the page set-up that the
// merged page ticket and the printer data give.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/pipeline/xps_parts.h"
#include "xpsripfilter/frame/job_page_settings.h"
#include "xpsripfilter/frame/print_ticket_manager.h"
#include "xpsripfilter/frame/print_ticket_reader.h"
#include "xpsripfilter/frame/tests/printer_fixture.h"
#include "xpsripfilter/frame/tests/ticket_fixture.h"

namespace zepxps {
namespace {

using testing::MediaSize;
using testing::Option;
using testing::Param;
using testing::Resolution;
using testing::Ticket;
using testing::TicketXml;

// The option comes back as its local name, so "psk:Collated" in a ticket is compared as
// "Collated". Any failure to read it becomes "-", which lets a case expect an absent feature with
// the same string comparison as a present one.
std::string FeatureOption(const TicketDocument& ticket, const std::string& feature) {
  CPrintTicketReader reader(ticket);
  std::string option;
  return SUCCEEDED(reader.GetFeatureOption(feature, kPskUri, &option)) ? option : "-";
}

std::string ParameterValue(const TicketDocument& ticket, const std::string& name) {
  CPrintTicketReader reader(ticket);
  std::string value;
  return SUCCEEDED(reader.GetParameterInit(name, kPskUri, &value)) ? value : "-";
}

// The three expected strings are what FeatureOption and ParameterValue return, so "-" means the
// merged ticket must not hold that entry.
struct MergeCase {
  const char* name;
  std::string base, delta;
  const char* collate;   // JobCollateAllDocuments option after the merge
  const char* color;     // PageOutputColor option
  const char* copies;    // JobCopiesAllDocuments value
};

TEST(TicketMerge, EachEntryOfTheDeltaReplacesTheBasesOne) {
  const std::string collated = Option("psk:JobCollateAllDocuments", "psk:Collated");
  const std::string uncollated = Option("psk:JobCollateAllDocuments", "psk:Uncollated");
  const std::string grey = Option("psk:PageOutputColor", "psk:Grayscale");
  const std::string colour = Option("psk:PageOutputColor", "psk:Color");
  const std::string two = Param("psk:JobCopiesAllDocuments", "2", "xsd:integer");
  const std::string five = Param("psk:JobCopiesAllDocuments", "5", "xsd:integer");
  // Features and parameters are covered separately and then together, with the delta's entries in
  // another order than the base's in the last case. That case merges copies 2 with 5 to 5, so
  // values are replaced and not added up.
  const MergeCase cases[] = {
      {"replaces_a_feature", collated + grey, uncollated, "Uncollated", "Grayscale", "-"},
      {"adds_a_feature", collated, colour, "Collated", "Color", "-"},
      {"replaces_a_parameter", two + grey, five, "-", "Grayscale", "5"},
      {"empty_delta_keeps_the_base", collated + two, "", "Collated", "-", "2"},
      {"everything_at_once", collated + grey + two, colour + uncollated + five, "Uncollated", "Color", "5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TicketDocument merged = MergeTicketDocuments(Ticket(c.base), Ticket(c.delta));
    ASSERT_TRUE(merged);
    EXPECT_EQ(FeatureOption(merged, "JobCollateAllDocuments"), c.collate);
    EXPECT_EQ(FeatureOption(merged, "PageOutputColor"), c.color);
    EXPECT_EQ(ParameterValue(merged, "JobCopiesAllDocuments"), c.copies);
  }
}

// A ticket whose keywords namespace is bound to `prefix` (the default
// namespace when empty), its names written with it.
std::string KeywordsAs(const std::string& prefix, const std::string& body) {
  // An empty prefix gives an empty q, so "psk:Color" becomes plain "Color" and falls under the
  // default namespace declared below.
  const std::string q = prefix.empty() ? "" : prefix + ":";
  std::string b = body;
  // The search goes on after the text just written. With prefix "psk" the replacement is again
  // "psk:", and without the step by q.size() the loop would find the same place for ever. With an
  // empty q the position stays, but each pass has removed one "psk:", so the loop still ends.
  for (size_t at = 0; (at = b.find("psk:", at)) != std::string::npos; at += q.size()) b.replace(at, 4, q);
  return "<psf:PrintTicket xmlns:psf=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework\" "
         "xmlns" + (prefix.empty() ? std::string() : ":" + prefix) +
         "=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemakeywords\" "
         "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
         "version=\"1\">" + b + "</psf:PrintTicket>";
}

TicketDocument Load(const std::string& xml) { return LoadTicketDocument(xml.data(), xml.size()); }

// Names are QNames: a delta replaces the base's entry of the same namespace
// and local name whatever prefixes the two chose, and its entries keep the
// meaning of their names in the merged ticket.
TEST(TicketMerge, NamesAreComparedByNamespaceNotByPrefix) {
  // The base holds one entry more than the delta, PageOutputColor, so each case checks both that
  // shared entries are replaced and that an unmatched one survives.
  const std::string base = Option("psk:JobCollateAllDocuments", "psk:Uncollated") +
                           Param("psk:JobCopiesAllDocuments", "5", "xsd:integer") +
                           Option("psk:PageOutputColor", "psk:Color");
  const std::string delta = Option("psk:JobCollateAllDocuments", "psk:Collated") +
                            Param("psk:JobCopiesAllDocuments", "2", "xsd:integer");
  // Every pair must give the same merged result. The empty prefix stands for the default
  // namespace, once on the base's side and once on the delta's.
  const struct {
    const char* name;
    std::string base_prefix, delta_prefix;
  } cases[] = {
      {"same prefix", "psk", "psk"},
      {"base abc, delta psk", "abc", "psk"},
      {"base psk, delta abc", "psk", "abc"},
      {"base default namespace", "", "psk"},
      {"delta default namespace", "ns0000", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TicketDocument merged = MergeTicketDocuments(Load(KeywordsAs(c.base_prefix, base)),
                                                       Load(KeywordsAs(c.delta_prefix, delta)));
    ASSERT_TRUE(merged);
    EXPECT_EQ(FeatureOption(merged, "JobCollateAllDocuments"), "Collated");
    EXPECT_EQ(ParameterValue(merged, "JobCopiesAllDocuments"), "2");
    EXPECT_EQ(FeatureOption(merged, "PageOutputColor"), "Color") << "kept from the base";
    // One entry of each name: the base's own was replaced, not shadowed.
    const std::string xml = SaveTicketDocument(merged);
    // First and last position agree only if the name occurs once. A merge that appended the
    // delta's parameter beside the base's could still read as "2", so the value check above would
    // not notice the duplicate.
    EXPECT_EQ(xml.find("JobCopiesAllDocuments"), xml.rfind("JobCopiesAllDocuments")) << xml;
    // The merged ticket reads the same after a save and a load.
    const TicketDocument again = Load(xml);
    // The text must carry the namespace declarations that the moved entries depend on; if saving
    // lost them, the reload would fail or the option would no longer be found under the keywords
    // namespace.
    ASSERT_TRUE(again);
    EXPECT_EQ(FeatureOption(again, "JobCollateAllDocuments"), "Collated") << xml;
  }
}

// A prefix the delta binds to another namespace than the base does keeps the
// delta's meaning inside the delta's entries.
TEST(TicketMerge, AnEntryKeepsItsOwnBindings) {
  // The base binds the keywords to "k", which leaves "psk" free to be bound to a foreign namespace
  // below.
  const std::string base = KeywordsAs("k", "") ;
  std::string delta = KeywordsAs("psk", Option("psk:PageOutputColor", "psk:Grayscale"));
  // In the base, "psk" means something else altogether.
  std::string base_xml = base;
  // KeywordsAs writes no XML declaration, so the first " version=" is the root element's
  // attribute. With the text of TicketXml the same search would hit the declaration instead and
  // put the namespace in the wrong place.
  base_xml.insert(base_xml.find(" version="), " xmlns:psk=\"urn:not-the-keywords\"");
  const TicketDocument merged = MergeTicketDocuments(Load(base_xml), Load(delta));
  ASSERT_TRUE(merged);
  // If the delta's entry were copied by its prefixed text alone, "psk" would resolve to the base's
  // foreign namespace and the reader would return "-".
  EXPECT_EQ(FeatureOption(merged, "PageOutputColor"), "Grayscale") << SaveTicketDocument(merged);
}

// The stream shares ownership of the bytes. The check on creating it is an EXPECT since gtest's
// ASSERT macros return without a value and so cannot stand in a function that returns an HRESULT.
HRESULT OpenWith(CPrintTicketManager& manager, const std::string& xml) {
  ComPtr<IPrintReadStream> stream;
  auto bytes = std::make_shared<const std::vector<BYTE>>(xml.begin(), xml.end());
  EXPECT_EQ(ze::xps::CreateMemoryReadStream(bytes, stream.ReleaseAndGetAddressOf()), S_OK);
  return manager.Open(stream.Get(), u"Printer");
}

// The steps build on one manager and depend on their order: base, job, page, then a new job
// ticket. A level that has had no merge of its own shows the ticket of the level above it.
TEST(TicketManager, LevelsMergeOverTheLevelAboveOrInheritIt) {
  CPrintTicketManager manager;
  TicketDocument out;
  EXPECT_EQ(manager.GetTicket(kTicketPage, &out), E_PENDING) << "no base ticket yet";
  ASSERT_EQ(OpenWith(manager, TicketXml(Option("psk:PageOutputColor", "psk:Grayscale"))), S_OK);
  // A base ticket is open by now, so E_FAIL comes from the level number, not from a ticket still
  // pending.
  EXPECT_EQ(manager.GetTicket(3, &out), E_FAIL);
  EXPECT_EQ(manager.GetTicket(kTicketPage, nullptr), E_POINTER);

  // The page level needs its document level: not there before EnsureTickets.
  EXPECT_EQ(manager.MergeTicket(kTicketPage, Ticket(Option("psk:PageOutputColor", "psk:Color"))), E_PENDING);
  ASSERT_EQ(manager.MergeTicket(kTicketJob, Ticket(Option("psk:JobCollateAllDocuments", "psk:Collated"))), S_OK);
  // No document or page ticket was merged, yet asking for the page level succeeds and shows base
  // and job entries together. The page merge that gave E_PENDING a moment ago succeeds after this
  // call, so moving the call changes the results.
  ASSERT_EQ(manager.GetTicket(kTicketPage, &out), S_OK);
  EXPECT_EQ(FeatureOption(out, "PageOutputColor"), "Grayscale") << "inherited from the base";
  EXPECT_EQ(FeatureOption(out, "JobCollateAllDocuments"), "Collated") << "inherited from the job";
  // Keeps the text of the page ticket as inherited, to compare with the one read after the job
  // ticket is replaced.
  const std::string document = SaveTicketDocument(out);

  ASSERT_EQ(manager.MergeTicket(kTicketPage, Ticket(Option("psk:PageOutputColor", "psk:Color"))), S_OK);
  ASSERT_EQ(manager.GetTicket(kTicketPage, &out), S_OK);
  EXPECT_EQ(FeatureOption(out, "PageOutputColor"), "Color");
  // Reads one level up after the page merge: had the levels shared one document, the page's Color
  // would show here too.
  ASSERT_EQ(manager.GetTicket(kTicketDocument, &out), S_OK);
  EXPECT_EQ(FeatureOption(out, "PageOutputColor"), "Grayscale") << "the page's merge stays on the page";

  // A new job ticket drops the levels below it.
  ASSERT_EQ(manager.MergeTicket(kTicketJob, Ticket(Option("psk:PageOutputColor", "psk:Color"))), S_OK);
  ASSERT_EQ(manager.GetTicket(kTicketPage, &out), S_OK);
  EXPECT_EQ(FeatureOption(out, "PageOutputColor"), "Color");
  // The new job ticket is merged over the base and not over the former job ticket, so Collated,
  // which came from the former one alone, is gone.
  EXPECT_EQ(FeatureOption(out, "JobCollateAllDocuments"), "-");
  EXPECT_NE(SaveTicketDocument(out), document);
}

// Two kinds of refusal are told apart: text that does not load as XML gives E_FAIL, while
// well-formed XML with the wrong root name, namespace or version gives E_PRINTTICKET_FORMAT.
TEST(TicketManager, OpenRefusesMissingPiecesAndBadXml) {
  CPrintTicketManager manager;
  EXPECT_EQ(manager.Open(nullptr, u"Printer"), E_POINTER);
  ComPtr<IPrintReadStream> stream;
  // Three 'x' bytes make a stream that can be read but is no XML, so the pointer and printer name
  // checks can be tried with a valid stream before its content matters.
  auto bytes = std::make_shared<const std::vector<BYTE>>(3, BYTE('x'));
  ASSERT_EQ(ze::xps::CreateMemoryReadStream(bytes, stream.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(manager.Open(stream.Get(), u""), E_INVALIDARG);
  EXPECT_EQ(manager.Open(stream.Get(), u"Printer"), E_FAIL);
  const std::string with_dtd = "<!DOCTYPE x [<!ENTITY e \"boom\">]>" + TicketXml("");
  EXPECT_EQ(OpenWith(manager, with_dtd), E_FAIL) << "a ticket never carries a DTD";
  // XML that is no print ticket of version 1.
  for (const std::string& other :
       {std::string("<foo/>"),
        std::string("<psf:PrintTicket xmlns:psf=\"urn:elsewhere\" version=\"1\"/>"),
        std::string("<psf:PrintCapabilities xmlns:psf=\"http://schemas.microsoft.com/windows/2003/08/printing/"
                    "printschemaframework\" version=\"1\"/>"),
        std::string("<psf:PrintTicket xmlns:psf=\"http://schemas.microsoft.com/windows/2003/08/printing/"
                    "printschemaframework\" version=\"2\"/>")}) {
    SCOPED_TRACE(other);
    EXPECT_EQ(OpenWith(manager, other), E_PRINTTICKET_FORMAT);
    TicketDocument out;
    // The same manager serves each case, so E_PENDING also shows that no earlier refused ticket
    // was left behind in it.
    EXPECT_EQ(manager.GetTicket(kTicketJob, &out), E_PENDING) << "no base ticket is kept";
  }
}

// ---- page set-up ----

struct SetupCase {
  // Paper sizes and the threshold are in micrometres, while the expected margins and printable
  // sizes are in pixels at the resolution finally chosen.
  const char* name;
  std::string ticket;
  DWORD fall_down;                  // micrometres, 0 none
  std::vector<BYTE> rotation;       // RotationInfo records
  LONG x_resolution, y_resolution;
  LONG margin_x, margin_y;
  LONG printable_width, printable_height;
  DWORD bits;
};

// Builds a 72-byte record with 64 zero bytes, then value and paper as little-endian 32-bit numbers
// at offsets 64 and 68. Record(1, 9) thus has byte 64 set to 1 and byte 68 set to 9.
std::vector<BYTE> Record(DWORD value, DWORD paper) {
  std::vector<BYTE> r(72, 0);
  for (int i = 0; i < 4; ++i) r[64 + i] = BYTE(value >> (8 * i)), r[68 + i] = BYTE(paper >> (8 * i));
  return r;
}

TEST(PageSetup, PaperResolutionMarginsAndRotation) {
  const std::string a4 = MediaSize("psk:ISOA4", "210000", "297000");
  const std::string letter = MediaSize("psk:NorthAmericaLetter", "215900", "279400");
  // The factor 6/254 is 600 dots per inch over 25400 micrometres per inch. Each axis uses its own
  // resolution: at 1200 x 600, A4 is 12 x 210000 / 254 - 2 x 200 = 9521 wide but still 6815 high.
  // Rotation swaps the two to 6815 by 4760, and only when the record's paper matches. A4's 297000
  // exceeds the threshold 296000, so 1200 at 2 bits drops to 600 at 1 bit; 300000 leaves it alone.
  // Without a media size the A4 numbers are expected.
  const SetupCase cases[] = {
      // 6 x 210000 / 254 - 2 x 100 = 4760; 6 x 297000 / 254 - 200 = 6815
      {"a4_600", a4 + Resolution(600, 600, 2), 0, {}, 600, 600, 100, 100, 4760, 6815, 1},
      {"letter_600_2bit", letter + Resolution(600, 600, 4), 0, {}, 600, 600, 100, 100, 4900, 6400, 2},
      {"a4_1200x600", a4 + Resolution(1200, 600, 2), 0, {}, 1200, 600, 200, 100, 9521, 6815, 1},
      {"a4_rotated", a4 + Resolution(600, 600, 2), 0, Record(1, 9), 600, 600, 100, 100, 6815, 4760, 1},
      {"a4_other_paper_rotated", a4 + Resolution(600, 600, 2), 0, Record(1, 1), 600, 600, 100, 100, 4760, 6815, 1},
      {"taller_than_the_fall_down_threshold", a4 + Resolution(1200, 1200, 4), 296000, {}, 600, 600, 100, 100, 4760,
       6815, 1},
      {"within_the_fall_down_threshold", a4 + Resolution(1200, 1200, 4), 300000, {}, 1200, 1200, 200, 200, 9521,
       13631, 2},
      {"no_media_size", Resolution(600, 600, 2), 0, {}, 600, 600, 100, 100, 4760, 6815, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // New settings for each case make its page a first page; reused ones would compare with the
    // previous case and leave flags unset.
    FilterSettings s;
    s.fall_down_threshold = c.fall_down;
    s.rotation = FeedRecords(c.rotation);
    DWORD sheet_side = 0;
    s.ReadPageSettings(Ticket(c.ticket), &sheet_side);
    // Masking lets further flags be set as well; the test asks just that no first-page flag is
    // missing.
    EXPECT_EQ(s.page.flags & kPageFlagsFirstPage, kPageFlagsFirstPage);
    PageRenderParams render;
    PageColorParams color;
    // SetupPage works from what ReadPageSettings stored in the settings, so it has to come second.
    ASSERT_TRUE(s.SetupPage(&render, &color));
    EXPECT_EQ(render.x_resolution, c.x_resolution);
    EXPECT_EQ(render.y_resolution, c.y_resolution);
    EXPECT_EQ(render.x_margin, c.margin_x);
    EXPECT_EQ(render.y_margin, c.margin_y);
    EXPECT_EQ(render.printable_width, c.printable_width);
    EXPECT_EQ(render.printable_height, c.printable_height);
    EXPECT_EQ(s.page.bits_per_pixel, c.bits);
  }
}

TEST(PageSetup, ASecondPageWithTheSameSettingsNeedsNoBlock) {
  FilterSettings s;
  const TicketDocument a4 = Ticket(MediaSize("psk:ISOA4", "210000", "297000"));
  DWORD sheet_side = 0;
  s.ReadPageSettings(a4, &sheet_side);
  // Plays the part of the filter, which counts the page on the sheet between two reads of page
  // settings.
  sheet_side = 1;
  s.ReadPageSettings(a4, &sheet_side);
  EXPECT_EQ(s.page.flags, 0u);
  s.ReadPageSettings(Ticket(MediaSize("psk:NorthAmericaLetter", "215900", "279400")), &sheet_side);
  // A changed paper size raises this one flag and none of the others a first page has, so equality
  // is checked here and not a mask.
  EXPECT_EQ(s.page.flags, kPageFlagNewBlock);
  EXPECT_EQ(sheet_side, 0u) << "a new block starts the sheet count again";
}

}  // namespace
}  // namespace zepxps

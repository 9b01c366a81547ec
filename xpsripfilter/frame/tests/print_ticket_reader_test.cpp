/*
 * Builds small print tickets as XML text and checks what CPrintTicketReader answers for them. The
 * fixture's helpers make the features, options, scored properties and parameters, Ticket turns
 * them into a document, and the reader's getters fill output variables and return a status. Those
 * variables mostly start at values no ticket setting would give, which shows whether a getter
 * wrote a default or left its output alone. That differs between getters when a setting is not
 * found, so callers cannot rely on one rule.
 */
#include "xpsripfilter/frame/print_ticket_reader.h"

#include <gtest/gtest.h>

#include <cstring>

#include "xpsripfilter/frame/tests/ticket_fixture.h"

namespace zepxps {
namespace {

using namespace testing;

// The size is taken as a whole or not at all: the "no height" ticket has a width of 148000, yet
// index, width and height all come back as the defaults 1, 210000 and 297000, along with the
// not-found status. An option name outside the table is no failure: ISOB9 gets index 43 and keeps
// the ticket's own measurements.
TEST(PrintTicketReader, MediaSizeTable) {
  struct Case {
    const char* name;
    std::string body;
    DWORD index, width, height;
    HRESULT hr;
  };
  const Case cases[] = {
      {"keywords prefix", MediaSize("psk:ISOA4", "210000", "297000"), 1, 210000, 297000, S_OK},
      {"private prefix", MediaSize("ns0000:ISOA4", "210000", "297000"), 1, 210000, 297000, S_OK},
      {"letter", MediaSize("psk:NorthAmericaLetter", "215900", "279400"), 6, 215900, 279400, S_OK},
      {"not in table", MediaSize("psk:ISOB9", "31000", "44000"), 43, 31000, 44000, S_OK},
      {"no feature", "", 1, 210000, 297000, ZE_E_TICKET_NOT_FOUND},
      {"no height",
       Option("psk:PageMediaSize", "psk:ISOA5", Scored("psk:MediaSizeWidth", "148000")), 1, 210000, 297000,
       ZE_E_TICKET_NOT_FOUND},
      {"option by OptionName value",
       "<psf:Feature name=\"psk:PageMediaSize\">" + Scored("psk:OptionName", "psk:ISOA3", "xsd:QName") +
           Scored("psk:MediaSizeWidth", "297000") + Scored("psk:MediaSizeHeight", "420000") + "</psf:Feature>",
       0, 297000, 420000, S_OK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CPrintTicketReader reader(Ticket(c.body));
    DWORD index = 99, w = 99, h = 99;
    EXPECT_EQ(reader.GetPageMediaSize(&index, &w, &h), c.hr);
    EXPECT_EQ(index, c.index);
    EXPECT_EQ(w, c.width);
    EXPECT_EQ(h, c.height);
  }
  // The index from GetPageMediaSize is not the printer's paper code; this lookup translates it, so
  // index 1 becomes 9 and index 43 becomes 256.
  WORD code = 0;
  LookupPclPaperCode(43, &code);
  EXPECT_EQ(code, 256);
  LookupPclPaperCode(1, &code);
  EXPECT_EQ(code, 9);
}

TEST(PrintTicketReader, WrongPrefixesAreNotFound) {
  // The keywords namespace declared as "k": names written "psk:" do not match.
  CPrintTicketReader reader(Ticket(Option("psk:PageInputBin", "psk:Tray2"), "k"));
  WORD bin = 7;
  // On a miss this getter leaves its output alone, so the caller's 7 survives.
  EXPECT_EQ(reader.GetPageInputBin(&bin), ZE_E_TICKET_NOT_FOUND);
  EXPECT_EQ(bin, 7);
  CPrintTicketReader reader2(Ticket(Option("ns0001:JobTonerSave", "ns0001:On")));
  DWORD toner = 5;
  // The same status comes with a different effect here: the toner getter overwrites the caller's 5
  // with its default 0.
  EXPECT_EQ(reader2.GetJobTonerSave(&toner), ZE_E_TICKET_NOT_FOUND);
  EXPECT_EQ(toner, 0u);
}

// An unknown option and a missing feature need not give the same value. For the first four
// settings the two rows agree, but the layout type is 0 without the feature and 1 for Booklet,
// while PosterPrint gives 2.
TEST(PrintTicketReader, OnOffDefaults) {
  struct Case {
    const char* name;
    std::string body;
    DWORD media_check, toner_save, collate, black_finish, layout, output_color;
  };
  const Case cases[] = {
      {"absent", "", 1, 0, 0, 1, 0, 1},
      {"set",
       Option("ns0000:JobMediaCheck", "ns0000:Off") + Option("ns0000:JobTonerSave", "ns0000:On") +
           Option("psk:JobCollateAllDocuments", "psk:Collated") + Option("ns0000:JobBlackFinish", "ns0000:TrueBlack") +
           Option("ns0000:JobLayoutType", "ns0000:PosterPrint") + Option("psk:PageOutputColor", "psk:Grayscale"),
       0, 1, 1, 3, 2, 0},
      {"names of their own",
       Option("ns0000:JobMediaCheck", "ns0000:Maybe") + Option("ns0000:JobTonerSave", "ns0000:Yes") +
           Option("ns0000:JobBlackFinish", "ns0000:Grey") + Option("ns0000:JobLayoutType", "ns0000:Booklet"),
       1, 0, 0, 1, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CPrintTicketReader r(Ticket(c.body));
    DWORD v = 77;
    r.GetJobMediaCheck(&v); EXPECT_EQ(v, c.media_check);
    r.GetJobTonerSave(&v); EXPECT_EQ(v, c.toner_save);
    r.GetJobCollate(&v); EXPECT_EQ(v, c.collate);
    r.GetJobBlackFinish(&v); EXPECT_EQ(v, c.black_finish);
    r.GetJobLayoutType(&v); EXPECT_EQ(v, c.layout);
    r.GetPageOutputColor(&v); EXPECT_EQ(v, c.output_color);
  }
}

// The duplex value combines two features. Without a layout type the getter reports not found and
// leaves the 9 in place, although the ticket asks for two sides. With one, the same long-edge
// option reads as 2 for Booklet and 1 for Normal.
TEST(PrintTicketReader, DuplexNeedsTheLayoutFeature) {
  const std::string duplex = Option("psk:JobDuplexAllDocumentsContiguously", "psk:TwoSidedLongEdge");
  DWORD v = 9;
  CPrintTicketReader no_layout(Ticket(duplex));
  EXPECT_EQ(no_layout.GetJobDuplex(&v), ZE_E_TICKET_NOT_FOUND);
  EXPECT_EQ(v, 9u);
  CPrintTicketReader booklet(Ticket(duplex + Option("ns0000:JobLayoutType", "ns0000:Booklet")));
  EXPECT_EQ(booklet.GetJobDuplex(&v), S_OK);
  EXPECT_EQ(v, 2u);
  CPrintTicketReader normal(Ticket(duplex + Option("ns0000:JobLayoutType", "ns0000:Normal")));
  EXPECT_EQ(normal.GetJobDuplex(&v), S_OK);
  EXPECT_EQ(v, 1u);
}

TEST(PrintTicketReader, ParametersAndReferences) {
  // The copies text has a leading blank and a trailing letter, and still reads as 3. The pages per
  // sheet come through a reference to a parameter that stands later in the ticket, so the answer
  // is its 4 and not anything derived from the option name Two.
  CPrintTicketReader r(Ticket(
      Param("psk:JobCopiesAllDocuments", " 3x", "xsd:integer") + Param("ns0000:JobSourceOption", "258") +
      Option("psk:JobNUpAllDocumentsContiguously", "psk:Two",
             "<psf:ScoredProperty name=\"psk:PagesPerSheet\"><psf:ParameterRef name=\"ns0000:Pages\"/>"
             "</psf:ScoredProperty>") +
      Param("ns0000:Pages", "4", "xsd:integer")));
  DWORD v = 0;
  EXPECT_EQ(r.GetJobCopies(&v), S_OK); EXPECT_EQ(v, 3u);
  EXPECT_EQ(r.GetJobSourceOption(&v), S_OK); EXPECT_EQ(v, 258u);
  EXPECT_EQ(r.GetPagesPerSheet(&v), S_OK); EXPECT_EQ(v, 4u);
  EXPECT_EQ(r.GetJobCopies(nullptr), E_POINTER);
  std::string text;
  EXPECT_EQ(r.GetParameterInit("JobCopiesAllDocuments", "", &text), E_INVALIDARG) << "no namespace";
}

TEST(PrintTicketReader, ColorMatchingAndAppearanceBlocks) {
  // A block is hex text that opens with a four-byte length counting itself: E8 is 232, that is 4
  // plus 228 data bytes, and 14 is 20, that is 4 plus 16.
  std::string full = "000000E8", part = "00000014";
  for (int i = 0; i < 228; ++i) full += "A5";
  for (int i = 0; i < 16; ++i) part += "0f";
  struct Case {
    const char* name;
    std::string option, nv, nt;
    DWORD code;
    BYTE nv0, nv16, nt0;
  };
  // A block that cannot be read leaves its array at the 0xEE fill without failing the call. That
  // covers fewer bytes than the length promises, a digit that is not hex, a text too short for the
  // length field, and a length of 3, below the field's own size. A length of exactly 4 is valid
  // and holds no data, so the array is zeroed.
  const Case cases[] = {
      {"full and partial", "ns0000:sRGB", full, part, 65, 0xA5, 0xA5, 0x0F},
      {"user defined, short value left", "ns0000:UserDefined", "0000001400", part, 3, 0xEE, 0xEE, 0x0F},
      {"bad hex", "ns0000:Auto", "000000140G", "0000000", 0, 0xEE, 0xEE, 0xEE},
      {"length 4 gives zeros", "ns0000:Disabled", "00000004", "00000003", 2, 0, 0, 0xEE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CPrintTicketReader r(Ticket(Option("ns0000:JobColorMatching", c.option,
                                       Scored("ns0000:ColorAppearanceNV", c.nv, "xsd:string") +
                                           Scored("ns0000:ColorAppearanceNT", c.nt, "xsd:string"))));
    BYTE nv[228], nt[228];
    std::memset(nv, 0xEE, sizeof nv), std::memset(nt, 0xEE, sizeof nt);
    DWORD code = 99;
    EXPECT_EQ(r.GetJobColorMatching(&code, nv, nt), S_OK);
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(nv[0], c.nv0);
    EXPECT_EQ(nv[16], c.nv16);
    EXPECT_EQ(nt[0], c.nt0);
    if (c.code == 65) { EXPECT_EQ(nt[16], 0); }  // 16 data bytes, then zeros
  }
  // With no feature at all the code is still set, to 0, but the caller's array keeps its first
  // byte.
  CPrintTicketReader absent(Ticket(""));
  BYTE nv[228] = {1}, nt[228] = {2};
  DWORD code = 9;
  absent.GetJobColorMatching(&code, nv, nt);
  EXPECT_EQ(code, 0u);
  EXPECT_EQ(nv[0], 1);
}

TEST(PrintTicketReader, Base64Blobs) {
  struct Case {
    const char* text;
    std::vector<BYTE> bytes;
  };
  // An unfinished last group adds nothing: the six characters of QUJDRA give only the three bytes
  // of the first four.
  const Case cases[] = {
      {"QQ==", {'A'}}, {"QUJD", {'A', 'B', 'C'}}, {"QUI=", {'A', 'B'}}, {"", {}}, {"QUJDRA", {'A', 'B', 'C'}},
      {"AAAA", {}},  // real trailing zeros go with the filler
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The old content must be replaced, not appended to; even the empty text has to clear these
    // two bytes and set the length to 0.
    std::vector<BYTE> block{9, 9};
    DWORD length = 99;
    EXPECT_EQ(CPrintTicketQuery::DecodeBase64Blob(c.text, &block, &length), S_OK);
    EXPECT_EQ(block, c.bytes);
    EXPECT_EQ(length, c.bytes.size());
  }
  CPrintTicketReader r(Ticket(Param("ns0000:JobInfoPJL", "QEBQSkwK")));
  std::vector<BYTE> block;
  DWORD length = 0;
  EXPECT_EQ(r.GetJobInfoPjl(&block, &length), S_OK);
  EXPECT_EQ(std::string(block.begin(), block.end()), "@@PJL\n");
}

TEST(PrintTicketReader, ConstructionFailures) {
  // The braces matter: with round brackets this statement would declare a function named
  // TicketDocument, and no reader would be constructed.
  EXPECT_THROW(CPrintTicketReader{TicketDocument()}, CXDException);
  const std::string not_ticket = "<a/>";
  EXPECT_THROW(CPrintTicketReader(LoadTicketDocument(not_ticket.data(), not_ticket.size())), CXDException);
  // Loading reports failure through an empty document, not an exception. The unclosed element
  // fails this way, and so does the next text, which is well formed but carries a document type
  // declaration.
  EXPECT_FALSE(LoadTicketDocument("<a>", 3));
  const std::string dtd = "<!DOCTYPE a [<!ENTITY x \"y\">]><a>&x;</a>";
  EXPECT_FALSE(LoadTicketDocument(dtd.data(), dtd.size()));
}

TEST(PrintTicketReader, TextToInt) {
  // Leading blanks and a sign are accepted and reading stops at the first character that is no
  // digit. Text without digits gives 0, and a number too large for 32 bits is held at the maximum
  // instead of wrapping.
  EXPECT_EQ(TicketTextToInt("  -12ab"), -12);
  EXPECT_EQ(TicketTextToInt("+7"), 7);
  EXPECT_EQ(TicketTextToInt("x"), 0);
  EXPECT_EQ(TicketTextToInt("99999999999"), INT32_MAX);
}

}  // namespace
}  // namespace zepxps

namespace zepxps::testing {

// The private settings are found by their namespace, under whatever prefix
// the ticket binds it to; a prefix bound to another namespace is not ours,
// even when it is the print system's usual "ns0000".
TEST(PrintTicketReader, PrivateNamesByTheirNamespace) {
  const std::string priv = printschema::kPrivateNsUtf8;
  const std::string head =
      "<psf:PrintTicket xmlns:psf=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework\" "
      "xmlns:psk=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemakeywords\" ";
  struct Case {
    const char* what;
    std::string declarations, prefix;
    DWORD toner;
    HRESULT hr;
  } cases[] = {
      {"a foreign ns0000 and ours at ns0001", "xmlns:ns0000=\"urn:foreign\" xmlns:ns0001=\"" + priv + "\"", "ns0001", 1, S_OK},
      {"ours under a name of its own", "xmlns:zz=\"" + priv + "\"", "zz", 1, S_OK},
      {"ours as the default namespace", "xmlns=\"" + priv + "\"", "", 1, S_OK},
      {"ns0000 bound to another namespace", "xmlns:ns0000=\"urn:older\"", "ns0000", 0, ZE_E_TICKET_NOT_FOUND},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // For the default namespace the names are written bare, without a colon, and must still
    // resolve to the private namespace.
    const std::string q = c.prefix.empty() ? "" : c.prefix + ":";
    const std::string xml = head + c.declarations + " version=\"1\">" + Option(q + "JobTonerSave", q + "On") +
                            "</psf:PrintTicket>";
    CPrintTicketReader reader(LoadTicketDocument(xml.data(), xml.size()));
    DWORD toner = 7;
    EXPECT_EQ(reader.GetJobTonerSave(&toner), c.hr);
    EXPECT_EQ(toner, c.toner);
  }
}

// A prefix declared on the element itself (as a merged ticket's entries
// carry theirs) counts where it is declared, and only there.
TEST(PrintTicketReader, BindingsInScopeOfEachElement) {
  const std::string psk = "http://schemas.microsoft.com/windows/2003/08/printing/printschemakeywords";
  // The second feature uses abc after the element that declared it has closed, so its name
  // resolves to nothing even though its option is written with a valid prefix.
  CPrintTicketReader reader(Ticket(
      "<psf:Feature xmlns:abc=\"" + psk + "\" name=\"abc:PageOutputColor\"><psf:Option name=\"abc:Grayscale\"/></psf:Feature>"
      "<psf:Feature name=\"abc:JobCollateAllDocuments\"><psf:Option name=\"psk:Collated\"/></psf:Feature>"
      "<psf:ParameterInit xmlns:k=\"" + psk + "\" name=\"k:JobCopiesAllDocuments\"><psf:Value>4</psf:Value></psf:ParameterInit>"));
  DWORD v = 9;
  EXPECT_EQ(reader.GetPageOutputColor(&v), S_OK);
  EXPECT_EQ(v, 0u) << "grey";
  EXPECT_EQ(reader.GetJobCollate(&v), ZE_E_TICKET_NOT_FOUND) << "abc is not bound at the second feature";
  EXPECT_EQ(reader.GetJobCopies(&v), S_OK);
  EXPECT_EQ(v, 4u);
}

}  // namespace zepxps::testing

// The XPS package reader and the part objects the pipeline hands a filter.

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/com/bstr.h"
#include "platform/pipeline/xps_package.h"
#include "platform/pipeline/xps_parts.h"
#include "platform/strings/wide.h"
#include "platform/tests/pipeline_fixture.h"

namespace ze::xps {
namespace {

using test::kOpenXpsNamespaces;
using test::kXpsNamespaces;
using test::StandardPackage;

// Collects a stream until it reports the end or a read yields nothing. The count is reset each
// round, so a failing read that leaves it untouched ends the loop instead of repeating forever.
std::string ReadAll(IPrintReadStream* stream) {
  std::string out;
  char buf[7];  // small on purpose: reads cross piece boundaries
  for (;;) {
    ULONG n = 0;
    BOOL eof = FALSE;
    EXPECT_EQ(stream->ReadBytes(buf, sizeof buf, &n, &eof), S_OK);
    out.append(buf, n);
    if (eof || n == 0) break;
  }
  return out;
}

std::string UriOf(IPartBase* part) {
  ZeBstr uri;
  EXPECT_EQ(part->GetUri(uri.ReleaseAndGetAddressOf()), S_OK);
  return Utf16ToUtf8(uri.Get());
}

// Gives "-" for a part without a ticket, otherwise the ticket's name, "=" and the text of the XML
// comment inside it. That text is a marker telling the tickets apart, so a mix-up between parts
// shows in the compared line.
template <class T>
std::string TicketOf(T* part) {
  ComPtr<IPartPrintTicket> ticket;
  HRESULT hr = part->GetPrintTicket(ticket.ReleaseAndGetAddressOf());
  // Having no ticket is an expected answer, so it is handled before the success check.
  if (hr == ZE_E_ELEMENT_NOT_FOUND) return "-";
  EXPECT_EQ(hr, S_OK);
  ComPtr<IPrintReadStream> stream;
  EXPECT_EQ(ticket->GetStream(stream.ReleaseAndGetAddressOf()), S_OK);
  std::string xml = ReadAll(stream.Get());
  size_t a = xml.find("<!--"), b = xml.find("-->");
  // Skips the four characters of the opening mark. In "<!--job-->" a is 0 and b is 7, so three
  // characters from position 4 give "job".
  return UriOf(ticket.Get()) + "=" + xml.substr(a + 4, b - a - 4);
}

// One line per part in the order the reader hands them out.
std::vector<std::string> Walk(IXpsDocumentProvider* provider) {
  std::vector<std::string> lines;
  // The bound keeps a provider that never signals its end from hanging the test; it would show up
  // as a list of 100 lines instead.
  for (int guard = 0; guard < 100; ++guard) {
    ComPtr<IUnknown> part;
    EXPECT_EQ(provider->GetXpsPart(part.ReleaseAndGetAddressOf()), S_OK);
    if (!part) break;
    ComPtr<IXpsDocument> xps;
    ComPtr<IFixedDocumentSequence> seq;
    ComPtr<IFixedDocument> doc;
    ComPtr<IFixedPage> page;
    // Interfaces are tried in turn and the first that answers names the part. The smart pointers
    // are declared inside the loop, so nothing from the previous part can carry over.
    if (SUCCEEDED(part.As(xps))) lines.push_back("xps");
    else if (SUCCEEDED(part.As(seq))) lines.push_back("seq " + UriOf(seq.Get()) + " " + TicketOf(seq.Get()));
    else if (SUCCEEDED(part.As(doc))) lines.push_back("doc " + UriOf(doc.Get()) + " " + TicketOf(doc.Get()));
    else if (SUCCEEDED(part.As(page))) lines.push_back("page " + UriOf(page.Get()) + " " + TicketOf(page.Get()));
    else lines.push_back("other");
  }
  return lines;
}

// The name goes into both the package file name and the test name, so it must be unique and made
// of characters a test name allows.
struct NamespaceCase {
  const char* name;
  test::Namespaces ns;
};

class PackageOrder : public ::testing::TestWithParam<NamespaceCase> {};

TEST_P(PackageOrder, PartsComeInDocumentOrderWithTheirTickets) {
  // The case name in the file name keeps the two runs from writing to the same package.
  std::string path = StandardPackage(GetParam().ns).Write(std::string("order_") + GetParam().name + ".xps");
  std::shared_ptr<Package> package;
  std::string message;
  ASSERT_EQ(Package::Open(path, &package, &message), S_OK) << message;
  ComPtr<IXpsDocumentProvider> provider;
  ASSERT_EQ(CreateDocumentProvider(package, provider.ReleaseAndGetAddressOf()), S_OK);
  // Depth-first order: each document is followed by its own pages before the next document starts.
  // The second page and the whole second document have no ticket and must show "-" rather than
  // inherit one from the part above.
  std::vector<std::string> expected = {
      "xps",
      "seq /FixedDocSeq.fdseq /Metadata/Job_PT.xml=job",
      "doc /Documents/1/FixedDoc.fdoc /Metadata/Doc1_PT.xml=doc1",
      "page /Documents/1/Pages/1.fpage /Documents/1/Metadata/Page1_PT.xml=page1",
      "page /Documents/1/Pages/2.fpage -",
      "doc /Documents/2/FixedDoc.fdoc -",
      "page /Documents/2/Pages/1.fpage -",
  };
  EXPECT_EQ(Walk(provider.Get()), expected);
  // The end stays the end.
  ComPtr<IUnknown> after;
  // Reading again after the end must succeed with a null part, not fail or start over.
  EXPECT_EQ(provider->GetXpsPart(after.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_FALSE(after);
}

INSTANTIATE_TEST_SUITE_P(BothNamespaces, PackageOrder,
                         ::testing::Values(NamespaceCase{"xps", kXpsNamespaces}, NamespaceCase{"openxps", kOpenXpsNamespaces}),
                         [](const auto& info) { return std::string(info.param.name); });

class PackageParts : public ::testing::Test {
 protected:
  // Leaves page_ at the first page of document 1, the part against which the tests resolve their
  // relative names.
  void SetUp() override {
    std::string message;
    ASSERT_EQ(Package::Open(StandardPackage(kXpsNamespaces).Write("parts.xps"), &package_, &message), S_OK) << message;
    ComPtr<IUnknown> unknown;
    // The spelling differs in case from the stored name, so this also checks that part lookup
    // ignores case.
    ASSERT_EQ(OpenPackagePart(package_, "/documents/1/PAGES/2.fpage", unknown.ReleaseAndGetAddressOf()), S_OK);
    ASSERT_EQ(unknown.As(page_), E_NOINTERFACE);  // a plain part, not the pipeline's page object
    ComPtr<IXpsDocumentProvider> provider;
    ASSERT_EQ(CreateDocumentProvider(package_, provider.ReleaseAndGetAddressOf()), S_OK);
    // The fourth part handed out is the page: package, sequence, document 1, page 1. Each call
    // releases the part before it, so only the last one stays in the variable.
    for (int i = 0; i < 4; ++i) ASSERT_EQ(provider->GetXpsPart(unknown.ReleaseAndGetAddressOf()), S_OK);
    ASSERT_EQ(unknown.As(page_), S_OK);  // page 1 of document 1
  }
  std::shared_ptr<Package> package_;
  ComPtr<IFixedPage> page_;
};

TEST_F(PackageParts, InterleavedPiecesReadAsOnePart) {
  ComPtr<IUnknown> unknown;
  // Relative to /Documents/1/Pages/1.fpage this names /Documents/1/Pages/2.fpage, which the
  // standard package stores as several pieces. The stream must join them without a seam.
  ASSERT_EQ(page_->GetPagePart(u"2.fpage", unknown.ReleaseAndGetAddressOf()), S_OK);
  ComPtr<IPartBase> part;
  ASSERT_EQ(unknown.As(part), S_OK);
  ComPtr<IPrintReadStream> stream;
  ASSERT_EQ(part->GetStream(stream.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(ReadAll(stream.Get()), test::Page("page2"));
}

TEST_F(PackageParts, PagePartsResolveRelativeAndAbsoluteNames) {
  // Each row pairs a reference as markup might spell it with the part name expected back. The rows
  // cover climbing three folders to the root, a difference in case, a "#0" fragment that is
  // dropped and "%2E" decoded to a dot. The name returned is the stored spelling, so photo.jpg
  // comes back as Photo.JPG.
  struct Case {
    const char16_t* uri;
    const char* name;
    const char* content_type;  // for images and fonts
    bool image, font, profile;
  } cases[] = {
      {u"../../../Resources/Image1.png", "/Resources/Image1.png", "image/png", true, false, false},
      {u"/Resources/photo.jpg", "/Resources/Photo.JPG", "image/jpeg", true, false, false},
      {u"/Resources/Fonts/0C73B1F2-2B0B-4D57-92B0-23F4D3A46F8A.odttf#0", "/Resources/Fonts/0C73B1F2-2B0B-4D57-92B0-23F4D3A46F8A.odttf",
       "application/vnd.ms-package.obfuscated-opentype", false, true, false},
      {u"/Resources/Profile%2Eicc", "/Resources/Profile.icc", "", false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ComPtr<IUnknown> unknown;
    ASSERT_EQ(page_->GetPagePart(c.uri, unknown.ReleaseAndGetAddressOf()), S_OK);
    ComPtr<IPartBase> base;
    ASSERT_EQ(unknown.As(base), S_OK);
    EXPECT_EQ(UriOf(base.Get()), c.name);
    ComPtr<IPartImage> image;
    ComPtr<IPartFont> font;
    ComPtr<IPartColorProfile> profile;
    // Comparing with the flag tests absence as well as presence: an image must not also answer as
    // a font or a colour profile.
    EXPECT_EQ(SUCCEEDED(unknown.As(image)), c.image);
    EXPECT_EQ(SUCCEEDED(unknown.As(font)), c.font);
    EXPECT_EQ(SUCCEEDED(unknown.As(profile)), c.profile);
    ZeBstr type;
    if (image) {
      ASSERT_EQ(image->GetImageProperties(type.ReleaseAndGetAddressOf()), S_OK);
      EXPECT_EQ(Utf16ToUtf8(type.Get()), c.content_type);
    }
    if (font) {
      // Starts at a different value from the expected one, so the check below passes only if the
      // call sets it.
      EXpsFontOptions options = Font_Normal;
      ASSERT_EQ(font->GetFontProperties(type.ReleaseAndGetAddressOf(), &options), S_OK);
      EXPECT_EQ(Utf16ToUtf8(type.Get()), c.content_type);
      EXPECT_EQ(options, Font_Obfusticate);
    }
  }
  ComPtr<IUnknown> missing;
  EXPECT_EQ(page_->GetPagePart(u"../../../Resources/Nothing.png", missing.ReleaseAndGetAddressOf()), ZE_E_ELEMENT_NOT_FOUND);
  // The page lies three folders deep, so five steps up would leave the package. This gets the same
  // answer as a part that does not exist, and so does the web address below.
  EXPECT_EQ(page_->GetPagePart(u"../../../../../etc/passwd", missing.ReleaseAndGetAddressOf()), ZE_E_ELEMENT_NOT_FOUND);
  EXPECT_EQ(page_->GetPagePart(u"http://example.com/a.png", missing.ReleaseAndGetAddressOf()), ZE_E_ELEMENT_NOT_FOUND);
  // One pointer serves all three failed lookups and must still be null after the last.
  EXPECT_FALSE(missing);
}

TEST_F(PackageParts, ReadStreamSeeksLikeAFile) {
  ComPtr<IPrintReadStream> stream;
  ASSERT_EQ(page_->GetStream(stream.ReleaseAndGetAddressOf()), S_OK);
  std::string page = test::Page("page1");
  ULONGLONG pos = 0;
  // The second argument is the origin: 0 for the start, 1 for the current position, 2 for the end.
  ASSERT_EQ(stream->Seek(0, 2, &pos), S_OK);
  EXPECT_EQ(pos, page.size());
  // Five bytes back from the end leaves fewer than the eight asked for, so the read must return
  // five and report the end in the same call.
  ASSERT_EQ(stream->Seek(-5, 1, &pos), S_OK);
  char tail[8] = {};
  ULONG n = 0;
  BOOL eof = FALSE;
  ASSERT_EQ(stream->ReadBytes(tail, sizeof tail, &n, &eof), S_OK);
  EXPECT_EQ(std::string(tail, n), page.substr(page.size() - 5));
  EXPECT_TRUE(eof);
  // A position before the start is refused, while one past the end is accepted and only makes the
  // next read return zero bytes.
  EXPECT_EQ(stream->Seek(-1, 0, &pos), E_INVALIDARG);
  EXPECT_EQ(stream->Seek(1 << 20, 0, &pos), S_OK);
  ASSERT_EQ(stream->ReadBytes(tail, sizeof tail, &n, &eof), S_OK);
  EXPECT_EQ(n, 0u);
  // The byte count is a required output; without it the caller could not tell how much of the
  // buffer is filled.
  EXPECT_EQ(stream->ReadBytes(tail, sizeof tail, nullptr, &eof), E_POINTER);
}

TEST(BrokenPackages, CorruptPageDataFailsWhenThePageIsRead) {
  test::PackageBuilder builder = StandardPackage(kXpsNamespaces);
  std::string page(4000, ' ');
  uint32_t seed = 12345;  // letters that do not compress away
  // A small repeatable generator, so each run damages the same data. It takes the upper bits
  // because the low bits of such a generator repeat in short cycles. Plain spaces would shrink to
  // a few bytes, and the overwritten range would then spill into the records that follow.
  for (char& c : page) c = static_cast<char>('a' + ((seed = seed * 1103515245u + 12345u) >> 16) % 26);
  builder.Replace("Documents/2/Pages/1.fpage", "<FixedPage>" + page + "</FixedPage>");
  std::string path = builder.Write("corrupt_page.xps");
  std::string bytes;
  {
    // The inner scope closes the reader before the same path is opened for writing.
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  // Overwrite the middle of the page's compressed data (after its local header).
  size_t at = bytes.find("Documents/2/Pages/1.fpage");
  // In a zip the local headers come before the central directory, so the first match is the one in
  // front of the page's data. Without this check a failed search would index far outside the
  // string.
  ASSERT_NE(at, std::string::npos);
  // Starting 100 bytes after the name's first character passes the 25-character name and the end
  // of the header. XOR with a nonzero value changes every byte touched, and the length stays the
  // same, so the offsets in the directory still hold.
  for (size_t i = at + 100; i < at + 400; ++i) bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before the package is opened.
  std::ofstream(path, std::ios::binary) << bytes;

  std::shared_ptr<Package> package;
  std::string message;
  ASSERT_EQ(Package::Open(path, &package, &message), S_OK) << message;  // the structure is intact
  ComPtr<IUnknown> unknown;
  // Getting the part object still works, since the damage only comes to light when its data is
  // unpacked.
  ASSERT_EQ(OpenPackagePart(package, "/Documents/2/Pages/1.fpage", unknown.ReleaseAndGetAddressOf()), S_OK);
  ComPtr<IPartBase> part;
  ASSERT_EQ(unknown.As(part), S_OK);
  ComPtr<IPrintReadStream> stream;
  EXPECT_EQ(part->GetStream(stream.ReleaseAndGetAddressOf()), ZE_E_XPS_NOT_ZIP);
  EXPECT_FALSE(stream);
  std::vector<BYTE> data;
  // The direct read must give the same error as the stream, and adds a message that says what is
  // wrong.
  EXPECT_EQ(package->ReadPart("/Documents/2/Pages/1.fpage", &data, &message), ZE_E_XPS_NOT_ZIP);
  EXPECT_NE(message.find("corrupt zip entry"), std::string::npos) << message;
}

TEST(PartNames, ResolveAgainstTheSourcePart) {
  // References resolve from the folder of the source part. From /Documents/1/FixedDoc.fdoc, two
  // steps up reach the root and give /a.png; a third would leave the package and is refused. An
  // empty reference and one with a scheme are refused too, and a fragment is cut off.
  struct Case {
    const char* source;
    const char* reference;
    const char* expected;  // null: refused
  } cases[] = {
      {"/Documents/1/FixedDoc.fdoc", "Pages/1.fpage", "/Documents/1/Pages/1.fpage"},
      {"/Documents/1/FixedDoc.fdoc", "./Pages/../Pages/1.fpage#frag", "/Documents/1/Pages/1.fpage"},
      {"/Documents/1/FixedDoc.fdoc", "/Resources/a.png", "/Resources/a.png"},
      {"/Documents/1/FixedDoc.fdoc", "../../a.png", "/a.png"},
      {"/Documents/1/FixedDoc.fdoc", "../../../a.png", nullptr},
      {"/Documents/1/FixedDoc.fdoc", "", nullptr},
      {"/Documents/1/FixedDoc.fdoc", "file:///etc/passwd", nullptr},
      {"/Documents/1/FixedDoc.fdoc", "..", "/Documents"},
      {"/a.fdoc", "..", nullptr},
  };
  for (const Case& c : cases) {
    std::string out;
    bool ok = ResolvePartName(c.source, c.reference, &out);
    EXPECT_EQ(ok, c.expected != nullptr) << c.reference;
    // The text is compared only when a name was expected and returned, because comparing a string
    // with a null pointer is undefined.
    if (ok && c.expected) {
      EXPECT_EQ(out, c.expected) << c.reference;
    }
  }
  // Keys fold case and decode percent escapes, so two spellings of one part name meet in the same
  // key.
  EXPECT_EQ(PartKey("/Documents/My%20Page.fpage"), PartKey("/documents/my page.FPAGE"));
}

TEST(BrokenPackages, FailClearly) {
  using test::PackageBuilder;
  using test::Relationships;
  std::string fdseq_rel = kXpsNamespaces.fixed_representation;
  // Each row holds a function that builds its package, so a file is written only when the loop
  // reaches that row. The message fragment separates failures that share an error code.
  struct Case {
    const char* name;
    HRESULT hr;
    const char* message_part;
    std::function<std::string()> make;
  } cases[] = {
      {"missing file", HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), "cannot open",
       [] { return ::testing::TempDir() + "no_such_package.xps"; }},
      {"not a zip", ZE_E_XPS_NOT_ZIP, "not an XPS package",
       [] {
         std::string path = ::testing::TempDir() + "not_a_zip.xps";
         // The file is closed at the end of this statement, so its text is complete before the
         // path is returned.
         std::ofstream(path) << "this is plain text, not a zip archive";
         return path;
       }},
      {"no sequence relationship", ZE_E_XPS_NOT_FOUND, "no fixed document sequence",
       [] { return StandardPackage(kXpsNamespaces).Remove("_rels/.rels").Write("no_rels.xps"); }},
      {"sequence relationship of another kind", ZE_E_XPS_NOT_FOUND, "no fixed document sequence",
       [] {
         // The target is a part that exists; only the relationship type is wrong, which shows that
         // the type decides and not the target.
         return StandardPackage(kXpsNamespaces)
             .Replace("_rels/.rels", Relationships({{"http://example.com/other", "/FixedDocSeq.fdseq"}}))
             .Write("other_rel.xps");
       }},
      {"sequence part missing", ZE_E_XPS_NOT_FOUND, "is missing",
       [] { return StandardPackage(kXpsNamespaces).Remove("FixedDocSeq.fdseq").Write("no_fdseq.xps"); }},
      {"broken relationship target", ZE_E_XPS_NOT_FOUND, "unusable target",
       [fdseq_rel] {
         // A package-level relationship starts at the root, so any step up leaves the package. The
         // part itself is present, and the failure comes from the target alone.
         return StandardPackage(kXpsNamespaces).Replace("_rels/.rels", Relationships({{fdseq_rel, "../../FixedDocSeq.fdseq"}})).Write("escape_rel.xps");
       }},
      {"ticket relationship to a missing part", ZE_E_XPS_NOT_FOUND, "print ticket",
       [] { return StandardPackage(kXpsNamespaces).Remove("Metadata/Doc1_PT.xml").Write("no_ticket.xps"); }},
      {"missing document", ZE_E_XPS_NOT_FOUND, "DocumentReference",
       [] { return StandardPackage(kXpsNamespaces).Remove("Documents/2/FixedDoc.fdoc").Write("no_doc.xps"); }},
      {"missing page", ZE_E_XPS_NOT_FOUND, "PageContent \"Pages/1.fpage\"",
       [] { return StandardPackage(kXpsNamespaces).Remove("Documents/2/Pages/1.fpage").Write("no_page.xps"); }},
      {"page with a gap in its pieces", ZE_E_XPS_NOT_FOUND, "PageContent \"Pages/2.fpage\"",
       [] { return StandardPackage(kXpsNamespaces).Remove("Documents/1/Pages/2.fpage/[1].piece").Write("piece_gap.xps"); }},
      {"page without its last piece", ZE_E_XPS_NOT_FOUND, "PageContent \"Pages/2.fpage\"",
       [] { return StandardPackage(kXpsNamespaces).Remove("Documents/1/Pages/2.fpage/[2].last.piece").Write("piece_end.xps"); }},
      {"document markup not well-formed", ZE_E_XPS_BAD_MARKUP, "FixedDoc.fdoc",
       [] { return StandardPackage(kXpsNamespaces).Replace("Documents/2/FixedDoc.fdoc", "<FixedDocument><PageContent").Write("bad_fdoc.xps"); }},
      {"structure part beyond the size bound", ZE_E_XPS_PART_TOO_LARGE, "larger than",
       [] {
         // The spaces alone fill the bound, and the two tags add 31 bytes, so the part lies just
         // beyond it while its markup stays well-formed.
         std::string huge = "<FixedDocument>" + std::string(kMaxStructurePartSize, ' ') + "</FixedDocument>";
         return StandardPackage(kXpsNamespaces).Replace("Documents/2/FixedDoc.fdoc", huge).Write("huge_fdoc.xps");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::shared_ptr<Package> package;
    std::string message;
    // Missing pages and pieces already fail here, although page data is not unpacked until it is
    // read: opening checks that each referenced page is present, not that its content is intact.
    EXPECT_EQ(Package::Open(c.make(), &package, &message), c.hr);
    // No half-built package may come out of a failed open.
    EXPECT_FALSE(package);
    EXPECT_NE(message.find(c.message_part), std::string::npos) << message;
  }
}

}  // namespace
}  // namespace ze::xps

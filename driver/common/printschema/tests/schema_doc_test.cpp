/*
 * Drives the print-schema document functions with small XML tickets and checks the return codes,
 * the values read and the text of the saved document. A test loads a ticket, attaches a SchemaDoc
 * to it, puts a SchemaDocHold on that, then reads or writes by namespace URI and local name. In
 * these checks 0 means found, 1 means not found, and failures are HRESULTs. The first tests attach
 * with default options; the later ones use generated prefixes, some with an index of the root's
 * children. Base64 encoding and decoding are checked on their own in between.
 */
#include "driver/common/printschema/schema_doc.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/strings/wide.h"

namespace {

using namespace printschema;

// Creates a DOM document and parses UTF-8 text into it. The checks are EXPECT, since ASSERT cannot
// be used in a function that returns a value; a parse failure is therefore reported with the text,
// and the document is returned all the same.
ComPtr<IXMLDOMDocument2> Load(const std::string& xml) {
  ComPtr<IXMLDOMDocument2> doc;
  EXPECT_EQ(ZeCreateDomDocument(IXMLDOMDocument2::iid, reinterpret_cast<void**>(doc.ReleaseAndGetAddressOf())), S_OK);
  std::u16string w = ze::Utf8ToUtf16(xml);
  ZeBstr text(w.c_str());
  VARIANT_BOOL ok = VARIANT_FALSE;
  doc->loadXML(text.Get(), &ok);
  EXPECT_EQ(ok, VARIANT_TRUE) << xml;
  return doc;
}

std::string Xml(IXMLDOMDocument2* doc) {
  ZeBstr xml;
  doc->get_xml(xml.ReleaseAndGetAddressOf());
  return ze::Utf16ToUtf8(xml.Get());
}

// Takes the length from the BSTR itself and turns a null BSTR into an empty string, so a result
// that was never filled in shows up as a failed comparison.
std::string Narrow(BSTR b) { return b ? ze::Utf16ToUtf8(std::u16string_view(b, SysStringLen(b))) : std::string(); }

// The namespace URIs in UTF-8, so that they can be spliced into the XML literals and searched for
// in the saved text.
const std::string kFw = ze::Utf16ToUtf8(kFrameworkNs);
const std::string kKw = ze::Utf16ToUtf8(kKeywordsNs);
const std::string kPriv = ze::Utf16ToUtf8(kPrivateNs);

// A ticket as another writer makes it: other prefixes for every namespace.
std::string ForeignTicket(const std::string& body) {
  // The instance and schema namespaces get the prefixes i and s, so types appear as
  // i:type="s:integer". Code that looked for a literal "xsi:type" or "psk:" would find nothing in
  // such a ticket.
  return "<f:PrintTicket xmlns:f=\"" + kFw + "\" xmlns:k=\"" + kKw + "\" xmlns:dev=\"" + kPriv +
         "\" xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:s=\"http://www.w3.org/2001/XMLSchema\" "
         "version=\"1\">" +
         body + "</f:PrintTicket>";
}

TEST(SchemaDoc, NamesResolveByNamespaceNeverByPrefix) {
  // One feature holds a literal width and a height given only by reference. A second feature has
  // the wanted local name but the wrong namespace, because psk is rebound on that very element.
  auto doc = Load(ForeignTicket(
      "<f:Feature name=\"k:PageMediaSize\"><f:Option name=\"dev:User0000000270\">"
      "<f:ScoredProperty name=\"k:MediaSizeWidth\"><f:Value i:type=\"s:integer\">210000</f:Value></f:ScoredProperty>"
      "<f:ScoredProperty name=\"k:MediaSizeHeight\"><f:ParameterRef name=\"k:Custom\"/></f:ScoredProperty>"
      "</f:Option></f:Feature>"
      // Same local name in another namespace, and a psk prefix bound elsewhere.
      "<f:Feature xmlns:psk=\"urn:other\" name=\"psk:PageOrientation\"><f:Option name=\"k:Landscape\"/></f:Feature>"
      "<f:ParameterInit name=\"k:Custom\"><f:Value i:type=\"s:integer\">297000</f:Value></f:ParameterInit>"));
  // Taken before attaching, so the comparison at the end covers the attach as well as every read.
  const std::string before = Xml(doc.Get());
  SchemaDoc sd;
  ASSERT_EQ(SchemaDocAttach(&sd, doc.Get()), S_OK);
  SchemaDocHold hold(sd);
  ZeBstr option;
  ComPtr<IXMLDOMElement> opt;
  ASSERT_EQ(SchemaGetFeatureOption(&sd, kKeywordsNs, u"PageMediaSize", option.ReleaseAndGetAddressOf(), nullptr,
                                   opt.ReleaseAndGetAddressOf()),
            0);
  // The option's local name comes back without its prefix: "dev:User0000000270" gives
  // "User0000000270".
  EXPECT_EQ(Narrow(option.Get()), "User0000000270");
  ZeBstr width, height;
  EXPECT_EQ(SchemaGetScoredProperty(&sd, opt.Get(), u"MediaSizeWidth", width.ReleaseAndGetAddressOf()), 0);
  EXPECT_EQ(Narrow(width.Get()), "210000");
  // The height has no Value of its own. The lookup follows ParameterRef k:Custom to the
  // ParameterInit of that name under the root and returns its 297000, through the same call that
  // read the literal width.
  EXPECT_EQ(SchemaGetScoredProperty(&sd, opt.Get(), u"MediaSizeHeight", height.ReleaseAndGetAddressOf()), 0);
  EXPECT_EQ(Narrow(height.Get()), "297000");
  // Returns 1 although the text reads "psk:PageOrientation": psk means urn:other on that element.
  // The next two calls ask for names the ticket does not contain and give the same 1.
  EXPECT_EQ(SchemaGetFeatureOption(&sd, kKeywordsNs, u"PageOrientation", option.ReleaseAndGetAddressOf()), 1);
  EXPECT_EQ(SchemaGetFeatureOption(&sd, kKeywordsNs, u"JobInputBin", option.ReleaseAndGetAddressOf()), 1);
  EXPECT_EQ(SchemaGetParameterInit(&sd, kKeywordsNs, u"Missing", option.ReleaseAndGetAddressOf()), 1);
  EXPECT_EQ(Xml(doc.Get()), before);  // reading declares nothing
}

TEST(SchemaDoc, WritesResolveInTheSavedDocumentWhateverItsPrefixes) {
  // psk is bound to a foreign URI and xsd is not declared at all.
  auto doc = Load("<f:PrintTicket xmlns:f=\"" + kFw + "\" xmlns:psk=\"urn:other\" version=\"1\"/>");
  SchemaDoc sd;
  ASSERT_EQ(SchemaDocAttach(&sd, doc.Get()), S_OK);
  {
    SchemaDocHold hold(sd);
    ComPtr<IXMLDOMElement> feature, option;
    // The writes mix a keywords feature, a private option and a keywords parameter, so both
    // namespaces need a prefix that is valid in this document.
    ASSERT_EQ(SchemaAddPickOneFeature(&sd, kKeywordsNs, u"PageOrientation", u"Orientation", feature.ReleaseAndGetAddressOf()), S_OK);
    ASSERT_EQ(SchemaAddOption(&sd, feature.Get(), kPrivateNs, u"Mine", nullptr, option.ReleaseAndGetAddressOf()), S_OK);
    ASSERT_EQ(SchemaAddParameterInit(&sd, kKeywordsNs, u"JobCopiesAllDocuments", u"3"), S_OK);
  }
  const std::string xml = Xml(doc.Get());
  // Read back through a fresh document: every name resolves to its URI.
  auto again = Load(xml);
  // A second SchemaDoc on the reparsed text knows only what was saved. A declaration missing from
  // the text would make these lookups fail, even if the first document still resolved the names in
  // memory.
  SchemaDoc rd;
  ASSERT_EQ(SchemaDocAttach(&rd, again.Get()), S_OK);
  SchemaDocHold hold(rd);
  ZeBstr option, copies;
  ASSERT_EQ(SchemaGetFeatureOption(&rd, kKeywordsNs, u"PageOrientation", option.ReleaseAndGetAddressOf()), 0) << xml;
  EXPECT_EQ(Narrow(option.Get()), "Mine");
  ASSERT_EQ(SchemaGetParameterInit(&rd, kKeywordsNs, u"JobCopiesAllDocuments", copies.ReleaseAndGetAddressOf()), 0) << xml;
  EXPECT_EQ(Narrow(copies.Get()), "3");
  // The private namespace has ns0000 although the keywords name was written first; with default
  // options the numbering of other namespaces starts after it.
  EXPECT_NE(xml.find("xmlns:ns0000=\"" + kPriv + "\""), std::string::npos) << xml;
  EXPECT_NE(xml.find("xmlns:ns0001=\"" + kKw + "\""), std::string::npos) << xml;  // psk was taken
  EXPECT_NE(xml.find("xsi:type=\"xsd:string\""), std::string::npos) << xml;
  // Declared once on the root, not again on every element.
  EXPECT_EQ(xml.find("xmlns:f=", xml.find('>', xml.find("<f:PrintTicket"))), std::string::npos) << xml;
}

TEST(SchemaDoc, ReplacingAFeatureLeavesOneAndNewPrefixesSkipBoundOnes) {
  // ns0001 is bound by the document to an unrelated URI, which makes a hole in the numbering that
  // new prefixes have to step over.
  auto doc = Load("<psf:PrintCapabilities xmlns:psf=\"" + kFw + "\" xmlns:ns0001=\"urn:taken\" version=\"1\"/>");
  SchemaDoc sd;
  ASSERT_EQ(SchemaDocAttach(&sd, doc.Get()), S_OK);
  SchemaDocHold hold(sd);
  // The second pass meets the feature written by the first and must replace it; the count below
  // would be 2 if it were merely appended.
  for (int i = 0; i < 2; ++i) ASSERT_EQ(SchemaAddFeatureWithName(&sd, kKeywordsNs, u"PageResolution", u"R", nullptr), S_OK);
  ZeBstr a, b;
  // Neither URI is bound, so each call has to pick a prefix and declare it. ns0000 and ns0001 are
  // unavailable, which leaves ns0002 for the first and ns0003 for the second.
  ASSERT_EQ(MakeQName(&sd, u"urn:new:a", u"x", a.ReleaseAndGetAddressOf()), S_OK);
  ASSERT_EQ(MakeQName(&sd, u"urn:new:b", u"y", b.ReleaseAndGetAddressOf()), S_OK);
  // The counter starts at 0, ns0000 is the private prefix, ns0001 the document's.
  EXPECT_EQ(Narrow(a.Get()), "ns0002:x");
  EXPECT_EQ(Narrow(b.Get()), "ns0003:y");
  const std::string xml = Xml(doc.Get());
  size_t count = 0;
  for (size_t at = xml.find("name=\"psk:PageResolution\""); at != std::string::npos; at = xml.find("name=\"psk:PageResolution\"", at + 1))
    ++count;
  EXPECT_EQ(count, 1u) << xml;
  // The prefix returned in the name must also be declared in the document, otherwise the name
  // would resolve to nothing once saved.
  EXPECT_NE(xml.find("xmlns:ns0002=\"urn:new:a\""), std::string::npos) << xml;
}

TEST(SchemaDoc, RefusesDocumentsWithoutRootAndOverlongNames) {
  ComPtr<IXMLDOMDocument2> empty;
  ASSERT_EQ(ZeCreateDomDocument(IXMLDOMDocument2::iid, reinterpret_cast<void**>(empty.ReleaseAndGetAddressOf())), S_OK);
  SchemaDoc sd;
  // A document that has never been loaded has no root element. The attach fails with a negative
  // HRESULT and leaves sd.doc null, and the same SchemaDoc is attached successfully further down.
  EXPECT_LT(SchemaDocAttach(&sd, empty.Get()), 0);
  EXPECT_EQ(sd.doc, nullptr);
  EXPECT_EQ(SchemaDocAttach(&sd, nullptr), E_INVALIDARG);
  auto doc = Load("<psf:PrintTicket xmlns:psf=\"" + kFw + "\"/>");
  ASSERT_EQ(SchemaDocAttach(&sd, doc.Get()), S_OK);
  SchemaDocHold hold(sd);
  // One character over the limit is refused; after pop_back the name has exactly kMaxNameChars
  // characters and is accepted, so the limit is inclusive.
  std::u16string huge(kMaxNameChars + 1, u'a');
  ZeBstr q;
  EXPECT_EQ(MakeQName(&sd, kKeywordsNs, huge.c_str(), q.ReleaseAndGetAddressOf()), E_INVALIDARG);
  huge.pop_back();
  EXPECT_EQ(MakeQName(&sd, kKeywordsNs, huge.c_str(), q.ReleaseAndGetAddressOf()), S_OK);
}

TEST(Base64, DecodesAsTheStandardAlphabetSaysAndStopsAtTheCount) {
  std::vector<BYTE> data(300);
  // 37 is odd, so the first 256 entries run through every byte value once: 11, 48, 85 and so on,
  // wrapping at 256 (entry 7 is 270, stored as 14). Every character of the alphabet can thus turn
  // up in the long texts.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<BYTE>(i * 37 + 11);
  // The sizes cover the three endings of a base64 text: 0, 3 and 300 need no padding, 2 and 299
  // need one "=", and 1 needs two.
  for (size_t size : {0u, 1u, 2u, 3u, 299u, 300u}) {
    const std::u16string text = Base64EncodeW(data.data(), size);
    // Every started group of three bytes takes four characters: 0 bytes give 0, 1 byte gives 4,
    // and 299 and 300 bytes both give 400.
    EXPECT_EQ(text.size(), (size + 2) / 3 * 4);
    // Broken every 76 characters, as mail encoders write it.
    std::u16string broken;
    // The last line gets its CR LF too, so the decoder has to skip line breaks at the end as well
    // as between groups. For size 0 the loop does not run and both texts are empty.
    for (size_t i = 0; i < text.size(); i += 76) broken += text.substr(i, 76) + u"\r\n";
    for (const std::u16string& t : {text, broken}) {
      DWORD n = 0;
      // With a null output the call only reports the decoded size in n; that size then serves as
      // the room for the second call.
      ASSERT_EQ(Base64DecodeW(t.c_str(), static_cast<DWORD>(t.size()), nullptr, &n), S_OK);
      ASSERT_EQ(n, size);
      // The extra 0xCC byte lies just past the decoded data, and finding it unchanged shows that
      // nothing was written beyond n. It also keeps the buffer non-empty for size 0, so the second
      // call is a real decode and not another size query.
      std::vector<BYTE> out(n + 1, 0xCC);
      ASSERT_EQ(Base64DecodeW(t.c_str(), static_cast<DWORD>(t.size()), out.data(), &n), S_OK);
      EXPECT_TRUE(std::equal(data.begin(), data.begin() + size, out.begin()));
      EXPECT_EQ(out[size], 0xCC);
    }
  }
  // A count that ends inside a group reads no character past it.
  const std::u16string text = u"TWFu" u"TWFu";
  DWORD n = 0;
  // Six characters are one full group, three bytes, plus "TW", whose 12 bits hold one whole byte:
  // four in all. Reading on to the terminator would give 6.
  Base64DecodeW(text.c_str(), 6, nullptr, &n);
  EXPECT_EQ(n, 4u);
  // Output room is never exceeded.
  BYTE small[2] = {};
  // On input n is the room in the buffer. The text decodes to six bytes, yet the call succeeds and
  // sets n to the two that fit, so a caller cannot tell from S_OK alone that the output is
  // complete.
  n = 2;
  EXPECT_EQ(Base64DecodeW(text.c_str(), 8, small, &n), S_OK);
  EXPECT_EQ(n, 2u);
  EXPECT_EQ(Base64DecodeW(text.c_str(), 8, small, nullptr), E_FAIL);
}

}  // namespace

namespace {

const std::string kXpsNs = "http://schemas.zep-printing.com/print/2008/03/xps";

SchemaDocOptions Generated() {
  SchemaDocOptions o;
  // Must stay the same URI as kXpsNs: the tests widen that constant and pass it as the namespace
  // of their private names, while the attach takes the private namespace from here.
  o.privateNamespace = u"http://schemas.zep-printing.com/print/2008/03/xps";
  o.generatedPrefixes = true;
  return o;
}

// Counts occurrences in the serialized text, which is how the tests tell a replaced element from a
// second copy and a single declaration from a repeated one.
int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// With generated prefixes nothing is assumed: every namespace the document
// leaves unbound gets the next free "ns%.4X", declared once on the root.
TEST(SchemaDocGenerated, PrefixesComeFromTheDocumentOrAreGenerated) {
  const std::u16string priv = ze::Utf8ToUtf16(kXpsNs);
  // Each row varies only the declarations on the root. The expected name shows the choice: the
  // next free number, the prefix already bound to the URI, or no prefix where the URI is the
  // default namespace.
  struct Row {
    const char* what;
    std::string root;  // the document element's declarations
    std::string expectName;
  } rows[] = {
      {"nothing bound", "xmlns:psf=\"" + kFw + "\"", "ns0000:JobMediaCheck"},
      {"a foreign ns0000", "xmlns:psf=\"" + kFw + "\" xmlns:ns0000=\"urn:foreign\"", "ns0001:JobMediaCheck"},
      {"the document's own prefix", "xmlns:psf=\"" + kFw + "\" xmlns:zz=\"" + kXpsNs + "\"", "zz:JobMediaCheck"},
      {"the default namespace", "xmlns:psf=\"" + kFw + "\" xmlns=\"" + kXpsNs + "\"", "JobMediaCheck"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    auto doc = Load("<psf:PrintTicket " + r.root + " version=\"1\"/>");
    SchemaDoc sd;
    ASSERT_EQ(SchemaDocAttach(&sd, doc.Get(), Generated()), S_OK);
    SchemaDocHold hold(sd);
    ComPtr<IXMLDOMElement> f1, f2;
    // Three private names are written in a row. The first may have to declare a prefix; the others
    // must reuse it, which the declaration count below checks.
    ASSERT_EQ(SchemaReplaceFeature(&sd, priv.c_str(), u"JobMediaCheck", f1.ReleaseAndGetAddressOf()), S_OK);
    ASSERT_EQ(SchemaReplaceFeature(&sd, priv.c_str(), u"JobTonerSave", f2.ReleaseAndGetAddressOf()), S_OK);
    ASSERT_EQ(SchemaSetParameterInit(&sd, priv.c_str(), u"PageScaling", u"integer", u"100"), S_OK);
    const std::string xml = Xml(doc.Get());
    EXPECT_NE(xml.find("name=\"" + r.expectName + "\""), std::string::npos) << xml;
    // One declaration of the private namespace at most, on the root.
    EXPECT_LE(Count(xml, "\"" + kXpsNs + "\""), 1) << xml;
    // xsi and xsd had no prefix: generated too, never the usual names assumed.
    EXPECT_EQ(xml.find("xsi:"), std::string::npos) << xml;
    EXPECT_EQ(Count(xml, "\"http://www.w3.org/2001/XMLSchema-instance\""), 1) << xml;
    // Everything written reads back by namespace.
    ZeBstr text;
    // The type is part of the lookup: the value is found as an integer, the type it was written
    // with, and its text is returned unconverted.
    EXPECT_EQ(SchemaGetParameterInitText(&sd, priv.c_str(), u"PageScaling", u"integer", text.ReleaseAndGetAddressOf()), 0);
    EXPECT_EQ(Narrow(text.Get()), "100");
    ComPtr<IXMLDOMElement> found;
    EXPECT_EQ(SchemaFindNamedChild(&sd, sd.root, kFeature, priv.c_str(), u"JobTonerSave", found.ReleaseAndGetAddressOf()), 0);
  }
}

// Every namespace needed here already has a prefix on the root (p, xs, i), so the only name that
// cannot be resolved is the one starting with "q:".
TEST(SchemaDocGenerated, ReplacesAndNeverMatchesAnUnboundPrefix) {
  const std::u16string priv = ze::Utf8ToUtf16(kXpsNs);
  auto doc = Load("<psf:PrintTicket xmlns:psf=\"" + kFw + "\" xmlns:p=\"" + kXpsNs +
                  "\" xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\">"
                  "<psf:Feature name=\"q:JobTonerSave\"><psf:Option name=\"p:On\"/></psf:Feature>"
                  "<psf:Feature name=\"p:PagePoster\"><psf:Option name=\"p:Custom\">"
                  "<psf:ScoredProperty name=\"p:Colour\"><psf:ParameterRef name=\"p:Missing\"/></psf:ScoredProperty>"
                  "<psf:ScoredProperty name=\"p:Text\"><psf:Value i:type=\"xs:string\">abc</psf:Value></psf:ScoredProperty>"
                  "</psf:Option><psf:Feature name=\"p:Overlap\"><psf:Option name=\"p:On\"/></psf:Feature></psf:Feature>"
                  "<psf:ParameterInit name=\"p:PageScaling\"><psf:Value i:type=\"xs:integer\">50</psf:Value></psf:ParameterInit>"
                  "</psf:PrintTicket>");
  SchemaDoc sd;
  ASSERT_EQ(SchemaDocAttach(&sd, doc.Get(), Generated()), S_OK);
  SchemaDocHold hold(sd);
  ZeBstr ns, local;
  ComPtr<IXMLDOMElement> feature, option;
  // "q" is bound nowhere: no namespace matches it.
  EXPECT_EQ(SchemaGetFeatureOptionUnder(&sd, nullptr, priv.c_str(), u"JobTonerSave", ns.ReleaseAndGetAddressOf(),
                                        local.ReleaseAndGetAddressOf()),
            1);
  // The option's namespace and local name come back separately, so a caller can tell a private
  // "Custom" from a keywords one. The feature and option elements are kept for the nested calls
  // below.
  ASSERT_EQ(SchemaGetFeatureOptionUnder(&sd, nullptr, priv.c_str(), u"PagePoster", ns.ReleaseAndGetAddressOf(),
                                        local.ReleaseAndGetAddressOf(), feature.ReleaseAndGetAddressOf(),
                                        option.ReleaseAndGetAddressOf()),
            0);
  EXPECT_EQ(Narrow(ns.Get()), kXpsNs);
  EXPECT_EQ(Narrow(local.Get()), "Custom");
  // A reference to an absent ParameterInit is "not found", not an error.
  EXPECT_EQ(SchemaGetScoredPropertyText(&sd, option.Get(), priv.c_str(), u"Colour", u"string", local.ReleaseAndGetAddressOf()), 1);
  EXPECT_EQ(SchemaGetScoredPropertyText(&sd, option.Get(), priv.c_str(), u"Text", u"string", local.ReleaseAndGetAddressOf()), 0);
  EXPECT_EQ(Narrow(local.Get()), "abc");
  // The wrong type finds nothing.
  EXPECT_EQ(SchemaGetScoredPropertyText(&sd, option.Get(), priv.c_str(), u"Text", u"integer", local.ReleaseAndGetAddressOf()), 1);
  // Sub-features are found and replaced under their feature.
  EXPECT_EQ(SchemaGetFeatureOptionUnder(&sd, feature.Get(), priv.c_str(), u"Overlap", ns.ReleaseAndGetAddressOf(),
                                        local.ReleaseAndGetAddressOf()),
            0);
  ComPtr<IXMLDOMElement> sub;
  // The last argument names the parent. The new Overlap goes under PagePoster in place of the
  // loaded one; a count of 1 over the whole text rules out a leftover or a second copy at the
  // root.
  ASSERT_EQ(SchemaReplaceFeature(&sd, priv.c_str(), u"Overlap", sub.ReleaseAndGetAddressOf(), feature.Get()), S_OK);
  ASSERT_EQ(SchemaSetParameterInit(&sd, priv.c_str(), u"PageScaling", u"integer", u"75"), S_OK);
  const std::string xml = Xml(doc.Get());
  EXPECT_EQ(Count(xml, "name=\"p:Overlap\""), 1) << xml;
  EXPECT_EQ(Count(xml, "name=\"p:PageScaling\""), 1) << xml;
  // Together with the single PageScaling above, this shows that 50 was replaced by 75.
  EXPECT_NE(xml.find(">75<"), std::string::npos) << xml;
  EXPECT_EQ(xml.find("xmlns:ns0000"), std::string::npos) << xml;  // every namespace was bound
}

}  // namespace

namespace {

// The root index answers as the scan does, through writes, removals and a
// declaration that makes a name resolve which did not before.
TEST(SchemaDocIndexed, AnswersAsTheScanThroughChanges) {
  const std::u16string priv = ze::Utf8ToUtf16(kXpsNs);
  auto doc = Load("<psf:PrintTicket xmlns:psf=\"" + kFw + "\" version=\"1\">"
                  "<psf:Feature name=\"ns0000:Early\"/><psf:Feature name=\"ns0000:Gone\"/></psf:PrintTicket>");
  SchemaDocOptions o = Generated();
  // Lookups of the root's children are now answered from an index, which has to be kept in step
  // with each write. The steps below are chosen to make a stale index give a wrong answer.
  o.indexRootChildren = true;
  SchemaDoc sd;
  ASSERT_EQ(SchemaDocAttach(&sd, doc.Get(), o), S_OK);
  SchemaDocHold hold(sd);
  ComPtr<IXMLDOMElement> found;
  // ns0000 is unbound: nothing matches yet.
  EXPECT_EQ(SchemaFindNamedChild(&sd, sd.root, kFeature, priv.c_str(), u"Early", found.ReleaseAndGetAddressOf()), 1);
  // The first private write declares ns0000 for the private namespace: the old name now resolves.
  ASSERT_EQ(SchemaReplaceFeature(&sd, priv.c_str(), u"Written", found.ReleaseAndGetAddressOf()), S_OK);
  // The same question returned 1 a moment ago. The Early element has not changed; only the
  // declaration of ns0000 is new, so an index that kept the names as first resolved would still
  // miss it.
  EXPECT_EQ(SchemaFindNamedChild(&sd, sd.root, kFeature, priv.c_str(), u"Early", found.ReleaseAndGetAddressOf()), 0);
  EXPECT_EQ(SchemaFindNamedChild(&sd, sd.root, kFeature, priv.c_str(), u"Written", found.ReleaseAndGetAddressOf()), 0);
  // Replacing removes the old one; the index follows.
  ASSERT_EQ(SchemaReplaceFeature(&sd, priv.c_str(), u"Gone", found.ReleaseAndGetAddressOf()), S_OK);
  // The first replacement removed the element from the loaded text; this one has to find and
  // remove the element that the first one wrote. Were the index not updated in between, two would
  // be left.
  ASSERT_EQ(SchemaReplaceFeature(&sd, priv.c_str(), u"Gone", found.ReleaseAndGetAddressOf()), S_OK);
  ASSERT_EQ(SchemaSetParameterInit(&sd, priv.c_str(), u"P", u"integer", u"1"), S_OK);
  ASSERT_EQ(SchemaSetParameterInit(&sd, priv.c_str(), u"P", u"integer", u"2"), S_OK);
  const std::string xml = Xml(doc.Get());
  EXPECT_EQ(Count(xml, "name=\"ns0000:Gone\""), 1) << xml;
  EXPECT_EQ(Count(xml, "name=\"ns0000:P\""), 1) << xml;
  ZeBstr text;
  // Returns the second value, so the index leads to the element now in the document and not to the
  // one holding "1".
  EXPECT_EQ(SchemaGetParameterInitText(&sd, priv.c_str(), u"P", u"integer", text.ReleaseAndGetAddressOf()), 0);
  EXPECT_EQ(Narrow(text.Get()), "2");
  // A name that never existed is still reported as 1 after all the changes.
  EXPECT_EQ(SchemaFindNamedChild(&sd, sd.root, kFeature, priv.c_str(), u"Missing", found.ReleaseAndGetAddressOf()), 1);
}

// A typed value written under an element that binds the instance prefix to
// another namespace still carries its type in the instance namespace, and
// reads back; plain and indexed documents alike.
TEST(SchemaDocGenerated, TypedValuesKeepTheirNamespaceUnderARedeclaredPrefix) {
  const std::u16string priv = ze::Utf8ToUtf16(kXpsNs);
  // The index must not alter what is written or read, so the same document and the same
  // expectations run in both modes.
  for (const bool indexed : {false, true}) {
    SCOPED_TRACE(indexed ? "indexed" : "plain");
    auto doc = Load("<psf:PrintTicket xmlns:psf=\"" + kFw + "\" xmlns:p=\"" + kXpsNs +
                    "\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">"
                    "<psf:Feature name=\"p:PagePoster\" xmlns:xsi=\"urn:other\"><psf:Option name=\"p:Custom\"/></psf:Feature>"
                    "</psf:PrintTicket>");
    SchemaDocOptions options = Generated();
    options.indexRootChildren = indexed;
    SchemaDoc sd;
    ASSERT_EQ(SchemaDocAttach(&sd, doc.Get(), options), S_OK);
    SchemaDocHold hold(sd);
    ComPtr<IXMLDOMElement> feature, option;
    ZeBstr local;
    // The feature found here binds xsi to urn:other for everything below it, although the root
    // binds xsi to the instance namespace.
    ASSERT_EQ(SchemaGetFeatureOption(&sd, priv.c_str(), u"PagePoster", local.ReleaseAndGetAddressOf(),
                                     feature.ReleaseAndGetAddressOf(), option.ReleaseAndGetAddressOf()),
              0);
    // Written inside that feature, a plain xsi:type would belong to urn:other and the typed read
    // would find nothing. The prefix has to be judged by what is in scope at the element, not by
    // the root's declarations.
    ASSERT_EQ(SchemaAddScoredPropertyValue(&sd, option.Get(), priv.c_str(), u"Margin", u"integer", nullptr, u"50"), S_OK);
    // The contrasting case: this goes under the root, where xsi has its usual meaning, and the
    // last check expects the document's own xsi and xsd there.
    ASSERT_EQ(SchemaSetParameterInit(&sd, priv.c_str(), u"PageScaling", u"integer", u"120"), S_OK);
    ZeBstr text;
    EXPECT_EQ(SchemaGetScoredPropertyText(&sd, option.Get(), priv.c_str(), u"Margin", u"integer", text.ReleaseAndGetAddressOf()), 0);
    EXPECT_EQ(Narrow(text.Get()), "50");
    EXPECT_EQ(SchemaGetParameterInitText(&sd, priv.c_str(), u"PageScaling", u"integer", text.ReleaseAndGetAddressOf()), 0);
    EXPECT_EQ(Narrow(text.Get()), "120");
    // The saved document says the same to another reader.
    const std::string xml = Xml(doc.Get());
    auto again = Load(xml);
    SchemaDoc sd2;
    ASSERT_EQ(SchemaDocAttach(&sd2, again.Get(), options), S_OK);
    SchemaDocHold hold2(sd2);
    // feature and option are fetched anew, since the elements held so far belong to the first
    // document. The margin is then read from the saved text alone.
    ASSERT_EQ(SchemaGetFeatureOption(&sd2, priv.c_str(), u"PagePoster", local.ReleaseAndGetAddressOf(),
                                     feature.ReleaseAndGetAddressOf(), option.ReleaseAndGetAddressOf()),
              0);
    EXPECT_EQ(SchemaGetScoredPropertyText(&sd2, option.Get(), priv.c_str(), u"Margin", u"integer", text.ReleaseAndGetAddressOf()), 0)
        << xml;
    EXPECT_EQ(Narrow(text.Get()), "50");
    EXPECT_NE(xml.find("<psf:ParameterInit name=\"p:PageScaling\"><psf:Value xsi:type=\"xsd:integer\">120</psf:Value>"),
              std::string::npos)
        << xml;
  }
}

}  // namespace

// The streaming SAX reader as the page markup parser drives it.

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <libxml/SAX2.h>
#include <libxml/parser.h>

#include "platform/com/stream.h"
#include "platform/strings/wide.h"
#include "platform/tests/test_files.h"
#include "platform/xml/msxml.h"
#include "platform/xml/xml_parser.h"

namespace {

using ze::Utf16ToUtf8;

// Takes pointer and length as the SAX events give them and does not look for a terminating zero;
// the recorder checks for that zero separately.
std::string U8(const WCHAR* s, int n) { return Utf16ToUtf8(std::u16string_view(s, static_cast<size_t>(n))); }

// Records every event as one line; adjacent character runs are joined, since
// a parser may split them anywhere.
class Recorder : public ISAXContentHandler, public ISAXErrorHandler {
 public:
  // The wording of these lines is shared with oracle::Parse, which writes libxml2's events in the
  // same form. A change to one format has to be made in the other too, or the two parsers appear
  // to disagree.
  std::vector<std::string> events;
  std::string fatal;
  // Counts start tags even when nothing is recorded, and counts the one that is answered with
  // E_ABORT too.
  int elements = 0;
  int fail_at_element = -1;  // answer E_ABORT on this start tag
  // Off for the very large documents, whose events would pile up in memory. Elements are still
  // counted and a fatal error is still kept.
  bool record = true;
  bool terminated = true;  // every value and text run followed by a zero

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** ppv) override {
    *ppv = nullptr;
    // Refuses every interface, so the reader finds no IZeSaxIdHandler here and reports elements
    // through startElement and endElement. IdRecorder overrides this to offer that interface.
    return E_NOINTERFACE;
  }
  // Fixed answers: the handler lives on the stack of its test, so no count may lead to its
  // deletion.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }

  HRESULT STDMETHODCALLTYPE putDocumentLocator(ISAXLocator*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE startDocument() override { return Add("startDocument"); }
  HRESULT STDMETHODCALLTYPE endDocument() override { return Add("endDocument"); }
  HRESULT STDMETHODCALLTYPE startPrefixMapping(const WCHAR* p, int pn, const WCHAR* u, int un) override {
    return Add("prefix " + U8(p, pn) + "=" + U8(u, un));
  }
  HRESULT STDMETHODCALLTYPE endPrefixMapping(const WCHAR* p, int pn) override { return Add("endprefix " + U8(p, pn)); }
  HRESULT STDMETHODCALLTYPE startElement(const WCHAR* uri, int un, const WCHAR* local, int ln, const WCHAR* q, int qn,
                                         ISAXAttributes* attrs) override {
    // Compares the zero-based index of the start tag, taken before the increment: with
    // fail_at_element at 2 the third tag aborts and elements ends at 3. The default of -1 matches
    // no tag.
    if (elements++ == fail_at_element) return E_ABORT;
    if (!record) return S_OK;
    std::string line = "start {" + U8(uri, un) + "}" + U8(local, ln) + " " + U8(q, qn);
    int count = 0;
    EXPECT_EQ(attrs->getLength(&count), S_OK);
    for (int i = 0; i < count; ++i) {
      const WCHAR *au, *al, *aq, *av;
      int aun, aln, aqn, avn;
      EXPECT_EQ(attrs->getName(i, &au, &aun, &al, &aln, &aq, &aqn), S_OK);
      EXPECT_EQ(attrs->getValue(i, &av, &avn), S_OK);
      // Looks one character past the value, where the reader is to leave a zero. The result is
      // and-ed in, so one miss anywhere keeps the flag false to the end.
      terminated &= av[avn] == 0;
      line += " [" + U8(aq, aqn) + "{" + U8(au, aun) + "}" + U8(al, aln) + "=" + U8(av, avn) + "]";
    }
    const WCHAR* dummy;
    int dn;
    // The index one past the last, which is 0 for a tag without attributes, has to be refused and
    // not answered with leftover data.
    EXPECT_EQ(attrs->getValue(count, &dummy, &dn), E_INVALIDARG);
    return Add(line);
  }
  HRESULT STDMETHODCALLTYPE endElement(const WCHAR*, int, const WCHAR*, int, const WCHAR* q, int qn) override {
    return record ? Add("end " + U8(q, qn)) : S_OK;
  }
  HRESULT STDMETHODCALLTYPE characters(const WCHAR* c, int n) override {
    if (!record) return S_OK;
    terminated &= c[n] == 0;
    // rfind with position 0 tests whether the last line begins with "chars ". Joining makes the
    // list independent of where the parser cuts its text, so runs split at references or read
    // boundaries still compare equal.
    if (!events.empty() && events.back().rfind("chars ", 0) == 0) events.back() += U8(c, n);
    else events.push_back("chars " + U8(c, n));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE ignorableWhitespace(const WCHAR* c, int n) override { return characters(c, n); }
  HRESULT STDMETHODCALLTYPE processingInstruction(const WCHAR* t, int tn, const WCHAR* d, int dn) override {
    return Add("pi " + U8(t, tn) + " " + U8(d, dn));
  }
  HRESULT STDMETHODCALLTYPE skippedEntity(const WCHAR* n, int nn) override { return Add("skipped " + U8(n, nn)); }

  HRESULT STDMETHODCALLTYPE error(ISAXLocator*, const WCHAR*, HRESULT) override { return S_OK; }
  // Keeps the message together with the locator's line, as in "... @2". The locator is asked
  // during the call, while its position is that of the error. The S_OK does not rescue the parse:
  // its result is still the error code.
  HRESULT STDMETHODCALLTYPE fatalError(ISAXLocator* locator, const WCHAR* message, HRESULT code) override {
    int line = 0;
    locator->getLineNumber(&line);
    fatal = Utf16ToUtf8(message) + " @" + std::to_string(line);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE ignorableWarning(ISAXLocator*, const WCHAR*, HRESULT) override { return S_OK; }

 private:
  HRESULT Add(std::string line) {
    if (record) events.push_back(std::move(line));
    return S_OK;
  }
};

// A read-only stream on the test's stack.
class TestStream : public ISequentialStream {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    // Hands out itself without counting a reference, as the counts are fixed: the stream belongs
    // to the stack frame of its test.
    if (IsEqualIID(riid, ISequentialStream::iid) || IsEqualIID(riid, IUnknown::iid)) {
      *ppv = static_cast<ISequentialStream*>(this);
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE Write(const void*, ULONG, ULONG*) override { return E_NOTIMPL; }
};

// Hands out its text a few bytes per Read, or a generated page of any size.
class TrickleStream final : public TestStream {
 public:
  // The text is head, then as many copies of repeat as times says, then tail. One piece is held at
  // a time, so a page of tens of megabytes costs little memory. step is the most that one Read
  // gives.
  TrickleStream(std::string head, std::string repeat, size_t times, std::string tail, ULONG step)
      : head_(std::move(head)), repeat_(std::move(repeat)), times_(times), tail_(std::move(tail)), step_(step) {}
  HRESULT STDMETHODCALLTYPE Read(void* buffer, ULONG count, ULONG* read) override {
    auto* out = static_cast<char*>(buffer);
    ULONG n = 0;
    // Fills up to the smaller of count and step_, going on to the next piece when one runs out
    // within a read. stage_ is 0 before the head, 1 while copies or the tail are still to come,
    // and 2 once the tail is taken; with nothing pending at stage 2 the loop ends.
    while (n < count && n < step_) {
      if (pending_.empty()) {
        if (stage_ == 0) pending_ = head_, stage_ = 1;
        else if (stage_ == 1 && done_ < times_) pending_ = repeat_, ++done_;
        else if (stage_ == 1) pending_ = tail_, stage_ = 2;
        else break;
        if (pending_.empty()) continue;
      }
      size_t take = std::min<size_t>({pending_.size(), size_t{count - n}, size_t{step_ - n}});
      std::copy_n(pending_.data(), take, out + n);
      pending_.erase(0, take);
      n += static_cast<ULONG>(take);
      // Remembers the largest buffer the reader has offered, which the large page test holds to 64
      // KB.
      max_buffer_ = std::max<size_t>(max_buffer_, count);
    }
    *read = n;
    // A read shorter than the buffer answers S_FALSE even in mid-document: with step 5 and a
    // larger buffer, a read brings at most 5 bytes and S_FALSE. So the reader may take only a read
    // of 0 bytes as the end.
    return n < count ? S_FALSE : S_OK;
  }
  size_t max_buffer_ = 0;

 private:
  std::string head_, repeat_;
  size_t times_, done_ = 0;
  std::string tail_, pending_;
  ULONG step_;
  int stage_ = 0;
};

// One object takes both roles, so events and the fatal message end up side by side. The handler's
// reference counts mean nothing, so it has to outlive the use of the reader; the tests declare it
// first, and the reader is destroyed before it.
ComPtr<ISAXXMLReader> Reader(Recorder* handler) {
  ComPtr<ISAXXMLReader> reader;
  EXPECT_EQ(ZeCreateSaxReader(ISAXXMLReader::iid, reinterpret_cast<void**>(reader.ReleaseAndGetAddressOf())), S_OK);
  EXPECT_EQ(reader->putContentHandler(handler), S_OK);
  EXPECT_EQ(reader->putErrorHandler(handler), S_OK);
  return reader;
}

// A plain VARIANT and not a ZeVariant, as the stream is only lent: nothing here adds a reference,
// and nothing clears the variant afterwards.
HRESULT ParseStream(ISAXXMLReader* reader, ISequentialStream* stream) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_UNKNOWN;
  v.punkVal = stream;
  return reader->parse(v);
}

// Covers a default and a prefixed namespace, xml:lang without a declaration, names with dots, a
// value that begins with {}, named, decimal and hexadecimal references, an instruction, and text
// with raw UTF-8. In Indices, &#38;#38; is resolved only once: the reference gives '&', and the
// value is the five characters &#38;.
constexpr char kPage[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<FixedPage xmlns=\"http://schemas.microsoft.com/xps/2005/06\" xmlns:x=\"http://schemas.microsoft.com/xps/2005/06/resourcedictionary-key\" "
    "Width=\"816\" xml:lang=\"en-US\">"
    "<FixedPage.Resources><ResourceDictionary><Canvas x:Key=\"c1\"/></ResourceDictionary></FixedPage.Resources>"
    "<Glyphs UnicodeString=\"{}A &amp; B &lt;&#233;&#x1F600;\" Indices=\"&#38;#38;\"/>"
    "<?x-note data?>"
    "Tail\xC3\xA9 &amp; &#65;"
    "</FixedPage>";

TEST(XmlSax, EventSequenceOfAPage) {
  Recorder handler;
  ComPtr<ISAXXMLReader> reader = Reader(&handler);
  TrickleStream stream(kPage, "", 0, "", 5);  // 5 bytes per read: names and values cross chunk edges
  ASSERT_EQ(ParseStream(reader.Get(), &stream), S_OK) << handler.fatal;
  // Prefix mappings come before the start tag that declares them and end after its end tag, in the
  // order of declaration. The declarations also appear among the attributes. The text around &amp;
  // and &#65; is a single line because the recorder joins it.
  const std::string xps = "{http://schemas.microsoft.com/xps/2005/06}";
  const std::string xmlns = "http://www.w3.org/2000/xmlns/";
  std::vector<std::string> expected = {
      "startDocument",
      "prefix =http://schemas.microsoft.com/xps/2005/06",
      "prefix x=http://schemas.microsoft.com/xps/2005/06/resourcedictionary-key",
      "start " + xps + "FixedPage FixedPage [xmlns{" + xmlns + "}xmlns=http://schemas.microsoft.com/xps/2005/06] [xmlns:x{" +
          xmlns + "}x=http://schemas.microsoft.com/xps/2005/06/resourcedictionary-key] [Width{}Width=816] [xml:lang{http://www.w3.org/XML/1998/namespace}lang=en-US]",
      "start " + xps + "FixedPage.Resources FixedPage.Resources",
      "start " + xps + "ResourceDictionary ResourceDictionary",
      "start " + xps + "Canvas Canvas [x:Key{http://schemas.microsoft.com/xps/2005/06/resourcedictionary-key}Key=c1]",
      "end Canvas",
      "end ResourceDictionary",
      "end FixedPage.Resources",
      "start " + xps + "Glyphs Glyphs [UnicodeString{}UnicodeString={}A & B <\xC3\xA9\xF0\x9F\x98\x80] [Indices{}Indices=&#38;]",
      "end Glyphs",
      "pi x-note data",
      "chars Tail\xC3\xA9 & A",
      "end FixedPage",
      "endprefix ",
      "endprefix x",
      "endDocument",
  };
  EXPECT_EQ(handler.events, expected);
}

// Takes element events by name id: records them as "start qname [name=value]"
// and "end qname", checks that every id comes with the name it was given for
// and that no name is asked twice.
class IdRecorder final : public Recorder, public IZeSaxIdHandler {
 public:
  // Pairs of name and kind, true for an attribute: "Canvas" may be asked once as an element and
  // once as an attribute, but not twice as either.
  std::set<std::pair<std::string, bool>> asked;
  int fail_at_id_element = -1;  // answer E_ABORT on this start tag

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    // Offering this interface is what turns the reader from names to ids. The same object still
    // takes the remaining events as a content handler.
    if (IsEqualIID(riid, IZeSaxIdHandler::iid)) {
      *ppv = static_cast<IZeSaxIdHandler*>(this);
      return S_OK;
    }
    return Recorder::QueryInterface(riid, ppv);
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE startElement(const WCHAR*, int, const WCHAR*, int, const WCHAR*, int,
                                         ISAXAttributes*) override {
    // With ids in use the element events by name have to stay silent; a call is reported as a
    // failure and its answer also ends the parse.
    ADD_FAILURE() << "startElement with an id handler";
    return E_FAIL;
  }
  HRESULT STDMETHODCALLTYPE endElement(const WCHAR*, int, const WCHAR*, int, const WCHAR*, int) override {
    ADD_FAILURE() << "endElement with an id handler";
    return E_FAIL;
  }

  int STDMETHODCALLTYPE nameId(const WCHAR* q, int qn, bool attribute) override {
    EXPECT_TRUE(asked.insert({U8(q, qn), attribute}).second) << U8(q, qn) << " asked again";
    // Ids count up with the names known so far, elements from 1 and attributes from 1000, so that
    // Named can tell the kind from the id: a first name asked as an element gets 1, a second one
    // asked as an attribute 1001. This holds while names_ has fewer than 999 entries, far more
    // than the test page needs.
    const int id = static_cast<int>(names_.size()) + (attribute ? 1000 : 1);
    names_[id] = U8(q, qn);
    return id;
  }
  HRESULT STDMETHODCALLTYPE startElementId(int id, const WCHAR* q, int qn, const ZeSaxAttribute* attrs,
                                           int count) override {
    if (id_elements_++ == fail_at_id_element) return E_ABORT;
    std::string line = "start " + Named(id, U8(q, qn), false);
    for (int i = 0; i < count; ++i)
      line += " [" + Named(attrs[i].id, U8(attrs[i].qname, attrs[i].qname_length), true) + "=" +
              U8(attrs[i].value, attrs[i].value_length) + "]";
    events.push_back(line);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE endElementId(int id, const WCHAR* q, int qn) override {
    events.push_back("end " + Named(id, U8(q, qn), false));
    return S_OK;
  }

 private:
  // Checks both that the id belongs to the right kind and that it was given out for this very
  // name. An id that was not given out finds an empty name in the map and fails the comparison.
  std::string Named(int id, const std::string& qname, bool attribute) {
    EXPECT_EQ(id >= 1000, attribute) << qname;
    EXPECT_EQ(names_[id], qname) << id;
    return qname;
  }
  std::map<int, std::string> names_;
  int id_elements_ = 0;
};

TEST(XmlSax, AnIdHandlerGetsElementEventsByNameIdAndTheRestAsUsual) {
  IdRecorder handler;
  ComPtr<ISAXXMLReader> reader = Reader(&handler);
  // Names repeat, as element and as attribute ("Canvas" both ways), under
  // two prefixes; prefix mappings, text and instructions come as usual.
  const std::string page = std::string(kPage).replace(std::string(kPage).find("<?x-note"), 0,
                                                      "<Canvas Canvas=\"1\"><x:Canvas x:Key=\"k\" Canvas=\"2\"/></Canvas>"
                                                      "<Canvas Canvas=\"3\"/>");
  TrickleStream stream(page, "", 0, "", 5);
  ASSERT_EQ(ParseStream(reader.Get(), &stream), S_OK) << handler.fatal;
  const std::vector<std::string> expected = {
      "startDocument",
      "prefix =http://schemas.microsoft.com/xps/2005/06",
      "prefix x=http://schemas.microsoft.com/xps/2005/06/resourcedictionary-key",
      "start FixedPage [xmlns=http://schemas.microsoft.com/xps/2005/06] "
      "[xmlns:x=http://schemas.microsoft.com/xps/2005/06/resourcedictionary-key] [Width=816] [xml:lang=en-US]",
      "start FixedPage.Resources",
      "start ResourceDictionary",
      "start Canvas [x:Key=c1]",
      "end Canvas",
      "end ResourceDictionary",
      "end FixedPage.Resources",
      "start Glyphs [UnicodeString={}A & B <\xC3\xA9\xF0\x9F\x98\x80] [Indices=&#38;]",
      "end Glyphs",
      "start Canvas [Canvas=1]",
      "start x:Canvas [x:Key=k] [Canvas=2]",
      "end x:Canvas",
      "end Canvas",
      "start Canvas [Canvas=3]",
      "end Canvas",
      "pi x-note data",
      "chars Tail\xC3\xA9 & A",
      "end FixedPage",
      "endprefix ",
      "endprefix x",
      "endDocument",
  };
  EXPECT_EQ(handler.events, expected);
  // Elements: FixedPage, FixedPage.Resources, ResourceDictionary, Canvas, Glyphs and x:Canvas.
  // Attributes: xmlns, xmlns:x, Width, xml:lang, x:Key, UnicodeString, Indices and Canvas. A name
  // seen again, such as the later Canvas elements, must come with the id it already has.
  EXPECT_EQ(handler.asked.size(), 14u);  // 6 element names, 8 attribute names

  // A failing start event ends the parse with its answer.
  IdRecorder failing;
  // The third start tag, ResourceDictionary, aborts before its line is recorded, so the last event
  // is the tag before it.
  failing.fail_at_id_element = 2;
  ComPtr<ISAXXMLReader> second = Reader(&failing);
  TrickleStream again(page, "", 0, "", 64);
  EXPECT_EQ(ParseStream(second.Get(), &again), E_ABORT);
  EXPECT_EQ(failing.events.back(), "start FixedPage.Resources");
}

TEST(XmlSax, ParsesUtf16TextGivenAsBstr) {
  Recorder handler;
  ComPtr<ISAXXMLReader> reader = Reader(&handler);
  ZeVariant input;
  input.vt = VT_BSTR;
  // The character in the text is two UTF-16 code units and has to come out as one character of
  // four UTF-8 bytes, not as two halves.
  input.bstrVal = SysAllocString(u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><a b=\"\u00e9\">\U0001F600</a>");
  ASSERT_EQ(reader->parse(input), S_OK) << handler.fatal;
  std::vector<std::string> expected = {"startDocument", "start {}a a [b{}b=\xC3\xA9]", "chars \xF0\x9F\x98\x80", "end a", "endDocument"};
  EXPECT_EQ(handler.events, expected);
}

// Values are widened in blocks of sixteen and eight ASCII bytes: text that
// turns non-ASCII anywhere in a value of any length must come out whole.
TEST(XmlSax, ValuesWithNonAsciiTextAtEveryOffset) {
  // 46 characters make two blocks of sixteen, one of eight and a remainder of six, so the change
  // to non-ASCII falls into each kind of block and on the borders between them.
  const std::string ascii = "0123456789abcdefghijklmnopqrstuvwxyz0123456789";
  std::string page = "<r>";
  std::vector<std::string> expected = {"startDocument", "start {}r r"};
  for (size_t length = 0; length <= ascii.size(); ++length) {
    for (size_t at = 0; at <= length; ++at) {
      // Odd lengths get a two-byte character and even ones a four-byte one, placed after the first
      // at characters. For length 3 and at 1 the value is "0", the two-byte character, then "12".
      const std::string value = ascii.substr(0, at) + (length % 2 ? "\xC3\xA9" : "\xF0\x9F\x98\x80") + ascii.substr(at, length - at);
      page += "<a b=\"" + value + "\">" + value + "</a>";
      expected.push_back("start {}a a [b{}b=" + value + "]");
      expected.push_back("chars " + value);
      expected.push_back("end a");
    }
    const std::string plain = ascii.substr(0, length);
    page += "<a b=\"" + plain + "\"/>";
    expected.push_back("start {}a a [b{}b=" + plain + "]");
    expected.push_back("end a");
    // An '&' at every offset, in ASCII text and before or after a non-ASCII
    // character.
    const std::pair<const char*, const char*> around[] = {{"", ""}, {"\xC3\xA9", ""}, {"", "\xC3\xA9"}};
    for (size_t at = 0; at <= length; ++at) {
      for (const auto& [before, after] : around) {
        // Splits the ASCII text around the reference: for length 2 and at 1, with nothing else
        // around, the markup is 0&amp;1 and the value 0&1. As at runs from 0 to length, the
        // reference also stands at the very start and the very end.
        const std::string head = before + ascii.substr(0, at), tail = ascii.substr(at, length - at) + after;
        page += "<a b=\"" + head + "&amp;" + tail + "\"/>";
        expected.push_back("start {}a a [b{}b=" + head + "&" + tail + "]");
        expected.push_back("end a");
      }
    }
  }
  page += "</r>";
  expected.push_back("end r");
  expected.push_back("endDocument");
  Recorder handler;
  ComPtr<ISAXXMLReader> reader = Reader(&handler);
  TrickleStream stream(page, "", 0, "", 4096);
  ASSERT_EQ(ParseStream(reader.Get(), &stream), S_OK) << handler.fatal;
  EXPECT_EQ(handler.events, expected);
}

// The reader keeps the storage of values and text from event to event: a
// short value after a long one, an empty one, one that shrinks when its
// references are turned back, and one that turns non-ASCII must each come
// out whole, with nothing of the one before and a zero after it.
TEST(XmlSax, ValuesAfterLongerOnesInTheSameStorage) {
  const std::string long_value(300, 'x');
  // LONG stands for the 300 characters of long_value. A null value means that the expected text is
  // worked out from the markup. The order of the cases matters, since remains of the value before
  // can show only when that one was longer.
  struct Case {
    const char* markup;  // value and text of one element
    const char* value;
  } cases[] = {
      {"", ""},
      {"LONG", nullptr},
      {"ab", "ab"},
      {"", ""},
      {"a&amp;b&amp;&amp;", "a&b&&"},
      {"LONG&amp;", nullptr},
      {"\xC3\xA9", "\xC3\xA9"},
      {"LONG\xF0\x9F\x98\x80LONG", nullptr},
      {"q", "q"},
  };
  std::string page = "<r>";
  std::vector<std::string> expected = {"startDocument", "start {}r r"};
  for (const Case& c : cases) {
    std::string markup = c.markup, value = c.value ? c.value : "";
    if (!c.value) {
      // Both loops end because what they put in does not bring back what they look for: a run of x
      // holds no LONG, and the single '&' completes no new &amp; in these cases.
      for (size_t at; (at = markup.find("LONG")) != std::string::npos;) markup.replace(at, 4, long_value);
      value = markup;
      for (size_t at; (at = value.find("&amp;")) != std::string::npos;) value.replace(at, 5, "&");
    }
    page += "<a b=\"" + markup + "\">" + markup + "</a>";
    expected.push_back("start {}a a [b{}b=" + value + "]");
    // Empty text makes no characters event, while an empty attribute value is still reported with
    // its tag.
    if (!value.empty()) expected.push_back("chars " + value);
    expected.push_back("end a");
  }
  page += "</r>";
  expected.push_back("end r");
  expected.push_back("endDocument");
  Recorder handler;
  ComPtr<ISAXXMLReader> reader = Reader(&handler);
  TrickleStream stream(page, "", 0, "", 4096);
  ASSERT_EQ(ParseStream(reader.Get(), &stream), S_OK) << handler.fatal;
  EXPECT_EQ(handler.events, expected);
  EXPECT_TRUE(handler.terminated);
}

TEST(XmlSax, AHandlerFailureStopsTheParse) {
  Recorder handler;
  handler.fail_at_element = 2;
  ComPtr<ISAXXMLReader> reader = Reader(&handler);
  TrickleStream stream(kPage, "", 0, "", 1 << 16);
  EXPECT_EQ(ParseStream(reader.Get(), &stream), E_ABORT);
  EXPECT_EQ(handler.elements, 3);
  EXPECT_EQ(handler.events.back(), "start {http://schemas.microsoft.com/xps/2005/06}FixedPage.Resources FixedPage.Resources");
  // An abort by the handler is not an error of the document, so fatalError is not called for it.
  EXPECT_TRUE(handler.fatal.empty());
}

TEST(XmlSax, RefusesBrokenAndUnsafeMarkup) {
  struct Case {
    const char* name;
    std::string xml;
    HRESULT hr;
    // Looked for in the recorded message. An empty string is found in any message, so those rows
    // check only the code. "@2" is the line the recorder adds: the mismatched tag stands on the
    // second line.
    const char* message_part;
  } cases[] = {
      {"mismatched end tag", "<FixedPage>\n<Path></Canvas></FixedPage>", ZE_XML_E_PARSE, "@2"},
      {"truncated", "<FixedPage><Path Data=\"M 0", ZE_XML_E_PARSE, ""},
      {"empty", "", ZE_XML_E_PARSE, ""},
      {"undeclared entity", "<a>&nbsp;</a>", ZE_XML_E_PARSE, "nbsp"},
      {"billion laughs",
       "<!DOCTYPE lolz [<!ENTITY lol \"lol\"><!ENTITY lol1 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">"
       "<!ENTITY lol2 \"&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;\">"
       "<!ENTITY lol3 \"&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;\">"
       "<!ENTITY lol4 \"&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;\">"
       "<!ENTITY lol5 \"&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;\">"
       "<!ENTITY lol6 \"&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;\">"
       "<!ENTITY lol7 \"&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;\">"
       "<!ENTITY lol8 \"&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;\">"
       "<!ENTITY lol9 \"&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;\">]><lolz>&lol9;</lolz>",
       ZE_XML_E_DTD_PROHIBITED, "DTD"},
      {"external entity", "<!DOCTYPE a [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><a>&x;</a>", ZE_XML_E_DTD_PROHIBITED, "DTD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Recorder handler;
    ComPtr<ISAXXMLReader> reader = Reader(&handler);
    TrickleStream stream(c.xml, "", 0, "", 1 << 16);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ParseStream(reader.Get(), &stream), c.hr);
    // Written out, lol9 would be a thousand million copies of "lol", about 3 GB. Two seconds are
    // enough only if the document is refused for its DTD and the entities are not expanded; the
    // loop below checks that none of their text reached the handler.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_NE(handler.fatal.find(c.message_part), std::string::npos) << handler.fatal;
    for (const std::string& e : handler.events) EXPECT_EQ(e.find("chars lol"), std::string::npos);
  }
}

TEST(XmlSax, StreamsALargePageInChunks) {
  Recorder handler;
  handler.record = false;
  ComPtr<ISAXXMLReader> reader = Reader(&handler);
  // About 40 MB of markup, never held whole by anyone.
  constexpr size_t kPaths = 400000;
  TrickleStream stream("<FixedPage xmlns=\"http://schemas.microsoft.com/xps/2005/06\">",
                       "<Path Fill=\"#FF000000\" Data=\"M 10,10 L 20,20 L 30,10 Z M 40,40 L 50,50 L 60,40 Z\"/>\n", kPaths,
                       "</FixedPage>", 1 << 16);
  ASSERT_EQ(ParseStream(reader.Get(), &stream), S_OK) << handler.fatal;
  EXPECT_EQ(handler.elements, static_cast<int>(kPaths + 1));
  // The buffer the reader offers must not grow with the page: 64 KB at most, although the page has
  // 400000 paths.
  EXPECT_LE(stream.max_buffer_, size_t{1} << 16);
}

TEST(XmlSax, PrefixedNamesAndUtf16Streams) {
  // The same page as UTF-16 (both byte orders, with a byte-order mark) and as
  // UTF-8: names keep their prefixes as written.
  const std::u16string page =
      u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><p:FixedPage xmlns:p=\"urn:p\" p:Width=\"1\" n=\"\u00e9\">"
      u"<p:Canvas/></p:FixedPage>";
  const std::vector<std::string> expected = {
      "startDocument",
      "prefix p=urn:p",
      "start {urn:p}FixedPage p:FixedPage [xmlns:p{http://www.w3.org/2000/xmlns/}p=urn:p] [p:Width{urn:p}Width=1] [n{}n=\xC3\xA9]",
      "start {urn:p}Canvas p:Canvas",
      "end p:Canvas",
      "end p:FixedPage",
      "endprefix p",
      "endDocument",
  };
  for (bool big_endian : {false, true}) {
    std::string bytes = big_endian ? "\xFE\xFF" : "\xFF\xFE";
    // Writes each 16-bit unit as two bytes, the high one first for big-endian: U+00E9 becomes 00
    // E9, or E9 00 in little-endian. The mark in front is U+FEFF in the same order.
    for (char16_t c : page) {
      char lo = static_cast<char>(c & 0xFF), hi = static_cast<char>(c >> 8);
      bytes += big_endian ? std::string{hi, lo} : std::string{lo, hi};
    }
    Recorder handler;
    ComPtr<ISAXXMLReader> reader = Reader(&handler);
    TrickleStream stream(bytes, "", 0, "", 3);  // an odd step splits code units
    ASSERT_EQ(ParseStream(reader.Get(), &stream), S_OK) << handler.fatal;
    EXPECT_EQ(handler.events, expected) << big_endian;
  }
}

TEST(XmlSax, NamesKeepTheirNamespaceInEveryScope) {
  // One local name under several prefixes and namespaces, a prefix bound
  // anew in an inner scope and the default namespace changed and dropped:
  // every event names what its scope says, however often a name repeats,
  // and a second parse by the same reader starts afresh.
  const std::string page =
      "<r xmlns=\"urn:a\" xmlns:p=\"urn:p1\" p:v=\"1\" v=\"2\">"
      "<e p:v=\"3\"/>"
      "<e xmlns:p=\"urn:p2\" p:v=\"4\"><p:e p:v=\"5\" v=\"6\"/></e>"
      "<e xmlns=\"urn:b\" p:v=\"7\"/>"
      "<p:e v=\"8\" p:v=\"9\"/>"
      "</r>";
  // What the list below pins down: an attribute without a prefix has no namespace even under a
  // default one, p goes back to urn:p1 once the inner e is closed, and the default urn:b ends with
  // the element that declares it.
  const std::string ns = "{http://www.w3.org/2000/xmlns/}";
  const std::vector<std::string> expected = {
      "startDocument",
      "prefix =urn:a",
      "prefix p=urn:p1",
      "start {urn:a}r r [xmlns" + ns + "xmlns=urn:a] [xmlns:p" + ns + "p=urn:p1] [p:v{urn:p1}v=1] [v{}v=2]",
      "start {urn:a}e e [p:v{urn:p1}v=3]",
      "end e",
      "prefix p=urn:p2",
      "start {urn:a}e e [xmlns:p" + ns + "p=urn:p2] [p:v{urn:p2}v=4]",
      "start {urn:p2}e p:e [p:v{urn:p2}v=5] [v{}v=6]",
      "end p:e",
      "end e",
      "endprefix p",
      "prefix =urn:b",
      "start {urn:b}e e [xmlns" + ns + "xmlns=urn:b] [p:v{urn:p1}v=7]",
      "end e",
      "endprefix ",
      "start {urn:p1}e p:e [v{}v=8] [p:v{urn:p1}v=9]",
      "end p:e",
      "end r",
      "endprefix ",
      "endprefix p",
      "endDocument",
  };
  Recorder handler;
  ComPtr<ISAXXMLReader> reader = Reader(&handler);
  // The second run uses the same reader and handler. Names or prefix bindings left over from the
  // first parse would show as wrong namespaces in its events.
  for (int run = 0; run < 2; ++run) {
    handler.events.clear();
    TrickleStream stream(page, "", 0, "", 5);
    ASSERT_EQ(ParseStream(reader.Get(), &stream), S_OK) << handler.fatal;
    EXPECT_EQ(handler.events, expected) << run;
  }
}

TEST(XmlSax, DeepNestingAndHugeValuesFailOrPassInBoundedTime) {
  // The size of a case is about the length of repeat multiplied by times: 12 bytes by 350000 is
  // 4.2 MB and passes, by 1750000 it is 21 MB and is refused. Text of 30 MB passes, as it can be
  // handed on in pieces, while a comment or an instruction of that size is refused. The nested
  // canvases are not closed either, but the depth stops them first, hence their own code.
  struct Case {
    const char* name;
    std::string head, repeat;
    size_t times;
    std::string tail;
    HRESULT hr;
    ULONG step = 1 << 16;
  } cases[] = {
      {"100000 nested canvases", "<FixedPage>", "<Canvas>", 100000, "", ZE_XML_E_TOO_DEEP},
      {"a page that never closes", "<FixedPage><Canvas>", "<Path Data=\"M 0,0 L 1,1\"/>", 100000, "", ZE_XML_E_PARSE},
      {"a 4 MB attribute value", "<FixedPage><Path Data=\"", "M 0,0 L 1,1 ", 350000, "\"/></FixedPage>", S_OK},
      {"a 20 MB attribute value", "<FixedPage><Path Data=\"", "M 0,0 L 1,1 ", 1750000, "\"/></FixedPage>", ZE_XML_E_PARSE},
      // Carried over chunk edges a byte at a time, a token stays linear.
      {"a 2 MB value a byte per read", "<FixedPage><Path Data=\"", "M 0,0 L 1,1 ", 175000, "\"/></FixedPage>", S_OK, 1},
      {"a 40 KB reference a byte per read", "<FixedPage>&#", "0000000000", 4000, "65;</FixedPage>", S_OK, 1},
      {"a 2 MB reference", "<FixedPage>&#", "0000000000", 200000, "65;</FixedPage>", ZE_XML_E_PARSE},
      {"a 30 MB text run", "<FixedPage>", "Some text &amp; more\r\n", 1500000, "</FixedPage>", S_OK},
      {"a 30 MB comment", "<FixedPage><!--", "Some text &amp; more\r\n", 1500000, "--></FixedPage>", ZE_XML_E_PARSE},
      {"a 30 MB instruction", "<FixedPage><?pi ", "Some text &amp; more\r\n", 1500000, "?></FixedPage>", ZE_XML_E_PARSE},
      {"a 100 KB name", "<FixedPage><P", "aaaaaaaaaa", 10000, "/></FixedPage>", ZE_XML_E_PARSE},
      {"a 100 MB start tag", "<FixedPage><Path ", "a0123456789=\"M 0,0 L 1,1 ...........\" ", 200000, "/></FixedPage>", ZE_XML_E_PARSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Recorder handler;
    handler.record = false;
    ComPtr<ISAXXMLReader> reader = Reader(&handler);
    TrickleStream stream(c.head, c.repeat, c.times, c.tail, c.step);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ParseStream(reader.Get(), &stream), c.hr);
    // Generous for work that grows in line with the size. Scanning a token again from its start at
    // each one-byte read would grow with the square and go far past this for the 2 MB value.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  }
}

// The reader's depth limit: a document nested exactly to it is read whole;
// one element more stops the parse before the handler sees that element,
// with the reader's nesting error and a message that names the line.
TEST(XmlSax, NestingStopsOnePastTheDepthLimit) {
  for (const int depth : {kSaxMaxElementDepth, kSaxMaxElementDepth + 1}) {
    SCOPED_TRACE(depth);
    Recorder handler;
    handler.record = false;
    ComPtr<ISAXXMLReader> reader = Reader(&handler);
    // FixedPage is the first level, so the loops from 1 add depth - 1 canvases. These stand on the
    // second line, which is the line the message has to name.
    std::string xml = "<FixedPage>\n";
    for (int i = 1; i < depth; ++i) xml += "<Canvas>";
    for (int i = 1; i < depth; ++i) xml += "</Canvas>";
    xml += "\n</FixedPage>";
    TrickleStream stream(xml, "", 0, "", 1 << 16);
    const HRESULT hr = ParseStream(reader.Get(), &stream);
    if (depth <= kSaxMaxElementDepth) {
      EXPECT_EQ(hr, S_OK) << handler.fatal;
      EXPECT_EQ(handler.elements, depth);
    } else {
      EXPECT_EQ(hr, ZE_XML_E_TOO_DEEP);
      EXPECT_EQ(handler.elements, kSaxMaxElementDepth);
      // The 256 is written out here, so this text has to follow kSaxMaxElementDepth when that
      // changes.
      EXPECT_NE(handler.fatal.find("deeper than 256 levels (line 2"), std::string::npos) << handler.fatal;
    }
  }
}

}  // namespace

// ---- against libxml2 ----

namespace oracle {

// libxml2's SAX2 push parser with the options of every parse here, its
// events written as Recorder writes ours. A document counts as accepted when
// it is well-formed, namespaces included, and has no DTD.
struct Run {
  // The callbacks get only the Run, so it carries the context that internalSubset needs to stop
  // the parser.
  xmlParserCtxtPtr ctxt = nullptr;
  bool dtd = false;
  // Kept apart because a refused URI alone does not make a document count as refused here, while
  // any other namespace error does.
  bool uri_refused = false, other_namespace_error = false;
  size_t deepest = 0;
  std::vector<std::string> events;
  // A stack with one entry for each open element, holding the prefixes that element declares. Its
  // size is the current depth, and endElementNs takes the prefixes from the top for its endprefix
  // lines.
  std::vector<std::vector<std::string>> prefixes;
};
Run* Of(void* ctx) { return static_cast<Run*>(ctx); }
// libxml2 passes null for an absent prefix or namespace; it becomes the empty string, as in the
// recorder's lines.
std::string S(const xmlChar* s) { return s ? reinterpret_cast<const char*>(s) : ""; }
void Add(void* ctx, std::string line) { Of(ctx)->events.push_back(std::move(line)); }

struct Result {
  bool accepted;
  bool dtd;
  bool too_deep;  // for the reader, which stops beyond kSaxMaxElementDepth
  bool uri_refused;
  std::vector<std::string> events;
};

void Quiet(void*, const char*, ...) {}

Result Parse(const std::string& xml) {
  xmlSAXHandler sax = {};
  // Without this value libxml2 takes the handler for SAX1 and does not call startElementNs and
  // endElementNs. The callbacks are plain C function pointers, so the lambdas capture nothing and
  // reach their state through ctx.
  sax.initialized = XML_SAX2_MAGIC;
  sax.startDocument = [](void* ctx) { Add(ctx, "startDocument"); };
  sax.endDocument = [](void* ctx) { Add(ctx, "endDocument"); };
  sax.startElementNs = [](void* ctx, const xmlChar* local, const xmlChar* prefix, const xmlChar* uri, int nb_ns,
                          const xmlChar** ns, int nb_attributes, int, const xmlChar** attributes) {
    // Pushed first, so that deepest counts this element too. declared refers into the vector and
    // is good only until the next push, which does not happen within this callback.
    std::vector<std::string>& declared = Of(ctx)->prefixes.emplace_back();
    Of(ctx)->deepest = std::max(Of(ctx)->deepest, Of(ctx)->prefixes.size());
    std::string line = "start {" + S(uri) + "}" + S(local) + " " + (prefix ? S(prefix) + ":" : "") + S(local);
    for (int i = 0; i < nb_ns; ++i) {
      // The array holds pairs of prefix and namespace name, with a null prefix for the default
      // one. The prefix events go out at once while the start line is still being put together,
      // which gives the reader's order: mappings first, then the start tag.
      const std::string p = S(ns[2 * i]), u = S(ns[2 * i + 1]);
      Add(ctx, "prefix " + p + "=" + u);
      declared.push_back(p);
      line += " [" + (p.empty() ? std::string("xmlns") : "xmlns:" + p) + "{http://www.w3.org/2000/xmlns/}" +
              (p.empty() ? std::string("xmlns") : p) + "=" + u + "]";
    }
    for (int i = 0; i < nb_attributes; ++i) {
      // Five pointers for each attribute: local name, prefix, namespace, and the start and end of
      // the value, which has no terminating zero.
      const xmlChar** a = attributes + 5 * i;
      std::string value(reinterpret_cast<const char*>(a[3]), static_cast<size_t>(a[4] - a[3]));
      // libxml2 leaves an ampersand in a value as &#38;. The ++at steps over the '&' just put in,
      // so it is not read as part of a new reference: "&#38;#38;" becomes "&#38;" and stays so.
      for (size_t at = 0; (at = value.find("&#38;", at)) != std::string::npos; ++at) value.replace(at, 5, "&");
      line += " [" + (a[1] ? S(a[1]) + ":" : "") + S(a[0]) + "{" + S(a[2]) + "}" + S(a[0]) + "=" + value + "]";
    }
    Add(ctx, line);
  };
  sax.endElementNs = [](void* ctx, const xmlChar* local, const xmlChar* prefix, const xmlChar*) {
    Add(ctx, "end " + (prefix ? S(prefix) + ":" : "") + S(local));
    // The prefixes end after the end tag and in the order of their declaration, as the reader
    // reports them. The entry is popped only when they have been written.
    for (const std::string& p : Of(ctx)->prefixes.back()) Add(ctx, "endprefix " + p);
    Of(ctx)->prefixes.pop_back();
  };
  sax.characters = [](void* ctx, const xmlChar* ch, int len) {
    std::vector<std::string>& e = Of(ctx)->events;
    const std::string text(reinterpret_cast<const char*>(ch), static_cast<size_t>(len));
    if (!e.empty() && e.back().rfind("chars ", 0) == 0) e.back() += text;
    else e.push_back("chars " + text);
  };
  sax.ignorableWhitespace = sax.characters;
  sax.processingInstruction = [](void* ctx, const xmlChar* target, const xmlChar* data) {
    Add(ctx, "pi " + S(target) + " " + S(data));
  };
  sax.internalSubset = [](void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) {
    // Called at a DOCTYPE. Stopping at once keeps the entities from being declared or expanded,
    // and the flag makes the document count as refused.
    Of(ctx)->dtd = true;
    xmlStopParser(Of(ctx)->ctxt);
  };
  sax.serror = [](void* ctx, xmlErrorPtr e) {
    // Errors of other kinds are left to wellFormed, which is read when the result is built.
    if (e->domain != XML_FROM_NAMESPACE) return;
    (e->code == XML_WAR_NS_URI ? Of(ctx)->uri_refused : Of(ctx)->other_namespace_error) = true;
  };
  // This setting is libxml2's own and not part of the context, so it stays in place after the
  // parse.
  xmlSetGenericErrorFunc(nullptr, Quiet);  // its encoding errors, on stderr otherwise
  Run run;
  run.ctxt = xmlCreatePushParserCtxt(&sax, &run, nullptr, 0, nullptr);
  // The context is made without data so that the options are in force before the first byte is
  // parsed. The final 1 in the next call marks the end of the input, without which an unclosed
  // document would not be noticed.
  xmlCtxtUseOptions(run.ctxt, ze::xml::kSafeParseOptions);
  xmlParseChunk(run.ctxt, xml.data(), static_cast<int>(xml.size()), 1);
  // libxml2 refuses a namespace name that does not parse as a URI; no
  // namespace constraint asks that, so ours does not.
  Result r{run.ctxt->wellFormed && !run.dtd && (run.ctxt->nsWellFormed || !run.other_namespace_error), run.dtd,
           run.deepest > static_cast<size_t>(kSaxMaxElementDepth), run.uri_refused, std::move(run.events)};
  // Only now, as the result above still reads wellFormed and nsWellFormed from the context.
  xmlFreeParserCtxt(run.ctxt);
  return r;
}

}  // namespace oracle

// Hands out its bytes cut at the given offsets (and then in 64 KB reads).
class CutStream final : public TestStream {
 public:
  // cuts has to be in ascending order, because next_ only moves forward. Offsets at or before the
  // current position are skipped, so a cut at 0 or a repeated one cannot cause an empty read,
  // which would look like the end of the data.
  CutStream(std::string data, std::vector<size_t> cuts) : data_(std::move(data)), cuts_(std::move(cuts)) {}
  HRESULT STDMETHODCALLTYPE Read(void* buffer, ULONG count, ULONG* read) override {
    size_t stop = data_.size();
    while (next_ < cuts_.size() && cuts_[next_] <= at_) ++next_;
    // Stops at the next cut, or at the end of the data when none is left: given a large enough
    // buffer, 10 bytes with a cut at 3 come as 3 bytes, 7 bytes and then 0.
    if (next_ < cuts_.size()) stop = std::min(stop, cuts_[next_]);
    const size_t n = std::min<size_t>(count, stop - at_);
    std::copy_n(data_.data() + at_, n, static_cast<char*>(buffer));
    at_ += n;
    *read = static_cast<ULONG>(n);
    // S_OK even for short and empty reads, where TrickleStream answers S_FALSE. The reader has to
    // manage with both, going by the number of bytes.
    return S_OK;
  }

 private:
  std::string data_;
  std::vector<size_t> cuts_;
  size_t at_ = 0, next_ = 0;
};

struct Outcome {
  HRESULT hr;
  std::vector<std::string> events;
  std::string fatal;
};

// Uses a fresh reader and handler for each document, so that no parse can influence the next.
// Without cuts, a read gives as much as the reader's buffer takes.
Outcome ParseOurs(const std::string& xml, std::vector<size_t> cuts = {}) {
  Recorder handler;
  ComPtr<ISAXXMLReader> reader = Reader(&handler);
  CutStream stream(xml, std::move(cuts));
  const HRESULT hr = ParseStream(reader.Get(), &stream);
  return Outcome{hr, std::move(handler.events), handler.fatal};
}

// Our reader and libxml2 agree on a document: both accept it with the same
// events, or both refuse it (a DTD with ZE_XML_E_DTD_PROHIBITED).
std::string Disagreement(const std::string& xml) {
  // The depth limit is checked first, since there the two parsers are meant to differ, then
  // whether both accept or refuse. Events are compared only for documents that both accept.
  const oracle::Result theirs = oracle::Parse(xml);
  const Outcome ours = ParseOurs(xml);
  if (theirs.accepted && theirs.too_deep)
    return ours.hr == ZE_XML_E_TOO_DEEP ? "" : "not stopped at the depth limit: " + ours.fatal;
  if (theirs.accepted != (ours.hr == S_OK))
    return std::string(theirs.accepted ? "libxml2 accepts, ours refuses: " + ours.fatal : "libxml2 refuses, ours accepts");
  if (!theirs.accepted) {
    if (theirs.dtd && ours.hr != ZE_XML_E_DTD_PROHIBITED) return "a DTD refused as " + ours.fatal;
    // A refusal has to say where it happened, whatever its reason.
    if (ours.fatal.find("(line ") == std::string::npos) return "no position in " + ours.fatal;
    return "";
  }
  if (ours.events != theirs.events) {
    std::string diff = "events differ:";
    // Reports only the first difference, as later ones may just follow from it. "-" stands for an
    // event that the shorter list does not have.
    for (size_t i = 0; i < std::max(ours.events.size(), theirs.events.size()); ++i) {
      const std::string a = i < ours.events.size() ? ours.events[i] : "-", b = i < theirs.events.size() ? theirs.events[i] : "-";
      if (a != b) {
        diff += "\n ours:    " + a + "\n libxml2: " + b;
        break;
      }
    }
    return diff;
  }
  return "";
}

// Small documents, one rule each (or two); libxml2 decides each.
const char* const kRuleCases[] = {
    // declarations
    "<?xml version=\"1.0\"?><a/>",
    "<?xml version='1.0' encoding='utf-8' standalone='yes'?><a/>",
    "<?xml version=\"1.0\" standalone=\"no\" ?>\n<a/>\n",
    "<?xml version=\"1.0\" standalone=\"maybe\"?><a/>",
    "<?xml version=\"1.0\" standalone=\"yes\" encoding=\"UTF-8\"?><a/>",
    "<?xml encoding=\"UTF-8\"?><a/>",
    "<?xml version=\"1.0\"encoding=\"UTF-8\"?><a/>",
    "<?xml version=\"1.0\" encoding=\"8bit\"?><a/>",
    "<?xml  version = \"1.1\" ?><a/>",
    " <?xml version=\"1.0\"?><a/>",
    "<a/><?xml version=\"1.0\"?>",
    "<?XML version=\"1.0\"?><a/>",
    "<?xml-stylesheet href=\"x\"?><a/>",
    "<?xml version=\"1.0\"><a/>",
    // processing instructions and comments
    "<a><?pi?><?pi  some data ?><?pi\tx\r\ny?></a>",
    "<?pi data?><a/><?pi after?>",
    "<a><?Xml x?></a>",
    "<a><?p:i x?></a>",
    "<a><?pix?></a>",
    "<a><!-- fine - comment --></a>",
    "<a><!-- bad -- comment --></a>",
    "<a><!-- ends badly ---></a>",
    "<!-- before --><a/><!-- after -->",
    "<a><!----></a>",
    "<a><!-- \x01 --></a>",
    // CDATA and text
    "<a><![CDATA[ <b>&amp;]] ]]></a>",
    "<a>x<![CDATA[]]>y</a>",
    "<![CDATA[x]]><a/>",
    "<a>]]></a>",
    "<a>]] ]></a>",
    "<a>a]]b]</a>",
    "<a>line\r\nend\rcr\n\r\n</a>",
    "<a b=\"line\r\nend\rcr\ttab\nlf\"/>",
    "<a b=\"&#9;&#10;&#13;&#32;\">&#9;&#10;&#13;</a>",
    "<a>&lt;&gt;&amp;&apos;&quot;</a>",
    "<a>&#65;&#x42;&#X43;</a>",
    "<a>&#x10FFFF;&#x110000;</a>",
    "<a>&#0;</a>",
    "<a>&#xD800;</a>",
    "<a>&#xFFFE;</a>",
    "<a>&#;</a>",
    "<a>&#x;</a>",
    "<a>&nbsp;</a>",
    "<a>& b</a>",
    "<a>&amp</a>",
    "<a>&a:b;</a>",
    "<a>\x01</a>",
    "<a>\x0B\x0C</a>",
    "<a>\x7F</a>",
    "<a>\xEF\xBF\xBE</a>",
    "<a>\xEF\xBF\xBF</a>",
    "<a>\xEF\xBF\xBD</a>",
    "<a>\xED\xA0\x80</a>",
    "<a>\xC0\x80</a>",
    "<a>\xE0\x80\x80</a>",
    "<a>\xF4\x90\x80\x80</a>",
    "<a>\x80</a>",
    "<a>\xC3</a>",
    "<a>\xF0\x9F\x98\x80 \xC3\xA9 \xE2\x82\xAC</a>",
    // names
    "<a.b-c_d\xC3\xA9\xE2\x80\xBF/>",
    "<\xC3\x97/>",
    "<a\xC3\x97/>",
    "<\xCC\x80/>",
    "<a\xCC\x80\xC2\xB7/>",
    "<-a/>",
    "<1a/>",
    "<_a/>",
    "<a:b:c xmlns:a=\"u\"/>",
    "<:a/>",
    "<a:/>",
    "<\xF0\x90\x80\x80/>",
    "<\xF3\xB0\x80\x80/>",
    // tags
    "<a></b>",
    "<a></a >",
    "<a></ a>",
    "<a><b></a></b>",
    "<a/><b/>",
    "<a/>text",
    "text<a/>",
    "<a/>&amp;",
    "",
    "   ",
    "<a",
    "<a>",
    "<a b=\"1\" b=\"2\"/>",
    "<a b=\"1\"c=\"2\"/>",
    "<a b=1/>",
    "<a b/>",
    "<a b=\"<\"/>",
    "<a b='\"' c=\"'\"/>",
    "<a b=\"&quot;&apos;\"/>",
    "<a b=\"a>b\"/>",
    "<a b=\"\x01\"/>",
    "<a b = \"1\" />",
    "<a/ >",
    "<a  / >",
    // namespaces
    "<a xmlns=\"urn:x\"><b xmlns=\"\"><c/></b></a>",
    "<a xmlns=\"\"/>",
    "<a xmlns:p=\"urn:p\"><p:b p:c=\"1\"/></a>",
    "<p:a/>",
    "<a p:b=\"1\"/>",
    "<a xmlns:p=\"\"/>",
    "<a xmlns:p=\"urn:p\" xmlns:q=\"urn:p\" p:x=\"1\" q:x=\"2\"/>",
    "<a xmlns:p=\"urn:p\" xmlns:q=\"urn:p\" p:x=\"1\" q:y=\"2\"/>",
    "<a xmlns:p=\"urn:p\" p:x=\"1\" x=\"2\"/>",
    "<a xmlns:p=\"urn:p\" xmlns:p=\"urn:q\"/>",
    "<a xmlns=\"urn:p\" xmlns=\"urn:q\"/>",
    "<a xml:lang=\"en\" xml:space=\"preserve\"/>",
    "<xml:a/>",
    "<a xmlns:xml=\"http://www.w3.org/XML/1998/namespace\"/>",
    "<a xmlns:xml=\"urn:other\"/>",
    "<a xmlns:p=\"http://www.w3.org/XML/1998/namespace\"/>",
    "<a xmlns=\"http://www.w3.org/XML/1998/namespace\"/>",
    "<a xmlns:xmlns=\"urn:x\"/>",
    "<a xmlns:p=\"http://www.w3.org/2000/xmlns/\"/>",
    "<a xmlns=\"http://www.w3.org/2000/xmlns/\"/>",
    "<xmlns:a xmlns:xmlns=\"u\"/>",
    "<a xmlns:p=\"urn:p\"><b xmlns:p=\"urn:p\"><p:c/></b></a>",
    "<a xmlns=\"urn:p\"><b xmlns=\"urn:p\"/></a>",
    "<a xmlns:p=\"urn:p\"><b xmlns:p=\"urn:q\"><p:c/></b><p:c/></a>",
    "<a xmlns:p=\"urn:p\" p:b=\"\xC3\xA9\"/>",
    "<a xmlns:p=\"relative\"/>",
    "<p:a xmlns:p=\"urn:p\"></p:a>",
    "<p:a xmlns:p=\"urn:p\"></a>",
    // DTDs
    "<!DOCTYPE a><a/>",
    "<!DOCTYPE a SYSTEM \"x.dtd\"><a/>",
    "<a><!DOCTYPE a></a>",
    "<!ELEMENT a ANY><a/>",
    "<a/><!DOCTYPE a>",
    // encodings
    "\xEF\xBB\xBF<a/>",
    "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>\xC3\xA9</a>",
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a b=\"\xE9\">\xE9</a>",
    "<?xml version=\"1.0\" encoding=\"windows-1252\"?><a>\x80</a>",
    "<?xml version=\"1.0\" encoding=\"US-ASCII\"?><a/>",
};

TEST(XmlSaxOracle, SmallDocumentsOfEveryRuleAgreeWithLibxml2) {
  for (const char* xml : kRuleCases) {
    SCOPED_TRACE(xml);
    // Comparing with the empty string, instead of asking for a yes or no, makes a failure print
    // the reason for the disagreement.
    EXPECT_EQ(Disagreement(xml), "");
  }
}

// Where libxml2 departs from XML 1.0 and Namespaces in XML, ours follows
// them.
TEST(XmlSaxOracle, WhereLibxml2DepartsFromXmlOursFollowsXml) {
  // A namespace name that is no URI reference: libxml2 refuses it (the
  // oracle above lets that pass), no namespace constraint does.
  for (const char* xml : {"<a xmlns:p=\"urn:&lt;\"/>", "<a xmlns=\"urn:\xC3\xA9\"/>"}) {
    SCOPED_TRACE(xml);
    // Checks libxml2's side as well: if it came to accept these names, the exception made for them
    // in the oracle would have no more use, and this line would tell.
    EXPECT_TRUE(oracle::Parse(xml).uri_refused);
    EXPECT_EQ(ParseOurs(xml).hr, S_OK);
  }
  // libxml2 hands a namespace name on with each '&' as "&#38;" (as in
  // attribute values, where the reader turns them back): the name is "urn:&".
  const std::string xml = "<a xmlns:p=\"urn:&#38;\"/>";
  // Event 0 is startDocument, so index 1 is the mapping that the first tag declares. In the CDATA
  // case below, index 1 is the start tag and index 2 the text.
  EXPECT_EQ(oracle::Parse(xml).events[1], "prefix p=urn:&#38;");
  EXPECT_EQ(ParseOurs(xml).events[1], "prefix p=urn:&");
  // Line ends are normalised before parsing, so in CDATA sections too;
  // libxml2's push parser keeps CR LF there.
  const std::string cdata = "<a><![CDATA[c\r\nd\re]]></a>";
  EXPECT_EQ(oracle::Parse(cdata).events[2], "chars c\r\nd\re");
  EXPECT_EQ(ParseOurs(cdata).events[2], "chars c\nd\ne");
}

// The committed corpora of the markup fuzz targets (the reader's own start
// with a byte that says how to hand the rest out; its BSTR inputs are left
// out) and, from them, mutated pages made from a fixed seed.
std::vector<std::string> MarkupCorpus() {
  std::vector<std::string> docs;
  for (const char* target : {"page_builder", "sax_reader"}) {
    const std::string dir = ze::testing::SourceDir() + "/fuzz/corpus/" + target;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) files.push_back(entry.path());
    // directory_iterator has no fixed order. Sorting keeps the mutation test the same from run to
    // run, as it draws from one random sequence while it walks through the corpus.
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
      std::string bytes = ze::testing::Slurp(file.string());
      if (std::string(target) == "sax_reader") {
        // The first byte belongs to the fuzz target and not to the document. Its high bit marks
        // the inputs that are left out; for the others it is removed, and the rest is the markup.
        if (bytes.empty() || (bytes[0] & 0x80)) continue;
        bytes.erase(0, 1);
      }
      docs.push_back(std::move(bytes));
    }
  }
  return docs;
}

TEST(XmlSaxOracle, CorporaAndMutatedPagesAgreeWithLibxml2) {
  const std::vector<std::string> corpus = MarkupCorpus();
  // Guards against a corpus that is missing or nearly empty, with which the loops below would pass
  // without testing much.
  ASSERT_GE(corpus.size(), 10u);
  for (const std::string& doc : corpus) EXPECT_EQ(Disagreement(doc), "") << doc.substr(0, 200);
  // Each mutant changes a few bytes, a byte to one that matters to markup,
  // a cut or a doubled slice, or a snippet of markup put in.
  static const char kBytes[] = "<>&;\"'/=:! \r\n\t?-]x#\x00\x01\x80\xC3\xA9\xEF\xBF\xFF";
  static const char* const kSnippets[] = {"xmlns:p=\"\" ", "&#0;", "]]>", "<!--", "-->", "<![CDATA[", "<?xml ", "&nbsp;",
                                          "p:", "xmlns=\"urn:z\" ", " a=\"1\" a=\"2\"", "&#x10000;", "\r\n", "</x>", "<x>",
                                          "<!DOCTYPE x>", "xml:lang=\"e\" ", "&lt;", "\xF0\x9F\x98\x80"};
  // With the fixed seed and the sorted corpus, a mutant that fails comes up again in the next run.
  std::mt19937 random(20261228);
  int mutants = 0, accepted = 0;
  for (int round = 0; round < 300; ++round) {
    for (const std::string& base : corpus) {
      std::string doc = base;
      const int edits = 1 + static_cast<int>(random() % 3);
      // An erase can empty the document; without the second condition the next edit would take a
      // remainder by 0.
      for (int e = 0; e < edits && !doc.empty(); ++e) {
        const size_t at = random() % doc.size();
        switch (random() % 4) {
          // sizeof also counts what follows the zero byte in the middle of kBytes, where strlen
          // would stop. The 1 taken off is the terminating zero.
          case 0: doc[at] = kBytes[random() % (sizeof(kBytes) - 1)]; break;
          case 1: doc.erase(at, 1 + random() % 8); break;
          // substr makes a copy before insert changes the string. Both substr and the erase above
          // cut their length at the end of the document, so a slice near the end needs no check.
          case 2: doc.insert(at, doc.substr(random() % doc.size(), 1 + random() % 40)); break;
          default: doc.insert(at, kSnippets[random() % std::size(kSnippets)]); break;
        }
      }
      ++mutants;
      accepted += oracle::Parse(doc).accepted;
      const std::string why = Disagreement(doc);
      EXPECT_EQ(why, "") << doc;
      // One mutant with its reason is enough to work from; going on could bury it under many more.
      if (!why.empty()) return;
    }
  }
  // Both kinds are well represented.
  EXPECT_GT(accepted, mutants / 20);
  // Together with the line above: of 3000 mutants, from 151 to 2699 must be accepted. With nearly
  // all on one side, the mutations would test only half of the agreement.
  EXPECT_LT(accepted, mutants * 9 / 10);
}

// Documents whose tokens are cut at every byte: the events are those of the
// whole document, whatever the reads.
TEST(XmlSax, EverySplitPointGivesTheSameEvents) {
  // Holds the tokens that a cut can hurt: CR LF pairs, references, characters of two, three and
  // four bytes, and runs of ] before a CDATA section and at its end. The UTF-16 copies replace the
  // 8 of UTF-8 at index 34 by 16, so the declaration up to there must keep its length.
  const std::string mixed =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<p:r xmlns:p=\"urn:p\" xmlns=\"urn:d\" a=\"x\r\ny\rz&#13;&amp;\xC3\xA9\" "
      "p:b='\xF0\x9F\x98\x80&#x1F600;'>\r\ntext\r\rmore&lt;\xE2\x82\xAC]]]<![CDATA[c\r\nd]]]><!-- c --><?pi x\r\n?>"
      "<e/>\n</p:r>\n<!-- end -->";
  std::vector<std::string> docs = {kPage, mixed};
  // The same in UTF-16, both orders, with and without a byte-order mark.
  const std::u16string wide = ze::Utf8ToUtf16(mixed.substr(0, 34) + "16" + mixed.substr(35));
  for (bool big_endian : {false, true}) {
    for (bool bom : {false, true}) {
      std::string bytes = !bom ? "" : big_endian ? "\xFE\xFF" : "\xFF\xFE";
      for (char16_t c : wide) {
        const char lo = static_cast<char>(c & 0xFF), hi = static_cast<char>(c >> 8);
        bytes += big_endian ? std::string{hi, lo} : std::string{lo, hi};
      }
      docs.push_back(bytes);
    }
  }
  for (size_t d = 0; d < docs.size(); ++d) {
    SCOPED_TRACE(d);
    const std::string& doc = docs[d];
    const Outcome whole = ParseOurs(doc);
    ASSERT_EQ(whole.hr, S_OK) << whole.fatal;
    // Only the first page is held against libxml2, as the second has CR LF in a CDATA section,
    // where libxml2 departs. The UTF-16 copies, from index 2 on, have to give the events of the
    // UTF-8 original instead.
    if (d == 0) {
      EXPECT_EQ(whole.events, oracle::Parse(doc).events);
    } else if (d > 1) {
      EXPECT_EQ(whole.events, ParseOurs(mixed).events);
    }
    std::vector<size_t> every;
    // Splits in two ways: one cut at each offset in turn, with the document in two pieces, and
    // after the loop all the cuts together, which gives one byte per read.
    for (size_t k = 1; k < doc.size(); ++k) {
      every.push_back(k);
      const Outcome cut = ParseOurs(doc, {k});
      ASSERT_EQ(cut.hr, S_OK) << "cut at " << k << ": " << cut.fatal;
      ASSERT_EQ(cut.events, whole.events) << "cut at " << k;
    }
    const Outcome trickled = ParseOurs(doc, every);
    ASSERT_EQ(trickled.hr, S_OK) << trickled.fatal;
    EXPECT_EQ(trickled.events, whole.events);
  }
}

std::string Utf16(std::u16string_view text, bool big_endian, bool bom) {
  // Works on code units without checking them, so that a lone surrogate reaches the reader as it
  // stands; the encoding cases depend on that.
  std::string bytes = !bom ? "" : big_endian ? "\xFE\xFF" : "\xFF\xFE";
  for (char16_t c : text) {
    const char lo = static_cast<char>(c & 0xFF), hi = static_cast<char>(c >> 8);
    bytes += big_endian ? std::string{hi, lo} : std::string{lo, hi};
  }
  return bytes;
}

// The encoding is found from the first bytes and must be the one declared;
// UTF-16 must be whole characters.
TEST(XmlSax, EncodingsFoundAndChecked) {
  struct Case {
    const char* name;
    std::string bytes;
    HRESULT hr;
    bool libxml2_differs = false;  // XML says ours is right
  } cases[] = {
      {"UTF-16LE, no mark, declared", Utf16(u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><a>\u00e9</a>", false, false), S_OK},
      {"UTF-16BE, no mark, declared", Utf16(u"<?xml version=\"1.0\" encoding=\"utf-16\"?><a>\u00e9</a>", true, false), S_OK},
      {"UTF-16 without a declaration", Utf16(u"<a>\u00e9</a>", false, true), S_OK},
      {"UTF-16 declared UTF-8", Utf16(u"<?xml version=\"1.0\" encoding=\"UTF-8\"?><a/>", false, true), ZE_XML_E_PARSE, true},
      {"UTF-8 declared UTF-16", "<?xml version=\"1.0\" encoding=\"UTF-16\"?><a/>", ZE_XML_E_PARSE},
      {"UTF-16 lone high surrogate", Utf16(u"<a>\xD800</a>", false, true), ZE_XML_E_PARSE},
      {"UTF-16 lone low surrogate", Utf16(u"<a b=\"\xDC00\"/>", true, true), ZE_XML_E_PARSE},
      {"UTF-16 pair", Utf16(u"<a>\xD83D\xDE00</a>", true, true), S_OK},
      {"UTF-16 odd length", Utf16(u"<a/>", false, true) + "x", ZE_XML_E_PARSE, true},
      {"UTF-16 U+FFFE", Utf16(u"<a>\xFFFE</a>", false, true), ZE_XML_E_PARSE},
      {"UTF-8 mark and declaration", "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?><a/>", S_OK},
      {"Latin-1 through libxml2", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xE9</a>", S_OK},
      {"Latin-1 with an undefined entity", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>&nbsp;</a>", ZE_XML_E_PARSE},
      {"Latin-1 with a DTD", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><!DOCTYPE a><a/>", ZE_XML_E_DTD_PROHIBITED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One byte at a time, three at a time so that cuts fall inside 16-bit units, and whole. The
    // answer must be the same for all three.
    for (size_t step : {size_t{1}, size_t{3}, size_t{1} << 16}) {
      std::vector<size_t> cuts;
      for (size_t k = step; k < c.bytes.size(); k += step) cuts.push_back(k);
      const Outcome ours = ParseOurs(c.bytes, cuts);
      EXPECT_EQ(ours.hr, c.hr) << step << " " << ours.fatal;
      if (c.hr != S_OK) {
        // These documents have a single line, so the line is fixed and only the column is left
        // open.
        EXPECT_NE(ours.fatal.find("(line 1, column "), std::string::npos) << ours.fatal;
      }
    }
    // libxml2 must give the same answer unless the row says otherwise. For "UTF-16 declared UTF-8"
    // the reader refuses, so false != true makes the test expect that libxml2 accepts.
    EXPECT_EQ(oracle::Parse(c.bytes).accepted, (c.hr == S_OK) != c.libxml2_differs);
  }
  // Text handed over as UTF-16 characters was never in the encoding its
  // declaration names: that name is not held against it.
  for (const char16_t* text : {u"<?xml version=\"1.0\" encoding=\"utf-8\"?><a>\u00e9</a>", u"<a>\u00e9</a>"}) {
    Recorder handler;
    ComPtr<ISAXXMLReader> reader = Reader(&handler);
    ZeVariant input;
    input.vt = VT_BSTR;
    input.bstrVal = SysAllocString(text);
    EXPECT_EQ(reader->parse(input), S_OK) << handler.fatal;
    EXPECT_EQ(handler.events[2], "chars \xC3\xA9");
  }
  Recorder handler;
  ComPtr<ISAXXMLReader> reader = Reader(&handler);
  ZeVariant input;
  input.vt = VT_BSTR;
  // Text handed over as characters is spared the check of its declared encoding, but not the one
  // for whole characters: a lone low surrogate is still refused.
  input.bstrVal = SysAllocString(u"<a>\xDC00</a>");
  EXPECT_EQ(reader->parse(input), ZE_XML_E_PARSE);
}

// A handler's failure in any event ends the parse there with its answer; a
// stream's failure ends it with the stream's.
TEST(XmlSax, AnyHandlerOrStreamFailureStopsAtOnce) {
  class FailOn final : public Recorder {
   public:
    std::string kind;
    HRESULT STDMETHODCALLTYPE characters(const WCHAR* c, int n) override {
      // Fails instead of recording, here and in the overrides below, so the number of recorded
      // events is the number that came before the failing one.
      return kind == "chars" ? E_ABORT : Recorder::characters(c, n);
    }
    HRESULT STDMETHODCALLTYPE processingInstruction(const WCHAR* t, int tn, const WCHAR* d, int dn) override {
      return kind == "pi" ? E_ABORT : Recorder::processingInstruction(t, tn, d, dn);
    }
    HRESULT STDMETHODCALLTYPE startPrefixMapping(const WCHAR* p, int pn, const WCHAR* u, int un) override {
      return kind == "prefix" ? E_ABORT : Recorder::startPrefixMapping(p, pn, u, un);
    }
    HRESULT STDMETHODCALLTYPE endPrefixMapping(const WCHAR* p, int pn) override {
      return kind == "endprefix" ? E_ABORT : Recorder::endPrefixMapping(p, pn);
    }
    HRESULT STDMETHODCALLTYPE endElement(const WCHAR* u, int un, const WCHAR* l, int ln, const WCHAR* q, int qn) override {
      return kind == "end" ? E_ABORT : Recorder::endElement(u, un, l, ln, q, qn);
    }
    HRESULT STDMETHODCALLTYPE startDocument() override { return kind == "startDocument" ? E_ABORT : Recorder::startDocument(); }
  };
  const std::string xml = "<?pi x?><a xmlns:p=\"urn:p\"><b/>text<c/></a>";
  // How many events come before the failing one.
  const std::pair<const char*, size_t> cases[] = {{"startDocument", 0}, {"pi", 1}, {"prefix", 2}, {"chars", 6},
                                                  {"end", 5},           {"endprefix", 10}};
  // For "chars" the six are startDocument, the instruction, the mapping of p, the starts of a and
  // b, and the end of b.
  for (const auto& [kind, events] : cases) {
    SCOPED_TRACE(kind);
    FailOn handler;
    handler.kind = kind;
    ComPtr<ISAXXMLReader> reader = Reader(&handler);
    CutStream stream(xml, {});
    EXPECT_EQ(ParseStream(reader.Get(), &stream), E_ABORT);
    EXPECT_EQ(handler.events.size(), events);
    EXPECT_TRUE(handler.fatal.empty());
  }
  class Broken final : public TestStream {
   public:
    HRESULT STDMETHODCALLTYPE Read(void* buffer, ULONG, ULONG* read) override {
      // The first read brings good markup and the later ones fail, so the error meets a parse that
      // is under way with two open elements. Its code has to come out as it is, not as a parse
      // error for the unclosed tags.
      if (reads_++) return STG_E_READFAULT;
      std::memcpy(buffer, "<a><b>", 6);
      *read = 6;
      return S_OK;
    }

   private:
    int reads_ = 0;
  } broken;
  Recorder handler;
  ComPtr<ISAXXMLReader> reader = Reader(&handler);
  EXPECT_EQ(ParseStream(reader.Get(), &broken), STG_E_READFAULT);
}

// Errors name the line and column where they stand; so does the locator.
TEST(XmlSax, ErrorsSayWhere) {
  // Columns count characters from 1, not bytes: in the second case two letters of two bytes each
  // and a blank precede the reference, so it stands in column 4. CR LF counts as one line end. A
  // repeated attribute is reported at the start of its tag, even when the repeat is on a later
  // line.
  const std::pair<const char*, const char*> cases[] = {
      {"<a>\n  <b></c></a>", "(line 2, column 6)"},
      {"<a>\r\n\xC3\xA9\xC3\xA9 &bad;</a>", "'bad' is not declared (line 2, column 4)"},
      {"<a b=\"1\"\n   b=\"2\"/>", "(line 1, column 1)"},
      {"<a>\n\n\x01</a>", "(line 3, column 1)"},
      {"\n<!DOCTYPE a>", "DTD is not allowed in this document (line 2, column 1)"},
  };
  for (const auto& [xml, where] : cases) {
    SCOPED_TRACE(xml);
    // The cut after 3 bytes makes the position carry over from one read to the next.
    const Outcome ours = ParseOurs(xml, {3});
    EXPECT_NE(ours.fatal.find(where), std::string::npos) << ours.fatal;
  }
  // Thousands of lines, counted in whole blocks, across reads and chunks.
  std::string many = "<a>";
  for (int i = 0; i < 9000; ++i) many += i % 3 ? "<b c=\"\xC3\xA9\"/>\n" : "<b>text</b>\r\n";
  many += "\xC3\xA9\xC3\xA9<b></c></a>";
  // The lines take up about 111000 bytes, so the three cuts fall among them. The first two leave a
  // read of a single byte, the first half of a two-byte letter. "@9001" is the locator's line,
  // which has to agree with the one in the message.
  for (const std::vector<size_t>& cuts : {std::vector<size_t>{}, std::vector<size_t>{70001, 70002, 100003}}) {
    const Outcome ours = ParseOurs(many, cuts);
    EXPECT_NE(ours.fatal.find("(line 9001, column 6) @9001"), std::string::npos) << ours.fatal;
  }
}

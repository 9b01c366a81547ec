// The streaming SAX reader as the page markup parser drives it.

#include <chrono>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/com/stream.h"
#include "platform/strings/wide.h"
#include "platform/xml/msxml.h"

namespace {

using ze::Utf16ToUtf8;

std::string U8(const WCHAR* s, int n) { return Utf16ToUtf8(std::u16string_view(s, static_cast<size_t>(n))); }

// Records every event as one line; adjacent character runs are joined, since
// a parser may split them anywhere.
class Recorder : public ISAXContentHandler, public ISAXErrorHandler {
 public:
  std::vector<std::string> events;
  std::string fatal;
  int elements = 0;
  int fail_at_element = -1;  // answer E_ABORT on this start tag
  bool record = true;
  bool terminated = true;  // every value and text run followed by a zero

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** ppv) override {
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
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
      terminated &= av[avn] == 0;
      line += " [" + U8(aq, aqn) + "{" + U8(au, aun) + "}" + U8(al, aln) + "=" + U8(av, avn) + "]";
    }
    const WCHAR* dummy;
    int dn;
    EXPECT_EQ(attrs->getValue(count, &dummy, &dn), E_INVALIDARG);
    return Add(line);
  }
  HRESULT STDMETHODCALLTYPE endElement(const WCHAR*, int, const WCHAR*, int, const WCHAR* q, int qn) override {
    return record ? Add("end " + U8(q, qn)) : S_OK;
  }
  HRESULT STDMETHODCALLTYPE characters(const WCHAR* c, int n) override {
    if (!record) return S_OK;
    terminated &= c[n] == 0;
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

// Hands out its text a few bytes per Read, or a generated page of any size.
class TrickleStream final : public ISequentialStream {
 public:
  TrickleStream(std::string head, std::string repeat, size_t times, std::string tail, ULONG step)
      : head_(std::move(head)), repeat_(std::move(repeat)), times_(times), tail_(std::move(tail)), step_(step) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    if (IsEqualIID(riid, ISequentialStream::iid) || IsEqualIID(riid, IUnknown::iid)) {
      *ppv = static_cast<ISequentialStream*>(this);
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE Read(void* buffer, ULONG count, ULONG* read) override {
    auto* out = static_cast<char*>(buffer);
    ULONG n = 0;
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
      max_buffer_ = std::max<size_t>(max_buffer_, count);
    }
    *read = n;
    return n < count ? S_FALSE : S_OK;
  }
  HRESULT STDMETHODCALLTYPE Write(const void*, ULONG, ULONG*) override { return E_NOTIMPL; }
  size_t max_buffer_ = 0;

 private:
  std::string head_, repeat_;
  size_t times_, done_ = 0;
  std::string tail_, pending_;
  ULONG step_;
  int stage_ = 0;
};

ComPtr<ISAXXMLReader> Reader(Recorder* handler) {
  ComPtr<ISAXXMLReader> reader;
  EXPECT_EQ(ZeCreateSaxReader(ISAXXMLReader::iid, reinterpret_cast<void**>(reader.ReleaseAndGetAddressOf())), S_OK);
  EXPECT_EQ(reader->putContentHandler(handler), S_OK);
  EXPECT_EQ(reader->putErrorHandler(handler), S_OK);
  return reader;
}

HRESULT ParseStream(ISAXXMLReader* reader, ISequentialStream* stream) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_UNKNOWN;
  v.punkVal = stream;
  return reader->parse(v);
}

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
  std::set<std::pair<std::string, bool>> asked;
  int fail_at_id_element = -1;  // answer E_ABORT on this start tag

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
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
    ADD_FAILURE() << "startElement with an id handler";
    return E_FAIL;
  }
  HRESULT STDMETHODCALLTYPE endElement(const WCHAR*, int, const WCHAR*, int, const WCHAR*, int) override {
    ADD_FAILURE() << "endElement with an id handler";
    return E_FAIL;
  }

  int STDMETHODCALLTYPE nameId(const WCHAR* q, int qn, bool attribute) override {
    EXPECT_TRUE(asked.insert({U8(q, qn), attribute}).second) << U8(q, qn) << " asked again";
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
  EXPECT_EQ(handler.asked.size(), 14u);  // 6 element names, 8 attribute names

  // A failing start event ends the parse with its answer.
  IdRecorder failing;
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
  input.bstrVal = SysAllocString(u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><a b=\"\u00e9\">\U0001F600</a>");
  ASSERT_EQ(reader->parse(input), S_OK) << handler.fatal;
  std::vector<std::string> expected = {"startDocument", "start {}a a [b{}b=\xC3\xA9]", "chars \xF0\x9F\x98\x80", "end a", "endDocument"};
  EXPECT_EQ(handler.events, expected);
}

// Values are widened in blocks of sixteen and eight ASCII bytes: text that
// turns non-ASCII anywhere in a value of any length must come out whole.
TEST(XmlSax, ValuesWithNonAsciiTextAtEveryOffset) {
  const std::string ascii = "0123456789abcdefghijklmnopqrstuvwxyz0123456789";
  std::string page = "<r>";
  std::vector<std::string> expected = {"startDocument", "start {}r r"};
  for (size_t length = 0; length <= ascii.size(); ++length) {
    for (size_t at = 0; at <= length; ++at) {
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
      for (size_t at; (at = markup.find("LONG")) != std::string::npos;) markup.replace(at, 4, long_value);
      value = markup;
      for (size_t at; (at = value.find("&amp;")) != std::string::npos;) value.replace(at, 5, "&");
    }
    page += "<a b=\"" + markup + "\">" + markup + "</a>";
    expected.push_back("start {}a a [b{}b=" + value + "]");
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
  EXPECT_TRUE(handler.fatal.empty());
}

TEST(XmlSax, RefusesBrokenAndUnsafeMarkup) {
  struct Case {
    const char* name;
    std::string xml;
    HRESULT hr;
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
  for (int run = 0; run < 2; ++run) {
    handler.events.clear();
    TrickleStream stream(page, "", 0, "", 5);
    ASSERT_EQ(ParseStream(reader.Get(), &stream), S_OK) << handler.fatal;
    EXPECT_EQ(handler.events, expected) << run;
  }
}

TEST(XmlSax, DeepNestingAndHugeValuesFailOrPassInBoundedTime) {
  struct Case {
    const char* name;
    std::string head, repeat;
    size_t times;
    std::string tail;
    HRESULT hr;
  } cases[] = {
      {"100000 nested canvases", "<FixedPage>", "<Canvas>", 100000, "", ZE_XML_E_TOO_DEEP},
      {"a page that never closes", "<FixedPage><Canvas>", "<Path Data=\"M 0,0 L 1,1\"/>", 100000, "", ZE_XML_E_PARSE},
      {"a 4 MB attribute value", "<FixedPage><Path Data=\"", "M 0,0 L 1,1 ", 350000, "\"/></FixedPage>", S_OK},
      {"a 20 MB attribute value", "<FixedPage><Path Data=\"", "M 0,0 L 1,1 ", 1750000, "\"/></FixedPage>", ZE_XML_E_PARSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Recorder handler;
    handler.record = false;
    ComPtr<ISAXXMLReader> reader = Reader(&handler);
    TrickleStream stream(c.head, c.repeat, c.times, c.tail, 1 << 16);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ParseStream(reader.Get(), &stream), c.hr);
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
      EXPECT_NE(handler.fatal.find("deeper than 256 levels (line 2"), std::string::npos) << handler.fatal;
    }
  }
}

}  // namespace

// The streaming SAX reader. The markup is read from the caller's stream in
// chunks, so a page of any size parses in bounded memory; events reach the
// content handler in UTF-16. UTF-8 and UTF-16 documents go through our own
// tokenizer (xml_tokenizer.h); a document that declares any other encoding
// goes through libxml2's push parser, which converts it. Both feed one glue:
// the name table, the attribute records and the handler calls.

#include <libxml/SAX2.h>
#include <libxml/parserInternals.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/com/com.h"
#include "platform/com/com_object.h"
#include "platform/com/stream.h"
#include "platform/strings/wide.h"
#include "platform/xml/msxml.h"
#include "platform/xml/xml_parser.h"
#include "platform/xml/xml_tokenizer.h"

namespace {

using ze::Utf8ToUtf16;
using ze::xml::TokenAttribute;
using ze::xml::TokenName;

// Widens the leading ASCII run of s (n bytes) into o; answers its length,
// and in *amp whether that run holds an '&'.
// Markup is nearly all ASCII and most values are short: whole values are
// tested and widened in blocks of sixteen, eight or four bytes, the last
// block overlapping the one before instead of running a byte loop.
size_t WidenAscii(const xmlChar* s, size_t n, char16_t* o, bool* amp) {
  // i counts the leading units already written and known to be ASCII. The block paths return early
  // only when the whole input is ASCII; otherwise the byte loop at the end resumes from i.
  size_t i = 0;
  *amp = false;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i ampersand = _mm_set1_epi8('&');
  int amp_bits = 0;
  // Each block helper loads one block, gives up without storing when a byte has its high bit set,
  // and otherwise adds its '&' matches to amp_bits and widens by interleaving the bytes with
  // zeros. A refused block leaves amp_bits untouched, so the flag covers only bytes of the ASCII
  // run.
  auto block16 = [&](size_t at) {
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + at));
    if (_mm_movemask_epi8(b) != 0) return false;
    amp_bits |= _mm_movemask_epi8(_mm_cmpeq_epi8(b, ampersand));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o + at), _mm_unpacklo_epi8(b, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o + at + 8), _mm_unpackhi_epi8(b, zero));
    return true;
  };
  // The load clears the upper half of the register, so only the low eight mask bits speak for
  // input bytes.
  auto block8 = [&](size_t at) {
    const __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + at));
    if ((_mm_movemask_epi8(b) & 0xFF) != 0) return false;
    amp_bits |= _mm_movemask_epi8(_mm_cmpeq_epi8(b, ampersand)) & 0xFF;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o + at), _mm_unpacklo_epi8(b, zero));
    return true;
  };
  // Example with n = 40: blocks at 0 and 16 advance i to 32, then one block at 24 covers 24 to 39
  // and rewrites 24 to 31 with the same units. With n = 32 the loop ends at i == n and no tail
  // block is needed. No store passes o + n, so the output needs room for just n units.
  if (n >= 16) {
    while (i + 16 <= n && block16(i)) i += 16;
    // A loop that stopped on a non-ASCII block still has i + 16 <= n, so the tail block is not
    // tried and the byte loop finds the exact end of the run from i.
    if (i == n || (i + 16 > n && block16(n - 16))) {
      *amp = amp_bits != 0;
      return n;
    }
  } else if (n >= 8) {
    // Lengths 8 to 15 take two blocks that meet or overlap: for n = 11 they start at 0 and 3. If
    // either holds a non-ASCII byte, i is still 0 and the byte loop starts over.
    if (block8(0) && block8(n - 8)) {
      *amp = amp_bits != 0;
      return n;
    }
  } else if (n >= 4) {
    auto block4 = [&](size_t at) {
      uint32_t w;
      std::memcpy(&w, s + at, 4);
      // One test for a high bit in any of the four bytes.
      if (w & 0x80808080u) return false;
      const uint32_t x = w ^ 0x26262626u;  // a zero byte where s has '&'
      // The zero-byte test on a whole word: a byte of x that is zero borrows in the subtraction
      // and gets its high bit set, while ~x masks out bytes that had that bit already. For '&',
      // 0x26 ^ 0x26 = 0, then 0 - 1 leaves 0xFF, and 0x80 survives the masks.
      amp_bits |= ((x - 0x01010101u) & ~x & 0x80808080u) != 0;
      // Stores eight bytes, which are the four widened units, so nothing beyond o + at + 4 is
      // touched.
      _mm_storel_epi64(reinterpret_cast<__m128i*>(o + at),
                       _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(w)), zero));
      return true;
    };
    if (block4(0) && block4(n - 4)) {
      *amp = amp_bits != 0;
      return n;
    }
  }
  bool found = amp_bits != 0;  // of the blocks before i
#else
  bool found = false;
#endif
  // From the first block holding a non-ASCII byte: everything before i is
  // written already.
  for (; i < n && s[i] < 0x80; ++i) {
    o[i] = s[i];
    found |= s[i] == '&';
  }
  *amp = found;
  return i;
}

// Converts into `out`, keeping its capacity.
void AssignWide(std::u16string& out, std::string_view s) {
  // Sized for the all-ASCII case, where one byte gives one unit and the widening needs no second
  // buffer.
  out.resize(s.size());
  bool amp;
  const size_t ascii = WidenAscii(reinterpret_cast<const xmlChar*>(s.data()), s.size(), out.data(), &amp);
  if (ascii == s.size()) return;
  // Cut back to the converted prefix before appending, or the unwritten units of the first resize
  // would stay in front of the rest.
  out.resize(ascii);
  out += Utf8ToUtf16(s.substr(ascii));
}

// A UTF-16 text that keeps its storage from event to event and is widened
// straight into it. Always terminated with a zero. (libxml2's values.)
class WideText {
 public:
  // Answers whether the text holds an '&'.
  bool Assign(const xmlChar* s, size_t n) {
    // Zeroed first so that a growing Reserve does not copy the previous text, which is about to be
    // overwritten.
    size_ = 0;
    Reserve(n);
    bool amp;
    const size_t ascii = WidenAscii(s, n, data_.get(), &amp);
    // Set before the second Reserve, which preserves just size_ units: if that call has to grow,
    // the widened prefix must move along to the new storage.
    size_ = ascii;
    if (ascii < n) {
      const std::u16string rest = Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(s + ascii), n - ascii));
      Reserve(ascii + rest.size());
      std::memcpy(data_.get() + ascii, rest.data(), rest.size() * sizeof(char16_t));
      size_ = ascii + rest.size();
      // Searching the UTF-8 bytes is enough: every byte of a multi-byte sequence is 0x80 or above,
      // so an '&' byte can only be the character itself.
      amp = amp || std::memchr(s + ascii, '&', n - ascii);
    }
    // Reserve keeps one unit more than the text asks for, so the terminator fits even for an empty
    // text.
    data_[size_] = 0;
    return amp;
  }
  // Without entity substitution libxml2 hands every '&' of a value on as
  // "&#38;" (nothing else can start with '&': no DTD): back to the character.
  void UnescapeAmpersands() {
    static constexpr char16_t kRef[] = u"&#38;";
    // Compacts in place. out never passes in, because each step writes one unit and reads one or
    // five. "a&#38;b" shrinks from 7 units to 3. The result is not scanned again, so "&#38;#38;"
    // becomes "&#38;" and not "&".
    size_t out = 0;
    for (size_t in = 0; in < size_;) {
      if (in + 5 <= size_ && std::equal(kRef, kRef + 5, data_.get() + in)) {
        data_[out++] = u'&';
        in += 5;
      } else {
        data_[out++] = data_[in++];
      }
    }
    size_ = out;
    data_[size_] = 0;
  }
  // Before the first Assign there is no storage, so an empty literal stands in and callers still
  // get a terminated string.
  const char16_t* c_str() const { return data_ ? data_.get() : u""; }
  size_t size() const { return size_; }

 private:
  void Reserve(size_t n) {
    // n excludes the terminator, hence n + 1. Doubling keeps the number of reallocations small
    // when texts grow little by little. Growing invalidates pointers taken earlier from c_str().
    if (n + 1 <= capacity_) return;
    const size_t capacity = std::max(n + 1, 2 * capacity_);
    std::unique_ptr<char16_t[]> grown(new char16_t[capacity]);
    if (size_) std::memcpy(grown.get(), data_.get(), size_ * sizeof(char16_t));
    data_ = std::move(grown);
    capacity_ = capacity;
  }
  std::unique_ptr<char16_t[]> data_;
  size_t size_ = 0, capacity_ = 0;
};

constexpr char16_t kXmlnsUri[] = u"http://www.w3.org/2000/xmlns/";

// A name as the handler sees it: namespace URI, local and qualified name,
// and what an id handler answered for it (asked at its first event). A
// namespace declaration's record also holds the prefix it declares.
struct WideName {
  // The marker for an id not yet requested. Elements and attributes have separate ids, so one name
  // used in both roles is asked about once for each.
  static constexpr int kNotAsked = INT_MIN;
  std::string key;  // the qualified name's bytes
  // Part of the identity together with key and declaration: the same spelling bound to two URIs
  // gets two records.
  uint32_t uri_id = 0;
  bool declaration = false;
  std::u16string uri, local, qname, prefix;
  // Mutable because the table hands records out as const and the id is filled in at first use. It
  // is kept as long as the record, which is one parse.
  mutable int element_id = kNotAsked, attribute_id = kNotAsked;
};

// Every name of one parse, widened once, keyed by its bytes and the id of
// its namespace URI. Records keep their addresses, so events hand them out
// by pointer.
class NameTable {
 public:
  // The tokenizer's key of a name remembers its record in the namespace it
  // had last: nearly always the one it has again.
  const WideName& Name(const TokenName& n) {
    // A hit skips hashing altogether. The URI id has to be compared because the same bytes can be
    // bound to another namespace further on in the document, for instance when an inner element
    // redeclares its prefix; then the record is looked up again and the key is pointed at it.
    if (n.key && n.key->user_uri == n.uri_id) return *static_cast<const WideName*>(n.key->user);
    const WideName& name = Get(n.qname, n.uri_id, false, &n);
    if (n.key) n.key->user = &name, n.key->user_uri = n.uri_id;
    return name;
  }
  // The attribute a namespace declaration is reported as: "xmlns" or
  // "xmlns:prefix", in the xmlns namespace.
  const WideName& Declaration(const TokenName& n) {
    // A marker in place of a URI id, so that a record cached here is told apart from the one
    // Name() caches for the same bytes under a namespace.
    static constexpr uint32_t kDeclaration = ~1u;
    if (n.key && n.key->user_uri == kDeclaration) return *static_cast<const WideName*>(n.key->user);
    // No TokenName is passed on: the record of a declaration is built from the qualified name
    // alone, and Get reads n only for ordinary names.
    const WideName& name = Get(n.qname, 0, true, nullptr);
    if (n.key) n.key->user = &name, n.key->user_uri = kDeclaration;
    return name;
  }

 private:
  struct Slot {
    // The full hash is kept so that a probe can reject most other names without comparing strings
    // and Grow can move entries without hashing again.
    uint64_t hash = 0;
    WideName* name = nullptr;
  };
  static uint64_t Hash(std::string_view s, uint32_t uri_id, bool declaration) {
    // The URI id is shifted by one to leave the lowest bit to the declaration flag. The length is
    // mixed in because the tail is padded with zeros: without it, a name and the same name
    // followed by zero bytes could hash alike.
    uint64_t h = 0x9E3779B97F4A7C15ull ^ (uint64_t{uri_id} << 1) ^ (declaration ? 1 : 0) ^ s.size();
    size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) {
      uint64_t w;
      std::memcpy(&w, s.data() + i, 8);
      h = (h ^ w) * 0xC2B2AE3D27D4EB4Full;
      h ^= h >> 29;
    }
    // The last 0 to 7 bytes, padded with zeros to a full word.
    uint64_t w = 0;
    std::memcpy(&w, s.data() + i, s.size() - i);
    h = (h ^ w) * 0x165667B19E3779F9ull;
    // Folds the high bits down, since the table index is taken from the low ones.
    return h ^ (h >> 32);
  }
  const WideName& Get(std::string_view qname, uint32_t uri_id, bool declaration, const TokenName* n) {
    // Keeps the table at most half full, so the probe below always meets an empty slot and ends.
    // With 256 slots the 129th record triggers it, as 2 * 129 > 256. It has to run before the mask
    // and the index are computed, since both depend on the table's size.
    if (2 * (records_.size() + 1) > slots_.size()) Grow();
    const uint64_t hash = Hash(qname, uri_id, declaration);
    const size_t mask = slots_.size() - 1;
    size_t h = hash & mask;
    // Linear probing; the mask wraps the index round at the end of the table. The loop leaves h at
    // the free slot where a new record is entered.
    for (; slots_[h].name; h = (h + 1) & mask) {
      const WideName* s = slots_[h].name;
      if (slots_[h].hash == hash && s->uri_id == uri_id && s->declaration == declaration && s->key == qname) return *s;
    }
    // Appending to a deque does not move the elements it holds, so the pointers in slots_, in the
    // tokenizer's keys and in SaxGlue stay good. A vector would break them.
    WideName& name = records_.emplace_back();
    name.key = qname;
    name.uri_id = uri_id;
    name.declaration = declaration;
    AssignWide(name.qname, qname);
    if (declaration) {
      name.uri = kXmlnsUri;
      // Six is the length of "xmlns:". "xmlns:x" gets prefix and local name "x"; a plain "xmlns"
      // keeps an empty prefix and has "xmlns" as its local name.
      if (qname.size() > 6) AssignWide(name.prefix, qname.substr(6));
      name.local = qname.size() > 6 ? name.prefix : name.qname;
    } else {
      AssignWide(name.uri, n->uri);
      AssignWide(name.local, n->local());
    }
    slots_[h] = Slot{hash, &name};
    return name;
  }
  void Grow() {
    std::vector<Slot> old = std::move(slots_);
    // The size starts at 256 and doubles, so it stays a power of two, which the masking in Get and
    // here relies on.
    slots_.assign(old.empty() ? 256 : 2 * old.size(), Slot{});
    const size_t mask = slots_.size() - 1;
    for (const Slot& s : old) {
      if (!s.name) continue;
      // The entries are known to be distinct, so the first free slot will do and no names are
      // compared.
      size_t h = s.hash & mask;
      while (slots_[h].name) h = (h + 1) & mask;
      slots_[h] = s;
    }
  }
  std::deque<WideName> records_;
  std::vector<Slot> slots_;
};

// The caller's text comes with its length and need not be zero-terminated. A null pointer or a
// negative length matches nothing, not even an empty name.
bool Same(const std::u16string& a, const WCHAR* b, int n) {
  return b && n >= 0 && a.size() == static_cast<size_t>(n) && a.compare(0, a.size(), b, static_cast<size_t>(n)) == 0;
}

// The attributes of one startElement call; records are reused.
class SaxAttributes final : public ISAXAttributes {
 public:
  // Both pointers are borrowed: the name from the NameTable, the value from whoever raised the
  // event. An entry is therefore meaningful only during the startElement call it was filled for.
  struct Attribute {
    const WideName* name = nullptr;
    const char16_t* value = u"";  // zero-terminated
    size_t value_size = 0;
  };
  std::vector<Attribute> items;
  // Index checks and searches must go by count and not by items.size(), since the spares still
  // point at the names and values of earlier elements.
  size_t count = 0;  // items beyond count are spares kept for their capacity

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (IsEqualIID(riid, IUnknown::iid) || IsEqualIID(riid, ISAXAttributes::iid)) {
      *ppv = static_cast<ISAXAttributes*>(this);
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  // The object is a member of SaxGlue and is not counted: AddRef and Release leave its lifetime
  // alone, and it ends with the parse whatever references a handler has taken.
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }

  HRESULT STDMETHODCALLTYPE getLength(int* length) override {
    if (!length) return E_POINTER;
    *length = static_cast<int>(count);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE getURI(int i, const WCHAR** s, int* n) override { return Out(i, &WideName::uri, s, n); }
  HRESULT STDMETHODCALLTYPE getLocalName(int i, const WCHAR** s, int* n) override { return Out(i, &WideName::local, s, n); }
  HRESULT STDMETHODCALLTYPE getQName(int i, const WCHAR** s, int* n) override { return Out(i, &WideName::qname, s, n); }
  HRESULT STDMETHODCALLTYPE getName(int i, const WCHAR** uri, int* uri_n, const WCHAR** local, int* local_n,
                                    const WCHAR** qname, int* qname_n) override {
    // Stops at the first failure, so a null pointer in a later pair is reported after the earlier
    // pairs have been written.
    HRESULT hr = Out(i, &WideName::uri, uri, uri_n);
    if (SUCCEEDED(hr)) hr = Out(i, &WideName::local, local, local_n);
    if (SUCCEEDED(hr)) hr = Out(i, &WideName::qname, qname, qname_n);
    return hr;
  }
  HRESULT STDMETHODCALLTYPE getIndexFromName(const WCHAR* uri, int uri_n, const WCHAR* local, int local_n, int* index) override {
    if (!index) return E_POINTER;
    // A linear search over the attributes of one element. A null uri is taken as the empty
    // namespace whatever length comes with it. When nothing matches, the index is -1 and the
    // answer E_INVALIDARG.
    for (size_t k = 0; k < count; ++k)
      if (Same(items[k].name->uri, uri ? uri : u"", uri ? uri_n : 0) && Same(items[k].name->local, local, local_n)) {
        *index = static_cast<int>(k);
        return S_OK;
      }
    *index = -1;
    return E_INVALIDARG;
  }
  HRESULT STDMETHODCALLTYPE getIndexFromQName(const WCHAR* qname, int qname_n, int* index) override {
    if (!index) return E_POINTER;
    for (size_t k = 0; k < count; ++k)
      if (Same(items[k].name->qname, qname, qname_n)) {
        *index = static_cast<int>(k);
        return S_OK;
      }
    *index = -1;
    return E_INVALIDARG;
  }
  HRESULT STDMETHODCALLTYPE getType(int i, const WCHAR** type, int* n) override {
    if (!type || !n) return E_POINTER;
    // The sign is tested before the cast, which would turn a negative index into a huge unsigned
    // one.
    if (i < 0 || static_cast<size_t>(i) >= count) return E_INVALIDARG;
    *type = u"CDATA";
    *n = 5;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE getTypeFromName(const WCHAR* uri, int uri_n, const WCHAR* local, int local_n, const WCHAR** type,
                                            int* n) override {
    int i;
    // The lookups by name go through the index. A failed search returns its own code and leaves
    // the out parameters unwritten.
    HRESULT hr = getIndexFromName(uri, uri_n, local, local_n, &i);
    return FAILED(hr) ? hr : getType(i, type, n);
  }
  HRESULT STDMETHODCALLTYPE getTypeFromQName(const WCHAR* qname, int qname_n, const WCHAR** type, int* n) override {
    int i;
    HRESULT hr = getIndexFromQName(qname, qname_n, &i);
    return FAILED(hr) ? hr : getType(i, type, n);
  }
  HRESULT STDMETHODCALLTYPE getValue(int i, const WCHAR** s, int* n) override {
    if (!s || !n) return E_POINTER;
    if (i < 0 || static_cast<size_t>(i) >= count) return E_INVALIDARG;
    const Attribute& a = items[static_cast<size_t>(i)];
    *s = a.value;
    *n = static_cast<int>(a.value_size);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE getValueFromName(const WCHAR* uri, int uri_n, const WCHAR* local, int local_n, const WCHAR** value,
                                             int* n) override {
    int i;
    HRESULT hr = getIndexFromName(uri, uri_n, local, local_n, &i);
    return FAILED(hr) ? hr : getValue(i, value, n);
  }
  HRESULT STDMETHODCALLTYPE getValueFromQName(const WCHAR* qname, int qname_n, const WCHAR** value, int* n) override {
    int i;
    HRESULT hr = getIndexFromQName(qname, qname_n, &i);
    return FAILED(hr) ? hr : getValue(i, value, n);
  }

 private:
  // Shared by the name getters: field picks which string of the WideName to answer. The pointer
  // handed out belongs to the name table, not to the caller.
  HRESULT Out(int i, std::u16string WideName::*field, const WCHAR** s, int* n) {
    if (!s || !n) return E_POINTER;
    if (i < 0 || static_cast<size_t>(i) >= count) return E_INVALIDARG;
    const std::u16string& v = items[static_cast<size_t>(i)].name->*field;
    *s = v.c_str();
    *n = static_cast<int>(v.size());
    return S_OK;
  }
};

// Where events stand: the tokenizer's position, or libxml2's.
class SaxLocator final : public ISAXLocator {
 public:
  // At most one of the two sources is set. parse clears it again before the tokenizer or the
  // libxml2 context goes away; with neither set, line and column are answered as 0.
  ze::xml::Tokenizer* tokenizer = nullptr;
  xmlParserCtxtPtr ctxt = nullptr;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (IsEqualIID(riid, IUnknown::iid) || IsEqualIID(riid, ISAXLocator::iid)) {
      *ppv = static_cast<ISAXLocator*>(this);
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  // Not counted: the locator is a local of parse and is gone when that call returns, whatever
  // references were taken.
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE getColumnNumber(int* column) override {
    if (!column) return E_POINTER;
    *column = tokenizer ? tokenizer->column() : ctxt ? xmlSAX2GetColumnNumber(ctxt) : 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE getLineNumber(int* line) override {
    if (!line) return E_POINTER;
    *line = tokenizer ? tokenizer->line() : ctxt ? xmlSAX2GetLineNumber(ctxt) : 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE getPublicId(const WCHAR** id) override {
    // Parsing by URL is not offered and no identifiers are recorded, so both ids are answered as
    // null with success.
    if (!id) return E_POINTER;
    *id = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE getSystemId(const WCHAR** id) override {
    if (!id) return E_POINTER;
    *id = nullptr;
    return S_OK;
  }
};

// The events of one parse, from either source, to the content handler.
class SaxGlue final : public ze::xml::TokenEvents {
 public:
  ISAXContentHandler* handler = nullptr;
  IZeSaxIdHandler* ids = nullptr;  // the handler's id interface, if it has one
  // The first failure a handler answered. It stops all further events and becomes the result of
  // parse.
  HRESULT handler_hr = S_OK;
  bool too_deep = false;  // an element beyond kSaxMaxElementDepth
  NameTable names;
  ze::xml::UriIds uris;

  // The bool that events return tells the source whether to go on. Without a handler the event is
  // dropped and the source continues.
  bool StartDocument() override { return Live() ? Check(handler->startDocument()) : Going(); }
  bool EndDocument() override { return Live() ? Check(handler->endDocument()) : Going(); }

  bool StartElement(const TokenName& element, const TokenAttribute* a, size_t count, size_t declarations,
                    const void** tag) override {
    if (!Live()) return Going();
    // Counted before anything is reported, so the handler does not see the element that exceeds
    // the limit. too_deep then makes Live() and Going() false for all that follows.
    if (++depth_ > kSaxMaxElementDepth) {
      too_deep = true;
      return false;
    }
    // The declarations of this element start here in declared_. A scope is pushed only for an
    // element that has some, so EndElement costs nothing extra for the others.
    const size_t first = declared_.size();
    if (declarations) scopes_.push_back(Scope{depth_, first});
    for (size_t i = 0; i < declarations; ++i) {
      const WideName& d = names.Declaration(a[i].name);
      // Mappings are announced before the element that declares them. If the handler refuses one,
      // the half-filled declared_ does no harm: Check has recorded the failure and later events
      // return before reading it.
      if (!Check(handler->startPrefixMapping(d.prefix.c_str(), static_cast<int>(d.prefix.size()), a[i].value,
                                             static_cast<int>(a[i].value_length))))
        return false;
      declared_.push_back(&d);
    }
    // Namespace declarations come first, as attributes named as written
    // ("xmlns", "xmlns:x"): the page builders see them like any attribute.
    const WideName& name = names.Name(element);
    *tag = &name;
    if (ids) {
      // The id handler's records straight from the tokenizer's.
      if (id_attributes_.size() < count) id_attributes_.resize(count);
      ZeSaxAttribute* out = id_attributes_.data();
      for (size_t i = 0; i < count; ++i) {
        // The first entries of a are the namespace declarations, whose records were looked up
        // above; the remaining ones are ordinary attributes.
        const WideName& n = i < declarations ? *declared_[first + i] : names.Name(a[i].name);
        out[i] = ZeSaxAttribute{IdOf(n, true), n.qname.c_str(), static_cast<int>(n.qname.size()), a[i].value,
                                static_cast<int>(a[i].value_length)};
      }
      // With an id handler this call takes the place of startElement, and EndElement makes the
      // same choice. Prefix mappings, text and processing instructions still go to the ordinary
      // handler.
      return Check(ids->startElementId(IdOf(name, false), name.qname.c_str(), static_cast<int>(name.qname.size()),
                                       out, static_cast<int>(count)));
    }
    attributes_.count = count;
    if (attributes_.items.size() < count) attributes_.items.resize(count);
    for (size_t i = 0; i < count; ++i) {
      SaxAttributes::Attribute& item = attributes_.items[i];
      // Pointers are stored, not copies: the records live in names and the values in the source's
      // buffers, which must hold still until startElement returns.
      item.name = i < declarations ? declared_[first + i] : &names.Name(a[i].name);
      item.value = a[i].value;
      item.value_size = a[i].value_length;
    }
    return Check(handler->startElement(name.uri.c_str(), static_cast<int>(name.uri.size()), name.local.c_str(),
                                       static_cast<int>(name.local.size()), name.qname.c_str(),
                                       static_cast<int>(name.qname.size()), &attributes_));
  }

  bool EndElement(const void* tag) override {
    if (!Live()) return Going();
    // The depth the closing element was opened at, which is what its scope was stored with.
    const int depth = depth_--;
    // The tag is the record StartElement gave out through *tag, so the end of an element needs no
    // name lookup.
    const WideName& name = *static_cast<const WideName*>(tag);
    if (ids) {
      if (!Check(ids->endElementId(IdOf(name, false), name.qname.c_str(), static_cast<int>(name.qname.size()))))
        return false;
    } else if (!Check(handler->endElement(name.uri.c_str(), static_cast<int>(name.uri.size()), name.local.c_str(),
                                          static_cast<int>(name.local.size()), name.qname.c_str(),
                                          static_cast<int>(name.qname.size())))) {
      return false;
    }
    // Only the innermost scope can belong to this element. For <a xmlns:x="u"><b/></a> the scope
    // holds depth 1: closing b at depth 2 leaves it alone, closing a reports the end of x and
    // drops it.
    if (scopes_.empty() || scopes_.back().depth != depth) return true;
    const size_t first = scopes_.back().first;
    for (size_t i = first; i < declared_.size(); ++i)
      if (!Check(handler->endPrefixMapping(declared_[i]->prefix.c_str(), static_cast<int>(declared_[i]->prefix.size()))))
        return false;
    declared_.resize(first);
    scopes_.pop_back();
    return true;
  }

  bool Characters(const char16_t* text, size_t n) override {
    if (!Live()) return Going();
    // An empty text counts as handled and does not reach the handler.
    return n == 0 || Check(handler->characters(text, static_cast<int>(n)));
  }

  bool ProcessingInstruction(std::u16string_view target, std::u16string_view data) override {
    if (!Live()) return Going();
    return Check(handler->processingInstruction(target.data(), static_cast<int>(target.size()), data.data(),
                                                static_cast<int>(data.size())));
  }

  // A failing handler ends the parse with its answer.
  bool Check(HRESULT hr) {
    // Only the first failure is kept, so a later answer cannot cover up the one that ended the
    // parse.
    if (FAILED(hr) && SUCCEEDED(handler_hr)) handler_hr = hr;
    return SUCCEEDED(handler_hr);
  }
  bool Live() const { return handler && SUCCEEDED(handler_hr) && !too_deep; }
  // Without a handler the markup is still checked to its end.
  bool Going() const { return SUCCEEDED(handler_hr) && !too_deep; }

 private:
  int IdOf(const WideName& n, bool attribute) {
    // A reference into the record: the answer is stored there, and later events with this name do
    // not call the handler again.
    int& id = attribute ? n.attribute_id : n.element_id;
    if (id == WideName::kNotAsked) id = ids->nameId(n.qname.c_str(), static_cast<int>(n.qname.size()), attribute);
    return id;
  }

  // Raised and lowered only when events are live; StartElement and EndElement must stay paired for
  // the scopes to match.
  int depth_ = 0;  // open elements
  SaxAttributes attributes_;
  // Used as a stack: an element appends its declarations and EndElement cuts the vector back to
  // where they began.
  std::vector<const WideName*> declared_;  // the declarations of the open elements
  // The open elements that declare namespaces: their depth and where their
  // declarations begin in declared_.
  struct Scope {
    int depth;
    size_t first;
  };
  std::vector<Scope> scopes_;
  std::vector<ZeSaxAttribute> id_attributes_;
};

// UTF-16 in the byte order found, to UTF-8 for the tokenizer, chunk by
// chunk: a byte or a high surrogate cut by a chunk edge waits for the next.
class Utf16Decoder {
 public:
  explicit Utf16Decoder(bool big_endian) : big_(big_endian) {}
  // Converts into out; answers false on a lone surrogate or a cut unit at
  // the end.
  bool Convert(const char* data, size_t n, bool last, std::string* out) {
    out->clear();
    // Enough for the worst case without reallocating: a unit gives at most three bytes and a
    // surrogate pair four bytes from two units. The spare eight cover a unit or half pair carried
    // over from the previous chunk.
    out->reserve(n / 2 * 3 + 8);
    const auto* b = reinterpret_cast<const unsigned char*>(data);
    size_t i = 0;
    // Finishes the unit the last chunk cut in two. For little-endian bytes 41 00 42 | 00, the
    // first call gives 'A' and keeps 42, and the next call joins it with 00 to make 'B'. With n ==
    // 0 the byte keeps waiting, so an empty last call can still report it.
    if (odd_ >= 0 && n > 0) {
      const unsigned char pair[2] = {static_cast<unsigned char>(odd_), b[0]};
      odd_ = -1;
      i = 1;
      if (!Unit(Load(pair), out)) return false;
    }
    for (; i + 1 < n; i += 2) {
      const uint16_t u = Load(b + i);
      // The short way for ASCII. It is closed while a high surrogate waits, since only a low
      // surrogate may follow and Unit has to refuse anything else.
      if (u < 0x80 && !high_) out->push_back(static_cast<char>(u));
      else if (!Unit(u, out)) return false;
    }
    if (i < n) odd_ = b[i];
    // A leftover byte or high surrogate is an error only when no more input will come.
    return !last || (odd_ < 0 && !high_);
  }

 private:
  uint16_t Load(const unsigned char* p) const {
    return static_cast<uint16_t>(big_ ? (p[0] << 8) | p[1] : (p[1] << 8) | p[0]);
  }
  // Takes one unit and appends the UTF-8 of a finished character. A high surrogate is kept and
  // appends nothing until its partner arrives. On false, out still holds everything that came
  // before, and parse feeds that to the tokenizer.
  bool Unit(uint16_t u, std::string* out) {
    uint32_t c = u;
    if (high_) {
      if (u < 0xDC00 || u > 0xDFFF) return false;
      // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, which is written below
      // as F0 9F 98 80.
      c = 0x10000 + ((uint32_t{high_} - 0xD800) << 10) + (u - 0xDC00);
      high_ = 0;
    } else if (u >= 0xD800 && u <= 0xDBFF) {
      high_ = u;
      return true;
    } else if (u >= 0xDC00 && u <= 0xDFFF) {
      return false;
    }
    char s[4];
    size_t k;
    // The usual UTF-8 lengths: U+00E9 becomes C3 A9 and U+20AC becomes E2 82 AC. Surrogates do not
    // get this far as characters of their own.
    if (c < 0x80) {
      s[0] = static_cast<char>(c), k = 1;
    } else if (c < 0x800) {
      s[0] = static_cast<char>(0xC0 | (c >> 6)), s[1] = static_cast<char>(0x80 | (c & 0x3F)), k = 2;
    } else if (c < 0x10000) {
      s[0] = static_cast<char>(0xE0 | (c >> 12)), s[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      s[2] = static_cast<char>(0x80 | (c & 0x3F)), k = 3;
    } else {
      s[0] = static_cast<char>(0xF0 | (c >> 18)), s[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      s[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F)), s[3] = static_cast<char>(0x80 | (c & 0x3F)), k = 4;
    }
    out->append(s, k);
    return true;
  }
  bool big_;
  // The waiting byte, or -1 for none; an int, because 0 is a byte value like any other.
  int odd_ = -1;
  // The waiting high surrogate, with 0 for none, which no surrogate can be.
  uint16_t high_ = 0;
};

// ---- the libxml2 path, for documents in other encodings ----

struct Libxml2Run {
  xmlParserCtxtPtr ctxt = nullptr;
  SaxGlue* glue = nullptr;
  bool dtd_refused = false;
  // Holds an entry for every element libxml2 opened, null included when the glue gave out no tag,
  // so that pushes and pops stay in step.
  std::vector<const void*> tags;  // of the open elements
  std::vector<TokenAttribute> attributes;
  // The buffers from here on are reused from event to event. values is a deque because a WideText
  // must not move while attributes holds pointers into its storage.
  std::vector<std::string> qnames;
  std::deque<WideText> values;
  WideText text;
  std::u16string target, data;

  void Go(bool going) {
    // How a refusal from the glue reaches libxml2: its callbacks return nothing, so the parser has
    // to be stopped through its context.
    if (!going) xmlStopParser(ctxt);
  }
  // Names are handed on as views of qnames: it is sized before any is made.
  const std::string& QName(size_t k, const xmlChar* prefix, const xmlChar* local) {
    // Slot k is overwritten, so each name of one event needs a slot of its own. Resizing qnames
    // while views exist would move the strings and leave the views dangling.
    std::string& q = qnames[k];
    q.clear();
    if (prefix) q.append(reinterpret_cast<const char*>(prefix)).push_back(':');
    q.append(reinterpret_cast<const char*>(local));
    return q;
  }
};

// The context libxml2 passes to the callbacks is the user data given when the parser was created,
// here the run and not the parser context.
Libxml2Run* RunOf(void* ctx) { return static_cast<Libxml2Run*>(ctx); }
// libxml2 uses null for an absent prefix, URI or processing-instruction data; all are read as
// empty.
std::string_view View(const xmlChar* s) { return s ? std::string_view(reinterpret_cast<const char*>(s)) : std::string_view(); }

void OnStartDocument(void* ctx) { RunOf(ctx)->Go(RunOf(ctx)->glue->StartDocument()); }

void OnEndDocument(void* ctx) {
  Libxml2Run* run = RunOf(ctx);
  // The end is reported only for a document that is well-formed and has its namespaces in order,
  // so a handler can take endDocument as the sign of a complete page.
  if (run->ctxt->wellFormed && run->ctxt->nsWellFormed) run->Go(run->glue->EndDocument());
}

void OnStartElement(void* ctx, const xmlChar* local, const xmlChar* prefix, const xmlChar* uri, int nb_namespaces,
                    const xmlChar** namespaces, int nb_attributes, int, const xmlChar** attributes) {
  Libxml2Run* run = RunOf(ctx);
  // Declarations are placed before the ordinary attributes, the order SaxGlue::StartElement
  // expects together with the number of declarations.
  const size_t count = static_cast<size_t>(nb_namespaces) + static_cast<size_t>(nb_attributes);
  run->attributes.resize(count);
  // One slot more than there are attributes: the last one is for the element's own name.
  if (run->qnames.size() < count + 1) run->qnames.resize(count + 1);
  while (run->values.size() < count) run->values.emplace_back();
  ze::xml::UriIds& uris = run->glue->uris;
  for (size_t i = 0; i < count; ++i) {
    TokenAttribute& a = run->attributes[i];
    WideText& value = run->values[i];
    if (i < static_cast<size_t>(nb_namespaces)) {
      // libxml2 lists namespaces as pairs of prefix and URI, with a null prefix for the default
      // namespace. A pair with prefix x becomes "xmlns:x" with a prefix length of 5; the default
      // one becomes "xmlns" with 0.
      const xmlChar* p = namespaces[2 * i];
      const std::string& q = run->QName(i, p ? BAD_CAST "xmlns" : nullptr, p ? p : BAD_CAST "xmlns");
      const std::string_view ns = View(namespaces[2 * i + 1]);
      value.Assign(namespaces[2 * i + 1], ns.size());
      a.name = TokenName{q, p ? 5u : 0u, 0, {}};
    } else {
      const xmlChar** at = attributes + 5 * (i - static_cast<size_t>(nb_namespaces));  // local, prefix, URI, value, end
      const std::string& q = run->QName(i, at[1], at[0]);
      // The value is not zero-terminated, so its length comes from the end pointer. The unescaping
      // pass is run only when Assign saw an '&'.
      if (value.Assign(at[3], static_cast<size_t>(at[4] - at[3]))) value.UnescapeAmpersands();
      // The ids must come from the glue's own table, because NameTable tells names apart by them.
      const uint32_t id = uris.Id(View(at[2]));
      a.name = TokenName{q, at[1] ? View(at[1]).size() : 0, id, uris.Uri(id)};
    }
    a.value = value.c_str();
    a.value_length = value.size();
  }
  const std::string& q = run->QName(count, prefix, local);
  const uint32_t id = uris.Id(View(uri));
  const TokenName element{q, prefix ? View(prefix).size() : 0, id, uris.Uri(id)};
  const void* tag = nullptr;
  run->Go(run->glue->StartElement(element, run->attributes.data(), count, static_cast<size_t>(nb_namespaces), &tag));
  // Pushed even if the glue refused the element or set no tag, to match the pop in OnEndElement.
  run->tags.push_back(tag);
}

void OnEndElement(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) {
  Libxml2Run* run = RunOf(ctx);
  if (run->tags.empty()) return;
  const void* tag = run->tags.back();
  run->tags.pop_back();
  // A null tag means that the glue did not take the start, for example when there is no handler;
  // its end is then not reported either.
  if (tag) run->Go(run->glue->EndElement(tag));
}

void OnCharacters(void* ctx, const xmlChar* ch, int len) {
  Libxml2Run* run = RunOf(ctx);
  if (len <= 0) return;
  run->text.Assign(ch, static_cast<size_t>(len));
  run->Go(run->glue->Characters(run->text.c_str(), run->text.size()));
}

void OnProcessingInstruction(void* ctx, const xmlChar* target, const xmlChar* data) {
  Libxml2Run* run = RunOf(ctx);
  // Copied into the run's own strings, because the glue passes plain pointers to the handler and
  // they must hold until it returns.
  AssignWide(run->target, View(target));
  AssignWide(run->data, View(data));
  run->Go(run->glue->ProcessingInstruction(run->target, run->data));
}

void OnDoctype(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) {
  Libxml2Run* run = RunOf(ctx);
  // Recorded before stopping, so that parse can answer ZE_XML_E_DTD_PROHIBITED rather than a
  // general parse error.
  run->dtd_refused = true;
  xmlStopParser(run->ctxt);
}

// An entity declaration can occur only in a DTD, so it is refused in the same way.
void OnEntityDecl(void* ctx, const xmlChar*, int, const xmlChar*, const xmlChar*, xmlChar*) { OnDoctype(ctx, nullptr, nullptr, nullptr); }

void OnStructuredError(void*, xmlErrorPtr) {}  // read back from the context's last error

// ---- the source ----

enum class Source { kUtf8, kUtf16Le, kUtf16Be, kOther };

bool NoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return (x | 0x20) == (y | 0x20); });
}

// What the first bytes tell (XML's appendix F): a byte-order mark, "<?" in
// some encoding, or an XML declaration naming its encoding. *skip: the
// mark's bytes.
Source Sniff(const char* p, size_t n, size_t* skip) {
  // Past the end the answer is 0x100, which equals no byte. Short and empty inputs thus fail each
  // comparison and need no length checks of their own.
  const auto at = [&](size_t i) { return i < n ? static_cast<unsigned char>(p[i]) : 0x100u; };
  *skip = 0;
  if (at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF) {
    *skip = 3;
    return Source::kUtf8;
  }
  if (at(0) == 0xFE && at(1) == 0xFF) {
    *skip = 2;
    return Source::kUtf16Be;
  }
  if (at(0) == 0xFF && at(1) == 0xFE) {
    // FF FE also begins the four-byte mark FF FE 00 00, so the longer one has to be ruled out
    // before UTF-16 is answered.
    if (at(2) == 0 && at(3) == 0) return Source::kOther;  // UCS-4
    *skip = 2;
    return Source::kUtf16Le;
  }
  // Without a mark, the place of the zero bytes around "<?" gives the byte order.
  if (at(0) == 0 && at(1) == '<' && at(2) == 0 && at(3) == '?') return Source::kUtf16Be;
  if (at(0) == '<' && at(1) == 0 && at(2) == '?' && at(3) == 0) return Source::kUtf16Le;
  if ((at(0) == 0 && at(1) == 0) || (at(2) == 0 && at(3) == 0) || (at(0) == 0x4C && at(1) == 0x6F)) return Source::kOther;
  const std::string_view head(p, n);
  // Without an XML declaration, or with one that names no encoding, XML's default of UTF-8 holds.
  if (head.substr(0, 5) != "<?xml") return Source::kUtf8;
  const size_t close = head.find("?>");
  const std::string_view decl = head.substr(0, close);
  const size_t e = decl.find("encoding");
  if (e == std::string_view::npos) return Source::kUtf8;
  // Either kind of quote may open the name and the same kind must close it. From
  // encoding='ISO-8859-1' the name is ISO-8859-1, which goes to libxml2. An unclosed name counts
  // as empty and leaves the document to the tokenizer.
  const size_t quote = decl.find_first_of("\"'", e);
  if (quote == std::string_view::npos) return Source::kUtf8;
  const size_t finish = decl.find(decl[quote], quote + 1);
  const std::string_view name = decl.substr(quote + 1, finish == std::string_view::npos ? 0 : finish - quote - 1);
  // A declaration that could be read here byte by byte is not in UTF-16, even if it says so; the
  // bytes are then taken as UTF-8.
  return name.empty() || NoCase(name, "UTF-8") || NoCase(name, "UTF-16") ? Source::kUtf8 : Source::kOther;
}

class SaxReader final : public ze::ComObject<ISAXXMLReader> {
 public:

  HRESULT STDMETHODCALLTYPE getFeature(const WCHAR*, VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE putFeature(const WCHAR*, VARIANT_BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE getProperty(const WCHAR*, VARIANT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE putProperty(const WCHAR*, VARIANT) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE getEntityResolver(ISAXEntityResolver**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE putEntityResolver(ISAXEntityResolver*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE getContentHandler(ISAXContentHandler** handler) override {
    if (!handler) return E_POINTER;
    *handler = content_.Get();
    // The caller gets a reference of its own and has to release it, as COM requires for an
    // interface handed out.
    if (*handler) (*handler)->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE putContentHandler(ISAXContentHandler* handler) override {
    // A null handler is accepted; parse then only checks the markup.
    content_ = ComPtr<ISAXContentHandler>(handler);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE getDTDHandler(ISAXDTDHandler**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE putDTDHandler(ISAXDTDHandler*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE getErrorHandler(ISAXErrorHandler** handler) override {
    if (!handler) return E_POINTER;
    *handler = errors_.Get();
    if (*handler) (*handler)->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE putErrorHandler(ISAXErrorHandler* handler) override {
    errors_ = ComPtr<ISAXErrorHandler>(handler);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE getBaseURL(const WCHAR**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE putBaseURL(const WCHAR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE getSecureBaseURL(const WCHAR**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE putSecureBaseURL(const WCHAR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE parseURL(const WCHAR*) override { return E_NOTIMPL; }  // no loading by name

  HRESULT STDMETHODCALLTYPE parse(VARIANT input) override;

 private:
  // Private, so that a reader cannot be made on the stack or deleted directly; it ends through
  // Release.
  ~SaxReader() = default;
  ComPtr<ISAXContentHandler> content_;
  ComPtr<ISAXErrorHandler> errors_;
};

HRESULT SaxReader::parse(VARIANT input) {
  // The source: a stream read in chunks, or markup text held whole.
  ComPtr<ISequentialStream> stream;
  if (input.vt == VT_UNKNOWN || input.vt == 9 /* VT_DISPATCH */) {
    if (!input.punkVal) return E_INVALIDARG;
    HRESULT hr = input.punkVal->QueryInterface(ISequentialStream::iid, reinterpret_cast<void**>(stream.ReleaseAndGetAddressOf()));
    // An object may answer for IStream without listing the base interface, so that is tried before
    // the input is refused.
    if (FAILED(hr)) {
      ComPtr<IStream> full;
      hr = input.punkVal->QueryInterface(IStream::iid, reinterpret_cast<void**>(full.ReleaseAndGetAddressOf()));
      if (FAILED(hr)) return E_INVALIDARG;
      stream = ComPtr<ISequentialStream>(full.Get());
    }
  } else if (input.vt != VT_BSTR) {
    return E_INVALIDARG;
  }

  SaxGlue glue;
  // Borrowed pointers: content_ and the local ids hold the references while the glue uses them.
  glue.handler = content_.Get();
  ComPtr<IZeSaxIdHandler> ids;
  if (glue.handler &&
      SUCCEEDED(glue.handler->QueryInterface(IZeSaxIdHandler::iid, reinterpret_cast<void**>(ids.ReleaseAndGetAddressOf()))))
    glue.ids = ids.Get();
  SaxLocator locator;

  static constexpr ULONG kChunk = 64 * 1024;
  std::vector<char> chunk(kChunk);
  ULONG first = 0;
  HRESULT read_hr = S_OK;
  Source source = Source::kUtf16Le;  // a BSTR's
  size_t skip = 0;
  if (stream) {
    // The encoding is told by the first bytes: a byte-order mark, "<?" in
    // some encoding, or the XML declaration's encoding name, read whole.
    for (;;) {
      ULONG n = 0;
      // Appends to what has been read, since a stream may deliver fewer bytes than asked for. A
      // failure here returns before the handler has seen any event.
      read_hr = stream->Read(chunk.data() + first, kChunk - first, &n);
      if (FAILED(read_hr)) return read_hr;
      first += n;
      // Either the stream has ended or the chunk is full; the encoding is then judged by what is
      // there.
      if (n == 0 || first == kChunk) break;
      // Four bytes are needed to compare with "<?xm" and for the widest patterns Sniff looks at.
      if (first < 4) continue;
      if (std::memcmp(chunk.data(), "<?xm", 4) != 0) break;
      const std::string_view seen(chunk.data(), first);
      // Only the new bytes are searched, plus the one before them, because "?>" may have been
      // split between two reads.
      if (seen.find("?>", first - n > 0 ? first - n - 1 : 0) != std::string_view::npos) break;
    }
    source = Sniff(chunk.data(), first, &skip);
  }

  HRESULT hr = S_OK;
  std::string message;
  bool failed = false, dtd_refused = false;
  // The outcome, told while the locator still stands where the parse did.
  auto finish = [&] {
    // The order decides which cause wins. An error a handler answered comes first, then a failed
    // read, both without a call to the error handler; only faults of the document itself go to
    // fatalError.
    if (FAILED(glue.handler_hr)) {
      hr = glue.handler_hr;
    } else if (FAILED(read_hr)) {
      hr = read_hr;
    } else if (glue.too_deep || failed) {
      hr = glue.too_deep ? ZE_XML_E_TOO_DEEP : dtd_refused ? ZE_XML_E_DTD_PROHIBITED : ZE_XML_E_PARSE;
      if (errors_) {
        const std::u16string text = Utf8ToUtf16(message);
        // The handler may ask the locator for the position during this call, so finish has to run
        // before the tokenizer or the libxml2 context is released.
        errors_->fatalError(&locator, text.c_str(), hr);
      }
    }
  };
  if (source != Source::kOther) {
    ze::xml::Tokenizer tokenizer(&glue, &glue.uris,
                                 !stream                      ? ze::xml::SourceEncoding::kText
                                 : source == Source::kUtf8    ? ze::xml::SourceEncoding::kUtf8
                                 : source == Source::kUtf16Le ? ze::xml::SourceEncoding::kUtf16Le
                                                              : ze::xml::SourceEncoding::kUtf16Be);
    locator.tokenizer = &tokenizer;
    // Sent before the first byte is fed, so the handler has the locator when events begin. If it
    // fails, handler_hr is set and nothing is fed.
    if (glue.handler) glue.Check(glue.handler->putDocumentLocator(&locator));
    std::unique_ptr<Utf16Decoder> utf16;
    // The tokenizer is fed UTF-8 in any case. A BSTR passes through the decoder as well, as
    // little-endian UTF-16.
    if (source != Source::kUtf8) utf16 = std::make_unique<Utf16Decoder>(source == Source::kUtf16Be);
    std::string wide_bytes;
    auto feed = [&](const char* data, size_t n, bool last) {
      if (!utf16) return tokenizer.Feed(data, n, last);
      if (!utf16->Convert(data, n, last, &wide_bytes)) {
        // What came before the bad unit is read first, so the error stands there.
        if (tokenizer.Feed(wide_bytes.data(), wide_bytes.size(), false))
          tokenizer.Fail(last ? "UTF-16 text cut inside a character" : "a lone surrogate in UTF-16 text");
        return false;
      }
      return tokenizer.Feed(wide_bytes.data(), wide_bytes.size(), last);
    };
    if (SUCCEEDED(glue.handler_hr)) {
      if (!stream) {
        // A BSTR is fed in one piece that is also the last. SysStringLen counts units, hence the
        // factor of two, and answers 0 for a null BSTR.
        feed(reinterpret_cast<const char*>(input.bstrVal), size_t{SysStringLen(input.bstrVal)} * 2, true);
      } else {
        // The bytes read for sniffing are the start of the document and go in first, without the
        // mark. An empty stream has first == 0, so this feed is the last one and the loop is not
        // entered.
        bool going = feed(chunk.data() + skip, first - skip, first == 0);
        while (going && first > 0) {
          ULONG n = 0;
          read_hr = stream->Read(chunk.data(), kChunk, &n);
          // Leaves without a last feed, so the tokenizer does not add an unexpected end of
          // document to what is really a read error.
          if (FAILED(read_hr)) break;
          // A read of zero bytes marks the end and is still fed, empty and flagged as last, so
          // that the tokenizer can complain about anything left open.
          going = feed(chunk.data(), n, n == 0);
          if (n == 0) break;
        }
      }
    }
    failed = tokenizer.failed();
    dtd_refused = tokenizer.dtd_refused();
    message = tokenizer.error();
    if (glue.too_deep)
      message = "elements nest deeper than " + std::to_string(kSaxMaxElementDepth) + " levels (line " +
                std::to_string(tokenizer.line()) + ", column " + std::to_string(tokenizer.column()) + ")";
    finish();
    locator.tokenizer = nullptr;
  } else {
    // Another encoding: libxml2 converts it.
    xmlSAXHandler sax = {};
    sax.initialized = XML_SAX2_MAGIC;
    sax.startDocument = OnStartDocument;
    sax.endDocument = OnEndDocument;
    sax.startElementNs = OnStartElement;
    sax.endElementNs = OnEndElement;
    sax.characters = OnCharacters;
    // White space the parser classes as ignorable is reported as ordinary text, so the handler
    // misses none of it.
    sax.ignorableWhitespace = OnCharacters;
    sax.processingInstruction = OnProcessingInstruction;
    sax.internalSubset = OnDoctype;
    sax.externalSubset = OnDoctype;
    sax.entityDecl = OnEntityDecl;
    sax.serror = OnStructuredError;
    Libxml2Run run;
    run.glue = &glue;
    // The sniffed bytes are handed over with any mark still in front, and libxml2 detects the
    // encoding from them itself.
    run.ctxt = xmlCreatePushParserCtxt(&sax, &run, chunk.data(), static_cast<int>(first), nullptr);
    if (!run.ctxt) return E_OUTOFMEMORY;
    xmlCtxtUseOptions(run.ctxt, ze::xml::kSafeParseOptions);
    locator.ctxt = run.ctxt;
    if (glue.handler) glue.Check(glue.handler->putDocumentLocator(&locator));
    bool more = true;
    // Ends after the closing chunk, or early when a handler failed, nesting went too deep, a DTD
    // was refused or libxml2 stopped on its own.
    while (more && glue.Going() && !run.dtd_refused && run.ctxt->instate != XML_PARSER_EOF) {
      ULONG n = 0;
      read_hr = stream->Read(chunk.data(), kChunk, &n);
      if (FAILED(read_hr)) break;
      more = n > 0;
      // The final call has zero bytes and the terminate flag set, which makes libxml2 check that
      // the document is complete.
      xmlParseChunk(run.ctxt, chunk.data(), static_cast<int>(n), more ? 0 : 1);
    }
    dtd_refused = run.dtd_refused;
    // Gathered from three signs because a document can be well-formed as XML and still break the
    // namespace rules, for instance with an undeclared prefix.
    failed = dtd_refused || !run.ctxt->wellFormed || !run.ctxt->nsWellFormed;
    if (glue.too_deep) {
      message = "elements nest deeper than " + std::to_string(kSaxMaxElementDepth) + " levels (line " +
                std::to_string(xmlSAX2GetLineNumber(run.ctxt)) + ", column " +
                std::to_string(xmlSAX2GetColumnNumber(run.ctxt)) + ")";
    } else if (failed) {
      ze::xml::ParseFailure failure;
      ze::xml::DescribeFailure(run.ctxt, dtd_refused, &failure);
      message = failure.message;
      if (dtd_refused)
        message += " (line " + std::to_string(failure.line) + ", column " + std::to_string(failure.column) + ")";
    }
    // Has to come before the context is freed: the locator still reads line and column from it.
    finish();
    locator.ctxt = nullptr;
    xmlFreeParserCtxt(run.ctxt);
  }

  return hr;
}

}  // namespace

HRESULT ZeCreateSaxReader(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  auto* reader = new SaxReader();
  HRESULT hr = reader->QueryInterface(riid, ppv);
  // Drops the reference the reader was created with. On success the caller holds the one
  // QueryInterface added; when the interface is refused, none is left and the reader is destroyed.
  reader->Release();
  return hr;
}

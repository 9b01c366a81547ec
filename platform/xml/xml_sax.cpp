// The streaming SAX reader over libxml2's push parser. The markup is read
// from the caller's stream in chunks, so a page of any size parses in
// bounded memory; events reach the content handler in UTF-16.

#include <libxml/SAX2.h>
#include <libxml/parserInternals.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <atomic>
#include <climits>
#include <iterator>
#include <memory>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "platform/com/com_object.h"
#include "platform/com/com.h"
#include "platform/com/stream.h"
#include "platform/strings/wide.h"
#include "platform/xml/msxml.h"

namespace {

using ze::Utf8ToUtf16;

// Widens the leading ASCII run of s (n bytes) into o; answers its length,
// and in *amp whether that run holds an '&'.
// Markup is nearly all ASCII and most values are short: whole values are
// tested and widened in blocks of sixteen, eight or four bytes, the last
// block overlapping the one before instead of running a byte loop.
size_t WidenAscii(const xmlChar* s, size_t n, char16_t* o, bool* amp) {
  size_t i = 0;
  *amp = false;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i ampersand = _mm_set1_epi8('&');
  int amp_bits = 0;
  auto block16 = [&](size_t at) {
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + at));
    if (_mm_movemask_epi8(b) != 0) return false;
    amp_bits |= _mm_movemask_epi8(_mm_cmpeq_epi8(b, ampersand));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o + at), _mm_unpacklo_epi8(b, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o + at + 8), _mm_unpackhi_epi8(b, zero));
    return true;
  };
  auto block8 = [&](size_t at) {
    const __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + at));
    if ((_mm_movemask_epi8(b) & 0xFF) != 0) return false;
    amp_bits |= _mm_movemask_epi8(_mm_cmpeq_epi8(b, ampersand)) & 0xFF;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o + at), _mm_unpacklo_epi8(b, zero));
    return true;
  };
  if (n >= 16) {
    while (i + 16 <= n && block16(i)) i += 16;
    if (i == n || (i + 16 > n && block16(n - 16))) {
      *amp = amp_bits != 0;
      return n;
    }
  } else if (n >= 8) {
    if (block8(0) && block8(n - 8)) {
      *amp = amp_bits != 0;
      return n;
    }
  } else if (n >= 4) {
    auto block4 = [&](size_t at) {
      uint32_t w;
      std::memcpy(&w, s + at, 4);
      if (w & 0x80808080u) return false;
      const uint32_t x = w ^ 0x26262626u;  // a zero byte where s has '&'
      amp_bits |= ((x - 0x01010101u) & ~x & 0x80808080u) != 0;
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

// Converts into `out`, keeping its capacity: the reader's strings are reused
// from event to event. libxml2 hands out valid UTF-8 only.
void AppendWide(std::u16string& out, const xmlChar* s, size_t n) {
  const size_t base = out.size();
  out.resize(base + n);
  bool amp;
  const size_t ascii = WidenAscii(s, n, out.data() + base, &amp);
  if (ascii == n) return;
  // The rest, from the first non-ASCII byte, through the full decoder.
  out.resize(base + ascii);
  out += Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(s + ascii), n - ascii));
}
size_t Length(const xmlChar* s) { return s ? std::char_traits<char>::length(reinterpret_cast<const char*>(s)) : 0; }
void AssignWide(std::u16string& out, const xmlChar* s, size_t n) {
  out.clear();
  AppendWide(out, s, n);
}
void AssignWide(std::u16string& out, const xmlChar* s) { AssignWide(out, s, Length(s)); }
std::u16string Wide(const xmlChar* s) {
  std::u16string out;
  AssignWide(out, s);
  return out;
}
void AssignQName(std::u16string& out, const xmlChar* prefix, const xmlChar* local) {
  out.clear();
  if (prefix) {
    AppendWide(out, prefix, Length(prefix));
    out += u':';
  }
  AppendWide(out, local, Length(local));
}

// Without entity substitution the parser hands every '&' of a value on as the
// reference "&#38;" (nothing else can start with '&': no DTD, so no other
// entities); one pass turns them back into the character.
void UnescapeAmpersands(std::u16string& v) {
  size_t at = v.find(u"&#38;");
  if (at == std::u16string::npos) return;
  size_t out = at;
  for (size_t in = at; in < v.size();) {
    if (v.compare(in, 5, u"&#38;") == 0) {
      v[out++] = u'&';
      in += 5;
    } else {
      v[out++] = v[in++];
    }
  }
  v.resize(out);
}

// A UTF-16 text that keeps its storage from event to event and is widened
// straight into it (a string would clear the characters first). Always
// terminated with a zero.
class WideText {
 public:
  // Answers whether the text holds an '&'.
  bool Assign(const xmlChar* s, size_t n) {
    size_ = 0;
    Reserve(n);
    bool amp;
    const size_t ascii = WidenAscii(s, n, data_.get(), &amp);
    size_ = ascii;
    if (ascii < n) {
      // The rest, from the first non-ASCII byte, through the full decoder.
      const std::u16string rest = Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(s + ascii), n - ascii));
      Reserve(ascii + rest.size());
      std::memcpy(data_.get() + ascii, rest.data(), rest.size() * sizeof(char16_t));
      size_ = ascii + rest.size();
      amp = amp || std::memchr(s + ascii, '&', n - ascii);
    }
    data_[size_] = 0;
    return amp;
  }
  // Turns every "&#38;" into '&' (see UnescapeAmpersands).
  void UnescapeAmpersands() {
    std::u16string v(data_.get(), size_);
    ::UnescapeAmpersands(v);
    Reserve(v.size());
    std::memcpy(data_.get(), v.data(), v.size() * sizeof(char16_t));
    size_ = v.size();
    data_[size_] = 0;
  }
  const char16_t* c_str() const { return data_ ? data_.get() : u""; }
  size_t size() const { return size_; }

 private:
  // Room for n characters and the zero; the content before is kept.
  void Reserve(size_t n) {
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
// and what an id handler answered for it (asked at its first event).
struct WideName {
  static constexpr int kNotAsked = INT_MIN;
  std::u16string uri, local, qname;
  mutable int element_id = kNotAsked, attribute_id = kNotAsked;
};

// Every name of one parse, widened once. The parser hands each name, prefix
// and URI out as a string of its dictionary, which stays put and unchanged
// until the parse ends: the three pointers identify the name. Records keep
// their addresses, so events may hand them out by pointer.
class NameTable {
 public:
  // An element or attribute name (prefix and URI may be null).
  const WideName& Name(const xmlChar* local, const xmlChar* prefix, const xmlChar* uri) {
    // A local name nearly always comes with the same prefix and URI: a
    // small memo by local name answers before the table.
    Recent& recent = recent_[(reinterpret_cast<uintptr_t>(local) >> 3) & (std::size(recent_) - 1)];
    if (recent.name && recent.local == local && recent.prefix == prefix && recent.uri == uri) return *recent.name;
    const Key key{local, prefix, uri, false};
    const WideName* hit = Find(key);
    if (!hit) {
      WideName& name = Add(key);
      AssignWide(name.uri, uri);
      AssignQName(name.qname, prefix, local);
      AssignWide(name.local, local);
      hit = &name;
    }
    recent = Recent{local, prefix, uri, hit};
    return *hit;
  }
  // The attribute a namespace declaration is reported as: "xmlns" or
  // "xmlns:prefix", in the xmlns namespace.
  const WideName& Declaration(const xmlChar* prefix) {
    const Key key{prefix, nullptr, nullptr, true};
    if (const WideName* hit = Find(key)) return *hit;
    WideName& name = Add(key);
    name.uri = kXmlnsUri;
    if (prefix) {
      AssignWide(name.local, prefix);
      name.qname = u"xmlns:";
      name.qname += name.local;
    } else {
      name.local = u"xmlns";
      name.qname = u"xmlns";
    }
    return name;
  }

 private:
  struct Key {
    const xmlChar *local, *prefix, *uri;
    bool declaration;
    bool operator==(const Key& o) const {
      return local == o.local && prefix == o.prefix && uri == o.uri && declaration == o.declaration;
    }
  };
  struct Slot {
    Key key;
    WideName* name = nullptr;
  };
  static size_t Hash(const Key& k) {
    uint64_t h = reinterpret_cast<uintptr_t>(k.local) * 0x9E3779B97F4A7C15ull;
    h ^= reinterpret_cast<uintptr_t>(k.prefix) * 0xC2B2AE3D27D4EB4Full;
    h ^= reinterpret_cast<uintptr_t>(k.uri) * 0x165667B19E3779F9ull;
    return static_cast<size_t>((h ^ (h >> 29)) + (k.declaration ? 1 : 0));
  }
  const WideName* Find(const Key& key) const {
    if (slots_.empty()) return nullptr;
    const size_t mask = slots_.size() - 1;
    for (size_t h = Hash(key) & mask; slots_[h].name; h = (h + 1) & mask)
      if (slots_[h].key == key) return slots_[h].name;
    return nullptr;
  }
  WideName& Add(const Key& key) {
    if (2 * (records_.size() + 1) > slots_.size()) Grow();
    records_.emplace_back();
    WideName* name = &records_.back();
    const size_t mask = slots_.size() - 1;
    size_t h = Hash(key) & mask;
    while (slots_[h].name) h = (h + 1) & mask;
    slots_[h] = Slot{key, name};
    return *name;
  }
  void Grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? 64 : 2 * old.size(), Slot{});
    const size_t mask = slots_.size() - 1;
    for (const Slot& s : old) {
      if (!s.name) continue;
      size_t h = Hash(s.key) & mask;
      while (slots_[h].name) h = (h + 1) & mask;
      slots_[h] = s;
    }
  }
  struct Recent {
    const xmlChar *local = nullptr, *prefix = nullptr, *uri = nullptr;
    const WideName* name = nullptr;
  };
  Recent recent_[64];
  std::deque<WideName> records_;
  std::vector<Slot> slots_;
};

bool Same(const std::u16string& a, const WCHAR* b, int n) {
  return b && n >= 0 && a.size() == static_cast<size_t>(n) && a.compare(0, a.size(), b, static_cast<size_t>(n)) == 0;
}

// Lives on the parser's stack for one startElement call.
class SaxAttributes final : public ISAXAttributes {
 public:
  struct Attribute {
    const WideName* name = nullptr;
    WideText value;
  };
  std::vector<Attribute> items;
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
    HRESULT hr = Out(i, &WideName::uri, uri, uri_n);
    if (SUCCEEDED(hr)) hr = Out(i, &WideName::local, local, local_n);
    if (SUCCEEDED(hr)) hr = Out(i, &WideName::qname, qname, qname_n);
    return hr;
  }
  HRESULT STDMETHODCALLTYPE getIndexFromName(const WCHAR* uri, int uri_n, const WCHAR* local, int local_n, int* index) override {
    if (!index) return E_POINTER;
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
    if (i < 0 || static_cast<size_t>(i) >= count) return E_INVALIDARG;
    *type = u"CDATA";
    *n = 5;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE getTypeFromName(const WCHAR* uri, int uri_n, const WCHAR* local, int local_n, const WCHAR** type,
                                            int* n) override {
    int i;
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
    const WideText& v = items[static_cast<size_t>(i)].value;
    *s = v.c_str();
    *n = static_cast<int>(v.size());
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
  HRESULT Out(int i, std::u16string WideName::*field, const WCHAR** s, int* n) {
    if (!s || !n) return E_POINTER;
    if (i < 0 || static_cast<size_t>(i) >= count) return E_INVALIDARG;
    const std::u16string& v = items[static_cast<size_t>(i)].name->*field;
    *s = v.c_str();
    *n = static_cast<int>(v.size());
    return S_OK;
  }
};

class SaxLocator final : public ISAXLocator {
 public:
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
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE getColumnNumber(int* column) override {
    if (!column) return E_POINTER;
    *column = ctxt ? xmlSAX2GetColumnNumber(ctxt) : 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE getLineNumber(int* line) override {
    if (!line) return E_POINTER;
    *line = ctxt ? xmlSAX2GetLineNumber(ctxt) : 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE getPublicId(const WCHAR** id) override {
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

// The state of one parse, handed to every libxml2 callback.
struct SaxRun {
  xmlParserCtxtPtr ctxt = nullptr;
  ISAXContentHandler* handler = nullptr;
  HRESULT handler_hr = S_OK;
  bool dtd_refused = false;
  int depth = 0;          // open elements
  bool too_deep = false;  // an element beyond kSaxMaxElementDepth
  SaxAttributes attributes;
  std::vector<std::vector<std::u16string>> prefixes;  // declared per open element
  WideText text;
  NameTable names;
  const WideName* name = nullptr;  // of the current element event
  IZeSaxIdHandler* ids = nullptr;  // the handler's id interface, if it has one
  std::vector<ZeSaxAttribute> id_attributes;

  int IdOf(const WideName& n, bool attribute) {
    int& id = attribute ? n.attribute_id : n.element_id;
    if (id == WideName::kNotAsked) id = ids->nameId(n.qname.c_str(), static_cast<int>(n.qname.size()), attribute);
    return id;
  }

  // A failing handler ends the parse with its answer.
  void Check(HRESULT hr) {
    if (FAILED(hr) && SUCCEEDED(handler_hr)) {
      handler_hr = hr;
      xmlStopParser(ctxt);
    }
  }
  bool Live() const { return handler && SUCCEEDED(handler_hr) && !dtd_refused && !too_deep; }
};

SaxRun* RunOf(void* ctx) { return static_cast<SaxRun*>(ctx); }

void OnStartDocument(void* ctx) {
  SaxRun* run = RunOf(ctx);
  if (run->Live()) run->Check(run->handler->startDocument());
}

void OnEndDocument(void* ctx) {
  SaxRun* run = RunOf(ctx);
  if (run->Live() && run->ctxt->wellFormed) run->Check(run->handler->endDocument());
}

void OnStartElement(void* ctx, const xmlChar* local, const xmlChar* prefix, const xmlChar* uri, int nb_namespaces,
                    const xmlChar** namespaces, int nb_attributes, int, const xmlChar** attributes) {
  SaxRun* run = RunOf(ctx);
  if (!run->Live()) return;
  if (++run->depth > kSaxMaxElementDepth) {
    run->too_deep = true;
    xmlStopParser(run->ctxt);
    return;
  }
  auto& declared = run->prefixes.emplace_back();
  for (int i = 0; i < nb_namespaces && run->Live(); ++i) {
    std::u16string p = Wide(namespaces[2 * i]);
    std::u16string u = Wide(namespaces[2 * i + 1]);
    run->Check(run->handler->startPrefixMapping(p.c_str(), static_cast<int>(p.size()), u.c_str(), static_cast<int>(u.size())));
    declared.push_back(std::move(p));
  }
  if (!run->Live()) return;
  // Namespace declarations come first, as attributes named as written
  // ("xmlns", "xmlns:x"): the page builders see them like any attribute.
  SaxAttributes& attrs = run->attributes;
  attrs.count = static_cast<size_t>(nb_namespaces) + static_cast<size_t>(nb_attributes);
  if (attrs.items.size() < attrs.count) attrs.items.resize(attrs.count);
  for (int i = 0; i < nb_namespaces; ++i) {
    SaxAttributes::Attribute& item = attrs.items[static_cast<size_t>(i)];
    item.name = &run->names.Declaration(namespaces[2 * i]);
    item.value.Assign(namespaces[2 * i + 1], Length(namespaces[2 * i + 1]));
  }
  for (int i = 0; i < nb_attributes; ++i) {
    const xmlChar** a = attributes + 5 * i;  // local, prefix, URI, value, value end
    SaxAttributes::Attribute& item = attrs.items[static_cast<size_t>(nb_namespaces + i)];
    item.name = &run->names.Name(a[0], a[1], a[2]);
    const size_t value_n = static_cast<size_t>(a[4] - a[3]);
    if (item.value.Assign(a[3], value_n)) item.value.UnescapeAmpersands();
  }
  run->name = &run->names.Name(local, prefix, uri);
  if (run->ids) {
    run->id_attributes.resize(attrs.count);
    for (size_t k = 0; k < attrs.count; ++k) {
      const SaxAttributes::Attribute& item = attrs.items[k];
      run->id_attributes[k] = ZeSaxAttribute{run->IdOf(*item.name, true), item.name->qname.c_str(),
                                             static_cast<int>(item.name->qname.size()), item.value.c_str(),
                                             static_cast<int>(item.value.size())};
    }
    run->Check(run->ids->startElementId(run->IdOf(*run->name, false), run->name->qname.c_str(),
                                        static_cast<int>(run->name->qname.size()), run->id_attributes.data(),
                                        static_cast<int>(attrs.count)));
    return;
  }
  run->Check(run->handler->startElement(run->name->uri.c_str(), static_cast<int>(run->name->uri.size()), run->name->local.c_str(),
                                        static_cast<int>(run->name->local.size()), run->name->qname.c_str(),
                                        static_cast<int>(run->name->qname.size()), &attrs));
}

void OnEndElement(void* ctx, const xmlChar* local, const xmlChar* prefix, const xmlChar* uri) {
  SaxRun* run = RunOf(ctx);
  if (!run->Live()) return;
  --run->depth;
  run->name = &run->names.Name(local, prefix, uri);
  if (run->ids)
    run->Check(run->ids->endElementId(run->IdOf(*run->name, false), run->name->qname.c_str(),
                                      static_cast<int>(run->name->qname.size())));
  else
    run->Check(run->handler->endElement(run->name->uri.c_str(), static_cast<int>(run->name->uri.size()),
                                        run->name->local.c_str(), static_cast<int>(run->name->local.size()),
                                        run->name->qname.c_str(), static_cast<int>(run->name->qname.size())));
  if (run->prefixes.empty()) return;
  for (const std::u16string& p : run->prefixes.back()) {
    if (!run->Live()) break;
    run->Check(run->handler->endPrefixMapping(p.c_str(), static_cast<int>(p.size())));
  }
  run->prefixes.pop_back();
}

void OnCharacters(void* ctx, const xmlChar* ch, int len) {
  SaxRun* run = RunOf(ctx);
  if (!run->Live() || len <= 0) return;
  run->text.Assign(ch, static_cast<size_t>(len));
  run->Check(run->handler->characters(run->text.c_str(), static_cast<int>(run->text.size())));
}

void OnProcessingInstruction(void* ctx, const xmlChar* target, const xmlChar* data) {
  SaxRun* run = RunOf(ctx);
  if (!run->Live()) return;
  std::u16string t = Wide(target), d = Wide(data);
  run->Check(run->handler->processingInstruction(t.c_str(), static_cast<int>(t.size()), d.c_str(), static_cast<int>(d.size())));
}

void OnDoctype(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) {
  SaxRun* run = RunOf(ctx);
  run->dtd_refused = true;
  xmlStopParser(run->ctxt);
}

void OnEntityDecl(void* ctx, const xmlChar*, int, const xmlChar*, const xmlChar*, xmlChar*) { OnDoctype(ctx, nullptr, nullptr, nullptr); }

void OnStructuredError(void*, xmlErrorPtr) {}  // read back from the context's last error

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
    if (*handler) (*handler)->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE putContentHandler(ISAXContentHandler* handler) override {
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
  ~SaxReader() = default;
  ComPtr<ISAXContentHandler> content_;
  ComPtr<ISAXErrorHandler> errors_;
};

HRESULT SaxReader::parse(VARIANT input) {
  // The source: a stream read in chunks, or markup text held whole.
  ComPtr<ISequentialStream> stream;
  const char* text = nullptr;
  size_t text_size = 0;
  std::string bom_text;
  if (input.vt == VT_UNKNOWN || input.vt == 9 /* VT_DISPATCH */) {
    if (!input.punkVal) return E_INVALIDARG;
    HRESULT hr = input.punkVal->QueryInterface(ISequentialStream::iid, reinterpret_cast<void**>(stream.ReleaseAndGetAddressOf()));
    if (FAILED(hr)) {
      ComPtr<IStream> full;
      hr = input.punkVal->QueryInterface(IStream::iid, reinterpret_cast<void**>(full.ReleaseAndGetAddressOf()));
      if (FAILED(hr)) return E_INVALIDARG;
      stream = ComPtr<ISequentialStream>(full.Get());
    }
  } else if (input.vt == VT_BSTR) {
    // UTF-16 text, marked as such for the parser.
    UINT n = SysStringLen(input.bstrVal);
    bom_text.assign("\xFF\xFE", 2);
    bom_text.append(reinterpret_cast<const char*>(input.bstrVal), size_t{n} * 2);
    text = bom_text.data();
    text_size = bom_text.size();
  } else {
    return E_INVALIDARG;
  }

  xmlSAXHandler sax = {};
  sax.initialized = XML_SAX2_MAGIC;
  sax.startDocument = OnStartDocument;
  sax.endDocument = OnEndDocument;
  sax.startElementNs = OnStartElement;
  sax.endElementNs = OnEndElement;
  sax.characters = OnCharacters;
  sax.ignorableWhitespace = OnCharacters;
  sax.processingInstruction = OnProcessingInstruction;
  sax.internalSubset = OnDoctype;
  sax.externalSubset = OnDoctype;
  sax.entityDecl = OnEntityDecl;
  sax.serror = OnStructuredError;

  SaxRun run;
  run.handler = content_.Get();
  ComPtr<IZeSaxIdHandler> ids;
  if (run.handler &&
      SUCCEEDED(run.handler->QueryInterface(IZeSaxIdHandler::iid, reinterpret_cast<void**>(ids.ReleaseAndGetAddressOf()))))
    run.ids = ids.Get();
  SaxLocator locator;

  static constexpr ULONG kChunk = 64 * 1024;
  std::vector<char> chunk(kChunk);
  ULONG first = 0;
  HRESULT read_hr = S_OK;
  if (stream) {
    // The encoding is told by the first four bytes (a byte-order mark or
    // "<?xm" in some encoding), so the first chunk holds at least those.
    for (;;) {
      ULONG n = 0;
      read_hr = stream->Read(chunk.data() + first, kChunk - first, &n);
      if (FAILED(read_hr)) return read_hr;
      first += n;
      if (n == 0 || first >= 4) break;
    }
  }
  run.ctxt = xmlCreatePushParserCtxt(&sax, &run, stream ? chunk.data() : nullptr, stream ? static_cast<int>(first) : 0, nullptr);
  if (!run.ctxt) return E_OUTOFMEMORY;
  xmlCtxtUseOptions(run.ctxt, ze::xml::kSafeParseOptions);
  locator.ctxt = run.ctxt;
  if (run.handler) run.Check(run.handler->putDocumentLocator(&locator));

  if (text) {
    xmlParseChunk(run.ctxt, text, static_cast<int>(text_size), 1);
  } else {
    bool more = first > 0;
    while (more && SUCCEEDED(run.handler_hr) && !run.dtd_refused && !run.too_deep &&
           run.ctxt->instate != XML_PARSER_EOF) {
      ULONG n = 0;
      read_hr = stream->Read(chunk.data(), kChunk, &n);
      if (FAILED(read_hr)) break;
      more = n > 0;
      xmlParseChunk(run.ctxt, chunk.data(), static_cast<int>(n), more ? 0 : 1);
    }
    if (!more && first == 0) xmlParseChunk(run.ctxt, nullptr, 0, 1);
  }

  HRESULT hr = S_OK;
  if (FAILED(run.handler_hr)) {
    hr = run.handler_hr;
  } else if (FAILED(read_hr)) {
    hr = read_hr;
  } else if (run.too_deep) {
    hr = ZE_XML_E_TOO_DEEP;
    if (errors_) {
      const std::u16string message = Utf8ToUtf16("elements nest deeper than " + std::to_string(kSaxMaxElementDepth) +
                                                 " levels (line " + std::to_string(xmlSAX2GetLineNumber(run.ctxt)) +
                                                 ", column " + std::to_string(xmlSAX2GetColumnNumber(run.ctxt)) + ")");
      errors_->fatalError(&locator, message.c_str(), hr);
    }
  } else if (run.dtd_refused || !run.ctxt->wellFormed) {
    ze::xml::ParseFailure failure;
    ze::xml::DescribeFailure(run.ctxt, run.dtd_refused, &failure);
    hr = failure.hr;
    if (errors_) {
      std::u16string message = Utf8ToUtf16(failure.message);
      errors_->fatalError(&locator, message.c_str(), hr);
    }
  }
  locator.ctxt = nullptr;
  xmlFreeParserCtxt(run.ctxt);
  return hr;
}

}  // namespace

HRESULT ZeCreateSaxReader(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  auto* reader = new SaxReader();
  HRESULT hr = reader->QueryInterface(riid, ppv);
  reader->Release();
  return hr;
}

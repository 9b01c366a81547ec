#pragma once
// A streaming XML 1.0 tokenizer with namespace processing, written for the
// SAX reader: it takes the caller's chunks of UTF-8 as they come, checks
// well-formedness (non-validating; any DOCTYPE is refused before its subset
// is read) and hands names as bytes and values and text already widened to
// UTF-16 to its events. A token cut by a chunk edge is carried over; a
// carried token is scanned again only once the bytes behind it have doubled,
// so trickled input stays linear. Every carried token is bounded.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ze::xml {

// Bounds of one token (those of libxml2 without its huge option): a name, an
// attribute value, a comment, a processing instruction or a CDATA section.
constexpr size_t kMaxNameBytes = 50000;
constexpr size_t kMaxValueBytes = 10000000;
// The whole of one start tag carried over chunk edges.
constexpr size_t kMaxTagBytes = size_t{64} << 20;

// One id per distinct namespace URI of a parse (0: no namespace), so that
// names can be keyed by bytes and id.
class __attribute__((visibility("hidden"))) UriIds {
 public:
  uint32_t Id(std::string_view uri);
  std::string_view Uri(uint32_t id) const { return id ? std::string_view(*uris_[id - 1]) : std::string_view(); }
  void Clear() {
    ids_.clear();
    uris_.clear();
  }

 private:
  std::unordered_map<std::string_view, uint32_t> ids_;
  std::vector<std::unique_ptr<std::string>> uris_;
};

// One distinct qualified name of a parse, as the tokenizer keeps it. `user`
// is the events' own: what they made of the name in namespace `user_uri`.
struct NameKey {
  std::string bytes;
  uint64_t head[2] = {0, 0};  // the first sixteen bytes, zero-padded
  uint64_t mask[2] = {0, 0};  // which bytes of them are the name's
  size_t size = 0;
  size_t prefix_length = 0;
  bool declaration = false;  // "xmlns" or "xmlns:..."
  mutable const void* user = nullptr;
  mutable uint32_t user_uri = ~0u;
  // The attribute name that followed this name (an element's: its first
  // attribute's) the last time. Pages repeat them: a guess that a byte
  // compare confirms.
  mutable const NameKey* next[2] = {nullptr, nullptr};  // the last two, the latest first
  mutable const NameKey* next_element[2] = {nullptr, nullptr};  // the same for the next start tag
  mutable uint64_t tag = 0;  // the start tag that had it last, for duplicates
};

// A name as written (UTF-8) and the namespace its prefix is bound to.
struct TokenName {
  std::string_view qname;
  size_t prefix_length = 0;  // bytes before the colon; 0 without a prefix
  uint32_t uri_id = 0;
  std::string_view uri;
  const NameKey* key = nullptr;  // none from another source
  std::string_view prefix() const { return qname.substr(0, prefix_length); }
  std::string_view local() const { return prefix_length ? qname.substr(prefix_length + 1) : qname; }
};

struct TokenAttribute {
  TokenName name;
  const char16_t* value;  // zero-terminated
  size_t value_length;
};

// What the tokenizer reports. Each call answers false to stop the parse.
class TokenEvents {
 public:
  virtual bool StartDocument() = 0;
  virtual bool EndDocument() = 0;
  // The element's namespace declarations come first among its attributes
  // (`declarations` of them, their value the URI). *tag is handed back to
  // the matching EndElement.
  virtual bool StartElement(const TokenName& name, const TokenAttribute* attributes, size_t count, size_t declarations,
                            const void** tag) = 0;
  virtual bool EndElement(const void* tag) = 0;
  virtual bool Characters(const char16_t* text, size_t length) = 0;  // zero-terminated
  virtual bool ProcessingInstruction(std::u16string_view target, std::u16string_view data) = 0;

 protected:
  ~TokenEvents() = default;
};

// Where the UTF-8 comes from: the declared encoding must name it, but for
// text handed over as UTF-16 characters, whose bytes never were in any
// encoding (the declaration is read and its name not compared).
enum class SourceEncoding { kUtf8, kUtf16Le, kUtf16Be, kText };

class __attribute__((visibility("hidden"))) Tokenizer {
 public:
  Tokenizer(TokenEvents* events, UriIds* uris, SourceEncoding encoding);
  ~Tokenizer();
  Tokenizer(const Tokenizer&) = delete;
  Tokenizer& operator=(const Tokenizer&) = delete;

  // Feeds the next bytes of UTF-8; `last` with the end of the input.
  // Answers false once the parse has stopped.
  bool Feed(const char* data, size_t size, bool last);
  // Stops the parse with a fatal error at the current position.
  void Fail(std::string_view what);

  bool stopped() const { return stopped_; }
  bool failed() const { return !error_.empty(); }
  bool dtd_refused() const { return dtd_; }
  const std::string& error() const { return error_; }  // one line, with the position
  int line();
  int column();

 private:
  enum class Step { kDone, kMore, kStop };
  struct Open {
    size_t bindings;  // bindings_ before this element
    const void* tag;
    const NameKey* key;  // its name
  };
  struct Binding {
    std::string prefix;  // empty: the default namespace
    uint32_t uri_id;
    int previous;  // the binding it hides, -1 for none
  };

  size_t Parse(const char* data, size_t size, bool last);
  Step Text(const char*& p, const char* end, bool last);
  Step StartTag(const char*& p, const char* end);
  Step EndTag(const char*& p, const char* end);
  Step Markup(const char*& p, const char* end);  // "<!" and "<?"
  Step Declaration(const char*& p, const char* end);
  Step Pi(const char*& p, const char* end);
  Step Comment(const char*& p, const char* end);
  Step CData(const char*& p, const char* end);
  Step Char(const char*& q, const char* end, char16_t* o, size_t* units);
  Step Value(const char*& p, const char* end, char quote, char16_t** out);
  // A reference at p ('&'): its character into out (one or two units).
  Step Reference(const char*& p, const char* end, char16_t* out, size_t* written);
  Step Name(const char* p, const char* end, size_t* size, size_t* prefix_length, bool qname);
  bool Flush();
  Step Error(const char* at, std::string_view what);
  uint32_t Lookup(std::string_view prefix) const;
  // The key of the name of n bytes at p (end: of the buffer).
  const NameKey* Key(const char* p, size_t n, size_t prefix_length, const char* end);
  // Ends the bindings made since there were `bindings` of them.
  void Pop(size_t bindings) {
    if (bindings_.size() > bindings) Unbind(bindings);
  }
  void Unbind(size_t bindings);
  void CountTo(const char* at);
  void ReserveText(size_t n);
  void ReserveValues(size_t n);

  TokenEvents* events_;
  UriIds* uris_;
  SourceEncoding encoding_;
  bool stopped_ = false, dtd_ = false, started_ = false, root_seen_ = false;
  std::string error_;

  // The bytes carried from one chunk to the next, and how many there must
  // be before they are scanned again.
  std::string carry_;
  size_t rescan_at_ = 0;
  uint64_t offset_ = 0;  // of the buffer being parsed, in the input

  // Position: lines counted up to counted_ (an offset in the input).
  const char* buffer_ = nullptr;
  uint64_t counted_ = 0;
  int line_ = 1, column_ = 1;

  // Character data of the current run, widened.
  std::unique_ptr<char16_t[]> text_;
  size_t text_size_ = 0, text_capacity_ = 0;

  std::vector<Open> open_;
  std::vector<Binding> bindings_;
  struct PrefixHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
  };
  std::unordered_map<std::string, int, PrefixHash, std::equal_to<>> bound_;  // prefix -> its binding in scope
  uint32_t default_uri_ = 0;
  uint64_t tags_ = 0;  // start tags read
  const NameKey* last_element_ = nullptr;
  uint32_t xml_uri_ = 0, xmlns_uri_ = 0;

  // Every distinct qualified name, by hash of its bytes.
  struct KeySlot {
    uint64_t hash = 0;
    uint64_t head[2] = {0, 0};  // the first sixteen bytes, zero-padded
    NameKey* key = nullptr;
  };
  std::vector<KeySlot> key_slots_;
  std::vector<std::unique_ptr<NameKey>> keys_;

  std::unique_ptr<char16_t[]> values_;
  size_t values_capacity_ = 0;
  const char* at_ = nullptr;  // where events stand, in the buffer being parsed
  std::vector<TokenAttribute> attributes_, ordered_;
  std::vector<std::pair<std::string_view, uint32_t>> seen_;  // duplicate checks
  std::string uri_bytes_;
  std::u16string pi_target_, pi_data_;
};

}  // namespace ze::xml

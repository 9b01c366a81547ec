/*
 * Turns a stream of UTF-8 chunks into XML events: Feed takes the bytes, Parse picks a scanner by
 * the first byte or two of a token, and the scanner calls the TokenEvents handler with UTF-16 text
 * and namespace-resolved names. A scanner answers kDone, kMore or kStop; bytes left unread go into
 * carry_ and are scanned again when more arrive. Names are interned as NameKey objects that also
 * remember which names followed them, so repeated markup is recognised by comparing instead of
 * scanning. Open elements and namespace bindings sit on stacks that unwind together. Once stopped_
 * is set, Feed parses nothing more.
 */
#include "platform/xml/xml_tokenizer.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cstring>
#include <span>

#include "platform/strings/wide.h"

namespace ze::xml {
namespace {

constexpr std::string_view kXmlNamespace = "http://www.w3.org/XML/1998/namespace";
constexpr std::string_view kXmlnsNamespace = "http://www.w3.org/2000/xmlns/";

using Byte = unsigned char;

// Byte classes of ASCII: what text and values take without a second look,
// the name characters and whitespace.
enum : uint8_t { kPlainText = 1, kPlainValue = 2, kNameStart = 4, kNameChar = 8, kSpace = 16 };
// Builds the table at compile time. Bytes from 0x80 up keep class 0, so the plain-run loops stop
// there and leave them to DecodeUtf8.
constexpr std::array<uint8_t, 256> MakeClasses() {
  std::array<uint8_t, 256> t{};
  for (int c = 0x20; c < 0x80; ++c) t[c] = kPlainText | kPlainValue;
  // Tab and line feed are plain in text but not in attribute values, where Value must turn them
  // into spaces. Carriage return is plain in neither, because line ends are normalised.
  t['\t'] = t['\n'] = kPlainText;
  // ']' stops a text run because it may begin "]]>", which Text has to refuse.
  for (char c : {'<', '&', ']'}) t[static_cast<Byte>(c)] &= ~kPlainText;
  // Both quotes stop a value run here, while the SSE2 path of Plain stops at the active quote
  // alone. Value therefore has a branch that copies the other quote.
  for (char c : {'<', '&', '"', '\''}) t[static_cast<Byte>(c)] &= ~kPlainValue;
  for (int c = 'a'; c <= 'z'; ++c) t[c] |= kNameStart | kNameChar;
  for (int c = 'A'; c <= 'Z'; ++c) t[c] |= kNameStart | kNameChar;
  for (int c = '0'; c <= '9'; ++c) t[c] |= kNameChar;
  t['_'] |= kNameStart | kNameChar;
  t[':'] |= kNameStart | kNameChar;
  t['-'] |= kNameChar;
  t['.'] |= kNameChar;
  for (char c : {' ', '\t', '\n', '\r'}) t[static_cast<Byte>(c)] |= kSpace;
  return t;
}
constexpr std::array<uint8_t, 256> kClass = MakeClasses();

bool IsSpace(char c) { return kClass[static_cast<Byte>(c)] & kSpace; }

// Takes a decoded code point, not a byte. ASCII goes through the table, and ':' counts as a start
// character, so callers that treat the colon specially must do so themselves.
bool IsNameStart(uint32_t c) {
  if (c < 0x80) return kClass[c] & kNameStart;
  return (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D) ||
         (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
         (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
         (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}
bool IsNameChar(uint32_t c) {
  if (c < 0x80) return kClass[c] & kNameChar;
  return IsNameStart(c) || c == 0xB7 || (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}
// Refuses the C0 controls other than tab, line feed and carriage return, and also surrogates,
// U+FFFE and U+FFFF. It is applied to character references as well as to literal characters.
bool IsChar(uint32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0x10FFFF);
}

// One UTF-8 sequence at p: its length, 0 when the end cuts it, -1 when it
// is malformed (overlong, a surrogate, beyond U+10FFFF).
int DecodeUtf8(const char* s, const char* end, uint32_t* cp) {
  // The caller must have at least one byte at s, since the lead byte is read before the length is
  // looked at.
  const Byte* p = reinterpret_cast<const Byte*>(s);
  const size_t avail = static_cast<size_t>(end - s);
  const Byte c0 = p[0];
  int n;
  // Bounds for the second byte only; later bytes take the full 0x80 to 0xBF. Narrowing them for
  // four lead bytes is enough to exclude the bad sequences without checking the finished code
  // point.
  Byte lo = 0x80, hi = 0xBF;
  if (c0 < 0x80) {
    *cp = c0;
    return 1;
  } else if (c0 < 0xC2) {
    // 0x80 to 0xBF are continuation bytes without a lead, and 0xC0 and 0xC1 could only begin
    // overlong forms of ASCII.
    return -1;
  } else if (c0 < 0xE0) {
    n = 2;
  } else if (c0 < 0xF0) {
    n = 3;
    // After 0xE0 a second byte below 0xA0 would be overlong; after 0xED one above 0x9F would give
    // a surrogate.
    if (c0 == 0xE0) lo = 0xA0;
    if (c0 == 0xED) hi = 0x9F;
  } else if (c0 < 0xF5) {
    n = 4;
    // After 0xF0 a second byte below 0x90 would be overlong; after 0xF4 one above 0x8F would pass
    // U+10FFFF.
    if (c0 == 0xF0) lo = 0x90;
    if (c0 == 0xF4) hi = 0x8F;
  } else {
    return -1;
  }
  // Keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for two, three or four bytes. E2
  // 82 AC gives 2, then 0x82, then 0x20AC.
  uint32_t v = c0 & (0x7F >> n);
  for (int i = 1; i < n; ++i) {
    // The bytes present are checked before the cut is reported, so a sequence that is already
    // malformed fails at once instead of waiting for more input.
    if (static_cast<size_t>(i) >= avail) return 0;
    const Byte b = p[i];
    if (b < (i == 1 ? lo : 0x80) || b > (i == 1 ? hi : 0xBF)) return -1;
    v = (v << 6) | (b & 0x3F);
  }
  *cp = v;
  return n;
}

// Writes one or two units and returns how many; o must have room for two. 0x1F600 becomes 0xF600
// after the subtraction, which splits into D83D and DE00.
size_t PutUtf16(uint32_t c, char16_t* o) {
  if (c < 0x10000) {
    o[0] = static_cast<char16_t>(c);
    return 1;
  }
  c -= 0x10000;
  o[0] = static_cast<char16_t>(0xD800 + (c >> 10));
  o[1] = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
  return 2;
}

// Whether s starts with the literal: 1, 0 when it does not, -1 when the
// end comes first and it still might.
int Starts(const char* s, const char* end, std::string_view literal) {
  // Compares only what is there. "<!" against "<!--" matches in two bytes and answers -1, while
  // "<![" differs in the third and answers 0. No bytes at all also answers -1 for a non-empty
  // literal.
  const size_t n = std::min(literal.size(), static_cast<size_t>(end - s));
  if (std::memcmp(s, literal.data(), n) != 0) return 0;
  return n == literal.size() ? 1 : -1;
}

// Folds ASCII letters only, independent of locale, which suffices for encoding names and the
// reserved target "xml".
bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

#if defined(__SSE2__)
// Widens 16 bytes at p into o and answers the mask of the bytes that need a
// second look: non-ASCII, C0 controls but those kept, and the extra bytes.
inline unsigned Block(const char* p, char16_t* o, __m128i keep1, __m128i keep2, __m128i x1, __m128i x2, __m128i x3) {
  // Reads 16 bytes and writes 16 units whatever the mask turns out to be, so the caller needs that
  // much input and room. Units from the first flagged byte on are provisional and get overwritten.
  const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i zero = _mm_setzero_si128();
  _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_unpacklo_epi8(b, zero));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 8), _mm_unpackhi_epi8(b, zero));
  __m128i low = _mm_cmplt_epi8(b, _mm_set1_epi8(0x20));  // signed: 0x80-0xFF too
  // Takes the two kept bytes back out of the control mask. A caller that wants no control kept
  // passes a harmless byte, as Value does with the quote.
  low = _mm_andnot_si128(_mm_or_si128(_mm_cmpeq_epi8(b, keep1), _mm_cmpeq_epi8(b, keep2)), low);
  const __m128i extra = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(b, x1), _mm_cmpeq_epi8(b, x2)), _mm_cmpeq_epi8(b, x3));
  // Bit i of the mask stands for byte i, so the lowest set bit gives the length of the plain run.
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(low, extra)));
}
#endif

// Widens the run of bytes that need no second look (byte class `plain`;
// with SSE2: all but non-ASCII, C0 controls other than keep1 and keep2,
// '<', '&' and `extra`) from p into o.
inline void Plain(const char*& p, const char* end, char16_t*& o, char keep1, char keep2, char extra, uint8_t plain) {
#if defined(__SSE2__)
  const __m128i k1 = _mm_set1_epi8(keep1), k2 = _mm_set1_epi8(keep2), x = _mm_set1_epi8(extra);
  const __m128i lt = _mm_set1_epi8('<'), amp = _mm_set1_epi8('&');
  // Whole blocks only, so nothing past end is read; the byte loop below takes the last fifteen or
  // fewer.
  while (end - p >= 16) {
    const unsigned mask = Block(p, o, k1, k2, lt, amp, x);
    if (mask) {
      // Both cursors advance by the plain bytes alone. With bit 5 lowest, five units are kept and
      // p stands on the byte the caller must decide about.
      const int k = __builtin_ctz(mask);
      p += k;
      o += k;
      return;
    }
    p += 16;
    o += 16;
  }
#else
  (void)keep1, (void)keep2, (void)extra;
#endif
  while (p < end && (kClass[static_cast<Byte>(*p)] & plain)) *o++ = static_cast<Byte>(*p++);
}

// A name of ASCII letters, digits, '.', '-' and '_' (no colon), shorter
// than sixteen bytes and followed by another byte of the buffer: its length.
// 0 for any other, which the full scan takes.
inline size_t QuickName(const char* p, const char* end) {
#if defined(__SSE2__)
  // The block starts at the second byte, hence 17 bytes and not 16. A shorter rest of the buffer
  // goes to Name, which can answer kMore.
  if (end - p < 17 || !(kClass[static_cast<Byte>(*p)] & kNameStart) || *p == ':') return 0;
  const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
  // Setting bit 0x20 folds upper case onto lower, so one range test covers both. '@' and '[' land
  // just outside the range, and bytes from 0x80 up are negative in these signed compares and fail.
  const __m128i lower = _mm_or_si128(b, _mm_set1_epi8(0x20));
  const __m128i alpha = _mm_and_si128(_mm_cmpgt_epi8(lower, _mm_set1_epi8('a' - 1)), _mm_cmplt_epi8(lower, _mm_set1_epi8('z' + 1)));
  const __m128i digit = _mm_and_si128(_mm_cmpgt_epi8(b, _mm_set1_epi8('0' - 1)), _mm_cmplt_epi8(b, _mm_set1_epi8('9' + 1)));
  const __m128i other = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(b, _mm_set1_epi8('.')), _mm_cmpeq_epi8(b, _mm_set1_epi8('-'))),
                                     _mm_cmpeq_epi8(b, _mm_set1_epi8('_')));
  const unsigned stop = ~static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(alpha, digit), other))) & 0xFFFF;
  if (!stop) return 0;
  // The first byte was checked apart, hence the added one. For "id=" the block begins "d=", the
  // first stop is bit 1, and the length is 2.
  const size_t n = 1 + static_cast<size_t>(__builtin_ctz(stop));
  const Byte c = static_cast<Byte>(p[n]);
  // A non-ASCII byte may continue the name and a colon makes it a qualified one, so neither can be
  // accepted as the end here.
  return c >= 0x80 || c == ':' ? 0 : n;
#else
  (void)p;
  (void)end;
  return 0;
#endif
}

// The guessed name, if the bytes at q are it, whole.
inline const NameKey* Confirm(const NameKey* guess, const char* q, const char* end);

// Of the two names that came after some name, the one at q; it becomes the
// first guess.
inline const NameKey* Guess(const NameKey** next, const char* q, const char* end) {
  // next[0] is tried first, and a hit on next[1] swaps the pair. If b and then c followed some
  // name, the pair is {c, b}; seeing b again makes it {b, c}.
  if (const NameKey* k = Confirm(next[0], q, end)) return k;
  if (const NameKey* k = Confirm(next[1], q, end)) {
    std::swap(next[0], next[1]);
    return k;
  }
  return nullptr;
}

// What came after: the latest first.
inline void Remember(const NameKey** next, const NameKey* key) {
  // Drops the older entry. The entries are hints that Confirm checks against the bytes, so a stale
  // or repeated one costs time but cannot yield a wrong name.
  next[1] = next[0];
  next[0] = key;
}

// Compares sixteen bytes at once and so needs more than sixteen in the buffer; near the end it
// answers null and the caller scans instead. The byte after the name must be ASCII and no name
// character: for the guess "id", the bytes "idx=" match under the mask but fail on 'x'.
inline const NameKey* Confirm(const NameKey* guess, const char* q, const char* end) {
  if (!guess || end - q <= 16) return nullptr;
  uint64_t w0, w1;
  std::memcpy(&w0, q, 8);
  std::memcpy(&w1, q + 8, 8);
  const size_t n = guess->size;
  // The masks blank the bytes beyond a short name, matching the zero padding of head. Names of
  // sixteen bytes or more have both words full and need no mask.
  if (n < 16) {
    const Byte after = static_cast<Byte>(q[n]);
    return ((w0 & guess->mask[0]) ^ guess->head[0]) == 0 && ((w1 & guess->mask[1]) ^ guess->head[1]) == 0 && after < 0x80 &&
                   !(kClass[after] & kNameChar)
               ? guess
               : nullptr;
  }
  // A long name: its first sixteen bytes, then the rest.
  if (w0 != guess->head[0] || w1 != guess->head[1] || end - q <= static_cast<ptrdiff_t>(n) ||
      std::memcmp(q + 16, guess->bytes.data() + 16, n - 16) != 0)
    return nullptr;
  const Byte after = static_cast<Byte>(q[n]);
  return after < 0x80 && !(kClass[after] & kNameChar) ? guess : nullptr;
}

// The line ends among the whole blocks from q on, short of end; q moves past
// them. Byte counters take -1 per line end and are summed before any can
// wrap: no branch on where the lines fall.
#if defined(__x86_64__)
__attribute__((target("avx2"))) uint64_t CountLineEndsAvx2(const char*& q, const char* end) {
  uint64_t lines = 0;
  const __m256i newline = _mm256_set1_epi8('\n');
  for (size_t blocks = static_cast<size_t>(end - q) / 32; blocks;) {
    // A byte counter gains at most one per block, so 255 blocks are the most it can hold; one more
    // could wrap it to 0.
    const size_t run = std::min<size_t>(blocks, 255);
    blocks -= run;
    __m256i counts = _mm256_setzero_si256();
    for (size_t i = 0; i < run; ++i, q += 32)
      counts = _mm256_sub_epi8(counts, _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(q)), newline));
    // Adds up the byte counters in groups of eight, giving four 64-bit sums that are then
    // extracted and added.
    const __m256i sums = _mm256_sad_epu8(counts, _mm256_setzero_si256());
    lines += static_cast<uint64_t>(_mm256_extract_epi64(sums, 0) + _mm256_extract_epi64(sums, 1) +
                                   _mm256_extract_epi64(sums, 2) + _mm256_extract_epi64(sums, 3));
  }
  return lines;
}
#endif

// Counts in the widest blocks the machine offers and leaves q at the first byte not counted; the
// caller must finish the rest. Of 100 bytes, AVX2 takes 96 and the last 4 are left, too few for a
// 16-byte block.
uint64_t CountLineEnds(const char*& q, const char* end) {
  uint64_t lines = 0;
#if defined(__x86_64__)
  // Asked once per process. The AVX2 function is compiled for that instruction set regardless of
  // the build's target, so it must not be called without this check.
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2) lines = CountLineEndsAvx2(q, end);
#endif
#if defined(__SSE2__)
  const __m128i newline = _mm_set1_epi8('\n');
  for (size_t blocks = static_cast<size_t>(end - q) / 16; blocks;) {
    const size_t run = std::min<size_t>(blocks, 255);
    blocks -= run;
    __m128i counts = _mm_setzero_si128();
    for (size_t i = 0; i < run; ++i, q += 16)
      counts = _mm_sub_epi8(counts, _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(q)), newline));
    const __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
    lines += static_cast<uint64_t>(_mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_unpackhi_epi64(sums, sums)));
  }
#endif
  return lines;
}

}  // namespace

// Ids are positions in uris_ counted from 1, which leaves 0 to mean no namespace. The same URI
// gives the same id, so namespaces can be compared as integers.
uint32_t UriIds::Id(std::string_view uri) {
  if (uri.empty()) return 0;
  auto it = ids_.find(uri);
  if (it != ids_.end()) return it->second;
  // Each string is held through a pointer, so its address stays put when the vector grows.
  uris_.push_back(std::make_unique<std::string>(uri));
  const uint32_t id = static_cast<uint32_t>(uris_.size());
  ids_.emplace(*uris_.back(), id);
  return id;
}

// Registers the two reserved namespaces up front so that StartTag can compare ids. In a table with
// no entries yet they become 1 and 2; a table already in use may give others.
Tokenizer::Tokenizer(TokenEvents* events, UriIds* uris, SourceEncoding encoding)
    : events_(events), uris_(uris), encoding_(encoding) {
  xml_uri_ = uris_->Id(kXmlNamespace);
  xmlns_uri_ = uris_->Id(kXmlnsNamespace);
}

Tokenizer::~Tokenizer() = default;

// Accepts chunks cut at arbitrary sizes, with last set on the final one. It returns false once the
// tokenizer has stopped, which covers an error, a handler that answered false and a finished
// document alike; error_ is filled only for the first.
bool Tokenizer::Feed(const char* data, size_t size, bool last) {
  if (stopped_) return false;
  if (carry_.empty()) {
    const size_t k = Parse(data, size, last);
    // offset_ is the stream position of the first byte of the next buffer, so it has to move by
    // exactly what Parse consumed.
    offset_ += k;
    if (!stopped_ && k < size) {
      carry_.assign(data + k, size - k);
      rescan_at_ = 2 * carry_.size();
    }
  } else {
    // A token cut by the edge is scanned again only once its bytes have
    // doubled: a trickled token costs linear time. Only so much of the new
    // bytes is copied behind it as will likely finish it; past it, they are
    // parsed where they are.
    const size_t old = carry_.size();
    // With 10000 bytes carried and the next scan due at 20000, a 64000-byte chunk has 10000 bytes
    // copied. The floor of 4096 keeps short carried tokens from needing several rounds.
    const size_t take = last ? size : std::min(size, std::max<size_t>(rescan_at_ > old ? rescan_at_ - old : 0, 4096));
    carry_.append(data, take);
    // Nothing is lost by returning here: the size stays below rescan_at_ only if the whole chunk
    // was shorter than the gap, and then take equals size.
    if (!last && carry_.size() < rescan_at_) return true;
    const size_t k = Parse(carry_.data(), carry_.size(), last && take == size);
    offset_ += k;
    if (stopped_) return false;
    // k counts from the start of the carry. At or below old, the next token still begins in
    // carried bytes or right at the new ones, so the rest of the chunk is appended behind it.
    if (k <= old) {
      // Still inside the carried token: keep everything for the next look.
      carry_.erase(0, k);
      carry_.append(data + take, size - take);
      rescan_at_ = 2 * carry_.size();
      return true;
    }
    // The parse got into the new bytes, so those after k are read straight from data; the copies
    // in the carry are no longer needed.
    carry_.clear();
    const size_t at = k - old;  // where the parse stands in data
    const size_t j = Parse(data + at, size - at, last);
    offset_ += j;
    if (!stopped_ && at + j < size) {
      carry_.assign(data + at + j, size - at - j);
      rescan_at_ = 2 * carry_.size();
    }
  }
  return !stopped_;
}

// For stopping from outside the scanners, with the position of the token being reported. The first
// failure wins; later calls leave its message alone.
void Tokenizer::Fail(std::string_view what) {
  if (stopped_) return;
  error_ = std::string(what) + " (line " + std::to_string(line()) + ", column " + std::to_string(column()) + ")";
  stopped_ = true;
}

// Positions are worked out on demand. at_ points into the current buffer while a parse runs; when
// it is null the stored numbers stand.
int Tokenizer::line() {
  if (at_) CountTo(at_);
  return line_;
}
int Tokenizer::column() {
  if (at_) CountTo(at_);
  return column_;
}

// Advances line_ and column_ from the last counted byte to at, and does nothing for a place
// already passed. counted_ must not lie before offset_, or the start pointer would fall outside
// the buffer; Parse ensures this by counting up to p before it returns.
void Tokenizer::CountTo(const char* at) {
  const uint64_t to = offset_ + static_cast<uint64_t>(at - buffer_);
  if (to <= counted_) return;
  const char* p = buffer_ + (counted_ - offset_);
  const char* end = at;
  // Only the last line end matters for the column, so lines are counted in bulk up to it and
  // columns are counted just for the bytes after it.
  const void* last = memrchr(p, '\n', static_cast<size_t>(end - p));
  if (last) {
    const char* nl = static_cast<const char*>(last);
    const char* q = p;
    uint64_t lines = CountLineEnds(q, nl + 1);
    // Finishes the bytes that did not fill a block, including the last line end itself.
    for (; q <= nl; ++q) lines += *q == '\n';
    line_ += static_cast<int>(lines);
    column_ = 1;
    p = nl + 1;
  }
  // Continuation bytes are skipped, so a column is a code point: the two bytes C3 A9 add one. A
  // carriage return counts as a column, not as a line end.
  for (; p < end; ++p) column_ += (static_cast<Byte>(*p) & 0xC0) != 0x80;
  counted_ = to;
}

Tokenizer::Step Tokenizer::Error(const char* at, std::string_view what) {
  if (stopped_) return Step::kStop;
  // The position must be taken while at still points into a live buffer. Clearing at_ then keeps
  // later line() and column() calls on the place of the error.
  CountTo(at);
  at_ = nullptr;
  error_ = std::string(what) + " (line " + std::to_string(line_) + ", column " + std::to_string(column_) + ")";
  stopped_ = true;
  return Step::kStop;
}

void Tokenizer::ReserveText(size_t n) {
  if (n <= text_capacity_) return;
  // At least doubling keeps the total copying linear over many calls. Text already collected is
  // carried over, but pointers into the old buffer become invalid.
  const size_t capacity = std::max(n, 2 * text_capacity_);
  std::unique_ptr<char16_t[]> grown(new char16_t[capacity]);
  if (text_size_) std::memcpy(grown.get(), text_.get(), text_size_ * sizeof(char16_t));
  text_ = std::move(grown);
  text_capacity_ = capacity;
}

// Unlike ReserveText this discards the contents, so it may be called only before a tag's first
// value is written.
void Tokenizer::ReserveValues(size_t n) {
  if (n <= values_capacity_) return;
  values_capacity_ = std::max(n, 2 * values_capacity_);
  values_.reset(new char16_t[values_capacity_]);
}

// Hands the collected text to the handler with a zero behind it, which is why callers reserve more
// than the text needs. Empty text produces no event, so an empty CDATA section goes unreported.
bool Tokenizer::Flush() {
  if (!text_size_) return true;
  text_[text_size_] = 0;
  const size_t n = text_size_;
  // Cleared before the call, so the buffer counts as empty whatever the handler answers. The text
  // itself is valid only until the next write.
  text_size_ = 0;
  if (events_->Characters(text_.get(), n)) return true;
  stopped_ = true;
  return false;
}

// Consumes as many tokens as the buffer holds and returns the bytes used. The caller must add that
// to offset_ and present the rest again at the start of the next buffer.
size_t Tokenizer::Parse(const char* data, size_t size, bool last) {
  buffer_ = data;
  at_ = data;
  const char* p = data;
  const char* const end = data + size;
  if (!started_) {
    if (offset_ == 0) {
      const int decl = Starts(p, end, "<?xml");
      // Five bytes are not enough: "<?xml-stylesheet" begins the same way and is an ordinary
      // instruction. The sixth byte must be whitespace for this to be a declaration.
      if (decl < 0 || (decl > 0 && end - p < 6)) {
        if (!last) return 0;
      } else if (decl > 0 && IsSpace(p[5])) {
        const Step s = Declaration(p, end);
        if (s == Step::kStop) return 0;
        if (s == Step::kMore) {
          // A declaration may be waited for while the buffer is below 4096 bytes; past that, or on
          // the last chunk, it is an error. Returning 0 with started_ unset makes the next call
          // try again from the beginning.
          if (!last && size < 4096) return 0;
          Error(p, "the document ends inside the XML declaration");
          return 0;
        }
      }
    }
    started_ = true;
    if (!events_->StartDocument()) {
      stopped_ = true;
      return static_cast<size_t>(p - data);
    }
  }
  while (p < end && !stopped_) {
    Step s;
    if (*p == '<') {
      // The byte after '<' selects the scanner, so a lone '<' has to wait.
      if (end - p < 2) s = Step::kMore;
      else if (p[1] == '/') s = EndTag(p, end);
      else if (p[1] == '!' || p[1] == '?') s = Markup(p, end);
      else s = StartTag(p, end);
    } else if (open_.empty()) {
      // Outside the root, whitespace is dropped without an event and anything but markup is an
      // error.
      if (IsSpace(*p)) {
        ++p;
        continue;
      }
      s = Error(p, root_seen_ ? "content after the root element" : "content before the root element");
    } else {
      s = Text(p, end, last);
    }
    if (s != Step::kDone) break;
  }
  if (!stopped_) {
    // p stands at the start of an unfinished token here, so this bounds what a single token can
    // pile up in carry_.
    if (end - p > static_cast<ptrdiff_t>(kMaxTagBytes)) {
      Error(p, "markup beyond the size bound");
    } else if (last) {
      // Leftover bytes are reported before open elements, and those before a missing root, so the
      // message names the nearest cause.
      if (p < end) Error(p, "the document ends inside markup");
      else if (!open_.empty())
        Error(p, "the document ends before element '" + open_.back().key->bytes + "' is closed");
      else if (!root_seen_) Error(p, "the document has no root element");
      else {
        at_ = p;
        if (!events_->EndDocument()) stopped_ = true;
        stopped_ = true;
      }
    }
  }
  if (!error_.empty()) return static_cast<size_t>(p - data);
  // Counted now because the buffer may be gone by the next call, and at_ is cleared for the same
  // reason.
  CountTo(p);
  at_ = nullptr;
  return static_cast<size_t>(p - data);
}

// Scans up to the next '<' and leaves p on it. At the end of a buffer the text gathered so far is
// delivered at once, so one run of text can reach the handler in several Characters calls.
Tokenizer::Step Tokenizer::Text(const char*& p, const char* end, bool last) {
  // No input form yields more units than it has bytes: four UTF-8 bytes make two units, "&lt;"
  // makes one. One reservation therefore lasts the whole run, and the extra covers the closing
  // zero.
  ReserveText(text_size_ + static_cast<size_t>(end - p) + 17);
  char16_t* o = text_.get() + text_size_;
  auto more = [&] {
    text_size_ = static_cast<size_t>(o - text_.get());
    return Flush() ? Step::kMore : Step::kStop;
  };
  for (;;) {
    Plain(p, end, o, '\t', '\n', ']', kPlainText);
    if (p == end) return more();
    const char c = *p;
    if (c == '<') {
      text_size_ = static_cast<size_t>(o - text_.get());
      at_ = p;
      return Flush() ? Step::kDone : Step::kStop;
    }
    if (c == '&') {
      size_t n = 0;
      const Step s = Reference(p, end, o, &n);
      // Reference leaves p on the '&' when it needs more, so the text before it goes out and the
      // reference is scanned again whole.
      if (s == Step::kMore) return last ? Error(p, "the document ends inside a reference") : more();
      if (s == Step::kStop) return s;
      o += n;
    } else if (c == '\r') {
      // A '\r' at the edge may be half of "\r\n". It waits, or the pair would be reported as two
      // line feeds when the '\n' opens the next buffer.
      if (end - p < 2 && !last) return more();
      *o++ = u'\n';
      p += (end - p >= 2 && p[1] == '\n') ? 2 : 1;
    } else if (c == ']') {
      // Of "]]]>" the first bracket is copied, since the three bytes from there are "]]]"; the
      // second then starts a real "]]>" and fails.
      const int close = Starts(p, end, "]]>");
      if (close > 0) return Error(p, "\"]]>\" in character data");
      if (close < 0 && !last) return more();
      *o++ = u']';
      ++p;
    } else if (static_cast<Byte>(c) >= 0x80) {
      uint32_t cp;
      const int n = DecodeUtf8(p, end, &cp);
      // A sequence cut by the edge waits for more input, but on the last chunk nothing can
      // complete it and it counts as malformed.
      if (n == 0 && !last) return more();
      if (n <= 0) return Error(p, "malformed UTF-8");
      if (!IsChar(cp)) return Error(p, "a character not allowed in XML");
      o += PutUtf16(cp, o);
      p += n;
    } else {
      return Error(p, "a character not allowed in XML");
    }
  }
}

// Decodes one reference at p into out, which needs room for two units. p moves only on success, so
// a caller can offer the same bytes again after kMore.
Tokenizer::Step Tokenizer::Reference(const char*& p, const char* end, char16_t* out, size_t* written) {
  const char* q = p + 1;
  if (q == end) return Step::kMore;
  if (*q == '#') {
    ++q;
    if (q == end) return Step::kMore;
    const bool hex = *q == 'x';
    if (hex) ++q;
    uint32_t v = 0;
    size_t digits = 0;
    for (;; ++q) {
      // The digits are unbounded in number, for instance with leading zeros, so an unfinished
      // reference is held to the size of a name.
      if (q == end) return q - p > static_cast<ptrdiff_t>(kMaxNameBytes) ? Error(p, "a character reference too long") : Step::kMore;
      const char c = *q;
      int d;
      if (c >= '0' && c <= '9') d = c - '0';
      else if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
      else if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
      else break;
      // Clamped to the first value past Unicode, so a long run of digits cannot wrap round to a
      // valid character: 0x110000 times 16 still fits in 32 bits, and IsChar refuses the result.
      v = std::min<uint32_t>(v * (hex ? 16 : 10) + static_cast<uint32_t>(d), 0x110000);
      ++digits;
    }
    if (*q != ';' || digits == 0) return Error(p, "a malformed character reference");
    if (!IsChar(v)) return Error(p, "a character reference to a character not allowed in XML");
    *written = PutUtf16(v, out);
    p = q + 1;
    return Step::kDone;
  }
  size_t n, prefix;
  // Plain name rules, colon included. A name that is none of the five predefined ones fails below,
  // since a DTD that could declare others is refused.
  const Step s = Name(q, end, &n, &prefix, false);
  if (s != Step::kDone) return s;
  q += n;
  if (q == end) return Step::kMore;
  if (*q != ';') return Error(p, "a malformed entity reference");
  const std::string_view name(p + 1, n);
  char16_t c;
  if (name == "lt") c = u'<';
  else if (name == "gt") c = u'>';
  else if (name == "amp") c = u'&';
  else if (name == "apos") c = u'\'';
  else if (name == "quot") c = u'"';
  else return Error(p, "the entity '" + std::string(name) + "' is not declared");
  *out = c;
  *written = 1;
  p = q + 1;
  return Step::kDone;
}

// Measures a name without consuming it. With qname set it also gives the prefix length and
// enforces one colon with something on both sides: "svg:path" gives size 8 and prefix 3. A name
// that touches the end of the buffer answers kMore, because it might go on.
Tokenizer::Step Tokenizer::Name(const char* p, const char* end, size_t* size, size_t* prefix_length, bool qname) {
  const char* q = p;
  size_t prefix = 0;
  for (;;) {
#if defined(__SSE2__)
    // Runs of ASCII letters, digits, '.', '-' and '_' past the first
    // character (of the name and of its local part), sixteen at a time.
    if (q > p && !(prefix && q == p + prefix + 1)) {
      while (end - q >= 16) {
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
        const __m128i lower = _mm_or_si128(b, _mm_set1_epi8(0x20));
        const __m128i alpha = _mm_and_si128(_mm_cmpgt_epi8(lower, _mm_set1_epi8('a' - 1)), _mm_cmplt_epi8(lower, _mm_set1_epi8('z' + 1)));
        const __m128i digit = _mm_and_si128(_mm_cmpgt_epi8(b, _mm_set1_epi8('0' - 1)), _mm_cmplt_epi8(b, _mm_set1_epi8('9' + 1)));
        const __m128i other = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(b, _mm_set1_epi8('.')), _mm_cmpeq_epi8(b, _mm_set1_epi8('-'))),
                                           _mm_cmpeq_epi8(b, _mm_set1_epi8('_')));
        const unsigned stop = ~static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(alpha, digit), other))) & 0xFFFF;
        if (stop) {
          q += __builtin_ctz(stop);
          break;
        }
        q += 16;
      }
      // Checked here too, since the block loop can take in a long run without reaching the check
      // at the bottom.
      if (static_cast<size_t>(q - p) > kMaxNameBytes) return Error(p, "a name beyond the size bound");
    }
#endif
    if (q == end) break;
    const Byte c = static_cast<Byte>(*q);
    if (c < 0x80) {
      if (!(kClass[c] & kNameChar)) break;
      if (q == p && !(kClass[c] & kNameStart)) return Error(p, "a name expected");
      // The local part of a qualified name starts as a name does.
      if (prefix && q == p + prefix + 1 && !(kClass[c] & kNameStart)) return Error(p, "a malformed qualified name");
      if (c == ':' && qname) {
        // Refuses a leading colon and a second one, as in ":a" and "a:b:c". A trailing one, as in
        // "a:", is caught after the loop.
        if (prefix || q == p) return Error(p, "a malformed qualified name");
        prefix = static_cast<size_t>(q - p);
      }
      ++q;
    } else {
      uint32_t cp;
      const int n = DecodeUtf8(q, end, &cp);
      if (n == 0) break;
      if (n < 0) return Error(q, "malformed UTF-8");
      if (!(q == p || (prefix && q == p + prefix + 1) ? IsNameStart(cp) : IsNameChar(cp))) {
        if (q == p) break;
        if (prefix && q == p + prefix + 1) return Error(p, "a malformed qualified name");
        break;
      }
      q += n;
    }
    if (static_cast<size_t>(q - p) > kMaxNameBytes) return Error(p, "a name beyond the size bound");
  }
  if (q == end) return Step::kMore;
  if (q == p) return Error(p, "a name expected");
  if (prefix && prefix + 1 == static_cast<size_t>(q - p)) return Error(p, "a malformed qualified name");
  *size = static_cast<size_t>(q - p);
  *prefix_length = prefix;
  return Step::kDone;
}

// Decodes up to the closing quote and steps past it. On kMore the cursor may already have moved,
// so callers pass a local one and rescan the tag from its start.
Tokenizer::Step Tokenizer::Value(const char*& p, const char* end, char quote, char16_t** out) {
  const char* const start = p;
  char16_t* o = *out;
  for (;;) {
    // The quote is passed as both kept bytes, which keeps no control. Tab and line feed thus come
    // out as stops and are replaced by spaces below.
    Plain(p, end, o, quote, quote, quote, kPlainValue);
    if (p == end) break;
    const char c = *p;
    if (c == quote) {
      ++p;
      if (static_cast<size_t>(o - *out) > kMaxValueBytes) return Error(start, "an attribute value beyond the size bound");
      *out = o;
      return Step::kDone;
    }
    if (c == '&') {
      size_t n = 0;
      // A line feed written as "&#10;" comes through here and stays a line feed, while a literal
      // one becomes a space.
      const Step s = Reference(p, end, o, &n);
      if (s == Step::kMore) break;
      if (s == Step::kStop) return s;
      o += n;
    } else if (c == '"' || c == '\'') {
      *o++ = static_cast<char16_t>(c);
      ++p;
    } else if (c == '<') {
      return Error(p, "'<' in an attribute value");
    } else if (c == '\t' || c == '\n') {
      *o++ = u' ';
      ++p;
    } else if (c == '\r') {
      // With no byte after it, a '\r' cannot be told from the first half of "\r\n", which must
      // give one space and not two.
      if (end - p < 2) break;
      *o++ = u' ';
      p += p[1] == '\n' ? 2 : 1;
    } else if (static_cast<Byte>(c) >= 0x80) {
      uint32_t cp;
      const int n = DecodeUtf8(p, end, &cp);
      if (n == 0) break;
      if (n < 0) return Error(p, "malformed UTF-8");
      if (!IsChar(cp)) return Error(p, "a character not allowed in XML");
      o += PutUtf16(cp, o);
      p += n;
    } else {
      return Error(p, "a character not allowed in XML");
    }
  }
  // An unfinished value is bounded by its bytes, a finished one by its units, so a value without
  // an end is refused before the closing quote turns up.
  if (static_cast<size_t>(end - start) > kMaxValueBytes) return Error(start, "an attribute value beyond the size bound");
  return Step::kMore;
}

// Reads the whole tag before any event, then resolves namespaces, checks for duplicates and
// reports it. p moves only at the very end, so kMore in the middle means the tag is read again
// from its '<'.
Tokenizer::Step Tokenizer::StartTag(const char*& p, const char* end) {
  if (open_.empty() && root_seen_) return Error(p, "a second root element");
  const char* q = p + 1;
  // The element that followed the last one the last time, if the bytes
  // say so.
  const NameKey* element_key = last_element_ ? Guess(last_element_->next_element, q, end) : nullptr;
  size_t n = element_key ? element_key->size : 0, prefix = element_key ? element_key->prefix_length : 0;
  Step s = Step::kDone;
  if (!element_key) {
    n = QuickName(q, end);
    if (!n && (s = Name(q, end, &n, &prefix, true)) != Step::kDone) return s;
    // QuickName found no colon, so prefix is still 0 on that path; Name has filled it in on the
    // other.
    element_key = Key(q, n, prefix, end);
    if (last_element_) Remember(last_element_->next_element, element_key);
  }
  last_element_ = element_key;
  const char* const name = q;
  const size_t name_prefix = prefix;
  const NameKey* previous = element_key;
  // A fresh number per scan, so marks left on the keys by an earlier tag, or by an unfinished scan
  // of this one, do not look like duplicates.
  const uint64_t serial = ++tags_;
  bool twice = false, declares = false, prefixed = false;
  q += n;
  // The records are written in place up to the most a tag has had; the
  // store grows only past it.
  TokenAttribute* record = attributes_.data();
  TokenAttribute* records_end = record + attributes_.size();
  // Every value of the tag fits in as many units as the tag has bytes.
  ReserveValues(static_cast<size_t>(end - p) + 17);
  char16_t* const values = values_.get();
  char16_t* o = values;
  bool empty;
  for (;;) {
    const char* ws = q;
    if (q < end && *q == ' ') ++q;  // one space, as nearly always
    while (q < end && IsSpace(*q)) ++q;
    if (q == end) return Step::kMore;
    if (*q == '>') {
      ++q;
      empty = false;
      break;
    }
    if (*q == '/') {
      if (end - q < 2) return Step::kMore;
      if (q[1] != '>') return Error(q, "'/>' expected");
      q += 2;
      empty = true;
      break;
    }
    // No whitespace was skipped, so this is something like a="1"b="2". The check follows those for
    // '>' and '/', which need no space before them.
    if (ws == q) return Error(q, "whitespace expected before an attribute");
    // The name that came here last time, if the bytes say so.
    const NameKey* key = Guess(previous->next, q, end);
    size_t an = key ? key->size : 0, ap = key ? key->prefix_length : 0;
    if (!key) {
      an = QuickName(q, end);
      if (!an && (s = Name(q, end, &an, &ap, true)) != Step::kDone) return s;
      key = Key(q, an, ap, end);
      Remember(previous->next, key);
    }
    previous = key;
    declares |= key->declaration;
    // Names are interned, so the same qualified name is the same key and a repeat shows as a key
    // already marked with this serial. The error is raised later, after the namespaces are
    // resolved.
    twice |= key->tag == serial;
    key->tag = serial;
    const char* attribute = q;
    q += an;
    char quote;
    if (end - q >= 2 && q[0] == '=' && (q[1] == '"' || q[1] == '\'')) {  // nearly always: name="
      quote = q[1];
      q += 2;
    } else {
      while (q < end && IsSpace(*q)) ++q;
      if (q == end) return Step::kMore;
      if (*q != '=') return Error(q, "'=' expected after an attribute name");
      ++q;
      while (q < end && IsSpace(*q)) ++q;
      if (q == end) return Step::kMore;
      if (*q != '"' && *q != '\'') return Error(q, "a quoted attribute value expected");
      quote = *q++;
    }
    char16_t* const value = o;
    bool whole = false;
#if defined(__SSE2__)
    // Most values are short and plain: widened here, in one block.
    if (end - q >= 16) {
      const __m128i qv = _mm_set1_epi8(quote);
      const unsigned mask = Block(q, o, qv, qv, _mm_set1_epi8('<'), _mm_set1_epi8('&'), qv);
      const int k = mask ? __builtin_ctz(mask) : 16;
      whole = k < 16 && q[k] == quote;
      o += k;  // and Value goes on from there
      // Steps over the plain units, and over the quote too if that is what ended the run. For a1"
      // the run is 2 and q moves 3.
      q += k + whole;
    }
#endif
    if (!whole) {
      if ((s = Value(q, end, quote, &o)) != Step::kDone) return s;
      // Value measured only the part it saw, starting after the block above, so the complete
      // length is tested again.
      if (static_cast<size_t>(o - value) > kMaxValueBytes) return Error(attribute, "an attribute value beyond the size bound");
    }
    if (record == records_end) {
      const size_t have = attributes_.size();
      // Grows 0, 8, 24, 56 and so on. The resize can move the records, so both pointers are
      // derived again.
      attributes_.resize(2 * have + 8);
      record = attributes_.data() + have;
      records_end = attributes_.data() + attributes_.size();
    }
    TokenAttribute& t = *record++;
    // The name views the input buffer and the value points into values_, so a record is good only
    // while the handler runs.
    t.name.qname = std::string_view(attribute, an);
    t.name.prefix_length = ap;
    t.name.uri_id = 0;
    t.name.uri = {};
    t.name.key = key;
    t.value = value;
    t.value_length = static_cast<size_t>(o - value);
    prefixed |= ap != 0;
    *o++ = 0;
  }
  at_ = q;
  TokenAttribute* const attributes = attributes_.data();
  size_t count = static_cast<size_t>(record - attributes);
  // Namespaces: the element's own declarations first, then its names.
  const size_t bindings = bindings_.size();
  size_t declarations = 0;
  if (declares) {
    ordered_.clear();
    for (const TokenAttribute& a : std::span(attributes, count)) {
      if (!a.name.key->declaration) continue;
      const std::string_view qname = a.name.qname;
      // A declaration key is either "xmlns" itself or "xmlns:" and a prefix, so a length of 5
      // means the default namespace and the prefix begins at 6.
      const bool is_default = qname.size() == 5;
      const std::string_view declared = is_default ? std::string_view() : qname.substr(6);
      uri_bytes_ = ze::Utf16ToUtf8(std::u16string_view(a.value, a.value_length));
      const uint32_t uri = uris_->Id(uri_bytes_);
      if (declared == "xmlns") return Error(p, "the prefix 'xmlns' may not be declared");
      if (uri == xmlns_uri_) return Error(p, "the xmlns namespace may not be declared");
      if (declared == "xml") {
        if (uri != xml_uri_) return Error(p, "the prefix 'xml' may not be bound to another namespace");
        continue;  // its implicit binding, restated: no event
      }
      if (uri == xml_uri_) return Error(p, "the xml namespace may not be bound to another prefix");
      // Only the default namespace may be declared empty; that gives id 0 and takes unprefixed
      // elements out of it.
      if (!is_default && uri == 0) return Error(p, "the prefix '" + std::string(declared) + "' is declared empty");
      auto it = bound_.find(declared);
      // Remembers which binding this one shadows, or -1, so that Unbind can restore it without a
      // search.
      const int hidden = it == bound_.end() ? -1 : it->second;
      bindings_.push_back(Binding{std::string(declared), uri, hidden});
      if (it == bound_.end()) bound_.emplace(std::string(declared), static_cast<int>(bindings_.size() - 1));
      else it->second = static_cast<int>(bindings_.size() - 1);
      if (is_default) default_uri_ = uri;
      TokenAttribute& d = ordered_.emplace_back(a);
      d.name.prefix_length = is_default ? 0 : 5;
      d.name.uri_id = xmlns_uri_;
      d.name.uri = kXmlnsNamespace;
    }
    declarations = ordered_.size();
    for (const TokenAttribute& a : std::span(attributes, count))
      if (!a.name.key->declaration) ordered_.push_back(a);
    count = ordered_.size();  // less any restated "xml" binding
    // Declarations now lead and the order within both groups is kept. The list can only have
    // become shorter, so it fits where it came from.
    std::copy(ordered_.begin(), ordered_.end(), attributes);
  }
  auto fail = [&](std::string_view what) {
    Pop(bindings);
    return Error(p, what);
  };
  for (size_t i = declarations; prefixed && i < count; ++i) {
    TokenName& t = attributes[i].name;
    // An unprefixed attribute stays in no namespace: the default one applies to elements, not to
    // attributes.
    if (!t.prefix_length) continue;
    t.uri_id = Lookup(t.prefix());
    if (!t.uri_id) return fail("the prefix '" + std::string(t.prefix()) + "' is not bound");
    t.uri = uris_->Uri(t.uri_id);
  }
  TokenName element{std::string_view(name, n), name_prefix, default_uri_, {}, element_key};
  if (name_prefix) {
    if (element.prefix() == "xmlns") return fail("an element may not have the prefix 'xmlns'");
    element.uri_id = Lookup(element.prefix());
    if (!element.uri_id) return fail("the prefix '" + std::string(element.prefix()) + "' is not bound");
  }
  element.uri = uris_->Uri(element.uri_id);
  // No attribute twice, by qualified name (one key each) nor by namespace
  // and local name.
  if (twice || (prefixed && count > 1)) {
    seen_.clear();
    for (size_t i = declarations; i < count && !twice; ++i)
      if (attributes[i].name.prefix_length) seen_.emplace_back(attributes[i].name.local(), attributes[i].name.uri_id);
    if (seen_.size() > 1) {
      std::sort(seen_.begin(), seen_.end());
      twice = std::adjacent_find(seen_.begin(), seen_.end()) != seen_.end();
    }
    if (twice) return fail("an attribute given twice");
  }
  // The handler may store a pointer of its own here; it is kept with the open element and handed
  // back to EndElement.
  const void* tag = nullptr;
  if (!events_->StartElement(element, attributes, count, declarations, &tag)) {
    stopped_ = true;
    return Step::kStop;
  }
  root_seen_ = true;
  // An empty element reports start and end in a row and does not enter open_, so its bindings are
  // dropped right away.
  if (empty) {
    if (!events_->EndElement(tag)) {
      stopped_ = true;
      return Step::kStop;
    }
    Pop(bindings);
  } else {
    open_.push_back(Open{bindings, tag, element_key});
  }
  p = q;
  return Step::kDone;
}

// Finds or adds the interned name in an open-addressing table. The key's address stays valid as
// the table grows, and equal names give equal pointers, which the duplicate check and the guesses
// depend on.
const NameKey* Tokenizer::Key(const char* p, size_t n, size_t prefix_length, const char* end) {
  // Names are short: the first sixteen bytes, read whole where the buffer
  // allows, tell most apart.
  uint64_t w0 = 0, w1 = 0;
  if (end - p >= 16) {
    std::memcpy(&w0, p, 8);
    std::memcpy(&w1, p + 8, 8);
    if (n < 16) {
      if (n <= 8) {
        // Clears the bytes past the name so that the words do not depend on what follows it: a
        // 3-byte name keeps 0xFFFFFF. Eight is handled apart because shifting a 64-bit value by 64
        // is undefined.
        w0 &= n == 8 ? ~0ull : (1ull << (8 * n)) - 1;
        w1 = 0;
      } else {
        w1 &= (1ull << (8 * (n - 8))) - 1;
      }
    }
  } else {
    // Too close to the end for a whole read. Copying just the name's bytes into zeroed words gives
    // the same result as the masked read.
    std::memcpy(&w0, p, std::min<size_t>(n, 8));
    if (n > 8) std::memcpy(&w1, p + 8, std::min<size_t>(n - 8, 8));
  }
  uint64_t h = (w0 ^ 0x9E3779B97F4A7C15ull) * 0xC2B2AE3D27D4EB4Full;
  h ^= (w1 + n) * 0x165667B19E3779F9ull;
  for (size_t i = 16; i < n; i += 8) {
    uint64_t w = 0;
    std::memcpy(&w, p + i, std::min<size_t>(n - i, 8));
    h = (h ^ w) * 0xC2B2AE3D27D4EB4Full;
  }
  // Slots are picked by the low bits, so the high ones are folded in.
  h ^= h >> 31;
  // At most half the slots are filled: with 256 slots the table doubles once 128 names are held.
  // That keeps probes short and guarantees an empty slot for them to stop at. The size must remain
  // a power of two for the masks.
  if (2 * (keys_.size() + 1) > key_slots_.size()) {
    std::vector<KeySlot> old = std::move(key_slots_);
    key_slots_.assign(old.empty() ? 256 : 2 * old.size(), KeySlot{});
    for (const KeySlot& s : old) {
      if (!s.key) continue;
      // The stored hash places the slot again without reading the name.
      size_t k = s.hash & (key_slots_.size() - 1);
      while (key_slots_[k].key) k = (k + 1) & (key_slots_.size() - 1);
      key_slots_[k] = s;
    }
  }
  const size_t mask = key_slots_.size() - 1;
  size_t k = h & mask;
  for (; key_slots_[k].key; k = (k + 1) & mask) {
    const KeySlot& slot = key_slots_[k];
    // The hash, the first sixteen bytes and the length must all agree before the rest of a long
    // name is compared.
    if (slot.hash != h || slot.head[0] != w0 || slot.head[1] != w1 || slot.key->bytes.size() != n) continue;
    if (n <= 16 || std::memcmp(slot.key->bytes.data() + 16, p + 16, n - 16) == 0) return slot.key;
  }
  // Held by pointer because last_element_, open_ and the next arrays refer to keys directly while
  // this vector grows.
  keys_.push_back(std::make_unique<NameKey>());
  keys_.back()->bytes.assign(p, n);
  keys_.back()->head[0] = w0;
  keys_.back()->head[1] = w1;
  keys_.back()->size = n;
  if (n < 16) {
    keys_.back()->mask[0] = n >= 8 ? ~0ull : (1ull << (8 * n)) - 1;
    keys_.back()->mask[1] = n <= 8 ? 0 : (1ull << (8 * (n - 8))) - 1;
  }
  keys_.back()->prefix_length = prefix_length;
  // True for "xmlns" and "xmlns:a" but not for "xmlnsa", whose length is 6 and prefix 0. The first
  // test also ensures five bytes to compare.
  keys_.back()->declaration = (n == 5 || prefix_length == 5) && std::memcmp(p, "xmlns", 5) == 0;
  key_slots_[k] = KeySlot{h, {w0, w1}, keys_.back().get()};
  return keys_.back().get();
}

// "xml" is bound without a declaration. An answer of 0 means unbound, which cannot be confused
// with a declared prefix because an empty URI is refused for those.
uint32_t Tokenizer::Lookup(std::string_view prefix) const {
  if (prefix == "xml") return xml_uri_;
  auto it = bound_.find(prefix);
  return it == bound_.end() ? 0 : bindings_[static_cast<size_t>(it->second)].uri_id;
}

// Removes bindings newest first until the given number is left. The order matters: previous refers
// to a lower index, which is still on the stack when it is restored.
void Tokenizer::Unbind(size_t bindings) {
  while (bindings_.size() > bindings) {
    const Binding& b = bindings_.back();
    auto it = bound_.find(b.prefix);
    if (b.previous < 0) bound_.erase(it);
    else it->second = b.previous;
    // default_uri_ mirrors the innermost default binding, so it has to follow whenever the empty
    // prefix is restored or removed.
    if (b.prefix.empty()) default_uri_ = b.previous < 0 ? 0 : bindings_[static_cast<size_t>(b.previous)].uri_id;
    bindings_.pop_back();
  }
}

Tokenizer::Step Tokenizer::EndTag(const char*& p, const char* end) {
  const char* q = p + 2;
  size_t n = 0, prefix = 0;
  Step s = Step::kDone;
  // Nearly always the name of the open element, whole: then it matches.
  bool matched = false;
  if (!open_.empty()) {
    const Open& open = open_.back();
    const size_t size = open.key->size;
    // Confirm needs more than sixteen bytes, so the second test does the same comparison for a tag
    // close to the end of the buffer.
    if (Confirm(open.key, q, end) ||
        (end - q > static_cast<ptrdiff_t>(size) && std::memcmp(q, open.key->bytes.data(), size) == 0 &&
         static_cast<Byte>(q[size]) < 0x80 && !(kClass[static_cast<Byte>(q[size])] & kNameChar))) {
      n = size;
      matched = true;
    }
  }
  if (!n && (s = Name(q, end, &n, &prefix, true)) != Step::kDone) return s;
  const std::string_view name(q, n);
  q += n;
  while (q < end && IsSpace(*q)) ++q;
  if (q == end) return Step::kMore;
  if (*q != '>') return Error(q, "'>' expected");
  if (open_.empty()) return Error(p, "an end tag outside the root element");
  // A copy, since the entry is popped before the handler is called and its tag and bindings are
  // needed afterwards.
  const Open open = open_.back();
  const std::string_view expected = open.key->bytes;
  if (!matched && name != expected)
    return Error(p, "end tag '" + std::string(name) + "' does not match start tag '" + std::string(expected) + "'");
  p = q + 1;
  at_ = p;
  open_.pop_back();
  if (!events_->EndElement(open.tag)) {
    stopped_ = true;
    return Step::kStop;
  }
  Pop(open.bindings);
  return Step::kDone;
}

// Tells the "<!" forms apart by one literal after another. A -1 has to wait: "<!" alone could
// still become a comment, a CDATA section or a DOCTYPE.
Tokenizer::Step Tokenizer::Markup(const char*& p, const char* end) {
  if (p[1] == '?') return Pi(p, end);
  int m = Starts(p, end, "<!--");
  if (m > 0) return Comment(p, end);
  if (m < 0) return Step::kMore;
  m = Starts(p, end, "<![CDATA[");
  if (m > 0) return open_.empty() ? Error(p, "a CDATA section outside the root element") : CData(p, end);
  if (m < 0) return Step::kMore;
  m = Starts(p, end, "<!DOCTYPE");
  if (m < 0) return Step::kMore;
  if (m > 0 && open_.empty() && !root_seen_) {
    // Set beside the error so that a refused DTD can be told from other failures without reading
    // the message.
    dtd_ = true;
    return Error(p, "a DTD is not allowed in this document");
  }
  return Error(p, "markup not allowed here");
}

// Comments are checked but not reported. "--" must be followed by '>', so a comment ending in
// "--->" is refused too.
Tokenizer::Step Tokenizer::Comment(const char*& p, const char* end) {
  const char* q = p + 4;
  for (;;) {
    // Three bytes of look-ahead are enough to decide on "-->", so the loop never reads beyond end.
    if (end - q < 3) break;
    const char c = *q;
    if (c == '-') {
      if (q[1] == '-') {
        if (q[2] != '>') return Error(q, "\"--\" in a comment");
        p = q + 3;
        at_ = p;
        return Step::kDone;
      }
      ++q;
    } else {
      char16_t u[2];
      size_t units;
      const Step s = Char(q, end, u, &units);
      if (s == Step::kMore) break;
      if (s == Step::kStop) return s;
    }
  }
  if (static_cast<size_t>(end - p) > kMaxValueBytes) return Error(p, "a comment beyond the size bound");
  return Step::kMore;
}

Tokenizer::Step Tokenizer::Pi(const char*& p, const char* end) {
  const char* q = p + 2;
  size_t n, prefix;
  // Read without qualified-name rules so that a colon is accepted here and refused below with its
  // own message.
  const Step s = Name(q, end, &n, &prefix, false);
  if (s != Step::kDone) return s;
  const std::string_view target(q, n);
  // An XML declaration that is not at the very start of the document ends up here, in whatever
  // case it is written.
  if (EqualsNoCase(target, "xml")) return Error(p, "the processing-instruction target '" + std::string(target) + "' is reserved");
  if (target.find(':') != std::string_view::npos) return Error(p, "a colon in a processing-instruction target");
  q += n;
  if (end - q < 2) return Step::kMore;
  // The data is rebuilt from scratch on every attempt, so a rescan after kMore does not append it
  // twice.
  pi_data_.clear();
  if (!(q[0] == '?' && q[1] == '>')) {
    // Whitespace between target and data is a separator and is dropped; whitespace inside the data
    // is kept.
    if (!IsSpace(*q)) return Error(q, "whitespace expected after a processing-instruction target");
    while (q < end && IsSpace(*q)) ++q;
    for (;;) {
      if (end - q < 2) {
        if (static_cast<size_t>(end - p) > kMaxValueBytes)
          return Error(p, "a processing instruction beyond the size bound");
        return Step::kMore;
      }
      if (q[0] == '?' && q[1] == '>') break;
      char16_t u[2];
      size_t units;
      const Step s = Char(q, end, u, &units);
      if (s != Step::kDone) return s;
      pi_data_.append(u, units);
    }
  }
  p = q + 2;
  at_ = p;
  pi_target_ = ze::Utf8ToUtf16(target);
  if (!events_->ProcessingInstruction(pi_target_, pi_data_)) {
    stopped_ = true;
    return Step::kStop;
  }
  return Step::kDone;
}

// One character of a comment, an instruction or a CDATA section, the line
// ends normalised: into o (one or two units).
Tokenizer::Step Tokenizer::Char(const char*& q, const char* end, char16_t* o, size_t* units) {
  // The caller must ensure at least one byte. q moves only on success. Controls fall through to
  // the last branch, decode as one byte and are refused by IsChar.
  const char c = *q;
  *units = 1;
  if (c == '\r') {
    if (end - q < 2) return Step::kMore;
    *o = u'\n';
    q += q[1] == '\n' ? 2 : 1;
  } else if ((static_cast<Byte>(c) >= 0x20 && static_cast<Byte>(c) < 0x80) || c == '\t' || c == '\n') {
    *o = static_cast<Byte>(c);
    ++q;
  } else {
    uint32_t cp;
    const int k = DecodeUtf8(q, end, &cp);
    if (k == 0) return Step::kMore;
    if (k < 0) return Error(q, "malformed UTF-8");
    if (!IsChar(cp)) return Error(q, "a character not allowed in XML");
    *units = PutUtf16(cp, o);
    q += k;
  }
  return Step::kDone;
}

// Writes from the start of text_, which is empty here because Text flushes before it hands over.
// Nothing is delivered until "]]>" is found, so an unfinished section is scanned again whole.
Tokenizer::Step Tokenizer::CData(const char*& p, const char* end) {
  const char* q = p + 9;
  ReserveText(static_cast<size_t>(end - q) + 17);
  char16_t* o = text_.get();
  for (;;) {
    if (end - q < 3) {
      if (static_cast<size_t>(end - p) > kMaxValueBytes) return Error(p, "a CDATA section beyond the size bound");
      return Step::kMore;
    }
    if (q[0] == ']' && q[1] == ']' && q[2] == '>') break;
    size_t units;
    const Step s = Char(q, end, o, &units);
    if (s != Step::kDone) return s;
    o += units;
  }
  p = q + 3;
  at_ = p;
  // Set only once the section is complete; setting it earlier would leave half a section to be
  // delivered with later text.
  text_size_ = static_cast<size_t>(o - text_.get());
  return Flush() ? Step::kDone : Step::kStop;
}

// Reads version, then optional encoding and standalone, in that order. Something out of place
// matches none of the steps and fails at the final "?>" test.
Tokenizer::Step Tokenizer::Declaration(const char*& p, const char* end) {
  const char* q = p + 5;
  auto space = [&] {
    const char* from = q;
    while (q < end && IsSpace(*q)) ++q;
    return q > from;
  };
  // name = "value": the value, or a step to answer.
  auto pseudo = [&](std::string_view name, std::string_view* value) {
    // Values longer than 64 bytes are refused, so a missing quote does not run on through the
    // document.
    const int m = Starts(q, end, name);
    if (m <= 0) return m < 0 ? Step::kMore : Error(q, "a malformed XML declaration");
    q += name.size();
    space();
    if (q == end) return Step::kMore;
    if (*q != '=') return Error(q, "a malformed XML declaration");
    ++q;
    space();
    if (q == end) return Step::kMore;
    const char quote = *q;
    if (quote != '"' && quote != '\'') return Error(q, "a malformed XML declaration");
    const char* v = ++q;
    while (q < end && *q != quote && q - v < 64) ++q;
    if (q == end) return Step::kMore;
    if (*q != quote) return Error(v, "a malformed XML declaration");
    *value = std::string_view(v, static_cast<size_t>(q - v));
    ++q;
    return Step::kDone;
  };
  space();
  std::string_view version, encoding, standalone;
  Step s = pseudo("version", &version);
  if (s != Step::kDone) return s;
  // Accepts "1." and at least one digit, so "1.0" and "1.1" pass while "1." does not.
  bool digits = version.size() > 2 && version.substr(0, 2) == "1.";
  for (size_t i = 2; i < version.size() && digits; ++i) digits = version[i] >= '0' && version[i] <= '9';
  if (!digits) return Error(p, "an XML version other than 1.x");
  bool ws = space();
  if (q == end) return Step::kMore;
  // Without whitespace before it the encoding is not looked at, and the text then fails the "?>"
  // test.
  if (ws && *q == 'e') {
    s = pseudo("encoding", &encoding);
    if (s != Step::kDone) return s;
    bool good = !encoding.empty() && ((encoding[0] | 0x20) >= 'a' && (encoding[0] | 0x20) <= 'z');
    for (char c : encoding)
      good &= (c | 0x20) >= 'a' && (c | 0x20) <= 'z' ? true : (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
    if (!good) return Error(p, "a malformed encoding name");
    // The bytes are scanned as UTF-8 whatever the label says; the label is only held against
    // encoding_. A UTF-16 source may say "UTF-16" or name its own byte order, but not the opposite
    // one, and kText accepts any well-formed name.
    const bool matches = encoding_ == SourceEncoding::kUtf8 ? EqualsNoCase(encoding, "UTF-8")
                                                              : EqualsNoCase(encoding, "UTF-16") ||
                                                                    EqualsNoCase(encoding, encoding_ == SourceEncoding::kUtf16Le
                                                                                               ? "UTF-16LE"
                                                                                               : "UTF-16BE");
    if (!matches && encoding_ != SourceEncoding::kText)
      return Error(p, "the document declares the encoding '" + std::string(encoding) + "' but is " +
                          (encoding_ == SourceEncoding::kUtf8 ? "UTF-8" : "UTF-16"));
    ws = space();
    if (q == end) return Step::kMore;
  }
  if (ws && *q == 's') {
    s = pseudo("standalone", &standalone);
    if (s != Step::kDone) return s;
    if (standalone != "yes" && standalone != "no") return Error(p, "standalone must be 'yes' or 'no'");
    space();
  }
  const int m = Starts(q, end, "?>");
  if (m < 0) return Step::kMore;
  if (m == 0) return Error(q, "a malformed XML declaration");
  p = q + 2;
  return Step::kDone;
}

}  // namespace ze::xml

/*
 * Opens a zip archive as an XPS package and serves its parts by name. Open indexes the zip entries
 * under PartKey, joins interleaved pieces, then runs ReadStructure, which walks from the root
 * relationships to the sequence, its documents and their pages. Lookups use the same key, so a
 * reference with other case or percent escapes still finds its part. The index, the content type
 * maps and the structure are filled during Open and not changed afterwards. Later calls share the
 * zip handle and a cache of part data, with a mutex apiece.
 */
#include "platform/pipeline/xps_package.h"

#include <zip.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/xml/xml_parser.h"

namespace ze::xps {
namespace {

// The order matters: ReadStructure sets openxps for a match at an index other than 0, so the
// Microsoft type has to stay first.
constexpr std::string_view kFixedRepresentation[] = {
    "http://schemas.microsoft.com/xps/2005/06/fixedrepresentation",
    "http://schemas.openxps.org/oxps/v1.0/fixedrepresentation",
};
constexpr std::string_view kPrintTicket[] = {
    "http://schemas.microsoft.com/xps/2005/06/printticket",
    "http://schemas.openxps.org/oxps/v1.0/printticket",
};

// Gives -1 for a character that is no hex digit; PartKey relies on this to leave malformed escapes
// alone.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The size test comes first because std::equal reads b for the full length of a. The casts keep
// bytes above 0x7F valid arguments for tolower.
bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y)); });
}

// "Documents/1/Pages/1.fpage/[3].piece" -> base "Documents/1/Pages/1.fpage", 3, last = false.
bool ParsePieceName(std::string_view name, std::string_view* base, uint32_t* index, bool* last) {
  // A name without a slash cannot be a piece, so the root entry [Content_Types].xml stays a plain
  // part although it starts with a bracket.
  size_t slash = name.rfind('/');
  if (slash == std::string_view::npos) return false;
  std::string_view tail = name.substr(slash + 1);
  if (tail.size() < 3 || tail[0] != '[') return false;
  size_t close = tail.find(']');
  // close is the number of digits plus one: "[3].piece" gives 2, and "[]" gives 1 and is refused.
  // The largest accepted value is 10, so nine digits at most reach the loop and n cannot overflow.
  if (close == std::string_view::npos || close == 1 || close > 10) return false;
  uint64_t n = 0;
  for (size_t i = 1; i < close; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(tail[i]))) return false;
    n = n * 10 + static_cast<uint64_t>(tail[i] - '0');
  }
  if (n > 0xFFFFFFFFu) return false;
  std::string_view rest = tail.substr(close + 1);
  if (EqualsNoCase(rest, ".piece")) *last = false;
  else if (EqualsNoCase(rest, ".last.piece")) *last = true;
  else return false;
  *base = name.substr(0, slash);
  *index = static_cast<uint32_t>(n);
  return true;
}

const xmlChar* X(const char* s) { return reinterpret_cast<const xmlChar*>(s); }

// xmlGetNoNsProp returns an allocated string, so the value is copied before xmlFree releases it. A
// missing attribute and an empty one both come back as an empty string.
std::string Attribute(xmlNode* node, const char* name) {
  xmlChar* v = xmlGetNoNsProp(node, X(name));
  if (!v) return {};
  std::string s(reinterpret_cast<const char*>(v));
  xmlFree(v);
  return s;
}

// Compares the local name and ignores the namespace, so XPS and OpenXPS markup both match.
bool IsElement(xmlNode* n, const char* local) {
  return n->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(n->name), local) == 0;
}

// The relationships part of a part: "/a/b.fdoc" -> "/a/_rels/b.fdoc.rels".
std::string RelationshipsPartName(std::string_view part) {
  // With no slash, npos + 1 wraps to 0: dir is then empty and the whole name is the file part.
  size_t slash = part.rfind('/');
  std::string dir(part.substr(0, slash + 1));
  return dir + "_rels/" + std::string(part.substr(slash + 1)) + ".rels";
}

}  // namespace

// Builds the key under which the index, the override types and the cache store a name: escapes
// decoded, then lower case. "/Fonts/A%20B.TTF" becomes "/fonts/a b.ttf". The key is for comparing;
// PartEntry::name keeps the original spelling.
std::string PartKey(std::string_view name) {
  std::string key;
  key.reserve(name.size());
  for (size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    // Without two hex digits after it, a percent sign is kept as an ordinary character. Decoded
    // characters are not examined again, so "%2541" gives "%41".
    if (c == '%' && i + 2 < name.size() + 0 && HexValue(name[i + 1]) >= 0 && HexValue(name[i + 2]) >= 0) {
      c = static_cast<char>(HexValue(name[i + 1]) * 16 + HexValue(name[i + 2]));
      i += 2;
    }
    key.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  }
  return key;
}

// Joins the reference to the folder of source_part and rebuilds the path segment by segment. From
// "/Documents/1/FixedDocument.fdoc", "./Pages/../Pages/1.fpage" gives
// "/Documents/1/Pages/1.fpage". Percent escapes stay in the result, since PartKey decodes them at
// lookup. On false, out is unchanged.
bool ResolvePartName(std::string_view source_part, std::string_view reference, std::string* out) {
  // When neither mark is present, both finds give npos and substr keeps the whole reference. A
  // bare fragment such as "#a" becomes empty and is refused.
  reference = reference.substr(0, std::min(reference.find('#'), reference.find('?')));
  if (reference.empty()) return false;
  // A scheme ("http:", "file:") means the target is outside the package.
  size_t colon = reference.find(':');
  // A colon after a slash belongs to a segment, so "a/b:c" is still a relative reference.
  if (colon != std::string_view::npos && reference.substr(0, colon).find('/') == std::string_view::npos) return false;
  std::string path;
  if (reference[0] == '/') {
    path = reference;
  } else {
    size_t slash = source_part.rfind('/');
    path = std::string(source_part.substr(0, slash == std::string_view::npos ? 0 : slash)) + "/" + std::string(reference);
  }
  // These views point into path, so path must stay unmodified until out is built.
  std::vector<std::string_view> segments;
  std::string_view rest = path;
  while (!rest.empty()) {
    size_t slash = rest.find('/');
    std::string_view seg = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    // Empty segments come from leading, doubled or trailing slashes; "/a//b/" resolves to "/a/b".
    if (seg.empty() || seg == ".") continue;
    if (seg == "..") {
      if (segments.empty()) return false;
      segments.pop_back();
      continue;
    }
    segments.push_back(seg);
  }
  if (segments.empty()) return false;
  out->clear();
  for (std::string_view seg : segments) {
    out->push_back('/');
    out->append(seg);
  }
  return true;
}

struct Package::Impl {
  struct Piece {
    uint32_t index;
    bool last;
    zip_uint64_t entry;
  };
  // interleaved selects the field in use: pieces when true, entry when false.
  struct PartEntry {
    std::string name;  // as stored, with the leading slash
    bool interleaved = false;
    zip_uint64_t entry = 0;       // plain part
    std::vector<Piece> pieces;    // interleaved part
  };

  zip_t* archive = nullptr;
  std::string path;
  std::map<std::string, PartEntry> parts;  // by PartKey
  std::map<std::string, std::string> default_types;   // lowercase extension -> type
  std::map<std::string, std::string> override_types;  // PartKey -> type
  mutable std::mutex lock;  // libzip archives are not for concurrent use
  mutable std::mutex cache_lock;
  // Weak pointers, so the cache does not keep data alive: an entry is usable while some caller or
  // stream still holds the bytes.
  mutable std::map<std::string, std::weak_ptr<const std::vector<BYTE>>> cache;

  ~Impl() {
    // zip_discard closes the archive without writing anything back. Open gives the handle to Impl
    // right after opening it, so its later failure returns end up here too.
    if (archive) zip_discard(archive);
  }

  const PartEntry* Find(std::string_view name) const {
    auto it = parts.find(PartKey(name));
    return it == parts.end() ? nullptr : &it->second;
  }

  // Appends one zip entry to out. The limit applies to the total size of out, so the pieces of a
  // part share one budget: under 64 MiB, a first piece of 40 MiB leaves 24 MiB for the rest. The
  // caller must hold lock.
  HRESULT ReadEntry(zip_uint64_t entry, uint64_t limit, std::vector<BYTE>* out, std::string* message) const {
    zip_file_t* f = zip_fopen_index(archive, entry, 0);
    if (!f) {
      *message = std::string("cannot open zip entry \"") + zip_get_name(archive, entry, 0) + "\": " + zip_strerror(archive);
      return ZE_E_XPS_NOT_ZIP;
    }
    // The reservation is capped at 16 MiB, or at the limit if that is lower, so a header claiming
    // a huge size cannot force a huge allocation.
    zip_stat_t st;
    // The header's size only sizes the first allocation; the data decides.
    if (zip_stat_index(archive, entry, 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE))
      out->reserve(out->size() + static_cast<size_t>(std::min<uint64_t>(st.size, std::min<uint64_t>(limit, 16u << 20))));
    HRESULT hr = S_OK;
    BYTE chunk[65536];
    for (;;) {
      zip_int64_t n = zip_fread(f, chunk, sizeof chunk);
      if (n < 0) {
        *message = std::string("corrupt zip entry \"") + zip_get_name(archive, entry, 0) + "\": " + zip_file_strerror(f);
        hr = ZE_E_XPS_NOT_ZIP;
        break;
      }
      if (n == 0) break;
      // Tested before the insert, so out does not grow past the limit even for one chunk.
      if (out->size() + static_cast<uint64_t>(n) > limit) {
        *message = std::string("part data of \"") + zip_get_name(archive, entry, 0) + "\" is larger than " + std::to_string(limit) + " bytes";
        hr = ZE_E_XPS_PART_TOO_LARGE;
        break;
      }
      out->insert(out->end(), chunk, chunk + n);
    }
    // The error cases leave the loop with break instead of returning, so that the entry is closed
    // here.
    zip_fclose(f);
    return hr;
  }

  HRESULT Read(std::string_view name, uint64_t limit, std::vector<BYTE>* out, std::string* message) const {
    out->clear();
    const PartEntry* part = Find(name);
    if (!part) {
      *message = "the package has no part \"" + std::string(name) + "\"";
      return ZE_E_XPS_NOT_FOUND;
    }
    // The index lookup above needs no lock because parts is fixed after Open. The zip handle does,
    // and the lock is held until the last piece has been read.
    std::lock_guard<std::mutex> hold(lock);
    if (!part->interleaved) return ReadEntry(part->entry, limit, out, message);
    for (const Piece& piece : part->pieces) {
      HRESULT hr = ReadEntry(piece.entry, limit, out, message);
      if (FAILED(hr)) {
        // Drops the pieces already joined, so the caller is not left with a truncated part.
        out->clear();
        return hr;
      }
    }
    return S_OK;
  }

  // A structure part read within its size cap and parsed; a parse failure
  // names the part as `label`.
  HRESULT ReadXml(std::string_view name, const std::string& label, xml::XmlDocPtr* doc, std::string* message) const {
    std::vector<BYTE> bytes;
    HRESULT hr = Read(name, kMaxStructurePartSize, &bytes, message);
    if (FAILED(hr)) return hr;
    xml::ParseFailure failure;
    *doc = xml::ParseXmlDocument(bytes.data(), bytes.size(), false, &failure);
    if (!*doc) {
      *message = label + ": " + failure.message;
      // This code and ZE_E_XPS_NOT_ZIP are the same HRESULT, so the message is what tells bad
      // markup from a corrupt zip.
      return ZE_E_XPS_BAD_MARKUP;
    }
    return S_OK;
  }
};

Package::Package(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Package::~Package() = default;

// Indexes the entries, drops parts with broken piece runs, then reads the structure, which needs
// the finished index. out is null unless the call succeeds.
HRESULT Package::Open(const std::string& path, std::shared_ptr<Package>* out, std::string* message) {
  out->reset();
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
  if (!archive) {
    // A failed zip_open leaves no archive to ask, so the text comes from a temporary zip_error_t
    // and is copied before zip_error_fini releases it.
    zip_error_t ze;
    zip_error_init_with_code(&ze, error);
    std::string why = zip_error_strerror(&ze);
    zip_error_fini(&ze);
    if (error == ZIP_ER_NOENT || error == ZIP_ER_OPEN) {
      *message = "cannot open \"" + path + "\": " + why;
      return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    }
    *message = "\"" + path + "\" is not an XPS package (zip): " + why;
    return ZE_E_XPS_NOT_ZIP;
  }
  auto impl = std::make_unique<Impl>();
  impl->archive = archive;
  impl->path = path;

  zip_int64_t count = zip_get_num_entries(archive, 0);
  std::map<std::string, std::string> piece_names;
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* raw = zip_get_name(archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
    if (!raw || !*raw || raw[std::strlen(raw) - 1] == '/') continue;  // folders carry no data
    std::string_view name(raw);
    std::string_view base;
    uint32_t index;
    bool last;
    if (ParsePieceName(name, &base, &index, &last)) {
      std::string part_name = "/" + std::string(base);
      Impl::PartEntry& entry = impl->parts[PartKey(part_name)];
      entry.name = part_name;
      // A plain entry indexed earlier under this key becomes interleaved here, so the pieces win
      // whichever comes first in the zip.
      entry.interleaved = true;
      entry.pieces.push_back({index, last, static_cast<zip_uint64_t>(i)});
    } else {
      std::string part_name = "/" + std::string(name);
      Impl::PartEntry& entry = impl->parts[PartKey(part_name)];
      if (entry.interleaved) continue;  // a plain entry beside pieces of the same name: keep the pieces
      // When two plain entries share a key, the later one replaces the name and index of the
      // earlier.
      entry.name = part_name;
      entry.entry = static_cast<zip_uint64_t>(i);
    }
  }
  // Pieces must run 0..n with exactly the last one marked last; anything
  // else leaves the part unreadable, so it is dropped (and reported as
  // missing when referenced).
  for (auto it = impl->parts.begin(); it != impl->parts.end();) {
    auto& pieces = it->second.pieces;
    bool sound = true;
    if (it->second.interleaved) {
      // Pieces may be stored in any order, so they are sorted before the check. Indexes 0, 1, 2
      // with the mark on 2 pass; 0, 2 fails at k = 1, and so does the duplicate in 0, 0, 1.
      std::sort(pieces.begin(), pieces.end(), [](const Impl::Piece& a, const Impl::Piece& b) { return a.index < b.index; });
      for (size_t k = 0; k < pieces.size(); ++k)
        if (pieces[k].index != k || pieces[k].last != (k + 1 == pieces.size())) sound = false;
    }
    it = sound ? std::next(it) : impl->parts.erase(it);
  }

  // The constructor is private, which rules out make_shared.
  auto package = std::shared_ptr<Package>(new Package(std::move(impl)));
  HRESULT hr = package->ReadStructure(message);
  if (FAILED(hr)) return hr;
  *out = std::move(package);
  return S_OK;
}

bool Package::HasPart(std::string_view name) const { return impl_->Find(name) != nullptr; }

HRESULT Package::ReadPart(std::string_view name, std::vector<BYTE>* out, std::string* message) const {
  std::string ignored;
  // Impl::Read writes through message without a null test, so a null pointer is swapped for a
  // local string.
  return impl_->Read(name, kMaxPartSize, out, message ? message : &ignored);
}

std::string Package::PartName(std::string_view name) const {
  const Impl::PartEntry* part = impl_->Find(name);
  return part ? part->name : std::string();
}

HRESULT Package::ReadPartShared(std::string_view name, std::shared_ptr<const std::vector<BYTE>>* out,
                                std::string* message) const {
  // cache_lock is not held during the zip read, so cached parts stay reachable meanwhile. Two
  // threads that miss together both read the part; the later one replaces the cache entry, and
  // both keep valid data.
  std::string key = PartKey(name);
  {
    std::lock_guard<std::mutex> hold(impl_->cache_lock);
    auto it = impl_->cache.find(key);
    if (it != impl_->cache.end()) {
      // Taking the strong reference and testing it are one step, so the data cannot vanish in
      // between.
      if ((*out = it->second.lock())) return S_OK;
      impl_->cache.erase(it);
    }
  }
  auto data = std::make_shared<std::vector<BYTE>>();
  HRESULT hr = ReadPart(name, data.get(), message);
  if (FAILED(hr)) return hr;
  std::lock_guard<std::mutex> hold(impl_->cache_lock);
  impl_->cache[key] = data;
  *out = std::move(data);
  return S_OK;
}

std::string Package::ContentType(std::string_view name) const {
  auto over = impl_->override_types.find(PartKey(name));
  if (over != impl_->override_types.end()) return over->second;
  size_t slash = name.rfind('/');
  size_t dot = name.rfind('.');
  // In "/a.b/c" the last dot lies before the last slash, so the name has no extension.
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
  std::string ext = PartKey(name.substr(dot + 1));
  auto def = impl_->default_types.find(ext);
  return def == impl_->default_types.end() ? std::string() : def->second;
}

// name is a part name, or "/" for the package itself. The results keep file order, on which the
// first-match searches in ReadStructure depend. One unusable internal target fails the whole call.
HRESULT Package::Relationships(std::string_view name, std::vector<Relationship>* out, std::string* message) const {
  out->clear();
  std::string rels_name = name == "/" ? std::string("/_rels/.rels") : RelationshipsPartName(name);
  if (!HasPart(rels_name)) return S_OK;
  xml::XmlDocPtr doc;
  HRESULT hr = impl_->ReadXml(rels_name, "relationships part \"" + rels_name + "\"", &doc, message);
  if (FAILED(hr)) return hr;
  for (xmlNode* n = xmlDocGetRootElement(doc.get())->children; n; n = n->next) {
    if (!IsElement(n, "Relationship")) continue;
    Relationship rel;
    rel.type = Attribute(n, "Type");
    // A missing TargetMode reads as an empty string and so counts as internal.
    rel.external = EqualsNoCase(Attribute(n, "TargetMode"), "External");
    std::string target = Attribute(n, "Target");
    if (!rel.external) {
      // The root relationships resolve against the package root.
      if (!ResolvePartName(name == "/" ? std::string_view("/.rels") : name, target, &rel.target)) {
        *message = "relationship of \"" + std::string(name) + "\" has an unusable target \"" + target + "\"";
        return ZE_E_XPS_NOT_FOUND;
      }
    } else {
      rel.target = target;
    }
    out->push_back(std::move(rel));
  }
  return S_OK;
}

// Fills the content type maps and structure_, stopping at the first failure. Names from the markup
// are replaced by the stored spelling; HasPart is tested first because Find gives null for a
// missing part.
HRESULT Package::ReadStructure(std::string* message) {
  // Content types (optional for us: only image and font parts report them).
  if (HasPart("/[Content_Types].xml")) {
    xml::XmlDocPtr doc;
    HRESULT hr = impl_->ReadXml("/[Content_Types].xml", "[Content_Types].xml", &doc, message);
    if (FAILED(hr)) return hr;
    for (xmlNode* n = xmlDocGetRootElement(doc.get())->children; n; n = n->next) {
      // Keys pass through PartKey as the lookups in ContentType do. A repeated entry overwrites
      // the earlier one.
      if (IsElement(n, "Default")) impl_->default_types[PartKey(Attribute(n, "Extension"))] = Attribute(n, "ContentType");
      else if (IsElement(n, "Override")) impl_->override_types[PartKey(Attribute(n, "PartName"))] = Attribute(n, "ContentType");
    }
  }

  // The first internal print ticket relationship decides. A part with none gives S_OK and an empty
  // ticket, while a ticket that is named but missing fails the open.
  auto ticket_of = [&](const std::string& part, std::string* ticket) -> HRESULT {
    std::vector<Relationship> rels;
    HRESULT hr = Relationships(part, &rels, message);
    if (FAILED(hr)) return hr;
    for (const Relationship& rel : rels) {
      if (rel.external || std::find(std::begin(kPrintTicket), std::end(kPrintTicket), rel.type) == std::end(kPrintTicket)) continue;
      if (!HasPart(rel.target)) {
        *message = "print ticket \"" + rel.target + "\" of \"" + part + "\" is missing from the package";
        return ZE_E_XPS_NOT_FOUND;
      }
      *ticket = impl_->Find(rel.target)->name;
      return S_OK;
    }
    return S_OK;
  };
  // The children named by one attribute of the root element's child elements.
  auto references = [&](const std::string& part, const char* element, std::vector<std::string>* out) -> HRESULT {
    xml::XmlDocPtr doc;
    HRESULT hr = impl_->ReadXml(part, "\"" + part + "\"", &doc, message);
    if (FAILED(hr)) return hr;
    // Takes direct children of the root in file order, which becomes the order of documents and
    // pages.
    for (xmlNode* n = xmlDocGetRootElement(doc.get())->children; n; n = n->next) {
      if (!IsElement(n, element)) continue;
      std::string source = Attribute(n, "Source");
      std::string target;
      if (!ResolvePartName(part, source, &target) || !HasPart(target)) {
        *message = std::string(element) + " \"" + source + "\" of \"" + part + "\" names no part of the package";
        return ZE_E_XPS_NOT_FOUND;
      }
      out->push_back(impl_->Find(target)->name);
    }
    return S_OK;
  };

  std::vector<Relationship> root;
  HRESULT hr = Relationships("/", &root, message);
  if (FAILED(hr)) return hr;
  for (const Relationship& rel : root) {
    if (rel.external) continue;
    auto kind = std::find(std::begin(kFixedRepresentation), std::end(kFixedRepresentation), rel.type);
    if (kind == std::end(kFixedRepresentation)) continue;
    if (!HasPart(rel.target)) {
      *message = "the fixed document sequence \"" + rel.target + "\" named by the package relationships is missing";
      return ZE_E_XPS_NOT_FOUND;
    }
    structure_.sequence = impl_->Find(rel.target)->name;
    structure_.openxps = kind != std::begin(kFixedRepresentation);
    // The first internal match is used; later relationships are not looked at.
    break;
  }
  if (structure_.sequence.empty()) {
    *message = "\"" + impl_->path + "\" has no fixed document sequence (no fixed-representation relationship at the package root)";
    return ZE_E_XPS_NOT_FOUND;
  }
  if (FAILED(hr = ticket_of(structure_.sequence, &structure_.sequence_ticket))) return hr;
  std::vector<std::string> documents;
  if (FAILED(hr = references(structure_.sequence, "DocumentReference", &documents))) return hr;
  for (const std::string& doc_name : documents) {
    DocumentEntry doc;
    doc.name = doc_name;
    if (FAILED(hr = ticket_of(doc.name, &doc.ticket))) return hr;
    std::vector<std::string> pages;
    if (FAILED(hr = references(doc.name, "PageContent", &pages))) return hr;
    for (const std::string& page_name : pages) {
      PageEntry page;
      page.name = page_name;
      // This reads the page's relationships but not its markup, so a page with broken markup does
      // not fail Open.
      if (FAILED(hr = ticket_of(page.name, &page.ticket))) return hr;
      doc.pages.push_back(std::move(page));
    }
    structure_.documents.push_back(std::move(doc));
  }
  return S_OK;
}

}  // namespace ze::xps

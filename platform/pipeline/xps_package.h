#pragma once
// An XPS package read from a zip file: the part index (with interleaved
// pieces joined), content types, relationships, and the document structure
// (sequence -> documents -> pages, each with its print ticket) as the filter
// pipeline hands it out. Nothing here is COM; the part objects wrap it.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/types.h"

// Failures the package reports. The HRESULTs are what a host prints.
// A missing package file gives HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND).
#define ZE_E_XPS_NOT_ZIP HRESULT_FROM_WIN32(ERROR_INVALID_DATA)      // not a zip, or a corrupt one
#define ZE_E_XPS_BAD_MARKUP HRESULT_FROM_WIN32(ERROR_INVALID_DATA)   // structure markup that does not parse
#define ZE_E_XPS_NOT_FOUND HRESULT_FROM_WIN32(ERROR_NOT_FOUND)      // no sequence, a missing part
#define ZE_E_XPS_PART_TOO_LARGE HRESULT_FROM_WIN32(ERROR_NOT_ENOUGH_MEMORY)

namespace ze::xps {

// Bounds that outside bytes can never push us past.
constexpr uint64_t kMaxPartSize = uint64_t{1} << 30;          // one part, uncompressed
constexpr uint64_t kMaxStructurePartSize = uint64_t{64} << 20;  // .rels, .fdseq, .fdoc, [Content_Types].xml

struct Relationship {
  std::string type;
  std::string target;  // absolute part name, resolved against the source part
  bool external = false;
};

struct PageEntry {
  std::string name;    // absolute part name of the page markup
  std::string ticket;  // absolute part name of its print ticket, or empty
};

struct DocumentEntry {
  std::string name;
  std::string ticket;
  std::vector<PageEntry> pages;
};

struct PackageStructure {
  std::string sequence;
  std::string sequence_ticket;
  std::vector<DocumentEntry> documents;
  bool openxps = false;  // the sequence was found through the OpenXPS relationship
};

class Package {
 public:
  ~Package();
  Package(const Package&) = delete;
  Package& operator=(const Package&) = delete;

  // Opens the zip and reads the document structure, checking that every part
  // it names exists. On failure `message` says what was wrong and where.
  static HRESULT Open(const std::string& path, std::shared_ptr<Package>* out, std::string* message);

  const PackageStructure& Structure() const { return structure_; }

  // The stored name of a part ("/Documents/1/FixedDocument.fdoc"), empty
  // when the package has no such part.
  std::string PartName(std::string_view name) const;
  // Part names are absolute ("/Documents/1/Pages/1.fpage"), compared as OPC
  // names are: ASCII case-insensitively, after percent-decoding.
  bool HasPart(std::string_view name) const;
  // The whole part, pieces joined; fails beyond kMaxPartSize.
  HRESULT ReadPart(std::string_view name, std::vector<BYTE>* out, std::string* message) const;
  // The same, shared: parts open at once (a font used by many runs) are read
  // from the zip once.
  HRESULT ReadPartShared(std::string_view name, std::shared_ptr<const std::vector<BYTE>>* out,
                         std::string* message) const;
  // The content type from [Content_Types].xml (override first, then the
  // extension default); empty when neither names one.
  std::string ContentType(std::string_view name) const;
  // The part's own relationships (its _rels/NAME.rels), empty when it has none.
  HRESULT Relationships(std::string_view name, std::vector<Relationship>* out, std::string* message) const;

 private:
  struct Impl;
  explicit Package(std::unique_ptr<Impl> impl);
  HRESULT ReadStructure(std::string* message);

  std::unique_ptr<Impl> impl_;
  PackageStructure structure_;
};

// Resolves a part reference (relative or absolute, possibly with a fragment)
// against the part it appears in. Fails (false) for references that climb
// above the package root or name no part at all.
bool ResolvePartName(std::string_view source_part, std::string_view reference, std::string* out);

// The key by which part names compare.
std::string PartKey(std::string_view name);

}  // namespace ze::xps

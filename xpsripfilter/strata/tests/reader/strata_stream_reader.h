#pragma once
// An independent reader of Strata job streams for the tests: PJL text, then
// records split by their length words, grouped into pages; and the decode of
// a plane's stripes with jbigkit.

#include <cstdint>
#include <string>
#include <vector>

namespace strata_test {

using Bytes = std::vector<uint8_t>;

struct PlaneHeaderFields {
  uint32_t mode = 0;
  uint32_t width = 0;
  uint32_t attribute = 0;  // bytes 24-27, least significant first
  uint32_t plane_width = 0;
  uint32_t plane_height = 0;
  uint32_t block_lines = 0;
  Bytes raw;
  uint32_t PlaneCount() const { return mode >> 24; }
  uint32_t PlaneIndex() const { return (mode >> 16) & 0xFF; }
  bool Jbig() const { return (mode & 0x8000) != 0; }
};

struct BandBlockFields {
  uint32_t plane = 0;  // byte 12
  Bytes data;
};

struct ParsedPage {
  bool has_media = false;
  std::string media;
  std::vector<PlaneHeaderFields> planes;
  std::vector<BandBlockFields> blocks;
  uint32_t end_type = 0;  // 0 when the page had no end record
};

struct ParsedJob {
  std::vector<std::string> pjl_blocks;  // each PJL block up to its ENTER LANGUAGE line or UEL
  std::vector<ParsedPage> pages;
  uint32_t key_commands = 0;  // key-command records (16, 3, 4, 0) between the pages
  std::string error;  // empty when the stream parsed whole
};

// Records only (no PJL), as the band pipeline writes them.
ParsedJob ParseRecords(const Bytes& stream);
// PJL blocks and records, as the filter writes a job.
ParsedJob ParseJob(const Bytes& stream);

// The bytes of one plane: the stripes of its band blocks decoded by jbigkit
// (as one image of XD x YD with the plane's AT offset), or the raw blocks
// joined. Empty on a decode error.
Bytes DecodePlane(const ParsedPage& page, size_t header_index, std::string* error);

}  // namespace strata_test

/*
 * Splits a Strata stream into PJL blocks, pages, plane headers and band blocks, and turns a
 * plane's blocks back into pixels. ParseRecords and ParseJob share ReadRecords, which moves a
 * common position forward and reports trouble through the job's error text; the first error ends
 * the parse, and pages finished before it are kept. DecodePlane then works on a parsed page alone,
 * rebuilding the JBIG header that the stream leaves out from the plane header's fields.
 */
#include "xpsripfilter/strata/tests/reader/strata_stream_reader.h"

extern "C" {
#include <jbig.h>  // jbigkit, the oracle; its header has no C++ guard
}

#include <algorithm>
#include <cstring>

namespace strata_test {

namespace {

uint32_t Be(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
// Used for the plane attribute alone, which is stored least significant byte first: bytes 0D 00 00
// 00 read as 13.
uint32_t Le(const uint8_t* p) { return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]; }

// Records from `pos` until the stream ends or a PJL block (ESC) begins.
void ReadRecords(const Bytes& s, size_t& pos, ParsedJob& job) {
  ParsedPage page;
  bool open = false;
  // ESC cannot be mistaken for a record of ordinary size: as the top byte of a length it would
  // mean at least 452,984,832 bytes.
  while (pos < s.size() && s[pos] != 0x1B) {
    if (s.size() - pos < 8) {
      job.error = "truncated record head at " + std::to_string(pos);
      return;
    }
    const uint32_t length = Be(&s[pos]), type = Be(&s[pos + 4]);
    // A length below 8 would not cover the record's own head, and 0 would keep the loop at the
    // same position for ever.
    if (length < 8 || length > s.size() - pos) {
      job.error = "bad record length " + std::to_string(length) + " at " + std::to_string(pos);
      return;
    }
    const uint8_t* r = &s[pos];
    // Key commands stand between pages, so they are counted without marking a page as open.
    if (type == 3) {
      if (length != 16 || Be(r + 8) != 4 || Be(r + 12) != 0) {
        job.error = "bad key-command record at " + std::to_string(pos);
        return;
      }
      ++job.key_commands;
      pos += length;
      continue;
    }
    open = true;
    switch (type) {
      case 0: {
        if (length != 52) {
          job.error = "plane header of " + std::to_string(length) + " bytes";
          return;
        }
        PlaneHeaderFields h;
        h.mode = Be(r + 12), h.width = Be(r + 16), h.attribute = Le(r + 24);
        h.plane_width = Be(r + 36), h.plane_height = Be(r + 40), h.block_lines = Be(r + 44);
        h.raw.assign(r, r + 52);
        page.planes.push_back(h);
        break;
      }
      case 1: {
        // The length test comes first so that the word at byte 16 lies inside the record. A block
        // of 8212 bytes must state 8192 bytes of data.
        if (length < 20 || Be(r + 16) != length - 20 || Be(r + 8) != 4) {
          job.error = "bad band block at " + std::to_string(pos);
          return;
        }
        BandBlockFields b;
        b.plane = r[12];
        b.data.assign(r + 20, r + length);
        page.blocks.push_back(std::move(b));
        break;
      }
      case 2: {
        if (length < 16 || Be(r + 12) != length - 16 || Be(r + 8) != 1) {
          job.error = "bad media record at " + std::to_string(pos);
          return;
        }
        page.has_media = true;
        page.media.assign(reinterpret_cast<const char*>(r + 16), length - 16);
        break;
      }
      case 0xFF:
      case 0x7F:
        if (length != 8) {
          job.error = "bad end record";
          return;
        }
        page.end_type = type;
        job.pages.push_back(std::move(page));
        // The moved-from page is replaced, so no planes or blocks carry over into the next one.
        page = ParsedPage{};
        open = false;
        break;
      default:
        job.error = "unknown record type " + std::to_string(type);
        return;
    }
    pos += length;
  }
  if (open) {
    job.pages.push_back(std::move(page));
    job.error = "page without end record";
  }
}

}  // namespace

ParsedJob ParseRecords(const Bytes& stream) {
  ParsedJob job;
  size_t pos = 0;
  ReadRecords(stream, pos, job);
  // Reading also stops at ESC without an error, so PJL in a records-only stream is reported here.
  if (job.error.empty() && pos != stream.size()) job.error = "bytes after the records";
  return job;
}

ParsedJob ParseJob(const Bytes& stream) {
  ParsedJob job;
  size_t pos = 0;
  const std::string enter = "@PJL ENTER LANGUAGE=STRATA\n";
  while (pos < stream.size() && job.error.empty()) {
    if (stream[pos] != 0x1B) {
      job.error = "records without a PJL block at " + std::to_string(pos);
      break;
    }
    const std::string rest(stream.begin() + static_cast<long>(pos), stream.end());
    const size_t at = rest.find(enter);
    if (at == std::string::npos) {
      // The job end: PJL to the end of the stream.
      job.pjl_blocks.push_back(rest);
      pos = stream.size();
      break;
    }
    job.pjl_blocks.push_back(rest.substr(0, at + enter.size()));
    pos += at + enter.size();
    ReadRecords(stream, pos, job);
  }
  return job;
}

// header_index is the position among the page's headers, not the plane number: a mono page has
// plane 3 at index 0. An index out of range throws.
Bytes DecodePlane(const ParsedPage& page, size_t header_index, std::string* error) {
  const PlaneHeaderFields& h = page.planes.at(header_index);
  const uint32_t plane = h.PlaneIndex();
  Bytes joined;
  for (const BandBlockFields& b : page.blocks)
    if (b.plane == plane) joined.insert(joined.end(), b.data.begin(), b.data.end());
  if (!h.Jbig()) return joined;

  const uint8_t tx = static_cast<uint8_t>(h.attribute & 0xFF);
  Bytes bie(20, 0);
  bie[2] = 1;  // P
  auto put = [&](size_t at, uint32_t v) {
    bie[at] = uint8_t(v >> 24), bie[at + 1] = uint8_t(v >> 16), bie[at + 2] = uint8_t(v >> 8), bie[at + 3] = uint8_t(v);
  };
  put(4, h.plane_width);
  put(8, h.plane_height);
  put(12, h.block_lines);
  // With tx 13 the limit stays 16; with tx 20 it must rise to 20.
  bie[16] = std::max<uint8_t>(16, tx);  // MX must allow the AT offset
  bie[19] = JBG_LRLTWO | JBG_TPBON;
  if (tx != 0) {
    const uint8_t atmove[] = {0xFF, 0x06, 0, 0, 0, 0, tx, 0};
    bie.insert(bie.end(), atmove, atmove + sizeof atmove);
  }
  bie.insert(bie.end(), joined.begin(), joined.end());
  jbg_dec_state d;
  jbg_dec_init(&d);
  size_t used = 0;
  const int rc = jbg_dec_in(&d, bie.data(), bie.size(), &used);
  Bytes image;
  // Only a complete image counts. Missing stripes make jbigkit ask for more data, which is handled
  // as an error too.
  if (rc == JBG_EOK) {
    const uint8_t* img = jbg_dec_getimage(&d, 0);
    // Copied out because the decoder owns the image until jbg_dec_free.
    image.assign(img, img + jbg_dec_getsize(&d));
  } else if (error) {
    *error = std::string("jbigkit: ") + jbg_strerror(rc) + " after " + std::to_string(used) + " of " +
             std::to_string(bie.size()) + " bytes";
  }
  jbg_dec_free(&d);
  return image;
}

}  // namespace strata_test

/*
 * Turns the bytes of a print job into a list of typed items and, on the way, decodes its raster
 * rows into planes. ReadJob walks the bytes once, and its mode (PJL, PCL or HP-GL/2) decides how a
 * byte that is not ESC is read, while escapes are parsed alike in each mode. Raster data goes to
 * the row decoders here, which work against one seed row per plane. The ParsedJob methods and
 * HpglInstructions then query the finished list. The first malformed byte or row ends the reading
 * with an error that names its offset.
 */
#include "tools/gdijob/tests/reader/pcl_reader.h"

#include <cstdlib>
#include <map>

namespace ze::testing {
namespace {

// Signs and the point count as digits, so a signed or decimal parameter is scanned as one run,
// such as the -12345 of a UEL.
bool Digit(char c) { return (c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-'; }

// PackBits (method 2) into exactly rowBytes bytes.
bool PackBits(const std::string& in, size_t rowBytes, std::string& out) {
  // A control byte n of 0 to 127 is followed by n + 1 literal bytes, one of -1 to -127 repeats the
  // next byte 1 - n times, and -128 does nothing. FE 41 02 01 02 03 gives 41 41 41 01 02 03.
  out.clear();
  for (size_t i = 0; i < in.size();) {
    const int n = static_cast<signed char>(in[i++]);
    if (n >= 0) {
      if (i + n + 1 > in.size()) return false;
      out.append(in, i, n + 1);
      i += n + 1;
    } else if (n != -128) {
      if (i >= in.size()) return false;
      out.append(static_cast<size_t>(1 - n), in[i++]);
    }
  }
  if (out.size() > rowBytes) {
    // A closing repeat may run past the row; only zeros may.
    for (size_t k = rowBytes; k < out.size(); ++k)
      if (out[k]) return false;
  }
  // A short row is filled up with zeros, and an overlong one, checked above, loses its extra
  // zeros.
  out.resize(rowBytes, '\0');
  return true;
}

// Delta row (method 3) over the seed.
bool Delta(const std::string& in, std::string& row) {
  size_t at = 0;
  for (size_t i = 0; i < in.size();) {
    const unsigned char command = static_cast<unsigned char>(in[i++]);
    // The top three bits hold the count less one and the low five the bytes to skip. 3F 05 reads
    // as count 2 and offset 31 + 5 = 36, so the next two bytes replace those at 36 and 37 of an
    // untouched row.
    const size_t count = (command >> 5) + 1;
    size_t offset = command & 0x1F;
    if (offset == 31) {
      unsigned char more;
      // An offset of 31 goes on in further bytes, and a byte of 255 says that another follows.
      do {
        if (i >= in.size()) return false;
        more = static_cast<unsigned char>(in[i++]);
        offset += more;
      } while (more == 255);
    }
    // The offset counts from the byte after the last one replaced, not from the start of the row.
    at += offset;
    if (i + count > in.size()) return false;
    // Replacements beyond the row are dropped, but the position still moves on.
    for (size_t k = 0; k < count; ++k, ++at)
      if (at < row.size()) row[at] = in[i + k];
    i += count;
  }
  return true;
}

}  // namespace

// The caller owns `plane`, so a transfer may stop inside a row and the next one carries on with
// the plane that is due. `planes` must be at least 1 and `plane` less than it. On failure the rows
// decoded so far stay in `rows`.
bool DecodeAdaptiveBlock(const std::string& block, int planes, size_t rowBytes,
                         std::vector<std::vector<std::string>>& rows, size_t& plane, std::string& error) {
  std::vector<std::string> seeds(static_cast<size_t>(planes), std::string(rowBytes, '\0'));
  // Plane 0 opens a new row. Each stored plane also becomes the seed for the same plane of the
  // next row, whichever command made it.
  auto put = [&](const std::string& row) {
    if (plane == 0) rows.emplace_back();
    rows.back().push_back(row);
    seeds[plane] = row;
    plane = (plane + 1) % static_cast<size_t>(planes);
  };
  for (size_t i = 0; i < block.size();) {
    if (i + 3 > block.size()) return error = "a row command is cut short", false;
    const int command = static_cast<unsigned char>(block[i]);
    // The count is big-endian: 01 02 means 258.
    const size_t count = static_cast<unsigned char>(block[i + 1]) << 8 | static_cast<unsigned char>(block[i + 2]);
    i += 3;
    // Here the count is a number of repeats, not of bytes, and no payload follows. The seed is
    // looked up anew for each repeat because put moves to the next plane: with 3 planes a count of
    // 6 adds two whole rows.
    if (command == 5) {
      for (size_t k = 0; k < count; ++k) put(seeds[plane]);
      continue;
    }
    if (i + count > block.size()) return error = "a row runs past its transfer", false;
    const std::string payload = block.substr(i, count);
    i += count;
    std::string row;
    switch (command) {
      case 0:
        row = payload;
        row.resize(rowBytes, '\0');
        break;
      case 2:
        if (!PackBits(payload, rowBytes, row)) return error = "bad PackBits row", false;
        break;
      case 3:
        // The delta applies to the last row of this same plane, not to the plane stored just
        // before it.
        row = seeds[plane];
        if (!Delta(payload, row)) return error = "bad delta row", false;
        break;
      default:
        return error = "row command " + std::to_string(command), false;
    }
    put(row);
  }
  return true;
}

// Blocks count from 0, and a UEL with no PJL line after it does not count. A block closes at the
// first item that is not a PJL line.
std::vector<std::string> ParsedJob::PjlBlock(size_t n) const {
  std::vector<std::string> lines;
  size_t block = 0;
  bool in = false;
  for (const JobItem& item : items) {
    if (item.kind == JobItem::kUel) {
      if (in && !lines.empty()) {
        if (block++ == n) return lines;
        lines.clear();
      }
      in = true;
    } else if (item.kind == JobItem::kPjl && in) {
      lines.push_back(item.text);
    } else if (in && !lines.empty()) {
      if (block++ == n) return lines;
      lines.clear();
      in = false;
    }
  }
  // A block that runs to the end of the job has not been closed by the loop, so it is matched
  // here. Any other n gives an empty list.
  return block == n ? lines : std::vector<std::string>{};
}

// The parameters of a combined group come out one by one, so ESC&l26a0O yields "&l26A" and "&l0O".
// UELs are left out, as ReadJob gives them a kind of their own.
std::vector<std::string> ParsedJob::Escapes() const {
  std::vector<std::string> out;
  for (const JobItem& item : items)
    if (item.kind == JobItem::kEscape) out.push_back(item.text);
  return out;
}

size_t ParsedJob::Count(const std::string& escape) const {
  size_t n = 0;
  // The text must match exactly, digits included: "*b3M" does not count "*b03M".
  for (const JobItem& item : items) n += item.kind == JobItem::kEscape && item.text == escape;
  return n;
}

// `error` must point to a string that is empty on entry, since success leaves it alone. On failure
// the pairs decoded before the bad byte are returned.
std::vector<EncodedPoint> DecodeEncodedPolyline(const std::string& data, std::string* error) {
  // Base 64 with 8-bit data (digits 63..126, the last of a number 191..254)
  // or base 32 after the 7 flag (63..94, the last 95..126); each number is
  // twice its magnitude plus its sign, low digits first.
  std::vector<EncodedPoint> out;
  // The 7 flag holds for the rest of the data, while the other two apply to the pair being read
  // and are cleared with it. The flag characters lie below 63, so they cannot be mistaken for
  // digits.
  bool sevenBit = false, up = false, absolute = false;
  std::vector<long long> pending;
  unsigned long long value = 0;
  int shift = 0;
  for (unsigned char c : data) {
    if (c == '7') { sevenBit = true; continue; }
    if (c == '<') { up = true; continue; }
    if (c == '=') { absolute = true; continue; }
    if (c == '>' || c == ':') { *error = "a PE flag the writer never sends"; return out; }
    const int base = sevenBit ? 32 : 64;
    const bool last = sevenBit ? (c >= 95 && c <= 126) : (c >= 191 && c <= 254);
    const bool digit = sevenBit ? (c >= 63 && c <= 94) : (c >= 63 && c <= 126);
    if (!last && !digit) { *error = "not a PE character " + std::to_string(c); return out; }
    // Keeps the shift below the 64 bits of `value`, where shifting would be undefined.
    if (shift > 60) { *error = "a PE number too long"; return out; }
    // In base 64, 100 is sent as 200 = 8 + 3 * 64, that is bytes 71 and 194: 71 - 63 = 8, then 194
    // - 191 = 3 shifted by 6, and halving 200 gives 100. -3 is 2 * 3 + 1 = 7, the single byte 198.
    value |= static_cast<unsigned long long>(c - (last ? (sevenBit ? 95 : 191) : 63)) << shift;
    shift += base == 64 ? 6 : 5;
    if (!last) continue;
    const long long v = static_cast<long long>(value >> 1);
    pending.push_back(value & 1 ? -v : v);
    value = 0, shift = 0;
    if (pending.size() == 2) {
      out.push_back({pending[0], pending[1], up, absolute});
      pending.clear();
      up = absolute = false;
    }
  }
  // A nonzero shift means digits were read without the closing one of their number.
  if (!pending.empty() || shift) *error = "a PE list ends inside a pair";
  return out;
}

std::vector<std::string> HpglInstructions(const ParsedJob& job) {
  std::vector<std::string> out;
  for (const JobItem& i : job.items) {
    if (i.kind != JobItem::kHpgl) continue;
    std::string text = i.text;
    if (text == "PE") {
      std::string error;
      for (const EncodedPoint& e : DecodeEncodedPolyline(i.data, &error))
        text += " " + std::to_string(e.x) + "," + std::to_string(e.y);
      // The pairs already added are thrown away, so a broken polyline cannot pass for a shorter
      // good one.
      if (!error.empty()) text = "PE?";
    }
    out.push_back(text);
  }
  return out;
}

ParsedJob ReadJob(const std::string& b) {
  ParsedJob job;
  enum { kPjlMode, kPclMode, kHpglMode } mode = kPclMode;
  long cursorX = 0, cursorY = 0, rasterRows = 0, rasterWidth = 0;
  int planes = 1;
  // Bits a pixel of each palette configured by pixel (ESC*v#W), and the
  // palette selected.
  std::map<long, int> paletteBits;
  long palette = 0;
  // Points into job.rasters, whose push_back may move the elements, so it is set again right after
  // each push.
  RasterArea* area = nullptr;
  size_t plane = 0;
  int method = 0;  // ESC*b#M: rows are unencoded until a job says otherwise
  std::vector<std::string> seeds;
  // Returns a copy of the job with the items read before the failure still in it.
  auto fail = [&](size_t at, const std::string& why) {
    job.error = why + " at byte " + std::to_string(at);
    return job;
  };
  size_t i = 0;
  while (i < b.size()) {
    const char c = b[i];
    if (mode == kPjlMode && c != '\x1B') {
      const size_t end = b.find('\n', i);
      if (end == std::string::npos) return fail(i, "a PJL line without its LF");
      std::string line = b.substr(i, end - i);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      for (char ch : line)
        if (static_cast<unsigned char>(ch) < 0x20 && ch != '\t') return fail(i, "a control byte in a PJL line");
      if (!line.empty() && line.rfind("@PJL", 0) != 0 && line != "GOOD") return fail(i, "not a PJL line: " + line);
      job.items.push_back({JobItem::kPjl, line, {}, false});
      i = end + 1;
      // PJL ends here whatever language the line names. HP-GL/2 is entered through ESC%#B.
      if (line.rfind("@PJL ENTER LANGUAGE", 0) == 0) mode = kPclMode;
      continue;
    }
    if (mode == kHpglMode && c != '\x1B') {
      if (c == ';' || c == '\n' || c == '\r' || c == ' ') {
        ++i;
        continue;
      }
      if (!(c >= 'A' && c <= 'Z') || i + 1 >= b.size() || !(b[i + 1] >= 'A' && b[i + 1] <= 'Z'))
        return fail(i, "not an HP-GL/2 mnemonic");
      size_t j = i + 2;
      if (b.compare(i, 2, "PE") == 0) {  // encoded data up to its terminator
        // Stops in front of the terminator, which the main loop then handles: a semicolon is
        // skipped and an ESC starts an escape.
        const size_t end = b.find_first_of(";\x1B", j);
        const size_t stop = end == std::string::npos ? b.size() : end;
        job.items.push_back({JobItem::kHpgl, "PE", b.substr(j, stop - j), false});
        std::string error;
        // Decoded just to refuse bad data at once. The item keeps the raw bytes.
        DecodeEncodedPolyline(job.items.back().data, &error);
        if (!error.empty()) return fail(i, error);
        i = stop;
        continue;
      }
      // A label may hold semicolons and capitals that would read as new instructions, so it runs
      // to its ETX byte, which stays in the text.
      if (b.compare(i, 2, "LB") == 0) {
        const size_t end = b.find('\x03', j);
        if (end == std::string::npos) return fail(i, "a label without its terminator");
        j = end + 1;
      } else {
        while (j < b.size() && (Digit(b[j]) || b[j] == ',' || b[j] == ' ' || b[j] == '.' || b[j] == '-')) ++j;
      }
      job.items.push_back({JobItem::kHpgl, b.substr(i, j - i), {}, false});
      i = j;
      continue;
    }
    if (c != '\x1B') {
      if (c == '\f' || c == '\r' || c == '\n') {
        job.items.push_back({JobItem::kControl, std::string(1, c), {}, false});
        ++i;
        continue;
      }
      auto printed = [](char ch) { return static_cast<unsigned char>(ch) >= 0x20 && ch != 0x7F; };
      if (printed(c)) {  // printed text, 8-bit symbol sets included
        size_t j = i;
        while (j < b.size() && printed(b[j])) ++j;
        job.items.push_back({JobItem::kText, b.substr(i, j - i), {}, false});
        i = j;
        continue;
      }
      return fail(i, "a stray byte " + std::to_string(static_cast<unsigned char>(c)));
    }
    if (i + 1 >= b.size()) return fail(i, "ESC at the end");
    const char p = b[i + 1];
    if (p >= 0x30 && p <= 0x7E) {  // a two-character escape
      job.items.push_back({JobItem::kEscape, std::string(1, p), {}, false});
      // A printer reset returns to unencoded rows, so a method set before it does not reach the
      // rows after it.
      if (p == 'E') method = 0;
      i += 2;
      continue;
    }
    if (p < 0x21 || p > 0x2F) return fail(i, "not an escape");
    size_t j = i + 2;
    std::string prefix(1, p);
    if ((p == '(' || p == ')') && j < b.size() && Digit(b[j])) {
      // A symbol set or font id: ESC ( 19U, ESC ( 3X.
    } else if (p != '%') {
      if (j >= b.size() || b[j] < 0x60 || b[j] > 0x7E) return fail(i, "an escape without its group");
      prefix += b[j++];
    }
    bool first = true;
    // One round a parameter. In &l26a0O, "26a" gives "&l26A", and its lowercase letter keeps the
    // group going. "0O" gives "&l0O" with `combined` set, and its capital ends the group.
    for (;;) {
      const size_t v = j;
      while (j < b.size() && Digit(b[j])) ++j;
      if (j >= b.size()) return fail(i, "an escape without its final letter");
      const std::string value = b.substr(v, j - v);
      const char letter = b[j++];
      const bool final = letter >= 0x40 && letter <= 0x5E;
      if (!final && !(letter >= 0x60 && letter <= 0x7E)) return fail(i, "a bad parameter letter");
      const char upper = final ? letter : static_cast<char>(letter - 32);
      JobItem item{JobItem::kEscape, prefix + value + upper, {}, !first};
      first = false;
      const long n = std::strtol(value.c_str(), nullptr, 10);
      if (upper == 'W' || (prefix == "*b" && upper == 'V') || (prefix == "&p" && upper == 'X')) {
        // The sign is tested first, as a negative count would turn into a huge size_t.
        if (n < 0 || j + static_cast<size_t>(n) > b.size()) return fail(i, "data past the end");
        // The data is cut out by its count and skipped, so an ESC byte inside it does not start an
        // escape.
        item.data = b.substr(j, static_cast<size_t>(n));
        j += static_cast<size_t>(n);
      }
      // State the raster decoder needs.
      const std::string key = prefix + upper;
      if (key == "%X" && value == "-12345") {
        item.kind = JobItem::kUel;
        mode = kPjlMode;
      } else if (key == "%B") {
        mode = kHpglMode;
      } else if (key == "%A") {
        mode = kPclMode;
      } else if (key == "*pX") {
        cursorX = n;
      } else if (key == "*pY") {
        cursorY = n;
      } else if (key == "*rT") {
        rasterRows = n;
      } else if (key == "*rS") {
        rasterWidth = n;
      } else if (key == "*rU") {
        planes = n < 0 ? static_cast<int>(-n) : 1;
      } else if (key == "&pS") {
        palette = n;
      } else if (key == "*vW" && item.data.size() >= 6) {
        const auto byte = [&](size_t k) { return static_cast<unsigned char>(item.data[k]); };
        // Bits are kept under the palette selected at this moment. 00 03 08 08 08 08 is direct by
        // pixel, 8 + 8 + 8 = 24 bits, while 00 01 08 and on is indexed, 8 bits.
        paletteBits[palette] = byte(1) == 3 ? byte(3) + byte(4) + byte(5) : byte(1) == 1 ? byte(2) : 0;
      } else if (key == "*bM") {
        method = static_cast<int>(n);
        if (method != 0 && method != 1 && method != 2 && method != 3 && method != 5)
          return fail(i, "compression method " + value);
      } else if (key == "*rA") {
        const auto bits = paletteBits.find(palette);
        // The area takes a snapshot of cursor, size, planes and pixel depth, so those commands
        // must come before this one.
        job.rasters.push_back({cursorX, cursorY, rasterRows, rasterWidth, planes, {},
                               bits == paletteBits.end() ? 0 : bits->second});
        area = &job.rasters.back();
        plane = 0;
        seeds.assign(static_cast<size_t>(planes), std::string());
      } else if (key == "*rC") {
        if (area && plane) return fail(i, "a raster row left without all its planes");
        area = nullptr;
      } else if (key == "*bW" || key == "*bV") {
        if (!area) return fail(i, "raster data outside raster graphics");
        std::string error;
        // Rows are padded to whole bytes: a width of 10 takes 2 bytes a plane, or 30 at 24 bits a
        // pixel.
        const size_t rowBytes = area->bitsPerPixel ? static_cast<size_t>((area->width * area->bitsPerPixel + 7) / 8)
                                                   : static_cast<size_t>((area->width + 7) / 8);
        if (method == 5) {
          if (!DecodeAdaptiveBlock(item.data, area->planes, rowBytes, area->rows, plane, error)) return fail(i, error);
        } else {
          std::string row;
          std::string& seed = seeds[plane];
          seed.resize(rowBytes, '\0');
          bool decoded = true;
          if (method == 0) {
            row = item.data;
          } else if (method == 1) {
            decoded = item.data.size() % 2 == 0;
            // Each pair is a count less one and a byte, so 02 FF gives FF FF FF.
            for (size_t k = 0; decoded && k < item.data.size(); k += 2)
              row.append(static_cast<size_t>(static_cast<unsigned char>(item.data[k])) + 1, item.data[k + 1]);
          } else if (method == 2) {
            decoded = PackBits(item.data, rowBytes, row);
          } else {
            row = seed;
            decoded = Delta(item.data, row);
          }
          if (!decoded) return fail(i, "a row that compression method " + std::to_string(method) + " does not decode");
          if (row.size() > rowBytes) row.resize(rowBytes);
          row.resize(rowBytes, '\0');
          // Kept for each method, so a later delta row builds on this one even after a change of
          // method.
          seed = row;
          if (plane == 0) area->rows.emplace_back();
          area->rows.back().push_back(row);
          // V leaves the row open for its next plane and W closes it, so four planes arrive as V V
          // V W. A W that comes early has the missing planes filled with zeros.
          plane = upper == 'W' ? 0 : (plane + 1) % static_cast<size_t>(area->planes);
          if (upper == 'W')
            while (area->rows.back().size() < static_cast<size_t>(area->planes))
              area->rows.back().push_back(std::string(rowBytes, '\0'));
        }
      }
      // Added after the checks above, so a command that fails is not in the items.
      job.items.push_back(item);
      if (final) break;
    }
    i = j;
  }
  // A job has to leave HP-GL/2 by ESC%#A or a UEL. Ending in PJL mode is normal, as after a
  // closing UEL.
  if (mode == kHpglMode) return fail(i, "the job ends in HP-GL/2");
  return job;
}

}  // namespace ze::testing

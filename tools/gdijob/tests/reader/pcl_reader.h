#pragma once
// A reader of the jobs the module writes, from the published PJL, PCL 5 and
// HP-GL/2 syntax and nothing of the writers: it splits a job into UELs, PJL
// lines, PCL escapes (each parameter of a combined group on its own, with
// the data of a W command), HP-GL/2 instructions, text printed in PCL and
// single control bytes, refuses anything malformed, and decodes raster graphics sent with the
// compression method each ESC*b#M names (0, 1, 2, 3, and 5 with its row
// commands 0, 2, 3 and 5) into planes; rows are unencoded until one does.

#include <cstdint>
#include <string>
#include <vector>

namespace ze::testing {

struct JobItem {
  enum Kind { kUel, kPjl, kEscape, kHpgl, kControl, kText } kind;
  // kPjl: the line without its LF. kEscape: the command as if sent alone,
  // ESC left out ("&l26A", "E", "%-12345X"). kHpgl: mnemonic and parameters
  // ("PC1,0,0,0"; PE alone, its data in `data`). kControl: the byte. kText: printable bytes in PCL.
  std::string text;
  std::string data;  // the bytes after a W (or the byte count's data)
  bool combined;     // the escape shared its prefix with the one before
};

// One raster graphics area: from ESC*r#A to its end.
struct RasterArea {
  long x, y;            // the cursor at its start
  long declaredRows;    // ESC*r#T
  long width;           // ESC*r#S, pixels
  int planes;           // from ESC*r#U (negative counts planes)
  std::vector<std::vector<std::string>> rows;  // rows[r][plane], (width + 7) / 8 bytes each
  // Bits a pixel of a palette configured by pixel (rows of width x bits / 8
  // bytes, rounded up, one plane); 0 for planes of one bit.
  int bitsPerPixel;
};

struct ParsedJob {
  std::vector<JobItem> items;
  std::vector<RasterArea> rasters;
  std::string error;  // empty when the whole job read clean
  bool ok() const { return error.empty(); }
  // The PJL lines of the n-th PJL block (from a UEL to ENTER LANGUAGE or
  // the next UEL).
  std::vector<std::string> PjlBlock(size_t n) const;
  // Escapes in order, as JobItem::text.
  std::vector<std::string> Escapes() const;
  size_t Count(const std::string& escape) const;
};

ParsedJob ReadJob(const std::string& bytes);

// One coordinate pair of an encoded polyline (PE): relative unless the
// absolute flag came before it, drawn unless the pen-up flag did.
struct EncodedPoint {
  long long x, y;
  bool penUp, absolute;
};
// The pairs of PE data (the bytes after the mnemonic); `error` says what
// does not decode.
std::vector<EncodedPoint> DecodeEncodedPolyline(const std::string& data, std::string* error);
// The job's HP-GL/2 instructions in order, an encoded polyline as "PE" and
// its pairs ("PE 10,0 -3,4"); one that does not decode as "PE?".
std::vector<std::string> HpglInstructions(const ParsedJob& job);

// The adaptive method's rows of one transfer into planes: rows continue
// from `rows` (each plane's seed is zero at the transfer's start).
bool DecodeAdaptiveBlock(const std::string& block, int planes, size_t rowBytes,
                         std::vector<std::vector<std::string>>& rows, size_t& plane, std::string& error);

}  // namespace ze::testing

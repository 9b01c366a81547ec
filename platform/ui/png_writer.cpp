/*
 * Turns a picture held as packed rows into a PNG byte stream and puts it on disk. The encoder
 * checks the picture's size, filters and deflates the rows in memory and frames the result as
 * chunks. The writer encodes before it opens anything, so a picture that cannot be encoded leaves
 * the disk untouched; an empty vector is the failure signal between the two.
 */
#include "platform/ui/png_writer.h"

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>

namespace ze::ui {
namespace {

// Most significant byte first, as PNG stores integers: 13 goes out as 00 00 00 0D.
void PutBe32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// The length counts the data alone, while the CRC also covers the four type bytes, so `start` is
// taken after the length.
void Chunk(std::vector<uint8_t>& out, const char type[4], const uint8_t* data, size_t size) {
  PutBe32(out, static_cast<uint32_t>(size));
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  if (size) out.insert(out.end(), data, data + size);
  PutBe32(out, static_cast<uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(size + 4))));
}

// Each row behind its filter byte: Sub for colour rows (flat areas of
// drawings deflate to almost nothing), None for packed grey bits, where a
// byte difference means nothing.
std::vector<uint8_t> Filtered(const PngImage& image) {
  const size_t rowBytes = image.RowBytes();
  // Distance back to the same channel of the pixel on the left; 0 means no filter.
  const size_t step = image.kind == PngImage::kRgba8 ? 4 : image.kind == PngImage::kRgb8 ? 3 : 0;
  std::vector<uint8_t> out;
  out.reserve((rowBytes + 1) * image.height);
  for (uint32_t y = 0; y < image.height; ++y) {
    const uint8_t* row = image.rows.data() + y * rowBytes;
    out.push_back(step ? 1 : 0);
    // Differences wrap modulo 256: the RGB bytes 10 20 30, 12 20 29 become 10 20 30, 2 0 255.
    for (size_t i = 0; i < rowBytes; ++i)
      out.push_back(static_cast<uint8_t>(row[i] - (step && i >= step ? row[i - step] : 0)));
  }
  return out;
}

}  // namespace

size_t PngImage::RowBytes() const {
  switch (kind) {
    case kGrey1: return (static_cast<size_t>(width) + 7) / 8;
    case kRgb8: return static_cast<size_t>(width) * 3;
    case kRgba8: return static_cast<size_t>(width) * 4;
  }
  return 0;
}

std::vector<uint8_t> EncodePng(const PngImage& image) {
  // PNG allows sides of 1 to 2^31-1. The exact size match lets Filtered index the rows unchecked.
  if (image.width == 0 || image.height == 0 || image.width > 0x7FFFFFFF || image.height > 0x7FFFFFFF ||
      image.rows.size() != image.RowBytes() * image.height)
    return {};
  const std::vector<uint8_t> raw = Filtered(image);
  // The worst-case size, so one call is enough; compress2 then replaces it with the real length.
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> packed(packedSize);
  if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 6) != Z_OK) return {};
  packed.resize(packedSize);

  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  uint8_t header[13];
  const uint32_t be[2] = {image.width, image.height};
  for (int i = 0; i < 2; ++i)
    for (int b = 0; b < 4; ++b) header[i * 4 + b] = static_cast<uint8_t>(be[i] >> (24 - 8 * b));
  header[8] = image.kind == PngImage::kGrey1 ? 1 : 8;                                          // bit depth
  header[9] = image.kind == PngImage::kGrey1 ? 0 : image.kind == PngImage::kRgb8 ? 2 : 6;  // colour type
  header[10] = header[11] = header[12] = 0;  // deflate, adaptive filters, no interlace
  Chunk(out, "IHDR", header, sizeof header);
  // IDAT chunks of at most 1 MiB: readers keep a chunk whole.
  constexpr size_t kChunk = 1 << 20;
  for (size_t at = 0; at < packed.size(); at += kChunk)
    Chunk(out, "IDAT", packed.data() + at, std::min(kChunk, packed.size() - at));
  Chunk(out, "IEND", nullptr, 0);
  return out;
}

bool WritePng(const std::string& path, const PngImage& image) {
  const std::vector<uint8_t> bytes = EncodePng(image);
  if (bytes.empty() || path.empty()) return false;
  // In the same directory, so the rename stays on one file system.
  const std::string temporary = path + ".part";
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  size_t done = 0;
  // A write may take only part of the bytes. An error leaves `done` short, which the check below
  // catches.
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  const bool ok = ::close(fd) == 0 && done == bytes.size();
  if (!ok || std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace ze::ui

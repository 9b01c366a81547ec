/*
 * Lays out the fixed records of a Strata page byte by byte in caller-owned buffers. The builders
 * store words through the big-endian helper, so the result does not depend on the byte order of
 * the machine or on the alignment of the buffer. A plane header is made in two steps, first filled
 * as a struct in host order and then serialised. Each builder returns the number of bytes it
 * wrote.
 */
#include "xpsripfilter/records/strata_stream.h"

#include <cstring>
#include <iterator>

namespace zepxps {

DWORD SwapToBigEndian(DWORD v) {
  // Reverses the four bytes: 0x11223344 becomes 0x44332211.
  return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

void PutBigEndian32(BYTE* out, DWORD v) {
  out[0] = static_cast<BYTE>(v >> 24);
  out[1] = static_cast<BYTE>(v >> 16);
  out[2] = static_cast<BYTE>(v >> 8);
  out[3] = static_cast<BYTE>(v);
}

void PutLittleEndian32(BYTE* out, DWORD v) {
  out[0] = static_cast<BYTE>(v);
  out[1] = static_cast<BYTE>(v >> 8);
  out[2] = static_cast<BYTE>(v >> 16);
  out[3] = static_cast<BYTE>(v >> 24);
}

DWORD GetBigEndian32(const BYTE* in) {
  return DWORD{in[0]} << 24 | DWORD{in[1]} << 16 | DWORD{in[2]} << 8 | in[3];
}

DWORD GetLittleEndian32(const BYTE* in) {
  return DWORD{in[3]} << 24 | DWORD{in[2]} << 16 | DWORD{in[1]} << 8 | in[0];
}

DWORD StrataModeWord(DWORD plane_count, DWORD plane_index, bool jbig, DWORD resolution_class) {
  // Plane 2 of 4 with JBIG and class 0x11 gives 0x04028011. Index and class are masked to a byte
  // so that they cannot spill into their neighbours; the count is not masked.
  return plane_count << 24 | (plane_index & 0xFF) << 16 | (jbig ? kStrataModeJbig : 0) | (resolution_class & 0xFF);
}

DWORD BuildStrataMediaRecord(BYTE* out, const char* name) {
  const size_t n = name ? std::strlen(name) : 0;
  // A null, empty or overlong name gives 0, and the caller then has no record to send. A name of 5
  // characters gives a length of 21.
  if (n == 0 || n > kStrataMaxMediaName) return 0;
  const DWORD length = static_cast<DWORD>(sizeof(StrataMediaRecord) + n);
  PutBigEndian32(out + offsetof(StrataMediaRecord, length), length);
  PutBigEndian32(out + offsetof(StrataMediaRecord, type), kStrataMediaRecordType);
  PutBigEndian32(out + offsetof(StrataMediaRecord, one), 1);
  PutBigEndian32(out + offsetof(StrataMediaRecord, name_length), static_cast<DWORD>(n));
  std::memcpy(out + sizeof(StrataMediaRecord), name, n);
  return length;
}

StrataPlaneHeader MakeStrataPlaneHeader(DWORD mode, DWORD width, DWORD plane_height, DWORD attribute) {
  StrataPlaneHeader h{};
  h.length = sizeof(StrataPlaneHeader);
  h.type = kStrataPlaneHeaderType;
  h.word16 = 16;
  h.mode = mode;
  h.width = width;
  h.zero = 0;
  h.attribute = attribute;
  h.word20 = 20;
  h.word256 = 256;
  h.plane_width = width;
  h.plane_height = plane_height;
  h.block_lines = kStrataBlockLines;
  h.tail = 0x10000048;
  return h;
}

DWORD BuildStrataPlaneHeader(BYTE (&out)[sizeof(StrataPlaneHeader)], const StrataPlaneHeader& h) {
  // The order must match the struct's fields, since position alone decides where a word lands. The
  // assertion catches a missing word but not two swapped ones.
  const DWORD words[] = {h.length, h.type,   h.word16,      h.mode,         h.width,       h.zero, h.attribute,
                         h.word20, h.word256, h.plane_width, h.plane_height, h.block_lines, h.tail};
  static_assert(sizeof words == sizeof(StrataPlaneHeader));
  for (size_t i = 0; i < std::size(words); ++i) {
    BYTE* at = out + 4 * i;
    // The attribute, at offset 24, is the one word stored in the other byte order.
    if (4 * i == offsetof(StrataPlaneHeader, attribute))
      PutLittleEndian32(at, words[i]);
    else
      PutBigEndian32(at, words[i]);
  }
  return sizeof(StrataPlaneHeader);
}

DWORD BuildStrataBandBlockHeader(BYTE (&out)[sizeof(StrataBandBlock)], DWORD plane_word, DWORD data_length) {
  // The record length counts this header too: 100 data bytes give 120 here and 100 in data_length.
  // The data itself is not written here.
  PutBigEndian32(out + offsetof(StrataBandBlock, length), data_length + sizeof(StrataBandBlock));
  PutBigEndian32(out + offsetof(StrataBandBlock, type), kStrataBandBlockType);
  PutBigEndian32(out + offsetof(StrataBandBlock, four), 4);
  PutBigEndian32(out + offsetof(StrataBandBlock, plane_word), plane_word);
  PutBigEndian32(out + offsetof(StrataBandBlock, data_length), data_length);
  return sizeof(StrataBandBlock);
}

DWORD BuildStrataEndRecord(BYTE (&out)[sizeof(StrataEndRecord)], DWORD type) {
  PutBigEndian32(out + offsetof(StrataEndRecord, length), sizeof(StrataEndRecord));
  PutBigEndian32(out + offsetof(StrataEndRecord, type), type);
  return sizeof(StrataEndRecord);
}

}  // namespace zepxps

namespace zepxps {

DWORD BuildStrataKeyCommandRecord(BYTE (&out)[kStrataKeyCommandRecordSize]) {
  PutBigEndian32(out, kStrataKeyCommandRecordSize);
  PutBigEndian32(out + 4, kStrataKeyCommandType);
  PutBigEndian32(out + 8, 4);
  PutBigEndian32(out + 12, 0);
  return kStrataKeyCommandRecordSize;
}

}  // namespace zepxps

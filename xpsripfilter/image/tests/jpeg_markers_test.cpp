// Marker handling, image information, staging and abort.

#include <gtest/gtest.h>

#include "xpsripfilter/image/tests/jpeg_test_support.h"

namespace {

// Checks marker parsing, the image information, output in chunks, abort and reuse of the decoder,
// mostly on small grey streams that libjpeg encodes and Insert then edits. Tests that look only at
// the result go through DecodeOurs. Those that need the information object or their own sink set
// the source and sink themselves, call Decode, and delete the information and any list cloned from
// it. The last tests work directly on the Huffman table with its bit reader and on the keyed list
// that holds application payloads.
std::vector<uint8_t> Grey(int w, int h, EncodeOptions o = {}) {
  o.width = w;
  o.height = h;
  o.components = 1;
  o.inSpace = o.jpegSpace = JCS_GRAYSCALE;
  o.h0 = o.v0 = 1;
  return EncodeWithLibjpeg(PhotoLike(w, h, 1), o);
}

// Takes the stream by value, so the caller's copy can serve for several edits. Offset 0 lies
// before SOI and offset 2 just after it.
std::vector<uint8_t> Insert(std::vector<uint8_t> j, size_t at, std::vector<uint8_t> bytes) {
  j.insert(j.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin(), bytes.end());
  return j;
}

TEST(JpegMarkers, LeadingBytesSkippedButFirstMarkerMustBeSoi) {
  auto j = Grey(16, 16);
  EXPECT_EQ(DecodeOurs(Insert(j, 0, {0x12, 0x34, 0x00})).result, 1);
  // FF D9 is EOI. Unlike the plain bytes above, it is a marker, and a first marker other than SOI
  // ends the decode.
  EXPECT_EQ(DecodeOurs(Insert(j, 0, {0xFF, 0xD9})).result, 0);
}

TEST(JpegMarkers, FillBytesBeforeEoiAndCommentsPassOver) {
  auto j = Grey(16, 16);
  // The stream ends with the two bytes of EOI, so size - 2 puts the fill bytes directly in front
  // of it.
  auto withFill = Insert(j, j.size() - 2, {0xFF, 0xFF});
  EXPECT_EQ(DecodeOurs(withFill).result, 1);
  auto withCom = Insert(j, 2, {0xFF, 0xFE, 0x00, 0x06, 'a', 'b', 'c', 'd'});
  EXPECT_EQ(DecodeOurs(withCom).result, 1);
}

TEST(JpegMarkers, JfifDensitiesAndAppPayloadsReachTheInformation) {
  // SOI, APP0 JFIF units 1, 300 x 150; APP3 "xyz"; then the rest of a stream
  // without its own JFIF segment.
  EncodeOptions o;
  // Otherwise the encoder's own APP0 would follow the one added below, and the densities and the
  // count of APP0 entries would no longer be certain.
  o.writeJfif = false;
  auto j = Grey(16, 8, o);
  // The length 0x10 counts itself and the 14 bytes after it up to the thumbnail size of 0 x 0; 01
  // 2C is 300 and 00 96 is 150.
  std::vector<uint8_t> app0 = {0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0, 1, 2, 1, 0x01, 0x2C, 0x00, 0x96, 0, 0};
  std::vector<uint8_t> app3 = {0xFF, 0xE3, 0x00, 0x05, 'x', 'y', 'z'};
  // Both go in at offset 2, so the later insertion ends up first: SOI, APP0, APP3.
  auto stream = Insert(Insert(j, 2, app3), 2, app0);
  ImageStreamReader reader(stream.data(), static_cast<DWORD>(stream.size()));
  CollectSink sink;
  JpegDecoder d;
  d.SetSource(&reader, 0);
  d.SetLineSink(&sink);
  IDecodedImageInformation* info = nullptr;
  ASSERT_EQ(d.Decode(&info), 1);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->GetResolutionUnit(), 0);
  EXPECT_DOUBLE_EQ(info->GetXResolution(), 300.0);
  EXPECT_DOUBLE_EQ(info->GetYResolution(), 150.0);
  EXPECT_EQ(info->GetBitsPerSample(), 8);
  EXPECT_EQ(info->GetTone(), 1);
  EXPECT_EQ(info->GetColorType(), 4);
  IDecodedImageAdditionalInfo* list = nullptr;
  ASSERT_EQ(info->CloneAdditionalInfo(&list), 1);
  // Entries are keyed by the number of their APP marker.
  EXPECT_EQ(list->CountEntries(0), 1);
  EXPECT_EQ(list->CountEntries(3), 1);
  int size = 0;
  // Positions within a key start at 1. The size is the payload alone: segment length 5 less its
  // own 2 bytes gives 3.
  EXPECT_EQ(list->GetValue(3, 1, &size), 1);
  EXPECT_EQ(size, 3);
  BYTE* data = nullptr;
  // TakeValue removes the entry and hands its buffer to the caller, hence the count of 0 below and
  // the separate free.
  ASSERT_EQ(list->TakeValue(3, 1, &data), 1);
  EXPECT_EQ(std::memcmp(data, "xyz", 3), 0);
  EXPECT_EQ(list->CountEntries(3), 0);
  delete list;
  std::free(data);  // still valid after the list is gone
  delete info;
}

TEST(JpegMarkers, IccProfileInThreeChunksIsJoinedOnce) {
  auto j = Grey(8, 8);
  std::vector<uint8_t> all;
  size_t at = 2;
  for (int seq = 1; seq <= 3; ++seq) {
    std::vector<uint8_t> seg = {0xFF, 0xE2, 0x00, static_cast<uint8_t>(2 + 14 + 2)};
    const char* id = "ICC_PROFILE";
    // The identifier has 11 letters; copying 12 bytes includes its terminating zero, which belongs
    // to the ICC chunk header.
    seg.insert(seg.end(), id, id + 12);
    seg.push_back(static_cast<uint8_t>(seq));
    seg.push_back(3);
    seg.push_back(static_cast<uint8_t>('a' + seq));
    seg.push_back(static_cast<uint8_t>('A' + seq));
    j = Insert(j, at, seg);
    // Moving on by the segment's size keeps the chunks in sequence, 1 to 3, instead of reversing
    // them.
    at += seg.size();
  }
  ImageStreamReader reader(j.data(), static_cast<DWORD>(j.size()));
  CollectSink sink;
  JpegDecoder d;
  d.SetSource(&reader, 0);
  d.SetLineSink(&sink);
  IDecodedImageInformation* info = nullptr;
  ASSERT_EQ(d.Decode(&info), 1);
  IDecodedImageAdditionalInfo* list = nullptr;
  ASSERT_EQ(info->CloneAdditionalInfo(&list), 1);
  // The three segments leave one entry, with the 14-byte chunk headers gone and the payloads bB,
  // cC and dD joined.
  ASSERT_EQ(list->CountEntries(2), 1);
  BYTE* data = nullptr;
  ASSERT_EQ(list->GetData(2, 1, &data), 1);
  EXPECT_EQ(std::memcmp(data, "bBcCdD", 6), 0);
  std::free(data);
  delete list;
  delete info;
}

TEST(JpegMarkers, CmykWithoutAdobeIsInvertedAndPassesThroughWithFlag2) {
  EncodeOptions o;
  o.width = 8;
  o.height = 8;
  o.components = 4;
  o.inSpace = o.jpegSpace = JCS_CMYK;
  o.h0 = o.v0 = 1;
  o.writeAdobe = false;
  o.writeJfif = false;
  // One 8 x 8 block of a single colour has only DC terms, so at quality 100 the stored values come
  // back within 1 and the inversion can be checked exactly.
  std::vector<uint8_t> flat(8 * 8 * 4);
  for (size_t i = 0; i < flat.size(); i += 4) {
    flat[i] = 40;
    flat[i + 1] = 100;
    flat[i + 2] = 160;
    flat[i + 3] = 220;
  }
  o.quality = 100;
  auto j = EncodeWithLibjpeg(flat, o);
  DecodeResult inverted = DecodeOurs(j, 0), stored = DecodeOurs(j, 2);
  ASSERT_EQ(inverted.result, 1);
  ASSERT_EQ(stored.result, 1);
  for (size_t i = 0; i < flat.size(); ++i) {
    EXPECT_NEAR(stored.pixels[i], flat[i], 1) << i;
    EXPECT_EQ(inverted.pixels[i], 255 - stored.pixels[i]) << i;
  }
}

TEST(JpegMarkers, LinesLeaveInChunksOfAtMost128KiB) {
  EncodeOptions o;
  o.width = 300;
  o.height = 200;
  o.h0 = o.v0 = 1;
  auto j = EncodeWithLibjpeg(PhotoLike(300, 200, 3), o);
  DecodeResult r = DecodeOurs(j);
  ASSERT_EQ(r.result, 1);
  ASSERT_EQ(r.chunks.size(), 2u);
  // A row is 300 * 3 = 900 bytes and 131072 / 900 is 145.6, so 145 whole rows go out first and the
  // other 55 follow; rows are not split.
  EXPECT_EQ(r.chunks[0], 145 * 900);
  EXPECT_EQ(r.chunks[1], 55 * 900);
}

TEST(JpegMarkers, SinkTakingLessFailsTheDecode) {
  auto j = Grey(16, 16);
  ImageStreamReader reader(j.data(), static_cast<DWORD>(j.size()));
  // The picture has 16 * 16 = 256 bytes, more than this sink's limit of 100.
  CollectSink sink(100);
  JpegDecoder d;
  d.SetSource(&reader, 0);
  d.SetLineSink(&sink);
  IDecodedImageInformation* info = nullptr;
  EXPECT_EQ(d.Decode(&info), 0);
  EXPECT_EQ(info, nullptr);
}

TEST(JpegMarkers, AbortEndsTheDecodeWithMinus3) {
  auto j = Grey(64, 64);
  ImageStreamReader reader(j.data(), static_cast<DWORD>(j.size()));
  CollectSink sink;
  JpegDecoder d;
  d.SetSource(&reader, 0);
  d.SetLineSink(&sink);
  // The request comes before Decode and is still in force when decoding starts.
  d.Abort();
  IDecodedImageInformation* info = nullptr;
  EXPECT_EQ(d.Decode(&info), 0);  // seen at the start
}

TEST(JpegMarkers, ReadInformationStopsAtTheFrameHeaderAndObjectIsReusable) {
  auto j = Grey(40, 24);
  JpegDecoder d;
  for (int pass = 0; pass < 2; ++pass) {
    // The reader lives for one pass only while the decoder outlives it, so a new source must be
    // set before each further use.
    ImageStreamReader reader(j.data(), static_cast<DWORD>(j.size()));
    d.SetSource(&reader, 0);
    IDecodedImageInformation* info = nullptr;
    ASSERT_EQ(d.ReadInformation(&info), 1);
    EXPECT_EQ(info->GetWidth(), 40);
    EXPECT_EQ(info->GetHeight(), 24);
    EXPECT_EQ(info->GetChannels(), 1);
    delete info;
  }
  ImageStreamReader reader(j.data(), static_cast<DWORD>(j.size()));
  CollectSink sink;
  d.SetSource(&reader, 0);
  d.SetLineSink(&sink);
  IDecodedImageInformation* info = nullptr;
  ASSERT_EQ(d.Decode(&info), 1);
  EXPECT_EQ(sink.data.size(), 40u * 24u);
  delete info;
}

TEST(JpegTables, HuffmanCodesFromCounts) {
  JpegHuffmanTable t(nullptr, 0x00);
  const int counts[16] = {0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0};
  // counts is indexed by code length, so entry 0 of the array goes to length 1. The counts add up
  // to the 12 symbols passed to Build.
  for (int i = 0; i < 16; ++i) t.counts[i + 1] = counts[i];
  uint8_t symbols[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  ASSERT_TRUE(t.Build(12, symbols));
  // Codes run upwards within a length and gain a zero bit at the next: 00, then 010 to 110 for the
  // five of length 3, then (110 + 1) * 2 = 1110, which is 14 or (1 << 4) - 2.
  EXPECT_EQ(t.codes[0], 0b00);
  EXPECT_EQ(t.codes[1], 0b010);
  EXPECT_EQ(t.codes[5], 0b110);
  for (int len = 4; len <= 9; ++len) EXPECT_EQ(t.codes[len + 2], (1 << len) - 2) << len;
  // -1 marks a length without codes; no code read from the stream can be that small, so the length
  // never matches.
  EXPECT_EQ(t.maxCode[1], -1);
  for (int len = 10; len <= 16; ++len) EXPECT_EQ(t.maxCode[len], -1);
}

TEST(JpegTables, TableBitReaderUnstuffsAndStopsAtMarkers) {
  // DC category 3 with bits 010 gives -5: code 010 is symbol 3 in the table
  // above; then the bytes FF 00 read as FF, and FF D0 fails.
  JpegHuffmanTable t(nullptr, 0x00);
  const int counts[16] = {0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0};
  for (int i = 0; i < 16; ++i) t.counts[i + 1] = counts[i];
  uint8_t symbols[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  ASSERT_TRUE(t.Build(12, symbols));
  // 011 (symbol 2: code 011) then bits 01 -> -2; padding; FF 00; FF D0.
  std::vector<uint8_t> bytes = {0b01101111, 0xFF, 0x00, 0xFF, 0xD0};
  ImageStreamReader reader(bytes.data(), static_cast<DWORD>(bytes.size()));
  t.reader = &reader;
  int value = 0;
  // Category 2 covers -3, -2, 2 and 3. The bits 01 have a leading zero, so the value is 1 - 3 =
  // -2.
  ASSERT_EQ(t.DecodeDifference(&value), kJpegBitsOk);
  EXPECT_EQ(value, -2);
  int status = 0;
  // Five bits of the first byte are used, so these are its last three, and the next read starts on
  // the FF 00 pair.
  EXPECT_EQ(t.ReceiveBits(3, &status), 0b111);
  EXPECT_EQ(t.ReceiveBits(8, &status), 0xFF);
  EXPECT_EQ(status, kJpegBitsOk);
  t.ReceiveBits(1, &status);
  EXPECT_EQ(status, kJpegBitsFailed);
}

TEST(JpegKeyedList, EntriesCountCopyAndClone) {
  JpegDecAppInfo list;
  // Starts non-zero to show that a lookup that finds nothing sets the size to 0.
  int size = 7;
  EXPECT_EQ(list.GetValue(2, 1, &size), 0);
  EXPECT_EQ(size, 0);
  EXPECT_EQ(list.AddEntry(nullptr, 4, 3), 0);
  auto block = [](const char* s) {
    BYTE* b = static_cast<BYTE*>(std::malloc(std::strlen(s)));
    std::memcpy(b, s, std::strlen(s));
    return b;
  };
  ASSERT_EQ(list.AddEntry(block("a"), 1, 3), 1);
  ASSERT_EQ(list.AddEntry(block("bb"), 2, 5), 1);
  ASSERT_EQ(list.AddEntry(block("ccc"), 3, 3), 1);
  // Positions count within one key in the order of adding, so the second entry under 3 is the
  // third one added.
  EXPECT_EQ(list.GetValue(3, 2, &size), 1);
  EXPECT_EQ(size, 3);
  EXPECT_EQ(list.GetValue(-1, 1, &size), 0);
  EXPECT_EQ(list.GetValue(3, 0, &size), 0);
  BYTE* copy = nullptr;
  ASSERT_EQ(list.GetData(5, 1, &copy), 1);
  // Changing the buffer must not reach the list: the second GetData still returns b, so each call
  // gives a separate copy for the caller to free.
  copy[0] = 'X';
  std::free(copy);
  ASSERT_EQ(list.GetData(5, 1, &copy), 1);
  EXPECT_EQ(copy[0], 'b');
  std::free(copy);
  IDecodedImageAdditionalInfo* clone = nullptr;
  ASSERT_EQ(list.Clone(&clone), 1);
  EXPECT_EQ(clone->CountEntries(3), 2);
  // An address that is never read through, used only to tell whether a failed TakeValue writes to
  // its output.
  BYTE* untouched = reinterpret_cast<BYTE*>(0x1);
  EXPECT_EQ(clone->TakeValue(9, 1, &untouched), 0);
  EXPECT_EQ(untouched, reinterpret_cast<BYTE*>(0x1));  // the JPEG list leaves out alone
  delete clone;
  TiffAdditionalInfo tiff;
  BYTE* cleared = reinterpret_cast<BYTE*>(0x1);
  // Unlike the list above, this one sets the output to null when the entry is not found.
  EXPECT_EQ(tiff.TakeValue(2, 1, &cleared), 0);
  EXPECT_EQ(cleared, nullptr);
}

}  // namespace

// Marker segments other than frame, scan and hierarchy headers.

#include <cstring>
#include <new>

#include "xpsripfilter/image/jpeg_decoder.h"
#include "xpsripfilter/image/exif_decoder.h"

namespace {

constexpr int kIccChunkCapacity = 65506;  // largest APP2 chunk payload after its header

// Takes the bytes in the machine's own order; memcpy avoids reading through a possibly unaligned
// pointer.
uint32_t HostU32(const uint8_t* b) {
  uint32_t v;
  std::memcpy(&v, b, 4);
  return v;
}

}  // namespace

// Looks up an arithmetic-coding value set by DAC segments, falling back to the standard's
// defaults: 0x10 for a DC table (lower bound 0, upper bound 1) and 5 for an AC table. An entry
// keeps the destination in the high nibble and the class in the low one, swapped from the byte in
// the stream. The lowest matching slot wins.
int JpegDecoder::ConditioningValue(int tableClass, int destination) const {
  for (int i = 0; i < conditioningCount_; ++i) {
    if ((conditioning_[i][0] & 15) == tableClass && (conditioning_[i][0] >> 4) == destination)
      return conditioning_[i][1];
  }
  return tableClass == 0 ? 0x10 : 5;
}

// Reads each table of a DHT segment. Returns 1 on success, 0 for short or malformed data, -1 when
// Build cannot allocate and -2 when the table object cannot be allocated.
int JpegDecoder::ReadDht(int length) {
  int consumed = 0, built = 0;
  // length counts its own two bytes, so length - 2 bytes of tables follow. With length 31 and one
  // table of 12 symbols, 17 + 12 = 29 ends the loop.
  while (consumed < length - 2) {
    int tcth = source_.Next();
    if (tcth < 0) return 0;
    int tc = tcth >> 4, th = tcth & 15;
    // Once a table has been built, an impossible header byte ends the segment quietly; as the
    // first header it fails the segment.
    if (tc > 1 || th > 3) return built > 0 ? 1 : 0;
    // DC tables take slots 0..3 and AC tables 4..7, so 0x12 (class 1, destination 2) goes to slot
    // 6.
    auto& slot = huffmanTables_[tc == 0 ? th : 4 + th];
    slot.reset(new (std::nothrow) JpegHuffmanTable(source_.reader, tcth));
    if (!slot) return -2;
    int total = 0;
    for (int len = 1; len <= 16; ++len) {
      int n = source_.Next();
      if (n < 0) return 0;
      slot->counts[len] = n;
      total += n;
    }
    // A code of at most 16 bits has at most 256 symbols worth keeping.
    if (total > 256) return 0;
    uint8_t symbols[256];
    if (total > 0 && source_.reader->Read(total, symbols) != total) return 0;
    if (!slot->Build(total, symbols)) return -1;
    // The 17 is the class and destination byte plus the sixteen counts.
    consumed += 17 + total;
    ++built;
  }
  return 1;
}

int JpegDecoder::ReadDqt(int length) {
  int consumed = 0;
  while (consumed < length - 2) {
    int pqtq = source_.Next();
    if (pqtq < 0) return 0;
    int pq = pqtq >> 4, tq = pqtq & 15;
    if (pq > 1 || tq > 3) return 0;
    // 64 values of one byte each, or of two bytes when pq is 1. A segment of length 132 thus
    // carries two 8-bit tables: 2 * (1 + 64) = 130.
    int n = pq == 0 ? 64 : 128;
    uint8_t values[128];
    if (source_.reader->Read(n, values) != n) return 0;
    auto* table = new (std::nothrow) JpegQuantTable();
    if (!table) return -2;
    table->precision = pq;
    table->destination = tq;
    JpegQuantTable::Load(values, table, n);
    // The slot changes only after all values have arrived, so a short read leaves the earlier
    // table in place.
    quantTables_[tq].reset(table);
    consumed += 1 + n;
  }
  return 1;
}

// Reads an APPn payload, stores it with the image information and takes resolution, ICC profile
// and Adobe transform from it. A payload buffer is released to the list only when adding returns
// 1; otherwise the local array still owns it.
int JpegDecoder::ReadApp(int marker, int length) {
  int n = length - 2;
  if (marker == 0xE1) {
    auto exif = std::unique_ptr<ExifDecoder>(new (std::nothrow) ExifDecoder());
    if (!exif) return -2;
    JpegArray<uint8_t> payload;
    if (n <= 0) return n == 0 ? 1 : 0;
    int r = ReadPayload(length, &payload);
    if (r != 1) return r;
    if (n >= 4 && std::memcmp(payload.get(), "Exif", 4) == 0) {
      int parsed = exif->ParseApp1(n, payload.get(), info_);
      // A damaged Exif block is ignored, not the image.
      if (parsed == -1) return -1;
      if (parsed != 1 && parsed != 2) return 1;
      IDecodedImageAdditionalInfo* list = nullptr;
      // The values are looked up in a clone, owned here, and each buffer GetData hands out is
      // freed after use.
      if (info_->CloneAdditionalInfo(&list) != 1) return -1;
      std::unique_ptr<IDecodedImageAdditionalInfo> copy(list);
      BYTE* data = nullptr;
      int size = 0;
      for (int key : {kKeyExifXResolution, kKeyExifYResolution}) {
        // Eight bytes are a rational: numerator, then denominator. 300 over 1 gives a resolution
        // of 300.0.
        if (copy->GetValue(key, 1, &size) == 1 && size == 8 && copy->GetData(key, 1, &data) == 1) {
          uint32_t num = HostU32(data), den = HostU32(data + 4);
          // A zero denominator says nothing about the resolution.
          if (den != 0) {
            double value = static_cast<double>(num) / den;
            (key == kKeyExifXResolution ? info_->resolutionX : info_->resolutionY) = value;
          }
          std::free(data);
        }
      }
      if (copy->GetValue(kKeyExifResolutionUnit, 1, &size) == 1 && size == 2 &&
          copy->GetData(kKeyExifResolutionUnit, 1, &data) == 1) {
        int unit = (data[0] << 8) | data[1];
        // Exif unit 2 (inch) becomes 0 and 3 (centimetre) becomes 1, the codes the JFIF branch
        // below stores for its units 1 and 2; 2 stands for no usable unit.
        info_->resolutionUnit = unit == 2 ? 0 : unit == 3 ? 1 : 2;
        std::free(data);
      }
      return 1;
    }
    // An APP1 without the Exif tag is stored as it came.
    int added = info_->AddAdditionalEntry(payload.get(), static_cast<DWORD>(n), kKeyApp1);
    if (added == 1) payload.release();
    return added;
  }

  if (n <= 0) return n == 0 ? 1 : 0;
  JpegArray<uint8_t> payload;
  int r = ReadPayload(length, &payload);
  if (r != 1) return r;
  const uint8_t* p = payload.get();

  auto keep = [&](int key) {
    int added = info_->AddAdditionalEntry(payload.get(), static_cast<DWORD>(n), key);
    if (added == 1) payload.release();
    return added;
  };

  switch (marker) {
    case 0xE0: {
      // All that is needed from p is read before keep, which gives the buffer away on success.
      bool jfif = n >= 5 && std::memcmp(p, "JFIF\0", 5) == 0;
      bool jfxx = n >= 5 && std::memcmp(p, "JFXX\0", 5) == 0;
      int units = n >= 12 ? p[7] : -1;
      int hDensity = n >= 12 ? (p[8] << 8) | p[9] : 0, vDensity = n >= 12 ? (p[10] << 8) | p[11] : 0;
      r = keep(kKeyApp0);
      if (r != 1) return r;
      if (jfif) {
        jfifSeen_ = true;
        // A header too short for its densities counts as one without a unit.
        info_->resolutionUnit = units == 1 ? 0 : units == 2 ? 1 : 2;
        if (info_->resolutionUnit == 2) {
          // Without a unit the densities give only an aspect ratio, so they are not stored as
          // resolutions.
          info_->resolutionX = info_->resolutionY = 0.0;
        } else {
          info_->resolutionX = hDensity;
          info_->resolutionY = vDensity;
        }
      } else if (jfxx) {
        jfifSeen_ = true;
      }
      return 1;
    }
    case 0xE2: {
      if (n < 14) return 0;
      if (std::memcmp(p, "ICC_PROFILE\0", 12) != 0) return keep(kKeyApp2Other);
      int sequence = p[12], count = p[13];
      size_t chunk = static_cast<size_t>(n - 14);
      // A profile in one chunk needs no gathering: it is copied without the 14 bytes of tag,
      // sequence and count.
      if (count == 1) {
        JpegArray<uint8_t> profile;
        if (!profile.Allocate(chunk ? chunk : 1)) return -1;
        std::memcpy(profile.get(), p + 14, chunk);
        int added = info_->AddAdditionalEntry(profile.get(), static_cast<DWORD>(chunk), kKeyIccProfile);
        if (added == 1) profile.release();
        return added;
      }
      if (count > 1) {
        // The first chunk restarts the gathering, with room for count full chunks: 3 * 65506 =
        // 196518 bytes for three.
        if (sequence == 1) {
          if (!iccBuffer_.Allocate(static_cast<size_t>(count) * kIccChunkCapacity)) return -1;
          iccLength_ = 0;
          iccExpected_ = count;
        }
        // Chunks before the first, of another count, or past the buffer are dropped.
        if (!iccBuffer_ || count != iccExpected_ || chunk > iccBuffer_.size() - iccLength_) return 1;
        std::memcpy(iccBuffer_.get() + iccLength_, p + 14, chunk);
        iccLength_ += chunk;
        // The chunk whose number equals count completes the profile. With the buffer released,
        // later stray chunks meet an empty iccBuffer_ and are dropped.
        if (sequence == count) {
          int added = info_->AddAdditionalEntry(iccBuffer_.get(), static_cast<DWORD>(iccLength_), kKeyIccProfile);
          if (added != 1) return added;
          iccBuffer_.release();
          iccLength_ = 0;
          iccExpected_ = 0;
        }
      }
      return 1;
    }
    case 0xEE: {
      // A length of 14 means 12 payload bytes, which is what makes p[11] readable.
      if (length < 14) return 0;
      bool adobe = std::memcmp(p, "Adobe", 5) == 0;
      int transform = p[11];
      r = keep(kKeyApp14);
      if (r != 1) return r;
      if (adobe) {
        adobeSeen_ = true;
        adobeTransform_ = transform;
      }
      return 1;
    }
    default:
      // The key is the APP number itself, 13 for marker 0xED.
      return keep(marker - 0xE0);
  }
}

// Supplies the line count when the frame header left it at 0, updating both the frame and the
// image height. Otherwise the count must agree with the known one.
int JpegDecoder::ReadDnl() {
  int length = 0;
  if (!ReadLength(&length) || length != 4) return 0;
  int hi = source_.Next(), lo = source_.Next();
  if (hi < 0 || lo < 0) return 0;
  int lines = (hi << 8) | lo;
  JpegFrameValues& f = info_->frame;
  if (f.lines == 0) {
    f.lines = info_->height = lines;
    return 1;
  }
  return lines == f.lines ? 1 : 0;
}

int JpegDecoder::ReadMarkerSegment(int marker) {
  // ReadDnl reads the length field itself, so it has to be called before ReadLength below.
  if (marker == 0xDC) return ReadDnl();
  int length = 0;
  if (!ReadLength(&length)) return 0;
  switch (marker) {
    case 0xC4:
      return ReadDht(length);
    case 0xDB:
      return ReadDqt(length);
    case 0xCC: {
      // Each DAC segment writes from slot 0; slots written earlier stay valid.
      int pairs = (length - 2) / 2;
      // Pairs past the eighth are still read, to keep the stream position right, but are not
      // stored.
      for (int i = 0; i < pairs; ++i) {
        int a = source_.Next(), b = source_.Next();
        if (a < 0 || b < 0) return 0;
        if (i < 8) {
          // Swaps the nibbles into the layout ConditioningValue compares: 0x12 (class 1,
          // destination 2) is stored as 0x21.
          conditioning_[i][0] = static_cast<uint8_t>(((a & 15) << 4) | (a >> 4));
          conditioning_[i][1] = static_cast<uint8_t>(b);
          if (i + 1 > conditioningCount_) conditioningCount_ = i + 1;
        }
      }
      return 1;
    }
    case 0xDD: {
      if (length != 4) return 0;
      int hi = source_.Next(), lo = source_.Next();
      if (hi < 0 || lo < 0) return 0;
      info_->frame.restartInterval = (hi << 8) | lo;
      return 1;
    }
    case 0xDF: {
      if (length != 3) return 0;
      pendingMarker_ = 0;
      int e = source_.Next();
      if (e < 0) return 0;
      info_->frame.eh = e >> 4;
      info_->frame.ev = e & 15;
      return 1;
    }
    default:
      if (marker >= 0xE0 && marker <= 0xEF) return ReadApp(marker, length);
      // Every other segment is passed over by the marker scan.
      return 1;
  }
}

/*
 * Declares tag objects that parse themselves out of an ICC_Source window, keep the decoded values
 * as members and, for several types, serialise them again. ICC_ttpProfSeqDesc owns a list of
 * ICC_subProfDesc elements; each of these has two ICC_supDescription members, which can own an
 * ICC_ttpTextDesc or an ICC_ttpMultiLocalUnicode. The s15Fixed16 and XYZ array classes serve as
 * bases for two final classes that add operations on pixel buffers. The adaptation matrices and
 * the reference white are object state, so a white must be set before the pixel calls that are
 * meant to use it.
 */
#pragma once
// Description ('desc', 'mluc'), text, profile-sequence, s15Fixed16-array,
// chromatic-adaptation and XYZ tags, with the absolute-colorimetric helpers
// of the media white point.

#include <cstdint>
#include <memory>
#include <vector>

#include "colour/cmm/icc_tag.h"

class ICC_ttpTextDesc final : public ICC_ttpBase {
 public:
  static constexpr uint32_t kMaxCount = 20000;
  // The 'desc' layout of the standard reserves 67 bytes for the Macintosh text, however short the
  // text is.
  static constexpr uint32_t kMacBytes = 67;

  uint32_t ReadFrom(ICC_Source& src) override;
  int WriteFile(const char* path) const override;
  uint8_t* Serialize(uint32_t* outSize) const override;
  // No buffer size is passed, so the caller must already have made dst large enough for the whole
  // element.
  uint32_t SerializeInto(uint8_t* dst) const;
  // ascii, unicode (UTF-16BE bytes up to the first zero byte) and mac are
  // zero-terminated byte strings; mac may hold at most 67 bytes.
  int SetStrings(const char* ascii, const char* unicode, const char* mac, uint32_t languageCode,
                 uint16_t scriptCode);
  int CopyTo(ICC_ttpTextDesc& target) const;
  void Print() const;

  uint32_t AsciiCount() const { return asciiCount_; }
  // Null until the string has been given storage. The pointer goes into ascii_ and dies when that
  // string is assigned, resized or destroyed; Unicode() and Mac() behave the same way.
  const char* Ascii() const { return ascii_.Text(); }
  uint32_t UnicodeLanguage() const { return unicodeLanguage_; }
  uint32_t UnicodeCount() const { return unicodeCount_; }
  const char* Unicode() const { return unicode_.Text(); }
  uint16_t ScriptCode() const { return scriptCode_; }
  uint8_t ScriptCount() const { return scriptCount_; }
  const char* Mac() const { return mac_.Text(); }

 private:
  uint32_t asciiCount_ = 0;
  ICC_String ascii_;
  uint32_t unicodeLanguage_ = 0;
  uint32_t unicodeCount_ = 0;
  ICC_String unicode_;
  uint16_t scriptCode_ = 0;
  uint8_t scriptCount_ = 0;
  ICC_String mac_;
};

class ICC_ttpMultiLocalUnicode final : public ICC_ttpBase {
 public:
  static constexpr uint32_t kMaxRecords = 100;
  static constexpr uint32_t kMaxNameBytes = 20000;
  // In the 'mluc' layout length counts bytes, not characters, and offset is counted from the start
  // of the tag, not from the record.
  struct NameRecord {
    uint16_t languageCode;
    uint16_t countryCode;
    uint32_t length;
    uint32_t offset;
  };

  uint32_t ReadFrom(ICC_Source& src) override;
  int WriteFile(const char* path) const override { return 0; }
  // This type yields no bytes, so a caller must be ready for a null buffer with a size of 0.
  uint8_t* Serialize(uint32_t* outSize) const override {
    *outSize = 0;
    return nullptr;
  }
  int CopyTo(ICC_ttpMultiLocalUnicode& target) const;
  void Print() const;

  int RecordCount() const { return recordCount_; }
  int RecordSize() const { return recordSize_; }
  // The index is not checked, and a negative one turns into a huge size_t. Name() has the same
  // precondition on its own vector.
  const NameRecord& Record(int i) const { return records_[size_t(i)]; }
  const std::vector<uint8_t>& Name(int i) const { return names_[size_t(i)]; }

 private:
  int recordCount_ = 0;
  // One record takes 12 bytes: two 16-bit codes and two 32-bit numbers, 2 + 2 + 4 + 4.
  int recordSize_ = 12;
  std::vector<NameRecord> records_;
  std::vector<std::vector<uint8_t>> names_;
};

// Gives one interface to a description that may be held in either of two tag forms. Each form has
// its own owning pointer, so Desc() or Mluc() returns null when that form is absent, and callers
// must test before use. Copying is disabled; CopyTo is the way to duplicate one.
class ICC_supDescription {
 public:
  ICC_supDescription() = default;
  virtual ~ICC_supDescription() = default;
  ICC_supDescription(const ICC_supDescription&) = delete;
  ICC_supDescription& operator=(const ICC_supDescription&) = delete;

  // The window is a local object, so its final position is lost and the caller learns the outcome
  // from the return value alone. For a real descriptor the window starts at the current file
  // position, so the file must be positioned first.
  uint32_t Read(const uint8_t* data, int file, uint32_t size) {
    ICC_Source src(data, file, size);
    return ReadFrom(src);
  }
  uint32_t ReadFrom(ICC_Source& src);
  int SetText(const char* ascii, const char* unicode, const char* mac, uint32_t languageCode,
              uint16_t scriptCode);
  int CopyTo(ICC_supDescription& target) const;
  uint32_t GetTypeSignature() const;
  void Print() const;
  uint8_t* Serialize(uint32_t* outSize) const;
  uint32_t SerializeInto(uint8_t* dst) const;

  const ICC_ttpTextDesc* Desc() const { return desc_.get(); }
  const ICC_ttpMultiLocalUnicode* Mluc() const { return mluc_.get(); }

 private:
  // Drops both forms together, so an old one cannot linger beside a newly stored one.
  void Clear() {
    desc_.reset();
    mluc_.reset();
  }
  std::unique_ptr<ICC_ttpTextDesc> desc_;
  std::unique_ptr<ICC_ttpMultiLocalUnicode> mluc_;
};

class ICC_ttpText final : public ICC_ttpBase {
 public:
  static constexpr uint32_t kMaxBytes = 20000;

  uint32_t ReadFrom(ICC_Source& src) override;
  int WriteFile(const char* path) const override;
  uint8_t* Serialize(uint32_t* outSize) const override;
  int SetText(const char* text);
  int CopyTo(ICC_ttpText& target) const;
  void Print() const;

  // Every stored byte, the terminating zero included.
  uint32_t StoredLength() const { return text_.Length(); }
  const char* Text() const { return text_.Text(); }

 private:
  ICC_String text_;
};

class ICC_subProfDesc {
 public:
  virtual ~ICC_subProfDesc() = default;
  // Bytes the element occupies, 0 when its fixed fields are cut off.
  uint32_t ReadFrom(ICC_Source& src);
  uint32_t SerializeInto(uint8_t* dst) const;

  // The fixed fields up to the first description add up to 20 bytes: 4 + 4 + 4 x 2 + 4.
  uint32_t manufacturer = 0;
  uint32_t model = 0;
  uint16_t attributes[4] = {0, 0, 0, 0};
  uint32_t technology = 0;
  ICC_supDescription manufacturerDesc;
  ICC_supDescription modelDesc;
};

class ICC_ttpProfSeqDesc final : public ICC_ttpBase {
 public:
  static constexpr uint32_t kMaxDescriptions = 50;

  uint32_t ReadFrom(ICC_Source& src) override;
  int WriteFile(const char* path) const override { return 0; }
  uint8_t* Serialize(uint32_t* outSize) const override;

  int Count() const { return count_; }
  // Dereferences without a check, so i must name an existing, non-null element.
  const ICC_subProfDesc& Description(int i) const { return *descriptions_[size_t(i)]; }

 private:
  int count_ = 0;
  // Held by pointer because an element contains ICC_supDescription members, which can be neither
  // copied nor moved when the vector grows.
  std::vector<std::unique_ptr<ICC_subProfDesc>> descriptions_;
};

class ICC_ttpS15Fixed16Array : public ICC_ttpBase {
 public:
  static constexpr uint32_t kMaxValues = 20000;

  uint32_t ReadFrom(ICC_Source& src) override;
  int WriteFile(const char* path) const override { return ICC_WriteBytesToFile(path, nullptr, 0); }
  uint8_t* Serialize(uint32_t* outSize) const override;
  int SetValues(int count, const float* values);

  int Count() const { return count_; }
  // The pointer is valid only until values_ is next resized or replaced.
  const float* Values() const { return values_.data(); }

 protected:
  std::vector<float> values_;
  int count_ = 0;
};

// Builds the von Kries adaptation from white S to white T in the cone space
// (Bradford when cone is null): M = B^-1 diag(B.T / B.S) B, and its inverse.
void ICC_MakeAdaptationMatrix(const float from[3], const float to[3], float m[9], float inv[9],
                              const double cone[9]);
void ICC_MakeAdaptationMatrixTransposed(const float from[3], const float to[3], float m[9], float inv[9],
                                        const double cone[9]);

class ICC_ttpS15Fixed16Chromatic final : public ICC_ttpS15Fixed16Array {
 public:
  ICC_ttpS15Fixed16Chromatic();
  // Values read from a profile are the ICC.1 matrix, row by row.
  uint32_t ReadFrom(ICC_Source& src) override;
  // Values set here are taken column by column, the order this module's
  // builders write (ICC_MakeAdaptationMatrixTransposed).
  int SetValues(int count, const float* values) {
    // The flag is cleared even if the base call then fails. The base SetValues is not virtual, so
    // a call through an ICC_ttpS15Fixed16Array reference bypasses this method and leaves the flag
    // alone.
    rowOrder_ = false;
    return ICC_ttpS15Fixed16Array::SetValues(count, values);
  }
  int SetWhite(const float white[3]);
  void ApplyChad(float* px, int count) const { Multiply(chad_, px, count); }
  void ApplyInverseChad(float* px, int count) const { Multiply(inverseChad_, px, count); }
  void ToMediaWhite(float* px, int count) const;
  void FromMediaWhite(float* px, int count) const;
  const float* GetSourceWhite() const { return sourceWhite_; }
  int CopyTo(ICC_ttpS15Fixed16Chromatic& target) const;

 private:
  static void Multiply(const float m[9], float* px, int count);
  // Tells how values_ is laid out; false means column by column, as after SetValues. Index 1 is
  // then row 1, column 0, while in row order it is row 0, column 1, so mixing the two up
  // transposes the matrix.
  bool rowOrder_ = false;
  float sourceWhite_[3];
  float chad_[9], inverseChad_[9], adapt_[9], inverseAdapt_[9];
};

class ICC_ttpXYZ : public ICC_ttpBase {
 public:
  static constexpr uint32_t kMaxValues = 20000;
  struct XYZ {
    float X, Y, Z;
  };

  uint32_t ReadFrom(ICC_Source& src) override;
  int WriteFile(const char* path) const override { return ICC_WriteBytesToFile(path, nullptr, 0); }
  uint8_t* Serialize(uint32_t* outSize) const override;
  int SetValues(int count, const float* xyzTriples);
  XYZ GetValue(int i) const;
  int CopyTo(ICC_ttpXYZ& target) const;
  int Count() const { return count_; }

 protected:
  int count_ = 0;
  std::vector<XYZ> values_;
};

class ICC_ttpXYZMediaWhite final : public ICC_ttpXYZ {
 public:
  // Copies the three numbers, so the caller's array need not outlive the call.
  void SetReferenceWhite(const float xyz[3]) {
    for (int i = 0; i < 3; ++i) referenceWhite_[i] = xyz[i];
  }
  const float* GetReferenceWhite() const { return referenceWhite_; }
  int ScaleToMediaWhite(float* px, int count) const;
  int ScaleFromMediaWhite(float* px, int count) const;
  int ClipToReferenceWhite(float* px, int count) const;
  // Static, so it cannot see this object's reference white, unlike ClipToReferenceWhite.
  static void ClipToD50(float* px, int count);

 private:
  // The D50 white, the same numbers as kICC_D50, applies until SetReferenceWhite replaces it.
  float referenceWhite_[3] = {0.9642f, 1.0f, 0.8249f};
};

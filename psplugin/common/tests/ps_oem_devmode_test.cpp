/*
 * Pins down how the PostScript plug-ins' private DEVMODE part is sized, defaulted, merged,
 * validated and exchanged with the public DEVMODE. Tests fill incoming and outgoing parts with
 * differing byte patterns, call one of the two handlers or a helper such as MergePsUiDevmode, and
 * compare byte ranges, so a stray write shows as well as a missing one. The user-interface handler
 * gets its defaults through a callback, while the rendering handler takes a paper list, which the
 * FitToPaper fixture exercises. Offsets are written as plain numbers because they describe the
 * stored 4032-byte layout: moving a field must break a test here.
 */
#include "psplugin/common/ps_oem_devmode.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

#include "platform/base/last_error.h"
#include "platform/files/paths.h"

namespace {

// A part whose every byte differs from the defaults, so a copy or a reset
// shows in any field.
PsOemDevmode Patterned(BYTE seed) {
  PsOemDevmode dm;
  auto* p = reinterpret_cast<BYTE*>(&dm);
  // Byte i becomes (seed + 7i) mod 256, so two seeds give parts that differ at every offset: at
  // offset 16, seed 5 gives 117 and seed 77 gives 189.
  for (size_t i = 0; i < sizeof dm; ++i) p[i] = static_cast<BYTE>(seed + i * 7);
  // Has to come after the fill, which has just overwritten the header with pattern bytes; a wrong
  // signature there would make merge and validation treat the part as foreign.
  SetPsOemHeader(dm);
  return dm;
}

// A part that passes validation untouched.
PsOemDevmode ValidPart() {
  // Three layers, each written over the one before: the pattern, the reset set, then explicit
  // values. Compression, crypto mode, crypto level and password length are non-zero, so a fall
  // back to 0 can be told from a plain copy.
  PsOemDevmode dm = Patterned(3);
  WritePsResetSet(dm);
  dm.oemItemValue.set(0);
  dm.appearanceNtLength.set(228);
  dm.appearanceNvLength.set(0);
  dm.compression.set(2);
  dm.cryptoMode.set(1);
  dm.cryptoLevel.set(2);
  // The high word is hours and the low word minutes, so 0x20000 is 2:00. It is also the time
  // validation puts back for a bad one, which is why the time rows below expect it.
  dm.cryptoTime.set(0x20000);
  dm.encryptedPasswordLength.set(8);
  return dm;
}

CryptoSettings Crypto(DWORD mode, DWORD level, DWORD ask, DWORD time) {
  CryptoSettings c{};
  c.mode.set(mode);
  c.level.set(level);
  c.askAtPrint.set(ask);
  c.time.set(time);
  return c;
}

// The handler wants a callback. The lambda keeps its own copy, so the caller's source may change
// or go away afterwards.
std::function<PsUiDefaultSource()> Source(PsUiDefaultSource s) {
  return [s] { return s; };
}

// Compares the half-open range from `from` to `to`; `from` must not exceed `to`, because the
// length is an unsigned difference. Starting at 16 leaves out size, signature, version and item
// value.
bool SameBytes(const PsOemDevmode& a, const PsOemDevmode& b, size_t from = 0, size_t to = sizeof(PsOemDevmode)) {
  return std::memcmp(reinterpret_cast<const BYTE*>(&a) + from, reinterpret_cast<const BYTE*>(&b) + from, to - from) == 0;
}

TEST(PsOemDevmode, BothPluginsAnswerTheSizeAndRefuseBadCalls) {
  OEMDMPARAM param{};
  EXPECT_EQ(HandlePsUiDevMode(OEMDM_SIZE, &param, nullptr), S_OK);
  EXPECT_EQ(param.cbBufSize, 4032u);
  // Cleared so that the second handler has to write the size itself.
  param.cbBufSize = 0;
  EXPECT_EQ(HandlePsRenderDevMode(OEMDM_SIZE, &param, nullptr), S_OK);
  EXPECT_EQ(param.cbBufSize, 4032u);

  // The OEMDM modes run from 1 to 4, so 0 and 5 are the nearest values on either side.
  for (DWORD mode : {0u, 5u}) {
    // Without this reset, the error code left by the previous call could satisfy the check.
    SetLastError(0);
    EXPECT_EQ(HandlePsUiDevMode(mode, &param, nullptr), E_FAIL);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    SetLastError(0);
    EXPECT_EQ(HandlePsRenderDevMode(mode, &param, nullptr), E_FAIL);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
  EXPECT_EQ(HandlePsUiDevMode(OEMDM_SIZE, nullptr, nullptr), E_FAIL);
  EXPECT_EQ(HandlePsRenderDevMode(OEMDM_MERGE, nullptr, nullptr), E_FAIL);
}

TEST(PsOemDevmode, UiDefaultsWriteTheStoredLayout) {
  PsOemDevmode dm = Patterned(1);
  const PsOemDevmode before = dm;
  PsUiDefaultSource source;
  source.driverDirectory = u"C:\\drivers\\x64";
  source.pluginIniPath = u"C:\\drivers\\x64\\3\\ZEPS.INI";
  source.capabilityFilePath = u"C:\\drivers\\x64\\3\\ZEPS.CAP";
  source.compressionCapability = 0x0500;
  // The time 0x0A001E is 10:30: 0x0A is 10 hours and 0x1E is 30 minutes.
  source.crypto = Crypto(2, 3, 1, 0x0A001E);
  OEMDMPARAM param{};
  param.pOEMDMOut = &dm;
  ASSERT_EQ(HandlePsUiDevMode(OEMDM_DEFAULT, &param, Source(source)), S_OK);

  const auto* b = reinterpret_cast<const BYTE*>(&dm);
  // The size 4032 is 0x0FC0, stored low byte first. The literal is split in pieces because an
  // octal escape takes up to three digits: joined up, the last zero byte would swallow the first
  // digits of the signature.
  EXPECT_EQ(std::memcmp(b, "\xC0\x0F\0\0" "0002" "\1\0\0\0" "\0\0\0\0", 16), 0);
  EXPECT_EQ(ze::LoadLe<uint16_t>(b + 72), 255);
  EXPECT_EQ(ze::LoadLe<uint32_t>(b + 604), 1u);
  EXPECT_EQ(ze::LoadLe<uint16_t>(b + 2558), 2);
  EXPECT_EQ(ze::LoadLe<uint32_t>(b + 3596), 2u);
  EXPECT_EQ(ze::LoadLe<uint32_t>(b + 3864), 0x0A001Eu);
  EXPECT_EQ(ze::LoadLe<uint32_t>(b + 3868), 1u);
  EXPECT_EQ(ze::LoadLe<uint32_t>(b + 3896), 100u);
  EXPECT_EQ(ze::LoadLe<uint32_t>(b + 3904), 2970u);
  // Reads the fifth 32-bit value of the run at 3928, so a default written only to the first
  // elements would be caught.
  EXPECT_EQ(ze::LoadLe<uint32_t>(b + 3928 + 16), 10000u);
  EXPECT_EQ(ze::LoadLe<int32_t>(b + 4008), 0);
  EXPECT_EQ(b[3604], 0);
  // The string constructor reads up to the first zero unit, so this also proves that the path is
  // terminated.
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(b + 1514)), u"C:\\drivers\\x64\\3\\ZEPS.INI");
  EXPECT_EQ(dm.driverDirectory.at(0), u'C');
  EXPECT_EQ(dm.capabilityFilePath.length(), source.capabilityFilePath.size());
  // The watermark block and the untouched overlay slots are left as they were.
  EXPECT_TRUE(SameBytes(dm, before, 608, 992));
  EXPECT_TRUE(SameBytes(dm, before, 74, 80));
}

TEST(PsOemDevmode, UiDefaultsWithoutInstalledFiles) {
  PsOemDevmode dm = Patterned(9);
  PsOemDevmode before = dm;
  OEMDMPARAM param{};
  param.pOEMDMOut = &dm;
  // With an empty source some fields are cleared and others left alone: the capability path and
  // driver directory become empty and compression 0, while the INI path and the crypto fields keep
  // their pattern.
  ASSERT_EQ(HandlePsUiDevMode(OEMDM_DEFAULT, &param, Source({})), S_OK);
  EXPECT_TRUE(SameBytes(dm, before, 1514, 2036));  // no INI: its path is not written
  EXPECT_EQ(dm.capabilityFilePath.length(), 0u);
  EXPECT_EQ(dm.driverDirectory.length(), 0u);
  EXPECT_EQ(dm.compression.get(), 0);
  EXPECT_TRUE(SameBytes(dm, before, 3596, 3604));  // no crypto module: kept
  EXPECT_TRUE(SameBytes(dm, before, 3864, 3872));
}

TEST(PsOemDevmode, CompressionTableHasTenEntries) {
  struct Row {
    UINT value;
    WORD compression;
  } rows[] = {{0x0000, 0}, {0x0100, 1}, {0x0300, 1}, {0x0500, 2}, {0x0700, 3},
              {0x0900, 3}, {0x0A00, 0}, {0x0F00, 0}, {0x1500, 2}, {0x00FF, 0}};
  // Only the low four bits of the high byte choose the entry: 0x0500 and 0x1500 both pick entry 5
  // and give 2, and 0x00FF picks entry 0. Indexes past 9, such as 0x0A00, give 0.
  for (const Row& r : rows) EXPECT_EQ(CompressionFromCapability(r.value), r.compression) << std::hex << r.value;
}

TEST(PsOemDevmode, MergeOfFullPartsKeepsEveryByte) {
  PsOemDevmode in = Patterned(5);
  in.oemItemValue.set(101);
  // A version other than 1 shows that the merged header gets its own version and not the incoming
  // one.
  in.header.dwVersion.set(7);
  PsOemDevmode out = Patterned(77);
  OEMDMPARAM param{};
  param.pOEMDMIn = &in;
  param.pOEMDMOut = &out;
  PsUiDefaultSource source;
  source.crypto = Crypto(1, 1, 1, 0x30000);
  ASSERT_EQ(HandlePsUiDevMode(OEMDM_MERGE, &param, Source(source)), S_OK);
  // Incoming bytes win over the crypto settings the source offers, and merge does no range check:
  // the byte at 3596, where the crypto mode starts, is 89 in this pattern and still comes through.
  EXPECT_TRUE(SameBytes(out, in, 16));
  EXPECT_EQ(out.header.dwVersion.get(), 1u);
  EXPECT_EQ(out.oemItemValue.get(), 0);  // above 100

  in.oemItemValue.set(100);
  out = Patterned(77);
  ASSERT_EQ(HandlePsUiDevMode(OEMDM_CONVERT, &param, Source(source)), S_OK);
  // Starting at 12 takes in the item value, since 100 is the highest one kept. The version at
  // offset 8 stays out because the input still says 7.
  EXPECT_TRUE(SameBytes(out, in, 12));

  // The rendering plug-in's merge zeroes the item value whatever it was.
  out = Patterned(77);
  ASSERT_EQ(HandlePsRenderDevMode(OEMDM_MERGE, &param, nullptr), S_OK);
  EXPECT_EQ(out.oemItemValue.get(), 0);
}

TEST(PsOemDevmode, ShortIncomingPartKeepsTheResetSetBeyondIt) {
  PsOemDevmode in = Patterned(5);
  in.header.dwSize.set(16);
  in.oemItemValue.set(42);
  PsOemDevmode out = Patterned(77);
  // The expected part is built in the order merge must follow: reset set over the old outgoing
  // bytes, then the 16 bytes the input announces, then the full size again. If the copied size
  // stayed, the result would claim to be 16 bytes long.
  PsOemDevmode expected = out;
  WritePsResetSet(expected);
  std::memcpy(&expected, &in, 16);
  expected.header.dwSize.set(4032);
  ASSERT_EQ(MergePsUiDevmode(&in, &out, std::nullopt), 1);
  EXPECT_TRUE(SameBytes(out, expected));
}

TEST(PsOemDevmode, CopiesNeverPassThePart) {
  // An outgoing header claiming more than the part holds must not carry the
  // copy beyond 4032 bytes (the sanitiser tree sees any overrun).
  std::vector<BYTE> in_buf(sizeof(PsOemDevmode) + 64, 0xAB);
  auto* in = reinterpret_cast<PsOemDevmode*>(in_buf.data());
  SetPsOemHeader(*in);
  // Both headers claim 65535 bytes, so even the smaller of the two claims is far beyond the 4032
  // bytes a part has.
  in->header.dwSize.set(0xFFFF);
  // A heap block of exactly one part, so a write past its end lands outside the allocation.
  auto out = std::make_unique<PsOemDevmode>(Patterned(2));
  out->header.dwSize.set(0xFFFF);
  EXPECT_EQ(ValidatePsOemDevmode(in, out.get()), 1);
  EXPECT_EQ(MergePsUiDevmode(in, out.get(), std::nullopt), 1);
  EXPECT_EQ(out->header.dwSize.get(), 4032u);
}

TEST(PsOemDevmode, ForeignSignatureIsNeverCopied) {
  PsOemDevmode in = Patterned(5);
  // Stored low byte first this reads 0001, one character away from the part's own 0002.
  in.header.dwSignature.set(0x31303030);
  PsOemDevmode out = Patterned(77);
  out.header.dwSignature.set(0x12345678);
  PsOemDevmode before = out;
  // The time 0x50 is 80 minutes, past the 59 that validation accepts. Merge stores the crypto
  // settings it is handed as they are.
  ASSERT_EQ(MergePsUiDevmode(&in, &out, Crypto(2, 0, 0, 0x50)), 1);
  EXPECT_EQ(out.header.dwSignature.get(), kPsOemSignature);
  EXPECT_EQ(out.reserved84.get(), 0u);
  EXPECT_EQ(out.cryptoMode.get(), 2u);
  EXPECT_EQ(out.cryptoTime.get(), 0x50u);
  EXPECT_EQ(out.printPaperSel.get(), 100u);
  EXPECT_TRUE(SameBytes(out, before, 608, 2560));  // watermark, paths and compression stay

  out = before;
  // For the same foreign input, validation writes only the header and the item value, whereas
  // merge also lays down the reset set and the crypto settings.
  ASSERT_EQ(ValidatePsOemDevmode(&in, &out), 1);
  EXPECT_EQ(out.header.dwSignature.get(), kPsOemSignature);
  EXPECT_TRUE(SameBytes(out, before, 16));
  EXPECT_EQ(out.oemItemValue.get(), 0);
}

// Each row: a field set to a value, and what validation leaves in it.
struct ValidationRow {
  // Printed when a row fails, since the rows share one assertion.
  const char* name;
  std::function<void(PsOemDevmode&)> set;
  std::function<void(PsOemDevmode&)> expect;  // applied to the valid part gives the wanted result
};

TEST(PsOemDevmode, ValidationPutsBadFieldsBack) {
  // Rows probe both sides of a limit. Scales 9799 and 10201 go back to 10000 while 10200 stays;
  // offset -21 becomes 0 while -20 stays. Packed fields are dropped whole: the tone curve 0x20003
  // has 2 in its high word, so its low word 3 goes too. In 0x0001013B the parts are send 1,
  // section 1 and index 59.
  const ValidationRow rows[] = {
      {"watermark 17", [](auto& d) { d.watermarkIndex.set(17); }, [](auto& d) { d.watermarkIndex.set(0); }},
      {"watermark 16", [](auto& d) { d.watermarkIndex.set(16); }, [](auto& d) { d.watermarkIndex.set(16); }},
      {"nup 7", [](auto& d) { d.nupIndex = 7; }, [](auto& d) { d.nupIndex = 0; }},
      {"orientation 3", [](auto& d) { d.orientationIndex = 3; }, [](auto& d) { d.orientationIndex = 0; }},
      {"time 4", [](auto& d) { d.cryptoTime.set(4); }, [](auto& d) { d.cryptoTime.set(0x20000); }},
      {"time 5", [](auto& d) { d.cryptoTime.set(5); }, [](auto& d) { d.cryptoTime.set(5); }},
      {"time 23:00", [](auto& d) { d.cryptoTime.set(0x170000); }, [](auto& d) { d.cryptoTime.set(0x170000); }},
      {"time 24:59", [](auto& d) { d.cryptoTime.set(0x18003B); }, [](auto& d) { d.cryptoTime.set(0x20000); }},
      {"time 1:60", [](auto& d) { d.cryptoTime.set(0x1003C); }, [](auto& d) { d.cryptoTime.set(0x20000); }},
      {"appearance send, gamma, 59", [](auto& d) { d.appearanceSelect.set(0x0001013B); },
       [](auto& d) { d.appearanceSelect.set(0x0001013B); }},
      {"appearance 60", [](auto& d) { d.appearanceSelect.set(0x3C); }, [](auto& d) { d.appearanceSelect.set(0); }},
      {"appearance section 2", [](auto& d) { d.appearanceSelect.set(0x0200); },
       [](auto& d) { d.appearanceSelect.set(0); }},
      {"tone send 2", [](auto& d) { d.toneCurve.set(0x20003); }, [](auto& d) { d.toneCurve.set(0); }},
      {"tone send 1", [](auto& d) { d.toneCurve.set(0x10003); }, [](auto& d) { d.toneCurve.set(0x10003); }},
      {"scaleX 9799", [](auto& d) { d.scaleX[2].set(9799); }, [](auto& d) { d.scaleX[2].set(10000); }},
      {"scaleX 10200", [](auto& d) { d.scaleX[4].set(10200); }, [](auto& d) { d.scaleX[4].set(10200); }},
      {"scaleY 10201", [](auto& d) { d.scaleY[0].set(10201); }, [](auto& d) { d.scaleY[0].set(10000); }},
      {"offsetX -21", [](auto& d) { d.offsetX[1].set(-21); }, [](auto& d) { d.offsetX[1].set(0); }},
      {"offsetY -20", [](auto& d) { d.offsetY[3].set(-20); }, [](auto& d) { d.offsetY[3].set(-20); }},
      {"skew 51", [](auto& d) { d.skew[0].set(51); }, [](auto& d) { d.skew[0].set(0); }},
      {"ratio 9899", [](auto& d) { d.adjustRatioA.set(9899); }, [](auto& d) { d.adjustRatioA.set(10000); }},
      {"ratio 9900", [](auto& d) { d.adjustRatioB.set(9900); }, [](auto& d) { d.adjustRatioB.set(9900); }},
      {"crypto mode 3", [](auto& d) { d.cryptoMode.set(3); }, [](auto& d) { d.cryptoMode.set(0); }},
      {"crypto level 4", [](auto& d) { d.cryptoLevel.set(4); }, [](auto& d) { d.cryptoLevel.set(0); }},
      {"compression 4", [](auto& d) { d.compression.set(4); }, [](auto& d) { d.compression.set(0); }},
      {"password length 0",
       [](auto& d) {
         d.encryptedPasswordLength.set(0);
         // Made non-zero so that the clearing is visible.
         d.encryptedPassword[0] = 'x';
       },
       [](auto& d) {
         d.encryptedPasswordLength.set(0);
         // Just the first byte is cleared along with the length; the whole-part comparison shows
         // that the remaining password bytes keep their values.
         d.encryptedPassword[0] = 0;
       }},
      {"password length 256",
       [](auto& d) {
         d.encryptedPasswordLength.set(256);
         d.encryptedPassword[0] = 'x';
       },
       [](auto& d) {
         d.encryptedPasswordLength.set(0);
         d.encryptedPassword[0] = 0;
       }},
      {"password length 255", [](auto& d) { d.encryptedPasswordLength.set(255); },
       [](auto& d) { d.encryptedPasswordLength.set(255); }},
      // A block is announced as 228 bytes: any other stored length is dropped.
      {"appearance length 255", [](auto& d) { d.appearanceNtLength.set(255); },
       [](auto& d) { d.appearanceNtLength.set(0); }},
      {"appearance length 256", [](auto& d) { d.appearanceNvLength.set(256); },
       [](auto& d) { d.appearanceNvLength.set(0); }},
      {"appearance length 228", [](auto& d) { d.appearanceNvLength.set(228); },
       [](auto& d) { d.appearanceNvLength.set(228); }},
  };
  for (const ValidationRow& row : rows) {
    PsOemDevmode in = ValidPart();
    row.set(in);
    PsOemDevmode expected = ValidPart();
    row.expect(expected);
    // A pattern unlike the input's, so a field that validation forgot to copy would show in the
    // comparison.
    PsOemDevmode out = Patterned(99);
    OEMDMPARAM param{};
    param.pOEMDMIn = &in;
    param.pOEMDMOut = &out;
    ASSERT_EQ(HandlePsRenderDevMode(OEMDM_CONVERT, &param, nullptr), S_OK);
    EXPECT_TRUE(SameBytes(out, expected)) << row.name;
  }
}

TEST(PsOemDevmode, RenderDefaultsWriteOnlyHeaderAndItemValue) {
  PsOemDevmode dm = Patterned(4);
  PsOemDevmode before = dm;
  // Spoilt after the snapshot, so the signature has to be written and cannot merely be found
  // right. The comparison starts at 16 and is not affected.
  dm.header.dwSignature.set(0);
  OEMDMPARAM param{};
  param.pOEMDMOut = &dm;
  ASSERT_EQ(HandlePsRenderDevMode(OEMDM_DEFAULT, &param, nullptr), S_OK);
  EXPECT_EQ(dm.header.dwSignature.get(), kPsOemSignature);
  EXPECT_EQ(dm.oemItemValue.get(), 0);
  EXPECT_TRUE(SameBytes(dm, before, 16));
}

// An A3 document to be printed on A4: the public DEVMODE starts with the document's paper and the
// private part with the print paper. The exchange should swap their roles in the incoming and the
// outgoing pair alike.
class FitToPaper : public ::testing::Test {
 protected:
  void SetUp() override {
    in_ = ValidPart();
    in_.fitToPaper.set(1);
    in_.printPaper.set(9);  // A4
    out_ = in_;
    std::memset(&public_in_, 0, sizeof public_in_);
    public_in_.dmPaperSize.set(8);  // A3
    // One unit more than the 2970 by 4200 in the paper lists, so a result tells which source its
    // size came from.
    public_in_.dmPaperWidth.set(2971);
    public_in_.dmPaperLength.set(4201);
    public_out_ = public_in_;
    param_.pPublicDMIn = &public_in_;
    param_.pPublicDMOut = &public_out_;
    param_.pOEMDMIn = &in_;
    param_.pOEMDMOut = &out_;
  }
  PsOemDevmode in_, out_;
  DEVMODEW public_in_, public_out_;
  // Holds pointers to the four members above, so a test can change those members after SetUp and
  // the call sees it.
  OEMDMPARAM param_{};
};

TEST_F(FitToPaper, A3DocumentOnA4Paper) {
  PsPaperList papers = [](const DEVMODEW&) {
    return std::vector<PsPaper>{{1, 2159, 2794}, {8, 2970, 4200}, {9, 2100, 2970}};
  };
  ASSERT_EQ(HandlePsRenderDevMode(OEMDM_MERGE, &param_, papers), S_OK);
  // The incoming public DEVMODE is changed as well, not only the outgoing one.
  EXPECT_EQ(public_in_.dmPaperSize.get(), 9);
  EXPECT_EQ(public_out_.dmPaperSize.get(), 9);
  for (PsOemDevmode* dm : {&in_, &out_}) {
    EXPECT_EQ(dm->documentPaper.get(), 8);
    EXPECT_EQ(dm->documentPaperWidth.get(), 2970u);
    EXPECT_EQ(dm->documentPaperLength.get(), 4200u);
  }
}

TEST_F(FitToPaper, LastEntryOfTheListIsFound) {
  PsPaperList papers = [](const DEVMODEW&) { return std::vector<PsPaper>{{9, 2100, 2970}, {8, 2970, 4200}}; };
  ExchangeFitToPaper(&param_, papers);
  EXPECT_EQ(out_.documentPaperWidth.get(), 2970u);
  EXPECT_EQ(out_.documentPaperLength.get(), 4200u);
}

TEST_F(FitToPaper, UnlistedPaperTakesThePublicSize) {
  PsPaperList papers = [](const DEVMODEW&) { return std::vector<PsPaper>{{9, 2100, 2970}}; };
  ExchangeFitToPaper(&param_, papers);
  // The list is not empty but lacks paper 8, so the size falls back to the public 2971 by 4201.
  EXPECT_EQ(out_.documentPaperWidth.get(), 2971u);
  EXPECT_EQ(in_.documentPaperLength.get(), 4201u);
}

TEST_F(FitToPaper, CustomPaperAndEmptyListChangeNothingOrOnlyThePapers) {
  public_in_.dmPaperSize.set(32767);
  // Paper 32767 leaves both papers as they were. The list is null here, so the call must also
  // manage without one.
  ExchangeFitToPaper(&param_, nullptr);
  EXPECT_EQ(public_out_.dmPaperSize.get(), 8);
  EXPECT_EQ(out_.documentPaper.get(), 9);

  public_in_.dmPaperSize.set(8);
  // An empty list differs from one that lacks the paper: the papers are still exchanged, but the
  // public size is not taken over.
  ExchangeFitToPaper(&param_, [](const DEVMODEW&) { return std::vector<PsPaper>(); });
  EXPECT_EQ(out_.documentPaper.get(), 8);
  EXPECT_EQ(public_out_.dmPaperSize.get(), 9);
  EXPECT_EQ(out_.documentPaperWidth.get(), 2100u);  // the reset value stays
}

// The paper list comes from the core driver of the printer the public
// DEVMODE names; the document's paper is the last one the driver lists.
TEST_F(FitToPaper, DriverListOfTheNamedPrinter) {
  char tmpl[] = "/tmp/ze_ps_papers_XXXXXX";
  const std::string root = mkdtemp(tmpl);
  ze::files::SetMachineRoot(root.c_str());
  const std::string folder = root + "/printers/Fit Printer";
  ASSERT_TRUE(ze::files::MakeFolders(folder));
  public_in_.dmDeviceName.set(u"Fit Printer");
  EXPECT_TRUE(DriverPaperList(public_in_).empty());  // the driver answers nothing
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the next call reads it.
  std::ofstream(folder + "/devcaps.ini") << "[Papers]\n1=Letter,2159,2794\n9=A4,2100,2970\n8=A3,2970,4200\n";
  const std::vector<PsPaper> papers = DriverPaperList(public_in_);
  ASSERT_EQ(papers.size(), 3u);
  EXPECT_EQ(papers[0].paper, 1);
  EXPECT_EQ(papers[0].width, 2159);
  // Entries keep the order of the file, so index 2 is A3, although 8 is less than 9.
  EXPECT_EQ(papers[2].length, 4200);

  ASSERT_EQ(HandlePsRenderDevMode(OEMDM_MERGE, &param_, DriverPaperList), S_OK);
  EXPECT_EQ(public_out_.dmPaperSize.get(), 9);
  EXPECT_EQ(out_.documentPaper.get(), 8);
  EXPECT_EQ(out_.documentPaperWidth.get(), 2970u);
  EXPECT_EQ(in_.documentPaperLength.get(), 4200u);

  public_in_.dmDeviceName.set(u"No Such Printer");
  EXPECT_TRUE(DriverPaperList(public_in_).empty());
  // The root is process-wide state; it is put back before the folder goes, so that later tests do
  // not resolve paths inside a deleted one.
  ze::files::SetMachineRoot(nullptr);
  ASSERT_EQ(std::system(("rm -rf '" + root + "'").c_str()), 0);
}

}  // namespace

// The PJL texts the monitor sends and the parsers of what printers answer.

#include <gtest/gtest.h>

#include <string>

#include "langmon/status/pjl.h"

namespace {

// Built with an explicit length, so the sequence is taken whole without relying on a terminator.
// The expected requests below are put together from it and compared byte for byte.
const std::string kUelText(kUel, kUelLength);

// Returns whatever records the parser left, even when it reports failure; `found` passes on the
// parser's own verdict for tests that need it.
std::vector<PjlStatusRecord> Parse(const std::string& reply, bool* found = nullptr) {
  std::vector<PjlStatusRecord> records;
  bool ok = ParsePjlStatusReply(reinterpret_cast<const BYTE*>(reply.data()), reply.size(), records);
  if (found) *found = ok;
  return records;
}

}  // namespace

TEST(DeviceId, CommandSetWordsGiveLanguageBits) {
  struct Case {
    const char* name;
    // Ids are matched word by word: STRATAWINDOWS sets no bit of its own here, so
    // "STRATAWINDOWS,STRAT-A" yields kLangStrata alone, while an unknown word such as XYZ adds
    // kLangOther.
    std::string id;
    DWORD bits;
  } cases[] = {
      {"pjl, pclxl before pcl", "MFG:Zepdata;CMD:PJL,PCLXL,PCL;MDL:C500;", kLangPjl | kLangPclXl | kLangPcl},
      // Words are trimmed: a blank after the colon keeps the dialogue.
      {"blank after the colon", "MFG:Zepdata;CMD: PJL,PCL;", kLangPjl | kLangPcl},
      {"long key", "COMMAND SET:PJL,POSTSCRIPT;", kLangPjl | 0x800},
      {"strata before stratawindows", "CMD:STRATAWINDOWS,STRAT-A;", kLangStrata},
      {"unknown word", "CMD:PJL,XYZ;", kLangPjl | kLangOther},
      {"keys are case-sensitive", "cmd:PJL;", 0},
      {"first command set wins", "CMD:PCL;CMD:PJL;", kLangPcl},
      {"no colon ends the parse", "MFG;CMD", 0},
      {"enhanced pcl", "CMD:HP ENHANCED PCL,ESCP;", kLangPcl | 0x400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts from a junk value, so the cases that expect 0 pass only if the parser really writes
    // its output.
    DWORD bits = 0xDEAD;
    DWORD pjl = ParseDeviceIdPjl(c.id, bits);
    EXPECT_EQ(bits, c.bits);
    // The return value is just the PJL bit of the full set: "CMD:PCL;CMD:PJL;" gives kLangPcl in
    // `bits` and 0 here, since the second command set is not read.
    EXPECT_EQ(pjl, c.bits & kLangPjl);
  }
  EXPECT_EQ(ParseDeviceId("MANUFACTURER:Zepdata;CMD:PJL").manufacturer, "Zepdata");
}

TEST(DeviceId, AnIdFillingItsWholeFieldIsParsedWithinIt) {
  // 1024 bytes, no terminator: the parse stops at the field's end.
  std::string id = "CMD:PJL,PCL;MDL:" + std::string(1024 - 16, 'X');
  // The prefix is 16 characters long, so 1008 X's bring the id to exactly 1024 bytes.
  ASSERT_EQ(id.size(), 1024u);
  std::string field = id + "CMD:ZREL;";  // what lies behind must not count
  DWORD bits = 0;
  // The view ends at byte 1024 with neither a terminator nor a closing semicolon, so its length
  // alone marks where the parse must stop.
  ParseDeviceIdPjl(std::string_view(field.data(), 1024), bits);
  EXPECT_EQ(bits, kLangPjl | kLangPcl);
  // 1024 commas after the key separate 1025 empty words. Empty words still count, and the list
  // stops growing at eight.
  std::vector<std::string> words = ParseDeviceId(std::string(1024, ',').insert(0, "CMD:")).commandSet;
  EXPECT_EQ(words.size(), 8u);  // at most eight words
}

TEST(PjlRequests, JobStartRequestAndInquiriesByteForByte) {
  struct Case {
    // An adjustDcs of 1 or 2 adds the same inquiry line and 0 leaves it out. With both values 0
    // the two UELs remain with nothing between them, so the result is not empty.
    DWORD kind, adjustDcs;
    std::string expected;
  } cases[] = {
      {1, 0, kUelText + "@PJL USTATUS DEVICE=ON\n@PJL INFO STATUS\r\n" + kUelText},
      {2, 1, kUelText + "@PJL USTATUS ZEPDEVICE=ON\n@PJL INFO ZEPSTATUS\r\n@PJL DINQUIRE ZEPXFERADJUSTDCS\r\n" + kUelText},
      {0, 2, kUelText + "@PJL DINQUIRE ZEPXFERADJUSTDCS\r\n" + kUelText},
      {0, 0, kUelText + kUelText},
  };
  for (const Case& c : cases) {
    // Labels a failing case by both inputs: kind 2 with adjustDcs 1 shows as 21.
    SCOPED_TRACE(c.kind * 10 + c.adjustDcs);
    BYTE out[256];
    DWORD n = BuildStatusRequest(c.kind, c.adjustDcs, 2, out, sizeof out);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), n), c.expected);
  }
  BYTE out[256];
  EXPECT_EQ(BuildStatusRequest(1, 0, kDocModeChannel, out, sizeof out), 0u);  // a direct channel
  // The request itself is far shorter than 255 bytes, yet the builder wants a buffer of at least
  // 256 and returns 0 for less.
  EXPECT_EQ(BuildStatusRequest(1, 0, 2, out, 255), 0u);
  // An inquiry asks once: it carries the INFO line without the USTATUS line that turns on
  // unsolicited reports.
  DWORD n = BuildStatusInquiry(2, 2, out, sizeof out);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), n), kUelText + "@PJL INFO ZEPSTATUS\r\n" + kUelText);
  EXPECT_EQ(std::string(kAdjustDcsInquiry, kAdjustDcsInquiryLength),
            kUelText + "@PJL DINQUIRE ZEPXFERADJUSTDCS\r\n" + kUelText);
}

TEST(PjlReplies, StatusBlocksFollowTheReplyGrammar) {
  const std::string ready = "@PJL INFO STATUS\r\nCODE=10001\r\nDISPLAY=\"READY\"\r\nONLINE=TRUE\r\n\f";
  bool found = false;
  auto r = Parse(ready, &found);
  ASSERT_TRUE(found);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].mainCode, 10001u);
  EXPECT_EQ(r[0].display, "READY");
  EXPECT_EQ(r[0].online, 1u);
  EXPECT_EQ(r[0].kind, 1u);
  EXPECT_TRUE(r[0].additional.empty());

  struct Case {
    const char* name;
    // CODE, CODE0 and CODE1 all name the main code, so CODE followed by CODE1 is a duplicate and
    // costs the whole block. Secondary codes start at CODE2 and must come after the main one. A
    // final form feed is optional, but the last line needs its LF.
    std::string reply;
    size_t records;
    // Compared only when a record is expected; the 0 in the dropped cases is a filler.
    DWORD main;
  } cases[] = {
      {"four digits drop the block", "@PJL INFO STATUS\r\nCODE=1000\r\nONLINE=TRUE\r\n\f", 0, 0},
      {"six digits drop the block", "@PJL INFO STATUS\r\nCODE=100010\r\nONLINE=TRUE\r\n\f", 0, 0},
      {"blanks and = around the value", "@PJL USTATUS DEVICE\r\nCODE = =10023 \r\nONLINE=FALSE\r\n\f", 1, 10023},
      {"a second main code drops the block", "@PJL INFO STATUS\r\nCODE=10001\r\nCODE1=10002\r\n\f", 0, 0},
      {"an index of 0 is the main code", "@PJL INFO ZEPSTATUS\r\nCODE0=40818\r\n\f", 1, 40818},
      {"usual page lines are skipped", "@PJL USTATUS PAGE\r\n@PJL USTATUS TIMED\r\nCODE=10001\r\n\f", 1, 10001},
      {"no LF before the end", "@PJL INFO STATUS\r\nCODE=10001", 0, 0},
      {"ended without a form feed", "@PJL USTATUS ZEPDEVICE\r\nCODE=10082\r\n", 1, 10082},
      {"an unclosed display drops the block", "@PJL INFO STATUS\r\nCODE=10001\r\nDISPLAY=\"READY\r\n\f", 0, 0},
      {"online in lower case drops the block", "@PJL INFO STATUS\r\nCODE=10001\r\nONLINE=true\r\n\f", 0, 0},
      {"a bare code before ONLINE is ignored", "@PJL INFO STATUS\r\nCODE=10001\r\n10002\r\n\f", 1, 10001},
      {"an index before its code is refused", "@PJL INFO STATUS\r\nCODE2=10023\r\nCODE=10001\r\n\f", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto records = Parse(c.reply);
    // Must be an ASSERT: back() on an empty vector is undefined, so a wrong count has to end the
    // test here.
    ASSERT_EQ(records.size(), c.records);
    if (c.records) {
      EXPECT_EQ(records.back().mainCode, c.main);
    }
  }
}

TEST(PjlReplies, SecondaryAndDetailCodesAndTheirSummary) {
  // Two blocks with the same main code. The first has secondary code 10023 and details 40818 and
  // 40830; the second has only detail 40831, so the summary can show which record each field comes
  // from.
  const std::string reply =
      "junk@PJL USTATUS DEVICE\r\nCODE=40818\r\nDISPLAY=\"TONER\"\r\nCODE2=10023\r\nDISPLAY2=\"BUSY\"\r\n"
      "ONLINE=FALSE\r\n40818\r\n40830\r\n\f"
      "@PJL INFO STATUS\r\nCODE=40818\r\nONLINE=FALSE\r\n40831\r\n\f";
  auto r = Parse(reply);
  ASSERT_EQ(r.size(), 2u);
  ASSERT_EQ(r[0].additional.size(), 3u);
  EXPECT_EQ(r[0].additional[0].index, 2u);
  EXPECT_EQ(r[0].additional[0].display, "BUSY");
  // Bare codes count separately from CODEn lines, so index 2 occurs twice in this record: once for
  // 10023 and once for 40830.
  EXPECT_EQ(r[0].additional[1].index, 1u);  // bare codes number themselves 1, 2, ...
  EXPECT_EQ(r[0].additional[2].index, 2u);
  EXPECT_EQ(r[0].additional[2].code, 40830u);
  PjlStatusSummary s;
  ASSERT_TRUE(SummarizePjlStatus(r, s));
  EXPECT_EQ(s.main, 40818u);
  EXPECT_EQ(s.secondary, 10023u);  // from the last record that has one
  // Zero because the last record has no secondary code, although `secondary` still holds the
  // earlier 10023.
  EXPECT_EQ(s.lastSecondary, 0u);
  // Details come from the last record alone; 40818 and 40830 of the first block are not carried
  // over.
  EXPECT_EQ(s.details, std::vector<DWORD>{40831});
  EXPECT_EQ(s.online, 0u);
  EXPECT_TRUE(s.changedWithin);  // the secondary code went away
}

TEST(PjlReplies, DensityValueAfterItsEcho) {
  struct Case {
    const char* name;
    std::string reply;
    const char* value;  // null: none
  } cases[] = {
      {"value", "@PJL DINQUIRE ZEPXFERADJUSTDCS\r\n12, 3.5\r\n\f", "12, 3.5"},
      {"after other lines", "@PJL INFO STATUS\r\nCODE=10001\r\n@PJL DINQUIRE ZEPXFERADJUSTDCS\r\n7\r\n\f", "7"},
      {"letters in the value", "@PJL DINQUIRE ZEPXFERADJUSTDCS\r\n12a\r\n\f", nullptr},
      {"empty value", "@PJL DINQUIRE ZEPXFERADJUSTDCS\r\n\r\n\f", nullptr},
      {"form feed before the echo ends", "@PJL DIN\fQUIRE ZEPXFERADJUSTDCS\r\n1\r\n", nullptr},
      {"value without CR", "@PJL DINQUIRE ZEPXFERADJUSTDCS\r\n12", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A view owns no bytes; the reply it is parsed from lives in `cases` and so outlasts the
    // comparison.
    std::string_view v;
    bool found = FindAdjustDcsValue(reinterpret_cast<const BYTE*>(c.reply.data()), c.reply.size(), v);
    EXPECT_EQ(found, c.value != nullptr);
    if (c.value) {
      EXPECT_EQ(v, c.value);
    }
  }
}

TEST(PjlReplies, MemoryValues) {
  struct Case {
    const char* name;
    // Selects the echo and the key together: false reads MEMORY= under INFO CONFIG, true reads
    // TOTAL= under INFO MEMORY, so the second case gives 131072 and not the 100 of LARGEST.
    bool available;
    std::string reply;
    // kNoEcho means the awaited answer has not appeared, kInvalid that its echo came but the value
    // is unusable. 99999999999 is invalid because a DWORD ends at 4294967295, whereas an empty
    // value counts as a valid 0.
    MemoryReply result;
    DWORD value;
  } cases[] = {
      {"installed", false, "@PJL INFO CONFIG\r\nIN TRAYS [1 ENUMERATED]\r\nMEMORY=262144\r\n\f", MemoryReply::kValue, 262144},
      {"available", true, "@PJL INFO MEMORY\r\nTOTAL=131072\r\nLARGEST=100\r\n\f", MemoryReply::kValue, 131072},
      {"letters after the digits", false, "@PJL INFO CONFIG\r\nMEMORY=256MB\r\n\f", MemoryReply::kInvalid, 0},
      {"no digits", false, "@PJL INFO CONFIG\r\nMEMORY=\r\n", MemoryReply::kValue, 0},
      {"no echo yet", false, "@PJL INFO STATUS\r\nCODE=10001\r\n\f", MemoryReply::kNoEcho, 0},
      {"ends before its line", false, "@PJL INFO CONFIG\r\nMEMORY=12", MemoryReply::kInvalid, 0},
      {"value too big", false, "@PJL INFO CONFIG\r\nMEMORY=99999999999\r\n", MemoryReply::kInvalid, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DWORD v = 0;
    EXPECT_EQ(ParseMemoryReply(reinterpret_cast<const BYTE*>(c.reply.data()), c.reply.size(), c.available, v), c.result);
    // The value matters only with kValue; in the other cases the table's 0 is a filler.
    if (c.result == MemoryReply::kValue) {
      EXPECT_EQ(v, c.value);
    }
  }
}

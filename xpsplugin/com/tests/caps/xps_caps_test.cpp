/*
 * Checks what OemDeviceCapabilities answers for one registered printer: some capabilities come
 * from the model's own record, others keep the answer the core driver passes in. The fixture
 * registers the printer, builds its default DEVMODE and looks up the model's record; the tests
 * then put their questions through one helper that hands over all of these. Bin lists are built
 * directly from the record with chosen installed options. Tests that need other forms or data file
 * entries set them before they ask.
 */
#include <thread>

#include "platform/spooler/printer_interface.h"
#include "xpsplugin/com/xps_install.h"
#include "xpsplugin/devmode/xps_devmode.h"
#include "xpsplugin/modeldata/tests/xps_fixture.h"
#include "xpsplugin/modeldata/xps_device_options.h"
#include "xpsplugin/modeldata/xps_lookups.h"

namespace {

using ze::testing::kA3Model;

// Holds what each question needs: the printer, both parts of its DEVMODE and the model's record.
class XpsCapsTest : public ze::testing::XpsTest {
 protected:
  void SetUp() override {
    XpsTest::SetUp();
    printer_ = Register("xc9600");
    OEMDMPARAM p{};
    // The printer must be registered by now, as its handle goes into the request. The two output
    // pointers make the defaults land in the members that Ask later passes on.
    p.hPrinter = printer_;
    p.pPublicDMOut = &pub_;
    p.pOEMDMOut = &part_;
    ASSERT_TRUE(BuildDefaultOemDevmode(&p));
    caps_ = XpsGetModelCaps(kA3Model);
    ASSERT_TRUE(caps_);
  }
  // core plays the part of the core driver's own answer and result receives the final one, so a
  // test can choose a core value that differs from the one it expects.
  HRESULT Ask(WORD capability, void* out, DWORD core, DWORD* result) {
    return OemDeviceCapabilities(nullptr, printer_, nullptr, capability, out, &pub_, &part_, core, result);
  }
  // Builds the list twice, once without a buffer, as callers do to learn the size; both calls must
  // give the same count.
  std::vector<SHORT> Bins(WORD sourceOption) {
    XpsDeviceOptions o{};
    o.sourceOption = sourceOption;
    std::vector<WORD> ids(64);
    const DWORD n = BuildBinList(DC_BINS, ids.data(), caps_, o);
    EXPECT_EQ(BuildBinList(DC_BINS, nullptr, caps_, o), n);
    return std::vector<SHORT>(ids.begin(), ids.begin() + n);
  }
  HANDLE printer_ = nullptr;
  DEVMODEW pub_{};
  OemDevmodePart part_{};
  const XpsModelCaps* caps_ = nullptr;
};

TEST_F(XpsCapsTest, BinsInTheirOrderWithTheInstalledTrays) {
  std::vector<SHORT> listed;
  for (LONG i = 0; i < caps_->sources.count.get(); ++i) listed.push_back(XpsGetPaperSourceId(caps_, i));
  auto has = [](const std::vector<SHORT>& v, SHORT id) { return std::find(v.begin(), v.end(), id) != v.end(); };
  // These ids must be in the model's full list, or the checks for their absence below would prove
  // nothing.
  ASSERT_TRUE(has(listed, 7));
  ASSERT_TRUE(has(listed, 259) && has(listed, 260));
  const std::vector<SHORT> none = Bins(0), one = Bins(1);
  EXPECT_EQ(one.front(), 7);  // automatic selection first, wherever the list has it
  EXPECT_FALSE(has(none, 259));
  EXPECT_TRUE(has(one, 259));
  EXPECT_FALSE(has(one, 260));
  // Option 1 adds bin 259 and nothing else; 260 still needs another option.
  EXPECT_EQ(one.size(), none.size() + 1);
  // Names: one 24-character entry per bin, the slot's own answer.
  std::vector<WCHAR> names(24 * 64, 0xFFFF);
  // The buffer was filled with 0xFFFF, so a changed first character shows that a name was really
  // written.
  DWORD result = 0;
  EXPECT_EQ(Ask(DC_BINNAMES, names.data(), 5, &result), S_DEVCAP_OUTPUT_FULL_REPLACEMENT);
  EXPECT_GT(result, 0u);
  EXPECT_NE(names[0], 0xFFFF);
}

TEST_F(XpsCapsTest, TableAnswersAndTheCoresAnswerElsewhere) {
  DWORD result = 0;
  // The core's answer is each time the opposite one: 0 must turn 90 into 270, and 1 must turn 270
  // into 90. An answer merely passed through would fail.
  part_.landscapeNormal.set(0);
  EXPECT_EQ(Ask(DC_ORIENTATION, nullptr, 90, &result), S_OK);
  EXPECT_EQ(result, 270u);
  part_.landscapeNormal.set(1);
  Ask(DC_ORIENTATION, nullptr, 270, &result);
  EXPECT_EQ(result, 90u);
  Ask(DC_PRINTRATEPPM, nullptr, 0, &result);
  EXPECT_EQ(result, 35u);
  Ask(DC_COLORDEVICE, nullptr, 0, &result);
  EXPECT_EQ(result, 1u);
  Ask(DC_COLLATE, nullptr, 0, &result);
  EXPECT_EQ(result, 1u);
  // Here the core's number comes back unchanged, with S_OK and not the replacement code.
  EXPECT_EQ(Ask(DC_COPIES, nullptr, 999, &result), S_OK);
  EXPECT_EQ(result, 999u);
  // Paper names with a core answer of -1: the core's.
  std::vector<WCHAR> names(64 * 4, u'x');
  // The core's -1 means failure, so there are no names to replace and the buffer must stay as it
  // was.
  EXPECT_EQ(Ask(DC_PAPERNAMES, names.data(), 0xFFFFFFFF, &result), S_OK);
  EXPECT_EQ(result, 0xFFFFFFFFu);
  EXPECT_EQ(names[0], u'x');
  // A DEVMODE without this plug-in's part: the core's answer stands.
  OemDevmodePart foreign{};
  EXPECT_EQ(OemDeviceCapabilities(nullptr, printer_, nullptr, DC_ORIENTATION, nullptr, &pub_, &foreign, 90, &result), S_OK);
  EXPECT_EQ(result, 90u);
}

TEST_F(XpsCapsTest, PaperNamesWithoutAFormKeepTheCoresName) {
  // Sizes are in thousandths of a millimetre: 215900 by 279400 is 8.5 by 11 inches. "Odd" is a
  // form that matches none of the model's papers.
  SetForms("xc9600", {{"Letter", 215900, 279400}, {"Odd", 123456, 234567}});
  std::vector<WCHAR> names(64 * 3, 0);
  const std::u16string core[] = {u"Letter", u"Unknown paper", u"Odd"};
  // Each name has a slot of 64 characters, so they start at 0, 64 and 128. The zero fill ends each
  // one.
  for (int i = 0; i < 3; ++i) std::copy(core[i].begin(), core[i].end(), names.begin() + 64 * i);
  DWORD result = 0;
  EXPECT_EQ(Ask(DC_PAPERNAMES, names.data(), 3, &result), S_DEVCAP_OUTPUT_FULL_REPLACEMENT);
  EXPECT_EQ(result, 3u);
  EXPECT_EQ(std::u16string(&names[64]), u"Unknown paper");  // no form of that name
  EXPECT_EQ(std::u16string(&names[128]), u"Odd");           // no paper of that size
}

// A paper the core driver names is shown by the name the model's string
// module gives it, not the data file's.
TEST_F(XpsCapsTest, PaperNamesComeFromTheStringModule) {
  SetKey("ZEXWPAPR.DAT", "VERSION", "Ver", "4");  // the common cache is read again
  SetKey("ZEXWPAPR.DAT", "AllPaper", "AllPaper1", "9,\"A4 of the data file\",0,0x09,2480,3507");
  Attach();
  XpsLoadModelData(kA3Model, nullptr, FALSE);
  // Looked up again so that the test works with the record loaded after the change above.
  caps_ = XpsGetModelCaps(kA3Model);
  ASSERT_TRUE(caps_);
  WCHAR before[64] = {};
  XpsFormatPaperSizeName(caps_, XpsFindPaperSizeIndex(caps_, 9), before, nullptr, 0, 0, FALSE);
  // Proves that the data file's name is in force. Without this, "A4" at the end could have come
  // from that file.
  ASSERT_EQ(std::u16string(before), u"A4 of the data file");
  // The spooler's forms in their order: a form's number is its place.
  SetForms("xc9600", {{"Letter", 215900, 279400}, {"Letter Small", 215900, 279400}, {"Tabloid", 279400, 431800},
                      {"Ledger", 431800, 279400}, {"Legal", 215900, 355600}, {"Statement", 139700, 215900},
                      {"Executive", 184150, 266700}, {"A3", 297000, 420000}, {"A4", 210000, 297000}});
  std::vector<WCHAR> names(64 * 2, 0);
  const std::u16string core[] = {u"Letter", u"A4"};
  for (int i = 0; i < 2; ++i) std::copy(core[i].begin(), core[i].end(), names.begin() + 64 * i);
  DWORD result = 0;
  ASSERT_EQ(Ask(DC_PAPERNAMES, names.data(), 2, &result), S_DEVCAP_OUTPUT_FULL_REPLACEMENT);
  EXPECT_EQ(std::u16string(&names[0]), u"Letter");
  EXPECT_EQ(std::u16string(&names[64]), u"A4");
}

TEST_F(XpsCapsTest, AnsweringNeverWritesTheSharedRecord) {
  // Taken before the threads start and compared after both have joined, so the test's own reads
  // cannot race with them.
  const WORD finisher = caps_->finisherType.get();
  std::thread a([&] {
    for (int i = 0; i < 30; ++i) {
      DWORD r = 0;
      Ask(DC_STAPLE, nullptr, 0, &r);
    }
  });
  std::thread b([&] {
    for (int i = 0; i < 30; ++i) {
      DWORD r = 0;
      Ask(DC_MAXEXTENT, nullptr, 0, &r);
    }
  });
  a.join();
  b.join();
  EXPECT_EQ(caps_->finisherType.get(), finisher);
}

}  // namespace

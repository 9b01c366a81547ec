/*
 * Checks how the settings of a sheet become edges, scales, summary texts and preview messages. The
 * fixture loads a model's data and links an XpsSheetState to its own private part and public
 * DEVMODE, so a test changes those two structures and the functions under test see the change
 * through the pointers. For the refresh test, Page builds a dialog whose preview is replaced by a
 * recording window. That window appends to the global g_sent, which has to be cleared right before
 * the call being measured.
 */
#include <memory>
#include <utility>
#include <vector>

#include "platform/strings/wide.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/dialog_template.h"
#include "xpsplugin/controls/xps_layout_refresh.h"
#include "xpsplugin/modeldata/tests/xps_fixture.h"
#include "xpsplugin/modeldata/xps_lookups.h"

namespace {

using ze::testing::kA3Model;

// Message number with its wParam and lParam, in order of arrival. It is global because the window
// procedure has no pointer to the fixture.
std::vector<std::pair<UINT, std::pair<WPARAM, LPARAM>>> g_sent;
LRESULT CALLBACK Recorder(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  // The bounds enclose the preview's messages and keep out the ordinary window messages sent on
  // creation, text changes and painting.
  if (m >= 0x1100 && m <= 0x1140) g_sent.push_back({m, {wp, lp}});
  return DefWindowProcW(w, m, wp, lp);
}
INT_PTR CALLBACK Host(HWND, UINT m, WPARAM, LPARAM) { return m == WM_INITDIALOG; }

class XpsLayoutRefreshTest : public ze::testing::XpsTest {
 protected:
  // The model data has to be loaded before its capabilities can be asked for. The state gets its
  // own copy of them, but holds only pointers to param_, part_ and pub_, which therefore must live
  // as long as the state is used.
  void SetUp() override {
    XpsTest::SetUp();
    XpsLoadModelData(kA3Model, nullptr, FALSE);
    ASSERT_TRUE(XpsGetModelCaps(kA3Model));
    state_ = std::make_unique<XpsSheetState>();
    state_->modelCaps = *XpsGetModelCaps(kA3Model);
    lstrcpynW(state_->modelName, kA3Model, 32);
    part_.modelName.set(kA3Model);
    // Orientation 1 is portrait and paper size 9 is A4, the base that tests without their own
    // orientation or paper start from.
    pub_.dmOrientation.set(1);
    pub_.dmPaperSize.set(9);
    param_.pOEMDM = &part_;
    param_.pPublicDM = &pub_;
    state_->psParam = &param_;
    strings_ = LoadLibraryW(u"ZEXWS511.DLL");
    state_->stringModule = strings_;
  }
  void TearDown() override {
    // Only a test that called Page has a dialog. It goes before the string module and the base
    // fixture's data are released.
    if (dialog_) DestroyWindow(dialog_);
    FreeLibrary(strings_);
    XpsTest::TearDown();
  }
  // A page with the preview (a recorder) and the three summaries.
  void Page() {
    // The class has to be registered before the dialog is created, since the template finds it by
    // name and creation would otherwise fail.
    WNDCLASSW c{};
    c.lpfnWndProc = Recorder;
    c.lpszClassName = u"ZeXpsPreviewRecorder";
    RegisterClassW(&c);
    ze::ui::DialogTemplate t;
    t.cx = 200;
    t.cy = 100;
    const auto item = [](DWORD id, const char16_t* cls, WORD atom, DWORD style) {
      ze::ui::DialogItem i;
      i.id = id;
      // A class is given either by name or by the ordinal of a system class, so only one of cls
      // and atom is used.
      if (cls) i.window_class = {cls, 0};
      else i.window_class.ordinal = atom;
      i.style = WS_CHILD | WS_VISIBLE | style;
      i.cx = 50;
      i.cy = 10;
      return i;
    };
    t.items = {item(30, u"ZeXpsPreviewRecorder", 0, 0), item(31, nullptr, ZE_CLASS_STATIC, 0),
               item(32, nullptr, ZE_CLASS_STATIC, 0),    item(33, nullptr, ZE_CLASS_STATIC, 0),
               item(812, nullptr, ZE_CLASS_BUTTON, BS_RADIOBUTTON), item(813, nullptr, ZE_CLASS_BUTTON, BS_RADIOBUTTON)};
    bytes_ = ze::ui::BuildDialogTemplate(t);
    dialog_ = CreateDialogIndirectParamW(nullptr, bytes_.data(), nullptr, Host, 0);
    ASSERT_NE(dialog_, nullptr);
  }
  std::u16string Item(int id) {
    WCHAR t[800] = {};
    GetDlgItemTextW(dialog_, id, t, 800);
    return t;
  }
  std::unique_ptr<XpsSheetState> state_;
  OemDevmodePart part_{};
  DEVMODEW pub_{};
  OEMUIPSPARAM param_{};
  HMODULE strings_ = nullptr;
  std::vector<BYTE> bytes_;
  HWND dialog_ = nullptr;
};

TEST_F(XpsLayoutRefreshTest, CellsTurnEdgesAsTheRotationRuleSays) {
  struct Case {
    SHORT orientation;
    int columns, rows;
    SHORT landscapeNormal, portDirect;
    int area;        // bandAreaNup
    DWORD finishing;  // finishingOption
    BOOL unrotated;
    // Edges count 1 to 4 and wrap: a turn adds places and a sum above 4 loses 4. With area 0x14
    // and three places, 4 + 3 = 7 becomes 3; with area 0x12 and half a turn, 2 + 2 = 4.
    int edge, punch, staple;
  };
  // Punch values follow the upper 16 bits of the finishing option, scaled by the turned edge:
  // 0x100000 gives 16, and edge 1 turned to 2 makes it 32; 0x1000001 gives 256, and half a turn to
  // edge 3 makes it 768. The low part holds the staple, so in that last row 1 likewise turns to 3.
  const Case cases[] = {
      {1, 2, 2, 0, 0, 0x11, 0x10000, TRUE, 1, 1, 0},    // 2 x 2 portrait; two holes on the left
      {1, 2, 1, 1, 0, 0x11, 0x100000, FALSE, 2, 32, 0},  // rotated, landscapeNormal 1: left becomes top
      {2, 2, 1, 0, 0, 0x13, 0x1, TRUE, 3, 0, 1},          // 2 x 1 landscape keeps its orientation
      {1, 2, 1, 0, 0, 0x14, 0x1, FALSE, 3, 0, 4},         // rotated the other way: by three places
      {1, 1, 1, 0, 1, 0x12, 0x1000001, TRUE, 4, 768, 3},  // portDirect: half a turn; 256 x edge 3
      {1, 1, 1, 0, 0, 0x15, 0, TRUE, 0, 0, 0},            // no edge code, no finishing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.orientation << " " << c.columns << "x" << c.rows << " area " << c.area);
    pub_.dmOrientation.set(c.orientation);
    part_.nupColumns.set(c.columns);
    part_.nupRows.set(c.rows);
    part_.landscapeNormal.set(c.landscapeNormal);
    part_.portDirect.set(c.portDirect);
    part_.bandAreaNup.set(static_cast<SHORT>(c.area));
    part_.finishingOption.set(c.finishing);
    EXPECT_EQ(XpsIsNupCellUnrotated(state_.get()), c.unrotated);
    // No row expects -1, so an output that is never written fails its comparison. The gutter is
    // only received, not compared.
    int edge = -1, gutter = -1, punch = -1, staple = -1;
    XpsBindingForPreview(state_.get(), &edge, &gutter);
    XpsFinishingForPreview(state_.get(), &punch, &staple);
    EXPECT_EQ(edge, c.edge);
    EXPECT_EQ(punch, c.punch);
    EXPECT_EQ(staple, c.staple);
  }
}

TEST_F(XpsLayoutRefreshTest, FitScaleAndItsZeroLengths) {
  EXPECT_EQ(XpsFitScale(2100, 2970, 2970, 4200), 141);  // A4 on A3
  // 2100 / 2970 is 70.7 percent, so the 70 shows that the scale is cut off, not rounded.
  EXPECT_EQ(XpsFitScale(2970, 4200, 2100, 2970), 70);
  // Unturned, the width alone would limit the scale to 70.
  EXPECT_EQ(XpsFitScale(2970, 2100, 2100, 2970), 100);  // landscape document, portrait paper: turned
  for (auto [W, L] : {std::pair{0, 2970}, {2100, 0}}) EXPECT_EQ(XpsFitScale(W, L, 2970, 4200), -1);
  // The summary shows the fit without a scale for a document of no size.
  part_.fitPageFlags.set(1);
  // 8 is A3, in line with the 2970 x 4200 tenths of a millimetre set below.
  part_.fitPaperSize.set(8);
  part_.fitPaperWidth.set(2970);
  part_.fitPaperLength.set(4200);
  pub_.dmPaperWidth.set(2100);
  pub_.dmPaperLength.set(2970);
  const std::u16string scaled = XpsPaperSizeSummaryText(state_.get(), true);
  EXPECT_NE(scaled.find(u" -> "), std::u16string::npos);
  EXPECT_NE(scaled.find(u"( 141% )"), std::u16string::npos) << ze::Utf16ToUtf8(scaled);
  // A length of 0 makes the fit scale -1, and the summary then leaves out the percentage.
  pub_.dmPaperLength.set(0);
  EXPECT_EQ(XpsPaperSizeSummaryText(state_.get(), true).find(u'%'), std::u16string::npos);
}

TEST_F(XpsLayoutRefreshTest, ThePreviewGetsEverySettingInOrderThenRepaints) {
  Page();
  part_.nupColumns.set(2);
  part_.nupRows.set(1);
  part_.multiPort.set(4);
  part_.bookletFlags.set(0x22);
  part_.enlargeFactor.set(9);
  part_.posterFlags.set(0xC);
  pub_.dmDuplex.set(3);
  // With both sizes 0 the paper can only be found through dmPaperSize, which is still 9 from
  // SetUp.
  pub_.dmPaperWidth.set(0);
  pub_.dmPaperLength.set(0);
  g_sent.clear();
  XpsRefreshLayoutPreview(dialog_, state_.get());
  // 0x111C stands last because it repaints: the preview should have every setting by then.
  const std::vector<UINT> order = {0x1121, 0x111A, 0x1118, 0x1117, 0x1119, 0x111B, 0x1120, 0x111D, 0x111E, 0x111F, 0x1122,
                                   0x112C, 0x112D, 0x1126, 0x1128, 0x1129, 0x112A, 0x112B, 0x112E, 0x112F, 0x1130, 0x1131,
                                   0x111C};
  // Fatal on purpose, as the loop below indexes g_sent by the length of the expected list.
  ASSERT_EQ(g_sent.size(), order.size());
  for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(g_sent[i].first, order[i]) << i;
  // Gives the parameters of the first message with this number, or zeros if there was none.
  const auto at = [&](UINT m) {
    for (const auto& s : g_sent)
      if (s.first == m) return s.second;
    return std::pair<WPARAM, LPARAM>{};
  };
  // A4 portrait from its row (1/300 inch, truncated to 0.1 mm); two
  // columns, one row, order 3 from multiPort 4.
  EXPECT_EQ(LOWORD(at(0x1117).second), 2099);
  EXPECT_EQ(HIWORD(at(0x1117).second), 2969);
  // Without fitting the output sheet is that paper too, whatever sizes
  // the DEVMODE carries (none from the core driver).
  EXPECT_EQ(at(0x1120).second, at(0x1117).second);
  // The low word holds the rows in its high byte and the columns in its low byte: 1 * 256 + 2 =
  // 0x0102. The high word is the order.
  EXPECT_EQ(at(0x111B).second, static_cast<LPARAM>(MAKELONG(0x0102, 3)));
  // dmDuplex counts from 1 and the preview from 0, so 3 is sent as 2.
  EXPECT_EQ(at(0x111E).first, 2u);
  // bookletFlags 0x22 has two bits set, and each of these two messages is expected to carry a 1.
  EXPECT_EQ(at(0x112C).first, 1u);
  EXPECT_EQ(at(0x112D).first, 1u);
  // An enlargeFactor of 9 is a poster of 3 x 3 sheets; the two bits of posterFlags 0xC give the 1
  // in 0x1128 and in 0x1129.
  EXPECT_EQ(at(0x1126).second, static_cast<LPARAM>(MAKELONG(3, 3)));
  EXPECT_EQ(at(0x1128).first, 1u);
  EXPECT_EQ(at(0x1129).first, 1u);
  EXPECT_EQ(at(0x111C).first, 1u);
  // Cover print off: item 33 stays empty; on, the source's name follows.
  XpsShowCoverPrintSummary(dialog_, state_.get());
  EXPECT_EQ(Item(33), u"");
  XpsUpdateSettingsSummary(dialog_, state_.get(), 0x1);
  const std::u16string summary = Item(32);
  // Three line breaks, so four lines of summary.
  EXPECT_EQ(std::count(summary.begin(), summary.end(), u'\n'), 3) << ze::Utf16ToUtf8(summary);
}

}  // namespace

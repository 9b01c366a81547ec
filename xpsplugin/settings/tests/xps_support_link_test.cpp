/*
 * Checks the support link on a settings page: when it shows, what it opens, which cursor it gets
 * and how it is painted. Open() writes the link's name and address into the printer's capability
 * file and then builds a one-item dialog page, so the file is complete before SetUpSupportLink
 * looks at it. The cursor function gets only the page, which is why the page has to carry its
 * sheet state. Shell calls are recorded so that the test can inspect them.
 */
#include <memory>
#include <string>

#include "platform/ui/controls.h"
#include "platform/ui/cursor.h"
#include "platform/ui/dialog.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/shell_execute.h"
#include "xpsplugin/modeldata/tests/xps_fixture.h"
#include "xpsplugin/modeldata/xps_capability.h"
#include "xpsplugin/settings/xps_sheet_state.h"
#include "xpsplugin/settings/xps_support_link.h"

namespace {

constexpr const WCHAR* kModel = u"ZEPHYR XC9600 XPS";

// Keeps the sheet state, passed as the creation parameter, in DWLP_USER, where code that has only
// the window can find it.
INT_PTR CALLBACK KeepState(HWND dialog, UINT message, WPARAM, LPARAM lParam) {
  if (message == WM_INITDIALOG) SetWindowLongPtrW(dialog, DWLP_USER, lParam);
  return message == WM_INITDIALOG;
}

class XpsSupportLinkTest : public ze::testing::XpsTest {
 protected:
  void TearDown() override {
    // The page holds a raw pointer to the sheet state, so it is destroyed while the state still
    // exists.
    if (page_) DestroyWindow(page_);
    ze::system::RecordShellExecute(false);
    XpsTest::TearDown();
  }
  // A page with the link item, its sheet record naming the printer.
  void Open(const char* linkName, const char* url) {
    // The printer is registered once and reused when a test opens several pages.
    if (!param_.hPrinter) param_.hPrinter = Register("xc9600");
    WCHAR cap[260] = {};
    ASSERT_TRUE(XpsFindCapabilityFile(param_.hPrinter, cap));
    const std::u16string name = linkName ? ze::Utf8ToUtf16(linkName) : u"", address = url ? ze::Utf8ToUtf16(url) : u"";
    // A null value deletes the key, so a name or address from the case before can't linger in the
    // file.
    WritePrivateProfileStringW(u"XC9600", u"TabLinkName", linkName ? name.c_str() : nullptr, cap);
    WritePrivateProfileStringW(u"XC9600", u"TabURL", url ? address.c_str() : nullptr, cap);
    state_ = std::make_unique<XpsSheetState>();
    state_->psParam = &param_;
    std::char_traits<char16_t>::copy(state_->modelName, kModel, std::char_traits<char16_t>::length(kModel) + 1);
    ze::ui::DialogTemplate t;
    t.style = WS_CHILD;
    t.cx = 200;
    t.cy = 100;
    ze::ui::DialogItem link;
    link.id = kSupportLinkItem;
    link.window_class.ordinal = ZE_CLASS_STATIC;
    link.style = WS_CHILD | WS_VISIBLE;
    link.cx = 80;
    link.cy = 10;
    t.items.push_back(link);
    const std::vector<BYTE> bytes = ze::ui::BuildDialogTemplate(t);
    page_ = CreateDialogIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data()), nullptr, KeepState,
                                       reinterpret_cast<LPARAM>(state_.get()));
    ASSERT_NE(page_, nullptr);
  }
  std::u16string LinkText() {
    WCHAR text[64] = {};
    GetDlgItemTextW(page_, kSupportLinkItem, text, 64);
    return text;
  }
  OEMUIPSPARAM param_{};
  std::unique_ptr<XpsSheetState> state_;
  HWND page_ = nullptr;
};

TEST_F(XpsSupportLinkTest, ShownOnlyWithBothKeysAndOpensTheAddressAsData) {
  struct Case {
    const char *name, *url;
    bool shown;
  };
  // The URL carries shell metacharacters: it must reach ShellExecuteW whole,
  // as the file, with no parameters.
  const std::string url = "http://support.example/xc9600?a=1&b=\"2\"";
  for (const Case& c : {Case{"Support site", url.c_str(), true}, Case{nullptr, url.c_str(), false},
                        Case{"Support site", nullptr, false}}) {
    SCOPED_TRACE(c.name ? c.name : "no name");
    Open(c.name, c.url);
    SetUpSupportLink(page_, param_.hPrinter, kModel);
    HWND link = GetDlgItem(page_, kSupportLinkItem);
    EXPECT_EQ(IsWindowVisible(link) != FALSE, c.shown);
    EXPECT_EQ(IsWindowEnabled(link) != FALSE, c.shown);
    if (c.shown) {
      EXPECT_EQ(LinkText(), u"Support site");
    }

    ze::system::RecordShellExecute(true);
    const INT_PTR opened = OpenSupportLink(page_, param_.hPrinter, kModel);
    const auto calls = ze::system::TakeShellCalls();
    // Opening depends on the address alone: the case without a name hides the link, yet the call
    // still succeeds. ShellExecuteW reports success with a value above 32.
    if (c.url) {
      EXPECT_GT(opened, 32);
      ASSERT_EQ(calls.size(), 1u);
      EXPECT_EQ(calls[0].file, ze::Utf8ToUtf16(url));
      EXPECT_TRUE(calls[0].parameters.empty());
      EXPECT_EQ(calls[0].show, SW_SHOWNORMAL);
    } else {
      EXPECT_EQ(opened, 0);
      EXPECT_TRUE(calls.empty());
    }

    // The hand over the link only where there is an address to open.
    SetCursor(nullptr);
    // Cursor and result are cleared first, so that a hand left by an earlier case can't pass for a
    // new one.
    SetWindowLongPtrW(page_, DWLP_MSGRESULT, 0);
    EXPECT_EQ(SetSupportLinkCursor(page_), c.url ? 1 : 0);
    EXPECT_EQ(GetCursor(), c.url ? LoadCursorW(nullptr, IDC_HAND) : nullptr);
    // A dialog procedure hands back the result of WM_SETCURSOR through DWLP_MSGRESULT; TRUE there
    // stops further handling, which could put another cursor in place.
    EXPECT_EQ(GetWindowLongPtrW(page_, DWLP_MSGRESULT), c.url ? TRUE : FALSE);
    DestroyWindow(page_);
    page_ = nullptr;
  }
}

TEST_F(XpsSupportLinkTest, PaintsBlueOnATransparentBackground) {
  Open("Support site", "http://support.example/");
  SetUpSupportLink(page_, param_.hPrinter, kModel);
  HDC dc = CreateCompatibleDC(nullptr);
  EXPECT_EQ(PaintSupportLink(dc), reinterpret_cast<HBRUSH>(GetStockObject(NULL_BRUSH)));
  // SetTextColor and SetBkMode return the previous setting, so replacing the values is how the
  // test reads what the paint function chose.
  EXPECT_EQ(SetTextColor(dc, 0), RGB(0, 0, 255));
  EXPECT_EQ(SetBkMode(dc, OPAQUE), TRANSPARENT);
  DeleteDC(dc);
}

}  // namespace

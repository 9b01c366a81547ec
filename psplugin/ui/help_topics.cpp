/*
 * Answers help requests for the plug-in's controls from a single table of control ids and topics.
 * The ranges are expanded once into the flat, zero-ended list that the help functions take, and
 * AnswerPsContextHelp passes that list on to a popup from Windows 6 on, or to WinHelp before it.
 * ShowTitleHelpButton makes the same split by Windows version for the title bar button.
 */
#include "psplugin/ui/help_topics.h"

#include <vector>

#include "platform/ui/help.h"
#include "psplugin/ui/ui_state.h"

namespace {

// Both ends belong to the range, so a single control has the same id twice.
struct Range {
  int first, last;
  DWORD help;
};

// Job Options; Overlays and Define Overlays; the three watermark dialogs;
// the Colour page; Advanced, Office Color and Graphics Pro. Shared buttons
// first: OK, Cancel, Default.
constexpr Range kRanges[] = {
    {1, 1, 3}, {2, 2, 4}, {10000, 10000, 1},
    {1500, 1501, 852}, {1545, 1547, 852}, {1558, 1558, 825}, {1549, 1550, 836}, {1507, 1507, 819}, {1508, 1511, 864},
    {1512, 1512, 865}, {1513, 1515, 806}, {1518, 1518, 807}, {1531, 1534, 810}, {1535, 1535, 811}, {1536, 1536, 844},
    {1537, 1537, 814}, {1559, 1559, 830}, {1809, 1809, 819}, {1810, 1812, 806}, {1813, 1813, 807}, {1814, 1817, 810},
    {1050, 1050, 1105}, {1051, 1061, 1103}, {1100, 1114, 1103},
    {1401, 1401, 1001}, {1403, 1403, 1002}, {1402, 1402, 1003}, {1404, 1404, 1004}, {1437, 1437, 1005},
    {1436, 1436, 1006}, {1448, 1448, 1007}, {1400, 1400, 1021}, {1411, 1411, 1021}, {1412, 1414, 1022},
    {1415, 1417, 1023}, {1445, 1447, 1023}, {1418, 1418, 1024}, {1419, 1419, 1025}, {1438, 1442, 1026},
    {1430, 1430, 1027}, {1443, 1444, 1027}, {1431, 1434, 1027}, {1421, 1422, 1027}, {1450, 1452, 1051},
    {1453, 1455, 1052}, {1456, 1458, 1053},
    {1600, 1600, 1754}, {1605, 1605, 1754}, {1601, 1601, 1755}, {1606, 1606, 1755}, {1602, 1602, 1756},
    {1607, 1607, 1756}, {1603, 1603, 1757}, {1608, 1608, 1757}, {1604, 1604, 1759}, {1609, 1609, 1759},
    {1610, 1610, 1751}, {1616, 1616, 1752}, {1614, 1614, 1753}, {1617, 1617, 1750}, {1590, 1591, 850},
    {1592, 1592, 851}, {1613, 1613, 1307}, {1618, 1618, 1307}, {1392, 1392, 839}, {1215, 1215, 1354},
    {1300, 1300, 1354}, {1301, 1301, 1351}, {1302, 1302, 1352}, {1303, 1304, 1353}, {1305, 1305, 1356},
    {1307, 1307, 1359}, {1200, 1200, 1778}, {1282, 1282, 1778}, {1266, 1266, 1778}, {1211, 1211, 1303},
    {1260, 1260, 1303}, {1214, 1214, 1305}, {1253, 1256, 1401}, {1267, 1268, 1403}, {1651, 1651, 1773},
    {1652, 1652, 1774}, {1653, 1653, 1775}, {1654, 1654, 1776}, {1655, 1655, 1777}, {1656, 1656, 1760},
    {1657, 1658, 1762}, {1681, 1682, 1761}, {1680, 1680, 1763}, {1684, 1684, 1764}, {1677, 1677, 1765},
    {1690, 1691, 1766}, {1659, 1659, 1767}, {1661, 1662, 1767}, {1663, 1664, 1768}, {1665, 1665, 1769},
    {1660, 1660, 1769}, {1668, 1669, 1769}, {1666, 1667, 1770}, {1676, 1676, 1781}, {1695, 1698, 1772},
};

}  // namespace

const ContextHelpId* PsHelpTopicTable() {
  // Built on the first call and never changed afterwards, so the pointer returned stays valid for
  // later calls and for help functions that keep reading it.
  static const std::vector<ContextHelpId> table = [] {
    std::vector<ContextHelpId> t;
    for (const Range& r : kRanges)
      for (int id = r.first; id <= r.last; ++id) t.push_back({id, r.help});
    // The table is passed on without a length; this pair is what stops a lookup for an unlisted
    // control.
    t.push_back({0, 0});
    return t;
  }();
  return table.data();
}

bool AnswerPsContextHelp(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message != WM_HELP && message != WM_CONTEXTMENU) return false;
  const PsUiState& ui = UiState();
  // True although nothing is shown: the message counts as answered, so the caller does not pass it
  // on for other handling.
  if (!ui.winHelpUsable || ui.helpFilePath.empty()) return true;
  if (ui.isWindows6OrLater) return AnswerContextHelp(message, wparam, lparam, PsHelpTopicTable(), ui.helpFilePath.c_str());
  HWND control = nullptr;
  // The two messages name their control differently: WM_HELP in the HELPINFO behind lparam,
  // WM_CONTEXTMENU as the window handle in wparam.
  if (message == WM_HELP) {
    const auto* h = reinterpret_cast<const HELPINFO*>(lparam);
    control = h ? static_cast<HWND>(h->hItemHandle) : nullptr;
  } else {
    control = reinterpret_cast<HWND>(wparam);
  }
  // A request that names no control window is not one for a control.
  if (!control || control == reinterpret_cast<HWND>(-1)) return true;
  // Both commands take the address of the whole table; WinHelp looks up the control's id in it by
  // itself.
  WinHelpW(control, ui.helpFilePath.c_str(), message == WM_HELP ? HELP_WM_HELP : HELP_CONTEXTMENU,
           reinterpret_cast<ULONG_PTR>(PsHelpTopicTable()));
  return true;
}

void ShowTitleHelpButton(HWND dialog) {
  // The current style is read first so that only the help bit changes and the dialog's other
  // extended styles stay.
  const LONG_PTR style = GetWindowLongPtrW(dialog, GWL_EXSTYLE);
  SetWindowLongPtrW(dialog, GWL_EXSTYLE,
                    UiState().isWindows6OrLater ? style & ~static_cast<LONG_PTR>(WS_EX_CONTEXTHELP)
                                                : style | WS_EX_CONTEXTHELP);
}

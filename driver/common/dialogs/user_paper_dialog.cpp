#include "driver/common/dialogs/user_paper_dialog.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "driver/common/dialogs/free_size.h"
#include "driver/common/dialogs/warning.h"
#include "driver/core/device_options.h"
#include "driver/core/language.h"
#include "driver/core/lookups.h"
#include "driver/core/model_layout.h"
#include "driver/core/user_papers.h"
#include "platform/memory/memory.h"
#include "platform/ui/controls.h"
#include "platform/ui/input_method.h"
#include "platform/ui/message_box.h"

namespace {

constexpr int kList = 2010, kName = 2012, kWidth = 2014, kHeight = 2016, kLimits = 2020, kMm = 2031, kInch = 2032,
              kPlain = 2041, kEnvelope = 2042, kAdd = 2050, kReplace = 2051, kDelete = 2052;
constexpr LONG kHeader = 12, kFirstSlots = 32, kMoreSlots = 16;

std::u16string NameOf(const ze::LeText<40>& t) {
  WCHAR text[40] = {};
  t.copy(text, 40);
  return text;
}

struct Limits {
  LONG minW, maxW, minH, maxH;
};

struct Dialog {
  UserPaperRequest* request;
  UserPaperStore store{sizeof(UserPaperRecord)};
  std::vector<WORD> deleted;
  UserPaperRecord working{}, backup{};
  unsigned mask = 0;  // the fields the user typed in since the paper was loaded or stored
  bool warning = false;
};

LONG HeightToInch(const Dialog& d, LONG mm) {
  return d.request->strataForm ? TenthMmToHundredthInch(mm) : HeightToHundredthInch(mm);
}
LONG HeightToMm(const Dialog& d, LONG inch) {
  return d.request->strataForm ? HundredthInchToTenthMm(inch) : HeightToTenthMm(inch);
}

// The user paper list through the module's own query when it has one.
WORD Query(const Dialog& d, WORD operation, WORD* out, WORD id) {
  const UserPaperRequest& q = *d.request;
  return q.query ? q.query(operation, out, id, q.strings) : QueryUserPaperList(q.caps, operation, out, id, q.strings);
}

Limits MmLimits(const Dialog& d) {
  const SizeLimits* l = d.request->caps ? GetCustomSizeLimits(d.request->caps) : d.request->limits;
  if (!l) return {762, 3280, 1270, 12000};
  return {l->minWidthMm.get(), l->maxWidthMm.get(), l->minHeightMm.get(), l->maxHeightMm.get()};
}
Limits InchLimits(const Dialog& d) {
  const Limits m = MmLimits(d);
  return {TenthMmToHundredthInch(m.minW), TenthMmToHundredthInch(m.maxW), TenthMmToHundredthInch(m.minH),
          TenthMmToHundredthInch(m.maxH)};
}

std::u16string Text(HWND dialog, int id, int chars) {
  std::u16string t(static_cast<size_t>(chars) + 1, u'\0');
  const int n = GetDlgItemTextW(dialog, id, t.data(), chars + 1);
  t.resize(static_cast<size_t>(std::max(0, n)));
  return t;
}

void ShowValue(HWND dialog, int id, LONG value, bool inch) { ShowSizeEdit(dialog, id, value, inch); }
LONG ReadValue(HWND dialog, int id, bool inch) { return ReadSizeEdit(dialog, id, inch); }

void ShowLimits(HWND dialog, const Dialog& d, bool inch) {
  const Limits l = inch ? InchLimits(d) : MmLimits(d);
  const LONG values[4] = {l.maxH, l.minH, l.maxW, l.minW};
  for (int k = 0; k < 4; ++k) ShowValue(dialog, kLimits + k, values[k], inch);
}

void ShowRecord(HWND dialog, Dialog& d) {
  const bool inch = d.working.inch.get() != 0;
  SetDlgItemTextW(dialog, kName, NameOf(d.working.name).c_str());
  SendDlgItemMessageW(dialog, kName, EM_SETMODIFY, FALSE, 0);
  ShowValue(dialog, kWidth, inch ? TenthMmToHundredthInch(d.working.width.get()) : d.working.width.get(), inch);
  ShowValue(dialog, kHeight, inch ? HeightToInch(d, d.working.length.get()) : d.working.length.get(), inch);
  ShowLimits(dialog, d, inch);
  CheckRadioButton(dialog, kMm, kInch, inch ? kInch : kMm);
  CheckRadioButton(dialog, kPlain, kEnvelope, d.working.envelope.get() ? kEnvelope : kPlain);
}

// The list text: name, width and height in the paper's unit, the unit.
std::u16string DisplayText(const Dialog& d, const UserPaperRecord& r) {
  const bool inch = r.inch.get() != 0;
  WCHAR w[16] = {}, h[16] = {}, unit[32] = {};
  const int unitChars = d.request->strataForm ? 16 : 32;
  FormatFixedPoint(w, static_cast<DWORD>(inch ? TenthMmToHundredthInch(r.width.get()) : r.width.get()), inch ? 2 : 1);
  FormatFixedPoint(h, static_cast<DWORD>(inch ? HeightToInch(d, r.length.get()) : r.length.get()), inch ? 2 : 1);
  LoadResString(d.request->strings, inch ? 2903 : 2902, unit, unitChars);
  return NameOf(r.name) + u" " + w + u" x " + h + unit;
}

LRESULT ListCount(HWND dialog) { return SendDlgItemMessageW(dialog, kList, LB_GETCOUNT, 0, 0); }

void EnableEdits(HWND dialog, bool add, bool replace) {
  EnableWindow(GetDlgItem(dialog, kAdd), add ? TRUE : FALSE);
  EnableWindow(GetDlgItem(dialog, kReplace), replace ? TRUE : FALSE);
}

bool LoadPaper(Dialog& d, SHORT id, UserPaperRecord& out) {
  if (d.store.Find(reinterpret_cast<BYTE*>(&out), id) == 0) return true;
  WORD words[45] = {};
  if (Query(d, 7 | kQueryNoFilter, words, static_cast<WORD>(id)) == 0xFFFF)
    return false;
  std::memcpy(&out, words, sizeof out);
  return true;
}

void SelectEntry(HWND dialog, Dialog& d, LRESULT at) {
  SendDlgItemMessageW(dialog, kList, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
  const auto id = static_cast<SHORT>(SendDlgItemMessageW(dialog, kList, LB_GETITEMDATA, static_cast<WPARAM>(at), 0));
  if (LoadPaper(d, id, d.working)) d.backup = d.working;
  ShowRecord(dialog, d);
  d.mask = 0;
  EnableEdits(dialog, false, false);
  EnableWindow(GetDlgItem(dialog, kDelete), TRUE);
}

bool NameTaken(const Dialog& d, const std::u16string& name) {
  const ModelCaps* caps = d.request->caps;
  std::vector<std::u16string> rows = d.request->modelPaperNames;
  for (LONG i = 0; caps && i < caps->papers.count.get(); ++i) {
    WCHAR text[128] = {};
    LoadPaperSizeName(d.request->strings, caps, i, text, sizeof text);
    rows.push_back(text);
  }
  for (const std::u16string& row : rows)
    if (row.substr(0, row.find(u' ')) == name) return true;
  for (const auto& r : d.store.Held())
    if (NameOf(reinterpret_cast<const UserPaperRecord*>(r.data())->name) == name) return true;
  WORD count[2] = {};
  Query(d, 1 | kQueryNoFilter, count, 0);
  std::vector<WORD> ids(static_cast<size_t>(count[0]) + 1, 0);
  const WORD n = Query(d, 2 | kQueryNoFilter, ids.data(), 0);
  for (size_t k = 0; k < std::min<size_t>(n == 0xFFFF ? 0 : n, count[0]); ++k) {
    if (std::find(d.deleted.begin(), d.deleted.end(), ids[k]) != d.deleted.end()) continue;
    WORD words[45] = {};
    if (Query(d, 7 | kQueryNoFilter, words, ids[k]) == 0xFFFF) continue;
    if (NameOf(reinterpret_cast<const UserPaperRecord*>(words)->name) == name) return true;
  }
  return false;
}

enum Check : unsigned { kCheckName = 1, kCheckWidth = 2, kCheckHeight = 4, kNoShapeRule = 0x400 };

int Warn(HWND dialog, Dialog& d, UINT text, int focus, int result) {
  d.warning = true;
  ShowDialogWarning(dialog, d.request->strings, text, focus);
  d.warning = false;
  return result;
}

// 0 accepted, 1 name, 2 width, 3 height, 4 shape; the record takes what
// was read only when everything passes.
int Validate(HWND dialog, Dialog& d, unsigned flags) {
  UserPaperRecord r = d.working;
  if (flags & kCheckName) {
    const std::u16string name = Text(dialog, kName, 37);
    if (name.find(u',') != std::u16string::npos) return Warn(dialog, d, 1907, kName, 1);
    if (name.empty() || NameTaken(d, name)) return Warn(dialog, d, 1908, kName, 1);
    r.name.set(name.c_str());
  }
  const bool inch = IsDlgButtonChecked(dialog, kInch) == BST_CHECKED;
  r.inch.set(inch ? 1 : 0);
  const Limits mm = MmLimits(d), in = InchLimits(d);
  bool widthInside = true;
  if (flags & kCheckWidth) {
    const LONG v = ReadValue(dialog, kWidth, inch);
    widthInside = v >= in.minW && v <= in.maxW;
    LONG w = inch ? HundredthInchToTenthMm(v) : v;
    if (inch && widthInside) w = std::clamp(w, mm.minW, mm.maxW);
    r.width.set(static_cast<WORD>(w));
  }
  if (flags & kCheckHeight) {
    const LONG v = ReadValue(dialog, kHeight, inch);
    LONG h = inch ? HeightToMm(d, v) : v;
    // The Strata form converts a height on a unit switch without the clamp.
    const bool clamp = !(d.request->strataForm && (flags & kNoShapeRule));
    if (clamp && inch && widthInside && v >= in.minH && v <= in.maxH) h = std::clamp(h, mm.minH, mm.maxH);
    r.length.set(static_cast<WORD>(h));
  }
  if (r.width.get() < mm.minW || r.width.get() > mm.maxW) return Warn(dialog, d, 1905, kWidth, 2);
  if (r.length.get() < mm.minH || r.length.get() > mm.maxH) return Warn(dialog, d, 1906, kHeight, 3);
  const bool wide = d.request->caps ? (d.request->caps->flags.get() & kCapWideUserDefinePaper) != 0 : d.request->widerThanLong;
  if (!(flags & kNoShapeRule) && !wide && r.width.get() > r.length.get()) return Warn(dialog, d, 1904, kWidth, 4);
  d.working = r;
  return 0;
}

void AfterStore(HWND dialog, Dialog& d) {
  d.backup = d.working;
  d.mask = 0;
  EnableEdits(dialog, false, false);
  EnableWindow(GetDlgItem(dialog, kDelete), TRUE);
  SetFocus(GetDlgItem(dialog, IDOK));
}

void OnAdd(HWND dialog, Dialog& d) {
  if (ListCount(dialog) >= d.request->maxPapers) {
    Warn(dialog, d, 1916, 0, 0);
    return;
  }
  const LRESULT was = SendDlgItemMessageW(dialog, kList, LB_GETCURSEL, 0, 0);
  const UserPaperRecord keep = d.working;
  if (Validate(dialog, d, kCheckName | kCheckWidth | kCheckHeight) != 0) {
    d.working = keep;
    if (was >= 0) SendDlgItemMessageW(dialog, kList, LB_SETCURSEL, static_cast<WPARAM>(was), 0);
    return;
  }
  const SHORT id = d.store.Op(2, reinterpret_cast<BYTE*>(&d.working));
  if (id == 0) {  // the store could not grow: nothing added
    Warn(dialog, d, 1916, 0, 0);
    d.working = keep;
    return;
  }
  d.working.id.set(static_cast<WORD>(id));
  const std::u16string text = DisplayText(d, d.working);
  const LRESULT at = SendDlgItemMessageW(dialog, kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  SendDlgItemMessageW(dialog, kList, LB_SETITEMDATA, static_cast<WPARAM>(at), id);
  SendDlgItemMessageW(dialog, kList, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
  AfterStore(dialog, d);
}

void OnReplace(HWND dialog, Dialog& d) {
  const LRESULT at = SendDlgItemMessageW(dialog, kList, LB_GETCURSEL, 0, 0);
  if (at < 0) return;
  // Only what the user typed is read again: a size shown rounded in inches
  // would otherwise come back a tenth of a millimetre off.
  unsigned flags = d.mask & (kCheckWidth | kCheckHeight);
  if ((d.mask & kCheckName) && Text(dialog, kName, 37) != NameOf(d.backup.name)) flags |= kCheckName;
  const UserPaperRecord keep = d.working;
  if (Validate(dialog, d, flags) != 0) {
    d.working = keep;
    return;
  }
  if (std::memcmp(&d.working, &d.backup, sizeof d.working) != 0 &&
      d.store.Op(1, reinterpret_cast<BYTE*>(&d.working)) == 0) {
    Warn(dialog, d, 1916, 0, 0);
    d.working = keep;
    return;
  }
  const std::u16string text = DisplayText(d, d.working);
  SendDlgItemMessageW(dialog, kList, LB_DELETESTRING, static_cast<WPARAM>(at), 0);
  SendDlgItemMessageW(dialog, kList, LB_INSERTSTRING, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text.c_str()));
  SendDlgItemMessageW(dialog, kList, LB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<SHORT>(d.working.id.get()));
  SendDlgItemMessageW(dialog, kList, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
  AfterStore(dialog, d);
}

void OnDelete(HWND dialog, Dialog& d) {
  const LRESULT at = SendDlgItemMessageW(dialog, kList, LB_GETCURSEL, 0, 0);
  if (at < 0) return;
  WCHAR ask[256] = {}, caption[128] = {};
  if (LoadResString(d.request->strings, 3800, ask, 256) > 0) {
    LoadResString(d.request->strings, 3801, caption, 128);
    if (MessageBoxW(dialog, ask, caption, MB_YESNO | MB_ICONWARNING) != IDYES) return;
  }
  const auto id = static_cast<SHORT>(SendDlgItemMessageW(dialog, kList, LB_GETITEMDATA, static_cast<WPARAM>(at), 0));
  SendDlgItemMessageW(dialog, kList, LB_DELETESTRING, static_cast<WPARAM>(at), 0);
  if (id < 0) {
    UserPaperRecord r{};
    r.id.set(static_cast<WORD>(id));
    d.store.Op(3, reinterpret_cast<BYTE*>(&r));
  } else {
    d.deleted.push_back(static_cast<WORD>(id));
  }
  const LRESULT left = ListCount(dialog);
  if (left <= 0) {
    d.working = UserPaperRecord{};
    d.backup = d.working;
    for (int e : {kName, kWidth, kHeight}) {
      SetDlgItemTextW(dialog, e, u"");
      SendDlgItemMessageW(dialog, e, EM_SETMODIFY, FALSE, 0);
    }
    EnableWindow(GetDlgItem(dialog, kDelete), FALSE);
    EnableWindow(GetDlgItem(dialog, kReplace), FALSE);
    SendDlgItemMessageW(dialog, kList, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    SetFocus(GetDlgItem(dialog, IDOK));
  } else {
    const bool replace = IsWindowEnabled(GetDlgItem(dialog, kReplace));
    SelectEntry(dialog, d, std::min(at, left - 1));
    EnableWindow(GetDlgItem(dialog, kReplace), replace ? TRUE : FALSE);
  }
  EnableWindow(GetDlgItem(dialog, kAdd), FALSE);
  d.mask = 0;
}

void OnUnit(HWND dialog, Dialog& d, int id) {
  const bool wasInch = d.working.inch.get() != 0;
  if (d.warning || wasInch == (id == kInch)) return;
  const UserPaperRecord keep = d.working;
  const bool inch = id == kInch;
  // Nothing typed yet: the Strata form takes the unit as it is.
  if (d.request->strataForm && Text(dialog, kWidth, 7).empty() && Text(dialog, kHeight, 7).empty()) {
    CheckRadioButton(dialog, kMm, kInch, id);
    d.working.inch.set(inch ? 1 : 0);
    ShowLimits(dialog, d, inch);
    if (ListCount(dialog) > 0) EnableWindow(GetDlgItem(dialog, kReplace), TRUE);
    return;
  }
  // The sizes are checked in the unit still shown (an auto radio may
  // already show the new one).
  CheckRadioButton(dialog, kMm, kInch, wasInch ? kInch : kMm);
  if (Validate(dialog, d, (d.mask & (kCheckWidth | kCheckHeight)) | kNoShapeRule) != 0) {
    d.working = keep;
    return;
  }
  d.working.inch.set(inch ? 1 : 0);
  CheckRadioButton(dialog, kMm, kInch, id);
  ShowValue(dialog, kWidth, inch ? TenthMmToHundredthInch(d.working.width.get()) : d.working.width.get(), inch);
  ShowValue(dialog, kHeight, inch ? HeightToInch(d, d.working.length.get()) : d.working.length.get(), inch);
  ShowLimits(dialog, d, inch);
  if (ListCount(dialog) > 0) EnableWindow(GetDlgItem(dialog, kReplace), TRUE);
}

void OnOk(HWND dialog, Dialog& d) {
  const LRESULT n = ListCount(dialog);
  // The order list: without it the caller would store nothing, so the
  // dialog stays open.
  HGLOBAL order = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<SIZE_T>(4 * (std::max<LRESULT>(n, 0) + 1)));
  if (!order) {
    Warn(dialog, d, 1917, 0, 0);
    return;
  }
  GlobalFree(order);
  PaperListResult& r = *d.request->result;
  r.finalIds.clear();
  for (LRESULT i = 0; i < n; ++i)
    r.finalIds.push_back(static_cast<SHORT>(SendDlgItemMessageW(dialog, kList, LB_GETITEMDATA, static_cast<WPARAM>(i), 0)));
  r.edited = d.store.Held();
  r.deleted = d.deleted;
  EndDialog(dialog, IDOK);
}

void Init(HWND dialog, Dialog& d) {
  UserPaperRequest& q = *d.request;
  WCHAR title[128] = {};
  LoadResString(q.strings, 2204, title, 128);
  SetWindowTextW(dialog, title);
  SendMessageW(dialog, WM_SETFONT, q.font, 0);
  static const struct {
    int id;
    UINT text;
  } kTexts[] = {{2011, 2916}, {2013, 2900}, {2015, 2901}, {2030, 2904}, {kMm, 2902},      {kInch, 2903},
                {2040, 2912}, {kPlain, 2910}, {kEnvelope, 2911}, {kAdd, 2913}, {kReplace, 2915}, {kDelete, 2914},
                {2741, 2909}, {IDOK, 2210},  {IDCANCEL, 2211}};
  for (const auto& t : kTexts) {
    WCHAR text[128] = {};
    if (GetDlgItem(dialog, t.id) && LoadResString(q.strings, t.text, text, 128) > 0) SetDlgItemTextW(dialog, t.id, text);
  }
  const bool envelopes = q.caps ? FindPaperSizeIndex(q.caps, 264) >= 0 : q.envelopes;
  for (int id : {2040, kPlain, kEnvelope}) ShowWindow(GetDlgItem(dialog, id), envelopes ? SW_SHOW : SW_HIDE);
  // The stored papers within the model's limits, in list order.
  WORD count[2] = {};
  Query(d, 1, count, 0);
  std::vector<WORD> ids(static_cast<size_t>(count[0]) + 1, 0);
  const WORD n = Query(d, 2, ids.data(), 0);
  ids.resize(std::min<size_t>({n == 0xFFFF ? 0u : n, count[0], q.maxPapers}));
  for (WORD id : ids) {
    UserPaperRecord r{};
    if (!LoadPaper(d, static_cast<SHORT>(id), r)) continue;
    const std::u16string text = DisplayText(d, r);
    const LRESULT at = SendDlgItemMessageW(dialog, kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    SendDlgItemMessageW(dialog, kList, LB_SETITEMDATA, static_cast<WPARAM>(at), id);
  }
  if (ListCount(dialog) > 0) {
    SelectEntry(dialog, d, 0);
  } else if (q.strataForm) {
    d.working = UserPaperRecord{};
    ShowRecord(dialog, d);
    for (int e : {kName, kWidth, kHeight}) SetDlgItemTextW(dialog, e, u"");
    EnableWindow(GetDlgItem(dialog, kDelete), FALSE);
  } else {
    d.working = UserPaperRecord{};
    d.working.inch.set(static_cast<WORD>(q.unit));
    d.working.width.set(static_cast<WORD>(q.width));
    d.working.length.set(static_cast<WORD>(q.height));
    ShowRecord(dialog, d);
    SetDlgItemTextW(dialog, kName, u"");
    EnableWindow(GetDlgItem(dialog, kDelete), FALSE);
  }
  SendDlgItemMessageW(dialog, kName, EM_LIMITTEXT, 12, 0);
  const int sizeChars = q.strataForm ? 7 : 6;
  SendDlgItemMessageW(dialog, kWidth, EM_LIMITTEXT, sizeChars, 0);
  SendDlgItemMessageW(dialog, kHeight, EM_LIMITTEXT, sizeChars, 0);
  for (int e : {kName, kWidth, kHeight}) SendDlgItemMessageW(dialog, e, EM_SETMODIFY, FALSE, 0);
  EnableEdits(dialog, false, false);
  d.backup = d.working;
  d.mask = 0;
  SetFocus(GetDlgItem(dialog, kName));
}

}  // namespace

UserPaperStore::~UserPaperStore() {
  if (block_) GlobalFree(block_);
}

BYTE* UserPaperStore::Slot(LONG k) const {
  return static_cast<BYTE*>(GlobalLock(block_)) + kHeader + static_cast<size_t>(k) * recordSize_;
}

SHORT UserPaperStore::Op(int operation, BYTE* record) {
  if (!block_) {
    block_ = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kHeader + kFirstSlots * recordSize_);
    if (!block_) return 0;
    capacity_ = kFirstSlots;
  }
  const SHORT id = static_cast<SHORT>(record[0] | (record[1] << 8));
  if (operation == 1 || operation == 3) {
    for (LONG k = 0; k < handedOut_; ++k) {
      BYTE* slot = Slot(k);
      const SHORT held = static_cast<SHORT>(slot[0] | (slot[1] << 8));
      GlobalUnlock(block_);
      if (held != id || id == 0) continue;
      if (operation == 3) {
        std::memset(slot, 0, 2);
        --held_;
        return 0;
      }
      std::memcpy(slot, record, recordSize_);
      return id;
    }
    if (operation == 3) return 0;
  }
  LONG k = -1;
  if (handedOut_ < capacity_) {
    k = handedOut_++;
  } else if (held_ < capacity_) {
    for (LONG j = 0; j < handedOut_ && k < 0; ++j) {
      const BYTE* slot = Slot(j);
      if ((slot[0] | slot[1]) == 0) k = j;
      GlobalUnlock(block_);
    }
  } else {
    HGLOBAL grown = GlobalReAlloc(block_, kHeader + (capacity_ + kMoreSlots) * recordSize_, GMEM_MOVEABLE | GMEM_ZEROINIT);
    if (!grown) return 0;
    block_ = grown;
    capacity_ += kMoreSlots;
    k = handedOut_++;
  }
  if (k < 0) return 0;
  BYTE* slot = Slot(k);
  std::memcpy(slot, record, recordSize_);
  const SHORT given = operation == 2 ? static_cast<SHORT>(~k) : id;
  slot[0] = static_cast<BYTE>(given);
  slot[1] = static_cast<BYTE>(static_cast<WORD>(given) >> 8);
  GlobalUnlock(block_);
  ++held_;
  return given;
}

int UserPaperStore::Find(BYTE* out, SHORT id) const {
  if (!block_ || id == 0) return -1;
  for (LONG k = 0; k < handedOut_; ++k) {
    const BYTE* slot = Slot(k);
    const bool match = static_cast<SHORT>(slot[0] | (slot[1] << 8)) == id;
    if (match) std::memcpy(out, slot, recordSize_);
    GlobalUnlock(block_);
    if (match) return 0;
  }
  return -1;
}

std::vector<std::vector<BYTE>> UserPaperStore::Held() const {
  std::vector<std::vector<BYTE>> out;
  for (LONG k = 0; block_ && k < handedOut_; ++k) {
    const BYTE* slot = Slot(k);
    if (slot[0] | slot[1]) out.emplace_back(slot, slot + recordSize_);
    GlobalUnlock(block_);
  }
  return out;
}

INT_PTR CALLBACK DialogDm_UdefPaper(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* d = reinterpret_cast<Dialog*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG: {
      auto* q = reinterpret_cast<UserPaperRequest*>(lparam);
      if (!q || (!q->caps && !q->query) || !q->result) return FALSE;
      d = new Dialog{q};
      SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(d));
      Init(dialog, *d);
      return FALSE;
    }
    case WM_COMMAND: {
      if (!d) return FALSE;
      const int id = LOWORD(wparam), code = HIWORD(wparam);
      switch (id) {
        case kList:
          if (code == LBN_SELCHANGE) {
            const LRESULT at = SendDlgItemMessageW(dialog, kList, LB_GETCURSEL, 0, 0);
            if (at >= 0) SelectEntry(dialog, *d, at);
          }
          return TRUE;
        case kName:
          if (code == EN_CHANGE) {
            const bool any = !Text(dialog, kName, 37).empty();
            EnableEdits(dialog, any, any && ListCount(dialog) > 0);
            if (SendDlgItemMessageW(dialog, kName, EM_GETMODIFY, 0, 0)) d->mask |= kCheckName;
          }
          return TRUE;
        case kWidth:
        case kHeight:
          if (code == EN_CHANGE && ListCount(dialog) > 0) EnableWindow(GetDlgItem(dialog, kReplace), TRUE);
          if (code == EN_CHANGE && SendDlgItemMessageW(dialog, id, EM_GETMODIFY, 0, 0))
            d->mask |= id == kWidth ? kCheckWidth : kCheckHeight;
          return TRUE;
        case kMm:
        case kInch: OnUnit(dialog, *d, id); return TRUE;
        case kPlain:
        case kEnvelope:
          d->working.envelope.set(id == kEnvelope ? 1 : 0);
          CheckRadioButton(dialog, kPlain, kEnvelope, id);
          if (ListCount(dialog) > 0) EnableWindow(GetDlgItem(dialog, kReplace), TRUE);
          return TRUE;
        case kAdd: OnAdd(dialog, *d); return TRUE;
        case kReplace: OnReplace(dialog, *d); return TRUE;
        case kDelete: OnDelete(dialog, *d); return TRUE;
        case IDOK: OnOk(dialog, *d); return TRUE;
        case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
        default: return FALSE;
      }
    }
    case WM_DESTROY:
      delete d;
      SetWindowLongPtrW(dialog, DWLP_USER, 0);
      return FALSE;
    default: return FALSE;
  }
}

#include "driver/common/dialogs/user_paper_dialog.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "driver/common/dialogs/free_size.h"
#include "driver/common/dialogs/paper_list_dialog.h"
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

enum Check : unsigned { kCheckName = 1, kCheckWidth = 2, kCheckHeight = 4, kNoShapeRule = 0x400 };

struct Limits {
  LONG minW, maxW, minH, maxH;
};

class Dialog : public PaperListDialog<UserPaperRecord> {
 public:
  explicit Dialog(UserPaperRequest* q)
      : PaperListDialog({kList, kName, kAdd, kReplace, kDelete}, q->strings, q->result, q->maxPapers, kCheckName,
                        kCheckName | kCheckWidth | kCheckHeight),
        request(q) {}

  void Init(HWND dialog);
  bool OnCommand(HWND dialog, int id, int code);

 private:
  LONG HeightToInch(LONG mm) const {
    return request->strataForm ? TenthMmToHundredthInch(mm) : HeightToHundredthInch(mm);
  }
  LONG HeightToMm(LONG inch) const {
    return request->strataForm ? HundredthInchToTenthMm(inch) : HeightToTenthMm(inch);
  }
  Limits MmLimits() const {
    const SizeLimits* l = request->caps ? GetCustomSizeLimits(request->caps) : request->limits;
    if (!l) return {762, 3280, 1270, 12000};
    return {l->minWidthMm.get(), l->maxWidthMm.get(), l->minHeightMm.get(), l->maxHeightMm.get()};
  }
  Limits InchLimits() const {
    const Limits m = MmLimits();
    return {TenthMmToHundredthInch(m.minW), TenthMmToHundredthInch(m.maxW), TenthMmToHundredthInch(m.minH),
            TenthMmToHundredthInch(m.maxH)};
  }
  void ShowLimits(HWND dialog, bool inch) const {
    const Limits l = inch ? InchLimits() : MmLimits();
    const LONG values[4] = {l.maxH, l.minH, l.maxW, l.minW};
    for (int k = 0; k < 4; ++k) ShowSizeEdit(dialog, kLimits + k, values[k], inch);
  }

  // The user paper list through the module's own query when it has one.
  WORD Query(WORD operation, WORD* out, WORD id) const override {
    const UserPaperRequest& q = *request;
    return q.query ? q.query(q, operation, out, id) : QueryUserPaperList(q.caps, operation, out, id, q.strings);
  }
  std::u16string DisplayText(const UserPaperRecord& r) const override;
  void ShowRecord(HWND dialog) override;
  int Validate(HWND dialog, unsigned flags) override;
  void ShowNoPaper(HWND dialog) override {
    working_ = UserPaperRecord{};
    backup_ = working_;
    for (int e : {kName, kWidth, kHeight}) {
      SetDlgItemTextW(dialog, e, u"");
      SendDlgItemMessageW(dialog, e, EM_SETMODIFY, FALSE, 0);
    }
  }
  std::vector<std::u16string> ModelRows() const override {
    const ModelCaps* caps = request->caps;
    std::vector<std::u16string> rows = request->modelPaperNames;
    for (LONG i = 0; caps && i < caps->papers.count.get(); ++i) {
      WCHAR text[128] = {};
      LoadPaperSizeName(request->strings, caps, i, text, sizeof text);
      rows.push_back(text);
    }
    return rows;
  }
  bool KeepReplaceOnDelete() const override { return true; }
  void OnUnit(HWND dialog, int id);

  UserPaperRequest* request;
};

void Dialog::ShowRecord(HWND dialog) {
  const bool inch = working_.inch.get() != 0;
  SetDlgItemTextW(dialog, kName, NameOf(working_).c_str());
  SendDlgItemMessageW(dialog, kName, EM_SETMODIFY, FALSE, 0);
  ShowSizeEdit(dialog, kWidth, inch ? TenthMmToHundredthInch(working_.width.get()) : working_.width.get(), inch);
  ShowSizeEdit(dialog, kHeight, inch ? HeightToInch(working_.length.get()) : working_.length.get(), inch);
  ShowLimits(dialog, inch);
  CheckRadioButton(dialog, kMm, kInch, inch ? kInch : kMm);
  CheckRadioButton(dialog, kPlain, kEnvelope, working_.envelope.get() ? kEnvelope : kPlain);
}

// The list text: name, width and height in the paper's unit, the unit.
std::u16string Dialog::DisplayText(const UserPaperRecord& r) const {
  const bool inch = r.inch.get() != 0;
  WCHAR w[16] = {}, h[16] = {}, unit[32] = {};
  const int unitChars = request->strataForm ? 16 : 32;
  FormatFixedPoint(w, static_cast<DWORD>(inch ? TenthMmToHundredthInch(r.width.get()) : r.width.get()), inch ? 2 : 1);
  FormatFixedPoint(h, static_cast<DWORD>(inch ? HeightToInch(r.length.get()) : r.length.get()), inch ? 2 : 1);
  LoadResString(request->strings, inch ? 2903 : 2902, unit, unitChars);
  return NameOf(r) + u" " + w + u" x " + h + unit;
}

// 0 accepted, 1 name, 2 width, 3 height, 4 shape; the record takes what
// was read only when everything passes.
int Dialog::Validate(HWND dialog, unsigned flags) {
  UserPaperRecord r = working_;
  if (flags & kCheckName) {
    const std::u16string name = Text(dialog, kName, 37);
    if (name.find(u',') != std::u16string::npos) return Warn(dialog, 1907, kName, 1);
    if (name.empty() || NameTaken(name)) return Warn(dialog, 1908, kName, 1);
    r.name.set(name.c_str());
  }
  const bool inch = IsDlgButtonChecked(dialog, kInch) == BST_CHECKED;
  r.inch.set(inch ? 1 : 0);
  const Limits mm = MmLimits(), in = InchLimits();
  bool widthInside = true;
  if (flags & kCheckWidth) {
    const LONG v = ReadSizeEdit(dialog, kWidth, inch);
    widthInside = v >= in.minW && v <= in.maxW;
    LONG w = inch ? HundredthInchToTenthMm(v) : v;
    if (inch && widthInside) w = std::clamp(w, mm.minW, mm.maxW);
    r.width.set(static_cast<WORD>(w));
  }
  if (flags & kCheckHeight) {
    const LONG v = ReadSizeEdit(dialog, kHeight, inch);
    LONG h = inch ? HeightToMm(v) : v;
    // The Strata form converts a height on a unit switch without the clamp.
    const bool clamp = !(request->strataForm && (flags & kNoShapeRule));
    if (clamp && inch && widthInside && v >= in.minH && v <= in.maxH) h = std::clamp(h, mm.minH, mm.maxH);
    r.length.set(static_cast<WORD>(h));
  }
  if (r.width.get() < mm.minW || r.width.get() > mm.maxW) return Warn(dialog, 1905, kWidth, 2);
  if (r.length.get() < mm.minH || r.length.get() > mm.maxH) return Warn(dialog, 1906, kHeight, 3);
  const bool wide = request->caps ? (request->caps->flags.get() & kCapWideUserDefinePaper) != 0 : request->widerThanLong;
  if (!(flags & kNoShapeRule) && !wide && r.width.get() > r.length.get()) return Warn(dialog, 1904, kWidth, 4);
  working_ = r;
  return 0;
}

void Dialog::OnUnit(HWND dialog, int id) {
  const bool wasInch = working_.inch.get() != 0;
  if (warning_ || wasInch == (id == kInch)) return;
  const UserPaperRecord keep = working_;
  const bool inch = id == kInch;
  // Nothing typed yet: the Strata form takes the unit as it is.
  if (request->strataForm && Text(dialog, kWidth, 7).empty() && Text(dialog, kHeight, 7).empty()) {
    CheckRadioButton(dialog, kMm, kInch, id);
    working_.inch.set(inch ? 1 : 0);
    ShowLimits(dialog, inch);
    if (ListCount(dialog) > 0) EnableWindow(GetDlgItem(dialog, kReplace), TRUE);
    return;
  }
  // The sizes are checked in the unit still shown (an auto radio may
  // already show the new one).
  CheckRadioButton(dialog, kMm, kInch, wasInch ? kInch : kMm);
  if (Validate(dialog, (mask_ & (kCheckWidth | kCheckHeight)) | kNoShapeRule) != 0) {
    working_ = keep;
    return;
  }
  working_.inch.set(inch ? 1 : 0);
  CheckRadioButton(dialog, kMm, kInch, id);
  ShowSizeEdit(dialog, kWidth, inch ? TenthMmToHundredthInch(working_.width.get()) : working_.width.get(), inch);
  ShowSizeEdit(dialog, kHeight, inch ? HeightToInch(working_.length.get()) : working_.length.get(), inch);
  ShowLimits(dialog, inch);
  if (ListCount(dialog) > 0) EnableWindow(GetDlgItem(dialog, kReplace), TRUE);
}

void Dialog::Init(HWND dialog) {
  UserPaperRequest& q = *request;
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
  OpenList(dialog, [&] {
    working_ = UserPaperRecord{};
    // The Strata form opens empty; the other with the size it was given.
    if (!q.strataForm) {
      working_.inch.set(static_cast<WORD>(q.unit));
      working_.width.set(static_cast<WORD>(q.width));
      working_.length.set(static_cast<WORD>(q.height));
    }
    ShowRecord(dialog);
    if (q.strataForm)
      for (int e : {kName, kWidth, kHeight}) SetDlgItemTextW(dialog, e, u"");
    else
      SetDlgItemTextW(dialog, kName, u"");
  });
  SendDlgItemMessageW(dialog, kName, EM_LIMITTEXT, 12, 0);
  const int sizeChars = q.strataForm ? 7 : 6;
  SendDlgItemMessageW(dialog, kWidth, EM_LIMITTEXT, sizeChars, 0);
  SendDlgItemMessageW(dialog, kHeight, EM_LIMITTEXT, sizeChars, 0);
  for (int e : {kName, kWidth, kHeight}) SendDlgItemMessageW(dialog, e, EM_SETMODIFY, FALSE, 0);
  EndOpening(dialog);
}

bool Dialog::OnCommand(HWND dialog, int id, int code) {
  switch (id) {
    case kName:
      if (code == EN_CHANGE) {
        NameChanged(dialog);
        if (SendDlgItemMessageW(dialog, kName, EM_GETMODIFY, 0, 0)) mask_ |= kCheckName;
      }
      return true;
    case kWidth:
    case kHeight:
      if (code == EN_CHANGE && ListCount(dialog) > 0) EnableWindow(GetDlgItem(dialog, kReplace), TRUE);
      if (code == EN_CHANGE && SendDlgItemMessageW(dialog, id, EM_GETMODIFY, 0, 0))
        mask_ |= id == kWidth ? kCheckWidth : kCheckHeight;
      return true;
    case kMm:
    case kInch: OnUnit(dialog, id); return true;
    case kPlain:
    case kEnvelope:
      working_.envelope.set(id == kEnvelope ? 1 : 0);
      CheckRadioButton(dialog, kPlain, kEnvelope, id);
      if (ListCount(dialog) > 0) EnableWindow(GetDlgItem(dialog, kReplace), TRUE);
      return true;
    default: return Command(dialog, id, code);
  }
}

}  // namespace

BYTE* UserPaperStore::Slot(LONG k) const {
  return static_cast<BYTE*>(GlobalLock(block_.get())) + kHeader + static_cast<size_t>(k) * recordSize_;
}

SHORT UserPaperStore::Op(int operation, BYTE* record) {
  if (!block_) {
    block_.reset(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kHeader + kFirstSlots * recordSize_));
    if (!block_) return 0;
    capacity_ = kFirstSlots;
  }
  const SHORT id = static_cast<SHORT>(record[0] | (record[1] << 8));
  if (operation == 1 || operation == 3) {
    for (LONG k = 0; k < handedOut_; ++k) {
      BYTE* slot = Slot(k);
      const SHORT held = static_cast<SHORT>(slot[0] | (slot[1] << 8));
      GlobalUnlock(block_.get());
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
      GlobalUnlock(block_.get());
    }
  } else {
    HGLOBAL grown =
        GlobalReAlloc(block_.get(), kHeader + (capacity_ + kMoreSlots) * recordSize_, GMEM_MOVEABLE | GMEM_ZEROINIT);
    if (!grown) return 0;
    // The grown object replaces the old one (a movable object keeps its handle).
    block_.release();
    block_.reset(grown);
    capacity_ += kMoreSlots;
    k = handedOut_++;
  }
  if (k < 0) return 0;
  BYTE* slot = Slot(k);
  std::memcpy(slot, record, recordSize_);
  const SHORT given = operation == 2 ? static_cast<SHORT>(~k) : id;
  slot[0] = static_cast<BYTE>(given);
  slot[1] = static_cast<BYTE>(static_cast<WORD>(given) >> 8);
  GlobalUnlock(block_.get());
  ++held_;
  return given;
}

int UserPaperStore::Find(BYTE* out, SHORT id) const {
  if (!block_ || id == 0) return -1;
  for (LONG k = 0; k < handedOut_; ++k) {
    const BYTE* slot = Slot(k);
    const bool match = static_cast<SHORT>(slot[0] | (slot[1] << 8)) == id;
    if (match) std::memcpy(out, slot, recordSize_);
    GlobalUnlock(block_.get());
    if (match) return 0;
  }
  return -1;
}

std::vector<std::vector<BYTE>> UserPaperStore::Held() const {
  std::vector<std::vector<BYTE>> out;
  for (LONG k = 0; block_ && k < handedOut_; ++k) {
    const BYTE* slot = Slot(k);
    if (slot[0] | slot[1]) out.emplace_back(slot, slot + recordSize_);
    GlobalUnlock(block_.get());
  }
  return out;
}

INT_PTR CALLBACK DialogDm_UdefPaper(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  return PaperListDialogProc<Dialog, UserPaperRequest>(dialog, message, wparam, lparam,
                                            [](const UserPaperRequest& q) { return (q.caps || q.query) && q.result; });
}

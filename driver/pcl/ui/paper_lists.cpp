/*
 * Fills and selects the paper, tray and media combos from the model's tables and the user's own
 * papers. Each entry carries item data that leads back to an id: paper lists hold the id itself,
 * source lists a row number, media lists a position in visibleMedia. BuildVisibleMediaList must
 * have run before a media combo is filled. Filling a paper list can also write to the working
 * DEVMODE, as a stored paper that cannot be offered is replaced by the model's default.
 */
#include "driver/pcl/ui/paper_lists.h"

#include <algorithm>
#include <string>

#include "driver/core/language.h"
#include "driver/core/lookups.h"
#include "driver/core/module_state.h"
#include "driver/core/user_papers.h"
#include "driver/pcl/ui/model_lists.h"
#include "platform/files/profile.h"
#include "platform/ui/controls.h"

namespace {

constexpr WORD kCustomPaper = 256;

// Applies when a finisher is installed: a paper stays if its source mask has one of the bits
// 0xE000. Mask 0x2003 leaves 0x2000 and is kept; mask 0x1003 leaves 0 and is hidden.
bool FinisherHides(const UiState* s, LONG row) {
  return (s->caps.finisherType.get() & kFinisherInstalled) && !(GetPaperSourceMask(&s->caps, row) & 0xE000);
}

LRESULT Add(HWND dialog, int id, const std::u16string& text, LONG_PTR data) {
  const LRESULT at = SendDlgItemMessageW(dialog, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  // A sorted combo may insert the text anywhere, so the data goes to the index that CB_ADDSTRING
  // reports.
  SendDlgItemMessageW(dialog, id, CB_SETITEMDATA, static_cast<WPARAM>(at), data);
  return at;
}

// The entry carrying `data`; -1 for none.
LRESULT FindData(HWND dialog, int id, LONG_PTR data) {
  // A control that does not exist reports a count of 0, which ends in -1 like a value that is not
  // there.
  const LRESULT n = SendDlgItemMessageW(dialog, id, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i)
    if (SendDlgItemMessageW(dialog, id, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == data) return i;
  return -1;
}

PaperSizeSource Sizes(const DriverDevmode& dm) {
  return {dm.customWidth.get(), dm.customLength.get(), dm.longPaperWidth.get(), dm.longPaperLength.get(),
          dm.letterCountry.get()};
}

void SetDefaultPaper(UiState* s) {
  DEVMODEW& pub = s->working->pub;
  const LONG row = static_cast<LONG>(s->caps.papers.defaultIndex.get());
  WORD size[2] = {};
  GetPaperDimensions(&s->caps, row, size);
  pub.dmPaperSize.set(static_cast<SHORT>(GetPaperSizeId(&s->caps, row)));
  pub.dmPaperWidth.set(static_cast<SHORT>(size[0]));
  pub.dmPaperLength.set(static_cast<SHORT>(size[1]));
  // In a DEVMODE these two flags make width and length override dmPaperSize. They are cleared so
  // that the default paper's id decides.
  pub.dmFields.set(pub.dmFields.get() & ~(DM_PAPERLENGTH | DM_PAPERWIDTH));
}

std::u16string Text(const WORD* words) { return std::u16string(reinterpret_cast<const char16_t*>(words)); }

// The user's papers (or long papers) inside the model's limits, in list
// order: id and name.
std::vector<std::pair<WORD, std::u16string>> UserPapers(const UiState* s, bool longPapers) {
  std::vector<std::pair<WORD, std::u16string>> out;
  WORD count[2] = {};
  // Query 1 gives the first id. Query 4 then fills the entry of one id and returns the next, with
  // 0 at the end of the list.
  WORD id = longPapers ? QueryLongPaperList(&s->caps, 1, count, 0) : QueryUserPaperList(&s->caps, 1, count, 0, s->strings);
  // The bound of 512 entries ends the walk even if the ids lead round in a circle.
  for (size_t guard = 0; id && guard < 512; ++guard) {
    WORD entry[80] = {};
    const WORD next = longPapers ? QueryLongPaperList(&s->caps, 4, entry, id)
                                 : QueryUserPaperList(&s->caps, 4, entry, id, s->strings);
    // Tested before the high bit is looked at: 0xFFFF has that bit set too, and masked it would
    // become the id 0x7FFF.
    if (next == 0xFFFF) break;
    // The high bit says that the entry just read is to be left out; the low 15 bits are the next
    // id. If 0x8203 comes back for id 0x0201, then 0x0201 is dropped and the walk goes on with
    // 0x0203.
    bool keep = !(next & 0x8000);
    if (keep && longPapers) {
      WORD size[2] = {};
      QueryLongPaperList(&s->caps, 5, size, id);
      keep = size[1] >= 127;  // 12.7 mm at least
    }
    if (keep) out.emplace_back(id, Text(entry + 1));
    id = next & 0x7FFF;
  }
  return out;
}

}  // namespace

WORD DefaultPaperId(const UiState* s) {
  return GetPaperSizeId(&s->caps, static_cast<LONG>(s->caps.papers.defaultIndex.get()));
}

// Turns the item data of a source list into a source id. Values below 256 are rows of the model's
// source table, those from 256 up are rows of the extra sources: 258 is extra row 2.
WORD SourceIdOfItem(const UiState* s, LONG_PTR data) {
  return data >= 256 ? GetExtraPaperSourceId(&s->caps, static_cast<LONG>(data - 256))
                     : GetPaperSourceId(&s->caps, static_cast<LONG>(data));
}

// Returns the position to select but does not select it; the caller sends CB_SETCURSEL. It returns
// 0 when the paper has no entry.
LRESULT FillPaperSizeCombo(HWND dialog, UiState* s) {
  DriverDevmode& dm = *s->working;
  SendDlgItemMessageW(dialog, kPaperSizeList, CB_RESETCONTENT, 0, 0);
  const WORD paper = static_cast<WORD>(dm.pub.dmPaperSize.get());
  const LONG row = FindPaperSizeIndex(&s->caps, paper);
  // A user paper id with result -2 passes for now, because whether it still exists is known after
  // the user lists have been read below.
  if (row == -1 || (row == -2 && paper < kFirstUserPaperId) || (row >= 0 && FinisherHides(s, row))) SetDefaultPaper(s);

  for (const ModelPaper& p : ModelPaperRows(&s->caps, Sizes(dm), s->strings)) {
    std::u16string text = p.name;
    if (GetPaperSizeFlags(&s->caps, p.index) & kPaperUserSized) text += u"...";
    Add(dialog, kPaperSizeList, text, p.id);
  }
  bool listed = FindPaperSizeIndex(&s->caps, static_cast<WORD>(dm.pub.dmPaperSize.get())) >= 0;
  for (bool longPapers : {false, true})
    for (const auto& [id, name] : UserPapers(s, longPapers)) {
      Add(dialog, kPaperSizeList, name, id);
      listed |= id == static_cast<WORD>(dm.pub.dmPaperSize.get());
    }
  // A user's paper that is gone (deleted, or outside this model's limits).
  if (!listed) SetDefaultPaper(s);
  // The id is read again here, since SetDefaultPaper may just have replaced it.
  const LRESULT at = FindData(dialog, kPaperSizeList, static_cast<WORD>(dm.pub.dmPaperSize.get()));
  return at < 0 ? 0 : at;
}

LRESULT FillFitPaperCombo(HWND dialog, UiState* s) {
  DriverDevmode& dm = *s->working;
  // A row can be an output paper if it is in the model's table, not hidden by the finisher and
  // free of the excluded ids, source bit and flags. User and long papers have no row of 0 or above
  // and fall out at the first test.
  auto offered = [&](LONG row) {
    if (row < 0 || FinisherHides(s, row)) return false;
    const WORD id = GetPaperSizeId(&s->caps, row);
    const WORD flags = GetPaperSizeFlags(&s->caps, row);
    return id != 257 && id != 258 && id != 264 && !(GetPaperSourceMask(&s->caps, row) & 0x200) &&
           !(flags & (kPaperUserSized | kPaperLong));
  };
  // Id, width and length are set together so that they describe the same paper.
  auto setDefault = [&] {
    const LONG row = static_cast<LONG>(s->caps.papers.defaultIndex.get());
    WORD size[2] = {};
    GetPaperDimensions(&s->caps, row, size);
    dm.fitPaperId.set(GetPaperSizeId(&s->caps, row));
    dm.fitPaperWidth.set(static_cast<SHORT>(size[0]));
    dm.fitPaperLength.set(static_cast<SHORT>(size[1]));
  };
  if (!offered(FindPaperSizeIndex(&s->caps, static_cast<WORD>(dm.fitPaperId.get())))) setDefault();

  // The document paper's name leads every entry.
  std::u16string prefix;
  const WORD paper = static_cast<WORD>(dm.pub.dmPaperSize.get());
  const LONG paperRow = FindPaperSizeIndex(&s->caps, paper);
  if (paperRow >= 0) {
    for (const ModelPaper& p : ModelPaperRows(&s->caps, Sizes(dm), s->strings))
      if (p.index == paperRow) prefix = p.name;
  } else {
    for (bool longPapers : {false, true})
      for (const auto& [id, name] : UserPapers(s, longPapers))
        if (id == paper) prefix = name;
  }
  // With a document paper named A4, the entry for A3 reads "A4 -> A3". A document paper found in
  // neither table nor list leaves the arrow alone in front.
  prefix += u" -> ";
  SendDlgItemMessageW(dialog, kFitPaperList, CB_RESETCONTENT, 0, 0);
  const LONG rows = std::min<LONG>(s->caps.papers.count.get(), kMaxPapers);
  for (LONG i = 0; i < rows; ++i) {
    if (!offered(i)) continue;
    WCHAR name[128] = {};
    LoadPaperSizeName(s->strings, &s->caps, i, name, sizeof name);
    Add(dialog, kFitPaperList, (prefix + name).substr(0, 127), GetPaperSizeId(&s->caps, i));
  }
  LRESULT at = FindData(dialog, kFitPaperList, dm.fitPaperId.get());
  // A stored paper can pass the test above and still have no entry; the default then takes its
  // place and is looked up again.
  if (at < 0) {
    setDefault();
    at = FindData(dialog, kFitPaperList, dm.fitPaperId.get());
  }
  // Unlike FillPaperSizeCombo, this sets the selection itself.
  if (at >= 0) SendDlgItemMessageW(dialog, kFitPaperList, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
  return at < 0 ? 0 : at;
}

LRESULT FillPaperSourceCombo(HWND dialog, UiState* s, int kind) {
  const DriverDevmode& dm = *s->working;
  const int id = kind ? kCoverTrayList : kSourceList;
  SendDlgItemMessageW(dialog, id, CB_RESETCONTENT, 0, 0);
  const WORD option = dm.sourceOption.get();
  for (LONG i : OfferedSourceIndexes(&s->caps, option)) {
    if (kind && GetPaperSourceId(&s->caps, i) == 7) continue;  // no automatic cover tray
    WCHAR name[80] = {};
    GetPaperSourceName(&s->caps, i, name, sizeof name);
    Add(dialog, id, name, i);
  }
  const WORD paper = static_cast<WORD>(dm.pub.dmPaperSize.get());
  const bool customPaper = paper == kCustomPaper || paper >= kFirstUserPaperId;
  const bool shortMenuAbroad = (s->caps.flags.get() & kCapShortMenu) && !IsJapanCountry();
  const LONG extras = std::min<LONG>(s->caps.extraSources.count.get(), kMaxListEntries);
  for (LONG i = 0; i < extras; ++i) {
    // Extra source 528 is offered for the document alone, with a custom or user paper, and not on
    // a short-menu model outside Japan.
    if (GetExtraPaperSourceId(&s->caps, i) == 528 && (!customPaper || kind || shortMenuAbroad)) continue;
    WCHAR name[80] = {};
    GetExtraPaperSourceName(&s->caps, i, name, sizeof name);
    Add(dialog, id, name, 256 + i);
  }
  const WORD current = static_cast<WORD>(kind ? dm.coverSource.get() : dm.pub.dmDefaultSource.get());
  const LRESULT n = SendDlgItemMessageW(dialog, id, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i)
    if (SourceIdOfItem(s, SendDlgItemMessageW(dialog, id, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == current) {
      SendDlgItemMessageW(dialog, id, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
      return i;
    }
  // With no match the combo keeps no selection although 0 is returned, so the result alone does
  // not show whether the first entry was found.
  return 0;
}

LRESULT SelectPaperSourceComboItem(HWND dialog, UiState* s, WORD sourceId) {
  const LRESULT n = SendDlgItemMessageW(dialog, kSourceList, CB_GETCOUNT, 0, 0);
  // Searches from the end: if two entries give the same source id, the last is selected, where
  // FillPaperSourceCombo takes the first.
  for (LRESULT i = n - 1; i >= 0; --i)
    if (SourceIdOfItem(s, SendDlgItemMessageW(dialog, kSourceList, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) ==
        sourceId) {
      SendDlgItemMessageW(dialog, kSourceList, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
      return i;
    }
  return 0;
}

void BuildVisibleMediaList(UiState* s) {
  s->mediaSwitches = 0;
  WCHAR section[64] = {};
  LoadModuleString(2058, section, 64);
  for (UINT bit = 0; bit < 3; ++bit) {
    WCHAR key[64] = {};
    LoadModuleString(2060 + bit, key, 64);
    // The three keys, strings 2060 to 2062, set the bits 1, 2 and 4. Bit 1 decides below whether
    // media id 18 is listed.
    if (*section && *key && GetPrivateProfileIntW(section, key, 0, MachineIniPath()) != 0)
      s->mediaSwitches |= static_cast<WORD>(1u << bit);
  }
  s->visibleMediaCount = 0;
  s->visibleMediaDefault = 0;
  const LONG rows = std::min<LONG>(s->caps.media.count.get(), kMaxListEntries);
  const LONG defaultRow = s->caps.media.defaultIndex.get();
  for (LONG i = 0; i < rows && s->visibleMediaCount < 32; ++i) {
    // The default is noted as a position in the visible list, not as a row. With default row 2 and
    // row 1 left out, row 0 takes position 0 and the default becomes 1.
    if (i == defaultRow) s->visibleMediaDefault = s->visibleMediaCount;
    if (GetMediaTypeId(&s->caps, i) == 18 && !(s->mediaSwitches & 1)) continue;
    s->visibleMedia[s->visibleMediaCount++] = static_cast<WORD>(i);
  }
}

LRESULT FillMediaTypeCombo(HWND dialog, UiState* s, int kind) {
  const DriverDevmode& dm = *s->working;
  const int id = kind ? kCoverMediaList : kMediaList;
  const WORD media = kind ? static_cast<WORD>(dm.coverThickness.get()) : dm.mediaType;
  // The media id is turned into a row and the row into a visible position. An unknown id falls
  // back to the model's default row, and a row that is not visible to visibleMediaDefault.
  WORD row = FindMediaTypeIndex(&s->caps, media);
  if (row == 0xFFFF) row = static_cast<WORD>(s->caps.media.defaultIndex.get());
  WORD position = s->visibleMediaDefault;
  for (WORD k = 0; k < s->visibleMediaCount; ++k)
    if (s->visibleMedia[k] == row) position = k;
  if (GetDlgItem(dialog, id)) {
    SendDlgItemMessageW(dialog, id, CB_RESETCONTENT, 0, 0);
    for (WORD k = 0; k < s->visibleMediaCount; ++k) {
      WCHAR name[256] = {};
      LoadResString(s->strings, GetMediaTypeNameId(&s->caps, s->visibleMedia[k]), name, 256);
      Add(dialog, id, name, k);
    }
  }
  // Selects by position, which fits as long as the combo keeps the order in which the entries were
  // added.
  return SendDlgItemMessageW(dialog, id, CB_SETCURSEL, position, 0);
}

// The combo named by `changed` is left alone, so the user's selection is not rebuilt under them.
// Fit to page decides which paper list is filled: the output papers when it is on, the document
// papers otherwise.
void RefreshSetupPageCombos(HWND dialog, UiState* s, int changed) {
  if (changed != kFitPaperList && changed != kPaperSizeList) {
    if (s->working->fitFlags.get() & 1) FillFitPaperCombo(dialog, s);
    else SendDlgItemMessageW(dialog, kPaperSizeList, CB_SETCURSEL, static_cast<WPARAM>(FillPaperSizeCombo(dialog, s)), 0);
  }
  // The source list is not filled again, just moved to the entry of the current source.
  if (changed != kSourceList && changed != 150)
    SelectPaperSourceComboItem(dialog, s, static_cast<WORD>(s->working->pub.dmDefaultSource.get()));
  if (changed != kMediaList) FillMediaTypeCombo(dialog, s, 0);
}

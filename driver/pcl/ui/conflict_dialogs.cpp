/*
 * Works out which settings to change when the user's last choice clashes with others, lists the
 * changes and carries them out. ConflictActions turns two conflict masks and the setting just
 * changed into action bits. AddRows makes list rows of them and returns the mask to carry out,
 * which ApplyConflictActions writes into the working DEVMODE at OK. The mask waits between these
 * steps in a file-level variable, so the list must be filled before anything is applied. The
 * resolution dialog takes the same path with two bits of its own, and both run on
 * ConflictDialogProc.
 */
#include "driver/pcl/ui/conflict_dialogs.h"

#include <string>

#include "driver/common/dialogs/change_list.h"
#include "driver/common/dialogs/conflict_dialog.h"
#include "driver/common/dialogs/dialog_basics.h"
#include "driver/core/language.h"
#include "driver/core/lookups.h"
#include "driver/core/user_papers.h"
#include "driver/pcl/ui/dialog_routines.h"
#include "platform/strings/locale.h"

namespace {

// The masks' action bits, read at OK; one conflict dialog at a time.
DWORD g_settingActions = 0;
// Holds just two bits, 0x40000000 for the print quality and 0x80000000 for the toner item. They
// have nothing to do with the bits of the same value in the setting actions.
DWORD g_resolutionActions = 0;

// changedSetting packs two numbers: the low word says which setting the user changed, the high
// word adds a detail by which ConflictActions chooses the paper source to propose.
WORD Kind(const UiState* s) { return LOWORD(s->changedSetting); }
WORD Detail(const UiState* s) { return HIWORD(s->changedSetting); }

bool ShortMenuFamily(const UiState* s) { return (s->caps.flags.get() & kCapShortMenu) && s->caps.modelId.get() == 1; }

// The country number of the user's locale: its leading digits.
int CountryNumber() {
  // The buffer starts zeroed, so a failed query yields 0, and reading stops at the first character
  // that isn't a digit. The text "49" gives 49, the one country that AddRows and
  // ApplyConflictActions treat differently.
  WCHAR text[8] = {};
  GetLocaleInfoW(GetUserDefaultLCID(), LOCALE_ICOUNTRY, text, 7);
  int n = 0;
  for (int i = 0; i < 6 && text[i] >= u'0' && text[i] <= u'9'; ++i) n = n * 10 + (text[i] - u'0');
  return n;
}

std::u16string String(const UiState* s, UINT id) {
  WCHAR text[512] = {};
  LoadResString(s->strings, id, text, 512);
  return text;
}

// Papers, named plainly or with their size.
LONG DefaultRow(const UiState* s) {
  // Finds the row of the paper to propose. That is the model's default row, but if it holds paper
  // 278 the proposal is paper 1 for US English users and 9 for the rest. If the replacement has no
  // row in the table, the default row stays.
  const ModelCaps* caps = &s->caps;
  const LONG r0 = static_cast<LONG>(caps->papers.defaultIndex.get());
  const WORD paper = static_cast<WORD>(s->working->pub.dmPaperSize.get());
  if (GetPaperSizeId(caps, r0) != 278 && !(paper == 278 && FindPaperSizeIndex(caps, 278) == r0)) return r0;
  WORD language = 0, codePage = 0;
  const WORD replacement = GetUserExeTranslation(&language, &codePage) && language == 0x409 ? 1 : 9;
  const LONG row = FindPaperSizeIndex(caps, replacement);
  return row >= 0 ? row : r0;
}

// Answers 0 for a paper without a special name. With kCapEnvMode, paper 91 is entry 2 and gets
// string 338 with its size or 9038 without.
UINT RenamedPaper(const UiState* s, WORD paper, bool formatted) {
  const DWORD flags = s->caps.flags.get();
  if (flags & kCapEnvMode) {
    static constexpr WORD kPapers[] = {73, 74, 91, 271};
    for (UINT i = 0; i < 4; ++i)
      if (paper == kPapers[i]) return (formatted ? 336 : 9036) + i;
  }
  if (ShortMenuFamily(s)) {
    if (paper == 9) return formatted ? 346 : 9046;
    if (paper == 13) return formatted ? 348 : 9048;
    if (paper == 1) return formatted ? 347 : 9047;
  }
  return 0;
}

std::u16string PaperName(const UiState* s, WORD paper, bool formatted) {
  const ModelCaps* caps = &s->caps;
  const DriverDevmode& dm = *s->working;
  LONG row = FindPaperSizeIndex(caps, paper);
  // A paper that isn't found is named as the default row's paper. Rows -2 and -3 are no table
  // rows: they stand for the user's papers and the long papers, which are asked for by paper id.
  if (row == -1) row = DefaultRow(s);
  WCHAR text[128] = {};
  if (row == -2 || row == -3) {
    const WORD op = formatted ? 3 : 14;
    if (row == -2) QueryUserPaperList(caps, op, reinterpret_cast<WORD*>(text), paper, s->strings);
    else QueryLongPaperList(caps, op, reinterpret_cast<WORD*>(text), paper);
    // The queries above are given no buffer length, so the end of the text is set here.
    text[127] = 0;
    return text;
  }
  // Asks by the row's paper and not by the argument, so that a default row put in above gets its
  // special name too. It must follow the branch for -2 and -3, which can't be used as table rows.
  if (const UINT renamed = RenamedPaper(s, GetPaperSizeId(caps, row), formatted)) return String(s, renamed);
  if (formatted)
    FormatPaperSizeName(caps, row, text, sizeof text, static_cast<WORD>(dm.customWidth.get()),
                        static_cast<WORD>(dm.customLength.get()), dm.letterCountry.get(), s->strings);
  else
    LoadPaperSizeName(s->strings, caps, row, text, sizeof text);
  return text;
}

std::u16string RowName(const UiState* s, LONG row, bool formatted) {
  return PaperName(s, GetPaperSizeId(&s->caps, row), formatted);
}

// Ids from 512 up belong to a separate list with its own index.
std::u16string SourceName(const UiState* s, WORD source) {
  WCHAR text[128] = {};
  if (source >= 512) GetExtraPaperSourceName(&s->caps, FindExtraPaperSourceIndex(&s->caps, source), text, sizeof text);
  else GetPaperSourceName(&s->caps, FindPaperSourceIndex(&s->caps, source), text, sizeof text);
  return text;
}

std::u16string MediaName(const UiState* s, WORD media) {
  return String(s, GetMediaTypeNameId(&s->caps, FindMediaTypeIndex(&s->caps, media)));
}

UINT DuplexString(SHORT duplex) { return duplex == 2 ? 4701 : duplex == 3 ? 4702 : 4700; }
UINT OutputString(SHORT bin) { return bin == 1 ? 4501 : bin == 17 ? 4502 : bin == 18 ? 4503 : 4500; }

// With 2, 6 or 8 pages per sheet the pages lie sideways, so the answer flips: portrait with 1 page
// is upright, portrait with 2 isn't, and landscape with 2 is.
bool Upright(const DriverDevmode& dm) {
  const LONG pages = dm.pagesPerSheet.get();
  const bool sideways = pages == 2 || pages == 6 || pages == 8;
  return dm.pub.dmOrientation.get() == 1 ? !sideways : sideways;
}

// The new finishing position of the finisher rules, with its flags.
void NewFinishingPosition(const UiState* s, DWORD* finishing, int* position) {
  // Chooses a position from paper, direction, staple and flags, and adapts the flags to it. It
  // reads the working DEVMODE and leaves the writing to the caller; where no inner test matches,
  // the present position is kept.
  const DriverDevmode& dm = *s->working;
  DWORD f = dm.finishing.get();
  int p = dm.finishPosition;
  const int staple = dm.staplePosition;
  const bool u = Upright(dm), m1 = ShortMenuFamily(s);
  const WORD paper = static_cast<WORD>(dm.pub.dmPaperSize.get());
  // Clears the whole group of flags before setting one, so that two can't be on together. The low
  // four bits and the high word stay: 0x200020 with 0x400 gives 0x200400.
  auto set = [&](DWORD e) { f = (f & ~0x17F0u) | e; };
  auto punch = [&](DWORD to) {
    // Moves punching that is already there and doesn't introduce it: 0x110000 moved to 0x200000
    // gives 0x210000, while 0 stays 0.
    if (f & 0x700000) f = (f & ~0x700000u) | to;
  };
  if (paper == 9 || paper == 1) {
    if (!(f & 0xF0) && staple != 1) {
      if (!m1) p = 3, set(0x400);
      else if ((f & 0x700) || staple == 2) p = 0, set(0x100);
    } else if (u && m1) {
      p = 3, set(0x10);
    } else {
      p = 1, set(0x20);
    }
    punch(p < 3 ? 0x100000 : 0x200000);
  } else if (paper == 13 && u) {
    p = 3;
    punch(0x200000);
    if (staple == 1) set(0x10);
    else if (staple == 2) set(0x400);
  } else if (paper == 13) {
    punch(0x100000);
    if (staple == 1) p = 1, set(0x20);
    else if (staple == 2) p = 0, set(0x100);
  } else if (!u) {
    if (p < 3) {
      p = 3;
      if (staple == 1) set(0x10), punch(0x100000);
      else if (staple == 2) set(0x400), punch(0x200000);
    }
  } else {
    punch(0x100000);
    // Positions 1 and 2 both suit staple 1, so a 2 is left alone and not moved to 1.
    if (staple == 1 && p != 1 && p != 2) p = 1, set(0x20);
    else if (staple == 2 && p != 0) p = 0, set(0x100);
  }
  *finishing = f;
  *position = p;
}

void SetPaper(UiState* s, WORD paper) {
  DriverDevmode& dm = *s->working;
  WORD size[2] = {};
  GetPaperDimensions(&s->caps, FindPaperSizeIndex(&s->caps, paper), size);
  // With fitting on, the fit paper is replaced and dmPaperSize stays, which agrees with the "paper
  // -> fit paper" text that AddRows shows.
  if (dm.fitFlags.get() & 0x1) {
    dm.fitPaperId.set(paper);
    dm.fitPaperWidth.set(static_cast<SHORT>(size[0]));
    dm.fitPaperLength.set(static_cast<SHORT>(size[1]));
  } else {
    dm.pub.dmPaperSize.set(static_cast<SHORT>(paper));
    dm.pub.dmPaperWidth.set(static_cast<SHORT>(size[0]));
    dm.pub.dmPaperLength.set(static_cast<SHORT>(size[1]));
  }
}

UINT ChangeText(WORD kind) {
  switch (kind) {
    case 1: return 9204;
    case 2: return 9205;
    case 3: return 9206;
    case 4: return 9207;
    case 5: return 9208;
    case 6:
    case 12:
    case 14: return 9209;
    case 7: return 9210;
    case 8: return 9211;
    case 9: return 9212;
    case 10: return 9213;
    case 11: return 9217;
    case 13: return 9215;
    case 15: return 9218;
    case 16: return 9219;
    case 17: return 9221;
    case 18: return 9222;
    case 19: return 9223;
    default: return 0;
  }
}

// The rows of the actions; an action whose proposal would leave the
// setting as it is gets no row and is dropped.
DWORD AddRows(HWND d, UiState* s, DWORD x, int country) {
  // The country decides which source is proposed. It must be the one later given to
  // ApplyConflictActions, or the list would name another source than OK sets.
  const DriverDevmode& dm = *s->working;
  const DWORD b = s->conflictB;
  const WORD k = Kind(s);
  const bool fit = dm.fitFlags.get() & 0x1;
  const WORD paper = static_cast<WORD>(dm.pub.dmPaperSize.get());
  const LONG r0 = DefaultRow(s);
  std::u16string c1, c2, c3, c4;
  if (!fit) {
    c1 = PaperName(s, paper, true);
    c2 = RowName(s, r0, true);
    c3 = String(s, 325);
    // The row after the default one. ConflictActions raises 0x100000 for this family alone, so c4
    // is filled whenever that row is added.
    if (ShortMenuFamily(s)) c4 = RowName(s, r0 + 1, true);
  } else {
    const std::u16string plain = PaperName(s, paper, false) + u" -> ";
    c1 = plain + PaperName(s, static_cast<WORD>(dm.fitPaperId.get()), false);
    c2 = plain + RowName(s, r0, false);
    c3 = plain + u"A3";
  }
  const std::u16string source = SourceName(s, static_cast<WORD>(dm.pub.dmDefaultSource.get()));
  const std::u16string cover = SourceName(s, static_cast<WORD>(dm.coverSource.get()));
  const std::u16string media = MediaName(s, dm.mediaType);
  const std::u16string coverMedia = MediaName(s, static_cast<WORD>(dm.coverThickness.get()));
  const std::u16string source4 = SourceName(s, 4), mediaNone = MediaName(s, 0);
  const int output = static_cast<int>(OutputString(dm.outputBin.get()));
  int row = 0;
  // Each side of a row is either a string id with an empty text, or -1 with the text itself.
  auto add = [&](UINT setting, int currentId, const std::u16string& current, int proposedId,
                 const std::u16string& proposed) {
    AddChangeListRow(d, s->strings, row++, setting, currentId, current.c_str(), proposedId, proposed.c_str());
  };
  const std::u16string none;
  // Bit 0x1 of conflictB brings its own paper proposal, string 9020, and holds back the standard
  // paper row below.
  if ((b & 0x1) && k != 1) add(9204, -1, c1, 9020, none);
  if (!(b & 0x1) && (x & 0x1)) {
    // The standard paper proposed for the paper already in use changes nothing.
    const WORD proposed = static_cast<WORD>(GetPaperSizeId(&s->caps, r0));
    if ((fit ? static_cast<WORD>(dm.fitPaperId.get()) : paper) == proposed) x &= ~0x1u;
    else add(9204, -1, c1, -1, c2);
  }
  if (x & 0x100000) add(9204, -1, c1, -1, c4);
  if (x & 0x4) add(9205, -1, source, -1, source4);
  if (x & 0x8) add(9205, -1, source, -1, country == 49 ? source4 : SourceName(s, 7));
  if (x & 0x10) add(9206, -1, media, -1, mediaNone);
  if (x & 0x4000000) add(9222, -1, cover, -1, source4);
  if (x & 0x8000000) add(9222, -1, cover, -1, source4);
  if (x & 0x20000000) add(9223, -1, coverMedia, -1, mediaNone);
  if (x & 0x20) add(9207, static_cast<int>(DuplexString(dm.pub.dmDuplex.get())), none, 4700, none);
  if (x & 0x40) {
    // Mirrors ApplyConflictActions: without option bit 0x1 the bin becomes 1; with it, 17 becomes
    // 0 and any other bin becomes 17.
    const int proposed = !(dm.installedOptions.get() & 0x1) ? 4501 : dm.outputBin.get() == 17 ? 4500 : 4502;
    add(9208, output, none, proposed, none);
  }
  if (x & 0x4000) add(9208, output, none, 4503, none);
  if (x & 0x80) add(9209, dm.layoutMode.get() == 2 ? 4602 : 4601, none, 4600, none);
  if (x & 0x400) add(9208, output, none, 4500, none);
  if (x & 0x800) {
    const bool on = dm.paperFeed.get() & 0x2;
    add(9212, on ? 9300 : 9301, none, on ? 9301 : 9300, none);
  }
  if (x & 0x1000) add(9213, 5000 + dm.staplePosition, none, 5000, none);
  if (x & 0x40000) {
    const int current = dm.punchUnit == 6 ? ((dm.finishing.get() & 0x10000) ? 5452 : 5453) : 5451;
    add(9214, current, none, 5450, none);
  }
  if (x & 0x80000) {
    const bool portrait = dm.pub.dmOrientation.get() == 1;
    add(9215, portrait ? 2303 : 2304, none, portrait ? 2304 : 2303, none);
  }
  if (x & 0x2000) {
    // Dropping the bit when the position wouldn't change also keeps NewFinishingPosition from
    // running at OK.
    const int q = ProposedFinishingPosition(s);
    if (q == dm.finishPosition) x &= ~0x2000u;
    else add(9217, 5051 + dm.finishPosition, none, 5051 + q, none);
  }
  if (x & 0x8000) add(9204, -1, c1, -1, c3);
  if (x & 0x200000) add(9218, 9300, none, 9301, none);
  if (x & 0x400000) add(9219, 9300, none, 9301, none);
  return x;
}

}  // namespace

// A mask bit stands for settings that clash, and the aim is to change the others and spare the one
// just chosen. With conflictQ 0x2, a change of setting 1 yields 0x10, a change of setting 3 yields
// 0x1, and a change of neither yields both, 0x11.
DWORD ConflictActions(const UiState* s) {
  const DriverDevmode& dm = *s->working;
  const DWORD a = s->conflictQ, b = s->conflictB;
  const WORD k = Kind(s), detail = Detail(s);
  const DWORD f = dm.finishing.get();
  // The low word holds the stapling and the high word the punching. punchBits looks at three bits
  // of the high word, the same ones that action 0x40000 clears.
  const bool staple = (f & 0xFFFF) != 0, punch = (f >> 16) != 0, punchBits = (f & 0x70000) != 0;
  // Chooses between two source proposals: 0x4 sets the source alone, 0x8 resets the media type as
  // well. The cover pair 0x4000000 and 0x8000000 differs in the same way.
  const bool wideSource = detail == 256 || detail == 263 || detail == 264 || detail == 278 || detail >= 356 || (b & 0x80);
  // Kind 17 counts as a change of both the cover source and the cover media, so neither is
  // proposed when it was the latest choice.
  const bool cover17or18 = k == 17 || k == 18, cover17or19 = k == 17 || k == 19;
  DWORD x = 0;
  auto unless = [&](WORD kind, DWORD bit) {
    if (k != kind) x |= bit;
  };
  auto finisherBits = [&] {
    if (k != 10 && staple) x |= 0x1000;
    if (k != 11 && punch) x |= 0x2000;
  };
  // The three settings a layout, duplex and output proposal each name.
  auto thirds = [&](DWORD which) {
    if (which == 0) unless(4, 0x20);
    if (which == 1) unless(5, 0x40);
    if (which == 2) unless(6, 0x80);
  };
  if (a & 0x1) {
    if (k != 1 && !(b & 0x1)) x |= 0x1;
    if (k != 2) x |= wideSource ? 0x4 : 0x8;
  }
  if (a & 0x2) unless(1, 0x1), unless(3, 0x10);
  if (a & 0x4) unless(1, 0x1), unless(4, 0x20);
  if (a & 0x8) unless(1, 0x1), unless(5, 0x40);
  if (a & 0x10) x |= k == 1 ? 0x80 : 0x1;
  if (a & 0x20) unless(2, 0x4), unless(3, 0x10);
  // Three neighbouring bits pair the source with duplex, output and layout in turn, and the next
  // three do the same for the media type. 0x80 is i = 1: it yields 0x8 if the output was just
  // changed and 0x40 if the source was.
  for (DWORD i = 0; i < 3; ++i) {
    if (a & (0x40u << i)) unless(2, 0x8), thirds(i);
    if (a & (0x200u << i)) unless(3, 0x10), thirds(i);
  }
  if (a & 0x8000) {
    if (k != 1) x |= ShortMenuFamily(s) && dm.layoutMode.get() == 1 ? 0x100000 : 0x1;
    if (k != 10 && staple) x |= 0x1000;
    if (k != 11 && punch) x |= 0x40000;
  }
  if (a & 0x10000) unless(3, 0x10), finisherBits();
  if (a & 0x20000) {
    unless(9, 0x800);
    if (k != 2 && k != 10 && k != 11) x |= 0x1000 | 0x2000;
  }
  if (a & 0x40000) {
    // Bin 18 is what the action would set, so with it in use there is nothing to propose.
    if (k != 5 && dm.outputBin.get() != 18) x |= 0x4000;
    finisherBits();
  }
  if (a & 0x80000) unless(9, 0x800), unless(5, 0x40);
  if (a & 0x100000) unless(1, 0x8000), finisherBits();
  if (a & 0x200000) unless(6, 0x80), finisherBits();
  if (a & 0x400000) unless(1, 0x1), unless(5, 0x400);
  if (a & 0x800000) unless(1, 0x1), unless(12, 0x80);
  if (a & 0x2000000) {
    unless(12, 0x80);
    if (k != 10 && staple) x |= 0x1000;
    if (k != 11 && punchBits) x |= 0x40000;
  }
  if (a & 0x4000000) {
    const int s2 = dm.staplePosition;
    // Without a staple the position moves. With one it moves only if the staple is the latest
    // choice and flag 0x1000 is off; otherwise the staple goes.
    x |= ((k == 10 || s2 == 0) && (!(f & 0x1000) || s2 == 0)) ? 0x2000 : 0x1000;
  }
  // In layout mode 1 the orientation is turned, unless the user has just chosen it; then the
  // staple gives way.
  if (a & 0x8000000) x |= dm.layoutMode.get() == 1 ? (k == 13 ? 0x1000 : 0x80000) : 0x2000;
  if (a & 0x70000000) x |= 0x40000;
  // After a change of duplex or staple the position moves, after a change of position the staple
  // goes, and after any other change both are proposed.
  if (a & 0x80000000) x |= k == 4 || k == 10 ? 0x2000 : k == 11 ? 0x1000 : 0x3000;
  if (b & 0x2) unless(2, 0x8), unless(10, 0x1000);
  if (b & 0x4) unless(2, 0x8), unless(11, 0x40000);
  if (b & 0x8) {
    // If the media type was just chosen, the finishing gives way to it; otherwise the type is
    // reset and the finishing stays.
    if (k == 3) {
      if (staple) x |= 0x1000;
      if (punchBits) x |= 0x40000;
    } else {
      x |= 0x10;
    }
  }
  if (b & 0x10) unless(15, 0x200000), unless(16, 0x400000);
  if (b & 0x100) {
    if (k != 1 && !(b & 0x1)) x |= 0x1;
    if (!cover17or18) x |= wideSource ? 0x4000000 : 0x8000000;
  }
  if (b & 0x200) {
    unless(1, 0x1);
    if (!cover17or19) x |= 0x20000000;
  }
  if (b & 0x400) {
    if (!cover17or18) x |= 0x4000000;
    if (!cover17or19) x |= 0x20000000;
  }
  // The cover's counterpart of the loop above: 0x800 to 0x2000 pair the cover source, and 0x4000
  // to 0x10000 the cover media, with duplex, output and layout.
  for (DWORD i = 0; i < 3; ++i) {
    if (b & (0x800u << i)) {
      if (!cover17or18) x |= 0x8000000;
      thirds(i);
    }
    if (b & (0x4000u << i)) {
      if (!cover17or19) x |= 0x20000000;
      thirds(i);
    }
  }
  if (b & 0x20000) {
    if (!cover17or19) x |= 0x20000000;
    finisherBits();
  }
  if (b & 0x80000) {
    if (!cover17or18) x |= 0x8000000;
    unless(10, 0x1000);
  }
  if (b & 0x100000) {
    if (!cover17or18) x |= 0x8000000;
    unless(11, 0x40000);
  }
  if (b & 0x200000) {
    if (cover17or19) {
      if (staple) x |= 0x1000;
      if (punchBits) x |= 0x40000;
    } else {
      x |= 0x20000000;
    }
  }
  return x;
}

// Gives the position named in the change list: 0, 1 or 3. Paper 13 follows the upright rule the
// other way round. For an upright paper 8 without a staple, position 2 leads to 0, while position
// 0 leads to 3.
int ProposedFinishingPosition(const UiState* s) {
  const DriverDevmode& dm = *s->working;
  const DWORD f = dm.finishing.get();
  const int staple = dm.staplePosition, p = dm.finishPosition;
  const bool u = Upright(dm);
  const WORD paper = static_cast<WORD>(dm.pub.dmPaperSize.get());
  if (paper == 9 || paper == 1) {
    if ((f & 0xF0) || staple == 1) return 1;
    if (ShortMenuFamily(s) && ((f & 0x700) || staple == 2) && !u) return 0;
    return 3;
  }
  if ((paper == 13 && !u) || (paper != 13 && u)) {
    if (staple == 1) return 1;
    if (p != 0) return 0;
  }
  return 3;
}

// Expects the mask that AddRows returned. Where two steps write the same field the later one wins,
// so their order matters; paper, layout and orientation come before the finishing position, which
// is worked out from them.
void ApplyConflictActions(UiState* s, DWORD x, int country) {
  DriverDevmode& dm = *s->working;
  const ModelCaps* caps = &s->caps;
  if (x & (0x1 | 0x100000 | 0x8000)) {
    // The paper for action 0x8000, used when neither of the other two bits is set. Of those, 0x1
    // goes before 0x100000.
    WORD paper = 8;
    if (x & 0x1) {
      paper = GetPaperSizeId(caps, static_cast<LONG>(caps->papers.defaultIndex.get()));
      if (paper == 278) {
        WORD language = 0, codePage = 0;
        paper = GetUserExeTranslation(&language, &codePage) && language == 0x409 ? 1 : 9;
      }
    } else if (x & 0x100000) {
      paper = GetPaperSizeId(caps, static_cast<LONG>(caps->papers.defaultIndex.get()) + 1);
    }
    SetPaper(s, paper);
  }
  // Comes after SetPaper, so that without fitting paper 256 has the last word if both run. With
  // fitting on, the bit is known to be set and the exclusive-or turns it off.
  if (s->conflictB & 0x1) {
    if (!(dm.fitFlags.get() & 0x1)) {
      WORD size[2] = {};
      GetPaperDimensions(caps, FindPaperSizeIndex(caps, 256), size);
      dm.pub.dmPaperSize.set(256);
      dm.pub.dmPaperWidth.set(static_cast<SHORT>(size[0]));
      dm.pub.dmPaperLength.set(static_cast<SHORT>(size[1]));
    } else if (Kind(s) != 1) {
      dm.fitFlags.set(dm.fitFlags.get() ^ 0x1);
    }
  }
  if (x & 0x4) dm.pub.dmDefaultSource.set(4);
  if (x & 0x8) {
    dm.pub.dmDefaultSource.set(country == 49 ? 4 : 7);
    dm.mediaType = 0;
  }
  if (x & 0x10) dm.mediaType = 0;
  if (x & 0x20) dm.pub.dmDuplex.set(1);
  if (x & 0x40) {
    const SHORT bin = dm.outputBin.get();
    dm.outputBin.set((dm.installedOptions.get() & 0x1) ? (bin == 17 ? 0 : 17) : 1);
  }
  if (x & 0x4000) dm.outputBin.set(18);
  if (x & 0x400) dm.outputBin.set(0);
  // Giving up a layout resets all that describes it: one page, a grid of 1 by 1 and index 0.
  // Duplex goes back to 1, single-sided, with it.
  if (x & 0x80) {
    dm.layoutMode.set(0);
    dm.pagesPerSheet.set(1);
    dm.nupColumns.set(1);
    dm.nupRows.set(1);
    dm.nupIndex.set(0);
    dm.pub.dmDuplex.set(1);
  }
  if (x & 0x800) dm.paperFeed.set(dm.paperFeed.get() ^ 0x2);
  if (x & 0x80000) dm.pub.dmOrientation.set(dm.pub.dmOrientation.get() == 1 ? 2 : 1);
  if (x & 0x2000) {
    DWORD f = 0;
    int p = 0;
    NewFinishingPosition(s, &f, &p);
    dm.finishing.set(f);
    dm.finishPosition = static_cast<BYTE>(p);
  }
  // Has to follow the position step. NewFinishingPosition can set a flag even with staple 0, for
  // instance 0x400 on paper 9 outside the short-menu family, and that would bring back what was
  // cleared here.
  if (x & 0x1000) {
    dm.finishing.set(dm.finishing.get() & 0xFFFF0000u);
    dm.staplePosition = 0;
  }
  if (x & 0x40000) {
    // Takes out the three punch bits and leaves the position bits 0x700000 and the stapling as
    // they are.
    dm.finishing.set(dm.finishing.get() & ~0x70000u);
    dm.punchHoles = 0;
  }
  if (x & 0x200000) dm.colorDensity.set(0);
  if (x & 0x400000) dm.superColor.set(0);
  if (x & 0x4000000) dm.coverSource.set(4);
  if (x & 0x8000000) {
    dm.coverSource.set(4);
    dm.coverThickness.set(0);
  }
  if (x & 0x20000000) dm.coverThickness.set(0);
}

namespace {

// The shared dialog hands its state round as void*, so both dialogs here must be opened with a
// UiState.
const UiState* State(const void* s) { return static_cast<const UiState*>(s); }

// The PCL sheet's side of both conflict dialogs: its state's strings,
// pictures and dialog font.
constexpr ConflictDialogFamily PclConflictFamily(UINT (*reasonFormat)(const void*), UINT (*changeText)(const void*),
                                                 void (*fill)(HWND, void*), void (*apply)(void*)) {
  // The entries are filled by position, so their order must follow ConflictDialogFamily. The
  // lambdas capture nothing and get the state as an argument, which lets the table be built at
  // compile time.
  return {[](const void*) { return true; },
          [](const void* s) { return State(s)->strings; },
          [](const void* s) { return State(s)->dialogs; },
          [](HWND, const void* s) { return static_cast<WPARAM>(State(s)->dialogFont); },
          [](const void* s, UINT id) { return String(State(s), id); },
          reasonFormat,
          changeText,
          fill,
          apply};
}

}  // namespace

INT_PTR CALLBACK SettingConflictDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  static constexpr ConflictDialogFamily kSetting = PclConflictFamily(
      [](const void*) { return UINT{9200}; }, [](const void* s) { return ChangeText(Kind(State(s))); },
      [](HWND d, void* s) {
        // Keeps the answer of AddRows and not its input, so that actions dropped there aren't
        // carried out at OK.
        g_settingActions = AddRows(d, static_cast<UiState*>(s), ConflictActions(State(s)), CountryNumber());
      },
      [](void* s) { ApplyConflictActions(static_cast<UiState*>(s), g_settingActions, CountryNumber()); });
  return ConflictDialogProc(kSetting, dialog, message, wparam, lparam);
}

INT_PTR CALLBACK ResolutionConflictDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  static constexpr ConflictDialogFamily kResolution = PclConflictFamily(
      [](const void*) { return UINT{9280}; },
      [](const void* s) { return Kind(State(s)) == 21 ? UINT{9282} : UINT{9281}; },
      [](HWND dialog, void* state) {
        const UiState* s = State(state);
        const WORD k = Kind(s);
        // Cleared before the test below, so that bits left by an earlier dialog can't be applied
        // when this conflict is absent.
        g_resolutionActions = 0;
        if (!(s->conflictB & 0x800000)) return;
        const DriverDevmode& dm = *s->working;
        // One row for each action, so that the list names every change OK
        // makes.
        if (k != 21) {
          // Setting 21 is the print quality and 20 the toner item. The one just changed is spared,
          // and with any other kind both rows appear.
          g_resolutionActions |= 0x40000000;
          const SHORT quality = dm.pub.dmPrintQuality.get();
          const int current = quality == -3 ? 9096 : quality == -4 ? 9095 : -1;
          AddChangeListRow(dialog, s->strings, 0, 9282, current, u"", 9097, nullptr);
        }
        if (k != 20) {
          g_resolutionActions |= 0x80000000;
          // Indexed by the toner item. Entry 1 is the value that OK sets and has no text here;
          // items outside the table get -1 as well.
          static constexpr int kTonerTexts[] = {9090, -1, 9092, 9093, 9094};
          const SHORT item = dm.tonerSaveItem.get();
          const int current = item >= 0 && item <= 4 ? kTonerTexts[item] : -1;
          // The row number depends on whether the quality row has taken 0, so the list starts at 0
          // in either case.
          AddChangeListRow(dialog, s->strings, (g_resolutionActions & 0x40000000) ? 1 : 0, 9281, current, u"", 9091,
                           nullptr);
        }
      },
      [](void* state) {
        DriverDevmode& dm = *static_cast<UiState*>(state)->working;
        if (g_resolutionActions & 0x40000000) {
          // dmPrintQuality and uiQuality take the same -2, so the two stay in step.
          dm.pub.dmBitsPerPel.set(1);
          dm.pub.dmPrintQuality.set(-2);
          dm.uiQuality.set(-2);
        }
        if (g_resolutionActions & 0x80000000) dm.tonerSaveItem.set(1);
      });
  return ConflictDialogProc(kResolution, dialog, message, wparam, lparam);
}

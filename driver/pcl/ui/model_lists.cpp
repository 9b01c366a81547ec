/*
 * Turns a model's capability tables into the papers and sources to offer. Both list builders
 * return an empty list for null capabilities and keep indexes into the model's own tables, so a
 * caller can get back to the table row after others were filtered out. LoadModelStrings finds the
 * module that display names can be read from.
 */
#include "driver/pcl/ui/model_lists.h"

#include <algorithm>
#include <utility>

#include "driver/core/data_items.h"
#include "driver/core/language.h"
#include "driver/core/lookups.h"
#include "driver/core/module_state.h"
#include "platform/files/paths.h"
#include "platform/strings/wide.h"

namespace {

// Writes only when the string loads, so a missing one leaves the name already formatted in place.
void NameFromString(HMODULE strings, UINT id, WCHAR (&out)[80]) {
  WCHAR text[80] = {};
  if (LoadResString(strings, id, text, 80) > 0) std::copy(std::begin(text), std::end(text), out);
}

}  // namespace

std::vector<ModelPaper> ModelPaperRows(const ModelCaps* c, const PaperSizeSource& sizes, HMODULE strings) {
  std::vector<ModelPaper> out;
  if (!c) return out;
  const DWORD flags = c->flags.get();
  const bool finisher = c->finisherType.get() & kFinisherInstalled;
  const LONG rows = std::min<LONG>(c->papers.count.get(), kMaxPapers);
  for (LONG i = 0; i < rows; ++i) {
    // 0xE000 joins the face-down bin and the two finisher bins of the paper's source mask.
    if (finisher && !(GetPaperSourceMask(c, i) & 0xE000)) continue;
    ModelPaper e{};
    e.index = i;
    e.id = GetPaperSizeId(c, i);
    if (e.id == 264) continue;
    const WORD attributes = GetPaperSizeFlags(c, i);
    WORD size[2] = {};
    if (attributes & kPaperUserSized) {
      e.width = sizes.customWidth;
      e.length = sizes.customLength;
    } else if (attributes & kPaperLong) {
      e.width = sizes.longWidth;
      e.length = sizes.longLength;
    } else if (GetPaperDimensions(c, i, size)) {
      e.width = size[0];
      e.length = size[1];
      if (e.id == 82 && e.width < e.length) std::swap(e.width, e.length);
    }
    // Every row first gets its ordinary name; the two replacement tables below then overwrite it
    // for certain ids.
    FormatPaperSizeName(c, i, e.name, sizeof e.name, static_cast<WORD>(sizes.customWidth),
                        static_cast<WORD>(sizes.customLength), sizes.unit, strings);
    if (flags & kCapEnvMode) {
      static const WORD kEnv[4][2] = {{73, 336}, {74, 337}, {91, 338}, {271, 339}};
      for (const auto& r : kEnv)
        if (e.id == r[0]) NameFromString(strings, r[1], e.name);
    }
    if ((flags & kCapShortMenu) && c->modelId.get() == 1) {
      static const WORD kShort[3][2] = {{9, 346}, {13, 348}, {1, 347}};
      for (const auto& r : kShort)
        if (e.id == r[0]) NameFromString(strings, r[1], e.name);
    }
    out.push_back(e);
  }
  return out;
}

std::vector<LONG> OfferedSourceIndexes(const ModelCaps* c, WORD option) {
  std::vector<LONG> out;
  if (!c) return out;
  const int trays = option & 0xFF;
  const LONG count = std::min<LONG>(c->sources.count.get(), kMaxListEntries);
  for (LONG i = 0; i < count; ++i)
    if (GetPaperSourceId(c, i) == 7) out.push_back(i);
  for (LONG i = 0; i < count; ++i) {
    const WORD id = GetPaperSourceId(c, i);
    if (id == 7 || (id == 258 && !(option & 0x100))) continue;
    // Id 259 needs one tray, 260 two, and so on: with one tray installed 259 stays and 260 is
    // dropped.
    if (id >= 259 && id <= 262 && trays < id - 258) continue;
    out.push_back(i);
  }
  return out;
}

HMODULE LoadModelStrings(LPCWSTR model) {
  WCHAR name[41] = {}, path[MAX_PATH];
  lstrcpynW(path, DriverModuleFolder(), MAX_PATH);
  if (!ReadGeneralDataItem(kItemStringResDll, model, name, 41, path, MAX_PATH)) lstrcpynW(name, u"ZEBJS%s.DLL", 41);
  HMODULE m = LoadResourceLibrary(name);
  // The family pattern is the second chance when the named module does not load, so the result is
  // null only after that fails too.
  return m ? m : LoadResourceLibrary(u"ZEBJS%s.DLL");
}

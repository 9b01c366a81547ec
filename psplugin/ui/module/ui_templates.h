#pragma once
// The templates, texts and pictures of the plug-in's overlay, watermark and
// colour dialogs, next to the resources of its first pages.

#include <utility>
#include <vector>

#include "platform/base/types.h"
#include "platform/ui/dialog_template.h"

// An up-down control that takes the control before it as its buddy.
ze::ui::DialogItem PsUpDownItem(DWORD id, short x, short y, short cx, short cy);

struct PsResourceText {
  UINT id;
  const char16_t* text;
};
// Built when called; nothing here depends on another file's statics.
std::vector<std::pair<WORD, std::vector<BYTE>>> PsMoreDialogTemplates();
std::vector<PsResourceText> PsMoreTexts();
std::vector<std::pair<WORD, const std::vector<BYTE>*>> PsMoreBitmaps();

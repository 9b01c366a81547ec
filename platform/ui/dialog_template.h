#pragma once
// Dialog templates in the Windows binary layouts (DLGTEMPLATE and
// DLGTEMPLATEEX with their items): what RT_DIALOG resources hold and what
// DialogBoxIndirectParamW reads. Modules write theirs with
// BuildDialogTemplate, which writes the extended layout.

#include <string>
#include <vector>

#include "platform/base/types.h"

// The classes of the predefined controls, as templates name them by atom.
#define ZE_CLASS_BUTTON 0x0080u
#define ZE_CLASS_EDIT 0x0081u
#define ZE_CLASS_STATIC 0x0082u
#define ZE_CLASS_LISTBOX 0x0083u
#define ZE_CLASS_SCROLLBAR 0x0084u
#define ZE_CLASS_COMBOBOX 0x0085u

namespace ze::ui {

// A name in a template: a text, or an ordinal (0 and an empty text: none).
struct TemplateName {
  std::u16string text;
  WORD ordinal = 0;
};

struct DialogItem {
  DWORD id = 0;
  TemplateName window_class;  // an atom above, or a class name
  TemplateName title;
  DWORD style = 0;
  DWORD ex_style = 0;
  DWORD help_id = 0;
  SHORT x = 0, y = 0, cx = 0, cy = 0;
  std::vector<BYTE> extra;
};

struct DialogTemplate {
  DWORD style = 0;
  DWORD ex_style = 0;
  DWORD help_id = 0;
  SHORT x = 0, y = 0, cx = 0, cy = 0;
  TemplateName menu;
  TemplateName window_class;
  std::u16string title;
  // With DS_SETFONT in the style.
  WORD point_size = 0;
  WORD weight = 0;
  BYTE italic = 0;
  BYTE charset = 0;
  std::u16string face;
  std::vector<DialogItem> items;
};

// False for bytes that end inside the template (`size` bounds the read).
bool ParseDialogTemplate(const void* data, size_t size, DialogTemplate& out);
std::vector<BYTE> BuildDialogTemplate(const DialogTemplate& dialog);

// A shown child control of a predefined class (`atom`), `style` added to
// WS_CHILD | WS_VISIBLE; a null title is an empty one.
DialogItem ChildItem(DWORD id, WORD atom, const char16_t* title, DWORD style, SHORT x, SHORT y, SHORT cx, SHORT cy);

// The class name a template name stands for ("Button" for 0x0080).
std::u16string ClassName(const TemplateName& name);

}  // namespace ze::ui

#pragma once
// The module's texts in German and Japanese, beside the English of its
// templates and string table: the text in the language (its primary
// language German or Japanese), else the English as it stands.

#include <vector>

#include "platform/base/types.h"
#include "platform/strings/locale.h"
#include "platform/ui/dialog_template.h"

const char16_t* PsTranslate(const char16_t* english, LANGID language);
// An English dialog template with its title and every control's text in
// the language.
std::vector<BYTE> PsTranslateTemplate(const std::vector<BYTE>& english, LANGID language);

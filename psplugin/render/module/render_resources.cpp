// The rendering plug-in's resources: the PostScript snippets of its
// watermark calls (the same text for every language), and the Job Name
// Setting dialog with its one message, in the module's eight languages.

#include <vector>

#include "platform/module/resource.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/window.h"
#include "psplugin/render/job_name_dialog.h"
#include "psplugin/render/ps_snippets.h"

namespace {

// The dialog's title (the group box's too), its label and its message.
struct JobNameTexts {
  WORD language;
  const char16_t* title;
  const char16_t* label;
  const char16_t* message;
};
// One row per language, keyed by its Windows language identifier. The position of a row carries no
// meaning, but it fixes which slots of the arrays below belong to it.
constexpr JobNameTexts kTexts[] = {
    {1031, u"Auftragsname festlegen", u"Auftragsname:", u"Auftragsnamen eingeben"},
    {1034, u"Nombre del trabajo", u"Nombre del trabajo:", u"Introduzca el nombre del trabajo"},
    {1036, u"Nom du travail", u"Nom du travail :", u"Entrez le nom du travail"},
    {1040, u"Nome del lavoro", u"Nome lavoro:", u"Immettere il nome del lavoro"},
    {1041, u"\u30b8\u30e7\u30d6\u540d\u8a2d\u5b9a", u"\u30b8\u30e7\u30d6\u540d:",
     u"\u30b8\u30e7\u30d6\u540d\u3092\u5165\u529b\u3057\u3066\u304f\u3060\u3055\u3044"},
    {1046, u"Nome do trabalho", u"Nome do trabalho:", u"Digite o nome do trabalho"},
    {2052, u"\u4f5c\u4e1a\u540d\u79f0\u8bbe\u7f6e", u"\u4f5c\u4e1a\u540d\u79f0:",
     u"\u8bf7\u8f93\u5165\u4f5c\u4e1a\u540d\u79f0"},
    {2057, u"Job Name Setting", u"Job Name:", u"Input Job Name"},
};
// Taken from the table, so a new row enlarges the arrays, the fill loop and the exported counts
// together.
constexpr size_t kLanguageCount = sizeof kTexts / sizeof kTexts[0];

constexpr auto Item = ze::ui::ChildItem;

// Builds one language's dialog. JobNameDlgProc relies on the ids kJobNameEdit and IDOK; the group
// box and the label only show text. The button ends at 124 + 50 = 174, level with the group box's
// right edge at 6 + 168. There is no Cancel button, in keeping with a procedure that ends only
// with a name.
std::vector<BYTE> JobNameTemplate(const JobNameTexts& texts) {
  ze::ui::DialogTemplate t;
  t.title = texts.title;
  t.cx = 180;
  t.cy = 70;
  t.items = {
      Item(1007, ZE_CLASS_BUTTON, texts.title, 0x7 /* group box */, 6, 4, 168, 40),
      Item(1005, ZE_CLASS_STATIC, texts.label, 0, 14, 20, 50, 10),
      Item(kJobNameEdit, ZE_CLASS_EDIT, u"", 0, 66, 18, 100, 14),
      Item(IDOK, ZE_CLASS_BUTTON, u"OK", BS_DEFPUSHBUTTON, 124, 50, 50, 14),
  };
  return ze::ui::BuildDialogTemplate(t);
}

// Owns the template bytes that g_data points into, so these vectors must not be resized or
// reassigned once the tables are filled.
std::vector<BYTE> g_jobName[kLanguageCount];

ZeStringResource g_strings[kLanguageCount];
// Three snippets come first, then one dialog per language: 3 + 8 = 11 entries.
ZeDataResource g_data[3 + kLanguageCount];
// The variable exists for its initialiser, which fills the tables while the module loads. It
// stands after the arrays because initialisation within a source file follows the order of
// declaration.
[[maybe_unused]] const bool g_filled = [] {
  g_data[0] = {kPsSnippetType, nullptr, kSnippetWatermarkInit, kWatermarkInitSnippet.data(),
               static_cast<DWORD>(kWatermarkInitSnippet.size())};
  g_data[1] = {kPsSnippetType, nullptr, kSnippetDrawWatermark, kDrawWatermarkSnippet.data(),
               static_cast<DWORD>(kDrawWatermarkSnippet.size())};
  g_data[2] = {kPsSnippetType, nullptr, kSnippetWatermarkMatrix, kWatermarkMatrixSnippet.data(),
               static_cast<DWORD>(kWatermarkMatrixSnippet.size())};
  for (size_t i = 0; i < kLanguageCount; ++i) {
    // The template must be in its final place before data() and size() are taken on the next line.
    g_jobName[i] = JobNameTemplate(kTexts[i]);
    g_data[3 + i] = {RT_DIALOG_ID,        nullptr, kJobNameDialog, g_jobName[i].data(),
                     static_cast<DWORD>(g_jobName[i].size()), kTexts[i].language};
    // All languages share one string id and differ only in the language field.
    g_strings[i] = {kInputJobNameString, kTexts[i].message, kTexts[i].language};
  }
  return true;
}();

}  // namespace

// Holds addresses and counts rather than copies, so what g_filled writes into the arrays is seen
// through it.
extern "C" ZE_EXPORT const ZeResourceTable ze_resources = {kZeResourceTableVersion, g_strings, kLanguageCount, g_data,
                                                            sizeof g_data / sizeof g_data[0]};

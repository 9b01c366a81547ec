#include "psplugin/render/overlay_form_dict.h"

#include "platform/files/profile.h"
#include "platform/strings/format.h"
#include "platform/strings/wide.h"
#include "psplugin/render/ps_text.h"

namespace {

constexpr WORD kEmptySlot = 255;
constexpr DWORD kFormNameChars = 510;

std::u16string ReadText(const std::u16string& section, const char16_t* key, const std::u16string& ini) {
  WCHAR value[kFormNameChars] = {};
  GetPrivateProfileStringW(section.c_str(), key, u"", value, kFormNameChars, ini.c_str());
  return value;
}

// The lines of one overlay record.
std::string OverlayEntry(int id, const std::u16string& ini) {
  const std::u16string section = ze::FormatW(u"Overlay_Info %d", id);
  std::string entry = "\t\t(<<) cvx exec\r\n\t\t\t/FormList [";
  const int forms = static_cast<int>(GetPrivateProfileIntW(section.c_str(), u"Form_Num", 0, ini.c_str()));
  for (int i = 0; i < forms && i < 1000; ++i) {
    std::string name = ze::Utf16ToCodePage(CP_ACP, ReadText(section, ze::FormatW(u"Form_Name %d", i).c_str(), ini));
    // A form name goes in as a name token: one that would end it early
    // (a blank, a bracket, a line end) is left out.
    if (!IsPsNameText(name)) continue;
    entry += " /";
    entry += name;
  }
  entry += "]\r\n";
  const int page_mode = static_cast<int>(GetPrivateProfileIntW(section.c_str(), u"PageMode", 0, ini.c_str()));
  entry += ze::FormatA("\t\t\t/PageFlag %d\r\n", page_mode);
  if (page_mode == 4) {
    entry += "\t\t\t/PageArray [";
    entry += FormatCustomPageItems(ze::Utf16ToCodePage(CP_ACP, ReadText(section, u"CustomPage", ini)));
    entry += "]\r\n";
  }
  entry += "\t\t(>>) cvx exec\r\n";
  return entry;
}

}  // namespace

bool WriteOverlayFormDict(PsOutput& out, const std::string& overlay_selection, const PsOemDevmode& dm,
                          const std::u16string& plugin_ini) {
  if (overlay_selection != "Use") return true;
  WritePsText(out, "%%BeginNonPPDFeature: Form \r\n{ \r\nuserdict /@ZEFormDict 2 copy known{\r\n\tget begin\r\n"
                   "\t/OVList [\r\n");
  // The active overlays are the ids before the first empty slot, as the
  // Overlays dialog reads and writes them: the defaults' 255, 0, 0, 0 is
  // no overlay, never overlay 0 three times.
  for (const ze::Le16& slot : dm.overlayIds) {
    if (slot.get() == kEmptySlot) break;
    WritePsText(out, OverlayEntry(slot.get(), plugin_ini));
  }
  return WritePsText(out, "\t]def end\r\n}{pop pop}ifelse\r\n}stopped pop\r\n%%EndNonPPDFeature\r\n\r\n");
}

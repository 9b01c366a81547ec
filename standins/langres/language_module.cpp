// Stand-in language resource modules of the PCL driver: the strings (paper,
// source, extra-source and media names, units) and dialog templates the
// user-interface module loads by number. One source builds every module;
// the build defines choose what a module holds:
//   ZE_LANG_STRINGS / ZE_LANG_DIALOGS   strings, dialogs, or both
//   ZE_LANG_ENGLISH / ZE_LANG_JAPANESE / ZE_LANG_FRENCH   its languages
// A module with one language carries it as its only language; the
// multi-language module carries each of its languages.

#include <vector>

#include "platform/base/types.h"
#include "platform/module/resource.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/window.h"

namespace {

constexpr WORD kEnglish = 1033, kJapanese = 1041, kFrench = 1036;

struct Text {
  UINT id;
  const char16_t* english;
  const char16_t* japanese;
  const char16_t* french;
};

// Texts that are the same in every language name the paper by its size.
const Text kTexts[] = {
    {200, u"Tray 1", u"\u30c8\u30ec\u30a41", u"Bac 1"},
    {201, u"Tray 2", u"\u30c8\u30ec\u30a42", u"Bac 2"},
    {202, u"Large Capacity Tray", u"\u5927\u5bb9\u91cf\u30c8\u30ec\u30a4", u"Bac grande capacit\u00e9"},
    {203, u"Manual Feed", u"\u624b\u5dee\u3057", u"Alimentation manuelle"},
    {204, u"Tray 3", u"\u30c8\u30ec\u30a43", u"Bac 3"},
    {209, u"Tray 4", u"\u30c8\u30ec\u30a44", u"Bac 4"},
    {210, u"Tray 5", u"\u30c8\u30ec\u30a45", u"Bac 5"},
    {211, u"Auto Select", u"\u81ea\u52d5\u9078\u629e", u"S\u00e9lection automatique"},
    {300, u"A4", u"A4", u"A4"},
    {301, u"A5", u"A5", u"A5"},
    {302, u"A6", u"A6", u"A6"},
    {303, u"B5 (JIS)", u"B5 (JIS)", u"B5 (JIS)"},
    {304, u"Custom Envelope %d x %d", u"\u30e6\u30fc\u30b6\u30fc\u5c01\u7b52 %d x %d", u"Enveloppe %d x %d"},
    {305, u"Letter", u"\u30ec\u30bf\u30fc", u"Lettre"},
    {306, u"Legal", u"\u30ea\u30fc\u30ac\u30eb", u"L\u00e9gal"},
    {307, u"Folio", u"\u30d5\u30a9\u30fc\u30ea\u30aa", u"Folio"},
    {308, u"Executive", u"\u30a8\u30b0\u30bc\u30af\u30c6\u30a3\u30d6", u"Ex\u00e9cutive"},
    {309, u"Postcard", u"\u306f\u304c\u304d", u"Carte postale"},
    {310, u"Double Postcard", u"\u5f80\u5fa9\u306f\u304c\u304d", u"Carte postale double"},
    {315, u"Envelope DL", u"\u5c01\u7b52 DL", u"Enveloppe DL"},
    {316, u"Envelope C5", u"\u5c01\u7b52 C5", u"Enveloppe C5"},
    {317, u"Envelope #10", u"\u5c01\u7b52 #10", u"Enveloppe #10"},
    {320, u"Custom Size %d x %d", u"\u30e6\u30fc\u30b6\u30fc\u5b9a\u7fa9 %d x %d", u"Format personnalis\u00e9 %d x %d"},
    {321, u"Envelope Monarch", u"\u5c01\u7b52 Monarch", u"Enveloppe Monarch"},
    {325, u"A3", u"A3", u"A3"},
    {326, u"B4 (JIS)", u"B4 (JIS)", u"B4 (JIS)"},
    {329, u"Tabloid", u"\u30bf\u30d6\u30ed\u30a4\u30c9", u"Tablo\u00efd"},
    {352, u"Long Paper", u"\u9577\u5c3a\u7d19", u"Papier long"},
    {9000, u"A4 (210 x 297 mm)", u"A4 (210 x 297 mm)", u"A4 (210 x 297 mm)"},
    {9005, u"Letter (8.5 x 11 in)", u"\u30ec\u30bf\u30fc (8.5 x 11 in)", u"Lettre (8,5 x 11 po)"},
    {9025, u"A3 (297 x 420 mm)", u"A3 (297 x 420 mm)", u"A3 (297 x 420 mm)"},
    {700, u"mm", u"mm", u"mm"},
    {1300, u"Plain Paper", u"\u666e\u901a\u7d19", u"Papier ordinaire"},
    {1301, u"Recycled Paper", u"\u518d\u751f\u7d19", u"Papier recycl\u00e9"},
    {1302, u"Thick Paper 1", u"\u539a\u7d191", u"Papier \u00e9pais 1"},
    {1303, u"Thick Paper 2", u"\u539a\u7d192", u"Papier \u00e9pais 2"},
    {1305, u"Transparency", u"OHP\u30d5\u30a3\u30eb\u30e0", u"Transparent"},
    {1314, u"Printer Default", u"\u30d7\u30ea\u30f3\u30bf\u30fc\u306e\u8a2d\u5b9a", u"Valeur de l'imprimante"},
    {2902, u" mm", u" mm", u" mm"},
    {2903, u" in", u" in", u" po"},
    {9800, u"Envelope Feeder", u"\u5c01\u7b52\u30d5\u30a3\u30fc\u30c0\u30fc", u"Chargeur d'enveloppes"},
    {9801, u"Tray 6", u"\u30c8\u30ec\u30a46", u"Bac 6"},
    // The PrintTicket provider's features and options.
    {4700, u"Off", u"\u7247\u9762", u"Recto"},
    {4701, u"Long Edge", u"\u9577\u8fba\u3068\u3058", u"Bord long"},
    {4702, u"Short Edge", u"\u77ed\u8fba\u3068\u3058", u"Bord court"},
    {20001, u"Off", u"\u3057\u306a\u3044", u"Non"},
    {20002, u"On", u"\u3059\u308b", u"Oui"},
    {20011, u"Paper Size", u"\u7528\u7d19\u30b5\u30a4\u30ba", u"Format du papier"},
    {20012, u"Paper Source", u"\u7d66\u7d19\u65b9\u6cd5", u"Source du papier"},
    {20013, u"Paper Type", u"\u7528\u7d19\u7a2e\u985e", u"Type de papier"},
    {20090, u"2-Sided Printing", u"\u4e21\u9762\u5370\u5237", u"Impression recto verso"},
    {20091, u"Print Quality", u"\u5370\u5237\u54c1\u8cea", u"Qualit\u00e9 d'impression"},
    {20092, u"600 dpi", u"600 dpi", u"600 ppp"},
    {20093, u"1200 x 600 dpi", u"1200 x 600 dpi", u"1200 x 600 ppp"},
    {20094, u"600 dpi Fine", u"600 dpi \u9ad8\u7cbe\u7d30", u"600 ppp fin"},
    {20101, u"Copies", u"\u90e8\u6570", u"Copies"},
    {20102, u"Collate", u"\u90e8\u5358\u4f4d\u3067\u5370\u5237", u"Assembler"},
    {20103, u"Orientation", u"\u5370\u5237\u306e\u5411\u304d", u"Orientation"},
    {20104, u"Portrait", u"\u7e26", u"Portrait"},
    {20105, u"Landscape", u"\u6a2a", u"Paysage"},
    {20108, u"Scaling", u"\u62e1\u5927\u7e2e\u5c0f", u"Mise \u00e0 l'\u00e9chelle"},
    {20135, u"Color Mode", u"\u30ab\u30e9\u30fc\u30e2\u30fc\u30c9", u"Mode couleur"},
    {20136, u"Color", u"\u30ab\u30e9\u30fc", u"Couleur"},
    {20137, u"Grayscale", u"\u30b0\u30ec\u30fc\u30b9\u30b1\u30fc\u30eb", u"Niveaux de gris"},
    {20190, u"300 dpi", u"300 dpi", u"300 ppp"},
    {20191, u"1200 dpi", u"1200 dpi", u"1200 ppp"},
    {20192, u"2400 x 1200 dpi", u"2400 x 1200 dpi", u"2400 x 1200 ppp"},
    {20193, u"1200 dpi Fine", u"1200 dpi \u9ad8\u7cbe\u7d30", u"1200 ppp fin"},
    {20194, u"2400 x 600 dpi", u"2400 x 600 dpi", u"2400 x 600 ppp"},
    {20195, u"600 dpi 16 levels", u"600 dpi 16\u968e\u8abf", u"600 ppp 16 niveaux"},
    {20196, u"600 dpi 32 levels", u"600 dpi 32\u968e\u8abf", u"600 ppp 32 niveaux"},
    {20197, u"1200 x 600 dpi 16 levels", u"1200 x 600 dpi 16\u968e\u8abf", u"1200 x 600 ppp 16 niveaux"},
};

[[maybe_unused]] const char16_t* TextIn(const Text& t, WORD language) {
  return language == kJapanese ? t.japanese : language == kFrench ? t.french : t.english;
}

// The languages this module holds.
const WORD kLanguages[] = {
#ifdef ZE_LANG_ENGLISH
    kEnglish,
#endif
#ifdef ZE_LANG_JAPANESE
    kJapanese,
#endif
#ifdef ZE_LANG_FRENCH
    kFrench,
#endif
};

constexpr size_t kLanguageCount = sizeof kLanguages / sizeof kLanguages[0];
constexpr size_t kTextCount = sizeof kTexts / sizeof kTexts[0];
#ifdef ZE_LANG_STRINGS
constexpr size_t kStringCount = kLanguageCount * kTextCount;
#else
constexpr size_t kStringCount = 0;
#endif
#ifdef ZE_LANG_DIALOGS
constexpr size_t kDialogCount = 2 * kLanguageCount;
#else
constexpr size_t kDialogCount = 0;
#endif

[[maybe_unused]] ze::ui::DialogItem Item(DWORD id, WORD atom, const char16_t* text, DWORD style, SHORT x, SHORT y, SHORT cx, SHORT cy) {
  ze::ui::DialogItem i;
  i.id = id;
  i.window_class.ordinal = atom;
  i.title.text = text;
  i.style = WS_CHILD | WS_VISIBLE | style;
  i.x = x;
  i.y = y;
  i.cx = cx;
  i.cy = cy;
  return i;
}

// Template 100: the about box; 2400: a notice with a do-not-show-again box.
[[maybe_unused]] std::vector<BYTE> AboutDialog(WORD language) {
  ze::ui::DialogTemplate t;
  t.style = DS_SETFONT;
  t.cx = 180;
  t.cy = 70;
  t.point_size = 9;
  t.face = language == kJapanese ? u"MS UI Gothic" : u"MS Shell Dlg";
  t.title = language == kJapanese ? u"\u30d0\u30fc\u30b8\u30e7\u30f3\u60c5\u5831"
            : language == kFrench ? u"\u00c0 propos" : u"About";
  t.items = {Item(101, ZE_CLASS_STATIC, u"CORALTYPE PCL", 0, 10, 10, 160, 10),
             Item(IDOK, ZE_CLASS_BUTTON, u"OK", BS_DEFPUSHBUTTON, 65, 45, 50, 14)};
  return ze::ui::BuildDialogTemplate(t);
}

[[maybe_unused]] std::vector<BYTE> NoticeDialog(WORD language) {
  ze::ui::DialogTemplate t;
  t.style = DS_SETFONT;
  t.cx = 220;
  t.cy = 90;
  t.point_size = 9;
  t.face = language == kJapanese ? u"MS UI Gothic" : u"MS Shell Dlg";
  t.title = language == kJapanese ? u"\u304a\u77e5\u3089\u305b" : language == kFrench ? u"Avis" : u"Notice";
  t.items = {Item(2401, ZE_CLASS_STATIC, u"", 0, 10, 10, 200, 40),
             Item(2402, ZE_CLASS_BUTTON,
                  language == kJapanese ? u"\u4eca\u5f8c\u8868\u793a\u3057\u306a\u3044"
                  : language == kFrench ? u"Ne plus afficher"
                                        : u"Do not show this again",
                  BS_AUTOCHECKBOX, 10, 55, 200, 10),
             Item(IDOK, ZE_CLASS_BUTTON, u"OK", BS_DEFPUSHBUTTON, 85, 70, 50, 14)};
  return ze::ui::BuildDialogTemplate(t);
}

// The table points at fixed arrays that are filled while the module loads:
// the table itself is constant, so nothing writes the exported symbol (a
// program that exports a table of its own would stand for it).
ZeStringResource g_strings[kStringCount + 1];
ZeDataResource g_data[kDialogCount + 1];
std::vector<BYTE> g_templates[kDialogCount + 1];

[[maybe_unused]] const bool g_filled = [] {
  size_t n = 0;
#ifdef ZE_LANG_STRINGS
  for (WORD language : kLanguages)
    for (const Text& t : kTexts) g_strings[n++] = {t.id, TextIn(t, language), language};
#endif
  n = 0;
#ifdef ZE_LANG_DIALOGS
  for (WORD language : kLanguages) {
    const UINT ids[2] = {100, 2400};
    g_templates[n] = AboutDialog(language);
    g_templates[n + 1] = NoticeDialog(language);
    for (int k = 0; k < 2; ++k, ++n)
      g_data[n] = {RT_DIALOG_ID, nullptr, ids[k], g_templates[n].data(), static_cast<DWORD>(g_templates[n].size()),
                   language};
  }
#endif
  return true;
}();

}  // namespace

extern "C" ZE_EXPORT const ZeResourceTable ze_resources = {kZeResourceTableVersion, g_strings, kStringCount, g_data,
                                                           kDialogCount};

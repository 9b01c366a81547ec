// Stand-in language resource modules of the PCL driver: the strings (paper,
// source, extra-source and media names, units) and dialog templates the
// user-interface module loads by number. One source builds every module;
// the build defines choose what a module holds:
//   ZE_LANG_STRINGS / ZE_LANG_DIALOGS   strings, dialogs, or both
//   ZE_LANG_ENGLISH / ZE_LANG_JAPANESE / ZE_LANG_FRENCH   its languages
// A module with one language carries it as its only language; the
// multi-language module carries each of its languages.

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "platform/base/types.h"
#include "platform/module/resource.h"
#include "platform/ui/control_paint.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/owner_draw.h"
#include "platform/ui/raster_dc.h"
#include "platform/ui/window.h"

namespace {

// Supplies localised strings, dialog templates and bitmaps to a module loader through one exported
// table, ze_resources. The build defines fix the languages and contents, and the count constants
// derived from them size the static arrays. While the module loads, the initialiser of g_filled
// copies the text rows into g_strings, calls one builder per dialog, keeps the resulting bytes in
// g_templates and records a pointer to each in g_data, followed by the pictures. The builders
// share small helpers that make one control or one frame each and hand the finished description to
// BuildDialogTemplate. The counts and the lists in g_filled must agree, because the slots are
// filled by a running index without a bounds check.
constexpr WORD kEnglish = 1033, kJapanese = 1041, kFrench = 1036;

// One row of a text table: a resource number and its wording in three languages. Rows are written
// as positional initialisers, so the order of the fields is part of the table format; swapping two
// fields would still compile and would silently exchange two languages in every row. The row holds
// pointers to string literals, which live as long as the module does.
struct Text {
  // The number the text is exported under. The same number goes out once for each language the
  // module holds, so number and language together identify an entry. Nothing in this code looks
  // for duplicates, so a new row needs a number that is still free.
  UINT id;
  // Also the fallback wording, since TextIn returns it for a language it does not recognise. Where
  // a row carries conversions, such as the two %d of 304 or the three %s of 3804, all three
  // languages carry the same ones in the same order; a translation that drops or reorders one
  // would no longer match the arguments a formatting call passes.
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
    {9001, u"A5 (148 x 210 mm)", u"A5 (148 x 210 mm)", u"A5 (148 x 210 mm)"},
    {9002, u"A6 (105 x 148 mm)", u"A6 (105 x 148 mm)", u"A6 (105 x 148 mm)"},
    {9003, u"B5 (JIS) (182 x 257 mm)", u"B5 (JIS) (182 x 257 mm)", u"B5 (JIS) (182 x 257 mm)"},
    {9006, u"Legal (8.5 x 14 in)", u"\u30ea\u30fc\u30ac\u30eb (8.5 x 14 in)", u"L\u00e9gal (8,5 x 14 po)"},
    {9007, u"Folio (8.5 x 13 in)", u"\u30d5\u30a9\u30fc\u30ea\u30aa (8.5 x 13 in)", u"Folio (8,5 x 13 po)"},
    {9008, u"Executive (7.25 x 10.5 in)", u"\u30a8\u30b0\u30bc\u30af\u30c6\u30a3\u30d6 (7.25 x 10.5 in)", u"Ex\u00e9cutive (7,25 x 10,5 po)"},
    {9009, u"Postcard (100 x 148 mm)", u"\u306f\u304c\u304d (100 x 148 mm)", u"Carte postale (100 x 148 mm)"},
    {9010, u"Double Postcard (200 x 148 mm)", u"\u5f80\u5fa9\u306f\u304c\u304d (200 x 148 mm)", u"Carte postale double (200 x 148 mm)"},
    {9015, u"Envelope DL (110 x 220 mm)", u"\u5c01\u7b52 DL (110 x 220 mm)", u"Enveloppe DL (110 x 220 mm)"},
    {9016, u"Envelope C5 (162 x 229 mm)", u"\u5c01\u7b52 C5 (162 x 229 mm)", u"Enveloppe C5 (162 x 229 mm)"},
    {9017, u"Envelope #10 (4.125 x 9.5 in)", u"\u5c01\u7b52 #10 (4.125 x 9.5 in)", u"Enveloppe #10 (4,125 x 9,5 po)"},
    {9021, u"Envelope Monarch (3.875 x 7.5 in)", u"\u5c01\u7b52 Monarch (3.875 x 7.5 in)", u"Enveloppe Monarch (3,875 x 7,5 po)"},
    {9026, u"B4 (JIS) (257 x 364 mm)", u"B4 (JIS) (257 x 364 mm)", u"B4 (JIS) (257 x 364 mm)"},
    {9029, u"Tabloid (11 x 17 in)", u"\u30bf\u30d6\u30ed\u30a4\u30c9 (11 x 17 in)", u"Tablo\u00efd (11 x 17 po)"},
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
    // The property sheets: page titles, the driver-setting entries and
    // messages, the summaries' headings and values, the notices.
    {2004, u"Color", u"\u30ab\u30e9\u30fc", u"Couleur"},
    {2013, u"Device Settings", u"\u30c7\u30d0\u30a4\u30b9\u306e\u8a2d\u5b9a", u"Param\u00e8tres du p\u00e9riph\u00e9rique"},
    {2014, u"Setup", u"\u57fa\u672c\u8a2d\u5b9a", u"Configuration"},
    {2015, u"Job Options", u"\u30b8\u30e7\u30d6\u30aa\u30d7\u30b7\u30e7\u30f3", u"Options de t\u00e2che"},
    {206, u"Tray 1 (Duplex)", u"\u30c8\u30ec\u30a41 (\u4e21\u9762)", u"Bac 1 (recto verso)"},
    {2103, u"Tray 1", u"\u30c8\u30ec\u30a41", u"Bac 1"},
    {2104, u"Tray 2", u"\u30c8\u30ec\u30a42", u"Bac 2"},
    {2105, u"Manual Feed", u"\u624b\u5dee\u3057", u"Alimentation manuelle"},
    {2107, u"Tray 3", u"\u30c8\u30ec\u30a43", u"Bac 3"},
    {2108, u"Auto Select", u"\u81ea\u52d5\u9078\u629e", u"S\u00e9lection automatique"},
    {2110, u"Tray 4", u"\u30c8\u30ec\u30a44", u"Bac 4"},
    {2111, u"Tray 5", u"\u30c8\u30ec\u30a45", u"Bac 5"},
    {2112, u"Printer Default", u"\u30d7\u30ea\u30f3\u30bf\u30fc\u306e\u8a2d\u5b9a", u"Valeur de l'imprimante"},
    {2402, u"Standard (300 dpi)", u"\u6a19\u6e96 (300 dpi)", u"Standard (300 ppp)"},
    {2404, u"Standard", u"\u6a19\u6e96", u"Standard"},
    {3800, u"Delete the selected paper?", u"\u9078\u629e\u3057\u305f\u7528\u7d19\u3092\u524a\u9664\u3057\u307e\u3059\u304b?", u"Supprimer le papier s\u00e9lectionn\u00e9 ?"},
    {3801, u"Driver Settings", u"\u30c9\u30e9\u30a4\u30d0\u30fc\u8a2d\u5b9a", u"Param\u00e8tres du pilote"},
    {4119, u"Delete the selected driver setting?", u"\u9078\u629e\u3057\u305f\u30c9\u30e9\u30a4\u30d0\u30fc\u8a2d\u5b9a\u3092\u524a\u9664\u3057\u307e\u3059\u304b?",
     u"Supprimer le param\u00e8tre s\u00e9lectionn\u00e9 ?"},
    {4400, u"Cover Sheet", u"\u8868\u7d19", u"Couverture"},
    {5900, u"Auto Color", u"\u81ea\u52d5\u30ab\u30e9\u30fc", u"Couleur automatique"},
    {5901, u"Black and White", u"\u767d\u9ed2", u"Noir et blanc"},
    {5902, u"Vivid", u"\u9bae\u3084\u304b", u"Vif"},
    {5903, u"Photo", u"\u5199\u771f", u"Photo"},
    {5904, u"Custom Color", u"\u30ab\u30b9\u30bf\u30e0", u"Couleur personnalis\u00e9e"},
    {8000, u"1200 dpi", u"1200 dpi", u"1200 ppp"},
    {8001, u"600 dpi Fine", u"600 dpi \u9ad8\u7cbe\u7d30", u"600 ppp fin"},
    {8002, u"1200 x 600 dpi", u"1200 x 600 dpi", u"1200 x 600 ppp"},
    {8007, u"Fast (300 dpi)", u"\u9ad8\u901f (300 dpi)", u"Rapide (300 ppp)"},
    {8300, u"600 dpi", u"600 dpi", u"600 ppp"},
    {8301, u"2400 x 1200 dpi", u"2400 x 1200 dpi", u"2400 x 1200 ppp"},
    {8302, u"600 dpi 16 levels", u"600 dpi 16\u968e\u8abf", u"600 ppp 16 niveaux"},
    {9100, u"Paper Size: ", u"\u7528\u7d19\u30b5\u30a4\u30ba: ", u"Format : "},
    {9101, u"Paper Source: ", u"\u7d66\u7d19\u65b9\u6cd5: ", u"Source : "},
    {9102, u"Paper Type: ", u"\u7528\u7d19\u7a2e\u985e: ", u"Type : "},
    {9103, u"Color: ", u"\u30ab\u30e9\u30fc: ", u"Couleur : "},
    {9104, u"Print Quality: ", u"\u5370\u5237\u54c1\u8cea: ", u"Qualit\u00e9 : "},
    {9200, u"The settings conflict.", u"\u8a2d\u5b9a\u304c\u7af6\u5408\u3057\u3066\u3044\u307e\u3059\u3002", u"Les param\u00e8tres sont en conflit."},
    {9223, u"Change the settings as shown?", u"\u8868\u793a\u306e\u3088\u3046\u306b\u5909\u66f4\u3057\u307e\u3059\u304b?", u"Modifier comme indiqu\u00e9 ?"},
    {9600, u"Include paper settings", u"\u7528\u7d19\u8a2d\u5b9a\u3092\u542b\u3081\u308b", u"Inclure le papier"},
    {9604, u"Printer Defaults", u"\u6a19\u6e96\u8a2d\u5b9a", u"Valeurs par d\u00e9faut"},
    {9605, u"Name:", u"\u540d\u524d:", u"Nom :"},
    {9606, u"Current Settings", u"\u73fe\u5728\u306e\u8a2d\u5b9a", u"Param\u00e8tres actuels"},
    {10400, u"Edit Watermark", u"\u30a6\u30a9\u30fc\u30bf\u30fc\u30de\u30fc\u30af\u306e\u7de8\u96c6", u"Modifier le filigrane"},
    {10100, u"Top Left", u"\u5de6\u4e0a", u"En haut \u00e0 gauche"},
    {10101, u"Top Center", u"\u4e2d\u592e\u4e0a", u"En haut au centre"},
    {10102, u"Top Right", u"\u53f3\u4e0a", u"En haut \u00e0 droite"},
    {10103, u"Center", u"\u4e2d\u592e", u"Centre"},
    {10104, u"Bottom Left", u"\u5de6\u4e0b", u"En bas \u00e0 gauche"},
    {10105, u"Bottom Center", u"\u4e2d\u592e\u4e0b", u"En bas au centre"},
    {10106, u"Bottom Right", u"\u53f3\u4e0b", u"En bas \u00e0 droite"},
    {10107, u"Whole Page", u"\u30da\u30fc\u30b8\u5168\u4f53", u"Page enti\u00e8re"},
    // The new watermark's face and the job-information watermark's text.
    {1704, u"Arial", u"Arial", u"Arial"},
    {1706, u"Job Information", u"\u30b8\u30e7\u30d6\u60c5\u5831", u"Informations de t\u00e2che"},
    {1707, u"\u65e5\u4ed8", u"\u65e5\u4ed8", u"\u65e5\u4ed8"},
    {1708, u"\u6642\u523b", u"\u6642\u523b", u"\u6642\u523b"},
    {1709, u"\u30e6\u30fc\u30b6\u30fc\u540d", u"\u30e6\u30fc\u30b6\u30fc\u540d", u"\u30e6\u30fc\u30b6\u30fc\u540d"},
    {1710, u"\u30b3\u30f3\u30d4\u30e5\u30fc\u30bf\u30fc\u540d", u"\u30b3\u30f3\u30d4\u30e5\u30fc\u30bf\u30fc\u540d", u"\u30b3\u30f3\u30d4\u30e5\u30fc\u30bf\u30fc\u540d"},
    {1711, u"Date", u"Date", u"Date"},
    {1712, u"Time", u"Time", u"Heure"},
    {1713, u"User Name", u"User Name", u"Nom d\u2019utilisateur"},
    {1714, u"Computer Name", u"Computer Name", u"Nom de l\u2019ordinateur"},
    {10300, u"The name is longer than 31 characters.", u"\u540d\u524d\u304c31\u6587\u5b57\u3092\u8d85\u3048\u3066\u3044\u307e\u3059\u3002",
     u"Le nom d\u00e9passe 31 caract\u00e8res."},
    {10301, u"No more driver settings can be saved.", u"\u3053\u308c\u4ee5\u4e0a\u4fdd\u5b58\u3067\u304d\u307e\u305b\u3093\u3002",
     u"Impossible d'enregistrer d'autres param\u00e8tres."},
    {10302, u"A driver setting of that name exists.", u"\u540c\u3058\u540d\u524d\u306e\u8a2d\u5b9a\u304c\u3042\u308a\u307e\u3059\u3002",
     u"Un param\u00e8tre de ce nom existe."},
    {10303, u"Enter a name.", u"\u540d\u524d\u3092\u5165\u529b\u3057\u3066\u304f\u3060\u3055\u3044\u3002", u"Saisissez un nom."},
    {10305, u"The driver setting could not be saved.", u"\u30c9\u30e9\u30a4\u30d0\u30fc\u8a2d\u5b9a\u3092\u4fdd\u5b58\u3067\u304d\u307e\u305b\u3093\u3067\u3057\u305f\u3002",
     u"Le param\u00e8tre n'a pas pu \u00eatre enregistr\u00e9."},
    {10304, u"Save Driver Setting", u"\u30c9\u30e9\u30a4\u30d0\u30fc\u8a2d\u5b9a\u306e\u4fdd\u5b58", u"Enregistrer le param\u00e8tre"},
    {11600, u"Stapling", u"\u30b9\u30c6\u30fc\u30d7\u30eb", u"Agrafage"},
    {2300, u"Paper Size", u"\u7528\u7d19\u30b5\u30a4\u30ba", u"Format du papier"},
    {2317, u"Paper Source", u"\u7d66\u7d19\u65b9\u6cd5", u"Source du papier"},
    {2306, u"Media Type", u"\u7528\u7d19\u7a2e\u985e", u"Type de support"},
    {9700, u"Paper Feed...", u"\u7d66\u7d19\u8a2d\u5b9a...", u"Alimentation..."},
    {5300, u"Layout", u"\u30ec\u30a4\u30a2\u30a6\u30c8", u"Mise en page"},
    {5315, u"Page Layout...", u"\u30da\u30fc\u30b8\u30ec\u30a4\u30a2\u30a6\u30c8...", u"Mise en page..."},
    {4222, u"2-Sided Printing", u"\u4e21\u9762\u5370\u5237", u"Recto verso"},
    {4240, u"?", u"?", u"?"},
    {2302, u"Orientation", u"\u5370\u5237\u306e\u5411\u304d", u"Orientation"},
    {2303, u"Portrait", u"\u7e26", u"Portrait"},
    {2304, u"Landscape", u"\u6a2a", u"Paysage"},
    {2207, u"Default", u"\u6a19\u6e96\u306b\u623b\u3059", u"Par d\u00e9faut"},
    {6551, u"Black and White", u"\u30e2\u30ce\u30af\u30ed", u"Noir et blanc"},
    {4600, u"Normal", u"\u6a19\u6e96", u"Normale"},
    {4601, u"Booklet", u"\u5c0f\u518a\u5b50", u"Livret"},
    {4602, u"Poster", u"\u30dd\u30b9\u30bf\u30fc", u"Affiche"},
    {4603, u"2 Pages per Sheet", u"2\u30da\u30fc\u30b8/\u679a", u"2 pages par feuille"},
    {4604, u"4 Pages per Sheet", u"4\u30da\u30fc\u30b8/\u679a", u"4 pages par feuille"},
    {4605, u"6 Pages per Sheet", u"6\u30da\u30fc\u30b8/\u679a", u"6 pages par feuille"},
    {4606, u"8 Pages per Sheet", u"8\u30da\u30fc\u30b8/\u679a", u"8 pages par feuille"},
    {4607, u"9 Pages per Sheet", u"9\u30da\u30fc\u30b8/\u679a", u"9 pages par feuille"},
    {4608, u"16 Pages per Sheet", u"16\u30da\u30fc\u30b8/\u679a", u"16 pages par feuille"},
    {4117, u"Booklet and poster printing need the spooler: this printer prints directly.", u"\u3053\u306e\u30d7\u30ea\u30f3\u30bf\u30fc\u306f\u76f4\u63a5\u5370\u5237\u3059\u308b\u305f\u3081\u3001\u5c0f\u518a\u5b50\u3068\u30dd\u30b9\u30bf\u30fc\u306f\u4f7f\u3048\u307e\u305b\u3093\u3002", u"Livret et affiche impossibles : impression directe."},
    {4121, u"This paper cannot be used with envelopes: the media type is reset.", u"\u3053\u306e\u7528\u7d19\u306f\u5c01\u7b52\u3068\u4f75\u7528\u3067\u304d\u307e\u305b\u3093\u3002\u7528\u7d19\u7a2e\u985e\u3092\u623b\u3057\u307e\u3059\u3002", u"Ce papier exclut les enveloppes : type de support r\u00e9initialis\u00e9."},
    {4122, u"This media type cannot be used with the paper: it is reset.", u"\u3053\u306e\u7528\u7d19\u7a2e\u985e\u306f\u7528\u7d19\u3068\u4f75\u7528\u3067\u304d\u307e\u305b\u3093\u3002", u"Ce type de support est incompatible avec le papier."},
    {4242, u"Do not show this again", u"\u4eca\u5f8c\u8868\u793a\u3057\u306a\u3044", u"Ne plus afficher"},
    {4243, u"For 2-sided printing from Tray 1, load the paper face down.", u"\u30c8\u30ec\u30a41\u304b\u3089\u4e21\u9762\u5370\u5237\u3059\u308b\u3068\u304d\u306f\u3001\u7528\u7d19\u306e\u8868\u3092\u4e0b\u306b\u3057\u3066\u304f\u3060\u3055\u3044\u3002", u"Pour le recto verso depuis le bac 1, chargez le papier face vers le bas."},
    {2202, u"Custom Paper Size", u"\u30e6\u30fc\u30b6\u30fc\u5b9a\u7fa9\u30b5\u30a4\u30ba", u"Format personnalis\u00e9"},
    {2900, u"Width", u"\u5e45", u"Largeur"},
    {2901, u"Length", u"\u9577\u3055", u"Longueur"},
    {2904, u"Unit", u"\u5358\u4f4d", u"Unit\u00e9"},
    {2909, u"Default Size", u"\u6a19\u6e96\u30b5\u30a4\u30ba", u"Format par d\u00e9faut"},
    {2910, u"Paper", u"\u7528\u7d19", u"Papier"},
    {2911, u"Envelope", u"\u5c01\u7b52", u"Enveloppe"},
    {2912, u"Kind", u"\u7a2e\u985e", u"Type"},
    {2210, u"OK", u"OK", u"OK"},
    {2211, u"Cancel", u"\u30ad\u30e3\u30f3\u30bb\u30eb", u"Annuler"},
    {1904, u"The width must not exceed the length.", u"\u5e45\u306f\u9577\u3055\u4ee5\u4e0b\u306b\u3057\u3066\u304f\u3060\u3055\u3044\u3002", u"La largeur ne doit pas d\u00e9passer la longueur."},
    {1905, u"The width lies outside the limits.", u"\u5e45\u304c\u7bc4\u56f2\u5916\u3067\u3059\u3002", u"La largeur est hors limites."},
    {1906, u"The length lies outside the limits.", u"\u9577\u3055\u304c\u7bc4\u56f2\u5916\u3067\u3059\u3002", u"La longueur est hors limites."},
    {2100, u"Paper", u"\u7528\u7d19", u"Papier"},
    {2101, u"Envelope", u"\u5c01\u7b52", u"Enveloppe"},
    {1916, u"No more papers can be added.", u"\u3053\u308c\u4ee5\u4e0a\u7528\u7d19\u3092\u8ffd\u52a0\u3067\u304d\u307e\u305b\u3093\u3002",
     u"Impossible d'ajouter d'autres papiers."},
    {7600, u"Enter a job name.", u"\u30b8\u30e7\u30d6\u540d\u3092\u5165\u529b\u3057\u3066\u304f\u3060\u3055\u3044\u3002", u"Saisissez un nom de t\u00e2che."},
    {7601, u"Enter a four-digit PIN.", u"4\u6841\u306e\u6697\u8a3c\u756a\u53f7\u3092\u5165\u529b\u3057\u3066\u304f\u3060\u3055\u3044\u3002", u"Saisissez un code \u00e0 quatre chiffres."},
    {7900, u"Stored Job", u"\u4fdd\u5b58\u30b8\u30e7\u30d6", u"T\u00e2che m\u00e9moris\u00e9e"},
    {7901, u"Job Name", u"\u30b8\u30e7\u30d6\u540d", u"Nom de la t\u00e2che"},
    {7902, u"Name", u"\u540d\u524d", u"Nom"},
    {7903, u"Allow an empty name", u"\u540d\u524d\u306a\u3057\u3092\u8a31\u53ef", u"Nom vide permis"},
    {7904, u"PIN", u"\u6697\u8a3c\u756a\u53f7", u"Code"},
    {7905, u"Four digits", u"4\u6841", u"Quatre chiffres"},
    {7906, u"Ask at every print", u"\u5370\u5237\u3054\u3068\u306b\u78ba\u8a8d", u"Demander \u00e0 chaque impression"},
    {11800, u"Saddle Stitching", u"\u4e2d\u7db4\u3058", u"Piq\u00fbre \u00e0 cheval"},
    {9701, u"Paper Feed", u"\u7d66\u7d19\u65b9\u6cd5", u"Alimentation papier"},
    {4800, u"Fit to Page", u"\u7528\u7d19\u306b\u5408\u308f\u305b\u308b", u"Ajuster \u00e0 la page"},
    {4801, u"Fit to the output paper", u"\u51fa\u529b\u7528\u7d19\u306b\u5408\u308f\u305b\u308b", u"Ajuster au papier de sortie"},
    {5307, u"Output paper", u"\u51fa\u529b\u7528\u7d19", u"Papier de sortie"},
    {4213, u"Print a cover sheet", u"\u8868\u7d19\u3092\u5370\u5237", u"Imprimer une couverture"},
    {7821, u"Paper checks", u"\u7528\u7d19\u30c1\u30a7\u30c3\u30af", u"Contr\u00f4les du papier"},
    {4002, u"Switch trays automatically", u"\u30c8\u30ec\u30a4\u81ea\u52d5\u5207\u308a\u66ff\u3048", u"Changer de bac automatiquement"},
    {7808, u"Check the paper size", u"\u7528\u7d19\u30b5\u30a4\u30ba\u3092\u78ba\u8a8d", u"V\u00e9rifier le format"},
    {2320, u"Multi-purpose tray", u"\u624b\u5dee\u3057\u30c8\u30ec\u30a4", u"Bac polyvalent"},
    {7820, u"Check the size of the multi-purpose tray", u"\u624b\u5dee\u3057\u306e\u30b5\u30a4\u30ba\u3092\u78ba\u8a8d", u"V\u00e9rifier le format du bac polyvalent"},
    {10900, u"Manual feed", u"\u624b\u5dee\u3057", u"Alimentation manuelle"},
    {10901, u"Use the multi-purpose tray as manual feed", u"\u624b\u5dee\u3057\u30c8\u30ec\u30a4\u3092\u624b\u5dee\u3057\u3068\u3057\u3066\u4f7f\u3046", u"Bac polyvalent en alimentation manuelle"},
    {2313, u"Feed the long edge first", u"\u9577\u8fba\u304b\u3089\u7d66\u7d19", u"Alimenter par le grand c\u00f4t\u00e9"},
    {10003, u"User Papers...", u"\u30e6\u30fc\u30b6\u30fc\u7528\u7d19...", u"Papiers utilisateur..."},
    {10006, u"Long Papers...", u"\u9577\u5c3a\u7528\u7d19...", u"Papiers longs..."},
    {2209, u"Help", u"\u30d8\u30eb\u30d7", u"Aide"},
    {1917, u"Not enough memory to keep the list.", u"\u30e1\u30e2\u30ea\u30fc\u304c\u4e0d\u8db3\u3057\u3066\u3044\u307e\u3059\u3002", u"M\u00e9moire insuffisante pour garder la liste."},
    {2204, u"User Papers", u"\u30e6\u30fc\u30b6\u30fc\u7528\u7d19", u"Papiers utilisateur"},
    {2913, u"Add", u"\u8ffd\u52a0", u"Ajouter"},
    {2914, u"Delete", u"\u524a\u9664", u"Supprimer"},
    {2915, u"Replace", u"\u7f6e\u63db", u"Remplacer"},
    {2916, u"Name", u"\u540d\u524d", u"Nom"},
    {1907, u"A name may not contain a comma.", u"\u540d\u524d\u306b\u30ab\u30f3\u30de\u306f\u4f7f\u3048\u307e\u305b\u3093\u3002", u"Un nom ne peut contenir de virgule."},
    {1908, u"That name is already used.", u"\u305d\u306e\u540d\u524d\u306f\u4f7f\u308f\u308c\u3066\u3044\u307e\u3059\u3002", u"Ce nom est d\u00e9j\u00e0 utilis\u00e9."},
    {11950, u"This number of copies cannot be cut from a long paper of this length: it needs a copy count of ", u"\u3053\u306e\u9577\u3055\u306e\u9577\u5c3a\u7528\u7d19\u3067\u306f\u3053\u306e\u90e8\u6570\u3092\u5207\u308c\u307e\u305b\u3093\u3002", u"Ce nombre de copies ne peut \u00eatre coup\u00e9 sur ce papier long. "},
    {11957, u"The finest print qualities are not available on long paper.", u"\u9577\u5c3a\u7528\u7d19\u3067\u306f\u6700\u9ad8\u753b\u8cea\u306f\u4f7f\u3048\u307e\u305b\u3093\u3002", u"Les meilleures qualit\u00e9s ne sont pas offertes sur papier long."},
    // Page layout, conflicts, fonts and the about box.
    {2001, u"%s", u"%s", u"%s"},
    {2007, u"About", u"\u30d0\u30fc\u30b8\u30e7\u30f3\u60c5\u5831", u"\u00c0 propos"},
    {2008, u"Fonts", u"\u30d5\u30a9\u30f3\u30c8", u"Polices"},
    {3600, u"(No substitution)", u"(\u7f6e\u63db\u3057\u306a\u3044)", u"(Aucune substitution)"},
    {3700, u"The printer font has no double-byte characters.", u"\u30d7\u30ea\u30f3\u30bf\u30d5\u30a9\u30f3\u30c8\u306b\u5168\u89d2\u6587\u5b57\u304c\u3042\u308a\u307e\u305b\u3093\u3002", u"La police de l'imprimante n'a pas de caract\u00e8res \u00e0 deux octets."},
    {3701, u"The pitch of the fonts differs.", u"\u30d5\u30a9\u30f3\u30c8\u306e\u30d4\u30c3\u30c1\u304c\u7570\u306a\u308a\u307e\u3059\u3002", u"Les pas des polices diff\u00e8rent."},
    {4302, u"Gutter", u"\u3068\u3058\u3057\u308d", u"Reliure"},
    {4316, u"Overlap", u"\u91cd\u306a\u308a", u"Chevauchement"},
    {5100, u"None", u"\u306a\u3057", u"Aucune"},
    {5101, u"Left", u"\u5de6", u"Gauche"},
    {5102, u"Top", u"\u4e0a", u"Haut"},
    {5103, u"Right", u"\u53f3", u"Droite"},
    {5104, u"Bottom", u"\u4e0b", u"Bas"},
    {5105, u"Centre", u"\u4e2d\u592e", u"Centre"},
    {5200, u"1 page", u"1\u30da\u30fc\u30b8", u"1 page"},
    {5201, u"2 pages", u"2\u30da\u30fc\u30b8", u"2 pages"},
    {5202, u"4 pages", u"4\u30da\u30fc\u30b8", u"4 pages"},
    {5203, u"6 pages", u"6\u30da\u30fc\u30b8", u"6 pages"},
    {5204, u"8 pages", u"8\u30da\u30fc\u30b8", u"8 pages"},
    {5205, u"9 pages", u"9\u30da\u30fc\u30b8", u"9 pages"},
    {5206, u"16 pages", u"16\u30da\u30fc\u30b8", u"16 pages"},
    {9201, u"Setting", u"\u8a2d\u5b9a", u"Param\u00e8tre"},
    {9202, u"Current", u"\u73fe\u5728", u"Actuel"},
    {9203, u"Proposed", u"\u5909\u66f4\u5f8c", u"Propos\u00e9"},
    {9204, u"Paper size", u"\u7528\u7d19\u30b5\u30a4\u30ba", u"Format du papier"},
    {9205, u"Paper source", u"\u7d66\u7d19\u65b9\u6cd5", u"Alimentation"},
    {9206, u"Media type", u"\u7528\u7d19\u7a2e\u985e", u"Type de support"},
    {9207, u"Duplex", u"\u4e21\u9762\u5370\u5237", u"Recto verso"},
    {9208, u"Output", u"\u6392\u7d19\u5148", u"Sortie"},
    {9209, u"Layout", u"\u30ec\u30a4\u30a2\u30a6\u30c8", u"Disposition"},
    {9213, u"Staple", u"\u30b9\u30c6\u30fc\u30d7\u30eb", u"Agrafage"},
    {9217, u"Finishing position", u"\u4ed5\u4e0a\u3052\u4f4d\u7f6e", u"Position de finition"},
    {9280, u"The print quality conflicts with %s.", u"\u5370\u5237\u54c1\u8cea\u304c%s\u3068\u7af6\u5408\u3057\u3066\u3044\u307e\u3059\u3002", u"La qualit\u00e9 est en conflit avec %s."},
    {9281, u"Toner save", u"\u30c8\u30ca\u30fc\u30bb\u30fc\u30d6", u"\u00c9conomie de toner"},
    {9282, u"Print quality", u"\u5370\u5237\u54c1\u8cea", u"Qualit\u00e9"},
    {9090, u"Off", u"\u3057\u306a\u3044", u"Non"},
    {9091, u"On", u"\u3059\u308b", u"Oui"},
    {9092, u"Save 1", u"\u30bb\u30fc\u30d61", u"\u00c9conomie 1"},
    {9093, u"Save 2", u"\u30bb\u30fc\u30d62", u"\u00c9conomie 2"},
    {9094, u"Save 3", u"\u30bb\u30fc\u30d63", u"\u00c9conomie 3"},
    {9095, u"Fine", u"\u9ad8\u7cbe\u7d30", u"Fin"},
    {9096, u"Photo", u"\u5199\u771f", u"Photo"},
    {9097, u"Standard", u"\u6a19\u6e96", u"Standard"},
    {3804, u"Number Error\n %s%s -- %s", u"\u6570\u5024\u30a8\u30e9\u30fc\n %s%s -- %s", u"Erreur de nombre\n %s%s -- %s"},
    {3904, u"Scale: ", u"\u500d\u7387: ", u"\u00c9chelle : "},
    {4120, u"Copies: ", u"\u90e8\u6570: ", u"Copies : "},
    {4500, u"Face Down", u"\u30d5\u30a7\u30a4\u30b9\u30c0\u30a6\u30f3", u"Face vers le bas"},
    {4501, u"Face Up", u"\u30d5\u30a7\u30a4\u30b9\u30a2\u30c3\u30d7", u"Face vers le haut"},
    {4502, u"Finisher Tray 1", u"\u30d5\u30a3\u30cb\u30c3\u30b7\u30e3\u30fc1", u"Bac de finition 1"},
    {4503, u"Finisher Tray 2", u"\u30d5\u30a3\u30cb\u30c3\u30b7\u30e3\u30fc2", u"Bac de finition 2"},
    {5000, u"Off", u"\u3057\u306a\u3044", u"Non"},
    {5001, u"One Staple", u"1\u7b87\u6240", u"Une agrafe"},
    {5002, u"Two Staples", u"2\u7b87\u6240", u"Deux agrafes"},
    {5051, u"Top", u"\u4e0a", u"Haut"},
    {5052, u"Top Left", u"\u5de6\u4e0a", u"Haut gauche"},
    {5053, u"Top Right", u"\u53f3\u4e0a", u"Haut droit"},
    {5054, u"Left", u"\u5de6", u"Gauche"},
    {5055, u"Right", u"\u53f3", u"Droite"},
    {5056, u"Saddle Stitch", u"\u4e2d\u7db4\u3058", u"Piq\u00fbre \u00e0 cheval"},
    {5450, u"Off", u"\u3057\u306a\u3044", u"Non"},
    {5451, u"Punch", u"\u30d1\u30f3\u30c1", u"Perforation"},
    {5452, u"2 Holes", u"2\u7a74", u"2 trous"},
    {5453, u"3 Holes", u"3\u7a74", u"3 trous"},
    {8911, u"A stored job prints one copy.", u"\u4fdd\u5b58\u30b8\u30e7\u30d6\u306f1\u90e8\u3067\u3059\u3002", u"Une t\u00e2che m\u00e9moris\u00e9e imprime une copie."},
    {11956, u"This long paper needs a copy count of ", u"\u3053\u306e\u9577\u5c3a\u7d19\u306e\u90e8\u6570\u306f", u"Ce papier long demande un nombre de copies "},
    {11958, u"the set multiple.", u"\u6307\u5b9a\u306e\u500d\u6570\u3067\u3059\u3002", u"multiple du pas fix\u00e9."},
    {1702, u"<None>", u"<\u306a\u3057>", u"<Aucun>"},
    {2006, u"Watermark", u"\u30a6\u30a9\u30fc\u30bf\u30fc\u30de\u30fc\u30af", u"Filigrane"},
    {3802, u"Delete this watermark?", u"\u3053\u306e\u30a6\u30a9\u30fc\u30bf\u30fc\u30de\u30fc\u30af\u3092\u524a\u9664\u3057\u307e\u3059\u304b\uff1f", u"Supprimer ce filigrane ?"},
    {3905, u"No more watermarks can be added.", u"\u3053\u308c\u4ee5\u4e0a\u8ffd\u52a0\u3067\u304d\u307e\u305b\u3093\u3002", u"Impossible d'ajouter d'autres filigranes."},
    {11700, u"Job Texts", u"\u30b8\u30e7\u30d6\u60c5\u5831", u"Textes de t\u00e2che"},
    {11701, u"Text 1:", u"\u30c6\u30ad\u30b9\u30c81:", u"Texte 1 :"},
    {11702, u"Text 2:", u"\u30c6\u30ad\u30b9\u30c82:", u"Texte 2 :"},
    {11703, u"Dept. password:", u"\u90e8\u9580\u30d1\u30b9\u30ef\u30fc\u30c9:", u"Code service :"},
    {11704, u"Text 4:", u"\u30c6\u30ad\u30b9\u30c84:", u"Texte 4 :"},
    {11705, u"Job Texts", u"\u30b8\u30e7\u30d6\u60c5\u5831", u"Textes de t\u00e2che"},
    {11706, u"The first text cannot hold a double quote.", u"\u30c6\u30ad\u30b9\u30c81\u306b\u300c\"\u300d\u306f\u4f7f\u3048\u307e\u305b\u3093\u3002", u"Le premier texte ne peut contenir de guillemet."},
    {11707, u"The second text cannot hold a double quote.", u"\u30c6\u30ad\u30b9\u30c82\u306b\u300c\"\u300d\u306f\u4f7f\u3048\u307e\u305b\u3093\u3002", u"Le deuxi\u00e8me texte ne peut contenir de guillemet."},
    {11708, u"The department password takes letters and digits only.", u"\u90e8\u9580\u30d1\u30b9\u30ef\u30fc\u30c9\u306f\u82f1\u6570\u5b57\u306e\u307f\u3067\u3059\u3002", u"Le mot de passe ne prend que lettres et chiffres."},
    {11709, u"The fourth text cannot hold a double quote.", u"\u30c6\u30ad\u30b9\u30c84\u306b\u300c\"\u300d\u306f\u4f7f\u3048\u307e\u305b\u3093\u3002", u"Le quatri\u00e8me texte ne peut contenir de guillemet."},
    {12900, u"User Authentication", u"\u30e6\u30fc\u30b6\u30fc\u8a8d\u8a3c", u"Authentification"},
    {12908, u"Guest", u"\u30b2\u30b9\u30c8", u"Invit\u00e9"},
    {2010, u"Overlay", u"\u30aa\u30fc\u30d0\u30fc\u30ec\u30a4", u"Surimpression"},
    {2012, u"PC Environment", u"PC\u74b0\u5883", u"Environnement PC"},
    {4313, u"Save the changes to this overlay?", u"\u3053\u306e\u30aa\u30fc\u30d0\u30fc\u30ec\u30a4\u306e\u5909\u66f4\u3092\u4fdd\u5b58\u3057\u307e\u3059\u304b?", u"Enregistrer les modifications de cette surimpression ?"},
    {8400, u"Every page", u"\u5168\u30da\u30fc\u30b8", u"Toutes les pages"},
    {8401, u"First page", u"\u5148\u982d\u30da\u30fc\u30b8", u"Premi\u00e8re page"},
    {8402, u"Odd pages", u"\u5947\u6570\u30da\u30fc\u30b8", u"Pages impaires"},
    {8403, u"Even pages", u"\u5076\u6570\u30da\u30fc\u30b8", u"Pages paires"},
    {8404, u"Listed pages", u"\u6307\u5b9a\u30da\u30fc\u30b8", u"Pages indiqu\u00e9es"},
    {8507, u"Name", u"\u540d\u524d", u"Nom"},
    {8508, u"Pages", u"\u30da\u30fc\u30b8", u"Pages"},
    {8609, u"Overlay Definitions", u"\u30aa\u30fc\u30d0\u30fc\u30ec\u30a4\u306e\u5b9a\u7fa9", u"D\u00e9finitions de surimpression"},
    {8700, u"Overlay Name", u"\u30aa\u30fc\u30d0\u30fc\u30ec\u30a4\u540d", u"Nom de la surimpression"},
    {8701, u"Enter a name for the overlay.", u"\u30aa\u30fc\u30d0\u30fc\u30ec\u30a4\u540d\u3092\u5165\u529b\u3057\u3066\u304f\u3060\u3055\u3044\u3002", u"Saisissez un nom pour la surimpression."},
    {8702, u"An overlay name cannot hold '!'.", u"\u30aa\u30fc\u30d0\u30fc\u30ec\u30a4\u540d\u306b\u300c!\u300d\u306f\u4f7f\u3048\u307e\u305b\u3093\u3002", u"Un nom de surimpression ne peut contenir '!'."},
    {8703, u"Form Numbers", u"\u30d5\u30a9\u30fc\u30e0\u756a\u53f7", u"Num\u00e9ros de formulaire"},
    {8704, u"Enter the form numbers.", u"\u30d5\u30a9\u30fc\u30e0\u756a\u53f7\u3092\u5165\u529b\u3057\u3066\u304f\u3060\u3055\u3044\u3002", u"Saisissez les num\u00e9ros de formulaire."},
    {8705, u"Form numbers take digits, blanks and commas only.", u"\u30d5\u30a9\u30fc\u30e0\u756a\u53f7\u306b\u306f\u6570\u5b57\u3001\u7a7a\u767d\u3001\u30ab\u30f3\u30de\u3060\u3051\u304c\u4f7f\u3048\u307e\u3059\u3002", u"Les num\u00e9ros de formulaire ne prennent que chiffres, espaces et virgules."},
    {8706, u"A form number is at most 32767.", u"\u30d5\u30a9\u30fc\u30e0\u756a\u53f7\u306f32767\u4ee5\u4e0b\u3067\u3059\u3002", u"Un num\u00e9ro de formulaire vaut au plus 32767."},
    {8707, u"At most three form numbers can be given.", u"\u30d5\u30a9\u30fc\u30e0\u756a\u53f7\u306f3\u3064\u307e\u3067\u6307\u5b9a\u3067\u304d\u307e\u3059\u3002", u"Trois num\u00e9ros de formulaire au plus."},
    {8708, u"Enter at least one form number.", u"\u30d5\u30a9\u30fc\u30e0\u756a\u53f7\u30921\u3064\u4ee5\u4e0a\u5165\u529b\u3057\u3066\u304f\u3060\u3055\u3044\u3002", u"Saisissez au moins un num\u00e9ro de formulaire."},
    {8709, u"Pages", u"\u30da\u30fc\u30b8", u"Pages"},
    {8710, u"The page list cannot be read.", u"\u30da\u30fc\u30b8\u306e\u6307\u5b9a\u3092\u8aad\u307f\u53d6\u308c\u307e\u305b\u3093\u3002", u"La liste des pages est illisible."},
    {8711, u"Pages go up to 999.", u"\u30da\u30fc\u30b8\u306f999\u307e\u3067\u3067\u3059\u3002", u"Les pages vont jusqu'\u00e0 999."},
    {8712, u"Enter the pages to print the overlay on.", u"\u30aa\u30fc\u30d0\u30fc\u30ec\u30a4\u3092\u5370\u5237\u3059\u308b\u30da\u30fc\u30b8\u3092\u5165\u529b\u3057\u3066\u304f\u3060\u3055\u3044\u3002", u"Saisissez les pages o\u00f9 imprimer la surimpression."},
    {8713, u"At most four overlays can be chosen.", u"\u30aa\u30fc\u30d0\u30fc\u30ec\u30a4\u306f4\u3064\u307e\u3067\u9078\u3079\u307e\u3059\u3002", u"Quatre surimpressions au plus peuvent \u00eatre choisies."},
    {8714, u"No more overlays can be defined.", u"\u3053\u308c\u4ee5\u4e0a\u30aa\u30fc\u30d0\u30fc\u30ec\u30a4\u3092\u5b9a\u7fa9\u3067\u304d\u307e\u305b\u3093\u3002", u"Impossible de d\u00e9finir d'autres surimpressions."},
    {8715, u"This overlay is chosen for the job. Delete it?", u"\u3053\u306e\u30aa\u30fc\u30d0\u30fc\u30ec\u30a4\u306f\u30b8\u30e7\u30d6\u3067\u9078\u629e\u3055\u308c\u3066\u3044\u307e\u3059\u3002\u524a\u9664\u3057\u307e\u3059\u304b?", u"Cette surimpression est choisie pour la t\u00e2che. La supprimer ?"},
    {8716, u"Choose one overlay to test.", u"\u30c6\u30b9\u30c8\u3059\u308b\u30aa\u30fc\u30d0\u30fc\u30ec\u30a4\u30921\u3064\u9078\u3093\u3067\u304f\u3060\u3055\u3044\u3002", u"Choisissez une surimpression \u00e0 tester."},
    {8903, u"The test page was sent to the printer.", u"\u30c6\u30b9\u30c8\u30da\u30fc\u30b8\u3092\u30d7\u30ea\u30f3\u30bf\u30fc\u306b\u9001\u308a\u307e\u3057\u305f\u3002", u"La page de test a \u00e9t\u00e9 envoy\u00e9e \u00e0 l'imprimante."},
    {8904, u"Overlay Test Print", u"\u30aa\u30fc\u30d0\u30fc\u30ec\u30a4\u306e\u30c6\u30b9\u30c8\u5370\u5237", u"Test de la surimpression"},
    // The device settings page.
    {10000, u"Options installed in the printer:", u"\u30d7\u30ea\u30f3\u30bf\u30fc\u306e\u30aa\u30d7\u30b7\u30e7\u30f3:", u"Options install\u00e9es :"},
    {7801, u"Installed Options", u"\u88c5\u7740\u30aa\u30d7\u30b7\u30e7\u30f3", u"Options install\u00e9es"},
    {7802, u"Paper trays:", u"\u7d66\u7d19\u30c8\u30ec\u30a4:", u"Bacs :"},
    {7803, u"Finisher", u"\u30d5\u30a3\u30cb\u30c3\u30b7\u30e3\u30fc", u"Module de finition"},
    {7804, u"Storage unit", u"\u8a18\u61b6\u88c5\u7f6e", u"Unit\u00e9 de stockage"},
    {7807, u"Duplex unit", u"\u4e21\u9762\u30e6\u30cb\u30c3\u30c8", u"Unit\u00e9 recto verso"},
    {7810, u"Punch:", u"\u30d1\u30f3\u30c1:", u"Perforation :"},
    {7816, u"Jobs:", u"\u30b8\u30e7\u30d6:", u"T\u00e2ches :"},
    {7817, u"Encrypted", u"\u6697\u53f7\u5316", u"Chiffr\u00e9es"},
    {7818, u"Card", u"\u30ab\u30fc\u30c9", u"Carte"},
    {7819, u"Any", u"\u3059\u3079\u3066", u"Toutes"},
    {7822, u"Card authentication", u"\u30ab\u30fc\u30c9\u8a8d\u8a3c", u"Authentification par carte"},
    {10001, u"Options the printer reports", u"\u30d7\u30ea\u30f3\u30bf\u30fc\u304b\u3089\u306e\u60c5\u5831", u"Options signal\u00e9es"},
    {10002, u"Read", u"\u53d6\u5f97", u"Lire"},
    {11003, u"PC Environment...", u"PC\u74b0\u5883...", u"Environnement PC..."},
    {11007, u"Code Print...", u"\u30b3\u30fc\u30c9\u5370\u5237...", u"Impression cod\u00e9e..."},
    {11008, u"Code print for the printer", u"\u30d7\u30ea\u30f3\u30bf\u30fc\u306e\u30b3\u30fc\u30c9\u5370\u5237", u"Impression cod\u00e9e"},
    {7811, u"None", u"\u306a\u3057", u"Aucune"},
    {7812, u"2 Holes", u"2\u7a74", u"2 trous"},
    {7813, u"2/3 Holes", u"2/3\u7a74", u"2/3 trous"},
    {7814, u"4 Holes", u"4\u7a74", u"4 trous"},
    {7815, u"2/4 Holes", u"2/4\u7a74", u"2/4 trous"},
    {10004, u"Option", u"\u30aa\u30d7\u30b7\u30e7\u30f3", u"Option"},
    {10005, u"Value", u"\u5024", u"Valeur"},
    {9900, u"MB", u"MB", u"Mo"},
    {9902, u"This computer's resources", u"\u3053\u306e\u30b3\u30f3\u30d4\u30e5\u30fc\u30bf\u30fc\u306e\u30ea\u30bd\u30fc\u30b9", u"Ressources de cet ordinateur"},
    {9903, u"Free spool space:", u"\u30b9\u30d7\u30fc\u30eb\u306e\u7a7a\u304d\u5bb9\u91cf:", u"Espace de spoule libre :"},
    {9904, u"Free memory:", u"\u7a7a\u304d\u30e1\u30e2\u30ea\u30fc:", u"M\u00e9moire libre :"},
    {9905, u"Free page file:", u"\u30da\u30fc\u30b8\u30d5\u30a1\u30a4\u30eb\u306e\u7a7a\u304d:", u"Fichier d'\u00e9change libre :"},
    {9906, u"Documents printed:", u"\u5370\u5237\u3059\u308b\u6587\u66f8:", u"Documents imprim\u00e9s :"},
    {9907, u"General documents", u"\u4e00\u822c\u6587\u66f8", u"Documents courants"},
    {9908, u"DTP documents", u"DTP\u6587\u66f8", u"Documents PAO"},
    {9909, u"Result:", u"\u7d50\u679c:", u"R\u00e9sultat :"},
    {9910, u"Warn when the computer falls short", u"\u6761\u4ef6\u3092\u6e80\u305f\u3055\u306a\u3044\u3068\u304d\u306b\u8b66\u544a\u3059\u308b", u"Avertir si l'ordinateur ne suffit pas"},
    {10200, u"This computer meets the printing requirements.", u"\u3053\u306e\u30b3\u30f3\u30d4\u30e5\u30fc\u30bf\u30fc\u306f\u5370\u5237\u306e\u6761\u4ef6\u3092\u6e80\u305f\u3057\u3066\u3044\u307e\u3059\u3002", u"Cet ordinateur remplit les conditions d'impression."},
    {10201, u"The spool drive has too little free space.", u"\u30b9\u30d7\u30fc\u30eb\u30c9\u30e9\u30a4\u30d6\u306e\u7a7a\u304d\u5bb9\u91cf\u304c\u8db3\u308a\u307e\u305b\u3093\u3002", u"Le disque de spoule manque d'espace libre."},
    {10202, u"The computer has too little free memory.", u"\u30b3\u30f3\u30d4\u30e5\u30fc\u30bf\u30fc\u306e\u7a7a\u304d\u30e1\u30e2\u30ea\u30fc\u304c\u8db3\u308a\u307e\u305b\u3093\u3002", u"L'ordinateur manque de m\u00e9moire libre."},
    {10204, u"Large documents may not print.", u"\u5927\u304d\u306a\u6587\u66f8\u306f\u5370\u5237\u3067\u304d\u306a\u3044\u3053\u3068\u304c\u3042\u308a\u307e\u3059\u3002", u"Les grands documents risquent de ne pas s'imprimer."},
    // The long paper settings and list.
    {11907, u"None", u"\u306a\u3057", u"Aucun"},
    {11908, u"Stretch", u"\u4f38\u7e2e", u"\u00c9tirer"},
    {11909, u"Fit", u"\u5408\u308f\u305b\u308b", u"Ajuster"},
    {11920, u"Automatic", u"\u81ea\u52d5", u"Automatique"},
    {11921, u"Each page", u"\u30da\u30fc\u30b8\u3054\u3068", u"Chaque page"},
    {11922, u"End of job", u"\u30b8\u30e7\u30d6\u306e\u7d42\u308f\u308a", u"Fin de t\u00e2che"},
    // The colour matching dialog.
    {11500, u"Color Matching", u"\u30ab\u30e9\u30fc\u30de\u30c3\u30c1\u30f3\u30b0", u"Correspondance des couleurs"},
    {11501, u"Match to the monitor", u"\u30e2\u30cb\u30bf\u30fc\u306b\u5408\u308f\u305b\u308b", u"Comme \u00e0 l'\u00e9cran"},
    {11502, u"Match for photos", u"\u5199\u771f\u306b\u5408\u308f\u305b\u308b", u"Pour les photos"},
    {11503, u"No matching", u"\u30de\u30c3\u30c1\u30f3\u30b0\u3057\u306a\u3044", u"Sans correspondance"},
    {11504, u"Printer matching", u"\u30d7\u30ea\u30f3\u30bf\u30fc\u3067\u30de\u30c3\u30c1\u30f3\u30b0", u"Par l'imprimante"},
    {11505, u"Application matching", u"\u30a2\u30d7\u30ea\u30b1\u30fc\u30b7\u30e7\u30f3\u3067\u30de\u30c3\u30c1\u30f3\u30b0", u"Par l'application"},
    {11506, u"Input", u"\u5165\u529b", u"Entr\u00e9e"},
    {11507, u"RGB profile:", u"RGB\u30d7\u30ed\u30d5\u30a1\u30a4\u30eb:", u"Profil RVB :"},
    {11508, u"CMYK profile:", u"CMYK\u30d7\u30ed\u30d5\u30a1\u30a4\u30eb:", u"Profil CMJN :"},
    {11509, u"Output", u"\u51fa\u529b", u"Sortie"},
    {11510, u"Output profile:", u"\u51fa\u529b\u30d7\u30ed\u30d5\u30a1\u30a4\u30eb:", u"Profil de sortie :"},
    {11511, u"Rendering intent:", u"\u30ec\u30f3\u30c0\u30ea\u30f3\u30b0\u30a4\u30f3\u30c6\u30f3\u30c8:", u"Mode de rendu :"},
    {11512, u"Precision", u"\u7cbe\u5ea6", u"Pr\u00e9cision"},
    {11513, u"Speed", u"\u901f\u5ea6\u512a\u5148", u"Vitesse"},
    {11514, u"Quality", u"\u54c1\u8cea\u512a\u5148", u"Qualit\u00e9"},
    {11517, u"Black:", u"\u9ed2:", u"Noir :"},
    {11568, u"Black text and graphics", u"\u9ed2\u306e\u6587\u5b57\u3068\u30b0\u30e9\u30d5\u30a3\u30c3\u30af\u30b9", u"Texte et graphiques noirs"},
    {11519, u"sRGB", u"sRGB", u"sRGB"},
    {11520, u"Wide gamut RGB", u"\u5e83\u8272\u57dfRGB", u"RVB \u00e0 gamme \u00e9tendue"},
    {11521, u"NTSC", u"NTSC", u"NTSC"},
    {11522, u"PAL/SECAM", u"PAL/SECAM", u"PAL/SECAM"},
    {11523, u"SMPTE-C", u"SMPTE-C", u"SMPTE-C"},
    {11524, u"CIE RGB", u"CIE RGB", u"CIE RGB"},
    {11525, u"Monitor 5000 K", u"\u30e2\u30cb\u30bf\u30fc 5000 K", u"\u00c9cran 5000 K"},
    {11526, u"Monitor 5500 K", u"\u30e2\u30cb\u30bf\u30fc 5500 K", u"\u00c9cran 5500 K"},
    {11527, u"Monitor 6500 K", u"\u30e2\u30cb\u30bf\u30fc 6500 K", u"\u00c9cran 6500 K"},
    {11528, u"Monitor 7500 K", u"\u30e2\u30cb\u30bf\u30fc 7500 K", u"\u00c9cran 7500 K"},
    {11529, u"Monitor 9300 K", u"\u30e2\u30cb\u30bf\u30fc 9300 K", u"\u00c9cran 9300 K"},
    {11530, u"Gamma 1.8", u"\u30ac\u30f3\u30de 1.8", u"Gamma 1,8"},
    {11531, u"Gamma 2.2", u"\u30ac\u30f3\u30de 2.2", u"Gamma 2,2"},
    {11532, u"CMYK press 1", u"CMYK\u5370\u5237 1", u"Presse CMJN 1"},
    {11533, u"CMYK press 2", u"CMYK\u5370\u5237 2", u"Presse CMJN 2"},
    {11534, u"CMYK press 3", u"CMYK\u5370\u5237 3", u"Presse CMJN 3"},
    {11535, u"CMYK press 4", u"CMYK\u5370\u5237 4", u"Presse CMJN 4"},
    {11536, u"CMYK press 5", u"CMYK\u5370\u5237 5", u"Presse CMJN 5"},
    {11537, u"CMYK press 6", u"CMYK\u5370\u5237 6", u"Presse CMJN 6"},
    {11538, u"CMYK press 7", u"CMYK\u5370\u5237 7", u"Presse CMJN 7"},
    {11539, u"CMYK press 8", u"CMYK\u5370\u5237 8", u"Presse CMJN 8"},
    {11540, u"CMYK press 9", u"CMYK\u5370\u5237 9", u"Presse CMJN 9"},
    {11541, u"CMYK press 10", u"CMYK\u5370\u5237 10", u"Presse CMJN 10"},
    {11542, u"CMYK press 11", u"CMYK\u5370\u5237 11", u"Presse CMJN 11"},
    {11543, u"CMYK press 12", u"CMYK\u5370\u5237 12", u"Presse CMJN 12"},
    {11544, u"CMYK press 13", u"CMYK\u5370\u5237 13", u"Presse CMJN 13"},
    {11545, u"CMYK press 14", u"CMYK\u5370\u5237 14", u"Presse CMJN 14"},
    {11546, u"CMYK press 15", u"CMYK\u5370\u5237 15", u"Presse CMJN 15"},
    {11547, u"CMYK press 16", u"CMYK\u5370\u5237 16", u"Presse CMJN 16"},
    {11548, u"Printer standard", u"\u30d7\u30ea\u30f3\u30bf\u30fc\u6a19\u6e96", u"Imprimante standard"},
    {11549, u"Printer vivid", u"\u30d7\u30ea\u30f3\u30bf\u30fc\u9bae\u3084\u304b", u"Imprimante vive"},
    {11550, u"Printer photo", u"\u30d7\u30ea\u30f3\u30bf\u30fc\u5199\u771f", u"Imprimante photo"},
    {11551, u"Printer office", u"\u30d7\u30ea\u30f3\u30bf\u30fc\u30aa\u30d5\u30a3\u30b9", u"Imprimante bureautique"},
    {11552, u"Printer graphics", u"\u30d7\u30ea\u30f3\u30bf\u30fc\u30b0\u30e9\u30d5\u30a3\u30c3\u30af\u30b9", u"Imprimante graphiques"},
    {11553, u"Printer text", u"\u30d7\u30ea\u30f3\u30bf\u30fc\u6587\u5b57", u"Imprimante texte"},
    {11554, u"Printer proof", u"\u30d7\u30ea\u30f3\u30bf\u30fc\u6821\u6b63", u"Imprimante \u00e9preuve"},
    {11555, u"Output profile 1", u"\u51fa\u529b\u30d7\u30ed\u30d5\u30a1\u30a4\u30eb 1", u"Profil de sortie 1"},
    {11556, u"Output profile 2", u"\u51fa\u529b\u30d7\u30ed\u30d5\u30a1\u30a4\u30eb 2", u"Profil de sortie 2"},
    {11557, u"Output profile 3", u"\u51fa\u529b\u30d7\u30ed\u30d5\u30a1\u30a4\u30eb 3", u"Profil de sortie 3"},
    {11558, u"Output profile 4", u"\u51fa\u529b\u30d7\u30ed\u30d5\u30a1\u30a4\u30eb 4", u"Profil de sortie 4"},
    {11559, u"Output profile 5", u"\u51fa\u529b\u30d7\u30ed\u30d5\u30a1\u30a4\u30eb 5", u"Profil de sortie 5"},
    {11560, u"Output profile 6", u"\u51fa\u529b\u30d7\u30ed\u30d5\u30a1\u30a4\u30eb 6", u"Profil de sortie 6"},
    {11561, u"Perceptual", u"\u77e5\u899a\u7684", u"Perceptif"},
    {11562, u"Saturation", u"\u5f69\u5ea6", u"Saturation"},
    {11563, u"Relative colorimetric", u"\u76f8\u5bfe\u7684\u306a\u8272\u57df\u3092\u7dad\u6301", u"Colorim\u00e9trie relative"},
    {11564, u"Absolute colorimetric", u"\u7d76\u5bfe\u7684\u306a\u8272\u57df\u3092\u7dad\u6301", u"Colorim\u00e9trie absolue"},
    // The office and grey-scale dialogs.
    {11400, u"Office Color", u"\u30aa\u30d5\u30a3\u30b9\u30ab\u30e9\u30fc", u"Couleur bureautique"},
    {11405, u"Grey Scale", u"\u30b0\u30ec\u30fc\u30b9\u30b1\u30fc\u30eb", u"Niveaux de gris"},
    {7200, u"Brightness", u"\u660e\u308b\u3055", u"Luminosit\u00e9"},
    {7201, u"Contrast", u"\u30b3\u30f3\u30c8\u30e9\u30b9\u30c8", u"Contraste"},
    {7202, u"Lighter or darker, softer or harder", u"\u660e\u308b\u304f\u30fb\u6697\u304f\u3001\u67d4\u3089\u304b\u304f\u30fb\u786c\u304f", u"Plus clair ou plus sombre, plus doux ou plus dur"},
    {6200, u"Brightness", u"\u660e\u308b\u3055", u"Luminosit\u00e9"},
    {6600, u"Saturation", u"\u5f69\u5ea6", u"Saturation"},
    {6601, u"Lighter or darker, paler or stronger", u"\u660e\u308b\u304f\u30fb\u6697\u304f\u3001\u6de1\u304f\u30fb\u6fc3\u304f", u"Plus clair ou plus sombre, plus p\u00e2le ou plus vif"},
    {11401, u"Color balance", u"\u30ab\u30e9\u30fc\u30d0\u30e9\u30f3\u30b9", u"\u00c9quilibre couleur"},
    {11402, u"Balance:", u"\u30d0\u30e9\u30f3\u30b9:", u"\u00c9quilibre :"},
    {11403, u"Use a color setting", u"\u30ab\u30e9\u30fc\u8a2d\u5b9a\u3092\u4f7f\u3046", u"Utiliser un r\u00e9glage de couleur"},
    {8003, u"Black:", u"\u9ed2:", u"Noir :"},
    {8004, u"Auto", u"\u81ea\u52d5", u"Auto"},
    {8005, u"Black", u"\u9ed2", u"Noir"},
    {8006, u"Mixed", u"\u6df7\u8272", u"Mixte"},
    {11308, u"Image smoothing", u"\u30b9\u30e0\u30fc\u30b8\u30f3\u30b0", u"Lissage d'image"},
    {11309, u"Smoothing:", u"\u30b9\u30e0\u30fc\u30b8\u30f3\u30b0:", u"Lissage :"},
    {11310, u"Pure black text", u"\u6587\u5b57\u3092\u9ed2\u3067\u5370\u5237", u"Texte en noir pur"},
    {6500, u"Normal", u"\u6a19\u6e96", u"Normal"},
    {6501, u"Warm", u"\u6696\u8272", u"Chaud"},
    {6502, u"Cool", u"\u5bd2\u8272", u"Froid"},
    {6503, u"Vivid", u"\u9bae\u3084\u304b", u"Vif"},
    {6504, u"Soft", u"\u30bd\u30d5\u30c8", u"Doux"},
    {6505, u"Natural", u"\u30ca\u30c1\u30e5\u30e9\u30eb", u"Naturel"},
    {12100, u"Long Papers", u"\u9577\u5c3a\u7d19\u306e\u767b\u9332", u"Papiers longs"},
    {12101, u"Long papers:", u"\u9577\u5c3a\u7d19:", u"Papiers longs :"},
    {12102, u"Width:", u"\u5e45:", u"Largeur :"},
    {12103, u"Length:", u"\u9577\u3055:", u"Longueur :"},
    {12104, u"Print", u"\u5370\u5237", u"Impression"},
    {12105, u"Whole", u"\u5168\u9577", u"Entier"},
    {12106, u"By page", u"\u30da\u30fc\u30b8\u3054\u3068", u"Par page"},
    {12107, u"Adjustment:", u"\u8abf\u6574:", u"Ajustement :"},
    {12111, u"Cutting", u"\u30ab\u30c3\u30c8", u"Coupe"},
    {12112, u"Cut", u"\u30ab\u30c3\u30c8", u"Couper"},
    {12113, u"Start:", u"\u958b\u59cb:", u"D\u00e9but :"},
    {12114, u"Cut at:", u"\u30ab\u30c3\u30c8\u4f4d\u7f6e:", u"Couper \u00e0 :"},
    {12115, u"Margin:", u"\u4f59\u767d:", u"Marge :"},
    {12116, u"Unit", u"\u5358\u4f4d", u"Unit\u00e9"},
    {12117, u"mm", u"mm", u"mm"},
    {12118, u"inch", u"\u30a4\u30f3\u30c1", u"po"},
    {12119, u"Add", u"\u8ffd\u52a0", u"Ajouter"},
    {12120, u"Delete", u"\u524a\u9664", u"Supprimer"},
    {12121, u"Replace", u"\u7f6e\u63db", u"Remplacer"},
    {12122, u"Sizes:", u"\u30b5\u30a4\u30ba:", u"Tailles :"},
    {12123, u"On the fly", u"\u5370\u5237\u4e2d", u"En continu"},
    {12124, u"Cut mode:", u"\u30ab\u30c3\u30c8\u65b9\u6cd5:", u"D\u00e9coupe :"},
    {8600, u"Overlays", u"\u30aa\u30fc\u30d0\u30fc\u30ec\u30a4", u"Surimpressions"},
    {8601, u"Add", u"\u8ffd\u52a0", u"Ajouter"},
    {8602, u"Delete", u"\u524a\u9664", u"Supprimer"},
    {8603, u"Name", u"\u540d\u524d", u"Nom"},
    {8604, u"Form numbers", u"\u30d5\u30a9\u30fc\u30e0\u756a\u53f7", u"N\u00b0 de formulaire"},
    {8605, u"Print on", u"\u5370\u5237\u3059\u308b\u30da\u30fc\u30b8", u"Imprimer sur"},
    {8606, u"Pages", u"\u30da\u30fc\u30b8", u"Pages"},
    {8607, u"Close", u"\u9589\u3058\u308b", u"Fermer"},
    {8608, u"Replace", u"\u7f6e\u63db", u"Remplacer"},
    {8610, u"For example 1,3-5", u"\u4f8b: 1,3-5", u"Par exemple 1,3-5"},
    {11900, u"Long Paper", u"\u9577\u5c3a\u7d19", u"Papier long"},
    {11951, u"The width lies outside the limits.", u"\u5e45\u304c\u7bc4\u56f2\u5916\u3067\u3059\u3002", u"La largeur est hors limites."},
    {11952, u"The length lies outside the limits.", u"\u9577\u3055\u304c\u7bc4\u56f2\u5916\u3067\u3059\u3002", u"La longueur est hors limites."},
    {11953, u"The start position lies outside its range.", u"\u958b\u59cb\u4f4d\u7f6e\u304c\u7bc4\u56f2\u5916\u3067\u3059\u3002", u"La position de d\u00e9part est hors limites."},
    {11954, u"The cut position lies outside its range.", u"\u30ab\u30c3\u30c8\u4f4d\u7f6e\u304c\u7bc4\u56f2\u5916\u3067\u3059\u3002", u"La position de coupe est hors limites."},
    {11955, u"The margin and the length exceed 52 inches.", u"\u4f59\u767d\u3068\u9577\u3055\u304c52\u30a4\u30f3\u30c1\u3092\u8d85\u3048\u307e\u3059\u3002", u"La marge et la longueur d\u00e9passent 52 pouces."},
    // Code print: titles, messages, the code list chooser and the switches.
    {2016, u"Code Print", u"\u30b3\u30fc\u30c9\u5370\u5237", u"Impression de code"},
    {2017, u"Code Print", u"\u30b3\u30fc\u30c9\u5370\u5237", u"Impression de code"},
    {2018, u"Code Print Security", u"\u30b3\u30fc\u30c9\u5370\u5237\u306e\u4fdd\u8b77", u"S\u00e9curit\u00e9 du code"},
    {2019, u"Code Print Device", u"\u30b3\u30fc\u30c9\u5370\u5237\u306e\u8a2d\u5b9a", u"P\u00e9riph\u00e9rique du code"},
    {2020, u"Code Print Release", u"\u30b3\u30fc\u30c9\u5370\u5237\u306e\u89e3\u9664", u"Lev\u00e9e du code"},
    {2021, u"Code Print Password", u"\u30b3\u30fc\u30c9\u5370\u5237\u306e\u30d1\u30b9\u30ef\u30fc\u30c9", u"Mot de passe du code"},
    {2212, u"Cancel Printing", u"\u5370\u5237\u4e2d\u6b62", u"Annuler l'impression"},
    {4318, u"Enter the password.", u"\u30d1\u30b9\u30ef\u30fc\u30c9\u3092\u5165\u529b\u3057\u3066\u304f\u3060\u3055\u3044\u3002", u"Entrez le mot de passe."},
    {12500, u"Protect the code print", u"\u30b3\u30fc\u30c9\u5370\u5237\u306e\u4fdd\u8b77", u"Prot\u00e9ger le code"},
    {12501, u"Use a password", u"\u30d1\u30b9\u30ef\u30fc\u30c9\u3092\u4f7f\u3046", u"Utiliser un mot de passe"},
    {12502, u"Password:", u"\u30d1\u30b9\u30ef\u30fc\u30c9:", u"Mot de passe :"},
    {12503, u"Up to 10 characters", u"10\u6587\u5b57\u307e\u3067", u"10 caract\u00e8res au plus"},
    {12504, u"Release without asking", u"\u78ba\u8a8d\u305b\u305a\u306b\u89e3\u9664", u"Lib\u00e9rer sans demander"},
    {12505, u"Ask for a confirmation", u"\u78ba\u8a8d\u3057\u3066\u304b\u3089\u89e3\u9664", u"Demander une confirmation"},
    {12506, u"Ask for the password", u"\u30d1\u30b9\u30ef\u30fc\u30c9\u3092\u78ba\u8a8d\u3057\u3066\u89e3\u9664", u"Demander le mot de passe"},
    {12507, u"Without asking, a job prints with the password given here.", u"\u78ba\u8a8d\u3057\u306a\u3044\u5834\u5408\u306f\u3001\u3053\u3053\u3067\u5165\u529b\u3057\u305f\u30d1\u30b9\u30ef\u30fc\u30c9\u3067\u5370\u5237\u3057\u307e\u3059\u3002", u"Sans demande, la t\u00e2che s'imprime avec ce mot de passe."},
    {12508, u"With a confirmation, each job asks before it prints.", u"\u78ba\u8a8d\u3059\u308b\u5834\u5408\u306f\u3001\u5370\u5237\u306e\u305f\u3073\u306b\u78ba\u8a8d\u3057\u307e\u3059\u3002", u"Avec confirmation, chaque t\u00e2che demande avant d'imprimer."},
    {12509, u"With the password, each job asks for it.", u"\u30d1\u30b9\u30ef\u30fc\u30c9\u306e\u5834\u5408\u306f\u3001\u5370\u5237\u306e\u305f\u3073\u306b\u5165\u529b\u3057\u307e\u3059\u3002", u"Avec mot de passe, chaque t\u00e2che le demande."},
    {12600, u"Allow access from the printer", u"\u30d7\u30ea\u30f3\u30bf\u30fc\u304b\u3089\u306e\u30a2\u30af\u30bb\u30b9\u3092\u8a31\u53ef", u"Autoriser l'acc\u00e8s par l'imprimante"},
    {12601, u"Printer access", u"\u30d7\u30ea\u30f3\u30bf\u30fc\u30a2\u30af\u30bb\u30b9", u"Acc\u00e8s par l'imprimante"},
    {12602, u"The printer may then release code print jobs.", u"\u30d7\u30ea\u30f3\u30bf\u30fc\u3067\u30b3\u30fc\u30c9\u5370\u5237\u306e\u30b8\u30e7\u30d6\u3092\u89e3\u9664\u3067\u304d\u307e\u3059\u3002", u"L'imprimante peut alors lib\u00e9rer les t\u00e2ches cod\u00e9es."},
    {12700, u"This job carries a code print.", u"\u3053\u306e\u30b8\u30e7\u30d6\u306f\u30b3\u30fc\u30c9\u5370\u5237\u3067\u3059\u3002", u"Cette t\u00e2che porte un code."},
    {12701, u"It prints once it is released.", u"\u89e3\u9664\u3059\u308b\u3068\u5370\u5237\u3055\u308c\u307e\u3059\u3002", u"Elle s'imprime une fois lib\u00e9r\u00e9e."},
    {12702, u"Release this job", u"\u3053\u306e\u30b8\u30e7\u30d6\u3092\u89e3\u9664", u"Lib\u00e9rer cette t\u00e2che"},
    {12703, u"Cancel Printing stops the job.", u"[\u5370\u5237\u4e2d\u6b62]\u3067\u30b8\u30e7\u30d6\u3092\u4e2d\u6b62\u3057\u307e\u3059\u3002", u"Annuler l'impression arr\u00eate la t\u00e2che."},
    {12704, u"OK prints it as chosen.", u"[OK]\u3067\u9078\u629e\u3069\u304a\u308a\u306b\u5370\u5237\u3057\u307e\u3059\u3002", u"OK l'imprime comme choisi."},
    {12800, u"This job carries a code print.", u"\u3053\u306e\u30b8\u30e7\u30d6\u306f\u30b3\u30fc\u30c9\u5370\u5237\u3067\u3059\u3002", u"Cette t\u00e2che porte un code."},
    {12801, u"Its password releases it.", u"\u30d1\u30b9\u30ef\u30fc\u30c9\u3067\u89e3\u9664\u3057\u307e\u3059\u3002", u"Son mot de passe la lib\u00e8re."},
    {12802, u"Release this job", u"\u3053\u306e\u30b8\u30e7\u30d6\u3092\u89e3\u9664", u"Lib\u00e9rer cette t\u00e2che"},
    {12803, u"Password:", u"\u30d1\u30b9\u30ef\u30fc\u30c9:", u"Mot de passe :"},
    {12804, u"Up to 10 characters", u"10\u6587\u5b57\u307e\u3067", u"10 caract\u00e8res au plus"},
    {12805, u"Cancel Printing stops the job.", u"[\u5370\u5237\u4e2d\u6b62]\u3067\u30b8\u30e7\u30d6\u3092\u4e2d\u6b62\u3057\u307e\u3059\u3002", u"Annuler l'impression arr\u00eate la t\u00e2che."},
    {12806, u"OK prints it as chosen.", u"[OK]\u3067\u9078\u629e\u3069\u304a\u308a\u306b\u5370\u5237\u3057\u307e\u3059\u3002", u"OK l'imprime comme choisi."},
    {12200, u"Print a validation code", u"\u30b3\u30fc\u30c9\u3092\u5370\u5237\u3059\u308b", u"Imprimer un code"},
    {12201, u"Password", u"\u30d1\u30b9\u30ef\u30fc\u30c9", u"Mot de passe"},
    {12211, u"Code lists (*.csv)", u"\u30b3\u30fc\u30c9\u30ea\u30b9\u30c8 (*.csv)", u"Listes de codes (*.csv)"},
    {12212, u"*.csv", u"*.csv", u"*.csv"},
    {12213, u"Code List File", u"\u30b3\u30fc\u30c9\u30ea\u30b9\u30c8", u"Liste de codes"},
    {12215, u"The code text file cannot be written:", u"\u30b3\u30fc\u30c9\u30c6\u30ad\u30b9\u30c8\u3092\u4fdd\u5b58\u3067\u304d\u307e\u305b\u3093:", u"Le fichier de texte ne peut \u00eatre \u00e9crit :"},
#include "standins/langres/image_texts.inc"
#include "standins/langres/page_texts.inc"
    {12216, u"Jobs can only read a code list from the driver's folder:", u"\u30c9\u30e9\u30a4\u30d0\u30fc\u306e\u30d5\u30a9\u30eb\u30c0\u30fc\u306e\u30b3\u30fc\u30c9\u30ea\u30b9\u30c8\u3060\u3051\u304c\u4f7f\u3048\u307e\u3059:", u"Seule une liste du dossier du pilote peut servir :"},
};

// A template's own text in the module's language.
[[maybe_unused]] const char16_t* T(WORD language, const char16_t* english, const char16_t* japanese, const char16_t* french);

// Used while g_strings is filled, for the rows of kTexts as well as those of kClassNames. It hands
// back the row's own pointer, so no text is copied and the caller has nothing to release. The
// attribute keeps builds quiet that define neither strings nor dialogs and so never call it.
[[maybe_unused]] const char16_t* TextIn(const Text& t, WORD language) {
  // Two languages are tested and the rest fall through to English: 1041 gives the Japanese text,
  // 1036 the French one, and 1033 or any other number the English one. A fourth language therefore
  // needs a new test here, in T and in the title choice of Frame, or it would be exported under
  // its own number with English wording.
  return language == kJapanese ? t.japanese : language == kFrench ? t.french : t.english;
}

// The counterpart of TextIn for wording written directly in a dialog builder instead of in a table
// row. Builders use it for controls whose text travels inside the template; controls created with
// an empty text have to be labelled by the code that opens the dialog.
[[maybe_unused]] const char16_t* T(WORD language, const char16_t* english, const char16_t* japanese,
                                   const char16_t* french) {
  // The tests run in the same order as in TextIn, so a string and a template of the same module
  // agree on the language. All three arguments are literals, so the pointer returned stays valid
  // after the builder has finished.
  return language == kJapanese ? japanese : language == kFrench ? french : english;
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

// Counted from the array, so one more language define enlarges every array below without another
// edit. It is 1 for a single-language module and 3 when all three defines are set, and it
// multiplies the strings, the dialogs and the pictures alike.
constexpr size_t kLanguageCount = sizeof kLanguages / sizeof kLanguages[0];
// Includes the rows the two included text lists add inside the braces of kTexts, since the size is
// taken from the finished array. Adding a row therefore needs no change to a count, unlike adding
// a dialog.
constexpr size_t kTextCount = sizeof kTexts / sizeof kTexts[0];
// The dialog module names the classes of the controls its templates use.
const Text kClassNames[] = {{2, u"ZEPPAGE_WATERMARK_CTL", u"ZEPPAGE_WATERMARK_CTL", u"ZEPPAGE_WATERMARK_CTL"},
                            {3, u"ZEPPAGE_REGION_CTL", u"ZEPPAGE_REGION_CTL", u"ZEPPAGE_REGION_CTL"},
                            {4, u"ZEPLAYOUTPREVIEW_CTL", u"ZEPLAYOUTPREVIEW_CTL", u"ZEPLAYOUTPREVIEW_CTL"},
                            {5, u"ZEPBITMAP_CTL", u"ZEPBITMAP_CTL", u"ZEPBITMAP_CTL"}};
#ifdef ZE_LANG_STRINGS
// With strings switched on, every row of kTexts is exported for each language.
constexpr size_t kOwnTexts = kTextCount;
#else
// A module without strings still compiles kTexts, but exports none of it: a zero here keeps those
// rows out of kStringCount, and the loop that would copy them is left out by the same define. The
// two must stay under the same condition, or the index and the count would part.
constexpr size_t kOwnTexts = 0;
#endif
#ifdef ZE_LANG_DIALOGS
// Follows the dialogs define, not the strings define, because the class names belong with the
// templates that use them. A module holding dialogs alone therefore still exports strings: these
// four for each language.
constexpr size_t kClassTexts = sizeof kClassNames / sizeof kClassNames[0];
#else
// Without dialogs there are no templates to name classes for, so the class names are left out of
// the count and, by the same define in g_filled, out of the table.
constexpr size_t kClassTexts = 0;
#endif
// Has to equal the number of entries the two string loops of g_filled write. A dialogs-only module
// with three languages gives 3 * (0 + 4) = 12. If a loop wrote more than this, it would run past
// g_strings; if it wrote fewer, the exported count would cover empty entries.
constexpr size_t kStringCount = kLanguageCount * (kOwnTexts + kClassTexts);
#ifdef ZE_LANG_DIALOGS
// Hand-kept counts, one for each list of ids in g_filled: the ids array, the six code print ids,
// the two long paper dialogs, and the five ids from 1201 to 305. A dialog added to a list needs
// its count raised here as well, since g_data and g_templates are sized from these numbers and the
// filling loops do not check the bounds.
constexpr size_t kPageTemplates = 26, kCodePrintTemplates = 6, kLongPaperTemplates = 2, kJobDialogTemplates = 5;
// The four groups add up to 26 + 6 + 2 + 5 = 39 templates. It is also the distance in g_data
// between a dialog in one language and the same dialog in the next, because g_filled completes one
// language before it starts another.
constexpr size_t kTemplatesPerLanguage =
    kPageTemplates + kCodePrintTemplates + kLongPaperTemplates + kJobDialogTemplates;
// 39 for one language and 117 for three. It is also the index in g_data at which the pictures
// begin, because they are added after the last template of the last language.
constexpr size_t kDialogCount = kTemplatesPerLanguage * kLanguageCount;
#else
// A strings-only module exports no dialogs. The arrays sized from this still get their one spare
// element, so none of them is declared with length zero.
constexpr size_t kDialogCount = 0;
#endif
#ifdef ZE_LANG_DIALOGS
// g_filled compares this with the real size of the picture list and aborts on a difference, so an
// added or removed picture must be matched here before the module will load.
constexpr size_t kPictures = 123;  // pcl_pictures.inc, in each language as the templates are
// The picture bytes are the same for every language, but each picture gets one table entry per
// language: 3 * 123 = 369 entries for three languages. A lookup by number and language thus finds
// bitmaps the way it finds templates.
constexpr size_t kPictureCount = kPictures * kLanguageCount;
#else
// Keeps the total in ze_resources and the size of g_data valid in a module without dialogs, where
// the picture loop is not compiled either.
constexpr size_t kPictureCount = 0;
#endif

// A short name for the function that builds one control, held as a function pointer. Calls go
// through the pointer, so a default argument of ChildItem would not apply and every call spells
// out all eight values: id, class, text, style, x, y, width and height.
[[maybe_unused]] constexpr auto Item = ze::ui::ChildItem;

// The typeface matters for layout as well as looks, since Windows measures dialog units by the
// template's font. The Japanese templates ask for a face that has Japanese glyphs; the other
// languages share the usual dialog face.
const char16_t* Face(WORD language) { return language == kJapanese ? u"MS UI Gothic" : u"MS Shell Dlg"; }

// The starting point of the dialogs: it fills in style, size, font and title and leaves the item
// list for the builder. Sizes are dialog units, not pixels: a horizontal unit is a quarter of the
// font's average character width and a vertical one an eighth of its height. The attribute on this
// and the other builders avoids unused-function warnings in a module built without dialogs.
[[maybe_unused]] ze::ui::DialogTemplate Frame(WORD language, SHORT cx, SHORT cy, const char16_t* english,
                                              const char16_t* japanese, const char16_t* french) {
  ze::ui::DialogTemplate t;
  // DS_SETFONT is what makes a dialog use the point size and face set below; without it Windows
  // takes its system font and every control would be measured differently. WS_SYSMENU puts the
  // close box into the caption, so even a dialog with a single OK button can be left another way.
  t.style = DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
  t.cx = cx;
  t.cy = cy;
  // Goes together with the face. The coordinates in the builders are laid out by hand for this
  // size, and since dialog units scale with the font, a larger value enlarges the whole dialog
  // rather than crowding its texts.
  t.point_size = 9;
  t.face = Face(language);
  // The same selection as in T, written out. The title is a pointer to one of the literals passed
  // in, and it reaches the exported bytes once the builder calls BuildDialogTemplate.
  t.title = language == kJapanese ? japanese : language == kFrench ? french : english;
  return t;
}

// A property page: a child window without a caption.
[[maybe_unused]] ze::ui::DialogTemplate Page(WORD language, SHORT cx, SHORT cy, const char16_t* english,
                                             const char16_t* japanese, const char16_t* french) {
  // Takes font, size and title from Frame, so pages and dialogs cannot drift apart in their
  // metrics; what differs is set afterwards.
  ze::ui::DialogTemplate t = Frame(language, cx, cy, english, japanese, french);
  // Assigns instead of adding bits, because Frame has already set WS_POPUP and the caption styles,
  // and a window cannot be both a popup and a child. DS_SETFONT has to be named again here, or the
  // font taken over from Frame would be ignored.
  t.style = DS_SETFONT | WS_CHILD;
  return t;
}
// A one-line static text with no wording of its own; the code that opens the page supplies it by
// id. Only the width varies between callers, so a text that needs several lines, such as item 32
// of the setup page, is written as a plain Item with its own height.
[[maybe_unused]] ze::ui::DialogItem Label(DWORD id, SHORT x, SHORT y, SHORT cx) {
  // Eight units is the height of one text line in dialog units. Longer wording is cut off or
  // wrapped out of sight, so the width a caller passes has to fit the longest of the three
  // languages.
  return Item(id, ZE_CLASS_STATIC, u"", 0, x, y, cx, 8);
}
// A drop-down list; its height is the dropped list's.
[[maybe_unused]] ze::ui::DialogItem Combo(DWORD id, SHORT x, SHORT y, SHORT cx) {
  // CBS_DROPDOWNLIST allows a choice from the list but no typing. Up to 100 units of list show at
  // once, and WS_VSCROLL lets longer lists scroll. The closed control is only about one text line
  // high, so other controls can be placed directly below it without allowing for the 100.
  return Item(id, ZE_CLASS_COMBOBOX, u"", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, x, y, cx, 100);
}
[[maybe_unused]] ze::ui::DialogItem Push(DWORD id, SHORT x, SHORT y, SHORT cx) {
  // The 14 units are the height used for the push buttons of nearly every dialog here, the pair
  // from OkCancel included, which keeps rows aligned when the two are mixed. WS_TABSTOP is passed
  // because a button without it cannot be reached with the Tab key.
  return Item(id, ZE_CLASS_BUTTON, u"", WS_TABSTOP, x, y, cx, 14);
}
// The last argument is WS_GROUP for the first button of a set and 0 for the others. On the
// job-option page, 211 opens one set and 215 the next; without the flag on 215, choosing 216 would
// also clear the button chosen among 211 to 213.
[[maybe_unused]] ze::ui::DialogItem Radio(DWORD id, SHORT x, SHORT y, SHORT cx, DWORD group) {
  // BS_AUTORADIOBUTTON lets the system clear the other buttons of the same group on a click. A
  // group runs in template order from one WS_GROUP control to the next, so moving a radio button
  // within an item list can change which buttons exclude each other.
  return Item(id, ZE_CLASS_BUTTON, u"", BS_AUTORADIOBUTTON | group, x, y, cx, 10);
}
[[maybe_unused]] ze::ui::DialogItem Check(DWORD id, SHORT x, SHORT y, SHORT cx) {
  // BS_CHECKBOX does not toggle by itself: a click only notifies the dialog, whose code has to set
  // the new state. Boxes that change on their own are made with BS_AUTOCHECKBOX in other builders,
  // so swapping the two styles would either toggle a box twice or leave it dead.
  return Item(id, ZE_CLASS_BUTTON, u"", BS_CHECKBOX | WS_TABSTOP, x, y, cx, 10);
}

// Buttons of dialogs; most procedures label them from the strings module,
// the others keep the template's texts.
[[maybe_unused]] std::vector<ze::ui::DialogItem> OkCancel(WORD language, SHORT y) {
  // The pair sits at fixed columns, 60 to 110 and 115 to 165, and the caller picks only the row. A
  // dialog that adds further buttons to that row has to stay outside this span, as the job texts
  // dialog does with one button ending at 55 and another starting at 170. BS_DEFPUSHBUTTON makes
  // the Enter key press OK.
  return {Item(IDOK, ZE_CLASS_BUTTON, u"OK", BS_DEFPUSHBUTTON, 60, y, 50, 14),
          Item(IDCANCEL, ZE_CLASS_BUTTON, T(language, u"Cancel", u"\u30ad\u30e3\u30f3\u30bb\u30eb", u"Annuler"), 0, 115, y,
               50, 14)};
}

// The layout preview (item 30) is a control class the user-interface
// module registers.
[[maybe_unused]] ze::ui::DialogItem Preview() {
  // The class argument 0 is a placeholder that the next line replaces. The position is the default
  // for dialogs with a free right half, 150 to 240 across and 10 to 100 down; the setup and
  // job-option pages overwrite it after the call.
  ze::ui::DialogItem i = Item(30, 0, u"", 0, 150, 10, 90, 90);
  // The class goes in by name, with 0 in place of a class number. Windows refuses to create a
  // dialog when one of its control classes is unknown, so the class has to be registered before
  // such a dialog is opened. The same name is exported as string 4 from kClassNames, and the two
  // spellings must agree.
  i.window_class = {u"ZEPLAYOUTPREVIEW_CTL", 0};
  return i;
}

// Bitmap controls and the printer picture are classes the user-interface
// module registers.
[[maybe_unused]] ze::ui::DialogItem Picture(DWORD id, SHORT x, SHORT y) {
  // A square of 24 units that starts out empty: neither a text nor a bitmap number is part of the
  // item, so the picture to show is chosen at run time through the control's id.
  ze::ui::DialogItem i = Item(id, 0, u"", 0, x, y, 24, 24);
  i.window_class = {u"ZEPBITMAP_CTL", 0};
  return i;
}
// Beside the layout preview, which takes the top of the right column.
[[maybe_unused]] ze::ui::DialogItem Region() {
  // Gives the size that callers keep, 60 by 60, and a position beside the default preview, which
  // ends at 240. A caller that moves the preview has to move this control too, as the setup page
  // does.
  ze::ui::DialogItem i = Item(150, 0, u"", 0, 250, 10, 60, 60);
  i.window_class = {u"ZEPPAGE_REGION_CTL", 0};
  return i;
}

// 100: the setup page: paper, source and media; layout; duplex; the saved
// driver settings with save and delete; the preview and summary lines.
[[maybe_unused]] std::vector<BYTE> SetupPage(WORD language) {
  // The page is laid out in two columns, 7 to 157 and from 165 on. Control ids are unique only
  // inside one template: 140 to 143, used here for the saved settings, come back on the device
  // page and in the page layout and font dialogs, so code that handles an id has to know which
  // dialog it is in.
  ze::ui::DialogTemplate t = Page(language, 320, 250, u"Setup", u"\u57fa\u672c\u8a2d\u5b9a", u"Configuration");
  // Taken as a variable rather than called inside the list, because its rectangle has to be
  // changed before it is copied into the items.
  ze::ui::DialogItem preview = Preview();
  // Moves the preview into the right column, 165 to 251 across and 7 to 97 down. Label 230 follows
  // at 101, so a taller preview would cover the heading of the orientation buttons.
  preview.x = 165, preview.y = 7, preview.cx = 86, preview.cy = 90;
  ze::ui::DialogItem region = Region();
  // Only the position changes and the 60 by 60 size stays, which puts the control at 255 to 315,
  // four units clear of the preview, and ends it at 67, above the picture at 73.
  region.x = 255, region.y = 7;
  // The order of this list is also the order in which the Tab key walks the page: the left column
  // from top to bottom, then the right one. Radio 231 opens the group that 232 belongs to. Item 70
  // has SS_NOTIFY so that a static text reports clicks to the page, which it would not do
  // otherwise.
  t.items = {Label(110, 7, 7, 150),      Combo(112, 7, 17, 150),       Label(113, 7, 33, 150),
             Combo(114, 7, 43, 150),     Label(115, 7, 59, 150),       Combo(116, 7, 69, 88),
             Push(117, 100, 68, 57),     Label(120, 7, 85, 150),       Combo(121, 7, 95, 88),
             Push(122, 100, 94, 57),     Label(130, 7, 111, 150),      Combo(131, 7, 121, 88),
             Picture(132, 100, 120),     Push(133, 128, 121, 14),      Label(140, 7, 146, 150),
             Combo(141, 7, 156, 150),    Push(142, 7, 174, 55),        Push(143, 66, 174, 55),
             Label(31, 7, 194, 150),     Label(33, 7, 204, 150),       Item(32, ZE_CLASS_STATIC, u"", 0, 7, 214, 150, 30),
             preview,                    region,                       Picture(60, 259, 73),
             Label(230, 165, 101, 60),   Radio(231, 165, 111, 60, WS_GROUP), Radio(232, 165, 123, 60, 0),
             Picture(235, 230, 104),     Check(233, 165, 137, 148),    Check(234, 165, 149, 148),
             Check(160, 165, 163, 148),  Check(161, 165, 175, 148),    Check(162, 165, 187, 148),
             Item(70, ZE_CLASS_STATIC, u"", SS_NOTIFY, 165, 230, 88, 8), Push(20, 258, 210, 55),
             Push(442, 258, 228, 55)};
  // Turns the description into the bytes of a dialog template. From here on only the bytes matter:
  // t and its items end with the function, and g_filled moves the returned vector into g_templates
  // so that the exported pointer has an owner.
  return ze::ui::BuildDialogTemplate(t);
}

// 1900 and 1901: the custom paper size; 1901 adds the envelope choice.
[[maybe_unused]] std::vector<BYTE> FreeSizeDialog(WORD language, bool envelope) {
  // One builder serves two templates, so both share ids and positions and the same dialog code can
  // drive either. With envelope false, as for 1900, the dialog has 12 controls plus OK and Cancel;
  // with true, as for 1901, three more. Code for both must cope with 1940 to 1942 being absent.
  ze::ui::DialogTemplate t = Frame(language, 220, 150, u"Custom Paper Size", u"\u30e6\u30fc\u30b6\u30fc\u5b9a\u7fa9\u30b5\u30a4\u30ba",
                                   u"Format personnalis\u00e9");
  // Labels start two units below the edit field of their row: a label 8 high at 10 and a field 12
  // high at 8 both have their middle at 14. The four texts 1920 to 1923 stand to the right of the
  // two fields, two in each row.
  t.items = {Item(1910, ZE_CLASS_STATIC, u"", 0, 10, 10, 50, 8),    Item(1911, ZE_CLASS_EDIT, u"", 0, 60, 8, 50, 12),
             Item(1912, ZE_CLASS_STATIC, u"", 0, 10, 26, 50, 8),    Item(1913, ZE_CLASS_EDIT, u"", 0, 60, 24, 50, 12),
             Item(1920, ZE_CLASS_STATIC, u"", 0, 120, 10, 40, 8),   Item(1921, ZE_CLASS_STATIC, u"", 0, 160, 10, 40, 8),
             Item(1922, ZE_CLASS_STATIC, u"", 0, 120, 26, 40, 8),   Item(1923, ZE_CLASS_STATIC, u"", 0, 160, 26, 40, 8),
             Item(1930, ZE_CLASS_STATIC, u"", 0, 10, 44, 50, 8),
             Item(1931, ZE_CLASS_BUTTON, u"", BS_AUTORADIOBUTTON | WS_GROUP, 60, 44, 40, 10),
             Item(1932, ZE_CLASS_BUTTON, u"", BS_AUTORADIOBUTTON, 105, 44, 40, 10),
             Item(1950, ZE_CLASS_BUTTON, u"", 0, 150, 60, 60, 14)};
  // The extra row lies at 62, below the unit buttons at 44 and left of button 1950, which begins
  // at 150. The plain variant leaves this space empty and keeps its height, so nothing else has to
  // move.
  if (envelope) {
    t.items.push_back(Item(1940, ZE_CLASS_STATIC, u"", 0, 10, 62, 50, 8));
    // WS_GROUP is needed because radio buttons 1931 and 1932 come earlier in the same template and
    // the push button between them does not end their group. Without it, choosing paper or
    // envelope would clear the chosen unit.
    t.items.push_back(Item(1941, ZE_CLASS_BUTTON, u"", BS_AUTORADIOBUTTON | WS_GROUP, 60, 62, 40, 10));
    t.items.push_back(Item(1942, ZE_CLASS_BUTTON, u"", BS_AUTORADIOBUTTON, 105, 62, 40, 10));
  }
  // Appended last, so OK and Cancel come last in the tab order. The row at 128 ends at 142 within
  // the height of 150.
  for (auto& i : OkCancel(language, 128)) t.items.push_back(i);
  return ze::ui::BuildDialogTemplate(t);
}

// 3912: the notice about 2-sided printing from tray 1.
[[maybe_unused]] std::vector<BYTE> DuplexTrayDialog(WORD language) {
  // The string module has the wording of this notice as well, but the text items are left empty
  // here and only the title travels in the template. A longer notice has 200 by 40 units, about
  // five lines, before it reaches the check box at 55.
  ze::ui::DialogTemplate t = Frame(language, 220, 90, u"Notice", u"\u304a\u77e5\u3089\u305b", u"Avis");
  // The box is of the kind that does not toggle itself, so the dialog code both draws its state
  // and decides what the state means when the dialog closes.
  t.items = {Item(3910, ZE_CLASS_STATIC, u"", 0, 10, 10, 200, 40), Item(3911, ZE_CLASS_BUTTON, u"", BS_CHECKBOX, 10, 55, 200, 10)};
  for (auto& i : OkCancel(language, 70)) t.items.push_back(i);
  return ze::ui::BuildDialogTemplate(t);
}

// 1100 and 1101: the stored job's name and PIN.
[[maybe_unused]] std::vector<BYTE> JobTypeDialog(WORD language) {
  // g_filled calls this twice for a language, for 1100 and for 1101, and the two results are equal
  // byte for byte. Code that opens one or the other therefore has to make the difference at run
  // time, for example by hiding controls. A change made here shows up in both.
  ze::ui::DialogTemplate t = Frame(language, 200, 110, u"Stored Job", u"\u4fdd\u5b58\u30b8\u30e7\u30d6",
                                   u"T\u00e2che m\u00e9moris\u00e9e");
  // The PIN row packs three controls side by side: label 1122 from 10, field 1121 from 60 to 100
  // and the hint 1110 from 105. Ids do not follow the screen order, so positions, not numbers,
  // tell which label belongs to which field.
  t.items = {Item(1120, ZE_CLASS_STATIC, u"", 0, 10, 10, 180, 8), Item(1111, ZE_CLASS_STATIC, u"", 0, 10, 24, 50, 8),
             Item(1112, ZE_CLASS_EDIT, u"", 0, 60, 22, 120, 12),
             Item(1113, ZE_CLASS_BUTTON, u"", BS_CHECKBOX, 10, 38, 180, 10),
             Item(1122, ZE_CLASS_STATIC, u"", 0, 10, 54, 50, 8), Item(1121, ZE_CLASS_EDIT, u"", 0, 60, 52, 40, 12),
             Item(1110, ZE_CLASS_STATIC, u"", 0, 105, 54, 80, 8),
             Item(2808, ZE_CLASS_BUTTON, u"", BS_CHECKBOX, 10, 70, 180, 10)};
  for (auto& i : OkCancel(language, 88)) t.items.push_back(i);
  return ze::ui::BuildDialogTemplate(t);
}

// 200: the job-option page: quality radios, job type, copies and collate,
// scale, output bin and finisher, the buttons of its dialogs.
[[maybe_unused]] std::vector<BYTE> JobOptionPage(WORD language) {
  // The page has one language-dependent measure, narrower, which is 10 in Japanese and 0
  // otherwise. With 10, label 251 shrinks from 30 to 20, field 252 moves from 40 to 30, its arrows
  // from 70 to 60, and box 254 from 84 to 74 while it grows from 43 to 53. Its right edge stays at
  // 127 in every language, clear of the right column at 132.
  ze::ui::DialogTemplate t = Page(language, 320, 250, u"Job Options", u"\u30b8\u30e7\u30d6\u30aa\u30d7\u30b7\u30e7\u30f3",
                                  u"Options de t\u00e2che");
  // Makes the arrow pair for a number field. It is 12 high like the edit fields, and each call
  // places it at the field's right edge: field 227 covers 172 to 202 and its arrows start at 202.
  // A field that is moved or widened needs its arrows moved by the same amount.
  auto spin = [](DWORD id, SHORT x, SHORT y) {
    ze::ui::DialogItem i = Item(id, 0, u"", 0, x, y, 10, 12);
    // The up-down control has no predefined class number in a dialog template, so it is named. The
    // class belongs to the common controls library, which has to be initialised before the page
    // can be created.
    i.window_class = {u"msctls_updown32", 0};
    return i;
  };
  ze::ui::DialogItem preview = Preview();
  // A smaller square than on the setup page, 237 to 313 across and 7 to 83 down, which leaves room
  // for picture 60 at 88 beneath it. The middle column's combo boxes end at 232, so the preview
  // cannot grow to the left by more than a few units.
  preview.x = 237, preview.y = 7, preview.cx = 76, preview.cy = 76;
  // The Japanese ratio label is two characters: its scale row gives the
  // room to the longer fit-to-page text.
  const SHORT narrower = language == kJapanese ? 10 : 0;
  // Of the two quality sets (three and four radios) the page shows one;
  // 225 and 237 stay hidden.
  t.items = {Label(209, 7, 4, 95),       Picture(210, 104, 4),
             Radio(211, 7, 14, 95, WS_GROUP), Radio(212, 7, 24, 95, 0), Radio(213, 7, 34, 95, 0),
             Radio(215, 7, 14, 95, WS_GROUP), Radio(216, 7, 24, 95, 0), Radio(217, 7, 34, 95, 0),
             Radio(218, 7, 44, 95, 0),
             Check(270, 132, 7, 100),    Label(272, 132, 21, 38),       Combo(271, 172, 19, 60),
             Label(220, 7, 60, 95),      Radio(221, 7, 70, 95, WS_GROUP), Radio(223, 7, 80, 95, 0),
             Radio(224, 7, 90, 95, 0),   Radio(225, 7, 100, 95, 0),     Check(237, 7, 100, 95),
             Push(236, 7, 102, 55),
             Label(226, 132, 39, 38),    Item(227, ZE_CLASS_EDIT, u"", 0, 172, 37, 30, 12), spin(228, 202, 37),
             Check(229, 132, 53, 100),
             Label(250, 7, 122, 120),    Label(251, 7, 136, SHORT(30 - narrower)),
             Item(252, ZE_CLASS_EDIT, u"", 0, SHORT(40 - narrower), 134, 30, 12), spin(253, SHORT(70 - narrower), 134),
             Check(254, SHORT(84 - narrower), 135, SHORT(43 + narrower)),
             Label(240, 132, 88, 100),   Label(241, 132, 101, 38),      Combo(242, 172, 99, 60),
             Label(243, 132, 117, 38),   Combo(245, 172, 115, 60),      Label(246, 132, 133, 38),
             Combo(247, 172, 131, 60),   Label(248, 132, 149, 38),      Combo(249, 172, 147, 60),
             Push(260, 7, 154, 58),      Push(261, 69, 154, 58),        Push(441, 7, 171, 58),
             Push(262, 69, 171, 58),     Push(263, 7, 188, 58),         Push(265, 69, 188, 58),
             Push(266, 7, 205, 58),      Push(267, 69, 205, 58),        Push(268, 69, 222, 58),
             preview,                    Picture(60, 237, 88),          Item(70, ZE_CLASS_STATIC, u"", SS_NOTIFY, 237, 116, 76, 8),
             Label(31, 132, 168, 181),   Label(33, 132, 178, 181),      Item(32, ZE_CLASS_STATIC, u"", 0, 132, 188, 120, 30),
             Push(20, 258, 228, 55)};
  // Button 236 at 102 lies over the places of radio 225 and box 237, both at 100. That works while
  // those two stay hidden; code that shows either has to hide or move the button first.
  return ze::ui::BuildDialogTemplate(t);
}

// 901: the watermark list: the definitions, their preview, new, delete,
// edit and the first-page-only box.
[[maybe_unused]] std::vector<BYTE> WatermarkListDialog(WORD language) {
  // Unlike most dialogs here, this one carries the wording of its controls in the template, in the
  // module's language. A translation is therefore changed in this builder and not in kTexts,
  // although several of the words occur in both places.
  ze::ui::DialogTemplate t = Frame(language, 240, 160, u"Watermark", u"\u30a6\u30a9\u30fc\u30bf\u30fc\u30de\u30fc\u30af",
                                   u"Filigrane");
  // Id 912 is used for the preview in the edit dialog too, so the same drawing code can address it
  // in both. The control fills the right half from 130 to 230, beside the list that ends at 120.
  ze::ui::DialogItem preview = Item(912, 0, u"", 0, 130, 10, 100, 90);
  preview.window_class = {u"ZEPPAGE_WATERMARK_CTL", 0};
  // Shortens the calls in the item list by fixing the language. It captures by reference, which is
  // fine because it is used only inside this function while the argument is alive.
  const auto text = [&](const char16_t* en, const char16_t* ja, const char16_t* fr) { return T(language, en, ja, fr); };
  t.items = {Item(910, ZE_CLASS_STATIC, text(u"Watermarks", u"\u900f\u304b\u3057", u"Filigranes"), 0, 10, 0, 110, 8),
             Item(1010, ZE_CLASS_STATIC, text(u"Choose a watermark:", u"\u900f\u304b\u3057\u3092\u9078\u629e:", u"Choisissez :"), 0, 10, 10, 110, 8),
             Item(911, ZE_CLASS_LISTBOX, u"", WS_VSCROLL | WS_TABSTOP, 10, 20, 110, 80), preview,
             Item(913, ZE_CLASS_BUTTON, text(u"New", u"\u65b0\u898f", u"Nouveau"), WS_TABSTOP, 10, 104, 35, 14),
             Item(914, ZE_CLASS_BUTTON, text(u"Delete", u"\u524a\u9664", u"Suppr."), WS_TABSTOP, 48, 104, 35, 14),
             Item(915, ZE_CLASS_BUTTON, text(u"Edit...", u"\u7de8\u96c6...", u"Modifier"), WS_TABSTOP, 86, 104, 35, 14),
             Item(916, ZE_CLASS_BUTTON, text(u"First Page Only", u"\u5148\u982d\u30da\u30fc\u30b8\u306e\u307f", u"Premi\u00e8re page"), BS_CHECKBOX | WS_TABSTOP, 130, 104, 100, 10),
             Item(20, ZE_CLASS_BUTTON, text(u"Default", u"\u6a19\u6e96\u306b\u623b\u3059", u"Par d\u00e9faut"), WS_TABSTOP, 10, 122, 50, 14),
             Item(21, ZE_CLASS_BUTTON, text(u"Reset All", u"\u3059\u3079\u3066\u623b\u3059", u"Tout r\u00e9tablir"), WS_TABSTOP, 65, 122, 50, 14),
             Item(50, ZE_CLASS_BUTTON, text(u"Help", u"\u30d8\u30eb\u30d7", u"Aide"), WS_TABSTOP, 180, 140, 50, 14)};
  // The row at 140 holds OK and Cancel up to 165 and Help from 180 to 230. Help is listed before
  // them, so the Tab key reaches it first although it stands to the right.
  for (auto& i : OkCancel(language, 140)) t.items.push_back(i);
  return ze::ui::BuildDialogTemplate(t);
}

// 1000: one watermark definition with its preview.
[[maybe_unused]] std::vector<BYTE> WatermarkEditDialog(WORD language) {
  // The densest template here: each number has a field, arrows and a slider or scroll bar in one
  // row. The controls only share the row; nothing in the template ties them together, so the
  // dialog code has to copy a change made in one to the others.
  ze::ui::DialogTemplate t = Frame(language, 300, 220, u"Edit Watermark", u"\u30a6\u30a9\u30fc\u30bf\u30fc\u30de\u30fc\u30af\u306e\u7de8\u96c6",
                                   u"Modifier le filigrane");
  // Builds a control whose class is given by name, for the arrows, sliders, scroll bars and the
  // preview. The name is kept as the pointer passed in, which is a literal at each call.
  auto of = [](DWORD id, const char16_t* cls, SHORT x, SHORT y, SHORT cx, SHORT cy) {
    ze::ui::DialogItem i = Item(id, 0, u"", 0, x, y, cx, cy);
    i.window_class = {cls, 0};
    return i;
  };
  const auto text = [&](const char16_t* en, const char16_t* ja, const char16_t* fr) { return T(language, en, ja, fr); };
  // There are two radio groups, 1021 to 1024 for the frame and 2719 to 2720 for the offset. The
  // labels and the combo box between them do not end the first group; the WS_GROUP on 2719 does,
  // and without it picking an offset would clear the frame choice. The group boxes 1020 and 1040
  // are only drawn outlines and have no part in this.
  t.items = {Item(2716, ZE_CLASS_STATIC, text(u"Text:", u"\u6587\u5b57\u5217:", u"Texte :"), 0, 10, 4, 60, 8),
             Item(1011, ZE_CLASS_EDIT, u"", 0, 10, 14, 160, 12),
             Item(1012, ZE_CLASS_STATIC, text(u"Size:", u"\u30b5\u30a4\u30ba:", u"Taille :"), 0, 10, 30, 38, 8),
             Item(1013, ZE_CLASS_EDIT, u"", 0, 50, 28, 30, 12),
             of(2717, u"msctls_updown32", 80, 28, 10, 12),         of(1014, u"msctls_trackbar32", 95, 28, 75, 12),
             Item(1015, ZE_CLASS_STATIC, text(u"Angle:", u"\u89d2\u5ea6:", u"Angle :"), 0, 10, 46, 38, 8),
             Item(1016, ZE_CLASS_EDIT, u"", 0, 50, 44, 30, 12),
             of(2718, u"msctls_updown32", 80, 44, 10, 12),         of(1017, u"msctls_trackbar32", 95, 44, 75, 12),
             Item(1018, ZE_CLASS_BUTTON, text(u"Font...", u"\u30d5\u30a9\u30f3\u30c8...", u"Police..."), 0, 10, 62, 50, 14),
             Item(1019, ZE_CLASS_BUTTON, text(u"Color...", u"\u8272...", u"Couleur..."), 0, 65, 62, 50, 14),
             of(912, u"ZEPPAGE_WATERMARK_CTL", 180, 10, 110, 90),
             Item(1020, ZE_CLASS_BUTTON, text(u"Frame", u"\u67a0", u"Cadre"), BS_GROUPBOX, 10, 79, 160, 33),
             Item(1021, ZE_CLASS_BUTTON, text(u"None", u"\u306a\u3057", u"Aucun"), BS_AUTORADIOBUTTON | WS_GROUP, 16, 89, 70, 10),
             Item(1022, ZE_CLASS_BUTTON, text(u"Circle", u"\u5186", u"Cercle"), BS_AUTORADIOBUTTON, 90, 89, 70, 10),
             Item(1023, ZE_CLASS_BUTTON, text(u"Box", u"\u56db\u89d2", u"Carr\u00e9"), BS_AUTORADIOBUTTON, 16, 100, 70, 10),
             Item(1024, ZE_CLASS_BUTTON, text(u"Double Box", u"\u4e8c\u91cd\u56db\u89d2", u"Double carr\u00e9"), BS_AUTORADIOBUTTON, 90, 100, 70, 10),
             Item(1030, ZE_CLASS_STATIC, text(u"Position:", u"\u4f4d\u7f6e:", u"Position :"), 0, 10, 118, 48, 8),
             Item(1031, ZE_CLASS_COMBOBOX, u"", 0, 60, 116, 110, 80),
             Item(1032, ZE_CLASS_STATIC, text(u"Offset:", u"\u30aa\u30d5\u30bb\u30c3\u30c8:", u"D\u00e9calage :"), 0, 10, 133, 58, 8),
             Item(2719, ZE_CLASS_BUTTON, text(u"None", u"\u306a\u3057", u"Aucun"), BS_AUTORADIOBUTTON | WS_GROUP, 70, 132, 45, 10),
             Item(2720, ZE_CLASS_BUTTON, text(u"Custom", u"\u6307\u5b9a", u"Choisi"), BS_AUTORADIOBUTTON, 120, 132, 50, 10),
             Item(1033, ZE_CLASS_STATIC, u"X:", 0, 10, 147, 18, 8),  Item(1034, ZE_CLASS_EDIT, u"", 0, 30, 145, 30, 12),
             of(1035, u"msctls_updown32", 60, 145, 10, 12),        of(2721, u"ScrollBar", 75, 146, 95, 10),
             Item(1036, ZE_CLASS_STATIC, u"Y:", 0, 10, 163, 18, 8),  Item(1037, ZE_CLASS_EDIT, u"", 0, 30, 161, 30, 12),
             of(1038, u"msctls_updown32", 60, 161, 10, 12),        of(2722, u"ScrollBar", 75, 162, 95, 10),
             Item(1040, ZE_CLASS_BUTTON, text(u"Information", u"\u60c5\u5831", u"Informations"), BS_GROUPBOX, 180, 104, 110, 62),
             Item(1041, ZE_CLASS_BUTTON, text(u"Date", u"\u65e5\u4ed8", u"Date"), BS_AUTOCHECKBOX, 186, 115, 100, 10),
             Item(1042, ZE_CLASS_BUTTON, text(u"Time", u"\u6642\u523b", u"Heure"), BS_AUTOCHECKBOX, 186, 127, 100, 10),
             Item(1043, ZE_CLASS_BUTTON, text(u"User Name", u"\u30e6\u30fc\u30b6\u30fc\u540d", u"Nom d\u2019utilisateur"), BS_AUTOCHECKBOX, 186, 139, 100, 10),
             Item(1044, ZE_CLASS_BUTTON, text(u"Computer Name", u"\u30b3\u30f3\u30d4\u30e5\u30fc\u30bf\u30fc\u540d", u"Nom de l\u2019ordinateur"), BS_AUTOCHECKBOX, 186, 151, 100, 10),
             Item(50, ZE_CLASS_BUTTON, text(u"Help", u"\u30d8\u30eb\u30d7", u"Aide"), 0, 240, 200, 50, 14)};
  // The lowest row of the groups ends at 173, so the buttons at 200 leave a free strip. Help, from
  // 240 to 290, stands apart from the pair that ends at 165.
  for (auto& i : OkCancel(language, 200)) t.items.push_back(i);
  return ze::ui::BuildDialogTemplate(t);
}

// 2420: the four free job texts; the third is a password.
[[maybe_unused]] std::vector<BYTE> JobTextsDialog(WORD language) {
  // Labels and buttons are empty here, so the dialog depends on its opening code for all wording
  // but the title and Cancel and OK. Those two have template texts because they come from
  // OkCancel.
  ze::ui::DialogTemplate t = Frame(language, 220, 130, u"Job Texts", u"\u30b8\u30e7\u30d6\u60c5\u5831", u"Textes de t\u00e2che");
  // Four rows, 16 units apart, with the fields at 8, 24, 40 and 56. ES_PASSWORD on field 2426
  // makes it show a mask character for each one typed; the dialog code still reads the real text
  // from it. The button row fits without overlap: 10 to 55, 60 to 110, 115 to 165 and 170 to 210.
  t.items = {Item(2421, ZE_CLASS_STATIC, u"", 0, 10, 10, 60, 8),  Item(2422, ZE_CLASS_EDIT, u"", 0, 75, 8, 135, 12),
             Item(2423, ZE_CLASS_STATIC, u"", 0, 10, 26, 60, 8),  Item(2424, ZE_CLASS_EDIT, u"", 0, 75, 24, 135, 12),
             Item(2425, ZE_CLASS_STATIC, u"", 0, 10, 42, 60, 8),  Item(2426, ZE_CLASS_EDIT, u"", ES_PASSWORD, 75, 40, 135, 12),
             Item(2427, ZE_CLASS_STATIC, u"", 0, 10, 58, 60, 8),  Item(2428, ZE_CLASS_EDIT, u"", 0, 75, 56, 135, 12),
             Item(20, ZE_CLASS_BUTTON, u"", 0, 10, 108, 45, 14), Item(50, ZE_CLASS_BUTTON, u"", 0, 170, 108, 40, 14)};
  for (auto& i : OkCancel(language, 108)) t.items.push_back(i);
  return ze::ui::BuildDialogTemplate(t);
}

// 3800: user authentication: logon name, typed name and password, guest.
[[maybe_unused]] std::vector<BYTE> UserAuthDialog(WORD language) {
  // Uses the same frame size and button row as the job texts dialog. The wording is left to the
  // opening code, so the template does not show which of the three check boxes stands for which
  // choice.
  ze::ui::DialogTemplate t = Frame(language, 220, 130, u"User Authentication", u"\u30e6\u30fc\u30b6\u30fc\u8a8d\u8a3c",
                                   u"Authentification");
  // Picture 3820 covers 10 to 34 across and 14 to 38 down, which is why 3821 and 3830 start at 40
  // while the rows below begin at 10 again. All three boxes have the non-toggling style, so any
  // dependence between them and the name and password fields is up to the dialog code.
  t.items = {Item(3810, ZE_CLASS_STATIC, u"", 0, 10, 4, 200, 8), Picture(3820, 10, 14),
             Item(3821, ZE_CLASS_STATIC, u"", 0, 40, 14, 170, 8),
             Item(3830, ZE_CLASS_BUTTON, u"", BS_CHECKBOX, 40, 28, 170, 10),
             Item(3831, ZE_CLASS_STATIC, u"", 0, 10, 44, 60, 8), Item(3832, ZE_CLASS_EDIT, u"", 0, 75, 42, 135, 12),
             Item(3833, ZE_CLASS_STATIC, u"", 0, 10, 60, 60, 8),
             Item(3834, ZE_CLASS_EDIT, u"", ES_PASSWORD, 75, 58, 135, 12),
             Item(3840, ZE_CLASS_BUTTON, u"", BS_CHECKBOX, 10, 76, 200, 10),
             Item(3841, ZE_CLASS_BUTTON, u"", BS_CHECKBOX, 10, 88, 200, 10),
             Item(20, ZE_CLASS_BUTTON, u"", 0, 10, 108, 45, 14), Item(50, ZE_CLASS_BUTTON, u"", 0, 170, 108, 40, 14)};
  for (auto& i : OkCancel(language, 108)) t.items.push_back(i);
  return ze::ui::BuildDialogTemplate(t);
}

// 400: the device-settings page: trays, duplex unit, storage, finisher
// and punch unit, card authentication, the printer's own report of its
// options, the printer picture and the buttons to the other dialogs.
[[maybe_unused]] std::vector<BYTE> DevicePage(WORD language) {
  // Several controls get their rectangle twice in this builder: once when they are created and
  // again in the block of assignments before the item list. The later values are the ones that
  // reach the template, so a move has to be made there.
  ze::ui::DialogTemplate t = Frame(language, 250, 230, u"Device Settings",
                                   u"\u30c7\u30d0\u30a4\u30b9\u306e\u8a2d\u5b9a", u"Param\u00e8tres du p\u00e9riph\u00e9rique");
  // The arrows of the tray count field. Their position given here is provisional; the class is set
  // by name as for the arrows elsewhere.
  ze::ui::DialogItem updown = Item(413, 0, u"", 0, 112, 10, 10, 12);
  updown.window_class = {u"msctls_updown32", 0};
  ze::ui::DialogItem picture = Item(420, 0, u"", 0, 150, 10, 90, 70);
  picture.window_class = {u"ZEPBITMAP_CTL", 0};
  ze::ui::DialogItem icon = Item(60, 0, u"", 0, 10, 200, 20, 20);
  icon.window_class = {u"ZEPBITMAP_CTL", 0};
  // The report style shows the list as rows and columns with a header. The columns themselves are
  // not part of a template and have to be inserted by the code that opens the page.
  ze::ui::DialogItem list = Item(431, 0, u"", 0x1u /* LVS_REPORT */, 10, 150, 180, 40);
  list.window_class = {u"SysListView32", 0};
  // Becomes the heading directly above the list: it stands at 160 and the list begins at 170 once
  // it has been moved. It is kept as a variable so that the two can stand next to each other in
  // the item list.
  ze::ui::DialogItem listTitle = Item(430, ZE_CLASS_STATIC, u"", 0, 6, 160, 110, 8);
  const auto text = [&](const char16_t* en, const char16_t* ja, const char16_t* fr) { return T(language, en, ja, fr); };
  // Places the picture in the right column, 150 to 244 across and 12 to 82 down, above the three
  // buttons that begin at 86 and have the same width.
  picture.x = 150, picture.y = 12, picture.cx = 94, picture.cy = 70;
  // 110 is the right edge of field 412, which starts at 80 and is 30 wide, and 22 is its top, so
  // the arrows touch the field.
  updown.x = 110, updown.y = 22;
  // The list ends at 182, just before button 432 at 186, and at 196, above the row of
  // saved-setting controls that begins at 200. With 26 units of height it shows few rows at a
  // time.
  list.x = 6, list.y = 170, list.cx = 176, list.cy = 26;
  icon.x = 6, icon.y = 202, icon.cx = 20, icon.cy = 20;
  // The group box 410 spans 6 to 146 and 12 to 156 and encloses the installed options down to the
  // radio row 446 to 448. Those three form one group, opened by the flag on 446. Like the two
  // pages built with Page, this one has no OK or Cancel of its own, so it relies on whatever
  // window holds it for those.
  t.items = {Item(2801, ZE_CLASS_STATIC, u"", 0, 6, 2, 140, 8),
             Item(410, ZE_CLASS_BUTTON, u"", BS_GROUPBOX, 6, 12, 140, 144),
             Item(411, ZE_CLASS_STATIC, u"", 0, 12, 24, 64, 8),
             Item(412, ZE_CLASS_EDIT, u"", 0, 80, 22, 30, 12),
             updown,
             Item(414, ZE_CLASS_BUTTON, u"", BS_CHECKBOX, 12, 38, 128, 10),
             Item(415, ZE_CLASS_BUTTON, u"", BS_CHECKBOX, 12, 50, 128, 10),
             Item(416, ZE_CLASS_STATIC, text(u"Job type:", u"\u30b8\u30e7\u30d6:", u"T\u00e2che :"), 0, 22, 63, 36, 8),
             Item(2557, ZE_CLASS_COMBOBOX, u"", 0, 60, 61, 80, 60),
             Item(2556, ZE_CLASS_STATIC, text(u"Settings:", u"\u8a2d\u5b9a:", u"R\u00e9glages :"), 0, 22, 77, 36, 8),
             Item(236, ZE_CLASS_BUTTON, text(u"Details...", u"\u8a73\u7d30...", u"D\u00e9tails..."), 0, 60, 75, 50, 12),
             Item(417, ZE_CLASS_BUTTON, u"", BS_CHECKBOX, 12, 91, 128, 10),
             Item(422, ZE_CLASS_STATIC, u"", 0, 20, 104, 39, 8),
             Item(421, ZE_CLASS_COMBOBOX, u"", 0, 60, 102, 80, 60),
             Item(423, ZE_CLASS_BUTTON, u"", BS_CHECKBOX, 12, 117, 128, 10),
             Item(445, ZE_CLASS_STATIC, u"", 0, 22, 129, 60, 8),
             Item(446, ZE_CLASS_BUTTON, u"", BS_AUTORADIOBUTTON | WS_GROUP, 22, 140, 40, 10),
             Item(447, ZE_CLASS_BUTTON, u"", BS_AUTORADIOBUTTON, 64, 140, 34, 10),
             Item(448, ZE_CLASS_BUTTON, u"", BS_AUTORADIOBUTTON, 100, 140, 40, 10),
             listTitle,
             list,
             Item(432, ZE_CLASS_BUTTON, u"", 0, 186, 170, 58, 14),
             picture,
             Item(440, ZE_CLASS_BUTTON, u"", 0, 150, 86, 94, 14),
             Item(442, ZE_CLASS_BUTTON, u"", 0, 150, 102, 94, 14),
             Item(443, ZE_CLASS_BUTTON, u"", 0, 150, 118, 94, 14),
             Item(444, ZE_CLASS_STATIC, u"", 0, 150, 134, 94, 18),
             icon,
             Item(140, ZE_CLASS_STATIC, u"", 0, 30, 200, 100, 8),
             Item(141, ZE_CLASS_COMBOBOX, u"", 0, 30, 210, 76, 80),
             Item(142, ZE_CLASS_BUTTON, u"", 0, 108, 209, 44, 14),
             Item(143, ZE_CLASS_BUTTON, u"", 0, 154, 209, 38, 14),
             Item(20, ZE_CLASS_BUTTON, text(u"Default", u"\u6a19\u6e96\u306b\u623b\u3059", u"Par d\u00e9faut"), 0, 194, 192, 50, 14),
             Item(21, ZE_CLASS_BUTTON, text(u"Reset All", u"\u3059\u3079\u3066\u623b\u3059", u"Tout r\u00e9tablir"), 0, 194, 210, 50, 14)};
  return ze::ui::BuildDialogTemplate(t);
}

#include "standins/langres/option_dialogs.inc"
#include "standins/langres/image_dialogs.inc"
#include "standins/langres/pcl_pictures.inc"

// 2100: the name of a new driver setting and whether it keeps the paper.
[[maybe_unused]] std::vector<BYTE> SettingNameDialog(WORD language) {
  // The control ids 2110 to 2112 are also string numbers in kTexts. That is no clash, since
  // control ids and string resources are separate number spaces, but a search for the number finds
  // both.
  ze::ui::DialogTemplate t = Frame(language, 180, 80, u"Save Driver Setting",
                                   u"\u30c9\u30e9\u30a4\u30d0\u30fc\u8a2d\u5b9a\u306e\u4fdd\u5b58",
                                   u"Enregistrer le param\u00e8tre");
  // The name field gives no limit on the length; the 31 characters named in text 10300 have to be
  // enforced by the dialog code. The box at 38 is again one that the code must toggle.
  t.items = {Item(2110, ZE_CLASS_STATIC, u"", 0, 10, 10, 160, 8), Item(2111, ZE_CLASS_EDIT, u"", 0, 10, 20, 160, 12),
             Item(2112, ZE_CLASS_BUTTON, u"", BS_CHECKBOX, 10, 38, 160, 10)};
  for (auto& i : OkCancel(language, 58)) t.items.push_back(i);
  return ze::ui::BuildDialogTemplate(t);
}

// 2200: the conflict dialog: the printer picture and the proposed changes.
[[maybe_unused]] std::vector<BYTE> ConflictDialog(WORD language) {
  // The template gives a frame for a message and a table and holds neither: text, picture, columns
  // and rows all depend on the conflict found and are filled in when the dialog opens.
  ze::ui::DialogTemplate t = Frame(language, 240, 120, u"Setting Conflict", u"\u8a2d\u5b9a\u306e\u7af6\u5408",
                                   u"Conflit de param\u00e8tres");
  // Picture and text share the top band, 10 to 42, with the picture ending at 42 across and the
  // text starting at 50.
  ze::ui::DialogItem picture = Item(2210, 0, u"", 0, 10, 10, 32, 32);
  picture.window_class = {u"ZEPBITMAP_CTL", 0};
  ze::ui::DialogItem list = Item(2212, 0, u"", 0, 10, 48, 220, 48);
  list.window_class = {u"SysListView32", 0};
  // The list runs from 48 to 96 and the buttons start at 100, so a taller list needs a taller
  // frame and a lower button row together.
  t.items = {picture, Item(2211, ZE_CLASS_STATIC, u"", 0, 50, 10, 180, 32), list};
  for (auto& i : OkCancel(language, 100)) t.items.push_back(i);
  return ze::ui::BuildDialogTemplate(t);
}

// 2400 and 2430: notices with a box that keeps them from coming back, and
// the printer picture.
[[maybe_unused]] std::vector<BYTE> NoticeDialog(WORD language, DWORD text, DWORD box, DWORD picture) {
  // The ids of the three changing controls are parameters, so two notices with different numbering
  // share one layout: 2400 uses 2401, 2410 and 2411, and 2430 uses 2431, 2434 and 2435. The order
  // of the arguments is text, box, picture; since all are DWORD, the compiler would not notice a
  // swap.
  ze::ui::DialogTemplate t = Frame(language, 220, 90, u"Notice", u"\u304a\u77e5\u3089\u305b", u"Avis");
  ze::ui::DialogItem p = Item(picture, 0, u"", 0, 10, 10, 40, 40);
  p.window_class = {u"ZEPBITMAP_CTL", 0};
  // There is only an OK button, centred at 85 to 135 in a width of 220, so OkCancel is not used.
  // The box text is written into the template by the same language test as T, which means the
  // notice can appear without the strings module labelling it.
  t.items = {p, Item(text, ZE_CLASS_STATIC, u"", 0, 55, 10, 155, 40),
             Item(box, ZE_CLASS_BUTTON,
                  language == kJapanese ? u"\u4eca\u5f8c\u8868\u793a\u3057\u306a\u3044"
                  : language == kFrench ? u"Ne plus afficher"
                                        : u"Do not show this again",
                  BS_CHECKBOX, 10, 55, 200, 10),
             Item(IDOK, ZE_CLASS_BUTTON, u"OK", BS_DEFPUSHBUTTON, 85, 70, 50, 14)};
  return ze::ui::BuildDialogTemplate(t);
}

// 600: paper feed: fit to page, the cover sheet, tray switches and checks.
[[maybe_unused]] std::vector<BYTE> PaperFeedDialog(WORD language) {
  // The height of 216 leaves room for five headed sections on the left and a column of three
  // buttons, 650, 651 and 20, from 160 on the right. The combo boxes end at 150, which keeps the
  // two columns apart.
  ze::ui::DialogTemplate t = Frame(language, 240, 216, u"Paper Feed", u"\u7d66\u7d19\u65b9\u6cd5", u"Alimentation papier");
  // The sections follow the ids: 610 and up, 620 and up, 630 and up, 652 with 653, and 640 and up.
  // Each starts with an empty heading and its box or boxes below. The long texts of the last
  // sections are why boxes 653, 641 and 642 are 200 units or more wide, while 631 and 632 share a
  // row.
  t.items = {Item(610, ZE_CLASS_STATIC, u"", 0, 10, 10, 100, 8),  Item(611, ZE_CLASS_BUTTON, u"", BS_CHECKBOX, 10, 20, 100, 10),
             Item(612, ZE_CLASS_STATIC, u"", 0, 10, 32, 60, 8),   Item(613, ZE_CLASS_COMBOBOX, u"", 0, 10, 42, 140, 80),
             Item(620, ZE_CLASS_STATIC, u"", 0, 10, 60, 100, 8),  Item(621, ZE_CLASS_BUTTON, u"", BS_CHECKBOX, 10, 70, 100, 10),
             Item(622, ZE_CLASS_STATIC, u"", 0, 10, 82, 50, 8),   Item(623, ZE_CLASS_COMBOBOX, u"", 0, 60, 82, 90, 80),
             Item(624, ZE_CLASS_STATIC, u"", 0, 10, 98, 50, 8),   Item(625, ZE_CLASS_COMBOBOX, u"", 0, 60, 98, 90, 80),
             Item(630, ZE_CLASS_STATIC, u"", 0, 10, 116, 100, 8), Item(631, ZE_CLASS_BUTTON, u"", BS_CHECKBOX, 10, 126, 110, 10),
             Item(632, ZE_CLASS_BUTTON, u"", BS_CHECKBOX, 120, 126, 110, 10),
             Item(652, ZE_CLASS_STATIC, u"", 0, 10, 138, 100, 8), Item(653, ZE_CLASS_BUTTON, u"", BS_CHECKBOX, 10, 148, 200, 10),
             Item(640, ZE_CLASS_STATIC, u"", 0, 10, 160, 100, 8), Item(641, ZE_CLASS_BUTTON, u"", BS_CHECKBOX, 10, 170, 220, 10),
             Item(642, ZE_CLASS_BUTTON, u"", BS_CHECKBOX, 10, 182, 220, 10),
             Item(650, ZE_CLASS_BUTTON, u"", 0, 160, 20, 70, 14), Item(651, ZE_CLASS_BUTTON, u"", 0, 160, 38, 70, 14),
             Item(20, ZE_CLASS_BUTTON, u"", 0, 160, 56, 70, 14),  Item(50, ZE_CLASS_BUTTON, u"", 0, 170, 196, 50, 14)};
  // The row at 196 ends at 210 within the 216 of the frame. Item 50 begins at 170, five units
  // after Cancel.
  for (auto& i : OkCancel(language, 196)) t.items.push_back(i);
  return ze::ui::BuildDialogTemplate(t);
}

// 2000: the user's papers: the list, name, size, unit and envelope.
[[maybe_unused]] std::vector<BYTE> UserPaperDialog(WORD language) {
  // List on the left, the fields of the chosen entry on the right. The template keeps no link
  // between them, so the dialog code has to load the fields when the selection changes and write
  // them back on the buttons 2050 to 2052.
  ze::ui::DialogTemplate t = Frame(language, 260, 190, u"User Papers", u"\u30e6\u30fc\u30b6\u30fc\u7528\u7d19",
                                   u"Papiers utilisateur");
  // The limit texts stand in pairs beside the fields but not in id order: 2022 and 2023, at 26 and
  // 34, belong to field 2014, while 2020 and 2021, at 42 and 50, belong to 2016. Radio buttons
  // 2031 and 2041 each open a group of their own, so the unit and the kind of paper are chosen
  // independently.
  t.items = {Item(2010, ZE_CLASS_LISTBOX, u"", 0, 10, 10, 110, 120), Item(2011, ZE_CLASS_STATIC, u"", 0, 130, 10, 40, 8),
             Item(2012, ZE_CLASS_EDIT, u"", 0, 175, 8, 75, 12),      Item(2013, ZE_CLASS_STATIC, u"", 0, 130, 26, 40, 8),
             Item(2014, ZE_CLASS_EDIT, u"", 0, 175, 24, 40, 12),     Item(2015, ZE_CLASS_STATIC, u"", 0, 130, 42, 40, 8),
             Item(2016, ZE_CLASS_EDIT, u"", 0, 175, 40, 40, 12),     Item(2020, ZE_CLASS_STATIC, u"", 0, 220, 42, 30, 8),
             Item(2021, ZE_CLASS_STATIC, u"", 0, 220, 50, 30, 8),    Item(2022, ZE_CLASS_STATIC, u"", 0, 220, 26, 30, 8),
             Item(2023, ZE_CLASS_STATIC, u"", 0, 220, 34, 30, 8),    Item(2030, ZE_CLASS_STATIC, u"", 0, 130, 62, 40, 8),
             Item(2031, ZE_CLASS_BUTTON, u"", BS_AUTORADIOBUTTON | WS_GROUP, 175, 62, 35, 10),
             Item(2032, ZE_CLASS_BUTTON, u"", BS_AUTORADIOBUTTON, 212, 62, 35, 10),
             Item(2040, ZE_CLASS_STATIC, u"", 0, 130, 78, 40, 8),
             Item(2041, ZE_CLASS_BUTTON, u"", BS_AUTORADIOBUTTON | WS_GROUP, 175, 78, 32, 10),
             Item(2042, ZE_CLASS_BUTTON, u"", BS_AUTORADIOBUTTON, 208, 78, 46, 10),
             Item(2050, ZE_CLASS_BUTTON, u"", 0, 130, 100, 38, 14),  Item(2051, ZE_CLASS_BUTTON, u"", 0, 171, 100, 38, 14),
             Item(2052, ZE_CLASS_BUTTON, u"", 0, 212, 100, 38, 14),  Item(2741, ZE_CLASS_STATIC, u"", 0, 10, 140, 240, 8)};
  // The status text 2741 ends at 148, well above the buttons at 168, so it can be made higher
  // without moving them.
  for (auto& i : OkCancel(language, 168)) t.items.push_back(i);
  return ze::ui::BuildDialogTemplate(t);
}

// The arrow pair for the number fields of the page layout dialog, 10 by 12 like the one inside the
// job-option page. No up-down style is asked for, so the control does not pick its field or write
// numbers by itself; the code that opens the dialog has to connect the two and set the range.
[[maybe_unused]] ze::ui::DialogItem Spin(DWORD id, SHORT x, SHORT y) {
  ze::ui::DialogItem i = Item(id, 0, u"", 0, x, y, 10, 12);
  i.window_class = {u"msctls_updown32", 0};
  return i;
}

// 700: page layout: N-up, booklet and poster groups, the gutter and the
// preview.
[[maybe_unused]] std::vector<BYTE> PageLayoutDialog(WORD language) {
  // Three sets of controls share one area of this dialog: 720 to 730 for several pages on a sheet,
  // 741 to 746 with 2746 and 2747 for the booklet, and 760 to 768 for the poster. The dialog code
  // has to show one set and hide the others whenever the layout changes, and a control added to a
  // set must join that switch too.
  ze::ui::DialogTemplate t = Frame(language, 250, 230, u"Page Layout", u"\u30da\u30fc\u30b8\u30ec\u30a4\u30a2\u30a6\u30c8",
                                   u"Mise en page");
  // The overlap is exact in places: combo boxes 721, 742 and 761 all stand at 70, 22 with the same
  // size. Boxes 723, 727 and 728 have CBS_OWNERDRAWFIXED, so their entries stay blank unless the
  // dialog answers the measure and draw messages. Fields 766 and 750 end at 50 and 90, where their
  // arrows 767 and 751 begin. The gutter and everything below 106 are common to all three sets.
  t.items = {Item(710, ZE_CLASS_STATIC, u"", 0, 10, 4, 100, 8),    Item(120, ZE_CLASS_STATIC, u"", 0, 10, 14, 100, 8),
             Item(2742, ZE_CLASS_STATIC, u"", 0, 10, 14, 100, 8),  Item(720, ZE_CLASS_STATIC, u"", 0, 10, 24, 60, 8),
             Item(721, ZE_CLASS_COMBOBOX, u"", 0, 70, 22, 70, 80), Item(722, ZE_CLASS_STATIC, u"", 0, 10, 38, 60, 8),
             Item(723, ZE_CLASS_COMBOBOX, u"", CBS_OWNERDRAWFIXED, 70, 36, 70, 80),
             Item(724, ZE_CLASS_STATIC, u"", 0, 10, 52, 60, 8),    Item(725, ZE_CLASS_STATIC, u"", 0, 10, 62, 60, 8),
             Item(727, ZE_CLASS_COMBOBOX, u"", CBS_OWNERDRAWFIXED, 70, 60, 70, 80),
             Item(726, ZE_CLASS_STATIC, u"", 0, 10, 76, 60, 8),
             Item(728, ZE_CLASS_COMBOBOX, u"", CBS_OWNERDRAWFIXED, 70, 74, 70, 80),
             Item(729, ZE_CLASS_STATIC, u"", 0, 10, 90, 60, 8),    Item(730, ZE_CLASS_COMBOBOX, u"", 0, 70, 88, 70, 80),
             Item(741, ZE_CLASS_STATIC, u"", 0, 10, 24, 60, 8),    Item(742, ZE_CLASS_COMBOBOX, u"", 0, 70, 22, 70, 80),
             Item(744, ZE_CLASS_BUTTON, u"", BS_CHECKBOX, 10, 38, 130, 10),
             Item(745, ZE_CLASS_BUTTON, u"", BS_CHECKBOX, 10, 50, 130, 10),
             Item(2746, ZE_CLASS_BUTTON, u"", BS_CHECKBOX, 10, 62, 130, 10),
             Item(2747, ZE_CLASS_BUTTON, u"", BS_CHECKBOX, 10, 74, 130, 10),
             Item(746, ZE_CLASS_BUTTON, u"", BS_CHECKBOX, 10, 88, 130, 10),
             Item(760, ZE_CLASS_STATIC, u"", 0, 10, 24, 60, 8),    Item(761, ZE_CLASS_COMBOBOX, u"", 0, 70, 22, 70, 80),
             Item(762, ZE_CLASS_BUTTON, u"", 0, 70, 36, 70, 14),
             Item(763, ZE_CLASS_BUTTON, u"", BS_CHECKBOX, 10, 54, 90, 10),
             Item(764, ZE_CLASS_BUTTON, u"", 0, 100, 52, 40, 14),
             Item(765, ZE_CLASS_BUTTON, u"", BS_CHECKBOX, 10, 70, 90, 10),
             Item(766, ZE_CLASS_EDIT, u"", 0, 10, 82, 40, 12),     Spin(767, 50, 82),
             Item(768, ZE_CLASS_STATIC, u"", 0, 64, 84, 30, 8),    Item(250, ZE_CLASS_STATIC, u"", 0, 10, 106, 100, 8),
             Item(251, ZE_CLASS_STATIC, u"", 0, 10, 118, 40, 8),   Item(750, ZE_CLASS_EDIT, u"", 0, 50, 116, 40, 12),
             Spin(751, 90, 116),                                   Item(752, ZE_CLASS_STATIC, u"", 0, 104, 118, 30, 8),
             Item(2682, ZE_CLASS_BUTTON, T(language, u"Print Page Borders Only Inside", u"\u5185\u5074\u306b\u3060\u3051\u67a0\u3092\u5370\u5237", u"Bordures \u00e0 l'int\u00e9rieur"), BS_CHECKBOX, 10, 134, 130, 10),
             Item(140, ZE_CLASS_STATIC, u"", 0, 10, 150, 60, 8),   Item(141, ZE_CLASS_COMBOBOX, u"", 0, 10, 160, 130, 80),
             Item(142, ZE_CLASS_BUTTON, u"", 0, 10, 176, 60, 14),  Item(143, ZE_CLASS_BUTTON, u"", 0, 80, 176, 60, 14),
             Preview(),                                            Item(31, ZE_CLASS_STATIC, u"", 0, 150, 104, 90, 20),
             Item(21, ZE_CLASS_BUTTON, u"", 0, 150, 130, 60, 14),  Item(50, ZE_CLASS_BUTTON, u"", 0, 190, 210, 50, 14)};
  // The shared button row at 210 lies below the saved-setting buttons, which end at 190, and ends
  // before item 50 at 190 across.
  for (auto& i : OkCancel(language, 210)) t.items.push_back(i);
  return ze::ui::BuildDialogTemplate(t);
}

// 800: the custom poster: automatic direction, portrait or landscape, the
// columns and rows.
[[maybe_unused]] std::vector<BYTE> CustomPosterDialog(WORD language) {
  // The preview here is the one from Preview at its default place, 150 to 240 and 10 to 100, so
  // the frame needs its 250 width and the button row has to stay below 100.
  ze::ui::DialogTemplate t = Frame(language, 250, 130, u"Custom Poster", u"\u30ab\u30b9\u30bf\u30e0\u30dd\u30b9\u30bf\u30fc",
                                   u"Affiche personnalis\u00e9e");
  // Radio buttons 812 and 813 use BS_RADIOBUTTON, not the automatic style, so a click changes
  // nothing until the dialog code checks one and clears the other. They are indented under box
  // 811. That box does not toggle itself either, so the code controls how the automatic direction
  // and the two buttons exclude each other.
  t.items = {Item(810, ZE_CLASS_STATIC, u"", 0, 10, 4, 100, 8),
             Item(811, ZE_CLASS_BUTTON, u"", BS_CHECKBOX, 10, 16, 130, 10),
             Item(812, ZE_CLASS_BUTTON, u"", BS_RADIOBUTTON | WS_GROUP, 20, 28, 100, 10),
             Item(813, ZE_CLASS_BUTTON, u"", BS_RADIOBUTTON, 20, 40, 100, 10),
             Item(820, ZE_CLASS_STATIC, u"", 0, 10, 56, 100, 8),  Item(821, ZE_CLASS_STATIC, u"", 0, 10, 70, 40, 8),
             Item(822, ZE_CLASS_COMBOBOX, u"", 0, 50, 68, 40, 80), Item(823, ZE_CLASS_STATIC, u"", 0, 10, 86, 40, 8),
             Item(824, ZE_CLASS_COMBOBOX, u"", 0, 50, 84, 40, 80), Preview(),
             Item(50, ZE_CLASS_BUTTON, u"", 0, 190, 110, 50, 14)};
  for (auto& i : OkCancel(language, 110)) t.items.push_back(i);
  return ze::ui::BuildDialogTemplate(t);
}

// 1600: fonts: download or substitute, the substitution table.
[[maybe_unused]] std::vector<BYTE> FontDialog(WORD language) {
  // The two list boxes stand side by side, 10 to 120 and 130 to 240, with a heading over each.
  // They are independent controls, so the pairing of a font with its substitute is kept by the
  // dialog code and not by the template.
  ze::ui::DialogTemplate t = Frame(language, 250, 230, u"Fonts", u"\u30d5\u30a9\u30f3\u30c8", u"Polices");
  // The picture sits at the upper right, 200 to 240, clear of the radio buttons, which end at 160.
  ze::ui::DialogItem picture = Item(1614, 0, u"", 0, 200, 10, 40, 40);
  picture.window_class = {u"ZEPBITMAP_CTL", 0};
  t.items = {Item(1610, ZE_CLASS_STATIC, u"", 0, 10, 4, 100, 8),
             Item(1611, ZE_CLASS_BUTTON, u"", BS_RADIOBUTTON | WS_GROUP, 10, 16, 150, 10),
             Item(1612, ZE_CLASS_BUTTON, u"", BS_RADIOBUTTON, 10, 28, 150, 10),
             Item(1613, ZE_CLASS_BUTTON, u"", BS_CHECKBOX, 10, 40, 150, 10),
             picture,
             Item(1620, ZE_CLASS_STATIC, u"", 0, 10, 56, 100, 8),
             Item(1621, ZE_CLASS_STATIC, u"", 0, 10, 66, 100, 8),
             Item(1622, ZE_CLASS_LISTBOX, u"", 0, 10, 76, 110, 70),
             Item(1623, ZE_CLASS_STATIC, u"", 0, 130, 66, 100, 8),
             Item(1624, ZE_CLASS_LISTBOX, u"", 0, 130, 76, 110, 70),
             Item(2740, ZE_CLASS_BUTTON, T(language, u"Same-Named Fonts", u"\u540c\u540d\u30d5\u30a9\u30f3\u30c8", u"Polices homonymes"), 0, 10, 150, 110, 14),
             Item(140, ZE_CLASS_STATIC, u"", 0, 10, 170, 60, 8),  Item(141, ZE_CLASS_COMBOBOX, u"", 0, 10, 180, 130, 80),
             Item(142, ZE_CLASS_BUTTON, u"", 0, 150, 180, 40, 14), Item(143, ZE_CLASS_BUTTON, u"", 0, 195, 180, 40, 14),
             Item(20, ZE_CLASS_BUTTON, u"", 0, 130, 150, 50, 14),  Item(21, ZE_CLASS_BUTTON, u"", 0, 185, 150, 50, 14),
             Item(31, ZE_CLASS_STATIC, u"", 0, 10, 198, 230, 8),   Item(50, ZE_CLASS_BUTTON, u"", 0, 190, 210, 50, 14)};
  for (auto& i : OkCancel(language, 210)) t.items.push_back(i);
  return ze::ui::BuildDialogTemplate(t);
}

// 1800: about: logo, model, versions and the notice.
[[maybe_unused]] std::vector<BYTE> AboutDialog(WORD language) {
  // The version and model texts are left empty so that one template can serve different printers
  // and driver versions; they are set when the dialog opens.
  ze::ui::DialogTemplate t = Frame(language, 220, 120, u"About", u"\u30d0\u30fc\u30b8\u30e7\u30f3\u60c5\u5831",
                                   u"\u00c0 propos");
  ze::ui::DialogItem logo = Item(1810, 0, u"", 0, 10, 10, 40, 40);
  logo.window_class = {u"ZEPBITMAP_CTL", 0};
  // There is nothing to cancel, so the list ends with a single centred OK button. Texts 1811, 1812
  // and 1814 form the column beside the logo at 10, 22 and 34, so 1814 comes third on the screen
  // although 1813 comes before it in the list and stands at 56.
  t.items = {logo,
             Item(1811, ZE_CLASS_STATIC, u"", 0, 60, 10, 150, 8),
             Item(1812, ZE_CLASS_STATIC, u"", 0, 60, 22, 150, 8),
             Item(1813, ZE_CLASS_STATIC, u"", 0, 10, 56, 200, 16),
             Item(1814, ZE_CLASS_STATIC, u"", 0, 60, 34, 150, 8),
             Item(2731, ZE_CLASS_STATIC, u"", 0, 10, 84, 200, 8),
             Item(IDOK, ZE_CLASS_BUTTON, u"OK", BS_DEFPUSHBUTTON, 85, 100, 50, 14)};
  return ze::ui::BuildDialogTemplate(t);
}

// 3000: the long paper settings: size, modes, positions, margin, cutting,
// the unit and the limits.
[[maybe_unused]] std::vector<BYTE> LongPaperDialog(WORD language) {
  ze::ui::DialogTemplate t = Frame(language, 250, 200, u"Long Paper", u"\u9577\u5c3a\u7d19", u"Papier long");
  // The three helpers fix the sizes of this dialog, so the list below shows only what differs.
  // Labels are 60 wide and start at 10, which leaves 5 units before the fields at 75; wider labels
  // would run into them.
  auto text = [](DWORD i, SHORT x, SHORT y) { return Item(i, ZE_CLASS_STATIC, u"", 0, x, y, 60, 8); };
  auto edit = [](DWORD i, SHORT x, SHORT y) { return Item(i, ZE_CLASS_EDIT, u"", 0, x, y, 50, 12); };
  // The style goes in whole, button kind included, since boxes, automatic and plain radio buttons
  // are all made with it. Its 70 units let two buttons stand side by side at 75 and 150.
  auto button = [](DWORD i, DWORD style, SHORT x, SHORT y) { return Item(i, ZE_CLASS_BUTTON, u"", style, x, y, 70, 10); };
  // The two radio pairs behave differently: 3021 and 3022 switch by themselves, while 3041 and
  // 3042 wait for the dialog code to check them. Each pair starts with WS_GROUP, so the modes do
  // not disturb the unit or each other. The texts 3090 to 3093 fill the right-hand column from 185
  // to 245, beside the two size fields.
  t.items = {button(3010, BS_CHECKBOX, 10, 6), text(3011, 10, 20), edit(3012, 75, 18), text(3014, 10, 34),
             edit(3015, 75, 32), text(3020, 10, 50), button(3021, BS_AUTORADIOBUTTON | WS_GROUP, 75, 50),
             button(3022, BS_AUTORADIOBUTTON, 150, 50), text(3030, 10, 64), Item(3031, ZE_CLASS_COMBOBOX, u"", 0, 75, 62, 100, 60),
             text(3040, 10, 80), button(3041, BS_RADIOBUTTON | WS_GROUP, 75, 80), button(3042, BS_RADIOBUTTON, 150, 80),
             text(3050, 10, 96), edit(3051, 75, 94), text(3053, 10, 110), edit(3054, 75, 108), text(3060, 10, 124),
             edit(3061, 75, 122), text(3070, 10, 140), button(3071, BS_CHECKBOX, 75, 140), text(3072, 10, 154),
             Item(3073, ZE_CLASS_COMBOBOX, u"", 0, 75, 152, 100, 60), Item(3080, ZE_CLASS_BUTTON, u"", 0, 185, 152, 55, 14),
             text(3090, 185, 18), text(3091, 185, 28), text(3092, 185, 38), text(3093, 185, 48)};
  for (auto& i : OkCancel(language, 178)) t.items.push_back(i);
  return ze::ui::BuildDialogTemplate(t);
}

// 3100: the long paper list: the papers, their sizes, modes, positions,
// margin and cutting, the unit and the limits.
[[maybe_unused]] std::vector<BYTE> LongPaperListDialog(WORD language) {
  ze::ui::DialogTemplate t = Frame(language, 300, 230, u"Long Papers", u"\u9577\u5c3a\u7d19\u306e\u767b\u9332",
                                   u"Papiers longs");
  // Narrower than the helpers of the same names in the single long paper dialog: labels take 50
  // units, not 60, because the list on the left pushes the columns to 120, 175 and 230.
  auto text = [](DWORD i, SHORT x, SHORT y) { return Item(i, ZE_CLASS_STATIC, u"", 0, x, y, 50, 8); };
  auto edit = [](DWORD i, SHORT x, SHORT y) { return Item(i, ZE_CLASS_EDIT, u"", 0, x, y, 50, 12); };
  auto button = [](DWORD i, DWORD style, SHORT x, SHORT y) { return Item(i, ZE_CLASS_BUTTON, u"", style, x, y, 50, 10); };
  // In this dialog the radio buttons and the boxes 3161 and 3162 all change their own state,
  // unlike some of their counterparts in the single long paper dialog, so code shared between the
  // two dialogs cannot treat clicks alike. The list box reaches down to 160, and the limit texts
  // 3190 to 3193 run as a row beneath it at 166.
  t.items = {Item(3110, ZE_CLASS_LISTBOX, u"", 0, 10, 10, 100, 150), text(3111, 120, 6), edit(3112, 175, 4),
             text(3120, 120, 20), edit(3121, 175, 18), text(3123, 120, 34), edit(3124, 175, 32), text(3130, 120, 48),
             button(3131, BS_AUTORADIOBUTTON | WS_GROUP, 175, 48), button(3132, BS_AUTORADIOBUTTON, 230, 48),
             text(3140, 120, 62), Item(3141, ZE_CLASS_COMBOBOX, u"", 0, 175, 60, 100, 60), text(3150, 120, 76),
             button(3151, BS_AUTORADIOBUTTON | WS_GROUP, 175, 76), button(3152, BS_AUTORADIOBUTTON, 230, 76),
             text(3160, 120, 90), button(3161, BS_AUTOCHECKBOX, 175, 90), button(3162, BS_AUTOCHECKBOX, 230, 90),
             text(3166, 120, 104), Item(3167, ZE_CLASS_COMBOBOX, u"", 0, 175, 102, 100, 60), text(3170, 120, 118),
             edit(3171, 175, 116), text(3173, 120, 132), edit(3174, 175, 130), text(3176, 120, 146), edit(3177, 175, 144),
             text(3190, 10, 166), text(3191, 65, 166), text(3192, 120, 166), text(3193, 175, 166),
             Item(3180, ZE_CLASS_BUTTON, u"", 0, 10, 180, 50, 14), Item(3181, ZE_CLASS_BUTTON, u"", 0, 65, 180, 50, 14),
             Item(3182, ZE_CLASS_BUTTON, u"", 0, 120, 180, 50, 14), text(3183, 10, 196)};
  for (auto& i : OkCancel(language, 208)) t.items.push_back(i);
  return ze::ui::BuildDialogTemplate(t);
}

// 3200-3700: the code print dialogs. Pictures are sample picture controls.
[[maybe_unused]] ze::ui::DialogItem Bitmap(DWORD id, SHORT x, SHORT y) {
  // Like Picture but 30 units square; the dialogs below place it at 150, where it ends at 180
  // within their width of 230.
  ze::ui::DialogItem i = Item(id, 0, u"", 0, x, y, 30, 30);
  i.window_class = {u"ZEPBITMAP_CTL", 0};
  return i;
}
// The bottom part shared by the code print dialogs that edit settings: the saved-settings label
// and list in the row at y and four buttons 16 units lower. With y at 160, as it is called, the
// buttons cover 176 to 190 in a frame 200 high. It uses the ids 140 and 141 but not the save and
// delete buttons 142 and 143.
[[maybe_unused]] std::vector<ze::ui::DialogItem> SettingAndButtons(WORD language, SHORT y) {
  const char16_t* label =
      T(language, u"Driver Settings", u"\u30c9\u30e9\u30a4\u30d0\u30fc\u8a2d\u5b9a", u"Param\u00e8tres :");
  std::vector<ze::ui::DialogItem> items = {Item(140, ZE_CLASS_STATIC, label, 0, 10, y, 60, 8),
                                           Item(141, ZE_CLASS_COMBOBOX, u"", 0, 70, y - 2, 100, 80),
                                           Item(20, ZE_CLASS_BUTTON, u"", 0, 10, y + 16, 45, 14),
                                           Item(50, ZE_CLASS_BUTTON, u"", 0, 170, y + 16, 40, 14)};
  // The sum of a SHORT and a number is an int, and the cast states that it goes back to SHORT on
  // purpose. OkCancel fills the gap from 60 to 165 between the two buttons placed above.
  for (auto& i : OkCancel(language, static_cast<SHORT>(y + 16))) items.push_back(i);
  return items;
}
// Builds all six code print templates; the id chooses the controls in the middle and, further
// down, the kind of button row. Title and frame are the same for all of them. Ids run along with
// the template number, so the controls of 3200 are numbered from 3210 and those of 3700 from 3710.
[[maybe_unused]] std::vector<BYTE> CodePrintDialog(WORD language, UINT id) {
  ze::ui::DialogTemplate t = Frame(language, 230, 200, u"Code Print", u"\u30b3\u30fc\u30c9\u5370\u5237",
                                   u"Impression de code");
  auto check = [](DWORD i, SHORT x, SHORT y) { return Item(i, ZE_CLASS_BUTTON, u"", BS_AUTOCHECKBOX, x, y, 120, 10); };
  // The general static text, with the width as a parameter. Texts beside a picture use 135, which
  // ends them at 145 before the picture at 150; texts below it use 210.
  auto wide = [](DWORD i, SHORT x, SHORT y, SHORT cx) { return Item(i, ZE_CLASS_STATIC, u"", 0, x, y, cx, 8); };
  // Captures by reference because it calls the helper above; the others capture nothing.
  auto text = [&](DWORD i, SHORT x, SHORT y) { return wide(i, x, y, 100); };
  auto edit = [](DWORD i, SHORT x, SHORT y, DWORD style) { return Item(i, ZE_CLASS_EDIT, u"", style, x, y, 100, 12); };
  // The column is fixed at 20, slightly indented against the check boxes at 10, so only the row
  // and the group flag are passed.
  auto radio = [](DWORD i, SHORT y, DWORD group) {
    return Item(i, ZE_CLASS_BUTTON, u"", BS_AUTORADIOBUTTON | group, 20, y, 120, 10);
  };
  std::vector<ze::ui::DialogItem> items;
  switch (id) {
    case 3200: {
      // A slider, built separately because its class has to be given by name. It covers 130 to
      // 144, between its heading at 120 and the two end texts at 146.
      ze::ui::DialogItem density = Item(3231, 0, u"", 0, 10, 130, 120, 14);
      density.window_class = {u"msctls_trackbar32", 0};
      // Button 3240 and field 3241 stand at 104, in the middle of the dialog, but come last in the
      // list, so the Tab key reaches them after the slider. The lowest texts end at 154, just
      // above the saved-settings row that starts at 158; another row would need a higher frame.
      items = {check(3210, 10, 6), check(3211, 10, 18), edit(3213, 120, 16, ES_PASSWORD), text(3214, 10, 30),
               check(3212, 10, 40), text(3220, 10, 52), check(3221, 10, 62), edit(3222, 120, 60, 0),
               check(3223, 10, 76), edit(3224, 120, 74, 0), check(3225, 10, 90), edit(3226, 120, 88, 0),
               text(3230, 10, 120), density, text(3232, 10, 146), text(3233, 120, 146),
               Item(3240, ZE_CLASS_BUTTON, u"", 0, 10, 104, 50, 14), edit(3241, 65, 104, 0)};
      break;
    }
    case 3300:
      // Two headed parts with a picture each, the pictures at 6 and at 60 on the right. The texts
      // that run beside them are 100 wide and end at 110.
      items = {text(3310, 10, 6), Item(3311, ZE_CLASS_BUTTON, u"", 0, 10, 16, 60, 14), text(3312, 10, 34),
               Bitmap(3313, 150, 6), text(3314, 10, 44), text(3320, 10, 60), check(3321, 10, 70),
               text(3322, 10, 84), text(3323, 10, 94), Bitmap(3324, 150, 60), text(3330, 10, 110), text(3331, 10, 120)};
      break;
    case 3400:
      // The three radio buttons 3416 to 3418 form one group, since only the first has the flag.
      // The password label is held to 66 units, from 10 to 76, so that the field can begin at 80
      // and still end at 145, before the picture.
      items = {wide(3410, 10, 6, 135), Bitmap(3411, 150, 6), check(3412, 10, 18), wide(3413, 10, 32, 66),
               Item(3414, ZE_CLASS_EDIT, u"", ES_PASSWORD, 80, 30, 65, 12), text(3415, 10, 46), radio(3416, 60, WS_GROUP), radio(3417, 72, 0),
               radio(3418, 84, 0), wide(3420, 10, 100, 210), wide(3421, 10, 110, 210), wide(3422, 10, 120, 210)};
      break;
    case 3500:
      // The box is written as a plain Item because the check helper is 120 wide and this text gets
      // 135.
      items = {Bitmap(3510, 150, 6), wide(3511, 10, 6, 135),
               Item(3512, ZE_CLASS_BUTTON, u"", BS_AUTOCHECKBOX, 10, 20, 135, 10), wide(3513, 10, 40, 210)};
      break;
    case 3600:
      // The first of the two dialogs that ask about a single job. It has the same head as 3700 but
      // no password field, so its closing texts can start at 46 instead of 72.
      items = {wide(3610, 10, 6, 135), wide(3611, 10, 16, 135), check(3612, 10, 30), Bitmap(3613, 150, 6),
               wide(3620, 10, 46, 210), wide(3621, 10, 56, 210)};
      break;
    default:
      // This layout is for 3700, the one id in the calls from g_filled that has no case of its
      // own. Any other number would get these controls as well, without a warning, so a new dialog
      // needs its own case.
      items = {wide(3710, 10, 6, 135), wide(3711, 10, 16, 135), check(3712, 10, 30), wide(3713, 10, 44, 66),
               edit(3714, 80, 42, ES_PASSWORD), text(3715, 10, 58), Bitmap(3716, 150, 6), wide(3720, 10, 72, 210),
               wide(3721, 10, 82, 210)};
      break;
  }
  // 3600 and 3700 concern one job and offer nothing to save, so they get only OK and Cancel, at
  // 170. The smaller ids get the saved-settings row too. The comparison relies on the numbering: a
  // new settings dialog numbered above 3600 would end up without that row.
  if (id >= 3600) {
    for (auto& i : OkCancel(language, 170)) items.push_back(i);
  } else {
    for (auto& i : SettingAndButtons(language, 160)) items.push_back(i);
  }
  t.items = std::move(items);
  return ze::ui::BuildDialogTemplate(t);
}

// The table points at fixed arrays that are filled while the module loads:
// the table itself is constant, so nothing writes the exported symbol (a
// program that exports a table of its own would stand for it).
ZeStringResource g_strings[kStringCount + 1];
// Dialogs come first, language by language, then the pictures in the same way. The entries point
// into g_templates and the picture list and own nothing. The spare last element is never filled;
// it stays zeroed and keeps the array length above zero in a module without dialogs.
ZeDataResource g_data[kDialogCount + kPictureCount + 1];
// Owns the bytes that the dialog entries of g_data point to, at the same index. These vectors must
// not be changed or cleared after the module has loaded, because that would move or free the bytes
// while the exported table still refers to them.
std::vector<BYTE> g_templates[kDialogCount + 1];

// The filling hangs on the initialiser of a variable so that it runs once while the module loads.
// It has to stay below the arrays it fills, since initialisers in one source file run in the order
// of definition. The value is never read, hence the attribute. Until it has run, ze_resources
// already gives the full counts but the entries are still zero.
[[maybe_unused]] const bool g_filled = [] {
  // The running slot number. It is shared by all loops, so the order of the loops decides the
  // order of the table, and each entry written must raise it by exactly one.
  size_t n = 0;
#ifdef ZE_LANG_STRINGS
  // The language is the outer loop, so the texts of one language lie together: with three
  // languages and N rows, the Japanese texts begin at N and the French ones at 2N.
  for (WORD language : kLanguages)
    for (const Text& t : kTexts) g_strings[n++] = {t.id, TextIn(t, language), language};
#endif
#ifdef ZE_LANG_DIALOGS
  // Goes on from where the texts stopped, or from 0 in a module without them. The class names do
  // not differ by language but are entered under each, so a lookup in any of the module's
  // languages finds them.
  for (WORD language : kLanguages)
    for (const Text& t : kClassNames) g_strings[n++] = {t.id, TextIn(t, language), language};
#endif
  // From here on the number counts slots of g_data and g_templates. Without the reset the first
  // dialog would be written at kStringCount, beyond the place where readers expect it and possibly
  // beyond the array.
  n = 0;
#ifdef ZE_LANG_DIALOGS
  for (WORD language : kLanguages) {
    // Paired with the list below by position alone. The length is fixed by kPageTemplates, so too
    // many entries do not compile, but too few would be filled up with zeros without an error.
    const UINT ids[kPageTemplates] = {100, 200, 302, 400, 2100, 2200, 2400, 2430, 1900, 1901, 3912, 1100, 1101,
                                             600, 2000, 901, 2420, 3800, 700, 800, 1600, 1800, 1300, 1400,
                                             1700, 1000};
    // Must follow the order of the ids exactly. Position 6 is the notice with text 2401 under id
    // 2400, position 7 the one with 2431 under 2430; positions 8 and 9 are the size dialog without
    // and with the envelope choice, under 1900 and 1901. One builder inserted in the middle
    // without its id would shift every later dialog to a wrong number.
    std::vector<BYTE> made[kPageTemplates] = {
        SetupPage(language),         JobOptionPage(language),   ColourImagePage(language),
        DevicePage(language),        SettingNameDialog(language), ConflictDialog(language),
        NoticeDialog(language, 2401, 2410, 2411), NoticeDialog(language, 2431, 2434, 2435),
        FreeSizeDialog(language, false), FreeSizeDialog(language, true), DuplexTrayDialog(language),
        JobTypeDialog(language),     JobTypeDialog(language),    PaperFeedDialog(language),  UserPaperDialog(language),
        WatermarkListDialog(language), JobTextsDialog(language), UserAuthDialog(language),
        PageLayoutDialog(language),  CustomPosterDialog(language), FontDialog(language),  AboutDialog(language),
        OverlayDialog(language),     OverlayDefinitionDialog(language), PcEnvironmentDialog(language),
        WatermarkEditDialog(language)};
    // Advances both counters together: k walks the 26 pages of this language and n the slots of
    // the whole table. In the first language the two are equal; in the second, k = 0 goes with n =
    // 39.
    for (size_t k = 0; k < kPageTemplates; ++k, ++n) {
      // Moves the bytes rather than copying them, since the temporary array is dropped at the end
      // of the turn. The move has to come before the next line, which takes the address of the
      // bytes in their final place.
      g_templates[n] = std::move(made[k]);
      // The second field is null because the resource is found by its number, not by a name. The
      // entry keeps the address and size as they are now, which is why the vector must not change
      // later.
      g_data[n] = {RT_DIALOG_ID, nullptr, ids[k], g_templates[n].data(), static_cast<DWORD>(g_templates[n].size()),
                   language};
    }
    // The two long paper dialogs are added one by one and take slots 26 and 27 of each language.
    // They account for the 2 in kLongPaperTemplates.
    g_templates[n] = LongPaperDialog(language);
    g_data[n] = {RT_DIALOG_ID, nullptr, 3000, g_templates[n].data(), static_cast<DWORD>(g_templates[n].size()), language};
    // Needed after each single entry; left out, the next dialog would overwrite this one, and all
    // later slots would be one too low, leaving an empty entry inside the exported count.
    ++n;
    g_templates[n] = LongPaperListDialog(language);
    g_data[n] = {RT_DIALOG_ID, nullptr, 3100, g_templates[n].data(), static_cast<DWORD>(g_templates[n].size()), language};
    ++n;
    // Five dialogs, slots 28 to 32 of a language, matching kJobDialogTemplates. The order of the
    // ids does not matter for a lookup by number, only their count does.
    for (UINT id : {1201u, 1202u, 303u, 304u, 305u}) {
      // Three ids have builders of their own, and the other two share AdvancedDialog: 1201 passes
      // false and 1202 true. The last branch takes every id not named before it, so an id added to
      // the list without a test here would become a copy of the 1201 dialog.
      g_templates[n] = id == 303   ? ColourDetailDialog(language)
                       : id == 304 ? ColourSettingsDialog(language)
                       : id == 305 ? ShortOfficeDialog(language)
                                   : AdvancedDialog(language, id == 1202);
      g_data[n] = {RT_DIALOG_ID, nullptr, id, g_templates[n].data(), static_cast<DWORD>(g_templates[n].size()),
                   language};
      ++n;
    }
    // The last six slots, 33 to 38, which bring the language to the 39 of kTemplatesPerLanguage.
    // The same id goes to the builder, which picks the controls by it, and into the table, so the
    // two cannot differ.
    for (UINT id : {3200u, 3300u, 3400u, 3500u, 3600u, 3700u}) {
      g_templates[n] = CodePrintDialog(language, id);
      g_data[n] = {RT_DIALOG_ID, nullptr, id, g_templates[n].data(), static_cast<DWORD>(g_templates[n].size()),
                   language};
      ++n;
    }
  }
  // Runs before the pictures are entered because the array is sized from the constant: a longer
  // list would write past the end of g_data, and a shorter one would leave empty entries inside
  // the exported count. Stopping the program at load makes a wrong count show at once.
  if (pictures::All().size() != kPictures) std::abort();
  // Repeats the same pictures under each language. The entries of all languages point to the same
  // bytes, so the repetition costs table entries and no picture data. Those bytes are not copied,
  // so the list returned by All has to live as long as the module.
  for (WORD language : kLanguages)
    for (const pictures::Picture& p : pictures::All())
      g_data[n++] = {RT_BITMAP_ID, nullptr, p.id, p.bytes.data(), static_cast<DWORD>(p.bytes.size()), language};
#endif
  // The value has no meaning; the variable only needs something to be initialised with.
  return true;
}();

}  // namespace

// The one symbol a loader has to look up, unmangled through extern "C", which also gives this
// const object external linkage. It holds addresses and counts known at compile time, so it is
// valid before any initialiser runs. The counts leave out the spare last element of each array,
// and the version tells a reader which layout to expect.
extern "C" ZE_EXPORT const ZeResourceTable ze_resources = {kZeResourceTableVersion, g_strings, kStringCount, g_data,
                                                           kDialogCount + kPictureCount};

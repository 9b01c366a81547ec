/*
 * Looks up fixed interface texts in a built-in table and applies that lookup to whole dialog
 * templates. PsTranslate does the search; PsTranslateTemplate unpacks a binary template, sends its
 * title and its controls' texts through PsTranslate, and packs the result again. The English text
 * itself is the key, so rewording a dialog or string table entry without rewording its row here
 * makes that entry show in English again. The table is constant data that nothing writes to, so
 * lookups need no setup call and no lock.
 */
#include "psplugin/ui/module/ui_translations.h"

#include <string_view>

namespace {

// One row per English text, found by exact comparison: ampersands, dots, spaces and line breaks
// are all part of the key. So "&Delete" and "De&lete" are separate rows, giving 削除(&D) and 削除(&L)
// in Japanese. The search knows neither the dialog nor the control, so a row serves every place
// where its English text appears, and two meanings need two different English texts. Rows with
// printf conversions, such as "(Max. %d)", keep the same conversions in the same order in all
// three columns, so the arguments fit whichever text comes back.
struct Translation {
  // The search key. It must not be null, because the search measures the key of each row it
  // passes. Spaces that look accidental count too: the key "&Do not save 100% black toner " ends
  // in a space, and trimming it on one side only would stop the match.
  const char16_t* english;
  // The access key is chosen for the German word and need not be the English letter: "&Add"
  // becomes "&Hinzufügen", which moves it from A to H. When changing one, look at the other labels
  // of the same dialog, since Windows only moves the focus between controls that share a letter
  // instead of activating one.
  const char16_t* german;
  // The access key stands in parentheses before any closing colon or dots, as in ジョブ名(&N): for
  // "Job &Name:". The characters are written directly in the literals, so the file has to be saved
  // in the encoding the compiler reads it with.
  const char16_t* japanese;
};

// Every text of the module's dialogs and string table. Japanese labels
// carry their access key after the text, as Japanese dialogs do.
constexpr Translation kTranslations[] = {
    // Dialog titles.
    {u"About", u"Info", u"バージョン情報"},
    {u"Advanced", u"Erweitert", u"詳細設定"},
    {u"Color", u"Farbe", u"カラー"},
    {u"Define Overlays", u"Overlays definieren", u"オーバーレイの定義"},
    {u"Font", u"Schriftart", u"フォント"},
    {u"Graphics Pro Details", u"Graphics-Pro-Details", u"Graphics Pro の詳細"},
    {u"Information", u"Information", u"情報"},
    {u"JOB PIN", u"AUFTRAGS-PIN", u"ジョブ PIN"},
    {u"Job Options", u"Auftragsoptionen", u"ジョブオプション"},
    {u"Office Color Details", u"Office-Farbe-Details", u"オフィスカラーの詳細"},
    {u"Overlays", u"Overlays", u"オーバーレイ"},
    {u"Watermark", u"Wasserzeichen", u"透かし"},
    {u"Watermarks", u"Wasserzeichen", u"透かし一覧"},
    {u"Advanced Color Options", u"Erweiterte Farboptionen", u"カラーの詳細オプション"},
    // Buttons and labels.
    {u"OK", u"OK", u"OK"},
    {u"Cancel", u"Abbrechen", u"キャンセル"},
    {u"&Add", u"&Hinzufügen", u"追加(&A)"},
    {u"&Adjust ultra fine lines", u"&Feinste Linien anpassen", u"極細線を調整する(&A)"},
    {u"&Always use printer halftone", u"&Immer die Rasterung des Druckers verwenden", u"常にプリンターのハーフトーンを使う(&A)"},
    {u"&Black Finish", u"&Schwarzausgabe", u"黒の仕上げ(&B)"},
    {u"&CMYK Input Profile", u"&CMYK-Eingabeprofil", u"CMYK 入力プロファイル(&C)"},
    {u"&Color Settings", u"&Farbeinstellungen", u"カラー設定(&C)"},
    {u"&Color Zuvuva...", u"&Farbe Zuvuva...", u"カラー Zuvuva(&C)..."},
    {u"&Color...", u"&Farbe...", u"色(&C)..."},
    {u"&Copies:", u"&Kopien:", u"部数(&C):"},
    {u"&Custom Pages:", u"&Benutzerdefinierte Seiten:", u"ページ指定(&C):"},
    {u"&Default", u"&Standard", u"標準に戻す(&D)"},
    {u"&Delete", u"&Löschen", u"削除(&D)"},
    {u"&Do not save 100% black toner ", u"&100 % Schwarz nicht einsparen ", u"黒 100% はトナーを節約しない(&D) "},
    {u"&Edit", u"&Bearbeiten", u"編集(&E)"},
    {u"&Edit...", u"&Bearbeiten...", u"編集(&E)..."},
    {u"&Font", u"&Schriftart", u"フォント(&F)"},
    {u"&Font...", u"&Schriftart...", u"フォント(&F)..."},
    {u"&Image Smoothing", u"&Bildglättung", u"イメージスムージング(&I)"},
    {u"&Job Spool", u"&Auftrag spoolen", u"ジョブスプール(&J)"},
    {u"&Job Type", u"&Auftragsart", u"ジョブの種類(&J)"},
    {u"&Mirror Print", u"&Spiegeldruck", u"ミラー印刷(&M)"},
    {u"&New", u"&Neu", u"新規(&N)"},
    {u"&New...", u"&Neu...", u"新規(&N)..."},
    {u"&Position", u"&Position", u"位置(&P)"},
    {u"&Print on Pages:", u"&Drucken auf Seiten:", u"印刷するページ(&P):"},
    {u"&Quality", u"&Qualität", u"品質(&Q)"},
    {u"&RGB Profile", u"&RGB-Profil", u"RGB プロファイル(&R)"},
    {u"&Rename", u"&Umbenennen", u"名前の変更(&R)"},
    {u"&Request Job Name for each print job", u"Auftragsnamen bei jedem &Druckauftrag abfragen",
     u"印刷のたびにジョブ名を確認する(&R)"},
    {u"&Run maintenance cycle before printing", u"&Wartungszyklus vor dem Drucken ausführen",
     u"印刷前にクリーニングを実行する(&R)"},
    {u"&Show this message next time", u"Diese Meldung beim nächsten Mal &anzeigen", u"次回もこのメッセージを表示する(&S)"},
    {u"&Simulation Target Profile", u"&Simulationszielprofil", u"シミュレーション対象プロファイル(&S)"},
    {u"&Size", u"&Größe", u"サイズ(&S)"},
    {u"&Special", u"&Spezial", u"特殊(&S)"},
    {u"&Text", u"&Text", u"テキスト(&T)"},
    {u"&Toner Saving:", u"&Tonersparmodus:", u"トナー節約(&T):"},
    {u"&Trapping:", u"&Überfüllung:", u"トラッピング(&T):"},
    {u"&Watermarks...", u"&Wasserzeichen...", u"透かし(&W)..."},
    {u"&X", u"&X", u"X(&X)"},
    {u"&Y", u"&Y", u"Y(&Y)"},
    {u"A&bout...", u"&Info...", u"バージョン情報(&B)..."},
    {u"Acti&ve Overlays:", u"&Aktive Overlays:", u"使用するオーバーレイ(&V):"},
    {u"Ad&vanced...", u"&Erweitert...", u"詳細設定(&V)..."},
    {u"An&gle", u"&Winkel", u"角度(&G)"},
    {u"Auto", u"Automatisch", u"自動"},
    {u"Automatic", u"Automatisch", u"自動"},
    {u"Black &overprint", u"Schwarz ü&berdrucken", u"黒のオーバープリント(&O)"},
    {u"Bo&rder", u"&Rahmen", u"枠(&R)"},
    {u"C&ustom Gamma Adjustment:", u"&Benutzerdefinierte Gammakorrektur:", u"ガンマ調整(&U):"},
    {u"CMYK &Link Profile", u"CMYK-&Verknüpfungsprofil", u"CMYK リンクプロファイル(&L)"},
    {u"CMYK Ink &Simulation", u"CMYK-Farb&simulation", u"CMYK インクシミュレーション(&S)"},
    {u"Card Secure Print", u"Kartengeschützter Druck", u"カード認証印刷"},
    {u"Center", u"Mitte", u"中央"},
    {u"Circle", u"Kreis", u"円"},
    {u"Co&llate", u"&Sortieren", u"部単位で印刷(&L)"},
    {u"Color &Match Precision", u"&Genauigkeit des Farbabgleichs", u"カラーマッチングの精度(&M)"},
    {u"Color &Mode", u"Farb&modus", u"カラーモード(&M)"},
    {u"Composite Black (CMYK)", u"Zusammengesetztes Schwarz (CMYK)", u"コンポジットブラック (CMYK)"},
    {u"Custom Color", u"Benutzerdefinierte Farben", u"カスタムカラー"},
    {u"Custom", u"Benutzerdefiniert", u"ページ指定"},
    {u"De&fined Overlays:", u"&Definierte Overlays:", u"定義済みのオーバーレイ(&F):"},
    {u"De&lete", u"&Löschen", u"削除(&L)"},
    {u"Default", u"Standard", u"標準"},
    {u"Defined &Forms:", u"Definierte &Formulare:", u"定義済みのフォーム(&F):"},
    {u"Details...", u"Details...", u"詳細..."},
    {u"Disable color matching for profile creation", u"Farbabgleich für die Profilerstellung ausschalten",
     u"プロファイル作成のためにカラーマッチングを無効にする"},
    {u"Double Frame", u"Doppelrahmen", u"二重枠"},
    {u"Driver Version", u"Treiberversion", u"ドライバーのバージョン"},
    {u"Encrypted Secure Print", u"Verschlüsselter geschützter Druck", u"暗号化セキュリティ印刷"},
    {u"Enter 4 digits.\nUse numbers 0-9.", u"4 Ziffern eingeben.\nZiffern 0-9 verwenden.",
     u"4 桁で入力してください。\n0～9 の数字を使います。"},
    {u"Enter page numbers and /or page ranges separated by commas, For example, 1,3,5-12",
     u"Seitenzahlen und/oder Seitenbereiche durch Kommas getrennt eingeben, zum Beispiel 1,3,5-12",
     u"ページ番号またはページ範囲をカンマで区切って入力します。例: 1,3,5-12"},
    {u"Error", u"Fehler", u"エラー"},
    {u"Even Pages", u"Gerade Seiten", u"偶数ページ"},
    {u"Fast", u"Schnell", u"高速"},
    {u"Fine / Detail (600x1200)", u"Fein / Detail (600x1200)", u"高精細 (600x1200)"},
    {u"First Page", u"Erste Seite", u"最初のページ"},
    {u"First page &only", u"&Nur erste Seite", u"最初のページのみ(&O)"},
    {u"Form Na&me:", u"Formular&name:", u"フォーム名(&M):"},
    {u"Form settings", u"Formulareinstellungen", u"フォームの設定"},
    {u"Get installed options automatically", u"Installierte Optionen automatisch ermitteln",
     u"装着オプションを自動で取得する"},
    {u"Graphic Pro", u"Graphic Pro", u"グラフィックプロ"},
    {u"Greyscale", u"Graustufen", u"グレースケール"},
    {u"ICC Profile Color Matching", u"Farbabgleich mit ICC-Profilen", u"ICC プロファイルによるカラーマッチング"},
    {u"Input", u"Eingabe", u"入力"},
    {u"Invalid character '.'", u"Ungültiges Zeichen '.'", u"使用できない文字 '.'"},
    {u"Job &Compression", u"Auftrags&komprimierung", u"ジョブの圧縮(&C)"},
    {u"Job &Name:", u"Auftrags&name:", u"ジョブ名(&N):"},
    {u"Job Name Settings", u"Auftragsnamen", u"ジョブ名の設定"},
    {u"Lower Center", u"Unten Mitte", u"下中央"},
    {u"Lower Left", u"Unten links", u"左下"},
    {u"Lower Right", u"Unten rechts", u"右下"},
    {u"New Overlay", u"Neues Overlay", u"新しいオーバーレイ"},
    {u"No Color Matching", u"Kein Farbabgleich", u"カラーマッチングなし"},
    {u"None", u"Kein", u"なし"},
    {u"Nonex", u"Keine", u"なし"},
    {u"Normal (600x600)", u"Normal (600x600)", u"標準 (600x600)"},
    {u"Normal", u"Normal", u"標準"},
    {u"Odd Pages", u"Ungerade Seiten", u"奇数ページ"},
    {u"Office Color", u"Office-Farbe", u"オフィスカラー"},
    {u"One or more of your settings are invalid.", u"Mindestens eine Einstellung ist ungültig.",
     u"無効な設定があります。"},
    {u"Output Pr&ofile", u"&Ausgabeprofil", u"出力プロファイル(&O)"},
    {u"Overla&ys...", u"Over&lays...", u"オーバーレイ(&Y)..."},
    {u"Overlay &Name:", u"Overlay&name:", u"オーバーレイ名(&N):"},
    {u"Overlay", u"Overlay", u"オーバーレイ"},
    {u"PPD Version", u"PPD-Version", u"PPD のバージョン"},
    {u"Page", u"Seite", u"ページ"},
    {u"Personal ID Number (PIN)", u"Persönliche Identifikationsnummer (PIN)", u"暗証番号 (PIN)"},
    {u"Please enter a 4 digit PIN number.", u"Bitte eine vierstellige PIN eingeben.",
     u"4 桁の暗証番号を入力してください。"},
    {u"Please enter a Job Name.", u"Bitte einen Auftragsnamen eingeben.", u"ジョブ名を入力してください。"},
    {u"Please enter a name for the overlay.", u"Bitte einen Namen für das Overlay eingeben.",
     u"オーバーレイの名前を入力してください。"},
    {u"Please enter the name of the PostScript Form you'd like to use in \"Form Name\" and click Add.\nThis must be "
     u"exactly the same name as the form stored in the printer.",
     u"Bitte den Namen des PostScript-Formulars unter \"Formularname\" eingeben und auf Hinzufügen klicken.\nDer Name "
     u"muss genau dem im Drucker gespeicherten Formular entsprechen.",
     u"使用する PostScript フォームの名前を「フォーム名」に入力して［追加］をクリックしてください。\n"
     u"プリンターに保存されているフォームと同じ名前にする必要があります。"},
    {u"Please install the color swatch program to use this feature.",
     u"Bitte das Farbmusterprogramm installieren, um diese Funktion zu nutzen.",
     u"この機能を使うには、カラー見本プログラムをインストールしてください。"},
    {u"Printer Driver", u"Druckertreiber", u"プリンター ドライバー"},
    {u"Preserve Blac&k", u"&Schwarz erhalten", u"黒を保持する(&K)"},
    {u"Print color &separations:", u"&Farbauszüge drucken:", u"色分解して印刷(&S):"},
    {u"Print in &background", u"Im &Hintergrund drucken", u"背景に印刷する(&B)"},
    {u"Printer Output Profile", u"Ausgabeprofil des Druckers", u"プリンター出力プロファイル"},
    {u"Printer Simulation", u"Druckersimulation", u"プリンターシミュレーション"},
    {u"ProQ/High Quality", u"ProQ/Hohe Qualität", u"ProQ/高品質"},
    {u"Pure Black &Text/Graphics", u"Reines Schwarz für &Text/Grafik", u"テキスト/グラフィックを黒だけで印刷(&T)"},
    {u"Quality", u"Qualität", u"品質"},
    {u"RGB Color Settings", u"RGB-Farbeinstellungen", u"RGB カラー設定"},
    {u"Regular", u"Standard", u"標準"},
    {u"Rendering &Intent", u"Re&nderpriorität", u"レンダリングの目的(&I)"},
    {u"Scal&e:", u"&Skalierung:", u"拡大縮小(&E):"},
    {u"Secure Print", u"Geschützter Druck", u"セキュリティ印刷"},
    {u"Settin&g...", u"&Einstellung...", u"設定(&G)..."},
    {u"Single Frame", u"Einfacher Rahmen", u"一重枠"},
    {u"Speed", u"Geschwindigkeit", u"速度優先"},
    {u"St&yle", u"&Stil", u"スタイル(&Y)"},
    {u"Store for Re-print", u"Für Nachdruck speichern", u"再印刷用に保存"},
    {u"The special color space cannot be used together with the special toner mode. The special toner mode will be "
     u"switched off.",
     u"Der spezielle Farbraum kann nicht zusammen mit dem speziellen Tonermodus verwendet werden. Der spezielle "
     u"Tonermodus wird ausgeschaltet.",
     u"特殊カラースペースは特殊トナーモードと同時には使えません。特殊トナーモードをオフにします。"},
    {u"This feature can only be used if Copies is set to 1.\nFor Secure print and Store to SD, multiple copies can be "
     u"selected using the printer's operator panel.",
     u"Diese Funktion ist nur mit 1 Kopie möglich.\nFür geschützten Druck und Speichern auf SD können mehrere Kopien "
     u"am Bedienfeld des Druckers gewählt werden.",
     u"この機能は部数が 1 のときだけ使えます。\nセキュリティ印刷と SD への保存では、プリンターの操作パネルで部数を"
     u"指定できます。"},
    {u"This printer is shared. Settings made here apply to this computer only.",
     u"Dieser Drucker ist freigegeben. Die Einstellungen hier gelten nur für diesen Computer.",
     u"このプリンターは共有されています。ここでの設定はこのコンピューターにだけ適用されます。"},
    {u"True Black (K)", u"Echtes Schwarz (K)", u"純粋な黒 (K)"},
    {u"Upper Center", u"Oben Mitte", u"上中央"},
    {u"Upper Left", u"Oben links", u"左上"},
    {u"Upper Right", u"Oben rechts", u"右上"},
    {u"Use application color matching", u"Farbabgleich der Anwendung verwenden",
     u"アプリケーションのカラーマッチングを使う"},
    {u"Use optimised &greyscale halftones", u"Optimierte &Graustufenraster verwenden",
     u"最適化したグレースケールのハーフトーンを使う(&G)"},
    {u"Use the colour-correction settings", u"Einstellungen der Farbkorrektur verwenden", u"色補正の設定を使う"},
    {u"Use the special color space", u"Speziellen Farbraum verwenden", u"特殊カラースペースを使う"},
    {u"Warning", u"Warnung", u"警告"},
    {u"Watermark Adjustment", u"Wasserzeichen verschieben", u"透かしの位置調整"},
    {u"When \"Create Form\" is chosen, the \"PostScript output option\" in Advanced Options is set automatically to "
     u"\"EPS\".\nRemember to change this back to \"Optimise for speed\" if you decide to cancel Overlay printing.",
     u"Mit \"Formular erstellen\" wird die \"PostScript-Ausgabeoption\" unter Erweiterte Optionen automatisch auf "
     u"\"EPS\" gesetzt.\nSie muss wieder auf \"Für Geschwindigkeit optimieren\" gestellt werden, wenn der Overlay-Druck "
     u"abgebrochen wird.",
     u"「フォームの作成」を選ぶと、詳細オプションの「PostScript 出力オプション」が自動的に「EPS」になります。\n"
     u"オーバーレイ印刷をやめるときは「速度優先」に戻してください。"},
    {u"A defined overlay with that name already exists.\nPlease choose another name.",
     u"Ein definiertes Overlay mit diesem Namen gibt es schon.\nBitte einen anderen Namen wählen.",
     u"同じ名前のオーバーレイがすでに定義されています。\n別の名前を指定してください。"},
    {u"A maximum number of 16 watermarks can be saved. \nPlease delete or edit one of your existing watermarks\nbefore "
     u"creating a new one",
     u"Es können höchstens 16 Wasserzeichen gespeichert werden. \nBitte ein vorhandenes Wasserzeichen löschen oder "
     u"bearbeiten,\nbevor ein neues erstellt wird",
     u"保存できる透かしは 16 個までです。\n新しい透かしを作る前に、\n既存の透かしを削除または編集してください"},
    {u"All Pages", u"Alle Seiten", u"全ページ"},
    {u"Bold Italic", u"Fett kursiv", u"太字 斜体"},
    {u"Bold", u"Fett", u"太字"},
    {u"Italic", u"Kursiv", u"斜体"},
    {u"Best Compression", u"Beste Komprimierung", u"最大圧縮"},
    {u"( %d-%d %% )", u"( %d-%d %% )", u"( %d～%d %% )"},
    {u"(Max. %d)", u"(Max. %d)", u"(最大 %d)"},
};

}  // namespace

// Returns a borrowed pointer that the caller must not free. On a match it points to a literal in
// the table, which lasts as long as the module is loaded. Otherwise it is the very pointer passed
// in, which lasts only as long as the caller's own buffer, so the result must not be kept beyond
// the life of the argument.
const char16_t* PsTranslate(const char16_t* english, LANGID language) {
  // PRIMARYLANGID drops the sublanguage, so regional variants share one column: Austrian German,
  // 0x0C07, reduces to 0x07, which is LANG_GERMAN. Any other language leaves here without a
  // search. After this test the language is either German or Japanese, which is why the choice of
  // column below needs only one comparison.
  if (!english || (PRIMARYLANGID(language) != LANG_GERMAN && PRIMARYLANGID(language) != LANG_JAPANESE)) return english;
  // A view measures the text up to its terminator, which is why null has to be turned away first.
  // Nothing is copied.
  const std::u16string_view text(english);
  // A linear scan in table order, so the first matching row wins and a second row with the same
  // English text would never be reached. The rows are not sorted and a new one can go anywhere.
  // The comparison is case-sensitive.
  for (const Translation& t : kTranslations)
    if (text == t.english) return PRIMARYLANGID(language) == LANG_GERMAN ? t.german : t.japanese;
  // A text without a row is not an error and is not reported. It simply appears in English among
  // translated ones, which is the sign that a row is missing or its key differs by a character.
  return english;
}

// Works on a parsed copy and leaves the input untouched. Only texts are replaced; positions and
// sizes are not adapted, so a longer translation has to fit the rectangle laid out for the
// English. "&Always use printer halftone", for example, becomes "&Immer die Rasterung des Druckers
// verwenden".
std::vector<BYTE> PsTranslateTemplate(const std::vector<BYTE>& english, LANGID language) {
  ze::ui::DialogTemplate dialog;
  // Bytes that cannot be parsed come back as an unchanged copy, so the caller gets the English
  // template rather than an empty one, and no sign that the translation was skipped.
  if (!ze::ui::ParseDialogTemplate(english.data(), english.size(), dialog)) return english;
  // When there is no translation, PsTranslate returns the pointer it was given, here the title's
  // own buffer, so the assignment has to cope with being its own source. Standard strings do. The
  // same holds for the control texts below.
  dialog.title = PsTranslate(dialog.title.c_str(), language);
  // In a Win32 dialog template a control's title may be a resource ordinal instead of text, and
  // many controls have no title at all. Items with empty text are therefore left just as they were
  // parsed.
  for (ze::ui::DialogItem& item : dialog.items)
    if (!item.title.text.empty()) item.title.text = PsTranslate(item.title.text.c_str(), language);
  // Titles are stored inline with varying length and the items after them are aligned, so a
  // changed text shifts what follows and the template has to be built anew instead of patched.
  // This also happens for languages without a column, where the texts stay the same but the bytes
  // are still rebuilt.
  return ze::ui::BuildDialogTemplate(dialog);
}

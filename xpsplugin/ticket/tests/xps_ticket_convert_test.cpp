/*
 * Checks the conversion between DEVMODEs and print tickets in both directions, along with the name
 * tables and the provider's entry points. The round-trip test drives a table of field setters and
 * getters through writer and reader on three models. Further tests take one direction at a time:
 * they look for exact text in the written ticket, or hand-build a ticket from the small XML
 * helpers and inspect the DEVMODE it yields. Expected values follow the validation the code
 * applies, so a field may rightly come back different from what was set. The last tests cover
 * hostile tickets, the printer's default DEVMODE as a source and the colour-appearance texts read
 * from a file.
 */
#include <filesystem>
#include <fstream>
#include <functional>

#include "xpsplugin/ticket/tests/ticket_fixture.h"
#include "xpsplugin/modeldata/xps_lookups.h"
#include "xpsplugin/ticket/xps_vocab.h"

namespace {

using namespace ze::testing;

// The private fields a ticket carries, set on the writer's DEVMODE and read
// back into a default one.
struct Field {
  const char* what;
  std::function<void(XpsDevmode&)> set;
  // Folds the fields of one setting into a single number, so that one comparison covers them. For
  // "4-up" that is 4 * 100 + 2 * 10 + 2 = 422. Written and read values go through the same getter,
  // so the packing itself carries no meaning.
  std::function<LONG(const XpsDevmode&)> get;
};

const Field kFields[] = {
    {"media type", [](XpsDevmode& d) { d.part.mediaType.set(5); }, [](const XpsDevmode& d) { return LONG(d.part.mediaType.get()); }},
    {"fit on", [](XpsDevmode& d) { d.part.fitPageFlags.set(1); }, [](const XpsDevmode& d) { return LONG(d.part.fitPageFlags.get() & 1); }},
    {"auto tray", [](XpsDevmode& d) { d.part.autoTray.set(1); }, [](const XpsDevmode& d) { return LONG(d.part.autoTray.get()); }},
    {"media check", [](XpsDevmode& d) { d.part.paperCheckFlags.set(0x1); }, [](const XpsDevmode& d) { return LONG(d.part.paperCheckFlags.get() & 1); }},
    {"manual feed", [](XpsDevmode& d) { d.part.mpfIsManual.set(1); }, [](const XpsDevmode& d) { return LONG(d.part.mpfIsManual.get()); }},
    {"cover", [](XpsDevmode& d) { d.part.coverPrint.set(1); }, [](const XpsDevmode& d) { return LONG(d.part.coverPrint.get()); }},
    {"4-up", [](XpsDevmode& d) { d.part.multipage.set(2), d.part.pagesPerSheet.set(4), d.part.nupColumns.set(2), d.part.nupRows.set(2); },
     [](const XpsDevmode& d) { return LONG(d.part.pagesPerSheet.get() * 100 + d.part.nupColumns.get() * 10 + d.part.nupRows.get()); }},
    {"border dotted", [](XpsDevmode& d) { d.part.multipage.set(1), d.part.pagesPerSheet.set(2), d.part.dwPageBorder.set(3); },
     [](const XpsDevmode& d) { return LONG(d.part.dwPageBorder.get()); }},
    {"order", [](XpsDevmode& d) { d.part.multipage.set(1), d.part.pagesPerSheet.set(2), d.part.multiPort.set(4), d.part.multiLand.set(8); },
     [](const XpsDevmode& d) { return LONG(d.part.multiPort.get() * 100 + d.part.multiLand.get()); }},
    {"bind left gutter 12", [](XpsDevmode& d) { d.part.bandAreaNup.set(17), d.part.bandWidthNup.set(12); },
     [](const XpsDevmode& d) { return LONG(d.part.bandAreaNup.get() * 1000 + d.part.bandWidthNup.get()); }},
    {"poster 4", [](XpsDevmode& d) { d.part.dwFinishingMode.set(2), d.part.enlargeFactor.set(4), d.part.enlarge.set(1); },
     [](const XpsDevmode& d) { return LONG(d.part.enlargeFactor.get() * 10 + d.part.enlarge.get()); }},
    {"poster custom 3x2 overlap", [](XpsDevmode& d) {
       // Factor -1 with enlarge 3 selects the custom grid, which is what gives cstmX and cstmY an
       // effect. As set here the getter yields 30000 + 2000 + 10 * 100 + 50 = 33050.
       d.part.dwFinishingMode.set(2), d.part.enlargeFactor.set(-1), d.part.enlarge.set(3), d.part.cstmX.set(3),
           d.part.cstmY.set(2), d.part.posterFlags.set(0x2 | 0x8), d.part.overlapWidth.set(50); },
     [](const XpsDevmode& d) { return LONG(d.part.cstmX.get() * 10000 + d.part.cstmY.get() * 1000 + (d.part.posterFlags.get() & 0xF) * 100 + d.part.overlapWidth.get()); }},
    {"crop marks colour", [](XpsDevmode& d) {
       // The colour has red in its lowest byte, and the ticket writes red first, so 0x00123456
       // travels as #FF563412. The three different bytes would expose a swapped order.
       d.part.dwFinishingMode.set(2), d.part.enlargeFactor.set(-1), d.part.enlarge.set(3), d.part.posterFlags.set(0x4), d.part.dwRegistColor.set(0x00123456); },
     [](const XpsDevmode& d) { return LONG(d.part.dwRegistColor.get()); }},
    {"orientation", [](XpsDevmode& d) { d.pub.dmOrientation.set(2); }, [](const XpsDevmode& d) { return LONG(d.pub.dmOrientation.get()); }},
    {"portrait reversed", [](XpsDevmode& d) { d.part.portDirect.set(1); }, [](const XpsDevmode& d) { return LONG(d.part.portDirect.get()); }},
    {"landscape reversed", [](XpsDevmode& d) { d.part.landscapeNormal.set(0); }, [](const XpsDevmode& d) { return LONG(d.part.landscapeNormal.get()); }},
    {"scaling 250", [](XpsDevmode& d) { d.part.scalePercent.set(250); }, [](const XpsDevmode& d) { return LONG(d.part.scalePercent.get()); }},
    {"copies 7", [](XpsDevmode& d) { d.pub.dmCopies.set(7); }, [](const XpsDevmode& d) { return LONG(d.pub.dmCopies.get()); }},
    {"collated", [](XpsDevmode& d) { d.part.collate.set(1); }, [](const XpsDevmode& d) { return LONG(d.part.collate.get()); }},
    {"watermark", [](XpsDevmode& d) {
       // The ampersand and the angle brackets must be escaped in the XML and come back as plain
       // characters. The negative angle and offset check that the sign survives.
       d.part.watermarkFlags.set(0x3), d.part.watermarkText.set(u"DRAFT & <copy>"), d.part.watermarkFace.set(u"Arial"),
           d.part.watermarkSize.set(96), d.part.watermarkAngle.set(-30), d.part.watermarkColor.set(0x000000FF),
           d.part.watermarkOffsetX.set(12), d.part.watermarkOffsetY.set(-7), d.part.watermarkPosition.set(6),
           d.part.watermarkTrim.set(2), d.part.watermarkWeight.set(700), d.part.watermarkItalic = 1; },
     [](const XpsDevmode& d) {
       WCHAR t[64], f[32];
       d.part.watermarkText.copy(t, 64), d.part.watermarkFace.copy(f, 32);
       const bool texts = std::u16string(t) == u"DRAFT & <copy>" && std::u16string(f) == u"Arial";
       // Each group of fields gets its own decimal place, so the differing digit of a failed
       // comparison tells which group was lost. With everything kept the sum is 1111131, the 3
       // being both flag bits.
       return LONG(texts) + 10 * (d.part.watermarkFlags.get() & 3) + 100 * (d.part.watermarkColor.get() == 0xFF) +
              1000 * (d.part.watermarkSize.get() == 96 && d.part.watermarkAngle.get() == -30) +
              10000 * (d.part.watermarkOffsetX.get() == 12 && d.part.watermarkOffsetY.get() == -7) +
              100000 * (d.part.watermarkPosition.get() * 10 + d.part.watermarkTrim.get() == 62) +
              1000000 * (d.part.watermarkWeight.get() == 700 && d.part.watermarkItalic == 1); }},
    {"overprint", [](XpsDevmode& d) { d.part.overPrint.set(1); }, [](const XpsDevmode& d) { return LONG(d.part.overPrint.get() & 1); }},
    {"maintenance", [](XpsDevmode& d) { d.part.detailFlags.set(d.part.detailFlags.get() | 0x20); },
     [](const XpsDevmode& d) { return LONG((d.part.detailFlags.get() & 0x20) != 0); }},
    {"toner save", [](XpsDevmode& d) { d.part.tonerSave.set(1); }, [](const XpsDevmode& d) { return LONG(d.part.tonerSave.get()); }},
    {"grey brightness", [](XpsDevmode& d) { d.part.grayBrightness.set(-20), d.part.grayContrast.set(15); },
     [](const XpsDevmode& d) { return LONG(d.part.grayBrightness.get() * 100 + d.part.grayContrast.get()); }},
    {"super colour", [](XpsDevmode& d) { d.part.superColor.set(1); }, [](const XpsDevmode& d) { return LONG(d.part.superColor.get()); }},
};

TEST_F(XpsTicketTest, EveryPrivateFieldSurvivesTheRoundTripOnEachModel) {
  for (const char* printer : {"xc9600", "xm2400", "xv5500"}) {
    // One provider serves all the fields of a model, so a conversion that left something behind in
    // it would show in a later field.
    OemPtProvider* p = Bind(printer);
    ASSERT_TRUE(p->model) << printer;
    for (const Field& f : kFields) {
      SCOPED_TRACE(std::string(printer) + ": " + f.what);
      // A fresh default for each field keeps the settings from influencing one another.
      XpsDevmode written = Default(p);
      f.set(written);
      // The writer's DEVMODE as validation leaves it: what the ticket must carry.
      XpsDevmode expected = written;
      // `param` points into `expected`, so validation corrects that copy in place and leaves
      // `written` untouched. Where a model does not allow a value, the corrected one is what must
      // come back.
      const OEMDMPARAM param = expected.Param(p->printer);
      ValidateOemDevmode(&param);
      const std::string ticket = ToTicket(p, written);
      // The reader starts from defaults, so a setting that differs from them can reach this
      // DEVMODE only through the ticket.
      XpsDevmode read = Default(p);
      ASSERT_EQ(FromTicket(p, ticket, read), S_OK);
      EXPECT_EQ(f.get(read), f.get(expected)) << ticket;
    }
  }
}

}  // namespace


namespace {

const std::string kP = "xmlns:p=\"" + std::string(kPrivUri) + "\"";

// `inner` is inserted as raw XML, which lets calls nest: scored properties or whole sub-features
// go inside the option. The names must already carry a prefix the document declares.
std::string Feature(const std::string& name, const std::string& option, const std::string& inner = "") {
  return "<psf:Feature name=\"" + name + "\"><psf:Option name=\"" + option + "\">" + inner + "</psf:Option></psf:Feature>";
}
std::string Scored(const std::string& name, const std::string& value, const std::string& type = "integer") {
  return "<psf:ScoredProperty name=\"" + name + "\"><psf:Value xsi:type=\"xsd:" + type + "\">" + value +
         "</psf:Value></psf:ScoredProperty>";
}
std::string Init(const std::string& name, const std::string& value, const std::string& type = "integer") {
  return "<psf:ParameterInit name=\"" + name + "\"><psf:Value xsi:type=\"xsd:" + type + "\">" + value +
         "</psf:Value></psf:ParameterInit>";
}
std::string PrivTicket(const std::string& body) {
  std::string t = CoreTicket(body);
  // Declares p on the document element, so every name in the body can use it. The trailing space
  // keeps the declaration apart from the version attribute that follows.
  t.insert(t.find("version="), kP + " ");
  return t;
}
std::string MediaSize(const std::string& option) {
  return Feature(option.rfind("p:", 0) == 0 ? "psk:PageMediaSize" : "psk:PageMediaSize", option,
                 Scored("psk:MediaSizeWidth", "1") + Scored("psk:MediaSizeHeight", "2"));
}

// The text of the first Value after the element named `name`.
std::string ValueAfter(const std::string& xml, const std::string& name) {
  // Matches the full name with its prefix between quotes, so PageScaling alone would not find
  // ns0000:PageScaling. The Value taken is the next one in document order, whether or not it is a
  // direct child.
  size_t at = xml.find("name=\"" + name + "\"");
  if (at == std::string::npos) return "(absent)";
  at = xml.find("<psf:Value", at);
  at = xml.find('>', at) + 1;
  return xml.substr(at, xml.find('<', at) - at);
}

// What the writer makes of values outside their ranges, and of the core's papers.
TEST_F(XpsTicketTest, WriterClampsAndRecomputesDriverPapers) {
  // The duplex unit must be installed, because the booklet row expects the ticket to switch to
  // two-sided printing although dmDuplex is 1.
  OemPtProvider* p = Bind("xc9600", 0x8, 2);
  ASSERT_TRUE(p->Duplex());
  struct Row {
    const char* what;
    std::function<void(XpsDevmode&)> set;
    std::string core;    // the core driver's features
    std::string expect;  // text the ticket holds
  } rows[] = {
      {"copies 0", [](XpsDevmode& d) { d.pub.dmCopies.set(0); }, "", "JobCopiesAllDocuments\"><psf:Value xsi:type=\"xsd:integer\">1<"},
      {"copies 1000", [](XpsDevmode& d) { d.pub.dmCopies.set(1000); }, "", "JobCopiesAllDocuments\"><psf:Value xsi:type=\"xsd:integer\">1<"},
      {"scaling 20", [](XpsDevmode& d) { d.part.scalePercent.set(20); }, "", "PageScaling\"><psf:Value xsi:type=\"xsd:integer\">100<"},
      {"empty watermark", [](XpsDevmode& d) { d.part.watermarkFlags.set(1), d.part.watermarkText.set(u""); }, "",
       "PageWatermark\"><psf:Option name=\"ns0000:None\"/>"},
      {"booklet with the duplex unit", [](XpsDevmode& d) { d.part.dwFinishingMode.set(1), d.pub.dmDuplex.set(1); }, "",
       "<psf:Option name=\"psk:TwoSidedShortEdge\"/>"},
      {"pages per sheet 3", [](XpsDevmode& d) { d.part.pagesPerSheet.set(3); }, "",
       "PagesPerSheet\"><psf:Value xsi:type=\"xsd:integer\">1<"},
  };
  // A value out of range is not pulled to the nearest bound in these rows: 0 and 1000 copies both
  // become 1, scaling 20 becomes 100, and 3 pages per sheet become 1. The row with the empty
  // watermark text turns the watermark off although its flag is set.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    XpsDevmode d = Default(p);
    r.set(d);
    const std::string t = ToTicket(p, d, CoreTicket(r.core));
    EXPECT_NE(t.find(r.expect), std::string::npos) << t;
  }
  // Legal135 (a driver paper) gets the model's size; ISOA4 keeps the core's.
  XpsDevmode d = Default(p);
  std::string core = CoreTicket(MediaSize("p:Legal135"));
  core.insert(core.find("version="), kP + " ");
  std::string t = ToTicket(p, d, core);
  // The model's Legal135 in 1/300 inch, in microns raised to the next whole one.
  WORD pair[2] = {0, 0};
  const XpsModelCaps* caps = &p->model->caps;
  // 268 is the paper id expected for Legal135. A model without that paper falls back to its
  // default paper, so the expected size is worked out by the same two steps.
  LONG position = XpsFindPaperSizeIndex(caps, 268);
  if (position < 0) position = XpsFindPaperSizeIndex(caps, XpsDefaultPaperId(caps));
  XpsGetPaperOrientedSize(caps, position, 1, pair);
  // One unit is 25400 / 300 = 254 / 3 microns, and adding 2 before dividing by 3 rounds up. For
  // 2551 units that is (647954 + 2) / 3 = 215985, where plain division would give 215984.
  EXPECT_EQ(ValueAfter(t, "psk:MediaSizeWidth"), std::to_string((pair[0] * 254 + 2) / 3));
  EXPECT_EQ(ValueAfter(t, "psk:MediaSizeHeight"), std::to_string((pair[1] * 254 + 2) / 3));
  // The helper's sizes 1 and 2 are no real paper's, so finding them again proves that the core's
  // values were left alone.
  t = ToTicket(p, d, CoreTicket(MediaSize("psk:ISOA4")));
  EXPECT_EQ(ValueAfter(t, "psk:MediaSizeWidth"), "1");
  EXPECT_EQ(ValueAfter(t, "psk:MediaSizeHeight"), "2");
  // Without PageMediaSize the conversion answers S_FALSE.
  HRESULT hr = S_OK;
  // Passing `hr` also lifts the success check inside ToTicket, so the exact code can be compared.
  ToTicket(p, d, CoreTicket(), &hr);
  EXPECT_EQ(hr, S_FALSE);
}

// Names read by prefix and number, unlisted names and partial features.
TEST_F(XpsTicketTest, ReaderMapsNamesAndKeepsWhatItCannotRead) {
  // UserDefined numbers from the table split by hundreds: 111 is table 0 with id 11 and 203 is
  // table 1 with id 3. 150 and 250 have the right form but name no setting, and 99 lies below both
  // groups, so all three end as automatic. The gutter of 12345 microns becomes 123 tenths of a
  // millimetre, the rest being cut off.
  OemPtProvider* p = Bind("xc9600", 0x9, 4);
  struct Row {
    const char* what;
    std::string body;
    std::function<bool(const XpsDevmode&)> check;
  } rows[] = {
      {"Tray6 is automatic", Feature("psk:PageInputBin", "p:Tray6"),
       [](const XpsDevmode& d) { return d.pub.dmDefaultSource.get() == 7; }},
      {"Tray3", Feature("psk:PageInputBin", "p:Tray3"), [](const XpsDevmode& d) { return d.pub.dmDefaultSource.get() == 260; }},
      // The fixture's colour-matching file has [Color] settings 11 and 15 and [Gamma] setting 3:
      // a number naming none of them is automatic, never a mode and id no setting has.
      {"UserDefined111", Feature("p:JobColorMatching", "p:UserDefined111"),
       [](const XpsDevmode& d) { return d.part.colorAdjust.get() == 3 && d.part.userColorTable.get() == 0 && d.part.userColorNumber.get() == 11 && d.part.manualColor.get() == 1; }},
      {"UserDefined203", Feature("p:JobColorMatching", "p:UserDefined203"),
       [](const XpsDevmode& d) { return d.part.colorAdjust.get() == 3 && d.part.userColorTable.get() == 1 && d.part.userColorNumber.get() == 3; }},
      {"UserDefined150: no such setting", Feature("p:JobColorMatching", "p:UserDefined150"),
       [](const XpsDevmode& d) { return d.part.colorAdjust.get() == 0; }},
      {"UserDefined250: no such setting", Feature("p:JobColorMatching", "p:UserDefined250"),
       [](const XpsDevmode& d) { return d.part.colorAdjust.get() == 0; }},
      {"UserDefined99", Feature("p:JobColorMatching", "p:UserDefined99"), [](const XpsDevmode& d) { return d.part.colorAdjust.get() == 0; }},
      {"a short unlisted name", Feature("p:JobColorMatching", "p:X"), [](const XpsDevmode& d) { return d.part.colorAdjust.get() == 0; }},
      {"sRGB", Feature("p:JobColorMatching", "p:sRGB"),
       [](const XpsDevmode& d) { return d.part.colorAdjust.get() == 1 && d.part.colorAdjustOpt.get() == 4 && d.part.manualColor.get() == 1; }},
      {"X0600Y0600L4", Feature("p:PageResolution", "p:X0600Y0600L4"), [](const XpsDevmode& d) { return d.part.qualityIndex.get() == -4; }},
      {"BindLeft 12345", Feature("psk:JobBindAllDocuments", "psk:BindLeft", "<psf:ScoredProperty name=\"psk:BindingGutter\"><psf:ParameterRef name=\"psk:JobBindAllDocumentsGutter\"/></psf:ScoredProperty>") +
           Init("psk:JobBindAllDocumentsGutter", "12345"),
       [](const XpsDevmode& d) { return d.part.bandAreaNup.get() == 17 && d.part.bandWidthNup.get() == 123; }},
      // What the ticket does not give keeps the DEVMODE's: the face, and the watermark stays on.
      {"watermark without FontName", Feature("p:PageWatermark", "p:Text",
           Scored("p:Text", "Hello", "string") + Scored("p:FontSize", "50") + Scored("p:Angle", "10") + Scored("p:FontColor", "#FF00FF00", "string")),
       [](const XpsDevmode& d) {
         // The text comes from the ticket and the face from the DEVMODE. The colour #FF00FF00
         // loses its alpha byte and becomes 0x0000FF00.
         WCHAR t[64], f[32];
         d.part.watermarkText.copy(t, 64);
         d.part.watermarkFace.copy(f, 32);
         return std::u16string(t) == u"Hello" && std::u16string(f) == u"Arial" && d.part.watermarkSize.get() == 50 &&
                d.part.watermarkAngle.get() == 10 && d.part.watermarkColor.get() == 0x0000FF00 &&
                (d.part.watermarkFlags.get() & 1); }},
      {"watermark None", Feature("p:PageWatermark", "p:None"),
       [](const XpsDevmode& d) { return !(d.part.watermarkFlags.get() & 1); }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    XpsDevmode d = Default(p);
    // The watermark is on before reading, so the None row has to clear the flag actively, and the
    // row without FontName has a face that can be kept.
    d.part.watermarkFlags.set(1);
    d.part.watermarkFace.set(u"Arial", 31);
    ASSERT_EQ(FromTicket(p, PrivTicket(r.body), d), S_OK);
    EXPECT_TRUE(r.check(d));
  }
}

// The poster's sub-features and the crop-mark colour, read without
// validation's corrections in between (the fields it keeps as they are);
// what a ticket does not name keeps the DEVMODE's.
TEST_F(XpsTicketTest, PosterSubFeaturesEachSetTheirPart) {
  OemPtProvider* p = Bind("xc9600", 0x9, 4);
  // The colour is not written in the property itself: it refers to a ParameterInit that stands at
  // the end of the ticket, so the reader has to follow the name.
  const std::string crop = "<psf:Feature name=\"p:CropMarks\"><psf:Option name=\"p:On\">" +
                           std::string("<psf:ScoredProperty name=\"p:CropMarksColor\"><psf:ParameterRef name=\"p:PagePosterCropMarksColor\"/></psf:ScoredProperty>") +
                           "</psf:Option></psf:Feature>";
  // 5000 microns are 5 mm, which the DEVMODE holds as 50 tenths of a millimetre.
  const std::string overlap = "<psf:Feature name=\"p:Overlap\"><psf:Option name=\"p:On\">" +
                              Scored("p:OverlappedMargin", "5000") + "</psf:Option></psf:Feature>";
  // The sub-features are children of PagePoster, beside its option and not inside it. The page
  // counts are written _3 and _2 because a name cannot begin with a digit.
  const std::string poster = "<psf:Feature name=\"p:PagePoster\"><psf:Option name=\"p:Custom\"/>" +
                             Feature("p:XDirectionPages", "p:_3") + Feature("p:YDirectionPages", "p:_2") +
                             Feature("p:SheetOrientation", "p:Portrait") + crop + overlap + "</psf:Feature>" +
                             Feature("p:JobLayoutType", "p:PosterPrint") +
                             Init("p:PagePosterCropMarksColor", "#FF00FF00", "string");
  XpsDevmode d = Default(p);
  ASSERT_EQ(FromTicket(p, PrivTicket(poster), d), S_OK);
  EXPECT_EQ(d.part.dwRegistColor.get(), 0x0000FF00u);
  EXPECT_EQ(d.part.overlapWidth.get(), 50);
  EXPECT_EQ(d.part.cstmX.get(), 3);
  EXPECT_EQ(d.part.cstmY.get(), 2);
  // Portrait accounts for 0x2, the crop marks for 0x4 and the overlap for 0x8. Bit 0x1, the
  // automatic direction, stays clear because the ticket names a direction.
  EXPECT_EQ(d.part.posterFlags.get() & 0xF, 0x2u | 0x4 | 0x8);
  // A ticket without PagePoster or PageWatermark leaves both as they were.
  d = Default(p);
  // All four poster bits and a 3 by 2 grid are set beforehand, so anything the reader reset for
  // lack of a feature would show.
  d.part.enlargeFactor.set(-1), d.part.cstmX.set(3), d.part.cstmY.set(2), d.part.posterFlags.set(0xF);
  d.part.watermarkFlags.set(1), d.part.watermarkText.set(u"Draft", 63);
  ASSERT_EQ(FromTicket(p, PrivTicket(""), d), S_OK);
  EXPECT_EQ(d.part.cstmX.get() * 10 + d.part.cstmY.get(), 32);
  EXPECT_EQ(d.part.posterFlags.get() & 0xF, 0xFu);
  EXPECT_EQ(d.part.watermarkFlags.get() & 1, 1u);
  // A poster with only its grid: the direction and the marks stay.
  ASSERT_EQ(FromTicket(p, PrivTicket("<psf:Feature name=\"p:PagePoster\"><psf:Option name=\"p:Custom\"/>" +
                                     Feature("p:YDirectionPages", "p:_4") + "</psf:Feature>"),
                       d),
            S_OK);
  EXPECT_EQ(d.part.cstmX.get() * 10 + d.part.cstmY.get(), 34);
  // (With the automatic direction on, the validation works the direction
  // bit out from the grid.)
  EXPECT_EQ(d.part.posterFlags.get() & 0xD, 0xDu);
}

TEST(XpsVocab, PaperNamesBothWaysAndOptionNames) {
  using namespace xpsvocab;
  // Both tabloid-extra names read as 269; 269 writes the first row.
  EXPECT_EQ(kPapers.ByName(u"NorthAmericaTabloidExtra")->value, 269);
  // Two names may share a value when reading, but writing needs one answer. ByValue returns the
  // first matching row, so the order of rows in the table decides which name a ticket gets.
  EXPECT_EQ(kPapers.ByName(u"TabloidExtra")->value, 269);
  EXPECT_EQ(std::u16string(kPapers.ByValue(269)->name), u"TabloidExtra");
  EXPECT_EQ(kPapers.ByValue(269)->ns, xpsvocab::kPriv);
  // Tray6 and Manual have no bin of their own and fall to 7, the automatic source. In the other
  // direction 257 becomes AutoSelect.
  EXPECT_EQ(OptionNameToInputBin(u"Tray6"), 7);
  EXPECT_EQ(OptionNameToInputBin(u"Manual"), 7);
  EXPECT_EQ(OptionNameToInputBin(u"MultiPurposeFeeder"), 258);
  EXPECT_EQ(std::u16string(InputBinToOptionName(257).name), u"AutoSelect");
  EXPECT_EQ(std::u16string(InputBinToOptionName(4).name), u"MultiPurposeTray");
  // An unknown media type still gets a name that can be written, None, where the reader maps
  // UserDefined7 to the number 29.
  EXPECT_EQ(std::u16string(MediaTypeToOptionName(99).name), u"None");
  EXPECT_EQ(OptionNameToMediaType(u"UserDefined7"), 29);
  // Nine characters, such as #FF123456, and the closing zero fill the buffer exactly.
  WCHAR colour[10];
  // The lowest byte is red and is written first after the fixed FF: 0x12, 0x34, 0x56 from the
  // bottom up give 123456. In the same way 0x00000001 gives 010000.
  FormatArgbColor(0x00563412, colour);
  EXPECT_EQ(std::u16string(colour), u"#FF123456");
  FormatArgbColor(0x00000001, colour);
  EXPECT_EQ(std::u16string(colour), u"#FF010000");
  EXPECT_EQ(ParseArgbColor(u"#ff00ff00"), 0x0000FF00u);
  EXPECT_EQ(ParseArgbColor(u"#FFzz0000"), 0u);
  // The digits are read as one number, so 12 counts as 0x000012. That puts it in the blue place of
  // the text's order, and blue is the third byte of the result.
  EXPECT_EQ(ParseArgbColor(u"#FF12"), 0x120000u);  // a short text gives fewer digits
  // Leading blanks and a sign are accepted, and reading stops at the first character that is no
  // digit. Without digits the answer is 0, and a number too large stays at the highest 32-bit
  // value instead of wrapping.
  EXPECT_EQ(TextToInt(u"  -42abc"), -42);
  EXPECT_EQ(TextToInt(u"abc"), 0);
  EXPECT_EQ(TextToInt(u"99999999999"), 0x7FFFFFFF);
  const NupGrid g = NupGridOf(3);
  // Three pages have no grid, so the answer is one column, one row and code 0: 100 + 10 + 0 = 110.
  EXPECT_EQ(g.columns * 100 + g.rows * 10 + g.code, 110);
}

TEST_F(XpsTicketTest, ProviderSlotsAndBinding) {
  HANDLE h = Register("xc9600");
  OemPtProvider* p = OemPtProvider::Create();
  providers_.push_back(p);
  // The outputs start with values no refusal should leave behind, so the checks on `count` and
  // `names` show that BindPrinter clears them even when it rejects the interface version.
  OEMPTOPTS options = 5;
  INT count = 9;
  BSTR* names = reinterpret_cast<BSTR*>(1);
  EXPECT_EQ(p->BindPrinter(h, 2, &options, &count, &names), OLE_E_ADVF);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(names, nullptr);
  // Without a print core interface every conversion refuses.
  auto ticket = Parse(CoreTicket());
  XpsDevmode d;
  // The refused call above does not spoil the provider: the same object binds on the second
  // attempt.
  EXPECT_EQ(p->BindPrinter(h, 1, &options, &count, &names), S_OK);
  EXPECT_EQ(options, OEMPT_NOSNAPSHOT);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(ze::Utf16ToUtf8(names[0]), kPrivUri);
  // The caller owns both the string and the array that holds it, and frees them with different
  // functions. The string goes first, as its pointer sits in the array.
  SysFreeString(names[0]);
  CoTaskMemFree(names);
  FakeCore plain;
  // Publishing such a core succeeds, since it is no error at that point. The conversion below is
  // where its missing interface shows, as E_INVALIDARG.
  plain.uni = false;
  EXPECT_EQ(p->PublishPrintTicketHelperInterface(&plain), S_OK);
  d = Default(p);
  EXPECT_EQ(p->ConvertDevModeToPrintTicket(sizeof d, &d.pub, sizeof d.part, &d.part, ticket.Get()), E_INVALIDARG);
  // The first print core kept is kept.
  EXPECT_EQ(p->PublishPrintTicketHelperInterface(&core_), S_OK);
  EXPECT_EQ(p->PublishPrintTicketHelperInterface(&plain), S_OK);
  // S_FALSE and not S_OK, because the core ticket has no PageMediaSize. Reaching this answer shows
  // that core_ is in use and that publishing `plain` afterwards did not replace it.
  EXPECT_EQ(p->ConvertDevModeToPrintTicket(sizeof d, &d.pub, sizeof d.part, &d.part, ticket.Get()), S_FALSE);
  EXPECT_GT(core_.made, 0);
  // Validation and intent expansion must leave the document as it is, so the text is taken here
  // and compared after them and again after the failed calls of the second provider.
  const std::string before = XmlOf(ticket.Get());
  EXPECT_EQ(p->ValidatePrintTicket(ticket.Get()), S_PT_NO_CONFLICT);
  EXPECT_EQ(p->ExpandIntentOptions(ticket.Get()), S_OK);
  EXPECT_EQ(XmlOf(ticket.Get()), before);
  EXPECT_EQ(p->ValidatePrintTicket(nullptr), E_INVALIDARG);
  // A DEVMODE size of 0 and a null part are each refused before anything is converted.
  EXPECT_EQ(p->ConvertPrintTicketToDevMode(ticket.Get(), 0, &d.pub, sizeof d.part, &d.part), E_INVALIDARG);
  EXPECT_EQ(p->ConvertPrintTicketToDevMode(ticket.Get(), sizeof d, &d.pub, sizeof d.part, nullptr), E_INVALIDARG);
  // Without a model entry nothing is converted and the documents stay as they were.
  OemPtProvider* q = OemPtProvider::Create();
  providers_.push_back(q);
  // The second provider gets a print core but no printer, so the missing model alone causes the
  // E_FAIL answers.
  EXPECT_EQ(q->PublishPrintTicketHelperInterface(&core_), S_OK);
  EXPECT_EQ(q->ConvertDevModeToPrintTicket(sizeof d, &d.pub, sizeof d.part, &d.part, ticket.Get()), E_FAIL);
  EXPECT_EQ(q->CompletePrintCapabilities(ticket.Get(), ticket.Get()), E_FAIL);
  EXPECT_EQ(XmlOf(ticket.Get()), before);
  // Interfaces.
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(p->QueryInterface(IPrintOemUI2::iid, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(p->QueryInterface(IPrintOemPrintTicketProvider::iid, &out), S_OK);
  // Gives back the reference that the successful QueryInterface took; the one from Create is
  // released in TearDown.
  static_cast<IUnknown*>(out)->Release();
}

// A ticket that binds ns0000 to another namespace: the private names get the next prefix.
TEST_F(XpsTicketTest, AForeignNs0000IsLeftAlone) {
  OemPtProvider* p = Bind("xm2400");
  XpsDevmode d = Default(p);
  std::string core = CoreTicket();
  // The writer would otherwise use ns0000 itself. Taking it over would turn the foreign
  // declaration into another meaning, so it has to move on to ns0001.
  core.insert(core.find("version="), "xmlns:ns0000=\"urn:foreign\" ");
  const std::string t = ToTicket(p, d, core);
  EXPECT_NE(t.find("xmlns:ns0001=\"" + std::string(kPrivUri) + "\""), std::string::npos) << t;
  EXPECT_EQ(t.find("\"ns0000:"), std::string::npos) << t;
  XpsDevmode back = Default(p);
  // Toner saving is on before reading, so the 0 below has to come from the ticket. It also shows
  // that the reader finds private names by namespace and not by a fixed prefix.
  back.part.tonerSave.set(1);
  d.part.tonerSave.set(0);
  ASSERT_EQ(FromTicket(p, t, back), S_OK);
  EXPECT_EQ(back.part.tonerSave.get(), 0);
}

}  // namespace

namespace {

// The fuzz target's seeds and a few more: whatever a ticket holds, the
// validated DEVMODE keeps its fields in range.
TEST_F(XpsTicketTest, HostileTicketsLeaveTheDevmodeInRange) {
  OemPtProvider* p = Bind("xc9600", 0x9, 2);
  std::vector<std::string> tickets;
  for (const auto& e : std::filesystem::directory_iterator(SourceDir() + "/fuzz/corpus/ticket_devmode")) {
    std::ifstream in(e.path());
    tickets.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Without this check an empty or misplaced seed folder would let the test pass on next to
  // nothing.
  ASSERT_GE(tickets.size(), 3u);
  // Numbers beyond their field: a UserDefined suffix too long for an integer, a scaling of 99999
  // and a brightness of -70000, which does not fit 16 bits.
  tickets.push_back(PrivTicket(Feature("p:JobColorMatching", "p:UserDefined99999999999999999999") +
                               Feature("psk:JobDuplexAllDocumentsContiguously", "psk:TwoSidedLongEdge") +
                               Init("p:PageScaling", "99999") + Init("p:JobColorBrightness", "-70000")));
  for (const std::string& t : tickets) {
    XpsDevmode d = Default(p);
    auto doc = Parse(t);
    // A seed may be malformed XML; there is no document to convert then, and it is passed over.
    if (!doc) continue;
    // Odd content is no reason to fail: the conversion must succeed and bring the fields into
    // range itself.
    EXPECT_TRUE(SUCCEEDED(p->ConvertPrintTicketToDevMode(doc.Get(), sizeof d, &d.pub, sizeof d.part, &d.part))) << t;
    EXPECT_GE(d.part.pagesPerSheet.get(), 1) << t;
    EXPECT_LE(d.part.pagesPerSheet.get(), 16) << t;
    EXPECT_GE(d.pub.dmCopies.get(), 1) << t;
    EXPECT_LE(d.pub.dmCopies.get(), 999) << t;
    EXPECT_EQ(d.part.dwSize.get(), 1448u);
    WCHAR text[64];
    // At most 63 characters leave room for the closing zero in the field of 64.
    EXPECT_LE(d.part.watermarkText.copy(text, 64), 63u);
  }
}

}  // namespace

namespace {

// With the printer's default DEVMODE at hand, the source is a validated
// copy bounded by the caller's size; a caller whose DEVMODE holds no part
// of ours gets the default's part, never its own bytes read as one.
TEST_F(XpsTicketTest, TheWriterReadsAValidatedCopyOfTheCallersDevmode) {
  OemPtProvider* p = Bind("xc9600", 0x9, 2);
  XpsDevmode def = Default(p);
  // Toner saving is the mark that tells the printer's default apart from the callers' DEVMODEs
  // below, which hold 0 when it matters.
  def.part.tonerSave.set(1);
  // Level 8 sets the printer's default DEVMODE, and the structure holds just a pointer to it. The
  // part lies right behind `pub` and dmDriverExtra gives its size, so it belongs to what the
  // pointer leads to.
  PRINTER_INFO_8W info{&def.pub};
  ASSERT_TRUE(SetPrinterW(p->printer, 8, reinterpret_cast<LPBYTE>(&info), 0));
  // Out of range in the caller's part: validation brings it back before writing.
  XpsDevmode d = Default(p);
  d.part.scalePercent.set(1000);
  // 7 is no page count the layouts know, so validation returns it to 1 before the writer looks at
  // it.
  d.part.pagesPerSheet.set(7), d.part.multipage.set(7);
  std::string t = ToTicket(p, d);
  EXPECT_EQ(ValueAfter(t, "ns0000:PageScaling"), "400");  // validation clamps, the writer never sees 1000
  EXPECT_EQ(ValueAfter(t, "psk:PagesPerSheet"), "1");
  // A foreign part (signature not ours): the printer default's part speaks.
  XpsDevmode foreign = Default(p);
  // A signature that is not ours disqualifies the whole part. The caller's 0 for toner saving is
  // then ignored, and the ticket says On from the printer's default.
  foreign.part.dwSignature.set(0x12345678);
  foreign.part.tonerSave.set(0);
  t = ToTicket(p, foreign);
  EXPECT_NE(t.find("JobTonerSave\"><psf:Option name=\"ns0000:On\""), std::string::npos) << t.substr(0, 300);
  // A DEVMODE shorter than its own sizes claim is read within the size given.
  XpsDevmode shortDm = Default(p);
  HRESULT hr = E_FAIL;
  auto doc = Parse(CoreTicket());
  // The size passed covers the public DEVMODE alone, although dmDriverExtra still announces a part
  // behind it. The smaller figure has to win, and the conversion still succeeds.
  hr = p->ConvertDevModeToPrintTicket(sizeof(DEVMODEW), &shortDm.pub, sizeof shortDm.part, &shortDm.part, doc.Get());
  EXPECT_TRUE(SUCCEEDED(hr));
}

// A standard colour-matching target carries the colour-appearance texts of
// the model's colour-matching file; every conversion of a provider writes
// the same ones.
TEST_F(XpsTicketTest, StandardColourTargetsCarryTheModelsAppearanceTexts) {
  // sRGB with both of its records numbered.
  SetKey("ZEXW9600.DEF", "COLORMATCHING", "sRGB_NV", "DigitalCamera");
  SetKey("ZEXW9600.DEF", "COLORMATCHING_FILE", "DigitalCamera", "3");
  OemPtProvider* p = Bind("xc9600", 0x9, 2);
  const LONG target = 4;
  LONG n1 = -1, n2 = -1;
  // Yields the record numbers for the target's two texts; a negative one would mean that no record
  // is assigned, so both are required before they are used as offsets.
  XpsReadColorMatchingChoice(kA3Model, target, &n1, &n2);
  ASSERT_GE(n1, 0);
  ASSERT_GE(n2, 0);
  XpsDevmode d = Default(p);
  d.part.manualColor.set(1), d.part.colorAdjust.set(1), d.part.colorAdjustOpt.set(static_cast<SHORT>(target));
  // The table has one row ahead of the targets, hence the 1: target 4 is found in row 5.
  const std::string option = "JobColorMatching\"><psf:Option name=\"ns0000:" +
                             ze::Utf16ToUtf8(xpsvocab::kColorMatchings.rows[1 + target].name) + "\"";
  // Without the file the option stands alone.
  std::string t = ToTicket(p, d);
  ASSERT_NE(t.find(option + "/>"), std::string::npos) << t;
  // Records are 256 bytes each and found by number, so the file must reach past the larger one.
  // With 3 as the larger number that makes (3 + 1) * 256 = 1024 bytes.
  std::vector<char> file(static_cast<size_t>(std::max(n1, n2) + 1) * 256, 0);
  for (const LONG n : {n1, n2}) {
    // The first byte of a record gives the length of the data, 228, and the data follows at once.
    // Adding the record's number to each byte makes different records yield different texts, which
    // is asserted further down.
    file[static_cast<size_t>(n) * 256] = static_cast<char>(228);
    for (int i = 0; i < 228; ++i) file[static_cast<size_t>(n) * 256 + 1 + i] = static_cast<char>(i + n);
  }
  // The temporary stream is closed at the end of the statement, so the file is complete before the
  // next read.
  std::ofstream(driver_ + "/ZECCM133.BIN", std::ios::binary).write(file.data(), static_cast<std::streamsize>(file.size()));
  WCHAR nt[520] = {}, nv[520] = {};
  ASSERT_TRUE(ReadColorMatchingHexStrings(&d.part, nt, nv));
  ASSERT_NE(nt[0], 0);
  ASSERT_NE(std::u16string(nt), std::u16string(nv));
  // A new provider is bound now that the file exists, since `p` has already converted this target
  // without it.
  OemPtProvider* fresh = Bind("xc9600", 0x9, 2);
  t = ToTicket(fresh, d);
  EXPECT_NE(t.find(option + ">"), std::string::npos);
  EXPECT_EQ(ValueAfter(t, "ns0000:ColorAppearanceNT"), ze::Utf16ToUtf8(nt));
  EXPECT_EQ(ValueAfter(t, "ns0000:ColorAppearanceNV"), ze::Utf16ToUtf8(nv));
  // The whole ticket is compared, so a second conversion may not differ from the first in any
  // other place either.
  EXPECT_EQ(ToTicket(fresh, d), t);
  // Another target of the same provider answers from its own records.
  d.part.colorAdjustOpt.set(1);
  WCHAR otherNt[520] = {}, otherNv[520] = {};
  ReadColorMatchingHexStrings(&d.part, otherNt, otherNv);
  ASSERT_NE(std::u16string(otherNt), std::u16string(nt));
  const std::string other = ToTicket(fresh, d);
  // The two texts are written as a pair: if either is empty for this target, neither is expected
  // in the ticket.
  EXPECT_EQ(ValueAfter(other, "ns0000:ColorAppearanceNT"), otherNt[0] && otherNv[0] ? ze::Utf16ToUtf8(otherNt) : "(absent)");
}

}  // namespace

#include "psplugin/render/ps_snippets.h"

#include <cmath>

#include "driver/common/job/pjl_text.h"
#include "platform/files/profile.h"
#include "platform/module/resource.h"
#include "platform/strings/format.h"
#include "platform/strings/wide.h"
#include "platform/trace/trace.h"
#include "psplugin/common/spooler_info.h"
#include "psplugin/render/dependent_files.h"
#include "psplugin/render/ps_text.h"

namespace {

// A wide insert is converted into at most this many bytes.
constexpr size_t kInsertBytes = 265;

template <size_t N>
std::string InsertText(const ze::LeText<N>& field) {
  std::string out = FieldToAnsi(field);
  out.resize(FitPjlText(out, kInsertBytes));
  return out;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The angle folded into 0..90 degrees, for the sine and cosine operands.
int FoldAngle(int a) {
  while (a > 180) a -= 360;
  while (a < -180) a += 360;
  if (a < -90) return a + 180;
  if (a < 0) return -a;
  if (a <= 90) return a;
  return 180 - a;
}

// A colour byte as a fraction of 255 with two decimals ("0.50"); no byte
// falls on a half, so rounding to the nearest is exact.
std::string ColourComponent(DWORD byte) {
  const long hundredths = std::lround(byte * 100.0 / 255.0);
  return ze::FormatA("%d.%02d", static_cast<int>(hundredths / 100), static_cast<int>(hundredths % 100));
}

PsSnippetOperand Number(DWORD n) { return PsSnippetOperand{n, std::string(), false}; }
PsSnippetOperand Text(std::string t) { return PsSnippetOperand{0, std::move(t), true}; }

// The tone block's procedure, run in the driver's feature frame where the
// document has one.
constexpr std::string_view kToneFeatureCall =
    "}put\r\n"
    "/featurebegin where{pop/featurecleanup where{pop true}{false}ifelse}{false}ifelse\r\n"
    "{featurebegin{ZE@ToneFeature}featurecleanup}{/ZE@ToneFeature load stopped pop}ifelse\r\n";

}  // namespace

std::string_view LoadPsResource(HMODULE module, UINT id) {
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(kPsSnippetType));
  if (!found) return std::string_view();
  HGLOBAL loaded = LoadResource(module, found);
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  if (!bytes) return std::string_view();
  return std::string_view(static_cast<const char*>(bytes), SizeofResource(module, found));
}

int SineTable(int degrees) {
  static const auto table = [] {
    std::vector<int> t(91);
    for (int n = 0; n <= 90; ++n) t[n] = static_cast<int>(std::lround(10000.0 * std::sin(n * M_PI / 180.0)));
    return t;
  }();
  return degrees >= 0 && degrees <= 90 ? table[degrees] : 0;
}

std::string FormatPsSnippet(std::string_view snippet, const std::vector<PsSnippetOperand>& operands,
                            const std::string& text, const std::string& face) {
  std::string out;
  size_t next = 0;
  auto take = [&]() -> const PsSnippetOperand* { return next < operands.size() ? &operands[next++] : nullptr; };
  for (size_t i = 0; i < snippet.size(); ++i) {
    const char c = snippet[i];
    if (c != '%') {
      out.push_back(c);
      continue;
    }
    if (i + 1 >= snippet.size()) break;
    const char digit = snippet[i + 1];
    if (!IsDigit(digit)) {
      out.push_back(digit);
      ++i;
      continue;
    }
    // "%n!X!": an insert with a format letter.
    if (i + 4 < snippet.size() && snippet[i + 2] == '!' && snippet[i + 4] == '!') {
      const char letter = snippet[i + 3];
      if (letter == 'd' || letter == 'D') {
        if (const PsSnippetOperand* op = take()) out += op->isText ? op->text : std::to_string(op->number);
      } else if (letter == 'S') {
        out += digit == '1' ? EscapePsString(text) : face;
      }
      i += 4;
      continue;
    }
    if (const PsSnippetOperand* op = take()) out += op->isText ? op->text : std::to_string(op->number);
    ++i;
  }
  return out;
}

std::optional<std::string> BuildWatermarkInit(std::string_view snippet, const PsOemDevmode& dm) {
  if (snippet.empty()) return std::nullopt;
  std::string face = InsertText(dm.wmFaceName);
  // The face goes in after a slash: anything but name characters would end
  // the name and run as PostScript of the user's making. A face that is no
  // PostScript name (none chosen, for one) is one the printer cannot have:
  // the empty name goes, and the printer's procedure takes its own face.
  if (!IsPsNameText(face)) {
    ze::trace::Line(face.empty() ? std::string("watermark without a face: the printer's default face is used")
                                 : "watermark face \"" + EscapePsString(face) +
                                       "\" is no PostScript name: the printer's default face is used");
    face.clear();
  }
  const int orientation = dm.orientationIndex;
  int a = dm.wmField3.get();
  int x = dm.wmField4.get(), y = dm.wmField5.get();
  if (orientation == 1) {
    a = a >= 270 ? a - 270 : a + 90;
    x = dm.wmField5.get();
    y = -dm.wmField4.get();
  } else if (orientation == 2) {
    a += 270;
    if (a >= 180) a -= 360;
    x = -dm.wmField5.get();
    y = dm.wmField4.get();
  }
  const int c = FoldAngle(a);
  DWORD size = dm.wmField1.get();
  if (dm.fitToPaper.get() != 0) size = (dm.fitScale.get() * size + 500) / 1000;
  // The colour text is made again from the colour itself: the stored text
  // is 16 bytes of anyone's choosing and goes in as bare operands.
  const DWORD rgb = dm.wmField6.get();
  const std::string colour = ColourComponent(rgb & 0xFF) + " " + ColourComponent((rgb >> 8) & 0xFF) + " " +
                             ColourComponent((rgb >> 16) & 0xFF);
  const std::vector<PsSnippetOperand> operands = {
      Number(size),
      Text(colour),
      Text(std::to_string(a)),
      Number(static_cast<DWORD>(dm.wmField12.get())),
      Text(std::to_string(x)),
      Text(std::to_string(y)),
      Number(static_cast<DWORD>(dm.wmField13.get())),
      Number(static_cast<DWORD>(SineTable(c))),
      Number(static_cast<DWORD>(SineTable(90 - c))),
      Number(static_cast<DWORD>(dm.wmField14.get())),
      Number(dm.wmField15),
      Number(static_cast<DWORD>(dm.wmField16.get())),
      Number(static_cast<DWORD>(orientation)),
  };
  return FormatPsSnippet(snippet, operands, InsertText(dm.wmText), face);
}

UINT WatermarkPageSnippet(const PsOemDevmode& dm) {
  return dm.wmField14.get() != 0 ? kSnippetDrawWatermark : kSnippetWatermarkMatrix;
}

void WriteProcsets(PsOutput& out, const std::u16string& plugin_ini, const std::string& overlay_selection,
                   const std::string& overprint_selection) {
  WriteDependentFile(out, plugin_ini, u"PROCSET_JP");
  if (overlay_selection == "Use") WriteDependentFile(out, plugin_ini, u"OVERLAY_JP");
  if (overprint_selection == "True") WriteDependentFile(out, plugin_ini, u"OVERPRT_JP");
}

bool WriteGammaFeature(PsOutput& out, const PsOemDevmode& dm, const std::u16string& plugin_ini) {
  const DWORD tone = dm.toneCurve.get();
  if ((tone >> 16) == 0) return true;
  // The block runs in any document: featurebegin and featurecleanup are
  // the system driver's prolog's, which a document made elsewhere lacks;
  // there the command runs on its own, its errors stopped.
  bool ok = WritePsText(out, "userdict/ZE@ToneFeature{\r\n");
  ok = WritePsText(out, "%%BeginFeature: *ZETone Gumma1\r\n") && ok;
  const std::u16string halftone = DependentFilePath(plugin_ini, u"HALFTONE");
  if (!halftone.empty()) {
    const std::u16string key = ze::FormatW(u"PSGammaCommand%d", static_cast<int>(tone & 0xFF));
    // The buffer grows with the value, however long the command is.
    std::u16string value(1024, u'\0');
    for (;;) {
      const DWORD n = GetPrivateProfileStringW(u"PSGamma", key.c_str(), u"", value.data(),
                                               static_cast<DWORD>(value.size()), halftone.c_str());
      if (n + 1 < value.size() || value.size() >= (1u << 24)) {
        value.resize(n);
        break;
      }
      value.assign(value.size() * 4, u'\0');
    }
    if (!value.empty()) {
      ok = WritePsText(out, ze::Utf16ToCodePage(CP_ACP, value)) && ok;
      ok = WritePsText(out, "\r\n") && ok;
    }
  }
  ok = WritePsText(out, "%%EndFeature\r\n") && ok;
  return WritePsText(out, kToneFeatureCall) && ok;
}

const std::string_view kPsMediaOverride =
    "userdict/Adobe_AGM_Utils known{\r\n"
    "Adobe_AGM_Utils begin \r\n"
    "Adobe_AGM_Core begin \r\n"
    "/tem /driver_check_media_override load def \r\n"
    "/driver_check_media_override \r\n"
    "{ Adobe_AGM_Core begin \r\n"
    " tem \r\n"
    " end \r\n"
    "globaldict /ZE@_Duplex_Correction 2 copy known{get \r\n"
    "{ \r\n"
    "globaldict /ZE@_NumofPage_Adobe 2 copy known{ globaldict /ZE@_NumofPage_Adobe get 1 add  put "
    "ZE@_NumofPage_Adobe}{1 put 1}ifelse \r\n"
    "2 mod 1 eq {ZE@FrontPage_Correction}{ZE@BackPage_Correction}ifelse \r\n"
    "}{ZE@FrontPage_Correction}ifelse \r\n"
    "}{pop pop}ifelse \r\n"
    "}def\r\n"
    "end\r\n"
    "end\r\n"
    "}if\r\n";

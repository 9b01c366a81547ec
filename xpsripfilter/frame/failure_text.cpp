#include "xpsripfilter/frame/failure_text.h"

#include <cstdio>

#include "platform/com/error_info.h"
#include "platform/com/stream.h"
#include "platform/strings/wide.h"
#include "platform/xml/xml_parser.h"

namespace zepxps {
namespace {

struct Sentence {
  uint32_t code;
  const char* text;
};

// One sentence per code; the codes of the markup reader, the builders, the
// font loader and glyph code, the image decoders and the system's own.
constexpr Sentence kSentences[] = {
    // The markup reader.
    {static_cast<uint32_t>(ZE_XML_E_PARSE), "the page markup is not well-formed XML"},
    {static_cast<uint32_t>(ZE_XML_E_DTD_PROHIBITED), "the page markup holds a DTD, which page markup may not"},
    {static_cast<uint32_t>(ZE_XML_E_TOO_LARGE), "the page markup is larger than the reader takes"},
    {static_cast<uint32_t>(ZE_XML_E_TOO_DEEP), "the page markup nests its elements too deeply"},
    // The markup builders.
    {0xA0010101, "memory for the page's objects ran out"},
    {0xA0011011, "the attribute's value is malformed"},
    {0xA0011012, "an attribute or property element is given twice"},
    {0xA0011013, "a property element stands after a later one or after the element's content"},
    {0xA0011014, "the element is none of the page markup's elements"},
    {0xA0011015, "the element may not stand inside its parent"},
    {0xA0011016, "the element takes no such attribute"},
    {0xA0011017, "a required attribute or child element is missing"},
    {0xA0011018, "no resource of that key is in scope"},
    {0xA0011019, "the resource of that key is of the wrong kind here"},
    {0xA0011020, "an end tag does not close the open element, or the page does not end with its FixedPage"},
    {0xA0011021, "the visual of a VisualBrush is no Canvas, Path or Glyphs"},
    {0xA0011022, "an element directly inside a ResourceDictionary has no x:Key"},
    {0xA0011023, "an element outside a ResourceDictionary has an x:Key"},
    {0xA0011024, "an element inside a resource dictionary has a Name"},
    {0xA0011025, "the key is already in the resource dictionary"},
    // The font loader and the glyph code.
    {0xA0010102, "the font engine refused the font"},
    {0xA0010210, "the font part is no font the loader can read"},
    {0xA0010212, "the font lacks a table every font must have"},
    {0xA0010221, "the GUID in the font part's name is malformed"},
    {0xA0010222, "the font collection has no face of the index asked for"},
    {0xA0010410, "the glyph run's StyleSimulations value is out of range"},
    {0xA0010417, "the glyph run's clusters run past its text"},
    {0xA0010418, "the glyph run's Indices attribute is malformed"},
    {0xA0010419, "the glyph run cannot be drawn as it is laid out"},
    {0xA0010510, "a glyph's bitmap does not match its measured size"},
    {0xA0010610, "glyph runs of the page could not be measured"},
    {0xA0010710, "a glyph index lies beyond the font's glyphs"},
    {0xA0010810, "the font part is obfuscated, which the loader does not undo"},
    // The image decoders and colour profiles.
    {0xA0010011, "the image part is in no format the decoders read"},
    {0xA0010012, "the image part's header cannot be read"},
    {0xA0010031, "the image's pixels cannot be converted for the page"},
    {0xA0010022, "the colour profile's white point is out of range"},
    {0xA0010023, "a context colour cannot be converted through its profile"},
    // The system.
    {static_cast<uint32_t>(E_OUTOFMEMORY), "there is not enough memory"},
    {static_cast<uint32_t>(HRESULT_FROM_WIN32(ERROR_NOT_ENOUGH_MEMORY)), "there is not enough memory"},
    {static_cast<uint32_t>(HRESULT_FROM_WIN32(ERROR_INVALID_DATA)), "the part's data is damaged"},
    {static_cast<uint32_t>(HRESULT_FROM_WIN32(ERROR_NOT_FOUND)), "the package has no such part"},
    {static_cast<uint32_t>(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)), "the file does not exist"},
    {static_cast<uint32_t>(E_ACCESSDENIED), "access is denied"},
    {static_cast<uint32_t>(STG_E_WRITEFAULT), "the job cannot be written (is the disk full?)"},
    {static_cast<uint32_t>(E_INVALIDARG), "a value is out of range"},
    {static_cast<uint32_t>(E_POINTER), "a part or object the page needs is missing"},
    {static_cast<uint32_t>(E_UNEXPECTED), "the renderer gave an unexpected result"},
    {static_cast<uint32_t>(E_FAIL), "the page cannot be printed"},
};

std::string Utf8(std::u16string_view text) { return ze::Utf16ToUtf8(text); }

// Part names print as the package lists them, without the leading slash.
std::string PartText(std::u16string_view part) {
  if (!part.empty() && part.front() == u'/') part.remove_prefix(1);
  return Utf8(part);
}

}  // namespace

std::string FailureSentence(uint32_t code, bool drawing) {
  if (code == 0xA0011025 && drawing) return "a brush or opacity-mask image cannot be made";
  for (const Sentence& s : kSentences)
    if (s.code == code) return s.text;
  return "the page cannot be printed";
}

std::string DescribePageFailure(std::u16string_view page_part, const PageFailure& f, HRESULT code) {
  std::string where = PartText(page_part);
  if (f.line > 0) where += ", line " + std::to_string(f.line);
  const bool drawing = !f.stage.empty();
  if (!drawing && !f.element.empty()) {
    where += ", " + Utf8(f.element);
    if (!f.attribute.empty()) {
      const size_t eq = f.attribute.find(u'=');
      where += " attribute " + Utf8(f.attribute.substr(0, eq));
      if (eq != std::u16string::npos) where += "=\"" + Utf8(f.attribute.substr(eq + 1)) + "\"";
    }
  }
  if (!f.part.empty()) where += ", " + PartText(f.part);
  std::string text = where + ": " + FailureSentence(static_cast<uint32_t>(code), drawing);
  if (f.part_code != 0 && f.part_code != static_cast<uint32_t>(code)) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08X", f.part_code);
    text += ": " + FailureSentence(f.part_code, drawing) + " (" + hex + ")";
  }
  if (!f.detail.empty()) text += ": " + f.detail;
  return text;
}

void SetFailureText(const std::string& text) {
  ICreateErrorInfo* create = nullptr;
  if (FAILED(CreateErrorInfo(&create))) return;
  const std::u16string wide = ze::Utf8ToUtf16(text);
  create->SetDescription(wide.c_str());
  IErrorInfo* info = nullptr;
  if (SUCCEEDED(create->QueryInterface(IErrorInfo::iid, reinterpret_cast<void**>(&info)))) {
    SetErrorInfo(0, info);
    info->Release();
  }
  create->Release();
}

}  // namespace zepxps

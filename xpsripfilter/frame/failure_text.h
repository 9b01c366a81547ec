#pragma once
// A failed page in words a user can act on: where the failure is (the page
// part, the line, the element and attribute, the font or image part) and
// what its code means. The filter hands the text to its host as the
// thread's error object; the host prints it with the code.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/base/types.h"

namespace zepxps {

// A page that cannot have its halftones (E_FAIL, as the page run gives).
constexpr HRESULT kHalftonesUnavailable = E_FAIL;

// What the page builder and the markup reader knew when the page failed.
struct PageFailure {
  uint32_t code = 0;            // the builder's recorded code; 0 when it recorded none
  std::u16string stage;         // "Polygonize" or "Rasterize" when drawing failed
  int line = 0;                 // markup line, 0 when not known
  std::u16string element;       // the element being read
  std::u16string attribute;     // name="value" when an attribute failed
  std::u16string part;          // the font or image part whose loading failed
  uint32_t part_code = 0;       // why it failed, when the page's code does not say
  std::string detail;           // more on the cause: what the markup reader said, say
};

// The sentence for a code of the markup reader, the markup builders, the
// font loader and glyph code, the image decoders or the system. 0xA0011025
// means a duplicate key while the markup is read and a brush image that
// cannot be made while the page is drawn (`drawing`).
std::string FailureSentence(uint32_t code, bool drawing);

// "Documents/1/Pages/2.fpage, line 7, Glyphs attribute FontUri="x": <sentence>"
// for the page part's name (with or without its leading slash).
std::string DescribePageFailure(std::u16string_view page_part, const PageFailure& failure, HRESULT code);

// Sets `text` as the description of this thread's error object.
void SetFailureText(const std::string& text);

}  // namespace zepxps

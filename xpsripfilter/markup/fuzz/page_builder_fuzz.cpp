// libFuzzer target: fixed-page markup through the SAX reader into the page
// builder.

#include "xpsripfilter/frame/tests/page_markup_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zepxps::testing::ParsePageMarkupBytes(data, size);
  return 0;
}

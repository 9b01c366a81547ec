// The rendering plug-in's resources: the PostScript snippets of its
// watermark calls (the same text for every language).

#include "platform/module/resource.h"
#include "psplugin/render/ps_snippets.h"

namespace {

const char kWatermarkInit[] =
    "\r\n(%1!S!) %2!d! /%2!S! %3 %4 %5!d! %6 %7 %8!d! %9!d! %9!d! %9!d! %9!d! %9!d! %9!d!\r\n"
    "/DriverOps /ProcSet 2 copy resourcestatus{\r\n"
    " pop pop findresource /init_watermark 2 copy known{get exec}{19 {pop}repeat}ifelse\r\n"
    "}{19 {pop}repeat}ifelse\r\n\r\n";
const char kDrawWatermark[] =
    "\r\n/DriverOps /ProcSet 2 copy resourcestatus{\r\n"
    " pop pop findresource /draw_watermark 2 copy known{get exec}{pop pop}ifelse\r\n"
    "}{pop pop}ifelse\r\n\r\n";
const char kWatermarkMatrix[] =
    "\r\n/DriverOps /ProcSet 2 copy resourcestatus{\r\n"
    " pop pop findresource /getwmmatrix 2 copy known{get exec}{pop pop}ifelse\r\n"
    "}{pop pop}ifelse\r\n\r\n";
static_assert(sizeof kWatermarkInit - 1 == 239 && sizeof kDrawWatermark - 1 == 143 && sizeof kWatermarkMatrix - 1 == 140);

const ZeStringResource kStrings[] = {{0, nullptr}};
const ZeDataResource kData[] = {
    {kPsSnippetType, nullptr, kSnippetWatermarkInit, kWatermarkInit, sizeof kWatermarkInit - 1},
    {kPsSnippetType, nullptr, kSnippetDrawWatermark, kDrawWatermark, sizeof kDrawWatermark - 1},
    {kPsSnippetType, nullptr, kSnippetWatermarkMatrix, kWatermarkMatrix, sizeof kWatermarkMatrix - 1},
};

}  // namespace

extern "C" ZE_EXPORT const ZeResourceTable ze_resources = {kZeResourceTableVersion, kStrings, 0, kData,
                                                            sizeof kData / sizeof kData[0]};

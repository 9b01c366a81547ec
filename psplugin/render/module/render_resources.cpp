// The rendering plug-in's resources: the PostScript snippets of its
// watermark calls (the same text for every language).

#include "platform/module/resource.h"
#include "psplugin/render/ps_snippets.h"

namespace {

const ZeStringResource kStrings[] = {{0, nullptr}};
const ZeDataResource kData[] = {
    {kPsSnippetType, nullptr, kSnippetWatermarkInit, kWatermarkInitSnippet.data(),
     static_cast<DWORD>(kWatermarkInitSnippet.size())},
    {kPsSnippetType, nullptr, kSnippetDrawWatermark, kDrawWatermarkSnippet.data(),
     static_cast<DWORD>(kDrawWatermarkSnippet.size())},
    {kPsSnippetType, nullptr, kSnippetWatermarkMatrix, kWatermarkMatrixSnippet.data(),
     static_cast<DWORD>(kWatermarkMatrixSnippet.size())},
};

}  // namespace

extern "C" ZE_EXPORT const ZeResourceTable ze_resources = {kZeResourceTableVersion, kStrings, 0, kData,
                                                            sizeof kData / sizeof kData[0]};

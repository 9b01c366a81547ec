// A module for the loader tests: two exports and a resource table.

#include "platform/base/types.h"
#include "platform/module/module.h"
#include "platform/module/resource.h"

namespace {

const ZeStringResource kStrings[] = {
    {1, u"1.0.3.X"},
    {7, u"Colour tables"},
};

const BYTE kCcmnt[228] = {1, 2, 3};
const BYTE kNumbered[5] = {9, 8, 7, 6, 5};

const ZeDataResource kData[] = {
    {RT_RCDATA_ID, u"CCMNT", 0, kCcmnt, sizeof kCcmnt},
    {RT_RCDATA_ID, nullptr, 7, kNumbered, sizeof kNumbered},
    {300, u"OWN", 0, kNumbered, 2},
};

}  // namespace

ZE_DEFINE_RESOURCES(kStrings, kData);

extern "C" ZE_EXPORT int ZePfTestAnswer() { return 42; }

// The module's own path, as a module finds its folder.
extern "C" ZE_EXPORT DWORD ZePfTestOwnPath(LPWSTR out, DWORD size) {
  return GetModuleFileNameW(ZE_THIS_MODULE(), out, size);
}

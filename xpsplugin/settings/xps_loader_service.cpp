#include "xpsplugin/settings/xps_loader_service.h"

#include <string>

#include "driver/common/job/loader_service.h"
#include "driver/core/lookups.h"
#include "platform/files/paths.h"
#include "platform/memory/memory.h"
#include "xpsplugin/modeldata/xps_paths.h"

namespace {

constexpr int kItemExe = 24, kItemService = 25, kItemDisplay = 26, kItemKey = 27;
// The loader's product name: the service's and its display's default.
constexpr char16_t kLoaderName[] = u"DCSLoader";

// A data-file item of the model's section or [General], at most `chars`
// characters; the fallback when neither has it (or it is longer).
std::u16string Item(int item, LPCWSTR model, const char16_t* fallback, DWORD chars) {
  std::u16string value(chars + 1, u'\0');
  if (!XpsReadModuleDataItem(item, model, value.data(), chars + 1) || !value[0]) return fallback;
  value.resize(std::char_traits<char16_t>::length(value.c_str()));
  return value;
}

}  // namespace

int RegisterXpsDcsLoaderService(const PRINTER_INFO_2W* info) {
  if (!info || !info->pDriverName || !*info->pDriverName) return 0;
  LPCWSTR model = info->pDriverName;
  const LoaderServiceNames names{Item(kItemService, model, kLoaderName, 31), Item(kItemDisplay, model, kLoaderName, 31),
                                 Item(kItemKey, model, kDcsLoaderDefaultKey, 255)};
  const std::u16string exe = Item(kItemExe, model, u"ZEHCLDCS.EXE", 39);
  WCHAR program[MAX_PATH] = {};
  XpsModuleRelativePath(exe.c_str(), program, MAX_PATH);
  // A folder too long for a path names no program to run.
  if (!program[0]) return 0;
  return RegisterLoaderService(names, program, model);
}

void RegisterXpsDcsLoaderServiceWhenShared(HANDLE printer) {
  const ze::GlobalBlock block(AllocPrinterInfo(printer, 2));
  if (!block) return;
  const auto* info = static_cast<const PRINTER_INFO_2W*>(block.get());
  if (info->Attributes & PRINTER_ATTRIBUTE_SHARED) RegisterXpsDcsLoaderService(info);
}

/*
 * Wraps calls into the driver so that a null driver or a failed call becomes 0 bytes, an empty
 * string or false instead of an error code.
 */
#include "psplugin/render/driver_link.h"

#include <cstring>

namespace {

// DrvGetDriverSetting fills at most this many bytes.
constexpr DWORD kSettingBytes = 64;

}  // namespace

DWORD PsDriverOutput::Write(const void* data, DWORD size) {
  if (!driver_) return 0;
  DWORD taken = 0;
  // A failed call counts as nothing taken, which WritePsText reports as a failed write.
  if (FAILED(driver_->DrvWriteSpoolBuf(pdevobj_, const_cast<void*>(data), size, &taken))) return 0;
  return taken;
}

std::string ReadDriverFeature(IPrintOemDriverPS* driver, PDEVOBJ pdevobj, const char* keyword) {
  if (!driver) return std::string();
  char value[kSettingBytes] = {};
  DWORD needed = 0, options = 0;
  if (FAILED(driver->DrvGetDriverSetting(pdevobj, keyword, value, kSettingBytes, &needed, &options)))
    return std::string();
  // The scan stops at 63 bytes, so a value that fills all 64 without a terminator still ends
  // inside the buffer.
  return std::string(value, strnlen(value, kSettingBytes - 1));
}

bool IsEpsOutput(IPrintOemDriverPS* driver, PDEVOBJ pdevobj) {
  if (!driver) return false;
  DWORD dialect = 0, needed = 0, options = 0;
  if (FAILED(driver->DrvGetDriverSetting(pdevobj, OEMGDS_SETTING(OEMGDS_PSDM_DIALECT), &dialect, sizeof dialect,
                                         &needed, &options)))
    return false;
  return dialect == DIALECT_EPS;
}

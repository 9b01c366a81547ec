#pragma once
// The page's maker colour-conversion context: the two table sets that the
// printer colour model is configured from, the adjustment of its tone curves,
// and the maker transform built from the first set on first use. One per
// page, owned by the page's resources.

#include <mutex>

#include "colour/cmm/ccm_transform.h"
#include "platform/base/types.h"
#include "xpsripfilter/records/page_settings.h"

struct ColorConversionContext {
  ColorConversionContext() = default;
  ~ColorConversionContext();
  ColorConversionContext(const ColorConversionContext&) = delete;
  ColorConversionContext& operator=(const ColorConversionContext&) = delete;

  // The transform blocks of the two sets; [0] is the maker transform.
  HGLOBAL tables[2] = {nullptr, nullptr};
  // Each a parameter block of the colour library's cached build.
  CMS_CCMParams tableSets[2] = {};
  CMS_CCMAdjust adjust = {};  // the further data block
  const zepxps::PageColorParams* params = nullptr;  // not owned
  LONG brightness = 0, contrast = 0;
  // The maker transform is attempted once; a failed build stays failed.
  bool transformTried = false;
  std::mutex creation;
};

// Frees what the context still holds, then fills its table sets from the
// page's colour parameters (which must outlive the context's use).
void InitColorConversionContext(ColorConversionContext* context, const zepxps::PageColorParams* params);

// The maker transform of the page, built on first use: the colour data-table
// module of the parameters must load, then the colour library builds the
// transform from the first table set, reusing the parameters' cache file
// when it was written for the same request. Null when either fails (and
// from then on for this context).
HGLOBAL CMS_GetMakerTransform(ColorConversionContext* context);

// The colour library's cached transform build for one table set; null on
// failure.
HGLOBAL CMS_CreateImageTransform(const CMS_CCMParams* tableSet, const CMS_CCMAdjust* dataBlock,
                                 const char* cacheFile);
BOOL CMS_FreeTransformBlock(HGLOBAL block);

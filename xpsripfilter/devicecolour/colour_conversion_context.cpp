/*
 * Builds and owns a page's colour transform. InitColorConversionContext frees the old blocks and
 * copies the page parameters into two table sets; CMS_GetMakerTransform later loads the table
 * module and builds from set 0 through the cached builder, keeping the block for further calls.
 * Both hold the creation mutex, so threads asking together share one build. Init must come first:
 * without params the getter gives null.
 */
#include "xpsripfilter/devicecolour/colour_conversion_context.h"

#include <cstring>

#include "colour/cmm/cms_module_state.h"
#include "colour/cmm/cms_transform_block.h"
#include "colour/cmm/cms_transform_cache.h"
#include "platform/module/module.h"
#include "xpsripfilter/devicecolour/colortable.h"

namespace {

// What the printer's own colour tool asks of the library for every table.
constexpr DWORD kBuildFlags = 3;
constexpr int32_t kPrimeWhite = 1;

// Adapts the library's typed builder to the untyped callback that CMS_CreateCachedTransform takes;
// the pointers must be the CCM structs passed on by CMS_CreateImageTransform.
HGLOBAL BuildCCM(const void* params, const void* adjust, uint32_t flags, int32_t primeWhite) {
  return CMS_BuildCCMTransform(static_cast<const CMS_CCMParams*>(params), static_cast<const CMS_CCMAdjust*>(adjust),
                               flags, primeWhite);
}

void FillTableSet(const zepxps::PageColorParams& p, int flag, const BYTE* matching, DWORD blackFlag,
                  CMS_CCMParams* set) {
  *set = {};
  set->useColourModel = static_cast<int32_t>(p.color_matching_not_2);
  set->tableMode = static_cast<int32_t>(p.transparency_media);
  set->xResolution = p.x_resolution;
  set->yResolution = p.y_resolution;
  set->tableKind = static_cast<int32_t>(p.word_1);
  set->matchingMode = flag;
  std::memcpy(set->adjustRecord, matching, sizeof set->adjustRecord);
  set->blackMode = static_cast<int32_t>(p.word_3);
  set->blackFlag = static_cast<int32_t>(blackFlag);
}

// The library compiled into the filter finds its colour table module as the
// module does: next to the filter, by the name in the filter's resources.
bool LibraryStarted() {
  // The static initialiser runs once even with several threads, so a start that fails is not
  // repeated here; the answer below comes from the path itself, not from the start's result.
  static const BOOL started = CMS_TablesDllPath[0] ? TRUE : CMS_ModuleStart(ZE_THIS_MODULE());
  (void)started;
  return CMS_TablesDllPath[0] != 0;
}

}  // namespace

static_assert(sizeof(CMS_CCMParams::adjustRecord) == zepxps::kColorAppearanceSize);

ColorConversionContext::~ColorConversionContext() {
  for (HGLOBAL& t : tables) {
    if (t) CMS_FreeTransformBlock(t);
    t = nullptr;
  }
}

void InitColorConversionContext(ColorConversionContext* x, const zepxps::PageColorParams* p) {
  if (!x || !p) return;
  std::lock_guard<std::mutex> hold(x->creation);
  for (HGLOBAL& t : x->tables) {
    if (t) CMS_FreeTransformBlock(t);
    t = nullptr;
  }
  // Clearing the flag lets the getter build again for the new parameters, after a failed attempt
  // too.
  x->transformTried = false;
  x->params = p;
  // Set 0 pairs the nv record with matching mode 1, set 1 the nt record with mode 0; the getter
  // builds from set 0.
  FillTableSet(*p, 1, p->color_appearance_nv, p->true_black, &x->tableSets[0]);
  FillTableSet(*p, 0, p->color_appearance_nt, p->true_black, &x->tableSets[1]);
  x->brightness = p->brightness;
  x->contrast = p->saturation_or_contrast;
  x->adjust = {static_cast<int32_t>(x->brightness), static_cast<int32_t>(x->contrast), 0, 0};
}

HGLOBAL CMS_GetMakerTransform(ColorConversionContext* x) {
  if (!x || !x->params) return nullptr;
  std::lock_guard<std::mutex> hold(x->creation);
  if (!x->tables[0] && !x->transformTried) {
    x->transformTried = true;
    if (CMS_LoadTableModule(x->params->color_table_module))
      x->tables[0] = CMS_CreateImageTransform(&x->tableSets[0], &x->adjust, x->params->color_cache_file0);
  }
  return x->tables[0];
}

HGLOBAL CMS_CreateImageTransform(const CMS_CCMParams* tableSet, const CMS_CCMAdjust* dataBlock,
                                 const char* cacheFile) {
  if (!tableSet || !LibraryStarted()) return nullptr;
  // A path that does not fit the record's field is no path.
  const char* path = cacheFile && cacheFile[0] && memchr(cacheFile, 0, zepxps::kMaxPathChars) ? cacheFile : nullptr;
  return CMS_CreateCachedTransform(tableSet, dataBlock, kBuildFlags, kPrimeWhite, path, &BuildCCM);
}

BOOL CMS_FreeTransformBlock(HGLOBAL block) { return block ? CMS_DeleteTransformBlock(block) : FALSE; }

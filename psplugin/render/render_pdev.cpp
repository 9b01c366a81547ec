#include "psplugin/render/render_pdev.h"

#include <new>
#include <vector>

#include "driver/common/job/version_text.h"
#include "platform/spooler/jobs.h"
#include "platform/spooler/spooler.h"
#include "platform/strings/wide.h"
#include "psplugin/common/spooler_info.h"
#include "psplugin/render/app_name_reader.h"
#include "psplugin/render/card_driver.h"
#include "psplugin/render/dependent_files.h"
#include "psplugin/render/driver_link.h"
#include "psplugin/render/fit_to_paper.h"
#include "psplugin/render/job_header.h"
#include "psplugin/render/job_name_dialog.h"
#include "psplugin/render/overlay_form_dict.h"
#include "psplugin/render/prolog_values.h"
#include "psplugin/render/ps_snippets.h"

namespace {

// The slots of PsDdiHookTable.
enum HookSlot {
  kRealizeBrush,
  kCopyBits,
  kBitBlt,
  kStretchBlt,
  kStretchBltROP,
  kPlgBlt,
  kTransparentBlt,
  kAlphaBlend,
  kGradientFill,
  kTextOut,
  kStrokePath,
  kFillPath,
  kStrokeAndFillPath,
  kStartPage,
  kSendPage,
  kEscape,
  kStartDoc,
  kEndDoc,
  kQueryFont,
  kQueryFontTree,
  kQueryFontData,
  kQueryAdvanceWidths,
  kFontManagement,
  kGetGlyphMode,
  kIcmCreateColorTransform,
  kIcmDeleteColorTransform,
  kQueryDeviceSupport,
};

PDEVOBJ DevObjOf(DHPDEV dhpdev) { return reinterpret_cast<PDEVOBJ>(dhpdev); }
PDEVOBJ DevObjOf(SURFOBJ* so) { return so ? DevObjOf(so->dhpdev) : nullptr; }

PsRenderPdev* PdevOf(PDEVOBJ pdevobj) { return pdevobj ? static_cast<PsRenderPdev*>(pdevobj->pdevOEM) : nullptr; }

// The driver's own function of a slot, or null.
template <typename Fn, typename Handle>
Fn DriverFn(Handle h, HookSlot slot) {
  PsRenderPdev* pdev = PdevOf(DevObjOf(h));
  return pdev ? reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(pdev->driverFns[slot])) : nullptr;
}

}  // namespace

// The hooks, each with the DDI function's own signature.
namespace {

// A hook that only passes the call on: the driver's function with the same
// arguments, or the failure value when the driver has none.
template <HookSlot slot, typename Fn, typename Ret, Ret fail, typename Handle, typename... Args>
Ret WINAPI Forward(Handle h, Args... args) {
  auto fn = DriverFn<Fn>(h, slot);
  return fn ? fn(h, args...) : fail;
}

template <HookSlot slot, typename Fn, typename Handle, typename... Args>
BOOL WINAPI ForwardBool(Handle h, Args... args) {
  return Forward<slot, Fn, BOOL, FALSE, Handle, Args...>(h, args...);
}

BOOL WINAPI HookDrvRealizeBrush(BRUSHOBJ*, SURFOBJ*, SURFOBJ*, SURFOBJ*, XLATEOBJ*, ULONG) { return TRUE; }
BOOL WINAPI HookDrvCopyBits(SURFOBJ* d, SURFOBJ* s, CLIPOBJ* c, XLATEOBJ* x, RECTL* r, POINTL* p) {
  return ForwardBool<kCopyBits, PFN_DrvCopyBits>(d, s, c, x, r, p);
}
BOOL WINAPI HookDrvBitBlt(SURFOBJ* t, SURFOBJ* s, SURFOBJ* m, CLIPOBJ* c, XLATEOBJ* x, RECTL* r, POINTL* ps,
                          POINTL* pm, BRUSHOBJ* b, POINTL* pb, ROP4 rop) {
  return ForwardBool<kBitBlt, PFN_DrvBitBlt>(t, s, m, c, x, r, ps, pm, b, pb, rop);
}
BOOL WINAPI HookDrvStretchBlt(SURFOBJ* d, SURFOBJ* s, SURFOBJ* m, CLIPOBJ* c, XLATEOBJ* x, COLORADJUSTMENT* ca,
                              POINTL* o, RECTL* rd, RECTL* rs, POINTL* pm, ULONG mode) {
  return ForwardBool<kStretchBlt, PFN_DrvStretchBlt>(d, s, m, c, x, ca, o, rd, rs, pm, mode);
}
BOOL WINAPI HookDrvStretchBltROP(SURFOBJ* d, SURFOBJ* s, SURFOBJ* m, CLIPOBJ* c, XLATEOBJ* x, COLORADJUSTMENT* ca,
                                 POINTL* o, RECTL* rd, RECTL* rs, POINTL* pm, ULONG mode, BRUSHOBJ* b, DWORD rop) {
  return ForwardBool<kStretchBltROP, PFN_DrvStretchBltROP>(d, s, m, c, x, ca, o, rd, rs, pm, mode, b, rop);
}
BOOL WINAPI HookDrvPlgBlt(SURFOBJ* t, SURFOBJ* s, SURFOBJ* m, CLIPOBJ* c, XLATEOBJ* x, COLORADJUSTMENT* ca, POINTL* o,
                          POINTFIX* f, RECTL* r, POINTL* p, ULONG mode) {
  return ForwardBool<kPlgBlt, PFN_DrvPlgBlt>(t, s, m, c, x, ca, o, f, r, p, mode);
}
BOOL WINAPI HookDrvTransparentBlt(SURFOBJ* d, SURFOBJ* s, CLIPOBJ* c, XLATEOBJ* x, RECTL* rd, RECTL* rs, ULONG colour,
                                  ULONG reserved) {
  return ForwardBool<kTransparentBlt, PFN_DrvTransparentBlt>(d, s, c, x, rd, rs, colour, reserved);
}
BOOL WINAPI HookDrvAlphaBlend(SURFOBJ* d, SURFOBJ* s, CLIPOBJ* c, XLATEOBJ* x, RECTL* rd, RECTL* rs, BLENDOBJ* b) {
  return ForwardBool<kAlphaBlend, PFN_DrvAlphaBlend>(d, s, c, x, rd, rs, b);
}
BOOL WINAPI HookDrvGradientFill(SURFOBJ* d, CLIPOBJ* c, XLATEOBJ* x, TRIVERTEX* v, ULONG nv, PVOID mesh, ULONG nm,
                                RECTL* r, POINTL* o, ULONG mode) {
  return ForwardBool<kGradientFill, PFN_DrvGradientFill>(d, c, x, v, nv, mesh, nm, r, o, mode);
}
BOOL WINAPI HookDrvTextOut(SURFOBJ* so, STROBJ* st, FONTOBJ* f, CLIPOBJ* c, RECTL* re, RECTL* ro, BRUSHOBJ* bf,
                           BRUSHOBJ* bo, POINTL* o, MIX mix) {
  return ForwardBool<kTextOut, PFN_DrvTextOut>(so, st, f, c, re, ro, bf, bo, o, mix);
}
BOOL WINAPI HookDrvStrokePath(SURFOBJ* so, PATHOBJ* p, CLIPOBJ* c, XFORMOBJ* x, BRUSHOBJ* b, POINTL* o, LINEATTRS* l,
                              MIX mix) {
  return ForwardBool<kStrokePath, PFN_DrvStrokePath>(so, p, c, x, b, o, l, mix);
}
BOOL WINAPI HookDrvFillPath(SURFOBJ* so, PATHOBJ* p, CLIPOBJ* c, BRUSHOBJ* b, POINTL* o, MIX mix, FLONG options) {
  return ForwardBool<kFillPath, PFN_DrvFillPath>(so, p, c, b, o, mix, options);
}
BOOL WINAPI HookDrvStrokeAndFillPath(SURFOBJ* so, PATHOBJ* p, CLIPOBJ* c, XFORMOBJ* x, BRUSHOBJ* bs, LINEATTRS* l,
                                     BRUSHOBJ* bf, POINTL* o, MIX mix, FLONG options) {
  return ForwardBool<kStrokeAndFillPath, PFN_DrvStrokeAndFillPath>(so, p, c, x, bs, l, bf, o, mix, options);
}
BOOL WINAPI HookDrvStartPage(SURFOBJ* so) { return ForwardBool<kStartPage, PFN_DrvStartPage>(so); }
// The driver's own page end only: no text of the plug-in goes onto a page.
BOOL WINAPI HookDrvSendPage(SURFOBJ* so) { return ForwardBool<kSendPage, PFN_DrvSendPage>(so); }
ULONG WINAPI HookDrvEscape(SURFOBJ* so, ULONG esc, ULONG in_size, PVOID in, ULONG out_size, PVOID out) {
  return Forward<kEscape, PFN_DrvEscape, ULONG, 0>(so, esc, in_size, in, out_size, out);
}
BOOL WINAPI HookDrvStartDoc(SURFOBJ* so, LPWSTR document, DWORD job_id) {
  PDEVOBJ pdevobj = DevObjOf(so);
  if (PsRenderPdev* pdev = PdevOf(pdevobj)) {
    PsRenderJobState& job = pdev->job;
    if (job.collect && LocateDriverIniFiles(pdevobj->hPrinter, job.files))
      CollectJobInfo(pdevobj->hPrinter, job_id, job.files, job.info);
    job.collect = false;
    job.jobId = job_id;
    job.cancelled = false;
  }
  return ForwardBool<kStartDoc, PFN_DrvStartDoc>(so, document, job_id);
}
BOOL WINAPI HookDrvEndDoc(SURFOBJ* so, FLONG flags) { return ForwardBool<kEndDoc, PFN_DrvEndDoc>(so, flags); }
IFIMETRICS* WINAPI HookDrvQueryFont(DHPDEV d, ULONG_PTR file, ULONG face, ULONG_PTR* id) {
  return Forward<kQueryFont, PFN_DrvQueryFont, IFIMETRICS*, nullptr>(d, file, face, id);
}
PVOID WINAPI HookDrvQueryFontTree(DHPDEV d, ULONG_PTR file, ULONG face, ULONG mode, ULONG_PTR* id) {
  return Forward<kQueryFontTree, PFN_DrvQueryFontTree, PVOID, nullptr>(d, file, face, mode, id);
}
LONG WINAPI HookDrvQueryFontData(DHPDEV d, FONTOBJ* f, ULONG mode, HGLYPH g, GLYPHDATA* gd, PVOID pv, ULONG size) {
  return Forward<kQueryFontData, PFN_DrvQueryFontData, LONG, -1>(d, f, mode, g, gd, pv, size);
}
BOOL WINAPI HookDrvQueryAdvanceWidths(DHPDEV d, FONTOBJ* f, ULONG mode, HGLYPH* g, PVOID widths, ULONG count) {
  return ForwardBool<kQueryAdvanceWidths, PFN_DrvQueryAdvanceWidths>(d, f, mode, g, widths, count);
}
ULONG WINAPI HookDrvFontManagement(SURFOBJ* so, FONTOBJ* f, ULONG mode, ULONG in_size, PVOID in, ULONG out_size,
                                   PVOID out) {
  return Forward<kFontManagement, PFN_DrvFontManagement, ULONG, 0>(so, f, mode, in_size, in, out_size, out);
}
ULONG WINAPI HookDrvGetGlyphMode(DHPDEV d, FONTOBJ* f) {
  return Forward<kGetGlyphMode, PFN_DrvGetGlyphMode, ULONG, 0>(d, f);
}
HANDLE WINAPI HookDrvIcmCreateColorTransform(DHPDEV d, LOGCOLORSPACEW* cs, PVOID src, ULONG src_size, PVOID dst,
                                             ULONG dst_size, PVOID target, ULONG target_size, DWORD reserved) {
  return Forward<kIcmCreateColorTransform, PFN_DrvIcmCreateColorTransform, HANDLE, nullptr>(
      d, cs, src, src_size, dst, dst_size, target, target_size, reserved);
}
BOOL WINAPI HookDrvIcmDeleteColorTransform(DHPDEV d, HANDLE transform) {
  return ForwardBool<kIcmDeleteColorTransform, PFN_DrvIcmDeleteColorTransform>(d, transform);
}
BOOL WINAPI HookDrvQueryDeviceSupport(SURFOBJ* so, XLATEOBJ* x, XFORMOBJ* f, ULONG type, ULONG in_size, PVOID in,
                                      ULONG out_size, PVOID out) {
  return ForwardBool<kQueryDeviceSupport, PFN_DrvQueryDeviceSupport>(so, x, f, type, in_size, in, out_size, out);
}

template <typename F>
PFN Fn(F f) {
  return reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(f));  // the driver casts each back to its own type
}

}  // namespace

DRVFN PsDdiHookTable[kPsHookCount] = {
    {INDEX_DrvRealizeBrush, Fn(HookDrvRealizeBrush)},
    {INDEX_DrvCopyBits, Fn(HookDrvCopyBits)},
    {INDEX_DrvBitBlt, Fn(HookDrvBitBlt)},
    {INDEX_DrvStretchBlt, Fn(HookDrvStretchBlt)},
    {INDEX_DrvStretchBltROP, Fn(HookDrvStretchBltROP)},
    {INDEX_DrvPlgBlt, Fn(HookDrvPlgBlt)},
    {INDEX_DrvTransparentBlt, Fn(HookDrvTransparentBlt)},
    {INDEX_DrvAlphaBlend, Fn(HookDrvAlphaBlend)},
    {INDEX_DrvGradientFill, Fn(HookDrvGradientFill)},
    {INDEX_DrvTextOut, Fn(HookDrvTextOut)},
    {INDEX_DrvStrokePath, Fn(HookDrvStrokePath)},
    {INDEX_DrvFillPath, Fn(HookDrvFillPath)},
    {INDEX_DrvStrokeAndFillPath, Fn(HookDrvStrokeAndFillPath)},
    {INDEX_DrvStartPage, Fn(HookDrvStartPage)},
    {INDEX_DrvSendPage, Fn(HookDrvSendPage)},
    {INDEX_DrvEscape, Fn(HookDrvEscape)},
    {INDEX_DrvStartDoc, Fn(HookDrvStartDoc)},
    {INDEX_DrvEndDoc, Fn(HookDrvEndDoc)},
    {INDEX_DrvQueryFont, Fn(HookDrvQueryFont)},
    {INDEX_DrvQueryFontTree, Fn(HookDrvQueryFontTree)},
    {INDEX_DrvQueryFontData, Fn(HookDrvQueryFontData)},
    {INDEX_DrvQueryAdvanceWidths, Fn(HookDrvQueryAdvanceWidths)},
    {INDEX_DrvFontManagement, Fn(HookDrvFontManagement)},
    {INDEX_DrvGetGlyphMode, Fn(HookDrvGetGlyphMode)},
    {INDEX_DrvIcmCreateColorTransform, Fn(HookDrvIcmCreateColorTransform)},
    {INDEX_DrvIcmDeleteColorTransform, Fn(HookDrvIcmDeleteColorTransform)},
    {INDEX_DrvQueryDeviceSupport, Fn(HookDrvQueryDeviceSupport)},
};

PsRenderPdev* CreatePsOemPdev(PDEVOBJ pdevobj, GDIINFO* gdi_info, const DRVENABLEDATA* driver_data) {
  auto* pdev = new (std::nothrow) PsRenderPdev;
  if (!pdev) return nullptr;
  for (ULONG slot = 0; slot < kPsHookCount; ++slot) {
    for (ULONG i = 0; driver_data && driver_data->pdrvfn && i < driver_data->c; ++i) {
      if (driver_data->pdrvfn[i].iFunc == PsDdiHookTable[slot].iFunc) {
        pdev->driverFns[slot] = driver_data->pdrvfn[i].pfn;
        break;
      }
    }
  }
  if (pdevobj && pdevobj->pOEMDM && pdevobj->pPublicDM && gdi_info)
    ApplyFitToPaper(*static_cast<PsOemDevmode*>(pdevobj->pOEMDM), *pdevobj->pPublicDM, *gdi_info);
  return pdev;
}

void DeletePsOemPdev(PsRenderPdev* pdev) { delete pdev; }

namespace {

// What the header and the injections read of the job, gathered once per call.
class JobContext {
 public:
  JobContext(PDEVOBJ pdevobj, IPrintOemDriverPS* driver)
      : pdevobj_(pdevobj), driver_(driver), pdev_(PdevOf(pdevobj)) {
    // A stream that begins without a document start still finds its files.
    if (pdev_ && pdev_->job.files.pluginIni.empty() && pdev_->job.files.capabilityFile.empty())
      LocateDriverIniFiles(pdevobj->hPrinter, pdev_->job.files);
  }

  PsRenderJobState* job() const { return pdev_ ? &pdev_->job : nullptr; }
  const std::u16string& pluginIni() const { return pdev_ ? pdev_->job.files.pluginIni : empty_; }
  const std::u16string& capabilityFile() const { return pdev_ ? pdev_->job.files.capabilityFile : empty_; }
  PsOemDevmode* devmode() const { return pdevobj_ ? static_cast<PsOemDevmode*>(pdevobj_->pOEMDM) : nullptr; }
  HANDLE printer() const { return pdevobj_ ? pdevobj_->hPrinter : nullptr; }
  std::string Feature(const char* keyword) const { return ReadDriverFeature(driver_, pdevobj_, keyword); }

  PsJobTypeInputs TypeInputs() const {
    PsJobTypeInputs inputs;
    inputs.feature = [this](const char* keyword) { return Feature(keyword); };
    inputs.cryptoDllConfigured = !ReadCapabilityString(printer(), capabilityFile(), u"CryptoDll").empty();
    inputs.cardDriverActive = [this] { return IsCardDriverActive(printer(), capabilityFile()) != 0; };
    return inputs;
  }

 private:
  PDEVOBJ pdevobj_;
  IPrintOemDriverPS* driver_;
  PsRenderPdev* pdev_;
  std::u16string empty_;
};

std::string DriverVersionA(HANDLE printer) {
  std::vector<BYTE> info = DriverInfoOf(printer, 3);
  if (info.empty()) return std::string();
  const std::u16string file = FindVersionFile(reinterpret_cast<const DRIVER_INFO_3W*>(info.data())->pDependentFiles);
  return file.empty() ? std::string() : ze::Utf16ToCodePage(CP_ACP, ReadDriverVerVersion(file.c_str()));
}

void CancelJob(PDEVOBJ pdevobj, PsRenderJobState& job) {
  if (job.cancelled) return;
  job.cancelled = true;
  SetJobW(pdevobj->hPrinter, job.jobId, 0, nullptr, JOB_CONTROL_CANCEL);
}

bool BeginStream(PDEVOBJ pdevobj, IPrintOemDriverPS* driver, const JobContext& context, HMODULE module) {
  PsRenderJobState* job = context.job();
  if (job) {
    job->collect = true;
    job->cardFailed = false;
    ResetIcCardJob(job->card);
    job->jobType = DecidePsJobType(context.TypeInputs());
    job->jobTypeKnown = true;
  }
  if (IsEpsOutput(driver, pdevobj)) return true;
  PsDriverOutput out(driver, pdevobj);
  PsJobHeaderInputs inputs;
  inputs.type = context.TypeInputs();
  inputs.devmode = context.devmode();
  if (job) inputs.documentName = job->info.documentName;
  inputs.driverName = DriverNameA(context.printer());
  inputs.driverVersion = DriverVersionA(context.printer());
  const std::u16string ini = context.pluginIni();
  inputs.dependentFile = [ini](const char16_t* key) { return DependentFilePath(ini, key); };
  if (PsOemDevmode* part = context.devmode()) {
    inputs.askJobNameAndPin = [&context, part, module] { return AskJobNameAndPin(context.printer(), *part, module); };
  }
  if (job) {
    const PsOemDevmode* dm = context.devmode();
    inputs.applicationLines = [&context, job, dm](PsOutput& o) {
      ReadApplicationName(o, context.printer(), job->info, dm ? dm->nupIndex : 0);
    };
  }
  PsJobHeaderResult result = WriteJobHeaderPjl(out, inputs);
  // A secure job that cannot carry its PIN is never printed open.
  if (result.cancelJob && job) CancelJob(pdevobj, *job);
  return result.written;
}

bool BeginProlog(PDEVOBJ pdevobj, IPrintOemDriverPS* driver, const JobContext& context, HMODULE module) {
  if (IsEpsOutput(driver, pdevobj)) return true;
  PsOemDevmode* dm = context.devmode();
  PsDriverOutput out(driver, pdevobj);
  WriteProcsets(out, context.pluginIni(), context.Feature("ZEOverlay"), context.Feature("ZEOverPrint"));
  if (!dm || !pdevobj->pPublicDM) return true;
  WriteGlobalDictValues(out, *dm, *pdevobj->pPublicDM, IsCardDriverActive(context.printer(), context.capabilityFile()));
  WriteDuplexCorrection(out, *dm, *pdevobj->pPublicDM);
  if (dm->watermarkIndex.get() == 0) return true;
  std::optional<std::string> init = BuildWatermarkInit(LoadPsResource(module, kSnippetWatermarkInit), *dm);
  if (!init) return true;
  return WritePsText(out, *init);
}

bool EndSetup(PDEVOBJ pdevobj, IPrintOemDriverPS* driver, const JobContext& context) {
  PsOemDevmode* dm = context.devmode();
  if (!dm) return true;
  PsDriverOutput out(driver, pdevobj);
  const bool ok = WriteGammaFeature(out, *dm, context.pluginIni());
  if (dm->positionAdjust.get() == 1 && pdevobj->pPublicDM && pdevobj->pPublicDM->dmDisplayFlags.get() == 1)
    WritePsText(out, kPsMediaOverride);
  return ok;
}

bool EndPageSetup(PDEVOBJ pdevobj, IPrintOemDriverPS* driver, const JobContext& context, HMODULE module) {
  PsOemDevmode* dm = context.devmode();
  if (!dm || dm->watermarkIndex.get() == 0) return true;
  std::string_view snippet = LoadPsResource(module, WatermarkPageSnippet(*dm));
  if (snippet.empty()) return true;
  PsDriverOutput out(driver, pdevobj);
  return WritePsText(out, snippet);
}

}  // namespace

bool InjectPostScript(PDEVOBJ pdevobj, DWORD point, IPrintOemDriverPS* driver, HMODULE module) {
  if (!pdevobj) return true;
  JobContext context(pdevobj, driver);
  switch (point) {
    case PSINJECT_BEGINSTREAM:
      return BeginStream(pdevobj, driver, context, module);
    case PSINJECT_BEGINPROLOG:
      return BeginProlog(pdevobj, driver, context, module);
    case PSINJECT_BEGINSETUP: {
      if (IsEpsOutput(driver, pdevobj) || !context.devmode()) return true;
      PsDriverOutput out(driver, pdevobj);
      return WriteOverlayFormDict(out, context.Feature("ZEOverlay"), *context.devmode(), context.pluginIni());
    }
    case PSINJECT_ENDSETUP:
      return EndSetup(pdevobj, driver, context);
    case PSINJECT_ENDSTREAM: {
      bool ok = true;
      if (!IsEpsOutput(driver, pdevobj)) {
        PsDriverOutput out(driver, pdevobj);
        ok = WritePsText(out, kPsJobEnd);
      }
      // A card job's session ends here, where the plug-in knows the job
      // ends, not on an end marker the document's own bytes could hold.
      if (PsRenderJobState* job = context.job(); job && !job->cardFailed && !job->cancelled &&
                                                 (job->card.session || job->card.scanner)) {
        const PsCardContext card{pdevobj->hPrinter, context.capabilityFile(), context.devmode()};
        if (!EndIcCardJobStream(card, job->card)) {
          CancelJob(pdevobj, *job);
          job->cardFailed = true;
        }
      }
      return IsEpsOutput(driver, pdevobj) || ok;
    }
    case PSINJECT_ENDPAGESETUP:
      return EndPageSetup(pdevobj, driver, context, module);
    default:
      return true;
  }
}

HRESULT PsRenderWritePrinter(PDEVOBJ pdevobj, PVOID buffer, DWORD size, PDWORD written, IPrintOemDriverPS* driver) {
  if (!pdevobj) return S_OK;
  PsRenderPdev* pdev = PdevOf(pdevobj);
  // A cancelled job's remaining output goes nowhere.
  if (pdev && pdev->job.cancelled) return S_OK;
  std::string type;
  if (pdev && pdev->job.jobTypeKnown) {
    type = pdev->job.jobType;
  } else {
    type = DecidePsJobType(JobContext(pdevobj, driver).TypeInputs());
    if (pdev) {
      pdev->job.jobType = type;
      pdev->job.jobTypeKnown = true;
    }
  }
  if (type != "Secure_Chip") {
    DWORD taken = 0;
    const BOOL ok = WritePrinter(pdevobj->hPrinter, buffer, size, &taken);
    if (written) *written = taken;
    return ok ? S_OK : E_FAIL;
  }
  if (!pdev || pdev->job.cardFailed) return S_OK;
  const PsCardContext card{pdevobj->hPrinter, pdev->job.files.capabilityFile, static_cast<PsOemDevmode*>(pdevobj->pOEMDM)};
  DWORD count = 0;
  if (WriteIcCardJobStream(card, pdev->job.card, static_cast<const BYTE*>(buffer), size, &count)) {
    if (written) *written = count;
    return S_OK;
  }
  // A job that cannot be encrypted is never sent in the clear.
  CancelJob(pdevobj, pdev->job);
  pdev->job.cardFailed = true;
  return S_OK;
}

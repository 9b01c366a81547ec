// The PrintCapabilities document of the PCL driver: every feature from the
// bound printer's model data, installed options and DEVMODE, named by the
// keyword tables, displayed with the texts of the model's string module.

#include <cstdio>
#include <cstring>
#include <string>

#include "driver/core/language.h"
#include "driver/core/lookups.h"
#include "driver/pcl/ui/model_lists.h"
#include "driver/pcl/ui/pt_provider.h"
#include "driver/pcl/ui/schema_names.h"
#include "platform/memory/memory.h"
#include "platform/spooler/spooler.h"

using namespace printschema;

namespace {

// What the steps share. It is passed const, yet a step can still write through p: the media size
// step leaves the imageable size there.
struct Build {
  PTProvider* p;
  CapsDoc c;
  HMODULE strings;
  const PRINTER_INFO_2W* printer;  // null when it cannot be read
};

// Without the model's string module every display text is empty.
int LoadText(const void* module, UINT id, LPWSTR out, int capacity) {
  if (!module) return 0;
  return LoadResString(static_cast<HMODULE>(const_cast<void*>(module)), id, out, capacity);
}

HRESULT PrintCapsAddSnapshotParameter(const Build& b) {
  return CapsAddDevmodeSnapshot(b.c, kPclSchema.snapshot, b.p->devmode.bytes(), kDriverDevmodeSize);
}

// Offers the model's papers that have a schema row and, on the way, settles imageableWidth and
// imageableLength in the provider, which PrintCapsAddImageableSize reads later. The ticket's size
// is kept only when the model offers the ticket's paper with exactly those sides; otherwise the
// candidate size replaces it.
HRESULT PrintCapsAddMediaSizeFeature(const Build& b) {
  ComPtr<IXMLDOMElement> feature;
  const HRESULT created = CapsAddPickOne(b.c, kPclSchema.mediaSize, feature.ReleaseAndGetAddressOf());
  // A failure here ends the whole document, since BuildPrintCapabilities stops at the first
  // failing step.
  if (!b.printer) return E_FAIL;
  PTProvider* p = b.p;
  const DEVMODEW& bound = p->devmode.pub;
  // The candidate is held as the page is seen, so landscape swaps the sides: a paper of 2100 by
  // 2970 gives 2970, 2100.
  const bool boundLandscape = bound.dmOrientation.get() == 2;
  // Without model data no paper is offered: the bound DEVMODE's own paper.
  WORD candidate[2] = {static_cast<WORD>(boundLandscape ? bound.dmPaperLength.get() : bound.dmPaperWidth.get()),
                       static_cast<WORD>(boundLandscape ? bound.dmPaperWidth.get() : bound.dmPaperLength.get())};
  bool ticketKept = false;
  HRESULT last = 0;
  if (p->model && SUCCEEDED(created)) {
    GetPaperDimensions(p->model, 0, candidate);
    // The printer's DEVMODE supplies the custom and long-paper sizes.
    PaperSizeSource sizes;
    // The private fields are read only when the size of the block and its dmDriverExtra both say
    // that they are there; otherwise sizes stays as it was constructed.
    if (const DEVMODEW* dm = b.printer->pDevMode; dm && ze::spooler::DevmodeSize(dm) >= kDriverDevmodeSize &&
                                                 dm->dmDriverExtra.get() >= kDriverExtra) {
      const auto* own = reinterpret_cast<const DriverDevmode*>(dm);
      sizes = {own->customWidth.get(), own->customLength.get(), own->longPaperWidth.get(), own->longPaperLength.get(),
               own->letterCountry.get()};
    }
    const bool ticketLandscape = p->ticketOrientation == 2;
    for (const ModelPaper& paper : ModelPaperRows(p->model, sizes, b.strings)) {
      const SchemaNameRecord* row = FindRowByValue(kMediaSizeRows, kMediaSizeRowCount, paper.id);
      // A paper without a schema row cannot be named in the document, so it is left out
      // altogether.
      if (!row) continue;
      const WORD w = static_cast<WORD>(paper.width), l = static_cast<WORD>(paper.length);
      // The model's entry for the bound paper takes over the candidate, turned to the bound
      // orientation.
      if (paper.id == static_cast<WORD>(bound.dmPaperSize.get())) {
        candidate[0] = boundLandscape ? l : w;
        candidate[1] = boundLandscape ? w : l;
      }
      // Compared in the ticket's own orientation, which may differ from the bound one: for
      // landscape the imageable width has to equal the paper's length. A ticketPaper of 0 matches
      // nothing.
      if (p->ticketPaper && paper.id == p->ticketPaper &&
          p->imageableWidth == (ticketLandscape ? l : w) && p->imageableLength == (ticketLandscape ? w : l))
        ticketKept = true;
      ComPtr<IXMLDOMElement> option;
      HRESULT hr = CapsAddRowOption(b.c, feature.Get(), *row, paper.name, option.ReleaseAndGetAddressOf());
      if (hr == S_FALSE) continue;  // a paper the model lists twice is offered once
      if (SUCCEEDED(hr))
        hr = CapsAddMediaSizeProperties(b.c, option.Get(),
                                        {kPclSchema.mediaSize, kMediaSizeRows, kMediaSizeRowCount, kPclSchema.mediaWidth,
                                         kPclSchema.mediaHeight},
                                        kPclSchema.customWidth, kPclSchema.customHeight, w, l);
      // Neither value is a failing HRESULT, so a paper that could not be added does not end the
      // document. The next paper offered overwrites it.
      last = FAILED(hr) ? 1 : 0;
    }
  }
  // Also reached without a model or when the feature could not be created; the candidate is then
  // the bound DEVMODE's own size.
  if (!ticketKept) {
    p->imageableWidth = candidate[0];
    p->imageableLength = candidate[1];
  }
  return last;
}

// Defines the custom width or height as an integer in microns; the range comes from the model when
// its record has size limits.
HRESULT PrintCapsAddMediaParameter(const Build& b, bool width) {
  const SizeLimits* limits = b.p->model ? GetCustomSizeLimits(b.p->model) : nullptr;
  // The range used without limits: 64000 to 297000 for the width, 90000 to 1320800 for the height.
  LONG max = width ? 297000 : 1320800, min = width ? 64000 : 90000;
  if (limits) {
    // The factor of 100 gives microns, so the record counts in tenths of a millimetre whatever the
    // field names say: 2970 becomes 297000.
    max = LONG{width ? limits->maxWidthMm.get() : limits->maxHeightMm.get()} * 100;
    min = LONG{width ? limits->minWidthMm.get() : limits->minHeightMm.get()} * 100;
  }
  return CapsAddParameterDef(b.c, {width ? kPclSchema.customWidth : kPclSchema.customHeight, ParamType::kInteger, u"microns", 1,
                             max, min, width ? u"210000" : u"297000", u"Optional"});
}

// Offers one option for each usable quality slot of the model. Without a model the feature is
// still added, but stays empty.
HRESULT PrintCapsAddResolutionFeature(const Build& b) {
  if (!b.c.Named(kPclSchema.resolution)) return E_INVALIDARG;
  DisplayText d;
  ComPtr<IXMLDOMElement> feature;
  HRESULT hr = SchemaAddFeatureWithName(b.c.sd, b.c.Ns(kPclSchema.resolution), b.c.Name(kPclSchema.resolution),
                                        d.Get(b.c, kPclSchema.resolution.display), feature.ReleaseAndGetAddressOf());
  const ModelCaps* caps = b.p->model;
  for (int slot = 0; SUCCEEDED(hr) && caps && slot < 4; ++slot) {
    LONG row = caps->qualityRows[slot].get();
    // A slot without a row is passed over: the slots after it are the
    // model's qualities all the same (the DEVMODE may hold them).
    if (row < 0) continue;
    // Slots 0 and 2 both on row 1 would offer the same option twice, so slot 0 moves to row 3.
    // Rows 1, 0, 1, -1 therefore give the options 3, 0 and 1.
    if (slot == 0 && row == 1 && caps->qualityRows[2].get() == 1) row = 3;
    // The range test has to come first, because it guards the index into the table.
    if (row > kLastQualityRow || !kResolutionOptions[row].name) continue;
    hr = CapsAddResolutionOption(b.c, feature.Get(),
                                 ResolutionNamesOf(kPclSchema),
                                 SchemaName(kNsPrivate), kResolutionOptions[row]);
  }
  return hr;
}

// The imageable size kept by the media sizes, with margins of 4233 microns.
HRESULT PrintCapsAddImageableSize(const Build& b) {
  return CapsAddImageableSize(b.c, kPclSchema.imageable,
                              b.p->imageableWidth, b.p->imageableLength);
}

HRESULT PrintCapsAddInputBinFeature(const Build& b) {
  ComPtr<IXMLDOMElement> feature;
  HRESULT hr = CapsAddPickOne(b.c, kPclSchema.inputBin, feature.ReleaseAndGetAddressOf());
  const ModelCaps* caps = b.p->model;
  if (!caps) return hr;
  for (LONG index : OfferedSourceIndexes(caps, b.p->sourceOptions)) {
    if (FAILED(hr)) return hr;
    // Unlike a paper, a source whose id has no schema row is still offered: it takes row 0 and
    // keeps its own display name.
    const SchemaNameRecord* row = FindRowByValue(kInputBinRows, kInputBinRowCount, GetPaperSourceId(caps, index));
    WCHAR name[80] = {};
    // The size passed is in bytes, 160 for the 80 characters. The last character is then zeroed,
    // so the name ends inside the buffer whatever was written.
    GetPaperSourceName(caps, index, name, sizeof name);
    name[79] = 0;
    hr = CapsAddRowOption(b.c, feature.Get(), row ? *row : kInputBinRows[0], name);
  }
  // Maximum 1 and minimum 0, in the argument order of PrintCapsAddMediaParameter, so the integer
  // works as a switch that is on by default.
  if (SUCCEEDED(hr) && (caps->flags.get() & kCapA3Printer))
    hr = CapsAddParameterDef(b.c, {kPclSchema.longEdgeFeed, ParamType::kInteger, u"microns", 1, 1, 0, u"1", u"Conditional"});
  return hr;
}

HRESULT PrintCapsAddMediaTypeFeature(const Build& b) {
  ComPtr<IXMLDOMElement> feature;
  HRESULT hr = CapsAddPickOne(b.c, kPclSchema.mediaType, feature.ReleaseAndGetAddressOf());
  const ModelCaps* caps = b.p->model;
  // The count from the model data is capped at kMaxListEntries, and no model means no options.
  const LONG count = caps ? std::min<LONG>(caps->media.count.get(), kMaxListEntries) : 0;
  for (LONG i = 0; SUCCEEDED(hr) && i < count; ++i) {
    // A media type without a schema row is offered as row 0 under its own display text.
    const SchemaNameRecord* row = FindRowByValue(kMediaTypeRows, kMediaTypeRowCount, GetMediaTypeId(caps, i));
    DisplayText d;
    hr = CapsAddRowOption(b.c, feature.Get(), row ? *row : kMediaTypeRows[0], d.Get(b.c, GetMediaTypeNameId(caps, i)));
  }
  return hr;
}

HRESULT PrintCapsAddDuplexFeature(const Build& b) {
  ComPtr<IXMLDOMElement> feature;
  HRESULT hr = CapsAddPickOne(b.c, kPclSchema.duplex, feature.ReleaseAndGetAddressOf());
  // Without the duplex unit only the first row is offered, so that row has to remain the one that
  // needs no unit.
  const size_t rows = (b.p->deviceOptions & kOptDuplexUnit) ? kDuplexRowCount : 1;
  for (size_t i = 0; SUCCEEDED(hr) && i < rows; ++i) {
    DisplayText d;
    hr = CapsAddRowOption(b.c, feature.Get(), kDuplexRows[i], d.Get(b.c, kDuplexRows[i].display));
  }
  return hr;
}

}  // namespace

// Fills the document by running the steps in order until one fails. FindModel comes first, because
// the string module and nearly every step depend on p->model.
HRESULT BuildPrintCapabilities(PTProvider* p, IXMLDOMDocument2* doc) {
  if (!doc) return E_INVALIDARG;
  p->FindModel();
  const ze::GlobalBlock info(p->printer ? AllocPrinterInfo(p->printer, 2) : nullptr);
  const auto* printer = static_cast<const PRINTER_INFO_2W*>(info.get());
  HMODULE strings = nullptr;
  if (p->model && printer && printer->pDriverName) {
    strings = LoadModelStrings(printer->pDriverName);
    if (strings) {
      // The names are loaded before the steps run, since the paper and source features show them.
      LoadAllPaperNames(strings);
      LoadPaperSourceNames(strings);
      LoadExtraSourceNames(strings);
    }
  }
  SchemaDoc sd;
  HRESULT hr = SchemaDocAttach(&sd, doc, {.root = kPrintCapabilitiesRoot});
  if (SUCCEEDED(hr)) {
    const Build b{p, CapsDoc{{&sd, SchemaName}, LoadText, strings}, strings, printer};
    // The order counts: the media size step has to precede the imageable size step, which reads
    // what it stored.
    HRESULT (*const steps[])(const Build&) = {
        PrintCapsAddSnapshotParameter,
        PrintCapsAddMediaSizeFeature,
        [](const Build& x) { return PrintCapsAddMediaParameter(x, true); },
        [](const Build& x) { return PrintCapsAddMediaParameter(x, false); },
        PrintCapsAddResolutionFeature,
        PrintCapsAddImageableSize,
        PrintCapsAddInputBinFeature,
        PrintCapsAddMediaTypeFeature,
        PrintCapsAddDuplexFeature,
        [](const Build& x) {
          return CapsAddDriverJobSettings(x.c, kPclSchema, x.p->model && (x.p->model->flags.get() & kCapMonochrome));
        },
    };
    for (auto step : steps) {
      hr = step(b);
      if (FAILED(hr)) break;
    }
    SchemaDocRelease(&sd);
  }
  // Freed only after the steps, which load their display texts from this module, and also when the
  // document could not be attached.
  if (strings) FreeResourceLibrary(strings);
  // A step can leave a success code other than S_OK, such as the 1 of the media size step; callers
  // get plain S_OK for it.
  return FAILED(hr) ? hr : S_OK;
}

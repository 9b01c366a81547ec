// The PrintCapabilities document of the Strata driver: every feature from
// the bound printer's model record, installed options and DEVMODE, named by
// the Strata keyword tables, displayed with the texts of the model's
// string module.

#include <algorithm>
#include <cstring>
#include <string>

#include "driver/core/lookups.h"
#include "driver/strata/modeldata/strata_lookups.h"
#include "driver/strata/modeldata/strata_model_data.h"
#include "driver/strata/modeldata/strata_resources.h"
#include "driver/strata/ui/strata_pt_provider.h"
#include "driver/strata/ui/strata_schema_names.h"
#include "driver/strata/ui/strata_ui.h"
#include "platform/memory/memory.h"
#include "platform/spooler/spooler.h"
#include "platform/strings/wide.h"

using namespace printschema;

namespace {

// A paper with this id is passed over in the media size list even if a name row for it is added.
constexpr WORD kHiddenPaper = 264;
// Bits 17 to 19 of a paper's source mask. With a finisher installed, a paper that has none of them
// is not offered.
constexpr DWORD kFinisherOutputs = 0xE0000;
// Model flag that makes four envelope papers take their display text from the string module
// instead of the formatted paper name.
constexpr DWORD kEnvelopeNamesFlag = 0x2000000;

// What the steps of one build share. The steps take it const, yet `p` points to a mutable
// provider, and AddPageMediaSize writes the imageable size through it.
struct Build {
  StrataPtProvider* p;
  CapsDoc c;
  const StrataModelCaps* caps;  // the provider's record with the installed finisher; null without one
};

// The text loader handed to CapsDoc: its untyped context is the string module, so the const is
// cast away here to get the HMODULE back.
int LoadText(const void* module, UINT id, LPWSTR out, int capacity) {
  return StrataLoadResString(static_cast<HMODULE>(const_cast<void*>(module)), id, out, capacity);
}

constexpr ResolutionNames kResolutionNames = ResolutionNamesOf(kStrataSchema);

// Stores the whole working DEVMODE, private part included, so the size has to be
// kStrataDevmodeSize and not that of the public part.
HRESULT AddSnapshot(const Build& b) {
  return CapsAddDevmodeSnapshot(b.c, kStrataSchema.snapshot, reinterpret_cast<const BYTE*>(&b.p->devmode),
                                kStrataDevmodeSize);
}

// Offers the model's papers and, on the way, settles the imageable size that AddImageable writes
// later. A paper that fails does not stop the others; the last failure is returned.
HRESULT AddPageMediaSize(const Build& b) {
  ComPtr<IXMLDOMElement> feature;
  const HRESULT created = CapsAddPickOne(b.c, kStrataSchema.mediaSize, feature.ReleaseAndGetAddressOf());
  StrataPtProvider* p = b.p;
  // Without a printer handle or its level 2 info the step ends in E_FAIL, which ends the whole
  // build.
  const ze::GlobalBlock info(p->printer ? AllocPrinterInfo(p->printer, 2) : nullptr);
  if (!info) return E_FAIL;
  // The custom size and display unit come from the printer's DEVMODE, only
  // from a whole one of this driver and model.
  WORD customWidth = 0, customLength = 0;
  BOOL inch = FALSE;
  const DEVMODEW* printerDm = static_cast<const PRINTER_INFO_2W*>(info.get())->pDevMode;
  if (printerDm && IsOwnStrataDevmode(printerDm, ze::spooler::DevmodeSize(printerDm))) {
    const auto* own = reinterpret_cast<const StrataDevmode*>(printerDm);
    WCHAR theirs[32] = {}, ours[32] = {};
    own->modelName.copy(theirs, 32);
    p->devmode.modelName.copy(ours, 32);
    // A DEVMODE of another model would bring a custom size that need not fit this one; the custom
    // size then stays 0 x 0 and the unit metric.
    if (ze::EqualsNoCase(std::u16string_view(theirs), std::u16string_view(ours))) {
      customWidth = static_cast<WORD>(own->customWidth.get());
      customLength = static_cast<WORD>(own->customLength.get());
      inch = own->dispType.get() == 1;
    }
  }
  const StrataDevmode& bound = p->devmode;
  // Any value but 1 counts as landscape, an unset 0 included.
  const bool boundLandscape = bound.pub.dmOrientation.get() != 1;
  const bool ticketLandscape = p->ticketOrientation == 2;
  // Without a model: the working DEVMODE's own paper.
  WORD basis[2] = {static_cast<WORD>(boundLandscape ? bound.pub.dmPaperLength.get() : bound.pub.dmPaperWidth.get()),
                   static_cast<WORD>(boundLandscape ? bound.pub.dmPaperWidth.get() : bound.pub.dmPaperLength.get())};
  bool ticketKept = false;
  HRESULT last = created;
  if (b.caps && SUCCEEDED(created)) {
    // Row 0's size stands in until the loop meets the paper the working DEVMODE is set to.
    StrataGetPaperDimensions(b.caps, 0, basis);
    const bool finisher = b.caps->finisherType.get() & 0x8000;
    const WORD rows = std::min<WORD>(b.caps->papers.count.get(), kMaxPapers);
    for (WORD r = 0; r < rows; ++r) {
      // `caps` is the adjusted copy, so bit 15 tells of the installed finisher and not of what the
      // model record says.
      if (finisher && !(StrataGetPaperSourceMask(b.caps, r) & kFinisherOutputs)) continue;
      WCHAR name[128] = {};
      // Yields the paper id and writes its name in one call. The size is passed in bytes, 256 for
      // the 128 characters, and the last character is then forced to zero.
      const WORD id = StrataFormatPaperSizeName(b.caps, r, name, sizeof name, customWidth, customLength, inch,
                                                static_cast<HMODULE>(const_cast<void*>(b.c.context)));
      name[127] = 0;
      const SchemaNameRecord* row = FindRowByValue(kStrataMediaSizeRows, kStrataMediaSizeRowCount, id);
      // An id without a row has no schema name to write, and `row` is dereferenced below.
      if (id == kHiddenPaper || !row) continue;
      // Declared outside the flag test because `display` may refer to its text until DisplayName
      // is written.
      DisplayText envelope;
      LPCWSTR display = name;
      if (b.caps->flags.get() & kEnvelopeNamesFlag) {
        static constexpr WORD kIds[] = {73, 74, 91, 271};
        // The position in kIds gives the string id: 73 takes 336, 74 takes 337, 91 takes 338 and
        // 271 takes 339.
        for (int i = 0; i < 4; ++i)
          if (id == kIds[i]) display = envelope.Get(b.c, 336 + i);
      }
      WORD size[2] = {};
      // This flag marks the custom paper, whose size comes from the printer's DEVMODE and not from
      // the model's list.
      if (StrataGetPaperSizeFlags(b.caps, r) & 0x1) {
        size[0] = customWidth;
        size[1] = customLength;
      } else {
        StrataGetPaperDimensions(b.caps, r, size);
        // Paper 82 is offered with its longer side as the width: 1480 x 2000 becomes 2000 x 1480.
        if (id == 82 && size[0] < size[1]) std::swap(size[0], size[1]);
      }
      const WORD w = size[0], l = size[1];
      // Turns the size to the DEVMODE's orientation: 2100 x 2970 gives a basis of 2970 x 2100 in
      // landscape.
      if (id == static_cast<WORD>(bound.pub.dmPaperSize.get())) {
        basis[0] = boundLandscape ? l : w;
        basis[1] = boundLandscape ? w : l;
      }
      // The ticket's size is kept only if the printer offers that paper at exactly that size. The
      // provider holds it already turned, so a landscape ticket of 2100 x 2970 has 2970 as its
      // width and is compared with the length.
      if (p->ticketPaper && id == p->ticketPaper && p->imageableWidth == (ticketLandscape ? l : w) &&
          p->imageableLength == (ticketLandscape ? w : l))
        ticketKept = true;
      ComPtr<IXMLDOMElement> option;
      HRESULT hr = SchemaAddOption(b.c.sd, feature.Get(), b.c.Ns(*row), b.c.Name(*row), nullptr,
                                   option.ReleaseAndGetAddressOf());
      // S_FALSE passes SUCCEEDED, so it has to be caught before properties are added.
      if (hr == S_FALSE) continue;  // a paper the model lists twice is offered once
      if (SUCCEEDED(hr))
        hr = CapsAddMediaSizeProperties(b.c, option.Get(), StrataMediaSizeNames(), kStrataSchema.customWidth,
                                        kStrataSchema.customHeight, w, l);
      if (SUCCEEDED(hr))
        hr = SchemaAddPropertyValue(b.c.sd, option.Get(), kKeywordsNs, u"DisplayName", u"string", nullptr, display);
      if (FAILED(hr)) last = hr;
    }
  }
  // No ticket, or one whose paper is not offered: the basis replaces whatever the provider held.
  if (!ticketKept) {
    p->imageableWidth = basis[0];
    p->imageableLength = basis[1];
  }
  return last;
}

// Defines the custom width or height in microns. The model's limits count tenths of a millimetre,
// hence the factor 100: 2970 becomes 297000. Without limits the range is 64 to 297 mm wide and 90
// to 1320.8 mm high; the default stays 210 x 297 mm in either case.
HRESULT AddMediaParameter(const Build& b, bool width) {
  const SizeLimits* limits = b.caps ? StrataGetCustomSizeLimits(b.caps) : nullptr;
  LONG max = width ? 297000 : 1320800, min = width ? 64000 : 90000;
  if (limits) {
    max = LONG{width ? limits->maxWidthMm.get() : limits->maxHeightMm.get()} * 100;
    min = LONG{width ? limits->minWidthMm.get() : limits->minHeightMm.get()} * 100;
  }
  return CapsAddParameterDef(b.c, {width ? kStrataSchema.customWidth : kStrataSchema.customHeight,
                                   ParamType::kInteger, u"microns", 1, max, min, width ? u"210000" : u"297000",
                                   u"Optional"});
}

// One option per distinct row the quality slots name, in slot order.
HRESULT AddResolution(const Build& b) {
  if (!b.c.Named(kStrataSchema.resolution)) return E_INVALIDARG;
  DisplayText d;
  ComPtr<IXMLDOMElement> feature;
  HRESULT hr = SchemaAddFeatureWithName(b.c.sd, b.c.Ns(kStrataSchema.resolution), b.c.Name(kStrataSchema.resolution),
                                        d.Get(b.c, kStrataSchema.resolution.display), feature.ReleaseAndGetAddressOf());
  // One place per quality slot, so the four slots cannot overrun it.
  LONG offered[4];
  int count = 0;
  for (int slot = 0; SUCCEEDED(hr) && b.caps && slot < 4; ++slot) {
    LONG row = b.caps->qualityTypes[slot].get();
    // A slot without a row is passed over: the slots after it are the
    // model's qualities all the same (the DEVMODE may hold them).
    if (row < 0) continue;
    // Slots 1, 2, 1, -1 thus offer rows 3, 2 and 1; unchanged, slot 0 would repeat slot 2. SlotRow
    // in the ticket conversion applies the same rule, and the two must agree.
    if (slot == 0 && row == 1 && b.caps->qualityTypes[2].get() == 1) row = 3;
    if (row >= static_cast<LONG>(kStrataResolutionOptionCount) || !kStrataResolutionOptions[row].name) continue;
    if (std::find(offered, offered + count, row) != offered + count) continue;
    offered[count++] = row;
    hr = CapsAddResolutionOption(b.c, feature.Get(), kResolutionNames, StrataSchemaName(kStrataNsPrivate),
                                 kStrataResolutionOptions[row]);
  }
  return hr;
}

// Relies on AddPageMediaSize having run, since that step decides the two lengths.
HRESULT AddImageable(const Build& b) {
  return CapsAddImageableSize(b.c, kStrataSchema.imageable, b.p->imageableWidth, b.p->imageableLength);
}

// Sources 7 first, then the model's others it has: 258 with the further
// feeder, 259 to 262 with that many optional trays.
HRESULT AddInputBin(const Build& b) {
  ComPtr<IXMLDOMElement> feature;
  HRESULT hr = CapsAddPickOne(b.c, kStrataSchema.inputBin, feature.ReleaseAndGetAddressOf());
  if (!b.caps) return hr;
  const WORD options = b.p->sourceOptions;
  const int trays = options & 0xFF;
  const WORD count = std::min<WORD>(b.caps->sources.count.get(), kMaxListEntries);
  // Two passes over the same list put source 7 first wherever the model lists it.
  for (int pass = 0; pass < 2; ++pass) {
    for (WORD i = 0; SUCCEEDED(hr) && i < count; ++i) {
      const StrataSourceRow& source = StrataSourceRowAt(b.caps->sources.rows[i].get());
      const SHORT id = source.id.get();
      if ((id == 7) != (pass == 0)) continue;
      if (id == 258 && !(options & 0x100)) continue;
      // Source 261 needs three trays: with two, 2 < 261 - 258 leaves it out.
      if (id >= 259 && id <= 262 && trays < id - 258) continue;
      const SchemaNameRecord* row = FindRowByValue(kStrataInputBinRows, kStrataInputBinRowCount, id);
      WCHAR name[32] = {};
      source.name.copy(name, 32);
      // A source without a row is written under the first row's schema name but keeps its own
      // display name.
      hr = CapsAddRowOption(b.c, feature.Get(), row ? *row : kStrataInputBinRows[0], name);
    }
  }
  if (SUCCEEDED(hr) && (b.caps->flags.get() & kCapA3Printer))
    hr = CapsAddParameterDef(b.c, {kStrataSchema.longEdgeFeed, ParamType::kInteger, u"microns", 1, 1, 0, u"1",
                                   u"Conditional"});
  return hr;
}

// Without a model the feature has no options. A media type without a row takes the first row's
// schema name with its own display text.
HRESULT AddMediaType(const Build& b) {
  ComPtr<IXMLDOMElement> feature;
  HRESULT hr = CapsAddPickOne(b.c, kStrataSchema.mediaType, feature.ReleaseAndGetAddressOf());
  const LONG count = b.caps ? std::min<LONG>(b.caps->media.count.get(), kMaxListEntries) : 0;
  for (LONG i = 0; SUCCEEDED(hr) && i < count; ++i) {
    const SchemaNameRecord* row =
        FindRowByValue(kStrataMediaTypeRows, kStrataMediaTypeRowCount, StrataGetMediaTypeId(b.caps, i));
    DisplayText d;
    hr = CapsAddRowOption(b.c, feature.Get(), row ? *row : kStrataMediaTypeRows[0],
                          d.Get(b.c, StrataGetMediaTypeNameId(b.caps, i)));
  }
  return hr;
}

HRESULT AddDuplex(const Build& b) {
  ComPtr<IXMLDOMElement> feature;
  HRESULT hr = CapsAddPickOne(b.c, kStrataSchema.duplex, feature.ReleaseAndGetAddressOf());
  // Without the duplex unit just the first row, one-sided, is offered.
  const size_t rows = (b.p->deviceOptions & 0x8) ? kStrataDuplexRowCount : 1;
  for (size_t i = 0; SUCCEEDED(hr) && i < rows; ++i) {
    DisplayText d;
    hr = CapsAddRowOption(b.c, feature.Get(), kStrataDuplexRows[i], d.Get(b.c, kStrataDuplexRows[i].display));
  }
  return hr;
}

}  // namespace

// Notes the ticket's paper and orientation in the provider, then builds as without a ticket.
// Attach failures other than a format error, a null ticket among them, merely leave the paper
// unset.
HRESULT BuildStrataPrintCapabilitiesForTicket(StrataPtProvider* p, IXMLDOMDocument2* ticket, IXMLDOMDocument2* doc) {
  SchemaDoc sd;
  const HRESULT attached = ticket ? SchemaDocAttach(&sd, ticket, {.root = kPrintTicketRoot}) : E_INVALIDARG;
  if (attached == E_PRINTTICKET_FORMAT) return attached;  // a document that is no ticket says nothing of its paper
  if (SUCCEEDED(attached)) {
    SchemaDocHold hold(sd);
    const VocabDoc v{&sd, StrataSchemaName};
    TicketPaper paper;
    if (TicketReadPageMediaSize(v, StrataMediaSizeNames(), &paper)) {
      p->ticketPaper = paper.paperId;
      const WORD w = static_cast<WORD>(paper.width), l = static_cast<WORD>(paper.length);
      // A result other than 1, including 0 for no orientation read, is taken as landscape.
      const bool portrait = TicketReadOrientation(v, kStrataSchema.orientation, kStrataSchema.orientationRows[1]) == 1;
      p->ticketOrientation = portrait ? 1 : 2;
      p->imageableWidth = portrait ? w : l;
      p->imageableLength = portrait ? l : w;
    }
  }
  return BuildStrataPrintCapabilities(p, doc);
}

// Adjusts a copy of the model record, loads the model's texts, then runs the steps in order until
// one fails.
HRESULT BuildStrataPrintCapabilities(StrataPtProvider* p, IXMLDOMDocument2* doc) {
  if (!doc) return E_INVALIDARG;
  p->FindModel();
  // The record as this printer has it: bit 15 of the finisher word is the
  // installed finisher.
  StrataModelCaps caps{};
  StrataResourceModules modules;
  if (p->model) {
    // The provider's record is const and stays as it is; the copy must outlive the steps, which
    // point to it.
    caps = *p->model;
    const WORD finisher = caps.finisherType.get() & 0x7FFF;
    caps.finisherType.set((p->deviceOptions & 0x1) ? finisher | 0x8000 : finisher);
    WCHAR model[66] = {};
    caps.modelName.copy(model, 66);
    modules = LoadStrataResourceModules(model, false);
    if (modules.strings) {
      StrataLoadAllPaperNames(modules.strings);
      LoadStrataSourceNames(modules.strings);
      LoadExtraPaperSourceNames(modules.strings);
    }
  }
  SchemaDoc sd;
  HRESULT hr = SchemaDocAttach(&sd, doc, {.root = kPrintCapabilitiesRoot});
  if (FAILED(hr)) hr = E_INVALIDARG;
  if (SUCCEEDED(hr)) {
    Build b{p, CapsDoc{{&sd, StrataSchemaName}, LoadText, modules.strings}, p->model ? &caps : nullptr};
    // AddPageMediaSize has to stay ahead of AddImageable, which reads the size it leaves behind.
    HRESULT (*const steps[])(const Build&) = {
        AddSnapshot,
        AddPageMediaSize,
        [](const Build& x) { return AddMediaParameter(x, true); },
        [](const Build& x) { return AddMediaParameter(x, false); },
        AddResolution,
        AddImageable,
        AddInputBin,
        AddMediaType,
        AddDuplex,
        [](const Build& x) {
          return CapsAddDriverJobSettings(x.c, kStrataSchema, x.caps && (x.caps->flags.get() & kCapMonochrome));
        },
    };
    for (auto step : steps) {
      hr = step(b);
      // What earlier steps added stays in the document, which GetPrintCapabilities hands out even
      // on failure.
      if (FAILED(hr)) break;
    }
    SchemaDocRelease(&sd);
  }
  // Freed after the steps, because LoadText reads from the string module while they run.
  FreeStrataResourceModules(modules);
  return FAILED(hr) ? hr : S_OK;
}

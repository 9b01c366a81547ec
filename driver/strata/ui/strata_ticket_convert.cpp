// The Strata PrintTicket provider's two conversions: a DEVMODE's settings
// written into a ticket, and a ticket read back into a new DEVMODE. Names
// and values come from the Strata keyword tables only.

#include <algorithm>
#include <cstring>
#include <string>

#include "driver/strata/modeldata/strata_lookups.h"
#include "driver/strata/ui/strata_pt_provider.h"
#include "driver/strata/ui/strata_schema_names.h"
#include "platform/memory/memory.h"
#include "platform/spooler/spooler.h"

using namespace printschema;

namespace {

constexpr WORD kDuplexUnit = 0x8;
constexpr size_t kLastRow = kStrataResolutionOptionCount - 1;

// The row of a quality slot; slot 0 holding row 1 is row 3 when slot 2
// holds row 1 as well.
LONG SlotRow(const StrataModelCaps* caps, int slot) {
  const LONG row = caps->qualityTypes[slot].get();
  if (slot == 0 && row == 1 && caps->qualityTypes[2].get() == 1) return 3;
  return row;
}

bool NamedRow(LONG row) { return row >= 0 && row <= static_cast<LONG>(kLastRow) && kStrataResolutionOptions[row].name; }

// The first offered slot whose quality resolves to `dpi`, or -1.
int SlotOfDpi(const StrataModelCaps* caps, LONG dpi) {
  for (int s = 0; s < 4; ++s)
    if (caps->qualityTypes[s].get() >= 0 && StrataResolveResolution(caps, s - 4) == dpi) return s;
  return -1;
}

LONG ResolutionRowOf(const StrataModelCaps* caps, SHORT quality) {
  if (!caps) return 0;
  int slot = -1;
  if (quality < 0)
    slot = quality >= -4 ? quality + 4 : -1;
  else
    slot = SlotOfDpi(caps, quality);
  if (slot >= 0 && NamedRow(SlotRow(caps, slot))) return SlotRow(caps, slot);
  // The model's default quality decides; a dpi default picks the slot of
  // that dpi (the quality asked for has no slot by now).
  const SHORT d = StrataGetDefaultResolution(caps);
  slot = d < 0 ? d + 4 : SlotOfDpi(caps, d);
  if (slot < 0 || slot > 3) slot = 1;
  const LONG row = SlotRow(caps, slot);
  // A row without an option (4, 6) has no name to write either.
  return NamedRow(row) ? row : 0;
}

// The caller's DEVMODE read as a Strata one: its public part as far as it
// has one, and its private part only when it is a whole one of this driver;
// every other byte zero.
void ReadCallerDevmode(ULONG size, const DEVMODEW* in, StrataDevmode* out) {
  std::memset(out, 0, sizeof *out);
  size_t pub = std::min<size_t>(size, sizeof(DEVMODEW));
  if (pub >= offsetof(DEVMODEW, dmFields)) pub = std::min<size_t>(pub, in->dmSize.get());
  std::memcpy(out, in, pub);
  if (IsOwnStrataDevmode(in, size)) std::memcpy(out, in, sizeof *out);
}

VocabDoc Vocab(SchemaDoc* sd) { return VocabDoc{sd, StrataSchemaName}; }

constexpr ResolutionNames kResolutionNames = ResolutionNamesOf(kStrataSchema);
constexpr OutputColorNames kOutputColorNames = OutputColorNamesOf(kStrataSchema);
constexpr ScalingNames kScalingNames = ScalingNamesOf(kStrataSchema);

// The paper of a name no row has, by the size the option gives: the first
// model paper of that size (either way round, within a millimetre) that
// has an option name; else the custom size.
WORD PaperOfSize(const StrataModelCaps* caps, SHORT width, SHORT length) {
  constexpr WORD kCustomSize = 256;
  auto near = [](int a, int b) { return a - b <= 10 && b - a <= 10; };
  for (LONG r = 0; caps && r < std::min<LONG>(caps->papers.count.get(), kMaxPapers); ++r) {
    WORD size[2] = {};
    const WORD id = StrataGetPaperSizeId(caps, r);
    if (!StrataGetPaperDimensions(caps, r, size) ||
        !FindRowByValue(kStrataMediaSizeRows, kStrataMediaSizeRowCount, id))
      continue;
    if ((near(size[0], width) && near(size[1], length)) || (near(size[0], length) && near(size[1], width))) return id;
  }
  return kCustomSize;
}

}  // namespace

MediaSizeNames StrataMediaSizeNames() {
  return {kStrataSchema.mediaSize, kStrataMediaSizeRows, kStrataMediaSizeRowCount, kStrataSchema.mediaWidth,
          kStrataSchema.mediaHeight};
}

HRESULT DevmodeToTicket(StrataPtProvider* p, ULONG size, const DEVMODEW* in, IXMLDOMDocument2* ticket) {
  if (!size || !in || !ticket) return E_INVALIDARG;
  p->FindModel();
  StrataDevmode d;
  ReadCallerDevmode(size, in, &d);
  SchemaDoc sd;
  HRESULT hr = SchemaDocAttach(&sd, ticket, {.root = kPrintTicketRoot});
  if (FAILED(hr)) return hr;
  SchemaDocHold hold(sd);
  const VocabDoc v = Vocab(&sd);
  const DEVMODEW& pub = d.pub;
  LPCWSTR priv = StrataSchemaName(kStrataNsPrivate);

  hr = TicketWritePageMediaSize(v, StrataMediaSizeNames(), priv, pub.dmPaperSize.get(), pub.dmPaperWidth.get(),
                                pub.dmPaperLength.get());
  if (FAILED(hr)) return hr;
  {
    const SchemaNameRecord* row =
        FindRowByValue(kStrataInputBinRows, kStrataInputBinRowCount, pub.dmDefaultSource.get());
    hr = TicketWriteRowOption(v, kStrataSchema.inputBin, row ? *row : kStrataInputBinRows[0]);
    if (FAILED(hr)) return hr;
  }
  {
    const SchemaNameRecord* row = FindRowByValue(kStrataMediaTypeRows, kStrataMediaTypeRowCount, d.mediaType.get());
    hr = TicketWriteRowOption(v, kStrataSchema.mediaType, row ? *row : kStrataMediaTypeRows[0]);
    if (FAILED(hr)) return hr;
  }
  {
    // Duplex only with the unit the printer has; booklet prints short-edge.
    const SchemaNameRecord* row = &kStrataDuplexRows[0];
    if (p->deviceOptions & kDuplexUnit) {
      const SHORT duplex = pub.dmDuplex.get();
      if (d.dwFinishingMode.get() == 1)
        row = &kStrataDuplexRows[2];
      else if (duplex >= 1 && duplex <= 5)
        row = &kStrataDuplexRows[duplex - 1];
    }
    hr = TicketWriteRowOption(v, kStrataSchema.duplex, *row);
    if (FAILED(hr)) return hr;
  }
  hr = TicketWriteResolution(v, kResolutionNames, priv,
                             kStrataResolutionOptions[ResolutionRowOf(p->model, pub.dmPrintQuality.get())]);
  if (FAILED(hr)) return hr;
  // A monochrome model prints grey whatever the DEVMODE says, and offers nothing else.
  const bool monochrome = p->model && (p->model->flags.get() & kCapMonochrome);
  hr = TicketWriteJobSettings(v,
                              {kStrataSchema.collate, kStrataSchema.collateRows, kStrataSchema.copies,
                               kStrataSchema.orientation, kStrataSchema.orientationRows, kScalingNames, kOutputColorNames},
                              {d.collate.get() == 1, pub.dmCopies.get(), pub.dmOrientation.get() == 2,
                               pub.dmScale.get(), pub.dmColor.get() == 1 || monochrome});
  // The whole DEVMODE goes along: the settings no feature names (layout,
  // watermark, overlays) come back with the ticket.
  if (SUCCEEDED(hr)) hr = TicketWriteSnapshot(v, kStrataSchema.snapshot, reinterpret_cast<const BYTE*>(&d), sizeof d);
  return FAILED(hr) ? hr : 1;
}

namespace {

// The snapshot decoded into a zeroed scratch DEVMODE, never past it, with
// the printer's installed options, merged by the DEVMODE rules (which take
// the private part only from a whole DEVMODE of this model).
void MergeSnapshot(const StrataPtProvider* p, const VocabDoc& v, StrataDevmode* out) {
  StrataDevmode scratch;
  std::memset(&scratch, 0, sizeof scratch);
  const DWORD bytes = TicketReadSnapshot(v, kStrataSchema.snapshot, reinterpret_cast<BYTE*>(&scratch), sizeof scratch);
  if (bytes < offsetof(DEVMODEW, dmFields)) return;
  scratch.installedOptions.set(p->deviceOptions);
  scratch.sourceOption.set(p->sourceOptions);
  MergeStrataDevmode(out, &scratch, bytes);
}

}  // namespace

HRESULT TicketToDevmode(StrataPtProvider* p, IXMLDOMDocument2* ticket, ULONG inSize, const DEVMODEW* in,
                        ULONG* outSize, DEVMODEW** out) {
  if (out) *out = nullptr;
  if (!ticket || !inSize || !in || !outSize || !out) return E_INVALIDARG;
  p->FindModel();
  ze::GlobalBlock owner(GlobalAlloc(GPTR, kStrataDevmodeSize));
  if (!owner) return E_OUTOFMEMORY;
  auto* block = static_cast<StrataDevmode*>(owner.get());
  std::memcpy(block, in, std::min<size_t>(inSize, kStrataDevmodeSize));
  SchemaDoc sd;
  HRESULT hr = SchemaDocAttach(&sd, ticket, {.root = kPrintTicketRoot});
  if (FAILED(hr)) {
    return hr;
  }
  SchemaDocHold hold(sd);
  const VocabDoc v = Vocab(&sd);
  StrataDevmode& d = *block;
  DEVMODEW& pub = d.pub;
  MergeSnapshot(p, v, block);

  TicketPaper paper;
  if (TicketReadPageMediaSize(v, StrataMediaSizeNames(), &paper)) {
    // A name of no row: the paper of its size, not Letter with another size.
    if (!paper.named && paper.haveWidth && paper.haveLength) paper.paperId = PaperOfSize(p->model, paper.width, paper.length);
    pub.dmPaperSize.set(static_cast<SHORT>(paper.paperId));
    if (paper.haveWidth) pub.dmPaperWidth.set(paper.width);
    if (paper.haveLength) pub.dmPaperLength.set(paper.length);
  }
  std::u16string local;
  if (TicketFeatureOption(v, kStrataSchema.inputBin, &local)) {
    const SchemaNameRecord* row = FindRowByName(StrataSchemaName, kStrataInputBinRows, kStrataInputBinRowCount, local.c_str());
    pub.dmDefaultSource.set(static_cast<SHORT>(row ? row->value : 7));
  }
  if (TicketFeatureOption(v, kStrataSchema.mediaType, &local)) {
    const SchemaNameRecord* row =
        FindRowByName(StrataSchemaName, kStrataMediaTypeRows, kStrataMediaTypeRowCount, local.c_str());
    d.mediaType.set(static_cast<SHORT>(row ? row->value : 0));
  }
  if (TicketFeatureOption(v, kStrataSchema.duplex, &local))
    if (const SchemaNameRecord* row =
            FindRowByName(StrataSchemaName, kStrataDuplexRows, kStrataDuplexRowCount, local.c_str()))
      pub.dmDuplex.set(static_cast<SHORT>(row->value));
  if (p->model && TicketFeatureOption(v, kStrataSchema.resolution, &local)) {
    const auto& q = p->model->qualityTypes;
    const LONG slots[4] = {q[0].get(), q[1].get(), q[2].get(), q[3].get()};
    const LONG row =
        FindResolutionOption(StrataSchemaName, kStrataResolutionOptions, kStrataResolutionOptionCount, local.c_str());
    const SHORT quality = QualityOfResolutionRow(row, slots);
    pub.dmPrintQuality.set(quality);
  }
  if (TicketFeatureOption(v, kStrataSchema.collate, &local))
    d.collate.set(local == StrataSchemaName(kStrataSchema.collateRows[1].name) ? 1 : 0);
  LONG number = 0;
  // A 16-bit field keeps the low half, as the field is read elsewhere.
  if (TicketParameterInteger(v, kStrataSchema.copies, &number)) pub.dmCopies.set(static_cast<SHORT>(number));
  if (const int orientation = TicketReadOrientation(v, kStrataSchema.orientation, kStrataSchema.orientationRows[1]))
    pub.dmOrientation.set(static_cast<SHORT>(orientation));
  if (TicketReadScale(v, kScalingNames, &number)) pub.dmScale.set(static_cast<SHORT>(number));
  if (const int colour = TicketReadOutputColor(v, kOutputColorNames)) pub.dmColor.set(static_cast<SHORT>(colour));
  *outSize = kStrataDevmodeSize;
  *out = &static_cast<StrataDevmode*>(owner.release())->pub;
  return 1;
}

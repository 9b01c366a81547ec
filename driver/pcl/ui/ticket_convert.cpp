// The PrintTicket provider's two conversions: a DEVMODE's settings written
// into a ticket, and a ticket read back into a new DEVMODE. Names and
// values come from the keyword tables only.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "driver/core/devmode_merge.h"
#include "driver/core/lookups.h"
#include "driver/pcl/ui/pt_provider.h"
#include "driver/pcl/ui/schema_names.h"
#include "platform/memory/memory.h"
#include "platform/spooler/spooler.h"

using namespace printschema;

namespace {

VocabDoc Vocab(SchemaDoc* sd) { return VocabDoc{sd, SchemaName}; }

constexpr ScalingNames kScalingNames = ScalingNamesOf(kPclSchema);
constexpr OutputColorNames kOutputColorNames = OutputColorNamesOf(kPclSchema);

// The paper of a name no row has, by the size the option gives: the first
// model paper of that size (either way round, within a millimetre) that
// has an option name; else the custom size.
WORD PaperOfSize(const ModelCaps* caps, SHORT width, SHORT length) {
  constexpr WORD kCustomSize = 256;
  auto near = [](int a, int b) { return a - b <= 10 && b - a <= 10; };
  for (LONG i = 0; caps && i < caps->papers.count.get(); ++i) {
    WORD size[2] = {};
    const WORD id = GetPaperSizeId(caps, i);
    if (!GetPaperDimensions(caps, i, size) || !FindRowByValue(kMediaSizeRows, kMediaSizeRowCount, id)) continue;
    if ((near(size[0], width) && near(size[1], length)) || (near(size[0], length) && near(size[1], width))) return id;
  }
  return kCustomSize;
}

// The row of a quality slot; slot 0 holding row 1 is row 3 when slot 2
// holds row 1 as well.
LONG SlotRow(const ModelCaps* caps, int slot) {
  const LONG row = caps->qualityRows[slot].get();
  if (slot == 0 && row == 1 && caps->qualityRows[2].get() == 1) return 3;
  return row;
}

bool NamedRow(LONG row) {
  return row >= 0 && row <= kLastQualityRow && kResolutionOptions[row].name != 0;
}

// The first level from -4 to -1 whose resolution is `dpi`, as a slot.
int SlotOfDpi(const ModelCaps* caps, LONG dpi) {
  for (SHORT v = -4; v <= -1; ++v) {
    SHORT q = v;
    if (ResolveResolution(caps, &q) == dpi) return v + 4;
  }
  return -1;
}

LONG ResolutionRowOf(const ModelCaps* caps, const DriverDevmode& d) {
  if (!caps) return 0;
  const SHORT quality = d.pub.dmPrintQuality.get();
  if (quality < -4) return 0;
  int slot = -1;
  if (quality < 0) {
    slot = quality + 4;
  } else if (quality > 0) {
    slot = SlotOfDpi(caps, quality);
    const SHORT ui = d.uiQuality.get();
    if (slot >= 0 && ui >= -4 && ui <= -1) slot = ui + 4;
  }
  if (slot >= 0 && NamedRow(SlotRow(caps, slot))) return SlotRow(caps, slot);
  const SHORT fallback = GetDefaultResolution(caps);
  slot = fallback < 0 ? fallback + 4 : SlotOfDpi(caps, fallback);
  if (slot < 0 || slot > 3) slot = 1;
  const LONG row = SlotRow(caps, slot);
  // A row without an option (4, 6) has no name to write either.
  return NamedRow(row) ? row : 0;
}

// A caller's DEVMODE of any size, completed from the bound DEVMODE: its
// public and private parts as far as it has them, over the bound one.
bool CompleteDevmode(const PTProvider* p, ULONG size, const DEVMODEW* in, DriverDevmode* out) {
  *out = p->devmode;
  const size_t given = std::min<size_t>(size, 0xFFFF * 2);
  if (given < offsetof(DEVMODEW, dmFields)) return false;
  std::vector<BYTE> padded(reinterpret_cast<const BYTE*>(in), reinterpret_cast<const BYTE*>(in) + given);
  const DWORD declared = ze::spooler::DevmodeSize(reinterpret_cast<const DEVMODEW*>(padded.data()));
  if (padded.size() < declared) padded.resize(declared, 0);  // bytes it claims and lacks read as zero
  auto* src = reinterpret_cast<DEVMODEW*>(padded.data());
  // Another driver's private part means nothing here: its public part alone.
  if (src->dmDriverVersion.get() != kDriverDevmodeVersion || src->dmSize.get() != sizeof(DEVMODEW))
    src->dmDriverExtra.set(0);
  return ConvertDevmodeCopy(src, &out->pub) >= 0;
}

}  // namespace

bool ReadTicketPaper(SchemaDoc* sd, TicketPaper* paper) {
  return TicketReadPageMediaSize(Vocab(sd), {kPclSchema.mediaSize, kMediaSizeRows, kMediaSizeRowCount, kPclSchema.mediaWidth,
                                             kPclSchema.mediaHeight},
                                 paper);
}

int ReadTicketOrientation(SchemaDoc* sd) { return TicketReadOrientation(Vocab(sd), kPclSchema.orientation, kPclSchema.orientationRows[1]); }

HRESULT DevmodeToTicket(PTProvider* p, ULONG size, const DEVMODEW* in, IXMLDOMDocument2* ticket) {
  if (!size || !in || !ticket) return E_INVALIDARG;
  p->FindModel();
  DriverDevmode d;
  if (!CompleteDevmode(p, size, in, &d)) return E_INVALIDARG;
  SchemaDoc sd;
  HRESULT hr = SchemaDocAttach(&sd, ticket, {.root = kPrintTicketRoot});
  if (FAILED(hr)) return hr;
  SchemaDocHold hold(sd);
  const VocabDoc v = Vocab(&sd);
  const DEVMODEW& pub = d.pub;

  hr = TicketWritePageMediaSize(v, {kPclSchema.mediaSize, kMediaSizeRows, kMediaSizeRowCount, kPclSchema.mediaWidth,
                                    kPclSchema.mediaHeight},
                                SchemaName(kNsPrivate), pub.dmPaperSize.get(), pub.dmPaperWidth.get(),
                                pub.dmPaperLength.get());
  if (FAILED(hr)) return hr;
  // Input bin.
  {
    const SHORT source = pub.dmDefaultSource.get();
    const SchemaNameRecord* row = FindRowByValue(kInputBinRows, kInputBinRowCount, source);
    if (!row) row = &kInputBinRows[0];
    ComPtr<IXMLDOMElement> option;
    hr = TicketWriteRowOption(v, kPclSchema.inputBin, *row, option.ReleaseAndGetAddressOf());
    if (SUCCEEDED(hr) && row->value == 4) {
      hr = SchemaAddScoredPropertyValue(&sd, option.Get(), v.Ns(kPclSchema.feedType), v.Name(kPclSchema.feedType),
                                        u"QName", SchemaName(kNsKeywords), v.Name(kInputBinRows[1]));
      // The long-edge feed is a parameter of the A3 models' capabilities
      // alone: elsewhere it would name what the printer does not define.
      if (SUCCEEDED(hr) && p->model && (p->model->flags.get() & kCapA3Printer))
        hr = SchemaAddParameterInit(&sd, v.Ns(kPclSchema.longEdgeFeed), v.Name(kPclSchema.longEdgeFeed),
                                    (d.paperFeed.get() & 0x2) ? u"1" : u"0");
    }
    if (FAILED(hr)) return hr;
  }
  // Media type.
  {
    const SchemaNameRecord* row = FindRowByValue(kMediaTypeRows, kMediaTypeRowCount, d.mediaType);
    hr = TicketWriteRowOption(v, kPclSchema.mediaType, row ? *row : kMediaTypeRows[0]);
    if (FAILED(hr)) return hr;
  }
  // Duplex: the installed options' duplex unit is the value 0x8.
  {
    const SchemaNameRecord* row = &kDuplexRows[0];
    if (d.installedOptions.get() & kOptDuplexUnit) {
      const SHORT duplex = pub.dmDuplex.get();
      if (d.layoutMode.get() == 1)
        row = &kDuplexRows[2];
      else if (duplex >= 1 && duplex <= 3)
        row = &kDuplexRows[duplex - 1];
    }
    hr = TicketWriteRowOption(v, kPclSchema.duplex, *row);
    if (FAILED(hr)) return hr;
  }
  hr = TicketWriteResolution(v, ResolutionNamesOf(kPclSchema),
                             SchemaName(kNsPrivate), kResolutionOptions[ResolutionRowOf(p->model, d)]);
  if (FAILED(hr)) return hr;
  // A monochrome model prints grey whatever the DEVMODE says, and offers nothing else.
  const bool monochrome = p->model && (p->model->flags.get() & kCapMonochrome);
  hr = TicketWriteJobSettings(v, {kPclSchema.collate, kPclSchema.collateRows, kPclSchema.copies, kPclSchema.orientation, kPclSchema.orientationRows,
                                  kScalingNames, kOutputColorNames},
                              {d.driverCollate.get() == 1, pub.dmCopies.get(), pub.dmOrientation.get() == 2,
                               pub.dmScale.get(), pub.dmColor.get() == 1 || monochrome});
  // The whole DEVMODE goes along: the settings no feature names (layout,
  // watermark, the job's own texts) come back with the ticket.
  if (SUCCEEDED(hr)) hr = TicketWriteSnapshot(v, kPclSchema.snapshot, d.bytes(), kDriverDevmodeSize);
  return FAILED(hr) ? hr : 1;
}

namespace {

// The snapshot's DEVMODE merged into the output; skipped when there is
// none or it holds less than a whole driver DEVMODE. Its header is trusted
// only within its first 4424 bytes.
void MergeSnapshot(PTProvider* p, const VocabDoc& v, DriverDevmode* out) {
  DriverDevmode snapshot;
  if (TicketReadSnapshot(v, kPclSchema.snapshot, snapshot.bytes(), kDriverDevmodeSize) < kDriverDevmodeSize) return;
  const WORD publicSize = snapshot.pub.dmSize.get();
  if (publicSize > kDriverDevmodeSize) return;
  if (DWORD{publicSize} + snapshot.pub.dmDriverExtra.get() > kDriverDevmodeSize)
    snapshot.pub.dmDriverExtra.set(static_cast<WORD>(kDriverDevmodeSize - publicSize));
  snapshot.installedOptions.set(p->deviceOptions);
  snapshot.sourceOption.set(p->sourceOptions);
  MergeDevmode(out, &snapshot.pub);
}

}  // namespace

HRESULT TicketToDevmode(PTProvider* p, IXMLDOMDocument2* ticket, ULONG inSize, const DEVMODEW* in, ULONG* outSize,
                        DEVMODEW** out) {
  if (out) *out = nullptr;
  if (!ticket || !inSize || !in || !outSize || !out) return E_INVALIDARG;
  p->FindModel();
  ze::GlobalBlock owner(GlobalAlloc(GPTR, kDriverDevmodeSize));
  if (!owner) return E_OUTOFMEMORY;
  auto* block = static_cast<DriverDevmode*>(owner.get());
  *outSize = kDriverDevmodeSize;
  std::memcpy(block->bytes(), in, std::min<size_t>(inSize, kDriverDevmodeSize));
  SchemaDoc sd;
  HRESULT hr = SchemaDocAttach(&sd, ticket, {.root = kPrintTicketRoot});
  if (FAILED(hr)) {
    *outSize = 0;
    return hr;
  }
  SchemaDocHold hold(sd);
  DriverDevmode& d = *block;
  DEVMODEW& pub = d.pub;
  const VocabDoc v = Vocab(&sd);
  MergeSnapshot(p, v, block);

  TicketPaper paper;
  if (ReadTicketPaper(&sd, &paper)) {
    // A name of no row: the paper of its size, not Letter with another size.
    if (!paper.named && paper.haveWidth && paper.haveLength) paper.paperId = PaperOfSize(p->model, paper.width, paper.length);
    pub.dmPaperSize.set(static_cast<SHORT>(paper.paperId));
    if (paper.haveWidth) pub.dmPaperWidth.set(paper.width);
    if (paper.haveLength) pub.dmPaperLength.set(paper.length);
  }
  std::u16string local;
  if (TicketFeatureOption(v, kPclSchema.inputBin, &local)) {
    const SchemaNameRecord* row = FindRowByName(kInputBinRows, kInputBinRowCount, local.c_str());
    pub.dmDefaultSource.set(static_cast<SHORT>(row ? row->value : 7));
  }
  if (TicketFeatureOption(v, kPclSchema.mediaType, &local)) {
    const SchemaNameRecord* row = FindRowByName(kMediaTypeRows, kMediaTypeRowCount, local.c_str());
    d.mediaType = static_cast<BYTE>(row ? row->value : 0);
    d.zero459 = 0;
  }
  if (TicketFeatureOption(v, kPclSchema.duplex, &local))
    if (const SchemaNameRecord* row = FindRowByName(kDuplexRows, kDuplexRowCount, local.c_str()))
      pub.dmDuplex.set(static_cast<SHORT>(row->value));
  if (p->model && TicketFeatureOption(v, kPclSchema.resolution, &local)) {
    const auto& q = p->model->qualityRows;
    const LONG slots[4] = {q[0].get(), q[1].get(), q[2].get(), q[3].get()};
    const SHORT quality = QualityOfResolutionRow(FindResolutionOption(local.c_str()), slots);
    pub.dmPrintQuality.set(quality);
  }
  if (TicketFeatureOption(v, kPclSchema.collate, &local)) d.driverCollate.set(local == v.Name(kPclSchema.collateRows[1]) ? 1 : 0);
  LONG number = 0;
  // Copies and scale within the limits the capabilities publish.
  if (TicketParameterInteger(v, kPclSchema.copies, &number))
    pub.dmCopies.set(static_cast<SHORT>(std::clamp<LONG>(number, 1, 999)));
  if (const int orientation = TicketReadOrientation(v, kPclSchema.orientation, kPclSchema.orientationRows[1]))
    pub.dmOrientation.set(static_cast<SHORT>(orientation));
  if (TicketReadScale(v, kScalingNames, &number)) pub.dmScale.set(static_cast<SHORT>(std::clamp<LONG>(number, 25, 400)));
  if (const int colour = TicketReadOutputColor(v, kOutputColorNames)) pub.dmColor.set(static_cast<SHORT>(colour));
  *out = &static_cast<DriverDevmode*>(owner.release())->pub;
  return 1;
}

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

struct Build {
  PTProvider* p;
  SchemaDoc* sd;
  HMODULE strings;
  const PRINTER_INFO_2W* printer;  // null when it cannot be read
};

std::u16string Decimal(LONG v) {
  char text[16];
  std::snprintf(text, sizeof text, "%ld", static_cast<long>(v));
  return std::u16string(text, text + std::strlen(text));
}

LPCWSTR Name(const SchemaNameRecord& r) { return SchemaName(r.name); }
LPCWSTR Ns(const SchemaNameRecord& r) { return SchemaName(r.ns); }

// The display text of a string id (at most 255 characters); null for id 0.
struct Display {
  WCHAR text[256] = {};
  LPCWSTR get(const Build& b, DWORD id) {
    if (!id) return nullptr;
    text[0] = 0;
    if (b.strings) LoadResString(b.strings, id, text, 256);
    return text;
  }
};

HRESULT PickOne(const Build& b, const SchemaNameRecord& feature, IXMLDOMElement** out) {
  if (!Name(feature) || !Ns(feature)) return E_INVALIDARG;
  Display d;
  return SchemaAddPickOneFeature(b.sd, Ns(feature), Name(feature), d.get(b, feature.display), out);
}

HRESULT RowOption(const Build& b, IXMLDOMNode* feature, const SchemaNameRecord& row, LPCWSTR display,
                  IXMLDOMElement** out = nullptr) {
  if (!Name(row) || !Ns(row)) return E_INVALIDARG;
  return SchemaAddOption(b.sd, feature, Ns(row), Name(row), display, out);
}

HRESULT Integer(const Build& b, IXMLDOMNode* parent, const SchemaNameRecord& property, LONG value) {
  if (!Name(property) || !Ns(property)) return E_INVALIDARG;
  return SchemaAddScoredPropertyValue(b.sd, parent, Ns(property), Name(property), u"integer", nullptr,
                                      Decimal(value).c_str());
}

enum class ParamType { kInteger, kString };
struct ParamDef {
  const SchemaNameRecord& record;
  ParamType type;
  LPCWSTR unit;
  LONG multiple, max, min;  // max and min: the lengths of a string
  std::u16string defaultText;
  LPCWSTR mandatory;
};

HRESULT AddParameterDef(const Build& b, const ParamDef& def) {
  if (def.type != ParamType::kInteger && def.type != ParamType::kString) return E_INVALIDARG;
  if (!Name(def.record) || !Ns(def.record)) return E_INVALIDARG;
  const bool integer = def.type == ParamType::kInteger;
  LPCWSTR type = integer ? u"integer" : u"string";
  ComPtr<IXMLDOMElement> e;
  HRESULT hr = SchemaAddParameterDef(b.sd, Ns(def.record), Name(def.record), e.ReleaseAndGetAddressOf());
  auto property = [&](LPCWSTR local, LPCWSTR valueType, LPCWSTR valueNs, LPCWSTR text) {
    if (SUCCEEDED(hr)) hr = SchemaAddPropertyValue(b.sd, e.Get(), kFrameworkNs, local, valueType, valueNs, text);
  };
  property(u"DataType", u"QName", kXsdNs, type);
  property(u"UnitType", u"string", nullptr, def.unit);
  if (integer) {
    property(u"Multiple", u"integer", nullptr, Decimal(def.multiple).c_str());
    property(u"MaxValue", u"integer", nullptr, Decimal(def.max).c_str());
    property(u"MinValue", u"integer", nullptr, Decimal(def.min).c_str());
  } else {
    property(u"MaxLength", u"integer", nullptr, Decimal(def.max).c_str());
    property(u"MinLength", u"integer", nullptr, Decimal(def.min).c_str());
  }
  property(u"DefaultValue", type, nullptr, def.defaultText.c_str());
  property(u"Mandatory", u"QName", kKeywordsNs, def.mandatory);
  if (SUCCEEDED(hr) && def.record.display) {
    Display d;
    hr = SchemaAddPropertyValue(b.sd, e.Get(), kKeywordsNs, u"DisplayName", u"string", nullptr, d.get(b, def.record.display));
  }
  return hr;
}

HRESULT PrintCapsAddSnapshotParameter(const Build& b) {
  return AddParameterDef(b, {kSnapshotParameter, ParamType::kString, u"base64", 0, 174760, 0,
                             Base64EncodeW(b.p->devmode.bytes(), kDriverDevmodeSize), u"Conditional"});
}

HRESULT PrintCapsAddMediaSizeFeature(const Build& b) {
  ComPtr<IXMLDOMElement> feature;
  const HRESULT created = PickOne(b, kMediaSizeFeature, feature.ReleaseAndGetAddressOf());
  if (!b.printer) return E_FAIL;
  PTProvider* p = b.p;
  const DEVMODEW& bound = p->devmode.pub;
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
    if (const DEVMODEW* dm = b.printer->pDevMode; dm && ze::spooler::DevmodeSize(dm) >= kDriverDevmodeSize &&
                                                 dm->dmDriverExtra.get() >= kDriverExtra) {
      const auto* own = reinterpret_cast<const DriverDevmode*>(dm);
      sizes = {own->customWidth.get(), own->customLength.get(), own->longPaperWidth.get(), own->longPaperLength.get(),
               own->letterCountry.get()};
    }
    const bool ticketLandscape = p->ticketOrientation == 2;
    for (const ModelPaper& paper : ModelPaperRows(p->model, sizes, b.strings)) {
      const SchemaNameRecord* row = FindRowByValue(kMediaSizeRows, kMediaSizeRowCount, paper.id);
      if (!row) continue;
      const WORD w = static_cast<WORD>(paper.width), l = static_cast<WORD>(paper.length);
      if (paper.id == static_cast<WORD>(bound.dmPaperSize.get())) {
        candidate[0] = boundLandscape ? l : w;
        candidate[1] = boundLandscape ? w : l;
      }
      if (p->ticketPaper && paper.id == p->ticketPaper &&
          p->imageableWidth == (ticketLandscape ? l : w) && p->imageableLength == (ticketLandscape ? w : l))
        ticketKept = true;
      ComPtr<IXMLDOMElement> option;
      HRESULT hr = RowOption(b, feature.Get(), *row, paper.name, option.ReleaseAndGetAddressOf());
      if (SUCCEEDED(hr)) hr = Integer(b, option.Get(), kMediaWidthProperty, LONG{w} * 100);
      if (SUCCEEDED(hr)) hr = Integer(b, option.Get(), kMediaHeightProperty, LONG{l} * 100);
      last = FAILED(hr) ? 1 : 0;
    }
  }
  if (!ticketKept) {
    p->imageableWidth = candidate[0];
    p->imageableLength = candidate[1];
  }
  return last;
}

HRESULT PrintCapsAddMediaParameter(const Build& b, bool width) {
  const SizeLimits* limits = b.p->model ? GetCustomSizeLimits(b.p->model) : nullptr;
  LONG max = width ? 297000 : 1320800, min = width ? 64000 : 90000;
  if (limits) {
    max = LONG{width ? limits->maxWidthMm.get() : limits->maxHeightMm.get()} * 100;
    min = LONG{width ? limits->minWidthMm.get() : limits->minHeightMm.get()} * 100;
  }
  return AddParameterDef(b, {width ? kCustomWidthParameter : kCustomHeightParameter, ParamType::kInteger, u"microns", 1,
                             max, min, width ? u"210000" : u"297000", u"Optional"});
}

HRESULT PrintCapsAddResolutionFeature(const Build& b) {
  if (!Name(kResolutionFeature) || !Ns(kResolutionFeature)) return E_INVALIDARG;
  Display d;
  ComPtr<IXMLDOMElement> feature;
  HRESULT hr = SchemaAddFeatureWithName(b.sd, Ns(kResolutionFeature), Name(kResolutionFeature),
                                        d.get(b, kResolutionFeature.display), feature.ReleaseAndGetAddressOf());
  const ModelCaps* caps = b.p->model;
  for (int slot = 0; SUCCEEDED(hr) && caps && slot < 4; ++slot) {
    LONG row = caps->qualityRows[slot].get();
    if (row < 0) break;
    if (slot == 0 && row == 1 && caps->qualityRows[2].get() == 1) row = 3;
    if (row > kLastQualityRow || !kResolutionOptions[row].name) continue;
    const ResolutionOption& r = kResolutionOptions[row];
    if (!SchemaName(r.name) || !SchemaName(kNsPrivate)) return E_INVALIDARG;
    Display text;
    ComPtr<IXMLDOMElement> option;
    hr = SchemaAddOption(b.sd, feature.Get(), SchemaName(kNsPrivate), SchemaName(r.name), text.get(b, r.display),
                         option.ReleaseAndGetAddressOf());
    if (SUCCEEDED(hr)) hr = Integer(b, option.Get(), kResolutionXProperty, r.x);
    if (SUCCEEDED(hr)) hr = Integer(b, option.Get(), kResolutionYProperty, r.y);
    if (SUCCEEDED(hr)) hr = Integer(b, option.Get(), kLevelProperty, r.level);
  }
  return hr;
}

// The imageable size kept by the media sizes, with margins of 4233 microns.
HRESULT PrintCapsAddImageableSize(const Build& b) {
  if (!Name(kImageableSizeProperty)) return E_INVALIDARG;
  const LONG width = LONG{b.p->imageableWidth} * 100, length = LONG{b.p->imageableLength} * 100;
  ComPtr<IXMLDOMElement> size, area;
  HRESULT hr = SchemaCreateElement(b.sd, b.sd->root, kProperty, SchemaName(kNsKeywords), Name(kImageableSizeProperty),
                                   size.ReleaseAndGetAddressOf());
  auto value = [&](IXMLDOMElement* parent, DWORD name, LONG v) {
    if (SUCCEEDED(hr))
      hr = SchemaName(name) ? SchemaAddPropertyValue(b.sd, parent, SchemaName(kNsKeywords), SchemaName(name), u"integer",
                                                     nullptr, Decimal(v).c_str())
                            : E_INVALIDARG;
  };
  value(size.Get(), 108, width);
  value(size.Get(), 109, length);
  if (SUCCEEDED(hr))
    hr = SchemaName(110) ? SchemaCreateElement(b.sd, size.Get(), kProperty, SchemaName(kNsKeywords), SchemaName(110),
                                               area.ReleaseAndGetAddressOf())
                         : E_INVALIDARG;
  value(area.Get(), 111, 4233);
  value(area.Get(), 112, 4233);
  value(area.Get(), 113, width - 8466);
  value(area.Get(), 114, length - 8466);
  return hr;
}

HRESULT PrintCapsAddInputBinFeature(const Build& b) {
  ComPtr<IXMLDOMElement> feature;
  HRESULT hr = PickOne(b, kInputBinFeature, feature.ReleaseAndGetAddressOf());
  const ModelCaps* caps = b.p->model;
  if (!caps) return hr;
  for (LONG index : OfferedSourceIndexes(caps, b.p->sourceOptions)) {
    if (FAILED(hr)) return hr;
    const SchemaNameRecord* row = FindRowByValue(kInputBinRows, kInputBinRowCount, GetPaperSourceId(caps, index));
    WCHAR name[80] = {};
    GetPaperSourceName(caps, index, name, sizeof name);
    name[79] = 0;
    hr = RowOption(b, feature.Get(), row ? *row : kInputBinRows[0], name);
  }
  if (SUCCEEDED(hr) && (caps->flags.get() & kCapA3Printer))
    hr = AddParameterDef(b, {kLongEdgeFeedParameter, ParamType::kInteger, u"microns", 1, 1, 0, u"1", u"Conditional"});
  return hr;
}

HRESULT PrintCapsAddMediaTypeFeature(const Build& b) {
  ComPtr<IXMLDOMElement> feature;
  HRESULT hr = PickOne(b, kMediaTypeFeature, feature.ReleaseAndGetAddressOf());
  const ModelCaps* caps = b.p->model;
  const LONG count = caps ? std::min<LONG>(caps->media.count.get(), kMaxListEntries) : 0;
  for (LONG i = 0; SUCCEEDED(hr) && i < count; ++i) {
    const SchemaNameRecord* row = FindRowByValue(kMediaTypeRows, kMediaTypeRowCount, GetMediaTypeId(caps, i));
    Display d;
    hr = RowOption(b, feature.Get(), row ? *row : kMediaTypeRows[0], d.get(b, GetMediaTypeNameId(caps, i)));
  }
  return hr;
}

HRESULT PrintCapsAddDuplexFeature(const Build& b) {
  ComPtr<IXMLDOMElement> feature;
  HRESULT hr = PickOne(b, kDuplexFeature, feature.ReleaseAndGetAddressOf());
  const size_t rows = (b.p->deviceOptions & kOptDuplexUnit) ? kDuplexRowCount : 1;
  for (size_t i = 0; SUCCEEDED(hr) && i < rows; ++i) {
    Display d;
    hr = RowOption(b, feature.Get(), kDuplexRows[i], d.get(b, kDuplexRows[i].display));
  }
  return hr;
}

HRESULT PrintCapsAddTwoOptionFeature(const Build& b, const SchemaNameRecord& featureRecord,
                                     const SchemaNameRecord (&rows)[2]) {
  ComPtr<IXMLDOMElement> feature;
  HRESULT hr = PickOne(b, featureRecord, feature.ReleaseAndGetAddressOf());
  for (const SchemaNameRecord& row : rows) {
    Display d;
    if (SUCCEEDED(hr)) hr = RowOption(b, feature.Get(), row, d.get(b, row.display));
  }
  return hr;
}

HRESULT PrintCapsAddScalingFeature(const Build& b) {
  ComPtr<IXMLDOMElement> feature, custom;
  HRESULT hr = PickOne(b, kScalingFeature, feature.ReleaseAndGetAddressOf());
  Display d;
  if (SUCCEEDED(hr)) hr = RowOption(b, feature.Get(), kScalingRows[0], d.get(b, kScalingRows[0].display), custom.ReleaseAndGetAddressOf());
  if (SUCCEEDED(hr))
    hr = SchemaAddScoredPropertyRef(b.sd, custom.Get(), Ns(kScaleProperty), Name(kScaleProperty), Ns(kScaleParameter),
                                    Name(kScaleParameter));
  if (SUCCEEDED(hr)) hr = RowOption(b, feature.Get(), kScalingRows[1], d.get(b, kScalingRows[1].display));
  return hr;
}

HRESULT PrintCapsAddOutputColorFeature(const Build& b) {
  ComPtr<IXMLDOMElement> feature;
  HRESULT hr = PickOne(b, kOutputColorFeature, feature.ReleaseAndGetAddressOf());
  const bool mono = b.p->model && (b.p->model->flags.get() & kCapMonochrome);
  for (size_t i = 0; SUCCEEDED(hr) && i < (mono ? 1u : 2u); ++i) {
    Display d;
    ComPtr<IXMLDOMElement> option;
    const LONG bits = i == 0 ? 8 : 24;
    hr = RowOption(b, feature.Get(), kOutputColorRows[i], d.get(b, kOutputColorRows[i].display),
                   option.ReleaseAndGetAddressOf());
    if (SUCCEEDED(hr)) hr = Integer(b, option.Get(), kDeviceBppProperty, bits);
    if (SUCCEEDED(hr)) hr = Integer(b, option.Get(), kDriverBppProperty, bits);
  }
  return hr;
}

}  // namespace

HRESULT BuildPrintCapabilities(PTProvider* p, IXMLDOMDocument2* doc) {
  if (!doc) return E_INVALIDARG;
  p->FindModel();
  HGLOBAL info = p->printer ? AllocPrinterInfo(p->printer, 2) : nullptr;
  const auto* printer = static_cast<const PRINTER_INFO_2W*>(info);
  HMODULE strings = nullptr;
  if (p->model && printer && printer->pDriverName) {
    strings = LoadModelStrings(printer->pDriverName);
    if (strings) {
      LoadAllPaperNames(strings);
      LoadPaperSourceNames(strings);
      LoadExtraSourceNames(strings);
    }
  }
  SchemaDoc sd;
  HRESULT hr = SchemaDocAttach(&sd, doc);
  if (SUCCEEDED(hr)) {
    const Build b{p, &sd, strings, printer};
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
        [](const Build& x) { return PrintCapsAddTwoOptionFeature(x, kCollateFeature, kCollateRows); },
        [](const Build& x) {
          return AddParameterDef(x, {kCopiesParameter, ParamType::kInteger, u"copies", 1, 999, 1, u"1", u"Unconditional"});
        },
        [](const Build& x) { return PrintCapsAddTwoOptionFeature(x, kOrientationFeature, kOrientationRows); },
        PrintCapsAddScalingFeature,
        [](const Build& x) {
          return AddParameterDef(x, {kScaleParameter, ParamType::kInteger, u"percent", 1, 400, 25, u"100", u"Optional"});
        },
        PrintCapsAddOutputColorFeature,
    };
    for (auto step : steps) {
      hr = step(b);
      if (FAILED(hr)) break;
    }
    SchemaDocRelease(&sd);
  }
  if (strings) FreeResourceLibrary(strings);
  if (info) GlobalFree(info);
  return FAILED(hr) ? hr : S_OK;
}

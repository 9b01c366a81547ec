#pragma once
// The PostScript the rendering plug-in adds at the prolog, setup and page
// points besides the overlay dictionary and the global values: the procset
// files, the watermark calls, the tone feature and the media override.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/types.h"
#include "platform/spooler/devmode.h"
#include "psplugin/common/ps_oem_devmode.h"
#include "psplugin/render/job_header.h"

// The resource type of the module's PostScript snippets, and their ids.
inline constexpr UINT kPsSnippetType = 0x5053;
inline constexpr UINT kSnippetWatermarkInit = 1;
inline constexpr UINT kSnippetDrawWatermark = 2;
inline constexpr UINT kSnippetWatermarkMatrix = 3;

// The snippets' texts, as the module's resources carry them.
inline constexpr std::string_view kWatermarkInitSnippet =
    "\r\n(%1!S!) %2!d! /%2!S! %3 %4 %5!d! %6 %7 %8!d! %9!d! %9!d! %9!d! %9!d! %9!d! %9!d!\r\n"
    "/DriverOps /ProcSet 2 copy resourcestatus{\r\n"
    " pop pop findresource /init_watermark 2 copy known{get exec}{19 {pop}repeat}ifelse\r\n"
    "}{19 {pop}repeat}ifelse\r\n\r\n";
inline constexpr std::string_view kDrawWatermarkSnippet =
    "\r\n/DriverOps /ProcSet 2 copy resourcestatus{\r\n"
    " pop pop findresource /draw_watermark 2 copy known{get exec}{pop pop}ifelse\r\n"
    "}{pop pop}ifelse\r\n\r\n";
inline constexpr std::string_view kWatermarkMatrixSnippet =
    "\r\n/DriverOps /ProcSet 2 copy resourcestatus{\r\n"
    " pop pop findresource /getwmmatrix 2 copy known{get exec}{pop pop}ifelse\r\n"
    "}{pop pop}ifelse\r\n\r\n";
static_assert(kWatermarkInitSnippet.size() == 239 && kDrawWatermarkSnippet.size() == 143 &&
              kWatermarkMatrixSnippet.size() == 140);

// A snippet's bytes in the module (no copy); empty when it is missing.
std::string_view LoadPsResource(HMODULE module, UINT id);

// 10000 x sin(n degrees), rounded, for n = 0..90.
int SineTable(int degrees);

// One operand of a snippet: a number for "%n!d!", a text for "%n".
struct PsSnippetOperand {
  DWORD number = 0;
  std::string text;
  bool isText = false;
};

// Expands the inserts of a snippet: "%n!d!" takes the next operand as an
// unsigned number, "%n" the next one as a text, "%1!S!" is the escaped
// watermark text and any other "%n!S!" the font name; "%" before a
// non-digit keeps that byte.
std::string FormatPsSnippet(std::string_view snippet, const std::vector<PsSnippetOperand>& operands,
                            const std::string& text, const std::string& face);

// The watermark set-up: snippet 1 expanded with the 13 operands of the
// part's watermark. The part is read, never changed (the fit scale is
// applied to a copy of the size). Nothing when the snippet is missing or
// the face name is not one PostScript name.
std::optional<std::string> BuildWatermarkInit(std::string_view snippet, const PsOemDevmode& dm);

// The snippet of each page's watermark: behind the page or its matrix.
UINT WatermarkPageSnippet(const PsOemDevmode& dm);

// PROCSET_JP, then OVERLAY_JP with overlays in use, then OVERPRT_JP with
// overprinting on; their results are not used.
void WriteProcsets(PsOutput& out, const std::u16string& plugin_ini, const std::string& overlay_selection,
                   const std::string& overprint_selection);

// The ZETone feature with the custom gamma command of the HALFTONE file;
// nothing (and true) without the custom-gamma flag.
bool WriteGammaFeature(PsOutput& out, const PsOemDevmode& dm, const std::u16string& plugin_ini);

// The wrap of the application's media-override hook that runs the front
// and back corrections.
extern const std::string_view kPsMediaOverride;

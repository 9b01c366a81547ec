#pragma once
// What the render filter takes from outside the print ticket: the driver's
// capability file, printer data values of the queue, and the modules it
// loads by name at run time (colour data tables, JBIG encoder, density
// calibration).

#include <string>
#include <vector>

#include "platform/base/types.h"
#include "platform/spooler/spooler.h"
#include "xpsripfilter/frame/feed_records.h"
#include "xpsripfilter/frame/job_page_settings.h"
#include "xpsripfilter/records/jbig_module.h"
#include "xpsripfilter/records/pipeline_interfaces.h"

namespace zepxps {

// The density-calibration module's one export: printer name, 512-byte
// density buffer, job id.
using DcsGetSensorDensityFn = BOOL (*)(LPCWSTR printer, BYTE* density, DWORD job_id);
struct DcsModule {
  HMODULE module = nullptr;
  DcsGetSensorDensityFn get_sensor_density = nullptr;
};

constexpr DWORD kCapabilityValueChars = 260;
constexpr DWORD kCapabilitySectionChars = 256;

// The folder of the module holding the filter, with its trailing backslash:
// where the run-time modules are loaded from.
std::u16string FilterModuleFolder();

// Level-2 printer information in a block the caller owns; empty when it
// cannot be had.
std::vector<BYTE> ReadPrinterInfo2(HANDLE printer);
inline const PRINTER_INFO_2W* PrinterInfo2(const std::vector<BYTE>& block) {
  return block.size() >= sizeof(PRINTER_INFO_2W) ? reinterpret_cast<const PRINTER_INFO_2W*>(block.data())
                                                 : nullptr;
}

// The first dependent file of the printer's driver named "*.cap" (any case,
// more than the four characters of the extension). Without `with_folder`
// only the part after the last backslash.
bool FindCapabilityFile(HANDLE printer, WCHAR* out, DWORD size, bool with_folder);
// [Capability] `driver_name` names the model section; `key` in that section.
// `fallback` (may be null) stands for an absent key. False when any step
// yields nothing.
bool ReadCapabilityValue(HANDLE printer, LPCWSTR driver_name, LPCWSTR key, LPCWSTR fallback, WCHAR* out,
                         DWORD size);

// One DWORD value; the field keeps its value on any failure.
void ReadPrinterDword(HANDLE printer, LPCWSTR name, DWORD* value);
// A 72-byte-record array value; no records on any failure.
void ReadFeedRecords(HANDLE printer, LPCWSTR name, FeedRecords* records);
// An ANSI string value that names a file or folder; `fallback` when it is
// absent or is not a bare name.
std::string ReadPrinterFileName(HANDLE printer, LPCSTR name, const char* fallback);
// Fills whichever of the two is still empty from the capability file.
void ReadProfileDefaults(HANDLE printer, WCHAR (&wcs_profile)[kMaxPathChars],
                         WCHAR (&name_format)[kMaxPathChars]);

// Each leaves the module out on failure (trace only); none stops the job.
// `missing`, when given, says in words what kept the colour data-table
// module out (for the message of a page that then cannot print).
void LoadColorTableModule(ColorModuleRecord* record, HANDLE printer, const std::u16string& folder,
                          std::string* missing = nullptr);
bool LoadJbigModule(JbigModule* jbig, HANDLE printer, const std::u16string& folder);
bool LoadDcsModule(HANDLE printer, const std::u16string& folder, DcsModule* out);
void ReadDcsData(ColorModuleRecord* record, HANDLE printer, IPrintPipelinePropertyBag* bag,
                 const std::u16string& folder);
void UnloadJbigModule(JbigModule* jbig);
void UnloadColorTableModule(ColorModuleRecord* record);

// folder + name when it fits in MAX_PATH; false otherwise.
bool JoinModulePath(const std::u16string& folder, const WCHAR* name, WCHAR (&out)[kMaxPathChars]);

}  // namespace zepxps

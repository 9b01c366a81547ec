/*
 * Turns spooler data about a printer and its job into the bounded code-page strings of a job
 * record. CollectJobInfo reads the printer first and the job second, and passes their strings
 * through WideToCodePage or DocumentNameForPjl, which convert before they cut, so the byte limits
 * hold for the converted text.
 */
#include "psplugin/render/job_info.h"

#include <vector>

#include "driver/common/job/pjl_text.h"
#include "platform/files/profile.h"
#include "platform/spooler/jobs.h"
#include "platform/spooler/spooler.h"
#include "platform/strings/wide.h"
#include "psplugin/common/spooler_info.h"

namespace {

constexpr size_t kDocumentNameBytes = 80;
constexpr size_t kConvertChars = 64;
constexpr size_t kConvertBytes = 193;
constexpr size_t kModuleChars = 127;

}  // namespace

std::string WideToCodePage(UINT code_page, const WCHAR* text) {
  std::string out =
      ze::Utf16ToCodePage(code_page, text ? std::u16string_view(text, wcsnlen(text, kConvertChars)) : u"");
  out.resize(FitPjlText(out, kConvertBytes, code_page));
  return out;
}

std::string DocumentNameForPjl(const WCHAR* name) {
  std::string text = ze::Utf16ToCodePage(CP_ACP, name);
  text.resize(FitPjlText(text, kDocumentNameBytes));
  text.resize(SanitizeDocumentName(text.data(), text.size()));
  return text;
}

void CollectJobInfo(HANDLE printer, DWORD job_id, const PsDriverIniFiles& files, PsJobInfoRecord& record) {
  record.printerName.clear();
  record.capabilityPath.clear();
  record.documentName.clear();
  record.jobId = job_id;
  std::vector<BYTE> info = PrinterInfoOf(printer, 2);
  // Without printer data the record keeps the new job id and three empty names; the job is not
  // queried.
  if (info.empty()) return;
  const auto* printer_info = reinterpret_cast<const PRINTER_INFO_2W*>(info.data());
  std::u16string module = ReadCapabilityString(printer, files.capabilityFile, u"JobInfoDll");
  // The one field not cleared above: an empty or absent JobInfoDll entry leaves the module name
  // from before in place.
  if (!module.empty()) record.jobInfoModule = module.substr(0, kModuleChars);
  record.printerName = WideToCodePage(CP_ACP, printer_info->pPrinterName);
  record.capabilityPath = WideToCodePage(CP_ACP, files.capabilityFile.c_str());
  std::vector<BYTE> job = JobInfoOf(printer, job_id, 2);
  if (!job.empty()) record.documentName = DocumentNameForPjl(reinterpret_cast<const JOB_INFO_2W*>(job.data())->pDocument);
}

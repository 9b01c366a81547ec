/*
 * Puts the job-information bytes of a PJL header into the output buffer. A block from the print
 * ticket is copied as it stands; without one, the printer handle and job id from the property bag
 * lead to a capability file, which names a module that is called for the text. A missing piece on
 * that path ends it early with nothing appended, and the caller gets no error.
 */
#include "xpsripfilter/frame/job_info_pjl.h"

#include <vector>

#include "platform/com/variant.h"
#include "platform/module/module.h"
#include "platform/strings/wide.h"
#include "xpsripfilter/frame/driver_settings.h"
#include "xpsripfilter/records/job_info_call.h"
#include "xpsripfilter/records/output_buffer.h"

namespace zepxps {

void WriteJobInfoFromModule(COutputBuffer& out, IPrintPipelinePropertyBag* bag, DWORD pages_per_sheet,
                            const std::u16string& folder) {
  if (!bag) return;
  ZeVariant handle, job;
  if (FAILED(bag->GetProperty(XPS_FP_PRINTER_HANDLE, &handle)) || FAILED(bag->GetProperty(XPS_FP_JOB_ID, &job)))
    return;
  HANDLE printer = handle.byref;
  const std::vector<BYTE> block = ReadPrinterInfo2(printer);
  const PRINTER_INFO_2W* info = PrinterInfo2(block);
  if (!info || !info->pPrinterName) return;

  // Names that do not fit their fields with the terminator send nothing.
  const std::string printer_name = ze::Utf16ToCodePage(CP_ACP, info->pPrinterName);
  // The terminator needs a byte too, so 511 characters still fit the 512-byte field and 512 do
  // not.
  if (printer_name.size() >= kJobInfoPrinterNameBytes) return;
  WCHAR capability[kMaxPathChars];
  if (!FindCapabilityFile(printer, capability, kMaxPathChars, true)) return;
  const std::string capability_path = ze::Utf16ToCodePage(CP_ACP, capability);
  if (capability_path.size() >= kJobInfoCapabilityPathBytes) return;

  WCHAR name[kCapabilityValueChars];
  if (!ReadCapabilityValue(printer, info->pDriverName ? info->pDriverName : u"", u"JobInfoDll", nullptr, name,
                           kCapabilityValueChars))
    return;
  WCHAR path[kMaxPathChars];
  if (!JoinModulePath(folder, name, path)) return;
  const ze::LoadedModule module(path);
  if (!module) return;
  auto get_job_info = module.Export<PFN_GetJobInfoCmd>("GetJobInfoCmd");

  // The request borrows the buffers of both strings, so they must stay alive and unchanged until
  // the call below returns.
  const JobInfoRequest request = {printer_name.c_str(), capability_path.c_str(), static_cast<LONG>(job.ulVal),
                                  static_cast<LONG>(pages_per_sheet), 0};
  JobInfoCmdText text;
  if (!CallJobInfoCmdTwice(get_job_info, 0, &request, kMaxJobInfoBytes, 0, text)) return;
  out.Append(text.bytes.data(), text.asked);
}

void WriteJobInfoPjl(COutputBuffer& out, IPrintPipelinePropertyBag* bag, DWORD pages_per_sheet, const BYTE* block,
                     size_t length, bool has_block, const std::u16string& folder) {
  // A ticket block that is present but empty still wins: nothing is appended and the module is not
  // asked.
  if (has_block) {
    if (length) out.Append(block, static_cast<DWORD>(length));
    return;
  }
  WriteJobInfoFromModule(out, bag, pages_per_sheet, folder);
}

}  // namespace zepxps

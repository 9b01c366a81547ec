#pragma once
// The render filter object the print pipeline creates: the part loop and the
// job, document and page handlers.

#include <atomic>
#include <memory>

#include "platform/com/com.h"
#include "platform/com/com_object.h"
#include "xpsripfilter/frame/driver_settings.h"
#include "xpsripfilter/devicecolour/halftone.h"
#include "xpsripfilter/frame/job_page_settings.h"
#include "xpsripfilter/records/output_buffer.h"
#include "xpsripfilter/records/page_output.h"
#include "xpsripfilter/records/pipeline_interfaces.h"
#include "xpsripfilter/frame/print_ticket_manager.h"

namespace zepxps {

// {0B8D4A9A-F80A-49FE-A4E2-6E5CBFB7CA99}
constexpr CLSID CLSID_ZEXVFilterPCL = {0x0B8D4A9A, 0xF80A, 0x49FE, {0xA4, 0xE2, 0x6E, 0x5C, 0xBF, 0xB7, 0xCA, 0x99}};

class CXpsRenderFilter final : public ze::ComObject<IPrintPipelineFilter> {
 public:
  explicit CXpsRenderFilter(std::unique_ptr<PageOutput> output);
  ~CXpsRenderFilter() override;

  HRESULT STDMETHODCALLTYPE InitializeFilter(IInterFilterCommunicator* communicator, IPrintPipelinePropertyBag* bag,
                                             IPrintPipelineManagerControl* control) override;
  HRESULT STDMETHODCALLTYPE ShutdownOperation() override;
  HRESULT STDMETHODCALLTYPE StartOperation() override;

  // The settings of the run, for tests.
  const FilterSettings& Settings() const { return settings_; }
  const JbigModule& Jbig() const { return jbig_; }
  // Where the run-time modules are loaded from; the filter module's folder
  // unless a host or test sets another.
  void SetModuleFolder(std::u16string folder) { module_folder_ = std::move(folder); }

 private:
  HRESULT DispatchPart(IUnknown* part);
  HRESULT ProcessXpsDocument(IXpsDocument* part);
  HRESULT ProcessDocumentSequence(IFixedDocumentSequence* part);
  HRESULT ProcessDocument(IFixedDocument* part);
  HRESULT ProcessFixedPage(IFixedPage* part);
  HRESULT SetupPrintTickets();
  void ReadCacheFolder();
  void ReadPrinterData();
  void LoadModules();
  void EndRun();
  PageOutputJob OutputJob();
  void WriteJobEnd();
  bool PrepareHalftones();
  void FreeHalftones();

  ComPtr<IPrintPipelineManagerControl> control_;
  ComPtr<IXpsDocumentProvider> reader_;
  ComPtr<IPrintPipelinePropertyBag> bag_;
  std::atomic<bool> stop_{false};
  DWORD sheet_side_ = 0;
  HANDLE printer_ = nullptr;
  CPrintTicketManager tickets_;

  BOOL color_page_ = 0;
  ComPtr<IPrintWriteStream> write_stream_;
  JbigModule jbig_;
  // Kept across pages; rebuilt when the resolution or bit depth changes.
  HalftoneSet* color_halftone_ = nullptr;
  HalftoneSet* mono_halftone_ = nullptr;
  BYTE dither_info_[5] = {};
  std::unique_ptr<COutputBuffer> out_;
  FilterSettings settings_;
  bool header_written_ = false;
  std::unique_ptr<PageOutput> output_;
  std::u16string module_folder_;
  std::string color_tables_missing_;  // what kept the colour data-table module out
  std::string failure_text_;          // what the job's failure was, in words
};

}  // namespace zepxps

/*
 * Runs the last stage of an XPS print pipeline: it pulls parts from the reader, draws the pages
 * and hands their rasters to the page output, which writes to the pipeline's stream.
 * InitializeFilter must come first, as it fetches the reader, the writer and the printer handle.
 * StartOperation then opens the user's ticket, reads printer data and loops over the parts, and
 * DispatchPart sends each to its handler. Sequence, document and page parts update the shared
 * tickets and settings in turn; the page handler draws with them. EndRun releases what the run has
 * built up.
 */
#include "xpsripfilter/frame/xps_filter.h"

#include <cstdio>
#include <cstring>
#include <functional>

#include "platform/com/variant.h"
#include "platform/files/folders.h"
#include "platform/strings/wide.h"
#include "xpsripfilter/devicecolour/colortable.h"
#include "xpsripfilter/frame/failure_text.h"
#include "xpsripfilter/image/prepared_image_cache.h"
#include "xpsripfilter/records/band_workers.h"
#include "xpsripfilter/records/filter_trace.h"
#include "xpsripfilter/frame/job_info_pjl.h"
#include "xpsripfilter/frame/page_render_session.h"
#include "xpsripfilter/memory/mempool.h"

namespace zepxps {
namespace {

// The part name of a page, for its failure message.
std::u16string PageUri(IFixedPage* part) {
  // The text "the page" stands in when there is no part or no name. The BSTR belongs to the caller
  // and is freed on each path; SysFreeString accepts null.
  BSTR uri = nullptr;
  std::u16string name = u"the page";
  if (part && SUCCEEDED(part->GetUri(&uri)) && uri) name.assign(uri, SysStringLen(uri));
  SysFreeString(uri);
  return name;
}

}  // namespace

CXpsRenderFilter::CXpsRenderFilter(std::unique_ptr<PageOutput> output)
    : output_(std::move(output)), module_folder_(FilterModuleFolder()) {}

CXpsRenderFilter::~CXpsRenderFilter() = default;

HRESULT CXpsRenderFilter::InitializeFilter(IInterFilterCommunicator* communicator, IPrintPipelinePropertyBag* bag,
                                           IPrintPipelineManagerControl* control) {
  if (!communicator) return E_POINTER;
  HRESULT hr = communicator->RequestReader(reinterpret_cast<void**>(reader_.ReleaseAndGetAddressOf()));
  if (FAILED(hr)) return hr;
  hr = communicator->RequestWriter(reinterpret_cast<void**>(write_stream_.ReleaseAndGetAddressOf()));
  if (FAILED(hr)) return hr;
  // Control and bag are stored before the bag is checked, so control is already set when a null
  // bag gives E_POINTER.
  control_ = ComPtr<IPrintPipelineManagerControl>(control);
  bag_ = ComPtr<IPrintPipelinePropertyBag>(bag);
  if (!bag) return E_POINTER;
  ZeVariant value;
  hr = bag->GetProperty(XPS_FP_PRINTER_HANDLE, &value);
  if (FAILED(hr)) return hr;
  // The handle is borrowed from the property bag: it is used for reading printer data throughout
  // the run and not closed here.
  printer_ = value.byref;
  return S_OK;
}

HRESULT CXpsRenderFilter::ShutdownOperation() {
  // StartOperation looks at the flag between parts, so a page being drawn is finished first, and
  // the run then ends with the last part's result.
  stop_ = true;
  return S_OK;
}

HRESULT CXpsRenderFilter::SetupPrintTickets() {
  if (!bag_) return ze_hr(0x8000000Au);
  ZeVariant ticket, name;
  HRESULT hr = bag_->GetProperty(XPS_FP_USER_PRINT_TICKET, &ticket);
  if (FAILED(hr)) return hr;
  hr = bag_->GetProperty(XPS_FP_PRINTER_NAME, &name);
  if (FAILED(hr)) return hr;
  // Both variants are checked before their union members are used. A null BSTR passes as an empty
  // name, which the ticket manager's Open refuses with E_INVALIDARG.
  if (ticket.vt != VT_UNKNOWN || !ticket.punkVal || name.vt != VT_BSTR) return E_INVALIDARG;
  ComPtr<IPrintReadStreamFactory> factory;
  hr = ticket.punkVal->QueryInterface(IPrintReadStreamFactory::iid,
                                      reinterpret_cast<void**>(factory.ReleaseAndGetAddressOf()));
  if (FAILED(hr)) return hr;
  ComPtr<IPrintReadStream> stream;
  hr = factory->GetStream(stream.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  std::u16string printer = name.bstrVal ? std::u16string(name.bstrVal) : std::u16string();
  return tickets_.Open(stream.Get(), printer);
}

void CXpsRenderFilter::ReadCacheFolder() {
  const std::string cache_file = ReadPrinterFileName(printer_, "CacheFile", "ZEX_CMS");
  const std::string private_folder = ReadPrinterFileName(printer_, "PrivateFolder", "ZepData");
  char app_data[kMaxPathChars] = {};
  SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, app_data);
  // Each join is bounded at MAX_PATH, as the cache path's buffer is.
  char folder[kMaxPathChars];
  // snprintf cuts a longer path at the buffer and still terminates it; a negative return means an
  // encoding failure and leaves the folder empty.
  if (std::snprintf(folder, sizeof folder, "%s\\%s", app_data, private_folder.c_str()) < 0) folder[0] = 0;
  // Creates missing parent folders too. The result is ignored, since a folder that already exists
  // is also reported as an error code.
  SHCreateDirectoryExA(nullptr, folder, nullptr);
  if (std::snprintf(settings_.cache_path, kMaxPathChars, "%s\\%s", folder, cache_file.c_str()) < 0)
    settings_.cache_path[0] = 0;
}

void CXpsRenderFilter::ReadPrinterData() {
  ReadPrinterDword(printer_, u"ZepPrinterData", &settings_.printer_flags);
  DWORD threshold = 0;
  ReadPrinterDword(printer_, u"FallDownThreshold", &threshold);
  // For example 2960 becomes 296000 micrometres, which A4's height of 297000 exceeds.
  settings_.fall_down_threshold = threshold * 100;  // tenths of a millimetre -> micrometres
  // The printer may hold the filter to fewer threads than the machine has.
  DWORD threads = 0;
  ReadPrinterDword(printer_, u"RenderThreads", &threads);
  // The value is clamped before the cast because a DWORD such as 0xFFFFFFFF would turn into -1 as
  // an int.
  SetPageOutputThreadCap(threads > 0x10000 ? 0x10000 : static_cast<int>(threads));
  ReadFeedRecords(printer_, u"RotationInfo", &settings_.rotation);
  ReadFeedRecords(printer_, u"SelectableFeedDirectInfo", &settings_.feed_direction);
  ReadProfileDefaults(printer_, settings_.default_wcs_profile, settings_.profile_name_format);
  // The callback captures a copy of the handle and not the filter, so it may be called for as long
  // as the printer stays open.
  HANDLE printer = printer_;
  settings_.refresh_printer_flags = [printer](DWORD* flags) { ReadPrinterDword(printer, u"ZepPrinterData", flags); };
}

void CXpsRenderFilter::LoadModules() {
  // A second document sequence loads them again: drop the first ones.
  UnloadColorTableModule(&settings_.color_module);
  // Order matters: the old module is unloaded before the record is reset below, which would lose
  // what is needed to unload it, and active and out are filled in before LoadJbigModule receives
  // the record.
  UnloadJbigModule(&jbig_);
  LoadColorTableModule(&settings_.color_module, printer_, module_folder_, &color_tables_missing_);
  ReadDcsData(&settings_.color_module, printer_, bag_.Get(), module_folder_);
  jbig_ = JbigModule{};
  jbig_.active = 1;
  jbig_.out = out_.get();
  LoadJbigModule(&jbig_, printer_, module_folder_);
}

// The job is a mixture of copies and pointers. The colour flag and halftone handles are copied as
// they are now, so a job made before PrepareHalftones or before color_page_ is set carries old
// values. The settings, header_written_ and the output buffer are reached by pointer, so the job
// must not outlive them.
PageOutputJob CXpsRenderFilter::OutputJob() {
  PageOutputJob job;
  job.out = out_.get();
  job.job = &settings_.job;
  job.page = &settings_.page;
  job.color_page = color_page_ != 0;
  job.jbig = &jbig_;
  job.color_halftone = color_halftone_;
  job.mono_halftone = mono_halftone_;
  job.header_written = &header_written_;
  job.job_info = [this](COutputBuffer& out) {
    WriteJobInfoPjl(out, bag_.Get(), settings_.job.pages_per_sheet, settings_.job_info_pjl.data(),
                    settings_.job_info_pjl.size(), settings_.has_job_info_pjl, module_folder_);
  };
  return job;
}

void CXpsRenderFilter::WriteJobEnd() {
  if (out_) output_->WriteJobEnd(OutputJob());
}

HRESULT CXpsRenderFilter::StartOperation() {
  HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  // S_FALSE, for a thread that has COM already, counts as success and needs its CoUninitialize
  // too; a failed call must not be balanced by one.
  const bool com = SUCCEEDED(hr);
  failure_text_.clear();
  if (com) hr = SetupPrintTickets();
  if (com && FAILED(hr)) failure_text_ = "the user's print ticket (PerUserPrintTicket) cannot be read as a print ticket";
  if (SUCCEEDED(hr)) {
    out_ = std::make_unique<COutputBuffer>(write_stream_.Get());
    settings_.os_flag = TRUE;
    // Paired with CMS_ReleaseTables in EndRun, which runs on each way out of this block.
    CMS_LockTables();
    ReadCacheFolder();
    ReadPrinterData();
    while (!stop_) {
      ComPtr<IUnknown> part;
      hr = reader_ ? reader_->GetXpsPart(part.ReleaseAndGetAddressOf()) : E_POINTER;
      // A successful call without a part marks the end of the job and leaves hr a success.
      if (FAILED(hr) || !part) break;
      hr = DispatchPart(part.Get());
      if (FAILED(hr)) break;
    }
    // Runs after a failed part as well, so the job end is still written, and before the stream is
    // closed, because it flushes the buffer into it.
    EndRun();
  }
  if (write_stream_) write_stream_->Close();
  if (FAILED(hr) && !failure_text_.empty()) SetFailureText(failure_text_);
  if (FAILED(hr) && control_) control_->RequestShutdown(hr, nullptr);
  if (com) CoUninitialize();
  if (control_) control_->FilterFinished();
  return hr;
}

void CXpsRenderFilter::EndRun() {
  // Prepared images are the job's: the next job's parts may share their names.
  ReleasePreparedImages();
  WriteJobEnd();
  out_->Flush();
  // The JBIG record holds a plain pointer to the buffer, so it is cleared before the buffer is
  // destroyed. The job end and the flush above need the buffer and come earlier.
  jbig_.out = nullptr;
  out_.reset();
  // The halftones were created with the colour module's handle, so they go before that module is
  // unloaded below.
  FreeHalftones();
  CMS_ReleaseTables();
  UnloadJbigModule(&jbig_);
  UnloadColorTableModule(&settings_.color_module);
  ReleaseKeptMemPoolBlocks();  // the pages' blocks kept for the next page
  settings_.job_info_pjl.clear(), settings_.has_job_info_pjl = false;
  settings_.job_dcs_info.clear(), settings_.has_job_dcs_info = false;
  settings_.rotation.Clear(), settings_.feed_direction.Clear();
}

void CXpsRenderFilter::FreeHalftones() {
  HT_FreeHalftone(color_halftone_);
  HT_FreeHalftone(mono_halftone_);
  color_halftone_ = mono_halftone_ = nullptr;
}

bool CXpsRenderFilter::PrepareHalftones() {
  const PageSettings& page = settings_.page;
  // Halftones are kept from page to page and rebuilt when one is missing or the page's flags ask
  // for it, for instance after a failed creation left one null.
  if (!color_halftone_ || !mono_halftone_ || (page.flags & kPageFlagHalftoneRebuild)) {
    FreeHalftones();
    // Comes before the creation calls because the density table is passed to the colour halftone;
    // the mono one gets none.
    settings_.PrepareDcsTables();
    const LONG x = static_cast<LONG>(page.x_resolution), y = static_cast<LONG>(page.y_resolution);
    const int bits = static_cast<int>(page.bits_per_pixel);
    HMODULE tables = settings_.color_module.module;
    color_halftone_ = HT_CreateHalftone(kHalftoneColor, bits, x, y, settings_.color_module.density_table, tables);
    mono_halftone_ = HT_CreateHalftone(kHalftoneMono, bits, x, y, nullptr, tables);
    if (!color_halftone_ || !mono_halftone_) {
      FilterTrace(TraceSource::kPageRun, 10);
      return false;
    }
    if (!HT_GetDitherInfo(x, y, bits, dither_info_, tables)) {
      FilterTrace(TraceSource::kPageRun, 11);
      return false;
    }
  }
  return true;
}

HRESULT CXpsRenderFilter::DispatchPart(IUnknown* part) {
  // Takes over the reference that QueryInterface added and releases it after the handler. A
  // handler's E_NOINTERFACE counts as success, so it does not end the loop over the parts.
  auto handle = [&](auto* typed, auto handler) -> HRESULT {
    HRESULT r = (this->*handler)(typed);
    typed->Release();
    return r == E_NOINTERFACE ? S_OK : r;
  };
  void* p = nullptr;
  HRESULT hr = part->QueryInterface(IXpsDocument::iid, &p);
  if (SUCCEEDED(hr)) return handle(static_cast<IXpsDocument*>(p), &CXpsRenderFilter::ProcessXpsDocument);
  // Only E_NOINTERFACE leads on to the next kind of part; another error ends the run.
  if (hr != E_NOINTERFACE) return hr;
  hr = part->QueryInterface(IFixedDocumentSequence::iid, &p);
  if (SUCCEEDED(hr))
    return handle(static_cast<IFixedDocumentSequence*>(p), &CXpsRenderFilter::ProcessDocumentSequence);
  if (hr != E_NOINTERFACE) return hr;
  hr = part->QueryInterface(IFixedDocument::iid, &p);
  if (SUCCEEDED(hr)) return handle(static_cast<IFixedDocument*>(p), &CXpsRenderFilter::ProcessDocument);
  if (hr != E_NOINTERFACE) return hr;
  hr = part->QueryInterface(IFixedPage::iid, &p);
  if (SUCCEEDED(hr)) return handle(static_cast<IFixedPage*>(p), &CXpsRenderFilter::ProcessFixedPage);
  if (hr != E_NOINTERFACE) return hr;
  return S_OK;  // another kind of part: the last filter passes nothing on
}

HRESULT CXpsRenderFilter::ProcessXpsDocument(IXpsDocument*) { return S_OK; }

HRESULT CXpsRenderFilter::ProcessDocumentSequence(IFixedDocumentSequence* part) {
  // A ticket that cannot be set or read does not fail the job: the settings stay as they are and
  // the modules are loaded regardless.
  if (SUCCEEDED(tickets_.SetJobTicket(part))) {
    TicketDocument ticket;
    if (SUCCEEDED(tickets_.GetTicket(kTicketJob, &ticket))) settings_.ReadJobSettings(ticket);
  }
  LoadModules();
  return S_OK;
}

HRESULT CXpsRenderFilter::ProcessDocument(IFixedDocument* part) {
  tickets_.SetDocumentTicket(part);
  // A count other than zero means pages have gone out since the last reset, so their job end is
  // written before the new document's pages start.
  if (sheet_side_ != 0) {
    WriteJobEnd();
    sheet_side_ = 0;
  }
  return S_OK;
}

HRESULT CXpsRenderFilter::ProcessFixedPage(IFixedPage* part) {
  if (SUCCEEDED(tickets_.SetPageTicket(part))) {
    TicketDocument ticket;
    if (SUCCEEDED(tickets_.GetTicket(kTicketPage, &ticket))) settings_.ReadPageSettings(ticket, &sheet_side_);
  }
  PageRenderParams render;
  PageColorParams color;
  // A page whose set-up fails is left out and the job goes on, as S_OK is returned.
  if (!settings_.SetupPage(&render, &color)) return S_OK;
  // The count runs 1, 2, 1, 2 over the pages, unless ReadPageSettings or a new document has set it
  // back to 0.
  if (sheet_side_ == 2) sheet_side_ = 0;
  ++sheet_side_;

  PageRenderSession session;
  session.Init(part);
  // Halftones are prepared once a page, by the first that needs them: the
  // page output as drawing starts, else the page's end.
  int halftones = -1;
  const auto halftones_ready = [&] {
    if (halftones < 0) halftones = PrepareHalftones() ? 1 : 0;
    return halftones == 1;
  };
  // The page output may start on the raster's first rows while the rest is
  // drawn; it stops before the raster goes, whatever ends the page.
  PageDrawingHooks drawing;
  bool started = false;
  // May run more than once for a page, from the dropped hook, an error path and the exit guard;
  // clearing started keeps StopPageRaster to one call for each start.
  const auto stop = [&] {
    drawing.rows.End(false);
    if (started) output_->StopPageRaster();
    started = false;
  };
  drawing.started = [&](const RenderedPage& raster) {
    // Without halftones the output is not started, but drawing goes on and the check after it
    // reports the failure.
    if (!halftones_ready()) return;
    // Set before OutputJob, which copies it into the job.
    color_page_ = settings_.page.color;
    started = output_->StartPageRaster(OutputJob(), raster, render, &drawing.rows);
  };
  drawing.dropped = stop;
  struct StopAtExit {
    const std::function<void()> stop;
    ~StopAtExit() { stop(); }
  } stop_at_exit{stop};  // before the session releases the raster

  const HRESULT parsed = session.ParseMarkup(render, color, &drawing);
  RenderedPage page;
  if (!session.TakeRenderedPage(&page) || !page.data) {
    stop();
    // A page that could not be drawn fails with the builder's code (its
    // first failure), else with the markup reader's.
    const uint32_t failure = session.BuilderFailure();
    HRESULT hr = E_FAIL;
    // A builder code counts only if it is a failing HRESULT: a value of 1 is passed over, and the
    // reader's code or E_FAIL is used.
    if (failure != 0 && FAILED(static_cast<HRESULT>(failure))) hr = static_cast<HRESULT>(failure);
    else if (FAILED(parsed)) hr = parsed;
    // The text is made while the session still holds its failure details, before the handler is
    // released.
    failure_text_ = DescribePageFailure(PageUri(part), session.Failure(), hr);
    session.ReleaseHandler();
    return hr;
  }
  // A page without halftones cannot print: fail it rather than drop it from
  // a job that reports success.
  if (!halftones_ready()) {
    stop();
    session.ReleaseRenderedPage();
    session.ReleaseHandler();
    PageFailure why;
    why.detail = color_tables_missing_.empty() ? "the colour data-table module has no dither data" : color_tables_missing_;
    failure_text_ = DescribePageFailure(PageUri(part), why, kHalftonesUnavailable);
    return kHalftonesUnavailable;
  }
  drawing.rows.End(true);
  // Set again because the started hook may not have run, or may have returned early.
  color_page_ = settings_.page.color;
  const PageOutputJob job = OutputJob();
  output_->WritePageHeader(job);
  output_->WritePageSetup(job, render);
  const HRESULT hr = output_->WritePageRaster(job, page, render);
  // Keeps the exit guard from stopping a raster that WritePageRaster has already dealt with.
  started = false;  // written
  session.ReleaseRenderedPage();
  session.ReleaseHandler();
  if (FAILED(hr)) failure_text_ = DescribePageFailure(PageUri(part), PageFailure(), hr);
  return FAILED(hr) ? hr : S_OK;
}

}  // namespace zepxps

/*
 * Follows a print job through GDI's document events: it prepares the DEVMODE for each device
 * context, asks for the job type where needed, and sends job-level data through driver escapes.
 * Event finds the context's StrataDcRecord, dispatches to one handler and keeps the record's use
 * count. A record is tied to its DC at CREATEDCPOST, by the address of the DEVMODE handed out at
 * CREATEDCPRE. A second DEVMODE per DC, in CopyList, feeds the escapes at document and page start.
 * The records, the copies and g_appNameCaptured are shared by the whole process, so the events run
 * under the module lock.
 */
#include "driver/strata/ui/document_events.h"

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "driver/common/job/document_names.h"
#include "driver/common/job/job_info.h"
#include "driver/common/job/job_parameter.h"
#include "driver/common/job/printer_port.h"
#include "driver/core/cap_ini.h"
#include "driver/core/lookups.h"
#include "driver/core/module_state.h"
#include "driver/strata/modeldata/strata_items.h"
#include "driver/strata/modeldata/strata_lookups.h"
#include "driver/strata/modeldata/strata_model_data.h"
#include "driver/core/language.h"
#include "driver/strata/ui/colour_download.h"
#include "driver/strata/ui/job_escapes.h"
#include "driver/strata/ui/job_option_page.h"
#include "driver/strata/ui/printer_events.h"
#include "driver/strata/ui/strata_ui.h"
#include "platform/base/exceptions.h"
#include "platform/files/paths.h"
#include "platform/memory/memory.h"
#include "platform/spooler/jobs.h"
#include "platform/spooler/printer_dc.h"
#include "platform/strings/wide.h"
#include "platform/ui/shell_execute.h"

namespace {

// The table grows by 256 slots at a time and never shrinks; above 512 records in use, NewRecord
// first looks for ones left behind by vanished DCs.
constexpr size_t kGrowth = 256;
constexpr size_t kParametersChars = 1023;
constexpr char16_t kWatermarkOff[] = u"WMオフ/";

// Records live behind stable pointers: GDI holds a record's DEVMODE from a
// PRE event to its POST, and the table may grow in between.
struct RecordTable {
  std::vector<std::unique_ptr<StrataDcRecord>> slots;
  LONG nextSerial = 1;
  size_t inUse = 0;
};
RecordTable& Table() {
  static RecordTable t;
  return t;
}
// Used for any event whose record cannot be found, so unrelated DCs may share it. downloadResult
// starts at 1 because StartPage cancels the job on 0.
StrataDcRecord& Fallback() {
  static StrataDcRecord r = [] {
    StrataDcRecord f{};
    f.selectPrintProcessor = 1;
    f.downloadResult = 1;
    return f;
  }();
  return r;
}
// The DEVMODE of each DC, the one the job-level escapes use.
std::map<HDC, std::unique_ptr<StrataDevmode>>& CopyList() {
  static std::map<HDC, std::unique_ptr<StrataDevmode>> list;
  return list;
}
// Set when StartDocPost puts the application's name in the DEVMODE, and read by CreateOrResetPre
// to carry it over a reset. Ending the document or deleting a DC clears it.
bool g_appNameCaptured = false;

// The zeroed serial is what marks a record as free for NewRecord.
void Clear(StrataDcRecord& r) { std::memset(static_cast<void*>(&r), 0, sizeof r); }

// A record whose DC is gone (its DELETEDC never came) may be reused; a live
// DC between documents keeps its record.
void ReclaimDeletedDcs(RecordTable& t) {
  for (auto& slot : t.slots) {
    // A record without a DC is still between CREATEDCPRE and its POST, so it is passed over.
    if (slot->serial && slot->dc && !ze::gdi::PrinterDcDevmode(slot->dc)) {
      CopyList().erase(slot->dc);
      Clear(*slot);
      --t.inUse;
    }
  }
}

StrataDcRecord* NewRecord(RecordTable& t) {
  if (t.inUse > 2 * kGrowth) ReclaimDeletedDcs(t);
  for (auto& slot : t.slots)
    if (!slot->serial) return slot.get();
  const size_t old = t.slots.size();
  t.slots.resize(old + kGrowth);
  // Every new slot is filled at once, because the loops over the table dereference each slot
  // without a null check.
  for (size_t i = old; i < t.slots.size(); ++i) t.slots[i] = std::make_unique<StrataDcRecord>();
  return t.slots[old].get();
}

// The address is compared, not the contents: GDI gives back the very pointer that CreateOrResetPre
// stored in pvOut.
StrataDcRecord* RecordOfDevmode(RecordTable& t, const void* dm) {
  for (auto& slot : t.slots)
    if (slot->serial && &slot->dm == dm) return slot.get();
  return nullptr;
}

StrataDcRecord* GetStrataDcRecord(HDC dc, int event, PVOID pvIn) {
  RecordTable& t = Table();
  StrataDcRecord* r = nullptr;
  // At CREATEDCPOST pvIn points to a pointer to the DEVMODE that was used; it is the only link to
  // the record, as no DC existed at the PRE event.
  const void* used = pvIn && event == DOCUMENTEVENT_CREATEDCPOST ? *static_cast<DEVMODEW* const*>(pvIn) : nullptr;
  if (dc) {
    if (event == DOCUMENTEVENT_CREATEDCPOST) {
      r = RecordOfDevmode(t, used);
      if (r) r->dc = dc;
    } else {
      for (auto& slot : t.slots)
        if (slot->serial && slot->dc == dc) r = slot.get();
    }
  } else if (event == DOCUMENTEVENT_CREATEDCPRE) {
    r = NewRecord(t);
    r->serial = t.nextSerial;
    // The serial wraps from 0x7FFFFFFF to 1 and skips 0, which would mark the record as free.
    t.nextSerial = t.nextSerial == 0x7FFFFFFF ? 1 : t.nextSerial + 1;
    r->docState = -1;
    r->downloadResult = 1;
    ++t.inUse;
  } else if (event == DOCUMENTEVENT_CREATEDCPOST) {
    r = RecordOfDevmode(t, used);
  }
  if (!r) return nullptr;
  // Event takes one off again at its end, so PRE events add 2 to leave a hold until their POST.
  // CREATEDCPRE goes from 0 to 2 and ends at 1; CREATEDCPOST takes that to 0, where Event leaves
  // it. ENDDOC sets 1, which also ends at 0 whatever the pages added.
  switch (event) {
    case DOCUMENTEVENT_CREATEDCPRE:
    case DOCUMENTEVENT_RESETDCPRE:
    case DOCUMENTEVENT_STARTDOC:
    case DOCUMENTEVENT_STARTPAGE: r->useCount += 2; break;
    case DOCUMENTEVENT_CREATEDCPOST:
    case DOCUMENTEVENT_RESETDCPOST: r->useCount -= 1; break;
    case DOCUMENTEVENT_ENDDOC: r->useCount = 1; break;
    default: r->useCount += 1; break;
  }
  return r;
}

int Escape(HDC dc, int code, const void* data, size_t size, void* out = nullptr, int outSize = 0) {
  return ExtEscape(dc, code, static_cast<int>(size), static_cast<LPCSTR>(data), outSize, static_cast<LPSTR>(out));
}

// The result is 0 when the escape does not fill it in.
DWORD AskJobId(HDC dc) {
  DWORD id = 0;
  Escape(dc, 11023, nullptr, 0, &id, sizeof id);
  return id;
}

StrataDevmode* CopyOf(HDC dc) {
  auto it = CopyList().find(dc);
  return it == CopyList().end() ? nullptr : it->second.get();
}

// The first call only asks for the size. Null means that the job is gone or unreadable, or that it
// grew between the two calls.
std::unique_ptr<BYTE[]> ReadJob(HANDLE printer, DWORD jobId) {
  DWORD needed = 0;
  GetJobW(printer, jobId, 2, nullptr, 0, &needed);
  if (!needed) return nullptr;
  auto buffer = std::make_unique<BYTE[]>(needed);
  if (!GetJobW(printer, jobId, 2, buffer.get(), needed, &needed)) return nullptr;
  return buffer;
}

bool StartsWithNoCase(const std::u16string& text, std::u16string_view prefix) {
  return text.size() >= prefix.size() && ze::EqualsNoCase(std::u16string_view(text).substr(0, prefix.size()), prefix);
}

// The fallback also covers a value of another type or one too large for a DWORD.
DWORD PrinterDword(HANDLE printer, const char16_t* name, DWORD fallback) {
  DWORD value = 0, type = 0, needed = 0;
  if (GetPrinterDataW(printer, const_cast<LPWSTR>(name), &type, reinterpret_cast<LPBYTE>(&value), sizeof value,
                      &needed) != ERROR_SUCCESS ||
      type != REG_DWORD)
    return fallback;
  return value;
}

// The job-level escapes of a document, in the graphics module's order.
void SendJobLevelData(StrataDcRecord& r, HANDLE printer, HDC dc, const PRINTER_INFO_2W* info,
                      const StrataDevmode& dm) {
  SendOsVersionEscape(dc);
  const DWORD jobId = AskJobId(dc);
  SendJobInfoCommand(printer, dc, info, &dm, jobId);
  // Without the DC's own DEVMODE only the OS version and job information are sent, and
  // downloadResult keeps its earlier value.
  if (!CopyOf(dc)) return;
  // StartPage reads this result: 0 makes it abort the document and cancel the job.
  r.downloadResult = DownloadColorTables(printer, dc, info, &dm, &r, jobId);
  const StrataModelCaps* caps = StrataGetModelCaps(info->pDriverName);
  if (!caps || !(caps->flags.get() & kStrataCapPermanentOverlay)) return;
  // A missing value counts as on, because the fallback is 1; only a stored 0 turns the overlay
  // off.
  if (PrinterDword(printer, u"StrataPermanentOverlay", 1) != 0) {
    SendPermanentOverlay(dc, info->pDriverName);
    SendOverlayParams(dc, info->pDriverName);
  }
  if (PrinterDword(printer, u"StrataKeyCommand", 1) != 0) SendKeyCommandFlag(dc, info->pDriverName);
}

// The system's icon-title font, for the dialog and the DC while it runs.
class IconTitleFont {
 public:
  explicit IconTitleFont(HDC dc) : dc_(dc) {
    LOGFONTW face{};
    if (SystemParametersInfoW(SPI_GETICONTITLELOGFONT, sizeof face, &face, 0))
      font_ = CreateFontW(face.lfHeight, 0, 0, 0, face.lfWeight, face.lfItalic, 0, 0, face.lfCharSet, 0, 0, 0, 0,
                          face.lfFaceName);
    // The DC is touched only when a font was made, and its earlier font is kept to be put back.
    if (font_) previous_ = SelectObject(dc_, reinterpret_cast<HGDIOBJ>(font_));
  }
  ~IconTitleFont() {
    // The old font goes back first, since GDI must not be asked to delete a font still selected in
    // a DC.
    if (previous_) SelectObject(dc_, previous_);
    if (font_) DeleteObject(reinterpret_cast<HGDIOBJ>(font_));
  }
  IconTitleFont(const IconTitleFont&) = delete;
  IconTitleFont& operator=(const IconTitleFont&) = delete;
  WPARAM get() const { return reinterpret_cast<WPARAM>(font_); }

 private:
  HDC dc_;
  HFONT font_ = nullptr;
  HGDIOBJ previous_ = nullptr;
};

// The job-type dialog on the application's DC, over a copy of its DEVMODE;
// the text chosen comes back into `dm`.
void AskJobTypeAtPrint(HDC dc, StrataDevmode* dm, LONG shown, LPCWSTR model) {
  // The bit that asks for the dialog is cleared before the copy is taken, so a DEVMODE that has
  // been through here does not bring the dialog up again.
  dm->jobTypeOption.set(dm->jobTypeOption.get() & ~1);
  auto s = std::make_unique<StrataUiState>();
  auto working = std::make_unique<StrataDevmode>(*dm);
  s->modules = LoadStrataResourceModules(model, true);
  if (!s->modules.dialogs) s->modules.dialogs = s->modules.strings;
  const IconTitleFont font(dc);
  s->dialogFont = font.get();
  // The first showing saves the text as it stood in field988 of the working copy; a later one
  // starts again from field988 instead of the text produced last time.
  if (shown == 1) std::memcpy(working->jobTypeText, working->field988, sizeof working->jobTypeText);
  else std::memcpy(working->field988, working->jobTypeText, sizeof working->field988);
  s->working = working.get();
  if (s->modules.dialogs) ResDialogBox(s->modules.dialogs, 1101, nullptr, StrataJobTypeDlgProc, reinterpret_cast<LPARAM>(s.get()));
  // Only the text comes back, whatever button closed the dialog; other changes to the working copy
  // are dropped.
  std::memcpy(dm->jobTypeText, working->jobTypeText, sizeof dm->jobTypeText);
  FreeStrataResourceModules(s->modules);
}

void CreateOrResetPre(StrataDcRecord& r, HANDLE printer, int event, PVOID pvIn, PVOID pvOut,
                      const PRINTER_INFO_2W* info, const DataStamp& stamp) {
  const bool reset = event == DOCUMENTEVENT_RESETDCPRE;
  const DEVMODEW* incoming = nullptr;
  // The two events pass different shapes: a reset gives a pointer to the DEVMODE pointer, a
  // creation gives a structure that contains it.
  if (pvIn) incoming = reset ? *static_cast<DEVMODEW* const*>(pvIn) : static_cast<DOCEVENT_CREATEDCPRE*>(pvIn)->pdm;
  auto def = std::make_unique<StrataDevmode>();
  auto work = std::make_unique<StrataDevmode>();
  BuildStrataDefaultForPrinter(def.get(), info->pPrinterName, printer, stamp);
  *work = *def;
  if (incoming) MergeStrataDevmode(work.get(), incoming, ze::spooler::DevmodeSize(incoming));
  StrataApplyDeviceOptions(printer, work.get());
  if (info->pPrinterName && *info->pPrinterName) {
    r.askAtReset = 0;
    // The application name and job-type texts are saved from r.dm here, because r.dm is
    // overwritten with the default further down.
    if (g_appNameCaptured) std::memcpy(&work->appName, &r.dm.appName, sizeof work->appName);
    if (r.jobTypeChosen) {
      std::memcpy(work->jobTypeText, r.dm.jobTypeText, sizeof work->jobTypeText);
      std::memcpy(work->field988, r.dm.field988, sizeof work->field988);
    } else {
      r.jobTypeShown = 0;
    }
  }
  // The dialog is due at reset only for a document that has started (bit 1) and has not been asked
  // at its start (2) or at a reset (4). For example, going from 1 to 3 copies with job type 1,
  // dmCollate not 1 and the option bit set asks once.
  if (reset && (r.jobTypeFlags & 7) == 1 && work->pub.dmCopies.get() != r.dm.pub.dmCopies.get() &&
      work->jobType.get() == 1 && ((work->detailFlags.get() & 0x10) || work->pub.dmCollate.get() != 1) &&
      (work->jobTypeOption.get() & 1))
    r.askAtReset = 1;
  r.dm = *def;
  RefreshUserPaperList();
  MergeStrataDevmode(&r.dm, work.get(), sizeof *work);
  StrataApplyDeviceOptions(printer, &r.dm);
  // Only the process's fallback record asks, once.
  if (r.selectPrintProcessor == 1) {
    SelectStrataPrintProcessor(info);
    r.selectPrintProcessor = 0;
  }
  // GDI works on the record's own DEVMODE, so the record must not move or be reused before the
  // POST event.
  if (pvOut) *static_cast<DEVMODEW**>(pvOut) = reinterpret_cast<DEVMODEW*>(&r.dm);
}

void CreateOrResetPost(StrataDcRecord& r, HANDLE printer, HDC dc, int event, PVOID pvIn, LPCWSTR model) {
  const DEVMODEW* used = pvIn ? *static_cast<DEVMODEW* const*>(pvIn) : nullptr;
  // GDI may have used another DEVMODE than the one handed out; its settings are then merged in so
  // that the record matches the DC.
  if (used && reinterpret_cast<const void*>(used) != &r.dm) {
    MergeStrataDevmode(&r.dm, used, ze::spooler::DevmodeSize(used));
    StrataApplyDeviceOptions(printer, &r.dm);
  }
  if (dc) {
    auto& node = CopyList()[dc];
    // A reset replaces the DC's copy with the new settings, while a creation keeps a copy that is
    // already there.
    if (!node || event == DOCUMENTEVENT_RESETDCPOST) node = std::make_unique<StrataDevmode>(r.dm);
  }
  if (event == DOCUMENTEVENT_RESETDCPOST && r.askAtReset == 1 && dc) {
    // Everything that stops a second question is set before ResetDCW, because that call raises the
    // reset events again for this same DC.
    r.askAtReset = 0;
    AskJobTypeAtPrint(dc, &r.dm, r.jobTypeShown, model);
    r.jobTypeFlags |= 4;
    r.jobTypeChosen = r.jobTypeShown = 1;
    ResetDCW(dc, reinterpret_cast<const DEVMODEW*>(&r.dm));
  }
  r.pages = 0;
}

// Whether the job-information watermark is on for the printer: -1 without
// its module or export.
int WatermarkOn(HANDLE printer, const PRINTER_INFO_2W* info) {
  WCHAR module[MAX_PATH] = {};
  GetJobInfoWmkPath(printer, info->pDriverName, module, MAX_PATH);
  return *module ? JobInfoWatermarkIsOn(module, info->pPrinterName) : -1;
}

// A document printed without the watermark is named "WMオフ/" and its name
// for the spooler, until STARTDOCPOST puts the application's name back.
void StartDoc(StrataDcRecord& r, HANDLE printer, HDC dc, PVOID pvIn, const PRINTER_INFO_2W* info) {
  r.docState = -1;
  r.downloadResult = 1;
  r.downloads = r.pages = r.counter3 = r.counter4 = 0;
  // pvIn points to the application's DOCINFOW pointer, and the name is changed through that
  // structure.
  DOCINFOW* doc = pvIn ? *static_cast<DOCINFOW* const*>(pvIn) : nullptr;
  if (!doc) return;
  lstrcpynW(r.documentName, doc->lpszDocName ? doc->lpszDocName : u"", 256);
  // Only a definite "off" (0) renames the document; "on" and the -1 of a missing module leave the
  // name alone.
  if (WatermarkOn(printer, info) != 0) return;
  // The prefixed name stays within the record's 255 characters.
  std::u16string name = std::u16string(kWatermarkOff) + r.documentName;
  // The prefix takes 5 characters, so a name of 255 would make 260 and loses its last 5.
  if (name.size() > 255) name.resize(255);
  ze::GlobalBlock block(GlobalAlloc(GHND, (name.size() + 1) * sizeof(WCHAR)));
  if (!block) return;
  std::memcpy(GlobalLock(block.get()), name.c_str(), (name.size() + 1) * sizeof(WCHAR));
  GlobalUnlock(block.get());
  ReplaceDocumentName(printer, dc, doc, block);
}

// "APPNAME=" name ";" ahead of the job's parameters; the old parameters
// stay whole, so nothing is added when the whole does not fit.
void PrefixApplicationName(HANDLE printer, DWORD jobId, BYTE* job, const std::u16string& name) {
  auto* j = reinterpret_cast<JOB_INFO_2W*>(job);
  const std::u16string old = j->pParameters ? j->pParameters : u"";
  const std::u16string parameters = u"APPNAME=" + EscapeJobParameter(name) + u";" + old;
  // Exactly 1023 characters still fit; at 1024 the job is left untouched.
  if (parameters.size() > kParametersChars) return;
  // The job structure needs a writable buffer, and this one must live until SetJobW has returned.
  std::u16string text = parameters;
  j->pParameters = text.data();
  // With this value SetJobW leaves the job's place in the queue as it is.
  j->Position = JOB_POSITION_UNSPECIFIED;
  SetJobW(printer, jobId, 2, job, 0);
}

std::u16string PrintingApplication(HANDLE printer, const PRINTER_INFO_2W* info) {
  WCHAR module[MAX_PATH] = {};
  GetJobInfoDllPath(printer, info->pDriverName, module, MAX_PATH);
  char record[kPrintingApplicationBytes];
  if (!*module || !CallJobInfoModule(module, record)) return {};
  // The record holds two texts: the one at its start is preferred, and the one at
  // kPrintingExecutableAt serves when the first is empty.
  const char* name = record[0] ? record : record + kPrintingExecutableAt;
  WCHAR wide[128] = {};
  MultiByteToWideChar(CP_ACP, 0, name, -1, wide, 128);
  wide[127] = 0;
  return wide;
}

// -1 when the document was aborted (a raw job cannot carry the watermark).
int StartDocPost(StrataDcRecord& r, HANDLE printer, HDC dc, PVOID pvIn, const PRINTER_INFO_2W* info) {
  // The application's own document name is put back first, before any path that leaves early.
  ReleaseDocumentName(printer, dc, true);
  const DWORD jobId = pvIn ? *static_cast<const DWORD*>(pvIn) : 0;
  std::unique_ptr<BYTE[]> job = ReadJob(printer, jobId);
  const auto* j2 = reinterpret_cast<const JOB_INFO_2W*>(job.get());
  // The spooler keeps a job's data type as a text; absent is empty.
  const bool hasType = j2 && j2->pDatatype && *j2->pDatatype;
  const std::u16string datatype = hasType ? j2->pDatatype : u"";
  const bool raw = ze::EqualsNoCase(std::u16string_view(datatype), u"RAW");
  const BYTE rawFlag = 0;
  // Raw jobs send the escape with no input and others with a single zero byte, so the length
  // carries the information.
  Escape(dc, 11300, &rawFlag, raw ? 0 : 1);
  // The watermark must be known to be on: -1, for no module, lets the raw job pass.
  if (raw && WatermarkOn(printer, info) > 0) {
    AbortDoc(dc);
    WarnRawJobWatermark(printer, info->pDriverName);
    return -1;
  }
  if (StrataDevmode* node = CopyOf(dc)) r.dm = *node;
  const LONG jobType = r.dm.jobType.get();
  // Job type 2 always asks once its option bit is set; type 1 asks only for several copies that
  // are not plainly collated. Three copies with dmCollate 0 ask, one copy never does.
  if ((r.dm.jobTypeOption.get() & 1) &&
      (jobType == 2 || (jobType == 1 && r.dm.pub.dmCopies.get() > 1 &&
                        ((r.dm.detailFlags.get() & 0x10) || r.dm.pub.dmCollate.get() != 1)))) {
    AskJobTypeAtPrint(dc, &r.dm, r.jobTypeShown, info->pDriverName);
    ResetDCW(dc, reinterpret_cast<const DEVMODEW*>(&r.dm));
    r.jobTypeFlags |= 2;
    r.jobTypeChosen = r.jobTypeShown = 1;
  }
  r.jobTypeFlags |= 1;
  r.dm.appName.set(u"");
  // The name travels by one of two routes: ahead of the job's parameters for EMF data, or in the
  // DEVMODE for raw data and internet ports. Other data types get neither.
  if (j2) {
    const std::u16string app = PrintingApplication(printer, info);
    if (!hasType) {
      // A job to an internet printer carries no data type yet.
      if (PortBelongsToMonitor(info->pPortName, u"Internet Port")) {
        r.dm.appName.set(app.c_str());
        g_appNameCaptured = true;
      }
    } else if (!app.empty() && StartsWithNoCase(datatype, u"NT EMF")) {
      PrefixApplicationName(printer, jobId, job.get(), app);
    } else if (StartsWithNoCase(datatype, u"RAW")) {
      r.dm.appName.set(app.c_str());
      g_appNameCaptured = true;
    }
  }
  StrataDevmode* node = CopyOf(dc);
  if (g_appNameCaptured && node) std::memcpy(&node->appName, &r.dm.appName, sizeof node->appName);
  // The data goes out now only if the DC already reports this job's id. Otherwise downloads stays
  // 0 and the first StartPage sends it.
  if (AskJobId(dc) == jobId) {
    SendJobLevelData(r, printer, dc, info, node ? *node : r.dm);
    r.downloads = 1;
  }
  const WORD paper = static_cast<WORD>(r.dm.pub.dmPaperSize.get());
  int unit = 0;
  if (paper == 256) unit = r.dm.dispType.get();
  else unit = StrataQueryUserPaperList(StrataGetModelCaps(info->pDriverName), 16, nullptr, paper, nullptr);
  // The vector has at least one byte, so its pointer is valid even when the length sent is 0.
  std::vector<BYTE> unitInput(unit > 0 ? static_cast<size_t>(unit) : 1, 0);
  Escape(dc, 11100, unitInput.data(), unit > 0 ? static_cast<size_t>(unit) : 0);
  return 1;
}

int StartPage(StrataDcRecord& r, HANDLE printer, HDC dc, const PRINTER_INFO_2W* info) {
  StrataDevmode* node = CopyOf(dc);
  // Only the first page can get here with downloads at 0; the count is raised at each page so that
  // the data is not sent again.
  if (!r.downloads) SendJobLevelData(r, printer, dc, info, node ? *node : r.dm);
  ++r.downloads;
  ++r.pages;
  if (r.downloadResult != 0) return 1;
  // The id is asked for while the document is still open, because AbortDoc ends it and the cancel
  // below needs it.
  const DWORD jobId = AskJobId(dc);
  AbortDoc(dc);
  SetJobW(printer, jobId, 0, nullptr, JOB_CONTROL_CANCEL);
  return -1;
}

// The counters return to 0 so that the next document on the same DC sends its job-level data
// again.
void EndDoc(StrataDcRecord& r) {
  r.docState = -1;
  r.downloads = r.pages = r.counter3 = r.counter4 = 0;
  g_appNameCaptured = false;
  r.jobTypeChosen = 0;
}

void DeleteDc(StrataDcRecord& r, HANDLE printer, HDC dc) {
  g_appNameCaptured = false;
  ReleaseDocumentName(printer, dc, false);
  CopyList().erase(dc);
  // The fallback was never counted in inUse and other DCs may rely on it, so it is neither cleared
  // nor subtracted.
  if (&r == &Fallback()) return;
  Clear(r);
  --Table().inUse;
}

int Event(HANDLE printer, HDC dc, int event, PVOID pvIn, PVOID pvOut) {
  // Held for the whole event. ResetDCW inside the handlers raises further events on the same
  // thread, so the lock has to admit its holder again.
  ModuleLockHold lock;
  StrataDcRecord* found = GetStrataDcRecord(dc, event, pvIn);
  StrataDcRecord& r = found ? *found : Fallback();
  const ze::GlobalBlock block(AllocPrinterInfo(printer, 2));
  if (!block) {
    // The handlers are skipped, but the count raised by GetStrataDcRecord is still taken back, and
    // 1 lets printing go on.
    if (found && found->useCount > 0) --found->useCount;
    return 1;
  }
  const auto* info = static_cast<const PRINTER_INFO_2W*>(block.get());
  DataStamp stamp{};
  LoadStrataModelData(info->pDriverName, &stamp, FALSE);
  int result = 1;
  switch (event) {
    case DOCUMENTEVENT_CREATEDCPRE:
    case DOCUMENTEVENT_RESETDCPRE:
      CreateOrResetPre(r, printer, event, pvIn, pvOut, info, CurrentStrataStamp(info->pDriverName));
      break;
    case DOCUMENTEVENT_CREATEDCPOST:
    case DOCUMENTEVENT_RESETDCPOST: CreateOrResetPost(r, printer, dc, event, pvIn, info->pDriverName); break;
    case DOCUMENTEVENT_STARTDOC: StartDoc(r, printer, dc, pvIn, info); break;
    case DOCUMENTEVENT_STARTDOCPOST: result = StartDocPost(r, printer, dc, pvIn, info); break;
    case DOCUMENTEVENT_STARTPAGE: result = StartPage(r, printer, dc, info); break;
    case DOCUMENTEVENT_ENDPAGE: Escape(dc, 11037, nullptr, 0); break;
    case DOCUMENTEVENT_ENDDOC:
    case DOCUMENTEVENT_ABORTDOC: EndDoc(r); break;
    case DOCUMENTEVENT_DELETEDC: DeleteDc(r, printer, dc); break;
    default: break;
  }
  // After DELETEDC the record has been cleared and may already count as free, so its use count is
  // left alone.
  if (found && event != DOCUMENTEVENT_DELETEDC && found->useCount > 0) --found->useCount;
  return result;
}

}  // namespace

static int DrvDocumentEventBody(HANDLE printer, HDC dc, int event, ULONG, PVOID pvIn, ULONG, PVOID pvOut) {
  return Event(printer, dc, event, pvIn, pvOut);
}

extern "C" ZE_EXPORT int WINAPI DrvDocumentEvent(HANDLE printer, HDC dc, int event, ULONG unused3, PVOID pvIn,
                                                 ULONG unused5, PVOID pvOut) {
  // An exception is reported as 1, the success value, so a failure here does not stop the
  // application's printing.
  return ze::NoExceptionOut<int>(1, [&] {
    return DrvDocumentEventBody(printer, dc, event, unused3, pvIn, unused5, pvOut);
  });
}

// Counts the records taken at CREATEDCPRE and not yet given back; the fallback record is not among
// them.
extern "C" ZE_EXPORT int WINAPI StrataDcRecordsInUse() {
  ModuleLockHold lock;
  return static_cast<int>(Table().inUse);
}

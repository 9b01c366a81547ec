// The application's printer DC; see printer_dc.h.

#include "platform/spooler/printer_dc.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <mutex>
#include <utility>

#include "platform/base/handles.h"
#include "platform/base/last_error.h"
#include "platform/gdi/engine.h"
#include "platform/gdi/engine_objects.h"
#include "platform/module/module.h"
#include "platform/spooler/devmode.h"
#include "platform/spooler/doc_info.h"
#include "platform/spooler/spooler.h"
#include "platform/strings/wide.h"

namespace {

typedef BOOL(WINAPI* PFN_EnableDriver)(ULONG, ULONG, DRVENABLEDATA*);
typedef VOID(WINAPI* PFN_DisableDriver)();
typedef DHPDEV(WINAPI* PFN_EnablePdev)(DEVMODEW*, LPWSTR, ULONG, HSURF*, ULONG, ULONG*, ULONG, DEVINFO*, HDEV,
                                       LPWSTR, HANDLE);
typedef VOID(WINAPI* PFN_CompletePdev)(DHPDEV, HDEV);
typedef VOID(WINAPI* PFN_DisablePdev)(DHPDEV);
typedef HSURF(WINAPI* PFN_EnableSurface)(DHPDEV);
typedef VOID(WINAPI* PFN_DisableSurface)(DHPDEV);
typedef BOOL(WINAPI* PFN_ResetPdev)(DHPDEV, DHPDEV);
typedef ULONG(WINAPI* PFN_Escape)(SURFOBJ*, ULONG, ULONG, PVOID, ULONG, PVOID);
typedef BOOL(WINAPI* PFN_StartDoc)(SURFOBJ*, LPWSTR, DWORD);
typedef BOOL(WINAPI* PFN_Surface)(SURFOBJ*);
typedef BOOL(WINAPI* PFN_EndDoc)(SURFOBJ*, FLONG);
typedef BOOL(WINAPI* PFN_Band)(SURFOBJ*, POINTL*);
constexpr FLONG kAbortDoc = 1;

std::mutex log_lock;
bool recording = false;
std::vector<ze::gdi::DeviceEscape> escapes;
std::vector<int> events;

// A device of the graphics module: one PDEV and its surface.
struct Device {
  DHPDEV pdev = nullptr;
  HSURF surface = nullptr;
  SURFOBJ* so = nullptr;
  GDIINFO gdi{};
  DEVINFO dev{};
};

class PrinterDc final : public ze::KernelObject {
 public:
  ~PrinterDc() override {
    Disable(device);
    if (engine) ze::gdi::DeleteEngineDevice(engine);
    if (disableDriver) disableDriver();
    if (graphics) FreeLibrary(graphics);
    if (ui) FreeLibrary(ui);
    if (printer) ClosePrinter(printer);
  }

  template <typename F>
  F Entry(ULONG index) const {
    for (ULONG i = 0; i < driver.c; ++i)
      if (driver.pdrvfn[i].iFunc == index) return reinterpret_cast<F>(reinterpret_cast<void (*)()>(driver.pdrvfn[i].pfn));
    return nullptr;
  }

  int Event(int event, ULONG cbIn, void* in, ULONG cbOut, void* out, bool withDc = true) {
    {
      std::lock_guard<std::mutex> hold(log_lock);
      if (recording) events.push_back(event);
    }
    if (!documentEvent) return DOCUMENTEVENT_SUCCESS;
    return documentEvent(printer, withDc ? self : nullptr, event, cbIn, in, cbOut, out);
  }

  bool Enable(Device& d) {
    auto enable = Entry<PFN_EnablePdev>(INDEX_DrvEnablePDEV);
    auto complete = Entry<PFN_CompletePdev>(INDEX_DrvCompletePDEV);
    auto surface = Entry<PFN_EnableSurface>(INDEX_DrvEnableSurface);
    if (!enable || !complete || !surface) return false;
    d.pdev = enable(Devmode(), nullptr, 0, nullptr, sizeof d.gdi, reinterpret_cast<ULONG*>(&d.gdi), sizeof d.dev,
                    &d.dev, engine, name.data(), printer);
    if (!d.pdev) return false;
    // The surface the module associates with the engine's device then
    // carries this PDEV, and drawing reaches the entries it hooked.
    ze::gdi::SetEngineDevicePdev(engine, d.pdev);
    complete(d.pdev, engine);
    d.surface = surface(d.pdev);
    if (d.surface && (d.so = EngLockSurface(d.surface))) {
      d.so->dhpdev = d.pdev;
      return true;
    }
    Disable(d);
    return false;
  }

  void Disable(Device& d) {
    if (d.so) EngUnlockSurface(d.so);
    if (d.surface)
      if (auto f = Entry<PFN_DisableSurface>(INDEX_DrvDisableSurface)) f(d.pdev);
    if (d.pdev)
      if (auto f = Entry<PFN_DisablePdev>(INDEX_DrvDisablePDEV)) f(d.pdev);
    d = Device{};
  }

  DEVMODEW* Devmode() { return devmode.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(devmode.data()); }
  void TakeDevmode(const DEVMODEW* dm) {
    DWORD size = dm ? ze::spooler::DevmodeSize(dm) : 0;
    if (size) devmode.assign(reinterpret_cast<const BYTE*>(dm), reinterpret_cast<const BYTE*>(dm) + size);
  }

  HDC self = nullptr;
  std::u16string name;
  HANDLE printer = nullptr;
  HMODULE ui = nullptr, graphics = nullptr;
  PFN_DrvDocumentEvent documentEvent = nullptr;
  int fillMode = ALTERNATE;
  DRVENABLEDATA driver{};
  PFN_DisableDriver disableDriver = nullptr;
  HDEV engine = nullptr;
  Device device;
  std::vector<BYTE> devmode;
  bool informationOnly = false;
  DWORD jobId = 0;
  bool docOpen = false, pageOpen = false;
  std::u16string docName;
  std::vector<ze::gdi::DrawnMark> drawing;
  size_t pageMarks = 0;  // where the open page's marks begin in `drawing`
  // The print processor's part, by the job attributes the user-interface
  // module answers at the document's start: a booklet's pages held until
  // the end and played in the order of the folded sheets' sides; each page
  // played `plays` times (the copies the processor makes, one after the
  // other).
  bool booklet = false;
  DWORD plays = 1;
  std::vector<std::vector<ze::gdi::DrawnMark>> heldPages;
  bool Processed() const { return booklet || plays > 1; }
  // What the user-interface module asks of the processor for this DEVMODE.
  void QueryJobAttributes() {
    booklet = false, plays = 1;
    using PFN_Query = BOOL(WINAPI*)(HANDLE, DEVMODEW*, DWORD, LPBYTE);
    auto query = ui ? reinterpret_cast<PFN_Query>(GetProcAddress(ui, "DrvQueryJobAttributes")) : nullptr;
    ATTRIBUTE_INFO_3 a{};
    if (!query || !Devmode() || !query(printer, Devmode(), 3, reinterpret_cast<LPBYTE>(&a))) return;
    // The booklet order the job asks for and the driver leaves to the
    // processor.
    booklet = (a.dwJobPageOrderFlags & ~a.dwDrvPageOrderFlags & BOOKLET_PRINT) != 0;
    // The copies the driver cannot make itself, each page's one after the
    // other (a bounded count: the attributes are the module's word).
    if (a.dwDrvNumberOfCopies == 1 && a.dwJobNumberOfCopies > 1) plays = std::min<DWORD>(a.dwJobNumberOfCopies, 64);
  }
};

std::shared_ptr<PrinterDc> DcOf(HDC dc) {
  auto p = ze::FindHandleAs<PrinterDc>(reinterpret_cast<HANDLE>(dc));
  if (!p) SetLastError(ERROR_INVALID_HANDLE);
  return p;
}

std::u16string DriverFile(HANDLE printer, bool graphics) {
  DWORD needed = 0;
  GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &needed);
  std::vector<BYTE> info(needed ? needed : 1);
  if (!needed || !GetPrinterDriverW(printer, nullptr, 2, info.data(), needed, &needed)) return {};
  const auto* d = reinterpret_cast<const DRIVER_INFO_2W*>(info.data());
  LPCWSTR file = graphics ? d->pDriverPath : d->pConfigFile;
  return file ? file : u"";
}

// Why the graphics module refused: its own last error, else a generic one.
DWORD ModuleError() { return GetLastError() ? GetLastError() : static_cast<DWORD>(ERROR_INVALID_PARAMETER); }

HDC Create(LPCWSTR device, const DEVMODEW* devmode, bool informationOnly) {
  auto dc = std::make_shared<PrinterDc>();
  dc->name = device ? device : u"";
  if (!OpenPrinterW(dc->name.data(), &dc->printer, nullptr)) return nullptr;
  dc->informationOnly = informationOnly;
  std::u16string config = DriverFile(dc->printer, false);
  if (!config.empty() && (dc->ui = LoadLibraryW(config.c_str())))
    dc->documentEvent = reinterpret_cast<PFN_DrvDocumentEvent>(GetProcAddress(dc->ui, "DrvDocumentEvent"));
  // CREATEDCPRE: the module may hand back the DEVMODE the DC is to use.
  DOCEVENT_CREATEDCPRE pre{nullptr, dc->name.data(), const_cast<DEVMODEW*>(devmode), informationOnly};
  DEVMODEW* chosen = nullptr;
  if (dc->Event(DOCUMENTEVENT_CREATEDCPRE, sizeof pre, &pre, sizeof chosen, &chosen, false) == DOCUMENTEVENT_FAILURE) {
    // The module's reason stays the caller's last error once the DC is gone.
    const DWORD error = GetLastError();
    dc.reset();
    SetLastError(error);
    return nullptr;
  }
  dc->TakeDevmode(chosen ? chosen : devmode);
  DEVMODEW* post = chosen;
  std::u16string path = DriverFile(dc->printer, true);
  if (!path.empty() && (dc->graphics = LoadLibraryW(path.c_str()))) {
    auto enable = reinterpret_cast<PFN_EnableDriver>(GetProcAddress(dc->graphics, "DrvEnableDriver"));
    auto disable = reinterpret_cast<PFN_DisableDriver>(GetProcAddress(dc->graphics, "DrvDisableDriver"));
    // A module with the engine's entries that refuses its driver, PDEV or
    // surface makes no DC: a DC without its device would take a document
    // and spool nothing. The module's own last error, if it set one, stays.
    if (enable && disable) {
      SetLastError(ERROR_SUCCESS);
      if (enable(0x20000, sizeof dc->driver, &dc->driver)) dc->disableDriver = disable;
      if (!dc->disableDriver || !(dc->engine = ze::gdi::CreateEngineDevice(&dc->driver)) || !dc->Enable(dc->device)) {
        const DWORD error = ModuleError();
        // The module's PRE had no DC: its POST has none either.
        dc->Event(DOCUMENTEVENT_CREATEDCPOST, sizeof post, &post, 0, nullptr, false);
        dc.reset();  // the engine device, the driver and both modules go
        SetLastError(error);
        return nullptr;
      }
    }
  }
  HDC handle = reinterpret_cast<HDC>(ze::AddHandle(dc));
  dc->self = handle;
  dc->Event(DOCUMENTEVENT_CREATEDCPOST, sizeof post, &post, 0, nullptr);
  return handle;
}

}  // namespace

HDC CreateDCW(LPCWSTR, LPCWSTR device, LPCWSTR, const DEVMODEW* devmode) { return Create(device, devmode, false); }
HDC CreateICW(LPCWSTR, LPCWSTR device, LPCWSTR, const DEVMODEW* devmode) { return Create(device, devmode, true); }

HDC ResetDCW(HDC handle, const DEVMODEW* devmode) {
  auto dc = DcOf(handle);
  if (!dc || dc->pageOpen) return nullptr;
  DEVMODEW* in = const_cast<DEVMODEW*>(devmode);
  DEVMODEW* chosen = nullptr;
  if (dc->Event(DOCUMENTEVENT_RESETDCPRE, sizeof in, &in, sizeof chosen, &chosen) == DOCUMENTEVENT_FAILURE)
    return nullptr;
  std::vector<BYTE> kept = dc->devmode;
  dc->TakeDevmode(chosen ? chosen : devmode);
  DWORD error = ERROR_SUCCESS;
  if (dc->device.pdev) {
    Device next;
    SetLastError(ERROR_SUCCESS);
    bool enabled = dc->Enable(next);
    // A module that cannot carry its state over refuses the reset: the new
    // device goes again and the DC goes on in the old one.
    if (enabled)
      if (auto reset = dc->Entry<PFN_ResetPdev>(INDEX_DrvResetPDEV); reset && !reset(dc->device.pdev, next.pdev)) {
        error = ModuleError();
        dc->Disable(next);
        enabled = false;
      }
    if (enabled) {
      Device old = dc->device;
      dc->device = next;
      dc->Disable(old);
      // The document goes on in the new device.
      if (dc->docOpen)
        if (auto start = dc->Entry<PFN_StartDoc>(INDEX_DrvStartDoc))
          start(dc->device.so, dc->docName.data(), dc->jobId);
    } else {
      // A refused PDEV, surface or reset leaves the DC as it was: its device
      // (the engine's device carries its PDEV again) and the DEVMODE it was
      // made from.
      if (!error) error = ModuleError();
      ze::gdi::SetEngineDevicePdev(dc->engine, dc->device.pdev);
      dc->devmode.swap(kept);
    }
  }
  // The POST names the DEVMODE the DC goes on with: after a refusal the old
  // one, which the module's record takes back.
  DEVMODEW* post = error ? dc->Devmode() : chosen;
  dc->Event(DOCUMENTEVENT_RESETDCPOST, sizeof post, &post, 0, nullptr);
  if (error) {
    SetLastError(error);
    return nullptr;
  }
  return handle;
}

int StartDocW(HDC handle, const DOCINFOW* doc) {
  auto dc = DcOf(handle);
  if (!dc || dc->informationOnly || dc->docOpen || !doc) return SP_ERROR;
  const DOCINFOW* info = doc;
  if (dc->Event(DOCUMENTEVENT_STARTDOC, sizeof info, &info, 0, nullptr) == DOCUMENTEVENT_FAILURE) return SP_ERROR;
  // The module may have pointed the name elsewhere.
  dc->docName = doc->lpszDocName ? doc->lpszDocName : u"";
  // The data type the application asks for, else the printer's own.
  std::u16string datatype = doc->lpszDatatype && *doc->lpszDatatype ? doc->lpszDatatype : u"";
  if (datatype.empty()) {
    DWORD needed = 0;
    GetPrinterW(dc->printer, 2, nullptr, 0, &needed);
    std::vector<BYTE> info(needed ? needed : 1);
    if (needed && GetPrinterW(dc->printer, 2, info.data(), needed, &needed))
      if (LPCWSTR t = reinterpret_cast<PRINTER_INFO_2W*>(info.data())->pDatatype) datatype = t;
  }
  if (datatype.empty()) datatype = u"RAW";
  DOC_INFO_1W job{dc->docName.data(), const_cast<LPWSTR>(doc->lpszOutput), datatype.data()};
  dc->jobId = StartDocPrinterW(dc->printer, 1, reinterpret_cast<LPBYTE>(&job));
  if (!dc->jobId) return SP_ERROR;
  dc->docOpen = true;
  dc->QueryJobAttributes();
  dc->heldPages.clear();
  if (dc->device.so)
    if (auto start = dc->Entry<PFN_StartDoc>(INDEX_DrvStartDoc))
      if (!start(dc->device.so, dc->docName.data(), dc->jobId)) {
        AbortDoc(handle);
        return SP_ERROR;
      }
  DWORD id = dc->jobId;
  if (dc->Event(DOCUMENTEVENT_STARTDOCPOST, sizeof id, &id, 0, nullptr) == DOCUMENTEVENT_FAILURE) {
    if (dc->docOpen) AbortDoc(handle);
    return SP_ERROR;
  }
  return dc->docOpen ? static_cast<int>(dc->jobId) : SP_ERROR;
}

int StartPage(HDC handle) {
  auto dc = DcOf(handle);
  if (!dc || !dc->docOpen || dc->pageOpen) return SP_ERROR;
  if (dc->Event(DOCUMENTEVENT_STARTPAGE, 0, nullptr, 0, nullptr) == DOCUMENTEVENT_FAILURE) return SP_ERROR;
  if (!dc->docOpen) return SP_ERROR;  // the event aborted the document
  // A processed job's pages start on the device when they are played.
  if (dc->device.so && !dc->Processed())
    if (auto start = dc->Entry<PFN_Surface>(INDEX_DrvStartPage); start && !start(dc->device.so)) return SP_ERROR;
  dc->pageOpen = true;
  dc->pageMarks = dc->drawing.size();
  return 1;
}

namespace {

// The page's drawing (what the events drew among it) played into the
// device: into every band of a banding surface, else once; then sent.
int PlayPage(PrinterDc* dc, const std::vector<ze::gdi::DrawnMark>& page) {
  SURFOBJ* so = dc->device.so;
  ze::gdi::SurfaceState state{};
  ze::gdi::SurfaceStateOf(dc->device.surface, &state);
  if (state.banding) {
    // A banding bitmap surface is drawn on itself in the device's colours; a
    // banding device surface on the bitmap its driver marked for banding,
    // which holds a GDI bitmap's bytes. The bands are walked on the surface.
    // A banding surface without its bands prints nothing rather than a page
    // the driver never rendered.
    SURFOBJ* band = ze::gdi::BandBitmapOf(dc->device.surface);
    auto startBand = dc->Entry<PFN_Band>(INDEX_DrvStartBanding);
    auto nextBand = dc->Entry<PFN_Band>(INDEX_DrvNextBand);
    if (!band || !startBand || !nextBand) return SP_ERROR;
    const ULONG layout = band == so ? PAL_RGB : PAL_BGR;
    POINTL o{};
    if (!startBand(so, &o)) return SP_ERROR;
    while (o.x != -1) {
      if (!ze::gdi::DrawMarks(band, page, o, layout) || !nextBand(so, &o)) return SP_ERROR;
    }
  } else if (!ze::gdi::DrawMarks(so, page, {0, 0})) {
    return SP_ERROR;
  }
  auto send = dc->Entry<PFN_Surface>(INDEX_DrvSendPage);
  return !send || send(so) ? 1 : SP_ERROR;
}

// A page of a processed job: started on the device, then played.
int StartAndPlayPage(PrinterDc* dc, const std::vector<ze::gdi::DrawnMark>& page) {
  if (auto start = dc->Entry<PFN_Surface>(INDEX_DrvStartPage); start && !start(dc->device.so)) return SP_ERROR;
  return PlayPage(dc, page);
}

// The order a booklet's pages (1..pages) take on the sides of its folded
// sheets, each side's two pages as the driver fills its halves: the outer
// page first on the front, the inner one first on the back. Page numbers
// past the document are the blank pages that fill the last sheet.
std::vector<int> BookletPlayOrder(int pages) {
  const int p = (pages + 3) / 4 * 4;
  std::vector<int> order;
  for (int i = 0; i < p / 4; ++i) {
    order.insert(order.end(), {p - 2 * i, 2 * i + 1});
    order.insert(order.end(), {2 * i + 2, p - 2 * i - 1});
  }
  return order;
}

int EndPageOf(HDC handle) {
  auto dc = DcOf(handle);
  if (!dc || !dc->pageOpen) return SP_ERROR;
  dc->Event(DOCUMENTEVENT_ENDPAGE, 0, nullptr, 0, nullptr);
  dc->pageOpen = false;
  if (!dc->device.so) return 1;
  std::vector<ze::gdi::DrawnMark> page(
      dc->drawing.begin() + static_cast<std::ptrdiff_t>(std::min(dc->pageMarks, dc->drawing.size())),
      dc->drawing.end());
  if (dc->booklet) {
    dc->heldPages.push_back(std::move(page));
    return 1;
  }
  if (!dc->Processed()) return PlayPage(dc.get(), page);
  for (DWORD k = 0; k < dc->plays; ++k)
    if (StartAndPlayPage(dc.get(), page) != 1) return SP_ERROR;
  return 1;
}

}  // namespace

int EndPage(HDC handle) { return EndPageOf(handle); }

int EndDoc(HDC handle) {
  auto dc = DcOf(handle);
  if (!dc || !dc->docOpen) return SP_ERROR;
  dc->Event(DOCUMENTEVENT_ENDDOC, 0, nullptr, 0, nullptr);
  BOOL ok = TRUE;
  if (dc->device.so && dc->booklet) {
    const std::vector<ze::gdi::DrawnMark> blank;
    const int held = static_cast<int>(dc->heldPages.size());
    for (int n : BookletPlayOrder(held)) {
      if (!ok) break;
      for (DWORD k = 0; k < dc->plays && ok; ++k)
        ok = StartAndPlayPage(dc.get(), n <= held ? dc->heldPages[static_cast<size_t>(n - 1)] : blank) == 1;
    }
    dc->heldPages.clear();
  }
  if (dc->device.so)
    if (auto end = dc->Entry<PFN_EndDoc>(INDEX_DrvEndDoc)) ok = end(dc->device.so, 0) && ok;
  EndDocPrinter(dc->printer);
  dc->docOpen = false;
  dc->Event(DOCUMENTEVENT_ENDDOCPOST, 0, nullptr, 0, nullptr);
  return ok ? 1 : SP_ERROR;
}

int AbortDoc(HDC handle) {
  auto dc = DcOf(handle);
  if (!dc || !dc->docOpen) return SP_ERROR;
  dc->docOpen = false;
  dc->pageOpen = false;
  dc->heldPages.clear();
  dc->Event(DOCUMENTEVENT_ABORTDOC, 0, nullptr, 0, nullptr);
  if (dc->device.so)
    if (auto end = dc->Entry<PFN_EndDoc>(INDEX_DrvEndDoc)) end(dc->device.so, kAbortDoc);
  AbortPrinter(dc->printer);
  return 1;
}

BOOL DeleteDC(HDC handle) {
  // Memory and window DCs live in the graphics table.
  if (ze::gdi::RemoveDrawingDc(handle)) return TRUE;
  auto dc = DcOf(handle);
  if (!dc) return FALSE;
  if (dc->docOpen) AbortDoc(handle);
  dc->Event(DOCUMENTEVENT_DELETEDC, 0, nullptr, 0, nullptr);
  return CloseHandle(reinterpret_cast<HANDLE>(handle));
}

int ExtEscape(HDC handle, int code, int inputSize, LPCSTR input, int outputSize, LPSTR output) {
  auto dc = DcOf(handle);
  if (!dc) return 0;
  if (code == QUERYESCSUPPORT && input && inputSize >= static_cast<int>(sizeof(int))) {
    int asked = 0;
    std::memcpy(&asked, input, sizeof asked);
    if (asked == QUERYESCSUPPORT || asked == GETPHYSPAGESIZE || asked == GETPRINTINGOFFSET || asked == GETTECHNOLOGY)
      return 1;
  }
  if (code == GETPHYSPAGESIZE || code == GETPRINTINGOFFSET) {
    if (!output || outputSize < static_cast<int>(sizeof(POINT)) || !dc->device.pdev) return 0;
    POINT p = code == GETPHYSPAGESIZE ? POINT{dc->device.gdi.szlPhysSize.cx, dc->device.gdi.szlPhysSize.cy}
                                      : POINT{dc->device.gdi.ptlPhysOffset.x, dc->device.gdi.ptlPhysOffset.y};
    std::memcpy(output, &p, sizeof p);
    return 1;
  }
  DOCEVENT_ESCAPE event{code, inputSize, const_cast<char*>(input)};
  dc->Event(DOCUMENTEVENT_ESCAPE, sizeof event, &event, 0, nullptr);
  int result = 0;
  if (dc->device.so)
    if (auto escape = dc->Entry<PFN_Escape>(INDEX_DrvEscape))
      result = static_cast<int>(escape(dc->device.so, static_cast<ULONG>(code), static_cast<ULONG>(inputSize),
                                       const_cast<char*>(input), static_cast<ULONG>(outputSize), output));
  std::lock_guard<std::mutex> hold(log_lock);
  if (recording) {
    ze::gdi::DeviceEscape e{code, {}, result};
    if (input && inputSize > 0) e.input.assign(input, input + inputSize);
    escapes.push_back(std::move(e));
  }
  return result;
}

int GetPolyFillMode(HDC handle) {
  if (auto drawing = ze::gdi::DrawingOf(handle)) return drawing->FillMode(0);
  auto dc = DcOf(handle);
  return dc ? dc->fillMode : 0;
}

int SetPolyFillMode(HDC handle, int mode) {
  if (mode != ALTERNATE && mode != WINDING) return 0;
  if (auto drawing = ze::gdi::DrawingOf(handle)) return drawing->FillMode(mode);
  auto dc = DcOf(handle);
  if (!dc) return 0;
  const int previous = dc->fillMode;
  dc->fillMode = mode;
  return previous;
}

HGDIOBJ GetCurrentObject(HDC, UINT) { return nullptr; }

int GetDeviceCaps(HDC handle, int index) {
  if (auto drawing = ze::gdi::DrawingOf(handle)) return drawing->Caps(index);
  auto dc = DcOf(handle);
  if (!dc) return 0;
  const GDIINFO& g = dc->device.gdi;
  switch (index) {
    case TECHNOLOGY: return DT_RASPRINTER;
    case HORZSIZE: return static_cast<int>(g.ulHorzSize);
    case VERTSIZE: return static_cast<int>(g.ulVertSize);
    case HORZRES: return static_cast<int>(g.ulHorzRes);
    case VERTRES: return static_cast<int>(g.ulVertRes);
    case BITSPIXEL: return static_cast<int>(g.cBitsPixel);
    case LOGPIXELSX: return static_cast<int>(g.ulLogPixelsX);
    case LOGPIXELSY: return static_cast<int>(g.ulLogPixelsY);
    case PHYSICALWIDTH: return g.szlPhysSize.cx;
    case PHYSICALHEIGHT: return g.szlPhysSize.cy;
    case PHYSICALOFFSETX: return g.ptlPhysOffset.x;
    case PHYSICALOFFSETY: return g.ptlPhysOffset.y;
    default: return 0;
  }
}

namespace ze::gdi {

void RecordDeviceEscapes(bool on) {
  std::lock_guard<std::mutex> hold(log_lock);
  recording = on;
  escapes.clear();
  events.clear();
}

std::vector<DeviceEscape> TakeDeviceEscapes() {
  std::lock_guard<std::mutex> hold(log_lock);
  return std::exchange(escapes, {});
}

std::vector<int> TakeDocumentEvents() {
  std::lock_guard<std::mutex> hold(log_lock);
  return std::exchange(events, {});
}

void DrawOnPrinterDc(HDC handle, DrawnMark mark) {
  if (auto dc = ze::FindHandleAs<PrinterDc>(reinterpret_cast<HANDLE>(handle))) dc->drawing.push_back(std::move(mark));
}

std::vector<DrawnMark> TakePrinterDcDrawing(HDC handle) {
  auto dc = ze::FindHandleAs<PrinterDc>(reinterpret_cast<HANDLE>(handle));
  return dc ? std::exchange(dc->drawing, {}) : std::vector<DrawnMark>{};
}

const DEVMODEW* PrinterDcDevmode(HDC handle) {
  auto dc = ze::FindHandleAs<PrinterDc>(reinterpret_cast<HANDLE>(handle));
  return dc ? dc->Devmode() : nullptr;
}

void* PrinterDcDevice(HDC handle) {
  auto dc = ze::FindHandleAs<PrinterDc>(reinterpret_cast<HANDLE>(handle));
  return dc ? dc->device.pdev : nullptr;
}

}  // namespace ze::gdi

/*
 * Keeps, for each printer, a table of the device contexts opened on it with a private copy of each
 * one's DEVMODE, and answers the two XPS print ticket events. OemDocumentEvent is the dispatcher:
 * kXpsDocumentDc selects the ticket path, any other DC the table path. There the CREATEDC, RESETDC
 * and DELETEDC POST-side events add, replace and remove entries, and the start of a document
 * stamps the job id into the stored copy. Add, replace and remove each end by writing the whole
 * table to the shared block, which is not read back here. The exported functions take a
 * ModuleLockHold before they touch the tables.
 */
#include "xpsplugin/events/xps_doc_events.h"

#include <cstring>
#include <map>
#include <string>

#include "driver/core/lookups.h"
#include "driver/core/module_state.h"
#include "platform/com/com.h"
#include "platform/memory/memory.h"
#include "platform/oemplugin/doc_event.h"
#include "platform/oemplugin/oem_pt_provider.h"
#include "platform/oemplugin/print_properties.h"
#include "platform/spooler/printer_dc.h"
#include "platform/spooler/printer_interface.h"
#include "platform/spooler/spooler.h"
#include "xpsplugin/devmode/xps_devmode.h"
#include "xpsplugin/events/xps_docevent_shared.h"
#include "xpsplugin/ticket/xps_job_ticket.h"
#include "xpsplugin/ticket/xps_ticket_common.h"

namespace {

struct Entry {
  HDC dc;
  HGLOBAL copy;  // locked: dmSize + dmDriverExtra bytes
};

// One printer's table, kept in the process's own memory between events;
// the shared block only ever receives a copy of it.
struct PrinterTable {
  std::vector<Entry> entries;
  DocEventBlock block;
};

// Allocated once and never deleted, so no destructor runs on it at process exit.
std::map<std::u16string, PrinterTable>& Tables() {
  static auto* tables = new std::map<std::u16string, PrinterTable>();
  return *tables;
}

using xpsticket::PrinterInfo;

// An empty key means the printer's name could not be read; Table::ok() tests for it.
std::u16string PrinterKey(HANDLE printer) {
  PrinterInfo info(printer);
  return info.get() && info.get()->pPrinterName ? std::u16string(info.get()->pPrinterName) : std::u16string();
}

size_t DevmodeBytes(const DEVMODEW* dm) { return size_t{dm->dmSize.get()} + dm->dmDriverExtra.get(); }

// Whether a DEVMODE is this printer's own: the same device name, versions and sizes.
bool Owned(HANDLE printer, const DEVMODEW* dm) {
  if (!printer || !dm) return false;
  PrinterInfo info(printer);
  const DEVMODEW* def = info.get() ? info.get()->pDevMode : nullptr;
  // A printer without a default DEVMODE owns none, so its DCs are not recorded.
  if (!def) return false;
  WCHAR a[CCHDEVICENAME], b[CCHDEVICENAME];
  dm->dmDeviceName.copy(a, CCHDEVICENAME);
  def->dmDeviceName.copy(b, CCHDEVICENAME);
  return std::u16string_view(a) == std::u16string_view(b) && dm->dmSpecVersion.get() == def->dmSpecVersion.get() &&
         dm->dmDriverVersion.get() == def->dmDriverVersion.get() && dm->dmSize.get() == def->dmSize.get() &&
         dm->dmDriverExtra.get() == def->dmDriverExtra.get();
}

// The caller owns the handle, which comes back with one lock held; FreeCopy gives back that lock
// and then the memory.
HGLOBAL CopyDevmode(const DEVMODEW* dm) {
  const size_t n = DevmodeBytes(dm);
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, n);
  if (!h) return nullptr;
  void* at = GlobalLock(h);  // stays locked while the entry holds it
  std::memcpy(at, dm, n);
  return h;
}

void FreeCopy(HGLOBAL h) {
  if (!h) return;
  GlobalUnlock(h);
  GlobalFree(h);
}

// The copy's address (its block stays locked, so the address holds).
DEVMODEW* CopyOf(const Entry& e) {
  // This raises the lock count from one to two and the next line returns it to one, so the block
  // cannot move.
  auto* dm = static_cast<DEVMODEW*>(GlobalLock(e.copy));
  GlobalUnlock(e.copy);
  return dm;
}

// A short-lived view that holds only the printer and its key. Two Table objects for one printer
// therefore work on the same entries.
class Table {
 public:
  Table(HANDLE printer) : printer_(printer), key_(PrinterKey(printer)) {}
  // Check this before the other methods: t() would otherwise create a table under the empty key.
  bool ok() const { return !key_.empty(); }
  // The pointer goes into the vector, so it is good only until an entry is added or removed.
  Entry* Find(HDC dc) {
    for (Entry& e : t().entries)
      if (e.dc == dc) return &e;
    return nullptr;
  }
  // Does not look for duplicates; the caller calls Find first.
  void Add(HDC dc, const DEVMODEW* dm) {
    if (!dm) return;
    HGLOBAL copy = CopyDevmode(dm);
    if (!copy) return;
    t().entries.push_back({dc, copy});
    Publish();
  }
  void Update(HDC dc, const DEVMODEW* dm) {
    Entry* e = Find(dc);
    if (!e || !dm) return;
    // The new copy first: the DEVMODE can be the stored copy itself.
    HGLOBAL copy = CopyDevmode(dm);
    if (!copy) return;
    FreeCopy(e->copy);
    e->copy = copy;
    Publish();
  }
  void Remove(HDC dc) {
    auto& v = t().entries;
    for (size_t i = 0; i < v.size(); ++i)
      if (v[i].dc == dc) {
        FreeCopy(v[i].copy);
        v.erase(v.begin() + static_cast<std::ptrdiff_t>(i));
        Publish();
        break;
      }
    // Drops the printer's table once it has neither entries nor a mapping. References obtained
    // from t() dangle after this.
    if (v.empty() && !t().block.mapping) Tables().erase(key_);
  }
  void PurgeStale(size_t from) {
    auto& v = t().entries;
    for (size_t i = from; i < v.size();) {
      int escape = GETTECHNOLOGY;
      // A DC that does not answer the query with a positive value counts as gone. With six entries
      // where 1 to 3 are gone, index 1 is removed three times and the scan then goes on to the two
      // survivors.
      if (ExtEscape(v[i].dc, QUERYESCSUPPORT, sizeof escape, reinterpret_cast<LPCSTR>(&escape), 0, nullptr) <= 0) {
        const HDC gone = v[i].dc;
        Remove(gone);  // the same index holds the next entry now
        // Remove may have erased the whole table, and v with it. The test uses find because t()
        // would create the table again.
        if (Tables().find(key_) == Tables().end()) return;
      } else {
        ++i;
      }
    }
  }

 private:
  PrinterTable& t() { return Tables()[key_]; }
  // Each entry goes out as the DC and the address of its locked copy, so a replaced copy has to be
  // published again.
  void Publish() {
    std::vector<DocEventEntry> published;
    for (const Entry& e : t().entries)
      published.push_back({reinterpret_cast<uint64_t>(e.dc), reinterpret_cast<uint64_t>(CopyOf(e))});
    WriteDocEventShared(printer_, &t().block, published);
  }
  HANDLE printer_;
  std::u16string key_;
};

void QueryFilter(PVOID out, ULONG outSize, std::initializer_list<DWORD> events) {
  if (!out || outSize < offsetof(DOCEVENT_FILTER, aDocEventCall)) return;
  auto* f = static_cast<DOCEVENT_FILTER*>(out);
  const UINT n = static_cast<UINT>(events.size());
  // Too little room reports the count and writes no events: 3 allocated for 6 events sets
  // cElementsNeeded to 6 and leaves cElementsReturned alone.
  if (f->cElementsAllocated < n) {
    f->cElementsNeeded = n;
    return;
  }
  // The list is written only within the caller's buffer.
  if (outSize < offsetof(DOCEVENT_FILTER, aDocEventCall) + sizeof(DWORD) * n) {
    f->cElementsNeeded = n;
    return;
  }
  UINT i = 0;
  for (DWORD e : events) f->aDocEventCall[i++] = e;
  f->cElementsReturned = n;
}

void StartDocPost(HANDLE printer, HDC dc, PVOID in) {
  if (!printer || !in) return;
  Table table(printer);
  if (!table.ok()) return;
  Entry* e = table.Find(dc);
  if (!e) return;
  DEVMODEW* dm = CopyOf(*e);
  const size_t bytes = GlobalSize(e->copy);
  auto* part = const_cast<OemDevmodePart*>(FindOemDevmodePart(dm, bytes));
  // A nonzero id means this copy is already stamped: after job 17, job 18 changes nothing. A
  // RESETDCPOST copy whose id is 0 can be stamped again.
  if (!part || part->jobId.get() != 0) return;
  // Written in place, so the published address stays right and no Publish is needed.
  part->jobId.set(*static_cast<const DWORD*>(in));
  // ResetDCW puts drawing state back to defaults, so the fill mode and selected objects are read
  // before it and restored after.
  const int fill = GetPolyFillMode(dc);
  const HGDIOBJ objects[4] = {GetCurrentObject(dc, OBJ_PEN), GetCurrentObject(dc, OBJ_BRUSH),
                              GetCurrentObject(dc, OBJ_FONT), GetCurrentObject(dc, OBJ_BITMAP)};
  ResetDCW(dc, dm);
  if (fill) SetPolyFillMode(dc, fill);
  for (HGDIOBJ o : objects)
    if (o) SelectObject(dc, o);
}

void XpsEvent(HANDLE printer, INT event, PVOID in, ULONG outSize, PVOID out, IPrintCoreHelper* core) {
  if (event == DOCUMENTEVENT_XPS_ADDFIXEDDOCUMENTSEQUENCEPRINTTICKETPRE) {
    if (!out || outSize < sizeof(void*)) return;
    auto** result = static_cast<PrintPropertiesCollection**>(out);
    *result = nullptr;
    DWORD job = 0;
    std::u16string ticket;
    ReadXpsJobEventProperties(static_cast<const PrintPropertiesCollection*>(in), &job, &ticket);
    if (ticket.empty()) return;
    const HRESULT co = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    ComPtr<IPrintCoreHelperUni> uni;
    if (core) core->QueryInterface(IPrintCoreHelperUni::iid, reinterpret_cast<void**>(uni.ReleaseAndGetAddressOf()));
    DWORD count = 0;
    // If no collection can be made, bytes keeps ownership and *result stays null.
    ze::GlobalBlock bytes(JobTicketAddJobInfo(printer, job, ticket.c_str(), uni.Get(), &count));
    // The collection owns the ticket's bytes from here; the POST event frees both.
    if (bytes && (*result = MakePrintTicketPropertyCollection(count, bytes.get()))) bytes.release();
    if (SUCCEEDED(co)) CoUninitialize();
  } else if (event == DOCUMENTEVENT_XPS_ADDFIXEDDOCUMENTSEQUENCEPRINTTICKETPOST) {
    FreePrintTicketPropertyCollection(static_cast<PrintPropertiesCollection*>(in));
  }
}

}  // namespace

// The return value is 0 in every case; *result tells whether the event was handled, and is 0 only
// for unlisted events on an ordinary DC.
INT OemDocumentEvent(HANDLE printer, HDC dc, INT event, ULONG, PVOID in, ULONG outSize, PVOID out, PINT result,
                     IPrintCoreHelper* core) {
  ModuleLockHold hold;
  int handled = 1;
  if (dc == kXpsDocumentDc) {
    if (event == DOCUMENTEVENT_QUERYFILTER)
      QueryFilter(out, outSize, {DOCUMENTEVENT_XPS_ADDFIXEDDOCUMENTSEQUENCEPRINTTICKETPRE, DOCUMENTEVENT_XPS_ADDFIXEDDOCUMENTSEQUENCEPRINTTICKETPOST});
    else
      XpsEvent(printer, event, in, outSize, out, core);
  } else {
    switch (event) {
      case DOCUMENTEVENT_CREATEDCPRE:
      case DOCUMENTEVENT_RESETDCPRE: {
        const DEVMODEW* dm = nullptr;
        // RESETDCPRE passes a pointer to the DEVMODE pointer, CREATEDCPRE a structure that holds
        // it.
        if (in)
          dm = event == DOCUMENTEVENT_RESETDCPRE ? *static_cast<DEVMODEW* const*>(in)
                                                 : static_cast<const DOCEVENT_CREATEDCPRE*>(in)->pdm;
        // For a foreign DEVMODE the caller's output is left untouched; otherwise it receives the
        // caller's own pointer, not a copy.
        if (Owned(printer, dm) && out && outSize >= sizeof(DEVMODEW*))
          *static_cast<const DEVMODEW**>(out) = dm;
        break;
      }
      case DOCUMENTEVENT_CREATEDCPOST:
      case DOCUMENTEVENT_RESETDCPOST: {
        const DEVMODEW* dm = in ? *static_cast<DEVMODEW* const*>(in) : nullptr;
        if (!Owned(printer, dm) || !dc) break;
        Table table(printer);
        if (!table.ok()) break;
        if (event == DOCUMENTEVENT_CREATEDCPOST) {
          // A repeated CREATEDCPOST keeps the first copy.
          if (!table.Find(dc)) table.Add(dc, dm);
        } else {
          table.Update(dc, dm);
        }
        break;
      }
      case DOCUMENTEVENT_DELETEDC: {
        Table table(printer);
        if (!table.ok()) break;
        table.PurgeStale(0);
        // The purge may already have taken out dc or the whole table; Remove then finds nothing to
        // free.
        Table(printer).Remove(dc);
        break;
      }
      case DOCUMENTEVENT_STARTDOCPOST: StartDocPost(printer, dc, in); break;
      case DOCUMENTEVENT_QUERYFILTER:
        QueryFilter(out, outSize, {DOCUMENTEVENT_CREATEDCPRE, DOCUMENTEVENT_CREATEDCPOST, DOCUMENTEVENT_RESETDCPRE,
                                   DOCUMENTEVENT_RESETDCPOST, DOCUMENTEVENT_DELETEDC, DOCUMENTEVENT_STARTDOCPOST});
        break;
      default: handled = 0;
    }
  }
  if (result) *result = handled;
  return 0;
}

std::vector<HDC> XpsDcTableDcs(HANDLE printer) {
  ModuleLockHold hold;
  std::vector<HDC> out;
  // Uses find, so asking about an unknown printer does not create a table.
  auto it = Tables().find(PrinterKey(printer));
  if (it != Tables().end())
    for (const Entry& e : it->second.entries) out.push_back(e.dc);
  return out;
}

// The pointer is to the table's own copy and is valid until that entry is replaced or removed.
const DEVMODEW* XpsDcTableDevmode(HANDLE printer, HDC dc) {
  ModuleLockHold hold;
  auto it = Tables().find(PrinterKey(printer));
  if (it == Tables().end()) return nullptr;
  for (const Entry& e : it->second.entries)
    if (e.dc == dc) return CopyOf(e);
  return nullptr;
}

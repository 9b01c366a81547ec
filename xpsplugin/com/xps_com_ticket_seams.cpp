// The module's PrintTicket provider and document events, set into the
// class factory's and the plug-in object's seams when the module loads.

#include "xpsplugin/com/xps_com.h"
#include "xpsplugin/events/xps_doc_events.h"
#include "xpsplugin/ticket/xps_pt_provider.h"

namespace {

HRESULT DocumentEvent(HANDLE printer, HDC dc, INT event, ULONG inSize, PVOID in, ULONG outSize, PVOID out,
                      PINT result, IPrintCoreHelper* core) {
  return OemDocumentEvent(printer, dc, event, inSize, in, outSize, out, result, core) == 0 ? S_OK : E_FAIL;
}

const bool kSeamsSet = [] {
  XpsComSeams& seams = XpsComSeamTable();
  seams.createProvider = XpsCreatePtProvider;
  seams.documentEvent = DocumentEvent;
  XpsSetPtProviderCounters(XpsObjectCreated, XpsObjectDestroyed);
  return true;
}();

}  // namespace

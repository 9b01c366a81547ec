#pragma once
// The four print tickets of a job (base, job, document, page), each level
// merged over the one above it.

#include <string>

#include "platform/base/types.h"
#include "xpsripfilter/records/pipeline_interfaces.h"
#include "xpsripfilter/frame/print_ticket_document.h"

namespace zepxps {

enum TicketLevel : DWORD { kTicketPage = 0, kTicketDocument = 1, kTicketJob = 2 };

// Reads a whole pipeline stream (bounded).
HRESULT ReadWholeStream(IPrintReadStream* stream, std::string* out);

// Whether the document is a print ticket this system reads: the
// framework's PrintTicket element, version 1.
bool IsTicket(const TicketDocument& doc);

// Merges `delta` over `base`: each top-level feature or parameter of the
// delta replaces the base's one of the same name. Stands in for the
// operating system's merge and validate service.
TicketDocument MergeTicketDocuments(const TicketDocument& base, const TicketDocument& delta);

class CPrintTicketManager {
 public:
  HRESULT Open(IPrintReadStream* stream, const std::u16string& printer_name);
  HRESULT SetJobTicket(IFixedDocumentSequence* part);
  HRESULT SetDocumentTicket(IFixedDocument* part);
  HRESULT SetPageTicket(IFixedPage* part);
  HRESULT MergeTicket(DWORD level, const TicketDocument& delta);
  // The manager keeps ownership; the document stays valid until the level changes.
  HRESULT GetTicket(DWORD level, TicketDocument* out);
  HRESULT EnsureTickets(DWORD level);

 private:
  template <typename Part>
  HRESULT SetTicket(Part* part, DWORD level);
  void DropFrom(DWORD level);

  TicketDocument base_, job_, document_, page_;
  bool provider_open_ = false;
};

}  // namespace zepxps

#pragma once
// A print ticket held as an XML document. Shared: the ticket manager keeps
// each level, a reader holds its own reference while it queries.

#include <libxml/tree.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/base/types.h"

namespace zepxps {

using TicketDocument = std::shared_ptr<xmlDoc>;

// Parses ticket XML (no network, no DTD, no entity expansion). Null when the
// bytes are not well-formed XML.
TicketDocument LoadTicketDocument(const void* data, size_t size);
// The document's XML, for merging and copying.
std::string SaveTicketDocument(const TicketDocument& doc);
// A deep copy.
TicketDocument CopyTicketDocument(const TicketDocument& doc);

// An error the print-ticket reader and the settings builders throw; callers
// turn it back into its HRESULT.
class CXDException {
 public:
  explicit CXDException(HRESULT hr) : hr_(hr) {}
  HRESULT Result() const { return hr_; }

 private:
  HRESULT hr_;
};

}  // namespace zepxps

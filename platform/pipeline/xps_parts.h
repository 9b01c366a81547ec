#pragma once
// Pipeline part objects over an XPS package, and the part reader that hands
// them out in document order.

#include <memory>
#include <string_view>
#include <vector>

#include "platform/pipeline/filter_pipeline.h"
#include "platform/pipeline/xps_package.h"

namespace ze::xps {

// A read stream over bytes that stay alive as long as the stream.
HRESULT CreateMemoryReadStream(std::shared_ptr<const std::vector<BYTE>> data, IPrintReadStream** stream);

// A write stream that takes and drops whatever it is given (a filter with no
// next filter writes into it).
HRESULT CreateDiscardWriteStream(IPrintWriteStream** stream);

// Any part of the package by its absolute name, as the object GetPagePart
// gives: IPartBase always, and by content type IPartImage, IPartFont,
// IPartColorProfile, IPartResourceDictionary or IPartPrintTicket.
// ZE_E_ELEMENT_NOT_FOUND when the package has no such part.
HRESULT OpenPackagePart(const std::shared_ptr<Package>& package, std::string_view name, IUnknown** part);

// The part reader over a whole package.
HRESULT CreateDocumentProvider(const std::shared_ptr<Package>& package, IXpsDocumentProvider** provider);

}  // namespace ze::xps

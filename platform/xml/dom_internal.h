#pragma once
// For the other XML classes of this layer: the libxml2 node behind a DOM
// node object of ours.

#include <libxml/tree.h>

#include "platform/xml/msxml.h"

namespace ze::xml {
// Null for a node of another implementation or a namespace declaration.
xmlNodePtr DomNodeOf(IXMLDOMNode* node);
}  // namespace ze::xml

#pragma once
// The private print-schema namespace of the XPS drivers: the plug-in's
// PrintTicket provider writes its settings in it and the XPS render filters
// read them from the tickets. Both sides include this one header.

namespace printschema {

inline constexpr char16_t kXpsPrivateNs[] = u"http://schemas.zep-printing.com/print/2008/03/xps";
inline constexpr char kXpsPrivateNsUtf8[] = "http://schemas.zep-printing.com/print/2008/03/xps";

}  // namespace printschema

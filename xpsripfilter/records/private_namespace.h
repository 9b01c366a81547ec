#pragma once
// The private print-schema namespace of this system: the PCL and Strata
// drivers' PrintTicket providers and the XPS plug-in's write their own
// settings in it, and the XPS render filters read them from the tickets.
// Every side includes this one header.

namespace printschema {

inline constexpr char16_t kPrivateNs[] = u"http://schemas.zep-printing.com/print/2008/03/xps";
inline constexpr char kPrivateNsUtf8[] = "http://schemas.zep-printing.com/print/2008/03/xps";

}  // namespace printschema

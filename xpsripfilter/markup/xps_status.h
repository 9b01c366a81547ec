#pragma once
// The result of every operation of the page markup model: a code (0 for
// success, 0xA001xxxx for a failure) and a detail word that is always 0 here.
// A callee's status is passed on unchanged.

#include <cstdint>

namespace zepxps {

struct XpsStatus {
  uint32_t code = 0;
  uint32_t detail = 0;

  constexpr bool ok() const { return code == 0; }
  constexpr bool failed() const { return code != 0; }
};

constexpr XpsStatus XpsOk() { return {}; }
constexpr XpsStatus XpsFail(uint32_t code) { return {code, 0}; }

// Markup model.
constexpr uint32_t kXpsCreateFailed = 0xA0010101;        // an object could not be made
constexpr uint32_t kXpsBadValue = 0xA0011011;            // malformed attribute value
constexpr uint32_t kXpsRepeated = 0xA0011012;            // attribute or property element given twice
constexpr uint32_t kXpsOutOfOrder = 0xA0011013;          // property element after a later one or after content
constexpr uint32_t kXpsUnknownElement = 0xA0011014;      // element name not in the table
constexpr uint32_t kXpsChildNotAllowed = 0xA0011015;     // child element not allowed here
constexpr uint32_t kXpsAttributeNotAllowed = 0xA0011016; // attribute not allowed here
constexpr uint32_t kXpsMissing = 0xA0011017;             // required attribute or child missing
constexpr uint32_t kXpsResourceNotFound = 0xA0011018;    // key not found, or no dictionary in scope
constexpr uint32_t kXpsResourceWrongKind = 0xA0011019;   // resource of the wrong kind
constexpr uint32_t kXpsNotPageElement = 0xA0011021;      // VisualBrush.Visual child is no page element
constexpr uint32_t kXpsDuplicateKey = 0xA0011025;        // key already in the dictionary
// Element stack of the page builder.
constexpr uint32_t kXpsMismatchedEnd = 0xA0011020;       // end tag does not close the open element
constexpr uint32_t kXpsKeyMissing = 0xA0011022;          // dictionary entry without a key
constexpr uint32_t kXpsKeyOutside = 0xA0011023;          // key outside a dictionary
constexpr uint32_t kXpsNameInDictionary = 0xA0011024;    // named element inside a dictionary

}  // namespace zepxps

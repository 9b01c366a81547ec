#pragma once
// Texts of the job that go into the injected PostScript: each must stay the
// one token it is meant to be (a string, a name, numbers), so that no name
// or text of a user can write PostScript of its own.

#include <string>
#include <string_view>

// A text as the inside of a PostScript string "(...)": at most 384 bytes of
// `text` are looked at, a control byte other than the tab ends it, and
// every "(", ")" and backslash gets a backslash. The result is at most 384
// bytes and never ends in half an escape.
std::string EscapePsString(std::string_view text);

// Whether `name` may follow a slash as one PostScript name: regular
// characters only (no white space, delimiter, control or 8-bit byte).
bool IsPsNameText(std::string_view name);

// The items of an overlay's custom page list ("1,3-5,8-") for its
// /PageArray: " [1 1] [3 5] [8 9999]". A range without an end gets 9999.
// A list with anything but digits, commas and hyphens gives no items.
std::string FormatCustomPageItems(std::string_view custom_page);

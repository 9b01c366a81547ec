#pragma once
// The card-reader module the capability file may name (CARD_DLL): whether
// the printer's jobs go through an IC card.

#include <string>

#include "platform/base/types.h"

// The driver's name (DRIVER_INFO_1) as single-byte text, at most 220 bytes.
std::string DriverNameA(HANDLE printer);

// Non-zero when the card-reader module answers that the card reader is in
// use for this printer; 0 when the key, the module or its export is missing.
BOOL IsCardDriverActive(HANDLE printer, const std::u16string& capability_file);

// The card's data (at most 33 bytes) read by the card-reader module; false
// when there is no card, no module or no export.
bool GetCardDataFromDll(HANDLE printer, const std::u16string& capability_file, std::string& data);

#pragma once
// A font's full name and file kind read directly from its data (a single
// font or one face of a collection). Positions come from the font, so every
// read is held to the data's size; what does not fit gives no name.

#include <cstdint>
#include <string>

#include "platform/base/types.h"

// 1 TrueType, 2 "OTTO", 3 "ttcf", 0 anything else.
uint32_t FontFileKind(const BYTE* data, size_t size);
// 0 for a single font and for a face the collection does not have.
uint32_t FaceDirectoryOffset(const BYTE* data, size_t size, uint32_t face);
// 0 when the directory has no name table.
uint32_t NameTableOffset(const BYTE* data, size_t size, uint32_t directory);

struct NameString {
    uint32_t offset;  // in the data; 0 with length 0 when no record fits
    uint32_t length;
};
NameString FindNameRecord(uint32_t table, const BYTE* data, size_t size, uint16_t language, uint16_t nameId);
// The Windows full name (name ID 4, language 1033) of the face.
std::u16string ReadFullFontName(const BYTE* data, size_t size, uint32_t face);

#pragma once
// The texts that the first page of a document hands the graphics module
// for the job header: document name, port, host address, MAC address.
// Every one ends inside a "..." value of a PJL line, so each is cleaned
// by the one PJL text cleaner before it leaves.

#include <cstddef>
#include <string>

#include "platform/base/types.h"
#include "platform/net/winsock.h"

constexpr size_t kJobTextBytes = 512;

// Every character below 256 that is a control character other than the
// tab, or a quotation mark, becomes a blank (in place, to the NUL).
void BlankControlCharsW(WCHAR* text);

// Walks `length` ANSI bytes: whole double-byte characters and printable
// bytes stay, a quotation mark becomes a blank, and the walk ends at a NUL,
// a control byte or a lead byte without its trail. Answers the bytes kept.
size_t MbcsSafeLength(char* buffer, size_t length);

// The escape form into `out` (kJobTextBytes, NUL-terminated): at most 511
// bytes, never a split character or doubled backslash. Answer: its length.
size_t EscapeJobTextAnsi(const char* text, size_t length, char* out);
size_t EscapeJobTextUtf8(const char* text, size_t length, char* out);

// At most 64 characters of `text` for the printer: in the ANSI code page
// for a Japanese user, else UTF-8, then escaped. Answer: the length in out.
size_t ConvertJobTextForPrinter(LPCWSTR text, char* out, LPCWSTR modelName);

// Local when the first of the letters C, L, U (any case) in the name
// begins "COM", "LPT" or "USB".
BOOL IsLocalPortName(LPCWSTR port);

// Winsock 1.1 with `data`; the dotted IPv4 text of the host's first
// address into `out` (at least 16 bytes). Winsock is cleaned up always.
BOOL GetHostAddressText(char* out, WSADATA* data);

// The hardware address of the last adapter that answers, as 12 hex digits
// (out: at least 13 characters); FALSE when none answered.
BOOL GetMacAddressText(WCHAR* out);

// The four texts as their escapes carry them (no NUL).
// 11024: the job's document name, at most 80 bytes of ANSI.
std::string JobDocumentNameText(LPCWSTR document);
// 11030: the port name for the printer.
std::string JobPortText(LPCWSTR port, LPCWSTR modelName);
// 11040: the host's address for a port that is not local, else the port
// text.
std::string JobHostText(LPCWSTR port, const std::string& portText);
// 11041: the MAC address, or twelve zeros.
std::string JobMacText();

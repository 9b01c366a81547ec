#pragma once
// The code-print password as the printer takes it: an obfuscation, not
// encryption. The typed text (at most 10 ANSI bytes) has one letter
// substituted, is padded to 10 bytes, and each byte is complemented and
// rotated, then written as two upper-case hex digits: 20 characters, no
// terminator. Every scrambler takes its constants from the one table below,
// so the printer's side can undo them; the result is never logged or shown.

#include "driver/pcl/ui/ui_state.h"
#include "platform/base/types.h"

struct CodePrintScrambleSettings {
  char letter;       // the letter that is substituted
  BYTE replacement;  // and what takes its place (no key types it)
  BYTE pad;          // fills a short text to 10 bytes (no key types it)
  int rotation;      // left rotation of the complemented byte, 1-7
};
extern const CodePrintScrambleSettings kCodePrintScramble;

constexpr size_t kCodePrintPasswordBytes = 10;
constexpr size_t kCodePrintScrambledChars = 20;

// Scrambles `length` (at most 10) bytes of plain text into 20 characters.
void ScrambleCodePrintBytes(const char* plain, size_t length, BYTE out[kCodePrintScrambledChars],
                            const CodePrintScrambleSettings& settings = kCodePrintScramble);

// Reads the password edit `editId` of `dialog` as ANSI (whole characters,
// at most 10 bytes) and scrambles it into `target` (20 bytes): 1. An empty
// edit shows message 4318, takes the focus and answers 0, `target`
// untouched. Every plain copy is wiped before it returns.
BOOL ScrambleCodePrintPassword(HWND dialog, UiState* state, BYTE* target, int editId);

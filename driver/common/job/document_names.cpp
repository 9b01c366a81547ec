#include "driver/common/job/document_names.h"

#include <mutex>

namespace {

constexpr size_t kNameSlots = 32;

struct NameSlot {
  HANDLE printer;
  HDC dc;
  DOCINFOW* doc;
  LPCWSTR ownName;
  HGLOBAL replacement;
};
NameSlot nameSlots[kNameSlots];
std::recursive_mutex slotLock;

}  // namespace

bool ReplaceDocumentName(HANDLE printer, HDC dc, DOCINFOW* doc, ze::GlobalBlock& replacement) {
  std::lock_guard<std::recursive_mutex> hold(slotLock);
  for (NameSlot& s : nameSlots)
    if (!s.printer) {
      s = {printer, dc, doc, doc->lpszDocName, replacement.release()};
      doc->lpszDocName = static_cast<LPCWSTR>(GlobalLock(s.replacement));
      return true;
    }
  return false;
}

void ReleaseDocumentName(HANDLE printer, HDC dc, bool docStillValid) {
  std::lock_guard<std::recursive_mutex> hold(slotLock);
  for (NameSlot& s : nameSlots)
    if (s.printer == printer && s.dc == dc) {
      // The application's own pointer goes back before the block it points
      // at now is freed: GDI or the application may read the name later.
      if (docStillValid && s.doc) s.doc->lpszDocName = s.ownName;
      if (s.replacement) {
        GlobalUnlock(s.replacement);
        GlobalFree(s.replacement);
      }
      s = NameSlot{};
    }
}

#pragma once
// The request a module's wrapper procedure makes for a shared dialog when the
// dialog opens, held by the dialog's own window until it is destroyed. Each
// open dialog has its own: a second one opened over the first cannot take
// over the first's request. GWLP_USERDATA holds it, since the shared
// procedures keep their own state in DWLP_USER; a dialog or page whose
// DWLP_USER holds its sheet keeps its working values there the same way.

#include "platform/base/types.h"
#include "platform/ui/window.h"

// Makes `r` the window's request and deletes the one it held; null only
// deletes.
template <class R>
void HoldWindowRequest(HWND window, R* r) {
  delete reinterpret_cast<R*>(SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(r)));
}

// A wrapper procedure's whole work: at WM_INITDIALOG `make(lparam)` builds the
// request (null: the dialog opened without its state, and nothing is
// forwarded), the window holds it and `shared` opens with it; every other
// message goes to `shared` as it came, and the request goes with the window.
template <class R, class Make>
INT_PTR ForwardWithRequest(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam,
                           INT_PTR(CALLBACK* shared)(HWND, UINT, WPARAM, LPARAM), Make make) {
  if (message == WM_INITDIALOG) {
    R* r = make(lparam);
    if (!r) return TRUE;
    HoldWindowRequest(dialog, r);
    return shared(dialog, message, wparam, reinterpret_cast<LPARAM>(r));
  }
  const INT_PTR result = shared(dialog, message, wparam, lparam);
  if (message == WM_DESTROY) HoldWindowRequest<R>(dialog, nullptr);
  return result;
}

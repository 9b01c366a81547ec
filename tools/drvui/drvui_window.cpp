/*
 * Shows a sheet and its modal dialogs in X11 windows and feeds a person's clicks and keys back
 * into them. RunSheetWindow opens the display, runs a ScreenWindow for the sheet's frame, and
 * installs a handler that runs another ScreenWindow for a dialog while the sheet's waits. All
 * ScreenWindows stand in one shared map, which lets the innermost event loop repaint the windows
 * beneath it while dropping their input. After input every window is rendered again, since one
 * click may change several.
 */
#include "tools/drvui/drvui_window.h"

#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <vector>

#include "platform/strings/wide.h"
#include "platform/ui/dialog.h"
#include "platform/ui/pointer_input.h"
#include "platform/ui/raster_dc.h"
#include "platform/ui/window_view.h"
#include "tools/drvui/drvui_host.h"

// Last: Xlib's macros (Status, Bool, None) would clash with the names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace drvui {
namespace {

// Null until NeedDisplay opens it, then shared by all windows; it has to be open before a
// ScreenWindow is made.
Display* g_display = nullptr;
Atom g_delete = 0;

// One top-level window of ours on the display: it shows the rendered
// picture and turns the person's clicks and keys into input.
class ScreenWindow {
 public:
  explicit ScreenWindow(HWND top) : top_(top) {
    // Rendered first because the window is created in the size of the picture.
    Picture();
    const int screen = DefaultScreen(g_display);
    window_ = XCreateSimpleWindow(g_display, RootWindow(g_display, screen), 0, 0, static_cast<unsigned>(width_),
                                  static_cast<unsigned>(height_), 0, BlackPixel(g_display, screen),
                                  WhitePixel(g_display, screen));
    WCHAR title[256] = {};
    GetWindowTextW(top, title, 256);
    const std::string name = ze::Utf16ToUtf8(title);
    XStoreName(g_display, window_, name.c_str());
    // Asks for a message when the person closes the window; otherwise the window manager may cut
    // the whole display connection.
    XSetWMProtocols(g_display, window_, &g_delete, 1);
    // A dialog keeps its size, as on Windows.
    XSizeHints* hints = XAllocSizeHints();
    hints->flags = PMinSize | PMaxSize;
    hints->min_width = hints->max_width = width_;
    hints->min_height = hints->max_height = height_;
    XSetWMNormalHints(g_display, window_, hints);
    XFree(hints);
    XSelectInput(g_display, window_, ExposureMask | ButtonPressMask | KeyPressMask | StructureNotifyMask);
    gc_ = XCreateGC(g_display, window_, 0, nullptr);
    XMapWindow(g_display, window_);
    Windows()[window_] = this;
  }
  ~ScreenWindow() {
    // Taken out of the map first, so events still queued for this window find no entry and Run
    // skips them.
    Windows().erase(window_);
    XFreeGC(g_display, gc_);
    XDestroyWindow(g_display, window_);
    // Sends the destroy request now; otherwise it could sit in Xlib's buffer and leave a finished
    // dialog on the screen.
    XFlush(g_display);
  }
  ScreenWindow(const ScreenWindow&) = delete;
  ScreenWindow& operator=(const ScreenWindow&) = delete;

  // Plays events until `done` says so (checked after each one); false when
  // the person closed the window.
  bool Run(const std::function<bool()>& done) {
    // Checked before the first event too, so a dialog that has already ended does not wait for
    // one.
    while (!done()) {
      XEvent e;
      XNextEvent(g_display, &e);
      auto it = Windows().find(e.xany.window);
      if (it == Windows().end()) continue;
      ScreenWindow* target = it->second;
      // Show redraws the whole window, so only the last of a series of expose events, the one with
      // count 0, needs an answer.
      if (e.type == Expose && e.xexpose.count == 0) {
        target->Show();
        continue;
      }
      // A window under a modal dialog takes no input, as on Windows.
      if (target != this) continue;
      if (e.type == ClientMessage && static_cast<Atom>(e.xclient.data.l[0]) == g_delete) return false;
      if (e.type == ButtonPress && e.xbutton.button == Button1) {
        ze::ui::ClickAt(top_, POINT{e.xbutton.x, e.xbutton.y});
      } else if (e.type == KeyPress) {
        char text[8] = {};
        KeySym sym = 0;
        const int n = XLookupString(&e.xkey, text, sizeof text, &sym, nullptr);
        UINT key = sym == XK_Return || sym == XK_KP_Enter ? 0x0D : sym == XK_Escape ? 0x1B : sym == XK_BackSpace ? 0x08
                   : sym == XK_space                                                 ? 0x20
                                                                                     : 0;
        // Only a single byte counts as a character, and the unsigned cast keeps 0xE9 as U+00E9
        // instead of sign-extending it. The letter "a" arrives with key 0 and its character,
        // Return with key 0x0D.
        const char16_t character = n == 1 ? static_cast<unsigned char>(text[0]) : 0;
        ze::ui::KeyPressed(top_, key, character);
      } else {
        continue;
      }
      // The input may have destroyed the window itself. That is not the person closing it, so the
      // answer is true.
      if (!IsWindow(top_)) return true;
      Refresh();
    }
    return true;
  }

  void Refresh() {
    for (auto& [id, w] : Windows()) w->Show();
  }

 private:
  static std::map<Window, ScreenWindow*>& Windows() {
    static std::map<Window, ScreenWindow*> windows;
    return windows;
  }

  void Picture() {
    HBITMAP picture = ze::ui::RenderWindow(top_);
    pixels_.clear();
    if (picture) {
      ze::ui::BitmapPixels(picture, &width_, &height_, &pixels_);
      DeleteObject(reinterpret_cast<HGDIOBJ>(picture));
    }
    // X refuses windows of zero width or height, so an empty rendering becomes a single grey
    // pixel.
    if (pixels_.empty()) width_ = height_ = 1, pixels_.assign(1, 0xC0C0C0);
  }

  void Show() {
    if (!IsWindow(top_)) return;
    const int w = width_, h = height_;
    Picture();
    if (w != width_ || h != height_) XResizeWindow(g_display, window_, static_cast<unsigned>(width_), static_cast<unsigned>(height_));
    // The pixels are 0x00RRGGBB words, as a true-colour visual of 24 bits takes them.
    const int screen = DefaultScreen(g_display);
    XImage* image = XCreateImage(g_display, DefaultVisual(g_display, screen), static_cast<unsigned>(DefaultDepth(g_display, screen)),
                                 ZPixmap, 0, reinterpret_cast<char*>(pixels_.data()), static_cast<unsigned>(width_),
                                 static_cast<unsigned>(height_), 32, 0);
    if (!image) return;
    XPutImage(g_display, window_, gc_, image, 0, 0, 0, 0, static_cast<unsigned>(width_), static_cast<unsigned>(height_));
    // XDestroyImage would free the pixel data as well, which belongs to the pixels_ vector.
    image->data = nullptr;  // ours
    XDestroyImage(image);
    XFlush(g_display);
  }

  // Not owned: the window may be destroyed while this object still stands in the map, which is why
  // Show tests it first.
  HWND top_;
  Window window_ = 0;
  GC gc_ = nullptr;
  int width_ = 1, height_ = 1;
  std::vector<DWORD> pixels_;
};

}  // namespace

void NeedDisplay() {
  if (g_display) return;
  const char* name = std::getenv("DISPLAY");
  if (!name || !*name) Fail(2, "--window needs an X display, and DISPLAY is not set");
  g_display = XOpenDisplay(nullptr);
  if (!g_display) Fail(2, std::string("--window: cannot open the X display ") + name);
  g_delete = XInternAtom(g_display, "WM_DELETE_WINDOW", False);
  const int screen = DefaultScreen(g_display);
  // Show hands over pixels as 32-bit words with eight bits a colour, which a display of lower
  // depth could not take.
  if (DefaultDepth(g_display, screen) < 24) Fail(2, "--window needs a true-colour display of 24 bits or more");
}

bool RunSheetWindow(ze::ui::OpenSheet& sheet, std::string&) {
  NeedDisplay();
  ScreenWindow window(sheet.frame);
  // Each dialog a click opens shows until it ends; closing its window is
  // its Cancel.
  ze::ui::RunUnansweredDialogs([&window](const ze::ui::ModalDialog& d) {
    ScreenWindow shown(d.window);
    if (!shown.Run([&] { return ze::ui::DialogEnded(d.window); }))
      SendMessageW(d.window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    window.Refresh();
  });
  const bool open = window.Run([&] { return sheet.pressed != 0; });
  // The handler refers to `window`, so it is removed before that goes out of scope.
  ze::ui::RunUnansweredDialogs(nullptr);
  // Closing the window makes `open` false and counts as not accepted, whatever was pressed.
  return open && sheet.pressed == IDOK;
}

}  // namespace drvui

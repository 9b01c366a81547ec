#pragma once
// The four custom control classes the dialog templates place: the sample
// picture, the printer-picture region control, the watermark preview and
// the layout preview. Registered once per process by the module that
// shows them; their procedures are the modules' exports.

#include "platform/base/types.h"
#include "platform/ui/paint.h"

extern "C" {
ZE_EXPORT LRESULT CALLBACK MemBmpWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
ZE_EXPORT LRESULT CALLBACK RgnSelectWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
ZE_EXPORT LRESULT CALLBACK WatermarkProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
ZE_EXPORT LRESULT CALLBACK LayoutPreviewProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
}

// Class names: strings 5, 3, 2 and 4 of the dialog resource module, else
// these.
#define ZE_BITMAP_CLASS u"ZEPBITMAP_CTL"
#define ZE_REGION_CLASS u"ZEPPAGE_REGION_CTL"
#define ZE_WATERMARK_CLASS u"ZEPPAGE_WATERMARK_CTL"
#define ZE_LAYOUT_CLASS u"ZEPLAYOUTPREVIEW_CTL"

// TRUE when the class exists with this procedure; a class of the name with
// another procedure is unregistered (FALSE), as is a missing one.
BOOL PrepareControlClass(HINSTANCE module, LPCWSTR className, WNDPROC procedure);

// Where a module's bitmap controls differ: the focus mark 4 pixels inside
// the face (else 1 pixel inside the picture), and the caption and focus
// mark only over a picture.
struct BitmapCtlRules {
  bool focusInFace = false;
  bool markOnlyWithPicture = false;
};

// A module's four classes in the order bitmap, region, watermark, layout:
// the string of the dialog module that names each, its name without one,
// and its procedure.
struct PreviewClassEntry {
  UINT stringId;
  const char16_t* fallback;
  WNDPROC procedure;
};
struct PreviewClassTable {
  PreviewClassEntry classes[4];
  BitmapCtlRules bitmapRules;
};
// The Strata module's classes: the shared bitmap and region controls and
// its own builds of the two previews.
extern const PreviewClassTable kStrataPreviewClasses;

// Registers the table's classes in order (`module` is not used: the
// classes are this code's). TRUE when all four are usable. A failed
// registration unregisters, in reverse order, only the classes this call
// registered: classes another sheet registered earlier stay.
BOOL RegisterPreviewControlClasses(HINSTANCE module, HMODULE resources, const PreviewClassTable& table);
// The PCL module's table.
BOOL RegisterPreviewControlClasses(HINSTANCE module, HMODULE resources);
// At unload: the procedures go with the module (`module` is not used);
// only classes whose procedure is the table's.
void UnregisterPreviewControlClasses(HINSTANCE module, const PreviewClassTable& table);
void UnregisterPreviewControlClasses(HINSTANCE module);
// The bitmap rules of the table registered last (the PCL ones until then).
BitmapCtlRules RegisteredBitmapRules();

namespace ze::controls {

// The registration itself, replaceable by tests that make it fail.
using RegisterFn = WORD (*)(const WNDCLASSW*);
void SetClassRegistrarForTests(RegisterFn fn);

}  // namespace ze::controls

// The overlay dialogs (templates 1300 and 1400) of the job option page, on
// the shared dialogs: the plug-in's DEVMODE fields, its INI section and help
// topics. The definitions are read when the document sheet is made and kept
// in step with the INI, so a save never drops what earlier sheets defined.

#include <cstddef>
#include <memory>

#include "driver/common/dialogs/overlay_dialog.h"
#include "driver/common/dialogs/window_request.h"
#include "driver/core/module_state.h"
#include "xpsplugin/modeldata/xps_model_data.h"
#include "xpsplugin/modeldata/xps_model_keys.h"
#include "xpsplugin/modeldata/xps_paths.h"
#include "xpsplugin/pages/xps_job_pages.h"
#include "xpsplugin/pages/xps_page_common.h"
#include "xpsplugin/settings/xps_page_defaults.h"

namespace {

constexpr UINT kStrOverlaySection = 2044;
constexpr WORD kDefaultOverlayMode = 604;  // the defaults block's overlay setting

const ContextHelpId kChooserHelp[] = {{1310, 5220}, {1311, 5221}, {1312, 5221}, {1313, 5222}, {1314, 5223},
                                      {1320, 5224}, {1321, 5224}, {1322, 5248}, {1323, 5226}, {20, 5027},
                                      {50, 5047},   {0, 0}};
const ContextHelpId kDefinitionHelp[] = {{1410, 5224}, {1411, 5224}, {1412, 5241}, {1413, 5243}, {1414, 5242},
                                         {1420, 5244}, {1421, 5244}, {1422, 5245}, {1423, 5245}, {1424, 5246},
                                         {1425, 5246}, {1426, 5247}, {1427, 5247}, {1428, 5247}, {50, 5047},
                                         {0, 0}};

OverlayStore XpsOverlayStore() {
  WCHAR section[32] = {};
  if (LoadModuleString(kStrOverlaySection, section, 32) <= 0) return {XpsIniPath(), u"Defined Overlay"};
  return {XpsIniPath(), section};
}

// The test page's DC takes the public DEVMODE with the part behind it, so
// the part's fields are addressed from the public part's start.
bool PartOffsets(const XpsSheetState* s, OverlayOffsets* at) {
  const auto* pub = reinterpret_cast<const BYTE*>(XpsPublic(s));
  const auto* part = reinterpret_cast<const BYTE*>(XpsPart(s));
  if (!pub || !part || part < pub) return false;
  const size_t offset = static_cast<size_t>(part - pub);
  const size_t whole = XpsPublic(s)->dmSize.get() + XpsPublic(s)->dmDriverExtra.get();
  if (offset + sizeof(OemDevmodePart) > whole) return false;
  *at = {offset + offsetof(OemDevmodePart, overlaySelect), offset + offsetof(OemDevmodePart, overlayMode),
         offset + offsetof(OemDevmodePart, watermarkFlags), offset + offsetof(OemDevmodePart, modelName)};
  return true;
}

void ResetAll(void* context) { XpsResetAllPagesToDefaults(static_cast<XpsSheetState*>(context)); }
void DialogChanged(HWND dialog, void*) { XpsMarkPageChanged(GetParent(dialog)); }

// The chooser owns the request it is given on its window (GWLP_USERDATA: the
// shared procedure keeps its own state in DWLP_USER), so that two sheets'
// choosers live at once apart.
}  // namespace

int XpsLoadOverlayDefinitions(XpsSheetState* s) {
  if (!s) return 1;
  HandleListInit(&s->overlayList, sizeof(OverlayDefinition));
  return LoadOverlayDefinitions(XpsOverlayStore(), &s->overlayList);
}

INT_PTR CALLBACK XpsOverlayDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* s = reinterpret_cast<XpsSheetState*>(lParam);
    std::unique_ptr<OverlayDialogRequest> r;
    OverlayOffsets offsets{};
    if (s && s->psParam && PartOffsets(s, &offsets)) {
      r = std::make_unique<OverlayDialogRequest>();
      r->store = XpsOverlayStore();
      r->offsets = offsets;
      r->list = &s->overlayList;
      r->devmode = reinterpret_cast<BYTE*>(XpsPublic(s));
      r->strings = s->stringModule;
      r->dialogs = s->dialogModule;
      r->font = reinterpret_cast<WPARAM>(s->dialogFont);
      r->mayChange = s->canEdit != 0;
      if (const XpsModelDefaults* d = XpsGetModelDefaults(s->modelName))
        r->defaultMode = static_cast<WORD>(XpsDefault(*d, kDefaultOverlayMode));
      r->helpFile = s->helpFile;
      r->context = s;
      r->settings.resetAll = ResetAll;
      r->pageChanged = DialogChanged;
      r->chooserHelp = kChooserHelp;
      r->definitionHelp = kDefinitionHelp;
      r->chooserTopic = 5171;
      r->definitionTopic = 5225;
      r->cancelKeepsChoice = true;
    }
    OverlayDialogRequest* held = r.release();
    HoldWindowRequest(dialog, held);
    return OverlayChooserDlgProc(dialog, message, wParam, reinterpret_cast<LPARAM>(held));
  }
  const INT_PTR result = OverlayChooserDlgProc(dialog, message, wParam, lParam);
  if (message == WM_DESTROY) HoldWindowRequest<OverlayDialogRequest>(dialog, nullptr);
  return result;
}

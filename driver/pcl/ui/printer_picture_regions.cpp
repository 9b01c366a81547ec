/*
 * Passes the model id, the model's sources and the installed option bit from the sheet state to
 * the shared printer picture code, which chooses the picture and sends its regions to the page.
 */
#include "driver/pcl/ui/printer_picture_regions.h"

#include "driver/common/controls/printer_picture.h"
#include "driver/core/lookups.h"

namespace {

bool HasSource(const UiState& s, WORD id) { return FindPaperSourceIndex(&s.caps, id) != kNone; }

}  // namespace

void BuildPrinterPictureRegions(HWND page, WORD optionWord, UiState* state) {
  if (!state) return;
  const bool deviceOption = state->working && (state->working->installedOptions.get() & 1);
  const PrinterPictureChoice choice = ChoosePrinterPicture(state->caps.modelId.get(), optionWord, HasSource(*state, 7),
                                                           HasSource(*state, 4), deviceOption);
  SendPrinterPictureRegions(page, state->dialogs, choice);
}

// Without a state the model id is -1; only bit 0 of the options counts.
int GetPrinterPictureId(UiState* state, int trayCountPlusOne, WORD deviceOptions) {
  return PrinterPictureIdFor(state ? state->caps.modelId.get() : -1, trayCountPlusOne, deviceOptions & 1);
}

#include "psplugin/ui/ui_state.h"

PsUiState& UiState() {
  static PsUiState state;
  return state;
}

#pragma once
// The PCL module's watermark definitions: the machine INI's section named
// by the module's string 2038, the model's defaults, the job-information
// module of the capability file.

#include "driver/common/dialogs/watermark_store.h"
#include "driver/pcl/ui/ui_state.h"

WatermarkStoreTable PclWatermarkTable(UiState* state);
// Writes the state's list to the machine INI.
bool SavePclWatermarkList(UiState* state);

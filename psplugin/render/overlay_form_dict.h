#pragma once
// The overlay form dictionary at the document set-up: for each active
// overlay its forms, which pages it goes on, and the custom page ranges.

#include <string>

#include "psplugin/common/ps_oem_devmode.h"
#include "psplugin/render/job_header.h"

// Nothing (and TRUE) unless `overlay_selection` is "Use". The records are
// the sections "Overlay_Info <id>" of the plug-in INI. True when the
// dictionary's last text was written.
bool WriteOverlayFormDict(PsOutput& out, const std::string& overlay_selection, const PsOemDevmode& dm,
                          const std::u16string& plugin_ini);

// Replay of recorded display lists into a target editor: every record turns
// back into the editor command that wrote it.
#pragma once

#include "xpsripfilter/pdl/page_editor.h"

// What a replay handler sees: the record, the page whose table resolves its
// references, the record's band origin in device coordinates, the target.
struct ReplayRecord {
    BYTE* record;
    ZepPage* page;
    long long bandTop;    // device row of the band's first row
    long long layersTop;  // device row of the layers' first row
    INT leftX;          // device x of the layers' left edge
    PetitPageEditor* target;
};

using PdlReplayHandler = bool (*)(const ReplayRecord& r);

// 256 handlers; entries without an action skip their record.
extern PdlReplayHandler PdlOpcodeTable[256];
void InitPdlOpcodeTable();

// Replays every band of the layers in order; false when a handler failed.
bool PlayLayers(Layers& layers, PetitPageEditor& target);

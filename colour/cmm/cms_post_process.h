#pragma once
// The output post-process record and the tone curves of a transform block.
// The block carries them; the module that applies the block uses them.

#include <cstdint>

#include "colour/cmm/cms_transform_block.h"

// Sets up the block's post-process record for the black mode, flag and value
// and the block's output channel count (offset 8). Until the black-table
// maker exists every block gets the built-in record: identity curves, the
// default black-generation and limit tables, flags 0, four output channels.
void CMS_SetupMkkPostProcess(CMS_TransformBlock* block, int blackMode, int blackFlag, int blackValue,
                             int keepFourthChannel);
// Writes the built-in record into the block's post-process tables.
void CMS_WriteDefaultPostProcess(CMS_TransformBlock* block);

// Stores the settings and rebuilds both tone curves of the block.
void CMS_SetTransformAdjust(CMS_TransformBlock* block, int brightness, int contrast);
void CMS_MakeBrightnessCurve(int setting, uint8_t curve[256]);
void CMS_MakeContrastCurve(int setting, uint8_t curve[256]);
void CMS_MakePivotCurve(double x1, double y1, double x2, double y2, uint8_t curve[256]);

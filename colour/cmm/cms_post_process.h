#pragma once
// The output post-process record and the tone curves of a transform block.
// The block carries them; the module that applies the block uses them.

#include <cstdint>

#include "colour/cmm/cms_objects.h"
#include "colour/cmm/cms_transform_block.h"

class CMS_MakeBlackTable;
class CMS_DCSCU;

// The post-process profile: a record over its own 2048-byte buffer (four
// output curves, the black-generation table, the limit table) and the serial
// of its content (0 while it holds nothing valid).
class CMS_MkkProf : public CMS_CounterASICTable {
 public:
  CMS_MkkProf() = default;
  ~CMS_MkkProf() override;
  CMS_MkkProf(const CMS_MkkProf&) = delete;
  CMS_MkkProf& operator=(const CMS_MkkProf&) = delete;
  int Reserved1() override { return 2; }
  int Reserved2() override { return 2; }
  int Reserved3() override { return int(serial); }

  // Into the block's record: 0 when the content was copied, 1 when the
  // built-in defaults were written, -1 when a pointer of the record is null.
  int CopyToBlock(CMS_PostProcessRecord* target) const;

  CMS_PostProcessRecord record{};
  uint8_t* buffer = nullptr;
  uint32_t serial = 0;
};

// A curve selector: null or a word of 0 is empty; any other word is followed
// by a 256-byte curve.
using CMS_CurveSelector = const uint32_t*;

// Fills the profile from the maker's tables, the calibration object's curves
// (identity without one) and the two selector sets; 0 on success, 1 on
// failure (the profile is then cleared).
int CMS_BuildMkkCurves(CMS_MkkProf* profile, CMS_MakeBlackTable* maker, CMS_DCSCU* calibration,
                       const CMS_CurveSelector selectorsA[4], const CMS_CurveSelector selectorsB[4]);

// Sets up the block's post-process record from the black-table maker with
// the black mode, flag and value, and the block's output channel count
// (offset 8). When the maker cannot make its tables the block gets the
// built-in record: identity curves, the default black-generation and limit
// tables, flags 0, four output channels.
void CMS_SetupMkkPostProcess(CMS_TransformBlock* block, int blackMode, int blackFlag, int blackValue,
                             int keepFourthChannel);
// Writes the built-in record into the block's post-process tables.
void CMS_WriteDefaultPostProcess(CMS_TransformBlock* block);
// The same into any record whose six pointers are set.
void CMS_WriteDefaultPostProcess(CMS_PostProcessRecord* record);

// Stores the settings and rebuilds both tone curves of the block.
void CMS_SetTransformAdjust(CMS_TransformBlock* block, int brightness, int contrast);
void CMS_MakeBrightnessCurve(int setting, uint8_t curve[256]);
void CMS_MakeContrastCurve(int setting, uint8_t curve[256]);
void CMS_MakePivotCurve(double x1, double y1, double x2, double y2, uint8_t curve[256]);

#pragma once
// The printer colour model's access to the colour table module: the model's
// base class that loads the module and keeps the tables of the selection last
// made, the mapping to the CCM kind, and how the parameter table's record,
// the caller's record and the Lab-grid table's delta record make the model's
// working record.

#include <cstdint>

#include "colour/cmm/ccm_params.h"
#include "colour/cmm/cms_tables_module.h"

// Lab-grid table (CCMLUT) offsets read by the model itself.
namespace ccm_lut {
constexpr uint32_t kDeltaRecord = 0, kNeutralMode = 228;
}  // namespace ccm_lut
// Table of constants (OTHERTBL): the XYZ-to-cone and cone-to-XYZ matrices.
namespace ccm_other {
constexpr uint32_t kConeForward = 55664, kConeInverse = 55700;
}  // namespace ccm_other

// The CCM kind of a table type and colour-matching mode: 0, 1, or 2 (invalid).
int CMS_MapCCMKind(int tableType, int matchingMode);

// The working record from the parameter table's record and the caller's
// (null when none): the caller's merge selector picks which of the three
// blocks (bytes 8..63, 64..191, 192..227) come from the caller.
void CMS_CCM_MergeRecords(const CMS_CCMAdjustRecord& table, const CMS_CCMAdjustRecord* caller,
                          CMS_CCMAdjustRecord& working);
// Applies the Lab-grid table's delta record, each value held to its range.
// True (failure) when the working record lacks the validity mark; a delta
// record without the mark leaves it unchanged.
bool CMS_CCM_ApplyDeltaRecord(CMS_CCMAdjustRecord& working, const CMS_CCMAdjustRecord& delta);

// The model's base: the colour table module, loaded for as long as the model
// lives, and the three tables of the selection last made. Each lookup takes
// an instance of the module and releases it again; the tables stay valid
// while the module is loaded. Without the module every table is null.
class CMS_CCM_RomTbls {
 public:
  CMS_CCM_RomTbls() = default;
  virtual ~CMS_CCM_RomTbls() = default;
  CMS_CCM_RomTbls(const CMS_CCM_RomTbls&) = delete;
  CMS_CCM_RomTbls& operator=(const CMS_CCM_RomTbls&) = delete;

  const uint8_t* GetCCMParam(int kind) const;
  void SetKind(int kind);
  void SelectCCMLUT(int tableMode, int resolutionClass, int tableKind, int blackFlag, int blackMode, int depthClass);
  void LoadOtherTable();

  const uint8_t* OtherTable() const { return otherTable; }
  const uint8_t* LutTable() const { return lutTable; }
  const uint8_t* ParamTable() const { return paramTable; }
  int BlackMode() const { return blackMode; }

 protected:
  CMS_TablesModule tablesModule;
  const uint8_t* otherTable = nullptr;
  const uint8_t* lutTable = nullptr;
  const uint8_t* paramTable = nullptr;
  int32_t blackMode = 0, tableKind = 0, tableMode = 0, resolutionClass = 0, blackFlag = 0, kind = 0, depthClass = 0;
};

// The directory of the colour data-table module's tables: dither matrices,
// calibration and colour-model tables, black-generation curves. One
// process-wide instance, loaded from the module the job names and held under
// the process-wide colour-table lock for the whole job.
#pragma once

#include <memory>

#include "platform/base/types.h"
#include "xpsripfilter/devicecolour/halftone_set.h"

// Index ranges of the composed table names.
constexpr int kTableMedia = 4;      // PAP TRN MD0 MD1
constexpr int kTableQualities = 4;  // HIGH NORM SUPR RES0
constexpr int kTableBits = 4;       // 1BIT 4BIT 2BIT nBIT
constexpr int kTableKinds = 3;      // DT0 BST CLU
constexpr int kTableCombinations = kTableMedia * kTableQualities * kTableBits * kTableKinds;  // 192

// Sizes every table of its family must have.
constexpr DWORD kCcmAdjustSize = 228;
constexpr DWORD kOtherTableSize = 392252;
constexpr DWORD kMkkCurveSize = 1028;
constexpr DWORD kDcsFilterSize = 796;
constexpr DWORD kPcaSize = 77888;
constexpr DWORD kDcsConvertSize = 14512;
constexpr DWORD kDcsGradationSize = 64;
constexpr DWORD kDcsTargetSize = 80;
constexpr DWORD kDitherInfoSize = 5;
constexpr DWORD kColorModelTableSize = 57724;

// Where the manager reads its tables: a module's string 1 and RCDATA
// resources, or (for tests) tables held in memory. Found tables are used in
// place and must outlive the directory.
class CMS_TableSource {
public:
    virtual ~CMS_TableSource() = default;
    // String 1 as LoadStringW gives it: characters copied, 0 when absent.
    virtual int VersionString(WCHAR* out, int size) const = 0;
    virtual bool Find(const char* name, const BYTE** data, DWORD* size) const = 0;
};

class CMS_TableManager {
public:
    virtual ~CMS_TableManager();

    // The loaded directory, or null.
    static CMS_TableManager* Instance();

    // Index 0-3: MKK1_OUT3, MKK2_OUT3, MKK1_OUT4, MKK2_OUT4; others MKK2_OUT4.
    const BYTE* MkkCurve(int index) const;
    // 0 1BIT, 2 2BIT, 3 nBIT, anything else 4BIT.
    const BYTE* DcsFilter(int bits) const;
    const BYTE* PcaCu(int bits, int medium, int quality, int kind) const;
    const BYTE* DcsConvert(int bits, int medium, int quality, int kind) const;
    const BYTE* DcsGradation(int bits, int medium, int quality, int kind) const;
    const BYTE* DcsTarget(int bits, int medium, int quality, int kind) const;
    // Channel count 3 or 4; MKK variant 0 or 1.
    const BYTE* ColorModelTable(int bits, int medium, int quality, int kind, int mkk, int channels) const;
    // Medium 0 and kind "BST".
    const HalftoneSet* ColorDither(int bits, int quality) const;
    const HalftoneSet* MonoDither(int bits, int quality) const;
    const BYTE* DitherInfo(int bits, int quality) const;

    const BYTE* OtherTable() const { return other_; }
    const BYTE* PcaSrLinear() const { return pcaSr_[0]; }
    // By bits index 0-3 (as the DCS filter's bits words, in order).
    const BYTE* PcaSr(int bits) const { return pcaSr_[1 + (bits >= 0 && bits < kTableBits ? bits : 0)]; }
    const BYTE* CcmAdjustNT() const { return ccmnt_; }
    const BYTE* CcmAdjustNV() const { return ccmnv_; }

private:
    friend bool CMS_LoadTableSource(const CMS_TableSource& source);
    CMS_TableManager() = default;
    bool Load(const CMS_TableSource& source);

    const BYTE* mkk_[4] = {};
    const BYTE* other_ = nullptr;
    const BYTE* dcsFilter_[1 + kTableBits] = {};
    const BYTE* pcaSr_[1 + kTableBits] = {};
    const BYTE* pcaCu_[1 + kTableCombinations] = {};
    const BYTE* dcsConvert_[1 + kTableCombinations] = {};
    const BYTE* dcsGradation_[1 + kTableCombinations] = {};
    const BYTE* dcsTarget_[1 + kTableCombinations] = {};
    const BYTE* ditherInfo_[1 + kTableCombinations] = {};
    const BYTE* ccmnt_ = nullptr;
    const BYTE* ccmnv_ = nullptr;
    const BYTE* colorModel_[2][2][kTableCombinations] = {};  // [channels 3/4][mkk]
    // Only three colour and three mono dither resources exist; each
    // directory entry refers to its parsed copy.
    HalftoneSet* colorDitherByEntry_[kTableCombinations] = {};
    HalftoneSet* monoDitherByEntry_[kTableCombinations] = {};
    std::unique_ptr<HalftoneSet[]> parsedDithers_;  // 3 colour, then 3 mono
};

// Loads the directory from the module unless it is loaded already (then the
// handle is not looked at). False for no handle, a wrong version string or a
// table that is missing or the wrong size.
bool CMS_LoadTableModule(HMODULE module);
// The same over any table source.
bool CMS_LoadTableSource(const CMS_TableSource& source);
// The process-wide colour-table lock, held for a whole job.
void CMS_LockTables();
// Deletes the directory and leaves the lock.
void CMS_ReleaseTables();
// Deletes the directory without touching the lock.
void CMS_DeleteTables();

// Parses one dither resource into a record shaped like a HalftoneSet
// (matrices of stride W, packed level tables); false for a resource whose
// size is not what its fields add up to, or with bad fields. The record is
// cleared first and on failure.
bool CMS_ParseDitherResource(const BYTE* data, DWORD size, bool mono, bool twoBit, HalftoneSet* record);

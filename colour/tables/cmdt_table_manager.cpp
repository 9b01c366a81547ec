/*
 * Serves pointers to the module's constant tables through exported C functions, choosing each
 * table from a few integer selectors. A static directory is filled once with a pointer for each
 * normalised combination, the constructor copies it into the instance, and an accessor then only
 * normalises its arguments and reads one array entry. The fill loops and the index functions of
 * the manager's header must therefore follow the same formula. getinst makes the shared instance
 * on demand, and the destructor clears the shared pointer so that a later getinst makes another.
 */
#include "colour/tables/cmdt_table_manager.h"

#include <algorithm>
#include <iterator>
#include <new>

#include "colour/tables/cmdt_table_data.h"
#include "platform/base/types.h"

namespace {

const uint8_t* T(const unsigned char* table) { return reinterpret_cast<const uint8_t*>(table); }

// Which of the four tables of a per-configuration kind serves a
// configuration: the two depths of resolution class 1 and resolution class 0
// at depth 0 (all of table kind 1) have their own; mode makes no difference.
int CatalogueTable(int res, int depth, int kind) {
  // Kinds 0 and 2 and depths 1 and 3 end at the shared table 3, as does class 0 at depth 2, which
  // passes this test but matches neither case below.
  if (kind != 1 || (depth != 0 && depth != 2)) return 3;
  if (res == 0 && depth == 0) return 0;
  if (res == 1) return depth == 0 ? 1 : 2;
  return 3;
}

// The static directory the constructor copies; made once.
struct StaticDirectory {
  const uint8_t* gamma[CMS_TableManager::kConfigurations];
  const uint8_t* datarfC[CMS_TableManager::kConfigurations];
  const uint8_t* convert[CMS_TableManager::kConfigurations];
  const uint8_t* gradat[CMS_TableManager::kConfigurations];
  const uint8_t* target[CMS_TableManager::kConfigurations];
  const uint8_t* lutA[CMS_TableManager::kLutEntries];
  const uint8_t* lutB[CMS_TableManager::kLutEntries];

  StaticDirectory() {
    const uint8_t* gammas[4] = {T(kCmdtGammaTbl0), T(kCmdtGammaTbl1), T(kCmdtGammaTbl2), T(kCmdtGammaTbl3)};
    const uint8_t* converts[4] = {T(kCmdtConvert0), T(kCmdtConvert1), T(kCmdtConvert2), T(kCmdtConvert3)};
    const uint8_t* gradats[4] = {T(kCmdtGradatDensity0), T(kCmdtGradatDensity1), T(kCmdtGradatDensity2),
                                 T(kCmdtGradatDensity3)};
    const uint8_t* targets[4] = {T(kCmdtTargetDensity0), T(kCmdtTargetDensity1), T(kCmdtTargetDensity2),
                                 T(kCmdtTargetDensity3)};
    // DATARF_C has one common table (0) and the two of resolution class 1.
    const uint8_t* datarfs[4] = {T(kCmdtDatarfC0), T(kCmdtDatarfC1), T(kCmdtDatarfC2), T(kCmdtDatarfC0)};
    const uint8_t* pairA[3][2] = {{T(kCmdtCcmLutA0), T(kCmdtCcmLutA1)},
                                  {T(kCmdtCcmLutA2), T(kCmdtCcmLutA3)},
                                  {T(kCmdtCcmLutA4), T(kCmdtCcmLutA5)}};
    const uint8_t* pairB[2] = {T(kCmdtCcmLutB0), T(kCmdtCcmLutB1)};
    for (int mode = 0; mode < 4; ++mode)
      for (int res = 0; res < 4; ++res)
        for (int depth = 0; depth < 4; ++depth)
          for (int kind = 0; kind < 3; ++kind) {
            // Must equal cmdt::ConfigurationIndex for arguments already in range, or the accessors
            // would read another configuration's table. Mode 0, class 1, depth 2, kind 1 gives 12
            // + 6 + 1 = 19. The four loops reach each of the 192 entries once.
            const int n = 48 * mode + 12 * res + 3 * depth + kind;
            const int t = CatalogueTable(res, depth, kind);
            gamma[n] = gammas[t];
            convert[n] = converts[t];
            gradat[n] = gradats[t];
            target[n] = targets[t];
            datarfC[n] = datarfs[t];
            // The group of four entries of this configuration; the flag
            // reaches the first two, the other two repeat them.
            const int group = (16 * mode + 4 * res + depth) * 3 + kind;
            // Tables 0 and 3 both take pair 0, so only class 1 with kind 1 at depth 0 or 2 departs
            // from it.
            const int pair = t == 1 ? 1 : t == 2 ? 2 : 0;
            // group has the same value as n, so a configuration's entries start at 4 * n: 76 for n
            // = 19.
            for (int m = 0; m < 4; ++m) {
              lutA[4 * group + m] = pairA[pair][m & 1];
              lutB[4 * group + m] = pairB[m & 1];
            }
          }
  }
};

const StaticDirectory& Directory() {
  static const StaticDirectory directory;
  return directory;
}

CMS_TableManager* g_instance = nullptr;

}  // namespace

CMS_TableManager::CMS_TableManager() {
  const StaticDirectory& d = Directory();
  otherTbl[0] = T(kCmdtOtherTbl);
  ccmParam[0] = T(kCmdtCcmParam0);
  ccmParam[1] = T(kCmdtCcmParam1);
  bkTbl[0] = T(kCmdtBkTbl0);
  bkTbl[1] = T(kCmdtBkTbl1);
  bkTbl[2] = T(kCmdtBkTbl2);
  bkTbl[3] = T(kCmdtBkTbl3);
  std::fill(std::begin(filterConf), std::end(filterConf), T(kCmdtFilterConf));
  std::copy(std::begin(d.gamma), std::end(d.gamma), gammaTbl);
  std::copy(std::begin(d.lutA), std::end(d.lutA), ccmLutA);
  std::copy(std::begin(d.lutB), std::end(d.lutB), ccmLutB);
  std::copy(std::begin(d.datarfC), std::end(d.datarfC), datarfC);
  std::copy(std::begin(d.convert), std::end(d.convert), convert);
  std::copy(std::begin(d.gradat), std::end(d.gradat), gradatDensity);
  std::copy(std::begin(d.target), std::end(d.target), targetDensity);
}

CMS_TableManager::~CMS_TableManager() {
  // Only the registered instance clears the pointer; without this, getinst would go on returning a
  // deleted object.
  if (g_instance == this) g_instance = nullptr;
}

extern "C" {

ZE_EXPORT CMS_TableManager* getinst() {
  // With nothrow a failed allocation gives null instead of an exception through the C interface;
  // the pointer then stays null and the next call tries again.
  if (!g_instance) g_instance = new (std::nothrow) CMS_TableManager;
  return g_instance;
}

ZE_EXPORT void delinst(CMS_TableManager* instance) { delete instance; }

ZE_EXPORT const void* stGetOTHERTBL(CMS_TableManager* m) { return m ? m->otherTbl[0] : nullptr; }

ZE_EXPORT const void* stGetCCMPARAM(CMS_TableManager* m, int kind) {
  return m ? m->ccmParam[kind == 1 || kind == 2 ? 1 : 0] : nullptr;
}

ZE_EXPORT const void* stGetBKTBL(CMS_TableManager* m, int t) {
  return m ? m->bkTbl[t >= 0 && t <= 2 ? t : 3] : nullptr;
}

ZE_EXPORT const void* stGetFILTERCONF(CMS_TableManager* m, int t) {
  return m ? m->filterConf[t >= 1 && t <= 3 ? t : 0] : nullptr;
}

// An out-of-range class yields index -1, which is tested before the array is read. The parameters
// come as kind, depth, whereas the index gives depth the larger weight (3 against 1).
#define CMDT_CONFIGURATION_ACCESSOR(name, array)                               \
  ZE_EXPORT const void* name(CMS_TableManager* m, int mode, int res, int kind, int depth) { \
    const int n = cmdt::ConfigurationIndex(mode, res, kind, depth);            \
    return m && n >= 0 ? m->array[n] : nullptr;                                \
  }
CMDT_CONFIGURATION_ACCESSOR(stGetGAMMATBL, gammaTbl)
CMDT_CONFIGURATION_ACCESSOR(stGetDATARF_C, datarfC)
CMDT_CONFIGURATION_ACCESSOR(stGetCONVERT, convert)
CMDT_CONFIGURATION_ACCESSOR(stGetGRADATDENSITY, gradatDensity)
CMDT_CONFIGURATION_ACCESSOR(stGetTARGETDENSITY, targetDensity)
#undef CMDT_CONFIGURATION_ACCESSOR

ZE_EXPORT const void* stGetCCMLUT(CMS_TableManager* m, int mode, int res, int kind, int flag, int black, int depth) {
  const int n = cmdt::LutIndex(mode, res, kind, flag, depth);
  if (!m || n < 0) return nullptr;
  // Only black mode 3 reads set A; every other value, zero and negatives included, reads set B at
  // the same index.
  return black == 3 ? m->ccmLutA[n] : m->ccmLutB[n];
}

}  // extern "C"

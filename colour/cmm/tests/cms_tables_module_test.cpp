// The library's loader of the colour table module: every table kind by its
// print conditions, as the module's own accessors give them, and nothing
// without the module.

#include "colour/cmm/cms_tables_module.h"

#include <gtest/gtest.h>

#include <cstring>

#include "colour/cmm/cms_module_state.h"
#include "colour/tables/cmdt_exports.h"
#include "platform/module/module.h"

namespace {

// Checks the loader by address: each lookup through CMS_TablesModule must return the same pointer
// as the export fetched straight from the DLL. Both tests steer the loader through the global
// CMS_TablesDllPath, which has to be set before a CMS_TablesModule is constructed and is emptied
// again so that no path leaks into a later test. The instance from GetInstance is shared by both
// sides of a comparison and goes back through DeleteInstance.
TEST(TablesModuleLoader, EveryTableByItsConditions) {
  std::strcpy(CMS_TablesDllPath, "ZEHSCMDT.DLL");
  CMS_TablesModule tables;
  ASSERT_TRUE(tables.Loaded());
  // A second load of a loaded module yields the same mapping, which is what makes comparing table
  // addresses meaningful.
  HMODULE direct = LoadLibraryA("ZEHSCMDT.DLL");
  ASSERT_NE(direct, nullptr);
  auto get4 = [&](const char* name) { return ze::ProcAddress<CMDT_GetTable4Fn>(direct, name); };
  auto lut = ze::ProcAddress<CMDT_GetTable6Fn>(direct, "stGetCCMLUT");
  auto param = ze::ProcAddress<CMDT_GetTable1Fn>(direct, "stGetCCMPARAM");
  auto black = ze::ProcAddress<CMDT_GetTable1Fn>(direct, "stGetBKTBL");
  auto filter = ze::ProcAddress<CMDT_GetTable1Fn>(direct, "stGetFILTERCONF");
  auto other = ze::ProcAddress<CMDT_GetTableFn>(direct, "stGetOTHERTBL");

  CMS_TableManager* inst = tables.GetInstance();
  ASSERT_NE(inst, nullptr);
  const int conditions[][4] = {{0, 0, 1, 0}, {0, 1, 1, 0}, {2, 1, 1, 2}, {3, 3, 0, 3}, {9, 2, 7, -1}};
  for (const auto& c : conditions) {
    SCOPED_TRACE(testing::Message() << c[0] << " " << c[1] << " " << c[2] << " " << c[3]);
    for (const char* name :
         {"stGetGAMMATBL", "stGetDATARF_C", "stGetCONVERT", "stGetGRADATDENSITY", "stGetTARGETDENSITY"}) {
      const uint8_t* t = tables.ConfigurationTable(name, inst, c[0], c[1], c[2], c[3]);
      EXPECT_NE(t, nullptr) << name;
      EXPECT_EQ(t, get4(name)(inst, c[0], c[1], c[2], c[3])) << name;
    }
    for (int flag = 0; flag < 2; ++flag)
      for (int mode : {3, 2}) {
        // The fourth condition goes last, after flag and mode, unlike in the four-condition
        // lookups above.
        EXPECT_EQ(tables.LabGrid(inst, c[0], c[1], c[2], flag, mode, c[3]),
                  lut(inst, c[0], c[1], c[2], flag, mode, c[3]));
        EXPECT_NE(tables.LabGrid(inst, c[0], c[1], c[2], flag, mode, c[3]), nullptr);
      }
  }
  // Runs from -1 to 4 and asks only for equality, so a null from both sides would pass too.
  for (int k = -1; k < 5; ++k) {
    EXPECT_EQ(tables.CcmParam(inst, k), param(inst, k));
    EXPECT_EQ(tables.BlackTable(inst, k), black(inst, k));
    EXPECT_EQ(tables.FilterConf(inst, k), filter(inst, k));
  }
  EXPECT_EQ(tables.OtherTable(inst), other(inst));
  EXPECT_EQ(tables.OtherTable(nullptr), nullptr);
  tables.DeleteInstance(inst);
  FreeLibrary(direct);
  CMS_TablesDllPath[0] = 0;
}

TEST(TablesModuleLoader, AbsentModuleAnswersNull) {
  std::strcpy(CMS_TablesDllPath, "NOSUCHMODULE.DLL");
  CMS_TablesModule tables;
  EXPECT_FALSE(tables.Loaded());
  EXPECT_EQ(tables.GetInstance(), nullptr);
  tables.DeleteInstance(nullptr);
  // An empty path is the second way to have no module, besides a name that cannot be loaded.
  CMS_TablesDllPath[0] = 0;
  CMS_TablesModule none;
  EXPECT_FALSE(none.Loaded());
}

}  // namespace

#pragma once
// The exports of the colour table module ZEHSCMDT, as its callers look them
// up by name. Every accessor takes the instance first and answers null for a
// null instance. Selectors: v(x) = x for 1..3, else 0; k(c) = 0 for 0, 2 for
// 2, else 1; the resolution class lies in 0..3 (null outside it).

struct CMS_TableManager;

extern "C" {
// getinst: the process-wide directory, made on first use; null without memory.
using CMDT_GetInstFn = CMS_TableManager* (*)();
// delinst: destroys the directory (null is ignored); tables stay readable.
using CMDT_DelInstFn = void (*)(CMS_TableManager*);
// stGetOTHERTBL.
using CMDT_GetTableFn = const void* (*)(CMS_TableManager*);
// stGetCCMPARAM (kind), stGetBKTBL (t), stGetFILTERCONF (t).
using CMDT_GetTable1Fn = const void* (*)(CMS_TableManager*, int);
// stGetGAMMATBL, stGetDATARF_C, stGetCONVERT, stGetGRADATDENSITY,
// stGetTARGETDENSITY (mode, resolution class, kind, depth).
using CMDT_GetTable4Fn = const void* (*)(CMS_TableManager*, int, int, int, int);
// stGetCCMLUT (mode, resolution class, kind, flag, black mode, depth).
using CMDT_GetTable6Fn = const void* (*)(CMS_TableManager*, int, int, int, int, int, int);
}

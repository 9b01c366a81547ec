#include "langmon/status/status_codes.h"

#include "platform/spooler/monitor.h"

namespace {

// Rows grouped by (bits, class); within a table the order is the lookup order.
const StatusClassEntry kBasic[] = {
    {10001, 0, 0}, {10004, 0, 0}, {10005, 0, 0}, {10086, 0, 0}, {10087, 0, 0}, {10088, 0, 0}, {30994, 0, 0},
    {10002, 0x80, 0},
    {10993, 0x4000, 0}, {10061, 0x4000, 0}, {10023, 0x4000, 0}, {10096, 0x4000, 0}, {10097, 0x4000, 0},
    {10007, 0x4000, 0}, {10897, 0x4000, 0}, {10963, 0x4000, 0}, {10058, 0x4000, 0}, {10994, 0x4000, 0},
    {10988, 0x4000, 0}, {40988, 0x4000, 0}, {10055, 0x4000, 0}, {10987, 0x4000, 0}, {10989, 0x4000, 0},
    {30993, 0x4000, 0},
    {10098, 0x400, 0}, {10099, 0x400, 0}, {10017, 0x400, 0}, {10015, 0x400, 0}, {10014, 0x400, 0},
    {10056, 0x400, 0}, {10057, 0x400, 0}, {10089, 0x400, 0}, {10942, 0x400, 0}, {10974, 0x400, 0},
    {10003, 0x10000, 0},
    {10094, 0x1000000, 0},
    {10006, 0x20000, 0},
    {0, 0, 0}};

const StatusRangeEntry kWarningRanges[] = {
    {10081, 10084, 0x20000, 0x10002},  {10959, 10961, 0x100000, 0x10001}, {10924, 10927, 0x40000, 0x10001},
    {10950, 10957, 0x100000, 0x10001}, {10071, 10074, 0x100000, 0x10001}, {10076, 10079, 0x100000, 0x10001},
    {10965, 10968, 0x40000, 0x10001},  {10969, 10972, 0x100000, 0x10001}, {10938, 10941, 0x100000, 0x10001},
    {10050, 10054, 0x100000, 0x10004}, {10943, 10947, 0x100000, 0x10004}, {10928, 10933, 0x100000, 0x10004},
    {11000, 11599, 0, 0x10010},        {32000, 32027, 0, 0x10000},        {32051, 32056, 0, 0x10000},
    {0, 0, 0, 0}};

const StatusClassEntry kWarningExact[] = {
    {40090, 0x1000, 0x10000},
    {30995, 0x200000, 0x10000}, {40994, 0x200000, 0x10000},
    {10979, 0, 0x10001}, {10978, 0, 0x10001}, {10085, 0, 0x10001}, {10949, 0, 0x10001},
    {10091, 0x100000, 0x10001}, {10080, 0x100000, 0x10001}, {10060, 0x100000, 0x10001},
    {10969, 0x100000, 0x10001}, {10070, 0x100000, 0x10001}, {10948, 0x100000, 0x10001},
    {10976, 0x100000, 0x10004}, {10975, 0x100000, 0x10004}, {10093, 0x100000, 0x10004},
    {10977, 0x100000, 0x10004}, {10985, 0x100000, 0x10004}, {10986, 0x100000, 0x10004},
    {40963, 0x100000, 0x10004}, {40969, 0x100000, 0x10004},
    {16010, 0, 0x10004}, {16012, 0, 0x10004}, {16013, 0, 0x10004}, {16014, 0, 0x10004}, {16015, 0, 0x10004},
    {16016, 0, 0x10004}, {16017, 0, 0x10004}, {10983, 0, 0x10004}, {10984, 0, 0x10004},
    {30992, 0x100000, 0x10000}, {10982, 0x100000, 0x10000}, {10059, 0x100000, 0x10000},
    {10964, 0x100000, 0x10000}, {10992, 0x100000, 0x10000}, {10995, 0x100000, 0x10000},
    {10997, 0x100000, 0x10000}, {10998, 0x100000, 0x10000},
    {30991, 0x200000, 0x10004},
    {10898, 0x4000, 0x10000}, {30961, 0x4000, 0x10000}, {10899, 0x4000, 0x10000}, {30962, 0x4000, 0x10000},
    {40978, 0x4000, 0x10000}, {30963, 0x4000, 0x10000}, {30010, 0x4000, 0x10000},
    {30114, 0, 0x10000}, {10990, 0, 0x10000}, {10991, 0, 0x10000}, {35031, 0, 0x10000},
    {40076, 0x400000, 0x10004},
    {10065, 0x40000, 0x10001}, {10092, 0x40000, 0x10001},
    {10075, 0, 0x10008}, {16002, 0, 0x10008}, {16003, 0, 0x10008}, {16005, 0, 0x10008}, {16006, 0, 0x10008},
    {16007, 0, 0x10008},
    {0, 0, 0}};

constexpr DWORD S = kClassStop;
const StatusRangeEntry kStopRanges[] = {
    {41100, 41199, 0x20, S},     {48000, 48099, 0x10, S},     {48200, 48799, 0x10, S},
    {40830, 40837, 0x100000, S}, {47200, 47799, 0x10, S},     {30996, 30999, 0x2, S},
    {40028, 40031, 0x40000, S},  {30097, 30099, 0x200000, S}, {40033, 40037, 0x100000, S},
    {40077, 40079, 0x8, S},      {40996, 40999, 0x100000, S}, {40051, 40056, 0x8, S},
    {40878, 40881, 0x8, S},      {40883, 40888, 0x8, S},      {40890, 40896, 0x8, S},
    {40902, 40917, 0x100000, S}, {40925, 40929, 0x100000, S}, {40930, 40935, 0x400000, S},
    {40936, 40939, 0x40000, S},  {40941, 40950, 0x40000, S},  {40952, 40954, 0x40000, S},
    {40956, 40958, 0x40000, S},  {40959, 40962, 0x100000, S}, {40970, 40976, 0x100000, S},
    {40983, 40987, 0x400000, S}, {46012, 46013, 0x10, S},     {46015, 46017, 0x10, S},
    {46022, 46023, 0x100000, S}, {46025, 46027, 0x100000, S}, {47000, 47099, 0x10, S},
    {0, 0, 0, 0}};

const StatusClassEntry kStopExact[] = {
    {46033, 0x400000, S}, {40021, 0x400000, S}, {40980, 0x400000, S}, {40991, 0x400000, S},
    {46002, 0x400000, S}, {46003, 0x400000, S}, {46005, 0x400000, S}, {46006, 0x400000, S},
    {40825, 0x4000, S},   {40826, 0x4000, S},   {40827, 0x4000, S},   {40828, 0x4000, S},
    {30993, 0x4000, S},   {40967, 0x4000, S},
    {30027, 0x2, S},      {30017, 0x2, S},      {40000, 0x2, S},      {40018, 0x2, S},
    {40020, 0x2, S},      {40968, 0x2, S},
    {40057, 0x1000, kClassStopService},
    {30034, 0x40, S},     {30089, 0x40, S},
    {30090, 0x200000, S},
    {40019, 0x100000, S}, {40965, 0x100000, S}, {40966, 0x100000, S}, {40992, 0x100000, S},
    {40075, 0x800, S},    {40923, 0x800, S},    {40995, 0x800, S},
    {40918, 0x8, S},      {40940, 0x8, S},      {40977, 0x8, S},      {40981, 0x8, S},
    {40982, 0x8, S},
    {40964, 0x40000, S},  {40993, 0x40000, S},  {40818, 0x40000, S},
    {0, 0, 0}};

}  // namespace

bool FindStatusEntry(DWORD code, const StatusRangeEntry* ranges, const StatusClassEntry* exact, StatusClassEntry& out) {
  for (const StatusRangeEntry* r = ranges; r && r->low; ++r) {
    if (r->low <= code && code <= r->high) {
      out = {code, r->bits, r->cls};
      return true;
    }
  }
  for (const StatusClassEntry* e = exact; e && e->code; ++e) {
    if (e->code == code) {
      out = *e;
      return true;
    }
  }
  return false;
}

bool InBasicTable(DWORD code) {
  StatusClassEntry e;
  return FindStatusEntry(code, nullptr, kBasic, e);
}

bool IsWarningCode(DWORD code) {
  StatusClassEntry e;
  return FindStatusEntry(code, kWarningRanges, kWarningExact, e) && (e.cls == kClassWarning || e.cls == kClassWarningToner);
}

bool LookupStatusCode(DWORD code, DWORD online, StatusClassEntry& out) {
  if (FindStatusEntry(code, nullptr, kBasic, out)) return true;
  if (FindStatusEntry(code, kWarningRanges, kWarningExact, out)) return true;
  // Ahead of the stop ranges: an on-line printer here is only informing.
  if (code >= 41100 && code <= 41199) {
    out = {code, PRINTER_STATUS_MANUAL_FEED, online == 1 ? kClassInfo : kClassStop};
    return true;
  }
  if (FindStatusEntry(code, kStopRanges, kStopExact, out)) return true;
  out = online == 1 ? StatusClassEntry{code, 0, kClassInfo} : StatusClassEntry{code, PRINTER_STATUS_NOT_AVAILABLE, kClassStop};
  return false;
}

DWORD MapStatusCodeRange(DWORD main, DWORD secondary, DWORD online) {
  if (secondary == 0) return main;
  if (online == 1) return secondary;
  StatusClassEntry e;
  return FindStatusEntry(main, kStopRanges, kStopExact, e) ? main : secondary;
}

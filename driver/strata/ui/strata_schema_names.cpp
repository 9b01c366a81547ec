/*
 * Holds the Strata driver's print-schema vocabulary: a run-time table of names and constant rows
 * that refer to it by index. Each bind fills the table, and StrataSchemaName turns an index into
 * its text. The rows tie a name to a DEVMODE value, so the capabilities and both ticket
 * conversions share them. An index in a row must therefore match the table's order.
 */
#include "driver/strata/ui/strata_schema_names.h"

#include <atomic>

namespace {

// Their number, two, is also given to DriverSchemaNameCount and added to the start of
// kStrataSchema in the header; all three change together.
constexpr LPCWSTR kManualDuplex[] = {u"TwoSidedLongEdgeManual", u"TwoSidedShortEdgeManual"};
constexpr printschema::DriverOwnNames kOwnNames = {
    u"User0000000DMPAPER_B6",
    {u"User0000000278", u"User0000000279", u"User0000000280", u"User0000000281", u"User0000000282", u"User0000000283",
     u"User0000000DMPAPER_NAGAGATA40", u"User0000000DMPAPER_B6_HALF"},
    u"User00000004",
    kManualDuplex,
};

// Filled as a whole at every bind; null entries before the first.
std::atomic<LPCWSTR> g_table[kStrataSchemaNameCount];

// Short forms for the rows' namespace column. A row reads: name index, namespace, display string
// id, value.
constexpr DWORD K = kStrataNsKeywords, P = kStrataNsPrivate;

}  // namespace

// Has to run before names are looked up. The entries are atomic, so a lookup may overlap a refill.
void BuildStrataSchemaNameTable() { printschema::FillDriverSchemaNameTable(g_table, kOwnNames); }

LPCWSTR StrataSchemaName(DWORD index) {
  return index < kStrataSchemaNameCount ? g_table[index].load(std::memory_order_acquire) : nullptr;
}

// clang-format off
const SchemaNameRecord kStrataMediaSizeRows[kStrataMediaSizeRowCount] = {
    {56, K, 0, 8},    {57, K, 0, 9},    {58, K, 0, 11},   {59, K, 0, 70},   {60, K, 0, 12},   {61, K, 0, 13},
    {63, K, 0, 1},    {64, K, 0, 5},    {65, P, 0, 268},  {66, K, 0, 14},   {67, K, 0, 7},    {68, K, 0, 3},
    {69, P, 0, 269},  {70, K, 0, 269},  {71, P, 0, 266},  {72, P, 0, 267},  {73, K, 0, 43},   {74, K, 0, 82},
    {75, K, 0, 73},   {76, K, 0, 74},   {77, K, 0, 91},   {78, K, 0, 71},   {79, K, 0, 72},   {80, P, 0, 259},
    {81, P, 0, 271},  {82, K, 0, 27},   {83, K, 0, 30},   {84, K, 0, 28},   {85, K, 0, 31},   {86, K, 0, 19},
    {87, K, 0, 20},   {88, K, 0, 37},   {89, K, 0, 6},    {90, P, 0, 270},  {92, P, 0, 276},  {93, P, 0, 277},
    {94, P, 0, 278},  {95, P, 0, 279},  {96, P, 0, 280},  {97, P, 0, 281},  {98, P, 0, 282},  {99, P, 0, 283},
    {102, P, 0, 256},
};

// Source 7 stays first: it is the fallback for an id without a row.
const SchemaNameRecord kStrataInputBinRows[kStrataInputBinRowCount] = {
    {117, K, 0, 7},   {122, P, 0, 1},   {118, P, 0, 4},   {120, P, 0, 257}, {121, P, 0, 258}, {123, P, 0, 259},
    {124, P, 0, 260}, {125, P, 0, 261}, {126, P, 0, 262},
};

const SchemaNameRecord kStrataMediaTypeRows[kStrataMediaTypeRowCount] = {
    {131, K, 0, 0},   {132, P, 0, 1},   {133, P, 0, 2},   {134, P, 0, 3},   {135, P, 0, 4},   {136, P, 0, 5},
    {137, P, 0, 9},   {138, P, 0, 10},  {139, P, 0, 11},  {140, K, 0, 7},   {141, P, 0, 23},  {144, K, 0, 12},
    {149, P, 0, 17},  {150, P, 0, 18},  {151, P, 0, 19},  {152, P, 0, 20},  {153, P, 0, 22},
};

// DevmodeToTicket picks a row by position, dmDuplex - 1, so the order matters. A dmDuplex of 4
// writes name 164, which reads back as value 2.
const SchemaNameRecord kStrataDuplexRows[kStrataDuplexRowCount] = {
    {161, K, 4700, 1}, {162, K, 4701, 2}, {163, K, 4702, 3}, {164, P, 4705, 2}, {165, P, 4706, 3},
};

// Row 7 is the table's 1200 dpi with two-bit pixels: the graphics module
// prints it as 1200 x 1200 dpi in four levels, so it carries that option.
const ResolutionOption kStrataResolutionOptions[kStrataResolutionOptionCount] = {
    {167, 20190, 300, 300, 2},   {168, 20092, 600, 600, 2},   {169, 20093, 600, 1200, 2},  {170, 20094, 600, 600, 4},
    {0, 0, 0, 0, 0},             {171, 20191, 1200, 1200, 2}, {0, 0, 0, 0, 0},             {173, 20193, 1200, 1200, 4},
    {173, 20193, 1200, 1200, 4}, {174, 20194, 600, 2400, 2},  {175, 20195, 600, 600, 16},  {176, 20196, 600, 600, 32},
    {177, 20197, 1200, 600, 16},
};

// clang-format on

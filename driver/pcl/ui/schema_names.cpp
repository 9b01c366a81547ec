/*
 * Holds the vocabulary in two parts: a process-wide table of name pointers, filled at run time,
 * and constant rows that refer to those names by index. BuildPrintSchemaNameTable must run before
 * a lookup can give text; until then SchemaName returns null. A DEVMODE value is turned into a
 * name by finding its row and passing the row's index to SchemaName, and a name from a ticket is
 * matched against the rows the other way round. The indices in the rows must therefore agree with
 * the order in which the table is filled.
 */
#include "driver/pcl/ui/schema_names.h"

#include <atomic>

#include "driver/common/printschema/schema_doc.h"

namespace {

// Order matters in the inner list: it runs 280 to 286 and then 258, the same sequence as the
// values of media size rows 94 to 101.
constexpr printschema::DriverOwnNames kOwnNames = {
    u"User0000000257",
    {u"User0000000280", u"User0000000281", u"User0000000282", u"User0000000283", u"User0000000284", u"User0000000285",
     u"User0000000286", u"User0000000258"},
    u"Manual",
    {},
};

// Filled as a whole at every bind; null entries before the first.
std::atomic<LPCWSTR> g_table[kSchemaNameCount];

}  // namespace

// Entries are atomic pointers, so a bind that refills the table while another thread looks up a
// name cannot expose a half-written pointer.
void BuildPrintSchemaNameTable() { printschema::FillDriverSchemaNameTable(g_table, kOwnNames); }

// The index is unsigned, so one comparison covers every bad value; a -1 converted to DWORD also
// gives null.
LPCWSTR SchemaName(DWORD index) {
  return index < kSchemaNameCount ? g_table[index].load(std::memory_order_acquire) : nullptr;
}

// The namespace is itself an index into the name table, so it too is null before the first fill.
LPCWSTR SchemaNamespace(const SchemaNameRecord& r) { return SchemaName(r.ns); }

// clang-format off
const SchemaNameRecord kMediaSizeRows[kMediaSizeRowCount] = {
    {56, kNsKeywords, 0, 8},     {57, kNsKeywords, 0, 9},     {58, kNsKeywords, 0, 11},    {59, kNsKeywords, 0, 70},
    {60, kNsKeywords, 0, 12},    {61, kNsKeywords, 0, 13},    {62, kNsPrivate, 0, 257},    {63, kNsKeywords, 0, 1},
    {64, kNsKeywords, 0, 5},     {65, kNsPrivate, 0, 268},    {66, kNsKeywords, 0, 14},    {67, kNsKeywords, 0, 7},
    {68, kNsKeywords, 0, 3},     {69, kNsPrivate, 0, 269},    {70, kNsKeywords, 0, 269},   {71, kNsPrivate, 0, 266},
    {72, kNsPrivate, 0, 267},    {73, kNsKeywords, 0, 43},    {74, kNsKeywords, 0, 82},    {75, kNsKeywords, 0, 73},
    {76, kNsKeywords, 0, 74},    {77, kNsKeywords, 0, 91},    {78, kNsKeywords, 0, 71},    {79, kNsKeywords, 0, 72},
    {80, kNsPrivate, 0, 259},    {81, kNsPrivate, 0, 271},    {82, kNsKeywords, 0, 27},    {83, kNsKeywords, 0, 30},
    {84, kNsKeywords, 0, 28},    {86, kNsKeywords, 0, 19},    {87, kNsKeywords, 0, 20},    {88, kNsKeywords, 0, 37},
    {89, kNsKeywords, 0, 6},     {90, kNsPrivate, 0, 270},    {91, kNsPrivate, 0, 275},    {92, kNsPrivate, 0, 276},
    {93, kNsPrivate, 0, 277},    {94, kNsPrivate, 0, 280},    {95, kNsPrivate, 0, 281},    {96, kNsPrivate, 0, 282},
    {97, kNsPrivate, 0, 283},    {98, kNsPrivate, 0, 284},    {99, kNsPrivate, 0, 285},    {100, kNsPrivate, 0, 286},
    {101, kNsPrivate, 0, 258},   {102, kNsPrivate, 0, 256},
};

// Rows are found by value or name, not by position, so the indices need not ascend: source 1 has
// name 122 and stands before source 257 with name 120.
const SchemaNameRecord kInputBinRows[kInputBinRowCount] = {
    {117, kNsKeywords, 0, 7},    {118, kNsKeywords, 0, 4},    {122, kNsPrivate, 0, 1},     {120, kNsPrivate, 0, 257},
    {121, kNsPrivate, 0, 258},   {123, kNsPrivate, 0, 259},   {124, kNsPrivate, 0, 260},   {125, kNsPrivate, 0, 261},
    {126, kNsPrivate, 0, 262},
};

// The values have gaps, so a media type id is not a row number: id 9 is in row 7, counting from 0,
// and id 8 has no row.
const SchemaNameRecord kMediaTypeRows[kMediaTypeRowCount] = {
    {131, kNsKeywords, 0, 0},    {132, kNsPrivate, 0, 1},     {133, kNsPrivate, 0, 2},     {134, kNsPrivate, 0, 3},
    {135, kNsPrivate, 0, 4},     {136, kNsPrivate, 0, 5},     {137, kNsPrivate, 0, 7},     {138, kNsPrivate, 0, 9},
    {139, kNsPrivate, 0, 10},    {140, kNsKeywords, 0, 6},    {141, kNsPrivate, 0, 12},    {142, kNsPrivate, 0, 13},
    {143, kNsPrivate, 0, 27},    {144, kNsKeywords, 0, 11},   {145, kNsPrivate, 0, 24},    {146, kNsPrivate, 0, 25},
    {147, kNsPrivate, 0, 26},    {148, kNsPrivate, 0, 33},    {149, kNsPrivate, 0, 19},    {150, kNsPrivate, 0, 20},
    {151, kNsPrivate, 0, 21},    {152, kNsPrivate, 0, 22},    {153, kNsPrivate, 0, 23},    {154, kNsPrivate, 0, 28},
    {155, kNsPrivate, 0, 29},    {156, kNsPrivate, 0, 30},    {157, kNsPrivate, 0, 31},    {158, kNsPrivate, 0, 32},
};

// The values are the Windows dmDuplex constants: 1 simplex, 2 vertical, 3 horizontal. Unlike the
// paper, bin and media type rows, these carry a nonzero third column.
const SchemaNameRecord kDuplexRows[kDuplexRowCount] = {
    {161, kNsKeywords, 4700, 1}, {162, kNsKeywords, 4701, 2}, {163, kNsKeywords, 4702, 3},
};

// Position is the key here, so the empty rows 4 and 6 must stay: without row 4, index 7 would no
// longer reach 1200 by 2400. The dpi pair does not identify a row either, as rows 1, 3, 10 and 11
// are all 600 by 600 and differ in the last column.
const ResolutionOption kResolutionOptions[kResolutionOptionCount] = {
    {165, 20190, 300, 300, 2},   {166, 20092, 600, 600, 2},   {167, 20093, 600, 1200, 2},  {168, 20094, 600, 600, 4},
    {0, 0, 0, 0, 0},             {169, 20191, 1200, 1200, 2}, {0, 0, 0, 0, 0},             {170, 20192, 1200, 2400, 2},
    {171, 20193, 1200, 1200, 4}, {172, 20194, 600, 2400, 2},  {173, 20195, 600, 600, 16},  {174, 20196, 600, 600, 32},
    {175, 20197, 1200, 600, 16},
};

// clang-format on

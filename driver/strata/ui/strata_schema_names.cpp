#include "driver/strata/ui/strata_schema_names.h"

#include <atomic>

namespace {

// From index 62 on; the first are the common names.
constexpr LPCWSTR kNames[kStrataSchemaNameCount - printschema::kCommonSchemaNameCount] = {
    u"User0000000DMPAPER_B6",  // 62
    u"NorthAmericaLetter",  // 63
    u"NorthAmericaLegal",  // 64
    u"User0000000268",  // 65
    u"OtherMetricFolio",  // 66
    u"NorthAmericaExecutive",  // 67
    u"NorthAmericaTabloid",  // 68
    u"User0000000269",  // 69
    u"NorthAmericaTabloidExtra",  // 70
    u"User0000000266",  // 71
    u"User0000000267",  // 72
    u"JapanHagakiPostcard",  // 73
    u"JapanDoubleHagakiPostcardRotated",  // 74
    u"JapanChou3Envelope",  // 75
    u"JapanChou4Envelope",  // 76
    u"JapanYou4Envelope",  // 77
    u"JapanKaku2Envelope",  // 78
    u"JapanKaku3Envelope",  // 79
    u"User0000000259",  // 80
    u"User0000000271",  // 81
    u"ISODLEnvelope",  // 82
    u"ISOC4Envelope",  // 83
    u"ISOC5Envelope",  // 84
    u"ISOC6Envelope",  // 85
    u"NorthAmericaNumber9Envelope",  // 86
    u"NorthAmericaNumber10Envelope",  // 87
    u"NorthAmericaMonarchEnvelope",  // 88
    u"NorthAmericaStatement",  // 89
    u"User0000000270",  // 90
    u"User0000000275",  // 91
    u"User0000000276",  // 92
    u"User0000000277",  // 93
    u"User0000000278",  // 94
    u"User0000000279",  // 95
    u"User0000000280",  // 96
    u"User0000000281",  // 97
    u"User0000000282",  // 98
    u"User0000000283",  // 99
    u"User0000000DMPAPER_NAGAGATA40",  // 100
    u"User0000000DMPAPER_B6_HALF",  // 101
    u"User0000000256",  // 102
    u"MediaSizeWidth",  // 103
    u"MediaSizeHeight",  // 104
    u"PageMediaSizeMediaSizeWidth",  // 105
    u"PageMediaSizeMediaSizeHeight",  // 106
    u"PageImageableSize",  // 107
    u"ImageableSizeWidth",  // 108
    u"ImageableSizeHeight",  // 109
    u"ImageableArea",  // 110
    u"OriginWidth",  // 111
    u"OriginHeight",  // 112
    u"ExtentWidth",  // 113
    u"ExtentHeight",  // 114
    u"JobInputBin",  // 115
    u"PageInputBin",  // 116
    u"AutoSelect",  // 117
    u"User00000004",  // 118
    u"User00000004",  // 119
    u"User0000000257",  // 120
    u"User0000000258",  // 121
    u"Upper",  // 122
    u"User0000000259",  // 123
    u"User0000000260",  // 124
    u"User0000000261",  // 125
    u"User0000000262",  // 126
    u"FeedType",  // 127
    u"LongEdgeFeed",  // 128
    u"PageLongEdgeFeed",  // 129
    u"PageMediaType",  // 130
    u"None",  // 131
    u"PlainTissue",  // 132
    u"PlainMediumTissue",  // 133
    u"PlainMedium",  // 134
    u"PlainMediumHeavy",  // 135
    u"PlainHeavy",  // 136
    u"PlainUltraHeavy",  // 137
    u"LabelMedium",  // 138
    u"LabelHeavy",  // 139
    u"Transparency",  // 140
    u"PlainUltraHeavy2",  // 141
    u"PlainUltraHeavy3",  // 142
    u"PlainUltraHeavy4",  // 143
    u"PhotographicGlossy",  // 144
    u"PhotographicGlossyMedium",  // 145
    u"PhotographicGlossyUltraHeavy",  // 146
    u"PhotographicGlossyHeavy",  // 147
    u"PhotographicGlossyEnhanced",  // 148
    u"UserDefined1",  // 149
    u"UserDefined2",  // 150
    u"UserDefined3",  // 151
    u"UserDefined4",  // 152
    u"UserDefined5",  // 153
    u"UserDefined6",  // 154
    u"UserDefined7",  // 155
    u"UserDefined8",  // 156
    u"UserDefined9",  // 157
    u"UserDefined10",  // 158
    u"DocumentDuplex",  // 159
    u"JobDuplexAllDocumentsContiguously",  // 160
    u"OneSided",  // 161
    u"TwoSidedLongEdge",  // 162
    u"TwoSidedShortEdge",  // 163
    u"TwoSidedLongEdgeManual",  // 164
    u"TwoSidedShortEdgeManual",  // 165
    u"PageResolution",  // 166
    u"X0300Y0300L2",  // 167
    u"X0600Y0600L2",  // 168
    u"X0600Y1200L2",  // 169
    u"X0600Y0600L4",  // 170
    u"X1200Y1200L2",  // 171
    u"X1200Y2400L2",  // 172
    u"X1200Y1200L4",  // 173
    u"X0600Y2400L2",  // 174
    u"X0600Y0600L16",  // 175
    u"X0600Y0600L32",  // 176
    u"X1200Y0600L16",  // 177
    u"300",  // 178
    u"600",  // 179
    u"1200",  // 180
    u"2400",  // 181
    u"4800",  // 182
    u"2",  // 183
    u"4",  // 184
    u"8",  // 185
    u"16",  // 186
    u"32",  // 187
    u"ResolutionX",  // 188
    u"ResolutionY",  // 189
    u"Level",  // 190
    u"JobCopiesAllDocuments",  // 191
    u"JobCollateAllDocuments",  // 192
    u"Collated",  // 193
    u"Uncollated",  // 194
    u"PageOrientation",  // 195
    u"Portrait",  // 196
    u"Landscape",  // 197
    u"PageOutputColor",  // 198
    u"Color",  // 199
    u"Grayscale",  // 200
    u"DeviceBitsPerPixel",  // 201
    u"DriverBitsPerPixel",  // 202
    u"PageScaling",  // 203
    u"CustomSquare",  // 204
    u"Scale",  // 205
    u"PageScalingScale",  // 206
};

// Filled as a whole at every bind; null entries before the first.
std::atomic<LPCWSTR> g_table[kStrataSchemaNameCount];

constexpr DWORD K = kStrataNsKeywords, P = kStrataNsPrivate;

}  // namespace

void BuildStrataSchemaNameTable() { printschema::FillSchemaNameTable(g_table, kStrataSchemaNameCount, kNames); }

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

const SchemaNameRecord kStrataInputBinRows[kStrataInputBinRowCount] = {
    {117, K, 0, 7},   {122, P, 0, 1},   {118, P, 0, 4},   {120, P, 0, 257}, {121, P, 0, 258}, {123, P, 0, 259},
    {124, P, 0, 260}, {125, P, 0, 261}, {126, P, 0, 262},
};

const SchemaNameRecord kStrataMediaTypeRows[kStrataMediaTypeRowCount] = {
    {131, K, 0, 0},   {132, P, 0, 1},   {133, P, 0, 2},   {134, P, 0, 3},   {135, P, 0, 4},   {136, P, 0, 5},
    {137, P, 0, 9},   {138, P, 0, 10},  {139, P, 0, 11},  {140, K, 0, 7},   {141, P, 0, 23},  {144, K, 0, 12},
    {149, P, 0, 17},  {150, P, 0, 18},  {151, P, 0, 19},  {152, P, 0, 20},  {153, P, 0, 22},
};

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

const SchemaNameRecord kStrataCollateRows[2] = {{194, K, 20001, 0}, {193, K, 20002, 1}};
const SchemaNameRecord kStrataOrientationRows[2] = {{196, K, 20104, 1}, {197, K, 20105, 2}};
const SchemaNameRecord kStrataScalingRows[2] = {{204, K, 20002, 0}, {29, K, 20001, 0}};
const SchemaNameRecord kStrataOutputColorRows[2] = {{200, K, 20137, 1}, {199, K, 20136, 2}};
// clang-format on

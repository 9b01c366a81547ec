#include "driver/pcl/ui/schema_names.h"

#include <algorithm>
#include <atomic>

#include "driver/common/printschema/schema_doc.h"

namespace {

// From index 62 on; the first are the common names.
constexpr LPCWSTR kNames[kSchemaNameCount - printschema::kCommonSchemaNameCount] = {
    u"User0000000257",  // 62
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
    u"User0000000280",  // 94
    u"User0000000281",  // 95
    u"User0000000282",  // 96
    u"User0000000283",  // 97
    u"User0000000284",  // 98
    u"User0000000285",  // 99
    u"User0000000286",  // 100
    u"User0000000258",  // 101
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
    u"Manual",  // 118
    u"Manual",  // 119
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
    u"PageResolution",  // 164
    u"X0300Y0300L2",  // 165
    u"X0600Y0600L2",  // 166
    u"X0600Y1200L2",  // 167
    u"X0600Y0600L4",  // 168
    u"X1200Y1200L2",  // 169
    u"X1200Y2400L2",  // 170
    u"X1200Y1200L4",  // 171
    u"X0600Y2400L2",  // 172
    u"X0600Y0600L16",  // 173
    u"X0600Y0600L32",  // 174
    u"X1200Y0600L16",  // 175
    u"300",  // 176
    u"600",  // 177
    u"1200",  // 178
    u"2400",  // 179
    u"4800",  // 180
    u"2",  // 181
    u"4",  // 182
    u"8",  // 183
    u"16",  // 184
    u"32",  // 185
    u"ResolutionX",  // 186
    u"ResolutionY",  // 187
    u"Level",  // 188
    u"JobCopiesAllDocuments",  // 189
    u"JobCollateAllDocuments",  // 190
    u"Collated",  // 191
    u"Uncollated",  // 192
    u"PageOrientation",  // 193
    u"Portrait",  // 194
    u"Landscape",  // 195
    u"PageOutputColor",  // 196
    u"Color",  // 197
    u"Grayscale",  // 198
    u"DeviceBitsPerPixel",  // 199
    u"DriverBitsPerPixel",  // 200
    u"PageScaling",  // 201
    u"CustomSquare",  // 202
    u"Scale",  // 203
    u"PageScalingScale",  // 204
};

// Filled as a whole at every bind; null entries before the first.
std::atomic<LPCWSTR> g_table[kSchemaNameCount];

}  // namespace

void BuildPrintSchemaNameTable() { printschema::FillSchemaNameTable(g_table, kSchemaNameCount, kNames); }

LPCWSTR SchemaName(DWORD index) {
  return index < kSchemaNameCount ? g_table[index].load(std::memory_order_acquire) : nullptr;
}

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

const SchemaNameRecord kInputBinRows[kInputBinRowCount] = {
    {117, kNsKeywords, 0, 7},    {118, kNsKeywords, 0, 4},    {122, kNsPrivate, 0, 1},     {120, kNsPrivate, 0, 257},
    {121, kNsPrivate, 0, 258},   {123, kNsPrivate, 0, 259},   {124, kNsPrivate, 0, 260},   {125, kNsPrivate, 0, 261},
    {126, kNsPrivate, 0, 262},
};

const SchemaNameRecord kMediaTypeRows[kMediaTypeRowCount] = {
    {131, kNsKeywords, 0, 0},    {132, kNsPrivate, 0, 1},     {133, kNsPrivate, 0, 2},     {134, kNsPrivate, 0, 3},
    {135, kNsPrivate, 0, 4},     {136, kNsPrivate, 0, 5},     {137, kNsPrivate, 0, 7},     {138, kNsPrivate, 0, 9},
    {139, kNsPrivate, 0, 10},    {140, kNsKeywords, 0, 6},    {141, kNsPrivate, 0, 12},    {142, kNsPrivate, 0, 13},
    {143, kNsPrivate, 0, 27},    {144, kNsKeywords, 0, 11},   {145, kNsPrivate, 0, 24},    {146, kNsPrivate, 0, 25},
    {147, kNsPrivate, 0, 26},    {148, kNsPrivate, 0, 33},    {149, kNsPrivate, 0, 19},    {150, kNsPrivate, 0, 20},
    {151, kNsPrivate, 0, 21},    {152, kNsPrivate, 0, 22},    {153, kNsPrivate, 0, 23},    {154, kNsPrivate, 0, 28},
    {155, kNsPrivate, 0, 29},    {156, kNsPrivate, 0, 30},    {157, kNsPrivate, 0, 31},    {158, kNsPrivate, 0, 32},
};

const SchemaNameRecord kDuplexRows[kDuplexRowCount] = {
    {161, kNsKeywords, 4700, 1}, {162, kNsKeywords, 4701, 2}, {163, kNsKeywords, 4702, 3},
};

const ResolutionOption kResolutionOptions[kResolutionOptionCount] = {
    {165, 20190, 300, 300, 2},   {166, 20092, 600, 600, 2},   {167, 20093, 600, 1200, 2},  {168, 20094, 600, 600, 4},
    {0, 0, 0, 0, 0},             {169, 20191, 1200, 1200, 2}, {0, 0, 0, 0, 0},             {170, 20192, 1200, 2400, 2},
    {171, 20193, 1200, 1200, 4}, {172, 20194, 600, 2400, 2},  {173, 20195, 600, 600, 16},  {174, 20196, 600, 600, 32},
    {175, 20197, 1200, 600, 16},
};

const SchemaNameRecord kCollateRows[2] = {{192, kNsKeywords, 20001, 0}, {191, kNsKeywords, 20002, 1}};
const SchemaNameRecord kOrientationRows[2] = {{194, kNsKeywords, 20104, 1}, {195, kNsKeywords, 20105, 2}};
const SchemaNameRecord kScalingRows[2] = {{202, kNsKeywords, 20002, 0}, {29, kNsKeywords, 20001, 0}};
const SchemaNameRecord kOutputColorRows[2] = {{198, kNsKeywords, 20137, 1}, {197, kNsKeywords, 20136, 2}};
// clang-format on

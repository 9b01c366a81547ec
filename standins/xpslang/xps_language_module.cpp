// Stand-in language resource modules of the XPS plug-in, loaded by the
// names its data file gives (ZEXWS511.DLL and ZEXWR511.DLL by default;
// ZEXVS531.DLL and ZEXVR531.DLL for the PCL-family build). One source
// builds each; the build defines choose what a module holds:
//   ZE_XPS_STRINGS  the English texts the settings model loads by number
//                   (source, paper and media names, the millimetre unit,
//                   the watermark font 1704, the country switch 1818)
//   otherwise       the dialog templates (2200, the setting conflict; 901
//                   and 1000, the watermark list and edit dialogs), the
//                   control class names and the pictures (xps_pictures.cpp)
// The texts are ours.

#include "platform/base/types.h"
#include "platform/module/resource.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/list_view.h"
#include "platform/ui/raster_dc.h"
#include "platform/ui/spin.h"
#include "standins/xpslang/xps_pictures.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// The language id stored with each string row of both builds and each dialog row of the dialog
// build (1033 is 0x0409, English, United States). The single data row of the strings build carries
// 0 instead.
constexpr WORD kEnglish = 1033;

#if defined(ZE_XPS_STRINGS)
// The rows are grouped by dialog or page, not sorted by number: 9800 stands before 9005. Equal
// texts keep separate numbers, so "Portrait" is 2303, 10602, 20082 and 20104, and rewording one
// leaves the others as they were. Blanks and quotes are part of a text: 700 begins with a blank,
// 9100 ends with one, and 1704 holds its own quotation marks. The number and kind of placeholders
// must stay as they are when a text is reworded: 9200 has one %s and 3804 has three.
const ZeStringResource kStrings[] = {
    {200, u"Tray 1", kEnglish},          {201, u"Tray 2", kEnglish},
    {202, u"Large Capacity Tray", kEnglish}, {203, u"Manual Feed", kEnglish},
    {204, u"Tray 3", kEnglish},          {209, u"Tray 4", kEnglish},
    {210, u"Tray 5", kEnglish},          {211, u"Auto Select", kEnglish},
    {300, u"A4", kEnglish},              {305, u"Letter", kEnglish},
    {320, u"User Defined Size", kEnglish}, {700, u" mm", kEnglish},
    {1301, u"Plain Paper", kEnglish},    {1302, u"Thick Paper", kEnglish},
    {1314, u"Printer Default", kEnglish}, {1704, u"\"Arial\"", kEnglish},
    {1818, u"No", kEnglish},             {9000, u"A4, 210 x 297 mm", kEnglish},
    {9800, u"Envelope Feeder", kEnglish},
    {9005, u"Letter, 8.5 x 11 in", kEnglish}, {9006, u"Legal, 8.5 x 14 in", kEnglish},
    {9008, u"Executive, 7.25 x 10.5 in", kEnglish}, {9017, u"Envelope #10, 4.125 x 9.5 in", kEnglish},
    {9025, u"A3, 297 x 420 mm", kEnglish}, {9026, u"B4 (JIS), 257 x 364 mm", kEnglish},
    {9001, u"A5, 148 x 210 mm", kEnglish}, {9003, u"B5 (JIS), 182 x 257 mm", kEnglish},
    {9015, u"Envelope DL, 110 x 220 mm", kEnglish},
    // The pages' labels and list entries.
    {206, u"Tray 1 (Duplex)", kEnglish},   {1303, u"Thick Paper 2", kEnglish},
    {1304, u"Thick Paper 3", kEnglish},    {1308, u"Letterhead", kEnglish},
    {1311, u"Labels", kEnglish},           {1312, u"Envelope", kEnglish},
    {2319, u"Output Size", kEnglish},      {2500, u"Halftone", kEnglish},
    {2501, u"Smooth", kEnglish},           {2502, u"Detailed", kEnglish},
    {2503, u"Screen", kEnglish},           {2504, u"Standard", kEnglish},
    {2505, u"Fine", kEnglish},             {2506, u"Extra Fine", kEnglish},
    {2510, u"Pure black text", kEnglish},  {2518, u"Fit to Page", kEnglish},
    {6404, u"Profile:", kEnglish},         {7001, u"Swatch...", kEnglish},
    {7002, u"Density", kEnglish},          {8002, u"1200 x 600 dpi", kEnglish},
    {9100, u"Paper Size: ", kEnglish},     {9101, u"Paper Source: ", kEnglish},
    {9102, u"Media Type: ", kEnglish},     {9103, u"Colour: ", kEnglish},
    {9104, u"Print Quality: ", kEnglish},  {9607, u"(changed)", kEnglish},
    {9801, u"Tray 6", kEnglish},           {9802, u"Tray 7", kEnglish},
    {9803, u"Tray 8", kEnglish},           {9804, u"Tray 9", kEnglish},
    {9805, u"Tray 10", kEnglish},          {9806, u"Large Capacity Tray 2", kEnglish},
    {9807, u"Large Capacity Tray 3", kEnglish}, {9808, u"Banner Tray", kEnglish},
    {11007, u"Print as a booklet", kEnglish},
    // The setting conflict dialog.
    {2210, u"OK", kEnglish},             {2211, u"Cancel", kEnglish},
    {3801, u"Setting Conflict", kEnglish}, {4500, u"Face Down", kEnglish},
    {4501, u"Face Up", kEnglish},        {4502, u"Finisher Face Up", kEnglish},
    {4503, u"Finisher Face Down", kEnglish}, {4600, u"1 Page per Sheet", kEnglish},
    {4601, u"Booklet", kEnglish},        {4602, u"Poster", kEnglish},
    {4700, u"Off", kEnglish},            {4701, u"Long Edge", kEnglish},
    {4702, u"Short Edge", kEnglish},     {5400, u"None", kEnglish},
    {5401, u"Staple", kEnglish},         {9200, u"Changing %s needs these changes too:", kEnglish},
    {9201, u"Setting", kEnglish},        {9202, u"Current", kEnglish},
    {9203, u"Change to", kEnglish},      {9204, u"Paper Size", kEnglish},
    {9205, u"Paper Source", kEnglish},   {9206, u"Media Type", kEnglish},
    {9207, u"2-Sided Printing", kEnglish}, {9208, u"Output Bin", kEnglish},
    {9209, u"Layout", kEnglish},         {9213, u"Finishing", kEnglish},
    {9214, u"Office Document Mode", kEnglish}, {9215, u"Super Colour", kEnglish},
    {9300, u"On", kEnglish},             {9301, u"Off", kEnglish},
    // Saved driver settings.
    {9604, u"Printer Defaults", kEnglish}, {9606, u"Current Settings", kEnglish},
    {9600, u"Include the paper settings", kEnglish}, {9605, u"Name:", kEnglish},
    {10300, u"The name is too long.", kEnglish}, {10301, u"No more settings can be saved.", kEnglish},
    {10302, u"A setting of that name exists.", kEnglish}, {10303, u"Enter a name.", kEnglish},
    {10304, u"Save Settings", kEnglish},   {4119, u"Delete the selected setting?", kEnglish},
    // The setup page, the paper feed dialog and the image page.
    {2004, u"Image", kEnglish},          {2014, u"Setup", kEnglish},
    {2208, u"All Defaults", kEnglish},   {2300, u"Paper Size:", kEnglish},
    {2302, u"Orientation", kEnglish},    {2303, u"Portrait", kEnglish},
    {2304, u"Landscape", kEnglish},      {2305, u"Rotated 180 degrees", kEnglish},
    {2306, u"Media Type:", kEnglish},    {2313, u"Feed long paper edge first", kEnglish},
    {2317, u"Paper Source:", kEnglish},  {4002, u"Switch trays automatically", kEnglish},
    {4213, u"Print the first page as a cover", kEnglish}, {4222, u"2-Sided Printing:", kEnglish},
    {4240, u"?", kEnglish},              {4400, u"Cover Page", kEnglish},
    {4603, u"2 Pages per Sheet", kEnglish}, {4604, u"4 Pages per Sheet", kEnglish},
    {4605, u"6 Pages per Sheet", kEnglish}, {4606, u"8 Pages per Sheet", kEnglish},
    {4607, u"9 Pages per Sheet", kEnglish}, {4608, u"16 Pages per Sheet", kEnglish},
    {4800, u"Fit to Page", kEnglish},    {4801, u"Fit the document to the output paper", kEnglish},
    {4802, u"Tray Switching", kEnglish}, {4803, u"Check the paper size", kEnglish},
    {4804, u"Checks:", kEnglish},        {5300, u"Layout:", kEnglish},
    {5307, u"Output Paper:", kEnglish},  {5315, u"Details...", kEnglish},
    {5800, u"Colour", kEnglish},         {5900, u"Detailed Colour", kEnglish},
    {5901, u"Grey Scale", kEnglish},     {5902, u"Vivid Colour", kEnglish},
    {5903, u"Photo Colour", kEnglish},   {5904, u"Automatic Colour", kEnglish},
    {6000, u"Halftone", kEnglish},       {6100, u"Fine", kEnglish},
    {6101, u"Smooth", kEnglish},         {6102, u"Detail", kEnglish},
    {6200, u"Colour Adjustment", kEnglish}, {6300, u"Colour Matching", kEnglish},
    {6400, u"Automatic", kEnglish},      {6401, u"Preset", kEnglish},
    {6402, u"Off", kEnglish},            {6403, u"User Setting", kEnglish},
    {6500, u"Standard", kEnglish},       {6501, u"Presentation", kEnglish},
    {6502, u"Photograph", kEnglish},     {6503, u"Graphics", kEnglish},
    {6504, u"Text", kEnglish},           {6551, u"Print in black and white", kEnglish},
    {6600, u"Brightness", kEnglish},     {6601, u"Saturation", kEnglish},
    {7000, u"Smooth images", kEnglish},  {7200, u"Grey Adjustment", kEnglish},
    {7201, u"Brightness", kEnglish},     {7202, u"Contrast", kEnglish},
    {7700, u"About...", kEnglish},       {7707, u"Rotated 180 degrees", kEnglish},
    {7808, u"Check the media type", kEnglish}, {8003, u"Black Finish", kEnglish},
    {8004, u"Black toner", kEnglish},    {8005, u"Composite black", kEnglish},
    {8007, u"Automatic", kEnglish},      {9601, u"Driver Settings:", kEnglish},
    {9602, u"Save...", kEnglish},        {9603, u"Delete", kEnglish},
    {9700, u"Paper Feed...", kEnglish},  {9701, u"Paper Feed", kEnglish},
    {10900, u"Multi-Purpose Tray", kEnglish}, {10901, u"Feed by hand", kEnglish},
    {10902, u"Check the paper in the tray", kEnglish},
    // The manual duplex notice.
    {11700, u"Do not show this message again", kEnglish},
    {11701, u"Print the front sides, then put the sheets back in Tray 1 for the back sides.", kEnglish},
    // The watermark list and edit dialogs.
    {1702, u"(None)", kEnglish},         {1706, u"Job Information", kEnglish},
    {1707, u"User", kEnglish},           {1708, u"Date", kEnglish},
    {1709, u"Time", kEnglish},           {1710, u"Host", kEnglish},
    {1711, u"User Name", kEnglish},      {1712, u"Print Date", kEnglish},
    {1713, u"Print Time", kEnglish},     {1714, u"Computer Name", kEnglish},
    {2006, u"Watermark", kEnglish},      {2207, u"Defaults", kEnglish},
    {2209, u"Help", kEnglish},           {2700, u"Preview", kEnglish},
    {2701, u"New...", kEnglish},         {2704, u"Text:", kEnglish},
    {2705, u"Font...", kEnglish},        {2707, u"Size:", kEnglish},
    {2708, u"Angle:", kEnglish},         {2709, u"Colour...", kEnglish},
    {2710, u"Offsets", kEnglish},        {2711, u"Position:", kEnglish},
    {2712, u"From the position", kEnglish}, {2714, u"X:", kEnglish},
    {2715, u"Y:", kEnglish},             {2716, u"First page only", kEnglish},
    {2718, u"Delete", kEnglish},         {2719, u"Edit...", kEnglish},
    {3802, u"Delete the selected watermark?", kEnglish},
    {3804, u"%s must lie between %s and %s.", kEnglish},
    {3905, u"No more watermarks can be added.", kEnglish},
    {10100, u"Top Left", kEnglish},      {10101, u"Top Centre", kEnglish},
    {10102, u"Top Right", kEnglish},     {10103, u"Centre", kEnglish},
    {10104, u"Bottom Left", kEnglish},   {10105, u"Bottom Centre", kEnglish},
    {10106, u"Bottom Right", kEnglish},  {10107, u"Repeated", kEnglish},
    {10400, u"Edit Watermark", kEnglish}, {10401, u"Frame", kEnglish},
    {10402, u"None", kEnglish},          {10403, u"Circle", kEnglish},
    {10404, u"Box", kEnglish},           {10405, u"Double Box", kEnglish},
    {10406, u"Watermarks:", kEnglish},   {11600, u"Information", kEnglish},
    {11601, u"User name", kEnglish},     {11602, u"Date", kEnglish},
    {11603, u"Time", kEnglish},          {11604, u"Computer", kEnglish},
    // The job option page.
    {2015, u"Job Options", kEnglish},    {2400, u"Print Quality", kEnglish},
    {10800, u"Fast", kEnglish},          {10801, u"Normal", kEnglish},
    {10802, u"Fine", kEnglish},          {10803, u"Finest", kEnglish},
    {6550, u"Super colour", kEnglish},   {2409, u"Toner Saving", kEnglish},
    {2410, u"Off", kEnglish},            {2411, u"Light", kEnglish},
    {2412, u"Strong", kEnglish},         {7500, u"Job Type", kEnglish},
    {7501, u"Normal", kEnglish},         {7503, u"Proof", kEnglish},
    {7504, u"Secure", kEnglish},         {7505, u"Secure and Stored", kEnglish},
    {7703, u"Settings...", kEnglish},    {2316, u"Copies:", kEnglish},
    {7704, u"Collate", kEnglish},        {5310, u"Output", kEnglish},
    {5312, u"Bin:", kEnglish},           {5311, u"Finishing:", kEnglish},
    {5402, u"Punch Left", kEnglish},     {5403, u"Staple and Punch Left", kEnglish},
    {5404, u"Punch Top", kEnglish},      {2515, u"Zoom:", kEnglish},
    {4200, u"Print Mode", kEnglish},     {4201, u"Standard", kEnglish},
    {4202, u"Office Document", kEnglish}, {11004, u"Office documents print faster.", kEnglish},
    {11000, u"Watermark...", kEnglish},  {11001, u"Overlay...", kEnglish},
    {11002, u"Advanced...", kEnglish},   {11006, u"Job Information...", kEnglish},
    {4120, u"Copies", kEnglish},         {3904, u"Zoom", kEnglish},
    // The overlay dialogs.
    {2010, u"Overlay", kEnglish},        {4313, u"Save the changes to this overlay?", kEnglish},
    {8400, u"Every page", kEnglish},     {8401, u"First page", kEnglish},
    {8402, u"Odd pages", kEnglish},      {8403, u"Even pages", kEnglish},
    {8404, u"Listed pages", kEnglish},   {8500, u"Print overlays", kEnglish},
    {8501, u"Chosen:", kEnglish},        {8502, u"Add", kEnglish},
    {8503, u"Remove", kEnglish},         {8504, u"Defined:", kEnglish},
    {8505, u"Definitions...", kEnglish}, {8506, u"Test Print", kEnglish},
    {8507, u"Name", kEnglish},           {8508, u"Pages", kEnglish},
    {8600, u"Definitions:", kEnglish},   {8601, u"Add", kEnglish},
    {8602, u"Delete", kEnglish},         {8603, u"Name:", kEnglish},
    {8604, u"Form numbers:", kEnglish},  {8605, u"Print on:", kEnglish},
    {8606, u"Pages:", kEnglish},         {8607, u"Close", kEnglish},
    {8608, u"Save", kEnglish},           {8609, u"Overlay Definitions", kEnglish},
    {8610, u"For example 1,3-5", kEnglish},
    {8700, u"Overlay Name", kEnglish},   {8701, u"Enter a name for the overlay.", kEnglish},
    {8702, u"An overlay name cannot hold '!'.", kEnglish},
    {8703, u"Form Numbers", kEnglish},   {8704, u"Enter the form numbers.", kEnglish},
    {8705, u"Form numbers take digits, blanks and commas only.", kEnglish},
    {8706, u"A form number is at most 32767.", kEnglish},
    {8707, u"At most three form numbers can be given.", kEnglish},
    {8708, u"Enter at least one form number.", kEnglish},
    {8709, u"Pages", kEnglish},          {8710, u"The page list cannot be read.", kEnglish},
    {8711, u"Pages go up to 999.", kEnglish},
    {8712, u"Enter the pages to print the overlay on.", kEnglish},
    {8713, u"At most four overlays can be chosen.", kEnglish},
    {8714, u"No more overlays can be defined.", kEnglish},
    {8715, u"This overlay is chosen for the job. Delete it?", kEnglish},
    {8716, u"Choose one overlay to test.", kEnglish},
    {8903, u"The test page was sent to the printer.", kEnglish},
    {8904, u"Overlay Test Print", kEnglish},
    // The advanced dialog.
    {2005, u"Advanced", kEnglish},       {8200, u"Image thinning", kEnglish},
    {8201, u"Fine", kEnglish},           {8202, u"Fast", kEnglish},
    {9400, u"Details", kEnglish},        {9402, u"Driver expansion", kEnglish},
    {9403, u"Spool as EMF", kEnglish},   {9404, u"Multi-colour raster operations", kEnglish},
    {9405, u"Matte black", kEnglish},    {7300, u"Overprint black", kEnglish},
    {9411, u"Adjust thin lines", kEnglish}, {9412, u"Collate in the printer", kEnglish},
    {9413, u"Maintenance cycle", kEnglish}, {9416, u"Halftone mode", kEnglish},
    {9417, u"Black graphics in CMYK", kEnglish}, {2600, u"Colour text as black", kEnglish},
    {2413, u"Print density", kEnglish},  {2415, u"Light", kEnglish},
    {2416, u"Dark", kEnglish},
    // The device page and the about box.
    {2013, u"Device Settings", kEnglish}, {10000, u"Installed options", kEnglish},
    {7801, u"Paper Trays", kEnglish},    {7802, u"Trays:", kEnglish},
    {4000, u"Large capacity feeder", kEnglish}, {4001, u"Envelope feeder", kEnglish},
    {7807, u"Duplex unit", kEnglish},    {7804, u"Hard disk", kEnglish},
    {7805, u"Job spooling", kEnglish},   {7803, u"Finisher", kEnglish},
    {10001, u"Reported by the printer:", kEnglish}, {10002, u"Ask the Printer", kEnglish},
    {10003, u"Only printers on the network can be asked.", kEnglish},
    {10004, u"Option", kEnglish},        {10005, u"Value", kEnglish},
    {11003, u"PC Environment...", kEnglish}, {2007, u"About", kEnglish},
    {2001, u"%s", kEnglish},             {2800, u"Printer software for the printers of this family.", kEnglish},
    // The stored job's dialog.
    {7900, u"Stored Job", kEnglish},     {7901, u"Enter the name and PIN of the stored job.", kEnglish},
    {7902, u"Job Name:", kEnglish},      {7903, u"Print without a job name", kEnglish},
    {7904, u"PIN:", kEnglish},           {7905, u"(4 digits)", kEnglish},
    {7906, u"Ask for the PIN at every print", kEnglish},
    {7600, u"Enter a job name.", kEnglish}, {7601, u"Enter a PIN of four digits.", kEnglish},
    // The PC environment check.
    {2012, u"PC Environment", kEnglish},
    {10200, u"This computer meets the printing requirements.", kEnglish},
    {10201, u"The spool drive has too little free space.", kEnglish},
    {10202, u"The computer has too little free memory.", kEnglish},
    {10204, u"Large documents may not print.", kEnglish},
    // The page layout and custom poster dialogs.
    {1100, u"No Border", kEnglish},      {1101, u"Solid Line", kEnglish},
    {1102, u"Dashed Line", kEnglish},    {1103, u"Dotted Line", kEnglish},
    {1104, u"Dash-Dot Line", kEnglish},  {1105, u"Dash-Dot-Dot Line", kEnglish},
    {2312, u"Border:", kEnglish},
    {4302, u"The gutter", kEnglish},     {4316, u"The overlap", kEnglish},
    {4900, u"All Pages", kEnglish},      {4901, u"4 Sheets", kEnglish},
    {4902, u"8 Sheets", kEnglish},       {4903, u"12 Sheets", kEnglish},
    {4904, u"16 Sheets", kEnglish},      {4905, u"All Pages (2-up)", kEnglish},
    {4906, u"2 Sheets (2-up)", kEnglish}, {4907, u"4 Sheets (2-up)", kEnglish},
    {4908, u"6 Sheets (2-up)", kEnglish}, {4909, u"8 Sheets (2-up)", kEnglish},
    {5100, u"No Gutter", kEnglish},      {5101, u"Left", kEnglish},
    {5102, u"Top", kEnglish},            {5103, u"Right", kEnglish},
    {5104, u"Bottom", kEnglish},         {5105, u"Centre", kEnglish},
    {5200, u"1", kEnglish},              {5201, u"2", kEnglish},
    {5202, u"4", kEnglish},              {5203, u"6", kEnglish},
    {5204, u"8", kEnglish},              {5205, u"9", kEnglish},
    {5206, u"16", kEnglish},             {5301, u"Pages per Sheet:", kEnglish},
    {5302, u"Signature:", kEnglish},     {5303, u"Sheets per Booklet:", kEnglish},
    {5304, u"Right to left", kEnglish},  {5305, u"Fold each set", kEnglish},
    {5306, u"Cover sheet blank", kEnglish}, {5308, u"Gutter", kEnglish},
    {5309, u"Binding Margin:", kEnglish}, {5314, u"Two pages per side", kEnglish},
    {5316, u"Layout Details", kEnglish}, {5500, u"Page Order", kEnglish},
    {5501, u"Portrait:", kEnglish},      {5502, u"Landscape:", kEnglish},
    {5600, u"Right, then down", kEnglish}, {5601, u"Down, then right", kEnglish},
    {5602, u"Left, then down", kEnglish}, {5603, u"Down, then left", kEnglish},
    {5700, u"Right, then down", kEnglish}, {5701, u"Down, then right", kEnglish},
    {5702, u"Left, then down", kEnglish}, {5703, u"Down, then left", kEnglish},
    {10500, u"Poster Size:", kEnglish},  {10501, u"2 Sheets (1 x 2)", kEnglish},
    {10502, u"4 Sheets (2 x 2)", kEnglish}, {10503, u"9 Sheets (3 x 3)", kEnglish},
    {10504, u"Custom", kEnglish},        {10505, u"Custom...", kEnglish},
    {10506, u"Crop marks", kEnglish},    {10507, u"Colour...", kEnglish},
    {10508, u"Overlap:", kEnglish},      {10600, u"Custom Poster", kEnglish},
    {10601, u"Sheet Orientation", kEnglish}, {10602, u"Portrait", kEnglish},
    {10603, u"Landscape", kEnglish},     {10604, u"Sheets", kEnglish},
    {10605, u"Columns:", kEnglish},      {10606, u"Rows:", kEnglish},
    {10607, u"Choose automatically", kEnglish},
    {10700, u"1", kEnglish},             {10701, u"2", kEnglish},
    {10702, u"3", kEnglish},             {10703, u"4", kEnglish},    // The display names of the plug-in's PrintCapabilities.
    {20001, u"Off", kEnglish}, {20002, u"On", kEnglish},
    {20003, u"None", kEnglish}, {20006, u"Normal", kEnglish},
    {20007, u"Reversed", kEnglish}, {20008, u"Automatic", kEnglish},
    {20011, u"Paper Size", kEnglish}, {20012, u"Paper Source", kEnglish},
    {20013, u"Media Type", kEnglish}, {20014, u"Fit to Page", kEnglish},
    {20015, u"Output Paper", kEnglish}, {20016, u"Switch Trays Automatically", kEnglish},
    {20017, u"Check the Paper Size", kEnglish}, {20018, u"Multi-Purpose Tray Fed by Hand", kEnglish},
    {20019, u"Long Edge First from the Multi-Purpose Tray", kEnglish}, {20020, u"Print the First Page as a Cover", kEnglish},
    {20021, u"Cover Source", kEnglish}, {20022, u"Cover Media Type", kEnglish},
    {20023, u"Pages per Sheet", kEnglish}, {20025, u"Check the Paper in the Multi-Purpose Tray", kEnglish},
    {20040, u"Page Border", kEnglish}, {20041, u"Solid", kEnglish},
    {20042, u"Dashed", kEnglish}, {20043, u"Dotted", kEnglish},
    {20044, u"Dash Dot", kEnglish}, {20045, u"Dash Dot Dot", kEnglish},
    {20046, u"Page Order", kEnglish}, {20048, u"Right, then Down", kEnglish},
    {20049, u"Down, then Right", kEnglish}, {20050, u"Left, then Down", kEnglish},
    {20051, u"Down, then Left", kEnglish}, {20052, u"Binding", kEnglish},
    {20053, u"Left Edge", kEnglish}, {20054, u"Top Edge", kEnglish},
    {20055, u"Right Edge", kEnglish}, {20056, u"Bottom Edge", kEnglish},
    {20057, u"Booklet", kEnglish}, {20058, u"Binding Margin", kEnglish},
    {20060, u"Booklet", kEnglish}, {20061, u"Sheets per Set", kEnglish},
    {20062, u"All Sheets", kEnglish}, {20063, u"4 Pages", kEnglish},
    {20064, u"8 Pages", kEnglish}, {20065, u"12 Pages", kEnglish},
    {20066, u"16 Pages", kEnglish}, {20067, u"Two Pages per Side", kEnglish},
    {20068, u"Right to Left", kEnglish}, {20070, u"Poster", kEnglish},
    {20071, u"Columns", kEnglish}, {20072, u"Rows", kEnglish},
    {20073, u"1", kEnglish}, {20074, u"2", kEnglish},
    {20075, u"3", kEnglish}, {20076, u"4", kEnglish},
    {20080, u"Sheet Orientation", kEnglish}, {20082, u"Portrait", kEnglish},
    {20083, u"Landscape", kEnglish}, {20084, u"Crop Marks", kEnglish},
    {20085, u"Crop Mark Colour", kEnglish}, {20086, u"Overlap", kEnglish},
    {20087, u"Overlap Width", kEnglish}, {20090, u"2-Sided Printing", kEnglish},
    {20091, u"Print Quality", kEnglish}, {20092, u"600 dpi", kEnglish},
    {20093, u"600 x 1200 dpi", kEnglish}, {20094, u"600 dpi, Four Levels", kEnglish},
    {20095, u"Super Colour", kEnglish}, {20096, u"Toner Save", kEnglish},
    {20100, u"Office Document Mode", kEnglish}, {20101, u"Copies", kEnglish},
    {20102, u"Collate", kEnglish}, {20103, u"Orientation", kEnglish},
    {20104, u"Portrait", kEnglish}, {20105, u"Landscape", kEnglish},
    {20106, u"Portrait Direction", kEnglish}, {20107, u"Landscape Direction", kEnglish},
    {20108, u"Scaling", kEnglish}, {20109, u"Skip Blank Pages", kEnglish},
    {20110, u"Watermark", kEnglish}, {20111, u"Watermark Text", kEnglish},
    {20112, u"Angle", kEnglish}, {20113, u"Font", kEnglish},
    {20114, u"Font Size", kEnglish}, {20115, u"Colour", kEnglish},
    {20116, u"Font Weight", kEnglish}, {20117, u"Italic", kEnglish},
    {20118, u"Character Set", kEnglish}, {20119, u"Frame", kEnglish},
    {20120, u"Circle", kEnglish}, {20121, u"Single Frame", kEnglish},
    {20122, u"Double Frame", kEnglish}, {20123, u"Position", kEnglish},
    {20124, u"First Page Only", kEnglish}, {20125, u"All Pages", kEnglish},
    {20126, u"First Page", kEnglish}, {20127, u"Adjust the Position", kEnglish},
    {20128, u"Horizontal Shift", kEnglish}, {20129, u"Vertical Shift", kEnglish},
    {20130, u"True Black with Black Toner", kEnglish}, {20131, u"Overprint Black", kEnglish},
    {20133, u"Adjust Ultra-Fine Lines", kEnglish}, {20134, u"Maintenance Cycle before Printing", kEnglish},
    {20135, u"Output Colour", kEnglish}, {20136, u"Colour", kEnglish},
    {20137, u"Grey Scale", kEnglish}, {20140, u"Colour Matching", kEnglish},
    {20141, u"Off", kEnglish}, {20142, u"Black Finish", kEnglish},
    {20143, u"Composite Black", kEnglish}, {20144, u"True Black", kEnglish},
    {20145, u"Colour Brightness", kEnglish}, {20146, u"Colour Saturation", kEnglish},
    {20147, u"Grey Brightness", kEnglish}, {20148, u"Grey Contrast", kEnglish},
    {20150, u"Staple", kEnglish}, {20151, u"Top Left", kEnglish},
    {20152, u"Top Left, Horizontal", kEnglish}, {20153, u"Top Right", kEnglish},
    {20154, u"Top Right, Horizontal", kEnglish}, {20155, u"Bottom Left", kEnglish},
    {20156, u"Bottom Left, Horizontal", kEnglish}, {20157, u"Bottom Right", kEnglish},
    {20158, u"Bottom Right, Horizontal", kEnglish}, {20159, u"Two on the Left", kEnglish},
    {20160, u"Two on the Right", kEnglish}, {20161, u"Two at the Top", kEnglish},
    {20162, u"Two at the Bottom", kEnglish}, {20163, u"Saddle Stitch", kEnglish},
    {20164, u"Punch", kEnglish}, {20165, u"Left Edge", kEnglish},
    {20166, u"Right Edge", kEnglish}, {20167, u"Top Edge", kEnglish},
    {20168, u"Bottom Edge", kEnglish}, {20170, u"Holes", kEnglish},
    {20171, u"2 Holes", kEnglish}, {20172, u"3 Holes", kEnglish},
    {20173, u"4 Holes", kEnglish}, {20180, u"Layout", kEnglish},
    {20181, u"Job Type", kEnglish}, {20182, u"Normal", kEnglish},
    {20183, u"Secure Print", kEnglish}, {20184, u"Store on the Hard Disk", kEnglish},
    {20185, u"Encrypted Secure Print", kEnglish}, {20186, u"IC Card Secure Print", kEnglish},
};
// This build has no dialogs or pictures, but the resource table at the end takes g_data.data() and
// g_data.size() in both builds, so the name must exist here too. The single row is one byte of a
// string literal, which lives as long as the module.
const std::vector<ZeDataResource> g_data = {{RT_RCDATA_ID, nullptr, 1, "", 1, 0}};
#else
// The rows after the first name the four window classes of the module's special controls. The
// templates below spell the same names again in their Item calls and do not read them from here,
// so a renamed class has to change in both places.
const ZeStringResource kStrings[] = {{1, u"XPS plug-in dialogs", kEnglish},
                                     {2, u"ZEPPAGE_WATERMARK_CTL", kEnglish},
                                     {3, u"ZEPPAGE_REGION_CTL", kEnglish},
                                     {4, u"ZEPLAYOUTPREVIEW_CTL", kEnglish},
                                     {5, u"ZEPBITMAP_CTL", kEnglish}};

// A control of a predefined class (`atom`), or of the class named `cls`.
ze::ui::DialogItem Item(DWORD id, WORD atom, const char16_t* cls, DWORD style, SHORT x, SHORT y, SHORT cx, SHORT cy) {
  // A template names a control's class either by a predefined number or by text. Naming `cls`
  // therefore zeroes `atom`, and the text set on the next line identifies the class. The null
  // passed as the title means that the item has no text of its own; a caller that wants some wraps
  // the result in Titled.
  ze::ui::DialogItem i = ze::ui::ChildItem(id, cls ? 0 : atom, nullptr, style, x, y, cx, cy);
  // The test keeps a null pointer from being assigned as text when the control is of a predefined
  // class.
  if (cls) i.window_class.text = cls;
  return i;
}

// A page (no title: a child window) or a dialog with its caption.
ze::ui::DialogTemplate Frame(SHORT cx, SHORT cy, const char16_t* title) {
  // `title` is dereferenced below, so it must not be null; a page passes an empty text.
  ze::ui::DialogTemplate t;
  // The first character of the title chooses the kind of window. Frame(340, 250, u"") gives
  // DS_SETFONT | WS_CHILD, a page to be placed inside a parent. Frame(240, 150, u"Setting
  // Conflict") gives DS_SETFONT plus 0x80C80080, a pop-up window with a caption, a system menu and
  // a modal frame. DS_SETFONT is in both because it announces the point size and the face set
  // below.
  t.style = DS_SETFONT | (*title ? 0x80u /* DS_MODALFRAME */ | 0x80000000u /* WS_POPUP */ | 0x00C00000u /* WS_CAPTION */ |
                                       0x00080000u /* WS_SYSMENU */
                                 : WS_CHILD);
  // Sizes here and in the items are dialog units, not pixels: a quarter of the font's average
  // character width across and an eighth of its height down. One layout therefore fits different
  // screen resolutions.
  t.cx = cx;
  t.cy = cy;
  // The font decides how large a dialog unit is, so another size or face here rescales each dialog
  // and page built through Frame, not only its text. "MS Shell Dlg" is the logical name that
  // Windows maps to a font of the system.
  t.point_size = 9;
  t.face = u"MS Shell Dlg";
  t.title = title;
  return t;
}

// 2200: the picture, the text naming the changed setting, the list of
// changes, OK and Cancel.
std::vector<BYTE> ConflictDialog() {
  // The caption is written into the template, while the controls below have no text of their own.
  // The strings build holds the same caption as 3801, so a reworded caption has to change in both.
  ze::ui::DialogTemplate t = Frame(240, 150, u"Setting Conflict");
  // Control ids and string numbers are separate number spaces. Here 2210 is the picture and 2211
  // the message text, while strings 2210 and 2211 are "OK" and "Cancel". The list is in report
  // view, which shows rows only once columns have been added, so the dialog has to add them before
  // its list can be seen.
  t.items = {Item(2210, 0, u"ZEPBITMAP_CTL", 0, 10, 10, 32, 32), Item(2211, ZE_CLASS_STATIC, nullptr, 0, 50, 10, 180, 30),
             Item(2212, 0, WC_LISTVIEWW, LVS_REPORT, 10, 45, 220, 80),
             Item(IDOK, ZE_CLASS_BUTTON, nullptr, BS_DEFPUSHBUTTON, 120, 130, 50, 14),
             Item(IDCANCEL, ZE_CLASS_BUTTON, nullptr, 0, 180, 130, 50, 14)};
  // The item list becomes the flat byte form of a template here. Later changes to `t` would not
  // reach those bytes, so all styles and texts must be settled before this call.
  return ze::ui::BuildDialogTemplate(t);
}
// 2300: the manual duplex notice with its switch.
std::vector<BYTE> DuplexNotice() {
  // The notice has OK but no Cancel. The frame still has a system menu, and the dialog manager
  // turns both Esc and the close box into an IDCANCEL command, so the dialog's code meets that id
  // without having such a button.
  ze::ui::DialogTemplate t = Frame(220, 90, u"Manual Duplex");
  // BS_CHECKBOX is not the automatic kind: a click only notifies the dialog, which must set the
  // new check state itself. OK is centred: (220 - 50) / 2 = 85.
  t.items = {Item(2310, ZE_CLASS_STATIC, nullptr, 0, 10, 10, 200, 40),
             Item(2311, ZE_CLASS_BUTTON, nullptr, BS_CHECKBOX, 10, 55, 200, 10),
             Item(IDOK, ZE_CLASS_BUTTON, nullptr, BS_DEFPUSHBUTTON, 85, 70, 50, 14)};
  return ze::ui::BuildDialogTemplate(t);
}
// 2100: the name of a new saved setting and its paper switch.
std::vector<BYTE> SettingNameDialog() {
  // 2110 labels the name field 2111, and 2112 is the switch under them. The label starts 2 units
  // below the field because it is lower in height: 10 + 10 / 2 and 8 + 14 / 2 both put the middle
  // at 15. The field and Cancel end on the same right edge, 55 + 135 = 140 + 50 = 190.
  ze::ui::DialogTemplate t = Frame(200, 80, u"Save Settings");
  t.items = {Item(2110, ZE_CLASS_STATIC, nullptr, 0, 10, 10, 40, 10),
             Item(2111, ZE_CLASS_EDIT, nullptr, 0, 55, 8, 135, 14),
             Item(2112, ZE_CLASS_BUTTON, nullptr, BS_CHECKBOX, 10, 30, 180, 10),
             Item(IDOK, ZE_CLASS_BUTTON, nullptr, BS_DEFPUSHBUTTON, 80, 60, 50, 14),
             Item(IDCANCEL, ZE_CLASS_BUTTON, nullptr, 0, 140, 60, 50, 14)};
  return ze::ui::BuildDialogTemplate(t);
}
// A control that shows the template's own text.
ze::ui::DialogItem Titled(ze::ui::DialogItem i, const char16_t* text) {
  // The item comes by value and goes back changed, so the call can wrap any of the helpers inside
  // an item list, as in Titled(Button(21, 230, 272, 46), u"All Defaults"). Such a text is fixed in
  // the template and does not come from the string table of the other build.
  i.title.text = text;
  return i;
}
// Shorthands for the page templates below.
constexpr DWORD kCombo = 0x3u;  // CBS_DROPDOWNLIST
// Labels are 10 units high, one line of text. A text that has to wrap is made with Item and a
// greater height, as control 32 is on the setup page.
ze::ui::DialogItem Label(DWORD id, SHORT x, SHORT y, SHORT cx) {
  return Item(id, ZE_CLASS_STATIC, nullptr, 0, x, y, cx, 10);
}
// The height of 80 is that of the opened list; Windows sizes the closed box from the font. That is
// why combos may stand closer together than their heights suggest: on the setup page 112 starts at
// 20 and nominally reaches 100, yet the label 113 stands at 38.
ze::ui::DialogItem Combo(DWORD id, SHORT x, SHORT y, SHORT cx) {
  return Item(id, ZE_CLASS_COMBOBOX, nullptr, kCombo, x, y, cx, 80);
}
// Style 0 is an ordinary push button. The button that answers Enter needs BS_DEFPUSHBUTTON, so OK
// is made through Item or OkCancelAt instead of this helper.
ze::ui::DialogItem Button(DWORD id, SHORT x, SHORT y, SHORT cx) {
  return Item(id, ZE_CLASS_BUTTON, nullptr, 0, x, y, cx, 14);
}
// As with the notice's switch, the box does not toggle itself: the page sets the check state when
// it gets the click.
ze::ui::DialogItem Check(DWORD id, SHORT x, SHORT y, SHORT cx) {
  return Item(id, ZE_CLASS_BUTTON, nullptr, BS_CHECKBOX, x, y, cx, 10);
}
// BS_RADIOBUTTON is the manual kind. Choosing one does not clear its neighbours, so the page's
// code has to check the new button and uncheck the rest of the set.
ze::ui::DialogItem Radio(DWORD id, SHORT x, SHORT y, SHORT cx) {
  return Item(id, ZE_CLASS_BUTTON, nullptr, BS_RADIOBUTTON, x, y, cx, 10);
}
// The frame is a button of its own and not the parent of what it surrounds. Items inside it keep
// coordinates of the whole page, and moving, hiding or disabling the frame leaves them untouched,
// so each of them must be handled as well.
ze::ui::DialogItem Group(DWORD id, SHORT x, SHORT y, SHORT cx, SHORT cy) {
  return Item(id, ZE_CLASS_BUTTON, nullptr, 0x7u, x, y, cx, cy);
}
// The picture control is found by its class name, so that class must be registered before a dialog
// holding one is created; otherwise Windows cannot create the control.
ze::ui::DialogItem Picture(DWORD id, SHORT x, SHORT y, SHORT cx, SHORT cy) {
  return Item(id, 0, u"ZEPBITMAP_CTL", 0, x, y, cx, cy);
}
// Fields are 12 units high, the height the spin controls beside them use too. A spin starts where
// its field ends or just after it: on the job option page field 227 covers 160 to 184 and spin 228
// starts at 184.
ze::ui::DialogItem Edit(DWORD id, SHORT x, SHORT y, SHORT cx) {
  return Item(id, ZE_CLASS_EDIT, nullptr, 0, x, y, cx, 12);
}
// This is the same control class that Scale below names through TRACKBAR_CLASSW, and the height is
// the same, so the two helpers make equal controls.
ze::ui::DialogItem Slider(DWORD id, SHORT x, SHORT y, SHORT cx) {
  return Item(id, 0, u"msctls_trackbar32", 0, x, y, cx, 14);
}

// 100: the setup page. Left half the paper and layout, right half the
// preview, the printer picture and the saved settings.
std::vector<BYTE> SetupPage() {
  // The empty title makes this a child page. An id has to be unique only within one template, and
  // several recur across them: 30 is the layout preview here, on the job option page and in the
  // two layout dialogs, and 60 is a picture on each of the four pages.
  ze::ui::DialogTemplate t = Frame(340, 250, u"");
  // The order of the items is the order in which Windows creates them, and so also the tab order.
  // A new control belongs beside its neighbours in this list, not only beside them on the screen.
  // Labels stand directly before the control they describe, as 111 before 112, which is also where
  // a shortcut key in a label looks for its target.
  t.items = {Label(110, 8, 8, 60),
             Label(111, 70, 8, 100),
             Combo(112, 8, 20, 160),
             Label(113, 8, 38, 80),
             Combo(114, 8, 50, 160),
             Label(115, 8, 68, 80),
             Combo(116, 8, 80, 160),
             Button(117, 8, 98, 80),
             Group(230, 8, 116, 160, 50),
             Radio(231, 14, 128, 60),
             Radio(232, 14, 140, 60),
             Check(233, 80, 128, 84),
             Check(234, 80, 140, 84),
             Picture(235, 140, 150, 24, 14),
             Label(120, 8, 172, 60),
             Combo(121, 8, 184, 110),
             Button(122, 122, 184, 46),
             Label(130, 8, 202, 60),
             Combo(131, 8, 214, 110),
             Picture(132, 122, 202, 24, 24),
             Button(133, 150, 214, 18),
             Check(160, 8, 232, 160),
             Item(30, 0, u"ZEPLAYOUTPREVIEW_CTL", 0, 180, 8, 76, 100),
             // The printer picture as large as the pictures are (140 pixels).
             Item(150, 0, u"ZEPPAGE_REGION_CTL", 0, 258, 8, 80, 80),
             Label(31, 180, 110, 150),
             Label(33, 180, 120, 150),
             Item(32, ZE_CLASS_STATIC, nullptr, 0, 180, 130, 150, 26),
             Label(140, 180, 202, 60),
             Combo(141, 180, 214, 150),
             Button(142, 180, 230, 48),
             Button(143, 232, 230, 48),
             Label(144, 284, 232, 46),
             Picture(60, 270, 160, 60, 20),
             Item(70, ZE_CLASS_STATIC, nullptr, 0, 270, 182, 60, 10),
             Button(442, 270, 194, 60),
             Button(20, 284, 244, 46)};
  return ze::ui::BuildDialogTemplate(t);
}

// 600: the paper feed dialog.
std::vector<BYTE> PaperFeedDialog() {
  // The four frames are stacked with gaps of 4 units: 4 + 42 = 46, then 50 + 52 = 102, then 106 +
  // 52 = 158, then 162 + 50 = 212. The line of text 650 follows at 216. Making one frame higher
  // means moving everything below it, as well as the items inside those frames, by the same
  // amount.
  ze::ui::DialogTemplate t = Frame(250, 250, u"Paper Feed");
  // Each frame starts with a check box across its full width. The first has one combo under it,
  // the second two, the third two further boxes indented to 74, and the last holds only check
  // boxes. Cancel can use the Button helper since it needs no special style; OK cannot.
  t.items = {Group(610, 6, 4, 238, 42),
             Check(611, 12, 14, 220),
             Label(612, 12, 28, 60),
             Combo(613, 74, 26, 164),
             Group(620, 6, 50, 238, 52),
             Check(621, 12, 60, 220),
             Label(622, 12, 74, 60),
             Combo(623, 74, 72, 164),
             Label(624, 12, 88, 60),
             Combo(625, 74, 86, 164),
             Group(634, 6, 106, 238, 52),
             Check(631, 12, 116, 220),
             Label(633, 12, 130, 60),
             Check(632, 74, 130, 160),
             Check(635, 74, 142, 160),
             Group(640, 6, 162, 238, 50),
             Check(641, 12, 172, 220),
             Check(642, 12, 184, 220),
             Check(643, 12, 196, 220),
             Label(650, 6, 216, 238),
             Button(20, 6, 230, 50),
             Button(50, 62, 230, 50),
             Item(IDOK, ZE_CLASS_BUTTON, nullptr, BS_DEFPUSHBUTTON, 136, 230, 50, 14),
             Button(IDCANCEL, 192, 230, 52)};
  return ze::ui::BuildDialogTemplate(t);
}

// 301: the image page: colour modes on the left, the detailed colour
// groups and the grey group share the right (only one is shown).
std::vector<BYTE> ImagePage() {
  // This is the highest page, 290 units against 250 for the setup and job option pages.
  ze::ui::DialogTemplate t = Frame(340, 290, u"");
  // Two sets of controls lie on the same coordinates. Frame 350 and frame 2606 both cover (122,
  // 60, 100, 86), and inside them field 352 matches 2609, slider 353 matches 2610, field 357
  // matches 2613 and slider 358 matches 2614. Frames 2593 and 2621 share a place in the same way,
  // and radios 2598 to 2600 lie under 2627, 2628 and 2626. Moving a control means moving its twin,
  // and hiding a set means hiding each of its controls by id.
  t.items = {Group(310, 6, 4, 110, 80),      Radio(311, 12, 14, 100),
             Radio(312, 12, 26, 100),        Radio(313, 12, 38, 100),
             Radio(314, 12, 50, 100),        Radio(315, 12, 62, 100),
             Item(320, 0, u"ZEPBITMAP_CTL", 0x4600u, 6, 88, 110, 80),Check(327, 6, 170, 110),
             Check(316, 6, 182, 110),        Check(1224, 6, 194, 110),
             Group(330, 122, 4, 100, 52),    Radio(331, 128, 14, 90),
             Radio(332, 128, 26, 90),        Radio(333, 128, 38, 90),
             Group(340, 226, 4, 108, 90),    Radio(341, 232, 14, 96),
             Radio(342, 232, 26, 96),        Label(343, 232, 39, 28),
             Radio(344, 232, 50, 96),        Radio(345, 232, 62, 96),
             Combo(346, 262, 37, 66),        Combo(347, 232, 74, 96),
             Group(350, 122, 60, 100, 86),   Label(351, 128, 70, 50),
             Edit(352, 180, 68, 30),         Slider(353, 128, 82, 88),
             Picture(354, 128, 96, 10, 10),  Picture(355, 206, 96, 10, 10),
             Label(2615, 140, 96, 60),       Label(356, 128, 108, 50),
             Edit(357, 180, 106, 30),        Slider(358, 128, 120, 88),
             Picture(361, 128, 134, 10, 10), Picture(362, 206, 134, 10, 10),
             Label(2618, 140, 134, 60),      Group(370, 226, 98, 108, 50),
             Radio(371, 232, 108, 70),       Radio(372, 232, 120, 70),
             Radio(373, 232, 132, 70),       Picture(374, 304, 108, 24, 24),
             Group(2606, 122, 60, 100, 86),  Label(2607, 128, 70, 50),
             Label(2608, 140, 96, 60),       Edit(2609, 180, 68, 30),
             Slider(2610, 128, 82, 88),      Picture(2616, 128, 96, 10, 10),
             Picture(2617, 206, 96, 10, 10), Label(2611, 128, 108, 50),
             Label(2612, 140, 134, 60),      Edit(2613, 180, 106, 30),
             Slider(2614, 128, 120, 88),     Picture(359, 128, 134, 10, 10),
             Picture(360, 206, 134, 10, 10), Group(2593, 122, 152, 100, 40),
             Radio(2594, 128, 162, 90),      Radio(2595, 128, 174, 90),
             Group(2597, 226, 152, 108, 52), Radio(2598, 232, 162, 96),
             Radio(2599, 232, 174, 96),      Radio(2600, 232, 186, 96),
             Group(2621, 122, 152, 100, 40), Radio(2624, 128, 162, 90),
             Radio(2625, 128, 174, 90),      Radio(2627, 232, 162, 96),
             Radio(2628, 232, 174, 96),      Radio(2626, 232, 186, 96),
             Check(2629, 122, 210, 200),     Button(380, 6, 210, 60),
             Picture(60, 6, 224, 60, 30),    Item(70, ZE_CLASS_STATIC, nullptr, 0, 70, 240, 80, 10),
             Label(31, 122, 224, 200),       Item(32, ZE_CLASS_STATIC, nullptr, 0, 122, 234, 212, 34),
             Button(20, 180, 272, 46),       Titled(Button(21, 230, 272, 46), u"All Defaults"),
             Button(50, 286, 272, 46)};
  // Button 21 is the one item of this page with a text in its template; the others are built
  // without one.
  return ze::ui::BuildDialogTemplate(t);
}

// 1100: the stored job's name and PIN.
std::vector<BYTE> JobTypeDialog() {
  // The items are written out with Item because the texts here are 8 units high, where Label would
  // make them 10.
  ze::ui::DialogTemplate t = Frame(200, 110, u"Stored Job");
  // Two rows pair a text with a field: 1111 with 1112, and 1122 with 1121. Each text starts 2
  // units below its field, 24 against 22 and 54 against 52. Text 1110 starts at 105, just after
  // the short field 1121 ends at 60 + 40 = 100, and so reads as a remark on it.
  t.items = {Item(1120, ZE_CLASS_STATIC, nullptr, 0, 10, 10, 180, 8), Item(1111, ZE_CLASS_STATIC, nullptr, 0, 10, 24, 50, 8),
             Item(1112, ZE_CLASS_EDIT, nullptr, 0, 60, 22, 120, 12),
             Item(1113, ZE_CLASS_BUTTON, nullptr, BS_CHECKBOX, 10, 38, 180, 10),
             Item(1122, ZE_CLASS_STATIC, nullptr, 0, 10, 54, 50, 8), Item(1121, ZE_CLASS_EDIT, nullptr, 0, 60, 52, 40, 12),
             Item(1110, ZE_CLASS_STATIC, nullptr, 0, 105, 54, 80, 8),
             Item(2808, ZE_CLASS_BUTTON, nullptr, BS_CHECKBOX, 10, 70, 180, 10),
             Item(IDOK, ZE_CLASS_BUTTON, nullptr, BS_DEFPUSHBUTTON, 85, 90, 50, 14),
             Item(IDCANCEL, ZE_CLASS_BUTTON, nullptr, 0, 140, 90, 50, 14)};
  return ze::ui::BuildDialogTemplate(t);
}

// 1700: free space and memory against the document kind's thresholds.
std::vector<BYTE> PcEnvironmentDialog() {
  // The ids 1710 to 1714 are also string numbers in the other build, where 1710 is "Host". They
  // have nothing to do with each other, so a control's text is not to be looked up under the
  // control's id.
  ze::ui::DialogTemplate t = Frame(240, 200, u"PC Environment");
  // Unlike Label, this takes a height, because the result text 1731 needs room for several lines
  // (220 x 40) while the others are 8 high.
  auto text = [](DWORD id, SHORT x, SHORT y, SHORT cx, SHORT cy) { return Item(id, ZE_CLASS_STATIC, nullptr, 0, x, y, cx, cy); };
  // The figures form a grid: rows at 22, 34 and 46, each with a caption at 10, a value at 110 and
  // a narrow third column at 152. The radios 1721 and 1722 are the automatic kind, so Windows
  // moves the mark between them on a click. The box 1723 is not, and the dialog has to set it.
  t.items = {text(1710, 10, 10, 120, 8),  text(1711, 10, 22, 90, 8),  text(1712, 110, 22, 40, 8), text(1713, 152, 22, 20, 8),
             text(1714, 10, 34, 90, 8),   text(1715, 110, 34, 40, 8), text(1716, 152, 34, 20, 8), text(1717, 10, 46, 90, 8),
             text(1718, 110, 46, 40, 8),  text(1719, 152, 46, 20, 8), text(1720, 10, 62, 120, 8),
             Item(1721, ZE_CLASS_BUTTON, nullptr, BS_AUTORADIOBUTTON, 10, 72, 100, 10),
             Item(1722, ZE_CLASS_BUTTON, nullptr, BS_AUTORADIOBUTTON, 120, 72, 100, 10),
             text(1730, 10, 88, 120, 8),  text(1731, 10, 98, 220, 40),
             Item(1723, ZE_CLASS_BUTTON, nullptr, BS_CHECKBOX, 10, 142, 200, 10),
             Item(20, ZE_CLASS_BUTTON, nullptr, 0, 10, 178, 50, 14), Item(50, ZE_CLASS_BUTTON, nullptr, 0, 65, 178, 50, 14),
             Item(IDOK, ZE_CLASS_BUTTON, nullptr, BS_DEFPUSHBUTTON, 125, 178, 50, 14),
             Item(IDCANCEL, ZE_CLASS_BUTTON, nullptr, 0, 180, 178, 50, 14)};
  return ze::ui::BuildDialogTemplate(t);
}


// 200: the job option page. Qualities, toner and super colour on the left,
// job type and copies in the middle, bins, finishing and zoom on the right.
std::vector<BYTE> JobOptionPage() {
  // Ids 230 to 235 stand for the same kinds of control as on the setup page: a frame, two radios,
  // two check boxes and a picture. Here the frame, the radios and the boxes have their text in the
  // template, while on the setup page they have none.
  ze::ui::DialogTemplate t = Frame(340, 250, u"");
  // The quality radios come in two sets on the same spot. 212 to 214 stand at heights 20, 32 and
  // 44, and 215 to 218 at 20, 32, 44 and 56, all from x = 52. The page must show one set and hide
  // the other, or the buttons cover each other. The zoom row runs left to right without overlap:
  // field 252 ends at 240 + 30 = 270, spin 253 at 280, and the "%" text starts at 284.
  t.items = {Label(210, 8, 8, 80),       Picture(211, 8, 20, 40, 30),  Radio(212, 52, 20, 60),  Radio(213, 52, 32, 60),
             Radio(214, 52, 44, 60),     Radio(215, 52, 20, 60),       Radio(216, 52, 32, 60),  Radio(217, 52, 44, 60),
             Radio(218, 52, 56, 60),     Check(382, 8, 70, 100),       Check(219, 8, 82, 100),  Label(2570, 8, 94, 60),
             Radio(2571, 8, 104, 36),    Radio(2572, 46, 104, 36),     Radio(2573, 84, 104, 34),
             Label(220, 120, 8, 80),     Radio(221, 120, 20, 70),      Radio(222, 120, 32, 70), Radio(223, 120, 44, 70),
             Radio(224, 120, 56, 70),    Button(225, 120, 68, 70),     Label(226, 120, 86, 40),
             Edit(227, 160, 84, 24),     Item(228, 0, UPDOWN_CLASSW, 0, 184, 84, 10, 12), Check(229, 120, 100, 70),
             Titled(Group(230, 8, 120, 180, 50), u"Orientation"), Titled(Radio(231, 14, 131, 60), u"Portrait"),
             Titled(Radio(232, 14, 143, 60), u"Landscape"), Titled(Check(233, 80, 131, 104), u"Rotate landscape"),
             Titled(Check(234, 80, 143, 104), u"Rotate portrait"), Picture(235, 14, 154, 30, 14),
             Label(240, 200, 8, 60),     Label(241, 200, 20, 40),      Combo(242, 240, 18, 90),
             Label(243, 200, 36, 40),    Combo(245, 240, 34, 90),
             Label(250, 200, 52, 40),    Titled(Label(251, 284, 52, 20), u"%"),      Edit(252, 240, 50, 30),
             Item(253, 0, UPDOWN_CLASSW, 0, 270, 50, 10, 12), Check(254, 200, 66, 100),
             Label(2688, 200, 80, 60),   Radio(2689, 200, 92, 60),     Radio(2690, 262, 92, 60), Label(441, 200, 104, 130),
             Button(260, 200, 120, 64),  Button(261, 268, 120, 64),    Button(262, 200, 136, 64), Button(264, 268, 136, 64),
             Check(265, 200, 152, 100),
             Picture(60, 6, 224, 60, 30), Item(70, ZE_CLASS_STATIC, nullptr, 0, 70, 240, 80, 10),
             Item(30, 0, u"ZEPLAYOUTPREVIEW_CTL", 0, 200, 170, 80, 50),
             Button(20, 180, 244, 46),   Titled(Button(21, 230, 244, 46), u"All Defaults")};
  return ze::ui::BuildDialogTemplate(t);
}


// A list in report view needs columns before any row becomes visible. The template cannot hold
// columns, so the dialog's code adds them once the control exists.
ze::ui::DialogItem ListView(DWORD id, SHORT x, SHORT y, SHORT cx, SHORT cy) {
  return Item(id, 0, WC_LISTVIEWW, 0x1u /* LVS_REPORT */, x, y, cx, cy);
}
// The dialog takes range and position from its own code; the template gives only the place and the
// fixed height.
ze::ui::DialogItem Scale(DWORD id, SHORT x, SHORT y, SHORT cx) { return Item(id, 0, TRACKBAR_CLASSW, 0, x, y, cx, 14); }
// Only IDOK is tested: it gets the default-button style and x = 160, and any other id is treated
// as Cancel, a plain button at 215. Cancel ends at 215 + 50 = 265, which suits the dialogs 280
// units wide. A narrower dialog has to move the buttons afterwards, as AdvancedDialog does.
ze::ui::DialogItem OkCancelAt(DWORD id, SHORT y) {
  return Item(id, ZE_CLASS_BUTTON, nullptr, id == IDOK ? BS_DEFPUSHBUTTON : 0, id == IDOK ? 160 : 215, y, 50, 14);
}

// 1300: overlays on or off, the chosen ones, the arrows, all definitions.
std::vector<BYTE> OverlayDialog() {
  // The two lists have equal size, and the arrows stand in the gap between them: the left list
  // covers 10 to 120, the pictures 128 to 148, the right list 156 to 266.
  ze::ui::DialogTemplate t = Frame(280, 200, u"Overlay");
  // The arrows 1313 and 1314 are picture controls and not buttons, so they take no part in the
  // default-button handling. "Reset All" is written into the template, whereas the lists' headings
  // 1311 and 1320 are not.
  t.items = {Check(1310, 10, 10, 120),         Label(1311, 10, 24, 100),        ListView(1312, 10, 34, 110, 100),
             Picture(1313, 128, 60, 20, 20),   Picture(1314, 128, 90, 20, 20),  Label(1320, 156, 24, 100),
             ListView(1321, 156, 34, 110, 100), Button(1322, 156, 140, 60),     Button(1323, 220, 140, 50),
             Button(20, 10, 178, 46),          Titled(Button(21, 60, 178, 46), u"Reset All"), Button(50, 110, 178, 46),
             OkCancelAt(IDOK, 178),            OkCancelAt(IDCANCEL, 178)};
  return ze::ui::BuildDialogTemplate(t);
}

// 1400: the definitions and the fields that make one.
std::vector<BYTE> OverlayDefinitionDialog() {
  // The input rows are 14 units apart: labels at 114, 128, 142 and 156, with their fields 2 units
  // higher. Text 1428 starts at 166, exactly where the last field ends (154 + 12), and so belongs
  // to that field.
  ze::ui::DialogTemplate t = Frame(280, 200, u"Overlay Definitions");
  t.items = {Label(1410, 10, 10, 100),   ListView(1411, 10, 20, 260, 70), Button(1412, 10, 94, 50),
             Button(1413, 64, 94, 50),   Button(1414, 118, 94, 50),       Label(1420, 10, 114, 60),
             Edit(1421, 80, 112, 190),   Label(1422, 10, 128, 60),        Edit(1423, 80, 126, 190),
             Label(1424, 10, 142, 60),   Combo(1425, 80, 140, 100),       Label(1426, 10, 156, 60),
             Edit(1427, 80, 154, 190),   Label(1428, 80, 166, 190),       Button(50, 10, 180, 50),
             OkCancelAt(IDOK, 180)};
  return ze::ui::BuildDialogTemplate(t);
}

// 1201: thinning and density scales, the detail switches.
std::vector<BYTE> AdvancedDialog() {
  // The dialog is put together in steps, since most of its switches differ only in id and height.
  // The order of the pushes is still the tab order: the thinning scale, the left column, the right
  // column, the narrow third column, the density scale, then the buttons.
  ze::ui::DialogTemplate t = Frame(260, 210, u"Advanced");
  t.items = {Label(1210, 10, 8, 100), Scale(1211, 10, 18, 150), Label(1212, 10, 34, 40), Label(1213, 120, 34, 40),
             Label(2703, 170, 20, 30), Label(1220, 10, 50, 100)};
  // The switches in two columns, the density below them, the buttons in
  // a row at the bottom.
  const DWORD left[] = {1221u, 1222u, 1223u, 1224u, 1225u, 1226u, 1227u};
  // The loops below count to 7 and 6 by hand. An id added to either array needs its loop bound
  // raised too, otherwise the new switch is left out of the dialog.
  const DWORD right[] = {1228u, 1231u, 1234u, 1235u, 2794u, 2796u};
  // Rows are 10 units apart from 62: the first switch stands at 62 and the seventh at 62 + 10 * 6
  // = 122, ending at 132. The density switch 1236 follows at 136, so an eighth row would run into
  // it.
  for (size_t i = 0; i < 7; ++i) t.items.push_back(Check(left[i], 10, static_cast<SHORT>(62 + 10 * i), 105));
  for (size_t i = 0; i < 6; ++i) {
    // The width of 95 ends this column at 215, just before the third column at 220.
    ze::ui::DialogItem c = Check(right[i], 120, static_cast<SHORT>(62 + 10 * i), 95);
    // These two switches get fixed English text in the template; the other ids of the column are
    // left without one. The test goes by id, not by position, so the array can be reordered
    // freely.
    if (right[i] == 2794u) c = Titled(c, u"Compatible mode");
    if (right[i] == 2796u) c = Titled(c, u"TIFF output");
    t.items.push_back(c);
  }
  // The height is counted from the first id: 2789 gives 62 and 2793 gives 62 + 10 * 4 = 102. The
  // ids must stay consecutive for this, and a change of the first one has to be made in both the
  // loop start and the subtraction.
  for (DWORD id = 2789; id <= 2793; ++id) t.items.push_back(Check(id, 220, static_cast<SHORT>(62 + 10 * (id - 2789)), 30));
  // The density block goes down in fixed steps: the switch at 136, the scale from 148 to 162 and
  // its two end labels at 164, which end at 174 and leave a gap above the buttons at 190.
  t.items.push_back(Check(1236, 10, 136, 100));
  t.items.push_back(Scale(1237, 10, 148, 150));
  t.items.push_back(Label(1238, 10, 164, 40));
  t.items.push_back(Label(1239, 120, 164, 40));
  t.items.push_back(Button(20, 10, 190, 46));
  t.items.push_back(Button(50, 60, 190, 46));
  // The helper is used for its style and size only. Its places suit a wider dialog: Cancel at 215
  // would end at 265, beyond this dialog's 260 units.
  ze::ui::DialogItem ok = OkCancelAt(IDOK, 190), cancel = OkCancelAt(IDCANCEL, 190);
  // Moved left, OK covers 150 to 200 and Cancel 204 to 254. This has to happen before the two
  // items are pushed, because the list takes copies.
  ok.x = 150, cancel.x = 204;
  t.items.push_back(ok);
  t.items.push_back(cancel);
  return ze::ui::BuildDialogTemplate(t);
}


// 400: the device page: trays and option switches, the installed units,
// the printer picture, the printer's own report and the two buttons.
std::vector<BYTE> DevicePage() {
  // Ids 140, 142 and 143 are texts here, while on the setup page 142 and 143 are buttons. Code
  // that serves several pages must therefore know which page it handles before it treats such an
  // id as a certain kind of control.
  ze::ui::DialogTemplate t = Frame(250, 230, u"");
  // The frame 410 ends at 11 + 89 = 100, where the last switch 417 (90 + 10) ends too, so there is
  // no room for another row without moving the report below it. Switch 416 is indented by 10 units
  // under 415. On the right, the picture 420 ends at 80 and button 440 starts at 84.
  t.items = {Label(2801, 10, 0, 130),       Group(410, 6, 11, 140, 89),        Label(411, 10, 16, 60),
             Edit(412, 80, 14, 30),         Item(413, 0, UPDOWN_CLASSW, 0, 112, 14, 10, 12),
             Check(2749, 10, 30, 120),      Check(2750, 10, 42, 120),         Check(414, 10, 54, 120),
             Check(415, 10, 66, 120),       Check(416, 20, 78, 120),          Check(417, 10, 90, 120),
             Picture(420, 150, 10, 90, 70), Label(430, 10, 108, 100),         ListView(431, 10, 118, 180, 50),
             Button(432, 194, 118, 50),     Label(650, 10, 172, 200),         Button(440, 150, 84, 90),
             Label(441, 150, 100, 90),      Button(442, 150, 112, 90),        Picture(60, 10, 196, 20, 20),
             Label(140, 40, 196, 60),       Label(142, 40, 206, 60),          Label(143, 40, 216, 60),
             Titled(Button(20, 190, 196, 50), u"Defaults"), Titled(Button(21, 190, 212, 50), u"Reset All")};
  return ze::ui::BuildDialogTemplate(t);
}

// 1800: the about box.
std::vector<BYTE> AboutDialog() {
  // The dialog has only OK, placed by OkCancelAt at 160 and ending at 210 of 220 units. Esc and
  // the close box still reach the dialog as IDCANCEL, as in the duplex notice.
  ze::ui::DialogTemplate t = Frame(220, 120, u"About");
  t.items = {Picture(1810, 10, 10, 32, 32), Label(1811, 50, 10, 160), Label(1812, 50, 22, 160),
             Label(1814, 50, 34, 160),      Label(1813, 10, 50, 200), Label(2731, 10, 80, 200),
             OkCancelAt(IDOK, 100)};
  return ze::ui::BuildDialogTemplate(t);
}

// 700: page layout. The N-up, booklet and poster groups share the upper
// left (the dialog shows one), the gutter below them, the preview and the
// summaries on the right.
std::vector<BYTE> PageLayoutDialog() {
  // Ids 30, 31 and 32 make up the preview and its two summary texts, the same trio as on the setup
  // page and in the same classes, at other places and sizes.
  ze::ui::DialogTemplate t = Frame(300, 200, u"Page Layout");
  // The helper marks the three combos that the loop below turns into owner-drawn ones. It only
  // fixes the width at 90 and sets no special style itself.
  const auto owner = [](DWORD id, SHORT x, SHORT y) { return Combo(id, x, y, 90); };
  // Three sets of controls overlap in the rectangle (6, 4, 150, 150). Frame 710 goes with 720 to
  // 730, frame 740 with 741 to 746 and some ids above 2740, and 760 to 768 have no frame of their
  // own. Combos 721, 742 and 761 all stand at (62, 26), so just one set may be visible at a time.
  // The margin row 250, 251 and 750 to 752 stands below all three sets, from 122 down.
  t.items = {Group(710, 6, 4, 150, 150),
             Label(120, 12, 14, 140),
             Label(2742, 12, 14, 140),
             Label(720, 12, 28, 50),
             Combo(721, 62, 26, 90),
             Label(722, 12, 44, 50),
             owner(723, 62, 42),
             Label(724, 12, 60, 140),
             Label(725, 12, 72, 50),
             owner(727, 62, 70),
             Label(726, 12, 86, 50),
             owner(728, 62, 84),
             Label(729, 12, 102, 50),
             Combo(730, 62, 100, 90),
             Group(740, 6, 4, 150, 150),
             Label(2744, 12, 28, 50),
             Label(741, 12, 40, 50),
             Combo(742, 62, 26, 90),
             Check(744, 12, 56, 140),
             Check(745, 12, 68, 140),
             Check(2746, 12, 80, 140),
             Check(2747, 12, 92, 140),
             Check(746, 12, 104, 140),
             Label(760, 12, 28, 50),
             Combo(761, 62, 26, 90),
             Button(762, 62, 42, 90),
             Check(763, 12, 62, 80),
             Button(764, 96, 60, 56),
             Check(765, 12, 80, 80),
             Edit(766, 62, 92, 40),
             Item(767, 0, u"msctls_updown32", 0, 102, 92, 10, 12),
             Label(768, 116, 94, 36),
             Label(250, 12, 122, 60),
             Label(251, 12, 136, 40),
             Edit(750, 62, 134, 40),
             Item(751, 0, u"msctls_updown32", 0, 102, 134, 10, 12),
             Label(752, 116, 136, 36),
             Titled(Check(2682, 6, 158, 150), u"Borders inside the pages"),
             Item(30, 0, u"ZEPLAYOUTPREVIEW_CTL", 0, 164, 8, 130, 100),
             Label(31, 164, 112, 130),
             Item(32, ZE_CLASS_STATIC, nullptr, 0, 164, 122, 130, 50),
             Titled(Button(21, 6, 180, 60), u"All Defaults"),
             Button(50, 72, 180, 50),
             Item(IDOK, ZE_CLASS_BUTTON, nullptr, BS_DEFPUSHBUTTON, 184, 180, 52, 14),
             Button(IDCANCEL, 242, 180, 52)};
  // The style is added by id, so another owner-drawn combo must be listed here as well as made
  // with `owner`. The three end up with 0x3 | 0x10 = 0x13. Windows then asks the dialog to measure
  // and draw their entries, and without a has-strings style such a combo keeps only a value per
  // entry, not its text. The loop must run before the template is built.
  for (ze::ui::DialogItem& i : t.items)
    if (i.id == 723 || i.id == 727 || i.id == 728) i.style |= 0x10u;  // CBS_OWNERDRAWFIXED
  return ze::ui::BuildDialogTemplate(t);
}

// 800: the custom poster's sheet orientation, columns and rows.
std::vector<BYTE> CustomPosterDialog() {
  // The dialog has its own preview under id 30, 130 x 96 units here against 130 x 100 in the page
  // layout dialog, so drawing code cannot rely on one fixed size.
  ze::ui::DialogTemplate t = Frame(260, 130, u"Custom Poster");
  // Check box 811 stands at 12 and the radios 812 and 813 are indented to 20 beneath it. The
  // columns and rows are two label and combo pairs, 821 with 822 and 823 with 824, with the label
  // 2 units lower than its combo.
  t.items = {Group(810, 6, 4, 110, 54),
             Check(811, 12, 14, 100),
             Radio(812, 20, 28, 90),
             Radio(813, 20, 40, 90),
             Group(820, 6, 62, 110, 44),
             Label(821, 12, 74, 40),
             Combo(822, 56, 72, 54),
             Label(823, 12, 90, 40),
             Combo(824, 56, 88, 54),
             Item(30, 0, u"ZEPLAYOUTPREVIEW_CTL", 0, 124, 8, 130, 96),
             Button(50, 6, 110, 50),
             Item(IDOK, ZE_CLASS_BUTTON, nullptr, BS_DEFPUSHBUTTON, 146, 110, 52, 14),
             Button(IDCANCEL, 204, 110, 52)};
  return ze::ui::BuildDialogTemplate(t);
}

// These vectors own the template bytes for as long as the module is loaded, and g_data below keeps
// only pointers into them. Objects of one source file are constructed in the order they are
// written, so each vector must stand above g_data. Moved below it, it would still be empty when
// its pointer and size are taken. Being const, they cannot be resized later, which would leave
// those pointers dangling.
const std::vector<BYTE> g_setup = SetupPage();
const std::vector<BYTE> g_device = DevicePage();
const std::vector<BYTE> g_about = AboutDialog();
const std::vector<BYTE> g_overlays = OverlayDialog();
const std::vector<BYTE> g_overlayDefinitions = OverlayDefinitionDialog();
const std::vector<BYTE> g_advanced = AdvancedDialog();
const std::vector<BYTE> g_jobOptions = JobOptionPage();
const std::vector<BYTE> g_pageLayout = PageLayoutDialog();
const std::vector<BYTE> g_customPoster = CustomPosterDialog();
const std::vector<BYTE> g_pcEnvironment = PcEnvironmentDialog();
const std::vector<BYTE> g_jobType = JobTypeDialog();
const std::vector<BYTE> g_paperFeed = PaperFeedDialog();
const std::vector<BYTE> g_image = ImagePage();

// 901: the watermark list with its preview, New, Delete, Edit and the
// first-page-only box.
std::vector<BYTE> WatermarkListDialog() {
  // The preview has id 912 here and in the edit dialog, with the same class but another size: 100
  // x 90 here, 120 x 100 there.
  ze::ui::DialogTemplate t = Frame(240, 160, u"Watermark");
  // The three buttons under the list are 35 wide and start 38 apart, at 10, 48 and 86, so the row
  // ends at 121, about the right edge of the list. The first-page box 916 is the manual kind, and
  // the dialog sets its mark.
  t.items = {Item(910, ZE_CLASS_STATIC, nullptr, 0, 10, 4, 110, 8), Item(911, ZE_CLASS_LISTBOX, nullptr, 0, 10, 14, 110, 86),
             Item(912, 0, u"ZEPPAGE_WATERMARK_CTL", 0, 130, 10, 100, 90),
             Item(913, ZE_CLASS_BUTTON, nullptr, 0, 10, 104, 35, 14), Item(914, ZE_CLASS_BUTTON, nullptr, 0, 48, 104, 35, 14),
             Item(915, ZE_CLASS_BUTTON, nullptr, 0, 86, 104, 35, 14),
             Item(916, ZE_CLASS_BUTTON, nullptr, BS_CHECKBOX, 130, 104, 100, 10),
             Item(20, ZE_CLASS_BUTTON, nullptr, 0, 10, 122, 50, 14), Titled(Item(21, ZE_CLASS_BUTTON, nullptr, 0, 65, 122, 50, 14), u"Reset All"),
             Item(50, ZE_CLASS_BUTTON, nullptr, 0, 180, 122, 50, 14),
             Item(IDOK, ZE_CLASS_BUTTON, nullptr, BS_DEFPUSHBUTTON, 120, 140, 50, 14),
             Item(IDCANCEL, ZE_CLASS_BUTTON, nullptr, 0, 180, 140, 50, 14)};
  return ze::ui::BuildDialogTemplate(t);
}
// 1000: one watermark's text, size, angle, font, colour, position and
// offsets, frame and information items, with the preview.
std::vector<BYTE> WatermarkEditDialog() {
  // Small local helpers stand in for the shared ones here because this dialog is more tightly
  // packed: texts are 8 units high instead of 10, and sliders 12 instead of 14.
  ze::ui::DialogTemplate t = Frame(300, 230, u"Edit Watermark");
  const auto label = [](DWORD id, SHORT x, SHORT y) { return Item(id, ZE_CLASS_STATIC, nullptr, 0, x, y, 40, 8); };
  // The width varies because the text field 1011 takes 110 units, while the number fields take 30
  // to leave room for a spin and a slider on the same row.
  const auto edit = [](DWORD id, SHORT x, SHORT y, SHORT cx) { return Item(id, ZE_CLASS_EDIT, nullptr, 0, x, y, cx, 12); };
  // A full row reads label, field, spin, slider. For 1013 the field covers 50 to 80, the spin 80
  // to 90 and the slider 92 to 92 + 74 = 166, just short of the right column at 170. A wider
  // slider would reach into that column.
  const auto slider = [](DWORD id, SHORT x, SHORT y) { return Item(id, 0, TRACKBAR_CLASSW, 0, x, y, 74, 12); };
  // The spin is given no style, so it does not attach itself to the field on its left: the dialog
  // has to name its partner field and its range.
  const auto spin = [](DWORD id, SHORT x, SHORT y) { return Item(id, 0, UPDOWN_CLASSW, 0, x, y, 10, 12); };
  // The two offset rows use a shorter label, 18 wide. Their fields therefore start at 30 instead
  // of 50, and the sliders end at 72 + 74 = 146.
  const auto axis = [](DWORD id, SHORT x, SHORT y) { return Item(id, ZE_CLASS_STATIC, nullptr, 0, x, y, 18, 8); };
  t.items = {label(1010, 170, 4), Item(912, 0, u"ZEPPAGE_WATERMARK_CTL", 0, 170, 14, 120, 100),
             label(2716, 10, 6), edit(1011, 50, 4, 110),
             label(1012, 10, 22), edit(1013, 50, 20, 30), spin(2717, 80, 20), slider(1014, 92, 20),
             label(1015, 10, 38), edit(1016, 50, 36, 30), spin(2718, 80, 36), slider(1017, 92, 36),
             Item(1018, ZE_CLASS_BUTTON, nullptr, 0, 10, 52, 60, 14), Item(1019, ZE_CLASS_BUTTON, nullptr, 0, 80, 52, 60, 14),
             label(1030, 10, 72), Item(1031, ZE_CLASS_COMBOBOX, nullptr, 0, 50, 70, 110, 80),
             label(1032, 10, 88), Item(2719, ZE_CLASS_BUTTON, nullptr, BS_RADIOBUTTON, 50, 88, 76, 10),
             Item(2720, ZE_CLASS_BUTTON, u"Custom", BS_RADIOBUTTON, 128, 88, 40, 10),
             axis(1033, 10, 104), edit(1034, 30, 102, 30), spin(1035, 60, 102), slider(2721, 72, 102),
             axis(1036, 10, 120), edit(1037, 30, 118, 30), spin(1038, 60, 118), slider(2722, 72, 118),
             label(1020, 10, 138), label(1040, 10, 138)};
  // Two rows of four are made together, with ids and places computed from the same counter: i = 2
  // gives radio 1023 and box 1043, both at x = 10 + 60 * 2 = 130. The 55 units of width leave a
  // gap of 5 between neighbours, and the last pair ends at 245 of 300.
  for (DWORD i = 0; i < 4; ++i) {
    // The upper row is a choice of one out of four, but with manual radios, so the dialog clears
    // the other three itself.
    t.items.push_back(Item(1021 + i, ZE_CLASS_BUTTON, nullptr, BS_RADIOBUTTON, static_cast<SHORT>(10 + 60 * i), 150, 55, 10));
    // The lower row consists of independent switches: any combination of 1041 to 1044 can be
    // marked.
    t.items.push_back(Item(1041 + i, ZE_CLASS_BUTTON, nullptr, BS_CHECKBOX, static_cast<SHORT>(10 + 60 * i), 164, 55, 10));
  }
  // The driver settings' labels, and the dialog's own heading.
  t.items.push_back(Item(140, ZE_CLASS_STATIC, nullptr, 0, 170, 118, 120, 8));
  // 142 and 143 stand side by side under 140, from 170 to 228 and from 232 to 290, so together
  // they span the 120 units of the text above them and of the preview.
  t.items.push_back(Item(142, ZE_CLASS_STATIC, nullptr, 0, 170, 128, 58, 8));
  t.items.push_back(Item(143, ZE_CLASS_STATIC, nullptr, 0, 232, 128, 58, 8));
  t.items.push_back(Item(2728, ZE_CLASS_STATIC, nullptr, 0, 170, 140, 120, 8));
  t.items.push_back(Item(50, ZE_CLASS_BUTTON, nullptr, 0, 10, 205, 50, 14));
  // OK is the default button and answers Enter; the fixed ids IDOK and IDCANCEL are what the
  // dialog manager sends for Enter and Esc.
  t.items.push_back(Item(IDOK, ZE_CLASS_BUTTON, nullptr, BS_DEFPUSHBUTTON, 180, 205, 50, 14));
  t.items.push_back(Item(IDCANCEL, ZE_CLASS_BUTTON, nullptr, 0, 240, 205, 50, 14));
  return ze::ui::BuildDialogTemplate(t);
}
// These five belong with the vectors above and follow the same rule: they must be complete before
// g_data takes their addresses.
const std::vector<BYTE> g_watermarks = WatermarkListDialog();
const std::vector<BYTE> g_watermarkEdit = WatermarkEditDialog();
const std::vector<BYTE> g_name = SettingNameDialog();
const std::vector<BYTE> g_conflict = ConflictDialog();
const std::vector<BYTE> g_notice = DuplexNotice();
// Each row gives a type, no name, the number the dialog is asked for by, the address and length of
// its bytes, and the language. The numbers are template ids and independent of the control ids
// inside: template 1100 holds controls 1110 to 1122 and 2808. A new dialog needs three things: a
// function that builds it, a vector above that keeps its bytes, and a row here.
const std::vector<ZeDataResource> g_data = [] {
  std::vector<ZeDataResource> d = {
    {RT_DIALOG_ID, nullptr, 100, g_setup.data(), static_cast<DWORD>(g_setup.size()), kEnglish},
    {RT_DIALOG_ID, nullptr, 200, g_jobOptions.data(), static_cast<DWORD>(g_jobOptions.size()), kEnglish},
    {RT_DIALOG_ID, nullptr, 1300, g_overlays.data(), static_cast<DWORD>(g_overlays.size()), kEnglish},
    {RT_DIALOG_ID, nullptr, 1400, g_overlayDefinitions.data(), static_cast<DWORD>(g_overlayDefinitions.size()), kEnglish},
    {RT_DIALOG_ID, nullptr, 1201, g_advanced.data(), static_cast<DWORD>(g_advanced.size()), kEnglish},
    {RT_DIALOG_ID, nullptr, 400, g_device.data(), static_cast<DWORD>(g_device.size()), kEnglish},
    {RT_DIALOG_ID, nullptr, 1800, g_about.data(), static_cast<DWORD>(g_about.size()), kEnglish},
    {RT_DIALOG_ID, nullptr, 301, g_image.data(), static_cast<DWORD>(g_image.size()), kEnglish},
    {RT_DIALOG_ID, nullptr, 700, g_pageLayout.data(), static_cast<DWORD>(g_pageLayout.size()), kEnglish},
    {RT_DIALOG_ID, nullptr, 800, g_customPoster.data(), static_cast<DWORD>(g_customPoster.size()), kEnglish},
    {RT_DIALOG_ID, nullptr, 1700, g_pcEnvironment.data(), static_cast<DWORD>(g_pcEnvironment.size()), kEnglish},
    {RT_DIALOG_ID, nullptr, 1100, g_jobType.data(), static_cast<DWORD>(g_jobType.size()), kEnglish},
    {RT_DIALOG_ID, nullptr, 600, g_paperFeed.data(), static_cast<DWORD>(g_paperFeed.size()), kEnglish},
    {RT_DIALOG_ID, nullptr, 2100, g_name.data(), static_cast<DWORD>(g_name.size()), kEnglish},
    {RT_DIALOG_ID, nullptr, 2200, g_conflict.data(), static_cast<DWORD>(g_conflict.size()), kEnglish},
    {RT_DIALOG_ID, nullptr, 2300, g_notice.data(), static_cast<DWORD>(g_notice.size()), kEnglish},
    {RT_DIALOG_ID, nullptr, 901, g_watermarks.data(), static_cast<DWORD>(g_watermarks.size()), kEnglish},
    {RT_DIALOG_ID, nullptr, 1000, g_watermarkEdit.data(), static_cast<DWORD>(g_watermarkEdit.size()), kEnglish}};
  // The pictures are reached through a function call and not as a global object of the other
  // source file. The language leaves open which of two files constructs its globals first, so a
  // global read directly here might not be ready yet.
  const auto& pictures = ze::xpslang::XpsPictures();
  // The picture rows are copied behind the dialog rows, so one list answers for both kinds of
  // resource. The list is complete from here on, and the table below takes its address and size.
  d.insert(d.end(), pictures.begin(), pictures.end());
  return d;
}();
#endif

}  // namespace

// extern "C" gives the table an undecorated name, and placed directly on the declaration it also
// gives this const object external linkage, which a const at this level would otherwise lack. The
// string count comes from the array's size, so a new row needs no count changed. The data pointer
// and count are read from g_data, which must already be constructed: the table therefore stands
// last, and it is filled only when the module's initialisers have run. Later changes to g_data
// would not update it.
extern "C" ZE_EXPORT const ZeResourceTable ze_resources = {kZeResourceTableVersion, kStrings,
                                                           static_cast<DWORD>(sizeof(kStrings) / sizeof(kStrings[0])),
                                                           g_data.data(), static_cast<DWORD>(g_data.size())};

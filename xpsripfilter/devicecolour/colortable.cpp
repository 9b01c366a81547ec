/*
 * Finds the colour and halftone tables of a module by name and hands them out by medium, quality,
 * bit depth and kind. A load checks the source's version, then one process-wide CMS_TableManager
 * resolves every combination in advance, so lookups only index pointers. Most tables are used in
 * place, so their source must stay loaded as long as they are in use; the dithers are parsed into
 * copies the manager frees. Loading does not take the lock itself. CMS_LockTables enters it, and
 * CMS_ReleaseTables deletes the tables and then leaves it.
 */
#include "xpsripfilter/devicecolour/colortable.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "platform/module/resource.h"
#include "platform/sync/sync.h"

namespace {

// The order of the words in these arrays is the index order used by Combination, so moving a word
// changes which resource a lookup gets.
const char* const kMediumWords[kTableMedia] = {"PAP", "TRN", "MD0", "MD1"};
const char* const kQualityWords[kTableQualities] = {"HIGH", "NORM", "SUPR", "RES0"};
const char* const kBitsWords[kTableBits] = {"1BIT", "4BIT", "2BIT", "nBIT"};
const char* const kKindWords[kTableKinds] = {"DT0", "BST", "CLU"};
const char* const kMkkWords[2] = {"MKK1", "MKK2"};
const char* const kMkkCurveNames[4] = {"MKK1_OUT3", "MKK2_OUT3", "MKK1_OUT4", "MKK2_OUT4"};

constexpr int kKindBst = 1;

// Null means not loaded. CMS_DeleteTables frees it and sets it back to null.
CMS_TableManager* g_tables = nullptr;

// The process-wide colour-table critical section, alive as long as the module.
CRITICAL_SECTION* TableLock()
{
    // A static local is initialised once even when several threads arrive together, so the first
    // caller sets up the section and nobody sees it half made.
    static CRITICAL_SECTION* const lock = [] {
        static CRITICAL_SECTION cs;
        InitializeCriticalSection(&cs);
        return &cs;
    }();
    return lock;
}

// A value out of range falls back to index 0 instead of failing, which keeps every lookup inside
// its array.
int InRange(int v, int n) { return v >= 0 && v < n ? v : 0; }
// Any kind other than 0 and 2 is read as BST.
int KindIndex(int kind) { return kind == 0 ? 0 : kind == 2 ? 2 : kKindBst; }

int Combination(int medium, int quality, int bits, int kind)
{
    // Counts like a number with mixed digits, kind being the fastest. With the 4, 4, 4 and 3 words
    // above, medium 1, quality 1, bits 2, kind 1 gives ((1*4+1)*4+2)*3+1 = 67.
    return ((InRange(medium, kTableMedia) * kTableQualities + InRange(quality, kTableQualities)) * kTableBits +
            InRange(bits, kTableBits)) * kTableKinds + KindIndex(kind);
}

void ForEachCombination(void (*fn)(int m, int q, int b, int k, void* ctx), void* ctx)
{
    for (int m = 0; m < kTableMedia; ++m)
        for (int q = 0; q < kTableQualities; ++q)
            for (int b = 0; b < kTableBits; ++b)
                for (int k = 0; k < kTableKinds; ++k) fn(m, q, b, k, ctx);
}

std::string FivePartName(const char* family, int m, int q, int b, int k)
{
    // For example, PCACU with 0, 1, 2, 1 gives PCACU_PAP_NORM_2BIT_BST.
    return std::string(family) + "_" + kMediumWords[m] + "_" + kQualityWords[q] + "_" + kBitsWords[b] + "_" +
           kKindWords[k];
}

// The tables of a module: string 1 and RCDATA resources, used in place.
class ModuleTableSource final : public CMS_TableSource {
public:
    explicit ModuleTableSource(HMODULE module) : module_(module) {}
    int VersionString(WCHAR* out, int size) const override { return LoadStringW(module_, 1, out, size); }
    bool Find(const char* name, const BYTE** data, DWORD* size) const override
    {
        const std::string narrow(name);
        // Widens character by character, which is enough because the names built here are plain
        // ASCII.
        const std::u16string wide(narrow.begin(), narrow.end());
        HRSRC found = FindResourceW(module_, wide.c_str(), RT_RCDATA);
        if (found == nullptr) return false;
        HGLOBAL loaded = LoadResource(module_, found);
        if (loaded == nullptr) return false;
        // The pointer leads into the module's own image. It needs no freeing and ends with the
        // module.
        const void* p = LockResource(loaded);
        if (p == nullptr) return false;
        *data = static_cast<const BYTE*>(p);
        *size = SizeofResource(module_, found);
        return true;
    }

private:
    HMODULE module_;
};

using Source = const CMS_TableSource&;

bool FindTable(Source source, const std::string& name, const BYTE** data, DWORD* size)
{
    return source.Find(name.c_str(), data, size);
}

const BYTE* FindSized(Source source, const std::string& name, DWORD expected)
{
    const BYTE* data = nullptr;
    DWORD size = 0;
    // The lookups return a bare pointer without a length, so a table of any other size is refused
    // here, where the size is still known.
    if (!FindTable(source, name, &data, &size) || size != expected) return nullptr;
    return data;
}

// A family with a required "LINEAR" table: entries missing or of the wrong
// size read the LINEAR one.
struct OptionalFamily {
    const CMS_TableSource* module;
    const char* family;
    DWORD size;
    const BYTE** entries;  // [0] LINEAR, then one per combination
};

bool LoadFiveParts(Source module, const char* family, DWORD size, const BYTE** entries)
{
    // Slot 0 is the family's fallback, so without a LINEAR table of the right size the whole load
    // fails.
    entries[0] = FindSized(module, std::string(family) + "_LINEAR", size);
    if (entries[0] == nullptr) return false;
    OptionalFamily f{&module, family, size, entries};
    ForEachCombination(
        [](int m, int q, int b, int k, void* ctx) {
            auto* f = static_cast<OptionalFamily*>(ctx);
            const BYTE* t = FindSized(*f->module, FivePartName(f->family, m, q, b, k), f->size);
            // The + 1 steps over LINEAR in slot 0; the lookups add the same 1.
            f->entries[1 + Combination(m, q, b, k)] = t != nullptr ? t : f->entries[0];
        },
        &f);
    return true;
}

bool LoadBitsFamily(Source module, const char* family, DWORD size, const BYTE** entries)
{
    entries[0] = FindSized(module, std::string(family) + "_LINEAR", size);
    if (entries[0] == nullptr) return false;
    for (int b = 0; b < kTableBits; ++b) {
        const BYTE* t = FindSized(module, std::string(family) + "_" + kBitsWords[b], size);
        // Indexed by bit depth alone: 2BIT, index 2, goes to slot 3.
        entries[1 + b] = t != nullptr ? t : entries[0];
    }
    return true;
}

// Little-endian field reader over a resource, refusing to run past its end.
class FieldReader {
public:
    FieldReader(const BYTE* data, DWORD size) : data_(data), size_(size) {}
    bool Word(DWORD* v)
    {
        // Cannot wrap, as pos_ moves only after a check and so stays at or below size_.
        if (size_ - pos_ < 4) return false;
        const BYTE* p = data_ + pos_;
        *v = DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24;
        pos_ += 4;
        return true;
    }
    // A copy of the next n bytes, or null when they are not there.
    BYTE* Copy(unsigned long long n)
    {
        // The count is compared in 64 bits before any narrowing, so an oversized product from the
        // data is refused.
        if (n > size_ - pos_) return nullptr;
        // A zero length still gets one byte, so that null always means failure. The caller owns
        // the array.
        BYTE* copy = new (std::nothrow) BYTE[n == 0 ? 1 : n];
        if (copy == nullptr) return nullptr;
        std::memcpy(copy, data_ + pos_, static_cast<size_t>(n));
        pos_ += static_cast<DWORD>(n);
        return copy;
    }
    bool AtEnd() const { return pos_ == size_; }

private:
    const BYTE* data_;
    DWORD size_;
    DWORD pos_ = 0;
};

bool ParseMatrix(FieldReader& r, HalftonePlane* plane)
{
    if (!r.Word(&plane->width) || !r.Word(&plane->height)) return false;
    // A dither tiles the page by its size: zero would leave nothing to tile.
    if (plane->width == 0 || plane->height == 0) return false;
    // One byte per cell, hence the stride equal to the width. The product is formed in 64 bits:
    // 65536 by 65536 would come out as 0 in 32.
    plane->matrix = r.Copy(static_cast<unsigned long long>(plane->width) * plane->height);
    plane->stride = plane->width;
    return plane->matrix != nullptr;
}

bool ParseTwoBitPlane(FieldReader& r, HalftonePlane* plane)
{
    DWORD code;
    if (!r.Word(&code)) return false;
    // Code 4 gives two-bit entries and 16 four-bit ones; any other code fails the parse.
    if (code == 4)
        plane->entryBits = 2;
    else if (code == 16)
        plane->entryBits = 4;
    else
        return false;
    if (!r.Word(&plane->lutWidth) || !r.Word(&plane->lutHeight)) return false;
    const unsigned long long entries = static_cast<unsigned long long>(plane->lutWidth) * plane->lutHeight;
    // Entries are packed, four to a byte at two bits and two at four bits: 1024 entries take 256
    // or 512 bytes.
    plane->lut = r.Copy(entries / (8 / plane->entryBits));
    if (plane->lut == nullptr) return false;
    if (!r.Word(&plane->width) || !r.Word(&plane->height) || !r.Word(&plane->spare)) return false;
    if (plane->width == 0 || plane->height == 0) return false;
    plane->matrix = r.Copy(static_cast<unsigned long long>(plane->width) * plane->height);
    plane->stride = plane->width;
    return plane->matrix != nullptr;
}

}  // namespace

bool CMS_ParseDitherResource(const BYTE* data, DWORD size, bool mono, bool twoBit, HalftoneSet* record)
{
    // Releases what the record held before, so it must come in initialised, with its planes either
    // empty or owned.
    ClearHalftonePlanes(record);
    record->built = 1;
    FieldReader r(data, size);
    bool ok = r.Word(&record->built);
    // A mono resource holds one plane, stored in slot 3; a colour one fills slots 0 to 3 in order.
    const int first = mono ? 3 : 0;
    for (int p = first; ok && p < 4; ++p)
        ok = twoBit ? ParseTwoBitPlane(r, &record->planes[p]) : ParseMatrix(r, &record->planes[p]);
    // Bytes left over mean that the data has another layout, so they count as a failure like
    // missing ones.
    if (ok && r.AtEnd()) return true;
    // Frees the planes copied before the failure, so that a refused record is left empty.
    ClearHalftonePlanes(record);
    return false;
}

CMS_TableManager::~CMS_TableManager()
{
    // Only the parsed dithers own memory; the other tables point into the source. The test covers
    // a load that failed before they were allocated.
    if (parsedDithers_)
        for (int i = 0; i < 6; ++i) ClearHalftonePlanes(&parsedDithers_[i]);
}

CMS_TableManager* CMS_TableManager::Instance() { return g_tables; }

// Stops at the first required table that is missing, leaving the manager partly filled.
// CMS_LoadTableSource then deletes it, so such a manager is not kept.
bool CMS_TableManager::Load(const CMS_TableSource& module)
{
    for (int i = 0; i < 4; ++i)
        if ((mkk_[i] = FindSized(module, kMkkCurveNames[i], kMkkCurveSize)) == nullptr) return false;
    if ((other_ = FindSized(module, "OTHERTBL", kOtherTableSize)) == nullptr) return false;
    if (!LoadBitsFamily(module, "DCSFILTER", kDcsFilterSize, dcsFilter_)) return false;
    if (!LoadBitsFamily(module, "PCASR", kPcaSize, pcaSr_)) return false;
    if (!LoadFiveParts(module, "PCACU", kPcaSize, pcaCu_)) return false;
    if (!LoadFiveParts(module, "DCSCONVERT", kDcsConvertSize, dcsConvert_)) return false;
    if (!LoadFiveParts(module, "DCSGRD", kDcsGradationSize, dcsGradation_)) return false;
    if (!LoadFiveParts(module, "DCSTRG", kDcsTargetSize, dcsTarget_)) return false;

    // Dithers: (quality HIGH with 1BIT) , (NORM, 1BIT), (NORM, 2BIT) per kind.
    parsedDithers_.reset(new (std::nothrow) HalftoneSet[6]());
    if (!parsedDithers_) return false;
    const struct {
        const char* quality;
        const char* bits;
        bool twoBit;
    } variants[3] = {{"HIGH", "1BIT", false}, {"NORM", "1BIT", false}, {"NORM", "2BIT", true}};
    for (int mono = 0; mono < 2; ++mono) {
        for (int v = 0; v < 3; ++v) {
            // Colour sets take slots 0 to 2 and mono sets 3 to 5: DITHERMONO_PAP_NORM_2BIT_BST is
            // 1 * 3 + 2 = 5. There is no fallback for a missing one.
            const std::string name =
                std::string(mono ? "DITHERMONO" : "DITHER") + "_PAP_" + variants[v].quality + "_" + variants[v].bits + "_BST";
            const BYTE* data = nullptr;
            DWORD size = 0;
            if (!FindTable(module, name, &data, &size)) return false;
            if (!CMS_ParseDitherResource(data, size, mono != 0, variants[v].twoBit, &parsedDithers_[mono * 3 + v]))
                return false;
        }
        HalftoneSet** entries = mono ? monoDitherByEntry_ : colorDitherByEntry_;
        for (int m = 0; m < kTableMedia; ++m)
            for (int q = 0; q < kTableQualities; ++q)
                for (int b = 0; b < kTableBits; ++b)
                    for (int k = 0; k < kTableKinds; ++k) {
                        // Any depth other than 1BIT takes the 2BIT set whatever the quality; at
                        // 1BIT, HIGH has its own set and the other qualities share NORM. Medium
                        // and kind make no difference, so many entries point to the same record.
                        const int v = b != 0 ? 2 : q == 0 ? 0 : 1;
                        entries[Combination(m, q, b, k)] = &parsedDithers_[mono * 3 + v];
                    }
    }

    if (!LoadFiveParts(module, "TAUX", kDitherInfoSize, ditherInfo_)) return false;
    if ((ccmnt_ = FindSized(module, "CCMNT", kCcmAdjustSize)) == nullptr) return false;
    if ((ccmnv_ = FindSized(module, "CCMNV", kCcmAdjustSize)) == nullptr) return false;

    for (int c = 0; c < 2; ++c)
        for (int v = 0; v < 2; ++v)
            for (int m = 0; m < kTableMedia; ++m)
                for (int q = 0; q < kTableQualities; ++q)
                    for (int b = 0; b < kTableBits; ++b)
                        for (int k = 0; k < kTableKinds; ++k) {
                            char name[64];
                            // HIGH is asked for only at quality 0 with bits 0, and 2BIT only at
                            // quality 1 with bits 2; every other pair reads NORM with 1BIT. This
                            // differs from the dither choice above, where any non-zero depth takes
                            // 2BIT.
                            std::snprintf(name, sizeof name, "%s_%s_%s_%s_%s_%s", c == 0 ? "CCMLUT3" : "CCMLUT4", "PAP",
                                          q == 0 && b == 0 ? "HIGH" : "NORM", q == 1 && b == 2 ? "2BIT" : "1BIT",
                                          "BST", kMkkWords[v]);
                            const BYTE* t = FindSized(module, name, kColorModelTableSize);
                            if (t == nullptr) return false;
                            colorModel_[c][v][Combination(m, q, b, k)] = t;
                        }
    return true;
}

// An index outside 0 to 3 gives the last curve.
const BYTE* CMS_TableManager::MkkCurve(int index) const { return mkk_[index >= 0 && index < 4 ? index : 3]; }

const BYTE* CMS_TableManager::DcsFilter(int bits) const
{
    // An unknown depth is read as index 1 here, whereas Combination would turn it into 0.
    const int b = bits == 0 || bits == 2 || bits == 3 ? bits : 1;
    return dcsFilter_[1 + b];
}

const BYTE* CMS_TableManager::PcaCu(int bits, int medium, int quality, int kind) const
{
    // The lookups take bits first but Combination takes medium first, so the arguments change
    // places.
    return pcaCu_[1 + Combination(medium, quality, bits, kind)];
}

const BYTE* CMS_TableManager::DcsConvert(int bits, int medium, int quality, int kind) const
{
    return dcsConvert_[1 + Combination(medium, quality, bits, kind)];
}

const BYTE* CMS_TableManager::DcsGradation(int bits, int medium, int quality, int kind) const
{
    return dcsGradation_[1 + Combination(medium, quality, bits, kind)];
}

const BYTE* CMS_TableManager::DcsTarget(int bits, int medium, int quality, int kind) const
{
    return dcsTarget_[1 + Combination(medium, quality, bits, kind)];
}

const BYTE* CMS_TableManager::ColorModelTable(int bits, int medium, int quality, int kind, int mkk, int channels) const
{
    // No + 1, as this family has no LINEAR slot. Four channels pick the CCMLUT4 tables, any other
    // count CCMLUT3.
    return colorModel_[channels == 4 ? 1 : 0][mkk == 0 ? 0 : 1][Combination(medium, quality, bits, kind)];
}

const HalftoneSet* CMS_TableManager::ColorDither(int bits, int quality) const
{
    // Medium and kind are fixed because Load chose the set from quality and depth alone.
    return colorDitherByEntry_[Combination(0, quality, bits, kKindBst)];
}

const HalftoneSet* CMS_TableManager::MonoDither(int bits, int quality) const
{
    return monoDitherByEntry_[Combination(0, quality, bits, kKindBst)];
}

const BYTE* CMS_TableManager::DitherInfo(int bits, int quality) const
{
    return ditherInfo_[1 + Combination(0, quality, bits, kKindBst)];
}

bool CMS_LoadTableModule(HMODULE module)
{
    // Once tables are loaded, a further call succeeds without looking at its module, even a null
    // one; other tables need CMS_DeleteTables first.
    if (g_tables != nullptr) return true;
    if (module == nullptr) return false;
    return CMS_LoadTableSource(ModuleTableSource(module));
}

bool CMS_LoadTableSource(const CMS_TableSource& source)
{
    if (g_tables != nullptr) return true;
    // Zero-filled, so the fixed-length comparison below reads defined characters even when the
    // version is short.
    WCHAR version[257] = {};
    if (source.VersionString(version, 256) <= 0) return false;
    // The first eight characters, terminator included.
    static const WCHAR kVersions[2][8] = {u"1.0.2.X", u"1.0.3.X"};
    // The terminator is part of the comparison, so a longer string that merely starts with a known
    // version is refused.
    if (std::memcmp(version, kVersions[0], sizeof kVersions[0]) != 0 &&
        std::memcmp(version, kVersions[1], sizeof kVersions[1]) != 0)
        return false;
    g_tables = new (std::nothrow) CMS_TableManager;
    if (g_tables == nullptr) return false;
    // g_tables is already set while loading runs, so a failure has to go through CMS_DeleteTables
    // to make it null again.
    if (!g_tables->Load(source)) {
        CMS_DeleteTables();
        return false;
    }
    return true;
}

// Lets a release without a matching lock leave the lock alone.
thread_local int t_tableLockDepth = 0;

void CMS_LockTables()
{
    EnterCriticalSection(TableLock());
    // Counted after entering and per thread, so the depth tells how many times this thread holds
    // the lock.
    ++t_tableLockDepth;
}

void CMS_DeleteTables()
{
    delete g_tables;
    g_tables = nullptr;
}

void CMS_ReleaseTables()
{
    // Deleted while the lock is still held, so a thread waiting in CMS_LockTables finds g_tables
    // already null.
    CMS_DeleteTables();
    // Leaving a critical section the thread does not own is an error in Windows, so the lock is
    // left only when this thread's count shows that it was entered.
    if (t_tableLockDepth > 0) {
        --t_tableLockDepth;
        LeaveCriticalSection(TableLock());
    }
}

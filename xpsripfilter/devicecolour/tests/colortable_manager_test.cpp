// The table manager's directory rules over tables held in memory.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "xpsripfilter/devicecolour/colortable.h"

namespace {

using Bytes = std::vector<BYTE>;

// Appends v low byte first, the order the dither resources use for their words: 256 becomes 00 01
// 00 00.
void Word(Bytes& b, DWORD v)
{
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<BYTE>(v >> (8 * i)));
}

// Writes one leading word, then width 2, height 2 and the thresholds tag to tag + 3 for a plane.
// Mono starts the loop at 3 and so holds a single plane, 4 + 12 = 16 bytes against 52 for colour.
// The tag later shows which resource a lookup reached.
Bytes OneBitDither(bool mono, BYTE tag)
{
    Bytes b;
    Word(b, 1);
    for (int p = mono ? 3 : 0; p < 4; ++p) {
        Word(b, 2);
        Word(b, 2);
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<BYTE>(tag + i));
    }
    return b;
}

// A plane takes 284 bytes here: its 4 x 256 table entries of 2 bits pack four to a byte, hence the
// 256 bytes of 0x1B. lastCode goes into plane 3 alone and changes no length, so a bad code can be
// tried on a resource whose size still adds up.
Bytes TwoBitDither(bool mono, DWORD lastCode = 4)
{
    Bytes b;
    Word(b, 1);
    for (int p = mono ? 3 : 0; p < 4; ++p) {
        Word(b, p == 3 ? lastCode : 4);
        Word(b, 4);
        Word(b, 256);
        b.insert(b.end(), 256, 0x1B);
        Word(b, 2);
        Word(b, 2);
        Word(b, 0);
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<BYTE>(i));
    }
    return b;
}

// A complete set of tables, each its own block whose first byte numbers it.
class MemoryTables final : public CMS_TableSource {
public:
    MemoryTables()
    {
        version = u"1.0.3.X";
        for (const char* n : {"MKK1_OUT3", "MKK2_OUT3", "MKK1_OUT4", "MKK2_OUT4"}) Add(n, kMkkCurveSize);
        Add("OTHERTBL", kOtherTableSize);
        Add("DCSFILTER_LINEAR", kDcsFilterSize);
        Add("PCASR_LINEAR", kPcaSize);
        Add("PCACU_LINEAR", kPcaSize);
        Add("DCSCONVERT_LINEAR", kDcsConvertSize);
        Add("DCSGRD_LINEAR", kDcsGradationSize);
        Add("DCSTRG_LINEAR", kDcsTargetSize);
        Add("TAUX_LINEAR", kDitherInfoSize);
        Add("CCMNT", kCcmAdjustSize);
        Add("CCMNV", kCcmAdjustSize);
        for (const char* c : {"CCMLUT3", "CCMLUT4"})
            for (const char* qb : {"HIGH_1BIT", "NORM_1BIT", "NORM_2BIT"})
                for (const char* m : {"MKK1", "MKK2"})
                    Add(std::string(c) + "_PAP_" + qb + "_BST_" + m, kColorModelTableSize);
        tables["DITHER_PAP_HIGH_1BIT_BST"] = OneBitDither(false, 10);
        tables["DITHER_PAP_NORM_1BIT_BST"] = OneBitDither(false, 20);
        tables["DITHER_PAP_NORM_2BIT_BST"] = TwoBitDither(false);
        tables["DITHERMONO_PAP_HIGH_1BIT_BST"] = OneBitDither(true, 30);
        tables["DITHERMONO_PAP_NORM_1BIT_BST"] = OneBitDither(true, 40);
        tables["DITHERMONO_PAP_NORM_2BIT_BST"] = TwoBitDither(true);
    }

    // The size must be at least 1, since the first byte is overwritten with the number of tables
    // held before this one.
    void Add(const std::string& name, DWORD size)
    {
        Bytes t(size, 0);
        t[0] = static_cast<BYTE>(tables.size());
        tables[name] = std::move(t);
    }
    // Gives the address inside the map, so comparing it with a manager's result shows that the
    // source's own memory is handed out and not a copy. A misspelt name throws instead of quietly
    // adding an entry.
    const BYTE* Table(const std::string& name) const { return tables.at(name).data(); }

    // Returns the length without the terminator and cuts the text to size - 1 characters, so size
    // must be at least 1. An empty version returns 0 and leaves the output unwritten.
    int VersionString(WCHAR* out, int size) const override
    {
        if (version.empty()) return 0;
        const int n = static_cast<int>(version.size()) < size - 1 ? static_cast<int>(version.size()) : size - 1;
        std::memcpy(out, version.data(), n * sizeof(WCHAR));
        out[n] = 0;
        return n;
    }
    // A miss leaves both outputs untouched. On a hit the bytes still belong to the map, so the
    // source has to outlive any use of the loaded tables.
    bool Find(const char* name, const BYTE** data, DWORD* size) const override
    {
        auto it = tables.find(name);
        if (it == tables.end()) return false;
        *data = it->second.data();
        *size = static_cast<DWORD>(it->second.size());
        return true;
    }

    std::u16string version;
    std::map<std::string, Bytes> tables;
};

// Holds the table lock around each test body. Several tests load without deleting, and count on
// the release to leave no manager behind: a later load would otherwise keep the old tables. By
// then the body's MemoryTables is already destroyed.
class ColorTableManagerTest : public ::testing::Test {
protected:
    void SetUp() override { CMS_LockTables(); }
    void TearDown() override { CMS_ReleaseTables(); }
};

TEST_F(ColorTableManagerTest, VersionString)
{
    const struct {
        const char16_t* version;
        bool ok;
    } cases[] = {{u"1.0.3.X", true}, {u"1.0.2.X", true},  {u"1.0.4.X", false},
                 {u"1.0.2.X1", false}, {u"1.0.2.", false}, {u"", false}};
    for (const auto& c : cases) {
        MemoryTables t;
        t.version = c.version;
        EXPECT_EQ(CMS_LoadTableSource(t), c.ok) << std::string(t.version.begin(), t.version.end());
        EXPECT_EQ(CMS_TableManager::Instance() != nullptr, c.ok);
        // Without this the manager of an accepted version would survive into the next round, and
        // the load of 1.0.4.X would return true without its version being read.
        CMS_DeleteTables();
    }
}

// Tries each name twice, once absent and once a byte too long. No deletion is needed between
// rounds because a refused load leaves no manager. A name the set does not contain would show up
// as an unexpected success.
TEST_F(ColorTableManagerTest, EveryRequiredTableMustBeThereAtItsSize)
{
    const char* const required[] = {"MKK2_OUT3",   "OTHERTBL",     "DCSFILTER_LINEAR", "PCASR_LINEAR",
                                    "PCACU_LINEAR", "DCSCONVERT_LINEAR", "DCSGRD_LINEAR", "DCSTRG_LINEAR",
                                    "DITHER_PAP_HIGH_1BIT_BST", "DITHERMONO_PAP_NORM_2BIT_BST", "TAUX_LINEAR",
                                    "CCMNV", "CCMLUT4_PAP_NORM_2BIT_BST_MKK2"};
    for (const char* name : required) {
        MemoryTables missing;
        missing.tables.erase(name);
        EXPECT_FALSE(CMS_LoadTableSource(missing)) << "without " << name;
        EXPECT_EQ(CMS_TableManager::Instance(), nullptr);
        MemoryTables resized;
        resized.tables[name].push_back(0);
        EXPECT_FALSE(CMS_LoadTableSource(resized)) << name << " one byte long";
    }
    MemoryTables badCode;
    // The resource keeps its correct length, so only the entry code 8 in the last plane can cause
    // the refusal.
    badCode.tables["DITHER_PAP_NORM_2BIT_BST"] = TwoBitDither(false, 8);
    EXPECT_FALSE(CMS_LoadTableSource(badCode));
}

// An optional table that is absent or of the wrong size does not fail the load, unlike a required
// one; the lookup then returns the _LINEAR table of the same family.
TEST_F(ColorTableManagerTest, MissingOptionalTablesReadTheLinearOne)
{
    MemoryTables t;
    t.Add("PCACU_PAP_NORM_1BIT_BST", kPcaSize);
    t.Add("DCSCONVERT_TRN_HIGH_2BIT_CLU", kDcsConvertSize + 1);  // wrong size
    t.Add("DCSFILTER_2BIT", kDcsFilterSize);
    t.Add("TAUX_PAP_SUPR_2BIT_BST", kDitherInfoSize);
    ASSERT_TRUE(CMS_LoadTableSource(t));
    const CMS_TableManager* m = CMS_TableManager::Instance();
    EXPECT_EQ(m->PcaCu(0, 0, 1, 1), t.Table("PCACU_PAP_NORM_1BIT_BST"));
    EXPECT_EQ(m->PcaCu(0, 1, 1, 1), t.Table("PCACU_LINEAR"));  // TRN not there
    // The arguments 2, 1, 0, 2 select 2BIT, TRN, HIGH and CLU, which names the table added above
    // one byte too long.
    EXPECT_EQ(m->DcsConvert(2, 1, 0, 2), t.Table("DCSCONVERT_LINEAR"));
    EXPECT_EQ(m->DcsFilter(2), t.Table("DCSFILTER_2BIT"));
    EXPECT_EQ(m->DcsFilter(9), t.Table("DCSFILTER_LINEAR"));  // 4BIT, not there
    EXPECT_EQ(m->DitherInfo(2, 2), t.Table("TAUX_PAP_SUPR_2BIT_BST"));
    EXPECT_EQ(m->DitherInfo(0, 2), t.Table("TAUX_LINEAR"));
    // Indices out of range count as 0; kinds other than 0 and 2 are BST.
    EXPECT_EQ(m->PcaCu(0, 9, 1, 7), t.Table("PCACU_PAP_NORM_1BIT_BST"));
    EXPECT_EQ(m->PcaCu(-1, 0, 1, -4), t.Table("PCACU_PAP_NORM_1BIT_BST"));
    EXPECT_EQ(m->MkkCurve(2), t.Table("MKK1_OUT4"));
    // A curve index past the end gives MKK2_OUT4, so it does not count as 0 like the indices
    // above.
    EXPECT_EQ(m->MkkCurve(9), t.Table("MKK2_OUT4"));
    EXPECT_EQ(m->OtherTable(), t.Table("OTHERTBL"));
    EXPECT_EQ(m->CcmAdjustNV(), t.Table("CCMNV"));
}

TEST_F(ColorTableManagerTest, DithersAndColourModelsFollowTheirNameRules)
{
    MemoryTables t;
    ASSERT_TRUE(CMS_LoadTableSource(t));
    const CMS_TableManager* m = CMS_TableManager::Instance();
    const struct {
        int bits, quality;
        BYTE colorTag, monoTag;  // first threshold of the 1-bit dithers; 0 for 2-bit
    } dithers[] = {{0, 0, 10, 30}, {0, 1, 20, 40}, {0, 3, 20, 40}, {2, 0, 0, 0}, {2, 1, 0, 0}, {1, 2, 0, 0}};
    // The expected rows show the rule: with bits 0, quality 0 reads HIGH and qualities 1 and 3
    // read NORM, while bits 1 and 2 both reach the 2-bit resource whatever the quality.
    for (const auto& d : dithers) {
        const HalftoneSet* color = m->ColorDither(d.bits, d.quality);
        const HalftoneSet* mono = m->MonoDither(d.bits, d.quality);
        ASSERT_NE(color, nullptr);
        ASSERT_NE(mono, nullptr);
        EXPECT_EQ(mono->planes[0].matrix, nullptr);
        if (d.colorTag != 0) {
            EXPECT_EQ(color->planes[0].matrix[0], d.colorTag);
            EXPECT_EQ(mono->planes[3].matrix[0], d.monoTag);
        } else {
            EXPECT_EQ(color->planes[3].entryBits, 2u);
            EXPECT_EQ(mono->planes[3].lutHeight, 256u);
        }
    }
    EXPECT_EQ(m->ColorModelTable(0, 2, 0, 1, 0, 3), t.Table("CCMLUT3_PAP_HIGH_1BIT_BST_MKK1"));
    EXPECT_EQ(m->ColorModelTable(2, 0, 1, 0, 1, 4), t.Table("CCMLUT4_PAP_NORM_2BIT_BST_MKK2"));
    // Bit depth alone does not choose the table: 2 bits with a third argument of 0 and a fourth of
    // 2 ends at the 1-bit NORM table.
    EXPECT_EQ(m->ColorModelTable(2, 0, 0, 2, 1, 4), t.Table("CCMLUT4_PAP_NORM_1BIT_BST_MKK2"));
    EXPECT_EQ(m->ColorModelTable(0, 3, 3, 1, 5, 3), t.Table("CCMLUT3_PAP_NORM_1BIT_BST_MKK2"));
}

TEST_F(ColorTableManagerTest, ASecondLoadKeepsTheFirstTables)
{
    MemoryTables first, second;
    ASSERT_TRUE(CMS_LoadTableSource(first));
    const CMS_TableManager* m = CMS_TableManager::Instance();
    second.version = u"1.0.4.X";  // would be refused if it were read
    EXPECT_TRUE(CMS_LoadTableSource(second));
    // The handle is not a real module. The call can succeed only because an existing manager makes
    // the load return before the handle is used.
    EXPECT_TRUE(CMS_LoadTableModule(reinterpret_cast<HMODULE>(0x1234)));
    EXPECT_EQ(CMS_TableManager::Instance(), m);
    EXPECT_EQ(m->OtherTable(), first.Table("OTHERTBL"));
    CMS_DeleteTables();
    EXPECT_EQ(CMS_TableManager::Instance(), nullptr);
}

}  // namespace

#include "xpsplugin/events/xps_doc_events.h"

#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/base/handles.h"
#include "platform/ipc/ipc.h"
#include "platform/memory/memory.h"
#include "platform/oemplugin/doc_event.h"
#include "platform/oemplugin/print_properties.h"
#include "platform/spooler/printer_dc.h"
#include "platform/spooler/printer_interface.h"
#include "platform/sync/sync.h"
#include "xpsplugin/events/xps_docevent_shared.h"
#include "xpsplugin/ticket/tests/ticket_fixture.h"

namespace {

using namespace ze::testing;

class XpsEventsTest : public XpsTicketTest {
 protected:
  void SetUp() override {
    XpsTicketTest::SetUp();
    p_ = Bind("xc9600", 0x9, 2);
    // The printer's default DEVMODE: what the ownership test compares with.
    dm_ = Default(p_);
    dm_.pub.dmDeviceName.set(u"Fixture xc9600");
    dm_.pub.dmSpecVersion.set(0x0401);
    dm_.pub.dmDriverVersion.set(0x0600);
    PRINTER_INFO_8W info{&dm_.pub};
    ASSERT_TRUE(SetPrinterW(p_->printer, 8, reinterpret_cast<LPBYTE>(&info), 0));
  }
  void TearDown() override {
    for (HDC dc : XpsDcTableDcs(p_->printer)) Event(dc, DOCUMENTEVENT_DELETEDC);
    for (HDC dc : dcs_) DeleteDC(dc);
    XpsTicketTest::TearDown();
  }
  int Event(HDC dc, int event, PVOID in = nullptr, ULONG outSize = 0, PVOID out = nullptr) {
    int result = -1;
    EXPECT_EQ(OemDocumentEvent(p_->printer, dc, event, in ? sizeof(void*) : 0, in, outSize, out, &result, nullptr), 0);
    return result;
  }
  // A DC of the application and its CREATEDC events as GDI raises them.
  HDC Create(const XpsDevmode& d) {
    HDC dc = CreateDCW(nullptr, u"Fixture xc9600", nullptr, &d.pub);
    EXPECT_TRUE(dc);
    dcs_.push_back(dc);
    DOCEVENT_CREATEDCPRE pre{nullptr, const_cast<LPWSTR>(u"Fixture xc9600"), const_cast<DEVMODEW*>(&d.pub), FALSE};
    DEVMODEW* chosen = nullptr;
    EXPECT_EQ(Event(dc, DOCUMENTEVENT_CREATEDCPRE, &pre, sizeof chosen, &chosen), 1);
    Event(dc, DOCUMENTEVENT_CREATEDCPOST, &chosen);
    return dc;
  }
  OemDevmodePart StoredPart(HDC dc) {
    const DEVMODEW* dm = XpsDcTableDevmode(p_->printer, dc);
    EXPECT_TRUE(dm);
    const OemDevmodePart* part = dm ? FindOemDevmodePart(dm, sizeof(XpsDevmode)) : nullptr;
    return part ? *part : OemDevmodePart{};
  }
  // The block as python's struct reads it from the file that stands for it.
  std::string PythonReadsBlock() {
    std::u16string block;
    MakeDocEventSharedNames(p_->printer, &block, nullptr);
    const std::string path = ze::ipc::ObjectPath(ze::Utf16ToUtf8(block), ze::ipc::ObjectKind::kMapping);
    const std::string script =
        "import struct,sys,os\n"
        "p=sys.argv[1]\n"
        "if not os.path.exists(p): print('none'); sys.exit()\n"
        "b=open(p,'rb').read()\n"
        "n,z,h=struct.unpack_from('<IIQ',b,0)\n"
        "print(oct(os.stat(p).st_mode & 0o777), n, z, ' '.join(str(struct.unpack_from('<QQ',b,16+16*i)[0]) for i in range(n)))\n";
    std::ofstream(root_ + "/read.py") << script;
    std::string out = ShellOn("", "python3 " + root_ + "/read.py " + path + " #");
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }
  OemPtProvider* p_ = nullptr;
  XpsDevmode dm_;
  std::vector<HDC> dcs_;
};

TEST_F(XpsEventsTest, OwnDevmodesAreRecordedOnceAndPublishedPrivately) {
  HDC a = Create(dm_);
  Event(a, DOCUMENTEVENT_CREATEDCPOST, std::vector<DEVMODEW*>{&dm_.pub}.data());  // a second POST
  EXPECT_EQ(XpsDcTableDcs(p_->printer), std::vector<HDC>{a});
  // Another printer's DEVMODE (other device name, other size) is neither chosen nor recorded.
  for (int variant = 0; variant < 2; ++variant) {
    XpsDevmode other = dm_;
    if (variant == 0) other.pub.dmDeviceName.set(u"Other printer");
    else other.pub.dmDriverExtra.set(100);
    HDC b = CreateDCW(nullptr, u"Fixture xc9600", nullptr, &dm_.pub);
    dcs_.push_back(b);
    DOCEVENT_CREATEDCPRE pre{nullptr, nullptr, &other.pub, FALSE};
    DEVMODEW* chosen = nullptr;
    Event(b, DOCUMENTEVENT_CREATEDCPRE, &pre, sizeof chosen, &chosen);
    EXPECT_EQ(chosen, nullptr);
    DEVMODEW* post = &other.pub;
    Event(b, DOCUMENTEVENT_CREATEDCPOST, &post);
    EXPECT_EQ(XpsDcTableDcs(p_->printer).size(), 1u);
    DWORD job = 5;
    Event(b, DOCUMENTEVENT_STARTDOCPOST, &job);
  }
  // The block: mode 0600, one entry naming the DC.
  const std::string block = PythonReadsBlock();
  EXPECT_EQ(block, "0o600 1 0 " + std::to_string(reinterpret_cast<uint64_t>(a))) << block;
  const std::vector<BYTE> read = ReadDocEventShared(p_->printer);
  ASSERT_EQ(read.size(), 32u);
  EXPECT_EQ(ze::LoadLe<uint64_t>(read.data() + 16), reinterpret_cast<uint64_t>(a));
}

TEST_F(XpsEventsTest, StartDocStampsTheJobIdOnceAndResetsTheDc) {
  HDC dc = Create(dm_);
  ASSERT_EQ(SetPolyFillMode(dc, WINDING), ALTERNATE);
  DWORD job = 17;
  EXPECT_EQ(Event(dc, DOCUMENTEVENT_STARTDOCPOST, &job), 1);
  EXPECT_EQ(StoredPart(dc).jobId.get(), 17u);
  // The DC was reset with the stamped copy; its fill mode is as the application left it.
  const DEVMODEW* current = ze::gdi::PrinterDcDevmode(dc);
  ASSERT_TRUE(current);
  const OemDevmodePart* part = FindOemDevmodePart(current, sizeof(XpsDevmode));
  ASSERT_TRUE(part);
  EXPECT_EQ(part->jobId.get(), 17u);
  EXPECT_EQ(GetPolyFillMode(dc), WINDING);
  // A second document on the same DC: the field stays, no reset.
  job = 18;
  Event(dc, DOCUMENTEVENT_STARTDOCPOST, &job);
  EXPECT_EQ(StoredPart(dc).jobId.get(), 17u);
  // RESETDCPOST with the application's new DEVMODE replaces the copy.
  XpsDevmode next = dm_;
  next.pub.dmCopies.set(4);
  DEVMODEW* in = &next.pub;
  Event(dc, DOCUMENTEVENT_RESETDCPOST, &in);
  EXPECT_EQ(XpsDcTableDevmode(p_->printer, dc)->dmCopies.get(), 4);
  EXPECT_EQ(StoredPart(dc).jobId.get(), 0u);
}

TEST_F(XpsEventsTest, DeleteDcPurgesLeakedDcsAndTheLastEndsTheBlock) {
  std::vector<HDC> all;
  for (int i = 0; i < 6; ++i) all.push_back(Create(dm_));
  // The block grew with the table: every entry is in it.
  std::vector<BYTE> read = ReadDocEventShared(p_->printer);
  ASSERT_EQ(read.size(), 16u + 16 * 6);
  EXPECT_EQ(ze::LoadLe<uint32_t>(read.data()), 6u);
  EXPECT_EQ(ze::LoadLe<uint64_t>(read.data() + 16 + 16 * 5), reinterpret_cast<uint64_t>(all[5]));
  // Three DCs leak (gone without their DELETEDC event); the next DELETEDC finds them gone.
  for (int i = 1; i < 4; ++i) DeleteDC(all[i]);
  Event(all[0], DOCUMENTEVENT_DELETEDC);
  EXPECT_EQ(XpsDcTableDcs(p_->printer), (std::vector<HDC>{all[4], all[5]}));
  Event(all[4], DOCUMENTEVENT_DELETEDC);
  Event(all[5], DOCUMENTEVENT_DELETEDC);
  EXPECT_TRUE(XpsDcTableDcs(p_->printer).empty());
  EXPECT_TRUE(ReadDocEventShared(p_->printer).empty());
  EXPECT_EQ(PythonReadsBlock(), "none");
  // The next DC makes the block again.
  Create(dm_);
  EXPECT_EQ(ReadDocEventShared(p_->printer).size(), 32u);
}

TEST_F(XpsEventsTest, QueryFilterAndTheXpsTicketEvents) {
  HDC dc = Create(dm_);
  struct {
    DOCEVENT_FILTER f;
    DWORD more[8];
  } filter{};
  filter.f.cElementsAllocated = 3;
  EXPECT_EQ(Event(dc, DOCUMENTEVENT_QUERYFILTER, nullptr, sizeof filter, &filter), 1);
  EXPECT_EQ(filter.f.cElementsNeeded, 6u);
  EXPECT_EQ(filter.f.cElementsReturned, 0u);
  EXPECT_EQ(Event(kXpsDocumentDc, DOCUMENTEVENT_QUERYFILTER, nullptr, sizeof filter, &filter), 1);
  EXPECT_EQ(filter.f.cElementsReturned, 2u);
  EXPECT_EQ(filter.f.aDocEventCall[0], 7u);
  EXPECT_EQ(filter.more[0], 12u);
  filter = {};
  filter.f.cElementsAllocated = 9;
  Event(dc, DOCUMENTEVENT_QUERYFILTER, nullptr, sizeof filter, &filter);
  EXPECT_EQ(filter.f.cElementsReturned, 6u);
  EXPECT_EQ(filter.more[4], DOCUMENTEVENT_STARTDOCPOST);
  EXPECT_EQ(Event(dc, DOCUMENTEVENT_STARTPAGE), 0);
  // Event 7 without a ticket: no output, result 1.
  WCHAR idName[] = u"JobIdentifier", ticketName[] = u"PrintTicket";
  PrintNamedProperty props[2] = {};
  props[0].propertyName = idName;
  props[0].propertyValue.ePropertyType = kPropertyTypeInt32;
  props[0].propertyValue.value.propertyInt32 = 3;
  PrintPropertiesCollection in{1, props};
  PrintPropertiesCollection* out = reinterpret_cast<PrintPropertiesCollection*>(1);
  int result = 0;
  OemDocumentEvent(p_->printer, kXpsDocumentDc, 7, sizeof in, &in, sizeof out, &out, &result, nullptr);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(out, nullptr);
  // With a ticket: a new collection holding the ticket with its byte-order mark.
  std::string ticket = CoreTicket();
  props[1].propertyName = ticketName;
  props[1].propertyValue.ePropertyType = kPropertyTypeBuffer;
  props[1].propertyValue.value.propertyBlob.cbBuf = static_cast<DWORD>(ticket.size());
  props[1].propertyValue.value.propertyBlob.pBuf = ticket.data();
  in.numberOfProperties = 2;
  OemDocumentEvent(p_->printer, kXpsDocumentDc, 7, sizeof in, &in, sizeof out, &out, &result, nullptr);
  ASSERT_TRUE(out);
  ASSERT_EQ(out->numberOfProperties, 1u);
  const auto& blob = out->propertiesCollection[0].propertyValue.value.propertyBlob;
  EXPECT_EQ(std::string(static_cast<const char*>(blob.pBuf), 3), "\xEF\xBB\xBF");
  EXPECT_NE(std::string(static_cast<const char*>(blob.pBuf), blob.cbBuf).find("PrintTicket"), std::string::npos);
  OemDocumentEvent(p_->printer, kXpsDocumentDc, 12, sizeof out, out, 0, nullptr, &result, nullptr);
  EXPECT_EQ(result, 1);
}

// An object already under the block's name is not this process's: it is
// never written, and the table in the process's memory stays whole.
TEST_F(XpsEventsTest, ASquattedBlockNameIsNotWritten) {
  std::u16string name;
  ASSERT_TRUE(MakeDocEventSharedNames(p_->printer, &name, nullptr));
  HANDLE squatter = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 32, name.c_str());
  ASSERT_TRUE(squatter);
  HDC a = Create(dm_);
  HDC b = Create(dm_);
  EXPECT_EQ(XpsDcTableDcs(p_->printer), (std::vector<HDC>{a, b}));
  std::vector<BYTE> read = ReadDocEventShared(p_->printer);
  ASSERT_EQ(read.size(), 32u);
  EXPECT_EQ(ze::LoadLe<uint32_t>(read.data()), 0u);  // the squatter's zeros
  CloseHandle(squatter);
  HDC c = Create(dm_);
  read = ReadDocEventShared(p_->printer);
  ASSERT_EQ(read.size(), 16u + 16 * 3);
  EXPECT_EQ(ze::LoadLe<uint64_t>(read.data() + 16 + 32), reinterpret_cast<uint64_t>(c));
}

// A mutex under the block's name that its holder never gives back (any
// program of the session can make one) costs a document event its bounded
// wait, never the application: the DCs are still recorded, in the
// process's own table, and published once the mutex is free again.
TEST_F(XpsEventsTest, AMutexHeldForeverDoesNotHangTheEvents) {
  std::u16string mutexName;
  ASSERT_TRUE(MakeDocEventSharedNames(p_->printer, nullptr, &mutexName));
  HANDLE held = CreateMutexW(nullptr, TRUE, mutexName.c_str());
  ASSERT_TRUE(held);
  HDC a = nullptr;
  std::thread events([&] { a = Create(dm_); });
  events.join();
  EXPECT_EQ(XpsDcTableDcs(p_->printer), (std::vector<HDC>{a}));
  ReleaseMutex(held);
  CloseHandle(held);
  HDC b = Create(dm_);
  const std::vector<BYTE> read = ReadDocEventShared(p_->printer);
  ASSERT_EQ(read.size(), 16u + 16 * 2);
  EXPECT_EQ(ze::LoadLe<uint64_t>(read.data() + 16), reinterpret_cast<uint64_t>(a));
  EXPECT_EQ(ze::LoadLe<uint64_t>(read.data() + 32), reinterpret_cast<uint64_t>(b));
}

// A table that outgrows its block is written in full into a new block: no
// DC is left out of what the block holds.
TEST_F(XpsEventsTest, ATableOutgrowingItsBlockIsWrittenWhole) {
  std::vector<HDC> dcs;
  for (int i = 0; i < 12; ++i) dcs.push_back(Create(dm_));
  const std::vector<BYTE> read = ReadDocEventShared(p_->printer);
  ASSERT_EQ(read.size(), 16u + 16 * dcs.size());
  EXPECT_EQ(ze::LoadLe<uint32_t>(read.data()), dcs.size());
  for (size_t i = 0; i < dcs.size(); ++i)
    EXPECT_EQ(ze::LoadLe<uint64_t>(read.data() + 16 + 16 * i), reinterpret_cast<uint64_t>(dcs[i])) << i;
}

TEST(XpsDocEventNames, PrinterNamesBecomeSafeObjectNames) {
  EXPECT_EQ(CleanPrinterNameForObject(u"\\\\server\\queue:1*?\"<>|/x"), u"00server0queue010000000x");
  // Whatever is left that a file name cannot hold, the platform escapes: never a path.
  const std::string path = ze::ipc::ObjectPath("ZepDocEvent.0..0etc0passwd 42", ze::ipc::ObjectKind::kMapping);
  EXPECT_EQ(path.find('/', std::string("/dev/shm/").size()), std::string::npos) << path;
  EXPECT_EQ(path.find(' '), std::string::npos);
}

}  // namespace

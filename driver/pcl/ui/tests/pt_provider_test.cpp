// The PrintTicket provider of ZEBJ_UI, loaded by name for a copy of the
// colour sample printer and reached only through DllGetClassObject.

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/common/printschema/schema_doc.h"
#include "driver/common/printschema/tests/ticket_fixture.h"
#include "driver/core/devmode.h"
#include "platform/com/com.h"
#include "platform/files/paths.h"
#include "platform/memory/memory.h"
#include "platform/module/module.h"
#include "platform/spooler/print_ticket_provider.h"
#include "platform/spooler/spooler.h"
#include "platform/strings/wide.h"

namespace {

using ze::testing::BindProvider;
using ze::testing::CanUnloadFn;
using ze::testing::CreateProvider;
using ze::testing::Feature;
using ze::testing::GetClassObjectFn;
using ze::testing::Init;
using ze::testing::kPriv;
using ze::testing::kPsf;
using ze::testing::kPsk;
using ze::testing::LoadProviderModule;
using ze::testing::NewDoc;
using ze::testing::Parse;
using ze::testing::ProviderFactory;
using ze::testing::Scored;
using ze::testing::SourceDir;
using ze::testing::Text;
using ze::testing::Ticket;
using ze::testing::ToDevmode;

// State here belongs to the suite, not to one test: a single temporary machine root, one open
// printer handle and one loaded provider module serve every test below. A test that changes
// something lasting, such as the module's lock count or the printer's per-user DEVMODE, has to put
// it back before it ends, or the tests that run after it start from different ground.
class ProviderTest : public ::testing::Test {
 protected:
  // The order matters. The machine root is redirected before the spooler is used, the printer
  // folder is filled before it is registered, and the printer is opened before the module is
  // loaded, because LoadProviderModule is given the open handle. A failed ASSERT returns from this
  // function at once and leaves the later statics null.
  static void SetUpTestSuite() {
    // mkdtemp overwrites the six X characters in place and returns the same pointer, so the
    // template has to be a writable array and not a pointer to a literal.
    char tmpl[] = "/tmp/ze_pt_provider_XXXXXX";
    root_ = new std::string(mkdtemp(tmpl));
    ze::files::SetMachineRoot((*root_ + "/machine").c_str());
    std::filesystem::create_directories(*root_ + "/machine/drives/c/ProgramData/Zepdata/Drv/ZEBJ");
    const std::string folder = *root_ + "/printer-zebj-c8850";
    std::filesystem::create_directories(folder + "/driver");
    for (const char* f : {"printer.ini", "data.ini"})
      std::filesystem::copy_file(SourceDir() + "/samples/printer-zebj-c8850/" + f, folder + "/" + f);
    // Copies by file name alone into one flat folder, so the driver's sample files end up side by
    // side under the printer's own "driver" directory.
    for (const auto& e : std::filesystem::directory_iterator(SourceDir() + "/samples/zebj-driver"))
      std::filesystem::copy_file(e.path(), folder + "/driver/" + e.path().filename().string());
    ASSERT_TRUE(ze::spooler::RegisterPrinterFolder(kName, folder));
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kName), &printer_, nullptr));
    LoadProviderModule(printer_, &module_, &getClassObject_, &canUnload_);
  }
  // Undoes the setup in reverse: the module goes before the printer handle it was loaded with, and
  // the machine root is reset before the directory it points into is deleted. Objects obtained
  // from the module must be released by then, which the tests ensure by holding them in local
  // ComPtrs.
  static void TearDownTestSuite() {
    FreeLibrary(module_);
    ClosePrinter(printer_);
    ze::files::SetMachineRoot(nullptr);
    std::filesystem::remove_all(*root_);
    delete root_;
  }

  ComPtr<IClassFactory> Factory() { return ProviderFactory(getClassObject_); }
  // Makes a new provider for each call and binds it to the shared printer, so what one test's
  // provider remembers from its bind or its tickets does not reach the next test.
  ComPtr<IPrintTicketProvider> Bound() { return BindProvider(CreateProvider(getClassObject_), printer_); }
  // The printer's default DEVMODE as DocumentPropertiesW builds it.
  DriverDevmode Defaults() {
    // The call is given only the address of the public part, yet the tests go on to read private
    // fields such as driverCollate and installedOptions from the same record. The buffer therefore
    // has to be a full DriverDevmode, not a bare DEVMODEW. The expected 1 is IDOK, the success
    // result when no dialog is shown.
    DriverDevmode d;
    EXPECT_EQ(DocumentPropertiesW(nullptr, printer_, const_cast<LPWSTR>(kName), &d.pub, nullptr, DM_OUT_BUFFER), 1);
    return d;
  }

  // Serves as folder name and printer name at once, and the last test expects it again in
  // dmDeviceName. Its 18 characters fit that field's 32, so no truncated form has to be
  // considered.
  static constexpr char16_t kName[] = u"printer-zebj-c8850";
  // The statics are inline so they can be defined inside the class. The string is held by pointer
  // so that it is created and destroyed with the suite rather than at program start and exit.
  static inline std::string* root_ = nullptr;
  static inline HANDLE printer_ = nullptr;
  static inline HMODULE module_ = nullptr;
  static inline GetClassObjectFn getClassObject_ = nullptr;
  static inline CanUnloadFn canUnload_ = nullptr;
};

TEST_F(ProviderTest, ServesOnlyItsClassAndCountsWhatIsAlive) {
  // Starts as a non-null junk pointer, so the null check after the call proves that the failing
  // call cleared it, not that it was null all along. The same trick recurs in the argument tests.
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(getClassObject_(CLSID_DOMDocument60, IClassFactory::iid, &out), CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(out, nullptr);
  out = reinterpret_cast<void*>(1);
  // Here the class is right and only the interface is wrong: the class object is a factory, so
  // asking it directly for the provider interface has to fail with a different code than an
  // unknown class does.
  EXPECT_EQ(getClassObject_(CLSID_PTProvider, IPrintTicketProvider::iid, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  // Both refused requests must leave nothing counted, otherwise the module could never be unloaded
  // after a failed lookup.
  EXPECT_EQ(canUnload_(), S_OK);
  {
    ComPtr<IUnknown> unknown;
    // The inner scope ends the lifetime of both class object references before the unload check
    // that follows it. Within the scope, they alone make canUnload_ answer S_FALSE.
    ASSERT_EQ(getClassObject_(CLSID_PTProvider, IUnknown::iid, reinterpret_cast<void**>(unknown.ReleaseAndGetAddressOf())), S_OK);
    ComPtr<IClassFactory> factory = Factory();
    EXPECT_EQ(canUnload_(), S_FALSE);
    // A query the provider cannot answer frees it and leaves the counts.
    ComPtr<IUnknown> provider;
    // The factory has to build a provider before it can ask it for an interface, and a provider is
    // not a class factory. Whether that short-lived object was freed shows only after the scope,
    // where the count must be back to zero.
    EXPECT_EQ(factory->CreateInstance(nullptr, IClassFactory::iid, reinterpret_cast<void**>(provider.ReleaseAndGetAddressOf())),
              E_NOINTERFACE);
    EXPECT_EQ(provider.Get(), nullptr);
    // The factory stands in as an outer object merely because it is a non-null IUnknown. Any outer
    // is refused with this code, even though the requested interface is one the provider does
    // support.
    EXPECT_EQ(factory->CreateInstance(reinterpret_cast<IUnknown*>(factory.Get()), IPrintTicketProvider::iid,
                                      reinterpret_cast<void**>(provider.ReleaseAndGetAddressOf())),
              CLASS_E_NOAGGREGATION);
  }
  EXPECT_EQ(canUnload_(), S_OK);
  {
    ComPtr<IClassFactory> factory = Factory();
    // The factory is released at the end of this scope while the lock stays, so the S_FALSE that
    // follows can come only from the lock.
    EXPECT_EQ(factory->LockServer(TRUE), S_OK);
  }
  EXPECT_EQ(canUnload_(), S_FALSE);
  {
    ComPtr<IClassFactory> factory = Factory();
    // A factory obtained anew releases the lock taken through the earlier one, which works because
    // the lock count belongs to the module and not to a factory object.
    EXPECT_EQ(factory->LockServer(FALSE), S_OK);
    ComPtr<IPrintTicketProvider> p;
    // Asks for IUnknown to show that a provider can be created through that interface too. The
    // pointer is only held and released here, never used to call a provider method.
    ASSERT_EQ(factory->CreateInstance(nullptr, IUnknown::iid, reinterpret_cast<void**>(p.ReleaseAndGetAddressOf())), S_OK);
    // With the lock undone and the factory gone, the provider is the only thing left that can keep
    // the module loaded.
    factory.Reset();
    EXPECT_EQ(canUnload_(), S_FALSE);  // the provider is alive
  }
  EXPECT_EQ(canUnload_(), S_OK);
}

TEST_F(ProviderTest, MethodsCheckTheirArgumentsAndVersion) {
  ComPtr<IPrintTicketProvider> p;
  // The provider stays unbound throughout this test, so the successful calls below also show which
  // methods work before BindPrinter: the supported versions, the device namespace and the
  // validation of a ticket.
  ASSERT_EQ(Factory()->CreateInstance(nullptr, IPrintTicketProvider::iid, reinterpret_cast<void**>(p.ReleaseAndGetAddressOf())), S_OK);
  SHIMOPTS options = 0;
  INT count = 7;
  BSTR* namespaces = reinterpret_cast<BSTR*>(1);
  // The printer handle is valid, so version 2 is the only reason to refuse. The count of 7 and the
  // junk array pointer must both be cleared, since a caller could otherwise walk or free an array
  // that was never allocated.
  EXPECT_EQ(p->BindPrinter(printer_, 2, &options, nullptr, &count, &namespaces), OLE_E_ADVF);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(namespaces, nullptr);
  EXPECT_EQ(p->BindPrinter(nullptr, 1, &options, nullptr, &count, &namespaces), E_INVALIDARG);
  INT* versions = nullptr;
  // The array is allocated by the provider and owned by the caller, who frees it with
  // CoTaskMemFree. Its single entry, 1, agrees with version 2 being turned away above.
  ASSERT_EQ(p->GetSupportedVersions(printer_, &versions, &count), S_OK);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(versions[0], 1);
  CoTaskMemFree(versions);
  ZeBstr ns;
  ASSERT_EQ(p->QueryDeviceNamespace(ns.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(ze::Utf16ToUtf8(ns.Get()), kPriv);
  ComPtr<IXMLDOMDocument2> ticket = Parse(Ticket(""));
  // No conflict is reported by a success code other than S_OK, so the comparison must be with this
  // exact value. 0x40001 has a clear severity bit, facility 4 and code 1: SUCCEEDED accepts it,
  // while a test for S_OK would not.
  EXPECT_EQ(p->ValidatePrintTicket(ticket.Get()), S_PT_NO_CONFLICT);
  EXPECT_EQ(static_cast<DWORD>(S_PT_NO_CONFLICT), 0x40001u);
  EXPECT_EQ(p->ValidatePrintTicket(nullptr), E_INVALIDARG);
  DriverDevmode d{};
  ULONG size = 0;
  DEVMODEW* out = reinterpret_cast<DEVMODEW*>(1);
  // Each of these calls spoils one argument and keeps the others usable, so every E_INVALIDARG can
  // be traced to one check: the null ticket, the zero size, the null DEVMODE or the null result
  // pointer.
  EXPECT_EQ(p->ConvertPrintTicketToDevMode(nullptr, kDriverDevmodeSize, &d.pub, &size, &out), E_INVALIDARG);
  EXPECT_EQ(p->ConvertPrintTicketToDevMode(ticket.Get(), 0, &d.pub, &size, &out), E_INVALIDARG);
  EXPECT_EQ(p->ConvertDevModeToPrintTicket(0, &d.pub, ticket.Get()), E_INVALIDARG);
  EXPECT_EQ(p->ConvertDevModeToPrintTicket(kDriverDevmodeSize, nullptr, ticket.Get()), E_INVALIDARG);
  EXPECT_EQ(p->GetPrintCapabilities(ticket.Get(), nullptr), E_INVALIDARG);
  // A document without a root converts to nothing, and hands out nothing.
  ComPtr<IXMLDOMDocument2> empty = NewDoc();
  out = reinterpret_cast<DEVMODEW*>(1);
  // Failure HRESULTs are negative, so comparing with zero demands a failure without fixing which
  // one. The exact code is left open in the other two such checks of this test as well.
  EXPECT_LT(p->ConvertPrintTicketToDevMode(empty.Get(), kDriverDevmodeSize, &d.pub, &size, &out), 0);
  EXPECT_EQ(out, nullptr);
  EXPECT_LT(p->ConvertDevModeToPrintTicket(kDriverDevmodeSize, &d.pub, empty.Get()), 0);
  // Before any bind there is no printer to read: the failure hands out no document.
  IXMLDOMDocument2* caps = reinterpret_cast<IXMLDOMDocument2*>(1);
  EXPECT_LT(p->GetPrintCapabilities(nullptr, &caps), 0);
  EXPECT_EQ(caps, nullptr);
}

TEST_F(ProviderTest, DevmodeSettingsAreWrittenAsTheTablesSay) {
  ComPtr<IPrintTicketProvider> p = Bound();
  const DriverDevmode base = Defaults();
  // The booklet and long edge cases are meaningful only with the unit installed, so the test stops
  // here rather than report misleading duplex results.
  ASSERT_TRUE(base.installedOptions.get() & kOptDuplexUnit);  // the sample has its duplex unit
  // Each case edits a fresh copy of the defaults and names one node to look at. Papers without a
  // keyword are written as "User" plus the number in ten digits, so 269 gives User0000000269.
  // Lengths go from tenths of a millimetre to microns, times 100: 2100 becomes 210000. Duplex
  // depends on three fields: dmDuplex 2 is long edge at layoutMode 0 and short edge at layoutMode
  // 1, but one-sided once installedOptions lacks the unit.
  struct Case {
    const char* name;
    // A plain function pointer is enough because none of the lambdas captures anything.
    void (*edit)(DriverDevmode&);
    const char* xpath;
    const char* expected;
  } cases[] = {
      {"paper without a keyword", [](DriverDevmode& d) { d.pub.dmPaperSize.set(269); },
       "/psf:PrintTicket/psf:Feature[@name='psk:PageMediaSize']/psf:Option/@name", "ns0000:User0000000269"},
      {"paper with no row", [](DriverDevmode& d) { d.pub.dmPaperSize.set(300); },
       "/psf:PrintTicket/psf:Feature[@name='psk:PageMediaSize']/psf:Option/@name", "ns0000:User0000000300"},
      {"paper width in microns", [](DriverDevmode& d) { d.pub.dmPaperSize.set(9); d.pub.dmPaperWidth.set(2100); },
       "//psf:Option[@name='psk:ISOA4']/psf:ScoredProperty[@name='psk:MediaSizeWidth']/psf:Value", "210000"},
      {"copies 0", [](DriverDevmode& d) { d.pub.dmCopies.set(0); },
       "/psf:PrintTicket/psf:ParameterInit[@name='psk:JobCopiesAllDocuments']/psf:Value", "1"},
      {"copies 12", [](DriverDevmode& d) { d.pub.dmCopies.set(12); },
       "/psf:PrintTicket/psf:ParameterInit[@name='psk:JobCopiesAllDocuments']/psf:Value", "12"},
      // A scale out of range is 100 %: no scaling, and no scale parameter nothing would refer to.
      {"scale 10", [](DriverDevmode& d) { d.pub.dmScale.set(10); },
       "//psf:Feature[@name='psk:PageScaling']/psf:Option/@name", "psk:None"},
      {"scale 10 writes no parameter", [](DriverDevmode& d) { d.pub.dmScale.set(10); },
       "/psf:PrintTicket/psf:ParameterInit[@name='psk:PageScalingScale']/psf:Value", "<none>"},
      {"scale 150", [](DriverDevmode& d) { d.pub.dmScale.set(150); },
       "//psf:Option[@name='psk:CustomSquare']/psf:ScoredProperty[@name='psk:Scale']/psf:ParameterRef/@name",
       "psk:PageScalingScale"},
      {"scale 150 in its parameter", [](DriverDevmode& d) { d.pub.dmScale.set(150); },
       "/psf:PrintTicket/psf:ParameterInit[@name='psk:PageScalingScale']/psf:Value", "150"},
      {"booklet with the duplex unit", [](DriverDevmode& d) { d.layoutMode.set(1); d.pub.dmDuplex.set(2); },
       "//psf:Feature[@name='psk:JobDuplexAllDocumentsContiguously']/psf:Option/@name", "psk:TwoSidedShortEdge"},
      {"long edge", [](DriverDevmode& d) { d.layoutMode.set(0); d.pub.dmDuplex.set(2); },
       "//psf:Feature[@name='psk:JobDuplexAllDocumentsContiguously']/psf:Option/@name", "psk:TwoSidedLongEdge"},
      {"no duplex unit", [](DriverDevmode& d) { d.layoutMode.set(1); d.installedOptions.set(0x3); },
       "//psf:Feature[@name='psk:JobDuplexAllDocumentsContiguously']/psf:Option/@name", "psk:OneSided"},
      {"manual feed, long edge", [](DriverDevmode& d) { d.pub.dmDefaultSource.set(4); d.paperFeed.set(2); },
       "/psf:PrintTicket/psf:ParameterInit[@name='ns0000:PageLongEdgeFeed']/psf:Value", "1"},
      {"manual feed type", [](DriverDevmode& d) { d.pub.dmDefaultSource.set(4); },
       "//psf:Option[@name='psk:Manual']/psf:ScoredProperty[@name='psk:FeedType']/psf:Value", "psk:Manual"},
      {"unlisted source", [](DriverDevmode& d) { d.pub.dmDefaultSource.set(15); },
       "//psf:Feature[@name='psk:JobInputBin']/psf:Option/@name", "psk:AutoSelect"},
      {"unlisted media type", [](DriverDevmode& d) { d.mediaType = 99; },
       "//psf:Feature[@name='psk:PageMediaType']/psf:Option/@name", "psk:None"},
      {"grayscale", [](DriverDevmode& d) { d.pub.dmColor.set(1); },
       "//psf:Option[@name='psk:Grayscale']/psf:ScoredProperty[@name='psk:DriverBitsPerPixel']/psf:Value", "8"},
      {"quality level -4", [](DriverDevmode& d) { d.pub.dmPrintQuality.set(-4); },
       "//psf:Feature[@name='psk:PageResolution']/psf:Option/@name", "ns0000:X0600Y0600L4"},
      {"quality below -4", [](DriverDevmode& d) { d.pub.dmPrintQuality.set(-7); },
       "//psf:Feature[@name='psk:PageResolution']/psf:Option/@name", "ns0000:X0300Y0300L2"},
      {"collated", [](DriverDevmode& d) { d.driverCollate.set(1); },
       "//psf:Feature[@name='psk:JobCollateAllDocuments']/psf:Option/@name", "psk:Collated"},
  };
  // A failing ASSERT ends the whole table, while a failing EXPECT lets the remaining cases run.
  // The trace puts the case name into either message.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DriverDevmode d = base;
    c.edit(d);
    // The new ticket declares only the psf prefix. The psk and ns0000 names that the cases expect
    // therefore have to be introduced by the provider while it writes.
    ComPtr<IXMLDOMDocument2> ticket = Parse("<psf:PrintTicket xmlns:psf=\"" + kPsf + "\" version=\"1\"/>");
    ASSERT_EQ(p->ConvertDevModeToPrintTicket(kDriverDevmodeSize, &d.pub, ticket.Get()), S_OK);
    EXPECT_EQ(Text(ticket.Get(), c.xpath), c.expected);
  }
}

TEST_F(ProviderTest, WritingReplacesFeaturesAndCompletesShortDevmodes) {
  ComPtr<IPrintTicketProvider> p = Bound();
  DriverDevmode d = Defaults();
  ComPtr<IXMLDOMDocument2> ticket = Parse(Ticket(Feature("k:PageOrientation", "k:Landscape") + Init("k:JobCopiesAllDocuments", "9")));
  // Both values differ from what the ticket already holds, Landscape and 9, so finding Portrait
  // and 3 afterwards proves that the old entries were overwritten.
  d.pub.dmOrientation.set(1);
  d.pub.dmCopies.set(3);
  ASSERT_EQ(p->ConvertDevModeToPrintTicket(kDriverDevmodeSize, &d.pub, ticket.Get()), S_OK);
  EXPECT_EQ(Text(ticket.Get(), "count(//psf:Feature[@name='k:PageOrientation' or @name='psk:PageOrientation'])"), "<none>");
  // Compares the name after the colon, so the feature is found whichever prefix it carries. The
  // expected k:Portrait shows that the provider writes with the prefix the ticket already uses
  // rather than bringing in its own.
  EXPECT_EQ(Text(ticket.Get(), "//psf:Feature[substring-after(@name,':')='PageOrientation']/psf:Option/@name"), "k:Portrait");
  EXPECT_EQ(Text(ticket.Get(), "//psf:ParameterInit[substring-after(@name,':')='JobCopiesAllDocuments']/psf:Value"), "3");
  ComPtr<IXMLDOMNodeList> features;
  ZeBstr all(u"//psf:Feature[substring-after(@name,':')='PageOrientation']");
  // Text reads a single value and would not reveal a second PageOrientation behind the first. The
  // node list is fetched to count them.
  ASSERT_EQ(ticket->selectNodes(all.Get(), features.ReleaseAndGetAddressOf()), S_OK);
  LONG n = 0;
  features->get_length(&n);
  EXPECT_EQ(n, 1);  // replaced, not added
  // A DEVMODE of the public part alone: its paper, the rest from the bound one.
  DEVMODEW pub = d.pub;
  // A zero dmDriverExtra together with the size of the public structure says that no private part
  // follows. Left at its old value, the header would promise bytes that this local variable does
  // not have.
  pub.dmDriverExtra.set(0);
  pub.dmPaperSize.set(8);
  ComPtr<IXMLDOMDocument2> fresh = Parse("<psf:PrintTicket xmlns:psf=\"" + kPsf + "\" version=\"1\"/>");
  ASSERT_EQ(p->ConvertDevModeToPrintTicket(sizeof pub, &pub, fresh.Get()), S_OK);
  EXPECT_EQ(Text(fresh.Get(), "//psf:Feature[@name='psk:PageMediaSize']/psf:Option/@name"), "psk:ISOA3");
  // Collation lives in the private part, which pub lacks. The expectation is taken from d because
  // this test never changes its driverCollate, so it still holds the printer's default.
  EXPECT_EQ(Text(fresh.Get(), "//psf:Feature[@name='psk:JobCollateAllDocuments']/psf:Option/@name"),
            d.driverCollate.get() == 1 ? "psk:Collated" : "psk:Uncollated");
  // Fewer bytes than a header: refused.
  EXPECT_EQ(p->ConvertDevModeToPrintTicket(40, &pub, fresh.Get()), E_INVALIDARG);
}

TEST_F(ProviderTest, TicketsAreReadByNamespaceWithinTheFieldsRanges) {
  ComPtr<IPrintTicketProvider> p = Bound();
  const DriverDevmode base = Defaults();
  // Builds a paper feature around the given option. The second argument goes inside the option,
  // which is where the width and height properties belong.
  auto paper = [](const std::string& option, const std::string& inner = "") {
    return Feature("k:PageMediaSize", option, inner);
  };
  // The expected values show the limits on reading. Copies are held to 1 to 999, so 0 gives 1 and
  // 70000 gives 999 instead of wrapping at 16 bits; scale is held to 25 to 400. A private paper
  // name needs exactly ten digits after "User": nine digits or letters give paper 1, and ten nines
  // are capped at 9999. Text that is no number, or a width that is negative or too large, leaves
  // the field alone.
  struct Case {
    const char* name;
    // Prefixes count only through the namespace they are bound to: o:JobInputBin is bound to
    // another one and is ignored. When a feature appears twice the first wins, so Manual gives 4
    // although Upper follows. A paper name without a row is looked up by size, 297000 by 420000
    // giving 8, and a size of no model paper gives 256 with its width kept, 176000 becoming 1760.
    std::string body;
    SHORT (*field)(const DriverDevmode&);
    // The marker is the smallest SHORT, a value that none of the fields read here is expected to
    // take, so it cannot be confused with a real result.
    SHORT expected;  // -32768: as in the input
  } cases[] = {
      {"private paper", paper("dev:User0000000270"), [](const DriverDevmode& d) { return d.pub.dmPaperSize.get(); }, 270},
      {"keyword of 269", paper("k:NorthAmericaTabloidExtra"), [](const DriverDevmode& d) { return d.pub.dmPaperSize.get(); }, 269},
      {"ten nines", paper("dev:User9999999999"), [](const DriverDevmode& d) { return d.pub.dmPaperSize.get(); }, 9999},
      {"thirteen characters", paper("dev:User000000027"), [](const DriverDevmode& d) { return d.pub.dmPaperSize.get(); }, 1},
      {"not digits", paper("dev:UserABCDEFGHIJ"), [](const DriverDevmode& d) { return d.pub.dmPaperSize.get(); }, 1},
      {"width", paper("k:ISOA4", Scored("k:MediaSizeWidth", "210000")), [](const DriverDevmode& d) { return d.pub.dmPaperWidth.get(); }, 2100},
      {"width past 16 bits", paper("k:ISOA4", Scored("k:MediaSizeWidth", "99999999")), [](const DriverDevmode& d) { return d.pub.dmPaperWidth.get(); }, -32768},
      {"width not a number", paper("k:ISOA4", Scored("k:MediaSizeWidth", "12abc")), [](const DriverDevmode& d) { return d.pub.dmPaperWidth.get(); }, -32768},
      {"width negative", paper("k:ISOA4", Scored("k:MediaSizeWidth", "-210000")), [](const DriverDevmode& d) { return d.pub.dmPaperWidth.get(); }, -32768},
      {"height by reference", paper("k:ISOA4", "<f:ScoredProperty name=\"k:MediaSizeHeight\"><f:ParameterRef name=\"k:PageMediaSizeMediaSizeHeight\"/></f:ScoredProperty>") +
                                  Init("k:PageMediaSizeMediaSizeHeight", "297000"),
       [](const DriverDevmode& d) { return d.pub.dmPaperLength.get(); }, 2970},
      {"copies 0", Init("k:JobCopiesAllDocuments", "0"), [](const DriverDevmode& d) { return d.pub.dmCopies.get(); }, 1},
      {"copies 5000", Init("k:JobCopiesAllDocuments", "5000"), [](const DriverDevmode& d) { return d.pub.dmCopies.get(); }, 999},
      {"copies 70000", Init("k:JobCopiesAllDocuments", "70000"), [](const DriverDevmode& d) { return d.pub.dmCopies.get(); }, 999},
      {"copies text", Init("k:JobCopiesAllDocuments", "many"), [](const DriverDevmode& d) { return d.pub.dmCopies.get(); }, -32768},
      {"scale 10", Init("k:PageScalingScale", "10"), [](const DriverDevmode& d) { return d.pub.dmScale.get(); }, 25},
      {"scale 1000", Init("k:PageScalingScale", "1000"), [](const DriverDevmode& d) { return d.pub.dmScale.get(); }, 400},
      {"tray by another prefix", Feature("k:JobInputBin", "dev:User0000000259"), [](const DriverDevmode& d) { return d.pub.dmDefaultSource.get(); }, 259},
      {"unknown tray", Feature("k:JobInputBin", "k:Tractor"), [](const DriverDevmode& d) { return d.pub.dmDefaultSource.get(); }, 7},
      {"foreign namespace", "<f:Feature xmlns:o=\"urn:other\" name=\"o:JobInputBin\"><f:Option name=\"k:Manual\"/></f:Feature>",
       [](const DriverDevmode& d) { return d.pub.dmDefaultSource.get(); }, -32768},
      {"first of two", Feature("k:JobInputBin", "k:Manual") + Feature("k:JobInputBin", "dev:Upper"),
       [](const DriverDevmode& d) { return d.pub.dmDefaultSource.get(); }, 4},
      {"media type", Feature("k:PageMediaType", "dev:LabelHeavy"), [](const DriverDevmode& d) { return SHORT{d.mediaType}; }, 10},
      {"unknown media type", Feature("k:PageMediaType", "k:Cardboard"), [](const DriverDevmode& d) { return SHORT{d.mediaType}; }, 0},
      {"duplex", Feature("k:JobDuplexAllDocumentsContiguously", "k:TwoSidedShortEdge"), [](const DriverDevmode& d) { return d.pub.dmDuplex.get(); }, 3},
      {"unknown duplex", Feature("k:JobDuplexAllDocumentsContiguously", "k:Sometimes"), [](const DriverDevmode& d) { return d.pub.dmDuplex.get(); }, -32768},
      {"row no slot holds", Feature("k:PageResolution", "dev:X0600Y0600L32"), [](const DriverDevmode& d) { return d.pub.dmPrintQuality.get(); }, -3},
      {"row 3", Feature("k:PageResolution", "dev:X0600Y0600L4"), [](const DriverDevmode& d) { return d.pub.dmPrintQuality.get(); }, -4},
      {"row of slot 3", Feature("k:PageResolution", "dev:X0300Y0300L2"), [](const DriverDevmode& d) { return d.pub.dmPrintQuality.get(); }, -1},
      {"collated", Feature("k:JobCollateAllDocuments", "k:Collated"), [](const DriverDevmode& d) { return d.driverCollate.get(); }, 1},
      {"landscape", Feature("k:PageOrientation", "k:Landscape"), [](const DriverDevmode& d) { return d.pub.dmOrientation.get(); }, 2},
      // The DEVMODE has one landscape and one grey: the public keywords' other ones are those.
      {"reverse landscape", Feature("k:PageOrientation", "k:ReverseLandscape"), [](const DriverDevmode& d) { return d.pub.dmOrientation.get(); }, 2},
      {"reverse portrait", Feature("k:PageOrientation", "k:ReversePortrait"), [](const DriverDevmode& d) { return d.pub.dmOrientation.get(); }, 1},
      {"grayscale", Feature("k:PageOutputColor", "k:Grayscale"), [](const DriverDevmode& d) { return d.pub.dmColor.get(); }, 1},
      {"monochrome", Feature("k:PageOutputColor", "k:Monochrome"), [](const DriverDevmode& d) { return d.pub.dmColor.get(); }, 1},
      {"scaling none", Feature("k:PageScaling", "k:None") + Init("k:PageScalingScale", "150"), [](const DriverDevmode& d) { return d.pub.dmScale.get(); }, 100},
      {"scaling custom", Feature("k:PageScaling", "k:CustomSquare") + Init("k:PageScalingScale", "150"), [](const DriverDevmode& d) { return d.pub.dmScale.get(); }, 150},
      // A paper name of no row is the model's paper of the option's size, else the custom size.
      {"unknown name, A3 size", paper("k:ISOA3Extra", Scored("k:MediaSizeWidth", "297000") + Scored("k:MediaSizeHeight", "420000")),
       [](const DriverDevmode& d) { return d.pub.dmPaperSize.get(); }, 8},
      {"nameless A4", "<f:Feature name=\"k:PageMediaSize\"><f:Option>" + Scored("k:MediaSizeWidth", "210000") +
                          Scored("k:MediaSizeHeight", "297000") + "</f:Option></f:Feature>",
       [](const DriverDevmode& d) { return d.pub.dmPaperSize.get(); }, 9},
      {"unknown name, B5 envelope", paper("k:ISOB5Envelope", Scored("k:MediaSizeWidth", "176000") + Scored("k:MediaSizeHeight", "250000")),
       [](const DriverDevmode& d) { return d.pub.dmPaperSize.get(); }, 256},
      {"unknown name, B5 envelope size kept", paper("k:ISOB5Envelope", Scored("k:MediaSizeWidth", "176000") + Scored("k:MediaSizeHeight", "250000")),
       [](const DriverDevmode& d) { return d.pub.dmPaperWidth.get(); }, 1760},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DriverDevmode in = base;
    // Every field a case reads starts away from what the ticket could set.
    in.pub.dmPaperSize.set(9);
    // 1234 is none of the sizes the cases expect (2100, 2970, 1760), so a size kept from the input
    // cannot pass for one read from the ticket.
    in.pub.dmPaperWidth.set(1234);
    in.pub.dmPaperLength.set(1234);
    // 42 copies, and the scale of 77 below, lie inside the permitted ranges. An untouched field
    // thus looks different from one clamped to 1, 999, 25 or 400.
    in.pub.dmCopies.set(42);
    in.pub.dmScale.set(77);
    in.pub.dmDefaultSource.set(257);
    in.pub.dmDuplex.set(2);
    in.pub.dmPrintQuality.set(600);
    in.pub.dmOrientation.set(2);
    in.pub.dmColor.set(2);
    in.mediaType = 5;
    in.driverCollate.set(0);
    const DriverDevmode out = ToDevmode(p.Get(), Ticket(c.body), in);
    // For a case marked as unchanged the expectation is read from the input record with the same
    // accessor: "width negative" must still show 1234.
    const SHORT expected = c.expected == -32768 ? c.field(in) : c.expected;
    EXPECT_EQ(c.field(out), expected);
  }
  // A ticket without any feature gives the input back, byte for byte.
  const DriverDevmode same = ToDevmode(p.Get(), Ticket(""), base);
  // Compares the entire record, private part included, so a conversion that rebuilt the DEVMODE
  // field by field and lost a single byte would be noticed.
  EXPECT_EQ(std::memcmp(&same, &base, kDriverDevmodeSize), 0);
}

TEST_F(ProviderTest, SnapshotsMergeWholeAndExplicitFeaturesWin) {
  ComPtr<IPrintTicketProvider> p = Bound();
  const DriverDevmode base = Defaults();
  DriverDevmode snap = base;
  snap.pub.dmOrientation.set(2);
  snap.pub.dmCopies.set(17);
  // Encodes a record as the text of the snapshot parameter. With wrap 0 the loop condition is
  // false at once, which it must be, since a step of 0 would never end. With 76, the 5900
  // characters of a full record become 78 lines, the last one of 48 characters, each followed by a
  // line break.
  auto snapshot = [](const BYTE* bytes, size_t size, size_t wrap) {
    std::u16string text = printschema::Base64EncodeW(bytes, size);
    std::u16string broken;
    for (size_t i = 0; wrap && i < text.size(); i += wrap) broken += text.substr(i, wrap) + u"\r\n";
    return Init("dev:PageDevmodeSnapshot", ze::Utf16ToUtf8(wrap ? broken : text), "s:string");
  };
  // The input disagrees with the snapshot in both fields, so a 2 or a 17 in the result can only
  // have come out of the snapshot.
  DriverDevmode in = base;
  in.pub.dmOrientation.set(1);
  in.pub.dmCopies.set(1);
  // Taken whole, lines broken every 76 characters or not.
  for (size_t wrap : {0u, 76u}) {
    DriverDevmode out = ToDevmode(p.Get(), Ticket(snapshot(snap.bytes(), kDriverDevmodeSize, wrap)), in);
    EXPECT_EQ(out.pub.dmOrientation.get(), 2) << wrap;
    EXPECT_EQ(out.pub.dmCopies.get(), 17) << wrap;
  }
  // A disagreeing PageOrientation wins.
  DriverDevmode out = ToDevmode(p.Get(), Ticket(snapshot(snap.bytes(), kDriverDevmodeSize, 0) +
                                                Feature("k:PageOrientation", "k:Portrait")), in);
  // Only the setting named by a feature is overridden. The copies have no entry of their own in
  // this ticket and keep the snapshot's 17.
  EXPECT_EQ(out.pub.dmOrientation.get(), 1);
  EXPECT_EQ(out.pub.dmCopies.get(), 17);
  // Shorter than a whole DEVMODE: skipped.
  out = ToDevmode(p.Get(), Ticket(snapshot(snap.bytes(), kDriverDevmodeSize - 1, 0)), in);
  // 4423 bytes encode to 5900 characters just as 4424 do, because base64 rounds up to groups of
  // three bytes. The missing byte shows only in the decoded length, so the length of the text
  // cannot decide this.
  EXPECT_EQ(out.pub.dmCopies.get(), 1);
  // A header claiming more than the snapshot holds is read within its 4424 bytes.
  DriverDevmode liar = snap;
  liar.pub.dmDriverExtra.set(60000);
  out = ToDevmode(p.Get(), Ticket(snapshot(liar.bytes(), kDriverDevmodeSize, 0)), in);
  // The exaggerated size does not disqualify the snapshot: its settings are still merged, unlike
  // those of the record that was one byte short.
  EXPECT_EQ(out.pub.dmCopies.get(), 17);
  // Not base64 at all: characters read as zero, a record without a usable header.
  out = ToDevmode(p.Get(), Ticket(Init("dev:PageDevmodeSnapshot", std::string(5900, '*'), "s:string")), in);
  // The 5900 asterisks have exactly the text length of a full record, so this snapshot cannot be
  // turned down for its length. The input's single copy must survive.
  EXPECT_EQ(out.pub.dmCopies.get(), 1);
}

TEST_F(ProviderTest, CapabilitiesFollowTheTicketsPaper) {
  ComPtr<IPrintTicketProvider> p = Bound();
  // Returns the imageable size as "width x height" in microns. A failed request yields an empty
  // string, which keeps the null document from being read and makes the caller's comparison fail
  // too.
  auto imageable = [&](IXMLDOMDocument2* ticket) {
    ComPtr<IXMLDOMDocument2> caps;
    EXPECT_EQ(p->GetPrintCapabilities(ticket, caps.ReleaseAndGetAddressOf()), S_OK);
    if (!caps) return std::string();
    const std::string size = "/psf:PrintCapabilities/psf:Property[@name='psk:PageImageableSize']/psf:Property";
    return Text(caps.Get(), size + "[@name='psk:ImageableSizeWidth']/psf:Value") + " x " +
           Text(caps.Get(), size + "[@name='psk:ImageableSizeHeight']/psf:Value");
  };
  // The expected size comes from the printer's defaults rather than from fixed numbers. DEVMODE
  // sizes are tenths of a millimetre, hence the factor 100, and the multiplication is done in int,
  // so a SHORT of 2970 does not overflow on its way to 297000.
  const DriverDevmode bound = Defaults();
  const std::string boundPaper = std::to_string(bound.pub.dmPaperWidth.get() * 100) + " x " +
                                 std::to_string(bound.pub.dmPaperLength.get() * 100);
  EXPECT_EQ(imageable(nullptr), boundPaper);
  ComPtr<IXMLDOMDocument2> a4 = Parse(Ticket(Feature("k:PageMediaSize", "k:ISOA4", Scored("k:MediaSizeWidth", "210000") +
                                                                                       Scored("k:MediaSizeHeight", "297000")) +
                                             Feature("k:PageOrientation", "k:Landscape")));
  // The option gives 210000 by 297000, and the landscape feature of the same ticket swaps the two.
  EXPECT_EQ(imageable(a4.Get()), "297000 x 210000");
  // A size the model does not give that paper: the candidate instead.
  ComPtr<IXMLDOMDocument2> odd = Parse(Ticket(Feature("k:PageMediaSize", "k:ISOA4", Scored("k:MediaSizeWidth", "200000") +
                                                                                        Scored("k:MediaSizeHeight", "297000"))));
  // The name ISOA4 alone is not enough: with a width of 200000 instead of 210000 the ticket's
  // paper is dropped and the bound paper is reported.
  EXPECT_EQ(imageable(odd.Get()), boundPaper);
  // A later request without a ticket is not held to the earlier ticket.
  EXPECT_EQ(imageable(nullptr), boundPaper);
}

TEST_F(ProviderTest, BindingTakesTheUsersDevmodeIntoTheSnapshot) {
  DriverDevmode user = Defaults();
  user.pub.dmCopies.set(5);
  user.pub.dmOrientation.set(2);
  PRINTER_INFO_9W info{&user.pub};
  // Level 9 is the per-user DEVMODE. It is stored before Bound is called because the bind is
  // expected to pick it up; 5 copies and landscape then mark the record as the user's.
  ASSERT_TRUE(SetPrinterW(printer_, 9, reinterpret_cast<LPBYTE>(&info), 0));
  ComPtr<IPrintTicketProvider> p = Bound();
  ComPtr<IXMLDOMDocument2> caps;
  ASSERT_EQ(p->GetPrintCapabilities(nullptr, caps.ReleaseAndGetAddressOf()), S_OK);
  const std::string text = Text(caps.Get(),
      "/psf:PrintCapabilities/psf:ParameterDef[@name='ns0000:PageDevmodeSnapshot']/psf:Property[@name='psf:DefaultValue']/psf:Value");
  // A whole record of 4424 bytes fills 1475 groups of three, the last one padded, and each group
  // takes four characters: 5900 in all, without line breaks.
  ASSERT_EQ(text.size(), 5900u);
  const std::u16string wide = ze::Utf8ToUtf16(text);
  DriverDevmode snapshot{};
  // Passes the room in the buffer in and receives the number of bytes decoded, which is why it is
  // set before the call and checked again after it.
  DWORD n = kDriverDevmodeSize;
  ASSERT_EQ(printschema::Base64DecodeW(wide.c_str(), static_cast<DWORD>(wide.size()), snapshot.bytes(), &n), S_OK);
  ASSERT_EQ(n, kDriverDevmodeSize);
  EXPECT_EQ(snapshot.pub.dmCopies.get(), 5);
  EXPECT_EQ(snapshot.pub.dmOrientation.get(), 2);
  // The installed options of the printer, not of the stored record.
  EXPECT_EQ(snapshot.installedOptions.get(), user.installedOptions.get());
  std::u16string device;
  for (size_t i = 0; i < snapshot.pub.dmDeviceName.length(); ++i) device += snapshot.pub.dmDeviceName.at(i);
  EXPECT_EQ(device, kName);
  // Landscape: the imageable size is the bound paper turned.
  const std::string size = "/psf:PrintCapabilities/psf:Property[@name='psk:PageImageableSize']/psf:Property";
  // The width reported for landscape is the paper's length: a dmPaperLength of 2970 would appear
  // as 297000.
  EXPECT_EQ(Text(caps.Get(), size + "[@name='psk:ImageableSizeWidth']/psf:Value"),
            std::to_string(user.pub.dmPaperLength.get() * 100));
  // The printer handle is shared by the suite, so the user's record is replaced by a null one.
  // Otherwise a later bind would start from landscape and 5 copies, and the expectations built on
  // the defaults would no longer hold.
  PRINTER_INFO_9W none{nullptr};
  SetPrinterW(printer_, 9, reinterpret_cast<LPBYTE>(&none), 0);
}

}  // namespace

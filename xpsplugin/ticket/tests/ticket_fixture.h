/*
 * Binds ticket providers to registered fixture printers and feeds them XML documents and DEVMODEs,
 * so a test can convert both ways and read the result as text. A test calls Bind first: it
 * registers the printer, writes the installed options if given, binds a new provider and hands it
 * the shared core_. Default then builds a DEVMODE through that provider's printer handle, and
 * ToTicket and FromTicket carry it to a ticket and back. The string helpers build the core
 * driver's documents and pass results to shell tools. Providers collect in providers_ until
 * TearDown releases them.
 */
#pragma once
// The provider bound to a fixture printer, with a print core that makes
// its XML objects, and DEVMODEs of the printer's defaults.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

#include "driver/common/printschema/tests/ticket_fixture.h"
#include "platform/com/com.h"
#include "platform/strings/wide.h"
#include "xpsplugin/devmode/xps_devmode.h"
#include "xpsplugin/modeldata/tests/xps_fixture.h"
#include "xpsplugin/ticket/xps_pt_provider.h"

namespace ze::testing {

// The print core's helper: namespace managers and nothing else.
class FakeCore final : public IPrintCoreHelperUni {
 public:
  // With uni false the same object denies IPrintCoreHelperUni and still answers as
  // IPrintCoreHelper, so a test can offer a print core that lacks the wider interface.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    if (IsEqualIID(riid, IUnknown::iid) || IsEqualIID(riid, IPrintCoreHelper::iid) ||
        (uni && IsEqualIID(riid, IPrintCoreHelperUni::iid))) {
      *ppv = static_cast<IPrintCoreHelperUni*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
  // Counts without deleting: the object is a fixture member or a local, so its lifetime does not
  // depend on the count.
  ULONG STDMETHODCALLTYPE Release() override { return --refs; }
  HRESULT STDMETHODCALLTYPE CreateInstanceOfMSXMLObject(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID riid,
                                                        void** object) override {
    // Counted before the arguments are checked, so refused requests count too.
    ++made;
    if (!IsEqualGUID(clsid, CLSID_MXNamespaceManager60) || outer || context != 0) return E_INVALIDARG;
    return ZeCreateNamespaceManager(riid, object);
  }
  ULONG refs = 1;
  int made = 0;
  bool uni = true;
};

// A public DEVMODE with the plug-in's part right behind it.
struct XpsDevmode {
  DEVMODEW pub{};
  OemDevmodePart part{};
  OEMDMPARAM Param(HANDLE printer) {
    OEMDMPARAM p{};
    p.cbSize = sizeof p;
    p.hPrinter = printer;
    // In and out share one buffer, so building defaults or validating through the result changes
    // this object in place. The object must outlive the OEMDMPARAM.
    p.pPublicDMIn = p.pPublicDMOut = &pub;
    p.pOEMDMIn = p.pOEMDMOut = &part;
    p.cbBufSize = sizeof part;
    return p;
  }
};

inline std::string XmlOf(IXMLDOMDocument2* doc) {
  ZeBstr xml;
  doc->get_xml(xml.ReleaseAndGetAddressOf());
  return ze::Utf16ToUtf8(std::u16string_view(xml.Get(), SysStringLen(xml.Get())));
}

constexpr char kPsfUri[] = "http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework";
constexpr char kPskUri[] = "http://schemas.microsoft.com/windows/2003/08/printing/printschemakeywords";
constexpr char kPrivUri[] = "http://schemas.zep-printing.com/print/2008/03/xps";

// What the core driver hands over: its own features, in prefixes of its own.
inline std::string CoreTicket(const std::string& body = "", const std::string& root = "PrintTicket") {
  return std::string("<psf:") + root + " xmlns:psf=\"" + kPsfUri + "\" xmlns:psk=\"" + kPskUri +
         "\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
         "version=\"1\">" + body + "</psf:" + root + ">";
}

// Runs a shell command on a file holding `xml`; its standard output.
inline std::string ShellOn(const std::string& xml, const std::string& command, int* status = nullptr) {
  char path[] = "/tmp/ze_xps_ticket_XXXXXX";
  const int fd = mkstemp(path);
  EXPECT_GE(fd, 0);
  close(fd);
  // The temporary stream closes at the end of the statement, so the text is in the file before the
  // command opens it.
  std::ofstream(path) << xml;
  const std::string full = command + " '" + path + "' 2>&1";
  FILE* pipe = popen(full.c_str(), "r");
  std::string out;
  char buffer[4096];
  size_t n;
  while (pipe && (n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  // The raw wait status: 0 for a command that exits with 0, -1 when the pipe did not open.
  const int rc = pipe ? pclose(pipe) : -1;
  if (status) *status = rc;
  std::remove(path);
  return out;
}

inline bool HaveXmllint() { return std::system("command -v xmllint >/dev/null 2>&1") == 0; }

class XpsTicketTest : public XpsTest {
 protected:
  void TearDown() override {
    for (OemPtProvider* p : providers_) p->Release();
    XpsTest::TearDown();
  }
  // With `device` (0x1 finisher, 0x8 duplex unit) and `source` (trays, 0x100
  // the feeder) as the printer's installed options; -1 leaves the defaults.
  OemPtProvider* Bind(const std::string& printer, int device = -1, int source = -1) {
    HANDLE& h = printers_[printer];
    if (!h) h = Register(printer);
    if (device >= 0) {
      XpsDeviceOptions o{};
      // Read first, so that options not set here keep their values.
      XpsReadDeviceOptions(h, &o, nullptr);
      o.deviceOption = static_cast<WORD>(device);
      // Once `device` is given, a `source` of -1 writes 0 instead of leaving the default.
      o.sourceOption = static_cast<WORD>(source < 0 ? 0 : source);
      XpsWriteDeviceOptions(h, &o);
    }
    OemPtProvider* p = OemPtProvider::Create();
    providers_.push_back(p);
    OEMPTOPTS options = 0;
    INT count = 0;
    BSTR* names = nullptr;
    EXPECT_EQ(p->BindPrinter(h, 1, &options, &count, &names), S_OK);
    EXPECT_EQ(count, 1);
    if (names) {
      SysFreeString(names[0]);
      CoTaskMemFree(names);
    }
    EXPECT_EQ(p->PublishPrintTicketHelperInterface(&core_), S_OK);
    return p;
  }
  XpsDevmode Default(OemPtProvider* p) {
    XpsDevmode d;
    d.pub.dmSize.set(sizeof(DEVMODEW));
    d.pub.dmDriverExtra.set(sizeof(OemDevmodePart));
    const OEMDMPARAM param = d.Param(p->printer);
    EXPECT_TRUE(BuildDefaultOemDevmode(&param));
    return d;
  }
  std::string ToTicket(OemPtProvider* p, XpsDevmode& d, const std::string& core = CoreTicket(), HRESULT* result = nullptr) {
    auto doc = Parse(core);
    const HRESULT hr = p->ConvertDevModeToPrintTicket(sizeof d, &d.pub, sizeof d.part, &d.part, doc.Get());
    // With `result` the caller judges the code, S_FALSE or a failure included; without it a
    // failure fails the test.
    if (result) *result = hr;
    else EXPECT_TRUE(SUCCEEDED(hr)) << std::hex << hr;
    return XmlOf(doc.Get());
  }
  HRESULT FromTicket(OemPtProvider* p, const std::string& xml, XpsDevmode& d) {
    auto doc = Parse(xml);
    return p->ConvertPrintTicketToDevMode(doc.Get(), sizeof d, &d.pub, sizeof d.part, &d.part);
  }
  FakeCore core_;
  std::map<std::string, HANDLE> printers_;
  std::vector<OemPtProvider*> providers_;
};

}  // namespace ze::testing

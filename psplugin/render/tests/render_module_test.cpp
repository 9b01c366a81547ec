// The rendering plug-in module through its exports, as the driver loads it:
// the class factory and object, the hooks, and the job state of each PDEV.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "platform/com/com.h"
#include "platform/files/paths.h"
#include "platform/module/module.h"
#include "platform/oemplugin/oem_ps.h"
#include "platform/spooler/jobs.h"
#include "platform/spooler/spooler.h"
#include "platform/strings/locale.h"
#include "platform/ui/controls.h"
#include "platform/ui/input_method.h"
#include "platform/ui/message_box.h"
#include "psplugin/common/ps_oem_devmode.h"

namespace {

using GetClassObjectFn = HRESULT (*)(REFCLSID, REFIID, void**);
using CanUnloadFn = HRESULT (*)();

// The driver's callback interface: feature selections from a table, every
// write kept (or cut to `take` bytes).
class FakeDriver final : public IPrintOemDriverPS {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    // With refuse set even IUnknown is turned down, which lets a test see how the plug-in takes a
    // driver without the interface.
    if (refuse || !(IsEqualIID(riid, IUnknown::iid) || IsEqualIID(riid, IPrintOemDriverPS::iid))) {
      *ppv = nullptr;
      return E_NOINTERFACE;
    }
    *ppv = static_cast<IPrintOemDriverPS*>(this);
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
  // Only counts and never deletes, because the tests keep this object on the stack. The count
  // starts at 1 for that owner, so 2 means that the plug-in holds one reference.
  ULONG STDMETHODCALLTYPE Release() override { return --refs; }
  HRESULT STDMETHODCALLTYPE DrvGetDriverSetting(PVOID, LPCSTR feature, PVOID out, DWORD size, PDWORD needed,
                                                PDWORD) override {
    // A value below 0x10000 is a number passed in place of a string pointer. It must be caught
    // before the map lookup, which would read it as text.
    if (reinterpret_cast<ULONG_PTR>(feature) < 0x10000) {
      if (size < 4) return E_FAIL;
      std::memcpy(out, &dialect, 4);
      *needed = 4;
      return S_OK;
    }
    auto f = features.find(feature);
    // The terminator has to fit too: "True" needs a size of at least 5. An unknown feature and a
    // short buffer fail alike.
    if (f == features.end() || f->second.size() + 1 > size) return E_FAIL;
    std::memcpy(out, f->second.c_str(), f->second.size() + 1);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DrvWriteSpoolBuf(PDEVOBJ, PVOID buffer, DWORD size, DWORD* result) override {
    // A cut write still returns S_OK, so the caller can notice it only by comparing the count in
    // result with the size it asked for.
    const DWORD n = take < size ? take : size;
    written.append(static_cast<const char*>(buffer), n);
    *result = n;
    return S_OK;
  }
  std::map<std::string, std::string> features;
  DWORD dialect = 0;
  DWORD take = ~0u;
  bool refuse = false;
  ULONG refs = 1;
  std::string written;
};

// The driver functions below are plain function pointers without a context, so they log to a
// global. A test that compares the log clears it first.
std::vector<std::string> g_calls;
BOOL WINAPI DriverStartDoc(SURFOBJ*, LPWSTR, DWORD id) {
  g_calls.push_back("StartDoc " + std::to_string(id));
  return TRUE;
}
BOOL WINAPI DriverSendPage(SURFOBJ*) {
  g_calls.push_back("SendPage");
  return TRUE;
}
// Both casts go through void (*)(), the type GCC accepts for any function pointer without a cast
// warning. The result may be called only after a cast back to the function's real type.
template <typename F>
PFN Fn(F f) {
  return reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(f));
}
// F must be the type that belongs to the hook's index, as nothing checks it.
template <typename F>
F As(PFN f) {
  return reinterpret_cast<F>(reinterpret_cast<void (*)()>(f));
}

class RenderModule : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/ze_ps_module_XXXXXX";
    root_ = mkdtemp(tmpl);
    // The root is set before the module loads, so whatever the module looks up from then on is
    // under the temporary folder.
    ze::files::SetMachineRoot(root_.c_str());
    module_ = LoadLibraryW(u"Zew_d04E.dll");
    ASSERT_TRUE(module_);
    getClass_ = reinterpret_cast<GetClassObjectFn>(GetProcAddress(module_, "DllGetClassObject"));
    canUnload_ = reinterpret_cast<CanUnloadFn>(GetProcAddress(module_, "DllCanUnloadNow"));
    ASSERT_TRUE(getClass_ && canUnload_);
  }
  // Runs after the test body, so a test has to disable its PDEVs and release its plug-in itself,
  // while the module's code is still loaded.
  void TearDown() override {
    if (printer_) ClosePrinter(printer_);
    FreeLibrary(module_);
    ze::files::SetMachineRoot(nullptr);
    std::filesystem::remove_all(root_);
  }
  // Takes a full path and creates the missing folders, so a test can write a printer's files in
  // any order.
  void Put(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
  // Lays out the printer P1 with its driver files and opens it. It has to run before Enable, which
  // copies the handle into the device object. A failed ASSERT here leaves only this helper, not
  // the test that called it.
  void MakePrinter() {
    const std::string dir = root_ + "/printers/P1";
    Put(dir + "/printer.ini", "[Printer]\nDriverName=ZE Colour PS\n[Driver]\nName=ZE Colour PS\n"
                              "DependentFiles=ZEPS.INI;ZEPS.CAP\n");
    Put(dir + "/driver/ZEPS.INI", "[OEMFiles]\nOEMConfigFile1=Zew_r04I.dll\n");
    Put(dir + "/driver/ZEPS.CAP", "[Capability]\nZE Colour PS=C750\n");
    // OpenPrinterW takes a pointer to writable characters, hence a string object and data()
    // instead of a literal.
    std::u16string name = u"P1";
    ASSERT_TRUE(OpenPrinterW(name.data(), &printer_, nullptr));
  }
  // The caller owns the one reference returned. The factory is released at once, since the object
  // does not depend on it. EXPECT is used because ASSERT cannot return from a function with a
  // result.
  IPrintOemPS2* Create() {
    IClassFactory* factory = nullptr;
    EXPECT_EQ(getClass_(CLSID_OEMRENDER, IClassFactory::iid, reinterpret_cast<void**>(&factory)), S_OK);
    IPrintOemPS2* plugin = nullptr;
    EXPECT_EQ(factory->CreateInstance(nullptr, IPrintOemPS2::iid, reinterpret_cast<void**>(&plugin)), S_OK);
    factory->Release();
    return plugin;
  }

  // One PDEV of the plug-in over a device object of its own.
  struct Device {
    // The device object points at its sibling members, so a Device must not be copied or moved;
    // the tests pass it by reference. Fields of the part can be changed at any time, and the
    // plug-in sees them through pOEMDM.
    DEVMODEW pub{};
    PsOemDevmode part{};
    DEVOBJ devobj{};
    SURFOBJ surface{};
    Device() {
      SetPsOemHeader(part);
      WritePsResetSet(part);
      devobj.pPublicDM = &pub;
      devobj.pOEMDM = &part;
      // A hook gets only the surface, and this link is its way back to the device object and the
      // plug-in's state there.
      surface.dhpdev = reinterpret_cast<DHPDEV>(&devobj);
      surface.iType = STYPE_DEVICE;
    }
  };
  void Enable(IPrintOemPS2* plugin, Device& d) {
    // The driver offers just these two functions. Any other hook finds nothing to pass its call on
    // to, which a later test relies on.
    DRVFN fns[] = {{INDEX_DrvStartDoc, Fn(DriverStartDoc)}, {INDEX_DrvSendPage, Fn(DriverSendPage)}};
    DRVENABLEDATA driver{0x30000, 2, fns};
    GDIINFO gdi{};
    DEVINFO dev{};
    d.devobj.hPrinter = printer_;
    // The last argument receives the plug-in's own state for this device. Each Device has its own
    // slot, so two of them can be enabled side by side.
    ASSERT_EQ(plugin->EnablePDEV(&d.devobj, nullptr, 0, nullptr, sizeof gdi, &gdi, sizeof dev, &dev, &driver,
                                 &d.devobj.pdevOEM),
              S_OK);
  }
  // Asks the plug-in for its table anew and searches it by index. It gives null for an index that
  // is not hooked, and the callers do not check for that.
  PFN Hook(IPrintOemPS2* plugin, ULONG index) {
    DRVENABLEDATA hooks{};
    plugin->EnableDriver(PRINTER_OEMINTF_VERSION, sizeof hooks, &hooks);
    for (ULONG i = 0; i < hooks.c; ++i)
      if (hooks.pdrvfn[i].iFunc == index) return hooks.pdrvfn[i].pfn;
    return nullptr;
  }

  std::string root_;
  HMODULE module_ = nullptr;
  HANDLE printer_ = nullptr;
  GetClassObjectFn getClass_ = nullptr;
  CanUnloadFn canUnload_ = nullptr;
};

TEST_F(RenderModule, FactoryAndObjectCounts) {
  // Starts out non-null, so the null check after the refused class proves that the call cleared
  // it.
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(getClass_(IClassFactory::iid, IClassFactory::iid, &out), CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(out, nullptr);
  IClassFactory* factory = nullptr;
  ASSERT_EQ(getClass_(CLSID_OEMRENDER, IClassFactory::iid, reinterpret_cast<void**>(&factory)), S_OK);
  FakeDriver outer;
  EXPECT_EQ(factory->CreateInstance(&outer, IUnknown::iid, &out), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(factory->CreateInstance(nullptr, IClassFactory::iid, &out), E_NOINTERFACE);
  // The factory is still held at this point, so its reference alone does not keep the module
  // loaded; only live objects and LockServer do.
  EXPECT_EQ(canUnload_(), S_OK);  // neither refused object is left

  IPrintOemPS* first = nullptr;
  ASSERT_EQ(factory->CreateInstance(nullptr, IPrintOemPS::iid, reinterpret_cast<void**>(&first)), S_OK);
  EXPECT_EQ(canUnload_(), S_FALSE);
  IPrintOemPS2* second = nullptr;
  // Both pointers lead to one object with one count: it stands at 2 here, so the releases return 1
  // and then 0.
  ASSERT_EQ(first->QueryInterface(IPrintOemPS2::iid, reinterpret_cast<void**>(&second)), S_OK);
  EXPECT_EQ(second->Release(), 1u);
  EXPECT_EQ(first->Release(), 0u);
  EXPECT_EQ(canUnload_(), S_OK);
  // A lock keeps the module in use although no object exists.
  factory->LockServer(TRUE);
  EXPECT_EQ(canUnload_(), S_FALSE);
  factory->LockServer(FALSE);
  EXPECT_EQ(canUnload_(), S_OK);
  factory->Release();
}

TEST_F(RenderModule, GetInfoModes) {
  IPrintOemPS2* plugin = Create();
  struct Row {
    DWORD mode;
    DWORD size;
    HRESULT result;
    DWORD needed;
    DWORD error;
  };
  // A signature buffer of 3 bytes fails but still reports the 4 it needs. Publisher info fails
  // even with 64 bytes, reports 8 and leaves the last error alone. A mode that is not supported
  // needs 0 and sets an error.
  const Row rows[] = {
      {OEMGI_GETSIGNATURE, 4, S_OK, 4, 0},
      {OEMGI_GETVERSION, 8, S_OK, 4, 0},
      {OEMGI_GETSIGNATURE, 3, E_FAIL, 4, ERROR_INSUFFICIENT_BUFFER},
      {OEMGI_GETPUBLISHERINFO, 64, E_FAIL, 8, 0},
      {OEMGI_GETINTERFACEVERSION, 4, E_FAIL, 0, ERROR_INVALID_PARAMETER},
  };
  for (const Row& row : rows) {
    BYTE buffer[64] = {};
    DWORD needed = 0;
    // Cleared for each row, so that a 0 afterwards means the call set no error, and an error from
    // the row before cannot pass for a new one.
    SetLastError(0);
    EXPECT_EQ(plugin->GetInfo(row.mode, buffer, row.size, &needed), row.result) << row.mode;
    EXPECT_EQ(needed, row.needed) << row.mode;
    EXPECT_EQ(GetLastError(), row.error) << row.mode;
    // The signature is compared as the four bytes "0002" and the version as a little-endian 1. In
    // the other rows the buffer must still hold its zeros.
    const BYTE* expected = row.mode == OEMGI_GETSIGNATURE && row.result == S_OK ? reinterpret_cast<const BYTE*>("0002")
                           : row.mode == OEMGI_GETVERSION                     ? reinterpret_cast<const BYTE*>("\1\0\0\0")
                                                                              : reinterpret_cast<const BYTE*>("\0\0\0\0");
    EXPECT_EQ(std::memcmp(buffer, expected, 4), 0) << row.mode;  // the publisher info is never filled
  }
  BYTE buffer[4];
  // The buffer is large enough here; the missing pointer for the needed size is enough to fail the
  // call.
  EXPECT_EQ(plugin->GetInfo(OEMGI_GETSIGNATURE, buffer, 4, nullptr), E_FAIL);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(plugin->GetPDEVAdjustment(nullptr, 0, nullptr, 0, nullptr), E_NOTIMPL);
  plugin->Release();
}

TEST_F(RenderModule, HookTableAndTheDriverInterface) {
  IPrintOemPS2* plugin = Create();
  DRVENABLEDATA hooks{};
  ASSERT_EQ(plugin->EnableDriver(0x30000, sizeof hooks, &hooks), S_OK);
  EXPECT_EQ(hooks.iDriverVersion, PRINTER_OEMINTF_VERSION);
  // The expected function indexes in table order. Their order matters below, where entry 0 is
  // called as the brush hook, index 12.
  const ULONG order[] = {12, 19, 18, 20, 69, 70, 74, 71, 68, 23, 14, 15, 16, 33,
                         32, 24, 35, 34, 26, 27, 28, 53, 47, 37, 64, 65, 76};
  // Must stop the test on a mismatch, as the loop below reads 27 entries.
  ASSERT_EQ(hooks.c, 27u);
  for (ULONG i = 0; i < 27; ++i) EXPECT_EQ(hooks.pdrvfn[i].iFunc, order[i]) << i;
  // The brush hook answers alone; the driver's realisation is never called.
  EXPECT_TRUE(As<PFN_DrvRealizeBrush>(hooks.pdrvfn[0].pfn)(nullptr, nullptr, nullptr, nullptr, nullptr, 0));

  FakeDriver driver;
  driver.refuse = true;
  EXPECT_EQ(plugin->PublishDriverInterface(&driver), E_FAIL);
  driver.refuse = false;
  EXPECT_EQ(plugin->PublishDriverInterface(&driver), S_OK);
  EXPECT_EQ(driver.refs, 2u);
  EXPECT_EQ(plugin->PublishDriverInterface(&driver), S_OK);
  EXPECT_EQ(driver.refs, 2u);  // one reference held, however often it is published
  // The reference to the driver goes here, before the plug-in itself is released.
  plugin->DisableDriver();
  EXPECT_EQ(driver.refs, 1u);
  plugin->Release();
}

TEST_F(RenderModule, EachPdevKeepsItsOwnJobAndCollectsAgainAfterEachStream) {
  MakePrinter();
  IPrintOemPS2* plugin = Create();
  FakeDriver driver;
  ASSERT_EQ(plugin->PublishDriverInterface(&driver), S_OK);
  auto startDoc = As<PFN_DrvStartDoc>(Hook(plugin, INDEX_DrvStartDoc));
  Device a, b;
  Enable(plugin, a);
  Enable(plugin, b);
  const DWORD jobA = ze::spooler::AddJob(u"P1", u"Doc A"), jobB = ze::spooler::AddJob(u"P1", u"Doc B");
  g_calls.clear();
  // Both documents start before either stream begins. If the PDEVs shared their job state, the
  // header of the first would carry the name "Doc B".
  startDoc(&a.surface, nullptr, jobA);
  startDoc(&b.surface, nullptr, jobB);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"StartDoc " + std::to_string(jobA), "StartDoc " + std::to_string(jobB)}));
  // Returns just what this one injection point wrote, by emptying the driver's buffer first.
  auto header = [&](Device& d) {
    driver.written.clear();
    DWORD result = 0;
    EXPECT_EQ(plugin->Command(&d.devobj, PSINJECT_BEGINSTREAM, nullptr, 0, &result), S_OK);
    return driver.written;
  };
  // The PJL Universal Exit Language sequence, which makes the printer leave its current language
  // and listen for PJL.
  const std::string uel = "\x1B%-12345X";
  EXPECT_EQ(header(a), uel + "@PJL JOB NAME=\"Doc A\"\r\n@PJL ENTER LANGUAGE=POSTSCRIPT\n");
  EXPECT_EQ(header(b), uel + "@PJL JOB NAME=\"Doc B\"\r\n@PJL ENTER LANGUAGE=POSTSCRIPT\n");
  // A second document on the same PDEV, after its stream began: collected anew.
  const DWORD jobC = ze::spooler::AddJob(u"P1", u"Doc C");
  startDoc(&a.surface, nullptr, jobC);
  // Reading the header of the other PDEV as well shows that the new document changed only the
  // first.
  EXPECT_EQ(header(a), uel + "@PJL JOB NAME=\"Doc C\"\r\n@PJL ENTER LANGUAGE=POSTSCRIPT\n");
  EXPECT_EQ(header(b), uel + "@PJL JOB NAME=\"Doc B\"\r\n@PJL ENTER LANGUAGE=POSTSCRIPT\n");

  // A secure job without its PIN is cancelled: only that PDEV's job.
  driver.features = {{"ZEHDD", "True"}, {"ZEJob_Type", "Secure"}};
  // Drops the spooler calls recorded so far, so that the single call counted below must come from
  // the next command.
  ze::spooler::TakeSpoolerCalls();
  DWORD result = 0;
  // The part has no PIN, so the stream's start reports S_FALSE, cancels the job and writes no
  // password line.
  EXPECT_EQ(plugin->Command(&b.devobj, PSINJECT_BEGINSTREAM, nullptr, 0, &result), S_FALSE);
  auto calls = ze::spooler::TakeSpoolerCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].job_id, jobB);
  EXPECT_EQ(calls[0].command, JOB_CONTROL_CANCEL);
  EXPECT_EQ(driver.written.find("PASSWORD"), std::string::npos);
  plugin->DisablePDEV(&a.devobj);
  plugin->DisablePDEV(&b.devobj);
  plugin->DisableDriver();
  plugin->Release();
}

// The document's name goes out in the system's ANSI code page: German
// Windows writes 1252 bytes, whatever the user's own locale.
TEST_F(RenderModule, JobNameInTheSystemCodePage) {
  MakePrinter();
  IPrintOemPS2* plugin = Create();
  FakeDriver driver;
  ASSERT_EQ(plugin->PublishDriverInterface(&driver), S_OK);
  auto startDoc = As<PFN_DrvStartDoc>(Hook(plugin, INDEX_DrvStartDoc));
  Device d;
  Enable(plugin, d);
  // 1031 is German, with code page 1252, and 1041 is Japanese, with code page 932. As the two
  // differ, a conversion by the user's locale would show in the bytes.
  ASSERT_TRUE(ze::locale::SetSystemDefaultLocale(1031));
  ASSERT_TRUE(ze::locale::SetUserDefaultLocale(1041));
  startDoc(&d.surface, nullptr, ze::spooler::AddJob(u"P1", u"Gr\u00F6\u00DFe"));
  driver.written.clear();
  DWORD result = 0;
  EXPECT_EQ(plugin->Command(&d.devobj, PSINJECT_BEGINSTREAM, nullptr, 0, &result), S_OK);
  // Reset before the text is compared, once the command has used both settings.
  ze::locale::SetSystemDefaultLocale(0);
  ze::locale::SetUserDefaultLocale(0);
  // The literal is split after \xDF because a hex escape takes in every hex digit that follows,
  // and the "e" is one.
  EXPECT_EQ(driver.written, "\x1B%-12345X@PJL JOB NAME=\"Gr\xF6\xDF" "e\"\r\n@PJL ENTER LANGUAGE=POSTSCRIPT\n");
  plugin->DisablePDEV(&d.devobj);
  plugin->DisableDriver();
  plugin->Release();
}

TEST_F(RenderModule, InjectionResultsAndPageHooks) {
  MakePrinter();
  IPrintOemPS2* plugin = Create();
  FakeDriver driver;
  plugin->PublishDriverInterface(&driver);
  Device d;
  Enable(plugin, d);
  // A value other than 0, so that the later check shows that a successful command writes the
  // result.
  DWORD result = 7;
  // A job end the driver takes only in part fails; the point after it runs.
  driver.take = 10;
  // The job end is 19 bytes long and the driver takes 10. The write itself returns S_OK, so the
  // plug-in has to find the failure in the count.
  EXPECT_EQ(plugin->Command(&d.devobj, PSINJECT_ENDSTREAM, nullptr, 0, &result), S_FALSE);
  driver.take = ~0u;
  driver.written.clear();
  EXPECT_EQ(plugin->Command(&d.devobj, PSINJECT_ENDSTREAM, nullptr, 0, &result), S_OK);
  EXPECT_EQ(result, 0u);
  EXPECT_EQ(driver.written, std::string("\x1B%-12345X@PJL EOJ\r\n"));
  EXPECT_EQ(plugin->Command(&d.devobj, PSINJECT_PAGENUMBER, nullptr, 0, &result), S_OK);

  // The watermark's size is fitted on a copy; the part keeps its own.
  d.part.watermarkIndex.set(1);
  d.part.wmField1.set(48);
  d.part.fitToPaper.set(1);
  d.part.fitScale.set(500);
  d.part.wmFaceName.set(u"Courier");
  driver.written.clear();
  EXPECT_EQ(plugin->Command(&d.devobj, PSINJECT_BEGINPROLOG, nullptr, 0, &result), S_OK);
  // The size of 48 goes out as 24, half of it, at a fitScale of 500.
  EXPECT_NE(driver.written.find("() 24 /Courier "), std::string::npos) << driver.written;
  EXPECT_EQ(d.part.wmField1.get(), 48u);
  // A face that is not one name never goes in: the empty name goes in its
  // place, and none of the face's text.
  d.part.wmFaceName.set(u"Cour) pop (ier");
  driver.written.clear();
  EXPECT_EQ(plugin->Command(&d.devobj, PSINJECT_BEGINPROLOG, nullptr, 0, &result), S_OK);
  // The slash followed directly by a blank is PostScript's empty name, so the snippet keeps its
  // number of operands.
  EXPECT_NE(driver.written.find("() 24 / "), std::string::npos) << driver.written;
  EXPECT_EQ(driver.written.find("pop (ier"), std::string::npos) << driver.written;

  // A page end passes to the driver and adds nothing, whatever the surface.
  auto sendPage = As<PFN_DrvSendPage>(Hook(plugin, INDEX_DrvSendPage));
  driver.written.clear();
  g_calls.clear();
  d.surface.iType = STYPE_BITMAP;
  EXPECT_TRUE(sendPage(&d.surface));
  EXPECT_EQ(g_calls, std::vector<std::string>{"SendPage"});
  EXPECT_EQ(driver.written, "");
  // A hook the driver has no function for fails instead of calling nothing.
  auto startPage = As<PFN_DrvStartPage>(Hook(plugin, INDEX_DrvStartPage));
  // Enable's driver table has no DrvStartPage, so the hook is there but has nothing to call.
  EXPECT_FALSE(startPage(&d.surface));
  plugin->DisablePDEV(&d.devobj);
  plugin->DisableDriver();
  plugin->Release();
}

}  // namespace

#include <sstream>

#include "platform/spooler/doc_info.h"

namespace {

// Reads the spool file as raw bytes; a file that cannot be opened gives an empty string. The tests
// call it after EndDocPrinter, when the document is complete.
std::string SpoolBytes(DWORD spool_id) {
  std::ifstream f(ze::spooler::SpoolFilePath(spool_id), std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Without a card in the reader the printer is told at once that the job
// ends; the job is cancelled once and the rest of it goes nowhere, and the
// next job of the PDEV starts clean.
TEST_F(RenderModule, ACardJobWithoutACardEndsAtOnceAndIsCancelledOnce) {
  // The same printer as in MakePrinter, but its capability section also names a crypto and a card
  // library, and both are listed among the dependent files.
  const std::string dir = root_ + "/printers/P1";
  Put(dir + "/printer.ini", "[Printer]\nDriverName=ZE Colour PS\n[Driver]\nName=ZE Colour PS\n"
                            "DependentFiles=ZEPS.INI;ZEPS.CAP;ZECRYPT.DLL;ZECARD.DLL\n");
  Put(dir + "/driver/ZEPS.INI", "[OEMFiles]\nOEMConfigFile1=Zew_r04I.dll\n");
  Put(dir + "/driver/ZEPS.CAP", "[Capability]\nZE Colour PS=C750\n[C750]\nCryptoDll=ZECRYPT.DLL\nCARD_DLL=ZECARD.DLL\n");
  std::u16string name = u"P1";
  ASSERT_TRUE(OpenPrinterW(name.data(), &printer_, nullptr));
  IPrintOemPS2* plugin = Create();
  FakeDriver driver;
  plugin->PublishDriverInterface(&driver);
  Device d;
  Enable(plugin, d);
  auto startDoc = As<PFN_DrvStartDoc>(Hook(plugin, INDEX_DrvStartDoc));
  DOC_INFO_1W info{const_cast<LPWSTR>(u"card job"), nullptr, nullptr};
  // This number identifies the spool file, while the one from AddJob below goes to the start hook.
  // The cancel call must carry the latter.
  const DWORD spool = StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&info));
  ASSERT_NE(spool, 0u);
  const DWORD job = ze::spooler::AddJob(u"P1", u"card job");
  startDoc(&d.surface, nullptr, job);
  // Set after the document has started, so the plug-in can learn of these selections only during
  // the writes that follow.
  driver.features = {{"ZEHDD", "True"}, {"ZEJobLimit", "True"}, {"ZEJob_Type", "Normal"}};
  ze::spooler::TakeSpoolerCalls();
  setenv("ZE_CARD", "none", 1);
  std::string header = "\x1B%-12345X@PJL JOB NAME=\"card job\"\r\n@PJL ENTER LANGUAGE=POSTSCRIPT\n";
  // An arbitrary count that the plug-in must not touch.
  DWORD written = 77;
  EXPECT_EQ(plugin->WritePrinter(&d.devobj, header.data(), static_cast<DWORD>(header.size()), &written), S_OK);
  EXPECT_EQ(written, 77u);  // the caller's count stays
  std::string body = "%!PS-Adobe-3.0\nshowpage\n";
  // The write after the cancel still returns S_OK, although none of its bytes may reach the spool
  // file.
  EXPECT_EQ(plugin->WritePrinter(&d.devobj, body.data(), static_cast<DWORD>(body.size()), &written), S_OK);
  // Removed before the first ASSERT, which could otherwise leave the test with the variable still
  // set for the tests after it.
  unsetenv("ZE_CARD");
  auto calls = ze::spooler::TakeSpoolerCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].command, JOB_CONTROL_CANCEL);
  EXPECT_EQ(calls[0].job_id, job);
  EndDocPrinter(printer_);
  // The whole file is the early job end and a closing exit sequence. Neither the header nor the
  // body handed to WritePrinter is in it.
  EXPECT_EQ(SpoolBytes(spool), std::string("\x1B%-12345X@PJL EOJ NAME = \"END\"\n\x1B%-12345X"));

  // The next job on the same PDEV, with its card: encrypted from its start.
  const DWORD spool2 = StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&info));
  // Starting a document has to clear the cancelled state of the previous one, or the writes below
  // would be swallowed too.
  startDoc(&d.surface, nullptr, ze::spooler::AddJob(u"P1", u"card job"));
  DWORD result = 0;
  plugin->Command(&d.devobj, PSINJECT_BEGINSTREAM, nullptr, 0, &result);
  EXPECT_EQ(plugin->WritePrinter(&d.devobj, header.data(), static_cast<DWORD>(header.size()), &written), S_OK);
  EXPECT_EQ(plugin->WritePrinter(&d.devobj, body.data(), static_cast<DWORD>(body.size()), &written), S_OK);
  plugin->Command(&d.devobj, PSINJECT_ENDSTREAM, nullptr, 0, &result);
  EndDocPrinter(printer_);
  const std::string bytes = SpoolBytes(spool2);
  // Position 0 matters: the comment line has to come before anything else in the file.
  EXPECT_EQ(bytes.find("@PJL COMMENT ICCARDJOB\r\n"), 0u) << bytes.substr(0, 80);
  EXPECT_NE(bytes.find("SecureJobAccessor:write_end"), std::string::npos);
  EXPECT_EQ(bytes.find("showpage"), std::string::npos);  // never in the clear
  // Empty means that the second job was not cancelled.
  EXPECT_TRUE(ze::spooler::TakeSpoolerCalls().empty());
  plugin->DisablePDEV(&d.devobj);
  plugin->DisableDriver();
  plugin->Release();
}

}  // namespace

#include "platform/module/resource.h"
#include "platform/ui/dialog.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/paint.h"
#include "psplugin/render/job_name_dialog.h"

namespace {

TEST_F(RenderModule, TheJobNameDialogNamesASecureJobUnlessThePrinterIsShared) {
  MakePrinter();
  IPrintOemPS2* plugin = Create();
  FakeDriver driver;
  plugin->PublishDriverInterface(&driver);
  driver.features = {{"ZEHDD", "True"}, {"ZEJob_Type", "Secure"}};
  Device d;
  d.part.askJobNameAtPrint.set(1);
  d.part.pin.set(u"1234");
  d.part.jobName.set(u"old");
  Enable(plugin, d);
  std::u16string title, initial, filtered;
  bool topmost = false;
  // The dialog is modal and opens inside Command, so its answer has to be queued beforehand. The
  // values are kept in locals and compared after the call returns.
  ze::ui::QueueDialogAnswer([&](const ze::ui::ModalDialog& m) {
    title = m.title;
    topmost = ze::ui::IsTopmostWindow(m.window);
    HWND edit = GetDlgItem(m.window, 1006);
    WCHAR text[64] = {};
    GetWindowTextW(edit, text, 64);
    initial = text;
    // A quotation mark and two non-ASCII characters typed at once: all three go.
    SetWindowTextW(edit, u"Q\"3 r\u00e9sum\u00e9");
    // Sends by hand the notice an edit control gives its parent before it shows changed text: the
    // control's id in the low word, EN_UPDATE (0x0400) in the high word. The filter is expected to
    // run on it.
    SendMessageW(m.window, WM_COMMAND, MAKEWPARAM(1006, 0x0400), reinterpret_cast<LPARAM>(edit));
    GetWindowTextW(edit, text, 64);
    filtered = text;
    ze::ui::PressButton(m.window, IDOK);
  });
  DWORD result = 0;
  EXPECT_EQ(plugin->Command(&d.devobj, PSINJECT_BEGINSTREAM, nullptr, 0, &result), S_OK);
  EXPECT_EQ(title, u"Job Name Setting");
  EXPECT_TRUE(topmost);
  EXPECT_EQ(initial, u"old");
  EXPECT_EQ(filtered, u"Q3 rsum");
  // The name typed into the dialog, not the "old" in the part, follows the password line.
  EXPECT_NE(driver.written.find("@PJL ZEPSECURE PASSWORD=1234\r\n@PJL JOB NAME=\"Q3 rsum\"\r\n"), std::string::npos)
      << driver.written;
  WCHAR name[17];
  // Room for 16 characters and the terminator. The dialog's answer is stored back in the part,
  // which is why the second command below sends the same name.
  d.part.jobName.copy(name, 17);
  EXPECT_EQ(std::u16string(name), u"Q3 rsum");

  // A shared printer never shows it: the part's name goes out as it is.
  ClosePrinter(printer_);
  // The printer is closed, described anew and opened again. Attributes=8 is
  // PRINTER_ATTRIBUTE_SHARED.
  Put(root_ + "/printers/P1/printer.ini", "[Printer]\nAttributes=8\nDriverName=ZE Colour PS\n[Driver]\n"
                                          "Name=ZE Colour PS\nDependentFiles=ZEPS.INI;ZEPS.CAP\n");
  std::u16string p1 = u"P1";
  ASSERT_TRUE(OpenPrinterW(p1.data(), &printer_, nullptr));
  // The device still holds the closed handle and needs the new one.
  d.devobj.hPrinter = printer_;
  ze::ui::QueueDialogAnswer([](const ze::ui::ModalDialog&) {});
  driver.written.clear();
  EXPECT_EQ(plugin->Command(&d.devobj, PSINJECT_BEGINSTREAM, nullptr, 0, &result), S_OK);
  // The one answer still waiting proves that no dialog opened. Clearing it also keeps it from a
  // dialog in a later test.
  EXPECT_EQ(ze::ui::ClearDialogAnswers(), 1u);
  EXPECT_NE(driver.written.find("@PJL JOB NAME=\"Q3 rsum\"\r\n"), std::string::npos);

  WCHAR message[32] = {};
  // LoadStringW returns the length without the terminator, 14 for this text.
  EXPECT_EQ(LoadStringW(module_, 8001, message, 32), 14);
  EXPECT_EQ(std::u16string(message), u"Input Job Name");
  plugin->DisablePDEV(&d.devobj);
  plugin->DisableDriver();
  plugin->Release();
}

// The screen is 1024 x 768: a 300 x 100 window goes to (362, 334), its
// size kept; an oversized one is centred past the screen's top-left.
TEST(JobNameDialogPlace, CentredOnTheScreenAtItsSizeAndTopmost) {
  struct Case {
    RECT from;
    RECT to;
  };
  // The second row is 301 x 101, so halving the spare room leaves a fraction that is cut off:
  // (1024 - 301) / 2 gives 361 and (768 - 101) / 2 gives 333. In the third, (1024 - 1200) / 2
  // gives -88.
  const Case cases[] = {
      {{0, 0, 300, 100}, {362, 334, 662, 434}},
      {{50, 700, 351, 801}, {361, 333, 662, 434}},
      {{0, 0, 1200, 800}, {-88, -16, 1112, 784}},
  };
  ze::ui::DialogTemplate t;
  // In dialog units and only a starting size: MoveWindow sets the real one in pixels for each
  // case.
  t.cx = 100;
  t.cy = 40;
  const std::vector<BYTE> bytes = ze::ui::BuildDialogTemplate(t);
  auto procedure = [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; };
  for (const Case& c : cases) {
    HWND w = CreateDialogIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data()), nullptr, procedure, 0);
    ASSERT_NE(w, nullptr);
    // MoveWindow wants a width and a height, not the right and bottom edges the rows hold.
    MoveWindow(w, c.from.left, c.from.top, c.from.right - c.from.left, c.from.bottom - c.from.top, FALSE);
    PlaceCentredTopmost(w);
    RECT r{};
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, c.to.left);
    EXPECT_EQ(r.top, c.to.top);
    EXPECT_EQ(r.right, c.to.right);
    EXPECT_EQ(r.bottom, c.to.bottom);
    EXPECT_TRUE(ze::ui::IsTopmostWindow(w));
    DestroyWindow(w);
  }
}

TEST_F(RenderModule, TheJobNameDialogAsksAgainForAnEmptyNameAndFiltersWhatIsTyped) {
  MakePrinter();
  IPrintOemPS2* plugin = Create();
  FakeDriver driver;
  plugin->PublishDriverInterface(&driver);
  driver.features = {{"ZEHDD", "True"}, {"ZEJob_Type", "Secure"}};
  Device d;
  d.part.askJobNameAtPrint.set(1);
  d.part.pin.set(u"1234");
  Enable(plugin, d);
  struct Step {
    std::u16string text;  // what the field holds after it
    DWORD caret;
    int beeps;
  };
  std::vector<Step> steps;
  // Both start with the value the test does not want, so an answer that never runs fails the
  // checks.
  bool context = true, focused = false;
  std::u16string title;
  std::vector<ze::ui::MessageBoxShown> boxes;
  // Beeps and message boxes are collected across calls, so earlier ones are dropped before
  // counting starts.
  ze::ui::TakeBeeps();
  ze::ui::TakeMessageBoxes();
  ze::ui::QueueDialogAnswer([&](const ze::ui::ModalDialog& m) {
    title = m.title;
    HWND edit = GetDlgItem(m.window, 1006);
    // Notes the state after a step. Taking the beeps resets their count, so each step shows only
    // its own. With nothing selected, the start of the selection is the caret.
    auto record = [&] {
      WCHAR text[64] = {};
      GetWindowTextW(edit, text, 64);
      DWORD start = 0;
      SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), 0);
      steps.push_back({text, start, ze::ui::TakeBeeps()});
    };
    // OK on an empty field: the message, the focus back on the field, the dialog open.
    SetWindowTextW(edit, u"");
    // The focus is taken away first, so finding it on the field later can only be the dialog's
    // doing.
    SetFocus(nullptr);
    ze::ui::PressButton(m.window, IDOK);
    boxes = ze::ui::TakeMessageBoxes();
    focused = GetFocus() == edit;
    // Typed one by one: the quotation mark goes with a beep, the caret
    // stays where the user types.
    ze::ui::TypeText(m.window, 1006, u"ab\"");
    // The caret must be at 2 after the filter has run. Were it set back to the start, the next
    // letter would give "cab" instead of "abc".
    record();
    ze::ui::TypeText(m.window, 1006, u"c");
    record();
    // Expected to be false: the field has no input context, so no input method can compose text in
    // it.
    context = ze::ui::HasInputContext(edit);
    // Three bad characters pasted into the middle at once: one beep.
    SetWindowTextW(edit, u"xy");
    // Setting the text may itself beep, so the count is cleared before the paste.
    ze::ui::TakeBeeps();
    // Puts the caret between "x" and "y". With all three pasted characters gone, it has to be at 1
    // again.
    SendMessageW(edit, EM_SETSEL, 1, 1);
    SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(u"\u00e9\"\u4e00"));
    record();
    // The field holds a name now, so this second OK closes the dialog and lets Command go on.
    ze::ui::PressButton(m.window, IDOK);
  });
  DWORD result = 0;
  // Japanese for the user, which the title and the message have to follow.
  ASSERT_TRUE(ze::locale::SetUserDefaultLocale(1041));
  EXPECT_EQ(plugin->Command(&d.devobj, PSINJECT_BEGINSTREAM, nullptr, 0, &result), S_OK);
  ze::locale::SetUserDefaultLocale(0);
  // Stops the test here if no box was shown, since boxes[0] is read below.
  ASSERT_EQ(boxes.size(), 1u);
  // In the user's language, as the dialog is.
  EXPECT_EQ(title, u"\u30b8\u30e7\u30d6\u540d\u8a2d\u5b9a");
  EXPECT_EQ(boxes[0].text, u"\u30b8\u30e7\u30d6\u540d\u3092\u5165\u529b\u3057\u3066\u304f\u3060\u3055\u3044");
  EXPECT_EQ(boxes[0].caption, u"");
  EXPECT_EQ(boxes[0].type, MB_ICONERROR);
  EXPECT_TRUE(focused);
  ASSERT_EQ(steps.size(), 3u);
  EXPECT_EQ(steps[0].text, u"ab");
  EXPECT_EQ(steps[0].caret, 2u);
  EXPECT_EQ(steps[0].beeps, 1);
  EXPECT_EQ(steps[1].text, u"abc");
  EXPECT_EQ(steps[1].caret, 3u);
  EXPECT_EQ(steps[1].beeps, 0);
  EXPECT_EQ(steps[2].text, u"xy");
  EXPECT_EQ(steps[2].caret, 1u);
  EXPECT_EQ(steps[2].beeps, 1);
  EXPECT_FALSE(context);
  EXPECT_NE(driver.written.find("@PJL JOB NAME=\"xy\"\r\n"), std::string::npos) << driver.written;
  plugin->DisablePDEV(&d.devobj);
  plugin->DisableDriver();
  plugin->Release();
}

}  // namespace

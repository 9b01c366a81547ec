// The COM server as the XPS driver meets it: loaded by name, called by
// ordinal, every slot by its position in IPrintOemUI2.

#include <gtest/gtest.h>

#include "platform/base/last_error.h"
#include "platform/com/com.h"
#include "platform/module/module.h"
#include "platform/module/resource.h"
#include "platform/oemplugin/oem_pt_provider.h"
#include "xpsplugin/com/xps_com.h"

namespace {

using GetClassObjectFn = HRESULT(STDMETHODCALLTYPE*)(REFCLSID, REFIID, void**);
using CanUnloadFn = HRESULT(STDMETHODCALLTYPE*)();

// A core-driver helper stand-in: answers IPrintCoreHelper and counts its references.
struct Helper : IPrintCoreHelper {
  // Starts at 1 for the test's own reference, so a count of 2 means exactly one reference is held
  // elsewhere.
  LONG refs = 1;
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    if (IsEqualIID(riid, IUnknown::iid) || IsEqualIID(riid, IPrintCoreHelper::iid)) {
      *ppv = this;
      ++refs;
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
  // Only counts and deletes nothing: the helpers live on the test's stack.
  ULONG STDMETHODCALLTYPE Release() override { return --refs; }
};

// The parameter is a module name, so each test body runs once for each name listed in the
// instantiation at the end.
class XpsComTest : public ::testing::TestWithParam<const char16_t*> {
 protected:
  void SetUp() override {
    module_ = LoadLibraryW(GetParam());
    ASSERT_NE(module_, nullptr);
    // The numbers must agree with the ordinal table in xps_com.cpp: 7 is DllGetClassObject, 6 is
    // DllCanUnloadNow. The typed pointers call straight into the loaded module without linking to
    // it.
    getClass_ = reinterpret_cast<GetClassObjectFn>(GetProcAddress(module_, MAKEINTRESOURCEA(7)));
    canUnload_ = reinterpret_cast<CanUnloadFn>(GetProcAddress(module_, MAKEINTRESOURCEA(6)));
    ASSERT_TRUE(getClass_ && canUnload_);
  }
  // The objects' code lives in the module, so a test has to release what it made before this runs.
  void TearDown() override { FreeLibrary(module_); }
  // Takes the COM route: class object, then CreateInstance, then the factory is dropped, since the
  // plug-in object lives on without it. The caller owns the one reference returned and must
  // release it. A failure is recorded but does not stop the test, hence the null check in the
  // callers.
  IPrintOemUI2* NewPlugin(const GUID& clsid = kXpsUiPluginClsid) {
    IClassFactory* f = nullptr;
    EXPECT_EQ(getClass_(clsid, IClassFactory::iid, reinterpret_cast<void**>(&f)), S_OK);
    if (!f) return nullptr;
    IPrintOemUI2* ui = nullptr;
    EXPECT_EQ(f->CreateInstance(nullptr, IPrintOemUI2::iid, reinterpret_cast<void**>(&ui)), S_OK);
    f->Release();
    return ui;
  }
  HMODULE module_ = nullptr;
  GetClassObjectFn getClass_ = nullptr;
  CanUnloadFn canUnload_ = nullptr;
};

TEST_P(XpsComTest, ExportsByOrdinalAndTheirRefusals) {
  EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(module_, MAKEINTRESOURCEA(7))),
            ze::ProcAddress<void*>(module_, "DllGetClassObject"));
  // Cleared first, so that the error read below can only come from the failed lookup.
  SetLastError(0);
  EXPECT_EQ(GetProcAddress(module_, MAKEINTRESOURCEA(99)), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
  EXPECT_EQ(getClass_(kXpsUiPluginClsid, IClassFactory::iid, nullptr), E_POINTER);
  // A non-null start value proves that a refusal clears the out pointer. IUnknown's id serves as a
  // class id that the module does not know.
  void* p = reinterpret_cast<void*>(1);
  EXPECT_EQ(getClass_(IUnknown::iid, IClassFactory::iid, &p), CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(p, nullptr);
  IClassFactory* f = nullptr;
  ASSERT_EQ(getClass_(kXpsUiPluginClsid, IClassFactory::iid, reinterpret_cast<void**>(&f)), S_OK);
  EXPECT_EQ(f->CreateInstance(nullptr, IPrintOemUI2::iid, nullptr), E_POINTER);
  // The factory is merely a handy non-null pointer; CreateInstance refuses an outer object before
  // using it.
  IUnknown* outer = f;
  EXPECT_EQ(f->CreateInstance(outer, IPrintOemUI2::iid, &p), CLASS_E_NOAGGREGATION);
  f->Release();
}

TEST_P(XpsComTest, EitherClassGivesTheUiObjectForItsInterface) {
  for (const GUID* clsid : {&kXpsUiPluginClsid, &kXpsPtProviderClsid}) {
    IPrintOemUI2* ui = NewPlugin(*clsid);
    ASSERT_NE(ui, nullptr);
    void* old = reinterpret_cast<void*>(1);
    // Only the newer interface is offered: asking for the older IPrintOemUI fails and must also
    // null the pointer.
    EXPECT_EQ(ui->QueryInterface(IPrintOemUI::iid, &old), E_NOINTERFACE);
    EXPECT_EQ(old, nullptr);
    ui->Release();
  }
  // IUnknown: the class decides. The UI class gives the UI object; the
  // provider class its PrintTicket provider.
  IClassFactory* f = nullptr;
  ASSERT_EQ(getClass_(kXpsUiPluginClsid, IClassFactory::iid, reinterpret_cast<void**>(&f)), S_OK);
  IUnknown* unk = nullptr;
  ASSERT_EQ(f->CreateInstance(nullptr, IUnknown::iid, reinterpret_cast<void**>(&unk)), S_OK);
  void* ui = nullptr;
  EXPECT_EQ(unk->QueryInterface(IPrintOemUI2::iid, &ui), S_OK);
  static_cast<IUnknown*>(ui)->Release();
  unk->Release();
  f->Release();
  ASSERT_EQ(getClass_(kXpsPtProviderClsid, IClassFactory::iid, reinterpret_cast<void**>(&f)), S_OK);
  // The provider class asked for IUnknown skips the UI object and goes to the createProvider entry
  // of the seam table; with that entry empty this would be E_NOINTERFACE.
  ASSERT_EQ(f->CreateInstance(nullptr, IUnknown::iid, reinterpret_cast<void**>(&unk)), S_OK);
  void* provider = nullptr;
  EXPECT_EQ(unk->QueryInterface(IPrintOemPrintTicketProvider::iid, &provider), S_OK);
  static_cast<IUnknown*>(provider)->Release();
  unk->Release();
  f->Release();
}

TEST_P(XpsComTest, GetInfoModes) {
  IPrintOemUI2* ui = NewPlugin();
  ASSERT_NE(ui, nullptr);
  const struct {
    DWORD mode, size;
    HRESULT hr;
    DWORD error, value;
  } rows[] = {
      {OEMGI_GETSIGNATURE, 4, S_OK, 0, 0x5A455549},
      {OEMGI_GETVERSION, 4, S_OK, 0, 1},
      {OEMGI_GETREQUESTEDHELPERINTERFACES, 4, S_OK, 0, 1},
      {OEMGI_GETINTERFACEVERSION, 4, E_FAIL, ERROR_INVALID_PARAMETER, 0xEEEEEEEE},
      {OEMGI_GETSIGNATURE, 3, E_FAIL, ERROR_INSUFFICIENT_BUFFER, 0xEEEEEEEE},
  };
  for (const auto& r : rows) {
    // Gives each row its own trace number, as the sizes are below 10.
    SCOPED_TRACE(r.mode * 10 + r.size);
    // The fill pattern shows whether the buffer was touched: the failing rows expect to find it
    // unchanged.
    DWORD value = 0xEEEEEEEE, needed = 0;
    SetLastError(0);
    EXPECT_EQ(ui->GetInfo(r.mode, &value, r.size, &needed), r.hr);
    EXPECT_EQ(value, r.value);
    // The needed size is reported on success and for a short buffer. A bad mode is refused before
    // it is written, so that row is left out.
    if (r.hr == S_OK || r.error == ERROR_INSUFFICIENT_BUFFER) {
      EXPECT_EQ(needed, 4u);
    }
    if (r.error) {
      EXPECT_EQ(GetLastError(), r.error);
    }
  }
  DWORD value = 0;
  SetLastError(0);
  // The pointer for the needed size is mandatory, even when the buffer itself is large enough.
  EXPECT_EQ(ui->GetInfo(OEMGI_GETSIGNATURE, &value, 4, nullptr), E_FAIL);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // The size request, whatever the model; a bad mode or block fails.
  OEMDMPARAM param{};
  // The block is all zero, cbSize included, because a size request only fills in cbBufSize.
  EXPECT_EQ(ui->DevMode(OEMDM_SIZE, &param), S_OK);
  EXPECT_EQ(param.cbBufSize, 1448u);
  EXPECT_EQ(ui->DevMode(5, &param), E_FAIL);
  EXPECT_EQ(ui->DevMode(OEMDM_SIZE, nullptr), E_FAIL);
  // A conversion or merge that writes no part is a failure, never S_OK:
  // the caller would go on with a DEVMODE that holds none.
  for (const DWORD mode : {OEMDM_CONVERT, OEMDM_MERGE}) {
    SCOPED_TRACE(mode);
    OEMDMPARAM none{};
    none.cbSize = sizeof none;
    EXPECT_EQ(ui->DevMode(mode, &none), E_FAIL) << "no part to write into";
  }
  ui->Release();
}

TEST_P(XpsComTest, ColourProfileNameAndFixedAnswers) {
  IPrintOemUI2* ui = NewPlugin();
  ASSERT_NE(ui, nullptr);
  char16_t name[16] = {};
  // One byte short on purpose. The refused call raises size to 32, and the second call succeeds
  // with that same variable. The name takes 14 characters and a NUL, 30 bytes, so it fits the
  // 16-character array.
  ULONG size = 31;
  FLONG flags = 0;
  EXPECT_EQ(ui->QueryColorProfile(nullptr, nullptr, nullptr, nullptr, 0, name, &size, &flags), E_FAIL);
  EXPECT_EQ(size, 32u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(ui->QueryColorProfile(nullptr, nullptr, nullptr, nullptr, 0, name, &size, &flags), S_OK);
  EXPECT_EQ(std::u16string(name), u"OEMPROFILE.icm");
  EXPECT_EQ(flags, 2u);
  // Query mode 1 is not the device profile query and is refused although the buffer would do.
  EXPECT_EQ(ui->QueryColorProfile(nullptr, nullptr, nullptr, nullptr, 1, name, &size, &flags), E_FAIL);
  EXPECT_EQ(ui->HideStandardUI(2), S_OK);
  EXPECT_EQ(ui->CommonUIProp(1, nullptr), S_OK);
  EXPECT_EQ(ui->UpgradePrinter(1, nullptr), E_NOTIMPL);
  EXPECT_EQ(ui->DriverEvent(1, 1, nullptr, 0), E_NOTIMPL);
  // The event answers S_OK whatever its handling came to, here for a printer that should not
  // exist.
  EXPECT_EQ(ui->PrinterEvent(const_cast<PWSTR>(u"No such printer"), PRINTER_EVENT_INITIALIZE, 0, 0), S_OK);
  ui->Release();
}

TEST_P(XpsComTest, TheFirstHelperIsKeptAndReleasedWithTheObject) {
  IPrintOemUI2* ui = NewPlugin();
  ASSERT_NE(ui, nullptr);
  Helper first, second;
  EXPECT_EQ(ui->PublishDriverInterface(&first), S_OK);
  EXPECT_EQ(ui->PublishDriverInterface(&second), S_OK);
  // The plug-in's QueryInterface took first from 1 to 2. The second call returned early without
  // asking, so second stays at 1.
  EXPECT_EQ(first.refs, 2);
  EXPECT_EQ(second.refs, 1);
  ui->Release();
  EXPECT_EQ(first.refs, 1);
  // Something that is no helper: kept null, E_FAIL.
  ui = NewPlugin();
  // A class factory is a real COM object that does not answer IPrintCoreHelper, which makes it a
  // fitting wrong argument.
  IClassFactory* f = nullptr;
  getClass_(kXpsUiPluginClsid, IClassFactory::iid, reinterpret_cast<void**>(&f));
  EXPECT_EQ(ui->PublishDriverInterface(f), E_FAIL);
  f->Release();
  ui->Release();
}

TEST_P(XpsComTest, UnloadWaitsForObjectsAndLocks) {
  // Holds only while no object or lock is outstanding in the module, so this is also the baseline
  // for the steps below.
  EXPECT_EQ(canUnload_(), S_OK);
  IClassFactory* f = nullptr;
  ASSERT_EQ(getClass_(kXpsUiPluginClsid, IClassFactory::iid, reinterpret_cast<void**>(&f)), S_OK);
  // The factory itself counts as a live object.
  EXPECT_EQ(canUnload_(), S_FALSE);
  EXPECT_EQ(f->LockServer(TRUE), S_OK);
  f->Release();
  // No object is left at this point; the lock alone keeps the module loaded.
  EXPECT_EQ(canUnload_(), S_FALSE);
  // The lock is the module's, not the factory's.
  ASSERT_EQ(getClass_(kXpsUiPluginClsid, IClassFactory::iid, reinterpret_cast<void**>(&f)), S_OK);
  // A second factory undoes the lock taken through the first, which shows that the count is
  // shared.
  f->LockServer(FALSE);
  f->Release();
  EXPECT_EQ(canUnload_(), S_OK);
}

INSTANTIATE_TEST_SUITE_P(BothBuilds, XpsComTest, ::testing::Values(u"ZEXW_UI", u"ZEXV_UI"));

}  // namespace

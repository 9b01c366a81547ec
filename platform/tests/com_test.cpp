/*
 * Runs the COM layer through its contracts: interlocked counters, apartments, the class table,
 * error objects, GUID text, BSTRs, variants and streams. Thing and Factory are the objects the
 * class table hands out. Thing counts its living instances in g_live, and Factory exposes its
 * reference count, so a test can see a leaked or a missing reference as a wrong number. The stream
 * tests share CheckStreamBasics, which takes an empty writable stream and leaves "hello" in it;
 * the file test reads that remainder back after reopening.
 */
#include <cstring>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/com/bstr.h"
#include "platform/com/com.h"
#include "platform/com/error_info.h"
#include "platform/com/stream.h"
#include "platform/com/variant.h"

namespace {

// {6B1E0C4A-3E55-4B8E-9D2A-6C4B1F0E7A11}
constexpr CLSID kTestClass = {0x6B1E0C4A, 0x3E55, 0x4B8E, {0x9D, 0x2A, 0x6C, 0x4B, 0x1F, 0x0E, 0x7A, 0x11}};

struct ITestThing : IUnknown {
  ZE_INTERFACE_IID(0x11111111, 0x2222, 0x3333, 0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55);
  virtual int Value() = 0;
};

// Things alive now: the constructor adds one and the destructor takes one off. Tests expect 0 once
// their pointers are dropped, so a leak in one test also shows in later ones that check it.
int g_live = 0;

// Starts with one reference, owned by whoever called new. The destructor is private, so the object
// can end only through Release and cannot be put on the stack.
class Thing final : public ITestThing {
 public:
  Thing() { ++g_live; }
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (IsEqualIID(riid, IUnknown::iid) || IsEqualIID(riid, ITestThing::iid)) {
      *ppv = static_cast<ITestThing*>(this);
      // The pointer handed out carries its own reference, which the caller must release.
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
  ULONG Release() override {
    // The new count is kept in a local because refs_ no longer exists once the object has deleted
    // itself, yet the count is still returned.
    LONG n = InterlockedDecrement(&refs_);
    if (n == 0) delete this;
    return static_cast<ULONG>(n);
  }
  int Value() override { return 42; }

 private:
  ~Thing() { --g_live; }
  LONG refs_ = 1;
};

// The smart pointer takes over the reference from new without adding one, and drops it on return.
// On success the count goes 1, 2, 1 and the caller holds the last reference. When the interface is
// unknown nothing is added, so the count goes 1, 0 and the object is deleted.
HRESULT CreateThing(REFIID riid, void** ppv) {
  ComPtr<ITestThing> t(new Thing, false);
  return t->QueryInterface(riid, ppv);
}

// Made to live on the stack: Release only counts and never deletes. The fields are public so that
// a test can read how many references are held and how many objects were asked for.
class Factory final : public IClassFactory {
 public:
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (IsEqualIID(riid, IUnknown::iid) || IsEqualIID(riid, IClassFactory::iid)) {
      *ppv = static_cast<IClassFactory*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override { return --refs; }
  HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
    // Counted before the attempt, so a request for an unknown interface counts too.
    ++created;
    return CreateThing(riid, ppv);
  }
  HRESULT LockServer(BOOL) override { return S_OK; }
  ULONG refs = 1;
  int created = 0;
};

}  // namespace

TEST(Interlocked, CountsAndCompareExchange) {
  LONG v = 5;
  EXPECT_EQ(InterlockedIncrement(&v), 6);
  EXPECT_EQ(InterlockedDecrement(&v), 5);
  EXPECT_EQ(InterlockedExchange(&v, 9), 5);
  // The arguments are target, new value, expected value, and the answer is what the target held
  // before. Here 9 is not the expected 8, so 9 comes back and stays; the next call expects 9 and
  // stores 1.
  EXPECT_EQ(InterlockedCompareExchange(&v, 1, 8), 9);  // no match: unchanged
  EXPECT_EQ(v, 9);
  EXPECT_EQ(InterlockedCompareExchange(&v, 1, 9), 9);
  EXPECT_EQ(v, 1);

  // Four threads add 10000 each. An increment that was not atomic could lose updates and end below
  // 40000.
  LONG shared = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 10000; ++i) InterlockedIncrement(&shared);
    });
  // The threads use the local counter by reference, so they must be joined before it is read or
  // goes out of scope.
  for (auto& t : threads) t.join();
  EXPECT_EQ(shared, 40000);
}

TEST(ComApartment, CountsPerThreadAndRefusesAModelChange) {
  // A thread of its own starts with no apartment, whatever other tests did on the main thread, and
  // leaves none behind.
  std::thread([] {
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_FALSE);
    // The refused call does not count. Two successful calls, S_OK and S_FALSE, need two
    // uninitializes, and only then is the other model accepted.
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);
    CoUninitialize();
    CoUninitialize();
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    CoUninitialize();
  }).join();
}

TEST(ComClassTable, CreatesRegisteredClassesOnly) {
  // A non-null start value proves that the failing call itself writes null.
  void* p = reinterpret_cast<void*>(1);
  EXPECT_EQ(CoCreateInstance(kTestClass, nullptr, CLSCTX_ALL, ITestThing::iid, &p), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(p, nullptr);

  DWORD cookie = ZeRegisterClassFunction(kTestClass, CreateThing);
  ASSERT_NE(cookie, 0u);
  ComPtr<ITestThing> thing;
  ASSERT_EQ(CoCreateInstance(kTestClass, nullptr, 0x17, ITestThing::iid,
                             reinterpret_cast<void**>(thing.ReleaseAndGetAddressOf())),
            S_OK);
  EXPECT_EQ(thing->Value(), 42);
  // The last reference must go before the count of living objects is checked.
  thing.Reset();
  EXPECT_EQ(g_live, 0);

  // Wrong interface: the object made for the request does not leak.
  EXPECT_EQ(CoCreateInstance(kTestClass, nullptr, CLSCTX_ALL, IClassFactory::iid, &p), E_NOINTERFACE);
  EXPECT_EQ(g_live, 0);

  // Aggregation is not offered.
  Thing* outer = new Thing;
  // The outer object is real and the class is registered, so the refusal comes from the non-null
  // outer argument alone.
  EXPECT_EQ(CoCreateInstance(kTestClass, outer, CLSCTX_ALL, IUnknown::iid, &p), CLASS_E_NOAGGREGATION);
  outer->Release();

  // A create function is reachable as a class factory too.
  ComPtr<IClassFactory> cf;
  ASSERT_EQ(CoGetClassObject(kTestClass, CLSCTX_INPROC_SERVER, nullptr, IClassFactory::iid,
                             reinterpret_cast<void**>(cf.ReleaseAndGetAddressOf())),
            S_OK);
  // The factory wrapped around the create function leads to the same CreateThing, so the interface
  // asked for here is passed on to it.
  ASSERT_EQ(cf->CreateInstance(nullptr, ITestThing::iid, reinterpret_cast<void**>(thing.ReleaseAndGetAddressOf())),
            S_OK);
  thing.Reset();
  cf.Reset();

  // A cookie is good for one revocation. The second finds nothing under it, and the class can no
  // longer be created.
  EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
  EXPECT_EQ(CoRevokeClassObject(cookie), E_INVALIDARG);
  EXPECT_EQ(CoCreateInstance(kTestClass, nullptr, CLSCTX_ALL, ITestThing::iid, &p), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(g_live, 0);
}

TEST(ComClassTable, FactoryObjectIsHeldUntilRevoked) {
  Factory f;
  DWORD cookie = 0;
  ASSERT_EQ(CoRegisterClassObject(kTestClass, &f, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie), S_OK);
  // One reference is the factory's own starting count, the other is held by the class table.
  EXPECT_EQ(f.refs, 2u);
  ComPtr<IUnknown> obj;
  ASSERT_EQ(CoCreateInstance(kTestClass, nullptr, CLSCTX_ALL, IUnknown::iid,
                             reinterpret_cast<void**>(obj.ReleaseAndGetAddressOf())),
            S_OK);
  EXPECT_EQ(f.created, 1);
  obj.Reset();
  // Revoking gives the table's reference back, taking the count from 2 to 1. It has to happen
  // before f leaves the scope, or the table would keep a pointer into a dead stack frame.
  EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
  EXPECT_EQ(f.refs, 1u);
}

// A server's words about its failure reach its caller on the same thread
// once: taking the error object clears it, and other threads never see it.
TEST(ComErrorInfo, SetOnAThreadTakenOnceByItsCaller) {
  ICreateErrorInfo* create = nullptr;
  ASSERT_EQ(CreateErrorInfo(&create), S_OK);
  EXPECT_EQ(create->SetDescription(u"Documents/1/Pages/2.fpage: no such font"), S_OK);
  IErrorInfo* info = nullptr;
  ASSERT_EQ(create->QueryInterface(IErrorInfo::iid, reinterpret_cast<void**>(&info)), S_OK);
  // Both pointers name one error object. The reference held through info keeps it alive here.
  create->Release();
  EXPECT_EQ(SetErrorInfo(0, info), S_OK);
  // From here on the thread's error slot holds the reference that keeps the object alive until it
  // is taken.
  info->Release();

  std::thread([] {
    IErrorInfo* other = reinterpret_cast<IErrorInfo*>(1);
    EXPECT_EQ(GetErrorInfo(0, &other), S_FALSE);
    EXPECT_EQ(other, nullptr);
  }).join();

  IErrorInfo* taken = nullptr;
  ASSERT_EQ(GetErrorInfo(0, &taken), S_OK);
  BSTR text = nullptr;
  EXPECT_EQ(taken->GetDescription(&text), S_OK);
  EXPECT_EQ(std::u16string(text, SysStringLen(text)), u"Documents/1/Pages/2.fpage: no such font");
  SysFreeString(text);
  taken->Release();
  // The first take emptied the slot, so the same call now answers S_FALSE.
  EXPECT_EQ(GetErrorInfo(0, &taken), S_FALSE);
  EXPECT_EQ(SetErrorInfo(1, nullptr), E_INVALIDARG);
}

TEST(Guid, StringRoundTrip) {
  CLSID id;
  ASSERT_EQ(CLSIDFromString(u"{0B8D4A9A-F80A-49FE-A4E2-6E5CBFB7CA99}", &id), S_OK);
  EXPECT_EQ(id.Data1, 0x0B8D4A9Au);
  EXPECT_EQ(id.Data4[7], 0x99);
  WCHAR text[39];
  // The text is 38 characters, braces and hyphens included, and the returned 39 counts the
  // terminator. With room for 38 nothing fits and the answer is 0.
  EXPECT_EQ(StringFromGUID2(id, text, 39), 39);
  EXPECT_EQ(std::u16string(text), u"{0B8D4A9A-F80A-49FE-A4E2-6E5CBFB7CA99}");
  EXPECT_EQ(StringFromGUID2(id, text, 38), 0);
  // In order: no braces, one digit short, a letter that is not hexadecimal, a character after the
  // closing brace, and empty text.
  for (const char16_t* bad : {u"0B8D4A9A-F80A-49FE-A4E2-6E5CBFB7CA99", u"{0B8D4A9A-F80A-49FE-A4E2-6E5CBFB7CA9}",
                              u"{0B8D4A9A-F80A-49FE-A4E2-6E5CBFB7CA9G}", u"{0B8D4A9A-F80A-49FE-A4E2-6E5CBFB7CA99}x", u""})
    EXPECT_EQ(CLSIDFromString(bad, &id), CO_E_CLASSSTRING) << std::string(bad, bad + 0);
}

TEST(Bstr, LengthPrefixAndEmbeddedNul) {
  BSTR b = SysAllocString(u"Page");
  ASSERT_NE(b, nullptr);
  DWORD prefix;
  // A BSTR points at its first character; the byte length lies in the four bytes before it. Four
  // characters of two bytes give 8.
  std::memcpy(&prefix, reinterpret_cast<BYTE*>(b) - 4, 4);
  EXPECT_EQ(prefix, 8u);  // bytes, terminator not counted
  EXPECT_EQ(SysStringLen(b), 4u);
  EXPECT_EQ(b[4], 0);
  SysFreeString(b);

  const char16_t with_nul[] = {u'a', 0, u'b'};
  // The length is given, not found by scanning, so the zero in the middle counts as a character
  // and "b" survives behind it.
  b = SysAllocStringLen(with_nul, 3);
  EXPECT_EQ(SysStringLen(b), 3u);
  EXPECT_EQ(b[2], u'b');
  EXPECT_EQ(b[3], 0);
  SysFreeString(b);

  // With no source text the string is made of the asked length, filled with zeros. The loop runs
  // to index 5 to take in the terminator.
  b = SysAllocStringLen(nullptr, 5);
  EXPECT_EQ(SysStringLen(b), 5u);
  for (int i = 0; i <= 5; ++i) EXPECT_EQ(b[i], 0);
  SysFreeString(b);

  // Lengths in bytes may be odd. The character count rounds down: 3 / 2 = 1.
  b = SysAllocStringByteLen("abc", 3);
  EXPECT_EQ(SysStringByteLen(b), 3u);
  EXPECT_EQ(SysStringLen(b), 1u);
  SysFreeString(b);

  EXPECT_EQ(SysStringLen(nullptr), 0u);
  SysFreeString(nullptr);
  EXPECT_EQ(SysAllocString(nullptr), nullptr);
  // 0x80000000 characters of two bytes are 2^32 bytes, which the 32-bit prefix cannot hold. The
  // call must fail and not wrap round to a tiny allocation.
  EXPECT_EQ(SysAllocStringLen(u"x", 0x80000000u), nullptr);

  ZeBstr owned(u"xy");
  EXPECT_EQ(owned.Length(), 2u);
  EXPECT_TRUE(SysReAllocString(owned.ReleaseAndGetAddressOf(), u"longer"));
  EXPECT_EQ(owned.Length(), 6u);
}

TEST(Variant, CopyAndClearOwnership) {
  Thing* raw = new Thing;  // one reference, ours
  {
    // The inner scope ends the variants before the last Release, whose answer of 0 then proves
    // that they gave back every reference they held.
    ZeVariant a, b;
    a.vt = VT_UNKNOWN;
    a.punkVal = raw;
    // Setting the field by hand adds no reference, so this one pays for the release made when a is
    // cleared.
    raw->AddRef();
    EXPECT_EQ(VariantCopy(&b, &a), S_OK);
    EXPECT_EQ(b.punkVal, raw);
    EXPECT_EQ(raw->AddRef(), 4u);  // ours + a + b + this probe
    raw->Release();

    // Copy over a variant that holds a BSTR frees it (ASan notices a leak).
    ZeVariant s;
    s.vt = VT_BSTR;
    s.bstrVal = SysAllocString(u"PrinterName");
    EXPECT_EQ(VariantCopy(&b, &s), S_OK);
    EXPECT_EQ(b.vt, VT_BSTR);
    // The string is duplicated. With a shared pointer both variants would free the same memory.
    EXPECT_NE(b.bstrVal, s.bstrVal);
    EXPECT_EQ(std::u16string(b.bstrVal), u"PrinterName");
    // Overwriting b released its reference: ours, a and this probe make 3.
    EXPECT_EQ(raw->AddRef(), 3u);
    raw->Release();

    // A by-reference value is copied as the pointer and never freed.
    LONG target = 7;
    ZeVariant r, r2;
    r.vt = VT_BYREF;
    r.byref = &target;
    EXPECT_EQ(VariantCopy(&r2, &r), S_OK);
    EXPECT_EQ(r2.byref, &target);
    EXPECT_EQ(VariantClear(&r2), S_OK);
    EXPECT_EQ(r2.vt, VT_EMPTY);

    // A type this layer does not know is left alone.
    ZeVariant odd;
    odd.vt = 0x0FFF;
    EXPECT_EQ(VariantClear(&odd), DISP_E_BADVARTYPE);
    EXPECT_EQ(VariantCopy(&r2, &odd), DISP_E_BADVARTYPE);
    // Made empty again so that the variant ends its life with a type that can be cleared.
    odd.vt = VT_EMPTY;

    // Self-copy keeps the value.
    EXPECT_EQ(VariantCopy(&s, &s), S_OK);
    EXPECT_EQ(std::u16string(s.bstrVal), u"PrinterName");
  }
  EXPECT_EQ(raw->Release(), 0u);
  EXPECT_EQ(g_live, 0);
}

// A null BSTR is a valid value: the copy succeeds, keeps the type VT_BSTR and allocates nothing
// that the test could see.
TEST(Variant, NullBstrCopiesAsNull) {
  ZeVariant a, b;
  a.vt = VT_BSTR;
  a.bstrVal = nullptr;
  EXPECT_EQ(VariantCopy(&b, &a), S_OK);
  EXPECT_EQ(b.vt, VT_BSTR);
  EXPECT_EQ(b.bstrVal, nullptr);
}

namespace {

// Expects an empty stream, readable and writable, positioned at 0. The steps build on each other's
// position and size. A failed ASSERT leaves only this function, and the calling test goes on.
void CheckStreamBasics(IStream* s) {
  ULONG n = 0;
  ASSERT_EQ(s->Write("hello world", 11, &n), S_OK);
  EXPECT_EQ(n, 11u);
  LARGE_INTEGER move;
  ULARGE_INTEGER pos;
  move.QuadPart = 6;
  ASSERT_EQ(s->Seek(move, STREAM_SEEK_SET, &pos), S_OK);
  EXPECT_EQ(pos.QuadPart, 6u);
  // Zero-filled, so the five bytes read are followed by a terminator for the string comparison.
  char buf[32] = {};
  ASSERT_EQ(s->Read(buf, sizeof buf, &n), S_OK);  // short read at the end is S_OK
  EXPECT_EQ(n, 5u);
  EXPECT_STREQ(buf, "world");
  ASSERT_EQ(s->Read(buf, 4, &n), S_OK);
  EXPECT_EQ(n, 0u);

  move.QuadPart = -1;
  EXPECT_EQ(s->Seek(move, STREAM_SEEK_SET, &pos), STG_E_INVALIDFUNCTION);
  move.QuadPart = -5;
  // Five back from the end of 11 bytes is 6; the next seek adds 2 to that and reaches 8.
  ASSERT_EQ(s->Seek(move, STREAM_SEEK_END, &pos), S_OK);
  EXPECT_EQ(pos.QuadPart, 6u);
  move.QuadPart = 2;
  ASSERT_EQ(s->Seek(move, STREAM_SEEK_CUR, &pos), S_OK);
  EXPECT_EQ(pos.QuadPart, 8u);

  // Writing past the end leaves zeros in the gap.
  move.QuadPart = 14;
  ASSERT_EQ(s->Seek(move, STREAM_SEEK_SET, nullptr), S_OK);
  ASSERT_EQ(s->Write("!", 1, &n), S_OK);
  STATSTG st;
  ASSERT_EQ(s->Stat(&st, STATFLAG_NONAME), S_OK);
  // One byte written at offset 14 makes 15; offsets 11 to 13 are the gap that is read back below.
  EXPECT_EQ(st.cbSize.QuadPart, 15u);
  EXPECT_EQ(st.type, static_cast<DWORD>(STGTY_STREAM));
  EXPECT_EQ(st.pwcsName, nullptr);
  move.QuadPart = 11;
  ASSERT_EQ(s->Seek(move, STREAM_SEEK_SET, nullptr), S_OK);
  ASSERT_EQ(s->Read(buf, 4, &n), S_OK);
  EXPECT_EQ(std::memcmp(buf, "\0\0\0!", 4), 0);

  ULARGE_INTEGER size;
  size.QuadPart = 5;
  ASSERT_EQ(s->SetSize(size), S_OK);
  ASSERT_EQ(s->Stat(&st, STATFLAG_NONAME), S_OK);
  EXPECT_EQ(st.cbSize.QuadPart, 5u);

  // CopyTo from the start into a memory stream.
  ComPtr<IStream> copy;
  ASSERT_EQ(ZeCreateMemoryStream(nullptr, 0, copy.ReleaseAndGetAddressOf()), S_OK);
  move.QuadPart = 0;
  // CopyTo starts at the current position, which the last read left at 15, beyond the shortened
  // end. Without this seek there would be nothing to copy.
  ASSERT_EQ(s->Seek(move, STREAM_SEEK_SET, nullptr), S_OK);
  ULARGE_INTEGER want, got_r, got_w;
  // More is asked for than the stream holds. Both counts report the 5 bytes that were moved.
  want.QuadPart = 100;
  ASSERT_EQ(s->CopyTo(copy.Get(), want, &got_r, &got_w), S_OK);
  EXPECT_EQ(got_r.QuadPart, 5u);
  EXPECT_EQ(got_w.QuadPart, 5u);

  ComPtr<ISequentialStream> seq;
  EXPECT_EQ(ComPtr<IStream>(s).As(seq), S_OK);
}

}  // namespace

TEST(Stream, MemoryStream) {
  ComPtr<IStream> s;
  ASSERT_EQ(ZeCreateMemoryStream(nullptr, 0, s.ReleaseAndGetAddressOf()), S_OK);
  CheckStreamBasics(s.Get());

  ComPtr<IStream> init;
  ASSERT_EQ(ZeCreateMemoryStream("abc", 3, init.ReleaseAndGetAddressOf()), S_OK);
  char buf[4] = {};
  ULONG n;
  ASSERT_EQ(init->Read(buf, 3, &n), S_OK);
  EXPECT_STREQ(buf, "abc");
}

TEST(Stream, FileStream) {
  std::string path = ::testing::TempDir() + "com_test_stream.bin";
  ComPtr<IStream> s;
  // A file left by an earlier run would spoil the not-found check that follows.
  std::remove(path.c_str());
  EXPECT_EQ(ZeCreateStreamOnNativeFile(path.c_str(), STGM_READ, s.ReleaseAndGetAddressOf()), STG_E_FILENOTFOUND);
  ASSERT_EQ(ZeCreateStreamOnNativeFile(path.c_str(), STGM_READWRITE | STGM_CREATE, s.ReleaseAndGetAddressOf()), S_OK);
  CheckStreamBasics(s.Get());
  STATSTG st;
  ASSERT_EQ(s->Stat(&st, STATFLAG_DEFAULT), S_OK);
  ASSERT_NE(st.pwcsName, nullptr);
  EXPECT_EQ(std::u16string(st.pwcsName), u"com_test_stream.bin");
  // The name asked for with STATFLAG_DEFAULT is allocated for the caller, who frees it with the
  // task allocator.
  CoTaskMemFree(st.pwcsName);
  // The writing stream is let go before the same file is opened again for reading.
  s.Reset();

  // A read-only stream refuses writes.
  ASSERT_EQ(ZeCreateStreamOnNativeFile(path.c_str(), STGM_READ, s.ReleaseAndGetAddressOf()), S_OK);
  ULONG n;
  EXPECT_EQ(s->Write("x", 1, &n), STG_E_ACCESSDENIED);
  char buf[8] = {};
  ASSERT_EQ(s->Read(buf, 8, &n), S_OK);
  // These are the 5 bytes that CheckStreamBasics cut the file down to.
  EXPECT_EQ(n, 5u);
  EXPECT_EQ(std::memcmp(buf, "hello", 5), 0);
  s.Reset();
  std::remove(path.c_str());
}

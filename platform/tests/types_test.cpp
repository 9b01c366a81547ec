/*
 * Checks fixed HRESULT values and the reference counting of ComPtr.
 */
#include "platform/base/types.h"

#include <gtest/gtest.h>

TEST(BaseTypes, ResultCodesKeepTheirValues) {
  EXPECT_EQ(static_cast<uint32_t>(E_FAIL), 0x80004005u);
  EXPECT_EQ(static_cast<uint32_t>(E_OUTOFMEMORY), 0x8007000Eu);
  EXPECT_EQ(static_cast<uint32_t>(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)), 0x80070002u);
  // A success code is passed through; with the failure bits added it would read as an error.
  EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_SUCCESS), S_OK);
  EXPECT_TRUE(FAILED(E_PENDING));
  EXPECT_TRUE(SUCCEEDED(S_FALSE));
}

#include "platform/com/unknown.h"

namespace {
struct Counted : IUnknown {
  ULONG refs = 1;
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (IsEqualIID(riid, IUnknown::iid)) {
      *ppv = this;
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++refs; }
  // Nothing is deleted at zero, as the test keeps the object on the stack and reads refs after the
  // pointers have gone.
  ULONG Release() override { return --refs; }
};
}  // namespace

TEST(ComPtr, KeepsReferenceCountsBalanced) {
  Counted obj;
  {
    ComPtr<IUnknown> a(&obj);
    EXPECT_EQ(obj.refs, 2u);
    ComPtr<IUnknown> b = a;
    EXPECT_EQ(obj.refs, 3u);
    ComPtr<IUnknown> c;
    EXPECT_EQ(a.As(c), S_OK);
    EXPECT_EQ(obj.refs, 4u);
    EXPECT_EQ(__uuidof(IUnknown*), IUnknown::iid);
  }
  // Three pointers released their references, 4 - 3 = 1.
  EXPECT_EQ(obj.refs, 1u);
}

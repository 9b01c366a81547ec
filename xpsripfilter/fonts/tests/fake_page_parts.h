/*
 * Lets tests hand parts to code that expects an XPS page. A test fills FakePage's map with bytes
 * under a URI; GetPagePart wraps them in a new FakePart, whose GetStream makes a read stream from
 * them. Apart from these and the part's reference counting, the interface methods answer that they
 * are not implemented.
 */
#pragma once
// A fixed page that serves parts from memory by URI, and counts its opens:
// what the tests of fonts and profiles read their parts through.

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/pipeline/xps_parts.h"

namespace fakeparts {

// Lives on the heap only: the private destructor leaves deletion to the last Release. The count
// starts at 1, the reference that GetPagePart's caller receives and must release.
class FakePart final : public IPartBase {
public:
    explicit FakePart(std::shared_ptr<const std::vector<BYTE>> data) : data_(std::move(data)) {}
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (IsEqualIID(riid, IUnknown::iid) || IsEqualIID(riid, IPartBase::iid)) {
            *ppv = static_cast<IPartBase*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override
    {
        // The count is kept in a local because the member is gone after the delete.
        ULONG n = --refs_;
        if (n == 0) delete this;
        return n;
    }
    HRESULT GetUri(BSTR* uri) override { *uri = nullptr; return E_NOTIMPL; }
    HRESULT GetStream(IPrintReadStream** stream) override { return ze::xps::CreateMemoryReadStream(data_, stream); }
    HRESULT GetPartCompression(EXpsCompression*) override { return E_NOTIMPL; }
    HRESULT SetPartCompression(EXpsCompression) override { return E_NOTIMPL; }

private:
    ~FakePart() = default;
    std::shared_ptr<const std::vector<BYTE>> data_;
    std::atomic<ULONG> refs_{1};
};

class FakePage final : public IFixedPage {
public:
    HRESULT QueryInterface(REFIID, void** ppv) override { *ppv = nullptr; return E_NOINTERFACE; }
    // Fixed answers, no counting: the page belongs to the test, which must keep it alive for as
    // long as anything uses it.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT GetUri(BSTR*) override { return E_NOTIMPL; }
    HRESULT GetStream(IPrintReadStream**) override { return E_NOTIMPL; }
    HRESULT GetPartCompression(EXpsCompression*) override { return E_NOTIMPL; }
    HRESULT SetPartCompression(EXpsCompression) override { return E_NOTIMPL; }
    HRESULT GetPrintTicket(IPartPrintTicket**) override { return E_NOTIMPL; }
    HRESULT GetPagePart(const WCHAR* uri, IUnknown** part) override
    {
        // Counted before the lookup, so requests for absent parts count too.
        ++opens;
        *part = nullptr;
        // The URI must match the key exactly, including case.
        auto it = parts.find(uri);
        if (it == parts.end()) return E_FAIL;
        *part = new FakePart(it->second);
        return S_OK;
    }
    HRESULT GetWriteStream(IPrintWriteStream**) override { return E_NOTIMPL; }
    HRESULT SetPrintTicket(IPartPrintTicket*) override { return E_NOTIMPL; }
    HRESULT SetPagePart(IUnknown*) override { return E_NOTIMPL; }
    HRESULT DeleteResource(const WCHAR*) override { return E_NOTIMPL; }
    HRESULT GetXpsPartIterator(IXpsPartIterator**) override { return E_NOTIMPL; }

    std::map<std::u16string, std::shared_ptr<const std::vector<BYTE>>> parts;
    int opens = 0;
};

}  // namespace fakeparts

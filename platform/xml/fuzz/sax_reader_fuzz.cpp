// libFuzzer target: any bytes through the streaming SAX reader. The first
// byte picks how the rest is handed out: in reads of 1 to 64 bytes (so that
// every token is cut somewhere), or whole as UTF-16 text (a BSTR). The
// handler reads every name and value it is given.

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/com/stream.h"
#include "platform/xml/msxml.h"

namespace {

// Lives on the stack of the fuzz entry point and serves as both content and error handler. Its
// reference counts are constants, so no Release can delete it. The callbacks return S_OK, so the
// handler itself never stops a parse.
class Toucher final : public ISAXContentHandler, public ISAXErrorHandler {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** ppv) override {
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  // Kept without a reference of its own; startElement asks it for the line number while the parse
  // is running.
  HRESULT STDMETHODCALLTYPE putDocumentLocator(ISAXLocator* l) override {
    locator_ = l;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE startDocument() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE endDocument() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE startPrefixMapping(const WCHAR* p, int pn, const WCHAR* u, int un) override {
    return Keep(Touch(p, pn) + Touch(u, un));
  }
  HRESULT STDMETHODCALLTYPE endPrefixMapping(const WCHAR* p, int pn) override { return Keep(Touch(p, pn)); }
  HRESULT STDMETHODCALLTYPE startElement(const WCHAR* u, int un, const WCHAR* l, int ln, const WCHAR* q, int qn,
                                         ISAXAttributes* attributes) override {
    sum_ += Touch(u, un) + Touch(l, ln) + Touch(q, qn);
    int count = 0;
    attributes->getLength(&count);
    for (int i = 0; i < count; ++i) {
      const WCHAR *au, *al, *aq, *av;
      int aun, aln, aqn, avn;
      // The pointers and lengths start out unset, so they are read only when the call reports
      // success.
      if (SUCCEEDED(attributes->getName(i, &au, &aun, &al, &aln, &aq, &aqn)))
        sum_ += Touch(au, aun) + Touch(al, aln) + Touch(aq, aqn);
      if (SUCCEEDED(attributes->getValue(i, &av, &avn))) sum_ += Touch(av, avn + 1);  // the zero too
    }
    int line;
    if (locator_) locator_->getLineNumber(&line);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE endElement(const WCHAR* u, int un, const WCHAR* l, int ln, const WCHAR* q, int qn) override {
    sum_ += Touch(u, un) + Touch(l, ln) + Touch(q, qn);
    return S_OK;
  }
  // One character beyond the length is read, which holds the reader to a terminating zero after
  // the text, as for attribute values.
  HRESULT STDMETHODCALLTYPE characters(const WCHAR* c, int n) override { return Keep(Touch(c, n + 1)); }
  HRESULT STDMETHODCALLTYPE ignorableWhitespace(const WCHAR* c, int n) override { return characters(c, n); }
  HRESULT STDMETHODCALLTYPE processingInstruction(const WCHAR* t, int tn, const WCHAR* d, int dn) override {
    return Keep(Touch(t, tn) + Touch(d, dn));
  }
  HRESULT STDMETHODCALLTYPE skippedEntity(const WCHAR* n, int nn) override { return Keep(Touch(n, nn)); }
  HRESULT STDMETHODCALLTYPE error(ISAXLocator*, const WCHAR*, HRESULT) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE fatalError(ISAXLocator* l, const WCHAR* m, HRESULT) override {
    int line, column;
    l->getLineNumber(&line);
    l->getColumnNumber(&column);
    // The message comes without a length, so its end is found by its terminating zero.
    return Keep(Touch(m, static_cast<int>(std::char_traits<char16_t>::length(m))));
  }
  HRESULT STDMETHODCALLTYPE ignorableWarning(ISAXLocator*, const WCHAR*, HRESULT) override { return S_OK; }

 private:
  // Every character read, so that a bad length or a missing zero shows.
  HRESULT Keep(unsigned sum) {
    sum_ += sum;
    return S_OK;
  }
  // A length of zero or less reads nothing, so a null pointer is fine with an empty name. The sum
  // is unsigned and may wrap without harm.
  static unsigned Touch(const WCHAR* s, int n) {
    unsigned sum = 0;
    for (int i = 0; i < n; ++i) sum += s[i];
    return sum;
  }
  ISAXLocator* locator_ = nullptr;
  unsigned sum_ = 0;
};

// Hands out a borrowed buffer in small pieces. The data must outlive the stream, and at_ never
// passes size_. Like the handler it sits on the stack with constant reference counts.
class StepStream final : public ISequentialStream {
 public:
  StepStream(const uint8_t* data, size_t size, size_t step) : data_(data), size_(size), step_(step) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** ppv) override {
    *ppv = static_cast<ISequentialStream*>(this);
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE Read(void* buffer, ULONG count, ULONG* read) override {
    // The smallest of what is asked for, the step and what is left. With a step of 6 and 10 bytes,
    // reads of 4096 return 6, then 4, then 0. As the step is at least 1, a read of zero bytes for
    // a non-zero request means the end.
    const size_t n = std::min({size_t{count}, step_, size_ - at_});
    std::memcpy(buffer, data_ + at_, n);
    at_ += n;
    *read = static_cast<ULONG>(n);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Write(const void*, ULONG, ULONG*) override { return E_NOTIMPL; }

 private:
  const uint8_t* data_;
  size_t size_, step_, at_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The first byte is the mode, so an empty input has nothing to run.
  if (size < 1) return 0;
  Toucher handler;  // outlives the reader, which holds it
  ComPtr<ISAXXMLReader> reader;
  if (FAILED(ZeCreateSaxReader(ISAXXMLReader::iid, reinterpret_cast<void**>(reader.ReleaseAndGetAddressOf())))) return 0;
  reader->putContentHandler(&handler);
  reader->putErrorHandler(&handler);
  const uint8_t mode = data[0];
  ZeVariant input;
  // The low six bits give a step of 1 to 64: mode 0x05 reads 6 bytes at a time. The top bit
  // selects the string form instead, where the step plays no part.
  StepStream stream(data + 1, size - 1, 1 + (mode & 63));
  if (mode & 0x80) {
    input.vt = VT_BSTR;
    // Two bytes make one UTF-16 unit and an odd last byte is dropped: 7 bytes after the mode give
    // 3 units, and 6 bytes are copied. Nothing checks the units, so unpaired surrogates and zeros
    // reach the reader too.
    input.bstrVal = SysAllocStringLen(nullptr, static_cast<UINT>((size - 1) / 2));
    std::memcpy(input.bstrVal, data + 1, (size - 1) / 2 * 2);
  } else {
    input.vt = VT_UNKNOWN;
    input.punkVal = &stream;
  }
  // The result is ignored, since most inputs are not well-formed XML and a failed parse is an
  // ordinary outcome.
  reader->parse(input);
  if (input.vt == VT_UNKNOWN) input.vt = VT_EMPTY;  // the stream is not the variant's to release
  return 0;
}

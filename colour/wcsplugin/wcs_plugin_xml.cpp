/*
 * Runs a SAX parse over the XML text and picks one number out of it. ReadPrivateData creates the
 * reader, gives it a MySaxHandler and parses; the handler gathers text and, at the end tag it
 * looks for, has ParseDecimal turn that text into the number. The result stays in the handler
 * until the parse has succeeded, so markup that breaks off halfway yields no number.
 */
#include "colour/wcsplugin/wcs_plugin_xml.h"

#include <limits>
#include <new>
#include <string>
#include <string_view>

#include "platform/com/com_object.h"
#include "platform/com/com.h"
#include "platform/com/interlocked.h"
#include "platform/com/variant.h"
#include "platform/xml/msxml.h"

namespace zewcs {
namespace {

// Leading blanks skipped, digits up to the first other character; a value
// too large for an int stays at the largest one.
int ParseDecimal(std::u16string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r'))) ++i;
  // No sign is accepted: -3 stops at the first character and gives 0, while 12x gives 12.
  long long value = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    value = value * 10 + (text[i] - u'0');
    // Clamped after each digit, so the multiplication cannot overflow however many digits follow;
    // 99999999999 gives 2147483647.
    if (value > std::numeric_limits<int>::max()) value = std::numeric_limits<int>::max();
  }
  return static_cast<int>(value);
}

// Collects character data and looks at it at every end tag.
class MySaxHandler final : public ze::ComObject<ISAXContentHandler> {
 public:
  int value() const { return value_; }

  HRESULT STDMETHODCALLTYPE putDocumentLocator(ISAXLocator*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE startDocument() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE endDocument() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE startPrefixMapping(const WCHAR*, int, const WCHAR*, int) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE endPrefixMapping(const WCHAR*, int) override { return S_OK; }
  // S_OK lets the parse go on; a failure code from a callback would stop it.
  HRESULT STDMETHODCALLTYPE startElement(const WCHAR*, int, const WCHAR*, int, const WCHAR*, int,
                                         ISAXAttributes*) override {
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE endElement(const WCHAR* uri, int uri_length, const WCHAR* local_name,
                                       int local_name_length, const WCHAR*, int) override {
    // Namespace and local name are compared, so the prefix used in the markup does not matter.
    if (View(uri, uri_length) == kPluginNamespace && View(local_name, local_name_length) == u"PrivateData")
      value_ = ParseDecimal(text_);
    // Cleared at every end tag, matching or not, so that the text of a finished element does not
    // run into the next one.
    text_.clear();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE characters(const WCHAR* chars, int length) override {
    // The parser may deliver one run of text in several calls, so the pieces are joined.
    text_.append(View(chars, length));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE ignorableWhitespace(const WCHAR*, int) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE processingInstruction(const WCHAR*, int, const WCHAR*, int) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE skippedEntity(const WCHAR*, int) override { return S_OK; }

 private:
  ~MySaxHandler() override = default;

  // SAX strings come with a length and need not end in a zero; null or a length below 1 becomes an
  // empty view.
  static std::u16string_view View(const WCHAR* s, int n) {
    return s && n > 0 ? std::u16string_view(s, static_cast<size_t>(n)) : std::u16string_view();
  }

  std::u16string text_;
  int value_ = 0;
};

}  // namespace

HRESULT ReadPrivateData(BSTR xml, int* value) {
  *value = 0;
  ZeRegisterXmlClasses();
  ComPtr<ISAXXMLReader> reader;
  HRESULT hr = CoCreateInstance(CLSID_SAXXMLReader60, nullptr, CLSCTX_INPROC_SERVER, ISAXXMLReader::iid,
                                reinterpret_cast<void**>(reader.ReleaseAndGetAddressOf()));
  if (FAILED(hr)) return hr;
  ComPtr<MySaxHandler> handler(new (std::nothrow) MySaxHandler(), false);
  if (!handler) return E_OUTOFMEMORY;
  hr = reader->putContentHandler(handler.Get());
  if (FAILED(hr)) return hr;
  VARIANT input;
  VariantInit(&input);
  input.vt = VT_BSTR;
  input.bstrVal = xml;  // borrowed: not cleared
  if (FAILED(reader->parse(input))) return E_INVALIDARG;
  *value = handler->value();
  return S_OK;
}

}  // namespace zewcs

#pragma once
// The print filter pipeline as a filter sees it: the filter interface it
// implements, the pipeline objects it is handed (communicator, property bag,
// manager control), the XPS part reader and the parts and streams it yields.
// Method order and signatures are the pipeline's own, so a filter module
// built against this header runs under any host that implements it.

#include "platform/base/types.h"
#include "platform/com/bstr.h"
#include "platform/com/unknown.h"
#include "platform/com/variant.h"

// Names of the property-bag values the pipeline always provides.
#define XPS_FP_PRINTER_NAME u"PrinterName"
#define XPS_FP_PRINTER_HANDLE u"PrinterHandle"
#define XPS_FP_USER_PRINT_TICKET u"PerUserPrintTicket"
#define XPS_FP_JOB_ID u"PrintJobId"

// A part that is not there (a print ticket a part does not have).
#define ZE_E_ELEMENT_NOT_FOUND ze_hr(0x80070490u)  // HRESULT_FROM_WIN32(ERROR_NOT_FOUND)

enum EXpsCompression : INT {
  Compression_NotCompressed = 0,
  Compression_Normal = 1,
  Compression_Small = 2,
  Compression_Fast = 3,
};

enum EXpsFontOptions : INT {
  Font_Normal = 0,
  Font_Obfusticate = 1,
};

enum EXpsFontRestriction : INT {
  Xps_Restricted_Font_Installable = 0,
  Xps_Restricted_Font_NoEmbedding = 0x2,
  Xps_Restricted_Font_PreviewPrint = 0x4,
  Xps_Restricted_Font_Editable = 0x8,
};

// Extended error information a filter may attach to a shutdown request.
struct IImgErrorInfo;

struct IPrintReadStream : IUnknown {
  ZE_INTERFACE_IID(0x4d47a67c, 0x66cc, 0x4430, 0x85, 0x0e, 0xda, 0xf4, 0x66, 0xfe, 0x5b, 0xc4);
  // Origin as for IStream (0 start, 1 current, 2 end); a position before the
  // start fails, one past the end reads nothing.
  virtual HRESULT STDMETHODCALLTYPE Seek(LONGLONG move, DWORD origin, ULONGLONG* new_position) = 0;
  // S_OK with fewer bytes (and *end_of_file TRUE) at the end of the data.
  virtual HRESULT STDMETHODCALLTYPE ReadBytes(void* buffer, ULONG requested, ULONG* read, BOOL* end_of_file) = 0;
};

struct IPrintWriteStream : IUnknown {
  ZE_INTERFACE_IID(0x65bb7f1b, 0x371e, 0x4571, 0x8a, 0xc7, 0x91, 0x2f, 0x51, 0x0c, 0x1a, 0x38);
  virtual HRESULT STDMETHODCALLTYPE WriteBytes(const void* buffer, ULONG size, ULONG* written) = 0;
  virtual void STDMETHODCALLTYPE Close() = 0;
};

struct IPrintReadStreamFactory : IUnknown {
  ZE_INTERFACE_IID(0xacb971e3, 0xdf8d, 0x4fc2, 0xbe, 0xe6, 0x06, 0x09, 0xd1, 0x5f, 0x3c, 0xf9);
  virtual HRESULT STDMETHODCALLTYPE GetStream(IPrintReadStream** stream) = 0;
};

struct IPartBase : IUnknown {
  ZE_INTERFACE_IID(0x36d51e28, 0x369e, 0x43ba, 0xa6, 0x66, 0x95, 0x40, 0xc6, 0x2c, 0x3f, 0x58);
  // The absolute part name ("/Documents/1/Pages/1.fpage").
  virtual HRESULT STDMETHODCALLTYPE GetUri(BSTR* uri) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetStream(IPrintReadStream** stream) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetPartCompression(EXpsCompression* compression) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetPartCompression(EXpsCompression compression) = 0;
};

struct IPartPrintTicket : IPartBase {
  ZE_INTERFACE_IID(0x4a0f50f6, 0xf9a2, 0x41f0, 0x99, 0xe7, 0x5a, 0xe9, 0x55, 0xbe, 0x8e, 0x9e);
};

struct IPartColorProfile : IPartBase {
  ZE_INTERFACE_IID(0x63cca95b, 0x7d18, 0x4762, 0xb1, 0x5e, 0x98, 0x65, 0x86, 0x93, 0xd2, 0x4a);
};

struct IPartResourceDictionary : IPartBase {
  ZE_INTERFACE_IID(0x16cfce6d, 0xe744, 0x4fb3, 0xb4, 0x74, 0xf1, 0xd5, 0x4f, 0x02, 0x4a, 0x01);
};

struct IPartImage : IPartBase {
  ZE_INTERFACE_IID(0x725f2e3c, 0x401a, 0x4705, 0x9d, 0xe0, 0xfe, 0x6f, 0x13, 0x53, 0xb8, 0x7f);
  // The content type exactly as the package declares it ("image/png").
  virtual HRESULT STDMETHODCALLTYPE GetImageProperties(BSTR* content_type) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetImageContent(BSTR content_type) = 0;
};

struct IPartFont : IPartBase {
  ZE_INTERFACE_IID(0xe07fe0ab, 0x1124, 0x43d0, 0xa8, 0x65, 0xe8, 0xff, 0xb6, 0xa3, 0xea, 0x82);
  // The stream is the part as stored: an obfuscated font stays obfuscated.
  virtual HRESULT STDMETHODCALLTYPE GetFontProperties(BSTR* content_type, EXpsFontOptions* options) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetFontContent(BSTR content_type) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetFontOptions(EXpsFontOptions options) = 0;
};

struct IPartThumbnail : IPartBase {
  ZE_INTERFACE_IID(0x027ed1c9, 0xba39, 0x4cc5, 0xaa, 0x55, 0x7e, 0xc3, 0xa0, 0xde, 0x17, 0x1a);
  virtual HRESULT STDMETHODCALLTYPE GetThumbnailProperties(BSTR* content_type) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetThumbnailContent(BSTR content_type) = 0;
};

struct IXpsPartIterator : IUnknown {
  ZE_INTERFACE_IID(0x0021d3cd, 0xaf6f, 0x42ab, 0x99, 0x99, 0x14, 0xbc, 0x82, 0xa6, 0x2d, 0x2e);
  virtual void STDMETHODCALLTYPE Reset() = 0;
  virtual HRESULT STDMETHODCALLTYPE Current(BSTR* uri, IUnknown** part) = 0;
  virtual BOOL STDMETHODCALLTYPE IsDone() = 0;
  virtual void STDMETHODCALLTYPE Next() = 0;
};

struct IFixedPage : IPartBase {
  ZE_INTERFACE_IID(0x3d9f6448, 0x7e95, 0x4cb5, 0x94, 0xfb, 0x01, 0x80, 0xc2, 0x88, 0x3a, 0x57);
  // ZE_E_ELEMENT_NOT_FOUND when the page has no print ticket.
  virtual HRESULT STDMETHODCALLTYPE GetPrintTicket(IPartPrintTicket** ticket) = 0;
  // A part the page uses, by a name relative to the page or absolute. The
  // object answers IPartBase and, by content type, IPartImage, IPartFont,
  // IPartColorProfile or IPartResourceDictionary.
  virtual HRESULT STDMETHODCALLTYPE GetPagePart(const WCHAR* uri, IUnknown** part) = 0;
  // Where a filter writes the page's markup for the next filter.
  virtual HRESULT STDMETHODCALLTYPE GetWriteStream(IPrintWriteStream** stream) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetPrintTicket(IPartPrintTicket* ticket) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetPagePart(IUnknown* part) = 0;
  virtual HRESULT STDMETHODCALLTYPE DeleteResource(const WCHAR* uri) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetXpsPartIterator(IXpsPartIterator** iterator) = 0;
};

struct IFixedDocument : IPartBase {
  ZE_INTERFACE_IID(0xf222ca9f, 0x9968, 0x4db9, 0x81, 0xbd, 0xab, 0xae, 0xbf, 0x15, 0xf9, 0x3f);
  virtual HRESULT STDMETHODCALLTYPE GetPrintTicket(IPartPrintTicket** ticket) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetPrintTicket(IPartPrintTicket* ticket) = 0;
};

struct IFixedDocumentSequence : IPartBase {
  ZE_INTERFACE_IID(0x8028d181, 0x2c32, 0x4249, 0x84, 0x93, 0x1b, 0xfb, 0x22, 0x04, 0x55, 0x74);
  virtual HRESULT STDMETHODCALLTYPE GetPrintTicket(IPartPrintTicket** ticket) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetPrintTicket(IPartPrintTicket* ticket) = 0;
};

struct IXpsDocument : IUnknown {
  ZE_INTERFACE_IID(0xe8d907db, 0x62a9, 0x4a95, 0xab, 0xe7, 0xe0, 0x17, 0x63, 0xdd, 0x30, 0xf8);
  virtual HRESULT STDMETHODCALLTYPE GetThumbnail(IPartThumbnail** thumbnail) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetThumbnail(IPartThumbnail* thumbnail) = 0;
};

// The part reader of a filter whose input is an XPS document.
struct IXpsDocumentProvider : IUnknown {
  ZE_INTERFACE_IID(0xb8cf8530, 0x5562, 0x47c4, 0xab, 0x67, 0xb1, 0xf6, 0x9e, 0xcf, 0x96, 0x1e);
  // The next part in document order: the XPS document, the fixed document
  // sequence, then each fixed document followed by its fixed pages. S_OK
  // with a null part after the last one.
  virtual HRESULT STDMETHODCALLTYPE GetXpsPart(IUnknown** part) = 0;
};

// The part writer of a filter whose output is an XPS document.
struct IXpsDocumentConsumer : IUnknown {
  ZE_INTERFACE_IID(0x4368d8a2, 0x4181, 0x4a9f, 0xb2, 0x95, 0x3d, 0x9a, 0x38, 0xbb, 0x9b, 0xa0);
  virtual HRESULT STDMETHODCALLTYPE SendXpsUnknown(IUnknown* unknown) = 0;
  virtual HRESULT STDMETHODCALLTYPE SendXpsDocument(IXpsDocument* document) = 0;
  virtual HRESULT STDMETHODCALLTYPE SendFixedDocumentSequence(IFixedDocumentSequence* sequence) = 0;
  virtual HRESULT STDMETHODCALLTYPE SendFixedDocument(IFixedDocument* document) = 0;
  virtual HRESULT STDMETHODCALLTYPE SendFixedPage(IFixedPage* page) = 0;
  virtual HRESULT STDMETHODCALLTYPE CloseSender() = 0;
  virtual HRESULT STDMETHODCALLTYPE GetNewEmptyPart(const WCHAR* uri, REFIID riid, void** new_part,
                                                   IPrintWriteStream** stream) = 0;
};

struct IPartDiscardControl : IUnknown {
  ZE_INTERFACE_IID(0xcc350c00, 0x095b, 0x42a5, 0xbf, 0x0f, 0xc8, 0x78, 0x0e, 0xda, 0xdb, 0x3c);
  virtual HRESULT STDMETHODCALLTYPE GetDiscardProperties(BSTR* uri_sentinel_page, BSTR* uri_part_to_discard) = 0;
};

// How a filter reaches its neighbours: the reader of its input and the
// writer of its output. A filter at the end of an XPS pipeline gets an
// IXpsDocumentProvider as reader and an IPrintWriteStream as writer.
struct IInterFilterCommunicator : IUnknown {
  ZE_INTERFACE_IID(0x4daf1e69, 0x81fd, 0x462d, 0x94, 0x0f, 0x8c, 0xd3, 0xdd, 0xf5, 0x6f, 0xca);
  virtual HRESULT STDMETHODCALLTYPE RequestReader(void** reader) = 0;
  virtual HRESULT STDMETHODCALLTYPE RequestWriter(void** writer) = 0;
};

struct IPrintPipelinePropertyBag : IUnknown {
  ZE_INTERFACE_IID(0x8b8c99dc, 0x7892, 0x4a95, 0x8a, 0x04, 0x57, 0x42, 0x2e, 0x9f, 0xbb, 0x47);
  virtual HRESULT STDMETHODCALLTYPE AddProperty(const WCHAR* name, const VARIANT* value) = 0;
  // A copy of the value (the caller clears it); E_INVALIDARG for an unknown name.
  virtual HRESULT STDMETHODCALLTYPE GetProperty(const WCHAR* name, VARIANT* value) = 0;
  virtual BOOL STDMETHODCALLTYPE DeleteProperty(const WCHAR* name) = 0;
};

struct IPrintPipelineManagerControl : IUnknown {
  ZE_INTERFACE_IID(0xaa3e4910, 0x5889, 0x4681, 0x91, 0xef, 0x82, 0x3a, 0xd4, 0xed, 0x4e, 0x44);
  virtual HRESULT STDMETHODCALLTYPE RequestShutdown(HRESULT reason, IImgErrorInfo* reason_info) = 0;
  virtual HRESULT STDMETHODCALLTYPE FilterFinished() = 0;
};

struct IPrintPipelineFilter : IUnknown {
  ZE_INTERFACE_IID(0xcdb62fc0, 0x8bed, 0x434e, 0x86, 0xfb, 0xa2, 0xca, 0xe5, 0x5f, 0x19, 0xea);
  virtual HRESULT STDMETHODCALLTYPE InitializeFilter(IInterFilterCommunicator* communicator,
                                                     IPrintPipelinePropertyBag* property_bag,
                                                     IPrintPipelineManagerControl* pipeline_control) = 0;
  virtual HRESULT STDMETHODCALLTYPE ShutdownOperation() = 0;
  virtual HRESULT STDMETHODCALLTYPE StartOperation() = 0;
};

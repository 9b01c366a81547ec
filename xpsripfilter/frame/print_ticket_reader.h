#pragma once
// Typed questions about one merged print ticket: option names, parameter and
// scored-property values, and the encoded blobs, mapped to the filter's codes.

#include <string>
#include <vector>

#include "platform/base/types.h"
#include "xpsripfilter/frame/print_ticket_document.h"

namespace zepxps {

#define ZE_E_TICKET_NOT_FOUND HRESULT_FROM_WIN32(1168L)  // ERROR_NOT_FOUND, 0x80070490

constexpr char kPsfUri[] = "http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework";
constexpr char kPskUri[] = "http://schemas.microsoft.com/windows/2003/08/printing/printschemakeywords";

constexpr DWORD kMediaSizeNotInTable = 43;

// Names are asked for by namespace URI and local name; a ticket may bind
// any prefix to a namespace (or make it its default), each element seeing
// the declarations in scope where it stands.
class CPrintTicketQuery {
 public:
  // Throws CXDException when the document is not a print ticket (its
  // document element the framework's `root_name`) or cannot be queried.
  CPrintTicketQuery(TicketDocument document, const char* root_name = "PrintTicket");
  virtual ~CPrintTicketQuery() = default;

  HRESULT GetFeatureOption(const std::string& feature, const std::string& ns, std::string* option) const;
  HRESULT GetSubFeatureOption(const std::string& feature, const std::string& ns, const std::string& sub,
                              const std::string& sub_ns, std::string* option) const;
  HRESULT GetParameterInit(const std::string& name, const std::string& ns, std::string* value) const;
  HRESULT GetScoredProperty(const std::string& feature, const std::string& ns, const std::string& property,
                            const std::string& property_ns, std::string* value) const;
  HRESULT GetScoredPropertyInt(const std::string& feature, const std::string& ns, const std::string& property,
                               const std::string& property_ns, LONG* value) const;
  HRESULT GetSubFeatureScoredProperty(const std::string& feature, const std::string& ns, const std::string& sub,
                                      const std::string& sub_ns, const std::string& property,
                                      const std::string& property_ns, std::string* value) const;
  HRESULT GetSubFeatureScoredPropertyInt(const std::string& feature, const std::string& ns, const std::string& sub,
                                         const std::string& sub_ns, const std::string& property,
                                         const std::string& property_ns, LONG* value) const;
  // Standard alphabet; characters outside it count as 0. Replaces *block.
  static HRESULT DecodeBase64Blob(const std::string& text, std::vector<BYTE>* block, DWORD* length);

  // The namespaces the getters read: the keywords and this system's private one.
  static const std::string& Keywords();
  static const std::string& Private();

 private:
  struct Step;
  HRESULT Select(const std::vector<Step>& steps, bool option, bool typed_fallback, ComPtr<IXMLDOMNode>* node) const;
  HRESULT OptionOf(const std::vector<Step>& steps, bool typed_fallback, std::string* option) const;
  HRESULT ValueOf(const std::vector<Step>& steps, std::string* value) const;
  HRESULT ValueOfNode(IXMLDOMNode* node, std::string* value) const;
  std::string OptionName(IXMLDOMNode* at, const std::string& qname) const;

  TicketDocument doc_;
  ComPtr<IXMLDOMElement> root_;
  ComPtr<IMXNamespaceManager> names_;
};

// Decimal conversion as the C library does it for wide text: leading white
// space, a sign, digits up to the first non-digit; 0 when there are none.
LONG TicketTextToInt(const std::string& text);

// The 228-byte colour-appearance block from its hexadecimal text; false
// (block unchanged) when the text is malformed.
bool DecodeColorAppearance(const std::string& hex, BYTE (&block)[228]);

class CPrintTicketReader : public CPrintTicketQuery {
 public:
  using CPrintTicketQuery::CPrintTicketQuery;
  ~CPrintTicketReader() override = default;

  HRESULT GetJobInfoPjl(std::vector<BYTE>* block, DWORD* length) const;
  HRESULT GetJobDcsInfo(std::vector<BYTE>* block, DWORD* length) const;
  HRESULT GetJobSourceOption(DWORD* value) const;
  HRESULT GetJobCopies(DWORD* value) const;
  HRESULT GetJobColorAdjustments(LONG* color_brightness, LONG* color_saturation, LONG* gray_brightness,
                                 LONG* gray_contrast) const;
  HRESULT GetCoverPage(DWORD* on, WORD* bin, WORD* media_type) const;
  HRESULT GetJobCollate(DWORD* value) const;
  HRESULT GetJobBlackFinish(DWORD* value) const;
  HRESULT GetJobMediaCheck(DWORD* value) const;
  HRESULT GetJobMediaCheckMpt(DWORD* value) const;
  HRESULT GetJobAutoTraySwitch(DWORD* value) const;
  HRESULT GetJobMaintenanceCycle(DWORD* value) const;
  HRESULT GetJobManualFeedFromMpt(DWORD* value) const;
  HRESULT GetJobLongEdgeFeedFromMpt(DWORD* value) const;
  HRESULT GetJobOverprintBlack(DWORD* value) const;
  HRESULT GetJobAdjustUltraFineLine(DWORD* value) const;
  HRESULT GetJobSuperColor(DWORD* value) const;
  HRESULT GetJobTonerSave(DWORD* value) const;
  HRESULT GetJobOfficeDocumentMode(DWORD* value) const;
  HRESULT GetJobTrueBlack(DWORD* value) const;
  HRESULT GetJobColorMatching(DWORD* code, BYTE (&nv)[228], BYTE (&nt)[228]) const;
  HRESULT GetPagesPerSheet(DWORD* value) const;
  HRESULT GetJobLayoutType(DWORD* value) const;
  HRESULT GetJobDuplexOption(DWORD* value) const;
  HRESULT GetJobDuplex(DWORD* value) const;
  HRESULT GetJobFitToPage(DWORD* on, DWORD* media_index, DWORD* width, DWORD* height) const;
  HRESULT GetPageMediaSize(DWORD* media_index, DWORD* width, DWORD* height) const;
  HRESULT GetPageInputBin(WORD* bin) const;
  HRESULT GetPageMediaType(WORD* media_type) const;
  HRESULT GetPageResolution(DWORD* x, DWORD* y, DWORD* level) const;
  HRESULT GetPageOutputColor(DWORD* color) const;

 private:
  HRESULT OnOption(const char* feature, DWORD* value) const;   // 1 for "On", else 0
  HRESULT OffOption(const char* feature, DWORD* value) const;  // 0 for "Off", else 1
  HRESULT Blob(const char* parameter, std::vector<BYTE>* block, DWORD* length) const;
};

// Paper code of a media-size index; 256 for 43 and beyond.
HRESULT LookupPclPaperCode(DWORD media_index, WORD* code);
// A printer that takes paper only up to 215.9 mm and a wider page.
bool ExceedsNarrowPrinterWidth(DWORD width, DWORD printer_flags);

// Table lookups, exposed for the settings code and tests.
DWORD MediaSizeIndexOf(const std::string& option);  // 43 when not in the table
bool InputBinCodeOf(const std::string& option, WORD* code);
bool MediaTypeCodeOf(const std::string& option, WORD* code);

}  // namespace zepxps

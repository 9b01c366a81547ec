#include "xpsplugin/ticket/xps_job_ticket.h"

#include <cstring>
#include <vector>

#include "driver/common/job/job_info.h"
#include "driver/core/lookups.h"
#include "platform/com/com.h"
#include "platform/files/paths.h"
#include "platform/memory/memory.h"
#include "platform/module/module.h"
#include "platform/spooler/jobs.h"
#include "platform/spooler/spooler.h"
#include "platform/strings/wide.h"
#include "xpsplugin/modeldata/xps_capability.h"
#include "xpsplugin/modeldata/xps_paths.h"
#include "xpsplugin/ticket/xps_pt_provider.h"
#include "xpsplugin/ticket/xps_ticket_common.h"

using namespace printschema;
using namespace xpsvocab;

namespace {

using xpsticket::PrinterInfo;

// The first dependent file whose name ends in ".CAP", any case.
std::u16string CapabilityFile(HANDLE printer) {
  DWORD needed = 0;
  GetPrinterDriverW(printer, nullptr, 3, nullptr, 0, &needed);
  if (!needed) return {};
  std::vector<BYTE> buffer(needed);
  if (!GetPrinterDriverW(printer, nullptr, 3, buffer.data(), needed, &needed)) return {};
  const auto* d = reinterpret_cast<const DRIVER_INFO_3W*>(buffer.data());
  for (LPCWSTR f = d->pDependentFiles; f && *f; f += std::char_traits<char16_t>::length(f) + 1) {
    const std::u16string name(f);
    if (name.size() >= 4 && name[name.size() - 4] == u'.' && (name[name.size() - 3] | 0x20) == u'c' &&
        (name[name.size() - 2] | 0x20) == u'a' && (name[name.size() - 1] | 0x20) == u'p')
      return name;
  }
  return {};
}

bool HasParameter(SchemaDoc* sd, const PtParamRow& p) {
  ComPtr<IXMLDOMElement> found;
  return SchemaFindNamedChild(sd, sd->root, kParameterInit, p.row.ns, p.row.name, found.ReleaseAndGetAddressOf()) == 0;
}

typedef DWORD(WINAPI* PFN_DcsGetSensorDensity)(LPCWSTR printer, BYTE* density, DWORD jobId);
constexpr DWORD kDensityBytes = 512;

}  // namespace

std::u16string EncodeBase64Text(const BYTE* data, size_t count) {
  if (!data) return {};
  size_t n = 0;
  while (n < count && data[n]) ++n;
  return Base64EncodeW(data, n);
}

LONG GetTicketPagesPerSheet(SchemaDoc* sd) {
  std::u16string layout, local, text;
  if (xpsticket::ReadOption(sd, nullptr, kJobLayoutType, &layout) != 0 || layout != u"PagesPerSheet") return 1;
  ComPtr<IXMLDOMElement> option;
  if (xpsticket::ReadOption(sd, nullptr, kJobNUp, &local, nullptr, &option) != 0) return 1;
  if (!xpsticket::ReadScored(sd, option.Get(), kPsk, u"PagesPerSheet", u"integer", &text)) return 1;
  return TextToInt(text.c_str());
}

std::u16string GetJobInfoPjlText(HANDLE printer, DWORD jobId, LONG pagesPerSheet, DWORD* moduleBytes) {
  if (moduleBytes) *moduleBytes = 0;
  PrinterInfo info(printer);
  if (!info || !info->pDriverName) return {};
  DWORD needed = 0;
  GetJobW(printer, jobId, 2, nullptr, 0, &needed);
  if (!needed) return {};
  std::vector<BYTE> job(needed);
  if (!GetJobW(printer, jobId, 2, job.data(), needed, &needed)) return {};
  WCHAR module[MAX_PATH] = {};
  if (!XpsGetJobInfoModulePath(printer, info->pDriverName, module)) return {};
  char application[kPrintingApplicationBytes];
  const bool named = CallJobInfoModule(module, application);
  // A text too long for its field goes empty, never cut.
  std::string printerName = ze::Utf16ToCodePage(CP_ACP, info->pPrinterName);
  std::string capability = ze::Utf16ToCodePage(CP_ACP, CapabilityFile(printer).c_str());
  if (printerName.size() > 511) printerName.clear();
  if (capability.size() > 259) capability.clear();
  JobInfoRequestWithApp request{printerName.c_str(), capability.c_str(), static_cast<LONG>(jobId), pagesPerSheet,
                                named ? application : nullptr, 0};
  std::vector<BYTE> answer;
  if (!CallJobInfoCmd(module, 2, &request, 0, answer)) return {};
  if (moduleBytes) *moduleBytes = static_cast<DWORD>(answer.size());
  return EncodeBase64Text(answer.data(), answer.size());
}

std::u16string GetJobDcsInfoText(HANDLE printer, DWORD jobId) {
  PrinterInfo info(printer);
  if (!info || !info->pPrinterName) return {};
  WCHAR name[256] = {};
  DWORD type = 0, got = 0;
  std::u16string file = u"ZEHCLDCS.DLL";
  if (GetPrinterDataW(printer, const_cast<LPWSTR>(u"DcsModule"), &type, reinterpret_cast<BYTE*>(name), sizeof name - 2,
                      &got) == ERROR_SUCCESS &&
      got >= 2) {
    name[255] = 0;
    // A bare file name beside the plug-in, never a path.
    if (ze::files::IsSafeFileName(std::u16string(name))) file = name;
    else return {};
  }
  WCHAR path[MAX_PATH] = {};
  XpsModuleRelativePath(file.c_str(), path, MAX_PATH);
  HMODULE m = path[0] ? LoadLibraryW(path) : nullptr;
  if (!m) return {};
  std::u16string text;
  if (auto entry = ze::ProcAddress<PFN_DcsGetSensorDensity>(m, "DCS_GetSensorDensity_XpspassW")) {
    BYTE density[kDensityBytes + 1] = {};
    if (entry(info->pPrinterName, density, jobId) & 1) {
      density[kDensityBytes] = 0;  // the text ends within the buffer whatever the module wrote
      text = EncodeBase64Text(density, kDensityBytes);
    }
  }
  FreeLibrary(m);
  return text;
}

HRESULT AddJobInfoParameters(SchemaDoc* sd, HANDLE printer, DWORD jobId, LONG pagesPerSheet, bool stopAfterDcs) {
  HRESULT hr = S_OK;
  if (!HasParameter(sd, kJobDcsInfo)) {
    const std::u16string dcs = GetJobDcsInfoText(printer, jobId);
    if (!dcs.empty()) hr = SchemaSetParameterInit(sd, kJobDcsInfo.row.ns, kJobDcsInfo.row.name, u"string", dcs.c_str());
  } else if (stopAfterDcs) {
    return S_OK;
  }
  if (FAILED(hr) || HasParameter(sd, kJobInfoPjl)) return hr;
  const std::u16string pjl = GetJobInfoPjlText(printer, jobId, pagesPerSheet);
  if (pjl.empty()) return hr;
  return SchemaSetParameterInit(sd, kJobInfoPjl.row.ns, kJobInfoPjl.row.name, u"string", pjl.c_str());
}

HGLOBAL JobTicketAddJobInfo(HANDLE printer, DWORD jobId, LPCWSTR ticket, IPrintCoreHelperUni* core, DWORD* count) {
  if (count) *count = 0;
  if (!ticket || !count) return nullptr;
  ComPtr<IXMLDOMDocument2> doc;
  HRESULT hr = CoCreateInstance(CLSID_DOMDocument60, nullptr, CLSCTX_INPROC_SERVER, IXMLDOMDocument2::iid,
                                reinterpret_cast<void**>(doc.ReleaseAndGetAddressOf()));
  if (FAILED(hr)) hr = ZeCreateDomDocument(IXMLDOMDocument2::iid, reinterpret_cast<void**>(doc.ReleaseAndGetAddressOf()));
  if (FAILED(hr)) return nullptr;
  doc->put_async(VARIANT_FALSE);
  VARIANT_BOOL loaded = VARIANT_FALSE;
  ZeBstr text(ticket);
  if (FAILED(doc->loadXML(text.Get(), &loaded)) || loaded != VARIANT_TRUE) return nullptr;
  {
    // The print core's namespace manager; a core that offers none leaves the layer its own.
    ComPtr<IMXNamespaceManager> manager;
    if (core && FAILED(core->CreateInstanceOfMSXMLObject(CLSID_MXNamespaceManager60, nullptr, 0, IMXNamespaceManager::iid,
                                                         reinterpret_cast<void**>(manager.ReleaseAndGetAddressOf()))))
      return nullptr;
    SchemaDocOptions options;
    options.privateNamespace = kPrivateNs;
    options.generatedPrefixes = true;
    options.indexRootChildren = true;
    options.manager = manager.Get();
    options.root = kPrintTicketRoot;  // a document that is no ticket goes back as it came
    SchemaDoc sd;
    if (FAILED(SchemaDocAttach(&sd, doc.Get(), options))) return nullptr;
    SchemaDocHold hold(sd);
    AddJobInfoParameters(&sd, printer, jobId, GetTicketPagesPerSheet(&sd), false);
  }
  ZeBstr xml;
  if (FAILED(doc->get_xml(xml.ReleaseAndGetAddressOf())) || !xml.Get()) return nullptr;
  const std::string utf8 = ze::Utf16ToUtf8(std::u16string_view(xml.Get(), SysStringLen(xml.Get())));
  HGLOBAL bytes = GlobalAlloc(GMEM_MOVEABLE, utf8.size() + 3);
  if (!bytes) return nullptr;
  BYTE* at = static_cast<BYTE*>(GlobalLock(bytes));
  at[0] = 0xEF, at[1] = 0xBB, at[2] = 0xBF;
  std::memcpy(at + 3, utf8.data(), utf8.size());
  GlobalUnlock(bytes);
  *count = static_cast<DWORD>(utf8.size() + 3);
  return bytes;
}

void ReadXpsJobEventProperties(const PrintPropertiesCollection* in, DWORD* jobId, std::u16string* ticket) {
  *jobId = 0;
  ticket->clear();
  if (!in || !in->propertiesCollection) return;
  for (ULONG i = 0; i < in->numberOfProperties; ++i) {
    const PrintNamedProperty& p = in->propertiesCollection[i];
    if (!p.propertyName) continue;
    const std::u16string_view name(p.propertyName);
    if (name == u"JobIdentifier" && p.propertyValue.ePropertyType == kPropertyTypeInt32) {
      *jobId = static_cast<DWORD>(p.propertyValue.value.propertyInt32);
    } else if (name == u"PrintTicket" && p.propertyValue.ePropertyType == kPropertyTypeBuffer &&
               p.propertyValue.value.propertyBlob.cbBuf && p.propertyValue.value.propertyBlob.pBuf) {
      const auto* b = static_cast<const char*>(p.propertyValue.value.propertyBlob.pBuf);
      const std::string bytes(b, p.propertyValue.value.propertyBlob.cbBuf);
      // The text ends at its first zero byte, within the size given.
      *ticket = ze::Utf8ToUtf16(std::string_view(bytes.c_str()));
    }
  }
}

PrintPropertiesCollection* MakePrintTicketPropertyCollection(DWORD count, HGLOBAL bytes) {
  ze::GlobalBlock collection(GlobalAlloc(GPTR, sizeof(PrintPropertiesCollection)));
  ze::GlobalBlock property(GlobalAlloc(GPTR, sizeof(PrintNamedProperty)));
  constexpr char16_t kName[] = u"PrintTicket";
  ze::GlobalBlock name(GlobalAlloc(GPTR, sizeof kName));
  if (!collection || !property || !name) return nullptr;
  // The ticket's bytes stay locked while the collection points into them.
  void* data = bytes ? GlobalLock(bytes) : nullptr;
  if (!data) return nullptr;
  std::memcpy(name.get(), kName, sizeof kName);
  auto* p = static_cast<PrintNamedProperty*>(property.release());
  p->propertyName = static_cast<WCHAR*>(name.release());
  p->propertyValue.ePropertyType = kPropertyTypeBuffer;
  p->propertyValue.value.propertyBlob.cbBuf = count;
  p->propertyValue.value.propertyBlob.pBuf = data;
  auto* c = static_cast<PrintPropertiesCollection*>(collection.release());
  c->numberOfProperties = 1;
  c->propertiesCollection = p;
  return c;
}

void FreePrintTicketPropertyCollection(PrintPropertiesCollection* c) {
  if (!c) return;
  for (ULONG i = 0; c->propertiesCollection && i < c->numberOfProperties; ++i) {
    PrintNamedProperty& p = c->propertiesCollection[i];
    if (p.propertyName) GlobalFree(p.propertyName);
    if (p.propertyValue.ePropertyType == kPropertyTypeBuffer && p.propertyValue.value.propertyBlob.pBuf) {
      HGLOBAL h = GlobalHandle(p.propertyValue.value.propertyBlob.pBuf);
      if (h) {
        GlobalUnlock(h);
        GlobalFree(h);
      }
    }
  }
  if (c->propertiesCollection) GlobalFree(c->propertiesCollection);
  GlobalFree(c);
}

HRESULT TicketWriteJobInfo(OemPtProvider* p, SchemaDoc* sd, const OemDevmodePart* part) {
  const DWORD jobId = part->jobId.get();
  if (!jobId || !p->printer) return S_OK;
  DWORD needed = 0;
  GetJobW(p->printer, jobId, 2, nullptr, 0, &needed);
  if (!needed) return S_OK;
  std::vector<BYTE> job(needed);
  if (!GetJobW(p->printer, jobId, 2, job.data(), needed, &needed)) return S_OK;
  const auto* j = reinterpret_cast<const JOB_INFO_2W*>(job.data());
  if (!(j->Status & JOB_STATUS_SPOOLING) || !j->pDatatype || std::u16string_view(j->pDatatype) != u"RAW") return S_OK;
  const LONG pages = part->dwFinishingMode.get() ? 1 : part->pagesPerSheet.get();
  return AddJobInfoParameters(sd, p->printer, jobId, pages, true);
}

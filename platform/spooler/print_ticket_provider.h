#pragma once
// The print system's interface to a driver's own PrintTicket provider: an
// in-process COM object of the driver's user-interface module that
// converts between its DEVMODE and print-schema documents.

#include "platform/com/unknown.h"
#include "platform/spooler/devmode.h"
#include "platform/xml/msxml.h"

// Options the print system may ask the provider to shim; 0 = the defaults.
typedef INT SHIMOPTS;
constexpr SHIMOPTS SHIMOPTS_DEFAULT = 0;

// The class under which the print-ticket service looks for a driver's provider.
constexpr CLSID CLSID_PTProvider = {0x46AC151B, 0x8490, 0x4531, {0x96, 0xCC, 0x55, 0xBF, 0x2B, 0xF1, 0x9E, 0x11}};

struct IPrintTicketProvider : IUnknown {
  ZE_INTERFACE_IID(0xBB5116DB, 0x0A23, 0x4C3A, 0xA6, 0xB6, 0x89, 0xE5, 0x55, 0x8D, 0xFB, 0x5D);
  // A task-memory array of the schema versions served.
  virtual HRESULT STDMETHODCALLTYPE GetSupportedVersions(HANDLE printer, INT** versions, INT* count) = 0;
  // The namespaces: a task-memory array of BSTRs the caller frees.
  virtual HRESULT STDMETHODCALLTYPE BindPrinter(HANDLE printer, INT version, SHIMOPTS* options, DWORD* devmodeFlags,
                                                INT* namespaceCount, BSTR** namespaces) = 0;
  virtual HRESULT STDMETHODCALLTYPE QueryDeviceNamespace(BSTR* deviceNamespace) = 0;
  // The output DEVMODE is global memory the caller frees (GlobalFree).
  virtual HRESULT STDMETHODCALLTYPE ConvertPrintTicketToDevMode(IXMLDOMDocument2* ticket, ULONG inSize, DEVMODEW* in,
                                                                ULONG* outSize, DEVMODEW** out) = 0;
  virtual HRESULT STDMETHODCALLTYPE ConvertDevModeToPrintTicket(ULONG size, DEVMODEW* devmode,
                                                                IXMLDOMDocument2* ticket) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetPrintCapabilities(IXMLDOMDocument2* ticket, IXMLDOMDocument2** capabilities) = 0;
  virtual HRESULT STDMETHODCALLTYPE ValidatePrintTicket(IXMLDOMDocument2* ticket) = 0;
};

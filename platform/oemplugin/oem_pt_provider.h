#pragma once
// The XPS core driver's PrintTicket plug-in interface (slots in table
// order), and the print-core helper it publishes to the plug-in, through
// which the plug-in makes its XML objects.

#include "platform/base/types.h"
#include "platform/com/unknown.h"
#include "platform/oemplugin/oem_ui.h"
#include "platform/spooler/devmode.h"
#include "platform/xml/msxml.h"

// BindPrinter's options: 1 asks the core for no snapshot of its own settings.
typedef INT OEMPTOPTS;
constexpr OEMPTOPTS OEMPT_DEFAULT = 0;
constexpr OEMPTOPTS OEMPT_NOSNAPSHOT = 1;

// ValidatePrintTicket: the ticket holds no conflict.
#define S_PT_NO_CONFLICT ze_hr(0x00040001u)

struct IPrintCoreHelperUni : IPrintCoreHelper {
  ZE_INTERFACE_IID(0x7E8E51D6, 0xE5EE, 0x4426, 0x81, 0x7B, 0x95, 0x8B, 0x94, 0x44, 0xEB, 0x79);
  // An XML object of the core's own library (the DOM, the namespace manager).
  virtual HRESULT STDMETHODCALLTYPE CreateInstanceOfMSXMLObject(REFCLSID clsid, IUnknown* outer, DWORD context,
                                                                REFIID riid, void** object) = 0;
};

struct IPrintOemPrintTicketProvider : IUnknown {
  ZE_INTERFACE_IID(0xBCF5E011, 0xF60A, 0x49FF, 0xAB, 0x2F, 0xE0, 0x6F, 0x4A, 0xBD, 0xF2, 0x81);
  // A task-memory array of the schema versions served.
  virtual HRESULT STDMETHODCALLTYPE GetSupportedVersions(HANDLE printer, INT** versions, INT* count) = 0;
  // The namespaces: a task-memory array of BSTRs the caller frees.
  virtual HRESULT STDMETHODCALLTYPE BindPrinter(HANDLE printer, INT version, OEMPTOPTS* options, INT* namespaceCount,
                                                BSTR** namespaces) = 0;
  virtual HRESULT STDMETHODCALLTYPE PublishPrintTicketHelperInterface(IUnknown* helper) = 0;
  virtual HRESULT STDMETHODCALLTYPE QueryDeviceDefaultNamespace(BSTR* deviceNamespace) = 0;
  // The DEVMODE and the plug-in's private part are changed in place.
  virtual HRESULT STDMETHODCALLTYPE ConvertPrintTicketToDevMode(IXMLDOMDocument2* ticket, ULONG devmodeSize,
                                                                DEVMODEW* devmode, ULONG privateSize,
                                                                PVOID privateDevmode) = 0;
  virtual HRESULT STDMETHODCALLTYPE ConvertDevModeToPrintTicket(ULONG devmodeSize, DEVMODEW* devmode,
                                                                ULONG privateSize, PVOID privateDevmode,
                                                                IXMLDOMDocument2* ticket) = 0;
  virtual HRESULT STDMETHODCALLTYPE CompletePrintCapabilities(IXMLDOMDocument2* ticket,
                                                              IXMLDOMDocument2* capabilities) = 0;
  virtual HRESULT STDMETHODCALLTYPE ExpandIntentOptions(IXMLDOMDocument2* ticket) = 0;
  virtual HRESULT STDMETHODCALLTYPE ValidatePrintTicket(IXMLDOMDocument2* ticket) = 0;
};

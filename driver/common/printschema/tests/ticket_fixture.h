#pragma once
// What the PrintTicket tests of both drivers and of drvui share: the source
// folder, a driver's provider reached through its module's exports,
// tickets in the prefixes another writer would choose, XPath over a
// document in the print-schema namespaces, and the independent reader of
// the documents drvui writes (tools/drvui/tests/ticket_oracle.py, Python's
// ElementTree over expat with xmllint) with its line format.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/common/printschema/schema_doc.h"
#include "driver/common/printschema/tests/schema_table.h"
#include "platform/com/com.h"
#include "platform/memory/memory.h"
#include "platform/module/module.h"
#include "platform/spooler/print_ticket_provider.h"
#include "platform/spooler/spooler.h"
#include "platform/strings/wide.h"
#include "platform/tests/test_files.h"

namespace ze::testing {

inline const std::string kPsf = ze::Utf16ToUtf8(printschema::kFrameworkNs);
inline const std::string kPsk = ze::Utf16ToUtf8(printschema::kKeywordsNs);
inline const std::string kPriv = ze::Utf16ToUtf8(printschema::kPrivateNs);

inline ComPtr<IXMLDOMDocument2> NewDoc() {
  ComPtr<IXMLDOMDocument2> doc;
  EXPECT_EQ(ZeCreateDomDocument(IXMLDOMDocument2::iid, reinterpret_cast<void**>(doc.ReleaseAndGetAddressOf())), S_OK);
  return doc;
}

inline ComPtr<IXMLDOMDocument2> Parse(const std::string& xml) {
  ComPtr<IXMLDOMDocument2> doc = NewDoc();
  const std::u16string w = ze::Utf8ToUtf16(xml);
  ZeBstr text(w.c_str());
  VARIANT_BOOL ok = VARIANT_FALSE;
  doc->loadXML(text.Get(), &ok);
  EXPECT_EQ(ok, VARIANT_TRUE) << xml;
  return doc;
}

using GetClassObjectFn = HRESULT(WINAPI*)(REFCLSID, REFIID, LPVOID*);
using CanUnloadFn = HRESULT(WINAPI*)();

// The user-interface module of an open printer, loaded by the name its
// driver gives (from the driver's folder, where its data files are), and
// its two COM exports.
inline void LoadProviderModule(HANDLE printer, HMODULE* module, GetClassObjectFn* getClassObject,
                               CanUnloadFn* canUnload) {
  std::vector<BYTE> info(8192);
  DWORD needed = 0;
  ASSERT_TRUE(GetPrinterDriverW(printer, nullptr, 2, info.data(), 8192, &needed));
  *module = LoadLibraryW(reinterpret_cast<const DRIVER_INFO_2W*>(info.data())->pConfigFile);
  ASSERT_NE(*module, nullptr);
  *getClassObject = ze::ProcAddress<GetClassObjectFn>(*module, "DllGetClassObject");
  *canUnload = ze::ProcAddress<CanUnloadFn>(*module, "DllCanUnloadNow");
  ASSERT_NE(*getClassObject, nullptr);
  ASSERT_NE(*canUnload, nullptr);
}

inline ComPtr<IClassFactory> ProviderFactory(GetClassObjectFn getClassObject) {
  ComPtr<IClassFactory> f;
  EXPECT_EQ(getClassObject(CLSID_PTProvider, IClassFactory::iid, reinterpret_cast<void**>(f.ReleaseAndGetAddressOf())),
            S_OK);
  return f;
}

inline ComPtr<IPrintTicketProvider> CreateProvider(GetClassObjectFn getClassObject) {
  ComPtr<IPrintTicketProvider> p;
  EXPECT_EQ(ProviderFactory(getClassObject)
                ->CreateInstance(nullptr, IPrintTicketProvider::iid, reinterpret_cast<void**>(p.ReleaseAndGetAddressOf())),
            S_OK);
  return p;
}

// `p` bound to `printer`: options 0 and the one private namespace.
inline ComPtr<IPrintTicketProvider> BindProvider(ComPtr<IPrintTicketProvider> p, HANDLE printer) {
  SHIMOPTS options = -1;
  INT count = 0;
  BSTR* namespaces = nullptr;
  EXPECT_EQ(p->BindPrinter(printer, 1, &options, nullptr, &count, &namespaces), S_OK);
  EXPECT_EQ(options, 0);
  EXPECT_EQ(count, 1);
  if (count == 1) { EXPECT_EQ(ze::Utf16ToUtf8(namespaces[0]), kPriv); }
  for (INT i = 0; i < count; ++i) SysFreeString(namespaces[i]);
  CoTaskMemFree(namespaces);
  return p;
}

// A ticket in the prefixes another writer would choose ("k" for keywords,
// "dev" for the private namespace); `moreNamespaces` are declarations
// written after those ("xmlns:p=\"...\" ").
inline std::string Ticket(const std::string& body, const std::string& moreNamespaces = "") {
  return "<f:PrintTicket xmlns:f=\"" + kPsf + "\" xmlns:k=\"" + kPsk + "\" xmlns:dev=\"" + kPriv + "\" " +
         moreNamespaces +
         "xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:s=\"http://www.w3.org/2001/XMLSchema\" "
         "version=\"1\">" + body + "</f:PrintTicket>";
}
inline std::string Feature(const std::string& name, const std::string& option, const std::string& inner = "") {
  return "<f:Feature name=\"" + name + "\"><f:Option name=\"" + option + "\">" + inner + "</f:Option></f:Feature>";
}
inline std::string Scored(const std::string& name, const std::string& value) {
  return "<f:ScoredProperty name=\"" + name + "\"><f:Value i:type=\"s:integer\">" + value + "</f:Value></f:ScoredProperty>";
}
inline std::string Init(const std::string& name, const std::string& value, const std::string& type = "s:integer") {
  return "<f:ParameterInit name=\"" + name + "\"><f:Value i:type=\"" + type + "\">" + value + "</f:Value></f:ParameterInit>";
}

// A ticket into a DEVMODE of the driver, from `in` (`inSize` bytes of it
// given); the output block freed here.
template <class Devmode>
Devmode ToDevmode(IPrintTicketProvider* p, const std::string& xml, const Devmode& in, ULONG inSize = sizeof(Devmode)) {
  ComPtr<IXMLDOMDocument2> ticket = Parse(xml);
  ULONG size = 0;
  DEVMODEW* out = nullptr;
  Devmode copy = in;
  EXPECT_EQ(p->ConvertPrintTicketToDevMode(ticket.Get(), inSize, &copy.pub, &size, &out), S_OK) << xml;
  Devmode d{};
  if (out) {
    EXPECT_EQ(size, sizeof(Devmode));
    std::memcpy(&d, out, sizeof(Devmode));
    GlobalFree(out);
  }
  return d;
}

// The text of the first node `xpath` selects, prefixes psf, psk and p
// bound; "<none>" when it selects none.
inline std::string Text(IXMLDOMDocument2* doc, const std::string& xpath) {
  VARIANT ns;
  VariantInit(&ns);
  ns.vt = VT_BSTR;
  const std::u16string n = ze::Utf8ToUtf16("xmlns:psf='" + kPsf + "' xmlns:psk='" + kPsk + "' xmlns:p='" + kPriv + "'");
  ns.bstrVal = SysAllocString(n.c_str());
  ZeBstr property(u"SelectionNamespaces");
  doc->setProperty(property.Get(), ns);
  VariantClear(&ns);
  const std::u16string q = ze::Utf8ToUtf16(xpath);
  ZeBstr query(q.c_str());
  ComPtr<IXMLDOMNode> node;
  if (doc->selectSingleNode(query.Get(), node.ReleaseAndGetAddressOf()) != S_OK) return "<none>";
  ZeBstr text;
  node->get_text(text.ReleaseAndGetAddressOf());
  return ze::Utf16ToUtf8(text.Get() ? text.Get() : u"");
}

// The oracle's lines for documents of `dir` (its arguments: "caps FILE
// PRINTER [DEVMODE]", "make FILE SPEC", ...).
inline std::vector<std::string> TicketOracle(const std::string& dir, const std::string& args) {
  return CommandLines("cd '" + dir + "' && /usr/bin/python3 '" + SourceDir() + "/tools/drvui/tests/ticket_oracle.py' " +
                      args + " 2>&1");
}

// The first oracle line starting with `head`.
inline std::string OracleLine(const std::vector<std::string>& lines, const std::string& head) {
  for (const std::string& l : lines)
    if (l.rfind(head, 0) == 0) return l;
  return "<no " + head + ">";
}

// The option names of a feature's line ("psk:A x | priv:B y" -> "psk:A priv:B").
inline std::string OracleOptions(const std::vector<std::string>& lines, const std::string& feature) {
  const std::string head = "FEATURE " + feature + ": ";
  for (const std::string& l : lines)
    if (l.rfind(head, 0) == 0) {
      std::string out;
      const std::string rest = l.substr(head.size());
      size_t at = 0;
      while (true) {
        const size_t bar = rest.find(" | ", at);
        const std::string option = rest.substr(at, bar == std::string::npos ? std::string::npos : bar - at);
        out += (out.empty() ? "" : " ") + option.substr(0, option.find(' '));
        if (bar == std::string::npos) break;
        at = bar + 3;
      }
      return out;
    }
  return "<no " + feature + ">";
}

}  // namespace ze::testing

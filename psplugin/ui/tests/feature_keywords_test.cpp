// The installed options in the driver's FeatureKeyword list: the rewrite of
// one entry, the options an option data file gives, and the printer event
// that writes them.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/files/paths.h"
#include "platform/files/profile.h"
#include "platform/module/module.h"
#include "platform/spooler/devmode.h"
#include "platform/spooler/spooler.h"
#include "platform/com/com.h"
#include "platform/oemplugin/oem_cui.h"
#include "psplugin/ui/feature_keywords.h"

namespace {

using namespace std::string_literals;

// Runs the rewrite in place on a copy and hands back exactly the bytes the call reports as used.
// count is the number of bytes in use and capacity the room in the buffer, so a test can vary the
// two independently. Because the result is a std::string with its embedded zeros, the comparisons
// cover separators and terminators as well as the words.
std::string Rewrite(std::string list, DWORD count, const char* keyword, const char* option, DWORD capacity = 256) {
  list.resize(std::max<size_t>(list.size(), capacity), 'x');  // bytes beyond the count are never read
  const DWORD n = SetFeatureKeywordOption(reinterpret_cast<BYTE*>(list.data()), capacity, count, keyword, option);
  return list.substr(0, n);
}

TEST(FeatureKeyword, OneEntryRewrittenWithinItsBytes) {
  // Each entry is keyword, zero, option, zero, newline, and two zeros close the list: 18 + 13 + 2
  // = 33 bytes here. The s suffix matters, since a plain literal turned into a string would end at
  // its first zero.
  const std::string list = "ZEPunchUnit\0None\0\nZEHDD\0False\0\n\0\0"s;
  const DWORD n = static_cast<DWORD>(list.size());
  EXPECT_EQ(Rewrite(list, n, "ZEPunchUnit", "Type1"), "ZEPunchUnit\0Type1\0\nZEHDD\0False\0\n\0\0"s);
  EXPECT_EQ(Rewrite(list, n, "ZEHDD", "True"), "ZEPunchUnit\0None\0\nZEHDD\0True\0\n\0\0"s);
  EXPECT_EQ(Rewrite(list, n, "ZEFinisher", "True"), list);  // a missing keyword: unchanged
  EXPECT_EQ(Rewrite(list, n, "ZEHD", "True"), list);        // only the whole keyword matches
  // The count passed is still 33, so "junk" lies outside the list; "False" to "True" saves one
  // byte and leaves 32.
  EXPECT_EQ(Rewrite(list + "junk", n, "ZEHDD", "True").size(), n - 1);  // cut after the two zeros
  // A rewrite that would not fit the 256 bytes is skipped.
  std::string full = "InstalledMemory\0None\0\n"s;
  // The first entry takes 22 bytes, so 232 filler bytes, the last of them turned into a newline,
  // and the two closing zeros make exactly 256.
  full += std::string(256 - full.size() - 2, 'p');
  full[full.size() - 1] = '\n';
  full += "\0\0"s;
  ASSERT_EQ(full.size(), 256u);
  // "512MB" is one byte longer than "None" and would need 257 bytes, so the list must come back
  // untouched.
  EXPECT_EQ(Rewrite(full, 256, "InstalledMemory", "512MB"), full);
  // "1GB" is one byte shorter and fits; the rewritten entry is 15 + 1 + 3 + 1 + 1 = 21 bytes. The
  // literal is split after \0 because \01 would be read as a single octal escape.
  EXPECT_EQ(Rewrite(full, 256, "InstalledMemory", "1GB").substr(0, 21), "InstalledMemory\0" "1GB\0\n"s);
}

TEST(FeatureKeyword, TheOptionsOfAnOptionDataFile) {
  using List = std::vector<std::pair<std::string, std::string>>;
  InstalledOptions o;
  // Bits 3, 5 and 6. The printer event test gives the same value in decimal, 104, in its option
  // data file.
  o.installed = 0x68;
  o.memoryMb = 512;
  o.punchType = 4;
  o.jobLimitation = 1;
  // The comparison is of whole vectors, so the order of the pairs is checked along with their
  // text.
  EXPECT_EQ(OptionKeywords(o, false),
            (List{{"ZEOptionMPF", "False"}, {"ZEOptionDuplex", "True"}, {"ZEFinisher", "True"}, {"ZEPunchUnit", "None"},
                  {"ZEJobLimit", "True"}, {"ZEOptionTray", "4"}, {"ZEHDD", "False"}, {"InstalledMemory", "512MB"},
                  {"ZESpecialTonerInstalled", "None"}}));
  InstalledOptions none;
  none.spotColor = 3;  // no toner text for it: left as it is
  const List bare = OptionKeywords(none, true);
  // The full list above has nine pairs; without the memory and toner pairs seven remain. Both
  // stand at the end of the list, so the tray keeps index 5 and the job limit index 4.
  EXPECT_EQ(bare.size(), 7u);  // no memory size, no toner
  EXPECT_EQ(bare[5], (std::pair<std::string, std::string>{"ZEOptionTray", "0"}));
  EXPECT_EQ(bare[4].second, "False");
}

// The printer event of a new printer writes FeatureKeyword from zepopt.dat
// and copies the user papers.
TEST(FeatureKeyword, ThePrinterEventWritesTheInstalledOptions) {
  // mkdtemp writes the final name over the X characters, so this must be a writable array and not
  // a pointer to a literal.
  char tmpl[] = "/tmp/ze_psfeature_XXXXXX";
  const std::string root = mkdtemp(tmpl);
  // The root has to be set before the first spooler, profile or module call, because the printer,
  // its driver files and the Windows folder are all laid out below it.
  ze::files::SetMachineRoot(root.c_str());
  auto put = [](const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
  };
  const std::string dir = root + "/printers/P1";
  put(dir + "/printer.ini", "[Driver]\nName=ZE Colour PS\nDependentFiles=ZEPS.INI;ZEPS.CAP\n");
  // USERTYPE9 stands for a paper list from before; the event has to remove it and not merely add
  // to it.
  put(dir + "/driver/ZEPS.INI", "[OEMFiles]\nOEMConfigFile1=Zew_r04I.dll\n[Usertype]\nUSERTYPE9=old\n");
  // The driver name leads to the model C750, and that section's DEFAULT_PAPER_SIZE of 9 is the
  // paper expected in the DEVMODE at the end.
  put(dir + "/driver/ZEPS.CAP", "[Capability]\nZE Colour PS=C750\n[C750]\nDEFAULT_PAPER_SIZE=9\nPSOutputOpt=x\n");
  // "ZEOptionTray\0" "0\0\n" "ZEOptionDuplex\0False\0\n\0\0" as the driver wrote it.
  const std::string list = "ZEOptionTray\0" "0\0\nZEOptionDuplex\0False\0\n\0\0"s;
  std::string hex;
  // Two hex digits per byte, high half first: 'Z' is 0x5A and becomes "5a". The unsigned char
  // keeps both table indexes within 0 to 15 for bytes above 0x7F too.
  for (unsigned char c : list) hex += "0123456789abcdef"[c >> 4], hex += "0123456789abcdef"[c & 15];
  put(dir + "/data.ini", "[PrinterDriverData]\nFeatureKeyword=BINARY:" + hex +
                             "\nFeatureKeywordSize=DWORD:" + std::to_string(list.size()) + "\n");
  // The section is named after the printer. The memory size has no effect on this printer's list,
  // which holds no InstalledMemory entry: existing entries are rewritten, none are added.
  put(root + "/drives/c/Windows/zepopt.dat",
      "[P1]\nInstalled=104\nRandom Access Memory=512\nUSERTYPE1=Recycled\nDrvInst_DuplexPrinting=2\n");
  {
    // The global default DEVMODE the install defaults go into.
    HANDLE p = nullptr;
    std::u16string n = u"P1";
    ASSERT_TRUE(OpenPrinterW(n.data(), &p, nullptr));
    DEVMODEW dm{};
    dm.dmDeviceName.set(u"P1");
    dm.dmSize.set(sizeof dm);
    // Paper 1 and duplex 1 differ from the 9 and 2 expected later, so those checks can pass only
    // if the event changed the DEVMODE.
    dm.dmPaperSize.set(1);
    dm.dmDuplex.set(1);
    PRINTER_INFO_8W info{&dm};
    ASSERT_TRUE(SetPrinterW(p, 8, reinterpret_cast<LPBYTE>(&info), 0));
    ClosePrinter(p);
  }
  HMODULE module = LoadLibraryW(u"Zew_r04I.dll");
  ASSERT_TRUE(module);
  typedef HRESULT (*GetClassObjectFn)(REFCLSID, REFIID, void**);
  // The class factory comes straight from the module's export, so the test needs no COM
  // registration.
  auto get = reinterpret_cast<GetClassObjectFn>(GetProcAddress(module, "DllGetClassObject"));
  IClassFactory* factory = nullptr;
  IPrintOemUI2* plugin = nullptr;
  ASSERT_EQ(get(CLSID_OEMUI, IClassFactory::iid, reinterpret_cast<void**>(&factory)), S_OK);
  ASSERT_EQ(factory->CreateInstance(nullptr, IPrintOemUI2::iid, reinterpret_cast<void**>(&plugin)), S_OK);
  EXPECT_EQ(plugin->PrinterEvent(const_cast<PWSTR>(u"P1"), PRINTER_EVENT_INITIALIZE, 0, 0), S_OK);
  // Both objects run code inside the module, so they are released before FreeLibrary unloads it.
  plugin->Release();
  factory->Release();
  HANDLE printer = nullptr;
  std::u16string name = u"P1";
  ASSERT_TRUE(OpenPrinterW(name.data(), &printer, nullptr));
  BYTE out[256] = {};
  DWORD type = 0, needed = 0, size = 0;
  ASSERT_EQ(GetPrinterDataW(printer, const_cast<LPWSTR>(u"FeatureKeyword"), &type, out, sizeof out, &needed),
            static_cast<DWORD>(ERROR_SUCCESS));
  GetPrinterDataW(printer, const_cast<LPWSTR>(u"FeatureKeywordSize"), &type, reinterpret_cast<LPBYTE>(&size), 4, &needed);
  // The length comes from the stored FeatureKeywordSize, so the two values must agree. "0" to "4"
  // keeps the length and "False" to "True" takes one byte off, 40 to 39.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), size), "ZEOptionTray\0" "4\0\nZEOptionDuplex\0True\0\n\0\0"s);
  // With no buffer, ERROR_MORE_DATA shows that the value exists and has data; a missing value
  // would give a different error.
  EXPECT_EQ(GetPrinterDataW(printer, const_cast<LPWSTR>(u"SPLUserModePrinterDriver"), &type, nullptr, 0, &needed),
            static_cast<DWORD>(ERROR_MORE_DATA));
  // The buffer holds the structure and also the DEVMODE that pDevMode points to, so it has to
  // outlive dm.
  std::vector<BYTE> level8(4096);
  ASSERT_TRUE(GetPrinterW(printer, 8, level8.data(), static_cast<DWORD>(level8.size()), &needed));
  const DEVMODEW* dm = reinterpret_cast<PRINTER_INFO_8W*>(level8.data())->pDevMode;
  ASSERT_TRUE(dm);
  EXPECT_EQ(dm->dmPaperSize.get(), 9);  // the model's default paper
  EXPECT_EQ(dm->dmDuplex.get(), 2);     // the installer's duplex default
  ClosePrinter(printer);
  const std::u16string ini = ze::files::ToWindowsPath(root + "/printers/P1/driver/ZEPS.INI");
  WCHAR paper[32] = {};
  GetPrivateProfileStringW(u"Usertype", u"USERTYPE1", u"", paper, 32, ini.c_str());
  EXPECT_EQ(std::u16string(paper), u"Recycled");
  // The empty default comes back when the key is gone, which is how the removal shows.
  GetPrivateProfileStringW(u"Usertype", u"USERTYPE9", u"", paper, 32, ini.c_str());
  EXPECT_EQ(std::u16string(paper), u"");  // the old list went
  FreeLibrary(module);
  ze::files::SetMachineRoot(nullptr);
  std::filesystem::remove_all(root);
}

}  // namespace

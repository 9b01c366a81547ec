// The user-interface plug-in module as the PostScript driver uses it: its
// class factory, the object's slots, and its document sheet in the headless
// sheet host.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "platform/com/com.h"
#include "platform/files/paths.h"
#include "platform/module/module.h"
#include "platform/oemplugin/doc_event.h"
#include "platform/spooler/spooler.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/cursor.h"
#include "platform/ui/paint.h"
#include "platform/ui/owner_draw.h"
#include "platform/ui/shell_execute.h"
#include "platform/ui/spin.h"
#include "psplugin/common/ps_oem_devmode.h"
#include "psplugin/ui/tests/sheet_items_fixture.h"

namespace {

// These have to match the module's exports exactly, since the casts from GetProcAddress check
// nothing.
typedef HRESULT (*GetClassObjectFn)(REFCLSID, REFIID, void**);
typedef HRESULT (*CanUnloadFn)();

// The sheet callback receives only its info and a parameter, so the plug-in reaches it through
// this global. The pointer is borrowed: the fixture holds the reference, and a test sets it before
// it runs a sheet.
IPrintOemUI2* g_plugin = nullptr;

LONG CALLBACK DocumentSheets(PROPSHEETUI_INFO* info, LPARAM lparam) {
  return static_cast<LONG>(g_plugin->DocumentPropertySheets(info, lparam));
}

class UiPlugin : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/ze_psuiplugin_XXXXXX";
    root_ = mkdtemp(tmpl);
    // From here on, files below root_ stand for the machine's own: printer P1 is the folder
    // printers/P1 in it.
    ze::files::SetMachineRoot(root_.c_str());
    module_ = LoadLibraryW(u"Zew_r04I.dll");
    ASSERT_TRUE(module_);
    get_ = reinterpret_cast<GetClassObjectFn>(GetProcAddress(module_, "DllGetClassObject"));
    can_unload_ = reinterpret_cast<CanUnloadFn>(GetProcAddress(module_, "DllCanUnloadNow"));
    ASSERT_TRUE(get_ && can_unload_);
    // The factory and the object made from it each carry a reference that TearDown gives back.
    ASSERT_EQ(get_(CLSID_OEMUI, IClassFactory::iid, reinterpret_cast<void**>(&factory_)), S_OK);
    ASSERT_EQ(factory_->CreateInstance(nullptr, IPrintOemUI2::iid, reinterpret_cast<void**>(&plugin_)), S_OK);
  }
  // The objects are released before the library that holds their code is freed. The null checks
  // cover a SetUp that stopped early and a test that has released or closed something itself.
  void TearDown() override {
    if (plugin_) plugin_->Release();
    if (factory_) factory_->Release();
    if (printer_) ClosePrinter(printer_);
    FreeLibrary(module_);
    ze::files::SetMachineRoot(nullptr);
    std::filesystem::remove_all(root_);
  }
  // Creates the missing folders and replaces an existing file. Binary mode keeps each "\n" as it
  // is, so a test can search for whole lines.
  void Put(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
  // Writes the files of printer P1 and opens it. The text in capability ends up in the [C750]
  // section, the one that the driver's name "ZE Colour PS" points to. The new handle overwrites
  // printer_, so a caller that makes a second printer has to close the first.
  void MakePrinter(const std::string& capability) {
    const std::string dir = root_ + "/printers/P1";
    Put(dir + "/printer.ini",
        "[Driver]\nName=ZE Colour PS\nDependentFiles=ZEPS.INI;ZEPS.CAP;ZEBJASK.DLL;ZEPS.VER;ZECRYPT.DLL;ZECRYPT2.DLL;ZECARD.DLL\n");
    Put(dir + "/driver/ZEPS.VER", "[Version]\nDriverVer=10/01/2014,1.6.6.0\nInternalVer=PS-W64-0815\n");
    Put(dir + "/driver/ZEPS.PPD", "*FileVersion: \"1.2.0\"\n*% Copyright 2014 Example\n");
    Put(dir + "/driver/ZEPS.INI", "[OEMFiles]\nOEMConfigFile1=Zew_r04I.dll\n[DependentFiles]\nHELP=ZEPS.HLP\n");
    Put(dir + "/driver/ZEPS.CAP", "[Capability]\nZE Colour PS=C750\n[C750]\n" + capability);
    // OpenPrinterW takes a name it could write to, so a literal will not do.
    std::u16string name = u"P1";
    ASSERT_TRUE(OpenPrinterW(name.data(), &printer_, nullptr));
  }
  std::string root_;
  HMODULE module_ = nullptr;
  GetClassObjectFn get_ = nullptr;
  CanUnloadFn can_unload_ = nullptr;
  IClassFactory* factory_ = nullptr;
  IPrintOemUI2* plugin_ = nullptr;
  HANDLE printer_ = nullptr;
};

TEST_F(UiPlugin, FactoryInterfacesAndUnloading) {
  void* other = nullptr;
  // A class id that the module does not serve.
  const CLSID other_class = {0x6D6ABF26, 0x9F38, 0x11D1, {0x88, 0x2A, 0x00, 0xC0, 0x4F, 0xB9, 0x61, 0xEC}};
  EXPECT_EQ(get_(other_class, IClassFactory::iid, &other), CLASS_E_CLASSNOTAVAILABLE);
  // A non-null outer object is a request for aggregation; which object it is does not matter, so
  // the plug-in itself serves.
  IUnknown* outer = plugin_;
  EXPECT_EQ(factory_->CreateInstance(outer, IPrintOemUI2::iid, &other), CLASS_E_NOAGGREGATION);
  IUnknown* older = nullptr;
  EXPECT_EQ(plugin_->QueryInterface(IPrintOemUI::iid, reinterpret_cast<void**>(&older)), S_OK);
  // QueryInterface added a reference. If it were kept, the object would outlive the Release below
  // and the module could not report S_OK.
  older->Release();
  EXPECT_EQ(plugin_->QueryInterface(IClassFactory::iid, &other), E_NOINTERFACE);
  EXPECT_EQ(other, nullptr);
  EXPECT_EQ(can_unload_(), S_FALSE);  // the object lives
  plugin_->Release();
  // Cleared so that TearDown does not release the object a second time.
  plugin_ = nullptr;
  factory_->LockServer(TRUE);
  EXPECT_EQ(can_unload_(), S_FALSE);  // the lock holds it
  factory_->LockServer(FALSE);
  // The factory is still held at this point, so it does not keep the module loaded by itself; only
  // a living object or a server lock does.
  EXPECT_EQ(can_unload_(), S_OK);
}

TEST_F(UiPlugin, InfoProfileAndTheStandardPages) {
  BYTE buffer[4] = {};
  DWORD needed = 0;
  // One byte too few for the four of the signature. The size needed is reported although the call
  // fails, so the caller can try again with it.
  EXPECT_EQ(plugin_->GetInfo(OEMGI_GETSIGNATURE, buffer, 3, &needed), E_FAIL);
  EXPECT_EQ(needed, 4u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(plugin_->GetInfo(OEMGI_GETSIGNATURE, buffer, 4, &needed), S_OK);
  // Built with an explicit length, because the four bytes have no terminating null.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 4), "0002");
  EXPECT_EQ(plugin_->GetInfo(OEMGI_GETVERSION, buffer, 4, &needed), S_OK);
  EXPECT_EQ(buffer[0], 1);
  EXPECT_EQ(plugin_->GetInfo(OEMGI_GETPUBLISHERINFO, buffer, 4, &needed), E_FAIL);
  // This failure differs from the short buffer above: nothing is needed, so a larger buffer would
  // not help.
  EXPECT_EQ(needed, 0u);
  EXPECT_EQ(plugin_->GetInfo(2, buffer, 4, &needed), E_FAIL);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

  BYTE profile[40];
  // One byte short. The failed call writes 32 into size, and the same call then succeeds with it.
  ULONG size = 31;
  FLONG flags = 0;
  EXPECT_EQ(plugin_->QueryColorProfile(nullptr, nullptr, nullptr, nullptr, 0, profile, &size, &flags), E_FAIL);
  EXPECT_EQ(size, 32u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(plugin_->QueryColorProfile(nullptr, nullptr, nullptr, nullptr, 0, profile, &size, &flags), S_OK);
  EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(profile)), u"OEMPROFILE.icm");
  EXPECT_EQ(flags, static_cast<FLONG>(QCP_PROFILEDISK));
  // Profile index 0 is the only one of the two tried that exists.
  EXPECT_EQ(plugin_->QueryColorProfile(nullptr, nullptr, nullptr, nullptr, 1, profile, &size, &flags), E_FAIL);
  // The calls still have an effect: mode 1 is what makes the job type 1511 appear in tests further
  // down.
  for (DWORD mode : {0u, 1u, 2u}) EXPECT_EQ(plugin_->HideStandardUI(mode), E_NOTIMPL);
  EXPECT_EQ(plugin_->CommonUIProp(3, nullptr), E_FAIL);
}

TEST_F(UiPlugin, TheDocumentEventsGoToTheHandOff) {
  // There is room for one event id, and the plug-in asks for one, the event after StartDoc.
  DOCEVENT_FILTER filter{sizeof filter, 1, 0, 0, {0}};
  INT result = 0;
  EXPECT_EQ(plugin_->DocumentEvent(nullptr, nullptr, DOCUMENTEVENT_QUERYFILTER, 0, nullptr, sizeof filter, &filter,
                                   &result),
            S_OK);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(filter.cElementsReturned, 1u);
  EXPECT_EQ(filter.aDocEventCall[0], static_cast<DWORD>(DOCUMENTEVENT_STARTDOCPOST));
  // A value that differs from the 1 above, so a write by the unknown event 99 would show.
  result = 7;
  plugin_->DocumentEvent(nullptr, nullptr, 99, 0, nullptr, 0, nullptr, &result);
  EXPECT_EQ(result, 7);  // other events leave it
}

// The support page comes from the module AskZepRES names, with its button
// opening only a web address.
TEST_F(UiPlugin, TheSupportPageNeedsBothValuesAndOpensOnlyWebAddresses) {
  // Here pages counts the whole sheet: 1 is the plug-in's own page alone, 2 means the support page
  // was added. The count in opened is of addresses that reached the shell. A file: address still
  // gives the page but opens nothing, while a module name with a path in it gives no page at all.
  struct Case {
    std::string capability;
    size_t pages;
    size_t opened;
  } cases[] = {
      {"AskZepURL=https://support.example/ps\nAskZepRES=ZEBJASK.DLL\n", 2, 1},
      {"AskZepURL=https://support.example/ps\n", 1, 0},
      {"AskZepRES=ZEBJASK.DLL\n", 1, 0},
      {"AskZepURL=file:///etc/passwd\nAskZepRES=ZEBJASK.DLL\n", 2, 0},
      {"AskZepURL=https://x\nAskZepRES=..\\ZEBJASK.DLL\n", 1, 0},
  };
  for (const Case& c : cases) {
    MakePrinter(c.capability);
    DriverItems items({{nullptr, DMPUB_ORIENTATION}});
    items.param().hPrinter = printer_;
    // The item array is filled in two calls: the first, without an array, is for the count, and
    // the second fills the array the caller has made.
    ASSERT_EQ(plugin_->CommonUIProp(OEMCUIP_DOCPROP, &items.param()), S_OK);
    std::vector<OPTITEM> own(1);
    items.param().pOEMOptItems = own.data();
    items.param().cOEMOptItems = 1;
    ASSERT_EQ(plugin_->CommonUIProp(OEMCUIP_DOCPROP, &items.param()), S_OK);
    OEMUIPSPARAM init{};
    init.cbSize = sizeof init;
    init.hPrinter = printer_;
    init.pPrinterName = const_cast<PWSTR>(u"P1");
    // DocumentSheets calls through this global, so it is set before the sheet runs.
    g_plugin = plugin_;
    // Shell calls are recorded from here until recording is switched off again below, so the list
    // holds only what this sheet opened.
    ze::system::RecordShellExecute(true);
    const ze::ui::SheetOutcome outcome =
        ze::ui::RunPropertySheetUI(DocumentSheets, reinterpret_cast<LPARAM>(&init), [](ze::ui::OpenSheet& sheet) {
          // The support page is the last one.
          if (sheet.pages.size() > 1) SendMessageW(sheet.pages.back().window, WM_COMMAND, 1002, 0);
          return true;
        });
    EXPECT_EQ(outcome.init, 1) << c.capability;
    EXPECT_EQ(outcome.pages, c.pages) << c.capability;
    const auto calls = ze::system::TakeShellCalls();
    ze::system::RecordShellExecute(false);
    EXPECT_EQ(calls.size(), c.opened) << c.capability;
    if (!calls.empty()) {
      EXPECT_EQ(calls[0].file, u"https://support.example/ps");
    }
    // MakePrinter overwrites the handle in the next round, so it is closed here; the null keeps
    // TearDown from closing it again.
    ClosePrinter(printer_);
    printer_ = nullptr;
  }
}

// The printer sheet's "get installed options" item and the installable
// options the printer reports through the option modules: set through the
// driver when the page becomes active (not right after an apply) and when
// the item is pressed; the job limit is the printer's, never the user's.
class PrinterSheet : public UiPlugin {
 protected:
  // Sets up a printer whose report lies in ZRNETOPT.INI and then makes the driver's calls in
  // order: publish the driver interface, open the device sheets, count the plug-in's items, fill
  // them. A port, if given, is added to the printer.ini that MakePrinter has just written, so that
  // step has to come second.
  void Open(const std::string& capability, const std::string& report, const std::string& port = "") {
    MakePrinter(capability);
    if (!port.empty())
      Put(root_ + "/printers/P1/printer.ini", Read(root_ + "/printers/P1/printer.ini") + "[Printer]\nPortName=" + port + "\n");
    Put(root_ + "/drives/c/Windows/ZRNETOPT.INI", "[P1]\n" + report);
    // Later code uses the position in this list: NameOption(3, ...) names the options of
    // InstalledMemory, and item(7) is ZEJobLimit.
    items_ = std::make_unique<DriverItems>(std::vector<ItemRow>{{"ZEHDD"},
                                                                 {"ZEOptionDuplex"},
                                                                 {"ZEOptionTray", 0, 5},
                                                                 {"InstalledMemory", 0, 3},
                                                                 {"ZEFinisher"},
                                                                 {"ZEOptionMPF"},
                                                                 {"ZEPunchUnit"},
                                                                 {"ZEJobLimit"},
                                                                 {"ZESpecialTonerInstalled", 0, 3},
                                                                 {"ZEFitToPaper"}});
    // Reported memory is matched to these options: 512 selects option 1 and 1024 option 2.
    items_->NameOption(3, 0, u"256 MB");
    items_->NameOption(3, 1, u"512 MB");
    items_->NameOption(3, 2, u"1024 MB");
    items_->param().hPrinter = printer_;
    items_->param().pPrinterName = const_cast<PWSTR>(u"P1");
    ASSERT_EQ(plugin_->PublishDriverInterface(&driver_), S_OK);
    PROPSHEETUI_INFO info{};
    info.cbSize = sizeof info;
    info.Version = PROPSHEETUI_INFO_VERSION;
    plugin_->DevicePropertySheets(&info, 0);  // the system's version is known from here on
    ASSERT_EQ(plugin_->CommonUIProp(OEMCUIP_PRNPROP, &items_->param()), S_OK);
    ASSERT_EQ(items_->param().cOEMOptItems, 1u);
    own_.resize(1);
    // The parameter block points into own_, so the vector must not be resized after this.
    items_->param().pOEMOptItems = own_.data();
    ASSERT_EQ(plugin_->CommonUIProp(OEMCUIP_PRNPROP, &items_->param()), S_OK);
  }
  // Calls the callback that CommonUIProp has placed in the parameter block, as the driver would.
  // Open therefore has to run first.
  LONG Callback(WORD reason, OPTITEM* item = nullptr) {
    CPSUICBPARAM cb{};
    cb.cbSize = sizeof cb;
    cb.Reason = reason;
    cb.pCurItem = item;
    return items_->param().OEMCUIPCallback(&cb, &items_->param());
  }
  // The updates since the last call, as "keyword=selection".
  std::string Updates() {
    std::string out;
    // The updates are joined in the order they came, so a comparison checks their sequence as well
    // as their values.
    for (const auto& u : driver_.updates) out += u.keyword + "=" + std::to_string(u.sel) + " ";
    // Cleared so that the next call returns only what came after this one.
    driver_.updates.clear();
    return out;
  }
  // A missing file reads as an empty string, so a search in it finds nothing.
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Handed to the plug-in by address. TearDown releases the plug-in before the fixture's members
  // are destroyed, so this one outlives it.
  RecordingDriver driver_;
  std::unique_ptr<DriverItems> items_;
  std::vector<OPTITEM> own_;
};

TEST_F(PrinterSheet, TheNetworkReportSetsTheInstallableOptions) {
  Open("NetExtDLL=ZRNETEXT.DLL\n",
       "Port=1\nCapable=1\nInstalled=104\nRandom Access Memory=512\nSD Card=1\nPunchType=2\nJobLimitationMode=1\n"
       "SpotColor=1\nUSERTYPE1=Heavy Card\n");
  // A reference into the item array, so it shows what the callbacks change later on.
  const OPTITEM& own = own_[0];
  EXPECT_EQ(std::u16string(own.pName), u"Get installed options automatically");
  EXPECT_EQ(own.UserItemID, 2u);
  EXPECT_EQ(own.Flags & OPTIF_HIDE, 0u);
  // Installed 0x68: four trays, duplex and finisher, no feeder.
  const std::string reported = "ZEHDD=0 ZEOptionDuplex=0 ZEOptionTray=4 InstalledMemory=1 ZEFinisher=1 ZEOptionMPF=0 "
                               "ZEPunchUnit=1 ZEJobLimit=1 ZESpecialTonerInstalled=1 ";
  // The numbers in the updates are selections, not the reported values: 512 becomes option 1, "512
  // MB", and PunchType=2 becomes selection 1. ZEFitToPaper is among the driver's items but gets no
  // update, as the report says nothing of it.
  EXPECT_EQ(Callback(CPSUICB_REASON_SETACTIVE), CPSUICB_ACTION_OPTIF_CHANGED);
  EXPECT_EQ(Updates(), reported);
  // The paper type's name takes another way than the options: it is written to the driver's INI
  // and does not appear among the updates.
  EXPECT_NE(Read(root_ + "/printers/P1/driver/ZEPS.INI").find("USERTYPE1=Heavy Card"), std::string::npos);
  // The activation that follows an apply reads nothing; the next one does.
  EXPECT_EQ(Callback(CPSUICB_REASON_APPLYNOW), CPSUICB_ACTION_NONE);
  EXPECT_EQ(Callback(CPSUICB_REASON_SETACTIVE), CPSUICB_ACTION_NONE);
  EXPECT_EQ(Updates(), "");
  EXPECT_EQ(Callback(CPSUICB_REASON_SETACTIVE), CPSUICB_ACTION_OPTIF_CHANGED);
  EXPECT_EQ(Updates(), reported);
  // The user's request reads the printer again.
  EXPECT_EQ(Callback(CPSUICB_REASON_SEL_CHANGED, &own_[0]), CPSUICB_ACTION_OPTIF_CHANGED);
  EXPECT_EQ(Updates(), reported);
  // Three reads so far: the first activation, the second one after the apply, and the press on the
  // item. The activation right after the apply is not among them.
  EXPECT_NE(Read(root_ + "/drives/c/Windows/ZRNETOPT.INI").find("FlagCalls=3"), std::string::npos);
  // A job limit the user turns is set back; other items are the driver's.
  EXPECT_EQ(Callback(CPSUICB_REASON_SEL_CHANGED, &items_->item(7)), CPSUICB_ACTION_OPTIF_CHANGED);
  // The value comes from the report's JobLimitationMode=1 and not from what the user chose.
  EXPECT_EQ(Updates(), "ZEJobLimit=1 ");
  EXPECT_EQ(Callback(CPSUICB_REASON_SEL_CHANGED, &items_->item(0)), CPSUICB_ACTION_NONE);
  EXPECT_EQ(Updates(), "");
  // The item is usable only while the module serves the printer's port.
  Callback(CPSUICB_REASON_OPTITEM_SETFOCUS, &own_[0]);
  EXPECT_EQ(own.Flags & (OPTIF_DISABLED | OPTIF_CHANGED), static_cast<DWORD>(OPTIF_CHANGED));
  // Replaces the whole report while the sheet is open; the next focus on the item has to notice
  // that Port is now 0.
  Put(root_ + "/drives/c/Windows/ZRNETOPT.INI", "[P1]\nPort=0\nCapable=1\nInstalled=104\n");
  Callback(CPSUICB_REASON_OPTITEM_SETFOCUS, &own_[0]);
  EXPECT_EQ(own.Flags & OPTIF_DISABLED, static_cast<DWORD>(OPTIF_DISABLED));
  // Nor is a port the module cannot query read at the activation.
  EXPECT_EQ(Callback(CPSUICB_REASON_SETACTIVE), CPSUICB_ACTION_NONE);
  EXPECT_EQ(Updates(), "");
}

TEST_F(PrinterSheet, WithoutAReportingPrinterTheItemIsHiddenAndNothingChanges) {
  for (const auto& [capability, report] : std::vector<std::pair<std::string, std::string>>{
           {"NetExtDLL=ZRNETEXT.DLL\n", "Port=1\nCapable=0\nInstalled=104\n"},
           {"", "Port=1\nCapable=1\nInstalled=104\n"},
           {"NetExtDLL=..\\ZRNETEXT.DLL\n", "Port=1\nCapable=1\nInstalled=104\n"},
           {"NetExtDLL=ZRNETEXT.DLL\n", "Port=1\nCapable=1\n"}}) {  // a printer that reports nothing
    Open(capability, report);
    // Worked out from the row's own text: the item shows when the printer is capable, a module is
    // named and its name has no path. Only the fourth row meets all three, yet it too must give no
    // updates, because its report has no Installed value.
    const bool reports = report.find("Capable=1") != std::string::npos && !capability.empty() &&
                         capability.find('\\') == std::string::npos;
    EXPECT_EQ((own_[0].Flags & OPTIF_HIDE) == 0, reports) << capability << report;
    EXPECT_EQ(Callback(CPSUICB_REASON_SETACTIVE), CPSUICB_ACTION_NONE) << capability << report;
    EXPECT_EQ(Updates(), "") << capability << report;
    // Each row opens a printer of its own, so this one is closed before the handle is overwritten.
    ClosePrinter(printer_);
    printer_ = nullptr;
  }
}

// A USB printer's report comes through the USB module's per-user file: its
// memory as text and its storage in bit 8.
TEST_F(PrinterSheet, AUsbPortIsReadThroughTheUsbModule) {
  // The capabilities name both modules, so it is the port USB001 that decides which of them is
  // asked.
  Open("USBExtDLL=ZRUSBEXT.DLL\nUSBExtDAT=zeusb.dat\nNetExtDLL=ZRNETEXT.DLL\n",
       "Usb=1\nUsbDataFile=zeusb.dat\nInstalled=289\nRAM=1024\nUSERTYPE1=Thin\nUSERTYPE2=" + std::string(80, 'x') + "\n",
       "USB001");
  // Installed=289 is 256 + 32 + 1, and the 256 is bit 8, the storage. ZEHDD=0 is therefore the
  // selection for storage that is present, just as in the network report. RAM=1024 picks option 2,
  // "1024 MB".
  EXPECT_EQ(Callback(CPSUICB_REASON_SETACTIVE), CPSUICB_ACTION_OPTIF_CHANGED);
  EXPECT_EQ(Updates(), "ZEHDD=0 ZEOptionDuplex=0 ZEOptionTray=1 InstalledMemory=2 ZEFinisher=0 ZEOptionMPF=0 "
                       "ZEPunchUnit=0 ZEJobLimit=1 ZESpecialTonerInstalled=0 ");
  const std::string ini = Read(root_ + "/printers/P1/driver/ZEPS.INI");
  EXPECT_NE(ini.find("USERTYPE1=Thin\n"), std::string::npos) << ini;
  EXPECT_NE(ini.find("USERTYPE2=" + std::string(64, 'x') + "\n"), std::string::npos) << ini;  // cut at 64
}

// A user's pass over the Job Options page of a driver with copies (1-99),
// scale (25-400), job types, collation, quality and trapping.
class JobOptions : public UiPlugin {
 protected:
  // Runs the document sheet once and hands its first page to user. The value of hdd decides
  // whether ZEHDDSpool is among the items, and more adds items after the usual ones. It can be
  // called again within a test, as it closes the earlier printer first, but driver_ and part_ keep
  // their contents between calls.
  void Open(const std::function<void(HWND page)>& user, DWORD flags = 0, bool hdd = true,
            const std::string& capability = "", std::vector<ItemRow> more = {}) {
    if (printer_) ClosePrinter(printer_);
    printer_ = nullptr;
    MakePrinter(capability);
    // The last number of a row is the current selection: 3 copies, a scale of 100, the third
    // trapping choice. Copies and scale have to stay first, because the bounds below are set by
    // position.
    std::vector<ItemRow> rows = {{nullptr, DMPUB_COPIES_COLLATE, 2, 3}, {nullptr, DMPUB_SCALE, 2, 100},
                                 {"ZEJob_Type", 0, 4, 0},  {"ZECollate", 0, 2, 1},
                                 {"ZEResolution", 0, 3, 0}, {"ZETrapping", 0, 3, 2}};
    if (hdd) rows.push_back({"ZEHDDSpool", 0, 2, 1});
    rows.insert(rows.end(), more.begin(), more.end());
    items_ = std::make_unique<DriverItems>(rows);
    // For a number item, option 1 carries the range: IconID is the lower bound and lParam the
    // upper one.
    items_->option(0, 1).IconID = 1, items_->option(0, 1).lParam = 99;
    items_->option(1, 1).IconID = 25, items_->option(1, 1).lParam = 400;
    items_->param().hPrinter = printer_;
    ASSERT_EQ(plugin_->PublishDriverInterface(&driver_), S_OK);
    ASSERT_EQ(plugin_->CommonUIProp(OEMCUIP_DOCPROP, &items_->param()), S_OK);
    own_.resize(1);
    items_->param().pOEMOptItems = own_.data();
    items_->param().cOEMOptItems = 1;
    ASSERT_EQ(plugin_->CommonUIProp(OEMCUIP_DOCPROP, &items_->param()), S_OK);
    init_ = OEMUIPSPARAM{};
    init_.cbSize = sizeof init_;
    init_.hPrinter = printer_;
    // The sheet works on part_ itself, so a test can change it while the page is open and read the
    // stored settings from it afterwards.
    init_.pOEMDM = &part_;
    init_.dwFlags = flags;
    g_plugin = plugin_;
    outcome_ = ze::ui::RunPropertySheetUI(DocumentSheets, reinterpret_cast<LPARAM>(&init_), [&](ze::ui::OpenSheet& sheet) {
      user(sheet.pages.front().window);
      return true;
    });
  }
  static std::u16string Text(HWND page, int id) {
    // Holds 31 characters and the null; a longer text would be cut.
    WCHAR text[32] = {};
    GetDlgItemTextW(page, id, text, 32);
    return text;
  }
  // The page's answer to being left: TRUE when it refuses.
  static LONG_PTR Leave(HWND page) {
    // Sends the notification a property sheet sends before it leaves a page. The answer is not the
    // return value of SendMessageW but what the page has put into DWLP_MSGRESULT.
    NMHDR header{GetParent(page), 0, PSN_KILLACTIVE};
    SendMessageW(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header));
    return GetWindowLongPtrW(page, DWLP_MSGRESULT);
  }
  RecordingDriver driver_;
  std::unique_ptr<DriverItems> items_;
  std::vector<OPTITEM> own_;
  OEMUIPSPARAM init_{};
  PsOemDevmode part_{};
  ze::ui::SheetOutcome outcome_{};
};

TEST_F(JobOptions, NumbersAreDigitsWithinTheItemsBounds) {
  // Drops earlier boxes, so that the count below is this test's own.
  ze::ui::TakeMessageBoxes();
  Open([&](HWND page) {
    EXPECT_EQ(Text(page, 1514), u"3");
    EXPECT_EQ(Text(page, 1534), u"( 25-400 % )");
    SetDlgItemTextW(page, 1514, u"");
    ze::ui::TypeText(page, 1514, u"1a2");
    EXPECT_EQ(Text(page, 1514), u"12");
    DWORD start = 0, end = 0;
    SendDlgItemMessageW(page, 1514, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(end, 2u);  // the caret after the last digit
    SetDlgItemTextW(page, 1532, u"");
    ze::ui::TypeText(page, 1532, u"2500");
    // Typing is held to 1000 here, not to the item's 400: 2, 25 and 250 pass, then 2500 becomes
    // 1000. That is why the page has to check the range again when it is left.
    EXPECT_EQ(Text(page, 1532), u"1000");
    EXPECT_EQ(Leave(page), TRUE);  // 1000 is above the scale's 400
    auto boxes = ze::ui::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"One or more of your settings are invalid.");
    SetDlgItemTextW(page, 1532, u"");
    ze::ui::TypeText(page, 1532, u"150");
    // The scale is valid by now, so the next refusal can only come from the empty copies field.
    SetDlgItemTextW(page, 1514, u"");
    EXPECT_EQ(Leave(page), TRUE);  // no copies
    ze::ui::TakeMessageBoxes();
    ze::ui::TypeText(page, 1514, u"2");
    EXPECT_EQ(Leave(page), FALSE);
  });
  // Left once with good numbers, then the sheet's own leaving: the driver
  // got the numbers, the part the collation.
  bool scale = false, copies = false;
  // Both numbers reach the driver under the keyword "(public)", so they are told apart by value:
  // 150 can only be the scale and 2 the copies.
  for (const auto& u : driver_.updates) {
    if (u.keyword == "(public)" && u.sel == 150) scale = true;
    if (u.keyword == "(public)" && u.sel == 2) copies = true;
  }
  EXPECT_TRUE(scale && copies);
  // The selection 1 that the ZECollate item started with.
  EXPECT_EQ(part_.collateSel.get(), 1u);
  // Open had set this to 99, so the plug-in itself raises the limit of the driver's item.
  EXPECT_EQ(items_->option(0, 1).lParam, 999);  // the copies item's limit
}

// The arrows beside copies and scale step the number their edit shows
// (what the user typed too), within the items' bounds.
TEST_F(JobOptions, TheArrowsStepTheirEditsWithinTheBounds) {
  Open([&](HWND page) {
    // Spin 1515 belongs to edit 1514, the copies, and spin 1533 to edit 1532, the scale.
    EXPECT_EQ(ze::ui::SpinPosition(page, 1515), 3);
    ASSERT_TRUE(ze::ui::Scroll(page, 1515, SB_LINEUP));
    EXPECT_EQ(Text(page, 1514), u"4");
    SetDlgItemTextW(page, 1514, u"");
    ze::ui::TypeText(page, 1514, u"998");
    // From 998 the first step reaches 999 and the other two change nothing.
    for (int k = 0; k < 3; ++k) ze::ui::Scroll(page, 1515, SB_LINEUP);
    EXPECT_EQ(Text(page, 1514), u"999");  // the copies' limit
    // One step down from the scale of 100 that Open sets.
    ASSERT_TRUE(ze::ui::Scroll(page, 1533, SB_LINEDOWN));
    EXPECT_EQ(Text(page, 1532), u"99");
    SetDlgItemTextW(page, 1532, u"");
    ze::ui::TypeText(page, 1532, u"26");
    // From 26 the first step reaches 25; the other two must not go below it.
    for (int k = 0; k < 3; ++k) ze::ui::Scroll(page, 1533, SB_LINEDOWN);
    EXPECT_EQ(Text(page, 1532), u"25");  // the scale's lower bound
    EXPECT_EQ(Leave(page), FALSE);
  });
  bool scale = false, copies = false;
  for (const auto& u : driver_.updates) {
    if (u.keyword == "(public)" && u.sel == 25) scale = true;
    if (u.keyword == "(public)" && u.sel == 999) copies = true;
  }
  EXPECT_TRUE(scale && copies);
}

// The quality picture follows the chosen quality in its sunken frame; the
// picture link shows the hand cursor and opens only a web address.
TEST_F(JobOptions, TheQualityPictureAndThePictureLink) {
  // A web address, an address of another kind and none at all: the first is opened, the second
  // only shows the link's cursor, the third does neither.
  for (const char* address : {"https://support.example/ps", "file:///etc/passwd", ""}) {
    ze::system::RecordShellExecute(true);
    std::vector<DWORD> dots;
    // Neither TRUE nor FALSE, so the check below fails if the message was never sent.
    LRESULT cursor_answer = -1;
    Open(
        [&](HWND page) {
          // Fixed places for the page and the picture, so that the pixels read below have known
          // coordinates.
          MoveWindow(page, 0, 0, 400, 400, FALSE);
          MoveWindow(GetDlgItem(page, 1501), 20, 20, 60, 48, FALSE);
          ze::ui::PressButton(page, 1547);  // Normal: the sparse dots
          DRAWITEMSTRUCT item{};
          item.CtlID = 1501;
          SendMessageW(page, WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
          int w = 0, h = 0;
          std::vector<DWORD> px;
          ze::ui::BitmapPixels(ze::ui::WindowSurface(page), &w, &h, &px);
          // The pixels lie row by row, so 22 * w + x is column x of row 22, two pixels inside the
          // picture's corner at 20, 20. Columns 22 and 28 are black dots six apart, and 24 is the
          // white between them.
          for (int x : {22, 24, 28}) dots.push_back(px[static_cast<size_t>(22 * w + x)]);
          SetCursor(nullptr);
          cursor_answer = SendMessageW(page, WM_SETCURSOR, reinterpret_cast<WPARAM>(GetDlgItem(page, 10001)), 0);
          ze::ui::PressButton(page, 10001);
        },
        0, true, std::string("TabLinkName=") + address + "\n");
    const auto calls = ze::system::TakeShellCalls();
    ze::system::RecordShellExecute(false);
    EXPECT_EQ(dots, (std::vector<DWORD>{0x000000, 0xFFFFFF, 0x000000})) << address;  // every sixth pixel
    const bool web = std::string(address).rfind("https", 0) == 0;
    // The cursor depends only on whether there is an address; its kind matters only when the link
    // is pressed.
    EXPECT_EQ(cursor_answer, *address ? TRUE : FALSE) << address;
    ASSERT_EQ(calls.size(), web ? 1u : 0u) << address;
    if (web) {
      EXPECT_EQ(calls[0].file, u"https://support.example/ps");
    }
  }
}

TEST_F(JobOptions, TrappingFollowsQualityAndNoPermissionDisablesAll) {
  Open([&](HWND page) {
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page, 1550)));
    EXPECT_EQ(SendDlgItemMessageW(page, 1550, CB_GETCURSEL, 0, 0), 2);
    ze::ui::PressButton(page, 1546);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, 1550)));
    // The choice survives although its list is disabled.
    EXPECT_EQ(SendDlgItemMessageW(page, 1550, CB_GETCURSEL, 0, 0), 2);  // kept
  });
  // A second run of the same page, now with DM_NOPERMISSION in the sheet's flags; even the 10000
  // button has to be disabled.
  Open(
      [&](HWND page) {
        for (int id : {1545, 1550, 1508, 1514, 1518, 1532, 10000}) EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, id))) << id;
      },
      DM_NOPERMISSION);
}

TEST_F(JobOptions, WithoutDiskSpoolingOnlyTheSecondLayout) {
  Open(
      [&](HWND page) {
        // The two layouts use different control ids, so a null window for the first set and a real
        // one for the second tell which was built. Leaving ZEHDDSpool out of the items is all that
        // makes the difference.
        for (int id : {1508, 1514, 1532}) EXPECT_EQ(GetDlgItem(page, id), nullptr) << id;
        for (int id : {1811, 1813, 1815}) EXPECT_NE(GetDlgItem(page, id), nullptr) << id;
        EXPECT_EQ(Text(page, 1811), u"3");
      },
      0, false);
}

TEST_F(JobOptions, SecurePrintAsksForThePinOnceAndPrintsOneCopy) {
  ze::ui::TakeMessageBoxes();
  bool pin_dialog = false;
  // Only one answer is queued: the first secure choice uses it up, and the second must not open a
  // dialog.
  ze::ui::QueueDialogAnswer([&](const ze::ui::ModalDialog& d) {
    pin_dialog = true;
    ze::ui::PressButton(d.window, IDCANCEL);
  });
  Open([&](HWND page) {
    ze::ui::PressButton(page, 1509);
    EXPECT_TRUE(pin_dialog);
    EXPECT_EQ(IsDlgButtonChecked(page, 1508), static_cast<UINT>(BST_CHECKED));  // cancelled: Normal again
    // The 3 copies became 1 with the secure choice, and cancelling the PIN does not bring them
    // back.
    EXPECT_EQ(Text(page, 1514), u"1");
    // With a PIN and name stored, no dialog; the copies warning came once.
    part_.pin.set(u"1234");
    part_.jobName.set(u"Report");
    SetDlgItemTextW(page, 1514, u"");
    // More than one copy again, so that the next job type has something to warn about.
    ze::ui::TypeText(page, 1514, u"3");
    ze::ui::PressButton(page, 1510);
    EXPECT_EQ(IsDlgButtonChecked(page, 1510), static_cast<UINT>(BST_CHECKED));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, 1514)));
    EXPECT_EQ(GetDlgItem(page, 1511), nullptr);  // no encrypted job type here
  });
  const auto boxes = ze::ui::TakeMessageBoxes();
  size_t warnings = 0;
  // The comparison counts as 0 or 1, so boxes with another caption add nothing.
  for (const auto& b : boxes) warnings += b.caption == u"Warning";
  EXPECT_EQ(warnings, 2u);  // once per choice after Normal
}

TEST_F(JobOptions, AboutShowsTheDriverAndItsVersions) {
  std::u16string driver, version, ppd, copyright;
  // The texts are copied while the dialog is open, since its controls are gone once OK has closed
  // it.
  ze::ui::QueueDialogAnswer([&](const ze::ui::ModalDialog& d) {
    driver = Text(d.window, 1568);
    version = Text(d.window, 1562);
    ppd = Text(d.window, 1563);
    copyright = Text(d.window, 1564);
    ze::ui::PressButton(d.window, IDOK);
  });
  Open([&](HWND page) { ze::ui::PressButton(page, 1559); });
  EXPECT_EQ(driver, u"ZE Colour PS");
  // Made from two lines of ZEPS.VER: DriverVer gives 1.6.6, InternalVer ends in 0815, and the two
  // are joined without a separator.
  EXPECT_EQ(version, u"1.6.60815");
  EXPECT_EQ(ppd, u"1.2.0");
  // From the comment line of the PPD, without its leading "*%".
  EXPECT_EQ(copyright, u"Copyright 2014 Example");
}

// Encrypted Secure Print through the cryptography module's own dialog,
// offered only where the driver hides its pages.
TEST_F(JobOptions, EncryptedSecurePrintStoresOnlyTheEncryptedPassword) {
  struct Case {
    const char* module;
    const char* answer;
    bool accepted;
    DWORD length;  // of the stored password afterwards
  } cases[] = {
      {"ZECRYPT.DLL", "accept:secret", true, 6},
      {"ZECRYPT.DLL", "cancel", false, 0},
      {"ZECRYPT2.DLL", "accept:secret", true, 0},  // no EncryptPassword: the old (none) stays
  };
  for (const Case& c : cases) {
    // The module's own dialog takes its answer from the environment, so this has to be set before
    // the sheet runs.
    setenv("ZE_CRYPTO_UI", c.answer, 1);
    plugin_->HideStandardUI(1);
    // Otherwise the password stored by the first case would still be there in the second, which
    // expects a length of 0.
    part_ = PsOemDevmode{};
    bool checked = false;
    Open([&](HWND page) {
      ze::ui::PressButton(page, 1511);
      checked = IsDlgButtonChecked(page, 1511) == BST_CHECKED;
    }, 0, true, std::string("CryptoDll=") + c.module + "\n");
    EXPECT_EQ(checked, c.accepted) << c.module << " " << c.answer;
    EXPECT_EQ(part_.encryptedPasswordLength.get(), c.length) << c.module << " " << c.answer;
    if (c.length == 6) {
      std::string plain;
      // Undoes the module's XOR with 0x5A: the s of "secret", 0x73, is stored as 0x29.
      for (DWORD i = 0; i < 6; ++i) plain.push_back(static_cast<char>(part_.encryptedPassword[i] ^ 0x5A));
      EXPECT_EQ(plain, "secret");
      EXPECT_EQ(part_.cryptoMode.get(), 1u);
      EXPECT_EQ(part_.cryptoLevel.get(), 2u);
    }
  }
  // Removed again so that the last answer does not reach other tests in the same process.
  unsetenv("ZE_CRYPTO_UI");
}

// With a card driver active the held and stored job types become card jobs.
TEST_F(JobOptions, ACardDriverMakesAStoredSecureJobACardJob) {
  plugin_->HideStandardUI(1);
  std::u16string title;
  bool checked = false, secure_enabled = true;
  // The added row is a second ZEJob_Type item with selection 1, next to the usual one with
  // selection 0.
  Open([&](HWND page) {
    WCHAR text[64] = {};
    GetDlgItemTextW(page, 1511, text, 64);
    title = text;
    checked = IsDlgButtonChecked(page, 1511) == BST_CHECKED;
    secure_enabled = IsWindowEnabled(GetDlgItem(page, 1509));
  }, 0, true, "CryptoDll=ZECRYPT.DLL\nCARD_DLL=ZECARD.DLL\n", {{"ZEJob_Type", 0, 4, 1}});
  EXPECT_EQ(title, u"Card Secure Print");
  EXPECT_TRUE(checked);
  EXPECT_FALSE(secure_enabled);
}

TEST_F(JobOptions, AJobLimitedPrinterTakesOnlyCardJobs) {
  plugin_->HideStandardUI(1);
  // What the driver answers when asked for these options. It has to be in place before the sheet
  // opens, because the page's first state depends on it.
  driver_.settings = {{"ZEJobLimit", "True"}, {"ZEHDD", "True"}};
  bool checked = false;
  std::vector<bool> enabled;
  Open([&](HWND page) {
    checked = IsDlgButtonChecked(page, 1511) == BST_CHECKED;
    for (int id = 1508; id <= 1511; ++id) enabled.push_back(IsWindowEnabled(GetDlgItem(page, id)));
  }, 0, true, "CryptoDll=ZECRYPT.DLL\n");
  EXPECT_TRUE(checked);
  // All four job types are locked, the checked one as well, so the user cannot move away from it.
  EXPECT_EQ(enabled, std::vector<bool>(4, false));
  EXPECT_EQ(part_.cryptoAskAtPrint.get(), 1u);  // no password stored: asked at print time
  driver_.settings.clear();
}

// The Advanced dialog from the page: its boxes follow the items present
// and the compression list the capability value.
TEST_F(JobOptions, AdvancedOptionsAndTheCompressionLevel) {
  struct Case {
    std::string capability;
    bool mirror;
    const char* hdd;
    bool list;
    // The level in part_ afterwards. It starts at 1, so both results are real changes: 2 comes
    // from the Default button, and 0 appears where no list is offered.
    WORD stored;
  } cases[] = {
      {"Compression=1537\n", true, "True", true, 2},  // 0x0601: offered, Default gives Normal
      {"Compression=2304\n", true, "True", false, 0},  // 0x0900: bit 0 clear
      {"Compression=1537\n", false, "False", true, 2},
  };
  for (const Case& c : cases) {
    driver_.settings = {{"ZEHDD", c.hdd}};
    std::vector<ItemRow> more = {{"ZEDrumClean", 0, 2, 0}, {"ZEHairLine", 0, 2, 1}};
    // The name is a number in a pointer's place, not the address of a text, so it must not be read
    // as a string.
    if (c.mirror) more.push_back({"Mirror", 0, 2, 1, 0, reinterpret_cast<LPWSTR>(423)});
    part_.compression.set(1);
    bool list = false, mirror = false, spool_enabled = true, spool_checked = true;
    // Queued before Open, because the dialog opens and closes within the button press on the page.
    ze::ui::QueueDialogAnswer([&](const ze::ui::ModalDialog& d) {
      list = GetDlgItem(d.window, 1805) != nullptr;
      mirror = GetDlgItem(d.window, 1801) != nullptr;
      spool_enabled = IsWindowEnabled(GetDlgItem(d.window, 1806));
      spool_checked = IsDlgButtonChecked(d.window, 1806) == BST_CHECKED;
      if (list) {
        EXPECT_EQ(SendDlgItemMessageW(d.window, 1805, CB_GETCURSEL, 0, 0), 1);  // the part's level
      }
      // Default comes first, so that it cannot undo what the presses after it set.
      ze::ui::PressButton(d.window, 10000);
      if (list) {
        EXPECT_EQ(SendDlgItemMessageW(d.window, 1805, CB_GETCURSEL, 0, 0), 2);
      }
      if (mirror) ze::ui::PressButton(d.window, 1801);
      // Switches maintenance on; ZEDrumClean starts at selection 0, so an update to 1 can only
      // come from here.
      ze::ui::PressButton(d.window, 1807);
      ze::ui::PressButton(d.window, IDOK);
    });
    Open([&](HWND page) { ze::ui::PressButton(page, 1537); }, 0, true, c.capability, more);
    EXPECT_EQ(list, c.list) << c.capability;
    EXPECT_EQ(mirror, c.mirror);
    EXPECT_EQ(spool_enabled, std::string(c.hdd) == "True");
    EXPECT_EQ(spool_checked, std::string(c.hdd) == "True");  // no disk: spooling off at once
    EXPECT_EQ(part_.compression.get(), c.stored);
    // Maintenance on reaches the driver with the page's leaving.
    bool maintenance = false;
    for (const auto& u : driver_.updates) maintenance |= u.keyword == "ZEDrumClean" && u.sel == 1;
    EXPECT_TRUE(maintenance);
    // Emptied so that the next case cannot pass on an update left over from this one.
    driver_.updates.clear();
  }
}

}  // namespace

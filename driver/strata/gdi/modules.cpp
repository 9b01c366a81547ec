/*
 * Reads the driver's settings from the printer data and binds the colour and JBIG modules that
 * those settings name. ReadStrataPrinterData has to run before the loaders, which take the module
 * names it leaves in the StrataPdev. A module or required entry that cannot be found is reported
 * and makes its loader return FALSE, while super colour is optional and is dropped silently. The
 * unload functions test each handle and clear it afterwards, so they also cope with a partial
 * load.
 */
#include "driver/strata/gdi/modules.h"

#include <cstring>
#include <string>

#include "driver/strata/gdi/pdev_lifecycle.h"
#include "driver/strata/modeldata/strata_data_check.h"
#include "platform/memory/memory.h"
#include "platform/module/module.h"
#include "platform/spooler/spooler.h"

namespace {

// The fallback also stands in for a value that is not exactly four bytes long.
DWORD ReadDword(HANDLE printer, const char16_t* name, DWORD fallback) {
  DWORD type = 0, needed = 0, value = 0;
  if (GetPrinterDataW(printer, const_cast<LPWSTR>(name), &type, reinterpret_cast<BYTE*>(&value), sizeof value,
                      &needed) != ERROR_SUCCESS || needed != sizeof value)
    return fallback;
  return value;
}

// A string value into `field` of `chars` characters; unchanged when there is
// none, emptied when it does not fit or cannot be read.
DWORD ReadString(HANDLE printer, const char16_t* name, WCHAR* field, DWORD chars) {
  DWORD type = 0, needed = 0;
  // With no buffer this call only asks for the length, in bytes; ERROR_MORE_DATA is the normal
  // answer for a value that exists.
  const DWORD probe = GetPrinterDataW(printer, const_cast<LPWSTR>(name), &type, nullptr, 0, &needed);
  if (probe != ERROR_MORE_DATA && probe != ERROR_SUCCESS) return 0;
  if (needed == 0) return 0;
  if (needed > chars * sizeof(WCHAR)) {
    field[0] = 0;
    return 0;
  }
  std::memset(field, 0, chars * sizeof(WCHAR));
  if (GetPrinterDataW(printer, const_cast<LPWSTR>(name), &type, reinterpret_cast<BYTE*>(field), chars * sizeof(WCHAR),
                      &needed) != ERROR_SUCCESS) {
    field[0] = 0;
    return 0;
  }
  // The stored string may lack its terminator, so the last character is given up for one: a
  // 64-byte value in a 32-character field keeps 31 characters.
  field[chars - 1] = 0;
  return needed;
}

bool BareName(const char16_t* name) {
  if (!name || !*name) return false;
  const std::u16string_view n(name);
  return n.find_first_of(u"\\/:") == std::u16string_view::npos && n != u"." && n != u"..";
}

template <typename T>
void Bind(HMODULE m, const char* name, T& slot) {
  slot = ze::ProcAddress<T>(m, name);
}

// A run-time module the document needs is missing or lacks an entry: the
// document cannot start, and the message says which (the printer data
// value that names it, as the administrator sees it).
BOOL ModuleFault(const char16_t* kind, const WCHAR* name, const char* entry) {
  std::u16string text = std::u16string(u"the ") + kind + u" module \"" + (name ? name : u"") + u"\"";
  if (!entry) {
    text += u" cannot be loaded";
  } else {
    text += u" has no entry ";
    for (const char* c = entry; *c; ++c) text.push_back(static_cast<char16_t>(*c));
  }
  ReportStrataDataFault(text);
  return FALSE;
}

}  // namespace

void ReadStrataPrinterData(StrataPdev* p) {
  const HANDLE h = p->hPrinter;
  p->bandCount = static_cast<LONG>(ReadDword(h, u"Banding", 0));
  // A stored DWORD of 0x80000000 or more turns negative in the cast, hence the second test.
  if (p->bandCount >= 32 || p->bandCount < 0) p->bandCount = 0;
  p->divisionLimit = ReadDword(h, u"Division", 0x80000);
  // A value out of range takes the default, not the nearest bound: 0x8000 becomes 0x80000, not
  // 0x10000.
  if (p->divisionLimit < 0x10000 || p->divisionLimit > 0x100000) p->divisionLimit = 0x80000;
  // The size kept is in bytes, and 0 when the value is missing, too long or unreadable.
  p->defaultFontSize = ReadString(h, u"DefaultFont", p->defaultFontName, 33);
  p->jbigEnabled = ReadDword(h, u"DrvComp", 1);
  ReadString(h, u"ColorModule3", p->colorModuleName, 64);
  ReadString(h, u"SuperColor3", p->superColorModuleName, 32);
  ReadString(h, u"CompressModule3", p->compressModuleName, 32);
}

HMODULE LoadStrataModule(LPCWSTR name) {
  // A path in the printer data could load a module from anywhere: only bare
  // file names, from the driver folder or the loader's own folders.
  if (!BareName(name)) return nullptr;
  // The name is appended without a separator, so the directory string has to end in one.
  const std::u16string inFolder = std::u16string(StrataDriverDirectory()) + name;
  if (HMODULE m = LoadLibraryW(inFolder.c_str())) return m;
  return LoadLibraryW(name);
}

BOOL LoadColorModules(StrataPdev* p) {
  p->colorModule = LoadStrataModule(p->colorModuleName);
  if (!p->colorModule) return ModuleFault(u"colour", p->colorModuleName, nullptr);
  static const char* const kNames[] = {"CopyColorTransformMToH", "FreeColorTransform", "TranslateColors",
                                       "TranslateRGBBitmapBits", "TranslateRGBBitmapToBinary",
                                       "TranslateStretchRGBBitmapToBinary", "TranslateStretchRGBBitmapToGrayBinary"};
  // The index is also the ColourEntry value, so the names must stay in the enum's order.
  for (int i = 0; i < 7; ++i) {
    Bind(p->colorModule, kNames[i], p->colorEntries[i]);
    if (!p->colorEntries[i]) return ModuleFault(u"colour", p->colorModuleName, kNames[i]);
  }
  // This entry may be missing without failing the load, so its slot must be tested before use.
  Bind(p->colorModule, "TranslateRGBBitmapBitsToCMYK", p->colorEntries[kTranslateRGBBitmapBitsToCMYK]);
  p->superColorModule = nullptr;
  for (void*& e : p->superColorEntries) e = nullptr;
  if (DmGet16(p->devmode, dmo::colourMode) == 1 && DmGet16(p->devmode, dmo::superColour) == 1) {
    p->superColorModule = LoadStrataModule(p->superColorModuleName);
    static const char* const kSc[] = {"TranslateRGBBitmapBitsSC", "TranslateRGBBitmapToBinarySC",
                                      "TranslateStretchRGBBitmapToBinarySC"};
    for (int i = 0; i < 3 && p->superColorModule; ++i) {
      // The entries come from the colour module; the super-colour module is only an argument to
      // such calls.
      Bind(p->colorModule, kSc[i], p->superColorEntries[i]);
      if (!p->superColorEntries[i]) {
        FreeLibrary(p->superColorModule);
        // Clearing the handle also ends the loop.
        p->superColorModule = nullptr;
      }
    }
    // Entries bound before a missing one are still set here, so all are cleared together.
    if (!p->superColorModule)
      for (void*& e : p->superColorEntries) e = nullptr;
  }
  return TRUE;
}

BOOL LoadStrataJbigModule(StrataPdev* p) {
  p->jbigModule = LoadStrataModule(p->compressModuleName);
  if (!p->jbigModule) return ModuleFault(u"compression", p->compressModuleName, nullptr);
  Bind(p->jbigModule, "JBIGlibInitEncode", p->jbigInit);
  Bind(p->jbigModule, "JBIGlibDoEncode", p->jbigEncode);
  Bind(p->jbigModule, "JBIGlibEndEncode", p->jbigEnd);
  if (!p->jbigInit) return ModuleFault(u"compression", p->compressModuleName, "JBIGlibInitEncode");
  if (!p->jbigEncode) return ModuleFault(u"compression", p->compressModuleName, "JBIGlibDoEncode");
  if (!p->jbigEnd) return ModuleFault(u"compression", p->compressModuleName, "JBIGlibEndEncode");
  return TRUE;
}

// The entry pointers lead into the module's code and must not outlive it.
void FreeStrataJbigModule(StrataPdev* p) {
  if (p->jbigModule) FreeLibrary(p->jbigModule);
  p->jbigModule = nullptr;
  p->jbigInit = p->jbigEncode = p->jbigEnd = nullptr;
}

void FreeColorTransformBlobs(StrataPdev* p) {
  for (StoredBlock& b : p->transformBlocks) {
    ze::FreeGlobalBlock(b.data);
  }
}

void UnloadColorModules(StrataPdev* p) {
  // The release function lives in the colour module, so the transforms have to go before that
  // module is freed. Without the function the handles are just cleared.
  auto release = reinterpret_cast<PFN_FreeColorTransform>(p->colorEntries[kFreeColorTransform]);
  for (HANDLE& t : p->transforms) {
    if (t && release) t = release(t);
    t = nullptr;
  }
  FreeColorTransformBlobs(p);
  if (p->colorModule) FreeLibrary(p->colorModule);
  if (p->superColorModule) FreeLibrary(p->superColorModule);
  p->colorModule = p->superColorModule = nullptr;
  for (void*& e : p->colorEntries) e = nullptr;
  for (void*& e : p->superColorEntries) e = nullptr;
}

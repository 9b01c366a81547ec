// Drives a device-model plug-in the way the colour system does and prints
// what every method answers:
//
//   wcsplugin MODULE {CLSID} PLUGIN.xml [R,G,B ...]
//
// The module is found by name with the platform loader; the object is made
// through DllGetClassObject and its class factory and initialised with the
// plug-in XML file. Each R,G,B device colour (0..1) is converted to XYZ and
// back. Exit status 0 when every call succeeded.

#include <charconv>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/com/bstr.h"
#include "platform/com/com.h"
#include "platform/module/module.h"
#include "platform/strings/wide.h"
#include "platform/wcs/device_model.h"

namespace {

// Checks all its input first, then loads the module, creates two model objects and calls the
// interface on the first one, with the second serving only as its transform partner. Nearly every
// call goes through Report, which prints the result and remembers failures for the exit status.
// The XYZ values from the forward conversion feed both inverse conversions. A failure while
// obtaining the objects ends the run, but later failures do not, so the remaining methods still
// get their turn.
constexpr std::streamsize kMaxXmlBytes = 16 << 20;

typedef HRESULT (*DllGetClassObjectFn)(REFCLSID, REFIID, void**);

// Owns the module handle. In main it is declared before the COM pointers, so on any return it is
// destroyed after them and their Release calls still find the module's code loaded.
struct Module {
  HMODULE handle;
  ~Module() {
    if (handle) FreeLibrary(handle);
  }
};

// Set by Report and never cleared, so one failure decides the exit status whatever succeeds later.
bool failed = false;

// Hands hr back so that a call can be wrapped in place and its result tested in the same
// expression. Success codes other than zero are printed but do not count as failures.
HRESULT Report(const char* method, HRESULT hr) {
  std::printf("%s: 0x%08X\n", method, static_cast<unsigned>(hr));
  if (FAILED(hr)) failed = true;
  return hr;
}

void PrintXyz(const char* label, const XYZColorF& c) { std::printf("  %-8s %10.5f %10.5f %10.5f\n", label, c.X, c.Y, c.Z); }

// Takes the size by seeking to the end, and checks it before allocating. A failed tellg gives -1
// and is refused; an empty file succeeds with an empty string.
bool ReadFile(const char* path, std::string* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  in.seekg(0, std::ios::end);
  std::streamsize size = in.tellg();
  if (size < 0 || size > kMaxXmlBytes) return false;
  in.seekg(0);
  out->resize(static_cast<size_t>(size));
  return static_cast<bool>(in.read(out->data(), size));
}

// Accepts exactly three comma-separated numbers. For "1,0,0" p stops at each comma and steps over
// it, then reaches end after the third number. "1,2" fails for want of a second comma, and
// "1,0,0x" because text is left over. On failure rgb may be partly filled.
bool ParseRgb(const char* text, float rgb[3]) {
  const char* p = text;
  const char* end = text + std::char_traits<char>::length(text);
  for (int c = 0; c < 3; ++c) {
    // from_chars ignores the locale and skips no leading spaces, so the decimal sign is always a
    // point and "1, 0,0" is refused.
    auto [next, ec] = std::from_chars(p, end, rgb[c]);
    if (ec != std::errc()) return false;
    p = next;
    if (c < 2) {
      if (p == end || *p != ',') return false;
      ++p;
    }
  }
  return p == end;
}

}  // namespace

// Bad arguments and unreadable files return 2 before the module is loaded; from loading onwards a
// failure returns 1.
int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: wcsplugin MODULE {CLSID} PLUGIN.xml [R,G,B ...]\n");
    return 2;
  }
  CLSID clsid;
  if (FAILED(CLSIDFromString(ze::Utf8ToUtf16(argv[2]).c_str(), &clsid))) {
    std::fprintf(stderr, "wcsplugin: not a CLSID: %s\n", argv[2]);
    return 2;
  }
  std::string xml_bytes;
  if (!ReadFile(argv[3], &xml_bytes)) {
    std::fprintf(stderr, "wcsplugin: cannot read %s (at most %ld bytes)\n", argv[3], static_cast<long>(kMaxXmlBytes));
    return 2;
  }
  // Drops a UTF-8 byte order mark, which would otherwise become a character ahead of the XML. With
  // position 0, rfind looks only at the start of the string.
  if (xml_bytes.rfind("\xEF\xBB\xBF", 0) == 0) xml_bytes.erase(0, 3);
  std::vector<float> colours;
  for (int i = 4; i < argc; ++i) {
    float rgb[3];
    if (!ParseRgb(argv[i], rgb)) {
      std::fprintf(stderr, "wcsplugin: not an R,G,B colour: %s\n", argv[i]);
      return 2;
    }
    colours.insert(colours.end(), rgb, rgb + 3);
  }
  // Without colours on the command line, black, mid grey and white are used: nine floats, so count
  // is 3.
  if (colours.empty()) colours = {0, 0, 0, 0.5f, 0.5f, 0.5f, 1, 1, 1};
  const UINT count = static_cast<UINT>(colours.size() / 3);

  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  Module module{LoadLibraryW(ze::Utf8ToUtf16(argv[1]).c_str())};
  if (!module.handle) {
    std::fprintf(stderr, "wcsplugin: cannot load %s\n", argv[1]);
    return 1;
  }
  auto get_class_object = reinterpret_cast<DllGetClassObjectFn>(GetProcAddress(module.handle, "DllGetClassObject"));
  if (!get_class_object) {
    std::fprintf(stderr, "wcsplugin: %s has no DllGetClassObject\n", argv[1]);
    return 1;
  }
  ComPtr<IClassFactory> factory;
  // The class object is asked for as a factory; a CLSID the module does not serve ends the run
  // here.
  if (FAILED(Report("DllGetClassObject", get_class_object(clsid, IClassFactory::iid,
                                                          reinterpret_cast<void**>(factory.ReleaseAndGetAddressOf())))))
    return 1;
  ComPtr<IDeviceModelPlugIn> model, other;
  if (FAILED(Report("CreateInstance", factory->CreateInstance(nullptr, IDeviceModelPlugIn::iid,
                                                              reinterpret_cast<void**>(model.ReleaseAndGetAddressOf())))) ||
      FAILED(factory->CreateInstance(nullptr, IDeviceModelPlugIn::iid,
                                     reinterpret_cast<void**>(other.ReleaseAndGetAddressOf()))))
    return 1;

  std::u16string xml = ze::Utf8ToUtf16(xml_bytes);
  // The BSTR is a copy with its own length. It stays the caller's property, so it is freed here
  // once both models have been initialised.
  BSTR text = SysAllocStringLen(xml.data(), static_cast<UINT>(xml.size()));
  // The last two arguments are the number of models in the transform and this model's position,
  // hence 0 here and 1 for the other. The result is not tested, so the calls below also show how
  // an uninitialised model answers.
  Report("Initialize", model->Initialize(text, 2, 0));
  other->Initialize(text, 2, 1);
  SysFreeString(text);

  // As in a transform of two models of this plug-in.
  Report("SetTransformDeviceModelInfo", model->SetTransformDeviceModelInfo(0, other.Get()));
  // Gives up this program's reference; by COM rules a model that goes on using the other one must
  // hold its own.
  other.Reset();

  UINT channels = 0;
  if (SUCCEEDED(Report("GetNumChannels", model->GetNumChannels(&channels)))) std::printf("  %u\n", channels);

  PrimaryXYZColors primaries{};
  if (SUCCEEDED(Report("GetPrimarySamples", model->GetPrimarySamples(&primaries)))) {
    PrintXyz("red", primaries.red);
    PrintXyz("yellow", primaries.yellow);
    PrintXyz("green", primaries.green);
    PrintXyz("cyan", primaries.cyan);
    PrintXyz("blue", primaries.blue);
    PrintXyz("magenta", primaries.magenta);
    PrintXyz("black", primaries.black);
    PrintXyz("white", primaries.white);
  }

  std::vector<XYZColorF> xyz(count);
  // Three floats per colour, against one XYZ struct. The vectors start zeroed, so if the forward
  // conversion fails the inverse ones still get defined input.
  std::vector<float> device(colours.size()), with_black(colours.size());
  if (SUCCEEDED(Report("DeviceToColorimetricColors", model->DeviceToColorimetricColors(count, 3, colours.data(), xyz.data())))) {
    for (UINT i = 0; i < count; ++i)
      std::printf("  %.5f %.5f %.5f -> %.5f %.5f %.5f\n", colours[3 * i], colours[3 * i + 1], colours[3 * i + 2],
                  xyz[i].X, xyz[i].Y, xyz[i].Z);
  }
  if (SUCCEEDED(Report("ColorimetricToDeviceColors", model->ColorimetricToDeviceColors(count, 3, xyz.data(), device.data())))) {
    for (UINT i = 0; i < count; ++i)
      std::printf("  %.5f %.5f %.5f -> %.5f %.5f %.5f\n", xyz[i].X, xyz[i].Y, xyz[i].Z, device[3 * i],
                  device[3 * i + 1], device[3 * i + 2]);
  }
  BlackInformation black = {FALSE, 0};
  if (SUCCEEDED(Report("ColorimetricToDeviceColorsWithBlack",
                       model->ColorimetricToDeviceColorsWithBlack(count, 3, xyz.data(), &black, with_black.data())))) {
    for (UINT i = 0; i < count; ++i)
      std::printf("  %.5f %.5f %.5f -> %.5f %.5f %.5f\n", xyz[i].X, xyz[i].Y, xyz[i].Z, with_black[3 * i],
                  with_black[3 * i + 1], with_black[3 * i + 2]);
  }

  // The sizes are asked for first because the caller supplies the buffers. A mesh of 152 vertices
  // needs 456 floats, three coordinates each, and each triangle holds three indices into the
  // vertices.
  UINT vertices = 0, triangles = 0;
  if (SUCCEEDED(Report("GetGamutBoundaryMeshSize", model->GetGamutBoundaryMeshSize(&vertices, &triangles)))) {
    std::printf("  %u vertices, %u triangles\n", vertices, triangles);
    std::vector<float> v(static_cast<size_t>(vertices) * 3);
    std::vector<GamutShellTriangle> t(triangles);
    if (SUCCEEDED(Report("GetGamutBoundaryMesh", model->GetGamutBoundaryMesh(3, vertices, triangles, v.data(), t.data())))) {
      for (UINT i = 0; i < vertices; ++i) std::printf("  v%-3u %.1f %.1f %.1f\n", i, v[3 * i], v[3 * i + 1], v[3 * i + 2]);
      for (UINT i = 0; i < triangles; ++i)
        std::printf("  t%-3u %u %u %u\n", i, t[i].aVertexIndex[0], t[i].aVertexIndex[1], t[i].aVertexIndex[2]);
    }
  }

  // Same two steps as the mesh: the count first, then a buffer of that many colours.
  UINT neutral = 0;
  if (SUCCEEDED(Report("GetNeutralAxisSize", model->GetNeutralAxisSize(&neutral)))) {
    std::printf("  %u\n", neutral);
    std::vector<XYZColorF> axis(neutral);
    if (SUCCEEDED(Report("GetNeutralAxis", model->GetNeutralAxis(neutral, axis.data()))))
      for (const XYZColorF& c : axis) PrintXyz("", c);
  }

  // The remaining objects are released before COM is shut down; the module itself is freed only
  // when main returns.
  model.Reset();
  factory.Reset();
  CoUninitialize();
  return failed ? 1 : 0;
}

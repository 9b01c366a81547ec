// GDI objects of the font stand-in: private font resources, fonts, screen
// DCs and the selection of a font into a DC.

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H
#include FT_TRUETYPE_TABLES_H
#include FT_FONT_FORMATS_H

#include <algorithm>
#include <cstring>
#include <map>

#include "platform/base/last_error.h"
#include "platform/gdi/font_enum.h"
#include "platform/gdi/gdi_state.h"
#include "platform/strings/wide.h"

namespace ze::gdi {
namespace {

// FT_Init_FreeType failing leaves library null, so callers of Library() must check for null before
// they open a face.
struct LibraryHolder {
  FT_Library library = nullptr;
  LibraryHolder() {
    if (FT_Init_FreeType(&library) != 0) library = nullptr;
  }
  ~LibraryHolder() {
    if (library) FT_Done_FreeType(library);
  }
};

// What one AddFontMemResourceEx call registered: one entry per face in the file, with each entry
// sharing the same copied bytes.
struct FontResource {
  std::vector<RegisteredFace> faces;
};

// Handle values: distinct ranges per kind, never 0, never -1.
template <typename T>
class HandleTable {
 public:
  explicit HandleTable(uintptr_t base) : next_(base) {}
  // Handles step by 16 from the base, so the first one in the font table is 0x7b000010. A removed
  // value is not handed out again, which makes a stale handle fail in Find instead of reaching a
  // newer object.
  void* Add(std::shared_ptr<T> object) {
    next_ += 16;
    objects_[next_] = std::move(object);
    return reinterpret_cast<void*>(next_);
  }
  // Hands out a shared pointer, so an object found here outlives a Remove that happens while it is
  // still in use. An unknown or null handle gives null.
  std::shared_ptr<T> Find(const void* handle) const {
    auto it = objects_.find(reinterpret_cast<uintptr_t>(handle));
    return it == objects_.end() ? nullptr : it->second;
  }
  bool Remove(const void* handle) { return objects_.erase(reinterpret_cast<uintptr_t>(handle)) != 0; }
  const std::map<uintptr_t, std::shared_ptr<T>>& All() const { return objects_; }

 private:
  uintptr_t next_;
  std::map<uintptr_t, std::shared_ptr<T>> objects_;  // ordered: resources are searched oldest first
};

struct GdiState {
  HandleTable<FontResource> resources{0x7a000000};
  HandleTable<FontObject> fonts{0x7b000000};
  HandleTable<DeviceContext> dcs{0x7c000000};
  HandleTable<TableObject> objects{0x7d000000};
  // Selected into every new DC: answers no glyph queries.
  std::shared_ptr<FontObject> stock_font = std::make_shared<FontObject>();
  HGDIOBJ stock_handle = nullptr;
};

// Call with GdiLock held: the tables have no locking of their own, and neither does the stock font
// setup below.
GdiState& State() {
  static GdiState state;
  if (!state.stock_handle) {
    // Marking the stock font as already failed keeps SelectedFont from searching for a face with
    // its empty name.
    state.stock_font->resolve_failed = true;
    state.stock_handle = static_cast<HGDIOBJ>(state.fonts.Add(state.stock_font));
  }
  return state;
}

// Name strings come with a byte length and no terminator. Pairs are joined high byte first, so 00
// 41 00 42 gives "AB"; a leftover odd byte at the end is dropped.
std::u16string Utf16Be(const FT_Byte* bytes, FT_UInt length) {
  std::u16string s;
  for (FT_UInt i = 0; i + 1 < length; i += 2) {
    char16_t c = static_cast<char16_t>((bytes[i] << 8) | bytes[i + 1]);
    if (c == 0) break;  // a name is a C string to GDI
    s.push_back(c);
  }
  return s;
}

// The face a font's name selects among the private resources, oldest first.
const RegisteredFace* FindPrivateFace(const FontObject& font) {
  FaceChooser chooser(font.face_name, font.weight, font.italic);
  for (const auto& [handle, resource] : State().resources.All())
    for (const auto& face : resource->faces) chooser.Offer(face);
  // Points into a registered resource's faces, so it is good only until that resource is removed.
  // Null when no private face carries the name.
  return chooser.Best();
}

// Turns a GDI height into pixels per em. A negative height is already an em size (-16 gives 16),
// zero falls back to 12, and a positive one is a cell height that must be scaled by the font's own
// ascent plus descent.
int PixelsPerEm(FT_Face face, int height) {
  if (height < 0) return -height;
  if (height == 0) return 12;
  auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  // FreeType marks a missing OS/2 table with version 0xFFFF, in which case the face's general
  // ascender and descender are used. The descender is normally negative there, hence the
  // subtraction, while usWinDescent is added.
  long cell = os2 && os2->version != 0xFFFF ? long(os2->usWinAscent) + os2->usWinDescent
                                             : long(face->ascender) - face->descender;
  if (cell <= 0) cell = face->units_per_EM;
  // Adding half a cell rounds to the nearest pixel. With 2048 units per em, a cell of 2288 and
  // height 16: (32768 + 1144) / 2288 = 14.
  long ppem = (long(height) * face->units_per_EM + cell / 2) / cell;
  return ppem < 1 ? 1 : static_cast<int>(ppem);
}

// A face at the size, weight and slant the font asks.
std::unique_ptr<RealizedFont> RealizeFace(const FontObject& font, const RegisteredFace* entry) {
  FT_Library library = Library();
  if (!entry || !library) return nullptr;
  auto realized = std::make_unique<RealizedFont>();
  // FreeType reads a memory face straight from the caller's buffer and does not copy it, so the
  // realized font must hold the bytes for as long as its face is open.
  realized->data = entry->data ? entry->data : SystemFaceData(entry->file);
  if (!realized->data) return nullptr;
  realized->shown = entry->shown;
  realized->family = !entry->shown.family.empty() ? entry->shown.family
                     : entry->family_names.empty() ? std::u16string()
                                                   : entry->family_names.front();
  if (FT_New_Memory_Face(library, realized->data->bytes.data(), static_cast<FT_Long>(realized->data->bytes.size()),
                         entry->index, &realized->face) != 0) {
    // Cleared so that the destructor does not release a face that was never opened. The later
    // early returns rely on that same destructor to close the face.
    realized->face = nullptr;
    return nullptr;
  }
  FT_Face face = realized->face;
  if (!FT_IS_SCALABLE(face)) return nullptr;
  realized->ppem = PixelsPerEm(face, font.height);
  if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(realized->ppem)) != 0) return nullptr;
  const char* format = FT_Get_Font_Format(face);
  realized->cff = format && (std::strcmp(format, "CFF") == 0 || std::strcmp(format, "Type 1") == 0 ||
                             std::strcmp(format, "CID Type 1") == 0);
  // Bold and slant are synthesised only when the chosen face lacks them: weight 700 on a 400 face
  // is emboldened, on a 600 face it is not.
  realized->embolden = font.weight >= 600 && entry->weight < 600;
  realized->shear = font.italic && !entry->italic;
  // The symbol map is tried only when the face has no Unicode one, so symbol is true exactly when
  // the MS symbol map is the one in use.
  if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) {
    realized->symbol = FT_Select_Charmap(face, FT_ENCODING_MS_SYMBOL) == 0;
  }
  return realized;
}

// The caller's own fonts come first: a document's embedded face must win
// over an installed one of the same name.
std::unique_ptr<RealizedFont> Realize(const FontObject& font) {
  const RegisteredFace* entry = FindPrivateFace(font);
  if (!entry) entry = SystemFace(font);
  return RealizeFace(font, entry);
}

}  // namespace

// Gathers what matching and enumeration need, so the face can be closed afterwards. Names are
// copied out, and the data and index let RealizeFace open the same face again.
RegisteredFace DescribeFace(FT_Face face, std::shared_ptr<const FontData> data, FT_Long index) {
  RegisteredFace entry;
  entry.data = std::move(data);
  entry.index = index;
  FT_UInt count = FT_Get_Sfnt_Name_Count(face);
  for (FT_UInt i = 0; i < count; ++i) {
    FT_SfntName name;
    if (FT_Get_Sfnt_Name(face, i, &name) != 0 || name.platform_id != TT_PLATFORM_MICROSOFT) continue;
    // Windows keeps every platform-3 string as 16-bit big-endian units;
    // the US English names go first, as Windows lists them.
    const bool english = name.language_id == TT_MS_LANGID_ENGLISH_UNITED_STATES;
    auto keep = [&](std::vector<std::u16string>& names) {
      // Readers take front() as the main name, so the English one has to end up first wherever it
      // sits in the table.
      names.insert(english ? names.begin() : names.end(), Utf16Be(name.string, name.string_len));
    };
    if (name.name_id == TT_NAME_ID_FULL_NAME) keep(entry.full_names);
    if (name.name_id == TT_NAME_ID_FONT_FAMILY) keep(entry.family_names);
    // Only one style name is kept: the first one found, until a US English one replaces it.
    if (name.name_id == TT_NAME_ID_FONT_SUBFAMILY && (english || entry.style_name.empty()))
      entry.style_name = Utf16Be(name.string, name.string_len);
  }
  // Fonts without Microsoft-platform names still need a family to be matched by, so FreeType's own
  // name stands in.
  if (entry.family_names.empty() && face->family_name) entry.family_names.push_back(Utf8ToUtf16(face->family_name));
  if (entry.style_name.empty() && face->style_name) entry.style_name = Utf8ToUtf16(face->style_name);
  auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  if (os2 && os2->version != 0xFFFF)
    entry.weight = os2->usWeightClass;
  else
    entry.weight = (face->style_flags & FT_STYLE_FLAG_BOLD) ? FW_BOLD : FW_NORMAL;
  entry.italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
  entry.fixed_pitch = FT_IS_FIXED_WIDTH(face) != 0;
  entry.charset = FaceCharset(face);
  return entry;
}

// Looks up one name id: US English wins at once, then the first Microsoft-platform entry in any
// language, then FreeType's family or style name for the ids it can answer. Otherwise the result
// is empty.
std::u16string WindowsName(FT_Face face, FT_UShort id) {
  std::u16string first;
  bool have = false;
  const FT_UInt count = FT_Get_Sfnt_Name_Count(face);
  for (FT_UInt i = 0; i < count; ++i) {
    FT_SfntName name;
    if (FT_Get_Sfnt_Name(face, i, &name) != 0 || name.platform_id != TT_PLATFORM_MICROSOFT || name.name_id != id)
      continue;
    if (name.language_id == TT_MS_LANGID_ENGLISH_UNITED_STATES) return Utf16Be(name.string, name.string_len);
    if (!have) first = Utf16Be(name.string, name.string_len), have = true;
  }
  if (have) return first;
  if ((id == TT_NAME_ID_FONT_FAMILY || id == TT_NAME_ID_FULL_NAME) && face->family_name)
    return Utf8ToUtf16(face->family_name);
  if (id == TT_NAME_ID_FONT_SUBFAMILY && face->style_name) return Utf8ToUtf16(face->style_name);
  return {};
}

BYTE FaceCharset(FT_Face face) {
  auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  if (!os2 || os2->version == 0xFFFF) return ANSI_CHARSET;
  // A face that covers only one East Asian code page answers its set.
  const FT_ULong r = os2->ulCodePageRange1;
  // Bit 0 is Latin 1 and is tested first, so a face covering Latin and Japanese answers
  // ANSI_CHARSET. Without it the lowest East Asian bit decides: 0x60000 has bits 17 and 18 set and
  // gives SHIFTJIS_CHARSET.
  if (r & 0x1) return ANSI_CHARSET;
  if (r & (1u << 17)) return SHIFTJIS_CHARSET;
  if (r & (1u << 18)) return GB2312_CHARSET;
  if (r & (1u << 19)) return HANGUL_CHARSET;
  if (r & (1u << 20)) return CHINESEBIG5_CHARSET;
  return ANSI_CHARSET;
}

bool NameIn(const std::vector<std::u16string>& names, std::u16string_view wanted) {
  for (const auto& n : names)
    if (EqualsNoCase(n, wanted)) return true;
  return false;
}

// A weight of 0 means "don't care" in CreateFontW and is scored as 400 here.
FaceChooser::FaceChooser(std::u16string_view name, int weight, bool italic)
    : name_(name), weight_(weight == 0 ? FW_NORMAL : weight), italic_(italic) {}

// Faces are offered one by one and the best is kept by pointer, so they must stay in place until
// Best() has been used. A match on full name alone beats family matches seen earlier and ends the
// search, whatever its weight or slant.
void FaceChooser::Offer(const RegisteredFace& face) {
  if (exact_) return;
  // A regular face's full name is often its family's: that name picks the
  // family member by weight and slant, as any family name does.
  const bool family = NameIn(face.family_names, name_);
  if (!family && NameIn(face.full_names, name_)) {
    best_ = &face;
    exact_ = true;
    return;
  }
  if (!family) return;
  // The 1000 penalty makes slant outweigh weight: for an upright 700, an upright 400 scores 300
  // and beats a 700 italic at 1000. Lower is better.
  const int score = std::abs(face.weight - weight_) + (face.italic != italic_ ? 1000 : 0);
  // Strictly less, so on a tie the face offered first stays.
  if (!best_ || score < score_) {
    best_ = &face;
    score_ = score;
  }
}

// Guards the handle tables and the shared FreeType library, whose faces must not be opened or
// closed concurrently. It is not recursive: a function that takes it must not be called by code
// already holding it.
std::mutex& GdiLock() {
  static std::mutex lock;
  return lock;
}

FT_Library Library() {
  // Never destroyed: fonts still in the handle table at exit release their
  // faces after every static object whose life began after the library's.
  static LibraryHolder* holder = new LibraryHolder;
  return holder->library;
}

RealizedFont::~RealizedFont() {
  // This body runs before the members are destroyed, so the face closes while the font bytes it
  // reads from still exist.
  if (face) FT_Done_Face(face);
}

// Realizes the DC's font on first use and caches the result. It takes no lock itself, so the
// caller must hold GdiLock. The pointer belongs to the font object, which lives while its handle
// exists or a DC has it selected.
RealizedFont* SelectedFont(HDC dc) {
  auto context = State().dcs.Find(dc);
  if (!context) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  FontObject& font = *context->font;
  if (!font.realized && !font.resolve_failed) {
    font.realized = Realize(font);
    // A failure is remembered too, so the search is not repeated on each call. A resource
    // registered later does not change a font that has already been tried.
    font.resolve_failed = !font.realized;
  }
  if (!font.realized) SetLastError(ERROR_INVALID_HANDLE);
  return font.realized.get();
}

// Works only after SelectedFont has realized the font, since the links depend on the family that
// was actually chosen; before that the list is empty. The caller must hold GdiLock here as well.
const std::vector<std::unique_ptr<RealizedFont>>& SelectedFontLinks(HDC dc) {
  static const std::vector<std::unique_ptr<RealizedFont>> none;
  auto context = State().dcs.Find(dc);
  if (!context || !context->font->realized) return none;
  FontObject& font = *context->font;
  if (!font.links_realized) {
    // Set before the loop so the work happens once, even when no linked face can be opened.
    font.links_realized = true;
    for (const RegisteredFace* entry : LinkedSystemFaces(font.realized->family, font))
      if (auto linked = RealizeFace(font, entry)) font.links.push_back(std::move(linked));
  }
  return font.links;
}

}  // namespace ze::gdi

using namespace ze::gdi;

HANDLE AddFontMemResourceEx(PVOID font_data, DWORD size, PVOID reserved, DWORD* count) {
  std::lock_guard<std::mutex> hold(GdiLock());
  if (!font_data || size == 0 || reserved || !count) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  FT_Library library = Library();
  if (!library) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  auto data = std::make_shared<FontData>();
  const BYTE* bytes = static_cast<const BYTE*>(font_data);
  // The bytes are copied, so the caller may free its buffer as soon as this returns.
  data->bytes.assign(bytes, bytes + size);
  auto resource = std::make_shared<FontResource>();
  // Starts at 1 so that the first face can be opened; its num_faces then sets the real limit. A
  // collection of three runs i = 0, 1, 2.
  FT_Long faces = 1;
  for (FT_Long i = 0; i < faces; ++i) {
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(library, data->bytes.data(), static_cast<FT_Long>(size), i, &face) != 0) {
      SetLastError(ERROR_INVALID_DATA);
      return nullptr;
    }
    if (i == 0) faces = face->num_faces;
    // Windows takes TrueType and OpenType files only.
    bool usable = FT_IS_SFNT(face) && FT_IS_SCALABLE(face);
    if (usable) resource->faces.push_back(DescribeFace(face, data, i));
    FT_Done_Face(face);
    // One unusable face rejects the whole file. Nothing has been added to the table by then, so
    // the partial resource is simply dropped and *count stays unwritten.
    if (!usable) {
      SetLastError(ERROR_INVALID_DATA);
      return nullptr;
    }
  }
  *count = static_cast<DWORD>(resource->faces.size());
  return State().resources.Add(std::move(resource));
}

// Fonts already realized from this resource go on working, because they share its bytes. Those not
// yet realized can no longer match its faces.
BOOL RemoveFontMemResourceEx(HANDLE resource) {
  std::lock_guard<std::mutex> hold(GdiLock());
  if (!State().resources.Remove(resource)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

// Only records the request; no face is looked up until SelectedFont needs one. A name that matches
// nothing therefore still gives a valid handle.
HFONT CreateFontW(int height, int /*width*/, int escapement, int /*orientation*/, int weight, DWORD italic,
                  DWORD /*underline*/, DWORD /*strike_out*/, DWORD charset, DWORD /*out_precision*/,
                  DWORD /*clip_precision*/, DWORD /*quality*/, DWORD pitch_and_family, LPCWSTR face_name) {
  std::lock_guard<std::mutex> hold(GdiLock());
  if (weight < 0 || weight > 1000) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto font = std::make_shared<FontObject>();
  font->height = height;
  font->escapement = escapement;
  font->weight = weight;
  font->italic = italic != 0;
  font->charset = static_cast<BYTE>(charset);
  font->pitch_and_family = static_cast<BYTE>(pitch_and_family);
  // At most 31 characters are kept, the LOGFONTW limit less its terminator. A null name leaves it
  // empty.
  if (face_name) font->face_name.assign(face_name, wcsnlen(face_name, LF_FACESIZE - 1));
  return static_cast<HFONT>(State().fonts.Add(std::move(font)));
}

HFONT CreateFontIndirectW(const LOGFONTW* f) {
  if (!f) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // No lock is taken in this function, because CreateFontW takes it and a second lock on the same
  // thread would deadlock.
  return CreateFontW(f->lfHeight, f->lfWidth, f->lfEscapement, f->lfOrientation, f->lfWeight, f->lfItalic,
                     f->lfUnderline, f->lfStrikeOut, f->lfCharSet, f->lfOutPrecision, f->lfClipPrecision,
                     f->lfQuality, f->lfPitchAndFamily, f->lfFaceName);
}

BOOL DeleteObject(HGDIOBJ object) {
  std::lock_guard<std::mutex> hold(GdiLock());
  GdiState& state = State();
  // A DC keeps what is selected into it alive, so deleting it there is safe.
  if (auto o = state.objects.Find(object)) {
    // Stock objects report success but stay in the table, as the stock font does below.
    if (!o->stock) state.objects.Remove(object);
    return TRUE;
  }
  if (object == state.stock_handle || !state.fonts.Remove(object)) {
    if (object != state.stock_handle) SetLastError(ERROR_INVALID_HANDLE);
    return object == state.stock_handle;
  }
  return TRUE;
}

// A new DC starts with the stock font, so its font is never null and other functions use it
// without a check.
HDC GetDC(HWND /*window*/) {
  std::lock_guard<std::mutex> hold(GdiLock());
  GdiState& state = State();
  auto dc = std::make_shared<DeviceContext>();
  dc->font = state.stock_font;
  dc->font_handle = state.stock_handle;
  return static_cast<HDC>(state.dcs.Add(std::move(dc)));
}

int ReleaseDC(HWND /*window*/, HDC dc) {
  std::lock_guard<std::mutex> hold(GdiLock());
  return State().dcs.Remove(dc) ? 1 : 0;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  std::lock_guard<std::mutex> hold(GdiLock());
  GdiState& state = State();
  auto context = state.dcs.Find(dc);
  auto font = state.fonts.Find(object);
  // Fonts are handled below for every kind of DC. Other objects can be selected only into a DC
  // that has a drawing, which tracks its own selections and returns the previous handle.
  if (context && !font && context->drawing)
    if (auto other = state.objects.Find(object)) {
      HGDIOBJ previous = context->drawing->Select(object, other);
      if (!previous) SetLastError(ERROR_INVALID_HANDLE);
      return previous;
    }
  if (!context || !font) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // Read before it is overwritten, since callers restore it later. The first selection returns the
  // stock handle, which can be selected again because it is never deleted.
  HGDIOBJ previous = context->font_handle;
  context->font = std::move(font);
  context->font_handle = object;
  return previous;
}

namespace ze::gdi {

HGDIOBJ AddObject(std::shared_ptr<TableObject> object) {
  std::lock_guard<std::mutex> hold(GdiLock());
  return object ? static_cast<HGDIOBJ>(State().objects.Add(std::move(object))) : nullptr;
}

std::shared_ptr<TableObject> FindObject(HGDIOBJ handle) {
  std::lock_guard<std::mutex> hold(GdiLock());
  return State().objects.Find(handle);
}

HDC AddDrawingDc(std::shared_ptr<DcDrawing> drawing) {
  std::lock_guard<std::mutex> hold(GdiLock());
  GdiState& state = State();
  auto dc = std::make_shared<DeviceContext>();
  dc->font = state.stock_font;
  dc->font_handle = state.stock_handle;
  dc->drawing = std::move(drawing);
  return static_cast<HDC>(state.dcs.Add(std::move(dc)));
}

// Null both for an unknown handle and for a DC from GetDC, which has no drawing.
std::shared_ptr<DcDrawing> DrawingOf(HDC dc) {
  std::lock_guard<std::mutex> hold(GdiLock());
  auto context = State().dcs.Find(dc);
  return context ? context->drawing : nullptr;
}

// Refuses a DC that came from GetDC: without a drawing it stays in the table and the result is
// false.
bool RemoveDrawingDc(HDC dc) {
  std::lock_guard<std::mutex> hold(GdiLock());
  auto context = State().dcs.Find(dc);
  return context && context->drawing && State().dcs.Remove(dc);
}

int SelectedFontEscapement(HDC dc) {
  std::lock_guard<std::mutex> hold(GdiLock());
  auto context = State().dcs.Find(dc);
  return context ? context->font->escapement : 0;
}

HGDIOBJ SelectedFontHandle(HDC dc) {
  std::lock_guard<std::mutex> hold(GdiLock());
  auto context = State().dcs.Find(dc);
  return context ? context->font_handle : nullptr;
}

}  // namespace ze::gdi

int EnumFontFamiliesW(HDC, LPCWSTR family, FONTENUMPROCW procedure, LONG_PTR parameter) {
  if (!procedure) return 0;
  // Copied first: the callback may register or remove fonts. The system's
  // faces, then the private ones in registration order.
  std::vector<ze::gdi::RegisteredFace> faces;
  {
    // Held only while copying. A callback that registers a font takes this same lock and would
    // deadlock if it were still held.
    std::lock_guard<std::mutex> hold(ze::gdi::GdiLock());
    faces = ze::gdi::EnumeratedSystemFaces();
    for (const auto& [handle, resource] : ze::gdi::State().resources.All())
      for (const auto& face : resource->faces) faces.push_back(face);
  }
  // The loop below calls front() on the family names, so faces without one must go first.
  std::erase_if(faces, [](const ze::gdi::RegisteredFace& f) { return f.family_names.empty(); });
  std::vector<std::u16string> seen;
  int answer = 1;
  for (const auto& face : faces) {
    const std::u16string& name = face.family_names.front();
    // With a family given, each of its faces is reported, so its styles all appear. With null or
    // an empty string, only the first face of each family is.
    if (family && *family) {
      if (!ze::gdi::NameIn(face.family_names, family)) continue;
    } else {
      if (ze::gdi::NameIn(seen, name)) continue;
      seen.push_back(name);
    }
    // Zero-initialised, so the names copied below, each cut one short of its array, stay
    // terminated.
    ENUMLOGFONTW font{};
    const std::u16string& full = face.full_names.empty() ? name : face.full_names.front();
    const size_t n = std::min<size_t>(name.size(), LF_FACESIZE - 1);
    std::copy_n(name.data(), n, font.elfLogFont.lfFaceName);
    const size_t f = std::min<size_t>(full.size(), LF_FULLFACESIZE - 1);
    std::copy_n(full.data(), f, font.elfFullName);
    const size_t st = std::min<size_t>(face.style_name.size(), LF_FACESIZE - 1);
    std::copy_n(face.style_name.data(), st, font.elfStyle);
    font.elfLogFont.lfWeight = face.weight;
    font.elfLogFont.lfItalic = face.italic ? 1 : 0;
    font.elfLogFont.lfPitchAndFamily = face.fixed_pitch ? FIXED_PITCH : VARIABLE_PITCH;
    font.elfLogFont.lfCharSet = face.charset;
    TEXTMETRICW metrics{};
    // A zero from the callback stops the enumeration. The last answer is returned, or 1 if nothing
    // matched and it was never called.
    answer = procedure(&font.elfLogFont, &metrics, TRUETYPE_FONTTYPE, parameter);
    if (answer == 0) break;
  }
  return answer;
}

/*
 * Converts dialog templates between their packed bytes and DialogTemplate. ParseDialogTemplate
 * reads both the plain and the extended form through Reader, which checks each read against the
 * size, while BuildDialogTemplate writes the extended form through Writer. Parser and builder must
 * keep the same field order and alignment, or a built template will not read back. ClassName and
 * ChildItem help with the class names and the items of such templates.
 */
#include "platform/ui/dialog_template.h"

#include "platform/ui/window.h"

namespace ze::ui {
namespace {

// A cursor over little-endian bytes: 0x34 0x12 reads as 0x1234. Reads answer false rather than
// pass the end, and a failed read may leave the position moved, so the caller has to give up at
// the first false.
class Reader {
 public:
  Reader(const BYTE* p, size_t size) : p_(p), size_(size) {}
  bool Word(WORD& v) {
    if (pos_ + 2 > size_) return false;
    v = static_cast<WORD>(p_[pos_] | (p_[pos_ + 1] << 8));
    pos_ += 2;
    return true;
  }
  bool Dword(DWORD& v) {
    WORD lo, hi;
    if (!Word(lo) || !Word(hi)) return false;
    v = lo | (static_cast<DWORD>(hi) << 16);
    return true;
  }
  bool Short(SHORT& v) {
    WORD w;
    if (!Word(w)) return false;
    v = static_cast<SHORT>(w);
    return true;
  }
  bool Byte(BYTE& v) {
    if (pos_ + 1 > size_) return false;
    v = p_[pos_++];
    return true;
  }
  // Text without its closing zero before the end of the data is a failure, even though `out` then
  // holds the characters read so far.
  bool Text(std::u16string& out) {
    out.clear();
    for (WORD c; Word(c);) {
      if (c == 0) return true;
      out.push_back(c);
    }
    return false;
  }
  // sz_Or_Ord: 0 none, 0xFFFF and an ordinal, else a text.
  bool Name(TemplateName& out) {
    out = {};
    WORD first;
    if (!Word(first)) return false;
    if (first == 0) return true;
    if (first == 0xFFFF) return Word(out.ordinal);
    // The word was already the first character of the text, so it is put back before Text reads
    // the whole.
    pos_ -= 2;
    return Text(out.text);
  }
  bool Bytes(size_t n, std::vector<BYTE>& out) {
    if (pos_ + n > size_) return false;
    out.assign(p_ + pos_, p_ + pos_ + n);
    pos_ += n;
    return true;
  }
  // Rounds the offset from the template's start, not the memory address: 21 becomes 24, and 24
  // stays. The result may lie past the end, in which case the next read fails.
  void AlignDword() { pos_ = (pos_ + 3) & ~size_t{3}; }

 private:
  const BYTE* p_;
  size_t size_;
  size_t pos_ = 0;
};

class Writer {
 public:
  void Word(WORD v) {
    b.push_back(static_cast<BYTE>(v));
    b.push_back(static_cast<BYTE>(v >> 8));
  }
  void Dword(DWORD v) {
    Word(static_cast<WORD>(v));
    Word(static_cast<WORD>(v >> 16));
  }
  void Text(const std::u16string& s) {
    for (WCHAR c : s) Word(c);
    Word(0);
  }
  // The reverse of Reader's Name. A text wins over an ordinal if both are set, and ordinal 0 is
  // written as no name.
  void Name(const TemplateName& n) {
    if (!n.text.empty()) {
      Text(n.text);
    } else if (n.ordinal) {
      Word(0xFFFF);
      Word(n.ordinal);
    } else {
      Word(0);
    }
  }
  void AlignDword() {
    while (b.size() % 4) b.push_back(0);
  }
  std::vector<BYTE> b;
};

}  // namespace

// On failure `out` may be partly filled, so it is of use only when the answer is true.
bool ParseDialogTemplate(const void* data, size_t size, DialogTemplate& out) {
  out = {};
  if (!data) return false;
  Reader r(static_cast<const BYTE*>(data), size);
  WORD version, signature;
  if (!r.Word(version) || !r.Word(signature)) return false;
  // A plain template has no header; its first four bytes are the style. The words 0x0040 and
  // 0x80C8 are therefore no signature but the style 0x80C80040, put together again below.
  const bool extended = version == 1 && signature == 0xFFFF;
  WORD count = 0;
  if (extended) {
    if (!r.Dword(out.help_id) || !r.Dword(out.ex_style) || !r.Dword(out.style)) return false;
  } else {
    out.style = version | (static_cast<DWORD>(signature) << 16);
    if (!r.Dword(out.ex_style)) return false;
  }
  if (!r.Word(count) || !r.Short(out.x) || !r.Short(out.y) || !r.Short(out.cx) || !r.Short(out.cy) ||
      !r.Name(out.menu) || !r.Name(out.window_class) || !r.Text(out.title))
    return false;
  // The font fields are present only with this style bit; reading them without it would swallow
  // the start of the first item. The plain form has just size and face.
  if (out.style & DS_SETFONT) {
    if (!r.Word(out.point_size)) return false;
    if (extended && (!r.Word(out.weight) || !r.Byte(out.italic) || !r.Byte(out.charset))) return false;
    if (!r.Text(out.face)) return false;
  }
  for (WORD i = 0; i < count; ++i) {
    // Items start on a four-byte boundary, and the texts before them can end at any even offset.
    r.AlignDword();
    DialogItem item;
    if (extended) {
      if (!r.Dword(item.help_id) || !r.Dword(item.ex_style) || !r.Dword(item.style)) return false;
    } else if (!r.Dword(item.style) || !r.Dword(item.ex_style)) {
      return false;
    }
    if (!r.Short(item.x) || !r.Short(item.y) || !r.Short(item.cx) || !r.Short(item.cy)) return false;
    if (extended) {
      if (!r.Dword(item.id)) return false;
    } else {
      WORD id;
      if (!r.Word(id)) return false;
      // The plain form's 16-bit id is widened without sign: 0xFFFF becomes 65535.
      item.id = id;
    }
    WORD extra = 0;
    if (!r.Name(item.window_class) || !r.Name(item.title) || !r.Word(extra) || !r.Bytes(extra, item.extra))
      return false;
    out.items.push_back(std::move(item));
  }
  return true;
}

// Writes the extended form whatever form the template was parsed from, since only that one has
// room for help ids, font weight and 32-bit control ids.
std::vector<BYTE> BuildDialogTemplate(const DialogTemplate& d) {
  Writer w;
  w.Word(1);
  w.Word(0xFFFF);
  w.Dword(d.help_id);
  w.Dword(d.ex_style);
  w.Dword(d.style);
  w.Word(static_cast<WORD>(d.items.size()));
  w.Word(static_cast<WORD>(d.x));
  w.Word(static_cast<WORD>(d.y));
  w.Word(static_cast<WORD>(d.cx));
  w.Word(static_cast<WORD>(d.cy));
  w.Name(d.menu);
  w.Name(d.window_class);
  w.Text(d.title);
  // Must follow the same style bit as the parser, which otherwise takes these bytes for the first
  // item.
  if (d.style & DS_SETFONT) {
    w.Word(d.point_size);
    w.Word(d.weight);
    w.b.push_back(d.italic);
    w.b.push_back(d.charset);
    w.Text(d.face);
  }
  for (const DialogItem& item : d.items) {
    w.AlignDword();
    w.Dword(item.help_id);
    w.Dword(item.ex_style);
    w.Dword(item.style);
    w.Word(static_cast<WORD>(item.x));
    w.Word(static_cast<WORD>(item.y));
    w.Word(static_cast<WORD>(item.cx));
    w.Word(static_cast<WORD>(item.cy));
    w.Dword(item.id);
    w.Name(item.window_class);
    w.Name(item.title);
    w.Word(static_cast<WORD>(item.extra.size()));
    w.b.insert(w.b.end(), item.extra.begin(), item.extra.end());
  }
  return w.b;
}

// An ordinal outside the six predefined classes gives an empty name, as does a name that is not
// set at all.
std::u16string ClassName(const TemplateName& name) {
  if (!name.text.empty()) return name.text;
  switch (name.ordinal) {
    case ZE_CLASS_BUTTON: return u"Button";
    case ZE_CLASS_EDIT: return u"Edit";
    case ZE_CLASS_STATIC: return u"Static";
    case ZE_CLASS_LISTBOX: return u"ListBox";
    case ZE_CLASS_SCROLLBAR: return u"ScrollBar";
    case ZE_CLASS_COMBOBOX: return u"ComboBox";
    default: return u"";
  }
}

// The caller passes only the control's own style bits, as child and visible are added here. A null
// title leaves the title empty.
DialogItem ChildItem(DWORD id, WORD atom, const char16_t* title, DWORD style, SHORT x, SHORT y, SHORT cx, SHORT cy) {
  DialogItem i;
  i.id = id;
  i.window_class.ordinal = atom;
  if (title) i.title.text = title;
  i.style = WS_CHILD | WS_VISIBLE | style;
  i.x = x;
  i.y = y;
  i.cx = cx;
  i.cy = cy;
  return i;
}

}  // namespace ze::ui

/*
 * Draws the print layout preview control: n-up pages on a sheet, a booklet or a poster, as the
 * block's `kind` says. LayoutPreviewProc hands its messages to the shared window procedure
 * together with kPclLayout, which supplies the block, the setter table and the painter.
 * PaintLayoutPreview locks the block, draws the frame and then works from a plan:
 * ComputeNupGeometry yields the rectangles DrawNupPreview paints, while booklet and poster plans
 * come from the shared planners, are amended here and run with LayoutPreviewPicture translating
 * the picture ids. Planning takes no device context, so positions are settled before drawing
 * starts.
 */
#include "driver/common/controls/layout_preview.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "driver/common/controls/picture.h"
#include "driver/common/controls/preview_drawing.h"
#include "driver/common/controls/sheet_preview.h"
#include "platform/memory/memory.h"
#include "platform/module/resource.h"

namespace {

ze::controls::AllocFn g_alloc = GlobalAlloc;

// The staple table: two end points per code (0.1 mm; `right` from the right edge).
using ze::controls::DrawBitmapOnButtonFace;
using ze::controls::DrawPaperSheetBitmap;
using ze::controls::StretchPicture;

// Code 16 is a vertical staple 15 mm from the left edge, running from 6 to 30 mm below the top.
// The rows for 256, 512 and 1024 give only the length and the distance from the edge;
// ComputeNupGeometry places a pair of them around the middle of the client area.
const struct {
  int code;
  int x1, y1, x2, y2;
  bool right;
} kStaples[] = {{16, 150, 300, 150, 60, false},    {32, 150, 100, 400, 100, false},  {64, -200, 300, -200, 60, true},
                {128, -200, 100, -450, 100, true}, {256, 0, 100, 200, 100, false},   {512, -200, 320, -200, 40, true},
                {1024, 150, 320, 150, 40, false}};

HGDIOBJ Obj(const void* h) { return reinterpret_cast<HGDIOBJ>(const_cast<void*>(h)); }
// The window's extra bytes hold a global memory handle, not a pointer: it has to be locked before
// the data can be read.
HGLOBAL BlockOf(HWND w) { return reinterpret_cast<HGLOBAL>(GetWindowLongPtrW(w, 0)); }


// Builds the line that shows the reading order. The caller must rule out order 0, a single page
// and an empty cell list, since cells are indexed here as row * columns + column; an order other
// than 1 to 3 is treated as 4.
NupPath NupPathOf(const NupGeometry& g, const NupLayout& l, int P, int O) {
  NupPath path;
  auto centre = [&](int y, int x) {
    const RECT& r = g.cells[size_t(y * l.columns + x)].picture;
    return POINT{r.left + (r.right - r.left) / 2, r.top + (r.bottom - r.top) / 2};
  };
  // Two pages are joined by page number, so the line follows whatever order the cells were
  // numbered in.
  if (l.pages == 2) {
    path.points.resize(2);
    for (int y = 0; y < l.rows; ++y)
      for (int x = 0; x < l.columns; ++x) path.points[size_t(g.cells[size_t(y * l.columns + x)].page - 1)] = centre(y, x);
  } else {
    // Larger layouts use only the four corner cells: a first leg, a diagonal and a last leg stand
    // for the whole order, be it 4 or 16 pages.
    const POINT tl = centre(0, 0), tr = centre(0, l.columns - 1), bl = centre(l.rows - 1, 0),
                br = centre(l.rows - 1, l.columns - 1);
    switch (P) {
      case 1: path.points = {tl, tr, bl, br}; break;
      case 2: path.points = {tl, bl, tr, br}; break;
      case 3: path.points = {tr, tl, br, bl}; break;
      default: path.points = {tr, br, tl, bl};
    }
  }
  // The arrow has to match the leg that ends at it. With four points, orders 2 and 4 end going
  // down (460), order 3 ends going left (461) and order 1 going right (462).
  const int arrow = l.pages == 2 ? (O == 2 ? ((P == 3 || P == 4) ? 459 : 460) : ((P == 3 || P == 4) ? 461 : 462))
                                 : ((P == 2 || P == 4) ? 460 : P == 3 ? 461 : 462);
  const auto& p = path.points;
  const bool vertical = p[0].x == p[1].x;
  // A leg is a strip three pixels thick around the line. Orders that run right to left have their
  // end before their start, hence the min and max that keep the rectangle upright.
  auto leg = [&](POINT a, POINT b) {
    if (vertical) path.legs.push_back({457, {a.x - 1, std::min(a.y, b.y), a.x + 2, std::max(a.y, b.y)}});
    else path.legs.push_back({456, {std::min(a.x, b.x), a.y - 1, std::max(a.x, b.x), a.y + 2}});
  };
  leg(p[0], p[1]);
  if (p.size() == 4) {
    leg(p[2], p[3]);
    RECT box{std::min(p[1].x, p[2].x), std::min(p[1].y, p[2].y), std::max(p[1].x, p[2].x), std::max(p[1].y, p[2].y)};
    const bool tall = box.bottom - box.top > box.right - box.left;
    // The diagonal's box is adjusted by one pixel on two opposite sides: orders 1 and 3 change top
    // and bottom, the others left and right. A wide box under order 1 gets two pixels taller, a
    // tall one two pixels shorter.
    const int grow = (P == 1 || P == 3) ? (tall ? -1 : 1) : (tall ? 1 : -1);
    if (P == 1 || P == 3) box.top -= grow, box.bottom += grow;
    else box.left -= grow, box.right += grow;
    path.diagonal = true;
    path.slope = {tall ? 457 : 456, box};
    // Direction 1 joins the bottom left and top right corners, 2 the top left and bottom right.
    // Orders 1 and 2 travel the same diagonal in opposite senses.
    path.slopeDirection = (P == 1 || P == 2) ? 1 : 2;
  }
  auto mark = [&](int id, POINT at) {
    if (vertical && P != 1 && P != 3) return NupPathPiece{id, {at.x - 4, at.y - 5, at.x + 6, at.y + 5}};
    return NupPathPiece{id, {at.x - 5, at.y - 4, at.x + 5, at.y + 6}};
  };
  path.start = mark(458, p.front());
  path.arrow = mark(arrow, p.back());
  return path;
}

}  // namespace


// Works out everything the n-up preview shows, in client pixels. `drawn` stays false when there is
// no sheet to show; with a sheet but no cells only the sheet and its binding strip are filled in,
// because the path needs cells to index.
NupGeometry ComputeNupGeometry(const LayoutPreviewData& d, int cw, int ch) {
  NupGeometry g;
  const NupSheetInput in{d.orientation, d.maxWidth,      d.maxHeight,   d.outputWidth, d.outputHeight,
                         d.nup,         d.pageOrder,     d.bindingEdge, d.bindingMargin, true,
                         false,         true,            false,         false};
  NupSheetGeometry s = PlanNupSheet(in, cw, ch);
  if (!s.drawn) return g;
  const int D = d.duplex, E = d.bindingEdge, P = d.pageOrder, O = d.orientation;
  const NupLayout& l = s.layout;
  // -1 stands for no duplex; otherwise the binding edge picks the style, and DrawNupPreview later
  // chooses the duplex icon and its corner from the same value.
  g.sheetStyle = D ? (E == 3 ? 1 : E == 4 ? 2 : 0) : -1;
  g.drawn = true;
  g.sheet = s.sheet;
  if (s.bound) g.margin = s.strip;
  g.cells = std::move(s.cells);
  if (g.cells.empty()) return g;
  const int left = g.sheet.left, top = g.sheet.top, sw = g.sheet.right - left - 1, sh = g.sheet.bottom - top - 1;
  // Staples.
  for (const auto& st : kStaples) {
    // Codes are compared whole, so a value that is not in the table, such as the booklet's 4096,
    // adds no staple here.
    if (st.code != d.staple) continue;
    auto X = [&](int v) { return left + (st.right ? sw : 0) + s.ToPixels(v); };
    auto Yp = [&](int v) { return top + s.ToPixels(v); };
    const int x1 = X(st.x1), y1 = Yp(st.y1), x2 = X(st.x2), y2 = Yp(st.y2);
    auto add = [&](int x, int y, int w, int h, bool horizontal) {
      g.staples.push_back({x, y, x + w, y + h});
      g.stapleHorizontal.push_back(horizontal);
    };
    if (st.code == 16 || st.code == 64) add(x1, y2 + 1, 2, std::abs(y2 - y1), false);
    else if (st.code == 32 || st.code == 128) add(x2 < x1 ? x2 + 1 : x1, y1, std::abs(x2 - x1), 2, true);
    else if (st.code == 256) {
      // The two staples sit symmetrically about the middle with a gap of two lengths: for dd = 10
      // they cover -20 to -10 and 10 to 20 pixels from cw / 2.
      const int dd = x2 - x1;
      add(cw / 2 - 2 * dd, y1, std::abs(dd), 2, true);
      add(cw / 2 + dd, y1, std::abs(dd), 2, true);
    } else {
      // These rows run upwards, so dd is negative. With dd = -7 the first staple covers 7 to 14
      // pixels below ch / 2 and the second the same span above it.
      const int dd = y2 - y1;
      add(x1, ch / 2 - dd, 2, std::abs(dd), false);
      add(x1, ch / 2 + 2 * dd, 2, std::abs(dd), false);
    }
  }
  if (l.pages != 1 && P != 0) g.path = NupPathOf(g, l, P, O);
  // Punch holes.
  const int holes = (d.punch >> 16) & 7, edge = (d.punch >> 20) & 7;
  if (holes) {
    std::vector<int> offsets = holes == 2 ? std::vector<int>{-800, 0, 800}
                               : holes == 4 ? std::vector<int>{-1200, -400, 400, 1200}
                                            : std::vector<int>{-400, 400};
    for (int v : offsets) {
      // A hole is painted 6 x 6 pixels, so the 3 taken off centres it on its offset. On the right
      // edge, 11 is the hole's 6 plus the same 5 pixel gap the other edges have.
      const int vv = s.ToPixels(v);
      if (edge == 1) g.holes.push_back({left + sw / 2 + vv - 3, top + 5});
      else if (edge == 4) g.holes.push_back({left + sw - 11, top + sh / 2 + vv - 3});
      else g.holes.push_back({left + 5, top + sh / 2 + vv - 3});
    }
  }
  return g;
}

namespace {

void DrawPlain(HMODULE module, HDC dc, const NupPathPiece& p) {
  DrawPaperSheetBitmap(module, dc, p.id, p.rect, 0, -1, false);
}

void DrawSlopedStroke(HMODULE module, HDC dc, const NupPathPiece& p, int direction) {
  int bw = 0, bh = 0;
  if (HBITMAP b = ze::controls::LoadResourcePicture(module, p.id, &bw, &bh))
    ze::controls::DrawSteppedDiagonal(dc, p.id == 457, p.rect, direction, b);
}

}  // namespace

namespace {

// Paints from back to front: sheet, binding strip, pages, staples, holes, reading path and duplex
// icon. Changing the order would let the pages cover the marks.
void DrawNupPreview(HWND w, HDC dc, const LayoutPreviewData& d, const RECT& client) {
  const NupGeometry g = ComputeNupGeometry(d, client.right, client.bottom);
  if (!g.drawn) return;
  HMODULE module = d.resources;
  DrawPaperSheetBitmap(module, dc, 450, g.sheet, 1, g.sheetStyle, true);
  if (g.margin.right > g.margin.left && g.margin.bottom > g.margin.top)
    DrawPaperSheetBitmap(module, dc, 455, g.margin, 0, -1, false);
  NupLayout l{};
  FindNupLayout(d.nup, d.orientation, &l);
  const bool numbers = l.pages != 1 && d.pageOrder != 0;
  HGDIOBJ oldFont = nullptr;
  UINT oldAlign = 0;
  COLORREF oldBk = 0;
  if (numbers) {
    // The font belongs to the parent window and is only borrowed, so it is selected out again
    // below and never deleted.
    if (HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageW(GetParent(w), WM_GETFONT, 0, 0)))
      oldFont = SelectObject(dc, font);
    oldAlign = SetTextAlign(dc, TA_LEFT | TA_TOP);
    oldBk = SetBkColor(dc, RGB(255, 255, 255));
  }
  const bool landscape = d.orientation == 2;
  const int first = d.pictureSet ? (landscape ? 341 : 340) : (landscape ? 351 : 350);
  const int other = d.pictureSet ? (landscape ? 361 : 360) : (landscape ? 371 : 370);
  for (const NupCell& c : g.cells) {
    const RECT& r = c.picture;
    const int pw = r.right - r.left, ph = r.bottom - r.top;
    if (l.pages != 1) DrawPaperSheetBitmap(module, dc, 451, {r.left, r.top, r.left + pw + 1, r.top + ph + 1}, 1, -1, true);
    // SRCAND combines the sample with the page beneath, so white parts of the picture leave the
    // page as it is. The one pixel inset keeps the page's border visible.
    StretchPicture(module, dc, c.page == 1 ? first : other, r.left + 1, r.top + 1, pw - 2, ph - 2, SRCAND);
    if (numbers) {
      char text[16];
      std::snprintf(text, sizeof text, "%d", c.page);
      std::u16string t(text, text + std::char_traits<char>::length(text));
      SIZE size{};
      GetTextExtentPoint32W(dc, reinterpret_cast<LPCWSTR>(t.data()), int(t.size()), &size);

      // The opaque rectangle gives the number a white ground and is cut off at the cell, so a wide
      // number cannot run into the next page.
      RECT clip{r.left, r.top, std::min<LONG>(r.right, r.left + 1 + size.cx), std::min<LONG>(r.bottom, r.top + 1 + size.cy)};
      ExtTextOutW(dc, r.left + 1, r.top + 1, ETO_OPAQUE | ETO_CLIPPED, &clip, reinterpret_cast<LPCWSTR>(t.data()),
                  UINT(t.size()), nullptr);
    }
  }
  for (size_t i = 0; i < g.staples.size(); ++i) {
    const RECT& r = g.staples[i];
    StretchPicture(module, dc, g.stapleHorizontal[i] ? 394 : 395, r.left, r.top, r.right - r.left, r.bottom - r.top,
                   SRCCOPY);
  }
  for (const POINT& p : g.holes) DrawPaperSheetBitmap(module, dc, 393, {p.x, p.y, p.x + 6, p.y + 6}, 0, 3, true);
  if (numbers) {
    if (oldFont) SelectObject(dc, oldFont);
    SetTextAlign(dc, oldAlign);
    SetBkColor(dc, oldBk);
  }
  if (!g.path.points.empty()) {
    for (const auto& leg : g.path.legs) DrawPlain(module, dc, leg);
    if (g.path.diagonal) DrawSlopedStroke(module, dc, g.path.slope, g.path.slopeDirection);
    DrawPlain(module, dc, g.path.start);
    DrawPlain(module, dc, g.path.arrow);
  }
  if (d.duplex) {
    const RECT& s = g.sheet;
    if (g.sheetStyle == 1) DrawBitmapOnButtonFace(module, dc, 453, s.left, s.bottom - 22);
    else if (g.sheetStyle == 2) DrawBitmapOnButtonFace(module, dc, 454, s.right - 22, s.top);
    else DrawBitmapOnButtonFace(module, dc, 452, s.right - 22, s.bottom - 22);
  }
}

// The booklet and poster are drawn as the Strata module draws them, from
// this module's pictures.
}  // namespace

// The shared planners use ids from 601 on; this gives the module's own picture for each, for
// example 622 becomes 471. Other ids pass unchanged, which is what lets the booklet plan add
// staples as 394 and 395 directly.
int LayoutPreviewPicture(int id) {
  switch (id) {
    case 601: return 450;
    case 606: return 455;
    case 607: return 456;
    case 608: return 457;
    case 609: return 458;
    case 610: return 459;
    case 611: return 460;
    case 612: return 461;
    case 613: return 462;
    case 614: return 463;
    case 615: return 464;
    case 616: return 465;
    case 617: return 466;
    case 618: return 467;
    case 619: return 468;
    case 628: return 477;
    case 629: return 480;
    case 630: return 481;
    case 631: return 482;
    case 632: return 483;
    case 633: return 484;
    default: return id >= 620 && id <= 627 ? 469 + (id - 620) : id;
  }
}

namespace {

// Members not set here stay zero from the initialiser.
SheetPreviewData AsSheetPreview(const LayoutPreviewData& d) {
  SheetPreviewData s{};
  s.docWidth = d.documentWidth, s.docHeight = d.documentHeight, s.orientation = d.orientation;
  s.refWidth = d.maxWidth, s.refHeight = d.maxHeight;
  s.bindEdge = d.bindingEdge, s.bindMargin = d.bindingMargin;
  s.sheetWidth = d.outputWidth, s.sheetHeight = d.outputHeight;
  s.posterCode = WORD(d.posterCode), s.posterCols = d.posterColumns, s.posterRows = d.posterRows;
  s.posterCropMarks = d.cutMarks, s.posterOverlap = d.overlap, s.posterOverlapWidth = d.overlapWidth;
  s.posterSheetOrient = d.tileOrientation;
  s.bookletReverse = d.rightToLeft ? 1 : 0, s.bookletTwoUp = d.fourPage ? 1 : 0;
  s.samplePicSet = d.pictureSet;
  s.bookletSignature = DWORD(d.stackCode);
  s.fixedScale = 1;
  return s;
}

// Tests the planner's ids, before LayoutPreviewPicture translates them.
bool IsPathPicture(int id) { return id >= 607 && id <= 613; }

}  // namespace

// Takes the shared booklet plan, drops the reading order if asked and inserts the saddle stitch.
// It relies on the first operation being the sheet, whose rectangle places the staples, and on the
// path pictures coming last, since erasing runs to the end of the plan.
SheetPreviewPlan PlanLayoutBookletPreview(const LayoutPreviewData& d, int cw, int ch) {
  const SheetPreviewData s = AsSheetPreview(d);
  SheetPreviewPlan plan = PlanBookletPreview(s, cw, ch, false);
  if (plan.empty()) return plan;
  // The saddle stitch goes before the reading order, which the host may
  // leave out.
  auto path = std::find_if(plan.begin(), plan.end(), [](const SheetPreviewOp& op) { return IsPathPicture(op.id); });
  if (d.noOrderPath) path = plan.erase(path, plan.end());
  if (d.staple == 4096) {
    const RECT frame = plan.front().rect;
    // Landscape and four-page each turn the fold by a quarter, so both together cancel out.
    const bool across = (d.orientation == 2) != (d.fourPage != 0);  // pages above each other
    const int w = across ? frame.right - frame.left - 21 : frame.right - frame.left - 13;
    const int h = across ? frame.bottom - frame.top - 13 : frame.bottom - frame.top - 21;
    const int x0 = frame.left, y0 = frame.top;
    std::vector<SheetPreviewOp> stitch;
    auto staple = [&](int id, RECT r) {
      SheetPreviewOp op{SheetPreviewOp::Stretch, id, r};
      op.rop = SRCCOPY;
      stitch.push_back(op);
    };
    if (across) {
      // Example: a frame 141 wide and 100 high gives w = 120, so both staples are 11 pixels long,
      // start 34 and 84 pixels from the left and lie 47 pixels down, next to the middle.
      const int y = y0 + (h + 13) / 2 - ((h + 13) % 2 == 0 ? 3 : 2), len = std::abs(w / 12) + 1;
      for (int x : {x0 + w / 4 + 4, x0 + 2 * w / 3 + 4}) staple(394, {x, y, x + len, y + 2});
    } else {
      const int x = x0 + (w + 13) / 2 + ((w + 13) % 2 ? 1 : 0), len = std::abs(h / 12) + 1;
      for (int y : {y0 + h / 4 + 4, y0 + 2 * h / 3 + 4}) staple(395, {x, y, x + 2, y + len});
    }
    // The staples are collected first and inserted in one go, because an insertion invalidates the
    // iterator `path`.
    path = plan.insert(path, stitch.begin(), stitch.end());
  }
  return plan;
}

SheetPreviewPlan PlanLayoutPosterPreview(const LayoutPreviewData& d, int cw, int ch) {
  SheetPreviewPlan plan = PlanPosterPreview(AsSheetPreview(d), cw, ch);
  std::vector<int> xs, ys;
  for (const SheetPreviewOp& op : plan) {
    // The 631 pieces supply the x of each cut line and the 630 pieces the y. The 5 added here is
    // taken off again below, so each 10 x 10 mark is centred on a crossing; two x and three y
    // values give six marks.
    if (op.kind == SheetPreviewOp::Sheet && op.id == 631) xs.push_back(op.rect.left + 5);
    if (op.kind == SheetPreviewOp::Sheet && op.id == 630) ys.push_back(op.rect.top + 5);
  }
  // The cut icons at their own size; marks where the cut lines cross.
  std::vector<SheetPreviewOp> marks;
  if (d.cutMarks)
    for (int x : xs)
      for (int y : ys) {
        SheetPreviewOp op{SheetPreviewOp::Sheet, 629, {x - 5, y - 5, x + 5, y + 5}};
        op.style = 3, op.transparent = true;
        marks.push_back(op);
      }
  for (SheetPreviewOp& op : plan)
    if (op.kind == SheetPreviewOp::ButtonFace) op.rect.right = op.rect.left + 0x7FFF, op.rect.bottom = op.rect.top + 0x7FFF;
  // Marks go in front of the first icon so that the icons are painted over them; a plan without
  // icons gets them at its end.
  auto icons = std::find_if(plan.begin(), plan.end(), [](const SheetPreviewOp& op) { return op.kind == SheetPreviewOp::ButtonFace; });
  plan.insert(icons, marks.begin(), marks.end());
  return plan;
}

namespace {

void PaintLayoutPreview(HWND w, HDC dc) {
  HGLOBAL block = BlockOf(w);
  auto* d = block ? static_cast<LayoutPreviewData*>(GlobalLock(block)) : nullptr;
  // Leaving here is possible without cleanup, as no pen exists yet and nothing is locked.
  if (!d) return;
  RECT client{};
  GetClientRect(w, &client);
  HPEN black = CreatePen(PS_SOLID, 1, 0), light = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT)),
       shadow = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW)), face = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNFACE));
  const int r = client.right - 1, b = client.bottom - 1;
  // A sunken edge: shadow up the left side and along the top, highlight down the right and back
  // along the bottom. Changing the pen keeps the current position, so the second pair of lines
  // continues from the top right corner.
  HGDIOBJ old = SelectObject(dc, Obj(shadow));
  MoveToEx(dc, 0, b, nullptr);
  LineTo(dc, 0, 0);
  LineTo(dc, r, 0);
  SelectObject(dc, Obj(light));
  LineTo(dc, r, b);
  LineTo(dc, 0, b);
  if (d->kind == 0) DrawNupPreview(w, dc, *d, client);
  else if (d->kind == 1) ExecuteSheetPreviewPlan(dc, d->resources, PlanLayoutBookletPreview(*d, client.right, client.bottom), LayoutPreviewPicture);
  else if (d->kind == 2) ExecuteSheetPreviewPlan(dc, d->resources, PlanLayoutPosterPreview(*d, client.right, client.bottom), LayoutPreviewPicture);
  // The old pen has to be back in the device context before the pens are deleted, as a selected
  // pen must not be.
  SelectObject(dc, old);
  for (HPEN p : {black, light, shadow, face}) DeleteObject(Obj(p));
  GlobalUnlock(block);
}

#define SET(message, part, field) ZE_PREVIEW_SETTER(message, part, LayoutPreviewData, field)
// Each row names a message, the part of its parameters to take and the field that receives it. A
// message with several values has several rows: 0x1126 sets the poster's code, columns and rows.
const ze::controls::PreviewSetter kPclSetters[] = {
    SET(0x1117, kLow, documentWidth),   SET(0x1117, kHigh, documentHeight), SET(0x1118, kLow, orientation),
    SET(0x1119, kLow, border),          SET(0x111A, kLow, maxWidth),        SET(0x111A, kHigh, maxHeight),
    SET(0x111B, kLow, nup),             SET(0x111B, kHigh, pageOrder),      SET(0x111D, kWLow, paperShape),
    SET(0x111E, kWLow, duplex),         SET(0x111F, kWLow, bindingEdge),    SET(0x111F, kLow, bindingMargin),
    SET(0x1120, kLow, outputWidth),     SET(0x1120, kHigh, outputHeight),   SET(0x1121, kWLow, kind),
    SET(0x1121, kLParam, noOrderPath),  SET(0x1122, kWLowHigh, punch),      SET(0x1122, kLow, staple),
    SET(0x1126, kWLow, posterCode),     SET(0x1126, kLow, posterColumns),   SET(0x1126, kHigh, posterRows),
    SET(0x1128, kWParam, cutMarks),     SET(0x1129, kWParam, overlap),      SET(0x112A, kWLow, overlapWidth),
    SET(0x112B, kWLow, tileOrientation), SET(0x112C, kWLow, rightToLeft),   SET(0x112D, kWLow, fourPage),
    SET(0x112E, kWParam, resources),    SET(0x112F, kWLow, pictureSet),     SET(0x1130, kLParam, stackCode),
};
#undef SET

}  // namespace

namespace ze::controls {
// Null brings GlobalAlloc back; the choice applies to blocks made from then on.
void SetLayoutBlockAllocForTests(AllocFn fn) { g_alloc = fn ? fn : GlobalAlloc; }
}  // namespace ze::controls

namespace {

void PclMenuCommand(HWND w, UINT id) {
  ze::controls::LockedBlock<LayoutPreviewData> d(w);
  if (d) ze::controls::ApplyLayoutMenuCommand(id, d->nup, d->pageOrder, d->border, d->duplex, d->bindingEdge);
}
// GHND makes the block movable and zero-filled, so a new one starts with kind 0, the n-up preview.
HGLOBAL PclBlock() { return g_alloc(GHND, sizeof(LayoutPreviewData)); }

const ze::controls::LayoutPreviewFlavour kPclLayout{PclBlock, PaintLayoutPreview, kPclSetters,
                                                   sizeof kPclSetters / sizeof kPclSetters[0], PclMenuCommand, 0x1130};

}  // namespace

extern "C" LRESULT CALLBACK LayoutPreviewProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  return ze::controls::LayoutPreviewWindowProc(kPclLayout, w, m, wp, lp);
}

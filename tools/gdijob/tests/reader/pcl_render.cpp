/*
 * Reads a job with ReadJob and paints its marks into one floating-point RGB picture for each
 * printed side. Renderer takes the items in job order: Escape handles PCL and Hpgl handles
 * HP-GL/2, and both work on one shared state of page, cursor, palette and pen. The first mark
 * opens a side, and a form feed, a layout command or the end of the job closes it. Vector shapes
 * are sampled by FillPolygons, while raster rows gather their coverage until their area ends, and
 * both reach the picture through Blend. Once an error is set, no further item is handled.
 */
#include "tools/gdijob/tests/reader/pcl_render.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

namespace ze::testing {
namespace {

// Parts run from 0 (none of that light) to 1 (full), and the default is white.
struct Rgb {
  float r = 1, g = 1, b = 1;
};

// Physical paper by PCL page-size code, in inches.
bool PaperInches(long code, double* w, double* h) {
  struct Row {
    long code;
    double w, h;
  };
  static const Row kRows[] = {
      {1, 7.25, 10.5},   {2, 8.5, 11},     {3, 8.5, 14},       {6, 11, 17},        {25, 148 / 25.4, 210 / 25.4},
      {26, 210 / 25.4, 297 / 25.4},         {27, 297 / 25.4, 420 / 25.4},            {45, 182 / 25.4, 257 / 25.4},
      {46, 257 / 25.4, 364 / 25.4},         {71, 100 / 25.4, 148 / 25.4},            {72, 148 / 25.4, 200 / 25.4},
      {80, 3.875, 7.5},  {81, 4.125, 9.5}, {90, 110 / 25.4, 220 / 25.4},           {91, 162 / 25.4, 229 / 25.4},
      {100, 176 / 25.4, 250 / 25.4},        {101, 8.5, 11}};
  for (const Row& r : kRows)
    if (r.code == code) return *w = r.w, *h = r.h, true;
  return false;
}

struct Point {
  double x, y;
};

// One palette: its colours and how raster data indexes them.
struct Palette {
  int space = 0;     // 0 RGB, 1 CMY
  int encoding = 0;  // 0 indexed by plane, 1 by pixel, 2 direct by plane, 3 direct by pixel
  // The number of planes when indexed by plane, the bits of one pixel when indexed by pixel.
  int bitsIndex = 1;
  // Read for direct-by-pixel data, the one encoding whose primaries may differ in depth.
  int bitsPrimary[3] = {8, 8, 8};
  std::vector<Rgb> colours{Rgb{1, 1, 1}, Rgb{0, 0, 0}};
  long foreground = 0;  // ESC*v#S
  int simple = 0;       // ESC*r#U: 1, 3, -3, -4 (0: configured)
};

// Gives 2 to the power of `bits` colours, at most 256. With one bit, index 0 is white and 1 black
// in either space.
Palette DefaultPalette(int space, int bits) {
  Palette p;
  p.space = space;
  p.bitsIndex = bits;
  const size_t n = size_t{1} << std::min(bits, 8);
  p.colours.assign(n, Rgb{1, 1, 1});
  if (bits == 1) {
    p.colours[0] = {1, 1, 1};
    p.colours[1] = {0, 0, 0};
  } else {
    // The eight primaries by their bits (RGB: 0 black .. 7 white; the
    // CMY space counts from white), then grey for the rest.
    for (size_t i = 0; i < n; ++i) {
      // Index 5 has bits 0 and 2 set: red and blue light in RGB, which is magenta, but green in
      // CMY, where those bits take red and blue away. Indices from 8 up start as black.
      const bool b0 = i & 1, b1 = i & 2, b2 = i & 4;
      Rgb c{b0 ? 1.f : 0.f, b1 ? 1.f : 0.f, b2 ? 1.f : 0.f};
      if (space == 1) c = {b0 ? 0.f : 1.f, b1 ? 0.f : 1.f, b2 ? 0.f : 1.f};
      p.colours[i] = i < 8 ? c : Rgb{0, 0, 0};
    }
  }
  return p;
}

class Renderer {
 public:
  // A renderer serves for one job, since the result is moved out at the end.
  RenderedJob Run(const ParsedJob& job) {
    for (const JobItem& item : job.items) {
      if (!out_.error.empty()) break;
      switch (item.kind) {
        case JobItem::kEscape: Escape(item); break;
        case JobItem::kHpgl: Hpgl(item); break;
        case JobItem::kControl:
          // A form feed yields a side even when nothing was drawn, so blank pages keep their place
          // in the result.
          if (item.text == "\f") EndSide(true);
          else if (item.text == "\r") cursorX_ = 0;
          break;
        case JobItem::kText:
          // Text draws no glyphs here, but it does make the side exist.
          if (!item.text.empty()) Touch();
          break;
        default: break;
      }
    }
    // Closes a side left open by the job, and adds none if nothing was drawn since the last one.
    EndSide(false);
    return std::move(out_);
  }

 private:
  // --- sides -----------------------------------------------------------
  void Touch() {
    if (!open_) OpenSide();
  }
  // Size and orientation are fixed at this moment. Letter paper at 75 dpi is 8.5 * 75 = 637.5,
  // rounded to 638, by 825 pixels.
  void OpenSide() {
    open_ = true;
    RenderedSide s;
    const bool turned = orientation_ % 2 == 1;
    const double w = turned ? paperH_ : paperW_, h = turned ? paperW_ : paperH_;
    s.width = static_cast<int>(std::lround(w * kRenderDpi));
    s.height = static_cast<int>(std::lround(h * kRenderDpi));
    s.orientation = orientation_;
    // 0 stands for simplex; in duplex the value is 1 or 2.
    s.duplexSide = duplex_ ? nextSide_ : 0;
    s.rgb.assign(static_cast<size_t>(s.width) * s.height * 3, 1.f);
    side_ = s;
  }
  void EndSide(bool formFeed) {
    if (!open_ && !formFeed) return;
    if (!open_) OpenSide();
    // Orientations 2 and 3 are drawn like 0 and 1 and turned once the side is complete, so no
    // drawing code has to know about them.
    if (side_.orientation >= 2) Turn180(side_);
    out_.sides.push_back(std::move(side_));
    open_ = false;
    cursorX_ = 0, cursorY_ = 0;
    // In duplex the sides alternate 1, 2, 1 and so on, blank ones included.
    if (duplex_) nextSide_ = nextSide_ == 1 ? 2 : 1;
  }
  static void Turn180(RenderedSide& s) {
    const size_t n = static_cast<size_t>(s.width) * s.height;
    // Swapping pixel i with n - 1 - i reverses rows and columns in one go. In a picture 4 wide and
    // 2 high, pixel 1 (x 1, y 0) trades with pixel 6 (x 2, y 1). Going past half would swap each
    // pair back.
    for (size_t i = 0; i < n / 2; ++i)
      for (int c = 0; c < 3; ++c) std::swap(s.rgb[i * 3 + c], s.rgb[(n - 1 - i) * 3 + c]);
    for (RenderedLabel& l : s.labels) l.x = s.width - l.x, l.y = s.height - l.y;
  }
  // A page-layout command ends the side it would change.
  void LayoutChange() {
    if (open_) EndSide(false);
  }

  // --- geometry ------------------------------------------------------------
  // PCL units from the logical page's left edge and the top margin to
  // 75-dpi pixels of the side.
  double TopMarginInches() const { return topMarginLines_ / std::max(0.01, linesPerInch_); }
  // With 600 units an inch and a top margin of half an inch, (600, 300) lands 1 inch across and
  // 0.5 + 0.5 = 1 inch down, at (75, 75).
  Point PclToSide(double x, double y) const {
    return {x / unit_ * kRenderDpi, (y / unit_ + TopMarginInches()) * kRenderDpi};
  }
  // HP-GL/2 user units to 75-dpi pixels of the side.
  Point UserToSide(double ux, double uy) const {
    double px = ux, py = uy;  // plotter units (1/1016 inch) from the frame's lower left
    if (scaled_) {
      // Maps the SC range linearly onto the rectangle from P1 to P2. A range of zero width gives
      // P1's own coordinate instead of a division by zero.
      const double sx = (scale_[1] - scale_[0]), sy = (scale_[3] - scale_[2]);
      px = p1_.x + (sx ? (ux - scale_[0]) * (p2_.x - p1_.x) / sx : 0);
      py = p1_.y + (sy ? (uy - scale_[2]) * (p2_.y - p1_.y) / sy : 0);
    }
    // RO turns the axes inside the frame.
    double fx = px, fy = py;
    // The frame is kept in decipoints, 720 an inch, and is needed here in plotter units, 1016 an
    // inch.
    const double fw = frameW_ / 720.0 * 1016, fh = frameH_ / 720.0 * 1016;
    switch (rotation_) {
      // The origin moves to the lower right corner and x runs upward: (1016, 0) becomes (fw,
      // 1016).
      case 90: fx = fw - py, fy = px; break;
      case 180: fx = fw - px, fy = fh - py; break;
      case 270: fx = py, fy = fh - px; break;
      default: break;
    }
    const Point a = PclToSide(anchorX_, anchorY_);
    // HP-GL/2 counts y upward from the bottom of the frame, while the side counts downward from
    // the anchor at its top, hence fh - fy.
    return {a.x + fx / 1016 * kRenderDpi, a.y + (fh - fy) / 1016 * kRenderDpi};
  }

  // --- painting --------------------------------------------------------------
  void Blend(int x, int y, double cover, const Rgb& c) {
    if (cover <= 0) return;
    if (x < 0 || y < 0 || x >= side_.width || y >= side_.height) {
      // Marks outside the paper are added up in offPaper instead of vanishing without trace.
      side_.offPaper += cover;
      return;
    }
    float* p = &side_.rgb[(static_cast<size_t>(y) * side_.width + x) * 3];
    const float k = static_cast<float>(std::min(1.0, cover));
    p[0] = p[0] * (1 - k) + c.r * k, p[1] = p[1] * (1 - k) + c.g * k, p[2] = p[2] * (1 - k) + c.b * k;
  }
  // Sixteen samples a pixel for each edge crossing of the polygon set.
  void FillPolygons(const std::vector<std::vector<Point>>& polys, bool evenOdd, const Rgb& c) {
    Touch();
    constexpr int kSub = 4;
    double minY = 1e18, maxY = -1e18, minX = 1e18, maxX = -1e18;
    for (const auto& poly : polys)
      for (const Point& p : poly)
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y), minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
    // With no points at all the bounds keep their start values, and there is nothing to fill.
    if (minY > maxY) return;
    const int x0 = static_cast<int>(std::floor(minX)), x1 = static_cast<int>(std::ceil(maxX));
    std::vector<double> cover(static_cast<size_t>(x1 - x0 + 1), 0);
    for (int py = static_cast<int>(std::floor(minY)); py <= static_cast<int>(std::ceil(maxY)); ++py) {
      std::fill(cover.begin(), cover.end(), 0);
      bool any = false;
      for (int s = 0; s < kSub; ++s) {
        // Sample lines lie at 0.125, 0.375, 0.625 and 0.875 of the pixel row.
        const double y = py + (s + 0.5) / kSub;
        std::vector<std::pair<double, int>> xs;
        for (const auto& poly : polys)
          for (size_t i = 0; i < poly.size(); ++i) {
            const Point a = poly[i], b = poly[(i + 1) % poly.size()];
            // An edge counts when its ends fall on different sides of the line. This skips
            // horizontal edges, which would divide by zero below, and counts a vertex shared by
            // two edges of a passing outline once.
            if ((a.y <= y) == (b.y <= y)) continue;
            // The sign records whether the edge runs down or up the side, which the nonzero
            // winding rule adds up.
            xs.push_back({a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y), b.y > a.y ? 1 : -1});
          }
        std::sort(xs.begin(), xs.end());
        int winding = 0;
        for (size_t i = 0; i + 1 < xs.size(); ++i) {
          winding += evenOdd ? 1 : xs[i].second;
          const bool inside = evenOdd ? (winding % 2) : winding != 0;
          if (!inside) continue;
          // Samples x + (k + 0.5) / kSub inside [xs[i], xs[i + 1]).
          const long first = static_cast<long>(std::ceil(xs[i].first * kSub - 0.5));
          const long last = static_cast<long>(std::ceil(xs[i + 1].first * kSub - 0.5)) - 1;
          for (long k = first; k <= last; ++k) {
            // Rounds down for negative k too: -1 and -4 belong to pixel -1, and -5 to pixel -2.
            // Plain division would round toward zero and put -1 into pixel 0.
            const long px = k >= 0 ? k / kSub : -((-k + kSub - 1) / kSub);
            if (px < x0 || px > x1) continue;
            cover[static_cast<size_t>(px - x0)] += 1.0 / (kSub * kSub);
            any = true;
          }
        }
      }
      if (!any) continue;
      // HP-GL/2 marks are clipped to the picture frame (its hard-clip
      // limits): a pixel keeps the share of it inside the frame.
      const Point f0 = PclToSide(anchorX_, anchorY_);
      const double f1x = f0.x + frameW_ / 720.0 * kRenderDpi, f1y = f0.y + frameH_ / 720.0 * kRenderDpi;
      // The overlap of this pixel row with the frame, from 0 to 1. Multiplied by the one across,
      // it scales the cover at the frame's border.
      const double inY = std::clamp(std::min<double>(py + 1, f1y) - std::max<double>(py, f0.y), 0.0, 1.0);
      for (int px = x0; px <= x1; ++px) {
        const double inX = std::clamp(std::min<double>(px + 1, f1x) - std::max<double>(px, f0.x), 0.0, 1.0);
        Blend(px, py, cover[static_cast<size_t>(px - x0)] * inX * inY, c);
      }
    }
  }
  void FillRect(Point a, Point b, const Rgb& c) {
    FillPolygons({{a, {b.x, a.y}, b, {a.x, b.y}}}, true, c);
  }
  // A stroke as one quadrilateral a segment (no joins, no dashes), at
  // least as wide as the fill's sample spacing (a quarter pixel): a
  // thinner line could fall between the samples and vanish.
  void Stroke(const std::vector<Point>& pts, const Rgb& c) {
    // A 0.35 mm pen is 0.35 / 25.4 * 75 = 1.03 pixels wide, so `half` is about 0.52.
    const double half = std::max(penWidthMm_ / 25.4 * kRenderDpi, 0.26) / 2;
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
      const Point a = pts[i], b = pts[i + 1];
      double dx = b.x - a.x, dy = b.y - a.y;
      const double len = std::hypot(dx, dy);
      // A segment of no length gets a direction anyway, so it leaves a square dot as wide as the
      // pen.
      if (len == 0) dx = 1, dy = 0;
      else dx /= len, dy /= len;
      // n points across the segment and e along it. The ends reach half a pen width beyond the
      // points: from (0, 0) to (10, 0) with half 0.5, x runs from -0.5 to 10.5.
      const double nx = -dy * half, ny = dx * half, ex = dx * half, ey = dy * half;
      FillPolygons({{{a.x - ex + nx, a.y - ey + ny},
                     {b.x + ex + nx, b.y + ey + ny},
                     {b.x + ex - nx, b.y + ey - ny},
                     {a.x - ex - nx, a.y - ey - ny}}},
                   false, c);
    }
  }

  // --- palettes ---------------------------------------------------------------
  Rgb PenColour() const {
    const long pen = pen_;
    // A pen number the palette does not hold draws in black.
    if (pen >= 0 && static_cast<size_t>(pen) < palette_.colours.size()) {
      Rgb c = palette_.colours[static_cast<size_t>(pen)];
      if (fillShade_ >= 0) {  // FT 10: a share of the colour over white
        const float k = static_cast<float>(fillShade_ / 100.0);
        // A shade of 50 over black gives 1 - 0.5 * (1 - 0) = 0.5 for each part.
        c = {1 - k * (1 - c.r), 1 - k * (1 - c.g), 1 - k * (1 - c.b)};
      }
      return c;
    }
    return {0, 0, 0};
  }

  // --- PCL -------------------------------------------------------------------
  void Escape(const JobItem& item) {
    const std::string& t = item.text;
    if (t == "E") {
      // The open side has to be closed before Reset, because EndSide still uses the old duplex
      // state.
      LayoutChange();
      Reset();
      return;
    }
    if (t.size() < 2) return;
    const char last = t.back();
    // "&l26A" splits into prefix "&l", value "26" and key "&lA". ESC% has no group letter, so
    // "%0B" gives the value "0" and the key "%B".
    std::string prefix = t.substr(0, 2);
    size_t v = 2;
    if (prefix[0] == '%') prefix = "%", v = 1;
    const std::string value = t.substr(v, t.size() - v - 1);
    const double n = std::atof(value.c_str());
    // A signed value moves the cursor from where it is, and an unsigned one places it.
    const bool relative = !value.empty() && (value[0] == '+' || value[0] == '-');
    const std::string key = prefix + last;
    if (key == "%B") {
      hpgl_ = true;
    } else if (key == "%A") {
      hpgl_ = false;
    } else if (key == "&lA") {
      double w, h;
      if (!PaperInches(static_cast<long>(n), &w, &h)) {
        out_.error = "page size " + value + " is none of the references'";
        return;
      }
      LayoutChange();
      paperW_ = w, paperH_ = h;
      DefaultFrame();
      // Half an inch expressed in lines, 3 at six lines an inch.
      topMarginLines_ = 0.5 * linesPerInch_;
    } else if (key == "&lO") {
      LayoutChange();
      // The mask keeps 0 to 3. Odd values are the landscape ones.
      orientation_ = static_cast<int>(n) & 3;
      DefaultFrame();
      topMarginLines_ = 0.5 * linesPerInch_;
    } else if (key == "&lD") {
      // The top margin is held in lines, so a change here moves it too: 3 lines are 0.5 inch at 6
      // an inch and 0.375 at 8.
      linesPerInch_ = n > 0 ? n : linesPerInch_;
    } else if (key == "&lE") {
      topMarginLines_ = n;
    } else if (key == "&lS") {
      duplex_ = n != 0;
      nextSide_ = 1;
    } else if (key == "&aG") {
      if (n == 1 || n == 2) {
        // The side is closed first because EndSide flips nextSide_, which would undo the choice
        // made on the next line.
        if (open_) EndSide(false);
        nextSide_ = static_cast<int>(n);
      } else if (n == 0 && open_) {
        EndSide(false);
      }
    } else if (key == "&uD") {
      unit_ = n > 0 ? n : 300;
    } else if (key == "*tH") {
      destW_ = n;
    } else if (key == "*tV") {
      destH_ = n;
    } else if (key == "*tR") {
      rasterDpi_ = n > 0 ? n : 75;
    } else if (key == "*pX") {
      cursorX_ = relative ? cursorX_ + n : n;
    } else if (key == "*pY") {
      cursorY_ = relative ? cursorY_ + n : n;
    } else if (key == "&aH") {  // decipoints
      // The cursor is held in PCL units, so it goes to decipoints and back. At 300 units an inch,
      // from 300, "+72" gives (720 + 72) * 300 / 720 = 330.
      cursorX_ = (relative ? cursorX_ * 720 / unit_ + n : n) * unit_ / 720;
    } else if (key == "&aV") {
      cursorY_ = (relative ? cursorY_ * 720 / unit_ + n : n) * unit_ / 720;
    } else if (key == "*cX") {
      frameW_ = n;
    } else if (key == "*cY") {
      frameH_ = n;
    } else if (key == "*cT") {
      // Puts the upper left corner of the HP-GL/2 frame at the cursor, so the cursor must be
      // placed before this command.
      anchorX_ = cursorX_, anchorY_ = cursorY_;
    } else if (key == "*vW") {
      ConfigureImageData(item.data);
    } else if (key == "*vA") {
      pendingColour_[0] = n;
    } else if (key == "*vB") {
      pendingColour_[1] = n;
    } else if (key == "*vC") {
      pendingColour_[2] = n;
    } else if (key == "*vI") {
      const long index = static_cast<long>(n);
      // A simple colour palette (ESC*r#U) is fixed: its entries stay.
      if (!palette_.simple && index >= 0 && static_cast<size_t>(index) < palette_.colours.size()) {
        Rgb c{static_cast<float>(pendingColour_[0] / 255), static_cast<float>(pendingColour_[1] / 255),
              static_cast<float>(pendingColour_[2] / 255)};
        if (palette_.space == 1) c = {1 - c.r, 1 - c.g, 1 - c.b};
        palette_.colours[static_cast<size_t>(index)] = c;
      }
      // The parts go back to zero even if the index was refused, so the next colour starts afresh
      // and need not send a zero part.
      pendingColour_[0] = pendingColour_[1] = pendingColour_[2] = 0;
    } else if (key == "*vS") {
      palette_.foreground = static_cast<long>(n);
    } else if (key == "&pI") {
      paletteControlId_ = static_cast<long>(n);
    } else if (key == "&pC") {
      // 6 copies the active palette to the control id, 0 drops all stored palettes and 2 drops the
      // one with the control id. The active palette itself does not change.
      if (n == 6) stored_[paletteControlId_] = palette_;
      else if (n == 0) stored_.clear();
      else if (n == 2) stored_.erase(paletteControlId_);
    } else if (key == "&pS") {
      // The active palette is a working copy, so it is saved under its own id before the switch.
      // An id not stored yet starts out as black on white.
      stored_[selectedId_] = palette_;
      selectedId_ = static_cast<long>(n);
      auto found = stored_.find(selectedId_);
      palette_ = found == stored_.end() ? DefaultPalette(0, 1) : found->second;
    } else if (key == "*rU") {
      const int u = static_cast<int>(n);
      if (u == 1) palette_ = DefaultPalette(0, 1);
      else if (u == 3) palette_ = DefaultPalette(0, 3);
      else if (u == -3) palette_ = DefaultPalette(1, 3);
      else if (u == -4) {
        // KCMY planes: black, then the subtractive primaries.
        palette_ = DefaultPalette(1, 4);
        for (size_t i = 0; i < 16; ++i) {
          // Plane 0 is black and wins over the others. Index 6 has cyan and magenta set, which
          // leaves blue.
          const bool k = i & 1, c = i & 2, m = i & 4, y = i & 8;
          palette_.colours[i] = k ? Rgb{0, 0, 0} : Rgb{c ? 0.f : 1.f, m ? 0.f : 1.f, y ? 0.f : 1.f};
        }
      }
      palette_.simple = u;
    } else if (key == "*rS") {
      rasterWidth_ = static_cast<long>(n);
    } else if (key == "*rT") {
      rasterHeight_ = static_cast<long>(n);
    } else if (key == "*rA") {
      StartRaster(static_cast<long>(n));
    } else if (key == "*rB" || key == "*rC") {
      EndRaster();
    } else if (key == "*bM") {
      method_ = static_cast<int>(n);
    } else if (key == "*bY") {
      if (raster_.active) {
        raster_.row += static_cast<long>(n);
        // A skip also clears the seeds, so a delta row after it builds on zeros and not on the row
        // above the gap.
        std::fill(raster_.seeds.begin(), raster_.seeds.end(), std::string());
      }
    } else if (key == "*bV" || key == "*bW") {
      RasterData(item.data, key == "*bW");
    }
  }
  // Returns to the state before any command, except that the paper size stays as last selected.
  void Reset() {
    destW_ = destH_ = 0;
    orientation_ = 0;
    unit_ = 300;
    linesPerInch_ = 6;
    topMarginLines_ = 3;
    cursorX_ = cursorY_ = 0;
    duplex_ = false;
    nextSide_ = 1;
    palette_ = DefaultPalette(0, 1);
    stored_.clear();
    selectedId_ = 0;
    method_ = 0;
    // Comes last because it works from the orientation and margin set above.
    DefaultFrame();
  }
  // The frame covers the page below the top margin, in decipoints. Upright letter paper with a
  // half-inch margin gives 6120 by 7920 - 360 = 7560.
  void DefaultFrame() {
    const bool turned = orientation_ % 2 == 1;
    frameW_ = (turned ? paperH_ : paperW_) * 720;
    frameH_ = (turned ? paperW_ : paperH_) * 720 - TopMarginInches() * 720;
    anchorX_ = anchorY_ = 0;
  }
  void ConfigureImageData(const std::string& d) {
    if (d.size() < 6) {
      out_.error = "a configure-image-data block of " + std::to_string(d.size()) + " bytes";
      return;
    }
    auto b = [&](size_t k) { return static_cast<unsigned char>(d[k]); };
    // Indexed data gets an entry for each value of its bits, so 00 01 08 and on makes 256. Direct
    // data carries its colours itself and keeps the two default entries.
    Palette p = DefaultPalette(b(0) == 1 ? 1 : 0, b(1) <= 1 ? std::max(1, static_cast<int>(b(2))) : 1);
    p.encoding = b(1);
    p.bitsIndex = b(2);
    for (int k = 0; k < 3; ++k) p.bitsPrimary[k] = b(3 + static_cast<size_t>(k));
    palette_ = p;
  }

  // --- raster -------------------------------------------------------------------
  struct Raster {
    bool active = false;
    double x = 0, y = 0;  // PCL units of its start
    long row = 0;
    int plane = 0;
    // `planes` collects the current row, and `seeds` holds the last row of each plane for delta
    // rows.
    std::vector<std::string> planes, seeds;
    double scaleX = 1, scaleY = 1;  // destination pixels (75 dpi) a source pixel
    struct Sum {
      double cover = 0, r = 0, g = 0, b = 0;
    };
    std::map<long long, Sum> acc;  // by 75-dpi pixel, until the area ends
  } raster_;
  // A simple palette sets the number itself, and otherwise the encoding does. Data by pixel comes
  // as a single plane.
  int Planes() const {
    if (palette_.simple == 3 || palette_.simple == -3) return 3;
    if (palette_.simple == -4) return 4;
    if (palette_.encoding == 0) return std::max(1, palette_.bitsIndex);
    if (palette_.encoding == 2) return 3;
    return 1;
  }
  size_t RowBytes() const {
    if (palette_.encoding == 1) return static_cast<size_t>((rasterWidth_ * palette_.bitsIndex + 7) / 8);
    if (palette_.encoding == 3)
      return static_cast<size_t>(
          (rasterWidth_ * (palette_.bitsPrimary[0] + palette_.bitsPrimary[1] + palette_.bitsPrimary[2]) + 7) / 8);
    return static_cast<size_t>((rasterWidth_ + 7) / 8);
  }
  void StartRaster(long mode) {
    // Ends an area still open, so that its gathered coverage reaches the side before raster_ is
    // overwritten.
    EndRaster();
    raster_ = Raster{};
    raster_.active = true;
    // Modes 1 and 3 start at the cursor, the others at the left edge.
    raster_.x = (mode == 1 || mode == 3) ? cursorX_ : 0;
    raster_.y = cursorY_;
    // The seeds follow the palette and width in force now, so both have to be set before the area
    // starts.
    raster_.seeds.assign(static_cast<size_t>(Planes()), std::string(RowBytes(), '\0'));
    raster_.scaleX = raster_.scaleY = kRenderDpi / rasterDpi_;
    // Scale modes 2 and 3 stretch the picture to ESC*t#H / #V decipoints.
    if ((mode == 2 || mode == 3) && rasterWidth_ > 0 && rasterHeight_ > 0) {
      // 720 decipoints are 1 inch or 75 pixels, so a row of 300 source pixels gets a scale of
      // 0.25.
      if (destW_ > 0) raster_.scaleX = destW_ / 720 * kRenderDpi / rasterWidth_;
      if (destH_ > 0) raster_.scaleY = destH_ / 720 * kRenderDpi / rasterHeight_;
      // With one size missing, its axis takes the other's scale, which keeps the picture's
      // proportions.
      if (destW_ > 0 && destH_ <= 0) raster_.scaleY = raster_.scaleX;
      if (destH_ > 0 && destW_ <= 0) raster_.scaleX = raster_.scaleY;
    }
  }
  // Paints the gathered coverage, one Blend a pixel. Blending each source pixel by itself would
  // leave solid areas too light, as partial covers painted over one another do not add up.
  void EndRaster() {
    if (!raster_.active) return;
    raster_.active = false;
    for (const auto& [cell, a] : raster_.acc) {
      const double cover = a.cover;
      if (cover <= 0) continue;
      // The sums are weighted by coverage, so dividing by it gives the mean colour of the inked
      // part.
      const Rgb c{static_cast<float>(a.r / cover), static_cast<float>(a.g / cover), static_cast<float>(a.b / cover)};
      // Undoes the key made in PaintRow. For pixel (-3, 10) the key is 50010 * 100000 + 49997,
      // which gives back 49997 - 50000 = -3 and 50010 - 50000 = 10.
      Blend(static_cast<int>(cell % 100000) - 50000, static_cast<int>(cell / 100000) - 50000, cover, c);
    }
    raster_.acc.clear();
    // Leaves the cursor below the last row: 100 rows at scale 0.25 are 25 pixels, or 100 units at
    // 300 an inch.
    cursorY_ = raster_.y + raster_.row * raster_.scaleY / kRenderDpi * unit_;
  }
  // On success `row` is exactly `bytes` long, cut or filled with zeros. Method 5 does not come
  // here, as RasterData handles its blocks itself.
  bool Decode(int method, const std::string& in, std::string& row, size_t bytes) {
    row.clear();
    switch (method) {
      case 0: row = in; break;
      case 1:
        for (size_t i = 0; i + 1 < in.size(); i += 2)
          row.append(static_cast<size_t>(static_cast<unsigned char>(in[i])) + 1, in[i + 1]);
        if (in.size() % 2) return false;
        break;
      case 2:
        for (size_t i = 0; i < in.size();) {
          const int n = static_cast<signed char>(in[i++]);
          if (n >= 0) {
            if (i + static_cast<size_t>(n) + 1 > in.size()) return false;
            row.append(in, i, static_cast<size_t>(n) + 1);
            i += static_cast<size_t>(n) + 1;
          } else if (n != -128) {
            if (i >= in.size()) return false;
            row.append(static_cast<size_t>(1 - n), in[i++]);
          }
        }
        break;
      case 3: {
        // Starts from the last row of the same plane. A seed cleared by ESC*b#Y is empty and
        // becomes zeros.
        row = raster_.seeds[static_cast<size_t>(raster_.plane)];
        row.resize(bytes, '\0');
        size_t at = 0;
        for (size_t i = 0; i < in.size();) {
          const unsigned char command = static_cast<unsigned char>(in[i++]);
          const size_t count = (command >> 5) + 1;
          size_t offset = command & 0x1F;
          if (offset == 31) {
            unsigned char more;
            do {
              if (i >= in.size()) return false;
              more = static_cast<unsigned char>(in[i++]);
              offset += more;
            } while (more == 255);
          }
          at += offset;
          if (i + count > in.size()) return false;
          for (size_t k = 0; k < count; ++k, ++at)
            if (at < row.size()) row[at] = in[i + k];
          i += count;
        }
        break;
      }
      default: return false;
    }
    row.resize(bytes, '\0');
    return true;
  }
  void RasterData(const std::string& data, bool lastPlane) {
    if (!raster_.active) StartRaster(0);  // an implicit start at the left
    const size_t bytes = RowBytes();
    const int planes = Planes();
    if (method_ == 5) {
      std::vector<std::vector<std::string>> rows;
      size_t plane = 0;
      std::string error;
      if (!DecodeAdaptiveBlock(data, planes, bytes, rows, plane, error)) {
        out_.error = "adaptive raster block: " + error;
        return;
      }
      for (const auto& r : rows) {
        raster_.planes = r;
        // A last row that lacks planes gets zeros for them, so Pixel can read each plane it
        // expects.
        raster_.planes.resize(static_cast<size_t>(planes), std::string(bytes, '\0'));
        PaintRow();
      }
      return;
    }
    std::string row;
    if (!Decode(method_, data, row, bytes)) {
      out_.error = "a raster row that compression method " + std::to_string(method_) + " does not decode";
      return;
    }
    raster_.seeds[static_cast<size_t>(raster_.plane)] = row;
    raster_.planes.resize(static_cast<size_t>(planes));
    raster_.planes[static_cast<size_t>(raster_.plane)] = row;
    if (lastPlane || raster_.plane + 1 >= planes) {
      // The planes still hold the row before, so the missing ones must be cleared or its bits
      // would show again.
      for (int p = raster_.plane + 1; p < planes; ++p) raster_.planes[static_cast<size_t>(p)].assign(bytes, '\0');
      PaintRow();
      raster_.plane = 0;
    } else {
      ++raster_.plane;
    }
  }
  static int Bit(const std::string& row, long x) {
    const size_t byte = static_cast<size_t>(x / 8);
    // The leftmost pixel is the highest bit: x = 10 is byte 1, shifted right by 5. A position past
    // the row reads as 0.
    return byte < row.size() ? (static_cast<unsigned char>(row[byte]) >> (7 - x % 8)) & 1 : 0;
  }
  // Reads bit by bit with the highest first, so a value may cross a byte border. Bits 4 to 7 of A5
  // give 5.
  static unsigned Bits(const std::string& row, long bit, int count) {
    unsigned v = 0;
    for (int k = 0; k < count; ++k) v = v << 1 | static_cast<unsigned>(Bit(row, bit + k));
    return v;
  }
  Rgb Pixel(long x) const {
    const auto& pl = raster_.planes;
    if (palette_.encoding == 3) {
      const int b0 = palette_.bitsPrimary[0], b1 = palette_.bitsPrimary[1], b2 = palette_.bitsPrimary[2];
      // Pixels are packed without gaps: with 5, 6 and 5 bits, pixel 2 starts at bit 32. Each
      // primary is divided by its largest value, 31 or 63 here, to reach the range 0 to 1.
      const long at = x * (b0 + b1 + b2);
      Rgb c{static_cast<float>(Bits(pl[0], at, b0)) / ((1 << b0) - 1),
            static_cast<float>(Bits(pl[0], at + b0, b1)) / ((1 << b1) - 1),
            static_cast<float>(Bits(pl[0], at + b0 + b1, b2)) / ((1 << b2) - 1)};
      if (palette_.space == 1) c = {1 - c.r, 1 - c.g, 1 - c.b};
      return c;
    }
    if (palette_.encoding == 2) {
      Rgb c{static_cast<float>(Bit(pl[0], x)), static_cast<float>(Bit(pl[1], x)), static_cast<float>(Bit(pl[2], x))};
      if (palette_.space == 1) c = {1 - c.r, 1 - c.g, 1 - c.b};
      return c;
    }
    size_t index = 0;
    if (palette_.encoding == 1) {
      index = Bits(pl[0], x * palette_.bitsIndex, palette_.bitsIndex);
    } else {
      // Plane 0 gives the lowest bit of the index, so bits 1, 0, 1 from planes 0 to 2 make index
      // 5.
      for (size_t p = 0; p < pl.size(); ++p) index |= static_cast<size_t>(Bit(pl[p], x)) << p;
    }
    return index < palette_.colours.size() ? palette_.colours[index] : Rgb{0, 0, 0};
  }
  // One raster row: each pixel's share of the 75-dpi pixels it lands on;
  // white pixels are transparent (the source transparency default).
  void PaintRow() {
    Touch();
    const Point start = PclToSide(raster_.x, raster_.y);
    const double sx = raster_.scaleX, sy = raster_.scaleY;
    const double y0 = start.y + raster_.row * sy, y1 = y0 + sy;
    for (long x = 0; x < rasterWidth_; ++x) {
      const Rgb c = Pixel(x);
      if (c.r >= 1 && c.g >= 1 && c.b >= 1) continue;
      const double x0 = start.x + x * sx, x1 = x0 + sx;
      // A source pixel may be smaller or larger than a target pixel. At scale 0.25 it adds 0.25 *
      // 0.25 = 0.0625 to one cell, so sixteen fill it. At 1.5, starting from 3, it covers pixel 3
      // fully and pixel 4 by half.
      for (long px = static_cast<long>(std::floor(x0)); px < x1; ++px) {
        const double wx = std::min<double>(x1, px + 1) - std::max<double>(x0, px);
        if (wx <= 0) continue;
        for (long py = static_cast<long>(std::floor(y0)); py < y1; ++py) {
          const double wy = std::min<double>(y1, py + 1) - std::max<double>(y0, py);
          if (wy <= 0) continue;
          // The offset keeps both parts of the key positive for marks off the paper. The key is
          // unique while each coordinate stays within -50000 to 49999.
          auto& a = raster_.acc[(static_cast<long long>(py) + 50000) * 100000 + (px + 50000)];
          const double k = wx * wy;
          a.cover += k, a.r += c.r * k, a.g += c.g * k, a.b += c.b * k;
        }
      }
    }
    // Blank rows count as well, since the next row's position comes from this number.
    ++raster_.row;
  }

  // --- HP-GL/2 ------------------------------------------------------------------
  static std::vector<double> Params(const std::string& s) {
    std::vector<double> out;
    // Skips the two-letter mnemonic, so "PC1,0,0,0" gives 1, 0, 0, 0. Reading stops at the first
    // thing that is not a number.
    const char* p = s.c_str() + 2;
    while (*p) {
      while (*p == ',' || *p == ' ') ++p;
      if (!*p) break;
      char* end;
      const double v = std::strtod(p, &end);
      if (end == p) break;
      out.push_back(v);
      p = end;
    }
    return out;
  }
  // Moves the pen to a point in user units and records what the move leaves behind: a polygon
  // vertex in polygon mode, a stroke point with the pen down, nothing with it up.
  void MoveTo(double x, double y, std::vector<Point>* stroke) {
    if (penDown_) {
      if (polygon_) {
        poly_.back().push_back(UserToSide(x, y));
      } else if (stroke) {
        // The first point of a stroke is where the pen was, so the pen position must not change
        // before this.
        if (stroke->empty()) stroke->push_back(UserToSide(penX_, penY_));
        stroke->push_back(UserToSide(x, y));
      }
    } else if (polygon_) {
      // A pen-up move in polygon mode starts a new outline, unless the current one is still empty.
      if (!poly_.back().empty()) poly_.push_back({});
      poly_.back().push_back(UserToSide(x, y));
    }
    penX_ = x, penY_ = y;
  }
  void Points(const std::vector<double>& v, bool relative) {
    std::vector<Point> stroke;
    for (size_t i = 0; i + 1 < v.size(); i += 2) {
      // MoveTo updates the pen each time, so relative pairs add up: from (0, 0), the pairs 10,0
      // and 0,5 lead to (10, 5). An odd value at the end is ignored.
      const double x = relative ? penX_ + v[i] : v[i], y = relative ? penY_ + v[i + 1] : v[i + 1];
      MoveTo(x, y, &stroke);
    }
    if (stroke.size() > 1) Stroke(stroke, PenColour());
  }
  // The corners are built in user units and converted one by one, so scaling and rotation apply to
  // the rectangle too.
  std::vector<Point> Rect(double x1, double y1) const {
    return {UserToSide(penX_, penY_), UserToSide(x1, penY_), UserToSide(x1, y1), UserToSide(penX_, y1)};
  }
  void Hpgl(const JobItem& item) {
    const std::string m = item.text.substr(0, 2);
    if (m == "PE") {
      std::string error;
      const std::vector<EncodedPoint> pts = DecodeEncodedPolyline(item.data, &error);
      std::vector<Point> stroke;
      for (const EncodedPoint& e : pts) {
        const bool down = penDown_;
        // A pen-up pair ends the current stroke, which is drawn before the move so that the gap
        // stays open.
        if (e.penUp) {
          if (stroke.size() > 1) Stroke(stroke, PenColour());
          stroke.clear();
          penDown_ = false;
        } else {
          penDown_ = true;
        }
        MoveTo(e.absolute ? e.x : penX_ + e.x, e.absolute ? e.y : penY_ + e.y, &stroke);
        // After a pen-up pair the pen returns to its earlier state, and a drawn pair leaves it
        // down.
        penDown_ = down || !e.penUp;
      }
      if (stroke.size() > 1) Stroke(stroke, PenColour());
      return;
    }
    if (m == "LB") {
      Touch();
      const Point at = UserToSide(penX_, penY_);
      std::string text = item.text.substr(2);
      if (!text.empty() && text.back() == '\x03') text.pop_back();
      // A label is kept as text with its position on the side, without glyphs and without moving
      // the pen.
      side_.labels.push_back({text, at.x, at.y});
      return;
    }
    const std::vector<double> v = Params(item.text);
    if (m == "IN" || m == "DF") {
      // IN resets all that DF does and also P1, P2, scaling, rotation and pen position. P1 and P2
      // go to the corners of the frame, so the frame's size has to be set first.
      if (m == "IN") {
        p1_ = {0, 0};
        p2_ = {frameW_ / 720.0 * 1016, frameH_ / 720.0 * 1016};
        scaled_ = false;
        rotation_ = 0;
        penX_ = penY_ = 0;
        penDown_ = false;
      }
      absolute_ = true;
      penWidthMm_ = 0.35;
      fillShade_ = -1;
      polygon_ = false;
    } else if (m == "IP") {
      if (v.size() >= 4) p1_ = {v[0], v[1]}, p2_ = {v[2], v[3]};
      else if (v.size() >= 2) {
        // With P1 alone given, P2 follows so that the rectangle keeps its size, which must be
        // taken before P1 changes: (0, 0) and (1000, 500) with IP100,100 become (100, 100) and
        // (1100, 600).
        const Point d{p2_.x - p1_.x, p2_.y - p1_.y};
        p1_ = {v[0], v[1]}, p2_ = {v[0] + d.x, v[1] + d.y};
      }
    } else if (m == "SC") {
      // Fewer than four values turn scaling off. They come as the x range, then the y range.
      scaled_ = v.size() >= 4;
      for (size_t k = 0; k < 4 && k < v.size(); ++k) scale_[k] = v[k];
    } else if (m == "RO") {
      rotation_ = v.empty() ? 0 : static_cast<int>(v[0]) % 360;
    } else if (m == "PU" || m == "PD") {
      penDown_ = m == "PD";
      Points(v, !absolute_);
    } else if (m == "PA" || m == "PR") {
      absolute_ = m == "PA";
      Points(v, !absolute_);
    } else if (m == "RR" || m == "RA" || m == "ER" || m == "EA") {
      if (v.size() < 2) return;
      // The second letter tells relative from absolute, and the first tells a filled rectangle
      // from an outlined one. The pen stays where it is in either case.
      const bool rel = m[1] == 'R';
      const double x1 = rel ? penX_ + v[0] : v[0], y1 = rel ? penY_ + v[1] : v[1];
      std::vector<Point> r = Rect(x1, y1);
      if (m[0] == 'R') {
        FillPolygons({r}, false, PenColour());
      } else {
        r.push_back(r[0]);
        Stroke(r, PenColour());
      }
    } else if (m == "PM") {
      const int k = v.empty() ? 0 : static_cast<int>(v[0]);
      if (k == 0) {
        polygon_ = true;
        // The pen position becomes the first vertex. This also gives poly_ the outline that MoveTo
        // needs to append to.
        poly_.assign(1, {UserToSide(penX_, penY_)});
      } else if (k == 1) {
        poly_.push_back({});
      } else {
        polygon_ = false;
        // FP and EP draw from this copy, so one polygon can be filled and then edged. Outlines of
        // a single point are emptied.
        polygonBuffer_ = poly_;
        for (auto& p : polygonBuffer_)
          if (p.size() < 2) p.clear();
      }
    } else if (m == "FP") {
      // FP without a value or with 0 fills by the even-odd rule, and other values by nonzero
      // winding.
      FillPolygons(polygonBuffer_, v.empty() || v[0] == 0, PenColour());
    } else if (m == "EP") {
      // Works on a copy, as the closing point must not stay in the buffer.
      for (auto p : polygonBuffer_) {
        if (p.size() < 2) continue;
        p.push_back(p[0]);
        Stroke(p, PenColour());
      }
    } else if (m == "PC") {
      if (v.size() >= 4) {
        const long pen = static_cast<long>(v[0]);
        if (pen >= 0 && static_cast<size_t>(pen) < 256) {
          // The palette grows to hold the pen, and entries in between are white. Raster data
          // indexes the same palette, so its colours change as well.
          if (static_cast<size_t>(pen) >= palette_.colours.size())
            palette_.colours.resize(static_cast<size_t>(pen) + 1);
          palette_.colours[static_cast<size_t>(pen)] = {static_cast<float>(v[1] / 255), static_cast<float>(v[2] / 255),
                                                       static_cast<float>(v[3] / 255)};
        }
      }
    } else if (m == "SP") {
      pen_ = v.empty() ? 0 : static_cast<long>(v[0]);
    } else if (m == "PW") {
      penWidthMm_ = v.empty() ? 0.35 : v[0];
    } else if (m == "FT") {
      // Fill type 10 sets a shade in percent, and other types go back to solid, marked by -1.
      fillShade_ = (!v.empty() && v[0] == 10) ? (v.size() > 1 ? v[1] : 0) : -1;
    }
    // LT (dashes), LA, MC, TR, SV, WU, PP, SB, LO, DI, NP, CR and the rest
    // change no mark this reader draws.
  }

  RenderedJob out_;
  RenderedSide side_;
  bool open_ = false, hpgl_ = false, duplex_ = false;
  int nextSide_ = 1, orientation_ = 0, method_ = 0;
  double paperW_ = 8.5, paperH_ = 11;
  double unit_ = 300, linesPerInch_ = 6, topMarginLines_ = 3, rasterDpi_ = 75;
  double cursorX_ = 0, cursorY_ = 0;
  // The frame that DefaultFrame computes for upright letter paper: 11 inches less a margin of 3
  // lines at 6 an inch.
  double frameW_ = 8.5 * 720, frameH_ = 10.5 * 720, anchorX_ = 0, anchorY_ = 0;
  Palette palette_ = DefaultPalette(0, 1);
  std::map<long, Palette> stored_;
  // paletteControlId_ is the target of ESC&p#C, while selectedId_ names the palette in use.
  long paletteControlId_ = 0, selectedId_ = 0;
  double pendingColour_[3] = {0, 0, 0};
  long rasterWidth_ = 0, rasterHeight_ = 0;
  double destW_ = 0, destH_ = 0;  // ESC*t#H / #V, decipoints
  // HP-GL/2 state.
  Point p1_{0, 0}, p2_{0, 0};
  double scale_[4] = {0, 1, 0, 1};
  bool scaled_ = false, penDown_ = false, absolute_ = true, polygon_ = false;
  int rotation_ = 0;
  double penX_ = 0, penY_ = 0, penWidthMm_ = 0.35, fillShade_ = -1;
  long pen_ = 1;
  // poly_ is being built between PM0 and PM2, and polygonBuffer_ holds the last finished polygon.
  std::vector<std::vector<Point>> poly_, polygonBuffer_;
};

}  // namespace

RenderedJob RenderJob(const std::string& bytes) {
  const ParsedJob job = ReadJob(bytes);
  // A job that does not read through is not drawn in part: the result has the reader's error and
  // no sides.
  if (!job.ok()) {
    RenderedJob out;
    out.error = job.error;
    return out;
  }
  return Renderer().Run(job);
}

}  // namespace ze::testing

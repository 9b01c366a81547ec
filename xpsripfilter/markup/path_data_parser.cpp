/*
 * Turns abbreviated path text into an XPS_PathGeometry in one forward pass. Run reads the optional
 * fill rule, insists on a first move command and then calls Command once per letter until the text
 * ends. The cursor pos_ is shared by the value readers, while current_, last_control_ and
 * previous_cubic_ carry what relative coordinates and smooth curves need from one command to the
 * next. On failure the half-built geometry dies with the reader and the caller's pointer is not
 * written.
 */
#include "xpsripfilter/markup/path_data_parser.h"

#include <cmath>
#include <new>

#include "xpsripfilter/markup/attribute_parsers.h"
#include "xpsripfilter/markup/number_text.h"

namespace zepxps {

// Setting bit 0x20 folds upper case to lower: "M" is 0x4D and becomes 0x6D, "m". "F" counts as a
// command here and so ends a list of values, yet Command refuses it; the prefix is read in Run.
bool IsPathCommand(char16_t c) {
  switch (c | 0x20) {
    case u'a': case u'c': case u'f': case u'h': case u'l':
    case u'm': case u'q': case u's': case u'v': case u'z':
      return c < 0x80;
    default:
      return false;
  }
}

namespace {

using Text = std::u16string_view;

// Good for one Run: the cursor is not reset and the geometry is moved out at the end.
class PathDataReader {
 public:
  explicit PathDataReader(Text text) : t_(text) {}
  XpsStatus Run(std::unique_ptr<XPS_PathGeometry>* out);

 private:
  // Value readers answer false on malformed text.
  bool ReadNumber(double* x);
  bool ReadPoint(XpsPoint* p);
  bool ReadArcFlag(long* flag);
  bool SkipToNextValue();
  // True when another repetition of the command follows.
  bool MoreValues() const { return pos_ < t_.size() && !IsPathCommand(t_[pos_]); }
  void SkipBlanks() {
    while (pos_ < t_.size() && IsBlank(t_[pos_])) ++pos_;
  }

  bool EnsureFigure();
  // Appends to the segment; false (and remembered) when memory is short.
  bool Put(XPS_Segment* s, const XpsPoint& p) {
    if (!s->AppendPoint(p)) out_of_memory_ = true;
    return !out_of_memory_;
  }
  // Room for one repetition's points, so a curve grows its array once.
  bool Room(XPS_Segment* s, size_t n) {
    if (!s->ReservePoints(n)) out_of_memory_ = true;
    return !out_of_memory_;
  }
  XpsStatus Command();
  template <class Segment, class Body>
  XpsStatus Draw(Body body);

  // A view, so the text must outlive the reader.
  Text t_;
  size_t pos_ = 0;
  // The pen position, in absolute coordinates even while relative commands are read.
  XpsPoint current_;
  // Second control point of the latest cubic, absolute. It has meaning only right after a cubic,
  // which previous_cubic_ tells.
  XpsPoint last_control_;
  XPS_PathFigure* figure_ = nullptr;  // the open figure, owned by the geometry
  // Whether the open figure has received a segment; an M reuses a figure that has none.
  bool has_segments_ = false;
  bool previous_cubic_ = false;
  bool out_of_memory_ = false;
  std::unique_ptr<XPS_PathGeometry> geometry_;
};

bool PathDataReader::ReadNumber(double* x) {
  const char16_t* const end = t_.data() + t_.size();
  const char16_t* a = t_.data() + pos_;
  while (a < end && IsConversionSpace(*a)) ++a;
  const char16_t* const e = ScanNumber(a, end, x);
  // No progress means that no number starts here. The finite test refuses an overflowing number
  // such as 1e999, which the scan reads as infinity. The cursor moves only on success.
  if (e == a || !std::isfinite(*x)) return false;
  pos_ = static_cast<size_t>(e - t_.data());
  return true;
}

// "x,y": blanks may stand around the comma. A number holds no comma or
// blank, so each is scanned from where it starts and ends before them.
bool PathDataReader::ReadPoint(XpsPoint* p) {
  const char16_t* const end = t_.data() + t_.size();
  const char16_t* a = t_.data() + pos_;
  while (a < end && IsConversionSpace(*a)) ++a;
  const char16_t* e = ScanNumber(a, end, &p->x);
  if (e == a || !std::isfinite(p->x)) return false;
  while (e < end && IsBlank(*e)) ++e;
  // The comma is compulsory: "1,2" and "1 , 2" are points, "1 2" is not.
  if (e == end || *e != u',') return false;
  ++e;
  while (e < end && IsBlank(*e)) ++e;
  if (e == end) return false;
  a = e;
  e = ScanNumber(a, end, &p->y);
  if (e == a || !std::isfinite(p->y)) return false;
  pos_ = static_cast<size_t>(e - t_.data());
  return true;
}

// Reads a whole integer and accepts 0 or 1, so flags must stand apart: "1 0" gives two flags,
// while "10" is read as ten and refused. Run uses it for the fill rule as well.
bool PathDataReader::ReadArcFlag(long* flag) {
  SkipBlanks();
  if (pos_ == t_.size() || t_[pos_] == u',' || t_[pos_] == u'+') return false;
  size_t i = pos_;
  while (i < t_.size() && IsConversionSpace(t_[i])) ++i;
  const size_t n = ConvertInteger(t_.substr(i), flag);
  if (n == 0 || (*flag != 0 && *flag != 1)) return false;
  pos_ = i + n;
  return true;
}

// Commas belong inside a point, so one after a complete value is an error: "1,2 3,4" passes and
// "1,2,3,4" fails at the second comma. The end of the text is fine.
bool PathDataReader::SkipToNextValue() {
  SkipBlanks();
  return pos_ == t_.size() || t_[pos_] != u',';
}

// Opens a figure at current_ when none is open. After a Z, current_ is back at the closed figure's
// start, so a drawing command without an M begins a new figure there. The plain pointer is taken
// before the move, since ownership goes to the geometry.
bool PathDataReader::EnsureFigure() {
  if (figure_) return true;
  auto f = XPS_PathFigure::Create();
  if (!f) return false;
  f->start = current_;
  figure_ = f.get();
  return AddFigure(geometry_.get(), std::move(f));
}

// Runs one drawing command: `body` reads one repetition's values into the
// segment; the segment joins the open figure once every repetition is read.
template <class Segment, class Body>
XpsStatus PathDataReader::Draw(Body body) {
  ++pos_;
  if (!EnsureFigure()) return XpsFail(kXpsCreateFailed);
  auto segment = std::unique_ptr<Segment>(new (std::nothrow) Segment());
  if (!segment) return XpsFail(kXpsCreateFailed);
  bool cubic = false;
  // The body runs at least once, so a letter without values is an error. MoreValues answers true
  // for anything but a command letter, so stray text fails in the next body instead of quietly
  // ending the list.
  do {
    // A body answers just false; the remembered flag tells short memory from malformed text.
    if (!body(segment.get(), &cubic)) return XpsFail(out_of_memory_ ? kXpsCreateFailed : kXpsBadValue);
  } while (MoreValues());
  figure_->segments.push_back(std::move(segment));
  has_segments_ = true;
  previous_cubic_ = cubic;
  return XpsOk();
}

XpsStatus PathDataReader::Command() {
  const char16_t c = t_[pos_];
  // Lower-case letters lie above upper-case ones, so one comparison tells a relative command.
  const bool rel = c >= u'a';
  auto base = [&](const XpsPoint& p) { return rel ? XpsPoint{current_.x + p.x, current_.y + p.y} : p; };
  auto point = [&](XpsPoint* p) { return ReadPoint(p) && SkipToNextValue(); };

  switch (c) {
    case u'M':
    case u'm': {
      ++pos_;
      XpsPoint p;
      // A move takes exactly one point: "M 0,0 10,10" is refused, with no implied lines.
      if (!point(&p) || MoreValues()) return XpsFail(kXpsBadValue);
      current_ = base(p);
      // A figure without segments is reused, so "M 0,0 M 5,5 L 9,9" gives one figure starting at
      // 5,5. One with segments stays in the geometry, left open, and a new figure follows.
      if (!figure_ || has_segments_) {
        figure_ = nullptr;
        if (!EnsureFigure()) return XpsFail(kXpsCreateFailed);
      }
      figure_->start = current_;
      has_segments_ = previous_cubic_ = false;
      return XpsOk();
    }
    case u'L':
    case u'l':
      return Draw<XPS_PolyLineSegment>([&](XPS_Segment* s, bool*) {
        XpsPoint p;
        if (!point(&p)) return false;
        // The pen moves with each point, so relative repetitions chain: from 0,0 "l 1,1 1,1" gives
        // 1,1 and 2,2.
        current_ = base(p);
        return Put(s, current_);
      });
    case u'H':
    case u'h':
    case u'V':
    case u'v': {
      const bool horizontal = (c | 0x20) == u'h';
      return Draw<XPS_PolyLineSegment>([&, horizontal](XPS_Segment* s, bool*) {
        double v;
        if (!ReadNumber(&v) || !SkipToNextValue()) return false;
        // A reference to one coordinate of the pen; the other keeps its value, so the point put is
        // complete.
        double& coordinate = horizontal ? current_.x : current_.y;
        coordinate = rel ? coordinate + v : v;
        return Put(s, current_);
      });
    }
    case u'C':
    case u'c':
      return Draw<XPS_PolyBezierSegment>([&](XPS_Segment* s, bool* cubic) {
        XpsPoint p[3];
        for (XpsPoint& q : p)
          if (!point(&q)) return false;
        // All three points are measured from the pen at the start of the repetition, which moves
        // only afterwards: from 10,10 "c 1,0 2,0 3,0" gives 11,10 12,10 and 13,10.
        for (XpsPoint& q : p) q = base(q);
        if (!Room(s, 3)) return false;
        for (const XpsPoint& q : p)
          if (!Put(s, q)) return false;
        last_control_ = p[1];
        current_ = p[2];
        *cubic = true;
        return true;
      });
    case u'Q':
    case u'q':
      // Leaves the cubic flag false, so an S after a Q does not mirror the quadratic's control
      // point.
      return Draw<XPS_PolyQuadraticBezierSegment>([&](XPS_Segment* s, bool*) {
        XpsPoint p[2];
        for (XpsPoint& q : p)
          if (!point(&q)) return false;
        for (XpsPoint& q : p) q = base(q);
        if (!Room(s, 2)) return false;
        for (const XpsPoint& q : p)
          if (!Put(s, q)) return false;
        current_ = p[1];
        return true;
      });
    case u'S':
    case u's': {
      // The first control point mirrors the previous cubic's second one.
      bool follows_cubic = previous_cubic_;
      return Draw<XPS_PolyBezierSegment>([&](XPS_Segment* s, bool* cubic) {
        XpsPoint p[2];
        for (XpsPoint& q : p)
          if (!point(&q)) return false;
        for (XpsPoint& q : p) q = base(q);
        // With the pen at 10,0 and the last control point at 8,3 the mirrored point is 12,-3.
        // Without a cubic before, the pen itself serves as the control point.
        const XpsPoint c1 = follows_cubic ? XpsPoint{2 * current_.x - last_control_.x, 2 * current_.y - last_control_.y}
                                          : current_;
        if (!Room(s, 3) || !Put(s, c1) || !Put(s, p[0]) || !Put(s, p[1])) return false;
        last_control_ = p[0];
        current_ = p[1];
        // From the second repetition on there is a cubic before it, the one just read. The local
        // flag is needed because Draw updates previous_cubic_ only after the last repetition.
        follows_cubic = true;
        *cubic = true;
        return true;
      });
    }
    case u'A':
    case u'a': {
      // Each repetition is an arc of its own.
      ++pos_;
      if (!EnsureFigure()) return XpsFail(kXpsCreateFailed);
      // Collected aside, so the figure receives the arcs only once every repetition has been read.
      std::vector<std::unique_ptr<XPS_Segment>> arcs;
      do {
        auto arc = XPS_ArcSegment::New();
        if (!arc) return XpsFail(kXpsCreateFailed);
        long large, sweep;
        XpsPoint end;
        // The size and angle are taken as written even for "a"; only the end point is made
        // relative to the pen.
        if (!point(&arc->size) || !ReadNumber(&arc->rotation_angle) || !SkipToNextValue() || !ReadArcFlag(&large) ||
            !SkipToNextValue() || !ReadArcFlag(&sweep) || !SkipToNextValue() || !point(&end))
          return XpsFail(kXpsBadValue);
        arc->is_large_arc = large == 1;
        arc->sweep_direction = sweep == 1 ? kSweepClockwise : kSweepCounterclockwise;
        current_ = base(end);
        if (!arc->AppendPoint(current_)) return XpsFail(kXpsCreateFailed);
        arcs.push_back(std::move(arc));
      } while (MoreValues());
      for (auto& a : arcs) figure_->segments.push_back(std::move(a));
      has_segments_ = true;
      previous_cubic_ = false;
      return XpsOk();
    }
    case u'Z':
    case u'z':
      ++pos_;
      if (figure_) {
        figure_->is_closed = true;
        // The pen returns to the start of the closed figure. With figure_ cleared, a second Z in a
        // row changes nothing.
        current_ = figure_->start;
        figure_ = nullptr;
      }
      has_segments_ = previous_cubic_ = false;
      return XpsOk();
    default:
      return XpsFail(kXpsBadValue);
  }
}

XpsStatus PathDataReader::Run(std::unique_ptr<XPS_PathGeometry>* out) {
  geometry_ = XPS_PathGeometry::Create();
  if (!geometry_) return XpsFail(kXpsCreateFailed);
  SkipBlanks();
  if (pos_ == t_.size() || t_[pos_] == u',') return XpsFail(kXpsBadValue);
  if (t_[pos_] == u'F' || t_[pos_] == u'f') {
    ++pos_;
    long rule;
    if (!ReadArcFlag(&rule)) return XpsFail(kXpsBadValue);
    geometry_->fill_rule = rule == 1 ? kFillNonZero : kFillEvenOdd;
    SkipBlanks();
    if (pos_ == t_.size() || t_[pos_] == u',') return XpsFail(kXpsBadValue);
  }
  // Every path starts with a move, so there is a starting point before anything is drawn.
  if (t_[pos_] != u'M' && t_[pos_] != u'm') return XpsFail(kXpsBadValue);
  while (pos_ < t_.size()) {
    // Each successful command consumes at least its letter, so the loop advances.
    XpsStatus s = Command();
    if (s.failed()) return s;
    SkipBlanks();
    if (pos_ < t_.size() && t_[pos_] == u',') return XpsFail(kXpsBadValue);
  }
  // A trailing M leaves a figure without segments, the last one added, and it is dropped again. "M
  // 0,0" alone therefore succeeds with no figures.
  if (figure_ && !has_segments_) {
    geometry_->figures.pop_back();
    figure_ = nullptr;
  }
  *out = std::move(geometry_);
  return XpsOk();
}

}  // namespace

XpsStatus ParsePathData(std::u16string_view text, std::unique_ptr<XPS_PathGeometry>* geometry) {
  PathDataReader reader(text);
  return reader.Run(geometry);
}

}  // namespace zepxps

#!/usr/bin/python3
"""Writes the mixed pages of the print comparison into OUTDIR: NAME.xps for
each page, NAME.ref.xps beside a page whose context colours the reference
drawing needs as sRGB (converted with Little CMS, as the printer converts
them), and pages.txt with the page names in order.

    make_pages.py OUTDIR [SAMPLE_TICKET]

Each page mixes what real documents mix: gradients before and after solid
fills, strokes, dashes, text and images; visual and image brushes; context
colours; canvases with opacity, masks and clips. Every page is small (its
fonts are subsets of the system's, its images made here)."""

import logging
import multiprocessing
import os
import sys
from xml.sax.saxutils import quoteattr

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xps_parts  # noqa: E402

A4 = (793.76, 1122.56)
LETTER = (816.0, 1056.0)
FONTS = {
    "sans": "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "bold": "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "serif": "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf",
    "liberation": "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
}
PROFILES = {
    "cmyk": "/usr/share/color/icc/ghostscript/ps_cmyk.icc",
    "rgb": "/usr/share/color/icc/ghostscript/a98.icc",
}
LOREM = ("Thank you for your letter of the twelfth. We have looked again at the figures you sent and agree that "
         "the second quarter was better than we first thought: the orders from the northern region grew by a "
         "fifth, and the returns fell to their lowest level in three years. The table below gives the totals by "
         "month. Please let us know by Friday whether the meeting can move to the morning, as two of us travel "
         "in the afternoon.")


def rect(x, y, w, h):
    return "M %g,%g L %g,%g %g,%g %g,%g Z" % (x, y, x + w, y, x + w, y + h, x, y + h)


def ellipse(cx, cy, rx, ry):
    return "M %g,%g A %g,%g 0 1 1 %g,%g A %g,%g 0 1 1 %g,%g Z" % (cx - rx, cy, rx, ry, cx + rx, cy, rx, ry, cx - rx, cy)


def stops(pairs):
    return "".join('<GradientStop Color="%s" Offset="%g"/>' % (c, o) for c, o in pairs)


def linear(x0, y0, x1, y1, pairs, attrs=""):
    return ('<LinearGradientBrush MappingMode="Absolute" StartPoint="%g,%g" EndPoint="%g,%g" %s>'
            '<LinearGradientBrush.GradientStops>%s</LinearGradientBrush.GradientStops></LinearGradientBrush>'
            % (x0, y0, x1, y1, attrs, stops(pairs)))


def radial(cx, cy, rx, ry, pairs, origin=None, attrs=""):
    ox, oy = origin or (cx, cy)
    return ('<RadialGradientBrush MappingMode="Absolute" Center="%g,%g" GradientOrigin="%g,%g" RadiusX="%g" '
            'RadiusY="%g" %s><RadialGradientBrush.GradientStops>%s</RadialGradientBrush.GradientStops>'
            '</RadialGradientBrush>' % (cx, cy, ox, oy, rx, ry, attrs, stops(pairs)))


def path(data, fill=None, stroke=None, thickness=None, attrs="", fill_brush=None, stroke_brush=None, inner=""):
    a = 'Data="%s"' % data
    if fill:
        a += ' Fill="%s"' % fill
    if stroke:
        a += ' Stroke="%s"' % stroke
    if thickness:
        a += ' StrokeThickness="%g"' % thickness
    body = inner
    if fill_brush:
        body += "<Path.Fill>%s</Path.Fill>" % fill_brush
    if stroke_brush:
        body += "<Path.Stroke>%s</Path.Stroke>" % stroke_brush
    return "<Path %s %s>%s</Path>" % (a, attrs, body) if body else "<Path %s %s/>" % (a, attrs)


def image_brush(uri, w, h, viewport, attrs=""):
    return ('<ImageBrush ImageSource="%s" Viewbox="0,0,%g,%g" ViewboxUnits="Absolute" Viewport="%s" '
            'ViewportUnits="Absolute" %s/>' % (uri, w, h, viewport, attrs))


def visual_brush(viewbox, viewport, content, attrs=""):
    return ('<VisualBrush Viewbox="%s" ViewboxUnits="Absolute" Viewport="%s" ViewportUnits="Absolute" %s>'
            '<VisualBrush.Visual>%s</VisualBrush.Visual></VisualBrush>' % (viewbox, viewport, attrs, content))


class Page:
    def __init__(self, name, size=A4):
        self.name, self.size = name, size
        self.body = []
        self.resources = {}
        self.fonts = {}
        self.profiles = {}
        self.context = False
        self.colours = {}
        self.lcms = None

    def add(self, *items):
        self.body.extend(items)

    def font(self, key):
        if key not in self.fonts:
            self.fonts[key] = xps_parts.Font(FONTS[key])
        return self.fonts[key], "/Resources/%s.ttf" % key

    def text(self, x, y, s, size, key="sans", fill="#FF000000", attrs="", fill_brush=None):
        f, uri = self.font(key)
        f.used |= set(s)
        a = 'FontUri="%s" FontRenderingEmSize="%g" OriginX="%g" OriginY="%g" UnicodeString=%s %s' % (
            uri, size, x, y, quoteattr(s), attrs)
        if fill_brush:
            return "<Glyphs %s><Glyphs.Fill>%s</Glyphs.Fill></Glyphs>" % (a, fill_brush)
        return '<Glyphs %s Fill="%s"/>' % (a, fill)

    def paragraph(self, x, y, width, s, size, key="serif", leading=1.4, fill="#FF000000"):
        """Lines of `s` wrapped at `width`; returns the markup and the y after it."""
        f, _ = self.font(key)
        out, line = [], ""
        for word in s.split():
            trial = (line + " " + word).strip()
            if f.width(trial, size) > width and line:
                out.append(self.text(x, y, line, size, key, fill))
                y += size * leading
                line = word
            else:
                line = trial
        if line:
            out.append(self.text(x, y, line, size, key, fill))
            y += size * leading
        return "".join(out), y

    def outline(self, x, y, s, size, key="bold"):
        f, _ = self.font(key)
        return f.outline(s, size, x, y)

    def image(self, name, data):
        self.resources["Resources/" + name] = data
        return "/Resources/" + name

    def colour(self, profile, alpha, *values):
        """A context colour, as a placeholder that the page's markup turns
        into the ContextColor text, and the reference page into the same
        colour as sRGB."""
        self.context = True
        if profile not in self.profiles:
            with open(PROFILES[profile], "rb") as fh:
                self.profiles[profile] = fh.read()
            self.resources["Resources/%s.icc" % profile] = self.profiles[profile]
        if self.lcms is None:
            self.lcms = xps_parts.Lcms()
        rgb = self.lcms.to_srgb(self.profiles[profile], values)
        key = "@@context%d@@" % len(self.colours)
        text = ",".join("%g" % v for v in (alpha,) + values)
        self.colours[key] = ("ContextColor /Resources/%s.icc %s" % (profile, text),
                             "#%02X%02X%02X%02X" % ((int(alpha * 255),) + tuple(rgb)))
        return key

    def markup(self, reference):
        body = "".join(self.body)
        for key, (real, twin) in self.colours.items():
            body = body.replace(key, twin if reference else real)
        return ('<FixedPage xmlns="http://schemas.microsoft.com/xps/2005/06" xmlns:x="http://schemas.microsoft.com/'
                'xps/2005/06/resourcedictionary-key" Width="%g" Height="%g" xml:lang="en-US">%s</FixedPage>'
                % (self.size[0], self.size[1], body))

    def write(self, outdir, ticket):
        resources = dict(self.resources)
        for key, f in self.fonts.items():
            resources["Resources/%s.ttf" % key] = f.subset()
        xps_parts.package(os.path.join(outdir, self.name + ".xps"), self.markup(False), resources, ticket)
        if self.context:
            xps_parts.package(os.path.join(outdir, self.name + ".ref.xps"), self.markup(True), resources, ticket)


# ---------------------------------------------------------------- the pages

PAGES = []


def page(name, size=A4):
    """Registers a page: a function that fills a Page."""
    def register(fill):
        PAGES.append((name, size, fill))
        return fill
    return register


def write_page(entry, outdir, ticket):
    name, size, fill = entry
    p = Page(name, size)
    fill(p)
    p.write(outdir, ticket)
    return name + (" ref" if p.context else "")


GRADIENT = linear(100, 400, 700, 900, [("#FF332791", 0), ("#FFFFFFFF", 1)])
SQUARES = (path(rect(100, 100, 200, 200), "#FF000000", "#FFE2F609", 4) +
           path(rect(150, 450, 200, 200), "#FF0000FF"))


def tiled_visual(x, y, w, h):
    content = ('<Canvas>%s%s</Canvas>' % (path(rect(0, 0, 10, 10), "#FFFF0000"), path(ellipse(15, 15, 4, 4),
                                                                                       "#FF00A000")))
    return path(rect(x, y, w, h), fill_brush=visual_brush("0,0,20,20", "%g,%g,40,40" % (x, y), content,
                                                          'TileMode="Tile"'))


@page("01_fills_after_linear", LETTER)
def _fills_after_linear(p):
    p.add(path(rect(100, 400, 600, 500), fill_brush=GRADIENT), SQUARES)


@page("02_fills_after_radial", LETTER)
def _fills_after_radial(p):
    p.add(path(rect(100, 400, 600, 500), fill_brush=radial(400, 650, 300, 250, [("#FF332791", 0), ("#FFFFFFFF", 1)])),
          SQUARES)


@page("03_visual_after_gradient", LETTER)
def _visual_after_gradient(p):
    p.add(path(rect(100, 400, 600, 500), fill_brush=GRADIENT), SQUARES, tiled_visual(400, 100, 300, 200))


@page("04_visual_before_gradient", LETTER)
def _visual_before_gradient(p):
    p.add(tiled_visual(400, 100, 300, 200), path(rect(100, 400, 600, 500), fill_brush=GRADIENT), SQUARES)


@page("05_gradient_from_resources", LETTER)
def _gradient_from_resources(p):
    p.add('<FixedPage.Resources><ResourceDictionary>%s</ResourceDictionary></FixedPage.Resources>'
          % GRADIENT.replace("<LinearGradientBrush ", '<LinearGradientBrush x:Key="G" ', 1),
          path(rect(100, 400, 600, 500), "{StaticResource G}"), SQUARES,
          path(rect(400, 100, 300, 200), "{StaticResource G}"))


@page("06_context_colours", LETTER)
def _context_colours(p):
    cyan, black = p.colour("cmyk", 1.0, 1.0, 0.0, 0.0, 0.0), p.colour("cmyk", 1.0, 0.0, 0.0, 0.0, 1.0)
    p.add(path(rect(100, 100, 200, 200), cyan), path(rect(400, 100, 200, 200), black),
          path(rect(100, 400, 200, 200), "#FFFF0000"),
          path(rect(400, 400, 200, 200), p.colour("cmyk", 1.0, 0.0, 1.0, 1.0, 0.0)),
          p.text(100, 700, "Cyan, black and red: context colours beside sRGB", 20))


@page("07_alpha_stops_over_fills")
def _alpha_stops_over_fills(p):
    p.add(path(rect(60, 60, 680, 300), "#FF2060C0"),
          path(rect(100, 100, 600, 220), fill_brush=linear(100, 0, 700, 0, [
              ("#00FFFFFF", 0), ("#C0FFC000", 0.5), ("#FFFF0000", 1)])),
          path(rect(80, 420, 300, 300), "#FF00A060", "#FF000000", 6),
          path(ellipse(520, 570, 160, 150), fill_brush=radial(520, 570, 160, 150, [
              ("#FFFFFF00", 0), ("#80FF00FF", 0.6), ("#00FF00FF", 1)])),
          path("M 80,800 L 700,800 L 390,1000 Z", "#FF8040C0", "#FF202020", 3),
          p.text(90, 1060, "Translucent stops over solid paint", 24, "bold"))


@page("08_spread_methods")
def _spread_methods(p):
    for i, spread in enumerate(("Pad", "Reflect", "Repeat")):
        y = 80 + i * 340
        p.add(path(rect(60, y, 330, 260), fill_brush=linear(150, 0, 250, 0, [
                  ("#FF0000A0", 0), ("#FFFFD000", 1)], 'SpreadMethod="%s"' % spread)),
              # (mutool draws reflected and repeated rings about an origin
              # off the centre with gaps: only the padded one has it off)
              path(rect(410, y, 330, 260), fill_brush=radial(575, y + 130, 60, 50, [
                  ("#FF00A000", 0), ("#FFFFFFFF", 0.5), ("#FFC00000", 1)], (545, y + 110) if i == 0 else None,
                  'SpreadMethod="%s"' % spread)),
              p.text(70, y + 290, spread, 22, "bold"),
              path(rect(60, y + 300, 680, 8), "#FF404040"))


@page("09_gradient_strokes_and_dashes")
def _gradient_strokes_and_dashes(p):
    p.add(path(rect(40, 40, 714, 1042), fill_brush=linear(0, 40, 0, 1082, [("#FFE8F0FF", 0), ("#FFFFF0E0", 1)])))
    for i in range(6):
        y = 120 + 150 * i
        p.add(path("M 80,%g C 250,%g 450,%g 700,%g" % (y, y - 90, y + 90, y), stroke_brush=linear(80, 0, 700, 0, [
            ("#FFC00000", 0), ("#FF0000C0", 1)]), thickness=6 + 3 * i,
            attrs='StrokeStartLineCap="Round" StrokeEndLineCap="Triangle"'))
        p.add(path("M 80,%g L 700,%g" % (y + 50, y + 50), stroke="#FF006000", thickness=4,
                   attrs='StrokeDashArray="%g %g" StrokeDashCap="%s"' % (3 + i, 2 + i % 3,
                                                                        ("Flat", "Round", "Square")[i % 3])))
    p.add(path("M 120,1020 L 300,940 L 480,1020 L 660,940", stroke="#FF8000C0", thickness=14,
               attrs='StrokeLineJoin="Bevel"'), p.text(90, 1060, "Strokes, caps, joins and dashes", 20))


@page("10_radial_focus_and_text")
def _radial_focus_and_text(p):
    p.add(path(rect(0, 0, 793.76, 1122.56), fill_brush=radial(400, 500, 420, 560, [
              ("#FFFFFFFF", 0), ("#FFB0D8FF", 0.5), ("#FF1040A0", 1)], (260, 300))),
          p.text(80, 200, "Radial light", 72, "bold", "#FF102040"),
          path(rect(120, 700, 240, 160), "#FFFFFFFF", "#FF102040", 3),
          path(ellipse(560, 780, 130, 90), "#C0FF8000"))
    body, _ = p.paragraph(140, 740, 200, "A white panel after the gradient keeps its colour and its frame.", 14)
    p.add(body)


@page("24_many_gradients")
def _many_gradients(p):
    colours = ["#FFE00000", "#FF00A000", "#FF0000E0", "#FFE0C000", "#FF00C0C0", "#FFC000C0"]
    for k in range(12):
        x, y = 60 + (k % 3) * 240, 60 + (k // 3) * 250
        c0, c1 = colours[k % 6], colours[(k + 2) % 6]
        if k % 2:
            brush = radial(x + 100, y + 90, 100, 90, [(c0, 0), (c1, 1)], (x + 70, y + 60))
        else:
            brush = linear(x, y, x + 200, y + 180, [(c0, 0), ("#FFFFFFFF", 0.5), (c1, 1)])
        p.add(path(rect(x, y, 200, 180), fill_brush=brush),
              path(rect(x + 20, y + 20, 50, 50), colours[(k + 4) % 6]),
              path(rect(x, y + 190, 200, 20), "#FF303030"),
              path(ellipse(x + 150, y + 130, 30, 30), stroke="#FF000000", thickness=3))


@page("25_scrgb_colours")
def _scrgb_colours(p):
    p.add(path(rect(60, 60, 320, 300), "sc#1,0.2,0.4,0.9"),
          path(rect(410, 60, 320, 300), "sc#0.6,1,0,0"),
          path(rect(60, 420, 670, 240), fill_brush=linear(60, 0, 730, 0, [
              ("sc#1,0,0,0", 0), ("sc#1,0.9,0.9,0.1", 0.5), ("sc#1,0,0.3,1", 1)])),
          path(rect(60, 720, 670, 240), fill_brush=linear(60, 0, 730, 0, [
              ("#FF000000", 0), ("#FFFFFFFF", 1)])),
          path(rect(200, 780, 390, 120), "sc#1,0.05,0.05,0.05"),
          p.text(70, 1040, "scRGB colours and a grey ramp", 22))


@page("28_bar_chart")
def _bar_chart(p):
    p.add(path(rect(60, 60, 674, 700), "#FFF8F8F8", "#FF808080", 1))
    for i in range(6):
        y = 700 - 110 * i
        p.add(path("M 120,%g L 700,%g" % (y, y), stroke="#FFB0B0B0", thickness=1, attrs='StrokeDashArray="4 3"'),
              p.text(76, y + 5, "%d" % (20 * i), 12))
    heights = [240, 380, 300, 520, 450, 600]
    for i, h in enumerate(heights):
        x = 150 + 90 * i
        p.add(path(rect(x, 700 - h, 56, h), fill_brush=linear(x, 0, x + 56, 0, [
                  ("#FF2050A0", 0), ("#FF80B0F0", 0.5), ("#FF2050A0", 1)]), stroke="#FF102040", thickness=1.5),
              p.text(x + 4, 730, "Q%d" % (i + 1), 16, "bold"))
    p.add(path("M 120,60 L 120,700 L 720,700", stroke="#FF000000", thickness=2.5),
          path("M 178,460 L 268,320 L 358,400 L 448,180 L 538,250 L 628,100", stroke="#FFE06000", thickness=4,
               attrs='StrokeLineJoin="Round"'),
          path(rect(80, 820, 30, 20), "#FF2050A0"), p.text(120, 836, "Orders", 16),
          path("M 260,830 L 300,830", stroke="#FFE06000", thickness=4), p.text(310, 836, "Returns", 16),
          p.text(80, 920, "Orders and returns by quarter", 26, "bold"))


@page("11_visual_text_tiles")
def _visual_text_tiles(p):
    f, uri = p.font("bold")
    f.used |= set("DRAFT")
    tile = ('<Canvas><Glyphs FontUri="%s" FontRenderingEmSize="28" OriginX="4" OriginY="40" UnicodeString="DRAFT" '
            'Fill="#FFB00000"/></Canvas>' % uri)
    p.add(path(rect(60, 60, 670, 300), fill_brush=linear(60, 0, 730, 0, [("#FF004080", 0), ("#FFE0F0FF", 1)])),
          path(rect(60, 400, 670, 400), fill_brush=visual_brush("0,0,120,60", "60,400,120,60", tile,
                                                                  'TileMode="Tile"')),
          path(rect(200, 500, 390, 200), "#E0FFFFFF", "#FF000000", 2),
          p.text(220, 610, "Tiled text beside a gradient", 24),
          path(rect(60, 840, 670, 200), fill_brush=radial(395, 940, 335, 100, [("#FFFFFF00", 0), ("#FFFF6000", 1)])))


@page("12_visual_flip_paths")
def _visual_flip_paths(p):
    inner = ('<Canvas>%s%s%s</Canvas>' % (
        path(rect(0, 0, 40, 40), fill_brush=linear(0, 0, 40, 40, [("#FF0060C0", 0), ("#FFFFFFFF", 1)])),
        path("M 5,35 L 20,5 L 35,35 Z", "#FFE02000"),
        path(ellipse(30, 10, 6, 6), "#FF00A000")))
    for i, mode in enumerate(("FlipX", "FlipY", "FlipXY")):
        y = 60 + 340 * i
        p.add(path(rect(60, y, 670, 280), fill_brush=visual_brush("0,0,40,40", "60,%g,80,70" % y, inner,
                                                                    'TileMode="%s"' % mode)),
              path(rect(300, y + 100, 190, 80), "#FF202020"),
              p.text(316, y + 152, mode, 32, "bold", "#FFFFFFFF"))


@page("27_image_brush_and_masks")
def _image_brush_and_masks(p):
    logo = logo_png()
    uri = p.image("logo.png", logo)
    p.add(path(rect(0, 0, 793.76, 520), fill_brush=linear(0, 0, 793.76, 0, [("#FF103050", 0), ("#FF60A0D0", 1)])),
          path(rect(60, 60, 670, 400), fill_brush=image_brush(uri, 64, 64, "60,60,96,96", 'TileMode="FlipXY"'),
               inner="<Path.OpacityMask>%s</Path.OpacityMask>" % linear(60, 0, 730, 0, [
                   ("#FF000000", 0), ("#00000000", 1)])),
          path(rect(60, 580, 670, 220), "#FFFFD060"),
          path(ellipse(395, 690, 300, 90), fill_brush=image_brush(uri, 64, 64, "95,600,600,180"),
               inner="<Path.OpacityMask>%s</Path.OpacityMask>" % radial(395, 690, 300, 90, [
                   ("#FF000000", 0.6), ("#00000000", 1)])),
          p.text(70, 900, "An image brush under gradient masks", 26, "bold"))


@page("13_context_rgb_and_alpha")
def _context_rgb_and_alpha(p):
    p.add(path(rect(60, 60, 670, 420), fill_brush=linear(60, 0, 730, 0, [("#FFFFFFFF", 0), ("#FF404040", 1)])),
          path(rect(100, 100, 260, 340), p.colour("rgb", 1.0, 0.9, 0.2, 0.1)),
          path(rect(420, 100, 260, 340), p.colour("rgb", 0.5, 0.1, 0.3, 0.9)),
          path(ellipse(400, 270, 120, 120), p.colour("cmyk", 0.6, 0.0, 0.8, 0.0, 0.0)),
          path(rect(60, 540, 670, 200), "#FF00C0FF"),
          path(rect(120, 580, 550, 120), p.colour("cmyk", 0.7, 0.0, 0.0, 1.0, 0.0)),
          p.text(70, 820, "Context colours: RGB and CMYK profiles, with alpha", 22))


@page("14_context_gradient_stops")
def _context_gradient_stops(p):
    p.add(path(rect(60, 60, 670, 300), fill_brush=linear(60, 0, 730, 0, [
              (p.colour("cmyk", 1.0, 1.0, 0.0, 0.0, 0.0), 0), (p.colour("cmyk", 1.0, 0.0, 1.0, 0.0, 0.0), 0.5),
              (p.colour("cmyk", 1.0, 0.0, 0.0, 1.0, 0.0), 1)])),
          path(rect(100, 120, 120, 180), "#FF000000"),
          path(rect(60, 420, 670, 300), fill_brush=radial(395, 570, 335, 150, [
              (p.colour("rgb", 1.0, 1.0, 1.0, 1.0), 0), (p.colour("rgb", 1.0, 0.0, 0.4, 0.2), 1)])),
          path(rect(300, 520, 190, 100), p.colour("cmyk", 1.0, 0.2, 0.2, 0.2, 0.6)),
          p.text(70, 800, "Gradient stops in context colours", 26, "bold"))


@page("15_nested_opacity_and_clips")
def _nested_opacity_and_clips(p):
    p.add(path(rect(40, 40, 714, 500), fill_brush=linear(40, 40, 754, 540, [("#FFFFE0A0", 0), ("#FF80C0FF", 1)])),
          '<Canvas Opacity="0.6">%s<Canvas Opacity="0.5" RenderTransform="1,0,0,1,0,260">%s</Canvas></Canvas>' % (
              path(rect(80, 80, 300, 180), "#FFC00000"),
              path(rect(420, 80, 300, 180), fill_brush=linear(420, 0, 720, 0, [("#FF0000C0", 0),
                                                                               ("#FF00C000", 1)]))),
          '<Canvas Clip="%s">%s%s</Canvas>' % (
              ellipse(400, 800, 260, 200),
              path(rect(100, 560, 600, 480), fill_brush=radial(400, 800, 300, 240, [("#FFFFFFFF", 0),
                                                                                    ("#FF006030", 1)])),
              p.text(180, 820, "Clipped to an ellipse", 36, "bold", "#FF000000")),
          '<Canvas RenderTransform="0.866,0.5,-0.5,0.866,560,880" Opacity="0.8">%s</Canvas>'
          % path(rect(0, 0, 160, 80), "#FF8000C0", "#FF000000", 3))


@page("16_opacity_masks")
def _opacity_masks(p):
    p.add(path(rect(0, 0, 793.76, 1122.56), "#FFFFF4D0"),
          path(rect(60, 60, 670, 260), "#FF0050A0",
               inner="<Path.OpacityMask>%s</Path.OpacityMask>" % linear(60, 0, 730, 0, [
                   ("#FF000000", 0), ("#10000000", 1)])),
          path(ellipse(395, 560, 300, 180), fill_brush=linear(95, 0, 695, 0, [("#FFE02000", 0), ("#FF20A000", 1)]),
               inner="<Path.OpacityMask>%s</Path.OpacityMask>" % radial(395, 560, 300, 180, [
                   ("#FF000000", 0), ("#FF000000", 0.5), ("#00000000", 1)])),
          '<Canvas><Canvas.OpacityMask>%s</Canvas.OpacityMask>%s%s</Canvas>' % (
              linear(0, 800, 0, 1060, [("#FF000000", 0), ("#00000000", 1)]),
              path(rect(60, 800, 320, 260), "#FF6000A0"), path(rect(410, 800, 320, 260), "#FF00A0A0")),
          p.text(80, 780, "Opacity masks on paths and canvases", 24, "bold"))


@page("26_resource_dictionaries")
def _resource_dictionaries(p):
    p.add('<Canvas><Canvas.Resources><ResourceDictionary>%s<SolidColorBrush x:Key="ink" Color="#FF203040"/>'
          '<PathGeometry x:Key="box" Figures="%s"/></ResourceDictionary></Canvas.Resources>%s</Canvas>' % (
              linear(0, 0, 200, 0, [("#FFFF8000", 0), ("#FF8000FF", 1)]).replace(
                  "<LinearGradientBrush ", '<LinearGradientBrush x:Key="warm" ', 1),
              rect(0, 0, 200, 150),
              "".join('<Path Data="{StaticResource box}" Fill="{StaticResource %s}" RenderTransform="1,0,0,1,%g,%g" '
                      'Stroke="{StaticResource ink}" StrokeThickness="3"/>' % (("warm", "ink")[k % 2 if k < 4 else 0],
                                                                              60 + 230 * (k % 3), 60 + 190 * (k // 3))
                      for k in range(9))),
          '<Canvas><Canvas.Resources><ResourceDictionary>%s</ResourceDictionary></Canvas.Resources>'
          '<Path Data="%s" Fill="{StaticResource cool}"/><Path Data="%s" Fill="#FFFFFFFF"/>'
          '<Path Data="%s" Fill="{StaticResource cool}"/></Canvas>' % (
              radial(395, 880, 335, 150, [("#FFFFFFFF", 0), ("#FF0080A0", 1)]).replace(
                  "<RadialGradientBrush ", '<RadialGradientBrush x:Key="cool" ', 1),
              rect(60, 730, 670, 300), rect(300, 830, 190, 100), ellipse(395, 880, 40, 40)))


def logo_png():
    w = h = 64
    px = bytearray()
    for y in range(h):
        for x in range(w):
            d = ((x - 31.5) ** 2 + (y - 31.5) ** 2) ** 0.5
            if d < 30:
                inner = d < 18
                r, g, b = (250, 200, 40) if inner else (30, 90, 170)
                a = 255 if d < 29 else int(255 * (30 - d))
                if 24 < x < 40 and 8 < y < 56 and not inner:
                    r, g, b = 255, 255, 255
            else:
                r, g, b, a = 0, 0, 0, 0
            px += bytes((r, g, b, a))
    return xps_parts.png(w, h, bytes(px), 4)


@page("17_png_alpha_under_transforms")
def _png_alpha_under_transforms(p):
    uri = p.image("logo.png", logo_png())
    p.add(path(rect(60, 60, 670, 500), fill_brush=linear(60, 60, 730, 560, [("#FF80FF80", 0), ("#FF208020", 1)])),
          path(rect(0, 0, 64, 64), fill_brush=image_brush(uri, 64, 64, "0,0,64,64"),
               attrs='RenderTransform="2.5,1.2,-1.2,2.5,250,120"'),
          path(rect(0, 0, 64, 64), fill_brush=image_brush(uri, 64, 64, "0,0,64,64"),
               attrs='RenderTransform="3,0,0,3,460,300"'),
          path(rect(80, 640, 300, 300), "#FF0000C0"),
          path(rect(200, 700, 400, 300), fill_brush=image_brush(uri, 64, 64, "200,700,100,75",
                                                                 'TileMode="Tile" Opacity="0.8"')),
          p.text(70, 1060, "Logos with alpha, rotated, scaled and tiled", 22))


@page("18_jpeg_under_transforms")
def _jpeg_under_transforms(p):
    w, h = 160, 112
    uri = p.image("photo.jpg", xps_parts.jpeg(w, h, xps_parts.photo(w, h, 3), 80))
    p.add(path(rect(40, 40, 714, 620), fill_brush=radial(397, 350, 400, 330, [("#FFFFFFFF", 0), ("#FF707070", 1)])),
          path(rect(80, 80, 480, 336), fill_brush=image_brush(uri, w, h, "80,80,480,336")),
          path(rect(80, 80, 480, 336), stroke="#FF000000", thickness=4),
          path(rect(0, 0, w, h), fill_brush=image_brush(uri, w, h, "0,0,%d,%d" % (w, h)),
               attrs='RenderTransform="1.4,0.35,0,1.4,420,380"'),
          p.text(80, 720, "A photograph, scaled and skewed", 28, "bold"))
    body, _ = p.paragraph(80, 770, 630, LOREM, 14)
    p.add(body)


@page("19_tiff_tiled_and_flipped")
def _tiff_tiled_and_flipped(p):
    w, h = 48, 36
    uri = p.image("tile.tif", xps_parts.tiff(w, h, xps_parts.photo(w, h, 7)))
    p.add(path(rect(60, 60, 670, 440), fill_brush=image_brush(uri, w, h, "60,60,96,72", 'TileMode="FlipXY"')),
          path(rect(200, 200, 390, 160), "#D0FFFFFF", "#FF000000", 2),
          p.text(220, 290, "A TIFF, tiled with flips", 28, "bold"),
          path(rect(60, 560, 670, 400), fill_brush=linear(60, 0, 730, 0, [("#FFFFC000", 0), ("#FFFF4000", 1)])),
          path(rect(100, 600, 300, 225), fill_brush=image_brush(uri, w, h, "100,600,300,225")),
          path(rect(0, 0, 96, 72), fill_brush=image_brush(uri, w, h, "0,0,96,72"),
               attrs='RenderTransform="1.9,-0.7,0.7,1.9,440,700"'))


@page("20_text_outlines_in_gradients")
def _text_outlines_in_gradients(p):
    p.add(path(p.outline(70, 200, "Outline", 150), fill_brush=linear(70, 0, 700, 0, [
              ("#FFD00000", 0), ("#FFFFC000", 0.5), ("#FF0040D0", 1)]), stroke="#FF000000", thickness=2.5),
          p.text(70, 360, "Gradient text", 90, "bold", fill_brush=linear(0, 280, 0, 370, [
              ("#FF004000", 0), ("#FF40E040", 1)])),
          path(rect(60, 420, 670, 260), "#FF102030"),
          p.text(90, 560, "White on dark", 72, "sans", "#FFFFFFFF"),
          path(p.outline(90, 640, "stroked", 60, "serif"), stroke="#FFFFD000", thickness=1.5))
    body, _ = p.paragraph(70, 760, 650, LOREM, 13, "liberation")
    p.add(body)


@page("21_office_letter")
def _office_letter(p):
    uri = p.image("logo.png", logo_png())
    p.add(path(rect(60, 50, 64, 64), fill_brush=image_brush(uri, 64, 64, "60,50,64,64")),
          p.text(140, 92, "Northwind Papers", 28, "bold", "#FF1E5AAA"),
          path("M 60,130 L 734,130", stroke="#FF1E5AAA", thickness=2),
          p.text(60, 180, "12 March", 13, "serif"),
          p.text(60, 220, "Dear Ms Lindqvist,", 14, "serif"))
    body, y = p.paragraph(60, 250, 670, LOREM, 13)
    p.add(body, p.text(60, y + 20, "Totals by month", 18, "bold"))
    y += 40
    rows = [("Month", "Orders", "Returns"), ("April", "1,204", "38"), ("May", "1,318", "31"), ("June", "1,472", "27"),
            ("Total", "3,994", "96")]
    for r, row in enumerate(rows):
        fill = "#FF1E5AAA" if r == 0 else ("#FFE8EEF8" if r % 2 else "#FFFFFFFF")
        ink = "#FFFFFFFF" if r == 0 else "#FF000000"
        for c, cell in enumerate(row):
            x = 60 + 220 * c
            p.add(path(rect(x, y + 34 * r, 220, 34), fill, "#FF8090A0", 1),
                  p.text(x + 10, y + 34 * r + 23, cell, 14, "bold" if r in (0, 4) else "sans", ink))
    y += 34 * len(rows) + 40
    body, y = p.paragraph(60, y, 670, "With kind regards, and thanks again for the careful reading.", 13)
    p.add(body, path("M 60,%g L 300,%g" % (y + 50, y + 50), stroke="#FF000000", thickness=1),
          p.text(60, y + 70, "Jon Aalto, Sales", 13, "serif"))


@page("22_slide")
def _slide(p):
    w, h = 128, 96
    uri = p.image("photo.jpg", xps_parts.jpeg(w, h, xps_parts.photo(w, h, 11), 75))
    p.add(path(rect(0, 0, 793.76, 1122.56), fill_brush=linear(0, 0, 793.76, 1122.56, [
              ("#FF0B2447", 0), ("#FF19376D", 0.55), ("#FF576CBC", 1)])),
          p.text(60, 150, "Quarterly review", 64, "bold", "#FFFFFFFF"),
          p.text(60, 210, "What changed, and what comes next", 28, "sans", "#FFA5D7E8"))
    for i, line in enumerate(("Orders up by a fifth in the north", "Returns at a three-year low",
                              "Two new partners from May")):
        y = 300 + 60 * i
        p.add(path(ellipse(75, y - 9, 7, 7), "#FFA5D7E8"), p.text(95, y, line, 26, "sans", "#FFFFFFFF"))
    p.add(path(rect(112, 532, 576, 432), "#60000000"),
          path(rect(100, 520, 576, 432), fill_brush=image_brush(uri, w, h, "100,520,576,432")),
          path(rect(100, 520, 576, 432), stroke="#FFFFFFFF", thickness=6),
          p.text(60, 1060, "Northwind Papers", 18, "sans", "#FFA5D7E8"))


@page("23_grey_page")
def _grey_page(p):
    grey = bytearray()
    for y in range(48):
        for x in range(64):
            grey.append((x * 4 + y * 2) % 256)
    uri = p.image("grey.png", xps_parts.png(64, 48, bytes(grey), 1))
    p.add(path(rect(60, 60, 670, 200), fill_brush=linear(60, 0, 730, 0, [("#FF000000", 0), ("#FFFFFFFF", 1)])),
          path(rect(60, 300, 300, 200), "#FF808080"), path(rect(400, 300, 330, 200), "#FF303030"),
          path(rect(60, 540, 670, 280), fill_brush=image_brush(uri, 64, 48, "60,540,373,280")),
          p.text(70, 880, "A page in greys only", 30, "bold"))
    body, _ = p.paragraph(70, 920, 640, LOREM, 13)
    p.add(body)


@page("29_text_document")
def _text_document(p):
    y = 100
    p.add(p.text(80, y, "Minutes of the planning meeting", 26, "bold"))
    y += 50
    for k in range(5):
        p.add(p.text(80, y, "%d. Item %d" % (k + 1, k + 1), 16, "bold"))
        body, y = p.paragraph(80, y + 26, 630, LOREM, 12, "serif" if k % 2 else "liberation")
        p.add(body)
        y += 14


def main():
    logging.disable(logging.WARNING)  # fontTools' notes on the tables it drops
    outdir = sys.argv[1]
    here = os.path.dirname(os.path.abspath(__file__))
    ticket_path = sys.argv[2] if len(sys.argv) > 2 else os.path.join(here, "..", "..", "samples", "sample",
                                                                      "Metadata", "Job_PT.xml")
    with open(ticket_path, "rb") as fh:
        ticket = fh.read()
    os.makedirs(outdir, exist_ok=True)
    entries = sorted(PAGES, key=lambda e: e[0])
    with multiprocessing.Pool() as pool:
        names = pool.starmap(write_page, [(e, outdir, ticket) for e in entries])
    with open(os.path.join(outdir, "pages.txt"), "w") as fh:
        fh.write("".join(n + "\n" for n in names))

if __name__ == "__main__":
    main()

#pragma once
// The page's element tree: every element class, for the builders and the
// parsers that fill it.

#include "xpsripfilter/markup/element_base.h"
#include "xpsripfilter/markup/element_brushes.h"
#include "xpsripfilter/markup/element_geometry.h"
#include "xpsripfilter/markup/element_glyph_outline.h"
#include "xpsripfilter/markup/element_glyphs.h"
#include "xpsripfilter/markup/element_path.h"

#pragma once
// The page part manager, as the markup builders reach it.
#include "xpsripfilter/fonts/page_part_manager.h"

#pragma once
// The page part manager, as the markup builders reach it.
#include "xpsripfilter/page/page_part_manager.h"

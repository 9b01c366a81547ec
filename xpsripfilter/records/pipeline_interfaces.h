#pragma once
// The print-pipeline interfaces the filter frame calls.

#include "platform/pipeline/filter_pipeline.h"

#pragma once
// The default-settings block of a model: the UD keys of its data files.

#include <string>

#include "driver/core/model_layout.h"
#include "platform/base/types.h"

constexpr int kDefaultFilePass = 0;
constexpr int kCustomFilePass = 1;

// The module's constant block: the built-in value of every key, "Arial" as
// the watermark font, zero elsewhere.
const ModelDefaults& BuiltInModelDefaults();

// One pass over one data file (the DefaultFile with the built-in block as
// `source`, then the CustomFile with the first pass's block): a key the
// file lacks takes the source block's value; the computed fields follow the
// model's capability record (read before).
void ReadModelDefaults(ModelEntry& entry, LPCWSTR model, const std::u16string& file, const ModelDefaults& source,
                       int pass);

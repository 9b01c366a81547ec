// The setup page's list rules on a DEVMODE, for hosts and tests, without a
// window: the same functions the page fills its lists with.

#include <algorithm>
#include <cstring>
#include <memory>

#include "driver/strata/modeldata/strata_model_data.h"
#include "driver/strata/ui/setup_page.h"
#include "platform/module/module.h"

// `dm` (1868 bytes, a loaded model; `capsFlags` replaces the model's flags
// unless ~0): op 0 whether the long-edge feed box is offered (1 or 0); op 1
// the layout items, op 2 the gutter items, op 3 the source ids of combo 114
// into `out` (at most `max`), their count.
extern "C" ZE_EXPORT int WINAPI StrataSetupStep(const BYTE* dm, int op, DWORD capsFlags, LONG* out, int max) {
  if (!dm) return -1;
  auto s = std::make_unique<StrataUiState>();
  std::memcpy(&s->workCopy, dm, sizeof s->workCopy);
  s->working = &s->workCopy;
  WCHAR model[33] = {};
  s->workCopy.modelName.copy(model, 33);
  const StrataModelCaps* caps = StrataGetModelCaps(model);
  if (!caps) return -1;
  s->caps = *caps;
  if (capsFlags != ~0u) s->caps.flags.set(capsFlags);
  std::vector<int> items;
  switch (op) {
    case 0: return StrataLongEdgeFeedOffered(s.get()) ? 1 : 0;
    case 1: items = StrataLayoutItems(s.get()); break;
    case 2: items = StrataGutterItems(s.get()); break;
    case 3:
      for (SHORT id : StrataOfferedSources(s.get(), 0)) items.push_back(id);
      break;
    default: return -1;
  }
  for (size_t i = 0; out && i < items.size() && i < static_cast<size_t>(std::max(max, 0)); ++i) out[i] = items[i];
  return static_cast<int>(items.size());
}

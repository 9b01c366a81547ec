// Stand-in job-accounting module zrlogext: "ReadJobAccountID" fills the
// record of a 32-bit account id and an 84-byte user id for a printer.
//
// ZE_STANDIN_JOBACCOUNT picks what it fills: unset, id 1001 and user id
// "acct01"; "empty", no user id; "user=TEXT", the user id TEXT (cut to 83
// bytes), for tests of what callers do with odd ids.

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/base/types.h"

namespace {

struct JobAccountRecord {
  DWORD account_id;
  char user_id[84];
};
static_assert(sizeof(JobAccountRecord) == 88);

}  // namespace

extern "C" ZE_EXPORT int ReadJobAccountID(const char* printer_name, DWORD, JobAccountRecord* record) {
  if (!printer_name || !record) return 0;
  std::memset(record, 0, sizeof *record);
  std::string user = "acct01";
  if (const char* v = std::getenv("ZE_STANDIN_JOBACCOUNT")) {
    std::string mode = v;
    if (mode == "empty") user.clear();
    else if (mode.rfind("user=", 0) == 0) user = mode.substr(5);
  }
  record->account_id = 1001;
  std::memcpy(record->user_id, user.data(), std::min<size_t>(user.size(), sizeof record->user_id - 1));
  return 1;
}

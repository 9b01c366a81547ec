// The document record of StartDocPrinterW and of a monitor's StartDocPort
// (level 1): both sides of the spooler take the same one.
#pragma once

#include "platform/base/types.h"

struct DOC_INFO_1W {
  LPWSTR pDocName;
  LPWSTR pOutputFile;
  LPWSTR pDatatype;
};

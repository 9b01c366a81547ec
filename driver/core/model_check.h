#pragma once
// The model data the user interface refuses to build settings from: a
// driver data file that is missing, empty or names no shared data files,
// a data file it names that is missing, a line of a data file that is no
// section, key, comment or blank, a paper row whose sizes do not read or
// whose printable area is larger than its paper, and a source mask of the
// model whose tokens do not read. Settings built from such data would
// carry no paper or a page larger than the sheet; the fault names the file
// and the line instead, so that whoever installed the driver can mend it.

#include <string>

#include "platform/base/types.h"

struct ModelDataFault {
  std::u16string file;  // the data file's name
  UINT line = 0;        // 1-based; 0 for the file as a whole
  std::u16string what;
  DWORD error = 0;      // ERROR_FILE_NOT_FOUND or ERROR_INVALID_DATA
  // "ZEBJPAPR.DAT line 9: ..." (the line left out when 0).
  std::u16string Text() const;
};

// The first fault of the data files `model` reads, in the order the model
// table reads them: the driver data file, the paper and shared data files,
// the model's default and custom files. False when there is none.
bool FindModelDataFault(LPCWSTR model, ModelDataFault* fault);

// An error event of the driver's event source with the fault's text.
void ReportModelDataFault(const ModelDataFault& fault);

#pragma once
// The driver's data files of one model, looked at before they are parsed.
// The parsers take whatever a file holds and fall back to built-in values,
// so a missing or damaged file would otherwise give a model without papers
// that fails much later and elsewhere. Checked: the data file (ZEHS.DAT)
// and the model's section in it, the model's DefaultFile and CustomFile,
// the paper table (InitDataFile2) and the common file (InitDataFile3).

#include <string>

#include "platform/base/types.h"

// The first fault found, as one line that names the file, the line and the
// model ("ZEHS7200.DEF line 4: ... (model NAME)"); empty when the files
// hold. A fault is a file that is named but cannot be read, a line that is
// no comment, section header or key, a model the data file does not name,
// a paper row whose fields are not numbers and quoted texts, or a paper
// table without rows.
std::u16string CheckStrataModelFiles(LPCWSTR model);

// The fault reported where an administrator and a host see it: an error
// event of the module's event source and a line on the debug console, once
// a process for each text.
void ReportStrataDataFault(const std::u16string& text);

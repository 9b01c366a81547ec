#pragma once
// The PJL job header and job end of every PostScript job: how the printer
// keeps the job (normal, spooled, secure with a PIN, stored), its name, the
// drum cleaning, the Office colour appearance, the compression wish, and the
// switch to PostScript.

#include <functional>
#include <string>
#include <string_view>

#include "platform/base/types.h"
#include "psplugin/common/ps_oem_devmode.h"

// Where the rendering plug-in's output goes; Write answers the bytes taken.
class PsOutput {
 public:
  virtual ~PsOutput() = default;
  virtual DWORD Write(const void* data, DWORD size) = 0;
};

// A text counts as written only when all its bytes were taken.
bool WritePsText(PsOutput& out, std::string_view text);

inline constexpr std::string_view kUel = "\x1B%-12345X";
// UEL and "@PJL EOJ", one text of 19 bytes.
inline constexpr std::string_view kPsJobEnd = "\x1B%-12345X@PJL EOJ\r\n";

// The selection of a PPD feature of the job (at most 63 characters; empty
// when the driver has none).
using PsFeatureReader = std::function<std::string(const char* keyword)>;

struct PsJobTypeInputs {
  PsFeatureReader feature;
  bool cryptoDllConfigured = false;     // the model's section names a CryptoDll
  std::function<bool()> cardDriverActive;  // the card-reader module answers non-zero
};

// "Normal", "Secure", "Spool", "Secure_Chip", or the selection as it stands.
std::string DecidePsJobType(const PsJobTypeInputs& inputs);

// The PIN and the job name of a secure or stored job, as single-byte text.
// The PIN goes only to the printer: it is never traced or logged.
struct PsJobSecret {
  std::string pin;
  std::string jobName;
  ~PsJobSecret();
};

// `jobName` and `pin` of the part in the ANSI code page. The job-name line
// cleans the name like a document name, since it is a quoted PJL value too.
PsJobSecret ReadJobNameAndPin(const PsOemDevmode& dm);

// Whether a PIN may go into the PASSWORD line: exactly four digits.
bool IsValidPsPin(std::string_view pin);

struct PsJobHeaderInputs {
  PsJobTypeInputs type;
  const PsOemDevmode* devmode = nullptr;
  std::string documentName;   // cleaned, at most 80 bytes (the job information)
  std::string driverName;     // single-byte
  std::string driverVersion;  // from the driver's version file; may be empty
  // The PIN and job name of a "Secure" or "Spool" job (the job-name dialog
  // may run here); without it, those of the part.
  std::function<PsJobSecret()> askJobNameAndPin;
  // The full path of a data file named in the plug-in INI's DependentFiles
  // section; empty when the key has no value.
  std::function<std::u16string(const char16_t* key)> dependentFile;
  // The application name and job-information lines (they always count as
  // written).
  std::function<void(PsOutput& out)> applicationLines;
};

struct PsJobHeaderResult {
  bool written = false;  // every text of the header was taken
  // The secure job cannot go out as asked (a PIN that is not four digits):
  // the caller cancels it, so it is never printed open.
  bool cancelJob = false;
};

PsJobHeaderResult WriteJobHeaderPjl(PsOutput& out, const PsJobHeaderInputs& inputs);

// The job-name lines of the job type; false when one failed or the job must
// be cancelled (`cancel` then set).
bool WriteJobNamePjl(PsOutput& out, const std::string& job_type, const PsJobHeaderInputs& inputs, bool* cancel);

// The colour-appearance blocks of the Office colour mode.
bool WriteColorAppearance(PsOutput& out, const PsJobHeaderInputs& inputs);

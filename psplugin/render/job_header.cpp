/*
 * Builds the PJL that precedes the PostScript of a job and sends it through PsOutput.
 * WriteJobHeaderPjl first settles the job type, because the name lines, the spool line and the
 * card comments depend on it, then writes the lines in a fixed order that ends with the switch to
 * PostScript. A failed write does not stop the header; it only clears the result. A refused PIN
 * also sets cancelJob, which the caller must act on.
 */
#include "psplugin/render/job_header.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "driver/common/job/pjl_text.h"
#include "platform/base/handles.h"
#include "platform/files/file_io.h"
#include "platform/protect/protect.h"
#include "platform/strings/format.h"
#include "platform/strings/wide.h"
#include "psplugin/common/spooler_info.h"

namespace {

// The colour-appearance lines announce 228 bytes of data; a block of any
// other size would leave the printer reading PJL as data or data as PJL.
constexpr size_t kAppearanceBytes = 228;
// H000000E4 is 228 in hexadecimal, so both lines and kAppearanceBytes must change together.
constexpr std::string_view kNtLine = "@PJL ZEPWRITE LOCATE:COLORAPPEARANCENT DATA=H000000E4\r\n";
constexpr std::string_view kNvLine = "@PJL ZEPWRITE LOCATE:COLORAPPEARANCENV DATA=H000000E4\r\n";
constexpr size_t kDriverNameBytes = 220;
constexpr size_t kJobNameChars = 16;

// Every write is made; the result holds only when each one was taken.
class HeaderWriter {
 public:
  explicit HeaderWriter(PsOutput& out) : out_(out) {}
  // The write stands before && so that it still happens after an earlier failure; swapping the
  // operands would skip it.
  void Put(std::string_view text) { ok_ = WritePsText(out_, text) && ok_; }
  void Fail() { ok_ = false; }
  bool ok() const { return ok_; }

 private:
  PsOutput& out_;
  bool ok_ = true;
};

// The whole data file, or nothing when it cannot be opened or read.
bool ReadDataFile(const std::u16string& path, std::vector<BYTE>& data) {
  HANDLE file = CreateFileW(reinterpret_cast<LPCWSTR>(path.c_str()), GENERIC_READ, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  std::unique_ptr<void, BOOL (*)(HANDLE)> closer(file, CloseHandle);
  DWORD size = GetFileSize(file, nullptr);
  // The cap of 1 MiB is checked before the buffer is sized. An empty file counts as read, and the
  // caller's length check then turns it down.
  if (size == INVALID_FILE_SIZE || size > (1u << 20)) return false;
  data.resize(size);
  DWORD read = 0;
  return size == 0 || (ReadFile(file, data.data(), size, &read, nullptr) && read == size);
}

// Each block is followed by a UEL, so the next PJL line starts apart from the binary data.
void PutBlocks(HeaderWriter& w, std::string_view nt, std::string_view nv) {
  w.Put(kNtLine);
  w.Put(nt);
  w.Put(kUel);
  w.Put(kNvLine);
  w.Put(nv);
  w.Put(kUel);
}

std::string_view Bytes(const BYTE* data, size_t n) { return std::string_view(reinterpret_cast<const char*>(data), n); }

struct RenderStyleFiles {
  const char* selection;
  const char16_t* nt;  // null: nothing is written
  const char16_t* nv;
};
// A null pair means the style is known and needs no data, which differs from a style that is not
// in the table. DigCam is the one row whose two keys differ.
constexpr RenderStyleFiles kRenderStyles[] = {
    {"Auto", nullptr, nullptr},
    {"Natural", u"CMM_NATURAL", u"CMM_NATURAL"},
    {"Vivid", u"CMM_VIVID", u"CMM_VIVID"},
    {"DigCam", u"CMM_DIGICAM", u"CMM_LIGHT"},
    {"sRGB", u"CMM_SRGB", u"CMM_SRGB"},
    {"HighBrightness", u"CMM_LIGHT", u"CMM_LIGHT"},
};

std::string Feature(const PsFeatureReader& feature, const char* keyword) {
  // Calling an empty std::function would throw, so a missing reader looks like a feature the
  // driver lacks.
  return feature ? feature(keyword) : std::string();
}

}  // namespace

bool WritePsText(PsOutput& out, std::string_view text) {
  if (text.empty()) return true;
  return out.Write(text.data(), static_cast<DWORD>(text.size())) == text.size();
}

// The declared destructor rules out an implicit move, so passing a secret on copies it, and each
// copy wipes its own text. SecureZeroMemory is used since a plain memset just before release may
// be optimized away.
PsJobSecret::~PsJobSecret() {
  SecureZeroMemory(pin.data(), pin.size());
  SecureZeroMemory(jobName.data(), jobName.size());
}

// The order of the tests decides. With a disk, a job limit and a configured CryptoDll the answer
// is "Secure_Chip" whatever was selected, even "Normal". Without a disk it is "Normal", even for a
// "Secure" selection. Only then does an active card reader turn a selection other than "Normal"
// into "Secure_Chip".
std::string DecidePsJobType(const PsJobTypeInputs& inputs) {
  std::string selection = Feature(inputs.feature, "ZEJob_Type");
  const bool hdd = Feature(inputs.feature, "ZEHDD") == "True";
  if (hdd && Feature(inputs.feature, "ZEJobLimit") == "True" && inputs.cryptoDllConfigured) return "Secure_Chip";
  if (!hdd) return "Normal";
  if (selection != "Normal" && inputs.cardDriverActive && inputs.cardDriverActive()) return "Secure_Chip";
  return selection;
}

PsJobSecret ReadJobNameAndPin(const PsOemDevmode& dm) {
  PsJobSecret secret;
  secret.pin = FieldToAnsi(dm.pin, 4);
  secret.jobName = FieldToAnsi(dm.jobName, kJobNameChars);
  return secret;
}

bool IsValidPsPin(std::string_view pin) {
  return pin.size() == 4 && std::all_of(pin.begin(), pin.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool WriteJobNamePjl(PsOutput& out, const std::string& job_type, const PsJobHeaderInputs& inputs, bool* cancel) {
  const bool secure = job_type == "Secure";
  if (!secure && job_type != "Spool") {
    return WritePsText(out, ze::FormatA("@PJL JOB NAME=\"%s\"\r\n", inputs.documentName.c_str()));
  }
  // The callback takes precedence over the part. With neither, the secret is empty and the PIN
  // test below refuses the job.
  PsJobSecret secret = inputs.askJobNameAndPin ? inputs.askJobNameAndPin()
                       : inputs.devmode        ? ReadJobNameAndPin(*inputs.devmode)
                                               : PsJobSecret();
  // Anything but four digits would end the PASSWORD line early or leave the
  // job unprotected: the job is not sent at all.
  if (!IsValidPsPin(secret.pin)) {
    if (cancel) *cancel = true;
    return false;
  }
  std::string name = SanitizePjlText(secret.jobName, PjlTextForm::kDocumentName);
  // "Spool" differs from "Secure" only by PERMANENT=ON.
  std::string lines = ze::FormatA(secure ? "@PJL ZEPSECURE PASSWORD=%s\r\n@PJL JOB NAME=\"%s\"\r\n"
                                        : "@PJL ZEPSECURE PASSWORD=%s PERMANENT=ON\r\n@PJL JOB NAME=\"%s\"\r\n",
                                 secret.pin.c_str(), name.c_str());
  bool ok = WritePsText(out, lines);
  // The formatted text holds the PIN as well, so it is wiped whether or not the write succeeded.
  SecureZeroMemory(lines.data(), lines.size());
  return ok;
}

bool WriteColorAppearance(PsOutput& out, const PsJobHeaderInputs& inputs) {
  if (Feature(inputs.type.feature, "ZEControl") != "Office") return true;
  HeaderWriter w(out);
  const PsOemDevmode* dm = inputs.devmode;
  // A non-zero high word selects the data stored in the part: 0x00010000 does, 0x0000FFFF goes on
  // to the style table. Both lengths are checked before anything is written.
  if (dm && (dm->appearanceSelect.get() >> 16) != 0) {
    if (dm->appearanceNtLength.get() != kAppearanceBytes || dm->appearanceNvLength.get() != kAppearanceBytes)
      return false;
    PutBlocks(w, Bytes(dm->appearanceNtData, kAppearanceBytes), Bytes(dm->appearanceNvData, kAppearanceBytes));
    return w.ok();
  }
  std::string style = Feature(inputs.type.feature, "ZEColorRenderStyle");
  auto row = std::find_if(std::begin(kRenderStyles), std::end(kRenderStyles),
                          [&](const RenderStyleFiles& r) { return style == r.selection; });
  // An absent style feature reads as empty text, matches no row and so fails too.
  if (row == std::end(kRenderStyles)) return false;
  if (!row->nt) return true;
  std::u16string nt_path = inputs.dependentFile ? inputs.dependentFile(row->nt) : std::u16string();
  std::u16string nv_path = inputs.dependentFile ? inputs.dependentFile(row->nv) : std::u16string();
  // A key without a file is no error and the blocks are left out, whereas a named file that cannot
  // be read fails the header.
  if (nt_path.empty() || nv_path.empty()) return true;
  // Both files are read and sized before either block goes out, so a
  // missing or odd-sized file sends no half of the pair.
  std::vector<BYTE> nt, nv;
  if (!ReadDataFile(nt_path, nt) || !ReadDataFile(nv_path, nv) || nt.size() != kAppearanceBytes ||
      nv.size() != kAppearanceBytes)
    return false;
  PutBlocks(w, Bytes(nt.data(), nt.size()), Bytes(nv.data(), nv.size()));
  return w.ok();
}

PsJobHeaderResult WriteJobHeaderPjl(PsOutput& out, const PsJobHeaderInputs& inputs) {
  PsJobHeaderResult result;
  HeaderWriter w(out);
  const PsFeatureReader& feature = inputs.type.feature;
  const std::string job_type = DecidePsJobType(inputs.type);

  w.Put(kUel);
  if (job_type == "Normal" && Feature(feature, "ZEHDDSpool") == "True") w.Put("@PJL ZEPSPOOL MODE=ALL\r\n");
  if (!WriteJobNamePjl(out, job_type, inputs, &result.cancelJob)) w.Fail();
  // "Secure_Chip" can also come from the job limit with no active reader, so the reader is asked
  // again before the comments are written.
  if (job_type == "Secure_Chip" && inputs.type.cardDriverActive && inputs.type.cardDriverActive()) {
    std::string name = inputs.driverName.substr(0, FitPjlText(inputs.driverName, kDriverNameBytes));
    w.Put(ze::FormatA("@PJL COMMENT Device Name :%s\r\n", name.c_str()));
    w.Put(ze::FormatA("@PJL COMMENT Version     :%s\r\n", inputs.driverVersion.c_str()));
  }
  if (inputs.applicationLines) inputs.applicationLines(out);
  std::string drum = Feature(feature, "ZEDrumClean");
  if (drum == "OFF") w.Put("@PJL SET ZEPDRUMCLEANINGMODE = OFF\r\n");
  if (drum == "ON") w.Put("@PJL SET ZEPDRUMCLEANINGMODE = ON\r\n");
  if (!WriteColorAppearance(out, inputs)) w.Fail();
  static constexpr int kFlateLevels[] = {0, 1, 6, 9};
  const WORD compression = inputs.devmode ? inputs.devmode->compression.get() : 0;
  // The range test also keeps the array index valid. A compression of 2 gives level 6; 0 or a
  // value above 3 writes no line.
  if (compression >= 1 && compression <= 3)
    w.Put(ze::FormatA("@PJL COMMENT COMPRESSION:FLATE LEVEL:%1d\r\n", kFlateLevels[compression]));
  // This must stay last, since the printer reads what follows as PostScript and no longer as PJL.
  w.Put("@PJL ENTER LANGUAGE=POSTSCRIPT\n");
  result.written = w.ok() && !result.cancelJob;
  return result;
}

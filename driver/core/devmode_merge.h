#pragma once
// Taking settings from a DEVMODE that comes from outside (an application's,
// the printer's stored one, the spooler's, one made from a print ticket):
// it is merged into a freshly built default, so that the private part is
// always complete and every field in its valid set, whatever the incoming
// record holds. The user interface and the graphics module run the same
// code.
//
// The incoming record is only read, and never past its own dmSize +
// dmDriverExtra: its public part and private part are copied apart into a
// zeroed record of this driver's size first. Its texts are read within
// their fields.

#include "driver/core/devmode.h"
#include "driver/core/model_layout.h"
#include "platform/base/types.h"

// After a merge: dmSpecVersion 0x401, dmDriverVersion 0x500, dmSize 220,
// dmDriverExtra 4204; every field in its valid set; DM_DUPLEX set exactly
// when the duplex unit is installed. `callerCaps`, the capability copy its
// caller holds (sheet, device, query), receives the finisher bit; the
// shared record never does. FALSE when `src` has no usable header (nothing
// taken); a model without data takes the public fields of step 3 only.
BOOL MergeDevmode(DriverDevmode* dst, const DEVMODEW* src, ModelCaps* callerCaps = nullptr);
// The same for a DEVMODE whose holder knows its buffer: FALSE (nothing
// read past the header) when the record does not fit in `srcBytes`.
BOOL MergeDevmodeBuffer(DriverDevmode* dst, const DEVMODEW* src, size_t srcBytes, ModelCaps* callerCaps = nullptr);

// The bytes an incoming DEVMODE may be read as: what its header claims
// (dmSize + dmDriverExtra) when the buffer of `bufferBytes` holds the whole
// header, dmSize is even and covers the header, and the claim fits in the
// buffer. 0 otherwise, with ERROR_INVALID_PARAMETER: nothing of it is to be
// read. Every entry that takes a DEVMODE from outside asks this first.
DWORD CheckedDevmodeSize(const DEVMODEW* dm, size_t bufferBytes);
// For a bare pointer, whose holder gives no size (an application's
// DEVMODE through the system): the header's own claim, checked for shape.
DWORD CheckedDevmodeSize(const DEVMODEW* dm);

// The second validation pass, at the end of every merge. `caps` is the
// caller's capability copy (null: a copy of the model's, with the
// DEVMODE's finisher bit).
BOOL ValidateDevmodeFields(DriverDevmode* dm, const ModelCaps* caps = nullptr);

// A long paper allows no N-up, booklet, border or scaling: those fields are
// reset and the result is 1. Else -1 (a paper the model lacks), -2 (a user
// paper) or the paper's attribute word.
LONG ApplyLongPaperRestrictions(DriverDevmode* dm, const ModelCaps* caps);

// The ICM method and intent of the model's defaults, when the reference
// (the DEVMODE itself when null) prints colour with the ICM adjustment;
// cleared otherwise. 0 when the model has no data.
BOOL ApplyIcmDefaults(DriverDevmode* dm, const DriverDevmode* reference, const ModelCaps* caps);

// The standard conversion copy between DEVMODEs of any versions: the
// smaller public part and the smaller private part, the destination keeping
// its own header (its dmSpecVersion follows its dmSize: 188 -> 0x320, 212
// -> 0x400, 220 -> 0x401). The bytes copied; -1 for a missing or unusable
// DEVMODE (a header of less than 72 bytes, a dmSize of another version
// with a zero dmSpecVersion).
LONG ConvertDevmodeCopy(const DEVMODEW* src, DEVMODEW* dst);
// Copies `devmode` into `out`, a buffer of `outBytes`: whole without a
// template, else in the smaller public and private sizes of the two (with
// the spec and driver versions that go with them), never more than
// `outBytes`. 1 when something was copied.
BOOL ConvertDevmodeMerge(const DriverDevmode* devmode, const DEVMODEW* tmpl, DEVMODEW* out, DWORD outBytes);

// The print-quality negotiation of the merge: the (dmPrintQuality, 932)
// that a source quality gives against the destination's 932 before the
// merge (`sourceUi`: the source's own 932, when it is of this driver).
struct QualityResult {
  SHORT printQuality;
  SHORT uiQuality;
};
QualityResult NegotiateQuality(const ModelCaps* caps, SHORT sourceQuality, SHORT destinationUi, SHORT sourceUi);

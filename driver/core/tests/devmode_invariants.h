#pragma once
// What every merge leaves in a DEVMODE, whatever it was given: the property
// test and the fuzz target check the same list. An empty answer means all
// hold; otherwise the first that does not.

#include <string>

#include "driver/core/devmode.h"

namespace ze::testing {

inline std::string BrokenMergeInvariant(const DriverDevmode& d) {
  const DEVMODEW& p = d.pub;
  auto range = [](LONG v, LONG lo, LONG hi) { return v >= lo && v <= hi; };
  if (p.dmSpecVersion.get() != 0x401 || p.dmDriverVersion.get() != kDriverDevmodeVersion ||
      p.dmSize.get() != sizeof(DEVMODEW) || p.dmDriverExtra.get() != kDriverExtra)
    return "the four header words";
  const bool duplexUnit = d.installedOptions.get() & kOptDuplexUnit;
  if (((p.dmFields.get() & DM_DUPLEX) != 0) != duplexUnit) return "DM_DUPLEX against the duplex unit";
  // With the unit an incoming value outside 1..3 never survives; 0 is the
  // default of a model without duplex printing, kept when the record does
  // not ask for duplex.
  if (duplexUnit && !range(p.dmDuplex.get(), 0, 3)) return "dmDuplex";
  if (!range(p.dmOrientation.get(), 1, 2)) return "dmOrientation";
  if (!range(p.dmCopies.get(), 1, 999)) return "dmCopies";
  if (!range(p.dmScale.get(), 1, 400)) return "dmScale";
  if (!range(d.layoutMode.get(), 0, 2)) return "layout mode (220)";
  if (!range(d.nupIndex.get(), 0, 6)) return "N-up index (244)";
  if (d.fitFlags.get() & ~0x13u) return "fit-to-page bits (272)";
  if (d.installedOptions.get() & ~kOptMask) return "installed options (930)";
  if (d.installedOptions.get() & kOptEncryptedOnly) return "930 bit 0x4";
  if (!(d.installedOptions.get() & kOptHardDisk) && d.jobType.get() == 2) return "secure job without hard disk";
  const SHORT bin = d.outputBin.get();
  if (bin != 0 && bin != 1 && bin != 17 && bin != 18) return "output bin (928)";
  if (!range(d.darkness.get(), -50, 50) || !range(d.contrast.get(), -50, 50)) return "darkness, contrast";
  if (!range(d.tonerSaveColor.get(), -100, 100) || !range(d.tonerSaveMono.get(), -100, 100)) return "toner save";
  if (!range(d.tonerSaveItem.get(), -1, 4)) return "toner-save item (4368)";
  if (!range(d.cmLengthT.get(), 0, 256) || !range(d.cmLengthV.get(), 0, 256)) return "colour-matching lengths";
  if (d.uaPassword[510] != 0 || d.uaPassword[511] != 0) return "the password's last character (3838)";
  const BYTE* b = d.bytes();
  if (b[3326] != 0 || b[3327] != 0) return "the user name's last character (3326)";
  return {};
}

}  // namespace ze::testing

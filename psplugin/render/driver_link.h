#pragma once
// What the rendering plug-in asks of the PostScript driver: the selected
// options of PPD features, the output dialect, and writes into the job.

#include <string>

#include "platform/oemplugin/oem_ps.h"
#include "psplugin/render/job_header.h"

// Writes through the driver's DrvWriteSpoolBuf; answers the bytes taken.
class PsDriverOutput : public PsOutput {
 public:
  PsDriverOutput(IPrintOemDriverPS* driver, PDEVOBJ pdevobj) : driver_(driver), pdevobj_(pdevobj) {}
  DWORD Write(const void* data, DWORD size) override;

 private:
  IPrintOemDriverPS* driver_;
  PDEVOBJ pdevobj_;
};

// The selected option keyword of a PPD feature (at most 63 characters);
// empty when the driver has no such feature.
std::string ReadDriverFeature(IPrintOemDriverPS* driver, PDEVOBJ pdevobj, const char* keyword);

// The driver writes Encapsulated PostScript (its dialect setting is EPS).
bool IsEpsOutput(IPrintOemDriverPS* driver, PDEVOBJ pdevobj);

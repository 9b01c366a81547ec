#pragma once
// The PCL commands that start each vector page (source, media, orientation,
// page size, picture frame, HP-GL/2 scaling), the page start of a page that
// continues a sheet in progress, the PJL block of a resolution change inside
// the job, the state restart after a PJL block, the separator sheet after a
// transparency and the end of a vector job.

#include "driver/pcl/gdi/pdev.h"

BOOL WriteVectorPageSetup(PclPdev* pdev);
BOOL WriteVectorSettingsChange(PclPdev* pdev);
BOOL InitHpglPage(PclPdev* pdev);
BOOL WriteVectorResolutionChange(PclPdev* pdev);
void RestartPclState(PclPdev* pdev);
BOOL ResetVectorMedia(PclPdev* pdev);
BOOL WriteVectorJobEnd(PclPdev* pdev);

// The side digit of an orientation command as the envelope models and the
// finishing edge turn it.
int RemapSideDigit(const PclPdev* pdev, int digit);
int FinishingTurn(const PclPdev* pdev, int digit);
// The drawing surface's printable size in portrait terms (width across the
// portrait page).
void PortraitPrintable(const PclPdev* pdev, LONG* width, LONG* height);

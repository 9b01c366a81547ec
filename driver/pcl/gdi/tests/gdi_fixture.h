#pragma once
// A device instance without the engine: zero-filled like the module's own,
// signed, its DEVMODE the model's default, on an opened sample printer with a
// spool job of its own.

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "driver/core/devmode_builder.h"
#include "driver/core/tests/printer_fixture.h"
#include "driver/pcl/gdi/compression.h"
#include "driver/pcl/gdi/pdev.h"
#include "driver/pcl/gdi/spool.h"
#include "platform/memory/memory.h"
#include "platform/spooler/spooler.h"

namespace ze::testing {

// The first line a command prints (an oracle's verdict); empty when it
// cannot run.
inline std::string FirstLineOf(const std::string& command) {
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return "";
  char line[256] = {};
  if (!std::fgets(line, sizeof line, pipe)) line[0] = 0;
  pclose(pipe);
  return line;
}

// A bitmap a test owns, top row first; rows of `stride` bytes.
struct TestBitmap {
  std::vector<BYTE> bytes;
  SURFOBJ so{};
  TestBitmap(ULONG format, LONG w, LONG h, LONG stride) : bytes(static_cast<size_t>(stride) * h) {
    so.sizlBitmap = {w, h};
    so.iBitmapFormat = format;
    so.lDelta = stride;
    so.pvBits = so.pvScan0 = bytes.data();
    so.cjBits = static_cast<ULONG>(bytes.size());
    so.fjBitmap = BMF_TOPDOWN;
    so.iType = STYPE_BITMAP;
  }
  BYTE* Row(LONG y) { return bytes.data() + static_cast<size_t>(y) * so.lDelta; }
};

class PdevTest : public PrinterTest {
 protected:
  void SetUp() override {
    PrinterTest::SetUp();
    Attach(ModelDataReader::kGraphics);
    pdev_ = static_cast<PclPdev*>(GlobalAlloc(GPTR, sizeof(PclPdev)));
    pdev_->signature1 = pdev_->signature2 = kPdevSignature;
    pdev_->printer = printer_;
    pdev_->lastFinal = TRUE;
    pdev_->copies = 1;
    ASSERT_TRUE(PclAllocSpool(pdev_));
    DOC_INFO_1W doc{const_cast<LPWSTR>(u"test"), nullptr, nullptr};
    jobId_ = StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&doc));
    ASSERT_NE(jobId_, 0u);
  }
  void TearDown() override {
    ze::spooler::SetWriteFaults({});
    if (jobId_) EndDocPrinter(printer_);
    PclFreeAdaptiveBlock(pdev_);
    PclFreeSpool(pdev_);
    GlobalFree(pdev_);
    PrinterTest::TearDown();
  }
  // What the job holds so far (the spool buffer flushed first).
  std::string Job() {
    PclFlushSpool(pdev_);
    EndDocPrinter(printer_);
    std::string bytes = Slurp(ze::spooler::SpoolFilePath(jobId_));
    jobId_ = 0;
    return bytes;
  }

  PclPdev* pdev_ = nullptr;
  DWORD jobId_ = 0;
};

// The same on the colour model's data (caches written by the user
// interface, then read by the graphics reader) with its default DEVMODE at
// 600 dpi.
class ModelPdevTest : public PdevTest {
 protected:
  void SetUp() override {
    PdevTest::SetUp();
    Attach(ModelDataReader::kUserInterface);
    LoadModelData(kColourModel, nullptr, TRUE);
    Attach(ModelDataReader::kGraphics);
    LoadModelData(kColourModel, nullptr, FALSE);
    ModelEntry* e = FindModelEntry(kColourModel);
    ASSERT_TRUE(e && e->loaded.get());
    pdev_->model = e;
    pdev_->caps = e->caps;
    ASSERT_TRUE(BuildDefaultDevmodeForPrinter(&pdev_->devmode, kPrinterName, printer_));
    pdev_->resolution = 600;
    pdev_->scale = 1000;
  }
};

}  // namespace ze::testing

// ZEBJ_UM through the module loader, driven as the engine drives it:
// DrvEnableDriver, a device instance of each render mode and its surface,
// every escape, a reset, and both disables.

#include <gtest/gtest.h>

#include "driver/core/devmode.h"
#include "driver/core/devmode_builder.h"
#include "driver/pcl/gdi/escapes.h"
#include "driver/pcl/gdi/frame.h"
#include "driver/pcl/gdi/geometry.h"
#include "driver/pcl/gdi/surfaces.h"
#include "driver/pcl/gdi/tests/gdi_fixture.h"
#include "driver/pcl/gdi/tests/module_fixture.h"

namespace ze::testing {
namespace {

TEST_F(ModuleTest, DriverEntries) {
  EXPECT_EQ(data_.iDriverVersion, 0x20000u);
  EXPECT_EQ(data_.c, 30u);
  DRVENABLEDATA none{};
  EXPECT_FALSE(enable_(0x10000, sizeof none, &none));
  EXPECT_EQ(none.c, 0u);
  auto query = ze::ProcAddress<PFN_Query>(module_, "DrvQueryDriverInfo");
  DWORD needed = 0, value = 0;
  EXPECT_FALSE(query(1, &value, 2, &needed));
  EXPECT_EQ(needed, 4u);
  EXPECT_TRUE(query(1, &value, 4, &needed));
  EXPECT_EQ(value, 1u);
  needed = 9;
  EXPECT_FALSE(query(2, &value, 4, &needed));
  EXPECT_EQ(needed, 9u);
}

TEST_F(ModuleTest, VectorWithADevmodeRasterWithout) {
  DriverDevmode dm{};
  ASSERT_TRUE(BuildDefaultDevmodeForPrinter(&dm, kPrinterName, printer_));
  dm.renderMode.set(1);  // whatever the caller says, a DEVMODE means vector
  GDIINFO gdi{};
  DEVINFO dev{};
  DHPDEV vector = EnablePdev(&dm.pub, &gdi, &dev);
  ASSERT_NE(vector, nullptr);
  auto* v = reinterpret_cast<PclPdev*>(vector);
  EXPECT_FALSE(v->raster);
  EXPECT_EQ(gdi.ulVersion, 0x500u);
  EXPECT_EQ(gdi.flTextCaps, 0x1817u);
  EXPECT_GT(gdi.ulHorzRes, 0u);
  EXPECT_EQ(dev.flGraphicsCaps & ~GCAPS_DONTJOURNAL, 0x2000011Fu);
  EXPECT_NE(dev.hpalDefault, nullptr);
  EXPECT_EQ(dev.cFonts, 16u);  // 19 device fonts less 3 substitute-only
  EXPECT_EQ(std::u16string(dev.lfAnsiFixFont.lfFaceName), u"Courier");

  HSURF surface = Entry<PFN_EnableSurface>(INDEX_DrvEnableSurface)(vector);
  ASSERT_NE(surface, nullptr);
  ze::gdi::SurfaceState state{};
  ASSERT_TRUE(ze::gdi::SurfaceStateOf(surface, &state));
  EXPECT_EQ(state.hooks, kDeviceSurfaceHooks);
  SURFOBJ* so = EngLockSurface(surface);
  so->dhpdev = vector;
  // Every listed escape answers through the table.
  auto escape = Entry<PFN_Escape>(INDEX_DrvEscape);
  for (ULONG code : {8u, 17u, 19u, 10000u, 10001u, 10100u, 10200u, 11000u, 11001u, 11010u, 11011u, 11012u, 11023u,
                     11024u, 11029u, 11030u, 11032u, 11033u, 11034u, 11035u, 11036u, 11037u, 11038u, 11039u, 11040u,
                     11041u, 11042u, 11043u, 11044u, 11045u, 11046u, 11047u, 11050u, 11051u, 11052u, 11053u, 11054u,
                     11055u, 11056u, 11057u, 11100u, 11200u, 11201u, 11202u, 11203u, 11204u}) {
    BYTE in[8192] = {8, 0, 3, 0, 'a', 'b', 'c'};
    BYTE out[600] = {};
    escape(so, code, code == 10200 ? 148 : 200, in, sizeof out, out);
  }
  EXPECT_EQ(v->overlayCount, 1u);
  // The raster twin: no DEVMODE on a model without resident fonts.
  GDIINFO rgdi{};
  DEVINFO rdev{};
  DHPDEV colourDefault = EnablePdev(nullptr, &rgdi, &rdev);  // resident fonts: vector even so
  ASSERT_NE(colourDefault, nullptr);
  EXPECT_FALSE(reinterpret_cast<PclPdev*>(colourDefault)->raster);
  Entry<PFN_DisablePdev>(INDEX_DrvDisablePDEV)(colourDefault);
  DHPDEV raster = EnablePdev(nullptr, &rgdi, &rdev, mono_);
  ASSERT_NE(raster, nullptr);
  auto* r = reinterpret_cast<PclPdev*>(raster);
  EXPECT_TRUE(r->raster);
  EXPECT_EQ(rdev.flGraphicsCaps, 0x200430u);
  EXPECT_EQ(rgdi.ulHTPatternSize, HalftonePatternSize(r->matrixWidth));
  HSURF band = Entry<PFN_EnableSurface>(INDEX_DrvEnableSurface)(raster);
  ASSERT_NE(band, nullptr);
  ASSERT_TRUE(ze::gdi::SurfaceStateOf(band, &state));
  EXPECT_EQ(state.hooks, kBandSurfaceHooks);
  EXPECT_TRUE(state.banding);

  // A reset from the vector instance to a fresh one: the escape data moves
  // or is copied, and both instances are then disabled, each owning its own.
  DHPDEV next = EnablePdev(&dm.pub, &gdi, &dev);
  ASSERT_NE(next, nullptr);
  v->status |= kStatusDocStarted;
  EXPECT_TRUE(Entry<PFN_ResetPdev>(INDEX_DrvResetPDEV)(vector, next));
  auto* n = reinterpret_cast<PclPdev*>(next);
  EXPECT_NE(n->status & kStatusContinued, 0u);
  EXPECT_NE(n->escapes[kEscJobName].data, nullptr);
  EXPECT_NE(n->escapes[kEscJobName].data, v->escapes[kEscJobName].data);
  EXPECT_NE(n->escapes[kEscPort].data, nullptr);
  EXPECT_EQ(v->escapes[kEscPort].data, nullptr);
  EXPECT_FALSE(Entry<PFN_ResetPdev>(INDEX_DrvResetPDEV)(vector, nullptr));

  EXPECT_TRUE(Entry<PFN_EndDoc>(INDEX_DrvEndDoc)(nullptr, 0) == FALSE);
  EngUnlockSurface(so);
  Entry<PFN_DisableSurface>(INDEX_DrvDisableSurface)(vector);
  Entry<PFN_DisableSurface>(INDEX_DrvDisableSurface)(raster);
  Entry<PFN_DisablePdev>(INDEX_DrvDisablePDEV)(vector);
  Entry<PFN_DisablePdev>(INDEX_DrvDisablePDEV)(next);
  Entry<PFN_DisablePdev>(INDEX_DrvDisablePDEV)(raster);
}

TEST_F(ModuleTest, InstanceCreationFailsCleanly) {
  GDIINFO gdi{};
  DEVINFO dev{};
  auto enablePdev = Entry<PFN_EnablePdev>(INDEX_DrvEnablePDEV);
  EXPECT_EQ(enablePdev(nullptr, nullptr, 0, nullptr, sizeof gdi, reinterpret_cast<ULONG*>(&gdi), sizeof dev, &dev,
                       nullptr, const_cast<LPWSTR>(kPrinterName), printer_),
            nullptr);
  EXPECT_EQ(enablePdev(nullptr, nullptr, 0, nullptr, sizeof gdi, reinterpret_cast<ULONG*>(&gdi), sizeof dev, &dev,
                       reinterpret_cast<HDEV>(1), nullptr, printer_),
            nullptr);
  // Paper 82 is built turned; the caller's DEVMODE is as before.
  DriverDevmode dm{};
  ASSERT_TRUE(BuildDefaultDevmodeForPrinter(&dm, kPrinterName, printer_));
  dm.pub.dmPaperSize.set(82);
  dm.pub.dmOrientation.set(1);
  DHPDEV p = EnablePdev(&dm.pub, &gdi, &dev);
  EXPECT_EQ(dm.pub.dmOrientation.get(), 1);
  if (p) Entry<PFN_DisablePdev>(INDEX_DrvDisablePDEV)(p);
}

}  // namespace
}  // namespace ze::testing

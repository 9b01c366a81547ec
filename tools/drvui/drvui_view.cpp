/*
 * Records how a scripted sheet and its dialogs look, as pictures, control dumps or layout
 * problems, whichever the constructor was asked for. A watcher set by the constructor passes modal
 * dialogs to Show, and ShowSheet passes the pages to it, so both add to the same problem count and
 * first failed picture. ReportProblems adds the missing resources to that count, so it belongs
 * after the views.
 */
#include "tools/drvui/drvui_view.h"

#include <cstdio>
#include <filesystem>

#include "platform/module/resource.h"
#include "platform/ui/dialog.h"
#include "platform/ui/paint.h"
#include "platform/ui/palette.h"
#include "platform/ui/window_view.h"

namespace drvui {

SheetViews::SheetViews(std::string png_folder, bool dump, bool check)
    : folder_(std::move(png_folder)), dump_(dump), check_(check) {
  if (!wanted()) return;
  if (check_) ze::module::RecordMissingResources(true);
  if (!folder_.empty()) {
    std::error_code e;
    std::filesystem::create_directories(folder_, e);
  }
  ze::ui::WatchModalDialogs([this](const ze::ui::ModalDialog& d) {
    // A template's counter starts at 0 when first looked up, so the first dialog of template 2111
    // is named "dialog-2111-1".
    const int n = ++dialogs_[d.template_id];
    const std::string name = "dialog-" + std::to_string(d.template_id) + "-" + std::to_string(n);
    Show(d.window, name, name);
  });
}

SheetViews::~SheetViews() {
  // The watcher holds `this`, so it must be gone before the object is.
  if (wanted()) ze::ui::WatchModalDialogs(nullptr);
  if (check_) ze::module::RecordMissingResources(false);
}

int SheetViews::ReportProblems() {
  if (!check_) return 0;
  for (const ze::module::MissingResource& m : ze::module::TakeMissingResources()) {
    std::printf("problem: %s has no resource %s of type %u\n", m.module.c_str(), m.name.c_str(), m.type);
    ++problems_;
  }
  // The summary goes to standard error: the lines before it come first.
  std::fflush(stdout);
  return problems_;
}

void SheetViews::Show(HWND window, const std::string& name, const std::string& heading) {
  // On a palette display the window in front realizes its pictures'
  // palettes first, as an activated window does.
  if (ze::ui::PaletteDevice()) SendMessageW(window, WM_QUERYNEWPALETTE, 0, 0);
  if (dump_) std::printf("%s\n%s", heading.c_str(), ze::ui::DescribeWindow(window).c_str());
  if (check_)
    for (const std::string& p : ze::ui::LayoutProblems(window)) {
      std::printf("problem: %s: %s\n", heading.c_str(), p.c_str());
      ++problems_;
    }
  if (folder_.empty()) return;
  const std::string path = folder_ + "/" + name + ".png";
  // Writing is tried before failed_ is looked at, so later pictures are still made after one
  // fails.
  if (!ze::ui::WriteRenderedPng(window, path) && failed_.empty()) failed_ = path;
}

bool SheetViews::ShowSheet(ze::ui::OpenSheet& sheet, std::string& failed) {
  if (!wanted()) return true;
  const size_t front = sheet.active;
  for (size_t i = 0; i < sheet.pages.size(); ++i) {
    // A page that cannot be brought to the front is skipped and does not count as a failure.
    if (i != sheet.active && !ze::ui::ActivatePage(sheet, i)) continue;
    // The page on the palette device realizes its pictures' palettes.
    if (ze::ui::PaletteDevice()) SendMessageW(sheet.pages[i].window, WM_QUERYNEWPALETTE, 0, 0);
    Show(sheet.frame, "page" + std::to_string(i), "sheet page " + std::to_string(i));
  }
  if (sheet.active != front) ze::ui::ActivatePage(sheet, front);
  failed = failed_;
  return failed_.empty();
}

}  // namespace drvui

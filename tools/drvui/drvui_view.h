#pragma once
// What the sheet hosts (`drvui sheet`, `drvui xps sheet`, `pshost ui`) show
// of the windows a script opens: with --png DIR the whole sheet with each
// page in front as DIR/pageN.png (N from 0) and every modal dialog as
// DIR/dialog-TEMPLATE-N.png (N counting that template's dialogs from 1) at
// the moment the script's steps in it are done; with --dump the same
// windows' controls as text on standard output; with --check what a
// person would find wrong with them (controls that overlap or leave their
// dialog, texts that do not fit or are missing) and every resource the
// modules looked up and did not find, each as a "problem" line.

#include <map>
#include <string>

#include "platform/ui/property_sheet.h"

namespace drvui {

class SheetViews {
 public:
  SheetViews(std::string png_folder, bool dump, bool check = false);
  ~SheetViews();
  SheetViews(const SheetViews&) = delete;
  SheetViews& operator=(const SheetViews&) = delete;
  bool wanted() const { return !folder_.empty() || dump_ || check_; }
  // Prints the missing resources as problems; the number of problems.
  int ReportProblems();
  // Every page in front in turn (as a user clicking its tab), then the page
  // the script left in front again. False, with `failed` naming the
  // picture, when one cannot be written.
  bool ShowSheet(ze::ui::OpenSheet& sheet, std::string& failed);
  // The first picture that could not be written, "" when all were.
  const std::string& failed() const { return failed_; }

 private:
  void Show(HWND window, const std::string& name, const std::string& heading);

  std::string folder_;
  bool dump_, check_;
  int problems_ = 0;
  std::map<UINT, int> dialogs_;
  std::string failed_;
};

}  // namespace drvui

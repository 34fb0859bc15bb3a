// The print-to-file dialog (TFilePrintDialog): a directory list with its drive box, the
// directory chosen ("Outputting text to:"), OK ("Go") and Cancel, and the two groups that offer
// all sheets or all volumes. The sheet list's "Print to File" and the HTML run show it.
#pragma once

#include <QDialog>

#include "export/Fileprnt.h"

class QCheckBox;
class QComboBox;
class QFileSystemModel;
class QGroupBox;
class QLabel;
class QTreeView;

namespace korva {

class DosFs;

class TFilePrintDialog : public QDialog, public TFilePrintDialogPort {
  Q_OBJECT
 public:
  // fs turns the directories into path texts (drive letters where mapped); it must outlive the
  // dialog.
  TFilePrintDialog(DosFs& fs, QWidget* parent = nullptr);

  TFilePrintDialogResult ShowModal(const TFilePrintDialogSetup& setup) override;

  // The directory the list shows, as a path text (what OK hands on).
  std::string ShownDirectory() const { return shown_; }
  // Shows the directory named by a path text or native path.
  void ShowDirectory(const std::string& dir);
  // Fills the dialog for setup without showing it (ShowModal's first step; for tests).
  void Prepare(const TFilePrintDialogSetup& setup);
  // The result the dialog would give now.
  TFilePrintDialogResult Result(bool ok) const;

 private:
  DosFs& fs_;
  QComboBox* outDrive_;
  QTreeView* outDirectory_;
  QFileSystemModel* model_;
  QLabel* printFileName_;
  QGroupBox* noSheetBox_;
  QCheckBox* allSheetsBox_;
  QGroupBox* noVolsBox_;
  QCheckBox* allVolsBox_;
  std::string shown_;  // the directory shown, as a path text
};

}  // namespace korva

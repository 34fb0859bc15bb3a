// The expert toolbox on Qt: a modal dialog over TToolboxDialog with the character table, the
// "font" button with its font dialog, "Header diagnostics", "Help", OK and Cancel.
#pragma once

#include <QDialog>

#include "presentation/Weird.h"

class QListWidget;

namespace korva {

class TToolboxDialogView : public QDialog {
  Q_OBJECT
 public:
  // REQUIRES: dialog outlives the view.
  explicit TToolboxDialogView(TToolboxDialog& dialog, QWidget* parent = nullptr);

  QListWidget* FontBox() const { return fontBox_; }
  // Gives FontBox font and applies the widths the engine measures for it.
  void ApplyFont(const QFont& font);

 private:
  TToolboxDialog& dialog_;
  QListWidget* fontBox_;
};

}  // namespace korva

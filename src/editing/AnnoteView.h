// The notes window "Notepad" on Qt: a modal dialog with the memo NotePad and OK, Cancel and
// "Copy" (the default button). The memo's lines go to TNoteDialog before OK and Copy.
#pragma once

#include <QDialog>

#include "editing/Annote.h"

class QPlainTextEdit;
class QPushButton;

namespace korva {

class TNoteDialogView : public QDialog {
  Q_OBJECT
 public:
  TNoteDialogView(TNoteDialog& dialog, QWidget* parent = nullptr);

  QPlainTextEdit* NotePad() const { return notePad_; }
  QPushButton* OKBtn() const { return ok_; }
  QPushButton* ClipBtn() const { return clip_; }

 private:
  void TakeMemo();

  TNoteDialog& dialog_;
  QPlainTextEdit* notePad_;
  QPushButton* ok_;
  QPushButton* cancel_;
  QPushButton* clip_;
};

}  // namespace korva

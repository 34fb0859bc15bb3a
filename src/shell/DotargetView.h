// The target volume list on Qt: a dialog over TShowTarget, captioned with the TO store's
// directory, its volume lines in an italic "Courier" list and a Close button.
#pragma once

#include <QDialog>

#include "shell/Dotarget.h"

class QListWidget;
class QPushButton;

namespace korva {

class TShowTargetView : public QDialog {
  Q_OBJECT
 public:
  // Shows target's caption and lines; target may go once the view is built.
  explicit TShowTargetView(const TShowTarget& target, QWidget* parent = nullptr);

  QListWidget* List() const { return list_; }
  QPushButton* CloseButton() const { return close_; }

 private:
  QListWidget* list_;
  QPushButton* close_;
};

}  // namespace korva

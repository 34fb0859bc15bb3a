// The store-entry editor "PrimeEditor" on Qt: a dialog shown without blocking, with the entry's
// boxes, the volume record's own values beside them in red italics, and "Update". It follows the
// volume window's current line on every activation and click (TPrimeEditor::FormClick).
#pragma once

#include <QDialog>

#include "editing/Predit.h"

class QLineEdit;
class QPushButton;

namespace korva {

class TPrimeEditorView : public QDialog {
  Q_OBJECT
 public:
  TPrimeEditorView(TPrimeEditor& editor, QWidget* parent = nullptr);

  // FormClick, then the boxes show the editor's values.
  void Activate();
  QPushButton* OKBtn() const { return ok_; }
  QLineEdit* BoxNamed(const QString& name) const;

 protected:
  bool event(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void Apply();
  void Take();

  TPrimeEditor& editor_;
  QLineEdit* companyName_;
  QLineEdit* companyCode_;
  QLineEdit* volumeName_;
  QLineEdit* volID_;
  QLineEdit* volRevNo_;
  QLineEdit* compID2_;
  QLineEdit* volID2_;
  QLineEdit* volRev2_;
  QPushButton* ok_;
};

}  // namespace korva

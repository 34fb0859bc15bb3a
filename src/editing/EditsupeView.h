// The supersession editor "Sheet Superseder" on Qt: a modal dialog with the owner-drawn list of
// older sheets (drawn by TSheetSuperseder), the count, the status and docket of the current line,
// and OK, "Supersede", Cancel and "Don't Supersede".
#pragma once

#include <QDialog>

#include "editing/Editsupe.h"

class QLabel;
class QListView;
class QPushButton;

namespace korva {

class EngineListModel;
class CanvasDelegate;

class TSheetSupersederView : public QDialog {
  Q_OBJECT
 public:
  TSheetSupersederView(TSheetSuperseder& editor, QWidget* parent = nullptr);

  QListView* Dependents() const { return list_; }
  QPushButton* SupeBtn() const { return supe_; }
  QPushButton* RevertBtn() const { return revert_; }
  QPushButton* OKBtn() const { return ok_; }
  QPushButton* CancelBtn() const { return cancel_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void SyncSelection();
  void Apply();
  void Relayout();

  TSheetSuperseder& editor_;
  QListView* list_;
  EngineListModel* model_;
  CanvasDelegate* delegate_;
  QLabel* counter_;
  QLabel* statusField_;
  QLabel* docketField_;
  QPushButton* ok_;
  QPushButton* supe_;
  QPushButton* cancel_;
  QPushButton* revert_;
};

}  // namespace korva
